// The property object and its typed kinds: registration order and member layout, creation defaults, every
// kind filled, ranged and queried with an undefined element, element counts with active element sets,
// change tracking of edits, delivered data, texture, the value query's checks and the typed setters.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "Kavra/0_BasicTypes/OzmProperty/OzmPropertyTestSupport.h"
#include "9_Graphics/OzmTexture.h"

using namespace OzmPropertyTestSupport;

namespace {

// The value of element i, component c of a kind's test data.
double TestValue(int32_t eType, int32_t i, int32_t c)
{
  switch (eType) {
  case eOzmPropertyTypeBool:
    return (i + c) % 2;
  case eOzmPropertyTypeFloat:
  case eOzmPropertyTypeDouble:
    return -2.5 + i * 3 + c * 0.25;
  case eOzmPropertyTypeInt8:
  case eOzmPropertyTypeInt16:
  case eOzmPropertyTypeInt32:
  case eOzmPropertyTypeInt64:
    return -5 + i * 3 + c;
  default:
    return 1 + i * 3 + c;
  }
}

template <typename T> double Read(OzmObj_c *p, int64_t nOffset, int32_t c)
{
  T t;
  memcpy(&t, (const char *)p + nOffset + c * (int64_t)sizeof(T), sizeof(T));
  return (double)t;
}

// A typed member as a double, read at its element type's width.
double TypedMember(OzmObj_c *p, const char *szName, int32_t eType, int32_t c)
{
  const OzmSubObjType_c *pDescriptor = OzmObjType_FindSubObj(p->GetOzmObjType(), szName);
  EXPECT_NE(pDescriptor, nullptr) << szName;
  if (!pDescriptor) return NAN;
  const int64_t n = pDescriptor->GetOffset();
  switch (eType) {
  case eOzmPropertyTypeUInt8:
    return Read<uint8_t>(p, n, c);
  case eOzmPropertyTypeUInt16:
    return Read<uint16_t>(p, n, c);
  case eOzmPropertyTypeUInt32:
    return Read<uint32_t>(p, n, c);
  case eOzmPropertyTypeUInt64:
    return Read<uint64_t>(p, n, c);
  case eOzmPropertyTypeInt8:
    return Read<int8_t>(p, n, c);
  case eOzmPropertyTypeInt16:
    return Read<int16_t>(p, n, c);
  case eOzmPropertyTypeInt32:
    return Read<int32_t>(p, n, c);
  case eOzmPropertyTypeInt64:
    return Read<int64_t>(p, n, c);
  case eOzmPropertyTypeFloat:
    return Read<float>(p, n, c);
  default:
    return Read<double>(p, n, c);
  }
}

const char *DoubleRangeName(int32_t nComponents, bool isMax)
{
  static const char *const aszMin[] = {"", "cActualMinValueAsDouble", "cActualMinValueAsDoubleVector2",
                                       "cActualMinValueAsDoubleVector3", "cActualMinValueAsDoubleVector4"};
  static const char *const aszMax[] = {"", "cActualMaxValueAsDouble", "cActualMaxValueAsDoubleVector2",
                                       "cActualMaxValueAsDoubleVector3", "cActualMaxValueAsDoubleVector4"};
  return (isMax ? aszMax : aszMin)[nComponents];
}

// Grows the value list by n elements as a client does.
void Grow(OzmProperty_c *p, int32_t n)
{
  p->GetPropertyData().GetList().Insert(p->GetPropertyData().GetList().GetCount(), n);
}

} // namespace

class OzmPropertyTest : public OzmPropertyFixture
{
};

