#include "2_OzmVFS/OzmVFSNetwork.h"

#include "2_Misc/OzmDebug.h"
#include "2_OzmVFS/OzmVFSPacketCache.h"
#include "2_OzmVFS/OzmVFSSocket.h"
#include "5_ProxyInterface/OzmFatalException.h"
#include "common/OzmTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#define OZM_TEST_SOURCE "tests\\OzmVFSNetworkTest"

namespace {

OzmVFSNodeInfoPacket Info(int64_t nAppID, const char *szHost, const char *szAddress, uint16_t nTCPPort = 5850,
                          std::initializer_list<int64_t> lThreads = {})
{
  OzmVFSNodeInfoPacket o;
  o.Init(1, 2, nAppID, 9, nAppID, 0, 0, 0, nAppID, 100, nTCPPort, uint16_t(nTCPPort - 50), szHost, szAddress);
  for (int64_t nThread : lThreads)
    o.AddThread(nThread, "worker");
  return o;
}

OzmVFSNetworkNode *Node(int64_t nAppID, uint32_t uFlags, std::initializer_list<int64_t> lThreads = {})
{
  const std::string sAddress = "10.0.0." + std::to_string(nAppID % 250 + 1);
  const std::string sHost = "host" + std::to_string(nAppID);
  return new OzmVFSNetworkNode(Info(nAppID, sHost.c_str(), sAddress.c_str(), 5850, lThreads), uFlags);
}

std::vector<int64_t> Neighbours(const OzmVFSNetworkNode &r)
{
  return std::vector<int64_t>(r.oNodeInfo._anNeighbourAppID,
                              r.oNodeInfo._anNeighbourAppID + r.oNodeInfo._nNeighbourCount);
}

std::string FatalText(const std::function<void()> &fnCall)
{
  OzmDebug_SetErrorFileFolder(OzmTest::MakeTempFolder("fatal").c_str());
  try {
    fnCall();
  } catch (const Ozm::KavraLib::FatalException &e) {
    return e.GetText();
  }
  return "";
}

// The localhost node of instance 1 at 127.0.0.1:5850, installed for one test.
struct Localhost
{
  Localhost()
  {
    OzmVFSNetworkWriteLock oLock(OZM_TEST_SOURCE, __LINE__);
    OzmVFSNetwork_c::SetLocalhostNode(new OzmVFSNetworkNode(Info(1, "localhost", "127.0.0.1"),
                                                            OzmVFSNetworkNode::UDP | OzmVFSNetworkNode::TCP));
  }
  ~Localhost() { OzmVFSNetwork_c::Shutdown(); }
  OzmVFSNetworkNode &Root() { return *OzmVFSNetwork_c::GetLocalhostNode(); }
};

} // namespace

TEST(OzmVFSNetworkNode, CopiesTheNodeInformationSafely)
{
  OzmVFSNodeInfoPacket oInfo = Info(42, "render-node", "10.0.0.5", 5853, {100, 7});
  {
    OzmVFSNetworkNode o(oInfo, OzmVFSNetworkNode::TCP);
    EXPECT_EQ(o.GetAppID(), 42);
    EXPECT_EQ(o.oNodeInfo._uNodeInfoID, 0u); // full node information counts only once synchronised
    EXPECT_STREQ(o.oTCPAddress.GetAddressText(), "10.0.0.5");
    EXPECT_STREQ(o.oTCPAddress.GetHostName(), "render-node");
    EXPECT_EQ(o.oTCPAddress.GetPort(), 5853);
    EXPECT_EQ(o.oUDPAddress.GetPort(), 5803);
    EXPECT_EQ(o.nTimeout, 30);
    EXPECT_EQ(o.nRetryCount, 0);
    EXPECT_GT(o.nCreated, 0);
    EXPECT_EQ(o.pParent, nullptr);
    EXPECT_EQ(o.pPacketCache, nullptr);
    EXPECT_EQ(o.GetLastContact(), 0);
    EXPECT_FALSE(o.IsConnected());
  }
  oInfo._uPacketType = eOzmVFSPacket_Host;
  EXPECT_EQ(OzmVFSNetworkNode(oInfo, 0).oNodeInfo._uNodeInfoID, 9u);

  // Whatever a peer put in the texts and counts, the node keeps them inside their fields.
  memset(oInfo._azHostName, 'h', sizeof oInfo._azHostName);
  oInfo._nThreadCount = 1000;
  oInfo._nNeighbourCount = 1000;
  memset(oInfo._azThreadName[0], 'n', sizeof oInfo._azThreadName[0]);
  OzmVFSNetworkNode o(oInfo, 0);
  EXPECT_EQ(strlen(o.oNodeInfo._azHostName), sizeof oInfo._azHostName - 1);
  EXPECT_EQ(o.oNodeInfo._nThreadCount, kOzmVFSPacket_MaxThreads);
  EXPECT_EQ(o.oNodeInfo._nNeighbourCount, kOzmVFSPacket_MaxNeighbours);
  EXPECT_EQ(strlen(o.oNodeInfo._azThreadName[0]), kOzmVFSPacket_ThreadNameSize - 1);
  EXPECT_EQ(o.FindByAppID(0, 12345), nullptr);
}

