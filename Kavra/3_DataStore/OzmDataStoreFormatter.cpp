#include "3_DataStore/OzmDataStoreFormatter.h"

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmMem.h"
#include "3_DataStore/OzmDataStore.h"
#include "3_DataStore/OzmRawFileAccess.h"

#include <climits>
#include <cstring>

namespace {

constexpr const char *kSource = "3_DataStore\\OzmDataStore";

inline int32_t Load32(const uint8_t *p)
{
  int32_t n;
  memcpy(&n, p, sizeof n);
  return n;
}

const uint8_t *Bytes(const OzmBLOB_c &rBLOB)
{
  return (const uint8_t *)rBLOB.GetBuffer();
}

bool IsValidEntrySize(int32_t nEntrySize)
{
  return nEntrySize > 32 && nEntrySize % 8 == 0;
}

void CheckOffsets(const OzmBLOB_c &rOffsets)
{
  int64_t nSize = rOffsets.GetSize();
  if (nSize % 8 != 0) OZM_ERROR(kSource, "invalid offset blob size (not divisible by 8)");
  const uint8_t *puOffsets = Bytes(rOffsets);
  for (int64_t i = 0; i < nSize / 8; ++i) {
    int64_t nOffset = OzmDataStore_Load64(puOffsets + 8 * i);
    if (nOffset != 0 && nOffset < 32) OZM_ERROR(kSource, "invalid table entry offset at index %d", (int)i);
  }
}

void CheckFileTable(const OzmBLOB_c &rTable, int32_t nEntrySize)
{
  if (!IsValidEntrySize(nEntrySize)) OZM_ERROR(kSource, "invalid file table entry size");
  if (rTable.GetSize() % nEntrySize != 0)
    OZM_ERROR(kSource, "file table BLOB has invalid size (not a multiple of entry size)");
}

// A fresh zero-filled image of nSize bytes, made aside so that the output may also be an input.
class Image_c
{
public:
  explicit Image_c(int64_t nSize) : m_nSize(nSize)
  {
    if (nSize > 0) {
      m_cBLOB.Allocate(nSize);
      m_puData = (uint8_t *)m_cBLOB.LockBuffer("OzmDataStoreFormatter");
      OzmMem_Zero(m_puData, nSize);
    }
  }
  uint8_t *Data() { return m_puData; }
  void MoveTo(OzmBLOB_c &rOut)
  {
    if (m_nSize <= 0) {
      rOut.Clear();
      return;
    }
    m_cBLOB.UnlockBuffer();
    m_cBLOB.SetSize(m_nSize);
    rOut.Assign(m_cBLOB);
  }

private:
  OzmBLOB_c m_cBLOB;
  uint8_t *m_puData = nullptr;
  int64_t m_nSize;
};

} // namespace

void OzmDataStore_FormatChunkTable(OzmBLOB_c &rOut, const OzmBLOB_c &rOffsets, const OzmBLOB_c &rLengths,
                                   const OzmBLOB_c &rMetadata, int32_t nEntriesPerPage)
{
  if (rOffsets.GetSize() != 2 * rLengths.GetSize())
    OZM_ERROR(kSource, "offset and length arrays differ in length");
  CheckOffsets(rOffsets);
  if (nEntriesPerPage < 1) OZM_ERROR(kSource, "invalid entries per page (%d)", nEntriesPerPage);
  const int64_t nCount = rOffsets.GetSize() / 8;
  if (nCount == 0) {
    // No chunks, no pages: there is no per-entry metadata size to derive.
    if (rMetadata.GetSize() != 0) OZM_ERROR(kSource, "metadata blob size not divisible by entry count");
    rOut.Clear();
    return;
  }
  const int64_t nPages = (nCount + nEntriesPerPage - 1) / nEntriesPerPage;
  if (rMetadata.GetSize() % nCount != 0)
    OZM_ERROR(kSource, "metadata blob size not divisible by entry count");
  const int64_t nMetadataSize = rMetadata.GetSize() / nCount;
  const int64_t nEntrySize = 16 + nMetadataSize;
  Image_c cImage(nEntriesPerPage * nEntrySize * nPages);
  const uint8_t *puOffsets = Bytes(rOffsets), *puLengths = Bytes(rLengths), *puMetadata = Bytes(rMetadata);
  for (int64_t i = 0; i < nCount; ++i) {
    OzmDataStoreIndexEntry_s sEntry{OzmDataStore_Load64(puOffsets + 8 * i), Load32(puLengths + 4 * i), 0};
    if (sEntry.nLength < 0) OZM_ERROR(kSource, "invalid length at table index %d", (int)i);
    if (sEntry.nLength == 0 && sEntry.nOffset != 0)
      OZM_ERROR(kSource, "length == 0 with offset != 0 at table index %d", (int)i);
    uint8_t *puEntry = cImage.Data() + i * nEntrySize;
    memcpy(puEntry, &sEntry, sizeof sEntry);
    if (nMetadataSize > 0) memcpy(puEntry + 16, puMetadata + i * nMetadataSize, nMetadataSize);
  }
  cImage.MoveTo(rOut);
}

