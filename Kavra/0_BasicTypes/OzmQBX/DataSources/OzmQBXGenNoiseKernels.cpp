#include "0_BasicTypes/OzmQBX/DataSources/OzmQBXGenNoiseKernels.h"

#include "0_BasicTypes/OzmDataBlock/OzmSampleCast.h"

#include <cmath>

namespace {

template <int N> struct Skew_tc;
template <> struct Skew_tc<2>
{
  static float F() { return (std::sqrt(3.0f) - 1.0f) * 0.5f; }
  static float G() { return (3.0f - std::sqrt(3.0f)) / 6.0f; }
};
template <> struct Skew_tc<3>
{
  static float F() { return (std::sqrt(4.0f) - 1.0f) / 3.0f; }
  static float G() { return (4.0f - std::sqrt(4.0f)) / 12.0f; }
};
template <> struct Skew_tc<4>
{
  static float F() { return (std::sqrt(5.0f) - 1.0f) * 0.25f; }
  static float G() { return (5.0f - std::sqrt(5.0f)) / 20.0f; }
};

constexpr uint32_t c_uHashMultiplier = 8953454u;

inline uint32_t Mix(uint32_t h, uint32_t P)
{
  return h ^ (P + c_uHashMultiplier * h);
}

template <int N> inline uint32_t CornerHash(const int32_t *c, uint32_t uSeed, uint32_t uOffset)
{
  uint32_t h = uSeed * (uint32_t)(c[0] + 1), P = uOffset;
  for (int d = 1; d < N; ++d) {
    const uint32_t hNext = Mix(h, P) * (uint32_t)(c[d] + 1);
    P = P + h;
    h = hNext;
  }
  return Mix(h, P);
}

template <int N> inline float Gradient(uint32_t H, const float *x)
{
  const uint32_t z = H % (uint32_t)N;
  float g = 0.0f;
  for (int d = 0; d < N; ++d) {
    if ((uint32_t)d == z) continue;
    const bool isPlus = ((H / ((uint32_t)N << d)) >> 1) & 1u;
    g = g + (isPlus ? x[d] : -x[d]);
  }
  return g;
}

template <int N> float Noise(const float *p, uint32_t uSeed)
{
  const float F = Skew_tc<N>::F(), G = Skew_tc<N>::G();
  float rSum = 0.0f, rTotal = 0.0f, rAmplitude = 1.0f, rFrequency = 1.0f;
  for (uint32_t uOffset = 79555561u; uOffset < 81166296u; uOffset += 322147u) {
    float q[N], x[N];
    int32_t c[N];
    float s = 0.0f;
    for (int d = 0; d < N; ++d) {
      q[d] = p[d] * rFrequency;
      s = s + q[d];
    }
    s = s * F;
    int32_t nCellSum = 0;
    for (int d = 0; d < N; ++d) {
      c[d] = (int32_t)std::floor(q[d] + s);
      nCellSum += c[d];
    }
    const float T = (float)nCellSum * G;
    for (int d = 0; d < N; ++d)
      x[d] = q[d] - ((float)c[d] - T);
    // Axes by offset, largest first; equal offsets keep axis order.
    int aOrder[N];
    float aKey[N];
    for (int d = 0; d < N; ++d)
      aOrder[d] = d, aKey[d] = x[d];
    for (int i = 1; i < N; ++i)
      for (int j = i; j > 0 && aKey[j] > aKey[j - 1]; --j) {
        const float k = aKey[j];
        aKey[j] = aKey[j - 1], aKey[j - 1] = k;
        const int o = aOrder[j];
        aOrder[j] = aOrder[j - 1], aOrder[j - 1] = o;
      }
    for (int k = 0; k <= N; ++k) {
      float t = 0.6f;
      for (int d = 0; d < N; ++d)
        t = t - x[d] * x[d];
      if (t > 0.0f) {
        const float t2 = t * t;
        rSum = rSum + Gradient<N>(CornerHash<N>(c, uSeed, uOffset), x) * (t2 * t2) * rAmplitude;
      }
      if (k < N) {
        const int a = aOrder[k];
        ++c[a];
        for (int d = 0; d < N; ++d)
          x[d] = x[d] + G;
        x[a] = x[a] - 1.0f;
      }
    }
    rAmplitude = rAmplitude * 0.35f;
    rFrequency = rFrequency * 3.5f;
    rTotal = rTotal + rAmplitude;
  }
  return rSum * 5.0f / rTotal + 0.5f;
}

// One value as the member's element.
template <int eFormat, bool isUseNoValue> struct Store_tc
{
  using T = typename OzmChunkFormat_tc<eFormat>::Element_t;
  float s = 0.0f, rBias = 0.0f, rReplacement = 0.0f;

  Store_tc(float rMin, float rMax, float rR) : rReplacement(rR)
  {
    if constexpr (eFormat == eOzmChunkFormatU8 || eFormat == eOzmChunkFormatU16) {
      s = Top() / (rMax - rMin);
      rBias = 0.5f - s * rMin;
    }
  }
  static constexpr float Top()
  {
    constexpr float c_rAll = eFormat == eOzmChunkFormatU8 ? 255.0f : 65535.0f;
    return isUseNoValue ? c_rAll - 1.0f : c_rAll;
  }
  T operator()(float v) const
  {
    if constexpr (eFormat == eOzmChunkFormatU8 || eFormat == eOzmChunkFormatU16) {
      if constexpr (isUseNoValue)
        if (v == rReplacement) return (T)(Top() + 1.0f);
      float q = s * v + rBias;
      q = q > Top() ? Top() : q;
      return (T)OzmSampleCast_TruncSmall(q);
    } else if constexpr (eFormat == eOzmChunkFormatR32) {
      return v;
    } else if constexpr (eFormat == eOzmChunkFormatU32) {
      return OzmSampleCast_TruncWrap<uint32_t>((double)v);
    } else if constexpr (eFormat == eOzmChunkFormatR64) {
      return (double)v;
    } else {
      return OzmSampleCast_TruncToU64((double)v);
    }
  }
};

template <int N, int eFormat, bool isUseNoValue>
inline void FillRow(typename OzmChunkFormat_tc<eFormat>::Element_t *pBuffer, const OzmChunkReadoutInfo &rInfo,
                    const float *pFrequency, float rThreshold, float rReplacement, uint32_t uSeed,
                    const Store_tc<eFormat, isUseNoValue> &rStore, float rRange, int32_t i, int32_t k)
{
  int32_t anBase[4] = {};
  int32_t anShift[4] = {};
  for (int d = 0; d < N; ++d)
    anBase[d] = rInfo.anVoxelMin[d];
  const int32_t anLocal[4] = {0, i, k, 0};
  for (int a = 1; a < N; ++a) {
    const int32_t d = rInfo.anAxisDimension[a];
    if (d >= 0 && d < N) anBase[d] += anLocal[a] << (rInfo.aisLODReduced[d] ? rInfo.nLOD : 0);
  }
  const int32_t d0 = rInfo.anAxisDimension[0];
  for (int d = 0; d < N; ++d)
    anShift[d] = d == d0 ? (rInfo.aisLODReduced[d] ? rInfo.nLOD : 0) : 0;
  const int32_t nRowStart = i * rInfo.anBufferPitch[1] + k * rInfo.anBufferPitch[2];
  const int32_t nPitch0 = rInfo.anBufferPitch[0];
  for (int32_t j = 0; j < rInfo.anBufferSize[0]; ++j) {
    float p[N];
    for (int d = 0; d < N; ++d) {
      const int32_t nCoordinate = d == d0 ? anBase[d] + (j << anShift[d]) : anBase[d];
      p[d] = (float)nCoordinate * pFrequency[d] * 0.006f;
    }
    const float n = Noise<N>(p, uSeed);
    const float v = rThreshold > n ? rReplacement : n * rRange + rInfo.rValueRangeMin;
    pBuffer[j * nPitch0 + nRowStart] = rStore(v);
  }
}

} // namespace

