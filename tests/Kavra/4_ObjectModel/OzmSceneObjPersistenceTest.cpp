// The save and load commands of scene objects on a started engine: a save into a folder that holds foreign
// files and folders leaves them all, a save into another process's view loads back with the same id and
// members, reload fills the object from its file, and the refusals come back as results, never as fatal
// errors.

#include "4_ObjectModel/OzmSceneObjPersistence.h"

#include "0_BasicTypes/KavraModule.h"
#include "2_Misc/OzmFile.h"
#include "2_SceneObjects/OzmNamedObj.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmECObjModel.h"
#include "4_ObjectModel/OzmECSerialization.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjSerialization.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmStrongObjRef.h"
#include "common/OzmTestSupport.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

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

// A named object with a list of further objects, as containers and scenes have.
class TestFolder_c : public OzmObj_tc<TestFolder_c, OzmNamedObj_c>
{
public:
  TestFolder_c() { lpcItems.SetOwner(this); }
  OzmStrongObjRefList_c lpcItems;
};

// Every file below the folder, relative to it.
void ListTree(const std::string &sRoot, const std::string &sRelative, std::set<std::string> *pFiles)
{
  DIR *pDir = opendir((sRoot + "/" + sRelative).c_str());
  if (!pDir) return;
  while (dirent *pEntry = readdir(pDir)) {
    const std::string sName = pEntry->d_name;
    if (sName == "." || sName == "..") continue;
    const std::string sChild = sRelative.empty() ? sName : sRelative + "/" + sName;
    struct stat oStat;
    if (stat((sRoot + "/" + sChild).c_str(), &oStat) == 0 && S_ISDIR(oStat.st_mode))
      ListTree(sRoot, sChild, pFiles);
    else
      pFiles->insert(sChild);
  }
  closedir(pDir);
}

std::string IdName(int64_t nID)
{
  OzmString_c cName;
  OzmObj_MakeFileNameFromID(nID, &cName);
  return cName.GetNonNullBuffer();
}

class OzmSceneObjPersistenceTest : public testing::Test
{
protected:
  void SetUp() override
  {
    KavraModule_c::Start(0, "user", "group");
    uFolder = OzmObj_RegisterClass<TestFolder_c, OzmNamedObj_c>("PersTestFolder", "OzmNamedObject", "Folder",
                                                                "Folders", "", nullptr);
    OzmObjType_AddSubObj("PersTestFolder", "OzmStrongObjRefGrowingList",
                         (int32_t)offsetof(TestFolder_c, lpcItems), "lpcItems", "Items", "", 0, "Data",
                         nullptr, nullptr);
    OzmObjType_GetObjType(uFolder)->SetTextCreatableBase(true);
    uNamed = OzmObjType_FindIDByName("OzmNamedObject", 1);
    pParent = Named(nullptr, 20000, "parent");
    sFolder = OzmTest::MakeTempFolder("SceneObjPersistence");
  }
  void TearDown() override
  {
    OzmObj_DeleteOzmObjByID(20000, 0);
    OzmObjType_UnregisterByName("PersTestFolder", 0);
    KavraModule_c::Stop();
  }
  TestFolder_c *Folder(OzmObj_c *pOwner, OzmStrongObjRefContainer_c *pContainer, int64_t nID,
                       const char *szName)
  {
    auto *p = static_cast<TestFolder_c *>(
        OzmObj_Create(pOwner, uFolder, {.pContainer = pContainer, .nObjectID = nID, .isNotify = false}));
    p->cName.Assign(szName);
    return p;
  }
  OzmNamedObj_c *Item(TestFolder_c *pOwner, int64_t nID, const char *szName)
  {
    auto *p = static_cast<OzmNamedObj_c *>(OzmObj_Create(
        pOwner, uNamed, {.pContainer = &pOwner->lpcItems, .nObjectID = nID, .isNotify = false}));
    p->cName.Assign(szName);
    return p;
  }
  // "name(id)[items...]" for the folder tree below the object.
  static std::string Describe(OzmObj_c *pObj)
  {
    std::string s = std::string(static_cast<OzmNamedObj_c *>(pObj)->cName.GetNonNullBuffer()) + "(" +
                    std::to_string(pObj->GetOzmObjID()) + ")";
    if (auto *pFolder = dynamic_cast<TestFolder_c *>(pObj)) {
      s += "[";
      for (int32_t i = 0; i < pFolder->lpcItems.GetNumObjs(); ++i)
        s += (i ? " " : "") + Describe(pFolder->lpcItems.GetObjAt(i));
      s += "]";
    }
    return s;
  }
  uint16_t uFolder = 0;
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
  pObj->SetModified(true); // as the property setters do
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
  EXPECT_TRUE(pObj->GetSerializationInfo().cSerializationDirectory.IsEmpty()) << "a failed save sets no path";
}

