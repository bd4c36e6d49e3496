#pragma once
// The owned plain array behind the polyline, polygon and spline values: one heap block, exactly as
// long as its values, null when empty. Replacing the values copies before it frees, so a value can
// be assigned from its own array.

#include <cstdint>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"

template <typename T> class OzmValueArray_tc
{
public:
  OzmValueArray_tc() = default;
  ~OzmValueArray_tc() { OzmMem_FreeFn(m_pValues); }
  OzmValueArray_tc(const OzmValueArray_tc &) = delete;
  OzmValueArray_tc &operator=(const OzmValueArray_tc &) = delete;

  const T *Get() const { return m_pValues; } // null when empty
  int64_t GetCount() const { return m_nCount; }

  // A count of 0 or less, or a null source, empties the array.
  void Assign(int64_t nCount, const T *pValues)
  {
    if (nCount <= 0 || !pValues) {
      Clear();
      return;
    }
    if (nCount > INT64_MAX / (int64_t)sizeof(T))
      OzmDebug_CheckFailed(OZM_KIND_OUT_OF_MEMORY, "3_Collections\\OzmValueArray", __LINE__, "",
                           OzmDebug_FormatMessage("%lld values do not fit in memory", (long long)nCount));
    T *pNew = static_cast<T *>(OzmMem_MallocFn((uint64_t)nCount * sizeof(T)));
    OzmMem_Copy(pNew, pValues, nCount * (int64_t)sizeof(T));
    OzmMem_FreeFn(m_pValues);
    m_pValues = pNew;
    m_nCount = nCount;
  }

  void Clear()
  {
    OzmMem_FreeFn(m_pValues);
    m_pValues = nullptr;
    m_nCount = 0;
  }

private:
  T *m_pValues = nullptr;
  int64_t m_nCount = 0;
};
