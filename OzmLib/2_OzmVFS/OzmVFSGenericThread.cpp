#include "2_OzmVFS/OzmVFSGenericThread.h"

#include <cstring>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "2_OzmVFS/OzmVFSNetwork.h"
#include "2_OzmVFS/OzmVFSPacket.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"
#include "2_OzmVFS/OzmWorkgroupInfo.h"

#define OZM_SOURCE "2_OzmVFS\\OzmVFSGenericThread"

namespace {

OzmVFSGenericThreadHooks_s g_oHooks{};
bool g_isRequired = false; // written by the foundation's start-up and shut-down only
std::atomic<int32_t> g_nLiveCount{0};
std::atomic<uint32_t> g_uSleepTimeout{10000};

constexpr uint64_t kCommThreadID = 100;

// The pong for a ping, straight into the communication thread's inbox.
void AnswerPing(const OzmVFSPacket &rPing)
{
  OzmVFSMessageThread_c *pComm = OzmVFS_GetCommThread();
  if (!pComm) return;
  int64_t nOwnAppID = 0;
  {
    OzmVFSNetworkReadLock oLock(OZM_SOURCE, __LINE__);
    if (const OzmVFSNetworkNode *pLocal = OzmVFSNetwork_c::GetLocalhostNode()) nOwnAppID = pLocal->GetAppID();
  }
  OzmVFSPacket oPong = rPing;
  oPong._uSubType = eOzmVFSSubType_PingAnswer;
  oPong._uSequence = 0;
  oPong.SetAddresses(nOwnAppID, nOwnAppID, rPing._nOzmAppID, (int64_t)kCommThreadID, 0, 0, 0, rPing._nArg0);
  OzmVFSPacketWrapper_c *pPong = new OzmVFSPacketWrapper_c(oPong, nullptr);
  pPong->AddRef();
  pComm->Enqueue(pPong);
  OzmScopedLock oContext(*pComm->GetContextMutex(), OZM_SOURCE, __LINE__);
  pComm->GetContextCondition()->Signal();
}

// The first entry of the table that is not set, or null.
const char *FindMissingHook(const OzmVFSGenericThreadHooks_s &r)
{
  const struct
  {
    const char *szName;
    bool isSet;
  } lEntries[] = {
      {"pfnCreateRelayTable", r.pfnCreateRelayTable != nullptr},
      {"pfnReleaseRelayTable", r.pfnReleaseRelayTable != nullptr},
      {"pfnRefreshWorkgroupObjects", r.pfnRefreshWorkgroupObjects != nullptr},
      {"pfnFindThreadObject", r.pfnFindThreadObject != nullptr},
      {"pfnCreateInbox", r.pfnCreateInbox != nullptr},
      {"pfnFlushInbox", r.pfnFlushInbox != nullptr},
      {"pfnQueueText", r.pfnQueueText != nullptr},
      {"pfnTakeLocalObject", r.pfnTakeLocalObject != nullptr},
      {"pfnCreateObjectTable", r.pfnCreateObjectTable != nullptr},
      {"pfnDestroyObjectTable", r.pfnDestroyObjectTable != nullptr},
      {"pfnCreateSpareObject", r.pfnCreateSpareObject != nullptr},
      {"pfnCreateWorkerObject", r.pfnCreateWorkerObject != nullptr},
      {"pfnDeleteWorkgroupObject", r.pfnDeleteWorkgroupObject != nullptr},
      {"pfnReleaseInboxEvents", r.pfnReleaseInboxEvents != nullptr},
      {"pfnSetMainThreadID", r.pfnSetMainThreadID != nullptr},
      {"pfnIsAsyncHandlingOn", r.pfnIsAsyncHandlingOn != nullptr},
      {"pfnSetInWorkerHandoff", r.pfnSetInWorkerHandoff != nullptr},
      {"pfnNotifyThreadsDeleted", r.pfnNotifyThreadsDeleted != nullptr},
      {"pfnGetAppText", r.pfnGetAppText != nullptr},
  };
  static_assert(sizeof(OzmVFSGenericThreadHooks_s) == 19 * sizeof(void (*)()), "every entry is checked");
  for (const auto &e : lEntries)
    if (!e.isSet) return e.szName;
  return nullptr;
}

void CheckComplete(const OzmVFSGenericThreadHooks_s &r)
{
  if (const char *szMissing = FindMissingHook(r))
    OZM_ERROR(OZM_SOURCE, "The object layer's thread hook %s is missing", szMissing);
}

} // namespace

void OzmVFSGenericThread_SetHooks(const OzmVFSGenericThreadHooks_s *pHooks)
{
  const OzmVFSGenericThreadHooks_s oHooks = pHooks ? *pHooks : OzmVFSGenericThreadHooks_s{};
  if (g_isRequired) CheckComplete(oHooks);
  g_oHooks = oHooks;
}

void OzmVFSGenericThread_RequireHooks(bool isRequired)
{
  if (isRequired) CheckComplete(g_oHooks);
  g_isRequired = isRequired;
}

bool OzmVFSGenericThread_IsComplete(const OzmVFSGenericThreadHooks_s &rHooks)
{
  return FindMissingHook(rHooks) == nullptr;
}

const OzmVFSGenericThreadHooks_s &OzmVFSGenericThread_GetHooks()
{
  return g_oHooks;
}

OzmVFSGenericThread_c::OzmVFSGenericThread_c(OzmVFSThreadContext *pContext, uint64_t uThreadID)
    : OzmVFSMessageThread_c(pContext, uThreadID)
{
  g_nLiveCount.fetch_add(1, std::memory_order_relaxed);
}

