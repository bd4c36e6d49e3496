#include "SegySampleFormat.h"

#include <emmintrin.h>

#include <cstring>

namespace OzmSegy {

namespace {

template <bool isLittleEndian> inline uint32_t Load32(const uint8_t *p)
{
  uint32_t u;
  memcpy(&u, p, 4);
  return isLittleEndian ? u : __builtin_bswap32(u);
}

template <bool isLittleEndian> inline uint16_t Load16(const uint8_t *p)
{
  uint16_t u;
  memcpy(&u, p, 2);
  return isLittleEndian ? u : __builtin_bswap16(u);
}

template <typename T, bool isLittleEndian> inline T Load(const uint8_t *p)
{
  if constexpr (sizeof(T) == 4)
    return Load32<isLittleEndian>(p);
  else if constexpr (sizeof(T) == 2)
    return Load16<isLittleEndian>(p);
  else
    return *p;
}

// The IBM fraction is normalised with one count of its leading zeros instead of a shift per bit; the
// selects compile to conditional moves, so a run of samples has no data-dependent branches.
inline uint32_t IbmToIeeeBits(uint32_t w)
{
  const uint32_t uFraction = w & 0x00FFFFFFu;
  const uint32_t uShift = (uint32_t)__builtin_clz(uFraction | 1u) - 8u; // | 1 keeps clz defined for 0
  const int32_t nExponent = (int32_t)(4u * ((w >> 24) & 0x7Fu)) - 130 - (int32_t)uShift;
  const uint32_t uSign = w & 0x80000000u;
  uint32_t uBits = uSign | ((uint32_t)nExponent << 23) | ((uFraction << uShift) & 0x007FFFFFu);
  uBits = nExponent >= 255 ? (uSign | 0x7F7FFFFFu) : uBits;
  return (nExponent <= 0 || uFraction == 0) ? 0u : uBits;
}

template <int32_t nCode, bool isLittleEndian>
void ConvertCode(void *pDestination, const uint8_t *pTraceData, int32_t nFirst, int32_t nEnd, float rScale,
                 float rOffset)
{
  if constexpr (nCode == 1) {
    ConvertIbmFloat<isLittleEndian>(static_cast<float *>(pDestination), pTraceData, nFirst, nEnd);
  } else if constexpr (nCode == 2) {
    ConvertScaledInt32<isLittleEndian>(static_cast<float *>(pDestination), pTraceData, nFirst, nEnd, rScale,
                                       rOffset);
  } else if constexpr (nCode == 258) {
    ConvertScaledUInt32<isLittleEndian>(static_cast<float *>(pDestination), pTraceData, nFirst, nEnd, rScale,
                                        rOffset);
  } else if constexpr (nCode == 3) {
    ConvertPlain<uint16_t, isLittleEndian, 0x8000u>(static_cast<uint16_t *>(pDestination), pTraceData, nFirst,
                                                    nEnd);
  } else if constexpr (nCode == 257) {
    ConvertPlain<uint16_t, isLittleEndian, 0u>(static_cast<uint16_t *>(pDestination), pTraceData, nFirst,
                                               nEnd);
  } else if constexpr (nCode == 8) {
    ConvertPlain<uint8_t, isLittleEndian, 0x80u>(static_cast<uint8_t *>(pDestination), pTraceData, nFirst,
                                                 nEnd);
  } else if constexpr (nCode == 256) {
    ConvertPlain<uint8_t, isLittleEndian, 0u>(static_cast<uint8_t *>(pDestination), pTraceData, nFirst, nEnd);
  } else {
    static_assert(nCode == 5);
    // IEEE samples keep their bits; the float element is written as the 32-bit pattern.
    ConvertPlain<uint32_t, isLittleEndian, 0u>(static_cast<uint32_t *>(pDestination), pTraceData, nFirst,
                                               nEnd);
  }
}

} // namespace

bool IsSupportedFormat(int32_t nCode)
{
  switch (nCode) {
  case 1:
  case 2:
  case 3:
  case 5:
  case 8:
  case 256:
  case 257:
  case 258:
    return true;
  default:
    return false;
  }
}

int32_t BytesPerSample(int32_t nCode)
{
  return nCode == 8 || nCode == 256 ? 1 : nCode == 3 || nCode == 257 ? 2 : 4;
}

int32_t ElementFormat(int32_t nCode)
{
  return nCode == 8 || nCode == 256 ? 1 : nCode == 3 || nCode == 257 ? 2 : 3;
}

float IbmToIeee(uint32_t w)
{
  const uint32_t uBits = IbmToIeeeBits(w);
  float r;
  memcpy(&r, &uBits, 4);
  return r;
}

// Four samples a round in SSE2 lanes. A lane's leading zeros are counted by converting its fraction to a
// float (exact below 2^24): the float's exponent is the position of the leading one, and its mantissa is the
// normalised fraction. Results are those of IbmToIeee, whose scalar form finishes the run.
template <bool isLittleEndian>
void ConvertIbmFloat(float *pDestination, const uint8_t *pTraceData, int32_t nFirst, int32_t nEnd)
{
  if (nFirst >= nEnd) return;
  const uint8_t *p = pTraceData + 4 * (int64_t)nFirst;
  const int64_t n = (int64_t)nEnd - nFirst;
  const __m128i vFraction = _mm_set1_epi32(0x00FFFFFF), vMantissa = _mm_set1_epi32(0x007FFFFF);
  const __m128i vSign = _mm_set1_epi32((int32_t)0x80000000u), vLargest = _mm_set1_epi32(0x7F7FFFFF);
  const __m128i vExponent = _mm_set1_epi32(0x7F), vBias = _mm_set1_epi32(280);
  const __m128i vTop = _mm_set1_epi32(254), vOne = _mm_set1_epi32(1);
  int64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 4 * i));
    if (!isLittleEndian) {
      w = _mm_or_si128(_mm_slli_epi16(w, 8), _mm_srli_epi16(w, 8));
      w = _mm_shufflehi_epi16(_mm_shufflelo_epi16(w, 0xB1), 0xB1);
    }
    const __m128i vM = _mm_and_si128(w, vFraction);
    const __m128i vNormal = _mm_castps_si128(_mm_cvtepi32_ps(vM));
    const __m128i vE =
        _mm_sub_epi32(_mm_add_epi32(_mm_srli_epi32(vNormal, 23),
                                    _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(w, 24), vExponent), 2)),
                      vBias);
    const __m128i vS = _mm_and_si128(w, vSign);
    __m128i vBits = _mm_or_si128(_mm_or_si128(vS, _mm_slli_epi32(vE, 23)), _mm_and_si128(vNormal, vMantissa));
    const __m128i vOver = _mm_cmpgt_epi32(vE, vTop);
    vBits = _mm_or_si128(_mm_andnot_si128(vOver, vBits), _mm_and_si128(vOver, _mm_or_si128(vS, vLargest)));
    const __m128i vZero = _mm_or_si128(_mm_cmplt_epi32(vE, vOne), _mm_cmpeq_epi32(vM, _mm_setzero_si128()));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(pDestination + i), _mm_andnot_si128(vZero, vBits));
  }
  for (; i < n; ++i) {
    const uint32_t uBits = IbmToIeeeBits(Load32<isLittleEndian>(p + 4 * i));
    memcpy(pDestination + i, &uBits, 4);
  }
}

