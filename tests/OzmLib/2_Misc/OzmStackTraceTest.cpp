#include "2_Misc/OzmStackTrace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "2_Misc/OzmDebug.h"
#include "common/OzmTestSupport.h"

using testing::HasSubstr;

namespace {

// A trace with frames set by the test.
class OzmFixedTrace_c : public OzmStackTrace_tc<8, 0>
{
public:
  OzmFixedTrace_c(int nFrames, void *pAddress)
  {
    for (int i = 0; i < nFrames; ++i)
      lFrames[i] = pAddress;
    nCount = nFrames;
  }
};

void *const kOutsideEveryModule = (void *)0x10;
const char kUnknownLine[] = "    0x0000000000000000 : <Unknown Module>()\n"; // 44 bytes

} // namespace

int g_nCaptureLine = 0;
__attribute__((noinline)) void OzmStackTraceTest_CaptureHere(OzmStackTrace_c &oTrace)
{
  g_nCaptureLine = __LINE__ + 1;
  oTrace.Capture();
  asm volatile(""); // keeps the call from being a tail call
}

TEST(OzmStackTrace, HeadlineFollowsTheSecond)
{
  struct Case
  {
    int64_t nSeconds;
    const char *szHeadline;
  };
  const int64_t nBase = 26 * 60000000ll;
  const Case lCases[] = {
      {nBase, "Something sinister happed at"},
      {nBase + 1, "An unfortunate program event took place at"},
      {nBase + 11, "HAL 9000 says: \"I'm sorry Dave, I'm afraid I can't do that.\" at"},
      {nBase + 25, "The application is solving P versus NP at"},
      {nBase + 26, "Something sinister happed at"},
      {0, "Something sinister happed at"},
      {-1, "The application is solving P versus NP at"},
  };
  for (const Case &c : lCases)
    EXPECT_STREQ(OzmStackTrace_GetHeadline(c.nSeconds), c.szHeadline) << c.nSeconds;
}

TEST(OzmStackTrace, DumpOfEmptyTraceIsHeaderOnlyAndFileIsWrittenOnce)
{
  setenv("TZ", "UTC", 1);
  tzset();
  std::string sFolder = OzmTest::MakeTempFolder("dump");
  OzmDebug_SetErrorFileFolder((sFolder + "/").c_str()); // a trailing '/' is not doubled
  OzmDebug_SetBuildNumber(704);
  OzmStackTrace_tc<128, 2> oEmpty;

  OzmDebug_DumpStackAt(oEmpty, "Error occured at 2_Misc\\OzmX:1:\n\n", 1560000000); // 26 * 60000000
  const std::string sExpected =
      std::string("Something sinister happed at Sat Jun  8 13:20:00 2019.\nBuild 704 @ ") +
      OzmStackTrace_GetBuildStamp() + "\nError occured at 2_Misc\\OzmX:1:\n\n\nCall stack:\n";
  EXPECT_EQ(OzmDebug_GetFatalText(), sExpected);
  EXPECT_EQ(OzmTest::ReadFile(sFolder + "/OzmError.txt"), sExpected);

  OzmDebug_DumpStackAt(oEmpty, "again", 1560000001);
  EXPECT_THAT(OzmDebug_GetFatalText(),
              HasSubstr("\nCall stack:\nAn unfortunate program event took place at "))
      << "appended";
  EXPECT_EQ(OzmTest::ReadFile(sFolder + "/OzmError.txt"), sExpected) << "not rewritten";

  EXPECT_THAT(OzmStackTrace_GetBuildStamp(),
              testing::MatchesRegex("[A-Z][a-z][a-z] [ 1-3][0-9] [0-9]{4} [0-2][0-9]:[0-5][0-9]:[0-5][0-9]"));
}

TEST(OzmStackTrace, CaptureResolvesNameFileAndLine)
{
  OzmStackTrace_tc<128, 1> oTrace; // skips Capture itself
  OzmStackTraceTest_CaptureHere(oTrace);
  ASSERT_GE(oTrace.GetCount(), 2);

  OzmStackFrame_s oFrame;
  ASSERT_TRUE(oTrace.ResolveFrame(0, &oFrame));
  EXPECT_EQ(oFrame.uAddress, (uint64_t)oTrace.GetFrames()[0]);
  EXPECT_STREQ(oFrame.szSymbol, "OzmStackTraceTest_CaptureHere");
  EXPECT_THAT(oFrame.szFile, testing::EndsWith("OzmStackTraceTest.cpp"));
  EXPECT_EQ(oFrame.nLine, g_nCaptureLine);
  EXPECT_GT(oFrame.uSymbolDisplacement, 0u);

  EXPECT_FALSE(oTrace.ResolveFrame(oTrace.GetCount(), &oFrame));
  EXPECT_FALSE(oTrace.ResolveFrame(-1, &oFrame));

  OzmStackTrace_tc<2, 0> oSmall;
  EXPECT_TRUE(oSmall.Capture());
  EXPECT_EQ(oSmall.GetCount(), 2) << "never more frames than the capacity";
}

