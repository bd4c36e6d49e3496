#include "0_BasicTypes/OzmDataBlock/OzmDataBlockValueRange.h"

#include "0_BasicTypes/OzmDataBlock/OzmSampleCast.h"
#include "2_Misc/OzmDebug.h"
#include "5_ProxyInterface/OzmDataBlockInterfaces.h"

using Ozm::KavraLib::DataBlock;

#include <emmintrin.h>

#include <type_traits>

#define OZMDATABLOCK_SRC "0_BasicTypes\\OzmDataBlock"

namespace {

enum ScanKind_e
{
  eScanAll,
  eScanExcluding,
  eScanAboveMinimum
};

template <typename T> struct Extent_s
{
  T min{}, max{};
  bool isCounted = false;
  bool isLeftOut = false;
};

// Which samples a scan leaves out: none, those equal to the threshold, those at or below it.
enum LeftOut_e
{
  eLeaveNone,
  eLeaveEqual,
  eLeaveAtOrBelow
};

template <LeftOut_e eLeftOut, typename T> inline bool IsLeftOut(T v, T tThreshold)
{
  if constexpr (eLeftOut == eLeaveEqual)
    return v == tThreshold;
  else if constexpr (eLeftOut == eLeaveAtOrBelow)
    return v <= tThreshold;
  else
    return false;
}

// Floats, 16 at a time: left-out samples are replaced by the first counted one (already inside the
// extent), and minps / maxps take a new value only when it is strictly smaller / larger, so NaNs never
// enter. Returns the index reached.
template <LeftOut_e eLeftOut>
int64_t ScanFloats(const float *p, int64_t i, int64_t n, float rFirst, float rThreshold, float &rMin,
                   float &rMax, bool &isLeftOut)
{
  const __m128 vFirst = _mm_set1_ps(rFirst), vThreshold = _mm_set1_ps(rThreshold);
  __m128 vMin[4], vMax[4], vOut = _mm_setzero_ps();
  for (int k = 0; k < 4; ++k)
    vMin[k] = vMax[k] = vFirst;
  for (; i + 16 <= n; i += 16)
    for (int k = 0; k < 4; ++k) {
      __m128 v = _mm_loadu_ps(p + i + 4 * k);
      if constexpr (eLeftOut != eLeaveNone) {
        const __m128 vMask =
            eLeftOut == eLeaveEqual ? _mm_cmpeq_ps(v, vThreshold) : _mm_cmple_ps(v, vThreshold);
        v = _mm_or_ps(_mm_and_ps(vMask, vFirst), _mm_andnot_ps(vMask, v));
        vOut = _mm_or_ps(vOut, vMask);
      }
      vMin[k] = _mm_min_ps(v, vMin[k]);
      vMax[k] = _mm_max_ps(v, vMax[k]);
    }
  float aMin[16], aMax[16];
  for (int k = 0; k < 4; ++k) {
    _mm_storeu_ps(aMin + 4 * k, vMin[k]);
    _mm_storeu_ps(aMax + 4 * k, vMax[k]);
  }
  for (int k = 0; k < 16; ++k) {
    rMin = aMin[k] < rMin ? aMin[k] : rMin;
    rMax = aMax[k] > rMax ? aMax[k] : rMax;
  }
  isLeftOut |= _mm_movemask_ps(vOut) != 0;
  return i;
}

// Running minimum and maximum over the samples kept. The first counted sample seeds every lane, and a lane
// takes only strictly smaller (larger) values, so a NaN seed stays and later NaNs change nothing, as a
// sequential scan would have it. Lanes of independent accumulators let the compiler vectorise the loop.
template <LeftOut_e eLeftOut, typename T> Extent_s<T> ScanTyped(const T *p, int64_t n, T tThreshold)
{
  Extent_s<T> r;
  int64_t i = 0;
  while (i < n && IsLeftOut<eLeftOut>(p[i], tThreshold)) {
    r.isLeftOut = true;
    ++i;
  }
  if (i == n) return r;
  r.isCounted = true;
  const T first = p[i++];
  T mn = first, mx = first;
  bool isLeftOut = r.isLeftOut;
  if constexpr (std::is_same_v<T, float>) {
    if (first == first) i = ScanFloats<eLeftOut>(p, i, n, first, tThreshold, mn, mx, isLeftOut);
  } else {
    constexpr int L = sizeof(T) == 1 ? 32 : 64 / (int)sizeof(T);
    // Left-out marks as wide as the samples, so that all lanes vectorise alike.
    using Mark_t = std::conditional_t<
        sizeof(T) == 1, uint8_t,
        std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
    T aMin[L], aMax[L];
    Mark_t aLeft[L] = {};
    for (int k = 0; k < L; ++k)
      aMin[k] = aMax[k] = first;
    for (; i + L <= n; i += L)
#pragma omp simd
      for (int k = 0; k < L; ++k) {
        const T v = p[i + k];
        const bool isOut = IsLeftOut<eLeftOut>(v, tThreshold);
        aMin[k] = (!isOut & (v < aMin[k])) ? v : aMin[k];
        aMax[k] = (!isOut & (v > aMax[k])) ? v : aMax[k];
        aLeft[k] |= (Mark_t)isOut;
      }
    for (int k = 0; k < L; ++k) {
      mn = aMin[k] < mn ? aMin[k] : mn;
      mx = aMax[k] > mx ? aMax[k] : mx;
      isLeftOut |= aLeft[k] != 0;
    }
  }
  for (; i < n; ++i) {
    const T v = p[i];
    if (IsLeftOut<eLeftOut>(v, tThreshold)) {
      isLeftOut = true;
      continue;
    }
    mn = v < mn ? v : mn;
    mx = v > mx ? v : mx;
  }
  r.min = mn;
  r.max = mx;
  r.isLeftOut = isLeftOut;
  return r;
}

// U32 and U64 thresholds: below 0 gives 0, above the type's range all ones, else trunc(value + 0.5).
uint32_t RoundU32(float v)
{
  if (v < 0.0f) return 0;
  if ((double)v > 4294967296.0) return 0xFFFFFFFFu;
  return (uint32_t)(uint64_t)OzmSampleCast_TruncToInt64((double)v + 0.5);
}

uint64_t RoundU64(float v)
{
  if (v < 0.0f) return 0;
  if ((double)v >= 18446744073709551616.0) return ~0ull;
  return OzmSampleCast_TruncToU64((double)v + 0.5);
}

template <typename T>
bool Report(float *pOutput, const Extent_s<T> &r, float (*fnValue)(T, const float *, float),
            const float *pValueRange, float rSteps, float rEmpty)
{
  if (r.isCounted) {
    pOutput[0] = fnValue(r.min, pValueRange, rSteps);
    pOutput[1] = fnValue(r.max, pValueRange, rSteps);
  } else {
    pOutput[0] = pOutput[1] = rEmpty;
  }
  return r.isLeftOut;
}

template <typename T> float CodeValue(T c, const float *pValueRange, float rSteps)
{
  return (float)c * (pValueRange[1] - pValueRange[0]) / rSteps + pValueRange[0];
}

template <typename T> float PlainValue(T v, const float *, float)
{
  return (float)v;
}

// One scan kind over one code format (U8, U16).
template <typename T, ScanKind_e eKind>
bool ScanCodes(float *pOutput, const float *pValueRange, const T *p, int64_t n)
{
  constexpr T uTop = (T) ~(T)0;
  constexpr float rTop = (float)uTop;
  if constexpr (eKind == eScanAll) {
    return Report(pOutput, ScanTyped<eLeaveNone>(p, n, (T)0), &CodeValue<T>, pValueRange, rTop,
                  CodeValue<T>(0, pValueRange, rTop));
  } else if constexpr (eKind == eScanExcluding) {
    return Report(pOutput, ScanTyped<eLeaveEqual>(p, n, uTop), &CodeValue<T>, pValueRange, rTop - 1.0f,
                  CodeValue<T>(uTop, pValueRange, rTop - 1.0f));
  } else {
    return Report(pOutput, ScanTyped<eLeaveAtOrBelow>(p, n, (T)0), &CodeValue<T>, pValueRange, rTop,
                  CodeValue<T>(0, pValueRange, rTop));
  }
}

// One scan kind over one value format; tExcluded is the NoValue or the threshold in the sample type.
template <typename T, ScanKind_e eKind>
bool ScanValues(float *pOutput, const T *p, int64_t n, T tThreshold, float rEmpty)
{
  if constexpr (eKind == eScanAll)
    return Report(pOutput, ScanTyped<eLeaveNone>(p, n, tThreshold), &PlainValue<T>, nullptr, 0.0f, rEmpty);
  else if constexpr (eKind == eScanExcluding)
    return Report(pOutput, ScanTyped<eLeaveEqual>(p, n, tThreshold), &PlainValue<T>, nullptr, 0.0f, rEmpty);
  else
    return Report(pOutput, ScanTyped<eLeaveAtOrBelow>(p, n, tThreshold), &PlainValue<T>, nullptr, 0.0f,
                  rEmpty);
}

template <ScanKind_e eKind>
bool Scan(float *pOutput, const float *pValueRange, float rNoValue, const void *pSamples, int32_t eFormat,
          int64_t nCount)
{
  if (nCount < 0) nCount = 0;
  // The value compared (NoValue or the range's minimum); the plain scan compares nothing.
  const float rCompared = eKind == eScanExcluding ? rNoValue : pValueRange[0];
  switch (eFormat) {
  case DataBlock::FORMAT_1BIT:
    return OzmDataBlock_ScanBitRange(pOutput, (const uint8_t *)pSamples, nCount);
  case DataBlock::FORMAT_U8:
    return ScanCodes<uint8_t, eKind>(pOutput, pValueRange, (const uint8_t *)pSamples, nCount);
  case DataBlock::FORMAT_U16:
    return ScanCodes<uint16_t, eKind>(pOutput, pValueRange, (const uint16_t *)pSamples, nCount);
  case DataBlock::FORMAT_R32:
    return ScanValues<float, eKind>(pOutput, (const float *)pSamples, nCount, rCompared,
                                    eKind == eScanAll ? 0.0f : rCompared);
  case DataBlock::FORMAT_U32: {
    const uint32_t t = RoundU32(rCompared);
    return ScanValues<uint32_t, eKind>(pOutput, (const uint32_t *)pSamples, nCount, t,
                                       eKind == eScanAll ? 0.0f : (float)t);
  }
  case DataBlock::FORMAT_R64:
    return ScanValues<double, eKind>(pOutput, (const double *)pSamples, nCount, (double)rCompared,
                                     eKind == eScanAll ? 0.0f : rCompared);
  case DataBlock::FORMAT_U64: {
    const uint64_t t = RoundU64(rCompared);
    return ScanValues<uint64_t, eKind>(pOutput, (const uint64_t *)pSamples, nCount, t,
                                       eKind == eScanAll ? 0.0f : (float)t);
  }
  default:
    OZM_ERROR(OZMDATABLOCK_SRC, "Unkown format");
  }
}

} // namespace

