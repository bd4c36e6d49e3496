#include "OzmFileSystemTable.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "2_Misc/OzmFileInterface.h"
#include "common/OzmTestSupport.h"

namespace {

enum Op_e
{
  ePut,     // szPath gets szText (create, truncate, write, release)
  eOpen,    // szPath with nArg flags becomes the current file; nExpect 1 open, 0 not
  eClose,   // closes and releases the current file
  eRead,    // nArg bytes: nExpect is the result, szText the bytes when it is positive
  eReadEnd, // nArg bytes at the end: 0 or less
  eWrite,   // szText: nExpect is the result
  eSeek,    // nArg offset from anchor nArg2: nExpect is the position
  eSize,    // nExpect
  eContent, // szPath holds szText (null: cannot be opened)
  eExists,  // nExpect 1/0
  eIsFolder,
  eDelete,
  eRename, // szPath to szText: nExpect 0/-1
  eCreateFolder,
  eRemoveFolder,
  eWalk,     // folder szPath, suffix szSuffix, recursive nArg: szText lists the paths, folders end with '/'
  eWalkFlat, // as eWalk, not recursive; skipped where walks always report every depth
};

struct Step_s
{
  Op_e eOp;
  const char *szPath;
  const char *szText;
  int64_t nArg;
  int64_t nArg2;
  int64_t nExpect;
  const char *szSuffix = nullptr;
};

const Step_s s_lSteps[] = {
    {ePut, "a.txt", "Hello world", 0, 0, 0},
    // Opening missing files: nothing is created without the create flag.
    {eOpen, "missing.txt", nullptr, 0x41, 0, 0},
    {eOpen, "missing.txt", nullptr, 0x44, 0, 0},
    {eOpen, "missing.txt", nullptr, 0x42, 0, 0},
    {eOpen, "missing.txt", nullptr, 0x64, 0, 0},
    {eExists, "missing.txt", nullptr, 0, 0, 0},
    // Reading, seeking with the three anchors.
    {eOpen, "a.txt", nullptr, 0x41, 0, 1},
    {eRead, nullptr, "Hello", 5, 0, 5},
    {eSeek, nullptr, nullptr, 6, eOzmFileSeek_Begin, 6},
    {eRead, nullptr, "world", 5, 0, 5},
    {eReadEnd, nullptr, nullptr, 4, 0, 0},
    {eWrite, nullptr, "x", 0, 0, -1},
    {eSeek, nullptr, nullptr, -5, eOzmFileSeek_End, 6},
    {eSeek, nullptr, nullptr, -2, eOzmFileSeek_Current, 4},
    {eRead, nullptr, "o w", 3, 0, 3},
    {eSeek, nullptr, nullptr, 0, eOzmFileSeek_End, 11},
    {eSize, nullptr, nullptr, 0, 0, 11},
    {eClose, nullptr, nullptr, 0, 0, 0},
    {eContent, "a.txt", "Hello world", 0, 0, 0},
    // Append starts at the end.
    {eOpen, "a.txt", nullptr, 0x5C, 0, 1},
    {eSeek, nullptr, nullptr, 0, eOzmFileSeek_Current, 11},
    {eWrite, nullptr, "!", 0, 0, 1},
    {eSize, nullptr, nullptr, 0, 0, 12},
    {eClose, nullptr, nullptr, 0, 0, 0},
    {eContent, "a.txt", "Hello world!", 0, 0, 0},
    // Read/write: starts at 0, overwrites in place, grows at the end.
    {eOpen, "a.txt", nullptr, 0x54, 0, 1},
    {eSeek, nullptr, nullptr, 0, eOzmFileSeek_Current, 0},
    {eWrite, nullptr, "J", 0, 0, 1},
    {eSeek, nullptr, nullptr, 0, eOzmFileSeek_End, 12},
    {eWrite, nullptr, "?", 0, 0, 1},
    {eSize, nullptr, nullptr, 0, 0, 13},
    {eSeek, nullptr, nullptr, 0, eOzmFileSeek_Begin, 0},
    {eRead, nullptr, "Jello world!?", 13, 0, 13},
    {eClose, nullptr, nullptr, 0, 0, 0},
    // Truncate empties; create makes new files.
    {eOpen, "a.txt", nullptr, 0x74, 0, 1},
    {eSize, nullptr, nullptr, 0, 0, 0},
    {eWrite, nullptr, "new", 0, 0, 3},
    {eClose, nullptr, nullptr, 0, 0, 0},
    {eContent, "a.txt", "new", 0, 0, 0},
    {eOpen, "b.txt", nullptr, 0x72, 0, 1},
    {eWrite, nullptr, "bee", 0, 0, 3},
    {eClose, nullptr, nullptr, 0, 0, 0},
    {eOpen, "c.txt", nullptr, 0x54, 0, 1},
    {eSize, nullptr, nullptr, 0, 0, 0},
    {eWrite, nullptr, "sea", 0, 0, 3},
    {eClose, nullptr, nullptr, 0, 0, 0},
    {eContent, "b.txt", "bee", 0, 0, 0},
    {eContent, "c.txt", "sea", 0, 0, 0},
    {eExists, "a.txt", nullptr, 0, 0, 1},
    {eExists, "nothing", nullptr, 0, 0, 0},
    // Rename: moves, replaces a target, fails for a missing source.
    {eRename, "a.txt", "d.txt", 0, 0, 0},
    {eExists, "a.txt", nullptr, 0, 0, 0},
    {eContent, "d.txt", "new", 0, 0, 0},
    {eRename, "b.txt", "d.txt", 0, 0, 0},
    {eContent, "d.txt", "bee", 0, 0, 0},
    {eExists, "b.txt", nullptr, 0, 0, 0},
    {eRename, "missing.txt", "e.txt", 0, 0, -1},
    {eExists, "e.txt", nullptr, 0, 0, 0},
    // Delete.
    {eDelete, "d.txt", nullptr, 0, 0, 1},
    {eDelete, "d.txt", nullptr, 0, 0, 0},
    {eContent, "d.txt", nullptr, 0, 0, 0},
    // Folders, also named with backslashes.
    {eCreateFolder, "sub", nullptr, 0, 0, 1},
    {eIsFolder, "sub", nullptr, 0, 0, 1},
    {eIsFolder, "c.txt", nullptr, 0, 0, 0},
    {eIsFolder, "nothing", nullptr, 0, 0, 0},
    {eCreateFolder, "sub\\deeper", nullptr, 0, 0, 1},
    {eIsFolder, "sub/deeper", nullptr, 0, 0, 1},
    {ePut, "sub/x.dat", "1", 0, 0, 0},
    {ePut, "sub\\deeper\\y.DAT", "2", 0, 0, 0},
    {ePut, "sub/z.txt", "3", 0, 0, 0},
    {eContent, "sub/deeper/y.DAT", "2", 0, 0, 0},
    // Walks: suffixes ignore case; recursion goes into sub-folders.
    {eWalk, "sub", "sub/deeper/,sub/deeper/y.DAT,sub/x.dat", 1, 0, 0, ".dat"},
    {eWalk, "sub", "sub/deeper/,sub/deeper/y.DAT,sub/x.dat,sub/z.txt", 1, 0, 0, ""},
    {eWalkFlat, "sub", "sub/deeper/,sub/x.dat", 0, 0, 0, ".DAT"},
    {eWalkFlat, "sub", "sub/deeper/,sub/x.dat,sub/z.txt", 0, 0, 0, ""},
    // Removing folders.
    {eDelete, "sub/deeper/y.DAT", nullptr, 0, 0, 1},
    {eRemoveFolder, "sub/deeper", nullptr, 0, 0, 1},
    {eIsFolder, "sub/deeper", nullptr, 0, 0, 0},
    {eRemoveFolder, "missing", nullptr, 0, 0, 0},
};

struct WalkLog_s
{
  std::string sRoot;
  std::vector<std::string> lPaths;

