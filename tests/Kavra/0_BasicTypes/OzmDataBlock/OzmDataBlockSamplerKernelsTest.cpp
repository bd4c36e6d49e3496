#include "0_BasicTypes/OzmDataBlock/OzmDataBlockSamplerKernels.h"

#include "0_BasicTypes/OzmDataBlock/OzmDataBlockSampler.h"
#include "0_BasicTypes/OzmGeometry/OzmGeometry.h"
#include "OzmDataBlockTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

using OzmDataBlockTest::FatalText;
using testing::HasSubstr;

namespace {

constexpr int c_e1Bit = 0, c_eU8 = 1, c_eU16 = 2, c_eR32 = 3, c_eU32 = 4;

// A block as the kernels see it; the samples lie in a buffer of exactly the bytes they need.
struct Block_s
{
  int eFormat, nComponents, nDim;
  int32_t anSize[3], anPitch[3];
  std::vector<uint8_t> vBytes;
};

int64_t ElementCount(const Block_s &b)
{
  return (int64_t)(b.anSize[2] - 1) * b.anPitch[2] + (int64_t)(b.anSize[1] - 1) * b.anPitch[1] + b.anSize[0];
}

// Component values in storage order: codes for U8, U16 and U32, floats for R32, bytes for 1-bit.
Block_s MakeBlock(int eFormat, int nComponents, int nDim, const int32_t *pSize,
                  const std::vector<double> &vValues, int32_t nRowPad = 0, int32_t nSlicePad = 0)
{
  Block_s b{eFormat, nComponents, nDim, {pSize[0], pSize[1], pSize[2]}, {1, 0, 0}, {}};
  b.anPitch[1] = b.anSize[0] + nRowPad;
  b.anPitch[2] = b.anPitch[1] * b.anSize[1] + nSlicePad;
  const size_t nBytesPer = eFormat == c_eU8 || eFormat == c_e1Bit ? 1 : eFormat == c_eU16 ? 2 : 4;
  b.vBytes.resize(vValues.size() * nBytesPer);
  for (size_t i = 0; i < vValues.size(); ++i) {
    if (nBytesPer == 1) b.vBytes[i] = (uint8_t)vValues[i];
    if (nBytesPer == 2) {
      const uint16_t u = (uint16_t)vValues[i];
      memcpy(&b.vBytes[i * 2], &u, 2);
    }
    if (eFormat == c_eR32) {
      const float f = (float)vValues[i];
      memcpy(&b.vBytes[i * 4], &f, 4);
    }
    if (eFormat == c_eU32) {
      const uint32_t u = (uint32_t)vValues[i];
      memcpy(&b.vBytes[i * 4], &u, 4);
    }
  }
  return b;
}

// ----------------------------------------------------------------------------------------------------------
// The scalar reference: the rules of the sampler, one sample at a time, in the kernels' order of operations.

int32_t RefWrap(int32_t i, int32_t n, int eWrap)
{
  if (eWrap == WRAP_REPEAT) {
    const int32_t r = i % n;
    return r < 0 ? r + n : r;
  }
  return i < 0 ? 0 : i >= n ? n - 1 : i;
}

int64_t RefElement(const Block_s &b, const int32_t *pIndex)
{
  int64_t e = pIndex[0];
  if (b.nDim > 1) e += (int64_t)pIndex[1] * b.anPitch[1];
  if (b.nDim > 2) e += (int64_t)pIndex[2] * b.anPitch[2];
  return e;
}

// Channels in output order.
void RefChannels(const Block_s &b, int64_t e, float *pChannel)
{
  const int C = b.nComponents;
  if (b.eFormat == c_e1Bit) {
    const int nPerByte = 8 / C;
    const unsigned uByte = b.vBytes.at(e / nPerByte);
    for (int k = 0; k < C; ++k)
      pChannel[k] = (float)((uByte >> ((e % nPerByte) * C + k)) & 1);
    return;
  }
  float v[4];
  for (int k = 0; k < C; ++k) {
    const size_t o = (size_t)(e * C + k);
    if (b.eFormat == c_eU8) v[k] = (float)b.vBytes.at(o) / 255.0f;
    if (b.eFormat == c_eU16) {
      uint16_t u;
      memcpy(&u, &b.vBytes.at(o * 2), 2);
      v[k] = (float)u / 65535.0f;
    }
    if (b.eFormat == c_eR32) memcpy(&v[k], &b.vBytes.at(o * 4), 4);
  }
  if (C == 4) {
    pChannel[0] = v[2], pChannel[1] = v[1], pChannel[2] = v[0], pChannel[3] = v[3];
    if (b.eFormat == c_eU8) OzmColor_SRGBToLinear(pChannel[0], pChannel[1], pChannel[2]);
  } else {
    for (int k = 0; k < C; ++k)
      pChannel[k] = v[k];
  }
}

void RefColour(int C, const float *pChannel, float *pOut)
{
  if (C == 4) {
    for (int k = 0; k < 4; ++k)
      pOut[k] = pChannel[k];
    return;
  }
  pOut[0] = pOut[1] = pOut[2] = pChannel[0];
  pOut[3] = C == 2 ? pChannel[1] : 1.0f;
}

void RefSample(const Block_s &b, int eFilter, int eWrap, bool isNoValue, const float *pCoord,
               const float *pRange, float rNoValue, float *pOut, uint8_t &rFlag)
{
  if (b.eFormat == c_e1Bit) eFilter = FILTER_NEAREST, isNoValue = false;
  if (b.nDim == 1 && eFilter == FILTER_ANGULAR) eFilter = FILTER_CUBIC;
  const int C = b.nComponents;
  const auto fnIsNoValue = [&](const float *ch) {
    return b.eFormat == c_eR32 ? ch[0] == rNoValue : ch[0] == 1.0f;
  };
  float c[3];
  int32_t anNearest[3] = {};
  for (int a = 0; a < b.nDim; ++a) {
    c[a] = (float)b.anSize[a] * pCoord[a];
    anNearest[a] = RefWrap((int32_t)std::floor(c[a]), b.anSize[a], eWrap);
  }
  float aRef[4];
  RefChannels(b, RefElement(b, anNearest), aRef);
  const bool isNearestNoValue = isNoValue && fnIsNoValue(aRef);
  rFlag = isNearestNoValue ? 1 : 0;
  if (eFilter == FILTER_NEAREST || isNearestNoValue) return RefColour(C, aRef, pOut);

  const bool isAngular = eFilter == FILTER_ANGULAR;
  const int nTaps = eFilter == FILTER_CUBIC ? 4 : 2, nFirst = eFilter == FILTER_CUBIC ? -1 : 0;
  float aaW[3][4] = {{1}, {1}, {1}};
  int32_t aaIndex[3][4] = {};
  for (int a = 0; a < b.nDim; ++a) {
    const int32_t nBase = (int32_t)std::floor(c[a] - 0.5f);
    const float t = (c[a] - (float)nBase) - 0.5f;
    if (nTaps == 2) {
      aaW[a][0] = 1.0f - t;
      aaW[a][1] = t;
    } else {
      const float t2 = t * t, t3 = t2 * t;
      aaW[a][0] = (t2 - t3 * 0.5f) - t * 0.5f;
      aaW[a][1] = (t3 * 1.5f - t2 * 2.5f) + 1.0f;
      aaW[a][2] = (t2 * 2.0f - t3 * 1.5f) + t * 0.5f;
      aaW[a][3] = (t3 - t2) * 0.5f;
    }
    for (int k = 0; k < nTaps; ++k)
      aaIndex[a][k] = RefWrap(nBase + nFirst + k, b.anSize[a], eWrap);
  }
  float L = 0.0f, P = 1.0f;
  if (isAngular && b.eFormat == c_eR32) L = pRange[0], P = pRange[1] - pRange[0];
  if (isAngular && b.eFormat == c_eU8 && isNoValue) P = 254.0f / 255.0f;
  if (isAngular && b.eFormat == c_eU16 && isNoValue) P = 65534.0f / 65535.0f;
  float aSum[4] = {}, rWeightSum = 0.0f;
  for (int l = 0; l < (b.nDim > 2 ? nTaps : 1); ++l)
    for (int j = 0; j < (b.nDim > 1 ? nTaps : 1); ++j)
      for (int i = 0; i < nTaps; ++i) {
        const float W = b.nDim == 1   ? aaW[0][i]
                        : b.nDim == 2 ? aaW[1][j] * aaW[0][i]
                                      : (aaW[1][j] * aaW[0][i]) * aaW[2][l];
        const int32_t anIndex[3] = {aaIndex[0][i], aaIndex[1][j], aaIndex[2][l]};
        float ch[4];
        RefChannels(b, RefElement(b, anIndex), ch);
        if (isNoValue && fnIsNoValue(ch)) continue;
        if (isNoValue) rWeightSum = rWeightSum + W;
        for (int k = 0; k < C; ++k) {
          float v = ch[k];
          if (isAngular) v = v - std::floor((v - aRef[k]) / P + 0.5f) * P;
          aSum[k] = aSum[k] + v * W;
        }
      }
  for (int k = 0; k < C; ++k) {
    if (isNoValue) aSum[k] = aSum[k] / rWeightSum;
    if (isAngular) aSum[k] = aSum[k] - std::floor((aSum[k] - L) / P) * P;
  }
  RefColour(C, aSum, pOut);
}

void RefSampleInt(const Block_s &b, int eWrap, bool isNoValue, const float *pCoord, uint32_t uNoValue,
                  uint32_t *pOut, uint8_t &rFlag)
{
  int32_t an[3] = {};
  for (int a = 0; a < b.nDim; ++a)
    an[a] = RefWrap((int32_t)std::floor((float)b.anSize[a] * pCoord[a]), b.anSize[a], eWrap);
  uint32_t v[4];
  for (int k = 0; k < b.nComponents; ++k)
    memcpy(&v[k], &b.vBytes.at((size_t)(RefElement(b, an) * b.nComponents + k) * 4), 4);
  if (b.nComponents == 4) {
    pOut[0] = v[2], pOut[1] = v[1], pOut[2] = v[0], pOut[3] = v[3];
  } else {
    pOut[0] = pOut[1] = pOut[2] = v[0];
    pOut[3] = b.nComponents == 2 ? v[1] : 1u;
  }
  rFlag = isNoValue && pOut[0] == uNoValue ? 1 : 0;
}

// ----------------------------------------------------------------------------------------------------------
// Calling a kernel of a set.

struct Params_s
{
  int eFormat, nComponents, eFilter, eWrap;
  bool isNoValue;
};

// The parameters of each set, found through the index function over every valid combination.
std::vector<Params_s> SetParams()
{
  std::vector<Params_s> v(c_nOzmSamplerKernelSets, Params_s{-1, 0, 0, 0, false});
  for (int eFormat = 0; eFormat <= 4; ++eFormat)
    for (int nComponents : {1, 2, 4})
      for (int eFilter = 0; eFilter <= 3; ++eFilter)
        for (int eWrap = 0; eWrap <= 1; ++eWrap)
          for (bool isNoValue : {false, true}) {
            const int32_t i = OzmSamplerKernels_SetIndex(eFormat, nComponents, eFilter, eWrap, isNoValue);
            if (v.at(i).eFormat < 0) v[i] = {eFormat, nComponents, eFilter, eWrap, isNoValue};
          }
  return v;
}

// Runs the set's kernel of the block's dimensionality; the Int slots write their integers into pOut's bytes.
void Call(const OzmSamplerKernelSet_s &s, const Block_s &b, const float *pCoord, const float *pRange,
          float rNoValue, uint32_t uNoValue, void *pOut, uint8_t *pFlag)
{
  const void *p = b.vBytes.data();
  float *f = (float *)pOut;
  uint32_t *u = (uint32_t *)pOut;
  const float x = pCoord[0], y = pCoord[1], z = pCoord[2];
  if (b.eFormat == c_eU32) {
    if (b.nDim == 1) s.Texture1DInt(p, b.anSize, b.anPitch, u, x, uNoValue, pFlag);
    if (b.nDim == 2) s.Texture2DInt(p, b.anSize, b.anPitch, u, x, y, uNoValue, pFlag);
    if (b.nDim == 3) s.Texture3DInt(p, b.anSize, b.anPitch, u, x, y, z, uNoValue, pFlag);
  } else {
    if (b.nDim == 1) s.Texture1D(p, b.anSize, b.anPitch, f, x, pRange, rNoValue, pFlag);
    if (b.nDim == 2) s.Texture2D(p, b.anSize, b.anPitch, f, x, y, pRange, rNoValue, pFlag);
    if (b.nDim == 3) s.Texture3D(p, b.anSize, b.anPitch, f, x, y, z, pRange, rNoValue, pFlag);
  }
}

bool SameBits(const float *a, const float *b)
{
  for (int k = 0; k < 4; ++k)
    if (memcmp(&a[k], &b[k], 4) != 0 && !(std::isnan(a[k]) && std::isnan(b[k]))) return false;
  return true;
}

// A random block of the format with NoValue codes (U8 255, U16 65535, R32 -999.25, U32 7) among the samples.
Block_s RandomBlock(std::mt19937 &rRandom, int eFormat, int nComponents, int nDim, const int32_t *pSize)
{
  Block_s oShape = MakeBlock(eFormat, nComponents, nDim, pSize, {}, 2, 3);
  const int64_t nElements = ElementCount(oShape);
  const int64_t nValues = eFormat == c_e1Bit ? (nElements * nComponents + 7) / 8 : nElements * nComponents;
  std::vector<double> v(nValues);
  for (double &r : v) {
    const bool isNoValue = rRandom() % 5 == 0;
    switch (eFormat) {
    case c_e1Bit:
      r = rRandom() % 256;
      break;
    case c_eU8:
      r = isNoValue ? 255 : rRandom() % 255;
      break;
    case c_eU16:
      r = isNoValue ? 65535 : rRandom() % 65535;
      break;
    case c_eR32:
      r = isNoValue ? -999.25 : std::uniform_real_distribution<float>(-100.0f, 100.0f)(rRandom);
      break;
    default:
      r = isNoValue ? 7 : rRandom();
      break;
    }
  }
  return MakeBlock(eFormat, nComponents, nDim, pSize, v, 2, 3);
}

} // namespace

