#include "2_OzmVFS/OzmVFSCommThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "2_OzmVFS/OzmVFSAddress.h"
#include "2_OzmVFS/OzmVFSPacketCache.h"
#include "2_OzmVFS/OzmVFSSocket.h"
#include "2_OzmVFS/OzmVFSTime.h"
#include "OzmVFSCommThreadTestSupport.h"
#include "OzmVFSSocketTestSupport.h"

using namespace OzmCommTest;
using OzmVFSTest::g_nWrappersAlive;
using OzmVFSTest::WaitFor;

namespace {

constexpr int64_t kOwnAppID = 4711;
constexpr uint8_t kNetwork = 7;
constexpr uint32_t kNodeFlagsTCP = OzmVFSNetworkNode::TCP;

OzmVFSPacketWrapper_c *Wrap(const OzmVFSPacket &rHeader)
{
  OzmVFSPacketWrapper_c *p = new OzmVFSTest::CountedWrapper_c(rHeader);
  p->AddRef();
  return p;
}

template <typename Record> OzmVFSPacketWrapper_c *WrapRecord(const Record &rRecord)
{
  Record *pBody = new Record;
  *pBody = rRecord;
  OzmVFSPacketWrapper_c *p = new OzmVFSPacketWrapper_c(*pBody, pBody);
  p->AddRef();
  return p;
}

OzmVFSPacket HeaderOf(const std::vector<uint8_t> &vBytes)
{
  OzmVFSPacket o;
  if (vBytes.size() >= sizeof o) memcpy(static_cast<void *>(&o), vBytes.data(), sizeof o);
  return o;
}

// A directly connected instance: its node under the localhost node, its connection the client end of a
// loopback pair whose server end the test reads.
struct Peer_s
{
  OzmTest::LoopbackPair oPair;
  OzmVFSNetworkNode *pNode = nullptr;
  OzmVFSPacketCache *pCache = nullptr;

  std::vector<uint8_t> Read(size_t nBytes)
  {
    std::vector<uint8_t> v(nBytes);
    size_t nRead = 0;
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (nRead < nBytes && std::chrono::steady_clock::now() < tEnd) {
      if (!OzmTest::WaitReady(oPair.pServer->GetHandle(), false, 200)) continue;
      const int64_t n = oPair.pServer->Receive(v.data() + nRead, (int64_t)(nBytes - nRead));
      if (n < 0) break;
      nRead += (size_t)n;
    }
    v.resize(nRead);
    return v;
  }
  bool IsQuiet() { return oPair.pServer->GetBytesAvailable() == 0; }
};

// A communication thread that is built (networking off) but never started: the test drives its
// protocol on its own thread. It is registered, so posts for thread 100 reach its inbox.
struct UnstartedComm_s
{
  UnstartedComm_s() : oContext("OzmVFSCommThreadMutex")
  {
    LoadBootFile("Kavra_EnableNetworking=0\nKavra_NetworkID=7\nKavra_0_AppID=4711\n");
    pComm = new OzmVFSCommThread_c(&oContext);
    nNow = OzmTime_NowLocal();
    pComm->SetNow(nNow);
    OzmVFSThreadManager_c::Get().AddThread(pComm);
  }
  ~UnstartedComm_s()
  {
    OzmVFS_SetCommThread(nullptr);
    OzmVFSThreadManager_c::Get().RemoveThread(pComm);
    delete pComm;
    OzmVFSNetwork_c::Shutdown();
    OzmVFSPacketCacheList::DeleteAll();
  }
  OzmVFSNetworkNode &Local() { return *pComm->GetLocalhostNode(); }

  std::unique_ptr<Peer_s> AddPeer(int64_t nAppID, std::initializer_list<int64_t> lThreads = {},
                                  uint32_t uFlags = kNodeFlagsTCP)
  {
    auto pPeer = std::make_unique<Peer_s>();
    OzmVFSNodeInfoPacket oInfo;
    oInfo.Init(1, kNetwork, nAppID, 1, nAppID, 0, 0, 0, nAppID, 100,
               (uint16_t)OzmTest::PortOf(*pPeer->oPair.pListener), 0, "127.0.0.1", "127.0.0.1");
    for (int64_t nThread : lThreads)
      oInfo.AddThread(nThread, "remote");
    pPeer->pNode = new OzmVFSNetworkNode(oInfo, uFlags);
    pPeer->pCache = OzmVFSPacketCacheList::Create(kOwnAppID, nAppID);
    pPeer->pCache->BindSocket(pPeer->oPair.pClient.release());
    pPeer->pNode->pPacketCache = pPeer->pCache;
    OzmVFSNetworkWriteLock oLock(__FILE__, __LINE__);
    Local().AddChild(pPeer->pNode);
    return pPeer;
  }