  void Add(const char *szPath, bool isFolder)
  {
    std::string sPath = szPath;
    if (sPath.compare(0, sRoot.size(), sRoot) == 0) sPath.erase(0, sRoot.size());
    lPaths.push_back(isFolder ? sPath + "/" : sPath);
  }
};

void WalkFile(const char *szPath, void *, void *pUserData)
{
  static_cast<WalkLog_s *>(pUserData)->Add(szPath, false);
}

void WalkFolder(const char *szPath, const char *, void *, void *pUserData)
{
  static_cast<WalkLog_s *>(pUserData)->Add(szPath, true);
}

} // namespace

TEST_P(OzmFileSystemTable, RunsTheFileOperationTable)
{
  const OzmFileSystemRoot_s &oRoot = GetParam();
  const std::string sRoot = oRoot.pfnMakeRoot() + "/";
  const uint32_t uX = oRoot.uExtraFlags;
  auto Path = [&](const char *szPath) { return sRoot + szPath; };

  OzmFileInterface_c *pFile = nullptr;
  auto Drop = [&]() {
    if (pFile) pFile->Release();
    pFile = nullptr;
  };
  auto Content = [&](const char *szPath, std::string &sContent) {
    OzmFileInterface_c *pReader = OzmFileSystem_Open(Path(szPath).c_str(), 0x41 | uX, 1);
    bool isOpen = pReader && pReader->IsOpen();
    if (isOpen) {
      sContent.assign((size_t)pReader->GetSize(), '\0');
      isOpen = pReader->Read(sContent.data(), (int64_t)sContent.size()) == (int64_t)sContent.size();
    }
    if (pReader) pReader->Release();
    return isOpen;
  };

  int nStep = 0;
  for (const Step_s &s : s_lSteps) {
    SCOPED_TRACE("step " + std::to_string(nStep++) + (s.szPath ? std::string(" ") + s.szPath : ""));
    switch (s.eOp) {
    case ePut: {
      OzmFileInterface_c *pWriter = OzmFileSystem_Open(Path(s.szPath).c_str(), 0x74 | uX, 3);
      ASSERT_TRUE(pWriter && pWriter->IsOpen());
      const int64_t nLength = (int64_t)strlen(s.szText);
      EXPECT_EQ(pWriter->Write(s.szText, nLength), nLength);
      pWriter->Release();
      break;
    }
    case eOpen:
      Drop();
      pFile = OzmFileSystem_Open(Path(s.szPath).c_str(), (uint32_t)s.nArg | uX, 3);
      EXPECT_EQ(pFile && pFile->IsOpen(), s.nExpect == 1);
      if (s.nExpect == 0) Drop();
      break;
    case eClose:
      ASSERT_NE(pFile, nullptr);
      pFile->Close();
      Drop();
      break;
    case eRead: {
      ASSERT_NE(pFile, nullptr);
      std::string sBuffer((size_t)s.nArg, '\0');
      ASSERT_EQ(pFile->Read(sBuffer.data(), s.nArg), s.nExpect);
      if (s.nExpect > 0) {
        EXPECT_EQ(sBuffer.substr(0, (size_t)s.nExpect), s.szText);
      }
      break;
    }
    case eReadEnd: {
      ASSERT_NE(pFile, nullptr);
      char lBuffer[64];
      EXPECT_LE(pFile->Read(lBuffer, s.nArg), 0);
      break;
    }
    case eWrite:
      ASSERT_NE(pFile, nullptr);
      EXPECT_EQ(pFile->Write(s.szText, (int64_t)strlen(s.szText)), s.nExpect);
      break;
    case eSeek:
      ASSERT_NE(pFile, nullptr);
      EXPECT_EQ(pFile->Seek(s.nArg, (int32_t)s.nArg2), s.nExpect);
      break;
    case eSize:
      ASSERT_NE(pFile, nullptr);
      EXPECT_EQ(pFile->GetSize(), s.nExpect);
      break;
    case eContent: {
      std::string sContent;
      const bool isOpen = Content(s.szPath, sContent);
      EXPECT_EQ(isOpen, s.szText != nullptr);
      if (isOpen && s.szText) {
        EXPECT_EQ(sContent, s.szText);
      }
      break;
    }
    case eExists:
      EXPECT_EQ(OzmFileSystem_Exists(Path(s.szPath).c_str()), s.nExpect == 1);
      break;
    case eIsFolder:
      EXPECT_EQ(OzmFileSystem_IsFolder(Path(s.szPath).c_str()), s.nExpect == 1);
      break;
    case eDelete:
      EXPECT_EQ(OzmFileSystem_Delete(Path(s.szPath).c_str()), s.nExpect == 1);
      break;
    case eRename:
      EXPECT_EQ(OzmFileSystem_Rename(Path(s.szPath).c_str(), Path(s.szText).c_str()), s.nExpect);
      break;
    case eCreateFolder:
      EXPECT_EQ(OzmFileSystem_CreateFolder(Path(s.szPath).c_str()), s.nExpect == 1);
      break;
    case eRemoveFolder:
      EXPECT_EQ(OzmFileSystem_RemoveFolder(Path(s.szPath).c_str()), s.nExpect == 1);
      break;
    case eWalk:
    case eWalkFlat: {
      if (s.eOp == eWalkFlat && oRoot.isWalkAlwaysDeep) break;
      WalkLog_s oLog{sRoot, {}};
      OzmFileSystem_ForEachFile(Path(s.szPath).c_str(), s.szSuffix, WalkFile, WalkFolder, &oLog, s.nArg != 0);
      std::sort(oLog.lPaths.begin(), oLog.lPaths.end());
      std::string sList;
      for (const std::string &sPath : oLog.lPaths)
        sList += (sList.empty() ? "" : ",") + sPath;
      EXPECT_EQ(sList, s.szText);
      break;
    }
    }
  }
  Drop();
}

namespace {

std::string MakeFolderRoot()
{
  return OzmTest::MakeTempFolder("fs-table");
}

} // namespace

// Without a cached file system the cached flag is served directly.
INSTANTIATE_TEST_SUITE_P(Disk, OzmFileSystemTable,
                         testing::Values(OzmFileSystemRoot_s{"Direct", MakeFolderRoot, 0, false},
                                         OzmFileSystemRoot_s{"CachedFlag", MakeFolderRoot, 0x100, false}),
                         OzmFileSystemRootName);
