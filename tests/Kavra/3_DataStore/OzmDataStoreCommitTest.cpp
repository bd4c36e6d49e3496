// Durability of commits: a process killed at any write of a session keeps the last committed state
// readable (the header is the commit point), and a commit that fails on an I/O error leaves the file as
// it was and can be retried.
#include "3_DataStore/OzmDataStore.h"

#include "OzmDataStoreTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>

using namespace OzmDataStoreTest;

namespace {

constexpr int32_t kNewest = OzmDataStore_c::kNewestRevision;

std::atomic<int> g_nCalls{0};
std::atomic<int> g_nKillAt{-1};   // call number at which the process dies
std::atomic<int> g_nFailAt{-1};   // call number that fails
std::atomic<int> g_nHeaderAt{-1}; // call number of the last header write
std::atomic<bool> g_isCounting{false};

bool Hook(const char *szOperation, int64_t nOffset, uint32_t uBytes)
{
  if (strcmp(szOperation, "ReadFile") == 0 || !g_isCounting.load()) return true;
  int n = ++g_nCalls;
  if (n == g_nKillAt.load()) raise(SIGKILL);
  if (strcmp(szOperation, "WriteFile") == 0 && nOffset == 0 && uBytes == 32) g_nHeaderAt = n;
  return n != g_nFailAt.load();
}

struct HookGuard_s
{
  HookGuard_s()
  {
    g_nCalls = 0;
    g_nKillAt = g_nFailAt = g_nHeaderAt = -1;
    g_isCounting = false;
    RawFileAccess_c::SetFaultHook(Hook);
  }
  ~HookGuard_s() { RawFileAccess_c::SetFaultHook(nullptr); }
};

std::string Text(const char *szState, int32_t nFile, int32_t c)
{
  return std::string(szState) + "/" + std::to_string(nFile) + "/" + std::to_string(c) +
         std::string(40 + 50 * c, (char)('a' + c));
}

// State A: files f0 (two revisions), f1 and f2, committed.
std::string MakeStateA(const char *szName)
{
  const std::string sPath = Path(szName);
  OzmDataStore_c cStore(2);
  EXPECT_TRUE(cStore.CreateContainer(sPath.c_str(), true));
  for (int32_t nFile = 0; nFile < 3; ++nFile) {
    for (int32_t r = 0; r < (nFile == 0 ? 2 : 1); ++r) {
      OzmDataStoreFileDescriptor_c *pcFile =
          cStore.NewFile(("f" + std::to_string(nFile)).c_str(), 0, 5, 2, 0, 4);
      for (int32_t c = 0; c < 5; ++c)
        WriteChunk(pcFile, c, Text(r ? "A1" : "A", nFile, c), 10 * nFile + c);
      EXPECT_TRUE(cStore.Commit(1));
      cStore.CloseFile(pcFile);
    }
  }
  EXPECT_TRUE(cStore.CloseContainer());
  return sPath;
}

// From A to B in one session and one commit: a new revision of f0, f1 changed in place, f2 deleted,
// f3 new.
bool MakeStateB(const std::string &sPath)
{
  OzmDataStore_c cStore(2);
  if (!cStore.OpenContainer(sPath.c_str()) || !cStore.EnableWriting()) return false;
  g_isCounting = true;
  OzmDataStoreFileDescriptor_c *pcF0 = cStore.NewFile("f0", 0, 5, 2, 0, 4);
  for (int32_t c = 0; c < 5; c += 2)
    WriteChunk(pcF0, c, Text("B", 0, c), 500 + c);
  OzmDataStoreFileDescriptor_c *pcF1 = cStore.OpenFile("f1", kNewest);
  WriteChunk(pcF1, 3, Text("B", 1, 3), 503);
  cStore.DeleteFile("f2", OzmDataStore_c::eDeleteFile);
  OzmDataStoreFileDescriptor_c *pcF3 = cStore.NewFile("f3", 0, 5, 2, 0, 4);
  for (int32_t c = 0; c < 5; ++c)
    WriteChunk(pcF3, c, Text("B", 3, c), 530 + c);
  bool isCommitted = cStore.Commit(1);
  if (!isCommitted) isCommitted = cStore.Commit(1); // committing again retries
  return isCommitted && cStore.CloseContainer();
}

// Which state the file holds: "A", "B", or a description of what is wrong.
std::string StateOf(const std::string &sPath)
{
  OzmDataStore_c cStore(0);
  if (!cStore.OpenContainer(sPath.c_str()))
    return std::string("open failed ") + cStore.GetErrorText().GetNonNullBuffer();
  auto Matches = [&](const char *szFile, int32_t nRevision, const char *szState, int32_t nFile,
                     int32_t nMask) {
    OzmDataStoreFileDescriptor_c *pcFile = cStore.OpenFile(szFile, nRevision);
    if (!pcFile) return false;
    bool isSame = true;
    for (int32_t c = 0; c < 5; ++c) {
      // nMask: the chunks of this state; the others were never written in this revision.
      uint32_t uMetadata = 0;
      std::string sExpected = (nMask >> c & 1) ? Text(szState, nFile, c) : "";
      isSame = isSame && ReadChunk(pcFile, c, &uMetadata) == sExpected;
    }
    cStore.CloseFile(pcFile);
    return isSame;
  };
  const bool isA = cStore.GetFileCount() == 3 && Matches("f0", kNewest, "A1", 0, 31) &&
                   Matches("f0", 0, "A", 0, 31) && Matches("f1", kNewest, "A", 1, 31) &&
                   Matches("f2", kNewest, "A", 2, 31);
  bool isB = cStore.GetFileCount() == 3 && Matches("f0", kNewest, "B", 0, 21) &&
             Matches("f0", 1, "A1", 0, 31) && Matches("f3", kNewest, "B", 3, 31) && !cStore.FileExists("f2");
  if (isB) {
    OzmDataStoreFileDescriptor_c *pcF1 = cStore.OpenFile("f1", kNewest);
    isB = pcF1 && ReadChunk(pcF1, 3) == Text("B", 1, 3) && ReadChunk(pcF1, 2) == Text("A", 1, 2);
    if (pcF1) cStore.CloseFile(pcF1);
  }
  // Whatever state it is in, it must also take the next session's writes.
  bool isWritable = cStore.EnableWriting();
  cStore.CloseContainer();
  if (!isWritable) return "not writable";
  return isA ? "A" : isB ? "B" : "neither";
}

} // namespace

