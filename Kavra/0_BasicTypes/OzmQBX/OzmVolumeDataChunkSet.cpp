#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunkSet.h"

#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheItemTable.h"

#include <utility>

uint32_t OzmHash_NextPrime(uint32_t n)
{
  if (n <= 2) return 2;
  for (uint32_t p = n | 1u;; p += 2) {
    bool isPrime = true;
    for (uint32_t d = 3; (uint64_t)d * d <= p && isPrime; d += 2)
      isPrime = p % d != 0;
    if (isPrime) return p;
  }
}

OzmVolumeDataChunkSet_c::OzmVolumeDataChunkSet_c(int32_t nExpected)
    : m_lSlots(OzmHash_NextPrime(nExpected > 0 ? 2u * (uint32_t)nExpected : 0u))
{}

int32_t OzmVolumeDataChunkSet_c::Find(const OzmVolumeDataChunk_c &rChunk) const
{
  const size_t nCapacity = m_lSlots.size();
  size_t i = (size_t)(OzmVolumeDataChunk_Hash(rChunk) % nCapacity);
  for (size_t nProbe = 0; nProbe < nCapacity; ++nProbe, i = i + 1 == nCapacity ? 0 : i + 1) {
    const Slot_s &r = m_lSlots[i];
    if (r.eState == eEmpty) return -1;
    if (r.eState == eUsed && OzmVolumeDataChunk_IsSame(r.cChunk, rChunk)) return r.nIndex;
  }
  return -1;
}

void OzmVolumeDataChunkSet_c::Insert(const OzmVolumeDataChunk_c &rChunk, int32_t nIndex)
{
  if ((double)(m_nUsed + m_nDeleted + 1) >= (double)m_lSlots.size() * 0.8) Grow();
  const size_t nCapacity = m_lSlots.size();
  size_t i = (size_t)(OzmVolumeDataChunk_Hash(rChunk) % nCapacity);
  while (m_lSlots[i].eState == eUsed)
    i = i + 1 == nCapacity ? 0 : i + 1;
  if (m_lSlots[i].eState == eDeleted) --m_nDeleted;
  m_lSlots[i] = Slot_s{rChunk, nIndex, eUsed};
  ++m_nUsed;
}

void OzmVolumeDataChunkSet_c::Grow()
{
  std::vector<Slot_s> lOld(OzmHash_NextPrime((uint32_t)m_lSlots.size() * 2u));
  std::swap(lOld, m_lSlots);
  m_nUsed = m_nDeleted = 0;
  for (const Slot_s &r : lOld)
    if (r.eState == eUsed) Insert(r.cChunk, r.nIndex);
}
