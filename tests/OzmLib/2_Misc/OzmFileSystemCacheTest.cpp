#include "2_Misc/OzmFileSystemCache.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmFileCache.h"
#include "2_Misc/OzmFileSystemDirect.h"
#include "5_ProxyInterface/OzmFatalException.h"
#include "OzmFileSystemTable.h"
#include "common/OzmTestSupport.h"

namespace {

constexpr uint32_t kCreate = 0x174;    // cached, read/write, create, truncate, binary
constexpr uint32_t kReadWrite = 0x154; // cached, read/write, create, binary
constexpr uint32_t kRead = 0x141;      // cached, read, binary
constexpr int64_t kWindow = OzmFileCache_c::kWindowSize;

std::string MakeCachedRoot()
{
  OzmFileSystemCache_Init();
  return OzmTest::MakeTempFolder("cache-table");
}

// Bytes that differ from their neighbours, so that misplaced bytes show.
std::string Pattern(size_t nSize, int nSeed = 0)
{
  std::string s(nSize, '\0');
  for (size_t i = 0; i < nSize; ++i)
    s[i] = (char)((i * 7 + i / 251 + nSeed) & 0xFF);
  return s;
}

// A file object from the entry function, given back at the end of the scope.
struct Opened_s
{
  Opened_s(const std::string &sPath, uint32_t uFlags) : pFile(OzmFileSystem_Open(sPath.c_str(), uFlags, 3)) {}
  ~Opened_s() { Drop(); }
  void Drop()
  {
    if (pFile) pFile->Release();
    pFile = nullptr;
  }
  bool IsOpen() const { return pFile && pFile->IsOpen(); }
  OzmFileInterface_c *operator->() const { return pFile; }

  std::string ReadAt(int64_t nPosition, int64_t nCount)
  {
    std::string s((size_t)nCount, '\0');
    if (pFile->Seek(nPosition, eOzmFileSeek_Begin) != nPosition) return "<seek failed>";
    const int64_t nRead = pFile->Read(s.data(), nCount);
    return nRead < 0 ? "<read failed>" : s.substr(0, (size_t)nRead);
  }
  int64_t WriteAt(int64_t nPosition, const std::string &s)
  {
    if (pFile->Seek(nPosition, eOzmFileSeek_Begin) != nPosition) return -2;
    return pFile->Write(s.data(), (int64_t)s.size());
  }

  OzmFileInterface_c *pFile;
};

class OzmFileCacheTest : public testing::Test
{
protected:
  void SetUp() override
  {
    OzmFileSystemCache_Init();
    OzmFileSystemCache_c::SetCapacity(0); // forgets what earlier tests of this process left
    OzmFileSystemCache_c::SetCapacity(OzmFileSystemCache_c::kDefaultCapacity);
    sFolder = OzmTest::MakeTempFolder("cache");
  }
  std::string Path(const char *szName) const { return sFolder + "/" + szName; }
  static bool OnDisk(const std::string &sPath) { return std::filesystem::exists(sPath); }

