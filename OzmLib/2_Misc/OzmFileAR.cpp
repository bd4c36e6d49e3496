#include "2_Misc/OzmFileAR.h"

#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmFileSystemAR.h"
#include "2_Misc/OzmFileSystemDirect.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmMem.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

#define OZMFILEAR_SRC "2_Misc\\OzmFileAR"

namespace {

constexpr int64_t c_nIndexBlockSize = (int64_t)sizeof(OzmARIndexBlock_s);
constexpr int64_t c_nNameBlockSize = (int64_t)sizeof(OzmARNameBlock_s);
constexpr int64_t c_nFirstNamePosition = c_nIndexBlockSize;
// Positions and sizes beyond this are damage; it keeps every sum of them far from overflowing.
constexpr int64_t c_nMaxExtent = (int64_t)1 << 50;
constexpr int32_t c_nMaxSegment = 999;         // segment files are named "%s.%03d"
constexpr int32_t c_nMaxIndexBlocks = 1 << 26; // keeps entry numbers within 32 bits
constexpr int64_t c_nReserve = 100;            // room a write reserves past its start
constexpr int64_t c_nCopyPiece = 16384;
constexpr uint32_t c_uFileOrFolder = eOzmAREntry_File | eOzmAREntry_Folder;
// Opening flags that change a file.
constexpr uint32_t c_uChanging = eOzmFile_Write | eOzmFile_ReadWrite | eOzmFile_Create | eOzmFile_Truncate;

uint64_t BlockHash(const char *szFormat, int32_t k)
{
  char szName[40];
  snprintf(szName, sizeof szName, szFormat, k);
  return OzmASCII_Hash64NoCase(szName);
}

uint64_t IndexBlockHash(int32_t k)
{
  return BlockHash("xxxOzmFileIndex.%d", k);
}

uint64_t NameBlockHash(int32_t k)
{
  return BlockHash("xxxOzmMetaIndex.%d", k);
}

// A name that a name record can hold and that does not take the hash of one of the archive's own blocks
// (which would break the archive when the block is added or read).
bool IsStorableName(const char *szName)
{
  return *szName && strlen(szName) < (size_t)c_nOzmARNameRoom &&
         !OzmASCII_StartsWithNoCase(szName, "xxxOzmFileIndex.") &&
         !OzmASCII_StartsWithNoCase(szName, "xxxOzmMetaIndex.");
}

bool IsInRange(int64_t n)
{
  return n >= 0 && n <= c_nMaxExtent;
}

uint64_t LocationKey(int32_t nSegment, int64_t nPosition)
{
  return ((uint64_t)nSegment << 51) | (uint64_t)nPosition; // segments below 1024, positions within 2^50
}

// A block image from the engine heap, zeroed.
template <typename T> OzmARHeapPtr_t<T> NewImage()
{
  OzmARHeapPtr_t<T> pImage((T *)OzmMem_MallocFn(sizeof(T)));
  OzmMem_Zero(pImage.get(), sizeof(T));
  return pImage;
}

} // namespace

// Keeps an entry number current while nested placements shift entries.
struct OzmAR_c::Tracked_s
{
  Tracked_s(OzmAR_c *pArchive, int32_t *piEntry) : m_pArchive(pArchive)
  {
    OZM_ASSERT(pArchive->m_nTracked < 4, OZMFILEAR_SRC);
    pArchive->m_lpTracked[pArchive->m_nTracked++] = piEntry;
  }
  ~Tracked_s() { --m_pArchive->m_nTracked; }
  OzmAR_c *m_pArchive;
};

// OzmAR_c ------------------------------------------------------------------------------------------------

OzmAR_c::OzmAR_c(const char *szArchivePath) : oMutex("OzmAR")
{
  const size_t nLength = szArchivePath ? strlen(szArchivePath) : 0;
  OZM_ASSERT(nLength < kOzmFile_PathRoom, OZMFILEAR_SRC);
  memcpy(m_szPath, szArchivePath, nLength);
  m_szPath[nLength] = 0;
  m_oNames.Reset(NameMap_t::PrimeAtLeast(250));
}

OzmAR_c::~OzmAR_c()
{
  OzmScopedLock oLock(oMutex, OZMFILEAR_SRC, __LINE__);
  while (!m_lpOpenFiles.empty())
    delete m_lpOpenFiles.back(); // leaves the list itself
  // An archive that was never opened (refused, or stopped by a fatal error) has nothing to write.
  if (m_isOpen) Flush();
}

bool OzmAR_c::HasName(const char *szPath)
{
  return szPath && strcasecmp(m_szPath, szPath) == 0;
}

// Changed blocks are listed as well, so that a flush does not look at every block.
void OzmAR_c::MarkIndexBlock(int32_t k)
{
  if (!m_lIndexChanged[k]) {
    m_lIndexChanged[k] = 1;
    m_lIndexDirty.push_back(k);
  }
  m_uChanged |= 1;
}

void OzmAR_c::MarkNameBlock(int32_t k)
{
  if (!m_lNamesChanged[k]) {
    m_lNamesChanged[k] = 1;
    m_lNamesDirty.push_back(k);
  }
  m_uChanged |= 2;
}

void OzmAR_c::MarkEntry(int32_t iEntry)
{
  MarkIndexBlock(iEntry / c_nOzmARPerBlock);
}

void OzmAR_c::MarkRecord(int32_t iName)
{
  MarkNameBlock(iName / c_nOzmARPerBlock);
}

// Segments -------------------------------------------------------------------------------------------------

bool OzmAR_c::OpenSegment(int32_t nSegment)
{
  char szPath[kOzmFile_PathRoom + 16];
  if (nSegment == 0)
    snprintf(szPath, sizeof szPath, "%s", m_szPath);
  else
    snprintf(szPath, sizeof szPath, "%s.%03d", m_szPath, nSegment);
  auto pFile = std::make_unique<OzmFileDirect_c>(szPath);
  // Segment 0 may be created; a later segment that the index names must exist already.
  const uint32_t uCreate = nSegment == 0 ? (uint32_t)eOzmFile_Create : 0u;
  if (!pFile->Open(0x44 | uCreate, 3)) {
    if (!pFile->Open(0x41 | uCreate, 1)) return false;
    m_isReadOnly = true;
  }
  m_lpSegments.push_back(std::move(pFile));
  return true;
}

