#include "3_Collections/OzmBLOBData.h"

#include <cstring>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmMem.h"
#include "2_OzmVFS/OzmMutex.h"
#include "3_Collections/OzmBLOBSwapFile.h"

namespace {

const char *const kSource = "3_Collections\\OzmBLOBData";

// Larger than any address space we run in: such a request can only be a bad size.
constexpr uint64_t kMaxBufferSize = 1ull << 47;
// Copies up to this size run under the mutex; longer ones run without it, both blocks pinned.
constexpr uint64_t kCopyUnderLock = 16384;

// "OzmBLOBData_c" lives for the whole process, so blocks released before Init or after DeInit
// (static objects, late threads) are still guarded.
OzmMutex &TheMutex()
{
  static OzmMutex *s_pMutex = new OzmMutex("OzmBLOBData_c");
  return *s_pMutex;
}
thread_local bool t_isMutexOwner = false;

// Counters are written under the mutex and read anywhere.
std::atomic<int64_t> g_nBytesInMemory{0};
std::atomic<int64_t> g_nBytesSwappedOut{0};
std::atomic<int64_t> g_nBytesDeferred{0};
std::atomic<uint64_t> g_nMemoryLimit{0};

std::atomic<uint64_t> g_uStampCounter{2};

// Guarded by the mutex.
OzmBLOBData_c **g_ppSwapList = nullptr; // null until first use
int32_t g_nSwapListCount = 0;
int32_t g_nSwapListCapacity = 0;
OzmBLOBData_MemoryCallback_t g_pfMemoryCallback = nullptr;
OzmBLOBDataSwapper_c *g_pSwapper = nullptr;

void CreateSwapList()
{
  if (g_ppSwapList) return;
  g_nSwapListCapacity = 64;
  g_ppSwapList = (OzmBLOBData_c **)OzmMem_MallocFn(sizeof(OzmBLOBData_c *) * g_nSwapListCapacity);
  g_nSwapListCount = 0;
}

} // namespace

#define OZM_BLOBDATA_LOCK OzmBLOBDataLock_c oBLOBDataLock(__FILE__, __LINE__)

// ---------------------------------------------------------------------------------------------------
// Pointer lists

OzmBLOBDataPtrList_c::~OzmBLOBDataPtrList_c()
{
  if (m_ppItems != m_apInline) OzmMem_FreeFn(m_ppItems);
}

void OzmBLOBDataPtrList_c::Add(OzmBLOBData_c *pBlock)
{
  if (m_nCount == m_nCapacity) {
    int32_t nCapacity = m_nCapacity * 2;
    if (m_ppItems == m_apInline) {
      m_ppItems = (OzmBLOBData_c **)OzmMem_MallocFn(sizeof(OzmBLOBData_c *) * nCapacity);
      memcpy(m_ppItems, m_apInline, sizeof m_apInline);
    } else {
      m_ppItems = (OzmBLOBData_c **)OzmMem_ReAllocFn(m_ppItems, sizeof(OzmBLOBData_c *) * nCapacity);
    }
    m_nCapacity = nCapacity;
  }
  m_ppItems[m_nCount++] = pBlock;
}

OzmBLOBDataPinList::OzmBLOBDataPinList(const char *, int) {}

void OzmBLOBDataPinList::UnpinAll()
{
  if (m_lcPinList.GetCount() == 0) return;
  OZM_BLOBDATA_LOCK;
  for (int32_t i = 0; i < m_lcPinList.GetCount(); ++i)
    m_lcPinList.GetAt(i)->Unpin();
  m_lcPinList.Empty();
}

// ---------------------------------------------------------------------------------------------------
// Construction and destruction

OzmBLOBData_c::OzmBLOBData_c()
{
  OZM_ERROR(kSource, "Don't use this constructor, guard against STL or anyone else using/creating it.");
}

void OzmBLOBData_c::InitCommon(int32_t nUnmanaged)
{
  if (nUnmanaged == 0) m_uStamp.store(NextStamp(), std::memory_order_relaxed);
}

