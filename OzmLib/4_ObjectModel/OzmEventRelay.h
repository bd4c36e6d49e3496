#pragma once
// The event relay: objects learn of events raised on other objects. A subscription names what is observed
// (one object, every object of a type and its derived types, or every object), an event, a phase (0 after
// the observed object's handlers, 1 before them) and a subscriber (an object of this thread, an object of
// another thread by full id, or a type whose type-level handlers take the event). Every event triggered
// with notification tells the relay once per phase; the relay hands the event's "Relay" twin to every
// matching subscriber: those of every object first, then those of each type of the object's chain from
// the root down, then those of the object itself; within one key by priority, then in subscription order.
//
// Each engine thread owns one relay table, reached through a thread-local pointer and never locked; the
// first table made is the fallback of threads without one (the event thread's workers), whose use must
// not overlap with the owning thread's changes. Subscribers in other threads receive a copy posted as
// text. Subscriptions held by objects that move to another thread by reference wait in the post-id map,
// the one shared structure, guarded by the mutex "OzmEventRelay_mapPostIDToEventRelay_Mutex".
//
// Deliveries may nest: a delivered handler may raise events, subscribe and unsubscribe. Deliveries walk a
// copy of an entry's records and skip records removed meanwhile; an entry stays alive while walked.

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"
#include "4_ObjectModel/OzmFullObjID.h"

class OzmEC_c;
class OzmObj_c;
class OzmObjCloneMap_c;

constexpr int64_t OZMEVENTRELAY_KEY_EVERY_OBJECT = 888888;
constexpr int32_t OZMEVENTRELAY_PHASE_AFTER = 0;
constexpr int32_t OZMEVENTRELAY_PHASE_BEFORE = 1;
constexpr int32_t OZMEVENTRELAY_INDEX_SIZE = 0x40000; // key index heads per (event, phase) list

// One subscription.
struct OzmEventRelayInfo_c
{
  OzmFullObjID_g gSubscriber;    // thread -1: the thread of the table
  int64_t nObservedObjID = -1;   // for subscriptions to one object
  uint16_t uObservedType = 0;    // for subscriptions to a type; 0 with no object id: every object
  uint16_t uRelayTargetType = 0; // subscriber object id -1: the type whose type-level handlers run
  uint16_t uEventType = 0;
  int32_t nPriority = 0;
  uint8_t isBefore = 0;
  int32_t nStamp = 0; // the table's sequence counter at subscription
  int32_t nCount = 1; // how often the same subscription was entered

  // Same observed id, type, event, phase, subscriber (threads compared) and relay target type.
  bool IsSameSubscription(const OzmEventRelayInfo_c &rOther) const;
};

// --- Core ------------------------------------------------------------------------------------------------
// Act on the calling thread's table, or on the fallback. Subscribe answers the highest number of active
// subscriptions reached so far. A priority of 0 takes the default of its kind: -1 for an object, -2 for a
// type, -3 for every object.
int32_t OzmEventRelay_Subscribe(OzmObj_c *pObserved, int64_t nObservedID, uint16_t uObservedType,
                                uint16_t uEventType, int32_t nPhase, OzmObj_c *pSubscriber,
                                int64_t nSubscriberThreadID, int64_t nSubscriberObjID,
                                uint16_t uRelayTargetType, const char *szDebugName, int32_t nPriority);
void OzmEventRelay_Unsubscribe(OzmObj_c *pObserved, int64_t nObservedID, uint16_t uObservedType,
                               uint16_t uEventType, int32_t nPhase, OzmObj_c *pSubscriber,
                               int64_t nSubscriberThreadID, int64_t nSubscriberObjID,
                               uint16_t uRelayTargetType, int32_t nPriority);
// Delivery of one phase of an event raised on an object (id -1 for a type-level event); event dispatch
// calls it for every notifying trigger. Nothing (and nothing counted) until the first relay table is made.
void OzmEventRelay_Deliver(int64_t nObjID, uint16_t uTypeID, uint16_t uEventType, OzmEC_c *pContext,
                           int32_t nPhase);
int64_t OzmEventRelay_GetKey(const OzmObj_c *pObserved, int64_t nObservedID, uint16_t uObservedType);

// The records filed under a key for (event, phase), in delivery order; the count, or 0 without any. For
// tests and diagnostics.
int32_t OzmEventRelay_GetRecords(uint16_t uEventType, int32_t nPhase, int64_t nKey,
                                 OzmGrowingList_tc<OzmEventRelayInfo_c> *pOut);
// Records of the calling thread's table in all lists whose subscriber object id is the id.
int32_t OzmEventRelay_CountSubscriptionsOf(int64_t nSubscriberObjID);

// --- Tables ---------------------------------------------------------------------------------------------
// Made and released by the generic thread's start and stop. The first table made becomes the fallback and
// starts the relay for the rest of the process.
void OzmEventRelay_CreateThreadTable();
void OzmEventRelay_DestroyThreadTable();
bool OzmEventRelay_HasOwnTable();

