#include "0_BasicTypes/OzmPluginHost.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "0_BasicTypes/OzmPluginRegistry.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmMem.h"
#include "2_Misc/OzmRegExp.h"
#include "2_OzmVFS/OzmMutex.h"

#define OZMPLUGINHOST_SRC "0_BasicTypes\\OzmPluginHost"
#define OZM_LOCK_HOST() OzmScopedLock oHostLock(TheHost().oMutex, OZMPLUGINHOST_SRC, __LINE__)

using Ozm::KavraLib::PluginFactory;

namespace {

struct LibraryNode_s
{
  OzmSharedLibrary_c *pLibrary;
  OzmPlugin_Init_t pfnInit; // tells a second path to an already loaded library
  char *szPath;             // as the folder walk gave it
  LibraryNode_s *pPrevious;
  LibraryNode_s *pNext;
};

// The loaded plug-in libraries in load order.
class OzmSharedLibraryContainer_c
{
public:
  ~OzmSharedLibraryContainer_c()
  {
    while (pHead)
      delete RemoveFirst();
  }

  void Append(OzmSharedLibrary_c *pLibrary, OzmPlugin_Init_t pfnInit, const char *szPath)
  {
    const size_t nSize = strlen(szPath) + 1;
    LibraryNode_s *pNode =
        new LibraryNode_s{pLibrary, pfnInit, (char *)OzmMem_MallocFn(nSize), pTail, nullptr};
    memcpy(pNode->szPath, szPath, nSize);
    (pTail ? pTail->pNext : pHead) = pNode;
    pTail = pNode;
    ++nCount;
  }
  // Unlinks the node that holds the library; the caller deletes the library.
  void Remove(OzmSharedLibrary_c *pLibrary)
  {
    for (LibraryNode_s *p = pHead; p; p = p->pNext) {
      if (p->pLibrary != pLibrary) continue;
      (p->pPrevious ? p->pPrevious->pNext : pHead) = p->pNext;
      (p->pNext ? p->pNext->pPrevious : pTail) = p->pPrevious;
      --nCount;
      OzmMem_FreeFn(p->szPath);
      delete p;
      return;
    }
  }
  OzmSharedLibrary_c *RemoveFirst()
  {
    OzmSharedLibrary_c *pLibrary = pHead->pLibrary;
    Remove(pLibrary);
    return pLibrary;
  }
  bool HasInit(OzmPlugin_Init_t pfnInit) const
  {
    for (LibraryNode_s *p = pHead; p; p = p->pNext)
      if (p->pfnInit == pfnInit) return true;
    return false;
  }

  int32_t nCount = 0;
  LibraryNode_s *pHead = nullptr;
  LibraryNode_s *pTail = nullptr;
};

struct Host_s
{
  OzmMutex oMutex{"OzmPluginHost"};
  OzmSharedLibraryContainer_c oLibraries;
  char *szProgrammaticMask = nullptr; // none, or a copy made by OzmPluginHost_SetPluginMask
  Ozm::KavraLib::OzmInterfaceEnumerator *pEnumerator = nullptr;
};

Host_s &TheHost()
{
  static Host_s s_oHost;
  return s_oHost;
}

void FreeProgrammaticMask()
{
  OzmMem_FreeFn(TheHost().szProgrammaticMask);
  TheHost().szProgrammaticMask = nullptr;
}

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
  TheHost().szProgrammaticMask = (char *)OzmMem_MallocFn(nSize);
  memcpy(TheHost().szProgrammaticMask, szMask, nSize);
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
  if ((!szMask || !*szMask) && TheHost().szProgrammaticMask) szMask = TheHost().szProgrammaticMask;
  OzmPluginMaskPatterns_s *pPatterns = new OzmPluginMaskPatterns_s;
  OzmPluginHost_SplitPluginMask(szMask, *pPatterns);

  FolderWalk_s oWalk{pPatterns};
  OzmFile_ForEachFile(szFolder, ".so", &LoadPluginCallback, nullptr, &oWalk, false);
  delete pPatterns;
}

