#include "2_Misc/OzmFileInterface.h"

#include <cstdio>
#include <cstring>

#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmFileSystem.h"
#include "2_Misc/OzmFileSystemAR.h"
#include "2_Misc/OzmFileSystemCache.h"
#include "2_OzmVFS/OzmMutex.h"

#define OZMFILEINTERFACE_SRC "2_Misc\\OzmFileInterface"

OzmMutex &OzmFileSystem_GetMutex()
{
  // Never destroyed: files may still be given back while the process ends.
  static OzmMutex *s_pMutex = new OzmMutex("OzmFileSystem");
  return *s_pMutex;
}

void OzmFileInterface_c::Release()
{
  OzmScopedLock oLock(OzmFileSystem_GetMutex(), OZMFILEINTERFACE_SRC, __LINE__);
  pFileSystem->Release(this);
}

namespace {

// A path as the file systems receive it: normalised, with room for 259 characters.
struct EntryPath_s
{
  explicit EntryPath_s(const char *szSource) : isValid(OzmFile_NormalizePath(sz, szSource, sizeof sz)) {}
  char sz[kOzmFile_PathRoom];
  bool isValid;
};

} // namespace

#define OZM_LOCK_FILESYSTEM() OzmScopedLock oLock(OzmFileSystem_GetMutex(), OZMFILEINTERFACE_SRC, __LINE__)

OzmFileInterface_c *OzmFileSystem_Open(const char *szPath, uint32_t uFlags, uint32_t uBits)
{
  EntryPath_s oPath(szPath);
  if (!oPath.isValid) return nullptr;
  OZM_LOCK_FILESYSTEM();
  return OzmFileSystem_c::GetGlobal()->Open(oPath.sz, uFlags, uBits);
}

OzmFileInterface_c *OzmFileSystem_GetFile(const char *szPath)
{
  EntryPath_s oPath(szPath);
  if (!oPath.isValid) return nullptr;
  OZM_LOCK_FILESYSTEM();
  return OzmFileSystem_c::GetGlobal()->GetFile(oPath.sz);
}

bool OzmFileSystem_SetPermissions(const char *szPath, uint32_t uBits)
{
  EntryPath_s oPath(szPath);
  if (!oPath.isValid) return false;
  OZM_LOCK_FILESYSTEM();
  return OzmFileSystem_c::GetGlobal()->SetPermissions(oPath.sz, uBits);
}

bool OzmFileSystem_Exists(const char *szPath)
{
  EntryPath_s oPath(szPath);
  if (!oPath.isValid) return false;
  OZM_LOCK_FILESYSTEM();
  return OzmFileSystem_c::GetGlobal()->Exists(oPath.sz);
}

bool OzmFileSystem_Delete(const char *szPath)
{
  EntryPath_s oPath(szPath);
  if (!oPath.isValid) return false;
  OZM_LOCK_FILESYSTEM();
  return OzmFileSystem_c::GetGlobal()->Delete(oPath.sz);
}

int32_t OzmFileSystem_Rename(const char *szOldPath, const char *szNewPath)
{
  EntryPath_s oOld(szOldPath), oNew(szNewPath);
  if (!oOld.isValid || !oNew.isValid) return -1;
  OZM_LOCK_FILESYSTEM();
  return OzmFileSystem_c::GetGlobal()->Rename(oOld.sz, oNew.sz);
}

bool OzmFileSystem_CreateFolder(const char *szPath)
{
  EntryPath_s oPath(szPath);
  if (!oPath.isValid) return false;
  OZM_LOCK_FILESYSTEM();
  return OzmFileSystem_c::GetGlobal()->CreateFolder(oPath.sz);
}

bool OzmFileSystem_RemoveFolder(const char *szPath)
{
  EntryPath_s oPath(szPath);
  if (!oPath.isValid) return false;
  OZM_LOCK_FILESYSTEM();
  return OzmFileSystem_c::GetGlobal()->RemoveFolder(oPath.sz);
}

bool OzmFileSystem_IsFolder(const char *szPath)
{
  EntryPath_s oPath(szPath);
  if (!oPath.isValid) return false;
  OZM_LOCK_FILESYSTEM();
  return OzmFileSystem_c::GetGlobal()->IsFolder(oPath.sz);
}

bool OzmFileSystem_Flush()
{
  OZM_LOCK_FILESYSTEM();
  return OzmFileSystem_c::GetGlobal()->Flush();
}

