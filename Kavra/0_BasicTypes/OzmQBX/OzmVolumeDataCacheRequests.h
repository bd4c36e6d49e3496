#pragma once
// The requests the cache makes itself: a level-2 transfer fills a level-1 item from the level-2 cache's
// serialized copy (or constant), a prefetch makes sure a chunk reaches the level-2 cache and the store.
// Both run on the cache thread of the level-1 cache that queued them; the level-2 cache is entered under
// its _cCacheLockingMutex unless LockAll holds it already.

#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheStandIn.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"

#include <cstdint>

class OzmLevel2CacheItem_c;
class OzmVolumeDataLevel1Cache_c;
class OzmVolumeDataLayout_c;

class OzmLevel2TransferRequest_c final : public OzmVolumeDataRequest_c
{
public:
  // Finds or makes the chunk's level-2 item and pins it.
  OzmLevel2TransferRequest_c(OzmVolumeDataLevel1Cache_c *pCache, const OzmVolumeDataChunk_c &rChunk,
                             int32_t eFormat);
  ~OzmLevel2TransferRequest_c() override;
  // Loads the chunk from the store when needed and stores it, decoded in the request's format, in the
  // written item; cancels itself when the level-2 cache has nothing after all.
  void Process(OzmVolumeDataCacheItem_c **ppWrite, int32_t nWrite, OzmVolumeDataCacheItem_c **, int32_t,
               OzmVolumeDataProcessingContext_c *pContext) override;
  void Cancel() override { Release(); }

private:
  void Release();

  OzmVolumeDataLevel1Cache_c *m_pCache;
  OzmLevel2CacheItem_c *m_pItem;
  int32_t m_eFormat;
};

class OzmPrefetchRequest_c final : public OzmVolumeDataRequest_c
{
public:
  // Counts itself in the layout's pending prefetches of the unit until it runs or is cancelled.
  OzmPrefetchRequest_c(OzmVolumeDataLayout_c *pLayout, int32_t nUnit);
  // Each read item takes its children's LOD writes, writes its own into its parent and, with valid data,
  // goes to the level-2 cache and on to the store.
  void Process(OzmVolumeDataCacheItem_c **, int32_t, OzmVolumeDataCacheItem_c **ppRead, int32_t nRead,
               OzmVolumeDataProcessingContext_c *pContext) override;
  void Cancel() override;

private:
  OzmVolumeDataLayout_c *m_pLayout;
  int32_t m_nUnit;
};

// The state of data stored in a level-1 item of the layer in the format: valid (eValidState) in the
// channel's format, else held as U16, R32 or U8.
int32_t OzmVolumeDataCache_StateForFormat(const OzmVolumeDataLayer_c *pLayer, int32_t eFormat,
                                          int32_t eValidState);
