#include "2_OzmVFS/OzmVFSCommThread.h"

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmMem.h"
#include "2_Misc/OzmSystem.h"
#include "2_OzmVFS/OzmBootConfig.h"
#include "2_OzmVFS/OzmVFSAddress.h"
#include "2_OzmVFS/OzmVFSNetwork.h"
#include "2_OzmVFS/OzmVFSPacket.h"
#include "2_OzmVFS/OzmVFSPacketCache.h"
#include "2_OzmVFS/OzmVFSSocket.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"
#include "2_OzmVFS/OzmVFSTime.h"
#include "linux/OzmLinuxSockets.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

#define OZM_SOURCE "2_OzmVFS\\OzmVFSCommThread"

namespace {

std::atomic<OzmVFSCommThread_c *> g_pCommThread{nullptr};
std::atomic<OzmVFSThreadContext *> g_pCommContext{nullptr};
// The thread whose wake hook is installed; set and cleared under its context mutex, under which the
// hook runs.
std::atomic<OzmVFSCommThread_c *> g_pHookThread{nullptr};

// Trace points of the networking code: kept as documentation of the events, they write nothing.
inline void Trace(const char *, ...) {}

} // namespace

void OzmVFSCommLimits_s::Load()
{
  auto load = [](const char *szName, auto &rValue) {
    const int64_t n = OzmBootConfig_FindInt(szName);
    if (n > 0 && n <= (int64_t)std::numeric_limits<std::remove_reference_t<decltype(rValue)>>::max())
      rValue = (std::remove_reference_t<decltype(rValue)>)n;
  };
  load("NetMaxConnections", nMaxConnections);
  load("NetMaxConnectionsPerPeer", nMaxConnectionsPerPeer);
  load("NetIdleTimeout", nIdleSeconds);
  load("NetPacketTimeout", nPacketSeconds);
  load("NetMinReceiveRate", nMinBytesPerSecond);
  load("NetReceiveBudget", nReceiveBudget);
  load("NetHeldTimeout", nHeldSeconds);
  load("NetMaxNodes", nMaxNodes);
  load("NetMaxNodesPerPeer", nMaxNodesPerPeer);
  load("NetMaxDepth", nMaxDepth);
  load("NetAcceptPause", nAcceptPauseMs);
}

void OzmVFSCommThread_WakeHook(void *)
{
  if (OzmVFSCommThread_c *pThread = g_pHookThread.load(std::memory_order_acquire)) pThread->OnWakeSignal();
}

// ---------------------------------------------------------------------------------------------------------------
// Construction

OzmVFSCommThread_c::OzmVFSCommThread_c(OzmVFSThreadContext *pContext)
    : OzmVFSMessageThread_c(pContext, kThreadID)
{
  SetNow(OzmTime_NowLocal());
  m_oLimits.Load();
  OzmVFSPacketCache::SetReceiveBudget(m_oLimits.nReceiveBudget);
  m_isNetworkingOn = OzmBootConfig_FindInt("EnableNetworking") != 0 ? 1 : 0;
  (void)OzmBootConfig_FindInt("SocketTimeout"); // read and not used
  if (IsNetworkingOn()) SetUpNetworking();

  OzmBootConfig_SetInstance(m_uInstance);
  m_nAppID = OzmBootConfig_FindInt("AppID");
  m_uNetworkID = (uint8_t)(OzmBootConfig_FindInt("NetworkID") & 0xFF);
  if (IsNetworkingOn() && m_nAppID == 0) {
    // Peers drop every packet of origin 0: an instance without an id could not talk at all.
    m_nAppID = (int64_t)(OzmVFS_GenerateRandomID() & ~(1ull << 63));
    OzmLog_c::Message(5, "OzmLib", "No application id configured for instance %d, using %" PRId64 "\n",
                      (int)m_uInstance, m_nAppID);
  }

  if (IsNetworkingOn() && !SetUpWakePair()) {
    TurnNetworkingOff();
    DropSockets();
  }
  LoadAnnounceNetworks();
  BuildLocalhostNode();
}

OzmVFSCommThread_c::~OzmVFSCommThread_c()
{
  DropSockets();
  CloseWakePair();
  while (void *pPacket = m_lUnroutable.RemoveHead())
    static_cast<OzmVFSPacketWrapper_c *>(pPacket)->Release();
}

void OzmVFSCommThread_c::DropSockets()
{
  // The last made goes first.
  while (!m_lListeners.empty())
    m_lListeners.pop_back();
  while (!m_lDatagrams.empty())
    m_lDatagrams.pop_back();
  m_pBroadcastAddress.reset();
}

void OzmVFSCommThread_c::CloseWakePair()
{
  m_pWakeClient.reset();
  m_pWakeServer.reset();
  m_pWakeListener.reset();
}

void OzmVFSCommThread_c::TurnNetworkingOff()
{
  m_isNetworkingOn.store(0, std::memory_order_release);
}

void OzmVFSCommThread_c::SetUpNetworking()
{
  // Devices: "BindDevices" split at ','; blanks at the start of an item are skipped, an empty item is the
  // local host name. Without the key, the local host name alone.
  char szDevices[kOzmBootConfig_MaxLine + 1] = "";
  const char *szConfigured = OzmBootConfig_Find("BindDevices");
  if (szConfigured) snprintf(szDevices, sizeof szDevices, "%s", szConfigured);
  constexpr int32_t kMaxDevices = 64;
  const char *aszDevice[kMaxDevices];
  int32_t nDevices = 0;
  if (!szConfigured) {
    aszDevice[nDevices++] = nullptr;
  } else {
    for (char *p = szDevices; nDevices < kMaxDevices;) {
      char *pComma = strchr(p, ',');
      if (pComma) *pComma = 0;
      while (*p == ' ')
        ++p;
      aszDevice[nDevices++] = *p ? p : nullptr;
      if (!pComma) break;
      p = pComma + 1;
    }
  }

  bool isBound = false, isSearching = true;
  for (int32_t n = 0; n < kInstanceCount && isSearching && !isBound; ++n) {
    for (int32_t d = 0; d < nDevices; ++d) {
      NetworkAddress oTCP(aszDevice[d], kTCPBasePort + n, nullptr);
      if (oTCP.HasError()) {
        OzmLog_c::Message(4, "OzmLib", "%s: %d\n", oTCP.GetErrorText(), (int)oTCP.GetErrorCode());
        TurnNetworkingOff();
        isSearching = false;
        break;
      }
      auto pTCP = std::make_unique<OzmVFSSocket_c>(oTCP);
      std::unique_ptr<OzmVFSSocket_c> pUDP;
      bool isOk = pTCP->Listen(50);
      if (isOk) {
        pTCP->GetLocalAddress().CompleteFromSocketAddress();
        NetworkAddress oUDP(aszDevice[d], kUDPBasePort + n, nullptr);
        pUDP = std::make_unique<OzmVFSSocket_c>(oUDP);
        isOk = !oUDP.HasError() && pUDP->OpenDatagram();
      }
      if (!isOk) {
        pTCP.reset();
        pUDP.reset();
        if (d > 0) isSearching = false; // the devices bound so far stay
        break;                          // the first device failed: the next instance number
      }
      if (d == 0) {
        NetworkAddress &rLocal = pTCP->GetLocalAddress();
        snprintf(m_szHostName, sizeof m_szHostName, "%s", rLocal.GetHostName());
        snprintf(m_szAddress, sizeof m_szAddress, "%s", rLocal.GetAddressText());
        m_nTCPPort = kTCPBasePort + n;
        m_nUDPPort = kUDPBasePort + n;
        m_uInstance = (uint8_t)n;
        isBound = true;
      }
      OzmLog_c::Message(2, "OzmLib", "Listening to: %s/%s:%d\n", pTCP->GetLocalAddress().GetHostName(),
                        pTCP->GetLocalAddress().GetAddressText(), (int)(kTCPBasePort + n));
      m_lListeners.push_back(std::move(pTCP));
      m_lDatagrams.push_back(std::move(pUDP));
    }
  }
  if (IsNetworkingOn() && !isBound)
    OZM_ERROR(OZM_SOURCE, "%s", "No more available ports to setup TCP or UDP incoming sockets");
  if (!IsNetworkingOn()) {
    // Nothing would serve them; the instance publishes the defaults of an instance without networking.
    DropSockets();
    snprintf(m_szHostName, sizeof m_szHostName, "%s", "localhost");
    snprintf(m_szAddress, sizeof m_szAddress, "%s", "127.0.0.1");
    m_nTCPPort = kTCPBasePort;
    m_nUDPPort = kUDPBasePort;
    m_uInstance = 0;
  }
}

