#include "0_BasicTypes/OzmDataBlock/OzmDataBlockSamplerKernels.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {

constexpr int c_aComponents[3] = {1, 2, 4};
constexpr int c_eFormat1Bit = 0, c_eFormatU8 = 1, c_eFormatU16 = 2, c_eFormatR32 = 3;

// Floor of a scaled coordinate as an index. Coordinates far outside the block (or NaN) are held to
// +-2^30, where both wrap modes still give an index inside the block and neighbour offsets cannot overflow.
inline int32_t FloorToIndex(float c)
{
  const float f = std::floor(c);
  if (f >= 1073741824.0f) return 1073741824;
  if (f >= -1073741824.0f) return (int32_t)f;
  return f != f ? 0 : -1073741824;
}

template <int eWrap> inline int64_t WrapIndex(int32_t i, int32_t n)
{
  if constexpr (eWrap == WRAP_REPEAT) {
    const int32_t r = i % n;
    return r < 0 ? r + n : r;
  } else {
    return i < 0 ? 0 : i >= n ? n - 1 : i;
  }
}

// The channels of one texel in output order: the only component; first and second; red, green, blue,
// alpha (stored blue, green, red, alpha; 1-bit elements in bit order).
template <int eFormat, int nComponents> struct Texel_s
{
  static void Read(const void *pData, int64_t e, float *pChannel)
  {
    if constexpr (eFormat == c_eFormat1Bit) {
      constexpr int nPerByte = 8 / nComponents;
      const unsigned uByte = ((const uint8_t *)pData)[e / nPerByte] >> ((e % nPerByte) * nComponents);
      for (int k = 0; k < nComponents; ++k)
        pChannel[k] = (float)((uByte >> k) & 1);
    } else {
      float a[nComponents];
      const int64_t o = e * nComponents;
      for (int k = 0; k < nComponents; ++k) {
        if constexpr (eFormat == c_eFormatU8)
          a[k] = (float)((const uint8_t *)pData)[o + k] / 255.0f;
        else if constexpr (eFormat == c_eFormatU16)
          a[k] = (float)((const uint16_t *)pData)[o + k] / 65535.0f;
        else
          a[k] = ((const float *)pData)[o + k];
      }
      if constexpr (nComponents == 4) {
        pChannel[0] = a[2], pChannel[1] = a[1], pChannel[2] = a[0], pChannel[3] = a[3];
        if constexpr (eFormat == c_eFormatU8)
          for (int k = 0; k < 3; ++k)
            pChannel[k] = OzmSampler_SRGBToLinear(pChannel[k]);
      } else {
        for (int k = 0; k < nComponents; ++k)
          pChannel[k] = a[k];
      }
    }
  }

  static bool IsNoValue(const float *pChannel, float rNoValue)
  {
    if constexpr (eFormat == c_eFormatR32)
      return pChannel[0] == rNoValue;
    else
      return pChannel[0] == 1.0f;
  }
};

template <int nComponents> inline void WriteColour(float *pResult, const float *pChannel)
{
  if constexpr (nComponents == 4) {
    for (int k = 0; k < 4; ++k)
      pResult[k] = pChannel[k];
  } else {
    pResult[0] = pResult[1] = pResult[2] = pChannel[0];
    pResult[3] = nComponents == 2 ? pChannel[1] : 1.0f;
  }
}

// Per-axis neighbours (positions b + first offset ...) and their weights.
template <int eFilter> struct Taps_s
{
  static constexpr int c_nTaps = eFilter == FILTER_CUBIC ? 4 : 2;
  static constexpr int c_nFirst = eFilter == FILTER_CUBIC ? -1 : 0;

  static void Weights(float t, float *w)
  {
    if constexpr (eFilter == FILTER_CUBIC) {
      const float t2 = t * t, t3 = t2 * t;
      w[0] = (t2 - t3 * 0.5f) - t * 0.5f;
      w[1] = (t3 * 1.5f - t2 * 2.5f) + 1.0f;
      w[2] = (t2 * 2.0f - t3 * 1.5f) + t * 0.5f;
      w[3] = (t3 - t2) * 0.5f;
    } else {
      w[0] = 1.0f - t;
      w[1] = t;
    }
  }
};

