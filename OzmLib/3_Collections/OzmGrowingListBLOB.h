#pragma once
// Lists of plain values kept in one memory-managed BLOB, so that large value lists take part in the
// BLOB memory budget, can be swapped out, are shared on copy and can be lent to readers as one block.
// The proxy layer reaches them through ISparsePODCollectionOzmSubObj.
//
// Elements are nItemSize units of nComponentBits bits (8: whole bytes, 1: single bits). Bits are packed
// from bit 0 of byte 0 upward; callers exchange bit elements as one byte (0 or 1) per bit.
// OzmGrowingListBool_c holds the state and implements bit elements; OzmGrowingListBLOB_c moves byte
// elements as blocks. Indexes are not checked: engine code passes good ones and the interface's
// outside callers check them before they call in. A list is used by one thread at a time.

#include <cstdint>

#include "3_Collections/OzmBLOB.h"
#include "3_Collections/OzmBLOBData.h"
#include "5_ProxyInterface/OzmCollectionInterfaces.h"

class OzmGrowingListBool_c : public Ozm::KavraLib::ISparsePODCollectionOzmSubObj
{
public:
  ~OzmGrowingListBool_c() override;
  OzmGrowingListBool_c &operator=(const OzmGrowingListBool_c &rOther); // shares the other's BLOB

  // Element format: nUnitBits is 8 or 1.
  void SetElementSize(int32_t nUnits, int32_t nUnitBits);
  int32_t GetElementSize() const { return m_nItemSize; }
  int32_t GetUnitBits() const { return m_nComponentBits; }
  void SetUnitBits(int32_t nUnitBits);
  int64_t GetSizeInBits() const { return m_nBitSize; }
  void SetSizeInBits(int64_t nBitSize) { m_nBitSize = nBitSize; } // the BLOB is not touched
  OzmBLOB_c &GetBLOB() { return m_cBLOB; }
  const OzmBLOB_c &GetBLOB() const { return m_cBLOB; }
  void SetReadOnly(bool isReadOnly) { m_isReadOnly = isReadOnly; }
  void SetAllowResize(bool isAllowResize) { m_isAllowResize = isAllowResize; }

  // The capacity must already cover n: a BLOB never grows past its allocation by a size change.
  void SetCount(int64_t nCount);
  void EnsureCapacity(int64_t nCount);

  static bool TestBit(const void *pData, int64_t nBit)
  {
    return (static_cast<const uint8_t *>(pData)[nBit >> 3] >> (nBit & 7)) & 1;
  }
  static void SetBit(void *pData, int64_t nBit, bool isSet)
  {
    uint8_t &u = static_cast<uint8_t *>(pData)[nBit >> 3];
    const uint8_t uMask = (uint8_t)(1u << (nBit & 7));
    u = isSet ? (uint8_t)(u | uMask) : (uint8_t)(u & ~uMask);
  }

  // IPODCollectionOzmSubObj
  int64_t GetCount() const override;
  int64_t GetCapacity() const override;
  void Clear() override;
  void Erase(int64_t nIndex, int64_t nCount) override;
  void Insert(int64_t nIndex, int64_t nCount) override;
  void SetCapacity(int64_t nCount) override;
  int32_t GetItemSize() const override { return m_nItemSize; }
  void SetItems(int64_t nIndex, int64_t nCount, const void *pValues) override;
  void SetBLOB(const Ozm::KavraLib::ProxyBLOB *pBLOB) override;
  void GetItems(void *pOut, int64_t nIndex, int64_t nCount) override;
  bool IsReadOnly() const override { return m_isReadOnly; }
  bool IsAllowResize() const override { return m_isAllowResize; }
  void *GetWriteLock(int64_t nIndex, int64_t nCount) override;
  const void *GetReadLock(int64_t nIndex, int64_t nCount) override;
  void Unlock() override;

  // ISparsePODCollectionOzmSubObj
  void SetBLOB(Ozm::KavraLib::ProxyBLOB *pBLOB) override
  {
    SetBLOB(static_cast<const Ozm::KavraLib::ProxyBLOB *>(pBLOB));
  }
  void SetItemsDirect(int64_t nStorageIndex, int64_t nCount, const void *pValues) override;
  void GetItemsDirect(void *pOut, int64_t nStorageIndex, int64_t nCount) override;

