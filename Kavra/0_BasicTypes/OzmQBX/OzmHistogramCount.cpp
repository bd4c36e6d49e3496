#include "0_BasicTypes/OzmQBX/OzmHistogramCount.h"

#include "0_BasicTypes/OzmQBX/OzmHistogramPosition.h"

#include <type_traits>

namespace {

template <typename Sample_t, bool isOverride>
inline float Position(Sample_t x, const float *pRange, bool isLogarithmic)
{
  if constexpr (isOverride || std::is_same_v<Sample_t, float>)
    return OzmHistogramPosition_FromR32((float)x, pRange, isLogarithmic);
  else if constexpr (std::is_same_v<Sample_t, uint32_t>)
    return OzmHistogramPosition_FromU32(x, pRange, isLogarithmic);
  else if constexpr (std::is_same_v<Sample_t, double>)
    return OzmHistogramPosition_FromR64(x, pRange, isLogarithmic);
  else
    return OzmHistogramPosition_FromU64(x, pRange, isLogarithmic);
}

template <typename Sample_t, bool isMasked, bool isOverride>
void Count(const Sample_t *pSamples, const uint8_t *pMask, int32_t nFirstMaskBit, int32_t nCount,
           const float *pRange, uint64_t *pCounters, int32_t nBucketCount, bool isTruncateBelow,
           bool isTruncateAbove, bool isLogarithmic, bool isUseNoValue, const float *pNoValue)
{
  const bool isTestNoValue = isUseNoValue && pNoValue;
  const float rNoValue = pNoValue ? *pNoValue : 0.0f;
  const float rBuckets = (float)nBucketCount;
  for (int32_t i = 0; i < nCount; ++i) {
    if constexpr (isMasked) {
      const int32_t nBit = nFirstMaskBit + i;
      if (!((pMask[nBit >> 3] >> (nBit & 7)) & 1)) continue;
    }
    const Sample_t x = pSamples[i];
    if (isTestNoValue && (float)x == rNoValue) continue;
    const float p = Position<Sample_t, isOverride>(x, pRange, isLogarithmic);
    const float f = rBuckets * p;
    int32_t k;
    if (!(f >= 0.0f)) { // below the range, NaN included
      if (isTruncateBelow) continue;
      k = 0;
    } else if (f >= rBuckets) {
      if (isTruncateAbove && p != 1.0f) continue;
      k = nBucketCount - 1;
    } else {
      k = (int32_t)f;
    }
    if (k >= 0 && k < nBucketCount) ++pCounters[k];
  }
}

} // namespace

template <typename Sample_t, bool isOverride>
void OzmHistogramCount(const void *pSamples, int32_t nCount, const float *pRange, uint64_t *pCounters,
                       int32_t nBucketCount, bool isTruncateBelow, bool isTruncateAbove, bool isLogarithmic,
                       bool isUseNoValue, const float *pNoValue)
{
  Count<Sample_t, false, isOverride>((const Sample_t *)pSamples, nullptr, 0, nCount, pRange, pCounters,
                                     nBucketCount, isTruncateBelow, isTruncateAbove, isLogarithmic,
                                     isUseNoValue, pNoValue);
}

template <typename Sample_t, bool isOverride>
void OzmHistogramCountMasked(const void *pSamples, const uint8_t *pMask, int32_t nFirstMaskBit,
                             int32_t nCount, const float *pRange, uint64_t *pCounters, int32_t nBucketCount,
                             bool isTruncateBelow, bool isTruncateAbove, bool isLogarithmic,
                             bool isUseNoValue, const float *pNoValue)
{
  Count<Sample_t, true, isOverride>((const Sample_t *)pSamples, pMask, nFirstMaskBit, nCount, pRange,
                                    pCounters, nBucketCount, isTruncateBelow, isTruncateAbove, isLogarithmic,
                                    isUseNoValue, pNoValue);
}

#define OZM_HISTOGRAM_PLAIN(type, override)                                                                  \
  template void OzmHistogramCount<type, override>(const void *, int32_t, const float *, uint64_t *, int32_t, \
                                                  bool, bool, bool, bool, const float *);
#define OZM_HISTOGRAM_MASKED(type, override)                                                                 \
  template void OzmHistogramCountMasked<type, override>(const void *, const uint8_t *, int32_t, int32_t,     \
                                                        const float *, uint64_t *, int32_t, bool, bool,      \
                                                        bool, bool, const float *);
OZM_HISTOGRAM_PLAIN(float, false)
OZM_HISTOGRAM_MASKED(float, false)
OZM_HISTOGRAM_MASKED(float, true)
OZM_HISTOGRAM_MASKED(uint32_t, false)
OZM_HISTOGRAM_MASKED(uint32_t, true)
OZM_HISTOGRAM_PLAIN(double, false)
OZM_HISTOGRAM_MASKED(double, false)
OZM_HISTOGRAM_MASKED(double, true)
OZM_HISTOGRAM_PLAIN(uint64_t, false)
OZM_HISTOGRAM_MASKED(uint64_t, false)
OZM_HISTOGRAM_PLAIN(uint64_t, true)
OZM_HISTOGRAM_MASKED(uint64_t, true)

namespace {
// By format 3 to 6 and range (channel, override).
constexpr OzmHistogramCount_t c_apPlain[4][2] = {{OzmHistogramCount_R32, nullptr},
                                                 {nullptr, nullptr},
                                                 {OzmHistogramCount_R64, nullptr},
                                                 {OzmHistogramCount_U64, OzmHistogramCount_U64_Override}};
constexpr OzmHistogramCountMasked_t c_apMasked[4][2] = {
    {OzmHistogramCount_R32_Masked, OzmHistogramCount_R32_Override_Masked},
    {OzmHistogramCount_U32_Masked, OzmHistogramCount_U32_Override_Masked},
    {OzmHistogramCount_R64_Masked, OzmHistogramCount_R64_Override_Masked},
    {OzmHistogramCount_U64_Masked, OzmHistogramCount_U64_Override_Masked}};
} // namespace

OzmHistogramCount_t OzmHistogramCount_Get(int32_t eFormat, bool isOverride)
{
  return eFormat >= 3 && eFormat <= 6 ? c_apPlain[eFormat - 3][isOverride] : nullptr;
}
OzmHistogramCountMasked_t OzmHistogramCountMasked_Get(int32_t eFormat, bool isOverride)
{
  return eFormat >= 3 && eFormat <= 6 ? c_apMasked[eFormat - 3][isOverride] : nullptr;
}
