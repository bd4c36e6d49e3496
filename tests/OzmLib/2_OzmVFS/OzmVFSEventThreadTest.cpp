// The event thread's worker pool: its size, the hand-over of asynchronous handlers with the caller resumed
// at the handler's end or earlier, nested dispatches made on a worker, failures inside handlers, stopping a
// worker that a caller waits for, and the pool's restarts.

#include "2_OzmVFS/OzmVFSEventThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "2_Misc/OzmDebug.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjThreadHooks.h"
#include "4_ObjectModel/OzmObjTypeTable.h"
#include "OzmVFSTestThreads.h"

using namespace OzmVFSTest;

namespace {

// What handlers saw. Reset by the fixture.
struct Seen_s
{
  std::atomic<int32_t> nCalls{0};
  std::atomic<uint32_t> uOuterThread{0};
  std::atomic<uint32_t> uInnerThread{0};
  std::atomic<bool> isInnerBeforeOuterEnd{false};
  std::atomic<bool> isDone{false};
  std::atomic<bool> isGo{false};         // the test lets a blocked handler go on
  std::atomic<bool> isCallerBack{false}; // the dispatching thread returned
  std::atomic<int32_t> nFirstResume{0};
  std::atomic<int32_t> nSecondResume{0};
  std::atomic<int32_t> nHandOff{-1};
  std::atomic<bool> isFlushArmed{false};
  std::atomic<int32_t> nFlushResume{0};
};
Seen_s *g_pSeen = nullptr;

void CountingHandler(OzmObj_c *, OzmEC_c *)
{
  g_pSeen->uOuterThread = ozm::GetCurrentThreadID();
  ++g_pSeen->nCalls;
  g_pSeen->isDone = true;
}

void WaitForGo()
{
  EXPECT_TRUE(WaitFor([] { return g_pSeen->isGo.load(); }));
}

// Releases its caller first, then goes on until the caller is back.
void EarlyResumingHandler(OzmObj_c *, OzmEC_c *)
{
  ++g_pSeen->nCalls;
  g_pSeen->nFirstResume = OzmVFSEventThread_c::ResumeCallingThreadIfWorker();
  EXPECT_TRUE(WaitFor([] { return g_pSeen->isCallerBack.load(); }));
  g_pSeen->nSecondResume = OzmVFSEventThread_c::ResumeCallingThreadIfWorker();
  WaitForGo();
  g_pSeen->isDone = true;
}

// Holds its caller until the test lets it go.
void BlockingHandler(OzmObj_c *, OzmEC_c *)
{
  ++g_pSeen->nCalls;
  WaitForGo();
  g_pSeen->isDone = true;
}

void InnerHandler(OzmObj_c *, OzmEC_c *)
{
  g_pSeen->uInnerThread = ozm::GetCurrentThreadID();
  g_pSeen->isInnerBeforeOuterEnd = !g_pSeen->isDone;
}

void OuterHandler(OzmObj_c *, OzmEC_c *)
{
  g_pSeen->uOuterThread = ozm::GetCurrentThreadID();
  OzmVFSEventThread_RunHandler(nullptr, nullptr, InnerHandler);
  g_pSeen->isDone = true;
}

void FlushHandler(OzmObj_c *, OzmEC_c *)
{
  g_pSeen->uInnerThread = ozm::GetCurrentThreadID();
  g_pSeen->nFlushResume = OzmVFSEventThread_c::ResumeCallingThreadIfWorker();
}

void FatalHandler(OzmObj_c *, OzmEC_c *)
{
  OZM_ERROR("tests\\OzmVFSEventThreadTest", "handler failed on purpose");
}

void ThrowingHandler(OzmObj_c *, OzmEC_c *)
{
  throw std::runtime_error("not an engine exception");
}

void HandOffHandler(OzmObj_c *, OzmEC_c *pContext)
{
  g_pSeen->uOuterThread = ozm::GetCurrentThreadID();
  g_pSeen->nHandOff = pContext->isInWorkerHandoff;
}

OzmVFSEventThreadManager_c &Pool()
{
  return OzmVFSEventThreadManager_c::Get();
}

bool IsWorkerThread(uint32_t uSystemThreadID)
{
  return uSystemThreadID != 0 && uSystemThreadID != ozm::GetCurrentThreadID();
}

// The object layer's tables: object table per thread, worker objects, the asynchronous hand-over.
OzmVFSGenericThreadHooks_s TableHooks()
{
  OzmVFSGenericThreadHooks_s oHooks{};
  OzmObjThreadHooks_FillTables(&oHooks);
  return oHooks;
}

class OzmVFSEventThreadTest : public testing::Test
{
protected:
  void SetUp() override
  {
    g_pSeen = &oSeen;
    const OzmVFSGenericThreadHooks_s oHooks = TableHooks();
    OzmVFSGenericThread_SetHooks(&oHooks);
  }
  void TearDown() override
  {
    oSeen.isGo = true; // nothing stays blocked
    OzmVFSThreadManager_c::Get().StopThreadsAtLevel(3);
    // Unregistered threads delete their objects a moment later.
    EXPECT_TRUE(WaitFor([] { return OzmVFSGenericThread_c::GetLiveCount() == 0; }));
    OzmVFSGenericThread_SetHooks(nullptr);
    g_pSeen = nullptr;
  }

