// Operations on the values of whole data blocks in CPU memory.

#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "0_BasicTypes/OzmDataBlock/OzmDataBlockMinMax.h"
#include "OzmDataBlockTestSupport.h"

using Ozm::KavraLib::DataBlock;
using OzmDataBlockTest::At;
using OzmDataBlockTest::FatalText;
using OzmDataBlockTest::Fill;
using testing::HasSubstr;

namespace {
constexpr float c_rNaN = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST(OzmDataBlockValues, ValueRangesOfTheAllocatedValues)
{
  // A texture home pads 5 x 3 to 8 x 4; the read replicates the edges, so the margin adds no new value.
  auto p = OzmDataBlock_c::Create2D(DataBlock::FORMAT_U8, 1, 5, 3, DataBlock::MEMORY_GL_TEXTURE);
  Fill<uint8_t>(
      *p, [](int64_t x, int64_t y, int64_t, int64_t, int) { return x == 0 && y == 0 ? 255 : 10 + x + y; });
  float rMin = 0.0f, rMax = 255.0f;
  p->GetValueRange(rMin, rMax);
  EXPECT_EQ(rMin, 11.0f);
  EXPECT_EQ(rMax, 255.0f);
  rMin = 0.0f, rMax = 254.0f;
  EXPECT_TRUE(p->GetValueRangeExcluding(rMin, rMax, 0.0f));
  EXPECT_EQ(rMin, 11.0f);
  EXPECT_EQ(rMax, 16.0f);
  float aRange[2] = {0.0f, 255.0f};
  EXPECT_FALSE(p->GetValueRangeAboveMinimum(aRange));

  auto pFloats = OzmDataBlock_c::Create1D(DataBlock::FORMAT_R32, 1, 3, 0);
  float *q = pFloats->GetWriteBufferR32();
  q[0] = 1.0f, q[1] = 2.0f, q[2] = -1.0f;
  float aFrom[2] = {1.0f, 9.0f};
  EXPECT_TRUE(pFloats->GetValueRangeAboveMinimum(aFrom));
  EXPECT_EQ(aFrom[0], 2.0f);
  EXPECT_EQ(aFrom[1], 2.0f);
}

TEST(OzmDataBlockValues, ClampingMovesFloatsIntoTheRange)
{
  auto p = OzmDataBlock_c::Create1D(DataBlock::FORMAT_R32, 1, 4, 0);
  const float aRange[2] = {0.0f, 1.0f};
  const auto fnFill = [&] {
    float *q = p->GetWriteBufferR32();
    q[0] = -1.0f, q[1] = 0.5f, q[2] = 2.0f, q[3] = c_rNaN;
  };
  fnFill();
  p->Clamp(aRange);
  const float *q = p->GetReadBufferR32();
  EXPECT_EQ(std::vector<float>(q, q + 4), (std::vector<float>{0.0f, 0.5f, 1.0f, 1.0f}));
  fnFill();
  p->ClampKeepingNoValue(aRange, 2.0f);
  q = p->GetReadBufferR32();
  EXPECT_EQ(std::vector<float>(q, q + 4), (std::vector<float>{0.0f, 0.5f, 2.0f, 1.0f}));

  // Every component of every element, and nothing for other formats.
  auto pPairs = OzmDataBlock_c::Create1D(DataBlock::FORMAT_R32, 2, 3, 0);
  Fill<float>(*pPairs, [](int64_t x, int64_t, int64_t, int64_t, int c) { return 5.0f * (c + x); });
  pPairs->Clamp(aRange);
  EXPECT_EQ(At<float>(*pPairs, 2, 0, 0, 0, 1), 1.0f);
  auto pCodes = OzmDataBlock_c::Create1D(DataBlock::FORMAT_U8, 1, 3, 0);
  pCodes->GetWriteBufferU8()[0] = 200;
  pCodes->Clamp(aRange);
  EXPECT_EQ(pCodes->GetReadBufferU8()[0], 200);
}

// The parallel scan answers by reduction: every outermost index is looked at, and the answer is the same
// wherever (and how often) an outside value lies.
TEST(OzmDataBlockValues, RangeTestsLookInsideTheSizesOnly)
{
  const float aRange[2] = {0.0f, 1.0f};
  auto p = OzmDataBlock_c::Create2D(DataBlock::FORMAT_R32, 1, 3, 3, DataBlock::MEMORY_GL_TEXTURE);
  float *q = p->GetWriteBufferR32();
  for (int i = 0; i < 16; ++i)
    q[i] = 0.5f;
  q[3] = c_rNaN; // margin of row 0
  q[12] = 7.0f;  // margin row
  EXPECT_FALSE(p->HasValuesOutsideRange(aRange, -1));
  q[5] = c_rNaN;
  EXPECT_TRUE(p->HasValuesOutsideRange(aRange, -1)) << "NaN counts as outside";
  EXPECT_TRUE(p->HasValuesOutsideRangeIgnoringNoValue(aRange, -1, 7.0f));

  for (int nDimensionality : {1, 3, 4}) {
    SCOPED_TRACE(nDimensionality);
    auto pBig = nDimensionality == 1   ? OzmDataBlock_c::Create1D(DataBlock::FORMAT_R32, 1, 4096, 0)
                : nDimensionality == 3 ? OzmDataBlock_c::Create3D(DataBlock::FORMAT_R32, 1, 17, 23, 31, 0)
                                       : OzmDataBlock_c::Create4D(DataBlock::FORMAT_R32, 1, 7, 5, 3, 29);
    const int64_t n = pBig->GetSize64(0) * pBig->GetSize64(1) * pBig->GetSize64(2) * pBig->GetSize64(3);
    float *pData = pBig->GetWriteBufferR32();
    for (int64_t i = 0; i < n; ++i)
      pData[i] = 0.25f;
    EXPECT_FALSE(pBig->HasValuesOutsideRange(aRange, DataBlock::MEMORY_CPU));
    for (int64_t nAt : {(int64_t)0, n / 3, n - 1}) {
      pData[nAt] = -2.0f;
      EXPECT_TRUE(pBig->HasValuesOutsideRange(aRange, DataBlock::MEMORY_CPU)) << nAt;
      EXPECT_FALSE(pBig->HasValuesOutsideRangeIgnoringNoValue(aRange, DataBlock::MEMORY_CPU, -2.0f)) << nAt;
      pData[nAt] = 0.25f;
    }
  }
  auto pCodes = OzmDataBlock_c::Create1D(DataBlock::FORMAT_U8, 1, 3, 0);
  EXPECT_FALSE(pCodes->HasValuesOutsideRange(aRange, -1)) << "R32 only";
}

// Each block is read at its own pitches: a block in a texture home compares with one in a CPU home.
TEST(OzmDataBlockValues, DifferencesAndSubtraction)
{
  auto pA = OzmDataBlock_c::Create2D(DataBlock::FORMAT_U8, 1, 3, 2, DataBlock::MEMORY_GL_TEXTURE);
  auto pB = OzmDataBlock_c::Create2D(DataBlock::FORMAT_U8, 1, 3, 2, DataBlock::MEMORY_CPU);
  Fill<uint8_t>(*pA, [](int64_t x, int64_t y, int64_t, int64_t, int) { return 10 * (x + 3 * y); });
  Fill<uint8_t>(*pB, [](int64_t x, int64_t y, int64_t, int64_t, int) { return 10 * (x + 3 * y); });
  double rSum = -1, rMax = -1, rDeviation = -1;
  EXPECT_EQ(OzmDataBlock_c::ComputeDifferenceStatistics(rSum, rMax, rDeviation, pA.get(), pB.get()), 0.0);
  EXPECT_EQ(rSum, 0.0);
  EXPECT_EQ(rMax, 0.0);
  EXPECT_EQ(rDeviation, 0.0);
  At<uint8_t>(*pA, 2, 1) += 10; // one difference of 10 codes among six
  const double h = 10.0 / 255.0, rMean = h / 6.0;
  EXPECT_DOUBLE_EQ(OzmDataBlock_c::ComputeDifferenceStatistics(rSum, rMax, rDeviation, pA.get(), pB.get()),
                   h * h);
  EXPECT_DOUBLE_EQ(rSum, h);
  EXPECT_DOUBLE_EQ(rMax, h);
  EXPECT_DOUBLE_EQ(rDeviation, 5 * rMean * rMean + (h - rMean) * (h - rMean));

  struct Case
  {
    uint8_t a, b, uExpected;
  };
  for (const Case &c : {Case{10, 250, 0}, Case{250, 10, 255}, Case{100, 100, 128}, Case{100, 90, 138}}) {
    At<uint8_t>(*pA, 1, 1) = c.a;
    At<uint8_t>(*pB, 1, 1) = c.b;
    pA->SubtractFrom(pB.get());
    EXPECT_EQ(At<uint8_t>(*pA, 1, 1), c.uExpected) << (int)c.a << " - " << (int)c.b;
  }
  auto pWide = OzmDataBlock_c::Create1D(DataBlock::FORMAT_U16, 1, 3, 0);
  auto pWideB = OzmDataBlock_c::Create1D(DataBlock::FORMAT_U16, 1, 3, 0);
  uint16_t *w = pWide->GetWriteBufferU16(), *v = pWideB->GetWriteBufferU16();
  w[0] = 0, v[0] = 40000, w[1] = 40000, v[1] = 0, w[2] = 5, v[2] = 2;
  pWide->SubtractFrom(pWideB.get());
  w = pWide->GetWriteBufferU16();
  EXPECT_EQ(std::vector<uint16_t>(w, w + 3), (std::vector<uint16_t>{0, 65535, 32771}));

  auto pInts = OzmDataBlock_c::Create1D(DataBlock::FORMAT_U32, 1, 3, 0);
  EXPECT_THAT(FatalText([&] { pInts->SubtractFrom(pInts.get()); }), HasSubstr("Illegal datablock format!"));
  EXPECT_THAT(FatalText([&] { pWide->SubtractFrom(pB.get()); }), HasSubstr("Illegal datablock format!"));
}

TEST(OzmDataBlockValues, MinMaxPyramidOfA64CubeIn16CubedBricks)
{
  auto p = OzmDataBlock_c::Create3D(DataBlock::FORMAT_U8, 1, 64, 64, 64, DataBlock::MEMORY_CPU);
  Fill<uint8_t>(*p,
                [](int64_t x, int64_t y, int64_t z, int64_t, int) { return (x * 13 + y * 7 + z * 3) % 256; });
  At<uint8_t>(*p, 20, 40, 60) = 255;
  const int32_t anBrick[3] = {16, 16, 16}, anCube[3] = {4, 4, 4};
  const int64_t n = OzmDataBlock_MinMaxCubeEntryCount(anCube);
  ASSERT_EQ(n, 64 + 8 + 1);
  std::vector<uint8_t> vMin(n), vMax(n), vFlag(n);
  p->BuildMinMaxCube(vMin.data(), vMax.data(), vFlag.data(), 0.0f, false, anBrick);
  for (int bz = 0; bz < 4; ++bz)
    for (int by = 0; by < 4; ++by)
      for (int bx = 0; bx < 4; ++bx) {
        int nMin = 255, nMax = 0, nFlag = 0;
        for (int z = 16 * bz; z < 16 * bz + 16; ++z)
          for (int y = 16 * by; y < 16 * by + 16; ++y)
            for (int x = 16 * bx; x < 16 * bx + 16; ++x) {
              const int u = At<uint8_t>(*p, x, y, z);
              if (u == 255) {
                nFlag = 255;
                continue;
              }
              nMin = std::min(nMin, u), nMax = std::max(nMax, u);
            }
        const int e = (bz * 4 + by) * 4 + bx;
        EXPECT_EQ(vMin[e], nMin);
        EXPECT_EQ(vMax[e], nMax);
        EXPECT_EQ(vFlag[e], nFlag) << e;
      }
  EXPECT_EQ(vFlag[64 + (3 / 2 * 2 + 2 / 2) * 2 + 1 / 2], 255) << "level 1 entry of brick (1, 2, 3)";
  EXPECT_EQ(vFlag[72], 255);
  EXPECT_EQ(vMax[72], 254);
}
