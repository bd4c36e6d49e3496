// The communication thread with networking on: it binds the fixed ports 5850 + n and 5800 + n on
// 127.0.0.1, so these tests run one at a time. A second instance is this program run again in a child
// process (the child test at the end), with its own work folder and boot file; it always ends (alarm,
// and the parent kills it when a test is done with it).

#include "2_OzmVFS/OzmVFSCommThread.h"

#include "../OzmVFSCommThreadTestSupport.h"
#include "../OzmVFSSocketTestSupport.h"
#include "2_Misc/OzmDebug.h"
#include "2_OzmVFS/OzmVFSAddress.h"
#include "2_OzmVFS/OzmVFSPacketCache.h"
#include "2_OzmVFS/OzmVFSSocket.h"
#include "2_OzmVFS/OzmVFSTime.h"
#include "5_ProxyInterface/OzmFatalException.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

extern char **environ;

using namespace OzmCommTest;
using OzmVFSTest::WaitFor;

namespace {

constexpr int64_t kParentAppIDBase = 1000; // instance n of the parent has the id 1000 + n
constexpr int64_t kChildAppIDBase = 2000;
constexpr uint64_t kParentThread = 5001;
constexpr uint64_t kChildThread = 6001;

// The network of a test, and another one: instances of this program that other test runs on the machine
// start at the same time are most likely on other networks, so they do not join in (processes started
// one after the other get networks 37 apart; the other networks never meet the test networks).
int TestNetwork()
{
  static const int s_nNetwork = 20 + (int)((getpid() * 37) % 100);
  return s_nNetwork;
}

int ForeignNetwork()
{
  return TestNetwork() + 100;
}

bool IsChildAppID(int64_t nAppID)
{
  return nAppID >= kChildAppIDBase && nAppID < kChildAppIDBase + 10;
}

// This program again, as another instance: it runs only the child test, told its role and network id
// by its environment. Its output goes to a file of this test's work folder; its standard input is a pipe
// whose end tells it that the test is done with it.
class Child_c
{
public:
  Child_c(const char *szRole, int nNetworkID) : m_sOutput(OzmTest::WorkFolder() + "/child.out")
  {
    int ahPipe[2];
    EXPECT_EQ(pipe2(ahPipe, O_CLOEXEC), 0);
    std::vector<std::string> lEnv;
    for (char **p = environ; *p; ++p)
      if (strncmp(*p, "KAVRA3_COMM_", 12) != 0) lEnv.push_back(*p);
    lEnv.push_back(std::string("KAVRA3_COMM_CHILD=") + szRole);
    lEnv.push_back("KAVRA3_COMM_NETWORK=" + std::to_string(nNetworkID));
    std::vector<char *> lEnvP;
    for (std::string &s : lEnv)
      lEnvP.push_back(s.data());
    lEnvP.push_back(nullptr);
    std::string sExe = "/proc/self/exe", sFilter = "--gtest_filter=OzmVFSCommThreadChild.Instance";
    char *apArgs[] = {sExe.data(), sFilter.data(), nullptr};

    fflush(stdout);
    m_nPid = fork();
    if (m_nPid == 0) {
      // Only async-signal-safe calls between fork and exec: the parent runs threads.
      alarm(30);
      const int hOut = open(m_sOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (hOut >= 0) {
        dup2(hOut, 1);
        dup2(hOut, 2);
      }
      dup2(ahPipe[0], 0);
      execve(sExe.c_str(), apArgs, lEnvP.data());
      _exit(127);
    }
    EXPECT_GT(m_nPid, 0);
    close(ahPipe[0]);
    m_hDone = ahPipe[1];
  }
  ~Child_c()
  {
    Release();
    Wait(10);
  }

  // Lets the child end by itself.
  void Release()
  {
    if (m_hDone >= 0) close(m_hDone);
    m_hDone = -1;
  }

  // The exit code, waiting at most nSeconds; -1 when the child had to be killed.
  int Wait(int nSeconds)
  {
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
    while (m_nPid > 0 && std::chrono::steady_clock::now() < tEnd) {
      int nStatus = 0;
      if (waitpid(m_nPid, &nStatus, WNOHANG) == m_nPid) {
        m_nPid = -1;
        return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
      }
      OzmVFSThread_c::Sleep(10);
    }
    Kill();
    return -1;
  }
  void Kill()
  {
    if (m_nPid <= 0) return;
    kill(m_nPid, SIGKILL);
    waitpid(m_nPid, nullptr, 0);
    m_nPid = -1;
  }
  std::string Output() const { return OzmTest::ReadFile(m_sOutput); }

private:
  std::string m_sOutput;
  pid_t m_nPid = -1;
  int m_hDone = -1;
};

// Standard output into a file while it lives.
class StdoutToFile_c
{
public:
  StdoutToFile_c() : m_sPath(OzmTest::WorkFolder() + "/stdout.txt")
  {
    fflush(stdout);
    m_hSaved = dup(1);
    const int hFile = open(m_sPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(hFile, 1);
    close(hFile);
  }
  ~StdoutToFile_c()
  {
    fflush(stdout);
    dup2(m_hSaved, 1);
    close(m_hSaved);
  }
  std::string Text() const { return OzmTest::ReadFile(m_sPath); }

private:
  std::string m_sPath;
  int m_hSaved;
};

OzmVFSPacketWrapper_c *WrapHeader(const OzmVFSPacket &rHeader)
{
  OzmVFSPacketWrapper_c *p = new OzmVFSPacketWrapper_c(rHeader, nullptr);
  p->AddRef();
  return p;
}

NetworkAddress Loopback(int32_t nPort)
{
  return NetworkAddress(nullptr, nPort, "127.0.0.1");
}

std::string Bytes(const void *p, size_t n)
{
  return std::string(static_cast<const char *>(p), n);
}

// A listener on each of the ten TCP slots of the address; slots another process holds are taken anyway.
std::vector<std::unique_ptr<OzmVFSSocket_c>> TakeAllTCPSlots(const char *szAddress)
{
  std::vector<std::unique_ptr<OzmVFSSocket_c>> l;
  for (int i = 0; i < 10; ++i) {
    l.push_back(std::make_unique<OzmVFSSocket_c>(NetworkAddress(nullptr, 5850 + i, szAddress)));
    l.back()->Listen(1);
  }
  return l;
}

// The boot lines of an instance of the test network with small limits, so that each attack below runs
// in seconds.
std::string LimitedBoot(int nIdleSeconds = 1, int nPacketSeconds = 1)
{
  return NetworkedBoot(TestNetwork(), kParentAppIDBase) +
         "Kavra_NetMaxConnections=12\nKavra_NetMaxConnectionsPerPeer=4\nKavra_NetIdleTimeout=" +
         std::to_string(nIdleSeconds) + "\nKavra_NetPacketTimeout=" + std::to_string(nPacketSeconds) +
         "\nKavra_NetMinReceiveRate=100000\nKavra_NetReceiveBudget=1048576\n"
         "Kavra_NetHeldTimeout=1\nKavra_NetMaxNodes=16\nKavra_NetMaxNodesPerPeer=4\nKavra_NetMaxDepth=3\n";
}

// A client connection from a loopback address of its own (the attacker's), connected to the instance.
std::unique_ptr<OzmVFSSocket_c> ConnectFrom(const char *szFrom, int nPort)
{
  auto p = std::make_unique<OzmVFSSocket_c>(NetworkAddress(nullptr, 0, szFrom), Loopback(nPort),
                                            OzmVFSSocket_c::kNoHandle);
  return p->Connect(2, true) >= 0 ? std::move(p) : nullptr;
}

// Whether the instance closed the connection: it reads as ended (or reset) within nSeconds.
bool IsClosedByPeer(OzmVFSSocket_c &rSocket, int nSeconds = 10)
{
  return WaitFor(
      [&] {
        if (!OzmTest::WaitReady(rSocket.GetHandle(), false, 50)) return false;
        char aBytes[256];
        return rSocket.Receive(aBytes, sizeof aBytes) < 0;
      },
      nSeconds);
}

int OpenDescriptors()
{
  int n = 0;
  if (DIR *pDir = opendir("/proc/self/fd")) {
    while (readdir(pDir))
      ++n;
    closedir(pDir);
  }
  return n - 3; // ".", ".." and the directory's own
}

int64_t CountNodes()
{
  OzmVFSNetworkReadLock oLock(__FILE__, __LINE__);
  const OzmVFSNetworkNode *pLocal = OzmVFSNetwork_c::GetLocalhostNode();
  return pLocal ? pLocal->CountBelow() : 0;
}

// Stops the instance however a test ends, so that the next one starts its own.
struct StopAllAtEnd_s
{
  ~StopAllAtEnd_s() { StopAll(); }
};

// A legitimate second instance, started once an attack is over: it finds this instance and delivers a
// message to the recording thread.
void ExpectDelivery(Recorder_s &rThread)
{
  Child_c oChild("deliver", TestNetwork());
  EXPECT_TRUE(WaitFor(
      [&] {
        for (const Seen_s &r : rThread.Seen())
          if (r.sPayload == Bytes("hello after the attack", 23)) return true;
        return false;
      },
      20))
      << oChild.Output();
  oChild.Release();
  EXPECT_EQ(oChild.Wait(20), 0) << oChild.Output();
}

} // namespace

TEST(OzmVFSCommThreadSerial, TakesTheFirstFreeSlotAndAddsTheOtherNineAsAccessPoints)
{
  StartLog();
  LoadBootFile(NetworkedBoot(7, kParentAppIDBase));
  OzmVFSSocket_c oSlot0(Loopback(5850)); // slot 0 is in use
  oSlot0.Listen(1);
  OzmVFSThreadContext oContext("OzmVFSCommThreadMutex");
  {
    OzmVFSCommThread_c oComm(&oContext);
    ASSERT_TRUE(oComm.IsNetworkingOn());
    const int n = oComm.GetInstanceNumber();
    EXPECT_GE(n, 1);
    EXPECT_EQ(OzmBootConfig_GetInstance(), n);
    EXPECT_EQ(oComm.GetAppID(), kParentAppIDBase + n) << "the instance's own key";
    EXPECT_EQ(oComm.GetNetworkID(), 7);
    EXPECT_NE(LogText().find("Listening to: 127.0.0.1/127.0.0.1:" + std::to_string(5850 + n)),
              std::string::npos);

    const OzmVFSNetworkNode &rLocal = *oComm.GetLocalhostNode();
    EXPECT_EQ(rLocal.oNodeInfo._nTCPPort, 5850 + n);
    EXPECT_EQ(rLocal.oNodeInfo._nUDPPort, 5800 + n);
    EXPECT_STREQ(rLocal.oNodeInfo._azIPAddress, "127.0.0.1");
    ASSERT_EQ(rLocal.GetChildCount(), 9);
    std::vector<int> lPorts;
    for (int32_t i = 0; i < rLocal.GetChildCount(); ++i) {
      const OzmVFSNetworkNode &rPoint = *rLocal.GetChild(i);
      EXPECT_EQ(rPoint.uFlags, 0u);
      EXPECT_EQ(rPoint.GetAppID(), 0);
      EXPECT_NE(rPoint.pPacketCache, nullptr);
      lPorts.push_back(rPoint.oNodeInfo._nTCPPort);
    }
    std::vector<int> lExpected;
    for (int i = 0; i < 10; ++i)
      if (i != n) lExpected.push_back(5850 + i);
    EXPECT_EQ(lPorts, lExpected);

    // The slot's ports are this instance's now.
    OzmVFSSocket_c oTCP(Loopback(5850 + n)), oUDP(Loopback(5800 + n));
    EXPECT_FALSE(oTCP.Listen(1));
    EXPECT_FALSE(oUDP.OpenDatagram());
  }
  OzmVFSNetwork_c::Shutdown();
  OzmVFSPacketCacheList::DeleteAll();
}

TEST(OzmVFSCommThreadSerial, BindsEveryDeviceOnOneSlotAndKeepsTheFirstWhenALaterOneFails)
{
  StartLog();
  LoadBootFile(NetworkedBoot(7, kParentAppIDBase, "127.0.0.1, 127.0.0.2"));
  OzmVFSThreadContext oContext("OzmVFSCommThreadMutex");
  int n;
  {
    OzmVFSCommThread_c oComm(&oContext);
    n = oComm.GetInstanceNumber();
    const std::string sLog = LogText();
    EXPECT_NE(sLog.find("Listening to: 127.0.0.1/127.0.0.1:" + std::to_string(5850 + n)), std::string::npos);
    EXPECT_NE(sLog.find("Listening to: 127.0.0.2/127.0.0.2:" + std::to_string(5850 + n)), std::string::npos);
    OzmVFSSocket_c oSecond(NetworkAddress(nullptr, 0, "127.0.0.1"),
                           NetworkAddress(nullptr, 5850 + n, "127.0.0.2"), OzmVFSSocket_c::kNoHandle);
    EXPECT_GE(oSecond.Connect(2, false), 0) << "the second device listens";
  }
  OzmVFSNetwork_c::Shutdown();
  OzmVFSPacketCacheList::DeleteAll();

  auto lTaken = TakeAllTCPSlots("127.0.0.2");
  const size_t nLogBefore = LogText().size();
  {
    OzmVFSCommThread_c oComm(&oContext);
    ASSERT_TRUE(oComm.IsNetworkingOn());
    const std::string sLog = LogText().substr(nLogBefore);
    EXPECT_NE(sLog.find("Listening to: 127.0.0.1/127.0.0.1:"), std::string::npos);
    EXPECT_EQ(sLog.find("Listening to: 127.0.0.2"), std::string::npos);
  }
  OzmVFSNetwork_c::Shutdown();
  OzmVFSPacketCacheList::DeleteAll();
}

TEST(OzmVFSCommThreadSerial, NoFreePortSlotIsFatal)
{
  auto lTaken = TakeAllTCPSlots("127.0.0.1");
  LoadBootFile(NetworkedBoot(7, kParentAppIDBase));
  OzmDebug_SetErrorFileFolder(OzmTest::MakeTempFolder("fatal").c_str());
  OzmVFSThreadContext oContext("OzmVFSCommThreadMutex");
  std::string sText;
  try {
    OzmVFSCommThread_c oComm(&oContext);
  } catch (const Ozm::KavraLib::FatalException &e) {
    sText = e.GetText();
  }
  EXPECT_NE(sText.find("No more available ports to setup TCP or UDP incoming sockets"), std::string::npos);
  EXPECT_NE(sText.find("Error occured"), std::string::npos);
}

TEST(OzmVFSCommThreadSerial, TwoInstancesDiscoverEachOtherAndExchangePackets)
{
  StartLog();
  LoadBootFile(NetworkedBoot(TestNetwork(), kParentAppIDBase));
  Recorder_s oThread(kParentThread);
  OzmVFSCommThread_Create();
  OzmVFSCommThread_c *pComm = OzmVFSCommThread_Get();
  ASSERT_TRUE(pComm && pComm->IsNetworkingOn());
  const int64_t nOwnAppID = pComm->GetAppID();

  Child_c oChild("talk", TestNetwork());
  // The child finds this instance through its access points, learns its threads and sends it a message
  // and a reply, both through OzmVFS_SendMessage.
  ASSERT_TRUE(oThread.WaitForCount(2)) << oChild.Output();
  std::vector<Seen_s> lSeen = oThread.Seen();
  if (lSeen[0].oHeader._nTargetOzmObjID != 11) std::swap(lSeen[0], lSeen[1]);
  EXPECT_EQ(lSeen[0].sPayload, Bytes("hello from the child", 21));
  EXPECT_EQ(lSeen[0].oHeader._uSubType, 0);
  EXPECT_EQ(lSeen[1].sPayload, Bytes("reply from the child", 21));
  EXPECT_EQ(lSeen[1].oHeader._uSubType, eOzmVFSSubType_Reply);
  EXPECT_EQ(lSeen[1].oHeader._nTargetOzmObjID, 12);
  const int64_t nChildAppID = lSeen[0].oHeader._nOzmAppID;
  EXPECT_TRUE(IsChildAppID(nChildAppID)) << nChildAppID;
  for (const Seen_s &r : lSeen) {
    EXPECT_EQ(r.oHeader._uNetworkID, TestNetwork());
    EXPECT_EQ(r.oHeader._nTargetOzmAppID, nOwnAppID);
    EXPECT_EQ(r.oHeader._nTargetOzmThreadID, (int64_t)kParentThread);
  }

  // This instance learns the child's threads too.
  ASSERT_TRUE(WaitFor([&] { return AppIDOfThread(kChildThread) == nChildAppID; })) << oChild.Output();

  // A ping is answered by the child's communication thread; the time it took goes to standard output.
  {
    StdoutToFile_c oOut;
    OzmVFSPacket oPing = Header(eOzmVFSPacket_System, eOzmVFSSubType_PingRequest, nOwnAppID, nChildAppID,
                                (uint8_t)TestNetwork(), OzmTime_NowLocal());
    OzmVFSThreadManager_c::Get().PostMessage(WrapHeader(oPing), true, nullptr);
    EXPECT_TRUE(WaitFor([&] { return oOut.Text().find('\n') != std::string::npos; }));
    EXPECT_TRUE(std::regex_match(oOut.Text(), std::regex("Ping time: \\d\\dm:\\d\\ds:\\d\\d\\dms\n")))
        << oOut.Text();
  }

  // And a message back; the child ends once it has it.
  SendText((int64_t)kChildThread, 21, "hello from the parent");
  EXPECT_EQ(oChild.Wait(20), 0) << oChild.Output();
  StopAll();
}

TEST(OzmVFSCommThreadSerial, InstancesOfDifferentNetworksDoNotTalk)
{
  StartLog();
  LoadBootFile(NetworkedBoot(TestNetwork(), kParentAppIDBase));
  Recorder_s oThread(kParentThread);
  OzmVFSCommThread_Create();
  ASSERT_TRUE(OzmVFSCommThread_Get()->IsNetworkingOn());

  Child_c oChild("foreign", ForeignNetwork());
  // The child's synchronisation reaches this instance and is refused: no node, no thread of it.
  EXPECT_TRUE(WaitForLog("Packet of another network refused (network " + std::to_string(ForeignNetwork()) +
                         ", this instance is on network " + std::to_string(TestNetwork())))
      << oChild.Output();
  EXPECT_FALSE(NodeExists([](const OzmVFSNetworkNode &r) { return IsChildAppID(r.GetAppID()); }));
  EXPECT_EQ(AppIDOfThread(kChildThread), 0);
  EXPECT_TRUE(oThread.Seen().empty());
  oChild.Release();
  EXPECT_EQ(oChild.Wait(20), 0) << oChild.Output();
  StopAll();
}

TEST(OzmVFSCommThreadSerial, MalformedTrafficIsRefusedAndLoggedWithoutHarm)
{
  StartLog();
  const uint8_t uNet = (uint8_t)TestNetwork();
  LoadBootFile(NetworkedBoot(uNet, kParentAppIDBase));
  OzmVFSCommThread_Create();
  OzmVFSCommThread_c *pComm = OzmVFSCommThread_Get();
  ASSERT_TRUE(pComm && pComm->IsNetworkingOn());
  const int n = pComm->GetInstanceNumber();
  const int64_t nOwnAppID = pComm->GetAppID();

  // Streams: the packet is refused as soon as it can be judged, and the connection is closed.
  OzmVFSNodeInfoPacket oCounts;
  oCounts.Init(0, uNet, 900, 1, 900, 0, 100, 0, 900, 100, 1, 1, "127.0.0.1", "127.0.0.1");
  oCounts._nThreadCount = 999;
  OzmVFSPacket oUnknown = Header(eOzmVFSPacket_System, 0, 900, 0, uNet), oHostSize = oUnknown,
               oHuge = oUnknown;
  oUnknown._uPacketType = 9;
  oHostSize._uPacketType = eOzmVFSPacket_Host;
  oHostSize._uPacketSize = 5000;
  oHuge._uPacketType = eOzmVFSPacket_Data;
  oHuge._uPacketSize = 0xFFFFFFFF;
  const struct
  {
    const char *szName;
    std::string sBytes;
    const char *szLog;
  } lStreams[] = {
      {"unknown type", Bytes(&oUnknown, 88), "Packet refused: unknown packet type"},
      {"host packet of the wrong size", Bytes(&oHostSize, 88), "Packet refused: packet size does not fit"},
      {"payload beyond the limit", Bytes(&oHuge, 88), "Packet refused: payload larger than allowed"},
      {"thread count beyond the list", Bytes(&oCounts, sizeof oCounts), "Packet refused: list count beyond"},
  };
  for (const auto &c : lStreams) {
    SCOPED_TRACE(c.szName);
    OzmVFSSocket_c oClient(Loopback(0), Loopback(5850 + n), OzmVFSSocket_c::kNoHandle);
    ASSERT_GE(oClient.Connect(2, false), 0);
    EXPECT_EQ(oClient.SendAll(c.sBytes.data(), (int64_t)c.sBytes.size(), 2), (int64_t)c.sBytes.size());
    char cByte;
    EXPECT_TRUE(WaitFor([&] { return OzmTest::WaitReady(oClient.GetHandle(), false, 100); }, 10));
    EXPECT_EQ(oClient.Receive(&cByte, 1), -1) << "closed by the instance";
    EXPECT_TRUE(WaitForLog(c.szLog));
  }

  // Datagrams: only whole, well-formed host packets of another instance of this network are taken.
  OzmVFSSocket_c oSender(Loopback(0));
  ASSERT_TRUE(oSender.OpenDatagram());
  const NetworkAddress oTarget = Loopback(5800 + n);
  OzmVFSHostPacket oWrongType = HostPacket(eOzmVFSSubType_Announcement, 900, 0, uNet, 1);
  static_cast<OzmVFSPacket &>(oWrongType) = Header(eOzmVFSPacket_System, 0, 900, 0, uNet);
  OzmVFSHostPacket oUnterminated = HostPacket(eOzmVFSSubType_Announcement, 900, 0, uNet, 1);
  memset(oUnterminated._azHostName, 'x', sizeof oUnterminated._azHostName);
  OzmVFSHostPacket oOwn = HostPacket(eOzmVFSSubType_Announcement, nOwnAppID, 0, uNet, 1);
  const struct
  {
    const char *szName;
    std::string sBytes;
    const char *szLog;
  } lDatagrams[] = {
      {"short", std::string(50, '\4'), "Datagram refused: not a host packet of 192 bytes"},
      {"not a host packet", Bytes(&oWrongType, 192), "Packet refused: packet type not expected here"},
      {"host name without end", Bytes(&oUnterminated, 192), "Packet refused: text field without terminator"},
      {"from this instance", Bytes(&oOwn, 192), nullptr},
  };
  for (const auto &c : lDatagrams) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(oSender.SendTo(oTarget, c.sBytes.data(), (int64_t)c.sBytes.size(), 2),
              (int64_t)c.sBytes.size());
    if (c.szLog) {
      EXPECT_TRUE(WaitForLog(c.szLog));
    }
  }

