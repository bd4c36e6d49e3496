#pragma once
// The volume data cache: the one object through which the engine reaches cached volume data. It owns the
// cache set (level-1 caches of processing units 0 to 7, the main level-1 cache 8 and the level-2 cache 9,
// made on first use), takes every cache's lock for LockAll, and routes the layout-wide operations to the
// caches. The request queues and cache threads are not in yet: until they are, chunk writing keeps the
// written bytes by chunk and reads complete from them, and the notices a layout or layer sends are
// counted, so that tests can see them. The store object holds a layout's chunks in its cache file.

#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheProcessingContext.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataPriority.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataProcessorAssignment.h"
#include "2_Misc/OzmBulkDataManager.h"
#include "2_OzmVFS/OzmMutex.h"
#include "4_ObjectModel/OzmFullObjID.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

class OzmBLOB_c;
class OzmVolumeDataChunk_c;
class OzmVolumeDataLevel1Cache_c;
class OzmVolumeDataLevel2Cache_c;
struct OzmVolumeDataCacheLimits_s;
class OzmVolumeDataLayout_c;
class OzmVolumeDataLayer_c;
class OzmVolumeDataCacheItem_c;

// What a layout owns of the cache: statistics post-processors and request factories (kinds of their own
// come with the cache).
// A post-processor keeps the id of its store and reports to it; PostProcess runs on the cache thread that
// produced the items (the base does nothing).
class OzmVolumeDataPostProcessor_c
{
public:
  OzmVolumeDataPostProcessor_c() = default;
  explicit OzmVolumeDataPostProcessor_c(const OzmFullObjID_g &rStore) : gStore(rStore) {}
  virtual ~OzmVolumeDataPostProcessor_c() = default;
  virtual void PostProcess(OzmVolumeDataCacheItem_c **, int32_t) {}

  OzmFullObjID_g gStore;
};

// A request the cache hands to a processing unit. The cache calls it on the cache thread of the level-1
// cache that holds it: IsReadyToRun before each run, then Process with the written items (in the order of
// the write list) and the read items (in the order of the read list, each in the format the request asked
// for); Cancel when the cache drops it before it finished.
class OzmVolumeDataRequest_c
{
public:
  virtual ~OzmVolumeDataRequest_c() = default;
  virtual bool WantsInputHashes() { return false; }
  virtual void InputHashesChanged(const uint64_t *, int32_t, OzmVolumeDataProcessingContext_c *) {}
  virtual void Process(OzmVolumeDataCacheItem_c **, int32_t, OzmVolumeDataCacheItem_c **, int32_t,
                       OzmVolumeDataProcessingContext_c *)
  {}
  virtual void Cancel() {}
  virtual bool IsReadyToRun() { return true; }
  virtual bool NeedsOpenGL() { return false; }
  // May run as soon as some inputs are there; each run then sees only inputs it has not seen.
  virtual bool CanExecutePartially() { return false; }
  virtual bool ManagesJobState() { return false; }
  // The voxel format the request wants for its input i (-1: any).
  virtual int32_t GetRequiredVoxelFormat(int32_t) { return -1; }
  virtual bool IsReplaceNoValue(int32_t) { return false; }
  virtual void GetReplaceNoValue(int32_t, uint8_t auValue[16]) { memset(auValue, 0, 16); }
};

// Makes the requests that produce chunks of a layout: the written list holds the chunk of every channel,
// the factory may add inputs to the read list. Null when it cannot produce them.
class OzmVolumeDataRequestFactory_c
{
public:
  virtual ~OzmVolumeDataRequestFactory_c() = default;
  virtual std::unique_ptr<OzmVolumeDataRequest_c> CreateRequest(const OzmPendingChunkList_t &,
                                                                OzmPendingChunkList_t &, int32_t)
  {
    return nullptr;
  }
  virtual void BeginProcessingUnit(int32_t) {}
  virtual void EndProcessingUnit(int32_t) {}
};

// The request that fills chunks with one value (its processing comes with the requests).
class OzmQBXSetConstantRequest_c : public OzmVolumeDataRequest_c
{
public:
  explicit OzmQBXSetConstantRequest_c(float rFillValue) : rValue(rFillValue) {}
  float rValue;
};

