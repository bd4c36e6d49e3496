#pragma once
// Process-wide keeper of freed heap blocks: a request for a block of exactly the size of a kept one is served
// without going to the heap. For element arrays that are created and dropped often with a few recurring
// sizes. Off at load; while off every call goes straight to the heap. Any thread may call it.

#include <cstdint>

class OzmMemRecycler_c
{
public:
  static constexpr int32_t c_nMaxBlocks = 2048;
  static constexpr int64_t c_nKeepLimit = 4 * 1024 * 1024; // bytes kept stay below this

  // Null for size 0. The caller owns the block until it hands it back with Free and the same size.
  static void *Alloc(int32_t nSize);
  static void Free(void *pBlock, int32_t nSize);

  static void Enable();
  static void Disable(); // gives every kept block back to the heap

  // Frees the oldest kept blocks so that less than nLimit bytes stay kept.
  static void Trim(int64_t nLimit);

  static int32_t GetKeptCount();
  static int64_t GetKeptBytes();
};
