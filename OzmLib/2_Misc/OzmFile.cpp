#include "2_Misc/OzmFile.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmAlias.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmRegExp.h"
#include "2_OzmVFS/OzmMutex.h"
#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"

#define OZMFILE_SRC "2_Misc\\OzmFile"

namespace {

const size_t kFolderSize = 261; // 260 characters and the terminator

struct NativeHome_s
{
  char szNative[kFolderSize]; // the library's folder as found
  char szHome[kFolderSize];   // the same with a build-output folder collapsed
};

struct Home_s
{
  char szHome[kFolderSize];
  char szNative[kFolderSize]; // start of the support-folder search; empty when KAVRA3_HOME gave the home
};

void ToForwardSlashes(char *szPath)
{
  for (char *p = szPath; *p; ++p)
    if (*p == '\\') *p = '/';
}

// Reads a folder variable. A value that does not fit is refused: cut, it would name another folder.
bool ReadFolderVariable(const char *szName, char *szFolder)
{
  szFolder[0] = 0;
  const char *szValue = getenv(szName);
  if (!szValue || !*szValue) return false;
  if (strlen(szValue) >= kFolderSize) {
    OzmLog_c::Message(5, "OzmFile", "%s is longer than 260 characters and is ignored\n", szName);
    return false;
  }
  strcpy(szFolder, szValue);
  ToForwardSlashes(szFolder);
  return true;
}

bool IsFolder(const char *szPath)
{
  struct stat oStat;
  return stat(szPath, &oStat) == 0 && S_ISDIR(oStat.st_mode);
}

// Creates the folder and any missing parents (private to the user, as application data should be).
bool MakeFolderPath(const char *szFolder)
{
  if (IsFolder(szFolder)) return true;
  char szPath[kFolderSize];
  snprintf(szPath, sizeof szPath, "%s", szFolder);
  for (char *p = szPath + 1; *p; ++p) {
    if (*p != '/') continue;
    *p = 0;
    mkdir(szPath, 0700);
    *p = '/';
  }
  mkdir(szPath, 0700);
  return IsFolder(szPath);
}

// The user's application-data folder: $XDG_DATA_HOME (only when absolute), else ~/.local/share.
bool GetAppDataFolder(char *szFolder)
{
  const char *szData = getenv("XDG_DATA_HOME");
  int nLength = -1;
  if (szData && szData[0] == '/') {
    nLength = snprintf(szFolder, kFolderSize, "%s", szData);
  } else {
    const char *szHome = getenv("HOME");
    if (!szHome || !*szHome) return false;
    nLength = snprintf(szFolder, kFolderSize, "%s/.local/share", szHome);
  }
  return nLength > 0 && (size_t)nLength < kFolderSize;
}

// Full path of the object that holds this code: the engine library, or the program it is linked into.
bool GetEngineBinaryPath(char *szPath)
{
  Dl_info oInfo;
  link_map *pMap = nullptr;
  if (dladdr1((void *)&OzmFile_GetOzmHomeNative, &oInfo, (void **)&pMap, RTLD_DL_LINKMAP) && pMap &&
      pMap->l_name && pMap->l_name[0] && realpath(pMap->l_name, szPath))
    return true;
  // The main program has no name in the link map.
  ssize_t nLength = readlink("/proc/self/exe", szPath, PATH_MAX - 1);
  if (nLength <= 0) return false;
  szPath[nLength] = 0;
  return true;
}

NativeHome_s FindNativeHome()
{
  NativeHome_s oResult;
  char szPath[PATH_MAX];
  char *pSlash = nullptr;
  if (GetEngineBinaryPath(szPath)) {
    ToForwardSlashes(szPath);
    pSlash = strrchr(szPath, '/');
  }
  if (!pSlash || (size_t)(pSlash - szPath) >= kFolderSize) {
    OzmLog_c::Message(5, "OzmFile", "The engine's folder is unknown or too long; using the current folder\n");
    strcpy(oResult.szNative, ".");
  } else {
    *pSlash = 0;
    strcpy(oResult.szNative, szPath);
  }
  strcpy(oResult.szHome, oResult.szNative);
  OzmFile_CollapseBuildFolder(oResult.szHome);
  return oResult;
}

const NativeHome_s &TheNativeHome()
{
  static const NativeHome_s s_oNative = FindNativeHome();
  return s_oNative;
}

Home_s FindHome()
{
  Home_s oResult;
  oResult.szNative[0] = 0;
  if (!ReadFolderVariable("KAVRA3_HOME", oResult.szHome)) {
    strcpy(oResult.szHome, OzmFile_GetOzmHomeNative());
    strcpy(oResult.szNative, TheNativeHome().szNative);
  }
  return oResult;
}

const Home_s &TheHome()
{
  static const Home_s s_oHome = FindHome();
  return s_oHome;
}

struct Work_s
{
  char szWork[kFolderSize];
};

Work_s FindWorkFolder()
{
  Work_s oResult;
  if (!ReadFolderVariable("KAVRA3_WORK", oResult.szWork)) {
    strcpy(oResult.szWork, OzmFile_GetOzmHome());
    char szAppData[kFolderSize], szFolder[kFolderSize];
    if (GetAppDataFolder(szAppData)) {
      int nLength = snprintf(szFolder, sizeof szFolder, "%s/Ozm", szAppData);
      ToForwardSlashes(szFolder);
      if (nLength > 0 && (size_t)nLength < sizeof szFolder && MakeFolderPath(szFolder))
        strcpy(oResult.szWork, szFolder);
    }
  }
  ToForwardSlashes(oResult.szWork);
  OzmDebug_SetErrorFileFolder(oResult.szWork);
  return oResult;
}

} // namespace

