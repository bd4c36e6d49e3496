#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheRequests.h"

#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "0_BasicTypes/OzmQBX/OzmChunkSerializer.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheLevel1.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheLevel2.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayer.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "2_Misc/OzmLog.h"
#include "3_Collections/OzmBLOB.h"

namespace {

// The level-2 cache's lock (recursive for LockAll's holder; every other thread waits for it).
class Level2Lock_c
{
public:
  explicit Level2Lock_c(OzmVolumeDataLevel1Cache_c *pCache) : m_pLevel2(pCache->pLevel2)
  {
    if (m_pLevel2) m_pLevel2->_cCacheLockingMutex.Lock(__FILE__, __LINE__);
  }
  ~Level2Lock_c()
  {
    if (m_pLevel2) m_pLevel2->_cCacheLockingMutex.Unlock();
  }
  Level2Lock_c(const Level2Lock_c &) = delete;
  Level2Lock_c &operator=(const Level2Lock_c &) = delete;

private:
  OzmVolumeDataLevel2Cache_c *m_pLevel2;
};

} // namespace

int32_t OzmVolumeDataCache_StateForFormat(const OzmVolumeDataLayer_c *pLayer, int32_t eFormat,
                                          int32_t eValidState)
{
  if (eFormat == (int32_t)pLayer->GetFormat()) return eValidState;
  if (eFormat == 2) return eOzmLevel1HeldAsU16;
  if (eFormat == 3) return eOzmLevel1HeldAsR32;
  return eOzmLevel1HeldAsU8;
}

// ---------------------------------------------------------------------------------------------------------------
// OzmLevel2TransferRequest_c

OzmLevel2TransferRequest_c::OzmLevel2TransferRequest_c(OzmVolumeDataLevel1Cache_c *pCache,
                                                       const OzmVolumeDataChunk_c &rChunk, int32_t eFormat)
    : m_pCache(pCache), m_eFormat(eFormat)
{
  Level2Lock_c oLock(m_pCache);
  m_pItem = m_pCache->pLevel2->FindItem(rChunk, true);
  m_pCache->pLevel2->PinItem(m_pItem);
}

OzmLevel2TransferRequest_c::~OzmLevel2TransferRequest_c()
{
  Release();
}

void OzmLevel2TransferRequest_c::Release()
{
  if (!m_pItem) return;
  Level2Lock_c oLock(m_pCache);
  m_pCache->pLevel2->UnpinItem(m_pItem, false, 0);
  m_pCache->pLevel2->DeleteIfUnused(m_pItem);
  m_pItem = nullptr;
}

void OzmLevel2TransferRequest_c::Process(OzmVolumeDataCacheItem_c **ppWrite, int32_t nWrite,
                                         OzmVolumeDataCacheItem_c **, int32_t,
                                         OzmVolumeDataProcessingContext_c *pContext)
{
  uint64_t d = 0;
  uint32_t eLevel2State = eOzmLevel2NoData;
  bool isConstant = false;
  float rConstant = 0;
  OzmBLOB_c cData;
  const OzmVolumeDataChunk_c cChunk = m_pItem->cChunk;
  {
    Level2Lock_c oLock(m_pCache);
    OzmVolumeDataLevel2Cache_c *pLevel2 = m_pCache->pLevel2;
    if (!m_pItem->pRecord && !m_pItem->isConstant) pLevel2->ReadFromStore(cChunk);
    d = m_pItem->GetDataHash();
    eLevel2State = m_pItem->eState;
    isConstant = m_pItem->isConstant;
    rConstant = m_pItem->rConstantValue;
    if (const OzmBLOB_c *p = m_pItem->GetBLOB()) cData = *p;
  }
  Release();
  if (eLevel2State == eOzmLevel2NoData || nWrite < 1) {
    pContext->CancelRequest();
    return;
  }
  const OzmVolumeDataLayer_c *pLayer = cChunk.pLayer;
  const int32_t eState = OzmVolumeDataCache_StateForFormat(pLayer, m_eFormat, eOzmLevel1Clean);
  auto *pItem = static_cast<OzmLevel1CacheItem_c *>(ppWrite[0]);
  if (isConstant) {
    OzmScopedLock oItems(m_pCache->_cCacheItemMutex, __FILE__, __LINE__);
    pItem->SetConstantInternal(rConstant, m_eFormat, eState);
    return;
  }
  // Data decoded into another format is not the data the hash names.
  const uint64_t h = m_eFormat == (int32_t)pLayer->GetFormat() ? d : 0;
  {
    OzmScopedLock oItems(m_pCache->_cCacheItemMutex, __FILE__, __LINE__);
    const uint64_t k = h != 0 ? OzmVolumeDataChunk_GetSaltedShapeHash(cChunk) ^ h : 0;
    if (OzmDataBlock_c *pShared = k != 0 ? m_pCache->FindDataByHash(k) : nullptr) {
      pItem->SetSharedData(pShared, nullptr, h, eState);
      return;
    }
  }
  std::unique_ptr<OzmDataBlock_c> pBlock = OzmChunkSerializer_c::DeSerialize(
      cData, m_eFormat, (int32_t)pLayer->GetCompressionMethod(),
      pLayer->GetKind() == eOzmVolumeDataLayerKindStandard, OzmVolumeDataLayer_GetCodingSettings(pLayer));
  OzmScopedLock oItems(m_pCache->_cCacheItemMutex, __FILE__, __LINE__);
  pItem->SetSharedData(pBlock.release(), nullptr, h, eState);
}

// ---------------------------------------------------------------------------------------------------------------
// OzmPrefetchRequest_c

OzmPrefetchRequest_c::OzmPrefetchRequest_c(OzmVolumeDataLayout_c *pLayout, int32_t nUnit)
    : m_pLayout(pLayout), m_nUnit(nUnit)
{
  m_pLayout->AddPendingPrefetchCount(m_nUnit, 1);
}

void OzmPrefetchRequest_c::Process(OzmVolumeDataCacheItem_c **, int32_t, OzmVolumeDataCacheItem_c **ppRead,
                                   int32_t nRead, OzmVolumeDataProcessingContext_c *)
{
  for (int32_t i = 0; i < nRead; ++i) {
    auto *pItem = static_cast<OzmLevel1CacheItem_c *>(ppRead[i]);
    pItem->pCache->WriteBack(pItem, true);
  }
  m_pLayout->AddPendingPrefetchCount(m_nUnit, -1);
}

void OzmPrefetchRequest_c::Cancel()
{
  OzmLog_c::Message(5, "Kavra", "Prefetch request from processing unit %d was canceled\n", (int)m_nUnit);
  m_pLayout->AddPendingPrefetchCount(m_nUnit, -1);
}
