// The per-element data record: value conversions of every element type (clamping, truncation, NaN and
// the "no value" markers), layout and sizing, the value ranges, the fills, the hashes, the read-only BLOB
// view and the registration of the enumerators.

#include "0_BasicTypes/OzmProperty/OzmPropertyData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "4_ObjectModel/OzmEnum.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "OzmLib/4_ObjectModel/OzmValueKindTestSupport.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const char *const kTypeNames[] = {"UInt8", "UInt16", "UInt32", "UInt64", "Int8", "Int16",
                                  "Int32", "Int64",  "Float",  "Double", "Bool"};

// A record of one element of one component of the type, with its values allocated.
void MakeRecord(OzmPropertyData_c &r, int32_t eType, int32_t nCount = 1, int32_t nComponents = 1)
{
  r.Initialize(eType, eOzmGeometricInterpretationVertex, nCount, nComponents, 0, 0, true);
}

bool SameDouble(double a, double b)
{
  return (std::isnan(a) && std::isnan(b)) || a == b;
}

// The record's own values as bytes.
std::vector<uint8_t> Bytes(const OzmPropertyData_c &r)
{
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const uint8_t *p = (const uint8_t *)OzmPropertyData_c::LockData(&r, lcPins);
  return p ? std::vector<uint8_t>(p, p + r.GetList().GetBLOB().GetSize()) : std::vector<uint8_t>();
}

} // namespace

// Every element type, a double in, the stored value read back as a double and its "no value" flag. Rows
// name the rule they prove; the record's markers are the defaults.
TEST(OzmPropertyData, ConvertsDoublesIntoEveryTypeAndBack)
{
  struct Case
  {
    int32_t eType;
    double rIn;
    double rOut;
    bool isUndefined;
  };
  const double r2p63 = 0x1p63, r2p64 = 0x1p64;
  const Case lCases[] = {
      {eOzmPropertyTypeUInt8, 100.7, 100, false},
      {eOzmPropertyTypeUInt8, 300.7, 255, true}, // clamped to the top, which is the marker
      {eOzmPropertyTypeUInt8, -5, 0, false},
      {eOzmPropertyTypeUInt8, -0.5, 0, false},
      {eOzmPropertyTypeUInt8, 3, 3, false},
      {eOzmPropertyTypeUInt8, kNaN, 255, true},
      {eOzmPropertyTypeUInt8, kInf, 255, true},
      {eOzmPropertyTypeUInt8, -kInf, 0, false},
      {eOzmPropertyTypeUInt16, 65534.99, 65534, false},
      {eOzmPropertyTypeUInt16, 1e9, 65535, true},
      {eOzmPropertyTypeUInt16, kNaN, 65535, true},
      {eOzmPropertyTypeUInt32, 4294967294.5, 4294967294.0, false},
      {eOzmPropertyTypeUInt32, -1e20, 0, false},
      {eOzmPropertyTypeUInt32, 1e20, 4294967295.0, true},
      {eOzmPropertyTypeUInt32, kNaN, 4294967295.0, true},
      {eOzmPropertyTypeUInt64, 12345678901234.9, 12345678901234.0, false},
      {eOzmPropertyTypeUInt64, 18446744073709549568.0, 18446744073709549568.0, false}, // largest below 2^64
      {eOzmPropertyTypeUInt64, r2p64, r2p64, true}, // saturates to all ones, the marker
      {eOzmPropertyTypeUInt64, 1e30, r2p64, true},
      {eOzmPropertyTypeUInt64, -3, 0, false},
      {eOzmPropertyTypeUInt64, kNaN, r2p64, true},
      {eOzmPropertyTypeInt8, -5.9, -5, false}, // toward zero
      {eOzmPropertyTypeInt8, 127.9, 127, false},
      {eOzmPropertyTypeInt8, 1000, 127, false},
      {eOzmPropertyTypeInt8, -1000, -128, true},
      {eOzmPropertyTypeInt8, kNaN, -128, true},
      {eOzmPropertyTypeInt16, -32767.5, -32767, false},
      {eOzmPropertyTypeInt16, 40000, 32767, false},
      {eOzmPropertyTypeInt32, -2147483647.9, -2147483647, false},
      {eOzmPropertyTypeInt32, 3e9, 2147483647, false},
      {eOzmPropertyTypeInt32, -kInf, -2147483648.0, true},
      {eOzmPropertyTypeInt64, 100.7, 100, false}, // exact, not through the 2^64-wide range
      {eOzmPropertyTypeInt64, -9007199254740993.0, -9007199254740992.0, false},
      {eOzmPropertyTypeInt64, 1e30, -r2p63, true}, // outside the range: -2^63, the marker
      {eOzmPropertyTypeInt64, r2p63, -r2p63, true},
      {eOzmPropertyTypeInt64, -r2p63, -r2p63, true},
      {eOzmPropertyTypeInt64, -1e30, -r2p63, true},
      {eOzmPropertyTypeInt64, kNaN, -r2p63, true},
      {eOzmPropertyTypeFloat, 0.1, (double)0.1f, false},
      {eOzmPropertyTypeFloat, 1e300, kInf, false},
      {eOzmPropertyTypeFloat, kNaN, kNaN, false}, // a NaN is never "no value"
      {eOzmPropertyTypeFloat, -1e10, (double)-1e10f, true},
      {eOzmPropertyTypeDouble, 1e300, 1e300, false},
      {eOzmPropertyTypeDouble, kNaN, kNaN, false},
      {eOzmPropertyTypeDouble, -1e10, -1e10, true},
      {eOzmPropertyTypeBool, 1, 1, false},
      {eOzmPropertyTypeBool, 0.999, 0, false},
      {eOzmPropertyTypeBool, 2, 0, false},
      {eOzmPropertyTypeBool, kNaN, 0, false},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(std::string(kTypeNames[c.eType]) + " <- " + std::to_string(c.rIn));
    OzmPropertyData_c oRecord;
    MakeRecord(oRecord, c.eType);
    uint64_t aData[1] = {0};
    oRecord.SetValueR64(aData, 0, c.rIn);
    bool isUndefined = false;
    EXPECT_TRUE(SameDouble(oRecord.GetValueR64(&isUndefined, aData, 0), c.rOut))
        << oRecord.GetValueR64(&isUndefined, aData, 0);
    EXPECT_EQ(isUndefined, c.isUndefined);
    // The record's own values take the same path.
    oRecord.SetValueR64(nullptr, 0, c.rIn);
    EXPECT_TRUE(SameDouble(oRecord.GetValueAsDouble(&isUndefined, nullptr, 0), c.rOut));
    EXPECT_EQ(isUndefined, c.isUndefined);
    EXPECT_EQ(std::memcmp(Bytes(oRecord).data(), aData, (size_t)oRecord.GetByteSize()), 0);
  }
}

