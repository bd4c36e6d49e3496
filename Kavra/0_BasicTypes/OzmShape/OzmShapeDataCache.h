#pragma once
// The shape data cache keeps, for every part of every property base (every property and every shape), the
// most recently produced data with the contents hash it belongs to. It decides when data must be produced,
// asks the object to produce it, takes the produced data back (from the producing thread or from another
// thread), hands it to the object, drops it again as the object's memory cache policy says, and answers
// the data requests of other objects.
//
// One entry per (object, part), in a registry table of the thread that owns the object: all work on an
// entry runs on that thread. Data is current exactly when the entry's cached hash equals the object's
// current contents hash; 0 means no data. What other threads send (requests, produced data, update
// notices, deliveries to requesters) waits in process-wide queues keyed by the owning thread, each under
// its named mutex, until that thread's queue step (ProcessQueued, the root object's run step at level 1).
// The owning thread holds a queue mutex only to swap its arrays out and never holds two of them at once;
// the transit table of posted objects has a mutex of its own, taken alone.
//
// On its own thread the cache works at once: an update, a request or a delivery made while the producer
// runs is served in the call, and what arrives while an entry's update runs (or while the thread is
// suspended or parsing object-store text) is queued and served when the outermost cache operation of the
// thread ends (or at the next queue step).
//
// A request is answered with a deliver event sent to the requester: at once on the requester's thread,
// else through the requester thread's queue, which triggers it there. Requests of the same requester for
// the same hash and the same extra data are served once.

#include "0_BasicTypes/OzmInputDescriptors.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyData.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyDataSet.h"
#include "0_BasicTypes/OzmProperty/OzmRequestProduceContext.h"
#include "0_BasicTypes/OzmShapeData.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmFullObjID.h"

#include <cstdint>
#include <memory>
#include <vector>

class OzmEC_c;
class OzmECRequestPropertyData_c;
class OzmObj_c;

// "DeliverShapeData": the data of a shape part for a requester (registered with the cache's events).
class OzmECDeliverShapeData_c : public OzmEC_tc<OzmECDeliverShapeData_c>
{
public:
  OzmECDeliverShapeData_c() = default;
  OzmECDeliverShapeData_c(const OzmECDeliverShapeData_c &rOther)
      : OzmEC_tc<OzmECDeliverShapeData_c>(rOther), uContentsHash(rOther.uContentsHash), gFrom(rOther.gFrom),
        iPart(rOther.iPart)
  {
    cShapeData.CopyFrom(const_cast<OzmShapeDataBinary_c *>(&rOther.cShapeData), 1);
  }
  static void RegisterProperties();
  uint64_t uContentsHash = 0;
  OzmFullObjID_g gFrom;
  int32_t iPart = 0;
  OzmShapeDataBinary_c cShapeData;
};

// Memory cache policies of property bases ("OzmCachePolicy"). 3 and 4 make the cache produce on its own
// whenever the contents hash changes; 0, 1 and 3 make it drop data that is not current.
enum OzmCachePolicy : int32_t
{
  eOzmCachePolicyNoCaching = 0,
  eOzmCachePolicyKeepLastInMemoryWhileValid = 1,
  eOzmCachePolicyKeepLastInMemory = 2,
  eOzmCachePolicyKeepUpdatedInMemoryWhileValid = 3,
  eOzmCachePolicyKeepUpdatedInMemory = 4,
};

// The registered names of the element types, the record names of converted copies ("U8" ... "BOOL");
// "" for any other value.
const char *OzmPropertyType_GetShortName(int32_t eType);

// The request log: per contents hash the lines of the requests that wait for it. While it is not empty,
// data of procedural shapes or properties is still being waited for (no rendering equilibrium). Guarded by
// its own mutex. (It stands in for the memory-management configuration's log until that object exists.)
class OzmShapeDataRequestLog_c
{
public:
  static void AddLine(uint64_t uHash, const char *szLine);
  static void RemoveLine(uint64_t uHash);
  static int32_t GetLineCount(uint64_t uHash);
  static bool IsRenderingEquilibrium(); // the log is empty
  static void Clear();
};

// What the accepted requests of a hash ask of its production, attached to the produce event: the OR of
// the shapes' supplementary sets (bits 0-39), or the element types the property requests demand.
class OzmRequestProduceShapeContext_c : public OzmRequestProduceContext_c
{
public:
  std::unique_ptr<OzmRequestProduceContext_c> Clone() const override
  {
    return std::make_unique<OzmRequestProduceShapeContext_c>(*this);
  }
  uint32_t uSupplementaryLow = 0;
  uint8_t uSupplementaryHigh = 0;
};

