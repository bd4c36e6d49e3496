#include "0_BasicTypes/OzmPluginHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmPluginRegistry.h"
#include "2_Misc/OzmFile.h"
#include "OzmPluginTestSupport.h"
#include "plugins/OzmTestInterfaceEnumerator.h"

using OzmPluginTest::CountOf;
using OzmPluginTest::LogText;
using OzmPluginTest::TheObjects;
using testing::HasSubstr;
using testing::Not;

namespace fs = std::filesystem;

namespace {

// Serves the process's registry and notes the current folder at the moment a plug-in asks for it.
class Enumerator_c final : public OzmTestInterfaceEnumerator
{
public:
  void *GetInterface(const char *szName) override
  {
    char szFolder[4096];
    lFoldersSeen.push_back(getcwd(szFolder, sizeof szFolder) ? szFolder : "?");
    return std::string(szName) == "PluginRegistry" ? &OzmPluginRegistry_c::GetInstance() : nullptr;
  }
  std::vector<std::string> lFoldersSeen;
};

class OzmPluginHostTest : public testing::Test
{
protected:
  void SetUp() override
  {
    unsetenv("KAVRA3_PLUGIN_MASK");
    OzmPluginTest::StartLog();
    const OzmPluginRegistryHooks_s oHooks = OzmPluginTest::RecordingHooks();
    OzmPluginRegistry_c::GetInstance().SetHooks(&oHooks);
    OzmPluginHost_SetInterfaceEnumerator(
        reinterpret_cast<Ozm::KavraLib::OzmInterfaceEnumerator *>(&oEnumerator));
  }
  void TearDown() override
  {
    OzmPluginHost_UnloadPlugins();
    KavraModule_InstallHooks();
    OzmPluginHost_SetInterfaceEnumerator(nullptr);
    unsetenv("KAVRA3_PLUGIN_MASK");
  }

  // A folder holding copies of the named test plug-ins ("Good" is libOzmTestGood.so).
  static std::string PluginFolder(const std::string &sFolder, const std::vector<std::string> &lNames)
  {
    fs::create_directories(sFolder);
    for (const std::string &sName : lNames)
      fs::copy_file(std::string(KAVRA3_TEST_PLUGIN_DIR) + "/libOzmTest" + sName + ".so",
                    sFolder + "/libOzmTest" + sName + ".so", fs::copy_options::overwrite_existing);
    return sFolder;
  }

  static std::vector<std::string> Registered()
  {
    std::vector<std::string> l;
    OzmPluginRegistry_c &r = OzmPluginRegistry_c::GetInstance();
    for (int32_t i = 0; i < r.GetPluginFactoryCount(); ++i)
      l.push_back(r.GetPluginFactory(i)->szInternalName);
    return l;
  }

  Enumerator_c oEnumerator;
};

} // namespace

// Broken libraries are refused one by one and logged; the good ones load, and at shut-down every library
// goes, a factory left registered is reported once, and the registry is empty.
TEST_F(OzmPluginHostTest, LoadsGoodLibrariesAndRefusesBrokenOnes)
{
  const std::string sFolder = PluginFolder(OzmTest::MakeTempFolder("all") + "/plugins",
                                           {"BadTag", "BadVersion", "Good", "Leftover", "NoInit", "Throws"});
  OzmTest::WriteFile(sFolder + "/libNotALibrary.so", "text");
  OzmTest::WriteFile(sFolder + "/libOzmTestGood.txt", "not a plug-in name");
  char szBefore[4096];
  ASSERT_TRUE(getcwd(szBefore, sizeof szBefore));

  OzmPluginHost_LoadPluginsFromFolder(sFolder.c_str());

  EXPECT_EQ(Registered(), (std::vector<std::string>{"TEST_GOOD", "TEST_LEFTOVER"}));
  EXPECT_EQ(OzmPluginHost_GetLibraryCount(), 4) << "BadTag, BadVersion, Good, Leftover";
  EXPECT_EQ(TheObjects().mLive.size(), 2u);
  for (const auto &rEntry : TheObjects().mLive)
    EXPECT_EQ(rEntry.second.sFileName,
              sFolder + "/libOzmTest" + (rEntry.second.sInternalName == "TEST_GOOD" ? "Good" : "Leftover") +
                  ".so");
  // Every init ran with the process's own current folder.
  EXPECT_EQ(oEnumerator.lFoldersSeen, std::vector<std::string>(5, szBefore));
  char szFolder[OzmPluginRegistry_c::c_nMaxFileName];
  OzmPluginRegistry_c::GetInstance().GetLoadingFileName(szFolder, sizeof szFolder);
  EXPECT_STREQ(szFolder, "") << "the file name is kept only during an init";

  std::string sLog = LogText();
  EXPECT_THAT(sLog, HasSubstr("[Info]   Kavra: Loaded plugin: TEST_GOOD display\n"));
  EXPECT_THAT(sLog, HasSubstr("[Warning]   Kavra: No plugin init function found in dll: " + sFolder +
                              "/libOzmTestNoInit.so\n"));
  EXPECT_THAT(sLog,
              HasSubstr("Kavra: No plugin init function found in dll: " + sFolder + "/libNotALibrary.so\n"));
  EXPECT_THAT(sLog, HasSubstr("\tPlugin Internal Name: TEST_BAD_TAG\n\tPlugin File Name: " + sFolder +
                              "/libOzmTestBadTag.so\n\tErrorMessage: Plugin factory header invalid\n"));
  EXPECT_THAT(sLog,
              HasSubstr("\tErrorMessage: Plugin factory version mismatch: Plugin version is 1.143 and Kavra "
                        "version is 1.144\n"));
  EXPECT_THAT(sLog, HasSubstr("Kavra: Plugin init failed, the plugin is not used: " + sFolder +
                              "/libOzmTestThrows.so\n"));
  EXPECT_THAT(sLog, Not(HasSubstr("libOzmTestGood.txt")));
  EXPECT_EQ(TheObjects().lLoadErrors.size(), 2u);

  OzmPluginHost_UnloadPlugins();
  EXPECT_EQ(OzmPluginHost_GetLibraryCount(), 0);
  EXPECT_EQ(OzmPluginRegistry_c::GetInstance().GetPluginFactoryCount(), 0);
  EXPECT_TRUE(TheObjects().mLive.empty());
  sLog = LogText();
  EXPECT_EQ(
      CountOf(sLog,
              "[Error]   Kavra: The TEST_LEFTOVER display plugin did not unregister the plugin factory."),
      1);
  EXPECT_EQ(CountOf(sLog, "did not unregister"), 1);
}