bool OzmVFSCommThread_c::SetUpWakePair()
{
  char szReason[128];
  NetworkAddressRecord oBroadcast;
  NetworkAddress::MakeBroadcastAddress(oBroadcast, kUDPBasePort);
  m_pBroadcastAddress = std::make_unique<NetworkAddress>(oBroadcast);

  m_pWakeListener = std::make_unique<OzmVFSSocket_c>(NetworkAddress(nullptr, 0, "127.0.0.1"));
  if (!m_pWakeListener->Listen(1)) {
    OzmLog_c::Message(4, "OzmLib", "%s: %s\n", "Unable to create random listening loopback socket",
                      OzmVFS_GetSocketErrorText(m_pWakeListener->GetErrorCode(), szReason, sizeof szReason));
    return false;
  }
  m_pWakeListener->GetLocalAddress().CompleteFromSocketAddress();
  m_pWakeClient = std::make_unique<OzmVFSSocket_c>(
      NetworkAddress(nullptr, 0, "127.0.0.1"), m_pWakeListener->GetLocalAddress(), OzmVFSSocket_c::kNoHandle);
  if (m_pWakeClient->Connect(10, true) < 0 || !m_pWakeClient->SetNonBlocking(false)) {
    OzmLog_c::Message(4, "OzmLib", "%s: %s\n", "Unable to connect to local loopback socket",
                      OzmVFS_GetSocketErrorText(m_pWakeClient->GetErrorCode(), szReason, sizeof szReason));
    return false;
  }
  // Only the connection of this client is taken: any other process of the host may connect to the
  // listener as well. The client's connection is queued by now; the waits are only bounds.
  sockaddr_in oClient{};
  socklen_t nLength = sizeof oClient;
  int32_t nCode = 0;
  if (getsockname(m_pWakeClient->GetHandle(), reinterpret_cast<sockaddr *>(&oClient), &nLength) != 0)
    nCode = ozm::GetLastSocketError();
  for (int32_t nTries = 0; nCode == 0 && !m_pWakeServer && nTries < 8; ++nTries) {
    OzmVFSSocketSet_s oReady;
    oReady.Add(m_pWakeListener->GetHandle());
    OzmVFSSocket_Select(&oReady, nullptr, nullptr, 1000, &nCode);
    NetworkAddressRecord oPeer;
    const int32_t hServer = m_pWakeListener->Accept(oPeer, &nCode);
    if (hServer == OzmVFSSocket_c::kNoHandle) break;
    if (oPeer.oSocketAddress.sin_port != oClient.sin_port ||
        oPeer.oSocketAddress.sin_addr.s_addr != oClient.sin_addr.s_addr) {
      close(hServer);
      continue;
    }
    NetworkAddress oPeerAddress(oPeer);
    oPeerAddress.CompleteFromSocketAddress();
    m_pWakeServer =
        std::make_unique<OzmVFSSocket_c>(m_pWakeListener->GetLocalAddress(), oPeerAddress, hServer);
    if (m_pWakeServer->HasError()) nCode = m_pWakeServer->GetErrorCode();
  }
  if (!m_pWakeServer || m_pWakeServer->HasError()) {
    OzmLog_c::Message(4, "OzmLib", "%s: %s\n", "Unable to accept loopback",
                      OzmVFS_GetSocketErrorText(nCode, szReason, sizeof szReason));
    return false;
  }
  return true;
}

void OzmVFSCommThread_c::BuildLocalhostNode()
{
  OzmVFSNodeInfoPacket oInfo;
  oInfo.Init(m_uInstance, m_uNetworkID, m_nAppID, 0, m_nAppID, 0, 0, 0, m_nAppID, (int64_t)kThreadID,
             (uint16_t)m_nTCPPort, (uint16_t)m_nUDPPort, m_szHostName, m_szAddress);
  {
    // Collected before the network lock: the registry's mutex comes first in the lock order.
    OzmVFSThreadManager_c &rManager = OzmVFSThreadManager_c::Get();
    OzmScopedLock oLock(rManager.GetMutex(), OZM_SOURCE, __LINE__);
    for (OzmPtrListNode_s *p = rManager.GetThreadList().GetHead(); p; p = p->pNext) {
      OzmVFSMessageThread_c *pThread = static_cast<OzmVFSMessageThread_c *>(p->pData);
      oInfo.AddThread((int64_t)pThread->GetThreadID(), pThread->GetName());
    }
  }
  auto pNode = std::make_unique<OzmVFSNetworkNode>(oInfo, OzmVFSNetworkNode::UDP | OzmVFSNetworkNode::TCP);
  OzmVFSNetworkWriteLock oLock(OZM_SOURCE, __LINE__);
  m_pLocalhostNode = pNode.get();
  // A tree left by an earlier communication thread of this process is replaced.
  OzmVFSNetwork_c::ReplaceLocalhostNode(std::move(pNode));
  if (!IsNetworkingOn()) return;
  for (int32_t i = 0; i < kInstanceCount; ++i)
    if (i != m_uInstance)
      OzmVFSNetwork_c::AddAccessPoint(m_szHostName, m_szAddress, kTCPBasePort + i, kUDPBasePort + i);
}

