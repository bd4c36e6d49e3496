#pragma once
// The profile object through which clients and the explorer look at the engine's code-region profiler: a
// list of profile items (one per profiled region), a text of the recent thread states, a reset action and
// display settings. No code-region profiler stands behind it in this engine (the profiler service answers
// no tree and no thread states), so the object reports "Profiling enabled" false and never gets items; it
// keeps the object model and the proxy library's profile class complete.
//
// The types register in two phases: the object types with the early object types (ids 30 and 31), their
// members and string kinds in the later value phase (ids 142 and 143). Objects live on one thread.

#include <cstdint>

#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmObj.h"

// "Profile (Empty)", "Profile (1 entry)", "Profile (<n> entries)".
void OzmProfile_DisplayName(int32_t nItems, OzmString_c *pText);

class OzmProfileObj_c : public OzmObj_tc<OzmProfileObj_c>
{
public:
  // "Profile (Empty)", "Profile (1 entry)", "Profile (<n> entries)".
  void GetTypeDisplayName(OzmString_c *pText) const override;
  // Before the explorer reads the data: no items counted, every item child unseen; nothing more without a
  // profile tree.
  void RefreshTree();
  // Before the explorer reads the thread states: the text emptied; nothing more without thread states.
  void RefreshThreadState();

  // In this order in the object; registered in another (see the registration).
  int32_t isReset = 0;
  int32_t nProfileItem = 0;
  int32_t isProfileEnabled = 0;
  int32_t isShowRemaining = 0;
  int32_t isShowMostUniqueState = 0;
  OzmString_c cThreadProfileInfo;
  int32_t nUpdateThreadStateInterval = 0;
  int32_t nUpdateChildListInterval = 0;
  OzmString_c cSelectedRegion; // not registered
};

class OzmProfileItemObj_c : public OzmObj_tc<OzmProfileItemObj_c>
{
public:
  float rRelativePercentage = 0;
  float rAbsolutePercentageLocal = 0;
  float rAbsolutePercentageGlobal = 0;
  float rMillisecondsPerCall = 0;
  int32_t nTotalMillisecondsLocal = 0;
  int32_t nTotalMillisecondsGlobal = 0;
  int32_t nRunCountLocal = 0;
  int32_t nRunCountGlobal = 0;
  int32_t nIndent = 0;
  int32_t isAnyChildren = 0;
  OzmString_c cName;
  // Bookkeeping of a refresh.
  int32_t isSeen = 0;
  int32_t isSelected = 0;
  int32_t isMatched = 0;
  const void *pProfilerNode = nullptr;
};

// "OzmProfileObj" (id 30) and "OzmProfileItemObj" (id 31) with their handlers.
void OzmProfileObj_RegisterType();
void OzmProfileItemObj_RegisterType();
// The value phase: "OzmProfileRegionString" (id 142) and the item's members, then
// "OzmThreadProfileInfoString" (id 143) and the profile object's members. Needs the string and atomic kinds.
void OzmProfileItemObj_RegisterSubObjects();
void OzmProfileObj_RegisterSubObjects();
// Shut-down, by name: "OzmThreadProfileInfoString" and "OzmProfileObj"; "OzmProfileItemObj" and
// "OzmProfileRegionString".
void OzmProfileObj_UnregisterType();
void OzmProfileItemObj_UnregisterType();
