#pragma once
// What the type registry is told about the bitmap types: the value type "OzmBmp" with its members, the
// enumerator value's icon member "cBmp", the object type "OzmBmpObj" and the list type
// "OzmBmpGrowingList"; plus the bodies of the bitmap value type's event handlers. The registry's start-up
// registers them in this order: "OzmBmp" with "cBmp", "OzmBmpObj", the stock icons, and later
// "OzmReadoutType" and "OzmBmpGrowingList".

#include <cstdint>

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
  int32_t nOffset; // bytes into the owner; -1: after the owner's own members
  const char *szDisplayName;
  const char *szDescription;
  int32_t nFlags;
  const char *szCategory;
};

const OzmBmpTypeInfo_s &OzmBmp_GetTypeInfo();            // "OzmBmp"
const OzmBmpTypeInfo_s &OzmBmpObj_GetTypeInfo();         // "OzmBmpObj"
const OzmBmpTypeInfo_s &OzmBmpGrowingList_GetTypeInfo(); // "OzmBmpGrowingList"; list item type "OzmBmp"

// The members of "OzmBmp" in registration order (which fixes their sub-object ids). "oBmpObj" takes an
// object-reference type context whose required type is "OzmBmp"'s own new id.
const OzmBmpMemberInfo_s *OzmBmp_GetMembers(int32_t *pnCount);
// The member "cBmp" of "OzmEnumValue", registered after that type's own members.
const OzmBmpMemberInfo_s &OzmBmp_GetEnumValueIconMember();

// Handler bodies of the value type: "BeginDelete" clears the member; "CopySubObject" clears the
// destination member and assigns the source member to it; "CalculateHash" does nothing.
void OzmBmp_OnBeginDelete(void *pMember);
void OzmBmp_OnCopySubObject(void *pDestinationMember, const void *pSourceMember);
