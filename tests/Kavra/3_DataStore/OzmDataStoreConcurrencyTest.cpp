// One container shared by threads: commits run while other threads open, write, read and close stored
// files. Run under the thread sanitizer (KAVRA3_TSAN) it checks the locking itself; in every build the
// container must afterwards hold only intact chunks of each file's own writer, and take the next
// session's writes.
#include "3_DataStore/OzmDataStore.h"

#include "OzmDataStoreTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace OzmDataStoreTest;

namespace {

constexpr int32_t kNewest = OzmDataStore_c::kNewestRevision;
constexpr int32_t kChunks = 6;

std::string RoundText(int32_t nWriter, int32_t nRound, int32_t c)
{
  return "w" + std::to_string(nWriter) + "r" + std::to_string(nRound) + "c" + std::to_string(c) +
         std::string(20 + 13 * c, (char)('a' + c));
}

// The round in which writer w wrote these bytes as chunk c; -1 when it wrote no such chunk.
int32_t RoundOf(const std::string &s, int32_t nWriter, int32_t c)
{
  const std::string sPrefix = "w" + std::to_string(nWriter) + "r";
  if (s.compare(0, sPrefix.size(), sPrefix) != 0) return -1;
  const int32_t nRound = atoi(s.c_str() + sPrefix.size());
  return s == RoundText(nWriter, nRound, c) ? nRound : -1;
}

} // namespace

TEST(OzmDataStoreConcurrency, CommitsWhileOtherThreadsWriteAndCloseFiles)
{
  constexpr int32_t kWriters = 6, kCommitters = 3, kRounds = 60;
  const std::string sPath = Path("shared.ocs");
  std::string sFatal = FatalText([&] {
    OzmDataStore_c cStore(2); // small: pages come and go from the cache all the time
    ASSERT_TRUE(cStore.CreateContainer(sPath.c_str(), true));
    std::atomic<int32_t> nWritersLeft{kWriters};
    std::atomic<int32_t> nFailures{0};
    std::vector<std::thread> vThreads;
    for (int32_t w = 0; w < kWriters; ++w) {
      vThreads.emplace_back([&, w] {
        const std::string sName = "file" + std::to_string(w);
        for (int32_t r = 0; r < kRounds; ++r) {
          // Even rounds start a new revision, odd ones continue the newest: both kinds of writable
          // descriptor come and go while commits run.
          OzmDataStoreFileDescriptor_c *pcFile = (r % 2 == 0 || !cStore.FileExists(sName.c_str()))
                                                     ? cStore.NewFile(sName.c_str(), 8, kChunks, 2, 0, 4)
                                                     : cStore.OpenFile(sName.c_str(), kNewest);
          if (!pcFile) {
            // Only a revision that never reached a commit can be missing.
            pcFile = cStore.NewFile(sName.c_str(), 8, kChunks, 2, 0, 4);
          }
          for (int32_t c = 0; c < kChunks; ++c) {
            if (!WriteChunk(pcFile, c, RoundText(w, r, c), (uint32_t)r)) ++nFailures;
            if (ReadChunk(pcFile, c) != RoundText(w, r, c)) ++nFailures;
          }
          int64_t nMetadata = r;
          pcFile->SetMetadata(&nMetadata);
          // What no commit took before this is dropped.
          cStore.CloseFile(pcFile);
        }
        --nWritersLeft;
      });
    }
    for (int32_t k = 0; k < kCommitters; ++k) {
      vThreads.emplace_back([&] {
        while (nWritersLeft.load() > 0)
          if (!cStore.Commit(0)) ++nFailures;
      });
    }
    for (std::thread &t : vThreads)
      t.join();
    EXPECT_EQ(nFailures.load(), 0);
    EXPECT_TRUE(cStore.Commit(1));
    EXPECT_TRUE(cStore.CloseContainer());
  });
  ASSERT_EQ(sFatal, "");

  // Every kept revision reads back, each chunk empty (a commit came before it was written) or exactly
  // as one round of the file's writer wrote it.
  sFatal = FatalText([&] {
    OzmDataStore_c cStore(4);
    ASSERT_TRUE(cStore.OpenContainer(sPath.c_str())) << cStore.GetErrorText().GetNonNullBuffer();
    EXPECT_LE(cStore.GetFileCount(), kWriters);
    for (int32_t i = 0; i < cStore.GetFileCount(); ++i) {
      OzmString_c sName;
      OzmDataStoreN32List_t lRevisions, lCounts;
      ASSERT_TRUE(cStore.GetFileInfo(i, nullptr, &sName, &lRevisions, &lCounts));
      const int32_t nWriter = atoi(sName.GetNonNullBuffer() + 4);
      for (int32_t k = 0; k < lRevisions.GetCount(); ++k) {
        SCOPED_TRACE(std::string(sName.GetNonNullBuffer()) + " revision " + std::to_string(lRevisions[k]));
        OzmDataStoreFileDescriptor_c *pcFile = cStore.OpenFile(sName.GetNonNullBuffer(), lRevisions[k]);
        ASSERT_NE(pcFile, nullptr);
        for (int32_t c = 0; c < kChunks; ++c) {
          const std::string sChunk = ReadChunk(pcFile, c);
          EXPECT_TRUE(sChunk.empty() || RoundOf(sChunk, nWriter, c) >= 0) << "chunk " << c << ": " << sChunk;
        }
        cStore.CloseFile(pcFile);
      }
    }
    EXPECT_TRUE(cStore.EnableWriting()) << cStore.GetErrorText().GetNonNullBuffer();
    EXPECT_TRUE(cStore.CloseContainer());
  });
  EXPECT_EQ(sFatal, "");
}