OzmBLOBData_c::OzmBLOBData_c(const char *, int32_t nUnmanaged, uint64_t nAllocatedSize)
{
  OZM_ASSERT_MSG(
      nAllocatedSize > 0, kSource,
      "If you don't need the data, you don't need this class, and the OzmBLOB_c should have a null ref.");
  InitCommon(nUnmanaged);
  _nAllocatedSize = nAllocatedSize;
  _pfDeAllocator = FreeBuffer;
}

OzmBLOBData_c::OzmBLOBData_c(const char *, int32_t nUnmanaged, OzmBLOBData_c *pSource)
{
  OZM_ASSERT(pSource, kSource);
  InitCommon(nUnmanaged);
  _pfDeAllocator = FreeBuffer;
  CopyFrom(pSource);
}

OzmBLOBData_c::OzmBLOBData_c(const char *, int32_t nUnmanaged, OzmBLOBData_c *pSource,
                             uint64_t nNewAllocatedSize)
{
  OZM_ASSERT(pSource, kSource);
  InitCommon(nUnmanaged);
  _nAllocatedSize = nNewAllocatedSize;
  m_nUsedSize = pSource->m_nUsedSize < nNewAllocatedSize ? pSource->m_nUsedSize : nNewAllocatedSize;
  AllocateAndCopy(pSource, pSource->_nAllocatedSize < nNewAllocatedSize ? pSource->_nAllocatedSize
                                                                        : nNewAllocatedSize);
}

OzmBLOBData_c::OzmBLOBData_c(const char *, void *pBuffer, uint64_t nSize,
                             OzmBLOBData_DeAllocator_t pfDeAllocator)
{
  m_puBuffer.store((uint8_t *)pBuffer, std::memory_order_relaxed);
  m_nUsedSize = _nAllocatedSize = nSize;
  _pfDeAllocator = pfDeAllocator;
  m_isMaterialised = true;
  if (pfDeAllocator) {
    OZM_BLOBDATA_LOCK;
    g_nBytesInMemory.fetch_add((int64_t)nSize, std::memory_order_relaxed);
    Notify();
  }
}

OzmBLOBData_c::OzmBLOBData_c(const char *, int32_t nUnmanaged, void *pBuffer, uint64_t nSize)
{
  InitCommon(nUnmanaged);
  _pfDeAllocator = FreeBuffer;
  m_nUsedSize = _nAllocatedSize = nSize;
  OZM_BLOBDATA_LOCK;
  if (GetStamp() >= 2) MakeRoom(nSize);
  m_puBuffer.store((uint8_t *)pBuffer, std::memory_order_release);
  m_isMaterialised = true;
  g_nBytesInMemory.fetch_add((int64_t)nSize, std::memory_order_relaxed);
  Notify();
}

OzmBLOBData_c::OzmBLOBData_c(const char *, void *pBuffer, uint64_t nSize)
{
  m_puBuffer.store((uint8_t *)pBuffer, std::memory_order_relaxed);
  m_nUsedSize = _nAllocatedSize = nSize;
  m_isMaterialised = true;
}

void OzmBLOBData_c::Release()
{
  int32_t nBefore = m_nRefCount.fetch_sub(1, std::memory_order_acq_rel);
  if (nBefore > 1) return;
  OZM_ASSERT(nBefore == 1, kSource);
  OZM_BLOBDATA_LOCK;
  if (IsWriteLocked())
    OzmLog_c::Message(5, "OzmBLOBData", "Warning: Locked OzmBLOBData is being destructed\n");
  if (GetPinCount() > 0) {
    OzmLog_c::Message(5, "OzmBLOBData", "Error: Pinned OzmBLOBData is being destructed\n");
    OZM_ERROR(kSource, "Error: Pinned OzmBLOBDataPin being destructed. Build with "
                       "OZMBLOBDATA_TRACK_BLOBDATAPIN_NAME to keep track of pins");
  }
  delete this;
}

OzmBLOBData_c::~OzmBLOBData_c()
{
  OZM_BLOBDATA_LOCK;
  if (_nAllocatedSize != 0 || m_puBuffer.load(std::memory_order_relaxed) || m_pLoader || m_pSwapLoader)
    ReleaseData();
  ReleaseDependents();
  if (m_nSwapListIndex >= 0) Unregister();
}

