#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheStandIn.h"

#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"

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