// Changed markers: NaN into an integer stores the record's own marker, and only that value reads as
// "no value".
TEST(OzmPropertyData, UsesTheRecordsOwnUndefinedValues)
{
  OzmPropertyData_c oRecord;
  MakeRecord(oRecord, eOzmPropertyTypeInt16, 2);
  OzmPropertyDataUndefinedValues_s oUndefined = oRecord.GetUndefinedValues();
  oUndefined.nN16 = -1;
  oRecord.SetUndefinedValues(oUndefined);
  int16_t aData[2] = {0, 0};
  oRecord.SetValueR64(aData, 0, kNaN);
  oRecord.SetValueR64(aData, 1, -32768);
  EXPECT_EQ(aData[0], -1);
  bool isUndefined = false;
  EXPECT_EQ(oRecord.GetValueR64(&isUndefined, aData, 0), -1.0);
  EXPECT_TRUE(isUndefined);
  EXPECT_EQ(oRecord.GetValueR64(&isUndefined, aData, 1), -32768.0);
  EXPECT_FALSE(isUndefined);
}

// Outside the values, through an index map or past count x components: the generic marker with the flag
// set on reads, nothing written on writes.
TEST(OzmPropertyData, ReadsAndWritesOutsideTheValues)
{
  OzmPropertyData_c oRecord;
  MakeRecord(oRecord, eOzmPropertyTypeFloat, 2, 2);
  float arData[4] = {1, 2, 3, 4};
  const int32_t anMap[3] = {3, -1, 9};
  struct Case
  {
    const char *szName;
    int64_t nIndex;
    const int32_t *pnMap;
    double rExpected;
    bool isUndefined;
  };
  const Case lCases[] = {
      {"last value", 3, nullptr, 4, false},          {"count x components", 4, nullptr, -1e10, true},
      {"negative index", -1, nullptr, -1e10, true},  {"mapped", 0, anMap, 4, false},
      {"negative map entry", 1, anMap, -1e10, true}, {"map entry past the values", 2, anMap, -1e10, true},
      {"index past the map", 3, anMap, -1e10, true},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    bool isUndefined = false;
    EXPECT_EQ(oRecord.GetValueR64(&isUndefined, arData, c.nIndex, c.pnMap, 3), (double)(float)c.rExpected);
    EXPECT_EQ(isUndefined, c.isUndefined);
  }
  for (const Case &c : lCases) {
    oRecord.SetValueR64(arData, c.nIndex, 7, c.pnMap, 3);
    oRecord.SetValueR64(nullptr, c.nIndex, 7, c.pnMap, 3);
  }
  EXPECT_EQ(arData[3], 7.0f) << "mapped and direct writes land on value 3 only";
  EXPECT_EQ(arData[0] + arData[1] + arData[2], 6.0f);
  // Without stored values a record reads "no value" even inside its count.
  OzmPropertyData_c oEmpty;
  oEmpty.Initialize(eOzmPropertyTypeInt32, eOzmGeometricInterpretationPoint, 10, 1, 0, 0, false);
  bool isUndefined = false;
  EXPECT_EQ(oEmpty.GetValueAsDouble(&isUndefined, nullptr, 3), -2147483648.0);
  EXPECT_TRUE(isUndefined);
  oEmpty.SetValueR64(nullptr, 3, 5);
  EXPECT_EQ(oEmpty.GetByteSize(), 40);
  EXPECT_TRUE(Bytes(oEmpty).empty());
}

