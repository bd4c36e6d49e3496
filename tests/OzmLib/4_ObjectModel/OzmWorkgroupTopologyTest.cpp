// The workgroup objects of a thread against a node tree built here: the registered types, the tree for two
// computers, refresh by mark and sweep after a change, the actions, and the generic thread's use of the
// refresh and the thread look-up.

#include "4_ObjectModel/OzmWorkgroupTopology.h"

#include "OzmObjModelTestSupport.h"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "1_AtomicTypes/OzmASCII.h"
#include "2_OzmVFS/OzmVFSGenericThread.h"
#include "2_OzmVFS/OzmVFSNetwork.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"
#include "2_OzmVFS/OzmWorkgroupInfo.h"
#include "4_ObjectModel/OzmBaseLibraryTypes.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjThreadHooks.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmObjTypeStandIn.h"
#include "4_ObjectModel/OzmWorkgroupTopologyObj.h"

#define OZM_TEST_SOURCE "tests\\OzmWorkgroupTopologyTest"

using testing::ElementsAre;

namespace {

constexpr int64_t c_nThreadID = 4343; // the test thread's table; the localhost node lists it as "Render"

typedef std::vector<std::pair<int64_t, const char *>> Threads_t;

OzmVFSNetworkNode *NewNode(int64_t nAppID, uint8_t uInstance, const char *szHost, const char *szAddress,
                           const Threads_t &lThreads, uint32_t uFlags)
{
  OzmVFSNodeInfoPacket o;
  o.Init(uInstance, 0, nAppID, 1, nAppID, 0, 0, 0, nAppID, 100, uint16_t(5850 + uInstance),
         uint16_t(5800 + uInstance), szHost, szAddress);
  for (const auto &t : lThreads)
    o.AddThread(t.first, t.second);
  OzmVFSNetworkNode *pNode = new OzmVFSNetworkNode(o, uFlags);
  pNode->oNodeInfo._uNodeInfoID = 1;
  return pNode;
}

OzmVFSNetworkNode &Local()
{
  return *OzmVFSNetwork_c::GetLocalhostNode();
}

// A change of the tree as the communication thread makes it: under the write lock, counter moved.
template <typename FN> void ChangeTree(FN fn)
{
  OzmVFSNetworkWriteLock oLock(OZM_TEST_SOURCE, __LINE__);
  fn();
  OzmVFSNetwork_c::IncrementTopologyCounter();
}

std::string DisplayText(const OzmObj_c *pObj)
{
  OzmString_c cText;
  pObj->GetTypeDisplayName(&cText);
  return cText.GetNonNullBuffer();
}

// The display texts of the subtree, one line per object, indented by depth.
void DumpTree(const OzmObj_c *pObj, int nDepth, std::string &rOut)
{
  rOut += std::string(2 * nDepth, ' ') + DisplayText(pObj) + "\n";
  for (int32_t i = 0; i < pObj->GetChildCount(); ++i)
    DumpTree(pObj->GetChildObj(i), nDepth + 1, rOut);
}

std::string Tree()
{
  std::string s;
  if (const OzmObj_c *pWorkgroup = OzmObj_GetOzmObjByID(kOzmVFSGenericThread_WorkgroupObjID))
    DumpTree(pWorkgroup, 0, s);
  return s;
}

// What the hooks were called with.
std::vector<uint64_t> &Terminated()
{
  static std::vector<uint64_t> s_v;
  return s_v;
}
std::vector<std::string> &ComputerUpdates()
{
  static std::vector<std::string> s_v;
  return s_v;
}

bool WaitFor(bool (*fnDone)())
{
  const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fnDone()) {
    if (std::chrono::steady_clock::now() > tEnd) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// The object model with the fixed type ids up to the workgroup topology object (the thread inbox and the
// types between 319 and 324 as stand-ins), a table on the test's thread, and a localhost node "alpha" with
// a directly connected node "beta" below it.
class OzmWorkgroupTopologyTest : public OzmObjModelTest
{
protected:
  void SetUp() override
  {
    OzmObjModelTest::SetUp();
    OzmObjModel_RegisterBaseLibraryTypeRange(28, 308);
    OzmWorkgroupTopology_RegisterComputerTypes();
    OzmObjTypeStandIn_RegisterRange(311, 311);
    OzmWorkgroupTopology_RegisterTypes();
    OzmObjModel_RegisterBaseLibraryTypeRange(317, 318);
    OzmObjTypeStandIn_RegisterRange(319, 324);
    OzmWorkgroupTopologyObj_RegisterType();
    OzmObjList_CreateThreadTable(c_nThreadID);

    Terminated().clear();
    ComputerUpdates().clear();
    OzmWorkgroupTopology_SetThreadTerminationHook(
        [](uint64_t uThreadID) { Terminated().push_back(uThreadID); });
    OzmWorkgroupTopology_SetComputerUpdateHook([](OzmObjComputer_c *pComputer, OzmEC_c *) {
      ComputerUpdates().push_back(pComputer->cHostName.GetNonNullBuffer());
    });

    OzmWorkgroupInfo_SetUser("ada", "geo");
    OzmVFSNetworkWriteLock oLock(OZM_TEST_SOURCE, __LINE__);
    OzmVFSNetworkNode *pLocal = NewNode(
        1, 1, "alpha", "10.0.0.1", {{100, "Network thread"}, {11, "Main thread"}, {c_nThreadID, "Render"}},
        OzmVFSNetworkNode::UDP | OzmVFSNetworkNode::TCP);
    pLocal->oNodeInfo.AddSharedFolder(77, "Projects", "/data/projects");
    pLocal->oNodeInfo.AddSharedFolder(78, "", "/data/raw");
    pLocal->AddChild(NewNode(2, 0, "beta", "10.0.0.2", {{20, "Main thread"}}, OzmVFSNetworkNode::TCP));
    OzmVFSNetwork_c::SetLocalhostNode(pLocal);
    OzmVFSNetwork_c::IncrementTopologyCounter();
  }
  void TearDown() override
  {
    OzmObj_DeleteOzmObjByID(kOzmVFSGenericThread_WorkgroupObjID, 0);
    OzmWorkgroupInfo_ThreadStop();
    OzmWorkgroupTopology_SetThreadTerminationHook(nullptr);
    OzmWorkgroupTopology_SetComputerUpdateHook(nullptr);
    OzmVFSGenericThread_SetHooks(nullptr);
    OzmVFSNetwork_c::Shutdown();
    OzmWorkgroupInfo_FreeUser();
    OzmObjList_DestroyThreadTable();
    OzmWorkgroupTopologyObj_UnregisterType();
    OzmWorkgroupTopology_UnregisterTypes();
    OzmWorkgroupTopology_UnregisterComputerTypes();
    OzmObjModelTest::TearDown();
  }

  // The calling thread's copy of the workgroup and its objects.
  static void Start()
  {
    OzmWorkgroupInfo_ThreadStart();
    OzmWorkgroupTopology_Refresh();
  }
  static OzmObj_c *ByID(int64_t nObjID) { return OzmObj_GetOzmObjByID(nObjID); }
  static int64_t RecordObjID(int64_t nRecordID) { return OzmObj_GenerateObjID(nRecordID, 12345, false); }
  static OzmObjApp_c *App1() { return static_cast<OzmObjApp_c *>(ByID(RecordObjID(1))); }
};

} // namespace

TEST_F(OzmWorkgroupTopologyTest, RegistersTheTypesAndMembersAtTheirFixedIds)
{
  struct TypeCase
  {
    int nID;
    const char *szName, *szBase, *szDisplay, *szPlural, *szDescription;
    uint32_t uSize;
  };
  const TypeCase aTypes[] = {
      {309, "OzmObjComputerPolicyWithName", "OzmSubObject", "OzmObjComputerPolicyWithName",
       "OzmObjComputerPoliciesWithName", "", 88},
      {310, "OzmObjComputer", "OzmObj", "Computer", "Computers",
       "This is a physical computer in the workgroup", sizeof(OzmObjComputer_c)},
      {312, "OzmObjApp", "OzmObj", "Application", "Applications",
       "This is a instance of OzmViewer running on this computer", sizeof(OzmObjApp_c)},
      {313, "OzmObjSharedFolders", "OzmObj", "Shared folders", "Shared folders",
       "This is a collection of all the folders shared by the OzmViewer instances running on this computer",
       sizeof(OzmObjSharedFolders_c)},
      {314, "OzmObjSharedFolder", "OzmObj", "Shared folder", "Shared folders",
       "This is a folder which is shared by a computer through one or more running OzmViewer instances",
       sizeof(OzmObjSharedFolder_c)},
      {315, "OzmObjWorkgroup", "OzmObj", "Workgroup", "Workgroups",
       "This is the entire workgroup that this computer is currently connected to",
       sizeof(OzmObjWorkgroup_c)},
      {316, "OzmObjThread", "OzmObj", "Thread", "Threads",
       "This is a thread running within a OzmViewer application", sizeof(OzmObjThread_c)},
      {325, "OzmWorkgroupTopologyObj", "OzmObj", "OzmWorkgroupTopologyObj", "OzmWorkgroupTopologyObjs", "",
       sizeof(OzmWorkgroupTopologyObj_c)},
  };
  for (const TypeCase &c : aTypes) {
    SCOPED_TRACE(c.szName);
    const OzmObjType_c *pType = OzmObjType_GetObjType((uint16_t)c.nID);
    ASSERT_NE(pType, nullptr);
    EXPECT_STREQ(pType->GetName(), c.szName);
    EXPECT_STREQ(pType->GetBaseType()->GetName(), c.szBase);
    EXPECT_STREQ(pType->GetDisplayName(), c.szDisplay);
    EXPECT_STREQ(pType->GetPluralDisplayName(), c.szPlural);
    EXPECT_STREQ(pType->GetDescription(), c.szDescription);
    EXPECT_STREQ(pType->GetCategoryName(), pType->GetBaseType()->GetCategoryName());
    EXPECT_EQ(pType->GetObjectSize(), c.uSize);
  }

  // Each type's own members, in registration order.
  struct MemberCase
  {
    const char *szType, *szName, *szKind, *szDisplay;
    uint32_t uFlags;
    const char *szCategory, *szDescription;
  };
  const char *szStorage =
      "This property describes whether or not this computer should be used for persistant data storage";
  const MemberCase aMembers[] = {
      {"OzmObjComputerPolicyWithName", "cComputerID", "OzmString", "ID", 0, "Behavior",
       "This property contains an ID which is presumed to be unique across the network"},
      {"OzmObjComputerPolicyWithName", "isPersistantDataStorage", "BOOL", "Persistant storage", 0, "Behavior",
       szStorage},
      {"OzmObjComputer", "cHostName", "OzmString", "Hostname", 1, "Actions",
       "This property contains the name of the computer"},
      {"OzmObjComputer", "cHostAddress", "OzmString", "Hostaddress", 1, "Actions",
       "This property contains the ip-address of the computer"},
      {"OzmObjComputer", "isGUI", "BOOL", "GUI", 1, "Behavior",
       "This read-only parameter reflects whether this computer contains applications with a GUI"},
      {"OzmObjComputer", "isGhosted", "BOOL", "Ghosted", 1, "Behavior",
       "This read-only parameter reflects whether this computer is currently ghosted, i.e. whether it is "
       "registered as a potential resource but not actually available at this time"},
      {"OzmObjComputer", "isLaunchApplication", "ActionBOOL", "Launch new application", 0, "Actions",
       "This action can be triggered to launch a new instance of OzmViewer on this computer"},
      {"OzmObjComputer", "isPersistantDataStorage", "BOOL", "Persistant storage", 0, "Behavior", szStorage},
      {"OzmObjComputer", "isLastPersistantDataStorage", "BOOL", "Persistant storage (last)", 8, "Behavior",
       ""},
      {"OzmObjApp", "iAppInstance", "I32", "Application instance", 1, "Parameters",
       "This property shows which OzmViewer computer instance this is."},
      {"OzmObjApp", "isGUI", "BOOL", "GUI", 1, "Parameters",
       "This property shows whether the application is running with a user interface or not"},
      {"OzmObjApp", "cConnectedInfo", "OzmString", "Connected information", 1, "Parameters",
       "This property shows hostname/ip-address and port of application"},
      {"OzmObjApp", "cUserName", "OzmString", "User", 1, "Parameters",
       "This property shows which user is running the application"},
      {"OzmObjApp", "cUserGroup", "OzmString", "User group", 1, "Parameters",
       "This property shows which group the current user belongs to"},
      {"OzmObjApp", "isCreateThread", "ActionBOOL", "Create thread", 8, "Actions",
       "This action can be triggered to create an empty thread within the application"},
      {"OzmObjApp", "isTerminateApplication", "ActionBOOL", "Terminate application", 0, "Actions",
       "This action can be triggered to terminate the application"},
      {"OzmObjSharedFolder", "cLogicalName", "OzmString", "Logical name", 0, "Parameters",
       "This property contains the logical name of the folder, i.e. the visible name used to refer to the "
       "folder. "
       "If this is empty, the logical name is assumed to be equal to the physical name"},
      {"OzmObjSharedFolder", "cPhysicalName", "OzmString", "Physical name", 0, "Parameters",
       "This property contains the physical name of the folder, i.e. the name which is used by the operating "
       "system to identify the folder"},
      {"OzmObjSharedFolder", "oAccessThread", "U64", "Owner thread", 0, "Parameters",
       "This property refers to the thread which is responsible for accessing this folder"},
      {"OzmObjSharedFolder", "oAccessObj", "U64", "Owner", 0, "Parameters",
       "This property refers to the object which is responsible for accessing this folder"},
      {"OzmObjWorkgroup", "isTerminateAllApplications", "ActionBOOL", "Terminate all instances", 0, "Actions",
       "This action can be triggered to terminate all instances of OzmViewer in the workgroup"},
      {"OzmObjThread", "isTerminateThread", "ActionBOOL", "Terminate thread", 0, "Actions",
       "This action can be triggered to terminate the thread"},
      {"OzmObjThread", "cName", "OzmString", "Name", 1, "Parameters",
       "This property contains the name of the thread"},
      {"OzmObjThread", "uThreadID", "U64", "Thread ID", 8, "Parameters",
       "This property contains the ID of the thread"},
      {"OzmObjThread", "cStatus", "OzmString", "Status", 1, "Parameters",
       "This property contains profile information about what code the thread has been executing"},
      {"OzmWorkgroupTopologyObj", "isUsed", "BOOL", "isUsed", 1, "Parameters", "isUsed"},
  };
  std::vector<std::string> vExpected, vActual;
  for (const MemberCase &c : aMembers) {
    SCOPED_TRACE(std::string(c.szType) + "." + c.szName);
    vExpected.push_back(std::string(c.szType) + "." + OzmSubObjType_SkipPrefix(c.szName));
    const OzmSubObjType_c *p = OzmObjType_FindSubObj(OzmObjType_FindIDByName(c.szType, 0), c.szName);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->GetName(), OzmSubObjType_SkipPrefix(c.szName)) << "published without its prefix";
    EXPECT_STREQ(p->GetObjectType()->GetName(), c.szKind);
    EXPECT_STREQ(p->GetDisplayName(), c.szDisplay);
    EXPECT_EQ(p->GetFlags(), c.uFlags);
    EXPECT_STREQ(OzmObjModel_GetOzmSubObjCategory(p->GetCategory())->szInternalName, c.szCategory);
    EXPECT_STREQ(p->GetDescription(), c.szDescription);
  }
  for (const char *szType :
       {"OzmObjComputerPolicyWithName", "OzmObjComputer", "OzmObjApp", "OzmObjSharedFolder",
        "OzmObjWorkgroup", "OzmObjThread", "OzmWorkgroupTopologyObj", "OzmObjSharedFolders"}) {
    const uint16_t uType = OzmObjType_FindIDByName(szType, 0);
    const OzmObjType_c *pType = OzmObjType_GetObjType(uType);
    for (int32_t i = 0; i < pType->GetSubObjCount(); ++i)
      if (pType->GetSubObj(i)->GetOwnerTypeID() == uType)
        vActual.push_back(std::string(szType) + "." + pType->GetSubObj(i)->GetName());
  }
  EXPECT_EQ(vActual, vExpected) << "own members in order; the mark is published by its own type only";
}