  OzmVFSThreadContext oContext;
  OzmVFSCommThread_c *pComm;
  int64_t nNow;
};

} // namespace

TEST(OzmVFSCommThread, RunsWithNetworkingOffAndPublishesTheLocalThreads)
{
  StartLog();
  LoadBootFile("Kavra_EnableNetworking=0\nKavra_NetworkID=263\nKavra_0_AppID=4711\n");
  Recorder_s oEarly(5001);
  OzmVFSCommThread_Create();
  OzmVFSCommThread_c *pComm = OzmVFSCommThread_Get();
  ASSERT_NE(pComm, nullptr);
  EXPECT_EQ(pComm->GetThreadID(), 100u);
  EXPECT_STREQ(pComm->GetName(), "Network thread");
  EXPECT_FALSE(pComm->IsNetworkingOn());
  EXPECT_EQ(pComm->GetInstanceNumber(), 0);
  EXPECT_EQ(OzmBootConfig_GetInstance(), 0);
  EXPECT_EQ(pComm->GetAppID(), kOwnAppID);
  EXPECT_EQ(pComm->GetNetworkID(), 7) << "low 8 bits of 263";
  EXPECT_EQ(OzmVFS_GetCommThread(), pComm);
  EXPECT_TRUE(OzmVFS_IsLocalThread(100));
  OzmVFSCommThread_Create();
  EXPECT_EQ(OzmVFSCommThread_Get(), pComm) << "one communication thread";

  uint32_t uNodeInfoID;
  {
    OzmVFSNetworkReadLock oLock(__FILE__, __LINE__);
    const OzmVFSNetworkNode *pLocal = OzmVFSNetwork_c::GetLocalhostNode();
    ASSERT_EQ(pLocal, pComm->GetLocalhostNode());
    EXPECT_EQ(pLocal->uFlags, OzmVFSNetworkNode::UDP | OzmVFSNetworkNode::TCP);
    EXPECT_EQ(pLocal->GetChildCount(), 0) << "no access points without networking";
    const OzmVFSNodeInfoPacket &rInfo = pLocal->oNodeInfo;
    EXPECT_TRUE(Publishes(rInfo, 5001));
    EXPECT_EQ(rInfo._nOzmAppID, kOwnAppID);
    EXPECT_EQ(rInfo._uNetworkID, 7);
    EXPECT_EQ(rInfo._nTCPPort, 5850);
    EXPECT_EQ(rInfo._nUDPPort, 5800);
    EXPECT_STREQ(rInfo._azHostName, "localhost");
    EXPECT_STREQ(rInfo._azIPAddress, "127.0.0.1");
    uNodeInfoID = rInfo._uNodeInfoID;
  }
  auto fnPublished = [](int64_t nThreadID) {
    OzmVFSNetworkReadLock oLock(__FILE__, __LINE__);
    return Publishes(OzmVFSNetwork_c::GetLocalhostNode()->oNodeInfo, nThreadID);
  };
  {
    Recorder_s oLate(5002);
    EXPECT_TRUE(fnPublished(5002)) << "published when it registers";
    oLate.Stop();
    EXPECT_FALSE(fnPublished(5002)) << "withdrawn when it stops";
  }
  {
    OzmVFSNetworkReadLock oLock(__FILE__, __LINE__);
    EXPECT_EQ(OzmVFSNetwork_c::GetLocalhostNode()->oNodeInfo._uNodeInfoID, uNodeInfoID + 2);
  }

  StopAll();
  EXPECT_EQ(OzmVFSCommThread_Get(), nullptr);
  EXPECT_EQ(OzmVFS_GetCommThread(), nullptr);
  const std::string sLog = LogText();
  EXPECT_NE(sLog.find("Starting Network thread"), std::string::npos);
  EXPECT_NE(sLog.find("Stopping Network thread"), std::string::npos);
}