// The store object of a cache file, as the layers see it.
class OzmVolumeDataStore_c
{
public:
  virtual ~OzmVolumeDataStore_c() = default;
  // How many of the layer's chunks the store holds; 0 for a layer it does not hold.
  virtual int64_t GetStoredChunkCount(const OzmVolumeDataLayer_c *pLayer) const = 0;
  // The chunk's serialized bytes (an empty BLOB for a constant chunk); false when not held or unreadable.
  virtual bool ReadChunk(const OzmVolumeDataChunk_c &, OzmBLOB_c &) { return false; }
  // Stores the bytes (shared, not copied) under the content hash; false when the write failed.
  virtual bool WriteChunk(const OzmVolumeDataChunk_c &, const OzmBLOB_c &, uint64_t) { return false; }
  virtual int64_t GetChunkByteSize(const OzmVolumeDataChunk_c &) { return 0; }
  // The stored content hash, 0 when the chunk is not held.
  virtual uint64_t GetChunkDataHash(const OzmVolumeDataChunk_c &) { return 0; }
  virtual bool CommitPendingChanges() { return true; }
};

// A cache command's arguments: each code reads only its own fields (2 to 5 the layout; 6 the layout, the
// region and the content hash; 1 the source position).
struct OzmVolumeDataCacheCommand_s
{
  OzmVolumeDataLayout_c *pLayout = nullptr;
  int32_t anMin[6] = {};
  int32_t anMax[6] = {};
  uint64_t uContentHash = 0;
  const char *szFile = nullptr;
  int32_t nLine = 0;
};

class OzmVolumeDataCacheImpl_c
{
public:
  static OzmVolumeDataCacheImpl_c *GetInstance();
  OzmVolumeDataCacheImpl_c();
  ~OzmVolumeDataCacheImpl_c();

  // The engine module's start makes the cache set and installs what the cache threads run; its stop
  // (after the threads have stopped) takes the hooks back and deletes the caches.
  static void CreateCaches();
  static void DestroyCaches();

  // Cache commands (codes 1 to 7) go to the eight cache threads, one command at a time in the process;
  // each thread runs it on its unit's cache under the cache's lock, the sender waits for all eight. A
  // unit whose thread does not run has the command run by the sender, under the same lock.
  enum Command_e : int32_t
  {
    eCommandQuiesce = 1,
    eCommandFlushLayout = 2,
    eCommandFlushAndRemoveLayout = 3,
    eCommandRemoveLayout = 4,
    eCommandInvalidateLayout = 5,
    eCommandInvalidateRegion = 6,
    eCommandUnmapTileTransferQueues = 7,
  };
  void SendCacheCommand(int32_t nCode, const OzmVolumeDataCacheCommand_s &rArgs);
  // The command on one unit cache (the caller holds nothing of it); fatal for an unknown code.
  void RunUnitCommand(int32_t nUnit, int32_t nCode, const OzmVolumeDataCacheCommand_s &rArgs);
  // One work step of a unit cache under its lock: whether it did anything.
  bool RunUnitStep(int32_t nUnit);

  // Request routing: the first output chunk (else the first input chunk) names the layout and, through
  // its processor assignment, the unit cache that runs the request. Writes (Request, RequestWrite) carry
  // 0x41, queue the invalidation of the written chunks on every other unit cache and, with
  // isCollectStatistics, the layout's statistics post-processor. Lists without any chunk queue nothing
  // (the job, if any, is cancelled).
  typedef OzmPendingChunkList_t ChunkList_t;
  void Request(const ChunkList_t &rOutputs, const ChunkList_t &rInputs,
               std::unique_ptr<OzmVolumeDataRequest_c> pRequest, bool isCollectStatistics, int64_t nJob);
  void Request(const OzmVolumeDataChunk_c &rOutput, const OzmVolumeDataChunk_c &rInput,
               std::unique_ptr<OzmVolumeDataRequest_c> pRequest, bool isCollectStatistics, int64_t nJob);
  void RequestRead(const ChunkList_t &rInputs, std::unique_ptr<OzmVolumeDataRequest_c> pRequest,
                   int64_t nJob);
  void RequestRead(const OzmVolumeDataChunk_c &rInput, std::unique_ptr<OzmVolumeDataRequest_c> pRequest,
                   int64_t nJob);
  void RequestWrite(const ChunkList_t &rOutputs, std::unique_ptr<OzmVolumeDataRequest_c> pRequest,
                    bool isCollectStatistics, int64_t nJob);
  void RequestWrite(const OzmVolumeDataChunk_c &rOutput, std::unique_ptr<OzmVolumeDataRequest_c> pRequest,
                    bool isCollectStatistics, int64_t nJob);
  // True when the level-2 cache or the layout's store has the chunk; else queues its prefetch on unit
  // cache nUnit (0 to 7) and answers false.
  bool Prefetch(const OzmVolumeDataChunk_c &rChunk, int32_t nUnit);
  // Issues the requests of the items waiting in the unit caches' dependency queues.
  void ProcessDependencyRequestQueues();

