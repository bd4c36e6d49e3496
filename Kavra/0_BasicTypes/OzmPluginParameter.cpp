#include "0_BasicTypes/OzmPluginParameter.h"

#include "2_Misc/OzmLog.h"
#include "4_ObjectModel/OzmEnum.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmStrongObjRef.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

using namespace Ozm::KavraLib;

namespace {

constexpr int32_t c_nKinds = 15;
uint16_t g_auKindTypes[c_nKinds] = {};
// By type id: the type is a parameter kind (lookups by name cast without a dynamic_cast).
bool g_aisKindType[65536] = {};
OzmSubObjTypeContextObjRef_c g_oListContext(0, 1);

struct Kind_s
{
  int32_t eType;
  const char *szName; // the registered type
  const char *szValueType;
  size_t nSlot; // offset of the value slot within OzmPluginParameterValues_s
};
typedef OzmPluginParameterValues_s V;
// The registration order of the kinds.
const Kind_s c_aKinds[c_nKinds] = {
    {PARAMETER_BOOL, "PluginParameterBool", "BOOL", offsetof(V, isBool)},
    {PARAMETER_INT, "PluginParameterInt", "N32", offsetof(V, nInt)},
    {PARAMETER_INT_VECTOR2, "PluginParameterIntVector2", "N32x2", offsetof(V, anIntVector2)},
    {PARAMETER_INT_VECTOR3, "PluginParameterIntVector3", "N32x3", offsetof(V, anIntVector3)},
    {PARAMETER_INT_VECTOR4, "PluginParameterIntVector4", "N32x4", offsetof(V, anIntVector4)},
    {PARAMETER_FLOAT, "PluginParameterFloat", "R32", offsetof(V, rFloat)},
    {PARAMETER_FLOAT_VECTOR2, "PluginParameterFloatVector2", "R32x2", offsetof(V, arFloatVector2)},
    {PARAMETER_FLOAT_VECTOR3, "PluginParameterFloatVector3", "R32x3", offsetof(V, arFloatVector3)},
    {PARAMETER_FLOAT_VECTOR4, "PluginParameterFloatVector4", "R32x4", offsetof(V, arFloatVector4)},
    {PARAMETER_DOUBLE, "PluginParameterDouble", "R64", offsetof(V, rDouble)},
    {PARAMETER_DOUBLE_VECTOR2, "PluginParameterDoubleVector2", "R64x2", offsetof(V, arDoubleVector2)},
    {PARAMETER_DOUBLE_VECTOR3, "PluginParameterDoubleVector3", "R64x3", offsetof(V, arDoubleVector3)},
    {PARAMETER_DOUBLE_VECTOR4, "PluginParameterDoubleVector4", "R64x4", offsetof(V, arDoubleVector4)},
    {PARAMETER_STRING, "PluginParameterString", "OzmString", offsetof(V, cString)},
    {PARAMETER_BLOB, "PluginParameterBLOB", "OzmBLOB", offsetof(V, cBLOB)},
};

// --- Change handling ------------------------------------------------------------------------------------

// Floats count NaN as different from everything.
template <typename T> bool IsEqualValue(const T &a, const T &b)
{
  if constexpr (std::is_array_v<T>) {
    for (size_t i = 0; i < std::extent_v<T>; ++i)
      if (!IsEqualValue(a[i], b[i])) return false;
    return true;
  } else if constexpr (std::is_same_v<T, OzmString_c>)
    return strcmp(a.GetNonNullBuffer(), b.GetNonNullBuffer()) == 0;
  else if constexpr (std::is_same_v<T, OzmBLOB_c>)
    return a == b;
  else
    return a == b; // NaN != NaN
}

template <typename T> void CopyValue(T &rTo, const T &rFrom)
{
  if constexpr (std::is_array_v<T>)
    memcpy(rTo, rFrom, sizeof(T));
  else if constexpr (std::is_same_v<T, OzmBLOB_c>)
    rTo.Assign(rFrom.GetBuffer() ? static_cast<const ProxyBLOB *>(&rFrom) : nullptr), (void)0;
  else
    rTo = rFrom;
}

// Stores the value with change handling: nothing when equal; otherwise stored, the object marked
// modified unless the member says otherwise, and the change noted (edit mode) or notified.
template <typename T> void SetWithChange(OzmPluginParameter_c *p, T &rMember, const T &rValue)
{
  if (IsEqualValue(rMember, rValue)) return;
  T oOld;
  CopyValue(oOld, rMember);
  CopyValue(rMember, rValue);
  const OzmSubObjType_c *pDescriptor = p->GetOzmSubObjTypeFromPtr(&rMember);
  if (!pDescriptor || !(pDescriptor->GetFlags() & OZMSUBOBJ_NOT_MODIFYING)) p->SetModified(true);
  if (p->GetEditModeCounter()) {
    p->SetChangedDuringEditMode(true);
    return;
  }
  OzmObj_Hold(p);
  OzmObj_NotifyChange(p, 1);
  if (pDescriptor) p->ReportSubObjChanged(pDescriptor, &rMember, &oOld);
  OzmObj_Unhold(p);
}

template <typename T>
void SetSlot(OzmPluginParameter_c *p, T OzmPluginParameterValues_s::*pSlot, const T &rValue)
{
  CopyValue(p->oShadow.*pSlot, rValue);
  SetWithChange(p, p->oValue.*pSlot, rValue);
}

template <typename E, size_t N>
void SetVector(OzmPluginParameter_c *p, E (OzmPluginParameterValues_s::*pSlot)[N], const E *pValue)
{
  if (!pValue) return;
  E a[N];
  memcpy(a, pValue, sizeof a);
  CopyValue(p->oShadow.*pSlot, a);
  SetWithChange(p, p->oValue.*pSlot, a);
}

template <typename T> bool TakeOver(T &rValue, T &rShadow)
{
  if (IsEqualValue(rValue, rShadow)) return false;
  CopyValue(rShadow, rValue);
  return true;
}

// --- Handlers -------------------------------------------------------------------------------------------

void EndCreateCB(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = dynamic_cast<OzmPluginParameter_c *>(pObj);
  if (!p) return;
  p->rValueMin = p->rValueMax = p->rValueStep = 0;
  p->uFlags = 0;
  p->oValue = OzmPluginParameterValues_s();
  p->oShadow = OzmPluginParameterValues_s();
  p->eType = OzmPluginParameter_GetTypeForObjType(p->GetOzmObjType());
}

void UpdateInternalDataCB(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = dynamic_cast<OzmPluginParameter_c *>(pObj);
  if (!p || !p->TakeOverChangedValues()) return;
  if (p->uFlags & OZMPLUGINPARAMETER_FLAG_NO_CHANGE_EVENT) return;
  OzmObj_c *pParent = static_cast<OzmObj_c *>(p->GetParent());
  if (!pParent) return;
  OzmECPluginParametersChanged_c oContext;
  OzmEC_c::TriggerOnTarget(&oContext, pParent, 1);
}

// Values read from a file become the shadow: reading raises no change event.
void DeSerializeObjectInternalCB(OzmObj_c *pObj, OzmEC_c *)
{
  if (auto *p = dynamic_cast<OzmPluginParameter_c *>(pObj)) p->TakeOverChangedValues();
}

// --- Registration helpers --------------------------------------------------------------------------------

struct Value_s
{
  int32_t nValue;
  const char *szName;
  const char *szDescription;
};
const Value_s c_aTypeValues[] = {
    {14, "Bool", "The parameter is of boolean type"},
    {0, "Int", "The parameter is of integer type"},
    {1, "IntVector2", "The parameter is of 2-component integer vector type"},
    {2, "IntVector3", "The parameter is of 3-component integer vector type"},
    {3, "IntVector4", "The parameter is of 4-component integer vector type"},
    {4, "Float", "The parameter is of floating point type"},
    {5, "FloatVector2", "The parameter is of 2-component floating point vector type"},
    {6, "FloatVector3", "The parameter is of 3-component floating point vector type"},
    {7, "FloatVector4", "The parameter is of 4-component floating point vector type"},
    {8, "Double", "The parameter is of double precision floating point type"},
    {9, "DoubleVector2", "The parameter is of 2-component double precision floating point vector type"},
    {10, "DoubleVector3", "The parameter is of 3-component double precision floating point vector type"},
    {11, "DoubleVector4", "The parameter is of 4-component double precision floating point vector type"},
    {12, "String", "The parameter is of string type"},
    {13, "BLOB", "The parameter is of BLOB type"},
};
OzmEnumValueListOzmObjTypeContext_c g_oTypeEnumContext;

template <int32_t TYPE> uint16_t RegisterKind(const Kind_s &r)
{
  typedef OzmPluginParameterKind_tc<TYPE> K;
  const uint16_t uType = OzmObj_RegisterClass<K, OzmPluginParameter_c>(r.szName, "PluginParameter", r.szName,
                                                                       r.szName, r.szName, "MiscObjects");
  OzmObjType_GetObjType(uType)->SetChangeParent(
      OzmObjType_GetObjType(OzmPluginParameter_c::GetStaticOzmObjType())->GetChangeParent());
  OzmObjType_AddSubObj(r.szName, r.szValueType, (int32_t)(offsetof(OzmPluginParameter_c, oValue) + r.nSlot),
                       "cValue", "Value", "Value", 0, "Behavior", nullptr, nullptr);
  char szAlias[64];
  snprintf(szAlias, sizeof szAlias, "ReadOnly%s", r.szName);
  OzmObjType_AddAlias(r.szName, szAlias);
  return uType;
}

template <int32_t... TYPES> void RegisterKinds(std::integer_sequence<int32_t, TYPES...>)
{
  // In the order of the table; the template argument must match each row's type value.
  auto fn = [](const Kind_s &r, auto nType) {
    if (r.eType == decltype(nType)::value) {
      g_auKindTypes[r.eType] = RegisterKind<decltype(nType)::value>(r);
      g_aisKindType[g_auKindTypes[r.eType]] = true;
    }
  };
  for (const Kind_s &r : c_aKinds)
    (fn(r, std::integral_constant<int32_t, TYPES>()), ...);
}

template <int32_t... TYPES> void UnregisterKinds(std::integer_sequence<int32_t, TYPES...>)
{
  auto fn = [](auto nType) {
    uint16_t *pSlot = OzmObj_tc<OzmPluginParameterKind_tc<decltype(nType)::value>,
                                OzmPluginParameter_c>::GetStaticOzmObjTypeSlot();
    if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 1);
    *pSlot = 0;
  };
  (fn(std::integral_constant<int32_t, TYPES>()), ...);
}

