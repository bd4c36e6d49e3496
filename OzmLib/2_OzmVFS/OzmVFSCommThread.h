#pragma once
// The communication thread ("Network thread", engine thread id 100): the one thread of an instance that
// owns sockets. It listens on TCP 5850 + n and UDP 5800 + n for the first free instance number n (0 to 9),
// keeps the tree of known instances up to date with a periodic synchronisation, and carries packets:
// packets that local threads post to it go towards their target instance, packets that arrive are
// handled here (system, host and node-information packets), forwarded to another instance or posted to
// the local target thread. One readiness wait (poll) serves every socket, however many there are; a
// loopback socket pair lets posting threads wake it.
//
// The thread always exists from start-up on. It owns sockets only when the boot key
// Kavra_EnableNetworking is on; otherwise it keeps the instance's node information and waits on its
// condition. Networking can go from on to off during the run (a failed loopback pair), never back.
//
// Everything that arrives is checked before it is used: stream packets by the packet caches (header as
// soon as it is in, the whole packet when complete), datagrams as whole host packets of 192 bytes.
// Packets of another network id are refused, and so is every packet that claims to come from this
// instance. Refusals are logged (throttled), never fatal.
//
// Peers are not trusted with resources either (OzmVFSCommLimits_s): connections are capped per remote
// address and in total, connections that idle or crawl are closed, payloads still arriving share one
// memory budget, held receipts expire, and the node tree is capped per peer, in size and in depth. A
// failing accept pauses the listeners only; datagrams and connections go on being served. An instance
// that a packet names is only connected to when its address is numeric (no name lookup happens for a
// peer's text), lies in an accepted network and uses an instance port, as the configured access points
// do; a datagram must come from the address its host block names.
//
// Threads: sockets, packet caches and nodes are used by this thread only. It changes the node tree only
// under the network write lock and reads the localhost node's information, which registering threads
// change, under the read lock. Other threads reach it through its inbox and the wake hook.

#include "2_OzmVFS/OzmPtrList.h"
#include "2_OzmVFS/OzmVFSMessageThread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class NetworkAddress;
class OzmVFSNetworkNode;
class OzmVFSPacketCache;
class OzmVFSPacketWrapper_c;
class OzmVFSSocket_c;
struct OzmVFSHostPacket;
struct OzmVFSNodeInfoPacket;
struct OzmVFSPacket;
struct pollfd;

// Limits and time-outs of the communication thread; each is the boot key Kavra_<name> when that is set to
// a positive number. Tests lower them.
struct OzmVFSCommLimits_s
{
  int32_t nMaxConnections = 256;       // NetMaxConnections: connections to other instances, in and out
  int32_t nMaxConnectionsPerPeer = 32; // NetMaxConnectionsPerPeer: of them, with one remote address (a
                                       // host's ten instances, both ways, while double connections go)
  int32_t nIdleSeconds = 120;          // NetIdleTimeout: a connection that no node stands for, silent
  int32_t nPacketSeconds = 30;         // NetPacketTimeout: a packet that started arriving must be in by
  int32_t nMinBytesPerSecond = 16384;  // NetMinReceiveRate: then, plus its size at this rate
  int64_t nReceiveBudget = 1ll << 30;  // NetReceiveBudget: bytes of payloads still arriving, process-wide
  int32_t nHeldSeconds = 300;          // NetHeldTimeout: held receipts and replies without their pair
  int32_t nMaxNodes = 1024;            // NetMaxNodes: nodes of the tree
  int32_t nMaxNodesPerPeer = 64;       // NetMaxNodesPerPeer: nodes reached through one directly known node
  int32_t nMaxDepth = 8;               // NetMaxDepth: levels below the localhost node
  int32_t nAcceptPauseMs = 200;        // NetAcceptPause: listeners rest this long after accept failed

  void Load(); // from the boot configuration
};

// An IPv4 network (network byte order) whose instances may announce themselves.
struct OzmVFSNetworkRange_s
{
  uint32_t uAddress;
  uint32_t uMask;
};

