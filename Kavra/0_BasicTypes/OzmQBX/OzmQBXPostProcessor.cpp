#include "0_BasicTypes/OzmQBX/OzmQBXPostProcessor.h"

#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "0_BasicTypes/OzmQBX/OzmChunkSerializer.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheItem.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "3_Collections/OzmBLOB.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace {

using Format = Ozm::KavraLib::DataBlock::Format;

std::atomic<OzmQBXCompressionStatisticsSink_t> g_pfnSink{nullptr};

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

void OzmQBXCompressionPreview_SetStatisticsSink(OzmQBXCompressionStatisticsSink_t pfnSink)
{
  g_pfnSink.store(pfnSink);
}

// ---------------------------------------------------------------------------------------------------------------
// OzmQBXCompressionPreviewPostProcessor_c

OzmQBXCompressionPreviewPostProcessor_c::OzmQBXCompressionPreviewPostProcessor_c(const OzmFullObjID_g &rStore,
                                                                                 int32_t eMode,
                                                                                 float rTolerance)
    : OzmVolumeDataPostProcessor_c(rStore), m_eMode(eMode),
      m_rTolerance(rTolerance < 0.01f ? 0.01f : rTolerance)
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
    oStatistics.iChannel = nChannel;
    pItem->AdoptDataBlock(pNew.release());
    if (OzmQBXCompressionStatisticsSink_t pfnSink = g_pfnSink.load()) pfnSink(gStore, oStatistics);
  }
}
