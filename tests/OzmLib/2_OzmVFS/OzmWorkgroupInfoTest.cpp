// The per-thread workgroup copy against a node tree built here: creation from the localhost node, the
// incremental update when the topology counter moves, the thread-deleted notification of the thread's
// objects, and the thread path.

#include "2_OzmVFS/OzmWorkgroupInfo.h"

#include <gmock/gmock.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "1_AtomicTypes/OzmASCII.h"
#include "2_OzmVFS/OzmVFSGenericThread.h"
#include "2_OzmVFS/OzmVFSNetwork.h"
#include "4_ObjectModel/OzmObjThreadHooks.h"
#include "OzmLib/4_ObjectModel/OzmObjSpaceTestSupport.h"

#define OZM_TEST_SOURCE "tests\\OzmWorkgroupInfoTest"

using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace {

typedef std::vector<std::pair<int64_t, const char *>> Threads_t;

OzmVFSNetworkNode *NewNode(int64_t nAppID, const char *szHost, const char *szAddress, uint32_t uNodeInfoID,
                           const Threads_t &lThreads, uint32_t uFlags = OzmVFSNetworkNode::TCP)
{
  OzmVFSNodeInfoPacket o;
  o.Init((uint8_t)(nAppID % 10), 0, nAppID, uNodeInfoID, nAppID, 0, 0, 0, nAppID, 100,
         uint16_t(5850 + nAppID % 10), uint16_t(5800 + nAppID % 10), szHost, szAddress);
  for (const auto &t : lThreads)
    o.AddThread(t.first, t.second);
  OzmVFSNetworkNode *pNode = new OzmVFSNetworkNode(o, uFlags);
  pNode->oNodeInfo._uNodeInfoID = uNodeInfoID; // as after the node's first synchronisation
  return pNode;
}

std::vector<uint64_t> ThreadIDs(const OzmWorkgroupApp_c &rApp)
{
  std::vector<uint64_t> v;
  for (int32_t i = 0; i < rApp.lcThreads.GetCount(); ++i)
    v.push_back(rApp.lcThreads[i].uThreadID);
  return v;
}

std::vector<int64_t> AppIDs(const OzmWorkgroupInfo &r)
{
  std::vector<int64_t> v;
  for (int32_t i = 0; i < r.lcComputers.GetCount(); ++i)
    for (int32_t j = 0; j < r.lcComputers[i].lcApps.GetCount(); ++j)
      v.push_back(r.lcComputers[i].lcApps[j].nAppID);
  return v;
}

// (object id, thread id) of every thread-deleted event an object received.
std::vector<std::pair<int64_t, int64_t>> &Deliveries()
{
  static std::vector<std::pair<int64_t, int64_t>> s_v;
  return s_v;
}

void OnThreadDeleted(OzmObj_c *pObj, OzmEC_c *pContext)
{
  Deliveries().emplace_back(pObj->GetOzmObjID(),
                            static_cast<OzmECNotifyThreadDeleted_c *>(pContext)->nThreadID);
}

bool AppText(int64_t nAppID, OzmString_c &rText)
{
  if (nAppID != 1) return false;
  rText.Assign("Instance 1");
  return true;
}

} // namespace

// The object space runs on engine thread 4242 (the object table's id), which the localhost node lists.
class OzmWorkgroupInfoTest : public OzmObjSpaceTest
{
protected:
  void SetUp() override
  {
    OzmObjSpaceTest::SetUp();
    // The object layer's tables: thread-deleted notifications reach the objects.
    OzmVFSGenericThreadHooks_s oHooks{};
    OzmObjThreadHooks_FillTables(&oHooks);
    OzmVFSGenericThread_SetHooks(&oHooks);
    OzmWorkgroupInfo_SetUser("ada", "geo");
    OzmVFSNetworkWriteLock oLock(OZM_TEST_SOURCE, __LINE__);
    OzmVFSNetworkNode *pLocal = NewNode(
        1, "alpha", "10.0.0.1", 5, {{100, "Network thread"}, {1, "Main thread"}, {c_nThreadID, "Render"}},
        OzmVFSNetworkNode::UDP | OzmVFSNetworkNode::TCP);
    pLocal->oNodeInfo.AddSharedFolder(77, "Projects", "  \\data\\projects");
    OzmVFSNetwork_c::SetLocalhostNode(pLocal);
  }
  void TearDown() override
  {
    OzmWorkgroupInfo_ThreadStop();
    OzmVFSGenericThread_SetHooks(nullptr);
    OzmVFSNetwork_c::Shutdown();
    OzmWorkgroupInfo_FreeUser();
    OzmObjSpaceTest::TearDown();
  }

