#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheStandIn.h"

#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheLevel1.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheLevel2.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheThreads.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayer.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "2_Misc/OzmDebug.h"
#include "3_Collections/OzmBLOB.h"

#include <cstring>

namespace {

enum Count_e
{
  eCountRemoveLayout,
  eCountDestroyLayout,
  eCountStorageStateChanged,
  eCountWriteBack,
};

} // namespace

OzmVolumeDataCacheImpl_c *OzmVolumeDataCacheImpl_c::GetInstance()
{
  static OzmVolumeDataCacheImpl_c *s_pCache = new OzmVolumeDataCacheImpl_c(); // lives as long as its threads
  return s_pCache;
}

namespace {

thread_local bool t_isCacheThread = false;

} // namespace

OzmVolumeDataCacheImpl_c::OzmVolumeDataCacheImpl_c() = default;
OzmVolumeDataCacheImpl_c::~OzmVolumeDataCacheImpl_c() = default;

void OzmVolumeDataCacheImpl_c::EnsureCaches()
{
  if (m_isCachesMade.load(std::memory_order_acquire)) return;
  const std::lock_guard<std::mutex> oLock(m_oCachesMutex);
  if (m_isCachesMade.load(std::memory_order_relaxed)) return;
  for (auto &p : m_apManager)
    if (!p) p = std::make_unique<OzmBulkDataManager_c>();
  const OzmVolumeDataCacheLimits_s oLimits = OzmVolumeDataCache_GetLimits();
  m_pLevel2 = std::make_unique<OzmVolumeDataLevel2Cache_c>();
  m_pLevel2->SetLimit(OzmVolumeDataCache_GetTrim(oLimits, 9).nLimitA);
  for (int32_t i : {8, 0, 1, 2, 3, 4, 5, 6, 7}) {
    m_apLevel1[i] = std::make_unique<OzmVolumeDataLevel1Cache_c>(i, m_apManager[i].get());
    m_apLevel1[i]->pLevel2 = m_pLevel2.get();
  }
  m_isCachesMade.store(true, std::memory_order_release);
}

void OzmVolumeDataCacheImpl_c::CreateCaches()
{
  GetInstance()->EnsureCaches();
}

void OzmVolumeDataCacheImpl_c::DestroyCaches()
{
  OzmVolumeDataCacheImpl_c *p = GetInstance();
  const std::lock_guard<std::mutex> oLock(p->m_oCachesMutex);
  if (!p->m_isCachesMade.load(std::memory_order_relaxed)) return;
  p->m_isCachesMade.store(false, std::memory_order_release);
  p->m_apLevel1[8].reset();
  for (int32_t i = 0; i < 8; ++i)
    p->m_apLevel1[i].reset();
  p->m_pLevel2.reset();
}

OzmVolumeDataLevel1Cache_c *OzmVolumeDataCacheImpl_c::GetLevel1Cache(int32_t nIndex)
{
  EnsureCaches();
  return nIndex >= 0 && nIndex < 9 ? m_apLevel1[nIndex].get() : nullptr;
}

OzmVolumeDataLevel2Cache_c *OzmVolumeDataCacheImpl_c::GetLevel2Cache()
{
  EnsureCaches();
  return m_pLevel2.get();
}

void OzmVolumeDataCacheImpl_c::SetCurrentThreadIsCacheThread(bool isCacheThread)
{
  t_isCacheThread = isCacheThread;
}

