#include "0_BasicTypes/KavraModule.h"

#include "0_BasicTypes/ConfigObjTypes/OzmConfig.h"
#include "0_BasicTypes/ConfigObjTypes/OzmConfigGUI.h"
#include "0_BasicTypes/ConfigObjTypes/OzmConfigMemoryManagement.h"
#include "0_BasicTypes/ConfigObjTypes/OzmConfigNetwork.h"
#include "0_BasicTypes/ConfigObjTypes/OzmConfigRendering.h"
#include "0_BasicTypes/ConfigObjTypes/OzmConfigThreads.h"
#include "0_BasicTypes/ConfigObjTypes/OzmConfigVersion.h"
#include "0_BasicTypes/KavraCommandLine.h"
#include "0_BasicTypes/KavraLib.h"
#include "0_BasicTypes/OzmCommand.h"
#include "0_BasicTypes/OzmCommandBatch.h"
#include "0_BasicTypes/OzmCommandStack.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlockGL.h"
#include "0_BasicTypes/OzmDataFlowInputEvents.h"
#include "0_BasicTypes/OzmDataFlowObject.h"
#include "0_BasicTypes/OzmDataFlowObjectQueryResponse.h"
#include "0_BasicTypes/OzmExplorerEC.h"
#include "0_BasicTypes/OzmInputDescriptors.h"
#include "0_BasicTypes/OzmIntersection.h"
#include "0_BasicTypes/OzmNameValuePair.h"
#include "0_BasicTypes/OzmObjRL.h"
#include "0_BasicTypes/OzmObjStoreTextSeam.h"
#include "0_BasicTypes/OzmObjectModelInterface.h"
#include "0_BasicTypes/OzmPlugin.h"
#include "0_BasicTypes/OzmPluginParameter.h"
#include "0_BasicTypes/OzmPluginRegistry.h"
#include "0_BasicTypes/OzmProperty/OzmKnownShapePropertyDataRoles.h"
#include "0_BasicTypes/OzmProperty/OzmProduceReply.h"
#include "0_BasicTypes/OzmProperty/OzmProperty.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyConnection.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyData.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyDataDeviceCopy.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyDataEvents.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyValueQuery.h"
#include "0_BasicTypes/OzmPropertyBase.h"
#include "0_BasicTypes/OzmPropertyBaseQueryResponse.h"
#include "0_BasicTypes/OzmProxyThread.h"
#include "0_BasicTypes/OzmQBX/OzmQBX.h"
#include "0_BasicTypes/OzmQBX/OzmQBXEvents.h"
#include "0_BasicTypes/OzmQBX/OzmRL.h"
#include "0_BasicTypes/OzmQBX/OzmVCL.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheStandIn.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheThreads.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "0_BasicTypes/OzmQBXMetadata.h"
#include "0_BasicTypes/OzmRLBookmark.h"
#include "0_BasicTypes/OzmRLClipboard.h"
#include "0_BasicTypes/OzmRLSelectionState.h"
#include "0_BasicTypes/OzmRootObj.h"
#include "0_BasicTypes/OzmShape/OzmShapeDataCache.h"
#include "0_BasicTypes/OzmShapeDataUVW.h"
#include "0_BasicTypes/OzmWeakReferenceListObj.h"
#include "0_BasicTypes/OzmWorkspace.h"
#include "0_BasicTypes/ProxyConnectionInterfaceImpl.h"
#include "0_BasicTypes/Vm/OzmVMType.h"
#include "1_CubeData/OzmVC.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmSystem.h"
#include "2_OzmVFS/OzmMutex.h"
#include "2_OzmVFS/OzmVFSCacheThread.h"
#include "2_OzmVFS/OzmVFSEventThread.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"
#include "2_SceneObjects/OzmContainer.h"
#include "2_SceneObjects/OzmEditScene.h"
#include "2_SceneObjects/OzmGUIIntersection.h"
#include "2_SceneObjects/OzmNamedObj.h"
#include "2_SceneObjects/OzmObjRefAlias.h"
#include "2_SceneObjects/OzmPrjLib.h"
#include "2_SceneObjects/OzmRemoteObjRef.h"
#include "2_SceneObjects/OzmScene.h"
#include "2_SceneObjects/OzmSceneObj.h"
#include "2_SceneObjects/OzmSerializableProfileObj.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmECPost.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjSerialization.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmObjTypeStandIn.h"
#include "4_ObjectModel/OzmObjTypeTable.h"
#include "4_ObjectModel/OzmProxyEventObj.h"
#include "4_ObjectModel/OzmQueryResponse.h"
#include "4_ObjectModel/OzmSceneObjPersistence.h"
#include "4_ObjectModel/OzmStringAccessor.h"
#include "4_ObjectModel/OzmWorkgroupTopology.h"
#include "9_Graphics/OzmBmp.h"
#include "9_Graphics/OzmBmpStock.h"
#include "9_Graphics/OzmWavelet.h"
#include "OzmFoundation.h"