// The family: 162 sets, 450 distinct kernels and 6 guards, every combination reaching its own set; 1-bit
// ignores filter and NoValue, U32 the filter, and the 1D angular kernel is the cubic one.
TEST(OzmDataBlockSamplerKernels, OneTableHoldsEveryKernelOnceAndGuardsTheRest)
{
  const OzmSamplerKernelSet_s &g = OzmSamplerKernels_Guards();
  const std::set<const void *> sGuards = {(const void *)g.Texture1D,    (const void *)g.Texture2D,
                                          (const void *)g.Texture3D,    (const void *)g.Texture1DInt,
                                          (const void *)g.Texture2DInt, (const void *)g.Texture3DInt};
  EXPECT_EQ(sGuards.size(), 6u);
  std::set<const void *> sKernels;
  int anPerSlot[6] = {};
  for (int32_t i = 0; i < c_nOzmSamplerKernelSets; ++i) {
    const OzmSamplerKernelSet_s &s = OzmSamplerKernels_GetSet(i);
    const void *ap[6] = {(const void *)s.Texture1D,    (const void *)s.Texture2D,
                         (const void *)s.Texture3D,    (const void *)s.Texture1DInt,
                         (const void *)s.Texture2DInt, (const void *)s.Texture3DInt};
    const void *apGuard[6] = {(const void *)g.Texture1D,    (const void *)g.Texture2D,
                              (const void *)g.Texture3D,    (const void *)g.Texture1DInt,
                              (const void *)g.Texture2DInt, (const void *)g.Texture3DInt};
    const bool isInt = i >= c_nOzmSamplerKernelSets - 12;
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(ap[k] == apGuard[k], (k >= 3) != isInt) << "set " << i << ", slot " << k;
      if (ap[k] != apGuard[k] && sKernels.insert(ap[k]).second) ++anPerSlot[k];
    }
  }
  EXPECT_EQ(sKernels.size(), 450u);
  EXPECT_EQ(anPerSlot[0], 6 + 108) << "1D: the angular sets share the cubic kernels";
  EXPECT_EQ(anPerSlot[1], 6 + 144);
  EXPECT_EQ(anPerSlot[2], 6 + 144);
  for (int k = 3; k < 6; ++k)
    EXPECT_EQ(anPerSlot[k], 12);
  for (const void *p : sGuards)
    EXPECT_EQ(sKernels.count(p), 0u);

  std::set<int32_t> sIndices;
  for (const Params_s &p : SetParams())
    EXPECT_GE(p.eFormat, 0) << "every set is reached";
  for (int eFormat = 0; eFormat <= 4; ++eFormat)
    for (int nComponents : {1, 2, 4})
      for (int eFilter = 0; eFilter <= 3; ++eFilter)
        for (int eWrap = 0; eWrap <= 1; ++eWrap)
          for (bool isNoValue : {false, true}) {
            const int32_t i = OzmSamplerKernels_SetIndex(eFormat, nComponents, eFilter, eWrap, isNoValue);
            sIndices.insert(i);
            const int32_t iPlain = OzmSamplerKernels_SetIndex(eFormat, nComponents, 0, eWrap, false);
            const int32_t iNoFilter = OzmSamplerKernels_SetIndex(eFormat, nComponents, 0, eWrap, isNoValue);
            if (eFormat == c_e1Bit) {
              EXPECT_EQ(i, iPlain);
            }
            if (eFormat == c_eU32) {
              EXPECT_EQ(i, iNoFilter);
            }
          }
  EXPECT_EQ(sIndices.size(), (size_t)c_nOzmSamplerKernelSets);
  EXPECT_EQ(*sIndices.begin(), 0);
  EXPECT_EQ(*sIndices.rbegin(), c_nOzmSamplerKernelSets - 1);
}

