#pragma once
// The host-memory CUDA double with a device of limited memory and the data block kernels. Device memory
// is one host arena handed out first-fit, so neighbouring allocations have neighbouring addresses and
// freed runs can be reused, as on a device; the kernels run on the host at once (streams are in order).

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "0_BasicTypes/OzmDataBlock/OzmDataBlockBorder.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlockCopyStrided.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlockMinMax.h"
#include "0_BasicTypes/OzmDataBlock/OzmVoxelConvert.h"
#include "OzmLib/2_Misc/OzmCUDATestDouble.h"

class OzmDataBlockCUDADouble final : public OzmCUDATestDouble
{
public:
  explicit OzmDataBlockCUDADouble(int64_t nArenaSize) : m_nArenaSize(nArenaSize)
  {
    m_pArena.reset((uint8_t *)std::aligned_alloc(4096, (size_t)nArenaSize));
  }

  void *Malloc(size_t nSize) override
  {
    Record("Malloc " + std::to_string(nSize));
    int64_t nAt = 0;
    for (const auto &[nOffset, nLength] : m_mUsed) {
      if (nOffset - nAt >= (int64_t)nSize) break;
      nAt = nOffset + nLength;
    }
    if (nSize == 0 || nAt + (int64_t)nSize > m_nArenaSize) return nullptr;
    m_mUsed[nAt] = (int64_t)nSize;
    return m_pArena.get() + nAt;
  }
  void Free(void *pDevice) override
  {
    Record("Free");
    m_mUsed.erase((int64_t)((uint8_t *)pDevice - m_pArena.get()));
  }
  int64_t GetUsedBytes() const
  {
    int64_t n = 0;
    for (const auto &r : m_mUsed)
      n += r.second;
    return n;
  }
  bool IsDevice(const void *p) const
  {
    return p >= m_pArena.get() && (const uint8_t *)p < m_pArena.get() + m_nArenaSize;
  }

