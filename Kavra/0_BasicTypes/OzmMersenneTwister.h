#pragma once
// The engine's Mersenne-twister generator (MT19937 with the multiplicative seeding of the 1998 reference
// code, not the initialisation of the 2002 revision). A generator is a plain value: copying it copies its
// position in the sequence. It has no lock; one generator is used by one thread at a time.

#include <cstdint>

class OzmMersenneTwister_c
{
public:
  OzmMersenneTwister_c();                        // seeded from the low 32 bits of a new random id
  explicit OzmMersenneTwister_c(uint32_t uSeed); // seeded with it

  void Seed(uint32_t uSeed);
  // Seeds from the low 32 bits of a new random id; returns that seed.
  uint32_t Reseed();
  uint32_t NextUInt32();
  float NextFloat();   // in [2^-33, 1]; the largest values round to exactly 1.0
  double NextDouble(); // in (0, 1), 52 random bits
  uint32_t GetSeed() const { return m_uSeed; }

private:
  static constexpr int32_t c_nStateSize = 624;

  uint32_t m_uSeed = 0;
  uint32_t m_auState[c_nStateSize];
  int32_t m_nIndex = c_nStateSize; // the next word to temper; c_nStateSize: the block is used up
};