  // The cache set, made once on first use: 0 to 7 the processing units' level-1 caches, 8 the main
  // (render) cache, 9 the level-2 cache. The level-1 caches write back into the level-2 cache.
  OzmVolumeDataLevel1Cache_c *GetLevel1Cache(int32_t nIndex);
  OzmVolumeDataLevel2Cache_c *GetLevel2Cache();

  // The cache-wide lock (LockAll), taken with the caller's source position: every cache's
  // _cCacheLockingMutex, units 0 to 7, the main cache, then the level-1 item mutexes, then the level-2
  // cache; nests on one thread. A cache
  // thread must never call it (the threads are what it stops): that is fatal.
  void Lock(const char *szFile, int nLine) { LockAll(szFile, nLine); }
  void Unlock() { UnlockAll(); }
  void LockAll(const char *szFile, int nLine);
  void UnlockAll();
  bool IsLockedByCurrentThread() const { return m_oMutex.IsLockedByCurrentThread(); }
  // Marks the calling thread as a cache thread (set by the cache threads themselves).
  static void SetCurrentThreadIsCacheThread(bool isCacheThread);

  // Unit caches and the main cache take the limits from the shared record; the level-2 cache its limit.
  void SetMemoryLimits(const OzmVolumeDataCacheLimits_s &rLimits);
  // The chunk's data hash as a unit cache, the level-2 cache or the layout's store knows it.
  bool GetChunkHash(const OzmVolumeDataChunk_c &rChunk, uint64_t *pHash);
  // Writes the layout's unsaved level-2 items to its store and commits; with isRemove the layout's items
  // leave every cache.
  void FlushLayout(OzmVolumeDataLayout_c *pLayout, bool isRemove);
  int32_t ApplyCachingStrategy(const OzmVolumeDataLayer_c *pLayer);
  void InvalidateLayout(OzmVolumeDataLayout_c *pLayout);

  // The priority registries: the primary one orders the render cache's requests; the secondary one is a
  // second registry with the same operations. Removing an unregistered source is fatal.
  void AddPriority(OzmVolumeDataPriority_c *pSource) { m_oPrimaryPriorities.Register(pSource); }
  void RemovePriority(OzmVolumeDataPriority_c *pSource) { m_oPrimaryPriorities.Unregister(pSource); }
  void AddSecondaryPriority(OzmVolumeDataPriority_c *pSource) { m_oSecondaryPriorities.Register(pSource); }
  void RemoveSecondaryPriority(OzmVolumeDataPriority_c *pSource)
  {
    m_oSecondaryPriorities.Unregister(pSource);
  }
  OzmVolumeDataPriorityRegistry_c &GetPriorityRegistry() { return m_oPrimaryPriorities; }

  // Waits until the layout's pending writes are done, then its items leave every cache.
  void RemoveLayout(OzmVolumeDataLayout_c *pLayout, bool isAll);
  void DestroyLayout(OzmVolumeDataLayout_c *pLayout);
  // The layout's store information, under the cache lock when the layout is registered; then the remap
  // information of its layers is cleared.
  void SetLayoutStoreInfo(OzmVolumeDataLayout_c *pLayout, int32_t eCompressionMethod, float rTolerance,
                          OzmVolumeDataStore_c *pStore, bool isReadOnly);
  void OnLayerStorageStateChanged(OzmVolumeDataLayer_c *pLayer);
  void WriteBack(OzmVolumeDataLayout_c *pLayout, bool isFlag);
  void ProcessPendingWork() { ProcessDependencyRequestQueues(); }

