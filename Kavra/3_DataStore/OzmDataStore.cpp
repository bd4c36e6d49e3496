#include "3_DataStore/OzmDataStore.h"

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmLog.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace {

constexpr const char *kSource = "3_DataStore\\OzmDataStore";
constexpr int64_t kHeaderSize = 32;
constexpr int64_t kTransferPiece = 1 << 30;  // raw transfers take 32-bit counts
constexpr int64_t kKeepSlack = 192;          // smaller leftovers of a free run are not kept apart
constexpr int64_t kMaxBulkBytes = INT32_MAX; // one BulkReadMetadata answer
// An index page larger than the file cannot be one of its pages, only one that no revision has written
// yet; those are allowed up to this size (the engine's own pages are far smaller).
constexpr int64_t kMaxUnwrittenPageSize = 1 << 20;

inline int64_t PageCount(int64_t nChunkCount, int32_t nEntriesPerPage)
{
  return (nChunkCount + nEntriesPerPage - 1) / nEntriesPerPage; // 0 or negative for no chunks
}

// Whether the link at the start of a page directory of revision nRevision, read from the file, ends the
// chain or names an older revision that callers may ask for. Numbers only fall along a chain and never
// go below 0: anything else is a loop or damage.
inline bool IsOlderLink(const OzmDataStoreRevisionLink_s &rLink, int32_t nRevision)
{
  return rLink.nOffset == 0 || (rLink.nRevision >= 0 && rLink.nRevision < nRevision);
}

// A reusable heap block for structures read while walking a file.
class Scratch_c
{
public:
  uint8_t *Get(int64_t nBytes)
  {
    if (nBytes > m_nCapacity) {
      m_puData.reset(); // the old block goes before the new one comes
      m_puData.reset((uint8_t *)OzmMem_MallocFn((uint64_t)nBytes));
      m_nCapacity = nBytes;
    }
    return m_puData.get();
  }

private:
  std::unique_ptr<uint8_t[], OzmDataStoreHeapFree_s> m_puData;
  int64_t m_nCapacity = 0;
};

} // namespace

// -------------------------------------------------------------------------------------------------------
// Buffers

OzmDataStore_c::Buffer_c::Buffer_c(OzmDataStoreFileDescriptor_c *pOwner, int32_t nPageIndex, int64_t nOffset,
                                   int32_t nSize)
    : cMutex("OzmDataStore_c::Buffer_c"), nOffset(nOffset), nSize(nSize), nPageIndex(nPageIndex),
      pOwner(pOwner), puData((uint8_t *)OzmMem_MallocFn(nSize > 0 ? (uint64_t)nSize : 1))
{
  OzmMem_Zero(puData.get(), nSize);
}

// -------------------------------------------------------------------------------------------------------
// Extent map

void OzmDataStore_c::ExtentMap_c::Reset(int64_t nEnd, int64_t nUsedPrefix)
{
  m_mRuns.clear();
  m_lPending.Clear();
  m_nLargestFree = 0;
  if (nUsedPrefix > 0) {
    m_mRuns[0] = true;
    if (nUsedPrefix < nEnd) m_mRuns[nUsedPrefix] = false;
  } else if (nEnd > 0) {
    m_mRuns[0] = false;
  }
  m_mRuns[nEnd] = false;
}

int64_t OzmDataStore_c::ExtentMap_c::Allocate(int64_t nBytes)
{
  OZM_ASSERT(nBytes > 0, kSource);
  if (m_nLargestFree == 0 || m_nLargestFree >= nBytes) {
    int64_t nLongest = 0, nBestSlack = INT64_MAX, nBestLength = 0, nBestOffset = -1;
    for (auto it = m_mRuns.begin(); it != m_mRuns.end(); ++it) {
      auto itNext = std::next(it);
      if (itNext == m_mRuns.end()) break; // the unbounded run after the end key
      if (it->second) continue;
      int64_t nLength = itNext->first - it->first;
      if (nLength > nLongest) nLongest = nLength;
      if (nLength >= nBytes && nLength - nBytes <= nBestSlack) { // on equal slack the later run wins
        nBestSlack = nLength - nBytes;
        nBestLength = nLength;
        nBestOffset = it->first;
      }
    }
    m_nLargestFree = nLongest;
    if (nBestOffset >= 0) {
      if (nBestLength == nLongest) m_nLargestFree = 0;
      SetRange(nBestOffset, nBestSlack < kKeepSlack ? nBestLength : nBytes, true);
      return nBestOffset;
    }
  }
  auto itEnd = std::prev(m_mRuns.end());
  int64_t nOffset = itEnd->first;
  if (itEnd != m_mRuns.begin() && std::prev(itEnd)->second)
    m_mRuns.erase(itEnd); // the used run before the end grows
  else
    itEnd->second = true;
  m_mRuns[nOffset + nBytes] = false;
  return nOffset;
}

void OzmDataStore_c::ExtentMap_c::SetRange(int64_t nOffset, int64_t nLength, bool isUsed)
{
  OZM_ASSERT(nLength > 0, kSource);
  auto it = m_mRuns.upper_bound(nOffset);
  int nCode = 0;
  auto itNext = m_mRuns.end();
  if (it != m_mRuns.begin()) {
    --it;
    nCode |= 1;
    itNext = std::next(it);
    if (itNext != m_mRuns.end()) {
      nCode |= 2;
      if (itNext->second != it->second || std::next(itNext) == m_mRuns.end()) nCode |= 4;
      if (nOffset + nLength <= itNext->first) nCode |= 8;
    }
  }
  if (nCode != 15) OZM_ERROR(kSource, "Extent qurey failure; code=%d", nCode);
  if (!isUsed) m_nLargestFree = 0;
  if (it->second == isUsed) return;

  bool isOld = it->second;
  int64_t nEnd = nOffset + nLength;
  if (nEnd < itNext->first)
    m_mRuns[nEnd] = isOld;
  else if (std::next(itNext) != m_mRuns.end() && itNext->second == isUsed)
    m_mRuns.erase(itNext); // joins the following run (never the end key)
  if (nOffset == it->first) {
    it->second = isUsed;
    if (it != m_mRuns.begin() && std::prev(it)->second == isUsed) m_mRuns.erase(it);
  } else {
    m_mRuns[nOffset] = isUsed;
  }
}

