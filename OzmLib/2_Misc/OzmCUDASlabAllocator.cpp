#include "2_Misc/OzmCUDASlabAllocator.h"

#include <cstdint>
#include <vector>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLogStream.h"
#include "2_Misc/OzmProcessing.h"
#include "5_ProxyInterface/OzmCUDAPluginInterface.h"

#define OZMCUDASLAB_SRC "2_Misc\\OzmProcessing"

namespace {

enum SlabListKind_e
{
  eListEmpty,   // every item free
  eListPartial, // some items free
  eListFull,    // no item free
  eListCount
};

struct SlabList_s
{
  OzmCUDASlabAllocator_c::Slab_s *pFirst = nullptr;
  int32_t nCount = 0;
};

// A whole line straight to the log stream, as the device allocators report a failed allocation.
void WriteAllocationFailure(int64_t nSize)
{
  OzmLogStream_Lock();
  OzmLogStreamLine_c *pLine = OzmLogStream_BeginLine(1);
  pLine->Append("Could not allocate ");
  pLine->AppendInt64(nSize);
  pLine->Append(" bytes of CUDA memory.");
  OzmLogStream_EndLine(pLine);
  OzmLogStream_Unlock();
}

} // namespace

struct OzmCUDASlabAllocator_c::SizeClass_s
{
  int64_t nItemSize;
  int32_t nUnit;
  int32_t nDevice;
  OzmCUDASlabAllocator_c *pOwner;
  SlabList_s aLists[eListCount];
  int32_t nSlabsCreated = 0;
  int32_t nSlabsGivenBack = 0;
};

// Items are numbered 0 to 7; item k lies at pBlock + k x nItemSize. The free list is a stack threaded
// through aNextFree (so a returned item is the next one handed out); the used list is a bit set.
struct OzmCUDASlabAllocator_c::Slab_s
{
  SizeClass_s *pClass;
  char *pBlock;
  int64_t nItemSize;
  int32_t nItemCount;
  int32_t nFreeCount;
  int8_t aNextFree[c_nItemsPerSlab];
  int8_t iFirstFree;
  uint8_t uUsedItems;
  int8_t eList;
  Slab_s *pPrev;
  Slab_s *pNext;
};

namespace {

using Slab_s = OzmCUDASlabAllocator_c::Slab_s;
using SizeClass_s = OzmCUDASlabAllocator_c::SizeClass_s;

int8_t ListKindOf(const Slab_s *pSlab)
{
  if (pSlab->nFreeCount == pSlab->nItemCount) return eListEmpty;
  return pSlab->nFreeCount ? eListPartial : eListFull;
}

void Unlink(SizeClass_s *pClass, Slab_s *pSlab)
{
  SlabList_s &rList = pClass->aLists[pSlab->eList];
  if (pSlab->pPrev)
    pSlab->pPrev->pNext = pSlab->pNext;
  else
    rList.pFirst = pSlab->pNext;
  if (pSlab->pNext) pSlab->pNext->pPrev = pSlab->pPrev;
  pSlab->pPrev = pSlab->pNext = nullptr;
  --rList.nCount;
}

void LinkFront(SizeClass_s *pClass, Slab_s *pSlab, int8_t eList)
{
  SlabList_s &rList = pClass->aLists[eList];
  pSlab->eList = eList;
  pSlab->pPrev = nullptr;
  pSlab->pNext = rList.pFirst;
  if (rList.pFirst) rList.pFirst->pPrev = pSlab;
  rList.pFirst = pSlab;
  ++rList.nCount;
}

// A slab whose fill changed its kind moves to the front of its new list; otherwise it stays where it is.
void Relink(Slab_s *pSlab)
{
  const int8_t eList = ListKindOf(pSlab);
  if (eList == pSlab->eList) return;
  Unlink(pSlab->pClass, pSlab);
  LinkFront(pSlab->pClass, pSlab, eList);
}

} // namespace

OzmCUDASlabAllocator_c::OzmCUDASlabAllocator_c()
{
  m_oPointers.Reset(decltype(m_oPointers)::PrimeAtLeast(128 * 5 / 4 + 1)); // 128 entries below the fill limit
  m_oClasses.Reset(decltype(m_oClasses)::PrimeAtLeast(32 * 5 / 4 + 1));
}

