#include "2_Misc/OzmFileSystemDirect.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmFileSystem.h"
#include "2_OzmVFS/OzmMutex.h"
#include "5_ProxyInterface/OzmFatalException.h"
#include "common/OzmTestSupport.h"

namespace {

// A file object opened through the entry function, given back at the end of the scope.
struct Opened_s
{
  Opened_s(const std::string &sPath, uint32_t uFlags) : pFile(OzmFileSystem_Open(sPath.c_str(), uFlags, 3)) {}
  ~Opened_s()
  {
    if (pFile) pFile->Release();
  }
  OzmFileInterface_c *pFile;
};

} // namespace

TEST(OzmFileDirect, FailedReadsKeepThePositionAndTheStreamInStep)
{
  const std::string sPath = OzmTest::MakeTempFolder("direct") + "/f.bin";
  OzmTest::WriteFile(sPath, "0123456789");
  Opened_s o(sPath, 0x41);
  ASSERT_TRUE(o.pFile->IsOpen());
  char lBuffer[16] = {};
  EXPECT_EQ(o.pFile->Seek(5, eOzmFileSeek_Begin), 5);
  EXPECT_EQ(o.pFile->Read(lBuffer, 10), -1) << "10 bytes at 5 before the end";
  EXPECT_EQ(o.pFile->Seek(0, eOzmFileSeek_Current), 5);
  EXPECT_EQ(o.pFile->Read(lBuffer, 5), 5);
  EXPECT_EQ(std::string(lBuffer, 5), "56789");
  EXPECT_EQ(o.pFile->Seek(-1, eOzmFileSeek_Begin), -1) << "before the start";
  EXPECT_EQ(o.pFile->Seek(0, eOzmFileSeek_Current), 10);
  EXPECT_EQ(o.pFile->Seek(3, 7), 3) << "an unknown anchor counts from the beginning";
  EXPECT_EQ(o.pFile->Seek(20, eOzmFileSeek_Begin), 20);
  EXPECT_EQ(o.pFile->Read(lBuffer, 1), -1);
  EXPECT_EQ(o.pFile->GetSize(), 10);
}

TEST(OzmFileDirect, SwitchesBetweenReadingAndWritingWithoutASeek)
{
  const std::string sPath = OzmTest::MakeTempFolder("direct") + "/f.bin";
  OzmTest::WriteFile(sPath, "abcdef");
  {
    Opened_s o(sPath, 0x54);
    char lBuffer[4];
    EXPECT_EQ(o.pFile->Read(lBuffer, 2), 2);
    EXPECT_EQ(o.pFile->Write("XY", 2), 2); // at 2
    EXPECT_EQ(o.pFile->Read(lBuffer, 2), 2);
    EXPECT_EQ(std::string(lBuffer, 2), "ef");
    EXPECT_EQ(o.pFile->Write("ghij", 4), 4);
    EXPECT_EQ(o.pFile->GetSize(), 10) << "raised by writing past the end, not asked again";
    EXPECT_TRUE(o.pFile->Flush());
  }
  EXPECT_EQ(OzmTest::ReadFile(sPath), "abXYefghij");
}