int64_t OzmAR_c::ReadAt(int32_t nSegment, int64_t nPosition, void *pBuffer, int64_t nCount)
{
  if (nSegment < 0 || nSegment >= GetSegmentCount() || !IsInRange(nPosition)) return -1;
  OzmFileDirect_c *pFile = m_lpSegments[nSegment].get();
  if (pFile->Seek(nPosition, eOzmFileSeek_Begin) != nPosition) return -1;
  return pFile->Read(pBuffer, nCount);
}

int64_t OzmAR_c::WriteAt(int32_t nSegment, int64_t nPosition, const void *pData, int64_t nCount)
{
  if (nSegment < 0 || nSegment >= GetSegmentCount() || !IsInRange(nPosition)) return -1;
  OzmFileDirect_c *pFile = m_lpSegments[nSegment].get();
  if (pFile->Seek(nPosition, eOzmFileSeek_Begin) != nPosition) return -1;
  return pFile->Write(pData, nCount);
}

// The source is a file's bytes in its segment file, which may have changed on disk since the archive was
// read: a failure is the write's failure, not the engine's.
bool OzmAR_c::CopyRegion(int32_t nFromSegment, int64_t nFrom, int32_t nToSegment, int64_t nTo, int64_t nCount)
{
  OzmARHeapPtr_t<char> pBuffer((char *)OzmMem_MallocFn(c_nCopyPiece));
  for (int64_t nDone = 0; nDone < nCount;) {
    const int64_t nPiece = std::min(c_nCopyPiece, nCount - nDone);
    if (ReadAt(nFromSegment, nFrom + nDone, pBuffer.get(), nPiece) != nPiece) {
      OzmLog_c::Message(4, "OzmFileAR", "%s: Disc read failure\n", m_szPath);
      return false;
    }
    if (WriteAt(nToSegment, nTo + nDone, pBuffer.get(), nPiece) != nPiece) {
      OzmLog_c::Message(4, "OzmFileAR", "%s: Disc write failure\n", m_szPath);
      return false;
    }
    nDone += nPiece;
  }
  return true;
}

// Opening
// ----------------------------------------------------------------------------------------------------

OzmARIndexBlock_s *OzmAR_c::AddIndexImage()
{
  // Reading refuses longer chains first; only placement can get here.
  if (GetIndexBlockCount() >= c_nMaxIndexBlocks) OZM_ERROR(OZMFILEAR_SRC, "Corrupt file, index corrupt");
  m_lpIndex.push_back(NewImage<OzmARIndexBlock_s>());
  m_lIndexChanged.push_back(0);
  return m_lpIndex.back().get();
}

OzmARNameBlock_s *OzmAR_c::AddNameImage()
{
  m_lpNames.push_back(NewImage<OzmARNameBlock_s>());
  m_lNamesChanged.push_back(0);
  return m_lpNames.back().get();
}

bool OzmAR_c::Refuse(const char *szFormat, ...)
{
  va_list pArguments;
  va_start(pArguments, szFormat);
  vsnprintf(m_szRefusal, sizeof m_szRefusal, szFormat, pArguments);
  va_end(pArguments);
  OzmLog_c::Message(4, "OzmFileAR", "%s: %s\n", m_szPath, m_szRefusal);
  return false;
}

bool OzmAR_c::Open()
{
  m_iFreeHint = 0;
  m_szRefusal[0] = 0;
  const char *szSlash = strrchr(m_szPath, '/');
  const char *szFileName = szSlash ? szSlash + 1 : m_szPath;
  // A new archive names its first folder after its file; a name that does not fit is refused rather than
  // cut into another name, before anything is created.
  const bool isNameFitting = strlen(szFileName) < (size_t)c_nOzmARNameRoom;
  if (!isNameFitting && !OzmFile_IsFile(m_szPath)) return Refuse("Name does not fit");
  if (!OpenSegment(0)) return Refuse("Unable to open file");
  const int64_t nSize = m_lpSegments[0]->GetSize();
  if (nSize < 0 || (nSize > 0 && nSize < c_nIndexBlockSize))
    return Refuse("Not an archive"); // never replaced
  if (nSize == 0 && !isNameFitting) return Refuse("Name does not fit");
  // A new archive is written at once: an empty file that cannot be written stays as it is.
  if (nSize == 0 && m_isReadOnly) return Refuse("Unable to open file");

  bool isNew = false;
  // What a damaged archive left in memory is never written.
  if (!ReadIndexChain(isNew)) {
    Discard();
    return false;
  }
  if (isNew) {
    MarkIndexBlock(0);
    AppendNameBlock();
    CreateFolder(szFileName, OzmASCII_Hash64NoCase(szFileName));
  } else if (!ReadNameChain()) {
    Discard();
    return false;
  }
  m_isOpen = true;
  Flush();
  return true;
}

