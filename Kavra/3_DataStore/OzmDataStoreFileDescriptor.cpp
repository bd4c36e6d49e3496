// Stored-file descriptors of the data-store container: chunk reads and writes through the index pages
// of one revision. Index entries come from the file, so every pair is checked against the container
// before it is used to size or place a transfer.
#include "3_DataStore/OzmDataStore.h"

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"

#include <cstring>
#include <memory>
#include <utility>

namespace {

constexpr const char *kSource = "3_DataStore\\OzmDataStore";

} // namespace

OzmDataStoreFileDescriptor_c::OzmDataStoreFileDescriptor_c(
    OzmDataStore_c *pcContainer, std::unique_ptr<OzmDataStore_c::Buffer_c> pcDirectory,
    OzmDataStore_c::FileRecord_s *pRecord, int32_t nChunkCount, int32_t nRevision, bool isWritable)
    : m_pcContainer(pcContainer), m_pcDirectory(std::move(pcDirectory)), m_pRecord(pRecord),
      m_nChunkCount(nChunkCount), m_nRevision(nRevision), m_isWritable(isWritable)
{
  const OzmDataStoreFileEntry_s &rEntry = pRecord->sEntry;
  m_nEntriesPerPage = rEntry.nEntriesPerPage;
  m_nEntrySize = 16 + rEntry.nChunkMetadataSize;
  m_nPageSize = m_nEntriesPerPage * m_nEntrySize;
  m_nPageCount = (int32_t)(((int64_t)nChunkCount + m_nEntriesPerPage - 1) / m_nEntriesPerPage);
  m_nFileMetadataSize = rEntry.nFileMetadataSize;
  m_pcDirectory->pOwner = this;
}

int32_t OzmDataStoreFileDescriptor_c::GetFileMetadataSize() const
{
  return m_nFileMetadataSize;
}

uint32_t OzmDataStoreFileDescriptor_c::GetTypeTag() const
{
  return m_pRecord->sEntry.uTypeTag;
}

uint8_t *OzmDataStoreFileDescriptor_c::PageSlot(int32_t nPageIndex) const
{
  return m_pcDirectory->puData.get() + 16 + m_nFileMetadataSize + 8 * (int64_t)nPageIndex;
}

bool OzmDataStoreFileDescriptor_c::PrepareRead(int32_t nChunk, int64_t &rnOffset, int32_t &rnLength,
                                               void *pMetadata, bool isWithHeader)
{
  if (nChunk < 0 || nChunk >= m_nChunkCount)
    OZM_ERROR(kSource, "OzmDataStoreFileDescriptor_c::PrepareRead: invalid chunk.");
  const int32_t nPage = nChunk / m_nEntriesPerPage, nSlot = nChunk % m_nEntriesPerPage;
  const int32_t nMetadataSize = isWithHeader ? m_nEntrySize : m_nEntrySize - 16;
  rnOffset = 0;
  rnLength = 0;
  // The directory stays locked until the page is in hand: a commit moves pages and frees their old place.
  m_pcDirectory->cMutex.Lock(__FILE__, __LINE__);
  int64_t nPageOffset = OzmDataStore_Load64(PageSlot(nPage));
  if (nPageOffset <= 0) {
    m_pcDirectory->cMutex.Unlock();
    if (pMetadata) OzmMem_Zero(pMetadata, nMetadataSize);
    return true;
  }
  OzmDataStore_c::Buffer_c *pcPage =
      m_pcContainer->GetIndexPage(this, nPage, nPageOffset, m_nPageSize, false);
  m_pcDirectory->cMutex.Unlock();
  if (!pcPage) {
    if (pMetadata) OzmMem_Zero(pMetadata, nMetadataSize);
    return false;
  }
  const uint8_t *puEntry = pcPage->puData.get() + (int64_t)nSlot * m_nEntrySize;
  OzmDataStoreIndexEntry_s sEntry;
  memcpy(&sEntry, puEntry, sizeof sEntry);
  if (pMetadata) memcpy(pMetadata, isWithHeader ? puEntry : puEntry + 16, nMetadataSize);
  m_pcContainer->ReleaseIndexPage(pcPage); // before the container mutex: lock order
  // A pair that does not fit the container is as damaged as a malformed one.
  if (!OzmDataStore_IsValidPair(sEntry.nOffset, sEntry.nLength) ||
      (sEntry.nLength > 0 && !m_pcContainer->IsInsideLocked(sEntry.nOffset, sEntry.nLength))) {
    OzmLog_c::Message(4, "Kavra",
                      "OzmDataStore::PrepareRead: invalid offset/length pair found in PT entry\n");
    if (pMetadata) OzmMem_Zero(pMetadata, nMetadataSize);
    return false;
  }
  rnOffset = sEntry.nOffset;
  rnLength = sEntry.nLength;
  return true;
}