bool OzmDataBlock_ScanBitRange(float *pOutput, const uint8_t *pBits, int64_t nCount)
{
  const int64_t nBytes = nCount > 0 ? (nCount + 7) / 8 : 0;
  if (nBytes == 0) {
    pOutput[0] = pOutput[1] = 0.0f;
    return false;
  }
  const uint8_t uReference = (pBits[0] & 1) ? 0xFF : 0x00;
  unsigned uDiffer = 0;
#pragma omp simd reduction(| : uDiffer)
  for (int64_t i = 0; i < nBytes; ++i)
    uDiffer |= (unsigned)(pBits[i] ^ uReference);
  if (uDiffer) {
    pOutput[0] = 0.0f;
    pOutput[1] = 1.0f;
  } else {
    pOutput[0] = pOutput[1] = uReference ? 1.0f : 0.0f;
  }
  return false;
}

void OzmDataBlock_ScanValueRange(float *pOutput, const float *pValueRange, float rNoValue,
                                 const void *pSamples, int32_t eFormat, int64_t nCount)
{
  Scan<eScanAll>(pOutput, pValueRange, rNoValue, pSamples, eFormat, nCount);
}

bool OzmDataBlock_ScanValueRangeExcluding(float *pOutput, const float *pValueRange, float rNoValue,
                                          const void *pSamples, int32_t eFormat, int64_t nCount)
{
  return Scan<eScanExcluding>(pOutput, pValueRange, rNoValue, pSamples, eFormat, nCount);
}

bool OzmDataBlock_ScanValueRangeAboveMinimum(float *pOutput, const float *pValueRange, float rNoValue,
                                             const void *pSamples, int32_t eFormat, int64_t nCount)
{
  return Scan<eScanAboveMinimum>(pOutput, pValueRange, rNoValue, pSamples, eFormat, nCount);
}