OzmCUDASlabAllocator_c::~OzmCUDASlabAllocator_c()
{
  for (int64_t i = m_oClasses.NextUsedSlot(0); i >= 0; i = m_oClasses.NextUsedSlot(i + 1)) {
    SizeClass_s *pClass = m_oClasses.GetEntry(i).value;
    for (SlabList_s &rList : pClass->aLists)
      while (Slab_s *pSlab = rList.pFirst) {
        rList.pFirst = pSlab->pNext;
        delete pSlab;
      }
    delete pClass;
  }
}

int64_t OzmCUDASlabAllocator_c::RoundSize(int64_t nSize)
{
  int64_t nAlignment = OzmProcessing_c::GetCUDATextureAlignment();
  if (nAlignment < 1) nAlignment = 1;
  if (nSize < 1) nSize = 1;                             // every request gets an address of its own
  if (nSize > INT64_MAX - nAlignment) return INT64_MAX; // no device has that much
  return (nSize + nAlignment - 1) / nAlignment * nAlignment;
}

void *OzmCUDASlabAllocator_c::DeviceMalloc(int64_t nSize)
{
  OzmCUDAInterface *pCUDA = OzmProcessing_c::GetCUDAInterface();
  return pCUDA ? pCUDA->Malloc((size_t)nSize) : nullptr;
}

void OzmCUDASlabAllocator_c::DeviceFree(void *pDevice)
{
  // Without the plug-in the device memory is gone already.
  if (OzmCUDAInterface *pCUDA = OzmProcessing_c::GetCUDAInterface()) pCUDA->Free(pDevice);
}

void *OzmCUDASlabAllocator_c::Allocate(int64_t nSize, bool isDirect)
{
  OZM_ASSERT(nSize >= 0, OZMCUDASLAB_SRC);
  const int64_t nRounded = RoundSize(nSize);
  if (nRounded > c_nMaxSlabItemSize || isDirect) {
    void *pDevice = DeviceMalloc(nRounded);
    if (!pDevice) {
      WriteAllocationFailure(nRounded);
      return nullptr;
    }
    decltype(m_oPointers)::Entry_s *pEntry;
    m_oPointers.Insert({(uint64_t)(uintptr_t)pDevice, nullptr}, &pEntry);
    pEntry->value = nullptr;
    return pDevice;
  }
  return AllocateItem(FindOrCreateClass(nRounded));
}

OzmCUDASlabAllocator_c::SizeClass_s *OzmCUDASlabAllocator_c::FindOrCreateClass(int64_t nRoundedSize)
{
  const uint32_t uKey = (uint32_t)nRoundedSize;
  if (auto *pEntry = m_oClasses.Find(uKey)) return pEntry->value;
  SizeClass_s *pClass = new SizeClass_s;
  pClass->nItemSize = nRoundedSize;
  pClass->nUnit = OzmProcessing_c::GetCurrentProcessingUnit();
  pClass->nDevice = OzmProcessing_c::GetCurrentCUDADevice();
  pClass->pOwner = this;
  m_oClasses.Insert({uKey, pClass});
  return pClass;
}

void *OzmCUDASlabAllocator_c::AllocateItem(SizeClass_s *pClass)
{
  Slab_s *pSlab = pClass->aLists[eListPartial].pFirst;
  if (!pSlab) pSlab = pClass->aLists[eListEmpty].pFirst;
  if (!pSlab) {
    const int64_t nBlockSize = pClass->nItemSize * c_nItemsPerSlab;
    char *pBlock = (char *)DeviceMalloc(nBlockSize);
    if (!pBlock) {
      WriteAllocationFailure(nBlockSize);
      return nullptr;
    }
    pSlab = new Slab_s;
    pSlab->pClass = pClass;
    pSlab->pBlock = pBlock;
    pSlab->nItemSize = pClass->nItemSize;
    pSlab->nItemCount = c_nItemsPerSlab;
    pSlab->nFreeCount = c_nItemsPerSlab;
    for (int k = 0; k < c_nItemsPerSlab; ++k)
      pSlab->aNextFree[k] = (int8_t)(k + 1 < c_nItemsPerSlab ? k + 1 : -1);
    pSlab->iFirstFree = 0;
    pSlab->uUsedItems = 0;
    ++pClass->nSlabsCreated;
    LinkFront(pClass, pSlab, eListEmpty);
  }

  const int k = pSlab->iFirstFree;
  pSlab->iFirstFree = pSlab->aNextFree[k];
  --pSlab->nFreeCount;
  pSlab->uUsedItems |= (uint8_t)(1u << k);
  Relink(pSlab); // empty -> front of partial, last item -> full

  void *pDevice = pSlab->pBlock + k * pSlab->nItemSize;
  decltype(m_oPointers)::Entry_s *pEntry;
  m_oPointers.Insert({(uint64_t)(uintptr_t)pDevice, pSlab}, &pEntry);
  pEntry->value = pSlab;
  return pDevice;
}