// Under the mutex.
void OzmBLOBData_c::ReleaseData()
{
  if (m_pLoader) {
    g_nBytesDeferred.fetch_sub((int64_t)m_pLoader->GetSize(), std::memory_order_relaxed);
    Notify();
    delete m_pLoader;
    m_pLoader = nullptr;
  }
  if (m_pSwapLoader && !m_puBuffer.load(std::memory_order_relaxed)) {
    if (_pfDeAllocator == FreeBuffer) {
      // Dropped without reading it back; deleting the loader removes the swapped bytes.
      m_isMaterialised = false;
      g_nBytesSwappedOut.fetch_sub((int64_t)_nAllocatedSize, std::memory_order_relaxed);
      Notify();
      delete m_pSwapLoader;
      m_pSwapLoader = nullptr;
    } else {
      SwapIn(this); // a foreign deallocator gets its bytes back
    }
  }
  uint8_t *puBuffer = m_puBuffer.load(std::memory_order_relaxed);
  if (_pfDeAllocator && puBuffer) {
    _pfDeAllocator(puBuffer);
    g_nBytesInMemory.fetch_sub((int64_t)_nAllocatedSize, std::memory_order_relaxed);
    Notify();
  }
  _nAllocatedSize = 0;
  m_puBuffer.store(nullptr, std::memory_order_relaxed);
  m_isMaterialised = false;
}

// Under the mutex: the last entry takes the block's place.
void OzmBLOBData_c::Unregister()
{
  int32_t i = m_nSwapListIndex;
  if (g_ppSwapList) {
    OZM_ASSERT(i < g_nSwapListCount && g_ppSwapList[i] == this, kSource);
    OzmBLOBData_c *pLast = g_ppSwapList[--g_nSwapListCount];
    g_ppSwapList[i] = pLast;
    pLast->m_nSwapListIndex = i;
  }
  m_nSwapListIndex = -1;
}

// ---------------------------------------------------------------------------------------------------
// Buffers

void *OzmBLOBData_c::AllocateBuffer(uint64_t nSize)
{
  if (nSize >= kMaxBufferSize)
    OzmDebug_CheckFailed(
        OZM_KIND_OUT_OF_MEMORY, kSource, __LINE__, "",
        OzmDebug_FormatMessage("Out of memory trying to allocate %lld bytes", (long long)nSize));
  void *pBuffer = OzmMem_MallocFn(nSize);
  OZM_ASSERT(((uintptr_t)pBuffer & 15) == 0, kSource);
  return pBuffer;
}

void OzmBLOBData_c::FreeBuffer(void *pBuffer)
{
  OzmMem_FreeFn(pBuffer);
}

// Under the mutex.
void OzmBLOBData_c::AllocateOwnBuffer()
{
  if (GetStamp() >= 2) MakeRoom(_nAllocatedSize);
  m_puBuffer.store((uint8_t *)AllocateBuffer(_nAllocatedSize), std::memory_order_release);
  m_isMaterialised = true;
  g_nBytesInMemory.fetch_add((int64_t)_nAllocatedSize, std::memory_order_relaxed);
  Notify();
}

// Under the mutex: the step behind every access.
void *OzmBLOBData_c::MakeResident()
{
  if (GetStamp() >= 2) m_uStamp.store(NextStamp(), std::memory_order_relaxed);
  uint8_t *puBuffer = m_puBuffer.load(std::memory_order_relaxed);
  if (puBuffer) return puBuffer;
  if (m_pSwapLoader) {
    SwapIn(this);
  } else if (!m_isMaterialised) {
    AllocateOwnBuffer();
    InitNewBuffer();
  }
  return m_puBuffer.load(std::memory_order_relaxed);
}

