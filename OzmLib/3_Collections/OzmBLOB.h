#pragma once
// The engine's byte-buffer value type: a small copy-on-write handle to a shared OzmBLOBData_c block.
// Copies share the block; the first write through a shared handle copies it. A handle belongs to one
// thread (or to outside locking); the blocks behind it may be shared by handles of every thread.

#include <cstdint>

#include "3_Collections/OzmBLOBData.h"
#include "5_ProxyInterface/OzmProxyBLOB.h"

class OzmFile_c;

// Whether the blocks a handle makes take part in the BLOB memory budget.
enum OzmBLOBUnmanaged_e : int32_t
{
  eOzmBLOBManaged = 0,
  eOzmBLOBUnmanaged = 1,
};

class OzmBLOB_c : public Ozm::KavraLib::ProxyBLOB
{
public:
  OzmBLOB_c(); // empty, unmanaged
  OzmBLOB_c(const char *szAllocationName, OzmBLOBUnmanaged_e eUnmanaged);
  OzmBLOB_c(const char *szAllocationName, int64_t nAllocatedSize);   // managed, used size 0
  OzmBLOB_c(const OzmBLOB_c &rOther);                                // managed, shares the other's block
  OzmBLOB_c(const OzmBLOB_c &rOther, OzmBLOBUnmanaged_e eUnmanaged); // clone with the given flag
  // Over the caller's buffer, freed by pfDeAllocator (null: never freed).
  OzmBLOB_c(const char *szAllocationName, void *pBuffer, int64_t nSize,
            OzmBLOBData_DeAllocator_t pfDeAllocator);
  // Over the caller's buffer without ownership: the first write copies it, so it is never written.
  OzmBLOB_c(const char *szAllocationName, const void *pBuffer, int64_t nSize);
  ~OzmBLOB_c() override;
  OzmBLOB_c &operator=(const OzmBLOB_c &rOther) { return Assign(rOther); }

  // Ozm::KavraLib::ProxyBLOB
  void Release() override;
  ProxyBLOB &Assign(const ProxyBLOB &rOther) override;
  void Clear() override;
  void Resize(int64_t nAllocatedSize) override;
  int64_t GetAllocatedSize() const override;
  const void *GetBuffer() const override; // a managed block is never swapped out afterwards
  void *LockBuffer() override;
  void UnlockBufferAndSetSize() override;
  void CopyFrom(const void *pSource) override;
  bool GetFormat(int32_t &eElementType, int32_t &nComponentCount) const override;

  virtual void UnlockBuffer();
  virtual int64_t GetAllocationSizeFor(int64_t nSize) const; // growth policy of Add
  virtual const void *GetPinnedBuffer(OzmBLOBDataPinList &rPinList) const;

  // Sharing.
  OzmBLOB_c &Assign(const OzmBLOB_c &rOther);
  OzmBLOB_c &Assign(const ProxyBLOB *pOther); // null: Clear
  void SetData(OzmBLOBData_c *pData);         // takes a reference on it
  OzmBLOBData_c *DetachData();                // the reference passes to the caller
  OzmBLOBData_c *GetData() const { return m_pData; }
  void Swap(OzmBLOB_c *pcOzmBLOB); // exchanges the blocks only
  void WrapBuffer(const void *pBuffer, int64_t nSize);
  void AdoptBuffer(void *pBuffer, int64_t nSize); // buffer from OzmBLOBData_c::AllocateBuffer
  void LoadFrom(OzmBLOBDataLoader_c *pLoader);    // the bytes arrive at the first access
  void Allocate(int64_t nSize);                   // a fresh block, used size 0

  // Reading.
  int64_t GetSize() const;
  bool IsEmpty() const;
  static bool IsEmpty(const OzmBLOB_c *pcOzmBLOB);
  uint32_t GetHash() const;
  bool operator==(const OzmBLOB_c &rOther) const;
  bool operator!=(const OzmBLOB_c &rOther) const { return !(*this == rOther); }

  // Writing: every pointer comes from LockBuffer (or LockForAppend) and ends with UnlockBuffer.
  void *LockBuffer(const char *szAllocationName);
  void SetSize(int64_t nSize);
  void Add(const void *puBuffer, int64_t nSize);
  void Append(const OzmBLOB_c &rOther);
  void *LockForAppend(int64_t nSize); // room for nSize bytes behind the used ones
  void SetSingleU8(uint8_t uValue);
  void SetSingleU16(uint16_t uValue);
  void SetSingleU32(uint32_t uValue);
  void ZeroBuffer();

  // Files, positions from the beginning. A read allocates one byte more and leaves a zero behind the
  // bytes; it never asks for more than the file holds from its position, and on failure it leaves the
  // handle empty and answers false.
  bool ReadFromFile(OzmFile_c *pFile, int64_t nSize);
  bool ReadFromFileAt(OzmFile_c *pFile, int64_t nPosition, int64_t nSize);
  bool ReadWholeFile(OzmFile_c *pFile);
  bool LoadFromFile(const char *szPath, bool isUnderHome);
  bool WriteToFile(OzmFile_c *pFile) const;                    // the used bytes; false unless all are written
  bool SaveToFile(const char *szPath, bool isUnderHome) const; // replaces the file; false on a failed write
  // False without writing when the file holds these bytes already.
  bool SaveToFileIfChanged(const char *szPath, bool isUnderHome) const;

  bool IsExactSize() const { return m_isExactSize; }
  void SetExactSize(bool isExactSize) { m_isExactSize = isExactSize; }

  static int32_t GetMinimumLength();
  static void SetMinimumLength(int32_t nLengthMin);
  static bool IsShareOnCopy();
  static void SetShareOnCopy(bool isShareOnCopy); // tests only; they restore the previous value

  // Links of the BLOB factory's list of the handles it made; nothing here follows them.
  OzmBLOB_c *pNext = nullptr;
  OzmBLOB_c *pPrevious = nullptr;

protected:
  void NewBlock(int64_t nSize);
  void ReplaceWithCopy(uint64_t nNewAllocatedSize = 0); // 0: same size
  void DropData();

  OzmBLOBData_c *m_pData = nullptr; // null: empty
  int32_t m_nUnmanaged;
  bool m_isExactSize = false;
};