TEST(OzmVFSCommThreadProtocol, DropsOwnPacketsAnswersPingsAndPrintsPingTimes)
{
  UnstartedComm_s oComm;
  OzmVFSCommThread_c &rComm = *oComm.pComm;
  auto pPeer = oComm.AddPeer(900);
  Recorder_s oLocal(5001);

  // Packets that claim this instance or no instance as origin are dropped.
  for (int64_t nOrigin : {kOwnAppID, (int64_t)0}) {
    SCOPED_TRACE(nOrigin);
    EXPECT_EQ(
        rComm.Dispatch(Wrap(Header(eOzmVFSPacket_System, 3, nOrigin, kOwnAppID, kNetwork)), pPeer->pCache),
        -1);
    EXPECT_EQ(g_nWrappersAlive, 0);
  }

  // A ping request is answered with the same argument.
  EXPECT_EQ(
      rComm.Dispatch(Wrap(Header(eOzmVFSPacket_System, 3, 900, kOwnAppID, kNetwork, 123456)), pPeer->pCache),
      0);
  const OzmVFSPacket oAnswer = HeaderOf(pPeer->Read(88));
  EXPECT_EQ(oAnswer._uPacketType, eOzmVFSPacket_System);
  EXPECT_EQ(oAnswer._uSubType, eOzmVFSSubType_PingAnswer);
  EXPECT_EQ(oAnswer._nArg0, 123456);
  EXPECT_EQ(oAnswer._nOzmAppID, kOwnAppID);
  EXPECT_EQ(oAnswer._nSenderOzmAppID, kOwnAppID);
  EXPECT_EQ(oAnswer._nTargetOzmAppID, 900);
  EXPECT_EQ(oAnswer._nTargetOzmThreadID, 100);
  EXPECT_EQ(oAnswer._nResultOzmAppID, kOwnAppID);
  EXPECT_EQ(oAnswer._uNetworkID, kNetwork);

  // A ping answer prints the time since its argument.
  rComm.SetNow(oComm.nNow);
  testing::internal::CaptureStdout();
  rComm.Dispatch(Wrap(Header(eOzmVFSPacket_System, 4, 900, kOwnAppID, kNetwork, oComm.nNow - 61234)),
                 pPeer->pCache);
  rComm.Dispatch(Wrap(Header(eOzmVFSPacket_System, 4, 900, kOwnAppID, kNetwork, oComm.nNow + 5000)),
                 pPeer->pCache);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Ping time: 01m:01s:234ms\nPing time: 00m:00s:000ms\n");

  // Other system packets: for a local thread they are posted, unknown sub-types of thread 100 dropped.
  OzmVFSPacket oForLocal = Header(eOzmVFSPacket_System, 0, 900, kOwnAppID, kNetwork);
  oForLocal._nTargetOzmThreadID = 5001;
  rComm.Dispatch(Wrap(oForLocal), pPeer->pCache);
  rComm.Dispatch(Wrap(Header(eOzmVFSPacket_System, 9, 900, kOwnAppID, kNetwork)), pPeer->pCache);
  OzmVFSThreadManager_c::Get().FlushDeferredWake();
  EXPECT_TRUE(oLocal.WaitForCount(1));
  EXPECT_TRUE(WaitFor([] { return g_nWrappersAlive == 0; }));
  EXPECT_TRUE(pPeer->IsQuiet());

  // A node without a connection of its own cannot be sent to.
  OzmVFSNodeInfoPacket oInfo;
  oInfo.Init(0, kNetwork, 901, 0, 901, 0, 0, 0, 901, 100, 1, 1, "127.0.0.1", "127.0.0.1");
  OzmVFSNetworkNode oLoose(oInfo, OzmVFSNetworkNode::TCP);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(rComm.SendToNode(&oLoose, Wrap(Header(eOzmVFSPacket_System, 3, kOwnAppID, 901, kNetwork))));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Node is missing a packet cache!\n");
  EXPECT_EQ(g_nWrappersAlive, 0);
  oLocal.Stop();
}

