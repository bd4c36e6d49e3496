#include "0_BasicTypes/OzmQBX/OzmMinMaxCube.h"

#include "../OzmDataBlock/OzmDataBlockTestSupport.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <memory>
#include <random>

namespace {

using Format = Ozm::KavraLib::DataBlock::Format;
using OzmDataBlockTest::At;
using OzmDataBlockTest::FatalText;

std::unique_ptr<OzmDataBlock_c> Block(Format eFormat, int32_t nX, int32_t nY, int32_t nZ)
{
  auto p = OzmDataBlock_c::Create3D(eFormat, 1, nX, nY, nZ, Ozm::KavraLib::DataBlock::MEMORY_CPU);
  p->GetWriteBuffer(eFormat);
  return p;
}

std::unique_ptr<OzmMinMaxCubeBase_c> Cube(OzmDataBlock_c &r, float rMin, float rMax, float rNoValue,
                                          bool isUseNoValue)
{
  const float arRange[2] = {rMin, rMax};
  return OzmMinMaxCube_CreateForDataBlock(&r, arRange, rNoValue, isUseNoValue);
}

// What the pyramid must answer: every 4 x 4 x 4 brick the box touches contributes all its samples.
struct Expected_s
{
  float arRange[2] = {1, 0};
  bool isNoValue = false;
};

template <typename T>
Expected_s BruteForce(OzmDataBlock_c &r, const int32_t anBox[6], float rMin, float rMax, float rNoValue,
                      bool isUseNoValue)
{
  Expected_s o;
  int32_t anLo[3], anHi[3],
      anSize[3] = {(int32_t)r.GetSize64(0), (int32_t)r.GetSize64(1), (int32_t)r.GetSize64(2)};
  for (int i = 0; i < 3; ++i) {
    anLo[i] = std::max(anBox[i], 0) & ~3;
    anHi[i] = std::min((std::min(anBox[i + 3], anSize[i]) + 3) & ~3, anSize[i]);
    if (std::max(anBox[i], 0) >= std::min(anBox[i + 3], anSize[i])) return o;
  }
  bool isAny = false;
  float rLo = 0, rHi = 0;
  for (int32_t z = anLo[2]; z < anHi[2]; ++z)
    for (int32_t y = anLo[1]; y < anHi[1]; ++y)
      for (int32_t x = anLo[0]; x < anHi[0]; ++x) {
        T v = At<T>(r, x, y, z);
        bool isExcluded;
        float rValue;
        if constexpr (sizeof(T) == 4) {
          isExcluded = isUseNoValue ? v == rNoValue : v <= rMin;
          rValue = v;
        } else {
          const T vTop = (T) ~(T)0;
          isExcluded = isUseNoValue ? v == vTop : v == 0;
          rValue = rMin + (rMax - rMin) * (float)v / ((float)vTop - (isUseNoValue ? 1.0f : 0.0f));
        }
        if (isExcluded) {
          o.isNoValue = true;
          continue;
        }
        rLo = isAny ? std::min(rLo, rValue) : rValue;
        rHi = isAny ? std::max(rHi, rValue) : rValue;
        isAny = true;
      }
  if (isAny) {
    o.arRange[0] = rLo;
    o.arRange[1] = rHi;
  }
  return o;
}

template <typename T> void CheckAgainstBruteForce(Format eFormat, bool isUseNoValue, uint32_t uSeed)
{
  std::mt19937 oRandom(uSeed);
  auto pBlock = Block(eFormat, 32, 16, 8);
  const float rMin = -10, rMax = 30, rNoValue = -999;
  // Smooth values with a few excluded samples, so that bricks differ and some are all excluded.
  for (int32_t z = 0; z < 8; ++z)
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 32; ++x) {
        T &v = At<T>(*pBlock, x, y, z);
        const bool isExcluded = (oRandom() % 13) == 0 || (x < 4 && y < 4 && z < 4);
        if constexpr (sizeof(T) == 4) {
          v = isExcluded ? (isUseNoValue ? rNoValue : rMin)
                         : rMin + 1 + (float)((x * 7 + y * 3 + z * 11 + oRandom() % 5) % 29);
        } else {
          const T vTop = (T) ~(T)0;
          v = isExcluded ? (isUseNoValue ? vTop : 0)
                         : (T)(1 + (x * 37 + y * 101 + z * 13 + oRandom() % 50) % (vTop - 2));
        }
      }
  auto pCube = Cube(*pBlock, rMin, rMax, rNoValue, isUseNoValue);
  ASSERT_TRUE(pCube);
  for (int32_t n = 0; n < 400; ++n) {
    int32_t anBox[6];
    const int32_t anSize[3] = {32, 16, 8};
    for (int i = 0; i < 3; ++i) {
      int32_t a = (int32_t)(oRandom() % (anSize[i] + 4)) - 2, b = (int32_t)(oRandom() % (anSize[i] + 4)) - 2;
      anBox[i] = std::min(a, b);
      anBox[i + 3] = std::max(a, b) + (int32_t)(oRandom() % 2);
    }
    const float arBox[6] = {(float)anBox[0] + 0.25f, (float)anBox[1], (float)anBox[2],
                            (float)anBox[3] - 0.5f,  (float)anBox[4], (float)anBox[5]};
    Expected_s o = BruteForce<T>(*pBlock, anBox, rMin, rMax, rNoValue, isUseNoValue);
    float arRange[2];
    pCube->GetValueRange(arRange, arBox, 1);
    EXPECT_FLOAT_EQ(arRange[0], o.arRange[0]) << n;
    EXPECT_FLOAT_EQ(arRange[1], o.arRange[1]) << n;
    EXPECT_EQ(pCube->HasNoValue(arBox), o.isNoValue) << n;
    // Counting excluded samples as NoValue widens the range by it.
    pCube->GetValueRange(arRange, arBox, 0);
    if (o.isNoValue) {
      EXPECT_FLOAT_EQ(arRange[0], o.arRange[0] <= o.arRange[1] ? std::min(o.arRange[0], rNoValue) : rNoValue);
      EXPECT_FLOAT_EQ(arRange[1], o.arRange[0] <= o.arRange[1] ? std::max(o.arRange[1], rNoValue) : rNoValue);
    }

    // Classified bounds hold every voxel of the box whose valid value passes the filter.
    OzmValueRangeClassifier oFilter{
        rMin + 5, rMin + 9, OzmValueRangeClassifier::eLowInclusive | OzmValueRangeClassifier::eHighInclusive};
    float arBounds[6];
    pCube->GetClassifiedBounds(arBounds, oFilter, arBox, 1);
    for (int32_t z = std::max(anBox[2], 0); z < std::min(anBox[5], 8); ++z)
      for (int32_t y = std::max(anBox[1], 0); y < std::min(anBox[4], 16); ++y)
        for (int32_t x = std::max(anBox[0], 0); x < std::min(anBox[3], 32); ++x) {
          T v = At<T>(*pBlock, x, y, z);
          float rValue;
          bool isExcluded;
          if constexpr (sizeof(T) == 4) {
            rValue = v;
            isExcluded = isUseNoValue ? v == rNoValue : v <= rMin;
          } else {
            const T vTop = (T) ~(T)0;
            rValue = rMin + (rMax - rMin) * (float)v / ((float)vTop - (isUseNoValue ? 1.0f : 0.0f));
            isExcluded = isUseNoValue ? v == vTop : v == 0;
          }
          if (isExcluded || oFilter.Classify(rValue, rValue) != 1) continue;
          const float arVoxel[3] = {std::max((float)x, arBox[0]), (float)y, (float)z};
          for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(arVoxel[i] >= arBounds[i] && arVoxel[i] < arBounds[i + 3])
                << n << ": voxel " << x << "," << y << "," << z << " outside the classified bounds";
        }
  }
}