  void DataBlockExtendEdges(void *pDevice, int32_t nElementSize, int32_t nSizeX, int32_t nSizeY,
                            int32_t nSizeZ, int32_t nAllocatedX, int32_t nAllocatedY, int32_t nAllocatedZ,
                            OzmCUDAStream_t) override
  {
    Record("DataBlockExtendEdges");
    uint8_t *p = (uint8_t *)pDevice;
    const int64_t nRow = (int64_t)nAllocatedX * nElementSize, nSlice = nRow * nAllocatedY;
    for (int64_t z = 0; z < nSizeZ; ++z)
      for (int64_t y = 0; y < nSizeY; ++y)
        for (int64_t x = nSizeX; x < nAllocatedX; ++x)
          memcpy(p + z * nSlice + y * nRow + x * nElementSize,
                 p + z * nSlice + y * nRow + (nSizeX - 1) * nElementSize, nElementSize);
    for (int64_t z = 0; z < nSizeZ; ++z)
      for (int64_t y = nSizeY; y < nAllocatedY; ++y)
        memcpy(p + z * nSlice + y * nRow, p + z * nSlice + (nSizeY - 1) * nRow, nRow);
    for (int64_t z = nSizeZ; z < nAllocatedZ; ++z)
      memcpy(p + z * nSlice, p + (nSizeZ - 1) * nSlice, nSlice);
  }
  void DataBlockCopyBox(void *pDestination, const void *pSource, int32_t nElementSize,
                        const int32_t anDestination[4], const int32_t anSource[4], const int32_t anCounts[4],
                        OzmCUDAStream_t) override
  {
    Record("DataBlockCopyBox");
    const int64_t anD[4] = {anDestination[0], anDestination[1], anDestination[2], anDestination[3]};
    const int64_t anS[4] = {anSource[0], anSource[1], anSource[2], anSource[3]};
    switch (nElementSize) {
    case 1:
      OzmDataBlock_CopyStrided((uint8_t *)pDestination, (const uint8_t *)pSource, anD, anS, anCounts);
      break;
    case 2:
      OzmDataBlock_CopyStrided((uint16_t *)pDestination, (const uint16_t *)pSource, anD, anS, anCounts);
      break;
    case 4:
      OzmDataBlock_CopyStrided((uint32_t *)pDestination, (const uint32_t *)pSource, anD, anS, anCounts);
      break;
    default:
      OzmDataBlock_CopyStrided((uint64_t *)pDestination, (const uint64_t *)pSource, anD, anS, anCounts);
      break;
    }
  }
  void DataBlockFillBorder(void *pDevice, int32_t nElementSize, int32_t eMode, const int32_t anPitch[4],
                           const int32_t anStart[4], const int32_t anCount[4], const int32_t anValid[4],
                           OzmCUDAStream_t) override
  {
    Record("DataBlockFillBorder");
    const int64_t anP[4] = {anPitch[0], anPitch[1], anPitch[2], anPitch[3]};
    if (nElementSize == 1) OzmDataBlock_FillBorderBox<1>(pDevice, 0, anP, eMode, anStart, anCount, anValid);
    if (nElementSize == 2) OzmDataBlock_FillBorderBox<2>(pDevice, 0, anP, eMode, anStart, anCount, anValid);
    if (nElementSize == 4) OzmDataBlock_FillBorderBox<4>(pDevice, 0, anP, eMode, anStart, anCount, anValid);
  }
  void DataBlockConvert(void *pDestination, const void *pSource, int32_t eDestination, int32_t eSource,
                        const float *pValueRange, bool isUseNoValue, float rDestinationNoValue,
                        float rSourceNoValue, int64_t nCount, OzmCUDAStream_t) override
  {
    Record("DataBlockConvert");
    OzmVoxelConvert_Convert(pDestination, pSource, (Ozm::KavraLib::DataBlock::Format)eDestination,
                            (Ozm::KavraLib::DataBlock::Format)eSource, pValueRange, isUseNoValue,
                            rDestinationNoValue, rSourceNoValue, nCount);
  }
  void DataBlockClamp(float *p, float rMinimum, float rMaximum, int32_t, int64_t nCount, const int32_t[4],
                      OzmCUDAStream_t) override
  {
    Record("DataBlockClamp");
    for (int64_t i = 0; i < nCount; ++i)
      p[i] = !(p[i] <= rMaximum) ? rMaximum : !(p[i] >= rMinimum) ? rMinimum : p[i];
  }
  void DataBlockClampKeepingNoValue(float *p, float rMinimum, float rMaximum, float rNoValue, int32_t,
                                    int64_t nCount, const int32_t[4], OzmCUDAStream_t) override
  {
    Record("DataBlockClampKeepingNoValue");
    for (int64_t i = 0; i < nCount; ++i)
      if (p[i] != rNoValue) p[i] = !(p[i] <= rMaximum) ? rMaximum : !(p[i] >= rMinimum) ? rMinimum : p[i];
  }
  bool DataBlockHasValuesOutsideRange(const float *p, float rMinimum, float rMaximum, int32_t,
                                      const int32_t anSize[4], const int32_t anPitch[4],
                                      OzmCUDAStream_t) override
  {
    Record("DataBlockHasValuesOutsideRange");
    return IsOutside(p, rMinimum, rMaximum, false, 0.0f, anSize, anPitch);
  }
  bool DataBlockHasValuesOutsideRangeIgnoringNoValue(const float *p, float rMinimum, float rMaximum,
                                                     float rNoValue, int32_t, const int32_t anSize[4],
                                                     const int32_t anPitch[4], OzmCUDAStream_t) override
  {
    Record("DataBlockHasValuesOutsideRangeIgnoringNoValue");
    return IsOutside(p, rMinimum, rMaximum, true, rNoValue, anSize, anPitch);
  }
  void DataBlockMinMaxReduce(void *pMinimum, void *pMaximum, void *pFlags, const void *pMinimumInput,
                             const void *pMaximumInput, const void *pFlagInput, int32_t nValueSize,
                             float rValue, bool isExcludeAtOrBelow, const int32_t anSize[3],
                             const int32_t anPitch[3], const int32_t anFactor[3], OzmCUDAStream_t) override
  {
    Record("DataBlockMinMaxReduce");
    if (nValueSize == 1)
      Reduce<uint8_t, uint8_t>(pMinimum, pMaximum, pFlags, pMinimumInput, pMaximumInput, pFlagInput, rValue,
                               isExcludeAtOrBelow, anSize, anPitch, anFactor);
    else if (nValueSize == 2)
      Reduce<uint16_t, uint16_t>(pMinimum, pMaximum, pFlags, pMinimumInput, pMaximumInput, pFlagInput, rValue,
                                 isExcludeAtOrBelow, anSize, anPitch, anFactor);
    else
      Reduce<float, uint32_t>(pMinimum, pMaximum, pFlags, pMinimumInput, pMaximumInput, pFlagInput, rValue,
                              isExcludeAtOrBelow, anSize, anPitch, anFactor);
  }

private:
  static bool IsOutside(const float *p, float rMinimum, float rMaximum, bool isIgnore, float rNoValue,
                        const int32_t anSize[4], const int32_t anPitch[4])
  {
    for (int64_t w = 0; w < anSize[3]; ++w)
      for (int64_t z = 0; z < anSize[2]; ++z)
        for (int64_t y = 0; y < anSize[1]; ++y)
          for (int64_t x = 0; x < anSize[0]; ++x) {
            const float v = p[x + y * anPitch[1] + z * anPitch[2] + w * anPitch[3]];
            if (isIgnore && v == rNoValue) continue;
            if (!(rMinimum <= v && v <= rMaximum)) return true;
          }
    return false;
  }