TEST(OzmVFSCommThreadProtocol, HostPacketByDatagramMakesAUdpNodeAnsweredOverItsOwnConnection)
{
  UnstartedComm_s oComm;
  OzmVFSCommThread_c &rComm = *oComm.pComm;
  // Only an instance port is connected to: one of a loopback address of its own, which no instance of
  // the serial tests binds.
  OzmVFSSocket_c oListener(NetworkAddress(nullptr, 5853, "127.0.0.77"));
  ASSERT_TRUE(oListener.Listen(5));
  const uint16_t nPort = (uint16_t)OzmTest::PortOf(oListener);
  const uint32_t uNodeInfoID = oComm.Local().oNodeInfo._uNodeInfoID;
  auto hostPacket = [&](uint16_t uSubType) {
    OzmVFSHostPacket o = HostPacket(uSubType, 900, 0, kNetwork, nPort);
    strcpy(o._azHostName, "127.0.0.77");
    strcpy(o._azIPAddress, "127.0.0.77");
    return o;
  };

  EXPECT_EQ(rComm.Dispatch(WrapRecord(hostPacket(eOzmVFSSubType_RequestNodeInfo)), nullptr), 0);
  OzmVFSNetworkNode *pNode = oComm.Local().FindByAppID(900, 0);
  ASSERT_NE(pNode, nullptr);
  EXPECT_EQ(pNode->uFlags, OzmVFSNetworkNode::UDP);
  ASSERT_NE(pNode->pPacketCache, nullptr);
  EXPECT_EQ(pNode->pPacketCache->nOpenerID, kOwnAppID);
  EXPECT_EQ(oComm.Local().oNodeInfo._uNodeInfoID, uNodeInfoID + 1);

  // The answer (this instance's node information) starts a connection to the port of the host block.
  ASSERT_TRUE(OzmTest::WaitReady(oListener.GetHandle(), false));
  NetworkAddressRecord oPeer;
  int32_t nCode = 0;
  const int32_t hServer = oListener.Accept(oPeer, &nCode);
  ASSERT_NE(hServer, OzmVFSSocket_c::kNoHandle);
  OzmVFSSocket_c oServer(oListener.GetLocalAddress(), NetworkAddress(oPeer), hServer);
  OzmVFSPacketCache &rCache = *pNode->pPacketCache;
  ASSERT_NE(rCache.pSocket, nullptr);
  if (rCache.pSocket->GetState() == OzmVFSSocket_c::eState_Connecting) {
    ASSERT_TRUE(OzmTest::WaitReady(rCache.pSocket->GetHandle(), true));
    ASSERT_EQ(rCache.pSocket->GetPendingError(), 0);
    rCache.pSocket->SetState(OzmVFSSocket_c::eState_Connected); // what the cycle does
  }
  EXPECT_EQ(rCache.Flush(), 0);
  std::vector<uint8_t> vInfo(kOzmVFSPacket_NodeInfoSize);
  size_t nRead = 0;
  while (nRead < vInfo.size() && OzmTest::WaitReady(hServer, false)) {
    const int64_t n = oServer.Receive(vInfo.data() + nRead, (int64_t)(vInfo.size() - nRead));
    if (n <= 0) break;
    nRead += (size_t)n;
  }
  ASSERT_EQ(nRead, vInfo.size());
  ASSERT_EQ(OzmVFSPacket_CheckPacket(vInfo.data(), vInfo.size(), eOzmVFSPacket_NodeInfo),
            eOzmVFSPacketCheck_Ok);
  const OzmVFSPacket oHeader = HeaderOf(vInfo);
  EXPECT_EQ(oHeader._nOzmAppID, kOwnAppID);
  EXPECT_EQ(oHeader._nTargetOzmAppID, 900);
  EXPECT_EQ(oHeader._nTargetOzmThreadID, 100);

  // An announcement whose counter is already known gets no answer.
  rComm.Dispatch(WrapRecord(hostPacket(eOzmVFSSubType_Announcement)), nullptr);
  EXPECT_TRUE(rCache.lOutbox.IsEmpty());
  EXPECT_EQ(oServer.GetBytesAvailable(), 0);

  // A relayed host packet from an instance that is not known is dropped.
  OzmVFSHostPacket oRelayed = HostPacket(eOzmVFSSubType_Announcement, 950, 0, kNetwork, nPort + 1);
  oRelayed._nSenderOzmAppID = 951;
  rComm.Dispatch(WrapRecord(oRelayed), nullptr);
  EXPECT_EQ(oComm.Local().FindByAppID(950, 0), nullptr);
  EXPECT_EQ(oComm.Local().FindByAppID(951, 0), nullptr);
}

