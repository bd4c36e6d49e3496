#pragma once
// The shared, reference-counted byte block behind every BLOB handle, and the process-wide BLOB
// memory budget. Managed blocks larger than 4096 bytes sit in a swap list and may be moved out of
// memory, least recently used first, when the bytes in memory would pass the limit.
//
// Locking: the swap list, the budget counters, pin counts, loaders and swap state are guarded by the
// one recursive mutex "OzmBLOBData_c" (taken before the file-system mutex, since swap files are
// written while it is held). Reference counts and the stamp counter are atomic; only the last release
// takes the mutex. The write-lock flag, the used size and the contents belong to the block's writer.

#include <atomic>
#include <cstdint>

class OzmBLOBData_c;

typedef void (*OzmBLOBData_DeAllocator_t)(void *pBuffer);

// Budget counters handed to the memory callback, in bytes.
struct OzmBLOBDataMemoryStats_s
{
  int64_t nBytesInMemory;
  int64_t nBytesSwappedOut;
  int64_t nBytesDeferred;
};
static_assert(sizeof(OzmBLOBDataMemoryStats_s) == 24);

typedef void (*OzmBLOBData_MemoryCallback_t)(const OzmBLOBDataMemoryStats_s *pStats);

// Deferred contents of a block: fills the buffer at the block's first access. Owned by the block.
class OzmBLOBDataLoader_c
{
public:
  virtual ~OzmBLOBDataLoader_c() = default;
  // Fills the buffer; on failure zeroes it and answers false.
  virtual bool LoadBuffer(void *pBuffer, uint64_t nSize) = 0;
  virtual uint64_t GetSize() = 0;
};

// Where swapped-out bytes go. Init installs the swap files (OzmBLOBSwapFile_c) and DeInit removes
// them; without a swapper nothing is swapped out and every block stays in memory.
class OzmBLOBDataSwapper_c
{
public:
  virtual ~OzmBLOBDataSwapper_c() = default;
  // Called with "OzmBLOBData_c" held. Writes nSize bytes of the block's buffer and answers the
  // loader that reads them back (deleting it removes the copy), or null when they could not be
  // written: the block then stays in memory.
  virtual OzmBLOBDataLoader_c *WriteSwapFile(const OzmBLOBData_c *pBlock, const void *pBuffer,
                                             uint64_t nSize) = 0;
  virtual void SetDefaultSwapFolder() = 0;
};

// Block pointers with four inline slots; frees only its own storage.
class OzmBLOBDataPtrList_c
{
public:
  OzmBLOBDataPtrList_c() : m_ppItems(m_apInline) {}
  ~OzmBLOBDataPtrList_c();
  OzmBLOBDataPtrList_c(const OzmBLOBDataPtrList_c &) = delete;
  OzmBLOBDataPtrList_c &operator=(const OzmBLOBDataPtrList_c &) = delete;

  void Add(OzmBLOBData_c *pBlock);
  void Empty() { m_nCount = 0; }
  int32_t GetCount() const { return m_nCount; }
  OzmBLOBData_c *GetAt(int32_t i) const { return m_ppItems[i]; }

private:
  static constexpr int32_t kInlineCount = 4;

  OzmBLOBData_c **m_ppItems;
  int32_t m_nCount = 0;
  int32_t m_nCapacity = kInlineCount;
  OzmBLOBData_c *m_apInline[kInlineCount];
};

// Pins taken by a reader. Destroying the list (or UnpinAll) releases them; a block is listed once
// per pin. Belongs to one thread.
class OzmBLOBDataPinList
{
public:
  OzmBLOBDataPinList(const char *szFile, int nLine);
  ~OzmBLOBDataPinList() { UnpinAll(); }
  OzmBLOBDataPinList(const OzmBLOBDataPinList &) = delete;
  OzmBLOBDataPinList &operator=(const OzmBLOBDataPinList &) = delete;

