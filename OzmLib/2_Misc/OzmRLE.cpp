#include "2_Misc/OzmRLE.h"

#include "2_Misc/OzmDebug.h"

#include <emmintrin.h>

#include <bit>
#include <climits>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the stream is stored little-endian");

namespace {

constexpr int64_t c_nHeaderSize = sizeof(OzmRLEHeader_s);

// The element at p replicated across a 64-bit word.
template <int S> inline uint64_t ReplicatedElement(const uint8_t *p)
{
  uint64_t u = 0;
  memcpy(&u, p, S);
  if constexpr (S == 1)
    return u * 0x0101010101010101ull;
  else if constexpr (S == 2)
    return u * 0x0001000100010001ull;
  else if constexpr (S == 4)
    return u | (u << 32);
  else
    return u;
}

// Elements equal to the first one, from p on, at most nMax (>= 1).
template <int S> inline int CountRepeats(const uint8_t *p, int nMax)
{
  const __m128i vPattern = _mm_set1_epi64x((long long)ReplicatedElement<S>(p));
  const int64_t nBytes = (int64_t)nMax * S;
  int64_t i = 0;
  for (; i + 16 <= nBytes; i += 16) {
    const unsigned uEqual =
        (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128((const __m128i *)(p + i)), vPattern));
    if (uEqual != 0xFFFF) return (int)((i + std::countr_zero(~uEqual)) / S);
  }
  for (; i < nBytes; i += S)
    if (memcmp(p + i, p, S) != 0) break;
  return (int)(i / S);
}

// Length of a literal run from p, at most nMax: it ends before a group of equal elements, three for
// bytes and two for wider elements, that lies wholly within nMax. Always at least 1.
template <int S> inline int LiteralLength(const uint8_t *p, int nMax)
{
  int j = 1;
  if constexpr (S == 1) {
    for (; j + 18 <= nMax; j += 16) {
      const __m128i a = _mm_loadu_si128((const __m128i *)(p + j));
      const __m128i b = _mm_loadu_si128((const __m128i *)(p + j + 1));
      const __m128i c = _mm_loadu_si128((const __m128i *)(p + j + 2));
      const unsigned uTriple =
          (unsigned)_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(b, c)));
      if (uTriple) return j + std::countr_zero(uTriple);
    }
    for (; j + 3 <= nMax; ++j)
      if (p[j] == p[j + 1] && p[j + 1] == p[j + 2]) return j;
    return nMax;
  } else if constexpr (S == 2 || S == 4) {
    constexpr int nLanes = 16 / S;
    for (; j + nLanes + 1 <= nMax; j += nLanes) {
      const __m128i a = _mm_loadu_si128((const __m128i *)(p + (int64_t)j * S));
      const __m128i b = _mm_loadu_si128((const __m128i *)(p + (int64_t)(j + 1) * S));
      const __m128i vEqual = S == 2 ? _mm_cmpeq_epi16(a, b) : _mm_cmpeq_epi32(a, b);
      const unsigned uPair = (unsigned)_mm_movemask_epi8(vEqual);
      if (uPair) return j + std::countr_zero(uPair) / S;
    }
  }
  for (; j + 2 <= nMax; ++j)
    if (memcmp(p + (int64_t)j * S, p + (int64_t)(j + 1) * S, S) == 0) return j;
  return nMax;
}

template <int S>
int64_t EncodeRuns(uint8_t *pOut, const uint8_t *pOutEnd, const uint8_t *p, int64_t nElements)
{
  const uint8_t *pInEnd = p + nElements * S;
  uint8_t *pWrite = pOut;
  while (nElements > 0) {
    const int nMax = nElements < OZMRLE_MAX_RUN ? (int)nElements : OZMRLE_MAX_RUN;
    int nCount;
    int64_t nPayload;
    uint8_t uKind;
    if (nElements >= 2 && memcmp(p, p + S, S) == 0) {
      nCount = CountRepeats<S>(p, nMax);
      nPayload = S;
      uKind = 0;
    } else {
      nCount = LiteralLength<S>(p, nMax);
      nPayload = (int64_t)nCount * S;
      uKind = 0x40;
    }
    const int nCode = nCount - 1;
    const bool isLong = nCount >= 64;
    if (pOutEnd - pWrite < (isLong ? 2 : 1) + nPayload) return -1;
    if (isLong) {
      pWrite[0] = (uint8_t)(0x80 | uKind | (nCode & 63));
      pWrite[1] = (uint8_t)(nCode >> 6);
      pWrite += 2;
    } else {
      *pWrite++ = (uint8_t)(uKind | nCode);
    }
    if (nPayload <= 16 && pInEnd - p >= 16 && pOutEnd - pWrite >= 16)
      _mm_storeu_si128((__m128i *)pWrite, _mm_loadu_si128((const __m128i *)p)); // the excess is overwritten
    else
      memcpy(pWrite, p, nPayload);
    pWrite += nPayload;
    p += (int64_t)nCount * S;
    nElements -= nCount;
  }
  return pWrite - pOut;
}

