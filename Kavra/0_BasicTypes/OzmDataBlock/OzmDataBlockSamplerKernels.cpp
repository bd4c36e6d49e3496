#include "0_BasicTypes/OzmDataBlock/OzmDataBlockSamplerKernels.h"

#include "0_BasicTypes/OzmDataBlock/OzmFloorToIndex.h"
#include "0_BasicTypes/OzmGeometry/OzmGeometry.h"
#include "2_Misc/OzmDebug.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#define OZMDATABLOCK_SRC "0_BasicTypes\\OzmDataBlock"

namespace {

constexpr int c_aComponents[3] = {1, 2, 4};
constexpr int c_eFormat1Bit = 0, c_eFormatU8 = 1, c_eFormatU16 = 2, c_eFormatR32 = 3, c_eFormatU32 = 4;

// Repeat: the remainder with the sign of i, plus n when negative; clamp: 0 .. n - 1. n >= 1.
template <int eWrap> inline int32_t WrapIndex(int32_t i, int32_t n)
{
  if constexpr (eWrap == WRAP_REPEAT) {
    if ((uint32_t)i < (uint32_t)n) return i;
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
  static void Read(const void *pData, ptrdiff_t e, float *pChannel)
  {
    if constexpr (eFormat == c_eFormat1Bit) {
      constexpr int nPerByte = 8 / nComponents;
      const unsigned uByte = ((const uint8_t *)pData)[e / nPerByte] >> ((e % nPerByte) * nComponents);
      for (int k = 0; k < nComponents; ++k)
        pChannel[k] = (float)((uByte >> k) & 1);
    } else {
      float a[nComponents];
      const ptrdiff_t o = e * nComponents;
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
        if constexpr (eFormat == c_eFormatU8) OzmColor_SRGBToLinear(pChannel[0], pChannel[1], pChannel[2]);
      } else {
        for (int k = 0; k < nComponents; ++k)
          pChannel[k] = a[k];
      }
    }
  }

  // U8 and U16 test the normalised value against 1.0 (code 255 or 65535, also after the sRGB conversion).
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

// Per-axis neighbours (positions b + c_nFirst ...) and their weights.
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

// Element offset of the nearest texel: axis indices wrapped, then times the pitches (x pitch 1).
template <int eWrap, int nDim>
inline ptrdiff_t NearestElement(const int32_t *pSizes, const int32_t *pPitches, const float *pScaled)
{
  ptrdiff_t e = WrapIndex<eWrap>(OzmFloorToIndex<false>(pScaled[0]), pSizes[0]);
  for (int a = 1; a < nDim; ++a)
    e += (ptrdiff_t)WrapIndex<eWrap>(OzmFloorToIndex<false>(pScaled[a]), pSizes[a]) * pPitches[a];
  return e;
}

// Every float kernel. Nearest and 1-bit kernels read one texel; the filtered ones visit the neighbours
// slices outer, rows, columns inner, with weights (row x column) x slice, and sum each channel in that order.
template <int eFormat, int nComponents, int eFilter, int eWrap, bool isUseNoValue, int nDim>
void SampleFloat(const void *pData, const int32_t *pSizes, const int32_t *pPitches, float *pResult,
                 const float *pCoord, const float *pValueRange, float rNoValue, uint8_t *pIsNoValue)
{
  using Texel = Texel_s<eFormat, nComponents>;
  float aScaled[nDim];
  for (int a = 0; a < nDim; ++a)
    aScaled[a] = (float)pSizes[a] * pCoord[a];

  // The nearest texel: the whole answer of the nearest kernels, the NoValue test and the angular reference.
  constexpr bool isNearest = eFilter == FILTER_NEAREST || eFormat == c_eFormat1Bit;
  constexpr bool isAngular = eFilter == FILTER_ANGULAR;
  float aNearest[nComponents];
  bool isNearestNoValue = false;
  if constexpr (isNearest || isUseNoValue || isAngular) {
    Texel::Read(pData, NearestElement<eWrap, nDim>(pSizes, pPitches, aScaled), aNearest);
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
    ptrdiff_t aaOffset[3][T]; // element offsets of the wrapped neighbour positions, per axis
    for (int a = 0; a < nDim; ++a) {
      const int32_t b = OzmFloorToIndex<true>(aScaled[a] - 0.5f);
      const float t = (aScaled[a] - (float)b) - 0.5f;
      Taps::Weights(t, aaWeight[a]);
      for (int k = 0; k < T; ++k) {
        const ptrdiff_t i = WrapIndex<eWrap>(b + Taps::c_nFirst + k, pSizes[a]);
        aaOffset[a][k] = a == 0 ? i : i * pPitches[a];
      }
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
    const auto fnTap = [&](ptrdiff_t e, float W) {
      float aChannel[nComponents];
      Texel::Read(pData, e, aChannel);
      if constexpr (isUseNoValue) {
        if (Texel::IsNoValue(aChannel, rNoValue)) return;
        rWeightSum = rWeightSum + W;
      }
      for (int k = 0; k < nComponents; ++k) {
        float v = aChannel[k];
        if constexpr (isAngular) v = v - std::floor((v - aNearest[k]) / P + 0.5f) * P;
        aSum[k] = aSum[k] + v * W;
      }
    };
    if constexpr (nDim == 1) {
      for (int i = 0; i < T; ++i)
        fnTap(aaOffset[0][i], aaWeight[0][i]);
    } else if constexpr (nDim == 2) {
      for (int j = 0; j < T; ++j)
        for (int i = 0; i < T; ++i)
          fnTap(aaOffset[1][j] + aaOffset[0][i], aaWeight[1][j] * aaWeight[0][i]);
    } else {
      for (int l = 0; l < T; ++l)
        for (int j = 0; j < T; ++j)
          for (int i = 0; i < T; ++i)
            fnTap(aaOffset[2][l] + aaOffset[1][j] + aaOffset[0][i],
                  (aaWeight[1][j] * aaWeight[0][i]) * aaWeight[2][l]);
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
  float aScaled[nDim];
  for (int a = 0; a < nDim; ++a)
    aScaled[a] = (float)pSizes[a] * pCoord[a];
  const uint32_t *p =
      (const uint32_t *)pData + NearestElement<eWrap, nDim>(pSizes, pPitches, aScaled) * nComponents;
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

// Guards, one per slot, each with the slot's own signature.
constexpr const char *c_aszGuardMessage[6] = {
    "Calling Texture1D on a datablock with dimensionality != 1",
    "Calling Texture2D on a datablock with dimensionality != 2",
    "Calling Texture3D on a datablock with dimensionality != 3",
    "Calling Texture1DInt on a datablock with dimensionality != 1",
    "Calling Texture2DInt on a datablock with dimensionality != 2",
    "Calling Texture3DInt on a datablock with dimensionality != 3",
};

template <int iSlot, typename Slot_t> struct Guard_s;
template <int iSlot, typename... Args_t> struct Guard_s<iSlot, void (*)(Args_t...)>
{
  static void Call(Args_t...) { OZM_ERROR(OZMDATABLOCK_SRC, "%s", c_aszGuardMessage[iSlot]); }
};

constexpr OzmSamplerKernelSet_s c_oGuards = {
    &Guard_s<0, OzmTexture1D_t>::Call,    &Guard_s<1, OzmTexture2D_t>::Call,
    &Guard_s<2, OzmTexture3D_t>::Call,    &Guard_s<3, OzmTexture1DInt_t>::Call,
    &Guard_s<4, OzmTexture2DInt_t>::Call, &Guard_s<5, OzmTexture3DInt_t>::Call,
};

// The selection table. Sets 0 to 5: 1-bit (components, wrap), whatever the filter and NoValue. Sets 6 to
// 149: U8, U16, R32 (format, components, filter, wrap, NoValue); in 1D the angular set holds the cubic
// kernel. Sets 150 to 161: U32 (components, wrap, NoValue).
constexpr int c_nBitSets = 6, c_nFilteredSets = 144;

template <size_t i> constexpr OzmSamplerKernelSet_s MakeSet()
{
  OzmSamplerKernelSet_s o = c_oGuards;
  if constexpr (i < c_nBitSets) {
    constexpr int C = c_aComponents[i / 2], W = (int)(i % 2);
    o.Texture1D = &Texture1D<c_eFormat1Bit, C, FILTER_NEAREST, W, false>;
    o.Texture2D = &Texture2D<c_eFormat1Bit, C, FILTER_NEAREST, W, false>;
    o.Texture3D = &Texture3D<c_eFormat1Bit, C, FILTER_NEAREST, W, false>;
  } else if constexpr (i < c_nBitSets + c_nFilteredSets) {
    constexpr size_t j = i - c_nBitSets;
    constexpr int F = c_eFormatU8 + (int)(j / 48), C = c_aComponents[(j / 16) % 3];
    constexpr int Filter = (int)((j / 4) % 4), W = (int)((j / 2) % 2);
    constexpr bool NV = j % 2 != 0;
    o.Texture1D = &Texture1D < F, C, Filter == FILTER_ANGULAR ? FILTER_CUBIC : Filter, W, NV > ;
    o.Texture2D = &Texture2D<F, C, Filter, W, NV>;
    o.Texture3D = &Texture3D<F, C, Filter, W, NV>;
  } else {
    constexpr size_t j = i - c_nBitSets - c_nFilteredSets;
    constexpr int C = c_aComponents[j / 4], W = (int)((j / 2) % 2);
    constexpr bool NV = j % 2 != 0;
    o.Texture1DInt = &Texture1DInt<C, W, NV>;
    o.Texture2DInt = &Texture2DInt<C, W, NV>;
    o.Texture3DInt = &Texture3DInt<C, W, NV>;
  }
  return o;
}

template <size_t... I>
constexpr std::array<OzmSamplerKernelSet_s, sizeof...(I)> MakeTable(std::index_sequence<I...>)
{
  return {MakeSet<I>()...};
}

constexpr auto c_aSets = MakeTable(std::make_index_sequence<c_nOzmSamplerKernelSets>());

inline int32_t ComponentIndex(int32_t nComponents)
{
  return nComponents == 4 ? 2 : nComponents == 2 ? 1 : 0;
}

} // namespace

int32_t OzmSamplerKernels_SetIndex(int32_t eFormat, int32_t nComponents, int32_t eFilter, int32_t eWrap,
                                   bool isUseNoValue)
{
  const int32_t c = ComponentIndex(nComponents), nv = isUseNoValue ? 1 : 0;
  if (eFormat == c_eFormat1Bit) return c * 2 + eWrap;
  if (eFormat == c_eFormatU32) return c_nBitSets + c_nFilteredSets + c * 4 + eWrap * 2 + nv;
  return c_nBitSets + (eFormat - c_eFormatU8) * 48 + c * 16 + eFilter * 4 + eWrap * 2 + nv;
}

const OzmSamplerKernelSet_s &OzmSamplerKernels_GetSet(int32_t iSet)
{
  OZM_ASSERT(iSet >= 0 && iSet < c_nOzmSamplerKernelSets, OZMDATABLOCK_SRC);
  return c_aSets[iSet];
}

const OzmSamplerKernelSet_s &OzmSamplerKernels_Guards()
{
  return c_oGuards;
}