TEST_F(OzmWorkgroupTopologyTest, BuildsTheTreeOfTwoComputersWithTheirApplicationsThreadsAndFolders)
{
  const uint32_t uCounter = OzmVFSNetwork_c::GetTopologyCounter();
  OzmWorkgroupInfo_ThreadStart();
  EXPECT_EQ(OzmWorkgroupTopology_Refresh(), uCounter);
  EXPECT_EQ(Tree(), "Workgroup\n"
                    "  alpha\n"
                    "    OzmViewer (2)\n"
                    "      Main thread\n"
                    "      Render\n"
                    "    Shared folders\n"
                    "      Projects\n"
                    "      /data/raw\n"
                    "  beta\n"
                    "    OzmViewer\n"
                    "      Main thread\n");

  OzmObjWorkgroup_c *pWorkgroup = OzmWorkgroupTopology_GetWorkgroup();
  ASSERT_NE(pWorkgroup, nullptr);
  EXPECT_EQ(pWorkgroup->GetParentObj(), nullptr);
  EXPECT_EQ(pWorkgroup->nVersion, (int32_t)uCounter);

  // Computers, applications and other threads take ids made from their records' ids; the own thread 1000003.
  auto *pAlpha = static_cast<OzmObjComputer_c *>(ByID(RecordObjID((int64_t)OzmASCII_Hash64("alpha"))));
  auto *pBeta = static_cast<OzmObjComputer_c *>(ByID(RecordObjID((int64_t)OzmASCII_Hash64("beta"))));
  ASSERT_NE(pAlpha, nullptr);
  ASSERT_NE(pBeta, nullptr);
  EXPECT_EQ(pAlpha->GetParentObj(), pWorkgroup);
  EXPECT_STREQ(pAlpha->cHostAddress.GetNonNullBuffer(), "10.0.0.1");
  EXPECT_EQ(pAlpha->isGhosted, 0);
  EXPECT_EQ(pBeta->isGhosted, 1) << "no connected socket";
  EXPECT_EQ(pAlpha->isGUI, 1);
  OzmObjApp_c *pApp = App1();
  ASSERT_NE(pApp, nullptr);
  EXPECT_EQ(pApp->GetParentObj(), pAlpha);
  EXPECT_EQ(pApp->iAppInstance, 1);
  EXPECT_STREQ(pApp->cConnectedInfo.GetNonNullBuffer(), "(alpha) 10.0.0.1:5851 (UDP port: 5801)");
  EXPECT_STREQ(pApp->cUserName.GetNonNullBuffer(), "ada");
  EXPECT_STREQ(pApp->cUserGroup.GetNonNullBuffer(), "geo");
  auto *pOwn = static_cast<OzmObjThread_c *>(ByID(kOzmWorkgroupTopology_OwnThreadObjID));
  ASSERT_NE(pOwn, nullptr);
  EXPECT_EQ(pOwn->uThreadID, (uint64_t)c_nThreadID);
  EXPECT_EQ(pOwn->GetParentObj(), pApp);
  EXPECT_EQ(ByID(RecordObjID(11))->GetParentObj(), pApp);
  EXPECT_EQ(ByID(RecordObjID(20))->GetParentObj(), pBeta->GetFirstChild());

  // Look-ups and the application's part of the thread path.
  EXPECT_EQ(OzmWorkgroupTopology_FindThreadObject(c_nThreadID), pOwn);
  EXPECT_EQ(OzmWorkgroupTopology_FindThreadObject(20), ByID(RecordObjID(20)));
  EXPECT_EQ(OzmWorkgroupTopology_FindThreadObject(999), nullptr);
  EXPECT_EQ(OzmWorkgroupTopology_FindThread(pApp, 20), nullptr) << "beta's thread";
  EXPECT_EQ(OzmWorkgroupTopology_FindAppOfFirstComputer(1), pApp);
  EXPECT_EQ(OzmWorkgroupTopology_FindAppOfFirstComputer(2), nullptr) << "not on the first computer";
  EXPECT_EQ(OzmWorkgroupTopology_FindOwnApp(), nullptr) << "no communication thread";
  OzmString_c cText;
  EXPECT_FALSE(OzmWorkgroupTopology_GetAppText(2, cText)) << "instance 0";
  OzmVFSGenericThreadHooks_s oHooks{};
  oHooks.pfnGetAppText = &OzmWorkgroupTopology_GetAppText;
  OzmVFSGenericThread_SetHooks(&oHooks);
  OzmString_c cPath;
  OzmWorkgroupInfo_AppendThreadPath(c_nThreadID, cPath);
  EXPECT_STREQ(cPath.GetNonNullBuffer(), "alpha/OzmViewer (2)/Render");

  // A thread without an object table gets no objects.
  std::thread([uCounter] {
    EXPECT_EQ(OzmWorkgroupTopology_Refresh(), uCounter);
    EXPECT_EQ(OzmWorkgroupTopology_GetWorkgroup(), nullptr);
  }).join();

  // Display texts that depend on the values.
  auto *pBetaApp = static_cast<OzmObjApp_c *>(pBeta->GetFirstChild());
  pBetaApp->isGUI = 0;
  EXPECT_EQ(DisplayText(pBetaApp), "OzmServer");
  pBetaApp->isGUI = 1;
  pBetaApp->iAppInstance = 9;
  EXPECT_EQ(DisplayText(pBetaApp), "OzmViewer (10)");
  // The computer-update hook sees the record's values when the object is made.
  EXPECT_THAT(ComputerUpdates(), ElementsAre("alpha", "beta"));
}

