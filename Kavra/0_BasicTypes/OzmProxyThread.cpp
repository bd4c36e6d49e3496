#include "0_BasicTypes/OzmProxyThread.h"

#include <memory>

#include "0_BasicTypes/KavraHooks.h"
#include "2_OzmVFS/OzmMutex.h"
#include "3_Collections/OzmGrowingList.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"

#define OZM_SOURCE "0_BasicTypes\\OzmProxyThread"

namespace {

// Made on the first attach, kept until the process ends (threads may still reference it at exit).
OzmVFSThreadContext &ProxyContext()
{
  static OzmVFSThreadContext *s_pContext = new OzmVFSThreadContext("OzmVFSProxyThreadMutex");
  return *s_pContext;
}

thread_local OzmVFSProxyThread_c *t_pProxyThread = nullptr;

struct QueuedEvents_s
{
  OzmGrowingList_tc<OzmQueuedEvent_c> lcEntries{"OzmQueuedEvents"};
  bool isEnabled = false;
  bool isFlushing = false;
  int64_t (*pfnClock)() = nullptr;
  void (*pfnPost)(OzmEC_c *, OzmObj_c *) = nullptr;
};

QueuedEvents_s &Queued()
{
  static QueuedEvents_s s_oQueued;
  return s_oQueued;
}

int64_t Now()
{
  return Queued().pfnClock ? Queued().pfnClock() : (int64_t)ozm::GetTimeMs();
}

void DeleteCopy(int64_t *pnCopyID)
{
  if (*pnCopyID == -1) return;
  if (OzmObj_c *pCopy = OzmObj_GetOzmObjByID(*pnCopyID)) OzmObj_DeleteOzmObj(pCopy, 0);
  *pnCopyID = -1;
}

// The entry's copy of the event: the one it has when the type matches, else a new one; the event's
// members copied into it.
void StoreCopy(OzmQueuedEvent_c &rEntry, OzmEC_c *pContext)
{
  OzmObj_c *pCopy = rEntry.nPendingCopyID != -1 ? OzmObj_GetOzmObjByID(rEntry.nPendingCopyID) : nullptr;
  if (pCopy && pCopy->GetOzmObjType() != pContext->GetOzmObjType()) {
    OzmObj_DeleteOzmObj(pCopy, 0);
    pCopy = nullptr;
  }
  if (!pCopy)
    pCopy = OzmObj_Create(nullptr, pContext->GetOzmObjType(), {.isRunUpdate = false, .isNotify = false});
  rEntry.nPendingCopyID = OzmObj_GetOzmObjID(pCopy);
  if (!pCopy) return;
  OzmObj_CopySubObjects(pCopy, pContext, 0);
  static_cast<OzmEC_c *>(pCopy)->isPostCopy = pContext->isPostCopy;
}

struct DeferredUpdates_s
{
  OzmGrowingList_tc<int64_t> loObjects{"OzmDeferredUpdates"};
};

DeferredUpdates_s &Deferred()
{
  static DeferredUpdates_s s_oDeferred;
  return s_oDeferred;
}

} // namespace

// --- Proxy threads ---------------------------------------------------------------------------------------

OzmVFSProxyThread_c::OzmVFSProxyThread_c(OzmVFSThreadContext *pContext, uint64_t uThreadID)
    : OzmVFSGenericThread_c(pContext, uThreadID)
{}

OzmVFSProxyThread_c::~OzmVFSProxyThread_c()
{
  if (IsCurrentThread()) DetachCurrentThread();
}

void OzmVFSProxyThread_Attach()
{
  if (t_pProxyThread) return;
  OzmVFSThreadContext &rContext = ProxyContext();
  const uint32_t uSystemID = ozm::GetCurrentThreadID();
  auto pThread = std::make_unique<OzmVFSProxyThread_c>(&rContext, uSystemID);
  pThread->AttachCurrentThread(uSystemID);
  t_pProxyThread = pThread.release(); // the thread's until it detaches
  t_pProxyThread->OnThreadStart();
}

void OzmVFSProxyThread_Detach()
{
  if (!t_pProxyThread) return;
  const std::unique_ptr<OzmVFSProxyThread_c> pThread(t_pProxyThread);
  pThread->OnThreadStop();
  t_pProxyThread = nullptr;
}

OzmVFSProxyThread_c *OzmVFSProxyThread_Get()
{
  return t_pProxyThread;
}

void OzmVFSProxyThread_Pump(OzmVFSProxyThread_c *)
{
  if (const auto pfnFlush = OzmVFSGenericThread_GetHooks().pfnFlushInbox)
    pfnFlush(1);
  else if (t_pProxyThread)
    t_pProxyThread->ProcessMessages();
}

// --- Queued events ---------------------------------------------------------------------------------------

void OzmQueuedEvents_Enable()
{
  Queued().isEnabled = true;
}

void OzmQueuedEvents_DisableAndClear()
{
  QueuedEvents_s &r = Queued();
  r.isEnabled = false;
  for (int32_t i = 0; i < r.lcEntries.GetCount(); ++i)
    DeleteCopy(&r.lcEntries[i].nPendingCopyID);
  r.lcEntries.Clear();
}

