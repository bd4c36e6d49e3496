#include "3_Collections/OzmBLOB.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmMem.h"

namespace {

const char *const kSource = "3_Collections\\OzmBLOB";

std::atomic<int32_t> g_nLengthMin{64};
std::atomic<bool> g_isShareOnCopy{true};

} // namespace

// ---------------------------------------------------------------------------------------------------
// Construction

OzmBLOB_c::OzmBLOB_c() : m_nUnmanaged(1) {}

OzmBLOB_c::OzmBLOB_c(const char *, OzmBLOBUnmanaged_e eUnmanaged) : m_nUnmanaged(eUnmanaged) {}

OzmBLOB_c::OzmBLOB_c(const char *, int64_t nAllocatedSize) : m_nUnmanaged(0)
{
  OZM_ASSERT_MSG(nAllocatedSize > 0, kSource, "Use Clear() instead of allocating 0 bytes.");
  NewBlock(nAllocatedSize);
}

OzmBLOB_c::OzmBLOB_c(const OzmBLOB_c &rOther) : ProxyBLOB(), m_nUnmanaged(0)
{
  Assign(rOther);
}

OzmBLOB_c::OzmBLOB_c(const OzmBLOB_c &rOther, OzmBLOBUnmanaged_e eUnmanaged) : m_nUnmanaged(eUnmanaged)
{
  Assign(rOther);
}

OzmBLOB_c::OzmBLOB_c(const char *, void *pBuffer, int64_t nSize, OzmBLOBData_DeAllocator_t pfDeAllocator)
    : m_nUnmanaged(1)
{
  OZM_ASSERT(nSize >= 0, kSource);
  m_pData = new OzmBLOBData_c(nullptr, pBuffer, (uint64_t)nSize, pfDeAllocator);
}

OzmBLOB_c::OzmBLOB_c(const char *, const void *pBuffer, int64_t nSize) : m_nUnmanaged(1)
{
  OZM_ASSERT(nSize >= 0, kSource);
  m_pData = new OzmBLOBData_c(nullptr, const_cast<void *>(pBuffer), (uint64_t)nSize);
}

OzmBLOB_c::~OzmBLOB_c()
{
  DropData();
}

void OzmBLOB_c::Release()
{
  delete this;
}

// ---------------------------------------------------------------------------------------------------
// Blocks

void OzmBLOB_c::NewBlock(int64_t nSize)
{
  OZM_ASSERT(nSize >= 0, kSource);
  m_pData = new OzmBLOBData_c(nullptr, m_nUnmanaged, (uint64_t)nSize);
  m_pData->RegisterManaged();
}

// The old block goes only after the copy exists, so its bytes may be the source of a later write.
void OzmBLOB_c::ReplaceWithCopy(uint64_t nNewAllocatedSize)
{
  OzmBLOBData_c *pOld = m_pData;
  m_pData = nNewAllocatedSize ? new OzmBLOBData_c(nullptr, m_nUnmanaged, pOld, nNewAllocatedSize)
                              : new OzmBLOBData_c(nullptr, m_nUnmanaged, pOld);
  m_pData->RegisterManaged();
  pOld->Release();
}

void OzmBLOB_c::DropData()
{
  if (!m_pData) return;
  OzmBLOBData_c *pData = m_pData;
  m_pData = nullptr;
  pData->Release();
}

// ---------------------------------------------------------------------------------------------------
// Sharing

OzmBLOB_c &OzmBLOB_c::Assign(const OzmBLOB_c &rOther)
{
  m_isExactSize = rOther.m_isExactSize;
  if (&rOther == this || rOther.m_pData == m_pData) return *this;
  OzmBLOBData_c *pOld = m_pData;
  m_pData = nullptr;
  if (rOther.m_pData) {
    if (g_isShareOnCopy.load(std::memory_order_relaxed)) {
      rOther.m_pData->AddRef();
      m_pData = rOther.m_pData;
    } else {
      m_pData = new OzmBLOBData_c(nullptr, m_nUnmanaged, rOther.m_pData);
      m_pData->RegisterManaged();
    }
  }
  if (pOld) pOld->Release();
  return *this;
}

