#include "0_BasicTypes/KavraLib.h"

#include <cstring>

#include "0_BasicTypes/KavraHooks.h"
#include "0_BasicTypes/KavraLibStartupFlags.h"
#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmComponentInterfaces.h"
#include "0_BasicTypes/OzmForwardedPropertyTable.h"
#include "0_BasicTypes/OzmPluginHost.h"
#include "0_BasicTypes/OzmProxyThread.h"
#include "0_BasicTypes/OzmRootObj.h"
#include "0_BasicTypes/Vm/OzmVMType.h"
#include "0_BasicTypes/OzmWorkspace.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmModuleManager.h"
#include "2_OzmVFS/OzmVFSMessageThread.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmObjTypeTable.h"
#include "4_ObjectModel/OzmSubObjType.h"

#define OZM_SOURCE "0_BasicTypes\\KavraLib"

namespace {

using Ozm::KavraLib::APIResult;

int32_t g_nStartupCounter = 0;
bool g_isStartupFlag = false; // set by the first start-up, never cleared
bool g_isFinalDeInit = false; // the engine went down once: it does not start again
int64_t g_nRootObjectID = -1;
char g_szLastError[KAVRALIB_LAST_ERROR_SIZE] = {};
KavraLibHooks_s g_oHooks;
constexpr uint16_t c_nFirstEngineTypeID = 331; // the engine module's registrations start here

void CopyFatalText(const char *szReport)
{
  const size_t n = szReport ? strnlen(szReport, sizeof(g_szLastError) - 1) : 0;
  memcpy(g_szLastError, szReport ? szReport : "", n);
  g_szLastError[n] = 0;
}

APIResult Result()
{
  return g_szLastError[0] ? Ozm::KavraLib::eAPIResultFatalError : Ozm::KavraLib::eAPIResultOK;
}

class Kavra2_c final : public Ozm::KavraLib::Kavra2
{
public:
  APIResult Init() override { return KavraLib_Init(0); }
  APIResult DeInit() override { return KavraLib_DeInit(); }
  const char *GetLastError() override { return KavraLib_GetLastError(); }
};

// The list of the parent's type published under the name, else the parent's child list.
OzmStrongObjRefContainer_c *FindContainer(OzmObj_c *pParent, const char *szName)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(pParent->GetOzmObjType());
  const Ozm::KavraLib::IPropertyDescriptor *pMember = pType ? pType->FindProperty(szName) : nullptr;
  if (pMember)
    for (int32_t i = 0; i < pParent->GetObjRefContainerCount(); ++i)
      if (pParent->GetObjRefContainerDescriptor(i) == pMember) return pParent->GetObjRefContainer(i);
  return &pParent->GetChildren();
}

OzmObj_c *Create(OzmObj_c *pParent, const char *szList, const char *szTypeName)
{
  const uint16_t uType = OzmObjType_FindIDByName(szTypeName, 0);
  OzmStrongObjRefContainer_c *pContainer = pParent && szList ? FindContainer(pParent, szList) : nullptr;
  return OzmObj_Create(pParent, uType, {.pContainer = pContainer});
}

struct TreeStandIn_s
{
  const char *szName;
  const char *aszBases[2]; // the first registered one is taken
};

const TreeStandIn_s c_aTreeStandIns[] = {
    {"OzmProject", {"OzmContainer", "OzmNamedObject"}},
    {"OzmCamera", {"OzmMovableObject", "OzmSceneObject"}},
};

// The engine's types go with its module, before the main thread's object table: top-level objects of
// those types that the client left behind are deleted while their types still exist.
void DeleteLeftoverEngineObjects()
{
  if (!OzmObj_HasObjTable()) return;
  OzmGrowingList_tc<int64_t> loLeftovers{"KavraLib leftovers"};
  for (int32_t i = 0; i < OzmObj_GetThreadObjCount(); ++i) {
    const OzmObj_c *pObj = OzmObj_GetThreadObj(i);
    // The root object and the VM type table belong to the engine and go with its stop.
    if (!pObj->GetParentObj() && pObj->GetOzmObjType() >= c_nFirstEngineTypeID &&
        pObj->GetOzmObjType() != OzmRootObj_c::GetObjTypeID() &&
        pObj->GetOzmObjType() != OzmVMType_c::GetStaticOzmObjType())
      loLeftovers.Append(OzmObj_GetOzmObjID(pObj));
  }
  for (int32_t i = loLeftovers.GetCount() - 1; i >= 0; --i)
    if (OzmObj_c *pObj = OzmObj_GetOzmObjByID(loLeftovers[i])) OzmObj_DeleteOzmObj(pObj, 0);
}

} // namespace

// --- Start-up and shut-down ------------------------------------------------------------------------------

