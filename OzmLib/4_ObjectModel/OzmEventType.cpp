#include "4_ObjectModel/OzmEventType.h"

#include <cstdio>

#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"
#include "2_OzmVFS/OzmMutex.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmObjTypeTable.h"

static const char *const c_szSource = "4_ObjectModel\\OzmEventType";

namespace {

struct Callback_s
{
  OzmEventCallback_t pFunction;
  OzmEventCallbackForm_e eForm;
};

// Process-wide: indexes stay valid across a restart of the object model.
Callback_s g_aCallbacks[OZMCALLBACK_CAPACITY];

uint16_t RegisterCallback(OzmEventCallback_t pFunction, OzmEventCallbackForm_e eForm, int32_t isNonBlocking)
{
  if (!pFunction) return 0;
  const int32_t nFirst = isNonBlocking ? OZMCALLBACK_FIRST_NONBLOCKING : 1;
  const int32_t nEnd = isNonBlocking ? OZMCALLBACK_CAPACITY : OZMCALLBACK_FIRST_NONBLOCKING;
  for (int32_t i = nFirst; i < nEnd; ++i) {
    Callback_s &rEntry = g_aCallbacks[i];
    if (rEntry.pFunction == pFunction) {
      OZM_ASSERT_MSG(rEntry.eForm == eForm, c_szSource,
                     "handler %d registered as object and as sub-object handler", i);
      return (uint16_t)i;
    }
    if (!rEntry.pFunction) {
      rEntry = {pFunction, eForm};
      return (uint16_t)i;
    }
  }
  OZM_ERROR(c_szSource, "OzmObjModel_RegisterCallback: the callback table is full (%d %s handlers)",
            nEnd - nFirst, isNonBlocking ? "non-blocking" : "blocking");
}

template <typename... ARGS> void FormatText(char (&aBuffer)[1024], const char *szFormat, ARGS... args)
{
  const int n = snprintf(aBuffer, sizeof(aBuffer), szFormat, args...);
  if (n < 0 || (size_t)n >= sizeof(aBuffer)) OZM_ERROR(c_szSource, "event name too long (%d characters)", n);
}

void CheckRoom(const OzmObjModelRegistry &rRegistry, int32_t nIDs, const char *szName)
{
  if (rRegistry.nEventCount + nIDs > OZMEVENTTYPE_CAPACITY)
    OZM_ERROR(c_szSource,
              "OzmEventType_Register: the event table is full (%d event types), cannot register %s",
              OZMEVENTTYPE_CAPACITY, szName ? szName : "(null)");
}

uint16_t TakeEventID(OzmObjModelRegistry &rRegistry, const char *szName)
{
  CheckRoom(rRegistry, 1, szName);
  OzmObjModel_IncrementGeneration();
  const uint16_t uID = (uint16_t)rRegistry.nEventCount++;
  rRegistry.aEventInUse[uID] = 1;
  return uID;
}

void CheckPair(const OzmObjModelRegistry &rRegistry, uint16_t uType, uint16_t uEvent)
{
  OZM_ASSERT_MSG(uType < rRegistry.nTypeCount && uEvent != 0 && uEvent < rRegistry.nEventCount, c_szSource,
                 "handler for type %u and event %u, which are not registered", (unsigned)uType,
                 (unsigned)uEvent);
}

// Stores the handler index; true when the slot or its own-handler mark changed.
bool SetSlot(OzmObjModelRegistry &rRegistry, uint16_t uType, uint16_t uEvent, uint16_t uIndex)
{
  CheckPair(rRegistry, uType, uEvent);
  uint16_t &rSlot = rRegistry.aHandlerSlots[uType][uEvent];
  const bool isChanged = rSlot != uIndex;
  rSlot = uIndex;
  const bool isNewlyDefined = OzmObjTypeTable_MarkEventDefined(uType, uEvent);
  return isChanged || isNewlyDefined;
}

} // namespace

uint16_t OzmObjModel_RegisterCallback(OzmObjEventHandler_t pHandler, int32_t isNonBlocking)
{
  return RegisterCallback(reinterpret_cast<OzmEventCallback_t>(pHandler), eOzmCallbackObject, isNonBlocking);
}

