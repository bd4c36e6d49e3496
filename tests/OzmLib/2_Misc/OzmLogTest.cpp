#include "2_Misc/OzmLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmLogStream.h"
#include "common/OzmTestSupport.h"

namespace {

const char *const g_lszDumped[] = {"KAVRA3_HOME",
                                   "KAVRA_DEBUG",
                                   "OZMWORK",
                                   "OZMHOME",
                                   "Kavra_EnableNetworking",
                                   "OZMLOGSTREAM_MODE_APPEND",
                                   "KAVRA3_PLUGIN_MASK",
                                   "KAVRA3_EXTERNAL_CUDA_CONTEXT",
                                   "PATH",
                                   "LD_LIBRARY_PATH",
                                   "LD_PRELOAD",
                                   "CUDA_PATH",
                                   "CUDA_BIN_PATH",
                                   "PYTHONPATH",
                                   "OMP_SCHEDULE",
                                   "OMP_NUM_THREADS",
                                   "OMP_DYNAMIC",
                                   "OMP_PROC_BIND",
                                   "OMP_NESTED",
                                   "OMP_STACKSIZE",
                                   "OMP_WAIT_POLICY",
                                   "OMP_MAX_ACTIVE_LEVELS",
                                   "OMP_THREAD_LIMIT"};

// Opens the log as the engine's start-up does.
void StartLog()
{
  OzmLog_Enable();
  OzmLogStream_Init(OzmLogStream_GetLogFileName());
}

std::string LogPath()
{
  return OzmTest::WorkFolder() + "/Kavra3.log";
}

// Replaces every time stamp by "T" so that the text can be compared.
std::string MaskTime(const std::string &sText)
{
  static const std::regex s_oStamp("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\[");
  return std::regex_replace(sText, s_oStamp, "T[");
}

std::string Header(const std::string &sDump)
{
  return "T[Info] --------------------------------------------------------\n"
         "T[Info] Starting Kavra \n"
         "T[Info] Compiler version: GNU C++ " __VERSION__ "\n"
         "T[Info] Environment Variables:\n" +
         sDump + "\n";
}

std::vector<std::string> Lines(const std::string &sText)
{
  std::vector<std::string> lsLines;
  std::istringstream in(sText);
  for (std::string s; std::getline(in, s);)
    lsLines.push_back(s);
  return lsLines;
}

} // namespace

TEST(OzmLog, WritesHeaderAndLinesInTheFileFormat)
{
  for (const char *szName : g_lszDumped)
    unsetenv(szName);
  setenv("KAVRA3_HOME", "/opt/k3", 1);
  setenv("PATH", "/usr/bin:/bin", 1);
  setenv("OMP_NUM_THREADS", "", 1); // set but empty: not listed
  setenv("OMP_THREAD_LIMIT", "4", 1);
  setenv("OZMLOGSTREAM_MODE_APPEND", "1", 1); // listed, but does not switch to appending
  OzmTest::WriteFile(LogPath(), "old run\n");

  OzmLog_c::Message(2, "OzmFile", "before enabling\n");
  StartLog();
  EXPECT_EQ(OzmLogStream_GetFilePath(), LogPath());
  OzmLog_c::Message(2, "OzmFile", "Cache folder set to %s\n", "/tmp/x");
  OzmLog_c::MessageText(4, "Kavra", "failed\n");
  OzmLog_c::Message(5, "OzmVFS", "no line break, ");
  OzmLog_c::Message(0, "OzmLib", "%d %s\n", 42, "continued");
  OzmLogStream_DeInit();
  OzmLog_Disable();
  OzmLog_c::Message(2, "OzmFile", "after disabling\n");

  const std::string sExpected = Header("- KAVRA3_HOME=/opt/k3\n"
                                       "- OZMLOGSTREAM_MODE_APPEND=1\n"
                                       "- PATH=/usr/bin:/bin\n"
                                       "- OMP_THREAD_LIMIT=4\n") +
                                "T[Info]   OzmFile: Cache folder set to /tmp/x\n"
                                "T[Error]   Kavra: failed\n"
                                "T[Warning]   OzmVFS: no line break, T[Debug]   OzmLib: 42 continued\n";
  const std::string sLog = OzmTest::ReadFile(LogPath());
  EXPECT_EQ(MaskTime(sLog), sExpected);
  EXPECT_TRUE(std::regex_search(
      sLog, std::regex("^20[0-9]{2}-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9]\\[")))
      << sLog;
}