TEST(OzmMinMaxCube, AgreesWithBruteForceForEveryInstance)
{
  for (bool isUseNoValue : {true, false}) {
    SCOPED_TRACE(isUseNoValue ? "uses NoValue" : "no NoValue");
    CheckAgainstBruteForce<uint8_t>(Format::FORMAT_U8, isUseNoValue, 1);
    CheckAgainstBruteForce<uint16_t>(Format::FORMAT_U16, isUseNoValue, 2);
    CheckAgainstBruteForce<float>(Format::FORMAT_R32, isUseNoValue, 3);
  }
}

TEST(OzmMinMaxCube, LevelsAndEntryCounts)
{
  auto p64 = Block(Format::FORMAT_R32, 64, 64, 64);
  auto pCube = Cube(*p64, 0, 1, 0, false);
  auto *pTyped = dynamic_cast<OzmMinMaxCube_tc<float, unsigned int, 0, 2> *>(pCube.get());
  ASSERT_TRUE(pTyped);
  EXPECT_EQ(pTyped->GetTopLevel(), 6);
  const int64_t anExpected[] = {0, 4096, 4096 + 512, 4096 + 512 + 64, 4096 + 512 + 64 + 8};
  for (int32_t L = 2; L <= 6; ++L)
    EXPECT_EQ(pTyped->GetLevelOffset(L), anExpected[L - 2]);
  EXPECT_EQ(pTyped->GetEntryCount(), 4681);

  auto p4 = Block(Format::FORMAT_U8, 4, 4, 4);
  auto pSmall = Cube(*p4, 0, 1, 0, true);
  auto *pU8 = dynamic_cast<OzmMinMaxCube_tc<unsigned char, unsigned char, 1, 2> *>(pSmall.get());
  ASSERT_TRUE(pU8);
  EXPECT_EQ(pU8->GetTopLevel(), 2);
  EXPECT_EQ(pU8->GetEntryCount(), 1);
}

