#include "2_OzmVFS/OzmVFSThread.h"

#include <omp.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "2_Misc/OzmBasicString.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"
#include "2_Misc/OzmProfiling.h"
#include "2_Misc/OzmSystem.h"

#define OZM_SOURCE "2_OzmVFS\\OzmVFSThread"

namespace {

struct CleanupEntry_s
{
  void *pArgument;
  OzmVFSThread_CleanupFn_t pfnCleanup;
};

struct CleanupList_s
{
  CleanupEntry_s *pEntries;
  int32_t nCount;
  int32_t nCapacity;
};

// Never destroyed: threads may still end while the process exits.
OzmTLS &CleanupSlot()
{
  static OzmTLS *s_pSlot = new OzmTLS("OzmVFSThread_Cleanups");
  return *s_pSlot;
}

OzmMutex &WorkerFailureMutex()
{
  static OzmMutex *s_pMutex = new OzmMutex("OzmVFSThread_WorkerFailure");
  return *s_pMutex;
}

std::atomic<bool> g_isWorkerFailure{false};
OzmBasicString_c g_oWorkerFailure; // written once, before the flag is set

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Error record

OzmVFSThreadErrorHelper_c::~OzmVFSThreadErrorHelper_c()
{
  OzmMem_FreeFn(m_szErrorText);
}

void OzmVFSThreadErrorHelper_c::SetError(const char *szContext, int32_t nCode)
{
  OzmMem_FreeFn(m_szErrorText);
  m_szErrorText = nullptr;
  m_nErrorCode = nCode;
  if (!szContext) szContext = "(NULL)";
  const size_t nSize = strlen(szContext) + 70 + 1;
  char *szText = static_cast<char *>(OzmMem_MallocFn(nSize));
  int nUsed = snprintf(szText, nSize, "%s:%d: ", szContext, (int)nCode);
  if (nUsed >= 0 && (size_t)nUsed + 1 < nSize)
    OzmVFS_GetSocketErrorText(nCode, szText + nUsed, (int32_t)(nSize - nUsed));
  m_szErrorText = szText;
}

// ---------------------------------------------------------------------------------------------------------------
// Thread base

OzmVFSThread_c::OzmVFSThread_c(OzmVFSThreadContext *pContext, uint64_t uThreadID)
    : ozm::Thread(pContext), m_uThreadID(uThreadID), m_pContextMutex(&pContext->oMutex),
      m_pContextCondition(&pContext->oCondition)
{
  if (m_uThreadID == 0) m_uThreadID = OzmVFS_GenerateRandomID() & ~(1ull << 63);
}

OzmVFSThread_c::~OzmVFSThread_c()
{
  if (m_uOwnSystemThreadID != 0 && m_uOwnSystemThreadID == ozm::GetCurrentThreadID())
    OzmVFSThread_RunCleanups();
}

void OzmVFSThread_c::MarkCurrentThreadAsOwn()
{
  m_uOwnSystemThreadID = ozm::GetCurrentThreadID();
}

void OzmVFSThread_c::ThreadEntry()
{
  MarkCurrentThreadAsOwn();
  if (OzmDebug_IsDebuggerPresent()) {
    // The platform keeps at most 15 characters of a thread name.
    char szName[16];
    snprintf(szName, sizeof(szName), "%s", GetName());
    pthread_setname_np(pthread_self(), szName);
  }
  OnThreadStart();
}

void OzmVFSThread_c::ThreadStep()
{
  OzmProfiler_BeginStep();
  Run();
  OzmProfiler_EndStep();
}

void OzmVFSThread_c::ThreadExit()
{
  OnThreadStop();
}

void OzmVFSThread_c::RequestStop()
{
  // Under the context mutex, like the tests of threads that wait on the context condition, so the
  // request can not slip in between such a test and the wait.
  OzmScopedLock oContext(*m_pContextMutex, OZM_SOURCE, __LINE__);
  ozm::Thread::RequestStop();
}

bool OzmVFSThread_c::Start()
{
  omp_set_dynamic(omp_get_max_threads());
  return ozm::Thread::Start();
}

bool OzmVFSThread_c::WaitUntilRunning(OzmVFSThreadContext *pContext)
{
  OzmScopedLock oLock(pContext->oMutex, OZM_SOURCE, __LINE__);
  while (!pContext->isRunning.load() && pContext->eRunState == ozm::ThreadContext::eRunStateStarted)
    pContext->oCondition.TimedWait(1000);
  return pContext->isRunning.load();
}

void OzmVFSThread_c::Sleep(int32_t nMilliseconds)
{
  if (nMilliseconds <= 0) {
    sched_yield();
    return;
  }
  timespec oTime{nMilliseconds / 1000, (long)(nMilliseconds % 1000) * 1000000L};
  while (nanosleep(&oTime, &oTime) != 0) {
  }
}

void OzmVFSThread_c::FailAndStop(const char *szContext, int32_t nCode)
{
  SetError(szContext, nCode);
  RequestStop();
}

// ---------------------------------------------------------------------------------------------------------------
// Clean-ups

void OzmVFSThread_PushCleanup(void *pArgument, OzmVFSThread_CleanupFn_t pfnCleanup)
{
  OZM_ASSERT(pfnCleanup, OZM_SOURCE);
  CleanupList_s *pList = static_cast<CleanupList_s *>(CleanupSlot().Get());
  if (!pList) {
    pList = static_cast<CleanupList_s *>(OzmMem_MallocFn(sizeof(CleanupList_s)));
    *pList = {nullptr, 0, 0};
    CleanupSlot().Set(pList);
  }
  if (pList->nCount == pList->nCapacity) {
    pList->nCapacity = pList->nCapacity ? pList->nCapacity * 2 : 8;
    pList->pEntries = static_cast<CleanupEntry_s *>(
        OzmMem_ReAllocFn(pList->pEntries, sizeof(CleanupEntry_s) * (uint64_t)pList->nCapacity));
  }
  pList->pEntries[pList->nCount++] = {pArgument, pfnCleanup};
}

void OzmVFSThread_RunCleanups()
{
  // The list leaves the slot before it runs, so a clean-up that pushes another starts a new list,
  // which the next round runs.
  while (CleanupList_s *pList = static_cast<CleanupList_s *>(CleanupSlot().Get())) {
    CleanupSlot().Set(nullptr);
    for (int32_t i = 0; i < pList->nCount; ++i)
      pList->pEntries[i].pfnCleanup(pList->pEntries[i].pArgument);
    OzmMem_FreeFn(pList->pEntries);
    OzmMem_FreeFn(pList);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Worker failure

void OzmVFSThread_SetWorkerFailure(const char *szText)
{
  if (g_isWorkerFailure.load(std::memory_order_acquire)) return;
  OzmScopedLock oLock(WorkerFailureMutex(), OZM_SOURCE, __LINE__);
  if (g_isWorkerFailure.load(std::memory_order_relaxed)) return; // a racing first failure won
  g_oWorkerFailure.Assign(szText);
  g_isWorkerFailure.store(true, std::memory_order_release);
}

bool OzmVFSThread_HasWorkerFailure()
{
  return g_isWorkerFailure.load(std::memory_order_acquire);
}

const char *OzmVFSThread_GetWorkerFailure()
{
  if (!g_isWorkerFailure.load(std::memory_order_acquire)) return nullptr;
  return g_oWorkerFailure.GetNonNullBuffer();
}
