#pragma once
// STAND-IN for the volume data cache and the volume store files, until their subsystems are built: the
// least that volume data layouts and layers use of them. The cache's cache-wide lock is one recursive
// mutex here (the real one also stops the cache threads at a safe point); the notices a layout or layer
// sends are counted, so that tests can see them; the store object is only the count of a layer's chunks held
// in a cache file. The real classes replace this header's bodies with the same names and operations.

#include "2_OzmVFS/OzmMutex.h"

#include <atomic>
#include <cstdint>

class OzmVolumeDataLayout_c;
class OzmVolumeDataLayer_c;

// What a layout owns of the cache: statistics post-processors and request factories (kinds of their own
// come with the cache).
class OzmVolumeDataPostProcessor_c
{
public:
  virtual ~OzmVolumeDataPostProcessor_c() = default;
};

class OzmVolumeDataRequestFactory_c
{
public:
  virtual ~OzmVolumeDataRequestFactory_c() = default;
};

// A request the cache hands to a processing unit, and the assignment of chunks to units.
class OzmVolumeDataRequest_c
{
public:
  virtual ~OzmVolumeDataRequest_c() = default;
};

// The request that fills chunks with one value (its processing comes with the requests).
class OzmQBXSetConstantRequest_c : public OzmVolumeDataRequest_c
{
public:
  explicit OzmQBXSetConstantRequest_c(float rFillValue) : rValue(rFillValue) {}
  float rValue;
};

class OzmProcessorAssignment_c
{
public:
  virtual ~OzmProcessorAssignment_c() = default;
};

class OzmDefaultProcessorAssignment_c : public OzmProcessorAssignment_c
{
public:
  explicit OzmDefaultProcessorAssignment_c(uint64_t uMask) : uUnitMask(uMask) {}
  uint64_t uUnitMask; // bit i: processing unit i takes chunks
};

// The store object of a cache file, as the layers see it.
class OzmVolumeDataStore_c
{
public:
  virtual ~OzmVolumeDataStore_c() = default;
  // How many of the layer's chunks the store holds; 0 for a layer it does not hold.
  virtual int64_t GetStoredChunkCount(const OzmVolumeDataLayer_c *pLayer) const = 0;
};

class OzmVolumeDataCacheImpl_c
{
public:
  static OzmVolumeDataCacheImpl_c *GetInstance();

  // The cache-wide lock, taken with the caller's source position.
  void Lock(const char *szFile, int nLine);
  void Unlock();
  bool IsLockedByCurrentThread() const { return m_oMutex.IsLockedByCurrentThread(); }

  // Waits until the layout's pending writes are done (nothing else is cached here yet).
  void RemoveLayout(OzmVolumeDataLayout_c *pLayout, bool isAll);
  void DestroyLayout(OzmVolumeDataLayout_c *pLayout);
  // The layout's store information, under the cache lock when the layout is registered; then the remap
  // information of its layers is cleared.
  void SetLayoutStoreInfo(OzmVolumeDataLayout_c *pLayout, int32_t eCompressionMethod, float rTolerance,
                          OzmVolumeDataStore_c *pStore, bool isReadOnly);
  void OnLayerStorageStateChanged(OzmVolumeDataLayer_c *pLayer);
  void WriteBack(OzmVolumeDataLayout_c *pLayout, bool isFlag);
  void ProcessPendingWork() {}

  // Counts of the notices received, for tests.
  struct Counts_s
  {
    int32_t nRemoveLayout = 0;
    int32_t nDestroyLayout = 0;
    int32_t nStorageStateChanged = 0;
    int32_t nWriteBack = 0;
  };
  Counts_s GetCounts() const;

private:
  OzmMutex m_oMutex{"OzmVolumeDataCacheImpl_c::Lock"};
  std::atomic<int32_t> m_anCounts[4] = {};
};
