#include "2_OzmVFS/OzmVFSMessageThread.h"

#include <cstdint>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmMem.h"
#include "2_OzmVFS/OzmVFSPacket.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"
#include "3_Collections/OzmBLOBData.h"

#define OZM_SOURCE "2_OzmVFS\\OzmVFSMessageThread"

namespace {

std::atomic<bool> g_isShuttingDown{false};
std::atomic<OzmVFSMessageThread_c *> g_pCommThread{nullptr};

void ReleaseAll(OzmPtrList &rList)
{
  while (void *pMessage = rList.RemoveHead())
    static_cast<OzmVFSPacketWrapper_c *>(pMessage)->Release();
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

void OzmVFSMessageThread_c::WaitForWork(uint32_t uMilliseconds)
{
  OzmScopedLock oContext(*GetContextMutex(), OZM_SOURCE, __LINE__);
  if (GetContext()->isStopRequested.load()) return;
  // Marked as sleeping before the inbox is tested (under its mutex): a poster that enqueues after the
  // test sees the mark and signals, under the context mutex, which this thread holds until it waits.
  m_nWaitState.store(1, std::memory_order_relaxed);
  if (!HasPendingWork()) GetContextCondition()->TimedWait(uMilliseconds);
  m_nWaitState.store(0, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------------------------------------------
// Framework

bool OzmVFS_SendMessage(int64_t nTargetThreadID, int64_t nTargetObjID, OzmBLOBData_c *pPayload,
                        const void *pReplyContext)
{
  if (OzmVFS_IsShuttingDown()) return true; // nothing is posted any more
  OzmVFSMessageThread_c *pComm = g_pCommThread.load(std::memory_order_acquire);

  // Routes to other instances, and the sender values of this one, come from the communication
  // thread's view of the workgroup. Without it there are none: the target application stays 0 and the
  // sender values 0.
  const int64_t nTargetAppID = 0;
  const int64_t nOwnAppID = 0;

  // The payload is the text with its terminating NUL. A block without room for the NUL is copied,
  // so that nothing past its allocation is ever sent.
  uint64_t nSize = pPayload ? pPayload->GetSize() : 0;
  uint8_t *pSource = nSize ? static_cast<uint8_t *>(pPayload->GetBuffer()) : nullptr;
  if (!pSource) nSize = 0;
  OzmVFSDataPacket *pPacket = new OzmVFSDataPacket;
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
  pPacket->Init(0, 0, nOwnAppID, 0, nOwnAppID, nTargetAppID, nTargetThreadID, nTargetObjID, nOwnAppID, 0,
                pBytes, nSize + 1, pOwner);
  if (pReplyContext) {
    pPacket->_uSubType = eOzmVFSSubType_Reply;
    pPacket->_nArg0 = (int64_t)(intptr_t)pReplyContext;
  }

  OzmVFSPacketWrapper_c *pMessage = new OzmVFSPacketWrapper_c(*pPacket, pPacket);
  pMessage->AddRef();
  OzmVFSThreadManager_c::Get().PostMessage(pMessage, true, pComm);
  return true;
}

bool OzmVFS_IsLocalThread(int64_t nThreadID)
{
  OzmVFSThreadManager_c &rManager = OzmVFSThreadManager_c::Get();
  OzmScopedLock oLock(rManager.GetMutex(), OZM_SOURCE, __LINE__);
  return rManager.FindThread((uint64_t)nThreadID) != nullptr;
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
