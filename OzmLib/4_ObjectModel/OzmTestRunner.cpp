#include "4_ObjectModel/OzmTestRunner.h"

#include <cstddef>

#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmMem.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

OzmTestRunner_c *g_pRunner = nullptr;

// The queue outlives every test in practice; the flag keeps a test destroyed during process exit away
// from a queue that is already gone.
bool g_isQueueAlive = false;
struct Queue_s
{
  Queue_s() { g_isQueueAlive = true; }
  ~Queue_s() { g_isQueueAlive = false; }
  OzmTestList_t lcTests{"OzmTestRunner_c::_lpcQueuedTestsToRun"};
};
Queue_s g_oQueue;

// The member context of lpcTests; its type id is known at registration.
OzmSubObjTypeContextObjRef_c g_oTestsContext(0, 1);

int32_t BasicTest(OzmTest_c *, OzmTestRunRecord *)
{
  return eOzmTestResultPassed;
}

bool IsLive(const OzmObj_c *pObj)
{
  return pObj && !(pObj->uFlags & OZMOBJ_DELETING);
}

OzmTest_c *AsTest(OzmObj_c *pObj)
{
  return pObj && OzmObj_IsKindOf(pObj, OzmTest_c::GetStaticOzmObjType()) ? static_cast<OzmTest_c *>(pObj)
                                                                         : nullptr;
}

void OnRunnerEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *pRunner = static_cast<OzmTestRunner_c *>(pObj);
  g_pRunner = pRunner;
  pRunner->lpcTests.SetOwner(pRunner);
  pRunner->eLastRunAllResult = eOzmTestResultNotRun;
  pRunner->nLastRunAllElapsedMilliseconds = 0;
}

void OnRunnerUpdateInternalData(OzmObj_c *pObj, OzmEC_c *)
{
  auto *pRunner = static_cast<OzmTestRunner_c *>(pObj);
  if (!pRunner->isWriteReport) return;
  pRunner->isWriteReport = 0;
  OzmTestRunner_WriteReport();
}

void AddRunnerMember(const char *szKind, size_t nOffset, const char *szName, const char *szDisplayName,
                     const char *szDescription, int32_t nFlags, OzmSubObjTypeContext_c *pContext)
{
  OzmObjType_AddSubObj("OzmTestRunner", szKind, (int32_t)nOffset, szName, szDisplayName, szDescription,
                       nFlags, "Data", pContext, nullptr);
}

// --- The report ----------------------------------------------------------------------------------------

void AddEscaped(OzmString_c *pText, const OzmString_c &rValue)
{
  const char *p = rValue.GetNonNullBuffer();
  const char *pRun = p;
  for (; *p; ++p) {
    const char *szEntity = *p == '&'   ? "&amp;"
                           : *p == '<' ? "&lt;"
                           : *p == '>' ? "&gt;"
                           : *p == '"' ? "&quot;"
                                       : nullptr;
    if (!szEntity) continue;
    if (p > pRun) pText->Add(pRun, (int)(p - pRun));
    pText->Add(szEntity);
    pRun = p + 1;
  }
  if (p > pRun) pText->Add(pRun, (int)(p - pRun));
}

void AddSeconds(OzmString_c *pText, double dSeconds)
{
  pText->Add(dSeconds, -1);
}

const OzmString_c &GroupOf(const OzmTestRunRecord &rRecord)
{
  static const OzmString_c s_cEmpty;
  return rRecord.pOwner ? rRecord.pOwner->cGroup : s_cEmpty;
}

class OzmTestSuiteWriter_c
{
public:
  OzmTestSuiteWriter_c(const OzmString_c &rName, int32_t nID) : m_cName(rName), m_nID(nID) {}

  const OzmString_c &GetName() const { return m_cName; }

