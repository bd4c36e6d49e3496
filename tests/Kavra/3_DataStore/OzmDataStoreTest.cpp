#include "3_DataStore/OzmDataStore.h"

#include "OzmDataStoreTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <thread>

#include <string>
#include <vector>

using namespace OzmDataStoreTest;

namespace {

constexpr int32_t kNewest = OzmDataStore_c::kNewestRevision;

int64_t FileLength(const std::string &sPath)
{
  struct stat s;
  return stat(sPath.c_str(), &s) == 0 ? (int64_t)s.st_size : -1;
}

} // namespace

// The whole life of a container: two revisions written in two sessions, the older one read back, the
// older one dropped, and its space found free again by the next garbage collection.
TEST(OzmDataStore, CreateWriteCommitRevisionsAndCollectGarbage)
{
  const std::string sPath = Path("life.ocs");
  const std::string sBig(3000, 'x');
  {
    OzmDataStore_c cStore(4);
    ASSERT_TRUE(cStore.CreateContainer(sPath.c_str(), false));
    OzmDataStoreFileDescriptor_c *pcFile = cStore.NewFile("alpha", 8, 7, 3, Tag("ABCD"), 4);
    ASSERT_NE(pcFile, nullptr);
    EXPECT_EQ(pcFile->GetRevision(), 0);
    for (int32_t c = 0; c < 6; ++c) // chunk 6 is never written
      ASSERT_TRUE(WriteChunk(pcFile, c, c == 2 ? sBig : std::string(c, (char)('a' + c)), 100 + c));
    const uint64_t uFileMetadata = 0x1122334455667788ull;
    pcFile->SetMetadata(&uFileMetadata);
    ASSERT_TRUE(cStore.Commit(1));
    cStore.CloseFile(pcFile);

    pcFile = cStore.NewFile("alpha", 0, 2, 0, 0, 0); // layout of an existing file stays its own
    ASSERT_NE(pcFile, nullptr);
    EXPECT_EQ(pcFile->GetRevision(), 1);
    EXPECT_EQ(pcFile->GetChunkMetadataSize(), 4);
    EXPECT_EQ(pcFile->GetFileMetadataSize(), 8);
    ASSERT_TRUE(WriteChunk(pcFile, 1, "second", 7));
    ASSERT_TRUE(cStore.Commit(0));
    cStore.CloseFile(pcFile);
    ASSERT_TRUE(cStore.CloseContainer());
  }
  {
    const std::string sBytes = OzmTest::ReadFile(sPath);
    ASSERT_GE(sBytes.size(), 32u);
    EXPECT_EQ(sBytes.substr(0, 12), "OzmDataStore");
    EXPECT_EQ(Get<uint32_t>(sBytes, 12), 0x00010000u);
    Layout_s l = LayoutOf(sBytes);
    EXPECT_EQ(l.nEntries, 1);
    EXPECT_EQ(l.nEntrySize, 40);                           // "alpha" in an 8-byte name field
    EXPECT_EQ(Get<int32_t>(sBytes, l.EntryAt(0) + 8), 2);  // chunk count of the newest revision
    EXPECT_EQ(Get<int32_t>(sBytes, l.EntryAt(0) + 12), 1); // its number
    EXPECT_EQ(Get<uint32_t>(sBytes, l.EntryAt(0) + 20), Tag("ABCD"));
    EXPECT_EQ(sBytes.substr(l.EntryAt(0) + 32, 8), std::string("alpha\0\0\0", 8));
  }
  {
    OzmDataStore_c cStore(0);
    ASSERT_TRUE(cStore.OpenContainer(sPath.c_str()));
    OzmDataStoreFileDescriptor_c *pcNew = cStore.OpenFile("alpha", kNewest);
    OzmDataStoreFileDescriptor_c *pcOld = cStore.OpenFile("alpha", 0);
    ASSERT_NE(pcNew, nullptr);
    ASSERT_NE(pcOld, nullptr);
    EXPECT_TRUE(pcNew->IsWritable());
    EXPECT_FALSE(pcOld->IsWritable());
    EXPECT_EQ(pcNew->GetChunkCount(), 2);
    EXPECT_EQ(ReadChunk(pcNew, 0), ""); // a new revision starts with nothing written
    uint32_t uMetadata = 0;
    EXPECT_EQ(ReadChunk(pcNew, 1, &uMetadata), "second");
    EXPECT_EQ(uMetadata, 7u);
    uint64_t uFileMetadata = 1;
    pcNew->GetMetadata(&uFileMetadata);
    EXPECT_EQ(uFileMetadata, 0u);
    ASSERT_EQ(pcOld->GetChunkCount(), 7);
    for (int32_t c = 0; c < 6; ++c) {
      EXPECT_EQ(ReadChunk(pcOld, c, &uMetadata), c == 2 ? sBig : std::string(c, (char)('a' + c)));
      EXPECT_EQ(uMetadata, c == 0 ? 0u : 100u + c) << "an empty chunk reads with zero metadata";
    }
    EXPECT_EQ(ReadChunk(pcOld, 6, &uMetadata), "");
    EXPECT_EQ(uMetadata, 0u);
    pcOld->GetMetadata(&uFileMetadata);
    EXPECT_EQ(uFileMetadata, 0x1122334455667788ull);
    EXPECT_EQ(cStore.OpenFile("alpha", 2), nullptr);
    EXPECT_EQ(cStore.OpenFile("alpha", -1), nullptr);
    EXPECT_EQ(cStore.OpenFile("beta", kNewest), nullptr);

    OzmDataStoreN32List_t lRevisions, lCounts;
    OzmString_c sName;
    ASSERT_TRUE(cStore.GetFileInfo(0, nullptr, &sName, &lRevisions, &lCounts));
    EXPECT_TRUE(sName == "alpha");
    ASSERT_EQ(lRevisions.GetCount(), 2);
    EXPECT_EQ(lRevisions[0], 1);
    EXPECT_EQ(lRevisions[1], 0);
    EXPECT_EQ(lCounts[0], 2);
    EXPECT_EQ(lCounts[1], 7);
    cStore.CloseFile(pcNew);
    cStore.CloseFile(pcOld);

    ASSERT_TRUE(cStore.EnableWriting());
    ASSERT_TRUE(cStore.DeleteFile("alpha", OzmDataStore_c::eDeleteOlderRevisions));
    ASSERT_TRUE(cStore.Commit(1));
    EXPECT_EQ(cStore.OpenFile("alpha", 0), nullptr);
    ASSERT_TRUE(cStore.CloseContainer());
  }
  {
    // Revision 0's bytes are unreachable now: the next collection hands them out again.
    OzmDataStore_c cStore(0);
    ASSERT_TRUE(cStore.OpenContainer(sPath.c_str()));
    ASSERT_TRUE(cStore.EnableWriting());
    const int64_t nEnd = cStore.GetExtentMap().GetEnd();
    OzmDataStoreFileDescriptor_c *pcFile = cStore.NewFile("gamma", 0, 1, 1, 0, 4);
    ASSERT_TRUE(WriteChunk(pcFile, 0, sBig, 1));
    EXPECT_EQ(cStore.GetExtentMap().GetEnd(), nEnd) << "the freed run was reused";
    ASSERT_TRUE(cStore.Commit(0));
    EXPECT_EQ(ReadChunk(pcFile, 0), sBig);
    cStore.CloseFile(pcFile);
    pcFile = cStore.OpenFile("alpha", kNewest);
    ASSERT_NE(pcFile, nullptr);
    EXPECT_EQ(ReadChunk(pcFile, 1), "second");
    cStore.CloseFile(pcFile);
    ASSERT_TRUE(cStore.CloseContainer());
  }
}

