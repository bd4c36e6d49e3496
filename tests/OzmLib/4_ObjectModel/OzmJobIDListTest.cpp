#include "4_ObjectModel/OzmJobIDList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "linux/OzmLinuxThreads.h"

namespace {

// Bounded, so that a broken wake-up fails the test instead of hanging it.
template <typename Predicate> bool Eventually(Predicate fnIsTrue)
{
  auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fnIsTrue()) {
    if (std::chrono::steady_clock::now() > tEnd) return false;
    std::this_thread::yield();
  }
  return true;
}

uint32_t Waiters(OzmJobIDList_c &rList)
{
  return static_cast<ozm::LinuxConditionEmulator *>(rList.oCondition.pImpl)->CountWaiters();
}

} // namespace

TEST(OzmJobIDList, IdsStartAtOneAndAreNeverReused)
{
  OzmJobIDList_c oList;
  EXPECT_EQ(oList.CreateJob(true, 0), 1);
  EXPECT_EQ(oList.CreateJob(false, 4), 2);
  oList.SetState(2, OzmJobIDList_c::eStateGone);
  EXPECT_EQ(oList.CreateJob(true, 1), 3);

  // An entry that a cancel flag made for an id not handed out yet does not leak into the new job.
  uint8_t uEarly = 0, uLate = 0;
  oList.AddCancelFlag(4, &uEarly);
  EXPECT_EQ(oList.CreateJob(true, 2), 4);
  oList.AddCancelFlag(4, &uLate);
  oList.Cancel(4);
  EXPECT_EQ(uLate, 1);
  EXPECT_EQ(oList.GetState(4), OzmJobIDList_c::eStateRunning);

  OzmJobIDList_c *pGlobal = OzmJobIDList_c::GetGlobal();
  EXPECT_EQ(OzmJobIDList_c::GetGlobal(), pGlobal);
  int64_t nFirst = pGlobal->CreateJob(true, 0);
  EXPECT_EQ(pGlobal->CreateJob(true, 0), nFirst + 1);
}

TEST(OzmJobIDList, FinishedJobsAreReportedOnce)
{
  struct Case
  {
    const char *szName;
    bool isTracked;
    int32_t eSetState; // -1: none
    int32_t eFirstRead, eSecondRead;
    float rProgress; // before the reads
  };
  const Case lCases[] = {
      {"running", true, -1, 1, 1, 0.25f},
      {"finished is read once", true, 2, 2, 3, 1.0f},
      {"gone", true, 3, 3, 3, 0.0f},
      {"untracked", false, -1, 0, 0, 0.25f},
      {"untracked finishing is forgotten", false, 2, 3, 3, 0.0f},
      {"running again", true, 1, 1, 1, 1.0f},
  };
  OzmJobIDList_c oList;
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    int64_t nJob = oList.CreateJob(c.isTracked, 0);
    oList.SetProgress(nJob, 0.25f);
    if (c.eSetState >= 0) oList.SetState(nJob, c.eSetState);
    EXPECT_EQ(oList.GetProgress(nJob), c.rProgress);
    EXPECT_EQ(oList.GetState(nJob), c.eFirstRead);
    EXPECT_EQ(oList.GetState(nJob), c.eSecondRead);
  }

  int64_t nJob = oList.CreateJob(true, 0);
  oList.SetState(nJob, OzmJobIDList_c::eStateFinished);
  EXPECT_TRUE(oList.IsFinished(nJob));
  EXPECT_FALSE(oList.IsFinished(nJob));
  EXPECT_TRUE(oList.IsUnknown(nJob));

  // Unknown ids: nothing is made up for them.
  const int64_t nUnknown = 1000;
  oList.SetProgress(nUnknown, 0.5f);
  oList.SetState(nUnknown, OzmJobIDList_c::eStateFinished);
  oList.Cancel(nUnknown);
  EXPECT_EQ(oList.GetProgress(nUnknown), 0.0f);
  EXPECT_TRUE(oList.IsUnknown(nUnknown));
}

