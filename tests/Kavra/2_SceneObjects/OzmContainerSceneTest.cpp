// Containers and scenes in the started engine: the container's fixed id, aliases and restore step; the
// scene's full-id root, bounding box, project opening, run-list membership and event relay; the
// workspace's scene list.
#include "2_SceneObjects/OzmContainer.h"

#include "0_BasicTypes/ConfigObjTypes/OzmConfig.h"
#include "0_BasicTypes/KavraLib.h"
#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmRootObj.h"
#include "0_BasicTypes/OzmWorkspace.h"
#include "2_SceneObjects/OzmScene.h"
#include "2_SceneObjects/OzmSceneObjInfo.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmFullObjID.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A project whose own box the test sets.
class TestProject_c : public OzmObj_tc<TestProject_c, OzmContainer_c>
{
public:
  int32_t GetLocalBoundingBox(OzmBoundingBox_s *pBox) override
  {
    *pBox = oBox;
    return OzmBoundingBox_IsEmpty(oBox) ? 0 : 1;
  }
  OzmBoundingBox_s oBox = {{1, 1, 1}, {0, 0, 0}};
};

std::vector<std::string> g_vRestores;
std::vector<std::string> g_vOpened;
int64_t g_nRestoreAnswer = -1;

OzmObj_c *TestRestore(OzmObj_c *pContainer, OzmStrongObjRefContainer_c *pList, const char *szFile,
                      bool isSeal)
{
  g_vRestores.push_back(std::string(szFile) + (isSeal ? " sealed" : ""));
  // A failed restore answers an exception object; a good one the new store (a named object here).
  if (std::string(szFile).find("bad") != std::string::npos) {
    OzmObj_c *pError = OzmECException_c::Create("INVALIDARGUMENT:cannot read", -1);
    g_nRestoreAnswer = OzmObj_GetOzmObjID(pError);
    return pError;
  }
  OzmObj_c *pStore =
      OzmObj_Create(pContainer, OzmObjType_FindIDByName("OzmNamedObject", 1), {.pContainer = pList});
  g_nRestoreAnswer = OzmObj_GetOzmObjID(pStore);
  return pStore;
}

bool TestOpenProject(OzmObj_c *pProject, const char *szFile)
{
  g_vOpened.push_back(szFile);
  OzmSceneObj_Cast(pProject)->SetName(szFile);
  return true;
}

std::vector<int64_t> g_vRelayed;
void OnTestEvent(OzmObj_c *pObj, OzmEC_c *)
{
  g_vRelayed.push_back(OzmObj_GetOzmObjID(pObj));
}

class OzmContainerScene : public ::testing::Test
{
protected:
  void SetUp() override
  {
    KavraModule_c::Start(0, "user", "group");
    uProject = OzmObj_RegisterClass<TestProject_c, OzmContainer_c>("OzmProject", "OzmContainer", "Project",
                                                                   "Projects", "", "Containers");
    g_vRestores.clear();
    g_vOpened.clear();
    g_vRelayed.clear();
  }
  void TearDown() override
  {
    OzmContainer_SetRestoreQBXHook(nullptr);
    OzmScene_SetOpenProjectFileHook(nullptr);
    for (OzmObj_c *p : vCreated)
      OzmObj_DeleteOzmObj(p, 0);
    OzmObjType_Unregister(TestProject_c::GetStaticOzmObjTypeSlot(), 0);
    KavraModule_c::Stop();
  }

  OzmObj_c *Create(const char *szType, OzmObj_c *pParent = nullptr,
                   OzmStrongObjRefContainer_c *pList = nullptr)
  {
    OzmObj_c *p = OzmObj_Create(pParent, OzmObjType_FindIDByName(szType, 1), {.pContainer = pList});
    if (p && !pParent) vCreated.push_back(p);
    return p;
  }
  OzmScene_c *NewScene() { return static_cast<OzmScene_c *>(Create("OzmScene")); }
  static void Update(OzmObj_c *pObj)
  {
    OzmReusableEC_tc<OzmECUpdateInternalData_c> oContext;
    OzmObj_UpdateInternalData(pObj, oContext.Get());
  }

  uint16_t uProject = 0;
  std::vector<OzmObj_c *> vCreated;
};