TEST_F(OzmPropertyTest, RegistersTheThirtyKindsInOrderWithTheirMembers)
{
  const char *const aszTypes[] = {"OzmProperty",
                                  "OzmScalarProperty",
                                  "OzmVector2Property",
                                  "OzmVector3Property",
                                  "OzmVector4Property",
                                  "OzmNumericScalarProperty",
                                  "OzmNumericVector2Property",
                                  "OzmNumericVector3Property",
                                  "OzmNumericVector4Property",
                                  "OzmSByteScalarProperty",
                                  "OzmByteScalarProperty",
                                  "OzmShortScalarProperty",
                                  "OzmUShortScalarProperty",
                                  "OzmIntScalarProperty",
                                  "OzmUIntScalarProperty",
                                  "OzmLongScalarProperty",
                                  "OzmULongScalarProperty",
                                  "OzmFloatScalarProperty",
                                  "OzmDoubleScalarProperty",
                                  "OzmBoolScalarProperty",
                                  "OzmIntVector2Property",
                                  "OzmFloatVector2Property",
                                  "OzmDoubleVector2Property",
                                  "OzmByteVector3Property",
                                  "OzmIntVector3Property",
                                  "OzmFloatVector3Property",
                                  "OzmDoubleVector3Property",
                                  "OzmByteVector4Property",
                                  "OzmIntVector4Property",
                                  "OzmFloatVector4Property",
                                  "OzmDoubleVector4Property"};
  for (int32_t i = 0; i < 31; ++i) {
    SCOPED_TRACE(aszTypes[i]);
    ASSERT_EQ(TypeID(aszTypes[i]), uFirstPropertyType + i) << "registration order fixes the ids";
    EXPECT_STREQ(OzmObjType_GetObjType(TypeID(aszTypes[i]))->GetCategoryName(), "Abstract");
  }
  const OzmObjType_c *pType = Type("OzmIntVector3Property");
  EXPECT_STREQ(OzmObjType_GetObjType(pType->GetBaseTypeID())->GetName(), "OzmNumericVector3Property");
  EXPECT_STREQ(pType->GetDisplayName(), "Int three-channel property");
  EXPECT_STREQ(pType->GetPluralDisplayName(), "Int three-channel properties");
  EXPECT_STREQ(pType->GetDescription(),
               "This is the abstract base class for all 32-bit integer three-channel Kavra property objects");
  EXPECT_STREQ(Type("OzmULongScalarProperty")->GetDescription(),
               "This is the abstract base class for all Unsigned long (64-bit) integer single channel Kavra "
               "property objects");

  // Member lists: the property base's, the kind's typed members, then the members of "OzmProperty".
  const int32_t nBase = Type("OzmPropertyBase")->GetSubObjCount();
  const std::vector<std::string> vProperty = {"PropertyType",
                                              "VectorCount",
                                              "SizeX",
                                              "SizeY",
                                              "InternalElementCount",
                                              "LogicalSize",
                                              "Writable",
                                              "NoValueAsDouble",
                                              "IsNoValueReadOnly",
                                              "ActualValueRangesValid",
                                              "MaintainActualValueRange"};
  struct Case
  {
    const char *szType;
    std::vector<std::pair<std::string, std::string>> vOwn; // name, value type
  };
  const Case aCases[] = {
      {"OzmIntVector3Property",
       {{"Data", "OzmGrowingListBLOBN32x3"},
        {"NoValue", "N32"},
        {"ActualMinValue", "N32x3"},
        {"ActualMaxValue", "N32x3"},
        {"ActualMinValueAsDoubleVector3", "R64x3"},
        {"ActualMaxValueAsDoubleVector3", "R64x3"}}},
      {"OzmULongScalarProperty",
       {{"Data", "OzmGrowingListBLOBU64"},
        {"NoValue", "U64"},
        {"ActualMinValue", "U64"},
        {"ActualMaxValue", "U64"},
        {"ActualMinValueAsDouble", "R64"},
        {"ActualMaxValueAsDouble", "R64"}}},
      {"OzmFloatVector2Property",
       {{"Data", "OzmGrowingListBLOBR32x2"},
        {"NoValue", "R32"},
        {"ActualMinValue", "R32x2"},
        {"ActualMaxValue", "R32x2"},
        {"ActualMinValueAsDoubleVector2", "R64x2"},
        {"ActualMaxValueAsDoubleVector2", "R64x2"}}},
      {"OzmBoolScalarProperty", {{"Data", "OzmGrowingListBLOBBOOL"}}},
      {"OzmVector4Property", {}},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szType);
    const OzmObjType_c *p = Type(c.szType);
    ASSERT_EQ(p->GetSubObjCount(), nBase + (int32_t)c.vOwn.size() + (int32_t)vProperty.size());
    for (size_t i = 0; i < c.vOwn.size(); ++i) {
      const OzmSubObjType_c *pMember = p->GetSubObj(nBase + (int32_t)i);
      EXPECT_STREQ(pMember->GetInternalName(), c.vOwn[i].first.c_str());
      EXPECT_STREQ(OzmObjType_GetObjType(pMember->GetTypeID())->GetName(), c.vOwn[i].second.c_str());
    }
    for (size_t i = 0; i < vProperty.size(); ++i)
      EXPECT_STREQ(p->GetSubObj(nBase + (int32_t)(c.vOwn.size() + i))->GetInternalName(),
                   vProperty[i].c_str());
  }
  const OzmSubObjType_c *pData = OzmObjType_FindSubObj(TypeID("OzmByteScalarProperty"), "cData");
  EXPECT_STREQ(pData->GetDisplayName(), "Unsigned scalar byte data");
  EXPECT_STREQ(pData->GetDescription(), "This property contains the unsigned byte (8-bit) data of the scalar "
                                        "Property object");
  EXPECT_EQ(pData->GetFlags(), 0x4000u);
  EXPECT_STREQ(OzmObjType_FindSubObj(TypeID("OzmSByteScalarProperty"), "nNoValue")->GetDisplayName(),
               "No value (signed byte)");
  EXPECT_STREQ(OzmObjType_FindSubObj(TypeID("OzmIntVector4Property"), "nActualMaxValue")->GetDescription(),
               "This read-only property reflects the actual maximum values found in each of the four vector "
               "components of the property data");
  EXPECT_NE(OzmObjType_FindSubObj(TypeID("OzmPropertyLookupResult"), "rPropertyValue"), nullptr);
  // The lookup result's size covers its members (an element list of it sizes its elements by it).
  EXPECT_EQ(OzmObjType_GetObjType(TypeID("OzmPropertyLookupResult"))->GetObjectSize(), 16u);
  const QueryResponseFunctionsBase_c *pFunctions = OzmQueryResponse_FindByOwnerType(TypeID("OzmProperty"));
  ASSERT_NE(pFunctions, nullptr);
  ASSERT_EQ(pFunctions->GetFunctionCount(), 8);
  EXPECT_STREQ(pFunctions->GetFunction(5)->GetName(), "RequestValuesAsDoubleVector2");
}

