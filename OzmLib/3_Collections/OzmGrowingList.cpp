// The one body of every growing-list operation that does not depend on the element type. Class
// types reach their constructors, destructors and assignment through the element operations the
// template passes in; plain types are moved as raw memory.
#include "3_Collections/OzmGrowingList.h"

#include <climits>

#include "2_Misc/OzmMem.h"

#define OZM_SOURCE "3_collections\\OzmGrowingList"

namespace {

inline void CallHook(OzmGrowingListBase_c *pList, OzmGrowingListElementHook_t pHook, void *pElement)
{
  if (pHook) pHook(pList, pElement);
}

} // namespace

OzmGrowingListBase_c::OzmGrowingListBase_c(int32_t nElementSize, int32_t nStaticItem, const char *szDebugName)
    : m_nElementSize(nElementSize), m_nStaticItem(nStaticItem), m_szDebugName(szDebugName)
{}

OzmGrowingListBase_c::OzmGrowingListBase_c(const OzmGrowingListBase_c &rOther)
    : ICollectionOzmSubObj(rOther), m_nElementSize(rOther.m_nElementSize), m_nMinGrowth(rOther.m_nMinGrowth),
      m_nStaticItem(rOther.m_nStaticItem), m_rGrowthFactor(rOther.m_rGrowthFactor),
      m_szDebugName(rOther.m_szDebugName), m_isReadOnly(rOther.m_isReadOnly),
      m_isAllowResize(rOther.m_isAllowResize),
      m_pElementHook(rOther.m_pElementHook), m_pContext{rOther.m_pContext[0], rOther.m_pContext[1]}
{}

// The template has already destroyed the elements and freed the storage.
OzmGrowingListBase_c::~OzmGrowingListBase_c() = default;

const OzmGrowingList_tc<int32_t, int32_t, 4> &OzmGrowingListBase_c::GetStaticN32List()
{
  static const OzmGrowingList_tc<int32_t, int32_t, 4> s_oList("ln32");
  return s_oList;
}

void *OzmGrowingListBase_c::EnsureRange(int32_t nIndex, int32_t nCount)
{
  const int64_t nEnd = (int64_t)nIndex + nCount;
  // Grows by the growth rule, not by the missing slots only: writers that add one element at a
  // time through this call must not copy the whole list every time.
  if (m_nReserved < nEnd) GrowFor(nEnd);
  if (m_nCount < nEnd) InsertRange((int32_t)(nEnd - m_nCount), m_nCount);
  m_isWriteOpen = true;
  return ItemAddress(nIndex);
}

void OzmGrowingListBase_c::MarkChanged()
{
  CountChanges(1);
  m_isWriteOpen = false;
}

void OzmGrowingListBase_c::EnsureCapacity(int32_t nCount)
{
  if (m_nReserved < nCount) Reserve(nCount - m_nReserved);
}

void OzmGrowingListBase_c::GrowFor(int64_t nNeeded)
{
  OZM_ASSERT_MSG(nNeeded <= INT32_MAX, OZM_SOURCE, "%s: more than 2^31 - 1 elements", m_szDebugName);
  int64_t nTarget;
  if (nNeeded <= m_nStaticItem) {
    nTarget = m_nStaticItem; // fill the inline storage first
  } else {
    int64_t nStep = (int64_t)((float)m_nCount * m_rGrowthFactor);
    if (nStep < m_nMinGrowth) nStep = m_nMinGrowth;
    nTarget = m_nCount + nStep;
    if (nTarget < nNeeded) nTarget = nNeeded;
    if (nTarget > INT32_MAX) nTarget = INT32_MAX;
  }
  if (nTarget > m_nReserved) Reserve((int32_t)(nTarget - m_nReserved));
}

void OzmGrowingListBase_c::ReserveImpl(int32_t nCount, const OzmGrowingListElementOps_s *pOps)
{
  if (nCount <= 0) return;
  char *pOld = StorageBase();
  const int32_t nOldReserved = m_nReserved;
  const int64_t nNewReserved = (int64_t)m_nReserved + nCount;
  OZM_ASSERT_MSG(nNewReserved <= INT32_MAX, OZM_SOURCE, "%s: more than 2^31 - 1 elements", m_szDebugName);
  m_nReserved = (int32_t)nNewReserved;
  if (m_nReserved <= m_nStaticItem) return; // the elements stay in the inline storage

  const size_t nElementSize = (size_t)m_nElementSize;
  const size_t nBytes = (size_t)m_nReserved * nElementSize;
  const bool isHeapBefore = nOldReserved > m_nStaticItem;
  char *pNew;
  if ((!pOps || !pOps->pAssign) && !m_pElementHook && isHeapBefore) {
    // Plain elements on the heap: the allocator may extend the block in place.
    pNew = static_cast<char *>(OzmMem_ReAllocFn(m_pHeap, nBytes));
  } else {
    pNew = static_cast<char *>(OzmMem_MallocFn(nBytes));
    if (nOldReserved) {
      if (!pOps || !pOps->pAssign) {
        for (int32_t i = 0; m_pElementHook && i < m_nCount; ++i)
          m_pElementHook(this, pNew + i * nElementSize);
        if (m_nCount) memcpy(pNew, pOld, (size_t)m_nCount * nElementSize);
      } else {
        for (int32_t i = 0; i < m_nCount; ++i) {
          char *pSlot = pNew + i * nElementSize;
          if (pOps->pConstruct) pOps->pConstruct(pSlot);
          CallHook(this, m_pElementHook, pSlot);
          pOps->pAssign(pSlot, pOld + i * nElementSize);
        }
      }
      if (pOps && pOps->pDestroy)
        for (int32_t i = 0; i < m_nCount; ++i)
          pOps->pDestroy(pOld + i * nElementSize);
      if (isHeapBefore) OzmMem_FreeFn(pOld);
    }
  }
  OZM_ASSERT(((uintptr_t)pNew & 15) == 0, OZM_SOURCE);
  m_pHeap = pNew;
  CountChanges(1);
}