bool OzmAR_c::ReadIndexChain(bool &isNew)
{
  NameMap_t oSeen;
  oSeen.Reset(NameMap_t::PrimeAtLeast(64));
  int32_t nSegment = 0;
  int64_t nPosition = 0;
  int64_t nTotalSize = 0; // of the segments opened so far
  for (const std::unique_ptr<OzmFileDirect_c> &pSegment : m_lpSegments)
    nTotalSize += std::max<int64_t>(pSegment->GetSize(), 0);
  for (int32_t k = 0;; ++k) {
    if (nSegment < 0 || nSegment > c_nMaxSegment || !IsInRange(nPosition))
      return Refuse("Corrupt file, index corrupt");
    while (GetSegmentCount() <= nSegment) {
      if (!OpenSegment(GetSegmentCount())) return Refuse("Unable to open file");
      nTotalSize += std::max<int64_t>(m_lpSegments.back()->GetSize(), 0);
    }
    // Blocks do not overlap in a sound archive, so their count is bounded by the bytes available.
    if ((int64_t)k * c_nIndexBlockSize > nTotalSize || k >= c_nMaxIndexBlocks)
      return Refuse("Corrupt file, index corrupt");

    OzmARIndexBlock_s *pBlock = AddIndexImage();
    pBlock->oHeader.nSegment = pBlock->oHeader.nNextSegment = (int16_t)nSegment;
    pBlock->oHeader.nPosition = pBlock->oHeader.nNextPosition = nPosition;
    if (k == 0) {
      // A new archive's first block describes itself.
      OzmAREntry_s &e = pBlock->lEntries[0];
      e.uFlags = eOzmAREntry_IndexBlock | eOzmAREntry_Followed;
      e.nAllocated = e.nUsed = c_nIndexBlockSize;
      e.uHash = IndexBlockHash(0);
    }
    const int64_t nSegmentSize = m_lpSegments[nSegment]->GetSize();
    OzmARIndexBlock_s oRead;
    const bool isRead = nSegmentSize >= nPosition + c_nIndexBlockSize &&
                        ReadAt(nSegment, nPosition, &oRead, c_nIndexBlockSize) == c_nIndexBlockSize;
    if (!isRead) {
      if (k == 0 && nSegmentSize == 0) {
        isNew = true;
        return true;
      }
      return Refuse("Corrupt file, index corrupt");
    }
    const OzmARBlockHeader_s &h = oRead.oHeader;
    if (h.nSegment != nSegment || h.nPosition != nPosition) return Refuse("Corrupt file, index corrupt");
    // The first block describes itself; placement relies on it.
    const OzmAREntry_s &oFirst = oRead.lEntries[0];
    if (k == 0 && (!(oFirst.uFlags & eOzmAREntry_IndexBlock) || oFirst.nPosition != 0 ||
                   oFirst.nAllocated < c_nIndexBlockSize))
      return Refuse("Corrupt file, index corrupt");
    // Every region lies in the file that holds it (its bytes are written when it is allocated).
    for (const OzmAREntry_s &e : oRead.lEntries)
      if (!IsInRange(e.nPosition) || !IsInRange(e.nAllocated) || !IsInRange(e.nUsed) ||
          e.nPosition + e.nAllocated > nSegmentSize ||
          ((e.uFlags & eOzmAREntry_File) && e.nUsed > e.nAllocated))
        return Refuse("Corrupt file, index corrupt");
    *pBlock = oRead;
    for (int32_t e = 0; e < c_nOzmARPerBlock; ++e) {
      const OzmAREntry_s &oEntry = pBlock->lEntries[e];
      if (oEntry.uFlags & (c_uFileOrFolder | eOzmAREntry_NameBlock))
        m_oNames.Insert({oEntry.uHash, {k * c_nOzmARPerBlock + e, -1}}); // a repeated hash keeps the first
    }
    oSeen.Insert({LocationKey(nSegment, nPosition), {k, 0}});
    if (h.nNextSegment == h.nSegment && h.nNextPosition == h.nPosition) return true;
    if (h.nNextSegment < 0 || h.nNextSegment > c_nMaxSegment || !IsInRange(h.nNextPosition))
      return Refuse("Corrupt file, index corrupt");
    if (oSeen.Find(LocationKey(h.nNextSegment, h.nNextPosition)))
      return Refuse(
          "Corrupt .oar-file. Next indexblock refers to an invalid (or already used) file-position [%lld]",
          (long long)h.nNextPosition);
    nSegment = h.nNextSegment;
    nPosition = h.nNextPosition;
  }
}

bool OzmAR_c::ReadNameChain()
{
  int32_t nSegment = 0;
  int64_t nPosition = c_nFirstNamePosition;
  for (int32_t k = 0;; ++k) {
    // Every name block is a region of the index; the chain may not lead anywhere else. This also bounds
    // the chain by the number of name-block entries.
    const NameMap_t::Entry_s *pLoc = m_oNames.Find(NameBlockHash(k));
    if (!pLoc) return Refuse("Meta index not found!");
    const int32_t iEntry = pLoc->value.iEntry;
    const OzmAREntry_s &e = Entry(iEntry);
    if (!(e.uFlags & eOzmAREntry_NameBlock) || e.nPosition != nPosition || SegmentOf(iEntry) != nSegment)
      return Refuse("Meta index not found!");

    OzmARNameBlock_s *pBlock = AddNameImage();
    if (ReadAt(nSegment, nPosition, pBlock, c_nNameBlockSize) != c_nNameBlockSize) {
      // An unreadable block stays empty and ends the chain.
      OzmMem_Zero(pBlock, sizeof *pBlock);
      pBlock->oHeader.nSegment = pBlock->oHeader.nNextSegment = (int16_t)nSegment;
      pBlock->oHeader.nPosition = pBlock->oHeader.nNextPosition = nPosition;
    }
    OzmARBlockHeader_s &h = pBlock->oHeader;
    if (h.nSegment != nSegment || h.nPosition != nPosition) return Refuse("Meta index not found!");
    for (int32_t r = 0; r < c_nOzmARPerBlock; ++r) {
      OzmARNameRecord_s &oRecord = pBlock->lRecords[r];
      oRecord.szName[c_nOzmARNameRoom - 1] = 0;
      if (oRecord.nKind == eOzmARName_Free || !oRecord.uHash) continue;
      if (NameMap_t::Entry_s *pName = m_oNames.Find(oRecord.uHash))
        pName->value.iName = k * c_nOzmARPerBlock + r;
    }
    if (h.nNextSegment == h.nSegment && h.nNextPosition == h.nPosition) return true;
    nSegment = h.nNextSegment;
    nPosition = h.nNextPosition;
  }
}

void OzmAR_c::Flush()
{
  if (m_uChanged & 1) {
    for (const int32_t k : m_lIndexDirty) {
      const OzmARBlockHeader_s &h = m_lpIndex[k]->oHeader;
      if (WriteAt(h.nSegment, h.nPosition, m_lpIndex[k].get(), c_nIndexBlockSize) != c_nIndexBlockSize)
        OZM_ERROR(OZMFILEAR_SRC, "Unable to flush index to disk !!");
      m_lIndexChanged[k] = 0;
    }
    m_lIndexDirty.clear();
    m_uChanged &= ~1u;
  }
  if (m_uChanged & 2) {
    for (const int32_t k : m_lNamesDirty) {
      const OzmARBlockHeader_s &h = m_lpNames[k]->oHeader;
      if (WriteAt(h.nSegment, h.nPosition, m_lpNames[k].get(), c_nNameBlockSize) != c_nNameBlockSize)
        OZM_ERROR(OZMFILEAR_SRC, "Unable to flush meta index to disk !!");
      m_lNamesChanged[k] = 0;
    }
    m_lNamesDirty.clear();
    m_uChanged &= ~2u;
  }
  // File data is written without marking the index; it goes through as well.
  for (const std::unique_ptr<OzmFileDirect_c> &pSegment : m_lpSegments)
    pSegment->Flush();
}

void OzmAR_c::Discard()
{
  m_uChanged = 0;
  for (const int32_t k : m_lIndexDirty)
    m_lIndexChanged[k] = 0;
  for (const int32_t k : m_lNamesDirty)
    m_lNamesChanged[k] = 0;
  m_lIndexDirty.clear();
  m_lNamesDirty.clear();
}