TEST_F(OzmPropertyTest, EveryKindStartsEmptyWithItsUndefinedValue)
{
  const double aDefaults[] = {255,   65535,  4294967295.0,  18446744073709551615.0,
                              -128,  -32768, -2147483648.0, -9223372036854775808.0,
                              -1e10, -1e10};
  for (int32_t e = kOzmPropertyFirstLeafKind; e < eOzmPropertyKindCount; ++e) {
    const OzmPropertyKind_s &k = Kind(e);
    SCOPED_TRACE(k.szType);
    OzmProperty_c *p = Direct(e);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetPropertyData().GetType(), k.eElementType);
    EXPECT_EQ(Member<int32_t>(p, "nVectorCount"), k.nComponents);
    EXPECT_EQ(Member<int32_t>(p, "nInternalElementCount"), 0);
    EXPECT_EQ(Member<int32_t>(p, "nLogicalSize"), 0);
    EXPECT_TRUE(p->IsPerElementProperty());
    OzmString_c cExtension;
    p->GetDataFileExtension(&cExtension);
    EXPECT_EQ(Str(cExtension), ".opd");
    if (k.eElementType == eOzmPropertyTypeBool) {
      EXPECT_EQ(Member<double>(p, "rNoValueAsDouble"), -1.0) << "the record's marker of Bool";
      continue;
    }
    EXPECT_EQ(TypedMember(p, k.szNoValueName, k.eElementType, 0), aDefaults[k.eElementType]);
    EXPECT_EQ(Member<double>(p, "rNoValueAsDouble"), aDefaults[k.eElementType]);
    EXPECT_EQ(TypedMember(p, k.szMinName, k.eElementType, 0), aDefaults[k.eElementType]) << "no range yet";
  }
}

// Object text writes "VectorCount" and "PropertyType" straight into the record: a class's own format comes
// back at the update, with an error, whatever was written (counts beyond the four-entry range arrays too).
TEST_F(OzmPropertyTest, FormatWrittenFromOutsideComesBackToTheClassFormat)
{
  struct Case
  {
    const char *szMember;
    int32_t nValue;
  };
  const Case lCases[] = {{"nVectorCount", 5},  {"nVectorCount", 1000000}, {"nVectorCount", 0},
                         {"nVectorCount", -1}, {"ePropertyType", 11},     {"ePropertyType", -1}};
  for (int32_t e = kOzmPropertyFirstLeafKind; e < eOzmPropertyKindCount; ++e) {
    const OzmPropertyKind_s &k = Kind(e);
    for (const Case &c : lCases) {
      SCOPED_TRACE(std::string(k.szType) + " " + c.szMember + " = " + std::to_string(c.nValue));
      OzmProperty_c *p = Direct(e);
      ASSERT_NE(p, nullptr);
      const OzmSubObjType_c *pMember = OzmObjType_FindSubObj(p->GetOzmObjType(), c.szMember);
      ASSERT_NE(pMember, nullptr);
      memcpy((char *)p + pMember->GetOffset(), &c.nValue, sizeof(int32_t));
      OzmObj_ClearErrorMessage();
      OzmObj_UpdateInternalData(p, nullptr);
      EXPECT_EQ(p->GetPropertyData().GetComponentCount(), k.nComponents);
      EXPECT_EQ(p->GetPropertyData().GetType(), k.eElementType);
      const char *szError = OzmObj_GetErrorMessage();
      EXPECT_NE(szError ? std::string(szError).find("invalid data format") : std::string::npos,
                std::string::npos);
      OzmObj_DeleteOzmObj(p, 1);
    }
  }
  OzmObj_ClearErrorMessage();
}

