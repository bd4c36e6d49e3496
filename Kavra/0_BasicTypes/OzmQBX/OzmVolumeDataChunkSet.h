#pragma once
// A set of chunks, each with an index into a caller's list: open addressing with linear probing, slots
// empty, used or deleted; it grows to the next prime of twice its capacity when used and deleted slots
// reach 80 % of it.

#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"

#include <cstdint>
#include <vector>

// The smallest prime not below n (2 for n below 2).
uint32_t OzmHash_NextPrime(uint32_t n);

class OzmVolumeDataChunkSet_c
{
public:
  // Room for about nExpected chunks: NextPrime(2 nExpected) slots, and never none (a set made for no
  // chunks still takes the mandatory ones).
  explicit OzmVolumeDataChunkSet_c(int32_t nExpected);

  // The chunk's index, -1 when the set does not hold it.
  int32_t Find(const OzmVolumeDataChunk_c &rChunk) const;
  // Adds a chunk the set does not hold.
  void Insert(const OzmVolumeDataChunk_c &rChunk, int32_t nIndex);
  int32_t GetCapacity() const { return (int32_t)m_lSlots.size(); }
  int32_t GetCount() const { return m_nUsed; }

private:
  enum : uint8_t
  {
    eEmpty,
    eUsed,
    eDeleted,
  };
  struct Slot_s
  {
    OzmVolumeDataChunk_c cChunk;
    int32_t nIndex = -1;
    uint8_t eState = eEmpty;
  };
  void Grow();

  std::vector<Slot_s> m_lSlots;
  int32_t m_nUsed = 0;
  int32_t m_nDeleted = 0;
};
