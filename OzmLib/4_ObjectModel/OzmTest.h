#pragma once
// The engine's own tests and benchmarks as engine objects: a client lists them through the proxy library,
// runs one by setting its "isRun" action (or all of them through the runner, OzmTestRunner.h) and reads
// the result, the time and the failure text of the last run. Subsystems register their tests at start-up
// with a group (their class name), a name and a test function; the tests live in the runner's "lpcTests".
//
// Tests run on the engine's main thread between engine steps, one after the other; everything here
// (the records, the rendering callbacks, the queue in the runner) is used from that thread only.

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmObj.h"

class OzmDateTime;
class OzmTest_c;

// The values of the enumerator "OzmTestResult". 1 is no listed value: it stands for an error (a missing
// rendering callback, a test function that threw).
enum : int32_t
{
  eOzmTestResultNotRun = 0,
  eOzmTestResultError = 1,
  eOzmTestResultFailed = 2,
  eOzmTestResultPassed = 3,
};

// How a benchmark was built, for the properties of its report (OzmTestRunRecord::SetBuildInfo). Texts
// longer than their limits are cut.
class OzmBuildInfo_c
{
public:
  static constexpr int32_t c_nMaxCompilerName = 128;
  static constexpr int32_t c_nMaxCompilationUnit = 4096;
  static constexpr int32_t c_nMaxBuildTime = 128;
  static constexpr int32_t c_nMaxBuildDate = 128;

  void Set(const char *szCompilerName, int32_t nCompilerVersion, const char *szCompilationUnit,
           const char *szBuildTime, const char *szBuildDate, int32_t is64Bit, int32_t isAVX, int32_t isAVX2,
           int32_t isDebug);

  char szCompilerName[c_nMaxCompilerName + 1] = {};
  char szCompilationUnit[c_nMaxCompilationUnit + 1] = {};
  char szBuildTime[c_nMaxBuildTime + 1] = {};
  char szBuildDate[c_nMaxBuildDate + 1] = {};
  int32_t nCompilerVersion = 0;
  int32_t is64Bit = 0;
  int32_t isAVX = 0;
  int32_t isAVX2 = 0;
  int32_t isDebug = 0;
};

// One name/value pair of a run record.
struct OzmTestProperty_s
{
  OzmString_c cName;
  OzmString_c cValue;
};

// The result of the last run of one test. Copying copies every member.
class OzmTestRunRecord
{
public:
  // Result, elapsed and average 0, both texts and the properties empty; the owner stays.
  void Clear();
  // Inserts the property or replaces its value. Names are kept in byte order (a shorter name before a
  // longer one that starts with it).
  void SetProperty(const OzmString_c &rName, const OzmString_c &rValue);
  void SetProperty(const char *szName, const char *szValue);
  // The value of a property, or null.
  const OzmString_c *FindProperty(const char *szName) const;
  int32_t GetPropertyCount() const { return lcProperties.GetCount(); }
  const OzmTestProperty_s &GetProperty(int32_t nIndex) const { return lcProperties[nIndex]; }
  // "Compiler", "Compilation unit", "Build type" and "Architecture"; build time and date are not written.
  void SetBuildInfo(const OzmBuildInfo_c &rInfo);

  OzmTest_c *pOwner = nullptr;
  int32_t eResult = eOzmTestResultNotRun;
  int32_t nElapsedMilliseconds = 0;
  uint64_t uAverageMicroseconds = 0; // per iteration; set by benchmark functions
  OzmString_c cReason;               // why the run failed; written by the test function
  OzmString_c cTimestamp;            // UTC start of the run, "YYYY-MM-DDThh:mm:ss"
  OzmGrowingList_tc<OzmTestProperty_s> lcProperties{"OzmTestRunRecord::lcProperties"};
};

// A test: writes its failure text into the record's reason and answers an OzmTestResult value.
typedef int32_t (*OzmTestFunction)(OzmTest_c *pTest, OzmTestRunRecord *pRecord);

