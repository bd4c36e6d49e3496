#include "4_ObjectModel/OzmWorkgroupTopologyObj.h"

#include <atomic>
#include <cstddef>

#include "2_OzmVFS/OzmVFSGenericThread.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"
#include "2_OzmVFS/OzmWorkgroupInfo.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

std::atomic<OzmWorkgroupTopology_ThreadTerminationHook_t> g_pfnThreadTermination{nullptr};
std::atomic<OzmWorkgroupTopology_ComputerUpdateHook_t> g_pfnComputerUpdate{nullptr};
uint16_t g_uPolicyTypeID = 0;

// Member flags.
constexpr int32_t c_nReadOnly = 0x1;
constexpr int32_t c_nSystem = 0x8;

void DoNothing(OzmObj_c *, OzmEC_c *) {}

void TerminateThread(uint64_t uThreadID)
{
  if (OzmWorkgroupTopology_ThreadTerminationHook_t pfnHook = g_pfnThreadTermination.load())
    pfnHook(uThreadID);
}

// --- "OzmObjWorkgroup" ------------------------------------------------------------------------------------

void OnWorkgroupUpdate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *pWorkgroup = static_cast<OzmObjWorkgroup_c *>(pObj);
  if (!pWorkgroup->isTerminateAllApplications) return;
  pWorkgroup->isTerminateAllApplications = 0;
  OzmWorkgroupThreadInfoPtrList_t lpcThreads("lpcOzmWorkgroupThreadInfo");
  if (OzmWorkgroupInfo_Get()) OzmWorkgroupInfo_CollectThreads(lpcThreads);
  // The records belong to the thread's copy, which the hook may refresh: take the ids first.
  OzmWorkgroupIDList_t luThreadID("luThreadID");
  for (int32_t i = 0; i < lpcThreads.GetCount(); ++i)
    luThreadID.Append(lpcThreads[i]->uThreadID);
  for (int32_t i = 0; i < luThreadID.GetCount(); ++i)
    TerminateThread(luThreadID[i]);
}

// --- "OzmObjComputer" -------------------------------------------------------------------------------------

void OnComputerEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *pComputer = static_cast<OzmObjComputer_c *>(pObj);
  pComputer->isGUI = 1;
  pComputer->isPersistantDataStorage = 0;
  pComputer->isLastPersistantDataStorage = 0;
  pComputer->isLaunchApplication = 0;
}

// Launching an instance is the network configuration's business: the action only reaches its hook.
void OnComputerUpdate(OzmObj_c *pObj, OzmEC_c *pContext)
{
  auto *pComputer = static_cast<OzmObjComputer_c *>(pObj);
  pComputer->isLaunchApplication = 0;
  if (OzmWorkgroupTopology_ComputerUpdateHook_t pfnHook = g_pfnComputerUpdate.load())
    pfnHook(pComputer, pContext);
}

// --- "OzmObjApp" ------------------------------------------------------------------------------------------

void OnAppEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *pApp = static_cast<OzmObjApp_c *>(pObj);
  pApp->isGUI = 1;
  pApp->iAppInstance = 0;
  pApp->isCreateThread = 0;
}

// An empty generic thread of this process; its context stays with the registry, the thread deletes itself
// when it ends.
void CreateEmptyThread()
{
  OzmVFSThreadContext *pContext = new OzmVFSThreadContext("Generic Mutex");
  OzmVFSThreadManager_c::Get().AddContext(pContext);
  OzmVFSGenericThread_c *pThread = new OzmVFSGenericThread_c(pContext, 0);
  if (!pThread->Start()) delete pThread;
}

void OnAppUpdate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *pApp = static_cast<OzmObjApp_c *>(pObj);
  if (pApp->isCreateThread) {
    pApp->isCreateThread = 0;
    CreateEmptyThread();
  }
  if (pApp->isTerminateApplication) {
    pApp->isTerminateApplication = 0;
    const OzmWorkgroupInfo *pInfo = OzmWorkgroupInfo_Get();
    if (!pInfo) return;
    // Likewise the ids first.
    OzmWorkgroupIDList_t luThreadID("luThreadID");
    for (int32_t k = 0; k < pInfo->lcComputers.GetCount(); ++k) {
      const OzmWorkgroupComputer_c &rComputer = pInfo->lcComputers[k];
      for (int32_t a = 0; a < rComputer.lcApps.GetCount(); ++a) {
        const OzmWorkgroupApp_c &rApp = rComputer.lcApps[a];
        if (rApp.nAppID != pApp->nAppID) continue;
        for (int32_t t = 0; t < rApp.lcThreads.GetCount(); ++t)
          luThreadID.Append(rApp.lcThreads[t].uThreadID);
      }
    }
    for (int32_t i = 0; i < luThreadID.GetCount(); ++i)
      TerminateThread(luThreadID[i]);
  }
}

