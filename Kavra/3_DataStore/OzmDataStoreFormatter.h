#pragma once
// The stateless container formatter: byte images of index pages, page directories, file-table
// entries and the header, built from tables held in BLOBs, for writers of container files that do
// not go through OzmDataStore_c. Offsets tables hold 64-bit values, lengths tables 32-bit values and
// metadata tables fixed-size records. Malformed tables and arguments are fatal errors.

#include <cstdint>

#include "3_Collections/OzmBLOB.h"
#include "3_Collections/OzmString.h"
#include "5_ProxyInterface/OzmDataStoreInterfaces.h"

// Index pages for a run of chunks (entries after the last chunk zero). No chunks make no pages.
void OzmDataStore_FormatChunkTable(OzmBLOB_c &rOut, const OzmBLOB_c &rOffsets, const OzmBLOB_c &rLengths,
                                   const OzmBLOB_c &rMetadata, int32_t nEntriesPerPage);
// A page directory without a previous revision: 16 zero bytes, the file metadata, the page offsets.
void OzmDataStore_FormatBlockWithHeader(OzmBLOB_c &rOut, const OzmBLOB_c &rHeader, const OzmBLOB_c &rOffsets);
// Re-lays a file table with another entry size: names are cut or zero-padded.
void OzmDataStore_ResizeFileTableEntries(OzmBLOB_c &rTable, int32_t nEntrySize, int32_t nNewEntrySize);
// Appends an entry of revision 0 and returns its index.
int32_t OzmDataStore_AddFileTableEntry(OzmBLOB_c &rTable, int32_t nEntrySize, const char *szName,
                                       int64_t nChunkCount, int32_t nEntriesPerPage, uint32_t uTypeTag,
                                       int32_t nChunkMetadataSize, int32_t nFileMetadataSize,
                                       int64_t nPageDirectoryOffset);
// Lengthens the table by one zero entry that holds only the page-directory offset.
void OzmDataStore_AppendFileTableRecord(OzmBLOB_c &rTable, int32_t nEntrySize, int32_t nEntryIndex,
                                        int64_t nPageDirectoryOffset);
void OzmDataStore_FormatHeader(OzmBLOB_c &rOut, int64_t nFileTableOffset, int32_t nEntrySize,
                               int32_t nEntryCount);
int32_t OzmDataStore_GetFileTableEntrySize(const char *szName); // name length rounded up to 8, plus 32
int32_t OzmDataStore_GetHeaderSize();                           // 32

// The engine's "DataStoreFormatter": every BLOB it is handed is an engine BLOB.
class OzmDataStoreFormatter_c : public Ozm::KavraLib::DataStoreFormatter
{
public:
  static OzmDataStoreFormatter_c &GetInstance();

  void FormatChunkTable(Ozm::KavraLib::ProxyBLOB *pOut, const Ozm::KavraLib::ProxyBLOB *pOffsets,
                        const Ozm::KavraLib::ProxyBLOB *pLengths, const Ozm::KavraLib::ProxyBLOB *pMetadata,
                        int32_t nEntriesPerPage) override;
  void FormatBlockWithHeader(Ozm::KavraLib::ProxyBLOB *pOut, const Ozm::KavraLib::ProxyBLOB *pHeader,
                             const Ozm::KavraLib::ProxyBLOB *pOffsets) override;
  void ResizeFileTableEntries(Ozm::KavraLib::ProxyBLOB *pTable, int32_t nEntrySize,
                              int32_t nNewEntrySize) override;
  int32_t AddFileTableEntry(Ozm::KavraLib::ProxyBLOB *pTable, int32_t nEntrySize, const char *szName,
                            int64_t nChunkCount, int32_t nEntriesPerPage, uint32_t uTypeTag,
                            int32_t nChunkMetadataSize, int32_t nFileMetadataSize,
                            int64_t nPageDirectoryOffset) override;
  void AppendFileTableRecord(Ozm::KavraLib::ProxyBLOB *pTable, int32_t nEntrySize, int32_t nEntryIndex,
                             int64_t nPageDirectoryOffset) override;
  void FormatHeader(Ozm::KavraLib::ProxyBLOB *pOut, int64_t nFileTableOffset, int32_t nEntrySize,
                    int32_t nEntryCount) override;
  int32_t GetFileTableEntrySize(const char *szName) override;
  int32_t GetHeaderSize() override;
};

// The built-in check "StatelessFormatter" of the group "OzmDataStore": writes seven stored files with the
// formatter into "2A15A8DA-81DD-4743-AE38-06EE083902B9.BDS" in the temporary folder and reads them back
// through a container. Returns the test runner's result value (3 passed, 2 failed); a failure leaves its
// message in *pMessage.
constexpr int32_t kOzmTestResultPassed = 3;
constexpr int32_t kOzmTestResultFailed = 2;
int32_t OzmDataStore_TestStatelessFormatter(OzmString_c *pMessage);
