// Container files are outside input: damaged ones are refused or fail single operations with an
// error, and never reach a fatal check or an allocation sized by an unchecked field.
#include "3_DataStore/OzmDataStore.h"

#include "OzmDataStoreTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

using namespace OzmDataStoreTest;

namespace {

constexpr int32_t kNewest = OzmDataStore_c::kNewestRevision;

std::string ChunkText(int32_t nRevision, int32_t c)
{
  return std::string(10 + 7 * c, (char)('A' + c)) + std::to_string(nRevision);
}

// "a": 7 chunks, 3 per page, 4 bytes chunk and 8 bytes file metadata, revisions 0 and 1, all written.
// "b": one chunk.
std::string GoodContainer()
{
  static std::string s_sBytes;
  if (!s_sBytes.empty()) return s_sBytes;
  const std::string sPath = Path("good.ocs");
  OzmDataStore_c cStore(4);
  EXPECT_TRUE(cStore.CreateContainer(sPath.c_str(), true));
  for (int32_t r = 0; r < 2; ++r) {
    OzmDataStoreFileDescriptor_c *pcFile = cStore.NewFile("a", 8, 7, 3, Tag("TEST"), 4);
    for (int32_t c = 0; c < 7; ++c)
      WriteChunk(pcFile, c, ChunkText(r, c), 10 * r + c);
    int64_t nMetadata = 1000 + r;
    pcFile->SetMetadata(&nMetadata);
    EXPECT_TRUE(cStore.Commit(0));
    cStore.CloseFile(pcFile);
  }
  OzmDataStoreFileDescriptor_c *pcFile = cStore.NewFile("b", 0, 1, 1, Tag("BBBB"), 0);
  WriteChunk(pcFile, 0, "bee", 0);
  EXPECT_TRUE(cStore.Commit(0));
  cStore.CloseFile(pcFile);
  EXPECT_TRUE(cStore.CloseContainer());
  s_sBytes = OzmTest::ReadFile(sPath);
  return s_sBytes;
}

// Offsets of the records of "a" in the good container.
struct Places_s
{
  int64_t nEntryA, nEntryB;
  int64_t nNewestDirectory, nOldDirectory;
  int64_t nNewestPage0;  // first index page of revision 1
  int64_t nNewestChunk1; // index entry of chunk 1 of revision 1
};

Places_s PlacesOf(const std::string &s)
{
  Places_s p;
  Layout_s l = LayoutOf(s);
  p.nEntryA = l.EntryAt(0);
  p.nEntryB = l.EntryAt(1);
  p.nNewestDirectory = Get<int64_t>(s, p.nEntryA);
  p.nOldDirectory = Get<int64_t>(s, p.nNewestDirectory);
  p.nNewestPage0 = Get<int64_t>(s, p.nNewestDirectory + 16 + 8);
  p.nNewestChunk1 = p.nNewestPage0 + 20;
  return p;
}

struct Outcome_s
{
  bool isOpened = false;
  bool isWritable = false;
  std::string sErrors;
  std::string sFatal;           // a fatal error is always a failure of these tests
  std::string sNewest, sOldest; // chunk 1 of "a", newest and revision 0; "<none>" when not opened
};

// Everything a reader and a writer do with a container, with every fatal caught.
Outcome_s Exercise(const std::string &sPath, bool isWriting)
{
  Outcome_s o;
  o.sNewest = o.sOldest = "<none>";
  o.sFatal = FatalText([&] {
    OzmDataStore_c cStore(1);
    o.isOpened = cStore.OpenContainer(sPath.c_str());
    o.sErrors = cStore.GetErrorText().GetNonNullBuffer();
    if (!o.isOpened) return;
    for (int32_t i = 0; i < cStore.GetFileCount(); ++i) {
      OzmDataStoreN32List_t lRevisions, lCounts;
      OzmString_c sName;
      cStore.GetFileInfo(i, nullptr, &sName, &lRevisions, &lCounts);
      OzmBLOB_c cBLOB;
      cStore.BulkReadMetadata(sName.GetNonNullBuffer(), kNewest, &lCounts, &cBLOB);
      // A caller asks for each revision the container reported, even when the walk stopped on damage.
      for (int32_t k = 0; k < lRevisions.GetCount(); ++k)
        cStore.BulkReadMetadata(sName.GetNonNullBuffer(), lRevisions[k], nullptr, &cBLOB);
      for (int32_t nRevision : {kNewest, 0}) {
        OzmDataStoreFileDescriptor_c *pcFile = cStore.OpenFile(sName.GetNonNullBuffer(), nRevision);
        if (!pcFile) continue;
        for (int32_t c = 0; c < pcFile->GetChunkCount() && c < 64; ++c) {
          std::string sChunk = ReadChunk(pcFile, c);
          if (sName == "a" && c == 1) (nRevision == 0 ? o.sOldest : o.sNewest) = sChunk;
        }
        if (pcFile->GetFileMetadataSize() <= 64) {
          uint8_t auMetadata[64];
          pcFile->GetMetadata(auMetadata);
        }
        cStore.CloseFile(pcFile);
      }
    }
    if (!isWriting) return;
    o.isWritable = cStore.EnableWriting();
    o.sErrors = cStore.GetErrorText().GetNonNullBuffer();
    if (!o.isWritable) return;
    OzmDataStoreFileDescriptor_c *pcFile = cStore.NewFile("a", 8, 1, 3, 0, 4);
    if (pcFile) {
      WriteChunk(pcFile, 0, "written after damage", 1);
      cStore.Commit(1);
      cStore.CloseFile(pcFile);
    }
    cStore.CloseContainer();
  });
  return o;
}

std::string Damaged(const char *szName, const std::function<void(std::string &, const Places_s &)> &fnDamage)
{
  std::string s = GoodContainer();
  fnDamage(s, PlacesOf(s));
  const std::string sPath = Path(szName);
  OzmTest::WriteFile(sPath, s);
  return sPath;
}

} // namespace

