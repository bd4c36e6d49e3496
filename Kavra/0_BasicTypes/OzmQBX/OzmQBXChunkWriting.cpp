// What flows back into a volume data store while its data is produced or edited: chunks written by a
// client (with the margins of the neighbours kept consistent and the region announced), the value range and
// histogram of produced chunks, and the compression-preview figures.
#include "0_BasicTypes/OzmPluginParameter.h"
#include "0_BasicTypes/OzmQBX/OzmQBX.h"
#include "0_BasicTypes/OzmQBX/OzmQBXEvents.h"
#include "0_BasicTypes/OzmQBX/OzmQBXPostProcessor.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "0_BasicTypes/OzmRootObj.h"
#include "0_BasicTypes/OzmShape/OzmShapeDataCache.h"
#include "2_Misc/OzmDebug.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool IsEmptyRegion(const int32_t anMin[6], const int32_t anMax[6])
{
  return !anMin || !anMax || (anMin[0] == 0 && anMax[0] == 0);
}

} // namespace

// --- Chunk writing
// ------------------------------------------------------------------------------------------

void OzmQBX_c::WriteChunkData(const OzmVolumeDataChunk_c &rChunk, const OzmBLOB_c &rData,
                              const int32_t anMin[6], const int32_t anMax[6], const int64_t *pSkipChunks,
                              int32_t nSkipCount)
{
  const OzmVolumeDataLayer_c *pLayer = rChunk.pLayer;
  OzmVolumeDataLayout_c *pLayout = rChunk.GetLayoutObject();
  if (!pLayer || !pLayout) return;
  OzmVolumeDataCacheImpl_c *pCache = OzmVolumeDataCacheImpl_c::GetInstance();
  pCache->WriteChunk(rChunk, rData);

  if (!IsEmptyRegion(anMin, anMax)) {
    int32_t anPosition[6];
    pLayer->ChunkIndexToPosition(rChunk.nChunkIndex, anPosition);
    int32_t anDims[3] = {-1, -1, -1};
    for (int32_t k = 0; k < 3; ++k)
      anDims[k] = OzmDimensionGroup_GetDimension(pLayer->eChunkDimensionGroup, k);
    for (int32_t o2 = -1; o2 <= 1; ++o2)
      for (int32_t o1 = -1; o1 <= 1; ++o1)
        for (int32_t o0 = -1; o0 <= 1; ++o0) {
          const int32_t anOffset[3] = {o0, o1, o2};
          if (!o0 && !o1 && !o2) continue;
          int32_t anNeighbour[6];
          memcpy(anNeighbour, anPosition, sizeof anNeighbour);
          bool isInside = true;
          for (int32_t k = 0; k < 3; ++k) {
            if (!anOffset[k]) continue;
            if (anDims[k] < 0) {
              isInside = false; // no such chunk dimension: the offset leaves the layer
              break;
            }
            anNeighbour[anDims[k]] += anOffset[k];
            isInside &=
                anNeighbour[anDims[k]] >= 0 && anNeighbour[anDims[k]] < pLayer->anChunkCount[anDims[k]];
          }
          if (!isInside) continue;
          const int64_t nIndex = pLayer->ChunkPositionToIndex(anNeighbour);
          if (pSkipChunks && std::find(pSkipChunks, pSkipChunks + std::max(nSkipCount, 0), nIndex) !=
                                 pSkipChunks + std::max(nSkipCount, 0))
            continue;
          int32_t anNMin[6], anNMax[6], anBoxMin[6], anBoxMax[6];
          pLayer->GetChunkMinMax(nIndex, true, anNMin, anNMax);
          bool isEmpty = false;
          for (int32_t d = 0; d < 6; ++d) {
            anBoxMin[d] = std::max(anNMin[d], anMin[d]);
            anBoxMax[d] = std::min(anNMax[d], anMax[d]);
            isEmpty |= anBoxMax[d] <= anBoxMin[d];
          }
          if (!isEmpty) pCache->CopyMargin(OzmVolumeDataChunk_c(pLayer, nIndex), rChunk, anBoxMin, anBoxMax);
        }
    OzmECNotifyVolumeDataLayoutRegionInvalidated_c oNotice;
    memcpy(oNotice.cNDBox.aiMin, anMin, sizeof oNotice.cNDBox.aiMin);
    memcpy(oNotice.cNDBox.aiMax, anMax, sizeof oNotice.cNDBox.aiMax);
    OzmEC_c::TriggerOnObjID(&oNotice, pLayout->GetKey().nObjID, 1);
  }
  pLayout->WaitForPendingWrites(4);
}

