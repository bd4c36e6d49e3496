#include "4_ObjectModel/OzmObjPost.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <algorithm>
#include <random>
#include <vector>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "2_OzmVFS/OzmMutex.h"
#include "2_OzmVFS/OzmVFSGenericThread.h"
#include "2_OzmVFS/OzmVFSMessageThread.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"
#include "3_Collections/OzmBLOBData.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmECObjModel.h"
#include "4_ObjectModel/OzmEventRelay.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjThreadInbox.h"
#include "4_ObjectModel/OzmStrongObjRef.h"

static const char *const c_szSource = "4_ObjectModel\\OzmObjPost";

namespace {

template <typename T> using Vec = std::vector<T, OzmMemAllocator_tc<T>>;

constexpr int64_t c_nSweepIntervalMs = 200;
constexpr uint32_t c_uPrefetchBytes = 384; // an event context

// The posts from one thread to another that travel with one message. The sending thread adds its posts to
// the parcel whose message is still on its way; the receiving thread seals the parcel when it takes it and
// receives what it holds, in order. A post that finds its parcel sealed or full, or finds that the thread
// has sent another message since (which it must not overtake), starts a new parcel with a message of its own.
struct Parcel_s
{
  static constexpr uint32_t c_uSealed = 0x80000000u;
  static constexpr uint32_t c_uCapacity = OZMOBJPOST_PARCEL_CAPACITY;

  // One post. A post of one object is carried by value (its record is freed by the sending thread, which
  // made it); a post of an item list carries its record.
  struct Post_s
  {
    OzmObjPostRecord_s *pRecord; // the item list's record, or null
    int64_t nPostID;
    int64_t nSourceScopeID;
    int64_t nSourceThreadID;
    int64_t nTargetID;
    const OzmSubObjType_c *pTargetMember;
    OzmObj_c *pSingleObj;

    static Post_s Of(OzmObjPostRecord_s *pRecord)
    {
      const bool isByValue = pRecord->lcItems.GetCount() == 0;
      return {isByValue ? nullptr : pRecord,
              pRecord->nPostID,
              pRecord->nSourceScopeID,
              pRecord->nSourceThreadID,
              pRecord->nTargetID,
              pRecord->pTargetMember,
              isByValue ? pRecord->pSingleObj : nullptr};
    }
    // The record of the post: its own, or the scratch record filled from the post.
    OzmObjPostRecord_s *Record(OzmObjPostRecord_s &rScratch, int64_t nTargetThreadID) const
    {
      if (pRecord) return pRecord;
      rScratch.nPostID = nPostID;
      rScratch.nSourceScopeID = nSourceScopeID;
      rScratch.nSourceThreadID = nSourceThreadID;
      rScratch.nTargetThreadID = nTargetThreadID;
      rScratch.nTargetID = nTargetID;
      rScratch.pTargetMember = pTargetMember;
      rScratch.pSingleObj = pSingleObj;
      return &rScratch;
    }
  };

  Parcel_s(int64_t nFirstPostID, int64_t nTarget) : nID(nFirstPostID), nTargetThreadID(nTarget) {}

  // Sending thread only: a parcel that only the sender still holds (it was received and released) is
  // used again for the next message.
  bool IsOnlyHeldBySender() const { return nRefs.load(std::memory_order_acquire) == 1; }
  void Reuse(int64_t nFirstPostID)
  {
    nID = nFirstPostID;
    uState.store(0, std::memory_order_relaxed);
    nRefs.store(2, std::memory_order_relaxed);
  }

