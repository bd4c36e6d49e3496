#include "4_ObjectModel/OzmProxyEventObj.h"

#include <atomic>
#include <map>
#include <utility>

#include "2_Misc/OzmDebug.h"
#include "2_OzmVFS/OzmVFSThread.h"
#include "3_Collections/OzmGrowingList.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmECProxySubscriptionChange.h"
#include "4_ObjectModel/OzmEventRelay.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

#define OZM_SOURCE "4_ObjectModel\\OzmProxyEventObj"

namespace {

// The proxy event objects observing one object id, by id: an object posted away with its subtree leaves
// only a stale id behind, which look-ups pass over.
struct ObserverRecord_s
{
  int64_t nObservedID = -1;
  OzmGrowingList_tc<int64_t, int32_t, 8> lcSubscription{"lcSubscription"};
};

struct ThreadState_s
{
  uint64_t uSerial = 0; // process-wide unique: tells a proxy event object's own bookkeeping from others
  std::map<std::pair<uint16_t, int64_t>, int64_t> mapInterest; // (event, observed id) -> first subscriber
  std::map<int64_t, ObserverRecord_s *> mapObservers;
  OzmGrowingList_tc<int64_t> lnTypeWide{"OzmProxyEventObj type-wide"};

  ~ThreadState_s()
  {
    for (auto &r : mapObservers)
      delete r.second;
  }
};

std::atomic<uint64_t> g_uNextSerial{1};
thread_local ThreadState_s *t_pState = nullptr;

void FreeState(void *pArgument)
{
  // A clean-up pushed for a state that is gone already leaves the current one alone.
  if (!t_pState || (pArgument && pArgument != t_pState)) return;
  ThreadState_s *pState = t_pState;
  t_pState = nullptr;
  delete pState;
}

// Threads that are not engine threads run no clean-ups: their state goes with the thread's storage.
struct StateGuard_s
{
  ~StateGuard_s() { FreeState(nullptr); }
};
thread_local StateGuard_s t_oGuard;

ThreadState_s *GetState()
{
  if (t_pState) [[likely]]
    return t_pState;
  ThreadState_s *pState = new ThreadState_s;
  pState->uSerial = g_uNextSerial.fetch_add(1, std::memory_order_relaxed);
  t_pState = pState;
  (void)&t_oGuard;
  OzmVFSThread_PushCleanup(pState, &FreeState);
  return pState;
}

uint16_t BeginDeleteEvent()
{
  return OzmECBeginDelete_c::GetEventType();
}

// "ProxySubscriptionChange" on the observed object, without relay notification.
void ReportSubscriptionChange(int64_t nObservedID, uint16_t uEventType, int32_t nChange)
{
  if (!OzmECProxySubscriptionChange_c::GetEventType()) return;
  OzmECProxySubscriptionChange_c oChange;
  oChange.nChange = nChange;
  oChange.eEventType = uEventType;
  OzmEC_c::TriggerOnObjID(&oChange, nObservedID, 0);
}

OzmProxyEventObj_c *AsProxyEventObj(OzmObj_c *pObj)
{
  return pObj && OzmObj_IsKindOf(pObj, OzmProxyEventObj_c::GetStaticOzmObjType())
             ? static_cast<OzmProxyEventObj_c *>(pObj)
             : nullptr;
}

} // namespace

// The bookkeeping of one proxy event object.
struct OzmProxyEventObjAccess_s
{
  static void Register(OzmProxyEventObj_c *p)
  {
    ThreadState_s *pState = GetState();
    p->m_uRegistration = pState->uSerial;
    if (p->IsTypeWide()) {
      pState->lnTypeWide.Append(p->oSelf);
      return;
    }
    ObserverRecord_s *&rRecord = pState->mapObservers[p->nObservedObjID];
    if (!rRecord) {
      rRecord = new ObserverRecord_s;
      rRecord->nObservedID = p->nObservedObjID;
    }
    rRecord->lcSubscription.Append(p->oSelf);
  }

  // A proxy event object made in another thread's bookkeeping (posted here), or in one freed since,
  // has nothing to take out of this thread's.
  static ThreadState_s *OwnState(const OzmProxyEventObj_c *p)
  {
    ThreadState_s *pState = t_pState;
    return pState && p->m_uRegistration && pState->uSerial == p->m_uRegistration ? pState : nullptr;
  }

