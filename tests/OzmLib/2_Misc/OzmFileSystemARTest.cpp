#include "OzmArchiveTestSupport.h"
#include "OzmFileSystemTable.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmFileAR.h"
#include "2_Misc/OzmFileInterface.h"
#include "2_Misc/OzmFileSystemAR.h"
#include "common/OzmTestSupport.h"

namespace {

std::string MakeArchiveRoot()
{
  return OzmArchiveTest::UniqueFolder("ar-table") + "/p1.oar";
}

// The shared table has no set-up or tear-down of its own: its archive instance runs inside a registration
// scope, as every other archive test does.
class ArchiveTableScope_c : public testing::EmptyTestEventListener
{
  void OnTestStart(const testing::TestInfo &oInfo) override
  {
    if (IsArchiveTable(oInfo)) m_pScope = std::make_unique<OzmArchiveTest::RegisteredScope>(false, false);
  }
  void OnTestEnd(const testing::TestInfo &) override { m_pScope.reset(); }
  static bool IsArchiveTable(const testing::TestInfo &oInfo)
  {
    return std::string(oInfo.test_suite_name()) == "Archive/OzmFileSystemTable";
  }
  std::unique_ptr<OzmArchiveTest::RegisteredScope> m_pScope;
};

const bool g_isArchiveTableScoped = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new ArchiveTableScope_c);
  return true;
}();

} // namespace

INSTANTIATE_TEST_SUITE_P(Archive, OzmFileSystemTable,
                         testing::Values(OzmFileSystemRoot_s{"Archive", MakeArchiveRoot, 0, true}),
                         OzmFileSystemRootName);

namespace {

OzmFileSystemAR_c *System()
{
  return OzmFileSystemAR_c::GetGlobal();
}

void WriteAll(const std::string &sPath, const std::string &sData)
{
  OzmFileInterface_c *pFile = OzmFileSystem_Open(sPath.c_str(), 0x74, 3);
  ASSERT_NE(pFile, nullptr) << sPath;
  EXPECT_EQ(pFile->Write(sData.data(), (int64_t)sData.size()), (int64_t)sData.size());
  pFile->Release();
}

std::string ReadAll(const std::string &sPath)
{
  OzmFileInterface_c *pFile = OzmFileSystem_Open(sPath.c_str(), 0x41, 1);
  if (!pFile) return "(none)";
  std::string s((size_t)pFile->GetSize(), '\0');
  const int64_t nRead = pFile->Read(s.data(), (int64_t)s.size());
  pFile->Release();
  return nRead == (int64_t)s.size() ? s : "(short)";
}

// Each test has archive paths of its own, and the archives it leaves (kept for reuse) are destroyed at its
// end: a kept object of a path that a later test reuses would hide what that test writes on disk.
class OzmFileSystemAR : public testing::Test
{
protected:
  std::string In(const char *szInner) const { return m_sArchive + "/" + szInner; }
  OzmArchiveTest::RegisteredScope m_oScope{true};
  std::string m_sFolder = OzmArchiveTest::UniqueFolder("fsar");
  std::string m_sArchive = m_sFolder + "/p1.oar";
};

} // namespace

TEST_F(OzmFileSystemAR, SelfTestPassesAndCleansUp)
{
  ASSERT_TRUE(OzmFile_SetCacheFolder(m_sFolder.c_str()));
  char szResult[512] = "";
  EXPECT_EQ(OzmFileSystem_RunARUnitTest(szResult, sizeof szResult), 3) << szResult;
  EXPECT_FALSE(std::filesystem::exists(m_sFolder + "/test.oar"));
}

