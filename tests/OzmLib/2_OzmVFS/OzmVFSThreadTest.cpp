#include "2_OzmVFS/OzmVFSThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "OzmVFSTestThreads.h"

namespace {

// A thread that runs one step and stops itself.
class OneStepThread_c : public OzmVFSThread_c
{
public:
  OneStepThread_c(OzmVFSThreadContext *pContext, void (*pfnStep)())
      : OzmVFSThread_c(pContext, 0), pfnRun(pfnStep)
  {}
  void Run() override
  {
    if (pfnRun) pfnRun();
    RequestStop();
  }
  void (*pfnRun)();
};

struct CleanupJournal_s
{
  void Add(const std::string &s)
  {
    std::lock_guard<std::mutex> oLock(oGuard);
    ls.push_back(s);
  }
  std::vector<std::string> Get()
  {
    std::lock_guard<std::mutex> oLock(oGuard);
    return ls;
  }
  std::mutex oGuard;
  std::vector<std::string> ls;
};
CleanupJournal_s g_oJournal;
std::atomic<uint32_t> g_uStepThread{0};

void Record(void *pArgument)
{
  const bool isStepThread = ozm::GetCurrentThreadID() == g_uStepThread.load();
  g_oJournal.Add(std::string(static_cast<const char *>(pArgument)) +
                 (isStepThread ? " on its thread" : " elsewhere"));
}
void RecordAndPushAnother(void *pArgument)
{
  Record(pArgument);
  OzmVFSThread_PushCleanup((void *)"pushed while running", Record);
}

} // namespace

TEST(OzmVFSThread, KeepsAGivenIdAndDrawsRandom63BitIds)
{
  OzmVFSThreadContext oContext("Ids");
  OneStepThread_c oGiven(&oContext, nullptr);
  std::set<uint64_t> lIDs;
  for (int i = 0; i < 16; ++i) {
    OneStepThread_c oThread(&oContext, nullptr);
    EXPECT_LT(oThread.GetThreadID(), 1ull << 63);
    EXPECT_NE(oThread.GetThreadID(), 0u);
    lIDs.insert(oThread.GetThreadID());
  }
  EXPECT_EQ(lIDs.size(), 16u);
  OzmVFSTest::Probe_s oProbe;
  OzmVFSTest::TestThread_c oFixed(&oContext, &oProbe, 42);
  EXPECT_EQ(oFixed.GetThreadID(), 42u);
  EXPECT_STREQ(oFixed.GetName(), "VFS thread");
  EXPECT_EQ(oFixed.GetStopLevel(), 2);
}

TEST(OzmVFSThread, ErrorRecordKeepsCodeAndBoundedText)
{
  struct Case_s
  {
    const char *szContext;
    int32_t nCode;
    const char *szText;
  };
  const Case_s lCases[] = {
      {"Unable to set nodelay", 10022, "Unable to set nodelay:10022: Invalid argument."},
      {nullptr, 10022, "(NULL):10022: Invalid argument."},
      {"", 10035, ":10035: Resource temporarily unavailable."},
  };
  OzmVFSThreadErrorHelper_c oRecord;
  EXPECT_FALSE(oRecord.HasError());
  for (const Case_s &c : lCases) {
    SCOPED_TRACE(c.szText);
    oRecord.SetError(c.szContext, c.nCode); // replaces (and frees) the previous text
    EXPECT_EQ(oRecord.GetErrorCode(), c.nCode);
    EXPECT_STREQ(oRecord.GetErrorText(), c.szText);
  }
  // A code whose text would not fit is cut to the context's length plus 70.
  const std::string sContext(10, 'x');
  oRecord.SetError(sContext.c_str(), -2147483647 - 1);
  EXPECT_LE(strlen(oRecord.GetErrorText()), sContext.size() + 70);
  EXPECT_EQ(std::string(oRecord.GetErrorText()).rfind("xxxxxxxxxx:-2147483648: ", 0), 0u);
}

