#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheLevel2.h"

#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "0_BasicTypes/OzmQBX/OzmChunkSerializer.h"
#include "0_BasicTypes/OzmQBX/OzmQBXEvents.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheLevel1.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheStandIn.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayer.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmECPost.h"

#define OZMVOLUMEDATACACHE_SRC "0_BasicTypes/OzmQBX/OzmVolumeDataCache"

namespace {

bool IsOfLayout(const OzmLevel2CacheItem_c *p, const OzmFullObjID_g &g)
{
  return p->cChunk.gLayoutKey.nObjID == g.nObjID && p->cChunk.gLayoutKey.nThreadID == g.nThreadID;
}

OzmVolumeDataStore_c *StoreOf(const OzmVolumeDataChunk_c &rChunk)
{
  const OzmVolumeDataLayout_c *p = rChunk.GetLayoutObject();
  return p ? p->GetStore() : nullptr;
}

OzmChunkCodingSettings_s CodingSettingsOf(const OzmVolumeDataLayer_c *pLayer)
{
  return OzmVolumeDataLayer_GetCodingSettings(pLayer);
}

// The end of the LOD chain a layer's data comes from.
const OzmVolumeDataLayer_c *FamilyEnd(const OzmVolumeDataLayer_c *pLayer)
{
  const OzmVolumeDataLayer_c *p = const_cast<OzmVolumeDataLayer_c *>(pLayer)->GetRemapSourceLayer();
  if (!p) p = pLayer;
  while (p->GetFiner())
    p = p->GetFiner();
  return p;
}

void CheckStrategy(int32_t eStrategy)
{
  if (eStrategy < 0 || eStrategy > 2) OZM_ERROR(OZMVOLUMEDATACACHE_SRC, "Unknown caching strategy");
}

} // namespace

OzmChunkCodingSettings_s OzmVolumeDataLayer_GetCodingSettings(const OzmVolumeDataLayer_c *pLayer)
{
  OzmChunkCodingSettings_s o;
  o.rTolerance = pLayer->GetCompressionTolerance();
  const OzmR32Range_s *pRange = pLayer->GetValueRange();
  o.arValueRange[0] = pRange->rMin, o.arValueRange[1] = pRange->rMax;
  o.isUseNoValue = pLayer->IsUseNoValue();
  o.rNoValue = pLayer->GetNoValue();
  return o;
}

// ---------------------------------------------------------------------------------------------------------------
// OzmLevel2CacheItem_c

void OzmLevel2CacheItem_c::ReleaseItem(OzmBulkDataItem_c *)
{
  pCache->ReleaseItemData(this);
}

uint64_t OzmLevel2CacheItem_c::GetDataHash() const
{
  if (isConstant) return OzmVolumeDataHash_OfConstant(rConstantValue);
  if (!pRecord) return 0;
  return static_cast<OzmCacheData_tc<OzmBLOB_c> *>(pRecord)->uKey ^
         OzmVolumeDataCache_GetCompressionHash(cChunk);
}

