#include "0_BasicTypes/KavraModule.h"

#include <atomic>

#include "0_BasicTypes/ConfigObjTypes/OzmConfigGUI.h"
#include "0_BasicTypes/OzmCommand.h"
#include "0_BasicTypes/OzmDataFlowInputEvents.h"
#include "0_BasicTypes/OzmDataFlowObject.h"
#include "0_BasicTypes/OzmDataFlowObjectQueryResponse.h"
#include "0_BasicTypes/OzmInputDescriptors.h"
#include "0_BasicTypes/OzmObjRL.h"
#include "0_BasicTypes/OzmObjStoreTextSeam.h"
#include "0_BasicTypes/OzmProperty/OzmProperty.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyData.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyDataEvents.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyValueQuery.h"
#include "0_BasicTypes/OzmPropertyBase.h"
#include "0_BasicTypes/OzmPropertyBaseQueryResponse.h"
#include "0_BasicTypes/OzmQBX/OzmQBX.h"
#include "0_BasicTypes/OzmQBX/OzmRL.h"
#include "0_BasicTypes/OzmQBX/OzmVCL.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "0_BasicTypes/OzmQBXMetadata.h"
#include "0_BasicTypes/OzmRLBookmark.h"
#include "0_BasicTypes/OzmRLSelectionState.h"
#include "0_BasicTypes/OzmShape/OzmShapeDataCache.h"
#include "0_BasicTypes/OzmRootObj.h"
#include "0_BasicTypes/OzmWeakReferenceListObj.h"
#include "0_BasicTypes/OzmWorkspace.h"
#include "0_BasicTypes/Vm/OzmVMType.h"
#include "1_CubeData/OzmVC.h"
#include "2_Misc/OzmDebug.h"
#include "2_OzmVFS/OzmMutex.h"
#include "2_OzmVFS/OzmVFSCacheThread.h"
#include "2_OzmVFS/OzmVFSEventThread.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"
#include "2_SceneObjects/OzmNamedObj.h"
#include "2_SceneObjects/OzmSceneObj.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmObjTypeStandIn.h"
#include "4_ObjectModel/OzmObjTypeTable.h"
#include "4_ObjectModel/OzmProxyEventObj.h"
#include "4_ObjectModel/OzmQueryResponse.h"
#include "9_Graphics/OzmBmp.h"
#include "9_Graphics/OzmBmpStock.h"
#include "OzmFoundation.h"