void AddBase(const char *szValueType, size_t nOffset, const char *szName, const char *szDisplay,
             const char *szDescription)
{
  OzmObjType_AddSubObj("PluginParameter", szValueType, (int32_t)nOffset, szName, szDisplay, szDescription, 1,
                       "Behavior", nullptr, nullptr);
}

} // namespace

// --- Object --------------------------------------------------------------------------------------------

void OzmPluginParameter_c::SetBool(bool isValue)
{
  SetSlot(this, &V::isBool, (int32_t)(isValue ? 1 : 0));
}
void OzmPluginParameter_c::SetInt(int32_t nValue)
{
  SetSlot(this, &V::nInt, nValue);
}
void OzmPluginParameter_c::SetIntVector2(const int32_t *p)
{
  SetVector(this, &V::anIntVector2, p);
}
void OzmPluginParameter_c::SetIntVector3(const int32_t *p)
{
  SetVector(this, &V::anIntVector3, p);
}
void OzmPluginParameter_c::SetIntVector4(const int32_t *p)
{
  SetVector(this, &V::anIntVector4, p);
}
void OzmPluginParameter_c::SetFloat(float rValue)
{
  SetSlot(this, &V::rFloat, rValue);
}
void OzmPluginParameter_c::SetFloatVector2(const float *p)
{
  SetVector(this, &V::arFloatVector2, p);
}
void OzmPluginParameter_c::SetFloatVector3(const float *p)
{
  SetVector(this, &V::arFloatVector3, p);
}
void OzmPluginParameter_c::SetFloatVector4(const float *p)
{
  SetVector(this, &V::arFloatVector4, p);
}
void OzmPluginParameter_c::SetDouble(double rValue)
{
  SetSlot(this, &V::rDouble, rValue);
}
void OzmPluginParameter_c::SetDoubleVector2(const double *p)
{
  SetVector(this, &V::arDoubleVector2, p);
}
void OzmPluginParameter_c::SetDoubleVector3(const double *p)
{
  SetVector(this, &V::arDoubleVector3, p);
}
void OzmPluginParameter_c::SetDoubleVector4(const double *p)
{
  SetVector(this, &V::arDoubleVector4, p);
}
void OzmPluginParameter_c::SetString(const char *szValue)
{
  const OzmString_c cValue(szValue);
  SetSlot(this, &V::cString, cValue);
}

