#include "4_ObjectModel/OzmWorkgroupTopology.h"

#include "2_OzmVFS/OzmVFSCommThread.h"
#include "2_OzmVFS/OzmVFSGenericThread.h"
#include "2_OzmVFS/OzmVFSMainThread.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"
#include "2_OzmVFS/OzmWorkgroupInfo.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmWorkgroupTopologyObj.h"

namespace {

// The object as the class when it is of its type: children of other kinds (the inbox below a thread
// object ...) are left alone.
template <typename CLASS> CLASS *As(OzmObj_c *pObj)
{
  const uint16_t uType = CLASS::GetStaticOzmObjType();
  return pObj && uType && OzmObj_IsKindOf(pObj, uType) ? static_cast<CLASS *>(pObj) : nullptr;
}

// A new object of the class below the parent, made before its fields are filled and updated after, so that
// its update handlers see the record's values.
template <typename CLASS> CLASS *Create(OzmObj_c *pParent, int64_t nObjID)
{
  return static_cast<CLASS *>(
      OzmObj_Create(pParent, CLASS::GetStaticOzmObjType(), {.isRunUpdate = false, .nObjectID = nObjID}));
}

int64_t RecordObjID(int64_t nRecordID)
{
  return OzmObj_GenerateObjID(nRecordID, kOzmWorkgroupTopology_IDSalt, false);
}

OzmObjComputer_c *FindComputer(OzmObj_c *pWorkgroup, int64_t nComputerID)
{
  for (OzmObj_c *p = pWorkgroup->GetFirstChild(); p; p = p->GetNextSibling())
    if (OzmObjComputer_c *pComputer = As<OzmObjComputer_c>(p))
      if (pComputer->nComputerID == nComputerID) return pComputer;
  return nullptr;
}

OzmObjApp_c *FindApp(OzmObj_c *pComputer, int64_t nAppID)
{
  for (OzmObj_c *p = pComputer->GetFirstChild(); p; p = p->GetNextSibling())
    if (OzmObjApp_c *pApp = As<OzmObjApp_c>(p))
      if (pApp->nAppID == nAppID) return pApp;
  return nullptr;
}

OzmObjSharedFolder_c *FindFolder(OzmObj_c *pFolders, const OzmWorkgroupSharedFolderInfo_c &rRecord)
{
  for (OzmObj_c *p = pFolders->GetFirstChild(); p; p = p->GetNextSibling())
    if (OzmObjSharedFolder_c *pFolder = As<OzmObjSharedFolder_c>(p))
      if (pFolder->cPhysicalName == rRecord.cPhysicalName && pFolder->cLogicalName == rRecord.cLogicalName)
        return pFolder;
  return nullptr;
}

void BuildApp(OzmObjComputer_c *pComputer, const OzmWorkgroupApp_c &rRecord, int64_t nOwnThreadID)
{
  OzmObjApp_c *pApp = FindApp(pComputer, rRecord.nAppID);
  if (!pApp) {
    pApp = Create<OzmObjApp_c>(pComputer, RecordObjID(rRecord.nAppID));
    if (!pApp) return;
    pApp->nAppID = rRecord.nAppID;
    pApp->iAppInstance = rRecord.nInstance;
    pApp->cConnectedInfo = rRecord.cConnectedInfo;
    pApp->cUserName = rRecord.cUserName;
    pApp->cUserGroup = rRecord.cUserGroup;
    OzmObj_UpdateInternalData(pApp, nullptr);
  }
  pApp->isUsed = 1;
  for (int32_t t = 0; t < rRecord.lcThreads.GetCount(); ++t) {
    const OzmWorkgroupThreadInfo_c &rThread = rRecord.lcThreads[t];
    OzmObjThread_c *pThread = OzmWorkgroupTopology_FindThread(pApp, rThread.uThreadID);
    if (!pThread) {
      const bool isOwn = (int64_t)rThread.uThreadID == nOwnThreadID;
      pThread = Create<OzmObjThread_c>(pApp, isOwn ? kOzmWorkgroupTopology_OwnThreadObjID
                                                   : RecordObjID((int64_t)rThread.uThreadID));
      if (!pThread) continue;
      pThread->uThreadID = rThread.uThreadID;
      pThread->cName = rThread.cName;
      OzmObj_UpdateInternalData(pThread, nullptr);
    }
    pThread->isUsed = 1;
  }
}

void BuildSharedFolders(OzmObjComputer_c *pComputer, const OzmWorkgroupComputer_c &rRecord)
{
  OzmObj_c *pFolders = nullptr;
  for (OzmObj_c *p = pComputer->GetFirstChild(); p && !pFolders; p = p->GetNextSibling())
    pFolders = As<OzmObjSharedFolders_c>(p);
  if (rRecord.lcSharedFolders.GetCount() == 0) {
    if (pFolders) OzmObj_DeleteOzmObj(pFolders, 1);
    return;
  }
  if (!pFolders) pFolders = Create<OzmObjSharedFolders_c>(pComputer, -1);
  if (!pFolders) return;
  for (int32_t f = 0; f < rRecord.lcSharedFolders.GetCount(); ++f) {
    const OzmWorkgroupSharedFolderInfo_c &rFolder = rRecord.lcSharedFolders[f];
    OzmObjSharedFolder_c *pFolder = FindFolder(pFolders, rFolder);
    if (!pFolder) {
      pFolder = Create<OzmObjSharedFolder_c>(pFolders, -1);
      if (!pFolder) continue;
      pFolder->cPhysicalName = rFolder.cPhysicalName;
      pFolder->cLogicalName = rFolder.cLogicalName;
      OzmObj_UpdateInternalData(pFolder, nullptr);
    }
    pFolder->isUsed = 1;
  }
}

void Build(OzmObjWorkgroup_c *pWorkgroup, const OzmWorkgroupInfo &rInfo)
{
  const int64_t nOwnThreadID = OzmObj_GetCurrentThreadID();
  for (int32_t k = 0; k < rInfo.lcComputers.GetCount(); ++k) {
    const OzmWorkgroupComputer_c &rRecord = rInfo.lcComputers[k];
    const int64_t nComputerID = (int64_t)rRecord.uComputerID;
    OzmObjComputer_c *pComputer = FindComputer(pWorkgroup, nComputerID);
    if (!pComputer) {
      pComputer = Create<OzmObjComputer_c>(pWorkgroup, RecordObjID(nComputerID));
      if (!pComputer) continue;
      pComputer->nComputerID = nComputerID;
      pComputer->cHostName = rRecord.cHostName;
      pComputer->cHostAddress = rRecord.cHostAddress;
      pComputer->isGUI = rRecord.isGUI;
      pComputer->isGhosted = rRecord.isGhosted;
      OzmObj_UpdateInternalData(pComputer, nullptr);
    }
    pComputer->isGhosted = rRecord.isGhosted;
    for (int32_t a = 0; a < rRecord.lcApps.GetCount(); ++a)
      BuildApp(pComputer, rRecord.lcApps[a], nOwnThreadID);
    BuildSharedFolders(pComputer, rRecord);
    pComputer->isUsed = 1;
  }
}

// Keeps the marked children of the kind (their marks cleared) and deletes the unmarked ones.
template <typename CLASS> void SweepChildren(OzmObj_c *pParent)
{
  OzmObj_c *p = pParent->GetFirstChild();
  while (p) {
    OzmObj_c *pNext = p->GetNextSibling();
    if (CLASS *pChild = As<CLASS>(p)) {
      if (pChild->isUsed)
        pChild->isUsed = 0;
      else
        OzmObj_DeleteOzmObj(pChild, 1);
    }
    p = pNext;
  }
}

void Sweep(OzmObjWorkgroup_c *pWorkgroup)
{
  OzmObj_c *p = pWorkgroup->GetFirstChild();
  while (p) {
    OzmObj_c *pNext = p->GetNextSibling();
    if (OzmObjComputer_c *pComputer = As<OzmObjComputer_c>(p)) {
      if (!pComputer->isUsed) {
        OzmObj_DeleteOzmObj(pComputer, 1);
      } else {
        pComputer->isUsed = 0;
        for (OzmObj_c *c = pComputer->GetFirstChild(); c; c = c->GetNextSibling())
          if (OzmObjSharedFolders_c *pFolders = As<OzmObjSharedFolders_c>(c))
            SweepChildren<OzmObjSharedFolder_c>(pFolders);
          else if (OzmObjApp_c *pApp = As<OzmObjApp_c>(c); pApp && pApp->isUsed)
            SweepChildren<OzmObjThread_c>(pApp);
        SweepChildren<OzmObjApp_c>(pComputer);
      }
    }
    p = pNext;
  }
}

} // namespace

