// The wavelet codec on float bricks: level plans, lifting, golden streams, error bounds, the no-value mask,
// the legacy decoders and the refusal of damaged streams.

#include "9_Graphics/OzmWavelet.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// A brick with its own float storage, allocation = sizes unless given.
struct TestBrick
{
  std::vector<float> vSamples;
  OzmWaveletBrick_s oBrick;
  TestBrick(int nX, int nY, int nZ, int nDimensionality, int nAX = 0, int nAY = 0, int nAZ = 0)
  {
    const int an[3] = {nX, nY, nZ}, anA[3] = {nAX ? nAX : nX, nAY ? nAY : nY, nAZ ? nAZ : nZ};
    for (int a = 0; a < 3; ++a) {
      oBrick.anSize[a] = an[a];
      oBrick.anAllocated[a] = anA[a];
    }
    oBrick.nDimensionality = nDimensionality;
    vSamples.assign((size_t)anA[0] * anA[1] * anA[2], 0.0f);
    oBrick.pSamples = vSamples.data();
  }
  float &At(int x, int y, int z)
  {
    return vSamples[x + (size_t)oBrick.anAllocated[0] * (y + (size_t)oBrick.anAllocated[1] * z)];
  }
  template <typename F> void Fill(F f)
  {
    for (int z = 0; z < oBrick.anSize[2]; ++z)
      for (int y = 0; y < oBrick.anSize[1]; ++y)
        for (int x = 0; x < oBrick.anSize[0]; ++x)
          At(x, y, z) = f(x, y, z);
  }
};

uint32_t Word(const std::vector<uint8_t> &v, size_t i)
{
  uint32_t u;
  memcpy(&u, v.data() + 4 * i, 4);
  return u;
}

float WordFloat(const std::vector<uint8_t> &v, size_t i)
{
  float r;
  memcpy(&r, v.data() + 4 * i, 4);
  return r;
}

std::vector<uint8_t> Encode(TestBrick &b, float q, bool isNoValue = false, float rNoValue = 0.0f)
{
  std::vector<uint8_t> v((size_t)b.vSamples.size() * 8 + 4096);
  OzmWaveletEncodeOptions_s o;
  o.rStep = q;
  o.isUseNoValue = isNoValue;
  o.rNoValue = rNoValue;
  const int64_t n = OzmWavelet_EncodeFloats(v.data(), (int64_t)v.size(), b.oBrick, o);
  EXPECT_GT(n, 0);
  v.resize(n > 0 ? (size_t)n : 0);
  return v;
}

// Bits for hand-made streams, most significant first.
struct BitSink
{
  std::vector<uint32_t> vWords;
  uint64_t uAcc = 0;
  int nBits = 0;
  void Put(uint32_t u, int n)
  {
    for (int i = n - 1; i >= 0; --i) {
      uAcc = uAcc << 1 | (u >> i & 1);
      if (++nBits == 32) {
        vWords.push_back((uint32_t)uAcc);
        uAcc = 0;
        nBits = 0;
      }
    }
  }
  void Flush()
  {
    if (nBits) vWords.push_back((uint32_t)(uAcc << (32 - nBits)));
    uAcc = 0;
    nBits = 0;
  }
};

void PutWord(std::vector<uint8_t> &v, uint32_t u)
{
  uint8_t a[4];
  memcpy(a, &u, 4);
  v.insert(v.end(), a, a + 4);
}

void PutFloat(std::vector<uint8_t> &v, float r)
{
  uint32_t u;
  memcpy(&u, &r, 4);
  PutWord(v, u);
}

void SetTotal(std::vector<uint8_t> &v)
{
  const uint32_t u = (uint32_t)v.size();
  memcpy(v.data() + 4, &u, 4);
}

} // namespace