TEST(OzmPropertyData, StartsEmptyAndSizesItsValues)
{
  OzmPropertyData_c oRecord;
  EXPECT_EQ(oRecord.GetType(), eOzmPropertyTypeUInt8);
  EXPECT_EQ(oRecord.GetCount(), 0);
  EXPECT_EQ(oRecord.GetComponentCount(), 1);
  EXPECT_EQ(oRecord.GetWidth(), 1);
  EXPECT_EQ(oRecord.GetHeight(), 1);
  EXPECT_EQ(oRecord.GetGeometricInterpretation(), eOzmGeometricInterpretationNone);
  EXPECT_EQ(oRecord.GetUndefinedValues().uU8, 255);
  EXPECT_EQ(oRecord.GetUndefinedValueAsDouble(), 255.0);
  EXPECT_EQ(OzmPropertyData_c::GetCount(nullptr), 0);
  double rMin = 1, rMax = 1;
  OzmPropertyData_c::GetValueRange(nullptr, 0, &rMin, &rMax);
  EXPECT_EQ(rMin + rMax, 0.0);

  struct Case
  {
    int32_t eType, nComponents, nCount;
    int64_t nBytes;
  };
  const Case lCases[] = {{eOzmPropertyTypeBool, 3, 5, 2},
                         {eOzmPropertyTypeBool, 1, 8, 1},
                         {eOzmPropertyTypeUInt16, 3, 5, 30},
                         {eOzmPropertyTypeDouble, 4, 3, 96},
                         {eOzmPropertyTypeInt64, 2, 7, 112}};
  for (const Case &c : lCases) {
    SCOPED_TRACE(kTypeNames[c.eType]);
    OzmPropertyData_c o;
    o.Initialize(c.eType, eOzmGeometricInterpretationTriangle, c.nCount, c.nComponents, 0, 7, true);
    EXPECT_EQ(o.GetByteSize(), c.nBytes);
    EXPECT_EQ((int64_t)Bytes(o).size(), c.nBytes);
    EXPECT_EQ(o.GetList().GetCount(), c.nCount);
    EXPECT_EQ(o.GetWidth(), 1);
    EXPECT_EQ(o.GetHeight(), 7);
    EXPECT_EQ(o.GetValueCount(), (int64_t)c.nCount * c.nComponents);
  }
}

