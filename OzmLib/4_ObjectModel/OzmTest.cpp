#include "4_ObjectModel/OzmTest.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmSystem.h"
#include "2_OzmVFS/OzmVFSTime.h"
#include "4_ObjectModel/OzmAtomicSubObj.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "4_ObjectModel/OzmTestRunner.h"
#include "4_ObjectModel/OzmTimeSubObj.h"
#include "5_ProxyInterface/OzmFatalException.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

constexpr const char *c_szCallbackSource = "0_Test\\OzmTest";
constexpr int32_t c_nMaxReason = 2048; // of the text an exception leaves as the reason

uint16_t g_uTestResultTypeID = 0;
OzmTestRenderingCallback_t g_pRenderingCallback = nullptr;
OzmTestCompareRenderingCallback_t g_pCompareRenderingCallback = nullptr;

OzmEnumValueListOzmObjTypeContext_c *TestResultContext()
{
  static OzmEnumValueListOzmObjTypeContext_c s_oContext;
  static const bool s_isBuilt = [] {
    s_oContext.AddEnumValue(nullptr, eOzmTestResultNotRun, "Not run", "NotRun", "The test has not been run",
                            0, nullptr);
    s_oContext.AddEnumValue(nullptr, eOzmTestResultFailed, "Failed", "Failed", "The test failed", 0, nullptr);
    s_oContext.AddEnumValue(nullptr, eOzmTestResultPassed, "Passed", "Passed", "The test passed", 0, nullptr);
    return true;
  }();
  (void)s_isBuilt;
  return &s_oContext;
}

void CopyLimited(char *szTo, int32_t nMax, const char *szFrom)
{
  const size_t nLength = szFrom ? strnlen(szFrom, (size_t)nMax) : 0;
  if (nLength) memcpy(szTo, szFrom, nLength);
  szTo[nLength] = 0;
}

// An exception's text as a one-line reason of bounded length; a fatal report without its call stack.
void SetExceptionReason(OzmTestRunRecord *pRecord, const char *szPrefix, const char *szText)
{
  OzmString_c cText;
  if (szText) cText.Assign(szText, (int)strnlen(szText, c_nMaxReason));
  cText.TruncateEverythingFromFirst("Call stack:");
  cText.Replace('\r', ' ');
  cText.Replace('\n', ' ');
  cText.CollapseSpaces();
  cText.Trim(' ', ' ');
  pRecord->cReason.Assign(szPrefix);
  pRecord->cReason.Add(cText);
}

void OnTestEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *pTest = static_cast<OzmTest_c *>(pObj);
  pTest->cGroup.Clear();
  pTest->cName.Clear();
  pTest->cClassName.Clear();
  pTest->oRecord.Clear();
  pTest->isRun = 0;
  pTest->pTestFunction = nullptr;
}

void OnTestUpdateInternalData(OzmObj_c *pObj, OzmEC_c *)
{
  auto *pTest = static_cast<OzmTest_c *>(pObj);
  if (!pTest->isRun) return;
  pTest->isRun = 0;
  OzmTestRunner_QueueTest(pTest);
}

void OnBenchmarkEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *pTest = static_cast<OzmBenchmarkTest_c *>(pObj);
  pTest->nBechmarkRuns = 10;
  pTest->nBechmarkDomainSize = 128;
  pTest->nBechmarkAverageMicroSeconds = 0;
}

void AddTestMember(const char *szOwner, const char *szKind, size_t nOffset, const char *szName,
                   const char *szDisplayName, const char *szDescription, int32_t nFlags)
{
  OzmObjType_AddSubObj(szOwner, szKind, (int32_t)nOffset, szName, szDisplayName, szDescription, nFlags,
                       "Data", nullptr, nullptr);
}

// The built-in tests write into a text buffer; their text becomes the reason.
template <int32_t (*TEST)(char *, int64_t)> int32_t RunBufferTest(OzmTest_c *, OzmTestRunRecord *pRecord)
{
  char aText[1024] = {};
  const int32_t eResult = TEST(aText, (int64_t)sizeof(aText));
  if (aText[0]) pRecord->cReason.Assign(aText);
  return eResult;
}

