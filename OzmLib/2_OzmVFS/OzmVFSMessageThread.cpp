#include "2_OzmVFS/OzmVFSMessageThread.h"

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmMem.h"
#include "2_OzmVFS/OzmVFSNetwork.h"
#include "2_OzmVFS/OzmVFSPacket.h"
#include "2_OzmVFS/OzmVFSPtrArray.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"
#include "3_Collections/OzmBLOBData.h"

#include <time.h>

#include <cstdint>
#include <vector>

#define OZM_SOURCE "2_OzmVFS\\OzmVFSMessageThread"

// Posters write the inbox's mutex record and list together: one cache line.
static_assert(sizeof(OzmMutex) + sizeof(OzmPtrList) <= 64);

namespace {

std::atomic<bool> g_isShuttingDown{false};
std::atomic<OzmVFSMessageThread_c *> g_pCommThread{nullptr};
thread_local uint64_t t_uSendCount = 0;

int64_t SteadyNs()
{
  timespec oNow;
  clock_gettime(CLOCK_MONOTONIC, &oNow);
  return (int64_t)oNow.tv_sec * 1000000000 + oNow.tv_nsec;
}

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

void ReleaseAll(OzmPtrList &rList)
{
  while (void *pMessage = rList.RemoveHead())
    static_cast<OzmVFSPacketWrapper_c *>(pMessage)->Release();
}

// Where an engine thread of the workgroup runs: this process (local) or the instance of nAppID.
struct OzmVFSRoute
{
  uint32_t uLocal; // 1: the thread lives in this process
  int64_t nThreadID;
  int64_t nAppID;
  OzmVFSMessageThread_c *pThread; // the registered thread of a local route, else null
};

// Rebuilt from the localhost node's tree whenever the network's topology counter moved; the sender
// values of outgoing packets come with it. Lock order: this mutex, then the registry's, then the
// network read lock.
struct RouteTable_s
{
  ~RouteTable_s() { Clear(); }
  void Clear()
  {
    for (OzmVFSRoute *pRoute : lRoutes)
      OzmMem_FreeFn(pRoute);
    lRoutes.Clear();
  }
  void Add(uint32_t uLocal, int64_t nThreadID, int64_t nAppID, OzmVFSMessageThread_c *pThread)
  {
    OzmVFSRoute *pRoute = static_cast<OzmVFSRoute *>(OzmMem_MallocFn(sizeof(OzmVFSRoute)));
    *pRoute = {uLocal, nThreadID, nAppID, pThread};
    lRoutes.Push(pRoute);
  }
  // Depth first below the localhost node, without recursion: one remote route per published thread.
  void AddRemote(const OzmVFSNetworkNode &rNode)
  {
    std::vector<const OzmVFSNetworkNode *> lPending;
    for (int32_t i = rNode.GetChildCount() - 1; i >= 0; --i)
      lPending.push_back(rNode.GetChild(i));
    while (!lPending.empty()) {
      const OzmVFSNetworkNode &rChild = *lPending.back();
      lPending.pop_back();
      const OzmVFSNodeInfoPacket &rInfo = rChild.oNodeInfo;
      for (uint32_t t = 0; t < rInfo._nThreadCount && t < kOzmVFSPacket_MaxThreads; ++t)
        Add(0, rInfo._anThreadID[t], rChild.GetAppID(), nullptr);
      for (int32_t i = rChild.GetChildCount() - 1; i >= 0; --i)
        lPending.push_back(rChild.GetChild(i));
    }
  }