  void AddTestCase(const OzmTestRunRecord &rRecord)
  {
    // Properties: the first value of a name stays.
    for (int32_t i = 0; i < rRecord.GetPropertyCount(); ++i) {
      const OzmTestProperty_s &rProperty = rRecord.GetProperty(i);
      if (!m_oProperties.FindProperty(rProperty.cName.GetNonNullBuffer()))
        m_oProperties.SetProperty(rProperty.cName, rProperty.cValue);
    }
    // The earliest start time of the suite.
    if (m_cTimestamp.IsEmpty() || rRecord.cTimestamp.Compare(m_cTimestamp) < 0)
      m_cTimestamp = rRecord.cTimestamp;
    if (rRecord.eResult == eOzmTestResultNotRun) ++m_nNotRun;
    if (rRecord.eResult == eOzmTestResultFailed) ++m_nFailed;
    if (rRecord.eResult == eOzmTestResultPassed) ++m_nPassed;
    m_nTotalMilliseconds += rRecord.nElapsedMilliseconds;
    // A benchmark reports its time per iteration.
    const double dSeconds = rRecord.uAverageMicroseconds ? (double)rRecord.uAverageMicroseconds / 1000000.0
                                                         : (double)rRecord.nElapsedMilliseconds / 1000.0;

    static const OzmString_c s_cEmpty;
    const OzmTest_c *pTest = rRecord.pOwner;
    m_cCases.Add("    <testcase name=\"");
    AddEscaped(&m_cCases, pTest ? pTest->cName : s_cEmpty);
    m_cCases.Add("\"\n              classname=\"");
    AddEscaped(&m_cCases, pTest ? pTest->cClassName : s_cEmpty);
    m_cCases.Add("\"\n              time=\"");
    AddSeconds(&m_cCases, dSeconds);
    m_cCases.Add("\">\n");
    switch (rRecord.eResult) {
    case eOzmTestResultNotRun:
      m_cCases.Add("    \t<skipped/>\n");
      break;
    case eOzmTestResultError:
      m_cCases.Add("    \t<error/>\n");
      break;
    case eOzmTestResultFailed:
      m_cCases.Add("    \t<failure message=\"");
      AddEscaped(&m_cCases, rRecord.cReason);
      m_cCases.Add("\"/>\n");
      break;
    default:
      break;
    }
    m_cCases.Add("    </testcase>\n");
  }

