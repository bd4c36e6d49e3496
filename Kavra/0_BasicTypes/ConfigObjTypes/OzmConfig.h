#pragma once
// The configuration container ("OzmConfig"): the one object that owns every configuration object. The
// engine start creates it, fills it from "OzmViewer.cfg" in the engine home folder (unless the start-up
// flags hold 0x100 or 0x80), creates the configuration objects the file did not supply, gives each its fixed
// id and lets them apply their settings. Its Save action writes the file back (unless the flags hold 0x400
// or 0x80). It also keeps the most recent project and workspace lists, the main window area, the log
// display options and the debug-symbol search path.
//
// The configuration file is outside input: only the container's own members and blocks of configuration
// objects (with the explorer's bookmarks inside them) are read from it; everything else is left out and
// logged.
//
// Created, loaded, saved and used on the thread that starts the engine; no locks.

#include "0_BasicTypes/ConfigObjTypes/OzmConfigObj.h"
#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmCompoundSubObj.h"
#include "4_ObjectModel/OzmStrongObjRef.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t OZMCONFIG_RECENT_MAX = 9;
constexpr uint32_t OZMCONFIG_NO_LOAD = 0x100;
constexpr uint32_t OZMCONFIG_NO_SAVE = 0x400;
constexpr uint32_t OZMCONFIG_NO_FILE = 0x80;

class OzmConfig_c : public OzmObj_tc<OzmConfig_c, OzmConfigObj_c>
{
public:
  OzmConfig_c();
  OzmConfig_c(const OzmConfig_c &rOther);
  ~OzmConfig_c() override;

  static OzmConfig_c *GetInstance(); // the container, or null
  static uint16_t GetObjTypeID() { return GetStaticOzmObjType(); }

  // Put the path at the head of the list, with the current time (a list keeps at most 9 entries).
  static void AddRecentProject(const char *szPath);
  static void AddRecentWorkspace(const char *szPath);

  OzmStrongObjRefList_c lpcConfigObjects;
  OzmGrowingList_tc<OzmString_c> lcMRWorkspace{"MRWorkspace"};
  OzmGrowingList_tc<OzmString_c> lcMRPrj{"MRPrj"};
  OzmN32Rectangle_s cMainWindowArea = {{25, 19}, {998, 748}};
  int32_t iLogLevelApp = 1;
  int32_t iLogLevelDebug = 0;
  int32_t isLogGroupNotificationVisible = 1;
  int32_t isLogGroupCommandVisible = 1;
  int32_t isSave = 0;
  OzmString_c cDebugSearchPath;
};

// The recent-entry order: the larger time first; equal times by the path parts (unsigned bytes, empty
// first). An entry is "<seconds since 1970>|||<path>".
int64_t OzmConfig_GetRecentEntryTime(const char *szEntry);
const char *OzmConfig_GetRecentEntryPath(const char *szEntry);
int OzmConfig_CompareRecentEntries(const OzmString_c &rA, const OzmString_c &rB);
// Adds the path to the list at the time given (seconds since 1970).
void OzmConfig_AddRecentEntry(OzmGrowingList_tc<OzmString_c> *pList, const char *szPath, int64_t nNow);

// The start and stop of the engine module: registers "OzmConfig", creates the container below the main
// message thread's object with its fixed id, and loads with the start-up flag word. DeInit deletes the
// container with every configuration object and unregisters the type.
void OzmConfig_Init(uint32_t uStartupFlags);
void OzmConfig_DeInit();
// Reads the file into the container (unless flags & 0x180), creates the missing configuration objects with
// their fixed ids, resets the version and applies every setting.
void OzmConfig_Load(uint32_t uStartupFlags);
// Writes the file unless the engine's start-up flags hold 0x480; silent when it cannot be opened.
void OzmConfig_Save();
// The folder of "OzmViewer.cfg": the engine home folder unless a host (or a test) names another one; an
// empty or null folder returns to the home folder.
void OzmConfig_SetFolder(const char *szFolder);
std::string OzmConfig_GetFilePath();
// The fixed object id of a configuration object of the type: the name hash of "OzmConfig_c::" + type name.
int64_t OzmConfig_GetFixedObjID(const char *szTypeName);
int32_t KavraLib_GetDefaultStartupFlags(); // 0x883

// What a configuration file may hold. The text's own member statements whose names pass pfnIsMember, and
// "CreateObj" blocks whose type passes pfnIsConfigType (each type once) and whose nested "CreateObj" blocks
// pass pfnIsNestedType and hold no objects themselves; "NewObj", "Include", the positional layouts and
// malformed statements are left out. Comments are removed. Each statement left out is described in
// *pIgnored.
struct OzmConfigFileFilter_s
{
  bool (*pfnIsMember)(const std::string &rName) = nullptr;
  bool (*pfnIsConfigType)(const std::string &rType) = nullptr;
  bool (*pfnIsNestedType)(const std::string &rType) = nullptr;
};
std::string OzmConfig_FilterFileText(const char *pText, size_t nLength, const OzmConfigFileFilter_s &rFilter,
                                     std::vector<std::string> *pIgnored);