void OzmDataStore_c::ExtentMap_c::Paint(int64_t nOffset, int64_t nLength, bool isUsed)
{
  m_nLargestFree = 0;
  int64_t nMapEnd = GetEnd();
  int64_t nBegin = nOffset < 0 ? 0 : nOffset;
  int64_t nEnd = (nLength > nMapEnd - nOffset) ? nMapEnd : nOffset + nLength;
  if (nBegin >= nEnd) return;
  bool isAfter = false;
  if (nEnd < nMapEnd) isAfter = std::prev(m_mRuns.upper_bound(nEnd))->second;
  m_mRuns.erase(m_mRuns.lower_bound(nBegin), m_mRuns.lower_bound(nEnd));
  auto itBegin = m_mRuns.emplace(nBegin, isUsed).first;
  if (nEnd < nMapEnd) {
    auto itEnd = m_mRuns.emplace(nEnd, isAfter).first; // an existing key keeps its state
    if (itEnd->second == isUsed) m_mRuns.erase(itEnd);
  }
  if (itBegin != m_mRuns.begin() && std::prev(itBegin)->second == isUsed) m_mRuns.erase(itBegin);
}

bool OzmDataStore_c::ExtentMap_c::IsUsed(int64_t nOffset, int64_t nLength) const
{
  if (nOffset < 0 || nLength <= 0 || nLength > GetEnd() - nOffset) return false;
  auto it = m_mRuns.upper_bound(nOffset);
  if (it == m_mRuns.begin()) return false;
  auto itRun = std::prev(it);
  return itRun->second && it != m_mRuns.end() && nOffset + nLength <= it->first;
}

void OzmDataStore_c::ExtentMap_c::AddPendingFree(int64_t nOffset, int64_t nLength)
{
  m_lPending.Append(Range_s{nOffset, nLength});
}

void OzmDataStore_c::ExtentMap_c::ApplyPendingFrees()
{
  // Tolerant: a range freed here may come from an index entry of the file.
  for (int32_t i = 0; i < m_lPending.GetCount(); ++i) {
    const Range_s &r = m_lPending[i];
    Paint(r.nOffset, r.nLength, false);
  }
  m_lPending.Clear();
}

void OzmDataStore_c::ExtentMap_c::DropPendingFrees()
{
  m_lPending.Clear();
}

// -------------------------------------------------------------------------------------------------------
// Container

OzmDataStore_c::OzmDataStore_c(int32_t nPageCacheLimit) : m_nPageCacheLimit(nPageCacheLimit)
{
  m_cExtents.Reset(kHeaderSize, kHeaderSize);
}

OzmDataStore_c::~OzmDataStore_c()
{
  FreeDescriptorsAndPages();
  ClearFileMap();
}

OzmString_c OzmDataStore_c::GetContainerFilePath() const
{
  return m_cRawFile.GetPath();
}

OzmString_c OzmDataStore_c::GetErrorText() const
{
  OzmString_c sText(m_sErrorText);
  sText.Add(m_cRawFile.GetErrorText());
  return sText;
}

bool OzmDataStore_c::ReadBytes(void *pBuffer, int64_t nOffset, int64_t nBytes)
{
  for (int64_t nDone = 0; nDone < nBytes; nDone += kTransferPiece) {
    int64_t nPiece = nBytes - nDone < kTransferPiece ? nBytes - nDone : kTransferPiece;
    if (!m_cRawFile.ReadSync((uint8_t *)pBuffer + nDone, nOffset + nDone, (uint32_t)nPiece)) return false;
  }
  return true;
}

bool OzmDataStore_c::WriteBytes(const void *pBuffer, int64_t nOffset, int64_t nBytes)
{
  for (int64_t nDone = 0; nDone < nBytes; nDone += kTransferPiece) {
    int64_t nPiece = nBytes - nDone < kTransferPiece ? nBytes - nDone : kTransferPiece;
    if (!m_cRawFile.WriteSync((const uint8_t *)pBuffer + nDone, nOffset + nDone, (uint32_t)nPiece))
      return false;
  }
  return true;
}

int64_t OzmDataStore_c::GetDirectorySize(const OzmDataStoreFileEntry_s &rEntry, int64_t nChunkCount)
{
  if (rEntry.nEntriesPerPage < 1 || rEntry.nFileMetadataSize < 0) return -1;
  int64_t nPages = PageCount(nChunkCount, rEntry.nEntriesPerPage);
  if (nPages < 1 || nPages > kOzmDataStoreMaxPages) return -1;
  return 16 + (int64_t)rEntry.nFileMetadataSize + 8 * nPages;
}

bool OzmDataStore_c::IsInside(int64_t nOffset, int64_t nBytes) const
{
  return nOffset >= kHeaderSize && nBytes >= 0 && nBytes <= m_cExtents.GetEnd() - nOffset;
}

bool OzmDataStore_c::IsInsideLocked(int64_t nOffset, int64_t nBytes)
{
  OzmScopedLock cLock(_cMutex, __FILE__, __LINE__);
  return IsInside(nOffset, nBytes);
}

void OzmDataStore_c::ClearFileMap()
{
  m_mFiles.clear();
}

bool OzmDataStore_c::FreeDescriptorsAndPages()
{
  OzmScopedLock cLock(_cMutex, __FILE__, __LINE__);
  bool isAnyOpen = false;
  for (auto &rItem : m_mFiles) {
    FileRecord_s &rRecord = *rItem.second;
    for (const OzmDataStoreDescriptorHold_t &pcDescriptor : rRecord.lpDescriptors) {
      pcDescriptor->m_isOpen = false;
      isAnyOpen = true;
    }
    rRecord.lpDescriptors.clear();
  }
  m_mPages.clear();
  m_pcLruFirst = m_pcLruLast = nullptr;
  m_nCleanPages = 0;
  m_nWritableOpen = 0;
  return isAnyOpen;
}

bool OzmDataStore_c::CreateContainer(const char *szPath, bool isOverwrite)
{
  OzmScopedLock cLock(_cMutex, __FILE__, __LINE__);
  if (m_cRawFile.Open(szPath, true, isOverwrite, true) < 0) return false;
  m_isReadOnly = false;
  m_isDeleteIfEmpty = false;
  FreeDescriptorsAndPages();
  ClearFileMap();
  m_sHeader = OzmDataStoreHeader_s{};
  memcpy(m_sHeader.sSignature, "OzmDataStore", 12);
  m_sHeader.uVersion = kOzmDataStoreVersion;
  m_cExtents.Reset(kHeaderSize, kHeaderSize);
  if (!m_cRawFile.WriteSync(&m_sHeader, 0, sizeof m_sHeader)) {
    CloseContainer();
    return false;
  }
  m_sErrorText.Clear();
  return true;
}

bool OzmDataStore_c::OpenContainer(const char *szPath)
{
  OzmScopedLock cLock(_cMutex, __FILE__, __LINE__);
  if (m_cRawFile.IsOpen())
    OZM_ERROR(kSource, "OpenContainer: cannot open another while still open (current: %s, new: %s)",
              m_cRawFile.GetPath().GetNonNullBuffer(), szPath ? szPath : "");
  m_isReadOnly = true;
  m_isDeleteIfEmpty = false;
  m_sErrorText.Clear();
  FreeDescriptorsAndPages();
  ClearFileMap();
  int64_t nLength = m_cRawFile.Open(szPath, false, false, false);
  if (nLength < 0) return false;
  // The end key is the file length: every check of a structure against the file uses it.
  m_cExtents.Reset(nLength, nLength < kHeaderSize ? nLength : kHeaderSize);
  if (!ReadFileTable(nLength)) {
    ClearFileMap();
    m_cRawFile.Close();
    return false;
  }
  return true;
}

