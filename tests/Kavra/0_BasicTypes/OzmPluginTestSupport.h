#pragma once
// Shared by the plug-in registry and host tests: the engine log as text, and registry hooks that stand
// in for the object layer and record what the registry asks of it.

#include <cstdio>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "0_BasicTypes/OzmPluginRegistry.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmLogStream.h"
#include "common/OzmTestSupport.h"

namespace OzmPluginTest {

inline void StartLog()
{
  OzmLog_Enable();
  OzmLogStream_Init(OzmLogStream_GetLogFileName());
}

// The log file with every time stamp replaced by "T".
inline std::string LogText()
{
  static const std::regex s_oStamp("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\[");
  return std::regex_replace(OzmTest::ReadFile(OzmTest::WorkFolder() + "/Kavra3.log"), s_oStamp, "T[");
}

inline int CountOf(const std::string &sText, const std::string &sPart)
{
  int nCount = 0;
  for (size_t n = sText.find(sPart); n != std::string::npos; n = sText.find(sPart, n + 1))
    ++nCount;
  return nCount;
}

// The plug-in objects and load errors the registry asked for, keyed by object id.
struct Objects_s
{
  struct Object_s
  {
    std::string sName, sInternalName, sFileName;
  };
  std::mutex oMutex;
  std::map<int64_t, Object_s> mLive;
  std::vector<int64_t> lDeleted;
  int nCreated = 0;
  std::vector<std::pair<std::string, std::string>> lLoadErrors; // internal name (or ""), message
  std::vector<OzmPluginCUDASelection_s> lSelections;
  void *pDataBlockFactory = nullptr;
};

inline Objects_s &TheObjects()
{
  static Objects_s s_oObjects;
  return s_oObjects;
}

inline void ResetObjects()
{
  Objects_s &r = TheObjects();
  std::lock_guard<std::mutex> oLock(r.oMutex);
  r.mLive.clear();
  r.lDeleted.clear();
  r.nCreated = 0;
  r.lLoadErrors.clear();
  r.lSelections.clear();
  r.pDataBlockFactory = nullptr;
}

inline const char *Text(const char *sz)
{
  return sz ? sz : "";
}

// Starts from no objects.
inline OzmPluginRegistryHooks_s RecordingHooks()
{
  ResetObjects();
  OzmPluginRegistryHooks_s oHooks = {};
  oHooks.pfnCreatePluginObject = [](Ozm::KavraLib::PluginFactory *pFactory, int64_t nID, const char *szFile) {
    std::lock_guard<std::mutex> oLock(TheObjects().oMutex);
    TheObjects().mLive[nID] = {pFactory->szDisplayName, pFactory->szInternalName, szFile};
    ++TheObjects().nCreated;
  };
  oHooks.pfnDeletePluginObject = [](int64_t nID) {
    std::lock_guard<std::mutex> oLock(TheObjects().oMutex);
    if (TheObjects().mLive.erase(nID)) TheObjects().lDeleted.push_back(nID);
  };
  oHooks.pfnReportLoadError = [](Ozm::KavraLib::PluginFactory *pFactory, const char *szMessage) {
    std::lock_guard<std::mutex> oLock(TheObjects().oMutex);
    TheObjects().lLoadErrors.emplace_back(Text(pFactory->szInternalName), szMessage);
  };
  oHooks.pfnGetFirstPluginObject = [](int64_t *pnID, char *szName, size_t nSize) {
    std::lock_guard<std::mutex> oLock(TheObjects().oMutex);
    if (TheObjects().mLive.empty()) return false;
    *pnID = TheObjects().mLive.begin()->first;
    snprintf(szName, nSize, "%s", TheObjects().mLive.begin()->second.sName.c_str());
    return true;
  };
  oHooks.pfnGetDataBlockFactory = [](int32_t nUnit) {
    return nUnit == 0 ? TheObjects().pDataBlockFactory : nullptr;
  };
  oHooks.pfnApplyCUDASelection = [](const OzmPluginCUDASelection_s &rSelection) {
    TheObjects().lSelections.push_back(rSelection);
  };
  return oHooks;
}

} // namespace OzmPluginTest