class OzmVFSCommThread_c : public OzmVFSMessageThread_c
{
public:
  static constexpr uint64_t kThreadID = 100;
  static constexpr int32_t kInstanceCount = 10; // port slots 0 to 9
  static constexpr int32_t kTCPBasePort = 5850;
  static constexpr int32_t kUDPBasePort = 5800;
  static constexpr int64_t kSyncIntervalSeconds = 10;
  static constexpr int64_t kUnroutableSeconds = 300; // a packet without route waits this long
  static constexpr int32_t kMaxSyncRetries = 3;
  static constexpr int32_t kSelectTimeoutMs = 5010;

  // Reads the boot configuration; with networking on binds the listening and datagram sockets and the
  // loopback wake-up pair; builds the localhost node and, with networking on, the access points of the
  // other nine port slots of this host. Exhausting all ten port slots is fatal.
  explicit OzmVFSCommThread_c(OzmVFSThreadContext *pContext);
  ~OzmVFSCommThread_c() override;

  void OnThreadStart() override; // wake hook (networking on), registration
  void Run() override;           // one cycle; blocks at most about 5 s (1 s with networking off)
  void OnThreadStop() override;
  void RequestStop() override; // also clears the process-wide pointer
  const char *GetName() override { return "Network thread"; }
  // A packet posted by a local thread for another instance; parked while no route is known.
  void HandleMessage(OzmVFSPacketWrapper_c *pMessage) override;
  // Publish or withdraw a thread in the localhost node's information (called by the registry).
  void OnThreadAdded(OzmVFSMessageThread_c *pThread) override;
  void OnThreadRemoved(OzmVFSMessageThread_c *pThread) override;

  bool IsNetworkingOn() const { return m_isNetworkingOn.load(std::memory_order_acquire) != 0; }
  uint8_t GetInstanceNumber() const { return m_uInstance; }
  uint8_t GetNetworkID() const { return m_uNetworkID; }
  int64_t GetAppID() const { return m_nAppID; }
  OzmVFSNetworkNode *GetLocalhostNode() const { return m_pLocalhostNode; }

  // --- Transport and protocol: communication thread only (or on an object that was never started). ---

  // Queues the packet (the caller's reference passes on) on the node's connection, connecting first when
  // there is none, and writes what the socket takes. False when the packet could not be queued or the
  // write failed; the packet is then released or left to the failing connection.
  bool SendToNode(OzmVFSNetworkNode *pNode, OzmVFSPacketWrapper_c *pPacket);
  // Answers and forwarded packets: to the target's node, or the nearest directly connected node above it.
  void RouteToTarget(OzmVFSPacketWrapper_c *pPacket);
  // A broken connection: the nodes reached through it are re-routed or dropped, the cache deleted.
  void HandleCacheFailure(OzmVFSPacketCache *pCache);
  // Re-routes the node through another instance that reaches it, or destroys it with its subtree. The
  // caller holds the network write lock.
  void HandleNodeFailure(OzmVFSNetworkNode *pNode, const char *szText);

  // Every received packet (the caller's reference passes on), with the connection it came on or null for
  // a datagram: -1 dropped, 0 handled, 1 handled and the connection pCache was dropped as a duplicate.
  int32_t Dispatch(OzmVFSPacketWrapper_c *pPacket, OzmVFSPacketCache *pCache);
  // What a cycle does with a packet that a connection completed (the caller's reference passes on): one
  // that is being forwarded is released (0), one of another network is refused (-2: the cycle serves no
  // further connection), anything else goes to Dispatch, whose result is answered.
  int32_t TakeArrivedPacket(OzmVFSPacketWrapper_c *pPacket, OzmVFSPacketCache *pCache);
  // What a cycle does with a datagram of nLength bytes from uSource (IPv4, network byte order): a
  // well-formed host packet of this network from another instance, sent from the address it names within
  // an accepted network, goes to Dispatch; anything else is refused (and the refusal logged, throttled).
  void TakeDatagram(const void *pBytes, int64_t nLength, uint32_t uSource = 0x0100007Fu);
  // Host packets to the children of the node whose information is stale or unknown, then the same for
  // every node below; children that stay silent too long are given up.
  void Synchronise(OzmVFSNetworkNode *pNode);
  void SynchroniseChildren(OzmVFSNetworkNode *pNode); // the host packets to the node's own children
  // Parked packets: re-posted once their target thread is published (after a change), released after
  // kUnroutableSeconds.
  void RetryUnroutable(bool isChanged);
  int32_t GetUnroutableCount() const { return m_lUnroutable.GetCount(); }

