// The workspace: the frame loop on a test clock (first step one frame, catch-up of at most 100 frames per
// step, a rebase after more than 600 missed frames or when the clock goes back), the Run pass per frame,
// re-entered steps, loading through "cLoadFromFile", saving as object-store text, closing with unsaved
// changes, the view-instance query, the main-thread check and the registration in the fixed id order.

#include "0_BasicTypes/OzmWorkspace.h"

#include "OzmAppObjTestSupport.h"
#include "common/OzmTestSupport.h"

#include <string>
#include <vector>

#include "0_BasicTypes/OzmCommandObj.h"
#include "4_ObjectModel/OzmObjTypeStandIn.h"
#include "4_ObjectModel/OzmQuestionBox.h"

namespace {

class OzmWorkspaceTest : public OzmAppObjTest
{
protected:
  static int32_t Step(OzmWorkspace_c *p, int64_t nMs)
  {
    TestClock::Milliseconds() = nMs;
    const int64_t nBefore = p->GetFramesRun();
    p->RunFrameStep();
    return (int32_t)(p->GetFramesRun() - nBefore);
  }
};

int64_t g_nAnswer = 0;
int64_t AnswerQuestion(void *, const char *, const char *, uint32_t, int32_t)
{
  Log().push_back("asked");
  return g_nAnswer;
}

} // namespace

TEST_F(OzmWorkspaceTest, FrameLoopCatchesUpRebasesAndCaps)
{
  struct Case
  {
    int64_t nMs;
    int32_t nFrames;
    const char *szWhy;
  };
  const Case lCases[] = {
      {0, 1, "the first step runs one frame"},
      {0, 0, "no time passed"},
      {100, 11, "12 frames are due after 100 ms"},
      {1100, 100, "120 due: at most 100 per step"},
      {1100, 20, "the rest follows in the next step"},
      {1100, 0, "caught up"},
      {7200, 1, "732 missed: rebase and one frame"},
      {7200, 0, "the rebase starts afresh"},
      {7300, 11, "12 due since the rebase, one ran at it"},
      {5000, 0, "the clock went back: rebase, nothing due"},
      {5100, 12, "counting from the new base"},
      {10100, 100, "exactly 600 behind: caught up, not rebased"},
  };
  for (int32_t isTicks = 0; isTicks < 2; ++isTicks) {
    TestClock::Milliseconds() = 0;
    OzmWorkspace_c *p = CreateWorkspace();
    ASSERT_EQ(OzmWorkspace_c::GetInstance(), p);
    EXPECT_EQ(p->isUsePerformanceCounters, 1);
    p->isUsePerformanceCounters = isTicks;
    for (const Case &c : lCases) {
      SCOPED_TRACE(std::string(isTicks ? "ticks: " : "ms: ") + c.szWhy);
      EXPECT_EQ(Step(p, c.nMs), c.nFrames);
    }
    OzmObj_DeleteOzmObj(p, 1);
    EXPECT_EQ(OzmWorkspace_c::GetInstance(), nullptr);
  }
}

TEST_F(OzmWorkspaceTest, EachFrameSendsRunThenThePassWithTheFrameNumber)
{
  // The animation clock and the flush of held-back events (direct calls) are in KavraModuleTest.
  OzmWorkspaceHooks_s o = OzmWorkspace_GetHooks();
  o.pfnFirstFrameCacheSteps = [] { Log().push_back("caches"); };
  o.pfnRunQueuedTests = [] { Log().push_back("tests"); };
  o.pfnProcessPendingMessages = [] { Log().push_back("messages"); };
  OzmWorkspace_SetHooks(o);
  OzmWorkspace_c *p = CreateWorkspace();
  TestRunObj_c *pLevel1 = CreateRunObj("level1");
  TestRunObj_c *pLevel2 = CreateRunObj("level2");
  pLevel2->nRunLevel = 2;
  OzmRootObj_c::AddRunObj(pLevel1);
  OzmRootObj_c::AddRunObj(pLevel2);
  Step(p, 0);
  TakeLog();
  EXPECT_EQ(Step(p, 34), 3);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"caches", "level1", "level2", "tests", // frame 1
                                                 "level2", "tests",                     // frame 2
                                                 "tests"}));                            // frame 3
  EXPECT_EQ(Step(p, 34), 0);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"messages"})) << "no frame ran: the messages are pumped";
}

