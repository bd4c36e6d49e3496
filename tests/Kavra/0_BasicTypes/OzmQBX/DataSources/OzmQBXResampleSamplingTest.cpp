// The two-dimensional sampling routines against the double-precision reference (every routine, random
// positions, block edges, NoValue samples) and their worked cases.

#include "0_BasicTypes/OzmQBX/DataSources/OzmQBXResampleSampling.h"

#include "../OzmChunkKernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace OzmChunkKernelTest;

namespace {

struct RoutineCase
{
  int eFormat, eInterpolation;
  bool isUseNoValue;
};

template <int eFormat> void CompareWithReference(int eInterpolation, bool isUseNoValue)
{
  const auto pRoutine = OzmReadout2D_Get<eFormat>(eInterpolation, isUseNoValue);
  ASSERT_NE(pRoutine, nullptr);
  std::mt19937 r(31 + eFormat * 8 + eInterpolation * 2 + isUseNoValue);
  for (int nBlock = 0; nBlock < 4; ++nBlock) {
    const int32_t anSize[3] = {1 + (int32_t)(r() % 7), 1 + (int32_t)(r() % 6), 1};
    TestChunk_tc<eFormat> oBlock(anSize, isUseNoValue, eInterpolation == eOzmInterpolationAngular, r);
    for (int i = 0; i < 400; ++i) {
      float arPosition[3] = {std::uniform_real_distribution<float>(-2.0f, anSize[0] + 2.0f)(r),
                             std::uniform_real_distribution<float>(-2.0f, anSize[1] + 2.0f)(r), 0.5f};
      if (i % 4 == 0) arPosition[0] = (float)(r() % (anSize[0] + 1)) + 0.5f * (float)(r() % 2);
      bool isUnstable = false;
      const double rExpected = oBlock.Reference(eInterpolation, isUseNoValue, arPosition, isUnstable);
      if (isUnstable) continue;
      const double rActual = (double)pRoutine(oBlock.oParameters, oBlock.Buffer(), arPosition);
      double rError = std::fabs(rActual - rExpected);
      if (eInterpolation == eOzmInterpolationAngular)
        rError = std::min(rError, std::fabs(rError - ((double)oBlock.oParameters.rValueRangeMax -
                                                      oBlock.oParameters.rValueRangeMin)));
      ASSERT_LE(rError, oBlock.Tolerance())
          << arPosition[0] << ", " << arPosition[1] << " expected " << rExpected;
    }
  }
}

class OzmReadout2DFamily : public testing::TestWithParam<RoutineCase>
{
};

TEST_P(OzmReadout2DFamily, MatchesDoublePrecisionReference)
{
  const RoutineCase c = GetParam();
  OzmChunkKernelTest::WithFormat<1>(c.eFormat, [&](auto k) {
    CompareWithReference<decltype(k)::value>(c.eInterpolation, c.isUseNoValue);
  });
}

std::vector<RoutineCase> AllRoutines()
{
  std::vector<RoutineCase> v;
  for (int f = 1; f <= 6; ++f)
    for (int i = 1; i <= 3; ++i)
      for (bool n : {false, true})
        v.push_back({f, i, n});
  return v;
}

std::string CaseName(const testing::TestParamInfo<RoutineCase> &i)
{
  static const char *s_aFormat[] = {"", "U8", "U16", "R32", "U32", "R64", "U64"};
  static const char *s_aInterpolation[] = {"", "Linear", "Cubic", "Angular"};
  return std::string(s_aInterpolation[i.param.eInterpolation]) + (i.param.isUseNoValue ? "NoValue_" : "_") +
         s_aFormat[i.param.eFormat];
}

INSTANTIATE_TEST_SUITE_P(AllRoutines, OzmReadout2DFamily, testing::ValuesIn(AllRoutines()), CaseName);

OzmReadoutDescriptor_tc<float> Row(int32_t n, float rMin, float rMax, float rNoValue)
{
  OzmReadoutDescriptor_tc<float> d{};
  d.anSize[0] = n, d.anSize[1] = d.anSize[2] = 1;
  d.anPitch[0] = 1, d.anPitch[1] = d.anPitch[2] = n;
  d.rValueRangeMin = rMin, d.rValueRangeMax = rMax, d.tNoValueCode = rNoValue, d.rNoValue = rNoValue;
  return d;
}

TEST(OzmReadout2D, WorkedCases)
{
  EXPECT_EQ(OzmReadout2D_Get<eOzmChunkFormatR32>(0, false), nullptr);
  EXPECT_EQ(OzmReadout2D_Get<eOzmChunkFormatR32>(4, false), nullptr);
  EXPECT_EQ(OzmReadout2D_Get<eOzmChunkFormatU16>(2, true), OzmReadout2DCubicNoValue_U16);

  const float rNV = -999.0f;
  const auto d = Row(3, 0.0f, 100.0f, rNV);
  const float a[3] = {10.0f, rNV, 30.0f};
  const float p1[2] = {0.75f, 0.5f}, p2[2] = {1.25f, 0.5f}, pLeft[2] = {0.2f, 0.5f};
  EXPECT_FLOAT_EQ(OzmReadout2DLinearNoValue_R32(d, a, p1), 10.0f);
  EXPECT_EQ(OzmReadout2DLinearNoValue_R32(d, a, p2), rNV);
  EXPECT_EQ(OzmReadout2DLinear_R32(d, a, pLeft), 10.0f);
  const float aCentre[3] = {1.0f, 2.0f, 4.0f};
  const float pCentre[2] = {1.5f, 0.5f};
  EXPECT_FLOAT_EQ(OzmReadout2DLinear_R32(d, aCentre, pCentre), 2.0f);
  EXPECT_FLOAT_EQ(OzmReadout2DCubic_R32(d, aCentre, pCentre), 2.0f);

  const auto dAngle = Row(2, 0.0f, 360.0f, rNV);
  const float aWrap[2] = {350.0f, 10.0f}, aNear[2] = {10.0f, 30.0f};
  const float pHalf[2] = {1.0f, 0.5f};
  EXPECT_FLOAT_EQ(OzmReadout2DAngular_R32(dAngle, aWrap, pHalf), 0.0f);
  EXPECT_FLOAT_EQ(OzmReadout2DAngular_R32(dAngle, aNear, pHalf), 20.0f);
  // No period: the nearest sample instead of NaN.
  const auto dFlat = Row(2, 5.0f, 5.0f, rNV);
  const float pRight[2] = {1.1f, 0.5f};
  EXPECT_EQ(OzmReadout2DAngular_R32(dFlat, aNear, pRight), 30.0f);
}

} // namespace
