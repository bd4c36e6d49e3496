#include "4_ObjectModel/OzmEvent.h"

#include <atomic>
#include <cstring>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"
#include "2_OzmVFS/OzmMutex.h"
#include "2_OzmVFS/OzmVFSEventThread.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmEventRelay.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

static const char *const c_szSource = "4_ObjectModel\\OzmEvent";

namespace {

std::atomic<int32_t> g_isCompactPostFormat{1};
std::atomic<int32_t> g_isAllowPassByReference{0};
std::atomic<int32_t> g_isAllowAsyncEventHandlers{1};
std::atomic<int32_t> g_isAllowFastEventPassing{0};

constexpr int32_t c_nMaxMemberNesting = 32;

OzmMutex &HandlerListMutex()
{
  static OzmMutex s_oMutex("OzmEvent_cOzmCriticalSectionEventHandlerList");
  return s_oMutex;
}

const OzmEventHandlerList_s c_oEmptyList = {};

inline void Relay(int64_t nObjID, uint16_t uType, uint16_t uEvent, OzmEC_c *pContext, int32_t nPhase)
{
  OzmEventRelay_Deliver(nObjID, uType, uEvent, pContext, nPhase);
}

inline bool IsHandled(const OzmEC_c *pContext)
{
  return pContext && pContext->isEventHandled;
}

// The object again after code that may have deleted it. A thread without an object table cannot tell,
// and keeps the pointer.
inline OzmObj_c *Resolve(int64_t nObjID, OzmObj_c *pObj)
{
  return OzmObj_HasObjTable() ? OzmObj_GetOzmObjByID(nObjID) : pObj;
}

// Follows one object across handler calls: it is looked up again by id only when something left the
// thread's id hash meanwhile. The counter is read through its address, so the check costs one load.
class ObjTracker_c
{
public:
  explicit ObjTracker_c(OzmObj_c *pObj)
      : m_pObj(pObj), m_nID(pObj->oSelf), m_pRemovals(OzmObjList_GetRemovalCounter()),
        m_uRemovals(*m_pRemovals)
  {}
  OzmObj_c *Get() // null when the object is gone
  {
    if (*m_pRemovals != m_uRemovals && m_pObj) {
      m_uRemovals = *m_pRemovals;
      m_pObj = Resolve(m_nID, m_pObj);
    }
    return m_pObj;
  }

private:
  OzmObj_c *m_pObj;
  int64_t m_nID;
  const uint64_t *m_pRemovals;
  uint64_t m_uRemovals;
};

struct Handler_s
{
  OzmObjEventHandler_t pFunction = nullptr;
  int32_t isNonBlocking = 0;
};

Handler_s ObjectHandler(uint16_t uType, uint16_t uEvent)
{
  const uint16_t uIndex = OzmObjType_GetHandlerIndex(uType, uEvent);
  if (!uIndex || OzmObjModel_GetCallbackForm(uIndex) != eOzmCallbackObject) return {};
  return {reinterpret_cast<OzmObjEventHandler_t>(OzmObjModel_GetCallback(uIndex)),
          uIndex >= OZMCALLBACK_FIRST_NONBLOCKING ? 1 : 0};
}

OzmEventHandlerList_s *BuildHandlerList(uint16_t uType, uint16_t uEvent)
{
  OzmEventHandlerList_s *pList = (OzmEventHandlerList_s *)OzmMem_MallocFn(sizeof(OzmEventHandlerList_s));
  pList->nCount = 0;
  const uint16_t *pBaseIDs = OzmObjType_GetBaseIDArray();
  for (uint16_t u = uType; u != 0; u = pBaseIDs[u]) {
    const Handler_s oHandler = ObjectHandler(u, uEvent);
    if (!oHandler.pFunction) continue;
    const OzmEventCallback_t pFunction = reinterpret_cast<OzmEventCallback_t>(oHandler.pFunction);
    if (pList->nCount) {
      const OzmEventHandlerList_s::Entry_s &rLast = pList->aEntries[pList->nCount - 1];
      if (rLast.pHandler == pFunction && rLast.isNonBlocking == oHandler.isNonBlocking) continue;
    }
    if (pList->nCount == OZMEVENT_MAX_HANDLER_LEVELS) {
      OzmMem_FreeFn(pList);
      OZM_ERROR(c_szSource, "OzmEvent_GetHandlerList: type %u has more than %d handler levels for event %u",
                (unsigned)uType, OZMEVENT_MAX_HANDLER_LEVELS, (unsigned)uEvent);
    }
    pList->aEntries[pList->nCount++] = {pFunction, oHandler.isNonBlocking};
  }
  return pList;
}

inline OzmObjEventHandler_t EntryFunction(const OzmEventHandlerList_s &rList, int32_t i)
{
  return reinterpret_cast<OzmObjEventHandler_t>(rList.aEntries[i].pHandler);
}

// The children of every container, taken before any of them is visited.
class ChildSnapshot_c
{
public:
  explicit ChildSnapshot_c(OzmObj_c *pObj) : m_isTable(OzmObj_HasObjTable())
  {
    for (int32_t c = 0; c < pObj->GetObjRefContainerCount(); ++c) {
      const OzmObjChildList_c *pList = pObj->GetObjRefContainer(c);
      for (int32_t i = 0; i < pList->GetCount(); ++i) {
        OzmObj_c *pChild = pList->GetAt(i);
        m_lcIDs.Append(pChild->oSelf);
        m_lcObjs.Append(pChild);
      }
    }
  }
  int32_t GetCount() const { return m_lcIDs.GetCount(); }
  OzmObj_c *Get(int32_t i) const { return m_isTable ? OzmObj_GetOzmObjByID(m_lcIDs[i]) : m_lcObjs[i]; }

private:
  bool m_isTable;
  OzmGrowingList_tc<int64_t, int32_t, 16> m_lcIDs{"ChildSnapshot_c ids"};
  OzmGrowingList_tc<OzmObj_c *, int32_t, 16> m_lcObjs{"ChildSnapshot_c objects"};
};

inline void Trigger(OzmObj_c *pObj, uint16_t uEvent, OzmEC_c *pContext, int32_t isNotify, bool isAllLevels)
{
  if (isAllLevels)
    OzmObj_TriggerEventAllLevels(pObj, uEvent, pContext, isNotify);
  else
    OzmObj_TriggerEvent(pObj, uEvent, pContext, isNotify);
}

void TriggerRecursive(OzmObj_c *pObj, uint16_t uFirstEvent, OzmEC_c *pFirstContext, uint16_t uSecondEvent,
                      OzmEC_c *pSecondContext, bool isWithSubObjects, int32_t isNotify, bool isAllLevels)
{
  const int64_t nID = pObj->oSelf;
  if (uFirstEvent) {
    Trigger(pObj, uFirstEvent, pFirstContext, isNotify, isAllLevels);
    if (isWithSubObjects && (pObj = Resolve(nID, pObj)))
      OzmObj_TriggerSubObjEventTree(pObj, uFirstEvent, pFirstContext, 0, nullptr);
    if (!(pObj = Resolve(nID, pObj))) return;
  }
  const ChildSnapshot_c oChildren(pObj);
  for (int32_t i = 0; i < oChildren.GetCount(); ++i)
    if (OzmObj_c *pChild = oChildren.Get(i))
      TriggerRecursive(pChild, uFirstEvent, pFirstContext, uSecondEvent, pSecondContext, isWithSubObjects,
                       isNotify, isAllLevels);
  if (uSecondEvent && (pObj = Resolve(nID, pObj))) {
    Trigger(pObj, uSecondEvent, pSecondContext, isNotify, isAllLevels);
    if (isWithSubObjects && (pObj = Resolve(nID, pObj)))
      OzmObj_TriggerSubObjEventTree(pObj, uSecondEvent, pSecondContext, 0, nullptr);
  }
}

void TriggerOnDescendants(OzmObj_c *pObj, uint16_t uEvent, OzmEC_c *pContext, int32_t isNotify,
                          bool isAllLevels)
{
  const ChildSnapshot_c oChildren(pObj);
  for (int32_t i = 0; i < oChildren.GetCount(); ++i) {
    OzmObj_c *pChild = oChildren.Get(i);
    if (!pChild) continue;
    const int64_t nChildID = pChild->oSelf;
    Trigger(pChild, uEvent, pContext, isNotify, isAllLevels);
    if ((pChild = Resolve(nChildID, pChild)))
      TriggerOnDescendants(pChild, uEvent, pContext, isNotify, isAllLevels);
  }
}

void OwnHandlerOnChild(OzmObj_c *pChild, uint16_t uEvent, OzmEC_c *pContext, int32_t isNotify)
{
  const int64_t nID = pChild->oSelf;
  const uint16_t uType = pChild->GetOzmObjType();
  const Handler_s oHandler = ObjectHandler(uType, uEvent);
  if (isNotify) {
    Relay(nID, uType, uEvent, pContext, 1);
    pChild = Resolve(nID, pChild);
  }
  if (pChild && oHandler.pFunction && !IsHandled(pContext))
    OzmEvent_CallHandler(oHandler.pFunction, oHandler.isNonBlocking, pChild, pContext);
  if (isNotify) Relay(nID, uType, uEvent, pContext, 0);
}

void SubObjTree(void *pMember, const OzmSubObjType_c *pDescriptor, OzmObj_c *pOwner, uint16_t uFirstEvent,
                OzmEC_c *pFirstContext, uint16_t uSecondEvent, OzmEC_c *pSecondContext, int32_t nDepth)
{
  if (nDepth > c_nMaxMemberNesting)
    OZM_ERROR(c_szSource, "OzmObj_TriggerSubObjEventTree: members nested deeper than %d levels (member %s)",
              c_nMaxMemberNesting, pDescriptor->GetInternalName());
  const uint16_t uValueType = pDescriptor->GetTypeID();
  if (uFirstEvent)
    OzmObj_TriggerSubObjEvent(pMember, uValueType, pOwner, pDescriptor, uFirstEvent, pFirstContext);
  if (const OzmObjType_c *pType = OzmObjType_GetObjType(uValueType))
    for (int32_t i = 0; i < pType->GetSubObjCount(); ++i) {
      const OzmSubObjType_c *pInner = pType->GetSubObj(i);
      SubObjTree((char *)pMember + pInner->GetOffset(), pInner, pOwner, uFirstEvent, pFirstContext,
                 uSecondEvent, pSecondContext, nDepth + 1);
    }
  if (uSecondEvent)
    OzmObj_TriggerSubObjEvent(pMember, uValueType, pOwner, pDescriptor, uSecondEvent, pSecondContext);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Handler lists and calls

const OzmEventHandlerList_s *OzmEvent_GetHandlerList(uint16_t uTypeID, uint16_t uEventID)
{
  if (uEventID == 0 || uEventID >= OZMEVENTTYPE_CAPACITY || uTypeID >= OZMOBJTYPE_CAPACITY)
    return &c_oEmptyList;
  if (const OzmEventHandlerList_s *pList = OzmEventType_GetCachedHandlerList(uEventID, uTypeID)) return pList;
  OzmScopedLock oLock(HandlerListMutex(), c_szSource, __LINE__);
  OzmEventHandlerList_s *pList = OzmEventType_GetCachedHandlerList(uEventID, uTypeID);
  if (!pList) {
    pList = BuildHandlerList(uTypeID, uEventID);
    OzmEventType_SetCachedHandlerList(uEventID, uTypeID, pList);
  }
  return pList;
}

// Non-blocking handlers would go to the workers of the event thread; while there is none, every handler
// runs on the calling thread.
void OzmEvent_CallHandler(OzmObjEventHandler_t pHandler, int32_t isNonBlocking, OzmObj_c *pObj,
                          OzmEC_c *pContext)
{
  OzmVFSEventThread_CallHandler(pHandler, isNonBlocking, pObj, pContext);
}

void OzmEventRelay_Notify(int64_t nObjID, uint16_t uTypeID, uint16_t uEventID, OzmEC_c *pContext,
                          int32_t nPhase)
{
  Relay(nObjID, uTypeID, uEventID, pContext, nPhase);
}

// ---------------------------------------------------------------------------------------------------
// Objects

void OzmObj_TriggerEvent(OzmObj_c *pObj, uint16_t uEventID, OzmEC_c *pContext, int32_t isNotify)
{
  if (!pObj || !uEventID || IsHandled(pContext)) return;
  const uint16_t uType = pObj->GetOzmObjType();
  const int64_t nID = pObj->oSelf;
  const Handler_s oHandler = ObjectHandler(uType, uEventID);
  if (isNotify) {
    ObjTracker_c oObj(pObj);
    Relay(nID, uType, uEventID, pContext, 1);
    pObj = oObj.Get();
  }
  if (pObj && oHandler.pFunction && !IsHandled(pContext))
    OzmEvent_CallHandler(oHandler.pFunction, oHandler.isNonBlocking, pObj, pContext);
  if (isNotify) Relay(nID, uType, uEventID, pContext, 0);
}

void OzmObj_TriggerEventAllLevels(OzmObj_c *pObj, uint16_t uEventID, OzmEC_c *pContext, int32_t isNotify)
{
  if (!pObj || !uEventID || IsHandled(pContext)) return;
  const uint16_t uType = pObj->GetOzmObjType();
  const OzmEventHandlerList_s &rList = *OzmEvent_GetHandlerList(uType, uEventID);
  const int64_t nID = pObj->oSelf;
  ObjTracker_c oObj(pObj);
  if (isNotify) Relay(nID, uType, uEventID, pContext, 1);
  for (int32_t i = rList.nCount - 1; i >= 0; --i) {
    if (IsHandled(pContext) || !(pObj = oObj.Get())) break;
    EntryFunction(rList, i)(pObj, pContext);
  }
  if (isNotify) Relay(nID, uType, uEventID, pContext, 0);
}

void OzmObj_TriggerEventAllLevelsReverse(OzmObj_c *pObj, uint16_t uEventID, OzmEC_c *pContext,
                                         int32_t isNotify)
{
  if (!pObj || !uEventID || IsHandled(pContext)) return;
  const uint16_t uType = pObj->GetOzmObjType();
  const OzmEventHandlerList_s &rList = *OzmEvent_GetHandlerList(uType, uEventID);
  if (rList.nCount == 0) return;
  const int64_t nID = pObj->oSelf;
  ObjTracker_c oObj(pObj);
  if (isNotify) Relay(nID, uType, uEventID, pContext, 1);
  for (int32_t i = 0; i < rList.nCount; ++i) {
    if (IsHandled(pContext) || !(pObj = oObj.Get())) break;
    EntryFunction(rList, i)(pObj, pContext);
  }
  if (isNotify) Relay(nID, uType, uEventID, pContext, 0);
}

void OzmObj_CallBaseEventHandler(OzmObj_c *pObj, uint16_t uCurrentTypeID, uint16_t uEventID,
                                 OzmEC_c *pContext)
{
  // These events reach every level already, unless they come through the relay.
  if (uEventID == OzmECEndCreate_c::GetEventType() || uEventID == OzmECBeginDelete_c::GetEventType() ||
      uEventID == OzmECEndDelete_c::GetEventType() || uEventID == OzmECUpdateInternalData_c::GetEventType())
    if (!pContext || pContext->nRelayLevel == 0) return;
  if (IsHandled(pContext) || uCurrentTypeID >= OZMOBJTYPE_CAPACITY) return;
  const Handler_s oCurrent = ObjectHandler(uCurrentTypeID, uEventID);
  const uint16_t *pBaseIDs = OzmObjType_GetBaseIDArray();
  for (uint16_t u = pBaseIDs[uCurrentTypeID]; u != 0; u = pBaseIDs[u]) {
    const Handler_s oBase = ObjectHandler(u, uEventID);
    if (!oBase.pFunction ||
        (oBase.pFunction == oCurrent.pFunction && oBase.isNonBlocking == oCurrent.isNonBlocking))
      continue;
    if (!IsHandled(pContext)) OzmEvent_CallHandler(oBase.pFunction, oBase.isNonBlocking, pObj, pContext);
    return;
  }
}

void OzmObj_UpdateInternalData(OzmObj_c *pObj, OzmEC_c *pContext)
{
  OzmObj_TriggerEventAllLevels(pObj, OzmECUpdateInternalData_c::GetEventType(), pContext, 0);
}

// ---------------------------------------------------------------------------------------------------
// Sub-objects

void OzmObj_TriggerSubObjEvent(void *pMember, uint16_t uValueTypeID, OzmObj_c *pOwner,
                               const OzmSubObjType_c *pDescriptor, uint16_t uEventID, OzmEC_c *pContext)
{
  if (!uEventID) return;
  const OzmSubObjEventHandler_t pHandler = OzmObjType_GetTypeEventHandler(uValueTypeID, uEventID);
  if (!pHandler) return;
  OzmECSubObjScope oScope(pContext, pDescriptor, pOwner);
  if (!IsHandled(pContext)) pHandler(pMember, uValueTypeID, pContext);
}

bool OzmObj_TriggerSubObjEventByName(OzmObj_c *pObj, const char *szPath, uint16_t uEventID, OzmEC_c *pContext,
                                     int32_t)
{
  if (!pObj || !szPath || !*szPath) return false;
  char aName[256];
  void *pValue = pObj;
  uint16_t uValueType = pObj->GetOzmObjType();
  const OzmSubObjType_c *pMember = nullptr;
  for (const char *p = szPath; *p;) {
    const char *pEnd = strchr(p, '.');
    const size_t nLength = pEnd ? (size_t)(pEnd - p) : strlen(p);
    if (nLength == 0 || nLength >= sizeof(aName)) return false;
    memcpy(aName, p, nLength);
    aName[nLength] = 0;
    pValue = OzmObjType_FindSubObjOfValue(pValue, uValueType, aName, &pMember);
    if (!pValue || !pMember) return false;
    uValueType = pMember->GetTypeID();
    p += nLength + (pEnd ? 1 : 0);
  }
  OzmObj_TriggerSubObjEvent(pValue, uValueType, pObj, pMember, uEventID, pContext);
  return true;
}

void OzmObj_TriggerSubObjEventTree(OzmObj_c *pObj, uint16_t uFirstEvent, OzmEC_c *pFirstContext,
                                   uint16_t uSecondEvent, OzmEC_c *pSecondContext)
{
  const OzmObjType_c *pType = pObj ? OzmObjType_GetObjType(pObj->GetOzmObjType()) : nullptr;
  if (!pType || (!uFirstEvent && !uSecondEvent)) return;
  for (int32_t i = 0; i < pType->GetSubObjCount(); ++i) {
    const OzmSubObjType_c *pMember = pType->GetSubObj(i);
    SubObjTree((char *)pObj + pMember->GetOffset(), pMember, pObj, uFirstEvent, pFirstContext, uSecondEvent,
               pSecondContext, 0);
  }
}

void OzmObj_TriggerEventOnMembers(void *pValue, uint16_t uValueTypeID, OzmObj_c *pOwner,
                                  const OzmSubObjType_c *, uint16_t uEventID, OzmEC_c *pContext)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(uValueTypeID);
  for (int32_t i = 0; pType && i < pType->GetSubObjCount(); ++i) {
    const OzmSubObjType_c *pMember = pType->GetSubObj(i);
    OzmObj_TriggerSubObjEvent((char *)pValue + pMember->GetOffset(), pMember->GetTypeID(), pOwner, pMember,
                              uEventID, pContext);
  }
}

void OzmObj_TriggerEventOnSubObjects(OzmObj_c *pObj, uint16_t uEventID, OzmEC_c *pContext)
{
  if (pObj) OzmObj_TriggerEventOnMembers(pObj, pObj->GetOzmObjType(), pObj, nullptr, uEventID, pContext);
}

// ---------------------------------------------------------------------------------------------------
// Trees

void OzmObj_c::TriggerEventRecursive(uint16_t uFirstEvent, OzmEC_c *pFirstContext, uint16_t uSecondEvent,
                                     OzmEC_c *pSecondContext, bool isWithSubObjects, int32_t isNotify)
{
  TriggerRecursive(this, uFirstEvent, pFirstContext, uSecondEvent, pSecondContext, isWithSubObjects, isNotify,
                   false);
}

void OzmObj_TriggerEventRecursive(OzmObj_c *pObj, uint16_t uFirstEvent, OzmEC_c *pFirstContext,
                                  uint16_t uSecondEvent, OzmEC_c *pSecondContext, bool isWithSubObjects,
                                  int32_t isNotify)
{
  if (pObj)
    TriggerRecursive(pObj, uFirstEvent, pFirstContext, uSecondEvent, pSecondContext, isWithSubObjects,
                     isNotify, true);
}

void OzmObj_TriggerEventOnDescendants(OzmObj_c *pObj, uint16_t uEventID, OzmEC_c *pContext, int32_t isNotify)
{
  if (pObj) TriggerOnDescendants(pObj, uEventID, pContext, isNotify, false);
}

void OzmObj_TriggerEventOnDescendantsAllLevels(OzmObj_c *pObj, uint16_t uEventID, OzmEC_c *pContext,
                                               int32_t isNotify)
{
  if (pObj) TriggerOnDescendants(pObj, uEventID, pContext, isNotify, true);
}

void OzmObj_TriggerEventOnChildren(OzmObj_c *pObj, uint16_t uEventID, OzmEC_c *pContext, int32_t isNotify)
{
  if (!pObj) return;
  const ChildSnapshot_c oChildren(pObj);
  for (int32_t i = 0; i < oChildren.GetCount(); ++i)
    if (OzmObj_c *pChild = oChildren.Get(i))
      OzmObj_TriggerEventAllLevels(pChild, uEventID, pContext, isNotify);
}

void OzmObj_TriggerOwnHandlerOnChildren(OzmObj_c *pObj, uint16_t uEventID, OzmEC_c *pContext,
                                        int32_t isNotify)
{
  if (!pObj || !uEventID) return;
  const ChildSnapshot_c oChildren(pObj);
  for (int32_t i = 0; i < oChildren.GetCount(); ++i)
    if (OzmObj_c *pChild = oChildren.Get(i)) OwnHandlerOnChild(pChild, uEventID, pContext, isNotify);
}

void OzmObj_TriggerOwnHandlersOnChildren(OzmObj_c *pObj, uint16_t uFirstEvent, OzmEC_c *pFirstContext,
                                         uint16_t uSecondEvent, OzmEC_c *pSecondContext, int32_t isNotify)
{
  if (!pObj) return;
  const ChildSnapshot_c oChildren(pObj);
  for (int32_t i = 0; i < oChildren.GetCount(); ++i) {
    if (uFirstEvent)
      if (OzmObj_c *pChild = oChildren.Get(i))
        OwnHandlerOnChild(pChild, uFirstEvent, pFirstContext, isNotify);
    if (uSecondEvent)
      if (OzmObj_c *pChild = oChildren.Get(i))
        OwnHandlerOnChild(pChild, uSecondEvent, pSecondContext, isNotify);
  }
}

// ---------------------------------------------------------------------------------------------------
// Type-level events

void OzmObj_TriggerTypeEvent(uint16_t uTypeID, uint16_t uEventID, OzmEC_c *pContext, int32_t isNotify)
{
  if (!uEventID || IsHandled(pContext)) return;
  const Handler_s oHandler = ObjectHandler(uTypeID, uEventID);
  if (isNotify) Relay(-1, uTypeID, uEventID, pContext, 1);
  if (oHandler.pFunction && !IsHandled(pContext))
    OzmEvent_CallHandler(oHandler.pFunction, oHandler.isNonBlocking, nullptr, pContext);
  if (isNotify) Relay(-1, uTypeID, uEventID, pContext, 0);
}

void OzmObj_TriggerTypeEventAllLevels(uint16_t uTypeID, uint16_t uEventID, OzmEC_c *pContext,
                                      int32_t isNotify)
{
  if (!uEventID || IsHandled(pContext)) return;
  const OzmEventHandlerList_s &rList = *OzmEvent_GetHandlerList(uTypeID, uEventID);
  if (isNotify) Relay(-1, uTypeID, uEventID, pContext, 1);
  for (int32_t i = rList.nCount - 1; i >= 0 && !IsHandled(pContext); --i)
    EntryFunction(rList, i)(nullptr, pContext);
  if (isNotify) Relay(-1, uTypeID, uEventID, pContext, 0);
}

bool OzmObjModel_DescribeEventHandler(OzmString_c *pText, OzmObjEventHandler_t pHandler)
{
  bool isFound = false;
  const int32_t nTypes = OzmObjType_GetCount(), nEvents = OzmEventType_GetCount();
  for (int32_t t = 0; t < nTypes; ++t) {
    const OzmObjType_c *pType = OzmObjType_GetObjType((uint16_t)t);
    if (!pType) continue;
    for (int32_t e = 1; e < nEvents; ++e) {
      const OzmEventType_c *pEvent = OzmEventType_GetRecord((uint16_t)e);
      if (!pEvent || OzmObjType_GetEventHandler((uint16_t)t, (uint16_t)e) != pHandler) continue;
      if (!pText->IsEmpty()) pText->Add(" : ");
      pText->Add(pType->GetName());
      pText->Add(".");
      pText->Add(pEvent->sName.GetNonNullBuffer());
      isFound = true;
    }
  }
  return isFound;
}

// ---------------------------------------------------------------------------------------------------
// Settings

void OzmEvent_SetCompactPostFormat(int32_t isCompact)
{
  g_isCompactPostFormat.store(isCompact, std::memory_order_relaxed);
}

int32_t OzmEvent_GetCompactPostFormat()
{
  return g_isCompactPostFormat.load(std::memory_order_relaxed);
}

void OzmEvent_SetAllowPassByReference(int32_t isAllowed)
{
  g_isAllowPassByReference.store(isAllowed, std::memory_order_relaxed);
}

int32_t OzmEvent_GetAllowPassByReference()
{
  return g_isAllowPassByReference.load(std::memory_order_relaxed);
}

void OzmEvent_SetAllowAsyncEventHandlers(int32_t isAllowed)
{
  g_isAllowAsyncEventHandlers.store(isAllowed, std::memory_order_relaxed);
}

int32_t OzmEvent_GetAllowAsyncEventHandlers()
{
  return g_isAllowAsyncEventHandlers.load(std::memory_order_relaxed);
}

void OzmEvent_SetAllowFastEventPassing(int32_t isAllowed)
{
  g_isAllowFastEventPassing.store(isAllowed, std::memory_order_relaxed);
}

int32_t OzmEvent_GetAllowFastEventPassing()
{
  return g_isAllowFastEventPassing.load(std::memory_order_relaxed);
}

int32_t OzmObj_ResumeCallingThread()
{
  return OzmVFSEventThread_c::ResumeCallingThreadIfWorker();
}
