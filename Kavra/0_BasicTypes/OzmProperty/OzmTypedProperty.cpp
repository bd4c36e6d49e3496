#include "0_BasicTypes/OzmProperty/OzmTypedProperty.h"

#include <cstddef>
#include <string>
#include <tuple>
#include <utility>

#include "2_Misc/OzmDebug.h"
#include "4_ObjectModel/OzmObjType.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

constexpr int32_t eMissing = eOzmPropertyTypeMissing;

// clang-format off
const OzmPropertyKind_s c_aKinds[eOzmPropertyKindCount] = {
    {"OzmScalarProperty", "OzmProperty", "Scalar property", "Scalar properties", "single-channel", eMissing, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"OzmVector2Property", "OzmProperty", "Two-channel property", "Two-channel properties", "two-channel", eMissing, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"OzmVector3Property", "OzmProperty", "Three-channel property", "Three-channel properties", "three-channel", eMissing, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"OzmVector4Property", "OzmProperty", "Four-channel property", "Four-channel properties", "four-channel", eMissing, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"OzmNumericScalarProperty", "OzmScalarProperty", "Numeric scalar property", "Numeric scalar properties", "numeric, single-channel", eMissing, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"OzmNumericVector2Property", "OzmVector2Property", "Numeric two-channel property", "Numeric two-channel properties", "numeric, two-channel", eMissing, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"OzmNumericVector3Property", "OzmVector3Property", "Numeric three-channel property", "Numeric three-channel properties", "numeric, three-channel", eMissing, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"OzmNumericVector4Property", "OzmVector4Property", "Numeric four-channel property", "Numeric four-channel properties", "numeric, four-channel", eMissing, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"OzmSByteScalarProperty", "OzmNumericScalarProperty", "Signed byte scalar property", "Signed byte scalar properties", "signed byte (8-bit) single channel", eOzmPropertyTypeInt8, 1, "OzmGrowingListBLOBN8", "Signed scalar byte data", "signed byte (8-bit)", "nNoValue", "N8", "nActualMinValue", "nActualMaxValue", "N8"},
    {"OzmByteScalarProperty", "OzmNumericScalarProperty", "Byte scalar property", "Byte scalar properties", "unsigned byte (8-bit) single channel", eOzmPropertyTypeUInt8, 1, "OzmGrowingListBLOBU8", "Unsigned scalar byte data", "unsigned byte (8-bit)", "nNoValue", "U8", "uActualMinValue", "uActualMaxValue", "U8"},
    {"OzmShortScalarProperty", "OzmNumericScalarProperty", "Short scalar property", "Short scalar properties", "short (16-bit) integer single channel", eOzmPropertyTypeInt16, 1, "OzmGrowingListBLOBN16", "Signed scalar short int data", "signed short (16-bit) integer", "nNoValue", "N16", "nActualMinValue", "nActualMaxValue", "N16"},
    {"OzmUShortScalarProperty", "OzmNumericScalarProperty", "Unsigned short scalar property", "Unsigned short scalar properties", "unsigned short (16-bit) integer single channel", eOzmPropertyTypeUInt16, 1, "OzmGrowingListBLOBU16", "Unsigned scalar short int data", "unsigned short (16-bit) integer", "nNoValue", "U16", "uActualMinValue", "uActualMaxValue", "U16"},
    {"OzmIntScalarProperty", "OzmNumericScalarProperty", "Int scalar property", "Int scalar properties", "32-bit integer single channel", eOzmPropertyTypeInt32, 1, "OzmGrowingListBLOBN32", "Signed scalar integer data", "signed 32-bit integer", "nNoValue", "N32", "nActualMinValue", "nActualMaxValue", "N32"},
    {"OzmUIntScalarProperty", "OzmNumericScalarProperty", "Unsigned int scalar property", "Unsigned int scalar properties", "unsigned 32-bit integer single channel", eOzmPropertyTypeUInt32, 1, "OzmGrowingListBLOBU32", "Unsigned scalar integer data", "unsigned 32-bit integer", "nNoValue", "U32", "uActualMinValue", "uActualMaxValue", "U32"},
    {"OzmLongScalarProperty", "OzmNumericScalarProperty", "Long scalar property", "Long scalar properties", "long (64-bit) integer single channel", eOzmPropertyTypeInt64, 1, "OzmGrowingListBLOBN64", "Signed scalar long integer data", "signed long (64-bit) integer", "nNoValue", "N64", "nActualMinValue", "nActualMaxValue", "N64"},
    {"OzmULongScalarProperty", "OzmNumericScalarProperty", "Unsigned long scalar property", "Unsigned long scalar properties", "Unsigned long (64-bit) integer single channel", eOzmPropertyTypeUInt64, 1, "OzmGrowingListBLOBU64", "Unsigned scalar long integer data", "unsigned long (64-bit) integer", "nNoValue", "U64", "uActualMinValue", "uActualMaxValue", "U64"},
    {"OzmFloatScalarProperty", "OzmNumericScalarProperty", "Float scalar property", "Float scalar properties", "single precision (32-bit) float single channel", eOzmPropertyTypeFloat, 1, "OzmGrowingListBLOBR32", "Float scalar data", "single-precision (32-bit) floating point", "rNoValue", "R32", "rActualMinValue", "rActualMaxValue", "R32"},
    {"OzmDoubleScalarProperty", "OzmNumericScalarProperty", "Double scalar property", "Double scalar properties", "double precision (64-bit) float single channel", eOzmPropertyTypeDouble, 1, "OzmGrowingListBLOBR64", "Double scalar data", "double-precision (64-bit) floating point", "rNoValue", "R64", "rActualMinValue", "rActualMaxValue", "R64"},
    {"OzmBoolScalarProperty", "OzmScalarProperty", "Boolean scalar property", "Boolean scalar properties", "boolean single channel", eOzmPropertyTypeBool, 1, "OzmGrowingListBLOBBOOL", "Boolean scalar data", "boolean (1-bit)", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"OzmIntVector2Property", "OzmNumericVector2Property", "Int two-channel property", "Int two-channel properties", "32-bit integer two-channel", eOzmPropertyTypeInt32, 2, "OzmGrowingListBLOBN32x2", "Signed two-component integer data", "signed 32-bit integer", "nNoValue", "N32", "nActualMinValue", "nActualMaxValue", "N32x2"},
    {"OzmFloatVector2Property", "OzmNumericVector2Property", "Float two-channel property", "Float two-channel properties", "single precision (32-bit) float two-channel", eOzmPropertyTypeFloat, 2, "OzmGrowingListBLOBR32x2", "Float two-component data", "single-precision (32-bit) floating point", "rNoValue", "R32", "rActualMinValue", "rActualMaxValue", "R32x2"},
    {"OzmDoubleVector2Property", "OzmNumericVector2Property", "Double two-channel property", "Double two-channel properties", "double precision (64-bit) float two-channel", eOzmPropertyTypeDouble, 2, "OzmGrowingListBLOBR64x2", "Double two-component data", "double-precision (64-bit) floating point", "rNoValue", "R64", "rActualMinValue", "rActualMaxValue", "R64x2"},
    {"OzmByteVector3Property", "OzmNumericVector3Property", "Byte three-channel property", "Byte three-channel properties", "unsigned byte (8-bit) three-channel", eOzmPropertyTypeUInt8, 3, "OzmGrowingListBLOBU8x3", "Unsigned three-component byte data", "unsigned byte (8-bit)", "nNoValue", "U8", "uActualMinValue", "uActualMaxValue", "U8x3"},
    {"OzmIntVector3Property", "OzmNumericVector3Property", "Int three-channel property", "Int three-channel properties", "32-bit integer three-channel", eOzmPropertyTypeInt32, 3, "OzmGrowingListBLOBN32x3", "Signed three-component integer data", "signed 32-bit integer", "nNoValue", "N32", "nActualMinValue", "nActualMaxValue", "N32x3"},
    {"OzmFloatVector3Property", "OzmNumericVector3Property", "Float three-channel property", "Float three-channel properties", "single precision (32-bit) float three-channel", eOzmPropertyTypeFloat, 3, "OzmGrowingListBLOBR32x3", "Float three-component data", "single-precision (32-bit) floating point", "rNoValue", "R32", "rActualMinValue", "rActualMaxValue", "R32x3"},
    {"OzmDoubleVector3Property", "OzmNumericVector3Property", "Double three-channel property", "Double three-channel properties", "double precision (64-bit) float three-channel", eOzmPropertyTypeDouble, 3, "OzmGrowingListBLOBR64x3", "Double three-component data", "double-precision (64-bit) floating point", "rNoValue", "R64", "rActualMinValue", "rActualMaxValue", "R64x3"},
    {"OzmByteVector4Property", "OzmNumericVector4Property", "Byte four-channel property", "Byte four-channel properties", "unsigned byte (8-bit) four-channel", eOzmPropertyTypeUInt8, 4, "OzmGrowingListBLOBU8x4", "Unsigned four-component byte data", "unsigned byte (8-bit)", "nNoValue", "U8", "uActualMinValue", "uActualMaxValue", "U8x4"},
    {"OzmIntVector4Property", "OzmNumericVector4Property", "Int four-channel property", "Int four-channel properties", "32-bit integer four-channel", eOzmPropertyTypeInt32, 4, "OzmGrowingListBLOBN32x4", "Signed four-component integer data", "signed 32-bit integer", "nNoValue", "N32", "nActualMinValue", "nActualMaxValue", "N32x4"},
    {"OzmFloatVector4Property", "OzmNumericVector4Property", "Float four-channel property", "Float four-channel properties", "single precision (32-bit) float four-channel", eOzmPropertyTypeFloat, 4, "OzmGrowingListBLOBR32x4", "Float four-component data", "single-precision (32-bit) floating point", "rNoValue", "R32", "rActualMinValue", "rActualMaxValue", "R32x4"},
    {"OzmDoubleVector4Property", "OzmNumericVector4Property", "Double four-channel property", "Double four-channel properties", "double precision (64-bit) float four-channel", eOzmPropertyTypeDouble, 4, "OzmGrowingListBLOBR64x4", "Double four-component data", "double-precision (64-bit) floating point", "rNoValue", "R64", "rActualMinValue", "rActualMaxValue", "R64x4"},
};
// clang-format on