namespace {

int32_t g_nStartCount = 0;
int32_t g_nBuildNumber = 0;
std::atomic<bool> g_isShuttingDown{false};
OzmBmp_c *g_pIconBitmaps = nullptr;
bool g_isRuntimeStopped = true;

// One engine registration step: a real one, or stand-ins for the ids of a subsystem not built yet.
struct EngineStep_s
{
  int32_t nFirstID;
  int32_t nLastID;
  void (*pfnRegister)();
  void (*pfnUnregister)();
};

void RegisterSceneObj()
{
  OzmSceneObj_ModuleStart();
  OzmSceneObj_RegisterType(g_pIconBitmaps);
}

uint32_t g_uStartupFlags = 0;

void RegisterConfigGUI()
{
  OzmConfigGUI_Register(g_uStartupFlags);
}

void RegisterRLBookmark()
{
  OzmRLBookmark_c::RegisterType(g_pIconBitmaps);
}

const EngineStep_s c_aEngineSteps[] = {
    {331, 345, &OzmVC_RegisterTypes, &OzmVC_UnregisterTypes},
    {346, 348, &OzmDimension::RegisterType, &OzmDimension::UnregisterTypes},
    {349, 349, &OzmWeakReferenceListObj_RegisterType, &OzmWeakReferenceListObj_UnregisterType},
    {350, 351, &RegisterSceneObj, &OzmSceneObj_UnregisterType},
    {352, 352, &OzmNamedObj_RegisterType, &OzmNamedObj_UnregisterType},
    {353, 359, nullptr, nullptr},
    {360, 362, &OzmRL_c::RegisterTypes, &OzmRL_c::UnregisterTypes},
    {363, 371, nullptr, nullptr},
    {372, 373, &OzmRLSelectionState_RegisterTypes, &OzmRLSelectionState_UnregisterTypes},
    {374, 374, &OzmObjRL_RegisterType, &OzmObjRL_UnregisterType},
    {375, 436, nullptr, nullptr},
    {437, 440, &RegisterConfigGUI, &OzmConfigGUI_Unregister},
    {441, 442, nullptr, nullptr},
    {443, 443, &OzmCommand_RegisterTypes, &OzmCommand_UnregisterTypes},
    {444, 447, &OzmWorkspace_RegisterTypes, &OzmWorkspace_UnregisterTypes},
    {448, 457, nullptr, nullptr},
};

// The steps after the VM types, in the fixed order, as far as their subsystems exist.
struct LaterStep_s
{
  void (*pfnRegister)();
  void (*pfnUnregister)();
};
const LaterStep_s c_aLaterSteps[] = {
    {&OzmInputDescriptors_RegisterTypes, &OzmInputDescriptors_UnregisterTypes},
    {&OzmDataFlowObject_RegisterType, &OzmDataFlowObject_UnregisterType},
    {&OzmPropertyData_RegisterTypes, &OzmPropertyData_UnregisterTypes},
    {&OzmPropertyDataEvents_RegisterTypes, &OzmPropertyDataEvents_UnregisterTypes},
    {&OzmPropertyBase_RegisterTypes, &OzmPropertyBase_UnregisterTypes},
    {&OzmProperty_RegisterTypes, &OzmProperty_UnregisterTypes},
    {&OzmDataFlowInputEvents_RegisterTypes, &OzmDataFlowInputEvents_UnregisterTypes},
    {&OzmECQueryResponse_RegisterClass, &OzmECQueryResponse_UnregisterClass},
    {&OzmQBXMetadata_c::RegisterType, &OzmQBXMetadata_c::UnregisterType},
    {&OzmRootObj_RegisterTypes, &OzmRootObj_UnregisterTypes},
    {&OzmVolumeDataLayout_c::RegisterType, &OzmVolumeDataLayout_c::UnregisterType},
    {&OzmQBX_c::RegisterTypes, &OzmQBX_c::UnregisterTypes},
    {&OzmDataFlowObjectQueryResponse_RegisterType, &OzmDataFlowObjectQueryResponse_UnregisterType},
    {&RegisterRLBookmark, &OzmRLBookmark_c::UnregisterType},
    {&OzmProperty_RegisterQueryHandler, &OzmPropertyQueryResponse_UnregisterType},
    {&OzmPropertyBaseQueryResponse_RegisterType, &OzmPropertyBaseQueryResponse_UnregisterType},
};

constexpr const char *c_szSource = "0_BasicTypes\\KavraModule";

KavraModule_c g_oKavraModule;
ProxyConnectionInterfaceModule_c g_oProxyConnectionInterfaceModule;

} // namespace

KavraModule_c::KavraModule_c() : OzmStaticModuleInfo_c("Kavra") {}

void KavraModule_c::Init(uint32_t uFlags, const char *szArg1, const char *szArg2)
{
  Start(uFlags, szArg1, szArg2);
  OzmStaticModuleInfo_c::Init(uFlags, szArg1, szArg2);
}

void KavraModule_c::DeInit()
{
  Stop();
  OzmStaticModuleInfo_c::DeInit();
}

ProxyConnectionInterfaceModule_c::ProxyConnectionInterfaceModule_c()
    : OzmStaticModuleInfo_c("ProxyConnectionInterface")
{}

void KavraModule_RegisterEngineTypes()
{
  for (const EngineStep_s &r : c_aEngineSteps) {
    if (OzmObjType_GetCount() != r.nFirstID)
      OZM_ERROR(c_szSource, "Engine type registration starts at id %d instead of %d", OzmObjType_GetCount(),
                r.nFirstID);
    if (r.pfnRegister)
      r.pfnRegister();
    else
      OzmObjTypeStandIn_RegisterRange(r.nFirstID, r.nLastID);
    if (OzmObjType_GetCount() != r.nLastID + 1)
      OZM_ERROR(c_szSource, "Engine type registration step %d to %d ended at id %d", r.nFirstID, r.nLastID,
                OzmObjType_GetCount() - 1);
  }
  OzmVMType_RegisterTypes();
  for (const LaterStep_s &r : c_aLaterSteps)
    r.pfnRegister();
}