TEST(OzmWavelet, LevelPlansFollowTheVersionsRules)
{
  struct Case
  {
    const char *szName;
    int x, y, z;
    uint32_t uVersion;
    std::vector<std::vector<int>> vSizes; // S0..Sn
    std::vector<int> vSplit;
  };
  const Case lCases[] = {
      {"odd sizes split x and y only below",
       100,
       60,
       9,
       669,
       {{100, 60, 9}, {50, 30, 5}, {25, 15, 5}, {13, 8, 5}, {7, 4, 5}},
       {7, 3, 3, 3}},
      {"64x64x20 rounds up",
       64,
       64,
       20,
       669,
       {{64, 64, 20}, {32, 32, 10}, {16, 16, 5}, {8, 8, 5}, {4, 4, 5}},
       {7, 7, 3, 3}},
      {"64x64x20 balanced (666)",
       64,
       64,
       20,
       666,
       {{64, 64, 20}, {32, 32, 20}, {16, 16, 20}, {8, 8, 10}, {4, 4, 5}},
       {3, 3, 7, 7}},
      {"padded 64x64x32 (666)",
       64,
       64,
       32,
       666,
       {{64, 64, 32}, {32, 32, 32}, {16, 16, 16}, {8, 8, 8}, {4, 4, 4}},
       {3, 7, 7, 7}},
      {"8x8x7 splits x and y", 8, 8, 7, 669, {{8, 8, 7}, {4, 4, 7}}, {3}},
      {"no level below 8", 7, 7, 7, 669, {{7, 7, 7}}, {}},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmWaveletLevels_s L;
    const int n = OzmWavelet_PlanTransformLevels(L, c.x, c.y, c.z, c.uVersion);
    ASSERT_EQ(n, (int)c.vSplit.size());
    for (int i = 0; i <= n; ++i)
      for (int a = 0; a < 3; ++a)
        EXPECT_EQ(L.aanSize[i][a], c.vSizes[i][a]) << "level " << i << " axis " << a;
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(L.anSplit[i], c.vSplit[i]) << "level " << i;
  }
  OzmWaveletLevels_s L;
  EXPECT_EQ(OzmWavelet_PlanTransformLevels(L, 512, 512, 512, 669), 7);
  EXPECT_EQ(L.aanSize[7][0], 4);
  EXPECT_EQ(OzmWavelet_PlanTransformLevels(L, 7, 7, 7, 669), 0);
  EXPECT_EQ(L.anSplit[0], 0);
  EXPECT_EQ(L.aanSize[1][2], 7) << "S1 = S0 without a level";
  // Version 666 effective sizes: pad(size + 1) limited to the allocation.
  EXPECT_EQ(OzmWavelet_LegacyEffectiveSize(40, 64), 48);
  EXPECT_EQ(OzmWavelet_LegacyEffectiveSize(64, 64), 64);
  EXPECT_EQ(OzmWavelet_LegacyEffectiveSize(100, 128), 112);
  EXPECT_EQ(OzmWavelet_LegacyEffectiveSize(48, 64), 56);
  EXPECT_EQ(OzmWavelet_LegacyEffectiveSize(20, 32), 32);
  // Roots: the 448 details of level 1 of a 16^3 brick; none below two levels.
  OzmWavelet_PlanTransformLevels(L, 16, 16, 16, 669);
  EXPECT_EQ(OzmWavelet_CountRoots(L), 448);
  OzmWavelet_PlanTransformLevels(L, 8, 8, 8, 669);
  EXPECT_EQ(OzmWavelet_CountRoots(L), 0);
  EXPECT_EQ(OzmWavelet_CountCoarse(L, 669), 512) << "one level: the whole box is coarse";
  EXPECT_EQ(OzmWavelet_CountCoarse(L, 667), 64) << "one level, version 667: S1 only";
}

TEST(OzmWavelet, LiftingSplitsLinesAndInvertsThem)
{
  std::vector<float> vTemp(600);
  // 8 -> 4 + 4 and 9 -> 5 + 4; a constant gives c sqrt2 and zero details.
  for (int N : {8, 9}) {
    SCOPED_TRACE(N);
    std::vector<float> v(N, 3.0f);
    OzmWavelet_ForwardLine(v.data(), N, vTemp.data());
    const int nLow = (N + 1) / 2;
    for (int i = 0; i < N; ++i)
      EXPECT_EQ(v[i], i < nLow ? 3.0f * 1.4142135f : 0.0f) << i;
  }
  // A ramp: zero details away from both ends; the first is not zero (e[-1] repeats e[0]).
  std::vector<float> vRamp(32);
  for (int i = 0; i < 32; ++i)
    vRamp[i] = (float)i;
  OzmWavelet_ForwardLine(vRamp.data(), 32, vTemp.data());
  EXPECT_NE(vRamp[16], 0.0f);
  for (int k = 1; k < 14; ++k)
    EXPECT_EQ(vRamp[16 + k], 0.0f) << k;
  // Forward then inverse reproduces odd and even lines to float rounding.
  std::mt19937 oRandom(7);
  std::uniform_real_distribution<float> oValue(-100.0f, 100.0f);
  for (int N = 8; N < 300; N += 13) {
    std::vector<float> v(N), vBack;
    for (float &r : v)
      r = oValue(oRandom);
    vBack = v;
    OzmWavelet_ForwardLine(vBack.data(), N, vTemp.data());
    OzmWavelet_InverseLine(vBack.data(), N, vTemp.data());
    for (int i = 0; i < N; ++i)
      ASSERT_NEAR(vBack[i], v[i], 1e-3f) << "N " << N << " i " << i;
  }
}