// --- "OzmObjThread" ---------------------------------------------------------------------------------------

void OnThreadUpdate(OzmObj_c *pObj, OzmEC_c *)
{
  static_cast<OzmObjThread_c *>(pObj)->isTerminateThread = 0;
}

// --- Registration -----------------------------------------------------------------------------------------

struct Member_s
{
  const char *szKind;
  size_t nOffset;
  const char *szName;
  const char *szDisplayName;
  const char *szDescription;
  int32_t nFlags;
  const char *szCategory;
};

template <size_t N> void AddMembers(uint16_t uType, const Member_s (&aMembers)[N])
{
  for (const Member_s &r : aMembers)
    OzmObjType_AddSubObjByIDs(uType, OzmObjType_FindIDByName(r.szKind, 0), (int32_t)r.nOffset, r.szName,
                              r.szDisplayName, r.szDescription, r.nFlags, r.szCategory, nullptr, nullptr);
}

template <typename DERIVED, typename BASE> void UnregisterClass()
{
  uint16_t *pSlot = OzmObj_tc<DERIVED, BASE>::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
}

const char c_szStorageDescription[] =
    "This property describes whether or not this computer should be used for persistant data storage";

} // namespace

// --- Display texts ----------------------------------------------------------------------------------------

void OzmObjWorkgroup_c::GetTypeDisplayName(OzmString_c *pText) const
{
  pText->Assign("Workgroup");
}

void OzmObjComputer_c::GetTypeDisplayName(OzmString_c *pText) const
{
  *pText = cHostName;
}

void OzmObjApp_c::GetTypeDisplayName(OzmString_c *pText) const
{
  if (!isGUI) {
    pText->Assign("OzmServer");
    return;
  }
  pText->Assign("OzmViewer");
  if (iAppInstance != 0) {
    pText->Add(" (");
    pText->Add((int64_t)iAppInstance + 1);
    pText->Add(")");
  }
}

OzmObjThread_c::OzmObjThread_c()
{
  cName.Assign("(Untitled thread)");
}

void OzmObjThread_c::GetTypeDisplayName(OzmString_c *pText) const
{
  *pText = cName;
}

void OzmObjSharedFolders_c::GetTypeDisplayName(OzmString_c *pText) const
{
  pText->Assign("Shared folders");
}

void OzmObjSharedFolder_c::GetTypeDisplayName(OzmString_c *pText) const
{
  *pText = cLogicalName.GetNonNullBuffer()[0] ? cLogicalName : cPhysicalName;
}

// --- Hooks ------------------------------------------------------------------------------------------------

void OzmWorkgroupTopology_SetThreadTerminationHook(OzmWorkgroupTopology_ThreadTerminationHook_t pfnHook)
{
  g_pfnThreadTermination.store(pfnHook);
}

void OzmWorkgroupTopology_SetComputerUpdateHook(OzmWorkgroupTopology_ComputerUpdateHook_t pfnHook)
{
  g_pfnComputerUpdate.store(pfnHook);
}

// --- Registration steps -----------------------------------------------------------------------------------

