// The twelve bucket kernels against a per-sample reference of the counting rules (random runs with masks,
// NoValue samples, values below, inside and above the range, linear and logarithmic, every truncation),
// and the worked edge cases.

#include "0_BasicTypes/OzmQBX/OzmHistogramCount.h"

#include "0_BasicTypes/OzmQBX/OzmHistogramPosition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

struct HistogramCase
{
  const char *szName;
  int eFormat;
  bool isMasked;
  bool isOverride;
};

const HistogramCase c_aCases[] = {
    {"R32", 3, false, false},
    {"R32_Masked", 3, true, false},
    {"R32_Override_Masked", 3, true, true},
    {"U32_Masked", 4, true, false},
    {"U32_Override_Masked", 4, true, true},
    {"R64", 5, false, false},
    {"R64_Masked", 5, true, false},
    {"R64_Override_Masked", 5, true, true},
    {"U64", 6, false, false},
    {"U64_Masked", 6, true, false},
    {"U64_Override", 6, false, true},
    {"U64_Override_Masked", 6, true, true},
};

// The samples as doubles and as stored, and the reference count of one run.
struct Run
{
  std::vector<double> ar;
  std::vector<uint8_t> aBytes;
};

template <typename T> Run MakeRun(std::mt19937 &r, int n, float rNoValue)
{
  Run o;
  o.aBytes.resize(n * sizeof(T));
  for (int i = 0; i < n; ++i) {
    double v;
    switch (r() % 8) {
    case 0:
      v = rNoValue;
      break;
    case 1:
      v = 1e12 * (r() % 3);
      break;
    case 2:
      v = std::is_floating_point_v<T> ? -(double)(r() % 50) : 0.0;
      break;
    case 3:
      v = 100.0;
      break;
    default:
      v = std::uniform_real_distribution<double>(0.0, 120.0)(r);
    }
    if constexpr (!std::is_floating_point_v<T>) v = std::floor(std::fabs(v));
    const T t = (T)v;
    memcpy(o.aBytes.data() + i * sizeof(T), &t, sizeof(T));
    o.ar.push_back((double)t);
  }
  return o;
}

template <typename T>
std::vector<uint64_t> ReferenceCount(const HistogramCase &c, const Run &o, const uint8_t *pMask, int nFirst,
                                     const float *pRange, int nBuckets, bool isBelow, bool isAbove,
                                     bool isLog, bool isNoValue, const float *pNoValue)
{
  std::vector<uint64_t> a(nBuckets > 0 ? nBuckets : 0, 0);
  for (size_t i = 0; i < o.ar.size(); ++i) {
    if (c.isMasked && !((pMask[(nFirst + i) / 8] >> ((nFirst + i) % 8)) & 1)) continue;
    T x;
    memcpy(&x, o.aBytes.data() + i * sizeof(T), sizeof(T));
    if (isNoValue && pNoValue && (float)x == *pNoValue) continue;
    float p;
    if (c.isOverride || std::is_same_v<T, float>)
      p = OzmHistogramPosition_FromR32((float)x, pRange, isLog);
    else if (isLog)
      p = (float)(std::log(((double)x + 0.001) / (std::fmax(pRange[0], 0.0) + 0.001)) /
                  std::log((std::fmax(pRange[1], 0.0) + 0.001) / (std::fmax(pRange[0], 0.0) + 0.001)));
    else
      p = (float)((double)x - pRange[0]) / (pRange[1] - pRange[0]);
    const float f = (float)nBuckets * p;
    bool isBelowRange = std::isnan(f) || std::floor(f) < 0;
    long long k = isBelowRange ? -1 : (long long)std::fmin(std::floor(f), 1e18);
    if (isBelowRange) {
      if (isBelow) continue;
      k = 0;
    } else if (k >= nBuckets) {
      if (isAbove && p != 1.0f) continue;
      k = nBuckets - 1;
    }
    if (k >= 0 && k < nBuckets) ++a[k];
  }
  return a;
}

template <typename T> void Compare(const HistogramCase &c)
{
  std::mt19937 r(99 + c.eFormat * 4 + c.isMasked * 2 + c.isOverride);
  for (int nRound = 0; nRound < 64; ++nRound) {
    const float rNoValue = 7.0f;
    const Run o = MakeRun<T>(r, 1 + (int)(r() % 300), rNoValue);
    std::vector<uint8_t> aMask(64);
    for (auto &u : aMask)
      u = (uint8_t)r();
    const int nFirst = (int)(r() % 100);
    const float arRange[2] = {nRound % 3 == 0 ? 1.0f : 0.0f, 100.0f};
    const int nBuckets = nRound % 16 == 5 ? 0 : 1 + (int)(r() % 20);
    const bool isBelow = r() % 2, isAbove = r() % 2, isLog = nRound % 2, isNoValue = r() % 2;
    const float *pNoValue = r() % 4 ? &rNoValue : nullptr;
    std::vector<uint64_t> aActual(nBuckets > 0 ? nBuckets : 1, 0);
    if (c.isMasked)
      OzmHistogramCountMasked_Get(c.eFormat, c.isOverride)(
          o.aBytes.data(), aMask.data(), nFirst, (int)o.ar.size(), arRange, aActual.data(), nBuckets, isBelow,
          isAbove, isLog, isNoValue, pNoValue);
    else
      OzmHistogramCount_Get(c.eFormat, c.isOverride)(o.aBytes.data(), (int)o.ar.size(), arRange,
                                                     aActual.data(), nBuckets, isBelow, isAbove, isLog,
                                                     isNoValue, pNoValue);
    if (nBuckets <= 0) {
      EXPECT_EQ(aActual[0], 0u);
      continue;
    }
    EXPECT_EQ(aActual, ReferenceCount<T>(c, o, aMask.data(), nFirst, arRange, nBuckets, isBelow, isAbove,
                                         isLog, isNoValue, pNoValue))
        << "round " << nRound;
  }
}

