#include "2_OzmVFS/OzmWorkgroupInfo.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmFile.h"
#include "2_OzmVFS/OzmMutex.h"
#include "2_OzmVFS/OzmVFSGenericThread.h"
#include "2_OzmVFS/OzmVFSNetwork.h"

#define OZM_SOURCE "2_OzmVFS\\OzmWorkgroupInfo"

namespace {

std::unique_ptr<OzmWorkgroupUserInfo> g_pUser;

OzmTLS &Slot()
{
  // Never destroyed: threads that stop late still clear it.
  static OzmTLS *s_pSlot = new OzmTLS("OzmWorkgroupInfo");
  return *s_pSlot;
}

// Texts of node information are fixed fields; never read past them.
void AssignField(OzmString_c &rOut, const char *pField, size_t nSize)
{
  const size_t nLength = strnlen(pField, nSize);
  if (nLength == 0)
    rOut.Clear();
  else
    rOut.Assign(pField, (int)nLength);
}

void AssignPath(OzmString_c &rOut, const char *pField, size_t nSize)
{
  OzmString_c cRaw;
  AssignField(cRaw, pField, nSize);
  char szPath[1024];
  if (OzmFile_NormalizePath(szPath, cRaw.GetNonNullBuffer(), sizeof szPath)) {
    rOut.Assign(szPath);
  } else {
    rOut = cRaw;
    rOut.ConvertBackslashes();
  }
}

uint32_t ThreadCount(const OzmVFSNodeInfoPacket &rInfo)
{
  return rInfo._nThreadCount < kOzmVFSPacket_MaxThreads ? rInfo._nThreadCount : kOzmVFSPacket_MaxThreads;
}

bool NodeListsThread(const OzmVFSNodeInfoPacket &rInfo, uint64_t uThreadID)
{
  const uint32_t n = ThreadCount(rInfo);
  for (uint32_t i = 0; i < n; ++i)
    if ((uint64_t)rInfo._anThreadID[i] == uThreadID) return true;
  return false;
}

void AddThreadRecord(OzmWorkgroupApp_c &rApp, const OzmVFSNodeInfoPacket &rInfo, uint32_t i)
{
  OzmWorkgroupThreadInfo_c *pThread = rApp.lcThreads.AddNew();
  pThread->uThreadID = (uint64_t)rInfo._anThreadID[i];
  AssignField(pThread->cName, rInfo._azThreadName[i], kOzmVFSPacket_ThreadNameSize - 1);
}

void AddSharedFolders(OzmWorkgroupComputer_c &rComputer, const OzmVFSNodeInfoPacket &rInfo)
{
  const uint32_t n = rInfo._nSharedFolderCount < kOzmVFSPacket_MaxSharedFolders
                         ? rInfo._nSharedFolderCount
                         : kOzmVFSPacket_MaxSharedFolders;
  for (uint32_t i = 0; i < n; ++i) {
    if (rComputer.HasSharedFolder(rInfo._anSharedFolderKey[i])) continue;
    OzmWorkgroupSharedFolderInfo_c *pFolder = rComputer.lcSharedFolders.AddNew();
    pFolder->nFolderID = rInfo._anSharedFolderKey[i];
    AssignPath(pFolder->cPhysicalName, rInfo._azSharedFolderPath[i], kOzmVFSPacket_SharedFolderTextSize);
    AssignField(pFolder->cLogicalName, rInfo._azSharedFolderName[i], kOzmVFSPacket_SharedFolderTextSize);
  }
}

void ReportRemoved(OzmWorkgroupIDList_t *pRemoved, uint64_t uThreadID)
{
  if (pRemoved) pRemoved->Append(uThreadID);
}

// A node whose information changed: threads it no longer lists go, threads it lists anew come, shared
// folders the computer lacks are added.
void SyncApp(OzmWorkgroupComputer_c &rComputer, OzmWorkgroupApp_c &rApp, const OzmVFSNodeInfoPacket &rInfo,
             OzmWorkgroupIDList_t *pRemoved)
{
  for (int32_t i = 0; i < rApp.lcThreads.GetCount();) {
    const uint64_t uThreadID = rApp.lcThreads[i].uThreadID;
    if (NodeListsThread(rInfo, uThreadID)) {
      ++i;
      continue;
    }
    ReportRemoved(pRemoved, uThreadID);
    rApp.lcThreads.RemoveAt(i);
  }
  const uint32_t n = ThreadCount(rInfo);
  for (uint32_t i = 0; i < n; ++i) {
    const uint64_t uThreadID = (uint64_t)rInfo._anThreadID[i];
    if (uThreadID != OzmWorkgroupInfo::kCommThreadID && !rApp.FindThread(uThreadID))
      AddThreadRecord(rApp, rInfo, i);
  }
  AddSharedFolders(rComputer, rInfo);
  rApp.uNodeInfoID = rInfo._uNodeInfoID;
}

} // namespace

