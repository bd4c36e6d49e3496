#include "2_Misc/OzmDebug.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmStackTrace.h"
#include "common/OzmTestSupport.h"
#include "linux/OzmLinuxDebug.h"

using Ozm::KavraLib::FatalException;
using testing::HasSubstr;
using testing::Not;

namespace {

std::string g_sCallbackText;
int g_nCallbackCalls = 0;

void RecordReport(const char *szReport)
{
  g_sCallbackText = szReport;
  ++g_nCallbackCalls;
}

// Runs one fatal error and returns the exception's text.
std::string Fail(const char *szKind, const char *szFile, int nLine, const char *szExpression,
                 const char *szMessage)
{
  try {
    OzmDebug_TerminateApplication(szKind, szFile, nLine, szExpression, szMessage);
  } catch (const FatalException &e) {
    return e.GetText();
  }
  return "(no exception)";
}

// Everything the log writes while f runs (standard output and standard error).
std::string CaptureLog(const std::function<void()> &f)
{
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  f();
  std::string sOut = testing::internal::GetCapturedStdout();
  return sOut + testing::internal::GetCapturedStderr();
}

size_t CountOf(const std::string &sText, const std::string &sPart)
{
  size_t n = 0;
  for (size_t i = sText.find(sPart); i != std::string::npos; i = sText.find(sPart, i + 1))
    ++n;
  return n;
}

std::string FirstFrameLine(const std::string &sDump)
{
  size_t i = sDump.find("Call stack:\n");
  if (i == std::string::npos) return "";
  i += strlen("Call stack:\n");
  return sDump.substr(i, sDump.find('\n', i) - i);
}

// Fresh debug state for the tests of this file; each test runs in its own process.
class OzmDebugFixture : public testing::Test
{
protected:
  void SetUp() override
  {
    sFolder = OzmTest::MakeTempFolder("errors");
    OzmDebug_SetErrorFileFolder(sFolder.c_str());
    OzmDebug_SetBuildNumber(704);
    OzmDebug_SetFatalErrorCallback(RecordReport);
    OzmDebug_Init();
    OzmLog_Enable();
  }
  void TearDown() override
  {
    OzmLog_Disable();
    OzmDebug_DeInit();
    OzmDebug_SetFatalErrorCallback(nullptr);
    OzmDebug_SetChecksEnabled(false);
  }
  std::string ErrorFile() const { return sFolder + "/OzmError.txt"; }

  std::string sFolder;
};

} // namespace

// A real check site: the dump's first frame must name it.
int g_nCheckSiteLine = 0;
__attribute__((noinline)) void OzmDebugTest_FailingCheckSite(int nLength)
{
  g_nCheckSiteLine = __LINE__ + 1;
  OZM_ASSERT_MSG(nLength > 0, "2_Misc\\OzmRunLength", "bad length %d", nLength);
}

TEST_F(OzmDebugFixture, FatalReportTextsAreExact)
{
  Fail("Assertion failed", "2_Misc\\OzmX", 1, "", ""); // the first fatal error carries the dump
  struct Case
  {
    const char *szName, *szKind, *szExpression, *szMessage, *szExpected;
  };
  const Case lCases[] = {
      {"message and expression", "Assertion failed", "nLength > 0", "truncated",
       "Assertion failed at 2_Misc\\OzmRunLength:42:\n\n  truncated\n  nLength > 0\n"},
      {"neither", "Error occured", "", "", "Error occured at 2_Misc\\OzmRunLength:42:\n\n"},
      {"null both", "Error occured", nullptr, nullptr, "Error occured at 2_Misc\\OzmRunLength:42:\n\n"},
      {"message only", "Error occured", "", "OzmMem_ReAllocFn(): unable to allocate memory",
       "Error occured at 2_Misc\\OzmRunLength:42:\n\n  OzmMem_ReAllocFn(): unable to allocate memory\n"},
      {"expression only", "Out of memory", "p != nullptr", "",
       "Out of memory at 2_Misc\\OzmRunLength:42:\n\n  p != nullptr\n"},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(Fail(c.szKind, "2_Misc\\OzmRunLength", 42, c.szExpression, c.szMessage), c.szExpected);
    EXPECT_STREQ(OzmDebug_GetFatalText(), c.szExpected);
  }

  std::string sLong(20000, 'm');
  std::string sText = Fail("Error occured", "2_Misc\\OzmX", 3, "", sLong.c_str());
  EXPECT_EQ(sText.size(), (size_t)FatalException::kTextSize - 1) << "cut to the exception's text";
  EXPECT_EQ(sText.rfind("Error occured at 2_Misc\\OzmX:3:\n\n  mmm", 0), 0u);
}

