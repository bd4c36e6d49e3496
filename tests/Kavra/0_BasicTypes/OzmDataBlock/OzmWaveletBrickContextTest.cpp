// The wavelet brick context: transform extents per stream version, the level plan it takes, its unit work
// buffers, the no-value mask fill (word order, partial last words, NaN values) and the clearing of the
// maximum maps.
#include "0_BasicTypes/OzmDataBlock/OzmWaveletBrickContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

OzmWaveletBrickContext_c Make(int32_t nVersion, const int32_t anSize[3], const int32_t anAllocated[3],
                              int32_t nDimensionality, int32_t nUnit = 0)
{
  OzmWaveletBrickContext_c o;
  static uint8_t s_aStream[16];
  o.Init(0, s_aStream, nullptr, anSize[0], anSize[1], anSize[2], anAllocated[0], anAllocated[1],
         anAllocated[2], nDimensionality, nUnit, -1, nVersion);
  return o;
}

} // namespace

TEST(OzmWaveletBrickContext, ExtentsFollowTheStreamVersion)
{
  const struct
  {
    int32_t nVersion, nSize, nAllocated, nExtent;
  } aCases[] = {
      {669, 100, 128, 100}, {668, 20, 32, 20}, {666, 100, 128, 112}, {666, 64, 64, 64}, {666, 64, 128, 80},
      {666, 20, 32, 32},    {666, 1, 4, 2},    {666, 1, 1, 1},       {666, 31, 32, 32}, {666, 128, 256, 160},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(testing::Message() << "version " << c.nVersion << ", size " << c.nSize << ", allocated "
                                    << c.nAllocated);
    const int32_t anSize[3] = {c.nSize, c.nSize, c.nSize},
                  anAllocated[3] = {c.nAllocated, c.nAllocated, c.nAllocated};
    OzmWaveletBrickContext_c o = Make(c.nVersion, anSize, anAllocated, 3);
    for (int a = 0; a < 3; ++a)
      EXPECT_EQ(o.anExtent[a], c.nExtent);
    EXPECT_EQ(o.aanLevelGrid[0][0], c.nExtent) << "the plan starts from the extents";
  }
}

TEST(OzmWaveletBrickContext, SetUpFillsGeometryPlanAndBuffers)
{
  const int32_t anSize[3] = {100, 60, 1}, anAllocated[3] = {128, 64, 1};
  uint8_t aStream[8];
  OzmWaveletBrickContext_c o;
  o.nFirstListCount = o.nSecondListCount = 7;
  o.pNoValueSection = aStream;
  o.prSamples = (float *)aStream; // left alone by the set-up
  o.Init(0, aStream, nullptr, anSize[0], anSize[1], anSize[2], anAllocated[0], anAllocated[1], anAllocated[2],
         2, 3, -1, 669);
  EXPECT_EQ(o.pStreamStart, aStream);
  EXPECT_EQ(o.pStreamCursor, aStream);
  EXPECT_EQ(o.pNoValueSection, nullptr);
  EXPECT_EQ(o.prSamples, (float *)aStream);
  EXPECT_EQ(o.nSlicePitch, 128 * 64);
  EXPECT_EQ(o.nFirstListCount, 0);
  EXPECT_EQ(o.nSecondListCount, 0);
  EXPECT_EQ(o.nUnit, 3);
  EXPECT_EQ(o.nDimensionality, 2);
  // 100 x 60 x 1 halves rounding up while an axis has 8 or more: 50 x 30, 25 x 15, 13 x 8, 7 x 4.
  ASSERT_EQ(o.nLevels, 4);
  const int32_t aanGrid[5][3] = {{100, 60, 1}, {50, 30, 1}, {25, 15, 1}, {13, 8, 1}, {7, 4, 1}};
  for (int i = 0; i <= 4; ++i)
    for (int a = 0; a < 3; ++a)
      EXPECT_EQ(o.aanLevelGrid[i][a], aanGrid[i][a]) << "level " << i << " axis " << a;
  EXPECT_EQ(o.anLevelSplit[3], 3);
  EXPECT_EQ(o.anLevel1Grid[0], 50);
  EXPECT_EQ(o.anLevel1Grid[1], 30);
  ASSERT_NE(o.pFirstList, nullptr);
  ASSERT_NE(o.pSecondList, nullptr);
  ASSERT_NE(o.puCodeBuffer, nullptr);
  // The last words of the largest buffers are there (AddressSanitizer checks the bounds).
  ((uint8_t *)o.pFirstList)[OzmWaveletBrickContext_c::c_nFirstListBytes - 1] = 1;
  ((uint8_t *)o.pSecondList)[OzmWaveletBrickContext_c::c_nSecondListBytes - 1] = 1;
  o.puCodeBuffer[128 * 64 + 8191] = 1;
  o.prMaximumMapA[50 * 30 - 1] = o.prMaximumMapB[50 * 30 - 1] = 1.0f;

  // The unit keeps its buffers for a brick that needs no more; threads without a unit have their own.
  OzmWaveletBrickContext_c oSame = o;
  oSame.Init(0, aStream, nullptr, 64, 32, 1, 64, 32, 1, 2, 3, -1, 669);
  EXPECT_EQ(oSame.puCodeBuffer, o.puCodeBuffer);
  EXPECT_EQ(oSame.prMaximumMapA, o.prMaximumMapA);
  OzmWaveletBrickContext_c oMain = Make(669, anSize, anAllocated, 2, 8), oOther;
  std::thread([&] { oOther = Make(669, anSize, anAllocated, 2, 8); }).join();
  EXPECT_NE(oMain.puCodeBuffer, oOther.puCodeBuffer);
}