void OzmVFSCommThread_c::LoadAnnounceNetworks()
{
  m_lAnnounceNetworks.clear();
  if (const char *szConfigured = OzmBootConfig_Find("NetAnnounceNetworks")) {
    char szList[kOzmBootConfig_MaxLine + 1];
    snprintf(szList, sizeof szList, "%s", szConfigured);
    char *pSave = nullptr;
    for (char *p = strtok_r(szList, ", ", &pSave); p; p = strtok_r(nullptr, ", ", &pSave)) {
      char *pSlash = strchr(p, '/');
      int32_t nBits = 32;
      if (pSlash) {
        *pSlash = 0;
        nBits = atoi(pSlash + 1);
      }
      in_addr oAddress{};
      if (inet_pton(AF_INET, p, &oAddress) != 1 || nBits < 0 || nBits > 32) {
        OzmLog_c::Message(4, "OzmLib", "Kavra_NetAnnounceNetworks: \"%s\" is not a network, ignored\n", p);
        continue;
      }
      const uint32_t uMask = nBits == 0 ? 0 : htonl(~0u << (32 - nBits));
      m_lAnnounceNetworks.push_back({oAddress.s_addr & uMask, uMask});
    }
    return;
  }
  // The networks of the interfaces the listeners are bound to.
  ifaddrs *pInterfaces = nullptr;
  if (getifaddrs(&pInterfaces) != 0) pInterfaces = nullptr;
  for (const std::unique_ptr<OzmVFSSocket_c> &pListener : m_lListeners) {
    const uint32_t uBound = pListener->GetLocalAddress().GetSocketAddress().sin_addr.s_addr;
    bool isFound = false;
    for (const ifaddrs *p = pInterfaces; p; p = p->ifa_next) {
      if (!p->ifa_addr || !p->ifa_netmask || p->ifa_addr->sa_family != AF_INET) continue;
      const uint32_t uAddress = reinterpret_cast<const sockaddr_in *>(p->ifa_addr)->sin_addr.s_addr;
      const uint32_t uMask = reinterpret_cast<const sockaddr_in *>(p->ifa_netmask)->sin_addr.s_addr;
      if (uBound != INADDR_ANY && (uAddress & uMask) != (uBound & uMask)) continue;
      m_lAnnounceNetworks.push_back({uAddress & uMask, uMask});
      isFound = true;
    }
    if (!isFound) {
      const uint32_t uMask = htonl(0xFFFFFF00u);
      m_lAnnounceNetworks.push_back({uBound & uMask, uMask});
    }
  }
  if (pInterfaces) freeifaddrs(pInterfaces);
  // Without listeners (networking off) only this host's own instances.
  if (m_lAnnounceNetworks.empty()) m_lAnnounceNetworks.push_back({htonl(0x7F000000u), htonl(0xFF000000u)});
}

bool OzmVFSCommThread_c::IsInAnnounceNetwork(uint32_t uAddress) const
{
  for (const OzmVFSNetworkRange_s &r : m_lAnnounceNetworks)
    if ((uAddress & r.uMask) == r.uAddress) return true;
  return false;
}

bool OzmVFSCommThread_c::IsAcceptablePeerAddress(const OzmVFSHostPacket &rHost)
{
  char szAddress[sizeof rHost._azIPAddress];
  memcpy(szAddress, rHost._azIPAddress, sizeof szAddress);
  szAddress[sizeof szAddress - 1] = 0;
  in_addr oAddress{};
  // Only a dotted address: a name would have to be looked up, and this thread never waits for that.
  const bool isAcceptable = inet_pton(AF_INET, szAddress, &oAddress) == 1 &&
                            IsInAnnounceNetwork(oAddress.s_addr) && rHost._nTCPPort >= kTCPBasePort &&
                            rHost._nTCPPort < kTCPBasePort + kInstanceCount;
  if (!isAcceptable && IsLogged(m_nAddressRefusals))
    OzmLog_c::Message(5, "OzmLib",
                      "Instance refused: %s:%u is no instance address of an accepted network (%" PRId64
                      " so far)\n",
                      szAddress, (unsigned)rHost._nTCPPort, m_nAddressRefusals);
  return isAcceptable;
}

// ---------------------------------------------------------------------------------------------------------------
// Start, stop and wake-ups

void OzmVFSCommThread_c::OnThreadStart()
{
  if (IsNetworkingOn()) {
    // Installed before the thread registers, so no poster meets a half-installed hook.
    OzmScopedLock oContext(*GetContextMutex(), OZM_SOURCE, __LINE__);
    g_pHookThread.store(this, std::memory_order_release);
    GetContextCondition()->SetHook(&OzmVFSCommThread_WakeHook);
    m_isHookInstalled = true;
    Trace("Starting thread!");
  }
  OzmVFSMessageThread_c::OnThreadStart();

  // Threads that registered between construction and this registration are published too.
  OzmVFSThreadManager_c &rManager = OzmVFSThreadManager_c::Get();
  OzmScopedLock oLock(rManager.GetMutex(), OZM_SOURCE, __LINE__);
  OzmVFSNetworkWriteLock oWrite(OZM_SOURCE, __LINE__);
  if (m_pLocalhostNode != OzmVFSNetwork_c::GetLocalhostNode()) return;
  OzmVFSNodeInfoPacket &rInfo = m_pLocalhostNode->oNodeInfo;
  const uint32_t nBefore = rInfo._nThreadCount;
  for (OzmPtrListNode_s *p = rManager.GetThreadList().GetHead(); p; p = p->pNext) {
    OzmVFSMessageThread_c *pThread = static_cast<OzmVFSMessageThread_c *>(p->pData);
    if (pThread != this) rInfo.AddThread((int64_t)pThread->GetThreadID(), pThread->GetName());
  }
  if (rInfo._nThreadCount != nBefore) ++rInfo._uNodeInfoID;
}

void OzmVFSCommThread_c::OnThreadStop()
{
  {
    OzmScopedLock oContext(*GetContextMutex(), OZM_SOURCE, __LINE__);
    if (m_isHookInstalled) {
      GetContextCondition()->SetHook(nullptr);
      g_pHookThread.store(nullptr, std::memory_order_release);
      m_isHookInstalled = false;
    }
  }
  DropSockets();
  // Without the hook no poster writes to the wake pair any more. Closed here, not in the destructor, which
  // runs after the thread counts as ended: whoever waited for the end finds every socket closed.
  CloseWakePair();
  while (void *pPacket = m_lUnroutable.RemoveHead())
    static_cast<OzmVFSPacketWrapper_c *>(pPacket)->Release();
  OzmVFSMessageThread_c::OnThreadStop();
}

void OzmVFSCommThread_c::RequestStop()
{
  OzmVFSCommThread_c *pThis = this;
  g_pCommThread.compare_exchange_strong(pThis, nullptr);
  if (OzmVFS_GetCommThread() == this) OzmVFS_SetCommThread(nullptr);
  OzmVFSMessageThread_c::RequestStop();
}

bool OzmVFSCommThread_c::IsStopRequested() const
{
  return GetContext()->isStopRequested.load();
}

