// The project library in the started engine: project files found in the user's "PrjLib" folder, loaded in
// sorted order once each; the bounded file table; the folders it reads; VM programs found by name.
#include "2_SceneObjects/OzmPrjLib.h"

#include "0_BasicTypes/ConfigObjTypes/OzmConfigRendering.h"
#include "0_BasicTypes/KavraModule.h"
#include "2_SceneObjects/OzmNamedObj.h"
#include "2_SceneObjects/OzmSceneObjInfo.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "common/OzmTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

namespace fs = std::filesystem;

class TestVMProgram_c : public OzmObj_tc<TestVMProgram_c, OzmNamedObj_c>
{
public:
  OzmString_c cInternalName;
};

std::vector<std::string> g_vLoaded;

// Each project is a container named after its file.
OzmObj_c *LoadProject(OzmPrjLib_c *pLibrary, const char *, const char *szPath)
{
  const std::string sName = fs::path(szPath).filename().string();
  g_vLoaded.push_back(fs::relative(szPath, OzmTest::WorkFolder()).string());
  OzmObj_c *p = OzmObj_Create(pLibrary, OzmContainer_c::GetObjTypeID());
  OzmSceneObj_Cast(p)->SetName(sName.c_str());
  return p;
}

void Write(const fs::path &rPath, const std::string &sText)
{
  fs::create_directories(rPath.parent_path());
  std::ofstream(rPath) << sText;
}

std::string ProjectText(const char *szChild)
{
  return std::string("NewObj(\"OzmNamedObject\")\n{\n  Name = \"") + szChild + "\";\n}\n";
}

class OzmPrjLibTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    KavraModule_c::Start(0, "user", "group");
    OzmPrjLib_SetProjectLoader(&LoadProject);
    g_vLoaded.clear();
    sUserFolder = OzmTest::WorkFolder() + "/PrjLib";
    fs::remove_all(sUserFolder);
  }
  void TearDown() override
  {
    for (int64_t nID : vCreated)
      if (OzmObj_c *p = OzmObj_GetOzmObjByID(nID)) OzmObj_DeleteOzmObj(p, 0);
    fs::remove_all(sUserFolder);
    KavraModule_c::Stop();
  }
  OzmPrjLib_c *NewLibrary()
  {
    auto *p = dynamic_cast<OzmPrjLib_c *>(OzmObj_Create(nullptr, OzmObjType_FindIDByName("OzmPrjLib", 1)));
    if (p) vCreated.push_back(OzmObj_GetOzmObjID(p));
    return p;
  }
  static std::vector<std::string> ChildNames(OzmObj_c *p)
  {
    std::vector<std::string> v;
    for (int32_t i = 0; i < p->GetChildCount(); ++i) {
      OzmString_c cName;
      p->GetChildObj(i)->GetTypeDisplayName(&cName);
      v.push_back(cName.GetNonNullBuffer());
    }
    return v;
  }

  std::string sUserFolder;
  std::vector<int64_t> vCreated;
};

TEST_F(OzmPrjLibTest, ProjectFilesLoadInSortedOrderOnceEach)
{
  Write(sUserFolder + "/b.ovp", ProjectText("from b"));
  Write(sUserFolder + "/a.ovp", ProjectText("from a"));
  Write(sUserFolder + "/A.OVP", ProjectText("from A")); // differs from a.ovp only in case: loaded once
  Write(sUserFolder + "/sub/c.ovp", ProjectText("from c"));
  Write(sUserFolder + "/notes.txt", ProjectText("not a project"));
  Write(sUserFolder + "/empty.ovp", "");

  OzmPrjLib_c *pLibrary = NewLibrary();
  ASSERT_NE(pLibrary, nullptr);
  EXPECT_EQ(OzmPrjLib_c::GetInstance(), pLibrary);
  for (int nPass = 0; nPass < 2; ++nPass) { // loading again leaves one set
    g_vLoaded.clear();
    EXPECT_TRUE(pLibrary->Load());
    EXPECT_EQ(g_vLoaded, (std::vector<std::string>{"PrjLib/A.OVP", "PrjLib/b.ovp", "PrjLib/sub/c.ovp"}))
        << "upper case sorts first; a.ovp is the same file name as A.OVP; empty.ovp is skipped";
    EXPECT_EQ(ChildNames(pLibrary), (std::vector<std::string>{"A.OVP", "b.ovp", "c.ovp"}));
    EXPECT_EQ(pLibrary->GetPathCount(), 4) << "the empty file is in the table";
  }
  // The project text was read into each project.
  ASSERT_EQ(pLibrary->GetChildObj(1)->GetChildCount(), 1);
  OzmString_c cName;
  pLibrary->GetChildObj(1)->GetChildObj(0)->GetTypeDisplayName(&cName);
  EXPECT_STREQ(cName.GetNonNullBuffer(), "from b");

  // Without a loader nothing is loaded.
  OzmPrjLib_SetProjectLoader(nullptr);
  EXPECT_TRUE(pLibrary->Load());
  EXPECT_EQ(pLibrary->GetChildCount(), 0);
}