uint16_t OzmObjModel_RegisterCallback(OzmSubObjEventHandler_t pHandler, int32_t isNonBlocking)
{
  return RegisterCallback(reinterpret_cast<OzmEventCallback_t>(pHandler), eOzmCallbackSubObject,
                          isNonBlocking);
}

OzmEventCallback_t OzmObjModel_GetCallback(uint16_t uIndex)
{
  return uIndex < OZMCALLBACK_CAPACITY ? g_aCallbacks[uIndex].pFunction : nullptr;
}

OzmEventCallbackForm_e OzmObjModel_GetCallbackForm(uint16_t uIndex)
{
  return uIndex < OZMCALLBACK_CAPACITY ? g_aCallbacks[uIndex].eForm : eOzmCallbackNone;
}

// ---------------------------------------------------------------------------------------------------
// Event types

uint16_t OzmEventType_Register(const char *szName, uint16_t uContextTypeID, int32_t isRelay)
{
  OzmObjModelRegistry &rRegistry = OzmObjModel_Registry();
  CheckRoom(rRegistry, isRelay ? 1 : 2, szName);
  const uint16_t uID = TakeEventID(rRegistry, szName);
  OzmEventType_c &rEvent = rRegistry.aEvents[uID];
  rEvent.sName.Assign(szName);
  rEvent.isRelay = isRelay;
  rEvent.uContextTypeID = uContextTypeID;
  if (!isRelay) {
    char aRelay[1024];
    FormatText(aRelay, "Relay%s", szName ? szName : "");
    rEvent.uRelayTwinID = OzmEventType_Register(aRelay, uContextTypeID, 1);
  }
  return uID;
}

uint16_t OzmEventType_RegisterWithBaseContext(const char *szName)
{
  return OzmEventType_Register(szName, OzmObjType_FindIDByName("OzmEC", 0), 0);
}

uint16_t OzmEventType_RegisterWithContext(const char *szName, uint32_t uContextSize,
                                          OzmObjEventHandler_t pAllocHandler)
{
  OzmObjModelRegistry &rRegistry = OzmObjModel_Registry();
  const char *szEvent = szName ? szName : "";
  CheckRoom(rRegistry, 2, szEvent);
  const uint16_t uID = TakeEventID(rRegistry, szEvent);
  OzmEventType_c &rEvent = rRegistry.aEvents[uID];
  rEvent.sName.Assign(szEvent);
  rEvent.isRelay = 0;

  char aType[1024], aDisplay[1024], aPlural[1024], aDescription[1024];
  FormatText(aType, "OzmEC%s", szEvent);
  FormatText(aDisplay, "%s event context", szEvent);
  FormatText(aPlural, "%s event contexts", szEvent);
  FormatText(aDescription,
             "This is an object which contains the entire context when triggering a '%s' event.", szEvent);
  const uint16_t uContextType =
      OzmObjType_RegisterWithBaseID(aType, OzmObjType_FindIDByName("OzmEC", 0), uContextSize, aDisplay,
                                    aPlural, aDescription, "OzmEC", nullptr);
  rEvent.uContextTypeID = uContextType;
  rEvent.isOwnsContextType = 1;

  char aRelay[1024];
  FormatText(aRelay, "Relay%s", szEvent);
  const uint16_t uTwin = TakeEventID(rRegistry, aRelay);
  OzmEventType_c &rTwin = rRegistry.aEvents[uTwin];
  rTwin.sName.Assign(aRelay);
  rTwin.isRelay = 1;
  rTwin.uContextTypeID = uContextType;
  rEvent.uRelayTwinID = uTwin;

  // Every context class registered this way is created through its own allocator.
  if (OzmASCII_IsEqual(szEvent, "Alloc")) rRegistry.uAllocEventID = uID;
  const uint16_t uAlloc =
      rRegistry.uAllocEventID ? rRegistry.uAllocEventID : OzmEventType_FindIDByName("Alloc", 0);
  OzmObjType_SetEventHandlerByID(uContextType, uAlloc, pAllocHandler, 0);
  return uID;
}

