// Noise kernels: the noise against a double-precision reference of the algorithm, every fill member's
// elements against the stored value encoded by the rules, the same voxel across chunkings, dimension groups
// and LODs, and the replacement cases.

#include "0_BasicTypes/OzmQBX/DataSources/OzmQBXGenNoiseKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The algorithm again, in double precision, from its description.
double ReferenceNoise(int N, const double *p, uint32_t uSeed)
{
  const double F = (std::sqrt(N + 1.0) - 1.0) / N, G = (N + 1.0 - std::sqrt(N + 1.0)) / (N * (N + 1.0));
  double rSum = 0, rTotal = 0, rAmplitude = 1, rFrequency = 1;
  for (uint32_t o = 79555561u; o < 81166296u; o += 322147u) {
    double q[4], x[4], s = 0;
    int32_t c[4], nSum = 0;
    for (int d = 0; d < N; ++d)
      q[d] = p[d] * rFrequency, s += q[d];
    s *= F;
    for (int d = 0; d < N; ++d)
      c[d] = (int32_t)std::floor(q[d] + s), nSum += c[d];
    for (int d = 0; d < N; ++d)
      x[d] = q[d] - (c[d] - nSum * G);
    int aOrder[4] = {0, 1, 2, 3};
    std::stable_sort(aOrder, aOrder + N, [&](int a, int b) { return x[a] > x[b]; });
    for (int k = 0; k <= N; ++k) {
      double t = 0.6;
      for (int d = 0; d < N; ++d)
        t -= x[d] * x[d];
      if (t > 0) {
        uint32_t h = uSeed * (uint32_t)(c[0] + 1), P = o;
        for (int d = 1; d < N; ++d) {
          const uint32_t hNext = (h ^ (P + 8953454u * h)) * (uint32_t)(c[d] + 1);
          P += h, h = hNext;
        }
        const uint32_t H = h ^ (P + 8953454u * h);
        double g = 0;
        for (int d = 0; d < N; ++d)
          if ((uint32_t)d != H % (uint32_t)N) g += ((H / ((uint32_t)N << d)) >> 1) & 1 ? x[d] : -x[d];
        rSum += g * t * t * t * t * rAmplitude;
      }
      if (k < N) {
        ++c[aOrder[k]];
        for (int d = 0; d < N; ++d)
          x[d] += G;
        x[aOrder[k]] -= 1;
      }
    }
    rAmplitude *= 0.35, rFrequency *= 3.5, rTotal += rAmplitude;
  }
  return rSum * 5 / rTotal + 0.5;
}

TEST(OzmQBXGenNoise, NoiseMatchesDoublePrecisionReference)
{
  std::mt19937 r(8);
  std::uniform_real_distribution<float> oPoint(-3.0f, 3.0f);
  float (*const apNoise[3])(const float *, uint32_t) = {OzmQBXGenNoise_Noise2D, OzmQBXGenNoise_Noise3D,
                                                        OzmQBXGenNoise_Noise4D};
  for (int N = 2; N <= 4; ++N) {
    double rMin = 1e9, rMax = -1e9;
    for (int i = 0; i < 2000; ++i) {
      float p[4];
      double q[4];
      for (int d = 0; d < 4; ++d)
        p[d] = oPoint(r), q[d] = p[d];
      const uint32_t uSeed = 1 + r() % 1000;
      const double rExpected = ReferenceNoise(N, q, uSeed);
      ASSERT_NEAR(apNoise[N - 2](p, uSeed), rExpected, 2e-3) << N << "D point " << i;
      rMin = std::min(rMin, rExpected), rMax = std::max(rMax, rExpected);
    }
    // A noise, not a constant.
    EXPECT_GT(rMax - rMin, 0.3) << N;
  }
}