TEST(OzmVFSCommThreadProtocol, NodeInformationUpdatesTheNodeIntroducesNewNeighboursAndFeedsTheRoutes)
{
  UnstartedComm_s oComm;
  OzmVFSCommThread_c &rComm = *oComm.pComm;
  auto pPeer = oComm.AddPeer(900);
  pPeer->pNode->oNodeInfo._uPacketType = eOzmVFSPacket_Host; // only its host packet was heard so far
  const uint32_t uNodeInfoID = oComm.Local().oNodeInfo._uNodeInfoID;

  OzmVFSNodeInfoPacket oInfo;
  oInfo.Init(1, kNetwork, 900, 5, 900, kOwnAppID, 100, 0, 900, 100, 5851, 5801, "127.0.0.1", "127.0.0.1");
  oInfo.AddThread(7001, "remote worker");
  oInfo.SetNeighbour(kOwnAppID, 1);
  oInfo.SetNeighbour(901, 3);
  EXPECT_EQ(rComm.Dispatch(WrapRecord(oInfo), pPeer->pCache), 0);

  EXPECT_TRUE(Publishes(pPeer->pNode->oNodeInfo, 7001));
  EXPECT_EQ(pPeer->pNode->oNodeInfo._uNodeInfoID, 5u);
  EXPECT_EQ(pPeer->pNode->uLastSyncNodeInfoID, 5u);
  const OzmVFSNodeInfoPacket &rLocal = oComm.Local().oNodeInfo;
  ASSERT_EQ(rLocal._nNeighbourCount, 1u);
  EXPECT_EQ(rLocal._anNeighbourAppID[0], 900);
  EXPECT_EQ(rLocal._auNeighbourNodeInfoID[0], 5u);
  EXPECT_EQ(rLocal._uNodeInfoID, uNodeInfoID + 1) << "first full information of the node";

  // 901 is unknown here: this instance introduces itself to it through 900.
  const std::vector<uint8_t> vHost = pPeer->Read(kOzmVFSPacket_HostSize);
  ASSERT_EQ(OzmVFSPacket_CheckPacket(vHost.data(), vHost.size(), eOzmVFSPacket_Host), eOzmVFSPacketCheck_Ok);
  const OzmVFSPacket oHost = HeaderOf(vHost);
  EXPECT_EQ(oHost._uSubType, eOzmVFSSubType_Announcement);
  EXPECT_EQ(oHost._nTargetOzmAppID, 901);
  EXPECT_EQ(oHost._nOzmAppID, kOwnAppID);

  // Once the routes are rebuilt, a message for thread 7001 goes to instance 900 over its connection.
  OzmVFS_SetCommThread(&rComm);
  OzmVFSNetwork_c::IncrementTopologyCounter(); // what the next cycle does
  SendText(7001, 33, "to the remote thread");
  rComm.ProcessMessages();
  const std::vector<uint8_t> vData = pPeer->Read(88 + 21);
  ASSERT_EQ(vData.size(), 88u + 21u);
  const OzmVFSPacket oData = HeaderOf(vData);
  EXPECT_EQ(oData._uPacketType, eOzmVFSPacket_Data);
  EXPECT_EQ(oData._uPacketSize, 88u + 21u);
  EXPECT_EQ(oData._nTargetOzmAppID, 900);
  EXPECT_EQ(oData._nTargetOzmThreadID, 7001);
  EXPECT_EQ(oData._nTargetOzmObjID, 33);
  EXPECT_EQ(oData._nOzmAppID, kOwnAppID);
  EXPECT_EQ(oData._nSenderOzmAppID, kOwnAppID);
  EXPECT_EQ(oData._uNetworkID, kNetwork);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(vData.data()) + 88), "to the remote thread");

  // Information relayed by an unknown instance makes no node.
  OzmVFSNodeInfoPacket oRelayed = oInfo;
  oRelayed._nOzmAppID = 950;
  oRelayed._nSenderOzmAppID = 951;
  rComm.Dispatch(WrapRecord(oRelayed), nullptr);
  EXPECT_EQ(oComm.Local().FindByAppID(950, 0), nullptr);
  EXPECT_EQ(oComm.Local().FindByAppID(951, 0), nullptr);
}