  // Still serving: an announcement from an unknown instance, sent from the address it names within the
  // loopback network and naming an instance port, makes a node that this instance then asks for its full
  // information over a connection of its own.
  const int nFree = (n + 1) % 10;
  OzmVFSSocket_c oListener(NetworkAddress(nullptr, 5850 + nFree, "127.0.0.3"));
  ASSERT_TRUE(oListener.Listen(5));
  OzmVFSSocket_c oPeerSender(NetworkAddress(nullptr, 0, "127.0.0.3"));
  ASSERT_TRUE(oPeerSender.OpenDatagram());
  OzmVFSHostPacket oHello = HostPacket(eOzmVFSSubType_Announcement, 900, 0, uNet, (uint16_t)(5850 + nFree));
  strcpy(oHello._azHostName, "127.0.0.3");
  strcpy(oHello._azIPAddress, "127.0.0.3");
  EXPECT_EQ(oPeerSender.SendTo(oTarget, &oHello, sizeof oHello, 2), (int64_t)sizeof oHello);
  ASSERT_TRUE(OzmTest::WaitReady(oListener.GetHandle(), false, 10000));
  NetworkAddressRecord oPeer;
  int32_t nCode = 0;
  const int32_t hServer = oListener.Accept(oPeer, &nCode);
  ASSERT_NE(hServer, OzmVFSSocket_c::kNoHandle);
  OzmVFSSocket_c oServer(oListener.GetLocalAddress(), NetworkAddress(oPeer), hServer);
  std::string sRequest(192, '\0');
  size_t nRead = 0;
  while (nRead < sRequest.size() && OzmTest::WaitReady(hServer, false, 5000)) {
    const int64_t nGot = oServer.Receive(sRequest.data() + nRead, (int64_t)(sRequest.size() - nRead));
    if (nGot <= 0) break;
    nRead += (size_t)nGot;
  }
  ASSERT_EQ(nRead, sRequest.size());
  ASSERT_EQ(OzmVFSPacket_CheckPacket(sRequest.data(), 192, eOzmVFSPacket_Host), eOzmVFSPacketCheck_Ok);
  OzmVFSPacket oRequest;
  memcpy(static_cast<void *>(&oRequest), sRequest.data(), sizeof oRequest);
  EXPECT_EQ(oRequest._uSubType, eOzmVFSSubType_RequestNodeInfo);
  EXPECT_EQ(oRequest._nOzmAppID, nOwnAppID);
  EXPECT_EQ(oRequest._nTargetOzmAppID, 900);
  EXPECT_TRUE(NodeExists([](const OzmVFSNetworkNode &r) { return r.GetAppID() == 900; }));
  EXPECT_FALSE(NodeExists([&](const OzmVFSNetworkNode &r) { return r.GetAppID() == nOwnAppID; }));
  StopAll();
}

TEST(OzmVFSCommThreadSerial, OutOfDescriptorsTheInstanceServesWhatItHasAndRecovers)
{
  StartLog();
  LoadBootFile(NetworkedBoot(TestNetwork(), kParentAppIDBase));
  Recorder_s oThread(kParentThread);
  StopAllAtEnd_s oStop;
  OzmVFSCommThread_Create();
  OzmVFSCommThread_c *pComm = OzmVFSCommThread_Get();
  ASSERT_TRUE(pComm && pComm->IsNetworkingOn());
  const int nPort = 5850 + pComm->GetInstanceNumber();

  // An established connection, and the attacker's sockets made while descriptors are still there.
  const int nBaseline = OpenDescriptors();
  auto pEstablished = ConnectFrom("127.0.0.1", nPort);
  ASSERT_TRUE(pEstablished); // first in the listener's queue: taken before the descriptors run out
  const int hLog = open((OzmTest::WorkFolder() + "/Kavra3.log").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(hLog, 0);
  std::vector<int> lAttack; // they fill the gaps in the descriptor numbers too
  for (int i = 0; i < 40; ++i) {
    const int h = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(h, 0);
    lAttack.push_back(h);
  }

  // The process runs out of descriptors: the instance gets a few of the connections, accept fails for
  // the rest while they wait.
  rlimit oLimit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &oLimit), 0);
  struct Restore_s
  {
    rlimit oSaved;
    ~Restore_s() { setrlimit(RLIMIT_NOFILE, &oSaved); }
  } oRestore{oLimit};
  // Descriptors are numbered lowest free first, so the attacker's sockets filled every gap below the last
  // of them: a limit just above it leaves room for about three more (one opened before may be higher).
  oLimit.rlim_cur = (rlim_t)(*std::max_element(lAttack.begin(), lAttack.end()) + 4);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &oLimit), 0);
  const sockaddr_in oTarget = Loopback(nPort).GetSocketAddress();
  for (int h : lAttack)
    connect(h, reinterpret_cast<const sockaddr *>(&oTarget), sizeof oTarget);
  // The log is read through a descriptor opened before: none is left to open it now.
  EXPECT_TRUE(WaitFor([&] {
    std::string sLog(1 << 20, '\0');
    const ssize_t nRead = pread(hLog, sLog.data(), sLog.size(), 0);
    return nRead > 0 && sLog.find("Unable to accept a connection") != std::string::npos;
  }));

  // Established connections are still served: a refused packet closes this one.
  OzmVFSPacket oUnknown = Header(eOzmVFSPacket_System, 0, 900, 0, (uint8_t)TestNetwork());
  oUnknown._uPacketType = 9;
  EXPECT_EQ(pEstablished->SendAll(&oUnknown, 88, 2), 88);
  EXPECT_TRUE(IsClosedByPeer(*pEstablished));

  // The attacker leaves; with descriptors back, nothing it left is kept.
  for (int h : lAttack)
    close(h);
  close(hLog);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &oRestore.oSaved), 0);
  pEstablished.reset();
  // Every connection the attacker made is closed again (a descriptor or two may be in use elsewhere).
  EXPECT_TRUE(WaitFor([&] { return OpenDescriptors() <= nBaseline + 2; }))
      << OpenDescriptors() << " open, " << nBaseline << " before";
  ExpectDelivery(oThread);
}

