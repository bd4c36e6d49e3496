#include "0_BasicTypes/OzmDataBlock/OzmDataBlockMinMax.h"

#include "2_Misc/OzmMem.h"

#include <cfloat>
#include <memory>

namespace {

template <typename Value_t> struct Entry_s;
template <> struct Entry_s<uint8_t>
{
  using Flag_t = uint8_t;
  static constexpr uint8_t c_tLargest = 0xFF, c_tSmallest = 0;
};
template <> struct Entry_s<uint16_t>
{
  using Flag_t = uint16_t;
  static constexpr uint16_t c_tLargest = 0xFFFF, c_tSmallest = 0;
};
template <> struct Entry_s<float>
{
  using Flag_t = uint32_t;
  static constexpr float c_tLargest = FLT_MAX, c_tSmallest = -FLT_MAX;
};

struct HeapDeleter_s
{
  void operator()(void *p) const { OzmMem_FreeFn(p); }
};

} // namespace

int64_t OzmDataBlock_MinMaxCubeEntryCount(const int32_t anCube[3])
{
  int64_t n[3] = {anCube[0], anCube[1], anCube[2]};
  if (n[0] <= 0 || n[1] <= 0 || n[2] <= 0) return 0;
  int64_t nTotal = n[0] * n[1] * n[2];
  while (n[0] * n[1] * n[2] > 1) {
    for (int64_t &r : n)
      r = (r + 1) / 2;
    nTotal += n[0] * n[1] * n[2];
  }
  return nTotal;
}

template <typename Value_t, bool isExcludeAtOrBelow>
void OzmDataBlock_MinMaxCube(void *pMinimum, void *pMaximum, void *pFlags, const Value_t *pData,
                             const Value_t *pSecondInput, const void *pFlagInput, float rValue,
                             const int32_t anPitch[3], const int32_t anCube[3], const int32_t anBrick[3])
{
  using Flag_t = typename Entry_s<Value_t>::Flag_t;
  constexpr Value_t tLargest = Entry_s<Value_t>::c_tLargest, tSmallest = Entry_s<Value_t>::c_tSmallest;
  constexpr Flag_t fAll = (Flag_t) ~(Flag_t)0;
  const int64_t cx = anCube[0], cy = anCube[1], cz = anCube[2];
  const int64_t bx = anBrick[0], by = anBrick[1], bz = anBrick[2];
  if (cx <= 0 || cy <= 0 || cz <= 0 || bx <= 0 || by <= 0 || bz <= 0) return;
  const int64_t px = anPitch[0], py = anPitch[1], pz = anPitch[2];
  Value_t *pMin = (Value_t *)pMinimum, *pMax = (Value_t *)pMaximum;
  Flag_t *pFlag = (Flag_t *)pFlags;
  const Flag_t *pFlagIn = (const Flag_t *)pFlagInput;

  // Level 0: a row of bricks at a time. Per-column accumulators take one sample row after the other (no
  // dependency between columns, so the compiler vectorises them); then each brick folds its columns.
  const int64_t nRow = cx * bx;
  std::unique_ptr<void, HeapDeleter_s> pScratch(
      OzmMem_MallocFn((uint64_t)nRow * (2 * sizeof(Value_t) + sizeof(Flag_t))));
  Value_t *__restrict aMin = (Value_t *)pScratch.get();
  Value_t *__restrict aMax = aMin + nRow;
  Flag_t *__restrict aFlag = (Flag_t *)(aMax + nRow);
  for (int64_t nBrickZ = 0; nBrickZ < cz; ++nBrickZ)
    for (int64_t nBrickY = 0; nBrickY < cy; ++nBrickY) {
      for (int64_t x = 0; x < nRow; ++x) {
        aMin[x] = tLargest;
        aMax[x] = tSmallest;
        aFlag[x] = 0;
      }
      for (int64_t z = nBrickZ * bz; z < (nBrickZ + 1) * bz; ++z)
        for (int64_t y = nBrickY * by; y < (nBrickY + 1) * by; ++y) {
          const int64_t nOffset = z * pz + y * py;
          if (!pFlagIn) {
            const Value_t *__restrict pIn = pData + nOffset;
#pragma omp simd
            for (int64_t x = 0; x < nRow; ++x) {
              const Value_t v = pIn[x * px];
              const bool isOut = OzmDataBlock_IsExcluded<Value_t, isExcludeAtOrBelow>(v, rValue);
              aMin[x] = (!isOut & (v < aMin[x])) ? v : aMin[x];
              aMax[x] = (!isOut & (v > aMax[x])) ? v : aMax[x];
              aFlag[x] |= isOut ? fAll : (Flag_t)0;
            }
          } else {
            const Value_t *__restrict pInMin = pData + nOffset;
            const Value_t *__restrict pInMax = pSecondInput + nOffset;
            const Flag_t *__restrict pInFlag = pFlagIn + nOffset;
#pragma omp simd
            for (int64_t x = 0; x < nRow; ++x) {
              const Value_t vMin = pInMin[x * px], vMax = pInMax[x * px];
              aMin[x] = vMin < aMin[x] ? vMin : aMin[x];
              aMax[x] = vMax > aMax[x] ? vMax : aMax[x];
              aFlag[x] |= pInFlag[x * px];
            }
          }
        }
      for (int64_t nBrickX = 0; nBrickX < cx; ++nBrickX) {
        Value_t tMin = tLargest, tMax = tSmallest;
        Flag_t fFlag = 0;
        for (int64_t x = nBrickX * bx; x < (nBrickX + 1) * bx; ++x) {
          tMin = aMin[x] < tMin ? aMin[x] : tMin;
          tMax = aMax[x] > tMax ? aMax[x] : tMax;
          fFlag |= aFlag[x];
        }
        const int64_t nEntry = (nBrickZ * cy + nBrickY) * cx + nBrickX;
        pMin[nEntry] = tMin;
        pMax[nEntry] = tMax;
        pFlag[nEntry] = fFlag;
      }
    }

  // Coarser levels from the level below.
  int64_t n[3] = {cx, cy, cz}, nBelow = 0;
  while (n[0] * n[1] * n[2] > 1) {
    const int64_t m[3] = {(n[0] + 1) / 2, (n[1] + 1) / 2, (n[2] + 1) / 2};
    const int64_t nLevel = nBelow + n[0] * n[1] * n[2];
    for (int64_t z = 0; z < m[2]; ++z)
      for (int64_t y = 0; y < m[1]; ++y)
        for (int64_t x = 0; x < m[0]; ++x) {
          Value_t tMin = tLargest, tMax = tSmallest;
          Flag_t fFlag = 0;
          for (int64_t k = 2 * z; k < 2 * z + 2 && k < n[2]; ++k)
            for (int64_t j = 2 * y; j < 2 * y + 2 && j < n[1]; ++j)
              for (int64_t i = 2 * x; i < 2 * x + 2 && i < n[0]; ++i) {
                const int64_t e = nBelow + (k * n[1] + j) * n[0] + i;
                tMin = pMin[e] < tMin ? pMin[e] : tMin;
                tMax = pMax[e] > tMax ? pMax[e] : tMax;
                fFlag |= pFlag[e];
              }
          const int64_t e = nLevel + (z * m[1] + y) * m[0] + x;
          pMin[e] = tMin;
          pMax[e] = tMax;
          pFlag[e] = fFlag;
        }
    nBelow = nLevel;
    for (int i = 0; i < 3; ++i)
      n[i] = m[i];
  }
}