// A folder tree saved in another process: each object of the item lists has a file of its own in a
// sub-directory named after the list, the owner's file lists their ids, and the load rebuilds the tree with
// its ids, names and order.
TEST_F(OzmSceneObjPersistenceTest, ObjectsOfListsGetFilesOfTheirOwnAndLoadBackInOrder)
{
  const std::string sTarget = sFolder + "/tree";
  const char *szExpected = "top(20010)[b(20013) inner(20012)[deep(20014)] a(20011)]";
  fflush(nullptr);
  const pid_t nChild = fork();
  ASSERT_GE(nChild, 0);
  if (nChild == 0) {
    TestFolder_c *pTop = Folder(pParent, nullptr, 20010, "top");
    pTop->GetSerializationInfo().cSerializationName.Assign("top");
    Item(pTop, 20013, "b");
    TestFolder_c *pInner = Folder(pTop, &pTop->lpcItems, 20012, "inner");
    Item(pInner, 20014, "deep");
    Item(pTop, 20011, "a");
    const bool isSame = Describe(pTop) == szExpected;
    OzmObj_c *pResult = pTop->SaveToDirectory(sTarget.c_str(), true, false, true);
    _exit(pResult ? 1 : isSame ? 0 : 2);
  }
  int nStatus = -1;
  waitpid(nChild, &nStatus, 0);
  ASSERT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << nStatus;
  std::set<std::string> vFiles;
  ListTree(sTarget, "", &vFiles);
  EXPECT_EQ(vFiles, (std::set<std::string>{
                        "top.osf", "Items/" + IdName(20011) + ".osf", "Items/" + IdName(20012) + ".osf",
                        "Items/" + IdName(20013) + ".osf", "Items/Items/" + IdName(20014) + ".osf"}));
  const std::string sTop = ReadFile(sTarget + "/top.osf");
  EXPECT_NE(sTop.find("INLINE=\"0\""), std::string::npos) << sTop;
  EXPECT_EQ(sTop.find("VALUE=\"a\""), std::string::npos) << "the items are not inside the owner's file";

  OzmObj_c *pLoaded = pParent->LoadIntoContainer(&pParent->GetChildren(), (sTarget + "/top.osf").c_str(),
                                                 false, false, false);
  ASSERT_NE(pLoaded, nullptr);
  ASSERT_FALSE(OzmObj_IsKindOf(pLoaded, OzmECException_c::GetStaticOzmObjType())) << Cause(pLoaded);
  EXPECT_EQ(Describe(pLoaded), szExpected);
  auto *pDeep = static_cast<OzmSceneObj_c *>(OzmObj_GetOzmObjByID(20014));
  ASSERT_NE(pDeep, nullptr);
  EXPECT_EQ(std::string(pDeep->GetSerializationInfo().cSerializationDirectory.GetNonNullBuffer()),
            sTarget + "/Items/Items");
}