  template <typename Value_t, typename Flag_t>
  static void Reduce(void *pMinimum, void *pMaximum, void *pFlags, const void *pMinimumInput,
                     const void *pMaximumInput, const void *pFlagInput, float rValue, bool isBelow,
                     const int32_t anSize[3], const int32_t anPitch[3], const int32_t anFactor[3])
  {
    const int32_t nx = anSize[0] / anFactor[0], ny = anSize[1] / anFactor[1], nz = anSize[2] / anFactor[2];
    for (int32_t z = 0; z < nz; ++z)
      for (int32_t y = 0; y < ny; ++y)
        for (int32_t x = 0; x < nx; ++x) {
          Value_t tMin, tMax;
          if constexpr (sizeof(Value_t) == 4)
            tMin = 3.402823466e38f, tMax = -3.402823466e38f;
          else
            tMin = (Value_t) ~(Value_t)0, tMax = 0;
          Flag_t fFlag = 0;
          for (int32_t k = 0; k < anFactor[2]; ++k)
            for (int32_t j = 0; j < anFactor[1]; ++j)
              for (int32_t i = 0; i < anFactor[0]; ++i) {
                const int64_t e = (int64_t)(x * anFactor[0] + i) * anPitch[0] +
                                  (int64_t)(y * anFactor[1] + j) * anPitch[1] +
                                  (int64_t)(z * anFactor[2] + k) * anPitch[2];
                Value_t vMin = ((const Value_t *)pMinimumInput)[e],
                        vMax = ((const Value_t *)pMaximumInput)[e];
                if (pFlagInput) {
                  fFlag |= ((const Flag_t *)pFlagInput)[e];
                } else {
                  const bool isOut = isBelow ? OzmDataBlock_IsExcluded<Value_t, true>(vMin, rValue)
                                             : OzmDataBlock_IsExcluded<Value_t, false>(vMin, rValue);
                  if (isOut) {
                    fFlag = (Flag_t) ~(Flag_t)0;
                    continue;
                  }
                }
                tMin = vMin < tMin ? vMin : tMin;
                tMax = vMax > tMax ? vMax : tMax;
              }
          const int64_t o = ((int64_t)z * ny + y) * nx + x;
          ((Value_t *)pMinimum)[o] = tMin;
          ((Value_t *)pMaximum)[o] = tMax;
          ((Flag_t *)pFlags)[o] = fFlag;
        }
  }

  struct FreeDeleter_s
  {
    void operator()(uint8_t *p) const { std::free(p); }
  };
  int64_t m_nArenaSize;
  std::unique_ptr<uint8_t, FreeDeleter_s> m_pArena;
  std::map<int64_t, int64_t> m_mUsed; // offset -> size
};
