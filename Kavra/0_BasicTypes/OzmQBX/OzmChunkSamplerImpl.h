#pragma once
// The one template behind every chunk sampler family (3D chunk samplers, 2D resample sampling routines).
// Include it only where members are instantiated or inlined into a kernel's loop: the translation units of
// the generated families, never a public header.
//
// Arithmetic: position work in float32 (floors as float32 floor to int32), weights as float32 products with
// axis 0 fastest, (w0 x w1) x w2; U8, U16, R32 and 1-bit decode and sum in float32, U32, R64 and U64 in
// float64 with the float32 weight widened; WithNoValue weight sums in float32.

#include "0_BasicTypes/OzmDataBlock/OzmFloorToIndex.h"
#include "0_BasicTypes/OzmQBX/OzmChunkSampler.h"

#include <cmath>
#include <cstdint>

namespace OzmChunkSamplerImpl {

template <int eFormat> struct Traits_tc
{
  using Element_t = typename OzmChunkFormat_tc<eFormat>::Element_t;
  using Result_t = typename OzmChunkFormat_tc<eFormat>::Result_t;
  // Decoded values are summed in the result precision.
  using Acc_t = Result_t;

  static inline Element_t Load(const Element_t *pBuffer, int32_t nIndex)
  {
    if constexpr (eFormat == eOzmChunkFormat1Bit)
      return (Element_t)((pBuffer[nIndex >> 3] >> (nIndex & 7)) & 1);
    else
      return pBuffer[nIndex];
  }

  static inline Acc_t Decode(Element_t c, float rOffset, float rScale)
  {
    if constexpr (eFormat == eOzmChunkFormatU8 || eFormat == eOzmChunkFormatU16)
      return (float)c * rScale + rOffset;
    else
      return (Acc_t)c;
  }
};

inline int32_t Clamp(int32_t i, int32_t n)
{
  return i < 0 ? 0 : i >= n ? n - 1 : i;
}
// Positions that are NaN or beyond the int32 range are held before conversion (see OzmFloorToIndex.h).
inline int32_t FloorToInt(float r)
{
  return OzmFloorToIndex<true>(r);
}

// Catmull-Rom weights of taps -1, 0, +1, +2 at fraction t.
inline void CubicWeights(float t, float *w)
{
  const float t2 = t * t, t3 = t2 * t;
  w[0] = -0.5f * t3 + t2 - 0.5f * t;
  w[1] = 1.5f * t3 - 2.5f * t2 + 1.0f;
  w[2] = -1.5f * t3 + 2.0f * t2 + 0.5f * t;
  w[3] = 0.5f * t3 - 0.5f * t2;
}

// One sample of an nDim-dimensional buffer (nDim 2 or 3). Params is OzmChunkSamplerParameters_tc of the
// format's element type.
template <int eFormat, int eInterpolation, bool isUseNoValue, int nDim, typename Params>
inline typename Traits_tc<eFormat>::Result_t
Sample(const Params &rP, const typename Traits_tc<eFormat>::Element_t *pBuffer, const float *pPosition)
{
  using Tr = Traits_tc<eFormat>;
  using Acc = typename Tr::Acc_t;
  using Result = typename Tr::Result_t;
  constexpr bool isAngular = eInterpolation == eOzmInterpolationAngular;
  constexpr bool isCubic = eInterpolation == eOzmInterpolationCubic;

  // The nearest voxel: the answer of Discrete, the NoValue test and the angular reference.
  typename Tr::Element_t tNearest{};
  if constexpr (eInterpolation == eOzmInterpolationDiscrete || isUseNoValue || isAngular) {
    int32_t nIndex = Clamp(FloorToInt(pPosition[0]), rP.anSize[0]);
    for (int a = 1; a < nDim; ++a)
      nIndex += Clamp(FloorToInt(pPosition[a]), rP.anSize[a]) * rP.anPitch[a];
    tNearest = Tr::Load(pBuffer, nIndex);
    if constexpr (isUseNoValue)
      if (tNearest == rP.tNoValueCode) return (Result)rP.rNoValue;
    if constexpr (eInterpolation == eOzmInterpolationDiscrete)
      return Tr::Decode(tNearest, rP.rOffset, rP.rScale);
  }

  if constexpr (eInterpolation != eOzmInterpolationDiscrete) {
    constexpr int T = isCubic ? 4 : 2;
    constexpr int nFirst = isCubic ? -1 : 0;
    float aaW[3][T];
    int32_t aaOffset[3][T];
    for (int a = 0; a < 3; ++a) {
      if (a >= nDim) {
        // A missing axis contributes one tap of weight 1 at offset 0.
        for (int k = 0; k < T; ++k)
          aaW[a][k] = k == 0 ? 1.0f : 0.0f, aaOffset[a][k] = 0;
        continue;
      }
      const int32_t b = FloorToInt(pPosition[a] - 0.5f);
      const float t = (pPosition[a] - (float)b) - 0.5f;
      if constexpr (isCubic) {
        CubicWeights(t, aaW[a]);
      } else {
        aaW[a][0] = 1.0f - t;
        aaW[a][1] = t;
      }
      const int32_t nPitch = a == 0 ? 1 : rP.anPitch[a];
      for (int k = 0; k < T; ++k)
        aaOffset[a][k] = Clamp(b + nFirst + k, rP.anSize[a]) * nPitch;
    }

    Acc R = 0, P = 0;
    if constexpr (isAngular) {
      const float rPeriod = rP.rValueRangeMax - rP.rValueRangeMin;
      R = Tr::Decode(tNearest, rP.rOffset, rP.rScale);
      // No period to wrap in: the nearest voxel stands for the position.
      if (rPeriod == 0.0f) return R;
      P = (Acc)rPeriod;
    }

    Acc S = 0;
    float W = 0.0f;
    constexpr int T2 = nDim == 3 ? T : 1;
    for (int l = 0; l < T2; ++l)
      for (int j = 0; j < T; ++j)
        for (int i = 0; i < T; ++i) {
          const typename Tr::Element_t c =
              Tr::Load(pBuffer, aaOffset[0][i] + aaOffset[1][j] + aaOffset[2][l]);
          const float w = nDim == 3 ? (aaW[0][i] * aaW[1][j]) * aaW[2][l] : aaW[0][i] * aaW[1][j];
          Acc v = Tr::Decode(c, rP.rOffset, rP.rScale);
          if constexpr (isAngular) v = v - std::floor((v - R) / P + (Acc)0.5) * P;
          if constexpr (isUseNoValue) {
            // Selected rather than branched on: where NoValue taps occur they are unpredictable.
            const bool isValue = !(c == rP.tNoValueCode);
            S += isValue ? v * (Acc)w : (Acc)0;
            W += isValue ? w : 0.0f;
          } else {
            S += v * (Acc)w;
          }
        }

    if constexpr (isUseNoValue) {
      // Cubic weights can cancel over the taps that are left: fall back to the linear mean, whose nearest
      // voxel always keeps a weight of at least 1/8.
      if constexpr (isCubic)
        if (!(W > 0.0f)) return Sample<eFormat, eOzmInterpolationLinear, true, nDim>(rP, pBuffer, pPosition);
      S = S / (Acc)W;
    }
    if constexpr (isAngular) S = S - P * std::floor((S - (Acc)rP.rValueRangeMin) / P);
    return (Result)S;
  }
}

} // namespace OzmChunkSamplerImpl
