#pragma once
// A chunk buffer of one voxel format with random contents, its sampler parameters, and a double-precision
// reference sampler written from the rules (not from the kernels' template), shared by the sampler and
// the kernels that stand on it.

#include "0_BasicTypes/OzmQBX/OzmChunkSampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

namespace OzmChunkKernelTest {

// Calls f with a chunk format from nFirst to 6 (U64) as a compile-time constant (0 is 1-bit).
template <int nFirst, class F> void WithFormat(int eFormat, F &&f)
{
  [&]<int... N>(std::integer_sequence<int, N...>)
  {
    ((eFormat == nFirst + N ? (void)f(std::integral_constant<int, nFirst + N>{}) : (void)0), ...);
  }
  (std::make_integer_sequence<int, 7 - nFirst>{});
}

template <int eFormat> struct TestChunk_tc
{
  using Element = typename OzmChunkFormat_tc<eFormat>::Element_t;
  static constexpr bool c_isBit = eFormat == eOzmChunkFormat1Bit;

  OzmChunkSamplerParameters_t<eFormat> oParameters{};
  std::vector<uint8_t> aBytes;
  bool isUseNoValue = false;

  TestChunk_tc(const int32_t *anSize, bool isNoValue, bool isAngular, std::mt19937 &rRandom)
      : isUseNoValue(isNoValue)
  {
    auto &p = oParameters;
    for (int a = 0; a < 3; ++a)
      p.anSize[a] = anSize[a];
    p.anPitch[0] = 1;
    p.anPitch[1] = c_isBit ? 8 * (1 + (int32_t)(rRandom() % 2)) : anSize[0] + (int32_t)(rRandom() % 3);
    p.anPitch[2] = p.anPitch[1] * anSize[1] + (c_isBit ? 8 : 1) * (int32_t)(rRandom() % 2);
    const int64_t nElements = (int64_t)p.anPitch[2] * anSize[2];
    aBytes.assign(c_isBit ? (size_t)(nElements + 7) / 8 : (size_t)nElements * sizeof(Element), 0);
    SetRange(isAngular);
    for (int32_t z = 0; z < anSize[2]; ++z)
      for (int32_t y = 0; y < anSize[1]; ++y)
        for (int32_t x = 0; x < anSize[0]; ++x) {
          const bool isNoValueVoxel = isUseNoValue && rRandom() % 6 == 0;
          Store(x + y * p.anPitch[1] + z * p.anPitch[2],
                isNoValueVoxel ? p.tNoValueCode : RandomCode(rRandom));
        }
  }

  const Element *Buffer() const { return (const Element *)aBytes.data(); }

  void SetRange(bool isAngular)
  {
    auto &p = oParameters;
    p.rNoValue = -999.25f;
    if constexpr (c_isBit) {
      p.rValueRangeMin = 0.0f, p.rValueRangeMax = 1.0f, p.tNoValueCode = 1, p.rNoValue = 5.0f;
    } else if constexpr (eFormat == eOzmChunkFormatU8 || eFormat == eOzmChunkFormatU16) {
      const float N = eFormat == eOzmChunkFormatU8 ? (isUseNoValue ? 254.0f : 255.0f)
                                                   : (isUseNoValue ? 65534.0f : 65535.0f);
      p.rValueRangeMin = -10.0f, p.rValueRangeMax = 30.0f;
      p.rOffset = p.rValueRangeMin, p.rScale = (p.rValueRangeMax - p.rValueRangeMin) / N;
      p.tNoValueCode = eFormat == eOzmChunkFormatU8 ? 255 : 65535;
    } else if constexpr (eFormat == eOzmChunkFormatR32 || eFormat == eOzmChunkFormatR64) {
      p.rValueRangeMin = isAngular ? 0.0f : -50.0f, p.rValueRangeMax = isAngular ? 360.0f : 50.0f;
      p.tNoValueCode = (Element)p.rNoValue;
    } else if constexpr (eFormat == eOzmChunkFormatU32) {
      p.rValueRangeMin = 0.0f, p.rValueRangeMax = 1e6f, p.tNoValueCode = 4242, p.rNoValue = 4242.0f;
    } else {
      p.rValueRangeMin = 0.0f, p.rValueRangeMax = 1099511627776.0f, p.tNoValueCode = 12345;
      p.rNoValue = 12345.0f;
    }
  }

  Element RandomCode(std::mt19937 &rRandom) const
  {
    const auto &p = oParameters;
    for (;;) {
      Element c;
      if constexpr (c_isBit)
        c = (Element)(rRandom() & 1);
      else if constexpr (eFormat == eOzmChunkFormatU8)
        c = (Element)(rRandom() % 256);
      else if constexpr (eFormat == eOzmChunkFormatU16)
        c = (Element)(rRandom() % 65536);
      else if constexpr (eFormat == eOzmChunkFormatU64)
        c = (Element)(((uint64_t)rRandom() << 8) ^ rRandom());
      else
        c = (Element)std::uniform_real_distribution<double>(p.rValueRangeMin, p.rValueRangeMax)(rRandom);
      if (!isUseNoValue || c != p.tNoValueCode) return c;
    }
  }

  void Store(int64_t nIndex, Element c)
  {
    if constexpr (c_isBit) {
      aBytes[nIndex >> 3] =
          (uint8_t)((aBytes[nIndex >> 3] & ~(1u << (nIndex & 7))) | ((c & 1u) << (nIndex & 7)));
    } else {
      memcpy(aBytes.data() + nIndex * sizeof(Element), &c, sizeof(Element));
    }
  }

  Element Load(int32_t x, int32_t y, int32_t z) const
  {
    const int64_t nIndex = x + (int64_t)y * oParameters.anPitch[1] + (int64_t)z * oParameters.anPitch[2];
    if constexpr (c_isBit) {
      return (Element)((aBytes[nIndex >> 3] >> (nIndex & 7)) & 1);
    } else {
      Element c;
      memcpy(&c, aBytes.data() + nIndex * sizeof(Element), sizeof(Element));
      return c;
    }
  }

  double Decode(Element c) const
  {
    if constexpr (eFormat == eOzmChunkFormatU8 || eFormat == eOzmChunkFormatU16)
      return (double)c * oParameters.rScale + oParameters.rOffset;
    else
      return (double)c;
  }

  // Largest error the float32 weights and sums may leave.
  double Tolerance() const
  {
    const double rMagnitude = std::max(std::fabs((double)oParameters.rValueRangeMin),
                                       std::fabs((double)oParameters.rValueRangeMax));
    return 2e-5 * (1.0 + rMagnitude) / std::min(1.0, rLastWeightSum);
  }

  static int32_t Clamp(int64_t i, int32_t n) { return (int32_t)(i < 0 ? 0 : i >= n ? n - 1 : i); }

  static void Weights(int eInterpolation, double t, double *w)
  {
    if (eInterpolation == eOzmInterpolationCubic) {
      w[0] = -0.5 * t * t * t + t * t - 0.5 * t;
      w[1] = 1.5 * t * t * t - 2.5 * t * t + 1.0;
      w[2] = -1.5 * t * t * t + 2.0 * t * t + 0.5 * t;
      w[3] = 0.5 * t * t * t - 0.5 * t * t;
    } else {
      w[0] = 1.0 - t, w[1] = t;
    }
  }

  // The reference value; isUnstable when float32 and float64 may honestly part (a weight sum next to 0, an
  // angular tap half a period from the reference).
  mutable double rLastWeightSum = 1.0;
  double Reference(int eInterpolation, bool isNoValue, const float *pPosition, bool &isUnstable) const
  {
    const auto &p = oParameters;
    rLastWeightSum = 1.0;
    int32_t m[3];
    for (int a = 0; a < 3; ++a)
      m[a] = Clamp((int64_t)std::floor((double)pPosition[a]), p.anSize[a]);
    const Element tNearest = Load(m[0], m[1], m[2]);
    if (isNoValue && tNearest == p.tNoValueCode) return (double)p.rNoValue;
    if (eInterpolation == eOzmInterpolationDiscrete) return Decode(tNearest);
    const bool isCubic = eInterpolation == eOzmInterpolationCubic;
    const bool isAngular = eInterpolation == eOzmInterpolationAngular;
    const int T = isCubic ? 4 : 2, nFirst = isCubic ? -1 : 0;
    double w[3][4];
    int32_t o[3][4];
    for (int a = 0; a < 3; ++a) {
      const double b = std::floor((double)pPosition[a] - 0.5);
      Weights(eInterpolation, (double)pPosition[a] - b - 0.5, w[a]);
      for (int k = 0; k < T; ++k)
        o[a][k] = Clamp((int64_t)b + nFirst + k, p.anSize[a]);
    }
    const double R = Decode(tNearest);
    const double P = (double)(p.rValueRangeMax - p.rValueRangeMin);
    if (isAngular && P == 0.0) return R;
    double S = 0, W = 0;
    for (int l = 0; l < T; ++l)
      for (int j = 0; j < T; ++j)
        for (int i = 0; i < T; ++i) {
          const Element c = Load(o[0][i], o[1][j], o[2][l]);
          if (isNoValue && c == p.tNoValueCode) continue;
          double v = Decode(c);
          if (isAngular) {
            const double q = (v - R) / P + 0.5;
            if (std::fabs(q - std::round(q)) < 1e-4) isUnstable = true;
            v -= std::floor(q) * P;
          }
          const double wt = w[0][i] * w[1][j] * w[2][l];
          S += v * wt, W += wt;
        }
    if (isNoValue) {
      if (isCubic && std::fabs(W) < 1e-3) isUnstable = true;
      if (isCubic && W <= 0.0) return Reference(eOzmInterpolationLinear, true, pPosition, isUnstable);
      S /= W;
      rLastWeightSum = std::fabs(W);
    }
    if (isAngular) S -= P * std::floor((S - p.rValueRangeMin) / P);
    return S;
  }
};

} // namespace OzmChunkKernelTest