// Every kernel against the scalar reference, bit for bit, on random blocks with NoValue samples (also blocks
// of one or two samples along an axis and padded pitches), at random, edge and centre coordinates, with an
// R32 NoValue that occurs and a NaN one; the out flag pointer null or not gives the same colour.
TEST(OzmDataBlockSamplerKernels, EveryKernelMatchesTheScalarReferenceBitForBit)
{
  std::mt19937 oRandom(20261218);
  const std::vector<Params_s> vParams = SetParams();
  const int32_t aaanShapes[3][2][3] = {
      {{7, 1, 1}, {1, 1, 1}}, {{5, 3, 1}, {2, 1, 1}}, {{4, 3, 5}, {1, 2, 3}}};
  std::set<const void *> sChecked;
  for (int32_t iSet = 0; iSet < c_nOzmSamplerKernelSets; ++iSet) {
    const Params_s &p = vParams[iSet];
    const OzmSamplerKernelSet_s &s = OzmSamplerKernels_GetSet(iSet);
    for (int nDim = 1; nDim <= 3; ++nDim)
      for (const auto &anSize : aaanShapes[nDim - 1]) {
        SCOPED_TRACE("set " + std::to_string(iSet) + ": format " + std::to_string(p.eFormat) + ", " +
                     std::to_string(p.nComponents) + " components, filter " + std::to_string(p.eFilter) +
                     ", wrap " + std::to_string(p.eWrap) + (p.isNoValue ? ", NoValue" : "") + ", " +
                     std::to_string(nDim) + "D of " + std::to_string(anSize[0]) + " x " +
                     std::to_string(anSize[1]) + " x " + std::to_string(anSize[2]));
        const Block_s b = RandomBlock(oRandom, p.eFormat, p.nComponents, nDim, anSize);
        const void *pKernel = p.eFormat == c_eU32 ? (nDim == 1   ? (const void *)s.Texture1DInt
                                                     : nDim == 2 ? (const void *)s.Texture2DInt
                                                                 : (const void *)s.Texture3DInt)
                                                  : (nDim == 1   ? (const void *)s.Texture1D
                                                     : nDim == 2 ? (const void *)s.Texture2D
                                                                 : (const void *)s.Texture3D);
        sChecked.insert(pKernel);
        const float aRange[2] = {-60.0f, 60.0f};
        for (int n = 0; n < 40; ++n) {
          float aCoord[3] = {0.5f, 0.5f, 0.5f};
          for (int a = 0; a < nDim; ++a) {
            const float rSpecial[] = {0.0f,
                                      1.0f,
                                      std::nextafter(1.0f, 0.0f),
                                      -0.25f,
                                      ((float)(oRandom() % anSize[a]) + 0.5f) / (float)anSize[a],
                                      (float)(oRandom() % (anSize[a] + 1)) / (float)anSize[a]};
            aCoord[a] = oRandom() % 3 == 0 ? rSpecial[oRandom() % 6]
                                           : std::uniform_real_distribution<float>(-1.5f, 2.5f)(oRandom);
          }
          const float rNoValue = n % 4 == 3 ? NAN : -999.25f;
          const uint32_t uNoValue = n % 4 == 3 ? 0xFFFFFFFFu : 7u;
          uint32_t aOut[4], aOutNull[4], aRef[4];
          uint8_t uFlag = 9, uRefFlag = 0;
          Call(s, b, aCoord, aRange, rNoValue, uNoValue, aOut, &uFlag);
          Call(s, b, aCoord, aRange, rNoValue, uNoValue, aOutNull, nullptr);
          if (p.eFormat == c_eU32) {
            RefSampleInt(b, p.eWrap, p.isNoValue, aCoord, uNoValue, aRef, uRefFlag);
            EXPECT_EQ(std::vector<uint32_t>(aOut, aOut + 4), std::vector<uint32_t>(aRef, aRef + 4));
            EXPECT_EQ(std::vector<uint32_t>(aOutNull, aOutNull + 4), std::vector<uint32_t>(aRef, aRef + 4));
          } else {
            RefSample(b, p.eFilter, p.eWrap, p.isNoValue, aCoord, aRange, rNoValue, (float *)aRef, uRefFlag);
            const float *f = (const float *)aOut, *r = (const float *)aRef;
            EXPECT_TRUE(SameBits(f, r))
                << "at " << aCoord[0] << ", " << aCoord[1] << ", " << aCoord[2] << ": (" << f[0] << ", "
                << f[1] << ", " << f[2] << ", " << f[3] << ") vs (" << r[0] << ", " << r[1] << ", " << r[2]
                << ", " << r[3] << ")";
            EXPECT_TRUE(SameBits((const float *)aOutNull, f)) << "a null out flag changes nothing else";
          }
          EXPECT_EQ(uFlag, uRefFlag);
        }
      }
  }
  EXPECT_EQ(sChecked.size(), 450u);
}