  static void Unregister(OzmProxyEventObj_c *p)
  {
    ThreadState_s *pState = OwnState(p);
    p->m_uRegistration = 0;
    if (!pState) return;
    if (p->IsTypeWide()) {
      OzmGrowingList_tc<int64_t> &rList = pState->lnTypeWide;
      for (int32_t i = 0; i < rList.GetCount(); ++i)
        if (rList[i] == p->oSelf) {
          rList.RemoveAt(i);
          return;
        }
      return;
    }
    auto it = pState->mapObservers.find(p->nObservedObjID);
    if (it == pState->mapObservers.end()) {
      OZM_ERROR(OZM_SOURCE, "Item not registered!");
      return;
    }
    ObserverRecord_s *pRecord = it->second;
    pRecord->lcSubscription.Remove(p->oSelf); // fatal when missing
    if (!pRecord->lcSubscription.GetCount()) {
      pState->mapObservers.erase(it);
      delete pRecord;
    }
  }

  // The interest-map key goes with the object that made it; another live proxy event object for the same
  // key takes it over, so that producers keep reporting to it.
  static void ReleaseInterest(OzmProxyEventObj_c *p)
  {
    ThreadState_s *pState = OwnState(p);
    if (!pState) return;
    const std::pair<uint16_t, int64_t> oKey(p->eEventType, p->nObservedObjID);
    auto it = pState->mapInterest.find(oKey);
    if (it == pState->mapInterest.end() || it->second != p->oSelf) return;
    pState->mapInterest.erase(it);
    auto itRecord = pState->mapObservers.find(p->nObservedObjID);
    if (itRecord == pState->mapObservers.end()) return;
    const OzmGrowingList_tc<int64_t, int32_t, 8> &rList = itRecord->second->lcSubscription;
    for (int32_t i = 0; i < rList.GetCount(); ++i) {
      OzmProxyEventObj_c *pOther = AsProxyEventObj(OzmObj_GetOzmObjByID(rList[i]));
      if (pOther && pOther != p && pOther->eEventType == p->eEventType &&
          !(pOther->uFlags & OZMOBJ_DELETING)) {
        pState->mapInterest.emplace(oKey, pOther->oSelf);
        return;
      }
    }
  }
};

// ---------------------------------------------------------------------------------------------------
// Handlers

namespace {

void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  OzmProxyEventObj_c *p = static_cast<OzmProxyEventObj_c *>(pObj);
  p->pDelegate = nullptr;
  p->eEventType = 0;
  p->nObservedObjID = -1;
  p->uObservedType = 0;
  p->pFilter = nullptr;
  p->uPhase = 0;
  p->pUserData = nullptr;
  p->SetSystemOnly(1);
}

void OnBeginDelete(OzmObj_c *pObj, OzmEC_c *)
{
  OzmProxyEventObj_c *p = static_cast<OzmProxyEventObj_c *>(pObj);
  if (!p->eEventType) return; // never subscribed (deleted while being created)
  if (p->IsTypeWide()) {
    OzmEventRelay_UnsubscribeFromObjType(p->uObservedType, p->eEventType, p->uPhase, p, 0);
    OzmEventRelay_UnsubscribeFromObjType(p->uObservedType, BeginDeleteEvent(), 1, p, 0);
  } else {
    ReportSubscriptionChange(p->nObservedObjID, p->eEventType, -1);
    OzmEventRelay_UnsubscribeFromObjID(p->nObservedObjID, p->eEventType, p->uPhase, p, 0);
    OzmEventRelay_UnsubscribeFromObjID(p->nObservedObjID, BeginDeleteEvent(), 1, p, 0);
  }
  OzmProxyEventDelegate_c *pDelegate = p->pDelegate;
  p->pDelegate = nullptr;
  delete pDelegate;
  OzmProxyEventObjAccess_s::ReleaseInterest(p);
  OzmProxyEventObjAccess_s::Unregister(p);
}

// The observed object began its deletion.
void OnRelayBeginDelete(OzmObj_c *pObj, OzmEC_c *pContext)
{
  OzmProxyEventObj_c *p = static_cast<OzmProxyEventObj_c *>(pObj);
  if (!pContext || pContext->gOriginalTarget.nObjID == p->oSelf || p->IsTypeWide()) return;
  OzmObj_DeleteOzmObj(p, 0);
}