  void Add(OzmBLOBData_c *pBlock) { m_lcPinList.Add(pBlock); } // the caller has pinned it
  void UnpinAll();
  int32_t GetCount() const { return m_lcPinList.GetCount(); }

private:
  OzmBLOBDataPtrList_c m_lcPinList;
};

class OzmBLOBData_c
{
public:
  static constexpr uint64_t kSwapThreshold = 4096; // managed blocks above this size can be swapped

  OzmBLOBData_c(); // always fatal: blocks are made by the handle layer with a size or a buffer
  // A block of nAllocatedSize bytes; the buffer is made at the first access.
  OzmBLOBData_c(const char *szAllocationName, int32_t nUnmanaged, uint64_t nAllocatedSize);
  // A copy of the source (its used bytes and one more).
  OzmBLOBData_c(const char *szAllocationName, int32_t nUnmanaged, OzmBLOBData_c *pSource);
  // A copy of the source in a buffer of nNewAllocatedSize bytes.
  OzmBLOBData_c(const char *szAllocationName, int32_t nUnmanaged, OzmBLOBData_c *pSource,
                uint64_t nNewAllocatedSize);
  // Over the caller's buffer, freed by pfDeAllocator (null: not owned). Never managed.
  OzmBLOBData_c(const char *szAllocationName, void *pBuffer, uint64_t nSize,
                OzmBLOBData_DeAllocator_t pfDeAllocator);
  // Takes ownership of a buffer from AllocateBuffer.
  OzmBLOBData_c(const char *szAllocationName, int32_t nUnmanaged, void *pBuffer, uint64_t nSize);
  // Over the caller's buffer without ownership. Never managed.
  OzmBLOBData_c(const char *szAllocationName, void *pBuffer, uint64_t nSize);
  OzmBLOBData_c(const OzmBLOBData_c &) = delete;
  OzmBLOBData_c &operator=(const OzmBLOBData_c &) = delete;

  // Read without a pin: a managed block is never swapped out again afterwards.
  void *GetBuffer();
  // Read pinned: the pointer lives as long as the pin list holds the pin.
  void *GetPinnedBuffer(OzmBLOBDataPinList &rPinList);
  // Write access until UnlockBuffer; the flag is not a counter.
  void *LockBuffer();
  void UnlockBuffer() { m_isWriteLocked.store(false, std::memory_order_release); }
  bool IsWriteLocked() const { return m_isWriteLocked.load(std::memory_order_acquire); }

  void Pin();
  void Unpin();
  uint64_t GetPinCount() const { return m_nPinCount.load(std::memory_order_relaxed); }

  void SetSize(int64_t nSize);
  uint64_t GetSize() const { return m_nUsedSize; }
  uint64_t GetAllocatedSize() const { return _nAllocatedSize; }
  bool IsOwner() const { return _pfDeAllocator != nullptr; }

  void AddRef() { m_nRefCount.fetch_add(1, std::memory_order_relaxed); }
  void Release(); // the last release destroys the block
  bool IsUnique() const { return m_nRefCount.load(std::memory_order_acquire) == 1; }
  int32_t GetRefCount() const { return m_nRefCount.load(std::memory_order_acquire); }

  void CopyFrom(OzmBLOBData_c *pSource);
  bool Compare(OzmBLOBData_c *pOther);
  bool Overlaps(const void *pStart, int64_t nLength);
  bool Contains(const void *pStart, int64_t nLength);

  void AddDependent(OzmBLOBData_c *pBlock);
  bool HasDependent(const OzmBLOBData_c *pBlock) const;
  void ReleaseDependents();
  void CopyDependents(const OzmBLOBData_c *pOther);

  void SetLoader(OzmBLOBDataLoader_c *pLoader); // owned from now on
  void RegisterManaged();                       // enters a qualifying block in the swap list

  // State for diagnostics and tests.
  uint64_t GetStamp() const { return m_uStamp.load(std::memory_order_relaxed); }
  int32_t GetSwapListIndex() const;
  bool IsSwappedOut() const;