// On the posting thread, under the context mutex.
void OzmVFSCommThread_c::OnWakeSignal()
{
  if (!GetContext()->isRunning.load()) return;
  if (!IsNetworkingOn()) {
    GetContextCondition()->pImpl->Signal(); // the plain signal, without the hook
    return;
  }
  // One byte wakes the wait; more would only have to be read again.
  if (m_isWaitingInSelect.load() && !m_isWakePending.exchange(true)) {
    const uint8_t uByte = 1;
    if (m_pWakeClient->SendAll(&uByte, 1, 1) != 1) m_isWakePending.store(false); // the next post tries again
  }
}

void OzmVFSCommThread_c::OnThreadAdded(OzmVFSMessageThread_c *pThread)
{
  OzmVFSNetworkWriteLock oLock(OZM_SOURCE, __LINE__);
  if (!m_pLocalhostNode || m_pLocalhostNode != OzmVFSNetwork_c::GetLocalhostNode()) return;
  OzmVFSNodeInfoPacket &rInfo = m_pLocalhostNode->oNodeInfo;
  const uint32_t nBefore = rInfo._nThreadCount;
  rInfo.AddThread((int64_t)pThread->GetThreadID(), pThread->GetName());
  if (rInfo._nThreadCount != nBefore) ++rInfo._uNodeInfoID;
}

void OzmVFSCommThread_c::OnThreadRemoved(OzmVFSMessageThread_c *pThread)
{
  OzmVFSNetworkWriteLock oLock(OZM_SOURCE, __LINE__);
  if (!m_pLocalhostNode || m_pLocalhostNode != OzmVFSNetwork_c::GetLocalhostNode()) return;
  OzmVFSNodeInfoPacket &rInfo = m_pLocalhostNode->oNodeInfo;
  const uint32_t nBefore = rInfo._nThreadCount;
  rInfo.RemoveThread((int64_t)pThread->GetThreadID());
  if (rInfo._nThreadCount != nBefore) ++rInfo._uNodeInfoID;
}

void OzmVFSCommThread_c::SetNow(int64_t nNowMs)
{
  m_nNowMs = nNowMs;
  m_nNow = nNowMs / OZMTIME_MS_PER_SECOND;
}

uint32_t OzmVFSCommThread_c::GetLocalhostNodeInfoID() const
{
  OzmVFSNetworkReadLock oLock(OZM_SOURCE, __LINE__);
  return m_pLocalhostNode->oNodeInfo._uNodeInfoID;
}

void OzmVFSCommThread_c::BumpLocalhostNodeInfoID()
{
  ++m_pLocalhostNode->oNodeInfo._uNodeInfoID;
}

// ---------------------------------------------------------------------------------------------------------------
// Cycle

void OzmVFSCommThread_c::Run()
{
  RunCycle();
  // Packets posted to local threads in this cycle wake them now, however the cycle ended.
  OzmVFSThreadManager_c &rManager = OzmVFSThreadManager_c::Get();
  if (rManager.HasDeferredWake()) rManager.FlushDeferredWake();
}

void OzmVFSCommThread_c::RunCycle()
{
  if (IsStopRequested()) return;
  if (m_pLocalhostNode != OzmVFSNetwork_c::GetLocalhostNode()) {
    // The network was shut down under the running thread: nothing to serve any more.
    ProcessMessages();
    WaitForWork(1000);
    return;
  }

  bool isChanged = false;
  uint32_t uNodeInfoID;
  int32_t nChildren;
  {
    OzmVFSNetworkReadLock oLock(OZM_SOURCE, __LINE__);
    uNodeInfoID = m_pLocalhostNode->oNodeInfo._uNodeInfoID;
    nChildren = m_pLocalhostNode->GetChildCount();
  }
  if (uNodeInfoID != m_uNodeInfoSeen) {
    m_uNodeInfoSeen = uNodeInfoID;
    OzmVFSNetwork_c::IncrementTopologyCounter();
    m_nLastSync = 0;
    isChanged = true;
  }
  if (nChildren != m_nChildrenSeen) {
    m_nChildrenSeen = nChildren;
    m_nLastSync = 0;
  }

  ProcessMessages();
  SetNow(OzmTime_NowLocal());
  if (!m_lUnroutable.IsEmpty()) RetryUnroutable(isChanged);
  m_isWaitingInSelect.store(1);
  if (m_nLastSync == 0 || isChanged) OzmVFSThreadManager_c::Get().RequestTopologyRefresh(this);

  if (!IsNetworkingOn()) {
    m_isWaitingInSelect.store(0);
    m_nLastSync = m_nNow; // nothing to synchronise: the other threads hear of changes only
    WaitForWork(1000);
    return;
  }

  if (m_nNow - m_nLastSync > kSyncIntervalSeconds) {
    Synchronise(m_pLocalhostNode);
    m_nLastSync = m_nNow;
  }
  if (IsStopRequested()) {
    m_isWaitingInSelect.store(0);
    return;
  }

  if (m_nNowMs - m_nLastTimeoutCheckMs >= OZMTIME_MS_PER_SECOND || m_nNowMs < m_nLastTimeoutCheckMs) {
    m_nLastTimeoutCheckMs = m_nNowMs;
    EnforceTimeouts();
  }

  if (!BuildPollSet()) {
    m_isWaitingInSelect.store(0);
    return;
  }
  auto wait = [&](int32_t nTimeoutMs) {
    int nResult;
    do
      nResult = poll(m_lPoll.data(), (nfds_t)m_lPoll.size(), nTimeoutMs);
    while (nResult < 0 && errno == EINTR);
    return nResult;
  };
  int32_t nReady = wait(0);
  // A post made after the inbox was drained and before the waiting flag was up sent no wake-up byte.
  if (nReady == 0 && !HasPendingWork() && !IsStopRequested()) {
    int32_t nTimeoutMs = kSelectTimeoutMs;
    // Resting listeners are watched again once the pause is over; time-outs are checked every second.
    if (m_nAcceptPausedUntilMs > m_nNowMs)
      nTimeoutMs = (int32_t)std::min<int64_t>(nTimeoutMs, m_nAcceptPausedUntilMs - m_nNowMs + 1);
    if (OzmVFSPacketCacheList::GetCount() > 0) nTimeoutMs = std::min<int32_t>(nTimeoutMs, 1000);
    nReady = wait(nTimeoutMs);
  }
  const int32_t nCode = nReady < 0 ? ozm::GetLastSocketError() : 0;
  m_isWaitingInSelect.store(0);

  if (nReady < 0) {
    if (IsStopRequested())
      SetError("Unable to select()", nCode);
    else
      OzmVFSThread_c::Sleep(10); // no hot loop while the failure lasts
    return;
  }
  if (nReady > 0 && !IsStopRequested()) {
    SetNow(OzmTime_NowLocal());
    // A failing accept only rests the listeners: datagrams and connections are served all the same.
    AcceptConnections();
    ReadDatagrams();
    ReadWakeUps();
    ServeCaches();
  }
}

short OzmVFSCommThread_c::GetReady(int32_t iPoll) const
{
  return iPoll >= 0 && iPoll < (int32_t)m_lPoll.size() ? m_lPoll[(size_t)iPoll].revents : 0;
}