// Placement ------------------------------------------------------------------------------------------------

int32_t OzmAR_c::PreviousUsed(int32_t iEntry)
{
  for (int32_t i = iEntry - 1; i >= 0; --i)
    if (Entry(i).uFlags) return i;
  return -1;
}

int64_t OzmAR_c::EndBefore(int32_t iEntry)
{
  for (int32_t i = iEntry - 1; i >= 0; --i) {
    const OzmAREntry_s &e = Entry(i);
    if (e.nAllocated || e.nPosition) return e.nPosition + e.nAllocated;
  }
  return 0;
}

int32_t OzmAR_c::FindEntry(int64_t nSize)
{
  for (;;) {
    const int32_t nEnd = EntryCount();
    bool isAllocatedMet = false;
    int32_t iChosen = -1;
    for (int32_t i = m_iFreeHint; i < nEnd; ++i) {
      const OzmAREntry_s &e = Entry(i);
      if (e.uFlags) continue;
      if (e.nAllocated > 0 && !isAllocatedMet) {
        isAllocatedMet = true;
        m_iFreeHint = i;
      }
      if ((e.nAllocated == 0 && e.nPosition == 0) || e.nAllocated >= nSize) {
        iChosen = i;
        break;
      }
    }
    if (iChosen < 0) {
      AppendIndexBlock();
      continue;
    }
    if (!isAllocatedMet) m_iFreeHint = iChosen; // nothing reusable lies before it

    const int32_t iBefore = PreviousUsed(iChosen);
    if (iBefore >= 0 && !(Entry(iBefore).uFlags & eOzmAREntry_Followed)) {
      Entry(iBefore).uFlags |= eOzmAREntry_Followed;
      MarkEntry(iBefore);
    }
    OzmAREntry_s &e = Entry(iChosen);
    if (e.nPosition != 0) {
      e.uFlags |= eOzmAREntry_Followed; // reused space: something may follow
    } else {
      e.nPosition = EndBefore(iChosen); // now the last region
      e.uFlags &= ~(uint32_t)eOzmAREntry_Followed;
    }
    e.nSegment = SegmentOf(iChosen);
    e.nUsed = 0;
    MarkEntry(iChosen);
    return iChosen;
  }
}

void OzmAR_c::MoveEntry(int32_t iFrom, int32_t iTo)
{
  OzmAREntry_s &oFrom = Entry(iFrom);
  OzmAREntry_s &oTo = Entry(iTo);
  oTo = oFrom;
  oTo.nSegment = SegmentOf(iTo);
  for (OzmFileAR_c *pFile : m_lpOpenFiles)
    if (pFile->iEntry == iFrom) pFile->iEntry = iTo;
  if (oTo.uFlags & (c_uFileOrFolder | eOzmAREntry_NameBlock))
    if (NameMap_t::Entry_s *pName = m_oNames.Find(oTo.uHash))
      if (pName->value.iEntry == iFrom) pName->value.iEntry = iTo;
  for (int32_t t = 0; t < m_nTracked; ++t)
    if (*m_lpTracked[t] == iFrom) *m_lpTracked[t] = iTo;
  oFrom.uFlags = 0;
  oFrom.nAllocated = oFrom.nUsed = 0;
  oFrom.uHash = 0;
  MarkEntry(iFrom);
  MarkEntry(iTo);
}

void OzmAR_c::Trim(int32_t iEntry)
{
  {
    const OzmAREntry_s &e = Entry(iEntry);
    const int64_t nRest = e.nAllocated - e.nUsed;
    if (e.nAllocated == 0 || nRest <= 0) return;
    if ((e.uFlags & eOzmAREntry_File) && e.nAllocated < e.nUsed + c_nReserve) return;
  }
  Tracked_s oTracked(this, &iEntry);
  int32_t iTarget = -1;
  while (iTarget < 0) {
    const int32_t nEnd = EntryCount();
    for (int32_t i = iEntry + 1; i < nEnd; ++i) {
      const OzmAREntry_s &f = Entry(i);
      if (f.uFlags) continue;
      if (i == iEntry + 1 || f.nAllocated == 0) {
        iTarget = i;
        break;
      }
    }
    if (iTarget < 0) AppendIndexBlock();
  }
  const bool isFreeAfter = iTarget == iEntry + 1;
  for (int32_t i = iTarget; i > iEntry + 1; --i)
    MoveEntry(i - 1, i);
  OzmAREntry_s &e = Entry(iEntry);
  OzmAREntry_s &f = Entry(iEntry + 1);
  const int64_t nKept = isFreeAfter ? f.nAllocated : 0;
  f.uFlags = 0;
  f.nSegment = SegmentOf(iEntry + 1);
  f.nPosition = e.nPosition + e.nUsed;
  f.nAllocated = nKept + (e.nAllocated - e.nUsed);
  f.nUsed = 0;
  f.uHash = 0;
  e.nAllocated = e.nUsed;
  e.uFlags |= eOzmAREntry_Followed;
  MarkEntry(iEntry);
  MarkEntry(iEntry + 1);
  if (iEntry + 1 < m_iFreeHint) m_iFreeHint = iEntry + 1;
}

void OzmAR_c::FreeEntry(int32_t iEntry)
{
  const int32_t nEnd = EntryCount();
  int32_t iFirst = iEntry, iLast = iEntry;
  while (iFirst > 0 && !Entry(iFirst - 1).uFlags)
    --iFirst;
  // A never-used entry holds no region: the run starts at the first one that does.
  while (iFirst < iEntry && !Entry(iFirst).nPosition && !Entry(iFirst).nAllocated)
    ++iFirst;
  while (iLast + 1 < nEnd && !Entry(iLast + 1).uFlags)
    ++iLast;
  int64_t nSum = 0;
  for (int32_t i = iFirst; i <= iLast; ++i)
    nSum += Entry(i).nAllocated;
  OzmAREntry_s &oFirst = Entry(iFirst);
  oFirst.nAllocated = nSum;
  oFirst.nUsed = 0;
  MarkEntry(iFirst);
  const int64_t nEndPosition = oFirst.nPosition + nSum;
  for (int32_t i = iFirst + 1; i <= iLast; ++i) {
    OzmAREntry_s &e = Entry(i);
    if (!e.nAllocated && !e.nUsed && (!e.nPosition || e.nPosition == nEndPosition)) continue;
    e.nAllocated = e.nUsed = 0;
    if (e.nPosition) e.nPosition = nEndPosition;
    MarkEntry(i);
  }
  if (nSum > 0 && iFirst < m_iFreeHint) m_iFreeHint = iFirst;
}