// Release/acquire: whoever saw the count drop may free the thread's context, which the thread touched
// until just before it deleted itself.
OzmVFSGenericThread_c::~OzmVFSGenericThread_c()
{
  g_nLiveCount.fetch_sub(1, std::memory_order_release);
}

void OzmVFSGenericThread_c::SetSleepTimeout(uint32_t uMilliseconds)
{
  g_uSleepTimeout.store(uMilliseconds, std::memory_order_relaxed);
}

uint32_t OzmVFSGenericThread_c::GetSleepTimeout()
{
  return g_uSleepTimeout.load(std::memory_order_relaxed);
}

int32_t OzmVFSGenericThread_c::GetLiveCount()
{
  return g_nLiveCount.load(std::memory_order_acquire);
}

void OzmVFSGenericThread_c::OnThreadStart()
{
  OzmVFSMessageThread_c::OnThreadStart(); // registers and logs "Starting"
  if (g_oHooks.pfnCreateObjectTable) g_oHooks.pfnCreateObjectTable((int64_t)GetThreadID());
  OzmWorkgroupInfo_ThreadStart();
  if (g_oHooks.pfnCreateRelayTable) g_oHooks.pfnCreateRelayTable();
  if (g_oHooks.pfnRefreshWorkgroupObjects) g_oHooks.pfnRefreshWorkgroupObjects();
  {
    OzmVFSThreadManager_c &rRegistry = OzmVFSThreadManager_c::Get();
    OzmScopedLock oLock(rRegistry.GetMutex(), OZM_SOURCE, __LINE__);
    rRegistry.AnnounceThread(this);
  }
  OzmObj_c *pThreadObj = g_oHooks.pfnFindThreadObject ? g_oHooks.pfnFindThreadObject(GetThreadID()) : nullptr;
  if (pThreadObj) {
    if (g_oHooks.pfnCreateInbox) m_pInbox = g_oHooks.pfnCreateInbox(this, pThreadObj);
    if (g_oHooks.pfnCreateSpareObject) m_pSpare = g_oHooks.pfnCreateSpareObject(pThreadObj);
  }
}

void OzmVFSGenericThread_c::OnThreadStop()
{
  ProcessMessages();
  // The inbox and spare objects live below the workgroup object.
  m_pInbox = nullptr;
  m_pSpare = nullptr;
  if (g_oHooks.pfnDeleteWorkgroupObject) g_oHooks.pfnDeleteWorkgroupObject();
  if (g_oHooks.pfnReleaseRelayTable) g_oHooks.pfnReleaseRelayTable();
  OzmWorkgroupInfo_ThreadStop();
  if (g_oHooks.pfnDestroyObjectTable) g_oHooks.pfnDestroyObjectTable();
  OzmVFSMessageThread_c::OnThreadStop(); // logs "Stopping", unregisters
}

void OzmVFSGenericThread_c::FlushInbox(int32_t isDrainMessagesFirst)
{
  if (g_oHooks.pfnFlushInbox)
    g_oHooks.pfnFlushInbox(isDrainMessagesFirst);
  else if (isDrainMessagesFirst)
    ProcessMessages();
}

void OzmVFSGenericThread_c::OnTopologyChanged()
{
  if (g_oHooks.pfnRefreshWorkgroupObjects) g_oHooks.pfnRefreshWorkgroupObjects();
}

void OzmVFSGenericThread_c::Run()
{
  FlushInbox(1);
  FlushInbox(1);
  // Messages that came while the inbox was flushed are taken by the next step at once: the thread gives
  // way to others first, but does not sit idle with work queued.
  if (GetInboxCount() != 0) {
    Sleep(0);
    return;
  }
  // Posts with wake-now, stop requests and deferred wake-ups end the wait early.
  WaitForWork(GetSleepTimeout());
}

void OzmVFSGenericThread_c::HandleMessage(OzmVFSPacketWrapper_c *pMessage)
{
  const OzmVFSPacket &rHeader = pMessage->_oHeader;
  if (rHeader._uPacketType == eOzmVFSPacket_System) {
    if (rHeader._uSubType == eOzmVFSSubType_PingRequest) AnswerPing(rHeader);
  } else if (m_pInbox && rHeader._uPacketType == eOzmVFSPacket_Data && pMessage->_pBody) {
    const OzmVFSDataPacket &rData = *static_cast<const OzmVFSDataPacket *>(pMessage->_pBody);
    const uint32_t uLength = rData.GetPayloadLength();
    const uint8_t *pPayload = rData._pPayload;
    if (pPayload && uLength > 0) {
      uint64_t uMarker = 0;
      if (uLength >= sizeof(uMarker)) memcpy(&uMarker, pPayload, sizeof(uMarker));
      if (uMarker == kOzmVFSGenericThread_LocalObjectMarker) {
        // Only a message built in this process can carry one; a packet read from a peer never does.
        if (!dynamic_cast<OzmVFSDataMessage_c *>(pMessage))
          OzmLog_c::Message(4, "OzmLib",
                            "Refused a local object record that arrived from another instance\n");
        else if (g_oHooks.pfnTakeLocalObject)
          g_oHooks.pfnTakeLocalObject(pPayload, uLength);
      } else if (g_oHooks.pfnQueueText && uLength > 1 && pPayload[uLength - 1] == 0) {
        // Text is used only with its terminating NUL inside the payload; an empty one holds no event.
        g_oHooks.pfnQueueText(m_pInbox, reinterpret_cast<const char *>(pPayload), uLength);
      }
    }
  }
  pMessage->Release();
}

void OzmVFSGenericThread_c::ReleasePendingEvents()
{
  ProcessMessages();
  if (m_pInbox && g_oHooks.pfnReleaseInboxEvents) g_oHooks.pfnReleaseInboxEvents(m_pInbox);
}
