#include "2_OzmVFS/OzmVFSCacheThread.h"

#include <cstdio>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmProcessing.h"
#include "2_OzmVFS/OzmBootConfig.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"

#define OZM_SOURCE "2_OzmVFS\\OzmVFSCacheThread"

namespace {

std::atomic<OzmVFSCacheThread_c *> g_apThreads[OzmVFSCacheThread_c::kThreadCount];
OzmVFSCacheThreadHooks_s g_oHooks{};
bool g_isRequired = false; // written by the foundation's start-up and shut-down only
std::atomic<uint32_t> g_uIdleTime{1};

OzmMutex &BroadcastMutex()
{
  static OzmMutex *s_pMutex = new OzmMutex("OzmVFSCacheThread_c::BroadcastCommand"); // never destroyed
  return *s_pMutex;
}

void CheckHooks(const OzmVFSCacheThreadHooks_s &rHooks)
{
  if (!rHooks.pfnIdleStep || !rHooks.pfnRunCommand)
    OZM_ERROR(OZM_SOURCE, "%s", "The data caches' cache-thread hooks are missing");
}

bool NoCacheIdleStep(int32_t)
{
  return false;
}

void NoCacheCommand(int32_t, int32_t, const OzmVFSCacheCommandArg_s *) {}

} // namespace

void OzmVFSCacheThread_SetHooks(const OzmVFSCacheThreadHooks_s *pHooks)
{
  const OzmVFSCacheThreadHooks_s oHooks = pHooks ? *pHooks : OzmVFSCacheThreadHooks_s{};
  if (g_isRequired) CheckHooks(oHooks);
  g_oHooks = oHooks;
}

void OzmVFSCacheThread_InstallNoCacheHooks()
{
  const OzmVFSCacheThreadHooks_s oHooks = {&NoCacheIdleStep, &NoCacheCommand};
  OzmVFSCacheThread_SetHooks(&oHooks);
}

bool OzmVFSCacheThread_HasNoCacheHooks()
{
  return g_oHooks.pfnIdleStep == &NoCacheIdleStep;
}

void OzmVFSCacheThread_RequireHooks(bool isRequired)
{
  if (isRequired) CheckHooks(g_oHooks);
  g_isRequired = isRequired;
}

OzmVFSCacheThreadBase_c::OzmVFSCacheThreadBase_c(OzmVFSThreadContext *pContext, uint64_t uThreadID)
    : OzmVFSGenericThread_c(pContext, uThreadID),
      m_oCommandMutex("OzmVFSCacheThreadBase_c::_cCacheCommandMutex"), m_oCommandCondition(m_oCommandMutex)
{}

OzmVFSCacheThread_c::OzmVFSCacheThread_c(OzmVFSThreadContext *pContext, uint64_t uThreadID, int32_t nUnit)
    : OzmVFSCacheThreadBase_c(pContext, uThreadID), m_nUnit(nUnit)
{
  snprintf(m_szName, sizeof(m_szName), "Cache thread #%d", (int)nUnit);
}

void OzmVFSCacheThread_c::OnThreadStart()
{
  OzmVFSGenericThread_c::OnThreadStart();
  OzmProcessing_c::BindThreadToUnit(m_nUnit);
}

void OzmVFSCacheThread_c::OnThreadStop()
{
  OzmProcessing_c::ReleaseUnit(m_nUnit, true);
  OzmVFSGenericThread_c::OnThreadStop();
}

void OzmVFSCacheThread_c::RequestStop()
{
  OzmVFSCacheThread_c *pSelf = this;
  g_apThreads[m_nUnit].compare_exchange_strong(pSelf, nullptr);
  OzmVFSCacheThreadBase_c::RequestStop();
}

void OzmVFSCacheThread_c::Run()
{
  OzmVFSCacheCommandArg_s aArgs[kOzmVFSCacheThread_ArgCount];
  const int32_t nCommand = GetCommand(this, aArgs);
  if (nCommand != 0) {
    if (nCommand != 1 && g_oHooks.pfnRunCommand) g_oHooks.pfnRunCommand(m_nUnit, nCommand, aArgs);
    CompleteCommand(this);
    return;
  }
  if (g_oHooks.pfnIdleStep && g_oHooks.pfnIdleStep(m_nUnit)) {
    Sleep(0);
    return;
  }
  // Tested under the context mutex, under which PostCommand signals: a command posted after the test wakes
  // the wait.
  OzmScopedLock oContext(*GetContextMutex(), OZM_SOURCE, __LINE__);
  if (m_nCommand.load(std::memory_order_relaxed) == 0 && !GetContext()->isStopRequested.load())
    GetContextCondition()->TimedWait(GetIdleTime());
}

