#pragma once
// The level-1 cache's items and the part of the cache they stand on: items hold one chunk's samples as a
// data block (or a constant), share identical data through the cache's data table by content hash, link to
// their parent (next coarser LOD) and children, write their data into the parent on request, and are
// stamped on every change. The temporary item is a read-only view of a level-1 item in another voxel
// format; the combined item joins several items' blocks into one block over the union of their chunks.
//
// The cache here is the foundation the request machinery builds on: its item table, the data table, the
// eviction callback and the whole-table walks. Every item operation runs with the owning cache's
// _cCacheItemMutex held by the caller (the cache's own operations take it); items of one cache are never
// touched under another cache's locks. The timestamp counter is one atomic shared by all caches.

#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheBase.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheItem.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheItemTable.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheProcessingContext.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheStandIn.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class OzmDataBlock_c;
class OzmMinMaxCubeBase_c;
class OzmPendingVolumeDataRequest;
class OzmVolumeDataLevel1Cache_c;
class OzmVolumeDataLevel2Cache_c;

// Blocks of a chunk's shape: the chunk's dimensionality (1 to 4), each size the chunk's extent with
// margins at its LOD (the never-decimated dimension at full resolution). Layers of kind 0 get power-of-two
// allocation for 1 to 3 dimensions, all others exact allocation.
void OzmVolumeDataChunk_GetBlockShape(const OzmVolumeDataChunk_c &rChunk, int32_t anSize[4]);
std::unique_ptr<OzmDataBlock_c> OzmVolumeDataChunk_CreateDataBlock(const OzmVolumeDataChunk_c &rChunk,
                                                                   int32_t eFormat, int32_t nComponents);
// Every sample set to the value coded in the format over the channel's value range with its NoValue
// rules; fatal "Unhandled datatype" outside formats 0 to 6.
std::unique_ptr<OzmDataBlock_c> OzmVolumeDataChunk_CreateConstantDataBlock(const OzmVolumeDataChunk_c &rChunk,
                                                                           int32_t eFormat,
                                                                           int32_t nComponents, float rValue);

class OzmLevel1CacheItem_c final : public OzmVolumeDataCacheItem_c, public OzmCacheItemLink_c
{
public:
  // Made by the cache's FindItem only: finds or creates the parent item in the same cache.
  OzmLevel1CacheItem_c(OzmVolumeDataLevel1Cache_c *pCache, const OzmVolumeDataChunk_c &rChunk);
  ~OzmLevel1CacheItem_c() override;
  OzmLevel1CacheItem_c(const OzmLevel1CacheItem_c &) = delete;
  OzmLevel1CacheItem_c &operator=(const OzmLevel1CacheItem_c &) = delete;

  // Ozm::KavraLib::VolumeDataCacheItem
  Ozm::KavraLib::DataBlock *GetDataBlock() override;
  Ozm::KavraLib::VolumeDataChunk *GetChunk() override { return &cChunk; }
  Ozm::KavraLib::DataBlock *GetDataBlockForWrite() override;
  void SetConstant(double rValue) override;
  void CopyFrom(Ozm::KavraLib::VolumeDataCacheItem *pSource) override;
  bool IsConstant() override { return isConstant; }
  double GetConstantValue() override { return rConstantValue; }
  Ozm::KavraLib::DataBlock *CreateDataBlock() override;
  void SetPriorityFactors(const float arFactor[8]) override;
  float GetPriorityFactor(int32_t nUnit) override;
  Ozm::KavraLib::VolumeDataChunk *GetChildChunk(int32_t nIndex) override;

  // OzmVolumeDataCacheItem_c
  uint64_t GetDataHash() override;
  OzmDataBlock_c *CreateDataBlockWithHash(uint64_t *pHash) override;
  void AdoptDataBlock(OzmDataBlock_c *pBlock) override;
  OzmMinMaxCubeBase_c *GetMinMaxHierarchy() override;
  void GetMinMax(float arMinMax[2]) override;
  bool ContainsNoValue() override;
  bool IsAllNoValue() override;
  OzmDataBlock_c *GetCurrentDataBlock() override;
  void GetMinMaxAboveRangeMin(float arMinMax[2]) override;
  bool ContainsRangeMinOrLess() override;
  bool IsAllRangeMinOrLess() override;
  uint32_t GetTimestamp() override { return uTimestamp; }
  bool AreChildrenZero() override { return isEmpty; }
  OzmLevel1CacheItem_c *GetParent() override { return pParent; }
  OzmLevel1CacheItem_c *GetParentItem() override { return pParent; }
  int32_t GetChildItems(OzmLevel1CacheItem_c *apChildren[8]) override;
  void WriteToLOD() override;

