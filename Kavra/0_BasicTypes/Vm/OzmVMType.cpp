#include "0_BasicTypes/Vm/OzmVMType.h"

#include <cstddef>

#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmDebug.h"
#include "2_SceneObjects/OzmSceneObjInfo.h"
#include "4_ObjectModel/OzmEnum.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

OzmVMType_c *g_apTable[OZMVMTYPE_TABLE_SIZE] = {};
int64_t g_anTableID[OZMVMTYPE_TABLE_SIZE] = {}; // the objects' ids: deleted by id, whoever went first
uint16_t g_uEnumTypeID = 0;
OzmEnumValueListOzmObjTypeContext_c g_oEnumContext;

void MergeNothing(void *, void *, const void *, const void *) {}

template <typename VALUE>
void MergeMinMax(void *pMin, void *pMax, const void *pOtherMin, const void *pOtherMax)
{
  VALUE &rMin = *static_cast<VALUE *>(pMin);
  VALUE &rMax = *static_cast<VALUE *>(pMax);
  const VALUE oOtherMin = *static_cast<const VALUE *>(pOtherMin);
  const VALUE oOtherMax = *static_cast<const VALUE *>(pOtherMax);
  if (oOtherMin < rMin) rMin = oOtherMin;
  if (oOtherMax > rMax) rMax = oOtherMax;
}

void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  if (auto *pType = dynamic_cast<OzmVMType_c *>(pObj)) {
    pType->nSize = 0;
    pType->eCategory = 3; // until the creator fills it in
  }
}

void OnGetSceneObjInfo(OzmObj_c *pObj, OzmEC_c *pContext)
{
  OzmObj_CallBaseEventHandler(pObj, OzmVMType_GetTypeID(), OzmSceneObj_GetSceneObjInfoEventID(), pContext);
  auto *pType = dynamic_cast<OzmVMType_c *>(pObj);
  auto *pInfo = dynamic_cast<OzmECGetSceneObjInfo_c *>(pContext);
  if (pType && pInfo) pInfo->cText = pType->cVisibleName;
}

// Without an asking object the whole list; with one, the values it accepts.
void OnGetEnumList(void *, uint16_t, OzmEC_c *pContext)
{
  auto *pList = dynamic_cast<OzmECGetEnumList_c *>(pContext);
  if (!pList) return;
  if (!pList->pcSubObjOwner) {
    pList->pEnumValueList = &g_oEnumContext.cValueList;
    return;
  }
  OzmEnum_FilterValueList(g_oEnumContext.cValueList, pList->pcSubObjOwner, &pList->cOwnEnumValueList);
  pList->pEnumValueList = &pList->cOwnEnumValueList;
}

struct TypeRow_s
{
  int32_t eValue;
  const char *szInternalName;
  const char *szVisibleName;
  uint32_t uSize;
  int32_t eCategory;
  int32_t isSystemOnly;
  OzmVMTypeRangeMerge_t pMerge;
};

// In the order of creation.
const TypeRow_s c_aTypes[] = {
    {eOzmVMTypeFloat, "Float", "R32", 4, 0, 0, &MergeMinMax<float>},
    {eOzmVMTypeInt, "Int", "Int32", 4, 0, 0, &MergeMinMax<int32_t>},
    {eOzmVMTypeBool, "Bool", "Bool", 4, 0, 0, &MergeMinMax<int32_t>},
    {eOzmVMTypeVoxelRef, "VoxelRef", "VolumeBoxRef", 8, 1, 0, nullptr},
    {eOzmVMTypePropertyRef, "PropertyRef", "PropertyRef", 16, 1, 0, nullptr},
    {eOzmVMTypeTexelRef, "TexelRef", "MaterialRef", 8, 1, 0, nullptr},
    {eOzmVMTypeHorizonRef, "HorizonRef", "HorizonRef", 8, 1, 0, nullptr},
    {eOzmVMTypeTransferFunction1DRef, "TransferFunction1DRef", "TransferFunctionRef", 16, 1, 0, nullptr},
    {eOzmVMTypeContext2D, "Context2D", "Context2D", 32, 1, 1, nullptr},
    {eOzmVMTypeContext3D, "Context3D", "Context3D", 2096, 1, 1, nullptr},
    {eOzmVMTypeUVWIterator, "UVWIterator", "UVWIterator", 272, 0, 1, nullptr},
    {eOzmVMTypePropertyIterator, "PropertyIterator", "PropertyIterator", 8, 0, 1, nullptr},
};