void OzmWorkgroupTopology_RegisterComputerTypes()
{
  typedef OzmObjComputerPolicyWithName_s Policy_s;
  g_uPolicyTypeID = OzmObjType_Register("OzmObjComputerPolicyWithName", "OzmSubObject",
                                        (uint32_t)sizeof(Policy_s), "OzmObjComputerPolicyWithName",
                                        "OzmObjComputerPoliciesWithName", "", nullptr, nullptr);
  const Member_s aPolicy[] = {
      {"OzmString", offsetof(Policy_s, cComputerID), "cComputerID", "ID",
       "This property contains an ID which is presumed to be unique across the network", 0, "Behavior"},
      {"BOOL", offsetof(Policy_s, isPersistantDataStorage), "isPersistantDataStorage", "Persistant storage",
       c_szStorageDescription, 0, "Behavior"},
  };
  AddMembers(g_uPolicyTypeID, aPolicy);

  typedef OzmObjComputer_c Computer_c;
  const uint16_t uComputer = OzmObj_RegisterClass<Computer_c, OzmWorkgroupTopologyObj_c>(
      "OzmObjComputer", "OzmObj", "Computer", "Computers", "This is a physical computer in the workgroup",
      nullptr);
  const Member_s aComputer[] = {
      {"OzmString", offsetof(Computer_c, cHostName), "cHostName", "Hostname",
       "This property contains the name of the computer", c_nReadOnly, "Actions"},
      {"OzmString", offsetof(Computer_c, cHostAddress), "cHostAddress", "Hostaddress",
       "This property contains the ip-address of the computer", c_nReadOnly, "Actions"},
      {"BOOL", offsetof(Computer_c, isGUI), "isGUI", "GUI",
       "This read-only parameter reflects whether this computer contains applications with a GUI",
       c_nReadOnly, "Behavior"},
      {"BOOL", offsetof(Computer_c, isGhosted), "isGhosted", "Ghosted",
       "This read-only parameter reflects whether this computer is currently ghosted, i.e. whether it is "
       "registered as a potential resource but not actually available at this time",
       c_nReadOnly, "Behavior"},
      {"ActionBOOL", offsetof(Computer_c, isLaunchApplication), "isLaunchApplication",
       "Launch new application",
       "This action can be triggered to launch a new instance of OzmViewer on this computer", 0, "Actions"},
      {"BOOL", offsetof(Computer_c, isPersistantDataStorage), "isPersistantDataStorage", "Persistant storage",
       c_szStorageDescription, 0, "Behavior"},
      {"BOOL", offsetof(Computer_c, isLastPersistantDataStorage), "isLastPersistantDataStorage",
       "Persistant storage (last)", "", c_nSystem, "Behavior"},
  };
  AddMembers(uComputer, aComputer);
  OzmObjType_SetEventHandlerByID(uComputer, OzmECEndCreate_c::GetEventType(), &OnComputerEndCreate);
  OzmObjType_SetEventHandlerByID(uComputer, OzmECUpdateInternalData_c::GetEventType(), &OnComputerUpdate);
}

void OzmWorkgroupTopology_UnregisterComputerTypes()
{
  UnregisterClass<OzmObjComputer_c, OzmWorkgroupTopologyObj_c>();
  if (g_uPolicyTypeID && OzmObjType_GetObjType(g_uPolicyTypeID)) OzmObjType_Unregister(&g_uPolicyTypeID, 0);
  g_uPolicyTypeID = 0;
}

