#pragma once
// The engine's 64-bit key mix (the MurmurHash3 finaliser step of one key: x 0x87C37B91114253D5, rotate
// left 31, x 0x4CF5AD432745937F) and the integer hashes built on it for hash tables and cache keys.

#include <bit>
#include <cstdint>

inline uint64_t OzmHash_MixU64(uint64_t k)
{
  return std::rotl(k * 0x87C37B91114253D5ull, 31) * 0x4CF5AD432745937Full;
}
// A 32-bit value widened with zeros.
inline uint64_t OzmHash_MixU32(uint32_t u)
{
  return OzmHash_MixU64(u);
}
// A 32-bit key widened with its sign: the same mix, so equal for keys of 0 and above.
inline uint64_t OzmHashInt32(int32_t n)
{
  return OzmHash_MixU64((uint64_t)(int64_t)n);
}
