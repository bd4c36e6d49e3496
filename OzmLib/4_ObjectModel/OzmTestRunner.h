#pragma once
// The one test runner of the process: it holds every registered test in "lpcTests", runs the queued tests
// (or all of them) between engine steps, keeps the totals of the last run of all tests and writes an XML
// report in the JUnit layout (line ends "\r\n" on disk) when a client sets "isWriteReport".
//
// The runner is a child of the main thread's thread object (id 1000003), created by its type's
// registration step. The runner instance and the queue are process-wide and used from the main thread.

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmStrongObjRef.h"
#include "4_ObjectModel/OzmTest.h"

constexpr int64_t OZMTESTRUNNER_THREAD_OBJ_ID = 1000003;       // the thread object, the runner's parent
constexpr int64_t OZMTESTRUNNER_OBJ_ID = 0x72632921CC6289C2ll; // the runner's own id

typedef OzmGrowingList_tc<OzmTest_c *, int32_t, 4> OzmTestList_t;

class OzmTestRunner_c : public OzmObj_tc<OzmTestRunner_c>
{
public:
  OzmTestRunner_c();
  ~OzmTestRunner_c() override; // stops being the process-wide instance

  // Runs the tests of the list in order (with isRunAll every test of lpcTests instead, keeping the
  // totals). Tests deleted meanwhile are skipped.
  static void StaticRunQueuedTests(int32_t isRunAll, OzmTestList_t *pTests);

  OzmStrongObjRefList_c lpcTests;
  int32_t eLastRunAllResult = eOzmTestResultNotRun;
  int32_t nLastRunAllElapsedMilliseconds = 0;
  OzmString_c cTestReportFileName;
  int32_t isRunAll = 0;
  int32_t isWriteReport = 0;
};

// Registers "OzmTestRunner" (id 322, right after the test types), then creates the runner under the
// calling thread's thread object (a root object when the thread has none) and the built-in test
// "TestFramework"/"Basic". Without an object table on the calling thread only the type is registered.
void OzmTestRunner_RegisterType();
void OzmTestRunner_UnregisterType();

// The runner, or null (none created yet, or being deleted).
OzmTestRunner_c *OzmTestRunner_GetInstance();

// Appends a test to the queue (a test queued twice runs twice).
void OzmTestRunner_QueueTest(OzmTest_c *pTest);
int32_t OzmTestRunner_GetQueuedCount();
// Takes every entry of the test out of the queue (a test that is destroyed).
void OzmTestRunner_ForgetTest(OzmTest_c *pTest);
// The main loop's step: false when nothing was asked for; else runs the queue (all tests when the
// runner's isRunAll was set, which is cleared) and answers true.
bool OzmTestRunner_RunQueuedTests();

// Collects the records of the tests that have run and, when cTestReportFileName is not empty, writes the
// report there. False when there is no runner, no file name, or the file could not be written (logged).
bool OzmTestRunner_WriteReport();

void OzmTestRunner_RequestRunAll();
void OzmTestRunner_SetReportFileName(const char *szFileName); // and runs the runner's update step
int32_t OzmTestRunner_GetTestCount();
OzmTest_c *OzmTestRunner_GetTest(int32_t nIndex); // null outside the list
bool OzmTestRunner_AllPassed();

// The report text (line ends "\n") of the records, sorted by group (stable: equal groups keep their
// order), one suite per group.
void OzmTestReport_BuildXML(OzmString_c *pText, const OzmTestRunRecord *pRecords, int32_t nRecords,
                            int32_t nPassed, int32_t nFailed, int32_t nNotRun, int64_t nTotalMilliseconds);
// n times two blanks.
void OzmTestReport_Indent(OzmString_c *pText, int32_t n);