TEST_F(OzmFileSystemAR, OneSharedObjectPerNameUntilItsLastRelease)
{
  WriteAll(In("Data/X.bin"), "shared");
  OzmFileInterface_c *pFirst = OzmFileSystem_Open(In("Data/X.bin").c_str(), 0x41, 1);
  OzmFileInterface_c *pSecond = OzmFileSystem_Open(In("data/x.BIN").c_str(), 0x41, 1);
  OzmFileInterface_c *pThird = OzmFileSystem_GetFile(In("DATA/x.bin").c_str());
  ASSERT_NE(pFirst, nullptr);
  EXPECT_EQ(pSecond, pFirst) << "names ignore case";
  EXPECT_EQ(pThird, pFirst);
  EXPECT_TRUE(pFirst->HasName("data/X.BIN"));
  EXPECT_EQ(pFirst->GetName(), In("Data/X.bin"));
  pThird->Release();
  pSecond->Release();
  // The first holder still has a live object, and the archive stays open for it.
  char lBuffer[6];
  EXPECT_EQ(pFirst->Read(lBuffer, 6), 6);
  EXPECT_EQ(std::string(lBuffer, 6), "shared");
  EXPECT_EQ(System()->GetOpenCount(), 1);
  pFirst->Release();
  EXPECT_EQ(System()->GetOpenCount(), 0);
  EXPECT_EQ(System()->GetKeptCount(), 1) << "released, kept for reuse";
}

TEST_F(OzmFileSystemAR, HeldFilesAreNotDeletedOrRenamed)
{
  WriteAll(In("a.txt"), "a");
  WriteAll(In("b.txt"), "b");
  OzmFileInterface_c *pHeld = OzmFileSystem_Open(In("a.txt").c_str(), 0x54, 3);
  ASSERT_NE(pHeld, nullptr);
  EXPECT_FALSE(OzmFileSystem_Delete(In("a.txt").c_str()));
  EXPECT_EQ(OzmFileSystem_Rename(In("a.txt").c_str(), In("c.txt").c_str()), -1);
  EXPECT_EQ(OzmFileSystem_Rename(In("b.txt").c_str(), In("a.txt").c_str()), -1) << "the target is held";
  EXPECT_FALSE(OzmFileSystem_Delete(m_sArchive.c_str())) << "the archive has an open file";
  EXPECT_EQ(OzmFileSystem_Rename(m_sArchive.c_str(), (m_sFolder + "/p2.oar").c_str()), -1);
  EXPECT_EQ(pHeld->Write("A", 1), 1);
  pHeld->Release();
  EXPECT_EQ(ReadAll(In("a.txt")), "A");
  EXPECT_EQ(ReadAll(In("b.txt")), "b");
  EXPECT_TRUE(OzmFileSystem_Delete(In("a.txt").c_str()));
  EXPECT_EQ(ReadAll(In("a.txt")), "(none)");
}

TEST_F(OzmFileSystemAR, RenameReportsItsResult)
{
  WriteAll(In("f.txt"), "file");
  ASSERT_TRUE(OzmFileSystem_CreateFolder(In("dir").c_str()));
  struct Case
  {
    const char *szWhat, *szOld, *szNew;
    int32_t nExpected;
  };
  const std::string sOther = m_sFolder + "/other.oar/f.txt";
  const Case lCases[] = {
      {"missing source", "missing", "x", -1},
      {"a file onto a folder", "f.txt", "dir", -1},
      {"a folder onto a file", "dir", "f.txt", -1},
      {"a name longer than 39 characters", "f.txt", "0123456789012345678901234567890123456789", -1},
      {"case only", "f.txt", "F.TXT", 0},
      {"into a folder", "F.TXT", "dir/g.txt", 0},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szWhat);
    EXPECT_EQ(OzmFileSystem_Rename(In(c.szOld).c_str(), In(c.szNew).c_str()), c.nExpected);
  }
  EXPECT_EQ(OzmFileSystem_Rename(In("dir/g.txt").c_str(), sOther.c_str()), -1) << "another archive";
  EXPECT_EQ(ReadAll(In("dir/g.txt")), "file");
  EXPECT_FALSE(OzmFileSystem_Exists(In("f.txt").c_str()));
  // The archive file itself is renamed on disk.
  EXPECT_EQ(OzmFileSystem_Rename(m_sArchive.c_str(), (m_sFolder + "/p2.oar").c_str()), 0);
  EXPECT_EQ(ReadAll(m_sFolder + "/p2.oar/dir/g.txt"), "file");
  EXPECT_FALSE(std::filesystem::exists(m_sArchive));
  EXPECT_EQ(OzmFileSystem_Rename(m_sArchive.c_str(), (m_sFolder + "/p3.oar").c_str()), -1);
}