TEST(OzmDataStoreCommit, KilledAtAnyWriteLeavesTheLastCommitReadable)
{
  HookGuard_s cGuard;
  // A dry run counts the session's writes and flushes and finds the header write.
  const std::string sCount = MakeStateA("count.ocs");
  ASSERT_TRUE(MakeStateB(sCount));
  g_isCounting = false;
  const int nCalls = g_nCalls.load(), nHeaderAt = g_nHeaderAt.load();
  ASSERT_GT(nHeaderAt, 1);
  ASSERT_LT(nCalls, 200);
  EXPECT_EQ(StateOf(sCount), "B");

  const std::string sBase = OzmTest::ReadFile(MakeStateA("base.ocs"));
  for (int nKillAt = 1; nKillAt <= nCalls; ++nKillAt) {
    SCOPED_TRACE("killed at call " + std::to_string(nKillAt) + " of " + std::to_string(nCalls));
    const std::string sPath = Path("killed.ocs");
    OzmTest::WriteFile(sPath, sBase);
    g_nCalls = 0;
    g_nKillAt = nKillAt;
    pid_t nChild = fork();
    ASSERT_GE(nChild, 0);
    if (nChild == 0) {
      MakeStateB(sPath);
      _exit(3); // not reached: the hook kills the child first
    }
    g_nKillAt = -1;
    int nStatus = 0;
    ASSERT_EQ(waitpid(nChild, &nStatus, 0), nChild);
    ASSERT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == SIGKILL);
    EXPECT_EQ(StateOf(sPath), nKillAt <= nHeaderAt ? "A" : "B");
  }
}