void OzmPluginParameter_c::SetBLOB(const ProxyBLOB *pValue)
{
  oValue.cBLOB.Assign(pValue);
  oShadow.cBLOB.Assign(pValue);
}

bool OzmPluginParameter_c::TakeOverChangedValues()
{
  bool isChanged = false;
  isChanged |= TakeOver(oValue.isBool, oShadow.isBool);
  isChanged |= TakeOver(oValue.nInt, oShadow.nInt);
  isChanged |= TakeOver(oValue.anIntVector2, oShadow.anIntVector2);
  isChanged |= TakeOver(oValue.anIntVector3, oShadow.anIntVector3);
  isChanged |= TakeOver(oValue.anIntVector4, oShadow.anIntVector4);
  isChanged |= TakeOver(oValue.rFloat, oShadow.rFloat);
  isChanged |= TakeOver(oValue.arFloatVector2, oShadow.arFloatVector2);
  isChanged |= TakeOver(oValue.arFloatVector3, oShadow.arFloatVector3);
  isChanged |= TakeOver(oValue.arFloatVector4, oShadow.arFloatVector4);
  isChanged |= TakeOver(oValue.rDouble, oShadow.rDouble);
  isChanged |= TakeOver(oValue.arDoubleVector2, oShadow.arDoubleVector2);
  isChanged |= TakeOver(oValue.arDoubleVector3, oShadow.arDoubleVector3);
  isChanged |= TakeOver(oValue.arDoubleVector4, oShadow.arDoubleVector4);
  isChanged |= TakeOver(oValue.cString, oShadow.cString);
  isChanged |= TakeOver(oValue.cBLOB, oShadow.cBLOB);
  return isChanged;
}