namespace {

template <bool isExcludeAtOrBelow>
void Dispatch(void *pMinimum, void *pMaximum, void *pFlags, const void *pData, const void *pSecondInput,
              const void *pFlagInput, float rValue, int32_t nBytesPerValue, const int32_t anPitch[3],
              const int32_t anCube[3], const int32_t anBrick[3])
{
  switch (nBytesPerValue) {
  case 1:
    OzmDataBlock_MinMaxCube<uint8_t, isExcludeAtOrBelow>(pMinimum, pMaximum, pFlags, (const uint8_t *)pData,
                                                         (const uint8_t *)pSecondInput, pFlagInput, rValue,
                                                         anPitch, anCube, anBrick);
    break;
  case 2:
    OzmDataBlock_MinMaxCube<uint16_t, isExcludeAtOrBelow>(pMinimum, pMaximum, pFlags, (const uint16_t *)pData,
                                                          (const uint16_t *)pSecondInput, pFlagInput, rValue,
                                                          anPitch, anCube, anBrick);
    break;
  case 4:
    OzmDataBlock_MinMaxCube<float, isExcludeAtOrBelow>(pMinimum, pMaximum, pFlags, (const float *)pData,
                                                       (const float *)pSecondInput, pFlagInput, rValue,
                                                       anPitch, anCube, anBrick);
    break;
  default:
    break;
  }
}

} // namespace

void OzmDataBlock_MinMaxCubeExcludingBelow(void *pMinimum, void *pMaximum, void *pFlags, const void *pData,
                                           const void *pSecondInput, const void *pFlagInput, float rValue,
                                           int32_t nBytesPerValue, const int32_t anPitch[3],
                                           const int32_t anCube[3], const int32_t anBrick[3])
{
  Dispatch<true>(pMinimum, pMaximum, pFlags, pData, pSecondInput, pFlagInput, rValue, nBytesPerValue, anPitch,
                 anCube, anBrick);
}

void OzmDataBlock_MinMaxCubeExcludingNoValue(void *pMinimum, void *pMaximum, void *pFlags, const void *pData,
                                             const void *pSecondInput, const void *pFlagInput, float rValue,
                                             int32_t nBytesPerValue, const int32_t anPitch[3],
                                             const int32_t anCube[3], const int32_t anBrick[3])
{
  Dispatch<false>(pMinimum, pMaximum, pFlags, pData, pSecondInput, pFlagInput, rValue, nBytesPerValue,
                  anPitch, anCube, anBrick);
}

#define OZM_MINMAX_INSTANTIATE(type, rule)                                                                   \
  template void OzmDataBlock_MinMaxCube<type, rule>(void *, void *, void *, const type *, const type *,      \
                                                    const void *, float, const int32_t[3], const int32_t[3], \
                                                    const int32_t[3]);
OZM_MINMAX_INSTANTIATE(uint8_t, false)
OZM_MINMAX_INSTANTIATE(uint8_t, true)
OZM_MINMAX_INSTANTIATE(uint16_t, false)
OZM_MINMAX_INSTANTIATE(uint16_t, true)
OZM_MINMAX_INSTANTIATE(float, false)
OZM_MINMAX_INSTANTIATE(float, true)