void OzmAR_c::AppendIndexBlock()
{
  Flush();
  const int32_t k = GetIndexBlockCount();
  OzmARIndexBlock_s *pBlock = AddIndexImage();
  // Reusable space of a whole block, else the end of segment 0 (described by the block's own entry 0).
  int32_t iChosen = -1;
  for (int32_t i = m_iFreeHint; i < k * c_nOzmARPerBlock; ++i) {
    const OzmAREntry_s &e = Entry(i);
    if (!e.uFlags && e.nAllocated >= c_nIndexBlockSize) {
      iChosen = i;
      break;
    }
  }
  const bool isReused = iChosen >= 0;
  if (!isReused) {
    iChosen = k * c_nOzmARPerBlock;
    OzmAREntry_s &e = Entry(iChosen);
    e.nPosition = std::max(EndBefore(iChosen), m_lpSegments[0]->GetSize());
    e.nAllocated = c_nIndexBlockSize;
  }
  OzmAREntry_s &e = Entry(iChosen);
  e.uFlags = eOzmAREntry_IndexBlock | eOzmAREntry_Followed;
  e.nSegment = SegmentOf(iChosen);
  e.nUsed = c_nIndexBlockSize;
  e.uHash = IndexBlockHash(k);
  MarkEntry(iChosen);
  OzmARBlockHeader_s &h = pBlock->oHeader;
  h.nSegment = h.nNextSegment = e.nSegment;
  h.nPosition = h.nNextPosition = e.nPosition;
  MarkIndexBlock(k);
  const int32_t iBefore = PreviousUsed(iChosen);
  if (iBefore >= 0 && !(Entry(iBefore).uFlags & eOzmAREntry_Followed)) {
    Entry(iBefore).uFlags |= eOzmAREntry_Followed;
    MarkEntry(iBefore);
  }
  OzmARBlockHeader_s &oPrevious = m_lpIndex[k - 1]->oHeader;
  oPrevious.nNextSegment = h.nSegment;
  oPrevious.nNextPosition = h.nPosition;
  MarkIndexBlock(k - 1);
  if (isReused)
    Trim(iChosen);
  else
    Flush(); // the file grows by the block at once
}

void OzmAR_c::AppendNameBlock()
{
  Flush();
  const int32_t k = GetNameBlockCount();
  OzmARNameBlock_s *pBlock = AddNameImage();
  int32_t iEntry = FindEntry(c_nNameBlockSize);
  Tracked_s oTracked(this, &iEntry);
  OzmAREntry_s &e = Entry(iEntry);
  e.uFlags |= eOzmAREntry_NameBlock;
  e.nUsed = c_nNameBlockSize;
  if (!e.nAllocated) e.nAllocated = c_nNameBlockSize;
  e.uHash = NameBlockHash(k);
  MarkEntry(iEntry);
  OzmARBlockHeader_s &h = pBlock->oHeader;
  h.nSegment = h.nNextSegment = e.nSegment;
  h.nPosition = h.nNextPosition = e.nPosition;
  MarkNameBlock(k);
  if (k > 0) {
    OzmARBlockHeader_s &oPrevious = m_lpNames[k - 1]->oHeader;
    oPrevious.nNextSegment = h.nSegment;
    oPrevious.nNextPosition = h.nPosition;
    MarkNameBlock(k - 1);
  }
  m_uChanged |= 3;
  m_oNames.Insert({e.uHash, {iEntry, -1}});
  if (e.nAllocated > c_nNameBlockSize) Trim(iEntry);
  if (!(Entry(iEntry).uFlags & eOzmAREntry_Followed)) Flush();
}

// Names ----------------------------------------------------------------------------------------------------

void OzmAR_c::AddNameRecord(const char *szName, int32_t nKind, uint64_t uHash, uint64_t uParentHash)
{
  // Used records are packed: the new one goes right after the last used one (name blocks emptied by
  // deletions stay in the chain).
  int32_t iName = GetNameBlockCount() * c_nOzmARPerBlock;
  while (iName > 0 && Record(iName - 1).nKind == eOzmARName_Free)
    --iName;
  if (iName == GetNameBlockCount() * c_nOzmARPerBlock) AppendNameBlock();
  OzmARNameRecord_s &oRecord = Record(iName);
  OzmMem_Zero(&oRecord, sizeof oRecord);
  oRecord.uHash = uHash;
  oRecord.uParentHash = uParentHash;
  oRecord.nKind = nKind;
  oRecord.nPermissions = 3;
  memcpy(oRecord.szName, szName, strlen(szName)); // fits: checked by the callers
  MarkRecord(iName);
  if (NameMap_t::Entry_s *pName = m_oNames.Find(uHash)) pName->value.iName = iName;
}

void OzmAR_c::RemoveNameRecord(int32_t iName)
{
  OzmMem_Zero(&Record(iName), sizeof(OzmARNameRecord_s));
  MarkRecord(iName);
  // Keep used records packed: the last one fills the hole.
  for (int32_t i = GetNameBlockCount() * c_nOzmARPerBlock - 1; i > iName; --i) {
    OzmARNameRecord_s &oLast = Record(i);
    if (oLast.nKind == eOzmARName_Free) continue;
    Record(iName) = oLast;
    OzmMem_Zero(&oLast, sizeof oLast);
    MarkRecord(i);
    if (NameMap_t::Entry_s *pName = m_oNames.Find(Record(iName).uHash))
      if (pName->value.iName == i) pName->value.iName = iName;
    return;
  }
}

uint64_t OzmAR_c::ParentHash(const char *szPath)
{
  const char *szSlash = strrchr(szPath, '/');
  if (!szSlash) return 0;
  char szParent[c_nOzmARNameRoom];
  const size_t nLength = (size_t)(szSlash - szPath);
  if (nLength >= sizeof szParent) return 0;
  memcpy(szParent, szPath, nLength);
  szParent[nLength] = 0;
  const uint64_t uHash = OzmASCII_Hash64NoCase(szParent);
  return m_oNames.Find(uHash) ? uHash : 0;
}

// File operations ------------------------------------------------------------------------------------------