TEST(OzmVFSCommThreadSerial, ConnectionsAreCappedAndIdleOrSlowOnesClosed)
{
  StartLog();
  LoadBootFile(LimitedBoot());
  Recorder_s oThread(kParentThread);
  StopAllAtEnd_s oStop;
  OzmVFSCommThread_Create();
  OzmVFSCommThread_c *pComm = OzmVFSCommThread_Get();
  ASSERT_TRUE(pComm && pComm->IsNetworkingOn());
  EXPECT_EQ(pComm->GetLimits().nMaxConnectionsPerPeer, 4);
  const int nPort = 5850 + pComm->GetInstanceNumber();

  // Many idle connections from a few addresses: beyond four from one address, or twelve in all, they
  // are closed at once; the idle ones that were taken follow within the idle time-out.
  std::vector<std::unique_ptr<OzmVFSSocket_c>> lIdle;
  for (const char *szFrom : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"})
    for (int i = 0; i < 6; ++i)
      if (auto p = ConnectFrom(szFrom, nPort)) lIdle.push_back(std::move(p));
  EXPECT_TRUE(WaitForLog("Connection refused: ")) << LogText();
  for (auto &p : lIdle)
    EXPECT_TRUE(IsClosedByPeer(*p));

  // A slow one: a byte at a time keeps it busy, but its packet does not come in time.
  auto pSlow = ConnectFrom("127.0.0.6", nPort);
  ASSERT_TRUE(pSlow);
  OzmVFSPacket oHeader = Header(eOzmVFSPacket_System, 0, 900, 0, (uint8_t)TestNetwork());
  bool isClosed = false;
  for (size_t i = 0; i < sizeof oHeader - 1 && !isClosed; ++i) {
    int32_t nCode = 0;
    char cByte;
    isClosed = pSlow->Send(reinterpret_cast<const char *>(&oHeader) + i, 1, &nCode) < 0 ||
               (OzmTest::WaitReady(pSlow->GetHandle(), false, 200) && pSlow->Receive(&cByte, 1) < 0);
  }
  EXPECT_TRUE(isClosed) << "a header sent over 17 seconds";
  lIdle.clear();
  pSlow.reset();
  ExpectDelivery(oThread);
}

TEST(OzmVFSCommThreadSerial, PayloadsStillArrivingShareOneBudget)
{
  StartLog();
  LoadBootFile(LimitedBoot(1, 30));
  Recorder_s oThread(kParentThread);
  StopAllAtEnd_s oStop;
  OzmVFSCommThread_Create();
  OzmVFSCommThread_c *pComm = OzmVFSCommThread_Get();
  ASSERT_TRUE(pComm && pComm->IsNetworkingOn());
  const int nPort = 5850 + pComm->GetInstanceNumber();

  // Connections that announce large payloads and send part of them: their buffers together stay within
  // the budget of 1 MiB (the first 64 KiB of each are outside it), and those that go past it are closed.
  OzmVFSPacket oHeader = Header(eOzmVFSPacket_Data, 0, 900, 0, (uint8_t)TestNetwork());
  oHeader._nTargetOzmThreadID = (int64_t)kParentThread;
  oHeader._uPacketSize = 88 + (64u << 20);
  const std::string sPart(600 << 10, 'x');
  std::vector<std::unique_ptr<OzmVFSSocket_c>> lGreedy;
  for (const char *szFrom : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
    auto p = ConnectFrom(szFrom, nPort);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->SendAll(&oHeader, 88, 2), 88);
    p->SendAll(sPart.data(), (int64_t)sPart.size(), 2);
    lGreedy.push_back(std::move(p));
  }
  EXPECT_TRUE(WaitForLog("Packet refused: receive memory budget of 1048576 bytes in use")) << LogText();
  EXPECT_LE(OzmVFSPacketCache::GetReceiveCharged(), 1048576);
  lGreedy.clear();
  EXPECT_TRUE(WaitFor([] { return OzmVFSPacketCache::GetReceiveCharged() == 0; })) << "given back";
  ExpectDelivery(oThread);
}