  // The clock of the current cycle (local time); Run takes it at the start of every cycle.
  void SetNow(int64_t nNowMs);
  int64_t GetNowMs() const { return m_nNowMs; }
  void ForceSynchronise() { m_nLastSync = 0; }

  const OzmVFSCommLimits_s &GetLimits() const { return m_oLimits; }
  // Networks whose instances may announce themselves: the boot key Kavra_NetAnnounceNetworks
  // ("a.b.c.d/bits" items split at ','), else the networks of the interfaces whose network holds a bound
  // device's address (a /24 when none does).
  const std::vector<OzmVFSNetworkRange_s> &GetAnnounceNetworks() const { return m_lAnnounceNetworks; }
  // What a packet tells of another instance, before any node is made of it or any connection opened to
  // it: a numeric address in an accepted network (no name lookup) and an instance TCP port.
  bool IsAcceptablePeerAddress(const OzmVFSHostPacket &rHost);
  // Closes connections past their time-outs and expires held packets; Run does it about once a second.
  void EnforceTimeouts();

private:
  struct Watched_s // a cache and the socket it had when the wait was built
  {
    OzmVFSPacketCache *pCache;
    OzmVFSSocket_c *pSocket;
    int32_t iPoll;
  };

  void SetUpNetworking();
  bool SetUpWakePair();
  void BuildLocalhostNode();
  void DropSockets();
  void CloseWakePair(); // client, server, listener
  void TurnNetworkingOff();

  bool IsStopRequested() const;
  void OnWakeSignal();
  friend void OzmVFSCommThread_WakeHook(void *);

  // Cycle parts; false ends the cycle.
  void RunCycle();
  bool BuildPollSet(); // m_lPoll and m_lWatched
  short GetReady(int32_t iPoll) const;
  void AcceptConnections();
  bool IsConnectionAllowed(uint32_t uPeer); // the connection caps; logs a refusal (throttled)
  void ReadDatagrams();
  void ReadWakeUps();
  bool ServeCaches();
  void LoadAnnounceNetworks();
  bool IsInAnnounceNetwork(uint32_t uAddress) const;
  bool IsNodeAllowed(const OzmVFSNetworkNode *pParent); // the node caps; logs a refusal (throttled)
  void OnConnectCompleted(OzmVFSPacketCache *pCache);
  void ForwardWhileArriving(OzmVFSPacketCache *pCache);
  bool IsOwnNetwork(const OzmVFSPacket &rHeader);
  static bool IsLogged(int64_t &rnCount); // throttles a refusal log

  // Protocol parts.
  void HandleSystemPacket(OzmVFSNetworkNode *pSender, OzmVFSNetworkNode *pOrigin,
                          OzmVFSPacketWrapper_c *pPacket);
  void HandleHostPacket(OzmVFSNetworkNode *pSender, OzmVFSNetworkNode *pOrigin,
                        OzmVFSPacketWrapper_c *pPacket, OzmVFSPacketCache *pCache);
  void HandleNodeInfo(OzmVFSNetworkNode *pSender, OzmVFSNetworkNode *pOrigin, OzmVFSPacketWrapper_c *pPacket,
                      OzmVFSPacketCache *pCache);
  int32_t ResolveDoubleConnection(OzmVFSNetworkNode *pSender, OzmVFSPacketCache *&rpCache);
  OzmVFSNetworkNode *NewPeerNode(const OzmVFSNodeInfoPacket &rInfo, OzmVFSPacketCache *pCache,
                                 const char *szBugText);
  void AddIndirectNode(OzmVFSNetworkNode *pSender, const OzmVFSNodeInfoPacket &rInfo);
  void MakeDirect(OzmVFSNetworkNode *pNode);
  OzmVFSNetworkNode *FindNode(int64_t nAppID) const;