  // OzmBulkDataUser_c: the bulk-data manager takes the record back.
  void ReleaseItem(OzmBulkDataItem_c *pRecord) override;

  // Attach to shared data (block and hierarchy may be null; the item's cache takes them over).
  void SetSharedData(OzmDataBlock_c *pBlock, std::unique_ptr<OzmMinMaxCubeBase_c> pHierarchy,
                     uint64_t uContentHash, int32_t eState);
  void SetConstantInternal(float rValue, int32_t eFormat, int32_t eState);
  // New stamps for the item and its ancestors; the empty flag is carried up while it stays true.
  void Stamp(bool isEmptyArg);
  void FlushChildrenToLOD();
  bool HasChildItems() const;
  OzmPendingVolumeDataRequest *GetFirstPendingRequest() const;

  const OzmVolumeDataLayer_c *GetLayer() const { return cChunk.pLayer; }
  // The pass priority when it was set in the cache's current pass, else 0.
  float GetCurrentPassPriority() const;

  // The table reads these two.
  OzmVolumeDataChunk_c cChunk;
  OzmLevel1CacheItem_c *pBucketNext = nullptr;

  OzmVolumeDataLevel1Cache_c *pCache;
  std::vector<OzmPendingVolumeDataRequest *> lpcRequesters; // requests waiting for this item's data
  float rPassPriority = 0;
  int32_t nPassNumber = -1;
  bool isQueued = false;
  OzmLevel1CacheItem_c *pQueueNext = nullptr;
  OzmLevel1CacheItem_c *pQueuePrevious = nullptr;
  OzmLevel1CacheItem_c *pParent = nullptr;
  bool isConstant = false;
  float rConstantValue = 0;
  float arPriorityFactor[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  bool isHoldsParent = false;
  OzmLevel1CacheItem_c *apChildren[8] = {};
  uint32_t uTimestamp;
  bool isEmpty = true;
  bool isStatisticsValid = false;
  bool isRangeStatisticsValid = false;
  bool isContainsNoValue = false;
  bool isContainsRangeMinOrLess = false;
  float rMinimum = 0, rMaximum = 0;
  float rRangeMinimum = 0, rRangeMaximum = 0;
  bool isChildChunksBuilt = false;
  std::unique_ptr<OzmVolumeDataChunk_c> apChildChunks[8];
  int32_t nPendingWrites = 0;
  bool isWriteDeliveryPending = false;
  OzmPendingVolumeDataRequest *pFirstPendingWrite = nullptr;
  int32_t eState;

private:
  typedef OzmCacheData_tc<OzmDataBlock_c> Record_t;
  Record_t *GetRecord() const { return static_cast<Record_t *>(pRecord); }
  OzmDataBlock_c *GetRecordBlock() const;
  // Attach a block under a record key (0: a fresh unique key).
  void Attach(OzmDataBlock_c *pBlock, std::unique_ptr<OzmMinMaxCubeBase_c> pHierarchy, uint64_t uKey);
  void FinishWrite(int32_t eNewState);
  void ComputeStatistics();
  void ComputeRangeStatistics();
};

// A read-only view of a level-1 item in another voxel format, optionally with NoValue samples replaced.
class OzmVolumeDataCacheItemTemp_c final : public OzmVolumeDataCacheItem_c
{
public:
  OzmVolumeDataCacheItemTemp_c(OzmLevel1CacheItem_c *pItem, int32_t eFormat, bool isReplaceNoValue,
                               float rReplacement);
  ~OzmVolumeDataCacheItemTemp_c() override;

  Ozm::KavraLib::DataBlock *GetDataBlock() override;
  Ozm::KavraLib::VolumeDataChunk *GetChunk() override { return m_pItem->GetChunk(); }
  Ozm::KavraLib::DataBlock *GetDataBlockForWrite() override;
  void SetConstant(double rValue) override;
  void CopyFrom(Ozm::KavraLib::VolumeDataCacheItem *pSource) override;
  bool IsConstant() override { return m_pItem->IsConstant(); }
  double GetConstantValue() override;
  Ozm::KavraLib::DataBlock *CreateDataBlock() override;
  void SetPriorityFactors(const float arFactor[8]) override;
  float GetPriorityFactor(int32_t nUnit) override { return m_pItem->GetPriorityFactor(nUnit); }
  Ozm::KavraLib::VolumeDataChunk *GetChildChunk(int32_t nIndex) override;

