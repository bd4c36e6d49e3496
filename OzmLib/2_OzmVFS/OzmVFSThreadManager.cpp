#include "2_OzmVFS/OzmVFSThreadManager.h"

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmMem.h"
#include "2_OzmVFS/OzmVFSMessageThread.h"
#include "2_OzmVFS/OzmVFSPacket.h"

#define OZM_SOURCE "2_OzmVFS\\OzmVFSThreadManager"

namespace {

inline OzmVFSMessageThread_c *ThreadOf(const OzmPtrListNode_s *pNode)
{
  return static_cast<OzmVFSMessageThread_c *>(pNode->pData);
}

} // namespace

OzmVFSThreadManager_c &OzmVFSThreadManager_c::Get()
{
  static OzmVFSThreadManager_c *s_pManager = new OzmVFSThreadManager_c;
  return *s_pManager;
}

OzmVFSThreadManager_c::OzmVFSThreadManager_c() : m_oMutex("OzmVFSThreadManager_c"), m_oRemoved(m_oMutex) {}

OzmVFSMessageThread_c *OzmVFSThreadManager_c::FindLocked(uint64_t uThreadID) const
{
  const int32_t nCount = m_lThreads.GetCount();
  for (int32_t i = 0; i < nCount; ++i)
    if (m_pIndex[i].uThreadID == uThreadID) return m_pIndex[i].pThread;
  return nullptr;
}

bool OzmVFSThreadManager_c::IsRegisteredLocked(const OzmVFSMessageThread_c *pThread) const
{
  const int32_t nCount = m_lThreads.GetCount();
  for (int32_t i = 0; i < nCount; ++i)
    if (m_pIndex[i].pThread == pThread) return true;
  return false;
}

void OzmVFSThreadManager_c::AddThread(OzmVFSMessageThread_c *pThread)
{
  OZM_ASSERT(pThread, OZM_SOURCE);
  OzmScopedLock oLock(m_oMutex, OZM_SOURCE, __LINE__);
  for (OzmPtrListNode_s *pNode = m_lThreads.GetHead(); pNode; pNode = pNode->pNext) {
    OzmVFSMessageThread_c *pOther = ThreadOf(pNode);
    OzmScopedLock oContext(*pOther->GetContextMutex(), OZM_SOURCE, __LINE__);
    pOther->OnThreadAdded(pThread);
  }
  const int32_t nCount = m_lThreads.GetCount();
  if (nCount == m_nIndexCapacity) {
    m_nIndexCapacity = m_nIndexCapacity ? m_nIndexCapacity * 2 : 32;
    m_pIndex = static_cast<IndexEntry_s *>(
        OzmMem_ReAllocFn(m_pIndex, (uint64_t)m_nIndexCapacity * sizeof(IndexEntry_s)));
  }
  m_pIndex[nCount] = {pThread->GetThreadID(), pThread};
  m_lThreads.AddTail(pThread);
  m_uMembership.fetch_add(1, std::memory_order_release);
}

void OzmVFSThreadManager_c::RemoveThread(OzmVFSMessageThread_c *pThread)
{
  if (!pThread) return;
  OzmScopedLock oLock(m_oMutex, OZM_SOURCE, __LINE__);
  for (OzmPtrListNode_s *pNode = m_lThreads.GetHead(); pNode; pNode = pNode->pNext) {
    OzmVFSMessageThread_c *pOther = ThreadOf(pNode);
    if (pOther == pThread) continue;
    OzmScopedLock oContext(*pOther->GetContextMutex(), OZM_SOURCE, __LINE__);
    pOther->OnThreadRemoved(pThread);
  }
  if (m_lThreads.Remove(pThread)) {
    // The same entry as the list's first match: the first of this pointer.
    const int32_t nCount = m_lThreads.GetCount(); // after the removal
    int32_t i = 0;
    while (m_pIndex[i].pThread != pThread)
      ++i;
    for (; i < nCount; ++i)
      m_pIndex[i] = m_pIndex[i + 1];
    // A deferred wake-up must not outlive its thread: a new thread may get the same id.
    if (m_uDeferredWakeID == pThread->GetThreadID() && !FindLocked(m_uDeferredWakeID)) m_uDeferredWakeID = 0;
    m_uMembership.fetch_add(1, std::memory_order_release);
    m_oRemoved.Broadcast();
  }
}

