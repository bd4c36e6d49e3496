#include "3_Collections/OzmBLOBSwapFile.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "2_Misc/OzmFile.h"
#include "2_OzmVFS/OzmMutex.h"
#include "3_Collections/OzmBLOB.h"
#include "common/OzmTestSupport.h"

namespace {

namespace fs = std::filesystem;

// A managed BLOB of nAllocated bytes holding seed, seed + 1, ... in every allocated byte, nUsed of
// them used.
std::unique_ptr<OzmBLOB_c> NewFilled(int64_t nAllocated, int64_t nUsed, uint8_t uSeed)
{
  auto pcBLOB = std::make_unique<OzmBLOB_c>("OzmBLOBSwapFileTest", nAllocated);
  uint8_t *puBuffer = (uint8_t *)pcBLOB->LockBuffer();
  for (int64_t i = 0; i < nAllocated; ++i)
    puBuffer[i] = (uint8_t)(uSeed + i * 7);
  pcBLOB->SetSize(nUsed);
  pcBLOB->UnlockBuffer();
  return pcBLOB;
}

std::string Pattern(int64_t nAllocated, uint8_t uSeed)
{
  std::string s((size_t)nAllocated, 0);
  for (int64_t i = 0; i < nAllocated; ++i)
    s[(size_t)i] = (char)(uint8_t)(uSeed + i * 7);
  return s;
}

// All allocated bytes, read pinned (the block stays swappable).
std::string Contents(const OzmBLOB_c &rcBLOB)
{
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const char *p = (const char *)rcBLOB.GetPinnedBuffer(lcPins);
  return std::string(p, (size_t)rcBLOB.GetAllocatedSize());
}

std::string SwapPath(const OzmBLOB_c &rcBLOB)
{
  char szPath[300];
  EXPECT_TRUE(OzmBLOBSwapFile_c::GetSwapFilePath(rcBLOB.GetData(), szPath, sizeof szPath));
  return szPath;
}

class OzmBLOBSwapFile : public ::testing::Test
{
protected:
  void SetUp() override
  {
    OzmBLOBData_c::Init(); // installs the swap files
    m_sFolder = OzmTest::MakeTempFolder("swap");
    ASSERT_TRUE(OzmFile_SetCacheFolder(m_sFolder.c_str()));
  }
  void TearDown() override
  {
    OzmBLOBData_c::SetMemoryLimit(0);
    OzmBLOBData_c::DeInit();
  }
  size_t CountSwapFiles() const
  {
    size_t n = 0;
    for (const fs::directory_entry &e : fs::directory_iterator(m_sFolder))
      n += e.path().filename().string().rfind("BLOBData-", 0) == 0 && e.path().extension() == ".swp";
    return n;
  }
  std::string m_sFolder;
};

// Which locks the thread holds when the swap files are reached: the real swapper and its loaders, with a
// look at the locks before each write, read and delete of a swap file.
struct LockWitness
{
  static void Look()
  {
    ++nCalls;
    if (OzmBLOBData_c::LockGlobalMutex(__FILE__, __LINE__)) {
      OzmBLOBData_c::UnlockGlobalMutex();
      ++nWithoutBLOBMutex;
    }
    nWithFileSystemMutex += OzmFileSystem_GetMutex().IsLockedByCurrentThread();
  }
  static inline int nCalls = 0, nWithoutBLOBMutex = 0, nWithFileSystemMutex = 0;
};

class WitnessLoader_c : public OzmBLOBDataLoader_c
{
public:
  explicit WitnessLoader_c(OzmBLOBDataLoader_c *pLoader) : m_pLoader(pLoader) {}
  ~WitnessLoader_c() override
  {
    LockWitness::Look();
    m_pLoader.reset();
  }
  bool LoadBuffer(void *pBuffer, uint64_t nSize) override
  {
    LockWitness::Look();
    return m_pLoader->LoadBuffer(pBuffer, nSize);
  }
  uint64_t GetSize() override { return m_pLoader->GetSize(); }

private:
  std::unique_ptr<OzmBLOBDataLoader_c> m_pLoader;
};

class WitnessSwapper_c : public OzmBLOBDataSwapper_c
{
public:
  OzmBLOBDataLoader_c *WriteSwapFile(const OzmBLOBData_c *pBlock, const void *pBuffer,
                                     uint64_t nSize) override
  {
    LockWitness::Look();
    OzmBLOBDataLoader_c *pLoader = OzmBLOBSwapFile_c::GetSwapper()->WriteSwapFile(pBlock, pBuffer, nSize);
    return pLoader ? new WitnessLoader_c(pLoader) : nullptr;
  }
  void SetDefaultSwapFolder() override { OzmBLOBSwapFile_c::GetSwapper()->SetDefaultSwapFolder(); }
};

} // namespace