TEST(OzmFileDirect, ObjectStatesAndPathQuestions)
{
  const std::string sFolder = OzmTest::MakeTempFolder("direct");
  const std::string sPath = sFolder + "/Name.TXT";
  OzmTest::WriteFile(sPath, "x");

  OzmFileDirect_c oClosed((sFolder + "/missing").c_str());
  EXPECT_FALSE(oClosed.Open(0x41, 1));
  char c;
  EXPECT_EQ(oClosed.Seek(0, 1), -1);
  EXPECT_EQ(oClosed.Read(&c, 1), -1);
  EXPECT_EQ(oClosed.Write("x", 1), -1);
  EXPECT_FALSE(oClosed.Flush());
  EXPECT_EQ(oClosed.GetSize(), -1);

  OzmFileInterface_c *pFile = OzmFileSystem_GetFile(sPath.c_str());
  ASSERT_NE(pFile, nullptr);
  EXPECT_FALSE(pFile->IsOpen()) << "not opened";
  EXPECT_TRUE(pFile->HasName((sFolder + "/name.txt").c_str())) << "ASCII case ignored";
  EXPECT_STREQ(pFile->GetName(), sPath.c_str());
  EXPECT_EQ(pFile->pFileSystem, OzmFileSystemDirect_c::GetGlobal());
  pFile->Release();
  EXPECT_EQ(OzmFileSystem_GetFile((sFolder + "/name.txt").c_str()), nullptr) << "the disk is case-sensitive";
  EXPECT_EQ(OzmFileSystem_GetFile(sFolder.c_str()), nullptr) << "a folder";

  EXPECT_FALSE(OzmFileSystem_Exists(sFolder.c_str()));
  EXPECT_TRUE(OzmFileSystem_IsFolder(sFolder.c_str()));
  EXPECT_FALSE(OzmFileSystem_CreateFolder(sFolder.c_str())) << "exists already";
  EXPECT_FALSE(OzmFileSystem_RemoveFolder(sFolder.c_str())) << "not empty";
  EXPECT_FALSE(OzmFileSystem_Delete(sFolder.c_str())) << "folders are not deleted as files";

  Opened_s oFolder(sFolder, 0x41);
  EXPECT_FALSE(oFolder.pFile && oFolder.pFile->IsOpen()) << "a folder is not opened as a file";

  // Read-only is the owner's write bit: the tests run as root, who could write anyway.
  EXPECT_TRUE(OzmFileSystem_SetPermissions(sPath.c_str(), eOzmFilePermission_Read));
  EXPECT_TRUE(OzmFile_IsReadOnly(sPath.c_str()));
  struct stat oStat;
  ASSERT_EQ(stat(sPath.c_str(), &oStat), 0);
  EXPECT_EQ(oStat.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH), 0u);
  EXPECT_TRUE(OzmFileSystem_SetPermissions(sPath.c_str(), 3));
  EXPECT_FALSE(OzmFile_IsReadOnly(sPath.c_str()));
  EXPECT_FALSE(OzmFile_IsReadOnly(sFolder.c_str())) << "folders are never read-only files";
  EXPECT_FALSE(OzmFileSystem_SetPermissions((sFolder + "/missing").c_str(), 3));
}

TEST(OzmFileDirect, OpenFlagsOnMissingAndExistingFiles)
{
  const std::string sFolder = OzmTest::MakeTempFolder("flags");
  struct Case
  {
    const char *szWhat;
    bool isExisting;
    uint32_t uFlags;
    bool isOpen;
    const char *szAfter; // contents afterwards, null: no file
    int64_t nPosition;
  };
  const Case lCases[] = {
      {"update without create does not create", false, 0x44, false, nullptr, 0},
      {"write without create does not create", false, 0x42, false, nullptr, 0},
      {"truncate without create does not create", false, 0x64, false, nullptr, 0},
      {"update with create creates", false, 0x54, true, "", 0},
      {"truncate with create creates", false, 0x74, true, "", 0},
      {"read of an existing file", true, 0x41, true, "abc", 0},
      {"update keeps the contents", true, 0x44, true, "abc", 0},
      {"append starts at the end", true, 0x4C, true, "abc", 3},
      {"truncate without create still truncates", true, 0x64, true, "", 0},
      {"neither read nor write opens nothing", true, 0x50, false, "abc", 0},
  };
  int i = 0;
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szWhat);
    const std::string sPath = sFolder + "/f" + std::to_string(i++);
    if (c.isExisting) OzmTest::WriteFile(sPath, "abc");
    {
      Opened_s o(sPath, c.uFlags);
      ASSERT_NE(o.pFile, nullptr) << "the direct file system returns closed objects too";
      EXPECT_EQ(o.pFile->IsOpen(), c.isOpen);
      if (c.isOpen) {
        EXPECT_EQ(o.pFile->Seek(0, eOzmFileSeek_Current), c.nPosition);
      }
    }
    EXPECT_EQ(std::filesystem::exists(sPath), c.szAfter != nullptr);
    if (c.szAfter) {
      EXPECT_EQ(OzmTest::ReadFile(sPath), c.szAfter);
    }
  }
}