// An in-place save writes only what changed, through temporaries: an unchanged object's file is not
// touched, a changed one is replaced, and no temporary stays behind.
TEST_F(OzmSceneObjPersistenceTest, SaveInPlaceRewritesOnlyChangedObjects)
{
  const std::string sTarget = sFolder + "/inplace";
  TestFolder_c *pTop = Folder(pParent, nullptr, 20020, "top");
  OzmNamedObj_c *pA = Item(pTop, 20021, "a");
  OzmNamedObj_c *pB = Item(pTop, 20022, "b");
  ASSERT_EQ(Cause(pTop->SaveToDirectory(sTarget.c_str(), true, false, true)), "");
  const std::string sA = sTarget + "/Items/" + IdName(20021) + ".osf";
  const std::string sB = sTarget + "/Items/" + IdName(20022) + ".osf";
  // A mark that a rewrite of the file would remove.
  WriteFile(sA, ReadFile(sA) + "<!-- untouched -->");
  EXPECT_FALSE(pA->IsPersistentAndModified()) << "a save clears the marks of what it wrote";
  pB->cName.Assign("b2");
  pB->SetModified(true);
  ASSERT_EQ(Cause(pTop->Save()), "");
  EXPECT_NE(ReadFile(sA).find("<!-- untouched -->"), std::string::npos);
  EXPECT_NE(ReadFile(sB).find("VALUE=\"b2\""), std::string::npos);
  std::set<std::string> vFiles;
  ListTree(sTarget, "", &vFiles);
  for (const std::string &sFile : vFiles)
    EXPECT_EQ(sFile.find(".new"), std::string::npos) << sFile;
  // A child removed from the list: the owner's file no longer lists it, and its old file is not deleted
  // (only files this save wrote are ever removed).
  OzmObj_DeleteOzmObj(pA, 0);
  pTop->SetModified(true);
  ASSERT_EQ(Cause(pTop->Save()), "");
  EXPECT_EQ(ReadFile(sTarget + "/" + IdName(20020) + ".osf").find("20021"), std::string::npos);
  EXPECT_TRUE(OzmFile_IsFile(sA.c_str()));
}

// Names an object answers may come from files: one that would leave the save folder is replaced by the
// name made from the id, so nothing is written outside the folder.
TEST_F(OzmSceneObjPersistenceTest, SerializationNamesNeverLeaveTheSaveFolder)
{
  const std::string sOuter = sFolder + "/outer";
  const std::string sTarget = sOuter + "/inside";
  ASSERT_EQ(mkdir(sOuter.c_str(), 0755), 0);
  TestFolder_c *pTop = Folder(pParent, nullptr, 20030, "top");
  pTop->GetSerializationInfo().cSerializationName.Assign("../escaped-top");
  OzmNamedObj_c *pItem = Item(pTop, 20031, "a");
  pItem->GetSerializationInfo().cSerializationName.Assign("../../escaped-item");
  Item(pTop, 20032, "b")->GetSerializationInfo().cSerializationName.Assign("..");
  ASSERT_EQ(Cause(pTop->SaveToDirectory(sTarget.c_str(), true, false, true)), "");
  std::set<std::string> vOuter;
  ListTree(sOuter, "", &vOuter);
  EXPECT_EQ(vOuter, (std::set<std::string>{"inside/" + IdName(20030) + ".osf",
                                           "inside/Items/" + IdName(20031) + ".osf",
                                           "inside/Items/" + IdName(20032) + ".osf"}));
}

std::vector<std::string> g_vLoadErrors;

void CollectLoadError(OzmObj_c *, OzmEC_c *pContext)
{
  auto *pError = static_cast<OzmECDeSerializationError_c *>(pContext);
  g_vLoadErrors.push_back(pError->cMessage.GetNonNullBuffer());
  pError->isEventHandled = 1;
}

