#include "0_BasicTypes/OzmShape/OzmShapeDataCache.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmDataFlowInputEvents.h"
#include "0_BasicTypes/OzmDataFlowInputs.h"
#include "0_BasicTypes/OzmEngineHeap.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyDataEvents.h"
#include "0_BasicTypes/OzmPropertyBase.h"
#include "0_BasicTypes/OzmRequestSequenceNumber.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmJobIDList.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjStoreParser.h"
#include "4_ObjectModel/OzmReusableEC.h"

static const char *const c_szSource = "0_BasicTypes\\OzmShape\\OzmShapeDataCache";

namespace {

// ---------------------------------------------------------------------------------------------------
// The object's side: the entries are parts of property bases (an object of another class reads as having
// no hash, no parts and no cache policy, and is told nothing).

uint64_t ObjContentsHash(OzmObj_c *pObj)
{
  const OzmPropertyBase_c *p = OzmPropertyBase_Cast(pObj);
  return p ? p->uCurrentContentsHash : 0;
}

int32_t ObjPolicy(OzmObj_c *pObj)
{
  const OzmPropertyBase_c *p = OzmPropertyBase_Cast(pObj);
  return p ? p->eMemoryCachePolicy : eOzmCachePolicyNoCaching;
}

int32_t ObjPartCount(OzmObj_c *pObj)
{
  const OzmPropertyBase_c *p = OzmPropertyBase_Cast(pObj);
  return p ? p->nPartCount : 0;
}

float ObjCompleteFactor(OzmObj_c *pObj)
{
  const OzmPropertyBase_c *p = OzmPropertyBase_Cast(pObj);
  return p ? p->rCompleteFactor : 0.0f;
}

bool ObjIsValidInMemory(OzmObj_c *pObj)
{
  const OzmPropertyBase_c *p = OzmPropertyBase_Cast(pObj);
  return p && p->isValidInMemory;
}

void ObjSetCompleteFactor(OzmObj_c *pObj, float rFactor)
{
  if (OzmPropertyBase_c *p = OzmPropertyBase_Cast(pObj))
    p->SetFloatSubObjWithNotify(p->GetOzmSubObjTypeFromPtr(&p->rCompleteFactor), &p->rCompleteFactor, rFactor,
                                true, false);
}

void ObjUpdateCacheState(OzmObj_c *pObj, uint64_t uCachedHash, float rFactor)
{
  if (OzmPropertyBase_c *p = OzmPropertyBase_Cast(pObj)) p->UpdateCacheState(uCachedHash, rFactor);
}

void ObjSetContentsHashOnDisk(OzmObj_c *pObj, uint64_t uHash)
{
  if (OzmPropertyBase_c *p = OzmPropertyBase_Cast(pObj)) p->SetContentsHashOnDisk(uHash);
}

bool ObjIsReadyToProduce(OzmObj_c *pObj)
{
  OzmPropertyBase_c *p = OzmPropertyBase_Cast(pObj);
  return p && p->IsReadyToProduce();
}

OzmDataFlowInputs_c *ObjInputs(OzmObj_c *pObj)
{
  OzmDataFlowObject_c *pFlow = OzmDataFlowObject_Cast(pObj);
  return pFlow ? pFlow->GetInputConnections() : nullptr;
}

// Asks the input connections for every input whose data is not current; answers the number of inputs still
// awaited and sets *pisOk to 0 when a required input is not defined.
int32_t ObjRequestInputData(OzmObj_c *pObj, int32_t *pisOk)
{
  *pisOk = 1;
  OzmDataFlowInputs_c *pInputs = ObjInputs(pObj);
  return pInputs ? pInputs->RequestInputData(pisOk) : 0;
}

// Frees the copied data of all parts of all input connections.
void ObjReleaseInputs(OzmObj_c *pObj)
{
  if (OzmDataFlowInputs_c *pInputs = ObjInputs(pObj)) pInputs->ReleaseAllParts();
}

// Sends the prepare and the produce events for (hash, part) to the object. A producer that produces at once
// delivers (DeliverPropertyData, DeliverShapeData) before it returns; one that starts a job answers its id
// (0: none).
int64_t ObjProduce(OzmObj_c *pObj, uint64_t uHash, int32_t nPart)
{
  const int64_t nID = OzmObj_GetOzmObjID(pObj);
  if (OzmECPrepareProduceAsAllInputsAvailable_c::GetEventType()) {
    OzmReusableEC_tc<OzmECPrepareProduceAsAllInputsAvailable_c> oPrepare;
    OzmEC_c::TriggerOnTarget(oPrepare.Get(), pObj, 0);
  }
  if (!OzmECRequestProduceAsAllInputsAvailable_c::GetEventType()) return 0;
  OzmECRequestProduceAsAllInputsAvailable_c oProduce;
  oProduce.uContentsHash = uHash;
  oProduce.iPart = nPart;
  // The prepare handler may have deleted the object.
  OzmEC_c::TriggerOnObjID(&oProduce, nID, 0);
  return (int64_t)oProduce.uJobID;
}

// Current data has arrived.
void ObjApplyProducedData(OzmObj_c *pObj)
{
  if (OzmPropertyBase_c *p = OzmPropertyBase_Cast(pObj)) p->OnCacheEntryUpdated();
}

bool IsKeepUpdated(int32_t ePolicy)
{
  return ePolicy == eOzmCachePolicyKeepUpdatedInMemoryWhileValid ||
         ePolicy == eOzmCachePolicyKeepUpdatedInMemory;
}

void CancelJob(int64_t nJob)
{
  if (nJob != 0) OzmJobIDList_c::GetGlobal()->Cancel(nJob);
}

bool IsCallingThread(int64_t nThreadID)
{
  return nThreadID == -1 || nThreadID == OzmObj_GetCurrentThreadID();
}

// ---------------------------------------------------------------------------------------------------
// The calling thread's table and queues

struct Key_s
{
  int64_t nThreadID;
  int64_t nObjID;
  int32_t nPart;
  bool operator<(const Key_s &r) const
  {
    if (nThreadID != r.nThreadID) return nThreadID < r.nThreadID;
    if (nObjID != r.nObjID) return nObjID < r.nObjID;
    return nPart < r.nPart;
  }
  bool operator==(const Key_s &r) const
  {
    return nThreadID == r.nThreadID && nObjID == r.nObjID && nPart == r.nPart;
  }
};

typedef std::unique_ptr<RegisteredPropertyBaseData_c> Entry_t;
typedef std::unique_ptr<OzmShapeDataCacheRequest_c> Request_t;

struct QueuedRequest_s
{
  Request_t pRequest;
  int32_t nPart;
};

// Constant time: the last element takes the place of the removed one.
template <typename T> void RemoveAtUnordered(std::vector<T> &rList, int32_t nIndex)
{
  if (nIndex != (int32_t)rList.size() - 1) rList[nIndex] = std::move(rList.back());
  rList.pop_back();
}

// The table's buckets, on the engine heap; each owns the chain of its entries.
class Buckets_c
{
public:
  explicit Buckets_c(int32_t nCount)
      : m_nCount(nCount), m_pHeads((Entry_t *)OzmMem_MallocFn(sizeof(Entry_t) * (size_t)nCount))
  {
    std::uninitialized_value_construct_n(m_pHeads.get(), nCount);
  }
  Buckets_c(Buckets_c &&rOther) noexcept : m_nCount(rOther.m_nCount), m_pHeads(std::move(rOther.m_pHeads))
  {
    rOther.m_nCount = 0;
  }
  Buckets_c &operator=(Buckets_c &&rOther) noexcept
  {
    Destroy();
    m_nCount = rOther.m_nCount;
    m_pHeads = std::move(rOther.m_pHeads);
    rOther.m_nCount = 0;
    return *this;
  }
  ~Buckets_c() { Destroy(); }