void OzmBLOBData_c::InitNewBuffer()
{
  uint8_t *puBuffer = m_puBuffer.load(std::memory_order_relaxed);
  if (!m_pLoader) {
    puBuffer[0] = 0; // reads as an empty text
    return;
  }
  if (!m_pLoader->LoadBuffer(puBuffer, _nAllocatedSize)) OZM_ERROR(kSource, "InitNewBuffer failed");
  g_nBytesDeferred.fetch_sub((int64_t)m_pLoader->GetSize(), std::memory_order_relaxed);
  Notify();
  delete m_pLoader;
  m_pLoader = nullptr;
}

void *OzmBLOBData_c::GetBuffer()
{
  if (GetStamp() == 0) {
    // Unmanaged buffers never move once made; only their lazy creation needs the mutex.
    uint8_t *puBuffer = m_puBuffer.load(std::memory_order_acquire);
    if (puBuffer) return puBuffer;
    OZM_BLOBDATA_LOCK;
    return MakeResident();
  }
  OZM_BLOBDATA_LOCK;
  void *pBuffer = MakeResident();
  if (GetStamp() >= 2) m_uStamp.store(1, std::memory_order_relaxed); // handed out unpinned: stays in memory
  return pBuffer;
}

void *OzmBLOBData_c::GetPinnedBuffer(OzmBLOBDataPinList &rPinList)
{
  OZM_BLOBDATA_LOCK;
  m_nPinCount.fetch_add(1, std::memory_order_relaxed);
  rPinList.Add(this);
  return MakeResident();
}

void *OzmBLOBData_c::LockBuffer()
{
  if (GetStamp() == 0) {
    m_isWriteLocked.store(true, std::memory_order_release);
    uint8_t *puBuffer = m_puBuffer.load(std::memory_order_acquire);
    if (puBuffer) return puBuffer;
    OZM_BLOBDATA_LOCK;
    return MakeResident();
  }
  OZM_BLOBDATA_LOCK;
  m_isWriteLocked.store(true, std::memory_order_release);
  return MakeResident();
}

void OzmBLOBData_c::Pin()
{
  OZM_BLOBDATA_LOCK;
  m_nPinCount.fetch_add(1, std::memory_order_relaxed);
}

void OzmBLOBData_c::Unpin()
{
  OZM_BLOBDATA_LOCK;
  OZM_ASSERT(GetPinCount() > 0, kSource);
  m_nPinCount.fetch_sub(1, std::memory_order_relaxed);
}

void OzmBLOBData_c::SetSize(int64_t nSize)
{
  if (!_pfDeAllocator)
    OzmDebug_CheckFailed(OZM_KIND_ASSERTION, kSource, __LINE__, "_pfDeAllocator",
                         "You are not the owner of the data.");
  if (!(nSize >= 0 && (uint64_t)nSize <= _nAllocatedSize))
    OzmDebug_CheckFailed(
        OZM_KIND_ASSERTION, kSource, __LINE__, "nSize >= 0 && nSize <= _nAllocatedSize",
        "You can't use SetSize() to expand the size.  Use the copy and expand constructor instead.");
  m_nUsedSize = (uint64_t)nSize;
}

// ---------------------------------------------------------------------------------------------------
// Contents

void OzmBLOBData_c::CopyFrom(OzmBLOBData_c *pSource)
{
  if (!_pfDeAllocator)
    OzmDebug_CheckFailed(OZM_KIND_ASSERTION, kSource, __LINE__, "_pfDeAllocator",
                         "You are not the owner of the data.");
  if (pSource == this) return;
  if (_nAllocatedSize != 0 || m_puBuffer.load(std::memory_order_relaxed) || m_pLoader || m_pSwapLoader) {
    OZM_BLOBDATA_LOCK;
    ReleaseData();
  }
  ReleaseDependents();
  _nAllocatedSize = pSource->_nAllocatedSize;
  m_nUsedSize = pSource->m_nUsedSize;
  // One byte more when there is room, so a text's terminating zero travels with it.
  AllocateAndCopy(pSource, m_nUsedSize + (_nAllocatedSize > m_nUsedSize ? 1 : 0));
}