TEST(OzmVFSCommThreadSerial, SpoofedAnnouncementsAndDeepChainsAreRefused)
{
  StartLog();
  const uint8_t uNet = (uint8_t)TestNetwork();
  LoadBootFile(LimitedBoot(30, 30));
  Recorder_s oThread(kParentThread);
  StopAllAtEnd_s oStop;
  OzmVFSCommThread_Create();
  OzmVFSCommThread_c *pComm = OzmVFSCommThread_Get();
  ASSERT_TRUE(pComm && pComm->IsNetworkingOn());
  const int n = pComm->GetInstanceNumber();
  const NetworkAddress oTarget = Loopback(5800 + n);
  auto nodeOf = [](int64_t nAppID) {
    return NodeExists([&](const OzmVFSNetworkNode &r) { return r.GetAppID() == nAppID; });
  };
  auto announce = [&](OzmVFSSocket_c &rFrom, int64_t nAppID, const char *szAddress, int nTCPPort) {
    OzmVFSHostPacket o = HostPacket(eOzmVFSSubType_Announcement, nAppID, 0, uNet, (uint16_t)nTCPPort);
    strcpy(o._azHostName, szAddress);
    strcpy(o._azIPAddress, szAddress);
    EXPECT_EQ(rFrom.SendTo(oTarget, &o, sizeof o, 2), (int64_t)sizeof o);
  };
  OzmVFSSocket_c oFrom9(NetworkAddress(nullptr, 0, "127.0.0.9"));
  ASSERT_TRUE(oFrom9.OpenDatagram());
  const int nFree = 5850 + (n + 1) % 10;
  OzmVFSSocket_c oListener9(NetworkAddress(nullptr, nFree, "127.0.0.9")); // the announced instance's port
  ASSERT_TRUE(oListener9.Listen(5));

  // Another address than the sender's, a port that is no instance port, a negative id: no node.
  OzmVFSSocket_c oFrom1(Loopback(0));
  ASSERT_TRUE(oFrom1.OpenDatagram());
  announce(oFrom1, 901, "127.0.0.9", nFree);
  EXPECT_TRUE(WaitForLog("Datagram refused: sent from 127.0.0.1 for 127.0.0.9:" + std::to_string(nFree)));
  announce(oFrom9, 902, "127.0.0.9", 22);
  EXPECT_TRUE(WaitForLog("Instance refused: 127.0.0.9:22 is no instance address"));
  for (int i = 0; i < 5; ++i)
    announce(oFrom9, -5, "127.0.0.9", nFree);
  // Replays under new ids: the address is taken by the first.
  for (int64_t nAppID = 903; nAppID < 930; ++nAppID)
    announce(oFrom9, nAppID, "127.0.0.9", nFree);
  EXPECT_TRUE(WaitFor([&] { return nodeOf(903); }));
  EXPECT_TRUE(
      WaitForLog("Instance refused: 127.0.0.9:" + std::to_string(nFree) + " is instance 903 already"));
  EXPECT_FALSE(nodeOf(901) || nodeOf(902) || nodeOf(-5) || nodeOf(904));
  for (int64_t nAppID = 904; nAppID < 930; ++nAppID)
    EXPECT_FALSE(nodeOf(nAppID)) << nAppID;

  // A host name without an address is never looked up; a chain of instances behind one connection
  // stops at the depth limit.
  auto pNamed = ConnectFrom("127.0.0.3", 5850 + n);
  ASSERT_TRUE(pNamed);
  OzmVFSHostPacket oNameOnly = HostPacket(eOzmVFSSubType_Announcement, 940, 0, uNet, (uint16_t)nFree);
  strcpy(oNameOnly._azHostName, "attacker.invalid");
  oNameOnly._azIPAddress[0] = 0;
  EXPECT_EQ(pNamed->SendAll(&oNameOnly, sizeof oNameOnly, 2), (int64_t)sizeof oNameOnly);
  EXPECT_TRUE(WaitForLog("Instance refused: :" + std::to_string(nFree) + " is no instance address"));
  EXPECT_FALSE(nodeOf(940));
  auto pChain = ConnectFrom("127.0.0.2", 5850 + n);
  ASSERT_TRUE(pChain);
  OzmVFSHostPacket oFirst = HostPacket(eOzmVFSSubType_Announcement, 950, 0, uNet, (uint16_t)nFree);
  strcpy(oFirst._azHostName, "127.0.0.2");
  strcpy(oFirst._azIPAddress, "127.0.0.2");
  EXPECT_EQ(pChain->SendAll(&oFirst, sizeof oFirst, 2), (int64_t)sizeof oFirst);
  ASSERT_TRUE(WaitFor([&] { return nodeOf(950); }));
  for (int64_t nAppID = 951; nAppID < 990; ++nAppID) {
    OzmVFSNodeInfoPacket oInfo;
    oInfo.Init(0, uNet, nAppID, 1, nAppID - 1, 0, 100, 0, nAppID, 100, (uint16_t)(5850 + nAppID % 10), 0,
               "127.0.0.2", "127.0.0.2");
    EXPECT_EQ(pChain->SendAll(&oInfo, sizeof oInfo, 2), (int64_t)sizeof oInfo);
  }
  EXPECT_TRUE(WaitForLog("Instance refused: the network tree is full"));
  EXPECT_TRUE(nodeOf(951) && nodeOf(952));
  EXPECT_FALSE(nodeOf(953)) << "deeper than three levels";
  EXPECT_LE(CountNodes(), 16);
  pChain.reset();
  pNamed.reset();
  ExpectDelivery(oThread);
}