void OzmVFSThreadManager_c::AnnounceThread(OzmVFSMessageThread_c *pThread)
{
  OzmScopedLock oLock(m_oMutex, OZM_SOURCE, __LINE__);
  for (OzmPtrListNode_s *pNode = m_lThreads.GetHead(); pNode; pNode = pNode->pNext) {
    OzmVFSMessageThread_c *pOther = ThreadOf(pNode);
    OzmScopedLock oContext(*pOther->GetContextMutex(), OZM_SOURCE, __LINE__);
    pOther->OnThreadAdded(pThread);
  }
}

OzmVFSMessageThread_c *OzmVFSThreadManager_c::FindThread(uint64_t uThreadID)
{
  OzmScopedLock oLock(m_oMutex, OZM_SOURCE, __LINE__);
  return FindLocked(uThreadID);
}

OzmVFSMessageThread_c *OzmVFSThreadManager_c::FindCurrentThread()
{
  OzmScopedLock oLock(m_oMutex, OZM_SOURCE, __LINE__);
  for (OzmPtrListNode_s *pNode = m_lThreads.GetHead(); pNode; pNode = pNode->pNext)
    if (ThreadOf(pNode)->IsCurrentThread()) return ThreadOf(pNode);
  return nullptr;
}

void OzmVFSThreadManager_c::RequestThreadStop(OzmVFSMessageThread_c *pThread)
{
  OzmScopedLock oContext(*pThread->GetContextMutex(), OZM_SOURCE, __LINE__);
  pThread->RequestStop();
}

void OzmVFSThreadManager_c::RequestTopologyRefresh(OzmVFSMessageThread_c *pExcept)
{
  OzmScopedLock oLock(m_oMutex, OZM_SOURCE, __LINE__);
  for (OzmPtrListNode_s *pNode = m_lThreads.GetHead(); pNode; pNode = pNode->pNext) {
    OzmVFSMessageThread_c *pThread = ThreadOf(pNode);
    if (pThread == pExcept) continue;
    OzmScopedLock oContext(*pThread->GetContextMutex(), OZM_SOURCE, __LINE__);
    pThread->SetFlags(OzmVFSMessageThread_c::kTopologyRefresh);
  }
}

void OzmVFSThreadManager_c::AddContext(OzmVFSThreadContext *pContext)
{
  OzmScopedLock oLock(m_oMutex, OZM_SOURCE, __LINE__);
  m_lContexts.AddTail(pContext);
}

int32_t OzmVFSThreadManager_c::CountThreadsOfKind(int32_t nKind)
{
  OzmScopedLock oLock(m_oMutex, OZM_SOURCE, __LINE__);
  int32_t nCount = 0;
  for (OzmPtrListNode_s *pNode = m_lThreads.GetHead(); pNode; pNode = pNode->pNext)
    if (ThreadOf(pNode)->GetThreadKind() == nKind) ++nCount;
  return nCount;
}

int32_t OzmVFSThreadManager_c::CountThreadsAtLevel(int32_t nLevel)
{
  OzmScopedLock oLock(m_oMutex, OZM_SOURCE, __LINE__);
  int32_t nCount = 0;
  for (OzmPtrListNode_s *pNode = m_lThreads.GetHead(); pNode; pNode = pNode->pNext)
    if (ThreadOf(pNode)->GetStopLevel() >= nLevel) ++nCount;
  return nCount;
}

