// The per-sample loops under the data block operations: 1-bit rows, strided copies, border fills,
// half-resolution reduction, value range scans and min/max pyramids.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "0_BasicTypes/OzmDataBlock/OzmDataBlockBitRows.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlockBorder.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlockCopyStrided.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlockMinMax.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlockReduceHalf.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlockValueRange.h"
#include "2_Misc/OzmDebug.h"
#include "5_ProxyInterface/OzmDataBlockInterfaces.h"

using Ozm::KavraLib::DataBlock;

namespace {

constexpr float c_rNaN = std::numeric_limits<float>::quiet_NaN();

std::vector<int> Bits(const std::vector<uint8_t> &v, int nBits)
{
  std::vector<int> l;
  for (int k = 0; k < nBits; ++k)
    l.push_back((v[k / 8] >> (k % 8)) & 1);
  return l;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// 1-bit rows

TEST(OzmDataBlockBitRows, PackSetsBitsForValuesNeitherZeroNorNoValueAndPadsWithTheLastBit)
{
  // Two rows of 10 samples at a pitch of 3 bytes: the last bit fills its byte's high bits and the padding.
  const float aRows[20] = {0, 1, 0, 0, 2, -0.0f, c_rNaN, 5, 0, 1, /* row 2 */ 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> v(6, 0xAA);
  OzmDataBlock_PackBitRows<float, false>(v.data(), nullptr, aRows, 3, 10, 2, 0.0f);
  EXPECT_EQ(Bits(v, 10), (std::vector<int>{0, 1, 0, 0, 1, 0, 1, 1, 0, 1})) << "-0 gives 0, NaN gives 1";
  EXPECT_EQ(v[1], 0xFE) << "bits 8, 9 in bits 0, 1; bits 2 to 7 copy the last bit";
  EXPECT_EQ(v[2], 0xFF) << "padding copies the last bit";
  EXPECT_EQ(v[3], 0x01);
  EXPECT_EQ(v[4], 0x00);
  EXPECT_EQ(v[5], 0x00);

  // NoValue: a U8 code 255 (NoValue) and a code whose value is exactly 0 give 0 bits.
  const uint8_t aCodes[8] = {255, 127, 0, 1, 254, 128, 255, 3};
  const float aRange[2] = {-127.0f, 127.0f}; // code 127 is the value 0 over 254 steps
  const OzmBitPackParams oParams = {aRange[0], (aRange[1] - aRange[0]) / 254.0f, -1000.0f, 255.0f};
  uint8_t uByte = 0;
  OzmDataBlock_PackBitRows<uint8_t, true>(&uByte, &oParams, aCodes, 1, 8, 1, -1000.0f);
  EXPECT_EQ(Bits({uByte}, 8), (std::vector<int>{0, 0, 1, 1, 1, 1, 0, 1}));
  // Whole bytes get no partial byte; the padding still copies the last bit.
  const double aWhole[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  const OzmBitPackParams oPlain = {0.0f, 1.0f, 0.0f, 0.0f};
  uint8_t aPadded[2] = {0, 0};
  OzmDataBlock_PackBitRows<double, false>(aPadded, &oPlain, aWhole, 2, 8, 1, 0.0f);
  EXPECT_EQ(aPadded[0], 0xFF);
  EXPECT_EQ(aPadded[1], 0xFF);
  OzmDataBlock_PackBitRows<double, false>(aPadded, &oPlain, aWhole, 2, 8, 0, 0.0f); // no rows: nothing
}

TEST(OzmDataBlockBitRows, UnpackGivesCodesOfZeroAndOneThroughTheRange)
{
  const uint8_t aBits[2] = {0x05, 0x02}; // rows of 3 bits at a pitch of 1 byte: 1 0 1 / 0 1 0
  struct Case
  {
    float aRange[2];
    uint8_t u0, u1;
  };
  for (const Case &c : {Case{{0, 1}, 0, 255}, Case{{-1, 1}, 128, 255}, Case{{10, 20}, 0, 0}}) {
    SCOPED_TRACE(c.aRange[0]);
    uint8_t aOut[6];
    OzmDataBlock_UnpackBitRows(aOut, aBits, c.aRange, 1, 3, 2);
    EXPECT_EQ(std::vector<uint8_t>(aOut, aOut + 6),
              (std::vector<uint8_t>{c.u1, c.u0, c.u1, c.u0, c.u1, c.u0}));
  }
  float aFloats[6];
  OzmDataBlock_UnpackBitRows(aFloats, aBits, nullptr, 1, 3, 2);
  EXPECT_EQ(std::vector<float>(aFloats, aFloats + 6), (std::vector<float>{1, 0, 1, 0, 1, 0}));
  uint16_t aWide[3];
  const float aRange[2] = {0, 1};
  OzmDataBlock_UnpackBitRows(aWide, aBits, aRange, 1, 3, 1);
  EXPECT_EQ(aWide[0], 65535);
  EXPECT_EQ(aWide[1], 0);
}

TEST(OzmDataBlockBitRows, PackThenUnpackRoundTripsEveryType)
{
  std::vector<uint32_t> vIn(37 * 3);
  for (size_t i = 0; i < vIn.size(); ++i)
    vIn[i] = (i * 7919u) % 5 < 2 ? 0 : (uint32_t)i;
  std::vector<uint8_t> vBits(3 * 6);
  const OzmBitPackParams oPlain = {0.0f, 1.0f, 0.0f, 0.0f};
  OzmDataBlock_PackBitRows<uint32_t, false>(vBits.data(), &oPlain, vIn.data(), 6, 37, 3, 0.0f);
  std::vector<uint64_t> vOut(vIn.size());
  OzmDataBlock_UnpackBitRows(vOut.data(), vBits.data(), nullptr, 6, 37, 3);
  for (size_t i = 0; i < vIn.size(); ++i)
    EXPECT_EQ(vOut[i], vIn[i] != 0 ? 1u : 0u) << i;
}

// ---------------------------------------------------------------------------------------------------------------
// Strided copies

TEST(OzmDataBlockCopyStrided, CopiesBoxesAtAnyPitchesAndNothingForEmptyCounts)
{
  std::vector<uint16_t> vSource(64);
  for (size_t i = 0; i < vSource.size(); ++i)
    vSource[i] = (uint16_t)(100 + i);
  struct Case
  {
    const char *szName;
    int64_t anDestination[4], anSource[4];
    int32_t anCount[4];
    int64_t nSourceStart;
    std::vector<uint16_t> vExpected; // the first destination elements
  };
  const Case lCases[] = {
      {"three in a row", {1, 8, 64, 64}, {1, 8, 64, 64}, {3, 1, 1, 1}, 0, {100, 101, 102, 0}},
      {"every second destination", {2, 8, 64, 64}, {1, 8, 64, 64}, {3, 1, 1, 1}, 0, {100, 0, 101, 0, 102, 0}},
      {"backwards", {1, 8, 64, 64}, {-1, 8, 64, 64}, {3, 1, 1, 1}, 5, {105, 104, 103, 0}},
      {"transposed 2 x 2", {2, 1, 64, 64}, {1, 8, 64, 64}, {2, 2, 1, 1}, 0, {100, 108, 101, 109}},
      {"an empty outer count copies nothing", {1, 8, 64, 64}, {1, 8, 64, 64}, {3, 0, 1, 1}, 0, {0, 0, 0}},
      {"nor a negative one", {1, 8, 64, 64}, {1, 8, 64, 64}, {3, 1, 1, -1}, 0, {0, 0, 0}},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    std::vector<uint16_t> vOut(16, 0);
    OzmDataBlock_CopyStrided(vOut.data(), vSource.data() + c.nSourceStart, c.anDestination, c.anSource,
                             c.anCount);
    EXPECT_EQ(std::vector<uint16_t>(vOut.begin(), vOut.begin() + c.vExpected.size()), c.vExpected);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Border fills

TEST(OzmDataBlockBorder, ZeroClampAndMirrorPerDimension)
{
  // One row: margin -2, -1, valid 0 to 3, margin 4 to 6. Coordinates are those of the valid extent.
  const int64_t anPitch[4] = {1, 9, 9, 9};
  const int32_t anValid[4] = {4, 1, 1, 1};
  struct Case
  {
    int32_t eMode;
    std::vector<int32_t> vExpected;
  };
  const Case lCases[] = {
      {eBorderZero, {0, 0, 10, 11, 12, 13, 0, 0, 0}},
      {eBorderClamp, {10, 10, 10, 11, 12, 13, 13, 13, 13}},
      {eBorderMirror, {12, 11, 10, 11, 12, 13, 13, 12, 11}},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.eMode);
    std::vector<int32_t> v = {-1, -1, 10, 11, 12, 13, -1, -1, -1};
    const int32_t anLeading[4] = {-2, 0, 0, 0}, anLeadingSize[4] = {2, 1, 1, 1};
    const int32_t anTrailing[4] = {4, 0, 0, 0}, anTrailingSize[4] = {3, 1, 1, 1};
    OzmDataBlock_FillBorderBox<4>(v.data(), 0, anPitch, c.eMode, anLeading, anLeadingSize, anValid);
    OzmDataBlock_FillBorderBox<4>(v.data(), 6, anPitch, c.eMode, anTrailing, anTrailingSize, anValid);
    EXPECT_EQ(v, c.vExpected);
  }
  // Far outside: 9 with n = 4 mirrors to 1; a corner takes the element clamped in both dimensions.
  std::vector<uint8_t> vGrid = {1, 2, 3, 4, 5, 6, 7, 8, 9}; // 3 x 3, valid 2 x 2 at the top left
  const int64_t anGridPitch[4] = {1, 3, 9, 9};
  const int32_t anCorner[4] = {2, 2, 0, 0}, anOne[4] = {1, 1, 1, 1}, anGridValid[4] = {2, 2, 1, 1};
  OzmDataBlock_FillBorderBox<1>(vGrid.data(), 8, anGridPitch, eBorderClamp, anCorner, anOne, anGridValid);
  EXPECT_EQ(vGrid[8], 5);
  std::vector<uint8_t> vFar(16, 7);
  const int32_t anFar[4] = {9, 0, 0, 0}, anFarValid[4] = {4, 1, 1, 1};
  vFar[1] = 42;
  OzmDataBlock_FillBorderBox<1>(vFar.data(), 9, anPitch, eBorderMirror, anFar, anOne, anFarValid);
  EXPECT_EQ(vFar[9], 42);
}

TEST(OzmDataBlockBorder, BitsAreSetOneByOneAndNothingValidGivesZeros)
{
  const int64_t anPitch[4] = {1, 16, 16, 16};
  std::vector<uint8_t> v = {0x0D, 0xF0}; // valid bits 0 to 3: 1 0 1 1; bits 4 to 7 to be filled, 8 to 15 kept
  const int32_t anStart[4] = {4, 0, 0, 0}, anSize[4] = {4, 1, 1, 1}, anValid[4] = {4, 1, 1, 1};
  OzmDataBlock_FillBorderBoxBits(v.data(), 4, anPitch, eBorderMirror, anStart, anSize, anValid); // 3 2 1 0
  EXPECT_EQ(v[0], 0x0D | (1 << 4) | (1 << 5) | (0 << 6) | (1 << 7));
  EXPECT_EQ(v[1], 0xF0) << "bits outside the box are kept";
  OzmDataBlock_FillBorderBoxBits(v.data(), 4, anPitch, eBorderZero, anStart, anSize, anValid);
  EXPECT_EQ(v[0], 0x0D);

  // A valid extent of 0 has nothing to copy from: zeros instead of reads outside the block.
  std::vector<float> vData(4, 3.0f);
  const int64_t anRowPitch[4] = {1, 4, 4, 4};
  const int32_t anAll[4] = {0, 0, 0, 0}, anFour[4] = {4, 1, 1, 1}, anNone[4] = {0, 1, 1, 1};
  OzmDataBlock_FillBorderBox<4>(vData.data(), 0, anRowPitch, eBorderMirror, anAll, anFour, anNone);
  EXPECT_EQ(vData, std::vector<float>(4, 0.0f));
}

// ---------------------------------------------------------------------------------------------------------------
// Half-resolution reduction

TEST(OzmDataBlockReduceHalf, RulesAndBlocks)
{
  const uint8_t aBlock[2][2] = {{0, 0}, {7, 9}};
  uint8_t uOut = 99;
  OzmReduceHalfBox_s oBox = {1, 1, 2, 4, {1, 1, 1}, {2, 2, 1}, -1};
  OzmDataBlock_ReduceHalfFirstNonZero<uint8_t, false>(&uOut, &aBlock[0][0], oBox);
  EXPECT_EQ(uOut, 7);
  const uint8_t aFirst[2][2] = {{5, 3}, {7, 9}};
  OzmDataBlock_ReduceHalfFirstNonZero<uint8_t, false>(&uOut, &aFirst[0][0], oBox);
  EXPECT_EQ(uOut, 5);

  // Full resolution along x: pairs (x, x + 1) of this row and the next, the last pair held in the region.
  const uint8_t aRows[2][4] = {{1, 0, 3, 0}, {0, 2, 0, 4}};
  uint8_t aTarget[4];
  OzmReduceHalfBox_s oRow = {4, 4, 4, 8, {4, 1, 1}, {4, 2, 1}, 0};
  OzmDataBlock_ReduceHalfFirstNonZero<uint8_t, false>(aTarget, &aRows[0][0], oRow);
  EXPECT_EQ(std::vector<uint8_t>(aTarget, aTarget + 4), (std::vector<uint8_t>{1, 3, 3, 4}));

  // All three halved: 4 x 4 x 4 gives 2 x 2 x 2; the point rule takes the even corner.
  float aCube[64], aHalf[8];
  for (int i = 0; i < 64; ++i)
    aCube[i] = (float)i;
  OzmReduceHalfBox_s oCube = {2, 4, 4, 16, {2, 2, 2}, {4, 4, 4}, -1};
  OzmDataBlock_ReduceHalfPoint((uint32_t *)aHalf, (const uint32_t *)aCube, oCube);
  EXPECT_EQ(std::vector<float>(aHalf, aHalf + 8), (std::vector<float>{0, 2, 8, 10, 32, 34, 40, 42}));

  // Bits: OR of the 2 x 2 block, at bit offsets within the rows.
  uint8_t aBits[2] = {0x00, 0x08}; // row 0 empty, row 1 has bit 3
  uint8_t uBitOut = 0x00;
  OzmReduceHalfBox_s oBits = {1, 1, 1, 2, {2, 1, 1}, {8, 2, 1}, -1};
  OzmDataBlock_ReduceHalfBits<false>(&uBitOut, aBits, oBits, 1, 0); // target bits 1 and 2
  EXPECT_EQ(uBitOut, 0x04) << "blocks (0,1) empty, (2,3) with bit 3";
}

TEST(OzmDataBlockReduceHalf, TheOverlappingReadStaysInsideTheSource)
{
  // A source of exactly four elements, full resolution along x: element 3's pair would be (3, 4).
  std::vector<uint16_t> vSource = {0, 0, 0, 0};
  std::vector<uint16_t> vTarget(4, 9);
  OzmReduceHalfBox_s oBox = {4, 4, 4, 4, {4, 1, 1}, {4, 1, 1}, 0};
  OzmDataBlock_ReduceHalfFirstNonZero<uint16_t, false>(vTarget.data(), vSource.data(), oBox);
  EXPECT_EQ(vTarget, std::vector<uint16_t>(4, 0));
}

// ---------------------------------------------------------------------------------------------------------------
// Value range scans

TEST(OzmDataBlockValueRange, ScansOfEveryKind)
{
  float aOut[2];
  const uint8_t aCodes[] = {0, 10, 255};
  const float aRange[2] = {0.0f, 254.0f};
  EXPECT_TRUE(OzmDataBlock_ScanValueRangeExcluding(aOut, aRange, 0.0f, aCodes, DataBlock::FORMAT_U8, 3));
  EXPECT_EQ(aOut[0], 0.0f);
  EXPECT_EQ(aOut[1], 10.0f);
  EXPECT_TRUE(OzmDataBlock_ScanValueRangeAboveMinimum(aOut, aRange, 0.0f, aCodes, DataBlock::FORMAT_U8, 3));
  EXPECT_FLOAT_EQ(aOut[0], 10.0f * 254.0f / 255.0f);
  EXPECT_EQ(aOut[1], 254.0f);
  OzmDataBlock_ScanValueRange(aOut, aRange, 0.0f, aCodes, DataBlock::FORMAT_U8, 3);
  EXPECT_EQ(aOut[0], 0.0f);
  EXPECT_EQ(aOut[1], 254.0f);

  const uint8_t uNoValue = 255;
  EXPECT_TRUE(OzmDataBlock_ScanValueRangeExcluding(aOut, aRange, 0.0f, &uNoValue, DataBlock::FORMAT_U8, 1));
  EXPECT_FLOAT_EQ(aOut[0], 255.0f);
  EXPECT_EQ(aOut[0], aOut[1]);

  const float aFloats[] = {-7.0f, 3.0f, -2.0f};
  EXPECT_TRUE(OzmDataBlock_ScanValueRangeExcluding(aOut, aRange, -7.0f, aFloats, DataBlock::FORMAT_R32, 3));
  EXPECT_EQ(aOut[0], -2.0f);
  EXPECT_EQ(aOut[1], 3.0f);
  const float aAbove[] = {1.0f, 2.0f}, aFromOne[2] = {1.0f, 5.0f};
  EXPECT_TRUE(
      OzmDataBlock_ScanValueRangeAboveMinimum(aOut, aFromOne, 0.0f, aAbove, DataBlock::FORMAT_R32, 2));
  EXPECT_EQ(aOut[0], 2.0f);
  EXPECT_EQ(aOut[1], 2.0f);

  const uint32_t aU32[] = {0, 5, 9};
  EXPECT_TRUE(OzmDataBlock_ScanValueRangeExcluding(aOut, aRange, -5.0f, aU32, DataBlock::FORMAT_U32, 3));
  EXPECT_EQ(aOut[0], 5.0f) << "NoValue -5 rounds to 0";

  const uint8_t aBits[] = {0xFF, 0xFF}, aMixed[] = {0xFF, 0x0F};
  OzmDataBlock_ScanValueRange(aOut, aRange, 0.0f, aBits, DataBlock::FORMAT_1BIT, 16);
  EXPECT_EQ(aOut[0], 1.0f);
  OzmDataBlock_ScanValueRange(aOut, aRange, 0.0f, aMixed, DataBlock::FORMAT_1BIT, 12);
  EXPECT_EQ(aOut[0], 0.0f) << "the bits past the count are looked at too";
  EXPECT_EQ(aOut[1], 1.0f);

  EXPECT_THROW(OzmDataBlock_ScanValueRange(aOut, aRange, 0.0f, aBits, 7, 1), Ozm::KavraLib::FatalException);
}

TEST(OzmDataBlockValueRange, NaNAndEmptyInputsFollowTheSequentialRules)
{
  float aOut[2];
  const float aRange[2] = {0.0f, 1.0f};
  // A long run, so that the vector lanes and the remainder both see values.
  std::vector<float> v(1003);
  for (size_t i = 0; i < v.size(); ++i)
    v[i] = (float)((i * 37) % 1001) - 500.0f;
  v[500] = c_rNaN;
  v[777] = -900.0f;
  v[1002] = 900.0f;
  OzmDataBlock_ScanValueRange(aOut, aRange, 0.0f, v.data(), DataBlock::FORMAT_R32, (int64_t)v.size());
  EXPECT_EQ(aOut[0], -900.0f) << "a NaN counted later changes nothing";
  EXPECT_EQ(aOut[1], 900.0f);
  v[0] = c_rNaN;
  OzmDataBlock_ScanValueRange(aOut, aRange, 0.0f, v.data(), DataBlock::FORMAT_R32, (int64_t)v.size());
  EXPECT_TRUE(std::isnan(aOut[0]) && std::isnan(aOut[1])) << "a NaN counted first stays";

  // No samples at all: nothing is read (the buffer may be empty).
  OzmDataBlock_ScanValueRange(aOut, aRange, 0.0f, nullptr, DataBlock::FORMAT_R32, 0);
  EXPECT_EQ(aOut[0], 0.0f);
  OzmDataBlock_ScanValueRange(aOut, aRange, 0.0f, nullptr, DataBlock::FORMAT_1BIT, 0);
  EXPECT_EQ(aOut[1], 0.0f);
  EXPECT_FALSE(OzmDataBlock_ScanValueRangeExcluding(aOut, aRange, 4.0f, nullptr, DataBlock::FORMAT_R32, 0));
  EXPECT_EQ(aOut[0], 4.0f);
}

// ---------------------------------------------------------------------------------------------------------------
// Min/max pyramids

TEST(OzmDataBlockMinMax, PyramidLevelsAndExclusionRules)
{
  const int32_t anFour[3] = {4, 4, 4}, anOdd[3] = {3, 1, 5}, anEmpty[3] = {0, 2, 2};
  EXPECT_EQ(OzmDataBlock_MinMaxCubeEntryCount(anFour), 64 + 8 + 1);
  EXPECT_EQ(OzmDataBlock_MinMaxCubeEntryCount(anOdd), 15 + 2 * 1 * 3 + 1 * 1 * 2 + 1);
  EXPECT_EQ(OzmDataBlock_MinMaxCubeEntryCount(anEmpty), 0);

  // 8 x 4 x 2 U8 samples, bricks of 2 x 2 x 2: 4 x 2 x 1 bricks, then 2 x 1 x 1, then 1.
  std::vector<uint8_t> v(64);
  for (size_t i = 0; i < v.size(); ++i)
    v[i] = (uint8_t)(10 + i);
  v[0] = 0;    // excluded by "below": brick 0
  v[63] = 255; // excluded by "NoValue": brick 7
  const int32_t anPitch[3] = {1, 8, 32}, anCube[3] = {4, 2, 1}, anBrick[3] = {2, 2, 2};
  const int64_t n = OzmDataBlock_MinMaxCubeEntryCount(anCube);
  ASSERT_EQ(n, 8 + 2 + 1);
  std::vector<uint8_t> vMin(n), vMax(n), vFlag(n);
  OzmDataBlock_MinMaxCubeExcludingBelow(vMin.data(), vMax.data(), vFlag.data(), v.data(), nullptr, nullptr,
                                        0.0f, 1, anPitch, anCube, anBrick);
  EXPECT_EQ(vMin[0], 11) << "code 0 takes no part";
  EXPECT_EQ(vMax[0], 10 + 41);
  EXPECT_EQ(vFlag[0], 0xFF);
  EXPECT_EQ(vFlag[1], 0);
  EXPECT_EQ(vMax[7], 255);
  EXPECT_EQ(vMin[10], 11);
  EXPECT_EQ(vMax[10], 255);
  EXPECT_EQ(vFlag[10], 0xFF) << "the top entry ORs every flag";
  OzmDataBlock_MinMaxCubeExcludingNoValue(vMin.data(), vMax.data(), vFlag.data(), v.data(), nullptr, nullptr,
                                          0.0f, 1, anPitch, anCube, anBrick);
  EXPECT_EQ(vMin[0], 0);
  EXPECT_EQ(vFlag[0], 0);
  EXPECT_EQ(vMax[7], 10 + 62) << "code 255 takes no part";
  EXPECT_EQ(vFlag[7], 0xFF);
  EXPECT_EQ(vFlag[9], 0xFF);

  // Floats: at or below the value, or equal to it; NaN is never equal.
  std::vector<float> f(8, 1.0f);
  f[1] = -3.0f;
  f[2] = c_rNaN;
  const int32_t anLine[3] = {1, 8, 8}, anOne[3] = {1, 1, 1}, anAll[3] = {8, 1, 1};
  float rMin, rMax;
  uint32_t uFlag;
  OzmDataBlock_MinMaxCubeExcludingBelow(&rMin, &rMax, &uFlag, f.data(), nullptr, nullptr, -3.0f, 4, anLine,
                                        anOne, anAll);
  EXPECT_EQ(rMin, 1.0f);
  EXPECT_EQ(uFlag, 0xFFFFFFFFu);
  OzmDataBlock_MinMaxCubeExcludingNoValue(&rMin, &rMax, &uFlag, f.data(), nullptr, nullptr, c_rNaN, 4, anLine,
                                          anOne, anAll);
  EXPECT_EQ(rMin, -3.0f);
  EXPECT_EQ(uFlag, 0u);
  // Other value sizes do nothing.
  uFlag = 5;
  OzmDataBlock_MinMaxCubeExcludingBelow(&rMin, &rMax, &uFlag, f.data(), nullptr, nullptr, 0.0f, 8, anLine,
                                        anOne, anAll);
  EXPECT_EQ(uFlag, 5u);
}