TEST(OzmDataStore, OpenCreateAndCloseContainers)
{
  const std::string sPath = Path("open.ocs");
  {
    OzmDataStore_c cStore(1);
    EXPECT_FALSE(cStore.OpenContainer(Path("missing.ocs").c_str()));
    EXPECT_NE(std::string(cStore.GetErrorText().GetNonNullBuffer()).find("[CreateFile:2]"),
              std::string::npos);
    ASSERT_TRUE(cStore.CreateContainer(sPath.c_str(), false));
    OzmDataStoreFileDescriptor_c *pcFile = cStore.NewFile("f", 0, 1, 1, 0, 0);
    const uint8_t *p = (const uint8_t *)"12345";
    ASSERT_TRUE(pcFile->Write(0, p, 5, nullptr, nullptr));
    ASSERT_TRUE(cStore.Commit(0));
    cStore.CloseFile(pcFile);
    ASSERT_TRUE(cStore.CloseContainer());
    EXPECT_FALSE(cStore.CreateContainer(sPath.c_str(), false)) << "no overwrite";
  }
  {
    OzmDataStore_c cStore(1);
    ASSERT_TRUE(cStore.OpenContainer(sPath.c_str()));
    EXPECT_TRUE(cStore.IsReadOnly());
    EXPECT_NE(FatalText([&] {
                cStore.OpenContainer(sPath.c_str());
              }).find("OpenContainer: cannot open another while still open"),
              std::string::npos);
    EXPECT_NE(FatalText([&] {
                cStore.NewFile("g", 0, 1, 1, 0, 0);
              }).find("Cannot call NewFile on read-only container."),
              std::string::npos);
    // The newest revision opens writable, but the file itself is not until EnableWriting.
    OzmDataStoreFileDescriptor_c *pcFile = cStore.OpenFile("f", kNewest);
    EXPECT_NE(FatalText([&] {
                WriteChunk(pcFile, 0, "x", 0);
              }).find("RawFileAccess_c::WriteSync: file not writeable"),
              std::string::npos);
    ASSERT_TRUE(cStore.CloseContainer());

    // A commit with nothing changed still writes a new file table and the header.
    const int64_t nBefore = FileLength(sPath);
    ASSERT_TRUE(cStore.OpenContainer(sPath.c_str()));
    ASSERT_TRUE(cStore.EnableWriting());
    ASSERT_TRUE(cStore.Commit(0));
    EXPECT_EQ(FileLength(sPath), nBefore + 40);
    ASSERT_TRUE(cStore.CloseContainer());
  }
  {
    OzmDataStore_c cStore(1);
    ASSERT_TRUE(cStore.CreateContainer(sPath.c_str(), true));
    EXPECT_EQ(FileLength(sPath), 32) << "overwrite leaves a bare header";
    EXPECT_NE(FatalText([&] { cStore.NewFile("g", 0, 0, 4, 0, 0); }).find("Page directory size overflow (0)"),
              std::string::npos);
    ASSERT_TRUE(cStore.CloseContainer());
  }
  {
    // Delete-if-empty: a container is removed at close only once every file is gone from it.
    OzmDataStore_c cStore(1);
    ASSERT_TRUE(cStore.CreateContainer(sPath.c_str(), true));
    OzmDataStoreFileDescriptor_c *pcFile = cStore.NewFile("h", 0, 1, 1, 0, 0);
    WriteChunk(pcFile, 0, "abc", 0);
    ASSERT_TRUE(cStore.Commit(0));
    cStore.CloseFile(pcFile);
    cStore.SetDeleteIfEmpty(true);
    ASSERT_TRUE(cStore.CloseContainer());
    EXPECT_GT(FileLength(sPath), 0) << "not empty: kept";
    ASSERT_TRUE(cStore.OpenContainer(sPath.c_str()));
    ASSERT_TRUE(cStore.EnableWriting());
    ASSERT_TRUE(cStore.DeleteFile("h", OzmDataStore_c::eDeleteNewestRevision))
        << "its only revision: removed";
    EXPECT_FALSE(cStore.FileExists("h"));
    cStore.SetDeleteIfEmpty(true);
    ASSERT_TRUE(cStore.CloseContainer());
    EXPECT_EQ(FileLength(sPath), -1);
  }
}

