// The engine's own test runner: its types at their fixed ids, runs of single tests and of all tests, the
// records, the report (a golden file of its bytes, line ends "\r\n") and the mends: a test that throws or
// fails fatally, tests deleted while queued or during a run, report paths that cannot be written.
//
// Regenerate the golden report after an intended change of the layout:
//   KAVRA3_UPDATE_GOLDEN=1 build/tests/test_OzmLib_4_ObjectModel --gtest_filter='*GoldenReport*'

#include "OzmRunnerTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <regex>
#include <stdexcept>

#include "2_Misc/OzmDebug.h"
#include "2_OzmVFS/OzmVFSTime.h"
#include "4_ObjectModel/OzmEvent.h"

namespace {

int g_nCalls = 0;

int32_t Passes(OzmTest_c *, OzmTestRunRecord *)
{
  ++g_nCalls;
  return eOzmTestResultPassed;
}
int32_t Fails(OzmTest_c *, OzmTestRunRecord *pRecord)
{
  ++g_nCalls;
  pRecord->cReason.Assign("expected <3> & got \"2\"");
  return eOzmTestResultFailed;
}
int32_t AnswersNotRun(OzmTest_c *, OzmTestRunRecord *)
{
  return eOzmTestResultNotRun;
}
int32_t AnswersError(OzmTest_c *, OzmTestRunRecord *)
{
  return eOzmTestResultError;
}
int32_t Throws(OzmTest_c *, OzmTestRunRecord *)
{
  throw std::runtime_error("out of range\nsecond line");
}
int32_t FailsFatally(OzmTest_c *, OzmTestRunRecord *)
{
  OZM_ERROR("4_ObjectModel\\OzmTestRunnerTest", "broken invariant %d", 42);
}
int32_t Measures(OzmTest_c *, OzmTestRunRecord *pRecord)
{
  pRecord->uAverageMicroseconds = 2500;
  return eOzmTestResultPassed;
}

OzmTest_c *g_pVictim = nullptr;
int32_t DeletesVictimAndSelf(OzmTest_c *pTest, OzmTestRunRecord *)
{
  ++g_nCalls;
  OzmObj_DeleteOzmObj(g_pVictim, 1);
  OzmObj_DeleteOzmObj(pTest, 1);
  return eOzmTestResultPassed;
}

void SetMember(OzmObj_c *pObj, int32_t *pFlag)
{
  *pFlag = 1;
  OzmObj_UpdateInternalData(pObj, nullptr);
}

} // namespace

class OzmTestRunnerTest : public OzmRunnerTest
{
protected:
  void SetUp() override
  {
    OzmRunnerTest::SetUp();
    g_nCalls = 0;
    RegisterAll();
    pRunner = OzmTestRunner_GetInstance();
    ASSERT_NE(pRunner, nullptr);
  }

  // Runs every test of the runner through isRunAll, as the main loop's step does.
  void RunAll()
  {
    pRunner->isRunAll = 1;
    ASSERT_TRUE(OzmTestRunner_RunQueuedTests());
    EXPECT_FALSE(OzmTestRunner_RunQueuedTests()) << "nothing left to do";
  }

  OzmTestRunner_c *pRunner = nullptr;
};