// --- Rows ------------------------------------------------------------------------------------------------

OzmPluginParameter_c *OzmPluginParameter_FindByName(const OzmStrongObjRefContainer_c *pContainer,
                                                    const char *szName)
{
  if (!pContainer || !szName) return nullptr;
  for (int32_t i = 0; i < pContainer->GetNumObjs(); ++i) {
    OzmObj_c *pObj = pContainer->GetObjAt(i);
    if (!pObj || !g_aisKindType[pObj->GetOzmObjType()]) continue;
    auto *p = static_cast<OzmPluginParameter_c *>(pObj);
    if (strcmp(p->cName.GetNonNullBuffer(), szName) == 0) return p;
  }
  return nullptr;
}

OzmPluginParameter_c *OzmPluginParameter_CreateFromDescriptor(OzmStrongObjRefContainer_c *pContainer,
                                                              const PluginParameterDescriptor &rRow)
{
  if (rRow.eType < 0 || rRow.eType >= c_nKinds) {
    OzmLog_c::Message(2, "Kavra", "Unknown plugin parameter type %d: the parameter is refused\n", rRow.eType);
    return nullptr;
  }
  if (!rRow.szName || !*rRow.szName) {
    OzmLog_c::Message(2, "Kavra", "A plugin parameter without a name is refused\n");
    return nullptr;
  }
  const uint16_t uKind = g_auKindTypes[rRow.eType];
  if (!pContainer || !pContainer->GetOwnerObj() || !uKind) return nullptr;

  auto fnRefresh = [&](OzmPluginParameter_c *p) {
    p->SetVisibleName(rRow.szDisplayName);
    p->SetComment(rRow.szDescription);
    p->uFlags = rRow.uFlags;
    p->rValueMin = rRow.rValueMin;
    p->rValueMax = rRow.rValueMax;
    p->rValueStep = rRow.rValueStep;
  };
  if (OzmPluginParameter_c *p = OzmPluginParameter_FindByName(pContainer, rRow.szName)) {
    if (OzmObjType_IsKindOf(p->GetOzmObjType(), uKind)) {
      fnRefresh(p);
      return p;
    }
    OzmObj_DeleteOzmObj(p, 1);
  }
  auto *p = dynamic_cast<OzmPluginParameter_c *>(
      OzmObj_Create(pContainer->GetOwnerObj(), uKind, {.pContainer = pContainer}));
  if (!p) return nullptr;
  p->SetName(rRow.szName);
  fnRefresh(p);
  const PluginParameterDescriptor::Default_u &d = rRow.oDefault;
  switch (rRow.eType) {
  case PARAMETER_BOOL:
    p->SetBool(d.isBool != 0);
    break;
  case PARAMETER_INT:
    p->SetInt(d.anInt[0]);
    break;
  case PARAMETER_INT_VECTOR2:
    p->SetIntVector2(d.anInt);
    break;
  case PARAMETER_INT_VECTOR3:
    p->SetIntVector3(d.anInt);
    break;
  case PARAMETER_INT_VECTOR4:
    p->SetIntVector4(d.anInt);
    break;
  case PARAMETER_FLOAT:
    p->SetFloat(d.arFloat[0]);
    break;
  case PARAMETER_FLOAT_VECTOR2:
    p->SetFloatVector2(d.arFloat);
    break;
  case PARAMETER_FLOAT_VECTOR3:
    p->SetFloatVector3(d.arFloat);
    break;
  case PARAMETER_FLOAT_VECTOR4:
    p->SetFloatVector4(d.arFloat);
    break;
  case PARAMETER_DOUBLE:
    p->SetDouble(d.arDouble[0]);
    break;
  case PARAMETER_DOUBLE_VECTOR2:
    p->SetDoubleVector2(d.arDouble);
    break;
  case PARAMETER_DOUBLE_VECTOR3:
    p->SetDoubleVector3(d.arDouble);
    break;
  case PARAMETER_DOUBLE_VECTOR4:
    p->SetDoubleVector4(d.arDouble);
    break;
  case PARAMETER_STRING:
    p->SetString(d.szString);
    break;
  default: // a BLOB has no default
    break;
  }
  return p;
}