TEST_F(OzmWorkspaceTest, StepEnteredFromARunHandlerOnlyPumpsTheInbox)
{
  OzmWorkspaceHooks_s o = OzmWorkspace_GetHooks();
  o.pfnHandleInbox = [] { Log().push_back("inbox"); };
  OzmWorkspace_SetHooks(o);
  OzmWorkspace_c *p = CreateWorkspace();
  TestRunObj_c *pObj = CreateRunObj("run");
  OzmRootObj_c::AddRunObj(pObj);
  int32_t nInner = -1;
  RunActions()[OzmObj_GetOzmObjID(pObj)] = [&] { nInner = Step(p, 0); };
  TakeLog();
  EXPECT_EQ(Step(p, 0), 1);
  EXPECT_EQ(nInner, 0);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"run", "inbox"}));
  EXPECT_EQ(p->nRunningRunHandler, 0);

  o.pfnIsModalActive = [] { return true; }; // a file dialog is open: nothing at all
  OzmWorkspace_SetHooks(o);
  EXPECT_EQ(Step(p, 1000), 0);
}

TEST_F(OzmWorkspaceTest, RunHandlerIsFatalOutsideTheMainThreadAndSetsTheStartedFlag)
{
  OzmWorkspace_c *p = CreateWorkspace();
  p->SetStartedFlagEnabled(1);
  Step(p, 0);
  while (Step(p, 4175) > 0) // 501 frames are due by then, 100 per step
    ;
  EXPECT_EQ(p->GetFramesRun(), 501);
  EXPECT_EQ(OzmWorkspace_IsStarted(), 0);
  EXPECT_EQ(Step(p, 4184), 1);
  EXPECT_EQ(OzmWorkspace_IsStarted(), 1) << "set by the frame after the 501st";

  OzmObj_SetMainThreadID(c_nThreadID + 1);
  OzmECRun_c oRun;
  EXPECT_NE(FatalText([&] {
              OzmWorkspace_RunCB(p, &oRun);
            }).find("OzmWorkspace_RunCB(): Called outside main thread"),
            std::string::npos);
}

TEST_F(OzmWorkspaceTest, LoadFromFileAtTheNextStepThatRanAFrame)
{
  const std::string sFolder = OzmTest::MakeTempFolder("workspace_load");
  const std::string sPath = sFolder + "/next.ovw";
  OzmTest::WriteFile(sPath, "// saved\nCreateObj(\"OzmWorkspace\", \"\", 77)\n{\n}\n");
  std::vector<std::string> vRecent;
  static std::vector<std::string> *s_pRecent;
  s_pRecent = &vRecent;
  OzmWorkspaceHooks_s o = OzmWorkspace_GetHooks();
  o.pfnAddRecentWorkspace = [](const char *sz) { s_pRecent->push_back(sz); };
  OzmWorkspace_SetHooks(o);
  OzmObjType_SetEventHandler(OzmWorkspace_c::GetObjTypeID(), "UpdateInternalDataAfterReload",
                             OZM_TEST_LOGGER("AfterReload", "ws"));

  OzmWorkspace_c *pOld = CreateWorkspace();
  const int64_t nOld = OzmObj_GetOzmObjID(pOld);
  Step(pOld, 0);
  pOld->cLoadFromFile = sPath.c_str();
  Step(pOld, 0); // no frame ran: nothing is loaded
  ASSERT_EQ(OzmWorkspace_c::GetInstance(), pOld);
  EXPECT_STREQ(pOld->cLoadFromFile.GetNonNullBuffer(), sPath.c_str());
  TakeLog();
  TestClock::Milliseconds() = 100;
  pOld->RunFrameStep();
  EXPECT_EQ(OzmObj_GetOzmObjByID(nOld), nullptr) << "the old workspace was closed";
  OzmWorkspace_c *pNew = OzmWorkspace_c::GetInstance();
  ASSERT_NE(pNew, nullptr);
  const int64_t nNew = OzmObj_GetOzmObjID(pNew);
  EXPECT_STREQ(pNew->cFileName.GetNonNullBuffer(), sPath.c_str());
  EXPECT_STREQ(pNew->cLoadFromFile.GetNonNullBuffer(), "");
  EXPECT_NE(OzmObj_FindChildOfType(pNew, uCommandStack, false), nullptr);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"AfterReload:ws"}));
  EXPECT_EQ(vRecent, (std::vector<std::string>{sPath}));
  ASSERT_EQ(TestObjStoreText::Texts().size(), 1u);
  EXPECT_EQ(TestObjStoreText::Texts()[0].rfind("[stripped]", 0), 0u) << "comments are removed";

  // A reload request reads "cFileName" again; a missing file changes nothing.
  pNew->RequestReload();
  TestClock::Milliseconds() = 200;
  pNew->RunFrameStep();
  ASSERT_NE(OzmWorkspace_c::GetInstance(), nullptr);
  EXPECT_EQ(OzmObj_GetOzmObjByID(nNew), nullptr) << "replaced by the reloaded one";
  EXPECT_FALSE(OzmWorkspace_c::LoadWorkspaceFile((sFolder + "/missing.ovw").c_str()));
  EXPECT_FALSE(OzmWorkspace_c::LoadSampleWorkspace("../../etc/passwd")) << "sample names are plain names";
}

