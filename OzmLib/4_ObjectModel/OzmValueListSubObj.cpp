#include "4_ObjectModel/OzmValueListSubObj.h"

#include <cstddef>

#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

struct List_s
{
  const char *szName;
  const char *szBase;
  const char *szDisplayName;
  const char *szPlural;
  const char *szDescription;
  const char *szItemKind; // null: the base kind's
};

void Register(const List_s &r)
{
  OzmGrowingList_RegisterValueListKind(r.szName, r.szBase, r.szDisplayName, r.szPlural, r.szDescription,
                                       r.szItemKind);
}

void UnregisterIfPresent(const char *szName)
{
  if (OzmObj_FindRegisteredTypeID(szName)) OzmObjType_UnregisterByName(szName, 0);
}

const List_s c_oBLOBList = {"OzmBLOBGrowingList", "OzmGrowingList", "OzmBLOB list",
                            "OzmBLOB lists",      "List of BLOBs",  "OzmBLOB"};
const List_s c_oStringList = {"OzmStringGrowingList", "OzmGrowingList",  "String list",
                              "String lists",         "List of strings", "OzmString"};
const List_s c_aIntegerLists[] = {
    {"N32GrowingList", "OzmGrowingList", "32-bit integer list", "32-bit integer lists",
     "List of 32-bit integers", "N32"},
    {"N64GrowingList", "OzmGrowingList", "64-bit integer list", "64-bit integer lists",
     "List of 64-bit integers", "N64"},
    {"I32GrowingList", "N32GrowingList", "32-bit integer list", "32-bit integer lists",
     "List of 32-bit integers", nullptr},
    {"I64GrowingList", "N64GrowingList", "64-bit integer list", "64-bit integer lists",
     "List of 64-bit integers", nullptr},
};
const List_s c_oR32List = {"OzmR32GrowingList", "OzmGrowingList", "Float list",
                           "Float lists",       "List of floats", "R32"};
const List_s c_oR64List = {"OzmR64GrowingList", "OzmGrowingList", "Float list",
                           "Float lists",       "List of floats", "R64"};
const List_s c_aR32x3N32x3Lists[] = {
    {"OzmR32x3GrowingList", "OzmGrowingList", "List of 32-bit 3D floating point vectors",
     "Lists of 32-bit 3D floating point vectors", "List of 3D floating point vectors", "R32x3"},
    {"OzmN32x3GrowingList", "OzmGrowingList", "List of 32-bit 3D integer vectors",
     "Lists of 32-bit 3D integer vectors", "List of 3D integer vectors", "N32x3"},
};
const List_s c_oR64x4List = {"OzmR64x4GrowingList",
                             "OzmGrowingList",
                             "List of 64-bit 4D double vectors",
                             "Lists of 64-bit 4D double vectors",
                             "List of 4D double vectors",
                             "R64x4"};
const List_s c_oR64x3List = {"OzmR64x3GrowingList",
                             "OzmGrowingList",
                             "List of 64-bit 3D double vectors",
                             "Lists of 64-bit 3D double vectors",
                             "List of 3D double vectors",
                             "R64x3"};
const List_s c_oR64x2List = {"OzmR64x2GrowingList",
                             "OzmGrowingList",
                             "List of 64-bit 2D double vectors",
                             "Lists of 64-bit 2D double vectors",
                             "List of 2D double vectors",
                             "R64x2"};
const List_s c_oR32x2List = {"OzmR32x2GrowingList",
                             "OzmGrowingList",
                             "List of 32-bit 2D float vectors",
                             "Lists of 32-bit 2D float vectors",
                             "List of 2D float vectors",
                             "R32x2"};

} // namespace

void OzmValueList_RegisterBLOBList()
{
  Register(c_oBLOBList);
}
void OzmValueList_UnregisterBLOBList()
{
  UnregisterIfPresent(c_oBLOBList.szName);
}

void OzmValueList_RegisterStringList()
{
  Register(c_oStringList);
  if (OzmObj_FindRegisteredTypeID("OzmEnumValue"))
    OzmObjType_AddSubObj("OzmEnumValue", "OzmStringGrowingList",
                         (int32_t)offsetof(OzmEnumValue_c, lcInternalValueAlias),
                         "lcInternalValueStringAliases", "lcInternalValueAlias", "lcInternalValueAlias", 0,
                         "Data", nullptr, nullptr);
}
void OzmValueList_UnregisterStringList()
{
  UnregisterIfPresent(c_oStringList.szName);
}

void OzmValueList_RegisterIntegerLists()
{
  for (const List_s &r : c_aIntegerLists)
    Register(r);
  // The two parameters of the parent-change context, at its first two places after the context base.
  const char *szContext = "OzmECNotifyChangeParent";
  if (OzmObj_FindRegisteredTypeID(szContext) && OzmObj_FindRegisteredTypeID("OzmObjRef")) {
    OzmObjType_AddSubObj(szContext, "OzmObjRef", (int32_t)offsetof(OzmECNotifyChangeParent_c, oNewParent),
                         "oNewParent", "New parent",
                         "This read-only parameter contains the ID of the new object parent",
                         OZMSUBOBJ_READONLY, "Parameters", OzmObjModel_GetAnyObjRefContext(), nullptr);
    OzmObjType_AddSubObj(szContext, "OzmObjRef", (int32_t)offsetof(OzmECNotifyChangeParent_c, oOldParent),
                         "oOldParent", "Previous parent",
                         "This read-only parameter contains the ID of the previous object parent",
                         OZMSUBOBJ_READONLY, "Parameters", OzmObjModel_GetAnyObjRefContext(), nullptr);
  }
}
void OzmValueList_UnregisterIntegerLists()
{
  for (size_t i = sizeof(c_aIntegerLists) / sizeof(c_aIntegerLists[0]); i-- > 0;)
    UnregisterIfPresent(c_aIntegerLists[i].szName);
}

void OzmValueList_RegisterR32List()
{
  Register(c_oR32List);
}
void OzmValueList_UnregisterR32List()
{
  UnregisterIfPresent(c_oR32List.szName);
}
void OzmValueList_RegisterR64List()
{
  Register(c_oR64List);
}
void OzmValueList_UnregisterR64List()
{
  UnregisterIfPresent(c_oR64List.szName);
}

void OzmValueList_RegisterR32x3N32x3Lists()
{
  for (const List_s &r : c_aR32x3N32x3Lists)
    Register(r);
}
void OzmValueList_UnregisterR32x3N32x3Lists()
{
  UnregisterIfPresent(c_aR32x3N32x3Lists[1].szName);
  UnregisterIfPresent(c_aR32x3N32x3Lists[0].szName);
}
void OzmValueList_RegisterR64x4List()
{
  Register(c_oR64x4List);
}
void OzmValueList_UnregisterR64x4List()
{
  UnregisterIfPresent(c_oR64x4List.szName);
}
void OzmValueList_RegisterR64x3List()
{
  Register(c_oR64x3List);
}
void OzmValueList_UnregisterR64x3List()
{
  UnregisterIfPresent(c_oR64x3List.szName);
}
void OzmValueList_RegisterR64x2List()
{
  Register(c_oR64x2List);
}
void OzmValueList_UnregisterR64x2List()
{
  UnregisterIfPresent(c_oR64x2List.szName);
}
void OzmValueList_RegisterR32x2List()
{
  Register(c_oR32x2List);
}
void OzmValueList_UnregisterR32x2List()
{
  UnregisterIfPresent(c_oR32x2List.szName);
}