TEST_F(OzmRunnerTest, TypesTakeTheirFixedIdsAndShapes)
{
  RegisterAll();
  const std::vector<std::string> vGolden = OzmTest::EngineTypeNames();
  ASSERT_EQ(OzmObjType_GetCount(), OZMSTANDIN_LAST_ID + 1);
  for (int32_t nID : {30, 31, 142, 143, 319, 320, 321, 322, 328, 329, 330}) {
    SCOPED_TRACE(nID);
    EXPECT_EQ(NameOf((uint16_t)nID), vGolden[nID]);
    EXPECT_EQ(NameOf(OzmObjType_GetObjType((uint16_t)nID)->GetBaseTypeID()),
              OzmObjTypeStandIn_Find(nID)->szBaseName);
  }

  const OzmObjType_c *pResult = TypeNamed("OzmTestResult");
  EXPECT_EQ(NameOf(pResult->GetBaseTypeID()), "OzmEnum32");
  ASSERT_EQ(pResult->GetEnumValueCount(), 3);
  const int64_t aValues[] = {0, 2, 3};
  const char *aszNames[] = {"NotRun", "Failed", "Passed"};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(pResult->GetEnumValue(i).nInternalValue, aValues[i]);
    EXPECT_STREQ(pResult->GetEnumValue(i).szInternalValueString, aszNames[i]);
  }

  for (const char *szType : {"OzmTest", "OzmBenchmarkTest", "OzmTestRunner"}) {
    SCOPED_TRACE(szType);
    const OzmObjType_c *pType = TypeNamed(szType);
    EXPECT_STREQ(pType->GetCategoryName(), "ProxyLib");
    EXPECT_FALSE(pType->CanChangeParent());
    EXPECT_FALSE(pType->ImplementsInterface("IStandAloneSerializableObject"));
    EXPECT_EQ(pType->IsSingleton(), std::string(szType) == "OzmTestRunner");
  }
  EXPECT_TRUE(TypeNamed("OzmObj")->ImplementsInterface("IStandAloneSerializableObject"));
  EXPECT_EQ(NameOf(TypeNamed("OzmBenchmarkTest")->GetBaseTypeID()), "OzmTest");

  const std::vector<std::string> vTest = {
      "Group OzmString 2049 Data \"Group\"",
      "Name OzmString 2049 Data \"Name\"",
      "LastRunResult OzmTestResult 2049 Data \"Last run result\"",
      "LastRunReasonFailed OzmString 2049 Data \"Last run reason failed\"",
      "LastRunElapsedMilliseconds N32 2049 Data \"Last run elapsed milliseconds\"",
      "LastRunTimestamp OzmString 2049 Data \"Timestamp of last run\"",
      "Run ActionBOOL 2 Data \"Run\""};
  EXPECT_EQ(OwnMembers("OzmTest"), vTest);
  const std::vector<std::string> vBenchmark = {
      "BechmarkDomainSize N32 0 Data \"Benchmark domain size\"", "BechmarkRuns N32 0 Data \"Number of runs\"",
      "BechmarkAverageMicroSeconds U64 2049 Data \"Benchmark average (microseconds)\""};
  EXPECT_EQ(OwnMembers("OzmBenchmarkTest"), vBenchmark);
  const std::vector<std::string> vRunner = {
      "Tests OzmStrongObjRefGrowingList 809 Data \"Tests\"",
      "RunAll ActionBOOL 2 Data \"Run all tests\"",
      "WriteReport ActionBOOL 2 Data \"Write report\"",
      "TestReportFileName OzmString 0 Data \"Test report file name\"",
      "LastRunAllResult OzmTestResult 2049 Data \"Last run all result\"",
      "LastRunAllElapsedMilliseconds N32 2049 Data \"Last run all elapsed milliseconds\""};
  EXPECT_EQ(OwnMembers("OzmTestRunner"), vRunner);
  const OzmSubObjType_c *pTests = TypeNamed("OzmTestRunner")->FindSubObjByName("lpcTests");
  EXPECT_EQ(pTests->GetTypeContext()->GetRequiredObjType(), OzmTest_c::GetStaticOzmObjType());
  EXPECT_EQ(pTests->GetOffset(),
            (int64_t)((char *)&OzmTestRunner_GetInstance()->lpcTests - (char *)OzmTestRunner_GetInstance()));
}