TEST(OzmPropertyData, GrowsShrinksAndReordersKeepingValues)
{
  OzmPropertyData_c oRecord;
  MakeRecord(oRecord, eOzmPropertyTypeInt32, 4, 2);
  oRecord.FillWithIndices(nullptr); // values 0 to 3 into slots 0 to 3
  oRecord.SetCount(100);
  EXPECT_EQ(oRecord.GetList().GetCapacity(), 125) << "a quarter more when it had capacity";
  EXPECT_EQ(oRecord.Reserve(200, true), 200);
  oRecord.ShrinkToFit(3);
  EXPECT_EQ(oRecord.GetList().GetCapacity(), 3);
  oRecord.ShrinkToFit(5); // the new tail holds whatever the allocation held
  oRecord.GrowAndFill(7, -2.5);
  std::vector<double> v;
  for (int64_t i = 0; i < oRecord.GetValueCount(); ++i)
    v.push_back(oRecord.GetValueAsDouble(nullptr, nullptr, i));
  EXPECT_EQ(std::vector<double>(v.begin(), v.begin() + 4), (std::vector<double>{0, 1, 2, 3}));
  EXPECT_EQ(std::vector<double>(v.begin() + 10, v.end()), std::vector<double>(4, -2.0));
  oRecord.GrowAndFill(2, 9); // not larger: no effect
  EXPECT_EQ(oRecord.GetCount(), 7);

  const int32_t anOrder[7] = {6, 0, 1, 2, 3, 4, 5};
  ASSERT_TRUE(oRecord.Reorder(anOrder, 7));
  EXPECT_EQ(oRecord.GetValueAsDouble(nullptr, nullptr, 0), -2.0);
  EXPECT_EQ(oRecord.GetValueAsDouble(nullptr, nullptr, 3), 1.0);
  const int32_t anBad[7] = {6, 0, 1, 2, 3, 4, 7};
  EXPECT_FALSE(oRecord.Reorder(anBad, 7));
  EXPECT_FALSE(oRecord.Reorder(anOrder, 6));

  // Bit elements move bit by bit.
  OzmPropertyData_c oBits;
  MakeRecord(oBits, eOzmPropertyTypeBool, 5, 3);
  oBits.SetValueR64(nullptr, 0, 1); // element 0, component 0
  oBits.SetValueR64(nullptr, 5, 1); // element 1, component 2
  const int32_t anBitOrder[5] = {1, 0, 4, 3, 2};
  ASSERT_TRUE(oBits.Reorder(anBitOrder, 5));
  EXPECT_EQ(oBits.GetValueAsDouble(nullptr, nullptr, 2), 1.0);
  EXPECT_EQ(oBits.GetValueAsDouble(nullptr, nullptr, 3), 1.0);
  EXPECT_EQ(oBits.GetValueAsDouble(nullptr, nullptr, 0) + oBits.GetValueAsDouble(nullptr, nullptr, 5), 0.0);
}

TEST(OzmPropertyData, AssignsSharingTheValuesUntilAWrite)
{
  OzmPropertyData_c oSource;
  MakeRecord(oSource, eOzmPropertyTypeUInt16, 3, 1);
  oSource.SetName("Height");
  oSource.SetFlag(1, 9);
  oSource.FillValueR64(nullptr, 0, 3, 42);
  OzmPropertyData_c oCopy;
  oCopy.Assign(oSource);
  EXPECT_EQ(oCopy.CalculateHeaderHash(true), oSource.CalculateHeaderHash(true));
  EXPECT_EQ(oCopy.GetFlag(1), 9);
  EXPECT_EQ(oCopy.GetList().GetBLOB().GetData(), oSource.GetList().GetBLOB().GetData());
  oCopy.SetValueR64(nullptr, 1, 7);
  EXPECT_EQ(oSource.GetValueAsDouble(nullptr, nullptr, 1), 42.0);
  EXPECT_EQ(oCopy.GetValueAsDouble(nullptr, nullptr, 1), 7.0);
  oCopy.Assign(oCopy);
  EXPECT_EQ(oCopy.GetCount(), 3);
}

