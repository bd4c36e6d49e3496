#pragma once
// The tree of application instances that this instance knows: its own node (the localhost node) at
// the root, the instances it reaches over a connection of its own below it, and instances reached
// only through another instance below those. OzmVFSNetwork_c holds the root, the network lock and the
// topology counter.
//
// Locking: the communication thread is the only writer; it changes the tree only under the write lock
// of "OzmVFSNetwork_MutexRW". Other threads walk the tree under the read lock. The write lock is not
// recursive. Lock order: the route-table mutex, then the thread registry's mutex, then this lock.
// Packet caches are not locked (communication thread only).

#include <cstdint>
#include <memory>

#include "2_OzmVFS/OzmMutex.h"
#include "2_OzmVFS/OzmVFSAddress.h"
#include "2_OzmVFS/OzmVFSPacket.h"
#include "2_OzmVFS/OzmVFSPtrArray.h"

class OzmVFSPacketCache;
class OzmVFSSocket_c;

struct OzmVFSNodeFlagsText_s
{
  char szText[32];
};

class OzmVFSNetworkNode
{
public:
  // Flags: 0 is an access point never heard from; the localhost node has UDP | TCP.
  static constexpr uint32_t UDP = 1;          // heard of by datagram
  static constexpr uint32_t TCP = 2;          // connected directly
  static constexpr uint32_t TCP_INDIRECT = 4; // reached through its parent
  static constexpr int64_t kDefaultTimeout = 30;

  // Copies the node information (its _uNodeInfoID becomes 0 unless it is a host packet's) and builds
  // the TCP and UDP addresses from its host name, address text and ports. Texts without terminator and
  // list counts beyond their arrays are cut.
  OzmVFSNetworkNode(const OzmVFSNodeInfoPacket &rNodeInfo, uint32_t uFlags);
  // Destroys the subtree (deepest first), deletes the packet cache (and its socket) from the global list.
  ~OzmVFSNetworkNode();
  OzmVFSNetworkNode(const OzmVFSNetworkNode &) = delete;
  OzmVFSNetworkNode &operator=(const OzmVFSNetworkNode &) = delete;

  int64_t GetAppID() const { return oNodeInfo._nOzmAppID; }
  int32_t GetChildCount() const { return m_lChildren.GetCount(); }
  OzmVFSNetworkNode *GetChild(int32_t i) const { return m_lChildren.Get(i); }

  // Appends the child (the node owns it) and, for a connected or indirect child, enters it in this
  // node's neighbour list.
  void AddChild(OzmVFSNetworkNode *pChild);
  // Unlink a direct child (later children move down) and hand it back, or null. Its neighbour entry
  // goes; the child keeps the application id of its former parent for FindAlternativeRoute.
  OzmVFSNetworkNode *RemoveChildByAppID(int64_t nAppID);
  OzmVFSNetworkNode *RemoveChild(OzmVFSNetworkNode *pChild);

  // Searches below this node: its children in order first, then each child's subtree in order. The
  // node itself is never a result. A zero id matches nothing. Walks never recurse, whatever the depth.
  OzmVFSNetworkNode *FindByAppID(int64_t nAppID, int64_t nThreadID) const;
  int32_t CountBelow() const; // the nodes of the subtree, this one not counted
  OzmVFSNetworkNode *FindByPacketCache(const OzmVFSPacketCache *pCache) const;
  OzmVFSNetworkNode *FindByAddress(const NetworkAddress &rAddress) const; // on the TCP address
  // A node with the published TCP port and either the same non-empty host name or the same non-empty
  // address text.
  OzmVFSNetworkNode *FindByHost(const char *szHostName, const char *szAddress, int32_t nTCPPort) const;
  // On the localhost node: another node whose neighbour list holds the node's application id, outside
  // the subtree of the node's (former) parent and outside the node's own subtree.
  OzmVFSNetworkNode *FindAlternativeRoute(const OzmVFSNetworkNode *pNode) const;

