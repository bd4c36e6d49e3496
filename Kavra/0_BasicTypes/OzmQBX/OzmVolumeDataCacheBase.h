#pragma once
// What both cache levels share: the two named mutexes, the bulk-data manager that accounts the memory of
// the cache's data records, and the data table through which items with identical contents share one
// record (a data block on level 1, a serialized BLOB on level 2).
//
// Lock order (one order, everywhere): _cCacheLockingMutex, then _cCacheItemMutex, then the bulk-data
// manager's mutex; across levels, a level-1 cache's mutexes before the level-2 cache's. Attaching records,
// pinning and hold changes take the manager's mutex inside _cCacheItemMutex; TrimMemory takes
// _cCacheItemMutex before the manager's mutex, so the evictions it triggers (which detach records under
// _cCacheItemMutex) re-enter a mutex the thread holds already and never take _cCacheItemMutex inside the
// manager's mutex. A cache's bulk-data manager serves that cache alone, so no eviction reaches another
// cache's items while this order is held. The cache bus mutex is a leaf taken alone.
//
// Record keys: a level-1 key is the item's content hash XOR its chunk's salted shape hash; a level-2 key is
// the content hash XOR the layer's compression hash. Key 0 is never looked up: a record attached with key
// 0 gets a fresh unique key.

#include "0_BasicTypes/OzmQBX/OzmMinMaxCube.h"
#include "2_Misc/OzmBulkDataManager.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmSystem.h"
#include "2_OzmVFS/OzmMutex.h"

#include <algorithm>
#include <cstdint>
#include <memory>

class OzmBLOB_c;
class OzmDataBlock_c;
class OzmVolumeDataChunk_c;
class OzmVolumeDataLayer_c;

// Which level-2 records a layer's chunks may use: a change of compression method or wavelet tolerance
// never reuses old serialized data.
uint64_t OzmVolumeDataCache_GetCompressionHash(int32_t eMethod, float rTolerance);
uint64_t OzmVolumeDataCache_GetCompressionHash(const OzmVolumeDataChunk_c &rChunk);

// The memory limits of the caches, in bytes and milliseconds, as the memory-management configuration
// hands them over at each of its updates (the defaults are its default settings). Any thread; the record
// is read and written whole under its own mutex.
struct OzmVolumeDataCacheLimits_s
{
  int64_t nProcessingGPUCacheMax = 256ll << 20;           // per-unit level-1 caches, resident (limit A)
  int64_t nProcessingCPUCacheMax = 0;                     // per-unit level-1 caches, moved to CPU (limit B)
  int64_t nRSTRenderingGPUCacheMax = 128ll << 20;         // the main level-1 cache (limit A)
  int64_t nCompressedVolumeDataCPUCacheMax = 128ll << 20; // the level-2 cache (limit A)
  int32_t nProcessingGPUCacheTimeout = 3000;              // keep time of released level-1 records
  bool isLeaveUnmanagedDataAround = false;                // unit caches keep up to 10000 expired records
};
void OzmVolumeDataCache_SetLimits(const OzmVolumeDataCacheLimits_s &rLimits);
OzmVolumeDataCacheLimits_s OzmVolumeDataCache_GetLimits();

// TrimMemory's three arguments for a cache: processing units 0 to 7, the main cache 8, the level-2 cache 9.
struct OzmVolumeDataCacheTrim_s
{
  int64_t nLimitA = 0, nLimitB = 0;
  int32_t nLinger = 0;
};
OzmVolumeDataCacheTrim_s OzmVolumeDataCache_GetTrim(const OzmVolumeDataCacheLimits_s &rLimits,
                                                    int32_t nCache);

// Fills the samples of a chunk block that lie outside the layer's volume by the layer's border mode (1
// clamps, 2 mirrors, 3 zeroes; 0 leaves the block alone). anMin and anMax are the chunk's voxel range with
// margins; a block wholly inside the volume is not touched.
void OzmVolumeDataCache_FixupBorder(OzmDataBlock_c *pBlock, const OzmVolumeDataLayer_c *pLayer,
                                    const int32_t anMin[6], const int32_t anMax[6], int32_t nLOD);

class OzmVolumeDataCacheBase_c
{
public:
  OzmMutex _cCacheLockingMutex{"OzmVolumeDataCacheBase_c::_cCacheLockingMutex"};
  OzmMutex _cCacheItemMutex{"OzmVolumeDataCacheBase_c::_cCacheItemMutex"};
  OzmBulkDataManager_c *pBulkDataManager = nullptr; // not owned
  bool isManagerHeld = false;                       // this cache holds the manager's mutex for a whole trim
};

