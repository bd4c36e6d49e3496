// The chunk samplers against a double-precision reference (every member, random positions inside and
// outside the buffer, chunk edges, NoValue taps), the worked edge cases, the fallbacks and the rounding
// functions.

#include "0_BasicTypes/OzmQBX/OzmChunkSampler.h"

#include "OzmChunkKernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace OzmChunkKernelTest;

namespace {

struct FamilyCase
{
  int eFormat;
  int eInterpolation;
  bool isUseNoValue;
};

std::string CaseName(const testing::TestParamInfo<FamilyCase> &rInfo)
{
  static const char *s_aFormat[] = {"1Bit", "U8", "U16", "R32", "U32", "R64", "U64"};
  static const char *s_aInterpolation[] = {"Discrete", "Linear", "Cubic", "Angular"};
  return std::string(s_aFormat[rInfo.param.eFormat]) + s_aInterpolation[rInfo.param.eInterpolation] +
         (rInfo.param.isUseNoValue ? "WithNoValue" : "");
}

std::vector<FamilyCase> AllMembers()
{
  std::vector<FamilyCase> v;
  for (int f = 0; f <= 6; ++f)
    for (int i = f == 0 ? 1 : 0; i <= 3; ++i)
      for (bool n : {false, true})
        v.push_back({f, i, n});
  return v;
}

template <int eFormat> void CompareWithReference(int eInterpolation, bool isUseNoValue)
{
  using Result = typename OzmChunkFormat_tc<eFormat>::Result_t;
  const auto pSampler = OzmChunkSampler_Get<eFormat>(eInterpolation, isUseNoValue);
  ASSERT_NE(pSampler, nullptr);
  std::mt19937 oRandom(1234 + eFormat * 16 + eInterpolation * 2 + isUseNoValue);
  for (int nRound = 0; nRound < 4; ++nRound) {
    // Sizes from 1 (an axis a 2D buffer lacks) up, pitches wider than the sizes.
    const int32_t anSize[3] = {1 + (int32_t)(oRandom() % 6), 1 + (int32_t)(oRandom() % 5),
                               nRound == 0 ? 1 : 1 + (int32_t)(oRandom() % 4)};
    TestChunk_tc<eFormat> oChunk(anSize, isUseNoValue, eInterpolation == eOzmInterpolationAngular, oRandom);
    std::uniform_real_distribution<float> oOutside(-2.0f, 2.0f);
    for (int nSample = 0; nSample < 400; ++nSample) {
      float arPosition[3];
      for (int a = 0; a < 3; ++a) {
        const float rSize = (float)anSize[a];
        switch (oRandom() % 4) {
        case 0: // chunk edges and voxel centres
          arPosition[a] = (float)(oRandom() % (anSize[a] + 1)) + (oRandom() % 2 ? 0.5f : 0.0f);
          break;
        case 1: // around and outside the buffer
          arPosition[a] = oRandom() % 2 ? oOutside(oRandom) : rSize + oOutside(oRandom);
          break;
        default:
          arPosition[a] = std::uniform_real_distribution<float>(0.0f, rSize)(oRandom);
        }
      }
      bool isUnstable = false;
      const double rExpected = oChunk.Reference(eInterpolation, isUseNoValue, arPosition, isUnstable);
      if (isUnstable) continue;
      const Result rActual = pSampler(oChunk.oParameters, oChunk.Buffer(), arPosition);
      SCOPED_TRACE(testing::Message()
                   << "position " << arPosition[0] << ", " << arPosition[1] << ", " << arPosition[2]
                   << " sizes " << anSize[0] << "x" << anSize[1] << "x" << anSize[2]);
      if (std::isnan(rExpected)) {
        EXPECT_TRUE(std::isnan((double)rActual));
        continue;
      }
      double rError = std::fabs((double)rActual - rExpected);
      if (eInterpolation == eOzmInterpolationAngular) {
        const double P = (double)oChunk.oParameters.rValueRangeMax - oChunk.oParameters.rValueRangeMin;
        rError = std::min(rError, std::fabs(rError - P));
      }
      EXPECT_LE(rError, oChunk.Tolerance()) << "expected " << rExpected << " got " << rActual;
    }
  }
}

class OzmChunkSamplerFamily : public testing::TestWithParam<FamilyCase>
{
};

TEST_P(OzmChunkSamplerFamily, MatchesDoublePrecisionReference)
{
  const FamilyCase c = GetParam();
  OzmChunkKernelTest::WithFormat<0>(c.eFormat, [&](auto k) {
    CompareWithReference<decltype(k)::value>(c.eInterpolation, c.isUseNoValue);
  });
}

INSTANTIATE_TEST_SUITE_P(AllMembers, OzmChunkSamplerFamily, testing::ValuesIn(AllMembers()), CaseName);

TEST(OzmChunkSampler, DispatchTableHasNoMemberOutsideTheFamily)
{
  EXPECT_EQ(OzmChunkSampler_Get<eOzmChunkFormat1Bit>(eOzmInterpolationDiscrete, false), nullptr);
  EXPECT_EQ(OzmChunkSampler_Get<eOzmChunkFormatR32>(4, false), nullptr);
  EXPECT_EQ(OzmChunkSampler_Get<eOzmChunkFormatR32>(-1, true), nullptr);
  EXPECT_EQ(OzmChunkSampler_Get<eOzmChunkFormatR32>(eOzmInterpolationCubic, true),
            OzmChunkSampleCubic3DWithNoValue<eOzmChunkFormatR32>);
  EXPECT_EQ(OzmChunkSampler_Get<eOzmChunkFormatU16>(eOzmInterpolationDiscrete, false),
            OzmChunkSampleDiscrete3D<eOzmChunkFormatU16>);
}

TEST(OzmChunkSampler, ReadoutMethodMapsToInterpolationIndex)
{
  struct
  {
    int32_t eReadout;
    bool isDiscreteChannel;
    int32_t eExpected;
  } const aCase[] = {{0, false, eOzmInterpolationCubic},
                     {1, false, eOzmInterpolationLinear},
                     {2, false, eOzmInterpolationDiscrete},
                     {3, false, eOzmInterpolationAngular},
                     {0, true, eOzmInterpolationDiscrete},
                     {3, true, eOzmInterpolationDiscrete},
                     {4, false, -1},
                     {-1, true, -1}};
  for (const auto &c : aCase)
    EXPECT_EQ(OzmInterpolationMethod_FromReadoutMethod(c.eReadout, c.isDiscreteChannel), c.eExpected)
        << c.eReadout << " " << c.isDiscreteChannel;
}

// A 2 x 1 x 1 R32 buffer and its parameters.
OzmChunkSamplerParameters_tc<float> R32Parameters(int32_t n0, int32_t n1, int32_t n2, float rMin, float rMax,
                                                  float rNoValue)
{
  OzmChunkSamplerParameters_tc<float> p{};
  p.anSize[0] = n0, p.anSize[1] = n1, p.anSize[2] = n2;
  p.anPitch[0] = 1, p.anPitch[1] = n0, p.anPitch[2] = n0 * n1;
  p.rValueRangeMin = rMin, p.rValueRangeMax = rMax;
  p.tNoValueCode = rNoValue, p.rNoValue = rNoValue;
  return p;
}

TEST(OzmChunkSampler, VoxelCentresEdgesAndSingleVoxelAxes)
{
  const float a[4] = {1.0f, 2.0f, 4.0f, 8.0f};
  const auto p = R32Parameters(4, 1, 1, 0.0f, 10.0f, -999.0f);
  const float c1[3] = {1.5f, 0.2f, 7.0f}, cLow[3] = {-3.0f, 0.5f, 0.5f}, cHigh[3] = {5.0f, 0.5f, 0.5f};
  for (auto f : {OzmChunkSampleLinear3D<3>, OzmChunkSampleCubic3D<3>, OzmChunkSampleAngular3D<3>}) {
    EXPECT_FLOAT_EQ(f(p, a, c1), 2.0f);
    EXPECT_FLOAT_EQ(f(p, a, cLow), 1.0f);
    EXPECT_FLOAT_EQ(f(p, a, cHigh), 8.0f);
  }
  const float cInteger[3] = {2.0f, 0.0f, 0.0f};
  EXPECT_EQ(OzmChunkSampleDiscrete3D<3>(p, a, cInteger), 4.0f);
  // Angular wraps a centre value into [min, min + P).
  const auto pNarrow = R32Parameters(4, 1, 1, 0.0f, 5.0f, -999.0f);
  const float c3[3] = {3.5f, 0.5f, 0.5f};
  EXPECT_FLOAT_EQ(OzmChunkSampleAngular3D<3>(pNarrow, a, c3), 3.0f);
}

TEST(OzmChunkSampler, NoValueNearestAndRenormalisedNeighbours)
{
  const float rNV = -999.25f;
  const float a[3] = {10.0f, rNV, 30.0f};
  const auto p = R32Parameters(3, 1, 1, 0.0f, 100.0f, rNV);
  const float cLeft[3] = {0.75f, 0.5f, 0.5f}, cMiddle[3] = {1.25f, 0.5f, 0.5f};
  for (auto f : {OzmChunkSampleLinear3DWithNoValue<3>, OzmChunkSampleCubic3DWithNoValue<3>,
                 OzmChunkSampleAngular3DWithNoValue<3>, OzmChunkSampleDiscrete3DWithNoValue<3>})
    EXPECT_EQ(f(p, a, cMiddle), rNV);
  for (auto f : {OzmChunkSampleLinear3DWithNoValue<3>, OzmChunkSampleAngular3DWithNoValue<3>,
                 OzmChunkSampleDiscrete3DWithNoValue<3>})
    EXPECT_FLOAT_EQ(f(p, a, cLeft), 10.0f);

  // U8, one of the eight taps 255: the weighted mean of the other seven.
  OzmChunkSamplerParameters_tc<uint8_t> q{};
  q.anSize[0] = q.anSize[1] = q.anSize[2] = 2;
  q.anPitch[1] = 2, q.anPitch[2] = 4;
  q.tNoValueCode = 255, q.rNoValue = -1.0f, q.rOffset = 0.0f, q.rScale = 1.0f;
  q.rValueRangeMax = 254.0f;
  const uint8_t b[8] = {10, 20, 30, 40, 50, 60, 70, 255};
  const float c[3] = {0.8f, 0.7f, 0.6f};
  double S = 0, W = 0;
  for (int k = 0; k < 7; ++k) {
    const double w = ((k & 1) ? 0.3 : 0.7) * ((k & 2) ? 0.2 : 0.8) * ((k & 4) ? 0.1 : 0.9);
    S += w * b[k], W += w;
  }
  EXPECT_NEAR(OzmChunkSampleLinear3DWithNoValue<1>(q, b, c), S / W, 1e-4);
}

TEST(OzmChunkSampler, AngularTakesTheShortWayAroundAndWrapsTheMaximum)
{
  const auto p = R32Parameters(2, 1, 1, 0.0f, 360.0f, -1.0f);
  const float a[2] = {350.0f, 10.0f}, aSame[2] = {360.0f, 360.0f}, aNear[2] = {10.0f, 30.0f};
  const float c[3] = {1.0f, 0.5f, 0.5f};
  EXPECT_FLOAT_EQ(OzmChunkSampleAngular3D<3>(p, a, c), 0.0f);
  EXPECT_FLOAT_EQ(OzmChunkSampleAngular3D<3>(p, aSame, c), 0.0f);
  EXPECT_FLOAT_EQ(OzmChunkSampleAngular3D<3>(p, aNear, c), 20.0f);
  EXPECT_FLOAT_EQ(OzmChunkSampleAngular3DWithNoValue<3>(p, a, c), 0.0f);
}

TEST(OzmChunkSampler, AngularOverAZeroWidthRangeTakesTheNearestVoxel)
{
  // Without a period the wrap would be 0 / 0.
  const auto p = R32Parameters(2, 1, 1, 5.0f, 5.0f, -1.0f);
  const float a[2] = {5.0f, 7.0f};
  const float c[3] = {1.2f, 0.5f, 0.5f};
  EXPECT_EQ(OzmChunkSampleAngular3D<3>(p, a, c), 7.0f);
  EXPECT_EQ(OzmChunkSampleAngular3DWithNoValue<3>(p, a, c), 7.0f);
  OzmChunkSamplerParameters_tc<double> q{};
  q.anSize[0] = 2, q.anSize[1] = q.anSize[2] = 1;
  q.rValueRangeMin = q.rValueRangeMax = 1.0f;
  const double b[2] = {1.0, 3.0};
  EXPECT_EQ(OzmChunkSampleAngular3D<5>(q, b, c), 3.0);
}

TEST(OzmChunkSampler, CubicWithNoValueFallsBackToLinearWhenTheWeightsCancel)
{
  // At t = 0.5 on every axis only the nearest voxel and the taps with negative weight hold values: their
  // weights sum below 0, so the cubic mean has no meaning.
  const float rNV = -999.0f;
  std::vector<float> a(64, rNV);
  const auto isOuter = [](int i) { return i == 0 || i == 3; };
  for (int z = 0; z < 4; ++z)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        if ((isOuter(x) + isOuter(y) + isOuter(z)) % 2 == 1) a[x + 4 * y + 16 * z] = 1000.0f;
  a[2 + 4 * 2 + 16 * 2] = 10.0f;
  const auto p = R32Parameters(4, 4, 4, 0.0f, 1000.0f, rNV);
  const float c[3] = {2.0f, 2.0f, 2.0f};
  EXPECT_FLOAT_EQ(OzmChunkSampleCubic3DWithNoValue<3>(p, a.data(), c), 10.0f);
}

TEST(OzmChunkSampler, CubicOvershootsAStep)
{
  const float a[6] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
  const auto p = R32Parameters(6, 1, 1, 0.0f, 1.0f, -1.0f);
  const float cLow[3] = {1.75f, 0.5f, 0.5f}, cHigh[3] = {4.25f, 0.5f, 0.5f};
  EXPECT_LT(OzmChunkSampleCubic3D<3>(p, a, cLow), 0.0f);
  EXPECT_GT(OzmChunkSampleCubic3D<3>(p, a, cHigh), 1.0f);
}

TEST(OzmChunkSampler, NaNCodeMatchesNothingAndNaNVoxelsPassThrough)
{
  const float rNaN = std::numeric_limits<float>::quiet_NaN();
  const auto p = R32Parameters(2, 1, 1, 0.0f, 1.0f, rNaN);
  const float a[2] = {1.0f, rNaN};
  const float c[3] = {1.0f, 0.5f, 0.5f}, cLeft[3] = {0.5f, 0.5f, 0.5f};
  EXPECT_TRUE(std::isnan(OzmChunkSampleLinear3DWithNoValue<3>(p, a, c)));
  EXPECT_EQ(OzmChunkSampleDiscrete3DWithNoValue<3>(p, a, cLeft), 1.0f);
}

TEST(OzmChunkSampler, OneBitOrderAndNoValueCode)
{
  OzmChunkSamplerParameters_tc<uint8_t> p{};
  p.anSize[0] = 8, p.anSize[1] = p.anSize[2] = 1;
  p.anPitch[1] = p.anPitch[2] = 8;
  p.rValueRangeMax = 1.0f;
  const uint8_t b[1] = {0x02}; // voxel 1 set
  const float c0[3] = {0.5f, 0.5f, 0.5f}, c1[3] = {1.5f, 0.5f, 0.5f}, cMid[3] = {1.0f, 0.5f, 0.5f};
  EXPECT_EQ(OzmChunkSampleLinear3D<0>(p, b, c0), 0.0f);
  EXPECT_EQ(OzmChunkSampleLinear3D<0>(p, b, c1), 1.0f);
  EXPECT_FLOAT_EQ(OzmChunkSampleLinear3D<0>(p, b, cMid), 0.5f);
  // NoValue code 1: only clear bits take part, so wherever the nearest voxel is clear the result is 0.
  p.tNoValueCode = 1, p.rNoValue = 7.0f;
  EXPECT_EQ(OzmChunkSampleLinear3DWithNoValue<0>(p, b, c1), 7.0f);
  const float cNearClear[3] = {0.9f, 0.5f, 0.5f};
  EXPECT_EQ(OzmChunkSampleLinear3DWithNoValue<0>(p, b, cNearClear), 0.0f);
  EXPECT_EQ(OzmChunkSampleCubic3DWithNoValue<0>(p, b, cNearClear), 0.0f);
}

TEST(OzmChunkSampler, U64BeyondDoublePrecisionRounds)
{
  OzmChunkSamplerParameters_tc<uint64_t> p{};
  p.anSize[0] = p.anSize[1] = p.anSize[2] = 1;
  const uint64_t b[1] = {(uint64_t(1) << 53) + 1};
  const float c[3] = {0.5f, 0.5f, 0.5f};
  EXPECT_EQ(OzmChunkSampleDiscrete3D<6>(p, b, c), 9007199254740992.0);
  EXPECT_EQ(OzmChunkSampleLinear3D<6>(p, b, c), 9007199254740992.0);
}

TEST(OzmChunkSampler, RoundClampToU64)
{
  struct
  {
    double r;
    uint64_t u;
  } const aCase[] = {{-0.3, 0},    {0.49, 0}, {0.5, 1}, {2.5, 3}, {18446744073709551616.0, ~0ull},
                     {1e30, ~0ull}};
  for (const auto &c : aCase) {
    EXPECT_EQ(OzmRoundClampDoubleToU64(c.r), c.u) << c.r;
    EXPECT_EQ(OzmRoundClampFloatToU64((float)c.r), c.u) << c.r;
  }
}

} // namespace