  static OzmVFSNetworkNode &Local() { return *OzmVFSNetwork_c::GetLocalhostNode(); }
  // A change of the tree as the communication thread makes it: under the write lock, counter moved.
  template <typename FN> static void ChangeTree(FN fn)
  {
    OzmVFSNetworkWriteLock oLock(OZM_TEST_SOURCE, __LINE__);
    fn();
    OzmVFSNetwork_c::IncrementTopologyCounter();
  }
};

TEST_F(OzmWorkgroupInfoTest, CreationCopiesTheLocalhostNode)
{
  OzmVFSNetwork_c::IncrementTopologyCounter();
  const uint32_t uCounter = OzmVFSNetwork_c::GetTopologyCounter();
  OzmWorkgroupInfo_ThreadStart();
  const OzmWorkgroupInfo *pInfo = OzmWorkgroupInfo_Get();
  ASSERT_NE(pInfo, nullptr);
  EXPECT_EQ(pInfo->uVersion, uCounter) << "the update after creation runs against the counter";
  ASSERT_EQ(pInfo->lcComputers.GetCount(), 1);
  const OzmWorkgroupComputer_c &rComputer = pInfo->lcComputers[0];
  EXPECT_EQ(rComputer.uComputerID, OzmASCII_Hash64("alpha"));
  EXPECT_STREQ(rComputer.cHostName.GetNonNullBuffer(), "alpha");
  EXPECT_STREQ(rComputer.cHostAddress.GetNonNullBuffer(), "10.0.0.1");
  EXPECT_EQ(rComputer.isGUI, 1);
  EXPECT_EQ(rComputer.isGhosted, 0) << "the own computer";
  ASSERT_EQ(rComputer.lcSharedFolders.GetCount(), 1);
  EXPECT_EQ(rComputer.lcSharedFolders[0].nFolderID, 77);
  EXPECT_STREQ(rComputer.lcSharedFolders[0].cPhysicalName.GetNonNullBuffer(), "/data/projects");
  EXPECT_STREQ(rComputer.lcSharedFolders[0].cLogicalName.GetNonNullBuffer(), "Projects");

  ASSERT_EQ(rComputer.lcApps.GetCount(), 1);
  const OzmWorkgroupApp_c &rApp = rComputer.lcApps[0];
  EXPECT_EQ(rApp.nAppID, 1);
  EXPECT_EQ(rApp.nInstance, 1);
  EXPECT_EQ(rApp.uNodeInfoID, 5u);
  EXPECT_STREQ(rApp.cConnectedInfo.GetNonNullBuffer(), "(alpha) 10.0.0.1:5851 (UDP port: 5801)");
  EXPECT_STREQ(rApp.cUserName.GetNonNullBuffer(), "ada");
  EXPECT_STREQ(rApp.cUserGroup.GetNonNullBuffer(), "geo");
  EXPECT_THAT(ThreadIDs(rApp), ElementsAre(1u, (uint64_t)c_nThreadID))
      << "the communication thread is left out";
  EXPECT_STREQ(rApp.lcThreads[1].cName.GetNonNullBuffer(), "Render");

  // A copy of the tree is deep and independent.
  OzmWorkgroupInfo oCopy = *pInfo;
  oCopy.lcComputers[0].lcApps[0].lcThreads.RemoveAll();
  EXPECT_EQ(pInfo->lcComputers[0].lcApps[0].lcThreads.GetCount(), 2);
  EXPECT_STREQ(oCopy.lcComputers[0].lcApps[0].lcThreads.GetDebugName(), "_lcOzmWorkgroupThreadInfo");
}