TEST_F(OzmFileSystemAR, NamesThatDoNotFitAreRefusedNotCut)
{
  // An archive's file name becomes its first folder's name: at most 39 characters.
  const std::string sLongArchive = m_sFolder + "/" + std::string(36, 'a') + ".oar";
  EXPECT_EQ(OzmFileSystem_Open((sLongArchive + "/x").c_str(), 0x74, 3), nullptr);
  EXPECT_FALSE(OzmFileSystem_CreateFolder(sLongArchive.c_str()));
  EXPECT_FALSE(std::filesystem::exists(sLongArchive)) << "nothing created";
  WriteAll(m_sFolder + "/" + std::string(35, 'a') + ".oar/x", "fits");

  const std::string s39(39, 'n'), s40(40, 'n');
  EXPECT_EQ(OzmFileSystem_Open(In(s40.c_str()).c_str(), 0x74, 3), nullptr);
  EXPECT_FALSE(OzmFileSystem_CreateFolder(In(s40.c_str()).c_str()));
  EXPECT_FALSE(OzmFileSystem_Exists(In(s39.c_str()).c_str())) << "not cut into the 39-character name";
  WriteAll(In(s39.c_str()), "fits");
  EXPECT_EQ(ReadAll(In(s39.c_str())), "fits");
  EXPECT_EQ(ReadAll(In(s40.c_str())), "(none)");
  // The names of the archive's own blocks are not free for files.
  EXPECT_EQ(OzmFileSystem_Open(In("xxxOzmMetaIndex.7").c_str(), 0x74, 3), nullptr);
  EXPECT_FALSE(OzmFileSystem_CreateFolder(In("XXXozmFileIndex.1").c_str()));
  EXPECT_EQ(OzmFileSystem_Rename(In(s39.c_str()).c_str(), In("xxxOzmMetaIndex.0").c_str()), -1);
  EXPECT_FALSE(OzmFileSystem_Exists(In("xxxOzmMetaIndex.0").c_str()));
}

TEST_F(OzmFileSystemAR, SeeksAreClampedToTheFile)
{
  WriteAll(In("s"), "0123456789");
  OzmFileInterface_c *pFile = OzmFileSystem_Open(In("s").c_str(), 0x41, 1);
  ASSERT_NE(pFile, nullptr);
  const int64_t lCases[][3] = {
      {-3, eOzmFileSeek_End, 7},    {0, eOzmFileSeek_End, 10},   {5, eOzmFileSeek_End, 10},
      {-20, eOzmFileSeek_End, 0},   {4, eOzmFileSeek_Begin, 4},  {-1, eOzmFileSeek_Current, 3},
      {99, eOzmFileSeek_Begin, 10}, {-1, eOzmFileSeek_Begin, 0}, {5, 9, 0}};
  for (const auto &c : lCases)
    EXPECT_EQ(pFile->Seek(c[0], (int32_t)c[1]), c[2]) << c[0] << " from " << c[1];
  pFile->Release();
}

TEST_F(OzmFileSystemAR, ArchivesAreMadeOnlyWhenAsked)
{
  EXPECT_EQ(OzmFileSystem_Open(In("x.dat").c_str(), 0x41, 1), nullptr);
  EXPECT_EQ(OzmFileSystem_GetFile(In("x.dat").c_str()), nullptr);
  EXPECT_FALSE(OzmFileSystem_IsFolder(m_sArchive.c_str()));
  EXPECT_FALSE(OzmFileSystem_Exists(m_sArchive.c_str()));
  EXPECT_FALSE(std::filesystem::exists(m_sArchive));
  WriteAll(In("x.dat"), "x");
  EXPECT_TRUE(OzmFileSystem_Exists(m_sArchive.c_str()));
  EXPECT_TRUE(OzmFileSystem_Exists(In("x.dat").c_str()));
  EXPECT_FALSE(OzmFileSystem_IsFolder(In("x.dat").c_str()));
  // Not an archive path: an ordinary folder.
  ASSERT_TRUE(OzmFileSystem_CreateFolder((m_sFolder + "/a.oarx").c_str()));
  WriteAll(m_sFolder + "/a.oarx/b", "plain");
  EXPECT_EQ(OzmTest::ReadFile(m_sFolder + "/a.oarx/b"), "plain");
  // Without a folder to hold it the archive cannot be made: an error result, not a fatal one.
  EXPECT_EQ(OzmFileSystem_Open((m_sFolder + "/missing/q.oar/x").c_str(), 0x74, 3), nullptr);
  EXPECT_FALSE(OzmFileSystem_CreateFolder((m_sFolder + "/missing/q.oar").c_str()));
}