TEST(OzmVFSNetworkNode, ChildrenKeepTheNeighbourListOfTheirParent)
{
  OzmVFSNetworkNode *pRoot = Node(1, OzmVFSNetworkNode::UDP | OzmVFSNetworkNode::TCP);
  OzmVFSNetworkNode *pA = Node(2, OzmVFSNetworkNode::TCP);
  OzmVFSNetworkNode *pB = Node(3, OzmVFSNetworkNode::UDP);
  OzmVFSNetworkNode *pC = Node(4, OzmVFSNetworkNode::TCP_INDIRECT);
  OzmVFSNetworkNode *pD = Node(5, OzmVFSNetworkNode::TCP);
  OzmVFSNetworkNode *pE = Node(6, 0);
  for (OzmVFSNetworkNode *p : {pA, pB, pC, pD, pE})
    pRoot->AddChild(p);
  EXPECT_EQ(pA->pParent, pRoot);
  EXPECT_EQ(Neighbours(*pRoot), (std::vector<int64_t>{2, 4, 5})); // UDP and unheard nodes are no neighbours

  EXPECT_EQ(pRoot->RemoveChildByAppID(2), pA); // the last entry moves into its place
  EXPECT_EQ(Neighbours(*pRoot), (std::vector<int64_t>{5, 4}));
  EXPECT_EQ(pA->pParent, nullptr);
  EXPECT_EQ(pA->nFormerParentAppID, 1);
  EXPECT_EQ(pRoot->GetChildCount(), 4);
  EXPECT_EQ(pRoot->GetChild(0), pB); // later children move down
  EXPECT_EQ(pRoot->RemoveChild(pC), pC);
  EXPECT_EQ(Neighbours(*pRoot), (std::vector<int64_t>{5}));
  EXPECT_EQ(pRoot->RemoveChild(pC), nullptr);
  EXPECT_EQ(pRoot->RemoveChildByAppID(99), nullptr);
  EXPECT_EQ(pRoot->GetChild(1), pD);

  // A node can hang in one place only.
  EXPECT_NE(FatalText([&] { pRoot->AddChild(pD); }).find("Assertion failed"), std::string::npos);
  pC->AddChild(pA);
  EXPECT_EQ(Neighbours(*pC), (std::vector<int64_t>{2}));
  delete pC;
  delete pRoot;
}