// --- Ids and posting ------------------------------------------------------------------------------------
// Replaces the old id by the new one as observed id and as subscriber id in every record of the calling
// thread's table, and files the records that observed the old id under the new id; the count of replaced
// fields.
int32_t OzmEventRelay_ReplaceID(int64_t nNewID, int64_t nOldID);
// Sending side of a post by reference: the subscriptions held by the posted objects (the object with its
// subtree, or with isContentsOnly the objects of its containers with theirs) leave the calling thread's
// table and wait under the post id.
void OzmEventRelay_DetachPosted(int64_t nPostID, OzmObj_c *pObj, bool isContentsOnly);
// Receiving side: the waiting subscriptions enter the calling thread's table with their ids mapped.
void OzmEventRelay_NotifyPosted(int64_t nPostID, const OzmObjCloneMap_c &rMap);
// Drops the subscriptions waiting under the post id (a post that was not received).
void OzmEventRelay_DropPosted(int64_t nPostID);
int32_t OzmEventRelay_GetPostedCount(); // post ids waiting

// --- Forms used by the engine ----------------------------------------------------------------------------
int32_t OzmEventRelay_SubscribeToObj(OzmObj_c *pObserved, uint16_t uEventType, int32_t nPhase,
                                     OzmObj_c *pSubscriber, const char *szDebugName, int32_t nPriority);
void OzmEventRelay_UnsubscribeFromObj(OzmObj_c *pObserved, uint16_t uEventType, int32_t nPhase,
                                      OzmObj_c *pSubscriber, int32_t nPriority);
int32_t OzmEventRelay_SubscribeToObjFullID(OzmObj_c *pObserved, uint16_t uEventType, int32_t nPhase,
                                           const OzmFullObjID_g &gSubscriber, const char *szDebugName,
                                           int32_t nPriority);
void OzmEventRelay_UnsubscribeFromObjFullID(OzmObj_c *pObserved, uint16_t uEventType, int32_t nPhase,
                                            const OzmFullObjID_g &gSubscriber, int32_t nPriority);
int32_t OzmEventRelay_SubscribeToObjID(int64_t nObservedID, uint16_t uEventType, int32_t nPhase,
                                       OzmObj_c *pSubscriber, const char *szDebugName, int32_t nPriority);
void OzmEventRelay_UnsubscribeFromObjID(int64_t nObservedID, uint16_t uEventType, int32_t nPhase,
                                        OzmObj_c *pSubscriber, int32_t nPriority);
int32_t OzmEventRelay_SubscribeIDToObjID(int64_t nObservedID, uint16_t uEventType, int32_t nPhase,
                                         int64_t nSubscriberID, const char *szDebugName, int32_t nPriority);
void OzmEventRelay_UnsubscribeIDFromObjID(int64_t nObservedID, uint16_t uEventType, int32_t nPhase,
                                          int64_t nSubscriberID, int32_t nPriority);
int32_t OzmEventRelay_SubscribeToObjType(uint16_t uObservedType, uint16_t uEventType, int32_t nPhase,
                                         OzmObj_c *pSubscriber, const char *szDebugName, int32_t nPriority);
void OzmEventRelay_UnsubscribeFromObjType(uint16_t uObservedType, uint16_t uEventType, int32_t nPhase,
                                          OzmObj_c *pSubscriber, int32_t nPriority);
int32_t OzmEventRelay_RelayObjTypeEventToType(uint16_t uObservedType, uint16_t uEventType, int32_t nPhase,
                                              uint16_t uRelayTargetType, const char *szDebugName,
                                              int32_t nPriority);
void OzmEventRelay_StopRelayObjTypeEventToType(uint16_t uObservedType, uint16_t uEventType, int32_t nPhase,
                                               uint16_t uRelayTargetType, int32_t nPriority);
int32_t OzmEventRelay_SubscribeToAll(uint16_t uEventType, int32_t nPhase, OzmObj_c *pSubscriber,
                                     const char *szDebugName, int32_t nPriority);
void OzmEventRelay_UnsubscribeFromAll(uint16_t uEventType, int32_t nPhase, OzmObj_c *pSubscriber,
                                      int32_t nPriority);

// --- Remote subscription --------------------------------------------------------------------------------
// Asks the observed object's thread to enter (or remove) a subscription of the subscriber (calling thread,
// its id) through a "Subscribe" ("UnSubscribe") context sent to the object. 0 for an observed id of -1.
int32_t OzmFullObjID_SendSubscribe(const OzmFullObjID_g &gObserved, uint16_t uEventType, int32_t nPhase,
                                   OzmObj_c *pSubscriber);
int32_t OzmFullObjID_SendUnSubscribe(const OzmFullObjID_g &gObserved, uint16_t uEventType, int32_t nPhase,
                                     OzmObj_c *pSubscriber);
// The "OzmObj" handlers of "Subscribe" and "UnSubscribe" (after OzmECSubscribe_RegisterClasses).
void OzmEventRelay_RegisterSubscribeHandlers();

// --- Helpers and statistics -----------------------------------------------------------------------------
// Empties the result, then appends every id of a that is not in b, in the order of a.
void OzmObjIDList_SetDifference(OzmGrowingList_tc<int64_t> &rResult, const OzmGrowingList_tc<int64_t> &rA,
                                const OzmGrowingList_tc<int64_t> &rB);
int64_t OzmEventRelay_GetNotificationCount();
int32_t OzmEventRelay_GetActiveCount();
int32_t OzmEventRelay_GetActiveMax();