TEST(OzmDataStoreDamage, GoodContainerReadsBack)
{
  Outcome_s o = Exercise(Damaged("intact.ocs", [](std::string &, const Places_s &) {}), true);
  EXPECT_EQ(o.sFatal, "");
  EXPECT_TRUE(o.isOpened);
  EXPECT_TRUE(o.isWritable);
  EXPECT_EQ(o.sNewest, ChunkText(1, 1));
  EXPECT_EQ(o.sOldest, ChunkText(0, 1));
}

// Headers and file tables that do not fit the file: OpenContainer fails with a message.
TEST(OzmDataStoreDamage, RefusesTruncatedAndCorruptedFiles)
{
  struct Case_s
  {
    const char *szName;
    std::function<void(std::string &, const Places_s &)> fnDamage;
    const char *szError;
  };
  const Case_s aCases[] = {
      {"shorter than a header", [](std::string &s, const Places_s &) { s.resize(20); }, "[ReadFile:"},
      {"empty file", [](std::string &s, const Places_s &) { s.clear(); }, "[ReadFile:"},
      {"cut inside the file table",
       [](std::string &s, const Places_s &) { s.resize(LayoutOf(s).nTable + 10); }, "invalid file table]"},
      {"foreign signature", [](std::string &s, const Places_s &) { s[3] = 'X'; },
       "[OpenContainer: invalid signature]"},
      {"name field of 12", [](std::string &s, const Places_s &) { Put<int32_t>(s, 28, 12); },
       "invalid file name length]"},
      {"negative name field", [](std::string &s, const Places_s &) { Put<int32_t>(s, 28, -8); },
       "invalid file name length]"},
      {"negative entry count", [](std::string &s, const Places_s &) { Put<int32_t>(s, 24, -1); },
       "invalid file table]"},
      {"entry count beyond the file", [](std::string &s, const Places_s &) { Put<int32_t>(s, 24, 1 << 30); },
       "invalid file table]"},
      {"file table in the header", [](std::string &s, const Places_s &) { Put<int64_t>(s, 16, 8); },
       "invalid file table]"},
      {"file table past the end",
       [](std::string &s, const Places_s &) { Put<int64_t>(s, 16, (int64_t)1 << 40); },
       "invalid file table]"},
      {"no chunks", [](std::string &s, const Places_s &p) { Put<int32_t>(s, p.nEntryA + 8, 0); },
       "invalid file table entry]"},
      {"negative chunk count", [](std::string &s, const Places_s &p) { Put<int32_t>(s, p.nEntryA + 8, -7); },
       "invalid file table entry]"},
      {"32767 index pages",
       [](std::string &s, const Places_s &p) { Put<int32_t>(s, p.nEntryA + 8, 3 * 32767); },
       "invalid file table entry]"},
      {"most chunks the file cannot hold",
       [](std::string &s, const Places_s &p) { Put<int32_t>(s, p.nEntryA + 8, 3 * 32766); },
       "invalid file table entry]"},
      {"zero entries per page", [](std::string &s, const Places_s &p) { Put<int32_t>(s, p.nEntryA + 16, 0); },
       "invalid file table entry]"},
      {"negative entries per page",
       [](std::string &s, const Places_s &p) { Put<int32_t>(s, p.nEntryA + 16, -3); },
       "invalid file table entry]"},
      {"negative chunk metadata",
       [](std::string &s, const Places_s &p) { Put<int32_t>(s, p.nEntryA + 24, -4); },
       "invalid file table entry]"},
      {"index page over 2 GB",
       [](std::string &s, const Places_s &p) { Put<int32_t>(s, p.nEntryA + 24, 1 << 30); },
       "invalid file table entry]"},
      {"index page larger than the file",
       [](std::string &s, const Places_s &p) { Put<int32_t>(s, p.nEntryA + 16, 100000000); },
       "invalid file table entry]"},
      {"chunk metadata larger than the file",
       [](std::string &s, const Places_s &p) { Put<int32_t>(s, p.nEntryB + 24, 0x60000000); },
       "invalid file table entry]"},
      {"negative revision", [](std::string &s, const Places_s &p) { Put<int32_t>(s, p.nEntryA + 12, -5); },
       "invalid file table entry]"},
      {"revision of the newest marker",
       [](std::string &s, const Places_s &p) { Put<int32_t>(s, p.nEntryA + 12, kNewest); },
       "invalid file table entry]"},
      {"negative file metadata",
       [](std::string &s, const Places_s &p) { Put<int32_t>(s, p.nEntryA + 28, -8); },
       "invalid file table entry]"},
      {"file metadata beyond the file",
       [](std::string &s, const Places_s &p) { Put<int32_t>(s, p.nEntryA + 28, 0x7FFFFF00); },
       "invalid file table entry]"},
      {"page directory past the end",
       [](std::string &s, const Places_s &p) { Put<int64_t>(s, p.nEntryA, (int64_t)s.size() - 8); },
       "invalid file table entry]"},
      {"page directory in the header",
       [](std::string &s, const Places_s &p) { Put<int64_t>(s, p.nEntryA, 4); }, "invalid file table entry]"},
      {"two files of one name", [](std::string &s, const Places_s &p) { s[p.nEntryB + 32] = 'a'; },
       "[OpenContainer: duplicate file name detected]"},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szName);
    Outcome_s o = Exercise(Damaged("refused.ocs", c.fnDamage), true);
    EXPECT_EQ(o.sFatal, "");
    EXPECT_FALSE(o.isOpened);
    EXPECT_NE(o.sErrors.find(c.szError), std::string::npos) << o.sErrors;
  }
}