// A chunk of a layout of N dimensions, dimension group 0..(N-1) or the one given, at LOD 0 or above.
OzmChunkReadoutInfo NoiseChunk(int N, const int32_t *anMin, const int32_t *anSize, const int32_t *anGroup,
                               int nLOD, float rMin, float rMax)
{
  OzmChunkReadoutInfo o{};
  o.nLOD = nLOD;
  for (int d = 0; d < 6; ++d)
    o.anVoxelMin[d] = d < N ? anMin[d] : 0, o.aisLODReduced[d] = 1;
  int32_t nPitch = 1;
  for (int a = 0; a < 4; ++a) {
    o.anAxisDimension[a] = anGroup[a];
    o.anBufferSize[a] = anGroup[a] >= 0 ? anSize[a] : 1;
    o.anBufferPitch[a] = nPitch;
    nPitch *= o.anBufferSize[a] + (a == 0 ? 3 : 0); // a row pitch wider than the row
    if (anGroup[a] >= 0) o.aisLODReduced[anGroup[a]] = nLOD > 0 ? 1 : 0;
  }
  o.rValueRangeMin = rMin, o.rValueRangeMax = rMax;
  return o;
}

int64_t Elements(const OzmChunkReadoutInfo &o)
{
  return (int64_t)o.anBufferPitch[3] * o.anBufferSize[3];
}

void Fill(int N, void *p, int eFormat, const OzmChunkReadoutInfo &o, const float *pFrequency,
          float rThreshold, float R, bool isNoValue, uint32_t uSeed)
{
  if (N == 2) OzmQBXGenNoise_Fill2D(p, eFormat, o, pFrequency, rThreshold, R, isNoValue, uSeed);
  if (N == 3) OzmQBXGenNoise_Fill3D(p, eFormat, o, pFrequency, rThreshold, R, isNoValue, uSeed);
  if (N == 4) OzmQBXGenNoise_Fill4D(p, eFormat, o, pFrequency, rThreshold, R, isNoValue, uSeed);
}

// The element a member stores for a value, by the rules.
uint64_t Encode(int eFormat, bool isNoValue, float v, float R, float rMin, float rMax)
{
  if (eFormat == 1 || eFormat == 2) {
    const float g = (eFormat == 1 ? 255.0f : 65535.0f) - (isNoValue ? 1.0f : 0.0f);
    if (isNoValue && v == R) return (uint64_t)g + 1;
    const float s = g / (rMax - rMin);
    const float x = s * v + (0.5f - s * rMin);
    return x < 0 ? 0 : x > g ? (uint64_t)g : (uint64_t)x;
  }
  if (eFormat == 4) return (uint64_t)(uint32_t)(int64_t)(double)v;
  if (eFormat == 6) return (uint64_t)(int64_t)(double)v;
  return 0;
}

struct NoiseCase
{
  int N, eFormat;
  bool isUseNoValue;
};

class OzmQBXGenNoiseFamily : public testing::TestWithParam<NoiseCase>
{
};

