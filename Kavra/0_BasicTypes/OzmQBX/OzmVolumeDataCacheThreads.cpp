#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheThreads.h"

#include "0_BasicTypes/OzmQBX/OzmPendingVolumeDataRequest.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheLevel1.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheStandIn.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "2_Misc/OzmDebug.h"
#include "2_OzmVFS/OzmMutex.h"
#include "2_OzmVFS/OzmVFSCacheThread.h"
#include "linux/9_Graphics/Linux_OzmDisplayOGL.h"

#include <cstring>
#include <type_traits>
#include <vector>

#define OZMVOLUMEDATACACHE_SRC "0_BasicTypes/OzmQBX/OzmVolumeDataCache"

static_assert(std::is_trivially_copyable_v<OzmVolumeDataCacheCommand_s>);
static_assert(sizeof(OzmVolumeDataCacheCommand_s) <=
                  sizeof(OzmVFSCacheCommandArg_s) * kOzmVFSCacheThread_ArgCount,
              "a cache command travels in the thread's argument slots");

namespace {

// The GL side of the eight cache threads: the display hands each running thread a P-buffer.
OzmWinGL_ThreadContext_c g_aoThreadContext[OzmVFSCacheThread_c::kThreadCount];

// Releases the thread's P-buffer when the thread ends.
struct ThreadGL_s
{
  OzmWinGL_ThreadContext_c *pContext = nullptr;
  ~ThreadGL_s()
  {
    if (pContext && pContext->HasContext()) pContext->ReleaseOnThread();
  }
};
thread_local ThreadGL_s t_oThreadGL;

void HandOverThreadContexts()
{
  for (int32_t i = 0; i < OzmVFSCacheThread_c::kThreadCount; ++i)
    if (OzmVFSCacheThread_c::GetThread(i)) g_aoThreadContext[i].HandOver();
}

bool IdleStep(int32_t nUnit)
{
  if (!t_oThreadGL.pContext) {
    OzmVolumeDataCacheImpl_c::SetCurrentThreadIsCacheThread(true);
    t_oThreadGL.pContext = &g_aoThreadContext[nUnit];
  }
  t_oThreadGL.pContext->TakeOnThread();
  return OzmVolumeDataCacheImpl_c::GetInstance()->RunUnitStep(nUnit);
}

void RunCommand(int32_t nUnit, int32_t nCommand, const OzmVFSCacheCommandArg_s *pArgs)
{
  OzmVolumeDataCacheCommand_s oArgs;
  memcpy(static_cast<void *>(&oArgs), pArgs, sizeof oArgs);
  OzmVolumeDataCacheImpl_c::GetInstance()->RunUnitCommand(nUnit, nCommand, oArgs);
}

void EndProcessingUnit(OzmVolumeDataLevel1Cache_c *pCache, OzmVolumeDataLayout_c *pLayout)
{
  if (OzmVolumeDataRequestFactory_c *pFactory = pLayout->GetRequestFactory())
    pFactory->EndProcessingUnit(pCache->GetProcessingUnit());
}

} // namespace

void OzmVolumeDataCache_InstallThreadHooks()
{
  const OzmVFSCacheThreadHooks_s oHooks = {&IdleStep, &RunCommand};
  OzmVFSCacheThread_SetHooks(&oHooks);
  OzmWinGL_SetSharedContextCallback(&HandOverThreadContexts);
}

void OzmVolumeDataCache_RemoveThreadHooks()
{
  OzmWinGL_SetSharedContextCallback(nullptr);
  OzmVFSCacheThread_InstallNoCacheHooks();
}

void OzmVolumeDataCache_FlushUnitLayout(OzmVolumeDataLevel1Cache_c *pCache, OzmVolumeDataLayout_c *pLayout)
{
  const OzmFullObjID_g g = pLayout->GetKey();
  OzmScopedLock oItems(pCache->_cCacheItemMutex, __FILE__, __LINE__);
  std::vector<OzmLevel1CacheItem_c *> lpItems;
  pCache->WalkItems([&](OzmLevel1CacheItem_c *pItem) {
    if (pItem->cChunk.gLayoutKey == g && pItem->eState == eOzmLevel1Changed) lpItems.push_back(pItem);
  });
  for (OzmLevel1CacheItem_c *pItem : lpItems)
    pCache->WriteBack(pItem, true);
}

void OzmVolumeDataCache_RemoveUnitLayout(OzmVolumeDataLevel1Cache_c *pCache, OzmVolumeDataLayout_c *pLayout)
{
  pCache->CancelLayoutRequests(pLayout->GetKey(), false);
  OzmScopedLock oDependencies(pCache->oDependencyMutex, __FILE__, __LINE__);
  pCache->DeleteLayoutItems(pLayout->GetKey());
}