  // Sending thread only. False when the receiver has sealed the parcel, or it is full.
  bool TryAdd(const Post_s &rPost)
  {
    uint32_t uCount = uState.load(std::memory_order_relaxed);
    if (uCount >= c_uCapacity) return false; // the sealed bit included
    aPosts[uCount] = rPost;
    return uState.compare_exchange_strong(uCount, uCount + 1, std::memory_order_release,
                                          std::memory_order_relaxed);
  }
  // Whoever took the parcel out of the in-flight table: no post is added afterwards. The post count.
  uint32_t Seal() { return uState.fetch_or(c_uSealed, std::memory_order_acquire) & ~c_uSealed; }
  void Release()
  {
    if (nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  // Deletes the objects of a post that is not received (and its record).
  void FreePost(uint32_t uIndex)
  {
    OzmObjPostRecord_s oScratch;
    OzmObjPostRecord_s *pRecord = aPosts[uIndex].Record(oScratch, nTargetThreadID);
    OzmObjPost_FreeRecordContents(pRecord);
    if (pRecord != &oScratch) delete pRecord;
  }

  int64_t nID; // the post id of its first record; the message names the parcel by it
  const int64_t nTargetThreadID;
  std::atomic<int32_t> nRefs{2};   // the in-flight table's (passed to its taker) and the sender's
  std::atomic<uint32_t> uState{0}; // the post count, with c_uSealed once taken
  uint64_t uOtherSends = 0;        // the sender's count of other messages when the parcel's message went
  uint32_t uMembership = 0; // the registry's membership stamp then: a thread that left took the message
  Post_s aPosts[c_uCapacity];
};

// Parcels whose messages are on their way, by parcel id (open addressing, no allocation per post), and
// those whose messages were dropped.
struct InFlight_s
{
  struct Slot_s
  {
    int64_t nPostID; // 0: free (post ids are positive)
    Parcel_s *pParcel;
  };

  OzmMutex oMutex{"OzmObjPost_InFlight"};
  Vec<Slot_s> lcSlots = Vec<Slot_s>(1024, Slot_s{0, nullptr});
  int32_t nCount = 0;
  Vec<Parcel_s *> lcOrphans;
  std::atomic<int32_t> nInFlight{0};
  std::atomic<int32_t> nOrphans{0};
  alignas(64) std::atomic<int32_t> nPosts{0}; // posts parked in parcels, orphans included
  std::atomic<uint32_t> uLastSweep{0};

  size_t Home(int64_t nPostID) const
  {
    return (size_t)(((uint64_t)nPostID * 0x9E3779B97F4A7C15ull) >> 20) & (lcSlots.size() - 1);
  }
  void Insert(int64_t nPostID, Parcel_s *pParcel)
  {
    if ((size_t)(nCount + 1) * 2 > lcSlots.size()) {
      Vec<Slot_s> lcOld(lcSlots.size() * 2, Slot_s{0, nullptr});
      lcOld.swap(lcSlots);
      nCount = 0;
      for (const Slot_s &r : lcOld)
        if (r.nPostID) Insert(r.nPostID, r.pParcel);
    }
    size_t i = Home(nPostID);
    while (lcSlots[i].nPostID)
      i = (i + 1) & (lcSlots.size() - 1);
    lcSlots[i] = {nPostID, pParcel};
    ++nCount;
    nInFlight.store(nCount, std::memory_order_relaxed);
  }
  size_t Find(int64_t nPostID) const
  {
    size_t i = Home(nPostID);
    while (lcSlots[i].nPostID && lcSlots[i].nPostID != nPostID)
      i = (i + 1) & (lcSlots.size() - 1);
    return i;
  }
  Parcel_s *Peek(int64_t nPostID) const { return nPostID > 0 ? lcSlots[Find(nPostID)].pParcel : nullptr; }
  // Takes the parcel out; null when it is not in flight.
  Parcel_s *Take(int64_t nPostID)
  {
    if (nPostID <= 0) return nullptr;
    const size_t uMask = lcSlots.size() - 1;
    size_t i = Find(nPostID);
    if (!lcSlots[i].nPostID) return nullptr;
    Parcel_s *pParcel = lcSlots[i].pParcel;
    // Backward shift: a later entry of the run moves into the gap unless its home lies after the gap.
    for (size_t j = (i + 1) & uMask; lcSlots[j].nPostID; j = (j + 1) & uMask)
      if (((j - Home(lcSlots[j].nPostID)) & uMask) >= ((j - i) & uMask)) {
        lcSlots[i] = lcSlots[j];
        i = j;
      }
    lcSlots[i] = {0, nullptr};
    --nCount;
    nInFlight.store(nCount, std::memory_order_relaxed);
    return pParcel;
  }
};

InFlight_s &InFlight()
{
  static InFlight_s *s_pInFlight = new InFlight_s; // messages may be handled up to the end of the process
  return *s_pInFlight;
}

// The parcels a thread is filling, one per target thread (the few most recent targets).
struct Outbox_s
{
  struct Open_s
  {
    int64_t nThreadID;
    Parcel_s *pParcel;
  };
  Open_s aOpen[4] = {};
  uint32_t uNext = 0;
  uint64_t uParcelSends = 0; // parcel messages this thread sent

  ~Outbox_s()
  {
    for (Open_s &r : aOpen)
      if (r.pParcel) r.pParcel->Release();
  }
  // Messages of other kinds this thread has sent.
  uint64_t OtherSends() const { return OzmVFS_GetSendCount() - uParcelSends; }
};

thread_local Outbox_s t_oOutbox;

void Refuse(const char *szWhy)
{
  OzmLog_c::Message(4, "OzmLib", "Refused a local object record: %s\n", szWhy);
}

// The message of a parcel is sent from one block per thread: the message copies it.
struct MessageBlock_s
{
  OzmObjPostMessage_s oMessage{};
  OzmBLOBData_c *pBlock = new OzmBLOBData_c("OzmObjPostMessage_s", &oMessage, sizeof(oMessage));
  ~MessageBlock_s() { pBlock->Release(); }
};

// Parcels whose target thread is gone: their messages went with the thread's queue, or were dropped for
// lack of a thread. They become orphans.
void SweepGoneThreads()
{
  InFlight_s &r = InFlight();
  Vec<int64_t> lcThreads;
  {
    OzmScopedLock oLock(r.oMutex, c_szSource, __LINE__);
    for (const InFlight_s::Slot_s &rSlot : r.lcSlots)
      if (rSlot.nPostID) lcThreads.push_back(rSlot.pParcel->nTargetThreadID);
  }
  std::sort(lcThreads.begin(), lcThreads.end());
  lcThreads.erase(std::unique(lcThreads.begin(), lcThreads.end()), lcThreads.end());
  Vec<int64_t> lcGone;
  for (int64_t nThread : lcThreads)
    if (!OzmVFS_IsLocalThread(nThread)) lcGone.push_back(nThread);
  if (lcGone.empty()) return;
  OzmScopedLock oLock(r.oMutex, c_szSource, __LINE__);
  Vec<int64_t> lcParcels;
  for (const InFlight_s::Slot_s &rSlot : r.lcSlots)
    if (rSlot.nPostID && std::binary_search(lcGone.begin(), lcGone.end(), rSlot.pParcel->nTargetThreadID))
      lcParcels.push_back(rSlot.nPostID);
  for (int64_t nID : lcParcels)
    r.lcOrphans.push_back(r.Take(nID));
  r.nOrphans.store((int32_t)r.lcOrphans.size(), std::memory_order_release);
}

// Deletes one posted object (with its subtree) in the calling thread, and the post's reference with it.
void FreePostedObj(OzmObj_c *pObj)
{
  if (!pObj) return;
  OzmObj_AttachPostedTree(pObj);
  pObj->Release(); // the post's reference, the last one: the object is deleted with it
}

void FreeEntries(const OzmObjPostEntryList_c &rList)
{
  for (int32_t i = 0; i < rList.GetCount(); ++i) {
    const OzmObjPostEntryList_c::Entry_s &rEntry = rList.Get(i);
    FreePostedObj(rEntry.pObj);
    if (rEntry.pSubList) FreeEntries(*rEntry.pSubList);
  }
}

// The container of the target that a member names; null names the child list.
OzmStrongObjRefContainer_c *ContainerOfMember(OzmObj_c *pTarget, const OzmSubObjType_c *pMember)
{
  if (!pMember) return &pTarget->GetChildren();
  for (int32_t c = 0; c < pTarget->GetObjRefContainerCount(); ++c)
    if (pTarget->GetObjRefContainerDescriptor(c) == pMember) return pTarget->GetObjRefContainer(c);
  return nullptr;
}

struct Receive_s
{
  OzmObjCloneMap_c *pMap;
  PostLocalOzmObjIDCollisionHandler_c *pHandler;
  int64_t nSourceScopeID;
  int64_t nTargetScopeID;
  Vec<int64_t> lcAdopted; // ids of the adopted roots, for the addition reports
};

void Adopt(Receive_s &r, OzmObj_c *pObj, OzmStrongObjRefContainer_c *pContainer)
{
  if (!pObj) return;
  if (!pContainer) {
    FreePostedObj(pObj); // nowhere to go in this target
    return;
  }
  const int64_t nOldID = pObj->oSelf;
  // The object may be gone when adoption returns: only its planned id is used afterwards.
  if (OzmObj_AdoptPostedObj(pObj, pContainer, *r.pMap, r.nSourceScopeID, r.nTargetScopeID, r.pHandler))
    r.lcAdopted.push_back(r.pMap->MapID(nOldID));
}

void AdoptEntries(Receive_s &r, OzmObj_c *pTarget, const OzmObjPostEntryList_c &rList)
{
  for (int32_t i = 0; i < rList.GetCount(); ++i) {
    const OzmObjPostEntryList_c::Entry_s &rEntry = rList.Get(i);
    OzmStrongObjRefContainer_c *pContainer =
        pTarget && rEntry.nContainerPosition >= 0 &&
                rEntry.nContainerPosition < pTarget->GetObjRefContainerCount()
            ? pTarget->GetObjRefContainer(rEntry.nContainerPosition)
            : nullptr;
    if (pContainer && pContainer->IsSingleton()) {
      if (rEntry.pSubList) AdoptEntries(r, pContainer->GetFirst(), *rEntry.pSubList);
      FreePostedObj(rEntry.pObj);
      continue;
    }
    Adopt(r, rEntry.pObj, pContainer);
    if (rEntry.pSubList) FreeEntries(*rEntry.pSubList);
  }
}

void ReportAdded(OzmObj_c *pObj)
{
  const int32_t n = OzmObj_CountDescendants(pObj) + 1;
  Vec<int64_t> lcIDs;
  {
    Vec<OzmObj_c *> lcTree((size_t)n);
    const int32_t nGot = OzmObj_CollectDescendants(pObj, lcTree.data(), n, true);
    for (int32_t i = 0; i < nGot; ++i)
      lcIDs.push_back(lcTree[i]->oSelf);
  }
  for (int64_t nID : lcIDs)
    if (OzmObj_c *p = OzmObj_GetOzmObjByID(nID))
      if (OzmStrongObjRefContainer_c *pContainer = p->GetContainerList()) pContainer->OnObjAdded(p);
}

// The objects of a tree, parents before children and children before parents, from one enumeration of
// their containers.
void CollectTree(OzmObj_c *pObj, OzmGrowingList_tc<OzmObj_c *, int32_t, 8> &rParentsFirst,
                 OzmGrowingList_tc<OzmObj_c *, int32_t, 8> &rChildrenFirst)
{
  rParentsFirst.Append(pObj);
  for (int32_t c = 0, nContainers = pObj->GetObjRefContainerCount(); c < nContainers; ++c) {
    OzmStrongObjRefContainer_c *pList = pObj->GetObjRefContainer(c);
    for (int32_t i = 0; i < pList->GetNumObjs(); ++i)
      CollectTree(pList->GetObjAt(i), rParentsFirst, rChildrenFirst);
  }
  rChildrenFirst.Append(pObj);
}

// A posted event context keeps its ids; one that is taken here (an object made from text may carry the
// id of the context it was written from) gets a fresh one, so that the inbox finds it by id. Then the tree
// enters this thread's lists and id table, children first (as OzmObj_AttachPostedTree enters it).
void AttachPostedContext(OzmObj_c *pContext)
{
  if (!pContext->HasObjRefChildren()) {
    if (OzmObj_GetOzmObjByID(pContext->oSelf)) pContext->oSelf = OzmObj_GetUniqueOzmObjID(1);
    if (pContext->nThreadListIndex < 0) OzmObjList_AddObj(pContext);
    if (!OzmObj_GetOzmObjByID(pContext->oSelf)) OzmObjList_InsertID(pContext);
    return;
  }
  OzmGrowingList_tc<OzmObj_c *, int32_t, 8> lcParentsFirst("AttachPostedContext");
  OzmGrowingList_tc<OzmObj_c *, int32_t, 8> lcChildrenFirst("AttachPostedContext");
  CollectTree(pContext, lcParentsFirst, lcChildrenFirst);
  for (int32_t i = 0; i < lcParentsFirst.GetCount(); ++i)
    if (OzmObj_GetOzmObjByID(lcParentsFirst[i]->oSelf))
      lcParentsFirst[i]->oSelf = OzmObj_GetUniqueOzmObjID(1);
  for (int32_t i = 0; i < lcChildrenFirst.GetCount(); ++i) {
    OzmObj_c *pObj = lcChildrenFirst[i];
    if (pObj->nThreadListIndex < 0) OzmObjList_AddObj(pObj);
    if (!OzmObj_GetOzmObjByID(pObj->oSelf)) OzmObjList_InsertID(pObj);
  }
}

} // namespace

uint64_t OzmObjPost_GetProcessToken()
{
  static const uint64_t s_uToken = [] {
    std::random_device oDevice;
    uint64_t u = ((uint64_t)oDevice() << 32) ^ oDevice();
    u ^= (uint64_t)std::chrono::steady_clock::now().time_since_epoch().count() * 0x9E3779B97F4A7C15ull;
    u ^= (uint64_t)getpid() << 17;
    return u ? u : 0x5A5A5A5A5A5A5A5Aull;
  }();
  return s_uToken;
}

bool OzmObjPost_IsThread(int64_t nThreadID)
{
  return nThreadID == -1 || OzmObj_IsLocalThreadID(nThreadID) || OzmVFS_IsLocalThread(nThreadID);
}

bool OzmPostedObjs_IsPostedObjs(const void *pData, uint32_t uLength)
{
  if (!pData || uLength < sizeof(uint64_t)) return false;
  uint64_t uMarker;
  memcpy(&uMarker, pData, sizeof(uMarker));
  return uMarker == kOzmVFSGenericThread_LocalObjectMarker;
}

void OzmObjPost_Deliver(OzmObjPostRecord_s *pRecord)
{
  if (!pRecord) return;
  if (pRecord->nTargetThreadID == -1 || OzmObj_IsLocalThreadID(pRecord->nTargetThreadID)) {
    if (!OzmPostedObjs_Receive(pRecord)) {
      OzmObjPost_FreeRecord(pRecord);
      return;
    }
    delete pRecord;
    return;
  }
  // A message that would be dropped leaves nothing behind.
  if (OzmVFS_IsShuttingDown()) {
    OzmObjPost_FreeRecord(pRecord);
    return;
  }
  InFlight_s &r = InFlight();
  const int64_t nTarget = pRecord->nTargetThreadID;
  Outbox_s &rOutbox = t_oOutbox;
  r.nPosts.fetch_add(1, std::memory_order_relaxed);
  Outbox_s::Open_s *pOpen = nullptr;
  Parcel_s *pParcel = nullptr;
  const Parcel_s::Post_s oPost = Parcel_s::Post_s::Of(pRecord);
  // A parcel whose thread may have left meanwhile (its message gone with the thread's queue) takes no more
  // posts, also when a new thread of the same id has come.
  const uint32_t uMembership = OzmVFSThreadManager_c::Get().GetMembershipStamp();
  // A record whose post goes by value is no longer needed once the post is in a parcel.
  auto fnPosted = [&] {
    if (!oPost.pRecord) delete pRecord;
  };
  for (Outbox_s::Open_s &rOpen : rOutbox.aOpen)
    if (rOpen.pParcel && rOpen.nThreadID == nTarget) {
      pParcel = rOpen.pParcel;
      if (pParcel->uOtherSends == rOutbox.OtherSends() && pParcel->uMembership == uMembership &&
          pParcel->TryAdd(oPost)) {
        fnPosted();
        return;
      }
      pOpen = &rOpen;
      break;
    }
  if (pParcel && pParcel->IsOnlyHeldBySender())
    pParcel->Reuse(pRecord->nPostID);
  else {
    if (pParcel) pParcel->Release();
    if (!pOpen)
      for (Outbox_s::Open_s &rOpen : rOutbox.aOpen)
        if (!rOpen.pParcel) {
          pOpen = &rOpen;
          break;
        }
    if (!pOpen) {
      pOpen = &rOutbox.aOpen[rOutbox.uNext++ % (sizeof(rOutbox.aOpen) / sizeof(rOutbox.aOpen[0]))];
      pOpen->pParcel->Release();
    }
    pParcel = new Parcel_s(pRecord->nPostID, nTarget);
  }
  pParcel->TryAdd(oPost);
  pParcel->uMembership = uMembership;
  fnPosted();
  {
    OzmScopedLock oLock(r.oMutex, c_szSource, __LINE__);
    r.Insert(pParcel->nID, pParcel);
  }
  *pOpen = {nTarget, pParcel};
  static thread_local MessageBlock_s t_oBlock;
  t_oBlock.oMessage = {kOzmVFSGenericThread_LocalObjectMarker, OzmObjPost_GetProcessToken(), pParcel->nID,
                       oPost.nSourceThreadID};
  OzmVFS_SendMessage(nTarget, oPost.nTargetID, t_oBlock.pBlock, nullptr);
  ++rOutbox.uParcelSends;
  pParcel->uOtherSends = rOutbox.OtherSends();
}

namespace {

// Posts [uFirst, uCount) of a sealed parcel, sent again to the calling thread in a parcel of their own.
void ParkRest(const Parcel_s *pFrom, uint32_t uFirst, uint32_t uCount)
{
  Parcel_s *pRest = new Parcel_s(pFrom->aPosts[uFirst].nPostID, pFrom->nTargetThreadID);
  for (uint32_t i = uFirst; i < uCount; ++i)
    pRest->TryAdd(pFrom->aPosts[i]);
  pRest->Release(); // no sender fills it: only the in-flight table's reference stays
  InFlight_s &r = InFlight();
  {
    OzmScopedLock oLock(r.oMutex, c_szSource, __LINE__);
    r.Insert(pRest->nID, pRest);
  }
  static thread_local MessageBlock_s t_oBlock;
  t_oBlock.oMessage = {kOzmVFSGenericThread_LocalObjectMarker, OzmObjPost_GetProcessToken(), pRest->nID,
                       pRest->aPosts[0].nSourceThreadID};
  OzmVFS_SendMessage(pRest->nTargetThreadID, pRest->aPosts[0].nTargetID, t_oBlock.pBlock, nullptr);
}

} // namespace

bool OzmObjPost_TakeMessage(const uint8_t *pPayload, uint32_t uLength)
{
  if (!OzmPostedObjs_IsPostedObjs(pPayload, uLength)) {
    Refuse("no marker");
    return false;
  }
  if (uLength != sizeof(OzmObjPostMessage_s) && uLength != sizeof(OzmObjPostMessage_s) + 1) {
    Refuse("wrong length");
    return false;
  }
  OzmObjPostMessage_s oMessage;
  memcpy(&oMessage, pPayload, sizeof(oMessage));
  if (oMessage.uProcessToken != OzmObjPost_GetProcessToken()) {
    Refuse("not from this process");
    return false;
  }
  InFlight_s &r = InFlight();
  Parcel_s *pParcel = nullptr;
  {
    OzmScopedLock oLock(r.oMutex, c_szSource, __LINE__);
    const Parcel_s *pFound = r.Peek(oMessage.nPostID);
    if (pFound && OzmObj_IsLocalThreadID(pFound->nTargetThreadID)) pParcel = r.Take(oMessage.nPostID);
  }
  if (!pParcel) {
    Refuse("no such post for this thread");
    return false;
  }
  const uint32_t uCount = pParcel->Seal();
  bool isAllReceived = true;
  uint32_t i = 0;
  OzmObjPostRecord_s oScratch; // filled anew for each post that travels by value
  try {
    for (; i < uCount; ++i) {
      // The posted objects were last written by the sending thread: the next one is fetched meanwhile.
      if (i + 1 < uCount)
        if (const char *pNext = reinterpret_cast<const char *>(pParcel->aPosts[i + 1].pSingleObj))
          for (uint32_t uAt = 0; uAt < c_uPrefetchBytes; uAt += 64)
            __builtin_prefetch(pNext + uAt, 1);
      OzmObjPostRecord_s *pRecord = pParcel->aPosts[i].Record(oScratch, pParcel->nTargetThreadID);
      if (!OzmPostedObjs_Receive(pRecord)) {
        OzmObjPost_FreeRecordContents(pRecord);
        isAllReceived = false;
      }
      if (pRecord != &oScratch) delete pRecord;
    }
  } catch (...) {
    // The posts after the one whose handler threw are received later, as if each had come on its own:
    // they go on in a parcel of their own, to this thread.
    r.nPosts.fetch_sub((int32_t)i + 1, std::memory_order_relaxed);
    if (++i < uCount) ParkRest(pParcel, i, uCount);
    pParcel->Release();
    throw;
  }
  // Counted off once per parcel: the sending thread counts every post on the same line.
  r.nPosts.fetch_sub((int32_t)uCount, std::memory_order_relaxed);
  pParcel->Release();
  return isAllReceived;
}

bool OzmPostedObjs_Receive(OzmObjPostRecord_s *pRecord)
{
  if (!pRecord) return false;
  OzmObj_c *pSingle = pRecord->pSingleObj;
  const uint16_t uEC = OzmEC_c::GetStaticOzmObjType();
  if (pSingle && uEC && OzmObj_IsKindOf(pSingle, uEC)) {
    OzmEC_c *pContext = static_cast<OzmEC_c *>(pSingle);
    AttachPostedContext(pContext);
    if (!OzmObjThreadInbox_PostLocal(pContext, pContext->eOriginalEventType)) return false;
    pRecord->pSingleObj = nullptr;
    // The post's reference: the inbox holds the context now, or a copy of it that was queued instead.
    pContext->Release();
    OzmEventRelay_DropPosted(pRecord->nPostID);
    return true;
  }
  OzmObj_c *pTarget = OzmObj_GetOzmObjByID(pRecord->nTargetID);
  if (!pTarget) return false;
  const int64_t nTargetID = pTarget->oSelf;
  OzmObjHoldScope_c oTargetHold(pTarget); // a handler that throws leaves no hold behind
  OzmObj_c *pScope = pTarget->GetPersistentIDScope();
  if (!pScope && pSingle) pScope = pSingle->GetPersistentIDScope();
  OzmObjCloneMap_c oMap(pRecord->nSourceThreadID, OzmObj_GetCurrentThreadID());
  PostLocalOzmObjIDCollisionHandler_c oHandler(pTarget);
  Receive_s r{&oMap, &oHandler, pRecord->nSourceScopeID, pScope ? pScope->oSelf : -1, {}};
  if (pSingle) {
    pRecord->pSingleObj = nullptr;
    Adopt(r, pSingle, ContainerOfMember(pTarget, pRecord->pTargetMember));
  } else
    AdoptEntries(r, pTarget, pRecord->lcItems);
  OzmEventRelay_NotifyPosted(pRecord->nPostID, oMap);
  for (int64_t nID : r.lcAdopted)
    if (OzmObj_c *p = OzmObj_GetOzmObjByID(nID)) ReportAdded(p);
  // Discarded objects were never inserted: they still carry the post's reference.
  for (int32_t i = 0; i < oHandler.GetLeftovers().GetCount(); ++i)
    if (OzmObj_c *p = OzmObj_GetOzmObjByID(oHandler.GetLeftovers()[i])) p->Release();
  const bool isTargetAlive = oTargetHold.Unhold() && OzmObj_GetOzmObjByID(nTargetID) == pTarget;
  if (isTargetAlive && OzmECObjectsPosted_c::GetStaticOzmObjType()) {
    OzmECObjectsPosted_c oPosted;
    oPosted.oPostObjectsID = pRecord->nPostID;
    OzmEC_c::TriggerOnTarget(&oPosted, pTarget, 1);
    if (OzmObj_GetOzmObjByID(nTargetID) == pTarget) pTarget->BubbleEventToParent(pTarget, &oPosted);
  }
  return true;
}

void OzmObjPost_FreeRecordContents(OzmObjPostRecord_s *pRecord)
{
  if (!pRecord) return;
  OzmEventRelay_DropPosted(pRecord->nPostID);
  FreePostedObj(pRecord->pSingleObj);
  pRecord->pSingleObj = nullptr;
  FreeEntries(pRecord->lcItems);
}

void OzmObjPost_FreeRecord(OzmObjPostRecord_s *pRecord)
{
  if (!pRecord) return;
  OzmObjPost_FreeRecordContents(pRecord);
  delete pRecord;
}

void OzmObjPost_FreeOrphans()
{
  InFlight_s &r = InFlight();
  if (r.nInFlight.load(std::memory_order_relaxed) > 0) {
    const uint32_t uNow = ozm::GetTimeMs();
    uint32_t uLast = r.uLastSweep.load(std::memory_order_relaxed);
    if (uNow - uLast >= (uint32_t)c_nSweepIntervalMs && r.uLastSweep.compare_exchange_strong(uLast, uNow))
      SweepGoneThreads();
  }
  if (r.nOrphans.load(std::memory_order_acquire) == 0 || !OzmObj_HasObjTable()) return;
  Vec<Parcel_s *> lcOrphans;
  {
    OzmScopedLock oLock(r.oMutex, c_szSource, __LINE__);
    lcOrphans.swap(r.lcOrphans);
    r.nOrphans.store(0, std::memory_order_release);
  }
  for (Parcel_s *pParcel : lcOrphans) {
    const uint32_t uCount = pParcel->Seal();
    for (uint32_t i = 0; i < uCount; ++i) {
      pParcel->FreePost(i);
      r.nPosts.fetch_sub(1, std::memory_order_relaxed);
    }
    pParcel->Release();
  }
}

int32_t OzmObjPost_GetInFlightCount()
{
  return InFlight().nPosts.load(std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------------------------------------
// Collisions

int64_t PostLocalOzmObjIDCollisionHandler_c::Resolve(OzmObj_c *, int64_t nCollidingID)
{
  const uint16_t uType = OzmECResolveIDConflict_c::GetStaticOzmObjType();
  if (!uType || !OzmObjType_GetObjType(uType)) return -1;
  OzmObj_c *pObj = OzmObj_Create(nullptr, uType);
  if (!pObj) return -1;
  OzmECResolveIDConflict_c *pContext = static_cast<OzmECResolveIDConflict_c *>(pObj);
  const int64_t nContextID = pContext->oSelf;
  pContext->oConflictingScopedID = nCollidingID;
  if (pContext->oNewScopedID == -1) pContext->oNewScopedID = OzmObj_GetUniqueOzmObjID(1);
  OzmObj_Hold(pContext);
  OzmEC_c::TriggerOnTarget(pContext, m_pTarget, 1);
  m_pTarget->BubbleEventToParent(m_pTarget, pContext);
  const int32_t eMethod = pContext->eResolveMethod;
  int64_t nNewID = pContext->oNewScopedID;
  if (OzmObj_Unhold(pContext) && OzmObj_GetOzmObjByID(nContextID) == pContext)
    OzmObj_DeleteOzmObj(pContext, 0);
  if (nNewID == -1 || (eMethod != eOzmResolveIDConflictDiscardExistingObject && OzmObj_GetOzmObjByID(nNewID)))
    nNewID = OzmObj_GetUniqueOzmObjID(1); // a handler's id must be free too
  switch (eMethod) {
  case eOzmResolveIDConflictUseNewID:
    return nNewID;
  case eOzmResolveIDConflictDiscardExistingObject:
    OzmObj_DeleteOzmObjByID(nCollidingID, 1);
    // An object that would not go leaves its id taken: the posted one takes the new id then.
    return OzmObj_GetOzmObjByID(nCollidingID) ? nNewID : nCollidingID;
  default:
    m_loLeftovers.Append(nNewID);
    return nNewID;
  }
}

bool PostLocalOzmObjIDCollisionHandler_c::IsDiscarded(int64_t nID) const
{
  for (int32_t i = 0; i < m_loLeftovers.GetCount(); ++i)
    if (m_loLeftovers[i] == nID) return true;
  return false;
}