// A load with the purge flag removes the temporaries an interrupted save left beside the hierarchy's
// files, and nothing else ending in ".new"; object files in a sub-directory that no loaded object owns are
// reported, not loaded, not deleted.
TEST_F(OzmSceneObjPersistenceTest, LoadPurgesOnlyOwnTemporariesAndReportsOrphans)
{
  const std::string sTarget = sFolder + "/purge";
  {
    TestFolder_c *pTop = Folder(pParent, nullptr, 20040, "top");
    Item(pTop, 20041, "a");
    ASSERT_EQ(Cause(pTop->SaveToDirectory(sTarget.c_str(), true, false, true)), "");
    OzmObj_DeleteOzmObj(pTop, 0);
  }
  const std::string sItem = sTarget + "/Items/" + IdName(20041);
  const std::string sLeftOver = sItem + ".new";
  WriteFile(sLeftOver, ReadFile(sItem + ".osf"));
  WriteFile(sTarget + "/notes.new", "a user's file");
  WriteFile(sTarget + "/Items/other.new", "<?xml a file no object plans");
  ASSERT_EQ(mkdir((sTarget + "/Items/stray").c_str(), 0755), 0);
  WriteFile(sTarget + "/Items/stray/x.osf", "<?xml version=\"1.0\"?>");

  TestFolder_c *pHolder = Folder(pParent, nullptr, 20049, "holder");
  OzmObjType_SetEventHandlerByID(uFolder, OzmECDeSerializationError_c::GetEventType(), &CollectLoadError);
  g_vLoadErrors.clear();
  OzmObj_c *pLoaded = pParent->LoadIntoContainer(
      &pHolder->lpcItems, (sTarget + "/" + IdName(20040) + ".osf").c_str(), false, false, true);
  ASSERT_NE(pLoaded, nullptr);
  ASSERT_FALSE(OzmObj_IsKindOf(pLoaded, OzmECException_c::GetStaticOzmObjType())) << Cause(pLoaded);
  EXPECT_EQ(Describe(pLoaded), "top(20040)[a(20041)]");
  EXPECT_FALSE(OzmFile_IsFile(sLeftOver.c_str()));
  EXPECT_EQ(ReadFile(sTarget + "/notes.new"), "a user's file");
  EXPECT_TRUE(OzmFile_IsFile((sTarget + "/Items/other.new").c_str()));
  EXPECT_TRUE(OzmFile_IsFile((sTarget + "/Items/stray/x.osf").c_str()));
  EXPECT_EQ(g_vLoadErrors,
            std::vector<std::string>{"Parent missing for serialization files found in directory: " + sTarget +
                                     "/Items/stray"});

  OzmEC_c *pAnswer = OzmSceneObjPersistence_QuerySerializationDirectory(static_cast<OzmSceneObj_c *>(pLoaded),
                                                                        (sFolder + "/elsewhere/").c_str());
  ASSERT_TRUE(OzmObj_IsKindOf(pAnswer, OzmECGenericMessage_c::GetStaticOzmObjType())) << Cause(pAnswer);
  EXPECT_EQ(std::string(static_cast<OzmECGenericMessage_c *>(pAnswer)->cMessage.GetNonNullBuffer()),
            sFolder + "/elsewhere");
  pAnswer->Release();
}

// An object without a directory of its own finds its children under its search directories: they are
// loaded read-only, and the objects it still has are left as they are.
TEST_F(OzmSceneObjPersistenceTest, ReloadOrSearchLoadsChildrenFromSearchDirectoriesReadOnly)
{
  const std::string sLibrary = sFolder + "/library";
  TestFolder_c *pTop = Folder(pParent, nullptr, 20050, "top");
  Item(pTop, 20051, "a");
  OzmNamedObj_c *pB = Item(pTop, 20052, "b");
  ASSERT_EQ(Cause(pTop->SaveToDirectory(sLibrary.c_str(), true, true, true)), "");
  ASSERT_TRUE(pTop->GetSerializationInfo().cSerializationDirectory.IsEmpty()) << "a copy leaves the path";
  OzmObj_DeleteOzmObjByID(20051, 0);
  pB->cName.Assign("kept");
  EXPECT_EQ(Cause(pTop->Reload()), "DESERIALIZATION:Serialization path has not been set");
  pTop->GetSerializationInfo().lcSearchDirectories.Append(OzmString_c((sLibrary + "/").c_str()));
  ASSERT_EQ(Cause(pTop->ReloadOrSearch()), "");
  OzmObj_c *pA = OzmObj_GetOzmObjByID(20051);
  ASSERT_NE(pA, nullptr);
  EXPECT_EQ(pA->GetParentObj(), pTop);
  EXPECT_TRUE(pA->IsReadOnly());
  EXPECT_STREQ(pB->cName.GetNonNullBuffer(), "kept");
  EXPECT_EQ(pTop->lpcItems.GetNumObjs(), 2);
}

} // namespace
