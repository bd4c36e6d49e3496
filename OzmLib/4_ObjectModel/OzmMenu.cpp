#include "4_ObjectModel/OzmMenu.h"

#include <cstddef>

#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

void DoNothing(OzmObj_c *, OzmEC_c *) {}

void OnActionEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *pAction = static_cast<OzmMenuAction_c *>(pObj);
  pAction->isEnabled = 1;
  pAction->eMenuDataType = 0;
  pAction->eBOOLStatus = 1;
  pAction->eEnumStatus = 1;
  pAction->nSortPriority = 0;
  // The full-id members were zeroed by their components' creation; an action starts with none.
  pAction->gLinkParent.Set(-1, -1);
  pAction->gObjTarget.Set(-1, -1);
}

void SetHandlers(const char *szType, OzmObjEventHandler_t pEndCreate)
{
  OzmObjType_SetEventHandlerByTypeName(szType, "EndCreate", pEndCreate);
  OzmObjType_SetEventHandlerByTypeName(szType, "UpdateInternalData", &DoNothing);
}

void AddMember(const char *szType, const char *szKind, int32_t nOffset, const char *szName,
               const char *szDisplayName, const char *szDescription, int32_t nFlags)
{
  OzmObjType_AddSubObj(szType, szKind, nOffset, szName, szDisplayName, szDescription, nFlags, "Parameters",
                       nullptr, nullptr);
}

template <typename CLASS> OzmObj_c *CreateChild(OzmObj_c *pParent)
{
  const uint16_t uType = CLASS::GetStaticOzmObjType();
  if (!uType || !OzmObjType_GetObjType(uType)) return nullptr;
  return OzmObj_Create(pParent, uType);
}