template <int eFormat, int nComponents, int eFilter, int eWrap, bool isUseNoValue, int nDim>
void SampleFloat(const void *pData, const int32_t *pSizes, const int32_t *pPitches, float *pResult,
                 const float *pCoord, const float *pValueRange, float rNoValue, uint8_t *pIsNoValue)
{
  using Texel = Texel_s<eFormat, nComponents>;
  float aScaled[3];
  for (int a = 0; a < nDim; ++a)
    aScaled[a] = (float)pSizes[a] * pCoord[a];
  const auto fnElement = [&](const int64_t *pIndex) {
    int64_t e = pIndex[0];
    for (int a = 1; a < nDim; ++a)
      e += pIndex[a] * pPitches[a];
    return e;
  };

  // The nearest texel: the whole answer of the nearest kernels, the NoValue test and the angular reference.
  constexpr bool isNearest = eFilter == FILTER_NEAREST || eFormat == c_eFormat1Bit;
  constexpr bool isAngular = eFilter == FILTER_ANGULAR;
  float aNearest[nComponents];
  bool isNearestNoValue = false;
  if constexpr (isNearest || isUseNoValue || isAngular) {
    int64_t anIndex[3];
    for (int a = 0; a < nDim; ++a)
      anIndex[a] = WrapIndex<eWrap>(FloorToIndex(aScaled[a]), pSizes[a]);
    Texel::Read(pData, fnElement(anIndex), aNearest);
    if constexpr (isUseNoValue && eFormat != c_eFormat1Bit)
      isNearestNoValue = Texel::IsNoValue(aNearest, rNoValue);
  }
  if (pIsNoValue) *pIsNoValue = isNearestNoValue ? 1 : 0;
  if (isNearest || isNearestNoValue) {
    WriteColour<nComponents>(pResult, aNearest);
    return;
  }

  if constexpr (!isNearest) {
    using Taps = Taps_s<isAngular ? FILTER_LINEAR : eFilter>;
    constexpr int T = Taps::c_nTaps;
    float aaWeight[3][T];
    int64_t aaIndex[3][T];
    for (int a = 0; a < nDim; ++a) {
      const int32_t b = FloorToIndex(aScaled[a] - 0.5f);
      const float t = (aScaled[a] - (float)b) - 0.5f;
      Taps::Weights(t, aaWeight[a]);
      for (int k = 0; k < T; ++k)
        aaIndex[a][k] = WrapIndex<eWrap>(b + Taps::c_nFirst + k, pSizes[a]);
    }
    // Angular range: [L, L + P).
    float L = 0.0f, P = 1.0f;
    if constexpr (isAngular) {
      if constexpr (eFormat == c_eFormatR32) {
        L = pValueRange[0];
        P = pValueRange[1] - pValueRange[0];
      } else if constexpr (isUseNoValue) {
        P = eFormat == c_eFormatU8 ? 254.0f / 255.0f : 65534.0f / 65535.0f;
      }
    }
    float aSum[nComponents] = {}, rWeightSum = 0.0f;
    const auto fnTap = [&](const int64_t *pIndex, float W) {
      float aChannel[nComponents];
      Texel::Read(pData, fnElement(pIndex), aChannel);
      if constexpr (isUseNoValue)
        if (Texel::IsNoValue(aChannel, rNoValue)) return;
      if constexpr (isUseNoValue) rWeightSum = rWeightSum + W;
      for (int k = 0; k < nComponents; ++k) {
        float v = aChannel[k];
        if constexpr (isAngular) v = v - std::floor((v - aNearest[k]) / P + 0.5f) * P;
        aSum[k] = aSum[k] + v * W;
      }
    };
    // Slices outer, rows, columns inner; weights (row x column) x slice.
    int64_t anIndex[3];
    if constexpr (nDim == 1) {
      for (int i = 0; i < T; ++i) {
        anIndex[0] = aaIndex[0][i];
        fnTap(anIndex, aaWeight[0][i]);
      }
    } else if constexpr (nDim == 2) {
      for (int j = 0; j < T; ++j)
        for (int i = 0; i < T; ++i) {
          anIndex[0] = aaIndex[0][i], anIndex[1] = aaIndex[1][j];
          fnTap(anIndex, aaWeight[1][j] * aaWeight[0][i]);
        }
    } else {
      for (int l = 0; l < T; ++l)
        for (int j = 0; j < T; ++j)
          for (int i = 0; i < T; ++i) {
            anIndex[0] = aaIndex[0][i], anIndex[1] = aaIndex[1][j], anIndex[2] = aaIndex[2][l];
            fnTap(anIndex, (aaWeight[1][j] * aaWeight[0][i]) * aaWeight[2][l]);
          }
    }
    for (int k = 0; k < nComponents; ++k) {
      float A = aSum[k];
      if constexpr (isUseNoValue) A = A / rWeightSum;
      if constexpr (isAngular) A = A - std::floor((A - L) / P) * P;
      aSum[k] = A;
    }
    WriteColour<nComponents>(pResult, aSum);
  }
}