bool OzmDataStore_c::ReadFileTable(int64_t nFileLength)
{
  OzmDataStoreHeader_s sHeader;
  if (!m_cRawFile.ReadSync(&sHeader, 0, sizeof sHeader)) return false;
  if (memcmp(sHeader.sSignature, "OzmDataStore", 12) != 0) {
    AddError("[OpenContainer: invalid signature]");
    return false;
  }
  if (sHeader.nNameLength < 0 || sHeader.nNameLength % 8 != 0) {
    AddError("[OpenContainer: invalid file name length]");
    return false;
  }
  m_sHeader = sHeader;
  if (sHeader.nEntryCount == 0) return true;
  const int64_t nEntrySize = 32 + (int64_t)sHeader.nNameLength;
  if (sHeader.nEntryCount < 0 || sHeader.nFileTableOffset < kHeaderSize ||
      sHeader.nFileTableOffset > nFileLength ||
      (nFileLength - sHeader.nFileTableOffset) / nEntrySize < sHeader.nEntryCount) {
    AddError("[OpenContainer: invalid file table]");
    return false;
  }
  const int64_t nTableSize = nEntrySize * sHeader.nEntryCount;
  Scratch_c cTable;
  uint8_t *puTable = cTable.Get(nTableSize);
  if (!ReadBytes(puTable, sHeader.nFileTableOffset, nTableSize)) return false;

  for (int32_t i = 0; i < sHeader.nEntryCount; ++i) {
    const uint8_t *puEntry = puTable + i * nEntrySize;
    OzmDataStoreFileEntry_s sEntry;
    memcpy(&sEntry, puEntry, sizeof sEntry);
    if (sEntry.nPageDirectoryOffset <= 0) continue;
    // Everything a later step allocates or reads from this entry must fit the file, and its revision is
    // one that callers may ask for.
    int64_t nDirectorySize = GetDirectorySize(sEntry, sEntry.nChunkCount);
    const int64_t nPageSize = (int64_t)sEntry.nEntriesPerPage * (16 + (int64_t)sEntry.nChunkMetadataSize);
    if (nDirectorySize < 0 || sEntry.nChunkMetadataSize < 0 || nPageSize > INT32_MAX ||
        (nPageSize > nFileLength && nPageSize > kMaxUnwrittenPageSize) || sEntry.nRevision < 0 ||
        sEntry.nRevision >= kNewestRevision || !IsInside(sEntry.nPageDirectoryOffset, nDirectorySize)) {
      AddError("[OpenContainer: invalid file table entry]");
      return false;
    }
    const char *pName = (const char *)puEntry + 32;
    int nNameLength = (int)strnlen(pName, (size_t)sHeader.nNameLength);
    OzmString_c sName;
    if (nNameLength > 0) sName.Assign(pName, nNameLength);
    if (m_mFiles.count(sName)) {
      AddError("[OpenContainer: duplicate file name detected]");
      return false;
    }
    auto pRecord = std::make_unique<FileRecord_s>();
    pRecord->sEntry = sEntry;
    m_mFiles.emplace(sName, std::move(pRecord));
  }
  return true;
}

bool OzmDataStore_c::EnableWriting()
{
  OzmScopedLock cLock(_cMutex, __FILE__, __LINE__);
  if (!m_isReadOnly) return true;
  OzmString_c sPath(m_cRawFile.GetPath());
  const int64_t nEnd = m_cExtents.GetEnd();
  m_cRawFile.Close();
  int64_t nLength = m_cRawFile.Open(sPath.GetNonNullBuffer(), false, false, true);
  if (nLength != nEnd) {
    // Not writable, or changed behind our back since it was opened: stay read-only on the file as it was.
    if (nLength >= 0) {
      m_cRawFile.Close();
      AddError("[EnableWriting: Inconsistent container file length after EnableWriting.]");
    }
    int64_t nReadOnlyLength = m_cRawFile.Open(sPath.GetNonNullBuffer(), false, false, false);
    if (nReadOnlyLength != nEnd) {
      if (nReadOnlyLength >= 0) m_cRawFile.Close();
      AddError("[EnableWriting: Couldn't reopen file as RO after failed to open as RW]");
    }
    return false;
  }
  bool isCollected = CollectGarbage();
  m_isReadOnly = !isCollected;
  return isCollected;
}

bool OzmDataStore_c::CollectGarbage()
{
  m_sErrorText.Clear();
  m_cExtents.Paint(0, kHeaderSize, true);
  if (m_sHeader.nEntryCount > 0)
    m_cExtents.Paint(m_sHeader.nFileTableOffset,
                     (32 + (int64_t)m_sHeader.nNameLength) * m_sHeader.nEntryCount, true);
  Scratch_c cDirectory, cPage;
  for (auto &rItem : m_mFiles) {
    const OzmDataStoreFileEntry_s &rEntry = rItem.second->sEntry;
    const int64_t nEntrySize = 16 + (int64_t)rEntry.nChunkMetadataSize;
    const int64_t nPageSize = rEntry.nEntriesPerPage * nEntrySize;
    int64_t nOffset = rEntry.nPageDirectoryOffset;
    int64_t nChunkCount = rEntry.nChunkCount;
    int32_t nRevision = rEntry.nRevision;
    while (nOffset != 0) {
      int64_t nDirectorySize = GetDirectorySize(rEntry, nChunkCount);
      if (nDirectorySize < 0 || !IsInside(nOffset, nDirectorySize)) {
        AddError("[CollectGarbage: invalid page directory]");
        return false;
      }
      m_cExtents.Paint(nOffset, nDirectorySize, true);
      uint8_t *puDirectory = cDirectory.Get(nDirectorySize);
      if (!ReadBytes(puDirectory, nOffset, nDirectorySize)) return false;
      const int64_t nPages = (nDirectorySize - 16 - rEntry.nFileMetadataSize) / 8;
      const uint8_t *puSlots = puDirectory + 16 + rEntry.nFileMetadataSize;
      for (int64_t p = 0; p < nPages; ++p) {
        int64_t nPageOffset = OzmDataStore_Load64(puSlots + 8 * p);
        if (nPageOffset == 0) continue;
        if (!IsInside(nPageOffset, nPageSize)) {
          AddError("[CollectGarbage: invalid index page]");
          return false;
        }
        m_cExtents.Paint(nPageOffset, nPageSize, true);
        uint8_t *puPage = cPage.Get(nPageSize);
        if (!ReadBytes(puPage, nPageOffset, nPageSize)) return false;
        for (int32_t i = 0; i < rEntry.nEntriesPerPage; ++i) {
          OzmDataStoreIndexEntry_s sIndex;
          memcpy(&sIndex, puPage + i * nEntrySize, sizeof sIndex);
          if (sIndex.nOffset == 0 && sIndex.nLength == 0) continue;
          if (!OzmDataStore_IsValidPair(sIndex.nOffset, sIndex.nLength) ||
              !IsInside(sIndex.nOffset, sIndex.nLength)) {
            AddError("[CollectGarbage: invalid index entry]");
            return false;
          }
          m_cExtents.Paint(sIndex.nOffset, sIndex.nLength, true);
        }
      }
      OzmDataStoreRevisionLink_s sLink;
      memcpy(&sLink, puDirectory, sizeof sLink);
      if (!IsOlderLink(sLink, nRevision)) {
        AddError("[CollectGarbage: invalid page directory]");
        return false;
      }
      nOffset = sLink.nOffset;
      nChunkCount = sLink.nChunkCount;
      nRevision = sLink.nRevision;
    }
  }
  return true;
}