// The item fields the shared record code works on; cache items of both levels carry them.
class OzmCacheItemLink_c : public OzmBulkDataUser_c
{
public:
  OzmBulkDataItem_c *pRecord = nullptr; // the shared data record, or null
  OzmBulkDataUserNode_s *pUserNode = nullptr;
  int32_t nPinCount = 0;
  int32_t nTransferHold = 0;

protected:
  ~OzmCacheItemLink_c() = default;
};

// Moving a record's payload to CPU memory, which lets the bulk-data manager refile a resident record as
// moved (categories 1 and 3) instead of evicting it: data blocks can, serialized BLOBs cannot.
bool OzmCacheData_MoveToCPUMemory(OzmDataBlock_c *pBlock);
template <typename Payload_t> bool OzmCacheData_MoveToCPUMemory(Payload_t *)
{
  return false;
}

// The bytes a record's payload counts for: a data block's allocation, a BLOB's used size.
template <typename Payload_t> int64_t OzmCacheData_ByteSize(Payload_t *pPayload)
{
  return (int64_t)pPayload->GetAllocatedByteSize();
}
int64_t OzmCacheData_ByteSize(OzmBLOB_c *pBLOB);

// A data record: the payload (owned), its key and its place in the data table. The bulk-data item's keep
// count is the record's in-use count, its stamp the keep-until time in milliseconds.
template <typename Payload_t> class OzmCacheData_tc : public OzmBulkDataItem_c
{
public:
  ~OzmCacheData_tc() override = default;
  bool CanDowngrade() override { return OzmCacheData_MoveToCPUMemory(pPayload.get()); }

  std::unique_ptr<Payload_t> pPayload;
  std::unique_ptr<OzmMinMaxCubeBase_c> pHierarchy; // level-1 records: the block's min/max hierarchy
  uint64_t uKey = 0;
  OzmCacheData_tc *pBucketNext = nullptr;
  float rPassPriority = 0;
  int32_t nPassNumber = -1;
};

template <typename Item_t, typename Payload_t>
class OzmVolumeDataCacheCommon_tc : public OzmVolumeDataCacheBase_c
{
public:
  typedef OzmCacheData_tc<Payload_t> Record_t;
  static constexpr int32_t c_nDataTableSize = 16384; // the smallest power of two not below 10000

  virtual ~OzmVolumeDataCacheCommon_tc();

  // The eviction callback: give the item's record up (detach it with SetItemData).
  virtual void ReleaseItemData(Item_t *pItem) = 0;

  Record_t *FindRecord(uint64_t uKey) const;
  Payload_t *FindDataByHash(uint64_t uKey) const
  {
    Record_t *p = FindRecord(uKey);
    return p ? p->pPayload.get() : nullptr;
  }

  // Attaches the record with this key to the item, made from the payload when none exists (the payload is
  // then owned by the record; when a record exists, the payload is deleted unless it is that record's own).
  // No payload and key 0 detach the item. A new record with key 0 gets a unique key, written back. A new
  // record takes the hierarchy over; an existing one keeps its own. Takes _cCacheItemMutex, then the
  // manager's mutex.
  void SetItemData(Item_t *pItem, Payload_t *pPayload, uint64_t &uKey, float rPassPriority,
                   std::unique_ptr<OzmMinMaxCubeBase_c> pHierarchy = nullptr);
  void PinItem(Item_t *pItem);
  // With isKeepAlive the record stays at least nKeepTimeMs after the last unpin.
  void UnpinItem(Item_t *pItem, bool isKeepAlive, uint32_t nKeepTimeMs);
  void AddRequesterReference(Item_t *pItem) { ChangeHold(pItem, 1); }
  void RemoveRequesterReference(Item_t *pItem) { ChangeHold(pItem, -1); }
  // Evicts records until category bytes fit: A for the resident categories 0, 2, 4 (and pinned 5, which
  // is never evicted), B for those moved to CPU memory (1, 3); at most nLinger unreferenced expired
  // records stay. uNowMs is the engine clock.
  void TrimMemory(int64_t nLimitA, int64_t nLimitB, int32_t nLinger, uint32_t uNowMs);
  void TrimMemory(int64_t nLimitA, int64_t nLimitB, int32_t nLinger)
  {
    TrimMemory(nLimitA, nLimitB, nLinger, OzmTime_GetMilliseconds());
  }

  // One prioritisation pass further: -1 never occurs.
  void AdvancePassNumber() { nCurrentPassNumber = nCurrentPassNumber == -2 ? 0 : nCurrentPassNumber + 1; }

  int32_t GetRecordCount() const { return nRecordCount; }

  int32_t nCurrentPassNumber = 0;
  uint32_t nKeepTimeMs = 0;

protected:
  // The manager's mutex unless this cache already holds it for a trim.
  class ManagerLock_c
  {
  public:
    explicit ManagerLock_c(OzmVolumeDataCacheCommon_tc *p) : m_p(p->isManagerHeld ? nullptr : p)
    {
      if (m_p) m_p->pBulkDataManager->oMutex.Lock(__FILE__, __LINE__);
    }
    ~ManagerLock_c()
    {
      if (m_p) m_p->pBulkDataManager->oMutex.Unlock();
    }