  // Hooks for derived lists; neutral here.
  virtual void BeforeAccess() {}                        // at the start of the byte-element operations
  virtual void FillDefault(void *pOut, int64_t nCount); // the value of elements without storage: zeros
  virtual int32_t GetReadLockCount() const { return m_lcPins.GetCount(); }
  virtual bool IsWriteLocked() const { return m_isWriteLocked; }
  virtual void OnSizeChanged() {}                                   // after every change of nBitSize
  virtual void OnDataChanged() {}                                   // after element writes
  virtual int64_t MapIndex(int64_t nIndex) const { return nIndex; } // negative: no storage
  virtual bool IsIdentityMapping() const { return true; }

protected:
  explicit OzmGrowingListBool_c(const char *szAllocationName);
  OzmGrowingListBool_c(const OzmGrowingListBool_c &rOther);

  int64_t ElementBits() const { return (int64_t)m_nItemSize * m_nComponentBits; }
  bool IsByteElements() const { return m_nComponentBits == 8; }
  // Bytes that hold nCount elements; an impossible size is fatal before anything is allocated.
  int64_t BytesFor(int64_t nCount) const;
  // Used size of the BLOB; the allocation stays (a plain size of 0 would drop it).
  void SetUsedBytes(int64_t nBytes);
  // The BLOB's allocation for nCount elements, contents and used size kept.
  void ResizeKeepingSize(int64_t nAllocatedBytes);
  void SetCapacityInternal(int64_t nCount);
  // Offset of element nIndex in bytes, or -1 when the element does not start on a byte.
  int64_t ByteOffsetOf(int64_t nIndex) const;

  OzmBLOB_c m_cBLOB;
  bool m_isExternallyChanged = false;
  bool m_isWriteLocked = false;
  int64_t m_nBitSize = 0;
  int32_t m_nItemSize = 0;
  int32_t m_nComponentBits = 0;
  bool m_isReadOnly = false;
  bool m_isAllowResize = true;
  OzmBLOBDataPinList m_lcPins; // taken by GetReadLock, released by Unlock

private:
  void WriteItems(int64_t nIndex, int64_t nCount, const void *pValues, bool isMapped);
  void ReadItems(void *pOut, int64_t nIndex, int64_t nCount, bool isMapped);
};

class OzmGrowingListBLOB_c : public OzmGrowingListBool_c
{
public:
  explicit OzmGrowingListBLOB_c(const char *szAllocationName = "OzmGrowingListBLOB_c");
  OzmGrowingListBLOB_c(const OzmGrowingListBLOB_c &rOther) : OzmGrowingListBool_c(rOther) {}
  OzmGrowingListBLOB_c &operator=(const OzmGrowingListBLOB_c &rOther)
  {
    OzmGrowingListBool_c::operator=(rOther);
    return *this;
  }

  void SetExternallyChanged(bool isChanged) override { m_isExternallyChanged = isChanged; }
  bool IsExternallyChanged() const override { return m_isExternallyChanged; }

  // Byte elements take the block paths below; bit elements go to the base class.
  void Clear() override;
  void Erase(int64_t nIndex, int64_t nCount) override;
  void Insert(int64_t nIndex, int64_t nCount) override;
  void SetCapacity(int64_t nCount) override;
  void SetItems(int64_t nIndex, int64_t nCount, const void *pValues) override;
  void GetItems(void *pOut, int64_t nIndex, int64_t nCount) override;
  void *GetWriteLock(int64_t nIndex, int64_t nCount) override;
  const void *GetReadLock(int64_t nIndex, int64_t nCount) override;
  void SetItemsDirect(int64_t nStorageIndex, int64_t nCount, const void *pValues) override;
  void GetItemsDirect(void *pOut, int64_t nStorageIndex, int64_t nCount) override;

private:
  void WriteBytes(int64_t nIndex, int64_t nCount, const void *pValues, bool isMapped, const char *szName);
  void ReadBytes(void *pOut, int64_t nIndex, int64_t nCount, bool isMapped);
};

// The element formats of the registered list kinds ("OzmGrowingListBLOB" followed by the format), in
// registration order.
struct OzmGrowingListBLOBFormat_s
{
  const char *szFormat;
  int32_t nItemSize;
  int32_t nComponentBits;
};
inline constexpr int32_t kOzmGrowingListBLOBFormatCount = 44;
extern const OzmGrowingListBLOBFormat_s g_aOzmGrowingListBLOBFormats[kOzmGrowingListBLOBFormatCount];