char *OzmEnv_GetVariable(const char *szName, char *pBuffer, size_t nSize)
{
  if (!pBuffer || !nSize) return pBuffer;
  const char *szValue = szName ? getenv(szName) : nullptr;
  if (!szValue) {
    pBuffer[0] = 0;
    return pBuffer;
  }
  size_t nLength = strlen(szValue);
  if (nLength < nSize) memcpy(pBuffer, szValue, nLength + 1);
  return pBuffer;
}

void OzmEnv_SetVariable(const char *szName, const char *szValue)
{
  if (!szName || !*szName) return;
  if (szValue)
    setenv(szName, szValue, 1);
  else
    unsetenv(szName);
}

const char *OzmFile_GetOzmHome()
{
  return TheHome().szHome;
}

const char *OzmFile_GetOzmHomeNative()
{
  return TheNativeHome().szHome;
}

const char *OzmFile_GetWorkFolder()
{
  static const Work_s s_oWork = FindWorkFolder();
  return s_oWork.szWork;
}

bool OzmFile_IsAbsolutePath(const char *szPath)
{
  return szPath && (szPath[0] == '/' || szPath[0] == '\\' || strchr(szPath, ':'));
}

void OzmFile_CollapseBuildFolder(char *szFolder)
{
  static const char *const s_lszPlatforms[] = {"/x64/", "/x86/"};
  static const char *const s_lszBuilds[] = {"debug", "release"};
  for (char *p = szFolder; (p = strchr(p, '/')) != nullptr;) {
    bool isPlatform = false;
    for (const char *szPlatform : s_lszPlatforms)
      isPlatform = isPlatform || strncasecmp(p, szPlatform, 5) == 0;
    if (!isPlatform) {
      ++p;
      continue;
    }
    char *pBuild = p + 5;
    size_t nBuild = 0;
    for (const char *szBuild : s_lszBuilds) {
      size_t n = strlen(szBuild);
      if (strncasecmp(pBuild, szBuild, n) == 0 && (pBuild[n] == '/' || pBuild[n] == 0)) nBuild = n;
    }
    if (nBuild) memmove(p + 4, pBuild + nBuild, strlen(pBuild + nBuild) + 1); // drop "/<build>"
    p += 4;
  }
}

// Paths -----------------------------------------------------------------------------------------------

namespace {

// The expansion works in a buffer far larger than any path may be, so that a path that grows past the
// limit is seen and refused instead of coming back shortened.
const int32_t kExpansionBufferSize = 4096;

} // namespace

bool OzmFile_SplitPath(OzmString_c &rFolder, OzmString_c &rName, const char *szPath)
{
  // A copy first: the path may be the text of one of the results.
  OzmString_c oPath(szPath);
  oPath.ConvertBackslashes();
  const char *pPath = oPath.GetNonNullBuffer();
  int nEnd = (int)oPath.GetSize();
  while (nEnd > 0 && pPath[nEnd - 1] == '/')
    --nEnd;
  int nSlash = nEnd - 1;
  while (nSlash >= 0 && pPath[nSlash] != '/')
    --nSlash;
  if (nSlash > 0)
    rFolder.Assign(pPath, nSlash);
  else
    rFolder.Clear();
  if (nEnd - nSlash - 1 > 0)
    rName.Assign(pPath + nSlash + 1, nEnd - nSlash - 1);
  else
    rName.Clear();
  return !rName.IsEmpty();
}

