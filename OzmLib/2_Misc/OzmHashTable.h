#pragma once
// Open-addressing hash table for 32-bit and 64-bit integer keys (sizes, pointers, ids) with small values:
// linear probing, prime slot counts, two state bits per slot (four slots per state byte) and tombstones
// for erased entries. Probing reads only the state bytes until a slot may hold the key; only a rebuild
// allocates. Not thread-safe: the owner guards it.

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace OzmHashTable {

constexpr uint32_t c_uPrimes[94] = {
    2u,          3u,          5u,          7u,          11u,         13u,        17u,        19u,
    23u,         29u,         37u,         47u,         59u,         71u,        89u,        109u,
    137u,        173u,        223u,        269u,        331u,        419u,       521u,       647u,
    809u,        1013u,       1277u,       1579u,       1973u,       2467u,      3083u,      3853u,
    4817u,       6029u,       7529u,       9413u,       11777u,      14699u,     18379u,     22973u,
    28711u,      35897u,      44867u,      56081u,      70099u,      87613u,     109517u,    136889u,
    171131u,     213881u,     267353u,     334183u,     417727u,     522157u,    652699u,    815869u,
    1019819u,    1274759u,    1593433u,    1991779u,    2489713u,    3112111u,   3890111u,   4862593u,
    6078217u,    7597717u,    9497051u,    11871229u,   14838937u,   18548533u,  23185507u,  28981697u,
    36226837u,   45283237u,   56603627u,   70754029u,   88441901u,   110551603u, 138188521u, 172734431u,
    215916499u,  269893703u,  337364707u,  421702921u,  527124883u,  658901417u, 823620929u, 1029518881u,
    1286889403u, 1608611773u, 2010764689u, 2513455891u, 3141819851u, 3927274777u};

} // namespace OzmHashTable