// Structures below the file table are read on demand: damage there fails the collection (so the
// container stays read-only) and the reads that meet it, and leaves every other read working.
TEST(OzmDataStoreDamage, DamagedStructuresFailOperationsNotTheEngine)
{
  struct Case_s
  {
    const char *szName;
    std::function<void(std::string &, const Places_s &)> fnDamage;
    const char *szError;   // of the collection; null: it succeeds
    bool isNewestReadable; // chunk 1 of the newest revision
    bool isOldestReadable; // chunk 1 of revision 0
  };
  const Case_s aCases[] = {
      {"link past the end",
       [](std::string &s, const Places_s &p) {
         Put<int64_t>(s, p.nNewestDirectory, (int64_t)s.size() + 100);
       },
       "[CollectGarbage: invalid page directory]", true, false},
      {"link to no chunks (no pages)",
       [](std::string &s, const Places_s &p) { Put<int32_t>(s, p.nNewestDirectory + 8, 0); },
       "[CollectGarbage: invalid page directory]", true, false},
      {"link to 32767 pages",
       [](std::string &s, const Places_s &p) { Put<int32_t>(s, p.nNewestDirectory + 8, 3 * 32767); },
       "[CollectGarbage: invalid page directory]", true, false},
      {"link to itself",
       [](std::string &s, const Places_s &p) {
         Put<int64_t>(s, p.nNewestDirectory, p.nNewestDirectory);
         Put<int32_t>(s, p.nNewestDirectory + 12, 1);
       },
       "[CollectGarbage: invalid page directory]", true, false},
      {"revisions growing along the chain",
       [](std::string &s, const Places_s &p) { Put<int32_t>(s, p.nNewestDirectory + 12, 5); },
       "[CollectGarbage: invalid page directory]", true, false},
      {"link to a negative revision",
       [](std::string &s, const Places_s &p) { Put<int32_t>(s, p.nNewestDirectory + 12, -5); },
       "[CollectGarbage: invalid page directory]", true, false},
      {"index page past the end",
       [](std::string &s, const Places_s &p) {
         Put<int64_t>(s, p.nNewestDirectory + 24, (int64_t)s.size() - 4);
       },
       "[CollectGarbage: invalid index page]", false, true},
      {"negative index page offset (reads as never written)",
       [](std::string &s, const Places_s &p) { Put<int64_t>(s, p.nNewestDirectory + 24, -64); },
       "[CollectGarbage: invalid index page]", true, true},
      {"chunk past the end",
       [](std::string &s, const Places_s &p) { Put<int64_t>(s, p.nNewestChunk1, (int64_t)s.size() - 2); },
       "[CollectGarbage: invalid index entry]", false, true},
      {"chunk longer than the file",
       [](std::string &s, const Places_s &p) { Put<int32_t>(s, p.nNewestChunk1 + 8, 0x7FFFFFFE); },
       "[CollectGarbage: invalid index entry]", false, true},
      {"offset without length",
       [](std::string &s, const Places_s &p) { Put<int32_t>(s, p.nNewestChunk1 + 8, 0); },
       "[CollectGarbage: invalid index entry]", false, true},
      {"negative length", [](std::string &s, const Places_s &p) { Put<int32_t>(s, p.nNewestChunk1 + 8, -5); },
       "[CollectGarbage: invalid index entry]", false, true},
      {"chunk inside the header",
       [](std::string &s, const Places_s &p) { Put<int64_t>(s, p.nNewestChunk1, 1); },
       "[CollectGarbage: invalid index entry]", false, true},
      {"overlapping chunks",
       [](std::string &s, const Places_s &p) {
         Put<int64_t>(s, p.nNewestChunk1, Get<int64_t>(s, p.nNewestPage0) + 3); // into chunk 0's bytes
       },
       nullptr, true, true},
      {"one index page in two slots",
       [](std::string &s, const Places_s &p) { Put<int64_t>(s, p.nNewestDirectory + 32, p.nNewestPage0); },
       nullptr, true, true},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szName);
    Outcome_s o = Exercise(Damaged("damaged.ocs", c.fnDamage), true);
    EXPECT_EQ(o.sFatal, "");
    EXPECT_TRUE(o.isOpened) << o.sErrors;
    EXPECT_EQ(o.isWritable, c.szError == nullptr);
    if (c.szError) {
      EXPECT_NE(o.sErrors.find(c.szError), std::string::npos) << o.sErrors;
    }
    EXPECT_EQ(o.sNewest != "<fail>" && o.sNewest != "<none>", c.isNewestReadable) << o.sNewest;
    EXPECT_EQ(o.sOldest == ChunkText(0, 1), c.isOldestReadable) << o.sOldest;
  }
}

