#include "2_OzmVFS/OzmThread.h"

#include <gtest/gtest.h>
#include <errno.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "2_OzmVFS/OzmMutex.h"
#include "linux/OzmLinuxThreads.h"

namespace {

class TestContext : public ozm::ThreadContext
{
public:
  TestContext()
  {
    pMutex = &oMutex;
    pCondition = &oCondition;
  }

  OzmMutex oMutex{"TestContext"};
  OzmCondition_c oCondition{oMutex};
};

struct Journal_s
{
  void Add(const std::string &sEvent)
  {
    std::lock_guard<std::mutex> oLock(oGuard);
    lEvents.push_back(sEvent);
  }
  std::vector<std::string> Events()
  {
    std::lock_guard<std::mutex> oLock(oGuard);
    return lEvents;
  }
  // Bounded, so that a thread that never ends fails the test instead of hanging it.
  bool WaitUntilDeleted()
  {
    auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!isDeleted.load()) {
      if (std::chrono::steady_clock::now() > tEnd) return false;
      std::this_thread::yield();
    }
    return true;
  }

  std::mutex oGuard;
  std::vector<std::string> lEvents;
  std::atomic<bool> isDeleted{false};
};

// Writes each hook into the journal with what the thread sees at that moment. With a stop step it
// asks for its own stop there; without one it sleeps on the context until a stop comes.
class RecordingThread : public ozm::Thread
{
public:
  RecordingThread(TestContext *pContext, Journal_s *pJournalArg, int nStopAtStepArg)
      : ozm::Thread(pContext), pJournal(pJournalArg), nStopAtStep(nStopAtStepArg)
  {}
  ~RecordingThread() override
  {
    pJournal->Add(uThreadID == ozm::GetCurrentThreadID() ? "deleted on its own thread" : "deleted elsewhere");
    pJournal->isDeleted = true;
  }

  void ThreadEntry() override
  {
    uThreadID = ozm::GetCurrentThreadID();
    pJournal->Add(std::string("entry") + State());
  }
  void ThreadStep() override
  {
    ++nSteps;
    if (nStopAtStep == 0) {
      OzmScopedLock oLock(*GetContext()->pMutex, __FILE__, __LINE__);
      if (!GetContext()->isStopRequested) GetContext()->pCondition->TimedWait(1000);
      return;
    }
    pJournal->Add("step " + std::to_string(nSteps) + State());
    if (nSteps == nStopAtStep) RequestStop();
  }
  void ThreadExit() override { pJournal->Add(std::string("exit") + State()); }

  std::string State()
  {
    return std::string(IsRunning() ? " running" : " idle") +
           (GetCurrent() == this ? " current" : " foreign") + (IsCurrentThread() ? " self" : " other");
  }

  Journal_s *pJournal;
  int nStopAtStep;
  int nSteps = 0;
  uint32_t uThreadID = 0;
};

} // namespace

TEST(OzmThread, RunsHooksInOrderStopsAfterTheStepThatAskedAndDeletesItself)
{
  TestContext oContext;
  Journal_s oJournal;
  RecordingThread *pThread = new RecordingThread(&oContext, &oJournal, 3);
  EXPECT_FALSE(pThread->IsRunning());
  ASSERT_TRUE(pThread->Start());
  EXPECT_TRUE(oContext.Join());
  EXPECT_FALSE(oContext.isRunning);
  ASSERT_TRUE(oJournal.WaitUntilDeleted());
  EXPECT_EQ(oJournal.Events(), (std::vector<std::string>{
                                   "entry idle current self",
                                   "step 1 running current self",
                                   "step 2 running current self",
                                   "step 3 running current self",
                                   "exit running current self",
                                   "deleted on its own thread",
                               }));
  EXPECT_TRUE(oContext.Join()) << "joining an ended thread returns at once";
}

TEST(OzmThread, StopRequestedBeforeStartSkipsTheLoop)
{
  TestContext oContext;
  Journal_s oJournal;
  RecordingThread *pThread = new RecordingThread(&oContext, &oJournal, 1);
  pThread->RequestStop();
  ASSERT_TRUE(pThread->Start());
  EXPECT_TRUE(oContext.Join());
  ASSERT_TRUE(oJournal.WaitUntilDeleted());
  EXPECT_EQ(oJournal.Events(),
            (std::vector<std::string>{"entry idle current self", "exit running current self",
                                      "deleted on its own thread"}));
}

TEST(OzmThread, StartersWaitForRunningAndEveryChangeRunsTheHook)
{
  static std::atomic<int> s_nHookCalls{0};
  s_nHookCalls = 0;
  TestContext oContext;
  oContext.oCondition.SetHook([](void *) { ++s_nHookCalls; });
  Journal_s oJournal;
  RecordingThread *pThread = new RecordingThread(&oContext, &oJournal, 0);
  ASSERT_TRUE(pThread->Start());
  {
    OzmScopedLock oLock(oContext.oMutex, __FILE__, __LINE__);
    while (!oContext.isRunning)
      oContext.oCondition.Wait();
  }
  EXPECT_TRUE(pThread->IsRunning());
  EXPECT_FALSE(pThread->IsCurrentThread());
  pThread->RequestStop(); // the thread sleeps in its step until this wakes it; afterwards it is not ours
  EXPECT_TRUE(oContext.Join());
  EXPECT_EQ(s_nHookCalls, 3) << "running, stop request, end";
  ASSERT_TRUE(oJournal.WaitUntilDeleted());
}

TEST(OzmThread, AttachAdoptsTheCallingThreadUntilDetach)
{
  TestContext oContext;
  ozm::Thread *pThread = new ozm::Thread(&oContext);
  EXPECT_EQ(ozm::Thread::GetCurrent(), nullptr);
  pThread->AttachCurrentThread(ozm::GetCurrentThreadID());
  EXPECT_EQ(ozm::Thread::GetCurrent(), pThread);
  EXPECT_TRUE(pThread->IsCurrentThread());
  std::thread([&] {
    EXPECT_EQ(ozm::Thread::GetCurrent(), nullptr);
    EXPECT_FALSE(pThread->IsCurrentThread());
  }).join();
  pThread->DetachCurrentThread();
  EXPECT_EQ(ozm::Thread::GetCurrent(), nullptr);
  EXPECT_FALSE(pThread->IsCurrentThread());
  EXPECT_FALSE(pThread->Join()) << "never started: nothing to wait for";
  delete pThread; // never started, so still ours
}

TEST(OzmThread, PlatformFailuresThrowTheErrorCode)
{
  ozm::LinuxSemaphore oFull(0x7FFFFFFF);
  try {
    oFull.Post();
    ADD_FAILURE() << "no exception";
  } catch (const ozm::ThreadException &oError) {
    EXPECT_EQ(oError.nErrorCode, EOVERFLOW);
  }
  ozm::LinuxSemaphore oOne(1);
  EXPECT_TRUE(oOne.TimedWait(0));
  EXPECT_FALSE(oOne.TimedWait(0));
}