// ----------------------------------------------------------------------------------------------------
// Records

const OzmWorkgroupThreadInfo_c *OzmWorkgroupApp_c::FindThread(uint64_t uThreadID) const
{
  for (int32_t i = 0; i < lcThreads.GetCount(); ++i)
    if (lcThreads[i].uThreadID == uThreadID) return &lcThreads[i];
  return nullptr;
}

bool OzmWorkgroupComputer_c::HasSharedFolder(int64_t nFolderID) const
{
  for (int32_t i = 0; i < lcSharedFolders.GetCount(); ++i)
    if (lcSharedFolders[i].nFolderID == nFolderID) return true;
  return false;
}

void OzmWorkgroupInfo::AddNode(const OzmVFSNetworkNode &rNode)
{
  const OzmVFSNodeInfoPacket &rInfo = rNode.oNodeInfo;
  OzmWorkgroupComputer_c *pComputer = lcComputers.AddNew();
  AssignField(pComputer->cHostName, rInfo._azHostName, sizeof rInfo._azHostName);
  AssignField(pComputer->cHostAddress, rInfo._azIPAddress, sizeof rInfo._azIPAddress);
  pComputer->uComputerID = OzmASCII_Hash64(pComputer->cHostName.GetNonNullBuffer());
  pComputer->isGUI = 1;
  pComputer->isGhosted = &rNode == OzmVFSNetwork_c::GetLocalhostNode() || rNode.IsConnected() ? 0 : 1;

  OzmWorkgroupApp_c *pApp = pComputer->lcApps.AddNew();
  char szConnected[256];
  snprintf(szConnected, sizeof szConnected, "(%s) %s:%d (UDP port: %d)",
           pComputer->cHostName.GetNonNullBuffer(), pComputer->cHostAddress.GetNonNullBuffer(),
           (int)rInfo._nTCPPort, (int)rInfo._nUDPPort);
  pApp->cConnectedInfo.Assign(szConnected);
  if (const OzmWorkgroupUserInfo *pUser = OzmWorkgroupInfo_GetUser()) {
    pApp->cUserName = pUser->cUserName;
    pApp->cUserGroup = pUser->cUserGroup;
  }
  pApp->nAppID = rInfo._nOzmAppID;
  pApp->nInstance = rInfo._uInstance;
  pApp->uNodeInfoID = rInfo._uNodeInfoID;
  const uint32_t n = ThreadCount(rInfo);
  for (uint32_t i = 0; i < n; ++i)
    if ((uint64_t)rInfo._anThreadID[i] != kCommThreadID) AddThreadRecord(*pApp, rInfo, i);
  AddSharedFolders(*pComputer, rInfo);
}