void OzmVolumeDataCache_InvalidateUnitLayout(OzmVolumeDataLevel1Cache_c *pCache,
                                             OzmVolumeDataLayout_c *pLayout)
{
  pCache->CancelLayoutRequests(pLayout->GetKey(), false);
  OzmScopedLock oDependencies(pCache->oDependencyMutex, __FILE__, __LINE__);
  pCache->InvalidateLayoutItems(pLayout->GetKey());
}

void OzmVolumeDataCache_InvalidateUnitRegion(OzmVolumeDataLevel1Cache_c *pCache,
                                             OzmVolumeDataLayout_c *pLayout, const int32_t anMin[6],
                                             const int32_t anMax[6])
{
  OzmScopedLock oDependencies(pCache->oDependencyMutex, __FILE__, __LINE__);
  pCache->InvalidateItemsInRegion(pLayout, anMin, anMax, nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// OzmVolumeDataCacheImpl_c: commands and steps

void OzmVolumeDataCacheImpl_c::AcquireCommandChannel()
{
  OzmScopedLock oLock(m_oCommandMutex, __FILE__, __LINE__);
  while (m_isCommandBusy)
    m_oCommandCondition.Wait();
  m_isCommandBusy = true;
}

void OzmVolumeDataCacheImpl_c::ReleaseCommandChannel()
{
  OzmScopedLock oLock(m_oCommandMutex, __FILE__, __LINE__);
  m_isCommandBusy = false;
  m_oCommandCondition.Broadcast();
}

void OzmVolumeDataCacheImpl_c::SendCacheCommand(int32_t nCode, const OzmVolumeDataCacheCommand_s &rArgs)
{
  EnsureCaches();
  AcquireCommandChannel();
  OzmVFSCacheCommandArg_s aArgs[kOzmVFSCacheThread_ArgCount] = {};
  memcpy(aArgs, &rArgs, sizeof rArgs);
  OzmVFSCacheThread_c *apThread[OzmVFSCacheThread_c::kThreadCount];
  for (int32_t i = 0; i < OzmVFSCacheThread_c::kThreadCount; ++i)
    if ((apThread[i] = OzmVFSCacheThread_c::GetThread(i)))
      OzmVFSCacheThread_c::PostCommand(apThread[i], nCode, aArgs);
  for (int32_t i = 0; i < OzmVFSCacheThread_c::kThreadCount; ++i) {
    if (apThread[i])
      OzmVFSCacheThread_c::WaitForCommand(apThread[i]);
    else if (nCode != eCommandQuiesce)
      RunUnitCommand(i, nCode, rArgs);
    if (nCode == eCommandQuiesce) m_apLevel1[i]->_cCacheLockingMutex.Lock(rArgs.szFile, rArgs.nLine);
  }
  ReleaseCommandChannel();
}

void OzmVolumeDataCacheImpl_c::RunUnitCommand(int32_t nUnit, int32_t nCode,
                                              const OzmVolumeDataCacheCommand_s &rArgs)
{
  OzmVolumeDataLevel1Cache_c *pCache = GetLevel1Cache(nUnit);
  if (nCode == eCommandQuiesce) return;
  OzmScopedLock oLock(pCache->_cCacheLockingMutex, __FILE__, __LINE__);
  switch (nCode) {
  case eCommandFlushLayout:
    OzmVolumeDataCache_FlushUnitLayout(pCache, rArgs.pLayout);
    break;
  case eCommandFlushAndRemoveLayout:
    OzmVolumeDataCache_FlushUnitLayout(pCache, rArgs.pLayout);
    OzmVolumeDataCache_RemoveUnitLayout(pCache, rArgs.pLayout);
    EndProcessingUnit(pCache, rArgs.pLayout);
    break;
  case eCommandRemoveLayout:
    OzmVolumeDataCache_RemoveUnitLayout(pCache, rArgs.pLayout);
    EndProcessingUnit(pCache, rArgs.pLayout);
    break;
  case eCommandInvalidateLayout:
    OzmVolumeDataCache_InvalidateUnitLayout(pCache, rArgs.pLayout);
    break;
  case eCommandInvalidateRegion:
    OzmVolumeDataCache_InvalidateUnitRegion(pCache, rArgs.pLayout, rArgs.anMin, rArgs.anMax);
    break;
  case eCommandUnmapTileTransferQueues:
    break; // no tile transfer queues yet
  default:
    OZM_ERROR(OZMVOLUMEDATACACHE_SRC, "Illegal cache command");
  }
}

bool OzmVolumeDataCacheImpl_c::RunUnitStep(int32_t nUnit)
{
  if (!m_isCachesMade.load(std::memory_order_acquire)) return false;
  OzmVolumeDataLevel1Cache_c *pCache = m_apLevel1[nUnit].get();
  OzmScopedLock oLock(pCache->_cCacheLockingMutex, __FILE__, __LINE__);
  return pCache->ProcessStep();
}
