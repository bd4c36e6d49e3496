#pragma once
// Chunk post-processors of a store: run by the level-1 cache on the thread that produced a request's
// chunks, before the cache keeps them. The compression preview compresses each produced chunk with the
// wavelet method at the store's tolerance, decodes it again and puts the decoded chunk (mode 1) or its
// difference from the produced one (mode 2) in its place, reporting the chunk's sizes and error sums to the
// store.
//
// The statistics post-processors report the actual value range of each produced chunk of channel 0, and
// the histogram one also counts the chunk's interior samples into equal buckets of the value range.
//
// A post-processor never changes after construction and keeps no state between chunks, so several cache
// threads may run one at once. Each sends one event per chunk to its store's id ("QBXStatistics",
// "QBXCompressionStatistics"); from a cache thread it is posted to the store's thread, whose handlers
// merge the figures.

#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheStandIn.h"
#include "4_ObjectModel/OzmFullObjID.h"

#include <cstdint>
#include <memory>

class OzmDataBlock_c;
class OzmObj_c;
class OzmVolumeDataChannelDescriptor_c;
class OzmVolumeDataChunk_c;

// One previewed chunk's figures ("QBXCompressionStatistics").
struct OzmQBXCompressionStatistics_s
{
  int32_t iChannel = 0;
  double rMaxError = 0;  // largest absolute difference
  double rError = 0;     // sum of squared differences
  double rDiff = 0;      // sum of absolute differences
  double rDeviation = 0; // sum of squared deviations of the absolute differences from their mean
  int32_t nVoxels = 0;
  int32_t nBytesCompressed = 0;
  int32_t nBytesUncompressed = 0;
};

// What the store publishes from the sum of its previewed chunks. Differences of U8 and U16 chunks are
// fractions of the full code range already; those of R32 chunks are values and are related to the width
// of the value range.
class OzmQBXCompressionTotals_c
{
public:
  void Add(const OzmQBXCompressionStatistics_s &r);
  void Clear() { *this = OzmQBXCompressionTotals_c(); }

  int64_t GetBytesCompressed() const { return m_nBytesCompressed; }
  int64_t GetBytesUncompressed() const { return m_nBytesUncompressed; }
  float GetRatio() const; // uncompressed / compressed, 0 before any chunk
  // Peak signal-to-noise ratio in dB (0 before any chunk, infinity when every chunk came back exactly).
  double GetPSNR(const float arValueRange[2], bool isR32) const;
  double GetMaxErrorPercentage(const float arValueRange[2], bool isR32) const;
  double GetAverageErrorPercentage(const float arValueRange[2], bool isR32) const;
  double GetStandardDeviationPercentage(const float arValueRange[2], bool isR32) const;

private:
  double Percent(double rNormalised, const float arValueRange[2], bool isR32) const;

  double m_rMaxError = 0, m_rError = 0, m_rDiff = 0, m_rDeviation = 0;
  int64_t m_nVoxels = 0, m_nBytesCompressed = 0, m_nBytesUncompressed = 0;
};

// The preview of one block: the decoded block (mode 1) or the difference (mode 2) and the block's figures
// (channel left 0). Null when the codec does not take the block; the produced block is then left alone.
std::unique_ptr<OzmDataBlock_c> OzmQBXCompressionPreview_Run(OzmDataBlock_c *pProduced, int32_t eMode,
                                                             float rTolerance, const float arValueRange[2],
                                                             bool isUseNoValue, float rNoValue, bool isPadded,
                                                             OzmQBXCompressionStatistics_s &rStatistics);

// Whether a channel's chunks are previewed: lossy compression allowed, renderable, not discrete, U8, U16
// or R32.
bool OzmQBXCompressionPreview_IsPreviewable(bool isAllowLossyCompression, bool isRenderable, bool isDiscrete,
                                            int32_t eFormat);

class OzmQBXCompressionPreviewPostProcessor_c : public OzmVolumeDataPostProcessor_c
{
public:
  // eMode 1 ("Compressed") or 2 ("Delta"); the tolerance is raised to 0.01 when below.
  OzmQBXCompressionPreviewPostProcessor_c(const OzmFullObjID_g &rStore, int32_t eMode, float rTolerance);
  // From the store: its "eCompressionPreviewMode" and "rCompressionTolerance".
  explicit OzmQBXCompressionPreviewPostProcessor_c(const OzmObj_c *pStore);

  void PostProcess(OzmVolumeDataCacheItem_c **ppItems, int32_t nCount) override;

  int32_t GetMode() const { return m_eMode; }
  float GetTolerance() const { return m_rTolerance; }

private:
  int32_t m_eMode;
  float m_rTolerance;
};

// The interior of a chunk (without margins) in the coordinates of its block, along the chunk's first three
// dimensions: start and size per block dimension (0 and 1 where the chunk has no such dimension).
void OzmQBXChunk_GetInteriorRegion(const OzmVolumeDataChunk_c &rChunk, int32_t anStart[3], int32_t anSize[3]);

// Adds the samples of the region of the block to nBuckets counts over the value range (rMin, rMax): bucket
// floor(n v) of the sample's position v in the range; samples outside the range, NaN and (with
// isUseNoValue) NoValue samples are not counted, a sample at the maximum counts in the last bucket. 1-bit
// samples count in the first or the last bucket. Fatal for a format outside 0 to 6.
void OzmQBXHistogram_CountRegion(OzmDataBlock_c *pBlock, const int32_t anStart[3], const int32_t anSize[3],
                                 int32_t nBuckets, float rMin, float rMax, bool isUseNoValue, float rNoValue,
                                 uint64_t *pCounts);

class OzmQBXMinMaxValuesPostProcessor_c : public OzmVolumeDataPostProcessor_c
{
public:
  // eMode 1 ("MinMaxValues") or 2 ("MinMaxValuesExcludingValueRangeMinAndLess").
  OzmQBXMinMaxValuesPostProcessor_c(const OzmFullObjID_g &rStore, int32_t eMode);
  OzmQBXMinMaxValuesPostProcessor_c(const OzmObj_c *pStore, int32_t eMode);

  void PostProcess(OzmVolumeDataCacheItem_c **ppItems, int32_t nCount) override;

  int32_t GetMode() const { return m_eMode; }

private:
  int32_t m_eMode;
};

class OzmQBXHistogramPostProcessor_c : public OzmVolumeDataPostProcessor_c
{
public:
  OzmQBXHistogramPostProcessor_c(const OzmFullObjID_g &rStore, int32_t nBucketCount);
  // From the store: its "nHistogramBucketCount".
  explicit OzmQBXHistogramPostProcessor_c(const OzmObj_c *pStore);

  void PostProcess(OzmVolumeDataCacheItem_c **ppItems, int32_t nCount) override;

  int32_t GetBucketCount() const { return m_nBucketCount; }

private:
  int32_t m_nBucketCount;
};