struct EnumRow_s
{
  int32_t eValue;
  const char *szVisible;
  const char *szInternal;
  const char *szDescription;
};

// In the order of registration.
const EnumRow_s c_aEnumValues[] = {
    {1, "Float", "VMTypeFloat", "Floating-point value"},
    {2, "Integer", "VMTypeInt", "Integer value"},
    {3, "Bool", "VMTypeBool", "Boolean value"},
    {4, "VolumeBox", "VMTypeVolumeBoxReference", "Volume Box"},
    {11, "PropertyRef", "VMTypePropertyReference", "Property"},
    {5, "TransferFunctionRef", "VMTypeTransferFunctionReference", "Transfer function"},
    {10, "HorizonRef", "VMTypeHorizonReference", "Horizon"},
    {6, "MaterialRef", "VMTypeMaterialReference", "Material"},
    {7, "Context2D", "VMType2DContext", "2D Context"},
    {8, "Context3D", "VMType3DContext", "3D Context"},
    {9, "UVWIterator", "VMTypeUVWIterator", "UVW Iterator"},
    {12, "PropertyIterator", "VMTypePropertyIterator", "Property Iterator"},
};

} // namespace

// A type object can go before the module's shut-down (the library deletes leftover top-level objects): its
// slot must not outlive it.
OzmVMType_c::~OzmVMType_c()
{
  for (OzmVMType_c *&rpType : g_apTable)
    if (rpType == this) rpType = nullptr;
}

void OzmVMType_c::GetTypeDisplayName(OzmString_c *pText) const
{
  *pText = cVisibleName;
}

OzmVMType_c *OzmVMType_c::Create(const char *szInternalName, const char *szVisibleName, uint32_t uSize,
                                 int32_t eCategoryValue, int32_t isSystemOnlyType, int32_t eEnumValue,
                                 OzmVMTypeRangeMerge_t pMerge)
{
  OzmObj_c *pObj =
      OzmObj_Create(nullptr, OzmVMType_GetTypeID(), {.nObjectID = OzmVMType_MakeObjID(szInternalName)});
  auto *pType = dynamic_cast<OzmVMType_c *>(pObj);
  if (!pType) return nullptr;
  pType->cInternalName.Assign(szInternalName);
  pType->cVisibleName.Assign(szVisibleName);
  pType->nSize = uSize;
  pType->eCategory = eCategoryValue;
  pType->isSystemOnly = isSystemOnlyType;
  pType->eEnumValue = eEnumValue;
  pType->pRangeMerge = pMerge ? pMerge : &MergeNothing;
  return pType;
}

OzmVMType_c *OzmVMType_c::GetByIndex(int32_t eEnumValue)
{
  return eEnumValue > 0 && eEnumValue < OZMVMTYPE_TABLE_SIZE ? g_apTable[eEnumValue] : nullptr;
}

int64_t OzmVMType_c::GetBytesPerElement(int32_t nComponents, int32_t nRows) const
{
  return (int64_t)nComponents * (int64_t)nSize * (int64_t)nRows;
}

OzmVMType_c *OzmVMType_FindFromName(const char *szInternalName)
{
  if (!szInternalName) return nullptr;
  for (OzmVMType_c *pType : g_apTable)
    if (pType && pType->cInternalName.IsEqual(szInternalName, false)) return pType;
  return nullptr;
}

OzmVMType_c *OzmVMType_GetFromName(const char *szInternalName)
{
  OzmVMType_c *pType = OzmVMType_FindFromName(szInternalName);
  if (!pType) OZM_ERROR("0_BasicTypes\\Vm\\OzmVMType", "OzmVMType_GetFromName(): Illegal input");
  return pType;
}