TEST_P(OzmQBXGenNoiseFamily, ElementsEncodeTheNoiseValue)
{
  const NoiseCase c = GetParam();
  const int32_t anMin[4] = {40, 8, 16, 2}, anSize[4] = {13, 7, 5, 3},
                anGroup[4] = {0, 1, c.N > 2 ? 2 : -1, -1};
  const float arFrequency[4] = {1.0f, 2.0f, 0.5f, 3.0f};
  const float rMin = -20.0f, rMax = 300.0f, R = c.isUseNoValue ? -999.0f : rMin;
  const OzmChunkReadoutInfo o = NoiseChunk(c.N, anMin, anSize, anGroup, 0, rMin, rMax);
  const size_t nElements = (size_t)Elements(o);
  std::vector<float> aValue(nElements, -12345.0f);
  // A threshold inside the chunk's noise, so that some voxels are replaced.
  Fill(c.N, aValue.data(), 3, o, arFrequency, -1e9f, R, false, 99);
  const float rThreshold = (aValue[0] - rMin) / (rMax - rMin);
  Fill(c.N, aValue.data(), 3, o, arFrequency, rThreshold, R, false, 99);
  std::vector<uint8_t> aBytes(nElements * 8, 0xCD);
  Fill(c.N, aBytes.data(), c.eFormat, o, arFrequency, rThreshold, R, c.isUseNoValue, 99);
  const int nWidth = c.eFormat == 1 ? 1 : c.eFormat == 2 ? 2 : c.eFormat == 3 || c.eFormat == 4 ? 4 : 8;
  int nReplaced = 0;
  for (int32_t k = 0; k < o.anBufferSize[2]; ++k)
    for (int32_t i = 0; i < o.anBufferSize[1]; ++i)
      for (int32_t j = 0; j < o.anBufferSize[0]; ++j) {
        const int64_t e = j * o.anBufferPitch[0] + i * o.anBufferPitch[1] + k * o.anBufferPitch[2];
        const float v = aValue[e];
        ASSERT_NE(v, -12345.0f);
        nReplaced += v == R;
        uint64_t u = 0;
        memcpy(&u, aBytes.data() + e * nWidth, nWidth);
        if (c.eFormat == 5) {
          double d;
          memcpy(&d, &u, 8);
          EXPECT_EQ(d, (double)v);
        } else if (c.eFormat == 3) {
          float f;
          memcpy(&f, &u, 4);
          EXPECT_EQ(f, v);
        } else {
          EXPECT_EQ(u, Encode(c.eFormat, c.isUseNoValue, v, R, rMin, rMax)) << "value " << v;
        }
      }
  EXPECT_GT(nReplaced, 0);
}

std::vector<NoiseCase> AllMembers()
{
  std::vector<NoiseCase> v;
  for (int N = 2; N <= 4; ++N)
    for (int f = 1; f <= 6; ++f)
      for (bool n : {false, true})
        if (f != 3 || !n) v.push_back({N, f, n});
  return v;
}

std::string CaseName(const testing::TestParamInfo<NoiseCase> &i)
{
  static const char *s_aFormat[] = {"", "U8", "U16", "R32", "U32", "R64", "U64"};
  return "Fill" + std::to_string(i.param.N) + "D_" + s_aFormat[i.param.eFormat] +
         (i.param.isUseNoValue ? "_NoValue" : "");
}

INSTANTIATE_TEST_SUITE_P(AllMembers, OzmQBXGenNoiseFamily, testing::ValuesIn(AllMembers()), CaseName);