Ozm::KavraLib::ProxyBLOB &OzmBLOB_c::Assign(const ProxyBLOB &rOther)
{
  if (const OzmBLOB_c *pcOzmBLOB = dynamic_cast<const OzmBLOB_c *>(&rOther)) return Assign(*pcOzmBLOB);
  // Another implementation of the interface: its blocks are not ours, so take a copy of its bytes.
  int64_t nSize = rOther.GetAllocatedSize();
  const void *pSource = rOther.GetBuffer();
  Clear();
  if (nSize > 0 && pSource) {
    NewBlock(nSize);
    memcpy(m_pData->LockBuffer(), pSource, nSize);
    m_pData->SetSize(nSize);
    m_pData->UnlockBuffer();
  }
  return *this;
}

OzmBLOB_c &OzmBLOB_c::Assign(const ProxyBLOB *pOther)
{
  if (!pOther)
    Clear();
  else
    Assign(*pOther);
  return *this;
}

void OzmBLOB_c::SetData(OzmBLOBData_c *pData)
{
  if (pData) pData->AddRef();
  OzmBLOBData_c *pOld = m_pData;
  m_pData = pData;
  if (pOld) pOld->Release();
}

OzmBLOBData_c *OzmBLOB_c::DetachData()
{
  OzmBLOBData_c *pData = m_pData;
  m_pData = nullptr;
  return pData;
}

void OzmBLOB_c::Swap(OzmBLOB_c *pcOzmBLOB)
{
  OZM_ASSERT(pcOzmBLOB, kSource);
  OZM_ASSERT(pcOzmBLOB != this, kSource);
  std::swap(m_pData, pcOzmBLOB->m_pData);
}

void OzmBLOB_c::WrapBuffer(const void *pBuffer, int64_t nSize)
{
  OZM_ASSERT(nSize >= 0, kSource);
  DropData();
  m_pData = new OzmBLOBData_c(nullptr, const_cast<void *>(pBuffer), (uint64_t)nSize);
}

void OzmBLOB_c::AdoptBuffer(void *pBuffer, int64_t nSize)
{
  Clear();
  if (pBuffer && nSize > 0) m_pData = new OzmBLOBData_c(nullptr, m_nUnmanaged, pBuffer, (uint64_t)nSize);
}

void OzmBLOB_c::LoadFrom(OzmBLOBDataLoader_c *pLoader)
{
  uint64_t nSize = pLoader->GetSize();
  Clear();
  if (nSize == 0) {
    delete pLoader;
    return;
  }
  NewBlock((int64_t)nSize);
  m_pData->SetSize((int64_t)nSize);
  m_pData->SetLoader(pLoader);
}

void OzmBLOB_c::Allocate(int64_t nSize)
{
  Clear();
  NewBlock(nSize);
}

// ---------------------------------------------------------------------------------------------------
// Reading

int64_t OzmBLOB_c::GetAllocatedSize() const
{
  return m_pData ? (int64_t)m_pData->GetAllocatedSize() : 0;
}
int64_t OzmBLOB_c::GetSize() const
{
  return m_pData ? (int64_t)m_pData->GetSize() : 0;
}
bool OzmBLOB_c::IsEmpty() const
{
  return !m_pData || m_pData->GetSize() == 0;
}
bool OzmBLOB_c::IsEmpty(const OzmBLOB_c *pcOzmBLOB)
{
  return !pcOzmBLOB || pcOzmBLOB->IsEmpty();
}

const void *OzmBLOB_c::GetBuffer() const
{
  return m_pData ? m_pData->GetBuffer() : nullptr;
}

const void *OzmBLOB_c::GetPinnedBuffer(OzmBLOBDataPinList &rPinList) const
{
  return m_pData ? m_pData->GetPinnedBuffer(rPinList) : nullptr;
}

uint32_t OzmBLOB_c::GetHash() const
{
  if (IsEmpty()) return 0;
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  return OzmMem_Hash32(GetPinnedBuffer(lcPins), GetSize());
}