#include <atomic>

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

void InitConfig()
{
  OzmConfig_Init(g_uStartupFlags);
}

void RegisterContainer()
{
  OzmContainer_RegisterType(g_pIconBitmaps);
}

// The volume data store module gives containers their restore members.
void RegisterContainerRestoreMembers()
{
  OzmContainer_RegisterRestoreMembers("OzmContainer", "QBXs");
}

void NoUnregisterStep() {}

void RegisterPrjLib()
{
  OzmPrjLib_RegisterType(g_pIconBitmaps);
}

void RegisterScene()
{
  OzmScene_RegisterTypes(g_pIconBitmaps);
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
    {353, 354, &OzmSerializableProfile_RegisterTypes, &OzmSerializableProfile_UnregisterTypes},
    {355, 355, nullptr, nullptr},
    {356, 356, &RegisterContainer, &OzmContainer_UnregisterType},
    {357, 357, &OzmObjRefAlias_RegisterType, &OzmObjRefAlias_UnregisterType},
    {358, 359, &OzmNameValuePair_RegisterTypes, &OzmNameValuePair_UnregisterTypes},
    {360, 362, &OzmRL_c::RegisterTypes, &OzmRL_c::UnregisterTypes},
    {363, 371, &OzmExplorerEC_RegisterTypes, &OzmExplorerEC_UnregisterTypes},
    {372, 373, &OzmRLSelectionState_RegisterTypes, &OzmRLSelectionState_UnregisterTypes},
    {374, 374, &OzmObjRL_RegisterType, &OzmObjRL_UnregisterType},
    {375, 382, nullptr, nullptr},
    {383, 398, &OzmIntersection_RegisterTypes, &OzmIntersection_UnregisterTypes},
    {399, 418, nullptr, nullptr},
    {419, 419, &OzmGUIIntersection_Register, &OzmGUIIntersection_Unregister},
    {420, 420, &OzmConfigObj_RegisterType, &OzmConfigObj_UnregisterType},
    {421, 428, &OzmConfigRendering_Register, &OzmConfigRendering_Unregister},
    {429, 429, &OzmConfigVersion_RegisterType, &OzmConfigVersion_UnregisterType},
    {430, 431, &OzmConfigNetwork_Register, &OzmConfigNetwork_Unregister},
    {432, 432, &OzmConfigThreads_RegisterType, &OzmConfigThreads_UnregisterType},
    {433, 435, &OzmConfigMemoryManagement_RegisterTypes, &OzmConfigMemoryManagement_UnregisterTypes},
    {436, 436, &OzmConfigGeometryEngine_RegisterType, &OzmConfigGeometryEngine_UnregisterType},
    {437, 440, &RegisterConfigGUI, &OzmConfigGUI_Unregister},
    {441, 442, nullptr, nullptr},
    {443, 443, &OzmCommand_RegisterTypes, &OzmCommand_UnregisterTypes},
    {444, 447, &OzmWorkspace_RegisterTypes, &OzmWorkspace_UnregisterTypes},
    {448, 448, &OzmCommandStack_RegisterTypes, &OzmCommandStack_UnregisterTypes},
    {449, 457, nullptr, nullptr},
};