// Makes this block's buffer of _nAllocatedSize bytes, fills it with the source's first nCopy bytes and
// takes over the source's dependents.
void OzmBLOBData_c::AllocateAndCopy(OzmBLOBData_c *pSource, uint64_t nCopy)
{
  OzmBLOBDataLock_c oLock(__FILE__, __LINE__);
  pSource->m_nPinCount.fetch_add(1, std::memory_order_relaxed); // making room must not move the source
  const uint8_t *puSource = (const uint8_t *)pSource->MakeResident();
  if (!puSource) {
    pSource->m_nPinCount.fetch_sub(1, std::memory_order_relaxed);
    OZM_ERROR(kSource, "Failed to retrieve source OzmBLOBData buffer");
  }
  _pfDeAllocator = FreeBuffer;
  AllocateOwnBuffer();
  uint8_t *puBuffer = m_puBuffer.load(std::memory_order_relaxed);
  if (nCopy <= kCopyUnderLock) {
    memcpy(puBuffer, puSource, nCopy);
  } else {
    m_nPinCount.fetch_add(1, std::memory_order_relaxed);
    oLock.Unlock();
    memcpy(puBuffer, puSource, nCopy);
    oLock.Lock(__FILE__, __LINE__);
    m_nPinCount.fetch_sub(1, std::memory_order_relaxed);
  }
  pSource->m_nPinCount.fetch_sub(1, std::memory_order_relaxed);
  CopyDependents(pSource);
}

bool OzmBLOBData_c::Compare(OzmBLOBData_c *pOther)
{
  if (pOther == this) return true;
  if (m_nUsedSize != pOther->m_nUsedSize) return false;
  if (m_nUsedSize == 0) return true;
  // Pinning this one too keeps it in memory while the other is made resident.
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const void *pThis = GetPinnedBuffer(lcPins);
  const void *pThat = pOther->GetPinnedBuffer(lcPins);
  return memcmp(pThis, pThat, m_nUsedSize) == 0;
}

bool OzmBLOBData_c::Overlaps(const void *pStart, int64_t nLength)
{
  uintptr_t uBuffer;
  {
    OZM_BLOBDATA_LOCK;
    uBuffer = (uintptr_t)MakeResident();
  }
  uintptr_t uStart = (uintptr_t)pStart;
  return !(uStart + nLength - 1 < uBuffer || uBuffer + _nAllocatedSize - 1 < uStart);
}

bool OzmBLOBData_c::Contains(const void *pStart, int64_t nLength)
{
  if (m_nUsedSize == 0) return false;
  uintptr_t uBuffer;
  {
    OZM_BLOBDATA_LOCK;
    uBuffer = (uintptr_t)MakeResident();
  }
  uintptr_t uStart = (uintptr_t)pStart;
  return uStart >= uBuffer && uStart + nLength - 1 <= uBuffer + m_nUsedSize - 1;
}

// ---------------------------------------------------------------------------------------------------
// Dependents and loaders

void OzmBLOBData_c::AddDependent(OzmBLOBData_c *pBlock)
{
  OZM_BLOBDATA_LOCK;
  if (!m_plcOzmBLOBData) m_plcOzmBLOBData = new OzmBLOBDataPtrList_c;
  m_plcOzmBLOBData->Add(pBlock);
  pBlock->AddRef();
}

bool OzmBLOBData_c::HasDependent(const OzmBLOBData_c *pBlock) const
{
  OZM_BLOBDATA_LOCK;
  if (!m_plcOzmBLOBData) return false;
  for (int32_t i = 0; i < m_plcOzmBLOBData->GetCount(); ++i)
    if (m_plcOzmBLOBData->GetAt(i) == pBlock) return true;
  return false;
}

void OzmBLOBData_c::ReleaseDependents()
{
  if (!m_plcOzmBLOBData) return; // changed only by the block's owner
  OZM_BLOBDATA_LOCK;
  OzmBLOBDataPtrList_c *plcDependents = m_plcOzmBLOBData;
  m_plcOzmBLOBData = nullptr;
  for (int32_t i = 0; i < plcDependents->GetCount(); ++i)
    plcDependents->GetAt(i)->Release();
  delete plcDependents;
}

