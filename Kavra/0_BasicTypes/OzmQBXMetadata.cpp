#include "0_BasicTypes/OzmQBXMetadata.h"

#include "2_Misc/OzmDebug.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmStrongObjRef.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

constexpr const char *c_szSource = "0_BasicTypes\\OzmQBXMetadata";

enum Component_e
{
  eComponentInt,
  eComponentFloat,
  eComponentDouble,
  eComponentString,
  eComponentBLOB,
};

struct Kind_s
{
  const char *szEnumName;
  const char *szEnumDescription;
  const char *szValueType;
  size_t nOffset; // in a value set
  Component_e eComponent;
  int32_t nComponents;
};

typedef OzmQBXMetadataValueSet_s V;
const Kind_s c_aKinds[kOzmQBXMetadataTypeCount] = {
    {"Int", "The parameter is of integer type", "N32", offsetof(V, nInt), eComponentInt, 1},
    {"IntVector2", "The parameter is of 2-component integer vector type", "N32x2", offsetof(V, anIntVector2),
     eComponentInt, 2},
    {"IntVector3", "The parameter is of 3-component integer vector type", "N32x3", offsetof(V, anIntVector3),
     eComponentInt, 3},
    {"IntVector4", "The parameter is of 4-component integer vector type", "N32x4", offsetof(V, anIntVector4),
     eComponentInt, 4},
    {"Float", "The parameter is of floating point type", "R32", offsetof(V, rFloat), eComponentFloat, 1},
    {"FloatVector2", "The parameter is of 2-component floating point vector type", "R32x2",
     offsetof(V, arFloatVector2), eComponentFloat, 2},
    {"FloatVector3", "The parameter is of 3-component floating point vector type", "R32x3",
     offsetof(V, arFloatVector3), eComponentFloat, 3},
    {"FloatVector4", "The parameter is of 4-component floating point vector type", "R32x4",
     offsetof(V, arFloatVector4), eComponentFloat, 4},
    {"Double", "The parameter is of double precision floating point type", "R64", offsetof(V, dDouble),
     eComponentDouble, 1},
    {"DoubleVector2", "The parameter is of 2-component double precision floating point vector type", "R64x2",
     offsetof(V, adDoubleVector2), eComponentDouble, 2},
    {"DoubleVector3", "The parameter is of 3-component double precision floating point vector type", "R64x3",
     offsetof(V, adDoubleVector3), eComponentDouble, 3},
    {"DoubleVector4", "The parameter is of 4-component double precision floating point vector type", "R64x4",
     offsetof(V, adDoubleVector4), eComponentDouble, 4},
    {"String", "The parameter is of string type", "OzmString", offsetof(V, cString), eComponentString, 1},
    {"BLOB", "The parameter is of BLOB type", "OzmBLOB", offsetof(V, cBLOB), eComponentBLOB, 1},
};

// The registered type of each kind, filled by the registration.
uint16_t g_auKindType[kOzmQBXMetadataTypeCount] = {};
uint16_t g_uEnumType = 0;
OzmEnumValueListOzmObjTypeContext_c g_oKindContext;

template <int32_t KIND>
class OzmQBXMetadataKind_tc : public OzmObj_tc<OzmQBXMetadataKind_tc<KIND>, OzmQBXMetadata_c>
{
};

bool IsValidKind(int32_t eKind)
{
  return eKind >= 0 && eKind < kOzmQBXMetadataTypeCount;
}

const char *TextOrEmpty(const char *sz)
{
  return sz ? sz : "";
}

// Equal by the system rule: integers exactly, floats only when neither is NaN, texts byte for byte.
bool IsSameValue(int32_t eKind, const void *pA, const void *pB)
{
  const Kind_s &r = c_aKinds[eKind];
  for (int32_t i = 0; i < r.nComponents; ++i)
    switch (r.eComponent) {
    case eComponentInt:
      if (static_cast<const int32_t *>(pA)[i] != static_cast<const int32_t *>(pB)[i]) return false;
      break;
    case eComponentFloat:
      if (!(static_cast<const float *>(pA)[i] == static_cast<const float *>(pB)[i])) return false;
      break;
    case eComponentDouble:
      if (!(static_cast<const double *>(pA)[i] == static_cast<const double *>(pB)[i])) return false;
      break;
    case eComponentString:
      return static_cast<const OzmString_c *>(pA)->IsEqual(*static_cast<const OzmString_c *>(pB), false);
    case eComponentBLOB:
      return !(*static_cast<const OzmBLOB_c *>(pA) != *static_cast<const OzmBLOB_c *>(pB));
    }
  return true;
}