TEST(OzmLog, MapsLevelsToNames)
{
  StartLog();
  struct Case
  {
    int nLevel;
    const char *szName;
  };
  const Case lCases[] = {{4, "Error"}, {5, "Warning"}, {2, "Info"},   {3, "Info"},
                         {0, "Debug"}, {7, "Debug"},   {-1, "Debug"}, {1, "Debug"}};
  for (const Case &c : lCases)
    OzmLog_c::Message(c.nLevel, "Test", "level %d\n", c.nLevel);
  OzmLogStream_DeInit();

  std::vector<std::string> lsLines = Lines(MaskTime(OzmTest::ReadFile(LogPath())));
  ASSERT_GE(lsLines.size(), std::size(lCases));
  lsLines.erase(lsLines.begin(), lsLines.end() - std::size(lCases));
  for (size_t i = 0; i < std::size(lCases); ++i)
    EXPECT_EQ(lsLines[i],
              std::string("T[") + lCases[i].szName + "]   Test: level " + std::to_string(lCases[i].nLevel));
}

TEST(OzmLog, AppendsOnlyWhenLogModeAppendAsks)
{
  struct Case
  {
    const char *szValue;
    bool isAppend;
  };
  const Case lCases[] = {{nullptr, false},
                         {"", false},
                         {"0", false},
                         {"0yes", false},
                         {"1", true},
                         {"yes", true},
                         {"a-very-long-value-beyond-31-characters", true}};
  OzmLog_Enable();
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szValue ? c.szValue : "(unset)");
    if (c.szValue)
      setenv("Kavra_LogModeAppend", c.szValue, 1);
    else
      unsetenv("Kavra_LogModeAppend");
    OzmTest::WriteFile(LogPath(), "previous run\n");
    OzmLogStream_Init("Kavra3.log");
    OzmLog_c::Message(2, "Test", "this run\n");
    OzmLogStream_DeInit();
    const std::string sLog = OzmTest::ReadFile(LogPath());
    EXPECT_EQ(sLog.rfind("previous run\n", 0) == 0, c.isAppend) << sLog;
    EXPECT_NE(sLog.find("]   Test: this run\n"), std::string::npos);
  }
}

TEST(OzmLog, AbsoluteLogFileNameIsUsedUnchanged)
{
  const std::string sPath = OzmTest::MakeTempFolder("elsewhere") + "/custom.log";
  setenv("KAVRA3_LOGFILE", sPath.c_str(), 1);
  StartLog();
  OzmLog_c::Message(2, "Test", "here\n");
  OzmLogStream_DeInit();
  EXPECT_EQ(OzmLogStream_GetLogFileName(), sPath);
  EXPECT_EQ(OzmLogStream_GetFilePath(), sPath);
  EXPECT_NE(OzmTest::ReadFile(sPath).find("]   Test: here\n"), std::string::npos);

  setenv("KAVRA3_LOGFILE", "other.log", 1);
  EXPECT_EQ(OzmLogStream_GetLogFileName(), sPath) << "read once";
}

TEST(OzmLog, RelativeLogFileNameLandsInTheWorkFolder)
{
  setenv("KAVRA3_LOGFILE", "run.log", 1);
  StartLog();
  OzmLog_c::Message(2, "Test", "here\n");
  OzmLogStream_DeInit();
  EXPECT_STREQ(OzmLogStream_GetLogFileName(), "run.log");
  EXPECT_EQ(OzmLogStream_GetFilePath(), OzmTest::WorkFolder() + "/run.log");
  EXPECT_NE(OzmTest::ReadFile(OzmTest::WorkFolder() + "/run.log").find("]   Test: here\n"),
            std::string::npos);
}

TEST(OzmLog, OverLongLogFileNameFallsBackToTheDefault)
{
  setenv("KAVRA3_LOGFILE", (std::string(300, 'a') + ".log").c_str(), 1);
  EXPECT_STREQ(OzmLogStream_GetLogFileName(), "Kavra3.log");
}

TEST(OzmLog, UnopenableFileKeepsTheStandardOutput)
{
  OzmLog_Enable();
  testing::internal::CaptureStdout();
  OzmLogStream_Init((OzmTest::WorkFolder() + "/missing-folder/x.log").c_str());
  OzmLog_c::Message(4, "Test", "still visible\n");
  OzmLogStream_DeInit();
  const std::string sOut = testing::internal::GetCapturedStdout();
  EXPECT_NE(sOut.find("[Info] Starting Kavra \n"), std::string::npos) << sOut;
  EXPECT_NE(sOut.find("[Error]   Test: still visible\n"), std::string::npos) << sOut;
}

TEST(OzmLog, LogFilePathThatDoesNotFitIsNotOpened)
{
  OzmLog_Enable();
  testing::internal::CaptureStdout();
  OzmLogStream_Init((std::string(300, 'n') + ".log").c_str());
  OzmLog_c::Message(2, "Test", "on the standard output\n");
  OzmLogStream_DeInit();
  const std::string sOut = testing::internal::GetCapturedStdout();
  EXPECT_STREQ(OzmLogStream_GetFilePath(), "Kavra3.log");
  EXPECT_NE(sOut.find("]   Test: on the standard output\n"), std::string::npos) << sOut;
  EXPECT_FALSE(std::filesystem::exists(OzmTest::WorkFolder() + "/" + std::string(255, 'n')));
}

