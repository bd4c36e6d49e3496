#pragma once
// Data-store container files (".ocs") as the engine and outside writers share them: the on-disk
// records, byte for byte, and the formatter interface "DataStoreFormatter" that turns tables held in
// BLOBs into those records. Every integer is little-endian and every record is packed; offsets are
// absolute file offsets, 0 meaning "none". The formatter's operation order is part of the binary
// contract: append, never insert or reorder.

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "container records are read and written as they lie");

#pragma pack(push, 1)

// At offset 0; the only bytes of a container that are ever rewritten in place.
struct OzmDataStoreHeader_s
{
  char sSignature[12]; // "OzmDataStore", no terminator
  uint32_t uVersion;   // written as 0x00010000, never checked
  int64_t nFileTableOffset;
  int32_t nEntryCount;
  int32_t nNameLength; // name field of every file-table entry; a multiple of 8
};
static_assert(sizeof(OzmDataStoreHeader_s) == 32);

// Fixed part of a file-table entry; the name field of nNameLength bytes follows it.
struct OzmDataStoreFileEntry_s
{
  int64_t nPageDirectoryOffset; // newest revision; 0 or negative: the entry is ignored
  int32_t nChunkCount;
  int32_t nRevision;
  int32_t nEntriesPerPage;
  uint32_t uTypeTag; // four characters in file order, never interpreted
  int32_t nChunkMetadataSize;
  int32_t nFileMetadataSize;
};
static_assert(sizeof(OzmDataStoreFileEntry_s) == 32);

// First bytes of a page directory: the revision before it. The file metadata and the index-page
// offsets (8 bytes each) follow.
struct OzmDataStoreRevisionLink_s
{
  int64_t nOffset; // 0: no previous revision
  int32_t nChunkCount;
  int32_t nRevision;
};
static_assert(sizeof(OzmDataStoreRevisionLink_s) == 16);

// Fixed part of an index-page entry; the chunk metadata follows it.
struct OzmDataStoreIndexEntry_s
{
  int64_t nOffset; // 0 with length 0: an empty or never-written chunk
  int32_t nLength;
  uint32_t uReserved;
};
static_assert(sizeof(OzmDataStoreIndexEntry_s) == 16);

#pragma pack(pop)

constexpr uint32_t kOzmDataStoreVersion = 0x00010000;
constexpr int32_t kOzmDataStoreMaxPages = 32766;            // index pages per revision
constexpr int32_t kOzmDataStoreMaxChunkLength = 0x7FFFFFFE; // bytes

namespace Ozm::KavraLib {

class ProxyBLOB;

// Builds container records in BLOBs without an open container. Every BLOB handed in is one the
// engine made (the BLOB factory's); offsets are 64-bit and lengths 32-bit tables. Malformed tables
// are fatal errors.
class DataStoreFormatter
{
public:
  virtual ~DataStoreFormatter() {}
  // Index pages for a run of chunks, the entries after the last chunk zero.
  virtual void FormatChunkTable(ProxyBLOB *pOut, const ProxyBLOB *pOffsets, const ProxyBLOB *pLengths,
                                const ProxyBLOB *pMetadata, int32_t nEntriesPerPage) = 0;
  // A page directory without a previous revision: 16 zero bytes, the file metadata, the page offsets.
  virtual void FormatBlockWithHeader(ProxyBLOB *pOut, const ProxyBLOB *pHeader,
                                     const ProxyBLOB *pOffsets) = 0;
  virtual void ResizeFileTableEntries(ProxyBLOB *pTable, int32_t nEntrySize, int32_t nNewEntrySize) = 0;
  // Returns the new entry's index.
  virtual int32_t AddFileTableEntry(ProxyBLOB *pTable, int32_t nEntrySize, const char *szName,
                                    int64_t nChunkCount, int32_t nEntriesPerPage, uint32_t uTypeTag,
                                    int32_t nChunkMetadataSize, int32_t nFileMetadataSize,
                                    int64_t nPageDirectoryOffset) = 0;
  virtual void AppendFileTableRecord(ProxyBLOB *pTable, int32_t nEntrySize, int32_t nEntryIndex,
                                     int64_t nPageDirectoryOffset) = 0;
  virtual void FormatHeader(ProxyBLOB *pOut, int64_t nFileTableOffset, int32_t nEntrySize,
                            int32_t nEntryCount) = 0;
  // The name's length rounded up to a multiple of 8, plus 32.
  virtual int32_t GetFileTableEntrySize(const char *szName) = 0;
  virtual int32_t GetHeaderSize() = 0; // 32
};

} // namespace Ozm::KavraLib