TEST_F(OzmWorkspaceTest, SaveWritesTheTreeAsObjectStoreTextWithItsTerminator)
{
  const std::string sPath = OzmTest::MakeTempFolder("workspace_save") + "/saved.ovw";
  OzmWorkspace_c *p = CreateWorkspace();
  TestHolder_c *pHolder = CreateHolder(p);
  TestHolder_c *pOther =
      static_cast<TestHolder_c *>(OzmObj_Create(pHolder, uHolder, {.pContainer = &pHolder->lpcOther}));
  OzmObjType_SetEventHandler(OzmWorkspace_c::GetObjTypeID(), "UpdateInternalDataAfterSave",
                             OZM_TEST_LOGGER("AfterSave", "ws"));
  EXPECT_FALSE(p->SaveWorkspace(false)) << "no name and no dialog";
  p->cFileName = sPath.c_str();
  p->isWaitingSynchronously = 5;
  TakeLog();
  ASSERT_TRUE(p->SaveWorkspace(false));
  EXPECT_EQ(p->isWaitingSynchronously, 5);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"AfterSave:ws"}));
  const std::string sExpected = "CreateObj(\"OzmWorkspace\", \"\", " + std::to_string(OzmObj_GetOzmObjID(p)) +
                                ")\n{\n  sType=\"OzmWorkspace\";\n" + "CreateObj(\"TestHolder\", \"\", " +
                                std::to_string(OzmObj_GetOzmObjID(pHolder)) +
                                ")\n{\n  sType=\"TestHolder\";\n" + "CreateObj(\"TestHolder\", \"Other\", " +
                                std::to_string(OzmObj_GetOzmObjID(pOther)) +
                                ")\n{\n  sType=\"TestHolder\";\n}\n}\n}\n";
  EXPECT_EQ(OzmTest::ReadFile(sPath), sExpected + std::string(1, '\0'));

  OzmObjStoreTextSeam_Set(OzmObjStoreTextSeam_s());
  OzmTest::WriteFile(sPath, "old");
  EXPECT_FALSE(p->SaveWorkspace(false)) << "without a writer nothing is written";
  EXPECT_EQ(OzmTest::ReadFile(sPath), "old");
}

