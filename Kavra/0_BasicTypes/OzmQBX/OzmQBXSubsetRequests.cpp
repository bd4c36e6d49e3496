#include "0_BasicTypes/OzmQBX/OzmQBXSubsetRequests.h"

#include "0_BasicTypes/OzmQBX/OzmBoxCopy.h"
#include "0_BasicTypes/OzmQBX/OzmQBXEvents.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheItem.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayer.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "2_Misc/OzmLog.h"
#include "4_ObjectModel/OzmJobIDList.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

void OzmQBXSubset_GetSizeThisLOD(const int32_t anMin[6], const int32_t anMax[6], int32_t nLOD,
                                 int32_t iFullResolutionDimension, int32_t anSize[6])
{
  const int32_t s = std::clamp(nLOD, 0, 30); // a requester's LOD out of range must not shift by it
  for (int d = 0; d < 6; ++d) {
    const int64_t n = (int64_t)anMax[d] - anMin[d];
    anSize[d] = d == iFullResolutionDimension ? (int32_t)n : (int32_t)((n + (1ll << s) - 1) >> s);
  }
}

int64_t OzmQBXSubset_GetByteLength(const int32_t anSize[6], int32_t eFormat)
{
  static const int32_t c_anBytes[7] = {0, 1, 2, 4, 4, 8, 8};
  if (eFormat < 0 || eFormat > 6) return -1;
  int64_t n = 1;
  for (int d = 0; d < 6; ++d) {
    if (anSize[d] < 0) return -1;
    n *= anSize[d];
    if (n > INT32_MAX) return -1;
  }
  return eFormat == 0 ? (n + 7) / 8 : n * c_anBytes[eFormat];
}

bool OzmQBXSubset_CopyChunk(const OzmQBXSubsetTarget_s &rTarget, Ozm::KavraLib::VolumeDataCacheItem *pItem)
{
  Ozm::KavraLib::DataBlock *pBlock = pItem ? pItem->GetDataBlock() : nullptr;
  Ozm::KavraLib::VolumeDataChunk *pChunk = pItem ? pItem->GetChunk() : nullptr;
  const int32_t eFormat = rTarget.eFormat;
  if (!pBlock || !pChunk || pBlock->GetComponentCount() != 1 || (int32_t)pBlock->GetFormat() != eFormat)
    return false;
  int32_t anMin[6], anMax[6], anMinNoMargin[6], anMaxNoMargin[6];
  pChunk->GetMinMax(anMin, anMax);
  pChunk->GetMinMaxExcludingMargin(anMinNoMargin, anMaxNoMargin);
  const int32_t nLOD = pChunk->GetLOD();
  const int32_t f = rTarget.iFullResolutionDimension;
  int32_t anLo[6], anHi[6], anShift[6], anPitch[6];
  int64_t nOffset = 0;
  for (int d = 0; d < 6; ++d) {
    anLo[d] = std::max(rTarget.anRegionMin[d], anMinNoMargin[d]);
    anHi[d] = std::min(rTarget.anRegionMax[d], anMaxNoMargin[d]);
    if (anHi[d] <= anLo[d]) return true; // no overlap: nothing to copy
    anShift[d] = d == f ? 0 : nLOD;
    anPitch[d] = d == 0 ? 1 : anPitch[d - 1] * rTarget.anSize[d - 1];
    nOffset += (int64_t)((anLo[d] - rTarget.anRegionMin[d]) >> anShift[d]) * anPitch[d];
  }
  int32_t anBlockPitch[4];
  pBlock->GetPitch(anBlockPitch[0], anBlockPitch[1], anBlockPitch[2], anBlockPitch[3]);
  int32_t anCount[4], anSrcPitch[4], anDstPitch[4];
  int64_t nSourceOffset = 0;
  for (int i = 0; i < 4; ++i) {
    const int32_t d = pChunk->GetDimension(i);
    if (d < 0 || d > 5) {
      anCount[i] = 1, anSrcPitch[i] = 0, anDstPitch[i] = 0;
      continue;
    }
    anSrcPitch[i] = anBlockPitch[i] * (eFormat == 0 && i > 0 ? 8 : 1);
    anDstPitch[i] = anPitch[d];
    nSourceOffset += (int64_t)((anLo[d] - anMin[d]) >> anShift[d]) * anSrcPitch[i];
    anCount[i] = d == f ? anHi[d] - anLo[d] : (anHi[d] - anLo[d] + (1 << nLOD) - 1) >> nLOD;
  }
  // Leading dimensions of extent 1 are folded away so that rows are as long as possible.
  for (int k = 0; k < 4 && anCount[0] == 1; ++k) {
    for (int i = 0; i < 3; ++i)
      anCount[i] = anCount[i + 1], anSrcPitch[i] = anSrcPitch[i + 1], anDstPitch[i] = anDstPitch[i + 1];
    anCount[3] = 1, anSrcPitch[3] = 1, anDstPitch[3] = 1;
  }
  const OzmBoxCopy_t pfnCopy = OzmBoxCopy_Get(eFormat, anDstPitch[0], anSrcPitch[0]);
  const void *pSource = pBlock->GetReadBuffer(pBlock->GetFormat());
  if (!pfnCopy || !pSource || nOffset > INT32_MAX || nSourceOffset > INT32_MAX) return false;
  pfnCopy(rTarget.pBuffer, pSource, (int32_t)nOffset, (int32_t)nSourceOffset, anDstPitch, anSrcPitch,
          anCount);
  return true;
}

