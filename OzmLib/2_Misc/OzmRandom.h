#pragma once
// The engine's pseudo-random generator: the classic C run-time linear congruential generator, so that a
// seed gives the same sequence on every platform (stored scrambling tables and test data depend on it).
// Every thread has its own state, 1 until the thread seeds it.

#include <cstdint>

constexpr int OZM_RAND_MAX = 32767;

void OzmRandom_Seed(uint32_t uSeed); // seeds the calling thread's generator
int OzmRandom_Rand();                // next value of the calling thread's generator, 0 .. OZM_RAND_MAX

// One step of the same generator on a state the caller keeps.
inline int OzmRandom_Next(uint32_t &uState)
{
  uState = uState * 214013u + 2531011u;
  return (int)((uState >> 16) & 0x7FFF);
}