// Blocks whose allocated sizes the pyramid layout cannot cover get no cube, not a cube that reads past
// its levels.
TEST(OzmMinMaxCube, RefusesSizesThatAreNotPowersOfTwo)
{
  for (auto anSize : {std::array<int32_t, 3>{12, 8, 8}, {8, 6, 8}, {8, 8, 5}, {3, 3, 3}, {16, 1, 2}}) {
    auto p = Block(Format::FORMAT_R32, anSize[0], anSize[1], anSize[2]);
    const bool isCubeable = OzmMinMaxCube_IsCubeableSize(anSize.data());
    EXPECT_EQ(Cube(*p, 0, 1, 0, false) != nullptr, isCubeable)
        << anSize[0] << "x" << anSize[1] << "x" << anSize[2];
  }
  EXPECT_FALSE(OzmMinMaxCube_IsCubeableSize(std::array<int32_t, 3>{12, 8, 8}.data()));
  EXPECT_TRUE(OzmMinMaxCube_IsCubeableSize(std::array<int32_t, 3>{3, 16, 1}.data()));
}

TEST(OzmMinMaxCube, WorkedCases)
{
  // U8 with NoValue: codes 0, 254 and 255 in one brick.
  auto p = Block(Format::FORMAT_U8, 8, 8, 8);
  for (int32_t z = 0; z < 8; ++z)
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 8; ++x)
        At<uint8_t>(*p, x, y, z) = 100;
  At<uint8_t>(*p, 0, 0, 0) = 0;
  At<uint8_t>(*p, 1, 0, 0) = 254;
  At<uint8_t>(*p, 2, 0, 0) = 255;
  for (int32_t z = 4; z < 8; ++z) // one brick all NoValue
    for (int32_t y = 4; y < 8; ++y)
      for (int32_t x = 4; x < 8; ++x)
        At<uint8_t>(*p, x, y, z) = 255;
  auto pCube = Cube(*p, -2, 6, -7, true);
  float arRange[2];
  const float arCorner[6] = {0, 0, 0, 3, 1, 1};
  pCube->GetValueRange(arRange, arCorner, 1);
  EXPECT_FLOAT_EQ(arRange[0], -2);
  EXPECT_FLOAT_EQ(arRange[1], 6);
  EXPECT_TRUE(pCube->HasNoValue(arCorner));
  pCube->GetValueRange(arRange, arCorner, 0);
  EXPECT_FLOAT_EQ(arRange[0], -7);
  EXPECT_FLOAT_EQ(arRange[1], 6);
  // A box touching one voxel gets the whole brick.
  const float arOne[6] = {3.5f, 3.5f, 3.5f, 3.75f, 3.75f, 3.75f};
  pCube->GetValueRange(arRange, arOne, 1);
  EXPECT_FLOAT_EQ(arRange[0], -2);
  // All excluded.
  const float arDead[6] = {4, 4, 4, 8, 8, 8};
  pCube->GetValueRange(arRange, arDead, 1);
  EXPECT_GT(arRange[0], arRange[1]);
  pCube->GetValueRange(arRange, arDead, 0);
  EXPECT_FLOAT_EQ(arRange[0], -7);
  EXPECT_FLOAT_EQ(arRange[1], -7);
  float arBounds[6];
  pCube->GetValueBounds(arBounds, OzmValueRangeClassifier{}, arDead, 1);
  for (float r : arBounds)
    EXPECT_EQ(r, 0.0f);
  // Outside the block, or empty after clamping.
  const float arOutside[6] = {9, 0, 0, 12, 8, 8}, arFlat[6] = {2, 2, 2, 2, 5, 5};
  for (const float *pBox : {arOutside, arFlat}) {
    pCube->GetValueRange(arRange, pBox, 0);
    EXPECT_EQ(arRange[0], 1.0f);
    EXPECT_EQ(arRange[1], 0.0f);
    EXPECT_FALSE(pCube->HasNoValue(pBox));
  }

  // U8 without NoValue: code 0 excluded, 255 is the range maximum.
  auto pPlain = Cube(*p, -2, 6, -7, false);
  const float arRow[6] = {0, 0, 0, 3, 1, 1};
  pPlain->GetValueRange(arRange, arRow, 1);
  EXPECT_FLOAT_EQ(arRange[0], -2 + 8 * 100 / 255.0f);
  EXPECT_FLOAT_EQ(arRange[1], 6);

  // Float without NoValue: samples at the range minimum are excluded and flag their brick.
  auto pF = Block(Format::FORMAT_R32, 8, 8, 8);
  for (int32_t z = 0; z < 8; ++z)
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 8; ++x)
        At<float>(*pF, x, y, z) = (x >= 4 && y >= 4 && z >= 4) ? 5.0f : 1.0f;
  At<float>(*pF, 0, 0, 0) = 0.0f;
  auto pFCube = Cube(*pF, 0, 10, -1, false);
  const float arFirst[6] = {0, 0, 0, 4, 4, 4}, arWhole[6] = {0, 0, 0, 8, 8, 8};
  EXPECT_TRUE(pFCube->HasNoValue(arFirst));
  pFCube->GetValueRange(arRange, arFirst, 1);
  EXPECT_FLOAT_EQ(arRange[0], 1);
  // Only the far corner brick holds values in [4, 6]: its box, clipped to the query.
  OzmValueRangeClassifier oFilter{
      4, 6, OzmValueRangeClassifier::eLowInclusive | OzmValueRangeClassifier::eHighInclusive};
  pFCube->GetClassifiedBounds(arBounds, oFilter, arWhole, 1);
  const float arCornerBox[6] = {4, 4, 4, 8, 8, 8};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(arBounds[i], arCornerBox[i]) << i;
  const float arClip[6] = {5, 0, 0, 7.5f, 8, 6};
  pFCube->GetClassifiedBounds(arBounds, oFilter, arClip, 1);
  const float arClipped[6] = {5, 4, 4, 7.5f, 8, 6};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(arBounds[i], arClipped[i]) << i;
  OzmValueRangeClassifier oNone{
      20, 30, OzmValueRangeClassifier::eLowInclusive | OzmValueRangeClassifier::eHighInclusive};
  pFCube->GetClassifiedBounds(arBounds, oNone, arWhole, 1);
  EXPECT_FALSE(arBounds[0] < arBounds[3] && arBounds[1] < arBounds[4] && arBounds[2] < arBounds[5]);
}