bool OzmDataStore_c::Commit(int32_t nFlush)
{
  // Every writable descriptor's directory lock before the container mutex. The container mutex is not
  // held in between, so each descriptor is held: one that CloseFile closes meanwhile stays alive until
  // its lock is given back, and is passed over.
  std::vector<OzmDataStoreDescriptorHold_t, OzmDataStoreAllocator_tc<OzmDataStoreDescriptorHold_t>> lpHeld;
  {
    OzmScopedLock cLock(_cMutex, __FILE__, __LINE__);
    lpHeld.reserve((size_t)m_nWritableOpen);
    for (auto &rItem : m_mFiles)
      for (const OzmDataStoreDescriptorHold_t &pcDescriptor : rItem.second->lpDescriptors)
        if (pcDescriptor->m_isWritable) lpHeld.push_back(pcDescriptor->Hold());
  }
  for (const OzmDataStoreDescriptorHold_t &pcDescriptor : lpHeld)
    pcDescriptor->m_pcDirectory->cMutex.Lock(__FILE__, __LINE__);
  _cMutex.Lock(__FILE__, __LINE__);
  // What is committed: the descriptors still open. Pages of descriptors opened meanwhile, whose
  // directories are not locked here, wait for the next commit.
  for (const OzmDataStoreDescriptorHold_t &pcDescriptor : lpHeld) {
    if (!pcDescriptor->m_isOpen) continue;
    pcDescriptor->m_isInCommit = true;
    OzmGrowingList_tc<Range_s, int32_t, 0> &rlFrees = pcDescriptor->m_lPendingFrees;
    if (rlFrees.GetCount() == 0) continue;
    for (int32_t i = 0; i < rlFrees.GetCount(); ++i)
      m_cExtents.AddPendingFree(rlFrees[i].nOffset, rlFrees[i].nLength);
    rlFrees.Clear();
  }

  OzmGrowingList_tc<Buffer_c *, int32_t, 0> lpWritten("OzmDataStore_c::Commit");
  bool isOk = FlushPages();
  for (size_t i = 0; isOk && i < lpHeld.size(); ++i) {
    OzmDataStoreFileDescriptor_c *pcDescriptor = lpHeld[i].get();
    if (!pcDescriptor->m_isInCommit) continue;
    Buffer_c *pcDirectory = pcDescriptor->m_pcDirectory.get();
    if (!pcDirectory->isDirty) continue;
    int64_t nOffset = m_cExtents.Allocate(pcDirectory->nSize);
    if (!WriteBytes(pcDirectory->puData.get(), nOffset, pcDirectory->nSize)) {
      isOk = false;
      break;
    }
    if (pcDirectory->nOffset > 0) m_cExtents.AddPendingFree(pcDirectory->nOffset, pcDirectory->nSize);
    pcDirectory->nOffset = nOffset;
    pcDescriptor->m_pRecord->sEntry.nPageDirectoryOffset = nOffset;
    pcDescriptor->m_pRecord->sEntry.nChunkCount = pcDescriptor->m_nChunkCount;
    lpWritten.Append(pcDirectory);
  }

  if (isOk) {
    int64_t nLongest = 0;
    int32_t nEntries = 0;
    for (auto &rItem : m_mFiles) {
      if (rItem.first.GetSize() > nLongest) nLongest = rItem.first.GetSize();
      if (rItem.second->sEntry.nPageDirectoryOffset > 0) ++nEntries;
    }
    const int64_t nNameLength = (nLongest + 7) & ~(int64_t)7;
    const int64_t nEntrySize = 32 + nNameLength;
    int64_t nTableOffset = 0;
    if (nEntries > 0) {
      Scratch_c cTable;
      uint8_t *puTable = cTable.Get(nEntrySize * nEntries);
      OzmMem_Zero(puTable, nEntrySize * nEntries);
      uint8_t *puEntry = puTable;
      for (auto &rItem : m_mFiles) {
        if (rItem.second->sEntry.nPageDirectoryOffset <= 0) continue;
        memcpy(puEntry, &rItem.second->sEntry, sizeof(OzmDataStoreFileEntry_s));
        memcpy(puEntry + 32, rItem.first.GetNonNullBuffer(), rItem.first.GetSize());
        puEntry += nEntrySize;
      }
      nTableOffset = m_cExtents.Allocate(nEntrySize * nEntries);
      isOk = WriteBytes(puTable, nTableOffset, nEntrySize * nEntries);
    }
    if (isOk && nFlush) isOk = m_cRawFile.Flush();
    if (isOk) {
      OzmDataStoreHeader_s sHeader = m_sHeader;
      sHeader.nFileTableOffset = nTableOffset;
      sHeader.nEntryCount = nEntries;
      sHeader.nNameLength = (int32_t)nNameLength;
      isOk = m_cRawFile.WriteSync(&sHeader, 0, sizeof sHeader);
      if (isOk) m_sHeader = sHeader;
    }
    if (isOk && nFlush) isOk = m_cRawFile.Flush();
  }

  if (isOk) {
    for (int32_t i = 0; i < lpWritten.GetCount(); ++i)
      lpWritten[i]->isDirty = false;
    m_cExtents.ApplyPendingFrees();
  } else {
    // The pending ranges stay used until the next garbage collection.
    m_cExtents.DropPendingFrees();
  }
  for (const OzmDataStoreDescriptorHold_t &pcDescriptor : lpHeld)
    pcDescriptor->m_isInCommit = false;
  _cMutex.Unlock();
  for (const OzmDataStoreDescriptorHold_t &pcDescriptor : lpHeld)
    pcDescriptor->m_pcDirectory->cMutex.Unlock();
  return isOk; // the holds go after the locks: a descriptor closed meanwhile is freed now
}

