#pragma once
// Event dispatch: calls the handlers of an object, of its type chain, of a sub-object or of a whole
// subtree with an event context, and tells the event relay (OzmEventRelay_Deliver) before and after when
// asked.
//
// All-levels dispatch uses the per-(event, type) handler lists of the registry's dispatch cache: the
// distinct handlers of the type chain, most derived first, built once under the mutex
// "OzmEvent_cOzmCriticalSectionEventHandlerList" and read without a lock afterwards. A handler may
// delete the object it runs on: dispatch finds the object again by id before every further level and
// stops when it is gone, and never touches the object after the last call.
//
// Contexts may be null wherever a handler accepts none; notify asks for relay notification.

#include <cstdint>

#include "4_ObjectModel/OzmEventType.h"

class OzmObj_c;
class OzmEC_c;
class OzmString_c;
class OzmSubObjType_c;

// The handler list of (type, event), built on first use; never null for a registered type.
const OzmEventHandlerList_s *OzmEvent_GetHandlerList(uint16_t uTypeID, uint16_t uEventID);

// One handler call: directly, as long as non-blocking handlers run on the calling thread.
void OzmEvent_CallHandler(OzmObjEventHandler_t pHandler, int32_t isNonBlocking, OzmObj_c *pObj,
                          OzmEC_c *pContext);

// The relay's side of dispatch (phase 1 before the handlers, 0 after): OzmEventRelay_Deliver, which does
// nothing until the first relay table is made.
void OzmEventRelay_Notify(int64_t nObjID, uint16_t uTypeID, uint16_t uEventID, OzmEC_c *pContext,
                          int32_t nPhase);

// Objects.
void OzmObj_TriggerEvent(OzmObj_c *pObj, uint16_t uEventID, OzmEC_c *pContext, int32_t isNotify);
void OzmObj_TriggerEventAllLevels(OzmObj_c *pObj, uint16_t uEventID, OzmEC_c *pContext, int32_t isNotify);
void OzmObj_TriggerEventAllLevelsReverse(OzmObj_c *pObj, uint16_t uEventID, OzmEC_c *pContext,
                                         int32_t isNotify);
// From inside a handler of level uCurrentTypeID: the next different handler up the chain.
void OzmObj_CallBaseEventHandler(OzmObj_c *pObj, uint16_t uCurrentTypeID, uint16_t uEventID,
                                 OzmEC_c *pContext);
// "UpdateInternalData" through all levels, base first, without relay.
void OzmObj_UpdateInternalData(OzmObj_c *pObj, OzmEC_c *pContext);

// Sub-objects. The context's PropertyDescriptor and pcSubObjOwner name the member while its handler runs.
void OzmObj_TriggerSubObjEvent(void *pMember, uint16_t uValueTypeID, OzmObj_c *pOwner,
                               const OzmSubObjType_c *pDescriptor, uint16_t uEventID, OzmEC_c *pContext);
// The member named by a path of member names joined by dots; false when the path names none.
bool OzmObj_TriggerSubObjEventByName(OzmObj_c *pObj, const char *szPath, uint16_t uEventID, OzmEC_c *pContext,
                                     int32_t nFlags);
// For every member in registration order: the first event, the members of its value type recursively,
// then the second event. An event id 0 is skipped.
void OzmObj_TriggerSubObjEventTree(OzmObj_c *pObj, uint16_t uFirstEvent, OzmEC_c *pFirstContext,
                                   uint16_t uSecondEvent, OzmEC_c *pSecondContext);
void OzmObj_TriggerEventOnMembers(void *pValue, uint16_t uValueTypeID, OzmObj_c *pOwner,
                                  const OzmSubObjType_c *pDescriptor, uint16_t uEventID, OzmEC_c *pContext);
void OzmObj_TriggerEventOnSubObjects(OzmObj_c *pObj, uint16_t uEventID, OzmEC_c *pContext);

// Trees. Children are taken by id before they are visited, so handlers may delete objects.
void OzmObj_TriggerEventRecursive(OzmObj_c *pObj, uint16_t uFirstEvent, OzmEC_c *pFirstContext,
                                  uint16_t uSecondEvent, OzmEC_c *pSecondContext, bool isWithSubObjects,
                                  int32_t isNotify); // all handler levels
void OzmObj_TriggerEventOnDescendants(OzmObj_c *pObj, uint16_t uEventID, OzmEC_c *pContext, int32_t isNotify);
void OzmObj_TriggerEventOnDescendantsAllLevels(OzmObj_c *pObj, uint16_t uEventID, OzmEC_c *pContext,
                                               int32_t isNotify);
void OzmObj_TriggerEventOnChildren(OzmObj_c *pObj, uint16_t uEventID, OzmEC_c *pContext, int32_t isNotify);
void OzmObj_TriggerOwnHandlerOnChildren(OzmObj_c *pObj, uint16_t uEventID, OzmEC_c *pContext,
                                        int32_t isNotify);
void OzmObj_TriggerOwnHandlersOnChildren(OzmObj_c *pObj, uint16_t uFirstEvent, OzmEC_c *pFirstContext,
                                         uint16_t uSecondEvent, OzmEC_c *pSecondContext, int32_t isNotify);

// Type-level events, without an object (the relay is told object id -1).
void OzmObj_TriggerTypeEvent(uint16_t uTypeID, uint16_t uEventID, OzmEC_c *pContext, int32_t isNotify);
void OzmObj_TriggerTypeEventAllLevels(uint16_t uTypeID, uint16_t uEventID, OzmEC_c *pContext,
                                      int32_t isNotify);

// Appends "<type>.<event>" of every slot holding the handler (" : " between entries); false when none.
bool OzmObjModel_DescribeEventHandler(OzmString_c *pText, OzmObjEventHandler_t pHandler);

// Process-wide switches set by the configuration objects.
void OzmEvent_SetCompactPostFormat(int32_t isCompact);
int32_t OzmEvent_GetCompactPostFormat();
void OzmEvent_SetAllowPassByReference(int32_t isAllowed);
int32_t OzmEvent_GetAllowPassByReference();
void OzmEvent_SetAllowAsyncEventHandlers(int32_t isAllowed);
int32_t OzmEvent_GetAllowAsyncEventHandlers();
void OzmEvent_SetAllowFastEventPassing(int32_t isAllowed);
int32_t OzmEvent_GetAllowFastEventPassing();
// Releases the thread that dispatched a non-blocking handler; -1 while there is no event thread.
int32_t OzmObj_ResumeCallingThread();