  static void EnablePool(int32_t nWorkers)
  {
    OzmVFSEventThreadManager_c::SetWorkerCount(nWorkers);
    OzmVFSEventThreadManager_c::Enable();
  }

  Seen_s oSeen;
};

} // namespace

TEST_F(OzmVFSEventThreadTest, PoolGrowsToTheDesiredCountAndShrinksByStoppingTheOldest)
{
  OzmVFSThreadManager_c &rRegistry = OzmVFSThreadManager_c::Get();
  const int32_t nLive = OzmVFSGenericThread_c::GetLiveCount();
  EnablePool(4);
  EXPECT_EQ(rRegistry.CountThreadsOfKind(1), 4) << "every worker registered before Enable returns";
  EXPECT_EQ(Pool().GetAllocatedCount(), 4);
  EXPECT_EQ(OzmVFSGenericThread_c::GetLiveCount(), nLive + 4);

  struct Step_s
  {
    int32_t nDesired;
  } const lSteps[] = {{2}, {3}, {1}};
  for (const Step_s &s : lSteps) {
    SCOPED_TRACE(s.nDesired);
    OzmVFSEventThreadManager_c::SetWorkerCount(s.nDesired);
    Pool().EnsureWorkersAllocated();
    EXPECT_EQ(OzmVFSGenericThread_c::GetLiveCount(), nLive + s.nDesired) << "stopped ones are gone on return";
    EXPECT_EQ(rRegistry.CountThreadsOfKind(1), s.nDesired);
    EXPECT_EQ(Pool().GetPoolCount(), s.nDesired);
    EXPECT_EQ(Pool().GetAllocatedCount(), s.nDesired);
  }
  OzmVFSEventThread_RunHandler(nullptr, nullptr, CountingHandler);
  EXPECT_EQ(oSeen.nCalls, 1);
}

TEST_F(OzmVFSEventThreadTest, HandlerRunsOnAWorkerAndTheCallerResumesAtItsEnd)
{
  EnablePool(2);
  for (int i = 0; i < 50; ++i) {
    oSeen.isDone = false;
    OzmVFSEventThread_RunHandler(nullptr, nullptr, CountingHandler);
    ASSERT_TRUE(oSeen.isDone) << "returned before the handler ended";
    EXPECT_TRUE(IsWorkerThread(oSeen.uOuterThread));
  }
  EXPECT_EQ(oSeen.nCalls, 50);
  // Every hand-over was resumed and finished: nothing is counted as busy any more.
  ASSERT_TRUE(WaitFor([] { return Pool().GetQueue().nIdleBalance == 0; }));
  EXPECT_EQ(Pool().GetQueue().nHandOver, 0);
  EXPECT_EQ(Pool().GetQueue().nResumed, 0);
  EXPECT_FALSE(Pool().AllWorkersBusy());
}