// Revision numbers reach callers through GetFileInfo, the file entry and dropped revisions; the chain
// must never hand out one that BulkReadMetadata or OpenFile would take as a misuse.
TEST(OzmDataStoreDamage, DamagedRevisionLinksAreNotHandedOut)
{
  const std::string sPath = Damaged("negative-link.ocs", [](std::string &s, const Places_s &p) {
    Put<int32_t>(s, p.nNewestDirectory + 12, -5);
  });
  EXPECT_EQ(FatalText([&] {
              OzmDataStore_c cStore(1);
              ASSERT_TRUE(cStore.OpenContainer(sPath.c_str()));
              OzmDataStoreN32List_t lRevisions, lCounts;
              EXPECT_FALSE(cStore.GetFileInfo(0, nullptr, nullptr, &lRevisions, &lCounts));
              ASSERT_EQ(lRevisions.GetCount(), 1);
              EXPECT_EQ(lRevisions[0], 1);
              OzmBLOB_c cBLOB;
              EXPECT_FALSE(cStore.BulkReadMetadata("a", kNewest, nullptr, &cBLOB));
              EXPECT_EQ(cStore.OpenFile("a", -5), nullptr);
              // Dropping the newest revision would make the damaged link the file's entry.
              EXPECT_FALSE(cStore.DeleteFile("a", OzmDataStore_c::eDeleteNewestRevision));
              OzmDataStoreFileEntry_s sEntry;
              ASSERT_TRUE(cStore.GetFileEntry(0, &sEntry, nullptr));
              EXPECT_EQ(sEntry.nRevision, 1);
            }),
            "");
}