TEST(OzmVFSCommThreadProtocol, DoubleConnectionKeepsTheOneOpenedByTheLargerAppID)
{
  struct Case
  {
    const char *szName;
    int64_t nPeer;
    int32_t nResult;
    bool isNewKept;
  };
  const Case lCases[] = {
      {"peer id smaller: its new connection goes", 900, 1, false},
      {"peer id larger: the old connection goes", 9000, 0, true},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    UnstartedComm_s oComm;
    auto pPeer = oComm.AddPeer(c.nPeer);
    OzmVFSPacketCache *pOld = pPeer->pCache;
    OzmTest::LoopbackPair oIncoming;
    OzmVFSPacketCache *pNew = OzmVFSPacketCacheList::Create(0, 0);
    pNew->BindSocket(oIncoming.pServer.release());
    pNew->nOpenerID = pNew->nPeerID = c.nPeer; // as the first packet on it set them

    EXPECT_EQ(
        oComm.pComm->Dispatch(Wrap(Header(eOzmVFSPacket_System, 9, c.nPeer, kOwnAppID, kNetwork)), pNew),
        c.nResult);
    EXPECT_EQ(pPeer->pNode->pPacketCache, c.isNewKept ? pNew : pOld);
    EXPECT_EQ(OzmVFSPacketCacheList::Contains(pNew), c.isNewKept);
    EXPECT_EQ(OzmVFSPacketCacheList::Contains(pOld), !c.isNewKept);
  }
}

TEST(OzmVFSCommThreadProtocol, SilentNodeWithWaitingPacketsIsGivenUpAfterThreeRetries)
{
  UnstartedComm_s oComm;
  OzmVFSCommThread_c &rComm = *oComm.pComm;
  auto pPeer = oComm.AddPeer(900);
  // Packets wait in its outbox: a connection that does not take them.
  pPeer->pCache->pSocket->SetState(OzmVFSSocket_c::eState_Connecting);
  pPeer->pCache->Enqueue(Wrap(Header(eOzmVFSPacket_System, 3, kOwnAppID, 900, kNetwork)), false);
  const int64_t nT0 = oComm.nNow;
  pPeer->pCache->nLastActivity = nT0;
  rComm.SetNow(nT0);
  rComm.Synchronise(&oComm.Local());
  const uint32_t uNodeInfoID = oComm.Local().oNodeInfo._uNodeInfoID;

  const struct
  {
    int64_t nSeconds;
    int32_t nRetries;
  } lSteps[] = {{10, 0}, {30, 1}, {40, 1}, {60, 2}, {90, 3}, {110, 3}};
  for (const auto &s : lSteps) {
    SCOPED_TRACE(s.nSeconds);
    rComm.SetNow(nT0 + s.nSeconds * 1000);
    rComm.Synchronise(&oComm.Local());
    ASSERT_EQ(oComm.Local().FindByAppID(900, 0), pPeer->pNode);
    EXPECT_EQ(pPeer->pNode->nRetryCount, s.nRetries);
    EXPECT_EQ(pPeer->pCache->lOutbox.GetCount(), 1) << "no further synchronisation queued";
  }
  rComm.SetNow(nT0 + 120 * 1000);
  rComm.Synchronise(&oComm.Local());
  EXPECT_EQ(oComm.Local().FindByAppID(900, 0), nullptr) << "given up";
  EXPECT_EQ(oComm.Local().oNodeInfo._uNodeInfoID, uNodeInfoID + 1);
  EXPECT_EQ(g_nWrappersAlive, 0);
}

