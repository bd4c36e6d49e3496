#pragma once
// The bitmap types in the type registry: the value type "OzmBmp" with its members and handlers, the
// enumerator value's icon member "cBmp", the object type "OzmBmpObj" through which a named bitmap is
// shared by id, and the list type "OzmBmpGrowingList". Each step registers at its place in the engine's
// fixed type-id order ("OzmBmp" 323, "OzmBmpObj" 324, "OzmBmpGrowingList" 327) and its reverse removes
// what it registered, so a start-up after a shut-down registers everything afresh.
//
// Registration runs during start-up on the initialising thread. The object layer's side of published
// bitmaps is installed with "OzmBmpObj" and removed with it: from then on a named bitmap made on a
// thread with an object table is found there by the id of its name.

#include <cstdint>

#include "4_ObjectModel/OzmObj.h"

class OzmBmp_c;
class OzmEC_c;

struct OzmBmpTypeInfo_s
{
  const char *szName;
  const char *szBaseName;
  int32_t nSize; // bytes
  const char *szDisplayName;
  const char *szPluralDisplayName;
  const char *szDescription;
  const char *szCategory;
};

struct OzmBmpMemberInfo_s
{
  const char *szOwnerType;
  const char *szInternalName;
  const char *szTypeName;
  int32_t nOffset; // bytes into the owner
  const char *szDisplayName;
  const char *szDescription;
  int32_t nFlags;
  const char *szCategory;
};

const OzmBmpTypeInfo_s &OzmBmp_GetTypeInfo();            // "OzmBmp"
const OzmBmpTypeInfo_s &OzmBmpObj_GetTypeInfo();         // "OzmBmpObj"; the size is the class's own
const OzmBmpTypeInfo_s &OzmBmpGrowingList_GetTypeInfo(); // "OzmBmpGrowingList"; list item type "OzmBmp"

// The members of "OzmBmp" in registration order (which fixes their sub-object ids). "oBmpObj" takes an
// object-reference type context whose required type is "OzmBmp"'s own new id.
const OzmBmpMemberInfo_s *OzmBmp_GetMembers(int32_t *pnCount);
// The member "cBmp" of "OzmEnumValue", registered after that type's own members.
const OzmBmpMemberInfo_s &OzmBmp_GetEnumValueIconMember();

// The object of a published bitmap. It points at the bitmap that published it; the bitmap owns the
// object and deletes it when it is cleared or destroyed.
class OzmBmpObj_c : public OzmObj_tc<OzmBmpObj_c>
{
public:
  OzmBmp_c *pcBmp = nullptr; // not owned
};

// "OzmBmp" with its members and handlers, then "cBmp" on "OzmEnumValue" (once per registry).
void OzmBmp_RegisterTypes();
void OzmBmp_UnregisterTypes();
uint16_t OzmBmp_GetTypeID(); // 0 while not registered

// "OzmBmpObj"; installs the bitmaps' object hooks, and its reverse removes them.
void OzmBmpObj_RegisterType();
void OzmBmpObj_UnregisterType();
uint16_t OzmBmpObj_GetTypeID(); // 0 while not registered
// The bitmap of the calling thread's "OzmBmpObj" object with this id, or null.
OzmBmp_c *OzmBmpObj_FindBitmap(int64_t nObjID);

void OzmBmpGrowingList_RegisterType();
void OzmBmpGrowingList_UnregisterType();

// The two registration steps of the start-up: "OzmBmp" then "OzmBmpObj" (ids 323 and 324), and
// "OzmReadoutType" then "OzmBmpGrowingList" (ids 326 and 327); each reverse unregisters in the opposite
// order.
void OzmBmpTypes_Register();
void OzmBmpTypes_Unregister();
void OzmBmpTypes_RegisterReadoutAndList();
void OzmBmpTypes_UnregisterReadoutAndList();

// Value handlers of "OzmBmp". "BeginDelete" clears the member; "CopySubObject" makes the value first in
// raw memory (construct flag), then clears the destination and assigns the source to it (a published
// source makes it a reference); "CalculateHash" adds nothing. A null context does nothing.
void OzmBmp_OnBeginDelete(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmBmp_OnCopySubObject(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmBmp_OnCalculateHash(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