void OzmEventType_Unregister(uint16_t *pEventID)
{
  OzmObjModelRegistry &rRegistry = OzmObjModel_Registry();
  const uint16_t uID = *pEventID;
  OZM_ASSERT_MSG(uID < rRegistry.nEventCount && rRegistry.aEventInUse[uID], c_szSource,
                 "OzmEventType_Unregister: event %u is not registered", (unsigned)uID);
  OzmEventType_FlushDispatchCache(uID);
  OzmEventType_c &rEvent = rRegistry.aEvents[uID];
  if (!rEvent.isRelay) {
    char aRelay[1024];
    FormatText(aRelay, "Relay%s", rEvent.sName.GetNonNullBuffer());
    uint16_t uTwin = OzmEventType_FindIDByName(aRelay, 0);
    OzmEventType_Unregister(&uTwin);
  }
  if (rEvent.isOwnsContextType) {
    uint16_t uContextType = rEvent.uContextTypeID;
    OzmObjType_Unregister(&uContextType, 0);
    rEvent.isOwnsContextType = 0;
  }
  rRegistry.aEventInUse[uID] = 0;
  *pEventID = 0;
}

void OzmEventType_UnregisterByName(const char *szName)
{
  uint16_t uID = OzmEventType_FindIDByName(szName, 0);
  OzmEventType_Unregister(&uID);
}

uint16_t OzmEventType_FindIDByName(const char *szName, int32_t isAllowMissing)
{
  const OzmObjModelRegistry *pRegistry = OzmObjModel_GetRegistry();
  if (pRegistry && szName)
    for (int32_t i = 0; i < pRegistry->nEventCount; ++i)
      if (pRegistry->aEventInUse[i] && pRegistry->aEvents[i].sName == OzmBasicStringKey(szName))
        return (uint16_t)i;
  if (isAllowMissing) return 0;
  OzmDebug_CheckFailed(OZM_KIND_ERROR, c_szSource, 286, "",
                       OzmDebug_FormatMessage("OzmEventType '%s' not found", szName ? szName : "(null)"));
}

const OzmEventType_c *OzmEventType_GetRecord(uint16_t uEventID)
{
  const OzmObjModelRegistry *pRegistry = OzmObjModel_GetRegistry();
  if (!pRegistry || uEventID >= OZMEVENTTYPE_CAPACITY || !pRegistry->aEventInUse[uEventID]) return nullptr;
  return &pRegistry->aEvents[uEventID];
}

const OzmEventType_c *OzmEventType_FindRecordByName(const char *szName, int32_t isAllowMissing)
{
  const uint16_t uID = OzmEventType_FindIDByName(szName, isAllowMissing);
  return uID ? OzmEventType_GetRecord(uID) : nullptr;
}

uint16_t OzmEventType_GetRelayEventType(uint16_t uEventID)
{
  const OzmEventType_c *pEvent = uEventID ? OzmEventType_GetRecord(uEventID) : nullptr;
  return pEvent ? pEvent->uRelayTwinID : 0;
}

int32_t OzmEventType_GetCount()
{
  const OzmObjModelRegistry *pRegistry = OzmObjModel_GetRegistry();
  return pRegistry ? pRegistry->nEventCount : 0;
}

// ---------------------------------------------------------------------------------------------------
// Handler slots

void OzmObjType_SetEventHandlerByID(uint16_t uType, uint16_t uEvent, OzmObjEventHandler_t pHandler,
                                    int32_t isNonBlocking)
{
  OzmObjModelRegistry &rRegistry = OzmObjModel_Registry();
  const uint16_t uIndex = OzmObjModel_RegisterCallback(pHandler, isNonBlocking);
  if (SetSlot(rRegistry, uType, uEvent, uIndex)) {
    OzmEventType_FlushDispatchCache(uEvent);
    rRegistry.aEventPropagated[uEvent] = 0;
  }
}

void OzmObjType_SetEventHandler(uint16_t uType, const char *szEvent, OzmObjEventHandler_t pHandler,
                                int32_t isNonBlocking)
{
  OzmObjType_SetEventHandlerByID(uType, OzmEventType_FindIDByName(szEvent, 0), pHandler, isNonBlocking);
}

