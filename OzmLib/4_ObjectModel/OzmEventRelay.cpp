#include "4_ObjectModel/OzmEventRelay.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"
#include "2_OzmVFS/OzmMutex.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmECPost.h"
#include "4_ObjectModel/OzmECSubscribe.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjCloneMap.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"

static const char *const c_szSource = "4_ObjectModel\\OzmEventRelay";

namespace {

template <typename T> using Vec = std::vector<T, OzmMemAllocator_tc<T>>;

constexpr int32_t c_nMaxTypeChain = 104;
constexpr uint64_t c_uKeyMask = (uint64_t)OZMEVENTRELAY_INDEX_SIZE - 1;

// The subscriptions filed under one key of an (event, phase) list.
struct Entry_s
{
  int64_t nKey = 0;
  Vec<OzmEventRelayInfo_c> lcRecords; // sorted: higher priority first, then ascending stamp
  int32_t nNext = -1;
  int32_t nPrev = -1;
  int32_t nRefCount = 1; // the list's own reference while records exist, plus one per walking delivery
  int32_t nWalking = 0;
  uint32_t uRecordChanges = 0;
};

struct EntryList_s
{
  EntryList_s()
  {
    pnHeads = static_cast<int32_t *>(OzmMem_MallocFn(sizeof(int32_t) * OZMEVENTRELAY_INDEX_SIZE));
    std::fill(pnHeads, pnHeads + OZMEVENTRELAY_INDEX_SIZE, -1);
  }
  ~EntryList_s() { OzmMem_FreeFn(pnHeads); }
  EntryList_s(const EntryList_s &) = delete;
  EntryList_s &operator=(const EntryList_s &) = delete;

  Vec<Entry_s> lcEntries;
  int32_t *pnHeads;
  uint32_t uChanges = 0; // entries added or removed
};

} // namespace

struct OzmEventRelayTable_s
{
  int32_t nSequence = 1;
  EntryList_s *apLists[OZMEVENTTYPE_CAPACITY][2] = {};
};