TEST(OzmDataStore, EnableWritingOnReadOnlyFileKeepsContainerReadable)
{
  const std::string sPath = Path("readonly.ocs");
  {
    OzmDataStore_c cStore(1);
    ASSERT_TRUE(cStore.CreateContainer(sPath.c_str(), false));
    OzmDataStoreFileDescriptor_c *pcFile = cStore.NewFile("f", 0, 1, 1, 0, 4);
    WriteChunk(pcFile, 0, "kept", 9);
    ASSERT_TRUE(cStore.Commit(0));
    cStore.CloseFile(pcFile);
    ASSERT_TRUE(cStore.CloseContainer());
  }
  ASSERT_EQ(chmod(sPath.c_str(), 0444), 0);
  OzmDataStore_c cStore(1);
  ASSERT_TRUE(cStore.OpenContainer(sPath.c_str()));
  EXPECT_FALSE(cStore.EnableWriting());
  EXPECT_TRUE(cStore.IsReadOnly());
  OzmDataStoreFileDescriptor_c *pcFile = cStore.OpenFile("f", kNewest);
  ASSERT_NE(pcFile, nullptr);
  EXPECT_EQ(ReadChunk(pcFile, 0), "kept");
  cStore.CloseFile(pcFile);
  EXPECT_TRUE(cStore.CloseContainer());
}

