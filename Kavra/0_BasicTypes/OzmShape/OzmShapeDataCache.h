#pragma once
// The shape data cache keeps, for every part of every property base (every property and every shape), the
// most recently produced data with the contents hash it belongs to. It decides when data must be produced,
// asks the object to produce it, takes the produced data back, hands it to the object, drops it again as
// the object's memory cache policy says, and answers the data requests of other objects.
//
// One entry per (object, part), in a table of the thread that owns the object. Data is current exactly when
// the entry's cached hash equals the object's current contents hash; 0 means no data. The cache reads and
// tells the property base directly: its hash, policy, part count, completion, inputs and readiness, and
// the produce events ("PrepareProduceAsAllInputsAvailable", "RequestProduceAsAllInputsAvailable").
//
// This cache works synchronously on the calling thread: an update runs at once, production sends the
// produce events on the calling thread, and the producer delivers before they return. What
// arrives while an entry is busy, or while object-store text is being parsed, waits in the thread's queues
// until the outermost cache operation ends or ProcessQueued runs. Requests for, and deliveries of, objects
// of other threads are not served (the calls answer false).
//
// Everything here is thread-local; nothing takes a lock.

#include <cstdint>
#include <memory>
#include <vector>

#include "0_BasicTypes/OzmProperty/OzmPropertyData.h"
#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmFullObjID.h"

class OzmObj_c;
class OzmECRequestPropertyData_c;
class OzmRequestProduceContext_c;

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

// A data request, common part: the object whose data is wanted, who asked (null for the cache's own
// request), the contents hash, a name for messages and the request sequence number current when it was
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

class OzmShapeRequest_c : public OzmShapeDataCacheRequest_c
{
public:
  std::unique_ptr<OzmShapeDataCacheRequest_c> Clone() const override;
};

// The input property description's requirement: the property class code of the input (0 none) and the
// two flags; the second asks for delivery in logical element order.
class OzmPropertyRequest_c : public OzmShapeDataCacheRequest_c
{
public:
  std::unique_ptr<OzmShapeDataCacheRequest_c> Clone() const override;
  int32_t ePropertyTypeRequirement = 0;
  int32_t isAllowConversion = 1;
  int32_t isExpand = 1;
};

// A cache entry: one (object, part).
class RegisteredPropertyBaseData_c
{
public:
  RegisteredPropertyBaseData_c(const OzmFullObjID_g &gKey, int32_t nPart);
  virtual ~RegisteredPropertyBaseData_c(); // cancels the job, frees the requests
  RegisteredPropertyBaseData_c(const RegisteredPropertyBaseData_c &) = delete;
  RegisteredPropertyBaseData_c &operator=(const RegisteredPropertyBaseData_c &) = delete;

  virtual bool IsShape() const = 0;
  virtual void ClearCachedData() = 0;
  virtual void EnsureDataInMemory() {}
  virtual const OzmPropertyData_c *GetCachedPropertyData() const { return nullptr; }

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

  // Requests.
  void AddPendingRequest(const OzmShapeDataCacheRequest_c &rRequest);
  void ProcessPendingRequests(OzmObj_c *pObj);
  bool AnswerProcessedRequests(OzmObj_c *pObj, bool isRequestSupplementary);
  void DropStaleRequests();
  void RequestDataForCacheInternal();
  void DropOwnRequests(); // the accepted and pending requests of the cache itself
  // Whether an accepted request waits for the wanted hash; with the smallest sequence number among them.
  bool HasRequestForWantedHash(uint64_t *puSequenceNumber) const;
  virtual std::unique_ptr<OzmShapeDataCacheRequest_c> CreateRequest() const = 0;
  virtual void FillOwnRequest(OzmShapeDataCacheRequest_c &) const {}
  virtual bool IsSameRequest(const OzmShapeDataCacheRequest_c &rExisting,
                             const OzmShapeDataCacheRequest_c &rNew) const;
  // Sends the cached data to the request's requester.
  virtual void DeliverToRequest(const OzmShapeDataCacheRequest_c &) {}
  int32_t GetPendingRequestCount() const { return (int32_t)m_lPending.size(); }
  int32_t GetProcessedRequestCount() const { return (int32_t)m_lProcessed.size(); }