bool OzmQBX_c::ReadChunkData(const OzmVolumeDataChunk_c &rChunk, OzmBLOB_c *pData, int32_t anPitch[6])
{
  pData->Clear();
  for (int32_t i = 0; i < 6; ++i)
    anPitch[i] = 0;
  OzmVolumeDataCacheImpl_c *pCache = OzmVolumeDataCacheImpl_c::GetInstance();
  int32_t anChunkPitch[4] = {};
  const int64_t nRequest = pCache->RequestRead(rChunk);
  // Running the engine while waiting may delete this volume: only its id is kept across the steps.
  const int64_t nSelf = GetOzmObjID();
  int32_t isDone = 0;
  while (!(isDone = pCache->TakeRead(nRequest, pData, anChunkPitch))) {
    if (OzmRootObj_c *pRoot = OzmRootObj_c::GetInstance())
      pRoot->RunObjects(1);
    else
      pCache->ProcessPendingWork();
    if (OzmObj_GetOzmObjByID(nSelf) != this) {
      pCache->CancelRead(nRequest);
      return false;
    }
    sched_yield();
  }
  if (isDone < 0) return false;
  const int32_t nScale = rChunk.pLayer && rChunk.pLayer->GetFormat() == OZMVOXELFORMAT_1BIT ? 8 : 1;
  for (int32_t i = 0; i < 4 && i < rChunk.GetDimensionality(); ++i) {
    const int32_t d = rChunk.GetDimension(i);
    if (d >= 0 && d < 6) anPitch[d] = anChunkPitch[i] * nScale;
  }
  return true;
}

// --- Post-processors
// ------------------------------------------------------------------------------------------

void OzmQBX_c::InstallStatisticsPostProcessor()
{
  if (!m_pLayout) return;
  switch (eStatisticsMode) {
  case eOzmQBXStatisticsModeNone:
    m_pLayout->SetHistogramPostProcessor(nullptr);
    break;
  case eOzmQBXStatisticsModeMinMaxValues:
  case eOzmQBXStatisticsModeMinMaxValuesExcludingValueRangeMinAndLess:
    m_pLayout->SetHistogramPostProcessor(
        std::make_unique<OzmQBXMinMaxValuesPostProcessor_c>(this, eStatisticsMode));
    break;
  case eOzmQBXStatisticsModeHistogram:
    m_pLayout->SetHistogramPostProcessor(std::make_unique<OzmQBXHistogramPostProcessor_c>(this));
    break;
  default:
    // A client may write any number into the enumerator: it collects nothing.
    m_pLayout->SetHistogramPostProcessor(nullptr);
    break;
  }
}

void OzmQBX_c::InstallCompressionPreviewPostProcessor()
{
  if (!m_pLayout) return;
  if (eCompressionPreviewMode == eOzmCompressionPreviewModeCompressed ||
      eCompressionPreviewMode == eOzmCompressionPreviewModeDelta)
    m_pLayout->SetCompressionPreviewPostProcessor(
        std::make_unique<OzmQBXCompressionPreviewPostProcessor_c>(this));
  else
    m_pLayout->SetCompressionPreviewPostProcessor(nullptr);
}

// --- Statistics handlers
// ---------------------------------------------------------------------------------------