// Which revision opens how, and what a new revision does to the record.
TEST(OzmDataStore, RevisionRules)
{
  const std::string sPath = Path("revisions.ocs");
  OzmDataStore_c cStore(2);
  ASSERT_TRUE(cStore.CreateContainer(sPath.c_str(), false));
  for (int32_t r = 0; r < 3; ++r) {
    OzmDataStoreFileDescriptor_c *pcFile = cStore.NewFile("f", 0, 2, 4, 0, 4);
    ASSERT_EQ(pcFile->GetRevision(), r);
    WriteChunk(pcFile, 0, "rev" + std::to_string(r), r);
    ASSERT_TRUE(cStore.Commit(0));
    cStore.CloseFile(pcFile);
  }
  OzmDataStoreFileDescriptor_c *pcOld = cStore.OpenFile("f", 1);
  ASSERT_NE(pcOld, nullptr);
  EXPECT_EQ(ReadChunk(pcOld, 0), "rev1");
  EXPECT_NE(FatalText([&] { cStore.OpenFile("f", 1); }).find("MULTIPLE OPENS OF THE SAME FILE REVISION"),
            std::string::npos);
  EXPECT_NE(FatalText([&] { WriteChunk(pcOld, 0, "no", 0); }).find("WRITING ON RO FILE-DESCRIPTOR"),
            std::string::npos);
  OzmDataStoreFileDescriptor_c *pcNewest = cStore.OpenFile("f", kNewest);
  EXPECT_NE(FatalText([&] {
              cStore.NewFile("f", 0, 1, 1, 0, 0);
            }).find("Cannot create a new revision while another is opened for writing."),
            std::string::npos);
  EXPECT_NE(
      FatalText([&] { cStore.DeleteFile("f", 0); }).find("Cannot delete while a file revision is open (f)"),
      std::string::npos);
  // The newest revision changed in place (on new space), then committed.
  WriteChunk(pcNewest, 1, "added", 5);
  ASSERT_TRUE(cStore.Commit(0));
  cStore.CloseFile(pcNewest);
  cStore.CloseFile(pcOld);

  // A new revision in which nothing is written leaves no directory; the counter moves on anyway.
  OzmDataStoreFileDescriptor_c *pcEmpty = cStore.NewFile("f", 0, 2, 4, 0, 4);
  EXPECT_EQ(pcEmpty->GetRevision(), 3);
  cStore.CloseFile(pcEmpty);
  ASSERT_TRUE(cStore.Commit(0));
  OzmDataStoreFileEntry_s sEntry;
  ASSERT_TRUE(cStore.GetFileEntry(0, &sEntry, nullptr));
  EXPECT_EQ(sEntry.nRevision, 3);
  pcNewest = cStore.OpenFile("f", kNewest);
  ASSERT_NE(pcNewest, nullptr);
  EXPECT_EQ(ReadChunk(pcNewest, 0), "rev2");
  EXPECT_EQ(ReadChunk(pcNewest, 1), "added");
  cStore.CloseFile(pcNewest);

  // Dropping the newest revision goes back one; dropping the older ones keeps only the newest.
  ASSERT_TRUE(cStore.DeleteFile("f", OzmDataStore_c::eDeleteNewestRevision));
  ASSERT_TRUE(cStore.GetFileEntry(0, &sEntry, nullptr));
  EXPECT_EQ(sEntry.nRevision, 1);
  ASSERT_TRUE(cStore.DeleteFile("f", OzmDataStore_c::eDeleteOlderRevisions));
  EXPECT_EQ(cStore.OpenFile("f", 0), nullptr);
  pcNewest = cStore.OpenFile("f", kNewest);
  EXPECT_EQ(ReadChunk(pcNewest, 0), "rev1");
  cStore.CloseFile(pcNewest);
  EXPECT_NE(FatalText([&] { cStore.DeleteFile("f", 7); }).find("DeleteFile: invalid delete action"),
            std::string::npos);

  // A file made and closed without a commit never reaches the file.
  OzmDataStoreFileDescriptor_c *pcLost = cStore.NewFile("lost", 0, 1, 1, 0, 0);
  WriteChunk(pcLost, 0, "gone", 0);
  cStore.CloseFile(pcLost);
  ASSERT_TRUE(cStore.Commit(0));
  ASSERT_TRUE(cStore.CloseContainer());
  ASSERT_TRUE(cStore.OpenContainer(sPath.c_str()));
  EXPECT_FALSE(cStore.FileExists("lost"));
  EXPECT_TRUE(cStore.FileExists("f"));
  ASSERT_TRUE(cStore.CloseContainer());
}