TEST_F(OzmWorkspaceTest, CloseAsksAboutUnsavedChanges)
{
  OzmQuestionBox_SetCallback(&AnswerQuestion, nullptr);
  struct Case
  {
    int64_t nAnswer;
    bool isNamed;
    int32_t nResult;
    bool isClosed;
  };
  const Case lCases[] = {
      {eOzmWorkspaceAnswerCancel, true, 0, false},
      {eOzmWorkspaceAnswerNo, true, 1, true},
      {eOzmWorkspaceAnswerYes, true, 1, true},
      {eOzmWorkspaceAnswerYes, false, 0, false}, // the save wrote nothing: closing would lose the changes
  };
  const std::string sFolder = OzmTest::MakeTempFolder("workspace_close");
  for (const Case &c : lCases) {
    SCOPED_TRACE(std::to_string(c.nAnswer) + (c.isNamed ? " named" : " unnamed"));
    OzmWorkspace_c *p = CreateWorkspace();
    if (c.isNamed) p->cFileName = (sFolder + "/close.ovw").c_str();
    p->SetUnsavedChanges(1);
    g_nAnswer = c.nAnswer;
    TakeLog();
    EXPECT_EQ(OzmWorkspace_c::CloseWorkspace(), c.nResult);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"asked"}));
    EXPECT_EQ(OzmWorkspace_c::GetInstance() == nullptr, c.isClosed);
    if (!c.isClosed) OzmObj_DeleteOzmObj(p, 1);
  }
  EXPECT_EQ(OzmWorkspace_c::CloseWorkspace(), 1) << "no workspace";
  OzmQuestionBox_SetCallback(nullptr, nullptr);
}

namespace {

// View contexts of the test: holders whose "oRef" is 1 add themselves.
bool AddViewInstance(OzmObj_c *pObj, OzmWorkspace_c *pWorkspace)
{
  if (pObj->GetOzmObjType() != OzmObjType_FindIDByName("TestHolder", 0)) return false;
  if (static_cast<TestHolder_c *>(pObj)->oRef == 1)
    pWorkspace->loResponseViewInstances.Append(OzmObj_GetOzmObjID(pObj));
  return true;
}

} // namespace

TEST_F(OzmWorkspaceTest, ViewInstanceQueryWalksTheTreeAndResets)
{
  OzmWorkspaceHooks_s o = OzmWorkspace_GetHooks();
  o.pfnAddViewInstanceToQuery = &AddViewInstance;
  OzmWorkspace_SetHooks(o);
  OzmWorkspace_c *p = CreateWorkspace();
  // root (a run object, not a view context) -> A (view context) ; root -> inner -> B (view context); C in
  // the root's other list.
  TestHolder_c *pRoot = CreateHolder(p);
  TestHolder_c *pA = CreateHolder(pRoot);
  TestRunObj_c *pInner = CreateRunObj("inner", pRoot);
  TestHolder_c *pB = CreateHolder(pInner);
  TestHolder_c *pC =
      static_cast<TestHolder_c *>(OzmObj_Create(pRoot, uHolder, {.pContainer = &pRoot->lpcOther}));
  TestHolder_c *pBelowA = CreateHolder(pA);
  for (TestHolder_c *q : {pA, pB, pC, pBelowA})
    q->oRef = 1;
  pRoot->oRef = 0;

  // The root is itself not walked as a view context, only its lists.
  auto Query = [&](const char *szContainer) {
    p->oQueryRootObject = OzmObj_GetOzmObjID(pRoot);
    p->cQueryContainerName = szContainer;
    p->isTriggerQuery = 1;
    OzmECUpdateInternalData_c oUpdate;
    OzmObj_UpdateInternalData(p, &oUpdate);
    return std::vector<int64_t>(&p->loResponseViewInstances[0],
                                &p->loResponseViewInstances[0] + p->loResponseViewInstances.GetCount());
  };
  const int64_t a = OzmObj_GetOzmObjID(pA), b = OzmObj_GetOzmObjID(pB), c = OzmObj_GetOzmObjID(pC);
  EXPECT_EQ(Query(""), (std::vector<int64_t>{a, b, c})) << "not into view contexts";
  EXPECT_EQ(p->isTriggerQuery, 0);
  EXPECT_EQ(p->oQueryRootObject, -1);
  EXPECT_EQ(Query("lpcOther"), (std::vector<int64_t>{c}));
  EXPECT_EQ(Query("lpcChildren"), (std::vector<int64_t>{a, b}));

  p->cQueryStartTime = 200;
  p->cQueryEndTime = 100;
  p->isTriggerQuery = 1;
  OzmECUpdateInternalData_c oUpdate;
  OzmObj_UpdateInternalData(p, &oUpdate);
  EXPECT_STREQ(p->GetErrorMessage().GetNonNullBuffer(),
               "View instance query has negative range (start time > end time)");
  EXPECT_EQ(p->isTriggerQuery, 1) << "the trigger stays set";
}