TEST_F(OzmTestRunnerTest, RunnerLivesUnderTheThreadObjectWithTheBasicTestFirst)
{
  EXPECT_EQ(pRunner->GetOzmObjID(), OZMTESTRUNNER_OBJ_ID);
  ASSERT_NE(pRunner->GetParentObj(), nullptr);
  EXPECT_EQ(pRunner->GetParentObj()->GetOzmObjID(), OZMTESTRUNNER_THREAD_OBJ_ID);
  EXPECT_EQ(pRunner->lpcTests.GetOwnerObj(), pRunner);
  ASSERT_EQ(OzmTestRunner_GetTestCount(), 1);
  OzmTest_c *pBasic = OzmTestRunner_GetTest(0);
  EXPECT_EQ(Text(pBasic->cGroup), "TestFramework");
  EXPECT_EQ(Text(pBasic->cName), "Basic");
  EXPECT_EQ(pBasic->GetParentObj(), pRunner);
  EXPECT_EQ(pBasic->GetContainerList(), &pRunner->lpcTests);
  OzmString_c cDisplay;
  pBasic->GetTypeDisplayName(&cDisplay);
  EXPECT_EQ(Text(cDisplay), "TestFramework/Basic");

  RunAll();
  EXPECT_EQ(pBasic->oRecord.eResult, eOzmTestResultPassed);
  EXPECT_TRUE(OzmTestRunner_AllPassed());

  // Deleting the runner takes its tests with it and leaves no instance behind.
  OzmObj_DeleteOzmObj(pRunner, 1);
  EXPECT_EQ(OzmTestRunner_GetInstance(), nullptr);
  EXPECT_EQ(OzmTest_RegisterUnitTest("Late", "Test", &Passes), nullptr);
  EXPECT_FALSE(OzmTestRunner_RunQueuedTests());
}

TEST_F(OzmRunnerTest, WithoutThreadObjectTheRunnerIsARoot)
{
  RegisterUpToTheTests(false);
  RegisterFromTheTests();
  ASSERT_NE(OzmTestRunner_GetInstance(), nullptr);
  EXPECT_EQ(OzmTestRunner_GetInstance()->GetParentObj(), nullptr);
  EXPECT_EQ(OzmTestRunner_GetTestCount(), 1);
}

TEST_F(OzmRunnerTest, WithoutObjectTableThereIsNoRunnerAndNoTest)
{
  RegisterUpToTheTests(false);
  OzmObjList_DestroyThreadTable();
  RegisterFromTheTests();
  EXPECT_EQ(OzmTestRunner_GetInstance(), nullptr);
  EXPECT_EQ(OzmTest_RegisterUnitTest("G", "T", &Passes), nullptr);
  EXPECT_FALSE(OzmTestRunner_WriteReport());
  OzmObjList_CreateThreadTable(c_nThreadID);
}

TEST_F(OzmTestRunnerTest, RunAllSetsTheTotalsFromEveryTest)
{
  struct Case
  {
    const char *szName;
    OzmTestFunction pSecond;
    int32_t eSecond;
    int32_t eExpected;
  };
  const Case lCases[] = {
      {"all pass", &Passes, eOzmTestResultPassed, eOzmTestResultPassed},
      {"one fails", &Fails, eOzmTestResultFailed, eOzmTestResultFailed},
      {"one not run", &AnswersNotRun, eOzmTestResultNotRun, eOzmTestResultFailed},
      {"one error", &AnswersError, eOzmTestResultError, eOzmTestResultFailed},
  };
  OzmTest_c *pFirst = OzmTest_RegisterUnitTest("G", "First", &Passes);
  OzmTest_c *pSecond = OzmTest_RegisterUnitTest("G", "Second", &Passes);
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    pSecond->pTestFunction = c.pSecond;
    pFirst->oRecord.nElapsedMilliseconds = 999; // cleared by the run
    RunAll();
    EXPECT_EQ(pRunner->eLastRunAllResult, c.eExpected);
    EXPECT_EQ(pSecond->oRecord.eResult, c.eSecond);
    int32_t nSum = 0;
    for (int32_t i = 0; i < OzmTestRunner_GetTestCount(); ++i)
      nSum += OzmTestRunner_GetTest(i)->oRecord.nElapsedMilliseconds;
    EXPECT_EQ(pRunner->nLastRunAllElapsedMilliseconds, nSum);
    EXPECT_EQ(pRunner->isRunAll, 0);
  }
}