void OzmBLOBData_c::CopyDependents(const OzmBLOBData_c *pOther)
{
  if (!pOther->m_plcOzmBLOBData) return; // a shared block's list does not change
  OZM_BLOBDATA_LOCK;
  for (int32_t i = 0; i < pOther->m_plcOzmBLOBData->GetCount(); ++i) {
    OzmBLOBData_c *pBlock = pOther->m_plcOzmBLOBData->GetAt(i);
    if (!pBlock) continue;
    if (!m_plcOzmBLOBData) m_plcOzmBLOBData = new OzmBLOBDataPtrList_c;
    m_plcOzmBLOBData->Add(pBlock);
    pBlock->AddRef();
  }
}

void OzmBLOBData_c::SetLoader(OzmBLOBDataLoader_c *pLoader)
{
  OZM_ASSERT(pLoader && pLoader->GetSize() <= _nAllocatedSize, kSource);
  OZM_BLOBDATA_LOCK;
  if (m_pLoader) {
    g_nBytesDeferred.fetch_sub((int64_t)m_pLoader->GetSize(), std::memory_order_relaxed);
    delete m_pLoader;
  }
  m_pLoader = pLoader;
  g_nBytesDeferred.fetch_add((int64_t)pLoader->GetSize(), std::memory_order_relaxed);
  Notify();
}

// ---------------------------------------------------------------------------------------------------
// The swap list and the budget

void OzmBLOBData_c::RegisterManaged()
{
  if (GetStamp() < 2 || _nAllocatedSize <= kSwapThreshold) return;
  OZM_BLOBDATA_LOCK;
  if (m_nSwapListIndex >= 0) return;
  CreateSwapList();
  if (g_nSwapListCount == g_nSwapListCapacity) {
    g_nSwapListCapacity *= 2;
    g_ppSwapList =
        (OzmBLOBData_c **)OzmMem_ReAllocFn(g_ppSwapList, sizeof(OzmBLOBData_c *) * g_nSwapListCapacity);
  }
  m_nSwapListIndex = g_nSwapListCount;
  g_ppSwapList[g_nSwapListCount++] = this;
}

int32_t OzmBLOBData_c::GetSwapListIndex() const
{
  OZM_BLOBDATA_LOCK;
  return m_nSwapListIndex;
}

bool OzmBLOBData_c::IsSwappedOut() const
{
  OZM_BLOBDATA_LOCK;
  return m_pSwapLoader && !m_puBuffer.load(std::memory_order_relaxed);
}

bool OzmBLOBData_c::IsEligibleForSwapOut() const
{
  return m_nSwapListIndex >= 0 && GetStamp() >= 2 && _nAllocatedSize > kSwapThreshold &&
         m_puBuffer.load(std::memory_order_relaxed) && _pfDeAllocator && GetPinCount() == 0 &&
         !IsWriteLocked();
}

uint64_t OzmBLOBData_c::NextStamp()
{
  uint64_t uLast = g_uStampCounter.load(std::memory_order_relaxed), uStamp;
  do {
    uStamp = uLast + 1;
    if (uStamp == 0) uStamp = 2;
  } while (!g_uStampCounter.compare_exchange_weak(uLast, uStamp, std::memory_order_relaxed));
  return uStamp;
}

// Under the mutex.
void OzmBLOBData_c::Notify()
{
  if (!g_pfMemoryCallback) return;
  OzmBLOBDataMemoryStats_s oStats = {g_nBytesInMemory.load(std::memory_order_relaxed),
                                     g_nBytesSwappedOut.load(std::memory_order_relaxed),
                                     g_nBytesDeferred.load(std::memory_order_relaxed)};
  g_pfMemoryCallback(&oStats);
}

void OzmBLOBData_c::MakeRoom(uint64_t nBytes)
{
  uint64_t nLimit = g_nMemoryLimit.load(std::memory_order_relaxed);
  if (nLimit == 0) return;
  int64_t nInMemory = g_nBytesInMemory.load(std::memory_order_relaxed);
  if ((uint64_t)(nInMemory > 0 ? nInMemory : 0) + nBytes > nLimit)
    SwapOutUntil(nBytes < nLimit ? nLimit - nBytes : 0);
}

