#pragma once
// The event thread's worker pool. The object model hands event handlers registered as asynchronous to a
// worker: the dispatching thread waits until the worker releases it, either when the handler ends or
// earlier, when the handler calls OzmVFSEventThread_c::ResumeCallingThreadIfWorker before long work.
// One hand-over is in flight at a time, but handlers that released their callers run side by side.
//
// A dispatch made on a worker (a handler that raises another asynchronous event, or an event the worker's
// own inbox flush triggers) runs the handler right there, as a blocking handler would run: the worker is
// one of the pool already, and waiting for the pool from inside it could wait for itself. A dispatch while
// the pool has no worker that could take it runs the handler on the calling thread too.
//
// Locks, in order: the manager mutex "OzmVFSEventThreadManager" (pool size changes), the registry's mutex
// (which also guards the pool's worker list), a worker's context mutex, then the queue's producer mutex
// "OzmVFSEventQueueProducer", then its worker mutex "OzmVFSEventQueueWorker". A dispatch takes the dispatch
// mutex "OzmVFSEventThreadManager_cOzmMutexExecuteTrigger" before the producer mutex. No lock of the queue is
// held while a handler runs or a worker flushes its inbox.

#include <atomic>
#include <cstdint>

#include "2_Misc/OzmRefCount.h"
#include "2_OzmVFS/OzmPtrList.h"
#include "2_OzmVFS/OzmVFSGenericThread.h"

class OzmEC_c;
class OzmObj_c;

// An event handler as the object model registers it (the same type as its OzmVFSEventHandler_t).
typedef void (*OzmVFSEventHandler_t)(OzmObj_c *pObj, OzmEC_c *pContext);

// What a worker runs: the handler with its object and event context, and who waits for it.
struct OzmVFSEventPayload_s
{
  uint32_t uCallerSystemThreadID; // the posting platform thread
  OzmObj_c *pObj;
  OzmEC_c *pContext;
  OzmVFSEventHandler_t pfnHandler;
};

// One hand-over. Its last release frees the payload record.
class OzmVFSEvent_c : public OzmRefCountNew_c
{
public:
  static constexpr int32_t kQueued = 0;
  static constexpr int32_t kTaken = 1;

  // State queued, payload with the calling platform thread's id. Not referenced yet.
  OzmVFSEvent_c(OzmObj_c *pObj, OzmEC_c *pContext, OzmVFSEventHandler_t pfnHandler);
  ~OzmVFSEvent_c() override;

  OzmVFSEventPayload_s *pPayload;
  std::atomic<int32_t> nState{kQueued};
};

// The hand-over slot between dispatchers and workers. Counters change under the mutex named beside them
// and are read without a lock by AllWorkersBusy and the tests.
struct OzmVFSEventQueue
{
  OzmVFSEventQueue();

  OzmMutex oWorkerMutex;
  OzmCondition_c oWorkerCondition;
  std::atomic<int32_t> nResumed{0};     // worker mutex: callers resumed whose dispatch has not returned
  std::atomic<int32_t> nIdleBalance{0}; // worker mutex: minus the events handed over and not finished
  OzmMutex oProducerMutex;
  OzmCondition_c oProducerCondition;
  std::atomic<int32_t> nHandOver{0}; // producer mutex: events handed over whose caller was not resumed
  OzmVFSEvent_c *pPending = nullptr; // worker mutex: the one event offered to the workers
};

class OzmVFSEventThread_c : public OzmVFSGenericThread_c
{
public:
  OzmVFSEventThread_c(OzmVFSThreadContext *pContext, uint64_t uThreadID, OzmVFSEventQueue *pQueue);

