// The configuration container: the configuration file under the start-up flags, the fixed ids, the version
// reset, the recent lists, and what a configuration file may create.
#include "0_BasicTypes/ConfigObjTypes/OzmConfig.h"

#include "0_BasicTypes/ConfigObjTypes/OzmConfigGUI.h"
#include "0_BasicTypes/ConfigObjTypes/OzmConfigMemoryManagement.h"
#include "0_BasicTypes/ConfigObjTypes/OzmConfigVersion.h"
#include "0_BasicTypes/KavraLibStartupFlags.h"
#include "0_BasicTypes/KavraModule.h"
#include "2_SceneObjects/OzmNamedObj.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "common/OzmTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class OzmConfigTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const ::testing::TestInfo *pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
    m_sFolder = OzmTest::WorkFolder() + "/OzmConfigTest_" + pInfo->name();
    std::filesystem::remove_all(m_sFolder);
    std::filesystem::create_directories(m_sFolder);
    OzmConfig_SetFolder(m_sFolder.c_str());
  }
  void TearDown() override
  {
    while (KavraModule_c::GetStartCount() > 0)
      KavraModule_c::Stop();
    OzmConfig_SetFolder(nullptr);
    std::filesystem::remove_all(m_sFolder);
  }

  std::string Path() const { return m_sFolder + "/OzmViewer.cfg"; }
  bool FileExists() const { return std::filesystem::exists(Path()); }
  std::string ReadFile() const
  {
    std::ifstream o(Path(), std::ios::binary);
    std::stringstream s;
    s << o.rdbuf();
    return s.str();
  }
  void WriteFile(const std::string &s) const { std::ofstream(Path(), std::ios::binary) << s; }

  // A file written by the engine itself: tool tips verbose, a recent project, version "2.0".
  void WriteEngineFile()
  {
    KavraModule_c::Start(0, "user", "group");
    OzmConfigGUI_c::GetInstance()->cSettings.eToolTip = eOzmToolTipModeVerbose;
    OzmConfigVersion_c::GetInstance()->cVersion = "2.0";
    OzmConfig_c::AddRecentProject("/data/a.ovp");
    OzmConfig_c::GetInstance()->iLogLevelApp = 4;
    OzmConfig_Save();
    KavraModule_c::Stop();
    ASSERT_TRUE(FileExists());
  }

  std::string m_sFolder;
};

TEST_F(OzmConfigTest, TheFileFollowsTheStartupFlags)
{
  WriteEngineFile();
  const std::string sWritten = ReadFile();
  EXPECT_NE(sWritten.find("CreateObj(\"OzmConfigGUI\", \"ConfigObjects\""), std::string::npos) << sWritten;

  struct Case
  {
    uint32_t uFlags;
    bool isRead, isWritten;
  };
  const Case aCases[] = {{0x100, false, true},
                         {0x400, true, false},
                         {0x80, false, false},
                         {0x883, false, false},
                         {0, true, true}};
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.uFlags);
    WriteFile(sWritten);
    KavraModule_c::Start(c.uFlags, "user", "group");
    EXPECT_EQ(*KavraLib_GetStartupFlags(), (int32_t)c.uFlags);
    OzmConfigGUI_c *pGUI = OzmConfigGUI_c::GetInstance();
    ASSERT_NE(pGUI, nullptr);
    EXPECT_EQ(pGUI->cSettings.eToolTip, c.isRead ? eOzmToolTipModeVerbose : eOzmToolTipModeTracking);
    EXPECT_EQ(OzmConfig_c::GetInstance()->iLogLevelApp, c.isRead ? 4 : 1);
    EXPECT_EQ(OzmConfig_c::GetInstance()->lcMRPrj.GetCount(), c.isRead ? 1 : 0);
    // A stored version never survives.
    EXPECT_STREQ(OzmConfigVersion_c::GetInstance()->cVersion.GetNonNullBuffer(), "3.0");
    EXPECT_EQ(OzmConfigVersion_c::GetInstance()->iBuildNumber, KAVRA_BUILD_NUMBER);

    // The Save action goes through the container's update.
    pGUI->cSettings.nFreezeLODTime = 123;
    OzmConfig_c::GetInstance()->isSave = 1;
    OzmObj_UpdateInternalData(OzmConfig_c::GetInstance(), nullptr);
    EXPECT_EQ(OzmConfig_c::GetInstance()->isSave, 0);
    EXPECT_EQ(ReadFile().find("FreezeLODTime=123;") != std::string::npos, c.isWritten) << ReadFile();
    KavraModule_c::Stop();
  }
}