TEST_F(OzmFileSystemAR, FilesThatAreNotArchivesAreLeftAlone)
{
  const std::string sShort = m_sFolder + "/short.oar";
  OzmTest::WriteFile(sShort, "not an archive");
  EXPECT_EQ(OzmFileSystem_Open((sShort + "/x").c_str(), 0x74, 3), nullptr);
  EXPECT_FALSE(OzmFileSystem_Exists((sShort + "/x").c_str()));
  EXPECT_EQ(OzmTest::ReadFile(sShort), "not an archive") << "never replaced";
  EXPECT_TRUE(OzmFileSystem_Exists(sShort.c_str()));
  EXPECT_TRUE(OzmFileSystem_Delete(sShort.c_str())) << "deleted without being read";
  EXPECT_FALSE(std::filesystem::exists(sShort));
}

TEST_F(OzmFileSystemAR, ReleasedArchivesAreKeptUpTo128)
{
  for (int i = 0; i < OzmFileSystemAR_c::c_nMaxKept + 1; ++i)
    WriteAll(m_sFolder + "/k" + std::to_string(i) + ".oar/f", std::to_string(i));
  EXPECT_EQ(System()->GetKeptCount(), OzmFileSystemAR_c::c_nMaxKept);
  EXPECT_EQ(System()->GetOpenCount(), 0);
  // The oldest was pushed out: replacing its file on disk is seen; a kept one is served from memory until it
  // is dropped.
  for (const char *szName : {"/k0.oar", "/k2.oar"}) {
    std::filesystem::copy_file(m_sFolder + "/k1.oar", m_sFolder + "/new.tmp");
    std::filesystem::rename(m_sFolder + "/new.tmp", m_sFolder + szName);
  }
  EXPECT_EQ(ReadAll(m_sFolder + "/k0.oar/f"), "1");
  EXPECT_EQ(ReadAll(m_sFolder + "/k2.oar/f"), "2");
  System()->DropClosedArchive((m_sFolder + "/k2.oar").c_str());
  EXPECT_EQ(ReadAll(m_sFolder + "/k2.oar/f"), "1");
  System()->CloseAll();
  EXPECT_EQ(System()->GetKeptCount(), 0);
}

TEST_F(OzmFileSystemAR, SessionsKeepTheArchiveOpenAndMayDeleteItWhenEmpty)
{
  {
    OzmARSession oSession;
    ASSERT_TRUE(oSession.Open(m_sArchive.c_str(), true));
    oSession.SetDeleteWhenEmpty(1);
    EXPECT_TRUE(std::filesystem::exists(m_sArchive));
  }
  EXPECT_FALSE(std::filesystem::exists(m_sArchive)) << "closed empty with delete-when-empty";
  EXPECT_EQ(System()->GetOpenCount(), 0);

  OzmARSession oSession;
  EXPECT_FALSE(oSession.Open(m_sArchive.c_str(), false)) << "missing, not created";
  ASSERT_TRUE(oSession.Open(m_sArchive.c_str(), true));
  WriteAll(In("kept.txt"), "kept");
  EXPECT_EQ(System()->GetOpenCount(), 1) << "stays open while files come and go";
  EXPECT_FALSE(OzmFileSystem_Delete(m_sArchive.c_str())) << "a session holds it";
  oSession.SetDeleteWhenEmpty(1);
  oSession.Close();
  EXPECT_FALSE(oSession.IsOpen());
  EXPECT_EQ(System()->GetOpenCount(), 0);
  EXPECT_EQ(ReadAll(In("kept.txt")), "kept") << "not empty: not deleted";
}

