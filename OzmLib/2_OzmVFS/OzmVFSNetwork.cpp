#include "2_OzmVFS/OzmVFSNetwork.h"

#include "2_Misc/OzmDebug.h"
#include "2_OzmVFS/OzmVFSPacketCache.h"
#include "2_OzmVFS/OzmVFSSocket.h"
#include "2_OzmVFS/OzmVFSTime.h"

#include <cstring>
#include <vector>

#define OZM_SOURCE "2_OzmVFS\\OzmVFSNetwork"

namespace {

std::atomic<OzmVFSNetworkNode *> g_pLocalhostNode{nullptr};
std::atomic<uint32_t> g_uTopologyCounter{0};

uint32_t Clamp(uint32_t uCount, uint32_t uMax)
{
  return uCount < uMax ? uCount : uMax;
}

// A node keeps only terminated texts and counts within their arrays, whatever it was made from.
OzmVFSNodeInfoPacket Sanitised(const OzmVFSNodeInfoPacket &rInfo)
{
  OzmVFSNodeInfoPacket o = rInfo;
  o._azHostName[sizeof o._azHostName - 1] = 0;
  o._azIPAddress[sizeof o._azIPAddress - 1] = 0;
  o._nNeighbourCount = Clamp(o._nNeighbourCount, kOzmVFSPacket_MaxNeighbours);
  o._nThreadCount = Clamp(o._nThreadCount, kOzmVFSPacket_MaxThreads);
  o._nSharedFolderCount = Clamp(o._nSharedFolderCount, kOzmVFSPacket_MaxSharedFolders);
  for (auto &rName : o._azThreadName)
    rName[kOzmVFSPacket_ThreadNameSize - 1] = 0;
  for (uint32_t i = 0; i < kOzmVFSPacket_MaxSharedFolders; ++i) {
    o._azSharedFolderName[i][kOzmVFSPacket_SharedFolderTextSize - 1] = 0;
    o._azSharedFolderPath[i][kOzmVFSPacket_SharedFolderTextSize - 1] = 0;
  }
  return o;
}

bool HasNeighbour(const OzmVFSNodeInfoPacket &rInfo, int64_t nAppID)
{
  const uint32_t n = Clamp(rInfo._nNeighbourCount, kOzmVFSPacket_MaxNeighbours);
  for (uint32_t i = 0; i < n; ++i)
    if (rInfo._anNeighbourAppID[i] == nAppID) return true;
  return false;
}

bool HasThread(const OzmVFSNodeInfoPacket &rInfo, int64_t nThreadID)
{
  const uint32_t n = Clamp(rInfo._nThreadCount, kOzmVFSPacket_MaxThreads);
  for (uint32_t i = 0; i < n; ++i)
    if (rInfo._anThreadID[i] == nThreadID) return true;
  return false;
}

// The last entry moves into the removed one's place.
void RemoveNeighbour(OzmVFSNodeInfoPacket &rInfo, int64_t nAppID)
{
  const uint32_t n = Clamp(rInfo._nNeighbourCount, kOzmVFSPacket_MaxNeighbours);
  for (uint32_t i = 0; i < n; ++i)
    if (rInfo._anNeighbourAppID[i] == nAppID) {
      rInfo._anNeighbourAppID[i] = rInfo._anNeighbourAppID[n - 1];
      rInfo._auNeighbourNodeInfoID[i] = rInfo._auNeighbourNodeInfoID[n - 1];
      rInfo._anNeighbourAppID[n - 1] = 0;
      rInfo._auNeighbourNodeInfoID[n - 1] = 0;
      rInfo._nNeighbourCount = n - 1;
      return;
    }
}

// Children in order first, then each child's subtree in order; without recursion, so that no tree is too
// deep to walk.
template <typename Match> OzmVFSNetworkNode *Search(const OzmVFSNetworkNode &rRoot, const Match &fnMatch)
{
  std::vector<const OzmVFSNetworkNode *> lPending{&rRoot};
  while (!lPending.empty()) {
    const OzmVFSNetworkNode &rNode = *lPending.back();
    lPending.pop_back();
    const int32_t nCount = rNode.GetChildCount();
    for (int32_t i = 0; i < nCount; ++i)
      if (fnMatch(*rNode.GetChild(i))) return rNode.GetChild(i);
    for (int32_t i = nCount - 1; i >= 0; --i)
      lPending.push_back(rNode.GetChild(i));
  }
  return nullptr;
}

// The same walk over the nodes that are not skipped: the target and the node of the excluded id are
// passed by, with their subtrees.
OzmVFSNetworkNode *SearchRoute(const OzmVFSNetworkNode &rRoot, const OzmVFSNetworkNode *pTarget,
                               int64_t nExcludedAppID)
{
  auto isSkipped = [&](const OzmVFSNetworkNode *p) {
    return p == pTarget || (nExcludedAppID != 0 && p->GetAppID() == nExcludedAppID);
  };
  std::vector<const OzmVFSNetworkNode *> lPending{&rRoot};
  while (!lPending.empty()) {
    const OzmVFSNetworkNode &rNode = *lPending.back();
    lPending.pop_back();
    const int32_t nCount = rNode.GetChildCount();
    for (int32_t i = 0; i < nCount; ++i) {
      OzmVFSNetworkNode *p = rNode.GetChild(i);
      if (!isSkipped(p) && HasNeighbour(p->oNodeInfo, pTarget->GetAppID())) return p;
    }
    for (int32_t i = nCount - 1; i >= 0; --i)
      if (!isSkipped(rNode.GetChild(i))) lPending.push_back(rNode.GetChild(i));
  }
  return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Node

OzmVFSNetworkNode::OzmVFSNetworkNode(const OzmVFSNodeInfoPacket &rNodeInfo, uint32_t uFlagsArg)
    : oNodeInfo(Sanitised(rNodeInfo)),
      oTCPAddress(oNodeInfo._azHostName, oNodeInfo._nTCPPort, oNodeInfo._azIPAddress),
      oUDPAddress(oNodeInfo._azHostName, oNodeInfo._nUDPPort, oNodeInfo._azIPAddress), uFlags(uFlagsArg),
      nCreated(OzmTime_NowLocal() / OZMTIME_MS_PER_SECOND)
{
  if (oNodeInfo._uPacketType != eOzmVFSPacket_Host) oNodeInfo._uNodeInfoID = 0;
}

OzmVFSNetworkNode::~OzmVFSNetworkNode()
{
  // The whole subtree is unlinked first, then destroyed deepest first: each node goes without children,
  // so no depth of the tree makes the destruction recurse.
  std::vector<OzmVFSNetworkNode *> lBelow;
  auto unlinkChildren = [&](OzmVFSNetworkNode &rNode) {
    while (rNode.GetChildCount() > 0) {
      lBelow.push_back(rNode.GetChild(0));
      rNode.UnlinkAt(0);
    }
  };
  unlinkChildren(*this);
  for (size_t i = 0; i < lBelow.size(); ++i)
    unlinkChildren(*lBelow[i]);
  while (!lBelow.empty()) {
    std::unique_ptr<OzmVFSNetworkNode> pChild(lBelow.back());
    lBelow.pop_back();
  }
  OzmVFSPacketCacheList::Delete(pPacketCache);
  pPacketCache = nullptr;
}

void OzmVFSNetworkNode::AddChild(OzmVFSNetworkNode *pChild)
{
  // A node in two child lists would be destroyed twice.
  OZM_ASSERT(pChild && pChild != this && pChild->pParent == nullptr, OZM_SOURCE);
  pChild->pParent = this;
  m_lChildren.Push(pChild);
  if (pChild->uFlags & (TCP | TCP_INDIRECT))
    oNodeInfo.SetNeighbour(pChild->GetAppID(), pChild->oNodeInfo._uNodeInfoID);
}

void OzmVFSNetworkNode::UnlinkAt(int32_t i)
{
  OzmVFSNetworkNode *pChild = m_lChildren.Get(i);
  pChild->pParent = nullptr;
  pChild->nFormerParentAppID = GetAppID();
  m_lChildren.RemoveAt(i);
}

OzmVFSNetworkNode *OzmVFSNetworkNode::RemoveChildByAppID(int64_t nAppID)
{
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    OzmVFSNetworkNode *pChild = GetChild(i);
    if (pChild->GetAppID() != nAppID) continue;
    RemoveNeighbour(oNodeInfo, nAppID);
    UnlinkAt(i);
    return pChild;
  }
  return nullptr;
}

OzmVFSNetworkNode *OzmVFSNetworkNode::RemoveChild(OzmVFSNetworkNode *pChild)
{
  const int32_t i = m_lChildren.Find(pChild);
  if (i < 0) return nullptr;
  if (pChild->GetAppID() != 0) RemoveNeighbour(oNodeInfo, pChild->GetAppID());
  UnlinkAt(i);
  return pChild;
}

OzmVFSNetworkNode *OzmVFSNetworkNode::FindByAppID(int64_t nAppID, int64_t nThreadID) const
{
  return Search(*this, [&](const OzmVFSNetworkNode &r) {
    return (nAppID != 0 && r.GetAppID() == nAppID) || (nThreadID != 0 && HasThread(r.oNodeInfo, nThreadID));
  });
}

int32_t OzmVFSNetworkNode::CountBelow() const
{
  int32_t nCount = 0;
  Search(*this, [&](const OzmVFSNetworkNode &) {
    ++nCount;
    return false;
  });
  return nCount;
}

OzmVFSNetworkNode *OzmVFSNetworkNode::FindByPacketCache(const OzmVFSPacketCache *pCache) const
{
  if (!pCache) return nullptr;
  return Search(*this, [&](const OzmVFSNetworkNode &r) { return r.pPacketCache == pCache; });
}

OzmVFSNetworkNode *OzmVFSNetworkNode::FindByAddress(const NetworkAddress &rAddress) const
{
  return Search(*this, [&](const OzmVFSNetworkNode &r) { return r.oTCPAddress.Equals(rAddress); });
}

OzmVFSNetworkNode *OzmVFSNetworkNode::FindByHost(const char *szHostName, const char *szAddress,
                                                 int32_t nTCPPort) const
{
  return Search(*this, [&](const OzmVFSNetworkNode &r) {
    const OzmVFSNodeInfoPacket &i = r.oNodeInfo;
    if (i._nTCPPort != nTCPPort) return false;
    if (szHostName && i._azHostName[0] && strcmp(i._azHostName, szHostName) == 0) return true;
    return szAddress && i._azIPAddress[0] && strcmp(i._azIPAddress, szAddress) == 0;
  });
}

OzmVFSNetworkNode *OzmVFSNetworkNode::FindAlternativeRoute(const OzmVFSNetworkNode *pNode) const
{
  if (!pNode || pNode->GetAppID() <= 0) return nullptr; // no neighbour list holds such an id
  const int64_t nParentAppID = pNode->pParent ? pNode->pParent->GetAppID() : pNode->nFormerParentAppID;
  return SearchRoute(*this, pNode, nParentAppID);
}

int64_t OzmVFSNetworkNode::GetLastContact() const
{
  if (uFlags & TCP_INDIRECT) return nLastIndirectContact;
  return pPacketCache ? pPacketCache->nLastActivity : 0;
}

bool OzmVFSNetworkNode::IsConnected() const
{
  return pPacketCache && pPacketCache->pSocket &&
         pPacketCache->pSocket->GetState() == OzmVFSSocket_c::eState_Connected;
}

void OzmVFSNetworkNode::UpdateHeader(const OzmVFSPacket &rPacket)
{
  oNodeInfo._uNodeInfoID = rPacket._uNodeInfoID;
  oNodeInfo._uNetworkID = rPacket._uNetworkID;
  if (GetAppID() == 0) {
    oNodeInfo._nOzmAppID = rPacket._nOzmAppID;
    oNodeInfo._nTargetOzmAppID = rPacket._nTargetOzmAppID;
    oNodeInfo._nTargetOzmThreadID = rPacket._nTargetOzmThreadID;
    oNodeInfo._nTargetOzmObjID = rPacket._nTargetOzmObjID;
    oNodeInfo._uInstance = rPacket._uInstance;
  }
  // The stored record is node information: only the host and node-information types describe it.
  if (rPacket._uPacketType > oNodeInfo._uPacketType && rPacket._uPacketType <= eOzmVFSPacket_NodeInfo) {
    oNodeInfo._uPacketType = rPacket._uPacketType;
    oNodeInfo._uPacketSize =
        rPacket._uPacketType == eOzmVFSPacket_Host ? kOzmVFSPacket_HostSize : kOzmVFSPacket_NodeInfoSize;
  }
}

void OzmVFSNetworkNode::UpdateFromNodeInfo(const OzmVFSNodeInfoPacket &rNodeInfo)
{
  UpdateHeader(rNodeInfo);
  const OzmVFSNodeInfoPacket oSafe = Sanitised(rNodeInfo);
  if (oNodeInfo._azHostName[0] == 0)
    memcpy(oNodeInfo._azHostName, oSafe._azHostName, sizeof oSafe._azHostName);
  uLastSyncNodeInfoID = rNodeInfo._uNodeInfoID;
  oNodeInfo._nNeighbourCount = oSafe._nNeighbourCount;
  memcpy(oNodeInfo._anNeighbourAppID, oSafe._anNeighbourAppID, sizeof oSafe._anNeighbourAppID);
  memcpy(oNodeInfo._auNeighbourNodeInfoID, oSafe._auNeighbourNodeInfoID, sizeof oSafe._auNeighbourNodeInfoID);
  oNodeInfo._nThreadCount = oSafe._nThreadCount;
  memcpy(oNodeInfo._anThreadID, oSafe._anThreadID, sizeof oSafe._anThreadID);
  memcpy(oNodeInfo._azThreadName, oSafe._azThreadName, sizeof oSafe._azThreadName);
  oNodeInfo._nSharedFolderCount = oSafe._nSharedFolderCount;
  memcpy(oNodeInfo._anSharedFolderKey, oSafe._anSharedFolderKey, sizeof oSafe._anSharedFolderKey);
  memcpy(oNodeInfo._azSharedFolderName, oSafe._azSharedFolderName, sizeof oSafe._azSharedFolderName);
  memcpy(oNodeInfo._azSharedFolderPath, oSafe._azSharedFolderPath, sizeof oSafe._azSharedFolderPath);
}

OzmVFSNodeFlagsText_s OzmVFSNetworkNode::FlagsToText() const
{
  OzmVFSNodeFlagsText_s o{};
  if (uFlags & UDP) strcat(o.szText, "UDP ");
  if (uFlags & TCP) strcat(o.szText, "TCP ");
  if (uFlags & TCP_INDIRECT) strcat(o.szText, "TCP_INDIRECT ");
  return o;
}

// ---------------------------------------------------------------------------------------------------------------
// Network

OzmMutexRW &OzmVFSNetwork_c::GetLock()
{
  // Never destroyed: threads that end late may still take it.
  static OzmMutexRW *s_pLock = new OzmMutexRW("OzmVFSNetwork_MutexRW");
  return *s_pLock;
}

OzmVFSNetworkNode *OzmVFSNetwork_c::GetLocalhostNode()
{
  return g_pLocalhostNode.load(std::memory_order_acquire);
}

void OzmVFSNetwork_c::SetLocalhostNode(OzmVFSNetworkNode *pNode)
{
  g_pLocalhostNode.store(pNode, std::memory_order_release);
}

void OzmVFSNetwork_c::ReplaceLocalhostNode(std::unique_ptr<OzmVFSNetworkNode> pNode)
{
  std::unique_ptr<OzmVFSNetworkNode> pOld(GetLocalhostNode());
  pOld.reset();
  SetLocalhostNode(pNode.release());
}

uint32_t OzmVFSNetwork_c::GetTopologyCounter()
{
  return g_uTopologyCounter.load(std::memory_order_acquire);
}

void OzmVFSNetwork_c::IncrementTopologyCounter()
{
  g_uTopologyCounter.fetch_add(1, std::memory_order_acq_rel);
}

void OzmVFSNetwork_c::AddAccessPoint(const char *szHost, const char *szAddress, int32_t nTCPPort,
                                     int32_t nUDPPort)
{
  OzmVFSNetworkNode *pLocal = GetLocalhostNode();
  if (!pLocal)
    OZM_ERROR(OZM_SOURCE, "%s",
              "OzmVFSNetwork_c::AddAccessPoint() called before localhost is initialized. Error");
  if (nTCPPort <= 0) nTCPPort = kDefaultTCPPort;
  if (nUDPPort <= 0) nUDPPort = kDefaultUDPPort;
  if (nUDPPort > 65535) return; // the TCP port is checked by the address

  NetworkAddress oAddress(szHost, nTCPPort, szAddress);
  if (oAddress.HasError() || pLocal->FindByAddress(oAddress)) return;

  const OzmVFSNodeInfoPacket &rLocal = pLocal->oNodeInfo;
  OzmVFSNodeInfoPacket oInfo;
  oInfo.Init(0, 0, 0, 0, 0, 0, 0, 0, rLocal._nResultOzmAppID, rLocal._nResultOzmThreadID, (uint16_t)nTCPPort,
             (uint16_t)nUDPPort, oAddress.GetHostName(), oAddress.GetAddressText());
  auto pNode = std::make_unique<OzmVFSNetworkNode>(oInfo, 0);
  const bool isSelf = pNode->oTCPAddress.GetPort() == pLocal->oTCPAddress.GetPort() &&
                      strcmp(pNode->oTCPAddress.GetAddressText(), pLocal->oTCPAddress.GetAddressText()) == 0;
  if (pNode->oTCPAddress.HasError() || isSelf) return;
  pNode->pPacketCache = OzmVFSPacketCacheList::Create(pLocal->GetAppID(), 0);
  pLocal->AddChild(pNode.release());
  IncrementTopologyCounter();
}

void OzmVFSNetwork_c::Shutdown()
{
  {
    OzmVFSNetworkWriteLock oLock(OZM_SOURCE, __LINE__);
    std::unique_ptr<OzmVFSNetworkNode> pLocal(GetLocalhostNode());
    SetLocalhostNode(nullptr);
  }
  ClearPendingConnections();
}

OzmVFSPtrArray_tc<OzmVFSSocket_c> &OzmVFSNetwork_c::GetPendingConnections()
{
  static OzmVFSPtrArray_tc<OzmVFSSocket_c> s_lPending;
  return s_lPending;
}

void OzmVFSNetwork_c::ClearPendingConnections()
{
  OzmVFSPtrArray_tc<OzmVFSSocket_c> &rList = GetPendingConnections();
  for (OzmVFSSocket_c *pSocket : rList)
    delete pSocket;
  rList.Clear();
}
