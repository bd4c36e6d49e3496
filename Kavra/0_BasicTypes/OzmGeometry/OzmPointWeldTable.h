#pragma once
// A fixed-capacity table that welds 3D points: adding a point returns the index of a stored point within
// the given distance, or stores it under the next index. Points are spread over 4096 buckets by a hash
// of their coordinates rounded to multiples of 2^-12, so only points whose rounded coordinates share a
// bucket are welded. The table does not grow.

#include "2_Misc/OzmMem.h"

#include <cstdint>
#include <memory>

class OzmPointWeldTable_c
{
public:
  static constexpr int32_t c_nBuckets = 4096;

  void Create(int32_t nCapacity);
  // Returns the index of the welded or stored point; a welded point is overwritten with the stored one.
  // The caller adds no more distinct points than the capacity.
  int32_t FindOrAdd(double *pPoint, double rMaxDistance2);
  void Reset();
  void Release();
  int32_t HashPoint(float x, float y, float z) const;
  int32_t GetCount() const { return m_nCount; }
  int32_t GetCapacity() const { return m_nCapacity; }

private:
  struct Free_s
  {
    void operator()(void *p) const { OzmMem_FreeFn(p); }
  };
  std::unique_ptr<int32_t[], Free_s> m_anNext;
  int32_t m_anHead[c_nBuckets];
  std::unique_ptr<double[], Free_s> m_arPoint;
  int32_t m_nCount = 0;
  int32_t m_nCapacity = 0;
  double m_rRound = 0;
};

// (9854354 i + 9089543 j + 8954321 k) with 32-bit wrap-around, remainder by 4096 (sign of the dividend).
int32_t OzmCellHash(int32_t i, int32_t j, int32_t k);