TEST_F(OzmPluginHostTest, MaskSelectsLibrariesByPath)
{
  const std::string sFolder = PluginFolder(OzmTest::MakeTempFolder("mask"), {"Good", "Leftover"});
  struct Case
  {
    const char *szEnvironment, *szProgrammatic;
    std::vector<std::string> lExpected;
  };
  const Case lCases[] = {
      {nullptr, nullptr, {"TEST_GOOD", "TEST_LEFTOVER"}},
      {"*Good", nullptr, {"TEST_GOOD"}},
      {"libOzmTestGood.so", nullptr, {}}, // the path begins with the folder
      {"*good", nullptr, {}},             // case-sensitive
      {"*Leftover;*Good", nullptr, {"TEST_GOOD", "TEST_LEFTOVER"}},
      {"*Nothing;", nullptr, {}}, // an empty pattern matches nothing
      {nullptr, "*Leftover", {"TEST_LEFTOVER"}},
      {"*Good", "*Leftover", {"TEST_GOOD"}}, // the environment wins
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(std::string(c.szEnvironment ? c.szEnvironment : "-") + " / " +
                 (c.szProgrammatic ? c.szProgrammatic : "-"));
    if (c.szEnvironment)
      setenv("KAVRA3_PLUGIN_MASK", c.szEnvironment, 1);
    else
      unsetenv("KAVRA3_PLUGIN_MASK");
    if (c.szProgrammatic) OzmPluginHost_SetPluginMask(c.szProgrammatic);
    OzmPluginHost_LoadPluginsFromFolder(sFolder.c_str());
    EXPECT_EQ(Registered(), c.lExpected);
    OzmPluginHost_UnloadPlugins(); // also forgets the programmatic mask
  }
}

TEST(OzmPluginMask, SplitsAtSemicolonsWithinBounds)
{
  OzmPluginMaskPatterns_s *p = new OzmPluginMaskPatterns_s;
  OzmPluginHost_SplitPluginMask("", *p);
  ASSERT_EQ(p->nCount, 1);
  EXPECT_STREQ(p->aszPatterns[0], "*");

  std::string sMany;
  for (int i = 0; i < 300; ++i)
    sMany += "p" + std::to_string(i) + ";";
  OzmPluginHost_SplitPluginMask(sMany.c_str(), *p);
  ASSERT_EQ(p->nCount, 256);
  EXPECT_STREQ(p->aszPatterns[254], "p254");
  EXPECT_EQ(std::string(p->aszPatterns[255]).substr(0, 10), "p255;p256;") << "the last one takes the rest";

  // Cut at the room of 2,047 bytes: the cut pattern is dropped, not shortened into a wider one.
  const std::string sLong = "/x/*A;/y/" + std::string(3000, 'b');
  OzmPluginHost_SplitPluginMask(sLong.c_str(), *p);
  ASSERT_EQ(p->nCount, 1);
  EXPECT_STREQ(p->aszPatterns[0], "/x/*A");
  EXPECT_FALSE(OzmPluginHost_MatchesPluginMask(("/y/" + std::string(2100, 'b')).c_str(), *p));
  EXPECT_TRUE(OzmPluginHost_MatchesPluginMask("/x/libA.so", *p));
  delete p;
}