TEST(OzmDataStore, ChunkReadAndWriteEdges)
{
  const std::string sPath = Path("chunks.ocs");
  OzmDataStore_c cStore(0);
  ASSERT_TRUE(cStore.CreateContainer(sPath.c_str(), false));
  OzmDataStoreFileDescriptor_c *pcFile = cStore.NewFile("f", 4, 6, 2, 0, 4);

  // Never written: true, length 0, zero metadata; the BLOB stays empty and Read zero-fills.
  int64_t nOffset = -1;
  int32_t nLength = -1;
  uint8_t auEntry[20];
  memset(auEntry, 0xFF, sizeof auEntry);
  EXPECT_TRUE(pcFile->PrepareRead(5, nOffset, nLength, auEntry, true));
  EXPECT_EQ(nOffset, 0);
  EXPECT_EQ(nLength, 0);
  EXPECT_EQ(std::string((char *)auEntry, 20), std::string(20, '\0'));
  OzmBLOB_c cBLOB;
  cBLOB.Add("old", 3);
  int64_t nPosition = -1;
  EXPECT_TRUE(pcFile->ReadInternal(5, cBLOB, &nPosition, nullptr));
  EXPECT_TRUE(cBLOB.IsEmpty());
  uint8_t auBuffer[8];
  memset(auBuffer, 0x55, sizeof auBuffer);
  uint8_t *p = auBuffer;
  int64_t nRemaining = 8;
  EXPECT_TRUE(pcFile->Read(5, p, nRemaining, nullptr));
  EXPECT_EQ(std::string((char *)auBuffer, 8), std::string(8, '\0'));

  // A 5-byte chunk read whole: size 5 and a zero byte behind it.
  ASSERT_TRUE(WriteChunk(pcFile, 0, "hello", 1));
  nPosition = -1;
  ASSERT_TRUE(pcFile->ReadInternal(0, cBLOB, &nPosition, nullptr));
  EXPECT_EQ(cBLOB.GetSize(), 5);
  EXPECT_EQ(nPosition, 5);
  EXPECT_EQ(((const char *)cBLOB.GetBuffer())[5], '\0');

  // Read into too small a room: false, nothing read, pointer kept.
  p = auBuffer;
  nRemaining = 3;
  EXPECT_FALSE(pcFile->Read(0, p, nRemaining, nullptr));
  EXPECT_EQ(p, auBuffer);
  nRemaining = 8;
  EXPECT_TRUE(pcFile->Read(0, p, nRemaining, nullptr));
  EXPECT_EQ(p, auBuffer + 5);
  EXPECT_EQ(nRemaining, 3);

  // Metadata only: the bytes and their extent stay.
  ASSERT_TRUE(pcFile->PrepareRead(0, nOffset, nLength, nullptr, false));
  uint32_t uNew = 42, uOld = 0;
  ASSERT_TRUE(pcFile->WriteInternal(0, nullptr, nullptr, -1, &uNew, &uOld));
  EXPECT_EQ(uOld, 1u);
  int64_t nOffsetAfter;
  int32_t nLengthAfter;
  uint32_t uMetadata = 0;
  ASSERT_TRUE(pcFile->PrepareRead(0, nOffsetAfter, nLengthAfter, &uMetadata, false));
  EXPECT_EQ(nOffsetAfter, nOffset);
  EXPECT_EQ(nLengthAfter, nLength);
  EXPECT_EQ(uMetadata, 42u);

  // Written twice before a commit: the first bytes are free after it, the second are not.
  ASSERT_TRUE(WriteChunk(pcFile, 1, std::string(500, 'a'), 0));
  int64_t nFirst;
  ASSERT_TRUE(pcFile->PrepareRead(1, nFirst, nLength, nullptr, false));
  OzmBLOB_c cSecond;
  cSecond.Add(std::string(600, 'b').data(), 600);
  ASSERT_TRUE(pcFile->WriteInternal(1, &cSecond));
  int64_t nSecond;
  ASSERT_TRUE(pcFile->PrepareRead(1, nSecond, nLength, nullptr, false));
  EXPECT_TRUE(cStore.GetExtentMap().IsUsed(nFirst, 500));
  ASSERT_TRUE(cStore.Commit(0));
  EXPECT_FALSE(cStore.GetExtentMap().IsUsed(nFirst, 500));
  EXPECT_TRUE(cStore.GetExtentMap().IsUsed(nSecond, 600));

  // A whole entry may name bytes already kept (shared), but never unallocated space.
  uint8_t auShared[20];
  ASSERT_TRUE(pcFile->PrepareRead(1, nOffset, nLength, auShared, true));
  ASSERT_TRUE(pcFile->FinalizeWrite(4, -1, -1, auShared, nullptr, true));
  EXPECT_EQ(ReadChunk(pcFile, 4), std::string(600, 'b'));
  OzmDataStoreIndexEntry_s sBad{cStore.GetExtentMap().GetEnd() + 64, 10, 0};
  memcpy(auShared, &sBad, sizeof sBad);
  EXPECT_NE(FatalText([&] {
              pcFile->FinalizeWrite(3, -1, -1, auShared, nullptr, true);
            }).find("attempting to reference unallocated extent"),
            std::string::npos);
  EXPECT_NE(FatalText([&] {
              pcFile->FinalizeWrite(3, 64, 0, nullptr, nullptr, false);
            }).find("Inconsistent chunk offset/length given."),
            std::string::npos);
  EXPECT_NE(
      FatalText([&] { ReadChunk(pcFile, 6); }).find("OzmDataStoreFileDescriptor_c::Read: invalid chunk."),
      std::string::npos);
  ASSERT_TRUE(cStore.Commit(0));
  cStore.CloseFile(pcFile);

  // Bulk metadata: the whole entries of the newest revision, never-written chunks as zeros.
  OzmDataStoreN32List_t lCounts;
  OzmBLOB_c cAll;
  ASSERT_TRUE(cStore.BulkReadMetadata("f", kNewest, &lCounts, &cAll));
  ASSERT_EQ(lCounts.GetCount(), 1);
  EXPECT_EQ(lCounts[0], 6);
  ASSERT_EQ(cAll.GetSize(), 6 * 20);
  const uint8_t *puAll = (const uint8_t *)cAll.GetBuffer();
  EXPECT_EQ(Get<int32_t>(std::string((const char *)puAll, 120), 20 * 4 + 8), 600) << "chunk 4 shares chunk 1";
  EXPECT_EQ(std::string((const char *)puAll + 2 * 20, 20), std::string(20, '\0'));
  EXPECT_EQ(std::string((const char *)puAll + 5 * 20, 20), std::string(20, '\0'));
  EXPECT_FALSE(cStore.BulkReadMetadata("nope", kNewest, &lCounts, &cAll));

  // Without file metadata a caller has no buffer to give (the sanitizers watch the copies).
  pcFile = cStore.NewFile("no metadata", 0, 1, 1, 0, 0);
  pcFile->SetMetadata(nullptr);
  pcFile->GetMetadata(nullptr);
  cStore.CloseFile(pcFile);
  ASSERT_TRUE(cStore.CloseContainer());
}

