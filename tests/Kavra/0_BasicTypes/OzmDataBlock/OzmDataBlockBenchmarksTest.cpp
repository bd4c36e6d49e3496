// The conversion benchmarks in the engine's test runner: their names, order, group, runs and domain, and
// runs that pass whatever the timing, with the build description and the run count taken from the test.
#include "OzmLib/4_ObjectModel/OzmRunnerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

void OzmDataBlock_RegisterBenchmarks();

namespace {

class OzmDataBlockBenchmarksTest : public OzmRunnerTest
{
protected:
  void SetUp() override
  {
    OzmRunnerTest::SetUp();
    RegisterAll();
    ASSERT_NE(OzmTestRunner_GetInstance(), nullptr);
  }

  // The benchmarks of the group, in the runner's order.
  static std::vector<OzmBenchmarkTest_c *> Benchmarks()
  {
    std::vector<OzmBenchmarkTest_c *> l;
    OzmStrongObjRefList_c &rTests = OzmTestRunner_GetInstance()->lpcTests;
    for (int32_t i = 0; i < rTests.GetNumObjs(); ++i) {
      auto *p = dynamic_cast<OzmBenchmarkTest_c *>(rTests.GetObjAt(i));
      if (p && std::string(p->cGroup.GetNonNullBuffer()) == "OzmDataBlock_Benchmarks") l.push_back(p);
    }
    return l;
  }
};

} // namespace

TEST_F(OzmDataBlockBenchmarksTest, EightBenchmarksRegisterInTheirOrder)
{
  OzmDataBlock_RegisterBenchmarks();
  const char *const aszNames[] = {"Convert_R32_U8_useNoValue",     "Convert_U8_R32_useNoValue",
                                  "Convert_R32_R64_useNoValue",    "Convert_R64_R32_useNoValue",
                                  "Convert_R32_U8_ignoreNoValue",  "Convert_R32_R64_ignoreNoValue",
                                  "Convert_R64_R32_ignoreNoValue", "Convert_U8_R32_ignoreNoValue"};
  const std::vector<OzmBenchmarkTest_c *> l = Benchmarks();
  ASSERT_EQ(l.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_STREQ(l[i]->cName.GetNonNullBuffer(), aszNames[i]);
    EXPECT_EQ(l[i]->nBechmarkRuns, 10);
    EXPECT_EQ(l[i]->nBechmarkDomainSize, 16384);
  }
}

TEST_F(OzmDataBlockBenchmarksTest, EveryBenchmarkPassesAndReportsItsBuild)
{
  OzmDataBlock_RegisterBenchmarks();
  for (OzmBenchmarkTest_c *p : Benchmarks()) {
    SCOPED_TRACE(p->cName.GetNonNullBuffer());
    p->nBechmarkRuns = 2;
    p->Run();
    EXPECT_EQ(p->oRecord.eResult, eOzmTestResultPassed);
    ASSERT_NE(p->oRecord.FindProperty("Compilation unit"), nullptr);
    EXPECT_STREQ(p->oRecord.FindProperty("Compilation unit")->GetNonNullBuffer(),
                 "0_BasicTypes\\OzmDataBlock");
    EXPECT_STREQ(p->oRecord.FindProperty("Number of benchmark runs")->GetNonNullBuffer(), "2");
    // An empty domain runs empty conversions; no run at all reports 0.
    p->nBechmarkDomainSize = 0;
    p->Run();
    EXPECT_EQ(p->oRecord.eResult, eOzmTestResultPassed);
    p->nBechmarkDomainSize = 64;
    p->nBechmarkRuns = 0;
    p->Run();
    EXPECT_EQ(p->oRecord.eResult, eOzmTestResultPassed);
    EXPECT_EQ(p->nBechmarkAverageMicroSeconds, 0u);
  }
}