bool OzmDataStore_c::CloseContainer()
{
  OzmScopedLock cLock(_cMutex, __FILE__, __LINE__);
  bool isDelete = m_isDeleteIfEmpty && m_mFiles.empty();
  OzmString_c sPath(m_cRawFile.GetPath());
  if (FreeDescriptorsAndPages())
    OzmLog_c::Message(4, "Kavra", "OzmDataStore::CloseContainer: open file descriptors found\n");
  ClearFileMap();
  if (!m_cRawFile.Close()) return false;
  if (isDelete) return OzmFile_DeleteFile(sPath.GetNonNullBuffer(), false);
  return true;
}

// -------------------------------------------------------------------------------------------------------
// Stored files

OzmDataStoreFileDescriptor_c *OzmDataStore_c::OpenFile(const char *szName, int32_t nRevision)
{
  OzmScopedLock cLock(_cMutex, __FILE__, __LINE__);
  auto itFile = m_mFiles.find(OzmString_c(szName));
  if (itFile == m_mFiles.end()) return nullptr;
  FileRecord_s *pRecord = itFile->second.get();
  const OzmDataStoreFileEntry_s &rEntry = pRecord->sEntry;
  const int32_t nWanted = nRevision == kNewestRevision ? rEntry.nRevision : nRevision;

  int64_t nOffset = rEntry.nPageDirectoryOffset;
  int32_t nChunkCount = rEntry.nChunkCount;
  int32_t nFound = rEntry.nRevision;
  while (nFound > nWanted && nOffset > 0) {
    OzmDataStoreRevisionLink_s sLink;
    if (!IsInside(nOffset, sizeof sLink) || !m_cRawFile.ReadSync(&sLink, nOffset, sizeof sLink)) {
      OzmLog_c::Message(4, "Kavra", "OzmDataStore::OpenFile: couldn't read page directory.\n");
      return nullptr;
    }
    if (!IsOlderLink(sLink, nFound)) break; // not found
    nOffset = sLink.nOffset;
    nChunkCount = sLink.nChunkCount;
    nFound = sLink.nRevision;
  }
  if (nFound != nWanted || nOffset <= 0) {
    OzmLog_c::Message(4, "Kavra", "OzmDataStore::OpenFile: revision not found.\n");
    return nullptr;
  }
  int64_t nDirectorySize = GetDirectorySize(rEntry, nChunkCount);
  if (nDirectorySize < 0 || !IsInside(nOffset, nDirectorySize)) {
    OzmLog_c::Message(4, "Kavra", "OzmDataStore::OpenFile: couldn't read page directory.\n");
    return nullptr;
  }
  for (const OzmDataStoreDescriptorHold_t &pcOpen : pRecord->lpDescriptors)
    if (pcOpen->m_nRevision == nFound) OZM_ERROR(kSource, "MULTIPLE OPENS OF THE SAME FILE REVISION");
  auto pcDirectory = std::make_unique<Buffer_c>(nullptr, -1, nOffset, (int32_t)nDirectorySize);
  if (!ReadBytes(pcDirectory->puData.get(), nOffset, nDirectorySize)) return nullptr;
  return AddDescriptor(pRecord, std::move(pcDirectory), nChunkCount, nFound, nFound == rEntry.nRevision);
}

OzmDataStoreFileDescriptor_c *OzmDataStore_c::AddDescriptor(FileRecord_s *pRecord,
                                                            std::unique_ptr<Buffer_c> pcDirectory,
                                                            int32_t nChunkCount, int32_t nRevision,
                                                            bool isWritable)
{
  pRecord->lpDescriptors.emplace_back(new OzmDataStoreFileDescriptor_c(this, std::move(pcDirectory), pRecord,
                                                                       nChunkCount, nRevision, isWritable));
  if (isWritable) ++m_nWritableOpen;
  return pRecord->lpDescriptors.back().get();
}

OzmDataStoreFileDescriptor_c *OzmDataStore_c::NewFile(const char *szName, int32_t nFileMetadataSize,
                                                      int32_t nChunkCount, int32_t nEntriesPerPage,
                                                      uint32_t uTypeTag, int32_t nChunkMetadataSize)
{
  if (m_isReadOnly) OZM_ERROR(kSource, "Cannot call NewFile on read-only container.");
  OzmScopedLock cLock(_cMutex, __FILE__, __LINE__);
  OzmString_c sName(szName);
  auto itFile = m_mFiles.find(sName);
  FileRecord_s *pRecord = nullptr;
  OzmDataStoreFileEntry_s sEntry{};
  if (itFile == m_mFiles.end()) {
    OZM_ASSERT_MSG(nEntriesPerPage >= 1 && nFileMetadataSize >= 0 && nChunkMetadataSize >= 0 &&
                       (int64_t)nEntriesPerPage * (16 + (int64_t)nChunkMetadataSize) <= INT32_MAX,
                   kSource, "NewFile: invalid file layout");
    sEntry.nRevision = -1;
    sEntry.nEntriesPerPage = nEntriesPerPage;
    sEntry.uTypeTag = uTypeTag;
    sEntry.nChunkMetadataSize = nChunkMetadataSize;
    sEntry.nFileMetadataSize = nFileMetadataSize;
  } else {
    pRecord = itFile->second.get();
    for (const OzmDataStoreDescriptorHold_t &pcOpen : pRecord->lpDescriptors)
      if (pcOpen->m_isWritable)
        OZM_ERROR(kSource, "Cannot create a new revision while another is opened for writing.");
    sEntry = pRecord->sEntry;
  }
  int64_t nPages = PageCount(nChunkCount, sEntry.nEntriesPerPage);
  if (nPages < 1 || nPages > kOzmDataStoreMaxPages)
    OZM_ERROR(kSource, "Page directory size overflow (%d)", (int)nPages);
  if (sEntry.nRevision >= kNewestRevision - 1) {
    // The next number would collide with the "newest" marker.
    OzmLog_c::Message(4, "Kavra", "OzmDataStore::NewFile: revision numbers exhausted.\n");
    return nullptr;
  }
  if (!pRecord) {
    pRecord = m_mFiles.emplace(sName, std::make_unique<FileRecord_s>()).first->second.get();
    pRecord->sEntry = sEntry;
  }
  int64_t nDirectorySize = 16 + (int64_t)sEntry.nFileMetadataSize + 8 * nPages;
  OZM_ASSERT_MSG(nDirectorySize <= INT32_MAX, kSource, "NewFile: invalid file layout");
  auto pcDirectory = std::make_unique<Buffer_c>(nullptr, -1, 0, (int32_t)nDirectorySize);
  OzmDataStoreRevisionLink_s sLink{sEntry.nPageDirectoryOffset, sEntry.nChunkCount, sEntry.nRevision};
  memcpy(pcDirectory->puData.get(), &sLink, sizeof sLink);
  pRecord->sEntry.nRevision += 1;
  return AddDescriptor(pRecord, std::move(pcDirectory), nChunkCount, pRecord->sEntry.nRevision, true);
}