TEST_F(OzmPropertyTest, EveryKindFillsRangesAndAnswersQueriesSkippingUndefinedElements)
{
  constexpr int32_t nElements = 5, nUndefined = 2;
  for (int32_t e = kOzmPropertyFirstLeafKind; e < eOzmPropertyKindCount; ++e) {
    const OzmPropertyKind_s &k = Kind(e);
    SCOPED_TRACE(k.szType);
    const int32_t nC = k.nComponents;
    const bool isBool = k.eElementType == eOzmPropertyTypeBool;
    OzmProperty_c *p = Direct(e);
    Grow(p, nElements);
    ASSERT_EQ(p->GetPropertyData().GetCount(), nElements);
    EXPECT_EQ(p->nInternalElementCount, nElements);
    EXPECT_EQ(p->nLogicalSize, nElements);
    OzmPropertyData_c &r = p->GetPropertyData();
    const double rNoValue = r.GetUndefinedValueAsDouble();
    for (int32_t i = 0; i < nElements; ++i)
      for (int32_t c = 0; c < nC; ++c)
        r.SetValueR64(nullptr, i * nC + c,
                      i == nUndefined && !isBool ? rNoValue : TestValue(k.eElementType, i, c));
    EXPECT_TRUE(r.IsValueRangesValid()) << "a direct property ranges every edit";

    for (int32_t c = 0; c < nC && !isBool; ++c) {
      SCOPED_TRACE(c);
      const double rMin = TestValue(k.eElementType, 0, c), rMax = TestValue(k.eElementType, nElements - 1, c);
      EXPECT_EQ(TypedMember(p, k.szMinName, k.eElementType, c), rMin);
      EXPECT_EQ(TypedMember(p, k.szMaxName, k.eElementType, c), rMax);
      EXPECT_EQ(Member<double>(p, DoubleRangeName(nC, false), c), rMin);
      EXPECT_EQ(Member<double>(p, DoubleRangeName(nC, true), c), rMax);
    }

    OzmPropertyQueryResponse_c q;
    q.RequestValuesAsDouble[0] = 0;
    q.RequestValuesAsDouble[1] = nElements;
    EXPECT_EQ(Check(p, q), "");
    Ask(p, q);
    const double *pr = nC == 1   ? q.lcReplyValuesAsR64.GetData()
                       : nC == 2 ? &q.lcReplyValuesAsR64x2.GetData()->rX
                       : nC == 3 ? &q.lcReplyValuesAsR64x3.GetData()->rX
                                 : &q.lcReplyValuesAsR64x4.GetData()->rX;
    for (int32_t i = 0; i < nElements; ++i)
      for (int32_t c = 0; c < nC; ++c)
        EXPECT_EQ(pr[i * nC + c], i == nUndefined && !isBool ? rNoValue : TestValue(k.eElementType, i, c))
            << "element " << i << " component " << c;
    EXPECT_EQ(q.RequestValuesAsDouble[0], OzmPropertyQueryResponse_c::c_nNotRequested) << "request reset";

    q.RequestValueAsDouble = nElements - 1;
    Ask(p, q);
    for (int32_t c = 0; c < nC; ++c)
      EXPECT_EQ(q.arReplyValue[c], TestValue(k.eElementType, nElements - 1, c));
    q.RequestValueAsDouble = nElements + 3;
    Ask(p, q);
    EXPECT_EQ(q.arReplyValue[0], rNoValue) << "outside the stored elements";
  }
}

TEST_F(OzmPropertyTest, FillsAboveAndBelowTheParallelThresholdAgree)
{
  // Growing through an active element set fills the record with undefined values; 512 values are filled
  // serially, more in parallel.
  struct Case
  {
    int32_t eKind;
    int32_t nActive;
  };
  const Case aCases[] = {{eOzmPropertyKindSByteScalar, 512},   {eOzmPropertyKindSByteScalar, 513},
                         {eOzmPropertyKindFloatVector3, 170},  {eOzmPropertyKindFloatVector3, 171},
                         {eOzmPropertyKindDoubleScalar, 5000}, {eOzmPropertyKindIntVector4, 3000},
                         {eOzmPropertyKindBoolScalar, 4000}};
  for (const Case &c : aCases) {
    SCOPED_TRACE(Kind(c.eKind).szType + std::to_string(c.nActive));
    OzmProperty_c *pSet = Direct(eOzmPropertyKindIntScalar);
    Grow(pSet, c.nActive);
    pSet->GetPropertyData().FillWithIndices(nullptr);
    OzmProperty_c *p = Direct(c.eKind);
    Grow(p, 3);
    p->GetPropertyData().FillValueR64(nullptr, 0, 3 * Kind(c.eKind).nComponents, 1.0);
    p->oActiveElementSet = pSet->oSelf;
    OzmObj_UpdateInternalData(p, nullptr);
    const OzmPropertyData_c &r = p->GetPropertyData();
    ASSERT_EQ(r.GetCount(), c.nActive);
    EXPECT_EQ(p->nInternalElementCount, c.nActive);
    int64_t nDefined = 0;
    const bool isBool = r.GetType() == eOzmPropertyTypeBool;
    for (int64_t i = 0; i < r.GetValueCount(); ++i) {
      bool isUndefined = false;
      const double v = r.GetValueAsDouble(&isUndefined, nullptr, i);
      nDefined += isBool ? (v != 0.0) : !isUndefined;
    }
    EXPECT_EQ(nDefined, 0) << "every value undefined (Bool: cleared)";
  }
}