TEST(OzmVFSNetworkNode, SearchesTakeChildrenBeforeTheirSubtrees)
{
  OzmVFSNetworkNode oRoot(Info(1, "localhost", "127.0.0.1"), 3);
  OzmVFSNetworkNode *pA = Node(2, OzmVFSNetworkNode::TCP);
  OzmVFSNetworkNode *pA1 = Node(20, OzmVFSNetworkNode::TCP_INDIRECT, {500});
  OzmVFSNetworkNode *pB = Node(3, OzmVFSNetworkNode::TCP, {500, 600});
  OzmVFSNetworkNode *pUnnamed = new OzmVFSNetworkNode(Info(7, "", "10.0.0.77", 5857), 0);
  oRoot.AddChild(pA);
  pA->AddChild(pA1);
  oRoot.AddChild(pB);
  oRoot.AddChild(pUnnamed);

  EXPECT_EQ(oRoot.FindByAppID(0, 500), pB); // the children first, then the grandchildren
  EXPECT_EQ(pA->FindByAppID(0, 500), pA1);
  EXPECT_EQ(oRoot.FindByAppID(20, 0), pA1);
  EXPECT_EQ(oRoot.FindByAppID(99, 600), pB);
  EXPECT_EQ(oRoot.FindByAppID(1, 0), nullptr); // never the node itself
  EXPECT_EQ(oRoot.FindByAppID(0, 0), nullptr);

  EXPECT_EQ(oRoot.FindByHost("host20", nullptr, 5850), pA1);
  EXPECT_EQ(oRoot.FindByHost("nobody", "10.0.0.4", 5850), pB);
  EXPECT_EQ(oRoot.FindByHost("host3", nullptr, 5851), nullptr);
  EXPECT_EQ(oRoot.FindByHost("", nullptr, 5857), nullptr); // empty names never match
  EXPECT_EQ(oRoot.FindByHost(nullptr, "10.0.0.77", 5857), pUnnamed);

  EXPECT_EQ(oRoot.FindByAddress(NetworkAddress("other-name", 5850, "10.0.0.4")), pB);
  EXPECT_EQ(oRoot.FindByAddress(NetworkAddress("host3", 5850, "10.9.9.9")), pB);
  EXPECT_EQ(oRoot.FindByAddress(NetworkAddress("host3", 5851, "10.0.0.4")), nullptr);

  pA1->pPacketCache = OzmVFSPacketCacheList::Create(1, 20);
  EXPECT_EQ(oRoot.FindByPacketCache(pA1->pPacketCache), pA1);
  EXPECT_EQ(oRoot.FindByPacketCache(nullptr), nullptr);
}

TEST(OzmVFSNetworkNode, AlternativeRoutesAvoidTheFormerParent)
{
  OzmVFSNetworkNode oRoot(Info(1, "localhost", "127.0.0.1"), 3);
  OzmVFSNetworkNode *pP = Node(2, OzmVFSNetworkNode::TCP);
  OzmVFSNetworkNode *pX = Node(10, OzmVFSNetworkNode::TCP_INDIRECT);
  OzmVFSNetworkNode *pP1 = Node(11, OzmVFSNetworkNode::TCP_INDIRECT);
  OzmVFSNetworkNode *pR = Node(4, OzmVFSNetworkNode::TCP);
  OzmVFSNetworkNode *pS = Node(5, OzmVFSNetworkNode::TCP_INDIRECT);
  OzmVFSNetworkNode *pQ = Node(3, OzmVFSNetworkNode::TCP);
  oRoot.AddChild(pP);
  pP->AddChild(pX); // P lists X
  pP->AddChild(pP1);
  pP1->oNodeInfo.SetNeighbour(10, 1); // inside P's subtree: not a way around P
  oRoot.AddChild(pR);
  pR->AddChild(pS);
  pS->oNodeInfo.SetNeighbour(10, 1);
  oRoot.AddChild(pQ);

  EXPECT_EQ(oRoot.FindAlternativeRoute(pX), pS); // still attached: P's subtree is skipped
  pQ->oNodeInfo.SetNeighbour(10, 1);
  EXPECT_EQ(pP->RemoveChild(pX), pX);
  EXPECT_EQ(oRoot.FindAlternativeRoute(pX), pQ); // the children first
  pQ->oNodeInfo._nNeighbourCount = 0;
  EXPECT_EQ(oRoot.FindAlternativeRoute(pX), pS);
  pS->oNodeInfo._nNeighbourCount = 0;
  EXPECT_EQ(oRoot.FindAlternativeRoute(pX), nullptr);
  delete pX;

  OzmVFSNetworkNode oUnknown(Info(0, "x", "10.0.0.1"), 0);
  EXPECT_EQ(oRoot.FindAlternativeRoute(&oUnknown), nullptr);
}