// The steps after the VM types, in the fixed order, as far as their subsystems exist.
struct LaterStep_s
{
  void (*pfnRegister)();
  void (*pfnUnregister)();
};
const LaterStep_s c_aLaterSteps[] = {
    {&RegisterPrjLib, &OzmPrjLib_UnregisterType},
    {&OzmEditScene_RegisterTypes, &OzmEditScene_UnregisterTypes},
    {&OzmInputDescriptors_RegisterTypes, &OzmInputDescriptors_UnregisterTypes},
    {&OzmDataFlowObject_RegisterType, &OzmDataFlowObject_UnregisterType},
    {&OzmPropertyData_RegisterTypes, &OzmPropertyData_UnregisterTypes},
    {&OzmPropertyDataEvents_RegisterTypes, &OzmPropertyDataEvents_UnregisterTypes},
    {&OzmPropertyBase_RegisterTypes, &OzmPropertyBase_UnregisterTypes},
    {&OzmProperty_RegisterTypes, &OzmProperty_UnregisterTypes},
    {&OzmKnownShapePropertyDataRoles_RegisterTypes, &OzmKnownShapePropertyDataRoles_UnregisterTypes},
    {&OzmDataFlowInputEvents_RegisterTypes, &OzmDataFlowInputEvents_UnregisterTypes},
    {&OzmECQueryResponse_RegisterClass, &OzmECQueryResponse_UnregisterClass},
    {&OzmQBXMetadata_c::RegisterType, &OzmQBXMetadata_c::UnregisterType},
    {&OzmPlugin_c::RegisterType, &OzmPlugin_c::UnregisterType},
    {&OzmRootObj_RegisterTypes, &OzmRootObj_UnregisterTypes},
    {&OzmRemoteObjRef_RegisterTypes, &OzmRemoteObjRef_UnregisterTypes},
    {&OzmVolumeDataLayout_c::RegisterType, &OzmVolumeDataLayout_c::UnregisterType},
    {&OzmQBX_c::RegisterTypes, &OzmQBX_c::UnregisterTypes},
    {&RegisterContainerRestoreMembers, &NoUnregisterStep},
    {&OzmDataFlowObjectQueryResponse_RegisterType, &OzmDataFlowObjectQueryResponse_UnregisterType},
    {&InitConfig, &OzmConfig_DeInit},
    {&RegisterRLBookmark, &OzmRLBookmark_c::UnregisterType},
    {&OzmProperty_RegisterQueryHandler, &OzmPropertyQueryResponse_UnregisterType},
    {&OzmPropertyBaseQueryResponse_RegisterType, &OzmPropertyBaseQueryResponse_UnregisterType},
    {&OzmShapeDataCache_RegisterTypes, &OzmShapeDataCache_UnregisterTypes},
    {&OzmPluginParameter_RegisterTypes, &OzmPluginParameter_UnregisterTypes},
    {&OzmQBXEvents_RegisterTypes, &OzmQBXEvents_UnregisterTypes},
    {&OzmShapeData_RegisterTypes, &OzmShapeData_UnregisterTypes},
    {&OzmCommandSubObjFunction_RegisterType, &OzmCommandSubObjFunction_UnregisterType},
    {&OzmCommandBatch_RegisterType, &OzmCommandBatch_UnregisterType},
    {&RegisterScene, &OzmScene_UnregisterTypes},
    {&OzmObjSerialization_RegisterHandlers, &OzmObjSerialization_UnregisterHandlers},
    {&OzmSceneObjPersistence_Install, &OzmSceneObjPersistence_Uninstall},
    {&OzmObjRefAlias_RegisterListEvent, &OzmObjRefAlias_UnregisterListEvent},
};

constexpr const char *c_szSource = "0_BasicTypes\\KavraModule";