TEST_F(OzmDebugFixture, FirstFatalDumpsOnceThenOnlyOwnText)
{
  OzmDebug_SetChecksEnabled(true); // no debugger attached: no break
  std::string sFirst, sSecond;
  int64_t nBefore = time(nullptr);
  std::string sLog1 = CaptureLog([&] {
    try {
      OzmDebugTest_FailingCheckSite(-3);
    } catch (const FatalException &e) {
      sFirst = e.GetText();
    }
  });
  int64_t nAfter = time(nullptr);

  // Headline, time, build, reason, call stack starting at the check site.
  std::string sLine = std::to_string(g_nCheckSiteLine);
  std::string sReason =
      "Assertion failed at 2_Misc\\OzmRunLength:" + sLine + ":\n\n  bad length -3\n  nLength > 0\n";
  EXPECT_TRUE(sFirst.rfind(OzmStackTrace_GetHeadline(nBefore), 0) == 0 ||
              sFirst.rfind(OzmStackTrace_GetHeadline(nAfter), 0) == 0)
      << sFirst;
  EXPECT_THAT(sFirst, HasSubstr(std::string(".\nBuild 704 @ ") + OzmStackTrace_GetBuildStamp() + "\n" +
                                sReason + "\nCall stack:\n    0x"));
  EXPECT_THAT(FirstFrameLine(sFirst),
              testing::MatchesRegex("    0x[0-9A-F]{16} : OzmDebugTest_FailingCheckSite\\(\\), "
                                    ".*OzmDebugTest.cpp line " +
                                    sLine));
  EXPECT_EQ(OzmTest::ReadFile(ErrorFile()), sFirst);
  EXPECT_EQ(g_sCallbackText, sFirst);
  EXPECT_EQ(g_nCallbackCalls, 1);
  EXPECT_TRUE(OzmDebug_IsReported());
  EXPECT_THAT(sLog1, HasSubstr("Assertion: " + sFirst));
  EXPECT_THAT(sLog1, HasSubstr("OzmDebug_DumpStack: Dumping stack to file '" + ErrorFile() + "'\n"));
  EXPECT_EQ(CountOf(sLog1, "OzmLib: OzmDebug_TerminateApplication: Throwing OzmFatalException\n"), 1u);

  std::filesystem::remove(ErrorFile());
  std::string sLog2 = CaptureLog([&] { sSecond = Fail("Error occured", "2_Misc\\OzmY", 9, "", "second"); });
  EXPECT_EQ(sSecond, "Error occured at 2_Misc\\OzmY:9:\n\n  second\n");
  EXPECT_FALSE(std::filesystem::exists(ErrorFile())) << "the error file is written once per process";
  EXPECT_EQ(g_nCallbackCalls, 1);
  EXPECT_THAT(sLog2, Not(HasSubstr("second"))) << "no level-4 report";
  EXPECT_EQ(CountOf(sLog2, "OzmLib: OzmDebug_TerminateApplication: Throwing OzmFatalException\n"), 1u);
}

TEST(OzmDebug, FatalWithoutInitAndEmptyFolderWritesIntoCurrentFolder)
{
  std::string sFolder = OzmTest::MakeTempFolder("cwd");
  std::filesystem::path oPrevious = std::filesystem::current_path();
  std::filesystem::current_path(sFolder);
  OzmDebug_SetErrorFileFolder("");
  std::string sText = Fail("Error occured", "2_Misc\\OzmX", 5, "", "no lock yet");
  std::filesystem::current_path(oPrevious);
  EXPECT_EQ(OzmTest::ReadFile(sFolder + "/OzmError.txt"), sText);
  EXPECT_THAT(sText, HasSubstr("Error occured at 2_Misc\\OzmX:5:\n\n  no lock yet\n\nCall stack:\n"));
}