void CopyValue(int32_t eKind, void *pTo, const void *pFrom)
{
  const Kind_s &r = c_aKinds[eKind];
  switch (r.eComponent) {
  case eComponentString:
    *static_cast<OzmString_c *>(pTo) = *static_cast<const OzmString_c *>(pFrom);
    break;
  case eComponentBLOB:
    *static_cast<OzmBLOB_c *>(pTo) = *static_cast<const OzmBLOB_c *>(pFrom);
    break;
  default:
    memcpy(pTo, pFrom, (size_t)OzmQBXMetadata_GetValueSize(eKind));
  }
}

void *Member(OzmQBXMetadataValueSet_s &rSet, int32_t eKind)
{
  return (char *)&rSet + c_aKinds[eKind].nOffset;
}
const void *Member(const OzmQBXMetadataValueSet_s &rSet, int32_t eKind)
{
  return (const char *)&rSet + c_aKinds[eKind].nOffset;
}

OzmQBXMetadata_c *ItemAt(const OzmStrongObjRefContainer_c *pList, int32_t i)
{
  return dynamic_cast<OzmQBXMetadata_c *>(pList->GetObjAt(i));
}

// The list as the lookup reads containers.
class ListAdapter_c : public OzmQBXMetadataContainer_c
{
public:
  explicit ListAdapter_c(const OzmStrongObjRefContainer_c *pList) : m_pList(pList) {}
  int32_t GetCount() const override { return m_pList ? m_pList->GetNumObjs() : 0; }
  OzmQBXMetadataEntry_c *GetEntry(int32_t iEntry) const override { return ItemAt(m_pList, iEntry); }

private:
  const OzmStrongObjRefContainer_c *m_pList;
};

// The object store does not report its parse state yet; until it does, no update runs inside a parse.
bool IsParsingObjectsFromString()
{
  return false;
}

void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = dynamic_cast<OzmQBXMetadata_c *>(pObj);
  if (!p) return;
  p->cValue.ClearNumbers();
  p->cPublishedValue.ClearNumbers();
  p->cSystemValue.ClearNumbers();
  p->Type = OzmQBXMetadata_c::GetKindOfType(pObj->GetOzmObjType());
}

void OnUpdateInternalData(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = dynamic_cast<OzmQBXMetadata_c *>(pObj);
  if (!p) return;
  bool isChanged = false;
  for (int32_t eKind = 0; eKind < kOzmQBXMetadataTypeCount; ++eKind) {
    const void *pValue = Member(p->cValue, eKind);
    void *pPublished = Member(p->cPublishedValue, eKind);
    if (IsSameValue(eKind, pValue, pPublished)) continue;
    CopyValue(eKind, pPublished, pValue);
    isChanged = true;
  }
  if (!isChanged || IsParsingObjectsFromString()) return;
  if (OzmObj_c *pParent = p->GetParentObj()) {
    OzmReusableEC_tc<OzmECQBXMetadataChanged_c> oContext;
    OzmEC_c::TriggerOnTarget(oContext.Get(), pParent, 1);
  }
}

void UnregisterIfPresent(uint16_t *pTypeID)
{
  if (*pTypeID && OzmObjType_GetObjType(*pTypeID)) OzmObjType_Unregister(pTypeID, 0);
  *pTypeID = 0;
}