// --- Hooks: the index ------------------------------------------------------------------------------------
//
// Every function-pointer seam of OzmLib and Kavra is listed here. Files of one layer call each other
// directly, and a higher folder calls a lower one directly; a seam is left only where a lower layer must
// call a higher one (or a subsystem that is not built yet), or where the callee lies outside the engine
// (the client, the host, a test). Per-object function pointers (event handlers, a list's element hook, a
// condition's hook, an action's functions) are data, not seams, and are not listed.
//
// 1. Engine hook tables (Kavra). KavraModule_InstallHooks (below, run by the first start) installs every
// entry; an entry missing afterwards is a fatal internal check (KAVRA_HOOK, KavraHooks.h). An owner that
// does not exist yet is stood in for by a named fallback here, which does exactly what the engine did while
// the entry was empty. Most entries are fallbacks today: the owners are subsystems not built yet (named in
// the last column), or, where marked "not connected yet", code that exists but was never given the entry.
//
// Table (setter)                             entry                           installed by
// KavraLibHooks_s                            pfnSubscribeProxyEventTypes     fallback: the event relay's
//   (KavraLib_SetHooks)                                                      per-type start-up
//                                            pfnReleaseVolumeLayouts         fallback: volume layouts
//                                            pfnReleaseCUDAPlugin            fallback: processing units
//                                            pfnReleaseOpenGL                fallback: OpenGL display
// OzmPropertyBaseHooks_s                     pfnSave/Load/CloseSnapshot      fallback: snapshot store
//   (OzmPropertyBase_SetHooks)               pfnIsProcessingInbox            fallback: thread event
//                                            pfnProcessPendingEvents           processing of a
//                                            pfnNotifyWaitBegins/Ends          synchronous wait
//                                            pfnIsAnySinkBusy                fallback (not connected yet:
//                                                                            ProxyConnectionInterfaceImpl_c)
// OzmProduceShapeReplyHooks_s                pfnCreate/Delete/Finish/Deliver binary shape data, the cache
//   (OzmProduceShapeReply_SetHooks)          pfnGenerateUVW                  the UVW kernels
//                                            pfnGetSettings,                 fallback: shape model, grid
//                                            pfnComputeBoundingBox           kernels
// OzmShapeConnectionHooks_s                  pfnCreate/Delete/Copy           binary shape data
//   (OzmShapeConnection_SetHooks)            pfnMeetsRequirement             fallback: shape model
//                                            pfnRequestShapeData             the shape data cache
// OzmPropertySerializationHooks_s            pfnSkipSubObj                   fallback: object-file writer
//   (OzmProperty_SetSerializationHooks)      pfnSerialize/DeserializePart    fallback: cache data files
// OzmActiveElementSetAccess_s                all four                        fallback: active element set
//   (OzmProperty_SetActiveElementSetAccess)                                  class
// OzmConfigGUIHooks_s                        pfnRequestObjectScreenRefresh   fallback: rendering config
//   (OzmConfigGUI_SetHooks)                  pfnRequestScreenRefresh         fallback: command history
//                                            pfnGetMilliseconds              the engine clock (tests put
//                                                                            their own clock)
// ObjectModelInterfaceHooks_s                pfnMaskAccepts                  fallback: object masks
//   (ObjectModelInterface_SetHooks)          pfnFindByPersistentID           fallback: persistent-id maps
//                                            pfnGiveDefaultName              fallback (upward, not connected
//                                                                            yet: OzmSceneObj_c)
//                                            pfnGet...Manager, ...Interface  OzmSceneObjPersistence (the
//                                                                            serializable-object interfaces)
// ProxyConnectionInterfaceHooks_s            pfnPostEventToThread            OzmECPost (posting as text)
//   (ProxyConnectionInterface_SetHooks)      pfnGetStringAccessor            OzmStringAccessor (string kind)
// OzmRootObjHooks_s                          pfnProcessPendingMessages       fallback: message layer
//   (OzmRootObj_SetHooks)                    pfnVolumeDataCacheStep          fallback: volume data cache
//                                            pfnSetPluginMask                fallback (not connected yet:
//                                            pfnLoadPluginsFromFolder          OzmPluginHost)
// OzmWorkspaceHooks_s                        pfnIsModalActive                locator clipboard; dialogs later
//   (OzmWorkspace_SetHooks)                  pfnHandleInbox                  fallback: message thread
//                                            pfnProcessPendingMessages       fallback: message layer
//                                            pfnFirstFrameCacheSteps         fallback: texture, volume caches
//                                            pfnRunQueuedTests               fallback: test runner
//                                            pfnNotifyMenuChange             fallback: application menus
//                                            pfnRequestScreenRefresh         fallback: display
//                                            pfnHasUnsavedChanges            fallback: command history (the
//                                                                            workspace's own flag)
//                                            pfnAddRecentWorkspace           fallback: recent-files list
//                                            pfnChooseSaveFileName           fallback: file dialog
//                                            pfnAddViewInstanceToQuery       fallback: view contexts
//                                            pfnSetSceneFileName             fallback: scenes
// OzmPluginRegistryHooks_s                   create, delete, get first       OzmPlugin (the plug-in objects)
//   (OzmPluginRegistry_c::SetHooks)          the other three                 fallback: configuration, data
//                                                                            blocks; pfnReportLoadError not
//                                                                            connected yet (OzmRootObj_c)
// OzmQueuedEvents post hook                  pfnPost                         fallback: cross-thread posting
//   (OzmQueuedEvents_SetPostHook)                                            (the copy is triggered)
// OzmPropertyDataDeviceMemory_s              all three                       fallback: CUDA layer (no
//   (OzmCUDAPropertyDataManager_c::                                          memory, so a device copy
//    SetDeviceMemory)                                                        request stays fatal)
//
// "Not connected yet" marks an owner that exists but never received its entry: connecting it would change
// what the engine does, so its fallback keeps the old behaviour until that change is made on purpose.
//
// 2. Foundation seams (OzmLib, a lower folder calling a higher one). Installed by the foundation's start
// (OzmFoundation.cpp, which describes each); once it has started every one is required, and a missing
// entry is a fatal internal check there.
//   OzmVFSGenericThreadHooks_s (2_OzmVFS thread framework -> 4_ObjectModel: object and relay tables, inbox,
//     worker, spare and workgroup objects)                          OzmObjThreadHooks_Install (4_ObjectModel)
//   OzmVFSCacheThreadHooks_s (2_OzmVFS cache threads -> the data caches above OzmLib)
//                                                                   no-cache fallback until the caches exist
//   OzmBmpObjHooks_s (9_Graphics bitmap value, used by 4_ObjectModel -> the bitmap object types)
//                                                                   OzmBmpTypes_Register (9_Graphics)
//   OzmTexture_SetGPUHooks (9_Graphics textures -> the OpenGL display)
//                                                                   no-GPU fallback until the display exists
//
// 3. Callbacks that the library boundary installs (upward, and optional by contract: until installed the
// lower side does without, as documented at the setter).
//   OzmDebug_SetFatalErrorCallback (2_Misc)          KavraLib_Init: keeps the fatal report for the caller
//   OzmObj_SetObjDeletedCallback (4_ObjectModel)     ObjectModelInterfaceImpl, when a client asks for
//                                                    object-destroyed notices
//   OzmProcessing_c::SetPluginDestroyer (2_Misc)     OzmPluginRegistry_c, when a CUDA plug-in is made
//
// 4. Seams whose other side is outside the engine (a host, a test, a subsystem of the application); "not
// installed" is part of their contract.
//   OzmQuestionBox_SetCallback (4_ObjectModel)       the host's dialog; without one the default answer
//   OzmTest_SetRenderingCallback, ...CompareRendering... (4_ObjectModel)
//                                                    a test host that draws; without one a drawing test
//                                                    reports "Rendering callback not registered"
//   OzmWorkgroupTopology_SetThreadTerminationHook, ...SetComputerUpdateHook (4_ObjectModel)
//                                                    the explorer and the network configuration (not built)
//   OzmBLOBData_c::RegisterMemoryCallback (3_Collections)
//                                                    a host that follows the memory in use
//   OzmWorkspace_c::SetCreateNewCallback             the application's "new workspace"
//   OzmObjStoreTextSeam_Set                          the start, with the object store's reader and writer
//   OzmPropertyBaseConnection_SetRelay               the event relay by default; tests count subscriptions
//   OzmWorkspace_SetClock, OzmQueuedEvents_SetClock, OzmProfiler_SetClock
//                                                    the engine clock by default; tests put their own
//
// 5. Inside one layer: none. Files of one layer call each other directly (the object model raises
// "SubObjChanged" through the context class's OzmECSubObjChanged_Raise).
//
// Not hooks: the file system's optional layers (OzmFileSystem_c::SetArchiveFileSystem, SetCacheFileSystem,
// 2_Misc), which the archive and cache file systems register when they start.

