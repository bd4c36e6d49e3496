#pragma once
// Bucket kernels of subset histograms for the wide voxel formats: a run of samples (optionally masked by a
// 1-bit filter run, bit (first + i) for sample i) is counted into nBucketCount uint64 counters over a value
// range, linear or logarithmic. One template over sample type, mask and range (the channel's own, or the
// request's override range, over which samples are placed as float32). A sample at the range's maximum
// lands in the top bucket; below or NaN positions go to bucket 0 or are dropped with truncate below; above
// positions go to the top bucket or are dropped with truncate above. NoValue samples (the flag set, the
// address not null, the sample as float32 equal to the NoValue) are skipped.
//
// Members are stateless; two calls at once must not share a counter array.

#include <cstdint>

typedef void (*OzmHistogramCount_t)(const void *pSamples, int32_t nCount, const float *pRange,
                                    uint64_t *pCounters, int32_t nBucketCount, bool isTruncateBelow,
                                    bool isTruncateAbove, bool isLogarithmic, bool isUseNoValue,
                                    const float *pNoValue);
typedef void (*OzmHistogramCountMasked_t)(const void *pSamples, const uint8_t *pMask, int32_t nFirstMaskBit,
                                          int32_t nCount, const float *pRange, uint64_t *pCounters,
                                          int32_t nBucketCount, bool isTruncateBelow, bool isTruncateAbove,
                                          bool isLogarithmic, bool isUseNoValue, const float *pNoValue);

// Sample_t float, uint32_t, double or uint64_t.
template <typename Sample_t, bool isOverride>
void OzmHistogramCount(const void *pSamples, int32_t nCount, const float *pRange, uint64_t *pCounters,
                       int32_t nBucketCount, bool isTruncateBelow, bool isTruncateAbove, bool isLogarithmic,
                       bool isUseNoValue, const float *pNoValue);
template <typename Sample_t, bool isOverride>
void OzmHistogramCountMasked(const void *pSamples, const uint8_t *pMask, int32_t nFirstMaskBit,
                             int32_t nCount, const float *pRange, uint64_t *pCounters, int32_t nBucketCount,
                             bool isTruncateBelow, bool isTruncateAbove, bool isLogarithmic,
                             bool isUseNoValue, const float *pNoValue);

// The members by voxel format (3 R32, 4 U32, 5 R64, 6 U64) and range; null where the family has none (the
// request counts those runs itself).
OzmHistogramCount_t OzmHistogramCount_Get(int32_t eFormat, bool isOverride);
OzmHistogramCountMasked_t OzmHistogramCountMasked_Get(int32_t eFormat, bool isOverride);

inline constexpr OzmHistogramCount_t OzmHistogramCount_R32 = &OzmHistogramCount<float, false>;
inline constexpr OzmHistogramCountMasked_t OzmHistogramCount_R32_Masked =
    &OzmHistogramCountMasked<float, false>;
inline constexpr OzmHistogramCountMasked_t OzmHistogramCount_R32_Override_Masked =
    &OzmHistogramCountMasked<float, true>;
inline constexpr OzmHistogramCountMasked_t OzmHistogramCount_U32_Masked =
    &OzmHistogramCountMasked<uint32_t, false>;
inline constexpr OzmHistogramCountMasked_t OzmHistogramCount_U32_Override_Masked =
    &OzmHistogramCountMasked<uint32_t, true>;
inline constexpr OzmHistogramCount_t OzmHistogramCount_R64 = &OzmHistogramCount<double, false>;
inline constexpr OzmHistogramCountMasked_t OzmHistogramCount_R64_Masked =
    &OzmHistogramCountMasked<double, false>;
inline constexpr OzmHistogramCountMasked_t OzmHistogramCount_R64_Override_Masked =
    &OzmHistogramCountMasked<double, true>;
inline constexpr OzmHistogramCount_t OzmHistogramCount_U64 = &OzmHistogramCount<uint64_t, false>;
inline constexpr OzmHistogramCountMasked_t OzmHistogramCount_U64_Masked =
    &OzmHistogramCountMasked<uint64_t, false>;
inline constexpr OzmHistogramCount_t OzmHistogramCount_U64_Override = &OzmHistogramCount<uint64_t, true>;
inline constexpr OzmHistogramCountMasked_t OzmHistogramCount_U64_Override_Masked =
    &OzmHistogramCountMasked<uint64_t, true>;