TEST_F(OzmVFSEventThreadTest, HandlerThatResumesEarlyLetsTheCallerGoOnWhileItRuns)
{
  EnablePool(1);
  OzmVFSEventThread_RunHandler(nullptr, nullptr, EarlyResumingHandler);
  EXPECT_FALSE(oSeen.isDone) << "the caller is back while the handler still runs";
  EXPECT_TRUE(Pool().AllWorkersBusy()) << "the only worker still runs the handler";
  oSeen.isCallerBack = true;
  oSeen.isGo = true;
  ASSERT_TRUE(WaitFor([] { return g_pSeen->isDone.load(); }));
  EXPECT_EQ(oSeen.nFirstResume, 1);
  EXPECT_EQ(oSeen.nSecondResume, 2) << "nothing left to release";
  ASSERT_TRUE(WaitFor([] { return !Pool().AllWorkersBusy(); }));
  // The worker's own release after the handler found nobody: the next hand-over works as usual.
  OzmVFSEventThread_RunHandler(nullptr, nullptr, CountingHandler);
  EXPECT_EQ(oSeen.nCalls, 2);
}

TEST_F(OzmVFSEventThreadTest, ResumeCallingThreadIfWorkerAnswersMinusOneOffTheWorkers)
{
  EnablePool(1);
  EXPECT_EQ(OzmVFSEventThread_c::ResumeCallingThreadIfWorker(), -1) << "an unregistered thread";
  int32_t nOther = 0;
  std::thread([&] { nOther = OzmVFSEventThread_c::ResumeCallingThreadIfWorker(); }).join();
  EXPECT_EQ(nOther, -1);
  OzmVFSThreadContext oContext("OzmVFSEventThreadTest");
  Probe_s oProbe;
  std::atomic<int32_t> nOnMessageThread{0};
  oProbe.fnHandle = [&](OzmVFSPacketWrapper_c *pMessage) {
    nOnMessageThread = OzmVFSEventThread_c::ResumeCallingThreadIfWorker();
    pMessage->Release();
  };
  TestThread_c *pThread = StartThread(oContext, oProbe);
  OzmVFSThreadManager_c::Get().PostMessage(NewMessage(pThread->GetThreadID()), true, nullptr);
  ASSERT_TRUE(WaitFor([&] { return oProbe.nHandled == 1; }));
  EXPECT_EQ(nOnMessageThread, -1) << "a registered thread that is no worker";
  OzmVFSThreadManager_c::Get().StopThreadsAtLevel(2);
  EXPECT_TRUE(oContext.Join());
}

TEST_F(OzmVFSEventThreadTest, NestedDispatchOnAWorkerRunsThereWithoutDeadlock)
{
  for (int32_t nWorkers : {1, 2}) {
    SCOPED_TRACE(nWorkers);
    EnablePool(nWorkers);
    oSeen.isDone = false;
    OzmVFSEventThread_RunHandler(nullptr, nullptr, OuterHandler);
    EXPECT_TRUE(oSeen.isDone);
    EXPECT_TRUE(IsWorkerThread(oSeen.uOuterThread));
    EXPECT_EQ(oSeen.uInnerThread, oSeen.uOuterThread);
    EXPECT_TRUE(oSeen.isInnerBeforeOuterEnd) << "the inner handler ran inside the outer one";
  }
}

// A dispatch raised by an idle worker's inbox flush. The hooks are installed before the workers start,
// as the start-up does.
TEST_F(OzmVFSEventThreadTest, DispatchFromAnIdleWorkersFlushRunsOnThatWorker)
{
  OzmVFSGenericThreadHooks_s oHooks = TableHooks();
  oHooks.pfnFlushInbox = [](int32_t) {
    if (g_pSeen && g_pSeen->isFlushArmed.exchange(false))
      OzmVFSEventThread_RunHandler(nullptr, nullptr, FlushHandler);
  };
  OzmVFSGenericThread_SetHooks(&oHooks);
  EnablePool(2);
  oSeen.uInnerThread = 0;
  oSeen.isFlushArmed = true;
  // A hand-over wakes an idle worker, which flushes before it takes the next event.
  OzmVFSEventThread_RunHandler(nullptr, nullptr, CountingHandler);
  ASSERT_TRUE(WaitFor([] { return g_pSeen->uInnerThread != 0; }));
  EXPECT_TRUE(IsWorkerThread(oSeen.uInnerThread));
  EXPECT_EQ(oSeen.nFlushResume, 2) << "on a worker, with no caller to release";
  // The queue is free: further hand-overs reach the workers.
  const int32_t nCalls = oSeen.nCalls;
  for (int i = 0; i < 10; ++i)
    OzmVFSEventThread_RunHandler(nullptr, nullptr, CountingHandler);
  EXPECT_EQ(oSeen.nCalls, nCalls + 10);
}