void OzmPluginParameter_CreateAllFromFactory(PluginFactory *pFactory, OzmStrongObjRefContainer_c *pContainer)
{
  if (!pFactory) return;
  // A table without its end row would run on for ever.
  for (int32_t i = 0; i < 4096; ++i) {
    PluginParameterDescriptor oRow{};
    oRow.eType = PARAMETER_END;
    if (!pFactory->GetParameterDescriptor(&oRow, i) || oRow.eType == PARAMETER_END) return;
    OzmPluginParameter_CreateFromDescriptor(pContainer, oRow);
  }
  OzmLog_c::Message(2, "Kavra", "The parameter table of plugin %s has no end row\n",
                    pFactory->szInternalName ? pFactory->szInternalName : "");
}

int32_t OzmPluginParameter_GetTypeForObjType(uint16_t uTypeID)
{
  for (int32_t i = 0; i < c_nKinds; ++i)
    if (uTypeID && g_auKindTypes[i] == uTypeID) return i;
  return 0;
}

uint16_t OzmPluginParameter_GetKindTypeID(int32_t eType)
{
  return eType >= 0 && eType < c_nKinds ? g_auKindTypes[eType] : 0;
}

void OzmPluginParameter_RegisterParameterList(const char *szTypeName, int32_t nOffset)
{
  g_oListContext.uRequiredObjType = OzmPluginParameter_c::GetStaticOzmObjType();
  OzmObjType_AddSubObj(
      szTypeName, "OzmStrongObjRefGrowingList", nOffset, "lpcPluginParameters", "Plugin parameters",
      "This parameter is a list containing the parameters (name/value pairs) that the current "
      "plugin uses",
      0x129, "Bookkeeping", &g_oListContext, nullptr);
}