bool OzmVFSCommThread_c::BuildPollSet()
{
  m_lPoll.clear();
  m_lWatched.clear();
  m_oWatchedIndex.clear();
  const bool isAccepting = m_nAcceptPausedUntilMs <= m_nNowMs;
  for (const std::unique_ptr<OzmVFSSocket_c> &pSocket : m_lListeners)
    m_lPoll.push_back(pollfd{isAccepting ? pSocket->GetHandle() : -1, POLLIN, 0}); // -1: not watched
  m_iFirstDatagram = (int32_t)m_lPoll.size();
  for (const std::unique_ptr<OzmVFSSocket_c> &pSocket : m_lDatagrams)
    m_lPoll.push_back(pollfd{pSocket->GetHandle(), POLLIN, 0});
  m_iWakeServer = -1;
  if (m_pWakeServer) {
    m_iWakeServer = (int32_t)m_lPoll.size();
    m_lPoll.push_back(pollfd{m_pWakeServer->GetHandle(), POLLIN, 0});
  }

  for (int32_t i = 0; i < OzmVFSPacketCacheList::GetCount(); ++i) {
    OzmVFSPacketCache *pCache = OzmVFSPacketCacheList::Get(i);
    OzmVFSSocket_c *pSocket = pCache->pSocket.get();
    if (!pSocket) continue;
    if (pSocket->HasError()) {
      HandleCacheFailure(pCache);
      return false;
    }
    const int32_t h = pSocket->GetHandle();
    if (h == OzmVFSSocket_c::kNoHandle) continue;
    short nEvents = 0;
    const uint8_t uState = pSocket->GetState();
    if (uState == OzmVFSSocket_c::eState_Connecting) {
      nEvents = POLLOUT;
    } else if (uState == OzmVFSSocket_c::eState_Connected) {
      nEvents = POLLIN;
      const int32_t nFlush = pCache->Flush();
      if (nFlush < 0) {
        HandleCacheFailure(pCache);
        return false;
      }
      if (nFlush > 0) nEvents |= POLLOUT;
    }
    m_oWatchedIndex[pCache] = (int32_t)m_lWatched.size();
    m_lWatched.push_back({pCache, pSocket, (int32_t)m_lPoll.size()});
    m_lPoll.push_back(pollfd{h, (short)(nEvents | POLLPRI), 0});
  }
  return true;
}

bool OzmVFSCommThread_c::IsConnectionAllowed(uint32_t uPeer)
{
  int32_t nTotal = 0, nPeer = 0;
  for (int32_t i = 0; i < OzmVFSPacketCacheList::GetCount(); ++i) {
    OzmVFSSocket_c *pSocket = OzmVFSPacketCacheList::Get(i)->pSocket.get();
    if (!pSocket || pSocket->GetHandle() == OzmVFSSocket_c::kNoHandle) continue;
    ++nTotal;
    if (pSocket->GetRemoteAddress().GetSocketAddress().sin_addr.s_addr == uPeer) ++nPeer;
  }
  if (nTotal < m_oLimits.nMaxConnections && nPeer < m_oLimits.nMaxConnectionsPerPeer) return true;
  if (IsLogged(m_nConnectionRefusals)) {
    char szPeer[INET_ADDRSTRLEN] = "";
    in_addr oPeer{uPeer};
    inet_ntop(AF_INET, &oPeer, szPeer, sizeof szPeer);
    OzmLog_c::Message(5, "OzmLib",
                      "Connection refused: %d connections, %d of them from %s (limits %d and %d; %" PRId64
                      " so far)\n",
                      (int)nTotal, (int)nPeer, szPeer, (int)m_oLimits.nMaxConnections,
                      (int)m_oLimits.nMaxConnectionsPerPeer, m_nConnectionRefusals);
  }
  return false;
}

void OzmVFSCommThread_c::AcceptConnections()
{
  for (size_t l = 0; l < m_lListeners.size(); ++l) {
    const std::unique_ptr<OzmVFSSocket_c> &pListener = m_lListeners[l];
    if (!(GetReady((int32_t)l) & (POLLIN | POLLERR | POLLHUP))) continue;
    NetworkAddressRecord oPeer;
    int32_t nCode = 0;
    const int32_t hSocket = pListener->Accept(oPeer, &nCode);
    if (hSocket == OzmVFSSocket_c::kNoHandle) {
      if (nCode == kOzmWSAEWOULDBLOCK) continue;
      // Out of descriptors, most likely: the pending connection stays readable, so the listeners rest
      // instead of waking every cycle; everything else goes on.
      m_nAcceptPausedUntilMs = m_nNowMs + m_oLimits.nAcceptPauseMs;
      if (IsLogged(m_nAcceptFailures)) {
        char szReason[128];
        OzmLog_c::Message(4, "OzmLib", "Unable to accept a connection: %s (%" PRId64 " so far)\n",
                          OzmVFS_GetSocketErrorText(nCode, szReason, sizeof szReason), m_nAcceptFailures);
      }
      return;
    }
    if (!IsConnectionAllowed(oPeer.oSocketAddress.sin_addr.s_addr)) {
      close(hSocket);
      continue;
    }
    NetworkAddress oPeerAddress(oPeer);
    oPeerAddress.CompleteFromSocketAddress();
    auto pSocket = std::make_unique<OzmVFSSocket_c>(pListener->GetLocalAddress(), oPeerAddress, hSocket);
    if (pSocket->HasError()) {
      Trace("OzmVFSSocket Accept, failed from %s:%s, reason: %s", oPeerAddress.GetHostName(),
            oPeerAddress.GetAddressText(), pSocket->GetErrorText());
      continue;
    }
    OzmVFSPacketCacheList::Create(0, 0)->BindSocket(pSocket.release());
    Trace("Connect from %s:%d", oPeerAddress.GetAddressText(), (int)oPeerAddress.GetPort());
  }
}

void OzmVFSCommThread_c::EnforceTimeouts()
{
  const int64_t nIdleMs = (int64_t)m_oLimits.nIdleSeconds * OZMTIME_MS_PER_SECOND;
  std::vector<OzmVFSPacketCache *> lExpired;
  for (int32_t i = 0; i < OzmVFSPacketCacheList::GetCount(); ++i) {
    OzmVFSPacketCache *pCache = OzmVFSPacketCacheList::Get(i);
    pCache->ExpireHeld(m_nNow - m_oLimits.nHeldSeconds);
    OzmVFSSocket_c *pSocket = pCache->pSocket.get();
    if (!pSocket || pSocket->GetState() != OzmVFSSocket_c::eState_Connected || pSocket->HasError()) continue;
    // A packet that started arriving: its time, plus its size at the lowest rate that counts as moving.
    if (const int64_t nSince = pCache->GetIncomingSince()) {
      const int64_t nSize = pCache->pIncoming->_uAvailable >= kOzmVFSPacket_HeaderSize
                                ? (int64_t)pCache->pIncoming->_oHeader._uPacketSize
                                : (int64_t)kOzmVFSPacket_HeaderSize;
      const int64_t nAllowedMs = (int64_t)m_oLimits.nPacketSeconds * OZMTIME_MS_PER_SECOND +
                                 nSize * OZMTIME_MS_PER_SECOND / m_oLimits.nMinBytesPerSecond;
      if (m_nNowMs - nSince > nAllowedMs) {
        pSocket->SetError("Read timed out, the packet arrives too slowly", kOzmWSAETIMEDOUT);
        lExpired.push_back(pCache);
      }
      continue;
    }
    // A connection that no node stands for and that carries nothing is of no use to anyone.
    const int64_t nLast = std::max(pCache->nLastActivity, pCache->nBoundAt);
    if (m_nNowMs - nLast > nIdleMs && pCache->lOutbox.IsEmpty() &&
        !m_pLocalhostNode->FindByPacketCache(pCache)) {
      pSocket->SetError("Connection closed, idle too long", kOzmWSAETIMEDOUT);
      lExpired.push_back(pCache);
    }
  }
  for (OzmVFSPacketCache *pCache : lExpired)
    if (OzmVFSPacketCacheList::Contains(pCache)) HandleCacheFailure(pCache);
}