void OzmQBX_c::QBXStatisticsCB(OzmObj_c *pObj, OzmEC_c *pContext)
{
  auto *p = dynamic_cast<OzmQBX_c *>(pObj);
  auto *pEvent = dynamic_cast<OzmECQBXStatistics_c *>(pContext);
  if (!p || !pEvent) return;
  const OzmR32Range_s e = pEvent->cActualValueRange, a = p->cActualValueRange;
  bool isIgnoreEvent = false, isReplace = false;
  if (p->eStatisticsMode == eOzmQBXStatisticsModeMinMaxValuesExcludingValueRangeMinAndLess) {
    const float v = p->cVCL.cValueRange.rMin;
    isIgnoreEvent = e.rMax <= v;
    isReplace = a.rMax <= v;
  } else if (p->cVCL.isUseNoValue) {
    const float n = p->cVCL.rNoValue;
    isReplace = a.rMin == n && a.rMax == n;
    isIgnoreEvent = e.rMin == n && e.rMax == n;
  }
  OzmR32Range_s r;
  if (isReplace)
    r = e;
  else if (p->m_isActualRangeValid || a.rMin != 0 || a.rMax != 0 || std::isnan(a.rMin) ||
           std::isnan(a.rMax)) {
    r = a;
    if (!isIgnoreEvent)
      r = a.rMin > a.rMax ? e : OzmR32Range_s{std::min(a.rMin, e.rMin), std::max(a.rMax, e.rMax)};
  } else
    r = e;
  p->SetFloatWithChange(&p->cActualValueRange.rMin, r.rMin);
  p->SetFloatWithChange(&p->cActualValueRange.rMax, r.rMax);
  p->m_isActualRangeValid = 1;
  if (p->m_pLayout) p->m_pLayout->SetValueRangeOverride(0, p->cActualValueRange);

  const int64_t nBytes = (int64_t)std::max(p->nHistogramBucketCount, 0) * 8;
  const int64_t nEventBytes = pEvent->cHistogramBLOB.GetSize();
  if (nEventBytes == 0 || nEventBytes != nBytes) return;
  if (p->cHistogramBLOB.GetSize() != nBytes) {
    p->cHistogramBLOB.Assign(pEvent->cHistogramBLOB.GetBuffer()
                                 ? static_cast<const Ozm::KavraLib::ProxyBLOB *>(&pEvent->cHistogramBLOB)
                                 : nullptr);
    return;
  }
  const uint64_t *pAdd = static_cast<const uint64_t *>(pEvent->cHistogramBLOB.GetBuffer());
  uint64_t *pTo = static_cast<uint64_t *>(p->cHistogramBLOB.LockBuffer());
  OzmQBX_MergeHistogram(pTo, pAdd, p->nHistogramBucketCount);
  p->cHistogramBLOB.UnlockBuffer();
}

void OzmQBX_MergeHistogram(uint64_t *pTo, const uint64_t *pAdd, int64_t nBuckets)
{
  for (int64_t i = 0; i < nBuckets; ++i)
    pTo[i] += pAdd[i];
}

OzmQBXCompressionFigures_s OzmQBX_ComputeCompressionFigures(const OzmQBXCompressionSums_s &r,
                                                            int32_t eVoxelFormat,
                                                            const OzmR32Range_s &rValueRange)
{
  OzmQBXCompressionFigures_s o;
  o.rRatio = r.nBytesCompressed > 0 ? (float)r.nBytesUncompressed / (float)r.nBytesCompressed : 0.0f;
  const double c = r.rVoxels;
  const double rRange = (double)(float)(rValueRange.rMax - rValueRange.rMin);
  const double rPeak = eVoxelFormat == OZMVOXELFORMAT_R32 ? (double)(float)(rRange * rRange) : 1.0;
  // No voxels or no error: a perfect preview reads as an infinite PSNR, never as NaN.
  const double rMSE = c > 0 ? r.rSquared / c : 0.0;
  o.rPSNR = rMSE > 0 ? 10.0 * std::log10(rPeak / rMSE) : std::numeric_limits<double>::infinity();
  if (std::isnan(o.rPSNR)) o.rPSNR = 0;
  auto fnPercent = [&](double v) {
    const double x = eVoxelFormat != OZMVOXELFORMAT_R32 ? v * 100.0 : rRange != 0 ? v * 100.0 / rRange : 0.0;
    return std::isfinite(x) ? x : 0.0;
  };
  o.rAverageErrorPercentage = fnPercent(c > 0 ? r.rAbsolute / c : 0.0);
  o.rMaxErrorPercentage = fnPercent(r.rLargest);
  o.rStandardDeviationPercentage = fnPercent(c > 0 ? std::sqrt(std::max(r.rDeviation / c, 0.0)) : 0.0);
  return o;
}

