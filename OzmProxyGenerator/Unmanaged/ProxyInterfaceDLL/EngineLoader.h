#pragma once
// Loading of the engine library at run time: the candidate files, the build-number check, the interface
// enumerator, and the getters of the engine interfaces by name. A failure is shown in the loader's message
// box and ends the process with exit code -1. Also the module's small exports: the memory-tracking report
// and the log helper.

#include "ProxyString.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Ozm::KavraLib {
class OzmInterfaceEnumerator;
}

namespace Ozm::ProxyLib {

constexpr int32_t kEngineBuildNumber = 704;

// What the loader reads from the process, gathered so that the plan can be tested as a table.
struct EngineLoaderInput
{
  const char *szOzmDebug = nullptr; // null when unset
  const char *szOzmIgnoreVersion = nullptr;
  const char *szKavra3Home = nullptr;
  const char *szPath = nullptr;
  std::string sExecutableFolder; // without trailing '/'
  std::string sCurrentFolder;
  bool isUseDebugDefault = false;
};

struct EngineLoaderPlan
{
  std::string sName; // "libKavra3.so" or "libKavra3D.so"
  bool isIgnoreVersion = false;
  bool isSetPath = false;
  std::string sPath; // PATH with the home folder appended, when isSetPath
  std::vector<std::string> lCandidates;
};

OZM_PROXY_EXPORT EngineLoaderPlan OzmProxyLib_PlanEngineLoad(const EngineLoaderInput &rInput);
// Makes sure the engine is loaded; ends the process when it cannot be used. Never returns false.
OZM_PROXY_EXPORT bool OzmProxyLib_LoadEngine();
OZM_PROXY_EXPORT void UnloadEngine();
OZM_PROXY_EXPORT bool IsEngineLoaded();
OZM_PROXY_EXPORT void SetUseDebugEngine(bool isUseDebug);
// The full file name of the loaded engine library, "" when none.
OZM_PROXY_EXPORT std::string LoadedEngineFile();
// Loads the engine, then asks its enumerator; null when the engine does not serve the name.
OZM_PROXY_EXPORT void *GetEngineInterface(const char *szName);
OZM_PROXY_EXPORT Ozm::KavraLib::OzmInterfaceEnumerator *GetEngineInterfaceEnumerator();

// The loader's message box (stderr plus the message-box hook); returns 1 for OK.
int ShowLoaderMessage(const char *szText, bool isWithCancel);

// Formats with printf conventions (at most 4095 characters) and writes the text to the stream.
OZM_PROXY_EXPORT void LogToStream(FILE *pStream, const char *szFormat, ...)
    __attribute__((format(printf, 2, 3)));

} // namespace Ozm::ProxyLib

namespace Ozm::MemProxy {

// Memory tracking is not built into this library.
OZM_PROXY_EXPORT bool IsMemTrackingEnabled();
OZM_PROXY_EXPORT void SetMemTrackingEnabled(bool isEnabled);
OZM_PROXY_EXPORT void DumpAllocationInfo();
OZM_PROXY_EXPORT void DumpAllocationInfo(FILE *pStream);
OZM_PROXY_EXPORT uint64_t CurrentAllocationCount();
OZM_PROXY_EXPORT uint64_t MaxAllocationCount();
OZM_PROXY_EXPORT void FlushMemRecords();

} // namespace Ozm::MemProxy