TEST_F(OzmFileSystemAR, WalksPassTheEntryAndSurviveDeletes)
{
  for (const char *sz : {"w/a.dat", "w/b.dat", "w/sub/c.dat", "w/sub/d.txt", "wx.dat"})
    WriteAll(In(sz), sz);
  ASSERT_TRUE(OzmFileSystem_CreateFolder(In("w/sub").c_str()));
  struct Seen_s
  {
    std::vector<std::string> lPaths;
    bool isEntryRight = true;
  } oSeen;
  OzmFileSystem_ForEachFile(
      In("w").c_str(), ".DAT",
      [](const char *szPath, void *pEntry, void *pUser) {
        Seen_s &s = *static_cast<Seen_s *>(pUser);
        const OzmARWalkEntry_s &w = *static_cast<OzmARWalkEntry_s *>(pEntry);
        s.isEntryRight &= (w.pEntry->uFlags & eOzmAREntry_File) && w.pRecord->nKind == eOzmARName_File &&
                          std::string(szPath).size() > strlen(w.pRecord->szName);
        s.lPaths.push_back(szPath);
        EXPECT_TRUE(OzmFileSystem_Delete(szPath)); // moves records while the walk goes on
      },
      [](const char *szPath, const char *, void *, void *pUser) {
        static_cast<Seen_s *>(pUser)->lPaths.push_back(std::string(szPath) + "/");
      },
      &oSeen, false);
  std::sort(oSeen.lPaths.begin(), oSeen.lPaths.end());
  EXPECT_EQ(oSeen.lPaths,
            (std::vector<std::string>{In("w/a.dat"), In("w/b.dat"), In("w/sub/"), In("w/sub/c.dat")}));
  EXPECT_TRUE(oSeen.isEntryRight);
  EXPECT_TRUE(OzmFileSystem_Exists(In("w/sub/d.txt").c_str()));
  EXPECT_TRUE(OzmFileSystem_Exists(In("wx.dat").c_str()));
  EXPECT_FALSE(OzmFileSystem_Exists(In("w/b.dat").c_str()));
}

TEST_F(OzmFileSystemAR, ThreadsReadAndWriteOneArchive)
{
  OzmARSession oSession;
  ASSERT_TRUE(oSession.Open(m_sArchive.c_str(), true));
  std::vector<std::thread> lThreads;
  for (int t = 0; t < 4; ++t)
    lThreads.emplace_back([this, t] {
      const std::string sPath = In(("t" + std::to_string(t)).c_str());
      OzmFileInterface_c *pFile = OzmFileSystem_Open(sPath.c_str(), 0x74, 3);
      ASSERT_NE(pFile, nullptr);
      std::string sExpected;
      for (int i = 0; i < 200; ++i) {
        const std::string sPiece = std::to_string(t * 1000 + i) + ";";
        EXPECT_EQ(pFile->Write(sPiece.data(), (int64_t)sPiece.size()), (int64_t)sPiece.size());
        sExpected += sPiece;
      }
      std::string sBack(sExpected.size(), '\0');
      EXPECT_EQ(pFile->Seek(0, eOzmFileSeek_Begin), 0);
      EXPECT_EQ(pFile->Read(sBack.data(), (int64_t)sBack.size()), (int64_t)sBack.size());
      EXPECT_EQ(sBack, sExpected);
      pFile->Release();
    });
  for (std::thread &oThread : lThreads)
    oThread.join();
  oSession.Close();
  System()->CloseAll();
  for (int t = 0; t < 4; ++t) {
    std::string sExpected;
    for (int i = 0; i < 200; ++i)
      sExpected += std::to_string(t * 1000 + i) + ";";
    EXPECT_EQ(ReadAll(In(("t" + std::to_string(t)).c_str())), sExpected);
  }
}