// Value ranges skip the markers (and NaN), are computed once per change and report whether they moved.
TEST(OzmPropertyData, UpdatesValueRangesLazily)
{
  EXPECT_EQ(OzmPropertyData_c::UpdateValueRanges(nullptr), 1);
  OzmPropertyData_c oRecord;
  MakeRecord(oRecord, eOzmPropertyTypeFloat, 5, 2);
  const float arValues[10] = {NAN, 3, -1e10f, -1e10f, 2, 8, -7, 1, NAN, 4};
  oRecord.SetRawData(arValues, sizeof(arValues));
  EXPECT_EQ(oRecord.UpdateValueRanges(), 1);
  EXPECT_EQ(oRecord.GetActualMin(0), -7.0);
  EXPECT_EQ(oRecord.GetActualMax(0), 2.0);
  EXPECT_EQ(oRecord.GetActualMin(1), 1.0);
  EXPECT_EQ(oRecord.GetActualMax(1), 8.0);
  EXPECT_EQ(oRecord.GetValueRanges().arMinR32[1], 1.0f);
  EXPECT_EQ(oRecord.UpdateValueRanges(), 0) << "valid ranges are kept";
  oRecord.SetValueRangesValid(false);
  EXPECT_EQ(oRecord.UpdateValueRanges(), 0) << "recomputed, unchanged";
  oRecord.SetCount(6);
  EXPECT_FALSE(oRecord.IsValueRangesValid());
  oRecord.SetValueR64(nullptr, 10, 100);
  oRecord.SetValueR64(nullptr, 11, -1e10);
  EXPECT_EQ(oRecord.UpdateValueRanges(), 1);
  EXPECT_EQ(oRecord.GetActualMax(0), 100.0);
  EXPECT_EQ(oRecord.GetActualMax(1), 8.0);

  // Only markers: the component keeps "no range" (the marker); integers of every width; Bool is not scanned.
  struct Case
  {
    int32_t eType;
    std::vector<double> vValues;
    double rMin, rMax;
  };
  const Case lCases[] = {
      {eOzmPropertyTypeInt8, {-128, -128}, -128, -128},
      {eOzmPropertyTypeInt8, {-127, 5, -128}, -127, 5},
      {eOzmPropertyTypeUInt64, {0x1p63, 5, 0x1p64}, 5, 0x1p63},
      {eOzmPropertyTypeInt64, {-0x1p62, 7}, -0x1p62, 7},
      {eOzmPropertyTypeUInt16, {65535, 1, 65534}, 1, 65534},
      {eOzmPropertyTypeDouble, {kInf, -1e10}, kInf, kInf},
      {eOzmPropertyTypeBool, {1, 0}, -1, -1},
  };
  // Long interleaved components keep apart: 3 components of 101 elements, the last one all markers but one.
  OzmPropertyData_c oLong;
  MakeRecord(oLong, eOzmPropertyTypeDouble, 101, 3);
  for (int64_t i = 0; i < 101; ++i) {
    oLong.SetValueR64(nullptr, i * 3, (double)i);
    oLong.SetValueR64(nullptr, i * 3 + 1, (double)-i);
    oLong.SetValueR64(nullptr, i * 3 + 2, i == 77 ? 0.5 : -1e10);
  }
  oLong.UpdateValueRanges();
  EXPECT_EQ(oLong.GetActualMin(0), 0.0);
  EXPECT_EQ(oLong.GetActualMax(0), 100.0);
  EXPECT_EQ(oLong.GetActualMin(1), -100.0);
  EXPECT_EQ(oLong.GetActualMax(1), 0.0);
  EXPECT_EQ(oLong.GetActualMin(2), 0.5);
  EXPECT_EQ(oLong.GetActualMax(2), 0.5);

  for (const Case &c : lCases) {
    SCOPED_TRACE(kTypeNames[c.eType]);
    OzmPropertyData_c o;
    MakeRecord(o, c.eType, (int32_t)c.vValues.size());
    for (size_t i = 0; i < c.vValues.size(); ++i)
      o.SetValueR64(nullptr, (int64_t)i, c.vValues[i]);
    o.UpdateValueRanges();
    EXPECT_TRUE(o.IsValueRangesValid());
    EXPECT_EQ(o.GetActualMin(0), c.rMin);
    EXPECT_EQ(o.GetActualMax(0), c.rMax);
  }
}

