#include "0_BasicTypes/OzmShape/OzmShapeDataCache.h"

#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmDataFlowInputEvents.h"
#include "0_BasicTypes/OzmDataFlowInputs.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyDataAccessor.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyDataEvents.h"
#include "0_BasicTypes/OzmProperty/OzmRequestProduceContext.h"
#include "0_BasicTypes/OzmPropertyBase.h"
#include "0_BasicTypes/OzmRequestSequenceNumber.h"
#include "2_Misc/OzmDebug.h"
#include "2_OzmVFS/OzmMutex.h"
#include "3_Collections/OzmBLOBData.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmJobIDList.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjStoreParser.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

static const char *const c_szSource = "0_BasicTypes\\OzmShape\\OzmShapeDataCache";

// ---------------------------------------------------------------------------------------------------
// Event contexts of this cache

// The cache asks a shape to add supplementary items to a copy of its cached data.
class OzmECRequestProduceShapeSupplementaryData_c
    : public OzmEC_tc<OzmECRequestProduceShapeSupplementaryData_c>
{
public:
  static void RegisterProperties();
  uint64_t uContentsHash = 0;
  uint64_t eRequestShapeSupplementaryData = 0;
  int32_t iPart = 0;
  OzmShapeDataBinary_c cShapeData;
};

// The cache asks a property for copies of its cached data in other element types.
class OzmECRequestProducePropertySupplementaryData_c
    : public OzmEC_tc<OzmECRequestProducePropertySupplementaryData_c>
{
public:
  OzmECRequestProducePropertySupplementaryData_c()
      : cPropertyData("OzmECRequestProducePropertySupplementaryData_c")
  {}
  static void RegisterProperties();
  uint64_t uContentsHash = 0;
  int32_t iPart = 0;
  OzmPropertyData_c cPropertyData;
  OzmPropertyDataSetBinary_c cConverted;
  std::vector<int32_t> lnTypes; // ascending
};

void OzmECDeliverShapeData_c::RegisterProperties()
{
  const char *szType = GetTypeName();
  OzmObjType_AddSubObj(szType, "OzmFullObjID", (int32_t)offsetof(OzmECDeliverShapeData_c, gFrom), "gFrom",
                       "From", "This property describes who the shape data was sent from", 0, "Behavior",
                       nullptr, nullptr);
  OzmObjType_AddSubObj(szType, "U64", (int32_t)offsetof(OzmECDeliverShapeData_c, uContentsHash),
                       "uContentsHash", "Hash value",
                       "This property contains the shape hash value which corresponds to the  data", 0,
                       "Behavior", nullptr, nullptr);
  OzmObjType_AddSubObj(szType, "I32", (int32_t)offsetof(OzmECDeliverShapeData_c, iPart), "iPart", "Part",
                       "This property contains the shape part that is delivered", 0, "Behavior", nullptr,
                       nullptr);
}

void OzmECRequestProduceShapeSupplementaryData_c::RegisterProperties()
{
  // The set itself ("eRequestShapeSupplementaryData") is published with its enumerator, which comes with
  // the supplementary items of shape data.
  OzmObjType_AddSubObj(GetTypeName(), "U64",
                       (int32_t)offsetof(OzmECRequestProduceShapeSupplementaryData_c, uContentsHash),
                       "uContentsHash", "Hash value",
                       "This property contains the shape hash value which corresponds to the  data", 0,
                       "Behavior", nullptr, nullptr);
}

void OzmECRequestProducePropertySupplementaryData_c::RegisterProperties()
{
  OzmObjType_AddSubObj(GetTypeName(), "U64",
                       (int32_t)offsetof(OzmECRequestProducePropertySupplementaryData_c, uContentsHash),
                       "uContentsHash", "Hash value",
                       "This property contains the shape hash value which corresponds to the  data", 0,
                       "Behavior", nullptr, nullptr);
}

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

void ObjReleaseInputs(OzmObj_c *pObj)
{
  if (OzmDataFlowInputs_c *pInputs = ObjInputs(pObj)) pInputs->ReleaseAllParts();
}