OzmQBXDeliverVolumeSubsetRequest_c::SharedData_c::SharedData_c(
    int64_t nJobID, const OzmFullObjID_g &rReplyTo, uint64_t uID, int32_t nChunks, void *pRequesterBuffer,
    const int32_t anMin[6], const int32_t anMax[6], int32_t nLODIn, int32_t eFormatIn, bool isUseNoValueIn,
    bool isReplaceNoValueIn, float rEffectiveNoValueIn, int32_t iFullResolutionDimensionIn)
    : nJob(nJobID), gReplyTo(rReplyTo), uRequestID(uID), nLOD(nLODIn), eFormat(eFormatIn),
      isUseNoValue(isUseNoValueIn), isReplaceNoValue(isReplaceNoValueIn),
      rEffectiveNoValue(rEffectiveNoValueIn), iFullResolutionDimension(iFullResolutionDimensionIn),
      cContents("OzmQBXDeliverVolumeSubsetRequest_c", eOzmBLOBManaged), nRemainingChunks(nChunks),
      nTotalChunks(nChunks), pBuffer((uint8_t *)pRequesterBuffer), m_isOwnBuffer(pRequesterBuffer == nullptr)
{
  std::memcpy(anRegionMin, anMin, sizeof(anRegionMin));
  std::memcpy(anRegionMax, anMax, sizeof(anRegionMax));
  OzmQBXSubset_GetSizeThisLOD(anRegionMin, anRegionMax, nLOD, iFullResolutionDimension, anSize);
  nLength = OzmQBXSubset_GetByteLength(anSize, eFormat);
}

OzmQBXDeliverVolumeSubsetRequest_c::SharedData_c::~SharedData_c()
{
  if (m_isOwnBuffer && pBuffer) cContents.UnlockBuffer();
}

uint8_t *OzmQBXDeliverVolumeSubsetRequest_c::SharedData_c::AllocBuffer(bool)
{
  OzmScopedLock oLock(cAllocBlobMutex, __FILE__, __LINE__);
  if (!pBuffer && cContents.IsEmpty() && nLength > 0) {
    cContents.Allocate(nLength);
    cContents.SetSize(nLength);
    pBuffer = (uint8_t *)cContents.LockBuffer("OzmQBXDeliverVolumeSubsetRequest_c::Process()");
    // Cells no chunk covers (and the 1-bit bytes the copies change bit by bit) start at 0.
    if (pBuffer) std::memset(pBuffer, 0, (size_t)nLength);
  }
  return pBuffer;
}

bool OzmQBXDeliverVolumeSubsetRequest_c::SharedData_c::ReleaseChunks(int32_t n)
{
  int32_t nLeft;
  {
    OzmScopedLock oLock(cExpectedChunksMutex, __FILE__, __LINE__);
    nRemainingChunks -= n;
    nLeft = nRemainingChunks;
  }
  if (nJob != 0 && nTotalChunks > 0)
    OzmJobIDList_c::GetGlobal()->SetProgress(nJob, (float)(nTotalChunks - nLeft) / (float)nTotalChunks);
  if (nLeft != 0) return false;
  if (nJob != 0)
    OzmJobIDList_c::GetGlobal()->SetState(nJob, isCancelled || isFailed ? 3 : 2);
  else
    Deliver();
  return true;
}

void OzmQBXDeliverVolumeSubsetRequest_c::SharedData_c::Deliver()
{
  if (m_isOwnBuffer && pBuffer) {
    cContents.UnlockBuffer();
    pBuffer = nullptr;
  }
  isDelivered = true;
  OzmECDeliverVolumeSubset_c oEvent;
  OzmQBXSubsetDelivery_s &r = oEvent.d;
  std::memcpy(r.cNDBox.aiMin, anRegionMin, sizeof(anRegionMin));
  std::memcpy(r.cNDBox.aiMax, anRegionMax, sizeof(anRegionMax));
  r.iLOD = nLOD;
  r.eVoxelFormat = eFormat;
  r.uRequestID = uRequestID;
  std::memcpy(r.anSizeThisLOD, anSize, sizeof(anSize));
  r.isNonEmptySubset = 0;
  r.isUseNoValue = isUseNoValue ? 1 : 0;
  r.rEffectiveNoValue = rEffectiveNoValue;
  // A cancelled or failed subset is still delivered, with empty contents.
  if (!isCancelled && !isFailed) r.cBLOB.Assign(cContents);
  if (gReplyTo.nObjID != -1) OzmEC_c::TriggerOnObjID(&oEvent, gReplyTo.nObjID, 1);
}

