#include "0_BasicTypes/OzmProperty/OzmProduceReply.h"

#include <atomic>

#include "0_BasicTypes/KavraHooks.h"
#include "0_BasicTypes/OzmDataFlowInputEvents.h"
#include "0_BasicTypes/OzmDataFlowObject.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyDataEvents.h"
#include "0_BasicTypes/OzmProperty/OzmRequestProduceContext.h"
#include "0_BasicTypes/OzmPropertyBase.h"
#include "0_BasicTypes/OzmShape/OzmShapeDataCache.h"
#include "2_OzmVFS/OzmMutex.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmJobIDList.h"
#include "4_ObjectModel/OzmObjList.h"

namespace {

const char *const c_szSource = "0_BasicTypes\\OzmProperty\\OzmProduceReply";
std::atomic<uint32_t> g_uReportTimeout{500};
OzmProduceShapeReplyHooks_s g_oShapeHooks;

OzmFullObjID_g KeyOf(const OzmObj_c *pObj)
{
  return OzmFullObjID_g(OzmObj_GetCurrentThreadID(), OzmObj_GetOzmObjID(pObj));
}

uint64_t CurrentHash(OzmObj_c *pObj)
{
  const OzmPropertyBase_c *p = OzmPropertyBase_Cast(pObj);
  return p ? p->uCurrentContentsHash : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Progress

OzmProgressReporter_c::OzmProgressReporter_c(const OzmFullObjID_g &gObject, uint64_t uHash,
                                             const uint8_t *pisCancelled)
    : m_gObject(gObject), m_uHash(uHash), m_pisCancelled(pisCancelled),
      m_uLastReport((uint32_t)ozm::GetTimeMs())
{}

void OzmProgressReporter_c::SetReportTimeout(uint32_t uMilliseconds)
{
  g_uReportTimeout.store(uMilliseconds, std::memory_order_relaxed);
}

uint32_t OzmProgressReporter_c::GetReportTimeout()
{
  return g_uReportTimeout.load(std::memory_order_relaxed);
}

void OzmProgressReporter_c::SetProgress(float rFactor)
{
  m_rFactor = rFactor;
  const uint32_t uNow = (uint32_t)ozm::GetTimeMs();
  const bool isClockBack = uNow < m_uLastReport;
  if (!isClockBack && uNow - m_uLastReport < GetReportTimeout() && rFactor < 1.0f) return;
  m_uLastReport = uNow;
  Send(rFactor);
}

void OzmProgressReporter_c::ReportCancelled()
{
  m_rFactor = 0.0f;
  Send(0.0f);
}

void OzmProgressReporter_c::Send(float rFactor)
{
  // Only objects of the calling thread hear of it here.
  if (m_gObject.nThreadID != -1 && m_gObject.nThreadID != OzmObj_GetCurrentThreadID()) return;
  if (!OzmECUpdatePropertyBasePercentageComplete_c::GetEventType()) return;
  OzmECUpdatePropertyBasePercentageComplete_c oProgress;
  oProgress.uContentsHash = m_uHash;
  oProgress.rCompleteFactor = rFactor;
  OzmEC_c::TriggerOnObjID(&oProgress, m_gObject.nObjID, 0);
}

// ---------------------------------------------------------------------------------------------------
// The common part

OzmProduceReplyBase_c::OzmProduceReplyBase_c(OzmObj_c *pObj,
                                             OzmECRequestProduceAsAllInputsAvailable_c *pEvent,
                                             bool isRegisterJob)
    : gRequester(KeyOf(pObj)), uContentsHash(CurrentHash(pObj)), iPart(pEvent ? pEvent->iPart : 0),
      pPayload(pEvent ? pEvent->TakePayload() : nullptr),
      m_oProgress(KeyOf(pObj), CurrentHash(pObj), &isCancelled)
{
  if (!isRegisterJob) return;
  OzmJobIDList_c *pJobs = OzmJobIDList_c::GetGlobal();
  nJobID = pJobs->CreateJob(false, 1);
  pJobs->AddCancelFlag(nJobID, &isCancelled);
  if (pEvent) pEvent->uJobID = (uint64_t)nJobID;
}

OzmProduceReplyBase_c::OzmProduceReplyBase_c(OzmObj_c *pObj, const OzmFullObjID_g &gRequesterKey,
                                             int32_t nPart)
    : gRequester(gRequesterKey), uContentsHash(CurrentHash(pObj)), iPart(nPart),
      m_oProgress(KeyOf(pObj), CurrentHash(pObj), &isCancelled)
{}

OzmProduceReplyBase_c::~OzmProduceReplyBase_c() = default;

bool OzmProduceReplyBase_c::EndJob()
{
  if (nJobID == 0) return false;
  // The flag first: ending the job sets every flag of it.
  const bool isWasCancelled = __atomic_load_n(&isCancelled, __ATOMIC_ACQUIRE) != 0;
  OzmJobIDList_c::GetGlobal()->Cancel(nJobID);
  nJobID = 0;
  if (isWasCancelled) {
    m_oProgress.ReportCancelled();
    OzmShapeDataCache_c::GetInstance()->OnProductionCancelled(gRequester, iPart, uContentsHash);
  }
  return isWasCancelled;
}

// ---------------------------------------------------------------------------------------------------
// Property replies

OzmProducePropertyReply_c::OzmProducePropertyReply_c(OzmDataFlowObject_c *pObj,
                                                     OzmECRequestProduceAsAllInputsAvailable_c *pEvent,
                                                     bool isRegisterJob)
    : OzmProduceReplyBase_c(pObj, pEvent, isRegisterJob)
{}

OzmProducePropertyReply_c::OzmProducePropertyReply_c(OzmDataFlowObject_c *pObj,
                                                     const OzmFullObjID_g &gRequesterKey, int32_t nPart)
    : OzmProduceReplyBase_c(pObj, gRequesterKey, nPart)
{}

OzmProducePropertyReply_c::~OzmProducePropertyReply_c()
{
  if (EndJob()) return;
  cOzmPropertyData.UnlockDataIfLocked();
  cOzmPropertyDataSidekick.UnlockDataIfLocked();
  if (isUpdateValueRanges) {
    cOzmPropertyData.UpdateValueRanges();
    cOzmPropertyDataSidekick.UpdateValueRanges();
  }
  OzmShapeDataCache_c::GetInstance()->DeliverProducedPropertyData(gRequester, iPart, uContentsHash,
                                                                  cOzmPropertyData);
}

// ---------------------------------------------------------------------------------------------------
// Shape replies

void OzmProduceShapeReply_SetHooks(const OzmProduceShapeReplyHooks_s &rHooks)
{
  g_oShapeHooks = rHooks;
}

OzmProduceShapeReply_c::OzmProduceShapeReply_c(OzmDataFlowObject_c *pObj,
                                               OzmECRequestProduceAsAllInputsAvailable_c *pEvent,
                                               bool isRegisterJob)
    : OzmProduceReplyBase_c(pObj, pEvent, isRegisterJob)
{
  Setup(pObj);
}

OzmProduceShapeReply_c::OzmProduceShapeReply_c(OzmDataFlowObject_c *pObj, const OzmFullObjID_g &gRequesterKey,
                                               int32_t nPart)
    : OzmProduceReplyBase_c(pObj, gRequesterKey, nPart)
{
  Setup(pObj);
}

void OzmProduceShapeReply_c::Setup(OzmDataFlowObject_c *pObj)
{
  KAVRA_HOOK(g_oShapeHooks, pfnGetSettings, c_szSource)(pObj, &oSettings);
  const OzmPropertyBase_c *p = OzmPropertyBase_Cast(pObj);
  isComputeBoundingBox = p && p->IsDirect() ? 0 : 1;
  pShapeData.reset(KAVRA_HOOK(g_oShapeHooks, pfnCreate, c_szSource)());
}

OzmProduceShapeReply_c::~OzmProduceShapeReply_c()
{
  if (EndJob()) return;
  if (OzmShapeDataBinary_c *pData = pShapeData.get()) {
    KAVRA_HOOK(g_oShapeHooks, pfnFinish, c_szSource)(pData);
    const auto pfnGenerateUVW = KAVRA_HOOK(g_oShapeHooks, pfnGenerateUVW, c_szSource);
    pfnGenerateUVW(pData, oSettings.eUVWGenerationMethod, oSettings.cUVWGenerationScale,
                   oSettings.cUVWGenerationOffset);
    if (isComputeBoundingBox) KAVRA_HOOK(g_oShapeHooks, pfnComputeBoundingBox, c_szSource)(pData);
  }
  KAVRA_HOOK(g_oShapeHooks, pfnDeliver, c_szSource)(gRequester, iPart, uContentsHash, pShapeData.get());
}

void OzmShapeDataBinaryDeleter_s::operator()(OzmShapeDataBinary_c *pData) const
{
  KAVRA_HOOK(g_oShapeHooks, pfnDelete, c_szSource)(pData);
}