class OzmRequestProducePropertyContext_c : public OzmRequestProduceContext_c
{
public:
  std::unique_ptr<OzmRequestProduceContext_c> Clone() const override
  {
    return std::make_unique<OzmRequestProducePropertyContext_c>(*this);
  }
  std::vector<int32_t> lnTypes; // ascending, each once
};

// A data request, common part: the object whose data is wanted, who asked (null for the cache's own
// request), the contents hash, a name for the log and the request sequence number current when it was
// made.
class OzmShapeDataCacheRequest_c
{
public:
  virtual ~OzmShapeDataCacheRequest_c() = default;
  virtual std::unique_ptr<OzmShapeDataCacheRequest_c> Clone() const = 0;

  OzmFullObjID_g gTarget;
  OzmFullObjID_g gRequester;
  uint64_t uHash = 0;
  OzmString_c cName;
  uint64_t uSequenceNumber = 0;
  uint8_t isLogged = 0;
};

// The shape input's descriptor with the supplementary set wanted (bits 0-39).
class OzmShapeRequest_c : public OzmShapeDataCacheRequest_c
{
public:
  std::unique_ptr<OzmShapeDataCacheRequest_c> Clone() const override;
  uint64_t GetSupplementarySet() const { return uSupplementaryLow | ((uint64_t)uSupplementaryHigh << 32); }
  void SetSupplementarySet(uint64_t u);
  OzmInputShapeDescriptor_c oDescriptor;
  uint32_t uSupplementaryLow = 0;
  uint8_t uSupplementaryHigh = 0;
};

// The property input's requirement: its input property type (which names the element type wanted, or
// none) and the two flags; the second asks for delivery in logical element order.
class OzmPropertyRequest_c : public OzmShapeDataCacheRequest_c
{
public:
  std::unique_ptr<OzmShapeDataCacheRequest_c> Clone() const override;
  // The element type demanded (0 to 10), or 11 for none.
  int32_t GetDemandedType() const;
  int32_t ePropertyTypeRequirement = 0;
  int32_t isAllowConversion = 1;
  int32_t isExpand = 1;
};

// A cache entry: one (object, part). Its state is its three hashes: empty (cached 0, production 0),
// current (cached = wanted), stale (cached not wanted), producing (production not 0).
class RegisteredPropertyBaseData_c
{
public:
  RegisteredPropertyBaseData_c(const OzmFullObjID_g &gKey, int32_t nPart);
  virtual ~RegisteredPropertyBaseData_c(); // cancels the job, removes the log lines of its requests
  RegisteredPropertyBaseData_c(const RegisteredPropertyBaseData_c &) = delete;
  RegisteredPropertyBaseData_c &operator=(const RegisteredPropertyBaseData_c &) = delete;

  virtual bool IsShape() const = 0;
  virtual void ClearCachedData() = 0;
  virtual void EnsureDataInMemory() {}
  virtual const OzmPropertyData_c *GetCachedPropertyData() const { return nullptr; }
  virtual OzmShapeDataBinary_c *GetCachedShapeData() { return nullptr; }

  // The step that brings the entry up to date with its object.
  void Update();
  // Ask the input connections, then produce when all inputs are there.
  void TryProduce(OzmObj_c *pObj);
  void ProduceIfReady(OzmObj_c *pObj);
  void Produce(OzmObj_c *pObj);
  // Hand arrived data to the object and answer the accepted requests.
  void HandOn(OzmObj_c *pObj, bool isAnswerRequests);
  void DropByPolicy(OzmObj_c *pObj);
  void RefreshObjectCacheState(OzmObj_c *pObj);

