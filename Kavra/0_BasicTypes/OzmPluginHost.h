#pragma once
// The plug-in host: finds the plug-in folder, loads every library in it that passes the plug-in mask,
// calls its OzmPlugin_Init with the interface enumerator (the library registers its factories) and, at
// shut-down, its OzmPlugin_DeInit before unloading it. Libraries are loaded by their full path; the
// process's current folder is never changed, since other threads run meanwhile.
//
// A library that breaks the contract is refused, logged and unloaded, and the engine carries on: one
// that cannot be loaded or has no init entry point, and one whose init entry point throws (its factories
// are unregistered first). Factories that a library leaves registered are reported and unregistered
// before it is unloaded, so the registry never holds a record of an unloaded library.
//
// Load and unload run on the thread that starts and stops the engine, or on the one that sets the root
// object's load property; the host's state is guarded by its own mutex all the same.

#include <cstddef>
#include <cstdint>

#include "5_ProxyInterface/OzmPluginInterfaces.h"

// A loaded library.
class OzmSharedLibraryInterface_c
{
public:
  virtual ~OzmSharedLibraryInterface_c() {}
  virtual void *GetSymbol(const char *szName) = 0; // null when missing
};

class OzmSharedLibrary_c final : public OzmSharedLibraryInterface_c
{
public:
  // Loads with every symbol bound at once and kept local to the library; a failed load leaves no handle.
  explicit OzmSharedLibrary_c(const char *szFileName);
  ~OzmSharedLibrary_c() override; // unloads
  OzmSharedLibrary_c(const OzmSharedLibrary_c &) = delete;
  OzmSharedLibrary_c &operator=(const OzmSharedLibrary_c &) = delete;

  void *GetSymbol(const char *szName) override;
  bool IsLoaded() const { return pHandle != nullptr; }
  bool Contains(const void *pAddress) const; // the address lies in this library's image

  void *pHandle = nullptr;
};

// The mask patterns of one folder load: the mask text split at ';' in place.
struct OzmPluginMaskPatterns_s
{
  static constexpr int32_t c_nMaxPatterns = 256; // the last one takes the rest of the text
  static constexpr int32_t c_nMaxText = 2048;    // bytes, terminator included
  char szText[c_nMaxText];
  const char *aszPatterns[c_nMaxPatterns];
  int32_t nCount;
};

// The enumerator handed to every init and de-init entry point; set by the engine's start-up before the
// first scan.
void OzmPluginHost_SetInterfaceEnumerator(Ozm::KavraLib::OzmInterfaceEnumerator *pEnumerator);

// Start-up: forgets the programmatic mask, then loads from the first of "plugins/linux/x64",
// "plugins/x64", "plugins/linux" and "plugins" found upward from the home folder (each also below
// "kavra3_0resources").
void OzmPluginHost_ScanPluginFolder();
// Loads the "*.so" files of the folder (not its sub-folders) that pass the mask: KAVRA3_PLUGIN_MASK,
// else the programmatic mask, else everything.
void OzmPluginHost_LoadPluginsFromFolder(const char *szFolder);
void OzmPluginHost_SetPluginMask(const char *szMask); // null counts as empty

// Splits the mask at ';' (an empty mask gives the single pattern "*"). A mask longer than the text
// room is cut, and the pattern that the cut went through is dropped rather than widened.
void OzmPluginHost_SplitPluginMask(const char *szMask, OzmPluginMaskPatterns_s &rPatterns);
// True when a pattern matches the path from its first character, case-sensitively ('*' any run, '?'
// one character; the path may go on after the pattern's end). Empty patterns match nothing.
bool OzmPluginHost_MatchesPluginMask(const char *szPath, const OzmPluginMaskPatterns_s &rPatterns);
// One file of the folder walk.
void OzmPluginHost_LoadPlugin(const char *szPath, const OzmPluginMaskPatterns_s &rPatterns);

// Shut-down: de-initialises and unloads every library in load order, then reports the plug-in objects
// that are still there.
void OzmPluginHost_UnloadPlugins();

int32_t OzmPluginHost_GetLibraryCount(); // libraries loaded now