  // The generic start, then the worker object (type "OzmWorkerThreadObj") under the thread's object
  // (pfnCreateWorkerObject).
  void OnThreadStart() override;
  // Takes the offered event and runs it, or waits for one (at most 1000 ms) and flushes the inbox.
  void Run() override;
  // Leaves the pool, then the generic stop.
  void OnThreadStop() override;
  // Releases a waiting caller first, so that no dispatcher stays blocked on this worker.
  void RequestStop() override;
  const char *GetName() override { return "Worker thread"; }
  int32_t GetStopLevel() override { return 3; }
  int32_t GetThreadKind() override { return 1; }

  // On the worker, under its context mutex: releases the thread waiting for the current event. 1 when it
  // did, 2 when there was nobody to release.
  int32_t ResumeCallingThread();
  // Any thread: -1 unless the calling thread is a running worker, else its ResumeCallingThread.
  static int32_t ResumeCallingThreadIfWorker();

  OzmObj_c *GetWorkerObject() const { return m_pWorkerObj; }

private:
  OzmObj_c *m_pWorkerObj = nullptr;
  std::atomic<OzmVFSEvent_c *> m_pCurrentEvent{
      nullptr}; // written by the worker, cleared under the context mutex
  OzmVFSEventQueue *m_pQueue;
};

class OzmVFSEventThreadManager_c
{
public:
  static OzmVFSEventThreadManager_c &Get(); // the one instance, never destroyed

  // Turns the pool on and allocates it. Called by the engine's start-up.
  static void Enable();
  static bool IsEnabled();
  // The desired number of workers; EnsureWorkersAllocated then makes the pool that size.
  static void SetWorkerCount(int32_t nCount);
  static int32_t GetWorkerCount();

  // Starts workers (each registered before this returns) or stops the oldest ones (and waits until they
  // are gone) until the pool has the desired size. Nothing while the pool is off. Workers that ended
  // without the pool stopping them (a stop of their level) are replaced.
  void EnsureWorkersAllocated();
  // Asks all but the nKeep newest workers to stop; with isWait, returns once they are gone.
  void StopWorkers(int32_t nKeep, bool isWait);
  // Hands the event (one reference, which passes on) to a worker and returns once the worker has
  // resumed the caller.
  void Dispatch(OzmVFSEvent_c *pEvent);
  // Events handed over and not finished reach the allocated count.
  bool AllWorkersBusy() const;

  int32_t GetAllocatedCount() const { return m_nAllocated.load(std::memory_order_relaxed); }
  int32_t GetPoolCount() const
  {
    return m_nPoolCount.load(std::memory_order_acquire);
  } // started, not stopped
  OzmVFSEventQueue &GetQueue() { return m_oQueue; }

private:
  friend class OzmVFSEventThread_c;

  OzmVFSEventThreadManager_c();
  void RemoveWorker(OzmVFSEventThread_c *pWorker); // a worker that stops leaves the pool

  OzmMutex m_oMutex;
  OzmPtrList m_lWorkers; // OzmVFSEventThread_c *, oldest first; under the registry's mutex
  std::atomic<int32_t> m_nPoolCount{0};
  OzmVFSEventQueue m_oQueue;
  std::atomic<int32_t> m_nAllocated{-1}; // -1 before the first allocation
  OzmMutex m_oDispatchMutex;
};

// Builds the event for the calling thread and dispatches it; returns once a worker resumed the caller. On a
// worker, or while no worker can take it, the handler runs here.
void OzmVFSEventThread_RunHandler(OzmObj_c *pObj, OzmEC_c *pContext, OzmVFSEventHandler_t pfnHandler);

// One handler call as the object model's dispatch makes it: directly for a blocking handler or while
// asynchronous handlers are off (pfnIsAsyncHandlingOn; off without the object layer's table); otherwise
// through OzmVFSEventThread_RunHandler with the context marked as handed over meanwhile
// (pfnSetInWorkerHandoff).
void OzmVFSEventThread_CallHandler(OzmVFSEventHandler_t pfnHandler, int32_t isNonBlocking, OzmObj_c *pObj,
                                   OzmEC_c *pContext);