void OzmVolumeDataCacheImpl_c::LockAll(const char *szFile, int nLine)
{
  // LockAll stops the cache threads: from one of them it would wait for itself.
  OZM_ASSERT(!t_isCacheThread, "0_BasicTypes/OzmQBX/OzmVolumeDataCache");
  EnsureCaches();
  m_oMutex.Lock(szFile, nLine);
  if (m_nLockAllDepth++ > 0) return;
  // Each unit cache is taken right after its thread acknowledged the quiesce command, so no thread is in
  // a step when it is held.
  OzmVolumeDataCacheCommand_s oArgs;
  oArgs.szFile = szFile;
  oArgs.nLine = nLine;
  SendCacheCommand(eCommandQuiesce, oArgs);
  m_apLevel1[8]->_cCacheLockingMutex.Lock(szFile, nLine);
  // The level-1 item mutexes before level 2's lock: a level-1 write-back holds its item mutex while it
  // takes level 2's lock, so the reverse order here could wait on each other.
  for (int32_t i = 0; i < 9; ++i)
    m_apLevel1[i]->_cCacheItemMutex.Lock(szFile, nLine);
  m_pLevel2->_cCacheLockingMutex.Lock(szFile, nLine);
  for (int32_t i = 0; i < 9; ++i)
    m_apLevel1[i]->isLevel2Held = 1;
}

void OzmVolumeDataCacheImpl_c::UnlockAll()
{
  if (--m_nLockAllDepth == 0) {
    for (int32_t i = 0; i < 8; ++i) {
      m_apLevel1[i]->isLevel2Held = 0;
      m_apLevel1[i]->_cCacheLockingMutex.Unlock();
    }
    m_apLevel1[8]->isLevel2Held = 0;
    m_pLevel2->_cCacheLockingMutex.Unlock();
    for (int32_t i = 0; i < 9; ++i)
      m_apLevel1[i]->_cCacheItemMutex.Unlock();
    m_apLevel1[8]->_cCacheLockingMutex.Unlock();
  }
  m_oMutex.Unlock();
}

void OzmVolumeDataCacheImpl_c::SetMemoryLimits(const OzmVolumeDataCacheLimits_s &rLimits)
{
  OzmVolumeDataCache_SetLimits(rLimits);
  GetLevel2Cache()->SetLimit(OzmVolumeDataCache_GetTrim(rLimits, 9).nLimitA);
}

bool OzmVolumeDataCacheImpl_c::GetChunkHash(const OzmVolumeDataChunk_c &rChunk, uint64_t *pHash)
{
  EnsureCaches();
  for (int32_t i = 0; i < 8; ++i) {
    if (m_apLevel1[i]->GetChunkDataHash(rChunk, pHash)) return true;
  }
  return m_pLevel2->LookupChunkHash(rChunk, pHash);
}

void OzmVolumeDataCacheImpl_c::FlushLayout(OzmVolumeDataLayout_c *pLayout, bool isRemove)
{
  pLayout->WaitForPendingWrites(0);
  EnsureCaches();
  OzmVolumeDataCacheCommand_s oArgs;
  oArgs.pLayout = pLayout;
  SendCacheCommand(isRemove ? eCommandFlushAndRemoveLayout : eCommandFlushLayout, oArgs);
  {
    OzmScopedLock oLock(m_apLevel1[8]->_cCacheLockingMutex, __FILE__, __LINE__);
    OzmVolumeDataCache_FlushUnitLayout(m_apLevel1[8].get(), pLayout);
  }
  {
    OzmScopedLock oLock(m_pLevel2->_cCacheLockingMutex, __FILE__, __LINE__);
    m_pLevel2->FlushLayout(pLayout, false);
  }
  if (isRemove) RemoveLayoutItems(pLayout);
}

void OzmVolumeDataCacheImpl_c::RemoveLayoutItems(OzmVolumeDataLayout_c *pLayout)
{
  EnsureCaches();
  OzmVolumeDataCacheCommand_s oArgs;
  oArgs.pLayout = pLayout;
  SendCacheCommand(eCommandRemoveLayout, oArgs);
  {
    OzmScopedLock oLock(m_apLevel1[8]->_cCacheLockingMutex, __FILE__, __LINE__);
    OzmVolumeDataCache_RemoveUnitLayout(m_apLevel1[8].get(), pLayout);
  }
  OzmScopedLock oLock(m_pLevel2->_cCacheLockingMutex, __FILE__, __LINE__);
  m_pLevel2->RemoveLayout(pLayout);
}