// The registration orders of the undefined values and of the range members.
const int32_t c_aNoValueOrder[] = {
    eOzmPropertyKindSByteScalar,   eOzmPropertyKindShortScalar,   eOzmPropertyKindIntScalar,
    eOzmPropertyKindIntVector2,    eOzmPropertyKindIntVector3,    eOzmPropertyKindIntVector4,
    eOzmPropertyKindLongScalar,    eOzmPropertyKindByteScalar,    eOzmPropertyKindByteVector3,
    eOzmPropertyKindByteVector4,   eOzmPropertyKindUShortScalar,  eOzmPropertyKindUIntScalar,
    eOzmPropertyKindULongScalar,   eOzmPropertyKindFloatScalar,   eOzmPropertyKindFloatVector2,
    eOzmPropertyKindFloatVector3,  eOzmPropertyKindFloatVector4,  eOzmPropertyKindDoubleScalar,
    eOzmPropertyKindDoubleVector2, eOzmPropertyKindDoubleVector3, eOzmPropertyKindDoubleVector4,
};
const int32_t c_aRangeOrder[] = {
    eOzmPropertyKindSByteScalar,   eOzmPropertyKindShortScalar,   eOzmPropertyKindIntScalar,
    eOzmPropertyKindLongScalar,    eOzmPropertyKindByteScalar,    eOzmPropertyKindUShortScalar,
    eOzmPropertyKindUIntScalar,    eOzmPropertyKindULongScalar,   eOzmPropertyKindFloatScalar,
    eOzmPropertyKindDoubleScalar,  eOzmPropertyKindIntVector2,    eOzmPropertyKindFloatVector2,
    eOzmPropertyKindDoubleVector2, eOzmPropertyKindIntVector3,    eOzmPropertyKindByteVector3,
    eOzmPropertyKindFloatVector3,  eOzmPropertyKindDoubleVector3, eOzmPropertyKindIntVector4,
    eOzmPropertyKindByteVector4,   eOzmPropertyKindFloatVector4,  eOzmPropertyKindDoubleVector4,
};
static_assert(sizeof(c_aNoValueOrder) / sizeof(int32_t) == kOzmPropertyLeafKindCount - 1, "all but Bool");
static_assert(sizeof(c_aRangeOrder) / sizeof(int32_t) == kOzmPropertyLeafKindCount - 1, "all but Bool");