TEST(OzmVFSCommThreadProtocol, UnroutablePacketsWaitForTheirThreadOrExpire)
{
  UnstartedComm_s oComm;
  OzmVFSCommThread_c &rComm = *oComm.pComm;
  auto fnFor = [](int64_t nAppID, int64_t nThreadID) {
    OzmVFSPacket o = Header(eOzmVFSPacket_System, 0, kOwnAppID, nAppID, kNetwork);
    o._nTargetOzmThreadID = nThreadID;
    return Wrap(o);
  };

  rComm.HandleMessage(fnFor(0, 7001));
  EXPECT_EQ(rComm.GetUnroutableCount(), 1);
  rComm.RetryUnroutable(true);
  EXPECT_EQ(rComm.GetUnroutableCount(), 1) << "nobody publishes the thread yet";

  auto pPeer = oComm.AddPeer(900, {7001});
  rComm.RetryUnroutable(false);
  EXPECT_EQ(rComm.GetUnroutableCount(), 1) << "routes are looked at after a change only";
  rComm.RetryUnroutable(true);
  EXPECT_EQ(rComm.GetUnroutableCount(), 0);
  EXPECT_EQ(rComm.GetInboxCount(), 1) << "goes round again";
  rComm.ProcessMessages();
  const OzmVFSPacket oSent = HeaderOf(pPeer->Read(88));
  EXPECT_EQ(oSent._nTargetOzmAppID, 900);
  EXPECT_EQ(oSent._nTargetOzmThreadID, 7001);
  EXPECT_EQ(oSent._nSenderOzmAppID, kOwnAppID);

  rComm.HandleMessage(fnFor(0, 7777));
  rComm.SetNow(oComm.nNow + 299 * 1000);
  rComm.RetryUnroutable(false);
  EXPECT_EQ(rComm.GetUnroutableCount(), 1);
  rComm.SetNow(oComm.nNow + 300 * 1000);
  rComm.RetryUnroutable(false);
  EXPECT_EQ(rComm.GetUnroutableCount(), 0) << "released after 300 seconds";

  // An instance reached only through 900: written to 900's connection.
  OzmVFSNodeInfoPacket oInfo;
  oInfo.Init(1, kNetwork, 950, 0, 950, 0, 0, 0, 950, 100, 5852, 5802, "127.0.0.1", "127.0.0.1");
  {
    OzmVFSNetworkWriteLock oLock(__FILE__, __LINE__);
    pPeer->pNode->AddChild(new OzmVFSNetworkNode(oInfo, OzmVFSNetworkNode::TCP_INDIRECT));
  }
  rComm.HandleMessage(fnFor(950, 8001));
  const OzmVFSPacket oRelayed = HeaderOf(pPeer->Read(88));
  EXPECT_EQ(oRelayed._nTargetOzmAppID, 950);
  EXPECT_EQ(oRelayed._nTargetOzmThreadID, 8001);
  EXPECT_TRUE(WaitFor([] { return g_nWrappersAlive == 0; }));
}

TEST(OzmVFSCommThreadProtocol, ReplyLeavesOnceItsReceiptCameBack)
{
  UnstartedComm_s oComm;
  OzmVFSCommThread_c &rComm = *oComm.pComm;
  auto pPeer = oComm.AddPeer(900, {7001});

  // A reply of a thread here for thread 7001 of instance 900: the receipt leaves first, the reply waits.
  const char szAnswer[] = "answer";
  OzmVFSDataPacket *pReply = new OzmVFSDataPacket;
  uint8_t *pPayload = static_cast<uint8_t *>(OzmMem_MallocFn(sizeof szAnswer));
  memcpy(pPayload, szAnswer, sizeof szAnswer);
  pReply->Init(0, kNetwork, kOwnAppID, 0, kOwnAppID, 900, 7001, 0, kOwnAppID, 0, pPayload, sizeof szAnswer,
               nullptr);
  pReply->_uSubType = eOzmVFSSubType_Reply;
  pReply->_nArg0 = 77;
  OzmVFSPacketWrapper_c *pWrapper = new OzmVFSPacketWrapper_c(*pReply, pReply);
  pWrapper->AddRef();
  rComm.HandleMessage(pWrapper);
  const OzmVFSPacket oReceipt = HeaderOf(pPeer->Read(88));
  EXPECT_EQ(oReceipt._uPacketType, eOzmVFSPacket_System);
  EXPECT_EQ(oReceipt._uSubType, eOzmVFSSubType_Reply);
  EXPECT_EQ(oReceipt._nArg0, 77);
  EXPECT_EQ(oReceipt._nTargetOzmThreadID, 100);
  EXPECT_EQ(pPeer->pCache->lHeldReplies.GetCount(), 1);

  // 900 sends the receipt back to the replier: the held reply goes out.
  OzmVFSPacket oBack = Header(eOzmVFSPacket_System, eOzmVFSSubType_Reply, 900, kOwnAppID, kNetwork, 77);
  oBack._nResultOzmAppID = kOwnAppID;
  EXPECT_EQ(rComm.Dispatch(Wrap(oBack), pPeer->pCache), 0);
  const std::vector<uint8_t> vReply = pPeer->Read(88 + sizeof szAnswer);
  ASSERT_EQ(vReply.size(), 88 + sizeof szAnswer);
  EXPECT_EQ(HeaderOf(vReply)._uPacketType, eOzmVFSPacket_Data);
  EXPECT_EQ(HeaderOf(vReply)._nArg0, 77);
  EXPECT_STREQ(reinterpret_cast<const char *>(vReply.data()) + 88, szAnswer);
  EXPECT_EQ(pPeer->pCache->lHeldReplies.GetCount(), 0);

  // The receipt of a reply that 900 holds for this instance goes back to 900, addressed to it.
  OzmVFSPacket oTheirs = Header(eOzmVFSPacket_System, eOzmVFSSubType_Reply, 900, kOwnAppID, kNetwork, 88);
  oTheirs._nTargetOzmThreadID = 100;
  EXPECT_EQ(rComm.Dispatch(Wrap(oTheirs), pPeer->pCache), 0);
  const OzmVFSPacket oBounced = HeaderOf(pPeer->Read(88));
  EXPECT_EQ(oBounced._uSubType, eOzmVFSSubType_Reply);
  EXPECT_EQ(oBounced._nArg0, 88);
  EXPECT_EQ(oBounced._nOzmAppID, kOwnAppID);
  EXPECT_EQ(oBounced._nTargetOzmAppID, 900);
  EXPECT_EQ(oBounced._nResultOzmAppID, 900);
  EXPECT_TRUE(WaitFor([] { return g_nWrappersAlive == 0; }));
}