// Coordinates that are NaN, infinite or far beyond the block: every kernel reads inside its block (the
// buffers hold exactly the samples, so the address sanitizer sees a stray read) and no float-to-integer
// conversion overflows (the undefined-behaviour sanitizer sees that). Within the int32 range the nearest
// index is still the exact floor, wrapped.
TEST(OzmDataBlockSamplerKernels, NaNAndHugeCoordinatesStayInsideTheBlock)
{
  std::mt19937 oRandom(7);
  const std::vector<Params_s> vParams = SetParams();
  const float arOdd[] = {NAN,   INFINITY, -INFINITY, FLT_MAX,           -FLT_MAX,           3e9f,
                         -3e9f, 1e30f,    -1e30f,    2147483520.0f / 7, -2147483648.0f / 7, 1610612736.0f / 7,
                         -0.0f};
  const int32_t aanSize[3][3] = {{7, 1, 1}, {7, 3, 1}, {7, 2, 3}};
  for (int32_t iSet = 0; iSet < c_nOzmSamplerKernelSets; ++iSet) {
    const Params_s &p = vParams[iSet];
    for (int nDim = 1; nDim <= 3; ++nDim) {
      const Block_s b = RandomBlock(oRandom, p.eFormat, p.nComponents, nDim, aanSize[nDim - 1]);
      const float aRange[2] = {-60.0f, 60.0f};
      for (float x : arOdd)
        for (float y : {0.5f, NAN, -1e30f}) {
          const float aCoord[3] = {x, y, -x};
          uint32_t aOut[4];
          uint8_t uFlag = 9;
          Call(OzmSamplerKernels_GetSet(iSet), b, aCoord, aRange, -999.25f, 7u, aOut, &uFlag);
          EXPECT_LE(uFlag, 1) << "set " << iSet << ", " << nDim << "D at " << x << ", " << y;
        }
    }
  }

  // Nearest index of a scaled coordinate of 1.5 x 2^30 under repeat with 7 samples: 1610612736 mod 7 = 5
  // (held to 2^30 it would be 1).
  std::vector<double> v = {10, 11, 12, 13, 14, 15, 16};
  const int32_t anSize[3] = {7, 1, 1};
  const Block_s b = MakeBlock(c_eR32, 1, 1, anSize, v);
  const OzmSamplerKernelSet_s &s =
      OzmSamplerKernels_GetSet(OzmSamplerKernels_SetIndex(c_eR32, 1, FILTER_NEAREST, WRAP_REPEAT, false));
  const float aRange[2] = {0, 1};
  for (const float c : {1610612736.0f, -2147483648.0f, 2147483520.0f}) {
    float aOut[4];
    s.Texture1D(b.vBytes.data(), b.anSize, b.anPitch, aOut, c / 7.0f, aRange, 0.0f, nullptr);
    const float rScaled = 7.0f * (c / 7.0f);
    if (rScaled < -2147483648.0f || rScaled > 2147483520.0f) continue;
    const int64_t i = (((int64_t)rScaled % 7) + 7) % 7;
    EXPECT_EQ(aOut[0], (float)v[i]) << "scaled " << rScaled;
  }
}

// The guards end the process with their slot's message, whatever they are called with.
TEST(OzmDataBlockSamplerKernels, GuardsStopWithTheirSlotsMessage)
{
  const OzmSamplerKernelSet_s &g = OzmSamplerKernels_Guards();
  float aOut[4];
  uint32_t aInt[4];
  const int32_t an[3] = {1, 1, 1};
  const float aRange[2] = {0, 1};
  const std::pair<std::function<void()>, const char *> aCases[] = {
      {[&] { g.Texture1D(nullptr, an, an, aOut, 0, aRange, 0, nullptr); },
       "Texture1D on a datablock with dimensionality != 1"},
      {[&] { g.Texture2D(nullptr, an, an, aOut, 0, 0, aRange, 0, nullptr); },
       "Texture2D on a datablock with dimensionality != 2"},
      {[&] { g.Texture3D(nullptr, an, an, aOut, 0, 0, 0, aRange, 0, nullptr); },
       "Texture3D on a datablock with dimensionality != 3"},
      {[&] { g.Texture1DInt(nullptr, an, an, aInt, 0, 0, nullptr); },
       "Texture1DInt on a datablock with dimensionality != 1"},
      {[&] { g.Texture2DInt(nullptr, an, an, aInt, 0, 0, 0, nullptr); },
       "Texture2DInt on a datablock with dimensionality != 2"},
      {[&] { g.Texture3DInt(nullptr, an, an, aInt, 0, 0, 0, 0, nullptr); },
       "Texture3DInt on a datablock with dimensionality != 3"},
  };
  for (const auto &c : aCases)
    EXPECT_THAT(FatalText(c.first), HasSubstr(std::string("Calling ") + c.second));
}

// Only the byte 255 converts to exactly 1.0, so the NoValue test of four-component U8 samples after the
// conversion is the test of the red code; NaN takes the power branch.
TEST(OzmDataBlockSamplerKernels, SRGBConversionKeepsTheTopCodeApart)
{
  for (int nCode = 0; nCode <= 255; ++nCode) {
    float r = (float)nCode / 255.0f, g = 0.5f, b = 0.0f;
    OzmColor_SRGBToLinear(r, g, b);
    EXPECT_EQ(r == 1.0f, nCode == 255) << nCode;
  }
  float r = 254.0f / 255.0f, g = 20.0f / 255.0f, b = NAN;
  OzmColor_SRGBToLinear(r, g, b);
  EXPECT_NEAR(r, 0.9911022f, 1e-7f);
  EXPECT_NEAR(g, 0.0069954f, 1e-7f);
  EXPECT_TRUE(std::isnan(b));
}

namespace {

// Helpers for the worked examples: blocks of zeros with a few samples set.
std::vector<double> Filled(size_t n, double rValue,
                           std::initializer_list<std::pair<size_t, double>> lSet = {})
{
  std::vector<double> v(n, rValue);
  for (const auto &[i, r] : lSet)
    v.at(i) = r;
  return v;
}

// 4 x 4 x 4 R32, sampled at (0.5, 0.5, 0.5): the nearest sample (2, 2, 2) holds 1 (or rNearest), the samples
// whose positions satisfy fnZero hold 0, all others the NoValue -999.
std::vector<double> TricubicWeightSumBlock(double rNearest, const std::function<bool(int, int, int)> &fnZero)
{
  std::vector<double> v(64, -999.0);
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i)
        if (fnZero(i, j, k)) v[i + 4 * j + 16 * k] = 0.0;
  v[2 + 8 + 32] = rNearest;
  return v;
}

int OuterCount(int i, int j, int k)
{
  return (i == 0 || i == 3) + (j == 0 || j == 3) + (k == 0 || k == 3);
}

struct Example_s
{
  const char *szName;
  int eFormat, nComponents, nDim;
  int32_t anSize[3];
  int eFilter;
  int nWraps, nFlags; // bit 0 clamp / without the flag, bit 1 repeat / with the flag
  std::vector<double> vValues;
  float aCoord[3];
  std::array<float, 4> aExpected;
  int nOutFlag; // -1: 1 with the flag, 0 without
  float rRangeMin = -180.0f, rRangeMax = 180.0f, rNoValue = -999.0f, rTolerance = 2e-6f;
};

} // namespace

