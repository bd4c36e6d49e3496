#pragma once
// The level-2 cache: chunks in serialized (usually compressed) form in CPU memory, shared by content key,
// moved to and from the store of each layout (its cache file). Level-1 caches write changed chunks back
// into it and ask it first when a chunk is missing. It has no file format of its own: every byte reaches a
// file through the store's chunk operations.
//
// Every operation runs with _cCacheLockingMutex held by the caller, except LookupChunkHash and HasChunk.
// Store reads and writes release it with the item pinned; a read also marks the item busy, and WriteBack
// and ReadFromStore wait on the condition while they find their item busy. Inside the eviction callback
// the mutex is never released.
//
// A state-1 item whose store write failed keeps its record pinned until a later write succeeds, so that
// eviction never drops the only copy of a chunk.

#include "0_BasicTypes/OzmQBX/OzmChunkSerializer.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheBase.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheItemTable.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "3_Collections/OzmBLOB.h"

#include <cstdint>

class OzmLevel1CacheItem_c;
class OzmVolumeDataLayout_c;
class OzmVolumeDataLevel2Cache_c;

// States of a level-2 item.
// The coding settings of the layer's channel (tolerance, value range, NoValue).
OzmChunkCodingSettings_s OzmVolumeDataLayer_GetCodingSettings(const OzmVolumeDataLayer_c *pLayer);

enum OzmLevel2CacheItemState_e : uint32_t
{
  eOzmLevel2NoData = 0,
  eOzmLevel2Unsaved = 1, // in memory, not yet in the store
  eOzmLevel2Saved = 2,   // in memory and equal to the store's, or loaded from it
};

class OzmLevel2CacheItem_c final : public OzmCacheItemLink_c
{
public:
  OzmLevel2CacheItem_c(OzmVolumeDataLevel2Cache_c *pOwner, const OzmVolumeDataChunk_c &rChunk)
      : cChunk(rChunk), pCache(pOwner)
  {}
  ~OzmLevel2CacheItem_c() = default;
  OzmLevel2CacheItem_c(const OzmLevel2CacheItem_c &) = delete;
  OzmLevel2CacheItem_c &operator=(const OzmLevel2CacheItem_c &) = delete;

  void ReleaseItem(OzmBulkDataItem_c *pRecord) override;
  const OzmVolumeDataChunk_c &GetChunk() const { return cChunk; }
  // The level-1 content hash of the contents: a constant's hash, 0 without a record, else the record key
  // XOR the layer's compression hash.
  uint64_t GetDataHash() const;
  const OzmBLOB_c *GetBLOB() const;

  uint32_t eState = eOzmLevel2NoData;
  float rPassPriority = 0;
  int32_t nPassNumber = -1;
  OzmVolumeDataChunk_c cChunk;
  bool isConstant = false;
  float rConstantValue = 0;
  OzmLevel2CacheItem_c *pBucketNext = nullptr;
  bool isBusy = false;
  bool isWriteFailed = false; // holds a pin on the record until a store write succeeds
  OzmVolumeDataLevel2Cache_c *pCache;
};

class OzmVolumeDataLevel2Cache_c : public OzmVolumeDataCacheCommon_tc<OzmLevel2CacheItem_c, OzmBLOB_c>
{
public:
  OzmVolumeDataLevel2Cache_c();
  ~OzmVolumeDataLevel2Cache_c() override;

  // The layer's caching strategy: 0 not cached here, 1 in memory only, 2 written to the layout's store.
  // Without a setting of the store object's: 2 when the layout has a store, else 1.
  virtual int32_t GetCachingStrategy(const OzmVolumeDataLayer_c *pLayer) const;

  // Limit A of the trims after WriteBack and ReadFromStore.
  void SetLimit(int64_t nBytes) { nLimit = nBytes; }

  // Makes the item hold the stored BLOB (or constant).
  void ReadFromStore(const OzmVolumeDataChunk_c &rChunk);
  // Serializes a changed level-1 item into this cache (the level-1 item becomes clean); with isForce it
  // goes on to the store.
  void WriteBack(OzmLevel1CacheItem_c *pItem, bool isForce);
  // Writes a state-1 item to the store; false when a write was due and failed.
  bool WriteToStore(OzmLevel2CacheItem_c *pItem);
  bool LookupChunkHash(const OzmVolumeDataChunk_c &rChunk, uint64_t *pHash);
  bool HasChunk(const OzmVolumeDataChunk_c &rChunk);

  void FlushLayout(OzmVolumeDataLayout_c *pLayout, bool isRemove);
  int32_t ApplyCachingStrategy(const OzmVolumeDataLayer_c *pLayer);
  void RemoveLayout(const OzmVolumeDataLayout_c *pLayout);
  void InvalidateLayout(const OzmVolumeDataLayout_c *pLayout) { RemoveLayout(pLayout); }
  void StoreChanged(const OzmVolumeDataLayout_c *pLayout);
  // pExcludedFamily: the layer written at level 1 whose LOD chain keeps its items (null: none).
  void InvalidateRegion(const OzmVolumeDataLayout_c *pLayout, const int32_t anMin[6], const int32_t anMax[6],
                        uint64_t uHash, const OzmVolumeDataLayer_c *pExcludedFamily = nullptr);
  void ReleaseItemData(OzmLevel2CacheItem_c *pItem) override;
  int64_t GetChunkDataSize(const OzmVolumeDataChunk_c &rChunk, int32_t eFormat);
  bool CanCacheChunk(const OzmVolumeDataChunk_c &rChunk);
  OzmLevel2CacheItem_c *FindItem(const OzmVolumeDataChunk_c &rChunk, bool isCreate);
  // Deletes the item when it is unpinned and has neither record nor state.
  void DeleteIfUnused(OzmLevel2CacheItem_c *pItem);

  // The failures reported to the layout's store object; tests count them through an override.
  enum Notice_e
  {
    eNoticeReadFailed,
    eNoticeWriteFailed,
    eNoticeLayerFullyCached,
  };
  virtual void Notify(const OzmVolumeDataLayout_c *pLayout, Notice_e eNotice);

  int64_t nLimit = 128ll << 20;

protected:
  // Waits, with the item pinned, while a store read of it runs (caller holds _cCacheLockingMutex).
  void WaitWhileBusy(OzmLevel2CacheItem_c *pItem);
  void DeleteLayerItems(const OzmVolumeDataLayout_c *pLayout, int32_t nLayer);
  void Detach(OzmLevel2CacheItem_c *pItem);

  OzmBulkDataManager_c m_oManager;
  OzmLevel2CacheItem_c *m_pEvicting = nullptr; // set while this cache's eviction callback runs
  OzmCondition_c m_oCondition{_cCacheLockingMutex};
  OzmVolumeDataCacheItemTable_tc<OzmLevel2CacheItem_c> m_oItems;
};