// The first refusal of a kind and then every power of two: a neighbour that keeps trying stays readable.
bool OzmVFSCommThread_c::IsLogged(int64_t &rnCount)
{
  ++rnCount;
  return (rnCount & (rnCount - 1)) == 0;
}

bool OzmVFSCommThread_c::IsOwnNetwork(const OzmVFSPacket &rHeader)
{
  if (rHeader._uProtocol == kOzmVFSPacket_Protocol && rHeader._uNetworkID == m_uNetworkID) return true;
  int64_t &rnCount = m_anForeignRefusals[rHeader._uNetworkID];
  if (IsLogged(rnCount))
    OzmLog_c::Message(
        5, "OzmLib",
        "Packet of another network refused (network %u, this instance is on network %u; %" PRId64
        " so far)\n",
        rHeader._uNetworkID, m_uNetworkID, rnCount);
  return false;
}

void OzmVFSCommThread_c::ReadDatagrams()
{
  for (size_t d = 0; d < m_lDatagrams.size(); ++d) {
    if (!(GetReady(m_iFirstDatagram + (int32_t)d) & (POLLIN | POLLERR | POLLHUP))) continue;
    alignas(8) uint8_t aBytes[kOzmVFSPacket_HostSize];
    sockaddr_in oFrom{};
    const int64_t n = m_lDatagrams[d]->ReceiveFrom(aBytes, sizeof aBytes, &oFrom);
    if (n == 0) continue; // a reset reported by the system, not a datagram
    TakeDatagram(aBytes, n, oFrom.sin_addr.s_addr);
  }
}

void OzmVFSCommThread_c::TakeDatagram(const void *pBytes, int64_t nLength, uint32_t uSource)
{
  if (nLength != (int64_t)kOzmVFSPacket_HostSize) {
    if (IsLogged(m_nDatagramRefusals))
      OzmLog_c::Message(5, "OzmLib",
                        "Datagram refused: not a host packet of 192 bytes (%" PRId64 " so far)\n",
                        m_nDatagramRefusals);
    return;
  }
  // Only a whole, well-formed host packet is taken from a datagram (the check logs its refusals).
  if (OzmVFSPacket_CheckPacket(pBytes, (uint64_t)nLength, eOzmVFSPacket_Host) != eOzmVFSPacketCheck_Ok)
    return;
  auto pHost = std::make_unique<OzmVFSHostPacket>();
  memcpy(static_cast<void *>(pHost.get()), pBytes, kOzmVFSPacket_HostSize);
  if (pHost->_nOzmAppID == m_nAppID || !IsOwnNetwork(*pHost)) return;
  // Anyone can send a datagram naming anyone: it is taken only from the address it names.
  if (!IsAcceptablePeerAddress(*pHost) || inet_addr(pHost->_azIPAddress) != uSource) {
    if (IsLogged(m_nDatagramRefusals)) {
      char szSource[INET_ADDRSTRLEN] = "";
      in_addr oSource{uSource};
      inet_ntop(AF_INET, &oSource, szSource, sizeof szSource);
      OzmLog_c::Message(5, "OzmLib", "Datagram refused: sent from %s for %s:%u (%" PRId64 " so far)\n",
                        szSource, pHost->_azIPAddress, (unsigned)pHost->_nTCPPort, m_nDatagramRefusals);
    }
    return;
  }
  OzmVFSHostPacket *pBody = pHost.release(); // the wrapper takes it
  OzmVFSPacketWrapper_c *pPacket = new OzmVFSPacketWrapper_c(*pBody, pBody);
  pPacket->AddRef();
  Dispatch(pPacket, nullptr);
}

void OzmVFSCommThread_c::ReadWakeUps()
{
  if (!m_pWakeServer || !(GetReady(m_iWakeServer) & (POLLIN | POLLERR | POLLHUP))) return;
  uint8_t aBytes[256];
  int64_t n;
  while ((n = m_pWakeServer->Receive(aBytes, sizeof aBytes)) == (int64_t)sizeof aBytes) {
  }
  m_isWakePending.store(false);
  if (n < 0) {
    char szReason[128];
    OzmLog_c::Message(4, "OzmLib", "%s: %s\n", "Unable to read from local loopback socket",
                      OzmVFS_GetSocketErrorText(m_pWakeServer->GetErrorCode(), szReason, sizeof szReason));
    TurnNetworkingOff();
  }
}

bool OzmVFSCommThread_c::ServeCaches()
{
  for (int32_t i = 0; i < OzmVFSPacketCacheList::GetCount(); ++i) {
    OzmVFSPacketCache *pCache = OzmVFSPacketCacheList::Get(i);
    // Only what was watched, with the socket it had then: readiness belongs to that socket.
    const auto itWatched = m_oWatchedIndex.find(pCache);
    if (itWatched == m_oWatchedIndex.end()) continue;
    const Watched_s &rWatched = m_lWatched[(size_t)itWatched->second];
    OzmVFSSocket_c *pSocket = rWatched.pSocket;
    if (pCache->pSocket.get() != pSocket) continue;
    // As the select-style wait: readable includes a closed or reset connection, a socket with a
    // pending error is never writable, and a pending error shows in the exception set.
    const short nReady = GetReady(rWatched.iPoll);
    const bool isReadable = (nReady & (POLLIN | POLLHUP | POLLERR)) != 0;
    const bool isWritable = (nReady & POLLOUT) && !(nReady & POLLERR);
    const bool isExcept = (nReady & (POLLERR | POLLPRI)) != 0;

    if (isExcept) {
      const int32_t nError = pSocket->GetPendingError();
      if (nError != 0) {
        pSocket->SetError("select() flagged this socket with SO_ERROR", nError);
        HandleCacheFailure(pCache);
        return false;
      }
    }
    if (pSocket->GetState() == OzmVFSSocket_c::eState_Connecting) {
      if (!isWritable) continue;
      const int32_t nError = pSocket->GetPendingError();
      if (nError != 0) {
        pSocket->SetError("Async connect failed", nError);
        HandleCacheFailure(pCache);
        return false;
      }
      pSocket->SetState(OzmVFSSocket_c::eState_Connected);
      OzmVFSNetwork_c::IncrementTopologyCounter();
      OnConnectCompleted(pCache);
      continue; // written in the next cycle
    }

    bool isWritten = false;
    if (isReadable) {
      int32_t nResult;
      if (isWritable) {
        nResult = pCache->ReadWrite();
        isWritten = true;
      } else {
        nResult = pCache->ReadStep();
      }
      if (nResult < 0) {
        HandleCacheFailure(pCache);
        return false;
      }
      if (nResult == 1) {
        ForwardWhileArriving(pCache);
      } else if (OzmVFSPacketWrapper_c *pPacket = pCache->TakeReceivedPacket()) {
        const int32_t nTaken = TakeArrivedPacket(pPacket, pCache);
        if (nTaken == -2) break;
        if (nTaken == 1 || !OzmVFSPacketCacheList::Contains(pCache) || pCache->pSocket.get() != pSocket)
          continue;
      }
    }
    if (!isWritten && isWritable && pCache->WriteStep() < 0) {
      HandleCacheFailure(pCache);
      return false;
    }
  }
  return true;
}

