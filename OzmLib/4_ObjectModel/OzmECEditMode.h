#pragma once
// The contexts of the edit-mode transitions: "EnteringEditMode" when an object's (or a container's) edit
// mode starts, "ExitingEditMode" when it ends, listing the objects that changed meanwhile. Both are
// raised with the thread's reusable contexts; PropertyDescriptor names the container when a container
// raises them on its owner, and is null when the object raises them itself.

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"
#include "4_ObjectModel/OzmEC.h"

class OzmECEnteringEditMode_c : public OzmEC_tc<OzmECEnteringEditMode_c>
{
public:
  void SetPropertyDescriptor(const OzmSubObjType_c *pDescriptor) { PropertyDescriptor = pDescriptor; }
  void ResetForReuse() { PropertyDescriptor = nullptr; }
};

class OzmECExitingEditMode_c : public OzmEC_tc<OzmECExitingEditMode_c>
{
public:
  static void RegisterProperties();
  void SetPropertyDescriptor(const OzmSubObjType_c *pDescriptor) { PropertyDescriptor = pDescriptor; }
  void AddChangedObject(int64_t nObjID) { ChangedObjects.Append(nObjID); }
  void Reset()
  {
    PropertyDescriptor = nullptr;
    ChangedObjects.Clear();
  }
  void ResetForReuse() { Reset(); }

  OzmGrowingList_tc<int64_t, int32_t, 4> ChangedObjects{"loOzmObj"};
};

// "EnteringEditMode", then "ExitingEditMode" (whose member "ChangedObjects" needs the value kind
// "OzmObjRefGrowingList"; it is left out while that kind is not registered); and their removal.
void OzmECEditMode_RegisterClasses();
void OzmECEditMode_UnregisterClasses();
