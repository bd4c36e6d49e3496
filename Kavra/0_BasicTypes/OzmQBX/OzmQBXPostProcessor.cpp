#include "0_BasicTypes/OzmQBX/OzmQBXPostProcessor.h"

#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "0_BasicTypes/OzmQBX/OzmChunkSerializer.h"
#include "0_BasicTypes/OzmQBX/OzmQBX.h"
#include "0_BasicTypes/OzmQBX/OzmQBXEvents.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheItem.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "2_Misc/OzmDebug.h"
#include "3_Collections/OzmBLOB.h"
#include "4_ObjectModel/OzmECPost.h"

#include <cmath>
#include <limits>

namespace {

using Format = Ozm::KavraLib::DataBlock::Format;

const char *const c_szHistogramBLOBName = "OzmECQBXStatistics_c::_cHistogramBLOB";

OzmFullObjID_g StoreID(const OzmObj_c *pStore)
{
  OzmFullObjID_g g;
  g.InitFromObj(pStore);
  return g;
}

const OzmQBX_c *AsStore(const OzmObj_c *pStore)
{
  const OzmQBX_c *p = dynamic_cast<const OzmQBX_c *>(pStore);
  OZM_ASSERT(p, "0_basictypes/ozmqbx/OzmQBX");
  return p;
}

// The statistics post-processors look at channel 0 of ordinary layouts only.
OzmVolumeDataChunk_c *StatisticsChunk(OzmVolumeDataCacheItem_c *pItem)
{
  auto *pChunk = static_cast<OzmVolumeDataChunk_c *>(pItem->GetChunk());
  return pChunk && pChunk->GetLayer() && pChunk->GetChannel() == 0 ? pChunk : nullptr;
}

void SendStatistics(const OzmFullObjID_g &gStore, OzmECQBXStatistics_c &rEvent)
{
  OzmFullObjID_SendEvent(gStore, OzmECQBXStatistics_c::GetEventType(), &rEvent);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Totals

void OzmQBXCompressionTotals_c::Add(const OzmQBXCompressionStatistics_s &r)
{
  m_rMaxError = std::max(m_rMaxError, r.rMaxError);
  m_rError += r.rError;
  m_rDiff += r.rDiff;
  m_rDeviation += r.rDeviation;
  m_nVoxels += r.nVoxels;
  m_nBytesCompressed += r.nBytesCompressed;
  m_nBytesUncompressed += r.nBytesUncompressed;
}

float OzmQBXCompressionTotals_c::GetRatio() const
{
  return m_nBytesCompressed > 0 ? (float)((double)m_nBytesUncompressed / (double)m_nBytesCompressed) : 0.0f;
}

double OzmQBXCompressionTotals_c::GetPSNR(const float arValueRange[2], bool isR32) const
{
  if (m_nVoxels <= 0) return 0;
  const double rWidth = (double)arValueRange[1] - (double)arValueRange[0];
  const double rPeak = isR32 ? rWidth * rWidth : 1.0;
  const double rMeanSquare = m_rError / (double)m_nVoxels;
  if (rMeanSquare <= 0) return std::numeric_limits<double>::infinity();
  return 10.0 * std::log10(rPeak / rMeanSquare);
}

// U8 and U16 differences are fractions of the code range already: only R32 differences are divided by the
// width of the value range.
double OzmQBXCompressionTotals_c::Percent(double rError, const float arValueRange[2], bool isR32) const
{
  if (!isR32) return rError * 100.0;
  const double rWidth = (double)arValueRange[1] - (double)arValueRange[0];
  return rWidth != 0 ? rError / rWidth * 100.0 : 0.0;
}

double OzmQBXCompressionTotals_c::GetMaxErrorPercentage(const float arValueRange[2], bool isR32) const
{
  return Percent(m_rMaxError, arValueRange, isR32);
}

double OzmQBXCompressionTotals_c::GetAverageErrorPercentage(const float arValueRange[2], bool isR32) const
{
  return m_nVoxels > 0 ? Percent(m_rDiff / (double)m_nVoxels, arValueRange, isR32) : 0.0;
}

double OzmQBXCompressionTotals_c::GetStandardDeviationPercentage(const float arValueRange[2],
                                                                 bool isR32) const
{
  return m_nVoxels > 0 ? Percent(std::sqrt(m_rDeviation / (double)m_nVoxels), arValueRange, isR32) : 0.0;
}

// ---------------------------------------------------------------------------------------------------------------
// Preview

bool OzmQBXCompressionPreview_IsPreviewable(bool isAllowLossyCompression, bool isRenderable, bool isDiscrete,
                                            int32_t eFormat)
{
  return isAllowLossyCompression && isRenderable && !isDiscrete &&
         (eFormat == Format::FORMAT_U8 || eFormat == Format::FORMAT_U16 || eFormat == Format::FORMAT_R32);
}

std::unique_ptr<OzmDataBlock_c> OzmQBXCompressionPreview_Run(OzmDataBlock_c *pProduced, int32_t eMode,
                                                             float rTolerance, const float arValueRange[2],
                                                             bool isUseNoValue, float rNoValue, bool isPadded,
                                                             OzmQBXCompressionStatistics_s &rStatistics)
{
  OzmChunkCodingSettings_s oSettings;
  oSettings.rTolerance = rTolerance;
  oSettings.arValueRange[0] = arValueRange[0];
  oSettings.arValueRange[1] = arValueRange[1];
  oSettings.isUseNoValue = isUseNoValue;
  oSettings.rNoValue = rNoValue;
  OzmBLOB_c oStream;
  if (OzmChunkSerializer_c::Serialize(pProduced, oStream, eOzmCompressionWavelet, oSettings) != 0)
    return nullptr;
  std::unique_ptr<OzmDataBlock_c> pNew = OzmChunkSerializer_c::DeSerialize(
      oStream, pProduced->GetFormat(), eOzmCompressionWavelet, isPadded, oSettings);
  if (!pNew) return nullptr;
  rStatistics.rError = OzmDataBlock_c::ComputeDifferenceStatistics(
      rStatistics.rDiff, rStatistics.rMaxError, rStatistics.rDeviation, pNew.get(), pProduced);
  if (eMode == 2) pNew->SubtractFrom(pProduced);
  rStatistics.nVoxels = (int32_t)(pNew->GetSize64(0) * pNew->GetSize64(1) * pNew->GetSize64(2));
  rStatistics.nBytesCompressed = (int32_t)oStream.GetSize();
  rStatistics.nBytesUncompressed = (int32_t)pNew->GetByteSize();
  return pNew;
}

// ---------------------------------------------------------------------------------------------------------------
// OzmQBXCompressionPreviewPostProcessor_c

OzmQBXCompressionPreviewPostProcessor_c::OzmQBXCompressionPreviewPostProcessor_c(const OzmFullObjID_g &rStore,
                                                                                 int32_t eMode,
                                                                                 float rTolerance)
    : OzmVolumeDataPostProcessor_c(rStore), m_eMode(eMode),
      m_rTolerance(rTolerance < 0.01f ? 0.01f : rTolerance)
{}

OzmQBXCompressionPreviewPostProcessor_c::OzmQBXCompressionPreviewPostProcessor_c(const OzmObj_c *pStore)
    : OzmQBXCompressionPreviewPostProcessor_c(StoreID(pStore), AsStore(pStore)->eCompressionPreviewMode,
                                              AsStore(pStore)->rCompressionTolerance)
{}

void OzmQBXCompressionPreviewPostProcessor_c::PostProcess(OzmVolumeDataCacheItem_c **ppItems, int32_t nCount)
{
  for (int32_t i = 0; i < nCount; ++i) {
    OzmVolumeDataCacheItem_c *pItem = ppItems[i];
    auto *pChunk = static_cast<OzmVolumeDataChunk_c *>(pItem->GetChunk());
    const OzmVolumeDataLayer_c *pLayer = pChunk->GetLayer();
    OzmVolumeDataLayout_c *pLayout = pChunk->GetLayoutObject();
    if (!pLayer || !pLayout) continue;
    const int32_t nChannel = pLayer->GetChannel();
    if (!OzmQBXCompressionPreview_IsPreviewable(
            pLayout->IsChannelAllowingLossyCompression(nChannel), pLayout->IsChannelRenderable(nChannel),
            pLayout->IsChannelDiscrete(nChannel), pLayout->GetChannelFormat(nChannel)))
      continue;
    auto *pProduced = static_cast<OzmDataBlock_c *>(pItem->GetDataBlock());
    if (!pProduced) continue;
    const OzmR32Range_s *pRange = pLayer->GetValueRange();
    const float arRange[2] = {pRange->rMin, pRange->rMax};
    OzmQBXCompressionStatistics_s oStatistics;
    std::unique_ptr<OzmDataBlock_c> pNew = OzmQBXCompressionPreview_Run(
        pProduced, m_eMode, m_rTolerance, arRange, pLayer->IsUseNoValue(), pLayer->GetNoValue(),
        pLayer->GetKind() == eOzmVolumeDataLayerKindStandard, oStatistics);
    if (!pNew) continue; // the produced chunk stays, and no figures are sent for it
    pItem->AdoptDataBlock(pNew.release());
    OzmECQBXCompressionStatistics_c oEvent;
    oEvent.iChannel = nChannel;
    oEvent.rMaxError = oStatistics.rMaxError;
    oEvent.rError = oStatistics.rError;
    oEvent.rDiff = oStatistics.rDiff;
    oEvent.rDeviation = oStatistics.rDeviation;
    oEvent.nVoxels = oStatistics.nVoxels;
    oEvent.nBytesCompressed = oStatistics.nBytesCompressed;
    oEvent.nBytesUncompressed = oStatistics.nBytesUncompressed;
    OzmFullObjID_SendEvent(gStore, OzmECQBXCompressionStatistics_c::GetEventType(), &oEvent);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Statistics

void OzmQBXChunk_GetInteriorRegion(const OzmVolumeDataChunk_c &rChunk, int32_t anStart[3], int32_t anSize[3])
{
  int32_t anMin5[6], anMax5[6], anMin6[6], anMax6[6];
  rChunk.GetMinMax(anMin5, anMax5);
  rChunk.GetMinMaxExcludingMargin(anMin6, anMax6);
  const int32_t nLOD = rChunk.GetLOD();
  const OzmVolumeDataLayer_c *pLayer = rChunk.GetLayer();
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t d = rChunk.GetDimension(i);
    if (d < 0 || d > 5) {
      anStart[i] = 0, anSize[i] = 1;
    } else if (pLayer && d == pLayer->iFullResolutionDimension) {
      anStart[i] = anMin6[d] - anMin5[d];
      anSize[i] = anMax6[d] - anMin6[d];
    } else {
      anStart[i] = (anMin6[d] - anMin5[d]) >> nLOD;
      anSize[i] = (int32_t)(((1ll << nLOD) - 1 + anMax6[d] - anMin6[d]) >> nLOD);
    }
  }
}

namespace {

// Counts one position; v in [0, 1] falls in bucket floor(n v), the maximum itself in the last.
inline void CountPosition(float v, int32_t nBuckets, uint64_t *pCounts)
{
  const float f = std::floor((float)nBuckets * v);
  if (!(f >= 0.0f)) return; // below the range, or NaN
  if (f >= (float)nBuckets) {
    if (v == 1.0f) ++pCounts[nBuckets - 1];
    return;
  }
  ++pCounts[(int32_t)f];
}

template <typename T, typename Position_t>
void CountRows(const T *pData, const int64_t anPitch[3], int64_t nComponents, const int32_t anStart[3],
               const int32_t anSize[3], Position_t fnPosition, int32_t nBuckets, uint64_t *pCounts)
{
  for (int32_t z = 0; z < anSize[2]; ++z)
    for (int32_t y = 0; y < anSize[1]; ++y) {
      const T *pRow = pData + ((int64_t)anStart[0] + (int64_t)(anStart[1] + y) * anPitch[1] +
                               (int64_t)(anStart[2] + z) * anPitch[2]) *
                                  nComponents;
      for (int32_t x = 0; x < anSize[0]; ++x) {
        float v;
        if (fnPosition(pRow[x * nComponents], v)) CountPosition(v, nBuckets, pCounts);
      }
    }
}

// One-component blocks (the usual case) with their rows contiguous.
template <typename T, typename Position_t>
void CountSamples(const T *pData, const int64_t anPitch[3], int64_t nComponents, const int32_t anStart[3],
                  const int32_t anSize[3], Position_t fnPosition, int32_t nBuckets, uint64_t *pCounts)
{
  if (nComponents == 1)
    CountRows(pData, anPitch, 1, anStart, anSize, fnPosition, nBuckets, pCounts);
  else
    CountRows(pData, anPitch, nComponents, anStart, anSize, fnPosition, nBuckets, pCounts);
}

} // namespace

void OzmQBXHistogram_CountRegion(OzmDataBlock_c *pBlock, const int32_t anStart[3], const int32_t anSize[3],
                                 int32_t nBuckets, float a, float b, bool isUseNoValue, float rNoValue,
                                 uint64_t *pCounts)
{
  if (nBuckets < 1) return;
  for (int32_t i = 0; i < 3; ++i)
    if (anSize[i] <= 0) return;
  const int64_t anPitch[3] = {pBlock->GetPitch64(0), pBlock->GetPitch64(1), pBlock->GetPitch64(2)};
  const int64_t nComponents = pBlock->GetComponentCount();
  const float w = b - a;
  switch (pBlock->GetFormat()) {
  case Format::FORMAT_1BIT: {
    const uint8_t *p = pBlock->GetReadBuffer1Bit();
    for (int32_t z = 0; z < anSize[2]; ++z)
      for (int32_t y = 0; y < anSize[1]; ++y) {
        const int64_t nRow =
            ((int64_t)(anStart[1] + y) * anPitch[1] + (int64_t)(anStart[2] + z) * anPitch[2]) * 8 +
            anStart[0];
        for (int32_t x = 0; x < anSize[0]; ++x) {
          const int64_t nBit = nRow + x;
          ++pCounts[(p[nBit >> 3] >> (nBit & 7)) & 1 ? nBuckets - 1 : 0];
        }
      }
    return;
  }
  case Format::FORMAT_U8:
    CountSamples(
        pBlock->GetReadBufferU8(), anPitch, nComponents, anStart, anSize,
        [&](uint8_t u, float &v) {
          if (isUseNoValue && u == 255) return false;
          v = (float)u / 255.0f;
          return true;
        },
        nBuckets, pCounts);
    return;
  case Format::FORMAT_U16:
    CountSamples(
        pBlock->GetReadBufferU16(), anPitch, nComponents, anStart, anSize,
        [&](uint16_t u, float &v) {
          if (isUseNoValue && u == 65535) return false;
          v = (float)u / 65535.0f;
          return true;
        },
        nBuckets, pCounts);
    return;
  case Format::FORMAT_R32:
    CountSamples(
        pBlock->GetReadBufferR32(), anPitch, nComponents, anStart, anSize,
        [&](float r, float &v) {
          if (isUseNoValue && r == rNoValue) return false;
          v = (r - a) / w;
          return true;
        },
        nBuckets, pCounts);
    return;
  case Format::FORMAT_U32:
    CountSamples(
        pBlock->GetReadBufferU32(), anPitch, nComponents, anStart, anSize,
        [&](uint32_t u, float &v) {
          if (isUseNoValue && (float)u == rNoValue) return false;
          v = (float)((double)u - (double)a) / w;
          return true;
        },
        nBuckets, pCounts);
    return;
  case Format::FORMAT_R64:
    CountSamples(
        pBlock->GetReadBufferR64(), anPitch, nComponents, anStart, anSize,
        [&](double r, float &v) {
          if (isUseNoValue && (float)r == rNoValue) return false;
          v = (float)(r - (double)a) / w;
          return true;
        },
        nBuckets, pCounts);
    return;
  case Format::FORMAT_U64:
    CountSamples(
        pBlock->GetReadBufferU64(), anPitch, nComponents, anStart, anSize,
        [&](uint64_t u, float &v) {
          if (isUseNoValue && (float)u == rNoValue) return false;
          v = (float)((double)u - (double)a) / w;
          return true;
        },
        nBuckets, pCounts);
    return;
  default:
    OZM_ERROR("0_basictypes/ozmqbx/OzmQBX", "Unkown voxel format");
  }
}

// ---------------------------------------------------------------------------------------------------------------
// OzmQBXMinMaxValuesPostProcessor_c

OzmQBXMinMaxValuesPostProcessor_c::OzmQBXMinMaxValuesPostProcessor_c(const OzmFullObjID_g &rStore,
                                                                     int32_t eMode)
    : OzmVolumeDataPostProcessor_c(rStore), m_eMode(eMode)
{}

OzmQBXMinMaxValuesPostProcessor_c::OzmQBXMinMaxValuesPostProcessor_c(const OzmObj_c *pStore, int32_t eMode)
    : OzmQBXMinMaxValuesPostProcessor_c(StoreID(pStore), eMode)
{}

void OzmQBXMinMaxValuesPostProcessor_c::PostProcess(OzmVolumeDataCacheItem_c **ppItems, int32_t nCount)
{
  for (int32_t i = 0; i < nCount; ++i) {
    OzmVolumeDataCacheItem_c *pItem = ppItems[i];
    if (!StatisticsChunk(pItem)) continue;
    float arRange[2];
    if (m_eMode == 2)
      pItem->GetMinMaxAboveRangeMin(arRange);
    else
      pItem->GetMinMax(arRange);
    OzmECQBXStatistics_c oEvent;
    oEvent.iChannel = 0;
    oEvent.cActualValueRange = {arRange[0], arRange[1]};
    SendStatistics(gStore, oEvent);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// OzmQBXHistogramPostProcessor_c

OzmQBXHistogramPostProcessor_c::OzmQBXHistogramPostProcessor_c(const OzmFullObjID_g &rStore,
                                                               int32_t nBucketCount)
    : OzmVolumeDataPostProcessor_c(rStore), m_nBucketCount(nBucketCount)
{}

OzmQBXHistogramPostProcessor_c::OzmQBXHistogramPostProcessor_c(const OzmObj_c *pStore)
    : OzmQBXHistogramPostProcessor_c(StoreID(pStore), AsStore(pStore)->nHistogramBucketCount)
{}

void OzmQBXHistogramPostProcessor_c::PostProcess(OzmVolumeDataCacheItem_c **ppItems, int32_t nCount)
{
  // A client may write any bucket count into the store: none below 1 is counted.
  const int32_t n = std::max(m_nBucketCount, 0);
  for (int32_t i = 0; i < nCount; ++i) {
    OzmVolumeDataCacheItem_c *pItem = ppItems[i];
    OzmVolumeDataChunk_c *pChunk = StatisticsChunk(pItem);
    if (!pChunk) continue;
    const OzmVolumeDataLayer_c *pLayer = pChunk->GetLayer();
    const OzmR32Range_s *pRange = pLayer->GetValueRange();
    float arActual[2];
    pItem->GetMinMax(arActual);
    OzmECQBXStatistics_c oEvent;
    oEvent.iChannel = 0;
    oEvent.cActualValueRange = {arActual[0], arActual[1]};
    uint64_t *pCounts = nullptr;
    if (n > 0) {
      oEvent.cHistogramBLOB.Allocate((int64_t)n * 8);
      oEvent.cHistogramBLOB.SetSize((int64_t)n * 8);
      pCounts = static_cast<uint64_t *>(oEvent.cHistogramBLOB.LockBuffer(c_szHistogramBLOBName));
    }
    if (pCounts) {
      std::fill(pCounts, pCounts + n, 0);
      auto *pBlock = static_cast<OzmDataBlock_c *>(pItem->GetDataBlock());
      if (pBlock && n > 0) {
        int32_t anStart[3], anSize[3];
        OzmQBXChunk_GetInteriorRegion(*pChunk, anStart, anSize);
        OzmQBXHistogram_CountRegion(pBlock, anStart, anSize, n, pRange->rMin, pRange->rMax,
                                    pLayer->IsUseNoValue(), pLayer->GetNoValue(), pCounts);
      }
      oEvent.cHistogramBLOB.UnlockBuffer();
    }
    SendStatistics(gStore, oEvent);
  }
}
