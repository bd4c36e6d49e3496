#include "2_OzmVFS/OzmVFSEventThread.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmMem.h"
#include "2_OzmVFS/OzmThreadInterfaces.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"

#define OZM_SOURCE "2_OzmVFS\\OzmVFSEventThread"

namespace {

constexpr const char *c_szLogSource = "OzmVFSEventThread";

std::atomic<bool> g_isEnabled{false};
std::atomic<int32_t> g_nDesiredWorkers{0};

// The worker that runs the calling thread, between its start and its stop.
thread_local OzmVFSEventThread_c *t_pWorker = nullptr;

// Logs the warning (when given) and records the worker failure "OzmVFSEventThread: <what>", with the fatal
// report on a line of its own when there is one.
void ReportFailure(const char *szWarning, const char *szWhat, const char *szFatalText)
{
  if (szWarning) OzmLog_c::MessageText(5, c_szLogSource, szWarning);
  const size_t nSize = strlen(szWhat) + (szFatalText ? strlen(szFatalText) + 1 : 0) + 32;
  char *szText = static_cast<char *>(OzmMem_MallocFn(nSize));
  if (szFatalText)
    snprintf(szText, nSize, "OzmVFSEventThread: %s\n%s", szWhat, szFatalText);
  else
    snprintf(szText, nSize, "OzmVFSEventThread: %s", szWhat);
  OzmVFSThread_SetWorkerFailure(szText);
  OzmMem_FreeFn(szText);
}

// One stage of a worker step: nothing it throws leaves it.
template <typename FN> void GuardStage(const char *szStage, FN fnStage)
{
  char szWarning[128], szWhat[128];
  try {
    fnStage();
  } catch (const std::bad_alloc &) {
    snprintf(szWarning, sizeof(szWarning), "Warning: Out of memory during %s\n", szStage);
    snprintf(szWhat, sizeof(szWhat), "Out of memory during %s", szStage);
    ReportFailure(szWarning, szWhat, nullptr);
  } catch (const Ozm::KavraLib::FatalException &e) {
    snprintf(szWarning, sizeof(szWarning), "Warning: Exception during %s\n", szStage);
    snprintf(szWhat, sizeof(szWhat), "Exception during %s", szStage);
    ReportFailure(szWarning, szWhat, e.GetText());
  } catch (...) {
    snprintf(szWarning, sizeof(szWarning), "Warning: Exception during %s\n", szStage);
    snprintf(szWhat, sizeof(szWhat), "Exception during %s", szStage);
    ReportFailure(szWarning, szWhat, nullptr);
  }
}

// The handler of an event that no worker runs, on the calling thread. The event is released first: the
// handler's own ResumeCallingThreadIfWorker has nobody to release.
void RunHere(OzmVFSEvent_c *pEvent)
{
  const OzmVFSEventPayload_s oPayload = *pEvent->pPayload;
  pEvent->Release();
  oPayload.pfnHandler(oPayload.pObj, oPayload.pContext);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Event and queue

OzmVFSEvent_c::OzmVFSEvent_c(OzmObj_c *pObj, OzmEC_c *pContext, OzmVFSEventHandler_t pfnHandler)
{
  pPayload = static_cast<OzmVFSEventPayload_s *>(OzmMem_MallocFn(sizeof(OzmVFSEventPayload_s)));
  *pPayload = {ozm::GetCurrentThreadID(), pObj, pContext, pfnHandler};
}

OzmVFSEvent_c::~OzmVFSEvent_c()
{
  OzmMem_FreeFn(pPayload);
}

OzmVFSEventQueue::OzmVFSEventQueue()
    : oWorkerMutex("OzmVFSEventQueueWorker"), oWorkerCondition(oWorkerMutex),
      oProducerMutex("OzmVFSEventQueueProducer"), oProducerCondition(oProducerMutex)
{}

// ---------------------------------------------------------------------------------------------------------------
// Worker

OzmVFSEventThread_c::OzmVFSEventThread_c(OzmVFSThreadContext *pContext, uint64_t uThreadID,
                                         OzmVFSEventQueue *pQueue)
    : OzmVFSGenericThread_c(pContext, uThreadID), m_pQueue(pQueue)
{}

void OzmVFSEventThread_c::OnThreadStart()
{
  OzmVFSGenericThread_c::OnThreadStart();
  const OzmVFSGenericThreadHooks_s &rHooks = OzmVFSGenericThread_GetHooks();
  if (OzmObj_c *pThreadObj = rHooks.pfnFindThreadObject ? rHooks.pfnFindThreadObject(GetThreadID()) : nullptr)
    if (rHooks.pfnCreateWorkerObject) m_pWorkerObj = rHooks.pfnCreateWorkerObject(pThreadObj);
  t_pWorker = this;
}

void OzmVFSEventThread_c::OnThreadStop()
{
  t_pWorker = nullptr;
  OzmVFSEventThreadManager_c::Get().RemoveWorker(this);
  m_pWorkerObj = nullptr; // below the workgroup object, which the generic stop deletes
  OzmVFSGenericThread_c::OnThreadStop();
}

void OzmVFSEventThread_c::RequestStop()
{
  {
    OzmScopedLock oContext(*GetContextMutex(), OZM_SOURCE, __LINE__);
    ResumeCallingThread();
  }
  OzmVFSGenericThread_c::RequestStop();
  // An idle worker sees the request now instead of at the end of its wait.
  OzmScopedLock oWorker(m_pQueue->oWorkerMutex, OZM_SOURCE, __LINE__);
  m_pQueue->oWorkerCondition.Broadcast();
}

void OzmVFSEventThread_c::Run()
{
  OzmVFSEventQueue &rQueue = *m_pQueue;
  try {
    OzmVFSEvent_c *pEvent = nullptr;
    OzmVFSEventPayload_s oPayload{};
    GuardStage("TimedWait", [&] {
      OzmScopedLock oWorker(rQueue.oWorkerMutex, OZM_SOURCE, __LINE__);
      pEvent = rQueue.pPending;
      if (!pEvent) {
        if (!GetContext()->isStopRequested.load()) rQueue.oWorkerCondition.TimedWait(1000);
        return;
      }
      rQueue.pPending = nullptr;
      // Copied before the event is published: a stop request may resume the caller, which deletes it.
      oPayload = *pEvent->pPayload;
      pEvent->nState.store(OzmVFSEvent_c::kTaken, std::memory_order_relaxed);
      m_pCurrentEvent.store(pEvent, std::memory_order_release);
    });

    if (!pEvent) {
      // No lock of the queue is held here: a dispatch that the flush causes runs on this worker, and
      // other workers, dispatchers and stop requests go on meanwhile. An event offered during the flush
      // is taken at the next step.
      GuardStage("OzmObjThreadInbox_Flush", [&] { FlushInbox(1); });
      return;
    }

    try {
      oPayload.pfnHandler(oPayload.pObj, oPayload.pContext);
    } catch (const std::bad_alloc &) {
      OzmLog_c::MessageText(5, c_szLogSource,
                            "Warning: Out of memory during worker thread event handler callback\n");
      // The fatal report is made here; the failure record carries it to the client's next check instead of
      // letting it end the thread.
      try {
        OzmDebug_CheckFailed(OZM_KIND_OUT_OF_MEMORY, OZM_SOURCE, __LINE__, "", "Out of memory");
      } catch (const Ozm::KavraLib::FatalException &e) {
        ReportFailure(nullptr, "Out of memory during worker thread event handler callback", e.GetText());
      }
    } catch (const Ozm::KavraLib::FatalException &e) {
      ReportFailure("Warning: Exception during worker thread event handler callback\n",
                    "Exception during worker thread event handler callback", e.GetText());
    } catch (...) {
      ReportFailure("Warning: Exception during worker thread event handler callback\n",
                    "Exception during worker thread event handler callback", nullptr);
    }

    GuardStage("ResumeCallingThread", [&] {
      OzmScopedLock oContext(*GetContextMutex(), OZM_SOURCE, __LINE__);
      ResumeCallingThread();
    });

    OzmScopedLock oWorker(rQueue.oWorkerMutex, OZM_SOURCE, __LINE__);
    rQueue.nIdleBalance.fetch_add(1, std::memory_order_relaxed);
  } catch (const ozm::ThreadException &) {
    ReportFailure("Warning: MutexException exception caught\n", "MutexException exception caught", nullptr);
  } catch (const std::bad_alloc &) {
    ReportFailure("Warning: Out of memory exception caught outer infix\n",
                  "Out of memory exception caught outer infix", nullptr);
  }
}

int32_t OzmVFSEventThread_c::ResumeCallingThread()
{
  OzmVFSEvent_c *pEvent = m_pCurrentEvent.load(std::memory_order_acquire);
  if (!pEvent || pEvent->nState.load(std::memory_order_relaxed) != OzmVFSEvent_c::kTaken) return 2;
  m_pCurrentEvent.store(nullptr, std::memory_order_relaxed);
  pEvent->Release();
  OzmVFSEventQueue &rQueue = *m_pQueue;
  {
    OzmScopedLock oProducer(rQueue.oProducerMutex, OZM_SOURCE, __LINE__);
    rQueue.nHandOver.fetch_sub(1, std::memory_order_relaxed);
    rQueue.oProducerCondition.Signal();
  }
  OzmScopedLock oWorker(rQueue.oWorkerMutex, OZM_SOURCE, __LINE__);
  rQueue.nResumed.fetch_add(1, std::memory_order_relaxed);
  return 1;
}

int32_t OzmVFSEventThread_c::ResumeCallingThreadIfWorker()
{
  OzmVFSEventThread_c *pWorker = t_pWorker;
  if (!pWorker) return -1;
  OzmScopedLock oContext(*pWorker->GetContextMutex(), OZM_SOURCE, __LINE__);
  return pWorker->ResumeCallingThread();
}

// ---------------------------------------------------------------------------------------------------------------
// Manager

OzmVFSEventThreadManager_c &OzmVFSEventThreadManager_c::Get()
{
  static OzmVFSEventThreadManager_c *s_pManager = new OzmVFSEventThreadManager_c;
  return *s_pManager;
}

OzmVFSEventThreadManager_c::OzmVFSEventThreadManager_c()
    : m_oMutex("OzmVFSEventThreadManager"),
      m_oDispatchMutex("OzmVFSEventThreadManager_cOzmMutexExecuteTrigger")
{}

void OzmVFSEventThreadManager_c::Enable()
{
  g_isEnabled.store(true, std::memory_order_release);
  Get().EnsureWorkersAllocated();
}

bool OzmVFSEventThreadManager_c::IsEnabled()
{
  return g_isEnabled.load(std::memory_order_acquire);
}

void OzmVFSEventThreadManager_c::SetWorkerCount(int32_t nCount)
{
  g_nDesiredWorkers.store(nCount, std::memory_order_release);
}

int32_t OzmVFSEventThreadManager_c::GetWorkerCount()
{
  return g_nDesiredWorkers.load(std::memory_order_acquire);
}

void OzmVFSEventThreadManager_c::EnsureWorkersAllocated()
{
  // Nothing starts while the engine shuts down: workers that its level stops ended stay gone.
  if (!IsEnabled() || OzmVFS_IsShuttingDown()) return;
  {
    const int32_t nAllocated = m_nAllocated.load(std::memory_order_relaxed);
    if (GetWorkerCount() == nAllocated && GetPoolCount() == (nAllocated > 0 ? nAllocated : 0)) return;
  }
  // The whole change happens under the manager mutex, so two callers never both start workers for the
  // same shortfall.
  OzmScopedLock oLock(m_oMutex, OZM_SOURCE, __LINE__);
  const int32_t nDesired = GetWorkerCount();
  int32_t nAllocated = m_nAllocated.load(std::memory_order_relaxed);
  // Workers that a level stop ended are no longer allocated.
  if (nAllocated > GetPoolCount()) nAllocated = GetPoolCount() > 0 ? GetPoolCount() : -1;
  if (nDesired == nAllocated && GetPoolCount() == (nAllocated > 0 ? nAllocated : 0)) {
    m_nAllocated.store(nAllocated, std::memory_order_relaxed);
    return;
  }

  OzmVFSThreadManager_c &rRegistry = OzmVFSThreadManager_c::Get();
  int32_t nStarted = 0;
  while (GetPoolCount() < nDesired) {
    OzmVFSThreadContext *pContext = new OzmVFSThreadContext("OzmVFSEventThreadMutex");
    rRegistry.AddContext(pContext);
    OzmVFSEventThread_c *pWorker = new OzmVFSEventThread_c(pContext, 0, &m_oQueue);
    {
      OzmScopedLock oRegistry(rRegistry.GetMutex(), OZM_SOURCE, __LINE__);
      m_lWorkers.AddTail(pWorker);
      m_nPoolCount.store(m_lWorkers.GetCount(), std::memory_order_release);
    }
    if (!pWorker->Start()) {
      RemoveWorker(pWorker);
      delete pWorker;
      break; // the count check below reports it
    }
    OzmVFSThread_c::WaitUntilRunning(pContext);
    ++nStarted;
  }

  if (nAllocated == -1) {
    if (nStarted != nDesired)
      OZM_ERROR(OZM_SOURCE, "Unexpected number of threads started on first call to EnsureWorkersAllocated()");
  } else if (nDesired < nAllocated) {
    if (nStarted != 0) OZM_ERROR(OZM_SOURCE, "Threads started when they should not have been");
  } else if (nStarted != nDesired - nAllocated) {
    OZM_ERROR(OZM_SOURCE, "Unexpected number of threads started when increasing worker count");
  }
  if (nDesired < nAllocated) StopWorkers(nDesired, true);
  m_nAllocated.store(nDesired, std::memory_order_relaxed);
}

void OzmVFSEventThreadManager_c::StopWorkers(int32_t nKeep, bool isWait)
{
  const int32_t nLive = OzmVFSGenericThread_c::GetLiveCount();
  int32_t nStopping = 0;
  {
    OzmVFSThreadManager_c &rRegistry = OzmVFSThreadManager_c::Get();
    OzmScopedLock oRegistry(rRegistry.GetMutex(), OZM_SOURCE, __LINE__);
    while (m_lWorkers.GetCount() > nKeep) {
      OzmVFSEventThread_c *pWorker = static_cast<OzmVFSEventThread_c *>(m_lWorkers.RemoveHead());
      m_nPoolCount.store(m_lWorkers.GetCount(), std::memory_order_release);
      rRegistry.RequestThreadStop(pWorker);
      ++nStopping;
    }
  }
  {
    // Idle workers see the request when their wait ends.
    OzmScopedLock oWorker(m_oQueue.oWorkerMutex, OZM_SOURCE, __LINE__);
    m_oQueue.oWorkerCondition.Broadcast();
  }
  if (isWait && nStopping > 0)
    while (OzmVFSGenericThread_c::GetLiveCount() > nLive - nStopping)
      OzmVFSThread_c::Sleep(100);
}

void OzmVFSEventThreadManager_c::RemoveWorker(OzmVFSEventThread_c *pWorker)
{
  int32_t nLeft;
  {
    OzmVFSThreadManager_c &rRegistry = OzmVFSThreadManager_c::Get();
    OzmScopedLock oRegistry(rRegistry.GetMutex(), OZM_SOURCE, __LINE__);
    if (!m_lWorkers.Remove(pWorker)) return;
    nLeft = m_lWorkers.GetCount();
    m_nPoolCount.store(nLeft, std::memory_order_release);
  }
  if (nLeft == 0) {
    // A dispatcher waiting for the last worker takes its event back at once.
    OzmScopedLock oProducer(m_oQueue.oProducerMutex, OZM_SOURCE, __LINE__);
    m_oQueue.oProducerCondition.Broadcast();
  }
}

void OzmVFSEventThreadManager_c::Dispatch(OzmVFSEvent_c *pEvent)
{
  EnsureWorkersAllocated();
  if (GetPoolCount() == 0) {
    RunHere(pEvent);
    return;
  }
  OzmVFSEventQueue &rQueue = m_oQueue;
  bool isWithdrawn = false;
  {
    OzmScopedLock oDispatch(m_oDispatchMutex, OZM_SOURCE, __LINE__);
    OzmScopedLock oProducer(rQueue.oProducerMutex, OZM_SOURCE, __LINE__);
    {
      OzmScopedLock oWorker(rQueue.oWorkerMutex, OZM_SOURCE, __LINE__);
      rQueue.nIdleBalance.fetch_sub(1, std::memory_order_relaxed);
      rQueue.pPending = pEvent;
      rQueue.nHandOver.fetch_add(1, std::memory_order_relaxed);
    }
    rQueue.oWorkerCondition.Signal();
    while (rQueue.nHandOver.load(std::memory_order_relaxed) != 0) {
      rQueue.oProducerCondition.TimedWait(1000);
      if (rQueue.nHandOver.load(std::memory_order_relaxed) == 0 || GetPoolCount() != 0) continue;
      // The pool emptied before any worker took the event: it runs here instead of waiting for ever.
      OzmScopedLock oWorker(rQueue.oWorkerMutex, OZM_SOURCE, __LINE__);
      if (rQueue.pPending == pEvent) {
        rQueue.pPending = nullptr;
        rQueue.nIdleBalance.fetch_add(1, std::memory_order_relaxed);
        rQueue.nHandOver.fetch_sub(1, std::memory_order_relaxed);
        isWithdrawn = true;
      }
    }
  }
  if (isWithdrawn) {
    RunHere(pEvent);
    return;
  }
  {
    OzmScopedLock oWorker(rQueue.oWorkerMutex, OZM_SOURCE, __LINE__);
    rQueue.nResumed.fetch_sub(1, std::memory_order_relaxed);
  }
  rQueue.oWorkerCondition.Signal();
}

bool OzmVFSEventThreadManager_c::AllWorkersBusy() const
{
  return -m_oQueue.nIdleBalance.load(std::memory_order_relaxed) >=
         m_nAllocated.load(std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------------------------------------------
// Entry points

void OzmVFSEventThread_RunHandler(OzmObj_c *pObj, OzmEC_c *pContext, OzmVFSEventHandler_t pfnHandler)
{
  OZM_ASSERT(pfnHandler, OZM_SOURCE);
  if (t_pWorker) {
    // Nested on a worker: waiting for the pool from here could wait for this very worker.
    pfnHandler(pObj, pContext);
    return;
  }
  OzmVFSEvent_c *pEvent = new OzmVFSEvent_c(pObj, pContext, pfnHandler);
  pEvent->AddRef();
  OzmVFSEventThreadManager_c::Get().Dispatch(pEvent);
}

namespace {

// The hand-over part of OzmVFSEventThread_CallHandler, out of line: a blocking handler, by far the most
// common, is then called straight from the dispatch.
[[gnu::noinline]] void CallNonBlockingHandler(OzmVFSEventHandler_t pfnHandler, OzmObj_c *pObj,
                                              OzmEC_c *pContext)
{
  const OzmVFSGenericThreadHooks_s &rHooks = OzmVFSGenericThread_GetHooks();
  if (!rHooks.pfnIsAsyncHandlingOn || !rHooks.pfnIsAsyncHandlingOn()) {
    pfnHandler(pObj, pContext);
    return;
  }
  // The context is marked while its handler is handed over, and unmarked however the hand-over ends.
  struct HandoffMark_s
  {
    void (*pfnMark)(OzmEC_c *, int32_t);
    OzmEC_c *pContext;
    ~HandoffMark_s()
    {
      if (pContext && pfnMark) pfnMark(pContext, 0);
    }
  } const oMark{rHooks.pfnSetInWorkerHandoff, pContext};
  if (pContext && oMark.pfnMark) oMark.pfnMark(pContext, 1);
  OzmVFSEventThread_RunHandler(pObj, pContext, pfnHandler);
}

} // namespace

void OzmVFSEventThread_CallHandler(OzmVFSEventHandler_t pfnHandler, int32_t isNonBlocking, OzmObj_c *pObj,
                                   OzmEC_c *pContext)
{
  if (!isNonBlocking)
    pfnHandler(pObj, pContext);
  else
    CallNonBlockingHandler(pfnHandler, pObj, pContext);
}