void OzmWorkgroupInfo::Update(OzmWorkgroupIDList_t *pRemoved)
{
  const uint32_t uCounter = OzmVFSNetwork_c::GetTopologyCounter();
  if (uVersion == uCounter) return;
  const OzmVFSNetworkNode *pLocal = OzmVFSNetwork_c::GetLocalhostNode();

  for (int32_t i = 0; i < lcComputers.GetCount();) {
    OzmWorkgroupComputer_c &rComputer = lcComputers[i];
    for (int32_t j = 0; j < rComputer.lcApps.GetCount();) {
      OzmWorkgroupApp_c &rApp = rComputer.lcApps[j];
      const OzmVFSNetworkNode *pNode = nullptr;
      if (pLocal && rApp.nAppID == pLocal->GetAppID()) {
        pNode = pLocal;
        rComputer.isGhosted = 0;
      } else if (pLocal) {
        pNode = pLocal->FindByAppID(rApp.nAppID, 0);
        if (pNode) rComputer.isGhosted = pNode->IsConnected() ? 0 : 1;
      }
      if (!pNode) {
        for (int32_t k = 0; k < rApp.lcThreads.GetCount(); ++k)
          ReportRemoved(pRemoved, rApp.lcThreads[k].uThreadID);
        rComputer.lcApps.RemoveAt(j);
        continue;
      }
      if (pNode->oNodeInfo._uNodeInfoID != rApp.uNodeInfoID)
        SyncApp(rComputer, rApp, pNode->oNodeInfo, pRemoved);
      ++j;
    }
    if (rComputer.lcApps.GetCount() == 0)
      lcComputers.RemoveAt(i);
    else
      ++i;
  }

  if (pLocal) {
    auto addIfNew = [this](const OzmVFSNetworkNode &rNode) {
      if (rNode.GetAppID() != 0 && !HasApp(rNode.GetAppID())) AddNode(rNode);
    };
    for (int32_t i = 0; i < pLocal->GetChildCount(); ++i) {
      const OzmVFSNetworkNode *pChild = pLocal->GetChild(i);
      addIfNew(*pChild);
      for (int32_t j = 0; j < pChild->GetChildCount(); ++j)
        addIfNew(*pChild->GetChild(j));
    }
  }
  uVersion = uCounter;
}

bool OzmWorkgroupInfo::HasApp(int64_t nAppID) const
{
  for (int32_t i = 0; i < lcComputers.GetCount(); ++i) {
    const OzmWorkgroupComputer_c &rComputer = lcComputers[i];
    for (int32_t j = 0; j < rComputer.lcApps.GetCount(); ++j)
      if (rComputer.lcApps[j].nAppID == nAppID) return true;
  }
  return false;
}

const OzmWorkgroupApp_c *OzmWorkgroupInfo::FindAppOfThread(uint64_t uThreadID,
                                                           const OzmWorkgroupComputer_c **ppComputer) const
{
  for (int32_t i = 0; i < lcComputers.GetCount(); ++i) {
    const OzmWorkgroupComputer_c &rComputer = lcComputers[i];
    for (int32_t j = 0; j < rComputer.lcApps.GetCount(); ++j) {
      if (!rComputer.lcApps[j].FindThread(uThreadID)) continue;
      if (ppComputer) *ppComputer = &rComputer;
      return &rComputer.lcApps[j];
    }
  }
  if (ppComputer) *ppComputer = nullptr;
  return nullptr;
}

void OzmWorkgroupInfo::CollectThreads(OzmWorkgroupThreadInfoPtrList_t &rList)
{
  for (int32_t i = 0; i < lcComputers.GetCount(); ++i) {
    OzmWorkgroupComputer_c &rComputer = lcComputers[i];
    for (int32_t j = 0; j < rComputer.lcApps.GetCount(); ++j) {
      OzmWorkgroupApp_c &rApp = rComputer.lcApps[j];
      for (int32_t k = 0; k < rApp.lcThreads.GetCount(); ++k)
        rList.Append(&rApp.lcThreads[k]);
    }
  }
}

// ----------------------------------------------------------------------------------------------------
// User information