void OzmGrowingListBase_c::InsertRangeImpl(int32_t nCount, int32_t nIndex,
                                           const OzmGrowingListElementOps_s *pOps)
{
  if (nCount <= 0) return;
  CountChanges(1);
  const int64_t nNeeded = (int64_t)m_nCount + nCount;
  if (m_nReserved < nNeeded) GrowFor(nNeeded);

  char *pBase = StorageBase();
  const size_t nElementSize = (size_t)m_nElementSize;
  const int32_t nOldCount = m_nCount;
  auto Slot = [&](int32_t i) { return pBase + (size_t)i * nElementSize; };

  // Open the gap: the tail moves up by nCount, the last element first.
  if (!pOps || !pOps->pAssign) {
    const int32_t nFirstNew = nIndex + nCount > nOldCount ? nIndex + nCount : nOldCount;
    for (int32_t j = nFirstNew; m_pElementHook && j < nOldCount + nCount; ++j)
      m_pElementHook(this, Slot(j));
    if (nOldCount > nIndex)
      memmove(Slot(nIndex + nCount), Slot(nIndex), (size_t)(nOldCount - nIndex) * nElementSize);
  } else {
    for (int32_t i = nOldCount - 1; i >= nIndex; --i) {
      const int32_t j = i + nCount;
      if (j >= nOldCount) {
        if (pOps->pConstruct) pOps->pConstruct(Slot(j));
        CallHook(this, m_pElementHook, Slot(j));
      }
      pOps->pAssign(Slot(j), Slot(i));
    }
  }
  // Fresh elements in the gap.
  if (pOps || m_pElementHook)
    for (int32_t j = nIndex; j < nIndex + nCount; ++j) {
      if (pOps && pOps->pDestroy && j < nOldCount) pOps->pDestroy(Slot(j));
      if (pOps && pOps->pConstruct) pOps->pConstruct(Slot(j));
      CallHook(this, m_pElementHook, Slot(j));
    }
  m_nCount += nCount;
}

void OzmGrowingListBase_c::RemoveRangeImpl(int32_t nIndex, int32_t nCount,
                                           const OzmGrowingListElementOps_s *pOps)
{
  if (nCount <= 0) return;
  char *pBase = StorageBase();
  const size_t nElementSize = (size_t)m_nElementSize;
  const int32_t nNewCount = m_nCount - nCount;
  if (!pOps || !pOps->pAssign) {
    if (nNewCount > nIndex)
      memmove(pBase + (size_t)nIndex * nElementSize, pBase + (size_t)(nIndex + nCount) * nElementSize,
              (size_t)(nNewCount - nIndex) * nElementSize);
  } else {
    for (int32_t i = nIndex; i < nNewCount; ++i)
      pOps->pAssign(pBase + (size_t)i * nElementSize, pBase + (size_t)(i + nCount) * nElementSize);
  }
  if (pOps && pOps->pDestroy)
    for (int32_t i = nNewCount; i < m_nCount; ++i)
      pOps->pDestroy(pBase + (size_t)i * nElementSize);
  m_nCount = nNewCount;
  CountChanges(1);
}

void OzmGrowingListBase_c::RemoveAtUnorderedImpl(int32_t nIndex, const OzmGrowingListElementOps_s *pOps)
{
  CountChanges(1);
  --m_nCount;
  char *pBase = StorageBase();
  const size_t nElementSize = (size_t)m_nElementSize;
  char *pLast = pBase + (size_t)m_nCount * nElementSize;
  if (nIndex != m_nCount) {
    if (pOps && pOps->pAssign)
      pOps->pAssign(pBase + (size_t)nIndex * nElementSize, pLast);
    else
      memcpy(pBase + (size_t)nIndex * nElementSize, pLast, nElementSize);
  }
  if (pOps && pOps->pDestroy) pOps->pDestroy(pLast);
}

void OzmGrowingListBase_c::RemoveAllImpl(const OzmGrowingListElementOps_s *pOps)
{
  // From the end, as removal of the last element: nothing moves, each element is destroyed once.
  if (pOps && pOps->pDestroy) {
    char *pBase = StorageBase();
    for (int32_t i = m_nCount - 1; i >= 0; --i)
      pOps->pDestroy(pBase + (size_t)i * (size_t)m_nElementSize);
  }
  CountChanges((uint32_t)m_nCount);
  m_nCount = 0;
}

void OzmGrowingListBase_c::FreeStorage()
{
  if (m_nReserved > m_nStaticItem) OzmMem_FreeFn(m_pHeap);
  m_pHeap = nullptr;
  m_nReserved = 0;
}

void OzmGrowingListBase_c::FailNotRegistered(const char *szMessage)
{
  OZM_ERROR(OZM_SOURCE, "%s", szMessage);
}