  uint64_t GetDataHash() override;
  OzmDataBlock_c *CreateDataBlockWithHash(uint64_t *pHash) override;
  void AdoptDataBlock(OzmDataBlock_c *pBlock) override;
  OzmMinMaxCubeBase_c *GetMinMaxHierarchy() override;
  void GetMinMax(float arMinMax[2]) override { m_pItem->GetMinMax(arMinMax); }
  bool ContainsNoValue() override { return m_pItem->ContainsNoValue(); }
  bool IsAllNoValue() override { return m_pItem->IsAllNoValue(); }
  OzmDataBlock_c *GetCurrentDataBlock() override;
  void GetMinMaxAboveRangeMin(float arMinMax[2]) override { m_pItem->GetMinMaxAboveRangeMin(arMinMax); }
  bool ContainsRangeMinOrLess() override { return m_pItem->ContainsRangeMinOrLess(); }
  bool IsAllRangeMinOrLess() override { return m_pItem->IsAllRangeMinOrLess(); }
  uint32_t GetTimestamp() override;
  bool AreChildrenZero() override;
  OzmLevel1CacheItem_c *GetParent() override;
  OzmLevel1CacheItem_c *GetParentItem() override;
  int32_t GetChildItems(OzmLevel1CacheItem_c *apChildren[8]) override;
  void WriteToLOD() override;

private:
  OzmLevel1CacheItem_c *m_pItem; // not owned
  int32_t m_eFormat;
  std::unique_ptr<OzmDataBlock_c> m_pConverted;
  bool m_isReplaceNoValue;
  float m_rReplacement;
};

// One block over the union of several items' chunks: each item gives its core, plus its margin on the
// sides where it lies on the union's edge. Read-only; the items are not owned.
class OzmCombinedVolumeDataCacheItem_c final : public Ozm::KavraLib::VolumeDataCacheItem
{
public:
  OzmCombinedVolumeDataCacheItem_c(OzmVolumeDataCacheItem_c **ppItems, int32_t nCount);
  ~OzmCombinedVolumeDataCacheItem_c() override;

  // The union's chunk: ranges of its own, everything else from the first item's chunk.
  class OzmVolumeDataChunkCombined_c final : public OzmVolumeDataChunk_c
  {
  public:
    Ozm::KavraLib::VolumeDataLayout *GetLayout() const override { return First().GetLayout(); }
    int32_t GetChannel() const override { return First().GetChannel(); }
    int32_t GetDimensionality() const override { return First().GetDimensionality(); }
    int32_t GetDimension(int32_t i) const override { return First().GetDimension(i); }
    void GetMinMax(int32_t anMin[6], int32_t anMax[6]) const override;
    void GetMinMaxExcludingMargin(int32_t anMin[6], int32_t anMax[6]) const override;
    int32_t GetLOD() const override { return First().GetLOD(); }
    OzmVolumeDataLayout_c *GetLayoutObject() const override { return First().GetLayoutObject(); }
    const OzmVolumeDataLayer_c *GetLayer() const override { return First().GetLayer(); }

    int32_t anMin5[6], anMax5[6], anMin6[6], anMax6[6];
    OzmVolumeDataCacheItem_c **ppItems = nullptr;
    int32_t nCount = 0;

  private:
    const OzmVolumeDataChunk_c &First() const
    {
      return *static_cast<const OzmVolumeDataChunk_c *>(ppItems[0]->GetChunk());
    }
  };

