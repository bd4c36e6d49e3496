#pragma once
// A list of object ids that an owner object follows: the list keeps one event-relay subscription per
// wanted id (the owner subscribing to one event on each listed object, after their own handlers) in step
// with its contents at every synchronisation. The owner keeps a map of its lists (OzmObj_c::pSubscriptions,
// ordered by the lists' addresses), so that it can drop all its subscriptions at once and restore them,
// for instance around a post to another thread.
//
// A list, its owner and the relay table it changes belong to one thread; nothing is locked.

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"

class OzmObj_c;

class OzmObjIDSubscriptionList_c
{
public:
  OzmObjIDSubscriptionList_c() = default;
  // Leaves the owner's map (when the owner still exists) and removes every subscription.
  ~OzmObjIDSubscriptionList_c();
  OzmObjIDSubscriptionList_c(const OzmObjIDSubscriptionList_c &) = delete;
  OzmObjIDSubscriptionList_c &operator=(const OzmObjIDSubscriptionList_c &) = delete;

  // Nothing when owner and event are the ones held; otherwise the list enters the owner's map, the
  // subscriptions held so far go, and the wanted ids are subscribed for the owner and the event.
  void Attach(OzmObj_c *pOwner, uint16_t uEventType);
  // Empties the wanted ids; with isUnsubscribe every subscription goes now, else at the next Sync.
  void Clear(bool isUnsubscribe);
  // Wants the id when an object of the calling thread has it and it is not wanted yet.
  void Add(int64_t nObjID);
  void AddFrom(const OzmGrowingList_tc<int64_t> &rIDs);
  // Unsubscribes the ids no longer wanted; with isSubscribe subscribes the newly wanted ones, else drops
  // every subscription.
  void Sync(bool isSubscribe);
  // The owner's DropSubscriptions for this list: nothing wanted, nothing subscribed, detached.
  void Detach();

  uint16_t GetEventType() const { return eEventType; }
  int64_t GetOwnerID() const { return nOwnerID; }
  const OzmGrowingList_tc<int64_t> &GetWanted() const { return _loOzmObjID; }
  const OzmGrowingList_tc<int64_t> &GetSubscribed() const { return _loOzmObjIDSubscribed; }

  // The owner's id changed and its relay subscriptions moved with it.
  void OnOwnerIDChanged(int64_t nNewID) { nOwnerID = nNewID; }

private:
  void UnsubscribeAll(uint16_t uEventType);

  uint16_t eEventType = 0;
  OzmGrowingList_tc<int64_t> _loOzmObjID{"_loOzmObjID"};
  OzmGrowingList_tc<int64_t> _loOzmObjIDSubscribed{"_loOzmObjIDSubscribed"};
  int64_t nOwnerID = -1;
};

// The owner's side (OzmObj_c): every list of the object detached; every list attached again with its own
// event; the owner's id changed; the map freed with the object.
void OzmObjIDSubscriptionList_DropAll(OzmObj_c *pOwner);
void OzmObjIDSubscriptionList_RefreshAll(OzmObj_c *pOwner);
void OzmObjIDSubscriptionList_OwnerIDChanged(OzmObj_c *pOwner, int64_t nNewID);
void OzmObjIDSubscriptionList_FreeMap(OzmObj_c *pOwner);
int32_t OzmObjIDSubscriptionList_GetListCount(const OzmObj_c *pOwner);
