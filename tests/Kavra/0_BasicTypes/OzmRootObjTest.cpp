// The root object: its registration, its thread slot, the run list with changes deferred to the end of a
// pass, run levels, plug-in settings acted on once, the plug-in search and the load-error event.

#include "0_BasicTypes/OzmRootObj.h"

#include "OzmAppObjTestSupport.h"

#include "0_BasicTypes/OzmShape/OzmShapeDataCache.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_vPluginCalls;

class OzmRootObjTest : public OzmAppObjTest
{
protected:
  OzmRootObj_c *Root() { return OzmRootObj_c::GetInstance(); }
  std::vector<int64_t> RunList()
  {
    std::vector<int64_t> v;
    for (int32_t i = 0; i < Root()->GetRunListCount(); ++i)
      v.push_back(Root()->GetRunListID(i));
    return v;
  }
};

} // namespace

TEST_F(OzmRootObjTest, RegistrationMakesTheRootOfTheThread)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(OzmRootObj_c::GetObjTypeID());
  ASSERT_NE(pType, nullptr);
  EXPECT_STREQ(pType->GetName(), "OzmRootObject");
  EXPECT_STREQ(OzmObjType_GetObjType(pType->GetBaseTypeID())->GetName(), "OzmObj");
  EXPECT_STREQ(pType->GetDisplayName(), "RootObject");
  EXPECT_STREQ(pType->GetCategoryName(), "ProxyLib");
  // Published members after the inherited child list, in registration order.
  const char *aszMembers[] = {"lpcPlugins", "lpcEventContexts", "cLoadPluginsFromDirectory",
                              "cLoadPluginsMask", "lpcProperties"};
  const int32_t nFirst = pType->FindSubObjIndex("lpcPlugins");
  ASSERT_GE(nFirst, 0);
  for (int32_t i = 0; i < 5; ++i)
    EXPECT_TRUE(pType->GetSubObj(nFirst + i)->IsNamed(aszMembers[i])) << aszMembers[i];
  ASSERT_EQ(pType->GetPublishedEventCount(), 1);
  EXPECT_EQ(pType->GetPublishedEventRecord(0).uEventType, OzmEventType_FindIDByName("PluginLoadError", 0));
  const OzmObjType_c *pContext = OzmObjType_GetObjTypeByName("OzmECPluginLoadError");
  ASSERT_NE(pContext, nullptr);
  EXPECT_EQ(pContext->GetBaseTypeID(), OzmEC_c::GetStaticOzmObjType());
  const char *aszTexts[] = {"cName", "cInternalName", "cDescription", "cPluginType", "cErrorMessage"};
  const int32_t nText = pContext->FindSubObjIndex("cName");
  for (int32_t i = 0; i < 5; ++i)
    EXPECT_TRUE(pContext->GetSubObj(nText + i)->IsNamed(aszTexts[i])) << aszTexts[i];

  // The step made the thread's root object; the slot goes with it.
  OzmRootObj_c *pRoot = Root();
  ASSERT_NE(pRoot, nullptr);
  EXPECT_EQ(pRoot->GetOzmObjType(), OzmRootObj_c::GetObjTypeID());
  EXPECT_EQ(pRoot->lpcPlugins.GetOwnerObj(), pRoot);
  EXPECT_EQ(pRoot->lpcProfileObjects.GetOwnerObj(), pRoot);
  OzmRootObj_UnregisterTypes();
  EXPECT_EQ(Root(), nullptr);
  EXPECT_EQ(OzmObj_FindRegisteredTypeID("OzmRootObject"), 0);
  TestRunObj_c *pObj = CreateRunObj("a");
  OzmRootObj_c::AddRunObj(pObj); // without a root: nothing, no crash
  OzmRootObj_c::RemoveRunObj(pObj);
  EXPECT_FALSE(OzmRootObj_c::IsRunObj(pObj));
}