TEST_F(OzmConfigTest, ObjectsCarryTheirFixedIdsWhateverTheFileSays)
{
  WriteFile("CreateObj(\"OzmConfigGUI\", \"lpcConfigObjects\", 777)\n{\nToolTip=0;\n}\n");
  KavraModule_c::Start(0x400, "user", "group");
  OzmObj_c *aObjects[] = {OzmConfig_c::GetInstance(), OzmConfigGUI_c::GetInstance(),
                          OzmConfigMemoryManagement_c::GetInstance(), OzmConfigVersion_c::GetInstance()};
  for (OzmObj_c *p : aObjects) {
    ASSERT_NE(p, nullptr);
    const char *szType = OzmObjType_GetObjType(p->GetOzmObjType())->GetName();
    EXPECT_EQ(OzmObj_GetOzmObjID(p), OzmConfig_GetFixedObjID(szType)) << szType;
    if (p != OzmConfig_c::GetInstance()) {
      EXPECT_EQ(p->GetParentObj(), OzmConfig_c::GetInstance());
    }
  }
  EXPECT_EQ(OzmConfigGUI_c::GetInstance()->cSettings.eToolTip, eOzmToolTipModeNone);
  EXPECT_EQ(OzmObj_GetOzmObjByID(777), nullptr);
  // No geometry-engine object unless a file or a client makes one.
  EXPECT_EQ(OzmConfigGeometryEngine_c::GetInstance(), nullptr);
  EXPECT_EQ(KavraLib_GetDefaultStartupFlags(), 0x883);
}

TEST_F(OzmConfigTest, ShortFilesAreIgnored)
{
  WriteFile("// 45678"); // 8 bytes
  KavraModule_c::Start(0x400, "user", "group");
  EXPECT_NE(OzmConfigGUI_c::GetInstance(), nullptr);
  KavraModule_c::Stop();
  WriteFile("LogLevelApp=6;");
  KavraModule_c::Start(0x400, "user", "group");
  EXPECT_EQ(OzmConfig_c::GetInstance()->iLogLevelApp, 6);
}

// Outside input: a configuration file creates configuration objects (and bookmarks inside them) only.
TEST_F(OzmConfigTest, AFileCreatesOnlyConfigurationObjects)
{
  WriteFile("LogLevelApp=5;\n"
            "CreateObj(\"OzmNamedObject\", \"lpcConfigObjects\", 9001) { Name=\"x\"; }\n"
            "CreateObj(\"OzmNamedObject\", \"\", 9002) { }\n"
            "NewObj(\"OzmNamedObject\") { }\n"
            "Include(\"other.cfg\")\n"
            "CreateObj(\"OzmConfigGUI\", \"lpcConfigObjects\", 9003)\n{\n  ToolTip=1;\n"
            "  CreateObj(\"OzmNamedObject\", \"\", 9004) { }\n}\n"
            "CreateObj(\"OzmConfigGUI\", \"lpcConfigObjects\", 9005) { ToolTip=3; }\n"
            "CreateObj(\"OzmConfigGeometryEngine\", \"lpcConfigObjects\", 9006) { }\n"
            "/* CreateObj(\"OzmNamedObject\", \"\", 9007) { } */\n");
  KavraModule_c::Start(0x400, "user", "group");
  for (int64_t nID : {9001, 9002, 9004, 9007})
    EXPECT_EQ(OzmObj_GetOzmObjByID(nID), nullptr) << nID;
  EXPECT_EQ(OzmObj_CountDescendantsOfType(OzmConfig_c::GetInstance(), OzmNamedObj_GetTypeID(), true, false),
            0);
  EXPECT_EQ(OzmConfig_c::GetInstance()->iLogLevelApp, 5);
  EXPECT_EQ(OzmConfigGUI_c::GetInstance()->cSettings.eToolTip, eOzmToolTipModeMinimal) << "the first block";
  ASSERT_NE(OzmConfigGeometryEngine_c::GetInstance(), nullptr);
  EXPECT_DOUBLE_EQ(OzmConfigGeometryEngine_c::GetInstance()->rEpsilon, 5e-6);
  EXPECT_EQ(OzmObj_GetOzmObjID(OzmConfigGeometryEngine_c::GetInstance()),
            OzmConfig_GetFixedObjID("OzmConfigGeometryEngine"));
}