TEST_F(OzmContainerScene, ContainerHoldsItsFixedIdAndEveryAliasMakesOne)
{
  EXPECT_EQ(OzmContainer_c::GetObjTypeID(), 356);
  const OzmObjType_c *pType = OzmObjType_GetObjType(356);
  ASSERT_NE(pType, nullptr);
  EXPECT_STREQ(pType->GetName(), "OzmContainer");
  EXPECT_STREQ(pType->GetDisplayName(), "Container");
  ASSERT_NE(OzmContainer_c::GetIcon(0), nullptr);
  ASSERT_NE(OzmContainer_c::GetIcon(1), nullptr);
  EXPECT_EQ(OzmContainer_c::GetIcon(2), nullptr);

  for (const char *szAlias :
       {"OzmPrjRSTContainer", "OzmPrjMeshContainer", "OzmPrjShaderContainer", "OzmPrjMaterialContainer",
        "OzmPrjRSContainer", "OzmPrjRSContainerVolumeStates", "OzmPrjRSContainerSurfaceStates",
        "OzmPrjVMProgramContainer", "OzmPrjVMProgramContainerSurfaceShaders",
        "OzmPrjVMProgramContainerVolumeShaders", "OzmPrjQBXContainer", "OzmPrjObjContainer",
        "OzmVMVariableContainer", "OzmVMLocalVariableContainer", "OzmVMCommandContainer"}) {
    OzmObj_c *p = Create(szAlias);
    ASSERT_NE(p, nullptr) << szAlias;
    EXPECT_EQ(p->GetOzmObjType(), 356) << szAlias;
    auto *pContainer = dynamic_cast<OzmContainer_c *>(p);
    ASSERT_NE(pContainer, nullptr) << szAlias;
    for (int32_t i = 0; i < OZMCONTAINER_LIST_COUNT; ++i)
      EXPECT_EQ(pContainer->GetList(i).GetOwnerObj(), p) << szAlias << " list " << i;
    EXPECT_EQ(pContainer->oRestoredQBXOrException, -1);
  }
  EXPECT_STREQ(OzmContainer_GetListName(24), "lcRenderParameters");
  EXPECT_STREQ(OzmContainer_GetListDisplayName(25), "Seismic line containers");
  EXPECT_EQ(OzmContainer_GetListName(26), nullptr);

  // The tree information: the name, the closed icon for empty and closed, the open icon for open.
  OzmObj_c *p = Create("OzmContainer");
  OzmSceneObj_Cast(p)->SetName("Wells");
  OzmECGetSceneObjInfo_c oInfo;
  OzmObj_TriggerEvent(p, OzmSceneObj_GetSceneObjInfoEventID(), &oInfo, 0);
  EXPECT_STREQ(oInfo.cText.GetNonNullBuffer(), "Wells");
  EXPECT_EQ(oInfo.pIconEmpty, OzmContainer_c::GetIcon(1));
  EXPECT_EQ(oInfo.pIconClosed, OzmContainer_c::GetIcon(1));
  EXPECT_EQ(oInfo.pIconOpen, OzmContainer_c::GetIcon(0));
}

TEST_F(OzmContainerScene, RestoreMembersRunOneRestorePerNameAndSealOnce)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(356);
  struct Member_s
  {
    const char *szName;
    int32_t nFlags;
  };
  for (const Member_s &r :
       {Member_s{"cRestoreQBXFileName", 0xe02}, Member_s{"oRestoredQBXOrException", 0xe01},
        Member_s{"isSealRestoredQBX", 0xe02}}) {
    const auto *pMember = dynamic_cast<const OzmSubObjType_c *>(pType->FindProperty(r.szName));
    ASSERT_NE(pMember, nullptr) << r.szName;
    EXPECT_EQ(pMember->GetFlags(), r.nFlags) << r.szName;
  }
  const auto *pFile = dynamic_cast<const OzmSubObjType_c *>(pType->FindProperty("cRestoreQBXFileName"));
  EXPECT_NE(std::string(pFile->GetDescription()).find("in the QBXs and set"), std::string::npos);

  OzmContainer_SetRestoreQBXHook(&TestRestore);
  auto *pContainer = static_cast<OzmContainer_c *>(Create("OzmContainer"));
  // Two names before the update: one restore, of the last name; the seal flag counts for it only.
  pContainer->cRestoreQBXFileName.Assign("first.qbx");
  pContainer->cRestoreQBXFileName.Assign("second.qbx");
  pContainer->isSealRestoredQBX = 1;
  Update(pContainer);
  Update(pContainer);
  EXPECT_EQ(g_vRestores, (std::vector<std::string>{"second.qbx sealed"}));
  EXPECT_EQ(pContainer->isSealRestoredQBX, 0);
  EXPECT_STREQ(pContainer->cRestoreQBXFileName.GetNonNullBuffer(), "");
  EXPECT_EQ(pContainer->oRestoredQBXOrException, g_nRestoreAnswer);
  EXPECT_EQ(pContainer->GetList(eOzmContainerQBXs).GetCount(), 1);

  // A failed restore leaves the exception object's id.
  pContainer->cRestoreQBXFileName.Assign("bad.qbx");
  Update(pContainer);
  EXPECT_EQ(pContainer->oRestoredQBXOrException, g_nRestoreAnswer);
  OzmObj_c *pError = OzmObj_GetOzmObjByID(g_nRestoreAnswer);
  ASSERT_NE(pError, nullptr);
  EXPECT_TRUE(OzmObj_IsKindOf(pError, OzmECException_c::GetStaticOzmObjType()));
  OzmObj_DeleteOzmObj(pError, 0);

  // A restore already running skips the request; the name stays for the next update.
  pContainer->isRestoreBusy = 1;
  pContainer->cRestoreQBXFileName.Assign("later.qbx");
  Update(pContainer);
  EXPECT_STREQ(pContainer->cRestoreQBXFileName.GetNonNullBuffer(), "later.qbx");
  pContainer->isRestoreBusy = 0;
  Update(pContainer);
  EXPECT_EQ(g_vRestores.back(), "later.qbx");
  EXPECT_EQ(g_vRestores.size(), 3u);
}