bool OzmDataStoreFileDescriptor_c::ReadInternal(int32_t nChunk, OzmBLOB_c &rBLOB, int64_t *pPosition,
                                                void *pMetadata)
{
  if (nChunk < 0 || nChunk >= m_nChunkCount)
    OZM_ERROR(kSource, "OzmDataStoreFileDescriptor_c::Read: invalid chunk.");
  int64_t nOffset;
  int32_t nLength;
  bool isPrepared = PrepareRead(nChunk, nOffset, nLength, pMetadata, false);
  if (!isPrepared || nLength == 0) {
    rBLOB.Clear();
    if (pMetadata) OzmMem_Zero(pMetadata, m_nEntrySize - 16);
    return isPrepared;
  }
  int64_t nLocalPosition = -1;
  int64_t &rnPosition = pPosition ? *pPosition : nLocalPosition;
  if (rnPosition < 0) {
    rnPosition = 0;
    rBLOB.Allocate((int64_t)nLength + 1);
    uint8_t *puData = (uint8_t *)rBLOB.LockBuffer("OzmDataStoreFileDescriptor_c::ReadInternal");
    puData[nLength] = 0;
    rBLOB.UnlockBuffer();
    rBLOB.SetSize(nLength);
  }
  if (rBLOB.GetAllocatedSize() < rnPosition + nLength)
    OZM_ERROR(kSource, "Writing past buffer end in OzmDataStoreFileDescriptor_c::ReadInternal");
  uint8_t *puData = (uint8_t *)rBLOB.LockBuffer("OzmDataStoreFileDescriptor_c::ReadInternal");
  bool isRead = m_pcContainer->m_cRawFile.ReadSync(puData + rnPosition, nOffset, (uint32_t)nLength);
  rBLOB.UnlockBuffer();
  if (isRead) rnPosition += nLength;
  return isRead;
}

bool OzmDataStoreFileDescriptor_c::Read(int32_t nChunk, uint8_t *&rpBuffer, int64_t &rnRemaining,
                                        void *pMetadata)
{
  if (nChunk < 0 || nChunk >= m_nChunkCount)
    OZM_ERROR(kSource, "OzmDataStoreFileDescriptor_c::Read: invalid chunk.");
  int64_t nOffset;
  int32_t nLength;
  bool isPrepared = PrepareRead(nChunk, nOffset, nLength, pMetadata, false);
  if (rnRemaining < 0)
    OZM_ERROR(kSource, "OzmDataStoreFileDescriptor_c::Read: buffer length out of range (%lld).\n",
              (long long)rnRemaining);
  if (isPrepared && nLength > 0) {
    rnRemaining -= nLength;
    if (rnRemaining < 0) return false;
    bool isRead = m_pcContainer->m_cRawFile.ReadSync(rpBuffer, nOffset, (uint32_t)nLength);
    if (isRead)
      rpBuffer += nLength;
    else
      rpBuffer = nullptr;
    return isRead;
  }
  if (rpBuffer) OzmMem_Zero(rpBuffer, rnRemaining);
  if (pMetadata) OzmMem_Zero(pMetadata, m_nEntrySize - 16);
  if (!isPrepared) rpBuffer = nullptr;
  return isPrepared;
}