bool IsPerElementProperty(OzmObj_c *)
{
  // Every property of the engine today holds one value per element.
  return true;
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

int64_t ResolveThread(int64_t nThreadID)
{
  return nThreadID == -1 ? OzmObj_GetCurrentThreadID() : nThreadID;
}

bool IsCallingThread(int64_t nThreadID)
{
  return ResolveThread(nThreadID) == OzmObj_GetCurrentThreadID();
}

uint64_t CurrentSequenceNumber()
{
  OzmRequestSequenceNumberScope_s oScope;
  OzmRequestSequenceNumber_Enter(oScope);
  const int64_t n = OzmRequestSequenceNumber_GetCurrent();
  OzmRequestSequenceNumber_Leave(oScope);
  return (uint64_t)n;
}

// ---------------------------------------------------------------------------------------------------
// Registry tables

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

uint64_t Rotl64(uint64_t x, int r)
{
  return (x << r) | (x >> (64 - r));
}

uint64_t HashInt32(int32_t n)
{
  uint64_t k = (uint32_t)n;
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdull;
  k ^= k >> 33;
  k *= 0xc4ceb9fe1a85ec53ull;
  k ^= k >> 33;
  return k;
}

// The bucket of a key: a function of (full id, part) only.
int32_t BucketOf(const Key_s &k, int32_t nBuckets)
{
  const uint64_t h1 = OzmFullObjID_g(k.nThreadID, k.nObjID).Hash();
  const uint64_t h2 = HashInt32(k.nPart);
  const uint64_t a = Rotl64(h1 ^ 0xff51afd7ed558ccdull, 27);
  const uint64_t b = Rotl64(h2 ^ (a * 5 + 0x52dce729), 27);
  return (int32_t)(uint32_t)(b * 5 + 0x52dce729) & (nBuckets - 1);
}

Key_s KeyOfEntry(const RegisteredPropertyBaseData_c *p)
{
  return {p->gKey.nThreadID, p->gKey.nObjID, p->nPart};
}

// Buckets of entries chained through their next fields; the table owns the entries.
class Table_c
{
public:
  static constexpr int32_t c_nFirstBucketCount = 16384;

  Table_c() : m_lpBuckets((size_t)c_nFirstBucketCount, nullptr) {}
  ~Table_c()
  {
    for (RegisteredPropertyBaseData_c *&pHead : m_lpBuckets)
      while (RegisteredPropertyBaseData_c *p = pHead) {
        pHead = p->pNext;
        delete p;
      }
  }
  Table_c(const Table_c &) = delete;
  Table_c &operator=(const Table_c &) = delete;

  RegisteredPropertyBaseData_c *Find(const Key_s &k) const
  {
    for (RegisteredPropertyBaseData_c *p = m_lpBuckets[BucketOf(k, GetBucketCount())]; p; p = p->pNext)
      if (KeyOfEntry(p) == k) return p;
    return nullptr;
  }
  // Appends at the end of its chain; the table doubles first when it is due.
  void Insert(RegisteredPropertyBaseData_c *pEntry, bool isGrow)
  {
    if (isGrow && m_nCount / 4 >= GetBucketCount()) Grow();
    Append(m_lpBuckets, pEntry);
    ++m_nCount;
  }
  // Unlinks the entry; the caller owns it afterwards.
  bool Unlink(RegisteredPropertyBaseData_c *pEntry)
  {
    for (RegisteredPropertyBaseData_c **pp = &m_lpBuckets[BucketOf(KeyOfEntry(pEntry), GetBucketCount())];
         *pp; pp = &(*pp)->pNext)
      if (*pp == pEntry) {
        *pp = pEntry->pNext;
        pEntry->pNext = nullptr;
        --m_nCount;
        return true;
      }
    return false;
  }
  int32_t GetCount() const { return m_nCount; }
  int32_t GetBucketCount() const { return (int32_t)m_lpBuckets.size(); }

private:
  static void Append(std::vector<RegisteredPropertyBaseData_c *> &rBuckets,
                     RegisteredPropertyBaseData_c *pEntry)
  {
    RegisteredPropertyBaseData_c **pp = &rBuckets[BucketOf(KeyOfEntry(pEntry), (int32_t)rBuckets.size())];
    while (*pp)
      pp = &(*pp)->pNext;
    pEntry->pNext = nullptr;
    *pp = pEntry;
  }
  void Grow()
  {
    std::vector<RegisteredPropertyBaseData_c *> lpNew(m_lpBuckets.size() * 2, nullptr);
    for (RegisteredPropertyBaseData_c *pHead : m_lpBuckets)
      while (RegisteredPropertyBaseData_c *p = pHead) {
        pHead = p->pNext;
        Append(lpNew, p);
      }
    m_lpBuckets.swap(lpNew);
  }

  std::vector<RegisteredPropertyBaseData_c *> m_lpBuckets;
  int32_t m_nCount = 0;
};

// The calling thread's cache state ("OzmShapeDataCache_cHashMapTLS", "OzmShapeDataCache_cRunning",
// "OzmShapeDataCache_isSuspended"), freed by Shutdown or when the thread ends.
struct ThreadState_s
{
  std::unique_ptr<Table_c> pTable;
  int32_t nRunning = 0; // depth of the queue step
  int32_t isSuspended = 0;
  int32_t nOperationDepth = 0;                                               // of the public operations
  std::vector<std::unique_ptr<RegisteredPropertyBaseData_c>> lpUnregistered; // freed after the operation
  std::vector<std::unique_ptr<OzmECPrepareProduceAsAllInputsAvailable_c>> lpPrepare; // one per depth
  int32_t nPrepareDepth = 0;
};
thread_local ThreadState_s t_oThread;

Table_c *GetTable()
{
  return t_oThread.pTable.get();
}

Table_c &EnsureTable()
{
  if (!t_oThread.pTable) t_oThread.pTable = std::make_unique<Table_c>();
  return *t_oThread.pTable;
}

RegisteredPropertyBaseData_c *FindEntry(const Key_s &k)
{
  const Table_c *pTable = GetTable();
  return pTable ? pTable->Find(k) : nullptr;
}

Key_s KeyOf(OzmObj_c *pObj, int32_t nPart)
{
  return {OzmObj_GetCurrentThreadID(), OzmObj_GetOzmObjID(pObj), nPart};
}

// Work for the thread's own objects waits while the thread is suspended or parses object-store text.
bool IsDeferring()
{
  return t_oThread.isSuspended != 0 || OzmObjStore_IsParseStringInProgress();
}

// ---------------------------------------------------------------------------------------------------
// Process-wide queues, keyed by the owning thread

struct QueuedRequest_s
{
  std::unique_ptr<OzmShapeDataCacheRequest_c> pRequest;
  int32_t nPart;
};

// Produced data on its way to the owning thread.
struct Delivery_s
{
  OzmFullObjID_g gObj;
  int32_t nPart = 0;
  uint64_t uHash = 0;
  bool isShape = false;
  bool isShapeData = false;
  OzmShapeDataBinary_c cShapeData;
  OzmPropertyData_c cData{"OzmShapeDataCache_c::Delivery_s::cData"};
  bool isSidekick = false;
  OzmPropertyData_c cSidekick{"OzmShapeDataCache_c::Delivery_s::cSidekick"};
  bool isConverted = false;
  OzmPropertyDataSetBinary_c cConverted;
};

// A deliver event on its way to a requester of another thread.
struct QueuedEvent_s
{
  int64_t nTargetID;
  std::unique_ptr<OzmEC_c> pEvent;
};

struct Queues_s
{
  OzmMutex oRequestMutex{"OzmShapeDataCache_cRequestMutex"};
  OzmMutex oReplyMutex{"OzmShapeDataCache_cReplyMutex"};
  OzmMutex oChangedObjKeyMutex{"OzmShapeDataCache_cChangedObjKeyMutex"};
  OzmMutex oGlobalMutexForPost{"OzmShapeDataCache_cGlobalMutexForPost"};
  std::map<int64_t, std::vector<QueuedRequest_s>> mShapeRequests;                  // oRequestMutex
  std::map<int64_t, std::vector<QueuedRequest_s>> mPropertyRequests;               // oRequestMutex
  std::map<int64_t, std::vector<std::unique_ptr<Delivery_s>>> mShapeDeliveries;    // oReplyMutex
  std::map<int64_t, std::vector<std::unique_ptr<Delivery_s>>> mPropertyDeliveries; // oReplyMutex
  std::map<int64_t, std::vector<QueuedEvent_s>> mEvents;                           // oReplyMutex
  std::map<int64_t, std::vector<Key_s>> mUpdates;                                  // oChangedObjKeyMutex
  std::unique_ptr<Table_c> pTransit;                                               // oGlobalMutexForPost
};

Queues_s &Queues()
{
  static Queues_s *s_pQueues = new Queues_s; // lives to the end of the process: threads may outlive statics
  return *s_pQueues;
}

template <typename T>
void TakeArray(OzmMutex &rMutex, std::map<int64_t, std::vector<T>> &rMap, int64_t nThread,
               std::vector<T> *pOut)
{
  OzmScopedLock oLock(rMutex, __FILE__, __LINE__);
  auto it = rMap.find(nThread);
  if (it != rMap.end()) pOut->swap(it->second);
}

template <typename T>
size_t CountArray(OzmMutex &rMutex, std::map<int64_t, std::vector<T>> &rMap, int64_t nThread)
{
  OzmScopedLock oLock(rMutex, __FILE__, __LINE__);
  auto it = rMap.find(nThread);
  return it == rMap.end() ? 0 : it->second.size();
}

void QueueRequest(const OzmFullObjID_g &gTarget, int32_t nPart, const OzmShapeDataCacheRequest_c &rRequest,
                  bool isShape)
{
  Queues_s &q = Queues();
  OzmScopedLock oLock(q.oRequestMutex, __FILE__, __LINE__);
  (isShape ? q.mShapeRequests : q.mPropertyRequests)[ResolveThread(gTarget.nThreadID)].push_back(
      QueuedRequest_s{rRequest.Clone(), nPart});
}

void QueueDelivery(std::unique_ptr<Delivery_s> pDelivery)
{
  Queues_s &q = Queues();
  OzmScopedLock oLock(q.oReplyMutex, __FILE__, __LINE__);
  const int64_t nThread = pDelivery->gObj.nThreadID;
  (pDelivery->isShape ? q.mShapeDeliveries : q.mPropertyDeliveries)[nThread].push_back(std::move(pDelivery));
}

void DrainQueues();

// Every public operation. At the end of the outermost one of the thread, what was queued for the thread
// meanwhile is served, and entries unregistered during it are freed.
class OperationScope
{
public:
  OperationScope() { ++t_oThread.nOperationDepth; }
  ~OperationScope()
  {
    if (--t_oThread.nOperationDepth != 0) return;
    // Work that queues further work settles within a few rounds; what is left waits for the next step.
    for (int32_t nRound = 0; nRound < 16 && !IsDeferring() && t_oThread.pTable; ++nRound) {
      if (OzmShapeDataCache_c::GetInstance()->GetQueuedCount() == 0) break;
      ++t_oThread.nOperationDepth;
      DrainQueues();
      --t_oThread.nOperationDepth;
    }
    t_oThread.lpUnregistered.clear();
  }
  OperationScope(const OperationScope &) = delete;
  OperationScope &operator=(const OperationScope &) = delete;
};

// The line of a request in the request log.
void LogRequest(OzmShapeDataCacheRequest_c &r, const char *szPrefix, const std::string &sSuffix)
{
  std::string s = szPrefix;
  s += r.cName.GetNonNullBuffer();
  s += sSuffix;
  OzmShapeDataRequestLog_c::AddLine(r.uHash, s.c_str());
  r.isLogged = 1;
}

void ForgetRequestLog(OzmShapeDataCacheRequest_c &r)
{
  if (!r.isLogged) return;
  OzmShapeDataRequestLog_c::RemoveLine(r.uHash);
  r.isLogged = 0;
}

void SendEvent(OzmEC_c *pEvent, const OzmFullObjID_g &gTarget)
{
  const int64_t nThread = ResolveThread(gTarget.nThreadID);
  if (nThread == OzmObj_GetCurrentThreadID()) {
    OzmEC_c::TriggerOnObjID(pEvent, gTarget.nObjID, 0);
    return;
  }
  // Another thread's object: the event waits in that thread's queue and is triggered at its next step.
  Queues_s &q = Queues();
  OzmScopedLock oLock(q.oReplyMutex, __FILE__, __LINE__);
  std::unique_ptr<OzmEC_c> pCopy;
  if (auto *p = dynamic_cast<OzmECDeliverPropertyData_c *>(pEvent))
    pCopy = std::make_unique<OzmECDeliverPropertyData_c>(*p);
  else if (auto *p = dynamic_cast<OzmECDeliverShapeData_c *>(pEvent))
    pCopy = std::make_unique<OzmECDeliverShapeData_c>(*p);
  if (pCopy) q.mEvents[nThread].push_back(QueuedEvent_s{gTarget.nObjID, std::move(pCopy)});
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Names and the request log

const char *OzmPropertyType_GetShortName(int32_t eType)
{
  static const char *const s_aszNames[] = {"U8",  "U16", "U32", "U64", "N8",  "N16",
                                           "N32", "N64", "R32", "R64", "BOOL"};
  return eType >= 0 && eType < 11 ? s_aszNames[eType] : "";
}

namespace {
struct RequestLog_s
{
  OzmMutex oMutex{"OzmShapeDataCache_c::RequestLog"};
  std::map<uint64_t, std::pair<int32_t, std::string>> mLines; // oMutex
};
RequestLog_s &RequestLog()
{
  static RequestLog_s *s_p = new RequestLog_s;
  return *s_p;
}
} // namespace

void OzmShapeDataRequestLog_c::AddLine(uint64_t uHash, const char *szLine)
{
  RequestLog_s &r = RequestLog();
  OzmScopedLock oLock(r.oMutex, __FILE__, __LINE__);
  std::pair<int32_t, std::string> &rEntry = r.mLines[uHash];
  ++rEntry.first;
  if (!rEntry.second.empty()) rEntry.second += "\n";
  rEntry.second += szLine;
}

void OzmShapeDataRequestLog_c::RemoveLine(uint64_t uHash)
{
  RequestLog_s &r = RequestLog();
  OzmScopedLock oLock(r.oMutex, __FILE__, __LINE__);
  auto it = r.mLines.find(uHash);
  if (it != r.mLines.end() && --it->second.first <= 0) r.mLines.erase(it);
}

int32_t OzmShapeDataRequestLog_c::GetLineCount(uint64_t uHash)
{
  RequestLog_s &r = RequestLog();
  OzmScopedLock oLock(r.oMutex, __FILE__, __LINE__);
  auto it = r.mLines.find(uHash);
  return it == r.mLines.end() ? 0 : it->second.first;
}

bool OzmShapeDataRequestLog_c::IsRenderingEquilibrium()
{
  RequestLog_s &r = RequestLog();
  OzmScopedLock oLock(r.oMutex, __FILE__, __LINE__);
  return r.mLines.empty();
}

void OzmShapeDataRequestLog_c::Clear()
{
  RequestLog_s &r = RequestLog();
  OzmScopedLock oLock(r.oMutex, __FILE__, __LINE__);
  r.mLines.clear();
}

// ---------------------------------------------------------------------------------------------------
// Requests

std::unique_ptr<OzmShapeDataCacheRequest_c> OzmShapeRequest_c::Clone() const
{
  return std::make_unique<OzmShapeRequest_c>(*this);
}

void OzmShapeRequest_c::SetSupplementarySet(uint64_t u)
{
  uSupplementaryLow = (uint32_t)u;
  uSupplementaryHigh = (uint8_t)(u >> 32);
}

std::unique_ptr<OzmShapeDataCacheRequest_c> OzmPropertyRequest_c::Clone() const
{
  return std::make_unique<OzmPropertyRequest_c>(*this);
}

int32_t OzmPropertyRequest_c::GetDemandedType() const
{
  if (ePropertyTypeRequirement < 0 || ePropertyTypeRequirement >= OZMINPUTPROPERTYTYPE_COUNT) return 11;
  return OzmInputPropertyType_GetElementType(ePropertyTypeRequirement);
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
  while (!m_lPending.empty()) {
    ForgetRequestLog(*m_lPending.back());
    m_lPending.pop_back();
  }
  while (!m_lProcessed.empty()) {
    ForgetRequestLog(*m_lProcessed.back());
    m_lProcessed.pop_back();
  }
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
  if (uWantedHash == 0 || !ObjInputs(pObj)) return;
  const int32_t nParts = ObjPartCount(pObj);
  for (int32_t i = 0; i < nParts; ++i) {
    const RegisteredPropertyBaseData_c *pEntry =
        i == nPart ? this : ::FindEntry(Key_s{gKey.nThreadID, gKey.nObjID, i});
    if (!pEntry || pEntry->uCachedHash != uWantedHash) return;
  }
  ObjReleaseInputs(pObj);
}

void RegisteredPropertyBaseData_c::Produce(OzmObj_c *pObj)
{
  uProductionHash = uWantedHash;
  LogProcessedRequests(pObj);
  const int64_t nID = OzmObj_GetOzmObjID(pObj);
  // The thread's prepare event of this nesting depth, reused.
  ThreadState_s &t = t_oThread;
  if (OzmECPrepareProduceAsAllInputsAvailable_c::GetEventType()) {
    if ((int32_t)t.lpPrepare.size() <= t.nPrepareDepth)
      t.lpPrepare.push_back(std::make_unique<OzmECPrepareProduceAsAllInputsAvailable_c>());
    OzmECPrepareProduceAsAllInputsAvailable_c *pPrepare = t.lpPrepare[t.nPrepareDepth].get();
    ++t.nPrepareDepth;
    OzmEC_c::TriggerOnTarget(pPrepare, pObj, 0);
    OzmReusableEC_ResetBase(pPrepare);
    --t.nPrepareDepth;
  }
  if (!OzmECRequestProduceAsAllInputsAvailable_c::GetEventType()) return;
  OzmECRequestProduceAsAllInputsAvailable_c oProduce;
  oProduce.uContentsHash = uProductionHash;
  oProduce.iPart = nPart;
  oProduce.SetPayload(MakeProduceContext(uProductionHash));
  isProducing = 1;
  // The prepare handler may have deleted the object.
  OzmEC_c::TriggerOnObjID(&oProduce, nID, 0);
  isProducing = 0;
  if (!isDataArrived && oProduce.uJobID != 0 && uProductionHash != 0) {
    CancelJob(nJobID);
    nJobID = (int64_t)oProduce.uJobID;
  }
}

bool RegisteredPropertyBaseData_c::AcceptDeliveredHash(uint64_t uHash)
{
  if (uHash != uProductionHash) {
    uProductionHash = 0; // an outdated production: given up, the requests stay accepted
    return false;
  }
  return true;
}

void RegisteredPropertyBaseData_c::ApplyProducedDataToObject(OzmObj_c *pObj)
{
  if (OzmPropertyBase_c *p = OzmPropertyBase_Cast(pObj)) p->OnCacheEntryUpdated();
}

void RegisteredPropertyBaseData_c::HandOn(OzmObj_c *pObj, bool isAnswerRequests)
{
  if (uCachedHash == uWantedHash) ApplyProducedDataToObject(pObj);
  if (!AnswerProcessedRequests(pObj, isAnswerRequests)) return;
  uProductionHash = 0;
  nJobID = 0;
  DropStaleRequests();
  if (uCachedHash != uWantedHash) TryProduce(pObj);
  RefreshObjectCacheState(pObj);
  DropByPolicy(pObj);
  if (OzmECPropertyMetaDataDeliveredToSelf_c::GetEventType()) {
    OzmECPropertyMetaDataDeliveredToSelf_c oNotice;
    OzmEC_c::TriggerOnObjID(&oNotice, gKey.nObjID, 0);
  }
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
  for (const auto &p : m_lProcessed)
    if (IsSameRequest(*p, rRequest)) {
      OzmShapeDataRequestLog_c::RemoveLine(rRequest.uHash);
      return;
    }
  for (const auto &p : m_lPending)
    if (IsSameRequest(*p, rRequest)) {
      OzmShapeDataRequestLog_c::RemoveLine(rRequest.uHash);
      return;
    }
  m_lPending.push_back(rRequest.Clone());
}

void RegisteredPropertyBaseData_c::ProcessPendingRequests(OzmObj_c *pObj)
{
  // Handling a request may produce, and production may add requests: walk by index up to the current count.
  for (int32_t i = 0; i < (int32_t)m_lPending.size(); ++i) {
    OzmShapeDataCacheRequest_c *pRequest = m_lPending[i].get();
    bool isNeeds = false;
    bool isDone = false;
    if (uCachedHash != 0 && pRequest->uHash == uCachedHash) {
      isNeeds = NeedsSupplementaryData(*pRequest);
      if (!isNeeds && !OzmObjStore_IsParseStringInProgress()) {
        DeliverToRequest(*pRequest);
        isDone = true;
      }
    }
    if (!isDone && pRequest->uHash == uWantedHash) {
      std::unique_ptr<OzmShapeDataCacheRequest_c> pAccepted = pRequest->Clone();
      pAccepted->isLogged = 0;
      m_lProcessed.push_back(std::move(pAccepted));
      if (isNeeds && uProductionHash != uWantedHash) {
        uProductionHash = uWantedHash;
        LogProcessedRequests(pObj);
        RequestSupplementaryData(*m_lProcessed.back(), pObj);
      } else if (uProductionHash != uWantedHash) {
        TryProduce(pObj);
      }
    }
    // The list may have grown and moved meanwhile.
    ForgetRequestLog(*m_lPending[i]);
  }
  while (!m_lPending.empty())
    m_lPending.pop_back();
}

void RegisteredPropertyBaseData_c::DeliverToRequest(const OzmShapeDataCacheRequest_c &rRequest)
{
  // The cache's own requests have no requester: nothing is sent.
  if (rRequest.gRequester.IsNull()) return;
  OzmObj_c *pObj = OzmObj_GetOzmObjByID(gKey.nObjID);
  const std::unique_ptr<OzmEC_c> pEvent = MakeDeliverEvent(rRequest, pObj);
  if (pEvent) SendEvent(pEvent.get(), rRequest.gRequester);
  // The requester's own entry of the same part looks at its inputs again.
  OzmFullObjID_g gRequester = rRequest.gRequester;
  gRequester.ResolveLocalThread();
  OzmShapeDataCache_c::GetInstance()->QueueUpdate(gRequester, nPart);
}

bool RegisteredPropertyBaseData_c::AnswerProcessedRequests(OzmObj_c *pObj, bool isRequestSupplementary)
{
  int32_t nChosen = -1;
  for (int32_t i = (int32_t)m_lProcessed.size(); i-- > 0;) {
    if (i >= (int32_t)m_lProcessed.size()) continue; // a delivery handler changed the list
    OzmShapeDataCacheRequest_c &r = *m_lProcessed[i];
    if (r.uHash != uCachedHash) continue;
    if (NeedsSupplementaryData(r)) {
      if (r.uHash == uWantedHash && nChosen < 0) nChosen = i;
      continue;
    }
    const std::unique_ptr<OzmShapeDataCacheRequest_c> pRequest = std::move(m_lProcessed[i]);
    if (i != (int32_t)m_lProcessed.size() - 1) m_lProcessed[i] = std::move(m_lProcessed.back());
    m_lProcessed.pop_back();
    if (nChosen == (int32_t)m_lProcessed.size()) nChosen = i; // the chosen one moved into the hole
    DeliverToRequest(*pRequest);
    ForgetRequestLog(*pRequest);
  }
  if (nChosen < 0) return true;
  ObjSetContentsHashOnDisk(pObj, 0);
  if (isRequestSupplementary && nChosen < (int32_t)m_lProcessed.size()) {
    LogProcessedRequests(pObj);
    RequestSupplementaryData(*m_lProcessed[nChosen], pObj);
  }
  return false;
}

void RegisteredPropertyBaseData_c::RemoveProcessed(int32_t nIndex)
{
  ForgetRequestLog(*m_lProcessed[nIndex]);
  if (nIndex != (int32_t)m_lProcessed.size() - 1) m_lProcessed[nIndex] = std::move(m_lProcessed.back());
  m_lProcessed.pop_back();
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
    if (m_lPending[i]->gRequester.IsNull()) {
      ForgetRequestLog(*m_lPending[i]);
      m_lPending.erase(m_lPending.begin() + i);
    }
}

void RegisteredPropertyBaseData_c::RequestDataForCacheInternal()
{
  const std::unique_ptr<OzmShapeDataCacheRequest_c> pOwn = CreateRequest();
  pOwn->gTarget = gKey;
  pOwn->uHash = uWantedHash;
  pOwn->cName.Assign("RegisteredPropertyBaseData_tc::RequestDataForCacheInternal");
  pOwn->uSequenceNumber = CurrentSequenceNumber();
  FillOwnRequest(*pOwn, OzmObj_GetOzmObjByID(gKey.nObjID));
  LogRequest(*pOwn, "Pending request: ", "");
  AddPendingRequest(*pOwn);
}

bool RegisteredPropertyBaseData_c::HasRequestForWantedHash(uint64_t *puSequenceNumber) const
{
  if (puSequenceNumber) *puSequenceNumber = UINT64_MAX;
  bool isAny = false;
  for (const auto &p : m_lProcessed) {
    if (p->uHash == 0 || p->uHash != uWantedHash) continue;
    isAny = true;
    if (!puSequenceNumber) break;
    *puSequenceNumber = std::min(*puSequenceNumber, p->uSequenceNumber);
  }
  return isAny;
}

void RegisteredPropertyBaseData_c::LogProcessedRequests(OzmObj_c *pObj)
{
  std::string sSuffix = " - [Type:";
  if (const OzmObjType_c *pType = pObj ? OzmObjType_GetObjType(pObj->GetOzmObjType()) : nullptr)
    sSuffix += pType->GetName();
  sSuffix += "][Name:";
  // The name member of named objects, found through the registry (the named object sits higher up).
  if (pObj)
    if (const OzmSubObjType_c *pName = OzmObjType_FindSubObj(pObj->GetOzmObjType(), "Name"))
      if (pName->GetTypeID() == OzmObj_FindRegisteredTypeID("OzmString"))
        sSuffix += reinterpret_cast<const OzmString_c *>((const char *)pObj + pName->GetOffset())
                       ->GetNonNullBuffer();
  sSuffix += "]";
  for (const auto &p : m_lProcessed)
    if (p->uHash != 0 && p->uHash == uWantedHash && !p->isLogged)
      LogRequest(*p, "Processed request: ", sSuffix);
}

// --- Shapes ------------------------------------------------------------------------------------------

bool RegisteredShapeDataBase_c::IsSameRequest(const OzmShapeDataCacheRequest_c &rExisting,
                                              const OzmShapeDataCacheRequest_c &rNew) const
{
  if (!RegisteredPropertyBaseData_c::IsSameRequest(rExisting, rNew)) return false;
  return static_cast<const OzmShapeRequest_c &>(rExisting).GetSupplementarySet() ==
         static_cast<const OzmShapeRequest_c &>(rNew).GetSupplementarySet();
}

std::unique_ptr<OzmRequestProduceContext_c>
RegisteredShapeDataBase_c::MakeProduceContext(uint64_t uHash) const
{
  uint64_t uSet = 0;
  for (int32_t i = 0; i < GetProcessedCount(); ++i)
    if (GetProcessed(i).uHash == uHash)
      uSet |= static_cast<const OzmShapeRequest_c &>(GetProcessed(i)).GetSupplementarySet();
  if (uSet == 0) return nullptr;
  auto p = std::make_unique<OzmRequestProduceShapeContext_c>();
  p->uSupplementaryLow = (uint32_t)uSet;
  p->uSupplementaryHigh = (uint8_t)(uSet >> 32);
  return p;
}

std::unique_ptr<OzmEC_c> RegisteredShapeDataBase_c::MakeDeliverEvent(const OzmShapeDataCacheRequest_c &,
                                                                     OzmObj_c *)
{
  if (!OzmECDeliverShapeData_c::GetEventType()) return nullptr;
  auto pEvent = std::make_unique<OzmECDeliverShapeData_c>();
  pEvent->gFrom = gKey;
  pEvent->uContentsHash = uCachedHash;
  pEvent->iPart = nPart;
  pEvent->cShapeData.CopyFrom(&m_cCachedData, 1);
  return pEvent;
}

void RegisteredShapeDataBase_c::StoreProducedShapeData(uint64_t uHash, OzmShapeDataBase_c *pData)
{
  if (!AcceptDeliveredHash(uHash)) return;
  isHashChanged = uCachedHash != uHash ? 1 : 0;
  isSupplementaryChanged = 0;
  isDataArrived = isHashChanged || isSupplementaryChanged;
  if (!isDataArrived) return;
  if (pData) {
    pData->AccessHook();
    m_cCachedData.CopyFrom(pData, 1);
  } else {
    m_cCachedData.Clear();
  }
  uCachedHash = uHash;
}

// --- Properties --------------------------------------------------------------------------------------

RegisteredPropertyData_c::RegisteredPropertyData_c(const OzmFullObjID_g &gEntryKey, int32_t nEntryPart)
    : RegisteredPropertyBaseData_c(gEntryKey, nEntryPart),
      m_cCachedData("RegisteredPropertyData_c::_cOzmPropertyData"),
      m_cSidekick("RegisteredPropertyData_c::_cOzmPropertyDataSidekick")
{}

void RegisteredPropertyData_c::ClearCachedData()
{
  // The values go; the header (and its element count) stays.
  m_cCachedData.ClearValues();
  m_cConverted.Clear();
}

void RegisteredPropertyData_c::FillOwnRequest(OzmShapeDataCacheRequest_c &rRequest, OzmObj_c *pObj) const
{
  auto &r = static_cast<OzmPropertyRequest_c &>(rRequest);
  r.isAllowConversion = 1;
  r.isExpand = IsPerElementProperty(pObj) ? 1 : 0;
}

bool RegisteredPropertyData_c::IsSameRequest(const OzmShapeDataCacheRequest_c &rExisting,
                                             const OzmShapeDataCacheRequest_c &rNew) const
{
  if (!RegisteredPropertyBaseData_c::IsSameRequest(rExisting, rNew)) return false;
  const auto &a = static_cast<const OzmPropertyRequest_c &>(rExisting);
  const auto &b = static_cast<const OzmPropertyRequest_c &>(rNew);
  // The element type demanded counts too: a request for other values than the first's is another request.
  return (a.isAllowConversion != 0) == (b.isAllowConversion != 0) && (a.isExpand != 0) == (b.isExpand != 0) &&
         a.GetDemandedType() == b.GetDemandedType();
}

bool RegisteredPropertyData_c::NeedsSupplementaryData(const OzmShapeDataCacheRequest_c &rRequest) const
{
  const int32_t eType = static_cast<const OzmPropertyRequest_c &>(rRequest).GetDemandedType();
  if (eType >= 11 || eType == m_cCachedData.GetType()) return false;
  return const_cast<OzmPropertyDataSetBinary_c &>(m_cConverted)
             .FindPropertyData(OzmPropertyType_GetShortName(eType)) == nullptr;
}

void RegisteredPropertyData_c::RequestSupplementaryData(const OzmShapeDataCacheRequest_c &rRequest,
                                                        OzmObj_c *)
{
  if (!OzmECRequestProducePropertySupplementaryData_c::GetEventType()) return;
  OzmECRequestProducePropertySupplementaryData_c oEvent;
  oEvent.uContentsHash = uWantedHash;
  oEvent.iPart = nPart;
  oEvent.cPropertyData.Assign(m_cCachedData);
  oEvent.cConverted.CopyPropertyDataFrom(&m_cConverted, 1);
  oEvent.lnTypes.push_back(static_cast<const OzmPropertyRequest_c &>(rRequest).GetDemandedType());
  OzmEC_c::TriggerOnObjID(&oEvent, gKey.nObjID, 0);
}

std::unique_ptr<OzmRequestProduceContext_c> RegisteredPropertyData_c::MakeProduceContext(uint64_t uHash) const
{
  std::vector<int32_t> lnTypes;
  for (int32_t i = 0; i < GetProcessedCount(); ++i) {
    const auto &r = static_cast<const OzmPropertyRequest_c &>(GetProcessed(i));
    if (r.uHash == uHash && r.GetDemandedType() < 11) lnTypes.push_back(r.GetDemandedType());
  }
  if (lnTypes.empty()) return nullptr;
  std::sort(lnTypes.begin(), lnTypes.end());
  lnTypes.erase(std::unique(lnTypes.begin(), lnTypes.end()), lnTypes.end());
  auto p = std::make_unique<OzmRequestProducePropertyContext_c>();
  p->lnTypes = std::move(lnTypes);
  return p;
}

std::unique_ptr<OzmEC_c>
RegisteredPropertyData_c::MakeDeliverEvent(const OzmShapeDataCacheRequest_c &rRequest, OzmObj_c *)
{
  if (!OzmECDeliverPropertyData_c::GetEventType()) return nullptr;
  const auto &r = static_cast<const OzmPropertyRequest_c &>(rRequest);
  const OzmPropertyData_c *pcData = &m_cCachedData;
  const int32_t eType = r.GetDemandedType();
  if (eType < 11 && eType != m_cCachedData.GetType())
    if (const OzmPropertyData_c *p = const_cast<OzmPropertyDataSetBinary_c &>(m_cConverted)
                                         .FindPropertyData(OzmPropertyType_GetShortName(eType)))
      pcData = p;
  auto pEvent = std::make_unique<OzmECDeliverPropertyData_c>();
  pEvent->gFrom = gKey;
  pEvent->uContentsHash = uCachedHash;
  pEvent->iPart = nPart;
  pEvent->cPropertyData.Assign(*pcData);
  return pEvent;
}

void RegisteredPropertyData_c::StoreProducedPropertyData(uint64_t uHash, const OzmPropertyData_c &rData,
                                                         const OzmPropertyData_c *pcSidekick,
                                                         OzmPropertyDataSetBinary_c *pConverted)
{
  if (!AcceptDeliveredHash(uHash)) return;
  isHashChanged = uCachedHash != uHash ? 1 : 0;
  isSupplementaryChanged = pConverted && pConverted->GetPropertyDataCount() > 0 ? 1 : 0;
  isDataArrived = isHashChanged || isSupplementaryChanged;
  isHasSidekick = 0;
  if (isHashChanged) {
    m_cCachedData.Assign(rData);
    m_cConverted.Clear();
    if (pcSidekick) {
      m_cSidekick.Assign(*pcSidekick);
      isHasSidekick = 1;
    }
    uCachedHash = uHash;
  }
  if (isSupplementaryChanged)
    for (int32_t i = 0; i < pConverted->GetPropertyDataCount(); ++i)
      if (const OzmPropertyData_c *p = pConverted->GetPropertyDataAt(i))
        if (OzmPropertyData_c *pTarget = m_cConverted.GetOrCreatePropertyData(p->GetName(), 1))
          pTarget->Assign(*p);
}

void OzmPropertyData_ConvertInto(OzmPropertyData_c *pcTarget, const OzmPropertyData_c &rSource, int32_t eType)
{
  pcTarget->Initialize(eType, rSource.GetGeometricInterpretation(), rSource.GetCount(),
                       rSource.GetComponentCount(), rSource.GetWidth(), rSource.GetHeight(), true);
  pcTarget->SetName(OzmPropertyType_GetShortName(eType));
  if (rSource.GetCount() == 0) return;
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  OzmPropertyDataAccessor_c oFrom(const_cast<OzmPropertyData_c *>(&rSource), lcPins);
  OzmPropertyDataAccessor_c oTo(pcTarget);
  if (oFrom.GetData() && oTo.GetData()) oTo.CopyFrom(oFrom);
}

namespace {

// The converted copies the type set asks for that the set of copies lacks; true when any was made.
bool ConvertTypes(const OzmPropertyData_c &rData, OzmPropertyDataSetBinary_c *pConverted,
                  const std::vector<int32_t> &lnTypes)
{
  bool isAny = false;
  for (int32_t eType : lnTypes) {
    if (eType < 0 || eType >= 11 || eType == rData.GetType()) continue;
    const char *szName = OzmPropertyType_GetShortName(eType);
    if (pConverted->FindPropertyData(szName)) continue;
    OzmPropertyData_ConvertInto(pConverted->GetOrCreatePropertyData(szName, 1), rData, eType);
    isAny = true;
  }
  return isAny;
}

// "RequestProducePropertySupplementaryData" on a property: converts and delivers what it made.
void OnRequestPropertySupplementaryData(OzmObj_c *pObj, OzmEC_c *pContext)
{
  auto *e = static_cast<OzmECRequestProducePropertySupplementaryData_c *>(pContext);
  std::sort(e->lnTypes.begin(), e->lnTypes.end());
  OzmPropertyDataSetBinary_c cMade;
  for (int32_t eType : e->lnTypes)
    if (eType >= 0 && eType < 11 && eType != e->cPropertyData.GetType() &&
        !e->cConverted.FindPropertyData(OzmPropertyType_GetShortName(eType)))
      OzmPropertyData_ConvertInto(cMade.GetOrCreatePropertyData(OzmPropertyType_GetShortName(eType), 1),
                                  e->cPropertyData, eType);
  const OzmFullObjID_g gKey(OzmObj_GetCurrentThreadID(), OzmObj_GetOzmObjID(pObj));
  OzmShapeDataCache_c::GetInstance()->DeliverPropertyData(gKey, e->iPart, e->uContentsHash, e->cPropertyData,
                                                          nullptr, &cMade);
}

void StoreDelivery(Delivery_s &d)
{
  RegisteredPropertyBaseData_c *pEntry =
      ::FindEntry(Key_s{OzmObj_GetCurrentThreadID(), d.gObj.nObjID, d.nPart});
  if (!pEntry || pEntry->IsShape() != d.isShape) return;
  if (d.isShape)
    static_cast<RegisteredShapeDataBase_c *>(pEntry)->StoreProducedShapeData(
        d.uHash, d.isShapeData ? &d.cShapeData : nullptr);
  else
    static_cast<RegisteredPropertyData_c *>(pEntry)->StoreProducedPropertyData(
        d.uHash, d.cData, d.isSidekick ? &d.cSidekick : nullptr, d.isConverted ? &d.cConverted : nullptr);
}

void DrainQueues()
{
  const int64_t nThread = OzmObj_GetCurrentThreadID();
  Queues_s &q = Queues();
  ++t_oThread.nRunning;
  std::vector<Key_s> lKeys;
  // Requests: each joins its entry's pending list.
  for (int32_t nKind = 0; nKind < 2; ++nKind) {
    std::vector<QueuedRequest_s> lRequests;
    TakeArray(q.oRequestMutex, nKind == 0 ? q.mShapeRequests : q.mPropertyRequests, nThread, &lRequests);
    for (QueuedRequest_s &r : lRequests) {
      const Key_s k{nThread, r.pRequest->gTarget.nObjID, r.nPart};
      RegisteredPropertyBaseData_c *pEntry = ::FindEntry(k);
      if (pEntry && !KavraModule_c::IsShuttingDown()) {
        pEntry->AddPendingRequest(*r.pRequest);
        lKeys.push_back(k);
      } else {
        ForgetRequestLog(*r.pRequest);
      }
    }
  }
  // Deliveries: stored for the hash in production.
  for (int32_t nKind = 0; nKind < 2; ++nKind) {
    std::vector<std::unique_ptr<Delivery_s>> lDeliveries;
    TakeArray(q.oReplyMutex, nKind == 0 ? q.mShapeDeliveries : q.mPropertyDeliveries, nThread, &lDeliveries);
    for (const std::unique_ptr<Delivery_s> &d : lDeliveries) {
      StoreDelivery(*d);
      lKeys.push_back(Key_s{nThread, d->gObj.nObjID, d->nPart});
    }
  }
  std::vector<Key_s> lUpdates;
  TakeArray(q.oChangedObjKeyMutex, q.mUpdates, nThread, &lUpdates);
  lKeys.insert(lKeys.end(), lUpdates.begin(), lUpdates.end());
  // Each key once, in key order.
  std::sort(lKeys.begin(), lKeys.end());
  lKeys.erase(std::unique(lKeys.begin(), lKeys.end()), lKeys.end());
  for (const Key_s &k : lKeys)
    if (RegisteredPropertyBaseData_c *pEntry = ::FindEntry(k)) pEntry->Update();
  // Deliver events for the thread's requesters.
  std::vector<QueuedEvent_s> lEvents;
  TakeArray(q.oReplyMutex, q.mEvents, nThread, &lEvents);
  for (QueuedEvent_s &e : lEvents)
    OzmEC_c::TriggerOnObjID(e.pEvent.get(), e.nTargetID, 0);
  --t_oThread.nRunning;
}

// Moves the entries (T1, O1, 0), (T1, O1, 1) ... from one table to another, re-keyed to (T2, O2, p).
void MoveEntries(Table_c &rFrom, Table_c &rTo, int64_t nT1, int64_t nO1, int64_t nT2, int64_t nO2)
{
  for (int32_t p = 0;; ++p) {
    RegisteredPropertyBaseData_c *pEntry = rFrom.Find(Key_s{nT1, nO1, p});
    if (!pEntry) return;
    rFrom.Unlink(pEntry);
    pEntry->gKey = OzmFullObjID_g(nT2, nO2);
    rTo.Insert(pEntry, false);
  }
}

} // namespace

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
  const OzmFullObjID_g gEntryKey(k.nThreadID, k.nObjID);
  RegisteredPropertyBaseData_c *pEntry;
  if (isShape)
    pEntry = new RegisteredShapeDataBase_c(gEntryKey, nPart);
  else
    pEntry = new RegisteredPropertyData_c(gEntryKey, nPart);
  rTable.Insert(pEntry, true);
}

void OzmShapeDataCache_c::UnregisterPart(OzmObj_c *pObj, int32_t nPart)
{
  Table_c *pTable = GetTable();
  RegisteredPropertyBaseData_c *pEntry = pTable && pObj ? pTable->Find(KeyOf(pObj, nPart)) : nullptr;
  if (!pEntry) return;
  pTable->Unlink(pEntry);
  std::unique_ptr<RegisteredPropertyBaseData_c> pOwned(pEntry);
  // A handler of the entry's own update may unregister it: the update still works on it, so it is freed
  // when the outermost cache operation ends.
  if (t_oThread.nOperationDepth > 0 || t_oThread.nRunning > 0)
    t_oThread.lpUnregistered.push_back(std::move(pOwned));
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
  if ((isImmediate || !IsDeferring()) && !pEntry->isBusy)
    pEntry->Update();
  else
    QueueUpdate(pEntry->gKey, nPart);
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
  if (!OzmECNotifyPropertyBaseDataInvalidated_c::GetEventType()) return;
  OzmECNotifyPropertyBaseDataInvalidated_c oNotice;
  oNotice.gObject = pEntry->gKey;
  oNotice.uContentsHash = ObjContentsHash(pObj);
  oNotice.SetSystemOnly(1);
  // Subscribers (the connections of consumers) hear of it too.
  OzmEC_c::TriggerOnTarget(&oNotice, pObj, 1);
}

void OzmShapeDataCache_c::EnsureDataInMemory(OzmObj_c *pObj, int32_t nPart)
{
  if (RegisteredPropertyBaseData_c *pEntry = FindEntry(pObj, nPart)) pEntry->EnsureDataInMemory();
}

void OzmShapeDataCache_c::ProduceSupplementaryDataInCache(OzmObj_c *pObj, int32_t nPart, uint64_t uTypeSet)
{
  OperationScope oScope;
  RegisteredPropertyBaseData_c *pEntry = FindEntry(pObj, nPart);
  OZM_ASSERT_MSG(pEntry, c_szSource, "part %d of object %lld is not registered", nPart,
                 (long long)OzmObj_GetOzmObjID(pObj));
  if (pEntry->IsShape() || ObjPolicy(pObj) == eOzmCachePolicyNoCaching || pEntry->uCachedHash == 0) return;
  auto *p = static_cast<RegisteredPropertyData_c *>(pEntry);
  std::vector<int32_t> lnTypes;
  for (int32_t t = 0; t < 11; ++t)
    if (uTypeSet & (1ull << t)) lnTypes.push_back(t);
  if (!ConvertTypes(*p->GetCachedPropertyData(), &p->GetConvertedCopies(), lnTypes)) return;
  p->isHashChanged = 0;
  p->isSupplementaryChanged = 1;
  pEntry->isBusy = 1;
  pEntry->HandOn(pObj, pEntry->uProductionHash == 0);
  pEntry->isBusy = 0;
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

OzmShapeDataBinary_c *OzmShapeDataCache_c::GetCachedShapeData(OzmObj_c *pObj, int32_t nPart) const
{
  RegisteredPropertyBaseData_c *pEntry = FindEntry(pObj, nPart);
  return pEntry && pEntry->uCachedHash != 0 ? pEntry->GetCachedShapeData() : nullptr;
}

namespace {

// Steps 3 and 4 of making a request: served in the call on the target's own thread, else queued there.
bool ServeOrQueue(const OzmFullObjID_g &gTarget, int32_t nPart, OzmShapeDataCacheRequest_c &rRecord,
                  bool isShape, bool isImmediate)
{
  const int64_t nThread = ResolveThread(gTarget.nThreadID);
  rRecord.gTarget = OzmFullObjID_g(nThread, gTarget.nObjID);
  rRecord.gRequester.ResolveLocalThread();
  rRecord.uSequenceNumber = CurrentSequenceNumber();
  rRecord.isLogged = 0;
  LogRequest(rRecord, "Pending request: ", "");
  if (nThread != OzmObj_GetCurrentThreadID()) {
    QueueRequest(rRecord.gTarget, nPart, rRecord, isShape);
    return true;
  }
  (void)isImmediate; // on the target's own thread the request is served at once
  RegisteredPropertyBaseData_c *pEntry = ::FindEntry(Key_s{nThread, gTarget.nObjID, nPart});
  if (!pEntry || pEntry->IsShape() != isShape) {
    ForgetRequestLog(rRecord);
    return false;
  }
  if (IsDeferring() || pEntry->isBusy) {
    QueueRequest(rRecord.gTarget, nPart, rRecord, isShape);
    return true;
  }
  if (!KavraModule_c::IsShuttingDown())
    pEntry->AddPendingRequest(rRecord);
  else
    ForgetRequestLog(rRecord);
  pEntry->Update();
  return true;
}

} // namespace

bool OzmShapeDataCache_c::RequestPropertyData(const OzmFullObjID_g &gTarget, int32_t nPart,
                                              const OzmPropertyRequest_c &rRequest, bool isImmediate)
{
  OperationScope oScope;
  OzmPropertyRequest_c oRecord(rRequest);
  return ServeOrQueue(gTarget, nPart, oRecord, false, isImmediate);
}

bool OzmShapeDataCache_c::RequestPropertyData(const OzmFullObjID_g &gTarget, int32_t nPart,
                                              const OzmECRequestPropertyData_c &rRequest, bool isImmediate)
{
  OzmPropertyRequest_c oRecord;
  oRecord.gRequester = rRequest.gReplyTo;
  oRecord.uHash = rRequest.uContentsHash;
  oRecord.cName.Assign(rRequest.cText.GetNonNullBuffer());
  oRecord.ePropertyTypeRequirement = rRequest.oRequestedData.ePropertyType;
  oRecord.isAllowConversion = rRequest.oRequestedData.isAllowConversion;
  oRecord.isExpand = rRequest.oRequestedData.isUnrollActiveElementSet;
  return RequestPropertyData(gTarget, nPart, oRecord, isImmediate);
}

bool OzmShapeDataCache_c::RequestShapeData(const OzmFullObjID_g &gTarget, int32_t nPart,
                                           const OzmShapeRequest_c &rRequest, bool isImmediate)
{
  OperationScope oScope;
  OzmShapeRequest_c oRecord(rRequest);
  return ServeOrQueue(gTarget, nPart, oRecord, true, isImmediate);
}

bool OzmShapeDataCache_c::RequestShapeData(const OzmFullObjID_g &gTarget, int32_t nPart,
                                           const OzmInputShapeDescriptor_c &rDescriptor,
                                           const OzmFullObjID_g &gFrom, uint64_t uContentsHash,
                                           const char *szText, bool isImmediate)
{
  OzmShapeRequest_c oRecord;
  oRecord.gRequester = gFrom;
  oRecord.uHash = uContentsHash;
  oRecord.cName.Assign(szText);
  oRecord.oDescriptor = rDescriptor;
  return RequestShapeData(gTarget, nPart, oRecord, isImmediate);
}

bool OzmShapeDataCache_c::DeliverPropertyData(const OzmFullObjID_g &gObj, int32_t nPart, uint64_t uHash,
                                              const OzmPropertyData_c &rData,
                                              const OzmPropertyData_c *pcSidekick,
                                              OzmPropertyDataSetBinary_c *pConverted)
{
  const int64_t nThread = ResolveThread(gObj.nThreadID);
  const bool isOwner = nThread == OzmObj_GetCurrentThreadID();
  RegisteredPropertyBaseData_c *pEntry = isOwner ? ::FindEntry(Key_s{nThread, gObj.nObjID, nPart}) : nullptr;
  if (isOwner && !IsDeferring()) {
    if (!pEntry || pEntry->IsShape()) return false;
    if (pEntry->isProducing) {
      static_cast<RegisteredPropertyData_c *>(pEntry)->StoreProducedPropertyData(uHash, rData, pcSidekick,
                                                                                 pConverted);
      return true;
    }
    // After the produce dispatch: a job that finished on this thread. Another hash than the one in
    // production gives the production up at once, so that the next request produces again.
    if (uHash != pEntry->uProductionHash) {
      pEntry->uProductionHash = 0;
      return false;
    }
  }
  auto pDelivery = std::make_unique<Delivery_s>();
  pDelivery->gObj = OzmFullObjID_g(nThread, gObj.nObjID);
  pDelivery->nPart = nPart;
  pDelivery->uHash = uHash;
  pDelivery->cData.Assign(rData);
  if (pcSidekick) {
    pDelivery->isSidekick = true;
    pDelivery->cSidekick.Assign(*pcSidekick);
  }
  if (pConverted) {
    pDelivery->isConverted = true;
    pDelivery->cConverted.CopyPropertyDataFrom(pConverted, 1);
  }
  QueueDelivery(std::move(pDelivery));
  return true;
}

bool OzmShapeDataCache_c::DeliverShapeData(const OzmFullObjID_g &gObj, int32_t nPart, uint64_t uHash,
                                           OzmShapeDataBase_c *pData)
{
  const int64_t nThread = ResolveThread(gObj.nThreadID);
  const bool isOwner = nThread == OzmObj_GetCurrentThreadID();
  RegisteredPropertyBaseData_c *pEntry = isOwner ? ::FindEntry(Key_s{nThread, gObj.nObjID, nPart}) : nullptr;
  if (isOwner && !IsDeferring()) {
    if (!pEntry || !pEntry->IsShape()) return false;
    if (pEntry->isProducing) {
      static_cast<RegisteredShapeDataBase_c *>(pEntry)->StoreProducedShapeData(uHash, pData);
      return true;
    }
    if (uHash != pEntry->uProductionHash) {
      pEntry->uProductionHash = 0;
      return false;
    }
  }
  auto pDelivery = std::make_unique<Delivery_s>();
  pDelivery->gObj = OzmFullObjID_g(nThread, gObj.nObjID);
  pDelivery->nPart = nPart;
  pDelivery->uHash = uHash;
  pDelivery->isShape = true;
  if (pData) {
    pDelivery->isShapeData = true;
    pDelivery->cShapeData.CopyFrom(pData, 1);
  }
  QueueDelivery(std::move(pDelivery));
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

void OzmShapeDataCache_c::DetachForPost(OzmObj_c *pObj, int64_t nPostedID)
{
  Table_c *pTable = GetTable();
  if (!pTable || !pObj) return;
  Queues_s &q = Queues();
  OzmScopedLock oLock(q.oGlobalMutexForPost, __FILE__, __LINE__);
  if (!q.pTransit) q.pTransit = std::make_unique<Table_c>();
  const int64_t nThread = OzmObj_GetCurrentThreadID();
  MoveEntries(*pTable, *q.pTransit, nThread, OzmObj_GetOzmObjID(pObj), nThread, nPostedID);
}

void OzmShapeDataCache_c::AttachAfterPost(OzmObj_c *pObj, int64_t nOriginThreadID, int64_t nPostedID)
{
  if (!pObj) return;
  Table_c &rTable = EnsureTable();
  Queues_s &q = Queues();
  OzmScopedLock oLock(q.oGlobalMutexForPost, __FILE__, __LINE__);
  if (!q.pTransit) return;
  MoveEntries(*q.pTransit, rTable, nOriginThreadID, nPostedID, OzmObj_GetCurrentThreadID(),
              OzmObj_GetOzmObjID(pObj));
}

void OzmShapeDataCache_c::DropObjectSubscriptions(OzmObj_c *pObj)
{
  DetachForPost(pObj, OzmObj_GetOzmObjID(pObj));
}

void OzmShapeDataCache_c::RefreshObjectSubscriptions(OzmObj_c *pObj)
{
  if (!pObj) return;
  // A part registered anew meanwhile wins over the one coming back.
  Table_c &rTable = EnsureTable();
  Queues_s &q = Queues();
  OzmScopedLock oLock(q.oGlobalMutexForPost, __FILE__, __LINE__);
  if (!q.pTransit) return;
  const int64_t nThread = OzmObj_GetCurrentThreadID(), nID = OzmObj_GetOzmObjID(pObj);
  for (int32_t p = 0;; ++p) {
    RegisteredPropertyBaseData_c *pEntry = q.pTransit->Find(Key_s{nThread, nID, p});
    if (!pEntry) return;
    q.pTransit->Unlink(pEntry);
    if (rTable.Find(Key_s{nThread, nID, p}))
      delete pEntry;
    else
      rTable.Insert(pEntry, false);
  }
}

void OzmShapeDataCache_c::ProcessQueued()
{
  if (!GetTable()) {
    // No entries here: only deliver events for the thread's requesters can be waiting.
    EnsureTable();
  }
  OperationScope oScope;
  DrainQueues();
}

void OzmShapeDataCache_c::QueueUpdate(const OzmFullObjID_g &gKey, int32_t nPart)
{
  Queues_s &q = Queues();
  const int64_t nThread = ResolveThread(gKey.nThreadID);
  OzmScopedLock oLock(q.oChangedObjKeyMutex, __FILE__, __LINE__);
  q.mUpdates[nThread].push_back(Key_s{nThread, gKey.nObjID, nPart});
}

int32_t OzmShapeDataCache_c::GetQueuedCount() const
{
  Queues_s &q = Queues();
  const int64_t nThread = OzmObj_GetCurrentThreadID();
  return (int32_t)(CountArray(q.oRequestMutex, q.mShapeRequests, nThread) +
                   CountArray(q.oRequestMutex, q.mPropertyRequests, nThread) +
                   CountArray(q.oReplyMutex, q.mShapeDeliveries, nThread) +
                   CountArray(q.oReplyMutex, q.mPropertyDeliveries, nThread) +
                   CountArray(q.oReplyMutex, q.mEvents, nThread) +
                   CountArray(q.oChangedObjKeyMutex, q.mUpdates, nThread));
}

void OzmShapeDataCache_c::Suspend()
{
  t_oThread.isSuspended = 1;
}

void OzmShapeDataCache_c::Resume()
{
  t_oThread.isSuspended = 0;
  ProcessQueued();
}

bool OzmShapeDataCache_c::IsSuspended() const
{
  return t_oThread.isSuspended != 0 || OzmObjStore_IsParseStringInProgress();
}

void OzmShapeDataCache_c::Shutdown()
{
  const int64_t nThread = OzmObj_GetCurrentThreadID();
  Queues_s &q = Queues();
  {
    std::vector<QueuedRequest_s> lShape, lProperty;
    TakeArray(q.oRequestMutex, q.mShapeRequests, nThread, &lShape);
    TakeArray(q.oRequestMutex, q.mPropertyRequests, nThread, &lProperty);
    for (QueuedRequest_s &r : lShape)
      ForgetRequestLog(*r.pRequest);
    for (QueuedRequest_s &r : lProperty)
      ForgetRequestLog(*r.pRequest);
  }
  {
    std::vector<std::unique_ptr<Delivery_s>> lShape, lProperty;
    std::vector<QueuedEvent_s> lEvents;
    TakeArray(q.oReplyMutex, q.mShapeDeliveries, nThread, &lShape);
    TakeArray(q.oReplyMutex, q.mPropertyDeliveries, nThread, &lProperty);
    TakeArray(q.oReplyMutex, q.mEvents, nThread, &lEvents);
  }
  {
    std::vector<Key_s> lUpdates;
    TakeArray(q.oChangedObjKeyMutex, q.mUpdates, nThread, &lUpdates);
  }
  if (OzmObj_IsInMainThread()) {
    OzmScopedLock oLock(q.oGlobalMutexForPost, __FILE__, __LINE__);
    q.pTransit.reset();
  }
  t_oThread.lpUnregistered.clear();
  t_oThread.pTable.reset();
  t_oThread.lpPrepare.clear();
  t_oThread.nPrepareDepth = 0;
}

void OzmShapeDataCache_c::RegisterTypes()
{
  OzmECDeliverShapeData_c::RegisterClass("DeliverShapeData", "");
  OzmECRequestProduceShapeSupplementaryData_c::RegisterClass("RequestProduceShapeSupplementaryData", "");
  OzmECRequestProducePropertySupplementaryData_c::RegisterClass("RequestProducePropertySupplementaryData",
                                                                "");
  const uint16_t uProperty = OzmObj_FindRegisteredTypeID("OzmProperty");
  if (uProperty)
    OzmObjType_SetEventHandlerByID(uProperty, OzmECRequestProducePropertySupplementaryData_c::GetEventType(),
                                   &OnRequestPropertySupplementaryData);
}

void OzmShapeDataCache_c::UnregisterTypes()
{
  OzmECRequestProducePropertySupplementaryData_c::UnregisterClass();
  OzmECRequestProduceShapeSupplementaryData_c::UnregisterClass();
  OzmECDeliverShapeData_c::UnregisterClass();
}

void OzmShapeDataCache_RegisterTypes()
{
  OzmShapeDataCache_c::RegisterTypes();
}

void OzmShapeDataCache_UnregisterTypes()
{
  OzmShapeDataCache_c::UnregisterTypes();
}