  // --- Requests ---------------------------------------------------------------------------------------
  // Pending unless the same request is pending or accepted already (its log line then goes).
  void AddPendingRequest(const OzmShapeDataCacheRequest_c &rRequest);
  void ProcessPendingRequests(OzmObj_c *pObj);
  // False while an accepted request of the cached hash waits for supplementary data (asked for now when
  // isRequestSupplementary).
  bool AnswerProcessedRequests(OzmObj_c *pObj, bool isRequestSupplementary);
  void DropStaleRequests();
  void RequestDataForCacheInternal();
  void DropOwnRequests(); // the accepted and pending requests of the cache itself
  // Whether an accepted request waits for the wanted hash; with the smallest sequence number among them.
  bool HasRequestForWantedHash(uint64_t *puSequenceNumber) const;
  void LogProcessedRequests(OzmObj_c *pObj);
  virtual std::unique_ptr<OzmShapeDataCacheRequest_c> CreateRequest() const = 0;
  virtual void FillOwnRequest(OzmShapeDataCacheRequest_c &, OzmObj_c *) const {}
  virtual bool IsSameRequest(const OzmShapeDataCacheRequest_c &rExisting,
                             const OzmShapeDataCacheRequest_c &rNew) const;
  virtual bool NeedsSupplementaryData(const OzmShapeDataCacheRequest_c &) const { return false; }
  virtual void RequestSupplementaryData(const OzmShapeDataCacheRequest_c &, OzmObj_c *) {}
  // The produce context the accepted requests of the hash ask for; null for none.
  virtual std::unique_ptr<OzmRequestProduceContext_c> MakeProduceContext(uint64_t) const { return nullptr; }
  // The accepted requests, for the produce context.
  int32_t GetProcessedCount() const { return (int32_t)m_lProcessed.size(); }
  const OzmShapeDataCacheRequest_c &GetProcessed(int32_t i) const { return *m_lProcessed[i]; }
  // Sends the cached data to the request's requester and queues an update of its entry.
  void DeliverToRequest(const OzmShapeDataCacheRequest_c &rRequest);
  virtual std::unique_ptr<OzmEC_c> MakeDeliverEvent(const OzmShapeDataCacheRequest_c &rRequest,
                                                    OzmObj_c *pObj) = 0;
  virtual void ApplyProducedDataToObject(OzmObj_c *pObj);
  int32_t GetPendingRequestCount() const { return (int32_t)m_lPending.size(); }
  int32_t GetProcessedRequestCount() const { return (int32_t)m_lProcessed.size(); }

  OzmFullObjID_g gKey;
  int32_t nPart;
  RegisteredPropertyBaseData_c *pNext = nullptr; // the next entry of the bucket; the table owns them all
  uint64_t uCachedHash = 0;
  uint64_t uWantedHash = 0;
  uint64_t uProductionHash = 0; // asked for and not yet settled; 0: no production
  int64_t nJobID = 0;
  uint8_t isDataArrived = 0;
  uint8_t isLoaded = 0;
  uint8_t isBusy = 0;      // an update runs
  uint8_t isProducing = 0; // the produce event is being dispatched

protected:
  // The common part of storing produced data: false (production given up) for another hash.
  bool AcceptDeliveredHash(uint64_t uHash);

private:
  void RemoveProcessed(int32_t nIndex);
  std::vector<std::unique_ptr<OzmShapeDataCacheRequest_c>> m_lPending;
  std::vector<std::unique_ptr<OzmShapeDataCacheRequest_c>> m_lProcessed; // accepted
};

// A shape part: its shape data.
class RegisteredShapeDataBase_c : public RegisteredPropertyBaseData_c
{
public:
  using RegisteredPropertyBaseData_c::RegisteredPropertyBaseData_c;
  bool IsShape() const override { return true; }
  void ClearCachedData() override { m_cCachedData.Clear(); }
  void EnsureDataInMemory() override { m_cCachedData.EnsureAllDataInMemory(); }
  OzmShapeDataBinary_c *GetCachedShapeData() override { return &m_cCachedData; }
  std::unique_ptr<OzmShapeDataCacheRequest_c> CreateRequest() const override
  {
    return std::make_unique<OzmShapeRequest_c>();
  }
  bool IsSameRequest(const OzmShapeDataCacheRequest_c &rExisting,
                     const OzmShapeDataCacheRequest_c &rNew) const override;
  std::unique_ptr<OzmRequestProduceContext_c> MakeProduceContext(uint64_t uHash) const override;
  std::unique_ptr<OzmEC_c> MakeDeliverEvent(const OzmShapeDataCacheRequest_c &rRequest,
                                            OzmObj_c *pObj) override;
  // Null data: the producer delivers the hash alone.
  void StoreProducedShapeData(uint64_t uHash, OzmShapeDataBase_c *pData);

  uint8_t isHashChanged = 0;
  uint8_t isSupplementaryChanged = 0;
  // The supplementary set of every accepted request, as far as the producer was asked for it.
  uint64_t uRequestedSupplementary = 0;

private:
  OzmShapeDataBinary_c m_cCachedData;
};