TEST(OzmWavelet, GoldenStreamsOfConstantZeroAndBypassedBricks)
{
  // 8^3 of 1.0 over 0..1 at tolerance 1: one level, 512 coarse coefficients of 12 bits each.
  TestBrick b(8, 8, 8, 3);
  b.Fill([](int, int, int) { return 1.0f; });
  const float q = OzmWavelet_StepOf(1.0f, 0.0f, 1.0f);
  EXPECT_EQ(q, 1.0f / 255.0f);
  const std::vector<uint8_t> v = Encode(b, q);
  ASSERT_EQ(v.size(), 808u);
  const uint32_t auHeader[6] = {669, 808, 8, 8, 8, 3};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(Word(v, i), auHeader[i]) << "header word " << i;
  EXPECT_EQ(Word(v, 6), 0xFFFFFFFFu) << "no no-value";
  EXPECT_EQ(WordFloat(v, 7), q);
  EXPECT_EQ(WordFloat(v, 8), 1024.0f * q) << "T = 1024 q, P = 11";
  EXPECT_EQ(Word(v, 9), 1u) << "offset table of one word";
  // Coarse coefficient 0 (2.828 = 721.25 q): sign 1, then the 11 magnitude bits of 721.
  EXPECT_EQ(Word(v, 10) >> 20, (1u << 11) | 721u);
  // Low box 4^3 holds 2.828, the detail positions 0: they code as sign 0 and magnitude 0.
  bool isNoValue = true;
  float rNoValue = 1.0f;
  TestBrick out(8, 8, 8, 3);
  ASSERT_TRUE(OzmWavelet_DecodeFloats(v.data(), (int64_t)v.size(), out.oBrick, isNoValue, rNoValue));
  EXPECT_FALSE(isNoValue);
  for (float r : out.vSamples)
    EXPECT_NEAR(r, 1.0f, q);

  // A zero brick is the header alone and decodes to zeros.
  TestBrick zero(20, 9, 5, 3);
  const std::vector<uint8_t> vZero = Encode(zero, q);
  ASSERT_EQ(vZero.size(), 24u);
  EXPECT_EQ(Word(vZero, 1), 24u);
  TestBrick zeroOut(20, 9, 5, 3);
  zeroOut.Fill([](int, int, int) { return 5.0f; });
  ASSERT_TRUE(OzmWavelet_DecodeFloats(vZero.data(), 24, zeroOut.oBrick, isNoValue, rNoValue));
  for (float r : zeroOut.vSamples)
    EXPECT_EQ(r, 0.0f);

  // A bypassed compression: 32 bytes, 32 in the size field; decoded without bypass it gives zeros.
  std::vector<uint8_t> vBypass(32, 0xAB);
  ASSERT_EQ(OzmWavelet_EncodeBypass(vBypass.data(), 32, 8, 8, 8, 3), 32);
  EXPECT_EQ(Word(vBypass, 1), 32u);
  EXPECT_EQ(OzmWavelet_EncodeBypass(vBypass.data(), 31, 8, 8, 8, 3), -1);
  ASSERT_TRUE(OzmWavelet_DecodeFloats(vBypass.data(), 32, out.oBrick, isNoValue, rNoValue));
  EXPECT_EQ(out.vSamples[100], 0.0f);
}