  OzmFullObjID_g gKey;
  int32_t nPart;
  std::unique_ptr<RegisteredPropertyBaseData_c> pNext; // the rest of the bucket chain
  uint64_t uCachedHash = 0;
  uint64_t uWantedHash = 0;
  uint64_t uProductionHash = 0; // asked for and not yet settled; 0: no production
  int64_t nJobID = 0;
  uint8_t isDataArrived = 0;
  uint8_t isBusy = 0;      // an update runs
  uint8_t isProducing = 0; // the produce events run

protected:
  void StoreHash(uint64_t uHash, bool *pisStore); // the common part of storing produced data

private:
  void RemoveProcessed(int32_t nIndex);
  std::vector<std::unique_ptr<OzmShapeDataCacheRequest_c>> m_lPending;
  std::vector<std::unique_ptr<OzmShapeDataCacheRequest_c>> m_lProcessed; // accepted
};

// A shape part. The produced shape data itself comes with the shape data model; the entry keeps its hash.
class RegisteredShapeDataBase_c : public RegisteredPropertyBaseData_c
{
public:
  using RegisteredPropertyBaseData_c::RegisteredPropertyBaseData_c;
  bool IsShape() const override { return true; }
  void ClearCachedData() override {}
  std::unique_ptr<OzmShapeDataCacheRequest_c> CreateRequest() const override
  {
    return std::make_unique<OzmShapeRequest_c>();
  }
  void StoreProducedShapeData(uint64_t uHash);
};

// A property part: the cached record.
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
  bool IsSameRequest(const OzmShapeDataCacheRequest_c &rExisting,
                     const OzmShapeDataCacheRequest_c &rNew) const override;
  void DeliverToRequest(const OzmShapeDataCacheRequest_c &rRequest) override;
  void StoreProducedPropertyData(uint64_t uHash, const OzmPropertyData_c &rData);

private:
  OzmPropertyData_c m_cCachedData;
};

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

  // State of an entry; 0, false or null without entry.
  uint64_t GetCachedHash(OzmObj_c *pObj, int32_t nPart) const;
  bool IsCachedInMemory(OzmObj_c *pObj, int32_t nPart) const; // holds data, current or not
  bool IsValidInMemory(OzmObj_c *pObj, int32_t nPart) const;  // holds the object's current data
  bool HasRequestForCurrentHash(OzmObj_c *pObj, int32_t nPart, uint64_t *puSequenceNumber) const;
  const OzmPropertyData_c *GetCachedPropertyData(OzmObj_c *pObj, int32_t nPart) const;

  // A request for the data of (target, part) from the request's reply target; the answer is a
  // "DeliverPropertyData" event to the requester. False when the target is not an entry of the calling
  // thread.
  bool RequestPropertyData(const OzmFullObjID_g &gTarget, int32_t nPart,
                           const OzmECRequestPropertyData_c &rRequest, bool isImmediate);
  // Produced data for (object, part); stored while the entry's produce events run, or later for the hash in
  // production when the producer took a job over (the entry's update then runs from the thread's queue).
  // False when it was discarded.
  bool DeliverPropertyData(const OzmFullObjID_g &gObj, int32_t nPart, uint64_t uHash,
                           const OzmPropertyData_c &rData);
  bool DeliverProducedPropertyData(const OzmFullObjID_g &gObj, int32_t nPart, uint64_t uHash,
                                   const OzmPropertyData_c &rData)
  {
    return DeliverPropertyData(gObj, nPart, uHash, rData);
  }
  bool DeliverShapeData(const OzmFullObjID_g &gObj, int32_t nPart, uint64_t uHash);

  // The production of (object, part) for the hash was cancelled: the entry gives it up and keeps its
  // requests, so that the next update produces again.
  void OnProductionCancelled(const OzmFullObjID_g &gObj, int32_t nPart, uint64_t uHash);

  // The object's subscriptions are dropped: its entries leave the thread's active table (they keep their
  // data and answer no look-up) until RefreshObjectSubscriptions brings them back.
  void DropObjectSubscriptions(OzmObj_c *pObj);
  void RefreshObjectSubscriptions(OzmObj_c *pObj);

  // Drains the calling thread's queued requests and updates, each key once, in key order.
  void ProcessQueued();
  // Appends an update of the key to the calling thread's queue.
  void QueueUpdate(const OzmFullObjID_g &gKey, int32_t nPart);
  // The updates and requests waiting in the calling thread's queues.
  int32_t GetQueuedCount() const;
  // Frees the calling thread's table with its entries and queues.
  void Shutdown();
};