template <int32_t KIND> void RegisterKind(const char *szTypeName)
{
  if (!IsValidKind(KIND)) OZM_ERROR(c_szSource, "Unsupported type!");
  typedef OzmQBXMetadataKind_tc<KIND> Kind_c;
  const uint16_t uType = OzmObj_RegisterClass<Kind_c, OzmQBXMetadata_c>(
      szTypeName, "QBXMetadata", szTypeName, szTypeName, szTypeName, "MiscObjects");
  const Kind_s &r = c_aKinds[KIND];
  const int32_t nValue = (int32_t)(offsetof(OzmQBXMetadata_c, cValue) + r.nOffset);
  OzmObjType_AddOrderedSubObj(0, szTypeName, r.szValueType, nValue, "cValue", "Value", "Value", 0, "Behavior",
                              nullptr, nullptr);
  if (r.eComponent != eComponentBLOB) {
    const int32_t nSystem = (int32_t)(offsetof(OzmQBXMetadata_c, cSystemValue) + r.nOffset);
    OzmObjType_AddSubObj(szTypeName, r.szValueType, nSystem, "cSystemValue", "SystemValue",
                         "Value set by the QBX before any user override.", 1, "Behavior", nullptr, nullptr);
    OzmObjType_AddSubObjAlias(szTypeName, "cSystemValue", "PluginValue");
  }
  g_auKindType[KIND] = uType;
}

template <typename T>
bool SetTyped(OzmStrongObjRefContainer_c *pList, int32_t eKind, const char *szCategory, const char *szName,
              const T *pValue)
{
  return OzmQBXMetadata_c::FindOrCreateMetadata(pList, eKind, szCategory, szName)->SetSystemValue(pValue);
}

} // namespace

// --- Values ----------------------------------------------------------------------------------------------

void OzmQBXMetadataValueSet_s::ClearNumbers()
{
  for (int32_t eKind = 0; eKind < eOzmQBXMetadataType_String; ++eKind)
    memset(Member(*this, eKind), 0, (size_t)OzmQBXMetadata_GetValueSize(eKind));
}

int32_t OzmQBXMetadata_GetValueSize(int32_t eKind)
{
  if (!IsValidKind(eKind)) return 0;
  const Kind_s &r = c_aKinds[eKind];
  switch (r.eComponent) {
  case eComponentInt:
  case eComponentFloat:
    return 4 * r.nComponents;
  case eComponentDouble:
    return 8 * r.nComponents;
  case eComponentString:
    return (int32_t)sizeof(OzmString_c);
  case eComponentBLOB:
    return (int32_t)sizeof(OzmBLOB_c);
  }
  return 0;
}

void *OzmQBXMetadata_GetValueAddress(OzmQBXMetadataValueSet_s *pSet, int32_t eKind)
{
  return IsValidKind(eKind) ? Member(*pSet, eKind) : nullptr;
}

// --- Items -----------------------------------------------------------------------------------------------

OzmQBXMetadata_c::OzmQBXMetadata_c(const OzmQBXMetadata_c &rOther)
    : OzmObj_tc<OzmQBXMetadata_c, OzmNamedObj_c>(rOther), OzmQBXMetadataEntry_c(), Type(rOther.Type),
      cCategory(rOther.cCategory), cValue(rOther.cValue), cPublishedValue(rOther.cPublishedValue),
      cSystemValue(rOther.cSystemValue)
{}

OzmQBXMetadata_c::~OzmQBXMetadata_c() = default;

const char *OzmQBXMetadata_c::GetCategory() const
{
  return cCategory.GetNonNullBuffer();
}

const char *OzmQBXMetadata_c::GetName() const
{
  return cName.GetNonNullBuffer();
}

void OzmQBXMetadata_c::SetCategory(const char *szCategory)
{
  cCategory.Assign(TextOrEmpty(szCategory));
}