uint32_t OzmWorkgroupTopology_Refresh()
{
  const uint32_t uVersion = OzmWorkgroupInfo_Refresh();
  // Objects need a table to live in: a thread without one has no workgroup objects.
  if (!OzmObj_HasObjTable()) return uVersion;
  OzmObjWorkgroup_c *pWorkgroup = OzmWorkgroupTopology_GetWorkgroup();
  if (!pWorkgroup) {
    pWorkgroup = Create<OzmObjWorkgroup_c>(nullptr, kOzmVFSGenericThread_WorkgroupObjID);
    if (!pWorkgroup) return uVersion;
    OzmObj_UpdateInternalData(pWorkgroup, nullptr);
  }
  // -1 stands for "never built", whatever the counter says.
  if (pWorkgroup->nVersion != -1 && (uint32_t)pWorkgroup->nVersion == uVersion) return uVersion;
  if (const OzmWorkgroupInfo *pInfo = OzmWorkgroupInfo_Get()) {
    Build(pWorkgroup, *pInfo);
    Sweep(pWorkgroup);
  }
  pWorkgroup->nVersion = (int32_t)uVersion;
  return uVersion;
}

OzmObjWorkgroup_c *OzmWorkgroupTopology_GetWorkgroup()
{
  return As<OzmObjWorkgroup_c>(OzmObj_GetOzmObjByID(kOzmVFSGenericThread_WorkgroupObjID));
}