  OzmMutex oMutex{"OzmVFSRouteTable"};
  OzmVFSPtrArray_tc<OzmVFSRoute> lRoutes;
  std::atomic<uint32_t> uTopology{UINT32_MAX};
  uint8_t uInstance = 0;
  uint8_t uNetworkID = 0;
  int64_t nAppID = 0;
  uint32_t uNodeInfoID = 0;
};

RouteTable_s &Routes()
{
  static RouteTable_s *s_pTable = new RouteTable_s; // never destroyed: senders may run late
  return *s_pTable;
}

void RebuildRoutesLocked(RouteTable_s &rTable, uint32_t uTopology)
{
  rTable.uTopology.store(uTopology, std::memory_order_relaxed);
  rTable.Clear();
  OzmVFSThreadManager_c &rManager = OzmVFSThreadManager_c::Get();
  OzmScopedLock oRegistry(rManager.GetMutex(), OZM_SOURCE, __LINE__);
  OzmVFSNetworkReadLock oNetwork(OZM_SOURCE, __LINE__);
  const OzmVFSNetworkNode *pLocal = OzmVFSNetwork_c::GetLocalhostNode();
  if (!pLocal) {
    rTable.uInstance = rTable.uNetworkID = 0;
    rTable.nAppID = 0;
    rTable.uNodeInfoID = 0;
    return;
  }
  const OzmVFSNodeInfoPacket &rInfo = pLocal->oNodeInfo;
  rTable.uInstance = rInfo._uInstance;
  rTable.uNetworkID = rInfo._uNetworkID;
  rTable.nAppID = rInfo._nOzmAppID;
  rTable.uNodeInfoID = rInfo._uNodeInfoID;
  for (uint32_t t = 0; t < rInfo._nThreadCount && t < kOzmVFSPacket_MaxThreads; ++t)
    rTable.Add(1, rInfo._anThreadID[t], rInfo._nOzmAppID,
               rManager.FindThread((uint64_t)rInfo._anThreadID[t]));
  rTable.AddRemote(*pLocal);
}

} // namespace

OzmVFSMessageThread_c::OzmVFSMessageThread_c(OzmVFSThreadContext *pContext, uint64_t uThreadID)
    : OzmVFSThread_c(pContext, uThreadID), m_oInboxMutex("OzmMutexMessageList"), m_uFlags(0)
{}

OzmVFSMessageThread_c::~OzmVFSMessageThread_c()
{
  // Only a thread that never ran still holds messages here; OnThreadStop releases them otherwise.
  ReleaseQueued();
}

void OzmVFSMessageThread_c::ReleaseQueued()
{
  OzmPtrList lLeft;
  {
    OzmScopedLock oLock(m_oInboxMutex, OZM_SOURCE, __LINE__);
    m_lInbox.Swap(lLeft);
  }
  ReleaseAll(m_lDraining);
  m_nDraining.store(0, std::memory_order_relaxed);
  ReleaseAll(lLeft);
}

void OzmVFSMessageThread_c::OnThreadStart()
{
  MarkCurrentThreadAsOwn(); // an adopted thread starts here, on the thread that adopts it
  OzmVFSThreadManager_c &rManager = OzmVFSThreadManager_c::Get();
  {
    OzmScopedLock oLock(rManager.GetMutex(), OZM_SOURCE, __LINE__);
    rManager.AddThread(this);
  }
  OzmLog_c::Message(2, "OzmLib", "Starting %s\n", GetName());
}

void OzmVFSMessageThread_c::OnThreadStop()
{
  OzmLog_c::Message(2, "OzmLib", "Stopping %s\n", GetName());
  OzmVFSThreadManager_c &rManager = OzmVFSThreadManager_c::Get();
  {
    OzmScopedLock oLock(rManager.GetMutex(), OZM_SOURCE, __LINE__);
    rManager.RemoveThread(this);
  }
  // No post reaches this inbox any more; what is left is released outside the lock.
  ReleaseQueued();
}

int32_t OzmVFSMessageThread_c::Enqueue(OzmVFSPacketWrapper_c *pMessage)
{
  OzmScopedLock oLock(m_oInboxMutex, OZM_SOURCE, __LINE__);
  m_lInbox.AddTail(pMessage);
  return m_lInbox.GetCount();
}

void OzmVFSMessageThread_c::ProcessMessages()
{
  if (m_uFlags.load(std::memory_order_relaxed) & kTopologyRefresh) {
    {
      OzmScopedLock oContext(*GetContextMutex(), OZM_SOURCE, __LINE__);
      m_uFlags.store(0, std::memory_order_relaxed);
    }
    OnTopologyChanged();
  }
  for (;;) {
    // The inbox is taken as a whole, so posters meet its lock once per batch instead of once per
    // message; the nodes go back to it with the next swap.
    if (m_lDraining.IsEmpty()) {
      // An empty inbox is seen without its lock, so that an idle look does not take the lock's line
      // away from the posters. Whoever posted before this call and told this thread so is seen.
      if (m_lInbox.GetCountUnlocked() == 0) return;
      m_oInboxMutex.Lock(OZM_SOURCE, __LINE__);
      m_lInbox.Swap(m_lDraining);
      m_nDraining.store(m_lDraining.GetCount(), std::memory_order_relaxed);
      m_oInboxMutex.Unlock();
      if (m_lDraining.IsEmpty()) return;
    }
    void *pMessage = m_lDraining.RemoveHead();
    m_nDraining.store(m_lDraining.GetCount(), std::memory_order_relaxed);
    HandleMessage(static_cast<OzmVFSPacketWrapper_c *>(pMessage));
  }
}