// Volume layouts, processing units, OpenGL display, event relay start-up: none is built yet.
void NoEngineSubsystemStep() {}

// The snapshot store does not exist: no snapshot is saved, loaded or closed (none is ever opened).
void NoSnapshot(OzmPropertyBase_c *) {}

// A synchronous wait without the thread's event processing: only the thread's own queued cache work can
// deliver, once; what it does not bring never comes.
bool IsNoInboxProcessing()
{
  return false;
}
bool IsNoSinkBusy()
{
  return false;
}
bool ProcessQueuedCacheWorkOnce()
{
  OzmShapeDataCache_c::GetInstance()->ProcessQueued();
  return true;
}
void NoWaitNotice() {}
void NoWaitEndNotice(bool) {}

// Shape replies and shape connections keep their data in binary shape data; the generation settings,
// UVW generation and the box of the used vertices come with the shape model and the grid kernels.
void NoShapeSettings(OzmObj_c *, OzmShapeGenerationSettings_s *) {}
OzmShapeDataBinary_c *CreateReplyShapeData()
{
  return new OzmShapeDataBinary_c;
}
void DeleteShapeData(OzmShapeDataBinary_c *pData)
{
  delete pData;
}
void FinishShapeData(OzmShapeDataBinary_c *pData)
{
  pData->UnlockAllPropertyData();
}
void NoShapeDataStep(OzmShapeDataBinary_c *) {}
void GenerateUVW(OzmShapeDataBinary_c *pData, int32_t eMethod, const float *pScale, const float *pOffset)
{
  OzmShapeData_GenerateUVW(pData, eMethod, pScale, pOffset);
}
void DeliverShapeData(const OzmFullObjID_g &gRequester, int32_t nPart, uint64_t uHash,
                      OzmShapeDataBinary_c *pData)
{
  OzmShapeDataCache_c::GetInstance()->DeliverShapeData(gRequester, nPart, uHash, pData);
}
OzmShapeDataBinary_c *CreateConnectionShapeData(const char *)
{
  return new OzmShapeDataBinary_c;
}
void CopyShapeData(OzmShapeDataBinary_c *pTo, const OzmShapeDataBinary_c *pFrom)
{
  pTo->CopyFrom(const_cast<OzmShapeDataBinary_c *>(pFrom), 1);
}
bool MeetsAnyShapeRequirement(const OzmShapeDataBinary_c *, int32_t, uint8_t)
{
  return true;
}
// A shape connection's request goes to the shape data cache, which serves it or queues it on the target's
// thread.
void RequestShapeDataFromCache(const OzmFullObjID_g &gTarget, int32_t nPart,
                               const OzmInputShapeDescriptor_c &rDescriptor, const OzmFullObjID_g &gFrom,
                               uint64_t uContentsHash, const char *szText, bool isImmediate)
{
  OzmShapeDataCache_c::GetInstance()->RequestShapeData(gTarget, nPart, rDescriptor, gFrom, uContentsHash, szText,
                                                       isImmediate);
}