// Under the mutex: drops entries that can no longer be swapped, keeping the order.
void OzmBLOBData_c::CompactSwapList()
{
  int32_t nKept = 0;
  for (int32_t i = 0; i < g_nSwapListCount; ++i) {
    OzmBLOBData_c *pBlock = g_ppSwapList[i];
    if (pBlock->GetStamp() < 2) {
      pBlock->m_nSwapListIndex = -1;
      continue;
    }
    pBlock->m_nSwapListIndex = nKept;
    g_ppSwapList[nKept++] = pBlock;
  }
  g_nSwapListCount = nKept;
}

void OzmBLOBData_c::SwapOutUntil(uint64_t nTargetBytes)
{
  auto isAboveTarget = [nTargetBytes]() {
    int64_t nInMemory = g_nBytesInMemory.load(std::memory_order_relaxed);
    return nInMemory > 0 && (uint64_t)nInMemory > nTargetBytes;
  };
  if (!isAboveTarget()) return;
  OZM_BLOBDATA_LOCK;
  CreateSwapList();
  CompactSwapList();
  if (!g_pSwapper) return; // nowhere to put the bytes: everything stays in memory
  int nFailures = 0;
  while (isAboveTarget()) {
    // Least recently used first; on equal stamps the earlier entry wins.
    OzmBLOBData_c *pVictim = nullptr;
    for (int32_t i = 0; i < g_nSwapListCount; ++i) {
      OzmBLOBData_c *pBlock = g_ppSwapList[i];
      if (pBlock->IsEligibleForSwapOut() && (!pVictim || pBlock->GetStamp() < pVictim->GetStamp()))
        pVictim = pBlock;
    }
    if (!pVictim) break;
    if (SwapOut(pVictim))
      nFailures = 0;
    else if (++nFailures >= 11)
      break;
  }
}

// Under the mutex.
bool OzmBLOBData_c::SwapOut(OzmBLOBData_c *pBlock)
{
  if (!pBlock->IsEligibleForSwapOut() || !g_pSwapper) return false;
  uint8_t *puBuffer = pBlock->m_puBuffer.load(std::memory_order_relaxed);
  OzmBLOBDataLoader_c *pSwapLoader = g_pSwapper->WriteSwapFile(pBlock, puBuffer, pBlock->_nAllocatedSize);
  if (!pSwapLoader) return false;
  pBlock->m_pSwapLoader = pSwapLoader;
  pBlock->m_puBuffer.store(nullptr, std::memory_order_relaxed);
  FreeBuffer(puBuffer);
  g_nBytesInMemory.fetch_sub((int64_t)pBlock->_nAllocatedSize, std::memory_order_relaxed);
  Notify();
  g_nBytesSwappedOut.fetch_add((int64_t)pBlock->_nAllocatedSize, std::memory_order_relaxed);
  Notify();
  return true;
}

// Under the mutex: reads the swapped bytes back and drops the swap copy.
void OzmBLOBData_c::SwapIn(OzmBLOBData_c *pBlock)
{
  if (pBlock->GetStamp() >= 2) MakeRoom(pBlock->_nAllocatedSize);
  uint8_t *puBuffer = (uint8_t *)AllocateBuffer(pBlock->_nAllocatedSize);
  pBlock->m_puBuffer.store(puBuffer, std::memory_order_release);
  int64_t nSize = (int64_t)pBlock->m_pSwapLoader->GetSize();
  g_nBytesInMemory.fetch_add(nSize, std::memory_order_relaxed);
  Notify();
  g_nBytesSwappedOut.fetch_sub(nSize, std::memory_order_relaxed);
  Notify();
  if (!pBlock->m_pSwapLoader->LoadBuffer(puBuffer, pBlock->_nAllocatedSize))
    OZM_ERROR(kSource, "Could not load buffer from swap file");
  delete pBlock->m_pSwapLoader;
  pBlock->m_pSwapLoader = nullptr;
}