TEST_F(OzmWorkgroupInfoTest, RefreshFollowsTheTreeTwoLevelsDeep)
{
  const uint32_t uCounter = OzmVFSNetwork_c::GetTopologyCounter();
  OzmWorkgroupInfo_ThreadStart();
  EXPECT_EQ(OzmWorkgroupInfo_Refresh(), uCounter) << "nothing moved since creation";

  ChangeTree([] {
    OzmVFSNetworkNode *pBeta =
        NewNode(2, "beta", "10.0.0.2", 3, {{100, "Network thread"}, {20, "Main thread"}});
    OzmVFSNetworkNode *pGamma =
        NewNode(3, "gamma", "10.0.0.3", 1, {{30, "Main thread"}}, OzmVFSNetworkNode::TCP_INDIRECT);
    pGamma->AddChild(
        NewNode(4, "delta", "10.0.0.4", 1, {{40, "Main thread"}}, OzmVFSNetworkNode::TCP_INDIRECT));
    pBeta->AddChild(pGamma);
    Local().AddChild(pBeta);
    Local().AddChild(NewNode(0, "unknown", "10.0.0.9", 0, {}, 0)); // an access point never heard from
  });
  EXPECT_EQ(OzmWorkgroupInfo_Refresh(), uCounter + 1);
  const OzmWorkgroupInfo &r = *OzmWorkgroupInfo_Get();
  EXPECT_THAT(AppIDs(r), ElementsAre(1, 2, 3)) << "children and grandchildren only, never id 0";
  ASSERT_EQ(r.lcComputers.GetCount(), 3);
  EXPECT_EQ(r.lcComputers[1].isGhosted, 1) << "no connected socket";
  EXPECT_STREQ(r.lcComputers[1].lcApps[0].cConnectedInfo.GetNonNullBuffer(),
               "(beta) 10.0.0.2:5852 (UDP port: 5802)");
  EXPECT_THAT(ThreadIDs(r.lcComputers[1].lcApps[0]), ElementsAre(20u));

  OzmWorkgroupThreadInfoPtrList_t lpcThreads("lpcOzmWorkgroupThreadInfo");
  OzmWorkgroupInfo_CollectThreads(lpcThreads);
  std::vector<uint64_t> vAll;
  for (int32_t i = 0; i < lpcThreads.GetCount(); ++i)
    vAll.push_back(lpcThreads[i]->uThreadID);
  EXPECT_THAT(vAll, ElementsAre(1u, (uint64_t)c_nThreadID, 20u, 30u));

  // An unchanged counter changes nothing, even when the tree did.
  {
    OzmVFSNetworkWriteLock oLock(OZM_TEST_SOURCE, __LINE__);
    Local().AddChild(NewNode(5, "eps", "10.0.0.5", 1, {{50, "Main thread"}}));
  }
  EXPECT_EQ(OzmWorkgroupInfo_Refresh(), uCounter + 1);
  EXPECT_THAT(AppIDs(*OzmWorkgroupInfo_Get()), ElementsAre(1, 2, 3));
}

TEST_F(OzmWorkgroupInfoTest, ChangedNodesAreSynchronisedWithoutDuplicates)
{
  ChangeTree([] { Local().AddChild(NewNode(2, "beta", "10.0.0.2", 3, {{20, "Main thread"}, {21, "Old"}})); });
  OzmWorkgroupInfo_ThreadStart();
  OzmWorkgroupInfo_Refresh();

  // The topology moved but the node's own change counter did not: its record stays as it was.
  ChangeTree([] { Local().GetChild(0)->oNodeInfo.AddThread(22, "Ignored"); });
  OzmWorkgroupInfo_Refresh();
  EXPECT_THAT(ThreadIDs(OzmWorkgroupInfo_Get()->lcComputers[1].lcApps[0]), ElementsAre(20u, 21u));

  ChangeTree([] {
    OzmVFSNodeInfoPacket &rInfo = Local().GetChild(0)->oNodeInfo;
    rInfo.RemoveThread(21);
    rInfo.AddThread(100, "Network thread");
    rInfo.AddThread(23, "New");
    rInfo.AddSharedFolder(5, "Seismic", "d:\\seismic");
    rInfo._uNodeInfoID = 4;
  });
  Deliveries().clear();
  OzmObjType_SetEventHandler(uBase, "NotifyThreadDeleted", &OnThreadDeleted);
  OzmObj_c *pObj = Create(uBase);
  OzmWorkgroupInfo_Refresh();
  const OzmWorkgroupComputer_c &rBeta = OzmWorkgroupInfo_Get()->lcComputers[1];
  EXPECT_THAT(ThreadIDs(rBeta.lcApps[0]), ElementsAre(20u, 22u, 23u));
  EXPECT_EQ(rBeta.lcApps[0].uNodeInfoID, 4u);
  ASSERT_EQ(rBeta.lcSharedFolders.GetCount(), 1);
  EXPECT_STREQ(rBeta.lcSharedFolders[0].cPhysicalName.GetNonNullBuffer(), "d:/seismic");
  EXPECT_THAT(Deliveries(), ElementsAre(std::make_pair(pObj->GetOzmObjID(), (int64_t)21)))
      << "a thread the node no longer lists goes, also while the communication thread is listed";
}