// Where each element type keeps its undefined value and typed ranges, and the word its undefined value's
// display name uses.
struct ElementFields_s
{
  int32_t nUndefined;
  int32_t nMin;
  int32_t nMax;
  const char *szNoValueWord;
};
typedef OzmPropertyDataUndefinedValues_s U_s;
typedef OzmPropertyDataValueRanges_s R_s;
const ElementFields_s c_aElementFields[kOzmPropertyTypeCount - 1] = {
    {(int32_t)offsetof(U_s, uU8), (int32_t)offsetof(R_s, auMinU8), (int32_t)offsetof(R_s, auMaxU8), "byte"},
    {(int32_t)offsetof(U_s, uU16), (int32_t)offsetof(R_s, auMinU16), (int32_t)offsetof(R_s, auMaxU16),
     "unsigned short"},
    {(int32_t)offsetof(U_s, uU32), (int32_t)offsetof(R_s, auMinU32), (int32_t)offsetof(R_s, auMaxU32),
     "unsigned int"},
    {(int32_t)offsetof(U_s, uU64), (int32_t)offsetof(R_s, auMinU64), (int32_t)offsetof(R_s, auMaxU64),
     "unsigned long"},
    {(int32_t)offsetof(U_s, nN8), (int32_t)offsetof(R_s, anMinN8), (int32_t)offsetof(R_s, anMaxN8),
     "signed byte"},
    {(int32_t)offsetof(U_s, nN16), (int32_t)offsetof(R_s, anMinN16), (int32_t)offsetof(R_s, anMaxN16),
     "short"},
    {(int32_t)offsetof(U_s, nN32), (int32_t)offsetof(R_s, anMinN32), (int32_t)offsetof(R_s, anMaxN32), "int"},
    {(int32_t)offsetof(U_s, iN64), (int32_t)offsetof(R_s, aiMinN64), (int32_t)offsetof(R_s, aiMaxN64),
     "long"},
    {(int32_t)offsetof(U_s, rR32), (int32_t)offsetof(R_s, arMinR32), (int32_t)offsetof(R_s, arMaxR32),
     "float"},
    {(int32_t)offsetof(U_s, rR64), (int32_t)offsetof(R_s, arMinR64), (int32_t)offsetof(R_s, arMaxR64),
     "double"},
};

