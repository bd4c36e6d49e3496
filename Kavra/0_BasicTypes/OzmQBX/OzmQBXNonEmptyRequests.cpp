// The non-empty chunk run: its per-frame step, the run handler and the store's handler of its own subset
// deliveries.
#include "0_BasicTypes/OzmQBX/OzmQBXNonEmptyRequests.h"

#include "0_BasicTypes/OzmQBX/OzmQBX.h"
#include "0_BasicTypes/OzmQBX/OzmQBXEvents.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheItem.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "4_ObjectModel/OzmObjModelEC.h"

namespace {

bool CacheChunkHash(const OzmVolumeDataChunk_c &rChunk, uint64_t *pHash)
{
  return OzmVolumeDataCacheImpl_c::GetInstance()->GetChunkHash(rChunk, pHash);
}

void DropRead(const OzmVolumeDataChunk_c &, std::unique_ptr<OzmVolumeDataRequest_c>) {}

OzmQBXChunkRequestHooks_s g_oHooks = {&CacheChunkHash, &DropRead};

} // namespace

void OzmQBX_SetChunkRequestHooks(const OzmQBXChunkRequestHooks_s &rHooks)
{
  g_oHooks.pfnGetChunkHash = rHooks.pfnGetChunkHash ? rHooks.pfnGetChunkHash : &CacheChunkHash;
  g_oHooks.pfnRequestRead = rHooks.pfnRequestRead ? rHooks.pfnRequestRead : &DropRead;
}

OzmQBXDeliverNonEmptyVolumeSubsetRequest_c::OzmQBXDeliverNonEmptyVolumeSubsetRequest_c(
    OzmVolumeDataLayout_c *pTheLayout)
    : pLayout(pTheLayout)
{
  pLayout->AddPendingSubsetCount(1);
}

int32_t OzmQBX_GetQueueDepthTarget(int32_t nPrevious, int32_t nNow)
{
  const int64_t d = 2 * ((int64_t)nPrevious - nNow);
  return d < 15 ? 16 : d >= 999 ? 1000 : (int32_t)d;
}

bool OzmQBX_IsEmptyChunkRecord(uint64_t uRecord)
{
  return OzmVolumeDataHash_IsConstant(uRecord) && OzmVolumeDataHash_ConstantValue(uRecord) == 0.0f;
}

void OzmQBX_c::StepNonEmptyRequests()
{
  if (!m_pLayout) return;
  int32_t n = m_pLayout->AddPendingSubsetCount(0);
  const int32_t nTarget = OzmQBX_GetQueueDepthTarget(m_nNonEmptyRequestsInFlight, n);
  m_nNonEmptyRequestsInFlight = n;
  if (n >= nTarget) return;
  int64_t nTotal = 0, nDone = 0;
  do {
    // The channel-0 layers of the default three-dimensional group below the chosen LOD.
    nTotal = nDone = 0;
    OzmVolumeDataLayer_c *pCurrent = nullptr;
    for (OzmVolumeDataLayer_c *pLayer = m_pLayout->FindLayer(OzmDimensionGroup_e::Dimensions_012, 0);
         pLayer && pLayer->GetKind() != eOzmVolumeDataLayerKindExtraLOD &&
         pLayer->nLOD < eRequestAllNonEmptyVolumeSubsetsLODLevelMax;
         pLayer = pLayer->GetCoarser()) {
      nTotal += pLayer->nTotalChunkCount;
      if (pLayer->nLOD < m_nNonEmptyLOD) nDone += pLayer->nTotalChunkCount;
      if (pLayer->nLOD == m_nNonEmptyLOD) pCurrent = pLayer;
    }
    nDone += pCurrent ? m_nNonEmptyChunk : 0;
    n = m_pLayout->AddPendingSubsetCount(0);
    if (!pCurrent) break;
    if (m_nNonEmptyChunk >= pCurrent->nTotalChunkCount) {
      m_nNonEmptyChunk = 0;
      ++m_nNonEmptyLOD;
      continue;
    }
    const OzmVolumeDataChunk_c oChunk(pCurrent, m_nNonEmptyChunk);
    uint64_t uRecord = 0;
    if (!g_oHooks.pfnGetChunkHash(oChunk, &uRecord) || !OzmQBX_IsEmptyChunkRecord(uRecord)) {
      g_oHooks.pfnRequestRead(oChunk,
                              std::make_unique<OzmQBXDeliverNonEmptyVolumeSubsetRequest_c>(m_pLayout));
      ++m_nNonEmptyRequestsInFlight;
    }
    ++m_nNonEmptyChunk;
  } while (m_nNonEmptyRequestsInFlight < nTarget);
  const float rProgress = nTotal > 0 ? (float)(nDone - n) / (float)nTotal : 1.0f;
  if (rProgress != rRequestAllNonEmptyVolumeSubsetsProgress)
    SetFloatWithChange(&rRequestAllNonEmptyVolumeSubsetsProgress, rProgress);
}

void OzmQBX_c::RunCB(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = dynamic_cast<OzmQBX_c *>(pObj);
  if (!p || !p->isRequestAllNonEmptyVolumeSubsets) return;
  p->StepNonEmptyRequests();
  if (p->rRequestAllNonEmptyVolumeSubsetsProgress != 1.0f) return;
  p->isRequestAllNonEmptyVolumeSubsets = 0;
  p->m_isNonEmptyRunning = 0;
  OzmECNotifyChange_c oNotice;
  OzmEC_c::TriggerOnTarget(&oNotice, p, 1);
}

void OzmQBX_c::DeliverVolumeSubsetCB(OzmObj_c *pObj, OzmEC_c *pContext)
{
  auto *p = dynamic_cast<OzmQBX_c *>(pObj);
  auto *pEvent = dynamic_cast<OzmECDeliverVolumeSubset_c *>(pContext);
  if (!p || !pEvent || !pEvent->d.isNonEmptySubset || !p->m_pLayout) return;
  // A delivery that answers nothing pending leaves the count at 0.
  if (p->m_pLayout->AddPendingSubsetCount(0) > 0) p->m_pLayout->AddPendingSubsetCount(-1);
}
