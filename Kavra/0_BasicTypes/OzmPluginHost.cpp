#include "0_BasicTypes/OzmPluginHost.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <utility>

#include "0_BasicTypes/KavraHooks.h"
#include "0_BasicTypes/OzmEngineHeap.h"
#include "0_BasicTypes/OzmPluginRegistry.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmMem.h"
#include "2_Misc/OzmRegExp.h"
#include "2_OzmVFS/OzmMutex.h"
#include "3_Collections/OzmString.h"

#define OZMPLUGINHOST_SRC "0_BasicTypes\\OzmPluginHost"
#define OZM_LOCK_HOST() OzmScopedLock oHostLock(TheHost().oMutex, OZMPLUGINHOST_SRC, __LINE__)

using Ozm::KavraLib::PluginFactory;

namespace {

// A loaded plug-in library with its init entry point and its path as the folder walk gave it.
struct LibraryEntry_s
{
  std::unique_ptr<OzmSharedLibrary_c> pLibrary;
  OzmPlugin_Init_t pfnInit; // tells a second path to an already loaded library
  OzmString_c cPath;
};

// The loaded plug-in libraries in load order.
class OzmSharedLibraryContainer_c
{
public:
  OzmSharedLibrary_c &Append(std::unique_ptr<OzmSharedLibrary_c> pLibrary, OzmPlugin_Init_t pfnInit,
                             const char *szPath)
  {
    lEntries.push_back(LibraryEntry_s{std::move(pLibrary), pfnInit, OzmString_c(szPath)});
    return *lEntries.back().pLibrary;
  }
  // Unloads the library and forgets it.
  void Remove(const OzmSharedLibrary_c *pLibrary)
  {
    for (auto it = lEntries.begin(); it != lEntries.end(); ++it)
      if (it->pLibrary.get() == pLibrary) {
        lEntries.erase(it);
        return;
      }
  }
  bool HasInit(OzmPlugin_Init_t pfnInit) const
  {
    for (const LibraryEntry_s &r : lEntries)
      if (r.pfnInit == pfnInit) return true;
    return false;
  }
  bool IsEmpty() const { return lEntries.empty(); }
  LibraryEntry_s &First() { return lEntries.front(); }
  int32_t GetCount() const { return (int32_t)lEntries.size(); }

private:
  std::deque<LibraryEntry_s> lEntries;
};

struct Host_s
{
  OzmMutex oMutex{"OzmPluginHost"};
  OzmSharedLibraryContainer_c oLibraries;
  OzmEngineHeapPtr_t<char> szProgrammaticMask; // none, or a copy made by OzmPluginHost_SetPluginMask
  Ozm::KavraLib::OzmInterfaceEnumerator *pEnumerator = nullptr;
};

Host_s &TheHost()
{
  static Host_s s_oHost;
  return s_oHost;
}

void FreeProgrammaticMask()
{
  TheHost().szProgrammaticMask.reset();
}

// The registry's file name of the library whose init entry point runs, for the length of the scope.
class LoadingFileNameScope
{
public:
  explicit LoadingFileNameScope(const char *szPath)
  {
    OzmPluginRegistry_c::GetInstance().SetLoadingFileName(szPath);
  }
  ~LoadingFileNameScope() { OzmPluginRegistry_c::GetInstance().SetLoadingFileName(nullptr); }
  LoadingFileNameScope(const LoadingFileNameScope &) = delete;
  LoadingFileNameScope &operator=(const LoadingFileNameScope &) = delete;
};

// Reports and unregisters the factories whose records lie in the library, before it goes away.
void UnregisterFactoriesOf(const OzmSharedLibrary_c &rLibrary, bool isReported)
{
  OzmPluginRegistry_c &rRegistry = OzmPluginRegistry_c::GetInstance();
  for (int32_t i = rRegistry.GetPluginFactoryCount() - 1; i >= 0; --i) {
    PluginFactory *pFactory = rRegistry.GetPluginFactory(i);
    if (!pFactory || !rLibrary.Contains(pFactory)) continue;
    if (isReported)
      OzmLog_c::Message(4, "Kavra", "The %s plugin did not unregister the plugin factory.",
                        pFactory->szDisplayName);
    rRegistry.UnregisterPluginFactory(pFactory);
  }
}

struct FolderWalk_s
{
  const OzmPluginMaskPatterns_s *pPatterns;
};

void LoadPluginCallback(const char *szPath, void *pUserData)
{
  OzmPluginHost_LoadPlugin(szPath, *((FolderWalk_s *)pUserData)->pPatterns);
}

// The path to load: a relative one is put below the current folder, so that the load does not depend on
// where the folder is when the loader resolves it.
bool MakeFullPath(const char *szPath, char *szFullPath, size_t nSize)
{
  int nLength;
  if (szPath[0] == '/') {
    nLength = snprintf(szFullPath, nSize, "%s", szPath);
  } else {
    char szCurrent[PATH_MAX];
    if (!getcwd(szCurrent, sizeof szCurrent)) return false;
    nLength = snprintf(szFullPath, nSize, "%s/%s", szCurrent, szPath);
  }
  return nLength > 0 && (size_t)nLength < nSize;
}

} // namespace