void OzmWorkgroupInfo_SetUser(const char *szUserName, const char *szUserGroup)
{
  if (!g_pUser) g_pUser = std::make_unique<OzmWorkgroupUserInfo>();
  g_pUser->cUserName.Assign(szUserName);
  g_pUser->cUserGroup.Assign(szUserGroup);
}

void OzmWorkgroupInfo_FreeUser()
{
  g_pUser.reset();
}

const OzmWorkgroupUserInfo *OzmWorkgroupInfo_GetUser()
{
  return g_pUser.get();
}

// ----------------------------------------------------------------------------------------------------
// The calling thread's copy

void OzmWorkgroupInfo_ThreadStart()
{
  OZM_ASSERT_MSG(!OzmWorkgroupInfo_Get(), OZM_SOURCE, "%s",
                 "Workgroup information already exists on this thread");
  auto pInfo = std::make_unique<OzmWorkgroupInfo>();
  {
    OzmVFSNetworkReadLock oLock(OZM_SOURCE, __LINE__);
    if (const OzmVFSNetworkNode *pLocal = OzmVFSNetwork_c::GetLocalhostNode()) {
      pInfo->AddNode(*pLocal);
      pInfo->uVersion = 0;
      pInfo->Update(nullptr);
    }
  }
  Slot().Set(pInfo.release()); // the slot owns it until ThreadStop
}

void OzmWorkgroupInfo_ThreadStop()
{
  delete OzmWorkgroupInfo_Get();
  Slot().Set(nullptr);
}

OzmWorkgroupInfo *OzmWorkgroupInfo_Get()
{
  return static_cast<OzmWorkgroupInfo *>(Slot().Get());
}

uint32_t OzmWorkgroupInfo_Refresh()
{
  OzmWorkgroupInfo *pInfo = OzmWorkgroupInfo_Get();
  const uint32_t uCounter = OzmVFSNetwork_c::GetTopologyCounter();
  if (!pInfo || pInfo->uVersion == uCounter) return uCounter;

  OzmWorkgroupIDList_t luThreadID("luThreadID");
  luThreadID.Reserve(20);
  {
    OzmVFSNetworkReadLock oLock(OZM_SOURCE, __LINE__);
    pInfo->Update(&luThreadID);
  }
  if (luThreadID.GetCount() > 0)
    if (const auto pfnNotify = OzmVFSGenericThread_GetHooks().pfnNotifyThreadsDeleted)
      pfnNotify(luThreadID.GetData(), luThreadID.GetCount());
  return pInfo->uVersion; // the counter read under the lock
}

void OzmWorkgroupInfo_CollectThreads(OzmWorkgroupThreadInfoPtrList_t &rList)
{
  if (OzmWorkgroupInfo *pInfo = OzmWorkgroupInfo_Get()) pInfo->CollectThreads(rList);
}

void OzmWorkgroupInfo_AppendThreadPath(uint64_t uThreadID, OzmString_c &rText)
{
  const OzmWorkgroupInfo *pInfo = OzmWorkgroupInfo_Get();
  const OzmWorkgroupComputer_c *pComputer = nullptr;
  const OzmWorkgroupApp_c *pApp = pInfo ? pInfo->FindAppOfThread(uThreadID, &pComputer) : nullptr;
  if (!pApp) {
    rText.Assign("(Unknown thread)");
    return;
  }
  rText.Add(pComputer->cHostName);
  if (const auto pfnAppText = OzmVFSGenericThread_GetHooks().pfnGetAppText) {
    OzmString_c cDisplay;
    if (pfnAppText(pApp->nAppID, cDisplay)) {
      rText.Add("/");
      rText.Add(cDisplay);
    }
  }
  const OzmString_c &rName = pApp->FindThread(uThreadID)->cName;
  if (!rName.IsEmpty() && rName != "Main thread") {
    rText.Add("/");
    rText.Add(rName);
  }
}