  // Packets built from the localhost node's information, addressed to nTargetAppID, thread 100.
  OzmVFSPacketWrapper_c *NewHostPacket(uint16_t uSubType, int64_t nTargetAppID);
  OzmVFSPacketWrapper_c *NewNodeInfoPacket(int64_t nTargetAppID);
  void SetSender(OzmVFSPacketWrapper_c *pPacket);
  uint32_t GetLocalhostNodeInfoID() const;
  void BumpLocalhostNodeInfoID(); // the caller holds the write lock

  std::vector<std::unique_ptr<OzmVFSSocket_c>> m_lListeners;
  std::vector<std::unique_ptr<OzmVFSSocket_c>> m_lDatagrams;
  std::unique_ptr<OzmVFSSocket_c> m_pWakeClient; // blocking; written by posting threads
  std::unique_ptr<OzmVFSSocket_c> m_pWakeListener;
  std::unique_ptr<OzmVFSSocket_c> m_pWakeServer;
  std::unique_ptr<NetworkAddress> m_pBroadcastAddress; // kept for datagrams, never sent to
  OzmVFSNetworkNode *m_pLocalhostNode = nullptr;       // owned by OzmVFSNetwork_c

  uint8_t m_uInstance = 0;
  uint8_t m_uNetworkID = 0;
  int64_t m_nAppID = 0;
  char m_szHostName[256] = "localhost"; // published in the host block
  char m_szAddress[20] = "127.0.0.1";
  int32_t m_nTCPPort = kTCPBasePort;
  int32_t m_nUDPPort = kUDPBasePort;

  OzmPtrList m_lUnroutable; // OzmVFSPacketWrapper_c *, parked for lack of a route
  int64_t m_nNow = 0;       // seconds, local time, taken at the start of every cycle
  int64_t m_nNowMs = 0;
  int64_t m_nLastSync = 0; // seconds; 0 forces a synchronisation
  int32_t m_nChildrenSeen = 0;
  uint32_t m_uNodeInfoSeen = 0;
  int64_t m_anForeignRefusals[256] = {}; // packets of another network, by network id
  int64_t m_nDatagramRefusals = 0;

  std::atomic<uint8_t> m_isWaitingInSelect{0};
  std::atomic<uint8_t> m_isNetworkingOn{0};
  std::atomic<bool> m_isWakePending{false}; // a wake-up byte is on its way
  bool m_isHookInstalled = false;

  OzmVFSCommLimits_s m_oLimits;
  std::vector<OzmVFSNetworkRange_s> m_lAnnounceNetworks;
  std::vector<pollfd> m_lPoll;                                            // the current readiness wait
  std::vector<Watched_s> m_lWatched;                                      // the caches in it
  std::unordered_map<const OzmVFSPacketCache *, int32_t> m_oWatchedIndex; // into m_lWatched
  int32_t m_iFirstDatagram = 0, m_iWakeServer = -1; // entries of m_lPoll; listeners first
  int64_t m_nAcceptPausedUntilMs = 0;
  int64_t m_nLastTimeoutCheckMs = 0;
  int64_t m_nConnectionRefusals = 0;
  int64_t m_nAcceptFailures = 0;
  int64_t m_nNodeRefusals = 0;
  int64_t m_nDuplicateRefusals = 0;
  int64_t m_nAddressRefusals = 0;
};

// Called once by the engine's start-up, after the boot configuration and the socket library: creates,
// starts and waits for the communication thread. Does nothing while one exists. A thread that recorded
// an error while it was built is fatal.
void OzmVFSCommThread_Create();
// The communication thread; null before creation and once it was asked to stop.
OzmVFSCommThread_c *OzmVFSCommThread_Get();
// The context of the last communication thread created (null before), for waiting on its end.
OzmVFSThreadContext *OzmVFSCommThread_GetContext();
