#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheStandIn.h"

#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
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

void OzmVolumeDataCacheImpl_c::Lock(const char *szFile, int nLine)
{
  m_oMutex.Lock(szFile, nLine);
}

void OzmVolumeDataCacheImpl_c::Unlock()
{
  m_oMutex.Unlock();
}

void OzmVolumeDataCacheImpl_c::RemoveLayout(OzmVolumeDataLayout_c *pLayout, bool)
{
  ++m_anCounts[eCountRemoveLayout];
  pLayout->WaitForPendingWrites(0);
}

void OzmVolumeDataCacheImpl_c::DestroyLayout(OzmVolumeDataLayout_c *pLayout)
{
  ++m_anCounts[eCountDestroyLayout];
  pLayout->WaitForPendingWrites(0);
}

void OzmVolumeDataCacheImpl_c::SetLayoutStoreInfo(OzmVolumeDataLayout_c *pLayout, int32_t eCompressionMethod,
                                                  float rTolerance, OzmVolumeDataStore_c *pStore,
                                                  bool isReadOnly)
{
  const bool isLocked = pLayout->IsRegistered();
  if (isLocked) Lock(__FILE__, __LINE__);
  pLayout->SetStoreInfo((OzmCompressionMethod_e)eCompressionMethod, rTolerance, pStore, isReadOnly);
  if (isLocked) Unlock();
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