TEST(OzmWaveletBrickContext, PlanWithoutLevelsUsesTheExtentsAsLevelOneGrid)
{
  const int32_t anSize[3] = {7, 5, 3}, anAllocated[3] = {8, 8, 4};
  OzmWaveletBrickContext_c o = Make(669, anSize, anAllocated, 3);
  EXPECT_EQ(o.nLevels, 0);
  EXPECT_EQ(o.anLevelSplit[0], 0);
  for (int a = 0; a < 3; ++a)
    EXPECT_EQ(o.anLevel1Grid[a], anSize[a]);
}

TEST(OzmWaveletBrickContext, MaskFillVisitsRowsYFirstAndIgnoresBitsBeyondTheExtent)
{
  // Extent 40 x 2 x 2 in an allocation of 64 x 4 x 2: two words per row.
  const int32_t anSize[3] = {40, 2, 2}, anAllocated[3] = {64, 4, 2};
  OzmWaveletBrickContext_c o = Make(669, anSize, anAllocated, 3);
  std::vector<float> lSamples(64 * 4 * 2, 1.0f);
  o.prSamples = lSamples.data();
  const uint32_t auMask[8] = {
      0x00000001u, 0xFFFFFF80u, // row (y 0, z 0): sample 0, sample 39 (bits 8 to 31 carry nothing)
      0x80000000u, 0x00000000u, // row (y 1, z 0): sample 31
      0x00000000u, 0x00000001u, // row (y 0, z 1): sample 32
      0x00000002u, 0xFFFFFF00u, // row (y 1, z 1): sample 1, nothing else
  };
  o.ApplyNoValueMask(auMask, -5.0f);
  std::vector<float> lExpected(64 * 4 * 2, 1.0f);
  lExpected[0] = lExpected[39] = -5.0f;
  lExpected[64 + 31] = -5.0f;
  lExpected[64 * 4 + 32] = -5.0f;
  lExpected[64 * 4 + 64 + 1] = -5.0f;
  EXPECT_EQ(lSamples, lExpected);

  // All zero: nothing changes. A NaN no-value is written as that NaN, bit for bit.
  const uint32_t auZero[8] = {};
  o.ApplyNoValueMask(auZero, 7.0f);
  EXPECT_EQ(lSamples, lExpected);
  const uint32_t uNaN = 0x7FC01234u;
  float rNaN;
  memcpy(&rNaN, &uNaN, 4);
  const uint32_t auOne[8] = {0x2u};
  o.ApplyNoValueMask(auOne, rNaN);
  uint32_t uStored;
  memcpy(&uStored, &lSamples[1], 4);
  EXPECT_EQ(uStored, uNaN);
}

TEST(OzmWaveletBrickContext, MaskWordsFollowRowsInOrder)
{
  // Extents 2 x 3 x 2: six one-word rows, (y 0, z 0), (y 1, z 0), (y 2, z 0), (y 0, z 1) ...; word k marks
  // sample x = k % 2 of its row. Extent x 32 takes exactly one word per row with every bit in use.
  const int32_t anSize[3] = {2, 3, 2}, anAllocated[3] = {4, 4, 2};
  OzmWaveletBrickContext_c o = Make(669, anSize, anAllocated, 3);
  std::vector<float> lSamples(4 * 4 * 2, 0.0f);
  o.prSamples = lSamples.data();
  const uint32_t auMask[6] = {1, 2, 1, 2, 1, 2};
  o.ApplyNoValueMask(auMask, 9.0f);
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        const bool isSet = y < 3 && x == (z * 3 + y) % 2;
        EXPECT_EQ(lSamples[z * 16 + y * 4 + x], isSet ? 9.0f : 0.0f) << x << " " << y << " " << z;
      }

  const int32_t anWide[3] = {32, 1, 1}, anWideAllocated[3] = {32, 1, 1};
  OzmWaveletBrickContext_c oWide = Make(669, anWide, anWideAllocated, 1);
  std::vector<float> lRow(32, 0.0f);
  oWide.prSamples = lRow.data();
  const uint32_t uAll = 0xFFFFFFFFu;
  oWide.ApplyNoValueMask(&uAll, 1.0f);
  EXPECT_EQ(lRow, std::vector<float>(32, 1.0f));
}

TEST(OzmWaveletBrickContext, ClearingTheMapsCoversTheLevelOneGridAndNothingMore)
{
  // A larger brick first, so that the unit's maps have room beyond the next brick's cells.
  const int32_t anLarge[3] = {128, 128, 128}, anSize[3] = {64, 64, 64};
  Make(669, anLarge, anLarge, 3, 5);
  OzmWaveletBrickContext_c o = Make(669, anSize, anSize, 3, 5);
  ASSERT_EQ(o.anLevel1Grid[0] * o.anLevel1Grid[1] * o.anLevel1Grid[2], 32768);
  for (int i = 0; i <= 32768; ++i)
    o.prMaximumMapA[i] = o.prMaximumMapB[i] = -3.0f;
  o.ClearMaximumMaps();
  for (int i = 0; i < 32768; ++i) {
    ASSERT_EQ(o.prMaximumMapA[i], 0.0f) << i;
    ASSERT_FALSE(std::signbit(o.prMaximumMapB[i])) << i;
  }
  EXPECT_EQ(o.prMaximumMapA[32768], -3.0f);
  EXPECT_EQ(o.prMaximumMapB[32768], -3.0f);
}