int32_t OzmVolumeDataCacheImpl_c::ApplyCachingStrategy(const OzmVolumeDataLayer_c *pLayer)
{
  LockAll(__FILE__, __LINE__);
  // Level 1: without write-back (strategy 0) clean items count as changed again.
  if (m_pLevel2->GetCachingStrategy(pLayer) == 0)
    for (int32_t i = 0; i < 9; ++i)
      m_apLevel1[i]->MarkLayerItemsUnsaved(pLayer->GetLayout()->GetKey(), pLayer->GetIndex());
  const int32_t n = m_pLevel2->ApplyCachingStrategy(pLayer);
  UnlockAll();
  return n;
}

void OzmVolumeDataCacheImpl_c::InvalidateLayout(OzmVolumeDataLayout_c *pLayout)
{
  EnsureCaches();
  OzmVolumeDataCacheCommand_s oArgs;
  oArgs.pLayout = pLayout;
  SendCacheCommand(eCommandInvalidateLayout, oArgs);
  {
    OzmScopedLock oLock(m_apLevel1[8]->_cCacheLockingMutex, __FILE__, __LINE__);
    OzmVolumeDataCache_InvalidateUnitLayout(m_apLevel1[8].get(), pLayout);
  }
  OzmScopedLock oLock(m_pLevel2->_cCacheLockingMutex, __FILE__, __LINE__);
  m_pLevel2->InvalidateLayout(pLayout);
}

void OzmVolumeDataCacheImpl_c::RemoveLayout(OzmVolumeDataLayout_c *pLayout, bool)
{
  ++m_anCounts[eCountRemoveLayout];
  pLayout->WaitForPendingWrites(0);
  RemoveLayoutItems(pLayout);
}

void OzmVolumeDataCacheImpl_c::DestroyLayout(OzmVolumeDataLayout_c *pLayout)
{
  ++m_anCounts[eCountDestroyLayout];
  pLayout->WaitForPendingWrites(0);
  RemoveLayoutItems(pLayout);
}

void OzmVolumeDataCacheImpl_c::SetLayoutStoreInfo(OzmVolumeDataLayout_c *pLayout, int32_t eCompressionMethod,
                                                  float rTolerance, OzmVolumeDataStore_c *pStore,
                                                  bool isReadOnly)
{
  if (!pLayout->IsRegistered()) {
    pLayout->SetStoreInfo((OzmCompressionMethod_e)eCompressionMethod, rTolerance, pStore, isReadOnly);
    pLayout->InvalidateRemapInfo();
    return;
  }
  // Level-2 transfers queued for the old store are dropped everywhere, inside one LockAll.
  LockAll(__FILE__, __LINE__);
  pLayout->SetStoreInfo((OzmCompressionMethod_e)eCompressionMethod, rTolerance, pStore, isReadOnly);
  for (int32_t i = 0; i < 9; ++i)
    m_apLevel1[i]->CancelLayoutRequests(pLayout->GetKey(), true);
  m_pLevel2->StoreChanged(pLayout);
  UnlockAll();
  pLayout->InvalidateRemapInfo();
}

void OzmVolumeDataCacheImpl_c::OnLayerStorageStateChanged(OzmVolumeDataLayer_c *)
{
  Lock(__FILE__, __LINE__);
  ++m_anCounts[eCountStorageStateChanged];
  Unlock();
}

void OzmVolumeDataCacheImpl_c::WriteBack(OzmVolumeDataLayout_c *, bool)
{
  ++m_anCounts[eCountWriteBack];
}

OzmVolumeDataCacheImpl_c::Counts_s OzmVolumeDataCacheImpl_c::GetCounts() const
{
  Counts_s o;
  o.nRemoveLayout = m_anCounts[eCountRemoveLayout];
  o.nDestroyLayout = m_anCounts[eCountDestroyLayout];
  o.nStorageStateChanged = m_anCounts[eCountStorageStateChanged];
  o.nWriteBack = m_anCounts[eCountWriteBack];
  return o;
}

// --- Chunk writing
// ------------------------------------------------------------------------------------------

namespace {

std::tuple<int64_t, int64_t, int32_t, int64_t> KeyOf(const OzmVolumeDataChunk_c &r)
{
  return {r.gLayoutKey.nThreadID, r.gLayoutKey.nObjID, r.nLayerIndex, r.nChunkIndex};
}

} // namespace