void OzmDataStore_FormatBlockWithHeader(OzmBLOB_c &rOut, const OzmBLOB_c &rHeader, const OzmBLOB_c &rOffsets)
{
  CheckOffsets(rOffsets);
  const int64_t nHeader = rHeader.GetSize(), nOffsets = rOffsets.GetSize();
  Image_c cImage(16 + nHeader + nOffsets);
  if (nHeader > 0) memcpy(cImage.Data() + 16, Bytes(rHeader), nHeader);
  if (nOffsets > 0) memcpy(cImage.Data() + 16 + nHeader, Bytes(rOffsets), nOffsets);
  cImage.MoveTo(rOut);
}

void OzmDataStore_ResizeFileTableEntries(OzmBLOB_c &rTable, int32_t nEntrySize, int32_t nNewEntrySize)
{
  CheckFileTable(rTable, nEntrySize);
  if (!IsValidEntrySize(nNewEntrySize)) OZM_ERROR(kSource, "invalid new file table entry size");
  const int64_t nCount = rTable.GetSize() / nEntrySize;
  if (nCount == 0) return;
  const int64_t nKeep = nEntrySize < nNewEntrySize ? nEntrySize : nNewEntrySize;
  Image_c cImage(nCount * nNewEntrySize);
  const uint8_t *puTable = Bytes(rTable);
  for (int64_t i = 0; i < nCount; ++i)
    memcpy(cImage.Data() + i * nNewEntrySize, puTable + i * nEntrySize, nKeep);
  cImage.MoveTo(rTable);
}

int32_t OzmDataStore_AddFileTableEntry(OzmBLOB_c &rTable, int32_t nEntrySize, const char *szName,
                                       int64_t nChunkCount, int32_t nEntriesPerPage, uint32_t uTypeTag,
                                       int32_t nChunkMetadataSize, int32_t nFileMetadataSize,
                                       int64_t nPageDirectoryOffset)
{
  CheckFileTable(rTable, nEntrySize);
  const int64_t nNameField = nEntrySize - 32;
  const size_t nNameLength = szName ? strlen(szName) : 0;
  if ((int64_t)nNameLength > nNameField)
    OZM_ERROR(kSource, "file name length (%u) exceeds maximum allowed (%u)", (unsigned)nNameLength,
              (unsigned)nNameField);
  if (nPageDirectoryOffset < 32) OZM_ERROR(kSource, "invalid PD offset");
  const int64_t nCount = rTable.GetSize() / nEntrySize;
  const uint8_t *puTable = Bytes(rTable);
  for (int64_t i = 0; i < nCount; ++i) {
    const char *pOther = (const char *)puTable + i * nEntrySize + 32;
    if (strncmp(pOther, szName ? szName : "", (size_t)nNameField) == 0)
      OZM_ERROR(kSource, "duplicate filename (each entry can be set only once)");
  }
  if (nChunkCount > INT32_MAX)
    OZM_ERROR(kSource, "the current version of the file format does not support more than 2^31-1 chunks");
  uint8_t auEntry[32];
  OzmDataStoreFileEntry_s sEntry{nPageDirectoryOffset, (int32_t)nChunkCount, 0, nEntriesPerPage, uTypeTag,
                                 nChunkMetadataSize,   nFileMetadataSize};
  memcpy(auEntry, &sEntry, sizeof auEntry);
  Image_c cImage((nCount + 1) * nEntrySize);
  if (nCount > 0) memcpy(cImage.Data(), puTable, nCount * nEntrySize);
  uint8_t *puEntry = cImage.Data() + nCount * nEntrySize;
  memcpy(puEntry, auEntry, sizeof auEntry);
  if (nNameLength > 0) memcpy(puEntry + 32, szName, nNameLength);
  cImage.MoveTo(rTable);
  return (int32_t)nCount;
}

