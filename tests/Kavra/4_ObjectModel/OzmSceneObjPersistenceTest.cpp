// The save and load commands of scene objects on a started engine: a save into a folder that holds foreign
// files and folders leaves them all, a save into another process's view loads back with the same id and
// members, reload fills the object from its file, and the refusals come back as results, never as fatal
// errors.

#include "4_ObjectModel/OzmSceneObjPersistence.h"

#include "0_BasicTypes/KavraModule.h"
#include "2_SceneObjects/OzmNamedObj.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjSerialization.h"
#include "4_ObjectModel/OzmObjType.h"
#include "common/OzmTestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string Cause(OzmObj_c *pResult)
{
  if (!pResult) return "";
  if (!OzmObj_IsKindOf(pResult, OzmECException_c::GetStaticOzmObjType())) return "(object)";
  std::string s = static_cast<OzmECException_c *>(pResult)->cCause.GetNonNullBuffer();
  static_cast<OzmEC_c *>(pResult)->Release();
  return s;
}

void WriteFile(const std::string &sPath, const std::string &sText)
{
  std::ofstream(sPath, std::ios::binary) << sText;
}

std::string ReadFile(const std::string &sPath)
{
  std::ifstream oIn(sPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(oIn), std::istreambuf_iterator<char>());
}

class OzmSceneObjPersistenceTest : public testing::Test
{
protected:
  void SetUp() override
  {
    KavraModule_c::Start(0, "user", "group");
    uNamed = OzmObjType_FindIDByName("OzmNamedObject", 1);
    pParent = Named(nullptr, 20000, "parent");
    sFolder = OzmTest::MakeTempFolder("SceneObjPersistence");
  }
  void TearDown() override
  {
    OzmObj_DeleteOzmObjByID(20000, 0);
    KavraModule_c::Stop();
  }
  OzmNamedObj_c *Named(OzmObj_c *pOwner, int64_t nID, const char *szName)
  {
    auto *p =
        static_cast<OzmNamedObj_c *>(OzmObj_Create(pOwner, uNamed, {.nObjectID = nID, .isNotify = false}));
    p->cName.Assign(szName);
    return p;
  }
  uint16_t uNamed = 0;
  OzmNamedObj_c *pParent = nullptr;
  std::string sFolder;
};