TEST_F(OzmContainerScene, ObjectsInsideASceneReportTheScenesFullIdAsRoot)
{
  OzmScene_c *pScene = NewScene();
  ASSERT_NE(pScene, nullptr);
  EXPECT_TRUE(pScene->IsFullObjIDRoot());
  EXPECT_TRUE(OzmScene_IsScene(pScene));
  OzmObj_c *pProject = Create("OzmProject", pScene, &pScene->lpcProjects);
  ASSERT_NE(pProject, nullptr);
  OzmObj_c *pInner = Create("OzmContainer", pProject);
  OzmObj_c *pDeep = Create("OzmNamedObject", pInner);
  OzmObj_c *pOutside = Create("OzmNamedObject");

  const int64_t nThread = OzmObj_GetCurrentThreadID();
  struct Case_s
  {
    OzmObj_c *pObj;
    int64_t nExpectedObj;
  };
  for (const Case_s &r :
       {Case_s{pScene, OzmObj_GetOzmObjID(pScene)}, Case_s{pDeep, OzmObj_GetOzmObjID(pScene)},
        Case_s{pProject, OzmObj_GetOzmObjID(pScene)}, Case_s{pOutside, OzmObj_GetOzmObjID(pOutside)}}) {
    OzmFullObjID_g g;
    r.pObj->GetRootFullObjID(&g);
    EXPECT_EQ(g.nThreadID, nThread);
    EXPECT_EQ(g.nObjID, r.nExpectedObj) << OzmObj_GetOzmObjID(r.pObj);
  }
  EXPECT_EQ(OzmScene_Find(pDeep), pScene);
  EXPECT_EQ(OzmScene_Find(pOutside), nullptr);
}

TEST_F(OzmContainerScene, GlobalBoundingBoxIsTheUnionOfTheProjectsOrZeros)
{
  OzmScene_c *pScene = NewScene();
  OzmBoundingBox_s oBox;
  // Without content: six zeros and false, every time.
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(pScene->GetGlobalBoundingBox(&oBox));
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(oBox.aMin[k], 0.0);
      EXPECT_EQ(oBox.aMax[k], 0.0);
    }
  }
  auto *pA = static_cast<TestProject_c *>(Create("OzmProject", pScene, &pScene->lpcProjects));
  auto *pB = static_cast<TestProject_c *>(Create("OzmProject", pScene, &pScene->lpcProjects));
  EXPECT_FALSE(pScene->GetGlobalBoundingBox(&oBox)) << "projects without boxes";
  pA->oBox = {{0, 0, 0}, {1, 2, 3}};
  pB->oBox = {{-1, 1, 1}, {0.5, 5, 2}};
  ASSERT_TRUE(pScene->GetGlobalBoundingBox(&oBox));
  EXPECT_EQ(oBox.aMin[0], -1.0);
  EXPECT_EQ(oBox.aMax[1], 5.0);
  EXPECT_EQ(oBox.aMax[2], 3.0);
  EXPECT_EQ(pScene->cGlobalBoundingBox.aMin[0], -1.0) << "stored in the published member";

  // Valid boxes are kept until a child reports a change; then the box is recomputed at once.
  pB->oBox = {{-7, 0, 0}, {0, 0, 0}};
  pScene->GetGlobalBoundingBox(&oBox);
  EXPECT_EQ(oBox.aMin[0], -1.0);
  OzmEC_c oNotify;
  OzmObj_TriggerEvent(pScene, OzmScene_GetNotifyChildGlobalBBChangedEvent(), &oNotify, 0);
  EXPECT_EQ(pScene->cGlobalBoundingBox.aMin[0], -7.0);
}

