#include "2_OzmVFS/OzmVFSMainThread.h"

#include <atomic>

#include "2_Misc/OzmDebug.h"
#include "2_OzmVFS/OzmBootConfig.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"

#define OZM_SOURCE "2_OzmVFS\\OzmVFSMainThread"

namespace {

std::atomic<OzmVFSMainThread_c *> g_pMainThread{nullptr};

// Built on first adoption, kept until the process ends.
OzmVFSThreadContext &MainContext()
{
  static OzmVFSThreadContext s_oContext("OzmVFSMainThreadMutex");
  return s_oContext;
}

} // namespace

OzmVFSMainThread_c::OzmVFSMainThread_c(OzmVFSThreadContext *pContext, uint64_t uThreadID)
    : OzmVFSGenericThread_c(pContext, uThreadID)
{}

OzmVFSMainThread_c::~OzmVFSMainThread_c()
{
  if (IsCurrentThread()) DetachCurrentThread();
}

OzmVFSMainThread_c *OzmVFSMainThread_c::Adopt()
{
  OZM_ASSERT_MSG(!g_pMainThread.load(), OZM_SOURCE, "%s", "The main thread is adopted already");
  OzmVFSThreadContext &rContext = MainContext();
  const int64_t nID = OzmBootConfig_FindInt("MainThreadID"); // 0 makes a random id
  OzmVFSMainThread_c *pMain = new OzmVFSMainThread_c(&rContext, (uint64_t)nID);
  pMain->AttachCurrentThread(ozm::GetCurrentThreadID());
  g_pMainThread.store(pMain);
  if (const auto pfnSet = OzmVFSGenericThread_GetHooks().pfnSetMainThreadID)
    pfnSet((int64_t)pMain->GetThreadID());
  pMain->OnThreadStart();
  return pMain;
}

void OzmVFSMainThread_c::Release()
{
  OzmVFSMainThread_c *pMain = g_pMainThread.load();
  if (!pMain) return;
  pMain->OnThreadStop();
  OzmVFSThreadManager_c::Get().StopThreadsAtLevel(0);
  delete pMain;
  g_pMainThread.store(nullptr);
}

OzmVFSMainThread_c *OzmVFSMainThread_c::Get()
{
  return g_pMainThread.load();
}
