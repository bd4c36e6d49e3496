#include "3_Collections/OzmGrowingListBLOB.h"

#include <climits>
#include <cstring>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"

namespace {

const char *const kSource = "3_Collections\\OzmGrowingListBLOB";

// Moves nBits bits inside one buffer; the ranges may overlap. Byte-aligned moves go as one block.
void MoveBits(uint8_t *puData, int64_t nTo, int64_t nFrom, int64_t nBits)
{
  if (nBits <= 0 || nTo == nFrom) return;
  const int64_t nWholeBits = ((nTo | nFrom) & 7) == 0 ? nBits & ~(int64_t)7 : 0;
  if (nTo > nFrom) {
    // Upward: the highest bits first, so nothing is overwritten before it is read.
    for (int64_t i = nBits - 1; i >= nWholeBits; --i)
      OzmGrowingListBool_c::SetBit(puData, nTo + i, OzmGrowingListBool_c::TestBit(puData, nFrom + i));
    if (nWholeBits) memmove(puData + (nTo >> 3), puData + (nFrom >> 3), (size_t)(nWholeBits >> 3));
  } else {
    if (nWholeBits) memmove(puData + (nTo >> 3), puData + (nFrom >> 3), (size_t)(nWholeBits >> 3));
    for (int64_t i = nWholeBits; i < nBits; ++i)
      OzmGrowingListBool_c::SetBit(puData, nTo + i, OzmGrowingListBool_c::TestBit(puData, nFrom + i));
  }
}

[[noreturn]] void FailTooLarge(int64_t nCount, int64_t nBits)
{
  OzmDebug_CheckFailed(OZM_KIND_OUT_OF_MEMORY, kSource, __LINE__, "",
                       OzmDebug_FormatMessage("%lld elements of %lld bits do not fit in a BLOB",
                                              (long long)nCount, (long long)nBits));
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Construction

OzmGrowingListBool_c::OzmGrowingListBool_c(const char *szAllocationName)
    : m_cBLOB(szAllocationName, eOzmBLOBManaged), m_lcPins(__FILE__, __LINE__)
{}

OzmGrowingListBool_c::OzmGrowingListBool_c(const OzmGrowingListBool_c &rOther)
    : ISparsePODCollectionOzmSubObj(rOther), m_cBLOB("OzmGrowingListBool_c", eOzmBLOBManaged),
      m_lcPins(__FILE__, __LINE__)
{
  *this = rOther;
}

OzmGrowingListBool_c::~OzmGrowingListBool_c()
{
  // Pins first: a block must not die pinned.
  m_lcPins.UnpinAll();
  if (m_isWriteLocked) m_cBLOB.UnlockBuffer();
}

OzmGrowingListBool_c &OzmGrowingListBool_c::operator=(const OzmGrowingListBool_c &rOther)
{
  if (&rOther == this) return *this;
  m_cBLOB.Assign(rOther.m_cBLOB);
  m_nItemSize = rOther.m_nItemSize;
  m_nComponentBits = rOther.m_nComponentBits;
  m_nBitSize = rOther.m_nBitSize;
  return *this;
}

void OzmGrowingListBool_c::SetElementSize(int32_t nUnits, int32_t nUnitBits)
{
  OZM_ASSERT(nUnits >= 0, kSource);
  SetUnitBits(nUnitBits);
  m_nItemSize = nUnits;
}

void OzmGrowingListBool_c::SetUnitBits(int32_t nUnitBits)
{
  OZM_ASSERT_MSG(nUnitBits == 8 || nUnitBits == 1, kSource, "Units are bytes or bits, not %d bits",
                 nUnitBits);
  m_nComponentBits = nUnitBits;
}

// ---------------------------------------------------------------------------------------------------
// Sizes

int64_t OzmGrowingListBool_c::BytesFor(int64_t nCount) const
{
  const int64_t nBits = ElementBits();
  if (nBits <= 0 || nCount <= 0) return 0;
  if (nCount > (INT64_MAX - 7) / nBits) FailTooLarge(nCount, nBits);
  return (nCount * nBits + 7) >> 3;
}

int64_t OzmGrowingListBool_c::ByteOffsetOf(int64_t nIndex) const
{
  const int64_t nBit = nIndex * ElementBits();
  return (nBit & 7) ? -1 : nBit >> 3;
}

void OzmGrowingListBool_c::SetUsedBytes(int64_t nBytes)
{
  if (nBytes == m_cBLOB.GetSize()) return;
  if (nBytes == 0) {
    // Inside a write the BLOB keeps its block at size 0.
    void *pBuffer = m_cBLOB.LockBuffer("OzmGrowingListBool_c::SetUsedBytes");
    m_cBLOB.SetSize(0);
    if (pBuffer && !m_isWriteLocked) m_cBLOB.UnlockBuffer();
    return;
  }
  OZM_ASSERT_MSG(nBytes <= m_cBLOB.GetAllocatedSize(), kSource,
                 "The capacity must cover the count: %lld bytes needed, %lld allocated", (long long)nBytes,
                 (long long)m_cBLOB.GetAllocatedSize());
  m_cBLOB.SetSize(nBytes);
}

void OzmGrowingListBool_c::ResizeKeepingSize(int64_t nAllocatedBytes)
{
  const int64_t nUsed = m_cBLOB.GetSize();
  m_cBLOB.Resize(nAllocatedBytes); // a smaller block counts all its bytes as used
  if (nAllocatedBytes > 0) SetUsedBytes(nUsed < nAllocatedBytes ? nUsed : nAllocatedBytes);
}

void OzmGrowingListBool_c::SetCount(int64_t nCount)
{
  OZM_ASSERT(nCount >= 0, kSource);
  const int64_t nBitSize = nCount * ElementBits(); // BytesFor has ruled out an overflow
  const int64_t nBytes = BytesFor(nCount);
  if (IsByteElements() || nBitSize != m_nBitSize) SetUsedBytes(nBytes);
  m_nBitSize = nBitSize;
  OnSizeChanged();
}

void OzmGrowingListBool_c::EnsureCapacity(int64_t nCount)
{
  if (GetCapacity() < nCount) SetCapacity(nCount);
}

int64_t OzmGrowingListBool_c::GetCount() const
{
  const int64_t nBits = ElementBits();
  return nBits > 0 ? m_nBitSize / nBits : 0;
}

int64_t OzmGrowingListBool_c::GetCapacity() const
{
  const int64_t nBits = ElementBits();
  return nBits > 0 ? m_cBLOB.GetAllocatedSize() * 8 / nBits : 0;
}

// ---------------------------------------------------------------------------------------------------
// Bit elements

void OzmGrowingListBool_c::Clear()
{
  if (m_nBitSize != 0) {
    m_nBitSize = 0;
    m_cBLOB.SetSize(0);
    OnSizeChanged();
  }
  SetCapacity(0);
}

void OzmGrowingListBool_c::SetCapacity(int64_t nCount)
{
  if (nCount == 0) {
    // Dropping the data drops the elements too: a count without storage would read freed memory.
    m_cBLOB.Clear();
    if (m_nBitSize != 0) {
      m_nBitSize = 0;
      OnSizeChanged();
    }
    return;
  }
  if (nCount < GetCount()) return;
  SetCapacityInternal(nCount);
}

void OzmGrowingListBool_c::SetCapacityInternal(int64_t nCount)
{
  if (nCount == 0) {
    m_cBLOB.Clear();
    return;
  }
  const int64_t nBytes = BytesFor(nCount);
  const int64_t nUsed = m_cBLOB.GetSize();
  ResizeKeepingSize(nBytes);
  if (nBytes > nUsed) {
    // Bits past the used bytes read as 0.
    uint8_t *puData = (uint8_t *)m_cBLOB.LockBuffer("OzmGrowingListBool_c::SetCapacityInternal");
    memset(puData + nUsed, 0, (size_t)(nBytes - nUsed));
    if (!m_isWriteLocked) m_cBLOB.UnlockBuffer();
  }
}

void OzmGrowingListBool_c::Erase(int64_t nIndex, int64_t nCount)
{
  if (nCount <= 0) return;
  const int64_t nOldCount = GetCount();
  const int64_t nBits = ElementBits();
  if (nIndex + nCount < nOldCount) {
    uint8_t *puData = (uint8_t *)m_cBLOB.LockBuffer("OzmGrowingListBool_c::Erase");
    MoveBits(puData, nIndex * nBits, (nIndex + nCount) * nBits, (nOldCount - nIndex - nCount) * nBits);
    if (!m_isWriteLocked) m_cBLOB.UnlockBuffer();
  }
  SetCount(nOldCount - nCount);
}

void OzmGrowingListBool_c::Insert(int64_t nIndex, int64_t nCount)
{
  if (nCount <= 0) return;
  const int64_t nOldCount = GetCount();
  if (nCount > INT64_MAX - nOldCount) FailTooLarge(nCount, ElementBits());
  const int64_t nNewCount = nOldCount + nCount;
  BytesFor(nNewCount); // refuses an impossible size before anything changes
  if (GetCapacity() < nNewCount) SetCapacityInternal(nNewCount);
  SetCount(nNewCount);
  if (nIndex < nOldCount) {
    const int64_t nBits = ElementBits();
    uint8_t *puData = (uint8_t *)m_cBLOB.LockBuffer("OzmGrowingListBool_c::Insert");
    MoveBits(puData, (nIndex + nCount) * nBits, nIndex * nBits, (nOldCount - nIndex) * nBits);
    if (!m_isWriteLocked) m_cBLOB.UnlockBuffer();
  }
}

void OzmGrowingListBool_c::WriteItems(int64_t nIndex, int64_t nCount, const void *pValues, bool isMapped)
{
  if (nCount <= 0) return;
  uint8_t *puData = (uint8_t *)m_cBLOB.LockBuffer(isMapped ? "OzmGrowingListBLOB_c::SetItems"
                                                           : "OzmGrowingListBLOB_c::SetItemsDirect");
  if (!puData) return;
  const int64_t nBits = ElementBits();
  const uint8_t *puValues = (const uint8_t *)pValues;
  if (!isMapped || IsIdentityMapping()) {
    const int64_t nFirst = nIndex * nBits, nTotal = nCount * nBits;
    int64_t i = 0;
    for (; i < nTotal && ((nFirst + i) & 7); ++i)
      SetBit(puData, nFirst + i, puValues[i] != 0);
    for (; i + 8 <= nTotal; i += 8) { // whole bytes at once
      unsigned u = 0;
      for (int j = 0; j < 8; ++j)
        u |= (unsigned)(puValues[i + j] != 0) << j;
      puData[(nFirst + i) >> 3] = (uint8_t)u;
    }
    for (; i < nTotal; ++i)
      SetBit(puData, nFirst + i, puValues[i] != 0);
  } else {
    for (int64_t e = 0; e < nCount; ++e) {
      const int64_t nStorage = MapIndex(nIndex + e);
      if (nStorage < 0) continue;
      for (int64_t b = 0; b < nBits; ++b)
        SetBit(puData, nStorage * nBits + b, puValues[e * nBits + b] != 0);
    }
  }
  if (!m_isWriteLocked) m_cBLOB.UnlockBuffer();
  OnDataChanged();
}

void OzmGrowingListBool_c::ReadItems(void *pOut, int64_t nIndex, int64_t nCount, bool isMapped)
{
  if (nCount <= 0) return;
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const uint8_t *puData = (const uint8_t *)m_cBLOB.GetPinnedBuffer(lcPins);
  const int64_t nBits = ElementBits();
  uint8_t *puOut = (uint8_t *)pOut;
  if (puData && (!isMapped || IsIdentityMapping())) {
    const int64_t nFirst = nIndex * nBits;
    for (int64_t i = 0; i < nCount * nBits; ++i)
      puOut[i] = TestBit(puData, nFirst + i) ? 1 : 0;
    return;
  }
  for (int64_t e = 0; e < nCount; ++e) {
    const int64_t nStorage = isMapped ? MapIndex(nIndex + e) : nIndex + e;
    if (nStorage < 0 || !puData) {
      FillDefault(puOut + e * nBits, 1);
      continue;
    }
    for (int64_t b = 0; b < nBits; ++b)
      puOut[e * nBits + b] = TestBit(puData, nStorage * nBits + b) ? 1 : 0;
  }
}

void OzmGrowingListBool_c::SetItems(int64_t nIndex, int64_t nCount, const void *pValues)
{
  WriteItems(nIndex, nCount, pValues, true);
}

void OzmGrowingListBool_c::SetItemsDirect(int64_t nStorageIndex, int64_t nCount, const void *pValues)
{
  WriteItems(nStorageIndex, nCount, pValues, false);
}

void OzmGrowingListBool_c::GetItems(void *pOut, int64_t nIndex, int64_t nCount)
{
  ReadItems(pOut, nIndex, nCount, true);
}

void OzmGrowingListBool_c::GetItemsDirect(void *pOut, int64_t nStorageIndex, int64_t nCount)
{
  ReadItems(pOut, nStorageIndex, nCount, false);
}

void OzmGrowingListBool_c::FillDefault(void *pOut, int64_t nCount)
{
  if (nCount > 0) memset(pOut, 0, (size_t)(nCount * m_nItemSize));
}

// ---------------------------------------------------------------------------------------------------
// Sharing and direct access

void OzmGrowingListBool_c::SetBLOB(const Ozm::KavraLib::ProxyBLOB *pBLOB)
{
  const OzmBLOB_c *pcOzmBLOB = dynamic_cast<const OzmBLOB_c *>(pBLOB);
  if (!pcOzmBLOB) return;
  m_cBLOB.Assign(*pcOzmBLOB);
  m_nBitSize = m_cBLOB.GetSize() * 8;
  OnSizeChanged();
}

// Bit elements that do not start on a byte have no pointer of their own: null.
void *OzmGrowingListBool_c::GetWriteLock(int64_t nIndex, int64_t)
{
  if (nIndex < 0) return nullptr;
  const int64_t nOffset = ByteOffsetOf(nIndex);
  if (nOffset < 0) return nullptr;
  uint8_t *puData = (uint8_t *)m_cBLOB.LockBuffer("OzmGrowingListBool_c::GetWriteLock");
  if (!puData) return nullptr;
  m_isWriteLocked = true;
  return puData + nOffset;
}

const void *OzmGrowingListBool_c::GetReadLock(int64_t nIndex, int64_t)
{
  if (nIndex < 0) return nullptr;
  const int64_t nOffset = ByteOffsetOf(nIndex);
  if (nOffset < 0) return nullptr;
  const uint8_t *puData = (const uint8_t *)m_cBLOB.GetPinnedBuffer(m_lcPins);
  m_isWriteLocked = false;
  return puData ? puData + nOffset : nullptr;
}

// Ends a write, then drops every pin: a pin left behind would make the block's release fatal.
void OzmGrowingListBool_c::Unlock()
{
  if (m_isWriteLocked) {
    m_cBLOB.UnlockBuffer();
    OnDataChanged();
    m_isWriteLocked = false;
  }
  m_lcPins.UnpinAll();
}

// ---------------------------------------------------------------------------------------------------
// Byte elements

OzmGrowingListBLOB_c::OzmGrowingListBLOB_c(const char *szAllocationName)
    : OzmGrowingListBool_c(szAllocationName)
{}

void OzmGrowingListBLOB_c::Clear()
{
  if (IsByteElements()) BeforeAccess();
  OzmGrowingListBool_c::Clear();
}

void OzmGrowingListBLOB_c::Erase(int64_t nIndex, int64_t nCount)
{
  if (!IsByteElements()) return OzmGrowingListBool_c::Erase(nIndex, nCount);
  BeforeAccess();
  if (nCount <= 0) return;
  const int64_t nOldCount = GetCount();
  const int64_t nItemSize = m_nItemSize;
  if (nIndex + nCount < nOldCount) {
    uint8_t *puData = (uint8_t *)m_cBLOB.LockBuffer("OzmGrowingListBLOB_c::Erase");
    memmove(puData + nIndex * nItemSize, puData + (nIndex + nCount) * nItemSize,
            (size_t)((nOldCount - nIndex - nCount) * nItemSize));
    if (!m_isWriteLocked) m_cBLOB.UnlockBuffer();
  }
  SetCount(nOldCount - nCount);
}

void OzmGrowingListBLOB_c::Insert(int64_t nIndex, int64_t nCount)
{
  if (!IsByteElements()) return OzmGrowingListBool_c::Insert(nIndex, nCount);
  BeforeAccess();
  if (nCount <= 0) return;
  const int64_t nOldCount = GetCount();
  if (nCount > INT64_MAX - nOldCount) FailTooLarge(nCount, ElementBits());
  const int64_t nNewCount = nOldCount + nCount;
  BytesFor(nNewCount); // refuses an impossible size; the growth below cannot overflow after it
  const int64_t nCapacity = GetCapacity();
  if (nCapacity < nNewCount) SetCapacity(OzmMem_GrowCapacity(nCapacity, nOldCount, nCount));
  SetCount(nNewCount);
  if (nIndex < nOldCount) {
    const int64_t nItemSize = m_nItemSize;
    uint8_t *puData = (uint8_t *)m_cBLOB.LockBuffer("OzmGrowingListBLOB_c::Insert");
    memmove(puData + (nIndex + nCount) * nItemSize, puData + nIndex * nItemSize,
            (size_t)((nOldCount - nIndex) * nItemSize));
    if (!m_isWriteLocked) m_cBLOB.UnlockBuffer();
  }
}

void OzmGrowingListBLOB_c::SetCapacity(int64_t nCount)
{
  if (!IsByteElements()) return OzmGrowingListBool_c::SetCapacity(nCount);
  BeforeAccess();
  if (nCount == 0 || nCount < GetCount()) return OzmGrowingListBool_c::SetCapacity(nCount);
  ResizeKeepingSize(BytesFor(nCount));
}

void OzmGrowingListBLOB_c::WriteBytes(int64_t nIndex, int64_t nCount, const void *pValues, bool isMapped,
                                      const char *szName)
{
  BeforeAccess();
  if (nCount <= 0) return;
  uint8_t *puData = (uint8_t *)m_cBLOB.LockBuffer(szName);
  if (!puData) return;
  const int64_t nItemSize = m_nItemSize;
  const uint8_t *puValues = (const uint8_t *)pValues;
  if (!isMapped || IsIdentityMapping()) {
    memcpy(puData + nIndex * nItemSize, puValues, (size_t)(nCount * nItemSize));
  } else {
    for (int64_t e = 0; e < nCount; ++e) {
      const int64_t nStorage = MapIndex(nIndex + e);
      if (nStorage >= 0) memcpy(puData + nStorage * nItemSize, puValues + e * nItemSize, (size_t)nItemSize);
    }
  }
  if (!m_isWriteLocked) m_cBLOB.UnlockBuffer();
  OnDataChanged();
}

void OzmGrowingListBLOB_c::ReadBytes(void *pOut, int64_t nIndex, int64_t nCount, bool isMapped)
{
  BeforeAccess();
  if (nCount <= 0) return;
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const uint8_t *puData = (const uint8_t *)m_cBLOB.GetPinnedBuffer(lcPins);
  const int64_t nItemSize = m_nItemSize;
  uint8_t *puOut = (uint8_t *)pOut;
  if (!puData) {
    FillDefault(puOut, nCount);
  } else if (!isMapped || IsIdentityMapping()) {
    memcpy(puOut, puData + nIndex * nItemSize, (size_t)(nCount * nItemSize));
  } else {
    for (int64_t e = 0; e < nCount; ++e) {
      const int64_t nStorage = MapIndex(nIndex + e);
      if (nStorage < 0)
        FillDefault(puOut + e * nItemSize, 1);
      else
        memcpy(puOut + e * nItemSize, puData + nStorage * nItemSize, (size_t)nItemSize);
    }
  }
}

void OzmGrowingListBLOB_c::SetItems(int64_t nIndex, int64_t nCount, const void *pValues)
{
  if (!IsByteElements()) return OzmGrowingListBool_c::SetItems(nIndex, nCount, pValues);
  WriteBytes(nIndex, nCount, pValues, true, "OzmGrowingListBLOB_c::SetItems");
}

void OzmGrowingListBLOB_c::SetItemsDirect(int64_t nStorageIndex, int64_t nCount, const void *pValues)
{
  if (!IsByteElements()) return OzmGrowingListBool_c::SetItemsDirect(nStorageIndex, nCount, pValues);
  WriteBytes(nStorageIndex, nCount, pValues, false, "OzmGrowingListBLOB_c::SetItemsDirect");
}

void OzmGrowingListBLOB_c::GetItems(void *pOut, int64_t nIndex, int64_t nCount)
{
  if (!IsByteElements()) return OzmGrowingListBool_c::GetItems(pOut, nIndex, nCount);
  ReadBytes(pOut, nIndex, nCount, true);
}

void OzmGrowingListBLOB_c::GetItemsDirect(void *pOut, int64_t nStorageIndex, int64_t nCount)
{
  if (!IsByteElements()) return OzmGrowingListBool_c::GetItemsDirect(pOut, nStorageIndex, nCount);
  ReadBytes(pOut, nStorageIndex, nCount, false);
}

void *OzmGrowingListBLOB_c::GetWriteLock(int64_t nIndex, int64_t nCount)
{
  if (IsByteElements()) BeforeAccess();
  return OzmGrowingListBool_c::GetWriteLock(nIndex, nCount);
}

const void *OzmGrowingListBLOB_c::GetReadLock(int64_t nIndex, int64_t nCount)
{
  if (IsByteElements()) BeforeAccess();
  return OzmGrowingListBool_c::GetReadLock(nIndex, nCount);
}

// ---------------------------------------------------------------------------------------------------
// Registered list kinds

const OzmGrowingListBLOBFormat_s g_aOzmGrowingListBLOBFormats[kOzmGrowingListBLOBFormatCount] = {
    {"BOOL", 1, 1},   {"BOOLx2", 2, 1}, {"BOOLx3", 3, 1}, {"BOOLx4", 4, 1}, {"U8", 1, 8},
    {"U8x2", 2, 8},   {"U8x3", 3, 8},   {"U8x4", 4, 8},   {"U16", 2, 8},    {"U16x2", 4, 8},
    {"U16x3", 6, 8},  {"U16x4", 8, 8},  {"U32", 4, 8},    {"U32x2", 8, 8},  {"U32x3", 12, 8},
    {"U32x4", 16, 8}, {"U64", 8, 8},    {"U64x2", 16, 8}, {"U64x3", 24, 8}, {"U64x4", 32, 8},
    {"N8", 1, 8},     {"N8x2", 2, 8},   {"N8x3", 3, 8},   {"N8x4", 4, 8},   {"N16", 2, 8},
    {"N16x2", 4, 8},  {"N16x3", 6, 8},  {"N16x4", 8, 8},  {"N32", 4, 8},    {"N32x2", 8, 8},
    {"N32x3", 12, 8}, {"N32x4", 16, 8}, {"N64", 8, 8},    {"N64x2", 16, 8}, {"N64x3", 24, 8},
    {"N64x4", 32, 8}, {"R32", 4, 8},    {"R32x2", 8, 8},  {"R32x3", 12, 8}, {"R32x4", 16, 8},
    {"R64", 8, 8},    {"R64x2", 16, 8}, {"R64x3", 24, 8}, {"R64x4", 32, 8},
};