// Neither the object-file writer's skip nor the cache's data files exist: nothing is skipped or written.
void SkipNoSubObj(OzmEC_c *, const OzmSubObjType_c *) {}
void SerializeNoPart(OzmObj_c *, int32_t, OzmEC_c *) {}

// The active element set's class does not exist: a set has no index table.
bool HasNoIndexTable(OzmObj_c *)
{
  return false;
}
const uint32_t *NoIndices(OzmObj_c *)
{
  return nullptr;
}
const int32_t *NoInverseMap(OzmObj_c *)
{
  return nullptr;
}
int32_t NoInverseMapSize(OzmObj_c *)
{
  return 0;
}

// Neither the rendering configuration nor the command history nor a display exists: no refresh.
void NoObjectScreenRefresh(OzmConfigGUI_c *) {}
void NoScreenRefresh() {}
int64_t EngineMilliseconds()
{
  return (int64_t)OzmTime_GetMilliseconds();
}

// Object masks and persistent-id maps do not exist: every object passes a mask and a persistent id is looked
// up as an object id. Default names are not given.
bool MaskAcceptsAll(OzmObj_c *, OzmObj_c *)
{
  return true;
}
OzmObj_c *FindPersistentIDAsObjectID(OzmObj_c *, int64_t nPersistentID)
{
  return nPersistentID < 0 ? nullptr : OzmObj_GetOzmObjByID(nPersistentID);
}
void GiveNoDefaultName(OzmObj_c *) {}
// An event context for another thread goes as object text to the target thread's inbox: the context
// itself stays with its caller (a client's proxy may still name it).
void PostToTargetThread(OzmEC_c *pContext)
{
  OzmEvent_PostAsText(pContext->gCurrentTarget.nThreadID, pContext->gCurrentTarget.nObjID,
                      pContext->eOriginalEventType, pContext, nullptr);
}

// A held-back controller event whose key asks for posting is triggered on its target instead.
void TriggerHeldBackCopy(OzmEC_c *pCopy, OzmObj_c *pTarget)
{
  OzmEC_c::TriggerOnTarget(pCopy, pTarget, 1);
}

// Message layer, volume data cache, caches of the first frame, test runner, menus: none is built yet.
void NoFrameStep() {}
// The plug-in settings of the root object stay unapplied.
void NoPluginSetting(const char *) {}

// Dialogs, recent files, view contexts and scenes do not exist; the workspace answers for the
// command history with its own unsaved-changes flag.
// The locator clipboard handing its text to the host counts as modal; dialogs do not exist yet.
bool IsModalActive()
{
  return OzmRLClipboard_c::IsBusy();
}
bool HasWorkspaceUnsavedChanges()
{
  const OzmWorkspace_c *p = OzmWorkspace_c::GetInstance();
  return p && p->isUnsavedChanges;
}
void AddNoRecentWorkspace(const char *) {}
bool ChooseNoSaveFileName(const char *, const char *, OzmString_c *)
{
  return false;
}
bool IsNoViewInstance(OzmObj_c *, OzmWorkspace_c *)
{
  return false;
}
bool SetNoSceneFileName(OzmWorkspace_c *, const char *)
{
  return false;
}

// No CUDA layer: no device memory, so a device copy is never made (its request ends fatally as before).
bool AllocateNoDeviceMemory(int32_t, int64_t, OzmPropertyDataDeviceAllocation_s *)
{
  return false;
}
void UploadNothing(int32_t, const OzmPropertyDataDeviceAllocation_s &, const void *, int64_t) {}
void FreeNoDeviceMemory(int32_t, const OzmPropertyDataDeviceAllocation_s &) {}