TEST(OzmVFSNetworkNode, ContactConnectionAndUpdates)
{
  OzmVFSNetworkNode o(Info(0, "access-point", "10.0.0.8"), 0);
  o.pPacketCache = OzmVFSPacketCacheList::Create(1, 0);
  o.pPacketCache->nLastActivity = 1234;
  o.nLastIndirectContact = 99;
  EXPECT_EQ(o.GetLastContact(), 1234);
  o.uFlags = OzmVFSNetworkNode::TCP_INDIRECT;
  EXPECT_EQ(o.GetLastContact(), 99);
  EXPECT_FALSE(o.IsConnected());
  OzmVFSSocket_c *pSocket = new OzmVFSSocket_c(NetworkAddress(nullptr, 0, "127.0.0.1"));
  o.pPacketCache->BindSocket(pSocket);
  EXPECT_FALSE(o.IsConnected());
  pSocket->SetState(OzmVFSSocket_c::eState_Connected);
  EXPECT_TRUE(o.IsConnected());

  // An access point learns who it is from the first header; later headers change only the counters.
  OzmVFSPacket oHost;
  oHost._uProtocol = 4;
  oHost.SetHeader(eOzmVFSPacket_Host, 0, 192, 1, 33);
  oHost.SetAddresses(77, 77, 1, 100, 5, 77, 100, 0);
  oHost._uInstance = 3;
  oHost._uNetworkID = 6;
  o.oNodeInfo._uPacketType = 0;
  o.UpdateHeader(oHost);
  EXPECT_EQ(o.GetAppID(), 77);
  EXPECT_EQ(o.oNodeInfo._nTargetOzmAppID, 1);
  EXPECT_EQ(o.oNodeInfo._nTargetOzmObjID, 5);
  EXPECT_EQ(o.oNodeInfo._uInstance, 3);
  EXPECT_EQ(o.oNodeInfo._uNetworkID, 6);
  EXPECT_EQ(o.oNodeInfo._uNodeInfoID, 33u);
  EXPECT_EQ(o.oNodeInfo._uPacketType, eOzmVFSPacket_Host);
  EXPECT_EQ(o.oNodeInfo._uPacketSize, 192u);
  oHost._nOzmAppID = 78;
  oHost._uPacketType = eOzmVFSPacket_Data; // never taken as the node's type
  oHost._uPacketSize = 100000;
  o.UpdateHeader(oHost);
  EXPECT_EQ(o.GetAppID(), 77);
  EXPECT_EQ(o.oNodeInfo._uPacketType, eOzmVFSPacket_Host);

  OzmVFSNodeInfoPacket oFull = Info(77, "renamed", "10.0.0.9", 5850, {100, 101});
  oFull.SetNeighbour(5, 8);
  oFull._uNodeInfoID = 40;
  o.UpdateFromNodeInfo(oFull);
  EXPECT_STREQ(o.oNodeInfo._azHostName, "access-point"); // a name it has stays
  EXPECT_EQ(o.uLastSyncNodeInfoID, 40u);
  EXPECT_EQ(o.oNodeInfo._uPacketType, eOzmVFSPacket_NodeInfo);
  EXPECT_EQ(o.oNodeInfo._uPacketSize, 5192u);
  EXPECT_EQ(o.oNodeInfo._nThreadCount, 2u);
  EXPECT_EQ(Neighbours(o), (std::vector<int64_t>{5}));

  o.uFlags = OzmVFSNetworkNode::UDP | OzmVFSNetworkNode::TCP_INDIRECT;
  EXPECT_STREQ(o.FlagsToText().szText, "UDP TCP_INDIRECT ");
  o.uFlags = 7;
  EXPECT_STREQ(o.FlagsToText().szText, "UDP TCP TCP_INDIRECT ");
  o.uFlags = 0;
  EXPECT_STREQ(o.FlagsToText().szText, "");
}

TEST(OzmVFSNetworkNode, DestroyingANodeTakesItsSubtreeAndCaches)
{
  OzmVFSNetworkNode *pRoot = Node(1, 3);
  for (int i = 0; i < 25; ++i) { // beyond the first capacity of the child list
    OzmVFSNetworkNode *pChild = Node(100 + i, OzmVFSNetworkNode::TCP);
    pChild->pPacketCache = OzmVFSPacketCacheList::Create(1, 100 + i);
    pChild->AddChild(Node(1000 + i, OzmVFSNetworkNode::TCP_INDIRECT));
    pChild->GetChild(0)->pPacketCache = OzmVFSPacketCacheList::Create(1, 1000 + i);
    pRoot->AddChild(pChild);
  }
  EXPECT_EQ(pRoot->GetChildCount(), 25);
  EXPECT_EQ(OzmVFSPacketCacheList::GetCount(), 50);
  delete pRoot;
  EXPECT_EQ(OzmVFSPacketCacheList::GetCount(), 0);
}