OzmTest_c *CreateTest(uint16_t uType, const char *szGroup, const char *szName)
{
  OzmTestRunner_c *pRunner = OzmTestRunner_GetInstance();
  if (!pRunner || !uType || !OzmObjType_GetObjType(uType)) {
    OzmLog_c::Message(4, "OzmTestRunner", "No test runner: the test %s / %s is not registered\n",
                      szGroup ? szGroup : "", szName ? szName : "");
    return nullptr;
  }
  OzmObj_c *pObj = OzmObj_Create(pRunner, uType, {.pContainer = &pRunner->lpcTests});
  return pObj && OzmObj_IsKindOf(pObj, OzmTest_c::GetStaticOzmObjType()) ? static_cast<OzmTest_c *>(pObj)
                                                                         : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Build information and run records

void OzmBuildInfo_c::Set(const char *szCompiler, int32_t nVersion, const char *szUnit, const char *szTime,
                         const char *szDate, int32_t isBuild64Bit, int32_t isBuildAVX, int32_t isBuildAVX2,
                         int32_t isBuildDebug)
{
  CopyLimited(szCompilerName, c_nMaxCompilerName, szCompiler);
  CopyLimited(szCompilationUnit, c_nMaxCompilationUnit, szUnit);
  CopyLimited(szBuildTime, c_nMaxBuildTime, szTime);
  CopyLimited(szBuildDate, c_nMaxBuildDate, szDate);
  nCompilerVersion = nVersion;
  is64Bit = isBuild64Bit;
  isAVX = isBuildAVX;
  isAVX2 = isBuildAVX2;
  isDebug = isBuildDebug;
}

void OzmTestRunRecord::Clear()
{
  eResult = eOzmTestResultNotRun;
  nElapsedMilliseconds = 0;
  uAverageMicroseconds = 0;
  cReason.Clear();
  cTimestamp.Clear();
  lcProperties.Clear();
}

void OzmTestRunRecord::SetProperty(const OzmString_c &rName, const OzmString_c &rValue)
{
  int32_t nLow = 0, nHigh = lcProperties.GetCount();
  while (nLow < nHigh) {
    const int32_t nMiddle = (nLow + nHigh) / 2;
    const int nOrder = lcProperties[nMiddle].cName.Compare(rName);
    if (nOrder == 0) {
      lcProperties[nMiddle].cValue = rValue;
      return;
    }
    if (nOrder < 0)
      nLow = nMiddle + 1;
    else
      nHigh = nMiddle;
  }
  lcProperties.InsertRange(1, nLow);
  lcProperties[nLow].cName = rName;
  lcProperties[nLow].cValue = rValue;
}

void OzmTestRunRecord::SetProperty(const char *szName, const char *szValue)
{
  SetProperty(OzmString_c(szName), OzmString_c(szValue));
}

const OzmString_c *OzmTestRunRecord::FindProperty(const char *szName) const
{
  for (int32_t i = 0; i < lcProperties.GetCount(); ++i)
    if (lcProperties[i].cName.IsEqual(szName)) return &lcProperties[i].cValue;
  return nullptr;
}

void OzmTestRunRecord::SetBuildInfo(const OzmBuildInfo_c &rInfo)
{
  OzmString_c cCompiler(rInfo.szCompilerName);
  cCompiler.Add(" ");
  cCompiler.Add(rInfo.nCompilerVersion);
  SetProperty(OzmString_c("Compiler"), cCompiler);
  SetProperty("Compilation unit", rInfo.szCompilationUnit);
  SetProperty("Build type", rInfo.isDebug ? "Debug" : "Release");
  OzmString_c cArchitecture(rInfo.is64Bit ? "X86-64" : "X86-32");
  if (rInfo.isAVX) cArchitecture.Add(", AVX");
  if (rInfo.isAVX2) cArchitecture.Add(", AVX2");
  SetProperty(OzmString_c("Architecture"), cArchitecture);
}

void OzmTest_FormatTimestamp(OzmString_c *pText, const OzmDateTime &rTime)
{
  char aText[96];
  snprintf(aText, sizeof(aText), "%04d-%02d-%02dT%02d:%02d:%02d", rTime.nYear, rTime.nMonth + 1,
           rTime.nDay + 1, rTime.nHour, rTime.nMinute, rTime.nSecond);
  pText->Assign(aText);
}

// ---------------------------------------------------------------------------------------------------
// Tests

OzmTest_c::OzmTest_c()
{
  oRecord.pOwner = this;
}

OzmTest_c::OzmTest_c(const OzmTest_c &rOther)
    : OzmObj_tc<OzmTest_c>(rOther), cGroup(rOther.cGroup), cName(rOther.cName), cClassName(rOther.cClassName),
      oRecord(rOther.oRecord), pTestFunction(rOther.pTestFunction), isRun(rOther.isRun)
{
  oRecord.pOwner = this;
}

OzmTest_c::~OzmTest_c()
{
  // A queued test that goes away must not be run through a stale pointer.
  OzmTestRunner_ForgetTest(this);
}

void OzmTest_c::GetTypeDisplayName(OzmString_c *pText) const
{
  pText->Assign(cGroup);
  pText->Add("/");
  pText->Add(cName);
}

void OzmTest_c::Init(const char *szGroup, const char *szName, const char *szClassName,
                     OzmTestFunction pFunction)
{
  cGroup.Assign(szGroup);
  cName.Assign(szName);
  cClassName.Assign(szClassName);
  oRecord.Clear();
  pTestFunction = pFunction;
  isRun = 0;
}

void OzmTest_c::Run()
{
  oRecord.Clear();
  OzmTest_FormatTimestamp(&oRecord.cTimestamp, OzmDateTime(OzmTime_NowUTC()));
  oRecord.SetProperty("Ozm test type", "Unit");
  const uint32_t uStart = OzmTime_GetMilliseconds();
  int32_t eResult = eOzmTestResultError;
  if (!pTestFunction)
    oRecord.cReason.Assign("No test function");
  else {
    // The test runs inside the engine step: whatever it throws stays with this test.
    try {
      eResult = pTestFunction(this, &oRecord);
    } catch (const Ozm::KavraLib::FatalException &e) {
      SetExceptionReason(&oRecord, "Fatal error: ", e.GetText());
      eResult = eOzmTestResultError;
    } catch (const std::exception &e) {
      SetExceptionReason(&oRecord, "Exception: ", e.what());
      eResult = eOzmTestResultError;
    } catch (...) {
      oRecord.cReason.Assign("Unknown exception");
      eResult = eOzmTestResultError;
    }
  }
  oRecord.eResult = eResult;
  oRecord.nElapsedMilliseconds = (int32_t)(OzmTime_GetMilliseconds() - uStart);
  if (!(uFlags & OZMOBJ_DELETING)) OzmObj_NotifyChange(this, 1);
}

void OzmBenchmarkTest_c::Init(const char *szGroup, const char *szName, OzmTestFunction pFunction,
                              int32_t nRuns, int32_t nDomainSize)
{
  OzmTest_c::Init(szGroup, szName, nullptr, pFunction);
  nBechmarkRuns = nRuns;
  nBechmarkDomainSize = nDomainSize;
}

void OzmBenchmarkTest_c::Run()
{
  OzmTest_c::Run();
  nBechmarkAverageMicroSeconds = oRecord.uAverageMicroseconds;
  OzmString_c cNumber;
  cNumber.SetInt(nBechmarkRuns);
  oRecord.SetProperty(OzmString_c("Number of benchmark runs"), cNumber);
  cNumber.SetInt(nBechmarkDomainSize);
  oRecord.SetProperty(OzmString_c("Benchmark domain size"), cNumber);
  oRecord.SetProperty("Ozm test type", "Benchmark");
  if (!(uFlags & OZMOBJ_DELETING)) OzmObj_NotifyChange(this, 1);
}

// ---------------------------------------------------------------------------------------------------
// Registration

uint16_t OzmTestResult_GetTypeID()
{
  return g_uTestResultTypeID;
}

void OzmTest_RegisterTypes()
{
  g_uTestResultTypeID =
      OzmObjType_Register("OzmTestResult", "OzmEnum32", 4, "Test result", "Test results",
                          "This enumerator lists the possible test results", "", TestResultContext());

  const uint16_t uTest = OzmObj_RegisterClass<OzmTest_c, OzmObj_c>(
      "OzmTest", "OzmObj", "Test", "Tests", "This type represents an internal Kavra test", "ProxyLib");
  OzmObjType_c *pTest = OzmObjType_GetObjType(uTest);
  pTest->SetChangeParent(0);
  // Tests belong to the runner: they are not written on their own.
  pTest->RemoveImplementedInterface("IStandAloneSerializableObject");

  const size_t nRecord = offsetof(OzmTest_c, oRecord);
  AddTestMember("OzmTest", "OzmString", offsetof(OzmTest_c, cGroup), "cGroup", "Group",
                "The group for the test", 2049);
  AddTestMember("OzmTest", "OzmString", offsetof(OzmTest_c, cName), "cName", "Name", "The name of the test",
                2049);
  AddTestMember("OzmTest", "OzmTestResult", nRecord + offsetof(OzmTestRunRecord, eResult), "eLastRunResult",
                "Last run result", "The result of the last time running the test", 2049);
  AddTestMember("OzmTest", "OzmString", nRecord + offsetof(OzmTestRunRecord, cReason), "cLastRunReasonFailed",
                "Last run reason failed",
                "The reason the last run failed if it failed; otherwise the empty string", 2049);
  AddTestMember("OzmTest", "N32", nRecord + offsetof(OzmTestRunRecord, nElapsedMilliseconds),
                "nLastRunElapsedMilliseconds", "Last run elapsed milliseconds",
                "The time (ms) it took for the last run", 2049);
  AddTestMember("OzmTest", "OzmString", nRecord + offsetof(OzmTestRunRecord, cTimestamp), "cLastRunTimestamp",
                "Timestamp of last run", "The timestamp when the last run was started", 2049);
  AddTestMember("OzmTest", "ActionBOOL", offsetof(OzmTest_c, isRun), "isRun", "Run", "Run the test", 2);

  OzmObjType_SetEventHandlerByID(uTest, OzmECEndCreate_c::GetEventType(), &OnTestEndCreate);
  OzmObjType_SetEventHandlerByID(uTest, OzmECUpdateInternalData_c::GetEventType(), &OnTestUpdateInternalData);

  OzmBenchmarkTest_RegisterType();
}

void OzmBenchmarkTest_RegisterType()
{
  const uint16_t uBenchmark = OzmObj_RegisterClass<OzmBenchmarkTest_c, OzmTest_c>(
      "OzmBenchmarkTest", "OzmTest", "BenchmarkTest", "BenchmarkTests",
      "This type represent an internal Kavra benchmark", "ProxyLib");
  OzmObjType_c *pBenchmark = OzmObjType_GetObjType(uBenchmark);
  pBenchmark->SetChangeParent(OzmObjType_GetObjType(pBenchmark->GetBaseTypeID())->GetChangeParent());

  AddTestMember("OzmBenchmarkTest", "N32", offsetof(OzmBenchmarkTest_c, nBechmarkDomainSize),
                "nBechmarkDomainSize", "Benchmark domain size", "Size of domain used for benchmarking", 0);
  AddTestMember("OzmBenchmarkTest", "N32", offsetof(OzmBenchmarkTest_c, nBechmarkRuns), "nBechmarkRuns",
                "Number of runs", "Benchmark will execute this number of runs and report the average time",
                0);
  AddTestMember("OzmBenchmarkTest", "U64", offsetof(OzmBenchmarkTest_c, nBechmarkAverageMicroSeconds),
                "nBechmarkAverageMicroSeconds", "Benchmark average (microseconds)",
                "The average time in microseconds spent in each iteration for benchmark cases", 2049);

  OzmObjType_SetEventHandlerByID(uBenchmark, OzmECEndCreate_c::GetEventType(), &OnBenchmarkEndCreate);
}

void OzmBenchmarkTest_UnregisterType()
{
  uint16_t *pSlot = OzmObj_tc<OzmBenchmarkTest_c, OzmTest_c>::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
}

void OzmTest_UnregisterTypes()
{
  OzmBenchmarkTest_UnregisterType();
  uint16_t *pSlot = OzmObj_tc<OzmTest_c, OzmObj_c>::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
  if (g_uTestResultTypeID && OzmObjType_GetObjType(g_uTestResultTypeID))
    OzmObjType_Unregister(&g_uTestResultTypeID, 0);
  g_uTestResultTypeID = 0;
  g_pRenderingCallback = nullptr;
  g_pCompareRenderingCallback = nullptr;
}

OzmTest_c *OzmTest_RegisterUnitTest(const char *szGroup, const char *szName, OzmTestFunction pFunction)
{
  OzmTest_c *pTest = CreateTest(OzmTest_c::GetStaticOzmObjType(), szGroup, szName);
  if (pTest) pTest->Init(szGroup, szName, nullptr, pFunction);
  return pTest;
}

OzmTest_c *OzmTest_RegisterBenchmark(const char *szGroup, const char *szName, OzmTestFunction pFunction,
                                     int32_t nRuns, int32_t nDomainSize)
{
  OzmTest_c *pTest = CreateTest(OzmBenchmarkTest_c::GetStaticOzmObjType(), szGroup, szName);
  if (!pTest) return nullptr;
  static_cast<OzmBenchmarkTest_c *>(pTest)->Init(szGroup, szName, pFunction, nRuns, nDomainSize);
  return pTest;
}

void OzmTest_RegisterObjModelTests()
{
  OzmTest_RegisterUnitTest("OzmInteger", "ObfuscateTest", &RunBufferTest<&OzmInteger_RunObfuscateTest>);
  OzmTest_RegisterUnitTest("OzmTime", "Test", &RunBufferTest<&OzmTime_RunTest>);
}

// ---------------------------------------------------------------------------------------------------
// Rendering support

void OzmTest_SetRenderingCallback(OzmTestRenderingCallback_t pCallback)
{
  if (g_pRenderingCallback)
    OzmDebug_TerminateApplication(OZM_KIND_ERROR, c_szCallbackSource, 207, "",
                                  "Callback already registered, can only handle one.");
  g_pRenderingCallback = pCallback;
}

void OzmTest_SetCompareRenderingCallback(OzmTestCompareRenderingCallback_t pCallback)
{
  if (g_pCompareRenderingCallback)
    OzmDebug_TerminateApplication(OZM_KIND_ERROR, c_szCallbackSource, 223, "",
                                  "Callback already registered, can only handle one.");
  g_pCompareRenderingCallback = pCallback;
}

int32_t OzmTest_Render(OzmTest_c *, void *pTarget, OzmTestRunRecord *pRecord)
{
  if (!g_pRenderingCallback) {
    if (pRecord) pRecord->cReason.Assign("Rendering callback not registered");
    return eOzmTestResultError;
  }
  return g_pRenderingCallback(pTarget, pRecord);
}

int32_t OzmTest_CompareRendering(OzmTest_c *pTest, int32_t nValue, OzmTestRunRecord *pRecord, void *pExtra)
{
  if (!g_pCompareRenderingCallback) {
    if (pRecord) pRecord->cReason.Assign("Compare rendering callback not registered");
    return eOzmTestResultError;
  }
  return g_pCompareRenderingCallback(pTest, nValue, pRecord, pExtra);
}

int32_t OzmTest_CompareRendering(OzmTest_c *pTest, OzmTestRunRecord *pRecord)
{
  return OzmTest_CompareRendering(pTest, 0, pRecord, nullptr);
}