TEST_F(OzmBLOBSwapFile, SwappedBlocksLiveInPrivateFilesUntilReadBackOrReleased)
{
  const int64_t nBase = OzmBLOBData_c::GetBytesInMemory();
  std::vector<std::unique_ptr<OzmBLOB_c>> lcBLOBs;
  for (int i = 0; i < 3; ++i)
    lcBLOBs.push_back(NewFilled(5000 + i, 4000, (uint8_t)i)); // bytes beyond the used size travel too
  const int64_t nTotal = 5000 + 5001 + 5002;
  ASSERT_EQ(OzmBLOBData_c::GetBytesInMemory() - nBase, nTotal);

  // A budget that holds one block: the two least recently used go to disk.
  OzmBLOBData_c::SetMemoryLimit((uint64_t)nBase + 5100);
  EXPECT_TRUE(lcBLOBs[0]->GetData()->IsSwappedOut());
  EXPECT_TRUE(lcBLOBs[1]->GetData()->IsSwappedOut());
  EXPECT_FALSE(lcBLOBs[2]->GetData()->IsSwappedOut());
  EXPECT_EQ(CountSwapFiles(), 2u);
  EXPECT_EQ(OzmBLOBData_c::GetBytesSwappedOut(), 5000 + 5001);
  for (int i = 0; i < 2; ++i) {
    const std::string sPath = SwapPath(*lcBLOBs[i]);
    EXPECT_EQ(fs::path(sPath).parent_path(), fs::path(m_sFolder));
    EXPECT_EQ(OzmTest::ReadFile(sPath), Pattern(5000 + i, (uint8_t)i)) << "raw allocation, no header";
    struct stat oStat;
    ASSERT_EQ(stat(sPath.c_str(), &oStat), 0);
    EXPECT_EQ(oStat.st_mode & 0777, 0600u);
  }

  // Read back: same bytes in every allocated position, the file is gone, the block can go out again
  // under the same name.
  OzmBLOBData_c::SetMemoryLimit(0);
  const std::string sFirst = SwapPath(*lcBLOBs[0]);
  EXPECT_EQ(Contents(*lcBLOBs[0]), Pattern(5000, 0));
  EXPECT_EQ(lcBLOBs[0]->GetSize(), 4000);
  EXPECT_FALSE(fs::exists(sFirst));
  OzmBLOBData_c::SwapOutUntil(0);
  EXPECT_TRUE(fs::exists(sFirst));
  EXPECT_EQ(CountSwapFiles(), 3u);

  // Released while out: the file goes unread and the counter drops.
  const std::string sSecond = SwapPath(*lcBLOBs[1]);
  lcBLOBs[1].reset();
  EXPECT_FALSE(fs::exists(sSecond));
  EXPECT_EQ(OzmBLOBData_c::GetBytesSwappedOut(), 5000 + 5002);

  OzmBLOBData_c::SwapInAll();
  EXPECT_EQ(CountSwapFiles(), 0u);
  EXPECT_EQ(OzmBLOBData_c::GetBytesSwappedOut(), 0);
  EXPECT_EQ(Contents(*lcBLOBs[0]), Pattern(5000, 0));
  EXPECT_EQ(Contents(*lcBLOBs[2]), Pattern(5002, 2));
}

TEST_F(OzmBLOBSwapFile, FailedWritesKeepTheBlockInMemoryAndTakeNoForeignFile)
{
  auto pcBLOB = NewFilled(8192, 8192, 5);

  // A name already on disk belongs to someone else: it is neither overwritten nor deleted.
  const std::string sPath = SwapPath(*pcBLOB);
  OzmTest::WriteFile(sPath, "not ours");
  OzmBLOBData_c::SwapOutUntil(0);
  EXPECT_FALSE(pcBLOB->GetData()->IsSwappedOut());
  EXPECT_EQ(OzmTest::ReadFile(sPath), "not ours");
  fs::remove(sPath);

  // A disk that fills up half-way: the cut file goes, the bytes stay.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit oOld, oSmall;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oOld), 0);
  oSmall = oOld;
  oSmall.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &oSmall), 0);
  OzmBLOBData_c::SwapOutUntil(0);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &oOld), 0);
  EXPECT_FALSE(pcBLOB->GetData()->IsSwappedOut());
  EXPECT_EQ(CountSwapFiles(), 0u);

  // A cache folder that has gone away.
  fs::remove_all(m_sFolder);
  OzmBLOBData_c::SwapOutUntil(0);
  EXPECT_FALSE(pcBLOB->GetData()->IsSwappedOut());
  EXPECT_EQ(OzmBLOBData_c::GetBytesSwappedOut(), 0);
  EXPECT_EQ(Contents(*pcBLOB), Pattern(8192, 5));
}

