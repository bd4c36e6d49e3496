#pragma once
// The growable pointer arrays of the networking code (node children, the packet-cache list, the
// communication thread's socket lists): capacity 20 at the first push, doubled when full. The array
// never owns what it points to. Not locked: every array names the lock or the thread that owns it.

#include <cstdint>

#include "2_Misc/OzmMem.h"

template <typename T> class OzmVFSPtrArray_tc
{
public:
  static constexpr int32_t kInitialCapacity = 20;

  OzmVFSPtrArray_tc() = default;
  ~OzmVFSPtrArray_tc() { OzmMem_FreeFn(m_pItems); }
  OzmVFSPtrArray_tc(const OzmVFSPtrArray_tc &) = delete;
  OzmVFSPtrArray_tc &operator=(const OzmVFSPtrArray_tc &) = delete;

  int32_t GetCount() const { return m_nCount; }
  int32_t GetCapacity() const { return m_nCapacity; }
  T *Get(int32_t i) const { return m_pItems[i]; } // i below the count
  T *const *begin() const { return m_pItems; }
  T *const *end() const { return m_pItems + m_nCount; }

  void Push(T *pItem)
  {
    if (m_nCount == m_nCapacity) {
      const int32_t nCapacity = m_nCapacity ? m_nCapacity * 2 : kInitialCapacity;
      m_pItems = static_cast<T **>(OzmMem_ReAllocFn(m_pItems, (size_t)nCapacity * sizeof(T *)));
      m_nCapacity = nCapacity;
    }
    m_pItems[m_nCount++] = pItem;
  }
  // Index of the first entry of the pointer, -1 when absent.
  int32_t Find(const T *pItem) const
  {
    for (int32_t i = 0; i < m_nCount; ++i)
      if (m_pItems[i] == pItem) return i;
    return -1;
  }
  // Removes the entry; later entries move down one place.
  void RemoveAt(int32_t i)
  {
    for (int32_t j = i + 1; j < m_nCount; ++j)
      m_pItems[j - 1] = m_pItems[j];
    --m_nCount;
  }
  bool Remove(const T *pItem)
  {
    const int32_t i = Find(pItem);
    if (i < 0) return false;
    RemoveAt(i);
    return true;
  }
  void Clear() { m_nCount = 0; }

private:
  T **m_pItems = nullptr;
  int32_t m_nCount = 0;
  int32_t m_nCapacity = 0;
};
