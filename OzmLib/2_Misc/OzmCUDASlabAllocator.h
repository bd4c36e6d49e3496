#pragma once
// Device memory of one processing unit, carved out of slabs of eight equal items so that the slow,
// synchronising device allocator is called rarely. Requests are rounded up to the texture alignment of the
// first device; each rounded size up to 8 MiB has its own size class, larger requests (and all requests in
// direct mode) go to the device one by one. Each class keeps at most one empty slab in reserve.
//
// No lock of its own: the owning buffer recycler's mutex guards it, and only the unit's own thread
// reaches it otherwise.

#include <cstdint>

#include "2_Misc/OzmHashTable.h"

class OzmCUDASlabAllocator_c
{
public:
  static constexpr int64_t c_nMaxSlabItemSize = 8 * 1024 * 1024; // larger requests are not slab-allocated
  static constexpr int32_t c_nItemsPerSlab = 8;

  struct Slab_s;
  struct SizeClass_s;

  // Counters of one size class, for diagnostics.
  struct ClassInfo_s
  {
    int64_t nItemSize;
    int32_t nUnit;   // processing unit that created the class (8 for none)
    int32_t nDevice; // its device, -1 for none
    int32_t nEmptySlabs;
    int32_t nPartialSlabs;
    int32_t nFullSlabs;
    int32_t nSlabsCreated;
    int32_t nSlabsGivenBack;
  };

  OzmCUDASlabAllocator_c();
  ~OzmCUDASlabAllocator_c(); // forgets what it still holds; the device may be gone already
  OzmCUDASlabAllocator_c(const OzmCUDASlabAllocator_c &) = delete;
  OzmCUDASlabAllocator_c &operator=(const OzmCUDASlabAllocator_c &) = delete;

  // Null when the device has no memory left (a Warning line goes to the log).
  void *Allocate(int64_t nSize, bool isDirect);
  // Returns an item to its slab, or frees memory that did not come from a slab (also memory that this
  // allocator never handed out).
  void Free(void *pDevice);
  // Gives back every empty slab and drops the size classes that hold nothing any more.
  void EmptySlabAllocator();

  // The size rounded as Allocate rounds it.
  static int64_t RoundSize(int64_t nSize);

  int32_t GetSizeClassCount() const { return (int32_t)m_oClasses.GetUsedCount(); }
  int32_t GetPointerCount() const { return (int32_t)m_oPointers.GetUsedCount(); }
  bool GetClassInfo(int64_t nRoundedSize, ClassInfo_s &rInfo) const;

private:
  SizeClass_s *FindOrCreateClass(int64_t nRoundedSize);
  void *AllocateItem(SizeClass_s *pClass);
  void ReleaseItem(Slab_s *pSlab, void *pDevice);
  void GiveBackSlab(SizeClass_s *pClass, Slab_s *pSlab);
  static void *DeviceMalloc(int64_t nSize);
  static void DeviceFree(void *pDevice);

  OzmHashTable_tc<uint64_t, Slab_s *> m_oPointers;     // device pointer -> slab, null for direct memory
  OzmHashTable_tc<uint32_t, SizeClass_s *> m_oClasses; // rounded size -> class
};