int32_t OzmVFSCommThread_c::TakeArrivedPacket(OzmVFSPacketWrapper_c *pPacket, OzmVFSPacketCache *pCache)
{
  if (pPacket->IsForwarded()) {
    pPacket->Release(); // the outbox that sends it on holds its own reference
    return 0;
  }
  if (!IsOwnNetwork(pPacket->_oHeader)) {
    pPacket->Release();
    return -2;
  }
  return Dispatch(pPacket, pCache);
}

void OzmVFSCommThread_c::OnConnectCompleted(OzmVFSPacketCache *pCache)
{
  if (pCache->nPeerID == 0) return;
  OzmVFSNetworkNode *pNode = FindNode(pCache->nPeerID);
  if (!pNode) return;
  OzmVFSNetworkWriteLock oLock(OZM_SOURCE, __LINE__);
  if ((pNode->uFlags & OzmVFSNetworkNode::TCP_INDIRECT) && pNode->pParent != m_pLocalhostNode) {
    pNode->pParent->RemoveChild(pNode);
    pNode->uFlags = (pNode->uFlags & ~OzmVFSNetworkNode::TCP_INDIRECT) | OzmVFSNetworkNode::TCP;
    m_pLocalhostNode->AddChild(pNode);
  }
  pNode->uFlags = (pNode->uFlags & ~OzmVFSNetworkNode::TCP_INDIRECT) | OzmVFSNetworkNode::TCP;
  BumpLocalhostNodeInfoID();
}

void OzmVFSCommThread_c::ForwardWhileArriving(OzmVFSPacketCache *pCache)
{
  OzmVFSPacketWrapper_c *pIncoming = pCache->pIncoming;
  if (!pIncoming || !pIncoming->_pBody || pIncoming->_uAvailable < kOzmVFSPacket_HeaderSize ||
      pIncoming->IsForwarded())
    return;
  const OzmVFSPacket &rHeader = pIncoming->_oHeader;
  // A packet of another network is refused once it is complete; it is never passed on.
  if (rHeader._nTargetOzmAppID <= 0 || rHeader._nTargetOzmAppID == m_nAppID ||
      rHeader._uNetworkID != m_uNetworkID)
    return;
  OzmVFSNetworkNode *pNode = FindNode(rHeader._nTargetOzmAppID);
  while (pNode && (pNode->uFlags & OzmVFSNetworkNode::TCP_INDIRECT) &&
         !(pNode->uFlags & OzmVFSNetworkNode::TCP))
    pNode = pNode->pParent;
  if (!pNode || pNode == m_pLocalhostNode) return;
  pIncoming->_uFlags |= OzmVFSPacketWrapper_c::kForwarded;
  SetSender(pIncoming);
  pIncoming->AddRef(); // the incoming slot keeps its own until the packet is complete
  SendToNode(pNode, pIncoming);
}

// ---------------------------------------------------------------------------------------------------------------
// Sending and routing

void OzmVFSCommThread_c::SetSender(OzmVFSPacketWrapper_c *pPacket)
{
  pPacket->_oHeader._nSenderOzmAppID = m_nAppID;
  if (pPacket->_pBody) pPacket->_pBody->_nSenderOzmAppID = m_nAppID;
}

OzmVFSNetworkNode *OzmVFSCommThread_c::FindNode(int64_t nAppID) const
{
  return nAppID > 0 ? m_pLocalhostNode->FindByAppID(nAppID, 0) : nullptr;
}

void OzmVFSCommThread_c::HandleMessage(OzmVFSPacketWrapper_c *pMessage)
{
  const OzmVFSPacket &rHeader = pMessage->_oHeader;
  if (rHeader._nTargetOzmAppID == m_nAppID || m_pLocalhostNode != OzmVFSNetwork_c::GetLocalhostNode()) {
    pMessage->Release();
    return;
  }
  OzmVFSNetworkNode *pNode = FindNode(rHeader._nTargetOzmAppID);
  if (!pNode && rHeader._nTargetOzmAppID <= 0) {
    // Posted before the sender's routes knew the thread: the instance that publishes it takes it.
    pNode = m_pLocalhostNode->FindByAppID(0, rHeader._nTargetOzmThreadID);
    if (pNode) {
      pMessage->_oHeader._nTargetOzmAppID = pNode->GetAppID();
      if (pMessage->_pBody) pMessage->_pBody->_nTargetOzmAppID = pNode->GetAppID();
    }
  }
  while (pNode && (pNode->uFlags & OzmVFSNetworkNode::TCP_INDIRECT) && pNode->pParent != m_pLocalhostNode)
    pNode = pNode->pParent;
  if (!pNode) {
    if (pMessage->_nQueuedAt == 0) pMessage->_nQueuedAt = m_nNow;
    m_lUnroutable.AddTail(pMessage);
    return;
  }
  SetSender(pMessage);
  if (!SendToNode(pNode, pMessage)) {
    OzmVFSNetworkWriteLock oLock(OZM_SOURCE, __LINE__);
    HandleNodeFailure(pNode, "Unable to send packet to target");
  }
}

bool OzmVFSCommThread_c::SendToNode(OzmVFSNetworkNode *pNode, OzmVFSPacketWrapper_c *pPacket)
{
  OzmVFSPacketCache *pCache = pNode ? pNode->pPacketCache : nullptr;
  if (!pCache) {
    printf("Node is missing a packet cache!\n");
    fflush(stdout);
    pPacket->Release();
    return false;
  }
  if (!pCache->pSocket) {
    auto pSocket = std::make_unique<OzmVFSSocket_c>(pNode->oTCPAddress);
    Trace("Sending new packet. Starting async connect to: %s:%s:%d", pNode->oTCPAddress.GetHostName(),
          pNode->oTCPAddress.GetAddressText(), (int)pNode->oTCPAddress.GetPort());
    if (pNode->oTCPAddress.HasError() || pSocket->ConnectAsync(false) < 0) {
      Trace("Async connect failed immediately towards: %s:%s:%d", pNode->oTCPAddress.GetHostName(),
            pNode->oTCPAddress.GetAddressText(), (int)pNode->oTCPAddress.GetPort());
      pPacket->Release();
      return false;
    }
    pCache->BindSocket(pSocket.release());
  }
  const OzmVFSPacket &rHeader = pPacket->_oHeader;
  const bool isRelaying = rHeader._nTargetOzmAppID != m_nAppID && rHeader._nResultOzmAppID != m_nAppID;
  pCache->Enqueue(pPacket, isRelaying);
  return pCache->WriteStep() >= 0;
}

