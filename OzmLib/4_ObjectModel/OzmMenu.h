#pragma once
// Context menus of the explorer as small trees of engine objects, read by clients like any other objects:
// an action (sets a member of a target object to a value when selected), a separator, and a container (a
// sub-menu whose children are further items). Items are the children of their container, in child-list
// order. The menu support of the engine module creates them and carries out a selected action.
//
// Menu objects live in the object space of the thread that asked for the menu.

#include <cstdint>

#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmFullObjID.h"
#include "4_ObjectModel/OzmObj.h"

class OzmMenuAction_c : public OzmObj_tc<OzmMenuAction_c>
{
public:
  // A new child of the parent with the given members (null texts give empty strings); the others keep their
  // defaults.
  static OzmMenuAction_c *Create(OzmObj_c *pParent, int64_t nLinkThreadID, int64_t nLinkObjID,
                                 int64_t nTargetThreadID, int64_t nTargetObjID, const char *szName,
                                 const char *szSubObj, uint16_t uSubObjType, const char *szVisibleValue,
                                 const char *szInternalValue, int32_t isEnabled);
  // Create with the link to the object's root and the object itself (in the calling thread) as the target.
  // Null for a null object.
  static OzmMenuAction_c *CreateForObj(OzmObj_c *pParent, OzmObj_c *pObj, const char *szName,
                                       const char *szSubObj, uint16_t uSubObjType, const char *szVisibleValue,
                                       const char *szInternalValue, int32_t isEnabled);

  OzmFullObjID_g gLinkParent; // the reference object of the target's link scope
  OzmFullObjID_g gObjTarget;  // the object to modify
  // The six menu-item members, in this order and layout (OzmMenuAction_AddMenuItemMembers).
  OzmString_c cName; // the caption
  OzmString_c cSubObj;
  OzmString_c cVisibleValue;
  OzmString_c cInternalValue;
  uint16_t eSubObjType = 0;
  int32_t isEnabled = 0;
  int32_t eMenuDataType = 0;
  int32_t eBOOLStatus = 0;
  int32_t eEnumStatus = 0;
  int32_t nSortPriority = 0;
};

class OzmMenuSeparator_c : public OzmObj_tc<OzmMenuSeparator_c>
{
public:
  static OzmMenuSeparator_c *Create(OzmObj_c *pParent);
};

class OzmMenuContainer_c : public OzmObj_tc<OzmMenuContainer_c>
{
public:
  static OzmMenuContainer_c *Create(OzmObj_c *pParent, const char *szInternalName, const char *szVisibleName,
                                    const char *szEmptyText);
  // The first child that is a container (or derived) with exactly these three texts (a null text equals an
  // empty one), else a new one.
  static OzmMenuContainer_c *FindOrCreate(OzmObj_c *pParent, const char *szInternalName,
                                          const char *szVisibleName, const char *szEmptyText);

  OzmString_c cInternalName;
  OzmString_c cVisibleName;
  OzmString_c cEmptyText;
};

// Registers the six menu-item members (cName, cSubObj, cVisibleValue, cInternalValue, eSubObjType,
// isEnabled) on a type whose objects hold them in the layout of OzmMenuAction_c, cName at nNameOffset.
void OzmMenuAction_AddMenuItemMembers(const char *szTypeName, int32_t nNameOffset);

// Registration steps, in this order after the test types (ids 328 to 330), and their reverse (not
// recursive).
void OzmMenuAction_RegisterType();
void OzmMenuSeparator_RegisterType();
void OzmMenuContainer_RegisterType();
void OzmMenuAction_UnregisterType();
void OzmMenuSeparator_UnregisterType();
void OzmMenuContainer_UnregisterType();
uint16_t OzmMenuAction_GetTypeID();
uint16_t OzmMenuSeparator_GetTypeID();
uint16_t OzmMenuContainer_GetTypeID();