// The load-error event, the memory-management configuration and the data-block factories are not
// connected to the registry: nothing is reported or taken.
void ReportNoLoadError(Ozm::KavraLib::PluginFactory *, const char *) {}
void *NoDataBlockFactory(int32_t)
{
  return nullptr;
}
void TakeNoCUDASelection(const OzmPluginCUDASelection_s &) {}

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

void KavraModule_InstallHooks()
{
  KavraLibHooks_s oLib;
  oLib.pfnSubscribeProxyEventTypes = &NoEngineSubsystemStep;
  oLib.pfnReleaseVolumeLayouts = &NoEngineSubsystemStep;
  oLib.pfnReleaseCUDAPlugin = &NoEngineSubsystemStep;
  oLib.pfnReleaseOpenGL = &NoEngineSubsystemStep;
  KavraLib_SetHooks(oLib);

  OzmPropertyBaseHooks_s oPropertyBase;
  oPropertyBase.pfnSaveSnapshot = &NoSnapshot;
  oPropertyBase.pfnLoadSnapshot = &NoSnapshot;
  oPropertyBase.pfnCloseSnapshot = &NoSnapshot;
  oPropertyBase.pfnIsProcessingInbox = &IsNoInboxProcessing;
  oPropertyBase.pfnIsAnySinkBusy = &IsNoSinkBusy;
  oPropertyBase.pfnProcessPendingEvents = &ProcessQueuedCacheWorkOnce;
  oPropertyBase.pfnNotifyWaitBegins = &NoWaitNotice;
  oPropertyBase.pfnNotifyWaitEnds = &NoWaitEndNotice;
  OzmPropertyBase_SetHooks(oPropertyBase);

  OzmProduceShapeReplyHooks_s oReply;
  oReply.pfnGetSettings = &NoShapeSettings;
  oReply.pfnCreate = &CreateReplyShapeData;
  oReply.pfnDelete = &DeleteShapeData;
  oReply.pfnFinish = &FinishShapeData;
  oReply.pfnGenerateUVW = &GenerateUVW;
  oReply.pfnComputeBoundingBox = &NoShapeDataStep;
  oReply.pfnDeliver = &DeliverShapeData;
  OzmProduceShapeReply_SetHooks(oReply);

  OzmShapeConnectionHooks_s oConnection;
  oConnection.pfnCreate = &CreateConnectionShapeData;
  oConnection.pfnDelete = &DeleteShapeData;
  oConnection.pfnCopy = &CopyShapeData;
  oConnection.pfnMeetsRequirement = &MeetsAnyShapeRequirement;
  oConnection.pfnRequestShapeData = &RequestShapeDataFromCache;
  OzmShapeConnection_SetHooks(oConnection);

  OzmPropertySerializationHooks_s oSerialization;
  oSerialization.pfnSkipSubObj = &SkipNoSubObj;
  oSerialization.pfnSerializePart = &SerializeNoPart;
  oSerialization.pfnDeserializePart = &SerializeNoPart;
  OzmProperty_SetSerializationHooks(oSerialization);

  OzmActiveElementSetAccess_s oSets;
  oSets.pfnHasIndexTable = &HasNoIndexTable;
  oSets.pfnGetIndices = &NoIndices;
  oSets.pfnGetInverseMap = &NoInverseMap;
  oSets.pfnGetInverseMapSize = &NoInverseMapSize;
  OzmProperty_SetActiveElementSetAccess(oSets);

  OzmConfigGUIHooks_s oConfig;
  oConfig.pfnRequestObjectScreenRefresh = &NoObjectScreenRefresh;
  oConfig.pfnRequestScreenRefresh = &NoScreenRefresh;
  oConfig.pfnGetMilliseconds = &EngineMilliseconds;
  OzmConfigGUI_SetHooks(oConfig);

  ObjectModelInterfaceHooks_s oModel;
  oModel.pfnMaskAccepts = &MaskAcceptsAll;
  oModel.pfnFindByPersistentID = &FindPersistentIDAsObjectID;
  oModel.pfnGiveDefaultName = &GiveNoDefaultName;
  oModel.pfnGetSessionManager = &OzmSceneObjPersistence_GetSerializableSessionManager;
  oModel.pfnGetManager = &OzmSceneObjPersistence_GetSerializableManager;
  oModel.pfnGetObjectInterface = &OzmSceneObjPersistence_GetSerializableObject;
  oModel.pfnGetStandAloneInterface = &OzmSceneObjPersistence_GetStandAloneSerializableObject;
  ObjectModelInterface_SetHooks(oModel);

  ProxyConnectionInterfaceHooks_s oProxy;
  oProxy.pfnPostEventToThread = &PostToTargetThread;
  oProxy.pfnGetStringAccessor = &OzmString_GetAccessor;
  ProxyConnectionInterface_SetHooks(oProxy);

  OzmQueuedEvents_SetPostHook(&TriggerHeldBackCopy);

  OzmRootObjHooks_s oRoot;
  oRoot.pfnProcessPendingMessages = &NoFrameStep;
  oRoot.pfnVolumeDataCacheStep = &NoFrameStep;
  oRoot.pfnSetPluginMask = &NoPluginSetting;
  oRoot.pfnLoadPluginsFromFolder = &NoPluginSetting;
  OzmRootObj_SetHooks(oRoot);

  OzmWorkspaceHooks_s oWorkspace;
  oWorkspace.pfnIsModalActive = &IsModalActive;
  oWorkspace.pfnHandleInbox = &NoFrameStep;
  oWorkspace.pfnProcessPendingMessages = &NoFrameStep;
  oWorkspace.pfnFirstFrameCacheSteps = &NoFrameStep;
  oWorkspace.pfnRunQueuedTests = &NoFrameStep;
  oWorkspace.pfnNotifyMenuChange = &NoFrameStep;
  oWorkspace.pfnRequestScreenRefresh = &NoScreenRefresh;
  oWorkspace.pfnHasUnsavedChanges = &HasWorkspaceUnsavedChanges;
  oWorkspace.pfnAddRecentWorkspace = &AddNoRecentWorkspace;
  oWorkspace.pfnChooseSaveFileName = &ChooseNoSaveFileName;
  oWorkspace.pfnAddViewInstanceToQuery = &IsNoViewInstance;
  oWorkspace.pfnSetSceneFileName = &SetNoSceneFileName;
  OzmWorkspace_SetHooks(oWorkspace);

  OzmPluginRegistryHooks_s oRegistry;
  oRegistry.pfnCreatePluginObject = &OzmPlugin_CreateObject;
  oRegistry.pfnDeletePluginObject = &OzmPlugin_DeleteObject;
  oRegistry.pfnReportLoadError = &ReportNoLoadError;
  oRegistry.pfnGetFirstPluginObject = &OzmPlugin_GetFirstObject;
  oRegistry.pfnGetDataBlockFactory = &NoDataBlockFactory;
  oRegistry.pfnApplyCUDASelection = &TakeNoCUDASelection;
  OzmPluginRegistry_c::GetInstance().SetHooks(&oRegistry);

  OzmPropertyDataDeviceMemory_s oDevice;
  oDevice.pfnAllocate = &AllocateNoDeviceMemory;
  oDevice.pfnCopyToDevice = &UploadNothing;
  oDevice.pfnFree = &FreeNoDeviceMemory;
  OzmCUDAPropertyDataManager_c::SetDeviceMemory(oDevice);
}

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
  KavraModule_InstallHooks();
  KavraModule_RegisterEngineTypes();
  OzmVolumeDataCacheImpl_c::CreateCaches();
  OzmVolumeDataCache_InstallThreadHooks();
  OzmDataBlock_RegisterGPUContextFactory();
  OzmNetwork_AddHostsFromCommandLine();
  OzmObjStoreTextSeam_InstallObjectStore();
}

void KavraModule_c::Stop()
{
  if (g_nStartCount <= 0) return;
  if (--g_nStartCount != 0) return;
  g_isShuttingDown = true;
  OzmShapeDataCache_c::GetInstance()->Shutdown();
  // Every engine thread but this one ends now, deleting its objects while their types exist; the type
  // unregistration below deletes only this thread's objects of each type.
  OzmWorkgroupTopology_ReleaseOtherThreads();
  KavraModule_UnregisterEngineTypes();
  // The cache threads have stopped (or never ran): the caches go after the layouts that used them.
  OzmVolumeDataCache_RemoveThreadHooks();
  OzmVolumeDataCacheImpl_c::DestroyCaches();
  OzmObjStoreTextSeam_Set(OzmObjStoreTextSeam_s());
  // The stock icons are cut from the bitmap set: it goes after the types that hold them.
  delete g_pIconBitmaps;
  g_pIconBitmaps = nullptr;
  OzmWavelet_FreeScratch();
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
