// The eight cache threads: start-up with their ids, names and units, the command slot broadcast to all
// eight with the wait for each, the idle step, the stop of their level, and repeated start and stop.

#include "2_OzmVFS/OzmVFSCacheThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "2_Misc/OzmProcessing.h"
#include "2_OzmVFS/OzmBootConfig.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"
#include "5_ProxyInterface/OzmFatalException.h"
#include "OzmVFSTestThreads.h"
#include "common/OzmTestSupport.h"

namespace {

constexpr int32_t c_nUnits = OzmVFSCacheThread_c::kThreadCount;

// What the threads ran, per unit.
struct Seen_s
{
  std::atomic<int32_t> anIdleSteps[c_nUnits] = {};
  std::atomic<int32_t> anBoundUnit[c_nUnits] = {};
  std::atomic<int32_t> anCommands[c_nUnits] = {};
  std::atomic<int32_t> anLastCommand[c_nUnits] = {};
  std::atomic<uint64_t> auLastArg[c_nUnits] = {};
  std::atomic<bool> isBusy{false}; // the idle step reports work
};
Seen_s *g_pSeen = nullptr;

const OzmVFSCacheThreadHooks_s c_oHooks = {
    /*pfnIdleStep*/
    [](int32_t nUnit) {
      g_pSeen->anBoundUnit[nUnit] = OzmProcessing_c::GetCurrentProcessingUnit();
      ++g_pSeen->anIdleSteps[nUnit];
      return g_pSeen->isBusy.load();
    },
    /*pfnRunCommand*/
    [](int32_t nUnit, int32_t nCommand, const OzmVFSCacheCommandArg_s *pArgs) {
      g_pSeen->anLastCommand[nUnit] = nCommand;
      g_pSeen->auLastArg[nUnit] = pArgs[4].au[1] + pArgs[0].au[0];
      ++g_pSeen->anCommands[nUnit];
    },
};

class OzmVFSCacheThreadTest : public testing::Test
{
protected:
  void SetUp() override
  {
    g_pSeen = &oSeen;
    OzmVFSCacheThread_SetHooks(&c_oHooks);
  }
  void TearDown() override
  {
    OzmVFSThreadManager_c::Get().StopThreadsAtLevel(2);
    OzmVFSCacheThread_SetHooks(nullptr);
    OzmVFSCacheThread_c::SetIdleTime(1);
    g_pSeen = nullptr;
  }

  static OzmVFSCacheCommandArg_s Arg(uint64_t a, uint64_t b) { return OzmVFSCacheCommandArg_s{{a, b}}; }

  Seen_s oSeen;
};

} // namespace

TEST_F(OzmVFSCacheThreadTest, StartAllRunsOneBoundThreadPerUnitWithItsIdAndNameUntilTheLevelStops)
{
  struct Case_s
  {
    const char *szFirstID; // null: absent
    uint64_t uFirstID;     // 0: random
  } const lCases[] = {{"1000", 1000}, {nullptr, 0}};
  for (const Case_s &c : lCases) {
    SCOPED_TRACE(c.szFirstID ? c.szFirstID : "absent");
    const std::string sBootFile = OzmTest::WorkFolder() + "/Kavra3Boot.cfg";
    if (c.szFirstID)
      OzmTest::WriteFile(sBootFile, std::string("Kavra_CacheThreadID = ") + c.szFirstID + "\n");
    else
      remove(sBootFile.c_str());
    OzmBootConfig_Load();
    OzmVFSCacheThread_c::StartAll();

    OzmVFSThreadManager_c &rRegistry = OzmVFSThreadManager_c::Get();
    EXPECT_EQ(rRegistry.CountThreadsAtLevel(2), c_nUnits);
    for (int32_t i = 0; i < c_nUnits; ++i) {
      SCOPED_TRACE(i);
      OzmVFSCacheThread_c *pThread = OzmVFSCacheThread_c::GetThread(i);
      ASSERT_NE(pThread, nullptr);
      EXPECT_EQ(pThread->GetUnit(), i);
      EXPECT_EQ(std::string(pThread->GetName()), "Cache thread #" + std::to_string(i));
      EXPECT_EQ(pThread->GetStopLevel(), 2);
      if (c.uFirstID) {
        EXPECT_EQ(pThread->GetThreadID(), c.uFirstID + i);
      }
      OzmScopedLock oLock(rRegistry.GetMutex(), __FILE__, __LINE__);
      EXPECT_EQ(rRegistry.FindThread(pThread->GetThreadID()), pThread);
    }
    if (!c.uFirstID) {
      EXPECT_NE(OzmVFSCacheThread_c::GetThread(0)->GetThreadID() + 1,
                OzmVFSCacheThread_c::GetThread(1)->GetThreadID());
    }
    EXPECT_EQ(OzmVFSCacheThread_c::GetThread(-1), nullptr);
    EXPECT_EQ(OzmVFSCacheThread_c::GetThread(c_nUnits), nullptr);
    for (int32_t i = 0; i < c_nUnits; ++i)
      EXPECT_TRUE(OzmVFSTest::WaitFor([&] { return g_pSeen->anIdleSteps[i] > 0; })) << "unit " << i;
    for (int32_t i = 0; i < c_nUnits; ++i)
      EXPECT_EQ(oSeen.anBoundUnit[i], i) << "each thread runs bound to its unit";

    rRegistry.StopThreadsAtLevel(2);
    EXPECT_EQ(rRegistry.CountThreadsAtLevel(2), 0);
    for (int32_t i = 0; i < c_nUnits; ++i)
      EXPECT_EQ(OzmVFSCacheThread_c::GetThread(i), nullptr);
  }
}