bool OzmBLOB_c::operator==(const OzmBLOB_c &rOther) const
{
  if (this == &rOther || m_pData == rOther.m_pData) return true;
  if (!m_pData || !rOther.m_pData) return false;
  return m_pData->Compare(rOther.m_pData);
}

bool OzmBLOB_c::GetFormat(int32_t &eElementType, int32_t &nComponentCount) const
{
  eElementType = 0;
  nComponentCount = 1;
  return false;
}

int64_t OzmBLOB_c::GetAllocationSizeFor(int64_t nSize) const
{
  if (m_isExactSize) return nSize;
  int64_t nLengthMin = g_nLengthMin.load(std::memory_order_relaxed);
  return (nSize + 1 > nLengthMin ? nSize + 1 : nLengthMin) * 2;
}

// ---------------------------------------------------------------------------------------------------
// Writing

void *OzmBLOB_c::LockBuffer()
{
  return LockBuffer("OzmBLOB_c::LockBuffer");
}

void *OzmBLOB_c::LockBuffer(const char *)
{
  if (!m_pData) return nullptr;
  if (!m_pData->IsUnique() || !m_pData->IsOwner()) ReplaceWithCopy();
  return m_pData->LockBuffer();
}

void OzmBLOB_c::UnlockBuffer()
{
  if (m_pData) m_pData->UnlockBuffer();
}

void OzmBLOB_c::UnlockBufferAndSetSize()
{
  UnlockBuffer();
  SetSize(GetAllocatedSize());
}

void OzmBLOB_c::CopyFrom(const void *pSource)
{
  if (!pSource) return;
  if (void *pBuffer = LockBuffer()) memcpy(pBuffer, pSource, GetAllocatedSize());
  UnlockBufferAndSetSize();
}

void OzmBLOB_c::SetSize(int64_t nSize)
{
  if (nSize == 0) {
    if (!m_pData) return;
    if (!m_pData->IsWriteLocked()) {
      Clear();
      return;
    }
  }
  OZM_ASSERT_MSG(m_pData, kSource, "You can't size an empty BLOB.  Allocate it first.");
  if (!m_pData->IsUnique()) ReplaceWithCopy();
  m_pData->SetSize(nSize);
}

void OzmBLOB_c::Clear()
{
  DropData();
}

void OzmBLOB_c::Resize(int64_t nAllocatedSize)
{
  OZM_ASSERT(nAllocatedSize >= 0, kSource);
  OzmBLOBDataLock_c oLock(__FILE__, __LINE__);
  if (nAllocatedSize == 0) {
    Clear();
    return;
  }
  if (!m_pData) {
    NewBlock(nAllocatedSize);
    return;
  }
  uint64_t nOldSize = m_pData->GetAllocatedSize();
  if ((uint64_t)nAllocatedSize == nOldSize) return;
  if ((uint64_t)nAllocatedSize > nOldSize) {
    ReplaceWithCopy((uint64_t)nAllocatedSize);
    return;
  }
  // Shrinking: the first bytes move into a new block whose whole allocation counts as used. The old
  // block is read pinned, so sharing handles keep it swappable.
  OzmBLOBData_c *pOld = m_pData;
  OzmBLOBData_c *pNew = new OzmBLOBData_c(nullptr, m_nUnmanaged, (uint64_t)nAllocatedSize);
  pNew->RegisterManaged();
  {
    OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
    memcpy(pNew->LockBuffer(), pOld->GetPinnedBuffer(lcPins), nAllocatedSize);
  }
  pNew->SetSize(nAllocatedSize);
  pNew->UnlockBuffer();
  m_pData = pNew;
  pOld->Release();
}