  void Finish(OzmString_c *pText) const
  {
    OzmString_c cIndent;
    OzmTestReport_Indent(&cIndent, 1);
    pText->Add(cIndent);
    pText->Add("<testsuite name=\"");
    AddEscaped(pText, m_cName);
    pText->Add("\"\n");
    const char *szAttribute = "             "; // two blanks, then eleven
    pText->Add(szAttribute);
    pText->Add("tests=\"");
    pText->Add(m_nNotRun + m_nPassed + m_nFailed);
    pText->Add("\"\n");
    pText->Add(szAttribute);
    pText->Add("failures=\"");
    pText->Add(m_nFailed);
    pText->Add("\"\n");
    pText->Add(szAttribute);
    pText->Add("time=\"");
    AddSeconds(pText, (double)m_nTotalMilliseconds / 1000.0);
    pText->Add("\"\n");
    pText->Add(szAttribute);
    pText->Add("id=\"");
    pText->Add(m_nID);
    pText->Add("\"\n");
    pText->Add(szAttribute);
    pText->Add("timestamp=\"");
    AddEscaped(pText, m_cTimestamp);
    pText->Add("\">\n");
    if (m_oProperties.GetPropertyCount()) {
      pText->Add("    <properties>\n");
      for (int32_t i = 0; i < m_oProperties.GetPropertyCount(); ++i) {
        const OzmTestProperty_s &rProperty = m_oProperties.GetProperty(i);
        pText->Add("      <property name=\"");
        AddEscaped(pText, rProperty.cName);
        pText->Add("\" value=\"");
        AddEscaped(pText, rProperty.cValue);
        pText->Add("\" />\n");
      }
      pText->Add("    </properties>\n");
    }
    pText->Add(m_cCases);
    pText->Add(cIndent);
    pText->Add("</testsuite>\n");
  }

private:
  OzmString_c m_cName;
  int32_t m_nID;
  OzmTestRunRecord m_oProperties; // its property map only
  OzmString_c m_cTimestamp;
  int32_t m_nNotRun = 0, m_nPassed = 0, m_nFailed = 0;
  int64_t m_nTotalMilliseconds = 0;
  OzmString_c m_cCases;
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// The runner

OzmTestRunner_c::OzmTestRunner_c()
{
  lpcTests.SetOwner(this);
}

OzmTestRunner_c::~OzmTestRunner_c()
{
  if (g_pRunner == this) g_pRunner = nullptr;
}

OzmTestRunner_c *OzmTestRunner_GetInstance()
{
  return IsLive(g_pRunner) ? g_pRunner : nullptr;
}

void OzmTestRunner_RegisterType()
{
  const uint16_t uRunner = OzmObj_RegisterClass<OzmTestRunner_c, OzmObj_c>(
      "OzmTestRunner", "OzmObj", "Test runner", "Test runners", "This is the internal Kavra test runner",
      "ProxyLib");
  OzmObjType_c *pRunnerType = OzmObjType_GetObjType(uRunner);
  pRunnerType->SetSingleton(1);
  pRunnerType->SetChangeParent(0);
  pRunnerType->RemoveImplementedInterface("IStandAloneSerializableObject");

  g_oTestsContext.uRequiredObjType = OzmTest_c::GetStaticOzmObjType();
  g_oTestsContext.isAllowDerived = 1;
  AddRunnerMember("OzmStrongObjRefGrowingList", offsetof(OzmTestRunner_c, lpcTests), "lpcTests", "Tests",
                  "The collection of tests that can be run", 809, &g_oTestsContext);
  AddRunnerMember("ActionBOOL", offsetof(OzmTestRunner_c, isRunAll), "isRunAll", "Run all tests",
                  "Run all tests", 2, nullptr);
  AddRunnerMember("ActionBOOL", offsetof(OzmTestRunner_c, isWriteReport), "isWriteReport", "Write report",
                  "Write a xUnit xml-report of the results of all tests that have been run", 2, nullptr);
  AddRunnerMember("OzmString", offsetof(OzmTestRunner_c, cTestReportFileName), "cTestReportFileName",
                  "Test report file name", "Test report file name (in xUnit XML format)", 0, nullptr);
  AddRunnerMember("OzmTestResult", offsetof(OzmTestRunner_c, eLastRunAllResult), "eLastRunAllResult",
                  "Last run all result", "The result of the last time running all of the tests", 2049,
                  nullptr);
  AddRunnerMember("N32", offsetof(OzmTestRunner_c, nLastRunAllElapsedMilliseconds),
                  "nLastRunAllElapsedMilliseconds", "Last run all elapsed milliseconds",
                  "The time (ms) it took for the last run of all of the tests", 2049, nullptr);

  OzmObjType_SetEventHandlerByID(uRunner, OzmECEndCreate_c::GetEventType(), &OnRunnerEndCreate);
  OzmObjType_SetEventHandlerByID(uRunner, OzmECUpdateInternalData_c::GetEventType(),
                                 &OnRunnerUpdateInternalData);

  // The runner lives in the registering thread's object space, under its thread object.
  if (!OzmObj_HasObjTable()) {
    OzmLog_c::Message(4, "OzmTestRunner", "No object table on the registering thread: no test runner\n");
    return;
  }
  OzmObj_c *pThreadObj = OzmObj_GetOzmObjByID(OZMTESTRUNNER_THREAD_OBJ_ID);
  OzmObj_Create(pThreadObj, uRunner, {.nObjectID = OZMTESTRUNNER_OBJ_ID});
  OzmTest_RegisterUnitTest("TestFramework", "Basic", &BasicTest);
}

void OzmTestRunner_UnregisterType()
{
  uint16_t *pSlot = OzmObj_tc<OzmTestRunner_c, OzmObj_c>::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
  g_oTestsContext.uRequiredObjType = 0;
}

// ---------------------------------------------------------------------------------------------------
// Queue and runs

void OzmTestRunner_QueueTest(OzmTest_c *pTest)
{
  if (pTest) g_oQueue.lcTests.Append(pTest);
}

int32_t OzmTestRunner_GetQueuedCount()
{
  return g_oQueue.lcTests.GetCount();
}

void OzmTestRunner_ForgetTest(OzmTest_c *pTest)
{
  if (!g_isQueueAlive) return;
  OzmTestList_t &rQueue = g_oQueue.lcTests;
  for (int32_t i = rQueue.GetCount(); i-- > 0;)
    if (rQueue[i] == pTest) rQueue.RemoveAt(i);
}

bool OzmTestRunner_RunQueuedTests()
{
  OzmTestRunner_c *pRunner = OzmTestRunner_GetInstance();
  const int32_t isRunAll = pRunner ? pRunner->isRunAll : 0;
  if (!isRunAll && g_oQueue.lcTests.GetCount() == 0) return false;
  OzmTestList_t lcTests(g_oQueue.lcTests);
  if (pRunner) pRunner->isRunAll = 0;
  g_oQueue.lcTests.Clear();
  OzmTestRunner_c::StaticRunQueuedTests(isRunAll, &lcTests);
  return true;
}

void OzmTestRunner_c::StaticRunQueuedTests(int32_t isRunAll, OzmTestList_t *pTests)
{
  OzmTestRunner_c *pRunner = OzmTestRunner_GetInstance();
  if (isRunAll && pRunner) {
    pRunner->eLastRunAllResult = eOzmTestResultPassed;
    pRunner->nLastRunAllElapsedMilliseconds = 0;
    pTests->Clear();
    for (int32_t i = 0; i < pRunner->lpcTests.GetNumObjs(); ++i)
      if (OzmTest_c *pTest = AsTest(pRunner->lpcTests.GetObjAt(i))) pTests->Append(pTest);
  }
  // Test functions may create and delete objects, these tests and the runner among them: every one is
  // held until its turn is over, and a deleted one is skipped.
  if (pRunner) OzmObj_Hold(pRunner);
  for (int32_t i = 0; i < pTests->GetCount(); ++i)
    OzmObj_Hold((*pTests)[i]);
  for (int32_t i = 0; i < pTests->GetCount(); ++i) {
    OzmTest_c *pTest = (*pTests)[i];
    if (IsLive(pTest)) {
      OzmLog_c::Message(0, "kavra", "OzmTestRunner_c::StaticRunQueuedTests(): %s / %s starting...\n",
                        pTest->cGroup.GetNonNullBuffer(), pTest->cName.GetNonNullBuffer());
      pTest->Run();
      OzmLog_c::Message(0, "kavra", "OzmTestRunner_c::StaticRunQueuedTests(): %s / %s done...\n",
                        pTest->cGroup.GetNonNullBuffer(), pTest->cName.GetNonNullBuffer());
      if (isRunAll && IsLive(pRunner)) {
        pRunner->nLastRunAllElapsedMilliseconds += pTest->oRecord.nElapsedMilliseconds;
        if (pTest->oRecord.eResult != eOzmTestResultPassed) pRunner->eLastRunAllResult = eOzmTestResultFailed;
      }
    }
    OzmObj_Unhold(pTest);
  }
  if (pRunner) OzmObj_Unhold(pRunner);
  pTests->Clear();
}

// ---------------------------------------------------------------------------------------------------
// Report

void OzmTestReport_Indent(OzmString_c *pText, int32_t n)
{
  for (int32_t i = 0; i < n; ++i)
    pText->Add("  ");
}

void OzmTestReport_BuildXML(OzmString_c *pText, const OzmTestRunRecord *pRecords, int32_t nRecords,
                            int32_t nPassed, int32_t nFailed, int32_t nNotRun, int64_t nTotalMilliseconds)
{
  // Stable insertion sort of positions by group.
  if (nRecords < 0 || (nRecords > 0 && !pRecords)) nRecords = 0;
  int32_t *pOrder = nRecords ? (int32_t *)OzmMem_MallocFn((uint64_t)nRecords * sizeof(int32_t)) : nullptr;
  for (int32_t i = 0; i < nRecords; ++i) {
    int32_t j = i;
    for (; j > 0 && GroupOf(pRecords[pOrder[j - 1]]).Compare(GroupOf(pRecords[i])) > 0; --j)
      pOrder[j] = pOrder[j - 1];
    pOrder[j] = i;
  }

  pText->Clear();
  pText->Add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites tests=\"");
  pText->Add(nPassed + nFailed + nNotRun);
  pText->Add("\" errors=\"");
  pText->Add(nFailed);
  pText->Add("\" disabled=\"");
  pText->Add(nNotRun);
  pText->Add("\" time=\"");
  AddSeconds(pText, (double)nTotalMilliseconds / 1000.0);
  pText->Add("\">\n");

