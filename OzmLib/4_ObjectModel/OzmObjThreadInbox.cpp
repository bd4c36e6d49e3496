#include "4_ObjectModel/OzmObjThreadInbox.h"

#include <atomic>
#include <cstddef>
#include <cstdio>

#include "2_Misc/OzmLog.h"
#include "2_OzmVFS/OzmVFSEventThread.h"
#include "2_OzmVFS/OzmVFSGenericThread.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjPost.h"
#include "4_ObjectModel/OzmObjStoreParser.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

static const char *const c_szSource = "4_ObjectModel\\OzmObjThreadInbox";

namespace {

std::atomic<int32_t> g_nFlushBudget{30};
std::atomic<bool> g_isShutdownRequested{false};

bool IsContext(const OzmObj_c *pObj)
{
  const uint16_t uEC = OzmEC_c::GetStaticOzmObjType();
  return pObj && uEC && OzmObj_IsKindOf(pObj, uEC);
}

// Whether waiting events must wait now: a pool that exists has every worker busy.
bool IsPoolSaturated()
{
  const OzmVFSEventThreadManager_c &rPool = OzmVFSEventThreadManager_c::Get();
  return OzmVFSEventThreadManager_c::IsEnabled() && rPool.GetAllocatedCount() > 0 && rPool.AllWorkersBusy();
}

// Lowers the flush depth also when a handler throws.
class FlushDepthGuard_c
{
public:
  explicit FlushDepthGuard_c(OzmObjThreadInbox_c *pInbox) : m_nInboxID(pInbox->oSelf)
  {
    pInbox->nFlushDepth = 1;
  }
  ~FlushDepthGuard_c()
  {
    if (auto *pInbox = static_cast<OzmObjThreadInbox_c *>(OzmObj_GetOzmObjByID(m_nInboxID)))
      pInbox->nFlushDepth = 0;
  }
  FlushDepthGuard_c(const FlushDepthGuard_c &) = delete;
  FlushDepthGuard_c &operator=(const FlushDepthGuard_c &) = delete;

private:
  int64_t m_nInboxID;
};

// Triggers one queued event.
void TriggerQueued(OzmObjThreadInbox_c *pInbox, OzmEC_c *pEvent)
{
  ++pEvent->nKeepCount;
  ++pInbox->nEventsTriggered;
  ++pEvent->nInDispatch;
  try {
    OzmEC_c::Retrigger(pEvent, 1);
  } catch (...) {
    --pEvent->nInDispatch;
    --pEvent->nKeepCount;
    throw;
  }
  --pEvent->nInDispatch;
  --pEvent->nKeepCount;
}

// What becomes of a triggered event that is still queued.
void SettleTriggered(OzmObjThreadInbox_c *pInbox, OzmEC_c *pEvent)
{
  if (pEvent->GetParentObj() != pInbox) return;
  if (pEvent->uFlags & OZMOBJ_UNMANAGED)
    OzmObj_ChangeParent(pEvent, nullptr, false, 0, nullptr, -1);
  else if (pEvent->nKeepCount > 0) {
    // A kept event is delivered once: it leaves the inbox and goes back to whoever keeps it, unparented
    // and unreferenced as it was before it was posted.
    --pEvent->nKeepCount;
    pEvent->AddRef();
    OzmObj_ChangeParent(pEvent, nullptr, false, 0, nullptr, -1);
    --pEvent->nRefCount;
  } else
    OzmObj_DeleteOzmObj(pEvent, 0);
}

// Triggered events leave the inbox at the end of a pass, the last first: the child list then shrinks from
// its end instead of moving every later event once per delivered one.
template <typename LIST> void SettleAll(int64_t nInboxID, LIST &rDone)
{
  for (int32_t i = rDone.GetCount() - 1; i >= 0; --i) {
    auto *pInbox = static_cast<OzmObjThreadInbox_c *>(OzmObj_GetOzmObjByID(nInboxID));
    if (!pInbox) break;
    OzmObj_c *pDone = OzmObj_GetOzmObjByID(rDone[i]);
    if (pDone && IsContext(pDone)) SettleTriggered(pInbox, static_cast<OzmEC_c *>(pDone));
  }
  rDone.Clear();
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Object

void OzmObjThreadInbox_c::QueueText(const char *szText, uint32_t uLength)
{
  loNewlyCreated.Clear();
  if (!szText || uLength == 0) return;
  int64_t nLength = uLength;
  if (szText[nLength - 1] == 0) --nLength;
  const int64_t nInboxID = oSelf;
  const int32_t nBefore = GetChildCount();
  // The text is read in place and not changed: comments are not stripped.
  OzmGrowingList_tc<int64_t> loParsed("OzmObjThreadInbox_c::QueueText");
  {
    const OzmObjStore_EventTextScope_c oEventText;
    OzmObjStore_ParseText(this, const_cast<char *>(szText), "", false, 0, false, true, nullptr, &loParsed,
                          nLength);
  }
  if (OzmObj_GetOzmObjByID(nInboxID) != this) return;
  // What the text added comes after the events queued before. Only event contexts are queued: anything
  // else a text made here is not run as an event.
  for (int32_t i = nBefore; i < GetChildCount(); ++i)
    loNewlyCreated.Append(GetChildObj(i)->oSelf);
  for (int32_t i = 0; i < loNewlyCreated.GetCount(); ++i) {
    OzmObj_c *pObj = OzmObj_GetOzmObjByID(loNewlyCreated[i]);
    if (pObj && !IsContext(pObj)) {
      OzmLog_c::Message(5, "OzmLib",
                        "Warning: dropped an object of a type that is not an event from an event text\n");
      OzmObj_DeleteOzmObj(pObj, 0);
    }
  }
}

void OzmObjThreadInbox_c::GetDisplayText(OzmString_c *pText) const
{
  const int32_t nCount = GetChildCount();
  char aText[64];
  if (nCount == 0)
    snprintf(aText, sizeof(aText), "Thread inbox (Empty)");
  else if (nCount == 1)
    snprintf(aText, sizeof(aText), "Thread inbox (1 pending event)");
  else
    snprintf(aText, sizeof(aText), "Thread inbox (%d pending events)", nCount);
  pText->Assign(aText);
}

uint16_t OzmObjThreadInbox_RegisterType()
{
  const uint16_t uType = OzmObj_RegisterClass<OzmObjThreadInbox_c, OzmObj_c>(
      "OzmObjThreadInbox", "OzmObj", "Thread inbox", "Thread inboxes",
      "This is the inbox of this Ozm thread, i.e. the object to which all incoming events are attached",
      nullptr);
  OzmObjType_AddSubObj("OzmObjThreadInbox", "N32", (int32_t)offsetof(OzmObjThreadInbox_c, nEventsTriggered),
                       "nEventsTriggered", "Events triggered",
                       "This read-only parameter contains the number of events that the object has triggered",
                       1, "Behavior", nullptr, nullptr);
  OzmObjType_AddSubObj("OzmObjThreadInbox", "BOOL", (int32_t)offsetof(OzmObjThreadInbox_c, isRequestShutdown),
                       "isRequestShutdown", "isRequestShutdown", "isRequestShutdown", 8, "Behavior", nullptr,
                       nullptr);
  return uType;
}

void OzmObjThreadInbox_UnregisterType()
{
  uint16_t *pSlot = OzmObj_tc<OzmObjThreadInbox_c, OzmObj_c>::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
}

// ---------------------------------------------------------------------------------------------------------
// The calling thread's inbox

OzmObjThreadInbox_c *OzmObjThreadInbox_Get()
{
  OzmObj_c *pObj = OzmObj_GetOzmObjByID(kOzmVFSGenericThread_InboxObjID);
  const uint16_t uType = OzmObjThreadInbox_c::GetStaticOzmObjType();
  return pObj && uType && pObj->GetOzmObjType() == uType ? static_cast<OzmObjThreadInbox_c *>(pObj) : nullptr;
}

OzmObjThreadInbox_c *OzmObjThreadInbox_Create(OzmVFSGenericThread_c *pThread, OzmObj_c *pThreadObj)
{
  const uint16_t uType = OzmObjThreadInbox_c::GetStaticOzmObjType();
  if (!uType || !OzmObjType_GetObjType(uType)) return nullptr;
  OzmObj_c *pObj = OzmObj_Create(pThreadObj, uType, {.nObjectID = kOzmVFSGenericThread_InboxObjID});
  OzmObjThreadInbox_c *pInbox = pObj && pObj->oSelf == kOzmVFSGenericThread_InboxObjID
                                    ? static_cast<OzmObjThreadInbox_c *>(pObj)
                                    : nullptr;
  if (pInbox) pInbox->pThread = pThread;
  return pInbox;
}

void OzmObjThreadInbox_Flush(int32_t isDrainMessagesFirst)
{
  OzmObjThreadInbox_c *pInbox = OzmObjThreadInbox_Get();
  if (!pInbox || pInbox->nFlushDepth != 0) return;
  const int64_t nInboxID = pInbox->oSelf;
  {
    FlushDepthGuard_c oDepth(pInbox);
    int32_t nBudget = g_nFlushBudget.load(std::memory_order_relaxed);
    bool isDeferring = false;
    if (isDrainMessagesFirst && pInbox->pThread) pInbox->pThread->ProcessMessages();
    OzmObjPost_FreeOrphans();
    OzmGrowingList_tc<int64_t, int32_t, 32> lcPass("OzmObjThreadInbox_Flush");
    OzmGrowingList_tc<int64_t, int32_t, 32> lcDone("OzmObjThreadInbox_Flush");
    for (bool isAnyTriggered = true; isAnyTriggered;) {
      isAnyTriggered = false;
      if (!(pInbox = static_cast<OzmObjThreadInbox_c *>(OzmObj_GetOzmObjByID(nInboxID)))) return;
      // The pass walks the events queued when it began; what handlers queue meanwhile waits for the next.
      lcPass.Clear();
      for (int32_t i = 0; i < pInbox->GetChildCount(); ++i)
        lcPass.Append(pInbox->GetChildObj(i)->oSelf);
      for (int32_t i = 0; i < lcPass.GetCount(); ++i) {
        OzmObj_c *pObj = OzmObj_GetOzmObjByID(lcPass[i]);
        if (!pObj || pObj->GetParentObj() != pInbox) continue;
        if (!IsContext(pObj)) {
          OzmObj_DeleteOzmObj(pObj, 0);
          continue;
        }
        OzmEC_c *pEvent = static_cast<OzmEC_c *>(pObj);
        if (pEvent->CanWait()) {
          if (isDeferring) continue;
          if (nBudget <= 0) {
            OzmObjModel_MarkSceneChanged();
            isDeferring = true;
            continue;
          }
          --nBudget;
          if (IsPoolSaturated()) {
            isDeferring = true;
            continue;
          }
        }
        lcDone.Append(pEvent->oSelf);
        try {
          TriggerQueued(pInbox, pEvent);
        } catch (...) {
          // What this pass delivered is not delivered again by the next flush.
          SettleAll(nInboxID, lcDone);
          throw;
        }
        isAnyTriggered = true;
        if (!(pInbox = static_cast<OzmObjThreadInbox_c *>(OzmObj_GetOzmObjByID(nInboxID)))) return;
      }
      SettleAll(nInboxID, lcDone);
      if (!(pInbox = static_cast<OzmObjThreadInbox_c *>(OzmObj_GetOzmObjByID(nInboxID)))) return;
    }
  }
  if (pInbox->isRequestShutdown) {
    OzmVFS_RequestShutdown();
    pInbox->isRequestShutdown = 0;
  }
  if (isDrainMessagesFirst) {
    OzmVFSThreadManager_c &rRegistry = OzmVFSThreadManager_c::Get();
    if (rRegistry.HasDeferredWake()) rRegistry.FlushDeferredWake();
  }
}

bool OzmObjThreadInbox_PostLocal(OzmEC_c *pContext, uint16_t uEventType)
{
  OzmObjThreadInbox_c *pInbox = OzmObjThreadInbox_Get();
  if (!pInbox || !pContext) return false;
  OzmEC_c *pQueued = pContext;
  if ((pContext->uFlags & OZMOBJ_UNMANAGED) || pContext->isPostCopy) {
    OzmObj_c *pClone = OzmObj_CloneOzmObj(nullptr, nullptr, pContext, false, 0, 0);
    if (!pClone || !IsContext(pClone)) return false;
    pQueued = static_cast<OzmEC_c *>(pClone);
    // What the clone's members do not carry comes along from the context.
    pQueued->gCurrentTarget = pContext->gCurrentTarget;
    pQueued->gNonPropagatedTarget = pContext->gNonPropagatedTarget;
    pQueued->gOriginalTarget = pContext->gOriginalTarget;
    pQueued->nRelayLevel = pContext->nRelayLevel;
    pQueued->eOriginalEventType = pContext->eOriginalEventType;
    while (OzmObj_c *pChild = pContext->GetFirstChild()) {
      OzmObj_ChangeParent(pChild, pQueued, false, 0, nullptr, -1);
      if (pContext->GetFirstChild() == pChild) break; // refused
    }
  }
  if (uEventType) pQueued->eOriginalEventType = uEventType;
  OzmObj_ChangeParent(pQueued, pInbox, false, 0, nullptr, -1);
  return pQueued->GetParentObj() == pInbox;
}

bool OzmObjThreadInbox_PostToSelf(OzmEC_c *pContext, int32_t isPostCopyFlag)
{
  if (!pContext) return false;
  OzmObjThreadInbox_c *pInbox = OzmObjThreadInbox_Get();
  if (!pInbox) return false;
  const int32_t nChildren = pInbox->GetChildCount();
  if (!OzmObjThreadInbox_PostLocal(pContext, 0)) return false;
  if (pInbox->GetChildCount() > nChildren) {
    OzmObj_c *pLast = pInbox->GetChildObj(pInbox->GetChildCount() - 1);
    if (pLast != pContext) static_cast<OzmEC_c *>(pLast)->isPostCopy = isPostCopyFlag;
  }
  return true;
}

void OzmObjThreadInbox_ProcessMessages()
{
  if (OzmObjThreadInbox_c *pInbox = OzmObjThreadInbox_Get())
    if (pInbox->pThread) pInbox->pThread->ProcessMessages();
}

void OzmObjThreadInbox_DiscardEvents()
{
  OzmObjThreadInbox_c *pInbox = OzmObjThreadInbox_Get();
  if (!pInbox) return;
  pInbox->ReleaseAllChildren();
}

int32_t OzmObjThreadInbox_GetFlushDepth()
{
  const OzmObjThreadInbox_c *pInbox = OzmObjThreadInbox_Get();
  return pInbox ? pInbox->nFlushDepth : 0;
}

void OzmObjThreadInbox_SetFlushBudget(int32_t nBudget)
{
  g_nFlushBudget.store(nBudget, std::memory_order_relaxed);
}

int32_t OzmObjThreadInbox_GetFlushBudget()
{
  return g_nFlushBudget.load(std::memory_order_relaxed);
}

void OzmVFS_RequestShutdown()
{
  g_isShutdownRequested.store(true, std::memory_order_release);
}

bool OzmVFS_IsShutdownRequested()
{
  return g_isShutdownRequested.load(std::memory_order_acquire);
}

void OzmVFS_ClearShutdownRequest()
{
  g_isShutdownRequested.store(false, std::memory_order_release);
}