void OzmBLOB_c::Add(const void *puBuffer, int64_t nSize)
{
  if (nSize == 0) return;
  OZM_ASSERT(puBuffer, kSource);
  OZM_ASSERT(nSize > 0, kSource);
  if (!m_pData) {
    NewBlock(nSize);
    memcpy(m_pData->LockBuffer(), puBuffer, nSize);
    m_pData->SetSize(nSize);
    m_pData->UnlockBuffer();
    return;
  }
  uint64_t nUsed = m_pData->GetSize();
  uint64_t nNewSize = nUsed + (uint64_t)nSize;
  if (m_pData->IsUnique() && m_pData->IsOwner() && m_pData->GetAllocatedSize() >= nNewSize) {
    bool isWasLocked = m_pData->IsWriteLocked();
    uint8_t *puTarget = (uint8_t *)m_pData->LockBuffer();
    memmove(puTarget + nUsed, puBuffer, nSize); // the bytes may be this BLOB's own
    m_pData->SetSize((int64_t)nNewSize);
    if (!isWasLocked) m_pData->UnlockBuffer();
    return;
  }
  // A new block, grown when needed; the old one (maybe the source of the bytes) lives until the end.
  OzmBLOBData_c *pOld = m_pData;
  OzmBLOBData_c *pNew =
      pOld->GetAllocatedSize() < nNewSize
          ? new OzmBLOBData_c(nullptr, m_nUnmanaged, pOld, (uint64_t)GetAllocationSizeFor((int64_t)nNewSize))
          : new OzmBLOBData_c(nullptr, m_nUnmanaged, pOld);
  pNew->RegisterManaged();
  memcpy((uint8_t *)pNew->LockBuffer() + nUsed, puBuffer, nSize);
  pNew->UnlockBuffer();
  pNew->SetSize((int64_t)nNewSize);
  m_pData = pNew;
  pOld->Release();
}

void OzmBLOB_c::Append(const OzmBLOB_c &rOther)
{
  if (rOther.IsEmpty()) return;
  if (m_pData && m_pData->GetSize() > 0) {
    Add(rOther.GetBuffer(), rOther.GetSize());
    return;
  }
  bool isExactSize = m_isExactSize;
  Assign(rOther);
  m_isExactSize = isExactSize;
}

void *OzmBLOB_c::LockForAppend(int64_t nSize)
{
  if (!m_pData) {
    NewBlock(nSize);
  } else {
    uint64_t nNeeded = m_pData->GetSize() + (uint64_t)nSize;
    if (m_pData->GetAllocatedSize() < nNeeded)
      ReplaceWithCopy(nNeeded);
    else if (!m_pData->IsUnique() || !m_pData->IsOwner())
      ReplaceWithCopy();
  }
  return (uint8_t *)m_pData->LockBuffer() + m_pData->GetSize();
}

void OzmBLOB_c::SetSingleU8(uint8_t uValue)
{
  if (uint8_t *puBuffer = (uint8_t *)LockBuffer("OzmBLOB_c::SetSingleU8")) {
    OzmMem_Set(puBuffer, uValue, GetSize());
    UnlockBuffer();
  }
}

void OzmBLOB_c::SetSingleU16(uint16_t uValue)
{
  if (void *pBuffer = LockBuffer("OzmBLOB_c::SetSingleU16")) {
    OzmMem_Fill16(pBuffer, uValue, GetSize() / 2);
    UnlockBuffer();
  }
}

void OzmBLOB_c::SetSingleU32(uint32_t uValue)
{
  if (void *pBuffer = LockBuffer("OzmBLOB_c::SetSingleU32")) {
    OzmMem_Fill32(pBuffer, uValue, GetSize() / 4);
    UnlockBuffer();
  }
}

void OzmBLOB_c::ZeroBuffer()
{
  uint8_t *puBuffer = (uint8_t *)LockBuffer("OzmBLOB_c::ZeroBuffer");
  OZM_ASSERT_MSG(puBuffer, kSource, "You're trying to clear an empty buffer.");
  OzmMem_Zero(puBuffer, GetAllocatedSize());
  m_pData->SetSize(0);
  UnlockBuffer();
}

// ---------------------------------------------------------------------------------------------------
// Files

