#pragma once
// Helpers of the communication-thread tests: boot files, the log, a thread that records what it is sent,
// packets as a peer would build them, and bounded waits. Loopback only.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmLogStream.h"
#include "2_OzmVFS/OzmBootConfig.h"
#include "2_OzmVFS/OzmVFSCommThread.h"
#include "2_OzmVFS/OzmVFSNetwork.h"
#include "2_OzmVFS/OzmVFSPacket.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"
#include "3_Collections/OzmBLOBData.h"
#include "OzmVFSTestThreads.h"
#include "common/OzmTestSupport.h"

namespace OzmCommTest {

// "Kavra3Boot.cfg" in the work folder with the lines given, then loaded.
inline void LoadBootFile(const std::string &sLines)
{
  OzmTest::WriteFile(OzmTest::WorkFolder() + "/Kavra3Boot.cfg", sLines);
  OzmBootConfig_Load();
}

// The boot lines of an instance whose ids are nAppIDBase + n for every port slot n.
inline std::string NetworkedBoot(int nNetworkID, int64_t nAppIDBase, const char *szDevices = "127.0.0.1")
{
  std::string s = "Kavra_EnableNetworking=1\nKavra_NetworkID=" + std::to_string(nNetworkID) +
                  "\nKavra_BindDevices=" + szDevices + "\n";
  for (int n = 0; n < 10; ++n)
    s += "Kavra." + std::to_string(n) + ".AppID = " + std::to_string(nAppIDBase + n) + "\n";
  return s;
}

inline void StartLog()
{
  OzmLog_Enable();
  OzmLogStream_Init("Kavra3.log");
}

inline std::string LogText()
{
  return OzmTest::ReadFile(OzmTest::WorkFolder() + "/Kavra3.log");
}

inline bool WaitForLog(const std::string &sText, int nSeconds = 10)
{
  return OzmVFSTest::WaitFor([&] { return LogText().find(sText) != std::string::npos; }, nSeconds);
}

// A message as the recording thread saw it.
struct Seen_s
{
  OzmVFSPacket oHeader;
  std::string sPayload;
};

// A started thread of the given id that keeps the header and payload of every message.
struct Recorder_s
{
  explicit Recorder_s(uint64_t uThreadID) : oContext("Recorder")
  {
    oProbe.fnHandle = [this](OzmVFSPacketWrapper_c *pMessage) {
      Seen_s oSeen{pMessage->_oHeader, {}};
      if (pMessage->_oHeader._uPacketType == eOzmVFSPacket_Data && pMessage->_pBody) {
        const OzmVFSDataPacket *pData = static_cast<const OzmVFSDataPacket *>(pMessage->_pBody);
        oSeen.sPayload.assign(reinterpret_cast<const char *>(pData->_pPayload), pData->GetPayloadLength());
      }
      std::lock_guard<std::mutex> oLock(oMutex);
      lSeen.push_back(oSeen);
      pMessage->Release();
    };
    pThread = OzmVFSTest::StartThread(oContext, oProbe, uThreadID);
  }
  ~Recorder_s() { Stop(); }
  // Asks the thread to stop (unless it ended already) and waits for its end.
  void Stop()
  {
    {
      // While the context mutex is held a running thread can not finish, so its object is alive.
      OzmScopedLock oLock(oContext.oMutex, __FILE__, __LINE__);
      if (oContext.isRunning.load()) pThread->RequestStop();
    }
    oContext.Join();
  }
  std::vector<Seen_s> Seen()
  {
    std::lock_guard<std::mutex> oLock(oMutex);
    return lSeen;
  }
  bool WaitForCount(size_t nCount, int nSeconds = 20)
  {
    return OzmVFSTest::WaitFor([&] { return Seen().size() >= nCount; }, nSeconds);
  }