TEST(OzmFileDirect, StreamsMoveInPiecesAndRefuseShortTransfers)
{
  const std::string sPath = OzmTest::MakeTempFolder("stream") + "/f.bin";
  std::string sData(1000, '\0');
  for (size_t i = 0; i < sData.size(); ++i)
    sData[i] = (char)(i * 7);
  for (int64_t nBlock : {3, 64, 0, -1}) {
    SCOPED_TRACE(nBlock);
    OzmFile_SetBlockSizes(nBlock, nBlock);
    FILE *pStream = OzmFile_OpenStream(sPath.c_str(), 0x74, 3);
    ASSERT_NE(pStream, nullptr);
    EXPECT_EQ(OzmFile_WriteStream(pStream, sData.data(), (int64_t)sData.size()), 1000);
    rewind(pStream);
    std::string sBack(1000, '\0');
    EXPECT_EQ(OzmFile_ReadStream(pStream, sBack.data(), 1000), 1000);
    EXPECT_EQ(sBack, sData);
    fseek(pStream, 995, SEEK_SET);
    EXPECT_EQ(OzmFile_ReadStream(pStream, sBack.data(), 10), -1);
    EXPECT_EQ(OzmFile_ReadStream(pStream, sBack.data(), 0), 0);
    fclose(pStream);
  }
  OzmFile_SetBlockSizes(0x40000, 0x40000);
  char c;
  EXPECT_EQ(OzmFile_ReadStream(nullptr, &c, 1), -1);
  EXPECT_EQ(OzmFile_WriteStream(nullptr, &c, 1), -1);
  FILE *pReadOnly = OzmFile_OpenStream(sPath.c_str(), 0x41, 1);
  ASSERT_NE(pReadOnly, nullptr);
  EXPECT_EQ(OzmFile_WriteStream(pReadOnly, "x", 1), -1);
  fclose(pReadOnly);
  EXPECT_EQ(std::filesystem::file_size(sPath), 1000u);
}

TEST(OzmFileDirect, PrimitivesMoveDeleteAndMakeFolders)
{
  const std::string sRoot = OzmTest::MakeTempFolder("prim");
  OzmTest::WriteFile(sRoot + "/a", "A");
  OzmTest::WriteFile(sRoot + "/b", "B");
  EXPECT_EQ(OzmFile_MoveFile((sRoot + "/a").c_str(), (sRoot + "/b").c_str()), 0);
  EXPECT_EQ(OzmTest::ReadFile(sRoot + "/b"), "A");
  EXPECT_EQ(OzmFile_MoveFile((sRoot + "/a").c_str(), (sRoot + "/c").c_str()), -1);
  EXPECT_EQ(OzmFile_DeleteFileDirect((sRoot + "/b").c_str()), 0);
  EXPECT_EQ(OzmFile_DeleteFileDirect((sRoot + "/b").c_str()), -1);
  EXPECT_TRUE(OzmFile_IsFolder(sRoot.c_str()));
  EXPECT_FALSE(OzmFile_IsFile(sRoot.c_str()));

  OzmTest::WriteFile(sRoot + "/file", "x");
  struct Case
  {
    const char *szWhat;
    std::string sPath;
    bool isMade;
  };
  const Case lCases[] = {
      {"three new levels", sRoot + "/m1/m2/m3", true},
      {"existing", sRoot + "/m1/m2", true},
      {"trailing separators, backslashes", sRoot + "\\n1\\n2//", true},
      {"doubled separators", sRoot + "/o1//o2", true},
      {"below a file", sRoot + "/file/sub", false},
      {"empty", "", false},
      {"a drive only", "c:/", false},
      {"too long", sRoot + "/" + std::string(300, 'x'), false},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szWhat);
    EXPECT_EQ(OzmFile_MakeFolders(c.sPath.c_str()), c.isMade);
  }
  EXPECT_TRUE(std::filesystem::is_directory(sRoot + "/m1/m2/m3"));
  EXPECT_TRUE(std::filesystem::is_directory(sRoot + "/n1/n2"));
  EXPECT_TRUE(std::filesystem::is_directory(sRoot + "/o1/o2"));
  EXPECT_FALSE(OzmFile_MakeFolders(nullptr));
}