TEST(OzmConfigFileFilterTest, KeepsMembersAndConfigurationBlocks)
{
  OzmConfigFileFilter_s o;
  o.pfnIsMember = [](const std::string &r) { return r == "A" || r == "L"; };
  o.pfnIsConfigType = [](const std::string &r) { return r == "Cfg"; };
  o.pfnIsNestedType = [](const std::string &r) { return r == "Mark"; };
  std::vector<std::string> vIgnored;
  const std::string sIn =
      "A=\"x;}{\"; B=2; L:\n{ 1, 2 }\n"
      "CreateObj(\"Cfg\", \"ConfigObjects\", 1) { V=1; CreateObj(\"Mark\", \"\", 2) { W=2; "
      "CreateObj(\"Mark\", \"\", 3) { } } NewObj(\"Cfg\") { } }\n"
      "CreateObj(\"Cfg\", \"Other\", 4) { }\nCreateObj(\"Bad\", \"ConfigObjects\", 5) {\n"
      "A=3; // CreateObj(\"Bad\", \"\", 6)\n";
  const std::string sOut = OzmConfig_FilterFileText(sIn.data(), sIn.size(), o, &vIgnored);
  EXPECT_NE(sOut.find("A=\"x;}{\";"), std::string::npos) << sOut;
  EXPECT_NE(sOut.find("L:\n{ 1, 2 }"), std::string::npos) << sOut;
  EXPECT_NE(sOut.find("V=1;"), std::string::npos) << sOut;
  EXPECT_NE(sOut.find("W=2;"), std::string::npos) << sOut;
  for (const char *sz : {"B=2", "NewObj", "\"Other\"", "Bad", ", 3)"})
    EXPECT_EQ(sOut.find(sz), std::string::npos) << sz << " in " << sOut;
  EXPECT_GE(vIgnored.size(), 5u);
  const std::string sBinary = "BINARY\nA=1;";
  EXPECT_EQ(OzmConfig_FilterFileText(sBinary.data(), sBinary.size(), o, nullptr), "");
}

TEST(OzmConfigRecentTest, ListsKeepNineEntriesNewestFirst)
{
  KavraModule_c::Start(0x80, "user", "group");
  OzmGrowingList_tc<OzmString_c> l{"test"};
  OzmConfig_AddRecentEntry(&l, "/a", 100);
  OzmConfig_AddRecentEntry(&l, "/b", 200);
  OzmConfig_AddRecentEntry(&l, "/a", 300);
  ASSERT_EQ(l.GetCount(), 2);
  EXPECT_STREQ(l[0].GetNonNullBuffer(), "300|||/a");
  EXPECT_STREQ(l[1].GetNonNullBuffer(), "200|||/b");
  OzmConfig_AddRecentEntry(&l, "/A", 300); // another case is another path; equal times by path
  ASSERT_EQ(l.GetCount(), 3);
  EXPECT_STREQ(l[0].GetNonNullBuffer(), "300|||/A");
  for (int32_t i = 0; i < 10; ++i)
    OzmConfig_AddRecentEntry(&l, ("/p" + std::to_string(i)).c_str(), 400 + i);
  ASSERT_EQ(l.GetCount(), OZMCONFIG_RECENT_MAX);
  EXPECT_STREQ(l[0].GetNonNullBuffer(), "409|||/p9");
  EXPECT_STREQ(l[8].GetNonNullBuffer(), "401|||/p1") << "the oldest went first";
  EXPECT_EQ(OzmConfig_GetRecentEntryTime("no separator"), 0);
  EXPECT_STREQ(OzmConfig_GetRecentEntryPath("1|||x|||y"), "y");
  // The container's lists take the current time.
  OzmConfig_c::AddRecentWorkspace("/w.ovw");
  ASSERT_EQ(OzmConfig_c::GetInstance()->lcMRWorkspace.GetCount(), 1);
  EXPECT_STREQ(OzmConfig_GetRecentEntryPath(OzmConfig_c::GetInstance()->lcMRWorkspace[0].GetNonNullBuffer()),
               "/w.ovw");
  KavraModule_c::Stop();
}

} // namespace