// A chain far deeper than any stack would take recursively: searches, counts and destruction walk it
// without recursion.
TEST(OzmVFSNetworkNode, ChainsOfAnyDepthAreWalkedAndDestroyedWithoutRecursion)
{
  constexpr int64_t kDepth = 100000;
  OzmVFSNodeInfoPacket oInfo = Info(1, "root", "10.0.0.1");
  auto pRoot = std::make_unique<OzmVFSNetworkNode>(oInfo, 3u);
  OzmVFSNetworkNode *pLast = pRoot.get();
  for (int64_t i = 2; i <= kDepth; ++i) {
    oInfo._nOzmAppID = i;
    OzmVFSNetworkNode *pNode = new OzmVFSNetworkNode(oInfo, OzmVFSNetworkNode::TCP_INDIRECT);
    pLast->AddChild(pNode);
    pLast = pNode;
  }
  EXPECT_EQ(pRoot->CountBelow(), kDepth - 1);
  EXPECT_EQ(pRoot->FindByAppID(kDepth, 0), pLast);
  EXPECT_EQ(pRoot->FindByPacketCache(reinterpret_cast<const OzmVFSPacketCache *>(&oInfo)), nullptr);
  EXPECT_EQ(pRoot->FindAlternativeRoute(pLast), nullptr);
  pRoot.reset();
}

TEST(OzmVFSNetwork, AccessPointsAreAddedOnceAndNeverForThisInstance)
{
  EXPECT_NE(FatalText([] {
              OzmVFSNetwork_c::AddAccessPoint("10.0.0.1", nullptr, 0, 0);
            }).find("OzmVFSNetwork_c::AddAccessPoint() called before localhost is initialized. Error"),
            std::string::npos);

  Localhost oLocal;
  OzmVFSNetworkWriteLock oLock(OZM_TEST_SOURCE, __LINE__);
  const uint32_t uCounter = OzmVFSNetwork_c::GetTopologyCounter();
  OzmVFSNetwork_c::AddAccessPoint(nullptr, "127.0.0.1", 0, 0); // this instance
  OzmVFSNetwork_c::AddAccessPoint("127.0.0.1", nullptr, 5850, 5800);
  OzmVFSNetwork_c::AddAccessPoint(nullptr, "1.2.3.4.5", 5851, 0); // does not resolve
  OzmVFSNetwork_c::AddAccessPoint(nullptr, "127.0.0.1", 70000, 0);
  OzmVFSNetwork_c::AddAccessPoint(nullptr, "127.0.0.1", 5851, 70000);
  EXPECT_EQ(oLocal.Root().GetChildCount(), 0);
  EXPECT_EQ(OzmVFSNetwork_c::GetTopologyCounter(), uCounter);

  OzmVFSNetwork_c::AddAccessPoint(nullptr, "127.0.0.1", 5851, 5801);
  OzmVFSNetwork_c::AddAccessPoint("127.0.0.1", nullptr, 5851, 5801); // the same address again
  OzmVFSNetwork_c::AddAccessPoint("render-node", "10.0.0.7", -1, 0);
  ASSERT_EQ(oLocal.Root().GetChildCount(), 2);
  EXPECT_EQ(OzmVFSNetwork_c::GetTopologyCounter(), uCounter + 2);

  const OzmVFSNetworkNode &rSibling = *oLocal.Root().GetChild(0);
  EXPECT_EQ(rSibling.uFlags, 0u);
  EXPECT_EQ(rSibling.GetAppID(), 0);
  EXPECT_EQ(rSibling.oNodeInfo._nTCPPort, 5851);
  EXPECT_EQ(rSibling.oNodeInfo._nUDPPort, 5801);
  EXPECT_EQ(rSibling.oNodeInfo._nResultOzmAppID, 1);
  EXPECT_EQ(rSibling.oNodeInfo._nResultOzmThreadID, 100);
  ASSERT_NE(rSibling.pPacketCache, nullptr);
  EXPECT_EQ(rSibling.pPacketCache->nOpenerID, 1);
  EXPECT_EQ(rSibling.pPacketCache->nPeerID, 0);
  EXPECT_TRUE(OzmVFSNetwork_c::GetPendingConnections().GetCount() == 0);

  const OzmVFSNetworkNode &rRemote = *oLocal.Root().GetChild(1);
  EXPECT_STREQ(rRemote.oNodeInfo._azHostName, "render-node");
  EXPECT_STREQ(rRemote.oNodeInfo._azIPAddress, "10.0.0.7");
  EXPECT_EQ(rRemote.oTCPAddress.GetPort(), 5850);
  EXPECT_EQ(rRemote.oUDPAddress.GetPort(), 5800);
  EXPECT_EQ(OzmVFSPacketCacheList::GetCount(), 2);
}