  private:
    OzmVolumeDataCacheCommon_tc *m_p;
  };

  void ChangeHold(Item_t *pItem, int32_t nDelta);
  void Unlink(Record_t *pRecord);
  static uint64_t DrawUniqueKey();

  Record_t *m_apDataTable[c_nDataTableSize] = {};
  int32_t nRecordCount = 0;
};

// ---------------------------------------------------------------------------------------------------------------

template <typename I, typename P> OzmVolumeDataCacheCommon_tc<I, P>::~OzmVolumeDataCacheCommon_tc()
{
  for (Record_t *&pHead : m_apDataTable)
    while (Record_t *p = pHead) {
      pHead = p->pBucketNext;
      pBulkDataManager->Evict(p);
      delete p;
    }
}

template <typename I, typename P>
typename OzmVolumeDataCacheCommon_tc<I, P>::Record_t *
OzmVolumeDataCacheCommon_tc<I, P>::FindRecord(uint64_t uKey) const
{
  if (uKey == 0) return nullptr;
  for (Record_t *p = m_apDataTable[(uint32_t)uKey & (c_nDataTableSize - 1)]; p; p = p->pBucketNext)
    if (p->uKey == uKey) return p;
  return nullptr;
}

template <typename I, typename P> void OzmVolumeDataCacheCommon_tc<I, P>::Unlink(Record_t *pRecord)
{
  Record_t **pp = &m_apDataTable[(uint32_t)pRecord->uKey & (c_nDataTableSize - 1)];
  while (*pp != pRecord)
    pp = &(*pp)->pBucketNext;
  *pp = pRecord->pBucketNext;
  --nRecordCount;
}

template <typename I, typename P>
void OzmVolumeDataCacheCommon_tc<I, P>::SetItemData(I *pItem, P *pPayload, uint64_t &uKey,
                                                    float rPassPriority,
                                                    std::unique_ptr<OzmMinMaxCubeBase_c> pHierarchy)
{
  OzmScopedLock oItemLock(_cCacheItemMutex, __FILE__, __LINE__);
  ManagerLock_c oManagerLock(this);
  std::unique_ptr<P> pGiven(pPayload);
  Record_t *pNew = FindRecord(uKey);
  if (pNew) {
    if (pNew->nPassNumber != nCurrentPassNumber || rPassPriority > pNew->rPassPriority) {
      pNew->nPassNumber = nCurrentPassNumber;
      pNew->rPassPriority = rPassPriority;
    }
    if (pGiven.get() == pNew->pPayload.get()) pGiven.release(); // the record's own payload
    // The item's own record's payload stays with that record (and goes with it).
    if (pItem->pRecord && static_cast<Record_t *>(pItem->pRecord)->pPayload.get() == pGiven.get())
      pGiven.release();
  } else if (pGiven) {
    if (uKey == 0) uKey = DrawUniqueKey();
    pNew = new Record_t;
    pNew->nSize = OzmCacheData_ByteSize(pGiven.get());
    pNew->pPayload = std::move(pGiven);
    pNew->pHierarchy = std::move(pHierarchy);
    pNew->uKey = uKey;
    pNew->nPassNumber = nCurrentPassNumber;
    pNew->rPassPriority = rPassPriority;
    Record_t **pp = &m_apDataTable[(uint32_t)uKey & (c_nDataTableSize - 1)];
    while (*pp)
      pp = &(*pp)->pBucketNext;
    *pp = pNew;
    ++nRecordCount;
    pBulkDataManager->AddToList(pNew);
    pNew->uStamp = 0xffffffffu; // kept until an unpin with keep-alive sets a time
  }
  Record_t *pOld = static_cast<Record_t *>(pItem->pRecord);
  if (pOld != pNew) {
    if (pOld) {
      if (pItem->nPinCount > 0) pBulkDataManager->Unpin(pOld);
      for (OzmBulkDataUserNode_s **pp = &pOld->pUsers; *pp; pp = &(*pp)->pNext)
        if (*pp == pItem->pUserNode) {
          *pp = pItem->pUserNode->pNext;
          break;
        }
      delete pItem->pUserNode;
      pItem->pUserNode = nullptr;
      pOld->nKeep -= pItem->nTransferHold;
      if (!pOld->pUsers) {
        if (pNew && pOld->pPayload && pNew->pPayload.get() == pOld->pPayload.get())
          pOld->pPayload.release(); // lives on in the new record
        Unlink(pOld);
        pBulkDataManager->Evict(pOld);
        delete pOld;
      } else {
        pBulkDataManager->UpdateList(pOld);
      }
    }
    if (pNew) {
      pItem->pUserNode = new OzmBulkDataUserNode_s{pNew->pUsers, pItem};
      pNew->pUsers = pItem->pUserNode;
      pNew->nKeep += pItem->nTransferHold;
      if (pItem->nPinCount > 0) pBulkDataManager->Pin(pNew);
    }
  }
  if (pNew && pNew->eState != OzmBulkDataManager_c::kStatePinned) pBulkDataManager->UpdateList(pNew);
  pItem->pRecord = pNew;
}