bool OzmQBXMetadata_c::SetSystemValue(const void *pValues)
{
  if (!IsValidKind(Type)) return false;
  void *pSystem = Member(cSystemValue, Type);
  if (Type == eOzmQBXMetadataType_BLOB) {
    cValue.cBLOB.Assign(static_cast<const OzmBLOB_c *>(pValues));
    cPublishedValue.cBLOB = cValue.cBLOB;
    return true;
  }
  if (Type == eOzmQBXMetadataType_String) {
    const char *szText = TextOrEmpty(static_cast<const char *>(pValues));
    if (cSystemValue.cString.IsEqual(szText, false)) return false;
    cSystemValue.cString.Assign(szText);
  } else {
    if (IsSameValue(Type, pSystem, pValues)) return false;
    memcpy(pSystem, pValues, (size_t)OzmQBXMetadata_GetValueSize(Type));
  }
  CopyValue(Type, Member(cValue, Type), pSystem);
  CopyValue(Type, Member(cPublishedValue, Type), pSystem);
  return true;
}

// --- Lists -----------------------------------------------------------------------------------------------

OzmQBXMetadata_c *OzmQBXMetadata_c::FindMetadata(const OzmStrongObjRefContainer_c *pList, int32_t eKind,
                                                 const char *szCategory, const char *szName)
{
  const ListAdapter_c oList(pList);
  return static_cast<OzmQBXMetadata_c *>(
      OzmQBXMetadata_FindEntry(oList, eKind, TextOrEmpty(szCategory), TextOrEmpty(szName)));
}

OzmQBXMetadata_c *OzmQBXMetadata_c::FindOrCreateMetadata(OzmStrongObjRefContainer_c *pList, int32_t eKind,
                                                         const char *szCategory, const char *szName)
{
  OZM_ASSERT_MSG(IsValidKind(eKind) && g_auKindType[eKind], c_szSource, "Metadata kind %d is not registered",
                 eKind);
  for (int32_t i = 0; i < pList->GetNumObjs(); ++i) {
    OzmQBXMetadata_c *p = ItemAt(pList, i);
    if (!p || strcmp(p->GetName(), TextOrEmpty(szName)) != 0 ||
        strcmp(p->GetCategory(), TextOrEmpty(szCategory)))
      continue;
    if (OzmObjType_IsKindOf(p->GetOzmObjType(), g_auKindType[eKind])) return p;
    OzmObj_DeleteOzmObj(p, 1);
    break;
  }
  OzmObj_c *pNew = OzmObj_Create(pList->GetOwnerObj(), g_auKindType[eKind], {.pContainer = pList});
  auto *p = dynamic_cast<OzmQBXMetadata_c *>(pNew);
  OZM_ASSERT_MSG(p, c_szSource, "A metadata item of kind %d could not be created", eKind);
  p->SetName(TextOrEmpty(szName));
  p->SetCategory(szCategory);
  return p;
}

bool OzmQBXMetadata_c::SetMetadataInt(OzmStrongObjRefContainer_c *pList, const char *szCategory,
                                      const char *szName, int32_t nValue)
{
  return SetTyped(pList, eOzmQBXMetadataType_Int, szCategory, szName, &nValue);
}

bool OzmQBXMetadata_c::SetMetadataFloat(OzmStrongObjRefContainer_c *pList, const char *szCategory,
                                        const char *szName, float rValue)
{
  return SetTyped(pList, eOzmQBXMetadataType_Float, szCategory, szName, &rValue);
}

bool OzmQBXMetadata_c::SetMetadataDouble(OzmStrongObjRefContainer_c *pList, const char *szCategory,
                                         const char *szName, double dValue)
{
  return SetTyped(pList, eOzmQBXMetadataType_Double, szCategory, szName, &dValue);
}

bool OzmQBXMetadata_c::SetMetadataString(OzmStrongObjRefContainer_c *pList, const char *szCategory,
                                         const char *szName, const char *szValue)
{
  return SetTyped(pList, eOzmQBXMetadataType_String, szCategory, szName, TextOrEmpty(szValue));
}

bool OzmQBXMetadata_c::SetMetadataBLOB(OzmStrongObjRefContainer_c *pList, const char *szCategory,
                                       const char *szName, const OzmBLOB_c *pValue)
{
  return FindOrCreateMetadata(pList, eOzmQBXMetadataType_BLOB, szCategory, szName)->SetSystemValue(pValue);
}

