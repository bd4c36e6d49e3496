// The typed accessor: reads and writes every element type as doubles (clamping, truncation, the undefined
// markers, packed Bool bits), element reads with undefined components, copies between records, the fills,
// and what releasing a writable or a read-only accessor does to the record.

#include "0_BasicTypes/OzmProperty/OzmPropertyDataAccessor.h"

#include "0_BasicTypes/OzmProperty/OzmPropertyData.h"
#include "3_Collections/OzmBLOBData.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

void MakeRecord(OzmPropertyData_c &r, int32_t eType, int32_t nCount, int32_t nComponents = 1)
{
  r.Initialize(eType, eOzmGeometricInterpretationVertex, nCount, nComponents, 0, 0, true);
}

// Writes the value through a writable accessor and reads it back through a read-only one.
double RoundTrip(int32_t eType, double rValue, int32_t *pisUndefined = nullptr)
{
  OzmPropertyData_c r("test");
  MakeRecord(r, eType, 1);
  {
    OzmPropertyDataAccessor_c o(&r);
    o.SetValue(0, rValue);
  }
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  OzmPropertyDataAccessor_c o(&r, lcPins);
  int32_t isUndefined = pisUndefined ? *pisUndefined : 0;
  const double rRead = o.GetValue(0, &isUndefined);
  if (pisUndefined) *pisUndefined = isUndefined;
  return rRead;
}

} // namespace

TEST(OzmPropertyDataAccessor, WritesAndReadsEveryElementTypeAsDoubles)
{
  struct Case
  {
    int32_t eType;
    double rWrite;
    double rRead;
  };
  const double rBig = DBL_MAX;
  const Case aCases[] = {
      {eOzmPropertyTypeUInt8, 300, 255},
      {eOzmPropertyTypeUInt8, -5, 0},
      {eOzmPropertyTypeUInt8, 2.9, 2},
      {eOzmPropertyTypeInt8, -1.5, -1},
      {eOzmPropertyTypeInt8, -1000, -128},
      {eOzmPropertyTypeUInt16, 70000, 65535},
      {eOzmPropertyTypeInt16, -123.7, -123},
      {eOzmPropertyTypeUInt32, 4e9, 4e9},
      {eOzmPropertyTypeInt32, -3e9, -2147483648.0},
      {eOzmPropertyTypeInt64, 5, 5},
      {eOzmPropertyTypeInt64, rBig, 9223372036854775807.0},
      {eOzmPropertyTypeUInt64, rBig, 18446744073709551615.0},
      {eOzmPropertyTypeUInt64, 123456789012345.0, 123456789012345.0},
      {eOzmPropertyTypeFloat, 0.1, (double)0.1f},
      {eOzmPropertyTypeDouble, 0.1, 0.1},
      {eOzmPropertyTypeBool, 0.5, 1},
      {eOzmPropertyTypeBool, 0, 0},
      {eOzmPropertyTypeBool, NAN, 1},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(testing::Message() << "type " << c.eType << " write " << c.rWrite);
    EXPECT_EQ(RoundTrip(c.eType, c.rWrite), c.rRead);
  }
  // Stored undefined markers are reported; a NaN float is not one; Bool never is.
  for (int32_t eType = 0; eType < 10; ++eType) {
    OzmPropertyData_c r("test");
    MakeRecord(r, eType, 1);
    r.SetNoValue(0, 1, false, nullptr);
    OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
    OzmPropertyDataAccessor_c o(&r, lcPins);
    int32_t isUndefined = 0;
    EXPECT_EQ(o.GetValue(0, &isUndefined), r.GetUndefinedValues().GetAsDouble(eType)) << eType;
    EXPECT_EQ(isUndefined, 1) << eType;
    EXPECT_FALSE(o.IsWritable());
  }
  int32_t isUndefined = 7;
  RoundTrip(eOzmPropertyTypeFloat, NAN, &isUndefined);
  EXPECT_EQ(isUndefined, 0);
  isUndefined = 7;
  RoundTrip(eOzmPropertyTypeBool, 1, &isUndefined);
  EXPECT_EQ(isUndefined, 7) << "Bool leaves the flag alone";
}

TEST(OzmPropertyDataAccessor, ElementsCopiesAndFills)
{
  OzmPropertyData_c r("test");
  MakeRecord(r, eOzmPropertyTypeInt16, 2, 3);
  OzmPropertyDataAccessor_c o(&r);
  const double arValues[3] = {1, 2, 3};
  EXPECT_EQ(o.SetElementFromDoubles(0, arValues), 3);
  o.SetElementFromDoubles(1, arValues);
  o.SetUndefined(4);
  double arOut[4] = {0, 0, 0, 42};
  int32_t isUndefined = 0;
  o.GetElementAsDoubles(0, arOut, &isUndefined);
  EXPECT_EQ(isUndefined, 0);
  EXPECT_EQ(arOut[2], 3);
  EXPECT_EQ(arOut[3], 42) << "the fourth output keeps what the caller put there";
  o.GetElementAsDoubles(1, arOut, &isUndefined);
  EXPECT_EQ(isUndefined, 1);
  EXPECT_EQ(arOut[0], -32768);
  EXPECT_EQ(arOut[3], -32768) << "the undefined component in all four";

  // Same type and markers: bytes; Int16 into Float: value by value, undefined carried across.
  OzmPropertyData_c rSame("test"), rFloat("test");
  MakeRecord(rSame, eOzmPropertyTypeInt16, 2, 3);
  MakeRecord(rFloat, eOzmPropertyTypeFloat, 2, 3);
  {
    OzmPropertyDataAccessor_c oSame(&rSame), oFloat(&rFloat);
    oSame.CopyFrom(o);
    oFloat.CopyFrom(o);
    EXPECT_EQ(memcmp(oSame.GetData(), o.GetData(), 12), 0);
    EXPECT_EQ(oFloat.GetValue(2, &isUndefined), 3.0);
    EXPECT_EQ(isUndefined, 0);
    oFloat.GetValue(4, &isUndefined);
    EXPECT_EQ(isUndefined, 1);
  }
  o.Release();
  EXPECT_FALSE(r.IsValueRangesValid()) << "a writable accessor leaves the ranges out of date";

  OzmPropertyData_c rBits("test");
  MakeRecord(rBits, eOzmPropertyTypeBool, 3);
  {
    OzmPropertyDataAccessor_c oBits(&rBits);
    oBits.SetValue(0, 1);
    oBits.SetValue(2, 1);
    oBits.InvertBits();
    EXPECT_EQ(oBits.GetValue(0, &isUndefined), 0);
    EXPECT_EQ(oBits.GetValue(1, &isUndefined), 1);
    EXPECT_EQ(oBits.GetValue(2, &isUndefined), 0);
    EXPECT_EQ(static_cast<const uint8_t *>(oBits.GetData())[0], 0xFA) << "spare bits are complemented too";
    oBits.FillBytes(255);
    EXPECT_EQ(oBits.GetValue(0, &isUndefined), 1);
  }
  rBits.SetValueRangesValid(true);
  {
    OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
    OzmPropertyDataAccessor_c oRead(&rBits, lcPins);
  }
  EXPECT_TRUE(rBits.IsValueRangesValid()) << "a read-only accessor leaves them alone";
}