bool OzmQueuedEvents_Throttle(OzmObj_c *pTarget, uint16_t uEventID, OzmEC_c *pContext, int64_t nDelayMs)
{
  QueuedEvents_s &r = Queued();
  if (!r.isEnabled || r.isFlushing || !pTarget || !pContext) return false;
  const int64_t nTargetID = OzmObj_GetOzmObjID(pTarget);
  const int32_t nKey = pContext->isPostCopy;
  const int64_t nNow = Now();
  for (int32_t i = 0; i < r.lcEntries.GetCount(); ++i) {
    OzmQueuedEvent_c &rEntry = r.lcEntries[i];
    if (rEntry.nTargetID != nTargetID || rEntry.uEventID != uEventID || rEntry.nKey != nKey) continue;
    if (rEntry.nTimeStampMs + rEntry.nDelayMs < nNow) {
      DeleteCopy(&rEntry.nPendingCopyID);
      rEntry.nTimeStampMs = nNow;
      return false;
    }
    StoreCopy(rEntry, pContext);
    return true;
  }
  OzmQueuedEvent_c oEntry;
  oEntry.nTargetID = nTargetID;
  oEntry.uEventID = uEventID;
  oEntry.nKey = nKey;
  oEntry.nTimeStampMs = nNow;
  oEntry.nDelayMs = nDelayMs < 1 ? OZMQUEUEDEVENTS_DEFAULT_DELAY_MS : nDelayMs;
  r.lcEntries.Append(oEntry);
  return false;
}

void OzmQueuedEvents_Flush()
{
  QueuedEvents_s &r = Queued();
  if (!r.isEnabled) return;
  r.isFlushing = true;
  const int64_t nNow = Now();
  for (int32_t i = r.lcEntries.GetCount() - 1; i >= 0; --i) {
    if (i >= r.lcEntries.GetCount()) continue; // a delivery emptied the list
    OzmQueuedEvent_c oEntry = r.lcEntries[i];
    if (nNow - oEntry.nTimeStampMs < oEntry.nDelayMs) continue;
    // Out of the list before delivery: handlers may throttle again.
    r.lcEntries.RemoveAtUnordered(i);
    OzmObj_c *pTarget = OzmObj_GetOzmObjByID(oEntry.nTargetID);
    OzmEC_c *pCopy = oEntry.nPendingCopyID != -1
                         ? static_cast<OzmEC_c *>(OzmObj_GetOzmObjByID(oEntry.nPendingCopyID))
                         : nullptr;
    if (pTarget && pCopy) {
      if (pCopy->isPostCopy)
        KAVRA_HOOK(r, pfnPost, OZM_SOURCE)(pCopy, pTarget);
      else
        OzmEC_c::TriggerOnTarget(pCopy, pTarget, 1);
    }
    DeleteCopy(&oEntry.nPendingCopyID);
  }
  r.isFlushing = false;
}

int32_t OzmQueuedEvents_GetCount()
{
  return Queued().lcEntries.GetCount();
}

const OzmQueuedEvent_c *OzmQueuedEvents_Get(int32_t nIndex)
{
  QueuedEvents_s &r = Queued();
  return nIndex >= 0 && nIndex < r.lcEntries.GetCount() ? &r.lcEntries[nIndex] : nullptr;
}

void OzmQueuedEvents_SetClock(int64_t (*pfnGetMilliseconds)())
{
  Queued().pfnClock = pfnGetMilliseconds;
}

void OzmQueuedEvents_SetPostHook(void (*pfnPost)(OzmEC_c *pContext, OzmObj_c *pTarget))
{
  Queued().pfnPost = pfnPost;
}

// --- Deferred updates ------------------------------------------------------------------------------------

void OzmDeferredUpdates_Add(int64_t nObjectID)
{
  OzmGrowingList_tc<int64_t> &lo = Deferred().loObjects;
  for (int32_t i = 0; i < lo.GetCount(); ++i)
    if (lo[i] == nObjectID) return;
  lo.Append(nObjectID);
}

void OzmDeferredUpdates_Resume()
{
  OzmGrowingList_tc<int64_t> &lo = Deferred().loObjects;
  // Handlers may add again: the ids are taken first.
  OzmGrowingList_tc<int64_t> loIDs{"OzmDeferredUpdates resume"};
  for (int32_t i = 0; i < lo.GetCount(); ++i)
    loIDs.Append(lo[i]);
  lo.RemoveAll();
  for (int32_t i = 0; i < loIDs.GetCount(); ++i) {
    OzmObj_c *pObj = OzmObj_GetOzmObjByID(loIDs[i]);
    if (!pObj) continue;
    OzmECUpdateInternalData_c oUpdate;
    OzmObj_UpdateInternalData(pObj, &oUpdate);
    if ((pObj = OzmObj_GetOzmObjByID(loIDs[i])) != nullptr) OzmObj_NotifyChange(pObj, 1);
  }
}

void OzmDeferredUpdates_Suspend() {}

int32_t OzmDeferredUpdates_GetCount()
{
  return Deferred().loObjects.GetCount();
}