TEST(OzmWavelet, RoundTripErrorStaysWithinTheTolerancesPromise)
{
  // Smooth and noisy content over odd and even shapes of one to three dimensions. The error of each
  // coded coefficient is at most q/2 and an uncoded one is at most q; after the synthesis the codec
  // promises at most 1.5 q per sample (the worst seen here is about 1.0 q) and a mean error within q/2.
  struct Case
  {
    const char *szName;
    int x, y, z, nDimensionality;
  };
  const Case lCases[] = {{"cube 32", 32, 32, 32, 3},     {"odd 100x60x9", 100, 60, 9, 3},
                         {"thin 33x17x5", 33, 17, 5, 3}, {"no level 7^3", 7, 7, 7, 3},
                         {"one level 9^3", 9, 9, 9, 3},  {"2D 129x64", 129, 64, 1, 2},
                         {"1D 300", 300, 1, 1, 1},       {"64x64x20", 64, 64, 20, 3}};
  std::mt19937 oRandom(11);
  std::normal_distribution<float> oNoise(0.0f, 1.0f);
  for (const Case &c : lCases)
    for (float rTolerance : {1.0f, 4.0f, 16.0f})
      for (int nContent = 0; nContent < 2; ++nContent) {
        SCOPED_TRACE(std::string(c.szName) + " tolerance " + std::to_string(rTolerance) +
                     (nContent ? " noise" : " smooth"));
        TestBrick b(c.x, c.y, c.z, c.nDimensionality);
        b.Fill([&](int x, int y, int z) {
          const float s = 40.0f * sinf(x * 0.21f) * cosf(y * 0.13f) + 10.0f * sinf(z * 0.4f + x * 0.05f);
          return nContent ? s + 20.0f * oNoise(oRandom) : s;
        });
        const std::vector<float> vOriginal = b.vSamples;
        float rMin = 1e30f, rMax = -1e30f;
        for (float r : vOriginal)
          rMin = std::min(rMin, r), rMax = std::max(rMax, r);
        const float q = OzmWavelet_StepOf(rTolerance, rMin, rMax);
        const std::vector<uint8_t> v = Encode(b, q);
        const float qStream = v.size() > 24 ? WordFloat(v, 7) : q;
        EXPECT_EQ(qStream, q) << "no plane limit reached at these tolerances";
        TestBrick out(c.x, c.y, c.z, c.nDimensionality);
        bool isNoValue;
        float rNoValue;
        ASSERT_TRUE(OzmWavelet_DecodeFloats(v.data(), (int64_t)v.size(), out.oBrick, isNoValue, rNoValue));
        double rMaxError = 0, rSum = 0;
        for (size_t i = 0; i < vOriginal.size(); ++i) {
          rMaxError = std::max(rMaxError, (double)fabsf(out.vSamples[i] - vOriginal[i]));
          rSum += fabsf(out.vSamples[i] - vOriginal[i]);
        }
        EXPECT_LE(rMaxError, 1.5 * q);
        EXPECT_LE(rSum / vOriginal.size(), 0.5 * q);
      }
}

TEST(OzmWavelet, NoValueSamplesComeBackExactly)
{
  const float rNoValue = -999.25f;
  TestBrick b(40, 12, 6, 3);
  b.Fill(
      [&](int x, int y, int z) { return (x == 39 || (x + y + z) % 7 == 0) ? rNoValue : 0.5f * x - y + z; });
  const std::vector<float> vOriginal = b.vSamples;
  const float q = OzmWavelet_StepOf(1.0f, -20.0f, 30.0f);
  const std::vector<uint8_t> v = Encode(b, q, true, rNoValue);
  ASSERT_NE(Word(v, 6), 0xFFFFFFFFu) << "a no-value section";
  EXPECT_EQ(WordFloat(v, 7), rNoValue);
  TestBrick out(40, 12, 6, 3);
  bool isNoValue = false;
  float rFound = 0;
  ASSERT_TRUE(OzmWavelet_DecodeFloats(v.data(), (int64_t)v.size(), out.oBrick, isNoValue, rFound));
  EXPECT_TRUE(isNoValue);
  EXPECT_EQ(rFound, rNoValue);
  for (size_t i = 0; i < vOriginal.size(); ++i) {
    if (vOriginal[i] == rNoValue)
      EXPECT_EQ(out.vSamples[i], rNoValue) << i;
    else
      EXPECT_NE(out.vSamples[i], rNoValue) << i;
  }

  // Trailing bits: x = 39 ends every row with a no-value, so bits 7..31 of each row's second word are set.
  std::vector<uint32_t> vDecoded(12 * 6 * 2);
  ASSERT_TRUE(
      OzmWavelet_DecodeMaskRuns(v.data() + 32, Word(v, 6), vDecoded.data(), (int64_t)vDecoded.size()));
  for (size_t iRow = 0; iRow < vDecoded.size() / 2; ++iRow)
    EXPECT_EQ(vDecoded[2 * iRow + 1] & 0xFFFFFF80u, 0xFFFFFF80u) << iRow;
}

