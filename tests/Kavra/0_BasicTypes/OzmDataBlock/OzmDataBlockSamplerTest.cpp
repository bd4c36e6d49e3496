#include "0_BasicTypes/OzmDataBlock/OzmDataBlockSampler.h"

#include "0_BasicTypes/OzmGeometry/OzmGeometry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "OzmDataBlockTestSupport.h"

using Ozm::KavraLib::DataBlock;
using OzmDataBlockTest::FatalText;
using testing::HasSubstr;

namespace {

// ---------------------------------------------------------------------------------------------------------------
// A double-precision reference of the sampling rules.

struct RefBlock_s
{
  int eFormat, nComponents, nDim;
  int32_t anSize[3], anPitch[3];
  const void *pData;
};

double SRGB(double c)
{
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Channels of element e in output order.
std::array<double, 4> Channels(const RefBlock_s &b, int64_t e)
{
  std::array<double, 4> a{};
  double v[4];
  for (int k = 0; k < b.nComponents; ++k) {
    const int64_t o = e * b.nComponents + k;
    v[k] = b.eFormat == 1   ? ((const uint8_t *)b.pData)[o] / 255.0
           : b.eFormat == 2 ? ((const uint16_t *)b.pData)[o] / 65535.0
                            : ((const float *)b.pData)[o];
  }
  if (b.nComponents == 4) {
    a = {v[2], v[1], v[0], v[3]};
    if (b.eFormat == 1)
      for (int k = 0; k < 3; ++k)
        a[k] = SRGB(a[k]);
  } else {
    for (int k = 0; k < b.nComponents; ++k)
      a[k] = v[k];
  }
  return a;
}

int64_t Wrap(int64_t i, int64_t n, int eWrap)
{
  if (eWrap == 1) return ((i % n) + n) % n;
  return i < 0 ? 0 : i >= n ? n - 1 : i;
}

std::array<double, 4> Colour(const RefBlock_s &b, const std::array<double, 4> &c)
{
  if (b.nComponents == 4) return c;
  return {c[0], c[0], c[0], b.nComponents == 2 ? c[1] : 1.0};
}

struct RefResult_s
{
  std::array<double, 4> aColour;
  bool isNoValue;
  double rPeriod;   // > 0 for angular results, compared on the circle
  bool isAmbiguous; // an angular unwrap or fold within rounding of a whole period
};

RefResult_s Reference(const RefBlock_s &b, int eFilter, int eWrap, bool isNoValue, const float *pCoord,
                      const float *pRange, float rNoValue)
{
  const bool isAngular = eFilter == 3 && b.nDim > 1;
  if (eFilter == 3 && b.nDim == 1) eFilter = 2;
  double c[3];
  int64_t anNearest[3] = {};
  for (int a = 0; a < b.nDim; ++a) {
    c[a] = (double)b.anSize[a] * (double)pCoord[a];
    anNearest[a] = Wrap((int64_t)std::floor(c[a]), b.anSize[a], eWrap);
  }
  const auto fnElement = [&](const int64_t *p) {
    int64_t e = p[0];
    for (int a = 1; a < b.nDim; ++a)
      e += p[a] * b.anPitch[a];
    return e;
  };
  const auto fnIsNoValue = [&](const std::array<double, 4> &ch) {
    return b.eFormat == 3 ? ch[0] == (double)rNoValue : ch[0] == 1.0;
  };
  const std::array<double, 4> aNearest = Channels(b, fnElement(anNearest));
  if (eFilter == 0) return {Colour(b, aNearest), isNoValue && fnIsNoValue(aNearest), 0.0, false};
  if (isNoValue && fnIsNoValue(aNearest)) return {Colour(b, aNearest), true, 0.0, false};
  bool isAmbiguous = false;
  const auto fnNearInteger = [](double x) { return std::fabs(x - std::round(x)) < 1e-5; };

  double L = 0.0, P = 1.0;
  if (isAngular) {
    if (b.eFormat == 3)
      L = pRange[0], P = (double)pRange[1] - pRange[0];
    else if (isNoValue)
      P = b.eFormat == 1 ? 254.0 / 255.0 : 65534.0 / 65535.0;
  }
  const int nTaps = eFilter == 2 ? 4 : 2, nFirst = eFilter == 2 ? -1 : 0;
  double aaWeight[3][4];
  int64_t aaIndex[3][4];
  for (int a = 0; a < b.nDim; ++a) {
    const double base = std::floor(c[a] - 0.5), t = c[a] - base - 0.5;
    if (nTaps == 2) {
      aaWeight[a][0] = 1 - t, aaWeight[a][1] = t;
    } else {
      aaWeight[a][0] = (-t * t * t + 2 * t * t - t) / 2;
      aaWeight[a][1] = (3 * t * t * t - 5 * t * t + 2) / 2;
      aaWeight[a][2] = (-3 * t * t * t + 4 * t * t + t) / 2;
      aaWeight[a][3] = (t * t * t - t * t) / 2;
    }
    for (int k = 0; k < nTaps; ++k)
      aaIndex[a][k] = Wrap((int64_t)base + nFirst + k, b.anSize[a], eWrap);
  }
  std::array<double, 4> aSum{};
  double rWeightSum = 0;
  const int nJ = b.nDim > 1 ? nTaps : 1, nL = b.nDim > 2 ? nTaps : 1;
  for (int l = 0; l < nL; ++l)
    for (int j = 0; j < nJ; ++j)
      for (int i = 0; i < nTaps; ++i) {
        const int64_t anIndex[3] = {aaIndex[0][i], b.nDim > 1 ? aaIndex[1][j] : 0,
                                    b.nDim > 2 ? aaIndex[2][l] : 0};
        const double W =
            aaWeight[0][i] * (b.nDim > 1 ? aaWeight[1][j] : 1) * (b.nDim > 2 ? aaWeight[2][l] : 1);
        const std::array<double, 4> ch = Channels(b, fnElement(anIndex));
        if (isNoValue && fnIsNoValue(ch)) continue;
        rWeightSum += W;
        for (int k = 0; k < b.nComponents; ++k) {
          double v = ch[k];
          if (isAngular) {
            isAmbiguous |= fnNearInteger((v - aNearest[k]) / P + 0.5);
            v -= std::floor((v - aNearest[k]) / P + 0.5) * P;
          }
          aSum[k] += v * W;
        }
      }
  for (int k = 0; k < b.nComponents; ++k) {
    if (isNoValue) aSum[k] /= rWeightSum;
    if (isAngular) {
      isAmbiguous |= fnNearInteger((aSum[k] - L) / P);
      aSum[k] -= std::floor((aSum[k] - L) / P) * P;
    }
  }
  return {Colour(b, aSum), false, isAngular ? P : 0.0, isAmbiguous};
}

// A coordinate whose scaled value keeps clear of integers and half-integers, so that float and double
// choose the same texels.
float Coordinate(std::mt19937 &rRandom, int32_t nSize)
{
  std::uniform_real_distribution<float> oU(-0.6f, 1.6f);
  for (;;) {
    const float u = oU(rRandom);
    const double c = (double)nSize * u, f = c - std::floor(c);
    if (std::fabs(f) > 1e-3 && std::fabs(f - 0.5) > 1e-3 && std::fabs(f - 1.0) > 1e-3) return u;
  }
}

} // namespace

// Every float kernel (U8, U16, R32 x components x filter x wrap x NoValue x dimensionality) against the
// double-precision reference, at coordinates inside and outside [0, 1].
TEST(OzmDataBlockSampler, FilteredReadsMatchADoublePrecisionReference)
{
  std::mt19937 oRandom(20240611);
  const int32_t aanSizes[3][3] = {{7, 1, 1}, {5, 4, 1}, {4, 3, 5}};
  int nChecked = 0;
  for (int eFormat = 1; eFormat <= 3; ++eFormat)
    for (int nComponents : {1, 2, 4})
      for (int nDim = 1; nDim <= 3; ++nDim) {
        const int32_t *n = aanSizes[nDim - 1];
        const int64_t nValues = (int64_t)n[0] * n[1] * n[2] * nComponents;
        std::vector<uint8_t> vU8(nValues);
        std::vector<uint16_t> vU16(nValues);
        std::vector<float> vR32(nValues);
        for (int64_t i = 0; i < nValues; ++i) {
          const bool isNoValue = oRandom() % 6 == 0;
          vU8[i] = isNoValue ? 255 : (uint8_t)(oRandom() % 255);
          vU16[i] = isNoValue ? 65535 : (uint16_t)(oRandom() % 65535);
          vR32[i] = isNoValue ? -999.0f : std::uniform_real_distribution<float>(-60.0f, 60.0f)(oRandom);
        }
        const void *pData = eFormat == 1   ? (const void *)vU8.data()
                            : eFormat == 2 ? (const void *)vU16.data()
                                           : (const void *)vR32.data();
        const RefBlock_s oBlock = {eFormat, nComponents, nDim, {n[0], n[1], n[2]}, {1, n[0], n[0] * n[1]},
                                   pData};
        const float aRange[2] = {-60.0f, 60.0f};
        for (int eFilter = 0; eFilter <= 3; ++eFilter)
          for (int eWrap = 0; eWrap <= 1; ++eWrap)
            for (bool isNoValue : {false, true}) {
              SCOPED_TRACE("format " + std::to_string(eFormat) + ", " + std::to_string(nComponents) +
                           " components, " + std::to_string(nDim) + "D, filter " + std::to_string(eFilter) +
                           ", wrap " + std::to_string(eWrap) + (isNoValue ? ", NoValue" : ""));
              OzmDataBlockSampler_c oSampler;
              oSampler.SetMemory(pData, eFormat, nComponents, nDim, oBlock.anSize, oBlock.anPitch, eFilter,
                                 eWrap, isNoValue);
              for (int s = 0; s < 24; ++s) {
                float aCoord[3];
                for (int a = 0; a < nDim; ++a)
                  aCoord[a] = Coordinate(oRandom, n[a]);
                float aOut[4];
                uint8_t uFlag = 7;
                if (nDim == 1)
                  oSampler.Texture1D(oSampler.pData, oSampler.anSizes, oSampler.anPitches, aOut, aCoord[0],
                                     aRange, -999.0f, &uFlag);
                else if (nDim == 2)
                  oSampler.Texture2D(oSampler.pData, oSampler.anSizes, oSampler.anPitches, aOut, aCoord[0],
                                     aCoord[1], aRange, -999.0f, &uFlag);
                else
                  oSampler.Texture3D(oSampler.pData, oSampler.anSizes, oSampler.anPitches, aOut, aCoord[0],
                                     aCoord[1], aCoord[2], aRange, -999.0f, &uFlag);
                const RefResult_s r = Reference(oBlock, eFilter, eWrap, isNoValue, aCoord, aRange, -999.0f);
                EXPECT_EQ(uFlag, r.isNoValue ? 1 : 0);
                if (r.isAmbiguous) continue;
                const double rScale = eFormat == 3 ? 60.0 : 1.0;
                // Renormalised cubic weights can amplify rounding (weight sums down to about 1/30).
                const double rTolerance = rScale * (isNoValue && eFilter == 2 ? 2e-4 : 2e-5);
                for (int k = 0; k < 4; ++k) {
                  double d = std::fabs(aOut[k] - r.aColour[k]);
                  if (r.rPeriod > 0) d = std::min(d, std::fabs(d - r.rPeriod));
                  EXPECT_LE(d, rTolerance) << "channel " << k << " at " << aCoord[0] << ", " << aCoord[1]
                                           << ": " << aOut[k] << " vs " << r.aColour[k];
                }
                ++nChecked;
              }
            }
      }
  EXPECT_GT(nChecked, 3 * 3 * 3 * 4 * 2 * 2 * 24 * 98 / 100) << "few ties left out";
}

TEST(OzmDataBlockSampler, BitsAndIntegersReadTheNearestTexel)
{
  // 1-bit, two components: four elements a byte; sizes and pitches count elements.
  auto pBits = OzmDataBlock_c::Create2D(DataBlock::FORMAT_1BIT, 2, 6, 2, DataBlock::MEMORY_CPU);
  uint8_t *p = pBits->GetWriteBuffer1Bit();
  p[0] = 0xB2, p[1] = 0x0E, p[2] = 0x00, p[3] = 0x03; // rows of 2 bytes
  OzmDataBlockSampler_c oBits(pBits.get(), 2, 1, true);
  int32_t nX, nY;
  oBits.GetSizes(&nX, &nY, nullptr);
  EXPECT_EQ(nX, 8) << "two bytes of four elements";
  EXPECT_EQ(oBits.anPitches[1], 8);
  float aOut[4];
  uint8_t uFlag = 9;
  const float aRange[2] = {0.0f, 1.0f};
  oBits.Texture2D(oBits.pData, oBits.anSizes, oBits.anPitches, aOut, 2.5f / 8, 0.25f, aRange, 0.0f, &uFlag);
  EXPECT_EQ(std::vector<float>(aOut, aOut + 4), (std::vector<float>{1, 1, 1, 1}))
      << "element 2: bits 4, 5 of 0xB2";
  EXPECT_EQ(uFlag, 0) << "1-bit never reports NoValue";
  oBits.Texture2D(oBits.pData, oBits.anSizes, oBits.anPitches, aOut, 0.5f / 8, 0.75f, aRange, 0.0f, &uFlag);
  EXPECT_EQ(std::vector<float>(aOut, aOut + 4), (std::vector<float>{0, 0, 0, 0})) << "row 1, element 0";
  EXPECT_EQ(oBits.Sample2D(aRange, -5.0f, &uFlag, 4.5f / 8, 0.75f), 1.0f) << "element 4 of row 1: 0x03 bit 0";

  auto pFour = OzmDataBlock_c::Create1D(DataBlock::FORMAT_1BIT, 4, 2, DataBlock::MEMORY_CPU);
  pFour->GetWriteBuffer1Bit()[0] = 0xB2;
  OzmDataBlockSampler_c oFour(pFour.get(), 0, 0, false);
  oFour.Texture1D(oFour.pData, oFour.anSizes, oFour.anPitches, aOut, 0.25f, aRange, 0.0f, nullptr);
  EXPECT_EQ(std::vector<float>(aOut, aOut + 4), (std::vector<float>{0, 1, 0, 0}));
  oFour.Texture1D(oFour.pData, oFour.anSizes, oFour.anPitches, aOut, 0.75f, aRange, 0.0f, nullptr);
  EXPECT_EQ(std::vector<float>(aOut, aOut + 4), (std::vector<float>{1, 1, 0, 1}));

  // U32: exact integers, red is the third stored component; filter modes do not matter.
  const uint32_t aInts[8] = {1, 2, 3, 4, 10, 20, 30, 0xFFFFFFFFu};
  const int32_t anSize[3] = {2, 1, 1}, anPitch[3] = {1, 2, 2};
  OzmDataBlockSampler_c oInts;
  oInts.SetMemory(aInts, DataBlock::FORMAT_U32, 4, 1, anSize, anPitch, 7, 1, true);
  uint32_t aOutInt[4];
  oInts.Texture1DInt(oInts.pData, oInts.anSizes, oInts.anPitches, aOutInt, 0.25f, 3u, &uFlag);
  EXPECT_EQ(std::vector<uint32_t>(aOutInt, aOutInt + 4), (std::vector<uint32_t>{3, 2, 1, 4}));
  EXPECT_EQ(uFlag, 1);
  oInts.Texture1DInt(oInts.pData, oInts.anSizes, oInts.anPitches, aOutInt, 1.0f, 3u, &uFlag);
  EXPECT_EQ(aOutInt[0], 3u) << "repeat: coordinate 1 reads texel 0";
  const int32_t anSquare[3] = {2, 2, 1}, anSquarePitch[3] = {1, 2, 4};
  oInts.SetMemory(aInts, DataBlock::FORMAT_U32, 1, 2, anSquare, anSquarePitch, 0, 0, false);
  EXPECT_EQ(oInts.Sample2DInt(0u, &uFlag, 0.75f, 0.75f), 4u);
  EXPECT_EQ(uFlag, 0);
}

TEST(OzmDataBlockSampler, ReadingOneValueMapsCodesOntoTheRange)
{
  auto p = OzmDataBlock_c::Create2D(DataBlock::FORMAT_U8, 1, 4, 1, DataBlock::MEMORY_CPU);
  uint8_t *q = p->GetWriteBufferU8();
  q[0] = 254, q[1] = 0, q[2] = 255, q[3] = 7;
  const float aRange[2] = {0.0f, 254.0f};
  OzmDataBlockSampler_c oNoValue(p.get(), FILTER_NEAREST, WRAP_CLAMP, true);
  uint8_t uFlag = 9;
  EXPECT_EQ(oNoValue.Sample2D(aRange, -1.0f, &uFlag, 0.1f, 0.5f), 254.0f);
  EXPECT_EQ(uFlag, 0);
  EXPECT_EQ(oNoValue.Sample2D(aRange, -1.0f, &uFlag, 0.3f, 0.5f), 0.0f);
  EXPECT_EQ(oNoValue.Sample2D(aRange, -1.0f, &uFlag, 0.6f, 0.5f), -1.0f);
  EXPECT_EQ(uFlag, 1);
  OzmDataBlockSampler_c oPlain(p.get(), FILTER_NEAREST, WRAP_CLAMP, false);
  EXPECT_EQ(oPlain.Sample2D(aRange, -1.0f, &uFlag, 0.6f, 0.5f), 254.0f);
  EXPECT_EQ(uFlag, 0);
  EXPECT_FLOAT_EQ(oPlain.Sample2D(aRange, -1.0f, nullptr, 0.1f, 0.5f), 254.0f * 254.0f / 255.0f);
  // Repeat: -0.25 on four texels reads texel 3; clamp reads texel 0.
  OzmDataBlockSampler_c oRepeat(p.get(), FILTER_NEAREST, WRAP_REPEAT, false);
  EXPECT_FLOAT_EQ(oRepeat.Sample2D(aRange, -1.0f, nullptr, -0.25f, 0.5f), 7.0f * 254.0f / 255.0f);
  EXPECT_FLOAT_EQ(oPlain.Sample2D(aRange, -1.0f, nullptr, -0.25f, 0.5f), 254.0f * 254.0f / 255.0f);

  auto pFloats = OzmDataBlock_c::Create3D(DataBlock::FORMAT_R32, 1, 2, 1, 1, DataBlock::MEMORY_CPU);
  pFloats->GetWriteBufferR32()[0] = 42.5f;
  pFloats->GetWriteBufferR32()[1] = 0.0f; // weighted by 0, but read
  OzmDataBlockSampler_c oFloats(pFloats.get(), FILTER_LINEAR, WRAP_CLAMP, false);
  EXPECT_EQ(oFloats.Sample3D(aRange, 0.0f, nullptr, 0.25f, 0.5f, 0.5f), 42.5f) << "R32 values as read";

  float r = 1.0f, g = 254.0f / 255.0f, b = 0.0f;
  OzmColor_SRGBToLinear(r, g, b);
  EXPECT_EQ(r, 1.0f);
  EXPECT_NEAR(g, 0.9911022f, 1e-6f);
  float rPeriod = 254.0f / 255.0f, rWidePeriod = 65534.0f / 65535.0f;
  uint32_t uBits, uWideBits;
  memcpy(&uBits, &rPeriod, 4);
  memcpy(&uWideBits, &rWidePeriod, 4);
  EXPECT_EQ(uBits, 0x3F7EFEFFu);
  EXPECT_EQ(uWideBits, 0x3F7FFF00u);
}

TEST(OzmDataBlockSampler, SelectionChecksItsArgumentsInOrderAndGuardsEverySlot)
{
  OzmDataBlockSampler_c oReset;
  float aOut[4];
  uint32_t aInt[4];
  const float aRange[2] = {0, 1};
  EXPECT_THAT(FatalText([&] {
                oReset.Texture1D(nullptr, oReset.anSizes, oReset.anPitches, aOut, 0, aRange, 0, nullptr);
              }),
              HasSubstr("Calling Texture1D on a datablock with dimensionality != 1"));
  EXPECT_THAT(FatalText([&] { oReset.Sample2D(aRange, 0, nullptr, 0, 0); }),
              HasSubstr("Calling Texture2D on a datablock with dimensionality != 2"));
  EXPECT_THAT(FatalText([&] { oReset.Sample3D(aRange, 0, nullptr, 0, 0, 0); }),
              HasSubstr("Calling Texture3D on a datablock with dimensionality != 3"));
  EXPECT_THAT(
      FatalText([&] { oReset.Texture1DInt(nullptr, oReset.anSizes, oReset.anPitches, aInt, 0, 0, nullptr); }),
      HasSubstr("Calling Texture1DInt on a datablock with dimensionality != 1"));
  EXPECT_THAT(FatalText([&] { oReset.Sample2DInt(0, nullptr, 0, 0); }),
              HasSubstr("Calling Texture2DInt on a datablock with dimensionality != 2"));
  EXPECT_THAT(FatalText([&] { oReset.Sample3DInt(0, nullptr, 0, 0, 0); }),
              HasSubstr("Calling Texture3DInt on a datablock with dimensionality != 3"));
  EXPECT_EQ(oReset.eFormat, -1);

  auto p2D = OzmDataBlock_c::Create2D(DataBlock::FORMAT_U8, 1, 4, 4, 0);
  OzmDataBlockSampler_c o2D(p2D.get(), FILTER_LINEAR, WRAP_CLAMP, false);
  OzmDataBlockSampler_c oCheck;
  oCheck.SelectKernels(DataBlock::FORMAT_U8, 1, 2, FILTER_LINEAR, WRAP_CLAMP, false);
  EXPECT_EQ(o2D.Texture2D, oCheck.Texture2D);
  EXPECT_EQ(o2D.Texture1D, oReset.Texture1D);
  EXPECT_EQ(o2D.Texture3D, oReset.Texture3D);
  EXPECT_EQ(o2D.Texture2DInt, oReset.Texture2DInt) << "an Int slot of a float format holds its guard";

  const int32_t anSize[3] = {4, 4, 4}, anPitch[3] = {1, 4, 16};
  OzmDataBlockSampler_c o;
  EXPECT_THAT(
      FatalText([&] { o.SetMemory(nullptr, DataBlock::FORMAT_R64, 3, 2, anSize, anPitch, 9, 2, false); }),
      HasSubstr("Unknown components"));
  EXPECT_THAT(
      FatalText([&] { o.SetMemory(nullptr, DataBlock::FORMAT_R64, 2, 2, anSize, anPitch, 9, 2, false); }),
      HasSubstr("Unknown texture wrap mode"));
  EXPECT_THAT(
      FatalText([&] { o.SetMemory(nullptr, DataBlock::FORMAT_R64, 2, 2, anSize, anPitch, 9, 1, false); }),
      HasSubstr("Unknown format"));
  EXPECT_THAT(
      FatalText([&] { o.SetMemory(nullptr, DataBlock::FORMAT_U64, 2, 2, anSize, anPitch, 0, 1, false); }),
      HasSubstr("Unknown format"));
  EXPECT_THAT(
      FatalText([&] { o.SetMemory(nullptr, DataBlock::FORMAT_U16, 2, 2, anSize, anPitch, 7, 1, false); }),
      HasSubstr("Unknown texture filter mode"));
  EXPECT_THAT(
      FatalText([&] { o.SetMemory(nullptr, DataBlock::FORMAT_U32, 2, 2, anSize, anPitch, 7, 1, false); }),
      HasSubstr("no fatal error"));

  auto p4D = OzmDataBlock_c::Create4D(DataBlock::FORMAT_R32, 1, 2, 2, 2, 2);
  OzmDataBlockSampler_c o4D(p4D.get(), FILTER_CUBIC, WRAP_REPEAT, true);
  EXPECT_EQ(o4D.Texture1D, oReset.Texture1D);
  EXPECT_EQ(o4D.Texture2D, oReset.Texture2D);
  EXPECT_EQ(o4D.Texture3D, oReset.Texture3D);
  EXPECT_EQ(o4D.Texture3DInt, oReset.Texture3DInt);

  // In 1D the angular filter is the cubic kernel; in 2D and 3D it is a kernel of its own.
  const auto fnSet = [](int32_t eFormat, int32_t nComponents, int32_t eFilter, int32_t eWrap,
                        bool isNoValue) {
    return OzmSamplerKernels_GetSet(
        OzmSamplerKernels_SetIndex(eFormat, nComponents, eFilter, eWrap, isNoValue));
  };
  EXPECT_EQ(fnSet(DataBlock::FORMAT_R32, 2, FILTER_ANGULAR, WRAP_CLAMP, true).Texture1D,
            fnSet(DataBlock::FORMAT_R32, 2, FILTER_CUBIC, WRAP_CLAMP, true).Texture1D);
  EXPECT_NE(fnSet(DataBlock::FORMAT_R32, 2, FILTER_ANGULAR, WRAP_CLAMP, true).Texture2D,
            fnSet(DataBlock::FORMAT_R32, 2, FILTER_CUBIC, WRAP_CLAMP, true).Texture2D);
  EXPECT_EQ(fnSet(DataBlock::FORMAT_1BIT, 4, FILTER_CUBIC, WRAP_CLAMP, true).Texture3D,
            fnSet(DataBlock::FORMAT_1BIT, 4, FILTER_NEAREST, WRAP_CLAMP, false).Texture3D);

  // Buffers change, the selection stays.
  OzmDataBlockSampler_c oCopy;
  oCopy.SelectKernels(DataBlock::FORMAT_U8, 1, 2, FILTER_NEAREST, WRAP_CLAMP, false);
  oCopy.CopyBuffer(o2D);
  EXPECT_EQ(oCopy.pData, o2D.pData);
  EXPECT_EQ(oCopy.anSizes[1], 4);
  EXPECT_NE(oCopy.Texture2D, o2D.Texture2D);
}
