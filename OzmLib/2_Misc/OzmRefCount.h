#pragma once
// Base of reference-counted heap objects that travel between threads as messages. The creator adds the
// first reference; the object deletes itself when its last reference is released. The count is atomic,
// so holders on different threads may add and release references at once.

#include <atomic>
#include <cstdint>

class OzmRefCountNew_c
{
public:
  explicit OzmRefCountNew_c(void *pOwnerArg = nullptr) : pOwner(pOwnerArg) {}
  virtual ~OzmRefCountNew_c() = default;
  OzmRefCountNew_c(const OzmRefCountNew_c &) = delete;
  OzmRefCountNew_c &operator=(const OzmRefCountNew_c &) = delete;

  void AddRef() { nRefCount.fetch_add(1, std::memory_order_relaxed); }
  // Subtracts one reference and deletes the object at zero. Releasing more references than were added
  // is fatal.
  void Release();

  void *pOwner;                      // always null in the engine
  std::atomic<int32_t> nRefCount{0}; // 0 after construction
};