void OzmDataStore_c::CloseFile(OzmDataStoreFileDescriptor_c *pcDescriptor)
{
  OzmScopedLock cLock(_cMutex, __FILE__, __LINE__);
  if (!pcDescriptor) OZM_ERROR(kSource, "Closing a non-existing file descriptor.");
  auto &rlOpen = pcDescriptor->m_pRecord->lpDescriptors;
  auto itOpen = std::find_if(rlOpen.begin(), rlOpen.end(), [&](const OzmDataStoreDescriptorHold_t &pcOpen) {
    return pcOpen.get() == pcDescriptor;
  });
  if (itOpen == rlOpen.end()) OZM_ERROR(kSource, "Closing a non-existing file descriptor.");
  // The container's hold goes last, still under the mutex; a commit may hold the descriptor longer.
  OzmDataStoreDescriptorHold_t pcClosed = std::move(*itOpen);
  rlOpen.erase(itOpen);
  pcClosed->m_isOpen = false;
  if (pcClosed->m_isWritable) --m_nWritableOpen;
  for (auto it = m_mPages.begin(); it != m_mPages.end();) {
    Buffer_c *pcPage = it->second.get();
    ++it;
    if (pcPage->pOwner == pcDescriptor) RemovePage(pcPage);
  }
}

void OzmDataStoreDescriptorRelease_s::operator()(OzmDataStoreFileDescriptor_c *pcDescriptor) const
{
  if (pcDescriptor->m_nHolds.fetch_sub(1, std::memory_order_acq_rel) == 1) delete pcDescriptor;
}

void OzmDataStoreFileCloser_s::operator()(OzmDataStoreFileDescriptor_c *pcDescriptor) const
{
  pcDescriptor->m_pcContainer->CloseFile(pcDescriptor);
}

void OzmDataStore_CloseFileRef(OzmDataStoreFileDescriptor_c *&rpcDescriptor)
{
  OzmDataStoreFileHandle_t pcClosing(std::exchange(rpcDescriptor, nullptr));
}

bool OzmDataStore_c::DeleteFile(const char *szName, int32_t eAction)
{
  OzmScopedLock cLock(_cMutex, __FILE__, __LINE__);
  auto itFile = m_mFiles.find(OzmString_c(szName));
  if (itFile == m_mFiles.end()) return false;
  FileRecord_s *pRecord = itFile->second.get();
  if (!pRecord->lpDescriptors.empty())
    OZM_ERROR(kSource, "Cannot delete while a file revision is open (%s)", szName);
  OzmDataStoreFileEntry_s &rEntry = pRecord->sEntry;
  if (rEntry.nPageDirectoryOffset != 0 && eAction != eDeleteFile) {
    if (eAction == eDeleteNewestRevision) {
      OzmDataStoreRevisionLink_s sLink;
      if (!IsInside(rEntry.nPageDirectoryOffset, sizeof sLink) ||
          !m_cRawFile.ReadSync(&sLink, rEntry.nPageDirectoryOffset, sizeof sLink))
        return false;
      if (sLink.nOffset != 0) {
        // The record must stay a valid entry: the older revision has to be one this file can hold.
        int64_t nDirectorySize = GetDirectorySize(rEntry, sLink.nChunkCount);
        if (!IsOlderLink(sLink, rEntry.nRevision) || nDirectorySize < 0 ||
            !IsInside(sLink.nOffset, nDirectorySize))
          return false;
        rEntry.nPageDirectoryOffset = sLink.nOffset;
        rEntry.nChunkCount = sLink.nChunkCount;
        rEntry.nRevision = sLink.nRevision;
        return true;
      }
    } else if (eAction == eDeleteOlderRevisions) {
      int64_t nDirectorySize = GetDirectorySize(rEntry, rEntry.nChunkCount);
      if (nDirectorySize < 0 || !IsInside(rEntry.nPageDirectoryOffset, nDirectorySize)) return false;
      Scratch_c cDirectory;
      uint8_t *puDirectory = cDirectory.Get(nDirectorySize);
      if (!ReadBytes(puDirectory, rEntry.nPageDirectoryOffset, nDirectorySize)) return false;
      OzmDataStoreRevisionLink_s sLink{0, 0, -1};
      memcpy(puDirectory, &sLink, sizeof sLink);
      int64_t nOffset = m_cExtents.Allocate(nDirectorySize);
      if (!WriteBytes(puDirectory, nOffset, nDirectorySize)) return false;
      rEntry.nPageDirectoryOffset = nOffset;
      return true;
    } else {
      OZM_ERROR(kSource, "DeleteFile: invalid delete action");
    }
  }
  m_mFiles.erase(itFile);
  return true;
}

bool OzmDataStore_c::RenameFile(const char *szOldName, const char *szNewName)
{
  OzmScopedLock cLock(_cMutex, __FILE__, __LINE__);
  auto itOld = m_mFiles.find(OzmString_c(szOldName));
  if (itOld == m_mFiles.end()) return false;
  OzmString_c sNewName(szNewName);
  if (itOld->first == sNewName) return true;
  auto itNew = m_mFiles.find(sNewName);
  if (itNew != m_mFiles.end()) {
    if (!itNew->second->lpDescriptors.empty())
      OZM_ERROR(kSource, "Cannot rename while the target file is open.");
    itNew->second = std::move(itOld->second);
  } else {
    m_mFiles.emplace(sNewName, std::move(itOld->second));
  }
  m_mFiles.erase(itOld);
  return true;
}

bool OzmDataStore_c::FileExists(const char *szName)
{
  OzmScopedLock cLock(_cMutex, __FILE__, __LINE__);
  return m_mFiles.count(OzmString_c(szName)) != 0;
}

int32_t OzmDataStore_c::GetFileCount()
{
  OzmScopedLock cLock(_cMutex, __FILE__, __LINE__);
  return (int32_t)m_mFiles.size();
}

bool OzmDataStore_c::GetFileEntry(int32_t nIndex, OzmDataStoreFileEntry_s *pEntry, OzmString_c *pName)
{
  OzmScopedLock cLock(_cMutex, __FILE__, __LINE__);
  if (nIndex < 0 || nIndex >= (int32_t)m_mFiles.size()) return false;
  auto it = std::next(m_mFiles.begin(), nIndex);
  if (pEntry) *pEntry = it->second->sEntry;
  if (pName) *pName = it->first;
  return true;
}