TEST(OzmDataStore, NamesIterationAndRename)
{
  OzmDataStore_c cStore(1);
  ASSERT_TRUE(cStore.CreateContainer(Path("names.ocs").c_str(), false));
  const char *aszNames[] = {"b/two", "a", "b/one", "", "\xC3\xA9", "b", "ab"};
  for (const char *szName : aszNames) {
    OzmDataStoreFileDescriptor_c *pcFile = cStore.NewFile(szName, 0, 1, 1, 0, 0);
    WriteChunk(pcFile, 0, szName, 0);
    ASSERT_TRUE(cStore.Commit(0));
    cStore.CloseFile(pcFile);
  }
  EXPECT_EQ(cStore.GetFileCount(), 7);
  std::vector<std::string> vOrder;
  for (int32_t i = 0; i < cStore.GetFileCount(); ++i) {
    OzmString_c sName;
    ASSERT_TRUE(cStore.GetFileEntry(i, nullptr, &sName));
    vOrder.push_back(sName.GetNonNullBuffer());
  }
  EXPECT_EQ(vOrder, (std::vector<std::string>{"", "a", "ab", "b", "b/one", "b/two", "\xC3\xA9"}));
  std::vector<std::string> vPrefixed;
  for (OzmDataStoreFileIterator_c it = cStore.BeginFileIteration("b/"); !it.IsAtEnd(); it.Next())
    vPrefixed.push_back(it.GetName().GetNonNullBuffer());
  EXPECT_EQ(vPrefixed, (std::vector<std::string>{"b/one", "b/two"}));

  OzmDataStoreFileDescriptor_c *pcOpen = cStore.NewFile("a", 0, 1, 1, 0, 0);
  WriteChunk(pcOpen, 0, "a2", 0);
  EXPECT_TRUE(cStore.RenameFile("a", "z")) << "descriptors move with the record";
  EXPECT_FALSE(cStore.RenameFile("a", "y"));
  EXPECT_TRUE(cStore.RenameFile("ab", "b")) << "over an existing target";
  EXPECT_NE(
      FatalText([&] { cStore.RenameFile("b", "z"); }).find("Cannot rename while the target file is open."),
      std::string::npos);
  ASSERT_TRUE(cStore.Commit(0));
  cStore.CloseFile(pcOpen);
  ASSERT_TRUE(cStore.CloseContainer());

  ASSERT_TRUE(cStore.OpenContainer(Path("names.ocs").c_str()));
  EXPECT_EQ(cStore.GetFileCount(), 6);
  for (auto [szName, szContents] : {std::pair{"z", "a2"}, {"b", "ab"}, {"", ""}, {"\xC3\xA9", "\xC3\xA9"}}) {
    OzmDataStoreFileDescriptor_c *pcFile = cStore.OpenFile(szName, kNewest);
    ASSERT_NE(pcFile, nullptr) << szName;
    EXPECT_EQ(ReadChunk(pcFile, 0), szContents);
    cStore.CloseFile(pcFile);
  }
  ASSERT_TRUE(cStore.CloseContainer());
}