class OzmHistogramCountFamily : public testing::TestWithParam<HistogramCase>
{
};

TEST_P(OzmHistogramCountFamily, MatchesReferenceCount)
{
  const HistogramCase c = GetParam();
  ASSERT_NE(c.isMasked ? (void *)OzmHistogramCountMasked_Get(c.eFormat, c.isOverride)
                       : (void *)OzmHistogramCount_Get(c.eFormat, c.isOverride),
            nullptr);
  switch (c.eFormat) {
  case 3:
    Compare<float>(c);
    break;
  case 4:
    Compare<uint32_t>(c);
    break;
  case 5:
    Compare<double>(c);
    break;
  case 6:
    Compare<uint64_t>(c);
    break;
  }
}

INSTANTIATE_TEST_SUITE_P(AllMembers, OzmHistogramCountFamily, testing::ValuesIn(c_aCases),
                         [](const testing::TestParamInfo<HistogramCase> &i) { return i.param.szName; });

std::vector<uint64_t> CountR32(std::vector<float> a, const float *pRange, int nBuckets, bool isBelow,
                               bool isAbove, bool isLog = false, bool isNoValue = false,
                               const float *pNoValue = nullptr)
{
  std::vector<uint64_t> c(nBuckets, 0);
  OzmHistogramCount_R32(a.data(), (int)a.size(), pRange, c.data(), nBuckets, isBelow, isAbove, isLog,
                        isNoValue, pNoValue);
  return c;
}

TEST(OzmHistogramCount, RangeEndsAndTruncation)
{
  const float ar[2] = {0.0f, 10.0f};
  struct
  {
    float x;
    bool isBelow, isAbove;
    int nBucket; // -1 dropped
  } const aCase[] = {{0.0f, false, false, 0},
                     {9.99f, false, false, 9},
                     {10.0f, false, true, 9},
                     {10.0f, false, false, 9},
                     {10.5f, false, false, 9},
                     {10.5f, false, true, -1},
                     {-0.5f, false, false, 0},
                     {-0.5f, true, false, -1},
                     {1e30f, false, false, 9},
                     {1e30f, false, true, -1},
                     {std::numeric_limits<float>::quiet_NaN(), false, false, 0},
                     {std::numeric_limits<float>::quiet_NaN(), true, false, -1},
                     {std::numeric_limits<float>::infinity(), false, false, 9},
                     {-std::numeric_limits<float>::infinity(), false, false, 0}};
  for (const auto &c : aCase) {
    std::vector<uint64_t> aExpected(10, 0);
    if (c.nBucket >= 0) aExpected[c.nBucket] = 1;
    EXPECT_EQ(CountR32({c.x}, ar, 10, c.isBelow, c.isAbove), aExpected)
        << c.x << " " << c.isBelow << c.isAbove;
  }
}

TEST(OzmHistogramCount, NoValueSamples)
{
  const float ar[2] = {-1000.0f, 0.0f}, rNV = -999.25f, rNaN = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(CountR32({rNV}, ar, 1, false, false, false, true, &rNV)[0], 0u);
  EXPECT_EQ(CountR32({rNV}, ar, 1, false, false, false, false, &rNV)[0], 1u);
  EXPECT_EQ(CountR32({rNV}, ar, 1, false, false, false, true, nullptr)[0], 1u);
  EXPECT_EQ(CountR32({rNaN}, ar, 1, false, false, false, true, &rNaN)[0], 1u);
  // An R64 sample that rounds to the NoValue's float32 is skipped.
  const double aR64[1] = {(double)rNV + 1e-9};
  uint64_t u = 0;
  OzmHistogramCount_R64(aR64, 1, ar, &u, 1, false, false, false, true, &rNV);
  EXPECT_EQ(u, 0u);
}

TEST(OzmHistogramCount, MaskBitsLogarithmicAndU64Top)
{
  // A masked run from bit 13 reads bit 5, then 6, of mask byte 1.
  const uint8_t aMask[2] = {0xFF, 0x40};
  const float aSamples[2] = {1.0f, 2.0f}, ar[2] = {0.0f, 4.0f};
  uint64_t ac[4] = {};
  OzmHistogramCount_R32_Masked(aSamples, aMask, 13, 2, ar, ac, 4, false, false, false, false, nullptr);
  EXPECT_EQ(ac[1], 0u);
  EXPECT_EQ(ac[2], 1u);

  const float arLog[2] = {1.0f, 1000.0f};
  EXPECT_EQ(CountR32({1.0f, 1000.0f, -0.5f}, arLog, 3, true, true, true), (std::vector<uint64_t>{1, 0, 1}));

  // 2^64 - 1 as float32 is 2^64, above the range, not negative.
  const uint64_t aTop[1] = {~0ull};
  const float arU[2] = {0.0f, 100.0f};
  uint64_t ac3[3] = {};
  OzmHistogramCount_U64_Override(aTop, 1, arU, ac3, 3, true, false, false, false, nullptr);
  EXPECT_EQ(ac3[2], 1u);
  OzmHistogramCount_U64(aTop, 0, arU, ac3, 3, false, false, false, false, nullptr);
  EXPECT_EQ(ac3[0] + ac3[1] + ac3[2], 1u);
}

} // namespace