TEST_F(OzmTestRunnerTest, ARunActionQueuesTheTestAndTwiceRunsItTwice)
{
  OzmTest_c *pTest = OzmTest_RegisterUnitTest("G", "Single", &Passes);
  ASSERT_NE(pTest, nullptr);
  EXPECT_FALSE(OzmTestRunner_RunQueuedTests());
  SetMember(pTest, &pTest->isRun);
  SetMember(pTest, &pTest->isRun);
  EXPECT_EQ(pTest->isRun, 0);
  EXPECT_EQ(OzmTestRunner_GetQueuedCount(), 2);
  EXPECT_TRUE(OzmTestRunner_RunQueuedTests());
  EXPECT_EQ(g_nCalls, 2);
  EXPECT_EQ(OzmTestRunner_GetQueuedCount(), 0);
  EXPECT_EQ(pRunner->eLastRunAllResult, eOzmTestResultNotRun) << "single runs leave the totals";
  EXPECT_EQ(pTest->oRecord.eResult, eOzmTestResultPassed);
}

TEST_F(OzmTestRunnerTest, RunsStampTheRecordAndBenchmarksAddTheirFigures)
{
  OzmTest_c *pUnit = OzmTest_RegisterUnitTest("G", "Unit", &Fails);
  OzmTest_c *pBench = OzmTest_RegisterBenchmark("G", "Bench", &Measures, 20, 1);
  ASSERT_NE(pBench, nullptr);
  auto *pBenchmark = dynamic_cast<OzmBenchmarkTest_c *>(pBench);
  ASSERT_NE(pBenchmark, nullptr);
  EXPECT_EQ(pBenchmark->nBechmarkRuns, 20);
  EXPECT_EQ(pBenchmark->nBechmarkDomainSize, 1);
  OzmBenchmarkTest_c *pDefaults = static_cast<OzmBenchmarkTest_c *>(
      OzmObj_Create(nullptr, OzmBenchmarkTest_c::GetStaticOzmObjType(), {.isNotify = false}));
  EXPECT_EQ(pDefaults->nBechmarkRuns, 10);
  EXPECT_EQ(pDefaults->nBechmarkDomainSize, 128);
  OzmObj_DeleteOzmObj(pDefaults, 0);

  pUnit->oRecord.SetProperty("Stale", "gone after the next run");
  SetMember(pUnit, &pUnit->isRun);
  SetMember(pBench, &pBench->isRun);
  OzmTestRunner_RunQueuedTests();

  EXPECT_EQ(pUnit->oRecord.eResult, eOzmTestResultFailed);
  EXPECT_EQ(Text(pUnit->oRecord.cReason), "expected <3> & got \"2\"");
  EXPECT_TRUE(std::regex_match(Text(pUnit->oRecord.cTimestamp),
                               std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}")));
  ASSERT_EQ(pUnit->oRecord.GetPropertyCount(), 1);
  EXPECT_EQ(Text(*pUnit->oRecord.FindProperty("Ozm test type")), "Unit");

  EXPECT_EQ(pBenchmark->nBechmarkAverageMicroSeconds, 2500u);
  EXPECT_EQ(Text(*pBench->oRecord.FindProperty("Ozm test type")), "Benchmark");
  EXPECT_EQ(Text(*pBench->oRecord.FindProperty("Number of benchmark runs")), "20");
  EXPECT_EQ(Text(*pBench->oRecord.FindProperty("Benchmark domain size")), "1");

  OzmString_c cText;
  OzmTest_FormatTimestamp(&cText, OzmDateTime(2024, 0, 0, 5, 6, 7, 0));
  EXPECT_EQ(Text(cText), "2024-01-01T05:06:07");
}

// A test that throws, fails fatally or has no function ends with result 1 and the reason; the next test
// still runs.
TEST_F(OzmTestRunnerTest, FailuresInsideATestStayWithThatTest)
{
  struct Case
  {
    const char *szName;
    OzmTestFunction pFunction;
    const char *szReasonPattern;
  };
  const Case lCases[] = {
      {"exception", &Throws, "Exception: out of range second line"},
      {"fatal error", &FailsFatally,
       "Fatal error: (.* )?Error occured at 4_ObjectModel\\\\OzmTestRunnerTest:[0-9]+: broken invariant 42"},
      {"no function", nullptr, "No test function"},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmTest_c *pBad = OzmTest_RegisterUnitTest("Bad", c.szName, c.pFunction);
    OzmTest_c *pAfter = OzmTest_RegisterUnitTest("Good", "After", &Passes);
    SetMember(pBad, &pBad->isRun);
    SetMember(pAfter, &pAfter->isRun);
    OzmTestRunner_RunQueuedTests();
    EXPECT_EQ(pBad->oRecord.eResult, eOzmTestResultError);
    EXPECT_TRUE(std::regex_match(Text(pBad->oRecord.cReason), std::regex(c.szReasonPattern)))
        << Text(pBad->oRecord.cReason);
    EXPECT_EQ(pAfter->oRecord.eResult, eOzmTestResultPassed);
  }
}

// Queued tests that are deleted before or during the run are skipped; nothing runs through a stale pointer.
TEST_F(OzmTestRunnerTest, DeletedTestsAreNotRun)
{
  OzmTest_c *pGone = OzmTest_RegisterUnitTest("G", "Gone", &Passes);
  SetMember(pGone, &pGone->isRun);
  OzmObj_DeleteOzmObj(pGone, 1);
  EXPECT_EQ(OzmTestRunner_GetQueuedCount(), 0);

  OzmTest_c *pKiller = OzmTest_RegisterUnitTest("G", "Killer", &DeletesVictimAndSelf);
  g_pVictim = OzmTest_RegisterUnitTest("G", "Victim", &Passes);
  SetMember(pKiller, &pKiller->isRun);
  SetMember(g_pVictim, &g_pVictim->isRun);
  SetMember(pKiller, &pKiller->isRun);
  EXPECT_TRUE(OzmTestRunner_RunQueuedTests());
  EXPECT_EQ(g_nCalls, 1) << "the victim and the second turn of the killer are skipped";
  EXPECT_EQ(OzmTestRunner_GetTestCount(), 1);

  // The same inside a run of all tests, which keeps its totals.
  pKiller = OzmTest_RegisterUnitTest("G", "Killer", &DeletesVictimAndSelf);
  g_pVictim = OzmTest_RegisterUnitTest("G", "Victim", &Passes);
  g_nCalls = 0;
  RunAll();
  EXPECT_EQ(g_nCalls, 1);
  EXPECT_EQ(pRunner->eLastRunAllResult, eOzmTestResultPassed);
}

TEST_F(OzmTestRunnerTest, ObjectModelSelfTestsRegisterAndPass)
{
  OzmTest_RegisterObjModelTests();
  ASSERT_EQ(OzmTestRunner_GetTestCount(), 3);
  EXPECT_EQ(Text(OzmTestRunner_GetTest(1)->cGroup), "OzmInteger");
  EXPECT_EQ(Text(OzmTestRunner_GetTest(1)->cName), "ObfuscateTest");
  EXPECT_EQ(Text(OzmTestRunner_GetTest(2)->cGroup), "OzmTime");
  EXPECT_EQ(Text(OzmTestRunner_GetTest(2)->cName), "Test");
  RunAll();
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_EQ(OzmTestRunner_GetTest(i)->oRecord.eResult, eOzmTestResultPassed)
        << Text(OzmTestRunner_GetTest(i)->oRecord.cReason);
  EXPECT_TRUE(OzmTestRunner_AllPassed());
}

TEST_F(OzmTestRunnerTest, RenderingCallbacksAnswerForTheTest)
{
  OzmTest_c *pTest = OzmTestRunner_GetTest(0);
  OzmTestRunRecord oRecord;
  EXPECT_EQ(OzmTest_Render(pTest, nullptr, &oRecord), eOzmTestResultError);
  EXPECT_EQ(Text(oRecord.cReason), "Rendering callback not registered");
  EXPECT_EQ(OzmTest_CompareRendering(pTest, &oRecord), eOzmTestResultError);
  EXPECT_EQ(Text(oRecord.cReason), "Compare rendering callback not registered");

  OzmTest_SetRenderingCallback([](void *pTarget, OzmTestRunRecord *) { return pTarget ? 3 : 2; });
  OzmTest_SetCompareRenderingCallback(
      [](OzmTest_c *, int32_t nValue, OzmTestRunRecord *, void *) { return nValue == 0 ? 3 : 2; });
  int nTarget = 0;
  EXPECT_EQ(OzmTest_Render(pTest, &nTarget, &oRecord), eOzmTestResultPassed);
  EXPECT_EQ(OzmTest_CompareRendering(pTest, &oRecord), eOzmTestResultPassed);
  EXPECT_EQ(OzmTest_CompareRendering(pTest, 7, &oRecord, nullptr), eOzmTestResultFailed);

  const std::string sText = FatalText([] { OzmTest_SetRenderingCallback(nullptr); });
  EXPECT_NE(sText.find("Error occured at 0_Test\\OzmTest:207"), std::string::npos) << sText;
  EXPECT_NE(sText.find("Callback already registered, can only handle one."), std::string::npos);
  EXPECT_NE(FatalText([] { OzmTest_SetCompareRenderingCallback(nullptr); }).find("0_Test\\OzmTest:223"),
            std::string::npos);
}

TEST(OzmTestRunRecord, PropertiesKeepByteOrderAndBuildInfoFillsFour)
{
  OzmTestRunRecord oRecord;
  for (const char *szName : {"b", "ab", "a", "B", "a"})
    oRecord.SetProperty(szName, szName);
  oRecord.SetProperty("ab", "replaced");
  std::vector<std::string> v;
  for (int32_t i = 0; i < oRecord.GetPropertyCount(); ++i)
    v.push_back(std::string(oRecord.GetProperty(i).cName.GetNonNullBuffer()) + "=" +
                oRecord.GetProperty(i).cValue.GetNonNullBuffer());
  EXPECT_EQ(v, (std::vector<std::string>{"B=B", "a=a", "ab=replaced", "b=b"}));

  OzmTestRunRecord oCopy(oRecord);
  oRecord.Clear();
  EXPECT_EQ(oRecord.GetPropertyCount(), 0);
  EXPECT_EQ(oCopy.GetPropertyCount(), 4);

  OzmBuildInfo_c oInfo;
  const std::string sLong(5000, 'u');
  oInfo.Set("g++", 12, sLong.c_str(), std::string(300, 't').c_str(), nullptr, 1, 0, 1, 0);
  EXPECT_EQ(strlen(oInfo.szCompilationUnit), 4096u);
  EXPECT_EQ(strlen(oInfo.szBuildTime), 128u);
  EXPECT_STREQ(oInfo.szBuildDate, "");
  oRecord.SetBuildInfo(oInfo);
  EXPECT_EQ(oRecord.GetPropertyCount(), 4);
  EXPECT_STREQ(oRecord.FindProperty("Compiler")->GetNonNullBuffer(), "g++ 12");
  EXPECT_EQ(oRecord.FindProperty("Compilation unit")->GetSize(), 4096);
  EXPECT_STREQ(oRecord.FindProperty("Build type")->GetNonNullBuffer(), "Release");
  EXPECT_STREQ(oRecord.FindProperty("Architecture")->GetNonNullBuffer(), "X86-64, AVX2");
  oInfo.Set("cl", 1900, "u", "", "", 0, 1, 0, 1);
  oRecord.SetBuildInfo(oInfo);
  EXPECT_STREQ(oRecord.FindProperty("Build type")->GetNonNullBuffer(), "Debug");
  EXPECT_STREQ(oRecord.FindProperty("Architecture")->GetNonNullBuffer(), "X86-32, AVX");
}

// ---------------------------------------------------------------------------------------------------
// Report

TEST_F(OzmTestRunnerTest, GoldenReportBytes)
{
  // Groups "B" and "A" (sorted into suites 0 "A", 1 "B"), two tests of one group with the earlier start
  // second, a failure with characters to escape, an error, a benchmark, and a test that has not run.
  OzmTest_c *pB = OzmTest_RegisterUnitTest("B", "Later", &Passes);
  OzmTest_c *pA1 = OzmTest_RegisterUnitTest("A", "Failing", &Fails);
  OzmTest_c *pA2 = OzmTest_RegisterBenchmark("A", "Bench", &Measures, 20, 1);
  OzmTest_c *pA3 = OzmTest_RegisterUnitTest("A", "Erring", &AnswersError);
  OzmTest_RegisterUnitTest("C", "NeverRun", &Passes);
  for (OzmTest_c *pTest : {pB, pA1, pA2, pA3})
    SetMember(pTest, &pTest->isRun);
  OzmTestRunner_RunQueuedTests();
  // Fixed figures where the run has the clock's.
  struct Fix
  {
    OzmTest_c *pTest;
    const char *szTimestamp;
    int32_t nElapsed;
  };
  for (const Fix &f : {Fix{pB, "2024-03-01T10:00:00", 250}, Fix{pA1, "2024-03-01T10:00:05", 1500},
                       Fix{pA2, "2024-03-01T09:59:59", 50}, Fix{pA3, "2024-03-01T10:00:07", 0}}) {
    f.pTest->oRecord.cTimestamp.Assign(f.szTimestamp);
    f.pTest->oRecord.nElapsedMilliseconds = f.nElapsed;
  }
  pA1->cClassName.Assign("Ozm::Class<T>");

  const std::string sPath = OzmTest::MakeTempFolder("report") + "/report.xml";
  pRunner->cTestReportFileName.Assign(sPath.c_str());
  SetMember(pRunner, &pRunner->isWriteReport);
  EXPECT_EQ(pRunner->isWriteReport, 0);
  const std::string sWritten = OzmTest::ReadFile(sPath);
  const std::string sGoldenPath = OzmTest::DataPath("4_ObjectModel/TestReport.xml");
  if (const char *szUpdate = getenv("KAVRA3_UPDATE_GOLDEN"); szUpdate && *szUpdate == '1')
    OzmTest::WriteFile(sGoldenPath, sWritten);
  EXPECT_EQ(sWritten, OzmTest::ReadFile(sGoldenPath));
  EXPECT_EQ(sWritten.find("\n"), sWritten.find("\r\n") + 1) << "line ends are \\r\\n";
}

TEST_F(OzmTestRunnerTest, ReportEdgesAndPaths)
{
  // Nothing has run: only the frame.
  OzmString_c cText;
  OzmTestReport_BuildXML(&cText, nullptr, 0, 0, 0, 0, 0);
  EXPECT_EQ(Text(cText), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<testsuites tests=\"0\" errors=\"0\" disabled=\"0\" time=\"0\">\n</testsuites>\n");

  // A record that has not run is listed as skipped when handed over.
  OzmTest_c *pTest = OzmTestRunner_GetTest(0);
  OzmTestRunRecord oRecord(pTest->oRecord);
  OzmTestReport_BuildXML(&cText, &oRecord, 1, 0, 0, 1, 0);
  EXPECT_NE(Text(cText).find("    \t<skipped/>\n"), std::string::npos) << Text(cText);
  EXPECT_NE(Text(cText).find("disabled=\"1\""), std::string::npos);

  RunAll();
  const std::string sFolder = OzmTest::MakeTempFolder("paths");
  struct Case
  {
    const char *szName;
    std::string sPath;
    bool isWritten;
  };
  const Case lCases[] = {
      {"empty name", "", false},
      {"missing folder", sFolder + "/no/such/folder/report.xml", false},
      {"a folder", sFolder, false},
      {"a plain file", sFolder + "/r.xml", true},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    pRunner->cTestReportFileName.Assign(c.sPath.c_str());
    EXPECT_EQ(OzmTestRunner_WriteReport(), c.isWritten);
  }
  OzmTestRunner_SetReportFileName((sFolder + "/set.xml").c_str());
  EXPECT_EQ(Text(pRunner->cTestReportFileName), sFolder + "/set.xml");
}
