#include "0_BasicTypes/OzmRootObj.h"

#include <cstddef>

#include "0_BasicTypes/KavraHooks.h"
#include "0_BasicTypes/OzmShape/OzmShapeDataCache.h"
#include "2_OzmVFS/OzmMutex.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

const char *const c_szSource = "0_BasicTypes\\OzmRootObj";

OzmTLS &RootSlot()
{
  static OzmTLS s_oSlot("OzmRootObj_cOzmTLS");
  return s_oSlot;
}

OzmRootObjHooks_s g_oHooks;
int64_t g_nInitialRootID = -1; // the root object made by the registration step

// Member contexts of the typed lists; their types come with later steps, so the ids are filled in when
// the root type registers.
OzmSubObjTypeContextObjRef_c g_oPluginsContext(0, 1);
OzmSubObjTypeContextObjRef_c g_oPropertiesContext(0, 1);

void RemoveFirst(OzmGrowingList_tc<int64_t> &rList, int64_t nID)
{
  for (int32_t i = 0; i < rList.GetCount(); ++i)
    if (rList[i] == nID) {
      rList.RemoveRange(i, 1);
      return;
    }
}

void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  OzmRootObj_c *pRoot = static_cast<OzmRootObj_c *>(pObj);
  OzmStrongObjRefList_c *apLists[] = {
      &pRoot->lpcPlugins,      &pRoot->lpcEventContexts, &pRoot->lpcBookkeeping3, &pRoot->lpcBookkeeping4,
      &pRoot->lpcBookkeeping5, &pRoot->lpcBookkeeping6,  &pRoot->lpcProperties,   &pRoot->lpcProfileObjects};
  for (OzmStrongObjRefList_c *pList : apLists)
    pList->SetOwner(pRoot);
  pRoot->isIterating = 0;
  // The thread's first root is its root: a later one (made from outside) never takes the slot over.
  if (!RootSlot().Get()) RootSlot().Set(pRoot);
}

void OnEndDelete(OzmObj_c *pObj, OzmEC_c *)
{
  if (RootSlot().Get() == pObj) RootSlot().Set(nullptr);
}

// Each value set is acted on once: the mask when it changed, the folder when it is not empty.
void OnUpdateInternalData(OzmObj_c *pObj, OzmEC_c *)
{
  if (!OzmObj_IsInMainThread()) return;
  OzmRootObj_c *pRoot = static_cast<OzmRootObj_c *>(pObj);
  if (!pRoot->cLoadPluginsMask.IsEqual(pRoot->cAppliedPluginsMask)) {
    KAVRA_HOOK(g_oHooks, pfnSetPluginMask, c_szSource)(pRoot->cLoadPluginsMask.GetNonNullBuffer());
    pRoot->cAppliedPluginsMask = pRoot->cLoadPluginsMask;
  }
  if (pRoot->cLoadPluginsFromDirectory.GetTextOrNull()) {
    const OzmString_c cFolder(pRoot->cLoadPluginsFromDirectory);
    KAVRA_HOOK(g_oHooks, pfnLoadPluginsFromFolder, c_szSource)(cFolder.GetNonNullBuffer());
    pRoot->cLoadPluginsFromDirectory.Clear();
  }
}

void AddList(const char *szName, int32_t nOffset, const char *szDisplayName, const char *szDescription,
             OzmSubObjTypeContext_c *pContext)
{
  OzmObjType_AddSubObj("OzmRootObject", "OzmStrongObjRefGrowingList", nOffset, szName, szDisplayName,
                       szDescription, 0, "Bookkeeping", pContext, nullptr);
}

} // namespace

OzmRootObj_c::OzmRootObj_c()
{
  OzmStrongObjRefList_c *apLists[] = {&lpcPlugins,      &lpcEventContexts, &lpcBookkeeping3,
                                      &lpcBookkeeping4, &lpcBookkeeping5,  &lpcBookkeeping6,
                                      &lpcProperties,   &lpcProfileObjects};
  for (OzmStrongObjRefList_c *pList : apLists)
    pList->SetOwner(this);
}

OzmRootObj_c *OzmRootObj_c::GetInstance()
{
  return static_cast<OzmRootObj_c *>(RootSlot().Get());
}

void OzmRootObj_c::AddRunObj(OzmObj_c *pObj)
{
  OzmRootObj_c *pRoot = GetInstance();
  if (!pRoot || !pObj) return;
  pRoot->loPendingAdditions.Append(OzmObj_GetOzmObjID(pObj));
  pRoot->ApplyPendingRunListChanges();
}