  // Buffers a block owns by default: 16-byte aligned, freed by FreeBuffer.
  static void *AllocateBuffer(uint64_t nSize);
  static void FreeBuffer(void *pBuffer);

  static void Init();
  static void DeInit();
  static void RegisterMemoryCallback(OzmBLOBData_MemoryCallback_t pfCallback);
  static int64_t GetBytesInMemory();
  static int64_t GetBytesSwappedOut();
  static int64_t GetBytesDeferred();
  static void SetMemoryLimit(uint64_t nBytes); // 0 = no limit
  static uint64_t GetMemoryLimit();
  static void SwapOutUntil(uint64_t nTargetBytes);
  static void SwapInAll();
  static void SetSwapper(OzmBLOBDataSwapper_c *pSwapper); // not owned; null: nothing is swapped
  static void SetDefaultSwapFolder();

  // Locks "OzmBLOBData_c" unless the calling thread holds it already; answers whether it locked.
  static bool LockGlobalMutex(const char *szFile, int nLine);
  static void UnlockGlobalMutex();

  static int32_t GetSwapListCount();
  static void SetStampCounter(uint64_t uStamp); // tests only: the next stamp follows this one

private:
  ~OzmBLOBData_c();

  void InitCommon(int32_t nUnmanaged);
  void *MakeResident(); // under the mutex
  void InitNewBuffer();
  void AllocateOwnBuffer(); // under the mutex: makes room, allocates, counts
  void AllocateAndCopy(OzmBLOBData_c *pSource, uint64_t nCopy);
  void ReleaseData();
  void Unregister();
  bool IsEligibleForSwapOut() const;

  static uint64_t NextStamp();
  static void MakeRoom(uint64_t nBytes);
  static bool SwapOut(OzmBLOBData_c *pBlock);
  static void SwapIn(OzmBLOBData_c *pBlock);
  static void CompactSwapList();
  static void Notify();

  std::atomic<uint64_t> m_uStamp{0}; // 0 unmanaged, 1 pinned by GetBuffer, >= 2 swappable (LRU order)
  int32_t m_nSwapListIndex = -1;     // guarded by the mutex
  std::atomic<uint8_t *> m_puBuffer{nullptr};
  uint64_t m_nUsedSize = 0;
  uint64_t _nAllocatedSize = 0;
  OzmBLOBData_DeAllocator_t _pfDeAllocator = nullptr;
  std::atomic<bool> m_isWriteLocked{false};
  std::atomic<uint64_t> m_nPinCount{0}; // changed under the mutex
  bool m_isMaterialised = false;        // had a buffer once: a null buffer now means swapped out
  OzmBLOBDataLoader_c *m_pLoader = nullptr;
  OzmBLOBDataLoader_c *m_pSwapLoader = nullptr;
  OzmBLOBDataPtrList_c *m_plcOzmBLOBData = nullptr; // dependents, one reference each
  std::atomic<int32_t> m_nRefCount{1};
};

// Holds "OzmBLOBData_c" for a scope when the thread did not hold it already.
class OzmBLOBDataLock_c
{
public:
  OzmBLOBDataLock_c(const char *szFile, int nLine) : m_isLocked(OzmBLOBData_c::LockGlobalMutex(szFile, nLine))
  {}
  ~OzmBLOBDataLock_c() { Unlock(); }
  OzmBLOBDataLock_c(const OzmBLOBDataLock_c &) = delete;
  OzmBLOBDataLock_c &operator=(const OzmBLOBDataLock_c &) = delete;

  void Unlock()
  {
    if (m_isLocked) {
      m_isLocked = false;
      OzmBLOBData_c::UnlockGlobalMutex();
    }
  }
  void Lock(const char *szFile, int nLine)
  {
    if (!m_isLocked) m_isLocked = OzmBLOBData_c::LockGlobalMutex(szFile, nLine);
  }

private:
  bool m_isLocked;
};
