#pragma once
// The edit-scene command: every change a user interface makes to a scene (member values, new, deleted and
// moved objects, objects read from text) travels as one "EditScene" context that lists the changes as
// records. The "EditScene" handler of every object applies the records in a fixed order (create, delete,
// set parent, set value, read text), then lets each changed object update itself: an object that reports
// an error text gets the members back that set-value records changed (the other changes stay), the others
// notify the member changes to their subscribers. A command applies its records once; there is no undo
// list.
//
// Commands are applied on the thread that owns the receiving object; records name objects by id in that
// thread. The edit depth is process-wide.

#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmFullObjID.h"
#include "9_Graphics/OzmBmp.h"

#include <cstdint>

class OzmObj_c;

// Records, in the layout of their registered types.
class OzmSetSubObjValueInfo_c
{
public:
  OzmFullObjID_g gObjTarget;
  OzmString_c cSubObj; // member path; anything from the first 0xA8 on is not part of it
  OzmString_c cInternalValue;
  OzmString_c cVisibleValue;
  int32_t isSetUsingCustomEvent = 0; // not published; the handler does not read it
};

class OzmCreateObjInfo_c
{
public:
  int64_t oParent = -1;
  int64_t oNewObjID = -1;
  uint16_t eObjType = 0;
  int32_t isInsertFirst = 0;
  OzmString_c cStrongObjRefContainer; // empty or unknown: the parent's default container
};

class OzmDeleteObjInfo_c
{
public:
  OzmFullObjID_g gObjTarget;
};

class OzmSetParentInfo_c
{
public:
  int64_t oObjTarget = -1;
  int64_t oNewParent = -1;
};

class OzmDeserializeObjInfo_c
{
public:
  int64_t oParent = -1;
  OzmString_c cString;
};

typedef OzmGrowingList_tc<OzmSetSubObjValueInfo_c, int32_t, 4> OzmSetSubObjValueInfoGrowingList_t;
typedef OzmGrowingList_tc<OzmCreateObjInfo_c, int32_t, 0> OzmCreateObjInfoGrowingList_t;
typedef OzmGrowingList_tc<OzmDeleteObjInfo_c, int32_t, 4> OzmDeleteObjInfoGrowingList_t;
typedef OzmGrowingList_tc<OzmSetParentInfo_c, int32_t, 4> OzmSetParentInfoGrowingList_t;
typedef OzmGrowingList_tc<OzmDeserializeObjInfo_c, int32_t, 4> OzmDeserializeObjInfoGrowingList_t;
typedef OzmGrowingList_tc<int64_t, int32_t, 4> OzmChangedObjGrowingList_t; // each id once, first seen first

// How many objects a command touches, by kind of change.
struct OzmEditSceneCounts_s
{
  int32_t nCreate = 0;
  int32_t nEdit = 0; // ids the set-value records add beyond those the set-parent records named
  int32_t nRelocate = 0;
  int32_t nDeserialize = 0;
};

class OzmECEditScene_c : public OzmEC_tc<OzmECEditScene_c>
{
public:
  OzmECEditScene_c() = default;
  OzmECEditScene_c(int32_t isTriggerEvenWhenLinkedScenesArg, int32_t isForceTriggerOnLinkParentArg)
      : isTriggerEvenWhenLinkedScenes(isTriggerEvenWhenLinkedScenesArg),
        isForceTriggerOnLinkParent(isForceTriggerOnLinkParentArg)
  {}
  OzmECEditScene_c(const OzmECEditScene_c &rOther);
  ~OzmECEditScene_c() override;

  static void RegisterProperties();

  // A set-value record for the member of the object's type (after alias resolution) with the value's text
  // and verbose text; nothing when the type has no such member.
  void AddSetSubObjValue(const OzmFullObjID_g &gTarget, OzmObj_c *pObj, const char *szSubObj,
                         const void *pValue);
  // The changed objects (each id once) and the counts.
  void CollectChangedObjects(OzmChangedObjGrowingList_t *pChanged, OzmEditSceneCounts_s *pCounts) const;
  // Set-value records of the menu members "<DeleteObj>", "<CreateObj>" and "<SetParent>" become records of
  // their own kind; the others keep their order.
  void ResolveMenuActionRecords();
  // One line that counts the records ("Create 1 object, edit 2 objects"; "(Inactive edit command)").
  void GetTypeDisplayName(OzmString_c *pText) const override;

  // The fields, in registration order.
  OzmBmp_c cBmp;
  OzmString_c cName;
  OzmSetSubObjValueInfoGrowingList_t lcSetSubObjValueInfo{"_lcOzmSetSubObjValueInfo"};
  OzmCreateObjInfoGrowingList_t lcCreateObjInfo{"_lcOzmCreateObjInfo"};
  OzmDeleteObjInfoGrowingList_t lcDeleteObjInfo{"_lcOzmDeleteObjInfo"};
  OzmSetParentInfoGrowingList_t lcSetParentInfo{"_lcOzmSetParentInfo"};
  OzmDeserializeObjInfoGrowingList_t lcDeserializeObjInfo{"_lcOzmDeserializeObjInfo"};
  int32_t isTriggerEvenWhenLinkedScenes = 0; // carried for receivers
  int32_t isForceTriggerOnLinkParent = 0;    // the command goes to the nearest full-id root above the target
};

// The edit depth: raised while the create records of a command are applied, so that types can tell objects
// made by an edit from others.
int32_t OzmECEditScene_GetEditDepth();
void OzmECEditScene_AddEditDepth(int32_t nDelta);

// Commands posted to the target (it may live in another thread). SetValue: one set-value record with the
// value's text (isBinary is handed to the value's writer) and an empty visible value. DeleteObj: one delete
// record. MoveObjects: the ids of objects of the calling thread move under the new parent, in one command
// "Move objects" posted to the parent's full-id root; nothing when none of them exists. Each answers whether
// a command was posted.
bool OzmEditScene_SetValue(const OzmFullObjID_g &gTarget, const char *szSubObj, const void *pValue,
                           uint16_t uValueType, int32_t isBinary);
bool OzmEditScene_DeleteObj(const OzmFullObjID_g &gTarget);
bool OzmEditScene_MoveObjects(OzmObj_c *pNewParent, const int64_t *pObjIDs, int32_t nCount);

uint16_t OzmECEditScene_GetEventType();
uint16_t OzmECEditScene_GetTypeID();

// The engine module's registration step: the record types with their lists, "OzmECEditScene" with the
// event "EditScene", and the handler of "OzmObj"; and its reverse.
void OzmEditScene_RegisterTypes();
void OzmEditScene_UnregisterTypes();
