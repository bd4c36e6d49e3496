#pragma once
// Append-only list whose elements never move: elements live in fixed-size buckets that are never
// reallocated, so owners may keep raw pointers into the list while it grows (hash chains over welded
// vertices, mesh nodes). BUCKET_SIZE is a power of two, so the index split is a shift and a mask.
// POLICY says which buckets Clear keeps: 0 none, 1 those the cleared elements used, 2 all.
// Everything that does not depend on the element type lives once in OzmBucketListBase_c.
// Indexes are not checked; a list is used by one thread at a time.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "3_Collections/OzmGrowingList.h"

class OzmBucketReference_c
{
public:
  void *pBucket; // BUCKET_SIZE elements from OzmMem_MallocFn
};
static_assert(sizeof(OzmBucketReference_c) == 8);

class OzmBucketListBase_c
{
protected:
  explicit OzmBucketListBase_c(const char *szDebugName);
  ~OzmBucketListBase_c(); // frees what is left
  OzmBucketListBase_c(const OzmBucketListBase_c &) = delete;
  OzmBucketListBase_c &operator=(const OzmBucketListBase_c &) = delete;

  void AddBucket(size_t nBucketBytes, int32_t nBucketSize);
  // Frees the buckets from the last down to nFirstFreed.
  void FreeBucketsFrom(int32_t nFirstFreed, int32_t nBucketSize);
  char *BucketAt(int32_t nBucket) const { return static_cast<char *>(m_lcBuckets[nBucket].pBucket); }

  OzmGrowingList_tc<OzmBucketReference_c, int32_t, 4> m_lcBuckets;
  int32_t m_nCount = 0;
  int32_t m_nCapacity = 0; // bucket count x BUCKET_SIZE
  const char *m_szDebugName;

public:
  int32_t GetCapacity() const { return m_nCapacity; }
  int32_t GetBucketCount() const { return m_lcBuckets.GetCount(); }
  const char *GetDebugName() const { return m_szDebugName; }
};

template <typename TYPE, int BUCKET_SIZE, int POLICY> class OzmBucketList_tc : public OzmBucketListBase_c
{
  static_assert(BUCKET_SIZE > 0 && std::has_single_bit((unsigned)BUCKET_SIZE), "buckets hold 2^n elements");
  static_assert(POLICY >= 0 && POLICY <= 2);
  static_assert(alignof(TYPE) <= 16, "buckets are 16-byte aligned");

  static constexpr int kShift = std::countr_zero((unsigned)BUCKET_SIZE);
  static constexpr uint32_t kMask = (uint32_t)BUCKET_SIZE - 1;

  TYPE *ItemAt(int32_t nIndex) const
  {
    return reinterpret_cast<TYPE *>(BucketAt((int32_t)((uint32_t)nIndex >> kShift))) +
           ((uint32_t)nIndex & kMask);
  }

public:
  explicit OzmBucketList_tc(const char *szDebugName = "") : OzmBucketListBase_c(szDebugName) {}
  virtual ~OzmBucketList_tc() { Clear(); } // the base then frees the buckets that are left

  // A new element at index GetCount(); class types are default-constructed, plain records keep the
  // bucket's bytes. Existing elements never move.
  virtual TYPE *AddNew()
  {
    if (m_nCount == m_nCapacity) AddBucket((size_t)BUCKET_SIZE * sizeof(TYPE), BUCKET_SIZE);
    TYPE *pItem = ItemAt(m_nCount++);
    return new (pItem) TYPE;
  }
  virtual TYPE *GetItemAddress(int32_t nIndex) { return ItemAt(nIndex); }
  virtual int32_t GetCount() const { return m_nCount; }
  virtual void Clear()
  {
    if constexpr (!std::is_trivially_destructible_v<TYPE>)
      for (int32_t i = 0; i < m_nCount; ++i)
        ItemAt(i)->~TYPE();
    const int32_t nOldCount = m_nCount;
    m_nCount = 0;
    if constexpr (POLICY == 0) FreeBucketsFrom(0, BUCKET_SIZE);
    if constexpr (POLICY == 1)
      FreeBucketsFrom((int32_t)(((int64_t)nOldCount + BUCKET_SIZE - 1) >> kShift), BUCKET_SIZE);
  }
};