  // Counts of the notices received, for tests.
  struct Counts_s
  {
    int32_t nRemoveLayout = 0;
    int32_t nDestroyLayout = 0;
    int32_t nStorageStateChanged = 0;
    int32_t nWriteBack = 0;
  };
  Counts_s GetCounts() const;

  // Chunk writing: the written bytes of a chunk (its voxels with margins, the chunk's dimensions in order,
  // the first fastest) are kept by layout key, layer and chunk; reads complete at once. Margin copies into
  // neighbours and region invalidations are counted.
  void WriteChunk(const OzmVolumeDataChunk_c &rChunk, const OzmBLOB_c &rData);
  void CopyMargin(const OzmVolumeDataChunk_c &rTarget, const OzmVolumeDataChunk_c &rSource,
                  const int32_t anMin[6], const int32_t anMax[6]);
  int64_t RequestRead(const OzmVolumeDataChunk_c &rChunk);
  // 0 while pending, 1 done (data and up to four pitches filled), -1 nothing stored for the chunk.
  int32_t TakeRead(int64_t nRequest, OzmBLOB_c *pData, int32_t anPitch[4]);
  void CancelRead(int64_t nRequest);
  // Tests: a read completes at the n-th look instead of the first (0 restores that).
  void SetReadDelay(int32_t nLooks) { m_nReadDelay = nLooks; }
  void ForgetChunks(OzmVolumeDataLayout_c *pLayout, bool isAllLayers);
  void InvalidateRegion(OzmVolumeDataLayout_c *pLayout, const int32_t anMin[6], const int32_t anMax[6]);
  struct WriteCounts_s
  {
    int64_t nWrites = 0;
    int64_t nMarginCopies = 0;
    int64_t nRegionInvalidations = 0;
  };
  WriteCounts_s GetWriteCounts() const;

private:
  void RemoveLayoutItems(OzmVolumeDataLayout_c *pLayout);
  void EnsureCaches();
  void RequestChunks(const ChunkList_t &rOutputs, const ChunkList_t &rInputs,
                     std::unique_ptr<OzmVolumeDataRequest_c> pRequest, uint32_t uFlags,
                     bool isCollectStatistics, int64_t nJob);
  void AcquireCommandChannel();
  void ReleaseCommandChannel();

  OzmMutex m_oCommandMutex{"OzmVolumeDataCacheImpl_c::_cSendCacheCommandMutex"};
  OzmCondition_c m_oCommandCondition{m_oCommandMutex};
  bool m_isCommandBusy = false; // guarded by m_oCommandMutex

  OzmMutex m_oMutex{"OzmVolumeDataCacheImpl_c::Lock"};
  int32_t m_nLockAllDepth = 0; // guarded by m_oMutex
  OzmVolumeDataPriorityRegistry_c m_oPrimaryPriorities;
  OzmVolumeDataPriorityRegistry_c m_oSecondaryPriorities;
  std::mutex m_oCachesMutex; // "OzmVolumeDataCacheImpl_c::CreateCaches"
  std::atomic<bool> m_isCachesMade{false};
  std::unique_ptr<OzmBulkDataManager_c> m_apManager[10];
  std::unique_ptr<OzmVolumeDataLevel2Cache_c> m_pLevel2;
  std::unique_ptr<OzmVolumeDataLevel1Cache_c> m_apLevel1[9];
  std::atomic<int32_t> m_anCounts[4] = {};
  typedef std::tuple<int64_t, int64_t, int32_t, int64_t> ChunkKey_t; // layout key, layer, chunk
  struct Stored_s
  {
    std::vector<uint8_t> vBytes;
    int32_t anPitch[4] = {};
  };
  mutable std::mutex m_oStoreMutex;         // "OzmVolumeDataCacheImpl_c::m_mStored"
  std::map<ChunkKey_t, Stored_s> m_mStored; // guarded by m_oStoreMutex
  struct Read_s
  {
    ChunkKey_t oKey;
    int32_t nLooksLeft = 0;
  };
  std::map<int64_t, Read_s> m_mReads; // guarded by m_oStoreMutex
  int32_t m_nReadDelay = 0;
  int64_t m_nNextRead = 1;
  WriteCounts_s m_oWriteCounts; // guarded by m_oStoreMutex
};