void OzmVFSCacheThread_c::StartAll()
{
  const int64_t nFirstID = OzmBootConfig_FindInt("CacheThreadID");
  OzmVFSThreadManager_c &rRegistry = OzmVFSThreadManager_c::Get();
  for (int32_t i = 0; i < kThreadCount; ++i) {
    OZM_ASSERT_MSG(!g_apThreads[i].load(), OZM_SOURCE, "Cache thread #%d runs already", (int)i);
    OzmVFSThreadContext *pContext = new OzmVFSThreadContext("OzmVFSCacheThreadMutex");
    rRegistry.AddContext(pContext);
    OzmVFSCacheThread_c *pThread =
        new OzmVFSCacheThread_c(pContext, nFirstID ? (uint64_t)(nFirstID + i) : 0, i);
    g_apThreads[i].store(pThread);
    if (!pThread->Start()) {
      g_apThreads[i].store(nullptr);
      delete pThread;
      OZM_ERROR(OZM_SOURCE, "Cache thread #%d could not be started", (int)i);
    }
    OzmVFSThread_c::WaitUntilRunning(pContext);
  }
}

OzmVFSCacheThread_c *OzmVFSCacheThread_c::GetThread(int32_t nUnit)
{
  return nUnit >= 0 && nUnit < kThreadCount ? g_apThreads[nUnit].load() : nullptr;
}

void OzmVFSCacheThread_c::PostCommand(OzmVFSCacheThread_c *pThread, int32_t nCommand,
                                      const OzmVFSCacheCommandArg_s *pArgs)
{
  if (nCommand < kFirstCommand || nCommand > kLastCommand) OZM_ERROR(OZM_SOURCE, "Illegal cache command");
  {
    OzmScopedLock oCommand(pThread->m_oCommandMutex, OZM_SOURCE, __LINE__);
    for (int32_t i = 0; i < kOzmVFSCacheThread_ArgCount; ++i)
      pThread->m_aArgs[i] = pArgs ? pArgs[i] : OzmVFSCacheCommandArg_s{};
    pThread->m_nCommand.store(nCommand, std::memory_order_relaxed);
  }
  OzmScopedLock oContext(*pThread->GetContextMutex(), OZM_SOURCE, __LINE__);
  pThread->GetContextCondition()->Signal();
}

void OzmVFSCacheThread_c::WaitForCommand(OzmVFSCacheThread_c *pThread)
{
  OzmScopedLock oCommand(pThread->m_oCommandMutex, OZM_SOURCE, __LINE__);
  while (pThread->m_nCommand.load(std::memory_order_relaxed) != 0)
    pThread->m_oCommandCondition.Wait();
}

int32_t OzmVFSCacheThread_c::GetCommand(OzmVFSCacheThread_c *pThread, OzmVFSCacheCommandArg_s *pArgs)
{
  OzmScopedLock oCommand(pThread->m_oCommandMutex, OZM_SOURCE, __LINE__);
  for (int32_t i = 0; i < kOzmVFSCacheThread_ArgCount; ++i)
    pArgs[i] = pThread->m_aArgs[i];
  return pThread->m_nCommand.load(std::memory_order_relaxed);
}

void OzmVFSCacheThread_c::CompleteCommand(OzmVFSCacheThread_c *pThread)
{
  {
    OzmScopedLock oCommand(pThread->m_oCommandMutex, OZM_SOURCE, __LINE__);
    pThread->m_nCommand.store(0, std::memory_order_relaxed);
  }
  pThread->m_oCommandCondition.Broadcast();
}

void OzmVFSCacheThread_c::BroadcastCommand(int32_t nCommand, const OzmVFSCacheCommandArg_s *pArgs)
{
  OzmScopedLock oBroadcast(BroadcastMutex(), OZM_SOURCE, __LINE__);
  OzmVFSCacheThread_c *apThreads[kThreadCount];
  for (int32_t i = 0; i < kThreadCount; ++i)
    if ((apThreads[i] = GetThread(i))) PostCommand(apThreads[i], nCommand, pArgs);
  for (int32_t i = 0; i < kThreadCount; ++i)
    if (apThreads[i]) WaitForCommand(apThreads[i]);
}

void OzmVFSCacheThread_c::SetIdleTime(uint32_t uMilliseconds)
{
  g_uIdleTime.store(uMilliseconds, std::memory_order_relaxed);
}

uint32_t OzmVFSCacheThread_c::GetIdleTime()
{
  return g_uIdleTime.load(std::memory_order_relaxed);
}