TEST(OzmPropertyData, MergesTypedRangesOfDefinedValues)
{
  OzmPropertyDataUndefinedValues_s oUndefined;
  oUndefined.SetDefaults();
  OzmPropertyDataValueRanges_s oTarget, oSource;
  oTarget.Reset(-1, oUndefined);
  oSource.Reset(-1, oUndefined);
  oTarget.anMinN32[0] = 5;
  oTarget.anMaxN32[0] = 9;
  oSource.anMinN32[0] = 2;
  oSource.anMaxN32[0] = 7;
  oSource.arMinR32[1] = -3; // the target has none yet
  oSource.arMaxR32[1] = -3;
  OzmPropertyData_c::MergeValueRanges(&oTarget, oSource, oUndefined);
  EXPECT_EQ(oTarget.anMinN32[0], 2);
  EXPECT_EQ(oTarget.anMaxN32[0], 9);
  EXPECT_EQ(oTarget.arMinR32[1], -3.0f);
  EXPECT_EQ(oTarget.arMaxR32[1], -3.0f);
  EXPECT_EQ(oTarget.auMinU8[0], 255) << "an undefined source leaves the target alone";
  EXPECT_EQ(oTarget.arMin[0], -1.0) << "the generic ranges are not merged";
}

// "No value" fills: serial up to 512 values, parallel above, same result; remapping replaces only the old
// marker; Bool clears bits and has nothing to remap.
TEST(OzmPropertyData, FillsNoValueRunsSeriallyAndInParallel)
{
  for (int32_t nCount : {512, 513, 100000}) {
    SCOPED_TRACE(nCount);
    OzmPropertyData_c oRecord;
    MakeRecord(oRecord, eOzmPropertyTypeInt16, nCount);
    oRecord.FillValueR64(nullptr, 0, nCount, 3);
    oRecord.SetValueR64(nullptr, 0, 3);
    oRecord.SetNoValue(1, nCount - 1, false, nullptr);
    std::vector<int16_t> vExpected(nCount, -32768);
    vExpected.front() = vExpected.back() = 3;
    std::vector<uint8_t> vBytes = Bytes(oRecord);
    EXPECT_EQ(std::memcmp(vBytes.data(), vExpected.data(), vBytes.size()), 0);
    std::vector<int16_t> vFilled(nCount, 1);
    oRecord.FillUndefinedValues(vFilled.data(), nCount);
    EXPECT_EQ(vFilled, std::vector<int16_t>(nCount, -32768));

    const OzmPropertyDataUndefinedValues_s oOld = oRecord.GetUndefinedValues();
    OzmPropertyDataUndefinedValues_s oNew = oOld;
    oNew.nN16 = 0;
    oRecord.SetUndefinedValues(oNew);
    oRecord.SetNoValue(0, nCount, true, &oOld);
    std::vector<int16_t> vRemapped(nCount, 0);
    vRemapped.front() = vRemapped.back() = 3;
    vBytes = Bytes(oRecord);
    EXPECT_EQ(std::memcmp(vBytes.data(), vRemapped.data(), vBytes.size()), 0);
  }
  OzmPropertyData_c oBits;
  MakeRecord(oBits, eOzmPropertyTypeBool, 700, 1);
  oBits.FillValueR64(nullptr, 0, 700, 1);
  oBits.SetNoValue(3, 690, true, &oBits.GetUndefinedValues());
  EXPECT_EQ(oBits.GetValueAsDouble(nullptr, nullptr, 300), 1.0) << "no Bool value is a marker";
  oBits.SetNoValue(3, 690, false, nullptr);
  double rSum = 0;
  for (int64_t i = 0; i < 700; ++i)
    rSum += oBits.GetValueAsDouble(nullptr, nullptr, i);
  EXPECT_EQ(rSum, 13.0);
  EXPECT_EQ(oBits.GetValueAsDouble(nullptr, nullptr, 2) + oBits.GetValueAsDouble(nullptr, nullptr, 690), 2.0);
}