TEST(OzmWavelet, AnAllNoValueBrickKeepsItsNoValue)
{
  // Mend: its coefficients are all zero, yet the stream keeps the mask (one plane) instead of the
  // 24-byte header that would bring the samples back as 0 without a no-value.
  TestBrick b(16, 16, 4, 3);
  b.Fill([](int, int, int) { return -1.0f; });
  const std::vector<uint8_t> v = Encode(b, 0.01f, true, -1.0f);
  ASSERT_GT(v.size(), 24u);
  EXPECT_EQ(WordFloat(v, 10), WordFloat(v, 9)) << "T = q: one plane";
  TestBrick out(16, 16, 4, 3);
  bool isNoValue = false;
  float rNoValue = 0;
  ASSERT_TRUE(OzmWavelet_DecodeFloats(v.data(), (int64_t)v.size(), out.oBrick, isNoValue, rNoValue));
  EXPECT_TRUE(isNoValue);
  for (float r : out.vSamples)
    ASSERT_EQ(r, -1.0f);
}

TEST(OzmWavelet, StepsThatCannotEndAreBounded)
{
  // Mend: a step of zero or less (tolerance <= 0, an empty or inverted range) or NaN made the search for T
  // endless. The finest step the stream can express is used instead: near-lossless.
  for (float q : {0.0f, -1.0f, std::nanf(""), OzmWavelet_StepOf(1.0f, 5.0f, 5.0f),
                  OzmWavelet_StepOf(1.0f, 9.0f, 1.0f)}) {
    SCOPED_TRACE(q);
    TestBrick b(24, 10, 3, 3);
    b.Fill([](int x, int y, int z) { return 100.0f + x - 2.0f * y + z; });
    const std::vector<float> vOriginal = b.vSamples;
    const std::vector<uint8_t> v = Encode(b, q);
    ASSERT_GT(v.size(), 24u);
    EXPECT_GT(WordFloat(v, 7), 0.0f);
    TestBrick out(24, 10, 3, 3);
    bool isNoValue;
    float rNoValue;
    ASSERT_TRUE(OzmWavelet_DecodeFloats(v.data(), (int64_t)v.size(), out.oBrick, isNoValue, rNoValue));
    for (size_t i = 0; i < vOriginal.size(); ++i)
      ASSERT_NEAR(out.vSamples[i], vOriginal[i], 1e-3f) << i;
  }
  // Infinite and NaN samples no longer make infinite coefficients: they are clamped.
  TestBrick b(16, 16, 16, 3);
  b.Fill([](int x, int, int) { return x == 3 ? INFINITY : x == 4 ? -NAN : 1.0f; });
  const std::vector<uint8_t> v = Encode(b, 0.1f);
  EXPECT_TRUE(std::isfinite(WordFloat(v, 8)));
  EXPECT_EQ(OzmWavelet_LegalBound(0.0f, 1.0f), 10001.0f);
  EXPECT_EQ(OzmWavelet_LegalBound(1.0f, 1.0f), 1e30f) << "empty range: only non-finite samples move";
}

TEST(OzmWavelet, MaskRunCodesTakeOneToFourBytes)
{
  struct Case
  {
    int64_t nRun;
    int nBytes;
  };
  for (const Case &c : {Case{31, 1}, Case{32, 2}, Case{8191, 2}, Case{8192, 3}, Case{2097152, 4}}) {
    SCOPED_TRACE(c.nRun);
    const int64_t nWords = (c.nRun + 31) / 32 + 1;
    std::vector<uint32_t> vMask((size_t)nWords, 0), vBack((size_t)nWords, 7);
    for (int64_t i = 0; i < c.nRun; ++i)
      vMask[i >> 5] |= 1u << (i & 31);
    const int64_t n = OzmWavelet_EncodeMaskRuns(vMask.data(), nWords, nullptr);
    std::vector<uint8_t> vCodes((size_t)n);
    OzmWavelet_EncodeMaskRuns(vMask.data(), nWords, vCodes.data());
    EXPECT_EQ(vCodes[0] & 1, 1);
    EXPECT_EQ((vCodes[0] >> 1 & 3) + 1, c.nBytes);
    ASSERT_TRUE(OzmWavelet_DecodeMaskRuns(vCodes.data(), n, vBack.data(), nWords));
    EXPECT_EQ(vBack, vMask);
    EXPECT_FALSE(OzmWavelet_DecodeMaskRuns(vCodes.data(), n - 1, vBack.data(), nWords)) << "codes missing";
    EXPECT_FALSE(OzmWavelet_DecodeMaskRuns(vCodes.data(), n, vBack.data(), nWords - 1))
        << "run past the mask";
  }
  const uint8_t auZeroRun[] = {1};
  uint32_t u;
  EXPECT_FALSE(OzmWavelet_DecodeMaskRuns(auZeroRun, 1, &u, 1)) << "a run of 0";
}