OzmObjApp_c *OzmWorkgroupTopology_FindAppOfFirstComputer(int64_t nAppID)
{
  OzmObjWorkgroup_c *pWorkgroup = OzmWorkgroupTopology_GetWorkgroup();
  if (!pWorkgroup) return nullptr;
  for (OzmObj_c *p = pWorkgroup->GetFirstChild(); p; p = p->GetNextSibling())
    if (OzmObjComputer_c *pComputer = As<OzmObjComputer_c>(p)) return FindApp(pComputer, nAppID);
  return nullptr;
}

OzmObjApp_c *OzmWorkgroupTopology_FindOwnApp()
{
  const OzmVFSCommThread_c *pComm = OzmVFSCommThread_Get();
  return pComm ? OzmWorkgroupTopology_FindAppOfFirstComputer(pComm->GetAppID()) : nullptr;
}

OzmObjThread_c *OzmWorkgroupTopology_FindThread(OzmObjApp_c *pApp, uint64_t uThreadID)
{
  if (!pApp) return nullptr;
  for (OzmObj_c *p = pApp->GetFirstChild(); p; p = p->GetNextSibling())
    if (OzmObjThread_c *pThread = As<OzmObjThread_c>(p))
      if (pThread->uThreadID == uThreadID) return pThread;
  return nullptr;
}

void OzmWorkgroupTopology_RefreshHook()
{
  OzmWorkgroupTopology_Refresh();
}

OzmObj_c *OzmWorkgroupTopology_FindThreadObject(uint64_t uThreadID)
{
  OzmObjWorkgroup_c *pWorkgroup = OzmWorkgroupTopology_GetWorkgroup();
  if (!pWorkgroup) return nullptr;
  for (OzmObj_c *p = pWorkgroup->GetFirstChild(); p; p = p->GetNextSibling()) {
    if (!As<OzmObjComputer_c>(p)) continue;
    for (OzmObj_c *c = p->GetFirstChild(); c; c = c->GetNextSibling())
      if (OzmObjThread_c *pThread = OzmWorkgroupTopology_FindThread(As<OzmObjApp_c>(c), uThreadID))
        return pThread;
  }
  return nullptr;
}

bool OzmWorkgroupTopology_GetAppText(int64_t nAppID, OzmString_c &rDisplayText)
{
  OzmObjWorkgroup_c *pWorkgroup = OzmWorkgroupTopology_GetWorkgroup();
  if (!pWorkgroup) return false;
  for (OzmObj_c *p = pWorkgroup->GetFirstChild(); p; p = p->GetNextSibling()) {
    if (!As<OzmObjComputer_c>(p)) continue;
    if (const OzmObjApp_c *pApp = FindApp(p, nAppID)) {
      if (pApp->iAppInstance == 0) return false;
      pApp->GetTypeDisplayName(&rDisplayText);
      return true;
    }
  }
  return false;
}

void OzmWorkgroupTopology_AdoptMainThread()
{
  OzmVFSMainThread_c::Adopt();
  OzmWorkgroupInfo_Refresh();
}

void OzmWorkgroupTopology_ReleaseOtherThreads()
{
  OzmVFSThreadManager_c &rManager = OzmVFSThreadManager_c::Get();
  rManager.StopThreadsAtLevel(4);
  rManager.StopThreadsAtLevel(1); // the main thread alone has level 0
  // A stopped thread unregisters before its last clean-up: wait for the communication thread's end, so that
  // nothing of it runs into the network layer's stop.
  if (OzmVFSThreadContext *pContext = OzmVFSCommThread_GetContext()) pContext->Join();
}

void OzmWorkgroupTopology_ReleaseThreads()
{
  OzmWorkgroupTopology_ReleaseOtherThreads();
  OzmVFSMainThread_c::Release();
}