template <typename CLASS> void Unregister()
{
  uint16_t *pSlot = OzmObj_tc<CLASS, OzmObj_c>::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Creation

OzmMenuAction_c *OzmMenuAction_c::Create(OzmObj_c *pParent, int64_t nLinkThreadID, int64_t nLinkObjID,
                                         int64_t nTargetThreadID, int64_t nTargetObjID, const char *szName,
                                         const char *szSubObj, uint16_t uSubObjType,
                                         const char *szVisibleValue, const char *szInternalValue,
                                         int32_t isEnabledValue)
{
  // A handler may have moved or deleted the new object: only a live action of this class is filled in.
  OzmObj_c *pObj = CreateChild<OzmMenuAction_c>(pParent);
  if (!pObj || !OzmObj_IsKindOf(pObj, GetStaticOzmObjType())) return nullptr;
  auto *pAction = static_cast<OzmMenuAction_c *>(pObj);
  pAction->gLinkParent.Set(nLinkThreadID, nLinkObjID);
  pAction->gObjTarget.Set(nTargetThreadID, nTargetObjID);
  pAction->cName.Assign(szName);
  pAction->cSubObj.Assign(szSubObj);
  pAction->cVisibleValue.Assign(szVisibleValue);
  pAction->cInternalValue.Assign(szInternalValue);
  pAction->eSubObjType = uSubObjType;
  pAction->isEnabled = isEnabledValue;
  return pAction;
}

OzmMenuAction_c *OzmMenuAction_c::CreateForObj(OzmObj_c *pParent, OzmObj_c *pObj, const char *szName,
                                               const char *szSubObj, uint16_t uSubObjType,
                                               const char *szVisibleValue, const char *szInternalValue,
                                               int32_t isEnabledValue)
{
  if (!pObj) return nullptr;
  OzmFullObjID_g gLink;
  pObj->GetRootFullObjID(&gLink);
  return Create(pParent, gLink.nThreadID, gLink.nObjID, OzmObj_GetCurrentThreadID(), pObj->GetOzmObjID(),
                szName, szSubObj, uSubObjType, szVisibleValue, szInternalValue, isEnabledValue);
}

OzmMenuSeparator_c *OzmMenuSeparator_c::Create(OzmObj_c *pParent)
{
  OzmObj_c *pObj = CreateChild<OzmMenuSeparator_c>(pParent);
  return pObj && OzmObj_IsKindOf(pObj, GetStaticOzmObjType()) ? static_cast<OzmMenuSeparator_c *>(pObj)
                                                              : nullptr;
}

OzmMenuContainer_c *OzmMenuContainer_c::Create(OzmObj_c *pParent, const char *szInternalName,
                                               const char *szVisibleName, const char *szEmptyText)
{
  OzmObj_c *pObj = CreateChild<OzmMenuContainer_c>(pParent);
  if (!pObj || !OzmObj_IsKindOf(pObj, GetStaticOzmObjType())) return nullptr;
  auto *pContainer = static_cast<OzmMenuContainer_c *>(pObj);
  pContainer->cInternalName.Assign(szInternalName);
  pContainer->cVisibleName.Assign(szVisibleName);
  pContainer->cEmptyText.Assign(szEmptyText);
  return pContainer;
}

OzmMenuContainer_c *OzmMenuContainer_c::FindOrCreate(OzmObj_c *pParent, const char *szInternalName,
                                                     const char *szVisibleName, const char *szEmptyText)
{
  if (pParent)
    for (OzmObj_c *pChild = pParent->GetFirstChild(); pChild; pChild = pChild->GetNextSibling()) {
      if (!OzmObj_IsKindOf(pChild, GetStaticOzmObjType())) continue;
      auto *pContainer = static_cast<OzmMenuContainer_c *>(pChild);
      if (pContainer->cInternalName.IsEqual(szInternalName) &&
          pContainer->cVisibleName.IsEqual(szVisibleName) && pContainer->cEmptyText.IsEqual(szEmptyText))
        return pContainer;
    }
  return Create(pParent, szInternalName, szVisibleName, szEmptyText);
}

// ---------------------------------------------------------------------------------------------------
// Registration

void OzmMenuAction_AddMenuItemMembers(const char *szTypeName, int32_t nNameOffset)
{
  auto At = [nNameOffset](size_t nOffset) {
    return nNameOffset + (int32_t)(nOffset - offsetof(OzmMenuAction_c, cName));
  };
  AddMember(szTypeName, "OzmString", At(offsetof(OzmMenuAction_c, cName)), "cName", "Name",
            "This property defines the name of the menu action, i.e. the caption text", 0);
  AddMember(szTypeName, "OzmString", At(offsetof(OzmMenuAction_c, cSubObj)), "cSubObj", "Subobj name",
            "This property defines the name of the subobject that should be modified when the menu item is "
            "selected",
            0);
  AddMember(szTypeName, "OzmString", At(offsetof(OzmMenuAction_c, cVisibleValue)), "cVisibleValue",
            "Visible value",
            "This property defines the visible value that should be set when the menu item is selected", 0);
  AddMember(szTypeName, "OzmString", At(offsetof(OzmMenuAction_c, cInternalValue)), "cInternalValue",
            "Internal value",
            "This property defines the internal (i.e. real) value that should be set when the menu item is "
            "selected",
            0);
  AddMember(szTypeName, "OzmObjType", At(offsetof(OzmMenuAction_c, eSubObjType)), "eSubObjType",
            "Subobj type",
            "This property defines type of the subobjects that should be modified when the menu item is "
            "selected",
            0);
  AddMember(szTypeName, "BOOL", At(offsetof(OzmMenuAction_c, isEnabled)), "isEnabled", "Enabled",
            "This property defines whether the menu item is enabled or not", 0);
}

void OzmMenuAction_RegisterType()
{
  OzmObj_RegisterClass<OzmMenuAction_c, OzmObj_c>("OzmMenuAction", "OzmObj", "OzmMenuAction",
                                                  "OzmMenuActions", "This object type is a OzmMenuAction",
                                                  "");
  SetHandlers("OzmMenuAction", &OnActionEndCreate);
  const char *szType = "OzmMenuAction";
  AddMember(
      szType, "OzmFullObjID", (int32_t)offsetof(OzmMenuAction_c, gLinkParent), "gLinkParent", "gLinkParent",
      "This property contains a reference to the target object to modify when the menu item is selected", 0);
  AddMember(szType, "OzmFullObjID", (int32_t)offsetof(OzmMenuAction_c, gObjTarget), "gObjTarget",
            "gObjTarget", "gObjTarget", 0);
  AddMember(szType, "I32", (int32_t)offsetof(OzmMenuAction_c, eMenuDataType), "eMenuDataType",
            "eMenuDataType", "eMenuDataType", 0);
  AddMember(szType, "I32", (int32_t)offsetof(OzmMenuAction_c, eBOOLStatus), "eBOOLStatus", "eBOOLStatus",
            "eBOOLStatus", 0);
  AddMember(szType, "I32", (int32_t)offsetof(OzmMenuAction_c, eEnumStatus), "eEnumStatus", "eEnumStatus",
            "eEnumStatus", 0);
  AddMember(szType, "N32", (int32_t)offsetof(OzmMenuAction_c, nSortPriority), "nSortPriority",
            "nSortPriority", "nSortPriority", 0);
  OzmMenuAction_AddMenuItemMembers(szType, (int32_t)offsetof(OzmMenuAction_c, cName));
}

void OzmMenuSeparator_RegisterType()
{
  OzmObj_RegisterClass<OzmMenuSeparator_c, OzmObj_c>("OzmMenuSeparator", "OzmObj", "OzmMenuSeparator",
                                                     "OzmMenuSeparators",
                                                     "This object type is a OzmMenuSeparator", "");
  SetHandlers("OzmMenuSeparator", &DoNothing);
}

void OzmMenuContainer_RegisterType()
{
  OzmObj_RegisterClass<OzmMenuContainer_c, OzmObj_c>("OzmMenuContainer", "OzmObj", "OzmMenuContainer",
                                                     "OzmMenuContainers",
                                                     "This object type is a OzmMenuContainer", "");
  SetHandlers("OzmMenuContainer", &DoNothing);
  const char *szType = "OzmMenuContainer";
  AddMember(szType, "OzmString", (int32_t)offsetof(OzmMenuContainer_c, cInternalName), "cInternalName",
            "Internal name", "This property contains the internal name of the menu", 8);
  AddMember(szType, "OzmString", (int32_t)offsetof(OzmMenuContainer_c, cVisibleName), "cVisibleName",
            "Visible name", "This property contains the visible name of the menu", 0);
  AddMember(szType, "OzmString", (int32_t)offsetof(OzmMenuContainer_c, cEmptyText), "cEmptyText",
            "Empty text",
            "This property contains a text string which should be displayed (greyed out) if the enum list is "
            "empty",
            0);
}

void OzmMenuAction_UnregisterType()
{
  Unregister<OzmMenuAction_c>();
}

void OzmMenuSeparator_UnregisterType()
{
  Unregister<OzmMenuSeparator_c>();
}

void OzmMenuContainer_UnregisterType()
{
  Unregister<OzmMenuContainer_c>();
}

uint16_t OzmMenuAction_GetTypeID()
{
  return OzmMenuAction_c::GetStaticOzmObjType();
}

uint16_t OzmMenuSeparator_GetTypeID()
{
  return OzmMenuSeparator_c::GetStaticOzmObjType();
}

uint16_t OzmMenuContainer_GetTypeID()
{
  return OzmMenuContainer_c::GetStaticOzmObjType();
}