class OzmTest_c : public OzmObj_tc<OzmTest_c>
{
public:
  OzmTest_c();
  OzmTest_c(const OzmTest_c &rOther); // the copy's record names the copy as its owner
  ~OzmTest_c() override;              // leaves the queue of tests to run

  void GetTypeDisplayName(OzmString_c *pText) const override; // group "/" name
  // Clears the record, stamps it, calls the function and notifies the change. A function that throws (a
  // fatal error among them) gives the result 1 with the exception's text as the reason.
  virtual void Run();

  // Null texts give empty strings; clears the record, stores the function, clears isRun.
  void Init(const char *szGroup, const char *szName, const char *szClassName, OzmTestFunction pFunction);

  OzmString_c cGroup;
  OzmString_c cName;
  OzmString_c cClassName; // not published; the report's class name
  OzmTestRunRecord oRecord;
  OzmTestFunction pTestFunction = nullptr;
  int32_t isRun = 0;
};

class OzmBenchmarkTest_c : public OzmObj_tc<OzmBenchmarkTest_c, OzmTest_c>
{
public:
  // The unit run, then the average and the benchmark properties.
  void Run() override;

  void Init(const char *szGroup, const char *szName, OzmTestFunction pFunction, int32_t nRuns,
            int32_t nDomainSize);

  int32_t nBechmarkRuns = 0;
  int32_t nBechmarkDomainSize = 0;
  uint64_t nBechmarkAverageMicroSeconds = 0;
};

// "OzmTestResult", "OzmTest", then "OzmBenchmarkTest" (ids 319 to 321), after the enumerators and the
// strong-reference list kind. The reverse unregisters them (not recursive) and forgets the rendering
// callbacks.
void OzmTest_RegisterTypes();
void OzmBenchmarkTest_RegisterType();
void OzmTest_UnregisterTypes();
void OzmBenchmarkTest_UnregisterType();
uint16_t OzmTestResult_GetTypeID();

// Registration of tests by the subsystems: a new test in the runner's "lpcTests". Null, with an error
// logged, while there is no runner (before OzmTestRunner_RegisterType or after it was deleted).
OzmTest_c *OzmTest_RegisterUnitTest(const char *szGroup, const char *szName, OzmTestFunction pFunction);
OzmTest_c *OzmTest_RegisterBenchmark(const char *szGroup, const char *szName, OzmTestFunction pFunction,
                                     int32_t nRuns, int32_t nDomainSize);

// The object model's own tests ("OzmInteger"/"ObfuscateTest", "OzmTime"/"Test"), registered by the module
// initialisation after all its types.
void OzmTest_RegisterObjModelTests();

// "YYYY-MM-DDThh:mm:ss" of a calendar record (month and day counted from 1 in the text).
void OzmTest_FormatTimestamp(OzmString_c *pText, const OzmDateTime &rTime);

// Rendering support for tests that draw; a test host registers the callbacks, one of each kind. A second
// registration of a kind is fatal.
typedef int32_t (*OzmTestRenderingCallback_t)(void *pTarget, OzmTestRunRecord *pRecord);
typedef int32_t (*OzmTestCompareRenderingCallback_t)(OzmTest_c *pTest, int32_t nValue,
                                                     OzmTestRunRecord *pRecord, void *pExtra);
void OzmTest_SetRenderingCallback(OzmTestRenderingCallback_t pCallback);
void OzmTest_SetCompareRenderingCallback(OzmTestCompareRenderingCallback_t pCallback);
// Without a callback: 1 with the reason "Rendering callback not registered" (or "Compare rendering
// callback not registered"); else the callback's answer.
int32_t OzmTest_Render(OzmTest_c *pTest, void *pTarget, OzmTestRunRecord *pRecord);
int32_t OzmTest_CompareRendering(OzmTest_c *pTest, int32_t nValue, OzmTestRunRecord *pRecord, void *pExtra);
int32_t OzmTest_CompareRendering(OzmTest_c *pTest, OzmTestRunRecord *pRecord);