  int32_t GetCount() const { return m_nCount; }
  Entry_t &operator[](int32_t nIndex) const { return m_pHeads.get()[nIndex]; }
  // The entries go bucket by bucket, each chain from its head.
  void Destroy()
  {
    for (int32_t i = 0; i < m_nCount; ++i)
      while (Entry_t &rHead = (*this)[i])
        rHead = std::move(rHead->pNext);
    std::destroy_n(m_pHeads.get(), m_nCount);
    m_pHeads.reset();
    m_nCount = 0;
  }

private:
  int32_t m_nCount;
  OzmEngineHeapPtr_t<Entry_t> m_pHeads;
};

class Table_c
{
public:
  static constexpr int32_t c_nFirstBucketCount = 16384;
  static constexpr int32_t c_nMaxLoad = 4; // entries per bucket before the table doubles

  ~Table_c()
  {
    m_oBuckets.Destroy();
    lRequests.clear();
    lDropped.clear();
    FreeUnregistered();
  }

  RegisteredPropertyBaseData_c *Find(const Key_s &k) const
  {
    for (RegisteredPropertyBaseData_c *p = m_oBuckets[Bucket(k, m_oBuckets.GetCount())].get(); p;
         p = p->pNext.get())
      if (p->gKey.nThreadID == k.nThreadID && p->gKey.nObjID == k.nObjID && p->nPart == k.nPart) return p;
    return nullptr;
  }

  void Insert(Entry_t pEntry)
  {
    if (m_nCount + 1 > (int64_t)m_oBuckets.GetCount() * c_nMaxLoad) Grow();
    Entry_t &rHead = m_oBuckets[Bucket(KeyOf(pEntry.get()), m_oBuckets.GetCount())];
    pEntry->pNext = std::move(rHead);
    rHead = std::move(pEntry);
    ++m_nCount;
  }

  // Unlinks the entry and hands it to the caller; null when it is not in the table.
  Entry_t Remove(RegisteredPropertyBaseData_c *pEntry)
  {
    for (Entry_t *pp = &m_oBuckets[Bucket(KeyOf(pEntry), m_oBuckets.GetCount())]; *pp; pp = &(*pp)->pNext)
      if (pp->get() == pEntry) {
        Entry_t pOwned = std::move(*pp);
        *pp = std::move(pOwned->pNext);
        --m_nCount;
        return pOwned;
      }
    return nullptr;
  }

  int32_t GetCount() const { return m_nCount; }

  void FreeUnregistered()
  {
    while (!lUnregistered.empty())
      lUnregistered.pop_back();
  }