namespace {

struct Walk_s
{
  std::vector<std::string> lFiles, lFolders;
  std::string sMask;
};

std::vector<std::string> Walk(const std::string &sFolder, const char *szMask, bool isRecursive,
                              const std::string &sStrip)
{
  Walk_s oWalk;
  OzmFile_ForEachFile(
      sFolder.c_str(), szMask, [](const char *szPath, void *p) { ((Walk_s *)p)->lFiles.push_back(szPath); },
      [](const char *szPath, const char *szMaskSeen, void *p) {
        ((Walk_s *)p)->lFolders.push_back(std::string(szPath) + "/");
        ((Walk_s *)p)->sMask = szMaskSeen;
      },
      &oWalk, isRecursive);
  std::vector<std::string> lAll = oWalk.lFiles;
  lAll.insert(lAll.end(), oWalk.lFolders.begin(), oWalk.lFolders.end());
  for (std::string &s : lAll)
    s.erase(0, sStrip.size());
  std::sort(lAll.begin(), lAll.end());
  if (!oWalk.lFolders.empty()) {
    EXPECT_EQ(oWalk.sMask, szMask ? szMask : "");
  }
  return lAll;
}

} // namespace

TEST(OzmFileWalk, MasksCompareFromTheFirstDot)
{
  const std::string sRoot = OzmTest::MakeTempFolder("walk");
  for (const char *szName : {"a.ovp", "a.ovp.bak", "ovp", "b.OVP", "c.txt", "x.ov", "sub/d.ovp"}) {
    std::filesystem::create_directories(std::filesystem::path(sRoot + "/" + szName).parent_path());
    OzmTest::WriteFile(sRoot + "/" + szName, "x");
  }
  typedef std::vector<std::string> List;
  struct Case
  {
    const char *szWhat;
    std::string sFolder;
    const char *szMask;
    bool isRecursive;
    List lExpected;
  };
  const Case lCases[] = {
      {".ovp: a prefix from the dot, any case",
       sRoot,
       ".ovp",
       false,
       {"a.ovp", "a.ovp.bak", "b.OVP", "sub/"}},
      {"recursive", sRoot, ".ovp", true, {"a.ovp", "a.ovp.bak", "b.OVP", "sub/", "sub/d.ovp"}},
      {"* takes every name with a dot",
       sRoot,
       "*",
       false,
       {"a.ovp", "a.ovp.bak", "b.OVP", "c.txt", "sub/", "x.ov"}},
      {"star after a prefix", sRoot, ".o*", false, {"a.ovp", "a.ovp.bak", "b.OVP", "sub/", "x.ov"}},
      {"longer than the name", sRoot, ".ovpx", false, {"sub/"}},
      {"folder with a trailing separator", sRoot + "/", ".txt", false, {"c.txt", "sub/"}},
      {"folder with backslashes", sRoot + "\\sub", ".ovp", false, {"sub/d.ovp"}},
      {"missing folder", sRoot + "/none", "*", true, {}},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szWhat);
    EXPECT_EQ(Walk(c.sFolder, c.szMask, c.isRecursive, sRoot + "/"), c.lExpected);
  }
}