TEST(OzmJobIDList, CancelSetsEveryFlagWithinTheEntry)
{
  struct Case
  {
    const char *szName;
    bool isTracked;
    int16_t nCapacity;
    int nFlags;
    std::vector<uint8_t> lExpected;
    bool isKept;
  };
  const Case lCases[] = {
      {"untracked, single flag, forgotten", false, 0, 1, {1}, false},
      {"running, single flag, kept", true, 1, 1, {1}, true},
      {"single slot keeps the last flag", true, 1, 3, {0, 0, 1}, true},
      {"array filled to capacity", true, 3, 3, {1, 1, 1}, true},
      {"array given more flags than room", false, 2, 7, {1, 1, 1, 1, 1, 1, 1}, false},
      {"no flags", true, 4, 0, {}, true},
  };
  OzmJobIDList_c oList;
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    int64_t nJob = oList.CreateJob(c.isTracked, c.nCapacity);
    std::vector<uint8_t> lFlags(c.nFlags, 0);
    for (uint8_t &rFlag : lFlags)
      oList.AddCancelFlag(nJob, &rFlag);
    EXPECT_EQ(lFlags, std::vector<uint8_t>(c.nFlags, 0)) << "set before the cancel";
    oList.Cancel(nJob);
    EXPECT_EQ(lFlags, c.lExpected);
    EXPECT_EQ(oList.IsUnknown(nJob), !c.isKept);
  }

  // A flag for an id that has no entry makes an untracked one.
  uint8_t uFlag = 0;
  oList.AddCancelFlag(500, &uFlag);
  EXPECT_EQ(oList.GetState(500), OzmJobIDList_c::eStateUntracked);
  oList.Cancel(500);
  EXPECT_EQ(uFlag, 1);
  EXPECT_TRUE(oList.IsUnknown(500));
}

// A withdrawn flag is never written again (its byte may be gone); the job's other flags still are.
TEST(OzmJobIDList, WithdrawnFlagsAreLeftAlone)
{
  struct Case
  {
    const char *szName;
    int16_t nCapacity;
    int nFlags;
    std::vector<int> lWithdrawn; // indices; -1 withdraws a flag never added
    std::vector<uint8_t> lExpected;
  };
  const Case lCases[] = {
      {"single slot", 1, 1, {0}, {0}},
      {"single slot, an older flag withdrawn", 1, 2, {0}, {0, 1}},
      {"array, the middle one", 3, 3, {1}, {1, 0, 1}},
      {"array, first and last", 4, 4, {0, 3}, {0, 1, 1, 0}},
      {"array after growth, every flag", 2, 5, {4, 0, 2, 1, 3}, {0, 0, 0, 0, 0}},
      {"a flag never added", 2, 2, {-1}, {1, 1}},
  };
  OzmJobIDList_c oList;
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    const int64_t nJob = oList.CreateJob(true, c.nCapacity);
    std::vector<uint8_t> lFlags(c.nFlags, 0);
    uint8_t uStranger = 0;
    for (uint8_t &rFlag : lFlags)
      oList.AddCancelFlag(nJob, &rFlag);
    for (int i : c.lWithdrawn)
      oList.RemoveCancelFlag(nJob, i < 0 ? &uStranger : &lFlags[(size_t)i]);
    oList.Cancel(nJob);
    EXPECT_EQ(lFlags, c.lExpected);
    EXPECT_EQ(uStranger, 0);
    EXPECT_EQ(oList.GetState(nJob), OzmJobIDList_c::eStateRunning);
  }
  uint8_t uFlag = 0;
  oList.RemoveCancelFlag(9999, &uFlag); // unknown job: nothing happens
  EXPECT_TRUE(oList.IsUnknown(9999));
}

TEST(OzmJobIDList, WaitAnswersAtOnceUnlessTheJobRuns)
{
  OzmJobIDList_c oList;
  int64_t nUntracked = oList.CreateJob(false, 0);
  int64_t nFinished = oList.CreateJob(true, 0);
  oList.SetState(nFinished, OzmJobIDList_c::eStateFinished);
  EXPECT_EQ(oList.Wait(nUntracked, 100000), 0);
  EXPECT_EQ(oList.Wait(nFinished, 100000), 2);
  EXPECT_TRUE(oList.IsUnknown(nFinished)) << "the wait consumed the finish";
  EXPECT_EQ(oList.Wait(12345, 100000), 3);

  int64_t nRunning = oList.CreateJob(true, 0);
  EXPECT_EQ(oList.Wait(nRunning, 20), 1) << "time-out";
  EXPECT_EQ(oList.Wait(nRunning, 0), 1);
  EXPECT_EQ(oList.GetState(nRunning), 1);
}