// The scan walks up from the home folder name by name: "plugins/linux/x64" two levels up wins over
// "plugins/x64" in the home folder itself. It ignores a programmatic mask left from before.
TEST_F(OzmPluginHostTest, ScanFindsThePluginFolderAboveTheHomeFolder)
{
  const std::string sRoot = OzmTest::MakeTempFolder("scan");
  const std::string sHome = sRoot + "/a/b";
  fs::create_directories(sHome);
  setenv("KAVRA3_HOME", sHome.c_str(), 1);
  if (sHome != OzmFile_GetOzmHome()) GTEST_SKIP() << "the home folder was fixed earlier in this process";
  PluginFolder(sRoot + "/plugins/linux/x64", {"Good"});
  PluginFolder(sHome + "/plugins/x64", {"Leftover"});
  OzmPluginHost_SetPluginMask("nothing");

  OzmPluginHost_ScanPluginFolder();

  EXPECT_EQ(Registered(), std::vector<std::string>{"TEST_GOOD"});
  EXPECT_EQ(TheObjects().mLive.begin()->second.sFileName, sRoot + "/plugins/linux/x64/libOzmTestGood.so");
}

// A library met again through another path is initialised once; a folder given relative to the current
// folder loads without the current folder being changed.
TEST_F(OzmPluginHostTest, SameLibraryTwiceAndRelativeFolders)
{
  const std::string sRoot = OzmTest::MakeTempFolder("twice");
  PluginFolder(sRoot + "/first", {"Good"});
  fs::create_directories(sRoot + "/second");
  fs::create_symlink(sRoot + "/first/libOzmTestGood.so", sRoot + "/second/libOzmTestGood.so");

  char szBefore[4096];
  ASSERT_TRUE(getcwd(szBefore, sizeof szBefore));
  ASSERT_EQ(chdir(sRoot.c_str()), 0);
  OzmPluginHost_LoadPluginsFromFolder("first");
  OzmPluginHost_LoadPluginsFromFolder((sRoot + "/second").c_str());
  char szDuring[4096];
  ASSERT_TRUE(getcwd(szDuring, sizeof szDuring));
  ASSERT_EQ(chdir(szBefore), 0);

  EXPECT_EQ(Registered(), std::vector<std::string>{"TEST_GOOD"});
  EXPECT_EQ(OzmPluginHost_GetLibraryCount(), 1);
  EXPECT_EQ(oEnumerator.lFoldersSeen, std::vector<std::string>{sRoot});
  EXPECT_EQ(std::string(szDuring), sRoot);
  EXPECT_EQ(CountOf(LogText(), "Loaded plugin: TEST_GOOD display"), 1);
  EXPECT_EQ(TheObjects().mLive.begin()->second.sFileName, "first/libOzmTestGood.so");
}

// A library whose init throws after it registered its factory leaves nothing behind: no factory, no plug-in
// object, no loading file name, and the library itself is unloaded again; the next library loads as usual.
TEST_F(OzmPluginHostTest, AThrowingInitLeavesNothingBehind)
{
  const std::string sFolder = PluginFolder(OzmTest::MakeTempFolder("throws") + "/plugins", {"Throws"});
  const std::string sLibrary = sFolder + "/libOzmTestThrows.so";

  OzmPluginHost_LoadPluginsFromFolder(sFolder.c_str());

  EXPECT_EQ(OzmPluginHost_GetLibraryCount(), 0);
  EXPECT_TRUE(Registered().empty());
  EXPECT_EQ(TheObjects().nCreated, 1) << "the factory did register before the init threw";
  EXPECT_TRUE(TheObjects().mLive.empty());
  char szName[OzmPluginRegistry_c::c_nMaxFileName];
  OzmPluginRegistry_c::GetInstance().GetLoadingFileName(szName, sizeof szName);
  EXPECT_STREQ(szName, "");
  void *pStillMapped = dlopen(sLibrary.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(pStillMapped, nullptr) << "the library was unloaded";
  if (pStillMapped) dlclose(pStillMapped);

  PluginFolder(sFolder, {"Good"});
  OzmPluginHost_LoadPluginsFromFolder(sFolder.c_str());
  EXPECT_EQ(Registered(), std::vector<std::string>{"TEST_GOOD"});
  EXPECT_EQ(OzmPluginHost_GetLibraryCount(), 1);
}