bool OzmBLOB_c::ReadFromFile(OzmFile_c *pFile, int64_t nSize)
{
  Clear();
  if (!pFile || nSize < 0) return false;
  // Sizes often come from the file itself: nothing is allocated for bytes the file cannot deliver.
  const int64_t nFileSize = pFile->GetSize(), nPosition = pFile->Tell();
  if (nFileSize < 0 || nPosition < 0 || nSize > nFileSize - nPosition) return false;
  NewBlock(nSize + 1);
  uint8_t *puBuffer = (uint8_t *)m_pData->LockBuffer();
  if (nSize > 0 && pFile->Read(puBuffer, nSize) != nSize) {
    m_pData->UnlockBuffer();
    Clear();
    return false;
  }
  puBuffer[nSize] = 0;
  m_pData->SetSize(nSize);
  m_pData->UnlockBuffer();
  return true;
}

bool OzmBLOB_c::ReadFromFileAt(OzmFile_c *pFile, int64_t nPosition, int64_t nSize)
{
  Clear();
  if (!pFile || nPosition < 0 || pFile->Seek(nPosition, OzmFile_c::eSeekBegin) != nPosition) return false;
  return ReadFromFile(pFile, nSize);
}

bool OzmBLOB_c::ReadWholeFile(OzmFile_c *pFile)
{
  Clear();
  if (!pFile || pFile->Seek(0, OzmFile_c::eSeekBegin) != 0) return false;
  return ReadFromFile(pFile, pFile->GetSize());
}

bool OzmBLOB_c::LoadFromFile(const char *szPath, bool isUnderHome)
{
  Clear();
  OzmFile_c oFile(szPath, OzmFile_c::eModeRead, 0, isUnderHome);
  return oFile.IsOpen() && ReadWholeFile(&oFile);
}

bool OzmBLOB_c::WriteToFile(OzmFile_c *pFile) const
{
  if (!pFile) return false;
  const int64_t nSize = GetSize();
  if (nSize == 0) return true;
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  return pFile->Write(GetPinnedBuffer(lcPins), nSize) == nSize;
}

bool OzmBLOB_c::SaveToFile(const char *szPath, bool isUnderHome) const
{
  OzmFile_c oFile(szPath, OzmFile_c::eModeWrite, 0, isUnderHome);
  if (!oFile.IsOpen()) return false;
  // A short write is reported: the caller must not take a cut file for a saved one.
  const bool isWritten = WriteToFile(&oFile) && oFile.Flush();
  oFile.Close();
  return isWritten;
}

bool OzmBLOB_c::SaveToFileIfChanged(const char *szPath, bool isUnderHome) const
{
  OzmBLOB_c cExisting("OzmBLOB_c::SaveToFileIfChanged", eOzmBLOBUnmanaged);
  if (cExisting.LoadFromFile(szPath, isUnderHome) && cExisting.GetSize() == GetSize()) {
    const int64_t nSize = GetSize();
    if (nSize == 0) return false;
    OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
    if (memcmp(cExisting.GetPinnedBuffer(lcPins), GetPinnedBuffer(lcPins), nSize) == 0) return false;
  }
  return SaveToFile(szPath, isUnderHome);
}

// ---------------------------------------------------------------------------------------------------
// Process-wide settings

int32_t OzmBLOB_c::GetMinimumLength()
{
  return g_nLengthMin.load(std::memory_order_relaxed);
}

void OzmBLOB_c::SetMinimumLength(int32_t nLengthMin)
{
  if (!((int32_t)nLengthMin > 0))
    OzmDebug_CheckFailed(OZM_KIND_ASSERTION, kSource, __LINE__, "(N32)nLengthMin > 0", "");
  g_nLengthMin.store(nLengthMin, std::memory_order_relaxed);
}

bool OzmBLOB_c::IsShareOnCopy()
{
  return g_isShareOnCopy.load(std::memory_order_relaxed);
}
void OzmBLOB_c::SetShareOnCopy(bool isShareOnCopy)
{
  g_isShareOnCopy.store(isShareOnCopy, std::memory_order_relaxed);
}