TEST_F(OzmBLOBSwapFile, ForkedChildNeverClobbersOrDeletesTheParentsSwapFiles)
{
  auto pcKept = NewFilled(6000, 6000, 1);    // the child reads it back and tries to swap it again
  auto pcDropped = NewFilled(7000, 7000, 2); // the child releases it while swapped out
  OzmBLOBData_c::SwapOutUntil(0);
  const std::string sKept = SwapPath(*pcKept), sDropped = SwapPath(*pcDropped);
  ASSERT_TRUE(fs::exists(sKept) && fs::exists(sDropped));

  fflush(nullptr);
  pid_t nChild = fork();
  ASSERT_GE(nChild, 0);
  if (nChild == 0) {
    int nFailed = 0;
    nFailed |= Contents(*pcKept) != Pattern(6000, 1) ? 1 : 0; // reads the parent's file
    nFailed |= fs::exists(sKept) ? 0 : 2;                     // ... and leaves it
    OzmBLOBData_c::SwapOutUntil(0);                           // same address, same name: refused
    nFailed |= pcKept->GetData()->IsSwappedOut() ? 4 : 0;
    pcDropped.reset();
    nFailed |= fs::exists(sDropped) ? 0 : 8;
    _exit(nFailed);
  }
  int nStatus = 0;
  ASSERT_EQ(waitpid(nChild, &nStatus, 0), nChild);
  ASSERT_TRUE(WIFEXITED(nStatus));
  EXPECT_EQ(WEXITSTATUS(nStatus), 0);

  EXPECT_EQ(OzmTest::ReadFile(sKept), Pattern(6000, 1));
  EXPECT_EQ(Contents(*pcKept), Pattern(6000, 1));
  EXPECT_EQ(Contents(*pcDropped), Pattern(7000, 2));
  EXPECT_EQ(CountSwapFiles(), 0u);
}

TEST_F(OzmBLOBSwapFile, FilesAreReachedWithTheBLOBMutexAlreadyHeld)
{
  // Every swap file is written, read and deleted with "OzmBLOBData_c" held and "OzmFileSystem" not yet
  // taken: the BLOB mutex always comes first.
  auto pcBLOB = NewFilled(8192, 8192, 3);
  WitnessSwapper_c oWitness;
  OzmBLOBData_c::SetSwapper(&oWitness);
  OzmBLOBData_c::SwapOutUntil(0);
  EXPECT_TRUE(pcBLOB->GetData()->IsSwappedOut());
  EXPECT_EQ(Contents(*pcBLOB), Pattern(8192, 3));
  OzmBLOBData_c::SetSwapper(OzmBLOBSwapFile_c::GetSwapper());
  EXPECT_EQ(LockWitness::nCalls, 3) << "write, read, delete";
  EXPECT_EQ(LockWitness::nWithoutBLOBMutex, 0);
  EXPECT_EQ(LockWitness::nWithFileSystemMutex, 0);
}

TEST_F(OzmBLOBSwapFile, DefaultSwapFolderIsPrivateToTheUser)
{
  const std::string sTemp = OzmTest::MakeTempFolder("tmp");
  setenv("TMPDIR", sTemp.c_str(), 1);
  const std::string sShared = sTemp + "/OzmSwap";
  const std::string sOwn = sTemp + "/OzmSwap-" + std::to_string(geteuid());
  const std::string sElsewhere = OzmTest::MakeTempFolder("elsewhere");

  struct Case
  {
    const char *szName;
    std::function<void()> fnPrepare;
    std::string sExpected;
  };
  const bool isRoot = geteuid() == 0;
  const Case lCases[] = {
      {"missing: made", [] {}, sShared},
      {"ours but open to all: tightened",
       [&] {
         fs::create_directory(sShared);
         chmod(sShared.c_str(), 0777);
       },
       sShared},
      {"a link: not followed", [&] { fs::create_directory_symlink(sElsewhere, sShared); }, sOwn},
      {"a file: beside it", [&] { OzmTest::WriteFile(sShared, ""); }, sOwn},
      {"another user's: beside it",
       [&] {
         fs::create_directory(sShared);
         if (isRoot) {
           EXPECT_EQ(chown(sShared.c_str(), 4321, 4321), 0);
         }
       },
       isRoot ? sOwn : sShared},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    fs::remove_all(sShared);
    fs::remove_all(sOwn);
    ASSERT_TRUE(OzmFile_SetCacheFolder(m_sFolder.c_str()));
    c.fnPrepare();
    OzmBLOBData_c::SetDefaultSwapFolder();
    char szFolder[300];
    OzmFile_GetCacheFolder(szFolder, sizeof szFolder);
    EXPECT_EQ(std::string(szFolder), c.sExpected);
    struct stat oStat;
    ASSERT_EQ(lstat(c.sExpected.c_str(), &oStat), 0);
    EXPECT_TRUE(S_ISDIR(oStat.st_mode));
    EXPECT_EQ(oStat.st_mode & 0777, 0700u);
    EXPECT_EQ(oStat.st_uid, geteuid());
  }
  EXPECT_TRUE(fs::is_empty(sElsewhere)) << "nothing done through the link";

  // Swap files land in it.
  fs::remove_all(sShared);
  OzmBLOBData_c::SetDefaultSwapFolder();
  auto pcBLOB = NewFilled(8192, 8192, 4);
  OzmBLOBData_c::SwapOutUntil(0);
  EXPECT_EQ(fs::path(SwapPath(*pcBLOB)).parent_path(), fs::path(sShared));
  EXPECT_TRUE(fs::exists(SwapPath(*pcBLOB)));
  EXPECT_EQ(Contents(*pcBLOB), Pattern(8192, 4));
  unsetenv("TMPDIR");
}