TEST_F(OzmVFSEventThreadTest, FailingHandlerIsRecordedAndItsCallerStillResumes)
{
  EnablePool(1);
  ASSERT_FALSE(OzmVFSThread_HasWorkerFailure());
  OzmVFSEventThread_RunHandler(nullptr, nullptr, FatalHandler);
  ASSERT_TRUE(OzmVFSThread_HasWorkerFailure());
  const std::string sFailure = OzmVFSThread_GetWorkerFailure();
  EXPECT_EQ(sFailure.rfind("OzmVFSEventThread: Exception during worker thread event handler callback\n", 0),
            0u)
      << sFailure;
  EXPECT_NE(sFailure.find("handler failed on purpose"), std::string::npos) << "the fatal report follows";

  OzmVFSEventThread_RunHandler(nullptr, nullptr, ThrowingHandler);
  EXPECT_EQ(std::string(OzmVFSThread_GetWorkerFailure()), sFailure) << "the first failure stays";
  OzmVFSEventThread_RunHandler(nullptr, nullptr, CountingHandler);
  EXPECT_EQ(oSeen.nCalls, 1) << "the worker goes on";
  EXPECT_EQ(OzmVFSThreadManager_c::Get().CountThreadsOfKind(1), 1);
}

TEST_F(OzmVFSEventThreadTest, StoppingAWorkerReleasesTheCallerThatWaitsForIt)
{
  EnablePool(1);
  const int32_t nLive = OzmVFSGenericThread_c::GetLiveCount();
  std::thread oCaller([&] {
    OzmVFSEventThread_RunHandler(nullptr, nullptr, BlockingHandler);
    oSeen.isCallerBack = true;
  });
  ASSERT_TRUE(WaitFor([] { return g_pSeen->nCalls == 1; }));
  Pool().StopWorkers(0, false);
  EXPECT_TRUE(WaitFor([] { return g_pSeen->isCallerBack.load(); }));
  EXPECT_FALSE(oSeen.isDone) << "released while the handler still runs";
  oCaller.join();
  oSeen.isGo = true;
  EXPECT_TRUE(WaitFor([&] { return OzmVFSGenericThread_c::GetLiveCount() == nLive - 1; }));
  EXPECT_TRUE(oSeen.isDone);
  EXPECT_EQ(Pool().GetPoolCount(), 0);
}

TEST_F(OzmVFSEventThreadTest, HandlersRunOnTheCallerWhileNoWorkerCanTakeThemAndThePoolRestarts)
{
  // The pool is off: the handler runs here.
  OzmVFSEventThread_RunHandler(nullptr, nullptr, CountingHandler);
  EXPECT_EQ(oSeen.uOuterThread, ozm::GetCurrentThreadID());

  EnablePool(2);
  OzmVFSThreadManager_c &rRegistry = OzmVFSThreadManager_c::Get();
  for (int nRound = 0; nRound < 3; ++nRound) {
    SCOPED_TRACE(nRound);
    OzmVFSEventThread_RunHandler(nullptr, nullptr, CountingHandler);
    EXPECT_TRUE(IsWorkerThread(oSeen.uOuterThread));
    rRegistry.StopThreadsAtLevel(3);
    EXPECT_EQ(rRegistry.CountThreadsOfKind(1), 0);
    EXPECT_EQ(Pool().GetPoolCount(), 0);
    Pool().EnsureWorkersAllocated();
    EXPECT_EQ(rRegistry.CountThreadsOfKind(1), 2) << "the workers a level stop ended are replaced";
    EXPECT_EQ(Pool().GetAllocatedCount(), 2);
  }

  // Shutting down: the level stop ends the workers for good, and handlers run on their callers.
  OzmVFS_SetShuttingDown();
  rRegistry.StopThreadsAtLevel(3);
  OzmVFSEventThread_RunHandler(nullptr, nullptr, CountingHandler);
  EXPECT_EQ(oSeen.uOuterThread, ozm::GetCurrentThreadID());
  EXPECT_EQ(rRegistry.CountThreadsOfKind(1), 0);
  EXPECT_EQ(oSeen.nCalls, 5);
}