TEST_F(OzmWorkgroupTopologyTest, RefreshSweepsWhatVanishedAndKeepsWhatStayed)
{
  Start();
  OzmObjWorkgroup_c *pWorkgroup = OzmWorkgroupTopology_GetWorkgroup();
  OzmObjApp_c *pApp = App1();
  OzmObj_c *pOwn = ByID(kOzmWorkgroupTopology_OwnThreadObjID);
  OzmObj_c *pAlpha = pApp->GetParentObj();
  // An object no record stands for, and one that is not a topology object at all.
  auto *pStray = static_cast<OzmObjThread_c *>(
      OzmObj_Create(pApp, OzmObjThread_c::GetStaticOzmObjType(), {.isNotify = false}));
  pStray->uThreadID = 555;
  const int64_t nStrayID = pStray->GetOzmObjID();
  OzmObj_c *pPlain = OzmObj_Create(pOwn, OZMOBJTYPE_OBJ, {.isNotify = false});
  const int64_t nPlainID = pPlain->GetOzmObjID();

  // An unchanged version builds nothing and sweeps nothing.
  const int32_t nVersion = pWorkgroup->nVersion;
  EXPECT_EQ(OzmWorkgroupTopology_Refresh(), (uint32_t)nVersion);
  EXPECT_EQ(ByID(nStrayID), pStray);

  ChangeTree([] {
    delete Local().RemoveChildByAppID(2);
    OzmVFSNodeInfoPacket &rInfo = Local().oNodeInfo;
    rInfo.RemoveThread(11);
    rInfo.AddThread(12, "Loader");
    rInfo.AddSharedFolder(79, "Scratch", "/scratch");
    ++rInfo._uNodeInfoID;
  });
  EXPECT_EQ(OzmWorkgroupTopology_Refresh(), (uint32_t)nVersion + 1);
  EXPECT_EQ(pWorkgroup->nVersion, nVersion + 1);
  EXPECT_EQ(Tree(), "Workgroup\n"
                    "  alpha\n"
                    "    OzmViewer (2)\n"
                    "      Render\n"
                    "        <OzmObj>\n"
                    "      Loader\n"
                    "    Shared folders\n"
                    "      Projects\n"
                    "      /data/raw\n"
                    "      Scratch\n");
  EXPECT_EQ(ByID(nStrayID), nullptr);
  EXPECT_EQ(ByID(RecordObjID(20)), nullptr) << "beta's subtree is gone";
  EXPECT_EQ(ByID(nPlainID), pPlain) << "children of kept thread objects stay";
  EXPECT_EQ(App1(), pApp);
  EXPECT_EQ(ByID(kOzmWorkgroupTopology_OwnThreadObjID), pOwn);
  EXPECT_EQ(pApp->GetParentObj(), pAlpha);
  EXPECT_EQ(ByID(RecordObjID(12))->GetParentObj(), pApp) << "the new thread's id";
  // The marks are cleared by every sweep.
  for (OzmObj_c *pObj : {(OzmObj_c *)pAlpha, (OzmObj_c *)pApp, pOwn})
    EXPECT_EQ(static_cast<OzmWorkgroupTopologyObj_c *>(pObj)->isUsed, 0);

  // A computer without shared folders loses its shared-folders object.
  ChangeTree([] {
    Local().AddChild(NewNode(3, 0, "gamma", "10.0.0.3", {{30, "Main thread"}}, OzmVFSNetworkNode::TCP));
  });
  OzmWorkgroupTopology_Refresh();
  OzmObj_c *pGamma = ByID(RecordObjID((int64_t)OzmASCII_Hash64("gamma")));
  ASSERT_NE(pGamma, nullptr);
  OzmObj_Create(pGamma, OzmObjSharedFolders_c::GetStaticOzmObjType(), {.isNotify = false});
  ChangeTree([] {});
  OzmWorkgroupTopology_Refresh();
  EXPECT_EQ(pGamma->GetChildCount(), 1);
  EXPECT_EQ(DisplayText(pGamma->GetFirstChild()), "OzmViewer");
}