void OzmObjType_SetEventHandlerByTypeNameAndID(const char *szType, uint16_t uEvent,
                                               OzmObjEventHandler_t pHandler, int32_t isNonBlocking)
{
  OzmObjType_SetEventHandlerByID(OzmObjType_FindIDByName(szType, 0), uEvent, pHandler, isNonBlocking);
}

void OzmObjType_SetEventHandlerByTypeName(const char *szType, const char *szEvent,
                                          OzmObjEventHandler_t pHandler, int32_t isNonBlocking)
{
  const uint16_t uType = OzmObjType_FindIDByName(szType, 0);
  OzmObjType_SetEventHandlerByID(uType, OzmEventType_FindIDByName(szEvent, 0), pHandler, isNonBlocking);
}

void OzmObjType_SetTypeEventHandlerByID(uint16_t uType, uint16_t uEvent, OzmSubObjEventHandler_t pHandler)
{
  OzmObjModelRegistry &rRegistry = OzmObjModel_Registry();
  OzmObjModel_IncrementGeneration();
  const uint16_t uIndex = OzmObjModel_RegisterCallback(pHandler, 0);
  if (SetSlot(rRegistry, uType, uEvent, uIndex)) rRegistry.aEventPropagated[uEvent] = 0;
}

void OzmObjType_SetTypeEventHandlerByEventName(uint16_t uType, const char *szEvent,
                                               OzmSubObjEventHandler_t pHandler)
{
  OzmObjType_SetTypeEventHandlerByID(uType, OzmEventType_FindIDByName(szEvent, 0), pHandler);
}

void OzmObjType_SetTypeEventHandlerByTypeNameAndID(const char *szType, uint16_t uEvent,
                                                   OzmSubObjEventHandler_t pHandler)
{
  OzmObjType_SetTypeEventHandlerByID(OzmObjType_FindIDByName(szType, 0), uEvent, pHandler);
}

void OzmObjType_SetTypeEventHandler(const char *szType, const char *szEvent, OzmSubObjEventHandler_t pHandler)
{
  const uint16_t uType = OzmObjType_FindIDByName(szType, 0);
  OzmObjType_SetTypeEventHandlerByID(uType, OzmEventType_FindIDByName(szEvent, 0), pHandler);
}

// A stale row is brought up to date on first use, by whichever thread dispatches the event: one thread at
// a time, and the flag is published after the row (readers test it with acquire).
void OzmEventType_UpdateHandlerRow(uint16_t uEvent)
{
  OzmObjModelRegistry &rRegistry = OzmObjModel_Registry();
  if (uEvent >= OZMEVENTTYPE_CAPACITY ||
      __atomic_load_n(&rRegistry.aEventPropagated[uEvent], __ATOMIC_ACQUIRE))
    return;
  static OzmMutex s_oMutex("OzmEventType_UpdateHandlerRow");
  OzmScopedLock oLock(s_oMutex, c_szSource, __LINE__);
  if (__atomic_load_n(&rRegistry.aEventPropagated[uEvent], __ATOMIC_RELAXED)) return;
  // Bases have lower ids than their derived types, so one pass carries a handler down any chain.
  const uint16_t *pBaseIDs = OzmObjType_GetBaseIDArray();
  for (int32_t i = 1; i < rRegistry.nTypeCount; ++i) {
    const uint16_t uBase = pBaseIDs[i];
    if (uBase && !OzmObjTypeTable_IsEventDefined((uint16_t)i, uEvent))
      rRegistry.aHandlerSlots[i][uEvent] = rRegistry.aHandlerSlots[uBase][uEvent];
  }
  __atomic_store_n(&rRegistry.aEventPropagated[uEvent], (uint8_t)1, __ATOMIC_RELEASE);
}

void OzmObjType_PropagateAllEventHandlers()
{
  OzmObjModelRegistry &rRegistry = OzmObjModel_Registry();
  for (int32_t e = 1; e < rRegistry.nEventCount; ++e)
    OzmEventType_UpdateHandlerRow((uint16_t)e); // skips the rows that are up to date
}