// The worked examples of the kernel families, each in the wrap modes and flag settings it holds for.
TEST(OzmDataBlockSamplerKernels, WorkedExamples)
{
  const float c_rInf = INFINITY;
  const std::vector<double> vRamp = {51, 102, 204, 255};
  std::vector<double> vRow1(16, 0.0), vCube(64, 0.0);
  for (int i = 0; i < 4; ++i)
    vRow1[4 + i] = vRamp[i], vCube[20 + i] = vRamp[i];
  std::vector<double> vCubeU16 = vCube;
  for (int i = 0; i < 4; ++i)
    vCubeU16[20 + i] = std::vector<double>{13107, 26214, 52428, 65535}[i];
  // 4 x 4 R32 at (0.5, 0.5): the nearest (2, 2) 0.5, the eight edge neighbours 0.25, the rest NoValue.
  std::vector<double> vSmallest(16, -999.0);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      if (((i == 0 || i == 3) && (j == 1 || j == 2)) || ((j == 0 || j == 3) && (i == 1 || i == 2)))
        vSmallest[i + 4 * j] = 0.25;
  vSmallest[2 + 8] = 0.5;
  const auto fnNine = [](int i, int j, int k) {
    const int a[9][3] = {{0, 1, 1}, {0, 1, 2}, {0, 2, 1}, {0, 2, 2}, {1, 0, 1},
                         {1, 0, 2}, {1, 1, 0}, {1, 1, 3}, {1, 2, 0}};
    for (const auto &p : a)
      if (p[0] == i && p[1] == j && p[2] == k) return true;
    return false;
  };
  const auto fnOneOrThreeOuter = [](int i, int j, int k) { return OuterCount(i, j, k) % 2 == 1; };
  std::vector<double> vFarCorner(8, 250.0);
  vFarCorner[7] = 4;

  // clang-format off
  const Example_s aCases[] = {
      // Nearest.
      {"2D nearest repeat wraps -1 and 3", c_eU8, 1, 2, {4, 3, 1}, 0, 2, 3,
        {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}, {-0.1f, 1.0f},
        {13 / 255.f, 13 / 255.f, 13 / 255.f, 1}, 0},
      {"2D nearest clamp holds the edges", c_eU8, 1, 2, {4, 3, 1}, 0, 1, 3,
        {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}, {-0.1f, 1.0f},
        {18 / 255.f, 18 / 255.f, 18 / 255.f, 1}, 0},
      {"U8 BGRA red 255 is NoValue, linear colour", c_eU8, 4, 1, {2, 1, 1}, 0, 3, 3,
        {10, 20, 255, 128, 255, 0, 254, 255}, {0.25f}, {1.0f, 0.0069954f, 0.0030353f, 128 / 255.f}, -1, -180,
        180, -999, 1e-7f},
      {"U8 BGRA blue 255 is not tested", c_eU8, 4, 1, {2, 1, 1}, 0, 3, 3,
        {10, 20, 255, 128, 255, 0, 254, 255}, {0.75f}, {0.9911022f, 0, 1, 1}, 0, -180, 180, -999, 1e-7f},
      {"U16 BGRA not converted", c_eU16, 4, 3, {1, 1, 1}, 0, 3, 3, {1000, 2000, 65535, 65535},
        {0.5f, 0.5f, 0.5f}, {1, 2000 / 65535.f, 1000 / 65535.f, 1}, -1},
      {"R32 two components, NoValue first", c_eR32, 2, 1, {2, 1, 1}, 0, 3, 3, {-999.25, 7.5, 3, 0.5}, {0.1f},
        {-999.25f, -999.25f, -999.25f, 7.5f}, -1, 0, 1, -999.25f},
      {"R32 two components", c_eR32, 2, 1, {2, 1, 1}, 0, 3, 3, {-999.25, 7.5, 3, 0.5}, {0.6f},
        {3, 3, 3, 0.5f}, 0, 0, 1, -999.25f},
      {"R32 NaN NoValue matches nothing", c_eR32, 2, 1, {2, 1, 1}, 0, 3, 3, {-999.25, 7.5, 3, 0.5}, {0.1f},
        {-999.25f, -999.25f, -999.25f, 7.5f}, 0, 0, 1, NAN},
      {"coordinate 1 under clamp: the last sample", c_eU8, 1, 1, {3, 1, 1}, 0, 1, 3, {1, 2, 3}, {1.0f},
        {3 / 255.f, 3 / 255.f, 3 / 255.f, 1}, 0},
      {"coordinate 1 under repeat: the first", c_eU8, 1, 1, {3, 1, 1}, 0, 2, 3, {1, 2, 3}, {1.0f},
        {1 / 255.f, 1 / 255.f, 1 / 255.f, 1}, 0},
      {"last ulp below 1 reads sample 2", c_eU8, 1, 1, {3, 1, 1}, 0, 3, 3, {1, 2, 3}, {0.99999994f},
        {3 / 255.f, 3 / 255.f, 3 / 255.f, 1}, 0},
      // 1-bit: filter and flag do not matter.
      {"1-bit one component bit 0", c_e1Bit, 1, 1, {8, 1, 1}, 2, 3, 3, {0xB2}, {0.0f}, {0, 0, 0, 1}, 0},
      {"1-bit one component bit 1", c_e1Bit, 1, 1, {8, 1, 1}, 1, 3, 3, {0xB2}, {0.2f}, {1, 1, 1, 1}, 0},
      {"1-bit repeat wraps to bit 7", c_e1Bit, 1, 1, {8, 1, 1}, 3, 2, 3, {0xB2}, {-0.1f}, {1, 1, 1, 1}, 0},
      {"1-bit two components element 1", c_e1Bit, 2, 1, {4, 1, 1}, 0, 3, 3, {0xB2}, {0.375f}, {0, 0, 0, 0},
        0},
      {"1-bit two components element 2", c_e1Bit, 2, 1, {4, 1, 1}, 0, 3, 3, {0xB2}, {0.625f}, {1, 1, 1, 1},
        0},
      {"1-bit four components element 0", c_e1Bit, 4, 1, {2, 1, 1}, 0, 3, 3, {0xB2}, {0.25f}, {0, 1, 0, 0},
        0},
      {"1-bit four components element 1", c_e1Bit, 4, 1, {2, 1, 1}, 0, 3, 3, {0xB2}, {0.75f}, {1, 1, 0, 1},
        0},
      {"1-bit 2D element 19", c_e1Bit, 1, 2, {16, 2, 1}, 1, 3, 3, {0xB2, 0x00, 0x08, 0x00},
        {3.5f / 16, 0.75f}, {1, 1, 1, 1}, 0},
      // 1D linear and cubic.
      {"1D linear at 0.5", c_eU8, 1, 1, {4, 1, 1}, 1, 3, 3, vRamp, {0.5f}, {0.6f, 0.6f, 0.6f, 1}, 0},
      {"1D cubic at 0.5", c_eU8, 1, 1, {4, 1, 1}, 2, 3, 1, vRamp, {0.5f}, {0.6f, 0.6f, 0.6f, 1}, 0},
      {"1D cubic at 0.5 leaves 255 out", c_eU8, 1, 1, {4, 1, 1}, 2, 3, 2, vRamp, {0.5f},
        {0.62352943f, 0.62352943f, 0.62352943f, 1}, 0},
      {"1D angular filter is cubic", c_eU8, 1, 1, {4, 1, 1}, 3, 3, 2, vRamp, {0.5f},
        {0.62352943f, 0.62352943f, 0.62352943f, 1}, 0},
      {"1D linear at 0 repeat", c_eU8, 1, 1, {4, 1, 1}, 1, 2, 1, vRamp, {0.0f}, {0.6f, 0.6f, 0.6f, 1}, 0},
      {"1D linear at 0 repeat with the flag", c_eU8, 1, 1, {4, 1, 1}, 1, 2, 2, vRamp, {0.0f},
        {0.2f, 0.2f, 0.2f, 1}, 0},
      {"1D cubic at 0 repeat", c_eU8, 1, 1, {4, 1, 1}, 2, 2, 1, vRamp, {0.0f}, {0.6f, 0.6f, 0.6f, 1}, 0},
      {"1D cubic at 0 repeat, weight sum 0.4375", c_eU8, 1, 1, {4, 1, 1}, 2, 2, 2, vRamp, {0.0f},
        {0.0857143f, 0.0857143f, 0.0857143f, 1}, 0},
      {"1D linear at 0 clamp", c_eU8, 1, 1, {4, 1, 1}, 1, 1, 3, vRamp, {0.0f}, {0.2f, 0.2f, 0.2f, 1}, 0},
      {"1D cubic at 0 clamp", c_eU8, 1, 1, {4, 1, 1}, 2, 1, 3, vRamp, {0.0f}, {0.1875f, 0.1875f, 0.1875f, 1},
        0},
      {"1D linear at 1 clamp", c_eU8, 1, 1, {4, 1, 1}, 1, 1, 1, vRamp, {1.0f}, {1, 1, 1, 1}, 0},
      {"1D cubic at 1 clamp overshoots", c_eU8, 1, 1, {4, 1, 1}, 2, 1, 1, vRamp, {1.0f},
        {1.0125f, 1.0125f, 1.0125f, 1}, 0},
      {"1D at 1 clamp: nearest is NoValue", c_eU8, 1, 1, {4, 1, 1}, 2, 1, 2, vRamp, {1.0f}, {1, 1, 1, 1}, 1},
      {"1D nearest NoValue reads no neighbour", c_eU8, 1, 1, {4, 1, 1}, 1, 3, 2, {51, 102, 255, 204}, {0.5f},
        {1, 1, 1, 1}, 1},
      {"1D cubic negative lobe", c_eR32, 1, 1, {4, 1, 1}, 2, 3, 3, {1, 0, 0, 0}, {0.5f},
        {-0.0625f, -0.0625f, -0.0625f, 1}, 0, 0, 1, 7},
      {"1D cubic in linear space", c_eU8, 4, 1, {4, 1, 1}, 2, 2, 1,
        {0, 0, 51, 255, 0, 0, 102, 255, 0, 0, 204, 255, 0, 0, 255, 255}, {0.5f}, {0.3498223f, 0, 0, 1}, 0},
      {"1D cubic in linear space with the flag", c_eU8, 4, 1, {4, 1, 1}, 2, 2, 2,
        {0, 0, 51, 255, 0, 0, 102, 255, 0, 0, 204, 255, 0, 0, 255, 255}, {0.5f}, {0.3880681f, 0, 0, 1}, 0},
      {"1D linear two components", c_eU8, 2, 1, {4, 1, 1}, 1, 3, 2, {51, 10, 102, 20, 204, 30, 255, 40},
        {0.5f}, {0.6f, 0.6f, 0.6f, 25 / 255.f}, 0},
      // Bilinear.
      {"bilinear 255 weighs a quarter", c_eU8, 1, 2, {2, 1, 1}, 1, 3, 1, {0, 255}, {0.375f, 0.5f},
        {0.25f, 0.25f, 0.25f, 1}, 0},
      {"bilinear 255 left out", c_eU8, 1, 2, {2, 1, 1}, 1, 3, 2, {0, 255}, {0.375f, 0.5f}, {0, 0, 0, 1}, 0},
      {"bilinear red in linear space", c_eU8, 4, 2, {2, 1, 1}, 1, 3, 1, {0, 0, 0, 255, 0, 0, 255, 255},
        {0.5f, 0.5f}, {0.5f, 0, 0, 1}, 0},
      {"bilinear red 255 nearest", c_eU8, 4, 2, {2, 1, 1}, 1, 3, 2, {0, 0, 0, 255, 0, 0, 255, 255},
        {0.5f, 0.5f}, {1, 0, 0, 1}, 1},
      // Bicubic.
      {"bicubic", c_eU8, 1, 2, {4, 4, 1}, 2, 3, 1, vRow1, {0.5f, 0.375f}, {0.6f, 0.6f, 0.6f, 1}, 0},
      {"bicubic renormalised", c_eU8, 1, 2, {4, 4, 1}, 2, 3, 2, vRow1, {0.5f, 0.375f},
        {0.62352943f, 0.62352943f, 0.62352943f, 1}, 0},
      {"bicubic lower edge repeat", c_eU8, 1, 2, {4, 4, 1}, 2, 2, 1, vRow1, {0.0f, 0.375f},
        {0.6f, 0.6f, 0.6f, 1}, 0},
      {"bicubic lower edge repeat with the flag", c_eU8, 1, 2, {4, 4, 1}, 2, 2, 2, vRow1, {0.0f, 0.375f},
        {0.08571429f, 0.08571429f, 0.08571429f, 1}, 0},
      {"bicubic lower edge clamp", c_eU8, 1, 2, {4, 4, 1}, 2, 1, 3, vRow1, {0.0f, 0.375f},
        {0.1875f, 0.1875f, 0.1875f, 1}, 0},
      {"bicubic smallest weight sum", c_eR32, 1, 2, {4, 4, 1}, 2, 3, 2, vSmallest, {0.5f, 0.5f},
        {2.5f, 2.5f, 2.5f, 1}, 0, 0, 1, -999, 2e-5f},
      // Angular 2D.
      {"angular 2D across the wrap", c_eU8, 1, 2, {2, 2, 1}, 3, 3, 1, {250, 5, 250, 5}, {0.5f, 0.5f},
        {0, 0, 0, 1}, 0},
      {"angular 2D with the flag's period", c_eU8, 1, 2, {2, 2, 1}, 3, 3, 2, {250, 5, 250, 5}, {0.5f, 0.5f},
        {0.5f / 255, 0.5f / 255, 0.5f / 255, 1}, 0},
      {"angular 2D half-period tie", c_eR32, 1, 2, {2, 2, 1}, 3, 3, 3, {180, 0, 180, 0}, {0.5f, 0.5f},
        {-90, -90, -90, 1}, 0, -180, 180, -999, 1e-4f},
      {"angular 2D half-period tie below", c_eR32, 1, 2, {2, 2, 1}, 3, 3, 3, {-180, 0, -180, 0}, {0.5f, 0.5f},
        {-90, -90, -90, 1}, 0, -180, 180, -999, 1e-4f},
      {"angular 2D 255 folds to 0", c_eU8, 1, 2, {1, 1, 1}, 3, 3, 1, {255}, {0.3f, 0.6f}, {0, 0, 0, 1}, 0},
      {"angular 2D alpha past the period", c_eU8, 2, 2, {1, 1, 1}, 3, 3, 2, {10, 255}, {0.5f, 0.5f},
        {10 / 255.f, 10 / 255.f, 10 / 255.f, 1 / 255.f}, 0},
      {"angular 2D alpha 255 is 0", c_eU8, 2, 2, {1, 1, 1}, 3, 3, 1, {10, 255}, {0.5f, 0.5f},
        {10 / 255.f, 10 / 255.f, 10 / 255.f, 0}, 0},
      // Trilinear.
      {"trilinear 255 weighs a quarter", c_eU8, 1, 3, {2, 1, 1}, 1, 3, 1, {0, 255}, {0.375f, 0.5f, 0.5f},
        {0.25f, 0.25f, 0.25f, 1}, 0},
      {"trilinear 255 left out", c_eU8, 1, 3, {2, 1, 1}, 1, 3, 2, {0, 255}, {0.375f, 0.5f, 0.5f},
        {0, 0, 0, 1}, 0},
      {"trilinear red in linear space", c_eU8, 4, 3, {2, 1, 1}, 1, 3, 1, {0, 0, 0, 255, 0, 0, 255, 255},
        {0.5f, 0.5f, 0.5f}, {0.5f, 0, 0, 1}, 0},
      {"trilinear red 255 nearest", c_eU8, 4, 3, {2, 1, 1}, 1, 3, 2, {0, 0, 0, 255, 0, 0, 255, 255},
        {0.5f, 0.5f, 0.5f}, {1, 0, 0, 1}, 1},
      // Tricubic.
      {"tricubic negative lobe", c_eR32, 1, 3, {4, 4, 4}, 2, 3, 3, Filled(64, 0, {{20, 1.0}}),
        {0.5f, 0.375f, 0.375f}, {-0.0625f, -0.0625f, -0.0625f, 1}, 0, 0, 1, 7},
      {"tricubic", c_eU8, 1, 3, {4, 4, 4}, 2, 3, 1, vCube, {0.5f, 0.375f, 0.375f}, {0.6f, 0.6f, 0.6f, 1}, 0},
      {"tricubic renormalised", c_eU8, 1, 3, {4, 4, 4}, 2, 3, 2, vCube, {0.5f, 0.375f, 0.375f},
        {0.62352943f, 0.62352943f, 0.62352943f, 1}, 0},
      {"tricubic renormalised U16", c_eU16, 1, 3, {4, 4, 4}, 2, 3, 2, vCubeU16, {0.5f, 0.375f, 0.375f},
        {0.62352943f, 0.62352943f, 0.62352943f, 1}, 0},
      {"tricubic nearest NoValue", c_eU8, 1, 3, {4, 4, 4}, 2, 3, 2, Filled(64, 0, {{22, 255}}),
        {0.5f, 0.375f, 0.375f}, {1, 1, 1, 1}, 1},
      {"tricubic lower edge repeat", c_eU8, 1, 3, {4, 4, 4}, 2, 2, 1, vCube, {0.0f, 0.375f, 0.375f},
        {0.6f, 0.6f, 0.6f, 1}, 0},
      {"tricubic lower edge clamp", c_eU8, 1, 3, {4, 4, 4}, 2, 1, 1, vCube, {0.0f, 0.375f, 0.375f},
        {0.1875f, 0.1875f, 0.1875f, 1}, 0},
      {"tricubic weight sum 0", c_eR32, 1, 3, {4, 4, 4}, 2, 3, 2, TricubicWeightSumBlock(1.0, fnNine),
        {0.5f, 0.5f, 0.5f}, {c_rInf, c_rInf, c_rInf, 1}, 0},
      {"tricubic weight sum 0 over 0", c_eR32, 1, 3, {4, 4, 4}, 2, 3, 2, TricubicWeightSumBlock(0.0, fnNine),
        {0.5f, 0.5f, 0.5f}, {NAN, NAN, NAN, 1}, 0},
      {"tricubic negative weight sum", c_eR32, 1, 3, {4, 4, 4}, 2, 3, 2, TricubicWeightSumBlock(1.0,
        fnOneOrThreeOuter), {0.5f, 0.5f, 0.5f}, {-0.5960752f, -0.5960752f, -0.5960752f, 1}, 0},
      {"tricubic U8 BGRA at a centre", c_eU8, 4, 3, {1, 1, 1}, 2, 3, 3, {0, 0, 255, 128}, {0.5f, 0.5f, 0.5f},
        {1, 0, 0, 128 / 255.f}, -1},
      // Angular 3D.
      {"angular 3D across the wrap", c_eU8, 1, 3, {2, 1, 1}, 3, 3, 1, {250, 10}, {0.5f, 0.5f, 0.5f},
        {2.5f / 255, 2.5f / 255, 2.5f / 255, 1}, 0},
      {"angular 3D with the flag's period", c_eU8, 1, 3, {2, 1, 1}, 3, 3, 2, {250, 10}, {0.5f, 0.5f, 0.5f},
        {3.0f / 255, 3.0f / 255, 3.0f / 255, 1}, 0},
      {"angular 3D far-corner reference", c_eU8, 1, 3, {2, 2, 2}, 3, 3, 1, vFarCorner, {0.5f, 0.5f, 0.5f},
        {251.125f / 255, 251.125f / 255, 251.125f / 255, 1}, 0},
      {"angular 3D far-corner reference, flag", c_eU8, 1, 3, {2, 2, 2}, 3, 3, 2, vFarCorner,
        {0.5f, 0.5f, 0.5f}, {251.0f / 255, 251.0f / 255, 251.0f / 255, 1}, 0},
      {"angular 3D 254 folds to 0 with the flag", c_eU8, 1, 3, {1, 1, 1}, 3, 3, 2, {254}, {0.5f, 0.5f, 0.5f},
        {0, 0, 0, 1}, 0},
      {"angular 3D 255 is NoValue", c_eU8, 1, 3, {1, 1, 1}, 3, 3, 2, {255}, {0.5f, 0.5f, 0.5f}, {1, 1, 1, 1},
        1},
      {"angular 3D -180 between 170 and -170", c_eR32, 1, 3, {2, 1, 1}, 3, 3, 3, {170, -170},
        {0.5f, 0.5f, 0.5f}, {-180, -180, -180, 1}, 0, -180, 180, -999, 1e-4f},
      {"angular 3D -176 at 0.6", c_eR32, 1, 3, {2, 1, 1}, 3, 3, 3, {170, -170}, {0.6f, 0.5f, 0.5f},
        {-176, -176, -176, 1}, 0, -180, 180, -999, 1e-4f},
      {"angular 3D values outside the range", c_eR32, 1, 3, {2, 1, 1}, 3, 3, 3, {400, 390},
        {0.5f, 0.5f, 0.5f}, {35, 35, 35, 1}, 0, -180, 180, -999, 1e-4f},
      {"angular 3D NoValue left out", c_eR32, 1, 3, {2, 1, 1}, 3, 3, 2, {-999, 170}, {0.6f, 0.5f, 0.5f},
        {170, 170, 170, 1}, 0, -180, 180, -999, 1e-4f},
      {"angular 3D NoValue nearest", c_eR32, 1, 3, {2, 1, 1}, 3, 3, 2, {170, -999}, {0.6f, 0.5f, 0.5f},
        {-999, -999, -999, 1}, 1},
      {"angular 3D two components", c_eU8, 2, 3, {2, 1, 1}, 3, 3, 1, {10, 250, 20, 4}, {0.5f, 0.5f, 0.5f},
        {15 / 255.f, 15 / 255.f, 15 / 255.f, 254.5f / 255}, 0},
      {"angular 3D at 0 repeat", c_eU8, 1, 3, {2, 1, 1}, 3, 2, 1, {250, 4}, {0.0f, 0.5f, 0.5f},
        {254.5f / 255, 254.5f / 255, 254.5f / 255, 1}, 0},
      {"angular 3D at 0 clamp", c_eU8, 1, 3, {2, 1, 1}, 3, 1, 1, {250, 4}, {0.0f, 0.5f, 0.5f},
        {250 / 255.f, 250 / 255.f, 250 / 255.f, 1}, 0},
      {"angular 3D at 1 repeat", c_eU8, 1, 3, {2, 1, 1}, 3, 2, 1, {250, 4}, {1.0f, 0.5f, 0.5f},
        {254.5f / 255, 254.5f / 255, 254.5f / 255, 1}, 0},
      {"angular 3D at 1 clamp", c_eU8, 1, 3, {2, 1, 1}, 3, 1, 1, {250, 4}, {1.0f, 0.5f, 0.5f},
        {4 / 255.f, 4 / 255.f, 4 / 255.f, 1}, 0},
  };
  // clang-format on
  for (const Example_s &c : aCases) {
    SCOPED_TRACE(c.szName);
    const Block_s b = MakeBlock(c.eFormat, c.nComponents, c.nDim, c.anSize, c.vValues);
    const float aRange[2] = {c.rRangeMin, c.rRangeMax};
    for (int eWrap = 0; eWrap <= 1; ++eWrap)
      for (int nFlag = 0; nFlag <= 1; ++nFlag) {
        if (!(c.nWraps & (1 << eWrap)) || !(c.nFlags & (1 << nFlag))) continue;
        const OzmSamplerKernelSet_s &s = OzmSamplerKernels_GetSet(
            OzmSamplerKernels_SetIndex(c.eFormat, c.nComponents, c.eFilter, eWrap, nFlag == 1));
        float aOut[4];
        uint8_t uFlag = 9;
        Call(s, b, c.aCoord, aRange, c.rNoValue, 0, aOut, &uFlag);
        for (int k = 0; k < 4; ++k) {
          if (std::isnan(c.aExpected[k]) || std::isinf(c.aExpected[k]))
            EXPECT_TRUE(memcmp(&aOut[k], &c.aExpected[k], 4) == 0 ||
                        (std::isnan(aOut[k]) && std::isnan(c.aExpected[k])))
                << "wrap " << eWrap << ", flag " << nFlag << ", channel " << k << ": " << aOut[k];
          else
            EXPECT_NEAR(aOut[k], c.aExpected[k], c.rTolerance)
                << "wrap " << eWrap << ", flag " << nFlag << ", channel " << k;
        }
        EXPECT_EQ(uFlag, c.nOutFlag < 0 ? nFlag : c.nOutFlag) << "wrap " << eWrap << ", flag " << nFlag;
      }
  }
}