TEST_F(OzmPropertyTest, RangesOfLargePropertiesAgreeWithSmallOnes)
{
  // Scans of more than 65536 values run in parallel; the extremes sit in the first and last elements and
  // the undefined value in the middle must be skipped in either case.
  for (int32_t nElements : {1000, 21845, 21846, 100000}) {
    SCOPED_TRACE(nElements);
    TestComputed_c *p = Computed(eOzmPropertyTypeFloat, 3);
    OzmPropertyData_c &r = p->GetPropertyData();
    r.SetCount(nElements);
    r.FillValueR64(nullptr, 0, (int64_t)nElements * 3, 1.5);
    r.SetValueR64(nullptr, 1, -4.0);
    r.SetValueR64(nullptr, (int64_t)nElements * 3 - 1, 9.0);
    r.SetValueR64(nullptr, (int64_t)nElements * 3 / 2, r.GetUndefinedValueAsDouble());
    EXPECT_TRUE(p->UpdateActualValueRanges());
    EXPECT_EQ(r.GetActualMin(0), 1.5);
    EXPECT_EQ(r.GetActualMin(1), -4.0);
    EXPECT_EQ(r.GetActualMax(2), 9.0);
    EXPECT_EQ(Member<double>(p, "cActualMinValueAsDoubleVector2", 1), -4.0);
  }
}

TEST_F(OzmPropertyTest, ActiveElementSetMapsLogicalElements)
{
  // Logical elements 2 and 7 are internal elements 0 and 1 of a three-component property.
  OzmProperty_c *pSet = Direct(eOzmPropertyKindIntScalar);
  Grow(pSet, 2);
  pSet->GetPropertyData().SetValueR64(nullptr, 0, 2);
  pSet->GetPropertyData().SetValueR64(nullptr, 1, 7);
  OzmProperty_c *p = Direct(eOzmPropertyKindDoubleVector3);
  Grow(p, 8);
  EXPECT_EQ(p->nLogicalSize, 8);
  p->oActiveElementSet = pSet->oSelf;
  OzmObj_UpdateInternalData(p, nullptr);
  EXPECT_EQ(p->nInternalElementCount, 2);
  EXPECT_EQ(p->GetPropertyData().GetCount(), 2) << "values reset, not carried over";
  EXPECT_EQ(p->GetElementCount(), 2);
  EXPECT_EQ(p->nLogicalSize, 8) << "kept with an active element set";
  EXPECT_EQ(p->GetActiveElementInverseMapSize(), 8);
  for (int32_t i = 0; i < 6; ++i)
    p->GetPropertyData().SetValueR64(nullptr, i, 10 + i);

  OzmPropertyQueryResponse_c q;
  q.RequestValuesAsDouble[0] = 0;
  q.RequestValuesAsDouble[1] = 8;
  EXPECT_EQ(Check(p, q), "");
  Ask(p, q);
  ASSERT_EQ(q.lcReplyValuesAsR64x3.GetCount(), 8);
  const double rNoValue = p->GetPropertyData().GetUndefinedValueAsDouble();
  for (int32_t i = 0; i < 8; ++i) {
    const OzmR64x3_s &v = q.lcReplyValuesAsR64x3[i];
    const double rX = i == 2 ? 10 : i == 7 ? 13 : rNoValue;
    EXPECT_EQ(v.rX, rX) << i;
    EXPECT_EQ(v.rZ, i == 2 ? 12 : i == 7 ? 15 : rNoValue) << i;
  }
  q.RequestValuesAsDouble[0] = 0;
  q.RequestValuesAsDouble[1] = 3;
  q.RequestValuesAsDoubleDirect = 1;
  EXPECT_EQ(Check(p, q), "Illegal (too high) index sent to GetValuesAsDoubleDirect()");
  q.RequestValuesAsDouble[1] = 2;
  EXPECT_EQ(Check(p, q), "");
  Ask(p, q);
  EXPECT_EQ(q.lcReplyValuesAsR64x3[1].rX, 13) << "direct reads address the stored elements";

  // A changed number of active elements resizes the record.
  Grow(pSet, 1);
  pSet->GetPropertyData().SetValueR64(nullptr, 2, 4);
  OzmECContentsHashChanged_c oChanged;
  oChanged.gOriginalTarget.nObjID = pSet->oSelf;
  OzmObj_TriggerEventAllLevels(p, OzmEventType_GetRelayEventType(OzmECContentsHashChanged_c::GetEventType()),
                               &oChanged, 0);
  EXPECT_EQ(p->nInternalElementCount, 3);
  bool isUndefined = false;
  p->GetPropertyData().GetValueAsDouble(&isUndefined, nullptr, 0);
  EXPECT_TRUE(isUndefined);
}

namespace {

// The tables of a set whose class builds them anew on every call and spoils the ones it handed out before
// (kept alive: a stale read shows as wrong values, not as undefined behaviour).
std::vector<std::unique_ptr<std::vector<int32_t>>> &HandedOutMaps()
{
  static std::vector<std::unique_ptr<std::vector<int32_t>>> s_v;
  return s_v;
}
const std::vector<int32_t> &FreshInverseMap(OzmObj_c *pSet)
{
  for (const auto &p : HandedOutMaps())
    std::fill(p->begin(), p->end(), 0);
  HandedOutMaps().push_back(std::make_unique<std::vector<int32_t>>(TablesOf(pSet).vInverse));
  return *HandedOutMaps().back();
}

} // namespace