void OzmDataStore_AppendFileTableRecord(OzmBLOB_c &rTable, int32_t nEntrySize, int32_t nEntryIndex,
                                        int64_t nPageDirectoryOffset)
{
  CheckFileTable(rTable, nEntrySize);
  if (nPageDirectoryOffset < 32) OZM_ERROR(kSource, "invalid PD offset");
  const int64_t nCount = rTable.GetSize() / nEntrySize;
  if (nEntryIndex < 0 || nEntryIndex >= nCount) OZM_ERROR(kSource, "invalid entry");
  Image_c cImage((nCount + 1) * nEntrySize);
  memcpy(cImage.Data(), Bytes(rTable), nCount * nEntrySize);
  memcpy(cImage.Data() + nCount * nEntrySize, &nPageDirectoryOffset, sizeof nPageDirectoryOffset);
  cImage.MoveTo(rTable);
}

void OzmDataStore_FormatHeader(OzmBLOB_c &rOut, int64_t nFileTableOffset, int32_t nEntrySize,
                               int32_t nEntryCount)
{
  if (nFileTableOffset < 32) OZM_ERROR(kSource, "invalid file table offset");
  if (!IsValidEntrySize(nEntrySize)) OZM_ERROR(kSource, "invalid file table entry size");
  OzmDataStoreHeader_s sHeader;
  memcpy(sHeader.sSignature, "OzmDataStore", 12);
  sHeader.uVersion = kOzmDataStoreVersion;
  sHeader.nFileTableOffset = nFileTableOffset;
  sHeader.nEntryCount = nEntryCount;
  sHeader.nNameLength = nEntrySize - 32;
  Image_c cImage(sizeof sHeader);
  memcpy(cImage.Data(), &sHeader, sizeof sHeader);
  cImage.MoveTo(rOut);
}

int32_t OzmDataStore_GetFileTableEntrySize(const char *szName)
{
  int64_t nLength = szName ? (int64_t)strlen(szName) : 0;
  return (int32_t)(((nLength + 7) & ~(int64_t)7) + 32);
}

int32_t OzmDataStore_GetHeaderSize()
{
  return (int32_t)sizeof(OzmDataStoreHeader_s);
}

// -------------------------------------------------------------------------------------------------------
// The interface

OzmDataStoreFormatter_c &OzmDataStoreFormatter_c::GetInstance()
{
  static OzmDataStoreFormatter_c s_cInstance;
  return s_cInstance;
}

namespace {
// Every BLOB that crosses the library boundary was made by the engine's BLOB factory.
inline OzmBLOB_c &Engine(Ozm::KavraLib::ProxyBLOB *p)
{
  return *static_cast<OzmBLOB_c *>(p);
}
inline const OzmBLOB_c &Engine(const Ozm::KavraLib::ProxyBLOB *p)
{
  return *static_cast<const OzmBLOB_c *>(p);
}
} // namespace

void OzmDataStoreFormatter_c::FormatChunkTable(Ozm::KavraLib::ProxyBLOB *pOut,
                                               const Ozm::KavraLib::ProxyBLOB *pOffsets,
                                               const Ozm::KavraLib::ProxyBLOB *pLengths,
                                               const Ozm::KavraLib::ProxyBLOB *pMetadata,
                                               int32_t nEntriesPerPage)
{
  OzmDataStore_FormatChunkTable(Engine(pOut), Engine(pOffsets), Engine(pLengths), Engine(pMetadata),
                                nEntriesPerPage);
}

void OzmDataStoreFormatter_c::FormatBlockWithHeader(Ozm::KavraLib::ProxyBLOB *pOut,
                                                    const Ozm::KavraLib::ProxyBLOB *pHeader,
                                                    const Ozm::KavraLib::ProxyBLOB *pOffsets)
{
  OzmDataStore_FormatBlockWithHeader(Engine(pOut), Engine(pHeader), Engine(pOffsets));
}

