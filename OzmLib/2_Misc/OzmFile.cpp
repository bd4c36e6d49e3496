#include "2_Misc/OzmFile.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"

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
