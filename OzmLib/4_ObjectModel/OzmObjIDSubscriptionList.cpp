#include "4_ObjectModel/OzmObjIDSubscriptionList.h"

#include <set>

#include "4_ObjectModel/OzmEventRelay.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjCloneMap.h"
#include "4_ObjectModel/OzmObjList.h"

namespace {

typedef std::set<OzmObjIDSubscriptionList_c *, std::less<OzmObjIDSubscriptionList_c *>,
                 OzmMemAllocator_tc<OzmObjIDSubscriptionList_c *>>
    ListMap_t;

ListMap_t *MapOf(const OzmObj_c *pOwner)
{
  return pOwner ? static_cast<ListMap_t *>(pOwner->pSubscriptions) : nullptr;
}

// The lists of the owner, copied: attaching and detaching may change the map.
template <typename FN> void ForEachList(OzmObj_c *pOwner, FN fn)
{
  ListMap_t *pMap = MapOf(pOwner);
  if (!pMap || pMap->empty()) return;
  OzmGrowingList_tc<OzmObjIDSubscriptionList_c *, int32_t, 8> lcLists("OzmObjIDSubscriptionList");
  for (OzmObjIDSubscriptionList_c *p : *pMap)
    lcLists.Append(p);
  for (int32_t i = 0; i < lcLists.GetCount(); ++i)
    if (MapOf(pOwner) && MapOf(pOwner)->count(lcLists[i])) fn(lcLists[i]);
}

} // namespace

OzmObjIDSubscriptionList_c::~OzmObjIDSubscriptionList_c()
{
  if (nOwnerID != -1)
    if (ListMap_t *pMap = MapOf(OzmObj_GetOzmObjByID(nOwnerID))) pMap->erase(this);
  _loOzmObjID.Clear();
  Sync(false);
  nOwnerID = -1;
  eEventType = 0;
}

void OzmObjIDSubscriptionList_c::UnsubscribeAll(uint16_t uEventType)
{
  for (int32_t i = 0; i < _loOzmObjIDSubscribed.GetCount(); ++i)
    OzmEventRelay_Unsubscribe(nullptr, _loOzmObjIDSubscribed[i], 0, uEventType, OZMEVENTRELAY_PHASE_AFTER,
                              nullptr, OzmObj_GetCurrentThreadID(), nOwnerID, 0, 0);
  _loOzmObjIDSubscribed.Clear();
}

void OzmObjIDSubscriptionList_c::Attach(OzmObj_c *pOwner, uint16_t uEventType)
{
  if (!pOwner || (pOwner->oSelf == nOwnerID && uEventType == eEventType)) return;
  // A list follows one owner: it leaves the map of the one it had.
  if (nOwnerID != -1 && nOwnerID != pOwner->oSelf)
    if (ListMap_t *pOld = MapOf(OzmObj_GetOzmObjByID(nOwnerID))) pOld->erase(this);
  nOwnerID = pOwner->oSelf;
  if (!pOwner->pSubscriptions) pOwner->pSubscriptions = new ListMap_t;
  MapOf(pOwner)->insert(this);
  UnsubscribeAll(eEventType);
  eEventType = uEventType;
  Sync(true);
}

void OzmObjIDSubscriptionList_c::Clear(bool isUnsubscribe)
{
  _loOzmObjID.Clear();
  if (isUnsubscribe) Sync(false);
}

void OzmObjIDSubscriptionList_c::Add(int64_t nObjID)
{
  if (!OzmObj_GetOzmObjByID(nObjID)) return;
  for (int32_t i = 0; i < _loOzmObjID.GetCount(); ++i)
    if (_loOzmObjID[i] == nObjID) return;
  _loOzmObjID.Append(nObjID);
}

void OzmObjIDSubscriptionList_c::AddFrom(const OzmGrowingList_tc<int64_t> &rIDs)
{
  for (int32_t i = 0; i < rIDs.GetCount(); ++i)
    Add(rIDs[i]);
}

void OzmObjIDSubscriptionList_c::Sync(bool isSubscribe)
{
  OzmGrowingList_tc<int64_t> loWantSubscribe("loWantSubscribe");
  OzmGrowingList_tc<int64_t> loWantUnsubscribe("loWantUnsubscribe");
  OzmObjIDList_SetDifference(loWantSubscribe, _loOzmObjID, _loOzmObjIDSubscribed);
  OzmObjIDList_SetDifference(loWantUnsubscribe, _loOzmObjIDSubscribed, _loOzmObjID);
  if (loWantSubscribe.GetCount() == 0 && loWantUnsubscribe.GetCount() == 0) return;
  const int64_t nThread = OzmObj_GetCurrentThreadID();
  for (int32_t i = 0; i < loWantUnsubscribe.GetCount(); ++i)
    OzmEventRelay_Unsubscribe(nullptr, loWantUnsubscribe[i], 0, eEventType, OZMEVENTRELAY_PHASE_AFTER,
                              nullptr, nThread, nOwnerID, 0, 0);
  if (!isSubscribe) {
    // What is still wanted and subscribed stays subscribed only until the list says otherwise: drop it all.
    for (int32_t i = 0; i < _loOzmObjIDSubscribed.GetCount(); ++i) {
      bool isUnsubscribed = false;
      for (int32_t j = 0; j < loWantUnsubscribe.GetCount() && !isUnsubscribed; ++j)
        isUnsubscribed = loWantUnsubscribe[j] == _loOzmObjIDSubscribed[i];
      if (!isUnsubscribed)
        OzmEventRelay_Unsubscribe(nullptr, _loOzmObjIDSubscribed[i], 0, eEventType, OZMEVENTRELAY_PHASE_AFTER,
                                  nullptr, nThread, nOwnerID, 0, 0);
    }
    _loOzmObjIDSubscribed.Clear();
    return;
  }
  for (int32_t i = 0; i < loWantSubscribe.GetCount(); ++i)
    OzmEventRelay_Subscribe(nullptr, loWantSubscribe[i], 0, eEventType, OZMEVENTRELAY_PHASE_AFTER, nullptr,
                            nThread, nOwnerID, 0, "OzmObjIDSubscriptionList_c", 0);
  _loOzmObjIDSubscribed = _loOzmObjID;
}

void OzmObjIDSubscriptionList_c::Detach()
{
  _loOzmObjID.Clear();
  Sync(false);
  nOwnerID = -1;
}

void OzmObjIDSubscriptionList_DropAll(OzmObj_c *pOwner)
{
  ForEachList(pOwner, [](OzmObjIDSubscriptionList_c *p) { p->Detach(); });
}

void OzmObjIDSubscriptionList_RefreshAll(OzmObj_c *pOwner)
{
  ForEachList(pOwner, [pOwner](OzmObjIDSubscriptionList_c *p) { p->Attach(pOwner, p->GetEventType()); });
}

void OzmObjIDSubscriptionList_OwnerIDChanged(OzmObj_c *pOwner, int64_t nNewID)
{
  if (ListMap_t *pMap = MapOf(pOwner))
    for (OzmObjIDSubscriptionList_c *p : *pMap)
      if (p->GetOwnerID() != -1) p->OnOwnerIDChanged(nNewID);
}

void OzmObjIDSubscriptionList_FreeMap(OzmObj_c *pOwner)
{
  delete MapOf(pOwner);
  pOwner->pSubscriptions = nullptr;
}

int32_t OzmObjIDSubscriptionList_GetListCount(const OzmObj_c *pOwner)
{
  const ListMap_t *pMap = MapOf(pOwner);
  return pMap ? (int32_t)pMap->size() : 0;
}