  std::vector<Entry_t> lUnregistered; // freed when the outermost operation ends
  std::vector<Entry_t> lDropped;      // out of the table until the object's subscriptions come back
  OzmGrowingList_tc<Key_s> lUpdates{"OzmShapeDataCache_c::_lcChangedObjKeys"};
  std::vector<QueuedRequest_s> lRequests;
  int32_t nOperationDepth = 0;

private:
  static Key_s KeyOf(const RegisteredPropertyBaseData_c *p)
  {
    return {p->gKey.nThreadID, p->gKey.nObjID, p->nPart};
  }
  static int32_t Bucket(const Key_s &k, int32_t nBuckets)
  {
    uint64_t h =
        OzmFullObjID_g(k.nThreadID, k.nObjID).Hash() ^ ((uint64_t)(uint32_t)k.nPart * 0x9e3779b97f4a7c15ull);
    h ^= h >> 33;
    return (int32_t)(h & (uint64_t)(nBuckets - 1));
  }
  void Grow()
  {
    const int32_t nNew = m_oBuckets.GetCount() * 2;
    Buckets_c oNew(nNew);
    for (int32_t i = 0; i < m_oBuckets.GetCount(); ++i)
      while (Entry_t p = std::move(m_oBuckets[i])) {
        m_oBuckets[i] = std::move(p->pNext);
        Entry_t &rHead = oNew[Bucket(KeyOf(p.get()), nNew)];
        p->pNext = std::move(rHead);
        rHead = std::move(p);
      }
    m_oBuckets = std::move(oNew);
  }