// The second instance of the tests above; it does nothing unless one of them started it.
TEST(OzmVFSCommThreadChild, Instance)
{
  const char *szRole = getenv("KAVRA3_COMM_CHILD");
  if (!szRole) GTEST_SKIP() << "runs only as the second instance started by the tests above";
  alarm(30);
  const char *szNetwork = getenv("KAVRA3_COMM_NETWORK");
  StartLog();
  LoadBootFile(NetworkedBoot(szNetwork ? atoi(szNetwork) : TestNetwork(), kChildAppIDBase));
  Recorder_s oThread(kChildThread);
  OzmVFSCommThread_Create();
  ASSERT_TRUE(OzmVFSCommThread_Get()->IsNetworkingOn());

  if (std::string(szRole) == "talk") {
    ASSERT_TRUE(WaitFor([] { return AppIDOfThread(kParentThread) != 0; }));
    int iReplyContext = 0;
    SendText((int64_t)kParentThread, 11, "hello from the child");
    SendText((int64_t)kParentThread, 12, "reply from the child", &iReplyContext);
    ASSERT_TRUE(oThread.WaitForCount(1));
    const Seen_s oSeen = oThread.Seen()[0];
    EXPECT_EQ(oSeen.sPayload, Bytes("hello from the parent", 22));
    EXPECT_EQ(oSeen.oHeader._nTargetOzmObjID, 21);
    EXPECT_EQ(oSeen.oHeader._nOzmAppID, AppIDOfThread(kParentThread));
  } else if (std::string(szRole) == "deliver") {
    ASSERT_TRUE(WaitFor([] { return AppIDOfThread(kParentThread) != 0; }, 20));
    SendText((int64_t)kParentThread, 31, "hello after the attack");
    pollfd oDone{0, POLLIN, 0};
    poll(&oDone, 1, 20000);
  } else {
    // Stays until the parent is done with it: its end of the pipe closes.
    pollfd oDone{0, POLLIN, 0};
    poll(&oDone, 1, 20000);
  }
  StopAll();
}