void KavraModule_UnregisterEngineTypes()
{
  for (int32_t i = (int32_t)(sizeof(c_aLaterSteps) / sizeof(c_aLaterSteps[0])) - 1; i >= 0; --i)
    c_aLaterSteps[i].pfnUnregister();
  OzmVMType_UnregisterTypes();
  for (int32_t i = (int32_t)(sizeof(c_aEngineSteps) / sizeof(c_aEngineSteps[0])) - 1; i >= 0; --i)
    if (c_aEngineSteps[i].pfnUnregister) c_aEngineSteps[i].pfnUnregister();
}

void KavraModule_c::Start(uint32_t uFlags, const char *szUserName, const char *szUserGroup)
{
  g_nBuildNumber = KAVRA_BUILD_NUMBER;
  if (g_nStartCount++ != 0) return;
  g_isShuttingDown = false;
  g_uStartupFlags = uFlags;
  ozm::GetTimeMs(); // latches the engine clock's time zero
  OzmVFS_Init(szUserName ? szUserName : "", szUserGroup ? szUserGroup : "");
  g_pIconBitmaps = OzmBmp_CreateIconAtlas();
  KavraModule_RegisterEngineTypes();
  OzmObjStoreTextSeam_InstallObjectStore();
  OzmRootObjHooks_s oRootHooks = OzmRootObj_GetHooks();
  oRootHooks.pfnShapeDataCacheStep = [] { OzmShapeDataCache_c::GetInstance()->ProcessQueued(); };
  OzmRootObj_SetHooks(oRootHooks);
  OzmWorkspaceHooks_s oWorkspaceHooks = OzmWorkspace_GetHooks();
  oWorkspaceHooks.pfnAdvanceAnimationClock = &OzmConfigGUI_AdvanceAnimation;
  OzmWorkspace_SetHooks(oWorkspaceHooks);
}

void KavraModule_c::Stop()
{
  if (g_nStartCount <= 0) return;
  if (--g_nStartCount != 0) return;
  g_isShuttingDown = true;
  OzmRootObjHooks_s oRootHooks = OzmRootObj_GetHooks();
  oRootHooks.pfnShapeDataCacheStep = nullptr;
  OzmRootObj_SetHooks(oRootHooks);
  OzmWorkspaceHooks_s oWorkspaceHooks = OzmWorkspace_GetHooks();
  oWorkspaceHooks.pfnAdvanceAnimationClock = nullptr;
  OzmWorkspace_SetHooks(oWorkspaceHooks);
  OzmShapeDataCache_c::GetInstance()->Shutdown();
  KavraModule_UnregisterEngineTypes();
  OzmObjStoreTextSeam_Set(OzmObjStoreTextSeam_s());
  // The stock icons are cut from the bitmap set: it goes after the types that hold them.
  delete g_pIconBitmaps;
  g_pIconBitmaps = nullptr;
  OzmVFS_DeInit();
}

bool KavraModule_c::IsShuttingDown()
{
  return g_isShuttingDown.load();
}

const OzmBmp_c *KavraModule_c::GetIconBitmaps()
{
  return g_pIconBitmaps;
}

int32_t KavraModule_c::GetStartCount()
{
  return g_nStartCount;
}

int32_t KavraModule_c::GetBuildNumber()
{
  return g_nBuildNumber;
}

void Kavra_StartRuntime()
{
  // Every event can reach proxy subscribers: their objects take the relay twin of each one.
  OzmProxyEventObj_HookRelayEvents();
  OzmObjType_PropagateAllEventHandlers();
  OzmObjTypeTable_SetThreadsStopped(0);
  g_isRuntimeStopped = false;
  OzmVFSCacheThread_c::StartAll();
  OzmVFSEventThreadManager_c::Enable();
}

void Kavra_StopRuntime()
{
  if (g_isRuntimeStopped) return;
  OzmVFSThreadManager_c &rThreads = OzmVFSThreadManager_c::Get();
  rThreads.StopThreadsAtLevel(4);
  rThreads.StopThreadsAtLevel(3);
  rThreads.StopThreadsAtLevel(2);
  g_isRuntimeStopped = true;
  OzmObjTypeTable_SetThreadsStopped(1);
}
