#include "0_BasicTypes/OzmGeometry/OzmPointWeldTable.h"

#include "2_Misc/OzmDebug.h"

#include <algorithm>
#include <cstring>

void OzmPointWeldTable_c::Create(int32_t nCapacity)
{
  m_arPoint.reset((double *)OzmMem_MallocFn(3 * sizeof(double) * (uint64_t)std::max(nCapacity, 1)));
  m_anNext.reset((int32_t *)OzmMem_MallocFn(sizeof(int32_t) * (uint64_t)std::max(nCapacity, 1)));
  m_nCapacity = nCapacity;
  const double c_r2To17 = 131072.0;
  m_rRound = c_r2To17 * c_r2To17 * c_r2To17 * 64 * 1e-5;
  Reset();
}

void OzmPointWeldTable_c::Reset()
{
  for (int32_t &n : m_anHead)
    n = -1;
  m_nCount = 0;
}

void OzmPointWeldTable_c::Release()
{
  m_arPoint.reset();
  m_anNext.reset();
  m_nCount = 0;
  m_nCapacity = 0;
}

int32_t OzmPointWeldTable_c::HashPoint(float x, float y, float z) const
{
  auto Round = [&](float c) {
    float r = (float)(((double)c + m_rRound) - m_rRound);
    uint32_t u;
    std::memcpy(&u, &r, 4);
    return u;
  };
  uint32_t a = Round(x) ^ 0x9e3779b9u, b = Round(y), c = Round(z);
  a = (a - c - b) ^ (c >> 13);
  b = (b - c - a) ^ (a << 8);
  c = (c - b - a) ^ (b >> 13);
  a = (a - c - b) ^ (c >> 12);
  b = (b - c - a) ^ (a << 16);
  c = (c - b - a) ^ (b >> 5);
  a = (a - c - b) ^ (c >> 3);
  b = (b - c - a) ^ (a << 10);
  c = (c - b - a) ^ (b >> 15);
  return (int32_t)(c & 0xfff);
}

int32_t OzmPointWeldTable_c::FindOrAdd(double *pPoint, double rMaxDistance2)
{
  int32_t nBucket = HashPoint((float)pPoint[0], (float)pPoint[1], (float)pPoint[2]);
  for (int32_t i = m_anHead[nBucket]; i >= 0; i = m_anNext[i]) {
    const double *pStored = &m_arPoint[3 * (int64_t)i];
    double dx = pStored[0] - pPoint[0], dy = pStored[1] - pPoint[1], dz = pStored[2] - pPoint[2];
    if (dx * dx + dy * dy + dz * dz <= rMaxDistance2) {
      pPoint[0] = pStored[0];
      pPoint[1] = pStored[1];
      pPoint[2] = pStored[2];
      return i;
    }
  }
  OZM_ASSERT(m_nCount < m_nCapacity, "0_BasicTypes\\OzmGeometry\\OzmPointWeldTable");
  int32_t nIndex = m_nCount++;
  double *pStored = &m_arPoint[3 * (int64_t)nIndex];
  pStored[0] = pPoint[0];
  pStored[1] = pPoint[1];
  pStored[2] = pPoint[2];
  m_anNext[nIndex] = m_anHead[nBucket];
  m_anHead[nBucket] = nIndex;
  return nIndex;
}

int32_t OzmCellHash(int32_t i, int32_t j, int32_t k)
{
  uint32_t u = 9854354u * (uint32_t)i + 9089543u * (uint32_t)j + 8954321u * (uint32_t)k;
  return (int32_t)u % 4096;
}