TEST_F(OzmDebugFixture, ConcurrentFatalErrorsReportOneDump)
{
  constexpr int kThreads = 4;
  std::vector<std::string> vTexts(kThreads);
  std::atomic<int> nReady{0};
  std::vector<std::thread> vThreads;
  for (int i = 0; i < kThreads; ++i)
    vThreads.emplace_back([&, i] {
      ++nReady;
      while (nReady < kThreads) {
      }
      vTexts[i] = Fail("Error occured", "2_Misc\\OzmZ", 100 + i, "", "");
    });
  for (std::thread &t : vThreads)
    t.join();
  int nDumps = 0;
  for (int i = 0; i < kThreads; ++i) {
    std::string sOwn = "Error occured at 2_Misc\\OzmZ:" + std::to_string(100 + i) + ":\n\n";
    if (vTexts[i].find("Call stack:\n") != std::string::npos) {
      ++nDumps;
      EXPECT_THAT(vTexts[i], HasSubstr(sOwn));
    } else {
      EXPECT_EQ(vTexts[i], sOwn);
    }
  }
  EXPECT_EQ(nDumps, 1);
  EXPECT_EQ(g_nCallbackCalls, 1);
}

TEST_F(OzmDebugFixture, AssertionsAreLoggedOnlyWithChecksOn)
{
  std::string sOff =
      CaptureLog([] { OzmDebug_ReportAssertion(OZM_KIND_ONE_SHOT, "2_Misc\\OzmX", 12, "a < b"); });
  EXPECT_THAT(sOff, Not(HasSubstr("a < b")));

  OzmDebug_SetChecksEnabled(true);
  std::string sOn = CaptureLog([] {
    OzmDebug_ReportAssertion(OZM_KIND_ONE_SHOT, "2_Misc\\OzmX", 12, "a < b");
    OzmDebug_ReportAssertion(OZM_KIND_ONE_SHOT, "2_Misc\\OzmX", 13, nullptr);
    for (int i = 0; i < 3; ++i)
      OZM_ASSERT_ONCE(i < 0, "2_Misc\\OzmOnce");
  });
  EXPECT_THAT(sOn, HasSubstr("Assertion: One-shot assertion failed at 2_Misc\\OzmX:12: a < b\n"));
  EXPECT_THAT(sOn, HasSubstr("Assertion: One-shot assertion failed at 2_Misc\\OzmX:13: [UNKNOWN]\n"));
  EXPECT_EQ(CountOf(sOn, "One-shot assertion failed at 2_Misc\\OzmOnce:"), 1u) << "one report per site";
  EXPECT_EQ(g_nCallbackCalls, 0) << "assertions are not fatal";
}

TEST_F(OzmDebugFixture, FilterInterceptsCrashCodesOnce)
{
  struct Case
  {
    uint32_t uCode;
    bool isIntercepted;
  };
  const Case lCases[] = {
      {0x80000001, true},  {0x80000002, true},  {0x80000004, true},  {0xC0000005, true},  {0xC000008C, true},
      {0xC000008D, true},  {0xC000008E, true},  {0xC000008F, true},  {0xC0000094, true},  {0xC00000FD, true},
      {0x80000003, false}, {0xC000008B, false}, {0xC0000090, false}, {0xC0000095, false}, {0xC000001D, false},
      {0xE06D7363, false}, {0, false},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.uCode);
    OzmDebug_InterceptAndContinueFilter(0xE06D7363); // an exception it leaves alone clears the flag
    EXPECT_FALSE(OzmDebug_IsReported());
    int nCalls = g_nCallbackCalls;
    std::string sLog = CaptureLog([&] { EXPECT_EQ(OzmDebug_InterceptAndContinueFilter(c.uCode), 0); });
    EXPECT_EQ(g_nCallbackCalls - nCalls, c.isIntercepted ? 1 : 0);
    EXPECT_EQ(OzmDebug_IsReported(), c.isIntercepted);
    EXPECT_THAT(sLog, HasSubstr("OzmLib: OzmDebug_InterceptAndContinueFilter called on thread "));
    EXPECT_THAT(sLog,
                HasSubstr(c.isIntercepted ? "OzmLib: OzmDebug_InterceptAndContinueFilter: "
                                            "EXCEPTION_CONTINUE_SEARCH\r\n"
                                          : "OzmLib: OzmDebug_InterceptAndContinueFilter. Exception not to "
                                            "be intercepted. Returning EXCEPTION_CONTINUE_SEARCH\r\n"));
  }
}