template <typename Key_t, typename Value_t> class OzmHashTable_tc
{
  static_assert(std::is_integral_v<Key_t> && (sizeof(Key_t) == 4 || sizeof(Key_t) == 8),
                "keys are 32-bit or 64-bit integers");
  static_assert(std::is_trivially_copyable_v<Value_t>, "entries are moved as raw bytes");

public:
  struct Entry_s
  {
    Key_t key;
    Value_t value;
  };

  // Slot states.
  static constexpr unsigned c_uEmpty = 0, c_uUsed = 1, c_uErased = 3;
  // A table used before any Reset starts with this many slots.
  static constexpr uint32_t c_uFirstSlotCount = 11;

  explicit OzmHashTable_tc(double rMaxLoadFactor = 0.8, double rGrowthFactor = 2.0)
      : m_rMaxLoadFactor(rMaxLoadFactor), m_rGrowthFactor(rGrowthFactor)
  {
    OZM_ASSERT(rMaxLoadFactor > 0.0 && rMaxLoadFactor <= 1.0 && rGrowthFactor > 1.0, "2_Misc\\OzmHashTable");
  }
  ~OzmHashTable_tc() { FreeStorage(); }
  OzmHashTable_tc(const OzmHashTable_tc &) = delete;
  OzmHashTable_tc &operator=(const OzmHashTable_tc &) = delete;
  OzmHashTable_tc(OzmHashTable_tc &&oOther) noexcept
      : m_rMaxLoadFactor(oOther.m_rMaxLoadFactor), m_rGrowthFactor(oOther.m_rGrowthFactor)
  {
    Swap(oOther);
  }
  OzmHashTable_tc &operator=(OzmHashTable_tc &&oOther) noexcept
  {
    Swap(oOther);
    return *this;
  }

  // The smallest listed prime >= uWanted, 0 when uWanted exceeds the largest.
  static uint32_t PrimeAtLeast(uint64_t uWanted)
  {
    const uint32_t *pEnd = OzmHashTable::c_uPrimes + 94;
    const uint32_t *p = std::lower_bound(OzmHashTable::c_uPrimes, pEnd, uWanted,
                                         [](uint32_t uPrime, uint64_t uValue) { return uPrime < uValue; });
    return p == pEnd ? 0 : *p;
  }

  // Empties the table and gives it uSlotCount slots (a prime from the table, or 0 to release the storage).
  void Reset(uint32_t uSlotCount)
  {
    FreeStorage();
    m_uSlotCount = uSlotCount;
    m_uUsedCount = 0;
    m_uEmptyCount = uSlotCount;
    m_uFillLimit = (uint32_t)((double)uSlotCount * m_rMaxLoadFactor);
    m_iFirstErased = -1;
    if (uSlotCount) {
      const uint64_t uStateBytes = ((uint64_t)uSlotCount + 3) / 4;
      m_pStates = (uint8_t *)OzmMem_MallocFn(uStateBytes);
      OzmMem_Zero(m_pStates, (int64_t)uStateBytes);
      m_pEntries = (Entry_s *)OzmMem_MallocFn((uint64_t)uSlotCount * sizeof(Entry_s));
    }
  }

  // Probes from the key's home slot (or from iStartSlot when >= 0). Returns the slot holding the key or the
  // empty slot where the probe stopped (-1 for a table without slots); remembers the first tombstone met.
  int64_t FindSlot(Key_t key, int64_t iStartSlot = -1)
  {
    m_iFirstErased = -1;
    if (!m_uSlotCount) return -1;
    if (iStartSlot < 0) return Probe(key, HomeSlot(key), m_iFirstErased);
    OZM_ASSERT(iStartSlot < (int64_t)m_uSlotCount, "2_Misc\\OzmHashTable");
    return Probe(key, (uint64_t)iStartSlot, m_iFirstErased);
  }

  Entry_s *Find(Key_t key) { return const_cast<Entry_s *>(std::as_const(*this).Find(key)); }
  const Entry_s *Find(Key_t key) const
  {
    if (!m_uSlotCount) return nullptr;
    uint64_t i = HomeSlot(key);
    __builtin_prefetch(m_pEntries + i); // the entry is needed unless the slot is empty
    for (;;) {
      const unsigned uState = StateOf(i);
      if (uState == c_uEmpty) return nullptr;
      if (uState == c_uUsed && m_pEntries[i].key == key) return m_pEntries + i;
      if (++i == m_uSlotCount) i = 0;
    }
  }

  // True when the key was new and the entry was stored; false when the key was present (nothing changes).
  // *ppEntry receives the stored or the existing entry.
  bool Insert(const Entry_s &oEntry, Entry_s **ppEntry = nullptr)
  {
    if (!m_uSlotCount) Reset(c_uFirstSlotCount);
    uint64_t i = (uint64_t)Probe(oEntry.key, HomeSlot(oEntry.key), m_iFirstErased);
    if (StateOf(i) == c_uUsed) {
      if (ppEntry) *ppEntry = m_pEntries + i;
      return false;
    }
    if (m_iFirstErased >= 0)
      i = (uint64_t)m_iFirstErased;
    else
      --m_uEmptyCount;
    SetState(i, c_uUsed);
    m_pEntries[i] = oEntry;
    ++m_uUsedCount;
    if (m_uSlotCount - m_uEmptyCount >= m_uFillLimit) {
      Rebuild();
      i = (uint64_t)FindSlot(oEntry.key);
    }
    if (ppEntry) *ppEntry = m_pEntries + i;
    return true;
  }

  // Leaves a tombstone in the key's slot; false when the key is absent.
  bool Erase(Key_t key)
  {
    const int64_t iSlot = FindSlot(key);
    if (iSlot < 0 || StateOf((uint64_t)iSlot) != c_uUsed) return false;
    SetState((uint64_t)iSlot, c_uErased);
    --m_uUsedCount;
    return true;
  }

  // The first used slot at or after iSlot, or -1.
  int64_t NextUsedSlot(int64_t iSlot) const
  {
    uint64_t i = iSlot < 0 ? 0 : (uint64_t)iSlot;
    for (; i & 3; ++i) {
      if (i >= m_uSlotCount) return -1;
      if (StateOf(i) == c_uUsed) return (int64_t)i;
    }
    const uint64_t uStateBytes = ((uint64_t)m_uSlotCount + 3) / 4;
    for (uint64_t b = i >> 2; b < uStateBytes; ++b) {
      const unsigned uByte = m_pStates[b];
      const unsigned uUsedBits = uByte & ~(uByte >> 1) & 0x55; // low bit set, high bit clear
      if (uUsedBits)
        return (int64_t)(b * 4 + std::countr_zero(uUsedBits) / 2); // bytes past the end hold empty slots
    }
    return -1;
  }

  void Swap(OzmHashTable_tc &oOther) noexcept
  {
    std::swap(m_pStates, oOther.m_pStates);
    std::swap(m_pEntries, oOther.m_pEntries);
    std::swap(m_uSlotCount, oOther.m_uSlotCount);
    std::swap(m_uUsedCount, oOther.m_uUsedCount);
    std::swap(m_uEmptyCount, oOther.m_uEmptyCount);
    std::swap(m_uFillLimit, oOther.m_uFillLimit);
    std::swap(m_rMaxLoadFactor, oOther.m_rMaxLoadFactor);
    std::swap(m_rGrowthFactor, oOther.m_rGrowthFactor);
    std::swap(m_iFirstErased, oOther.m_iFirstErased);
  }

  uint32_t GetSlotCount() const { return m_uSlotCount; }
  uint32_t GetUsedCount() const { return m_uUsedCount; }
  uint32_t GetEmptyCount() const { return m_uEmptyCount; }
  uint32_t GetFillLimit() const { return m_uFillLimit; }
  int64_t GetFirstErasedSlot() const { return m_iFirstErased; } // of the last probe
  unsigned GetSlotState(int64_t iSlot) const { return StateOf((uint64_t)iSlot); }
  Entry_s &GetEntry(int64_t iSlot) { return m_pEntries[iSlot]; }
  const Entry_s &GetEntry(int64_t iSlot) const { return m_pEntries[iSlot]; }

private:
  static uint64_t Hash(Key_t key)
  {
    if constexpr (sizeof(Key_t) == 8)
      return (uint64_t)key * 0x52648fe799d1a6e1ull + 0x74ce786e39c341d7ull;
    else
      return ((uint64_t)(int64_t)(int32_t)key * 0x52648fe799d1a6e1ull + 0x74ce786e39c341d7ull) >> 31;
  }

  uint64_t HomeSlot(Key_t key) const { return Hash(key) % m_uSlotCount; }

  unsigned StateOf(uint64_t i) const { return (m_pStates[i >> 2] >> ((i & 3) * 2)) & 3; }
  void SetState(uint64_t i, unsigned uState)
  {
    const unsigned uShift = (unsigned)(i & 3) * 2;
    m_pStates[i >> 2] = (uint8_t)((m_pStates[i >> 2] & ~(3u << uShift)) | (uState << uShift));
  }

  int64_t Probe(Key_t key, uint64_t i, int64_t &iFirstErased) const
  {
    iFirstErased = -1;
    for (;;) {
      const unsigned uState = StateOf(i);
      if (uState == c_uEmpty) return (int64_t)i;
      if (uState == c_uUsed) {
        if (m_pEntries[i].key == key) return (int64_t)i;
      } else if (iFirstErased < 0) {
        iFirstErased = (int64_t)i;
      }
      if (++i == m_uSlotCount) i = 0;
    }
  }

  // Called when used slots plus tombstones reach the fill limit. When tombstones make up most of that, the
  // table is rebuilt at its own size, so that insert/erase churn does not grow it; otherwise it grows.
  void Rebuild()
  {
    uint32_t uNewCount = m_uSlotCount;
    if ((uint64_t)m_uUsedCount * 2 >= m_uFillLimit) {
      uNewCount = PrimeAtLeast((uint64_t)((double)m_uSlotCount * m_rGrowthFactor));
      if (!uNewCount)
        OZM_ERROR("2_Misc\\OzmHashTable", "Hash table cannot grow beyond %u slots", m_uSlotCount);
    }
    OzmHashTable_tc oNew(m_rMaxLoadFactor, m_rGrowthFactor);
    oNew.Reset(uNewCount);
    for (int64_t i = NextUsedSlot(0); i >= 0; i = NextUsedSlot(i + 1))
      oNew.PlaceNew(m_pEntries[i]);
    Swap(oNew);
  }

  // Stores an entry whose key is known to be absent into a table without tombstones.
  void PlaceNew(const Entry_s &oEntry)
  {
    uint64_t i = HomeSlot(oEntry.key);
    while (StateOf(i) != c_uEmpty)
      if (++i == m_uSlotCount) i = 0;
    SetState(i, c_uUsed);
    m_pEntries[i] = oEntry;
    ++m_uUsedCount;
    --m_uEmptyCount;
  }

  void FreeStorage()
  {
    OzmMem_FreeFn(m_pStates);
    OzmMem_FreeFn(m_pEntries);
    m_pStates = nullptr;
    m_pEntries = nullptr;
  }

  uint8_t *m_pStates = nullptr;
  Entry_s *m_pEntries = nullptr;
  uint32_t m_uSlotCount = 0;
  uint32_t m_uUsedCount = 0;
  uint32_t m_uEmptyCount = 0;
  uint32_t m_uFillLimit = 0;
  double m_rMaxLoadFactor;
  double m_rGrowthFactor;
  int64_t m_iFirstErased = -1;
};