template <int S> inline void FillElement(uint8_t *pOut, const uint8_t *pElement, int64_t nBytes)
{
  if constexpr (S == 1) {
    memset(pOut, *pElement, nBytes);
  } else {
    const uint64_t uWord = ReplicatedElement<S>(pElement);
    int64_t i = 0;
    if (nBytes >= 16) {
      const __m128i vWord = _mm_set1_epi64x((long long)uWord);
      for (; i + 16 <= nBytes; i += 16)
        _mm_storeu_si128((__m128i *)(pOut + i), vWord);
    }
    for (; i + 8 <= nBytes; i += 8)
      memcpy(pOut + i, &uWord, 8);
    memcpy(pOut + i, &uWord, nBytes - i); // offsets are multiples of 8, so the tail is whole elements
  }
}

// The first element of v repeated across all 16 bytes.
template <int S> inline __m128i BroadcastFirst(__m128i v)
{
  if constexpr (S == 1) v = _mm_unpacklo_epi8(v, v);
  if constexpr (S <= 2) v = _mm_shufflelo_epi16(v, 0);
  if constexpr (S <= 4)
    return _mm_shuffle_epi32(v, 0);
  else
    return _mm_unpacklo_epi64(v, v);
}

template <int S> bool DecodeRuns(uint8_t *pOut, int64_t nRemaining, const uint8_t *pIn, const uint8_t *pInEnd)
{
  while (nRemaining > 0) {
    // Fast path while both run headers and 32 payload bytes can be read and 32 output bytes written:
    // short runs are stored as two 16-byte vectors without branching on their kind. Bytes written past the
    // run stay inside the decoded size and are overwritten by the runs that follow.
    if (pInEnd - pIn >= 34 && nRemaining >= 32) {
      const unsigned uFirst = pIn[0];
      const unsigned uLong = uFirst >> 7;
      const int64_t nCount = (int64_t)(uFirst & 63) + 1 + (int64_t)((pIn[1] << 6) & (0u - uLong));
      pIn += 1 + uLong;
      const int64_t nBytes = nCount * S;
      if (nBytes > nRemaining) return false;
      const bool isLiteral = uFirst & 0x40;
      if (nBytes <= 32) {
        const __m128i v0 = _mm_loadu_si128((const __m128i *)pIn);
        const __m128i v1 = _mm_loadu_si128((const __m128i *)(pIn + 16));
        const __m128i vMask = _mm_set1_epi8(isLiteral ? -1 : 0);
        const __m128i vRepeat = _mm_andnot_si128(vMask, BroadcastFirst<S>(v0));
        _mm_storeu_si128((__m128i *)pOut, _mm_or_si128(_mm_and_si128(vMask, v0), vRepeat));
        _mm_storeu_si128((__m128i *)(pOut + 16), _mm_or_si128(_mm_and_si128(vMask, v1), vRepeat));
        pIn += isLiteral ? nBytes : S;
      } else if (isLiteral) {
        if (pInEnd - pIn < nBytes) return false;
        memcpy(pOut, pIn, nBytes);
        pIn += nBytes;
      } else {
        FillElement<S>(pOut, pIn, nBytes);
        pIn += S;
      }
      pOut += nBytes;
      nRemaining -= nBytes;
      continue;
    }

    if (pIn >= pInEnd) return false;
    const uint8_t uFirst = *pIn++;
    int64_t nCount = (uFirst & 63) + 1;
    if (uFirst & 0x80) {
      if (pIn >= pInEnd) return false;
      nCount += (int64_t)*pIn++ << 6;
    }
    const int64_t nBytes = nCount * S;
    if (nBytes > nRemaining) return false;
    if (uFirst & 0x40) {
      if (pInEnd - pIn < nBytes) return false;
      memcpy(pOut, pIn, nBytes);
      pIn += nBytes;
    } else {
      if (pInEnd - pIn < S) return false;
      FillElement<S>(pOut, pIn, nBytes);
      pIn += S;
    }
    pOut += nBytes;
    nRemaining -= nBytes;
  }
  return true;
}

} // namespace