TEST_F(OzmPropertyTest, ValueQueryReadsTheMapOfOneTableBuild)
{
  OzmActiveElementSetAccess_s o;
  o.pfnHasIndexTable = [](OzmObj_c *p) { return !FreshInverseMap(p).empty(); };
  o.pfnGetIndices = [](OzmObj_c *p) -> const uint32_t * { return TablesOf(p).vIndices.data(); };
  o.pfnGetInverseMap = [](OzmObj_c *p) -> const int32_t * { return FreshInverseMap(p).data(); };
  o.pfnGetInverseMapSize = [](OzmObj_c *p) { return (int32_t)FreshInverseMap(p).size(); };
  OzmProperty_SetActiveElementSetAccess(o);

  // Logical elements 1 and 3 are internal elements 0 and 1.
  OzmProperty_c *pSet = Direct(eOzmPropertyKindIntScalar);
  Grow(pSet, 2);
  pSet->GetPropertyData().SetValueR64(nullptr, 0, 1);
  pSet->GetPropertyData().SetValueR64(nullptr, 1, 3);
  OzmProperty_c *p = Direct(eOzmPropertyKindDoubleScalar);
  Grow(p, 4);
  p->oActiveElementSet = pSet->oSelf;
  OzmObj_UpdateInternalData(p, nullptr);
  ASSERT_EQ(p->nInternalElementCount, 2);
  p->GetPropertyData().SetValueR64(nullptr, 0, 10);
  p->GetPropertyData().SetValueR64(nullptr, 1, 30);

  const double rNo = p->GetPropertyData().GetUndefinedValueAsDouble();
  OzmPropertyQueryResponse_c q;
  q.RequestValuesAsDouble[0] = 0;
  q.RequestValuesAsDouble[1] = 4;
  Ask(p, q);
  ASSERT_EQ(q.lcReplyValuesAsR64.GetCount(), 4);
  EXPECT_EQ(std::vector<double>(q.lcReplyValuesAsR64.GetData(), q.lcReplyValuesAsR64.GetData() + 4),
            std::vector<double>({rNo, 10, rNo, 30}));
  q.RequestValueAsDouble = 3;
  Ask(p, q);
  EXPECT_EQ(q.arReplyValue[0], 30);
  HandedOutMaps().clear();
}

TEST_F(OzmPropertyTest, QueryChecksReportTheFirstBadIndex)
{
  OzmProperty_c *p = Direct(eOzmPropertyKindFloatScalar);
  Grow(p, 10);
  struct Case
  {
    int32_t nSingle, nFirst, nCount, isDirect;
    const char *szError;
  };
  const int32_t M = OzmPropertyQueryResponse_c::c_nNotRequested;
  const Case aCases[] = {
      {-1, M, M, 0, "Illegal (negative) index sent to GetValueAsDouble()"},
      {10, M, M, 0, "Illegal (too high) index sent to GetValueAsDouble()"},
      {10, M, M, 1, "Illegal (too high) index sent to GetValueAsDoubleDirect()"},
      {9, M, M, 0, ""},
      {M, -1, 2, 0, "Illegal (negative) index sent to GetValuesAsDouble()"},
      {M, 5, 6, 0, "Trying to read double values beyond the end of the property"},
      {M, 5, 6, 1, "Illegal (too high) index sent to GetValuesAsDoubleDirect()"},
      {M, 3, -1, 0, "Trying to read a negative number of items from property"},
      {M, 0, 10, 0, ""},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szError);
    OzmPropertyQueryResponse_c q;
    q.RequestValueAsDouble = c.nSingle;
    q.RequestValuesAsDouble[0] = c.nFirst;
    q.RequestValuesAsDouble[1] = c.nCount;
    q.RequestValuesAsDoubleDirect = c.isDirect;
    EXPECT_EQ(Check(p, q), c.szError);
  }
  OzmProperty_c *pEmpty = Direct(eOzmPropertyKindFloatScalar);
  OzmPropertyQueryResponse_c q;
  q.RequestValuesAsDouble[0] = 0;
  q.RequestValuesAsDouble[1] = 0;
  EXPECT_EQ(Check(pEmpty, q), "");
  Ask(pEmpty, q);
  EXPECT_EQ(q.lcReplyValuesAsR64.GetCount(), 0);
}

TEST_F(OzmPropertyTest, EditsOfDirectPropertiesGetNewHashesOutsideEditMode)
{
  OzmProperty_c *p = Direct(eOzmPropertyKindIntScalar);
  Grow(p, 4);
  std::set<uint64_t> vHashes;
  for (int32_t i = 0; i < 4; ++i) {
    p->GetPropertyData().SetValueR64(nullptr, i, i);
    vHashes.insert(p->uCurrentContentsHash);
  }
  EXPECT_EQ(vHashes.size(), 4u) << "a new contents hash per edit";

  const uint64_t uDirect = p->uDirectContentsHash, uHash = p->uCurrentContentsHash;
  p->EnterEditMode();
  p->GetPropertyData().SetValueR64(nullptr, 0, 99);
  EXPECT_FALSE(p->GetPropertyData().IsValueRangesValid());
  EXPECT_EQ(p->uDirectContentsHash, uDirect);
  EXPECT_EQ(p->uCurrentContentsHash, uHash);
  p->MarkDataChanged();
  EXPECT_NE(p->uDirectContentsHash, uDirect) << "whatever the mode";
  Ozm::KavraLib::IOzmObj *pError = p->ExitEditMode();
  if (pError) pError->Release();
}