TEST_F(OzmDebugFixture, FilterAndFatalShareTheReportedFlag)
{
  std::string sLog = CaptureLog([] { EXPECT_EQ(OzmDebug_InterceptAndContinueFilter(0xC0000005), 0); });
  std::string sDump = OzmDebug_GetFatalText();
  EXPECT_THAT(sDump, HasSubstr("\nOzmDebug_InterceptAndContinueFilter\nCall stack:\n    0x"));
  EXPECT_EQ(g_sCallbackText, sDump);
  EXPECT_EQ(OzmTest::ReadFile(ErrorFile()), sDump);
  EXPECT_THAT(sLog, HasSubstr("OzmDebug_InterceptAndContinueFilter: " + sDump));

  // Already reported: a second crash is only noted.
  sLog = CaptureLog([] { OzmDebug_InterceptAndContinueFilter(0xC0000094); });
  EXPECT_THAT(sLog, HasSubstr("OzmDebug_InterceptAndContinueFilter. Exception already interpreted. Returning "
                              "EXCEPTION_CONTINUE_SEARCH\r\n"));
  EXPECT_EQ(g_nCallbackCalls, 1);

  // The filter's report is not the first fatal error: that one still dumps, but the error file
  // stays the filter's.
  std::string sFatal = Fail("Error occured", "2_Misc\\OzmX", 7, "", "after crash");
  EXPECT_THAT(sFatal, HasSubstr("Error occured at 2_Misc\\OzmX:7:\n\n  after crash\n\nCall stack:\n"));
  EXPECT_EQ(OzmTest::ReadFile(ErrorFile()), sDump);
  EXPECT_EQ(g_nCallbackCalls, 2);

  OzmDebug_InterceptAndContinueFilter(0xC0000005);
  EXPECT_EQ(g_nCallbackCalls, 2) << "the fatal error set the reported flag";
}

TEST(OzmDebug, FormatMessageIsPerThreadAndCut)
{
  const char *szMain = OzmDebug_FormatMessage("main %d", 1);
  const char *szOther = nullptr;
  std::thread([&] { szOther = OzmDebug_FormatMessage("other %s", "thread"); }).join();
  EXPECT_STREQ(szMain, "main 1");
  EXPECT_NE(szMain, szOther);

  std::string sLong(3000, 'x');
  EXPECT_EQ(strlen(OzmDebug_FormatMessage("%s", sLong.c_str())), 1023u);
}

TEST(OzmDebug, FatalExceptionCarriesItsTextByValue)
{
  try {
    try {
      throw FatalException("report\n");
    } catch (FatalException e) { // by value
      EXPECT_STREQ(e.GetText(), "report\n");
      throw;
    }
  } catch (const FatalException &e) {
    EXPECT_STREQ(e.GetText(), "report\n");
  }
  std::string sLong(FatalException::kTextSize + 10, 'z');
  FatalException oLong(sLong.c_str());
  EXPECT_EQ(strlen(oLong.GetText()), (size_t)FatalException::kTextSize - 1);
  EXPECT_STREQ(FatalException(nullptr).GetText(), "");
}

TEST(OzmDebug, DebuggerPresenceFollowsTheTracer)
{
  EXPECT_FALSE(OzmDebug_IsDebuggerPresent()) << "tests run without a debugger";
  pid_t nChild = fork();
  ASSERT_GE(nChild, 0);
  if (nChild == 0) {
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(2);
    _exit(OzmDebug_IsDebuggerPresent() ? 0 : 1);
  }
  int nStatus = 0;
  ASSERT_EQ(waitpid(nChild, &nStatus, 0), nChild);
  ASSERT_TRUE(WIFEXITED(nStatus));
  if (WEXITSTATUS(nStatus) == 2) GTEST_SKIP() << "ptrace is not permitted here";
  EXPECT_EQ(WEXITSTATUS(nStatus), 0) << "a traced process sees its debugger";
}