void OzmQBXDeliverVolumeSubsetRequest_c::GetReplaceNoValue(int32_t, uint8_t auValue[16])
{
  std::memset(auValue, 0, 16);
  if (pShared) std::memcpy(auValue, &pShared->rEffectiveNoValue, sizeof(float));
}

void OzmQBXDeliverVolumeSubsetRequest_c::CopyChunk(int32_t eFormat,
                                                   Ozm::KavraLib::VolumeDataCacheItem **ppItems,
                                                   int32_t nItems,
                                                   OzmQBXDeliverVolumeSubsetRequest_c *pRequest)
{
  SharedData_c *p = pRequest->pShared;
  OzmQBXSubsetTarget_s oTarget;
  oTarget.pBuffer = pRequest->pDestination;
  oTarget.eFormat = eFormat;
  std::memcpy(oTarget.anRegionMin, p->anRegionMin, sizeof(oTarget.anRegionMin));
  std::memcpy(oTarget.anRegionMax, p->anRegionMax, sizeof(oTarget.anRegionMax));
  std::memcpy(oTarget.anSize, p->anSize, sizeof(oTarget.anSize));
  oTarget.iFullResolutionDimension = p->iFullResolutionDimension;
#pragma omp parallel for schedule(dynamic, 1)
  for (int32_t i = 0; i < nItems; ++i)
    if (!OzmQBXSubset_CopyChunk(oTarget, ppItems[i])) p->isFailed = true;
}

void OzmQBXDeliverVolumeSubsetRequest_c::Release(int32_t n)
{
  SharedData_c *p = pShared;
  nRemaining -= n;
  if (nRemaining <= 0) pShared = nullptr; // the record is not touched after the last release
  if (p->ReleaseChunks(n)) delete p;
}

void OzmQBXDeliverVolumeSubsetRequest_c::Process(OzmVolumeDataCacheItem_c **, int32_t,
                                                 OzmVolumeDataCacheItem_c **ppRead, int32_t nRead,
                                                 OzmVolumeDataProcessingContext_c *)
{
  std::vector<Ozm::KavraLib::VolumeDataCacheItem *> vItems(ppRead, ppRead + std::max(nRead, 0));
  ProcessItems(vItems.data(), nRead);
}

void OzmQBXDeliverVolumeSubsetRequest_c::ProcessItems(Ozm::KavraLib::VolumeDataCacheItem **ppRead,
                                                      int32_t nRead)
{
  if (!pShared || nRead <= 0) return;
  if (pShared->isCancelled) {
    Cancel();
    return;
  }
  if (!pDestination) pDestination = pShared->AllocBuffer(false);
  if (!pDestination)
    pShared->isFailed = true;
  else
    CopyChunk(pShared->eFormat, ppRead, nRead, this);
  Release(std::min(nRead, nRemaining));
}

void OzmQBXDeliverVolumeSubsetRequest_c::Cancel()
{
  if (!pShared) return;
  pShared->isCancelled = true;
  Release(nRemaining);
}

bool OzmQBXSubset_Request(const OzmVolumeDataLayer_c *pLayer, const OzmQBXSubsetRequest_s &r)
{
  if (!pLayer || r.eFormat < 0 || r.eFormat > 6) return false;
  // The chunk range clamps to the layer, so a box outside it would still find chunks.
  for (int d = 0; d < 6; ++d)
    if (r.anMin[d] >= r.anMax[d] || r.anMax[d] <= 0 || r.anMin[d] >= pLayer->anDimensionSize[d]) return false;
  int32_t anSize[6];
  OzmQBXSubset_GetSizeThisLOD(r.anMin, r.anMax, pLayer->nLOD,
                              pLayer->GetLayout()->GetFullResolutionDimension(), anSize);
  if (OzmQBXSubset_GetByteLength(anSize, r.eFormat) <= 0) return false;
  OzmVolumeDataChunkList_t lcAll("OzmQBX_c::RequestVolumeSubsetCB");
  if (!pLayer->GetChunksInRegion(r.anMin, r.anMax, &lcAll, false) || lcAll.GetCount() == 0) return false;
  OzmVolumeDataLayout_c *pLayout = pLayer->GetLayout();
  std::vector<OzmPendingChunkList_t> vUnits;
  for (int32_t i = 0; i < 8; ++i)
    vUnits.emplace_back("OzmQBX_c::RequestVolumeSubsetCB");
  for (int32_t i = 0; i < lcAll.GetCount(); ++i) {
    const int32_t nUnit = pLayout->GetProcessorAssignment().GetProcessingUnit(lcAll[i]);
    vUnits[(size_t)std::clamp(nUnit, 0, 7)].Append(lcAll[i]);
  }
  const bool isUseNoValue = pLayer->IsUseNoValue();
  auto *pShared = new OzmQBXDeliverVolumeSubsetRequest_c::SharedData_c(
      r.nJob, r.gReplyTo, r.uRequestID, lcAll.GetCount(), r.pBuffer, r.anMin, r.anMax, pLayer->nLOD,
      r.eFormat, isUseNoValue, r.isReplaceNoValue,
      r.isReplaceNoValue ? r.rReplaceNoValue : pLayer->GetNoValue(), pLayout->GetFullResolutionDimension());
  for (int32_t i = 0; i < 8; ++i)
    if (vUnits[(size_t)i].GetCount() > 0)
      OzmVolumeDataCacheImpl_c::GetInstance()->RequestRead(
          vUnits[(size_t)i],
          std::make_unique<OzmQBXDeliverVolumeSubsetRequest_c>(pShared, vUnits[(size_t)i].GetCount()),
          r.nJob);
  return true;
}