float OzmQBXGenNoise_Noise2D(const float *pPoint, uint32_t uSeed)
{
  return Noise<2>(pPoint, uSeed);
}
float OzmQBXGenNoise_Noise3D(const float *pPoint, uint32_t uSeed)
{
  return Noise<3>(pPoint, uSeed);
}
float OzmQBXGenNoise_Noise4D(const float *pPoint, uint32_t uSeed)
{
  return Noise<4>(pPoint, uSeed);
}

template <int N, int eFormat, bool isUseNoValue>
void OzmQBXGenNoise_Fill(typename OzmChunkFormat_tc<eFormat>::Element_t *pBuffer,
                         const OzmChunkReadoutInfo &rInfo, const float *pFrequency, float rThreshold,
                         float rReplacement, uint32_t uSeed)
{
  const Store_tc<eFormat, isUseNoValue> oStore(rInfo.rValueRangeMin, rInfo.rValueRangeMax, rReplacement);
  const float rRange = rInfo.rValueRangeMax - rInfo.rValueRangeMin;
  const int32_t n1 = rInfo.anBufferSize[1];
  if constexpr (N == 2) {
#pragma omp parallel for schedule(static)
    for (int32_t i = 0; i < n1; ++i)
      FillRow<N>(pBuffer, rInfo, pFrequency, rThreshold, rReplacement, uSeed, oStore, rRange, i, 0);
  } else {
    const int32_t n2 = rInfo.anBufferSize[2];
#pragma omp parallel for schedule(static) if (n2 > 1)
    for (int32_t k = 0; k < n2; ++k) {
#pragma omp parallel for schedule(static) if (n2 == 1)
      for (int32_t i = 0; i < n1; ++i)
        FillRow<N>(pBuffer, rInfo, pFrequency, rThreshold, rReplacement, uSeed, oStore, rRange, i, k);
    }
  }
}