  int64_t GetLastContact() const; // ms: the indirect contact, else the cache's activity, else 0
  bool IsConnected() const;       // its packet cache has a connected socket
  // _uNodeInfoID and _uNetworkID; the addressing when the node's application id is still 0; the type and
  // size when the packet is richer than what is stored.
  void UpdateHeader(const OzmVFSPacket &rPacket);
  // UpdateHeader, the host name when the node has none, the last synchronised counter, and the
  // neighbour, thread and shared-folder lists replaced whole.
  void UpdateFromNodeInfo(const OzmVFSNodeInfoPacket &rNodeInfo);
  OzmVFSNodeFlagsText_s FlagsToText() const; // "UDP ", "TCP ", "TCP_INDIRECT " for the bits set

  OzmVFSNetworkNode *pParent = nullptr;
  int64_t nFormerParentAppID = 0; // the parent's application id when the node was last unlinked
  int32_t nRetryCount = 0;        // failed synchronisations in a row
  int64_t nTimeout = kDefaultTimeout;
  uint32_t uLastSyncNodeInfoID = 0;
  OzmVFSPacketCache *pPacketCache = nullptr; // in the global list; deleted with the node
  // _nOzmAppID is the node's application id, _uNodeInfoID its change counter, _uPacketType the richest
  // packet received from it (1 host packet, 2 full node information).
  OzmVFSNodeInfoPacket oNodeInfo;
  NetworkAddress oTCPAddress; // built from oNodeInfo: declared after it

  NetworkAddress oUDPAddress;
  uint32_t uFlags;
  int64_t nCreated;                 // local time, seconds
  int64_t nLastIndirectContact = 0; // local time, ms

private:
  void UnlinkAt(int32_t i);

  OzmVFSPtrArray_tc<OzmVFSNetworkNode> m_lChildren; // owned
};

class OzmVFSNetwork_c
{
public:
  static constexpr int32_t kDefaultTCPPort = 5850;
  static constexpr int32_t kDefaultUDPPort = 5800;

  static OzmMutexRW &GetLock(); // "OzmVFSNetwork_MutexRW"
  // The root, or null before the communication thread built it and after Shutdown. Read it under the
  // read lock; SetLocalhostNode is called under the write lock.
  static OzmVFSNetworkNode *GetLocalhostNode();
  static void SetLocalhostNode(OzmVFSNetworkNode *pNode);
  // Under the write lock: destroys the tree of the current root, if any, then makes the node the root.
  static void ReplaceLocalhostNode(std::unique_ptr<OzmVFSNetworkNode> pNode);

  static uint32_t GetTopologyCounter();
  static void IncrementTopologyCounter();

  // Adds a configured instance as a child of the localhost node (flags 0, with a packet cache of its
  // own), unless the address does not resolve, is already in the tree or is this instance. Ports of 0
  // or less become 5850 and 5800. The caller holds the write lock; without a localhost node it is fatal.
  static void AddAccessPoint(const char *szHost, const char *szAddress, int32_t nTCPPort, int32_t nUDPPort);

  // Under the write lock: destroys the localhost node with the whole tree and the caches bound to it;
  // then deletes the sockets of the pending-connection list. The caller holds no network lock.
  static void Shutdown();

  // Sockets meant for connects that have not finished; nothing adds to it, so it stays empty.
  static OzmVFSPtrArray_tc<OzmVFSSocket_c> &GetPendingConnections();
  static void ClearPendingConnections(); // deletes each listed socket
};

// Scoped holders of the network lock.
class OzmVFSNetworkReadLock
{
public:
  OzmVFSNetworkReadLock(const char *szFile, int nLine) { OzmVFSNetwork_c::GetLock().LockRead(szFile, nLine); }
  ~OzmVFSNetworkReadLock() { OzmVFSNetwork_c::GetLock().UnlockRead(); }
  OzmVFSNetworkReadLock(const OzmVFSNetworkReadLock &) = delete;
  OzmVFSNetworkReadLock &operator=(const OzmVFSNetworkReadLock &) = delete;
};

class OzmVFSNetworkWriteLock
{
public:
  OzmVFSNetworkWriteLock(const char *szFile, int nLine)
  {
    OzmVFSNetwork_c::GetLock().LockWrite(szFile, nLine);
  }
  ~OzmVFSNetworkWriteLock() { OzmVFSNetwork_c::GetLock().UnlockWrite(); }
  OzmVFSNetworkWriteLock(const OzmVFSNetworkWriteLock &) = delete;
  OzmVFSNetworkWriteLock &operator=(const OzmVFSNetworkWriteLock &) = delete;
};