OzmDataStore_c::Buffer_c *OzmDataStoreFileDescriptor_c::GetPageForWriting(int32_t nChunk, int32_t *pSlot)
{
  const int32_t nPage = nChunk / m_nEntriesPerPage;
  *pSlot = nChunk % m_nEntriesPerPage;
  m_pcDirectory->cMutex.Lock(__FILE__, __LINE__);
  int64_t nPageOffset = OzmDataStore_Load64(PageSlot(nPage));
  if (nPageOffset > 0) {
    // Held across the lookup: a commit in between would move the page and free its old place.
    OzmDataStore_c::Buffer_c *pcPage =
        m_pcContainer->GetIndexPage(this, nPage, nPageOffset, m_nPageSize, true);
    m_pcDirectory->cMutex.Unlock();
    return pcPage;
  }
  // A page never written: new space now, written (once more, elsewhere) at the next commit.
  OzmDataStore_c *pcContainer = m_pcContainer;
  pcContainer->_cMutex.Lock(__FILE__, __LINE__);
  int64_t nOffset = pcContainer->m_cExtents.Allocate(m_nPageSize);
  OzmDataStore_Store64(PageSlot(nPage), nOffset);
  m_pcDirectory->isDirty = true;
  auto pcNew = std::make_unique<OzmDataStore_c::Buffer_c>(this, nPage, nOffset, m_nPageSize);
  pcNew->isDirty = true;
  pcNew->cMutex.Lock(__FILE__, __LINE__);
  pcNew->nUsers.store(1, std::memory_order_release);
  OzmDataStore_c::Buffer_c *pcPage = pcContainer->EnterPage(std::move(pcNew));
  pcContainer->_cMutex.Unlock();
  m_pcDirectory->cMutex.Unlock();
  return pcPage;
}

bool OzmDataStoreFileDescriptor_c::FinalizeWrite(int32_t nChunk, int64_t nOffset, int32_t nLength,
                                                 const void *pNewMetadata, void *pOldMetadata,
                                                 bool isWithHeader)
{
  if (!m_isWritable) OZM_ERROR(kSource, "WRITING ON RO FILE-DESCRIPTOR");
  if (nChunk < 0 || nChunk >= m_nChunkCount)
    OZM_ERROR(kSource, "OzmDataStoreFileDescriptor_c::FinalizeWrite: invalid chunk.");
  if ((nOffset > 0) != (nLength > 0))
    OZM_ERROR(kSource,
              "OzmDataStoreFileDescriptor_c::FinalizeWrite: Inconsistent chunk offset/length given.");
  if (isWithHeader && pNewMetadata) {
    // A whole entry handed in must name bytes the container already keeps.
    OzmDataStoreIndexEntry_s sNew;
    memcpy(&sNew, pNewMetadata, sizeof sNew);
    if (sNew.nLength != 0 || sNew.nOffset != 0) {
      OzmScopedLock cLock(m_pcContainer->_cMutex, __FILE__, __LINE__);
      if (!m_pcContainer->m_cExtents.IsUsed(sNew.nOffset, sNew.nLength))
        OZM_ERROR(kSource, "attempting to reference unallocated extent (%lld,%d)\n", (long long)sNew.nOffset,
                  sNew.nLength);
    }
  }
  int32_t nSlot;
  OzmDataStore_c::Buffer_c *pcPage = GetPageForWriting(nChunk, &nSlot);
  if (!pcPage) return false;
  uint8_t *puEntry = pcPage->puData.get() + (int64_t)nSlot * m_nEntrySize;
  OzmDataStoreIndexEntry_s sFormer{};
  if (nOffset >= 0 && nLength >= 0) {
    memcpy(&sFormer, puEntry, sizeof sFormer);
    OzmDataStoreIndexEntry_s sEntry{nOffset, nLength, 0};
    memcpy(puEntry, &sEntry, sizeof sEntry);
  }
  uint8_t *puRegion = isWithHeader ? puEntry : puEntry + 16;
  const int32_t nRegionSize = isWithHeader ? m_nEntrySize : m_nEntrySize - 16;
  if (pOldMetadata) memcpy(pOldMetadata, puRegion, nRegionSize);
  if (pNewMetadata)
    memcpy(puRegion, pNewMetadata, nRegionSize);
  else
    OzmMem_Zero(puRegion, nRegionSize);
  m_pcContainer->ReleaseIndexPage(pcPage); // marked dirty when handed out for writing

  if (!OzmDataStore_IsValidPair(sFormer.nOffset, sFormer.nLength)) {
    OzmLog_c::Message(4, "Kavra",
                      "OzmDataStore::FinalizeWrite: invalid offset/length pair found in PT entry\n");
    return true;
  }
  if (sFormer.nOffset != 0 && sFormer.nLength != 0) {
    OzmScopedLock cLock(m_pcContainer->_cMutex, __FILE__, __LINE__);
    m_lPendingFrees.Append(OzmDataStore_c::Range_s{sFormer.nOffset, sFormer.nLength});
  }
  return true;
}

