#include "0_BasicTypes/OzmProperty/OzmPropertyValueRange.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "0_BasicTypes/OzmProperty/OzmProperty.h"
#include "2_Misc/OzmLog.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjType.h"

template <typename T, int N>
bool OzmNamedObj_SetSubObjWithNotify_tc(OzmSceneObj_c *pObj, const OzmSubObjType_c *pDescriptor, T *pMember,
                                        const T *pNewValue, bool isNotify, bool isCheck)
{
  if (!pObj || !pMember) return false;
  bool isEqual = true;
  for (int i = 0; i < N; ++i)
    isEqual = isEqual && pMember[i] == pNewValue[i]; // floats numerically: a NaN never equals
  if (isEqual) return true;
  T aOld[N];
  memcpy(aOld, pMember, sizeof(aOld));
  memcpy(pMember, pNewValue, sizeof(aOld));

  // Handlers may delete the object: its memory is held until the end.
  OzmObj_Hold(pObj);
  const auto IsDeleting = [pObj] { return (pObj->uFlags & OZMOBJ_DELETING) != 0; };
  if (isNotify) {
    if (isCheck) OzmObj_ClearErrorMessage();
    if (pObj->GetEditModeCounter())
      OzmObj_UpdateInternalDataWhileEditMode(pObj);
    else {
      OzmReusableEC_tc<OzmECUpdateInternalData_c> oContext;
      OzmObj_UpdateInternalData(pObj, oContext.Get());
    }
    if (IsDeleting()) {
      OzmObj_Unhold(pObj);
      return false;
    }
    if (isCheck) {
      if (const char *szError = OzmObj_GetErrorMessage()) {
        memcpy(pMember, aOld, sizeof(aOld));
        OzmLog_c::Message(4, "Kavra", "%s\n", szError);
        OzmObj_Unhold(pObj);
        return false;
      }
    }
  }
  if (!pDescriptor || !(pDescriptor->GetFlags() & OZMSUBOBJ_NOT_MODIFYING)) pObj->SetModified(true);
  if (pObj->GetEditModeCounter())
    pObj->SetChangedDuringEditMode(true);
  else {
    OzmObj_NotifyChange(pObj, 1);
    if (!IsDeleting()) pObj->ReportSubObjChanged(pDescriptor, pMember, aOld);
  }
  OzmObj_Unhold(pObj);
  return true;
}

#define OZM_INSTANTIATE(TYPE)                                                                                \
  template bool OzmNamedObj_SetSubObjWithNotify_tc<TYPE, 1>(OzmSceneObj_c *, const OzmSubObjType_c *,        \
                                                            TYPE *, const TYPE *, bool, bool);               \
  template bool OzmNamedObj_SetSubObjWithNotify_tc<TYPE, 2>(OzmSceneObj_c *, const OzmSubObjType_c *,        \
                                                            TYPE *, const TYPE *, bool, bool);               \
  template bool OzmNamedObj_SetSubObjWithNotify_tc<TYPE, 3>(OzmSceneObj_c *, const OzmSubObjType_c *,        \
                                                            TYPE *, const TYPE *, bool, bool);               \
  template bool OzmNamedObj_SetSubObjWithNotify_tc<TYPE, 4>(OzmSceneObj_c *, const OzmSubObjType_c *,        \
                                                            TYPE *, const TYPE *, bool, bool);
OZM_INSTANTIATE(int8_t)
OZM_INSTANTIATE(int16_t)
OZM_INSTANTIATE(int32_t)
OZM_INSTANTIATE(int64_t)
OZM_INSTANTIATE(float)
OZM_INSTANTIATE(double)
#undef OZM_INSTANTIATE