TEST(OzmLog, CutsTextsLongerThanTheFormattingBuffer)
{
  StartLog();
  const std::string sLong(30000, 'x');
  OzmLog_c::Message(2, "Test", "%s\n", sLong.c_str());
  OzmLog_c::Message(2, "Test", "next\n");
  OzmLogStream_DeInit();
  std::vector<std::string> lsLines = Lines(MaskTime(OzmTest::ReadFile(LogPath())));
  ASSERT_GE(lsLines.size(), 2u);
  EXPECT_EQ(lsLines[lsLines.size() - 2], "T[Info]   Test: " + std::string(19998, 'x'));
  EXPECT_EQ(lsLines.back(), "T[Info]   Test: next");
}

TEST(OzmLog, PausedThreadLogsNothingWhileOthersLog)
{
  StartLog();
  bool isPausedSeen = false, isOtherPaused = true;
  std::thread oPaused([&] {
    OzmLog_c::SetPaused(true);
    isPausedSeen = OzmLog_c::IsPaused();
    OzmLog_c::Message(4, "Test", "paused message\n");
    OzmLog_c::MessageText(2, "Test", "paused text\n");
    std::thread oOther([&] {
      isOtherPaused = OzmLog_c::IsPaused();
      OzmLog_c::Message(2, "Test", "other thread\n");
    });
    oOther.join();
    OzmLog_c::SetPaused(false);
    OzmLog_c::Message(2, "Test", "resumed\n");
  });
  oPaused.join();
  EXPECT_FALSE(OzmLog_c::IsPaused());
  OzmLog_c::Message(2, "Test", "main thread\n");
  OzmLogStream_DeInit();

  EXPECT_TRUE(isPausedSeen);
  EXPECT_FALSE(isOtherPaused);
  const std::string sLog = OzmTest::ReadFile(LogPath());
  EXPECT_EQ(sLog.find("paused"), std::string::npos) << sLog;
  for (const char *szText : {"other thread\n", "resumed\n", "main thread\n"})
    EXPECT_NE(sLog.find(std::string("]   Test: ") + szText), std::string::npos) << szText;
}

TEST(OzmLog, LinesOfThreadsNeverInterleave)
{
  StartLog();
  const int nThreads = 4, nLines = 200;
  std::vector<std::thread> lThreads;
  for (int t = 0; t < nThreads; ++t)
    lThreads.emplace_back([t] {
      for (int i = 0; i < nLines; ++i)
        OzmLog_c::Message(2 + t % 2 * 3, "Thread", "%d/%d %s\n", t, i, std::string(100 + t, 'a' + t).c_str());
    });
  for (std::thread &o : lThreads)
    o.join();
  OzmLogStream_DeInit();

  static const std::regex s_oLine("T\\[(Info|Warning)\\]   Thread: ([0-9])/([0-9]+) ([a-z]+)");
  int nFound[nThreads] = {};
  for (const std::string &sLine : Lines(MaskTime(OzmTest::ReadFile(LogPath())))) {
    if (sLine.find("Thread:") == std::string::npos) continue;
    std::smatch oMatch;
    ASSERT_TRUE(std::regex_match(sLine, oMatch, s_oLine)) << sLine;
    const int t = std::stoi(oMatch[2]);
    EXPECT_EQ(oMatch[4].str(), std::string(100 + t, 'a' + t));
    EXPECT_EQ(std::stoi(oMatch[3]), nFound[t]++) << "lines of one thread keep their order";
  }
  for (int n : nFound)
    EXPECT_EQ(n, nLines);
}

TEST(OzmLogStream, BuildsLinesFromPieces)
{
  StartLog();
  OzmLogStream_Lock();
  OzmLogStreamLine_c *pLine = OzmLogStream_BeginLine(0);
  pLine->Append("  CUDA: ");
  pLine->AppendInt64(-9223372036854775807LL - 1);
  pLine->Append(" ");
  pLine->AppendUInt64(18446744073709551615ULL);
  OzmLogStream_EndLine(pLine);
  EXPECT_EQ(pLine->GetLength(), 0u) << "emptied after the write";
  OzmLogStream_Unlock();
  OzmLogStream_DeInit();
  EXPECT_EQ(Lines(MaskTime(OzmTest::ReadFile(LogPath()))).back(),
            "T[Error]   CUDA: -9223372036854775808 18446744073709551615");
}