TEST(OzmWavelet, HeaderRefusalsAndDamagedStreams)
{
  TestBrick b(16, 16, 16, 3);
  b.Fill([](int x, int y, int z) { return sinf(x * 0.3f) * (y - z); });
  const std::vector<uint8_t> v = Encode(b, 0.05f);
  OzmWaveletHeader_s h;
  ASSERT_TRUE(OzmWavelet_ReadHeader(v.data(), (int64_t)v.size(), h));
  struct Case
  {
    const char *szName;
    int iWord;
    uint32_t uValue;
  };
  for (const Case &c :
       {Case{"version 665", 0, 665}, Case{"version 670", 0, 670}, Case{"dimensionality 0", 5, 0},
        Case{"dimensionality 4", 5, 4}, Case{"size 513", 2, 513}, Case{"size 0", 3, 0},
        Case{"total past the end", 1, 100000}, Case{"total below 24", 1, 20}}) {
    SCOPED_TRACE(c.szName);
    std::vector<uint8_t> w = v;
    memcpy(w.data() + 4 * c.iWord, &c.uValue, 4);
    EXPECT_FALSE(OzmWavelet_ReadHeader(w.data(), (int64_t)w.size(), h));
  }
  // Every prefix is refused (its total size runs past it); the whole stream decodes.
  TestBrick out(16, 16, 16, 3);
  bool isNoValue;
  float rNoValue;
  for (size_t n = 0; n < v.size(); n += 7)
    EXPECT_FALSE(OzmWavelet_DecodeFloats(v.data(), (int64_t)n, out.oBrick, isNoValue, rNoValue)) << n;
  // Offset table entries out of the stream, and a stream cut short behind a matching size field.
  std::vector<uint8_t> w = v;
  const uint32_t uBad = 0x7FFFFFFF;
  memcpy(w.data() + 4 * 10, &uBad, 4);
  EXPECT_FALSE(OzmWavelet_DecodeFloats(w.data(), (int64_t)w.size(), out.oBrick, isNoValue, rNoValue));
  w = v;
  w.resize(w.size() - 40);
  SetTotal(w);
  EXPECT_FALSE(OzmWavelet_DecodeFloats(w.data(), (int64_t)w.size(), out.oBrick, isNoValue, rNoValue));
  // Sizes that do not match the brick.
  TestBrick other(16, 16, 8, 3);
  EXPECT_FALSE(OzmWavelet_DecodeFloats(v.data(), (int64_t)v.size(), other.oBrick, isNoValue, rNoValue));
}

TEST(OzmWavelet, EveryPrefixAndByteFlipStaysInsideStreamAndBrick)
{
  // A stream with a no-value section and trees; each prefix gets a size field that matches it, so the
  // decoder reaches the cut behind the header. The brick sits between guards that must stay untouched.
  TestBrick b(20, 17, 9, 3);
  b.Fill([](int x, int y, int z) { return (x * 7 + y) % 13 == 0 ? -1.0f : sinf(x * 0.4f) * (y - z); });
  const std::vector<uint8_t> v = Encode(b, 0.02f, true, -1.0f);
  std::vector<float> vGuarded(20 * 17 * 9 + 64, 7.0f);
  TestBrick out(20, 17, 9, 3);
  out.oBrick.pSamples = vGuarded.data() + 32;
  auto Decode = [&](const std::vector<uint8_t> &w) {
    bool isNoValue;
    float rNoValue;
    const bool isDecoded =
        OzmWavelet_DecodeFloats(w.data(), (int64_t)w.size(), out.oBrick, isNoValue, rNoValue);
    for (int i = 0; i < 32; ++i)
      EXPECT_TRUE(vGuarded[i] == 7.0f && vGuarded[vGuarded.size() - 1 - i] == 7.0f);
    return isDecoded;
  };
  ASSERT_TRUE(Decode(v));
  for (size_t n = 24; n < v.size(); ++n) {
    std::vector<uint8_t> w(v.begin(), v.begin() + (ptrdiff_t)n);
    SetTotal(w);
    Decode(w);
  }
  std::mt19937 oRandom(11);
  for (int i = 0; i < 2000; ++i) {
    std::vector<uint8_t> w = v;
    const size_t nAt = 8 + oRandom() % (w.size() - 8); // keep the version and the size field
    w[nAt] ^= (uint8_t)(1 + oRandom() % 255);
    Decode(w);
  }
}