TEST_F(OzmVFSCacheThreadTest, BroadcastReachesAllEightAndReturnsOnceEachHasRunIt)
{
  // A long idle wait: only the post's wake-up lets the threads take their commands soon.
  OzmVFSCacheThread_c::SetIdleTime(60000);
  for (int nRound = 0; nRound < 3; ++nRound) {
    SCOPED_TRACE(nRound);
    for (int32_t i = 0; i < c_nUnits; ++i)
      oSeen.anCommands[i] = 0;
    OzmVFSCacheThread_c::StartAll();
    OzmVFSCacheCommandArg_s aArgs[kOzmVFSCacheThread_ArgCount] = {Arg(5, 0), Arg(0, 0), Arg(0, 0), Arg(0, 0),
                                                                  Arg(0, 1000)};
    for (int32_t nCommand = 1; nCommand <= OzmVFSCacheThread_c::kLastCommand; ++nCommand) {
      SCOPED_TRACE(nCommand);
      aArgs[0] = Arg((uint64_t)nCommand, 0);
      OzmVFSCacheThread_c::BroadcastCommand(nCommand, aArgs);
      for (int32_t i = 0; i < c_nUnits; ++i) {
        // Command 1 only marks a step: it runs nothing.
        EXPECT_EQ(oSeen.anCommands[i], nCommand - 1) << "unit " << i;
        if (nCommand > 1) {
          EXPECT_EQ(oSeen.anLastCommand[i], nCommand);
          EXPECT_EQ(oSeen.auLastArg[i], 1000u + nCommand) << "arguments arrive as they were posted";
        }
      }
    }
    // One thread at a time: post, then wait for that one.
    OzmVFSCacheThread_c *pThread = OzmVFSCacheThread_c::GetThread(3);
    OzmVFSCacheThread_c::PostCommand(pThread, 2, aArgs);
    OzmVFSCacheThread_c::WaitForCommand(pThread);
    EXPECT_EQ(oSeen.anCommands[3], 7);
    OzmVFSCacheThread_c::WaitForCommand(pThread); // nothing pending: returns at once

    OzmVFSThreadManager_c::Get().StopThreadsAtLevel(2);
  }
}

TEST_F(OzmVFSCacheThreadTest, IdleStepsRepeatWhileTheCacheIsBusyAndIllegalCommandsAreRefused)
{
  // Without work a thread would wait a minute: only busy steps follow each other.
  OzmVFSCacheThread_c::SetIdleTime(60000);
  oSeen.isBusy = true;
  OzmVFSCacheThread_c::StartAll();
  const int32_t nBefore = oSeen.anIdleSteps[0];
  EXPECT_TRUE(OzmVFSTest::WaitFor([&] { return g_pSeen->anIdleSteps[0] >= nBefore + 100; }))
      << "a busy cache is stepped again at once";
  oSeen.isBusy = false;

  for (int32_t nCommand : {0, 8, -1}) {
    std::string sText;
    try {
      OzmVFSCacheThread_c::PostCommand(OzmVFSCacheThread_c::GetThread(0), nCommand, nullptr);
    } catch (const Ozm::KavraLib::FatalException &e) {
      sText = e.GetText();
    }
    EXPECT_NE(sText.find("Illegal cache command"), std::string::npos) << nCommand;
  }
  // The slot was left alone: the thread still takes commands.
  OzmVFSCacheThread_c::BroadcastCommand(1, nullptr);
}