bool OzmFile_NormalizePath(char *szDestination, const char *szSource, size_t nSize)
{
  if (!szDestination || !szSource || nSize == 0) return false;
  while (*szSource == ' ' || *szSource == '\t')
    ++szSource;
  char szWork[kExpansionBufferSize];
  size_t nLength = 0;
  if (szSource[0] == '\\' && szSource[1] == '\\') { // a network path keeps its marker
    szWork[nLength++] = '\\';
    szWork[nLength++] = '\\';
    szSource += 2;
  }
  size_t nRest = strlen(szSource);
  if (nLength + nRest >= nSize || nLength + nRest >= sizeof szWork) return false;
  for (size_t i = 0; i < nRest; ++i)
    szWork[nLength++] = szSource[i] == '\\' ? '/' : szSource[i];
  szWork[nLength] = 0;
  const bool isEmpty = nLength == 0;
  OzmAlias_ExpandPath(szWork, kExpansionBufferSize - 1);
  szWork[kExpansionBufferSize - 1] = 0;
  nLength = strlen(szWork);
  if (nLength >= nSize || (nLength == 0 && !isEmpty)) return false; // emptied: the expansion refused it
  memcpy(szDestination, szWork, nLength + 1);
  return true;
}

// Folders ---------------------------------------------------------------------------------------------

namespace {

char g_szCacheFolder[kFolderSize]; // guarded by the file-system mutex

} // namespace

bool OzmFile_SetCacheFolder(const char *szFolder)
{
  char szNew[kFolderSize], szOld[kFolderSize];
  bool isTaken = false;
  {
    OzmScopedLock oLock(OzmFileSystem_GetMutex(), OZMFILE_SRC, __LINE__);
    isTaken = szFolder && OzmFile_NormalizePath(szNew, szFolder, kOzmFile_PathRoom) &&
              OzmFileSystem_IsFolder(szNew);
    strcpy(szOld, g_szCacheFolder);
    if (isTaken) strcpy(g_szCacheFolder, szNew);
  }
  if (isTaken)
    OzmLog_c::Message(2, "OzmFile", "Cache folder set to %s\n", szNew);
  else
    OzmLog_c::Message(5, "OzmFile", "Cache folder does not exist: %s . Using old folder: %s\n",
                      szFolder ? szFolder : "", szOld);
  return isTaken;
}

void OzmFile_GetCacheFolder(char *pBuffer, size_t nSize)
{
  if (!pBuffer || nSize == 0) return;
  OzmScopedLock oLock(OzmFileSystem_GetMutex(), OZMFILE_SRC, __LINE__);
  snprintf(pBuffer, nSize < kFolderSize ? nSize : kFolderSize, "%s", g_szCacheFolder);
}

size_t OzmFile_GetTempPath(char *pBuffer, size_t nSize)
{
  if (!pBuffer || nSize == 0) return 0;
  const char *szTemp = getenv("TMPDIR");
  if (!szTemp || szTemp[0] != '/') szTemp = "/tmp/";
  size_t nLength = strlen(szTemp);
  const bool isSlashMissing = szTemp[nLength - 1] != '/';
  if (nLength + isSlashMissing >= nSize) {
    pBuffer[0] = 0;
    return 0;
  }
  memcpy(pBuffer, szTemp, nLength);
  if (isSlashMissing) pBuffer[nLength++] = '/';
  pBuffer[nLength] = 0;
  return nLength;
}

bool OzmFile_FindSupportFolder(const char *szName, char *szPath, size_t nSize, bool isWithResources)
{
  if (szPath && nSize) szPath[0] = 0;
  if (!szName || !szPath || nSize == 0) return false;
  char szStart[kFolderSize];
  strcpy(szStart, TheHome().szNative[0] ? TheHome().szNative : TheHome().szHome);
  for (;;) {
    // Candidates that do not fit are skipped: a cut path would name another folder.
    const char *const lszPrefixes[] = {isWithResources ? "kavra3_0resources/" : nullptr, ""};
    for (const char *szPrefix : lszPrefixes) {
      if (!szPrefix) continue;
      char szCandidate[kFolderSize];
      int nLength = snprintf(szCandidate, sizeof szCandidate, "%s/%s%s", szStart, szPrefix, szName);
      if (nLength < 0 || (size_t)nLength >= sizeof szCandidate || (size_t)nLength >= nSize) continue;
      if (OzmFileSystem_IsFolder(szCandidate)) {
        memcpy(szPath, szCandidate, nLength + 1);
        OzmLog_c::Message(2, "OzmFile", "Support folder found: %s\n", szPath);
        return true;
      }
    }
    char *pSlash = strrchr(szStart, '/');
    if (!pSlash) break;
    *pSlash = 0;
  }
  OzmLog_c::Message(2, "OzmFile", "No support folder found for %s\n", szName);
  return false;
}