bool OzmDataStore_c::GetFileInfo(int32_t nIndex, OzmDataStoreFileEntry_s *pEntry, OzmString_c *pName,
                                 OzmDataStoreN32List_t *plRevisions, OzmDataStoreN32List_t *plChunkCounts)
{
  OzmScopedLock cLock(_cMutex, __FILE__, __LINE__);
  if (nIndex < 0 || nIndex >= (int32_t)m_mFiles.size()) return false;
  auto it = std::next(m_mFiles.begin(), nIndex);
  if (pEntry) *pEntry = it->second->sEntry;
  if (pName) *pName = it->first;
  int64_t nOffset = it->second->sEntry.nPageDirectoryOffset;
  int32_t nChunkCount = it->second->sEntry.nChunkCount;
  int32_t nRevision = it->second->sEntry.nRevision;
  for (;;) {
    if (plRevisions) plRevisions->Append(nRevision);
    if (plChunkCounts) plChunkCounts->Append(nChunkCount);
    if (nOffset == 0) return true; // a file not committed yet
    OzmDataStoreRevisionLink_s sLink;
    if (!IsInside(nOffset, sizeof sLink) || !m_cRawFile.ReadSync(&sLink, nOffset, sizeof sLink)) return false;
    if (sLink.nOffset == 0) return true;
    if (sLink.nOffset < 0 || sLink.nChunkCount < 0 || !IsOlderLink(sLink, nRevision)) {
      OzmLog_c::Message(4, "Kavra",
                        "OzmDataStore::GetFileInfo: invalid offset/chunk count in PD (%s,%lld,%d).\n",
                        it->first.GetNonNullBuffer(), (long long)sLink.nOffset, sLink.nChunkCount);
      return false;
    }
    nOffset = sLink.nOffset;
    nChunkCount = sLink.nChunkCount;
    nRevision = sLink.nRevision;
  }
}

bool OzmDataStore_c::BulkReadMetadata(const char *szName, int32_t nRevision,
                                      OzmDataStoreN32List_t *plChunkCounts, OzmBLOB_c *pBLOB)
{
  OzmScopedLock cLock(_cMutex, __FILE__, __LINE__);
  auto itFile = m_mFiles.find(OzmString_c(szName));
  if (itFile == m_mFiles.end()) return false;
  const FileRecord_s *pRecord = itFile->second.get();
  if (!pRecord->lpDescriptors.empty())
    OZM_ERROR(kSource, "OzmDataStore_c::BulkReadMetadata: not allowed on an open file (%s).", szName);
  const OzmDataStoreFileEntry_s &rEntry = pRecord->sEntry;
  if (nRevision < 0 || (nRevision > rEntry.nRevision && nRevision != kNewestRevision))
    OZM_ERROR(kSource, "OzmDataStore_c::BulkReadMetadata: requested invalid revision number");
  pBLOB->Clear();
  const int64_t nEntrySize = 16 + (int64_t)rEntry.nChunkMetadataSize;
  const int64_t nPageSize = rEntry.nEntriesPerPage * nEntrySize;
  Scratch_c cDirectory, cPage;
  int64_t nOffset = rEntry.nPageDirectoryOffset;
  int32_t nChunkCount = rEntry.nChunkCount;
  int32_t nFound = rEntry.nRevision;
  while (nOffset >= 1) {
    int64_t nDirectorySize = GetDirectorySize(rEntry, nChunkCount);
    if (nDirectorySize < 0 || !IsInside(nOffset, nDirectorySize)) return false;
    uint8_t *puDirectory = cDirectory.Get(nDirectorySize);
    if (!ReadBytes(puDirectory, nOffset, nDirectorySize)) return false;
    if (nRevision == kNewestRevision || nFound == nRevision) {
      const uint8_t *puSlots = puDirectory + 16 + rEntry.nFileMetadataSize;
      int64_t nBytes = nChunkCount * nEntrySize;
      int64_t nStart = pBLOB->GetSize();
      if (nBytes > kMaxBulkBytes - nStart) {
        // Never-written pages read as zeros without file bytes behind them: bound what they can cost.
        OzmLog_c::Message(4, "Kavra", "OzmDataStore::BulkReadMetadata: metadata too large (%s).\n", szName);
        return false;
      }
      uint8_t *puOut = (uint8_t *)pBLOB->LockForAppend(nBytes);
      bool isRead = true;
      for (int64_t nDone = 0, p = 0; isRead && nDone < nChunkCount; ++p) {
        int64_t nTake =
            nChunkCount - nDone < rEntry.nEntriesPerPage ? nChunkCount - nDone : rEntry.nEntriesPerPage;
        int64_t nPageOffset = OzmDataStore_Load64(puSlots + 8 * p);
        uint8_t *puTarget = puOut + nDone * nEntrySize;
        if (nPageOffset <= 0) {
          OzmMem_Zero(puTarget, nTake * nEntrySize);
        } else if (!IsInside(nPageOffset, nPageSize)) {
          isRead = false;
        } else {
          uint8_t *puPage = cPage.Get(nPageSize);
          isRead = ReadBytes(puPage, nPageOffset, nPageSize);
          if (isRead) memcpy(puTarget, puPage, nTake * nEntrySize);
        }
        nDone += nTake;
      }
      pBLOB->UnlockBuffer();
      if (!isRead) {
        pBLOB->SetSize(nStart);
        return false;
      }
      pBLOB->SetSize(nStart + nBytes);
      if (plChunkCounts) plChunkCounts->Append(nChunkCount);
      if (nRevision != kNewestRevision) return true;
    }
    OzmDataStoreRevisionLink_s sLink;
    memcpy(&sLink, puDirectory, sizeof sLink);
    if (!IsOlderLink(sLink, nFound)) return false;
    nOffset = sLink.nOffset;
    nChunkCount = sLink.nChunkCount;
    nFound = sLink.nRevision;
  }
  return true;
}

OzmDataStoreFileIterator_c OzmDataStore_c::BeginFileIteration(const char *szPrefix)
{
  OzmScopedLock cLock(_cMutex, __FILE__, __LINE__);
  OzmDataStoreFileIterator_c cIterator;
  cIterator.m_sPrefix.Assign(szPrefix);
  cIterator.m_it = m_mFiles.lower_bound(cIterator.m_sPrefix);
  cIterator.m_itEnd = m_mFiles.end();
  return cIterator;
}

bool OzmDataStoreFileIterator_c::IsAtEnd() const
{
  return m_it == m_itEnd || !m_it->first.StartsWith(m_sPrefix.GetNonNullBuffer());
}

// -------------------------------------------------------------------------------------------------------
// Page cache