template <bool isLittleEndian>
void ConvertScaledInt32(float *pDestination, const uint8_t *pTraceData, int32_t nFirst, int32_t nEnd,
                        float rScale, float rOffset)
{
  if (nFirst >= nEnd) return;
  const uint8_t *p = pTraceData + 4 * (int64_t)nFirst;
  const int64_t n = (int64_t)nEnd - nFirst;
#pragma GCC unroll 4
  for (int64_t i = 0; i < n; ++i)
    pDestination[i] = (float)(int32_t)Load32<isLittleEndian>(p + 4 * i) * rScale + rOffset;
}

template <bool isLittleEndian>
void ConvertScaledUInt32(float *pDestination, const uint8_t *pTraceData, int32_t nFirst, int32_t nEnd,
                         float rScale, float rOffset)
{
  if (nFirst >= nEnd) return;
  const uint8_t *p = pTraceData + 4 * (int64_t)nFirst;
  const int64_t n = (int64_t)nEnd - nFirst;
#pragma GCC unroll 4
  for (int64_t i = 0; i < n; ++i)
    pDestination[i] = (float)Load32<isLittleEndian>(p + 4 * i) * rScale + rOffset;
}

template <typename TElement, bool isLittleEndian, uint32_t uFlip>
void ConvertPlain(TElement *pDestination, const uint8_t *pTraceData, int32_t nFirst, int32_t nEnd)
{
  if (nFirst >= nEnd) return;
  const uint8_t *p = pTraceData + sizeof(TElement) * (int64_t)nFirst;
  const int64_t n = (int64_t)nEnd - nFirst;
  for (int64_t i = 0; i < n; ++i) {
    const TElement u = (TElement)(Load<TElement, isLittleEndian>(p + sizeof(TElement) * i) ^ uFlip);
    memcpy(pDestination + i, &u, sizeof u);
  }
}