bool OzmDoubleVector3_Equal(const double *a, const double *b)
{
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

namespace {

typedef OzmPropertyDataValueRanges_s R_s;

// The signed type of a width: the setters of one width serve signed and unsigned values.
template <size_t BYTES> struct SignedOfWidth_s;
template <> struct SignedOfWidth_s<1>
{
  typedef int8_t T;
};
template <> struct SignedOfWidth_s<2>
{
  typedef int16_t T;
};
template <> struct SignedOfWidth_s<4>
{
  typedef int32_t T;
};
template <> struct SignedOfWidth_s<8>
{
  typedef int64_t T;
};

// One typed range member of c components, through the setter of its width and count (no check).
template <typename T> void SetRangeMember(OzmProperty_c *p, T *pMember, const T *pValues, int32_t nComponents)
{
  const OzmSubObjType_c *pDescriptor = p->GetOzmSubObjTypeFromPtr(pMember);
  if constexpr (std::is_same_v<T, float>) {
    if (nComponents == 1) {
      p->SetFloatSubObjWithNotify(pDescriptor, pMember, pValues[0], true, false);
      return;
    }
  }
  typedef std::conditional_t<std::is_floating_point_v<T>, T, typename SignedOfWidth_s<sizeof(T)>::T> S;
  S *pS = reinterpret_cast<S *>(pMember);
  const S *pV = reinterpret_cast<const S *>(pValues);
  if constexpr (std::is_same_v<S, int32_t>) {
    if (nComponents == 1) {
      p->SetInt32SubObjWithNotify(pDescriptor, pS, pV[0], true, false);
      return;
    }
  } else if constexpr (std::is_same_v<S, int64_t>) {
    if (nComponents == 1) {
      p->SetInt64SubObjWithNotify(pDescriptor, pS, pV[0], true, false);
      return;
    }
  }
  switch (nComponents) {
  case 1:
    OzmNamedObj_SetSubObjWithNotify_tc<S, 1>(p, pDescriptor, pS, pV, true, false);
    break;
  case 2:
    OzmNamedObj_SetSubObjWithNotify_tc<S, 2>(p, pDescriptor, pS, pV, true, false);
    break;
  case 3:
    OzmNamedObj_SetSubObjWithNotify_tc<S, 3>(p, pDescriptor, pS, pV, true, false);
    break;
  default:
    OzmNamedObj_SetSubObjWithNotify_tc<S, 4>(p, pDescriptor, pS, pV, true, false);
    break;
  }
}

template <typename T, size_t N>
void PublishTyped(OzmProperty_c *p, T (R_s::*pField)[N], const R_s &rFrom, int32_t nComponents)
{
  R_s *pRanges = reinterpret_cast<R_s *>(p->RecordField(OzmPropertyData_c::GetLayout().nValueRanges));
  SetRangeMember<T>(p, (pRanges->*pField), (rFrom.*pField), nComponents);
}

void Publish(OzmProperty_c *p, const R_s &rFrom, int32_t nComponents, bool isMaximum)
{
  if (nComponents < 1 || nComponents > 4) return;
  p->isPublishingRanges = 1;
  switch (p->cPropertyData.GetType()) {
  case eOzmPropertyTypeUInt8:
    PublishTyped(p, isMaximum ? &R_s::auMaxU8 : &R_s::auMinU8, rFrom, nComponents);
    break;
  case eOzmPropertyTypeUInt16:
    PublishTyped(p, isMaximum ? &R_s::auMaxU16 : &R_s::auMinU16, rFrom, nComponents);
    break;
  case eOzmPropertyTypeUInt32:
    PublishTyped(p, isMaximum ? &R_s::auMaxU32 : &R_s::auMinU32, rFrom, nComponents);
    break;
  case eOzmPropertyTypeUInt64:
    PublishTyped(p, isMaximum ? &R_s::auMaxU64 : &R_s::auMinU64, rFrom, nComponents);
    break;
  case eOzmPropertyTypeInt8:
    PublishTyped(p, isMaximum ? &R_s::anMaxN8 : &R_s::anMinN8, rFrom, nComponents);
    break;
  case eOzmPropertyTypeInt16:
    PublishTyped(p, isMaximum ? &R_s::anMaxN16 : &R_s::anMinN16, rFrom, nComponents);
    break;
  case eOzmPropertyTypeInt32:
    PublishTyped(p, isMaximum ? &R_s::anMaxN32 : &R_s::anMinN32, rFrom, nComponents);
    break;
  case eOzmPropertyTypeInt64:
    PublishTyped(p, isMaximum ? &R_s::aiMaxN64 : &R_s::aiMinN64, rFrom, nComponents);
    break;
  case eOzmPropertyTypeFloat:
    PublishTyped(p, isMaximum ? &R_s::arMaxR32 : &R_s::arMinR32, rFrom, nComponents);
    break;
  case eOzmPropertyTypeDouble:
    PublishTyped(p, isMaximum ? &R_s::arMaxR64 : &R_s::arMinR64, rFrom, nComponents);
    break;
  default:
    break;
  }
  PublishTyped(p, isMaximum ? &R_s::arMax : &R_s::arMin, rFrom, nComponents);
  p->isPublishingRanges = 0;
}

} // namespace

void OzmProperty_c::PublishActualMinValues(const OzmPropertyDataValueRanges_s &rRanges, int32_t nComponents)
{
  Publish(this, rRanges, nComponents, false);
}

void OzmProperty_c::PublishActualMaxValues(const OzmPropertyDataValueRanges_s &rRanges, int32_t nComponents)
{
  Publish(this, rRanges, nComponents, true);
}

bool OzmProperty_c::UpdateActualValueRanges()
{
  if (cPropertyData.IsValueRangesValid()) return false;
  const OzmPropertyDataValueRanges_s oKept = cPropertyData.GetValueRanges();
  if (!cPropertyData.UpdateValueRanges()) return false;
  const OzmPropertyDataValueRanges_s oComputed = cPropertyData.GetValueRanges();
  // Each member holds its old value again, so that the setters see and announce the change.
  cPropertyData.SetValueRanges(oKept);
  if (cPropertyData.GetType() != eOzmPropertyTypeBool) {
    PublishActualMinValues(oComputed, cPropertyData.GetComponentCount());
    PublishActualMaxValues(oComputed, cPropertyData.GetComponentCount());
  }
  cPropertyData.SetValueRanges(oComputed);
  OzmObj_UpdateInternalData(this, nullptr);
  return true;
}

void OzmProperty_c::SetActualValueRanges(const OzmPropertyDataValueRanges_s &rRanges)
{
  if (cPropertyData.GetType() != eOzmPropertyTypeBool) {
    PublishActualMinValues(rRanges, cPropertyData.GetComponentCount());
    PublishActualMaxValues(rRanges, cPropertyData.GetComponentCount());
  }
  cPropertyData.SetValueRanges(rRanges);
}