TEST_F(OzmContainerScene, OpenProjectFileNameLoadsOneProjectPerUpdateAndIsCleared)
{
  OzmScene_SetOpenProjectFileHook(&TestOpenProject);
  OzmScene_c *pScene = NewScene();
  Update(pScene);
  EXPECT_EQ(pScene->lpcProjects.GetCount(), 0) << "an empty name does nothing";
  pScene->cOpenPrjFileName.Assign("wells.ovp");
  Update(pScene);
  Update(pScene);
  EXPECT_EQ(g_vOpened, (std::vector<std::string>{"wells.ovp"}));
  EXPECT_STREQ(pScene->cOpenPrjFileName.GetNonNullBuffer(), "");
  ASSERT_EQ(pScene->lpcProjects.GetCount(), 1);
  EXPECT_EQ(pScene->lpcProjects.GetAt(0)->GetOzmObjType(), uProject);
  OzmConfig_c *pConfig = OzmConfig_c::GetInstance();
  ASSERT_NE(pConfig, nullptr);
  ASSERT_GT(pConfig->lcMRPrj.GetCount(), 0);
  const std::string sRecent = pConfig->lcMRPrj[0].GetNonNullBuffer(); // time stamp, "|||", path
  EXPECT_EQ(sRecent.substr(sRecent.size() - 12), "|||wells.ovp");
}

TEST_F(OzmContainerScene, ScenesJoinTheRunListAndRelayBubbledEventsToThemselves)
{
  OzmScene_c *pScene = NewScene();
  ASSERT_NE(OzmRootObj_c::GetInstance(), nullptr);
  EXPECT_TRUE(OzmRootObj_c::IsRunObj(pScene));
  EXPECT_FALSE(pScene->GetName().IsEqual("")) << "a default name";

  uint16_t uEvent = OzmEventType_RegisterWithBaseContext("TestSceneBubble");
  OzmObjType_SetEventHandlerByID(OzmScene_c::GetObjTypeID(), uEvent, &OnTestEvent);
  OzmObj_c *pProject = Create("OzmProject", pScene, &pScene->lpcProjects);
  OzmEC_c oContext;
  oContext.eOriginalEventType = uEvent;
  pProject->BubbleEventToParent(pProject, &oContext);
  EXPECT_EQ(g_vRelayed, (std::vector<int64_t>{OzmObj_GetOzmObjID(pScene)}));
  OzmObjType_SetEventHandlerByID(OzmScene_c::GetObjTypeID(), uEvent, nullptr);
  OzmEventType_Unregister(&uEvent);

  // Deleting takes it out of the run list.
  OzmObj_Hold(pScene);
  vCreated.clear();
  OzmObj_DeleteOzmObj(pScene, 0);
  EXPECT_FALSE(OzmRootObj_c::IsRunObj(pScene));
  const int64_t nID = OzmObj_GetOzmObjID(pScene);
  OzmObj_Unhold(pScene);
  EXPECT_EQ(OzmObj_GetOzmObjByID(nID), nullptr);
}

TEST_F(OzmContainerScene, WorkspacePublishesItsSceneListForScenesOnly)
{
  const OzmObjType_c *pWorkspace = OzmObjType_GetObjType(OzmWorkspace_c::GetObjTypeID());
  const auto *pScenes = dynamic_cast<const OzmSubObjType_c *>(pWorkspace->FindProperty("lpcScenes"));
  ASSERT_NE(pScenes, nullptr);
  EXPECT_EQ(pScenes->GetFlags(), 296);
  const OzmObjType_c *pScene = OzmObjType_GetObjType(OzmScene_c::GetObjTypeID());
  EXPECT_STREQ(pScene->GetName(), "OzmScene");
  EXPECT_TRUE(pScene->ImplementsInterface("ISerializableSessionManager"));
  EXPECT_FALSE(pScene->ImplementsInterface("IStandAloneSerializableObject"));
  EXPECT_NE(OzmObjType_FindIDByName("R32SliderPixelWeight", 1), 0);
  for (const char *szMember : {"Projects", "OpenPrjFileName", "GlobalBoundingBox"})
    EXPECT_NE(pScene->FindProperty(szMember), nullptr) << szMember;

  // The lists take their own kinds only.
  const auto *pProjects = dynamic_cast<const OzmSubObjType_c *>(pScene->FindProperty("Projects"));
  OzmScene_c *pNew = NewScene();
  EXPECT_TRUE(pNew->lpcProjects.AcceptsType(uProject, pProjects));
  EXPECT_FALSE(pNew->lpcProjects.AcceptsType(OzmObjType_FindIDByName("OzmContainer", 1), pProjects));
  EXPECT_TRUE(OzmStrongObjRefList_c().AcceptsType(OzmScene_c::GetObjTypeID(), pScenes));
  EXPECT_FALSE(OzmStrongObjRefList_c().AcceptsType(uProject, pScenes));
}

} // namespace