TEST(OzmStackTrace, FramesOutsideModulesAreUnknown)
{
  OzmFixedTrace_c oTrace(1, kOutsideEveryModule);
  OzmStackFrame_s oFrame;
  ASSERT_TRUE(oTrace.ResolveFrame(0, &oFrame));
  EXPECT_EQ(oFrame.uAddress, 0u);
  EXPECT_STREQ(oFrame.szSymbol, "<Unknown Module>");
  EXPECT_STREQ(oFrame.szFile, "");
  EXPECT_EQ(oFrame.nLine, 0);
}

TEST(OzmStackTrace, FormatNeeds608BytesPerLine)
{
  struct Case
  {
    int nLeft;
    int nLines;
  };
  const Case lCases[] = {{600, 0}, {607, 0}, {608, 1}, {651, 1}, {652, 2}, {700, 3}};
  OzmFixedTrace_c oTrace(3, kOutsideEveryModule);
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.nLeft);
    const int nSize = 2000;
    std::string sBuffer(nSize, 0);
    memset(sBuffer.data(), 'p', nSize - c.nLeft); // a text that leaves nLeft bytes
    oTrace.Format(sBuffer.data(), nSize, "    ");
    std::string sAdded(sBuffer.c_str() + nSize - c.nLeft);
    std::string sLines;
    for (int i = 0; i < c.nLines; ++i)
      sLines += kUnknownLine;
    EXPECT_EQ(sAdded, sLines);
  }
}

TEST(OzmStackTrace, FormatWritesFileAndLineWhenKnown)
{
  OzmStackTrace_tc<128, 1> oTrace;
  OzmStackTraceTest_CaptureHere(oTrace);
  char szText[4096] = "";
  oTrace.Format(szText, sizeof szText, "  ");
  EXPECT_THAT(szText, testing::StartsWith("  0x"));
  EXPECT_THAT(szText, testing::ContainsRegex("^  0x[0-9A-F]{16} : OzmStackTraceTest_CaptureHere\\(\\), "
                                             "[^\n]*OzmStackTraceTest.cpp line " +
                                             std::to_string(g_nCaptureLine) + "\n"));
}

TEST(OzmStackTrace, ShortNamesDropParametersOnly)
{
  struct Case
  {
    const char *szName, *szShort;
  };
  const Case lCases[] = {
      {"main", "main"},
      {"Ozm::Foo::Bar(int, char const*) const", "Ozm::Foo::Bar"},
      {"(anonymous namespace)::Inner(int)", "(anonymous namespace)::Inner"},
      {"Foo::operator()(int)", "Foo::operator()"},
      {"Foo::operator<(Foo const&)", "Foo::operator<"},
      {"Foo::operator<<(int)", "Foo::operator<<"},
      {"Foo::operator->()", "Foo::operator->"},
      {"my_operator(int)", "my_operator"},
      {"std::function<void (int)>::operator()(int) const", "std::function<void (int)>::operator()"},
      {"Run()::{lambda(int)#1}::operator()(int) const", "Run"},
      {"OzmList_tc<(anonymous namespace)::Item>::Add(Item const&)",
       "OzmList_tc<(anonymous namespace)::Item>::Add"},
  };
  for (const Case &c : lCases) {
    char szShort[64];
    OzmStackTrace_ShortenName(c.szName, szShort, sizeof szShort);
    EXPECT_STREQ(szShort, c.szShort) << c.szName;
  }
  std::string sLong(100, 'n');
  char szShort[64];
  OzmStackTrace_ShortenName(sLong.c_str(), szShort, sizeof szShort);
  EXPECT_EQ(std::string(szShort), std::string(63, 'n'));
}

TEST(OzmStackTrace, SymbolSearchPathIsKept)
{
  OzmStackTrace_SetSymbolSearchPath("/opt/symbols;/srv/pdb");
  EXPECT_STREQ(OzmStackTrace_GetSymbolSearchPath(), "/opt/symbols;/srv/pdb");
  OzmStackTrace_SetSymbolSearchPath(std::string(5000, 's').c_str());
  EXPECT_EQ(strlen(OzmStackTrace_GetSymbolSearchPath()), 4095u);
  OzmStackTrace_SetSymbolSearchPath(nullptr);
  EXPECT_STREQ(OzmStackTrace_GetSymbolSearchPath(), "");
}