// Entries per page and chunk metadata size say how much a page of the file takes. A file whose pages
// were never written (only its file metadata was) is all a container holds of it; once the page it
// names is larger than the whole container it is refused beyond a small allowance, so that the next
// write cannot make the file or the heap grow by gigabytes.
TEST(OzmDataStoreDamage, PagesOfUnwrittenFilesAreBoundedByTheFile)
{
  struct Case_s
  {
    const char *szName;
    int32_t nEntriesPerPage, nChunkMetadataSize;
    bool isAccepted;
  };
  const Case_s aCases[] = {
      {"volume layer pages of 24 KB", 1024, 8, true},
      {"1 MB pages", 1 << 16, 0, true},
      {"pages a little over 1 MB", (1 << 16) + 1, 0, false},
      {"100 000 000 entries per page", 100000000, 4, false},
      {"1.6 GB chunk metadata", 1, 0x60000000, false},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szName);
    const std::string sPath = Path("unwritten.ocs");
    int64_t nPageSize = (int64_t)c.nEntriesPerPage * (16 + (int64_t)c.nChunkMetadataSize);
    EXPECT_EQ(FatalText([&] {
                OzmDataStore_c cStore(1);
                ASSERT_TRUE(cStore.CreateContainer(sPath.c_str(), true));
                OzmDataStoreFileDescriptor_c *pcFile =
                    cStore.NewFile("a", 8, 7, c.nEntriesPerPage, Tag("TEST"), c.nChunkMetadataSize);
                int64_t nMetadata = 42;
                pcFile->SetMetadata(&nMetadata);
                ASSERT_TRUE(cStore.Commit(0));
                cStore.CloseFile(pcFile);
                ASSERT_TRUE(cStore.CloseContainer());
              }),
              "");
    const std::string sBefore = OzmTest::ReadFile(sPath);
    ASSERT_LT(sBefore.size(), 200u);
    Outcome_s o;
    o.sFatal = FatalText([&] {
      OzmDataStore_c cStore(1);
      o.isOpened = cStore.OpenContainer(sPath.c_str());
      o.sErrors = cStore.GetErrorText().GetNonNullBuffer();
      if (!o.isOpened || !c.isAccepted) return; // a file that should have been refused is not written
      o.isWritable = cStore.EnableWriting();
      ASSERT_TRUE(o.isWritable);
      OzmDataStoreFileDescriptor_c *pcFile = cStore.NewFile("a", 8, 7, 1, 0, 4);
      ASSERT_NE(pcFile, nullptr);
      for (int32_t c = 0; c < 6; ++c) {
        const std::string sChunk = ChunkText(1, c);
        const uint8_t *p = (const uint8_t *)sChunk.data();
        EXPECT_TRUE(
            pcFile->Write(c, p, (int64_t)sChunk.size(), nullptr, nullptr)); // metadata of any size: zeros
      }
      EXPECT_TRUE(cStore.Commit(0));
      cStore.CloseFile(pcFile);
      pcFile = cStore.OpenFile("a", kNewest);
      ASSERT_NE(pcFile, nullptr);
      EXPECT_EQ(ReadChunk(pcFile, 5), ChunkText(1, 5));
      cStore.CloseFile(pcFile);
      EXPECT_TRUE(cStore.CloseContainer());
    });
    EXPECT_EQ(o.sFatal, "");
    EXPECT_EQ(o.isOpened, c.isAccepted);
    const std::string sAfter = OzmTest::ReadFile(sPath);
    if (c.isAccepted) {
      // The page is placed once on first write and once more by the commit; the rest is small.
      EXPECT_LE((int64_t)sAfter.size(), (int64_t)sBefore.size() + 2 * nPageSize + 4096);
    } else {
      EXPECT_NE(o.sErrors.find("[OpenContainer: invalid file table entry]"), std::string::npos) << o.sErrors;
      EXPECT_EQ(sAfter, sBefore);
    }
  }
}