// OzmSharedLibrary_c -------------------------------------------------------------------------------------

OzmSharedLibrary_c::OzmSharedLibrary_c(const char *szFileName)
{
  if (!szFileName || !*szFileName) return;
  pHandle = dlopen(szFileName, RTLD_NOW | RTLD_LOCAL);
  if (!pHandle) {
    const char *szReason = dlerror();
    OzmLog_c::Message(3, "Kavra", "Could not load %s: %s\n", szFileName, szReason ? szReason : "");
  }
}

OzmSharedLibrary_c::~OzmSharedLibrary_c()
{
  if (pHandle) dlclose(pHandle);
}

void *OzmSharedLibrary_c::GetSymbol(const char *szName)
{
  if (!pHandle || !szName) return nullptr;
  return dlsym(pHandle, szName);
}

bool OzmSharedLibrary_c::Contains(const void *pAddress) const
{
  if (!pHandle || !pAddress) return false;
  link_map *pOwn = nullptr, *pOwner = nullptr;
  Dl_info oInfo;
  if (dlinfo(pHandle, RTLD_DI_LINKMAP, &pOwn) != 0 || !pOwn) return false;
  if (!dladdr1(pAddress, &oInfo, (void **)&pOwner, RTLD_DL_LINKMAP)) return false;
  return pOwner == pOwn;
}

// Mask --------------------------------------------------------------------------------------------------

void OzmPluginHost_SplitPluginMask(const char *szMask, OzmPluginMaskPatterns_s &rPatterns)
{
  rPatterns.nCount = 0;
  if (!szMask || !*szMask) {
    strcpy(rPatterns.szText, "*");
    rPatterns.aszPatterns[rPatterns.nCount++] = rPatterns.szText;
    return;
  }
  const size_t nLength = strlen(szMask);
  const bool isCut = nLength >= sizeof rPatterns.szText;
  const size_t nKept = isCut ? sizeof rPatterns.szText - 1 : nLength;
  memcpy(rPatterns.szText, szMask, nKept);
  rPatterns.szText[nKept] = 0;

  char *p = rPatterns.szText;
  rPatterns.aszPatterns[rPatterns.nCount++] = p;
  while (rPatterns.nCount < OzmPluginMaskPatterns_s::c_nMaxPatterns && (p = strchr(p, ';'))) {
    *p++ = 0;
    rPatterns.aszPatterns[rPatterns.nCount++] = p;
  }
  // A cut pattern would be a shorter prefix of the one meant, so it would accept more libraries.
  if (isCut) {
    --rPatterns.nCount;
    OzmLog_c::Message(5, "Kavra", "The plugin mask is longer than %d bytes; its last pattern is ignored\n",
                      (int)sizeof rPatterns.szText - 1);
  }
}

bool OzmPluginHost_MatchesPluginMask(const char *szPath, const OzmPluginMaskPatterns_s &rPatterns)
{
  if (!szPath) return false;
  for (int32_t i = 0; i < rPatterns.nCount; ++i) {
    const char *szPattern = rPatterns.aszPatterns[i];
    if (*szPattern && OzmRegExp::MatchWildcard(nullptr, szPattern, szPath, false)) return true;
  }
  return false;
}

void OzmPluginHost_SetPluginMask(const char *szMask)
{
  OZM_LOCK_HOST();
  FreeProgrammaticMask();
  if (!szMask) szMask = "";
  const size_t nSize = strlen(szMask) + 1;
  TheHost().szProgrammaticMask.reset((char *)OzmMem_MallocFn(nSize));
  memcpy(TheHost().szProgrammaticMask.get(), szMask, nSize);
}

// Loading ------------------------------------------------------------------------------------------------

void OzmPluginHost_SetInterfaceEnumerator(Ozm::KavraLib::OzmInterfaceEnumerator *pEnumerator)
{
  OZM_LOCK_HOST();
  TheHost().pEnumerator = pEnumerator;
}

void OzmPluginHost_ScanPluginFolder()
{
  {
    OZM_LOCK_HOST();
    FreeProgrammaticMask();
  }
  static const char *const s_lszNames[] = {"plugins/linux/x64", "plugins/x64", "plugins/linux", "plugins"};
  char szFolder[kOzmFile_PathRoom + 1];
  for (const char *szName : s_lszNames) {
    if (OzmFile_FindSupportFolder(szName, szFolder, sizeof szFolder, true)) {
      OzmPluginHost_LoadPluginsFromFolder(szFolder);
      return;
    }
  }
}