  OzmTestSuiteWriter_c *pSuite = nullptr;
  int32_t nSuiteID = 0;
  for (int32_t i = 0; i < nRecords; ++i) {
    const OzmTestRunRecord &rRecord = pRecords[pOrder[i]];
    if (pSuite && !pSuite->GetName().IsEqual(GroupOf(rRecord))) {
      pSuite->Finish(pText);
      delete pSuite;
      pSuite = nullptr;
    }
    if (!pSuite) pSuite = new OzmTestSuiteWriter_c(GroupOf(rRecord), nSuiteID++);
    pSuite->AddTestCase(rRecord);
  }
  if (pSuite) {
    pSuite->Finish(pText);
    delete pSuite;
  }
  if (pOrder) OzmMem_FreeFn(pOrder);
  pText->Add("</testsuites>\n");
}

bool OzmTestRunner_WriteReport()
{
  OzmTestRunner_c *pRunner = OzmTestRunner_GetInstance();
  if (!pRunner) return false;
  OzmGrowingList_tc<OzmTestRunRecord> lcRecords("OzmTestRunner_WriteReport");
  int32_t nPassed = 0, nFailed = 0;
  int64_t nTotalMilliseconds = 0;
  for (int32_t i = 0; i < pRunner->lpcTests.GetNumObjs(); ++i) {
    const OzmTest_c *pTest = AsTest(pRunner->lpcTests.GetObjAt(i));
    if (!pTest || pTest->oRecord.eResult == eOzmTestResultNotRun) continue;
    lcRecords.Append(pTest->oRecord);
    if (pTest->oRecord.eResult == eOzmTestResultPassed) ++nPassed;
    if (pTest->oRecord.eResult == eOzmTestResultFailed) ++nFailed;
    nTotalMilliseconds += pTest->oRecord.nElapsedMilliseconds;
  }
  if (pRunner->cTestReportFileName.IsEmpty()) return false;

  OzmString_c cText;
  OzmTestReport_BuildXML(&cText, lcRecords.GetData(), lcRecords.GetCount(), nPassed, nFailed, 0,
                         nTotalMilliseconds);
  const bool isWritten = cText.WriteTextFile(pRunner->cTestReportFileName, false);
  if (!isWritten)
    OzmLog_c::Message(4, "OzmTestRunner", "The test report could not be written to \"%s\"\n",
                      pRunner->cTestReportFileName.GetNonNullBuffer());
  OzmLog_c::MessageText(0, "OzmTestRunner", cText.GetNonNullBuffer());
  return isWritten;
}