TEST(OzmJobIDList, WaitWakesWhenTheJobFinishesOrGoes)
{
  for (int32_t eFinal : {OzmJobIDList_c::eStateFinished, OzmJobIDList_c::eStateGone}) {
    SCOPED_TRACE(eFinal);
    OzmJobIDList_c oList;
    int64_t nJob = oList.CreateJob(true, 0);
    std::atomic<int32_t> eResult{-1};
    std::thread oWaiter([&] { eResult = oList.Wait(nJob, 600000); });
    ASSERT_TRUE(Eventually([&] { return Waiters(oList) == 1; }));
    oList.SetState(nJob, eFinal);
    bool isAnswered = Eventually([&] { return eResult >= 0; });
    if (!isAnswered) {
      OzmScopedLock oLock(oList.oMutex, "test", __LINE__);
      oList.oCondition.Broadcast(); // let the waiter go before failing
    }
    oWaiter.join();
    EXPECT_TRUE(isAnswered) << "the waiter slept through the change";
    EXPECT_EQ(eResult, eFinal);
    EXPECT_TRUE(oList.IsUnknown(nJob));
  }
}

TEST(OzmJobIDList, OtherJobsFinishingDoNotExtendTheTimeOut)
{
  OzmJobIDList_c oList;
  int64_t nJob = oList.CreateJob(true, 0);
  std::atomic<int32_t> eResult{-1};
  std::thread oWaiter([&] { eResult = oList.Wait(nJob, 50); });
  // Wakes the waiter every millisecond or so; gives up after 10 seconds.
  auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (eResult < 0 && std::chrono::steady_clock::now() < tEnd) {
    int64_t nOther = oList.CreateJob(true, 0);
    oList.SetState(nOther, OzmJobIDList_c::eStateFinished);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  bool isAnswered = eResult >= 0;
  if (!isAnswered) oList.SetState(nJob, OzmJobIDList_c::eStateGone);
  oWaiter.join();
  EXPECT_TRUE(isAnswered) << "the wait never timed out";
  EXPECT_EQ(eResult, 1);
}

TEST(OzmJobIDList, ThreadsCreateFinishAndWaitConcurrently)
{
  constexpr int kThreads = 4, kJobsPerThread = 100;
  OzmJobIDList_c oList;
  std::vector<std::vector<int64_t>> lIds(kThreads);
  std::vector<std::thread> lThreads;
  for (int t = 0; t < kThreads; ++t) {
    lThreads.emplace_back([&, t] {
      for (int i = 0; i < kJobsPerThread; ++i)
        lIds[t].push_back(oList.CreateJob(true, 2));
    });
  }
  for (std::thread &rThread : lThreads)
    rThread.join();
  lThreads.clear();
  std::vector<int64_t> lAll;
  for (auto &rIds : lIds)
    lAll.insert(lAll.end(), rIds.begin(), rIds.end());
  std::sort(lAll.begin(), lAll.end());
  ASSERT_EQ(lAll.size(), (size_t)kThreads * kJobsPerThread);
  for (size_t i = 0; i < lAll.size(); ++i)
    ASSERT_EQ(lAll[i], (int64_t)i + 1) << "ids distinct and consecutive";

  // One finisher thread per creator list, one waiter per list; each job has one waiter.
  std::atomic<int> nFinishedSeen{0};
  for (int t = 0; t < kThreads; ++t) {
    lThreads.emplace_back([&, t] {
      for (int64_t nJob : lIds[t]) {
        oList.SetProgress(nJob, 0.5f);
        oList.SetState(nJob, OzmJobIDList_c::eStateFinished);
      }
    });
    lThreads.emplace_back([&, t] {
      for (int64_t nJob : lIds[t])
        if (oList.Wait(nJob, 10000) == OzmJobIDList_c::eStateFinished) ++nFinishedSeen;
    });
  }
  for (std::thread &rThread : lThreads)
    rThread.join();
  EXPECT_EQ(nFinishedSeen, kThreads * kJobsPerThread);
  for (int64_t nJob : lAll)
    ASSERT_TRUE(oList.IsUnknown(nJob));
}