TEST(OzmPropertyData, FillsRunsAndCopiesValuesAcrossTypes)
{
  OzmPropertyData_c oRecord;
  MakeRecord(oRecord, eOzmPropertyTypeUInt8, 6);
  oRecord.SetValueR64(nullptr, 3, 0);
  oRecord.FillValueR64(nullptr, -2, 5, 1000); // clipped to values 0 to 2, converted once
  const int32_t anMap[2] = {5, 4};
  oRecord.FillValueR64(nullptr, 0, 2, 7.9, anMap, 2);
  EXPECT_EQ(Bytes(oRecord), (std::vector<uint8_t>{255, 255, 255, 0, 7, 7}));

  // Copies keep "no value": the Float marker does not turn into a number of the target type.
  OzmPropertyData_c oSource;
  MakeRecord(oSource, eOzmPropertyTypeFloat, 2);
  oSource.FillValueR64(nullptr, 0, 2, -1e10);
  oSource.SetValueR64(nullptr, 1, 12.5);
  oRecord.CopyValue(nullptr, 3, oSource, 0);
  oRecord.CopyValue(nullptr, 4, oSource, 1);
  bool isUndefined = false;
  oRecord.GetValueAsDouble(&isUndefined, nullptr, 3);
  EXPECT_TRUE(isUndefined);
  EXPECT_EQ(oRecord.GetValueAsDouble(nullptr, nullptr, 4), 12.0);

  // Elements the list has no storage for: zeros in a plain list, "no value" in a property's.
  OzmPropertyData_c oUnstored;
  oUnstored.Initialize(eOzmPropertyTypeInt32, eOzmGeometricInterpretationPoint, 3, 1, 0, 0, false);
  oUnstored.UpdateListLayout(true);
  int32_t anOut[3] = {5, 5, 5};
  oUnstored.GetList().GetItems(anOut, 0, 3);
  EXPECT_EQ(anOut[0] | anOut[2], 0);
  int nStandIn = 0; // stands in for the owning property: the list only tests the link
  oUnstored.SetOwningProperty(reinterpret_cast<OzmProperty_c *>(&nStandIn));
  oUnstored.GetList().GetItems(anOut, 0, 3);
  EXPECT_EQ(anOut[0], INT32_MIN);
  EXPECT_EQ(anOut[2], INT32_MIN);
}

// Hash values worked out by hand from the key mixing, so that a change of key order, width or sign
// extension shows.
TEST(OzmPropertyData, HashesHeaderAndUndefinedValues)
{
  OzmPropertyData_c oRecord;
  EXPECT_EQ(oRecord.CalculateHeaderHash(false), 0x761c329b66f0c91aull);
  oRecord.Initialize(eOzmPropertyTypeFloat, eOzmGeometricInterpretationVertex, 10, 3, 4, 5, false);
  EXPECT_EQ(oRecord.CalculateHeaderHash(false), 0x621bcf41ff251608ull);
  const uint64_t uWithName = oRecord.CalculateHeaderHash(true);
  oRecord.SetName("VertexNormal");
  EXPECT_NE(oRecord.CalculateHeaderHash(true), uWithName);
  EXPECT_EQ(oRecord.CalculateHeaderHash(false), 0x621bcf41ff251608ull);

  OzmPropertyDataUndefinedValues_s oUndefined;
  oUndefined.SetDefaults();
  oUndefined.rGeneric = 1;
  EXPECT_EQ(OzmPropertyData_c::CalculateUndefinedValuesHash(oUndefined), 0xb5c252458757e4a6ull);
  OzmPropertyDataUndefinedValues_s oOther = oUndefined;
  oOther.rGeneric = 2; // not part of the hash, part of equality
  EXPECT_EQ(OzmPropertyData_c::CalculateUndefinedValuesHash(oOther), 0xb5c252458757e4a6ull);
  EXPECT_NE(oOther, oUndefined);
  oOther = oUndefined;
  oOther.nN16 = -2;
  oOther.nN32 = -7;
  EXPECT_EQ(OzmPropertyData_c::CalculateUndefinedValuesHash(oOther), 0xe0db9a008bc3cb44ull);
  oOther = oUndefined;
  oOther.rR32 = NAN;
  EXPECT_NE(oOther, oOther) << "floats compare numerically";
}