bool OzmDataStoreFileDescriptor_c::Write(int32_t nChunk, const uint8_t *&rpBuffer, int64_t nLength,
                                         const void *pNewMetadata, void *pOldMetadata)
{
  if (!m_isWritable) OZM_ERROR(kSource, "WRITING ON RO FILE-DESCRIPTOR");
  if (nChunk < 0 || nChunk >= m_nChunkCount)
    OZM_ERROR(kSource, "OzmDataStoreFileDescriptor_c::Write: invalid chunk.");
  if (nLength < 0 || nLength > kOzmDataStoreMaxChunkLength)
    OZM_ERROR(kSource, "OzmDataStoreFileDescriptor_c::Write: invalid buffer length");
  int64_t nOffset = 0;
  if (nLength >= 1) {
    {
      OzmScopedLock cLock(m_pcContainer->_cMutex, __FILE__, __LINE__);
      nOffset = m_pcContainer->m_cExtents.Allocate(nLength);
    }
    if (!m_pcContainer->m_cRawFile.WriteSync(rpBuffer, nOffset, (uint32_t)nLength)) return false;
    rpBuffer += nLength;
  }
  return FinalizeWrite(nChunk, nOffset, (int32_t)nLength, pNewMetadata, pOldMetadata, false);
}

bool OzmDataStoreFileDescriptor_c::WriteInternal(int32_t nChunk, const OzmBLOB_c *pBLOB, int64_t *pPosition,
                                                 int64_t nLength, const void *pNewMetadata,
                                                 void *pOldMetadata)
{
  if (!m_isWritable) OZM_ERROR(kSource, "WRITING ON RO FILE-DESCRIPTOR");
  if (nChunk < 0 || nChunk >= m_nChunkCount)
    OZM_ERROR(kSource, "OzmDataStoreFileDescriptor_c::Write: invalid chunk.");
  if (!pBLOB) return FinalizeWrite(nChunk, -1, -1, pNewMetadata, pOldMetadata, false);
  int64_t nLocalPosition = -1;
  int64_t &rnPosition = pPosition ? *pPosition : nLocalPosition;
  if (rnPosition < 0) {
    if (pBLOB->GetSize() > kOzmDataStoreMaxChunkLength)
      OZM_ERROR(kSource, "BLOB too big in OzmDataStoreFileDescriptor_c::WriteInternal");
    rnPosition = 0;
    nLength = pBLOB->GetSize();
  }
  if (nLength < 0 || pBLOB->GetSize() < rnPosition + nLength)
    OZM_ERROR(kSource, "Reading outside of BLOB boundaries in OzmDataStoreFileDescriptor_c::WriteInternal");
  // Pinned: the bytes can neither move nor be swapped out while they are written.
  OzmBLOBDataPinList cPins(__FILE__, __LINE__);
  const uint8_t *puData = (const uint8_t *)pBLOB->GetPinnedBuffer(cPins);
  const uint8_t *puFrom = puData ? puData + rnPosition : nullptr;
  bool isWritten = Write(nChunk, puFrom, nLength, pNewMetadata, pOldMetadata);
  if (isWritten) rnPosition += nLength;
  return isWritten;
}

void OzmDataStoreFileDescriptor_c::GetMetadata(void *pMetadata)
{
  OzmScopedLock cLock(m_pcDirectory->cMutex, __FILE__, __LINE__);
  if (m_nFileMetadataSize > 0) memcpy(pMetadata, m_pcDirectory->puData.get() + 16, m_nFileMetadataSize);
}

void OzmDataStoreFileDescriptor_c::SetMetadata(const void *pMetadata)
{
  OzmScopedLock cLock(m_pcDirectory->cMutex, __FILE__, __LINE__);
  if (m_nFileMetadataSize > 0) memcpy(m_pcDirectory->puData.get() + 16, pMetadata, m_nFileMetadataSize);
  m_pcDirectory->isDirty = true;
}