TEST(OzmVFSCommThreadProtocol, AccessPointThatSpeaksOverAnIncomingConnectionBecomesItsNode)
{
  UnstartedComm_s oComm;
  OzmVFSCommThread_c &rComm = *oComm.pComm;
  OzmTest::LoopbackPair oIncoming; // 900 connected to this instance
  const uint16_t nPort = 5999;
  {
    OzmVFSNetworkWriteLock oLock(__FILE__, __LINE__);
    OzmVFSNetwork_c::AddAccessPoint("127.0.0.1", "127.0.0.1", nPort, 0);
  }
  ASSERT_EQ(oComm.Local().GetChildCount(), 1);
  OzmVFSNetworkNode *pPoint = oComm.Local().GetChild(0);
  OzmVFSPacketCache *pOld = pPoint->pPacketCache;
  OzmVFSPacketCache *pNew = OzmVFSPacketCacheList::Create(0, 0);
  pNew->BindSocket(oIncoming.pServer.release());
  pNew->nOpenerID = pNew->nPeerID = 900;

  EXPECT_EQ(
      rComm.Dispatch(WrapRecord(HostPacket(eOzmVFSSubType_RequestNodeInfo, 900, 0, kNetwork, nPort)), pNew),
      0);
  ASSERT_EQ(oComm.Local().GetChildCount(), 1) << "no second node for the same instance";
  EXPECT_EQ(pPoint->GetAppID(), 900);
  EXPECT_EQ(pPoint->pPacketCache, pNew) << "its own connection was never made: it takes this one";
  EXPECT_TRUE(pPoint->uFlags & OzmVFSNetworkNode::TCP);
  EXPECT_FALSE(OzmVFSPacketCacheList::Contains(pOld));

  // The request is answered over that connection.
  std::vector<uint8_t> vInfo(kOzmVFSPacket_NodeInfoSize);
  size_t nRead = 0;
  while (nRead < vInfo.size() && OzmTest::WaitReady(oIncoming.pClient->GetHandle(), false)) {
    const int64_t n = oIncoming.pClient->Receive(vInfo.data() + nRead, (int64_t)(vInfo.size() - nRead));
    if (n <= 0) break;
    nRead += (size_t)n;
  }
  ASSERT_EQ(nRead, vInfo.size());
  EXPECT_EQ(HeaderOf(vInfo)._uPacketType, eOzmVFSPacket_NodeInfo);
  EXPECT_EQ(HeaderOf(vInfo)._nTargetOzmAppID, 900);
}