int64_t OzmRLE_Encode(void *pOutput, int64_t nOutputCapacity, const void *pInput, int64_t nInputSize,
                      int32_t nElementSize)
{
  if (nElementSize != 1 && nElementSize != 2 && nElementSize != 4 && nElementSize != 8)
    OZM_ERROR("2_Misc\\OzmRLE", "Unsupported element size for RLE compression");
  // The stream records sizes as signed 32-bit values and cannot describe a partial element.
  if (nInputSize < 0 || nInputSize > INT32_MAX || nInputSize % nElementSize != 0) return -1;
  if (nOutputCapacity > INT32_MAX) nOutputCapacity = INT32_MAX;
  if (nOutputCapacity < c_nHeaderSize) return -1;

  uint8_t *pOut = (uint8_t *)pOutput;
  const uint8_t *pIn = (const uint8_t *)pInput;
  uint8_t *pRuns = pOut + c_nHeaderSize;
  const uint8_t *pOutEnd = pOut + nOutputCapacity;
  const int64_t nElements = nInputSize / nElementSize;
  int64_t nRunBytes;
  switch (nElementSize) {
  case 1:
    nRunBytes = EncodeRuns<1>(pRuns, pOutEnd, pIn, nElements);
    break;
  case 2:
    nRunBytes = EncodeRuns<2>(pRuns, pOutEnd, pIn, nElements);
    break;
  case 4:
    nRunBytes = EncodeRuns<4>(pRuns, pOutEnd, pIn, nElements);
    break;
  default:
    nRunBytes = EncodeRuns<8>(pRuns, pOutEnd, pIn, nElements);
    break;
  }
  if (nRunBytes < 0) return -1;

  const OzmRLEHeader_s oHeader = {(int32_t)(c_nHeaderSize + nRunBytes), (int32_t)nInputSize, nElementSize};
  memcpy(pOut, &oHeader, sizeof(oHeader));
  return oHeader.nEncodedSize;
}

int64_t OzmRLE_Decode(void *pOutput, int64_t nOutputCapacity, const void *pEncoded, int64_t nEncodedSize)
{
  if (!pEncoded || nEncodedSize < c_nHeaderSize) return -1;
  OzmRLEHeader_s oHeader;
  memcpy(&oHeader, pEncoded, sizeof(oHeader));
  const int32_t nElementSize = oHeader.nElementSize;
  if (oHeader.nEncodedSize < c_nHeaderSize || oHeader.nEncodedSize > nEncodedSize) return -1;
  if (nElementSize != 1 && nElementSize != 2 && nElementSize != 4 && nElementSize != 8) return -1;
  if (oHeader.nDecodedSize < 0 || oHeader.nDecodedSize % nElementSize != 0 ||
      oHeader.nDecodedSize > nOutputCapacity)
    return -1;

  uint8_t *pOut = (uint8_t *)pOutput;
  const uint8_t *pIn = (const uint8_t *)pEncoded + c_nHeaderSize;
  const uint8_t *pInEnd = (const uint8_t *)pEncoded + oHeader.nEncodedSize;
  bool isOk;
  switch (nElementSize) {
  case 1:
    isOk = DecodeRuns<1>(pOut, oHeader.nDecodedSize, pIn, pInEnd);
    break;
  case 2:
    isOk = DecodeRuns<2>(pOut, oHeader.nDecodedSize, pIn, pInEnd);
    break;
  case 4:
    isOk = DecodeRuns<4>(pOut, oHeader.nDecodedSize, pIn, pInEnd);
    break;
  default:
    isOk = DecodeRuns<8>(pOut, oHeader.nDecodedSize, pIn, pInEnd);
    break;
  }
  return isOk ? oHeader.nDecodedSize : -1;
}
