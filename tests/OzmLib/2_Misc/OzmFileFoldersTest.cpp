#include "2_Misc/OzmFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "2_Misc/OzmDebug.h"
#include "common/OzmTestSupport.h"

namespace {

// The folder of the running test program: the engine code is linked into it.
std::string ProgramFolder()
{
  return std::filesystem::canonical("/proc/self/exe").parent_path().string();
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