OzmDataStore_c::Buffer_c *OzmDataStore_c::EnterPage(std::unique_ptr<Buffer_c> pcPage)
{
  std::unique_ptr<Buffer_c> &rpcSlot = m_mPages[pcPage->nOffset];
  OZM_ASSERT(!rpcSlot, kSource); // pages live in space nothing else uses
  rpcSlot = std::move(pcPage);
  LinkPage(rpcSlot.get());
  return rpcSlot.get();
}

std::unique_ptr<OzmDataStore_c::Buffer_c> OzmDataStore_c::RemovePage(Buffer_c *pcPage)
{
  auto it = m_mPages.find(pcPage->nOffset);
  OZM_ASSERT(it != m_mPages.end() && it->second.get() == pcPage, kSource); // every page is at its offset
  std::unique_ptr<Buffer_c> pcRemoved = std::move(it->second);
  m_mPages.erase(it);
  UnlinkPage(pcPage);
  return pcRemoved;
}

void OzmDataStore_c::LinkPage(Buffer_c *pcPage)
{
  pcPage->pLruPrevious = m_pcLruLast;
  pcPage->pLruNext = nullptr;
  if (m_pcLruLast)
    m_pcLruLast->pLruNext = pcPage;
  else
    m_pcLruFirst = pcPage;
  m_pcLruLast = pcPage;
  if (!pcPage->isDirty) ++m_nCleanPages;
}

void OzmDataStore_c::UnlinkPage(Buffer_c *pcPage)
{
  if (pcPage->pLruPrevious)
    pcPage->pLruPrevious->pLruNext = pcPage->pLruNext;
  else
    m_pcLruFirst = pcPage->pLruNext;
  if (pcPage->pLruNext)
    pcPage->pLruNext->pLruPrevious = pcPage->pLruPrevious;
  else
    m_pcLruLast = pcPage->pLruPrevious;
  pcPage->pLruPrevious = pcPage->pLruNext = nullptr;
  if (!pcPage->isDirty) --m_nCleanPages;
}

void OzmDataStore_c::EvictCleanPages()
{
  Buffer_c *pcPage = m_pcLruFirst;
  while (pcPage && m_nCleanPages >= m_nPageCacheLimit) {
    Buffer_c *pcNext = pcPage->pLruNext;
    if (!pcPage->isDirty && pcPage->nUsers.load(std::memory_order_acquire) == 0) RemovePage(pcPage);
    pcPage = pcNext;
  }
}

OzmDataStore_c::Buffer_c *OzmDataStore_c::GetIndexPage(OzmDataStoreFileDescriptor_c *pcDescriptor,
                                                       int32_t nPageIndex, int64_t nOffset, int32_t nSize,
                                                       bool isForWriting)
{
  _cMutex.Lock(__FILE__, __LINE__);
  if (!IsInside(nOffset, nSize)) {
    _cMutex.Unlock();
    OzmLog_c::Message(4, "Kavra", "OzmDataStore::GetIndexPage: index page outside the container.\n");
    return nullptr;
  }
  auto it = m_mPages.find(nOffset);
  if (it != m_mPages.end()) {
    Buffer_c *pcPage = it->second.get();
    pcPage->cMutex.Lock(__FILE__, __LINE__); // waits for a reader that is still filling it
    if (!pcPage->isValid || pcPage->pOwner != pcDescriptor || pcPage->nPageIndex != nPageIndex ||
        pcPage->nSize != nSize) {
      // A failed read is dropped here so that a later lookup reads afresh. A page named by two slots or
      // two files only occurs in a damaged file.
      bool isDrop = !pcPage->isValid && pcPage->nUsers.load(std::memory_order_acquire) == 0;
      pcPage->cMutex.Unlock();
      if (isDrop) RemovePage(pcPage);
      _cMutex.Unlock();
      return nullptr;
    }
    pcPage->nUsers.fetch_add(1, std::memory_order_acq_rel);
    // Most recently used end.
    if (pcPage != m_pcLruLast) {
      UnlinkPage(pcPage);
      LinkPage(pcPage);
    }
    if (isForWriting && !pcPage->isDirty) {
      pcPage->isDirty = true;
      --m_nCleanPages;
    }
    _cMutex.Unlock();
    return pcPage;
  }
  EvictCleanPages();
  auto pcNew = std::make_unique<Buffer_c>(pcDescriptor, nPageIndex, nOffset, nSize);
  pcNew->cMutex.Lock(__FILE__, __LINE__);
  pcNew->nUsers.store(1, std::memory_order_release);
  pcNew->isDirty = isForWriting;
  Buffer_c *pcPage = EnterPage(std::move(pcNew));
  _cMutex.Unlock();
  if (!ReadBytes(pcPage->puData.get(), nOffset, nSize)) {
    pcPage->isValid = false;
    ReleaseIndexPage(pcPage);
    return nullptr;
  }
  return pcPage;
}

void OzmDataStore_c::ReleaseIndexPage(Buffer_c *pcPage)
{
  // Unlocked first: the holder count keeps the page alive until the last touch.
  pcPage->cMutex.Unlock();
  pcPage->nUsers.fetch_sub(1, std::memory_order_acq_rel);
}

bool OzmDataStore_c::FlushPages()
{
  OzmGrowingList_tc<Buffer_c *, int32_t, 0> lpDirty("OzmDataStore_c::FlushPages");
  for (auto &rItem : m_mPages)
    if (rItem.second->isDirty && rItem.second->pOwner->m_isInCommit) lpDirty.Append(rItem.second.get());
  for (int32_t i = 0; i < lpDirty.GetCount(); ++i) {
    Buffer_c *pcPage = lpDirty[i];
    pcPage->cMutex.Lock(__FILE__, __LINE__);
    if (!pcPage->isValid) {
      // Its read failed: the bytes are not the page's, so it must never reach the file.
      pcPage->cMutex.Unlock();
      if (pcPage->nUsers.load(std::memory_order_acquire) == 0) RemovePage(pcPage);
      continue;
    }
    int64_t nOffset = m_cExtents.Allocate(pcPage->nSize);
    if (!WriteBytes(pcPage->puData.get(), nOffset, pcPage->nSize)) {
      pcPage->cMutex.Unlock();
      return false;
    }
    m_cExtents.AddPendingFree(pcPage->nOffset, pcPage->nSize);
    OzmDataStoreFileDescriptor_c *pcOwner = pcPage->pOwner;
    OzmDataStore_Store64(pcOwner->PageSlot(pcPage->nPageIndex), nOffset);
    pcOwner->m_pcDirectory->isDirty = true;
    // The written page stays cached, clean, under its new place.
    std::unique_ptr<Buffer_c> pcMoved = RemovePage(pcPage);
    pcPage->nOffset = nOffset;
    pcPage->isDirty = false;
    EnterPage(std::move(pcMoved));
    pcPage->cMutex.Unlock();
  }
  return true;
}
