#pragma once
// The object model's notification contexts: id conflicts of posted objects ("ResolveIDConflict" with its
// enumerator of resolutions), the end of a post ("ObjectsPosted"), client messages ("GenericMessage"),
// a change below a manager ("NotifyChangeInChild"), a changed collection member ("CollectionChanged"),
// a clone's serialization lists ("CloneSerializationContextList") and the item type of a list member
// ("GetListItemObjType", which has no context type of its own).
//
// Defaults of the registered members are set by the types' "EndCreate" handlers, which run only for
// contexts made by the object factory; a raiser that builds a local context sets what it needs itself.

#include <cstdint>

#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"

// How a posted object whose id is taken in the receiving thread is resolved; the values of the
// enumerator "OzmResolveIDConflictMethod".
enum OzmResolveIDConflictMethod_e : int32_t
{
  eOzmResolveIDConflictUseNewID = 0,
  eOzmResolveIDConflictDiscardExistingObject = 1,
  eOzmResolveIDConflictDiscardNewObject = 2,
};

struct OzmResolveIDConflictMethodValue_s
{
  int32_t nValue;
  const char *szName;
  const char *szDisplayName;
  const char *szDescription;
};
// The three values with their names, in value order.
const OzmResolveIDConflictMethodValue_s *OzmResolveIDConflictMethod_GetValues(int32_t *pCount);
// Registers the enumerator type "OzmResolveIDConflictMethod" (base "OzmEnum32"); its value list is given by
// the enumerator kinds. Returns its id.
uint16_t OzmResolveIDConflictMethod_Register();

class OzmECResolveIDConflict_c : public OzmEC_tc<OzmECResolveIDConflict_c>
{
public:
  static void RegisterProperties();
  int32_t eResolveMethod = eOzmResolveIDConflictUseNewID;
  int64_t oConflictingScopedID = -1;
  int64_t oNewScopedID = -1;
};

class OzmECObjectsPosted_c : public OzmEC_tc<OzmECObjectsPosted_c>
{
public:
  static void RegisterProperties();
  // A context made by the object factory without parent, carrying the post id.
  static OzmECObjectsPosted_c *Create(int64_t nPostObjectsID);
  int64_t oPostObjectsID = -1;
};

class OzmECGenericMessage_c : public OzmEC_tc<OzmECGenericMessage_c, OzmECTwoWay_c>
{
public:
  static void RegisterProperties();
  OzmString_c cSubject;
  OzmString_c cMessage;
};

class OzmECNotifyChangeInChild_c : public OzmEC_tc<OzmECNotifyChangeInChild_c>
{
public:
  static void RegisterProperties();
  void Set(const OzmSubObjType_c *pContainerDescriptor, const OzmObj_c *pChild);
  int64_t ObjectChanged = -1;
};

class OzmECCollectionChanged_c : public OzmEC_tc<OzmECCollectionChanged_c>
{
public:
  void SetPropertyDescriptor(const OzmSubObjType_c *pDescriptor) { PropertyDescriptor = pDescriptor; }
};

class OzmECCloneSerializationContextList_c : public OzmEC_tc<OzmECCloneSerializationContextList_c>
{
public:
  static void RegisterProperties();
  int64_t oCloneTarget = -1;
};

// Built locally only: a list kind answers the registered type of its items.
class OzmECGetListItemObjType_c : public OzmEC_tc<OzmECGetListItemObjType_c>
{
public:
  uint16_t uResult = 0;
};

// Registration steps of the base library, each at its place in the fixed order (the members whose value
// kinds are not registered yet are left out), and their removal.
void OzmECResolveIDConflict_RegisterClasses(); // the enumerator, then "ResolveIDConflict"
void OzmECObjectsPosted_RegisterClass();
void OzmECGenericMessage_RegisterClass(); // after "OzmECTwoWay"
void OzmECNotifyChangeInChild_RegisterClass();
void OzmECCollectionChanged_RegisterClass();
void OzmECCloneSerializationContextList_RegisterClass();
void OzmECGetListItemObjType_RegisterClass(); // with the list kinds; "OzmEC" takes "OzmObj"'s change-parent
                                              // flag
void OzmECObjModel_UnregisterClasses();
