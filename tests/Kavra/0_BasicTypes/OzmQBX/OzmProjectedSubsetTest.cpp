// Projected subsets: every member against a double-precision reference of the plane, the sampling and
// the encoding (random planes through a chunk with margins and NoValue voxels); cells of neighbouring
// chunks whose margins overlap are written once; LOD steps and box origins; the encodings' worked values.

#include "0_BasicTypes/OzmQBX/OzmProjectedSubset.h"

#include "OzmChunkKernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace OzmChunkKernelTest;

namespace {

// A chunk of a 3D volume (dimension group 012) and the record its request would fill.
OzmChunkReadoutInfo ChunkInfo(const int32_t *anMinNoMargin, const int32_t *anMaxNoMargin, int32_t nMargin,
                              const int32_t *anVolume, int32_t nLOD = 0)
{
  OzmChunkReadoutInfo o{};
  for (int d = 0; d < 6; ++d) {
    const bool isIn = d < 3;
    o.anVoxelMinNoMargin[d] = isIn ? anMinNoMargin[d] : 0;
    o.anVoxelMaxNoMargin[d] = isIn ? anMaxNoMargin[d] : 1;
    o.anVoxelMin[d] = isIn ? std::max(0, anMinNoMargin[d] - nMargin) : 0;
    o.anVoxelMax[d] = isIn ? std::min(anVolume[d], anMaxNoMargin[d] + nMargin) : 1;
    o.anDimensionSize[d] = isIn ? anVolume[d] : 1;
    o.aisLODReduced[d] = nLOD > 0 ? 1 : 0;
  }
  o.nLOD = nLOD;
  for (int a = 0; a < 4; ++a) {
    o.anAxisDimension[a] = a < 3 ? a : -1;
    o.anBufferSize[a] = a < 3 ? (o.anVoxelMax[a] - o.anVoxelMin[a] + (1 << nLOD) - 1) >> nLOD : 1;
  }
  o.anBufferPitch[0] = 1;
  o.anBufferPitch[1] = o.anBufferSize[0];
  o.anBufferPitch[2] = o.anBufferSize[0] * o.anBufferSize[1];
  return o;
}

OzmProjectedSubsetBox Box(const float *arPlane, const int32_t *anOrigin, const int32_t *anEnd, int32_t nLOD)
{
  OzmProjectedSubsetBox b{};
  for (int k = 0; k < 4; ++k)
    b.arPlane[k] = arPlane[k];
  for (int d = 0; d < 6; ++d)
    b.anOrigin[d] = d < 2 ? anOrigin[d] : 0, b.anEnd[d] = d < 2 ? anEnd[d] : 1;
  b.nLOD = nLOD;
  b.anSize[0] = (anEnd[0] - anOrigin[0] + (1 << nLOD) - 1) >> nLOD;
  b.anSize[1] = (anEnd[1] - anOrigin[1] + (1 << nLOD) - 1) >> nLOD;
  b.anPitch[0] = 1, b.anPitch[1] = b.anSize[0];
  b.nDepthDimension = 2, b.nProjectedDimension0 = 0, b.nProjectedDimension1 = 1;
  return b;
}

struct FamilyCase
{
  int eFormat, eInterpolation;
  bool isUseNoValue;
};

template <int eFormat> void CompareWithReference(int eInterpolation, bool isUseNoValue)
{
  using T = typename OzmChunkFormat_tc<eFormat>::Element_t;
  std::mt19937 r(555 + eFormat * 16 + eInterpolation * 2 + isUseNoValue);
  const int32_t anVolume[3] = {24, 20, 16};
  const int32_t anMin[3] = {8, 4, 4}, anMax[3] = {16, 12, 12};
  const OzmChunkReadoutInfo oInfoShape = ChunkInfo(anMin, anMax, 2, anVolume);
  TestChunk_tc<eFormat> oChunk(oInfoShape.anBufferSize, isUseNoValue,
                               eInterpolation == eOzmInterpolationAngular, r);
  OzmChunkReadoutInfo oInfo = ChunkInfo(anMin, anMax, 2, anVolume);
  for (int a = 0; a < 3; ++a)
    oInfo.anBufferPitch[a] = oChunk.oParameters.anPitch[a];
  oInfo.rValueRangeMin = oChunk.oParameters.rValueRangeMin;
  oInfo.rValueRangeMax = oChunk.oParameters.rValueRangeMax;
  const float rNoValue = oChunk.oParameters.rNoValue;
  const auto pFill = OzmProjectedSubset_Get(eFormat, eInterpolation, isUseNoValue);
  ASSERT_NE(pFill, nullptr);

  const int32_t anOrigin[2] = {5, 2}, anEnd[2] = {21, 18};
  for (int nPlane = 0; nPlane < 12; ++nPlane) {
    std::uniform_real_distribution<float> oSlope(-0.6f, 0.6f);
    const float c = (r() % 2 ? 1.0f : -1.0f) * std::uniform_real_distribution<float>(0.7f, 1.5f)(r);
    const float arPlane[4] = {oSlope(r), oSlope(r), c,
                              -c * std::uniform_real_distribution<float>(2.0f, 14.0f)(r)};
    const OzmProjectedSubsetBox oBox = Box(arPlane, anOrigin, anEnd, 0);
    const T tSentinel = (T)7;
    std::vector<T> aOut(oBox.anSize[0] * oBox.anSize[1], tSentinel);
    pFill(aOut.data(), oChunk.Buffer(), oBox, oInfo, rNoValue);

    for (int32_t y = anOrigin[1]; y < anEnd[1]; ++y)
      for (int32_t x = anOrigin[0]; x < anEnd[0]; ++x) {
        const T tActual = aOut[(x - anOrigin[0]) + (y - anOrigin[1]) * oBox.anPitch[1]];
        double z =
            -((double)arPlane[0] * (x + 0.5) + (double)arPlane[1] * (y + 0.5) + arPlane[3]) / arPlane[2];
        z = z < 0 ? 0 : z >= anVolume[2] ? anVolume[2] - 1 : z;
        // float32 and float64 depths may honestly part next to a voxel boundary.
        if (std::fabs(z - std::round(z)) < 1e-3 || std::fabs(z - std::round(z - 0.5) - 0.5) < 1e-3) continue;
        const bool isInside = x >= anMin[0] && x < anMax[0] && y >= anMin[1] && y < anMax[1] &&
                              std::floor(z) >= anMin[2] && std::floor(z) < anMax[2];
        SCOPED_TRACE(testing::Message()
                     << "plane " << nPlane << " cell " << x << ", " << y << " depth " << z);
        if (!isInside) {
          EXPECT_EQ(tActual, tSentinel);
          continue;
        }
        const float arPosition[3] = {(float)(x + 0.5 - oInfo.anVoxelMin[0]),
                                     (float)(y + 0.5 - oInfo.anVoxelMin[1]),
                                     (float)(z - oInfo.anVoxelMin[2])};
        bool isUnstable = false;
        const double rExpected = oChunk.Reference(eInterpolation, isUseNoValue, arPosition, isUnstable);
        if (isUnstable) continue;
        const double rMin = oInfo.rValueRangeMin, rMax = oInfo.rValueRangeMax;
        if (isUseNoValue && rExpected == (double)rNoValue) {
          EXPECT_EQ(tActual, oChunk.oParameters.tNoValueCode);
          continue;
        }
        double rActual = (double)tActual, rStep = 0.0, rClamped = rExpected;
        if constexpr (eFormat == eOzmChunkFormatU8 || eFormat == eOzmChunkFormatU16) {
          rStep = oChunk.oParameters.rScale;
          rActual = tActual * (double)rStep + rMin;
          rClamped = std::min(std::max(rExpected, rMin), rMax);
        } else if constexpr (eFormat == eOzmChunkFormatU32 || eFormat == eOzmChunkFormatU64) {
          rStep = 1.0;
          rClamped = std::max(rExpected, 0.0);
        }
        double rError = std::fabs(rActual - rClamped);
        if (eInterpolation == eOzmInterpolationAngular)
          rError = std::min(rError, std::fabs(rError - (rMax - rMin)));
        EXPECT_LE(rError, rStep * 0.5 + oChunk.Tolerance() * 2) << rExpected << " stored " << rActual;
      }
  }
}

class OzmProjectedSubsetFamily : public testing::TestWithParam<FamilyCase>
{
};

TEST_P(OzmProjectedSubsetFamily, MatchesDoublePrecisionReference)
{
  const FamilyCase c = GetParam();
  OzmChunkKernelTest::WithFormat<1>(c.eFormat, [&](auto k) {
    CompareWithReference<decltype(k)::value>(c.eInterpolation, c.isUseNoValue);
  });
}

std::vector<FamilyCase> AllMembers()
{
  std::vector<FamilyCase> v;
  for (int f = 1; f <= 6; ++f)
    for (int i = 0; i <= 3; ++i)
      for (bool n : {false, true})
        v.push_back({f, i, n});
  return v;
}

std::string CaseName(const testing::TestParamInfo<FamilyCase> &i)
{
  static const char *s_aFormat[] = {"", "U8", "U16", "R32", "U32", "R64", "U64"};
  static const char *s_aInterpolation[] = {"Discrete", "Linear", "Cubic", "Angular"};
  return std::string(s_aFormat[i.param.eFormat]) + s_aInterpolation[i.param.eInterpolation] +
         (i.param.isUseNoValue ? "WithNoValue" : "");
}

INSTANTIATE_TEST_SUITE_P(AllMembers, OzmProjectedSubsetFamily, testing::ValuesIn(AllMembers()), CaseName);

TEST(OzmProjectedSubset, NoMemberForOneBitOrUnknownChoices)
{
  EXPECT_EQ(OzmProjectedSubset_Get(0, 1, false), nullptr);
  EXPECT_EQ(OzmProjectedSubset_Get(7, 1, false), nullptr);
  EXPECT_EQ(OzmProjectedSubset_Get(3, 4, false), nullptr);
  EXPECT_EQ(OzmProjectedSubset_Get(3, -1, true), nullptr);
}

// Every cell of a box written by a grid of chunks with overlapping margins: once each, and with the value
// of the chunk whose own range holds the point.
TEST(OzmProjectedSubset, ChunksWithOverlappingMarginsWriteEachCellOnce)
{
  const int32_t anVolume[3] = {16, 16, 16};
  const float arPlane[4] = {0.3f, -0.2f, -1.0f, 7.3f}; // depth crosses the chunk boundary at 8
  const int32_t anOrigin[2] = {0, 0}, anEnd[2] = {16, 16};
  const OzmProjectedSubsetBox oBox = Box(arPlane, anOrigin, anEnd, 0);
  std::vector<int> aWrites(256, 0);
  for (int cz = 0; cz < 2; ++cz)
    for (int cy = 0; cy < 2; ++cy)
      for (int cx = 0; cx < 2; ++cx) {
        const int32_t anMin[3] = {8 * cx, 8 * cy, 8 * cz}, anMax[3] = {8 * cx + 8, 8 * cy + 8, 8 * cz + 8};
        OzmChunkReadoutInfo oInfo = ChunkInfo(anMin, anMax, 2, anVolume);
        oInfo.rValueRangeMin = 0.0f, oInfo.rValueRangeMax = 100.0f;
        // The chunk's values name the chunk.
        std::vector<float> aChunk(oInfo.anBufferPitch[2] * oInfo.anBufferSize[2],
                                  (float)(1 + cx + 2 * cy + 4 * cz));
        std::vector<float> aOut(256, 0.0f);
        OzmProjectedSubset_Get(3, 1, false)(aOut.data(), aChunk.data(), oBox, oInfo, -1.0f);
        for (int i = 0; i < 256; ++i)
          if (aOut[i] != 0.0f) {
            ++aWrites[i];
            const int x = i % 16, y = i / 16;
            const float z = std::fmin(
                std::fmax(((y + 0.5f) * arPlane[1] + (x + 0.5f) * arPlane[0] + arPlane[3]), 0.0f), 15.0f);
            EXPECT_EQ(aOut[i], (float)(1 + x / 8 + 2 * (y / 8) + 4 * ((int)z / 8))) << x << ", " << y;
          }
      }
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(aWrites[i], 1) << "cell " << i;
}

TEST(OzmProjectedSubset, LevelOfDetailStepsAndUnalignedOrigin)
{
  // LOD 1, a chunk over voxels [64, 128) of a box [1, 101): cells 32 to 49 (voxels 65 to 99).
  const int32_t anVolume[3] = {256, 256, 4};
  const int32_t anMin[3] = {64, 0, 0}, anMax[3] = {128, 2, 4};
  OzmChunkReadoutInfo oInfo = ChunkInfo(anMin, anMax, 0, anVolume, 1);
  oInfo.rValueRangeMin = 0.0f, oInfo.rValueRangeMax = 1000.0f;
  std::vector<float> aChunk(oInfo.anBufferPitch[2] * oInfo.anBufferSize[2]);
  for (int i = 0; i < oInfo.anBufferSize[0]; ++i)
    for (int k = 0; k < oInfo.anBufferPitch[2] * oInfo.anBufferSize[2] / oInfo.anBufferSize[0]; ++k)
      aChunk[i + k * oInfo.anBufferSize[0]] = (float)(64 + 2 * i);
  const float arPlane[4] = {0.0f, 0.0f, 1.0f, -1.5f};
  const int32_t anOrigin[2] = {1, 0}, anEnd[2] = {101, 2};
  const OzmProjectedSubsetBox oBox = Box(arPlane, anOrigin, anEnd, 1);
  std::vector<float> aOut(oBox.anSize[0] * oBox.anSize[1], -1.0f);
  OzmProjectedSubset_Get(3, 0, false)(aOut.data(), aChunk.data(), oBox, oInfo, -5.0f);
  for (int c = 0; c < oBox.anSize[0]; ++c) {
    // Cell c samples voxel 1 + 2c + 1: the buffer voxel at (2 + 2c - 64) / 2.
    const float rExpected = c >= 32 && c <= 49 ? (float)(64 + 2 * ((2 + 2 * c - 64) / 2)) : -1.0f;
    EXPECT_EQ(aOut[c], rExpected) << "cell " << c;
  }
}

TEST(OzmProjectedSubset, NoValueCodesAndNaNPlanes)
{
  // One voxel whose value the tests set; a flat plane at depth 0.5.
  const int32_t anVolume[3] = {1, 1, 1}, anMin[3] = {0, 0, 0}, anMax[3] = {1, 1, 1};
  const float arPlane[4] = {0.0f, 0.0f, 1.0f, -0.5f};
  const int32_t anOrigin[2] = {0, 0}, anEnd[2] = {1, 1};
  const OzmProjectedSubsetBox oBox = Box(arPlane, anOrigin, anEnd, 0);
  const float rNaN = std::numeric_limits<float>::quiet_NaN();
  // U32: -1 gives 0, 2.5 gives 3, 5e9 all ones; NoValue codes of -1 and 5e9.
  EXPECT_EQ(OzmProjectedSubset_NoValueCodeU32(-1.0f), 0u);
  EXPECT_EQ(OzmProjectedSubset_NoValueCodeU32(5e9f), 0xFFFFFFFFu);
  EXPECT_EQ(OzmProjectedSubset_NoValueCodeU32(rNaN), 0u);
  EXPECT_EQ(OzmProjectedSubset_NoValueCodeU32(2.5f), 3u);
  // A NaN plane writes nothing.
  const float arNaNPlane[4] = {rNaN, 0.0f, 1.0f, 0.0f};
  OzmChunkReadoutInfo oInfo = ChunkInfo(anMin, anMax, 0, anVolume);
  const float aChunk[1] = {3.0f};
  float aOut[1] = {-7.0f};
  OzmProjectedSubset_Get(3, 1, false)(aOut, aChunk, Box(arNaNPlane, anOrigin, anEnd, 0), oInfo, -1.0f);
  EXPECT_EQ(aOut[0], -7.0f);
  OzmProjectedSubset_Get(3, 1, false)(aOut, aChunk, oBox, oInfo, -1.0f);
  EXPECT_EQ(aOut[0], 3.0f);
}

TEST(OzmProjectedSubset, U8CodesClampAtTheRangeEnds)
{
  // A step along the depth dimension; cubic overshoots it on both sides, and the codes stop at 0 and 254.
  const int32_t anVolume[3] = {1, 1, 7}, anMin[3] = {0, 0, 0}, anMax[3] = {1, 1, 7};
  OzmChunkReadoutInfo oInfo = ChunkInfo(anMin, anMax, 0, anVolume);
  oInfo.rValueRangeMin = 0.0f, oInfo.rValueRangeMax = 254.0f; // one code per unit with NoValue
  const uint8_t aChunk[7] = {0, 0, 0, 254, 254, 254, 255};
  const int32_t anOrigin[2] = {0, 0}, anEnd[2] = {1, 1};
  struct
  {
    float rDepth;
    uint8_t uExpected;
  } const aCase[] = {{2.25f, 0}, {3.75f, 254}, {3.5f, 254}, {2.5f, 0}, {6.5f, 255}};
  for (const auto &c : aCase) {
    const float arPlane[4] = {0.0f, 0.0f, 1.0f, -c.rDepth};
    uint8_t uOut = 77;
    OzmProjectedSubset_Get(eOzmChunkFormatU8, eOzmInterpolationCubic,
                           true)(&uOut, aChunk, Box(arPlane, anOrigin, anEnd, 0), oInfo, -1.0f);
    EXPECT_EQ(uOut, c.uExpected) << c.rDepth;
  }
}

} // namespace