TEST_F(OzmWorkspaceTest, RegistrationOfMembersAndAlias)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(OzmWorkspace_c::GetObjTypeID());
  ASSERT_NE(pType, nullptr);
  EXPECT_STREQ(OzmObjType_GetObjType(pType->GetBaseTypeID())->GetName(), "OzmNamedObject");
  EXPECT_STREQ(pType->GetDisplayName(), "Workspace");
  const char *aszMembers[] = {"isSave",
                              "isCreateNew",
                              "isEmpty",
                              "cFileName",
                              "cLoadFromFile",
                              "oGUIRectFullscreen",
                              "oQueryRootObject",
                              "cQueryContainerName",
                              "cQueryStartTime",
                              "cQueryEndTime",
                              "oQueryObject",
                              "isQueryIncludeEnabled",
                              "isQueryIncludeDisabled",
                              "isQueryFollowIncludes",
                              "isUsePerformanceCounters",
                              "isTriggerQuery",
                              "oResponseViewInstances"};
  const int32_t nFirst = pType->FindSubObjIndex("isSave");
  ASSERT_GE(nFirst, 0);
  for (int32_t i = 0; i < (int32_t)(sizeof(aszMembers) / sizeof(aszMembers[0])); ++i)
    EXPECT_TRUE(pType->GetSubObj(nFirst + i)->IsNamed(aszMembers[i])) << aszMembers[i];
  EXPECT_EQ(OzmObjType_FindSubObj(pType->GetTypeID(), "cFilename"),
            OzmObjType_FindSubObj(pType->GetTypeID(), "cFileName"));
  EXPECT_STREQ(OzmObjType_FindSubObj(pType->GetTypeID(), "cFileName")->GetObjectType()->GetName(),
               "OzmOutputFilenameWorkspace");
  for (const char *szEvent :
       {"WriteWorkspace", "UpdateInternalDataAfterReload", "UpdateInternalDataAfterSave"})
    EXPECT_NE(OzmEventType_FindIDByName(szEvent, 1), 0) << szEvent;
}

// The steps take their places in the fixed id order: "OzmCommand" at 443, the reserved id, the workspace
// types at 445 to 447, and the root object after the last fixed id.
TEST_F(OzmObjModelTest, StepsTakeTheirFixedIds)
{
  OzmObjTypeStandIn_RegisterRange(OZMSTANDIN_FIRST_ID, 442);
  OzmCommand_RegisterTypes();
  OzmWorkspace_RegisterTypes();
  OzmObjTypeStandIn_RegisterRange(448, OZMSTANDIN_LAST_ID);
  OzmRootObj_RegisterTypes();
  struct Case
  {
    int32_t nID;
    const char *szName, *szBase;
  };
  const Case lCases[] = {
      {443, "OzmCommand", "OzmSceneObject"},
      {444, "OzmReservedType444", "OzmSubObject"},
      {445, "OzmWorkspace", "OzmNamedObject"},
      {446, "OzmOutputFilenameWorkspace", "OzmOutputFileName"},
      {447, "OzmSelectedNodeGrowingList", "OzmGrowingList"},
      {448, "OzmCommandStack", "OzmSceneObject"},
      {458, "OzmRootObject", "OzmObj"},
      {459, "OzmECPluginLoadError", "OzmEC"},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    const OzmObjType_c *pType = OzmObjType_GetObjType((uint16_t)c.nID);
    ASSERT_NE(pType, nullptr);
    EXPECT_STREQ(pType->GetName(), c.szName);
    EXPECT_STREQ(OzmObjType_GetObjType(pType->GetBaseTypeID())->GetName(), c.szBase);
  }
  EXPECT_EQ(OzmObjType_GetObjType(444)->GetCategoryName(), std::string("SystemOnly"));
  EXPECT_EQ(OzmObjType_GetObjType(443)->GetObjectSize(), (uint32_t)sizeof(OzmCommand_c));
  EXPECT_EQ(OzmObjType_GetObjType(445)->GetObjectSize(), (uint32_t)sizeof(OzmWorkspace_c));
}
