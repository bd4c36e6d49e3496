#pragma once
// The serializable profile object: the client's face of code-region profiling, one per thread, kept in the
// profile list of the thread's root object and stored inside its parent's file. It offers actions to begin,
// end, pause, resume and reset profiling, display options, allocation figures of a profiling run and a list
// of profile items (one per code region and calling context, flat in tree order). No profiler supplies
// region data in this engine: ProfileEnabled reads 0, the item list stays empty and the actions only clear
// themselves. Objects live on one thread.

#include "2_SceneObjects/OzmNamedObj.h"
#include "2_SceneObjects/OzmSceneObj.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmStrongObjRef.h"

#include <cstdint>

class OzmSerializableProfileItem_c : public OzmObj_tc<OzmSerializableProfileItem_c, OzmSceneObj_c>
{
public:
  OzmSerializableProfileItem_c() = default;
  OzmSerializableProfileItem_c(const OzmSerializableProfileItem_c &rOther);
  ~OzmSerializableProfileItem_c() override;

  OzmString_c cName; // the code region
  float rRelativePercentage = 0;
  float rAbsolutePercentageLocal = 0;
  float rAbsolutePercentageGlobal = 0;
  int64_t nTotalMicrosecondsLocal = 0;
  int64_t nTotalMicrosecondsGlobal = 0;
  int32_t nRunCountLocal = 0;
  int32_t nRunCountGlobal = 0;
  float rMicrosecondsPerCall = 0;
  int32_t nIndent = 0;       // depth in the tree
  int32_t isAnyChildren = 0; // deeper items follow
  OzmString_c cFilename;
  int32_t nLinenumber = 0;
};

class OzmSerializableProfileObj_c : public OzmObj_tc<OzmSerializableProfileObj_c, OzmNamedObj_c>
{
public:
  OzmSerializableProfileObj_c() { lpcProfileItems.SetOwner(this); }
  OzmSerializableProfileObj_c(const OzmSerializableProfileObj_c &rOther);
  ~OzmSerializableProfileObj_c() override;

  // The calling thread's profile object: the first of its root object's profile list, created there when
  // the list is empty. Null on a thread without a root object.
  static OzmSerializableProfileObj_c *GetInstance();

  // "Profile (Empty)", "Profile (1 entry)", "Profile (<n> entries)".
  void GetTypeDisplayName(OzmString_c *pText) const override;
  // The object's name when it has one, else the scene object's default.
  void GetDefaultSerializationName(OzmString_c *pName) override;

  OzmStrongObjRefList_c lpcProfileItems;
  OzmString_c cThreadProfileInfo;
  int32_t isReset = 0;
  int32_t isShowRemaining = 1;
  int32_t nProfileItem = 0;
  int32_t nUpdateThreadStateInterval = 0; // ms
  int32_t nUpdateChildListInterval = 0;   // ms
  int32_t isShowMostUniqueState = 0;
  int32_t isProfileEnabled = 0;
  int64_t nBytesAllocatedAtProfilingStart = 0;
  int64_t nMaxBytesAllocatedAtProfilingStart = 0;
  int64_t nBytesAllocatedAtProfilingEnd = 0;
  int64_t nMaxBytesAllocatedAtProfilingEnd = 0;
  int32_t isBeginProfiling = 0;
  int32_t isEndProfiling = 0;
  int32_t isPauseProfiling = 0;
  int32_t isResumeProfiling = 0;
};

// Engine module start, after the named object: "OzmSerializableProfileItem" then
// "OzmSerializableProfileObj" with their members and handlers. The stop removes both.
void OzmSerializableProfile_RegisterTypes();
void OzmSerializableProfile_UnregisterTypes();
