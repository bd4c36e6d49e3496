// Chunk samplers at positions that are NaN, infinite or beyond the int32 range: every member reads inside its
// buffer (the buffer holds exactly its voxels, so the address sanitizer sees a stray read) and converts no
// float out of range (the undefined-behaviour sanitizer sees that); inside the range the floor is exact.

#include "0_BasicTypes/OzmQBX/OzmChunkSampler.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

namespace {

template <int eFormat> void SampleOddPositions()
{
  using Element_t = typename OzmChunkFormat_tc<eFormat>::Element_t;
  OzmChunkSamplerParameters_t<eFormat> oP{};
  const int32_t anSize[3] = {5, 3, 2};
  for (int a = 0; a < 3; ++a)
    oP.anSize[a] = anSize[a];
  oP.anPitch[0] = 1, oP.anPitch[1] = 5, oP.anPitch[2] = 15;
  oP.rValueRangeMin = -1.0f, oP.rValueRangeMax = 1.0f, oP.rScale = 1.0f;
  std::vector<Element_t> v(eFormat == eOzmChunkFormat1Bit ? 4 : 30);
  for (size_t i = 0; i < v.size(); ++i)
    v[i] = (Element_t)(i * 7 + 1);
  const float arOdd[] = {NAN,  INFINITY, -INFINITY,      FLT_MAX,      -FLT_MAX,
                         3e9f, -3e9f,    -2147483648.0f, 2147483520.0f};
  for (int eInterpolation = 0; eInterpolation <= 3; ++eInterpolation)
    for (bool isUseNoValue : {false, true}) {
      const auto pSample = OzmChunkSampler_Get<eFormat>(eInterpolation, isUseNoValue);
      if (!pSample) continue;
      for (float r : arOdd) {
        const float arPosition[3] = {r, 1.5f, -r};
        (void)pSample(oP, v.data(), arPosition);
      }
      if (eInterpolation == eOzmInterpolationDiscrete && eFormat == eOzmChunkFormatR32) {
        const float arFar[3] = {2147483520.0f, -2147483648.0f, NAN}; // the last voxel of row 0, slice 0
        EXPECT_EQ(pSample(oP, v.data(), arFar), (float)v[4]);
      }
    }
}

template <int... F> void SampleEveryFormat(std::integer_sequence<int, F...>)
{
  (SampleOddPositions<F>(), ...);
}

} // namespace

TEST(OzmChunkSampler, OddPositionsStayInsideTheBuffer)
{
  SampleEveryFormat(std::integer_sequence<int, 0, 1, 2, 3, 4, 5, 6>());
}