TEST(OzmDataStoreCommit, FailedCommitKeepsTheFileAndRetrySucceeds)
{
  HookGuard_s cGuard;
  const std::string sCount = MakeStateA("count.ocs");
  ASSERT_TRUE(MakeStateB(sCount));
  const int nCalls = g_nCalls.load(), nHeaderAt = g_nHeaderAt.load();
  g_isCounting = false;

  const std::string sBase = OzmTest::ReadFile(MakeStateA("base.ocs"));
  int nFailedCommits = 0;
  for (int nFailAt = 1; nFailAt <= nCalls; ++nFailAt) {
    SCOPED_TRACE("failed call " + std::to_string(nFailAt));
    const std::string sPath = Path("failed.ocs");
    OzmTest::WriteFile(sPath, sBase);
    OzmDataStore_c cStore(2);
    ASSERT_TRUE(cStore.OpenContainer(sPath.c_str()));
    ASSERT_TRUE(cStore.EnableWriting());
    g_nCalls = 0;
    g_nFailAt = nFailAt;
    g_isCounting = true;
    OzmDataStoreFileDescriptor_c *pcF0 = cStore.NewFile("f0", 0, 5, 2, 0, 4);
    bool isWritten = true;
    for (int32_t c = 0; c < 5; c += 2)
      isWritten = WriteChunk(pcF0, c, Text("B", 0, c), 500 + c) && isWritten;
    OzmDataStoreFileDescriptor_c *pcF1 = cStore.OpenFile("f1", kNewest);
    isWritten = WriteChunk(pcF1, 3, Text("B", 1, 3), 503) && isWritten;
    cStore.DeleteFile("f2", OzmDataStore_c::eDeleteFile);
    OzmDataStoreFileDescriptor_c *pcF3 = cStore.NewFile("f3", 0, 5, 2, 0, 4);
    for (int32_t c = 0; c < 5; ++c)
      isWritten = WriteChunk(pcF3, c, Text("B", 3, c), 530 + c) && isWritten;
    const bool isCommitted = cStore.Commit(1);
    g_isCounting = false;
    if (!isWritten) {
      // A chunk write failed: nothing of it is committed yet either way.
      EXPECT_EQ(StateOf(sPath), isCommitted ? "neither" : "A");
      continue;
    }
    if (!isCommitted) {
      ++nFailedCommits;
      // Only the flush after the header can fail once the new state is in place.
      EXPECT_EQ(StateOf(sPath), nFailAt > nHeaderAt ? "B" : "A")
          << "a failed commit leaves a committed state";
      ASSERT_TRUE(cStore.Commit(1)) << cStore.GetErrorText().GetNonNullBuffer();
    }
    cStore.CloseFile(pcF0);
    cStore.CloseFile(pcF1);
    cStore.CloseFile(pcF3);
    ASSERT_TRUE(cStore.CloseContainer());
    EXPECT_EQ(StateOf(sPath), "B");
  }
  EXPECT_GT(nFailedCommits, 3);
}

// CloseFile drops the changes no commit took, and with them the frees they asked for: the bytes the
// committed state still names must never be handed out again.
TEST(OzmDataStoreCommit, ChangesDroppedByCloseFileFreeNothing)
{
  const std::string sPath = Path("dropped.ocs");
  const std::string sOld(300, 'A');
  EXPECT_EQ(FatalText([&] {
              OzmDataStore_c cStore(2);
              ASSERT_TRUE(cStore.CreateContainer(sPath.c_str(), true));
              OzmDataStoreFileDescriptor_c *pcFile = cStore.NewFile("a", 0, 2, 1, 0, 4);
              WriteChunk(pcFile, 0, sOld, 1);
              ASSERT_TRUE(cStore.Commit(0));
              cStore.CloseFile(pcFile);
              // Rewritten and closed unsaved: chunk 0 stays "A".
              pcFile = cStore.OpenFile("a", kNewest);
              WriteChunk(pcFile, 0, std::string(300, 'B'), 2);
              cStore.CloseFile(pcFile);
              // Commits of other files, each writing as many bytes as the old chunk holds.
              for (const char *szName : {"b", "c", "d"}) {
                pcFile = cStore.NewFile(szName, 0, 1, 1, 0, 4);
                WriteChunk(pcFile, 0, std::string(300, szName[0]), 3);
                ASSERT_TRUE(cStore.Commit(0));
                cStore.CloseFile(pcFile);
              }
              pcFile = cStore.OpenFile("a", kNewest);
              EXPECT_EQ(ReadChunk(pcFile, 0), sOld);
              cStore.CloseFile(pcFile);
              ASSERT_TRUE(cStore.CloseContainer());
              ASSERT_TRUE(cStore.OpenContainer(sPath.c_str()));
              pcFile = cStore.OpenFile("a", kNewest);
              EXPECT_EQ(ReadChunk(pcFile, 0), sOld);
              EXPECT_TRUE(cStore.CloseContainer());
            }),
            "");
}