  OzmVFSThreadContext oContext;
  OzmVFSTest::Probe_s oProbe;
  OzmVFSTest::TestThread_c *pThread;
  std::mutex oMutex;
  std::vector<Seen_s> lSeen;
};

// Stops every message thread (the communication thread too), waits for the communication thread's end
// and destroys the node tree.
inline void StopAll()
{
  OzmVFSThreadManager_c::Get().StopThreadsAtLevel(0);
  if (OzmVFSThreadContext *pContext = OzmVFSCommThread_GetContext()) pContext->Join();
  OzmVFSNetwork_c::Shutdown();
}

inline OzmBLOBData_c *NewText(const char *szText)
{
  const uint64_t nLength = strlen(szText);
  OzmBLOBData_c *pBlock = new OzmBLOBData_c("OzmVFSCommThreadTest::NewText", 1, nLength + 1);
  char *pBuffer = static_cast<char *>(pBlock->LockBuffer());
  memcpy(pBuffer, szText, nLength + 1);
  pBlock->SetSize((int64_t)nLength);
  pBlock->UnlockBuffer();
  return pBlock;
}

// Sends a text to an engine thread and drops the caller's block.
inline void SendText(int64_t nThreadID, int64_t nObjID, const char *szText,
                     const void *pReplyContext = nullptr)
{
  OzmBLOBData_c *pText = NewText(szText);
  OzmVFS_SendMessage(nThreadID, nObjID, pText, pReplyContext);
  pText->Release();
}

// A header as instance nFrom would build it for instance nTo (thread 100).
inline OzmVFSPacket Header(uint8_t uType, uint16_t uSubType, int64_t nFrom, int64_t nTo, uint8_t uNetworkID,
                           int64_t nArg0 = 0)
{
  OzmVFSPacket o;
  o._uProtocol = kOzmVFSPacket_Protocol;
  o._uNetworkID = uNetworkID;
  const uint32_t uSize = uType == eOzmVFSPacket_Host       ? kOzmVFSPacket_HostSize
                         : uType == eOzmVFSPacket_NodeInfo ? kOzmVFSPacket_NodeInfoSize
                                                           : kOzmVFSPacket_HeaderSize;
  o.SetHeader(uType, 0, uSize, uSubType, 1);
  o.SetAddresses(nFrom, nFrom, nTo, 100, 0, nFrom, 100, nArg0);
  return o;
}

// A host packet of instance nFrom whose host block names 127.0.0.1 and the TCP port.
inline OzmVFSHostPacket HostPacket(uint16_t uSubType, int64_t nFrom, int64_t nTo, uint8_t uNetworkID,
                                   uint16_t nTCPPort)
{
  OzmVFSHostPacket o;
  static_cast<OzmVFSPacket &>(o) = Header(eOzmVFSPacket_Host, uSubType, nFrom, nTo, uNetworkID);
  o._nTCPPort = nTCPPort;
  o._nUDPPort = 0;
  strcpy(o._azHostName, "127.0.0.1");
  strcpy(o._azIPAddress, "127.0.0.1");
  return o;
}

inline bool NodeExists(const std::function<bool(const OzmVFSNetworkNode &)> &fnMatch)
{
  OzmVFSNetworkReadLock oLock(__FILE__, __LINE__);
  const OzmVFSNetworkNode *pLocal = OzmVFSNetwork_c::GetLocalhostNode();
  if (!pLocal) return false;
  std::function<bool(const OzmVFSNetworkNode &)> fnWalk = [&](const OzmVFSNetworkNode &r) {
    for (int32_t i = 0; i < r.GetChildCount(); ++i)
      if (fnMatch(*r.GetChild(i)) || fnWalk(*r.GetChild(i))) return true;
    return false;
  };
  return fnWalk(*pLocal);
}

// The application id of the first node that publishes the thread, 0 when none does.
inline int64_t AppIDOfThread(int64_t nThreadID)
{
  OzmVFSNetworkReadLock oLock(__FILE__, __LINE__);
  const OzmVFSNetworkNode *pLocal = OzmVFSNetwork_c::GetLocalhostNode();
  const OzmVFSNetworkNode *pNode = pLocal ? pLocal->FindByAppID(0, nThreadID) : nullptr;
  return pNode ? pNode->GetAppID() : 0;
}

inline bool Publishes(const OzmVFSNodeInfoPacket &rInfo, int64_t nThreadID)
{
  for (uint32_t i = 0; i < rInfo._nThreadCount; ++i)
    if (rInfo._anThreadID[i] == nThreadID) return true;
  return false;
}

} // namespace OzmCommTest