// File primitives -------------------------------------------------------------------------------------

namespace {

const int64_t kDefaultBlockSize = 0x40000;
std::atomic<int64_t> g_nReadBlockSize{kDefaultBlockSize};
std::atomic<int64_t> g_nWriteBlockSize{kDefaultBlockSize};

int64_t PieceSize(const std::atomic<int64_t> &nBlockSize)
{
  int64_t nSize = nBlockSize.load(std::memory_order_relaxed);
  return nSize > 0 ? nSize : 0x80000000LL;
}

bool StatPath(const char *szPath, struct stat &oStat)
{
  return szPath && *szPath && stat(szPath, &oStat) == 0;
}

// Makes a rename durable: the folder that now holds the name is written through.
void SyncParentFolder(const char *szPath)
{
  char szFolder[PATH_MAX];
  int nLength = snprintf(szFolder, sizeof szFolder, "%s", szPath);
  if (nLength <= 0 || (size_t)nLength >= sizeof szFolder) return;
  char *pSlash = strrchr(szFolder, '/');
  if (!pSlash)
    strcpy(szFolder, ".");
  else if (pSlash == szFolder)
    szFolder[1] = 0;
  else
    *pSlash = 0;
  int fd = open(szFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Moves a file across file systems: a synced copy, then the original goes.
int32_t CopyAndDelete(const char *szOldPath, const char *szNewPath)
{
  struct stat oStat;
  if (!StatPath(szOldPath, oStat) || !S_ISREG(oStat.st_mode)) return -1;
  int fdIn = open(szOldPath, O_RDONLY | O_CLOEXEC);
  if (fdIn < 0) return -1;
  int fdOut = open(szNewPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, oStat.st_mode & 07777);
  if (fdOut < 0) {
    close(fdIn);
    return -1;
  }
  bool isDone = true;
  char lBuffer[65536];
  for (;;) {
    ssize_t nRead = read(fdIn, lBuffer, sizeof lBuffer);
    if (nRead < 0 && errno == EINTR) continue;
    if (nRead <= 0) {
      isDone = nRead == 0;
      break;
    }
    for (ssize_t nDone = 0; nDone < nRead && isDone;) {
      ssize_t nWritten = write(fdOut, lBuffer + nDone, nRead - nDone);
      if (nWritten < 0 && errno == EINTR) continue;
      if (nWritten <= 0)
        isDone = false;
      else
        nDone += nWritten;
    }
    if (!isDone) break;
  }
  isDone = isDone && fsync(fdOut) == 0;
  isDone = close(fdOut) == 0 && isDone;
  close(fdIn);
  if (!isDone || unlink(szOldPath) != 0) {
    if (!isDone) unlink(szNewPath);
    return -1;
  }
  SyncParentFolder(szNewPath);
  return 0;
}

// Byte order of the names, so that walks do not depend on the order of the folder on disk.
int CompareEntries(const struct dirent **ppA, const struct dirent **ppB)
{
  return strcmp((*ppA)->d_name, (*ppB)->d_name);
}

int SkipDots(const struct dirent *pEntry)
{
  const char *szName = pEntry->d_name;
  return !(szName[0] == '.' && (szName[1] == 0 || (szName[1] == '.' && szName[2] == 0)));
}

// One folder's entries, read at once: callbacks may change the folder while it is walked.
class FolderListing_c
{
public:
  explicit FolderListing_c(const char *szFolder)
  {
    m_nCount = scandir(szFolder, &m_ppEntries, SkipDots, CompareEntries);
    if (m_nCount < 0) {
      m_nCount = 0;
      m_ppEntries = nullptr;
    }
  }
  ~FolderListing_c()
  {
    for (int i = 0; i < m_nCount; ++i)
      free(m_ppEntries[i]); // scandir's own allocations
    free(m_ppEntries);
  }
  FolderListing_c(const FolderListing_c &) = delete;
  FolderListing_c &operator=(const FolderListing_c &) = delete;

  int GetCount() const { return m_nCount; }
  const char *GetName(int i) const { return m_ppEntries[i]->d_name; }

private:
  struct dirent **m_ppEntries = nullptr;
  int m_nCount = 0;
};

// The path of an entry, or false when it does not fit the path limit (such entries are not reported).
bool JoinEntryPath(char *szPath, const char *szFolder, const char *szSeparator, const char *szName)
{
  int nLength = snprintf(szPath, kFolderSize, "%s%s%s", szFolder, szSeparator, szName);
  return nLength > 0 && (size_t)nLength < kOzmFile_PathRoom;
}

// The name from its first '.' on against the mask, ASCII case ignored; '*' accepts the rest.
bool MatchesMask(const char *szName, const char *szMask)
{
  const char *pDot = strchr(szName, '.');
  if (!pDot) return false;
  for (size_t i = 0; szMask[i]; ++i) {
    if (szMask[i] == '*') return true;
    if (OzmASCII_ToLowerChar(pDot[i]) != OzmASCII_ToLowerChar(szMask[i])) return false;
    // pDot[i] == 0 fails above, as the mask's character is not 0
  }
  return true;
}

} // namespace

void OzmFile_SetBlockSizes(int64_t nReadSize, int64_t nWriteSize)
{
  g_nReadBlockSize.store(nReadSize);
  g_nWriteBlockSize.store(nWriteSize);
}

FILE *OzmFile_OpenStream(const char *szPath, uint32_t uFlags, uint32_t)
{
  if (!szPath || !*szPath) return nullptr;
  const bool isWrite = uFlags & (eOzmFile_Write | eOzmFile_ReadWrite);
  if (!isWrite && !(uFlags & eOzmFile_Read)) return nullptr;
  // Write modes open read/write ("r+"), truncating with eOzmFile_Truncate ("w+"); the file is created
  // only with eOzmFile_Create, never as a fallback of a failed update open.
  int nOpenFlags = O_CLOEXEC;
  if (isWrite) {
    nOpenFlags |= O_RDWR;
    if (uFlags & eOzmFile_Create) nOpenFlags |= O_CREAT;
    if (uFlags & eOzmFile_Truncate) nOpenFlags |= O_TRUNC;
  } else {
    nOpenFlags |= O_RDONLY;
  }
  int fd = open(szPath, nOpenFlags, 0666);
  if (fd < 0) return nullptr;
  struct stat oStat;
  if (fstat(fd, &oStat) != 0 || S_ISDIR(oStat.st_mode)) { // a folder is not a file
    close(fd);
    return nullptr;
  }
  FILE *pStream = fdopen(fd, isWrite ? "r+" : "r");
  if (!pStream) close(fd);
  return pStream;
}

int64_t OzmFile_ReadStream(FILE *pStream, void *pBuffer, int64_t nLength)
{
  if (!pStream || nLength < 0 || (!pBuffer && nLength > 0)) return -1;
  const int64_t nPiece = PieceSize(g_nReadBlockSize);
  for (int64_t nDone = 0; nDone < nLength;) {
    size_t nCount = (size_t)(nLength - nDone < nPiece ? nLength - nDone : nPiece);
    if (fread((char *)pBuffer + nDone, 1, nCount, pStream) != nCount) {
      clearerr(pStream);
      return -1;
    }
    nDone += (int64_t)nCount;
  }
  return nLength;
}

int64_t OzmFile_WriteStream(FILE *pStream, const void *pData, int64_t nLength)
{
  if (!pStream || nLength < 0 || (!pData && nLength > 0)) return -1;
  const int64_t nPiece = PieceSize(g_nWriteBlockSize);
  for (int64_t nDone = 0; nDone < nLength;) {
    size_t nCount = (size_t)(nLength - nDone < nPiece ? nLength - nDone : nPiece);
    if (fwrite((const char *)pData + nDone, 1, nCount, pStream) != nCount) {
      clearerr(pStream);
      return -1;
    }
    nDone += (int64_t)nCount;
  }
  return nLength;
}

int32_t OzmFile_DeleteFileDirect(const char *szPath)
{
  return szPath && *szPath && unlink(szPath) == 0 ? 0 : -1;
}

int32_t OzmFile_MoveFile(const char *szOldPath, const char *szNewPath)
{
  if (!szOldPath || !*szOldPath || !szNewPath || !*szNewPath) return -1;
  if (rename(szOldPath, szNewPath) == 0) {
    SyncParentFolder(szNewPath);
    return 0;
  }
  return errno == EXDEV ? CopyAndDelete(szOldPath, szNewPath) : -1;
}

int32_t OzmFile_CreateFolderDirect(const char *szPath)
{
  return szPath && *szPath && mkdir(szPath, 0777) == 0 ? 0 : -1;
}

int32_t OzmFile_RemoveFolderDirect(const char *szPath)
{
  return szPath && *szPath && rmdir(szPath) == 0 ? 0 : -1;
}

int32_t OzmFile_SetPermissionsDirect(const char *szPath, uint32_t uBits)
{
  struct stat oStat;
  if (!StatPath(szPath, oStat)) return -1;
  mode_t uMode = oStat.st_mode & 07777;
  if (uBits & eOzmFilePermission_Write)
    uMode |= S_IWUSR;
  else
    uMode &= ~(mode_t)(S_IWUSR | S_IWGRP | S_IWOTH);
  if (uBits & eOzmFilePermission_Read) uMode |= S_IRUSR;
  return chmod(szPath, uMode) == 0 ? 0 : -1;
}

bool OzmFile_IsFile(const char *szPath)
{
  struct stat oStat;
  return StatPath(szPath, oStat) && !S_ISDIR(oStat.st_mode);
}

bool OzmFile_IsFolder(const char *szPath)
{
  struct stat oStat;
  return StatPath(szPath, oStat) && S_ISDIR(oStat.st_mode);
}

bool OzmFile_IsReadOnly(const char *szPath)
{
  // The owner's write bit, not access(): the tests run as root, who may write anything.
  struct stat oStat;
  return StatPath(szPath, oStat) && !S_ISDIR(oStat.st_mode) && !(oStat.st_mode & S_IWUSR);
}

void OzmFile_ForEachFileDirect(const char *szFolder, const char *szSuffix, OzmFileSystem_FileCB_t pfnFile,
                               OzmFileSystem_FolderCB_t pfnFolder, void *pUserData, bool isRecursive)
{
  if (!szFolder || !*szFolder) return;
  if (!szSuffix) szSuffix = "";
  FolderListing_c oListing(szFolder);
  for (int i = 0; i < oListing.GetCount(); ++i) {
    char szPath[kFolderSize];
    if (!JoinEntryPath(szPath, szFolder, "/", oListing.GetName(i))) continue;
    struct stat oStat;
    if (!StatPath(szPath, oStat)) continue;
    if (S_ISDIR(oStat.st_mode)) {
      if (pfnFolder) pfnFolder(szPath, szSuffix, nullptr, pUserData);
      if (isRecursive) OzmFileSystem_ForEachFile(szPath, szSuffix, pfnFile, pfnFolder, pUserData, true);
    } else if (pfnFile && OzmASCII_EndsWithNoCase(oListing.GetName(i), szSuffix)) {
      pfnFile(szPath, nullptr, pUserData);
    }
  }
}

void OzmFile_ForEachFile(const char *szFolder, const char *szMask, OzmFile_FileCB_t pfnFile,
                         OzmFile_FolderCB_t pfnFolder, void *pUserData, bool isRecursive)
{
  if (!szFolder || !*szFolder) return;
  if (!szMask) szMask = "";
  char szBase[kFolderSize];
  size_t nLength = strlen(szFolder);
  if (nLength >= kOzmFile_PathRoom) return;
  memcpy(szBase, szFolder, nLength + 1);
  ToForwardSlashes(szBase);
  const char *szSeparator = szBase[nLength - 1] == '/' ? "" : "/";
  FolderListing_c oListing(szBase);
  for (int i = 0; i < oListing.GetCount(); ++i) {
    char szPath[kFolderSize];
    if (!JoinEntryPath(szPath, szBase, szSeparator, oListing.GetName(i))) continue;
    struct stat oStat;
    if (!StatPath(szPath, oStat)) continue;
    if (S_ISDIR(oStat.st_mode)) {
      if (pfnFolder) pfnFolder(szPath, szMask, pUserData);
      if (isRecursive) OzmFile_ForEachFile(szPath, szMask, pfnFile, pfnFolder, pUserData, true);
    } else if (pfnFile && MatchesMask(oListing.GetName(i), szMask)) {
      pfnFile(szPath, pUserData);
    }
  }
}

namespace {

struct PathListing_s
{
  OzmGrowingList_tc<OzmString_c> *pList;
  const char *szPattern; // empty: every path
  bool isIgnoreCase;
};

void AddListedPath(const char *szPath, void *pUserData)
{
  const PathListing_s &rListing = *(const PathListing_s *)pUserData;
  int32_t nMatched = 0;
  if (*rListing.szPattern &&
      !(OzmRegExp::MatchWildcard(&nMatched, rListing.szPattern, szPath, rListing.isIgnoreCase) &&
        (size_t)nMatched == strlen(szPath)))
    return;
  rListing.pList->Append(OzmString_c(szPath));
}

void AddListedFolder(const char *szPath, const char *, void *pUserData)
{
  AddListedPath(szPath, pUserData);
}

void ListPaths(OzmGrowingList_tc<OzmString_c> &rList, const char *szFolder, const char *szPattern,
               bool isRecursive, bool isCaseSensitive, bool isFolders)
{
  rList.RemoveAll();
  PathListing_s oListing = {&rList, szPattern ? szPattern : "", !isCaseSensitive};
  OzmFile_ForEachFile(szFolder, "*", isFolders ? nullptr : AddListedPath,
                      isFolders ? AddListedFolder : nullptr, &oListing, isRecursive);
}

} // namespace

void OzmFile_ListFiles(OzmGrowingList_tc<OzmString_c> &rList, const char *szFolder, const char *szPattern,
                       bool isRecursive, bool isCaseSensitive)
{
  ListPaths(rList, szFolder, szPattern, isRecursive, isCaseSensitive, false);
}

void OzmFile_ListFolders(OzmGrowingList_tc<OzmString_c> &rList, const char *szFolder, const char *szPattern,
                         bool isRecursive, bool isCaseSensitive)
{
  ListPaths(rList, szFolder, szPattern, isRecursive, isCaseSensitive, true);
}

bool OzmFile_MakeFolders(const char *szPath)
{
  if (!szPath) return false;
  char szWork[kFolderSize];
  size_t nLength = strlen(szPath);
  if (nLength >= sizeof szWork) return false;
  memcpy(szWork, szPath, nLength + 1);
  ToForwardSlashes(szWork);
  if (OzmFile_IsFolder(szWork)) return true;
  while (nLength > 0 && szWork[nLength - 1] == '/')
    --nLength;
  if (nLength == 0 || szWork[nLength - 1] == ':') return false;

  // Climb to the deepest folder that exists (or the root, a relative start, a drive), remembering where
  // each missing level ends.
  size_t lEnds[kFolderSize];
  int nEnds = 0;
  for (size_t nEnd = nLength;;) {
    lEnds[nEnds++] = nEnd;
    size_t nStart = nEnd;
    while (nStart > 0 && szWork[nStart - 1] != '/')
      --nStart;
    if (nStart == 0) break; // a relative first level
    size_t nParent = nStart - 1;
    while (nParent > 0 && szWork[nParent - 1] == '/')
      --nParent;
    if (nParent == 0 || szWork[nParent - 1] == ':') break; // the root or a drive
    char c = szWork[nParent];
    szWork[nParent] = 0;
    const bool isFolder = OzmFile_IsFolder(szWork);
    szWork[nParent] = c;
    if (isFolder) break;
    nEnd = nParent;
  }
  // Descend, creating each level; one made by someone else meanwhile counts as made.
  for (int i = nEnds - 1; i >= 0; --i) {
    char c = szWork[lEnds[i]];
    szWork[lEnds[i]] = 0;
    const bool isMade = OzmFile_CreateFolderDirect(szWork) == 0 || OzmFile_IsFolder(szWork);
    szWork[lEnds[i]] = c;
    if (!isMade) return false;
  }
  return true;
}

namespace {

// The path with the home folder in front when asked; false when it cannot be normalised (too long).
bool BuildFilePath(char *szPath, char *szRaw, size_t nRawSize, const char *szSource, bool isUnderHome)
{
  int nLength = isUnderHome ? snprintf(szRaw, nRawSize, "%s/%s", OzmFile_GetOzmHome(), szSource)
                            : snprintf(szRaw, nRawSize, "%s", szSource);
  return nLength >= 0 && (size_t)nLength < nRawSize &&
         OzmFile_NormalizePath(szPath, szRaw, kOzmFile_PathRoom);
}

const size_t kRawPathSize = 1024;

void DeleteFolderFileCB(const char *szPath, void *)
{
  OzmFile_DeleteFile(szPath, false);
}

void DeleteFolderFolderCB(const char *szPath, const char *szMask, void *)
{
  OzmFile_DeleteFolder(szPath, szMask, false);
}

} // namespace

bool OzmFile_DeleteFile(const char *szPath, bool isUnderHome)
{
  if (!szPath) return false;
  char szRaw[kRawPathSize], szFull[kOzmFile_PathRoom];
  if (BuildFilePath(szFull, szRaw, sizeof szRaw, szPath, isUnderHome) && OzmFileSystem_Delete(szFull))
    return true;
  OzmLog_c::Message(5, "OzmLib", "Unable to delete file \"%s\"\n", szRaw);
  return false;
}

bool OzmFile_DeleteFolder(const char *szPath, const char *szMask, bool isUnderHome)
{
  if (!szPath) return false;
  char szRaw[kRawPathSize], szFull[kOzmFile_PathRoom];
  if (!BuildFilePath(szFull, szRaw, sizeof szRaw, szPath, isUnderHome)) return false;
  OzmFile_ForEachFile(szFull, szMask, DeleteFolderFileCB, DeleteFolderFolderCB, nullptr, false);
  return OzmFileSystem_RemoveFolder(szFull);
}

void OzmFile_Init()
{
  OzmFileSystem_Init();
}

void OzmFile_DeInit()
{
  OzmFileSystem_DeInit();
}

// OzmFile_c ----------------------------------------------------------------------------------------------

namespace {

std::atomic<int32_t> g_nOpenFiles{0};

} // namespace

OzmFile_c::OzmFile_c(const char *szPath, int32_t eOpenMode, int32_t nOwnerFlag, bool isUnderHome)
    : nFlag(nOwnerFlag)
{
  Open(szPath, eOpenMode, isUnderHome);
}

OzmFile_c::OzmFile_c(const char *szFolder, const char *szName, int32_t eOpenMode, int32_t nOwnerFlag,
                     bool isUnderHome)
    : nFlag(nOwnerFlag)
{
  if (!szName) return;
  if (!szFolder) szFolder = "";
  const size_t nFolder = strlen(szFolder);
  const bool isJoined = nFolder == 0 || szFolder[nFolder - 1] == '/' || szFolder[nFolder - 1] == '\\';
  char szPath[kRawPathSize];
  int nLength = snprintf(szPath, sizeof szPath, "%s%s%s", szFolder, isJoined ? "" : "/", szName);
  if (nLength >= 0 && (size_t)nLength < sizeof szPath) Open(szPath, eOpenMode, isUnderHome);
}

OzmFile_c::~OzmFile_c()
{
  Close();
}

bool OzmFile_c::Open(const char *szPath, int32_t eOpenMode, bool isUnderHome)
{
  static const uint32_t s_luFlags[] = {0, 0x41, 0x74, 0x54, 0x5C};
  static const uint32_t s_luBits[] = {0, 1, 3, 3, 3};
  Close();
  if (eOpenMode < eModeRead || eOpenMode > eModeAppend) {
    OzmLog_c::Message(4, "OzmLib", "Error: Illegal open mode!");
    return false;
  }
  char szRaw[kRawPathSize], szFull[kOzmFile_PathRoom];
  if (!szPath || !BuildFilePath(szFull, szRaw, sizeof szRaw, szPath, isUnderHome)) return false;
  OzmFileInterface_c *pOpened = OzmFileSystem_Open(szFull, s_luFlags[eOpenMode], s_luBits[eOpenMode]);
  if (!pOpened) return false;
  if (!pOpened->IsOpen()) {
    pOpened->Release();
    return false;
  }
  pFile = pOpened;
  eMode = eOpenMode;
  g_nOpenFiles.fetch_add(1);
  return true;
}

void OzmFile_c::Close()
{
  if (!pFile) return;
  pFile->Close();
  pFile->Release();
  pFile = nullptr;
  eMode = eModeClosed;
  g_nOpenFiles.fetch_sub(1);
}

int64_t OzmFile_c::Read(void *pBuffer, int64_t nLength)
{
  return pFile ? pFile->Read(pBuffer, nLength) : -1;
}

int64_t OzmFile_c::Write(const void *pData, int64_t nLength)
{
  if (!pFile || eMode < eModeWrite || nLength <= 0) return 0;
  return pFile->Write(pData, nLength);
}

int64_t OzmFile_c::Seek(int64_t nOffset, int32_t eAnchor)
{
  if (eAnchor < eSeekBegin || eAnchor > eSeekEnd) OZM_ERROR(OZMFILE_SRC, "Unknown PositionAnchor");
  return pFile ? pFile->Seek(nOffset, eAnchor + 1) : -1;
}

int64_t OzmFile_c::Tell()
{
  return Seek(0, eSeekCurrent);
}

int64_t OzmFile_c::GetSize()
{
  return pFile ? pFile->GetSize() : -1;
}

bool OzmFile_c::Flush()
{
  return pFile && pFile->Flush();
}

const char *OzmFile_c::GetName()
{
  return pFile ? pFile->GetName() : "";
}

bool OzmFile_c::IsOpen()
{
  return pFile && pFile->IsOpen();
}

int32_t OzmFile_c::GetOpenCount()
{
  return g_nOpenFiles.load();
}