int32_t OzmVFSMessageThread_c::GetInboxCount()
{
  OzmScopedLock oLock(m_oInboxMutex, OZM_SOURCE, __LINE__);
  return m_lInbox.GetCount() + m_nDraining.load(std::memory_order_relaxed);
}

bool OzmVFSMessageThread_c::HasPendingWork()
{
  if (m_uFlags.load(std::memory_order_relaxed) != 0) return true;
  return GetInboxCount() != 0;
}

void OzmVFSMessageThread_c::SetFlags(uint32_t uFlags)
{
  m_uFlags.fetch_or(uFlags, std::memory_order_relaxed);
}

bool OzmVFSMessageThread_c::ClaimWakeSignal()
{
  int32_t nState = m_nWaitState.load(std::memory_order_relaxed);
  for (;;) {
    int32_t nNext;
    switch (nState) {
    case eWait_Never:
      return true;
    case eWait_Awake:
    case eWait_Watching:
      nNext = eWait_Called;
      break;
    case eWait_Asleep:
      nNext = eWait_AsleepSignalled;
      break;
    default: // signalled or called already
      return false;
    }
    // Posts change the state under the registry mutex, the thread without it: a failed exchange
    // means the thread moved on, and the state is looked at again.
    if (m_nWaitState.compare_exchange_weak(nState, nNext, std::memory_order_relaxed))
      return nNext == eWait_AsleepSignalled;
  }
}

bool OzmVFSMessageThread_c::WatchForCall()
{
  // Long enough to cover the gaps of a busy sender, short enough to cost nothing when traffic stops.
  constexpr int64_t kWatchNs = 20000;
  // From Awake or Called; the first time from Never, when a post may have signalled nobody.
  const int32_t nBefore = m_nWaitState.exchange(eWait_Watching);
  bool isCalled = nBefore == eWait_Called || (nBefore == eWait_Never && m_lInbox.GetCountUnlocked() != 0);
  const int64_t nStart = isCalled ? 0 : SteadyNs();
  for (uint32_t i = 1; !isCalled; ++i) {
    if (m_nWaitState.load(std::memory_order_relaxed) != eWait_Watching ||
        m_uFlags.load(std::memory_order_relaxed) != 0 ||
        GetContext()->isStopRequested.load(std::memory_order_relaxed))
      isCalled = true;
    else if ((i & 31) == 0 && SteadyNs() - nStart > kWatchNs)
      return false; // still Watching; the sleep below takes over
    else
      CpuRelax();
  }
  m_nWaitState.store(eWait_Awake, std::memory_order_relaxed);
  return true;
}