// The allocator: best fit, the later run on a tie, small leftovers swallowed, and the strict marking
// refusing a range that crosses runs.
TEST(OzmDataStoreExtentMap, AllocatesBestFitAndKeepsRunsMaximal)
{
  OzmDataStore_c::ExtentMap_c cMap;
  cMap.Reset(32, 32);
  EXPECT_EQ(cMap.Allocate(1000), 32);
  EXPECT_EQ(cMap.Allocate(1000), 1032);
  EXPECT_EQ(cMap.Allocate(1000), 2032);
  EXPECT_EQ(cMap.Allocate(1000), 3032);
  EXPECT_EQ(cMap.GetRunCount(), 2);
  cMap.SetRange(32, 1000, false);
  cMap.SetRange(2032, 1000, false);
  EXPECT_EQ(cMap.GetRunCount(), 6);
  EXPECT_EQ(cMap.Allocate(900), 2032) << "equal slack: the later run";
  EXPECT_TRUE(cMap.IsUsed(2032, 1000)) << "a leftover under 192 bytes joins the allocation";
  EXPECT_EQ(cMap.Allocate(500), 32);
  EXPECT_FALSE(cMap.IsUsed(532, 500)) << "a larger leftover stays free";
  EXPECT_EQ(cMap.Allocate(5000), 4032) << "no free run fits: at the end";
  cMap.Paint(0, 1 << 20, false);
  EXPECT_EQ(cMap.GetRunCount(), 2) << "painting clips at the end";
  cMap.Paint(100, 50, true);
  cMap.Paint(120, 100, true);
  EXPECT_TRUE(cMap.IsUsed(100, 120));
  EXPECT_NE(FatalText([&] { cMap.SetRange(90, 40, true); }).find("Extent qurey failure; code="),
            std::string::npos);
}