template <typename I, typename P> void OzmVolumeDataCacheCommon_tc<I, P>::PinItem(I *pItem)
{
  OzmScopedLock oItemLock(_cCacheItemMutex, __FILE__, __LINE__);
  if (pItem->nPinCount++ == 0 && pItem->pRecord) {
    ManagerLock_c oManagerLock(this);
    pBulkDataManager->Pin(pItem->pRecord);
  }
}

template <typename I, typename P>
void OzmVolumeDataCacheCommon_tc<I, P>::UnpinItem(I *pItem, bool isKeepAlive, uint32_t nKeepTime)
{
  OzmScopedLock oItemLock(_cCacheItemMutex, __FILE__, __LINE__);
  OZM_ASSERT(pItem->nPinCount > 0, "0_BasicTypes/OzmQBX/OzmVolumeDataCache");
  if (pItem->nPinCount-- == 1 && pItem->pRecord) {
    ManagerLock_c oManagerLock(this);
    OzmBulkDataItem_c *pRecord = pItem->pRecord;
    const uint32_t uNow = OzmTime_GetMilliseconds();
    if (isKeepAlive) {
      const uint32_t uUntil = uNow + nKeepTime;
      if (pRecord->uStamp == 0xffffffffu || (int32_t)(uUntil - pRecord->uStamp) > 0) pRecord->uStamp = uUntil;
    }
    pBulkDataManager->Unpin(pRecord);
    pBulkDataManager->UpdateList(pRecord);
  }
}

template <typename I, typename P> void OzmVolumeDataCacheCommon_tc<I, P>::ChangeHold(I *pItem, int32_t nDelta)
{
  OzmScopedLock oItemLock(_cCacheItemMutex, __FILE__, __LINE__);
  pItem->nTransferHold += nDelta;
  if (pItem->pRecord) {
    ManagerLock_c oManagerLock(this);
    pItem->pRecord->nKeep += nDelta;
    pBulkDataManager->UpdateList(pItem->pRecord);
  }
}

template <typename I, typename P>
void OzmVolumeDataCacheCommon_tc<I, P>::TrimMemory(int64_t nLimitA, int64_t nLimitB, int32_t nLinger,
                                                   uint32_t uNowMs)
{
  OzmScopedLock oItemLock(_cCacheItemMutex, __FILE__, __LINE__); // before the manager's: the one order
  OzmBulkDataManager_c &m = *pBulkDataManager;
  OzmScopedLock oManagerLock(m.oMutex, __FILE__, __LINE__);
  const bool wasHeld = isManagerHeld;
  isManagerHeld = true;
  m.SetStamp(uNowMs);
  for (int32_t i = 0; i <= 4; ++i) {
    if (i == 1 || i == 3) continue;
    const int64_t nExcess = std::max<int64_t>(0, m.GetByteTotal(0) + m.GetByteTotal(2) + m.GetByteTotal(4) +
                                                     m.GetByteTotal(5) - nLimitA);
    if (nExcess == 0) break;
    const int64_t nTarget = std::max<int64_t>(0, m.GetByteTotal(i) - nExcess);
    if ((i == 2 || i == 4) && nLimitB > 0)
      m.LimitSizeWithDowngrade(i, nTarget);
    else
      m.LimitSize(i, nTarget, i == 0 ? nLinger : -1);
  }
  const int64_t nExcessB = std::max<int64_t>(0, m.GetByteTotal(1) + m.GetByteTotal(3) - nLimitB);
  m.LimitSize(1, std::max<int64_t>(0, m.GetByteTotal(1) - nExcessB), -1);
  m.LimitSize(3,
              std::max<int64_t>(0, m.GetByteTotal(3) -
                                       std::max<int64_t>(0, m.GetByteTotal(1) + m.GetByteTotal(3) - nLimitB)),
              -1);
  isManagerHeld = wasHeld;
}

// A fresh record key: never 0 and never a constant-chunk hash.
uint64_t OzmVolumeDataCache_DrawUniqueKey();

template <typename I, typename P> uint64_t OzmVolumeDataCacheCommon_tc<I, P>::DrawUniqueKey()
{
  return OzmVolumeDataCache_DrawUniqueKey();
}