void OzmDataStoreFormatter_c::ResizeFileTableEntries(Ozm::KavraLib::ProxyBLOB *pTable, int32_t nEntrySize,
                                                     int32_t nNewEntrySize)
{
  OzmDataStore_ResizeFileTableEntries(Engine(pTable), nEntrySize, nNewEntrySize);
}

int32_t OzmDataStoreFormatter_c::AddFileTableEntry(Ozm::KavraLib::ProxyBLOB *pTable, int32_t nEntrySize,
                                                   const char *szName, int64_t nChunkCount,
                                                   int32_t nEntriesPerPage, uint32_t uTypeTag,
                                                   int32_t nChunkMetadataSize, int32_t nFileMetadataSize,
                                                   int64_t nPageDirectoryOffset)
{
  return OzmDataStore_AddFileTableEntry(Engine(pTable), nEntrySize, szName, nChunkCount, nEntriesPerPage,
                                        uTypeTag, nChunkMetadataSize, nFileMetadataSize,
                                        nPageDirectoryOffset);
}

void OzmDataStoreFormatter_c::AppendFileTableRecord(Ozm::KavraLib::ProxyBLOB *pTable, int32_t nEntrySize,
                                                    int32_t nEntryIndex, int64_t nPageDirectoryOffset)
{
  OzmDataStore_AppendFileTableRecord(Engine(pTable), nEntrySize, nEntryIndex, nPageDirectoryOffset);
}

void OzmDataStoreFormatter_c::FormatHeader(Ozm::KavraLib::ProxyBLOB *pOut, int64_t nFileTableOffset,
                                           int32_t nEntrySize, int32_t nEntryCount)
{
  OzmDataStore_FormatHeader(Engine(pOut), nFileTableOffset, nEntrySize, nEntryCount);
}

int32_t OzmDataStoreFormatter_c::GetFileTableEntrySize(const char *szName)
{
  return OzmDataStore_GetFileTableEntrySize(szName);
}

int32_t OzmDataStoreFormatter_c::GetHeaderSize()
{
  return OzmDataStore_GetHeaderSize();
}

// -------------------------------------------------------------------------------------------------------
// The built-in check