bool OzmQBXMetadata_c::SetMetadataVector(OzmStrongObjRefContainer_c *pList, int32_t eKind,
                                         const char *szCategory, const char *szName, const void *pValues)
{
  OZM_ASSERT_MSG(IsValidKind(eKind) && c_aKinds[eKind].nComponents > 1, c_szSource, "Kind %d is no vector",
                 eKind);
  return FindOrCreateMetadata(pList, eKind, szCategory, szName)->SetSystemValue(pValues);
}

int32_t OzmQBXMetadata_c::GetMetadataInt(const OzmStrongObjRefContainer_c *pList, const char *szCategory,
                                         const char *szName)
{
  const OzmQBXMetadata_c *p = FindMetadata(pList, eOzmQBXMetadataType_Int, szCategory, szName);
  return p ? p->cValue.nInt : 0;
}

float OzmQBXMetadata_c::GetMetadataFloat(const OzmStrongObjRefContainer_c *pList, const char *szCategory,
                                         const char *szName)
{
  const OzmQBXMetadata_c *p = FindMetadata(pList, eOzmQBXMetadataType_Float, szCategory, szName);
  return p ? p->cValue.rFloat : 0.0f;
}

double OzmQBXMetadata_c::GetMetadataDouble(const OzmStrongObjRefContainer_c *pList, const char *szCategory,
                                           const char *szName)
{
  const OzmQBXMetadata_c *p = FindMetadata(pList, eOzmQBXMetadataType_Double, szCategory, szName);
  return p ? p->cValue.dDouble : 0.0;
}

const char *OzmQBXMetadata_c::GetMetadataString(const OzmStrongObjRefContainer_c *pList,
                                                const char *szCategory, const char *szName)
{
  const OzmQBXMetadata_c *p = FindMetadata(pList, eOzmQBXMetadataType_String, szCategory, szName);
  return p ? p->cValue.cString.GetNonNullBuffer() : "";
}

const OzmBLOB_c *OzmQBXMetadata_c::GetMetadataBLOB(const OzmStrongObjRefContainer_c *pList,
                                                   const char *szCategory, const char *szName)
{
  const OzmQBXMetadata_c *p = FindMetadata(pList, eOzmQBXMetadataType_BLOB, szCategory, szName);
  return p ? &p->cValue.cBLOB : nullptr;
}

void OzmQBXMetadata_c::GetMetadataVector(const OzmStrongObjRefContainer_c *pList, int32_t eKind,
                                         const char *szCategory, const char *szName, void *pValues)
{
  const int32_t nSize = OzmQBXMetadata_GetValueSize(eKind);
  const OzmQBXMetadata_c *p = FindMetadata(pList, eKind, szCategory, szName);
  if (p)
    memcpy(pValues, Member(p->cValue, eKind), (size_t)nSize);
  else
    memset(pValues, 0, (size_t)nSize);
}

bool OzmQBXMetadata_c::RemoveMetadata(OzmStrongObjRefContainer_c *pList, const char *szCategory,
                                      const char *szName)
{
  bool isRemoved = false;
  for (int32_t i = 0; i < pList->GetNumObjs();) {
    OzmQBXMetadata_c *p = ItemAt(pList, i);
    const bool isMatch = p && (!szName || strcmp(p->GetName(), szName) == 0) &&
                         (!szCategory || strcmp(p->GetCategory(), szCategory) == 0);
    if (!isMatch) {
      ++i;
      continue;
    }
    OzmObj_DeleteOzmObj(p, 1);
    isRemoved = true;
    i = 0; // deletion may change the list: start again from its first item
  }
  return isRemoved;
}

bool OzmQBXMetadata_c::CopyMetadata(OzmStrongObjRefContainer_c *pDestination,
                                    const OzmStrongObjRefContainer_c *pSource, const char *szCategory)
{
  bool isChanged = false;
  for (int32_t i = 0; pSource && i < pSource->GetNumObjs(); ++i) {
    const OzmQBXMetadata_c *p = ItemAt(pSource, i);
    if (!p || (szCategory && strcmp(p->GetCategory(), szCategory) != 0)) continue;
    if (!IsValidKind(p->Type)) OZM_ERROR(c_szSource, "Unknown metadata type");
    OzmQBXMetadata_c *pTarget = FindOrCreateMetadata(pDestination, p->Type, p->GetCategory(), p->GetName());
    const void *pValue = p->Type == eOzmQBXMetadataType_String
                             ? (const void *)p->cValue.cString.GetNonNullBuffer()
                             : Member(p->cValue, p->Type);
    isChanged = pTarget->SetSystemValue(pValue) || isChanged;
  }
  return isChanged;
}