void OzmFileSystem_ForEachFile(const char *szFolder, const char *szSuffix, OzmFileSystem_FileCB_t pfnFile,
                               OzmFileSystem_FolderCB_t pfnFolder, void *pUserData, bool isRecursive)
{
  EntryPath_s oPath(szFolder);
  if (!oPath.isValid) return;
  OZM_LOCK_FILESYSTEM();
  OzmFileSystem_c::GetGlobal()->ForEachFile(oPath.sz, szSuffix, pfnFile, pfnFolder, pUserData, isRecursive);
}

void OzmFileSystem_Init()
{
  OzmFileSystemAR_Init();
  OzmFileSystemCache_Init();
}

void OzmFileSystem_DeInit()
{
  OZM_LOCK_FILESYSTEM();
  OzmFileSystem_c::GetGlobal()->ShutDown();
}

// Self test ----------------------------------------------------------------------------------------------

namespace {

void AppendFailure(char *pResult, int64_t nResultCapacity, const char *szMessage, int nLine)
{
  if (!pResult || nResultCapacity <= 0) return;
  int64_t nUsed = (int64_t)strnlen(pResult, nResultCapacity - 1);
  snprintf(pResult + nUsed, nResultCapacity - nUsed, "%s (%s:%d)", szMessage, OZMFILEINTERFACE_SRC, nLine);
}

// Gives the file objects back however the check ends.
struct CheckFiles_s
{
  ~CheckFiles_s()
  {
    for (OzmFileInterface_c *pFile : lpFiles)
      if (pFile) pFile->Release();
  }
  OzmFileInterface_c *lpFiles[2] = {nullptr, nullptr};
};

} // namespace

#define OZM_FILE_CHECK(cond, text)                                                                           \
  do {                                                                                                       \
    if (!(cond)) {                                                                                           \
      AppendFailure(pResult, nResultCapacity, text, __LINE__);                                               \
      return 2;                                                                                              \
    }                                                                                                        \
  } while (0)

int32_t OzmFileSystem_RunFileCheck(const char *szPath, uint32_t uExtraFlags, char *pResult,
                                   int64_t nResultCapacity)
{
  CheckFiles_s oFiles;
  OzmFileInterface_c *&pFile = oFiles.lpFiles[0];
  OzmFileInterface_c *&pSecond = oFiles.lpFiles[1];
  char lBuffer[32];
  const uint32_t uX = uExtraFlags;

  OzmFileSystem_Delete(szPath);
  pFile = OzmFileSystem_Open(szPath, 0x41 | uX, 1);
  OZM_FILE_CHECK(!pFile || !pFile->IsOpen(), "Opening non-existing file for read should fail");
  if (pFile) pFile->Release();

  pFile = OzmFileSystem_Open(szPath, 0x72 | uX, 2);
  OZM_FILE_CHECK(pFile && pFile->IsOpen(), "Opening non-existing file for write failed");
  pFile->Close();
  OZM_FILE_CHECK(pFile->Open(0x41 | uX, 1), "Opening existing file for read failed");

  OZM_FILE_CHECK(pFile->Read(lBuffer, 10) <= 0, "Reading bytes from empty file should return <= 0");
  OZM_FILE_CHECK(pFile->Write("0123456789", 10) == -1,
                 "Writing bytes to empty read-only file should return -1");

  pFile->Close();
  OZM_FILE_CHECK(pFile->Open(0x54 | uX, 3), "Open file for read/write failed");
  OZM_FILE_CHECK(pFile->Write("Apples are green", 16) == 16, "Should write all bytes");
  OZM_FILE_CHECK(pFile->Seek(0, eOzmFileSeek_Begin) == 0, "Seek to beginning of file failed");
  OZM_FILE_CHECK(pFile->Read(lBuffer, 16) == 16, "Should read all bytes");
  OZM_FILE_CHECK(memcmp(lBuffer, "Apples are green", 16) == 0, "Read bytes should be same as written bytes");

  OZM_FILE_CHECK(pFile->Seek(11, eOzmFileSeek_Begin) == 11, "Seek to valid offset from beginning failed");
  OZM_FILE_CHECK(pFile->Write("red", 3) == 3,
                 "Number of bytes written should equal number of bytes desired written");
  pFile->Seek(0, eOzmFileSeek_Begin);
  OZM_FILE_CHECK(pFile->Read(lBuffer, 16) == 16, "Read bytes should succeed");
  OZM_FILE_CHECK(memcmp(lBuffer, "Apples are reden", 16) == 0,
                 "Read bytes should be same as newly written bytes");

  pFile->Close();
  pFile->Release();
  pFile = OzmFileSystem_Open(szPath, 0x54 | uX, 3);
  OZM_FILE_CHECK(pFile && pFile->IsOpen(), "Open file for read/write failed");
  pFile->Close();
  OZM_FILE_CHECK(pFile->Open(0x41 | uX, 1), "Open file for read failed");
  pSecond = OzmFileSystem_Open(szPath, 0x41 | uX, 1);
  OZM_FILE_CHECK(pSecond && pSecond->IsOpen(), "Open file for concurrent read failed");

  OZM_FILE_CHECK(pFile->Seek(5, eOzmFileSeek_Begin) == 5, "Seek failed");
  OZM_FILE_CHECK(pFile->Read(lBuffer, 5) == 5, "Read failed");
  OZM_FILE_CHECK(memcmp(lBuffer, "s are", 5) == 0, "Read contents incorrect");
  OZM_FILE_CHECK(pSecond->Seek(8, eOzmFileSeek_Begin) == 8, "Seek failed");
  OZM_FILE_CHECK(pSecond->Read(lBuffer, 3) == 3, "Read failed");
  OZM_FILE_CHECK(memcmp(lBuffer, "re ", 3) == 0, "Read contents incorrect");
  pFile->Close();
  OZM_FILE_CHECK(pSecond->Seek(2, eOzmFileSeek_Begin) == 2, "Seek failed");
  OZM_FILE_CHECK(pSecond->Read(lBuffer, 5) == 5, "Read failed");
  OZM_FILE_CHECK(memcmp(lBuffer, "ples ", 5) == 0, "Read contents incorrect");

  pSecond->Close();
  pSecond->Release();
  pSecond = nullptr;
  pFile->Release();
  pFile = nullptr;
  OzmFileSystem_Delete(szPath);
  return 3;
}