TEST_F(OzmRootObjTest, ChangesDuringAPassWaitForItsEnd)
{
  TestRunObj_c *pA = CreateRunObj("A");
  TestRunObj_c *pB = CreateRunObj("B");
  TestRunObj_c *pC = CreateRunObj("C");
  TestRunObj_c *pD = CreateRunObj("D");
  OzmRootObj_c::AddRunObj(pA);
  OzmRootObj_c::AddRunObj(pB);
  OzmRootObj_c::AddRunObj(pC);
  // A leaves the list and brings D in; B removes C, which is then still run in this pass.
  RunActions()[OzmObj_GetOzmObjID(pA)] = [&] {
    OzmRootObj_c::RemoveRunObj(pA);
    OzmRootObj_c::AddRunObj(pD);
    EXPECT_TRUE(OzmRootObj_c::IsRunObj(pA)) << "still listed until the pass ends";
    EXPECT_FALSE(OzmRootObj_c::IsRunObj(pD)) << "pending additions do not count";
  };
  RunActions()[OzmObj_GetOzmObjID(pB)] = [&] { OzmRootObj_c::RemoveRunObj(pC); };
  TakeLog();
  Root()->RunObjects(1);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(RunList(), (std::vector<int64_t>{OzmObj_GetOzmObjID(pB), OzmObj_GetOzmObjID(pD)}));
  RunActions().clear();
  Root()->RunObjects(1);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"B", "D"}));
}

TEST_F(OzmRootObjTest, PassesSkipDeletedObjectsAndLowerRunLevels)
{
  TestRunObj_c *pLow = CreateRunObj("low");
  TestRunObj_c *pHigh = CreateRunObj("high");
  TestRunObj_c *pGone = CreateRunObj("gone");
  pHigh->nRunLevel = 3;
  for (OzmObj_c *p : {(OzmObj_c *)pLow, (OzmObj_c *)pHigh, (OzmObj_c *)pGone, (OzmObj_c *)pHigh})
    OzmRootObj_c::AddRunObj(p);
  const int64_t nGone = OzmObj_GetOzmObjID(pGone);
  OzmObj_DeleteOzmObj(pGone, 1);
  TakeLog();
  Root()->RunObjects(1);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"low", "high", "high"})) << "listed twice, run twice";
  Root()->RunObjects(3);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"high", "high"}));
  Root()->RunObjects(4);
  EXPECT_TRUE(TakeLog().empty());
  // A removal takes out the first occurrence only, keeping the order of the rest.
  OzmRootObj_c::RemoveRunObj(pHigh);
  EXPECT_EQ(RunList(), (std::vector<int64_t>{OzmObj_GetOzmObjID(pLow), nGone, OzmObj_GetOzmObjID(pHigh)}));
}

TEST_F(OzmRootObjTest, PassCallsTheCacheStepsOnlyAtLevelOne)
{
  // The shape data cache's step runs the thread's queued cache work: "shapes" when the queue is empty.
  static const auto s_pfnNoteQueue = [] {
    Log().push_back(OzmShapeDataCache_c::GetInstance()->GetQueuedCount() ? "queued" : "shapes");
  };
  OzmRootObjHooks_s o = OzmRootObj_GetHooks();
  o.pfnProcessPendingMessages = [] {
    Log().push_back("messages");
    s_pfnNoteQueue();
  };
  o.pfnVolumeDataCacheStep = [] { Log().push_back("volumes"); };
  OzmRootObj_SetHooks(o);
  TestRunObj_c *pObj = CreateRunObj("obj");
  pObj->nRunLevel = 2;
  OzmRootObj_c::AddRunObj(pObj);
  RunActions()[OzmObj_GetOzmObjID(pObj)] = s_pfnNoteQueue;
  const OzmFullObjID_g gKey(OzmObj_GetCurrentThreadID(), OzmObj_GetOzmObjID(pObj));
  OzmShapeDataCache_c::GetInstance()->QueueUpdate(gKey, 0);
  TakeLog();
  Root()->RunObjects(2);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"messages", "queued", "obj", "queued"}));
  Root()->RunObjects(1);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"messages", "queued", "obj", "shapes", "volumes"}));
  OzmShapeDataCache_c::GetInstance()->Shutdown();
}