void OzmVFSCommThread_c::RouteToTarget(OzmVFSPacketWrapper_c *pPacket)
{
  OzmVFSNetworkNode *pNode = FindNode(pPacket->_oHeader._nTargetOzmAppID);
  if (!pNode) {
    pPacket->Release();
    return;
  }
  if (!(pNode->uFlags & OzmVFSNetworkNode::TCP)) {
    pNode->nLastIndirectContact = m_nNowMs;
    // Up to the nearest directly connected node; a node right below this instance is its own way in
    // (the localhost node has no connection).
    while (!(pNode->uFlags & OzmVFSNetworkNode::TCP) && pNode->pParent && pNode->pParent != m_pLocalhostNode)
      pNode = pNode->pParent;
  }
  SetSender(pPacket);
  pPacket->_uFlags |= OzmVFSPacketWrapper_c::kForwarded;
  SendToNode(pNode, pPacket);
}

void OzmVFSCommThread_c::RetryUnroutable(bool isChanged)
{
  for (OzmPtrListNode_s *p = m_lUnroutable.GetHead(); p;) {
    OzmVFSPacketWrapper_c *pPacket = static_cast<OzmVFSPacketWrapper_c *>(p->pData);
    if (isChanged) {
      const int64_t nThreadID = pPacket->_oHeader._nTargetOzmThreadID;
      if (nThreadID != (int64_t)kThreadID && OzmVFS_IsLocalThread(nThreadID)) {
        p = m_lUnroutable.Unlink(p);
        OzmVFSThreadManager_c::Get().PostMessage(pPacket, true, nullptr);
        continue;
      }
      // A node that publishes the target thread now: the packet goes round again, addressed to it.
      if (const OzmVFSNetworkNode *pNode = m_pLocalhostNode->FindByAppID(0, nThreadID)) {
        pPacket->_oHeader._nTargetOzmAppID = pNode->GetAppID();
        if (pPacket->_pBody) pPacket->_pBody->_nTargetOzmAppID = pNode->GetAppID();
        p = m_lUnroutable.Unlink(p);
        Enqueue(pPacket);
        continue;
      }
    }
    if (m_nNow - pPacket->_nQueuedAt >= kUnroutableSeconds) {
      p = m_lUnroutable.Unlink(p);
      pPacket->Release();
      continue;
    }
    p = p->pNext;
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Failures

void OzmVFSCommThread_c::HandleCacheFailure(OzmVFSPacketCache *pCache)
{
  pCache->MarkClosing();
  OzmVFSSocket_c *pSocket = pCache->pSocket.get();
  Trace("HandleCommError. RemoteSocket[%s,%s,%d], %s:%d",
        pSocket ? pSocket->GetRemoteAddress().GetHostName() : "",
        pSocket ? pSocket->GetRemoteAddress().GetAddressText() : "",
        pSocket ? (int)pSocket->GetRemoteAddress().GetPort() : 0,
        pSocket && pSocket->HasError() ? pSocket->GetErrorText() : "[No defined errorcode]", __LINE__);
  while (OzmVFSNetworkNode *pNode = m_pLocalhostNode->FindByPacketCache(pCache)) {
    OzmVFSNetworkWriteLock oLock(OZM_SOURCE, __LINE__);
    pNode->pPacketCache = nullptr;
    // An indirect node keeps its route; the cache goes once its error is seen again.
    if (pNode->uFlags & OzmVFSNetworkNode::TCP_INDIRECT) return;
    HandleNodeFailure(pNode, "Socket communication error.");
  }
  if (m_pLocalhostNode->FindByPacketCache(pCache)) OZM_ERROR(OZM_SOURCE, "%s", "Invalid packet-cache");
  OzmVFSPacketCacheList::Delete(pCache);
}

void OzmVFSCommThread_c::HandleNodeFailure(OzmVFSNetworkNode *pNode, const char *szText)
{
  if (!pNode || pNode == m_pLocalhostNode || !pNode->pParent) return;
  Trace("HandleCommError AppID=%" PRId64 ", %s", pNode->GetAppID(), szText);
  std::unique_ptr<OzmVFSNetworkNode> pRemoved(pNode->pParent->RemoveChild(pNode));
  const uint32_t uFlags = pNode->uFlags;
  const bool isReroutable = ((uFlags & OzmVFSNetworkNode::UDP) && !(uFlags & OzmVFSNetworkNode::TCP)) ||
                            (uFlags & OzmVFSNetworkNode::TCP_INDIRECT);
  if (isReroutable) {
    if (OzmVFSNetworkNode *pRoute = m_pLocalhostNode->FindAlternativeRoute(pNode)) {
      pNode->uFlags = OzmVFSNetworkNode::TCP_INDIRECT;
      pRoute->AddChild(pRemoved.release());
      ++pRoute->oNodeInfo._uNodeInfoID;
      Trace("HandleCommError, routing this node through : %" PRId64, pRoute->GetAppID());
      return;
    }
  }
  BumpLocalhostNodeInfoID();
}

// ---------------------------------------------------------------------------------------------------------------
// Process-wide

void OzmVFSCommThread_Create()
{
  if (g_pCommThread.load(std::memory_order_acquire)) return;
  OzmVFSThreadContext *pContext = new OzmVFSThreadContext("OzmVFSCommThreadMutex");
  OzmVFSThreadManager_c::Get().AddContext(pContext); // kept: posters may signal it for as long as they like
  g_pCommContext.store(pContext, std::memory_order_release);
  auto pBuilt = std::make_unique<OzmVFSCommThread_c>(pContext);
  if (pBuilt->HasError()) OZM_ERROR(OZM_SOURCE, "%s", pBuilt->GetErrorText());
  // Published, then started: from here on the thread owns itself (it ends and deletes itself).
  OzmVFSCommThread_c *pThread = pBuilt.release();
  g_pCommThread.store(pThread, std::memory_order_release);
  OzmVFS_SetCommThread(pThread);
  if (!pThread->Start()) OZM_ERROR(OZM_SOURCE, "%s", "Unable to start the network thread");
  OzmVFSThread_c::WaitUntilRunning(pContext);
}

OzmVFSCommThread_c *OzmVFSCommThread_Get()
{
  return g_pCommThread.load(std::memory_order_acquire);
}

OzmVFSThreadContext *OzmVFSCommThread_GetContext()
{
  return g_pCommContext.load(std::memory_order_acquire);
}