namespace {

thread_local OzmEventRelayTable_s *t_pTable = nullptr;
std::atomic<OzmEventRelayTable_s *> g_pFallback{nullptr};
// Set when the first relay table is made: until then the relay is not started, and the notifications of
// event dispatch end at once, uncounted.
std::atomic<bool> g_isStarted{false};

// The notification count, kept per thread (deliveries on every thread would otherwise all write one line)
// and summed when read; a thread that ends leaves its count behind.
struct NotificationCounters_s
{
  std::mutex oMutex;
  std::vector<const std::atomic<int64_t> *> vLive;
  int64_t nEnded = 0;
};

NotificationCounters_s &NotificationCounters()
{
  static NotificationCounters_s *s_pCounters = new NotificationCounters_s; // threads may end after exit
  return *s_pCounters;
}

struct ThreadNotifications_s
{
  ThreadNotifications_s()
  {
    NotificationCounters_s &r = NotificationCounters();
    std::lock_guard<std::mutex> oLock(r.oMutex);
    r.vLive.push_back(&nCount);
  }
  ~ThreadNotifications_s()
  {
    NotificationCounters_s &r = NotificationCounters();
    std::lock_guard<std::mutex> oLock(r.oMutex);
    r.nEnded += nCount.load(std::memory_order_relaxed);
    r.vLive.erase(std::find(r.vLive.begin(), r.vLive.end(), &nCount));
  }
  void Add() { nCount.store(nCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
  std::atomic<int64_t> nCount{0}; // written by its thread only
};
thread_local ThreadNotifications_s t_oNotifications;

std::atomic<int32_t> g_nActive{0};
std::atomic<int32_t> g_nActiveMax{0};

// Subscriptions of posted objects, waiting for the receiving thread.
typedef Vec<OzmEventRelayInfo_c> PostedList_t;
typedef std::map<int64_t, PostedList_t, std::less<int64_t>,
                 OzmMemAllocator_tc<std::pair<const int64_t, PostedList_t>>>
    PostedMap_t;

OzmMutex &PostedMutex()
{
  static OzmMutex *s_pMutex = new OzmMutex("OzmEventRelay_mapPostIDToEventRelay_Mutex");
  return *s_pMutex;
}

PostedMap_t &PostedMap()
{
  static PostedMap_t *s_pMap = new PostedMap_t; // lives to the end of the process
  return *s_pMap;
}

// Entries of the post-id map, written under its mutex: a post whose objects held no subscriptions finds the
// map empty without the lock.
std::atomic<int32_t> g_nPostedEntries{0};

void CountPostedEntries()
{
  g_nPostedEntries.store((int32_t)PostedMap().size(), std::memory_order_release);
}

OzmEventRelayTable_s *Table()
{
  return t_pTable ? t_pTable : g_pFallback.load(std::memory_order_acquire);
}

int64_t CurrentThread()
{
  return OzmObj_GetCurrentThreadID();
}

bool IsSameOrder(const OzmEventRelayInfo_c &a, const OzmEventRelayInfo_c &b)
{
  return a.nPriority > b.nPriority || (a.nPriority == b.nPriority && a.nStamp < b.nStamp);
}

int64_t KeyOf(const OzmEventRelayInfo_c &r)
{
  if (r.nObservedObjID != -1) return r.nObservedObjID;
  if (r.uObservedType != 0) return r.uObservedType;
  return OZMEVENTRELAY_KEY_EVERY_OBJECT;
}

int32_t FindEntry(const EntryList_s &rList, int64_t nKey)
{
  for (int32_t i = rList.pnHeads[(uint64_t)nKey & c_uKeyMask]; i >= 0; i = rList.lcEntries[i].nNext)
    if (rList.lcEntries[i].nKey == nKey) return i;
  return -1;
}

int32_t CreateEntry(EntryList_s &rList, int64_t nKey)
{
  const int32_t nIndex = (int32_t)rList.lcEntries.size();
  rList.lcEntries.emplace_back();
  Entry_s &rEntry = rList.lcEntries.back();
  rEntry.nKey = nKey;
  int32_t &rHead = rList.pnHeads[(uint64_t)nKey & c_uKeyMask];
  rEntry.nNext = rHead;
  if (rHead >= 0) rList.lcEntries[rHead].nPrev = nIndex;
  rHead = nIndex;
  ++rList.uChanges;
  return nIndex;
}

void RemoveEntry(EntryList_s &rList, int32_t nIndex)
{
  Vec<Entry_s> &rEntries = rList.lcEntries;
  {
    Entry_s &rEntry = rEntries[nIndex];
    if (rEntry.nPrev >= 0)
      rEntries[rEntry.nPrev].nNext = rEntry.nNext;
    else
      rList.pnHeads[(uint64_t)rEntry.nKey & c_uKeyMask] = rEntry.nNext;
    if (rEntry.nNext >= 0) rEntries[rEntry.nNext].nPrev = rEntry.nPrev;
  }
  const int32_t nLast = (int32_t)rEntries.size() - 1;
  if (nIndex != nLast) {
    rEntries[nIndex] = std::move(rEntries[nLast]);
    Entry_s &rMoved = rEntries[nIndex];
    if (rMoved.nPrev >= 0)
      rEntries[rMoved.nPrev].nNext = nIndex;
    else
      rList.pnHeads[(uint64_t)rMoved.nKey & c_uKeyMask] = nIndex;
    if (rMoved.nNext >= 0) rEntries[rMoved.nNext].nPrev = nIndex;
  }
  rEntries.pop_back();
  ++rList.uChanges;
}

void DropEntryRef(EntryList_s &rList, int32_t nIndex)
{
  if (--rList.lcEntries[nIndex].nRefCount <= 0) RemoveEntry(rList, nIndex);
}

int32_t FindRecord(const Entry_s &rEntry, const OzmEventRelayInfo_c &rRecord)
{
  for (size_t i = 0; i < rEntry.lcRecords.size(); ++i)
    if (rEntry.lcRecords[i].IsSameSubscription(rRecord)) return (int32_t)i;
  return -1;
}

// Enters a record (nCount times) under its key.
void AddRecord(EntryList_s &rList, const OzmEventRelayInfo_c &rRecord)
{
  const int64_t nKey = KeyOf(rRecord);
  int32_t nIndex = FindEntry(rList, nKey);
  if (nIndex < 0) nIndex = CreateEntry(rList, nKey);
  Entry_s &rEntry = rList.lcEntries[nIndex];
  // The last record went during a delivery that still walks the entry: the list takes its reference again.
  if (rEntry.nRefCount == 1 && rEntry.nWalking > 0) rEntry.nRefCount = 2;
  const int32_t nFound = FindRecord(rEntry, rRecord);
  if (nFound >= 0)
    rEntry.lcRecords[nFound].nCount += rRecord.nCount;
  else {
    auto it = std::upper_bound(rEntry.lcRecords.begin(), rEntry.lcRecords.end(), rRecord, IsSameOrder);
    rEntry.lcRecords.insert(it, rRecord);
  }
  ++rEntry.uRecordChanges;
}

EntryList_s *GetList(OzmEventRelayTable_s *pTable, uint16_t uEventType, int32_t nPhase, bool isCreate)
{
  if (!pTable || uEventType >= OZMEVENTTYPE_CAPACITY) return nullptr;
  EntryList_s *&rpList = pTable->apLists[uEventType][nPhase ? 1 : 0];
  if (!rpList && isCreate) rpList = new EntryList_s;
  return rpList;
}

OzmEventRelayInfo_c BuildRecord(const OzmObj_c *pObserved, int64_t nObservedID, uint16_t uObservedType,
                                uint16_t uEventType, int32_t nPhase, const OzmObj_c *pSubscriber,
                                int64_t nSubscriberThreadID, int64_t nSubscriberObjID,
                                uint16_t uRelayTargetType, int32_t nPriority)
{
  OzmEventRelayInfo_c r;
  if (pObserved)
    r.nObservedObjID = pObserved->oSelf;
  else if (nObservedID != -1)
    r.nObservedObjID = nObservedID;
  else
    r.uObservedType = uObservedType;
  if (pSubscriber)
    r.gSubscriber.Set(CurrentThread(), pSubscriber->oSelf);
  else if (nSubscriberObjID == -1)
    r.uRelayTargetType = uRelayTargetType;
  else
    r.gSubscriber.Set(nSubscriberThreadID == -1 ? CurrentThread() : nSubscriberThreadID, nSubscriberObjID);
  r.uEventType = uEventType;
  r.isBefore = nPhase ? 1 : 0;
  if (nPriority == 0) nPriority = r.nObservedObjID != -1 ? -1 : (r.uObservedType != 0 ? -2 : -3);
  r.nPriority = nPriority;
  return r;
}

int32_t SubscribeRecord(OzmEventRelayTable_s *pTable, OzmEventRelayInfo_c oRecord)
{
  EntryList_s *pList = GetList(pTable, oRecord.uEventType, oRecord.isBefore, true);
  if (!pList) return g_nActiveMax.load(std::memory_order_relaxed);
  oRecord.nStamp = pTable->nSequence++;
  AddRecord(*pList, oRecord);
  const int32_t nActive = g_nActive.fetch_add(oRecord.nCount, std::memory_order_relaxed) + oRecord.nCount;
  int32_t nMax = g_nActiveMax.load(std::memory_order_relaxed);
  while (nActive > nMax && !g_nActiveMax.compare_exchange_weak(nMax, nActive, std::memory_order_relaxed)) {
  }
  return std::max(nActive, nMax);
}

// Removes nTimes counts of the subscription.
void UnsubscribeRecord(OzmEventRelayTable_s *pTable, const OzmEventRelayInfo_c &rRecord, int32_t nTimes)
{
  EntryList_s *pList = GetList(pTable, rRecord.uEventType, rRecord.isBefore, false);
  if (!pList) return;
  ++pTable->nSequence;
  const int32_t nIndex = FindEntry(*pList, KeyOf(rRecord));
  if (nIndex >= 0) {
    Entry_s &rEntry = pList->lcEntries[nIndex];
    const int32_t nFound = FindRecord(rEntry, rRecord);
    if (nFound >= 0) {
      OzmEventRelayInfo_c &rLive = rEntry.lcRecords[nFound];
      rLive.nCount -= nTimes;
      if (rLive.nCount <= 0) {
        rEntry.lcRecords.erase(rEntry.lcRecords.begin() + nFound);
        ++rEntry.uRecordChanges;
        if (rEntry.lcRecords.empty()) DropEntryRef(*pList, nIndex);
      }
    }
  }
  g_nActive.fetch_sub(nTimes, std::memory_order_relaxed);
}

// A copy of an entry's records without a heap call for the usual few.
class RecordCopy_c
{
public:
  explicit RecordCopy_c(const Vec<OzmEventRelayInfo_c> &rRecords) : m_nCount((int32_t)rRecords.size())
  {
    m_pItems = m_nCount <= c_nInline ? m_aInline : new OzmEventRelayInfo_c[m_nCount];
    std::copy(rRecords.begin(), rRecords.end(), m_pItems);
  }
  ~RecordCopy_c()
  {
    if (m_pItems != m_aInline) delete[] m_pItems;
  }
  RecordCopy_c(const RecordCopy_c &) = delete;
  RecordCopy_c &operator=(const RecordCopy_c &) = delete;
  int32_t GetCount() const { return m_nCount; }
  const OzmEventRelayInfo_c &operator[](int32_t i) const { return m_pItems[i]; }

private:
  static constexpr int32_t c_nInline = 8;
  OzmEventRelayInfo_c m_aInline[c_nInline];
  OzmEventRelayInfo_c *m_pItems;
  int32_t m_nCount;
};

// A copy of the context goes to a subscriber of another thread, always as text: the context stays with
// this delivery. It travels under a fresh id; its own id and targets come back afterwards.
void PostToOtherThread(OzmEC_c *pContext, const OzmFullObjID_g &gSubscriber, uint16_t uEvent)
{
  const int64_t nOwnID = pContext->oSelf;
  const OzmFullObjID_g gCurrent = pContext->gCurrentTarget;
  const OzmFullObjID_g gNonPropagated = pContext->gNonPropagatedTarget;
  pContext->SetOzmObjID(OzmObj_GetUniqueOzmObjID(1), false, 0, nullptr);
  pContext->gCurrentTarget = gSubscriber;
  if (pContext->gNonPropagatedTarget.nObjID == -1) pContext->gNonPropagatedTarget = gSubscriber;
  OzmEvent_PostAsText(gSubscriber.nThreadID, gSubscriber.nObjID, uEvent, pContext, nullptr);
  pContext->SetOzmObjID(nOwnID, false, 0, nullptr);
  pContext->gCurrentTarget = gCurrent;
  pContext->gNonPropagatedTarget = gNonPropagated;
}

void DeliverToSubscriber(const OzmEventRelayInfo_c &rRecord, uint16_t uEvent, OzmEC_c *pContext)
{
  const int32_t nSavedLevel = pContext ? pContext->nRelayLevel : 0;
  if (pContext) pContext->nRelayLevel = nSavedLevel + 1;
  const int64_t nThread = rRecord.gSubscriber.nThreadID;
  if (nThread != -1 && nThread != CurrentThread()) {
    // Nothing can travel without a context.
    if (pContext) PostToOtherThread(pContext, rRecord.gSubscriber, uEvent);
  } else if (rRecord.gSubscriber.nObjID == -1)
    OzmObj_TriggerTypeEvent(rRecord.uRelayTargetType, uEvent, pContext, 1);
  else if (OzmObj_c *pSubscriber = OzmObj_GetOzmObjByID(rRecord.gSubscriber.nObjID))
    OzmObj_TriggerEventAllLevels(pSubscriber, uEvent, pContext, 1);
  if (pContext) pContext->nRelayLevel = nSavedLevel;
}

void DeliverEntry(EntryList_s &rList, int64_t nKey, int64_t nObjID, uint16_t uTypeID, uint16_t uEvent,
                  OzmEC_c *pContext)
{
  int32_t nIndex = FindEntry(rList, nKey);
  if (nIndex < 0) return;
  {
    Entry_s &rEntry = rList.lcEntries[nIndex];
    ++rEntry.nRefCount;
    ++rEntry.nWalking;
  }
  uint32_t uListChanges = rList.uChanges;
  const uint32_t uRecordChanges = rList.lcEntries[nIndex].uRecordChanges;
  const RecordCopy_c oRecords(rList.lcEntries[nIndex].lcRecords);
  for (int32_t i = 0; i < oRecords.GetCount(); ++i) {
    if (pContext && pContext->isEventHandled) break;
    const OzmEventRelayInfo_c &rRecord = oRecords[i];
    const Entry_s &rEntry = rList.lcEntries[nIndex];
    if (rEntry.uRecordChanges != uRecordChanges && FindRecord(rEntry, rRecord) < 0) continue;
    const bool isMatch =
        rRecord.nObservedObjID != -1
            ? rRecord.nObservedObjID == nObjID
            : rRecord.uObservedType == 0 || OzmObjType_IsKindOf(uTypeID, rRecord.uObservedType);
    if (!isMatch) continue;
    DeliverToSubscriber(rRecord, uEvent, pContext);
    if (rList.uChanges != uListChanges) {
      // Entries came or went: this one may have moved.
      nIndex = FindEntry(rList, nKey);
      if (nIndex < 0) return;
      uListChanges = rList.uChanges;
    }
  }
  --rList.lcEntries[nIndex].nWalking;
  DropEntryRef(rList, nIndex);
}

void CollectRoots(OzmObj_c *pObj, bool isContentsOnly, Vec<OzmObj_c *> &rRoots)
{
  if (!isContentsOnly) {
    if (pObj->GetParentObj()) rRoots.push_back(pObj);
    return;
  }
  for (int32_t c = 0; c < pObj->GetObjRefContainerCount(); ++c) {
    OzmStrongObjRefContainer_c *pList = pObj->GetObjRefContainer(c);
    if (pList->IsSingleton()) {
      // The object of a single slot stays; the objects of its containers go.
      if (OzmObj_c *pHeld = pList->GetFirst())
        for (int32_t d = 0; d < pHeld->GetObjRefContainerCount(); ++d) {
          OzmStrongObjRefContainer_c *pInner = pHeld->GetObjRefContainer(d);
          for (int32_t i = 0; i < pInner->GetNumObjs(); ++i)
            rRoots.push_back(pInner->GetObjAt(i));
        }
      continue;
    }
    for (int32_t i = 0; i < pList->GetNumObjs(); ++i)
      rRoots.push_back(pList->GetObjAt(i));
  }
}

void DestroyTable(OzmEventRelayTable_s *pTable)
{
  for (auto &rLists : pTable->apLists)
    for (EntryList_s *&rpList : rLists) {
      if (!rpList) continue;
      for (const Entry_s &rEntry : rpList->lcEntries)
        for (const OzmEventRelayInfo_c &rRecord : rEntry.lcRecords)
          g_nActive.fetch_sub(rRecord.nCount, std::memory_order_relaxed);
      delete rpList;
      rpList = nullptr;
    }
  delete pTable;
}

} // namespace

bool OzmEventRelayInfo_c::IsSameSubscription(const OzmEventRelayInfo_c &rOther) const
{
  return nObservedObjID == rOther.nObservedObjID && uObservedType == rOther.uObservedType &&
         uEventType == rOther.uEventType && isBefore == rOther.isBefore &&
         uRelayTargetType == rOther.uRelayTargetType && gSubscriber.IsEqual(rOther.gSubscriber, true);
}

// ---------------------------------------------------------------------------------------------------------
// Core

int32_t OzmEventRelay_Subscribe(OzmObj_c *pObserved, int64_t nObservedID, uint16_t uObservedType,
                                uint16_t uEventType, int32_t nPhase, OzmObj_c *pSubscriber,
                                int64_t nSubscriberThreadID, int64_t nSubscriberObjID,
                                uint16_t uRelayTargetType, const char *, int32_t nPriority)
{
  return SubscribeRecord(Table(),
                         BuildRecord(pObserved, nObservedID, uObservedType, uEventType, nPhase, pSubscriber,
                                     nSubscriberThreadID, nSubscriberObjID, uRelayTargetType, nPriority));
}

void OzmEventRelay_Unsubscribe(OzmObj_c *pObserved, int64_t nObservedID, uint16_t uObservedType,
                               uint16_t uEventType, int32_t nPhase, OzmObj_c *pSubscriber,
                               int64_t nSubscriberThreadID, int64_t nSubscriberObjID,
                               uint16_t uRelayTargetType, int32_t nPriority)
{
  UnsubscribeRecord(Table(),
                    BuildRecord(pObserved, nObservedID, uObservedType, uEventType, nPhase, pSubscriber,
                                nSubscriberThreadID, nSubscriberObjID, uRelayTargetType, nPriority),
                    1);
}

void OzmEventRelay_Deliver(int64_t nObjID, uint16_t uTypeID, uint16_t uEventType, OzmEC_c *pContext,
                           int32_t nPhase)
{
  if (!g_isStarted.load(std::memory_order_relaxed)) [[unlikely]]
    return;
  t_oNotifications.Add();
  EntryList_s *pList = GetList(Table(), uEventType, nPhase, false);
  if (!pList) return;
  if (nObjID != -1 && pContext) pContext->gOriginalTarget.Set(CurrentThread(), nObjID);
  const OzmEventType_c *pEvent = OzmEventType_GetRecord(uEventType);
  const uint16_t uDeliver =
      pEvent && !pEvent->isRelay ? OzmEventType_GetRelayEventType(uEventType) : uEventType;
  DeliverEntry(*pList, OZMEVENTRELAY_KEY_EVERY_OBJECT, nObjID, uTypeID, uDeliver, pContext);
  uint16_t auChain[c_nMaxTypeChain];
  int32_t nChain = 0;
  for (uint16_t uType = uTypeID; uType != 0 && nChain < c_nMaxTypeChain;) {
    auChain[nChain++] = uType;
    const OzmObjType_c *pType = OzmObjType_GetObjType(uType);
    const uint16_t uBase = pType ? pType->GetBaseTypeID() : 0;
    if (uBase == uType) break;
    uType = uBase;
  }
  for (int32_t i = nChain - 1; i >= 0; --i)
    DeliverEntry(*pList, auChain[i], nObjID, uTypeID, uDeliver, pContext);
  if (nObjID != -1) DeliverEntry(*pList, nObjID, nObjID, uTypeID, uDeliver, pContext);
}

int64_t OzmEventRelay_GetKey(const OzmObj_c *pObserved, int64_t nObservedID, uint16_t uObservedType)
{
  if (pObserved) return pObserved->oSelf;
  if (nObservedID != -1) return nObservedID;
  if (uObservedType != 0) return uObservedType;
  return OZMEVENTRELAY_KEY_EVERY_OBJECT;
}

int32_t OzmEventRelay_GetRecords(uint16_t uEventType, int32_t nPhase, int64_t nKey,
                                 OzmGrowingList_tc<OzmEventRelayInfo_c> *pOut)
{
  if (pOut) pOut->Clear();
  EntryList_s *pList = GetList(Table(), uEventType, nPhase, false);
  const int32_t nIndex = pList ? FindEntry(*pList, nKey) : -1;
  if (nIndex < 0) return 0;
  const Entry_s &rEntry = pList->lcEntries[nIndex];
  if (pOut)
    for (const OzmEventRelayInfo_c &r : rEntry.lcRecords)
      pOut->Append(r);
  return (int32_t)rEntry.lcRecords.size();
}

int32_t OzmEventRelay_CountSubscriptionsOf(int64_t nSubscriberObjID)
{
  OzmEventRelayTable_s *pTable = Table();
  if (!pTable) return 0;
  int32_t n = 0;
  for (auto &rLists : pTable->apLists)
    for (EntryList_s *pList : rLists)
      if (pList)
        for (const Entry_s &rEntry : pList->lcEntries)
          for (const OzmEventRelayInfo_c &r : rEntry.lcRecords)
            if (r.gSubscriber.nObjID == nSubscriberObjID) n += r.nCount;
  return n;
}

// ---------------------------------------------------------------------------------------------------------
// Tables

void OzmEventRelay_CreateThreadTable()
{
  OZM_ASSERT_MSG(!t_pTable, c_szSource, "the thread has a relay table already");
  t_pTable = new OzmEventRelayTable_s;
  OzmEventRelayTable_s *pNone = nullptr;
  g_pFallback.compare_exchange_strong(pNone, t_pTable, std::memory_order_acq_rel);
  g_isStarted.store(true, std::memory_order_release);
}

void OzmEventRelay_DestroyThreadTable()
{
  OzmEventRelayTable_s *pTable = t_pTable;
  if (!pTable) return;
  t_pTable = nullptr;
  OzmEventRelayTable_s *pExpected = pTable;
  g_pFallback.compare_exchange_strong(pExpected, nullptr, std::memory_order_acq_rel);
  DestroyTable(pTable);
}

bool OzmEventRelay_HasOwnTable()
{
  return t_pTable != nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Ids and posting

int32_t OzmEventRelay_ReplaceID(int64_t nNewID, int64_t nOldID)
{
  OzmEventRelayTable_s *pTable = Table();
  if (!pTable || nNewID == nOldID) return 0;
  int32_t nReplaced = 0;
  for (auto &rLists : pTable->apLists)
    for (EntryList_s *pList : rLists) {
      if (!pList) continue;
      for (Entry_s &rEntry : pList->lcEntries) {
        bool isChanged = false;
        for (OzmEventRelayInfo_c &r : rEntry.lcRecords) {
          if (r.nObservedObjID == nOldID) r.nObservedObjID = nNewID, ++nReplaced, isChanged = true;
          if (r.gSubscriber.nObjID == nOldID) r.gSubscriber.nObjID = nNewID, ++nReplaced, isChanged = true;
          if (r.gSubscriber.nThreadID == nOldID)
            r.gSubscriber.nThreadID = nNewID, ++nReplaced, isChanged = true;
        }
        if (isChanged) ++rEntry.uRecordChanges;
      }
      // Deliveries look subscriptions to one object up under its id: those of the old id move with it.
      const int32_t nOld = FindEntry(*pList, nOldID);
      if (nOld < 0) continue;
      Vec<OzmEventRelayInfo_c> lcMoving;
      {
        Entry_s &rEntry = pList->lcEntries[nOld];
        for (size_t i = 0; i < rEntry.lcRecords.size();)
          if (rEntry.lcRecords[i].nObservedObjID == nNewID) {
            lcMoving.push_back(rEntry.lcRecords[i]);
            rEntry.lcRecords.erase(rEntry.lcRecords.begin() + (ptrdiff_t)i);
          } else
            ++i;
        if (lcMoving.empty()) continue;
        ++rEntry.uRecordChanges;
        if (rEntry.lcRecords.empty()) DropEntryRef(*pList, nOld);
      }
      for (const OzmEventRelayInfo_c &r : lcMoving)
        AddRecord(*pList, r);
    }
  return nReplaced;
}

void OzmEventRelay_DetachPosted(int64_t nPostID, OzmObj_c *pObj, bool isContentsOnly)
{
  OzmEventRelayTable_s *pTable = Table();
  if (!pTable || !pObj) return;
  Vec<OzmObj_c *> lcRoots;
  CollectRoots(pObj, isContentsOnly, lcRoots);
  if (lcRoots.empty()) return;
  Vec<int64_t> lcIDs;
  for (OzmObj_c *pRoot : lcRoots) {
    const int32_t n = OzmObj_CountDescendants(pRoot) + 1;
    Vec<OzmObj_c *> lcTree((size_t)n);
    const int32_t nGot = OzmObj_CollectDescendants(pRoot, lcTree.data(), n, true);
    for (int32_t i = 0; i < nGot; ++i)
      lcIDs.push_back(lcTree[i]->oSelf);
  }
  std::sort(lcIDs.begin(), lcIDs.end());
  PostedList_t lcCopies;
  for (auto &rLists : pTable->apLists)
    for (EntryList_s *pList : rLists)
      if (pList)
        for (const Entry_s &rEntry : pList->lcEntries)
          for (const OzmEventRelayInfo_c &r : rEntry.lcRecords)
            if (r.gSubscriber.nObjID != -1 &&
                std::binary_search(lcIDs.begin(), lcIDs.end(), r.gSubscriber.nObjID)) {
              lcCopies.push_back(r);
              lcCopies.back().gSubscriber.ResolveLocalThread();
            }
  if (lcCopies.empty()) return;
  // Every count of a subscription goes along, so that none stays behind for an object that left.
  for (const OzmEventRelayInfo_c &r : lcCopies)
    UnsubscribeRecord(pTable, r, r.nCount);
  OzmScopedLock oLock(PostedMutex(), c_szSource, 1721);
  PostedMap()[nPostID] = std::move(lcCopies);
  CountPostedEntries();
}

void OzmEventRelay_NotifyPosted(int64_t nPostID, const OzmObjCloneMap_c &rMap)
{
  if (g_nPostedEntries.load(std::memory_order_acquire) == 0) return;
  PostedList_t lcCopies;
  {
    OzmScopedLock oLock(PostedMutex(), c_szSource, 1741);
    auto it = PostedMap().find(nPostID);
    if (it == PostedMap().end()) return;
    lcCopies = std::move(it->second);
    PostedMap().erase(it);
    CountPostedEntries();
  }
  OzmEventRelayTable_s *pTable = Table();
  if (!pTable) return;
  for (OzmEventRelayInfo_c r : lcCopies) {
    if (r.nObservedObjID != -1) r.nObservedObjID = rMap.MapID(r.nObservedObjID);
    if (r.gSubscriber.nObjID != -1) r.gSubscriber = rMap.MapFullID(r.gSubscriber);
    SubscribeRecord(pTable, r);
  }
}

void OzmEventRelay_DropPosted(int64_t nPostID)
{
  if (g_nPostedEntries.load(std::memory_order_acquire) == 0) return;
  OzmScopedLock oLock(PostedMutex(), c_szSource, __LINE__);
  PostedMap().erase(nPostID);
  CountPostedEntries();
}

int32_t OzmEventRelay_GetPostedCount()
{
  OzmScopedLock oLock(PostedMutex(), c_szSource, __LINE__);
  return (int32_t)PostedMap().size();
}

// ---------------------------------------------------------------------------------------------------------
// Forms

int32_t OzmEventRelay_SubscribeToObj(OzmObj_c *pObserved, uint16_t uEventType, int32_t nPhase,
                                     OzmObj_c *pSubscriber, const char *szDebugName, int32_t nPriority)
{
  return OzmEventRelay_Subscribe(pObserved, -1, 0, uEventType, nPhase, pSubscriber, -1, -1, 0, szDebugName,
                                 nPriority);
}

void OzmEventRelay_UnsubscribeFromObj(OzmObj_c *pObserved, uint16_t uEventType, int32_t nPhase,
                                      OzmObj_c *pSubscriber, int32_t nPriority)
{
  OzmEventRelay_Unsubscribe(pObserved, -1, 0, uEventType, nPhase, pSubscriber, -1, -1, 0, nPriority);
}

int32_t OzmEventRelay_SubscribeToObjFullID(OzmObj_c *pObserved, uint16_t uEventType, int32_t nPhase,
                                           const OzmFullObjID_g &gSubscriber, const char *szDebugName,
                                           int32_t nPriority)
{
  return OzmEventRelay_Subscribe(pObserved, -1, 0, uEventType, nPhase, nullptr, gSubscriber.nThreadID,
                                 gSubscriber.nObjID, 0, szDebugName, nPriority);
}

void OzmEventRelay_UnsubscribeFromObjFullID(OzmObj_c *pObserved, uint16_t uEventType, int32_t nPhase,
                                            const OzmFullObjID_g &gSubscriber, int32_t nPriority)
{
  OzmEventRelay_Unsubscribe(pObserved, -1, 0, uEventType, nPhase, nullptr, gSubscriber.nThreadID,
                            gSubscriber.nObjID, 0, nPriority);
}

int32_t OzmEventRelay_SubscribeToObjID(int64_t nObservedID, uint16_t uEventType, int32_t nPhase,
                                       OzmObj_c *pSubscriber, const char *szDebugName, int32_t nPriority)
{
  return OzmEventRelay_Subscribe(nullptr, nObservedID, 0, uEventType, nPhase, pSubscriber, -1, -1, 0,
                                 szDebugName, nPriority);
}

void OzmEventRelay_UnsubscribeFromObjID(int64_t nObservedID, uint16_t uEventType, int32_t nPhase,
                                        OzmObj_c *pSubscriber, int32_t nPriority)
{
  OzmEventRelay_Unsubscribe(nullptr, nObservedID, 0, uEventType, nPhase, pSubscriber, -1, -1, 0, nPriority);
}

int32_t OzmEventRelay_SubscribeIDToObjID(int64_t nObservedID, uint16_t uEventType, int32_t nPhase,
                                         int64_t nSubscriberID, const char *szDebugName, int32_t nPriority)
{
  return OzmEventRelay_Subscribe(nullptr, nObservedID, 0, uEventType, nPhase, nullptr, -1, nSubscriberID, 0,
                                 szDebugName, nPriority);
}

void OzmEventRelay_UnsubscribeIDFromObjID(int64_t nObservedID, uint16_t uEventType, int32_t nPhase,
                                          int64_t nSubscriberID, int32_t nPriority)
{
  OzmEventRelay_Unsubscribe(nullptr, nObservedID, 0, uEventType, nPhase, nullptr, -1, nSubscriberID, 0,
                            nPriority);
}

int32_t OzmEventRelay_SubscribeToObjType(uint16_t uObservedType, uint16_t uEventType, int32_t nPhase,
                                         OzmObj_c *pSubscriber, const char *szDebugName, int32_t nPriority)
{
  return OzmEventRelay_Subscribe(nullptr, -1, uObservedType, uEventType, nPhase, pSubscriber, -1, -1, 0,
                                 szDebugName, nPriority);
}

void OzmEventRelay_UnsubscribeFromObjType(uint16_t uObservedType, uint16_t uEventType, int32_t nPhase,
                                          OzmObj_c *pSubscriber, int32_t nPriority)
{
  OzmEventRelay_Unsubscribe(nullptr, -1, uObservedType, uEventType, nPhase, pSubscriber, -1, -1, 0,
                            nPriority);
}

int32_t OzmEventRelay_RelayObjTypeEventToType(uint16_t uObservedType, uint16_t uEventType, int32_t nPhase,
                                              uint16_t uRelayTargetType, const char *szDebugName,
                                              int32_t nPriority)
{
  return OzmEventRelay_Subscribe(nullptr, -1, uObservedType, uEventType, nPhase, nullptr, -1, -1,
                                 uRelayTargetType, szDebugName, nPriority);
}

void OzmEventRelay_StopRelayObjTypeEventToType(uint16_t uObservedType, uint16_t uEventType, int32_t nPhase,
                                               uint16_t uRelayTargetType, int32_t nPriority)
{
  OzmEventRelay_Unsubscribe(nullptr, -1, uObservedType, uEventType, nPhase, nullptr, -1, -1, uRelayTargetType,
                            nPriority);
}

int32_t OzmEventRelay_SubscribeToAll(uint16_t uEventType, int32_t nPhase, OzmObj_c *pSubscriber,
                                     const char *szDebugName, int32_t nPriority)
{
  return OzmEventRelay_Subscribe(nullptr, -1, 0, uEventType, nPhase, pSubscriber, -1, -1, 0, szDebugName,
                                 nPriority);
}

void OzmEventRelay_UnsubscribeFromAll(uint16_t uEventType, int32_t nPhase, OzmObj_c *pSubscriber,
                                      int32_t nPriority)
{
  OzmEventRelay_Unsubscribe(nullptr, -1, 0, uEventType, nPhase, pSubscriber, -1, -1, 0, nPriority);
}

// ---------------------------------------------------------------------------------------------------------
// Remote subscription

namespace {

template <typename EC>
int32_t SendSubscription(const OzmFullObjID_g &gObserved, uint16_t uEventType, int32_t nPhase,
                         OzmObj_c *pSubscriber, uint16_t EC::*pEvent, OzmFullObjID_g EC::*pSubscriberID)
{
  if (gObserved.nObjID == -1 || !pSubscriber) return 0;
  EC oContext;
  oContext.*pEvent = uEventType;
  oContext.isBefore = nPhase ? 1 : 0;
  (oContext.*pSubscriberID).Set(CurrentThread(), pSubscriber->oSelf);
  OzmFullObjID_g gTarget = gObserved;
  gTarget.ResolveLocalThread();
  return OzmFullObjID_SendEvent(gTarget, EC::GetEventType(), &oContext);
}

void OnSubscribe(OzmObj_c *pObj, OzmEC_c *pContext)
{
  const OzmECSubscribe_c *p = static_cast<const OzmECSubscribe_c *>(pContext);
  if (p && OzmObj_IsKindOf(p, OzmECSubscribe_c::GetStaticOzmObjType()))
    OzmEventRelay_SubscribeToObjFullID(pObj, p->eEventTypeSubscribe, p->isBefore, p->cSubscriber, "Subscribe",
                                       0);
}

void OnUnSubscribe(OzmObj_c *pObj, OzmEC_c *pContext)
{
  const OzmECUnSubscribe_c *p = static_cast<const OzmECUnSubscribe_c *>(pContext);
  if (p && OzmObj_IsKindOf(p, OzmECUnSubscribe_c::GetStaticOzmObjType()))
    OzmEventRelay_UnsubscribeFromObjFullID(pObj, p->eEventTypeUnSubscribe, p->isBefore, p->cUnSubscriber, 0);
}

} // namespace

int32_t OzmFullObjID_SendSubscribe(const OzmFullObjID_g &gObserved, uint16_t uEventType, int32_t nPhase,
                                   OzmObj_c *pSubscriber)
{
  return SendSubscription<OzmECSubscribe_c>(gObserved, uEventType, nPhase, pSubscriber,
                                            &OzmECSubscribe_c::eEventTypeSubscribe,
                                            &OzmECSubscribe_c::cSubscriber);
}

int32_t OzmFullObjID_SendUnSubscribe(const OzmFullObjID_g &gObserved, uint16_t uEventType, int32_t nPhase,
                                     OzmObj_c *pSubscriber)
{
  return SendSubscription<OzmECUnSubscribe_c>(gObserved, uEventType, nPhase, pSubscriber,
                                              &OzmECUnSubscribe_c::eEventTypeUnSubscribe,
                                              &OzmECUnSubscribe_c::cUnSubscriber);
}

void OzmEventRelay_RegisterSubscribeHandlers()
{
  const uint16_t uRoot = OzmObjType_FindIDByName("OzmObj", 0);
  OzmObjType_SetEventHandlerByID(uRoot, OzmECSubscribe_c::GetEventType(), &OnSubscribe);
  OzmObjType_SetEventHandlerByID(uRoot, OzmECUnSubscribe_c::GetEventType(), &OnUnSubscribe);
}

// ---------------------------------------------------------------------------------------------------------
// Helpers and statistics

void OzmObjIDList_SetDifference(OzmGrowingList_tc<int64_t> &rResult, const OzmGrowingList_tc<int64_t> &rA,
                                const OzmGrowingList_tc<int64_t> &rB)
{
  rResult.Clear();
  for (int32_t i = 0; i < rA.GetCount(); ++i) {
    bool isInB = false;
    for (int32_t j = 0; j < rB.GetCount() && !isInB; ++j)
      isInB = rB[j] == rA[i];
    if (!isInB) rResult.Append(rA[i]);
  }
}

int64_t OzmEventRelay_GetNotificationCount()
{
  NotificationCounters_s &r = NotificationCounters();
  std::lock_guard<std::mutex> oLock(r.oMutex);
  int64_t nCount = r.nEnded;
  for (const std::atomic<int64_t> *pCount : r.vLive)
    nCount += pCount->load(std::memory_order_relaxed);
  return nCount;
}

int32_t OzmEventRelay_GetActiveCount()
{
  return g_nActive.load(std::memory_order_relaxed);
}

int32_t OzmEventRelay_GetActiveMax()
{
  return g_nActiveMax.load(std::memory_order_relaxed);
}