// Several threads write and read their own files while another thread commits: every chunk reads back
// as last written, before and after reopening.
TEST(OzmDataStore, ThreadsShareOneContainer)
{
  const std::string sPath = Path("threads.ocs");
  constexpr int kThreads = 4, kChunks = 24, kRounds = 150;
  OzmDataStore_c cStore(2);
  ASSERT_TRUE(cStore.CreateContainer(sPath.c_str(), false));
  std::vector<OzmDataStoreFileDescriptor_c *> vFiles;
  for (int t = 0; t < kThreads; ++t)
    vFiles.push_back(cStore.NewFile(("t" + std::to_string(t)).c_str(), 0, kChunks, 4, 0, 4));
  std::vector<std::vector<std::string>> vLast(kThreads, std::vector<std::string>(kChunks));
  std::atomic<int> nRunning{kThreads}, nErrors{0};
  std::vector<std::thread> vThreads;
  for (int t = 0; t < kThreads; ++t) {
    vThreads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        const int c = (r * 7 + t) % kChunks;
        std::string s = std::to_string(t) + ":" + std::to_string(r) + std::string(r % 97, 'x');
        if (!WriteChunk(vFiles[t], c, s, r)) ++nErrors;
        vLast[t][c] = s;
        if (ReadChunk(vFiles[t], (c + 5) % kChunks) != vLast[t][(c + 5) % kChunks]) ++nErrors;
      }
      --nRunning;
    });
  }
  int nCommits = 0;
  while (nRunning.load() > 0 || nCommits == 0) {
    if (!cStore.Commit(0)) ++nErrors;
    ++nCommits;
  }
  for (std::thread &rThread : vThreads)
    rThread.join();
  EXPECT_EQ(nErrors.load(), 0);
  ASSERT_TRUE(cStore.Commit(1));
  for (OzmDataStoreFileDescriptor_c *pcFile : vFiles)
    cStore.CloseFile(pcFile);
  ASSERT_TRUE(cStore.CloseContainer());
  ASSERT_TRUE(cStore.OpenContainer(sPath.c_str()));
  for (int t = 0; t < kThreads; ++t) {
    OzmDataStoreFileDescriptor_c *pcFile = cStore.OpenFile(("t" + std::to_string(t)).c_str(), kNewest);
    ASSERT_NE(pcFile, nullptr);
    for (int c = 0; c < kChunks; ++c)
      EXPECT_EQ(ReadChunk(pcFile, c), vLast[t][c]) << t << "/" << c;
    cStore.CloseFile(pcFile);
  }
  ASSERT_TRUE(cStore.CloseContainer());
}
