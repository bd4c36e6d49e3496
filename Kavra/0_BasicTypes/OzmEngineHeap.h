#pragma once
// Ownership of engine-heap blocks: a std::unique_ptr that gives its block back to OzmMem_FreeFn.

#include <memory>

#include "2_Misc/OzmMem.h"

struct OzmEngineHeapDeleter_s
{
  void operator()(void *pBlock) const { OzmMem_FreeFn(pBlock); }
};

template <typename T> using OzmEngineHeapPtr_t = std::unique_ptr<T, OzmEngineHeapDeleter_s>;