uint16_t OzmObjType_GetHandlerIndex(uint16_t uType, uint16_t uEvent)
{
  OzmObjModelRegistry *pRegistry = OzmObjModel_GetRegistry();
  if (!pRegistry || uEvent == 0 || uEvent >= OZMEVENTTYPE_CAPACITY || uType >= OZMOBJTYPE_CAPACITY) return 0;
  if (!__atomic_load_n(&pRegistry->aEventPropagated[uEvent], __ATOMIC_ACQUIRE))
    OzmEventType_UpdateHandlerRow(uEvent);
  return pRegistry->aHandlerSlots[uType][uEvent];
}

OzmObjEventHandler_t OzmObjType_GetEventHandler(uint16_t uType, uint16_t uEvent)
{
  const uint16_t uIndex = OzmObjType_GetHandlerIndex(uType, uEvent);
  if (OzmObjModel_GetCallbackForm(uIndex) != eOzmCallbackObject) return nullptr;
  return reinterpret_cast<OzmObjEventHandler_t>(OzmObjModel_GetCallback(uIndex));
}

OzmSubObjEventHandler_t OzmObjType_GetTypeEventHandler(uint16_t uType, uint16_t uEvent)
{
  const uint16_t uIndex = OzmObjType_GetHandlerIndex(uType, uEvent);
  if (OzmObjModel_GetCallbackForm(uIndex) != eOzmCallbackSubObject) return nullptr;
  return reinterpret_cast<OzmSubObjEventHandler_t>(OzmObjModel_GetCallback(uIndex));
}

bool OzmObjType_IsAsyncEventHandler(uint16_t uType, uint16_t uEvent)
{
  return OzmObjType_GetHandlerIndex(uType, uEvent) >= OZMCALLBACK_FIRST_NONBLOCKING;
}

// ---------------------------------------------------------------------------------------------------
// Dispatch cache

OzmEventHandlerList_s *OzmEventType_GetCachedHandlerList(uint16_t uEvent, uint16_t uType)
{
  const OzmObjModelRegistry *pRegistry = OzmObjModel_GetRegistry();
  if (!pRegistry || uEvent >= OZMEVENTTYPE_CAPACITY || uType >= OZMOBJTYPE_CAPACITY) return nullptr;
  // Read without a lock by the dispatch: rows and lists are published complete (release/acquire).
  OzmEventHandlerList_s **pRow = __atomic_load_n(&pRegistry->apDispatchCache[uEvent], __ATOMIC_ACQUIRE);
  return pRow ? __atomic_load_n(&pRow[uType], __ATOMIC_ACQUIRE) : nullptr;
}

void OzmEventType_SetCachedHandlerList(uint16_t uEvent, uint16_t uType, OzmEventHandlerList_s *pList)
{
  OzmObjModelRegistry &rRegistry = OzmObjModel_Registry();
  OZM_ASSERT_MSG(uEvent < OZMEVENTTYPE_CAPACITY && uType < OZMOBJTYPE_CAPACITY, c_szSource,
                 "handler list for type %u and event %u", (unsigned)uType, (unsigned)uEvent);
  OzmEventHandlerList_s **pRow = rRegistry.apDispatchCache[uEvent];
  if (!pRow) {
    pRow = (OzmEventHandlerList_s **)OzmMem_MallocFn(sizeof(OzmEventHandlerList_s *) * OZMOBJTYPE_CAPACITY);
    OzmMem_Zero(pRow, sizeof(OzmEventHandlerList_s *) * OZMOBJTYPE_CAPACITY);
    __atomic_store_n(&rRegistry.apDispatchCache[uEvent], pRow, __ATOMIC_RELEASE);
  }
  if (pRow[uType] != pList) OzmMem_FreeFn(pRow[uType]);
  __atomic_store_n(&pRow[uType], pList, __ATOMIC_RELEASE);
}

void OzmEventType_FlushDispatchCache(uint16_t uEvent)
{
  OzmObjModelRegistry *pRegistry = OzmObjModel_GetRegistry();
  if (!pRegistry || uEvent >= OZMEVENTTYPE_CAPACITY || !pRegistry->apDispatchCache[uEvent]) return;
  OzmEventHandlerList_s **pRow = pRegistry->apDispatchCache[uEvent];
  for (int32_t i = 0; i < OZMOBJTYPE_CAPACITY; ++i) {
    OzmMem_FreeFn(pRow[i]);
    pRow[i] = nullptr;
  }
}