int64_t OzmVMType_GetObjID(int32_t eEnumValue)
{
  const OzmVMType_c *pType = OzmVMType_c::GetByIndex(eEnumValue);
  return pType ? pType->GetOzmObjID() : -1;
}

int64_t OzmVMType_MakeObjID(const char *szInternalName)
{
  OzmString_c cKey("__________OzmVMType__________");
  cKey.Add(szInternalName);
  return (int64_t)OzmASCII_Hash64(cKey.GetNonNullBuffer());
}

uint16_t OzmVMType_GetTypeID()
{
  return OzmVMType_c::GetStaticOzmObjType();
}

uint16_t OzmVMTypeEnum_GetTypeID()
{
  return g_uEnumTypeID;
}

void OzmVMType_RegisterTypes()
{
  const uint16_t uType = OzmObj_RegisterClass<OzmVMType_c, OzmSceneObj_c>(
      "OzmVMType", "OzmSceneObject", "VM type", "VM type", "This is a type used by a VM program", "");
  OzmObjType_AddSubObj("OzmVMType", "OzmString", (int32_t)offsetof(OzmVMType_c, cVisibleName), "cVisibleName",
                       "Name", "The name of the type", 0, "GUIAppearance", nullptr, nullptr);
  OzmObjType_AddSubObj("OzmVMType", "N32", (int32_t)offsetof(OzmVMType_c, nSize), "nSize", "Size",
                       "Size (in bytes)", 0, "Behavior", nullptr, nullptr);
  OzmObjType_AddSubObj("OzmVMType", "I32", (int32_t)offsetof(OzmVMType_c, eCategory), "eCategory",
                       "eCategory", "", OZMSUBOBJ_SYSTEM, nullptr, nullptr, nullptr);
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  if (const uint16_t uInfo = OzmSceneObj_GetSceneObjInfoEventID())
    OzmObjType_SetEventHandlerByID(uType, uInfo, &OnGetSceneObjInfo);

  for (const TypeRow_s &r : c_aTypes)
  {
    g_apTable[r.eValue] = OzmVMType_c::Create(r.szInternalName, r.szVisibleName, r.uSize, r.eCategory,
                                              r.isSystemOnly, r.eValue, r.pMerge);
    g_anTableID[r.eValue] = g_apTable[r.eValue] ? g_apTable[r.eValue]->oSelf : -1;
  }

  g_oEnumContext.cValueList.Clear();
  for (const EnumRow_s &r : c_aEnumValues)
    g_oEnumContext.AddEnumValue(nullptr, r.eValue, r.szVisible, r.szInternal, r.szDescription, 0, nullptr);
  g_uEnumTypeID =
      OzmObjType_Register("OzmVMTypeEnum", "OzmEnum32", 4, "VM type enumerator", "VM type enumerators",
                          "This enumerator lists the different data types used by the Ozm virtual machine.",
                          nullptr, &g_oEnumContext);
  if (const uint16_t uEvent = OzmEventType_FindIDByName("GetEnumList", 1))
    OzmObjType_SetTypeEventHandlerByID(g_uEnumTypeID, uEvent, &OnGetEnumList);
}

void OzmVMType_UnregisterTypes()
{
  for (int32_t i = 0; i < OZMVMTYPE_TABLE_SIZE; ++i) {
    if (g_apTable[i] && g_anTableID[i] > 0)
      if (OzmObj_c *pObj = OzmObj_GetOzmObjByID(g_anTableID[i])) OzmObj_DeleteOzmObj(pObj, 0);
    g_apTable[i] = nullptr;
    g_anTableID[i] = 0;
  }
  if (g_uEnumTypeID && OzmObjType_GetObjType(g_uEnumTypeID)) OzmObjType_Unregister(&g_uEnumTypeID, 0);
  g_uEnumTypeID = 0;
  uint16_t *pSlot = OzmVMType_c::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
}