TEST(OzmFileWalk, DeleteFolderRemovesWhatMatches)
{
  const std::string sRoot = OzmTest::MakeTempFolder("del");
  for (const char *szName : {"d/a.tmp", "d/b.tmp", "d/s/c.tmp", "k/a.tmp", "k/keep.txt"}) {
    std::filesystem::create_directories(std::filesystem::path(sRoot + "/" + szName).parent_path());
    OzmTest::WriteFile(sRoot + "/" + szName, "x");
  }
  EXPECT_TRUE(OzmFile_DeleteFolder((sRoot + "/d").c_str(), ".tmp", false));
  EXPECT_FALSE(std::filesystem::exists(sRoot + "/d"));
  EXPECT_FALSE(OzmFile_DeleteFolder((sRoot + "/k").c_str(), ".tmp", false)) << "keep.txt remains";
  EXPECT_FALSE(std::filesystem::exists(sRoot + "/k/a.tmp"));
  EXPECT_TRUE(std::filesystem::exists(sRoot + "/k/keep.txt"));
  EXPECT_TRUE(OzmFile_DeleteFile((sRoot + "\\k\\keep.txt").c_str(), false));
  EXPECT_FALSE(OzmFile_DeleteFile((sRoot + "/k/keep.txt").c_str(), false));
  EXPECT_FALSE(OzmFile_DeleteFile((sRoot + "/" + std::string(300, 'k')).c_str(), false));
}

TEST(OzmFileWalk, UnderHomePathsStartAtTheHomeFolder)
{
  const std::string sHome = OzmTest::MakeTempFolder("home");
  setenv("KAVRA3_HOME", sHome.c_str(), 1);
  {
    OzmFile_c oFile("sub/f.txt", OzmFile_c::eModeWrite, 0, true);
    EXPECT_FALSE(oFile.IsOpen()) << "sub is missing";
  }
  std::filesystem::create_directories(sHome + "/sub/inner");
  {
    OzmFile_c oFile("sub", "f.txt", OzmFile_c::eModeWrite, 0, true);
    ASSERT_TRUE(oFile.IsOpen());
    EXPECT_EQ(std::string(oFile.GetName()), sHome + "/sub/f.txt");
  }
  EXPECT_TRUE(std::filesystem::exists(sHome + "/sub/f.txt"));
  EXPECT_TRUE(OzmFile_DeleteFile("sub/f.txt", true));
  EXPECT_TRUE(OzmFile_DeleteFolder("sub", "*", true));
  EXPECT_FALSE(std::filesystem::exists(sHome + "/sub"));
}

TEST(OzmFileHandle, ModesMapToOpenFlags)
{
  const std::string sRoot = OzmTest::MakeTempFolder("modes");
  struct Case
  {
    const char *szWhat;
    int32_t eMode;
    const char *szBefore; // null: no file
    bool isOpen;
    int64_t nTell;
    int64_t nWritten; // of writing "XY"
    const char *szAfter;
  };
  const Case lCases[] = {
      {"read", OzmFile_c::eModeRead, "abc", true, 0, 0, "abc"},
      {"read of a missing file", OzmFile_c::eModeRead, nullptr, false, -1, 0, nullptr},
      {"write truncates", OzmFile_c::eModeWrite, "abc", true, 0, 2, "XY"},
      {"write creates", OzmFile_c::eModeWrite, nullptr, true, 0, 2, "XY"},
      {"read/write keeps", OzmFile_c::eModeReadWrite, "abc", true, 0, 2, "XYc"},
      {"read/write creates", OzmFile_c::eModeReadWrite, nullptr, true, 0, 2, "XY"},
      {"append", OzmFile_c::eModeAppend, "abc", true, 3, 2, "abcXY"},
      {"append creates", OzmFile_c::eModeAppend, nullptr, true, 0, 2, "XY"},
      {"mode 0 is illegal", 0, "abc", false, -1, 0, "abc"},
      {"mode 5 is illegal", 5, "abc", false, -1, 0, "abc"},
  };
  int i = 0;
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szWhat);
    const std::string sPath = sRoot + "/f" + std::to_string(i++);
    if (c.szBefore) OzmTest::WriteFile(sPath, c.szBefore);
    {
      OzmFile_c oFile(sPath.c_str(), c.eMode, 7);
      EXPECT_EQ(oFile.nFlag, 7);
      EXPECT_EQ(oFile.IsOpen(), c.isOpen);
      EXPECT_EQ(oFile.eMode, c.isOpen ? c.eMode : 0);
      EXPECT_EQ(OzmFile_c::GetOpenCount(), c.isOpen ? 1 : 0);
      EXPECT_EQ(oFile.Tell(), c.nTell);
      EXPECT_EQ(oFile.Write("XY", 2), c.nWritten);
      EXPECT_EQ(oFile.Write("", 0), 0);
    }
    EXPECT_EQ(OzmFile_c::GetOpenCount(), 0);
    EXPECT_EQ(std::filesystem::exists(sPath), c.szAfter != nullptr);
    if (c.szAfter) {
      EXPECT_EQ(OzmTest::ReadFile(sPath), c.szAfter);
    }
  }
}