const char *const c_aComponentWords[5] = {"", "scalar", "two-component", "three-component", "four-component"};
const char *const c_aCountWords[5] = {"", "", "two", "three", "four"};

// The classes of the thirty kinds, in table order.
typedef std::tuple<
    OzmScalarProperty_c, OzmVector2Property_c, OzmVector3Property_c, OzmVector4Property_c,
    OzmNumericScalarProperty_c, OzmNumericVector2Property_c, OzmNumericVector3Property_c,
    OzmNumericVector4Property_c, OzmSByteScalarProperty_c, OzmByteScalarProperty_c, OzmShortScalarProperty_c,
    OzmUShortScalarProperty_c, OzmIntScalarProperty_c, OzmUIntScalarProperty_c, OzmLongScalarProperty_c,
    OzmULongScalarProperty_c, OzmFloatScalarProperty_c, OzmDoubleScalarProperty_c, OzmBoolScalarProperty_c,
    OzmIntVector2Property_c, OzmFloatVector2Property_c, OzmDoubleVector2Property_c, OzmByteVector3Property_c,
    OzmIntVector3Property_c, OzmFloatVector3Property_c, OzmDoubleVector3Property_c, OzmByteVector4Property_c,
    OzmIntVector4Property_c, OzmFloatVector4Property_c, OzmDoubleVector4Property_c>
    Kinds_t;