TEST_F(OzmPrjLibTest, MoreFilesThanTheTableHoldsAreBoundedWithAnError)
{
  const std::string sFolder = OzmTest::MakeTempFolder("prjlib-many");
  for (int i = 0; i <= OZMPRJLIB_MAX_FILES; ++i) {
    char aName[32];
    snprintf(aName, sizeof(aName), "/p%04d.ovp", i);
    Write(sFolder + aName, "// nothing\n");
  }
  OzmPrjLib_c *pLibrary = NewLibrary();
  OzmObj_ClearErrorMessage();
  EXPECT_FALSE(pLibrary->LoadFolders({sFolder}));
  EXPECT_NE(OzmObj_GetErrorMessage(), nullptr);
  EXPECT_EQ(pLibrary->GetPathCount(), OZMPRJLIB_MAX_FILES);
  EXPECT_EQ(pLibrary->GetChildCount(), OZMPRJLIB_MAX_FILES);
  EXPECT_EQ(fs::path(pLibrary->GetPath(OZMPRJLIB_MAX_FILES - 1).GetNonNullBuffer()).filename(), "p1023.ovp");
  fs::remove_all(sFolder);
}

TEST_F(OzmPrjLibTest, FoldersAreTheEnginesOwnNotThoseNamedInSettings)
{
  fs::create_directories(sUserFolder);
  const std::string sNamed = OzmTest::MakeTempFolder("prjlib-named");
  Write(sNamed + "/x.ovp", ProjectText("from a named folder"));
  if (OzmConfigRendering_c *pRendering = OzmConfigRendering_c::GetInstance())
    pRendering->cSettings.cProjectLibrarySupportDirectory.Assign(sNamed.c_str());
  const std::vector<std::string> vFolders = OzmPrjLib_c::GetFolders();
  ASSERT_FALSE(vFolders.empty());
  EXPECT_EQ(vFolders.back(), sUserFolder);
  EXPECT_EQ(std::count(vFolders.begin(), vFolders.end(), sNamed), 0);
  OzmPrjLib_c *pLibrary = NewLibrary();
  pLibrary->Load();
  EXPECT_TRUE(std::none_of(g_vLoaded.begin(), g_vLoaded.end(),
                           [](const std::string &s) { return s.find("prjlib-named") != std::string::npos; }));
  fs::remove_all(sNamed);
}

TEST_F(OzmPrjLibTest, TypeAliasInfoAndVMProgramLookUp)
{
  OzmPrjLib_c *pLibrary = NewLibrary();
  const OzmObjType_c *pType = OzmObjType_GetObjType(OzmPrjLib_c::GetObjTypeID());
  EXPECT_STREQ(pType->GetName(), "OzmProjectLibrary");
  EXPECT_TRUE(pType->IsSingleton());
  OzmString_c cText;
  pLibrary->GetTypeDisplayName(&cText);
  EXPECT_STREQ(cText.GetNonNullBuffer(), "Project library");
  OzmECGetSceneObjInfo_c oInfo;
  OzmObj_TriggerEvent(pLibrary, OzmSceneObj_GetSceneObjInfoEventID(), &oInfo, 0);
  EXPECT_STREQ(oInfo.cText.GetNonNullBuffer(), "Project library");
  EXPECT_NE(oInfo.pIconClosed, nullptr);
  EXPECT_NE(oInfo.pIconOpen, oInfo.pIconClosed);

  uint16_t uProgram =
      OzmObj_RegisterClass<TestVMProgram_c, OzmNamedObj_c>("TestVMProgram", "OzmVMProgram", "", "", "", "");
  OzmObjType_AddSubObj("TestVMProgram", "OzmString", (int32_t)offsetof(TestVMProgram_c, cInternalName),
                       "cInternalName", "Internal name", "", 0, "", nullptr, nullptr);
  OzmObj_c *pProject = OzmObj_Create(pLibrary, OzmContainer_c::GetObjTypeID());
  OzmObj_c *pFolder = OzmObj_Create(pProject, OzmContainer_c::GetObjTypeID());
  auto *pFirst = static_cast<TestVMProgram_c *>(OzmObj_Create(pFolder, uProgram));
  auto *pSecond = static_cast<TestVMProgram_c *>(OzmObj_Create(pProject, uProgram));
  pFirst->cInternalName.Assign("Slice");
  pSecond->cInternalName.Assign("Probe");
  EXPECT_EQ(pLibrary->FindVMProgramID(nullptr), -1);
  EXPECT_EQ(pLibrary->FindVMProgramID("Probe"), OzmObj_GetOzmObjID(pSecond));
  EXPECT_EQ(pLibrary->FindVMProgramID("Slice"), OzmObj_GetOzmObjID(pFirst));
  EXPECT_EQ(pLibrary->FindVMProgramID("slice"), -1) << "exact names";
  OzmObj_DeleteOzmObj(pProject, 0);
  OzmObjType_Unregister(&uProgram, 0);
}

} // namespace