TEST(OzmFileHandle, SeeksWithItsOwnAnchorsAndRefusesOthers)
{
  OzmFile_GetWorkFolder(); // the crash dump of the fatal error lands in the test's work folder
  const std::string sPath = OzmTest::MakeTempFolder("seek") + "/f";
  OzmTest::WriteFile(sPath, "0123456789");
  OzmFile_c oFile;
  EXPECT_EQ(oFile.Seek(0, OzmFile_c::eSeekBegin), -1) << "closed";
  EXPECT_EQ(oFile.GetSize(), -1);
  EXPECT_STREQ(oFile.GetName(), "");
  ASSERT_TRUE(oFile.Open(sPath.c_str(), OzmFile_c::eModeRead));
  EXPECT_EQ(OzmFile_c::GetOpenCount(), 1);
  EXPECT_EQ(oFile.GetSize(), 10);
  EXPECT_EQ(oFile.Seek(4, OzmFile_c::eSeekBegin), 4);
  EXPECT_EQ(oFile.Seek(2, OzmFile_c::eSeekCurrent), 6);
  EXPECT_EQ(oFile.Seek(-1, OzmFile_c::eSeekEnd), 9);
  char c = 0;
  EXPECT_EQ(oFile.Read(&c, 1), 1);
  EXPECT_EQ(c, '9');
  EXPECT_EQ(oFile.Tell(), 10);
  try {
    oFile.Seek(0, 3);
    ADD_FAILURE() << "anchor 3 is not one of OzmFile_c's";
  } catch (const Ozm::KavraLib::FatalException &e) {
    EXPECT_NE(std::string(e.GetText()).find("Unknown PositionAnchor"), std::string::npos);
  }
  ASSERT_TRUE(oFile.Open(sPath.c_str(), OzmFile_c::eModeRead)) << "reopening closes the old file first";
  EXPECT_EQ(OzmFile_c::GetOpenCount(), 1);
  oFile.Close();
  EXPECT_EQ(OzmFile_c::GetOpenCount(), 0);
  OzmFile_c oNoName(sPath.c_str(), nullptr, OzmFile_c::eModeRead, 0, false);
  EXPECT_FALSE(oNoName.IsOpen());
}

