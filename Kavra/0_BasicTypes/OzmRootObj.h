#pragma once
// The root object of an engine thread: owner of the thread's globally owned objects (plug-ins, event
// contexts, properties and the engine's bookkeeping lists), the two plug-in loading settings, and the run
// list of the objects that receive the per-frame "Run" event. Each thread that uses the object model has
// one, found through a thread-local slot that is set while the object lives.
//
// The run list is changed only between passes: additions and removals made while a pass walks the list
// wait in two pending lists and are applied when the pass ends. Everything here runs on the owning
// thread and takes no locks.

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmStrongObjRef.h"

class OzmRootObj_c : public OzmObj_tc<OzmRootObj_c>
{
public:
  OzmRootObj_c();

  // The calling thread's root object, or null.
  static OzmRootObj_c *GetInstance();
  static uint16_t GetObjTypeID() { return GetStaticOzmObjType(); }

  // Run list of the calling thread's root object. Adding or removing does nothing on a thread without
  // one; while a pass runs, the change waits for its end.
  static void AddRunObj(OzmObj_c *pObj);
  static void RemoveRunObj(OzmObj_c *pObj);
  static bool IsRunObj(const OzmObj_c *pObj); // pending additions do not count

  // One pass of "Run" events over the run list: every listed object still alive whose run level is at
  // least nLevel. Level 1 is the pass of threads without a workspace; the frame loop passes its frame
  // number. A level-1 pass first runs the shape data cache's queued work.
  void RunObjects(int32_t nLevel);
  void ApplyPendingRunListChanges();

  // The id of the first plug-in in "lpcPlugins" whose "cInternalName" equals the text, or 0.
  int64_t FindPluginByInternalName(const char *szInternalName) const;

  // Triggers "PluginLoadError" on the calling thread's root object; nothing without one. Texts may be null.
  static void RaisePluginLoadError(const char *szName, const char *szInternalName, const char *szDescription,
                                   const char *szPluginType, const char *szErrorMessage);

  int32_t GetRunListCount() const { return loRunList.GetCount(); }
  int64_t GetRunListID(int32_t nIndex) const { return loRunList[nIndex]; }

  // Members, in declaration order; the registration takes the offsets of the published ones.
  OzmGrowingList_tc<int64_t> loRunList{"OzmRootObj_c::loRunList"};
  OzmGrowingList_tc<int64_t> loPendingAdditions{"OzmRootObj_c::loPendingAdditions"};
  OzmGrowingList_tc<int64_t> loPendingRemovals{"OzmRootObj_c::loPendingRemovals"};
  uint8_t isIterating = 0;
  OzmStrongObjRefList_c lpcPlugins;
  OzmStrongObjRefList_c lpcEventContexts;
  OzmStrongObjRefList_c lpcBookkeeping3;
  OzmStrongObjRefList_c lpcBookkeeping4;
  OzmStrongObjRefList_c lpcBookkeeping5;
  OzmStrongObjRefList_c lpcBookkeeping6;
  OzmStrongObjRefList_c lpcProperties;
  OzmStrongObjRefList_c lpcProfileObjects; // the thread's serializable profile object
  OzmString_c cLoadPluginsFromDirectory;
  OzmString_c cLoadPluginsMask;
  OzmString_c cAppliedPluginsMask;
};

// The context of "PluginLoadError".
class OzmECPluginLoadError_c : public OzmEC_tc<OzmECPluginLoadError_c>
{
public:
  static void RegisterProperties();

  OzmString_c cName;
  OzmString_c cPluginType;
  OzmString_c cInternalName;
  OzmString_c cDescription;
  OzmString_c cErrorMessage;
};

// What the Run pass needs of the message layer and the volume data cache, and the root object's plug-in
// settings of the plug-in host. Installed by the engine start (KavraModule_InstallHooks); a missing entry is
// fatal. The fallbacks do nothing: nothing handles the pending messages or a volume data cache yet, and the
// settings were never connected to the plug-in host.
struct OzmRootObjHooks_s
{
  void (*pfnProcessPendingMessages)() = nullptr; // the calling thread's pending messages, once
  void (*pfnVolumeDataCacheStep)() = nullptr;    // after a level-1 pass
  // The plug-in host's side of "UpdateInternalData" on the main thread.
  void (*pfnSetPluginMask)(const char *szMask) = nullptr;
  void (*pfnLoadPluginsFromFolder)(const char *szFolder) = nullptr;
};
void OzmRootObj_SetHooks(const OzmRootObjHooks_s &rHooks);
const OzmRootObjHooks_s &OzmRootObj_GetHooks();

// The engine module's registration step of the root object: "OzmRootObject" (after "OzmPlugin" in the
// fixed order) and "OzmECPluginLoadError" with the event "PluginLoadError", the handlers, and the root
// object of the calling thread when it has an object table. The clean-up step deletes that root object
// and removes both types.
void OzmRootObj_RegisterTypes();
void OzmRootObj_UnregisterTypes();