template <int nComponents, int eWrap, bool isUseNoValue, int nDim>
void SampleInt(const void *pData, const int32_t *pSizes, const int32_t *pPitches, uint32_t *pResult,
               const float *pCoord, uint32_t uNoValue, uint8_t *pIsNoValue)
{
  int64_t e = 0;
  for (int a = 0; a < nDim; ++a) {
    const int64_t i = WrapIndex<eWrap>(FloorToIndex((float)pSizes[a] * pCoord[a]), pSizes[a]);
    e += a == 0 ? i : i * pPitches[a];
  }
  const uint32_t *p = (const uint32_t *)pData + e * nComponents;
  if constexpr (nComponents == 4) {
    pResult[0] = p[2], pResult[1] = p[1], pResult[2] = p[0], pResult[3] = p[3];
  } else {
    pResult[0] = pResult[1] = pResult[2] = p[0];
    pResult[3] = nComponents == 2 ? p[1] : 1u;
  }
  if (pIsNoValue) *pIsNoValue = isUseNoValue && pResult[0] == uNoValue ? 1 : 0;
}

// Slot signatures.
template <int F, int C, int Filter, int W, bool NV>
void Texture1D(const void *pData, const int32_t *pSizes, const int32_t *pPitches, float *pResult, float u,
               const float *pValueRange, float rNoValue, uint8_t *pIsNoValue)
{
  const float aCoord[1] = {u};
  SampleFloat<F, C, Filter, W, NV, 1>(pData, pSizes, pPitches, pResult, aCoord, pValueRange, rNoValue,
                                      pIsNoValue);
}

template <int F, int C, int Filter, int W, bool NV>
void Texture2D(const void *pData, const int32_t *pSizes, const int32_t *pPitches, float *pResult, float u,
               float v, const float *pValueRange, float rNoValue, uint8_t *pIsNoValue)
{
  const float aCoord[2] = {u, v};
  SampleFloat<F, C, Filter, W, NV, 2>(pData, pSizes, pPitches, pResult, aCoord, pValueRange, rNoValue,
                                      pIsNoValue);
}

template <int F, int C, int Filter, int W, bool NV>
void Texture3D(const void *pData, const int32_t *pSizes, const int32_t *pPitches, float *pResult, float u,
               float v, float w, const float *pValueRange, float rNoValue, uint8_t *pIsNoValue)
{
  const float aCoord[3] = {u, v, w};
  SampleFloat<F, C, Filter, W, NV, 3>(pData, pSizes, pPitches, pResult, aCoord, pValueRange, rNoValue,
                                      pIsNoValue);
}

template <int C, int W, bool NV>
void Texture1DInt(const void *pData, const int32_t *pSizes, const int32_t *pPitches, uint32_t *pResult,
                  float u, uint32_t uNoValue, uint8_t *pIsNoValue)
{
  const float aCoord[1] = {u};
  SampleInt<C, W, NV, 1>(pData, pSizes, pPitches, pResult, aCoord, uNoValue, pIsNoValue);
}

template <int C, int W, bool NV>
void Texture2DInt(const void *pData, const int32_t *pSizes, const int32_t *pPitches, uint32_t *pResult,
                  float u, float v, uint32_t uNoValue, uint8_t *pIsNoValue)
{
  const float aCoord[2] = {u, v};
  SampleInt<C, W, NV, 2>(pData, pSizes, pPitches, pResult, aCoord, uNoValue, pIsNoValue);
}

template <int C, int W, bool NV>
void Texture3DInt(const void *pData, const int32_t *pSizes, const int32_t *pPitches, uint32_t *pResult,
                  float u, float v, float w, uint32_t uNoValue, uint8_t *pIsNoValue)
{
  const float aCoord[3] = {u, v, w};
  SampleInt<C, W, NV, 3>(pData, pSizes, pPitches, pResult, aCoord, uNoValue, pIsNoValue);
}

// Selection tables: one entry per (format 0-3, components, filter, wrap, NoValue). Combinations that make no
// difference share a kernel: 1-bit ignores filter and NoValue, 1D angular is the cubic kernel.
constexpr size_t c_nFloatEntries = 4 * 3 * 4 * 2 * 2;