  Buckets_c m_oBuckets{c_nFirstBucketCount};
  int32_t m_nCount = 0;
};

// Freed by Shutdown, or when the thread ends.
thread_local std::unique_ptr<Table_c> t_pTable;

Table_c *GetTable()
{
  return t_pTable.get();
}

Table_c &EnsureTable()
{
  if (!t_pTable) t_pTable = std::make_unique<Table_c>();
  return *t_pTable;
}

Key_s KeyOf(OzmObj_c *pObj, int32_t nPart)
{
  return {OzmObj_GetCurrentThreadID(), OzmObj_GetOzmObjID(pObj), nPart};
}

RegisteredPropertyBaseData_c *FindEntry(const Key_s &k)
{
  const Table_c *pTable = GetTable();
  return pTable ? pTable->Find(k) : nullptr;
}

// Queued work waits while object-store text is parsed, or while its entry's update runs.
bool IsDeferring()
{
  return OzmObjStore_IsParseStringInProgress();
}

void DrainQueues(Table_c &rTable);

// Every public operation. At the end of the outermost one the thread's queues are drained, and entries
// unregistered while an update ran on them are freed.
class OperationScope
{
public:
  OperationScope() { ++EnsureTable().nOperationDepth; }
  ~OperationScope()
  {
    Table_c *pTable = GetTable();
    if (!pTable || --pTable->nOperationDepth != 0) return;
    // Updates that queue further updates settle within a few rounds; what is left waits for the next
    // queue step.
    for (int32_t nRound = 0; nRound < 16 && !IsDeferring(); ++nRound) {
      if (pTable->lUpdates.GetCount() == 0 && pTable->lRequests.empty()) break;
      ++pTable->nOperationDepth;
      DrainQueues(*pTable);
      --pTable->nOperationDepth;
    }
    pTable->FreeUnregistered();
  }
  OperationScope(const OperationScope &) = delete;
  OperationScope &operator=(const OperationScope &) = delete;
};

uint64_t CurrentSequenceNumber()
{
  OzmRequestSequenceNumberScope_s oScope;
  OzmRequestSequenceNumber_Enter(oScope);
  const int64_t n = OzmRequestSequenceNumber_GetCurrent();
  OzmRequestSequenceNumber_Leave(oScope);
  return (uint64_t)n;
}

// The result of a job the entry took over: delivered after the produce events, for the hash in production.
bool IsJobResult(const RegisteredPropertyBaseData_c *pEntry, uint64_t uHash)
{
  return !pEntry->isProducing && !pEntry->isBusy && pEntry->nJobID != 0 && uHash != 0 &&
         uHash == pEntry->uProductionHash;
}

void QueueKey(const OzmFullObjID_g &gKey, int32_t nPart);

// The job is done: the entry hands the data on in its next update, from the thread's queue.
void FinishJob(RegisteredPropertyBaseData_c *pEntry)
{
  pEntry->nJobID = 0;
  QueueKey(pEntry->gKey, pEntry->nPart);
}

void DrainQueues(Table_c &rTable)
{
  OzmGrowingList_tc<Key_s> lKeys("OzmShapeDataCache_c::_lcQueuedKeys");
  // Requests first: each joins its entry's pending list.
  std::vector<QueuedRequest_s> lRequests = std::move(rTable.lRequests);
  rTable.lRequests.clear();
  for (QueuedRequest_s &r : lRequests) {
    const Request_t pRequest = std::move(r.pRequest);
    const Key_s k{pRequest->gTarget.nThreadID, pRequest->gTarget.nObjID, r.nPart};
    if (RegisteredPropertyBaseData_c *pEntry = rTable.Find(k)) {
      if (!KavraModule_c::IsShuttingDown()) pEntry->AddPendingRequest(*pRequest);
      lKeys.Append(k);
    }
  }
  for (int32_t i = 0; i < rTable.lUpdates.GetCount(); ++i)
    lKeys.Append(rTable.lUpdates[i]);
  rTable.lUpdates.RemoveAll();
  // Each key once, in key order.
  Key_s *pFirst = lKeys.GetFirst(), *pEnd = pFirst ? pFirst + lKeys.GetCount() : nullptr;
  if (pFirst) {
    std::sort(pFirst, pEnd);
    pEnd = std::unique(pFirst, pEnd);
  }
  for (Key_s *p = pFirst; p != pEnd; ++p)
    if (RegisteredPropertyBaseData_c *pEntry = rTable.Find(*p)) pEntry->Update();
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Requests

std::unique_ptr<OzmShapeDataCacheRequest_c> OzmShapeRequest_c::Clone() const
{
  return std::make_unique<OzmShapeRequest_c>(*this);
}

std::unique_ptr<OzmShapeDataCacheRequest_c> OzmPropertyRequest_c::Clone() const
{
  return std::make_unique<OzmPropertyRequest_c>(*this);
}

// ---------------------------------------------------------------------------------------------------
// Entries

RegisteredPropertyBaseData_c::RegisteredPropertyBaseData_c(const OzmFullObjID_g &gEntryKey,
                                                           int32_t nEntryPart)
    : gKey(gEntryKey), nPart(nEntryPart)
{}

RegisteredPropertyBaseData_c::~RegisteredPropertyBaseData_c()
{
  CancelJob(nJobID);
  while (!m_lPending.empty())
    m_lPending.pop_back();
  while (!m_lProcessed.empty())
    m_lProcessed.pop_back();
}

void RegisteredPropertyBaseData_c::Update()
{
  if (isBusy) return;
  OzmObj_c *pObj = OzmObj_GetOzmObjByID(gKey.nObjID);
  if (!pObj) return;
  // A handler run by the update may delete the object: its memory stays until the update ends.
  OzmObj_Hold(pObj);
  isBusy = 1;
  uWantedHash = ObjContentsHash(pObj);
  DropStaleRequests();
  if (uCachedHash != uWantedHash) {
    if (uWantedHash == 0) {
      ClearCachedData();
      uCachedHash = 0;
      RefreshObjectCacheState(pObj);
    }
    if (uProductionHash != uWantedHash && uWantedHash != 0 && IsKeepUpdated(ObjPolicy(pObj)))
      RequestDataForCacheInternal();
  }
  if (uProductionHash == 0 && uWantedHash != 0 && uCachedHash != uWantedHash) TryProduce(pObj);
  ProcessPendingRequests(pObj);
  if (isDataArrived) {
    isDataArrived = 0;
    HandOn(pObj, true);
  }
  DropByPolicy(pObj);
  isBusy = 0;
  OzmObj_Unhold(pObj);
}

void RegisteredPropertyBaseData_c::TryProduce(OzmObj_c *pObj)
{
  uint64_t uSequence = 0;
  if (!HasRequestForWantedHash(&uSequence)) return;
  OzmRequestSequenceNumberScope_s oScope;
  OzmRequestSequenceNumber_EnterWithValue(oScope, (int64_t)uSequence);
  int32_t isOk = 1;
  const int32_t nAwaited = ObjRequestInputData(pObj, &isOk);
  if (nAwaited == 0 && isOk) ProduceIfReady(pObj);
  OzmRequestSequenceNumber_Leave(oScope);
}

void RegisteredPropertyBaseData_c::ProduceIfReady(OzmObj_c *pObj)
{
  if (uProductionHash != 0) return;
  if (HasRequestForWantedHash(nullptr)) {
    if (!ObjIsReadyToProduce(pObj)) {
      DropStaleRequests();
      return;
    }
    Produce(pObj);
  }
  DropStaleRequests();
  // Inputs are released once every part of the object is current.
  if (uWantedHash == 0) return;
  const int32_t nParts = ObjPartCount(pObj);
  for (int32_t i = 0; i < nParts; ++i) {
    const RegisteredPropertyBaseData_c *pEntry =
        i == nPart ? this : FindEntry(Key_s{gKey.nThreadID, gKey.nObjID, i});
    if (!pEntry || pEntry->uCachedHash != uWantedHash) return;
  }
  ObjReleaseInputs(pObj);
}

void RegisteredPropertyBaseData_c::Produce(OzmObj_c *pObj)
{
  uProductionHash = uWantedHash;
  isProducing = 1;
  const int64_t nJob = ObjProduce(pObj, uProductionHash, nPart);
  isProducing = 0;
  // A production cancelled during the produce events has given its hash up: its job is over.
  if (!isDataArrived && nJob != 0 && uProductionHash != 0) {
    CancelJob(nJobID);
    nJobID = nJob;
  }
}

void RegisteredPropertyBaseData_c::StoreHash(uint64_t uHash, bool *pisStore)
{
  *pisStore = false;
  if (uHash != uProductionHash) {
    uProductionHash = 0; // an outdated production: given up, the requests stay accepted
    return;
  }
  isDataArrived = uCachedHash != uHash ? 1 : 0;
  *pisStore = isDataArrived != 0;
}

void RegisteredPropertyBaseData_c::HandOn(OzmObj_c *pObj, bool isAnswerRequests)
{
  if (uCachedHash == uWantedHash) ObjApplyProducedData(pObj);
  if (!AnswerProcessedRequests(pObj, isAnswerRequests)) return;
  uProductionHash = 0;
  DropStaleRequests();
  if (uCachedHash != uWantedHash) TryProduce(pObj);
  RefreshObjectCacheState(pObj);
  DropByPolicy(pObj);
  OzmECPropertyMetaDataDeliveredToSelf_c oNotice;
  OzmEC_c::TriggerOnObjID(&oNotice, gKey.nObjID, 0);
}

void RegisteredPropertyBaseData_c::DropByPolicy(OzmObj_c *pObj)
{
  if (uCachedHash == 0) return;
  const int32_t ePolicy = ObjPolicy(pObj);
  const bool isDropStale = ePolicy == eOzmCachePolicyKeepLastInMemoryWhileValid ||
                           ePolicy == eOzmCachePolicyKeepUpdatedInMemoryWhileValid;
  if (ePolicy == eOzmCachePolicyNoCaching || (isDropStale && uCachedHash != uWantedHash)) {
    ClearCachedData();
    uCachedHash = 0;
    RefreshObjectCacheState(pObj);
  }
}

void RegisteredPropertyBaseData_c::RefreshObjectCacheState(OzmObj_c *pObj)
{
  float rFactor = ObjCompleteFactor(pObj);
  if (uWantedHash == 0 || (uProductionHash != 0 && uProductionHash != uWantedHash))
    rFactor = 0.0f;
  else if (uCachedHash == uWantedHash)
    rFactor = 1.0f;
  ObjUpdateCacheState(pObj, uCachedHash, rFactor);
}

bool RegisteredPropertyBaseData_c::IsSameRequest(const OzmShapeDataCacheRequest_c &rExisting,
                                                 const OzmShapeDataCacheRequest_c &rNew) const
{
  return rExisting.gRequester.IsEqual(rNew.gRequester, true) && rExisting.uHash == rNew.uHash;
}

void RegisteredPropertyBaseData_c::AddPendingRequest(const OzmShapeDataCacheRequest_c &rRequest)
{
  for (const Request_t &p : m_lProcessed)
    if (IsSameRequest(*p, rRequest)) return;
  for (const Request_t &p : m_lPending)
    if (IsSameRequest(*p, rRequest)) return;
  m_lPending.push_back(rRequest.Clone());
}

void RegisteredPropertyBaseData_c::ProcessPendingRequests(OzmObj_c *pObj)
{
  // Handling a request may produce, and production may add requests: walk by index up to the current count.
  for (int32_t i = 0; i < (int32_t)m_lPending.size(); ++i) {
    const OzmShapeDataCacheRequest_c *pRequest = m_lPending[i].get();
    if (uCachedHash != 0 && pRequest->uHash == uCachedHash && !OzmObjStore_IsParseStringInProgress()) {
      DeliverToRequest(*pRequest);
      continue;
    }
    if (pRequest->uHash != uWantedHash) continue; // neither cached nor wanted: dropped
    Request_t pAccepted = pRequest->Clone();
    pAccepted->isLogged = 0;
    m_lProcessed.push_back(std::move(pAccepted));
    if (uProductionHash != uWantedHash) TryProduce(pObj);
  }
  while (!m_lPending.empty())
    m_lPending.pop_back();
}

bool RegisteredPropertyBaseData_c::AnswerProcessedRequests(OzmObj_c *, bool)
{
  for (int32_t i = (int32_t)m_lProcessed.size(); i-- > 0;) {
    if (i >= (int32_t)m_lProcessed.size()) continue; // a delivery handler changed the list
    if (m_lProcessed[i]->uHash != uCachedHash) continue;
    const Request_t pRequest = std::move(m_lProcessed[i]);
    RemoveAtUnordered(m_lProcessed, i);
    if (!pRequest->gRequester.IsNull()) DeliverToRequest(*pRequest);
  }
  return true;
}

void RegisteredPropertyBaseData_c::RemoveProcessed(int32_t nIndex)
{
  m_lProcessed[nIndex].reset();
  RemoveAtUnordered(m_lProcessed, nIndex);
}

void RegisteredPropertyBaseData_c::DropStaleRequests()
{
  for (int32_t i = (int32_t)m_lProcessed.size(); i-- > 0;) {
    const uint64_t uHash = m_lProcessed[i]->uHash;
    if (uHash != uWantedHash && uHash != uProductionHash) RemoveProcessed(i);
  }
}

void RegisteredPropertyBaseData_c::DropOwnRequests()
{
  for (int32_t i = (int32_t)m_lProcessed.size(); i-- > 0;)
    if (m_lProcessed[i]->gRequester.IsNull()) RemoveProcessed(i);
  for (int32_t i = (int32_t)m_lPending.size(); i-- > 0;)
    if (m_lPending[i]->gRequester.IsNull()) m_lPending.erase(m_lPending.begin() + i);
}

void RegisteredPropertyBaseData_c::RequestDataForCacheInternal()
{
  const Request_t pOwn = CreateRequest();
  pOwn->gTarget = gKey;
  pOwn->uHash = uWantedHash;
  pOwn->cName.Assign("RegisteredPropertyBaseData_tc::RequestDataForCacheInternal");
  pOwn->uSequenceNumber = CurrentSequenceNumber();
  FillOwnRequest(*pOwn);
  AddPendingRequest(*pOwn);
}

bool RegisteredPropertyBaseData_c::HasRequestForWantedHash(uint64_t *puSequenceNumber) const
{
  if (puSequenceNumber) *puSequenceNumber = UINT64_MAX;
  bool isAny = false;
  for (const Request_t &p : m_lProcessed) {
    if (p->uHash == 0 || p->uHash != uWantedHash) continue;
    isAny = true;
    if (!puSequenceNumber) break;
    *puSequenceNumber = std::min(*puSequenceNumber, p->uSequenceNumber);
  }
  return isAny;
}

void RegisteredShapeDataBase_c::StoreProducedShapeData(uint64_t uHash)
{
  bool isStore = false;
  StoreHash(uHash, &isStore);
  if (isStore) uCachedHash = uHash;
}

RegisteredPropertyData_c::RegisteredPropertyData_c(const OzmFullObjID_g &gEntryKey, int32_t nEntryPart)
    : RegisteredPropertyBaseData_c(gEntryKey, nEntryPart),
      m_cCachedData("RegisteredPropertyData_c::_cCachedData")
{}

void RegisteredPropertyData_c::ClearCachedData()
{
  m_cCachedData.Clear(true);
}

bool RegisteredPropertyData_c::IsSameRequest(const OzmShapeDataCacheRequest_c &rExisting,
                                             const OzmShapeDataCacheRequest_c &rNew) const
{
  if (!RegisteredPropertyBaseData_c::IsSameRequest(rExisting, rNew)) return false;
  const auto &a = static_cast<const OzmPropertyRequest_c &>(rExisting);
  const auto &b = static_cast<const OzmPropertyRequest_c &>(rNew);
  return (a.isAllowConversion != 0) == (b.isAllowConversion != 0) && (a.isExpand != 0) == (b.isExpand != 0);
}

void RegisteredPropertyData_c::DeliverToRequest(const OzmShapeDataCacheRequest_c &rRequest)
{
  // The cache's own requests have no requester; other threads are not served here.
  if (rRequest.gRequester.IsNull() || !IsCallingThread(rRequest.gRequester.nThreadID)) return;
  OzmECDeliverPropertyData_c oDelivery;
  oDelivery.gFrom = gKey;
  oDelivery.uContentsHash = uCachedHash;
  oDelivery.cPropertyData.Assign(m_cCachedData);
  oDelivery.iPart = nPart;
  OzmEC_c::TriggerOnObjID(&oDelivery, rRequest.gRequester.nObjID, 0);
  // The requester's own entry of the same part looks at its inputs again.
  OzmShapeDataCache_c::GetInstance()->QueueUpdate(rRequest.gRequester, nPart);
}

void RegisteredPropertyData_c::StoreProducedPropertyData(uint64_t uHash, const OzmPropertyData_c &rData)
{
  bool isStore = false;
  StoreHash(uHash, &isStore);
  if (!isStore) return;
  m_cCachedData.Assign(rData);
  uCachedHash = uHash;
}

// ---------------------------------------------------------------------------------------------------
// The facade

OzmShapeDataCache_c *OzmShapeDataCache_c::GetInstance()
{
  static OzmShapeDataCache_c s_oCache;
  return &s_oCache;
}

void OzmShapeDataCache_c::RegisterPart(OzmObj_c *pObj, int32_t nPart)
{
  if (!pObj) return;
  const uint16_t uShape = OzmObj_FindRegisteredTypeID("OzmShape");
  const uint16_t uProperty = OzmObj_FindRegisteredTypeID("OzmProperty");
  const bool isShape = uShape != 0 && OzmObj_IsKindOf(pObj, uShape);
  const bool isProperty = !isShape && uProperty != 0 && OzmObj_IsKindOf(pObj, uProperty);
  if (!isShape && !isProperty) return;
  const Key_s k = KeyOf(pObj, nPart);
  Table_c &rTable = EnsureTable();
  OZM_ASSERT_MSG(!rTable.Find(k), c_szSource, "part %d of object %lld is registered already", nPart,
                 (long long)k.nObjID);
  const OzmFullObjID_g gKey(k.nThreadID, k.nObjID);
  if (isShape)
    rTable.Insert(std::make_unique<RegisteredShapeDataBase_c>(gKey, nPart));
  else
    rTable.Insert(std::make_unique<RegisteredPropertyData_c>(gKey, nPart));
}

void OzmShapeDataCache_c::UnregisterPart(OzmObj_c *pObj, int32_t nPart)
{
  Table_c *pTable = GetTable();
  RegisteredPropertyBaseData_c *pEntry = pTable && pObj ? pTable->Find(KeyOf(pObj, nPart)) : nullptr;
  if (!pEntry) return;
  Entry_t pOwned = pTable->Remove(pEntry);
  // A handler of the entry's own update may unregister it: the update still works on it, so it is freed
  // when the outermost cache operation ends.
  if (pTable->nOperationDepth > 0) pTable->lUnregistered.push_back(std::move(pOwned));
}

RegisteredPropertyBaseData_c *OzmShapeDataCache_c::FindEntry(OzmObj_c *pObj, int32_t nPart) const
{
  return pObj ? ::FindEntry(KeyOf(pObj, nPart)) : nullptr;
}

int32_t OzmShapeDataCache_c::GetEntryCount() const
{
  const Table_c *pTable = GetTable();
  return pTable ? pTable->GetCount() : 0;
}

void OzmShapeDataCache_c::OnCachePolicyChanged(OzmObj_c *pObj, int32_t nPart, bool isImmediate)
{
  OperationScope oScope;
  RegisteredPropertyBaseData_c *pEntry = FindEntry(pObj, nPart);
  OZM_ASSERT_MSG(pEntry, c_szSource, "part %d of object %lld is not registered", nPart,
                 (long long)OzmObj_GetOzmObjID(pObj));
  if (!IsKeepUpdated(ObjPolicy(pObj)) && pEntry->nJobID != 0) {
    CancelJob(pEntry->nJobID);
    pEntry->nJobID = 0;
    pEntry->uProductionHash = 0;
    // The cache asked for the data itself only because the policy kept it updated: without dropping that
    // request the next update would start the production again.
    pEntry->DropOwnRequests();
    if (!ObjIsValidInMemory(pObj)) ObjSetCompleteFactor(pObj, 0.0f);
  }
  (void)isImmediate; // every update runs at once here
  if (IsDeferring() || pEntry->isBusy)
    QueueUpdate(pEntry->gKey, nPart);
  else
    pEntry->Update();
}

void OzmShapeDataCache_c::UpdateRegisteredData(OzmObj_c *pObj, int32_t nPart)
{
  OperationScope oScope;
  RegisteredPropertyBaseData_c *pEntry = FindEntry(pObj, nPart);
  OZM_ASSERT_MSG(pEntry, c_szSource, "part %d of object %lld is not registered", nPart,
                 (long long)OzmObj_GetOzmObjID(pObj));
  if (IsDeferring() || pEntry->isBusy)
    QueueUpdate(pEntry->gKey, nPart);
  else
    pEntry->Update();
}

void OzmShapeDataCache_c::RequestDataForCache(OzmObj_c *pObj, int32_t nPart)
{
  OperationScope oScope;
  RegisteredPropertyBaseData_c *pEntry = FindEntry(pObj, nPart);
  if (!pEntry) return;
  pEntry->uWantedHash = ObjContentsHash(pObj);
  if (pEntry->uWantedHash != 0) pEntry->RequestDataForCacheInternal();
  if (IsDeferring() || pEntry->isBusy)
    QueueUpdate(pEntry->gKey, nPart);
  else
    pEntry->Update();
}

void OzmShapeDataCache_c::InvalidateCachedData(OzmObj_c *pObj, int32_t nPart)
{
  OperationScope oScope;
  RegisteredPropertyBaseData_c *pEntry = FindEntry(pObj, nPart);
  if (!pEntry) return;
  pEntry->ClearCachedData();
  pEntry->uCachedHash = 0;
  const bool isOtherProduction =
      pEntry->uProductionHash != 0 && pEntry->uProductionHash != pEntry->uWantedHash;
  const float rFactor = pEntry->uWantedHash == 0 || isOtherProduction ? 0.0f : ObjCompleteFactor(pObj);
  ObjUpdateCacheState(pObj, 0, rFactor);
  ObjSetContentsHashOnDisk(pObj, 0);
  OzmECNotifyPropertyBaseDataInvalidated_c oNotice;
  oNotice.gObject = pEntry->gKey;
  oNotice.uContentsHash = ObjContentsHash(pObj);
  // Subscribers (the connections of consumers) hear of it too.
  OzmEC_c::TriggerOnTarget(&oNotice, pObj, 1);
}

void OzmShapeDataCache_c::EnsureDataInMemory(OzmObj_c *pObj, int32_t nPart)
{
  if (RegisteredPropertyBaseData_c *pEntry = FindEntry(pObj, nPart)) pEntry->EnsureDataInMemory();
}

uint64_t OzmShapeDataCache_c::GetCachedHash(OzmObj_c *pObj, int32_t nPart) const
{
  const RegisteredPropertyBaseData_c *pEntry = FindEntry(pObj, nPart);
  return pEntry ? pEntry->uCachedHash : 0;
}

bool OzmShapeDataCache_c::IsCachedInMemory(OzmObj_c *pObj, int32_t nPart) const
{
  return GetCachedHash(pObj, nPart) != 0;
}

bool OzmShapeDataCache_c::IsValidInMemory(OzmObj_c *pObj, int32_t nPart) const
{
  const uint64_t uCached = GetCachedHash(pObj, nPart);
  return uCached != 0 && uCached == ObjContentsHash(pObj);
}

bool OzmShapeDataCache_c::HasRequestForCurrentHash(OzmObj_c *pObj, int32_t nPart,
                                                   uint64_t *puSequenceNumber) const
{
  const RegisteredPropertyBaseData_c *pEntry = FindEntry(pObj, nPart);
  return pEntry && pEntry->HasRequestForWantedHash(puSequenceNumber);
}

const OzmPropertyData_c *OzmShapeDataCache_c::GetCachedPropertyData(OzmObj_c *pObj, int32_t nPart) const
{
  const RegisteredPropertyBaseData_c *pEntry = FindEntry(pObj, nPart);
  return pEntry && pEntry->uCachedHash != 0 ? pEntry->GetCachedPropertyData() : nullptr;
}

bool OzmShapeDataCache_c::RequestPropertyData(const OzmFullObjID_g &gTarget, int32_t nPart,
                                              const OzmECRequestPropertyData_c &rRequest, bool)
{
  if (!IsCallingThread(gTarget.nThreadID)) return false;
  OperationScope oScope;
  const Key_s k{OzmObj_GetCurrentThreadID(), gTarget.nObjID, nPart};
  RegisteredPropertyBaseData_c *pEntry = ::FindEntry(k);
  if (!pEntry || pEntry->IsShape()) return false;
  OzmPropertyRequest_c oRecord;
  oRecord.gTarget = OzmFullObjID_g(k.nThreadID, k.nObjID);
  oRecord.gRequester = rRequest.gReplyTo;
  oRecord.gRequester.ResolveLocalThread();
  oRecord.uHash = rRequest.uContentsHash;
  oRecord.cName.Assign(rRequest.cText.GetNonNullBuffer());
  oRecord.uSequenceNumber = CurrentSequenceNumber();
  oRecord.ePropertyTypeRequirement = rRequest.oRequestedData.ePropertyType;
  oRecord.isAllowConversion = rRequest.oRequestedData.isAllowConversion;
  oRecord.isExpand = rRequest.oRequestedData.isUnrollActiveElementSet;
  if (!IsDeferring() && !pEntry->isBusy) {
    if (!KavraModule_c::IsShuttingDown()) pEntry->AddPendingRequest(oRecord);
    pEntry->Update();
    return true;
  }
  EnsureTable().lRequests.push_back(QueuedRequest_s{oRecord.Clone(), nPart});
  return true;
}

bool OzmShapeDataCache_c::DeliverPropertyData(const OzmFullObjID_g &gObj, int32_t nPart, uint64_t uHash,
                                              const OzmPropertyData_c &rData)
{
  if (!IsCallingThread(gObj.nThreadID) || IsDeferring()) return false;
  RegisteredPropertyBaseData_c *pEntry = ::FindEntry(Key_s{OzmObj_GetCurrentThreadID(), gObj.nObjID, nPart});
  if (!pEntry || pEntry->IsShape()) return false;
  const bool isJobResult = IsJobResult(pEntry, uHash);
  if (!pEntry->isProducing && !isJobResult) return false;
  static_cast<RegisteredPropertyData_c *>(pEntry)->StoreProducedPropertyData(uHash, rData);
  if (isJobResult) FinishJob(pEntry);
  return true;
}

bool OzmShapeDataCache_c::DeliverShapeData(const OzmFullObjID_g &gObj, int32_t nPart, uint64_t uHash)
{
  if (!IsCallingThread(gObj.nThreadID) || IsDeferring()) return false;
  RegisteredPropertyBaseData_c *pEntry = ::FindEntry(Key_s{OzmObj_GetCurrentThreadID(), gObj.nObjID, nPart});
  if (!pEntry || !pEntry->IsShape()) return false;
  const bool isJobResult = IsJobResult(pEntry, uHash);
  if (!pEntry->isProducing && !isJobResult) return false;
  static_cast<RegisteredShapeDataBase_c *>(pEntry)->StoreProducedShapeData(uHash);
  if (isJobResult) FinishJob(pEntry);
  return true;
}

void OzmShapeDataCache_c::OnProductionCancelled(const OzmFullObjID_g &gObj, int32_t nPart, uint64_t uHash)
{
  if (!IsCallingThread(gObj.nThreadID)) return;
  RegisteredPropertyBaseData_c *pEntry = ::FindEntry(Key_s{OzmObj_GetCurrentThreadID(), gObj.nObjID, nPart});
  if (!pEntry || uHash == 0 || pEntry->uProductionHash != uHash) return;
  pEntry->uProductionHash = 0;
  pEntry->nJobID = 0;
}

void OzmShapeDataCache_c::DropObjectSubscriptions(OzmObj_c *pObj)
{
  Table_c *pTable = GetTable();
  if (!pTable || !pObj) return;
  const int32_t nParts = ObjPartCount(pObj);
  for (int32_t i = 0; i < nParts; ++i)
    if (RegisteredPropertyBaseData_c *pEntry = pTable->Find(KeyOf(pObj, i)))
      pTable->lDropped.push_back(pTable->Remove(pEntry));
}

void OzmShapeDataCache_c::RefreshObjectSubscriptions(OzmObj_c *pObj)
{
  Table_c *pTable = GetTable();
  if (!pTable || !pObj) return;
  const int64_t nID = OzmObj_GetOzmObjID(pObj);
  for (int32_t i = (int32_t)pTable->lDropped.size(); i-- > 0;) {
    const RegisteredPropertyBaseData_c *pEntry = pTable->lDropped[i].get();
    if (pEntry->gKey.nObjID != nID || !IsCallingThread(pEntry->gKey.nThreadID)) continue;
    Entry_t pOwned = std::move(pTable->lDropped[i]);
    pTable->lDropped.erase(pTable->lDropped.begin() + i);
    // One registered anew meanwhile wins; the dropped entry goes.
    if (!pTable->Find(KeyOf(pObj, pOwned->nPart))) pTable->Insert(std::move(pOwned));
  }
}

void OzmShapeDataCache_c::ProcessQueued()
{
  if (!GetTable()) return;
  OperationScope oScope; // the outermost scope drains the queues at its end
}

namespace {
void QueueKey(const OzmFullObjID_g &gKey, int32_t nPart)
{
  OzmShapeDataCache_c::GetInstance()->QueueUpdate(gKey, nPart);
}
} // namespace

void OzmShapeDataCache_c::QueueUpdate(const OzmFullObjID_g &gKey, int32_t nPart)
{
  if (!IsCallingThread(gKey.nThreadID)) return; // other threads are not served here
  EnsureTable().lUpdates.Append(Key_s{OzmObj_GetCurrentThreadID(), gKey.nObjID, nPart});
}

int32_t OzmShapeDataCache_c::GetQueuedCount() const
{
  const Table_c *pTable = GetTable();
  return pTable ? pTable->lUpdates.GetCount() + (int32_t)pTable->lRequests.size() : 0;
}

void OzmShapeDataCache_c::Shutdown()
{
  t_pTable.reset();
}