// The integer kernels: exact integers, red the third stored component, the flag on the tested component.
TEST(OzmDataBlockSamplerKernels, IntegerExamples)
{
  struct Case_s
  {
    const char *szName;
    int nComponents;
    std::vector<double> vValues;
    float x;
    uint32_t uNoValue;
    std::array<uint32_t, 4> aClamp, aRepeat;
    int nFlag; // with the flag; always 0 without
  };
  const Case_s aCases[] = {
      {"middle sample is the NoValue", 1, {5, 7, 4294967295.0}, 0.5f, 7, {7, 7, 7, 1}, {7, 7, 7, 1}, 1},
      {"first sample", 1, {5, 7, 4294967295.0}, 0.0f, 7, {5, 5, 5, 1}, {5, 5, 5, 1}, 0},
      {"coordinate 1",
       1,
       {5, 7, 4294967295.0},
       1.0f,
       7,
       {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 1},
       {5, 5, 5, 1},
       0},
      {"four components, red tested",
       4,
       {1, 2, 3, 4, 10, 20, 30, 40},
       0.25f,
       3,
       {3, 2, 1, 4},
       {3, 2, 1, 4},
       1},
      {"four components", 4, {1, 2, 3, 4, 10, 20, 30, 40}, 0.75f, 3, {30, 20, 10, 40}, {30, 20, 10, 40}, 0},
      {"two components", 2, {9, 8}, 0.5f, 9, {9, 9, 9, 8}, {9, 9, 9, 8}, 1},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szName);
    const int32_t anSize[3] = {(int32_t)(c.vValues.size() / c.nComponents), 1, 1};
    for (int nDim = 1; nDim <= 3; ++nDim) {
      const Block_s b = MakeBlock(c_eU32, c.nComponents, nDim, anSize, c.vValues);
      for (int eWrap = 0; eWrap <= 1; ++eWrap)
        for (bool isNoValue : {false, true}) {
          const OzmSamplerKernelSet_s &s = OzmSamplerKernels_GetSet(
              OzmSamplerKernels_SetIndex(c_eU32, c.nComponents, 3, eWrap, isNoValue));
          const float aCoord[3] = {c.x, 0.5f, 0.5f};
          uint32_t aOut[4];
          uint8_t uFlag = 9;
          Call(s, b, aCoord, nullptr, 0, c.uNoValue, aOut, &uFlag);
          EXPECT_EQ((std::array<uint32_t, 4>{aOut[0], aOut[1], aOut[2], aOut[3]}),
                    eWrap ? c.aRepeat : c.aClamp);
          EXPECT_EQ(uFlag, isNoValue ? c.nFlag : 0);
        }
    }
  }
}