void OzmPluginParameter_RegisterTypes()
{
  OzmECPluginParametersChanged_c::RegisterClass("PluginParametersChanged", "");

  if (g_oTypeEnumContext.cValueList.GetCount() == 0)
    for (const Value_s &r : c_aTypeValues)
      g_oTypeEnumContext.AddEnumValue(nullptr, r.nValue, r.szName, r.szName, r.szDescription, 0, nullptr);
  const uint16_t uEnum = OzmObjType_Register(
      "PluginParameterType", "OzmEnum32", 4, "Plugin parameter type", "Plugin parameter type",
      "This enumerator lists the available plugin parameter types", "", &g_oTypeEnumContext);
  if (const uint16_t uEvent = OzmECGetEnumList_c::GetEventType())
    OzmObjType_SetTypeEventHandlerByID(uEnum, uEvent, &OzmEnum_OnGetEnumList);

  typedef OzmPluginParameter_c P;
  const uint16_t uBase =
      OzmObj_RegisterClass<P, OzmNamedObj_c>("PluginParameter", "OzmNamedObject", "PluginParameter",
                                             "PluginParameter", "PluginParameter", "Abstract");
  OzmObjType_GetObjType(uBase)->SetChangeParent(
      OzmObjType_GetObjType(OzmNamedObj_GetTypeID())->GetChangeParent());
  AddBase("OzmString", offsetof(P, cVisibleName), "cVisibleName", "Visible name",
          "This property is the visible name of the parameter, i.e. the one which is shown in the user "
          "interface");
  AddBase("OzmString", offsetof(P, cComment), "cComment", "Comment",
          "This property is a comment string describing the parameter");
  AddBase("R64", offsetof(P, rValueMin), "rValueMin", "Minimum value",
          "This parameter reports the minimum allowed value (only relevant for numerical types)");
  AddBase("R64", offsetof(P, rValueMax), "rValueMax", "Maximum value",
          "This parameter reports the maximum allowed value (only relevant for numerical types)");
  AddBase("R64", offsetof(P, rValueStep), "rValueStep", "Value step",
          "This parameter reports the value step (only relevant for numerical types)");
  AddBase("PluginParameterType", offsetof(P, eType), "Type", "Type",
          "This property reports what type the plugin parameter has.");
  AddBase("N32", offsetof(P, uFlags), "nFlags", "Flags",
          "This property is the specific flags on this parameter");
  OzmObjType_SetEventHandlerByID(uBase, OzmECEndCreate_c::GetEventType(), &EndCreateCB);
  OzmObjType_SetEventHandlerByID(uBase, OzmECUpdateInternalData_c::GetEventType(), &UpdateInternalDataCB);
  if (const uint16_t uRead = OzmEventType_FindIDByName("DeSerializeObjectInternal", 1))
    OzmObjType_SetEventHandlerByID(uBase, uRead, &DeSerializeObjectInternalCB);

  RegisterKinds(std::make_integer_sequence<int32_t, c_nKinds>());
}

void OzmPluginParameter_UnregisterTypes()
{
  UnregisterKinds(std::make_integer_sequence<int32_t, c_nKinds>());
  for (uint16_t &u : g_auKindTypes) {
    g_aisKindType[u] = false;
    u = 0;
  }
  uint16_t *pSlot = OzmPluginParameter_c::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 1);
  *pSlot = 0;
  g_oListContext.uRequiredObjType = 0;
  if (OzmObjType_FindIDByName("PluginParameterType", 1))
    OzmObjType_UnregisterByName("PluginParameterType", 0);
  OzmECPluginParametersChanged_c::UnregisterClass();
}