TEST(OzmQBXGenNoise, SameVoxelAcrossChunkingsGroupsAndLODs)
{
  const float arFrequency[4] = {1.5f, 1.0f, 2.0f, 1.0f};
  const int32_t anZero[4] = {0, 0, 0, 0}, anWhole[4] = {32, 24, 16, 1}, anGroup012[4] = {0, 1, 2, -1};
  const OzmChunkReadoutInfo oWhole = NoiseChunk(3, anZero, anWhole, anGroup012, 0, 0.0f, 1.0f);
  std::vector<float> aWhole(Elements(oWhole));
  Fill(3, aWhole.data(), 3, oWhole, arFrequency, -1e9f, 0.0f, false, 7);
  const auto fnWhole = [&](int x, int y, int z) {
    return aWhole[x * oWhole.anBufferPitch[0] + y * oWhole.anBufferPitch[1] + z * oWhole.anBufferPitch[2]];
  };

  // Another chunking.
  const int32_t anMin[4] = {16, 8, 4, 0}, anSize[4] = {16, 8, 12, 1};
  const OzmChunkReadoutInfo oPart = NoiseChunk(3, anMin, anSize, anGroup012, 0, 0.0f, 1.0f);
  std::vector<float> aPart(Elements(oPart));
  Fill(3, aPart.data(), 3, oPart, arFrequency, -1e9f, 0.0f, false, 7);
  for (int z = 0; z < 12; ++z)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x)
        ASSERT_EQ(aPart[x * oPart.anBufferPitch[0] + y * oPart.anBufferPitch[1] + z * oPart.anBufferPitch[2]],
                  fnWhole(16 + x, 8 + y, 4 + z));

  // Dimension group 02: a single slice at y = 5, split by rows.
  const int32_t anMin02[4] = {0, 5, 0, 0}, anSize02[4] = {32, 16, 1, 1}, anGroup02[4] = {0, 2, -1, -1};
  const OzmChunkReadoutInfo oSlice = NoiseChunk(3, anMin02, anSize02, anGroup02, 0, 0.0f, 1.0f);
  std::vector<float> aSlice(Elements(oSlice));
  Fill(3, aSlice.data(), 3, oSlice, arFrequency, -1e9f, 0.0f, false, 7);
  for (int z = 0; z < 16; ++z)
    for (int x = 0; x < 32; ++x)
      ASSERT_EQ(aSlice[x * oSlice.anBufferPitch[0] + z * oSlice.anBufferPitch[1]], fnWhole(x, 5, z));

  // LOD 1: local index 3 of a reduced dimension is voxel minimum + 6.
  const int32_t anSizeLOD[4] = {16, 12, 8, 1};
  const OzmChunkReadoutInfo oLOD = NoiseChunk(3, anZero, anSizeLOD, anGroup012, 1, 0.0f, 1.0f);
  std::vector<float> aLOD(Elements(oLOD));
  Fill(3, aLOD.data(), 3, oLOD, arFrequency, -1e9f, 0.0f, false, 7);
  for (int z = 0; z < 8; ++z)
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x)
        ASSERT_EQ(aLOD[x * oLOD.anBufferPitch[0] + y * oLOD.anBufferPitch[1] + z * oLOD.anBufferPitch[2]],
                  fnWhole(2 * x, 2 * y, 2 * z));
}

TEST(OzmQBXGenNoise, ReplacementsAndFormatsWithoutMembers)
{
  const int32_t anZero[4] = {0, 0, 0, 0}, anSize[4] = {4, 3, 2, 1}, anGroup[4] = {0, 1, 2, -1};
  const float arFrequency[3] = {1.0f, 1.0f, 1.0f};
  const OzmChunkReadoutInfo o = NoiseChunk(3, anZero, anSize, anGroup, 0, 0.0f, 10.0f);
  const size_t n = (size_t)Elements(o);
  // Everything below a threshold of 1e9.
  std::vector<uint32_t> aU32(n, 5);
  OzmQBXGenNoise_Fill3D(aU32.data(), 4, o, arFrequency, 1e9f, -1.5f, false, 1);
  EXPECT_EQ(aU32[0], 0xFFFFFFFFu);
  OzmQBXGenNoise_Fill3D(aU32.data(), 4, o, arFrequency, 1e9f, -0.7f, true, 1);
  EXPECT_EQ(aU32[0], 0u);
  std::vector<uint8_t> aU8(n, 5);
  OzmQBXGenNoise_Fill3D(aU8.data(), 1, o, arFrequency, 1e9f, -999.0f, true, 1);
  EXPECT_EQ(aU8[0], 255);
  OzmQBXGenNoise_Fill3D(aU8.data(), 1, o, arFrequency, 1e9f, 0.0f, false, 1);
  EXPECT_EQ(aU8[0], 0);
  std::vector<uint16_t> aU16(n, 5);
  OzmQBXGenNoise_Fill3D(aU16.data(), 2, o, arFrequency, 1e9f, -999.0f, true, 1);
  EXPECT_EQ(aU16[0], 65535);
  // Formats 0 and 7 write nothing.
  std::vector<uint8_t> aUntouched(n * 8, 0xAB);
  OzmQBXGenNoise_Fill3D(aUntouched.data(), 0, o, arFrequency, 0.0f, 0.0f, false, 1);
  OzmQBXGenNoise_Fill3D(aUntouched.data(), 7, o, arFrequency, 0.0f, 0.0f, false, 1);
  for (uint8_t u : aUntouched)
    ASSERT_EQ(u, 0xAB);
}

} // namespace
