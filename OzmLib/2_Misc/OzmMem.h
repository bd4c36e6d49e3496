#pragma once
// The engine's only way to the heap, plus the small memory utilities every collection uses.
// The allocation functions never return null: running out of memory is fatal.

#include <cstddef>
#include <cstdint>

// Whether the address sanitizer checks this build: block pools then leave every block to the heap, where
// it sees each one.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool c_isOzmMemSanitized = true;
#else
inline constexpr bool c_isOzmMemSanitized = false;
#endif

void *OzmMem_MallocFn(uint64_t uSize);
void *OzmMem_ReAllocFn(void *pBlock, uint64_t uSize);
void OzmMem_FreeFn(void *pBlock);

void OzmMem_Set(void *pBuffer, int nByte, int64_t nLength);
void OzmMem_Zero(void *pBuffer, int64_t nLength);
void OzmMem_Copy(void *pDestination, const void *pSource, int64_t nLength); // same address: no-op
// Store nCount copies (none when nCount <= 0); the buffer is aligned to the value's size.
void OzmMem_Fill16(void *pBuffer, uint16_t uValue, int64_t nCount);
void OzmMem_Fill32(void *pBuffer, uint32_t uValue, int64_t nCount);

inline uint64_t OzmMem_AlignUp(uint64_t uValue, uint64_t uAlignment)
{
  return (uValue + uAlignment - 1) & ~(uAlignment - 1);
}

// Exactly what is needed the first time, 25 % head-room afterwards.
int64_t OzmMem_GrowCapacity(int64_t nCapacity, int64_t nUsed, int64_t nExtra);

// 32-bit hashes of byte buffers; a length of 0 or less hashes nothing. OzmMem_Hash32 is the hash
// of string and BLOB contents.
uint32_t OzmMem_HashBytes(const void *pBuffer, int64_t nLength);
uint32_t OzmMem_Hash32(const void *pBuffer, int64_t nLength);
// MurmurHash3 x64-128; writes h1, h2 to pOut and returns h1 ^ h2.
uint64_t OzmMem_Hash128(const void *pBuffer, int64_t nLength, uint32_t uSeed, uint64_t pOut[2]);