void OzmWorkgroupTopology_RegisterTypes()
{
  typedef OzmObjApp_c App_c;
  const uint16_t uApp = OzmObj_RegisterClass<App_c, OzmWorkgroupTopologyObj_c>(
      "OzmObjApp", "OzmObj", "Application", "Applications",
      "This is a instance of OzmViewer running on this computer", nullptr);
  const Member_s aApp[] = {
      {"I32", offsetof(App_c, iAppInstance), "iAppInstance", "Application instance",
       "This property shows which OzmViewer computer instance this is.", c_nReadOnly, "Parameters"},
      {"BOOL", offsetof(App_c, isGUI), "isGUI", "GUI",
       "This property shows whether the application is running with a user interface or not", c_nReadOnly,
       "Parameters"},
      {"OzmString", offsetof(App_c, cConnectedInfo), "cConnectedInfo", "Connected information",
       "This property shows hostname/ip-address and port of application", c_nReadOnly, "Parameters"},
      {"OzmString", offsetof(App_c, cUserName), "cUserName", "User",
       "This property shows which user is running the application", c_nReadOnly, "Parameters"},
      {"OzmString", offsetof(App_c, cUserGroup), "cUserGroup", "User group",
       "This property shows which group the current user belongs to", c_nReadOnly, "Parameters"},
      {"ActionBOOL", offsetof(App_c, isCreateThread), "isCreateThread", "Create thread",
       "This action can be triggered to create an empty thread within the application", c_nSystem, "Actions"},
      {"ActionBOOL", offsetof(App_c, isTerminateApplication), "isTerminateApplication",
       "Terminate application", "This action can be triggered to terminate the application", 0, "Actions"},
  };
  AddMembers(uApp, aApp);
  OzmObjType_SetEventHandlerByID(uApp, OzmECEndCreate_c::GetEventType(), &OnAppEndCreate);
  OzmObjType_SetEventHandlerByID(uApp, OzmECUpdateInternalData_c::GetEventType(), &OnAppUpdate);

  OzmObj_RegisterClass<OzmObjSharedFolders_c, OzmWorkgroupTopologyObj_c>(
      "OzmObjSharedFolders", "OzmObj", "Shared folders", "Shared folders",
      "This is a collection of all the folders shared by the OzmViewer instances running on this computer",
      nullptr);

  typedef OzmObjSharedFolder_c Folder_c;
  const uint16_t uFolder = OzmObj_RegisterClass<Folder_c, OzmWorkgroupTopologyObj_c>(
      "OzmObjSharedFolder", "OzmObj", "Shared folder", "Shared folders",
      "This is a folder which is shared by a computer through one or more running OzmViewer instances",
      nullptr);
  const Member_s aFolder[] = {
      {"OzmString", offsetof(Folder_c, cLogicalName), "cLogicalName", "Logical name",
       "This property contains the logical name of the folder, i.e. the visible name used to refer to the "
       "folder. If this is empty, the logical name is assumed to be equal to the physical name",
       0, "Parameters"},
      {"OzmString", offsetof(Folder_c, cPhysicalName), "cPhysicalName", "Physical name",
       "This property contains the physical name of the folder, i.e. the name which is used by the operating "
       "system to identify the folder",
       0, "Parameters"},
      {"U64", offsetof(Folder_c, oAccessThread), "oAccessThread", "Owner thread",
       "This property refers to the thread which is responsible for accessing this folder", 0, "Parameters"},
      {"U64", offsetof(Folder_c, oAccessObj), "oAccessObj", "Owner",
       "This property refers to the object which is responsible for accessing this folder", 0, "Parameters"},
  };
  AddMembers(uFolder, aFolder);

  typedef OzmObjWorkgroup_c Workgroup_c;
  const uint16_t uWorkgroup = OzmObj_RegisterClass<Workgroup_c, OzmObj_c>(
      "OzmObjWorkgroup", "OzmObj", "Workgroup", "Workgroups",
      "This is the entire workgroup that this computer is currently connected to", nullptr);
  const Member_s aWorkgroup[] = {
      {"ActionBOOL", offsetof(Workgroup_c, isTerminateAllApplications), "isTerminateAllApplications",
       "Terminate all instances",
       "This action can be triggered to terminate all instances of OzmViewer in the workgroup", 0, "Actions"},
  };
  AddMembers(uWorkgroup, aWorkgroup);
  OzmObjType_SetEventHandlerByID(uWorkgroup, OzmECUpdateInternalData_c::GetEventType(), &OnWorkgroupUpdate);

  typedef OzmObjThread_c Thread_c;
  const uint16_t uThread = OzmObj_RegisterClass<Thread_c, OzmWorkgroupTopologyObj_c>(
      "OzmObjThread", "OzmObj", "Thread", "Threads",
      "This is a thread running within a OzmViewer application", nullptr);
  const Member_s aThread[] = {
      {"ActionBOOL", offsetof(Thread_c, isTerminateThread), "isTerminateThread", "Terminate thread",
       "This action can be triggered to terminate the thread", 0, "Actions"},
      {"OzmString", offsetof(Thread_c, cName), "cName", "Name",
       "This property contains the name of the thread", c_nReadOnly, "Parameters"},
      {"U64", offsetof(Thread_c, uThreadID), "uThreadID", "Thread ID",
       "This property contains the ID of the thread", c_nSystem, "Parameters"},
      {"OzmString", offsetof(Thread_c, cStatus), "cStatus", "Status",
       "This property contains profile information about what code the thread has been executing",
       c_nReadOnly, "Parameters"},
  };
  AddMembers(uThread, aThread);
  OzmObjType_SetEventHandlerByID(uThread, OzmECEndCreate_c::GetEventType(), &DoNothing);
  OzmObjType_SetEventHandlerByID(uThread, OzmECBeginDelete_c::GetEventType(), &DoNothing);
  OzmObjType_SetEventHandlerByID(uThread, OzmECUpdateInternalData_c::GetEventType(), &OnThreadUpdate);
}

void OzmWorkgroupTopology_UnregisterTypes()
{
  UnregisterClass<OzmObjThread_c, OzmWorkgroupTopologyObj_c>();
  UnregisterClass<OzmObjWorkgroup_c, OzmObj_c>();
  UnregisterClass<OzmObjSharedFolder_c, OzmWorkgroupTopologyObj_c>();
  UnregisterClass<OzmObjSharedFolders_c, OzmWorkgroupTopologyObj_c>();
  UnregisterClass<OzmObjApp_c, OzmWorkgroupTopologyObj_c>();
}

void OzmWorkgroupTopologyObj_RegisterType()
{
  const uint16_t uType = OzmObj_RegisterClass<OzmWorkgroupTopologyObj_c, OzmObj_c>(
      "OzmWorkgroupTopologyObj", "OzmObj", "OzmWorkgroupTopologyObj", "OzmWorkgroupTopologyObjs", "",
      nullptr);
  OzmObjType_AddSubObjByIDs(uType, OzmObjType_FindIDByName("BOOL", 0),
                            (int32_t)offsetof(OzmWorkgroupTopologyObj_c, isUsed), "isUsed", "isUsed",
                            "isUsed", c_nReadOnly, "Parameters", nullptr, nullptr);
}

void OzmWorkgroupTopologyObj_UnregisterType()
{
  UnregisterClass<OzmWorkgroupTopologyObj_c, OzmObj_c>();
}