TEST(OzmWavelet, OlderVersionsDecode)
{
  // Version 668 is 669 without the no-value section.
  TestBrick b(8, 8, 8, 3);
  b.Fill([](int x, int y, int z) { return (float)(x * y - z); });
  const std::vector<float> vOriginal = b.vSamples;
  const std::vector<uint8_t> v = Encode(b, 0.25f);
  std::vector<uint8_t> v668(v.begin(), v.begin() + 24);
  v668.insert(v668.end(), v.begin() + 28, v.end());
  const uint32_t u668 = 668;
  memcpy(v668.data(), &u668, 4);
  SetTotal(v668);
  TestBrick out(8, 8, 8, 3);
  bool isNoValue;
  float rNoValue;
  ASSERT_TRUE(OzmWavelet_DecodeFloats(v668.data(), (int64_t)v668.size(), out.oBrick, isNoValue, rNoValue));
  for (size_t i = 0; i < vOriginal.size(); ++i)
    EXPECT_NEAR(out.vSamples[i], vOriginal[i], 0.5f) << i;

  // Version 667 with one level codes only the 4^3 box S1: its details decode as 0, and a coarse coefficient
  // of 0 decodes as -q/2. Coarse value 3.5 q at (0,0,0) and 0 elsewhere; q = 1, T = 4 (P = 3).
  std::vector<uint8_t> v667;
  for (uint32_t u : {667u, 0u, 8u, 8u, 8u, 3u})
    PutWord(v667, u);
  PutFloat(v667, 1.0f);
  PutFloat(v667, 4.0f);
  PutWord(v667, 1); // table: no roots, coarse section at word 1
  BitSink s;
  s.Put(0b1011, 4); // +, magnitude 3
  for (int i = 1; i < 64; ++i)
    s.Put(0, 4);
  s.Flush();
  for (uint32_t u : s.vWords)
    PutWord(v667, u);
  SetTotal(v667);
  TestBrick coef(8, 8, 8, 3);
  coef.Fill([](int x, int y, int z) { return x < 4 && y < 4 && z < 4 ? -0.5f : 0.0f; });
  coef.At(0, 0, 0) = 3.5f;
  // Expected samples: the inverse lifting of those coefficients along z, y, then x.
  std::vector<float> vTemp(64);
  auto inverse3D = [&](TestBrick &t) {
    std::vector<float> vLine(8);
    for (int y = 0; y < 8; ++y) // z lines
      for (int x = 0; x < 8; ++x) {
        for (int z = 0; z < 8; ++z)
          vLine[z] = t.At(x, y, z);
        OzmWavelet_InverseLine(vLine.data(), 8, vTemp.data());
        for (int z = 0; z < 8; ++z)
          t.At(x, y, z) = vLine[z];
      }
    for (int z = 0; z < 8; ++z) // y lines
      for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y)
          vLine[y] = t.At(x, y, z);
        OzmWavelet_InverseLine(vLine.data(), 8, vTemp.data());
        for (int y = 0; y < 8; ++y)
          t.At(x, y, z) = vLine[y];
      }
    for (int z = 0; z < 8; ++z) // x lines
      for (int y = 0; y < 8; ++y)
        OzmWavelet_InverseLine(&t.At(0, y, z), 8, vTemp.data());
  };
  inverse3D(coef);
  ASSERT_TRUE(OzmWavelet_DecodeFloats(v667.data(), (int64_t)v667.size(), out.oBrick, isNoValue, rNoValue));
  for (size_t i = 0; i < coef.vSamples.size(); ++i)
    EXPECT_NEAR(out.vSamples[i], coef.vSamples[i], 1e-5f) << i;
}