// Random damage of bounded extent, fixed seed: whatever the bytes, no fatal check is reached and a
// container that opens can be read and, once writable, written and committed.
TEST(OzmDataStoreDamage, RandomDamageNeverReachesAFatalCheck)
{
  const std::string sGood = GoodContainer();
  std::mt19937 cRandom(20240611);
  int nOpened = 0, nWritable = 0;
  for (int nRound = 0; nRound < 300; ++nRound) {
    std::string s = sGood;
    const int nKind = nRound % 3;
    if (nKind == 0) {
      s.resize(std::uniform_int_distribution<size_t>(0, s.size() - 1)(cRandom));
    } else {
      const int nBytes = std::uniform_int_distribution<int>(1, 8)(cRandom);
      for (int i = 0; i < nBytes; ++i) {
        size_t nAt = std::uniform_int_distribution<size_t>(nKind == 1 ? 12 : 32, s.size() - 1)(cRandom);
        s[nAt] = (char)(nKind == 1 ? cRandom() : s[nAt] ^ (1 << (cRandom() % 8)));
      }
    }
    const std::string sPath = Path("random.ocs");
    OzmTest::WriteFile(sPath, s);
    Outcome_s o = Exercise(sPath, true);
    ASSERT_EQ(o.sFatal, "") << "round " << nRound;
    nOpened += o.isOpened;
    nWritable += o.isWritable;
  }
  EXPECT_GT(nOpened, 0);
  EXPECT_GT(nWritable, 0);
}