TEST_F(OzmWorkgroupInfoTest, LeavingNodesAreReportedToEveryObject)
{
  ChangeTree([] {
    OzmVFSNetworkNode *pBeta = NewNode(2, "beta", "10.0.0.2", 3, {{20, "Main thread"}, {21, "Worker"}});
    pBeta->AddChild(
        NewNode(3, "gamma", "10.0.0.3", 1, {{30, "Main thread"}}, OzmVFSNetworkNode::TCP_INDIRECT));
    Local().AddChild(pBeta);
    Local().AddChild(NewNode(5, "eps", "10.0.0.5", 1, {{50, "Main thread"}}));
  });
  OzmWorkgroupInfo_ThreadStart();
  OzmWorkgroupInfo_Refresh();
  ASSERT_THAT(AppIDs(*OzmWorkgroupInfo_Get()), ElementsAre(1, 2, 3, 5));

  OzmObjType_SetEventHandler(uBase, "NotifyThreadDeleted", &OnThreadDeleted);
  const uint32_t uCounter = OzmVFSNetwork_c::GetTopologyCounter();
  const int64_t nA = Create(uBase)->GetOzmObjID(), nB = Create(uLeaf)->GetOzmObjID();
  Deliveries().clear();
  ChangeTree([] { delete Local().RemoveChildByAppID(2); }); // beta leaves with gamma behind it
  EXPECT_EQ(OzmWorkgroupInfo_Refresh(), uCounter + 1);
  EXPECT_THAT(AppIDs(*OzmWorkgroupInfo_Get()), ElementsAre(1, 5));
  EXPECT_THAT(Deliveries(),
              UnorderedElementsAre(std::make_pair(nA, (int64_t)20), std::make_pair(nB, (int64_t)20),
                                   std::make_pair(nA, (int64_t)21), std::make_pair(nB, (int64_t)21),
                                   std::make_pair(nA, (int64_t)30), std::make_pair(nB, (int64_t)30)));
}

TEST_F(OzmWorkgroupInfoTest, ThreadPath)
{
  OzmString_c cText;
  OzmWorkgroupInfo_AppendThreadPath(c_nThreadID, cText);
  EXPECT_STREQ(cText.GetNonNullBuffer(), "(Unknown thread)") << "no copy on this thread yet";

  OzmWorkgroupInfo_ThreadStart();
  cText.Assign("at ");
  OzmWorkgroupInfo_AppendThreadPath(c_nThreadID, cText);
  EXPECT_STREQ(cText.GetNonNullBuffer(), "at alpha/Render");

  OzmVFSGenericThreadHooks_s oHooks = OzmVFSGenericThread_GetHooks();
  oHooks.pfnGetAppText = &AppText;
  OzmVFSGenericThread_SetHooks(&oHooks);
  cText.Clear();
  OzmWorkgroupInfo_AppendThreadPath(c_nThreadID, cText);
  EXPECT_STREQ(cText.GetNonNullBuffer(), "alpha/Instance 1/Render");

  // The main thread's name is left out.
  OzmWorkgroupInfo_Get()->lcComputers[0].lcApps[0].lcThreads[1].cName.Assign("Main thread");
  cText.Clear();
  OzmWorkgroupInfo_AppendThreadPath(c_nThreadID, cText);
  EXPECT_STREQ(cText.GetNonNullBuffer(), "alpha/Instance 1");

  OzmWorkgroupInfo_Get()->lcComputers[0].lcApps[0].lcThreads.RemoveAt(1);
  cText.Assign("x");
  OzmWorkgroupInfo_AppendThreadPath(c_nThreadID, cText);
  EXPECT_STREQ(cText.GetNonNullBuffer(), "(Unknown thread)");
}