int32_t OzmQBXMetadata_c::GetKindOfType(uint16_t uTypeID)
{
  for (int32_t eKind = 0; eKind < kOzmQBXMetadataTypeCount; ++eKind)
    if (uTypeID && g_auKindType[eKind] == uTypeID) return eKind;
  return 0;
}

void OzmQBXMetadata_c::RegisterType()
{
  if (g_oKindContext.cValueList.GetCount() == 0)
    for (int32_t eKind = 0; eKind < kOzmQBXMetadataTypeCount; ++eKind)
      g_oKindContext.AddEnumValue(nullptr, eKind, c_aKinds[eKind].szEnumName, c_aKinds[eKind].szEnumName,
                                  c_aKinds[eKind].szEnumDescription, 0, nullptr);
  g_uEnumType =
      OzmObjType_Register("QBXMetadataType", "OzmEnum32", 4, "Plugin parameter type", "Plugin parameter type",
                          "This enumerator lists the available plugin parameter types", "", &g_oKindContext);

  OzmECQBXMetadataChanged_c::RegisterClass("QBXMetadataChanged", "", "ProxyLib");

  const uint16_t uBase = OzmObj_RegisterClass<OzmQBXMetadata_c, OzmNamedObj_c>(
      "QBXMetadata", "OzmNamedObject", "QBXMetadata", "QBXMetadata", "QBXMetadata", "Abstract");
  OzmObjType_GetObjType(uBase)->EditSubObjByName("Name")->SetConstructorPriority(0);
  OzmObjType_AddOrderedSubObj(0, "QBXMetadata", "OzmString", (int32_t)offsetof(OzmQBXMetadata_c, cCategory),
                              "cCategory", "Category",
                              "This property determines the category (namespace) for the QBX metadata item.",
                              0, "Behavior", nullptr, nullptr);
  OzmObjType_AddSubObj("QBXMetadata", "QBXMetadataType", (int32_t)offsetof(OzmQBXMetadata_c, Type), "Type",
                       "Type", "This property indicates what type the plugin parameter has.", 1, "Behavior",
                       nullptr, nullptr);
  OzmObjType_SetEventHandlerByID(uBase, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  OzmObjType_SetEventHandlerByID(uBase, OzmECUpdateInternalData_c::GetEventType(), &OnUpdateInternalData);

  RegisterKind<0>("QBXMetadataInt");
  RegisterKind<1>("QBXMetadataIntVector2");
  RegisterKind<2>("QBXMetadataIntVector3");
  RegisterKind<3>("QBXMetadataIntVector4");
  RegisterKind<4>("QBXMetadataFloat");
  RegisterKind<5>("QBXMetadataFloatVector2");
  RegisterKind<6>("QBXMetadataFloatVector3");
  RegisterKind<7>("QBXMetadataFloatVector4");
  RegisterKind<8>("QBXMetadataDouble");
  RegisterKind<9>("QBXMetadataDoubleVector2");
  RegisterKind<10>("QBXMetadataDoubleVector3");
  RegisterKind<11>("QBXMetadataDoubleVector4");
  RegisterKind<12>("QBXMetadataString");
  RegisterKind<13>("QBXMetadataBLOB");
}

void OzmQBXMetadata_c::UnregisterType()
{
  for (int32_t eKind = kOzmQBXMetadataTypeCount - 1; eKind >= 0; --eKind)
    UnregisterIfPresent(&g_auKindType[eKind]);
  UnregisterIfPresent(OzmQBXMetadata_c::GetStaticOzmObjTypeSlot());
  OzmECQBXMetadataChanged_c::UnregisterClass();
  UnregisterIfPresent(&g_uEnumType);
}