SampleConverter_t SelectConverter(int32_t nCode, int32_t nEndianness)
{
  const bool isLittle = nEndianness == c_nLittleEndian;
  switch (nCode) {
  case 1:
    return isLittle ? &ConvertCode<1, true> : &ConvertCode<1, false>;
  case 2:
    return isLittle ? &ConvertCode<2, true> : &ConvertCode<2, false>;
  case 3:
    return isLittle ? &ConvertCode<3, true> : &ConvertCode<3, false>;
  case 5:
    return isLittle ? &ConvertCode<5, true> : &ConvertCode<5, false>;
  case 8:
    return isLittle ? &ConvertCode<8, true> : &ConvertCode<8, false>;
  case 256:
    return isLittle ? &ConvertCode<256, true> : &ConvertCode<256, false>;
  case 257:
    return isLittle ? &ConvertCode<257, true> : &ConvertCode<257, false>;
  case 258:
    return isLittle ? &ConvertCode<258, true> : &ConvertCode<258, false>;
  default:
    return nullptr;
  }
}

float SampleValue(int32_t nCode, int32_t nEndianness, const uint8_t *pSample, float rScale, float rOffset)
{
  const uint32_t u = nEndianness == c_nLittleEndian ? Load32<true>(pSample) : Load32<false>(pSample);
  switch (nCode) {
  case 1:
    return IbmToIeee(u);
  case 2:
    return (float)(int32_t)u * rScale + rOffset;
  case 258:
    return (float)u * rScale + rOffset;
  default: {
    float r;
    memcpy(&r, &u, 4);
    return r;
  }
  }
}

template void ConvertIbmFloat<false>(float *, const uint8_t *, int32_t, int32_t);
template void ConvertIbmFloat<true>(float *, const uint8_t *, int32_t, int32_t);
template void ConvertScaledInt32<false>(float *, const uint8_t *, int32_t, int32_t, float, float);
template void ConvertScaledInt32<true>(float *, const uint8_t *, int32_t, int32_t, float, float);
template void ConvertScaledUInt32<false>(float *, const uint8_t *, int32_t, int32_t, float, float);
template void ConvertScaledUInt32<true>(float *, const uint8_t *, int32_t, int32_t, float, float);
template void ConvertPlain<uint8_t, false, 0u>(uint8_t *, const uint8_t *, int32_t, int32_t);
template void ConvertPlain<uint8_t, true, 0u>(uint8_t *, const uint8_t *, int32_t, int32_t);
template void ConvertPlain<uint8_t, false, 0x80u>(uint8_t *, const uint8_t *, int32_t, int32_t);
template void ConvertPlain<uint8_t, true, 0x80u>(uint8_t *, const uint8_t *, int32_t, int32_t);
template void ConvertPlain<uint16_t, false, 0u>(uint16_t *, const uint8_t *, int32_t, int32_t);
template void ConvertPlain<uint16_t, true, 0u>(uint16_t *, const uint8_t *, int32_t, int32_t);
template void ConvertPlain<uint16_t, false, 0x8000u>(uint16_t *, const uint8_t *, int32_t, int32_t);
template void ConvertPlain<uint16_t, true, 0x8000u>(uint16_t *, const uint8_t *, int32_t, int32_t);
template void ConvertPlain<uint32_t, false, 0u>(uint32_t *, const uint8_t *, int32_t, int32_t);
template void ConvertPlain<uint32_t, true, 0u>(uint32_t *, const uint8_t *, int32_t, int32_t);

} // namespace OzmSegy