TEST(OzmVFSThread, CleanupsRunOnceInOrderOnTheirOwnThread)
{
  OzmVFSThread_PushCleanup((void *)"test thread's", Record);

  // Deleting a thread object that never ran runs nobody's clean-ups.
  OzmVFSThreadContext oUnused("Unused");
  delete new OneStepThread_c(&oUnused, nullptr);
  EXPECT_TRUE(g_oJournal.Get().empty());

  OzmVFSThreadContext oContext("Cleanups");
  OneStepThread_c *pThread = new OneStepThread_c(&oContext, [] {
    g_uStepThread = ozm::GetCurrentThreadID();
    OzmVFSThread_PushCleanup((void *)"first", Record);
    OzmVFSThread_PushCleanup((void *)"second", RecordAndPushAnother);
    OzmVFSThread_PushCleanup((void *)"third", Record);
  });
  ASSERT_TRUE(pThread->Start());
  EXPECT_TRUE(oContext.Join());
  // The object is deleted, and its clean-ups run, just after the context reports the end.
  EXPECT_TRUE(OzmVFSTest::WaitFor([] { return g_oJournal.Get().size() == 4; }));
  EXPECT_EQ(g_oJournal.Get(),
            (std::vector<std::string>{"first on its thread", "second on its thread", "third on its thread",
                                      "pushed while running on its thread"}));

  OzmVFSThread_RunCleanups();
  OzmVFSThread_RunCleanups();
  EXPECT_EQ(g_oJournal.Get().size(), 5u);
  EXPECT_EQ(g_oJournal.Get().back(), "test thread's elsewhere");
}

TEST(OzmVFSThread, WaitUntilRunningReturnsForAThreadThatEndedOrNeverStarted)
{
  OzmVFSThreadContext oNever("Never");
  EXPECT_FALSE(OzmVFSThread_c::WaitUntilRunning(&oNever));

  OzmVFSThreadContext oContext("Short");
  OneStepThread_c *pThread = new OneStepThread_c(&oContext, nullptr);
  ASSERT_TRUE(pThread->Start());
  EXPECT_TRUE(oContext.Join());
  EXPECT_FALSE(OzmVFSThread_c::WaitUntilRunning(&oContext)) << "returns instead of waiting for ever";
  OzmVFSThread_c::Sleep(-5);
  OzmVFSThread_c::Sleep(1);
}

TEST(OzmVFSThread, FirstWorkerFailureWinsAndIsReadSafelyFromOtherThreads)
{
  EXPECT_FALSE(OzmVFSThread_HasWorkerFailure());
  EXPECT_EQ(OzmVFSThread_GetWorkerFailure(), nullptr);

  std::atomic<bool> isDone{false};
  std::atomic<int> nBadReads{0};
  std::vector<std::thread> lReaders;
  for (int i = 0; i < 2; ++i)
    lReaders.emplace_back([&] {
      std::string sFirstSeen;
      while (!isDone) {
        const char *szText = OzmVFSThread_GetWorkerFailure();
        if (!szText) continue;
        const std::string sText = szText;
        if (sText.rfind("failure of worker ", 0) != 0) ++nBadReads;
        if (sFirstSeen.empty()) sFirstSeen = sText;
        if (sText != sFirstSeen) ++nBadReads; // the text never changes once visible
      }
    });
  std::vector<std::thread> lWorkers;
  for (int i = 0; i < 8; ++i)
    lWorkers.emplace_back(
        [i] { OzmVFSThread_SetWorkerFailure(("failure of worker " + std::to_string(i)).c_str()); });
  for (std::thread &t : lWorkers)
    t.join();
  const std::string sWinner = OzmVFSThread_GetWorkerFailure();
  OzmVFSThread_SetWorkerFailure("a later failure");
  isDone = true;
  for (std::thread &t : lReaders)
    t.join();
  EXPECT_TRUE(OzmVFSThread_HasWorkerFailure());
  EXPECT_EQ(sWinner.rfind("failure of worker ", 0), 0u);
  EXPECT_EQ(OzmVFSThread_GetWorkerFailure(), sWinner);
  EXPECT_EQ(nBadReads.load(), 0);
}

TEST(OzmVFSThread, WorkerFailureWithoutTextReadsEmpty)
{
  OzmVFSThread_SetWorkerFailure(nullptr);
  ASSERT_TRUE(OzmVFSThread_HasWorkerFailure());
  EXPECT_STREQ(OzmVFSThread_GetWorkerFailure(), "");
}