TEST_F(OzmVFSEventThreadTest, CallHandlerHandsOverOnlyNonBlockingHandlersWhileAllowed)
{
  OzmObjModel_Init();
  EnablePool(1);
  {
    OzmEC_c oContext;
    struct Case_s
    {
      int32_t isNonBlocking;
      int32_t isAllowed;
      bool isOnWorker;
    } const lCases[] = {{0, 0, false}, {0, 1, false}, {1, 0, false}, {1, 1, true}};
    for (const Case_s &c : lCases) {
      SCOPED_TRACE(testing::Message() << c.isNonBlocking << c.isAllowed);
      OzmEvent_SetAllowAsyncEventHandlers(c.isAllowed);
      OzmVFSEventThread_CallHandler(HandOffHandler, c.isNonBlocking, nullptr, &oContext);
      EXPECT_EQ(IsWorkerThread(oSeen.uOuterThread), c.isOnWorker);
      EXPECT_EQ(oSeen.nHandOff, c.isOnWorker ? 1 : 0);
      EXPECT_EQ(oContext.isInWorkerHandoff, 0);
    }
    OzmEvent_SetAllowAsyncEventHandlers(0);
  }
  OzmVFSThreadManager_c::Get().StopThreadsAtLevel(3);
  OzmObjTypeTable_DeInit();
}

TEST_F(OzmVFSEventThreadTest, ObjectModelDispatchHandsNonBlockingHandlersToTheWorkers)
{
  EnablePool(1);
  EXPECT_EQ(OzmEvent_GetAllowAsyncEventHandlers(), 1) << "on at load";
  OzmEvent_SetAllowAsyncEventHandlers(0);
  OzmEvent_CallHandler(CountingHandler, 1, nullptr, nullptr);
  EXPECT_EQ(oSeen.uOuterThread, ozm::GetCurrentThreadID()) << "asynchronous handlers are off";
  OzmEvent_SetAllowAsyncEventHandlers(1);
  OzmEvent_CallHandler(CountingHandler, 0, nullptr, nullptr);
  EXPECT_EQ(oSeen.uOuterThread, ozm::GetCurrentThreadID()) << "a blocking handler runs on the caller";
  OzmEvent_CallHandler(CountingHandler, 1, nullptr, nullptr);
  EXPECT_TRUE(IsWorkerThread(oSeen.uOuterThread)) << "a non-blocking one on a worker";
  OzmEvent_SetAllowAsyncEventHandlers(0);
  EXPECT_EQ(oSeen.nCalls, 3);
  EXPECT_EQ(OzmObj_ResumeCallingThread(), -1) << "not on a worker";
}

// Without the object layer's table (the thread framework on its own) nothing is handed over: the object
// model cannot say that asynchronous handlers are on, nor mark the context.
TEST_F(OzmVFSEventThreadTest, WithoutTheObjectLayerHandlersRunOnTheCaller)
{
  EnablePool(1);
  // The worker was started with the object layer: it gets its table back before the pool stops.
  const OzmVFSGenericThreadHooks_s oHooks = OzmVFSGenericThread_GetHooks();
  OzmVFSGenericThread_SetHooks(nullptr);
  const int32_t isAllowed = OzmEvent_GetAllowAsyncEventHandlers();
  OzmEvent_SetAllowAsyncEventHandlers(1);
  OzmEvent_CallHandler(CountingHandler, 1, nullptr, nullptr);
  EXPECT_EQ(oSeen.uOuterThread, ozm::GetCurrentThreadID());
  EXPECT_EQ(oSeen.nCalls, 1);
  OzmEvent_SetAllowAsyncEventHandlers(isAllowed);
  OzmVFSGenericThread_SetHooks(&oHooks);
}