APIResult KavraLib_Init(uint32_t uFlags)
{
  if (g_nStartupCounter != 0) {
    ++g_nStartupCounter;
    return Result();
  }
  if (g_isFinalDeInit) {
    // The module list, the registry's fixed ids and the start-up flag do not come back after the final
    // shut-down: refuse rather than run on half-initialised services.
    if (!g_szLastError[0])
      CopyFatalText("Kavra3 cannot be initialised again after its final de-initialisation in this process");
    return Result();
  }
  if (uFlags == 0 || uFlags == 1) uFlags = (uint32_t)KAVRALIB_DEFAULT_STARTUP_FLAGS;
  KavraLib_SetStartupFlags((int32_t)uFlags);
  g_isStartupFlag = true;

  // Core start-up.
  OzmDebug_SetFatalErrorCallback(&CopyFatalText);
  OzmModuleManager_InitModules(uFlags, "", "");
  OzmForwardedPropertyTable_Register();
  OzmPluginHost_SetInterfaceEnumerator(KavraLib_GetInterfaceEnumerator());
  OzmPluginHost_ScanPluginFolder();
  ++g_nStartupCounter;
  g_isStartupFlag = true;

  // The client-side list of throttled controller events, which the frame step flushes.
  OzmQueuedEvents_Enable();

  // Per-type start-up.
  KAVRA_HOOK(g_oHooks, pfnSubscribeProxyEventTypes, OZM_SOURCE)();
  Kavra_StartRuntime();

  KavraLib_RegisterTreeStandIns();
  KavraLib_CreateInitialObjects(nullptr, nullptr);
  return Result();
}

APIResult KavraLib_DeInit()
{
  if (g_nStartupCounter <= 0) return Result();
  if (--g_nStartupCounter > 0) return Result();
  g_isFinalDeInit = true;
  OzmVFS_SetShuttingDown();
  if (g_isStartupFlag)
    if (OzmWorkspace_c *pWorkspace = OzmWorkspace_c::GetInstance()) {
      OzmObj_DeleteOzmObj(pWorkspace, 1);
      g_nRootObjectID = -1;
    }
  Kavra_StopRuntime();
  OzmQueuedEvents_DisableAndClear();
  DeleteLeftoverEngineObjects();
  KAVRA_HOOK(g_oHooks, pfnReleaseVolumeLayouts, OZM_SOURCE)();
  KAVRA_HOOK(g_oHooks, pfnReleaseCUDAPlugin, OZM_SOURCE)();
  KAVRA_HOOK(g_oHooks, pfnReleaseOpenGL, OZM_SOURCE)();
  OzmPluginHost_UnloadPlugins();
  OzmComponentInterfaces_Release();
  OzmModuleManager_DeInitModules();
  return Result();
}

const char *KavraLib_GetLastError()
{
  return g_szLastError;
}

int32_t KavraLib_GetBuildNumber()
{
  return KAVRA_BUILD_NUMBER;
}

Ozm::KavraLib::OzmInterfaceEnumerator *KavraLib_GetInterfaceEnumerator()
{
  return &OzmInterfaceEnumeratorImpl_c::GetInstance();
}

Ozm::KavraLib::Kavra2 *KavraLib_GetKavra2()
{
  static Kavra2_c s_oKavra2;
  return &s_oKavra2;
}

int32_t KavraLib_GetStartupCounter()
{
  return g_nStartupCounter;
}

bool KavraLib_IsStartupFlagSet()
{
  return g_isStartupFlag;
}

int64_t KavraLib_GetRootObjectID()
{
  return g_nRootObjectID;
}

void KavraLib_SetHooks(const KavraLibHooks_s &rHooks)
{
  g_oHooks = rHooks;
}

// --- Initial object tree ---------------------------------------------------------------------------------

void KavraLib_RegisterTreeStandIns()
{
  for (const TreeStandIn_s &r : c_aTreeStandIns) {
    if (OzmObjType_FindIDByName(r.szName, 1)) continue;
    uint16_t uBase = 0;
    for (const char *szBase : r.aszBases)
      if ((uBase = OzmObjType_FindIDByName(szBase, 1)) != 0) break;
    OZM_ASSERT_MSG(uBase, OZM_SOURCE, "No base type for the stand-in \"%s\"", r.szName);
    // Objects are made by the base's allocator, so they have the base's size.
    const OzmObjType_c *pBase = OzmObjType_GetObjType(uBase);
    OzmObjType_RegisterWithBaseID(r.szName, uBase, pBase->GetObjectSize(), r.szName, r.szName, "", nullptr,
                                  nullptr);
  }
}

void KavraLib_CreateInitialObjects(int64_t *pnSceneID, int64_t *pnProjectID)
{
  OzmObj_c *pWorkspace = OzmWorkspace_c::GetInstance();
  if (g_nRootObjectID == -1 || !pWorkspace) {
    pWorkspace = Create(nullptr, nullptr, "OzmWorkspace");
    OZM_ASSERT_MSG(pWorkspace, OZM_SOURCE, "%s", "The workspace could not be created");
    g_nRootObjectID = OzmObj_GetOzmObjID(pWorkspace);
    Create(pWorkspace, nullptr, "OzmCommandStack");
  }
  OzmObj_c *pScene = Create(pWorkspace, "lpcScenes", "OzmScene");
  OzmObj_c *pProject = pScene ? Create(pScene, "lpcProjects", "OzmProject") : nullptr;
  if (pProject) Create(pProject, "lpcMovableObjects", "OzmCamera");
  if (pnSceneID) *pnSceneID = OzmObj_GetOzmObjID(pScene);
  if (pnProjectID) *pnProjectID = OzmObj_GetOzmObjID(pProject);
}