// ---------------------------------------------------------------------------------------------------
// Small accessors

void OzmTestRunner_RequestRunAll()
{
  if (OzmTestRunner_c *pRunner = OzmTestRunner_GetInstance()) pRunner->isRunAll = 1;
}

void OzmTestRunner_SetReportFileName(const char *szFileName)
{
  OzmTestRunner_c *pRunner = OzmTestRunner_GetInstance();
  if (!pRunner) return;
  pRunner->cTestReportFileName.Assign(szFileName);
  OzmObj_UpdateInternalData(pRunner, nullptr);
}

int32_t OzmTestRunner_GetTestCount()
{
  OzmTestRunner_c *pRunner = OzmTestRunner_GetInstance();
  return pRunner ? pRunner->lpcTests.GetNumObjs() : 0;
}

OzmTest_c *OzmTestRunner_GetTest(int32_t nIndex)
{
  OzmTestRunner_c *pRunner = OzmTestRunner_GetInstance();
  return pRunner ? AsTest(pRunner->lpcTests.GetAt(nIndex)) : nullptr;
}

bool OzmTestRunner_AllPassed()
{
  OzmTestRunner_c *pRunner = OzmTestRunner_GetInstance();
  return pRunner && pRunner->eLastRunAllResult == eOzmTestResultPassed;
}