namespace {

// Records every call and whether the file-system mutex was held for it.
class RecordingFileSystem_c : public OzmFileSystemInterface_c
{
public:
  RecordingFileSystem_c(const char *szName, std::vector<std::string> &lLog, bool isArchive)
      : m_szName(szName), m_lLog(lLog), m_isArchive(isArchive)
  {}
  OzmFileInterface_c *Open(const char *p, uint32_t, uint32_t) override { return Note("Open", p), nullptr; }
  OzmFileInterface_c *GetFile(const char *p) override { return Note("GetFile", p), nullptr; }
  bool SetPermissions(const char *p, uint32_t) override { return Note("SetPermissions", p); }
  bool Exists(const char *p) override { return Note("Exists", p); }
  bool Delete(const char *p) override { return Note("Delete", p); }
  int32_t Rename(const char *p, const char *) override { return Note("Rename", p) ? 0 : -1; }
  bool CreateFolder(const char *p) override { return Note("CreateFolder", p); }
  bool RemoveFolder(const char *p) override { return Note("RemoveFolder", p); }
  bool IsFolder(const char *p) override { return Note("IsFolder", p); }
  bool Claims(const char *p, uint32_t, uint32_t) override
  {
    return m_isArchive && OzmFileSystem_GetArchivePathLength(p) > 0;
  }
  bool Flush() override { return Note("Flush", ""), true; }
  void ForEachFile(const char *p, const char *, OzmFileSystem_FileCB_t, OzmFileSystem_FolderCB_t, void *,
                   bool) override
  {
    Note("ForEachFile", p);
  }
  void CloseAll() override { Note("CloseAll", ""); }

  std::string sKnown; // the one path this file system answers true for

private:
  bool Note(const char *szOp, const char *szPath)
  {
    m_lLog.push_back(std::string(m_szName) + "." + szOp + " " + szPath +
                     (OzmFileSystem_GetMutex().IsLockedByCurrentThread() ? "" : " UNLOCKED"));
    return szPath == sKnown;
  }
  const char *m_szName;
  std::vector<std::string> &m_lLog;
  bool m_isArchive;
};

std::vector<std::string> *g_plShutDownLog = nullptr;

} // namespace

TEST(OzmFileSystemDispatch, RoutesToRegisteredFileSystemsUnderTheMutex)
{
  const std::string sRoot = OzmTest::MakeTempFolder("route");
  const std::string sPlain = sRoot + "/plain.dat", sInner = sRoot + "/a.oar/x.dat";
  OzmTest::WriteFile(sPlain, "disk");
  std::vector<std::string> lLog;
  RecordingFileSystem_c oArchive("ar", lLog, true), oCache("cache", lLog, false);
  oCache.sKnown = sRoot + "/known.dat";
  g_plShutDownLog = &lLog;
  OzmFileSystem_c *pDispatch = OzmFileSystem_c::GetGlobal();
  pDispatch->SetArchiveFileSystem(&oArchive);
  pDispatch->SetCacheFileSystem(&oCache, [] { g_plShutDownLog->push_back("cache.ShutDown"); });

  struct Case
  {
    const char *szWhat;
    std::function<void()> fnCall;
    std::vector<std::string> lExpected;
  };
  const Case lCases[] = {
      {"cached flag on an archive path goes to the archive",
       [&] { EXPECT_EQ(OzmFileSystem_Open(sInner.c_str(), 0x141, 1), nullptr); },
       {"ar.Open " + sInner}},
      {"cached flag elsewhere goes to the cache",
       [&] { OzmFileSystem_Open(sPlain.c_str(), 0x141, 1); },
       {"cache.Open " + sPlain}},
      {"without the flag the disk serves",
       [&] {
         OzmFileInterface_c *p = OzmFileSystem_Open(sPlain.c_str(), 0x41, 1);
         ASSERT_TRUE(p && p->IsOpen());
         p->Release();
       },
       {}},
      {"a file the cache knows exists without the disk",
       [&] { EXPECT_TRUE(OzmFileSystem_Exists(oCache.sKnown.c_str())); },
       {"cache.Exists " + sRoot + "/known.dat"}},
      {"otherwise the disk answers after the cache",
       [&] { EXPECT_TRUE(OzmFileSystem_Exists(sPlain.c_str())); },
       {"cache.Exists " + sPlain}},
      {"delete: cache first",
       [&] { EXPECT_FALSE(OzmFileSystem_Delete((sRoot + "/none").c_str())); },
       {"cache.Delete " + sRoot + "/none"}},
      {"rename outside archives goes to the cache",
       [&] { EXPECT_EQ(OzmFileSystem_Rename(sPlain.c_str(), (sRoot + "/b").c_str()), -1); },
       {"cache.Rename " + sPlain}},
      {"rename inside an archive",
       [&] { OzmFileSystem_Rename(sInner.c_str(), sPlain.c_str()); },
       {"ar.Rename " + sInner}},
      {"folders skip the cache", [&] { EXPECT_TRUE(OzmFileSystem_IsFolder(sRoot.c_str())); }, {}},
      {"archive folders",
       [&] { OzmFileSystem_CreateFolder((sRoot + "/b.oar").c_str()); },
       {"ar.CreateFolder " + sRoot + "/b.oar"}},
      {"a walk writes cached files back first",
       [&] { OzmFileSystem_ForEachFile(sRoot.c_str(), "", nullptr, nullptr, nullptr, false); },
       {"cache.Flush "}},
      {"a walk inside an archive",
       [&] { OzmFileSystem_ForEachFile((sRoot + "/a.oar").c_str(), "", nullptr, nullptr, nullptr, true); },
       {"ar.ForEachFile " + sRoot + "/a.oar"}},
      {"flush: archive, then cache",
       [&] { EXPECT_TRUE(OzmFileSystem_Flush()); },
       {"ar.Flush ", "cache.Flush "}},
      {"shut-down: cache, then archives",
       [&] { OzmFileSystem_DeInit(); },
       {"cache.ShutDown", "ar.CloseAll "}},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szWhat);
    lLog.clear();
    c.fnCall();
    EXPECT_EQ(lLog, c.lExpected);
  }
  pDispatch->SetArchiveFileSystem(nullptr);
  pDispatch->SetCacheFileSystem(nullptr, nullptr);
  EXPECT_FALSE(OzmFileSystem_GetMutex().IsLockedByCurrentThread());
}