void OzmVFSThreadManager_c::StopThreadsAtLevel(int32_t nLevel)
{
  OzmScopedLock oLock(m_oMutex, OZM_SOURCE, __LINE__);
  int32_t nCount = 0;
  for (OzmPtrListNode_s *pNode = m_lThreads.GetHead(); pNode; pNode = pNode->pNext) {
    if (ThreadOf(pNode)->GetStopLevel() < nLevel) continue;
    ++nCount;
    RequestThreadStop(ThreadOf(pNode));
  }
  // A thread leaves the list in its last step; every departure wakes this wait, and the 100 ms
  // time-out keeps it polling as well.
  while (nCount > 0) {
    m_oRemoved.TimedWait(100);
    nCount = 0;
    for (OzmPtrListNode_s *pNode = m_lThreads.GetHead(); pNode; pNode = pNode->pNext)
      if (ThreadOf(pNode)->GetStopLevel() >= nLevel) ++nCount;
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Posting

struct OzmVFSThreadManager_c::Wakes_s
{
  // Signalled under the context mutex: a thread that tests for work under it and then waits can
  // not miss the signal (WaitForWork).
  ~Wakes_s()
  {
    for (int32_t i = 0; i < nCount; ++i) {
      OzmScopedLock oContext(*apMutex[i], OZM_SOURCE, __LINE__);
      apCondition[i]->Signal();
    }
  }
  OzmMutex *apMutex[2];
  OzmCondition_c *apCondition[2];
  int32_t nCount = 0;
};

void OzmVFSThreadManager_c::WakeLocked(OzmVFSMessageThread_c *pThread, Wakes_s &rWakes)
{
  // Awake, or already being woken: it looks at its inbox before it sleeps again.
  if (!pThread->ClaimWakeSignal()) return;
  OZM_ASSERT(rWakes.nCount < 2, OZM_SOURCE);
  rWakes.apMutex[rWakes.nCount] = pThread->GetContextMutex();
  rWakes.apCondition[rWakes.nCount] = pThread->GetContextCondition();
  ++rWakes.nCount;
}

void OzmVFSThreadManager_c::FlushDeferredWakeLocked(Wakes_s &rWakes)
{
  if (m_uDeferredWakeID == 0) return;
  OzmVFSMessageThread_c *pThread = FindLocked(m_uDeferredWakeID);
  m_uDeferredWakeID = 0;
  if (pThread && pThread->HasPendingWork()) WakeLocked(pThread, rWakes);
}

void OzmVFSThreadManager_c::DropLocked(OzmVFSPacketWrapper_c *pMessage)
{
  ++m_nDropped;
  // Logged at the first drop and then at every power of two, so a flood stays readable.
  if ((m_nDropped & (m_nDropped - 1)) == 0)
    OzmLog_c::Message(
        5, "OzmLib", "Message for thread %lld released: no thread of this id in this process (%lld so far)\n",
        (long long)pMessage->_oHeader._nTargetOzmThreadID, (long long)m_nDropped);
}

void OzmVFSThreadManager_c::PostMessage(OzmVFSPacketWrapper_c *pMessage, bool isWakeNow,
                                        OzmVFSMessageThread_c *pDefault)
{
  OZM_ASSERT(pMessage, OZM_SOURCE);
  // The poster's reference always passes on, so a message refused here is released here.
  if (OzmVFS_IsShuttingDown()) {
    pMessage->Release();
    return;
  }
  Wakes_s oWakes; // signalled when it goes out of scope, after the manager mutex
  {
    OzmScopedLock oLock(m_oMutex, OZM_SOURCE, __LINE__);
    if (m_nForceWake) isWakeNow = true;
    OzmVFSMessageThread_c *pTarget = FindLocked((uint64_t)pMessage->_oHeader._nTargetOzmThreadID);
    // The default thread (the communication thread) may have stopped since the caller found it.
    if (!pTarget && pDefault && IsRegisteredLocked(pDefault)) pTarget = pDefault;
    if (pTarget) {
      pTarget->Enqueue(pMessage);
      const uint64_t uTarget = pTarget->GetThreadID();
      if (m_uDeferredWakeID == 0) {
        if (isWakeNow)
          WakeLocked(pTarget, oWakes);
        else
          m_uDeferredWakeID = uTarget;
      } else if (m_uDeferredWakeID == uTarget) {
        if (isWakeNow) WakeLocked(pTarget, oWakes);
      } else {
        // Posting moves on: the deferred thread is woken now, once.
        FlushDeferredWakeLocked(oWakes);
        if (isWakeNow)
          WakeLocked(pTarget, oWakes);
        else
          m_uDeferredWakeID = uTarget;
      }
      return;
    }
    DropLocked(pMessage);
  }
  pMessage->Release();
}

void OzmVFSThreadManager_c::FlushDeferredWake()
{
  Wakes_s oWakes;
  OzmScopedLock oLock(m_oMutex, OZM_SOURCE, __LINE__);
  FlushDeferredWakeLocked(oWakes);
}

bool OzmVFSThreadManager_c::HasDeferredWake()
{
  OzmScopedLock oLock(m_oMutex, OZM_SOURCE, __LINE__);
  return m_uDeferredWakeID != 0;
}

void OzmVFSThreadManager_c::SetForceWake(int32_t nForceWake)
{
  OzmScopedLock oLock(m_oMutex, OZM_SOURCE, __LINE__);
  m_nForceWake = nForceWake;
}

int32_t OzmVFSThreadManager_c::GetForceWake()
{
  OzmScopedLock oLock(m_oMutex, OZM_SOURCE, __LINE__);
  return m_nForceWake;
}

int64_t OzmVFSThreadManager_c::GetDroppedMessageCount()
{
  OzmScopedLock oLock(m_oMutex, OZM_SOURCE, __LINE__);
  return m_nDropped;
}