bool OzmQBXSubset_HandleRequestEvent(OzmVolumeDataLayout_c *pLayout, OzmECRequestVolumeSubset_c *pEvent)
{
  if (!pEvent) return false;
  OzmQBXSubsetRequest_s r;
  std::memcpy(r.anMin, pEvent->cNDBox.aiMin, sizeof(r.anMin));
  std::memcpy(r.anMax, pEvent->cNDBox.aiMax, sizeof(r.anMax));
  r.eFormat = pEvent->eVoxelFormat;
  r.gReplyTo = pEvent->gReplyTo;
  r.uRequestID = pEvent->uRequestVolumeSubsetID;
  r.isReplaceNoValue = pEvent->isUseReplaceNoValue != 0;
  r.rReplaceNoValue = pEvent->rReplaceNoValue;
  const char *szRefusal = nullptr;
  const OzmVolumeDataLayer_c *pLayer = nullptr;
  if (!pLayout) {
    szRefusal = "the store has no volume data";
  } else {
    int32_t eGroup = pEvent->eDimensions;
    if (eGroup == (int32_t)OzmDimensionGroup_e::Dimensions_012 && pLayout->GetDimensionality() == 2)
      eGroup = (int32_t)OzmDimensionGroup_e::Dimensions_01;
    const char *szChannel = pEvent->cChannelName.GetNonNullBuffer();
    const bool isChannel = !*szChannel || pLayout->IsChannelAvailable(szChannel);
    pLayer = isChannel ? pLayout->FindLayer((OzmDimensionGroup_e)eGroup, pLayout->GetChannelIndex(szChannel))
                       : nullptr;
    if (!pLayer) szRefusal = "the requested dimension group or channel is unavailable";
    if (pEvent->iLOD < 0 || pEvent->iLOD > 15) pLayer = nullptr, szRefusal = "illegal LOD level requested";
    while (pLayer && pLayer->nLOD < pEvent->iLOD)
      pLayer = pLayer->GetCoarser();
    if (!pLayer || pLayer->nLOD != pEvent->iLOD) {
      pLayer = nullptr;
      if (!szRefusal) szRefusal = "the requested LOD is unavailable";
    }
  }
  if (pLayer) {
    // Clamped to the layer, as the store does for every request.
    for (int d = 0; d < 6; ++d) {
      r.anMin[d] = std::max(r.anMin[d], 0);
      r.anMax[d] = std::min(r.anMax[d], pLayer->anDimensionSize[d]);
    }
    std::memcpy(pEvent->cNDBox.aiMin, r.anMin, sizeof(r.anMin));
    std::memcpy(pEvent->cNDBox.aiMax, r.anMax, sizeof(r.anMax));
    if (OzmQBXSubset_Request(pLayer, r)) return true;
    szRefusal = "requested volume subset does not contain any data";
  }
  OzmLog_c::Message(1, "OzmQBX_c", "A volume subset request was refused: %s", szRefusal);
  // The refusal reaches the requester as a delivery without contents.
  auto pShared = std::make_unique<OzmQBXDeliverVolumeSubsetRequest_c::SharedData_c>(
      0, r.gReplyTo, r.uRequestID, 1, nullptr, r.anMin, r.anMax, pEvent->iLOD, r.eFormat, false,
      r.isReplaceNoValue, r.rReplaceNoValue, pLayout ? pLayout->GetFullResolutionDimension() : -1);
  pShared->isFailed = true;
  pShared->ReleaseChunks(1);
  return false;
}