static_assert(std::tuple_size_v<Kinds_t> == eOzmPropertyKindCount);

template <typename CLASS> uint16_t *SlotOf()
{
  return OzmObj_tc<CLASS, typename CLASS::Base_t>::GetStaticOzmObjTypeSlot();
}

template <size_t... I> void RegisterClasses(std::index_sequence<I...>)
{
  (
      [] {
        typedef std::tuple_element_t<I, Kinds_t> Class_t;
        static_assert(Class_t::c_eKind == (int32_t)I, "the tuple follows the table");
        const OzmPropertyKind_s &k = c_aKinds[I];
        const std::string sDescription = std::string("This is the abstract base class for all ") +
                                         k.szDescriptionWords + " Kavra property objects";
        OzmObj_RegisterClass<Class_t, typename Class_t::Base_t>(
            k.szType, k.szBaseType, k.szDisplayName, k.szPluralDisplayName, sDescription.c_str(), "Abstract");
      }(),
      ...);
}

template <size_t... I> uint16_t *const *Slots(std::index_sequence<I...>)
{
  static uint16_t *const s_apSlots[] = {SlotOf<std::tuple_element_t<I, Kinds_t>>()...};
  return s_apSlots;
}

uint16_t *const *AllSlots()
{
  return Slots(std::make_index_sequence<eOzmPropertyKindCount>());
}

int32_t RecordOffset()
{
  return (int32_t)offsetof(OzmProperty_c, cPropertyData);
}

void RegisterRangeMembers(const OzmPropertyKind_s &k, bool isMaximum)
{
  const OzmPropertyData_c::Layout_s oLayout = OzmPropertyData_c::GetLayout();
  const ElementFields_s &f = c_aElementFields[k.eElementType];
  const int32_t nOffset = RecordOffset() + oLayout.nValueRanges + (isMaximum ? f.nMax : f.nMin);
  const char *szWord = isMaximum ? "maximum" : "minimum";
  std::string sDescription;
  if (k.nComponents == 1)
    sDescription = std::string("This read-only property reflects the actual ") + szWord +
                   " scalar value found in the property data";
  else
    sDescription = std::string("This read-only property reflects the actual ") + szWord +
                   " values found in each of the " + c_aCountWords[k.nComponents] +
                   " vector components of the property data";
  OzmObjType_AddSubObj(k.szType, k.szRangeType, nOffset, isMaximum ? k.szMaxName : k.szMinName,
                       isMaximum ? "Actual maximum value" : "Actual minimum value", sDescription.c_str(),
                       0x84001, "ValueRanges", nullptr, nullptr);
}

} // namespace

const OzmPropertyKind_s *OzmTypedProperty_GetKinds()
{
  return c_aKinds;
}

uint16_t OzmTypedProperty_GetTypeID(int32_t eKind)
{
  if (eKind < 0 || eKind >= eOzmPropertyKindCount) return 0;
  return *AllSlots()[eKind];
}