template <int nDim, size_t i> constexpr auto FloatEntry()
{
  constexpr int F = (int)(i / 48), C = c_aComponents[(i / 16) % 3], Filter = (int)((i / 4) % 4);
  constexpr int W = (int)((i / 2) % 2);
  constexpr bool NV = i % 2 != 0;
  constexpr int EffectiveFilter = F == c_eFormat1Bit                      ? FILTER_NEAREST
                                  : nDim == 1 && Filter == FILTER_ANGULAR ? FILTER_CUBIC
                                                                          : Filter;
  constexpr bool EffectiveNV = F == c_eFormat1Bit ? false : NV;
  if constexpr (nDim == 1)
    return &Texture1D<F, C, EffectiveFilter, W, EffectiveNV>;
  else if constexpr (nDim == 2)
    return &Texture2D<F, C, EffectiveFilter, W, EffectiveNV>;
  else
    return &Texture3D<F, C, EffectiveFilter, W, EffectiveNV>;
}

template <int nDim, size_t... I> constexpr auto FloatTable(std::index_sequence<I...>)
{
  return std::array{FloatEntry<nDim, I>()...};
}

template <int nDim, size_t i> constexpr auto IntEntry()
{
  constexpr int C = c_aComponents[i / 4], W = (int)((i / 2) % 2);
  constexpr bool NV = i % 2 != 0;
  if constexpr (nDim == 1)
    return &Texture1DInt<C, W, NV>;
  else if constexpr (nDim == 2)
    return &Texture2DInt<C, W, NV>;
  else
    return &Texture3DInt<C, W, NV>;
}

template <int nDim, size_t... I> constexpr auto IntTable(std::index_sequence<I...>)
{
  return std::array{IntEntry<nDim, I>()...};
}

constexpr auto g_aTable1D = FloatTable<1>(std::make_index_sequence<c_nFloatEntries>());
constexpr auto g_aTable2D = FloatTable<2>(std::make_index_sequence<c_nFloatEntries>());
constexpr auto g_aTable3D = FloatTable<3>(std::make_index_sequence<c_nFloatEntries>());
constexpr auto g_aTable1DInt = IntTable<1>(std::make_index_sequence<12>());
constexpr auto g_aTable2DInt = IntTable<2>(std::make_index_sequence<12>());
constexpr auto g_aTable3DInt = IntTable<3>(std::make_index_sequence<12>());

inline int ComponentIndex(int32_t nComponents)
{
  return nComponents == 4 ? 2 : nComponents == 2 ? 1 : 0;
}

inline size_t FloatIndex(int32_t eFormat, int32_t nComponents, int32_t eFilter, int32_t eWrap,
                         bool isUseNoValue)
{
  return (size_t)eFormat * 48 + (size_t)ComponentIndex(nComponents) * 16 + (size_t)eFilter * 4 +
         (size_t)eWrap * 2 + (isUseNoValue ? 1 : 0);
}

inline size_t IntIndex(int32_t nComponents, int32_t eWrap, bool isUseNoValue)
{
  return (size_t)ComponentIndex(nComponents) * 4 + (size_t)eWrap * 2 + (isUseNoValue ? 1 : 0);
}

} // namespace

float OzmSampler_SRGBToLinear(float c)
{
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

OzmTexture1D_t OzmSamplerKernels_Get1D(int32_t eFormat, int32_t nComponents, int32_t eFilter, int32_t eWrap,
                                       bool isUseNoValue)
{
  return g_aTable1D[FloatIndex(eFormat, nComponents, eFormat == 0 ? 0 : eFilter, eWrap, isUseNoValue)];
}

OzmTexture2D_t OzmSamplerKernels_Get2D(int32_t eFormat, int32_t nComponents, int32_t eFilter, int32_t eWrap,
                                       bool isUseNoValue)
{
  return g_aTable2D[FloatIndex(eFormat, nComponents, eFormat == 0 ? 0 : eFilter, eWrap, isUseNoValue)];
}

OzmTexture3D_t OzmSamplerKernels_Get3D(int32_t eFormat, int32_t nComponents, int32_t eFilter, int32_t eWrap,
                                       bool isUseNoValue)
{
  return g_aTable3D[FloatIndex(eFormat, nComponents, eFormat == 0 ? 0 : eFilter, eWrap, isUseNoValue)];
}

OzmTexture1DInt_t OzmSamplerKernels_Get1DInt(int32_t nComponents, int32_t eWrap, bool isUseNoValue)
{
  return g_aTable1DInt[IntIndex(nComponents, eWrap, isUseNoValue)];
}

OzmTexture2DInt_t OzmSamplerKernels_Get2DInt(int32_t nComponents, int32_t eWrap, bool isUseNoValue)
{
  return g_aTable2DInt[IntIndex(nComponents, eWrap, isUseNoValue)];
}

OzmTexture3DInt_t OzmSamplerKernels_Get3DInt(int32_t nComponents, int32_t eWrap, bool isUseNoValue)
{
  return g_aTable3DInt[IntIndex(nComponents, eWrap, isUseNoValue)];
}