  Ozm::KavraLib::DataBlock *GetDataBlock() override;
  Ozm::KavraLib::VolumeDataChunk *GetChunk() override { return m_pChunk.get(); }
  Ozm::KavraLib::DataBlock *GetDataBlockForWrite() override;
  void SetConstant(double rValue) override;
  void CopyFrom(Ozm::KavraLib::VolumeDataCacheItem *pSource) override;
  bool IsConstant() override;
  double GetConstantValue() override { return m_ppItems[0]->GetConstantValue(); }
  Ozm::KavraLib::DataBlock *CreateDataBlock() override;
  void SetPriorityFactors(const float arFactor[8]) override;
  float GetPriorityFactor(int32_t nUnit) override { return m_ppItems[0]->GetPriorityFactor(nUnit); }
  Ozm::KavraLib::VolumeDataChunk *GetChildChunk(int32_t nIndex) override;

private:
  OzmVolumeDataCacheItem_c **m_ppItems; // not owned
  int32_t m_nCount;
  std::unique_ptr<OzmVolumeDataChunkCombined_c> m_pChunk;
  std::unique_ptr<OzmDataBlock_c> m_pBlock;
};

// The foundation of a level-1 cache: its items by chunk, their shared data records and the eviction
// callback. Processing unit 0 to 7, or 8 for the main cache.
class OzmVolumeDataLevel1Cache_c : public OzmVolumeDataCacheCommon_tc<OzmLevel1CacheItem_c, OzmDataBlock_c>
{
public:
  OzmVolumeDataLevel1Cache_c(int32_t nProcessingUnit, OzmBulkDataManager_c *pManager);
  ~OzmVolumeDataLevel1Cache_c() override;

  int32_t GetProcessingUnit() const { return m_nProcessingUnit; }

  // The context a request receives for one call into it; the cache reads the two flags afterwards.
  class ProcessingContext_c final : public OzmVolumeDataProcessingContext_c
  {
  public:
    ProcessingContext_c(OzmVolumeDataLevel1Cache_c *pCache, OzmPendingVolumeDataRequest *pRequest)
        : pCache(pCache), pPendingRequest(pRequest)
    {}
    void ReRequest(OzmVolumeDataRequest_c *pRequest) override;
    void ReRequest(OzmVolumeDataRequest_c *pRequest, const OzmVolumeDataChunk_c &rChunk) override;
    void ReRequest(OzmVolumeDataRequest_c *pRequest, const OzmPendingChunkList_t &rChunks) override;
    void CancelRequest() override { isCancelRequested = 1; }
    int32_t GetProcessingUnit() override { return pCache->GetProcessingUnit(); }
    bool SerializeItem(OzmVolumeDataCacheItem_c *pItem, OzmBLOB_c &rData, OzmBLOB_c &rHash) override;
    OzmCUDAStream_t GetCudaStream() override;
    const OzmCUDAStreamList_t &GetCudaStreams() override { return lcCudaStream; }

    OzmVolumeDataLevel1Cache_c *pCache;
    OzmPendingVolumeDataRequest *pPendingRequest;
    uint8_t isReRequested = 0;
    uint8_t isCancelRequested = 0;
    OzmCUDAStreamList_t lcCudaStream{"ProcessingContext_c::_lcCudaStream"};
  };

  // A running request asks for other inputs: its record takes them (the queues re-register it).
  virtual void ReRequest(OzmPendingVolumeDataRequest *pRequest, const OzmPendingChunkList_t &rChunks);

  // The chunk's item, made with its parent chain when isCreate; takes _cCacheItemMutex.
  OzmLevel1CacheItem_c *FindItem(const OzmVolumeDataChunk_c &rChunk, bool isCreate);
  void RemoveItem(OzmLevel1CacheItem_c *pItem) { m_oItems.RemoveItem(pItem); }
  void DeleteAllItems() { m_oItems.DeleteAllItems(); }

  // Eviction callback: the children's LOD writes and the item's own run, changed data goes to the level-2
  // cache, the data is dropped and the item needs data again (state 1). Requeuing belongs to the request
  // machinery, which overrides this.
  void ReleaseItemData(OzmLevel1CacheItem_c *pItem) override;
  // Trims to the current limits of this cache (unit or main cache), taking the keep time along.
  void TrimToLimits();
  // Pins the parent chain of an item that will write its LOD data upward.
  void PinParents(OzmLevel1CacheItem_c *pItem);

  // Whole-table walks (the caller holds _cCacheItemMutex, or they take it).
  void MarkLayerItemsUnsaved(const OzmFullObjID_g &gLayout, int32_t nLayerIndex);
  // Items of the layout whose region overlaps the box and on which no writer is pending go back to state
  // 1, except items of layers of kind 3 and of the excluded layer's family. Returns the items changed.
  int32_t InvalidateItemsInRegion(const OzmVolumeDataLayout_c *pLayout, const int32_t anMin[6],
                                  const int32_t anMax[6], const OzmVolumeDataLayer_c *pExcludedLayer);
  void InvalidateLayoutItems(const OzmFullObjID_g &gLayout);
  // The caller holds oDependencyMutex: queued items leave the dependency queue before they go.
  void DeleteLayoutItems(const OzmFullObjID_g &gLayout);
  template <typename Visit_t> void WalkItems(Visit_t fnVisit) { m_oItems.Walk(fnVisit); }