namespace {

// A 1-bit block that only describes itself: 2^28 + 1 bytes a row (more elements than int32 counts), one
// byte of storage. Everything else is never called by the sampler's set-up.
class HugeBitBlock_c : public Ozm::KavraLib::DataBlock
{
public:
  uint8_t uByte = 0x01;
  Format GetFormat() override { return FORMAT_1BIT; }
  int32_t GetComponentCount() override { return 1; }
  int32_t GetDimensionality() override { return 2; }
  void GetSize(int32_t &, int32_t &, int32_t &, int32_t &) override {}
  void GetSize(int32_t &, int32_t &, int32_t &) override {}
  void GetSize(int32_t &, int32_t &) override {}
  void GetSize(int32_t &) override {}
  void GetAllocatedSize(int32_t &, int32_t &, int32_t &, int32_t &) override {}
  void GetAllocatedSize(int32_t &nX, int32_t &nY, int32_t &nZ) override
  {
    nX = (1 << 28) + 1, nY = 3, nZ = 1;
  }
  void GetAllocatedSize(int32_t &, int32_t &) override {}
  void GetAllocatedSize(int32_t &) override {}
  void GetPitch(int32_t &, int32_t &, int32_t &, int32_t &) override {}
  void GetPitch(int32_t &nX, int32_t &nY, int32_t &nZ) override { nX = 1, nY = (1 << 28) + 1, nZ = 3 * nY; }
  void GetPitch(int32_t &, int32_t &) override {}
  void GetPitch(int32_t &) override {}
  void *GetWriteBuffer(Format) override { return nullptr; }
  uint8_t *GetWriteBuffer1Bit() override { return nullptr; }
  uint8_t *GetWriteBufferU8() override { return nullptr; }
  uint16_t *GetWriteBufferU16() override { return nullptr; }
  float *GetWriteBufferR32() override { return nullptr; }
  uint32_t *GetWriteBufferU32() override { return nullptr; }
  double *GetWriteBufferR64() override { return nullptr; }
  uint64_t *GetWriteBufferU64() override { return nullptr; }
  void *GetWriteCUDABuffer(Format, OzmCUDAStream_t) override { return nullptr; }
  uint8_t *GetWriteCUDABuffer1Bit(OzmCUDAStream_t) override { return nullptr; }
  uint8_t *GetWriteCUDABufferU8(OzmCUDAStream_t) override { return nullptr; }
  uint16_t *GetWriteCUDABufferU16(OzmCUDAStream_t) override { return nullptr; }
  float *GetWriteCUDABufferR32(OzmCUDAStream_t) override { return nullptr; }
  uint32_t *GetWriteCUDABufferU32(OzmCUDAStream_t) override { return nullptr; }
  double *GetWriteCUDABufferR64(OzmCUDAStream_t) override { return nullptr; }
  uint64_t *GetWriteCUDABufferU64(OzmCUDAStream_t) override { return nullptr; }
  const void *GetReadBuffer(Format) override { return &uByte; }
  const uint8_t *GetReadBuffer1Bit() override { return &uByte; }
  const uint8_t *GetReadBufferU8() override { return nullptr; }
  const uint16_t *GetReadBufferU16() override { return nullptr; }
  const float *GetReadBufferR32() override { return nullptr; }
  const uint32_t *GetReadBufferU32() override { return nullptr; }
  const double *GetReadBufferR64() override { return nullptr; }
  const uint64_t *GetReadBufferU64() override { return nullptr; }
  const void *GetReadCUDABuffer(Format, OzmCUDAStream_t) override { return nullptr; }
  const uint8_t *GetReadCUDABuffer1Bit(OzmCUDAStream_t) override { return nullptr; }
  const uint8_t *GetReadCUDABufferU8(OzmCUDAStream_t) override { return nullptr; }
  const uint16_t *GetReadCUDABufferU16(OzmCUDAStream_t) override { return nullptr; }
  const float *GetReadCUDABufferR32(OzmCUDAStream_t) override { return nullptr; }
  const uint32_t *GetReadCUDABufferU32(OzmCUDAStream_t) override { return nullptr; }
  const double *GetReadCUDABufferR64(OzmCUDAStream_t) override { return nullptr; }
  const uint64_t *GetReadCUDABufferU64(OzmCUDAStream_t) override { return nullptr; }
  void Unpin() override {}
};

} // namespace

