#include "EngineLoader.h"

#include "5_ProxyInterface/OzmKavraLibInterfaces.h"
#include "ProxyException.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace Ozm::ProxyLib {

namespace {

constexpr size_t kMessageBufferSize = 16384;

// Loader state: set by a successful load, cleared by UnloadEngine. Written only under InterfaceMutex.
void *g_pEngine = nullptr;
Ozm::KavraLib::OzmInterfaceEnumerator *g_pEnumerator = nullptr;
bool g_isUseDebugDefault = false;
// Only ever appended to: every failure ends the process.
std::string g_sMessage;

bool IsSetNotZero(const char *sz)
{
  return sz && *sz && strcmp(sz, "0") != 0;
}

std::string Folder(const std::string &sFile)
{
  const size_t n = sFile.rfind('/');
  return n == std::string::npos ? std::string() : sFile.substr(0, n);
}

std::string ExecutableFolder()
{
  char aPath[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", aPath, sizeof aPath - 1);
  if (n <= 0) return std::string();
  aPath[n] = 0;
  return Folder(aPath);
}

std::string CurrentFolder()
{
  char aPath[PATH_MAX];
  return getcwd(aPath, sizeof aPath) ? std::string(aPath) : std::string();
}

void AppendLimited(const char *szText)
{
  const size_t nRoom =
      kMessageBufferSize - 1 > g_sMessage.size() ? kMessageBufferSize - 1 - g_sMessage.size() : 0;
  g_sMessage.append(szText ? szText : "", 0, nRoom);
}

void AppendEnvironmentReport()
{
  AppendLimited("PATH=");
  AppendLimited(getenv("PATH"));
  AppendLimited("\nKAVRA3_HOME=");
  AppendLimited(getenv("KAVRA3_HOME"));
}

[[noreturn]] void Fail(const std::string &sText, bool isUnload)
{
  AppendLimited(sText.c_str());
  AppendEnvironmentReport();
  ShowLoaderMessage(g_sMessage.c_str(), false);
  if (isUnload) UnloadEngine();
  exit(-1);
}

} // namespace

EngineLoaderPlan OzmProxyLib_PlanEngineLoad(const EngineLoaderInput &rInput)
{
  EngineLoaderPlan o;
  o.isIgnoreVersion = IsSetNotZero(rInput.szOzmIgnoreVersion);
  bool isUseDebug = rInput.isUseDebugDefault;
  if (rInput.szOzmDebug && *rInput.szOzmDebug) isUseDebug = strcmp(rInput.szOzmDebug, "0") != 0;
  o.sName = isUseDebug ? "libKavra3D.so" : "libKavra3.so";

  std::string sHome = rInput.szKavra3Home ? rInput.szKavra3Home : "";
  for (char &c : sHome)
    if (c == '\\') c = '/';
  if (!sHome.empty()) {
    o.isSetPath = true;
    o.sPath = rInput.szPath ? rInput.szPath : "";
    if (o.sPath.empty() || o.sPath.back() != ':') o.sPath += ':';
    o.sPath += sHome;
    if (sHome.back() != '/') sHome += '/';
  }
  // dlopen ignores the current folder and PATH: the folders beside the program come first, by full name.
  if (!rInput.sExecutableFolder.empty())
    o.lCandidates.push_back(rInput.sExecutableFolder + "/x64/" + o.sName);
  if (!rInput.sCurrentFolder.empty()) o.lCandidates.push_back(rInput.sCurrentFolder + "/x64/" + o.sName);
  o.lCandidates.push_back(o.sName);
  if (!sHome.empty()) {
    o.lCandidates.push_back(sHome + o.sName);
    o.lCandidates.push_back(sHome + "bin/x64/" + o.sName);
    o.lCandidates.push_back(sHome + "linux/bin/x64/" + o.sName);
  }
  return o;
}

bool OzmProxyLib_LoadEngine()
{
  if (g_pEngine) return true;
  EngineLoaderInput oInput;
  oInput.szOzmDebug = getenv("OZM_DEBUG");
  oInput.szOzmIgnoreVersion = getenv("OZM_IGNOREVERSION");
  oInput.szKavra3Home = getenv("KAVRA3_HOME");
  oInput.szPath = getenv("PATH");
  oInput.sExecutableFolder = ExecutableFolder();
  oInput.sCurrentFolder = CurrentFolder();
  oInput.isUseDebugDefault = g_isUseDebugDefault;
  const EngineLoaderPlan oPlan = OzmProxyLib_PlanEngineLoad(oInput);
  if (oPlan.isSetPath) setenv("PATH", oPlan.sPath.c_str(), 1);

  for (const std::string &sCandidate : oPlan.lCandidates)
    if ((g_pEngine = dlopen(sCandidate.c_str(), RTLD_NOW | RTLD_LOCAL))) break;
  if (!g_pEngine) Fail("Failed to load " + oPlan.sName + ". Check your path.\n", false);

  auto pfnEnumerator =
      (GetOzmInterfaceEnumerator_t)dlsym(g_pEngine, Ozm::KavraLib::kExportGetOzmInterfaceEnumerator);
  auto pfnBuild = (GetBuildNumber_t)dlsym(g_pEngine, Ozm::KavraLib::kExportGetBuildNumber);
  if (!pfnEnumerator || !pfnBuild) Fail(oPlan.sName + " dll has wrong build number. Check your path.", true);

  const int32_t nBuild = pfnBuild();
  if (nBuild != kEngineBuildNumber && !oPlan.isIgnoreVersion) {
    AppendLimited((oPlan.sName + " has build number " + std::to_string(nBuild) + ". It should be " +
                   std::to_string(kEngineBuildNumber) + ". Check your path.")
                      .c_str());
    AppendEnvironmentReport();
    if (ShowLoaderMessage(g_sMessage.c_str(), true) != 1) {
      UnloadEngine();
      exit(-1);
    }
  }
  g_pEnumerator = pfnEnumerator();
  return true;
}

void UnloadEngine()
{
  if (!g_pEngine) return;
  void *pEngine = g_pEngine;
  g_pEngine = nullptr;
  g_pEnumerator = nullptr;
  dlclose(pEngine);
}

bool IsEngineLoaded()
{
  return g_pEngine != nullptr;
}

void SetUseDebugEngine(bool isUseDebug)
{
  g_isUseDebugDefault = isUseDebug;
}

std::string LoadedEngineFile()
{
  link_map *pMap = nullptr;
  if (!g_pEngine || dlinfo(g_pEngine, RTLD_DI_LINKMAP, &pMap) != 0 || !pMap || !pMap->l_name) return "";
  return std::string(pMap->l_name).substr(0, 260);
}

void *GetEngineInterface(const char *szName)
{
  OzmProxyLib_LoadEngine();
  return g_pEnumerator ? g_pEnumerator->GetInterface(szName) : nullptr;
}

Ozm::KavraLib::OzmInterfaceEnumerator *GetEngineInterfaceEnumerator()
{
  OzmProxyLib_LoadEngine();
  return g_pEnumerator;
}

int ShowLoaderMessage(const char *szText, bool isWithCancel)
{
  const std::string sTitle = g_pEngine ? LoadedEngineFile() : std::string("Kavra3");
  return ShowMessageBox(szText, sTitle.c_str(), isWithCancel);
}

void LogToStream(FILE *pStream, const char *szFormat, ...)
{
  char aText[4096];
  va_list oArgs;
  va_start(oArgs, szFormat);
  vsnprintf(aText, sizeof aText, szFormat, oArgs);
  va_end(oArgs);
  fprintf(pStream, "%s", aText);
}

} // namespace Ozm::ProxyLib

namespace Ozm::MemProxy {

bool IsMemTrackingEnabled()
{
  return false;
}

void SetMemTrackingEnabled(bool) {}

void DumpAllocationInfo()
{
  DumpAllocationInfo(stdout);
}

void DumpAllocationInfo(FILE *pStream)
{
  Ozm::ProxyLib::LogToStream(pStream, "Memory logging not enabled, nothing to report.\n");
}

uint64_t CurrentAllocationCount()
{
  return 0;
}

uint64_t MaxAllocationCount()
{
  return 0;
}

void FlushMemRecords() {}

} // namespace Ozm::MemProxy
