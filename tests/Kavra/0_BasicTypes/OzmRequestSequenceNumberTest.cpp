#include "0_BasicTypes/OzmRequestSequenceNumber.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "2_Misc/OzmDebug.h"
#include "2_OzmVFS/OzmMutex.h"
#include "common/OzmTestSupport.h"

TEST(OzmRequestSequenceNumber, ScopesShareTheOutermostNumber)
{
  OzmRequestSequenceNumber_Init();
  EXPECT_EQ(OzmRequestSequenceNumber_None(), -1);
  EXPECT_EQ(&OzmRequestSequenceNumber_GetMutex(), &OzmRequestSequenceNumber_GetMutex());

  struct Case
  {
    const char *szName;
    int64_t nOuter;          // -2: plain Enter; else EnterWithValue with it
    int64_t nExpectedInside; // 0: a newly drawn number
    int64_t nExpectedAfter;
  };
  const Case lCases[] = {
      {"plain scope draws and clears", -2, 0, -1},
      {"given number stays behind", 42, 42, 42},
      {"-1 draws a new one and leaves -1", -1, 0, -1},
  };
  int64_t nLastDrawn = OzmRequestSequenceNumber_Next();
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    // Every case runs on a fresh thread, where no scope was ever entered.
    std::thread([&] {
      EXPECT_EQ(OzmRequestSequenceNumber_GetCurrent(), -1);
      OzmRequestSequenceNumberScope_s oOuter, oInner, oInnermost;
      if (c.nOuter == -2)
        OzmRequestSequenceNumber_Enter(oOuter);
      else
        OzmRequestSequenceNumber_EnterWithValue(oOuter, c.nOuter);
      int64_t nInside = OzmRequestSequenceNumber_GetCurrent();
      if (c.nExpectedInside == 0) {
        EXPECT_EQ(nInside, nLastDrawn + 1) << "the next number of the process";
        nLastDrawn = nInside;
      } else {
        EXPECT_EQ(nInside, c.nExpectedInside);
      }
      EXPECT_EQ(oOuter.nDepth, 0);
      OzmRequestSequenceNumber_Enter(oInner);
      OzmRequestSequenceNumber_EnterWithValue(oInnermost, 7);
      EXPECT_EQ(oInnermost.nDepth, 2);
      EXPECT_EQ(OzmRequestSequenceNumber_GetCurrent(), nInside) << "nested scopes share it";
      OzmRequestSequenceNumber_Leave(oInnermost);
      OzmRequestSequenceNumber_Leave(oInner);
      EXPECT_EQ(OzmRequestSequenceNumber_GetCurrent(), nInside);
      OzmRequestSequenceNumber_Leave(oOuter);
      EXPECT_EQ(OzmRequestSequenceNumber_GetCurrent(), c.nExpectedAfter);
    }).join();
  }
  EXPECT_EQ(OzmRequestSequenceNumber_Next(), nLastDrawn + 1);
}

TEST(OzmRequestSequenceNumber, UnbalancedLeaveIsFatal)
{
  OzmDebug_SetErrorFileFolder(OzmTest::MakeTempFolder("sequence").c_str());
  OzmRequestSequenceNumberScope_s oScope;
  OzmRequestSequenceNumber_Enter(oScope);
  OzmRequestSequenceNumber_Leave(oScope);
  EXPECT_THROW(OzmRequestSequenceNumber_Leave(oScope), Ozm::KavraLib::FatalException);
  EXPECT_EQ(OzmRequestSequenceNumber_GetCurrent(), -1);
}

TEST(OzmRequestSequenceNumber, ThreadsDrawDistinctConsecutiveNumbers)
{
  constexpr int kThreads = 4, kDraws = 500;
  const int64_t nBefore = OzmRequestSequenceNumber_Next();
  std::vector<std::vector<int64_t>> lDrawn(kThreads);
  std::vector<std::thread> lThreads;
  for (int t = 0; t < kThreads; ++t) {
    lThreads.emplace_back([&, t] {
      for (int i = 0; i < kDraws; ++i) {
        OzmRequestSequenceNumberScope_s oScope;
        OzmRequestSequenceNumber_Enter(oScope);
        lDrawn[t].push_back(OzmRequestSequenceNumber_GetCurrent());
        OzmRequestSequenceNumber_Leave(oScope);
      }
    });
  }
  for (std::thread &rThread : lThreads)
    rThread.join();
  std::vector<int64_t> lAll;
  for (auto &rDrawn : lDrawn) {
    EXPECT_TRUE(std::is_sorted(rDrawn.begin(), rDrawn.end()));
    lAll.insert(lAll.end(), rDrawn.begin(), rDrawn.end());
  }
  std::sort(lAll.begin(), lAll.end());
  for (size_t i = 0; i < lAll.size(); ++i)
    ASSERT_EQ(lAll[i], nBefore + 1 + (int64_t)i);
}