void OzmVFSMessageThread_c::WaitForWork(uint32_t uMilliseconds)
{
  if (uMilliseconds > 0 && WatchForCall()) return;
  OzmScopedLock oContext(*GetContextMutex(), OZM_SOURCE, __LINE__);
  if (GetContext()->isStopRequested.load()) {
    m_nWaitState.store(eWait_Awake, std::memory_order_relaxed);
    return;
  }
  // Marked as sleeping before the inbox is tested (under its mutex): a poster that enqueues after the
  // test sees the mark and signals, under the context mutex, which this thread holds until it waits.
  // A post that called the watch before the mark has queued its message before: the test sees it.
  m_nWaitState.store(eWait_Asleep, std::memory_order_relaxed);
  if (!HasPendingWork()) GetContextCondition()->TimedWait(uMilliseconds);
  m_nWaitState.store(eWait_Awake, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------------------------------------------
// Framework

bool OzmVFS_SendMessage(int64_t nTargetThreadID, int64_t nTargetObjID, OzmBLOBData_c *pPayload,
                        const void *pReplyContext)
{
  ++t_uSendCount;
  if (OzmVFS_IsShuttingDown()) return true; // nothing is posted any more
  OzmVFSMessageThread_c *pComm = g_pCommThread.load(std::memory_order_acquire);

  // Routes to other instances, and the sender values of this one, come from the communication
  // thread's view of the workgroup. Without it there are none: the target application stays 0 and the
  // sender values 0.
  int64_t nTargetAppID = 0;
  int64_t nOwnAppID = 0;
  uint8_t uInstance = 0, uNetworkID = 0;
  uint32_t uNodeInfoID = 0;
  if (pComm) {
    RouteTable_s &rTable = Routes();
    const uint32_t uTopology = OzmVFSNetwork_c::GetTopologyCounter();
    OzmScopedLock oLock(rTable.oMutex, OZM_SOURCE, __LINE__);
    if (uTopology != rTable.uTopology.load(std::memory_order_relaxed)) RebuildRoutesLocked(rTable, uTopology);
    for (const OzmVFSRoute *pRoute : rTable.lRoutes)
      if (pRoute->nThreadID == nTargetThreadID) {
        nTargetAppID = pRoute->nAppID;
        break;
      }
    nOwnAppID = rTable.nAppID;
    uInstance = rTable.uInstance;
    uNetworkID = rTable.uNetworkID;
    uNodeInfoID = rTable.uNodeInfoID;
  }

  // The payload is the text with its terminating NUL. A block without room for the NUL is copied,
  // so that nothing past its allocation is ever sent.
  uint64_t nSize = pPayload ? pPayload->GetSize() : 0;
  uint8_t *pSource = nSize ? static_cast<uint8_t *>(pPayload->GetBuffer()) : nullptr;
  if (!pSource) nSize = 0;
  // The wrapper and the record come in one recycled block.
  OzmVFSDataMessage_c *pMessage = new OzmVFSDataMessage_c;
  OzmVFSDataPacket &rPacket = pMessage->Record();
  uint8_t *pBytes;
  OzmBLOBData_c *pOwner = nullptr;
  if (pSource && pPayload->GetAllocatedSize() > nSize) {
    pPayload->AddRef();
    pOwner = pPayload;
    pBytes = pSource;
  } else {
    pBytes = static_cast<uint8_t *>(OzmMem_MallocFn(nSize + 1));
    if (nSize) OzmMem_Copy(pBytes, pSource, (int64_t)nSize);
    pBytes[nSize] = 0;
  }
  rPacket.Init(uInstance, uNetworkID, nOwnAppID, uNodeInfoID, nOwnAppID, nTargetAppID, nTargetThreadID,
               nTargetObjID, nOwnAppID, 0, pBytes, nSize + 1, pOwner);
  if (pReplyContext) {
    rPacket._uSubType = eOzmVFSSubType_Reply;
    rPacket._nArg0 = (int64_t)(intptr_t)pReplyContext;
  }
  pMessage->Seal();
  pMessage->AddRef();
  OzmVFSThreadManager_c::Get().PostMessage(pMessage, true, pComm);
  return true;
}

uint64_t OzmVFS_GetSendCount()
{
  return t_uSendCount;
}

bool OzmVFS_IsLocalThread(int64_t nThreadID)
{
  // The calling thread's last answer stands while no thread has joined or left: posters ask about the
  // same few threads again and again.
  struct Last_s
  {
    int64_t nThreadID;
    uint32_t uStamp;
    bool isLocal;
    bool isSet;
  };
  static thread_local Last_s t_oLast{};
  OzmVFSThreadManager_c &rManager = OzmVFSThreadManager_c::Get();
  if (t_oLast.isSet && t_oLast.nThreadID == nThreadID && t_oLast.uStamp == rManager.GetMembershipStamp())
    return t_oLast.isLocal;
  OzmScopedLock oLock(rManager.GetMutex(), OZM_SOURCE, __LINE__);
  const bool isLocal = rManager.FindThread((uint64_t)nThreadID) != nullptr;
  t_oLast = {nThreadID, rManager.GetMembershipStamp(), isLocal, true};
  return isLocal;
}

void OzmVFS_FreeRouteTable()
{
  RouteTable_s &rTable = Routes();
  OzmScopedLock oLock(rTable.oMutex, OZM_SOURCE, __LINE__);
  rTable.Clear();
  // A later network may show the same topology counter: only a value no counter had forces the rebuild.
  rTable.uTopology.store(UINT32_MAX, std::memory_order_relaxed);
  rTable.uInstance = rTable.uNetworkID = 0;
  rTable.nAppID = 0;
  rTable.uNodeInfoID = 0;
}

bool OzmVFS_IsShuttingDown()
{
  return g_isShuttingDown.load(std::memory_order_acquire);
}

void OzmVFS_SetShuttingDown()
{
  g_isShuttingDown.store(true, std::memory_order_release);
}

void OzmVFS_SetCommThread(OzmVFSMessageThread_c *pThread)
{
  g_pCommThread.store(pThread, std::memory_order_release);
}

OzmVFSMessageThread_c *OzmVFS_GetCommThread()
{
  return g_pCommThread.load(std::memory_order_acquire);
}