TEST(OzmMinMaxCube, OneBitBlocks)
{
  auto p = OzmDataBlock_c::Create3D(Format::FORMAT_1BIT, 1, 32, 4, 2, Ozm::KavraLib::DataBlock::MEMORY_CPU);
  uint8_t *pBits = p->GetWriteBuffer1Bit();
  int32_t nRow, nY, nZ;
  p->GetAllocatedSize(nRow, nY, nZ);
  std::fill(pBits, pBits + (size_t)nRow * nY * nZ, 0xff);
  auto pOnes = Cube(*p, 0, 1, 0, false);
  float arRange[2];
  const float arWhole[6] = {0, 0, 0, 32, 4, 2};
  pOnes->GetValueRange(arRange, arWhole, 1);
  EXPECT_EQ(arRange[0], 1.0f);
  EXPECT_EQ(arRange[1], 1.0f);
  EXPECT_FALSE(pOnes->HasNoValue(arWhole));

  pBits[1 + nRow * 2] = 0xef; // bit 12 of row (y 2, z 0) is 0
  auto pBoth = Cube(*p, 0, 1, 0, false);
  pBoth->GetValueRange(arRange, arWhole, 1);
  EXPECT_EQ(arRange[0], 0.0f);
  EXPECT_EQ(arRange[1], 1.0f);
  auto *p1 = static_cast<OzmMinMaxCube1Bit_c *>(pBoth.get());
  const int32_t anZeros[6] = {12, 2, 0, 13, 3, 1};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(p1->anZeros[i], anZeros[i]) << i;
  const float arMiss[6] = {40, 0, 0, 48, 4, 2};
  pBoth->GetValueRange(arRange, arMiss, 1);
  EXPECT_EQ(arRange[0], 1.0f);
  EXPECT_EQ(arRange[1], 0.0f);
  float arBounds[6];
  OzmValueRangeClassifier oZeros{0, 0.5f, OzmValueRangeClassifier::eHighInclusive};
  pBoth->GetClassifiedBounds(arBounds, oZeros, arWhole, 1);
  const float arExpected[6] = {12, 2, 0, 13, 3, 1};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(arBounds[i], arExpected[i]) << i;
}

