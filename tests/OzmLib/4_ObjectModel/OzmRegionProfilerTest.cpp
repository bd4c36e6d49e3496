// The console region profiler: the tree and record lines it prints, nesting, reset and the records'
// lifetime, on a clock the test moves by hand.

#include "4_ObjectModel/OzmRegionProfiler.h"

#include <gtest/gtest.h>

#include <string>

#include "3_Collections/OzmString.h"

namespace {

int64_t g_nNow = 0;
int64_t TestClock()
{
  return g_nNow;
}

class OzmRegionProfilerTest : public testing::Test
{
protected:
  void SetUp() override
  {
    g_nNow = 1000;
    OzmProfiler_SetClock(&TestClock);
  }
  void TearDown() override
  {
    OzmProfiler_Destroy();
    OzmProfiler_SetClock(nullptr);
  }
  static std::string Printed()
  {
    OzmString_c cText;
    OzmProfiler_GetConsole()->Format(&cText);
    return cText.GetNonNullBuffer();
  }
};

} // namespace

TEST_F(OzmRegionProfilerTest, AnEmptyProfilerPrintsTheRootAlone)
{
  EXPECT_EQ(Printed(), "Profile[100%] 0 ms, #0, 0 ms/run\n################\n");
}

TEST_F(OzmRegionProfilerTest, NestedRegionsFormATreeWithShares)
{
  OzmProfileRegion_c oOuter("src\\Outer", 10, "Outer"), oInner("src\\Inner", 20, "Inner");
  OzmProfileRegion_c oQuiet("src\\Quiet", 30, "Quiet", false);
  for (int i = 0; i < 2; ++i) {
    OzmProfiler_Enter(&oOuter);
    g_nNow += 10;
    OzmProfiler_Enter(&oInner);
    g_nNow += 30;
    OzmProfiler_Leave();
    OzmProfiler_Leave();
  }
  OzmProfiler_Enter(&oQuiet);
  g_nNow += 20;
  OzmProfiler_Leave();
  EXPECT_EQ(Printed(), "Profile[100%] 100 ms, #0, 0 ms/run\n"
                       "  Outer[80%] 80 ms, #2, 40 ms/run\n"
                       "    Inner[75%] 60 ms, #2, 30 ms/run\n"
                       "  Quiet[20%] 20 ms, #1, 20 ms/run\n"
                       "################\n"
                       "src\\Outer:10:Outer: 80 ms, #2, 40 ms/#\n"
                       "src\\Inner:20:Inner: 60 ms, #2, 30 ms/#\n");
  EXPECT_EQ(OzmProfiler_GetConsole()->GetCurrent(), OzmProfiler_GetConsole()->GetRoot());
}

// Re-entering the region being measured starts its time once and adds it once, at the last leave.
TEST_F(OzmRegionProfilerTest, ReenteringCountsTheTimeOnce)
{
  OzmProfileRegion_c oRegion("f", 1, "R");
  OzmProfiler_Enter(&oRegion);
  g_nNow += 5;
  OzmProfiler_Enter(&oRegion);
  g_nNow += 5;
  OzmProfiler_Leave();
  EXPECT_EQ(oRegion.nTotalMilliseconds, 0);
  g_nNow += 5;
  OzmProfiler_Leave();
  EXPECT_EQ(oRegion.nTotalMilliseconds, 15);
  EXPECT_EQ(oRegion.nCallCount, 2);
  EXPECT_EQ(OzmProfiler_GetConsole()->GetRoot()->lcChildren.GetCount(), 1);

  OzmProfiler_Leave(); // unbalanced: nothing is entered
  EXPECT_EQ(OzmProfiler_GetConsole()->GetRoot()->nActiveDepth, 0);
  EXPECT_EQ(OzmProfiler_GetConsole()->GetCurrent(), OzmProfiler_GetConsole()->GetRoot());
}

TEST_F(OzmRegionProfilerTest, ResetClearsTheFiguresAndKeepsTheTree)
{
  OzmProfileRegion_c oOuter("f", 1, "Outer"), oInner("f", 2, "Inner");
  OzmProfiler_Enter(&oOuter);
  OzmProfiler_Enter(&oInner);
  g_nNow += 40;
  OzmProfiler_Leave();
  OzmProfiler_Leave();
  OzmProfileNode_c *pOuterNode = OzmProfiler_GetConsole()->GetRoot()->lcChildren[0];

  OzmProfiler_GetConsole()->Reset();
  EXPECT_EQ(pOuterNode->nTotalMilliseconds, 0);
  EXPECT_EQ(pOuterNode->lcChildren[0]->nRunCount, 0);
  EXPECT_EQ(oOuter.nTotalMilliseconds, 40) << "records keep their figures";

  OzmProfiler_Enter(&oOuter);
  EXPECT_EQ(OzmProfiler_GetConsole()->GetCurrent(), pOuterNode) << "the same node again";
  g_nNow += 7;
  OzmProfiler_Leave();
  EXPECT_EQ(pOuterNode->nTotalMilliseconds, 7);
  EXPECT_EQ(OzmProfiler_GetConsole()->GetCurrent(), OzmProfiler_GetConsole()->GetRoot());

  // A region measured during the reset counts from the reset on.
  OzmProfiler_Enter(&oOuter);
  g_nNow += 100;
  OzmProfiler_GetConsole()->Reset();
  g_nNow += 3;
  OzmProfiler_Leave();
  EXPECT_EQ(pOuterNode->nTotalMilliseconds, 3);
}

// A record that goes away leaves the list and the tree: nothing reads it afterwards.
TEST_F(OzmRegionProfilerTest, RecordsThatGoAwayAreForgotten)
{
  OzmProfileRegion_c oKept("f", 1, "Kept");
  {
    OzmProfileRegion_c oGone("f", 2, "Gone");
    OzmProfiler_Enter(&oGone);
    g_nNow += 4;
    OzmProfiler_Leave();
    EXPECT_EQ(OzmProfiler_GetConsole()->GetRegionCount(), 2);
  }
  EXPECT_EQ(OzmProfiler_GetConsole()->GetRegionCount(), 1);
  OzmProfiler_Enter(nullptr);
  EXPECT_EQ(Printed(), "Profile[100%] 4 ms, #0, 0 ms/run\n"
                       "  [100%] 4 ms, #1, 4 ms/run\n"
                       "################\n"
                       "f:1:Kept: 0 ms, #0, 0 ms/#\n");
}
