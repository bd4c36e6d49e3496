// OzmDataBlock_c (OzmDataBlock.h): operations on the values of a whole block: value range, clamping, range
// tests, difference statistics, subtraction and min/max pyramids. Each runs in device memory through the
// CUDA plug-in when the block lives there, else in CPU memory.

#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"

#include "0_BasicTypes/OzmDataBlock/OzmDataBlockMinMax.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlockUnitTable.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlockValueRange.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"
#include "2_Misc/OzmProcessing.h"

#include <cmath>
#include <cstring>
#include <memory>

#define OZMDATABLOCK_SRC "0_BasicTypes\\OzmDataBlock"

namespace {

OzmCUDAInterface &CUDA()
{
  OzmCUDAInterface *pCUDA = OzmProcessing_c::GetCUDAInterface();
  OZM_ASSERT(pCUDA, OZMDATABLOCK_SRC);
  return *pCUDA;
}

OzmCUDAStream_t StreamFor(OzmDataBlock_c *pBlock)
{
  OzmCUDAStream_t pStream = pBlock->GetCUDAStream();
  return pStream ? pStream : OzmProcessing_c::GetNextCUDAStream(OzmProcessing_c::GetCurrentProcessingUnit());
}

template <bool isKeepNoValue>
void ClampSamples(float *p, int64_t n, float rMinimum, float rMaximum, float rNoValue)
{
#pragma omp simd
  for (int64_t i = 0; i < n; ++i) {
    const float v = p[i];
    float c = !(v <= rMaximum) ? rMaximum : v; // NaN becomes the maximum
    c = !(c >= rMinimum) ? rMinimum : c;
    if constexpr (isKeepNoValue) c = v == rNoValue ? v : c;
    p[i] = c;
  }
}

template <bool isIgnoreNoValue>
bool IsRowOutside(const float *p, int64_t n, float rMinimum, float rMaximum, float rNoValue)
{
  bool isOutside = false;
#pragma omp simd reduction(| : isOutside)
  for (int64_t i = 0; i < n; ++i) {
    const float v = p[i];
    bool isOut = !(rMinimum <= v) | !(v <= rMaximum); // NaN counts as outside
    if constexpr (isIgnoreNoValue) isOut &= v != rNoValue;
    isOutside |= isOut;
  }
  return isOutside;
}

struct HeapDeleter_s
{
  void operator()(void *p) const { OzmMem_FreeFn(p); }
};

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Value range

void OzmDataBlock_c::GetValueRange(float &rMinimum, float &rMaximum)
{
  const float aRange[2] = {rMinimum, rMaximum};
  const void *pData = GetReadBuffer(m_eFormat);
  float aOut[2];
  const int64_t nCount =
      m_eFormat == FORMAT_1BIT ? 8 * GetAllocatedByteSize() : m_nComponents * GetAllocatedElementCount();
  OzmDataBlock_ScanValueRange(aOut, aRange, 0.0f, pData, m_eFormat, nCount);
  rMinimum = aOut[0];
  rMaximum = aOut[1];
}

bool OzmDataBlock_c::GetValueRangeExcluding(float &rMinimum, float &rMaximum, float rNoValue)
{
  const float aRange[2] = {rMinimum, rMaximum};
  const void *pData = GetReadBuffer(m_eFormat);
  float aOut[2];
  const int64_t nCount =
      m_eFormat == FORMAT_1BIT ? 8 * GetAllocatedByteSize() : m_nComponents * GetAllocatedElementCount();
  const bool isFound = OzmDataBlock_ScanValueRangeExcluding(aOut, aRange, rNoValue, pData, m_eFormat, nCount);
  rMinimum = aOut[0];
  rMaximum = aOut[1];
  return isFound;
}

bool OzmDataBlock_c::GetValueRangeAboveMinimum(float *pRange)
{
  const float aRange[2] = {pRange[0], pRange[1]};
  const void *pData = GetReadBuffer(m_eFormat);
  const int64_t nCount =
      m_eFormat == FORMAT_1BIT ? 8 * GetAllocatedByteSize() : m_nComponents * GetAllocatedElementCount();
  return OzmDataBlock_ScanValueRangeAboveMinimum(pRange, aRange, 0.0f, pData, m_eFormat, nCount);
}

// ---------------------------------------------------------------------------------------------------------------
// Clamping and range tests (R32 only)

void OzmDataBlock_c::Clamp(const float *pRange)
{
  if (m_eFormat != FORMAT_R32) return;
  const int64_t nCount = m_nComponents * GetAllocatedElementCount();
  if (m_eResidence == MEMORY_CUDA && OzmProcessing_c::IsCUDAAvailable()) {
    const OzmCUDAStream_t pStream = m_pStream;
    float *pDevice = (float *)AccessCUDA(false, false, pStream);
    int32_t anPitch[4];
    GetPitch(anPitch[0], anPitch[1], anPitch[2], anPitch[3]);
    CUDA().DataBlockClamp(pDevice, pRange[0], pRange[1], 1, nCount, anPitch, pStream);
    return;
  }
  ClampSamples<false>((float *)AccessCPU(false, false), nCount, pRange[0], pRange[1], 0.0f);
}

void OzmDataBlock_c::ClampKeepingNoValue(const float *pRange, float rNoValue)
{
  if (m_eFormat != FORMAT_R32) return;
  const int64_t nCount = m_nComponents * GetAllocatedElementCount();
  if (m_eResidence == MEMORY_CUDA && OzmProcessing_c::IsCUDAAvailable()) {
    const OzmCUDAStream_t pStream = m_pStream;
    float *pDevice = (float *)AccessCUDA(false, false, pStream);
    int32_t anPitch[4];
    GetPitch(anPitch[0], anPitch[1], anPitch[2], anPitch[3]);
    CUDA().DataBlockClampKeepingNoValue(pDevice, pRange[0], pRange[1], rNoValue, 1, nCount, anPitch, pStream);
    return;
  }
  ClampSamples<true>((float *)AccessCPU(false, false), nCount, pRange[0], pRange[1], rNoValue);
}

namespace {

// Rows of the sizes (not the margin); the outermost dimension runs in parallel, each worker keeping its own
// answer, which the reduction combines.
template <bool isIgnoreNoValue>
bool IsOutsideOnCPU(const float *pData, int32_t nDimensionality, const int64_t anSize[4],
                    const int64_t anPitch[4], int32_t nComponents, const float *pRange, float rNoValue)
{
  const int64_t nRow = anSize[0] * nComponents;
  if (nDimensionality == 1) return IsRowOutside<isIgnoreNoValue>(pData, nRow, pRange[0], pRange[1], rNoValue);
  if (nDimensionality < 1 || nDimensionality > 4) return false;
  const int nOuter = nDimensionality - 1;
  bool isOutside = false;
#pragma omp parallel for num_threads(2) schedule(dynamic, 1) reduction(|| : isOutside)
  for (int64_t o = 0; o < anSize[nOuter]; ++o) {
    bool isHit = false;
    // Every row below this outermost index.
    int64_t anIndex[3] = {0, 0, 0};
    const int64_t nInner = nOuter >= 2 ? anSize[1] * (nOuter >= 3 ? anSize[2] : 1) : 1;
    for (int64_t r = 0; r < nInner && !isHit; ++r) {
      anIndex[1] = nOuter >= 2 ? r % anSize[1] : 0;
      anIndex[2] = nOuter >= 3 ? r / anSize[1] : 0;
      const int64_t nOffset = o * anPitch[nOuter] + (nOuter >= 2 ? anIndex[1] * anPitch[1] : 0) +
                              (nOuter >= 3 ? anIndex[2] * anPitch[2] : 0);
      isHit =
          IsRowOutside<isIgnoreNoValue>(pData + nOffset * nComponents, nRow, pRange[0], pRange[1], rNoValue);
    }
    isOutside = isOutside || isHit;
  }
  return isOutside;
}

} // namespace

bool OzmDataBlock_c::HasValuesOutsideRange(const float *pRange, int32_t eMemory)
{
  if (m_eFormat != FORMAT_R32) return false;
  if (eMemory == MEMORY_NONE) eMemory = m_eResidence;
  if (eMemory == MEMORY_CUDA && OzmProcessing_c::IsCUDAAvailable()) {
    const float *pDevice = (const float *)AccessCUDA(false, false, m_pStream);
    int32_t anSize[4], anPitch[4];
    GetSize(anSize[0], anSize[1], anSize[2], anSize[3]);
    GetPitch(anPitch[0], anPitch[1], anPitch[2], anPitch[3]);
    return CUDA().DataBlockHasValuesOutsideRange(pDevice, pRange[0], pRange[1], m_nDimensionality, anSize,
                                                 anPitch, m_pStream);
  }
  return IsOutsideOnCPU<false>((const float *)AccessCPU(false, false), m_nDimensionality, m_anSize, m_anPitch,
                               m_nComponents, pRange, 0.0f);
}

bool OzmDataBlock_c::HasValuesOutsideRangeIgnoringNoValue(const float *pRange, int32_t eMemory,
                                                          float rNoValue)
{
  if (m_eFormat != FORMAT_R32) return false;
  if (eMemory == MEMORY_NONE) eMemory = m_eResidence;
  if (eMemory == MEMORY_CUDA && OzmProcessing_c::IsCUDAAvailable()) {
    const float *pDevice = (const float *)AccessCUDA(false, false, m_pStream);
    int32_t anSize[4], anPitch[4];
    GetSize(anSize[0], anSize[1], anSize[2], anSize[3]);
    GetPitch(anPitch[0], anPitch[1], anPitch[2], anPitch[3]);
    return CUDA().DataBlockHasValuesOutsideRangeIgnoringNoValue(
        pDevice, pRange[0], pRange[1], rNoValue, m_nDimensionality, anSize, anPitch, m_pStream);
  }
  return IsOutsideOnCPU<true>((const float *)AccessCPU(false, false), m_nDimensionality, m_anSize, m_anPitch,
                              m_nComponents, pRange, rNoValue);
}

// ---------------------------------------------------------------------------------------------------------------
// Differences

namespace {

// The difference of element i of A and B as a double (codes normalised).
template <typename Operation_t>
void ForEachDifference(OzmDataBlock_c *pA, const uint8_t *pDataA, const uint8_t *pDataB, OzmDataBlock_c *pB,
                       Operation_t fnOperation)
{
  const int64_t nComponents = pA->GetComponentCount();
  for (int64_t z = 0; z < pA->GetSize64(2); ++z)
    for (int64_t y = 0; y < pA->GetSize64(1); ++y) {
      const int64_t nA = (z * pA->GetPitch64(2) + y * pA->GetPitch64(1)) * nComponents;
      const int64_t nB = (z * pB->GetPitch64(2) + y * pB->GetPitch64(1)) * nComponents;
      for (int64_t x = 0; x < pA->GetSize64(0) * nComponents; ++x) {
        double h;
        switch (pA->GetFormat()) {
        case OzmDataBlock_c::FORMAT_R32:
          h = (double)(((const float *)pDataA)[nA + x] - ((const float *)pDataB)[nB + x]);
          break;
        case OzmDataBlock_c::FORMAT_U16:
          h = ((int)((const uint16_t *)pDataA)[nA + x] - (int)((const uint16_t *)pDataB)[nB + x]) / 65535.0;
          break;
        default: // FORMAT_U8
          h = ((int)pDataA[nA + x] - (int)pDataB[nB + x]) / 255.0;
          break;
        }
        fnOperation(h);
      }
    }
}

void RequireSameLayout(OzmDataBlock_c *pA, OzmDataBlock_c *pB)
{
  const OzmDataBlock_c::Format e = pA->GetFormat();
  if ((e != OzmDataBlock_c::FORMAT_R32 && e != OzmDataBlock_c::FORMAT_U16 &&
       e != OzmDataBlock_c::FORMAT_U8) ||
      pB->GetFormat() != e || pB->GetComponentCount() != pA->GetComponentCount())
    OZM_ERROR(OZMDATABLOCK_SRC, "Illegal datablock format!");
  for (int i = 0; i < 3; ++i)
    OZM_ASSERT(pB->GetSize64(i) == pA->GetSize64(i), OZMDATABLOCK_SRC);
}

} // namespace

// Each block is read at its own pitches, so blocks of the same sizes but different homes compare too.
double OzmDataBlock_c::ComputeDifferenceStatistics(double &rSumAbsolute, double &rMaximumAbsolute,
                                                   double &rSumSquaredDeviation, OzmDataBlock_c *pA,
                                                   OzmDataBlock_c *pB)
{
  RequireSameLayout(pA, pB);
  const uint8_t *pDataB = (const uint8_t *)pB->AccessCPU(true, false);
  const uint8_t *pDataA = (const uint8_t *)pA->AccessCPU(true, false);
  double rSum = 0.0, rMax = 0.0, rSquares = 0.0;
  int64_t n = 0;
  ForEachDifference(pA, pDataA, pDataB, pB, [&](double h) {
    const double a = std::fabs(h);
    rSum += a;
    rMax = a > rMax ? a : rMax;
    rSquares += h * h;
    ++n;
  });
  const double rMean = n > 0 ? rSum / (double)n : 0.0;
  double rDeviation = 0.0;
  ForEachDifference(pA, pDataA, pDataB, pB, [&](double h) {
    const double d = rMean - std::fabs(h);
    rDeviation += d * d;
  });
  rSumAbsolute = rSum;
  rMaximumAbsolute = rMax;
  rSumSquaredDeviation = rDeviation;
  return rSquares;
}

void OzmDataBlock_c::SubtractFrom(OzmDataBlock_c *pOther)
{
  RequireSameLayout(this, pOther);
  const uint8_t *pFrom = (const uint8_t *)pOther->AccessCPU(true, false);
  uint8_t *pTo = (uint8_t *)AccessCPU(true, false);
  m_isEdgesValid = false;
  for (int64_t w = 0; w < m_anSize[3]; ++w)
    for (int64_t z = 0; z < m_anSize[2]; ++z)
      for (int64_t y = 0; y < m_anSize[1]; ++y) {
        const int64_t nThis = (w * m_anPitch[3] + z * m_anPitch[2] + y * m_anPitch[1]) * m_nComponents;
        const int64_t nOther =
            (w * pOther->m_anPitch[3] + z * pOther->m_anPitch[2] + y * pOther->m_anPitch[1]) * m_nComponents;
        const int64_t nRow = m_anSize[0] * m_nComponents;
        if (m_eFormat == FORMAT_R32) {
          float *p = (float *)pTo + nThis;
          const float *q = (const float *)pFrom + nOther;
          for (int64_t x = 0; x < nRow; ++x)
            p[x] -= q[x];
        } else if (m_eFormat == FORMAT_U16) {
          uint16_t *p = (uint16_t *)pTo + nThis;
          const uint16_t *q = (const uint16_t *)pFrom + nOther;
          for (int64_t x = 0; x < nRow; ++x) {
            const int32_t d = (int32_t)p[x] - (int32_t)q[x];
            p[x] = (uint16_t)(d < -32768 ? 0 : d < 32768 ? d + 32768 : 65535);
          }
        } else {
          uint8_t *p = pTo + nThis;
          const uint8_t *q = pFrom + nOther;
          for (int64_t x = 0; x < nRow; ++x) {
            const int32_t d = (int32_t)p[x] - (int32_t)q[x];
            p[x] = (uint8_t)(d < -128 ? 0 : d < 128 ? d + 128 : 255);
          }
        }
      }
}

// ---------------------------------------------------------------------------------------------------------------
// Min/max pyramids

void OzmDataBlock_c::BuildMinMaxCube(void *pMinimum, void *pMaximum, void *pFlags, float rValue,
                                     bool isExcludeAtOrBelow, const int32_t anBrick[3])
{
  const int32_t nValueSize = m_eFormat == FORMAT_U8    ? 1
                             : m_eFormat == FORMAT_U16 ? 2
                             : m_eFormat == FORMAT_R32 ? 4
                                                       : 0;
  if (nValueSize == 0) return;
  int32_t anCube[3], anBrickNow[3] = {anBrick[0], anBrick[1], anBrick[2]};
  for (int i = 0; i < 3; ++i) {
    OZM_ASSERT(anBrick[i] > 0, OZMDATABLOCK_SRC);
    anCube[i] = (int32_t)(m_anAllocatedSize[i] / anBrick[i]);
  }
  auto *fnPyramid =
      isExcludeAtOrBelow ? &OzmDataBlock_MinMaxCubeExcludingBelow : &OzmDataBlock_MinMaxCubeExcludingNoValue;
  // Sample pitches in values.
  const int32_t anSamplePitch[3] = {m_nComponents, (int32_t)(m_anPitch[1] * m_nComponents),
                                    (int32_t)(m_anPitch[2] * m_nComponents)};

  if (m_eResidence == MEMORY_CUDA && OzmProcessing_c::IsCUDAAvailable()) {
    const bool wasPinned = m_isPinned;
    const OzmCUDAStream_t pStream = StreamFor(this);
    const uint8_t *pDevice = (const uint8_t *)AccessCUDA(false, false, pStream);
    OzmCUDAInterface &rCUDA = CUDA();
    int64_t nBrickElements = (int64_t)anBrick[0] * anBrick[1] * anBrick[2];
    int32_t anFactor[3];
    const auto fnFactors = [&] {
      bool isAny = false;
      for (int i = 0; i < 3; ++i) {
        anFactor[i] = anBrickNow[i] >= 2 && anBrickNow[i] % 2 == 0 ? 2 : 1;
        isAny |= anFactor[i] == 2;
      }
      return isAny;
    };
    if (nBrickElements >= 2048 && fnFactors()) {
      // Device halvings while the brick is large, into three arrays holding every reduced level.
      int32_t anSize[3] = {anCube[0] * anBrick[0], anCube[1] * anBrick[1], anCube[2] * anBrick[2]};
      int64_t nTotal = 0;
      {
        int32_t anS[3] = {anSize[0], anSize[1], anSize[2]},
                anB[3] = {anBrickNow[0], anBrickNow[1], anBrickNow[2]};
        int64_t nElements = nBrickElements;
        int32_t anF[3];
        while (nElements >= 2048) {
          bool isAny = false;
          for (int i = 0; i < 3; ++i) {
            anF[i] = anB[i] >= 2 && anB[i] % 2 == 0 ? 2 : 1;
            isAny |= anF[i] == 2;
          }
          if (!isAny) break;
          for (int i = 0; i < 3; ++i) {
            anS[i] /= anF[i];
            anB[i] /= anF[i];
          }
          nElements = (int64_t)anB[0] * anB[1] * anB[2];
          nTotal += (int64_t)anS[0] * anS[1] * anS[2];
        }
      }
      OzmCUDABuffer aArrays[3];
      for (OzmCUDABuffer &rArray : aArrays) {
        rArray = m_pTable->AllocateCUDAMemory(nTotal * nValueSize > 0 ? nTotal * nValueSize : 1);
        if (!rArray.pDevice) OZM_ERROR(OZMDATABLOCK_SRC, "Could not allocate CUDA memory");
        rArray.WaitForUse(pStream);
      }
      const void *pMinIn = pDevice, *pMaxIn = pDevice, *pFlagIn = nullptr;
      int32_t anPitch[3] = {anSamplePitch[0], anSamplePitch[1], anSamplePitch[2]};
      int64_t nOffset = 0, nLastOffset = 0;
      while (nBrickElements >= 2048 && fnFactors()) {
        uint8_t *pMin = (uint8_t *)aArrays[0].pDevice + nOffset * nValueSize;
        uint8_t *pMax = (uint8_t *)aArrays[1].pDevice + nOffset * nValueSize;
        uint8_t *pFlag = (uint8_t *)aArrays[2].pDevice + nOffset * nValueSize;
        rCUDA.DataBlockMinMaxReduce(pMin, pMax, pFlag, pMinIn, pMaxIn, pFlagIn, nValueSize, rValue,
                                    isExcludeAtOrBelow, anSize, anPitch, anFactor, pStream);
        for (int i = 0; i < 3; ++i) {
          anSize[i] /= anFactor[i];
          anBrickNow[i] /= anFactor[i];
        }
        anPitch[0] = 1, anPitch[1] = anSize[0], anPitch[2] = anSize[0] * anSize[1];
        pMinIn = pMin, pMaxIn = pMax, pFlagIn = pFlag;
        nLastOffset = nOffset;
        nOffset += (int64_t)anSize[0] * anSize[1] * anSize[2];
        nBrickElements = (int64_t)anBrickNow[0] * anBrickNow[1] * anBrickNow[2];
      }
      rCUDA.StreamSynchronize(pStream);
      std::unique_ptr<uint8_t, HeapDeleter_s> pHost(
          (uint8_t *)OzmMem_MallocFn((uint64_t)(3 * nTotal * nValueSize)));
      for (int a = 0; a < 3; ++a)
        rCUDA.MemcpyDeviceToHost(pHost.get() + a * nTotal * nValueSize, aArrays[a].pDevice,
                                 (size_t)(nTotal * nValueSize));
      for (OzmCUDABuffer &rArray : aArrays)
        OzmProcessing_c::ReleaseCUDABuffer(rArray);
      const uint8_t *pLevel = pHost.get() + nLastOffset * nValueSize;
      const int32_t anReducedPitch[3] = {1, anSize[0], anSize[0] * anSize[1]};
      fnPyramid(pMinimum, pMaximum, pFlags, pLevel, pLevel + nTotal * nValueSize,
                pLevel + 2 * nTotal * nValueSize, rValue, nValueSize, anReducedPitch, anCube, anBrickNow);
    } else {
      // Small bricks: the whole block comes over as it is.
      const int64_t nBytes = GetAllocatedByteSize();
      std::unique_ptr<uint8_t, HeapDeleter_s> pHost((uint8_t *)OzmMem_MallocFn((uint64_t)nBytes));
      rCUDA.StreamSynchronize(pStream);
      rCUDA.MemcpyDeviceToHost(pHost.get(), pDevice, (size_t)nBytes);
      fnPyramid(pMinimum, pMaximum, pFlags, pHost.get(), nullptr, nullptr, rValue, nValueSize, anSamplePitch,
                anCube, anBrick);
    }
    if (!wasPinned && m_isPinned) Unpin();
    return;
  }
  const void *pData = AccessCPU(m_eResidence != MEMORY_NONE, false);
  fnPyramid(pMinimum, pMaximum, pFlags, pData, nullptr, nullptr, rValue, nValueSize, anSamplePitch, anCube,
            anBrick);
}