TEST_F(OzmWorkgroupTopologyTest, ActionsResetThemselvesAndReachTheirHooks)
{
  Start();
  ComputerUpdates().clear();
  auto Update = [](OzmObj_c *pObj) { OzmObj_UpdateInternalData(pObj, nullptr); };

  auto *pThread = static_cast<OzmObjThread_c *>(ByID(kOzmWorkgroupTopology_OwnThreadObjID));
  pThread->isTerminateThread = 1;
  Update(pThread);
  EXPECT_EQ(pThread->isTerminateThread, 0);
  EXPECT_TRUE(Terminated().empty()) << "a thread's own action only resets";

  OzmObjApp_c *pApp = App1();
  pApp->isTerminateApplication = 1;
  Update(pApp);
  EXPECT_EQ(pApp->isTerminateApplication, 0);
  EXPECT_THAT(Terminated(), ElementsAre(11u, (uint64_t)c_nThreadID));

  Terminated().clear();
  OzmObjWorkgroup_c *pWorkgroup = OzmWorkgroupTopology_GetWorkgroup();
  pWorkgroup->isTerminateAllApplications = 1;
  Update(pWorkgroup);
  EXPECT_EQ(pWorkgroup->isTerminateAllApplications, 0);
  EXPECT_THAT(Terminated(), ElementsAre(11u, (uint64_t)c_nThreadID, 20u));

  Terminated().clear();
  auto *pAlpha = static_cast<OzmObjComputer_c *>(pApp->GetParentObj());
  pAlpha->isLaunchApplication = 1;
  Update(pAlpha);
  EXPECT_EQ(pAlpha->isLaunchApplication, 0);
  EXPECT_THAT(ComputerUpdates(), ElementsAre("alpha")) << "launching is the hook's business";
  EXPECT_TRUE(Terminated().empty());

  // Without hooks the actions still reset.
  OzmWorkgroupTopology_SetThreadTerminationHook(nullptr);
  OzmWorkgroupTopology_SetComputerUpdateHook(nullptr);
  pApp->isTerminateApplication = 1;
  pAlpha->isLaunchApplication = 1;
  Update(pApp);
  Update(pAlpha);
  EXPECT_EQ(pApp->isTerminateApplication + pAlpha->isLaunchApplication, 0);
}