TEST(OzmMinMaxCube, UnhandledFormatIsFatal)
{
  auto p = Block(Format::FORMAT_R64, 4, 4, 4);
  EXPECT_NE(FatalText([&] { Cube(*p, 0, 1, 0, false); }).find("Unhandled dataformat"), std::string::npos);
}

// The classifier's table: for each mode, intervals that pass wholly, partly and not at all.
TEST(OzmValueRangeClassifier, ModeTable)
{
  struct Case_s
  {
    int32_t eMode;
    float rMin, rMax;
    int32_t nExpected;
  } aCases[] = {
      {0, -5, 5, 1}, {1, 1.5f, 3, 1},  {1, 0, 1, 0},     {1, 0, 2, 2},    {2, 1, 3, 1},       {2, 0, 0.9f, 0},
      {2, 0, 1, 2},  {4, 0, 1.9f, 1},  {4, 2, 3, 0},     {4, 1, 2, 2},    {5, 1.1f, 1.9f, 1}, {5, 0, 1, 0},
      {5, 2, 3, 0},  {5, 1, 1.5f, 2},  {6, 1, 1.9f, 1},  {6, 0, 0.5f, 0}, {6, 2, 4, 0},       {6, 1.5f, 2, 2},
      {8, 0, 2, 1},  {8, 2.1f, 3, 0},  {8, 1, 3, 2},     {9, 1.5f, 2, 1}, {9, 0, 1, 0},       {9, 2.5f, 3, 0},
      {10, 1, 2, 1}, {10, 0, 0.9f, 0}, {10, 2.1f, 3, 0}, {10, 0, 3, 2},   {3, 1, 2, 2},       {7, 1, 2, 2},
      {11, 1, 2, 2}, {15, 1, 2, 2},
  };
  for (const Case_s &c : aCases) {
    OzmValueRangeClassifier o{1, 2, c.eMode};
    EXPECT_EQ(o.Classify(c.rMin, c.rMax), c.nExpected)
        << "mode " << c.eMode << " [" << c.rMin << ", " << c.rMax << "]";
  }
}

} // namespace