void OzmRootObj_c::RemoveRunObj(OzmObj_c *pObj)
{
  OzmRootObj_c *pRoot = GetInstance();
  if (!pRoot || !pObj) return;
  pRoot->loPendingRemovals.Append(OzmObj_GetOzmObjID(pObj));
  pRoot->ApplyPendingRunListChanges();
}

bool OzmRootObj_c::IsRunObj(const OzmObj_c *pObj)
{
  const OzmRootObj_c *pRoot = GetInstance();
  if (!pRoot || !pObj) return false;
  const int64_t nID = OzmObj_GetOzmObjID(pObj);
  for (int32_t i = 0; i < pRoot->loRunList.GetCount(); ++i)
    if (pRoot->loRunList[i] == nID) return true;
  return false;
}

void OzmRootObj_c::ApplyPendingRunListChanges()
{
  if (isIterating) return;
  for (int32_t i = 0; i < loPendingAdditions.GetCount(); ++i)
    loRunList.Append(loPendingAdditions[i]);
  loPendingAdditions.RemoveAll();
  for (int32_t i = 0; i < loPendingRemovals.GetCount(); ++i)
    RemoveFirst(loRunList, loPendingRemovals[i]);
  loPendingRemovals.RemoveAll();
}

void OzmRootObj_c::RunObjects(int32_t nLevel)
{
  KAVRA_HOOK(g_oHooks, pfnProcessPendingMessages, c_szSource)();
  if (nLevel == 1) OzmShapeDataCache_c::GetInstance()->ProcessQueued();

  // A Run handler may delete this root object: hold its memory for the pass.
  OzmObj_Hold(this);
  OzmECRun_c oRun;
  isIterating = 1;
  // The list does not change during the pass (changes wait), so indexes stay valid.
  for (int32_t i = 0; i < loRunList.GetCount(); ++i) {
    OzmObj_c *pObj = OzmObj_GetOzmObjByID(loRunList[i]);
    if (!pObj || pObj->nRunLevel < nLevel) continue;
    OzmEC_c::TriggerOnTarget(&oRun, pObj, 1);
    if (uFlags & OZMOBJ_DELETING) break;
  }
  isIterating = 0;
  const bool isAlive = (uFlags & OZMOBJ_DELETING) == 0;
  if (isAlive) ApplyPendingRunListChanges();
  OzmObj_Unhold(this);

  if (nLevel == 1) KAVRA_HOOK(g_oHooks, pfnVolumeDataCacheStep, c_szSource)();
}

int64_t OzmRootObj_c::FindPluginByInternalName(const char *szInternalName) const
{
  for (int32_t i = 0; i < lpcPlugins.GetNumObjs(); ++i) {
    OzmObj_c *pPlugin = lpcPlugins.GetObjAt(i);
    if (!pPlugin) continue;
    const OzmSubObjType_c *pMember = OzmObjType_FindSubObj(pPlugin->GetOzmObjType(), "cInternalName");
    if (!pMember || pMember->GetTypeID() != OzmObjType_FindIDByName("OzmString", 1)) continue;
    const OzmString_c *pName = (const OzmString_c *)((const char *)pPlugin + pMember->GetOffset());
    if (pName->IsEqual(szInternalName)) return OzmObj_GetOzmObjID(pPlugin);
  }
  return 0;
}

void OzmRootObj_c::RaisePluginLoadError(const char *szName, const char *szInternalName,
                                        const char *szDescription, const char *szPluginType,
                                        const char *szErrorMessage)
{
  OzmRootObj_c *pRoot = GetInstance();
  if (!pRoot || !OzmECPluginLoadError_c::GetEventType()) return;
  OzmECPluginLoadError_c oContext;
  oContext.cName = szName;
  oContext.cInternalName = szInternalName;
  oContext.cDescription = szDescription;
  oContext.cPluginType = szPluginType;
  oContext.cErrorMessage = szErrorMessage;
  OzmEC_c::TriggerOnTarget(&oContext, pRoot, 1);
}

void OzmECPluginLoadError_c::RegisterProperties()
{
  struct Member_s
  {
    int32_t nOffset;
    const char *szName, *szDisplayName, *szDescription;
  };
  const Member_s aMembers[] = {
      {(int32_t)offsetof(OzmECPluginLoadError_c, cName), "cName", "Name", "Name of plugin type."},
      {(int32_t)offsetof(OzmECPluginLoadError_c, cInternalName), "cInternalName", "InternalName",
       "Unique name of plugin type to be used when creating plugin instances."},
      {(int32_t)offsetof(OzmECPluginLoadError_c, cDescription), "cDescription", "Description",
       "Description of this plugin type."},
      {(int32_t)offsetof(OzmECPluginLoadError_c, cPluginType), "cPluginType", "PluginType",
       "The class of this plugin"},
      {(int32_t)offsetof(OzmECPluginLoadError_c, cErrorMessage), "cErrorMessage", "ErrorMessage",
       "Error message explaining why plugin failed to load."},
  };
  for (const Member_s &m : aMembers)
    OzmEC_AddPropertyIfKnown(GetTypeName(), "OzmString", m.nOffset, m.szName, m.szDisplayName,
                             m.szDescription, 0, "Parameters", nullptr);
}