void OzmQBX_c::QBXCompressionStatisticsCB(OzmObj_c *pObj, OzmEC_c *pContext)
{
  auto *p = dynamic_cast<OzmQBX_c *>(pObj);
  auto *pEvent = dynamic_cast<OzmECQBXCompressionStatistics_c *>(pContext);
  if (!p || !pEvent) return;
  // One chunk's byte counts, read as unsigned; the sums are 64-bit.
  p->SetInt64WithChange(&p->nPreviewBytesUncompressed,
                        p->nPreviewBytesUncompressed + (int64_t)(uint32_t)pEvent->nBytesUncompressed);
  p->SetInt64WithChange(&p->nPreviewBytesCompressed,
                        p->nPreviewBytesCompressed + (int64_t)(uint32_t)pEvent->nBytesCompressed);
  double *a = p->m_adCompressionAccumulators; // absolute, deviation, squared, largest, voxels
  a[3] = std::max(a[3], pEvent->rMaxError);
  a[2] += pEvent->rError;
  a[0] += pEvent->rDiff;
  a[1] += pEvent->rDeviation;
  a[4] += (double)(uint32_t)pEvent->nVoxels;
  OzmQBXCompressionSums_s oSums;
  oSums.nBytesUncompressed = p->nPreviewBytesUncompressed;
  oSums.nBytesCompressed = p->nPreviewBytesCompressed;
  oSums.rAbsolute = a[0], oSums.rDeviation = a[1], oSums.rSquared = a[2], oSums.rLargest = a[3];
  oSums.rVoxels = a[4];
  const OzmQBXCompressionFigures_s o =
      OzmQBX_ComputeCompressionFigures(oSums, p->cVCL.eVoxelFormat, p->cVCL.cValueRange);
  p->SetFloatWithChange(&p->rCompressionPreviewRatio, o.rRatio);
  p->SetDoubleWithChange(&p->rPSNR, o.rPSNR);
  p->SetDoubleWithChange(&p->rAverageErrorPercentage, o.rAverageErrorPercentage);
  p->SetDoubleWithChange(&p->rMaxErrorPercentage, o.rMaxErrorPercentage);
  p->SetDoubleWithChange(&p->rStandardDeviationPercentage, o.rStandardDeviationPercentage);
}

void OzmQBX_c::NotifyVolumeDataLayoutRegionInvalidatedCB(OzmObj_c *pObj, OzmEC_c *pContext)
{
  auto *p = dynamic_cast<OzmQBX_c *>(pObj);
  auto *pEvent = dynamic_cast<OzmECNotifyVolumeDataLayoutRegionInvalidated_c *>(pContext);
  if (!p || !pEvent) return;
  const uint64_t uZero = 0;
  p->SetContentsHash(&uZero);
  if (!p->m_pLayout) return;
  p->m_pLayout->NotifyUsersRegionInvalidated(pEvent->cNDBox.aiMin, pEvent->cNDBox.aiMax, 0);
  OzmVolumeDataCacheImpl_c::GetInstance()->InvalidateRegion(p->m_pLayout, pEvent->cNDBox.aiMin,
                                                            pEvent->cNDBox.aiMax);
}

void OzmQBX_c::RegisterPluginAndStatisticsHandlers()
{
  const uint16_t uType = OzmQBX_GetTypeID();
  if (!uType) return;
  OzmObjType_SetEventHandlerByID(uType, OzmECPluginParametersChanged_c::GetEventType(),
                                 &PluginParametersChangedCB);
  OzmObjType_SetEventHandlerByID(uType, OzmECMergeQBXMetadata_c::GetEventType(), &MergeQBXMetadataCB);
  OzmObjType_SetEventHandlerByID(uType, OzmECNotifyVolumeDataLayoutRegionInvalidated_c::GetEventType(),
                                 &NotifyVolumeDataLayoutRegionInvalidatedCB);
  OzmObjType_SetEventHandlerByID(uType, OzmECQBXStatistics_c::GetEventType(), &QBXStatisticsCB);
  OzmObjType_SetEventHandlerByID(uType, OzmECQBXCompressionStatistics_c::GetEventType(),
                                 &QBXCompressionStatisticsCB);
  OzmObjType_SetEventHandlerByID(uType, OzmECNotifyVolumeDataLayerFullyCached_c::GetEventType(),
                                 &NotifyVolumeDataLayerFullyCachedCB);
  OzmObjType_SetEventHandlerByID(uType, OzmECDeliverVolumeSubset_c::GetEventType(), &DeliverVolumeSubsetCB);
  if (OzmECDeliverShapeData_c::GetEventType())
    OzmObjType_SetEventHandlerByID(uType, OzmECDeliverShapeData_c::GetEventType(), &DeliverShapeDataCB);
  OzmECRequestVolumeSubsetHistogram_c::RegisterFilterProperty(GetStoreReferenceContext());
}
