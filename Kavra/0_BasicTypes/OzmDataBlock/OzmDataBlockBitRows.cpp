#include "0_BasicTypes/OzmDataBlock/OzmDataBlockBitRows.h"

#include "0_BasicTypes/OzmDataBlock/OzmSampleCast.h"

#include <cstring>
#include <type_traits>

namespace {

// Code of a bit through the value range: (bit - minimum) x g / range + 0.5, clamped to [0, g].
template <typename Destination_t> Destination_t UnpackedValue(int nBit, const float *pValueRange)
{
  if constexpr (std::is_same_v<Destination_t, uint8_t> || std::is_same_v<Destination_t, uint16_t>) {
    constexpr float g = std::is_same_v<Destination_t, uint8_t> ? 255.0f : 65535.0f;
    const float rRange = pValueRange[1] - pValueRange[0];
    float v = ((float)nBit + rRange / (2.0f * g) - pValueRange[0]) * g / rRange;
    if (v < 0.0f)
      v = 0.0f;
    else if (v > g)
      v = g;
    return (Destination_t)OzmSampleCast_TruncSmall(v);
  } else {
    return (Destination_t)nBit;
  }
}

// Whether a sample packs to a set bit.
template <typename Source_t, bool isNoValue>
inline bool IsBitSet(Source_t s, const OzmBitPackParams &rParams, float rNoValue)
{
  if constexpr (std::is_same_v<Source_t, float>) {
    if constexpr (isNoValue)
      return s != rNoValue && s != 0.0f;
    else
      return s != 0.0f;
  } else {
    const float f = (float)s;
    if constexpr (isNoValue) {
      const float v =
          f == rParams.rSourceNoValue ? rParams.rNoValueValue : f * rParams.rScale + rParams.rOffset;
      return v != rNoValue && v != 0.0f;
    } else {
      return f * rParams.rScale + rParams.rOffset != 0.0f;
    }
  }
}

} // namespace

template <typename Destination_t>
void OzmDataBlock_UnpackBitRows(Destination_t *pDestination, const uint8_t *pSource, const float *pValueRange,
                                int64_t nSourceRowPitch, int64_t nRowLength, int64_t nRowCount)
{
  const Destination_t aValues[2] = {UnpackedValue<Destination_t>(0, pValueRange),
                                    UnpackedValue<Destination_t>(1, pValueRange)};
  for (int64_t nRow = 0; nRow < nRowCount; ++nRow) {
    const uint8_t *pRow = pSource + nRow * nSourceRowPitch;
    Destination_t *pOut = pDestination + nRow * nRowLength;
    for (int64_t k = 0; k < nRowLength; ++k)
      pOut[k] = aValues[(pRow[k >> 3] >> (k & 7)) & 1];
  }
}

template <typename Source_t, bool isNoValue>
void OzmDataBlock_PackBitRows(uint8_t *pDestination, const OzmBitPackParams *pParams, const Source_t *pSource,
                              int64_t nDestinationRowPitch, int64_t nRowLength, int64_t nRowCount,
                              float rNoValue)
{
  const OzmBitPackParams oParams = pParams ? *pParams : OzmBitPackParams{0.0f, 1.0f, rNoValue, rNoValue};
  const int64_t nFullBytes = nRowLength / 8, nRowBytes = (nRowLength + 7) / 8;
  for (int64_t nRow = 0; nRow < nRowCount; ++nRow) {
    const Source_t *pIn = pSource + nRow * nRowLength;
    uint8_t *pRow = pDestination + nRow * nDestinationRowPitch;
    for (int64_t b = 0; b < nFullBytes; ++b) {
      unsigned uByte = 0;
      for (int k = 0; k < 8; ++k)
        uByte |= (unsigned)IsBitSet<Source_t, isNoValue>(pIn[b * 8 + k], oParams, rNoValue) << k;
      pRow[b] = (uint8_t)uByte;
    }
    bool isLastSet = nFullBytes > 0 && (pRow[nFullBytes - 1] & 0x80);
    if (nRowBytes > nFullBytes) {
      unsigned uByte = 0;
      const int nBits = (int)(nRowLength & 7);
      for (int k = 0; k < nBits; ++k) {
        isLastSet = IsBitSet<Source_t, isNoValue>(pIn[nFullBytes * 8 + k], oParams, rNoValue);
        uByte |= (unsigned)isLastSet << k;
      }
      if (isLastSet) uByte |= 0xFFu << nBits;
      pRow[nFullBytes] = (uint8_t)uByte;
    }
    if (nDestinationRowPitch > nRowBytes)
      memset(pRow + nRowBytes, isLastSet ? 0xFF : 0x00, (size_t)(nDestinationRowPitch - nRowBytes));
  }
}

#define OZM_BITROWS_INSTANTIATE(type)                                                                        \
  template void OzmDataBlock_UnpackBitRows<type>(type *, const uint8_t *, const float *, int64_t, int64_t,   \
                                                 int64_t);                                                   \
  template void OzmDataBlock_PackBitRows<type, false>(uint8_t *, const OzmBitPackParams *, const type *,     \
                                                      int64_t, int64_t, int64_t, float);                     \
  template void OzmDataBlock_PackBitRows<type, true>(uint8_t *, const OzmBitPackParams *, const type *,      \
                                                     int64_t, int64_t, int64_t, float);
OZM_BITROWS_INSTANTIATE(uint8_t)
OZM_BITROWS_INSTANTIATE(uint16_t)
OZM_BITROWS_INSTANTIATE(float)
OZM_BITROWS_INSTANTIATE(uint32_t)
OZM_BITROWS_INSTANTIATE(double)
OZM_BITROWS_INSTANTIATE(uint64_t)