const OzmBLOB_c *OzmLevel2CacheItem_c::GetBLOB() const
{
  return pRecord ? static_cast<OzmCacheData_tc<OzmBLOB_c> *>(pRecord)->pPayload.get() : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// OzmVolumeDataLevel2Cache_c

OzmVolumeDataLevel2Cache_c::OzmVolumeDataLevel2Cache_c()
{
  pBulkDataManager = &m_oManager;
}

OzmVolumeDataLevel2Cache_c::~OzmVolumeDataLevel2Cache_c()
{
  OzmScopedLock oLock(_cCacheItemMutex, __FILE__, __LINE__);
  m_oItems.Walk([&](OzmLevel2CacheItem_c *p) { Detach(p); });
  m_oItems.DeleteAllItems();
}

int32_t OzmVolumeDataLevel2Cache_c::GetCachingStrategy(const OzmVolumeDataLayer_c *pLayer) const
{
  return pLayer && pLayer->GetLayout() && pLayer->GetLayout()->GetStore() ? 2 : 1;
}

void OzmVolumeDataLevel2Cache_c::Notify(const OzmVolumeDataLayout_c *pLayout, Notice_e eNotice)
{
  if (eNotice == eNoticeLayerFullyCached) {
    OzmECNotifyVolumeDataLayerFullyCached_c oEvent;
    OzmFullObjID_SendEvent(pLayout->GetKey(), OzmECNotifyVolumeDataLayerFullyCached_c::GetEventType(),
                           &oEvent);
    return;
  }
  OzmECStatusMessage_c oEvent;
  oEvent.eStatusMessageType = 2;
  oEvent.cStatusMessage =
      eNotice == eNoticeReadFailed ? "Unable to read from cache file" : "Unable to write to cache file";
  OzmFullObjID_SendEvent(pLayout->GetKey(), OzmECStatusMessage_c::GetEventType(), &oEvent);
}

OzmLevel2CacheItem_c *OzmVolumeDataLevel2Cache_c::FindItem(const OzmVolumeDataChunk_c &rChunk, bool isCreate)
{
  OzmScopedLock oLock(_cCacheItemMutex, __FILE__, __LINE__);
  if (!isCreate) return m_oItems.LookupItem(rChunk);
  return m_oItems.LookupItem(rChunk, [&] { return new OzmLevel2CacheItem_c(this, rChunk); });
}

void OzmVolumeDataLevel2Cache_c::Detach(OzmLevel2CacheItem_c *pItem)
{
  if (!pItem->pRecord) return;
  uint64_t uKey = 0;
  SetItemData(pItem, nullptr, uKey, 0);
}

void OzmVolumeDataLevel2Cache_c::DeleteIfUnused(OzmLevel2CacheItem_c *pItem)
{
  OzmScopedLock oLock(_cCacheItemMutex, __FILE__, __LINE__);
  if (pItem->nPinCount == 0 && !pItem->pRecord && pItem->eState == eOzmLevel2NoData && !pItem->isConstant)
    m_oItems.RemoveItem(pItem);
}

void OzmVolumeDataLevel2Cache_c::WaitWhileBusy(OzmLevel2CacheItem_c *pItem)
{
  while (pItem->isBusy) {
    PinItem(pItem);
    m_oCondition.Wait();
    UnpinItem(pItem, false, 0);
  }
}

void OzmVolumeDataLevel2Cache_c::WriteBack(OzmLevel1CacheItem_c *pSource, bool isForce)
{
  const OzmVolumeDataChunk_c &rChunk = pSource->cChunk;
  const OzmVolumeDataLayer_c *pLayer = rChunk.pLayer;
  const int32_t eStrategy = GetCachingStrategy(pLayer);
  CheckStrategy(eStrategy);
  const bool hasStore = StoreOf(rChunk) != nullptr;
  if (pSource->eState == eOzmLevel1Changed && (eStrategy == 1 || (eStrategy == 2 && hasStore))) {
    if (pSource->isConstant) {
      OzmLevel2CacheItem_c *i = FindItem(rChunk, true);
      WaitWhileBusy(i);
      Detach(i);
      i->isConstant = true;
      i->rConstantValue = pSource->rConstantValue;
      i->eState = eOzmLevel2Unsaved;
    } else {
      uint64_t uKey = OzmVolumeDataCache_GetCompressionHash(rChunk) ^ pSource->GetDataHash();
      std::unique_ptr<OzmBLOB_c> pBLOB;
      if (!FindDataByHash(uKey)) {
        OzmDataBlock_c *pBlock = pSource->GetCurrentDataBlock();
        if (pBlock) {
          pBLOB = std::make_unique<OzmBLOB_c>();
          _cCacheLockingMutex.Unlock();
          const int64_t n = OzmChunkSerializer_c::Serialize(
              pBlock, *pBLOB, (int32_t)pLayer->GetCompressionMethod(), CodingSettingsOf(pLayer));
          _cCacheLockingMutex.Lock(__FILE__, __LINE__);
          if (n != 0) pBLOB.reset(); // the codec refused the block: nothing to keep
        }
      }
      OzmLevel2CacheItem_c *i = FindItem(rChunk, true);
      WaitWhileBusy(i);
      if (pBLOB || FindDataByHash(uKey)) {
        SetItemData(i, pBLOB.release(), uKey, 0);
        i->isConstant = false;
        i->eState = eOzmLevel2Unsaved;
      }
    }
    pSource->eState = eOzmLevel1Clean;
  }
  if (isForce && eStrategy == 2 && hasStore) {
    OzmLevel2CacheItem_c *i = FindItem(rChunk, false);
    if (i && i->eState == eOzmLevel2Unsaved) WriteToStore(i);
  }
  TrimMemory(nLimit, 0, 10000);
}

bool OzmVolumeDataLevel2Cache_c::WriteToStore(OzmLevel2CacheItem_c *pItem)
{
  const OzmVolumeDataChunk_c &rChunk = pItem->cChunk;
  OzmVolumeDataLayout_c *pLayout = rChunk.GetLayoutObject();
  OzmVolumeDataStore_c *pStore = StoreOf(rChunk);
  if (pItem->eState != eOzmLevel2Unsaved || GetCachingStrategy(rChunk.pLayer) != 2 || !pStore ||
      pLayout->IsReadOnly())
    return true;
  const int64_t nBefore = pStore->GetStoredChunkCount(rChunk.pLayer);
  const int64_t nChunks = rChunk.pLayer->nTotalChunkCount;
  bool isWritten;
  if (pItem->isConstant) {
    isWritten = pStore->WriteChunk(rChunk, OzmBLOB_c(), OzmVolumeDataHash_OfConstant(pItem->rConstantValue));
  } else if (const OzmBLOB_c *pBLOB = pItem->GetBLOB()) {
    const OzmBLOB_c oShared(*pBLOB);
    const uint64_t uHash = pItem->GetDataHash();
    const bool isRelease = m_pEvicting == nullptr;
    if (isRelease) {
      PinItem(pItem);
      _cCacheLockingMutex.Unlock();
    }
    isWritten = pStore->WriteChunk(rChunk, oShared, uHash);
    if (isRelease) {
      _cCacheLockingMutex.Lock(__FILE__, __LINE__);
      UnpinItem(pItem, false, 0);
    }
  } else {
    return true; // nothing to write
  }
  if (!isWritten) {
    if (!pItem->isWriteFailed && pItem->pRecord) {
      pItem->isWriteFailed = true; // keep the only copy until a write succeeds
      PinItem(pItem);
    }
    Notify(pLayout, eNoticeWriteFailed);
    return false;
  }
  pItem->eState = eOzmLevel2Saved;
  if (pItem->isWriteFailed) {
    pItem->isWriteFailed = false;
    UnpinItem(pItem, false, 0);
  }
  if (nBefore == nChunks - 1 && pStore->GetStoredChunkCount(rChunk.pLayer) == nChunks) {
    pLayout->InvalidateRemapInfo();
    Notify(pLayout, eNoticeLayerFullyCached);
  }
  return true;
}

void OzmVolumeDataLevel2Cache_c::ReadFromStore(const OzmVolumeDataChunk_c &rChunk)
{
  OzmVolumeDataStore_c *pStore = StoreOf(rChunk);
  if (!pStore) return;
  OzmLevel2CacheItem_c *i = FindItem(rChunk, true);
  WaitWhileBusy(i);
  if (!i->pRecord && !i->isConstant) {
    const uint64_t h = pStore->GetChunkDataHash(rChunk);
    if (h != 0 && OzmVolumeDataHash_IsConstant(h)) {
      i->isConstant = true;
      i->rConstantValue = OzmVolumeDataHash_ConstantValue(h);
      i->eState = eOzmLevel2Saved;
    } else if (h != 0) {
      uint64_t uKey = h ^ OzmVolumeDataCache_GetCompressionHash(rChunk);
      std::unique_ptr<OzmBLOB_c> pBLOB;
      if (!FindDataByHash(uKey)) {
        PinItem(i);
        i->isBusy = true;
        _cCacheLockingMutex.Unlock();
        pBLOB = std::make_unique<OzmBLOB_c>();
        if (!pStore->ReadChunk(rChunk, *pBLOB)) {
          Notify(rChunk.GetLayoutObject(), eNoticeReadFailed);
          pBLOB.reset();
        }
        _cCacheLockingMutex.Lock(__FILE__, __LINE__);
        UnpinItem(i, false, 0);
        i->isBusy = false;
        m_oCondition.Broadcast();
        if (!pBLOB) {
          TrimMemory(nLimit, 0, 10000);
          return;
        }
      }
      SetItemData(i, pBLOB.release(), uKey, 0);
      i->isConstant = false;
      i->eState = eOzmLevel2Saved;
    }
  }
  TrimMemory(nLimit, 0, 10000);
}

bool OzmVolumeDataLevel2Cache_c::LookupChunkHash(const OzmVolumeDataChunk_c &rChunk, uint64_t *pHash)
{
  {
    OzmScopedLock oLock(_cCacheItemMutex, __FILE__, __LINE__);
    const OzmLevel2CacheItem_c *i = m_oItems.LookupItem(rChunk);
    if (i && (i->eState == eOzmLevel2Unsaved || i->eState == eOzmLevel2Saved)) {
      *pHash = i->GetDataHash();
      return true;
    }
  }
  OzmVolumeDataStore_c *pStore = StoreOf(rChunk);
  *pHash = pStore ? pStore->GetChunkDataHash(rChunk) : 0;
  return *pHash != 0;
}

bool OzmVolumeDataLevel2Cache_c::HasChunk(const OzmVolumeDataChunk_c &rChunk)
{
  uint32_t eState = eOzmLevel2NoData;
  {
    OzmScopedLock oLock(_cCacheItemMutex, __FILE__, __LINE__);
    if (const OzmLevel2CacheItem_c *i = m_oItems.LookupItem(rChunk)) eState = i->eState;
  }
  if (eState == eOzmLevel2Unsaved) {
    OzmScopedLock oLock(_cCacheLockingMutex, __FILE__, __LINE__);
    if (OzmLevel2CacheItem_c *i = FindItem(rChunk, false)) WriteToStore(i);
    return true;
  }
  if (eState == eOzmLevel2Saved) return true;
  OzmVolumeDataStore_c *pStore = StoreOf(rChunk);
  return pStore && pStore->GetChunkDataHash(rChunk) != 0;
}

void OzmVolumeDataLevel2Cache_c::FlushLayout(OzmVolumeDataLayout_c *pLayout, bool isRemove)
{
  const OzmFullObjID_g g = pLayout->GetKey();
  for (int32_t nLayer = 0; nLayer < 1024 && nLayer < pLayout->GetLayerCount(); ++nLayer) {
    // Collected first: a write releases the locking mutex, and the table may change meanwhile.
    std::vector<OzmLevel2CacheItem_c *> lpItems;
    {
      OzmScopedLock oLock(_cCacheItemMutex, __FILE__, __LINE__);
      m_oItems.Walk([&](OzmLevel2CacheItem_c *p) {
        if (IsOfLayout(p, g) && p->cChunk.nLayerIndex == nLayer && p->eState == eOzmLevel2Unsaved) {
          PinItem(p);
          lpItems.push_back(p);
        }
      });
    }
    for (OzmLevel2CacheItem_c *p : lpItems) {
      WriteToStore(p);
      UnpinItem(p, false, 0);
    }
  }
  if (OzmVolumeDataStore_c *pStore = pLayout->GetStore()) pStore->CommitPendingChanges();
  if (isRemove) RemoveLayout(pLayout);
}

void OzmVolumeDataLevel2Cache_c::DeleteLayerItems(const OzmVolumeDataLayout_c *pLayout, int32_t nLayer)
{
  OzmScopedLock oLock(_cCacheItemMutex, __FILE__, __LINE__);
  const OzmFullObjID_g g = pLayout->GetKey();
  m_oItems.Walk([&](OzmLevel2CacheItem_c *p) {
    if (!IsOfLayout(p, g) || (nLayer >= 0 && p->cChunk.nLayerIndex != nLayer) ||
        p->nPinCount > p->isWriteFailed)
      return;
    if (p->isWriteFailed) {
      p->isWriteFailed = false;
      UnpinItem(p, false, 0);
    }
    Detach(p);
    m_oItems.RemoveItem(p);
  });
}

int32_t OzmVolumeDataLevel2Cache_c::ApplyCachingStrategy(const OzmVolumeDataLayer_c *pLayer)
{
  const int32_t eStrategy = GetCachingStrategy(pLayer);
  CheckStrategy(eStrategy);
  if (eStrategy == 0) {
    DeleteLayerItems(pLayer->GetLayout(), pLayer->GetIndex());
  } else if (eStrategy == 1) {
    OzmScopedLock oLock(_cCacheItemMutex, __FILE__, __LINE__);
    const OzmFullObjID_g g = pLayer->GetLayout()->GetKey();
    m_oItems.Walk([&](OzmLevel2CacheItem_c *p) {
      if (IsOfLayout(p, g) && p->cChunk.nLayerIndex == pLayer->GetIndex() && p->eState == eOzmLevel2Saved)
        p->eState = eOzmLevel2Unsaved;
    });
  }
  return 0;
}

void OzmVolumeDataLevel2Cache_c::RemoveLayout(const OzmVolumeDataLayout_c *pLayout)
{
  DeleteLayerItems(pLayout, -1);
}

void OzmVolumeDataLevel2Cache_c::StoreChanged(const OzmVolumeDataLayout_c *pLayout)
{
  OzmVolumeDataStore_c *pStore = pLayout->GetStore();
  for (int32_t nLayer = 0; nLayer < pLayout->GetLayerCount(); ++nLayer) {
    const OzmVolumeDataLayer_c *pLayer = pLayout->GetLayer(nLayer);
    if (!pLayer) continue;
    if (GetCachingStrategy(pLayer) != 2) {
      DeleteLayerItems(pLayout, nLayer);
      continue;
    }
    OzmScopedLock oLock(_cCacheItemMutex, __FILE__, __LINE__);
    const OzmFullObjID_g g = pLayout->GetKey();
    m_oItems.Walk([&](OzmLevel2CacheItem_c *p) {
      if (!IsOfLayout(p, g) || p->cChunk.nLayerIndex != nLayer) return;
      if (p->eState != eOzmLevel2Unsaved && p->eState != eOzmLevel2Saved) return;
      if (pStore && pStore->GetChunkDataHash(p->cChunk) == p->GetDataHash())
        p->eState = eOzmLevel2Saved;
      else if (p->eState == eOzmLevel2Saved)
        p->eState = eOzmLevel2Unsaved;
    });
  }
}

void OzmVolumeDataLevel2Cache_c::InvalidateRegion(const OzmVolumeDataLayout_c *pLayout,
                                                  const int32_t anMin[6], const int32_t anMax[6],
                                                  uint64_t uHash, const OzmVolumeDataLayer_c *pExcludedFamily)
{
  OzmVolumeDataStore_c *pStore = pLayout->GetStore();
  for (int32_t nLayer = 0; nLayer < pLayout->GetLayerCount(); ++nLayer) {
    const OzmVolumeDataLayer_c *pLayer = pLayout->GetLayer(nLayer);
    if (!pLayer) continue;
    const int32_t eStrategy = GetCachingStrategy(pLayer);
    if (eStrategy == 0 || (pExcludedFamily && FamilyEnd(pLayer) == pExcludedFamily)) continue;
    OzmVolumeDataChunkList_t lChunks;
    if (!pLayer->GetChunksInRegion(anMin, anMax, &lChunks, false)) continue;
    {
      OzmScopedLock oLock(_cCacheItemMutex, __FILE__, __LINE__);
      for (int32_t n = 0; n < lChunks.GetCount(); ++n) {
        OzmLevel2CacheItem_c *p = m_oItems.LookupItem(lChunks[n]);
        if (!p || (uHash != 0 && uHash == p->GetDataHash())) continue;
        if (p->nPinCount > p->isWriteFailed) {
          p->eState = eOzmLevel2NoData; // in use: emptied, deleted once unpinned and unused
          Detach(p);
          p->isConstant = false;
          continue;
        }
        if (p->isWriteFailed) {
          p->isWriteFailed = false;
          UnpinItem(p, false, 0);
        }
        Detach(p);
        m_oItems.RemoveItem(p);
      }
    }
    if (eStrategy == 2 && pStore)
      for (int32_t n = 0; n < lChunks.GetCount(); ++n)
        pStore->WriteChunk(lChunks[n], OzmBLOB_c(), uHash);
  }
}

void OzmVolumeDataLevel2Cache_c::ReleaseItemData(OzmLevel2CacheItem_c *pItem)
{
  OzmScopedLock oLock(_cCacheItemMutex, __FILE__, __LINE__);
  OzmLevel2CacheItem_c *pWas = m_pEvicting;
  m_pEvicting = pItem;
  const bool isWritten = WriteToStore(pItem);
  m_pEvicting = pWas;
  if (!isWritten) return; // pinned now: the record stays until a write succeeds
  if (pItem->pRecord) {
    Detach(pItem);
    pItem->eState = eOzmLevel2NoData;
  }
  if (pItem->nPinCount == 0 && pItem->eState == eOzmLevel2NoData) m_oItems.RemoveItem(pItem);
}

int64_t OzmVolumeDataLevel2Cache_c::GetChunkDataSize(const OzmVolumeDataChunk_c &rChunk, int32_t)
{
  OzmVolumeDataStore_c *pStore = StoreOf(rChunk);
  if (pStore && pStore->GetChunkDataHash(rChunk) != 0) return pStore->GetChunkByteSize(rChunk);
  return 0x200000;
}

bool OzmVolumeDataLevel2Cache_c::CanCacheChunk(const OzmVolumeDataChunk_c &rChunk)
{
  OzmVolumeDataStore_c *pStore = StoreOf(rChunk);
  return pStore && pStore->GetChunkDataHash(rChunk) != 0;
}