void OzmRootObj_SetHooks(const OzmRootObjHooks_s &rHooks)
{
  g_oHooks = rHooks;
}

const OzmRootObjHooks_s &OzmRootObj_GetHooks()
{
  return g_oHooks;
}

void OzmRootObj_RegisterTypes()
{
  const uint16_t uRoot = OzmObj_RegisterClass<OzmRootObj_c, OzmObj_c>(
      "OzmRootObject", "OzmObj", "RootObject", "RootObjects",
      "There's always one root object which is supposed to be the owner of all global objects.", "ProxyLib");
  OzmECPluginLoadError_c::RegisterClass("PluginLoadError",
                                        "This event context is used to trigger an event when a plugin fails "
                                        "to load so the application can take "
                                        "appropriate action.",
                                        "ProxyLib");

  g_oPluginsContext.uRequiredObjType = OzmObjType_FindIDByName("OzmPlugin", 1);
  g_oPropertiesContext.uRequiredObjType = OzmObjType_FindIDByName("OzmProperty", 1);
  AddList("lpcPlugins", (int32_t)offsetof(OzmRootObj_c, lpcPlugins), "Plugins",
          "This parameter is a list containing the plugins loaded by Kavra",
          g_oPluginsContext.uRequiredObjType ? &g_oPluginsContext : nullptr);
  AddList("lpcEventContexts", (int32_t)offsetof(OzmRootObj_c, lpcEventContexts), "Event Contexts",
          "This parameter is a list containing the event contexts owned by this workspace", nullptr);
  OzmObjType_AddSubObj(
      "OzmRootObject", "OzmString", (int32_t)offsetof(OzmRootObj_c, cLoadPluginsFromDirectory),
      "cLoadPluginsFromDirectory", "Load plugins from directory",
      "By setting this property to the path of a directory, the directory will be scanned for "
      "plugins, and the plugins found will be loaded",
      0, "Parameters", nullptr, nullptr);
  OzmObjType_AddSubObj(
      "OzmRootObject", "OzmString", (int32_t)offsetof(OzmRootObj_c, cLoadPluginsMask), "cLoadPluginsMask",
      "Loaded plugins mask",
      "Plugins loaded are matched against this semicolon delimited list of wildcard filename "
      "patterns. If empty, all plugins are loaded",
      0, "Parameters", nullptr, nullptr);
  AddList("lpcProperties", (int32_t)offsetof(OzmRootObj_c, lpcProperties), "Properties",
          "This parameter is a list containing the property objects owned by this workspace",
          g_oPropertiesContext.uRequiredObjType ? &g_oPropertiesContext : nullptr);

  OzmPublishedEvent_c oEvent;
  oEvent.uEventType = OzmECPluginLoadError_c::GetEventType();
  oEvent.sDescription.Assign(
      "Raised when there is an error loading a plugin, generally because the plugin is "
      "not binary compatible with the runtime.");
  OzmObjType_GetObjType(uRoot)->AddPublishedEvent(oEvent);

  OzmObjType_SetEventHandlerByID(uRoot, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  OzmObjType_SetEventHandlerByID(uRoot, OzmECEndDelete_c::GetEventType(), &OnEndDelete);
  OzmObjType_SetEventHandlerByID(uRoot, OzmECUpdateInternalData_c::GetEventType(), &OnUpdateInternalData);

  g_nInitialRootID = -1;
  if (OzmObj_HasObjTable()) {
    OzmObj_c *pRoot = OzmObj_Create(nullptr, uRoot);
    g_nInitialRootID = OzmObj_GetOzmObjID(pRoot);
  }
}

void OzmRootObj_UnregisterTypes()
{
  if (g_nInitialRootID != -1) OzmObj_DeleteOzmObjByIDRef(&g_nInitialRootID, 1);
  g_nInitialRootID = -1;
  OzmECPluginLoadError_c::UnregisterClass();
  if (OzmObj_FindRegisteredTypeID("OzmRootObject")) OzmObjType_UnregisterByName("OzmRootObject", 1);
}