TEST_F(OzmPropertyTest, ComputedPropertyRehashesAfterItsUndefinedValueChanged)
{
  // The same change on a property whose undefined values are read-only is the control: the editable one
  // runs one more hash calculation.
  int32_t anDelta[2] = {0, 0};
  for (int32_t isEditable = 0; isEditable < 2; ++isEditable) {
    TestComputed_c *p = Computed(eOzmPropertyTypeInt32, 2);
    p->isIsNoValueReadOnly = isEditable ? 0 : 1;
    OzmObj_UpdateInternalData(p, nullptr);
    EXPECT_EQ(p->isUndefinedSnapshotValid, isEditable) << "the first pass only takes the snapshot";
    int32_t *pnNoValue = p->RecordField(OzmPropertyData_c::GetLayout().nUndefinedValues +
                                        (int32_t)offsetof(OzmPropertyDataUndefinedValues_s, nN32));
    const int32_t nBefore = p->nHashCalculations;
    p->SetInt32SubObjWithNotify(nullptr, pnNoValue, -7, true, false);
    anDelta[isEditable] = p->nHashCalculations - nBefore;
    EXPECT_EQ(Member<double>(p, "rNoValueAsDouble"), -7.0);
  }
  EXPECT_EQ(anDelta[1], anDelta[0] + 1);
}

TEST_F(OzmPropertyTest, RangesArePublishedOnceAndThroughTheSettersOfTheirWidth)
{
  // A two-component 64-bit integer format on a two-channel base: the long vector setter.
  TestComputed_c *p = Computed(eOzmPropertyTypeInt64, 2);
  ListenToChanges(p); // a client follows the property: its member changes are reported
  OzmPropertyData_c &r = p->GetPropertyData();
  r.SetCount(3);
  for (int32_t i = 0; i < 6; ++i)
    r.SetValueR64(nullptr, i, 1000 * i - 2500);
  OzmObj_UpdateInternalData(p, nullptr);
  Changes().clear();
  EXPECT_TRUE(p->UpdateActualValueRanges());
  EXPECT_EQ(r.GetValueRanges().aiMinN64[0], -2500);
  EXPECT_EQ(r.GetValueRanges().aiMaxN64[1], 2500);
  EXPECT_EQ(Member<double>(p, "cActualMinValueAsDoubleVector2", 1), -1500.0);
  EXPECT_EQ(Changes(),
            (std::vector<std::string>{"ActualMinValueAsDoubleVector2", "ActualMaxValueAsDoubleVector2"}))
      << "one report per member (the base type publishes no typed range)";
  EXPECT_FALSE(p->IsPublishingRanges());

  Changes().clear();
  EXPECT_FALSE(p->UpdateActualValueRanges()) << "valid ranges";
  p->SetActualValueRanges(r.GetValueRanges());
  EXPECT_TRUE(Changes().empty()) << "equal ranges are not announced";

  // Float members: NaN never equals NaN.
  OzmProperty_c *pf = Direct(eOzmPropertyKindFloatScalar);
  ListenToChanges(pf);
  pf->UpdateActualValueRanges();
  float *prMin =
      &const_cast<OzmPropertyDataValueRanges_s &>(pf->GetPropertyData().GetValueRanges()).arMinR32[0];
  *prMin = NAN;
  Changes().clear();
  EXPECT_TRUE(pf->SetFloatSubObjWithNotify(pf->GetOzmSubObjTypeFromPtr(prMin), prMin, NAN, true, false));
  EXPECT_EQ(Changes(), std::vector<std::string>{"ActualMinValue"});
  double ar[3] = {1, NAN, 3}, arSame[3] = {1, NAN, 3};
  EXPECT_FALSE(OzmDoubleVector3_Equal(ar, arSame));
}

TEST_F(OzmPropertyTest, SetterWithCheckRollsBackWhenTheUpdateLeavesAnError)
{
  OzmProperty_c *p = Direct(eOzmPropertyKindDoubleScalar);
  OzmObjType_SetEventHandlerByID(
      m_auDirect[eOzmPropertyKindDoubleScalar], OzmECUpdateInternalData_c::GetEventType(),
      +[](OzmObj_c *pObj, OzmEC_c *) {
        if (OzmProperty_Cast(pObj)->GetPropertyData().GetHeight() == 3) OzmObj_AddErrorMessageString("no");
      });
  int16_t an[2] = {1, 2};
  int32_t *pnHeight = p->RecordField(OzmPropertyData_c::GetLayout().nHeight);
  const int16_t anNew[2] = {1, 5};
  EXPECT_TRUE(OzmNamedObj_SetShortVector2SubObjWithNotify(p, nullptr, an, anNew, true, true));
  EXPECT_EQ(an[1], 5);
  const int32_t nOld = *pnHeight, anThree[1] = {3};
  const bool isSet =
      OzmNamedObj_SetSubObjWithNotify_tc<int32_t, 1>(p, nullptr, pnHeight, anThree, true, true);
  EXPECT_FALSE(isSet);
  EXPECT_EQ(*pnHeight, nOld) << "rolled back";
}