void OzmTypedProperty_RegisterTypes()
{
  RegisterClasses(std::make_index_sequence<eOzmPropertyKindCount>());

  const OzmPropertyData_c::Layout_s oLayout = OzmPropertyData_c::GetLayout();
  const int32_t nRecord = RecordOffset();
  for (int32_t e = kOzmPropertyFirstLeafKind; e < eOzmPropertyKindCount; ++e) {
    const OzmPropertyKind_s &k = c_aKinds[e];
    const std::string sDescription = std::string("This property contains the ") + k.szDataWords +
                                     " data of the " + c_aComponentWords[k.nComponents] + " Property object";
    OzmObjType_AddSubObj(k.szType, k.szDataValueType, nRecord + oLayout.nList, "cData", k.szDataDisplayName,
                         sDescription.c_str(), 0x4000, "Data", nullptr, nullptr);
  }
  for (int32_t e : c_aNoValueOrder) {
    const OzmPropertyKind_s &k = c_aKinds[e];
    const ElementFields_s &f = c_aElementFields[k.eElementType];
    const std::string sDisplay = std::string("No value (") + f.szNoValueWord + ")";
    OzmObjType_AddSubObj(
        k.szType, k.szNoValueType, nRecord + oLayout.nUndefinedValues + f.nUndefined, k.szNoValueName,
        sDisplay.c_str(),
        "This property specifies the sentinel value that indicates that a particular property "
        "value is undefined",
        0x80000, "UndefinedValues", nullptr, nullptr);
  }
  for (int32_t e : c_aRangeOrder)
    RegisterRangeMembers(c_aKinds[e], false);
  for (int32_t e : c_aRangeOrder)
    RegisterRangeMembers(c_aKinds[e], true);

  // The double copies of the ranges on the numeric bases.
  const int32_t nMin = nRecord + oLayout.nValueRanges + (int32_t)offsetof(R_s, arMin);
  const int32_t nMax = nRecord + oLayout.nValueRanges + (int32_t)offsetof(R_s, arMax);
  OzmObjType_AddSubObj(
      "OzmNumericScalarProperty", "R64", nMin, "cActualMinValueAsDouble", "Actual minimum value (as double)",
      "This read-only property reports the actual minimum value present in the scalar property", 0x84001,
      "ValueRanges", nullptr, nullptr);
  OzmObjType_AddSubObj(
      "OzmNumericScalarProperty", "R64", nMax, "cActualMaxValueAsDouble", "Actual maximum value (as double)",
      "This read-only property reports the actual maximum value present in the scalar property", 0x84001,
      "ValueRanges", nullptr, nullptr);
  for (int32_t c = 2; c <= 4; ++c) {
    const OzmPropertyKind_s &k = c_aKinds[eOzmPropertyKindNumericScalar + c - 1];
    const std::string sCount = std::to_string(c);
    const std::string sWords = std::string(c_aCountWords[c]) + "-component double vector";
    for (int32_t m = 0; m < 2; ++m) {
      const char *szWord = m ? "maximum" : "minimum";
      const std::string sName =
          std::string(m ? "cActualMaxValueAsDoubleVector" : "cActualMinValueAsDoubleVector") + sCount;
      const std::string sDisplay = std::string("Actual ") + szWord + " value (as " + sWords + ")";
      const std::string sDescription = std::string("This read-only property reports the actual ") + szWord +
                                       " value present in each of the " + c_aCountWords[c] +
                                       " vector components of the property";
      OzmObjType_AddSubObj(k.szType, ("R64x" + sCount).c_str(), m ? nMax : nMin, sName.c_str(),
                           sDisplay.c_str(), sDescription.c_str(), 0x84001, "ValueRanges", nullptr, nullptr);
    }
  }
}

void OzmTypedProperty_UnregisterTypes()
{
  uint16_t *const *apSlots = AllSlots();
  for (int32_t e = kOzmPropertyFirstLeafKind; e < eOzmPropertyKindCount; ++e)
    if (*apSlots[e] && OzmObjType_GetObjType(*apSlots[e])) OzmObjType_Unregister(apSlots[e], 0);
  for (int32_t e = eOzmPropertyKindNumericScalar; e <= eOzmPropertyKindNumericVector4; ++e)
    if (*apSlots[e] && OzmObjType_GetObjType(*apSlots[e])) OzmObjType_Unregister(apSlots[e], 0);
  for (int32_t e = eOzmPropertyKindScalar; e <= eOzmPropertyKindVector4; ++e)
    if (*apSlots[e] && OzmObjType_GetObjType(*apSlots[e])) OzmObjType_Unregister(apSlots[e], 0);
  for (int32_t e = 0; e < eOzmPropertyKindCount; ++e)
    *apSlots[e] = 0;
}
