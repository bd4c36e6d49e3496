#pragma once
// The kinds of BLOB-backed list members: "OzmGrowingListBLOB" and one kind per element format
// ("OzmGrowingListBLOB" followed by the format: BOOL, BOOLx2, ... R64x4). A member of such a kind is an
// OzmGrowingListBLOB_c; its kind's type context names the element format and the item kind.
//
// Copies share the block. Two values compare equal when their element formats, counts and bytes are equal.
// Text form: the element count, then (when it is not 0) "," and the bytes in the text of "OzmBLOB"; in
// binary form the count is 8 bytes. A read is refused unless the bytes are exactly those of count elements.
//
// Registration runs during start-up on the initialising thread; the handlers run on the owner's thread.

#include <cstdint>

#include "4_ObjectModel/OzmGrowingListSubObj.h"

// The type context of a BLOB-backed list kind.
class OzmGrowingListBLOBObjTypeContext_c : public OzmListItemObjTypeContext_c
{
public:
  OzmGrowingListBLOBObjTypeContext_c() = default;
  OzmGrowingListBLOBObjTypeContext_c(const char *szItem, int32_t nItemUnits, int32_t nUnitBits)
      : OzmListItemObjTypeContext_c(szItem), nItemSize(nItemUnits), nComponentBits(nUnitBits)
  {}
  int32_t nItemSize = 0;      // units per element; 0: no format (the base kind)
  int32_t nComponentBits = 0; // 8 or 1
};

// The BLOB-list step (ids 184 to 228): "OzmGrowingListBLOB" with its members and handlers, then the 44
// format kinds in the order of g_aOzmGrowingListBLOBFormats. "OzmGrowingListPOD", "OzmBLOB", "N32" and
// "N64" must be registered. The reverse unregisters the format kinds in reverse, then the base kind.
void OzmGrowingListBLOBSubObj_RegisterTypes();
void OzmGrowingListBLOBSubObj_UnregisterTypes();
uint16_t OzmGrowingListBLOB_GetTypeID();
// The format a kind gives its values, or null for a kind that is none of these.
const OzmGrowingListBLOBObjTypeContext_c *OzmGrowingListBLOB_GetFormat(uint16_t uKind);