TEST(OzmPropertyData, LendsAReadOnlyBLOB)
{
  OzmPropertyData_c oRecord;
  MakeRecord(oRecord, eOzmPropertyTypeUInt32, 4);
  oRecord.FillValueR64(nullptr, 0, 4, 17);
  Ozm::KavraLib::ProxyBLOB *pBLOB = oRecord.GetConstProxyBLOB();
  EXPECT_EQ(pBLOB, oRecord.GetConstProxyBLOB());
  EXPECT_GE(pBLOB->GetAllocatedSize(), 16);
  EXPECT_EQ(static_cast<const uint32_t *>(pBLOB->GetBuffer())[3], 17u);
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  EXPECT_EQ(static_cast<OzmBLOBConstProxyBLOBAdapter_c *>(pBLOB)->GetPinnedBuffer(lcPins),
            pBLOB->GetBuffer());
  const std::string sText = FatalText([&] { pBLOB->LockBuffer(); });
  EXPECT_NE(sText.find("This class should not be used anywhere non-const"), std::string::npos) << sText;
  EXPECT_NE(sText.find("0_BasicTypes\\OzmProperty\\OzmPropertyData"), std::string::npos) << sText;
  EXPECT_NE(FatalText([&] { pBLOB->Release(); }), FatalText([] {}));
}

class OzmPropertyDataRegistration : public OzmValueKindTest_c
{
protected:
  void SetUp() override
  {
    OzmValueKindTest_c::SetUp();
    RegisterValueKinds();
  }
};

TEST_F(OzmPropertyDataRegistration, RegistersEnumeratorsAndCategories)
{
  const int32_t nCategories = OzmObjModel_GetOzmSubObjCategoryCount();
  OzmPropertyData_RegisterTypes();
  const uint16_t uGeometric = OzmObjType_GetIDByName("OzmGeometricInterpretation", 1);
  const uint16_t uType = OzmObjType_GetIDByName("OzmPropertyType", 1);
  ASSERT_NE(uGeometric, 0);
  EXPECT_EQ(uType, uGeometric + 1);
  const OzmObjType_c *pType = OzmObjType_GetObjType(uType);
  EXPECT_STREQ(pType->GetDisplayName(), "Property type");
  EXPECT_EQ(pType->GetBaseTypeID(), OzmObjType_GetIDByName("OzmEnum32", 0));
  const OzmEnumValueList_c *pList = OzmEnum_GetTypeValueList(uType);
  ASSERT_NE(pList, nullptr);
  ASSERT_EQ(pList->GetCount(), 11);
  EXPECT_STREQ(pList->GetValue(8)->cVisibleValue.GetNonNullBuffer(), "R32");
  EXPECT_STREQ(pList->GetValue(8)->cInternalValueString.GetNonNullBuffer(), "Float");
  EXPECT_STREQ(pList->GetValue(10)->cDescription.GetNonNullBuffer(), "Boolean value (1-bit)");
  pList = OzmEnum_GetTypeValueList(uGeometric);
  ASSERT_EQ(pList->GetCount(), 14);
  EXPECT_STREQ(pList->GetValue(6)->cVisibleValue.GetNonNullBuffer(), "GIS polygon");
  EXPECT_STREQ(pList->GetValue(12)->cInternalValueString.GetNonNullBuffer(), "None");
  EXPECT_STREQ(pList->GetValue(13)->cVisibleValue.GetNonNullBuffer(), "(Custom 0)");
  ASSERT_EQ(OzmObjModel_GetOzmSubObjCategoryCount(), nCategories + 2);
  const OzmSubObjCategory_c *pCategory =
      OzmObjModel_GetOzmSubObjCategory(OzmSubObjType_FindOzmSubObjCategory("ValueRanges"));
  EXPECT_STREQ(pCategory->szDisplayName, "Value ranges");
  EXPECT_EQ(pCategory->nFlags, 15);
  OzmPropertyData_UnregisterTypes();
  EXPECT_EQ(OzmObjType_GetObjType(uType), nullptr);
  EXPECT_EQ(OzmObjType_GetObjType(uGeometric), nullptr);
}
