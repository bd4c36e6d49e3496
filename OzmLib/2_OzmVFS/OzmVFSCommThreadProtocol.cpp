// The instance protocol of the communication thread: what happens to every packet that arrives from
// another instance, how instances learn about each other, how two connections between the same pair of
// instances are reduced to one, and the periodic synchronisation.

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "2_OzmVFS/OzmVFSCommThread.h"
#include "2_OzmVFS/OzmVFSNetwork.h"
#include "2_OzmVFS/OzmVFSPacket.h"
#include "2_OzmVFS/OzmVFSPacketCache.h"
#include "2_OzmVFS/OzmVFSSocket.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"
#include "2_OzmVFS/OzmVFSTime.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#define OZM_SOURCE "2_OzmVFS\\OzmVFSCommThread"

namespace {

inline void Trace(const char *, ...) {}

bool IsBelow(const OzmVFSNetworkNode *pNode, const OzmVFSNetworkNode *pAncestor)
{
  for (const OzmVFSNetworkNode *p = pNode ? pNode->pParent : nullptr; p; p = p->pParent)
    if (p == pAncestor) return true;
  return false;
}

int32_t FindNeighbour(const int64_t *pIDs, uint32_t nCount, int64_t nAppID)
{
  for (uint32_t i = 0; i < nCount; ++i)
    if (pIDs[i] == nAppID) return (int32_t)i;
  return -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Packets of this instance

OzmVFSPacketWrapper_c *OzmVFSCommThread_c::NewHostPacket(uint16_t uSubType, int64_t nTargetAppID)
{
  auto pHost = std::make_unique<OzmVFSHostPacket>();
  {
    OzmVFSNetworkReadLock oLock(OZM_SOURCE, __LINE__);
    *pHost = static_cast<const OzmVFSHostPacket &>(m_pLocalhostNode->oNodeInfo);
  }
  pHost->SetHeader(eOzmVFSPacket_Host, 0, kOzmVFSPacket_HostSize, uSubType, pHost->_uNodeInfoID);
  pHost->SetAddresses(m_nAppID, m_nAppID, nTargetAppID, (int64_t)kThreadID, 0, m_nAppID, (int64_t)kThreadID,
                      0);
  OzmVFSHostPacket *pBody = pHost.release(); // the wrapper takes it
  OzmVFSPacketWrapper_c *pPacket = new OzmVFSPacketWrapper_c(*pBody, pBody);
  pPacket->AddRef();
  return pPacket;
}

OzmVFSPacketWrapper_c *OzmVFSCommThread_c::NewNodeInfoPacket(int64_t nTargetAppID)
{
  auto pInfo = std::make_unique<OzmVFSNodeInfoPacket>();
  {
    OzmVFSNetworkReadLock oLock(OZM_SOURCE, __LINE__);
    *pInfo = m_pLocalhostNode->oNodeInfo;
  }
  pInfo->_uSequence = 0;
  pInfo->SetAddresses(m_nAppID, m_nAppID, nTargetAppID, (int64_t)kThreadID, 0, m_nAppID, (int64_t)kThreadID,
                      0);
  OzmVFSNodeInfoPacket *pBody = pInfo.release(); // the wrapper takes it
  OzmVFSPacketWrapper_c *pPacket = new OzmVFSPacketWrapper_c(*pBody, pBody);
  pPacket->AddRef();
  return pPacket;
}

// ---------------------------------------------------------------------------------------------------------------
// Nodes

bool OzmVFSCommThread_c::IsNodeAllowed(const OzmVFSNetworkNode *pParent)
{
  int32_t nDepth = 1;
  const OzmVFSNetworkNode *pTop = nullptr; // the directly known node the new one is reached through
  for (const OzmVFSNetworkNode *p = pParent; p && p != m_pLocalhostNode; p = p->pParent) {
    ++nDepth;
    pTop = p;
  }
  const int32_t nTotal = m_pLocalhostNode->CountBelow();
  const int32_t nPeer = pTop ? pTop->CountBelow() + 1 : 0;
  if (nDepth <= m_oLimits.nMaxDepth && nTotal < m_oLimits.nMaxNodes && nPeer < m_oLimits.nMaxNodesPerPeer)
    return true;
  if (IsLogged(m_nNodeRefusals))
    OzmLog_c::Message(5, "OzmLib",
                      "Instance refused: the network tree is full (%d nodes, %d through %" PRId64
                      ", depth %d; %" PRId64 " so far)\n",
                      (int)nTotal, (int)nPeer, pTop ? pTop->GetAppID() : (int64_t)0, (int)nDepth,
                      m_nNodeRefusals);
  return false;
}

OzmVFSNetworkNode *OzmVFSCommThread_c::NewPeerNode(const OzmVFSNodeInfoPacket &rInfo,
                                                   OzmVFSPacketCache *pCache, const char *szBugText)
{
  // A node is an address this instance may connect to: the peer's texts are checked first, and an
  // instance already known at that address keeps it.
  if (!IsAcceptablePeerAddress(rInfo) || !IsNodeAllowed(m_pLocalhostNode)) return nullptr;
  if (const OzmVFSNetworkNode *pKnown =
          m_pLocalhostNode->FindByHost(nullptr, rInfo._azIPAddress, (int32_t)rInfo._nTCPPort)) {
    if (pKnown->GetAppID() != 0 && pKnown->GetAppID() != rInfo._nOzmAppID) {
      if (IsLogged(m_nDuplicateRefusals))
        OzmLog_c::Message(
            5, "OzmLib", "Instance refused: %s:%u is instance %" PRId64 " already (%" PRId64 " so far)\n",
            rInfo._azIPAddress, (unsigned)rInfo._nTCPPort, pKnown->GetAppID(), m_nDuplicateRefusals);
      return nullptr;
    }
  }
  uint32_t uFlags = OzmVFSNetworkNode::TCP;
  if (pCache) {
    if (m_pLocalhostNode->FindByPacketCache(pCache)) OZM_ERROR(OZM_SOURCE, "%s", szBugText);
  } else {
    pCache = OzmVFSPacketCacheList::Create(m_nAppID, rInfo._nOzmAppID);
    uFlags = OzmVFSNetworkNode::UDP;
  }
  auto pNode = std::make_unique<OzmVFSNetworkNode>(rInfo, uFlags);
  pNode->pPacketCache = pCache;
  OzmVFSNetworkWriteLock oLock(OZM_SOURCE, __LINE__);
  OzmVFSNetworkNode *pAdded = pNode.release(); // the tree takes it
  m_pLocalhostNode->AddChild(pAdded);
  BumpLocalhostNodeInfoID();
  return pAdded;
}

void OzmVFSCommThread_c::AddIndirectNode(OzmVFSNetworkNode *pSender, const OzmVFSNodeInfoPacket &rInfo)
{
  // Its address is connected to at once: the same checks as for an instance that speaks for itself.
  if (rInfo._nOzmAppID <= 0 || !IsAcceptablePeerAddress(rInfo) || !IsNodeAllowed(pSender)) return;
  auto pNode = std::make_unique<OzmVFSNetworkNode>(rInfo, OzmVFSNetworkNode::TCP_INDIRECT);
  pNode->pPacketCache = OzmVFSPacketCacheList::Create(m_nAppID, rInfo._nOzmAppID);
  // Our information starts a direct connection; until it is up the node is reached through the sender.
  SendToNode(pNode.get(), NewNodeInfoPacket(rInfo._nOzmAppID));
  OzmVFSNetworkWriteLock oLock(OZM_SOURCE, __LINE__);
  pSender->AddChild(pNode.release());
  BumpLocalhostNodeInfoID();
  m_nLastSync = 0;
}

void OzmVFSCommThread_c::MakeDirect(OzmVFSNetworkNode *pNode)
{
  OzmVFSNetworkWriteLock oLock(OZM_SOURCE, __LINE__);
  const uint32_t uFlags = (pNode->uFlags & ~OzmVFSNetworkNode::TCP_INDIRECT) | OzmVFSNetworkNode::TCP;
  if (pNode->pParent && pNode->pParent != m_pLocalhostNode) {
    pNode->pParent->RemoveChild(pNode);
    pNode->uFlags = uFlags;
    m_pLocalhostNode->AddChild(pNode);
  }
  pNode->uFlags = uFlags;
  BumpLocalhostNodeInfoID();
}

int32_t OzmVFSCommThread_c::ResolveDoubleConnection(OzmVFSNetworkNode *pSender, OzmVFSPacketCache *&rpCache)
{
  OzmVFSPacketCache *pNew = rpCache;
  OzmVFSPacketCache *pOld = pSender->pPacketCache;
  if (OzmVFSNetworkNode *pOther = m_pLocalhostNode->FindByPacketCache(pNew)) {
    // Another node stands for this connection. An access point that never learnt its id is the sender
    // itself, reached by another way: it goes. Anything else is left as it is.
    if (pOther == pSender || pOther->GetAppID() != 0 || pOther->GetChildCount() > 0 || !pOther->pParent)
      return 0;
    OzmVFSNetworkWriteLock oLock(OZM_SOURCE, __LINE__);
    std::unique_ptr<OzmVFSNetworkNode> pRemoved(pOther->pParent->RemoveChild(pOther));
    pRemoved->pPacketCache = nullptr; // the connection stays: it is the sender's now
  }

  if (pOld && pOld->pSocket) {
    if (pOld->nOpenerID == 0 || pNew->nOpenerID == 0) return 0;
    if (pNew->nOpenerID < pOld->nOpenerID) {
      // Both sides keep the connection opened by the instance with the larger application id.
      Trace("DoubleConnect. Deleting NEW connection.");
      pNew->MarkClosing();
      OzmVFSPacketCacheList::Delete(pNew);
      if (m_pLocalhostNode->FindByPacketCache(pNew)) OZM_ERROR(OZM_SOURCE, "%s", "BUGHUNT [2]");
      rpCache = pOld;
      return 1;
    }
    Trace("DoubleConnect. Deleting OLD connection.");
  }
  {
    OzmVFSNetworkWriteLock oLock(OZM_SOURCE, __LINE__);
    pSender->pPacketCache = pNew;
  }
  if (pOld) {
    pOld->MarkClosing();
    OzmVFSPacketCacheList::Delete(pOld);
    if (m_pLocalhostNode->FindByPacketCache(pOld)) OZM_ERROR(OZM_SOURCE, "%s", "BUGHUNT[1]");
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Dispatch

int32_t OzmVFSCommThread_c::Dispatch(OzmVFSPacketWrapper_c *pPacket, OzmVFSPacketCache *pCache)
{
  const OzmVFSPacket &rHeader = pPacket->_oHeader;
  // Ids are positive: no node ever matches another one, so each would make a new node.
  if (rHeader._nOzmAppID == m_nAppID || rHeader._nOzmAppID <= 0 || rHeader._nSenderOzmAppID <= 0 ||
      m_pLocalhostNode != OzmVFSNetwork_c::GetLocalhostNode()) {
    pPacket->Release();
    return -1;
  }
  if (rHeader._nTargetOzmAppID > 0 && rHeader._nTargetOzmAppID != m_nAppID) {
    RouteToTarget(pPacket);
    return 0;
  }

  OzmVFSNetworkNode *pSender = FindNode(rHeader._nSenderOzmAppID);
  if (!pSender && pCache) pSender = m_pLocalhostNode->FindByPacketCache(pCache);
  if (pSender && pCache && pSender->pPacketCache == pCache && !(pSender->uFlags & OzmVFSNetworkNode::TCP)) {
    // A packet came over the node's own connection: it is connected directly.
    OzmVFSNetworkWriteLock oLock(OZM_SOURCE, __LINE__);
    pSender->uFlags |= OzmVFSNetworkNode::TCP;
  }
  int32_t nResult = 0;
  if (pCache && pSender && pSender->pPacketCache != pCache)
    nResult = ResolveDoubleConnection(pSender, pCache);

  OzmVFSNetworkNode *pOrigin;
  if (rHeader._nOzmAppID == rHeader._nSenderOzmAppID && pCache) {
    pOrigin = pSender;
    if (pOrigin && (pOrigin->uFlags & OzmVFSNetworkNode::TCP_INDIRECT)) MakeDirect(pOrigin);
  } else {
    pOrigin = FindNode(rHeader._nOzmAppID);
  }

  switch (rHeader._uPacketType) {
  case eOzmVFSPacket_System:
    if (rHeader._nTargetOzmThreadID == (int64_t)kThreadID)
      HandleSystemPacket(pSender, pOrigin, pPacket);
    else
      OzmVFSThreadManager_c::Get().PostMessage(pPacket, false, nullptr);
    break;
  case eOzmVFSPacket_Host:
    HandleHostPacket(pSender, pOrigin, pPacket, pCache);
    break;
  case eOzmVFSPacket_NodeInfo:
    HandleNodeInfo(pSender, pOrigin, pPacket, pCache);
    break;
  case eOzmVFSPacket_Data:
    // This thread takes no payloads: one for it would only be parked as unroutable.
    if (rHeader._nTargetOzmThreadID == (int64_t)kThreadID)
      pPacket->Release();
    else
      OzmVFSThreadManager_c::Get().PostMessage(pPacket, false, nullptr);
    break;
  default:
    pPacket->Release();
    break;
  }
  return nResult;
}

void OzmVFSCommThread_c::HandleSystemPacket(OzmVFSNetworkNode *pSender, OzmVFSNetworkNode *pOrigin,
                                            OzmVFSPacketWrapper_c *pPacket)
{
  const OzmVFSPacket &rHeader = pPacket->_oHeader;
  if (!pSender || !pOrigin) {
    pPacket->Release();
    return;
  }
  switch (rHeader._uSubType) {
  case eOzmVFSSubType_PingRequest: {
    OzmVFSPacket oAnswer = rHeader;
    oAnswer._uSubType = eOzmVFSSubType_PingAnswer;
    oAnswer._uSequence = 0;
    oAnswer.SetAddresses(m_nAppID, m_nAppID, rHeader._nOzmAppID, (int64_t)kThreadID, 0, m_nAppID,
                         (int64_t)kThreadID, rHeader._nArg0);
    OzmVFSPacketWrapper_c *pAnswer = new OzmVFSPacketWrapper_c(oAnswer, nullptr);
    pAnswer->AddRef();
    RouteToTarget(pAnswer);
    pPacket->Release();
    break;
  }
  case eOzmVFSSubType_PingAnswer: {
    // The send time comes from the peer: a time in the future is no span.
    const int64_t nSpan = m_nNowMs > rHeader._nArg0 ? m_nNowMs - rHeader._nArg0 : 0;
    printf("Ping time: %s\n", OzmTime_FormatSpan(nSpan, 0).szText);
    fflush(stdout);
    pPacket->Release();
    break;
  }
  case eOzmVFSSubType_Reply:
    if (rHeader._nResultOzmAppID != m_nAppID) {
      // The receipt of a reply addressed to this instance goes back to the instance that holds the reply.
      pPacket->_oHeader.SetAddresses(m_nAppID, m_nAppID, rHeader._nResultOzmAppID, (int64_t)kThreadID, 0,
                                     rHeader._nResultOzmAppID, rHeader._nResultOzmThreadID, rHeader._nArg0);
    }
    // Back with the instance that holds the reply, its connection pairs the two (queued, not released).
    SendToNode(pSender, pPacket);
    break;
  default:
    pPacket->Release();
    break;
  }
}

void OzmVFSCommThread_c::HandleHostPacket(OzmVFSNetworkNode *pSender, OzmVFSNetworkNode *pOrigin,
                                          OzmVFSPacketWrapper_c *pPacket, OzmVFSPacketCache *pCache)
{
  const OzmVFSHostPacket &rHost = *static_cast<const OzmVFSHostPacket *>(pPacket->_pBody);
  if (!pSender) {
    if (rHost._nOzmAppID != rHost._nSenderOzmAppID) {
      pPacket->Release();
      return;
    }
    OzmVFSNetworkNode *pKnown =
        m_pLocalhostNode->FindByHost(rHost._azHostName, rHost._azIPAddress, (int32_t)rHost._nTCPPort);
    if (pKnown && pKnown->GetAppID() == 0) {
      // A configured access point that now speaks: it learns its id, and takes this connection when it
      // has none that works.
      pSender = pKnown;
      OzmVFSPacketCache *pOld = nullptr;
      {
        OzmVFSNetworkWriteLock oLock(OZM_SOURCE, __LINE__);
        pKnown->oNodeInfo._uPacketType = eOzmVFSPacket_Host; // only its host block is known
        pKnown->oNodeInfo._uPacketSize = kOzmVFSPacket_HostSize;
        pKnown->UpdateHeader(rHost);
        if (pCache && pKnown->pPacketCache != pCache && !m_pLocalhostNode->FindByPacketCache(pCache) &&
            (!pKnown->pPacketCache || !pKnown->pPacketCache->pSocket)) {
          pOld = pKnown->pPacketCache;
          pKnown->pPacketCache = pCache;
          pKnown->uFlags |= OzmVFSNetworkNode::TCP;
        }
        BumpLocalhostNodeInfoID();
      }
      OzmVFSPacketCacheList::Delete(pOld);
      m_nLastSync = 0;
    } else {
      OzmVFSNodeInfoPacket oInfo;
      oInfo.InitFromHost(rHost);
      pSender = NewPeerNode(oInfo, pCache, "BugHunt[4]");
      if (!pSender) {
        pPacket->Release();
        return;
      }
      m_nLastSync = 0;
    }
    if (!pOrigin) pOrigin = FindNode(rHost._nOzmAppID);
  }
  if (!pOrigin) {
    OzmVFSNodeInfoPacket oInfo;
    oInfo.InitFromHost(rHost);
    AddIndirectNode(pSender, oInfo);
    pOrigin = FindNode(rHost._nOzmAppID);
  }

  OzmVFSPacketWrapper_c *pAnswer = nullptr;
  if (rHost._uSubType == eOzmVFSSubType_RequestNodeInfo)
    pAnswer = NewNodeInfoPacket(rHost._nOzmAppID);
  else if (rHost._uSubType == eOzmVFSSubType_Announcement &&
           (!pOrigin || rHost._uNodeInfoID != pOrigin->oNodeInfo._uNodeInfoID))
    pAnswer = NewHostPacket(eOzmVFSSubType_RequestNodeInfo, rHost._nOzmAppID);
  if (pAnswer) RouteToTarget(pAnswer);
  pPacket->Release();
}

void OzmVFSCommThread_c::HandleNodeInfo(OzmVFSNetworkNode *pSender, OzmVFSNetworkNode *pOrigin,
                                        OzmVFSPacketWrapper_c *pPacket, OzmVFSPacketCache *pCache)
{
  const OzmVFSNodeInfoPacket &rInfo = *static_cast<const OzmVFSNodeInfoPacket *>(pPacket->_pBody);
  const int64_t nOriginID = rInfo._nOzmAppID;
  if (nOriginID == m_nAppID) {
    pPacket->Release();
    return;
  }
  if (!pSender) {
    // Information relayed by an instance this one does not know describes the origin, not the sender.
    if (nOriginID != rInfo._nSenderOzmAppID) {
      pPacket->Release();
      return;
    }
    pSender = NewPeerNode(rInfo, pCache, "BUGHUNT[6]");
    if (!pSender) {
      pPacket->Release();
      return;
    }
    if (!pOrigin) pOrigin = FindNode(nOriginID);
  }

  if (!pOrigin) {
    AddIndirectNode(pSender, rInfo);
    pPacket->Release();
    return;
  }

  // The origin's neighbour list as it was, since moves below change it.
  const uint32_t nStored = pOrigin->oNodeInfo._nNeighbourCount;
  int64_t anStoredID[kOzmVFSPacket_MaxNeighbours];
  uint32_t auStoredCounter[kOzmVFSPacket_MaxNeighbours];
  memcpy(anStoredID, pOrigin->oNodeInfo._anNeighbourAppID, sizeof anStoredID);
  memcpy(auStoredCounter, pOrigin->oNodeInfo._auNeighbourNodeInfoID, sizeof auStoredCounter);

  for (uint32_t i = 0; i < rInfo._nNeighbourCount; ++i) {
    const int64_t nID = rInfo._anNeighbourAppID[i];
    if (nID <= 0) continue;
    const int32_t iStored = FindNeighbour(anStoredID, nStored, nID);
    if (iStored >= 0) {
      if (auStoredCounter[iStored] < rInfo._auNeighbourNodeInfoID[i])
        if (OzmVFSNetworkNode *pNode = FindNode(nID)) pNode->uLastSyncNodeInfoID = 0;
    } else if (nID != m_nAppID && !FindNode(nID)) {
      SendToNode(pSender, NewHostPacket(eOzmVFSSubType_Announcement, nID)); // introduces this instance
    }
  }

  for (uint32_t i = 0; i < nStored; ++i) {
    const int64_t nID = anStoredID[i];
    if (FindNeighbour(rInfo._anNeighbourAppID, rInfo._nNeighbourCount, nID) >= 0) continue;
    OzmVFSNetworkNode *pNode = FindNode(nID);
    // Only nodes reached through the sender; never one that the rest of this packet still needs.
    if (!pNode || pNode == pOrigin || pNode == pSender || !IsBelow(pNode, pSender) ||
        IsBelow(pOrigin, pNode) || IsBelow(pSender, pNode))
      continue;
    OzmVFSNetworkWriteLock oLock(OZM_SOURCE, __LINE__);
    if (OzmVFSNetworkNode *pRoute = m_pLocalhostNode->FindAlternativeRoute(pNode)) {
      pNode->pParent->RemoveChild(pNode);
      pRoute->AddChild(pNode);
    } else {
      HandleNodeFailure(pNode, "Neighbour no longer reachable");
    }
  }

  {
    OzmVFSNetworkWriteLock oLock(OZM_SOURCE, __LINE__);
    if (pOrigin->pParent) pOrigin->pParent->oNodeInfo.SetNeighbour(nOriginID, rInfo._uNodeInfoID);
    const bool hadFullInfo =
        pOrigin->oNodeInfo._uPacketType == eOzmVFSPacket_NodeInfo && pOrigin->GetAppID() != 0;
    pOrigin->UpdateFromNodeInfo(rInfo);
    if (hadFullInfo)
      OzmVFSNetwork_c::IncrementTopologyCounter();
    else
      BumpLocalhostNodeInfoID();
  }
  pPacket->Release();
}

// ---------------------------------------------------------------------------------------------------------------
// Synchronisation

void OzmVFSCommThread_c::Synchronise(OzmVFSNetworkNode *pNode)
{
  // Depth first without recursion. Serving a node may re-route or destroy nodes elsewhere, so the nodes
  // still to be served are kept by id and looked up when their turn comes.
  SynchroniseChildren(pNode);
  std::vector<int64_t> lPending;
  auto pushChildren = [&](OzmVFSNetworkNode *pParent) {
    for (int32_t i = pParent->GetChildCount() - 1; i >= 0; --i) {
      OzmVFSNetworkNode *pChild = pParent->GetChild(i);
      if (pChild->GetAppID() > 0)
        lPending.push_back(pChild->GetAppID());
      else // an access point never heard from has no children of its own
        pChild->uLastSyncNodeInfoID = pChild->oNodeInfo._uNodeInfoID;
    }
  };
  pushChildren(pNode);
  while (!lPending.empty()) {
    OzmVFSNetworkNode *pNext = FindNode(lPending.back());
    lPending.pop_back();
    if (!pNext) continue;
    SynchroniseChildren(pNext);
    pushChildren(pNext);
  }
}

void OzmVFSCommThread_c::SynchroniseChildren(OzmVFSNetworkNode *pNode)
{
  const uint32_t uNodeInfoID =
      pNode == m_pLocalhostNode ? GetLocalhostNodeInfoID() : pNode->oNodeInfo._uNodeInfoID;
  const bool isOwnChange = uNodeInfoID != pNode->uLastSyncNodeInfoID;
  pNode->uLastSyncNodeInfoID = uNodeInfoID;

  for (int32_t i = 0; i < pNode->GetChildCount();) {
    OzmVFSNetworkNode *pChild = pNode->GetChild(i);
    const int64_t nElapsed = (m_nNowMs - pChild->GetLastContact()) / OZMTIME_MS_PER_SECOND;
    const bool hasFullInfo = pChild->oNodeInfo._uPacketType == eOzmVFSPacket_NodeInfo;
    bool isNeeded = !hasFullInfo;
    if (nElapsed >= (int64_t)(pChild->nRetryCount + 1) * pChild->nTimeout) {
      if (pChild->nRetryCount >= kMaxSyncRetries) {
        OzmVFSNetworkWriteLock oLock(OZM_SOURCE, __LINE__);
        HandleNodeFailure(pChild, "Unable to sync network node");
        continue; // it left this node's children
      }
      const OzmVFSPacketCache *pCache = pChild->pPacketCache;
      if ((pChild->uFlags & OzmVFSNetworkNode::TCP) && pCache && !pCache->lOutbox.IsEmpty() &&
          pCache->pSocket)
        ++pChild->nRetryCount; // silent while packets wait: no more of them
      else
        isNeeded = true;
    }
    if (isOwnChange || isNeeded) {
      const bool isRequest = pChild->GetAppID() == 0 || !hasFullInfo ||
                             pChild->oNodeInfo._uNodeInfoID != pChild->uLastSyncNodeInfoID;
      if (isRequest || isOwnChange || nElapsed >= pChild->nTimeout) {
        OzmVFSPacketWrapper_c *pHost = NewHostPacket(
            isRequest ? eOzmVFSSubType_RequestNodeInfo : eOzmVFSSubType_Announcement, pChild->GetAppID());
        if (pChild->uFlags & OzmVFSNetworkNode::TCP_INDIRECT)
          RouteToTarget(pHost);
        else if (SendToNode(pChild, pHost))
          pChild->nRetryCount = 0;
        else
          ++pChild->nRetryCount;
      }
    }
    ++i;
  }
}