// A property part: the cached record, a sidekick record and the copies converted to other element types.
class RegisteredPropertyData_c : public RegisteredPropertyBaseData_c
{
public:
  RegisteredPropertyData_c(const OzmFullObjID_g &gKey, int32_t nPart);
  bool IsShape() const override { return false; }
  void ClearCachedData() override;
  void EnsureDataInMemory() override { m_cCachedData.EnsureDataInMemory(); }
  const OzmPropertyData_c *GetCachedPropertyData() const override { return &m_cCachedData; }
  std::unique_ptr<OzmShapeDataCacheRequest_c> CreateRequest() const override
  {
    return std::make_unique<OzmPropertyRequest_c>();
  }
  void FillOwnRequest(OzmShapeDataCacheRequest_c &rRequest, OzmObj_c *pObj) const override;
  bool IsSameRequest(const OzmShapeDataCacheRequest_c &rExisting,
                     const OzmShapeDataCacheRequest_c &rNew) const override;
  bool NeedsSupplementaryData(const OzmShapeDataCacheRequest_c &rRequest) const override;
  void RequestSupplementaryData(const OzmShapeDataCacheRequest_c &rRequest, OzmObj_c *pObj) override;
  std::unique_ptr<OzmRequestProduceContext_c> MakeProduceContext(uint64_t uHash) const override;
  std::unique_ptr<OzmEC_c> MakeDeliverEvent(const OzmShapeDataCacheRequest_c &rRequest,
                                            OzmObj_c *pObj) override;
  void StoreProducedPropertyData(uint64_t uHash, const OzmPropertyData_c &rData,
                                 const OzmPropertyData_c *pcSidekick, OzmPropertyDataSetBinary_c *pConverted);
  OzmPropertyDataSetBinary_c &GetConvertedCopies() { return m_cConverted; }
  const OzmPropertyData_c *GetSidekickData() const { return isHasSidekick ? &m_cSidekick : nullptr; }

  uint8_t isHashChanged = 0;
  uint8_t isHasSidekick = 0;
  uint8_t isSupplementaryChanged = 0;

private:
  OzmPropertyData_c m_cCachedData;
  OzmPropertyData_c m_cSidekick;
  OzmPropertyDataSetBinary_c m_cConverted;
};

// A copy of a record converted to another element type, value by value as doubles; the header otherwise
// as the source's, the name the type's short name. Used for the converted copies of property entries.
void OzmPropertyData_ConvertInto(OzmPropertyData_c *pcTarget, const OzmPropertyData_c &rSource,
                                 int32_t eType);

// The facade: a process-wide singleton without state of its own. Every operation that takes an object and
// a part works on the entry (calling thread, object id, part) of the calling thread's table.
class OzmShapeDataCache_c
{
public:
  static OzmShapeDataCache_c *GetInstance();

  // An entry for a kind of "OzmShape" or "OzmProperty" (nothing for other objects). Registering a part
  // twice is fatal.
  void RegisterPart(OzmObj_c *pObj, int32_t nPart);
  void UnregisterPart(OzmObj_c *pObj, int32_t nPart);
  RegisteredPropertyBaseData_c *FindEntry(OzmObj_c *pObj, int32_t nPart) const;
  int32_t GetEntryCount() const; // of the calling thread

  // The object's policy changed: a policy that does not keep data updated gives up a running job. Then as
  // UpdateRegisteredData. The entry must exist.
  void OnCachePolicyChanged(OzmObj_c *pObj, int32_t nPart, bool isImmediate);
  void ApplyCachePolicy(OzmObj_c *pObj, int32_t nPart, bool isImmediate)
  {
    OnCachePolicyChanged(pObj, nPart, isImmediate);
  }
  // The object's contents hash may have changed. The entry must exist.
  void UpdateRegisteredData(OzmObj_c *pObj, int32_t nPart);
  // The cache asks for the object's current data itself.
  void RequestDataForCache(OzmObj_c *pObj, int32_t nPart);
  void TouchPart(OzmObj_c *pObj, int32_t nPart) { RequestDataForCache(pObj, nPart); }
  // Drops the cached data and tells the object ("NotifyPropertyBaseDataInvalidated").
  void InvalidateCachedData(OzmObj_c *pObj, int32_t nPart);
  void EnsureDataInMemory(OzmObj_c *pObj, int32_t nPart);
  // Converts the cached data of a property part to the element types of the set (bit t for type t) that
  // it lacks, and answers the requests that waited for them. The entry must exist.
  void ProduceSupplementaryDataInCache(OzmObj_c *pObj, int32_t nPart, uint64_t uTypeSet);