namespace {

typedef void (*Fill_t)(void *, const OzmChunkReadoutInfo &, const float *, float, float, uint32_t);

template <int N, int eFormat, bool isUseNoValue>
void FillUntyped(void *pBuffer, const OzmChunkReadoutInfo &rInfo, const float *pFrequency, float rThreshold,
                 float rReplacement, uint32_t uSeed)
{
  OzmQBXGenNoise_Fill<N, eFormat, isUseNoValue>((typename OzmChunkFormat_tc<eFormat>::Element_t *)pBuffer,
                                                rInfo, pFrequency, rThreshold, rReplacement, uSeed);
}

// By format 1 to 6 and NoValue use; R32 has one member for both.
template <int N>
constexpr Fill_t c_aapMember[6][2] = {{&FillUntyped<N, 1, false>, &FillUntyped<N, 1, true>},
                                      {&FillUntyped<N, 2, false>, &FillUntyped<N, 2, true>},
                                      {&FillUntyped<N, 3, false>, &FillUntyped<N, 3, false>},
                                      {&FillUntyped<N, 4, false>, &FillUntyped<N, 4, true>},
                                      {&FillUntyped<N, 5, false>, &FillUntyped<N, 5, true>},
                                      {&FillUntyped<N, 6, false>, &FillUntyped<N, 6, true>}};

template <int N>
void Dispatch(void *pBuffer, int32_t eFormat, const OzmChunkReadoutInfo &rInfo, const float *pFrequency,
              float rThreshold, float rReplacement, bool isUseNoValue, uint32_t uSeed)
{
  if (eFormat < 1 || eFormat > 6) return;
  c_aapMember<N>[eFormat - 1][isUseNoValue ? 1 : 0](pBuffer, rInfo, pFrequency, rThreshold, rReplacement,
                                                    uSeed);
}

} // namespace

void OzmQBXGenNoise_Fill2D(void *pBuffer, int32_t eFormat, const OzmChunkReadoutInfo &rInfo,
                           const float *pFrequency, float rThreshold, float rReplacement, bool isUseNoValue,
                           uint32_t uSeed)
{
  Dispatch<2>(pBuffer, eFormat, rInfo, pFrequency, rThreshold, rReplacement, isUseNoValue, uSeed);
}
void OzmQBXGenNoise_Fill3D(void *pBuffer, int32_t eFormat, const OzmChunkReadoutInfo &rInfo,
                           const float *pFrequency, float rThreshold, float rReplacement, bool isUseNoValue,
                           uint32_t uSeed)
{
  Dispatch<3>(pBuffer, eFormat, rInfo, pFrequency, rThreshold, rReplacement, isUseNoValue, uSeed);
}
void OzmQBXGenNoise_Fill4D(void *pBuffer, int32_t eFormat, const OzmChunkReadoutInfo &rInfo,
                           const float *pFrequency, float rThreshold, float rReplacement, bool isUseNoValue,
                           uint32_t uSeed)
{
  Dispatch<4>(pBuffer, eFormat, rInfo, pFrequency, rThreshold, rReplacement, isUseNoValue, uSeed);
}

#define OZM_NOISE_MEMBER(n, format, novalue)                                                                 \
  template void OzmQBXGenNoise_Fill<n, format, novalue>(OzmChunkFormat_tc<format>::Element_t *,              \
                                                        const OzmChunkReadoutInfo &, const float *, float,   \
                                                        float, uint32_t);
#define OZM_NOISE_FAMILY(n)                                                                                  \
  OZM_NOISE_MEMBER(n, 1, false)                                                                              \
  OZM_NOISE_MEMBER(n, 1, true)                                                                               \
  OZM_NOISE_MEMBER(n, 2, false)                                                                              \
  OZM_NOISE_MEMBER(n, 2, true)                                                                               \
  OZM_NOISE_MEMBER(n, 3, false)                                                                              \
  OZM_NOISE_MEMBER(n, 4, false)                                                                              \
  OZM_NOISE_MEMBER(n, 4, true)                                                                               \
  OZM_NOISE_MEMBER(n, 5, false)                                                                              \
  OZM_NOISE_MEMBER(n, 5, true)                                                                               \
  OZM_NOISE_MEMBER(n, 6, false)                                                                              \
  OZM_NOISE_MEMBER(n, 6, true)
OZM_NOISE_FAMILY(2)
OZM_NOISE_FAMILY(3)
OZM_NOISE_FAMILY(4)
