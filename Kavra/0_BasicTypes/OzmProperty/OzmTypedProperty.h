#pragma once
// The typed property kinds: a fixed class tree under OzmProperty_c of four channel bases (one to four
// components), four numeric channel bases and 22 leaf kinds, one per supported pair of element type and
// component count. A kind only fixes how the values are published (the value types of "cData", of the
// undefined value and of the range members); the objects made at run time are subclasses of the leaf
// kinds, which give their pair to SetInputBlockAndFormat.
//
// Every class is one instance of OzmPropertyKind_tc; its registration data lives in one table
// (OzmTypedProperty_GetKinds).

#include <cstdint>

#include "0_BasicTypes/OzmProperty/OzmProperty.h"

// The kinds in the order of their registration.
enum OzmPropertyKind_e : int32_t
{
  eOzmPropertyKindScalar,
  eOzmPropertyKindVector2,
  eOzmPropertyKindVector3,
  eOzmPropertyKindVector4,
  eOzmPropertyKindNumericScalar,
  eOzmPropertyKindNumericVector2,
  eOzmPropertyKindNumericVector3,
  eOzmPropertyKindNumericVector4,
  eOzmPropertyKindSByteScalar,
  eOzmPropertyKindByteScalar,
  eOzmPropertyKindShortScalar,
  eOzmPropertyKindUShortScalar,
  eOzmPropertyKindIntScalar,
  eOzmPropertyKindUIntScalar,
  eOzmPropertyKindLongScalar,
  eOzmPropertyKindULongScalar,
  eOzmPropertyKindFloatScalar,
  eOzmPropertyKindDoubleScalar,
  eOzmPropertyKindBoolScalar,
  eOzmPropertyKindIntVector2,
  eOzmPropertyKindFloatVector2,
  eOzmPropertyKindDoubleVector2,
  eOzmPropertyKindByteVector3,
  eOzmPropertyKindIntVector3,
  eOzmPropertyKindFloatVector3,
  eOzmPropertyKindDoubleVector3,
  eOzmPropertyKindByteVector4,
  eOzmPropertyKindIntVector4,
  eOzmPropertyKindFloatVector4,
  eOzmPropertyKindDoubleVector4,
  eOzmPropertyKindCount,
};
inline constexpr int32_t kOzmPropertyFirstLeafKind = eOzmPropertyKindSByteScalar;
inline constexpr int32_t kOzmPropertyLeafKindCount = eOzmPropertyKindCount - kOzmPropertyFirstLeafKind;

// Registration data of one kind. Leaf kinds carry their element type and component count and the names of
// their typed members; the bases leave them empty (element type eOzmPropertyTypeMissing).
struct OzmPropertyKind_s
{
  const char *szType;
  const char *szBaseType;
  const char *szDisplayName;
  const char *szPluralDisplayName;
  const char *szDescriptionWords;
  int32_t eElementType;
  int32_t nComponents;
  const char *szDataValueType; // "cData"
  const char *szDataDisplayName;
  const char *szDataWords;
  const char *szNoValueName; // "nNoValue" or "rNoValue"; null for Bool
  const char *szNoValueType;
  const char *szMinName; // null for Bool
  const char *szMaxName;
  const char *szRangeType;
};
const OzmPropertyKind_s *OzmTypedProperty_GetKinds(); // eOzmPropertyKindCount rows

// One class per kind. The constructor runs OzmProperty_c's and sets the registered type at each level.
template <int32_t KIND, typename BASE>
class OzmPropertyKind_tc : public OzmObj_tc<OzmPropertyKind_tc<KIND, BASE>, BASE>
{
public:
  static constexpr int32_t c_eKind = KIND;
  typedef BASE Base_t;
};

typedef OzmPropertyKind_tc<eOzmPropertyKindScalar, OzmProperty_c> OzmScalarProperty_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindVector2, OzmProperty_c> OzmVector2Property_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindVector3, OzmProperty_c> OzmVector3Property_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindVector4, OzmProperty_c> OzmVector4Property_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindNumericScalar, OzmScalarProperty_c> OzmNumericScalarProperty_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindNumericVector2, OzmVector2Property_c> OzmNumericVector2Property_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindNumericVector3, OzmVector3Property_c> OzmNumericVector3Property_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindNumericVector4, OzmVector4Property_c> OzmNumericVector4Property_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindSByteScalar, OzmNumericScalarProperty_c> OzmSByteScalarProperty_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindByteScalar, OzmNumericScalarProperty_c> OzmByteScalarProperty_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindShortScalar, OzmNumericScalarProperty_c> OzmShortScalarProperty_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindUShortScalar, OzmNumericScalarProperty_c>
    OzmUShortScalarProperty_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindIntScalar, OzmNumericScalarProperty_c> OzmIntScalarProperty_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindUIntScalar, OzmNumericScalarProperty_c> OzmUIntScalarProperty_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindLongScalar, OzmNumericScalarProperty_c> OzmLongScalarProperty_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindULongScalar, OzmNumericScalarProperty_c> OzmULongScalarProperty_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindFloatScalar, OzmNumericScalarProperty_c> OzmFloatScalarProperty_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindDoubleScalar, OzmNumericScalarProperty_c>
    OzmDoubleScalarProperty_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindBoolScalar, OzmScalarProperty_c> OzmBoolScalarProperty_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindIntVector2, OzmNumericVector2Property_c> OzmIntVector2Property_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindFloatVector2, OzmNumericVector2Property_c>
    OzmFloatVector2Property_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindDoubleVector2, OzmNumericVector2Property_c>
    OzmDoubleVector2Property_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindByteVector3, OzmNumericVector3Property_c> OzmByteVector3Property_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindIntVector3, OzmNumericVector3Property_c> OzmIntVector3Property_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindFloatVector3, OzmNumericVector3Property_c>
    OzmFloatVector3Property_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindDoubleVector3, OzmNumericVector3Property_c>
    OzmDoubleVector3Property_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindByteVector4, OzmNumericVector4Property_c> OzmByteVector4Property_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindIntVector4, OzmNumericVector4Property_c> OzmIntVector4Property_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindFloatVector4, OzmNumericVector4Property_c>
    OzmFloatVector4Property_c;
typedef OzmPropertyKind_tc<eOzmPropertyKindDoubleVector4, OzmNumericVector4Property_c>
    OzmDoubleVector4Property_c;

// The registered type id of a kind (0 while not registered).
uint16_t OzmTypedProperty_GetTypeID(int32_t eKind);

// Called by the property's registration: the thirty types, then the per-kind members in their fixed order
// and the members of the numeric bases. Unregistration: the 22 leaf kinds, the numeric bases, the channel
// bases, each by itself.
void OzmTypedProperty_RegisterTypes();
void OzmTypedProperty_UnregisterTypes();