TEST_F(OzmWorkgroupTopologyTest, CreateThreadStartsOneMoreGenericThread)
{
  Start();
  ASSERT_EQ(OzmVFSGenericThread_c::GetLiveCount(), 0);
  OzmObjApp_c *pApp = App1();
  pApp->isCreateThread = 1;
  OzmObj_UpdateInternalData(pApp, nullptr);
  EXPECT_EQ(pApp->isCreateThread, 0);
  OzmVFSThreadManager_c &rRegistry = OzmVFSThreadManager_c::Get();
  ASSERT_TRUE(WaitFor([] { return OzmVFSThreadManager_c::Get().CountThreadsAtLevel(4) == 1; }));
  {
    OzmScopedLock oLock(rRegistry.GetMutex(), __FILE__, __LINE__);
    ASSERT_EQ(rRegistry.GetThreadList().GetCount(), 1u);
    auto *pThread = static_cast<OzmVFSMessageThread_c *>(rRegistry.GetThreadList().GetHead()->pData);
    EXPECT_STREQ(pThread->GetName(), "VFS thread");
    EXPECT_NE(pThread->GetThreadID(), 0u);
  }
  EXPECT_EQ(OzmVFSGenericThread_c::GetLiveCount(), 1);
  rRegistry.StopThreadsAtLevel(4);
  EXPECT_TRUE(WaitFor([] { return OzmVFSGenericThread_c::GetLiveCount() == 0; }));
}