void OnRelayedEvent(OzmObj_c *pObj, OzmEC_c *pContext)
{
  OzmProxyEventObj_c *p = static_cast<OzmProxyEventObj_c *>(pObj);
  if (!p->pDelegate) return;
  if (p->pFilter) {
    const OzmSubObjType_c *pNamed = pContext ? pContext->PropertyDescriptor : nullptr;
    if (!pNamed || (pNamed != p->pFilter && !pNamed->IsSameMember(*p->pFilter))) return;
  }
  p->pDelegate->Call(p, pContext, nullptr);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// OzmProxyEventObj_c

OzmProxyEventObj_c::~OzmProxyEventObj_c()
{
  delete pDelegate;
}

OzmProxyEventObj_c *OzmProxyEventObj_c::Create(OzmObj_c *pParent, uint16_t uEventType, uint8_t uPhaseArg,
                                               int64_t nObservedID, uint16_t uObservedTypeArg,
                                               const OzmSubObjType_c *pFilterArg,
                                               OzmProxyEventDelegate_c *pDelegateArg, void *pUserDataArg)
{
  const uint16_t uType = GetStaticOzmObjType();
  if (!uEventType || !uType || !OzmEventType_GetRecord(uEventType)) {
    delete pDelegateArg;
    return nullptr;
  }
  OzmObj_c *pObj = OzmObj_Create(pParent, uType);
  OzmProxyEventObj_c *p = AsProxyEventObj(pObj);
  if (!p) {
    delete pDelegateArg; // a handler deleted it while it was made
    return nullptr;
  }
  p->pDelegate = pDelegateArg;
  p->pUserData = pUserDataArg;
  p->nObservedObjID = nObservedID;
  p->uObservedType = uObservedTypeArg;
  p->uPhase = uPhaseArg;
  p->eEventType = uEventType;
  p->pFilter = pFilterArg;

  if (p->IsTypeWide()) {
    OzmEventRelay_SubscribeToObjType(uObservedTypeArg, uEventType, uPhaseArg, p,
                                     "OzmProxyEventObj_c::Create() with OzmObjType", 0);
    OzmEventRelay_SubscribeToObjType(uObservedTypeArg, BeginDeleteEvent(), 1, p,
                                     "OzmProxyEventObj_c::Create() with OzmObjType", 0);
  } else {
    OzmEventRelay_SubscribeToObjID(nObservedID, uEventType, uPhaseArg, p,
                                   "OzmProxyEventObj_c::Create() with OzmObj", 0);
    OzmEventRelay_SubscribeToObjID(nObservedID, BeginDeleteEvent(), 1, p,
                                   "OzmProxyEventObj_c::Create() with OzmObj", 0);
    GetState()->mapInterest.emplace(std::make_pair(uEventType, nObservedID), p->oSelf);
  }
  // Registered before the report: a handler of the report may delete the new object again.
  OzmProxyEventObjAccess_s::Register(p);
  if (!p->IsTypeWide()) {
    const int64_t nID = p->oSelf;
    ReportSubscriptionChange(nObservedID, uEventType, 1);
    if (OzmObj_GetOzmObjByID(nID) != p) return nullptr;
  }
  return p;
}

OzmProxyEventObj_c *OzmProxyEventObj_c::CreateByName(OzmObj_c *pParent, const char *szEventName,
                                                     uint8_t uPhaseArg, int64_t nObservedID,
                                                     const char *szObservedTypeName,
                                                     const OzmSubObjType_c *pFilterArg,
                                                     OzmProxyEventDelegate_c *pDelegateArg,
                                                     void *pUserDataArg)
{
  const uint16_t uEvent = szEventName && *szEventName ? OzmEventType_FindIDByName(szEventName, 1) : 0;
  const uint16_t uType =
      szObservedTypeName && *szObservedTypeName ? OzmObjType_FindIDByName(szObservedTypeName, 1) : 0;
  return Create(pParent, uEvent, uPhaseArg, nObservedID, uType, pFilterArg, pDelegateArg, pUserDataArg);
}

// ---------------------------------------------------------------------------------------------------
// Bookkeeping

void OzmProxyEventObj_DeleteObservers(int64_t nObjID)
{
  ThreadState_s *pState = t_pState;
  if (!pState) return;
  auto it = pState->mapObservers.find(nObjID);
  if (it == pState->mapObservers.end()) return;
  // A snapshot: every deletion changes the list.
  OzmGrowingList_tc<int64_t, int32_t, 8> lnIDs{"OzmProxyEventObj_DeleteObservers"};
  lnIDs.Assign(it->second->lcSubscription);
  for (int32_t i = lnIDs.GetCount() - 1; i >= 0; --i) {
    OzmProxyEventObj_c *p = AsProxyEventObj(OzmObj_GetOzmObjByID(lnIDs[i]));
    if (p) {
      // One being deleted already takes itself out when its deletion reaches "BeginDelete".
      if (!(p->uFlags & OZMOBJ_DELETING)) OzmObj_DeleteOzmObj(p, 0);
      continue;
    }
    // Gone from this thread (posted away): only the stale id is left.
    if (!(pState = t_pState)) return;
    auto itNow = pState->mapObservers.find(nObjID);
    if (itNow == pState->mapObservers.end()) return;
    OzmGrowingList_tc<int64_t, int32_t, 8> &rList = itNow->second->lcSubscription;
    for (int32_t j = 0; j < rList.GetCount(); ++j)
      if (rList[j] == lnIDs[i]) {
        rList.RemoveAt(j);
        break;
      }
    if (!rList.GetCount()) {
      delete itNow->second;
      pState->mapObservers.erase(itNow);
    }
  }
}

bool OzmProxyEventObj_IsInterested(int64_t nObjID, uint16_t uEventType)
{
  const ThreadState_s *pState = t_pState;
  return pState && pState->mapInterest.count(std::make_pair(uEventType, nObjID)) != 0;
}

int32_t OzmProxyEventObj_GetObserverCount(int64_t nObjID)
{
  const ThreadState_s *pState = t_pState;
  if (!pState) return 0;
  auto it = pState->mapObservers.find(nObjID);
  return it == pState->mapObservers.end() ? 0 : it->second->lcSubscription.GetCount();
}

int32_t OzmProxyEventObj_GetTypeWideCount()
{
  const ThreadState_s *pState = t_pState;
  return pState ? pState->lnTypeWide.GetCount() : 0;
}

// ---------------------------------------------------------------------------------------------------
// Start-up and shut-down

void OzmProxyEventObj_RegisterType()
{
  const uint16_t uType = OzmObj_RegisterClass<OzmProxyEventObj_c, OzmObj_c>(
      "OzmProxyEventObj", "OzmObj", "ProxyEventObject", "ProxyEventObjects",
      "This object dispatches subscribed events to their subscribers.", "");
  OzmObjType_c *pType = OzmObjType_GetObjType(uType);
  pType->SetChangeParent(OzmObjType_GetObjType(OzmObjType_GetRootTypeID())->GetChangeParent() ? 1 : 0);
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  OzmObjType_SetEventHandlerByID(uType, BeginDeleteEvent(), &OnBeginDelete);
  OzmObjType_SetEventHandlerByID(uType, OzmEventType_GetRelayEventType(BeginDeleteEvent()),
                                 &OnRelayBeginDelete);
}

void OzmProxyEventObj_HookRelayEvents()
{
  const uint16_t uType = OzmProxyEventObj_c::GetStaticOzmObjType();
  if (!uType || !OzmObjType_GetObjType(uType)) return;
  const uint16_t uBeginDelete = BeginDeleteEvent();
  const int32_t nCount = OzmEventType_GetCount();
  for (int32_t i = 1; i < nCount; ++i) {
    const OzmEventType_c *pEvent = OzmEventType_GetRecord((uint16_t)i);
    if (!pEvent || pEvent->isRelay || i == uBeginDelete || !pEvent->uRelayTwinID) continue;
    OzmObjType_SetEventHandlerByID(uType, pEvent->uRelayTwinID, &OnRelayedEvent);
  }
}

void OzmProxyEventObj_UnregisterType()
{
  if (ThreadState_s *pState = t_pState) {
    while (pState && pState->lnTypeWide.GetCount()) {
      const int32_t nLast = pState->lnTypeWide.GetCount() - 1;
      const int64_t nID = pState->lnTypeWide[nLast];
      OzmObj_c *pObj = OzmObj_GetOzmObjByID(nID);
      if (pObj && !(pObj->uFlags & OZMOBJ_DELETING)) OzmObj_DeleteOzmObj(pObj, 0);
      // Not taken out by its own deletion (gone from the thread, or refused): dropped here.
      if ((pState = t_pState) && pState->lnTypeWide.GetCount() > nLast && pState->lnTypeWide[nLast] == nID)
        pState->lnTypeWide.RemoveAt(nLast);
    }
  }
  uint16_t *pSlot = OzmObj_tc<OzmProxyEventObj_c, OzmObj_c>::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
}