namespace {

// "<cache folder>/<name>"; false when the cache folder is not set or the path does not fit.
bool CachePath(char *szPath, size_t nSize, const char *szName)
{
  char szFolder[kOzmFile_PathRoom + 1];
  OzmFile_GetCacheFolder(szFolder, sizeof szFolder);
  int nLength = snprintf(szPath, nSize, "%s/%s", szFolder, szName);
  return szFolder[0] && nLength > 0 && (size_t)nLength < nSize;
}

} // namespace

int32_t OzmFileSystem_RunDirectUnitTest(char *pResult, int64_t nResultCapacity)
{
  char szPath[kOzmFile_PathRoom];
  OZM_FILE_CHECK(CachePath(szPath, sizeof szPath, "file1.data"), "No cache folder");
  return OzmFileSystem_RunFileCheck(szPath, 0, pResult, nResultCapacity);
}

int32_t OzmFileSystem_RunCacheUnitTest(char *pResult, int64_t nResultCapacity)
{
  char szPath[kOzmFile_PathRoom];
  OZM_FILE_CHECK(CachePath(szPath, sizeof szPath, "file1.data"), "No cache folder");
  int32_t nResult = OzmFileSystem_RunFileCheck(szPath, eOzmFile_Cached, pResult, nResultCapacity);
  OzmScopedLock oLock(OzmFileSystem_GetMutex(), OZMFILEINTERFACE_SRC, __LINE__);
  if (OzmFileSystemInterface_c *pCache = OzmFileSystem_c::GetGlobal()->GetCacheFileSystem()) pCache->Flush();
  return nResult;
}

int32_t OzmFileSystem_RunARUnitTest(char *pResult, int64_t nResultCapacity)
{
  char szArchive[kOzmFile_PathRoom], szPath[kOzmFile_PathRoom];
  OZM_FILE_CHECK(CachePath(szArchive, sizeof szArchive, "test.oar"), "No cache folder");
  int nLength = snprintf(szPath, sizeof szPath, "%s/file1.data", szArchive);
  OZM_FILE_CHECK(nLength > 0 && (size_t)nLength < sizeof szPath, "Path too long");
  int32_t nResult = OzmFileSystem_RunFileCheck(szPath, 0, pResult, nResultCapacity);
  OzmFileSystem_Delete(szArchive);
  return nResult;
}
