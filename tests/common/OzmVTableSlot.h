#pragma once
// Slot of a virtual operation in its class's table, read from a pointer to member (Itanium ABI:
// 1 + the byte offset of the slot; a virtual destructor takes two slots). Interfaces shared with
// the proxy library and the plug-ins must keep every operation in its slot.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace OzmTest {

// Returns the slot index, or -1 when the member is not virtual.
template <typename F> int SlotOf(F pfn)
{
  struct
  {
    uintptr_t uPtr;
    ptrdiff_t nAdjust;
  } r;
  static_assert(sizeof(r) == sizeof(pfn));
  memcpy(&r, &pfn, sizeof r);
  return (r.uPtr & 1) ? (int)((r.uPtr - 1) / sizeof(void *)) : -1;
}

} // namespace OzmTest