TEST(OzmFileSystemDispatch, SelfTestsPassOnTheDisk)
{
  char szResult[512] = "";
  EXPECT_EQ(OzmFileSystem_RunDirectUnitTest(szResult, sizeof szResult), 2) << "no cache folder yet";
  EXPECT_NE(std::string(szResult).find("No cache folder (2_Misc\\OzmFileInterface:"), std::string::npos);
  ASSERT_TRUE(OzmFile_SetCacheFolder(OzmTest::MakeTempFolder("cache").c_str()));
  szResult[0] = 0;
  EXPECT_EQ(OzmFileSystem_RunDirectUnitTest(szResult, sizeof szResult), 3) << szResult;
  EXPECT_EQ(OzmFileSystem_RunCacheUnitTest(szResult, sizeof szResult), 3) << szResult;
  EXPECT_TRUE(std::filesystem::is_empty(OzmTest::WorkFolder() + "/cache")) << "the test file is deleted";
}

TEST(OzmFileSystemDispatch, ThreadsShareTheFileLayer)
{
  const std::string sRoot = OzmTest::MakeTempFolder("threads");
  std::vector<std::thread> lThreads;
  for (int t = 0; t < 4; ++t)
    lThreads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        const std::string sPath = sRoot + "/t" + std::to_string(t) + "_" + std::to_string(i % 5) + ".dat";
        OzmFile_c oFile(sPath.c_str(), OzmFile_c::eModeWrite);
        EXPECT_EQ(oFile.Write(sPath.c_str(), (int64_t)sPath.size()), (int64_t)sPath.size());
        oFile.Close();
        int nCount = 0;
        OzmFileSystem_ForEachFile(
            sRoot.c_str(), ".dat", [](const char *, void *, void *p) { ++*(int *)p; }, nullptr, &nCount,
            false);
        EXPECT_GE(nCount, 1);
        if (i % 3 == 0) {
          EXPECT_TRUE(OzmFileSystem_Delete(sPath.c_str()));
        }
      }
    });
  for (std::thread &oThread : lThreads)
    oThread.join();
  EXPECT_EQ(OzmFile_c::GetOpenCount(), 0);
}