  // LOD writes into the parent, then a changed item (or with isForce a clean one) goes to the level-2
  // cache, under its _cCacheLockingMutex (taken here, while the item mutex is held: LockAll takes the
  // level-1 item mutexes before that lock). Nothing without a level-2 cache.
  void WriteBack(OzmLevel1CacheItem_c *pItem, bool isForce);

  // Bytes of the chunk's block in the format (-1: the channel's): the element size times each extent at
  // the LOD (1-bit rows in bytes), powers of two of at least 4 for layers of kind 0; 0 for kind 3.
  int32_t GetChunkDataSize(const OzmVolumeDataChunk_c &rChunk, int32_t eFormat) const;
  // The content hash of the chunk's item when it holds valid data in the channel's format.
  bool GetChunkDataHash(const OzmVolumeDataChunk_c &rChunk, uint64_t *pHash);

  // Transfers into this cache under way: a chunk is not requested again by a reader whose sequence
  // number is at least that of the transfer's requester. Under _cCacheItemMutex.
  struct PendingTransfer_s
  {
    OzmVolumeDataChunk_c cChunk;
    int64_t nJob = 0; // 0 once the job is dropped
    uint64_t uSequenceNumber = 0;
  };
  void AddPendingTransfer(const OzmVolumeDataChunk_c &rChunk, int64_t nJob, uint64_t uSequenceNumber);
  bool IsTransferPending(const OzmVolumeDataChunk_c &rChunk, uint64_t uSequenceNumber);
  std::vector<PendingTransfer_s> lPendingTransfers;

  // --- Request queues -------------------------------------------------------------------------------------
  // Lock order: _cCacheLockingMutex, _cRequestQueueDeletionMutex, _cRequestQueueInsertionMutex, the
  // dependency queue's mutex, _cCacheItemMutex, the bulk-data manager's.
  //
  // Queues one pending request (the record takes the request object over): ordered by sequence number,
  // its read inputs (and with 0x1 the written chunks' coarser LODs) registered with their items; inputs
  // that nobody produces yet are requested at once (a layout with a request factory, or one of the calling
  // thread) or wait in the dependency queue. Unless it is a dependency writer (0x80), the unit's cache
  // thread is woken.
  void RequestInternal(const OzmPendingChunkList_t &rWrite, const OzmPendingChunkList_t &rRead,
                       std::unique_ptr<OzmVolumeDataRequest_c> pRequest, uint32_t uFlags,
                       OzmVolumeDataPostProcessor_c *pPostProcessor, int64_t nJob, uint64_t uSequenceNumber);
  // Queues a request that produces the chunk: from the level-2 cache when it holds it, else on the unit
  // that owns it (a transfer when that is another unit), else through the layout's request factory.
  // False when nothing was queued.
  bool RequestFromQBX(const OzmVolumeDataChunk_c &rChunk, int32_t eFormat, uint32_t uFlags,
                      uint64_t uSequenceNumber);
  // Queues the invalidation of the chunks (no request object) at the tail of the queue.
  void RequestInvalidation(const OzmPendingChunkList_t &rChunks);
  // Requests the chunks of the items waiting in the dependency queue; items of a layout without request
  // factory that belongs to another thread stay queued.
  void IssueDependencyRequests();
  // One processing step on the cache thread (the caller holds _cCacheLockingMutex): the quick requests
  // and invalidations that can run, then at most one ordinary request. Whether anything ran.
  bool ProcessStep();
  // Drops every queued request that writes or reads a chunk of the layout (Cancel, job state 3); only the
  // level-2 transfers with isLevel2Only.
  void CancelLayoutRequests(const OzmFullObjID_g &gLayout, bool isLevel2Only);
  // Queued records with a request object.
  int32_t GetPendingRequestCount();
  // Sequence numbers and flags of the queued records in queue order (tests and diagnostics).
  std::vector<std::pair<uint64_t, uint32_t>> GetQueueSnapshot();
  int32_t GetDependencyQueueCount();
  // An item that leaves the table leaves the dependency queue (the caller holds _cCacheItemMutex).
  void ForgetDependency(OzmLevel1CacheItem_c *pItem)
  {
    if (pItem->isQueued) UnqueueDependency(pItem);
  }
  // Every queued record with registered inputs is among its inputs' requesters, and the count of records
  // with a request object is right. Logs what is wrong.
  bool CheckConsistency();