OzmFileAR_c *OzmAR_c::MakeFile(int32_t iEntry, const char *szPath)
{
  // Owned by its holders from here: the last OzmFileSystemAR_c::Release destroys it.
  m_lpOpenFiles.push_back(new OzmFileAR_c(this, iEntry, szPath));
  return m_lpOpenFiles.back();
}

void OzmAR_c::ForgetFile(OzmFileAR_c *pFile)
{
  if (std::find(m_lpOpenFiles.begin(), m_lpOpenFiles.end(), pFile) == m_lpOpenFiles.end()) return;
  if (!m_isReadOnly && Entry(pFile->iEntry).nUsed < Entry(pFile->iEntry).nAllocated) Trim(pFile->iEntry);
  // The last object takes its place.
  auto it = std::find(m_lpOpenFiles.begin(), m_lpOpenFiles.end(), pFile);
  *it = m_lpOpenFiles.back();
  m_lpOpenFiles.pop_back();
}

bool OzmAR_c::IsHeld(uint64_t uHash)
{
  for (const OzmFileAR_c *pFile : m_lpOpenFiles)
    if (Entry(pFile->iEntry).uHash == uHash) return true;
  return false;
}

OzmFileAR_c *OzmAR_c::FindFile(const char *szPath, uint64_t uHash)
{
  if (!uHash || strlen(szPath) >= (size_t)c_nOzmARNameRoom) return nullptr; // no stored name is longer
  for (OzmFileAR_c *pFile : m_lpOpenFiles) {
    if (Entry(pFile->iEntry).uHash == uHash) {
      ++pFile->nHolders;
      return pFile;
    }
  }
  const NameMap_t::Entry_s *pName = m_oNames.Find(uHash);
  if (!pName || !(Entry(pName->value.iEntry).uFlags & eOzmAREntry_File)) return nullptr;
  OzmFileAR_c *pFile = MakeFile(pName->value.iEntry, szPath);
  ++pFile->nHolders;
  return pFile;
}

OzmFileAR_c *OzmAR_c::OpenFile(const char *szPath, uint32_t uFlags, uint32_t uBits, uint64_t uHash,
                               int64_t nSizeHint)
{
  if (m_isReadOnly && (uFlags & c_uChanging)) return nullptr; // as the system refuses a read-only file
  if (OzmFileAR_c *pFile = FindFile(szPath, uHash)) {
    pFile->Open(uFlags, uBits);
    return pFile;
  }
  // Folders and the archive's own blocks are not files; names that do not fit are refused.
  if (!(uFlags & eOzmFile_Create) || !uHash || m_oNames.Find(uHash) || !IsStorableName(szPath) ||
      !IsInRange(nSizeHint))
    return nullptr;
  const uint64_t uParentHash = ParentHash(szPath);
  const int32_t iEntry = FindEntry(nSizeHint);
  OzmAREntry_s &e = Entry(iEntry);
  e.uFlags |= eOzmAREntry_File;
  e.uHash = uHash;
  e.nUsed = 0;
  MarkEntry(iEntry);
  m_oNames.Insert({uHash, {iEntry, -1}});
  AddNameRecord(szPath, eOzmARName_File, uHash, uParentHash);
  m_uChanged |= 3;
  OzmFileAR_c *pFile = MakeFile(m_oNames.Find(uHash)->value.iEntry, szPath);
  ++pFile->nHolders;
  pFile->Open(uFlags, uBits);
  return pFile;
}

bool OzmAR_c::DeleteFile(uint64_t uHash)
{
  const NameMap_t::Entry_s *pName = m_oNames.Find(uHash);
  if (m_isReadOnly || !pName || !(Entry(pName->value.iEntry).uFlags & c_uFileOrFolder) || IsHeld(uHash))
    return false;
  const NameLoc_s oLoc = pName->value;
  m_oNames.Erase(uHash);
  OzmAREntry_s &e = Entry(oLoc.iEntry);
  e.uFlags = 0;
  e.uHash = 0;
  MarkEntry(oLoc.iEntry);
  FreeEntry(oLoc.iEntry);
  if (oLoc.iName >= 0) RemoveNameRecord(oLoc.iName);
  m_uChanged |= 3;
  return true;
}

int32_t OzmAR_c::Rename(uint64_t uOldHash, const char *szNewPath, uint64_t uNewHash)
{
  const NameMap_t::Entry_s *pOld = m_oNames.Find(uOldHash);
  if (m_isReadOnly || !pOld || !uNewHash || !IsStorableName(szNewPath)) return -1;
  const uint32_t uOldFlags = Entry(pOld->value.iEntry).uFlags;
  if (!(uOldFlags & c_uFileOrFolder) || IsHeld(uOldHash)) return -1;
  if (uNewHash != uOldHash) {
    if (const NameMap_t::Entry_s *pNew = m_oNames.Find(uNewHash)) {
      // Only a file replaces a file; an open one stays.
      const uint32_t uNewFlags = Entry(pNew->value.iEntry).uFlags;
      if (!(uOldFlags & uNewFlags & eOzmAREntry_File) || !DeleteFile(uNewHash)) return -1;
    }
  }
  const NameLoc_s oLoc = m_oNames.Find(uOldHash)->value; // deleting may have moved the name record
  OzmAREntry_s &e = Entry(oLoc.iEntry);
  e.uHash = uNewHash;
  MarkEntry(oLoc.iEntry);
  if (oLoc.iName >= 0) {
    OzmARNameRecord_s &oRecord = Record(oLoc.iName);
    oRecord.uHash = uNewHash;
    oRecord.uParentHash = ParentHash(szNewPath); // the folder it is in now
    OzmMem_Zero(oRecord.szName, sizeof oRecord.szName);
    memcpy(oRecord.szName, szNewPath, strlen(szNewPath));
    MarkRecord(oLoc.iName);
  }
  m_oNames.Erase(uOldHash);
  m_oNames.Insert({uNewHash, oLoc});
  m_uChanged |= 3;
  return 0;
}

bool OzmAR_c::CreateFolder(const char *szPath, uint64_t uHash)
{
  if (m_oNames.Find(uHash)) return true;
  if (m_isReadOnly || !uHash || !IsStorableName(szPath)) return false;
  const uint64_t uParentHash = ParentHash(szPath);
  int32_t iEntry = FindEntry(0);
  {
    Tracked_s oTracked(this, &iEntry);
    OzmAREntry_s &e = Entry(iEntry);
    e.uFlags = eOzmAREntry_Folder | eOzmAREntry_Followed;
    e.uHash = uHash;
    e.nUsed = 0;
    MarkEntry(iEntry);
    Trim(iEntry);
  }
  m_oNames.Insert({uHash, {iEntry, -1}});
  AddNameRecord(szPath, eOzmARName_Folder, uHash, uParentHash);
  m_uChanged |= 3;
  return true;
}

