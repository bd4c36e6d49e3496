#pragma once
// Event types and handler slots. An event type is a name, a 16-bit id and the type of the event
// contexts that carry it; every event that is not itself a relay event has a twin, "Relay" followed
// by its name, at the next id. Types react to events through one handler slot per (type, event)
// that holds an index into the process-wide callback table. A type that sets no handler of its own
// takes its base type's (slots are copied at registration and brought down from the bases again
// whenever a slot of the event changed); a type that sets a null handler has none.
//
// Event ids are handed out in registration order and never reused. Registration and handler setting
// run during start-up on the initialising thread and take no locks; the dispatch reads the tables
// from any thread afterwards.

#include <cstdint>

#include "2_Misc/OzmBasicString.h"

class OzmObj_c;
class OzmEC_c;

constexpr int32_t OZMEVENTTYPE_CAPACITY = 520;

// Handlers. Object classes react with the object form, value types with the sub-object form, which
// also gets the value type of the member.
typedef void (*OzmObjEventHandler_t)(OzmObj_c *pObj, OzmEC_c *pContext);
typedef void (*OzmSubObjEventHandler_t)(void *pSubObj, uint16_t uValueTypeID, OzmEC_c *pContext);
typedef void (*OzmEventCallback_t)(); // either form, as the callback table stores it

// Callback table: index 0 means none, 1 to 7999 blocking handlers, 8000 to 8199 non-blocking ones.
constexpr int32_t OZMCALLBACK_CAPACITY = 8200;
constexpr int32_t OZMCALLBACK_FIRST_NONBLOCKING = 8000;

enum OzmEventCallbackForm_e : int32_t
{
  eOzmCallbackNone = 0,
  eOzmCallbackObject = 1,
  eOzmCallbackSubObject = 2,
};

// The index of the handler, entered on first use; the same function gives the same index. 0 for null.
// A full table is fatal.
uint16_t OzmObjModel_RegisterCallback(OzmObjEventHandler_t pHandler, int32_t isNonBlocking);
uint16_t OzmObjModel_RegisterCallback(OzmSubObjEventHandler_t pHandler, int32_t isNonBlocking);
OzmEventCallback_t OzmObjModel_GetCallback(uint16_t uIndex); // null for 0 or an unused index
OzmEventCallbackForm_e OzmObjModel_GetCallbackForm(uint16_t uIndex);

// One event type.
class OzmEventType_c
{
public:
  OzmBasicString_c sName;
  uint16_t uContextTypeID = 0;
  int32_t isRelay = 0;
  int32_t isOwnsContextType = 0; // the context type was registered with the event and goes with it
  uint16_t uRelayTwinID = 0;     // of a non-relay event
};

// An event that a type raises, as the explorer and the proxy library list it.
class OzmPublishedEvent_c
{
public:
  uint16_t uEventType = 0;
  OzmBasicString_c sDescription;
};

// Registration. With isRelay 0 the twin "Relay" + name is registered too (same context type).
uint16_t OzmEventType_Register(const char *szName, uint16_t uContextTypeID, int32_t isRelay);
uint16_t OzmEventType_RegisterWithBaseContext(const char *szName); // context type "OzmEC"
// Registers the event, its own context type "OzmEC" + name (base "OzmEC", category "OzmEC"), the twin,
// and the allocator as the context type's "Alloc" handler.
uint16_t OzmEventType_RegisterWithContext(const char *szName, uint32_t uContextSize,
                                          OzmObjEventHandler_t pAllocHandler);
// Removes the event, its twin and a context type it owns; sets *pEventID to 0. The ids stay used.
void OzmEventType_Unregister(uint16_t *pEventID);
void OzmEventType_UnregisterByName(const char *szName);

// Look-ups. An unknown name without allowMissing is fatal ("OzmEventType '%s' not found").
uint16_t OzmEventType_FindIDByName(const char *szName, int32_t isAllowMissing);
const OzmEventType_c *OzmEventType_GetRecord(uint16_t uEventID); // null for a free slot
const OzmEventType_c *OzmEventType_FindRecordByName(const char *szName, int32_t isAllowMissing);
uint16_t OzmEventType_GetRelayEventType(uint16_t uEventID); // 0 for 0 or a free slot
int32_t OzmEventType_GetCount();

// Handler slots. The first four flush the event's dispatch cache when the slot changes; the type
// forms (value types, always blocking) count as a registry change instead.
void OzmObjType_SetEventHandlerByID(uint16_t uType, uint16_t uEvent, OzmObjEventHandler_t pHandler,
                                    int32_t isNonBlocking = 0);
void OzmObjType_SetEventHandler(uint16_t uType, const char *szEvent, OzmObjEventHandler_t pHandler,
                                int32_t isNonBlocking = 0);
void OzmObjType_SetEventHandlerByTypeNameAndID(const char *szType, uint16_t uEvent,
                                               OzmObjEventHandler_t pHandler, int32_t isNonBlocking = 0);
void OzmObjType_SetEventHandlerByTypeName(const char *szType, const char *szEvent,
                                          OzmObjEventHandler_t pHandler, int32_t isNonBlocking = 0);
void OzmObjType_SetTypeEventHandlerByID(uint16_t uType, uint16_t uEvent, OzmSubObjEventHandler_t pHandler);
void OzmObjType_SetTypeEventHandlerByEventName(uint16_t uType, const char *szEvent,
                                               OzmSubObjEventHandler_t pHandler);
void OzmObjType_SetTypeEventHandlerByTypeNameAndID(const char *szType, uint16_t uEvent,
                                                   OzmSubObjEventHandler_t pHandler);
void OzmObjType_SetTypeEventHandler(const char *szType, const char *szEvent,
                                    OzmSubObjEventHandler_t pHandler);

// Brings the inherited slots of one event, or of every stale event, down from the base types.
void OzmEventType_UpdateHandlerRow(uint16_t uEvent);
void OzmObjType_PropagateAllEventHandlers();

// Handler look-ups (the row is brought up to date first). A slot holding a handler of the other form
// answers null. Event 0, and ids outside the tables, have no handler.
uint16_t OzmObjType_GetHandlerIndex(uint16_t uType, uint16_t uEvent);
OzmObjEventHandler_t OzmObjType_GetEventHandler(uint16_t uType, uint16_t uEvent);
OzmSubObjEventHandler_t OzmObjType_GetTypeEventHandler(uint16_t uType, uint16_t uEvent);
bool OzmObjType_IsAsyncEventHandler(uint16_t uType, uint16_t uEvent);

// Dispatch cache: per (event, type) the distinct handlers of the type chain, most derived first, built
// by the dispatch under its own lock. Lists come from OzmMem_MallocFn; the cache owns them.
constexpr int32_t OZMEVENT_MAX_HANDLER_LEVELS = 64;
struct OzmEventHandlerList_s
{
  struct Entry_s
  {
    OzmEventCallback_t pHandler;
    int32_t isNonBlocking;
  };
  int32_t nCount;
  Entry_s aEntries[OZMEVENT_MAX_HANDLER_LEVELS];
};
OzmEventHandlerList_s *OzmEventType_GetCachedHandlerList(uint16_t uEvent, uint16_t uType); // null: not built
void OzmEventType_SetCachedHandlerList(uint16_t uEvent, uint16_t uType, OzmEventHandlerList_s *pList);
void OzmEventType_FlushDispatchCache(uint16_t uEvent); // frees the event's lists