void OzmPluginHost_LoadPlugin(const char *szPath, const OzmPluginMaskPatterns_s &rPatterns)
{
  OzmSharedLibrary_c *pLibrary = nullptr;
  bool isInContainer = false;
  try {
    if (!OzmPluginHost_MatchesPluginMask(szPath, rPatterns)) return;
    OZM_LOCK_HOST();
    Host_s &rHost = TheHost();
    char szFullPath[PATH_MAX];
    if (MakeFullPath(szPath, szFullPath, sizeof szFullPath)) pLibrary = new OzmSharedLibrary_c(szFullPath);
    OzmPlugin_Init_t pfnInit = pLibrary ? (OzmPlugin_Init_t)pLibrary->GetSymbol("OzmPlugin_Init") : nullptr;
    if (!pfnInit) {
      OzmLog_c::Message(5, "Kavra", "No plugin init function found in dll: %s\n", szPath);
      delete pLibrary;
      return;
    }
    // The same file reached through another path is mapped once: it is initialised once.
    if (rHost.oLibraries.HasInit(pfnInit)) {
      delete pLibrary;
      return;
    }

    OzmPluginRegistry_c &rRegistry = OzmPluginRegistry_c::GetInstance();
    rRegistry.SetLoadingFileName(szPath);
    rHost.oLibraries.Append(pLibrary, pfnInit, szPath);
    isInContainer = true;
    try {
      pfnInit(rHost.pEnumerator);
    } catch (...) {
      rRegistry.SetLoadingFileName(nullptr);
      // A library that failed half-way is not used: its factories go, and so does the library.
      OzmLog_c::Message(4, "Kavra", "Plugin init failed, the plugin is not used: %s\n", szPath);
      UnregisterFactoriesOf(*pLibrary, false);
      rHost.oLibraries.Remove(pLibrary);
      delete pLibrary;
      return;
    }
    rRegistry.SetLoadingFileName(nullptr);
  } catch (...) {
    // Nothing escapes the walk; a library not yet in the container is not kept.
    if (!isInContainer) delete pLibrary;
  }
}

// Unloading ----------------------------------------------------------------------------------------------

void OzmPluginHost_UnloadPlugins()
{
  OZM_LOCK_HOST();
  Host_s &rHost = TheHost();
  FreeProgrammaticMask();
  while (rHost.oLibraries.pHead) {
    OzmSharedLibrary_c *pLibrary = rHost.oLibraries.pHead->pLibrary;
    const char *szPath = rHost.oLibraries.pHead->szPath;
    OzmPlugin_DeInit_t pfnDeInit = (OzmPlugin_DeInit_t)pLibrary->GetSymbol("OzmPlugin_DeInit");
    if (pfnDeInit) {
      try {
        pfnDeInit(rHost.pEnumerator);
      } catch (...) {
        OzmLog_c::Message(4, "Kavra", "Plugin de-init failed: %s\n", szPath);
      }
    }
    UnregisterFactoriesOf(*pLibrary, true);
    rHost.oLibraries.Remove(pLibrary);
    delete pLibrary;
  }

  // Plug-in objects of factories that did not come from a library.
  OzmPluginRegistryHooks_s oHooks = {};
  OzmPluginRegistry_c::GetInstance().GetHooks(oHooks);
  if (!oHooks.pfnGetFirstPluginObject || !oHooks.pfnDeletePluginObject) return;
  int64_t nID = 0, nPreviousID = 0;
  char szName[512];
  for (bool isFirst = true; oHooks.pfnGetFirstPluginObject(&nID, szName, sizeof szName); isFirst = false) {
    if (!isFirst && nID == nPreviousID) break; // an object that cannot be deleted ends the loop
    OzmLog_c::Message(4, "Kavra", "The %s plugin did not unregister the plugin factory.", szName);
    oHooks.pfnDeletePluginObject(nID);
    nPreviousID = nID;
  }
}

int32_t OzmPluginHost_GetLibraryCount()
{
  OZM_LOCK_HOST();
  return TheHost().oLibraries.nCount;
}