bool OzmAR_c::RemoveFolder(uint64_t uHash)
{
  const NameMap_t::Entry_s *pName = m_oNames.Find(uHash);
  if (m_isReadOnly || !pName || !(Entry(pName->value.iEntry).uFlags & eOzmAREntry_Folder)) return false;
  const NameLoc_s oLoc = pName->value;
  m_oNames.Erase(uHash);
  if (oLoc.iName >= 0) RemoveNameRecord(oLoc.iName);
  OzmAREntry_s &e = Entry(oLoc.iEntry);
  e.uFlags = 0;
  e.uHash = 0;
  e.nUsed = 0;
  MarkEntry(oLoc.iEntry);
  if (e.nAllocated > 0 && oLoc.iEntry < m_iFreeHint) m_iFreeHint = oLoc.iEntry;
  m_uChanged |= 3;
  return true;
}

bool OzmAR_c::SetPermissions(uint64_t uHash, uint32_t uBits)
{
  const NameMap_t::Entry_s *pName = m_oNames.Find(uHash);
  if (m_isReadOnly || !pName || !(Entry(pName->value.iEntry).uFlags & c_uFileOrFolder) ||
      pName->value.iName < 0)
    return false;
  Record(pName->value.iName).nPermissions = (int32_t)uBits;
  MarkRecord(pName->value.iName);
  return true;
}

bool OzmAR_c::IsKnown(uint64_t uHash)
{
  const NameMap_t::Entry_s *pName = m_oNames.Find(uHash);
  return pName && (Entry(pName->value.iEntry).uFlags & c_uFileOrFolder);
}

bool OzmAR_c::IsFolder(uint64_t uHash)
{
  const NameMap_t::Entry_s *pName = m_oNames.Find(uHash);
  return pName && (Entry(pName->value.iEntry).uFlags & eOzmAREntry_Folder);
}

bool OzmAR_c::IsEmpty()
{
  int32_t nFolders = 0;
  for (int64_t s = m_oNames.NextUsedSlot(0); s >= 0; s = m_oNames.NextUsedSlot(s + 1)) {
    const uint32_t uFlags = Entry(m_oNames.GetEntry(s).value.iEntry).uFlags;
    if (uFlags & eOzmAREntry_File) return false;
    if ((uFlags & eOzmAREntry_Folder) && ++nFolders > 1) return false;
  }
  return true;
}

void OzmAR_c::ForEach(const char *szFolderPath, const char *szSuffix, OzmFileSystem_FileCB_t pfnFile,
                      OzmFileSystem_FolderCB_t pfnFolder, void *pUserData)
{
  const size_t nArchiveLength = strlen(m_szPath);
  if (!szFolderPath || strncasecmp(szFolderPath, m_szPath, nArchiveLength) != 0) return;
  if (szFolderPath[nArchiveLength] != 0 && szFolderPath[nArchiveLength] != '/') return;
  const char *szPrefix = szFolderPath + nArchiveLength;
  while (*szPrefix == '/')
    ++szPrefix;
  size_t nPrefix = strlen(szPrefix);
  while (nPrefix > 0 && szPrefix[nPrefix - 1] == '/')
    --nPrefix;
  if (!szSuffix) szSuffix = "";

  // Callbacks may delete or add names, which moves records: take the names first, report them after.
  const int32_t nRecords = GetNameBlockCount() * c_nOzmARPerBlock;
  OzmARHeapPtr_t<uint64_t[]> lHashes(
      (uint64_t *)OzmMem_MallocFn((uint64_t)std::max(nRecords, 1) * sizeof(uint64_t)));
  int32_t nHashes = 0;
  for (int32_t i = 0; i < nRecords; ++i) {
    const OzmARNameRecord_s &oRecord = Record(i);
    if (oRecord.nKind == eOzmARName_Free) continue;
    // Names strictly below the folder: "sub" does not report "sub" itself nor "subway".
    if (nPrefix && (strncasecmp(oRecord.szName, szPrefix, nPrefix) != 0 || oRecord.szName[nPrefix] != '/'))
      continue;
    lHashes[nHashes++] = oRecord.uHash;
  }
  char szFull[kOzmFile_PathRoom + c_nOzmARNameRoom + 2];
  for (int32_t h = 0; h < nHashes; ++h) {
    const NameMap_t::Entry_s *pName = m_oNames.Find(lHashes[h]);
    if (!pName || pName->value.iName < 0) continue; // removed by an earlier callback
    OzmARWalkEntry_s oWalk{&Entry(pName->value.iEntry), &Record(pName->value.iName)};
    snprintf(szFull, sizeof szFull, "%.*s/%s", (int)nArchiveLength, szFolderPath, oWalk.pRecord->szName);
    if (oWalk.pRecord->nKind == eOzmARName_Folder) {
      if (pfnFolder) pfnFolder(szFull, szSuffix, &oWalk, pUserData);
    } else if (pfnFile && OzmASCII_EndsWithNoCase(oWalk.pRecord->szName, szSuffix)) {
      pfnFile(szFull, &oWalk, pUserData);
    }
  }
}

// Writing a file -------------------------------------------------------------------------------------------

// False when the bytes could not be copied: the file stays where it was, the new entry stays free.
bool OzmAR_c::Relocate(OzmFileAR_c *pFile, int64_t nNeed)
{
  const int32_t iNew = FindEntry(nNeed); // may shift entries: the file object follows
  const int32_t iOld = pFile->iEntry;
  OzmAREntry_s &oNew = Entry(iNew);
  OzmAREntry_s &oOld = Entry(iOld);
  if (oOld.nUsed > 0 &&
      !CopyRegion(SegmentOf(iOld), oOld.nPosition, SegmentOf(iNew), oNew.nPosition, oOld.nUsed))
    return false;
  oNew.uFlags |= eOzmAREntry_File;
  oNew.uHash = oOld.uHash;
  oNew.nUsed = oOld.nUsed;
  // The copied bytes lie in the new region, whatever it held before.
  oNew.nAllocated = std::max(oNew.nAllocated, oOld.nUsed);
  pFile->iEntry = iNew;
  if (NameMap_t::Entry_s *pName = m_oNames.Find(oNew.uHash))
    if (pName->value.iEntry == iOld) pName->value.iEntry = iNew;
  oOld.uFlags = 0;
  oOld.uHash = 0;
  oOld.nUsed = 0;
  MarkEntry(iOld);
  MarkEntry(iNew);
  FreeEntry(iOld);
  return true;
}