void OzmBLOBData_c::SwapInAll()
{
  OZM_BLOBDATA_LOCK;
  // Reading a block back may make room, which compacts the list; compaction keeps the order, so
  // the walk goes on behind the block just read wherever it now stands.
  int32_t i = 0;
  while (g_ppSwapList && i < g_nSwapListCount) {
    OzmBLOBData_c *pBlock = g_ppSwapList[i];
    if (pBlock->m_pSwapLoader && !pBlock->m_puBuffer.load(std::memory_order_relaxed)) {
      SwapIn(pBlock);
      if (pBlock->m_nSwapListIndex >= 0) i = pBlock->m_nSwapListIndex + 1;
      continue;
    }
    ++i;
  }
}

// ---------------------------------------------------------------------------------------------------
// Process-wide set-up

void OzmBLOBData_c::Init()
{
  OZM_BLOBDATA_LOCK;
  g_nBytesInMemory.store(0, std::memory_order_relaxed);
  g_nBytesSwappedOut.store(0, std::memory_order_relaxed);
  g_nBytesDeferred.store(0, std::memory_order_relaxed);
  g_pSwapper = OzmBLOBSwapFile_c::GetSwapper();
}

void OzmBLOBData_c::DeInit()
{
  OZM_BLOBDATA_LOCK;
  if (g_ppSwapList) {
    if (g_nSwapListCount > 0)
      OzmLog_c::Message(0, "OzmLib", "trying to delete non-empty swap list, %d items remaining\n",
                        g_nSwapListCount);
    // Blocks that outlive the list must not point into a later one.
    for (int32_t i = 0; i < g_nSwapListCount; ++i)
      g_ppSwapList[i]->m_nSwapListIndex = -1;
    OzmMem_FreeFn(g_ppSwapList);
    g_ppSwapList = nullptr;
    g_nSwapListCount = g_nSwapListCapacity = 0;
  }
  g_pfMemoryCallback = nullptr; // its owner is gone after shut-down
  g_pSwapper = nullptr;         // so is the file layer: nothing more is swapped out
}

void OzmBLOBData_c::RegisterMemoryCallback(OzmBLOBData_MemoryCallback_t pfCallback)
{
  OZM_BLOBDATA_LOCK;
  if (g_pfMemoryCallback) OZM_ERROR(kSource, "Callback already registered, can only handle one.");
  g_pfMemoryCallback = pfCallback;
}

int64_t OzmBLOBData_c::GetBytesInMemory()
{
  return g_nBytesInMemory.load(std::memory_order_relaxed);
}
int64_t OzmBLOBData_c::GetBytesSwappedOut()
{
  return g_nBytesSwappedOut.load(std::memory_order_relaxed);
}
int64_t OzmBLOBData_c::GetBytesDeferred()
{
  return g_nBytesDeferred.load(std::memory_order_relaxed);
}
uint64_t OzmBLOBData_c::GetMemoryLimit()
{
  return g_nMemoryLimit.load(std::memory_order_relaxed);
}

void OzmBLOBData_c::SetMemoryLimit(uint64_t nBytes)
{
  g_nMemoryLimit.store(nBytes, std::memory_order_relaxed);
  if (nBytes != 0) SwapOutUntil(nBytes);
}

void OzmBLOBData_c::SetSwapper(OzmBLOBDataSwapper_c *pSwapper)
{
  OZM_BLOBDATA_LOCK;
  g_pSwapper = pSwapper;
}

void OzmBLOBData_c::SetDefaultSwapFolder()
{
  OZM_BLOBDATA_LOCK;
  if (g_pSwapper) g_pSwapper->SetDefaultSwapFolder();
}

bool OzmBLOBData_c::LockGlobalMutex(const char *szFile, int nLine)
{
  if (t_isMutexOwner) return false;
  TheMutex().Lock(szFile, nLine);
  t_isMutexOwner = true;
  return true;
}

void OzmBLOBData_c::UnlockGlobalMutex()
{
  t_isMutexOwner = false;
  TheMutex().Unlock();
}

int32_t OzmBLOBData_c::GetSwapListCount()
{
  OZM_BLOBDATA_LOCK;
  return g_nSwapListCount;
}

void OzmBLOBData_c::SetStampCounter(uint64_t uStamp)
{
  g_uStampCounter.store(uStamp, std::memory_order_relaxed);
}