// A 1-bit block counts bytes; the sampler counts elements (x 8 / components). A count beyond int32 saturates
// instead of overflowing, so the sampler covers less of the block, never more; the first element still reads.
TEST(OzmDataBlockSamplerKernels, BitBlockElementCountsSaturate)
{
  HugeBitBlock_c oBlock;
  OzmDataBlockSampler_c o(&oBlock, FILTER_CUBIC, WRAP_CLAMP, true);
  EXPECT_EQ(o.anSizes[0], INT32_MAX);
  EXPECT_EQ(o.anPitches[1], INT32_MAX);
  EXPECT_EQ(o.anPitches[2], INT32_MAX);
  EXPECT_EQ(o.anSizes[1], 3);
  float aOut[4];
  const float aRange[2] = {0, 1};
  o.Texture2D(o.pData, o.anSizes, o.anPitches, aOut, 0.0f, 0.0f, aRange, 0.0f, nullptr);
  EXPECT_EQ((std::array<float, 4>{aOut[0], aOut[1], aOut[2], aOut[3]}), (std::array<float, 4>{1, 1, 1, 1}));

  // Within range the counts are the bytes times 8 / components.
  auto pSmall = OzmDataBlock_c::Create2D(Ozm::KavraLib::DataBlock::FORMAT_1BIT, 4, 6, 3, 0);
  OzmDataBlockSampler_c oSmall(pSmall.get(), FILTER_NEAREST, WRAP_REPEAT, false);
  int32_t nBytes, nY, nZ, nPitchX, nPitchY, nPitchZ;
  pSmall->GetAllocatedSize(nBytes, nY, nZ);
  pSmall->GetPitch(nPitchX, nPitchY, nPitchZ);
  EXPECT_EQ(oSmall.anSizes[0], nBytes * 2);
  EXPECT_EQ(oSmall.anPitches[1], nPitchY * 2);
}