int64_t OzmAR_c::WriteFile(OzmFileAR_c *pFile, const void *pData, int64_t nCount)
{
  if (m_isReadOnly || !(pFile->uOpenFlags & (eOzmFile_Write | eOzmFile_ReadWrite)) || nCount < 0 ||
      (!pData && nCount))
    return -1;
  if (nCount == 0) return 0;
  if (nCount > c_nMaxExtent || pFile->nPosition > c_nMaxExtent - nCount) return -1;
  const int64_t nNeed = pFile->nPosition + std::max(nCount, c_nReserve);
  {
    const OzmAREntry_s &e = Entry(pFile->iEntry);
    if (e.nAllocated < nNeed && (e.uFlags & eOzmAREntry_Followed) && !Relocate(pFile, nNeed)) return -1;
  }
  const int32_t iEntry = pFile->iEntry;
  OzmAREntry_s &e = Entry(iEntry);
  const int32_t nSegment = SegmentOf(iEntry);
  if (WriteAt(nSegment, e.nPosition + pFile->nPosition, pData, nCount) != nCount) return -1;
  pFile->nPosition += nCount;
  if (e.nUsed < pFile->nPosition || e.nAllocated < pFile->nPosition) {
    e.nUsed = std::max(e.nUsed, pFile->nPosition);
    e.nAllocated = std::max(e.nAllocated, pFile->nPosition);
    MarkEntry(iEntry);
  }
  if (e.nAllocated < nNeed) {
    static const char c_lZeros[4096] = {};
    for (int64_t nAt = e.nAllocated; nAt < nNeed;) {
      const int64_t nPiece = std::min<int64_t>((int64_t)sizeof c_lZeros, nNeed - nAt);
      if (WriteAt(nSegment, e.nPosition + nAt, c_lZeros, nPiece) != nPiece)
        OZM_ERROR(OZMFILEAR_SRC, "Unable to extend file on disc!");
      nAt += nPiece;
    }
    e.nAllocated = nNeed;
    MarkEntry(iEntry);
  }
  return nCount;
}

// OzmFileAR_c
// ------------------------------------------------------------------------------------------------

OzmFileAR_c::OzmFileAR_c(OzmAR_c *pArchive, int32_t iEntry, const char *szPath)
    : OzmFileInterface_c(OzmFileSystemAR_c::GetGlobal()), pArchive(pArchive), iEntry(iEntry)
{
  snprintf(szInnerPath, sizeof szInnerPath, "%s", szPath);
  snprintf(szFullPath, sizeof szFullPath, "%s/%s", pArchive->GetPath(), szInnerPath);
}

OzmFileAR_c::~OzmFileAR_c()
{
  OzmScopedLock oLock(pArchive->oMutex, OZMFILEAR_SRC, __LINE__);
  pArchive->ForgetFile(this);
}

bool OzmFileAR_c::Open(uint32_t uFlags, uint32_t uBits)
{
  OzmScopedLock oLock(pArchive->oMutex, OZMFILEAR_SRC, __LINE__);
  if (pArchive->m_isReadOnly && (uFlags & c_uChanging)) return false; // nothing changes
  OzmAREntry_s &e = pArchive->Entry(iEntry);
  nPosition = 0;
  if (uFlags & eOzmFile_Append) nPosition = e.nUsed;
  if ((uFlags & eOzmFile_Truncate) && e.nUsed) {
    e.nUsed = 0;
    nPosition = 0;
    pArchive->MarkEntry(iEntry);
  }
  uOpenFlags = uFlags;
  uPermissions = uBits;
  return true;
}

int64_t OzmFileAR_c::Seek(int64_t nOffset, int32_t nAnchor)
{
  OzmScopedLock oLock(pArchive->oMutex, OZMFILEAR_SRC, __LINE__);
  const int64_t nSize = pArchive->Entry(iEntry).nUsed;
  int64_t nNew = nPosition;
  if (nAnchor == eOzmFileSeek_Begin)
    nNew = nOffset;
  else if (nAnchor == eOzmFileSeek_Current)
    nNew = nPosition + std::clamp<int64_t>(nOffset, -c_nMaxExtent, c_nMaxExtent);
  else if (nAnchor == eOzmFileSeek_End)
    nNew = nSize + std::clamp<int64_t>(nOffset, -c_nMaxExtent, c_nMaxExtent);
  nPosition = std::clamp<int64_t>(nNew, 0, nSize);
  return nPosition;
}

int64_t OzmFileAR_c::Read(void *pBuffer, int64_t nCount)
{
  OzmScopedLock oLock(pArchive->oMutex, OZMFILEAR_SRC, __LINE__);
  if (!(uOpenFlags & (eOzmFile_Read | eOzmFile_ReadWrite)) || nCount < 0 || (!pBuffer && nCount)) return -1;
  const OzmAREntry_s &e = pArchive->Entry(iEntry);
  const int64_t nCan = std::min(nCount, e.nUsed - nPosition);
  if (nCan <= 0) return 0;
  const int64_t nRead = pArchive->ReadAt(pArchive->SegmentOf(iEntry), e.nPosition + nPosition, pBuffer, nCan);
  if (nRead > 0) nPosition += nRead;
  return nRead;
}

int64_t OzmFileAR_c::Write(const void *pData, int64_t nCount)
{
  OzmScopedLock oLock(pArchive->oMutex, OZMFILEAR_SRC, __LINE__);
  return pArchive->WriteFile(this, pData, nCount);
}

bool OzmFileAR_c::Flush()
{
  if (!(uOpenFlags & (eOzmFile_Write | eOzmFile_ReadWrite))) return true;
  OzmScopedLock oLock(pArchive->oMutex, OZMFILEAR_SRC, __LINE__);
  pArchive->Flush();
  return true;
}

int64_t OzmFileAR_c::GetSize()
{
  OzmScopedLock oLock(pArchive->oMutex, OZMFILEAR_SRC, __LINE__);
  return pArchive->Entry(iEntry).nUsed;
}

bool OzmFileAR_c::HasName(const char *szPath)
{
  return szPath && strcasecmp(szInnerPath, szPath) == 0;
}