TEST_F(OzmRootObjTest, PluginSettingsAreActedOnOnceOnTheMainThread)
{
  g_vPluginCalls.clear();
  OzmRootObjHooks_s o = OzmRootObj_GetHooks();
  o.pfnSetPluginMask = [](const char *sz) { g_vPluginCalls.push_back(std::string("mask:") + sz); };
  o.pfnLoadPluginsFromFolder = [](const char *sz) { g_vPluginCalls.push_back(std::string("load:") + sz); };
  OzmRootObj_SetHooks(o);
  OzmRootObj_c *pRoot = Root();
  pRoot->cLoadPluginsMask = "*QBX*";
  pRoot->cLoadPluginsFromDirectory = "/opt/plugins";
  OzmECUpdateInternalData_c oUpdate;
  OzmObj_UpdateInternalData(pRoot, &oUpdate);
  OzmObj_UpdateInternalData(pRoot, &oUpdate);
  EXPECT_EQ(g_vPluginCalls, (std::vector<std::string>{"mask:*QBX*", "load:/opt/plugins"}));
  EXPECT_STREQ(pRoot->cLoadPluginsFromDirectory.GetNonNullBuffer(), "");

  OzmObj_SetMainThreadID(c_nThreadID + 1); // this thread is no longer the main thread
  pRoot->cLoadPluginsMask = "other";
  OzmObj_UpdateInternalData(pRoot, &oUpdate);
  EXPECT_EQ(g_vPluginCalls.size(), 2u);
}

namespace {

class TestPlugin_c : public OzmObj_tc<TestPlugin_c>
{
public:
  OzmString_c cInternalName;
};

void OnLoadError(OzmObj_c *, OzmEC_c *pContext)
{
  const auto *p = static_cast<OzmECPluginLoadError_c *>(pContext);
  Log().push_back(std::string(p->cInternalName.GetNonNullBuffer()) + ":" +
                  p->cErrorMessage.GetNonNullBuffer());
}

} // namespace

TEST_F(OzmRootObjTest, FindsPluginsByInternalNameAndRaisesLoadErrors)
{
  const uint16_t uPlugin =
      OzmObj_RegisterClass<TestPlugin_c, OzmObj_c>("TestPlugin", "OzmObj", "", "", "", nullptr);
  OzmObjType_AddSubObj("TestPlugin", "OzmString", (int32_t)offsetof(TestPlugin_c, cInternalName),
                       "cInternalName", "", "", 0, "Parameters", nullptr, nullptr);
  OzmRootObj_c *pRoot = Root();
  TestPlugin_c *apPlugins[2];
  const char *aszNames[] = {"SEGY", "SEP"};
  for (int i = 0; i < 2; ++i) {
    apPlugins[i] =
        static_cast<TestPlugin_c *>(OzmObj_Create(pRoot, uPlugin, {.pContainer = &pRoot->lpcPlugins}));
    apPlugins[i]->cInternalName = aszNames[i];
  }
  EXPECT_EQ(pRoot->FindPluginByInternalName("SEP"), OzmObj_GetOzmObjID(apPlugins[1]));
  EXPECT_EQ(pRoot->FindPluginByInternalName("SEGY"), OzmObj_GetOzmObjID(apPlugins[0]));
  EXPECT_EQ(pRoot->FindPluginByInternalName("segy"), 0);

  OzmObjType_SetEventHandler(OzmRootObj_c::GetObjTypeID(), "PluginLoadError", &OnLoadError);
  TakeLog();
  OzmRootObj_c::RaisePluginLoadError("Name", "QBXImportSEP", nullptr, "Import", "wrong version");
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"QBXImportSEP:wrong version"}));
}