  // State of an entry; 0, false or null without entry.
  uint64_t GetCachedHash(OzmObj_c *pObj, int32_t nPart) const;
  bool IsCachedInMemory(OzmObj_c *pObj, int32_t nPart) const; // holds data, current or not
  bool IsValidInMemory(OzmObj_c *pObj, int32_t nPart) const;  // holds the object's current data
  bool HasRequestForCurrentHash(OzmObj_c *pObj, int32_t nPart, uint64_t *puSequenceNumber) const;
  const OzmPropertyData_c *GetCachedPropertyData(OzmObj_c *pObj, int32_t nPart) const;
  OzmShapeDataBinary_c *GetCachedShapeData(OzmObj_c *pObj, int32_t nPart) const;

  // A request for the data of (target, part). On the target's thread it is served in the call (false
  // when the target has no such entry); for another thread it is queued there (true).
  bool RequestPropertyData(const OzmFullObjID_g &gTarget, int32_t nPart, const OzmPropertyRequest_c &rRequest,
                           bool isImmediate);
  bool RequestPropertyData(const OzmFullObjID_g &gTarget, int32_t nPart,
                           const OzmECRequestPropertyData_c &rRequest, bool isImmediate);
  bool RequestShapeData(const OzmFullObjID_g &gTarget, int32_t nPart, const OzmShapeRequest_c &rRequest,
                        bool isImmediate);
  bool RequestShapeData(const OzmFullObjID_g &gTarget, int32_t nPart,
                        const OzmInputShapeDescriptor_c &rDescriptor, const OzmFullObjID_g &gFrom,
                        uint64_t uContentsHash, const char *szText, bool isImmediate);

  // Produced data for (object, part). On the owning thread it is stored while the entry's produce event
  // runs; otherwise (another thread, or a job finishing later on the owning thread) it goes through the
  // owner's delivery queue and is stored at its next step, for the hash in production. A delivery for
  // another hash than the one in production is discarded and the production given up, so that the next
  // request produces again. False when it was discarded at once.
  bool DeliverPropertyData(const OzmFullObjID_g &gObj, int32_t nPart, uint64_t uHash,
                           const OzmPropertyData_c &rData, const OzmPropertyData_c *pcSidekick = nullptr,
                           OzmPropertyDataSetBinary_c *pConverted = nullptr);
  bool DeliverProducedPropertyData(const OzmFullObjID_g &gObj, int32_t nPart, uint64_t uHash,
                                   const OzmPropertyData_c &rData)
  {
    return DeliverPropertyData(gObj, nPart, uHash, rData);
  }
  // Null data: only the hash is delivered (the shape keeps its data itself).
  bool DeliverShapeData(const OzmFullObjID_g &gObj, int32_t nPart, uint64_t uHash,
                        OzmShapeDataBase_c *pData = nullptr);

  // The production of (object, part) for the hash was cancelled: the entry gives it up and keeps its
  // requests, so that the next update produces again. Only on the owning thread.
  void OnProductionCancelled(const OzmFullObjID_g &gObj, int32_t nPart, uint64_t uHash);

  // Posting of an object to another thread: its entries move into the process-wide transit table, keyed
  // by the posted id, and out of it into the receiving thread's table, keyed by the new id.
  void DetachForPost(OzmObj_c *pObj, int64_t nPostedID);
  void AttachAfterPost(OzmObj_c *pObj, int64_t nOriginThreadID, int64_t nPostedID);
  // The object's subscriptions are dropped and refreshed (the property base's hooks): its entries leave
  // the thread's table and come back.
  void DropObjectSubscriptions(OzmObj_c *pObj);
  void RefreshObjectSubscriptions(OzmObj_c *pObj);

  // The queue step: takes the calling thread's queued requests, deliveries and updates and updates each
  // key once, in key order; triggers the deliver events queued for the thread's requesters.
  void ProcessQueued();
  // Appends an update of the key to its thread's queue.
  void QueueUpdate(const OzmFullObjID_g &gKey, int32_t nPart);
  // The work waiting in the calling thread's queues.
  int32_t GetQueuedCount() const;
  // While suspended (object-file save and load), every request, delivery and update of the thread's own
  // objects is queued; Resume runs the queue step.
  void Suspend();
  void Resume();
  bool IsSuspended() const;
  // Frees the calling thread's table with its entries and discards its queues (the transit table too on
  // the engine's main thread).
  void Shutdown();

  // Engine start: the event contexts of supplementary production ("RequestProduceShapeSupplementaryData",
  // "RequestProducePropertySupplementaryData") with their handlers on "OzmShape" and "OzmProperty". Stop:
  // the events, then the types.
  static void RegisterTypes();
  static void UnregisterTypes();
};

void OzmShapeDataCache_RegisterTypes();
void OzmShapeDataCache_UnregisterTypes();
