#pragma once
// Typed member setters with notification, and the publication of a property's value ranges through them.
//
// Every setter keeps the contract of the scene object's 32-bit and 64-bit setters: a value equal in every
// component changes nothing and answers true (integers compare bitwise, floating-point components as
// numbers, so a NaN never equals anything). Otherwise the value is stored and, with isNotify, the object's
// update step runs (the edit-mode one in edit mode); with isCheck an error message that the step leaves
// restores the old value, goes to the log at level 4 and answers false. Then the object is marked modified
// (unless the descriptor has flag 0x200), and in edit mode marked changed, otherwise "NotifyChange" runs
// and the member change is reported. Signed and unsigned values of one width share a setter.
//
// The setters serve any scene object (named objects among them); pMember points into the object and holds
// N values.

#include <cstdint>

#include "2_SceneObjects/OzmSceneObj.h"

class OzmSubObjType_c;

template <typename T, int N>
bool OzmNamedObj_SetSubObjWithNotify_tc(OzmSceneObj_c *pObj, const OzmSubObjType_c *pDescriptor, T *pMember,
                                        const T *pNewValue, bool isNotify, bool isCheck);

#define OZM_TYPED_SETTER(NAME, TYPE, COUNT)                                                                  \
  inline bool OzmNamedObj_Set##NAME##SubObjWithNotify(OzmSceneObj_c *pObj,                                   \
                                                      const OzmSubObjType_c *pDescriptor, TYPE *pMember,     \
                                                      const TYPE *pNewValue, bool isNotify, bool isCheck)    \
  {                                                                                                          \
    return OzmNamedObj_SetSubObjWithNotify_tc<TYPE, COUNT>(pObj, pDescriptor, pMember, pNewValue, isNotify,  \
                                                           isCheck);                                         \
  }
OZM_TYPED_SETTER(ByteVector2, int8_t, 2)
OZM_TYPED_SETTER(ShortVector2, int16_t, 2)
OZM_TYPED_SETTER(IntVector2, int32_t, 2)
OZM_TYPED_SETTER(FloatVector2, float, 2)
OZM_TYPED_SETTER(DoubleVector2, double, 2)
OZM_TYPED_SETTER(LongVector2, int64_t, 2)
OZM_TYPED_SETTER(ByteVector3, int8_t, 3)
OZM_TYPED_SETTER(ShortVector3, int16_t, 3)
OZM_TYPED_SETTER(IntVector3, int32_t, 3)
OZM_TYPED_SETTER(FloatVector3, float, 3)
OZM_TYPED_SETTER(DoubleVector3, double, 3)
OZM_TYPED_SETTER(LongVector3, int64_t, 3)
OZM_TYPED_SETTER(ByteVector4, int8_t, 4)
OZM_TYPED_SETTER(ShortVector4, int16_t, 4)
OZM_TYPED_SETTER(IntVector4, int32_t, 4)
OZM_TYPED_SETTER(FloatVector4, float, 4)
OZM_TYPED_SETTER(DoubleVector4, double, 4)
OZM_TYPED_SETTER(LongVector4, int64_t, 4)
#undef OZM_TYPED_SETTER

// The one-value setters.
inline bool OzmNamedObj_SetByteSubObjWithNotify(OzmSceneObj_c *pObj, const OzmSubObjType_c *pDescriptor,
                                                int8_t *pMember, int8_t nNewValue, bool isNotify,
                                                bool isCheck)
{
  return OzmNamedObj_SetSubObjWithNotify_tc<int8_t, 1>(pObj, pDescriptor, pMember, &nNewValue, isNotify,
                                                       isCheck);
}
inline bool OzmNamedObj_SetShortSubObjWithNotify(OzmSceneObj_c *pObj, const OzmSubObjType_c *pDescriptor,
                                                 int16_t *pMember, int16_t nNewValue, bool isNotify,
                                                 bool isCheck)
{
  return OzmNamedObj_SetSubObjWithNotify_tc<int16_t, 1>(pObj, pDescriptor, pMember, &nNewValue, isNotify,
                                                        isCheck);
}
inline bool OzmNamedObj_SetDoubleSubObjWithNotify(OzmSceneObj_c *pObj, const OzmSubObjType_c *pDescriptor,
                                                  double *pMember, double rNewValue, bool isNotify,
                                                  bool isCheck)
{
  return OzmNamedObj_SetSubObjWithNotify_tc<double, 1>(pObj, pDescriptor, pMember, &rNewValue, isNotify,
                                                       isCheck);
}

// True when the three doubles of a equal those of b as numbers (a NaN never equals anything).
bool OzmDoubleVector3_Equal(const double *a, const double *b);