namespace {

void SetBLOB(OzmBLOB_c &rBLOB, const void *pData, int64_t nSize)
{
  rBLOB.Clear();
  if (nSize > 0) rBLOB.Add(pData, nSize);
}

// Writes the seven files; false with the message "WriteSync" on a short write.
bool WriteFormatterFiles(RawFileAccess_c &rFile)
{
  const uint32_t uTag = (uint32_t)'N' | (uint32_t)'U' << 8 | (uint32_t)'L' << 16 | (uint32_t)'L' << 24;
  int64_t nPosition = 64;
  OzmBLOB_c cTable, cImage, cOffsets, cLengths, cMetadata, cPageOffsets, cFileMetadata;
  OzmGrowingList_tc<int32_t, int32_t, 0> lValues("StatelessFormatter");
  for (int32_t a = 0; a < 7; ++a) {
    const int32_t nChunks = a * a + 2;
    int64_t anOffsets[3];
    int32_t anLengths[3], anMetadata[3];
    int32_t nInPage = 0;
    cPageOffsets.Clear();
    for (int32_t c = 0; c < nChunks; ++c) {
      const int32_t nValue = (c + 1) * (c + 1) + a;
      lValues.Clear();
      for (int32_t i = 0; i < nValue; ++i)
        lValues.Append(nValue);
      if (!rFile.WriteSync(lValues.GetFirst(), nPosition, (uint32_t)(4 * nValue))) return false;
      anOffsets[nInPage] = nPosition;
      anLengths[nInPage] = 4 * nValue;
      anMetadata[nInPage] = a * 65536 + c;
      nPosition += 4 * nValue;
      if (++nInPage == 3 || c == nChunks - 1) {
        SetBLOB(cOffsets, anOffsets, 8 * nInPage);
        SetBLOB(cLengths, anLengths, 4 * nInPage);
        SetBLOB(cMetadata, anMetadata, 4 * nInPage);
        OzmDataStore_FormatChunkTable(cImage, cOffsets, cLengths, cMetadata, 3);
        if (!rFile.WriteSync(cImage.GetBuffer(), nPosition, (uint32_t)cImage.GetSize())) return false;
        cPageOffsets.Add(&nPosition, 8);
        nPosition += cImage.GetSize();
        nInPage = 0;
      }
    }
    const int32_t anFileMetadata[3] = {a, nChunks, 11};
    SetBLOB(cFileMetadata, anFileMetadata, sizeof anFileMetadata);
    OzmDataStore_FormatBlockWithHeader(cImage, cFileMetadata, cPageOffsets);
    if (!rFile.WriteSync(cImage.GetBuffer(), nPosition, (uint32_t)cImage.GetSize())) return false;
    OzmString_c sName("F");
    sName.Add((int)a);
    OzmDataStore_AddFileTableEntry(cTable, 40, sName.GetNonNullBuffer(), nChunks, 3, uTag, 4, 12, nPosition);
    nPosition += cImage.GetSize();
  }
  if (!rFile.WriteSync(cTable.GetBuffer(), nPosition, (uint32_t)cTable.GetSize())) return false;
  OzmDataStore_FormatHeader(cImage, nPosition, 40, 7);
  return rFile.WriteSync(cImage.GetBuffer(), 0, (uint32_t)cImage.GetSize());
}

// Reads the seven files back; the failure's text, or null.
const char *ReadFormatterFiles(OzmDataStore_c &rStore)
{
  OzmBLOB_c cChunk;
  for (int32_t a = 0; a < 7; ++a) {
    OzmString_c sName("F");
    sName.Add((int)a);
    OzmDataStoreFileHandle_t pcFile(
        rStore.OpenFile(sName.GetNonNullBuffer(), OzmDataStore_c::kNewestRevision));
    if (!pcFile) return "failed to open file";
    const int32_t nChunks = a * a + 2;
    const char *szFailure = nullptr;
    int32_t anFileMetadata[3];
    if (pcFile->GetChunkCount() != nChunks) szFailure = "invalid chunk count";
    if (!szFailure) {
      pcFile->GetMetadata(anFileMetadata);
      if (anFileMetadata[0] != a || anFileMetadata[1] != nChunks || anFileMetadata[2] != 11)
        szFailure = "invalid file metadata";
    }
    for (int32_t c = 0; !szFailure && c < nChunks; ++c) {
      const int32_t nValue = (c + 1) * (c + 1) + a;
      int32_t nMetadata = -1;
      int64_t nPosition = -1;
      if (!pcFile->ReadInternal(c, cChunk, &nPosition, &nMetadata)) {
        szFailure = "read failed";
      } else if (nMetadata != a * 65536 + c) {
        szFailure = "invalid chunk metadata";
      } else if (cChunk.GetSize() != 4 * nValue) {
        szFailure = "invalid chunk length";
      } else {
        const uint8_t *puData = (const uint8_t *)cChunk.GetBuffer();
        for (int32_t i = 0; i < nValue; ++i)
          if (Load32(puData + 4 * i) != nValue) szFailure = "invalid chunk contents";
      }
    }
    if (szFailure) return szFailure;
  }
  return nullptr;
}

} // namespace

int32_t OzmDataStore_TestStatelessFormatter(OzmString_c *pMessage)
{
  char szFolder[261];
  OzmFile_GetTempPath(szFolder, sizeof szFolder);
  OzmString_c sPath(szFolder);
  if (!sPath.EndsWith("/")) sPath.Add("/");
  sPath.Add("2A15A8DA-81DD-4743-AE38-06EE083902B9.BDS");

  OzmString_c sMessage;
  {
    RawFileAccess_c cFile;
    if (cFile.Open(sPath.GetNonNullBuffer(), true, true, true) < 0) {
      sMessage = cFile.GetErrorText();
    } else {
      if (!WriteFormatterFiles(cFile)) sMessage = "WriteSync";
      cFile.Close();
    }
  }
  if (sMessage.IsEmpty()) {
    OzmDataStore_c cStore(128);
    if (!cStore.OpenContainer(sPath.GetNonNullBuffer())) {
      sMessage = "OpenContainer:";
      sMessage.Add(cStore.GetErrorText());
    } else {
      if (const char *szFailure = ReadFormatterFiles(cStore)) {
        sMessage = "[";
        sMessage.Add(szFailure);
        sMessage.Add(cStore.GetErrorText());
        sMessage.Add("]");
      }
      cStore.CloseContainer();
    }
  }
  if (pMessage) *pMessage = sMessage;
  return sMessage.IsEmpty() ? kOzmTestResultPassed : kOzmTestResultFailed;
}