  // The main cache's prioritisation of one frame (the bulk-data manager's lock is held throughout): the
  // registry's chunks are taken while their priority is above rCutoff and their cost fits the byte budget;
  // each is marked for this pass (its record kept from eviction), and the missing ones are listed in
  // priority order, each once (min/max flags merged), at most n beyond the mandatory ones.
  void PrioritizeChunks(OzmVolumeDataPriorityRegistry_c &rRegistry, int64_t nBudget, int32_t n, float rCutoff,
                        std::vector<OzmPrioritizedVolumeDataChunk_c> &rOutput);
  bool CanCacheChunk(const OzmVolumeDataChunk_c &) const { return true; }

  OzmMutex _cRequestQueueDeletionMutex{"OzmVolumeDataLevel1Cache_c::_cRequestQueueDeletionMutex"};
  OzmMutex _cRequestQueueInsertionMutex{"OzmVolumeDataLevel1Cache_c::_cRequestQueueInsertionMutex"};
  OzmMutex oDependencyMutex{"DependencyRequestQueue_c::_cOzmMutex"};

  int32_t nParentCreationDepth = 0;
  OzmBulkDataItem_c *pRecordBeingReleased = nullptr;
  OzmVolumeDataLevel2Cache_c *pLevel2 = nullptr; // not owned
  // Set while LockAll holds every cache. Only a mark: it says nothing of which thread holds them, so
  // nobody skips taking a lock on its word.
  std::atomic<uint8_t> isLevel2Held{0};

private:
  bool NeedsRequest(OzmLevel1CacheItem_c *pItem);
  void QueueDependency(OzmLevel1CacheItem_c *pItem);
  void UnqueueDependency(OzmLevel1CacheItem_c *pItem);
  // The format the record wants for its input i (-1 for a dependency).
  static int32_t InputFormat(const OzmPendingVolumeDataRequest *pRecord, int32_t i);
  void ReleaseInputs(OzmPendingVolumeDataRequest *pRecord, bool isRemove, bool isDependencies);
  // Unlinks and destroys the record (the caller holds both queue mutexes).
  void RemovePendingRequest(OzmPendingVolumeDataRequest *pRecord);
  void CancelPendingRequest(OzmPendingVolumeDataRequest *pRecord);
  // 1 ran and removed, 2 ran and stays queued (re-requested, or a partial run), 0 did not run, -1
  // cancelled and removed.
  int32_t RunRequest(OzmPendingVolumeDataRequest *pRecord);
  void RunInvalidation(OzmPendingVolumeDataRequest *pRecord);
  // Registers inputs whose items are valid as held (pinned); answers how many of the inputs are held.
  int32_t HoldAvailableInputs(OzmPendingVolumeDataRequest *pRecord);
  void DeleteItemIfUnused(OzmLevel1CacheItem_c *pItem);
  void WakeCacheThread();

  int32_t m_nProcessingUnit;
  OzmVolumeDataCacheItemTable_tc<OzmLevel1CacheItem_c> m_oItems;
  // The request queue (guarded by _cRequestQueueInsertionMutex for insertion, both queue mutexes for
  // removal), ascending sequence numbers, equal numbers in arrival order.
  OzmPendingVolumeDataRequest *m_pQueueHead = nullptr;
  OzmPendingVolumeDataRequest *m_pQueueTail = nullptr;
  int32_t m_nPendingRequestCount = 0; // records with a request object
  // Items waiting for a request of their chunk (guarded by oDependencyMutex).
  OzmLevel1CacheItem_c *m_pDependencyHead = nullptr;
  OzmLevel1CacheItem_c *m_pDependencyTail = nullptr;
  int32_t m_nDependencyCount = 0;
  // Records removed during the current processing step (the step's own snapshot skips them).
  std::vector<OzmPendingVolumeDataRequest *> m_lpRemovedInStep;
  bool m_isInStep = false;
};