TEST_F(OzmPropertyTest, DeliveredDataIsTakenUnlessNothingIsCached)
{
  TestComputed_c *p = Computed(eOzmPropertyTypeFloat, 2);
  ListenToChanges(p);
  OzmPropertyData_c cDelivered("test");
  cDelivered.Initialize(eOzmPropertyTypeFloat, eOzmGeometricInterpretationVertex, 4, 2, 0, 0, true);
  for (int32_t i = 0; i < 8; ++i)
    cDelivered.SetValueR64(nullptr, i, i * 0.5);
  cDelivered.UpdateValueRanges();

  p->eMemoryCachePolicy = eOzmCachePolicyNoCaching;
  p->AcceptDeliveredData(cDelivered, nullptr, nullptr);
  EXPECT_EQ(p->GetPropertyData().GetCount(), 0);

  p->eMemoryCachePolicy = eOzmCachePolicyKeepLastInMemory;
  Changes().clear();
  p->AcceptDeliveredData(cDelivered, nullptr, nullptr);
  EXPECT_EQ(p->GetPropertyData().GetCount(), 4);
  EXPECT_EQ(p->nInternalElementCount, 4);
  EXPECT_EQ(p->nLogicalSize, 4);
  EXPECT_EQ(Member<double>(p, "cActualMaxValueAsDoubleVector2", 1), 3.5) << "published";
  EXPECT_NE(std::find(Changes().begin(), Changes().end(), "ActualMaxValueAsDoubleVector2"), Changes().end());
  EXPECT_EQ(p->ReadComponentAsDouble(3, 0, false), 3.0);
}

TEST_F(OzmPropertyTest, TextureOfAThreeComponentByteProperty)
{
  OzmProperty_c *p = Direct(eOzmPropertyKindByteVector3);
  Grow(p, 2);
  for (int32_t i = 0; i < 6; ++i)
    p->GetPropertyData().SetValueR64(nullptr, i, 51 * i);
  int32_t *pnWidth = p->RecordField(OzmPropertyData_c::GetLayout().nWidth);
  *pnWidth = 2;
  p->UpdateCacheState(p->uCurrentContentsHash, 1.0f);
  OzmTexture_c *pTexture = p->GetTexture();
  ASSERT_NE(pTexture, nullptr);
  EXPECT_EQ(p->GetTexture(), pTexture) << "cached for the hash";
  const uint8_t *pu = (const uint8_t *)pTexture->GetPixels();
  ASSERT_NE(pu, nullptr);
  const uint8_t auExpected[8] = {102, 51, 0, 255, 255, 204, 153, 255};
  for (int32_t i = 0; i < 8; ++i)
    EXPECT_EQ(pu[i], auExpected[i]) << i;
  EXPECT_DOUBLE_EQ(p->GetMaxMagnitude(), // 255 is the byte kind's undefined value
                   std::sqrt(153.0 * 153 + 204 * 204 + 102 * 102));
}

TEST_F(OzmPropertyTest, ChildOfAShapeBecomesInternal)
{
  OzmObj_c *pShape = Create(uShape);
  OzmProperty_c *p = Direct(eOzmPropertyKindFloatScalar, pShape);
  OzmObj_UpdateInternalData(p, nullptr);
  EXPECT_EQ(p->isInternalChild, 1);
  EXPECT_EQ(p->isPersistent, 0);
}

TEST(OzmNewUniqueHashValue, DistinctAcrossThreads)
{
  std::vector<uint64_t> av[4];
  std::vector<std::thread> vThreads;
  for (auto &v : av)
    vThreads.emplace_back([&v] {
      for (int32_t i = 0; i < 2000; ++i)
        v.push_back(OzmNewUniqueHashValue());
    });
  for (std::thread &t : vThreads)
    t.join();
  std::set<uint64_t> oAll;
  for (auto &v : av)
    oAll.insert(v.begin(), v.end());
  EXPECT_EQ(oAll.size(), 8000u);
}

// Entry names in a cache container: part 0 bare, other parts numbered, the class's extension once.
TEST_F(OzmPropertyTest, CacheEntryNamesCarryThePartAndTheExtensionOnce)
{
  OzmProperty_c *p = Direct(kOzmPropertyFirstLeafKind);
  ASSERT_NE(p, nullptr);
  const struct
  {
    const char *szDataName;
    int32_t nPart;
    bool isMade;
    const char *szExpected;
  } aCases[] = {
      {"grid", 0, true, "grid.opd"},
      {"grid", 2, true, "grid[2].opd"},
      {"grid.opd.bak", 0, true, "grid.opd.bak"},
      {"grid.opd", 3, true, "grid.opd[3]"},
      {"", 1, false, ""},
      {nullptr, 0, false, ""},
  };
  for (const auto &r : aCases) {
    OzmString_c cName("stale");
    EXPECT_EQ(p->MakeCacheFileName(&cName, r.szDataName, r.nPart), r.isMade) << r.nPart;
    EXPECT_EQ(Str(cName), r.szExpected);
  }
}