void OzmVolumeDataCacheImpl_c::WriteChunk(const OzmVolumeDataChunk_c &rChunk, const OzmBLOB_c &rData)
{
  int32_t anMin[6], anMax[6];
  rChunk.GetMinMax(anMin, anMax);
  Stored_s o;
  int32_t nPitch = 1;
  for (int32_t i = 0; i < 4 && i < rChunk.GetDimensionality(); ++i) {
    o.anPitch[i] = nPitch;
    const int32_t d = rChunk.GetDimension(i);
    nPitch *= d >= 0 && d < 6 ? anMax[d] - anMin[d] : 1;
  }
  const uint8_t *p = static_cast<const uint8_t *>(rData.GetBuffer());
  if (p) o.vBytes.assign(p, p + rData.GetSize());
  const std::lock_guard<std::mutex> oLock(m_oStoreMutex);
  m_mStored[KeyOf(rChunk)] = std::move(o);
  ++m_oWriteCounts.nWrites;
}

void OzmVolumeDataCacheImpl_c::CopyMargin(const OzmVolumeDataChunk_c &, const OzmVolumeDataChunk_c &,
                                          const int32_t *, const int32_t *)
{
  const std::lock_guard<std::mutex> oLock(m_oStoreMutex);
  ++m_oWriteCounts.nMarginCopies;
}

int64_t OzmVolumeDataCacheImpl_c::RequestRead(const OzmVolumeDataChunk_c &rChunk)
{
  const std::lock_guard<std::mutex> oLock(m_oStoreMutex);
  const int64_t n = m_nNextRead++;
  m_mReads[n] = Read_s{KeyOf(rChunk), m_nReadDelay};
  return n;
}

int32_t OzmVolumeDataCacheImpl_c::TakeRead(int64_t nRequest, OzmBLOB_c *pData, int32_t anPitch[4])
{
  const std::lock_guard<std::mutex> oLock(m_oStoreMutex);
  const auto itRead = m_mReads.find(nRequest);
  if (itRead == m_mReads.end()) return -1;
  if (itRead->second.nLooksLeft-- > 0) return 0;
  const auto it = m_mStored.find(itRead->second.oKey);
  m_mReads.erase(itRead);
  if (it == m_mStored.end()) return -1;
  if (it->second.vBytes.empty())
    pData->Clear();
  else
    pData->Assign(OzmBLOB_c("OzmVolumeDataCacheImpl_c::TakeRead", it->second.vBytes.data(),
                            (int64_t)it->second.vBytes.size()));
  memcpy(anPitch, it->second.anPitch, sizeof it->second.anPitch);
  return 1;
}

void OzmVolumeDataCacheImpl_c::CancelRead(int64_t nRequest)
{
  const std::lock_guard<std::mutex> oLock(m_oStoreMutex);
  m_mReads.erase(nRequest);
}

void OzmVolumeDataCacheImpl_c::ForgetChunks(OzmVolumeDataLayout_c *pLayout, bool)
{
  const std::lock_guard<std::mutex> oLock(m_oStoreMutex);
  const OzmFullObjID_g &g = pLayout->GetKey();
  for (auto it = m_mStored.begin(); it != m_mStored.end();)
    it = std::get<0>(it->first) == g.nThreadID && std::get<1>(it->first) == g.nObjID ? m_mStored.erase(it)
                                                                                     : ++it;
}

void OzmVolumeDataCacheImpl_c::InvalidateRegion(OzmVolumeDataLayout_c *, const int32_t *, const int32_t *)
{
  const std::lock_guard<std::mutex> oLock(m_oStoreMutex);
  ++m_oWriteCounts.nRegionInvalidations;
}

OzmVolumeDataCacheImpl_c::WriteCounts_s OzmVolumeDataCacheImpl_c::GetWriteCounts() const
{
  const std::lock_guard<std::mutex> oLock(m_oStoreMutex);
  return m_oWriteCounts;
}