TEST(OzmDebug, SignalsMapToExceptionCodes)
{
  struct Case
  {
    int nSignal, nCode;
    uint32_t uExpected;
  };
  const Case lCases[] = {
      {SIGSEGV, SEGV_MAPERR, 0xC0000005}, {SIGBUS, BUS_ADRALN, 0x80000002}, {SIGTRAP, TRAP_BRKPT, 0x80000004},
      {SIGFPE, FPE_INTDIV, 0xC0000094},   {SIGFPE, FPE_FLTDIV, 0xC000008E}, {SIGFPE, FPE_FLTRES, 0xC000008F},
      {SIGFPE, FPE_INTOVF, 0xC0000095},   {SIGILL, ILL_ILLOPC, 0xC000001D}, {SIGINT, 0, 0},
  };
  for (const Case &c : lCases)
    EXPECT_EQ(OzmLinuxDebug_SignalToCode(c.nSignal, c.nCode), c.uExpected) << c.nSignal << "/" << c.nCode;
}

int *volatile g_pNull = nullptr;
volatile int g_nZero = 0;
volatile int g_nSink = 0;

__attribute__((noinline)) void OzmDebugTest_WriteThroughNull()
{
  *g_pNull = 1;
}
__attribute__((noinline)) void OzmDebugTest_DivideByZero()
{
  g_nSink = 7 / g_nZero;
}

TEST(OzmDebug, CrashSignalIsReportedThenKillsTheProcess)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers wrap the crash signal handlers";
#endif
  struct Case
  {
    const char *szName;
    void (*pfnCrash)();
    int nSignal;
    bool isReported;
    const char *szFirstFrame;
  };
  const Case lCases[] = {
      {"null write", OzmDebugTest_WriteThroughNull, SIGSEGV, true, "OzmDebugTest_WriteThroughNull"},
      {"integer division by zero", OzmDebugTest_DivideByZero, SIGFPE, true, "OzmDebugTest_DivideByZero"},
      {"breakpoint trap without debugger", [] { OzmDebug_Break(); }, SIGTRAP, true, nullptr},
      {"illegal instruction is not intercepted", [] { raise(SIGILL); }, SIGILL, false, nullptr},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    std::string sFolder = OzmTest::MakeTempFolder("crash");
    pid_t nChild = fork();
    ASSERT_GE(nChild, 0);
    if (nChild == 0) {
      rlimit oNoCore = {0, 0};
      setrlimit(RLIMIT_CORE, &oNoCore);
      int fd = open((sFolder + "/log.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      dup2(fd, 2);
      OzmDebug_Init();
      OzmLog_Enable();
      OzmDebug_SetErrorFileFolder(sFolder.c_str());
      if (!OzmDebug_InstallCrashHandlers()) _exit(3);
      c.pfnCrash();
      _exit(0);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(nChild, &nStatus, 0), nChild);
    ASSERT_TRUE(WIFSIGNALED(nStatus)) << "exit status " << WEXITSTATUS(nStatus);
    EXPECT_EQ(WTERMSIG(nStatus), c.nSignal);

    std::string sLog = OzmTest::ReadFile(sFolder + "/log.txt");
    EXPECT_THAT(sLog, HasSubstr("OzmDebug_InterceptAndContinueFilter called on thread "));
    EXPECT_EQ(std::filesystem::exists(sFolder + "/OzmError.txt"), c.isReported) << sLog;
    if (!c.isReported) continue;
    std::string sDump = OzmTest::ReadFile(sFolder + "/OzmError.txt");
    EXPECT_THAT(sDump, HasSubstr("\nOzmDebug_InterceptAndContinueFilter\nCall stack:\n    0x"));
    EXPECT_THAT(sLog, HasSubstr("OzmDebug_InterceptAndContinueFilter: EXCEPTION_CONTINUE_SEARCH\r\n"));
    if (c.szFirstFrame) {
      EXPECT_THAT(FirstFrameLine(sDump), HasSubstr(std::string(" : ") + c.szFirstFrame + "(), ")) << sDump;
    }
  }
}