  std::string sFolder;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Cache, OzmFileSystemTable,
                         testing::Values(OzmFileSystemRoot_s{"Cached", MakeCachedRoot, 0x100, false}),
                         OzmFileSystemRootName);

TEST_F(OzmFileCacheTest, ServesFromMemoryUntilWrittenBack)
{
  const std::string sPath = Path("f.bin");
  {
    Opened_s o(sPath, kCreate);
    ASSERT_TRUE(o.IsOpen());
    EXPECT_EQ(o->pFileSystem, OzmFileSystemCache_c::GetGlobal());
    EXPECT_EQ(o.WriteAt(0, "Apples are green"), 16);
    EXPECT_EQ(o.ReadAt(0, 16), "Apples are green");
    EXPECT_EQ(o->GetSize(), 16);
  }
  EXPECT_EQ(OzmTest::ReadFile(sPath), "") << "created on disk, the bytes are still in memory";
  EXPECT_TRUE(OzmFileSystem_Exists(sPath.c_str()));
  EXPECT_TRUE(OzmFileSystem_Flush());
  EXPECT_EQ(OzmTest::ReadFile(sPath), "Apples are green");

  // An open file at the shut-down: written back, and passed through from then on.
  Opened_s o(sPath, kReadWrite);
  EXPECT_EQ(o.WriteAt(11, "red"), 3);
  EXPECT_EQ(OzmTest::ReadFile(sPath), "Apples are green");
  OzmFileSystem_DeInit();
  EXPECT_EQ(OzmFileSystemCache_c::GetCapacity(), 0);
  EXPECT_EQ(OzmTest::ReadFile(sPath), "Apples are reden");
  EXPECT_EQ(o.WriteAt(0, "Maples"), 6);
  EXPECT_TRUE(o->Flush());
  EXPECT_EQ(OzmTest::ReadFile(sPath).substr(0, 6), "Maples") << "through to the disk";
  EXPECT_EQ(o.ReadAt(0, 100), "Maples are reden");
  EXPECT_EQ(OzmFileSystemCache_c::GetUsedBytes(), OzmFileCache_c::kRecordBytes) << "only the open record";
  o.Drop();

  // Without capacity the cached flag gives a direct file; with capacity again a cached one.
  {
    Opened_s oDirect(sPath, kRead);
    ASSERT_TRUE(oDirect.IsOpen());
    EXPECT_EQ(oDirect->pFileSystem, OzmFileSystemDirect_c::GetGlobal());
  }
  OzmFileSystemCache_c::SetCapacity(OzmFileSystemCache_c::kDefaultCapacity);
  Opened_s oCached(sPath, kRead);
  EXPECT_EQ(oCached->pFileSystem, OzmFileSystemCache_c::GetGlobal());
  EXPECT_EQ(oCached.ReadAt(0, 16), "Maples are reden");
  EXPECT_THROW(oCached->Reserved(), Ozm::KavraLib::FatalException);
}

TEST_F(OzmFileCacheTest, OneWriterOrManyReaders)
{
  const std::string sPath = Path("f.bin");
  OzmTest::WriteFile(sPath, "data");
  struct Case
  {
    const char *szName;
    uint32_t uFirst, uSecond;
    bool isSecondOpen;
  };
  const Case lCases[] = {
      {"two readers", kRead, kRead, true},
      {"a writer, then a reader", kReadWrite, kRead, false},
      {"a writer, then a writer", kReadWrite, kReadWrite, false},
      {"a reader, then a writer", kRead, kReadWrite, false},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    Opened_s oFirst(sPath, c.uFirst);
    ASSERT_TRUE(oFirst.IsOpen());
    Opened_s oSecond(sPath, c.uSecond);
    EXPECT_EQ(oSecond.IsOpen(), c.isSecondOpen);
    oFirst.Drop();
    EXPECT_TRUE(oSecond->Open(c.uSecond, 3)) << "free again once the first is closed";
  }
}

TEST_F(OzmFileCacheTest, ReadsAndWritesAcrossWindowBoundaries)
{
  const std::string sPath = Path("big.bin");
  std::string sExpected = Pattern((size_t)(kWindow + kWindow / 2));
  OzmTest::WriteFile(sPath, sExpected);
  auto Expect = [&](int64_t nPosition, int64_t nCount) {
    return sExpected.substr((size_t)nPosition, (size_t)nCount);
  };
  {
    Opened_s o(sPath, kReadWrite);
    ASSERT_TRUE(o.IsOpen());
    EXPECT_EQ(o.ReadAt(100, 1000), Expect(100, 1000));
    EXPECT_EQ(o.ReadAt(kWindow - 100, 300), Expect(kWindow - 100, 300)) << "across the window's end";
    EXPECT_EQ(o.ReadAt(10, 20), Expect(10, 20)) << "passed through from now on";
    EXPECT_EQ(o.WriteAt(kWindow - 3, "ABCDEF"), 6);
    sExpected.replace((size_t)(kWindow - 3), 6, "ABCDEF");
    EXPECT_TRUE(o->Flush());
    EXPECT_EQ(OzmTest::ReadFile(sPath), sExpected) << "a passed-through write reaches the disk";
    EXPECT_EQ(o.ReadAt(kWindow - 5, 10), Expect(kWindow - 5, 10));
    EXPECT_EQ(o.ReadAt((int64_t)sExpected.size() - 4, 100), Expect((int64_t)sExpected.size() - 4, 4))
        << "short at the end";
  }
  {
    // A window that starts where a seek leaves the first one (a fresh file: the first is passed
    // through for good).
    const std::string sOther = Path("other.bin");
    OzmTest::WriteFile(sOther, sExpected);
    Opened_s o(sOther, kReadWrite);
    EXPECT_EQ(o.ReadAt(0, 10), Expect(0, 10));
    EXPECT_EQ(o.WriteAt(kWindow + 1000, "xyz"), 3);
    EXPECT_EQ(OzmTest::ReadFile(sOther), sExpected) << "still in memory";
    sExpected.replace((size_t)(kWindow + 1000), 3, "xyz");
    EXPECT_EQ(o.ReadAt(kWindow + 990, 20), Expect(kWindow + 990, 20)) << "the window moves back 10 bytes";
    EXPECT_EQ(OzmTest::ReadFile(sOther), sExpected) << "written back when it moved";
    EXPECT_EQ(o.ReadAt(20, 10), Expect(20, 10));
  }
  EXPECT_TRUE(OzmFileSystem_Flush());
  EXPECT_EQ(OzmTest::ReadFile(Path("other.bin")), sExpected);
}

TEST_F(OzmFileCacheTest, BytesSkippedInAWindowAreNeverWrittenBackAsGarbage)
{
  const std::string sPath = Path("f.bin");
  const std::string sOriginal = Pattern(100000, 3);
  struct Case
  {
    const char *szName;
    int64_t nRead;  // read 10 bytes here first (-1: no read)
    int64_t nWrite; // then write "xyz" here
  };
  const Case lCases[] = {
      {"a write past the loaded bytes", -1, 50000},
      {"a read past the loaded bytes, then a write before them", 60000, 0},
      {"a read, then a write past it", 100, 90000},
      {"a write at the end", -1, 100000},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmTest::WriteFile(sPath, sOriginal);
    std::string sExpected = sOriginal;
    {
      Opened_s o(sPath, kReadWrite);
      ASSERT_TRUE(o.IsOpen());
      if (c.nRead >= 0) {
        EXPECT_EQ(o.ReadAt(c.nRead, 10), sOriginal.substr((size_t)c.nRead, 10));
      }
      EXPECT_EQ(o.WriteAt(c.nWrite, "xyz"), 3);
      sExpected.replace((size_t)c.nWrite, 3, "xyz");
      EXPECT_EQ(o.ReadAt(0, (int64_t)sExpected.size()), sExpected);
    }
    EXPECT_TRUE(OzmFileSystem_Flush());
    EXPECT_EQ(OzmTest::ReadFile(sPath), sExpected);
    EXPECT_EQ(OzmFileSystem_Delete(sPath.c_str()), true);
  }
}

TEST_F(OzmFileCacheTest, OnlyChangedWindowsAreWrittenBack)
{
  const std::string sPath = Path("f.bin");
  OzmTest::WriteFile(sPath, "original");
  {
    Opened_s o(sPath, kReadWrite);
    EXPECT_EQ(o.ReadAt(0, 8), "original");
    OzmTest::WriteFile(sPath, "CHANGED!"); // behind the cache's back
  }
  EXPECT_TRUE(OzmFileSystem_Flush());
  OzmFileSystemCache_c::SetCapacity(0);
  EXPECT_EQ(OzmTest::ReadFile(sPath), "CHANGED!") << "a window that was only read stays off the disk";
}

TEST_F(OzmFileCacheTest, EvictsLeastRecentlyOpenedWindowsThenClosedFiles)
{
  const std::string sData = Pattern(40 * 1024);
  OzmFileSystemCache_c::SetCapacity(64 * 1024);
  {
    Opened_s o(Path("a"), kCreate);
    EXPECT_EQ(o.WriteAt(0, sData), (int64_t)sData.size());
  }
  Opened_s oB(Path("b"), kCreate);
  EXPECT_EQ(OzmTest::ReadFile(Path("a")), "");
  EXPECT_EQ(oB.WriteAt(0, sData), (int64_t)sData.size());
  EXPECT_EQ(OzmTest::ReadFile(Path("a")), sData) << "a's window went to make room for b's";
  EXPECT_EQ(OzmTest::ReadFile(Path("b")), "") << "b's window stays";
  EXPECT_LT(OzmFileSystemCache_c::GetUsedBytes(), 64 * 1024);
  {
    Opened_s o(Path("a"), kRead);
    EXPECT_EQ(o.ReadAt(0, (int64_t)sData.size()), sData) << "now read from the disk";
  }
  oB.Drop();
  {
    Opened_s o(Path("c"), kCreate);
  }
  Opened_s oD(Path("d"), kCreate);

  // Windows go first, then the closed records, least recently opened first; d is held.
  OzmFileSystemCache_c::SetCapacity(2 * OzmFileCache_c::kRecordBytes);
  EXPECT_EQ(OzmTest::ReadFile(Path("b")), sData);
  EXPECT_EQ(OzmFileSystemCache_c::GetUsedBytes(), OzmFileCache_c::kRecordBytes) << "d only";
  OzmFileSystemCache_c::SetCapacity(0);
  EXPECT_EQ(OzmFileSystemCache_c::GetUsedBytes(), OzmFileCache_c::kRecordBytes) << "d is still held";
  oD.Drop();
  OzmFileSystemCache_c::SetCapacity(0);
  EXPECT_EQ(OzmFileSystemCache_c::GetUsedBytes(), 0);
}

TEST_F(OzmFileCacheTest, RenameMovesTheCachedCopy)
{
  const std::string sA = Path("a"), sB = Path("b"), sC = Path("c");
  Opened_s oA(sA, kCreate);
  EXPECT_EQ(oA.WriteAt(0, "first "), 6);
  EXPECT_EQ(OzmFileSystem_Rename(sA.c_str(), sB.c_str()), 0);
  EXPECT_FALSE(OzmFileSystem_Exists(sA.c_str()));
  EXPECT_TRUE(OzmFileSystem_Exists(sB.c_str()));
  EXPECT_STREQ(oA->GetName(), sB.c_str());
  EXPECT_EQ(OzmTest::ReadFile(sB), "first ") << "written back before the move";
  EXPECT_EQ(oA->Write("second", 6), 6) << "the open file goes on under its new name";
  oA.Drop();
  {
    Opened_s oB(sB, kRead);
    EXPECT_EQ(oB.ReadAt(0, 100), "first second") << "the cached copy answers under the new name";
  }
  EXPECT_EQ(OzmTest::ReadFile(sB), "first ");
  EXPECT_TRUE(OzmFileSystem_Flush());
  EXPECT_EQ(OzmTest::ReadFile(sB), "first second");
  EXPECT_FALSE(OnDisk(sA)) << "not written back under the old name";
  {
    Opened_s o(sA, kRead);
    EXPECT_FALSE(o.IsOpen());
  }

  // A cached target that is open stays; a closed one is replaced, its unwritten bytes dropped.
  {
    Opened_s oC(sC, kCreate);
    EXPECT_EQ(oC.WriteAt(0, "cee"), 3);
    EXPECT_EQ(OzmFileSystem_Rename(sB.c_str(), sC.c_str()), -1);
  }
  EXPECT_EQ(OzmFileSystem_Rename(sB.c_str(), sC.c_str()), 0);
  EXPECT_TRUE(OzmFileSystem_Flush());
  EXPECT_EQ(OzmTest::ReadFile(sC), "first second");
  Opened_s oC(sC, kRead);
  EXPECT_EQ(oC.ReadAt(0, 100), "first second");
}

TEST_F(OzmFileCacheTest, DeleteNeverReportsALivingFile)
{
  const std::string sPath = Path("f");
  {
    Opened_s o(sPath, kCreate);
    EXPECT_EQ(o.WriteAt(0, "unwritten"), 9);
  }
  EXPECT_TRUE(OzmFileSystem_Delete(sPath.c_str()));
  EXPECT_FALSE(OnDisk(sPath));
  EXPECT_FALSE(OzmFileSystem_Exists(sPath.c_str()));
  EXPECT_FALSE(OzmFileSystem_Delete(sPath.c_str())) << "gone already";
  EXPECT_TRUE(OzmFileSystem_Flush());
  EXPECT_FALSE(OnDisk(sPath)) << "its changes died with it";
  EXPECT_FALSE(Opened_s(sPath, kRead).IsOpen());

  // Open: the path goes at once; the open file keeps its contents, also what was not written yet.
  {
    Opened_s o(sPath, kCreate);
    EXPECT_EQ(o.WriteAt(0, "kept for the open file"), 22);
    EXPECT_TRUE(OzmFileSystem_Delete(sPath.c_str()));
    EXPECT_FALSE(OnDisk(sPath));
    EXPECT_FALSE(OzmFileSystem_Exists(sPath.c_str()));
    EXPECT_EQ(o.ReadAt(0, 100), "kept for the open file");
    EXPECT_FALSE(o->Open(kRead, 1)) << "cannot be opened again";
    Opened_s oNew(sPath, kCreate);
    ASSERT_TRUE(oNew.IsOpen()) << "a new file of that name";
    EXPECT_EQ(oNew->GetSize(), 0);
  }
  EXPECT_TRUE(OzmFileSystem_Flush());
  EXPECT_EQ(OzmTest::ReadFile(sPath), "");

  // A file object's own Delete fails while another has the file open.
  OzmTest::WriteFile(sPath, "x");
  Opened_s oFirst(sPath, kRead), oSecond(sPath, kRead);
  EXPECT_FALSE(oFirst->Delete());
  EXPECT_TRUE(OnDisk(sPath));
  EXPECT_FALSE(oFirst->IsOpen()) << "Delete closes";
  oSecond->Close();
  EXPECT_TRUE(oFirst->Delete());
  EXPECT_FALSE(OnDisk(sPath));
}

TEST_F(OzmFileCacheTest, SeeksStayWithinTheFile)
{
  const std::string sPath = Path("f");
  OzmTest::WriteFile(sPath, "0123456789");
  Opened_s o(sPath, kRead);
  struct Case
  {
    int64_t nOffset;
    int32_t nAnchor;
    int64_t nExpected;
  };
  const Case lCases[] = {
      {4, eOzmFileSeek_Begin, 4},
      {-3, eOzmFileSeek_End, 7},
      {2, eOzmFileSeek_Current, 9},
      {50, eOzmFileSeek_Begin, 10},
      {-50, eOzmFileSeek_Current, 0},
      {5, eOzmFileSeek_End, 10},
      {3, 7, 10},
      {INT64_MAX, eOzmFileSeek_End, 10},
      {INT64_MIN, eOzmFileSeek_Current, 0},
  };
  for (const Case &c : lCases)
    EXPECT_EQ(o->Seek(c.nOffset, c.nAnchor), c.nExpected) << c.nOffset << " from " << c.nAnchor;
  char c = 0;
  EXPECT_EQ(o->Read(&c, 1), 1);
  EXPECT_EQ(c, '0');
}

TEST_F(OzmFileCacheTest, AShortWriteBackIsFatal)
{
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  Opened_s o("/dev/full", 0x144);
  ASSERT_TRUE(o.IsOpen());
  const std::string sData = Pattern(256 * 1024);
  EXPECT_EQ(o->Write(sData.data(), (int64_t)sData.size()), (int64_t)sData.size());
  try {
    o->Flush();
    ADD_FAILURE() << "the device is full";
  } catch (const Ozm::KavraLib::FatalException &e) {
    const std::string sText = e.GetText();
    EXPECT_NE(sText.find("Error occured at 2_Misc\\OzmFileCache:"), std::string::npos) << sText;
    EXPECT_NE(sText.find("Unable to flush file to disk!"), std::string::npos) << sText;
  }
  // The device stays full: drop the bytes, so that nothing tries again.
  OzmFileCache_c *pRecord = static_cast<OzmFileCacheWrapper_c *>(o.pFile)->pRecord;
  OzmScopedLock oLock(pRecord->oMutex, __FILE__, __LINE__);
  pRecord->FreeWindow();
}

TEST_F(OzmFileCacheTest, ThreadsTrimEachOthersWindows)
{
  OzmFileSystemCache_c::SetCapacity(96 * 1024);
  constexpr int kThreads = 3, kFiles = 12;
  const std::string sData = Pattern(64 * 1024);
  std::vector<std::thread> lThreads;
  std::vector<int> lFailures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t)
    lThreads.emplace_back([&, t]() {
      for (int i = 0; i < kFiles; ++i) {
        Opened_s o(Path(("t" + std::to_string(t) + "_" + std::to_string(i)).c_str()), kCreate);
        if (!o.IsOpen()) {
          ++lFailures[t];
          continue;
        }
        for (size_t n = 0; n < sData.size(); n += 8192)
          if (o->Write(sData.data() + n, 8192) != 8192) ++lFailures[t];
        if (o.ReadAt(0, (int64_t)sData.size()) != sData) ++lFailures[t];
      }
    });
  for (std::thread &oThread : lThreads)
    oThread.join();
  EXPECT_EQ(lFailures, std::vector<int>(kThreads, 0));
  EXPECT_TRUE(OzmFileSystem_Flush());
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kFiles; ++i)
      EXPECT_EQ(OzmTest::ReadFile(Path(("t" + std::to_string(t) + "_" + std::to_string(i)).c_str())), sData);
  EXPECT_LT(OzmFileSystemCache_c::GetUsedBytes(), 96 * 1024 + OzmFileCache_c::kWindowSize);
}

TEST_F(OzmFileCacheTest, SelfTestPasses)
{
  ASSERT_TRUE(OzmFile_SetCacheFolder(sFolder.c_str()));
  char szResult[512] = "";
  EXPECT_EQ(OzmFileSystem_RunCacheUnitTest(szResult, sizeof szResult), 3) << szResult;
  EXPECT_TRUE(std::filesystem::is_empty(sFolder));
}