// A user's folder with files and folders of its own: the save adds its file and touches nothing else,
// not even foreign object files.
TEST_F(OzmSceneObjPersistenceTest, SaveIntoAFolderWithForeignFilesKeepsThemAll)
{
  const std::string sHome = sFolder + "/home";
  ASSERT_EQ(mkdir(sHome.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((sHome + "/Documents").c_str(), 0755), 0);
  WriteFile(sHome + "/Documents/letter.txt", "dear");
  WriteFile(sHome + "/notes.osf", "not an engine file");
  WriteFile(sHome + "/data.ocs", "foreign container");
  ASSERT_EQ(mkdir((sHome + "/Children").c_str(), 0755), 0);
  WriteFile(sHome + "/Children/old.osf", "foreign");

  OzmNamedObj_c *pObj = Named(pParent, 20001, "Wells");
  ASSERT_EQ(Cause(pObj->SaveToDirectory((sHome + "/").c_str(), true, false, false)), "");
  OzmString_c cName;
  OzmObj_MakeFileNameFromID(pObj, &cName);
  const std::string sPath = sHome + "/" + cName.GetNonNullBuffer() + ".osf";
  EXPECT_NE(ReadFile(sPath).find("VALUE=\"Wells\""), std::string::npos);
  EXPECT_EQ(ReadFile(sHome + "/Documents/letter.txt"), "dear");
  EXPECT_EQ(ReadFile(sHome + "/notes.osf"), "not an engine file");
  EXPECT_EQ(ReadFile(sHome + "/data.ocs"), "foreign container");
  EXPECT_EQ(ReadFile(sHome + "/Children/old.osf"), "foreign");
  EXPECT_STREQ(pObj->GetSerializationInfo().cSerializationDirectory.GetNonNullBuffer(), sHome.c_str());

  // A second save into the same folder is refused; Save rewrites the own file in place.
  EXPECT_EQ(
      Cause(pObj->SaveToDirectory(sHome.c_str(), true, false, false)),
      "SERIALIZATION:File with same name as object's serialization name already exists in serialization "
      "directory.");
  pObj->cName.Assign("Faults");
  EXPECT_EQ(Cause(pObj->Save()), "");
  EXPECT_NE(ReadFile(sPath).find("VALUE=\"Faults\""), std::string::npos);
  EXPECT_EQ(ReadFile(sHome + "/notes.osf"), "not an engine file");
}

// Saved in a child process, loaded in this one: the same id and name.
TEST_F(OzmSceneObjPersistenceTest, SavedInAnotherProcessLoadsWithItsIdAndMembers)
{
  const std::string sTarget = sFolder + "/scene";
  fflush(nullptr);
  const pid_t nChild = fork();
  ASSERT_GE(nChild, 0);
  if (nChild == 0) {
    OzmNamedObj_c *pObj = Named(pParent, 20002, "from the child");
    pObj->GetSerializationInfo().cSerializationName.Assign("scene");
    OzmObj_c *pResult = pObj->SaveToDirectory(sTarget.c_str(), true, false, false);
    _exit(pResult ? 1 : 0);
  }
  int nStatus = -1;
  waitpid(nChild, &nStatus, 0);
  ASSERT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
  ASSERT_EQ(OzmObj_GetOzmObjByID(20002), nullptr);
  OzmObj_c *pLoaded = pParent->LoadIntoContainer(&pParent->GetChildren(), (sTarget + "/scene.osf").c_str(),
                                                 false, false, false);
  ASSERT_NE(pLoaded, nullptr);
  ASSERT_FALSE(OzmObj_IsKindOf(pLoaded, OzmECException_c::GetStaticOzmObjType())) << Cause(pLoaded);
  EXPECT_EQ(pLoaded->GetOzmObjID(), 20002);
  EXPECT_EQ(pLoaded->GetParentObj(), pParent);
  EXPECT_STREQ(static_cast<OzmNamedObj_c *>(pLoaded)->cName.GetNonNullBuffer(), "from the child");
  // Loading the folder finds the same file: the id exists now, so nothing more is made.
  EXPECT_EQ(Cause(pParent->LoadIntoContainer(&pParent->GetChildren(), sTarget.c_str(), false, false, false)),
            "");
}

// Reload puts the stored values back into the live object.
TEST_F(OzmSceneObjPersistenceTest, ReloadRestoresTheStoredValues)
{
  OzmNamedObj_c *pObj = Named(pParent, 20003, "stored");
  ASSERT_EQ(Cause(pObj->SaveToDirectory((sFolder + "/reload").c_str(), true, false, false)), "");
  pObj->cName.Assign("edited");
  ASSERT_EQ(Cause(pObj->Reload()), "");
  EXPECT_EQ(OzmObj_GetOzmObjByID(20003), pObj);
  EXPECT_STREQ(pObj->cName.GetNonNullBuffer(), "stored");
}

TEST_F(OzmSceneObjPersistenceTest, RefusalsComeBackAsResults)
{
  OzmNamedObj_c *pObj = Named(pParent, 20004, "x");
  EXPECT_EQ(Cause(pObj->Save()), "SERIALIZATION:Serialization path has not been set");
  EXPECT_EQ(Cause(pObj->Reload()), "DESERIALIZATION:Serialization path has not been set");
  EXPECT_EQ(Cause(pObj->SaveToDirectory("", true, false, false)),
            "INVALIDARGUMENT:Argument cannot be NULL: szDirectory");
  const std::string sMissing = sFolder + "/missing";
  EXPECT_EQ(Cause(pParent->LoadIntoContainer(&pParent->GetChildren(), sMissing.c_str(), false, false, false)),
            "DESERIALIZATION:Path '" + sMissing + "' does not exist");
  WriteFile(sFolder + "/plain.txt", "x");
  EXPECT_EQ(Cause(pParent->LoadIntoContainer(&pParent->GetChildren(), (sFolder + "/plain.txt").c_str(), false,
                                             false, false)),
            "DESERIALIZATION:File '" + sFolder +
                "/plain.txt' is not an object file: the extension .osf is expected");
  // A failed save into a folder it had to make leaves no folder behind.
  const std::string sBlocked = sFolder + "/blocked";
  WriteFile(sBlocked, "a file where a folder would go");
  EXPECT_EQ(Cause(pObj->SaveToDirectory((sBlocked + "/sub").c_str(), true, false, false)),
            "SERIALIZATION:Failed to create serialization directory: " + sBlocked + "/sub");
  EXPECT_EQ(ReadFile(sBlocked), "a file where a folder would go");
}

} // namespace