TEST_F(OzmWorkgroupTopologyTest, AGenericThreadBuildsItsObjectsThroughTheHooks)
{
  constexpr uint64_t c_uWorker = 4711;
  {
    OzmVFSNetworkWriteLock oLock(OZM_TEST_SOURCE, __LINE__);
    Local().oNodeInfo.AddThread((int64_t)c_uWorker, "Worker");
    ++Local().oNodeInfo._uNodeInfoID;
    OzmVFSNetwork_c::IncrementTopologyCounter();
  }
  OzmVFSGenericThreadHooks_s oHooks = OzmVFSGenericThread_GetHooks();
  OzmObjThreadHooks_FillTables(&oHooks);
  oHooks.pfnRefreshWorkgroupObjects = &OzmWorkgroupTopology_RefreshHook;
  oHooks.pfnFindThreadObject = &OzmWorkgroupTopology_FindThreadObject;
  OzmVFSGenericThread_SetHooks(&oHooks);

  OzmVFSThreadContext oContext("OzmWorkgroupTopologyTest");
  OzmVFSGenericThread_c *pThread = new OzmVFSGenericThread_c(&oContext, c_uWorker);
  ASSERT_TRUE(pThread->Start());
  ASSERT_TRUE(OzmVFSThread_c::WaitUntilRunning(&oContext));
  // Its start made the objects in its own table and hung the spare object below its own thread object; it
  // waits for work meanwhile.
  OzmObj_c *pSpare = pThread->GetSpareObject();
  ASSERT_NE(pSpare, nullptr);
  auto *pOwn = static_cast<OzmObjThread_c *>(pSpare->GetParentObj());
  EXPECT_EQ(pOwn->GetOzmObjID(), kOzmWorkgroupTopology_OwnThreadObjID);
  EXPECT_EQ(pOwn->uThreadID, c_uWorker);
  EXPECT_STREQ(pOwn->cName.GetNonNullBuffer(), "Worker");
  OzmObj_c *pRoot = pOwn->GetParentObj()->GetParentObj()->GetParentObj();
  EXPECT_EQ(pRoot->GetOzmObjID(), kOzmVFSGenericThread_WorkgroupObjID);
  EXPECT_EQ(pRoot->GetParentObj(), nullptr);
  EXPECT_EQ(OzmObj_GetOzmObjByID(kOzmVFSGenericThread_WorkgroupObjID), nullptr) << "not in the test's table";

  OzmVFSThreadManager_c &rRegistry = OzmVFSThreadManager_c::Get();
  {
    OzmScopedLock oLock(rRegistry.GetMutex(), __FILE__, __LINE__);
    rRegistry.RequestThreadStop(pThread);
  }
  EXPECT_TRUE(oContext.Join());
  EXPECT_TRUE(WaitFor([] { return OzmVFSGenericThread_c::GetLiveCount() == 0; }));
}
