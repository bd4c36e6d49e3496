#include "2_Misc/OzmFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmLogStream.h"
#include "common/OzmTestSupport.h"

namespace {

// The folder of the running test program: the engine code is linked into it.
std::string ProgramFolder()
{
  return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

// Starts the log file in the work folder, as the engine's start-up does, and reads it back.
void StartLog()
{
  OzmLog_Enable();
  OzmLogStream_Init(OzmLogStream_GetLogFileName());
}

std::string LogText()
{
  return OzmTest::ReadFile(OzmTest::WorkFolder() + "/Kavra3.log");
}

} // namespace

TEST(OzmEnv, ReadsAndSetsVariables)
{
  OzmEnv_SetVariable("OZM_TEST_VAR", "abc");
  struct Case
  {
    const char *szName;
    size_t nSize;
    const char *szExpected;
  };
  const Case lCases[] = {
      {"OZM_TEST_VAR", 16, "abc"},
      {"OZM_TEST_VAR", 4, "abc"},      // exactly fits with the terminator
      {"OZM_TEST_VAR", 3, "prepared"}, // too long: the buffer stays as it was
      {"OZM_TEST_UNSET", 16, ""},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(std::string(c.szName) + "/" + std::to_string(c.nSize));
    char szBuffer[16] = "prepared";
    EXPECT_EQ(OzmEnv_GetVariable(c.szName, szBuffer, c.nSize), szBuffer);
    EXPECT_STREQ(szBuffer, c.szExpected);
  }
  OzmEnv_SetVariable("OZM_TEST_VAR", nullptr);
  EXPECT_EQ(getenv("OZM_TEST_VAR"), nullptr);
}

TEST(OzmFile, RecognisesAbsolutePaths)
{
  struct Case
  {
    const char *szPath;
    bool isAbsolute;
  };
  const Case lCases[] = {{"/var/log/k.log", true},
                         {"\\\\server\\share\\k.log", true},
                         {"\\k.log", true},
                         {"C:\\Temp\\k.log", true},
                         {"a:b", true},
                         {"k.log", false},
                         {"logs/k.log", false},
                         {"", false}};
  for (const Case &c : lCases)
    EXPECT_EQ(OzmFile_IsAbsolutePath(c.szPath), c.isAbsolute) << c.szPath;
}

TEST(OzmFile, CollapsesBuildOutputFolders)
{
  struct Case
  {
    const char *szIn, *szOut;
  };
  const Case lCases[] = {
      {"/opt/k3/x64/Release", "/opt/k3/x64"},
      {"/opt/k3/X64/debug", "/opt/k3/X64"},
      {"/opt/k3/x86/DEBUG/bin", "/opt/k3/x86/bin"},
      {"/a/x64/Release/x86/Debug", "/a/x64/x86"},
      {"/a/x64/Debugger", "/a/x64/Debugger"}, // whole folder names only
      {"/a/x64/ReleaseNotes", "/a/x64/ReleaseNotes"},
      {"/a/bx64/Debug", "/a/bx64/Debug"},
      {"/a/Release", "/a/Release"},
      {"/a/x64", "/a/x64"},
  };
  for (const Case &c : lCases) {
    char szFolder[261];
    strcpy(szFolder, c.szIn);
    OzmFile_CollapseBuildFolder(szFolder);
    EXPECT_STREQ(szFolder, c.szOut) << c.szIn;
  }
}

TEST(OzmFileFolders, HomeFromKavra3Home)
{
  setenv("KAVRA3_HOME", "\\opt\\kavra3", 1);
  EXPECT_STREQ(OzmFile_GetOzmHome(), "/opt/kavra3");
  setenv("KAVRA3_HOME", "/elsewhere", 1);
  EXPECT_STREQ(OzmFile_GetOzmHome(), "/opt/kavra3") << "kept for the process";
}

TEST(OzmFileFolders, HomeFromTheEngineBinary)
{
  unsetenv("KAVRA3_HOME");
  EXPECT_EQ(OzmFile_GetOzmHome(), ProgramFolder());
  EXPECT_EQ(OzmFile_GetOzmHomeNative(), ProgramFolder());
}

TEST(OzmFileFolders, OverLongHomeIsIgnored)
{
  setenv("KAVRA3_HOME", ("/" + std::string(300, 'h')).c_str(), 1);
  EXPECT_EQ(OzmFile_GetOzmHome(), ProgramFolder());
}

TEST(OzmFileFolders, WorkFolderFromKavra3Work)
{
  const std::string sWork = OzmTest::WorkFolder();
  setenv("KAVRA3_WORK", (sWork + "\\sub").c_str(), 1);
  EXPECT_EQ(OzmFile_GetWorkFolder(), sWork + "/sub");
  EXPECT_STREQ(OzmDebug_GetErrorFileFolder(), OzmFile_GetWorkFolder()) << "crash dump goes there";
  setenv("KAVRA3_WORK", sWork.c_str(), 1);
  EXPECT_EQ(OzmFile_GetWorkFolder(), sWork + "/sub") << "kept for the process";
}

TEST(OzmFileFolders, WorkFolderFallsBackToXdgDataHome)
{
  const std::string sData = OzmTest::WorkFolder() + "/xdg/share"; // missing: created
  unsetenv("KAVRA3_WORK");
  setenv("XDG_DATA_HOME", sData.c_str(), 1);
  EXPECT_EQ(OzmFile_GetWorkFolder(), sData + "/Ozm");
  EXPECT_TRUE(std::filesystem::is_directory(sData + "/Ozm"));
  EXPECT_STREQ(OzmDebug_GetErrorFileFolder(), OzmFile_GetWorkFolder());
}

TEST(OzmFileFolders, WorkFolderFallsBackToLocalShareWhenXdgIsRelative)
{
  const std::string sHome = OzmTest::WorkFolder() + "/user";
  unsetenv("KAVRA3_WORK");
  setenv("XDG_DATA_HOME", "relative/share", 1);
  setenv("HOME", sHome.c_str(), 1);
  EXPECT_EQ(OzmFile_GetWorkFolder(), sHome + "/.local/share/Ozm");
  EXPECT_TRUE(std::filesystem::is_directory(sHome + "/.local/share/Ozm"));
}

TEST(OzmFileFolders, OverLongWorkIsIgnored)
{
  const std::string sData = OzmTest::WorkFolder() + "/data";
  setenv("KAVRA3_WORK", ("/" + std::string(300, 'w')).c_str(), 1);
  setenv("XDG_DATA_HOME", sData.c_str(), 1);
  EXPECT_EQ(OzmFile_GetWorkFolder(), sData + "/Ozm");
}

TEST(OzmFileFolders, WorkFolderIsHomeWithoutUsableAppData)
{
  const std::string sFile = OzmTest::WorkFolder() + "/plain-file";
  OzmTest::WriteFile(sFile, "x");
  unsetenv("KAVRA3_WORK");
  setenv("KAVRA3_HOME", "/opt/k3", 1);
  setenv("XDG_DATA_HOME", (sFile + "/share").c_str(), 1); // below a file: cannot be created
  EXPECT_STREQ(OzmFile_GetWorkFolder(), "/opt/k3");
  EXPECT_STREQ(OzmDebug_GetErrorFileFolder(), "/opt/k3");
}

TEST(OzmFileFolders, CacheFolderIsTakenOnlyWhenItExists)
{
  StartLog();
  const std::string sFolder = OzmTest::MakeTempFolder("cache");
  char szFolder[300] = "x";
  OzmFile_GetCacheFolder(szFolder, sizeof szFolder);
  EXPECT_STREQ(szFolder, "") << "empty at load";
  EXPECT_TRUE(OzmFile_SetCacheFolder((sFolder + "\\").c_str()));
  OzmFile_GetCacheFolder(szFolder, sizeof szFolder);
  EXPECT_EQ(szFolder, sFolder + "/");
  EXPECT_FALSE(OzmFile_SetCacheFolder((sFolder + "/missing").c_str()));
  EXPECT_FALSE(OzmFile_SetCacheFolder(("/" + std::string(300, 'c')).c_str()));
  OzmFile_GetCacheFolder(szFolder, sizeof szFolder);
  EXPECT_EQ(szFolder, sFolder + "/") << "the old folder stays";
  char szShort[5];
  OzmFile_GetCacheFolder(szShort, sizeof szShort);
  EXPECT_EQ(std::string(szShort), sFolder.substr(0, 4));
  OzmLogStream_DeInit();
  const std::string sLog = LogText();
  EXPECT_NE(sLog.find("OzmFile: Cache folder set to " + sFolder + "/\n"), std::string::npos) << sLog;
  EXPECT_NE(sLog.find("OzmFile: Cache folder does not exist: " + sFolder +
                      "/missing . Using old folder: " + sFolder + "/\n"),
            std::string::npos)
      << sLog;
}

TEST(OzmFileFolders, TempAndDefaultCacheFolder)
{
  struct Case
  {
    const char *szTmpDir; // null: unset
    size_t nSize;
    std::string sExpected;
  };
  const Case lCases[] = {
      {nullptr, 64, "/tmp/"},    {"/var/t", 64, "/var/t/"}, {"/var/t/", 64, "/var/t/"},
      {"relative", 64, "/tmp/"}, {"", 64, "/tmp/"},         {"/var/t", 8, "/var/t/"},
      {"/var/t", 7, ""}, // does not fit: nothing rather than a cut folder
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(std::string(c.szTmpDir ? c.szTmpDir : "(unset)") + "/" + std::to_string(c.nSize));
    if (c.szTmpDir)
      setenv("TMPDIR", c.szTmpDir, 1);
    else
      unsetenv("TMPDIR");
    char szTemp[64] = "x";
    EXPECT_EQ(OzmFile_GetTempPath(szTemp, c.nSize), c.sExpected.size());
    EXPECT_EQ(szTemp, c.sExpected);
  }
}

TEST(OzmFileFolders, SupportFoldersAreFoundWalkingUpFromHome)
{
  const std::string sRoot = OzmTest::MakeTempFolder("support");
  const std::string sHome = sRoot + "/top/mid/home";
  for (const char *szFolder :
       {"/top/mid/home", "/top/kavra3_0resources/plugins/linux/x64", "/top/plugins/linux/x64",
        "/top/mid/plugins", "/top/plugins/linux", "/top/kavra3_0resources/shaders", "/top/mid/home/shaders"})
    std::filesystem::create_directories(sRoot + szFolder);
  setenv("KAVRA3_HOME", sHome.c_str(), 1);
  StartLog();
  struct Case
  {
    const char *szName;
    bool isWithResources;
    std::string sExpected; // empty: not found
  };
  const Case lCases[] = {
      {"plugins/linux/x64", true, sRoot + "/top/kavra3_0resources/plugins/linux/x64"},
      {"plugins/linux/x64", false, sRoot + "/top/plugins/linux/x64"},
      {"plugins/x64", true, ""},
      {"plugins/linux", true, sRoot + "/top/kavra3_0resources/plugins/linux"}, // resources first
      {"plugins/linux", false, sRoot + "/top/plugins/linux"},
      {"plugins", true, sRoot + "/top/mid/plugins"},
      {"shaders", true, sHome + "/shaders"}, // the nearer level wins over resources higher up
      {"Plugins", true, ""},                 // the disk is case-sensitive
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(std::string(c.szName) + (c.isWithResources ? " with resources" : ""));
    char szPath[261] = "x";
    EXPECT_EQ(OzmFile_FindSupportFolder(c.szName, szPath, sizeof szPath, c.isWithResources),
              !c.sExpected.empty());
    EXPECT_EQ(szPath, c.sExpected);
  }
  char szSmall[16] = "x";
  EXPECT_FALSE(OzmFile_FindSupportFolder("plugins", szSmall, sizeof szSmall, true)) << "no room: not cut";
  OzmLogStream_DeInit();
  const std::string sLog = LogText();
  EXPECT_NE(sLog.find("OzmFile: Support folder found: " + sRoot + "/top/mid/plugins\n"), std::string::npos);
  EXPECT_NE(sLog.find("OzmFile: No support folder found for plugins/x64\n"), std::string::npos);
}

TEST(OzmFileFolders, DeleteFailuresAreLogged)
{
  StartLog();
  const std::string sPath = OzmTest::WorkFolder() + "/not-there.txt";
  EXPECT_FALSE(OzmFile_DeleteFile(sPath.c_str(), false));
  OzmFile_c oFile(sPath.c_str(), 9);
  EXPECT_FALSE(oFile.IsOpen());
  OzmLogStream_DeInit();
  const std::string sLog = LogText();
  EXPECT_NE(sLog.find("OzmLib: Unable to delete file \"" + sPath + "\"\n"), std::string::npos) << sLog;
  EXPECT_NE(sLog.find("OzmLib: Error: Illegal open mode!"), std::string::npos) << sLog;
}