TEST(OzmWavelet, LegacyStreamsCodeMagnitudeThenSign)
{
  // A 4^3 brick (allocated 4): no level, 64 coarse coefficients, each with its own table entry. Magnitude
  // first, the sign (1: negative) only after a non-zero magnitude; a zero magnitude is exactly 0.
  std::vector<uint8_t> v;
  for (uint32_t u : {666u, 0u, 4u, 4u, 4u, 3u})
    PutWord(v, u);
  PutFloat(v, 1.0f);
  PutFloat(v, 4.0f); // P = 3
  std::vector<std::vector<uint32_t>> vCodes;
  std::vector<float> vExpected;
  for (int i = 0; i < 64; ++i) {
    BitSink s;
    const int m = i % 8;
    const bool isNegative = i % 3 == 0;
    s.Put((uint32_t)m, 3);
    if (m) s.Put(isNegative ? 1 : 0, 1);
    s.Flush();
    vCodes.push_back(s.vWords);
    vExpected.push_back(m ? (isNegative ? -1.0f : 1.0f) * (m + 0.5f) : 0.0f);
  }
  uint32_t uOffset = 64; // counted from word R (= 0) after the table start, past the 64 entries
  for (int i = 0; i < 64; ++i) {
    PutWord(v, uOffset);
    uOffset += (uint32_t)vCodes[i].size();
  }
  for (const auto &w : vCodes)
    for (uint32_t u : w)
      PutWord(v, u);
  SetTotal(v);
  TestBrick out(4, 4, 4, 3);
  bool isNoValue;
  float rNoValue;
  ASSERT_TRUE(OzmWavelet_DecodeFloats(v.data(), (int64_t)v.size(), out.oBrick, isNoValue, rNoValue));
  for (int i = 0; i < 64; ++i)
    EXPECT_EQ(out.vSamples[i], vExpected[i]) << i;
  // A table entry past the end is refused.
  std::vector<uint8_t> w = v;
  const uint32_t uBad = 1000;
  memcpy(w.data() + 32 + 4 * 5, &uBad, 4);
  EXPECT_FALSE(OzmWavelet_DecodeFloats(w.data(), (int64_t)w.size(), out.oBrick, isNoValue, rNoValue));
  // A brick whose x size is 1 in a padded allocation of 4 has no settled addressing: refused.
  std::vector<uint8_t> x1 = v;
  const uint32_t uOne = 1;
  memcpy(x1.data() + 8, &uOne, 4);
  TestBrick thin(1, 4, 4, 3, 4, 4, 4);
  EXPECT_FALSE(OzmWavelet_DecodeFloats(x1.data(), (int64_t)x1.size(), thin.oBrick, isNoValue, rNoValue));
}

TEST(OzmWavelet, ThreadsGiveTheSameStreamAndNestedCallsStaySerial)
{
  TestBrick b(64, 48, 40, 3);
  b.Fill([](int x, int y, int z) { return sinf(x * 0.1f) + cosf(y * 0.07f + z * 0.2f) * 3.0f; });
  TestBrick b1 = b, b4 = b;
  b1.oBrick.pSamples = b1.vSamples.data();
  b4.oBrick.pSamples = b4.vSamples.data();
  OzmWavelet_SetThreadCount(1);
  const std::vector<uint8_t> v1 = Encode(b1, 0.01f);
  OzmWavelet_SetThreadCount(4);
  const std::vector<uint8_t> v4 = Encode(b4, 0.01f);
  EXPECT_EQ(v1, v4);
  // Codec calls from eight threads at once (each without a unit has its own scratch), inside a parallel
  // region: each call runs on its own thread.
  std::vector<std::vector<uint8_t>> vStreams(8);
#pragma omp parallel for num_threads(8)
  for (int i = 0; i < 8; ++i) {
    TestBrick c = b;
    c.oBrick.pSamples = c.vSamples.data();
    std::vector<uint8_t> v(c.vSamples.size() * 8);
    OzmWaveletEncodeOptions_s o;
    o.rStep = 0.01f;
    const int64_t n = OzmWavelet_EncodeFloats(v.data(), (int64_t)v.size(), c.oBrick, o);
    v.resize(n > 0 ? (size_t)n : 0);
    vStreams[i] = v;
  }
  for (const auto &v : vStreams)
    EXPECT_EQ(v, v1);
  // Capacity: a stream that does not fit is refused.
  TestBrick c = b;
  c.oBrick.pSamples = c.vSamples.data();
  std::vector<uint8_t> vSmall(v1.size() - 1);
  OzmWaveletEncodeOptions_s o;
  o.rStep = 0.01f;
  EXPECT_EQ(OzmWavelet_EncodeFloats(vSmall.data(), (int64_t)vSmall.size(), c.oBrick, o), -1);
  OzmWavelet_FreeScratch();
}