void OzmCUDASlabAllocator_c::Free(void *pDevice)
{
  if (!pDevice) return;
  const uint64_t uKey = (uint64_t)(uintptr_t)pDevice;
  Slab_s *pSlab = nullptr;
  if (const auto *pEntry = m_oPointers.Find(uKey)) {
    pSlab = pEntry->value;
    m_oPointers.Erase(uKey);
  }
  if (pSlab)
    ReleaseItem(pSlab, pDevice);
  else
    DeviceFree(pDevice);
}

void OzmCUDASlabAllocator_c::ReleaseItem(Slab_s *pSlab, void *pDevice)
{
  const int64_t nOffset = (char *)pDevice - pSlab->pBlock;
  const int64_t k = nOffset / pSlab->nItemSize;
  OZM_ASSERT(nOffset % pSlab->nItemSize == 0 && k >= 0 && k < pSlab->nItemCount &&
                 (pSlab->uUsedItems >> k & 1),
             OZMCUDASLAB_SRC);
  pSlab->uUsedItems &= (uint8_t) ~(1u << k);
  pSlab->aNextFree[k] = pSlab->iFirstFree;
  pSlab->iFirstFree = (int8_t)k;
  ++pSlab->nFreeCount;
  Relink(pSlab);

  SizeClass_s *pClass = pSlab->pClass;
  if (pSlab->eList == eListEmpty)
    while (pClass->aLists[eListEmpty].nCount > 1)
      GiveBackSlab(pClass, pClass->aLists[eListEmpty].pFirst);
}

void OzmCUDASlabAllocator_c::GiveBackSlab(SizeClass_s *pClass, Slab_s *pSlab)
{
  Unlink(pClass, pSlab);
  DeviceFree(pSlab->pBlock);
  delete pSlab;
  ++pClass->nSlabsGivenBack;
}

void OzmCUDASlabAllocator_c::EmptySlabAllocator()
{
  std::vector<uint32_t> lnSlabsToDelete;
  for (int64_t i = m_oClasses.NextUsedSlot(0); i >= 0; i = m_oClasses.NextUsedSlot(i + 1)) {
    SizeClass_s *pClass = m_oClasses.GetEntry(i).value;
    while (Slab_s *pSlab = pClass->aLists[eListEmpty].pFirst)
      GiveBackSlab(pClass, pSlab);
    if (!pClass->aLists[eListPartial].nCount && !pClass->aLists[eListFull].nCount)
      lnSlabsToDelete.push_back(m_oClasses.GetEntry(i).key);
  }
  for (const uint32_t uKey : lnSlabsToDelete) {
    delete m_oClasses.Find(uKey)->value;
    m_oClasses.Erase(uKey);
  }
}

bool OzmCUDASlabAllocator_c::GetClassInfo(int64_t nRoundedSize, ClassInfo_s &rInfo) const
{
  if (nRoundedSize < 1 || nRoundedSize > c_nMaxSlabItemSize) return false;
  const auto *pEntry = m_oClasses.Find((uint32_t)nRoundedSize);
  if (!pEntry) return false;
  const SizeClass_s *pClass = pEntry->value;
  rInfo.nItemSize = pClass->nItemSize;
  rInfo.nUnit = pClass->nUnit;
  rInfo.nDevice = pClass->nDevice;
  rInfo.nEmptySlabs = pClass->aLists[eListEmpty].nCount;
  rInfo.nPartialSlabs = pClass->aLists[eListPartial].nCount;
  rInfo.nFullSlabs = pClass->aLists[eListFull].nCount;
  rInfo.nSlabsCreated = pClass->nSlabsCreated;
  rInfo.nSlabsGivenBack = pClass->nSlabsGivenBack;
  return true;
}