TEST(OzmVFSNetwork, ShutdownDropsTheTreeAndItsCaches)
{
  {
    Localhost oLocal;
    OzmVFSNetworkWriteLock oLock(OZM_TEST_SOURCE, __LINE__);
    OzmVFSNetwork_c::AddAccessPoint(nullptr, "127.0.0.1", 5852, 0);
    OzmVFSNetwork_c::GetPendingConnections().Push(
        new OzmVFSSocket_c(NetworkAddress(nullptr, 0, "127.0.0.1")));
    EXPECT_EQ(OzmVFSPacketCacheList::GetCount(), 1);
  }
  EXPECT_EQ(OzmVFSNetwork_c::GetLocalhostNode(), nullptr);
  EXPECT_EQ(OzmVFSPacketCacheList::GetCount(), 0);
  EXPECT_EQ(OzmVFSNetwork_c::GetPendingConnections().GetCount(), 0);
  OzmVFSNetwork_c::Shutdown(); // again: nothing left to do
}

TEST(OzmVFSNetwork, ReadersNeverSeeAHalfDoneChange)
{
  Localhost oLocal;
  std::atomic<bool> isWriterDone{false};
  std::atomic<int> nOddCounts{0}, nReads{0};
  auto reader = [&] {
    while (!isWriterDone.load()) {
      OzmVFSNetworkReadLock oLock(OZM_TEST_SOURCE, __LINE__);
      OzmVFSNetworkNode *pRoot = OzmVFSNetwork_c::GetLocalhostNode();
      const int32_t nCount = pRoot->GetChildCount();
      // The writer adds and removes in pairs, each pair under one write lock.
      if (nCount % 2 != 0) ++nOddCounts;
      if (nCount == 2 && (!pRoot->FindByAppID(0, 700) || !pRoot->FindByAppID(51, 0))) ++nOddCounts;
      ++nReads;
    }
  };
  std::vector<std::thread> vReaders;
  for (int i = 0; i < 3; ++i)
    vReaders.emplace_back(reader);
  while (nReads.load() == 0) // the readers are inside before the changes start
    std::this_thread::yield();
  for (int i = 0; i < 20; ++i) {
    {
      OzmVFSNetworkWriteLock oLock(OZM_TEST_SOURCE, __LINE__);
      oLocal.Root().AddChild(Node(50, OzmVFSNetworkNode::TCP, {700}));
      std::this_thread::yield();
      oLocal.Root().AddChild(Node(51, OzmVFSNetworkNode::TCP));
      OzmVFSNetwork_c::IncrementTopologyCounter();
    }
    std::this_thread::yield();
    {
      OzmVFSNetworkWriteLock oLock(OZM_TEST_SOURCE, __LINE__);
      delete oLocal.Root().RemoveChildByAppID(50);
      std::this_thread::yield();
      delete oLocal.Root().RemoveChildByAppID(51);
    }
  }
  isWriterDone = true;
  for (std::thread &t : vReaders)
    t.join();
  EXPECT_EQ(nOddCounts.load(), 0);
  EXPECT_GT(nReads.load(), 0);

  // A writer waits for a reader inside.
  std::atomic<bool> isWriting{false};
  OzmVFSNetwork_c::GetLock().LockRead(OZM_TEST_SOURCE, __LINE__);
  std::thread oWriter([&] {
    OzmVFSNetworkWriteLock oLock(OZM_TEST_SOURCE, __LINE__);
    isWriting = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(isWriting.load());
  OzmVFSNetwork_c::GetLock().UnlockRead();
  oWriter.join();
  EXPECT_TRUE(isWriting.load());
}