void OzmPluginHost_LoadPluginsFromFolder(const char *szFolder)
{
  if (!szFolder || !*szFolder) return;
  OZM_LOCK_HOST();
  OZM_ASSERT_MSG(TheHost().pEnumerator, OZMPLUGINHOST_SRC, "Plugins need the interface enumerator");

  // KAVRA3_PLUGIN_MASK wins over the programmatic mask.
  const char *szMask = getenv("KAVRA3_PLUGIN_MASK");
  if ((!szMask || !*szMask) && TheHost().szProgrammaticMask) szMask = TheHost().szProgrammaticMask.get();
  OzmPluginMaskPatterns_s oPatterns;
  OzmPluginHost_SplitPluginMask(szMask, oPatterns);

  FolderWalk_s oWalk{&oPatterns};
  OzmFile_ForEachFile(szFolder, ".so", &LoadPluginCallback, nullptr, &oWalk, false);
}

void OzmPluginHost_LoadPlugin(const char *szPath, const OzmPluginMaskPatterns_s &rPatterns)
{
  try {
    if (!OzmPluginHost_MatchesPluginMask(szPath, rPatterns)) return;
    OZM_LOCK_HOST();
    Host_s &rHost = TheHost();
    char szFullPath[PATH_MAX];
    std::unique_ptr<OzmSharedLibrary_c> pLibrary;
    if (MakeFullPath(szPath, szFullPath, sizeof szFullPath))
      pLibrary = std::make_unique<OzmSharedLibrary_c>(szFullPath);
    OzmPlugin_Init_t pfnInit = pLibrary ? (OzmPlugin_Init_t)pLibrary->GetSymbol("OzmPlugin_Init") : nullptr;
    if (!pfnInit) {
      OzmLog_c::Message(5, "Kavra", "No plugin init function found in dll: %s\n", szPath);
      return;
    }
    // The same file reached through another path is mapped once: it is initialised once.
    if (rHost.oLibraries.HasInit(pfnInit)) return;

    OzmSharedLibrary_c &rLibrary = rHost.oLibraries.Append(std::move(pLibrary), pfnInit, szPath);
    try {
      const LoadingFileNameScope oName(szPath);
      pfnInit(rHost.pEnumerator);
    } catch (...) {
      // A library that failed half-way is not used: its factories go, and so does the library.
      OzmLog_c::Message(4, "Kavra", "Plugin init failed, the plugin is not used: %s\n", szPath);
      UnregisterFactoriesOf(rLibrary, false);
      rHost.oLibraries.Remove(&rLibrary);
    }
  } catch (...) {
    // Nothing escapes the walk; what the load owned so far has gone with its scope.
  }
}

// Unloading ----------------------------------------------------------------------------------------------

void OzmPluginHost_UnloadPlugins()
{
  OZM_LOCK_HOST();
  Host_s &rHost = TheHost();
  FreeProgrammaticMask();
  while (!rHost.oLibraries.IsEmpty()) {
    LibraryEntry_s &rEntry = rHost.oLibraries.First();
    OzmSharedLibrary_c &rLibrary = *rEntry.pLibrary;
    OzmPlugin_DeInit_t pfnDeInit = (OzmPlugin_DeInit_t)rLibrary.GetSymbol("OzmPlugin_DeInit");
    if (pfnDeInit) {
      try {
        pfnDeInit(rHost.pEnumerator);
      } catch (...) {
        OzmLog_c::Message(4, "Kavra", "Plugin de-init failed: %s\n", rEntry.cPath.GetNonNullBuffer());
      }
    }
    UnregisterFactoriesOf(rLibrary, true);
    rHost.oLibraries.Remove(&rLibrary);
  }

  // Plug-in objects of factories that did not come from a library.
  OzmPluginRegistryHooks_s oHooks = {};
  OzmPluginRegistry_c::GetInstance().GetHooks(oHooks);
  const auto pfnGetFirst = KAVRA_HOOK(oHooks, pfnGetFirstPluginObject, OZMPLUGINHOST_SRC);
  const auto pfnDelete = KAVRA_HOOK(oHooks, pfnDeletePluginObject, OZMPLUGINHOST_SRC);
  int64_t nID = 0, nPreviousID = 0;
  char szName[512];
  for (bool isFirst = true; pfnGetFirst(&nID, szName, sizeof szName); isFirst = false) {
    if (!isFirst && nID == nPreviousID) break; // an object that cannot be deleted ends the loop
    OzmLog_c::Message(4, "Kavra", "The %s plugin did not unregister the plugin factory.", szName);
    pfnDelete(nID);
    nPreviousID = nID;
  }
}

int32_t OzmPluginHost_GetLibraryCount()
{
  OZM_LOCK_HOST();
  return TheHost().oLibraries.GetCount();
}
