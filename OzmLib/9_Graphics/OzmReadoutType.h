#pragma once
// The readout kinds of volume boxes: the enumerator type "OzmReadoutType" (id 326) with its 11 values in
// value order. The values live in one process-wide list (no icon, no flags, no aliases), built by the
// first registration and kept until the process ends; the type's "GetEnumList" handler answers with it.

#include <cstdint>

#include "9_Graphics/OzmBmpTypes.h"

class OzmEC_c;
class OzmEnumValueList_c;

constexpr int32_t OZMREADOUTTYPE_COUNT = 11;

enum OzmReadoutType_e : int32_t
{
  eOzmReadoutDirectValue = 0,
  eOzmReadoutDeltaX = 1,
  eOzmReadoutDeltaY = 2,
  eOzmReadoutDeltaZ = 3,
  eOzmReadoutDifferenceX = 4,
  eOzmReadoutDifferenceY = 5,
  eOzmReadoutDifferenceZ = 6,
  eOzmReadoutDifferenceXY = 7,
  eOzmReadoutDifferenceXZ = 8,
  eOzmReadoutDifferenceYZ = 9,
  eOzmReadoutDifferenceXYZ = 10,
};

struct OzmReadoutTypeValue_s
{
  int64_t nValue;
  const char *szInternal; // the internal value string
  const char *szVisible;
  const char *szDescription;
};

const OzmReadoutTypeValue_s *OzmReadoutType_GetValues(int32_t *pnCount);
// The visible value of a readout type; null outside 0 to 10.
const char *OzmReadoutType_GetDisplayName(int32_t nValue);
// "OzmReadoutType", base "OzmEnum32", 4 bytes; its "GetEnumList" handler answers the value list.
const OzmBmpTypeInfo_s &OzmReadoutType_GetTypeInfo();

// Registration of "OzmReadoutType" and its reverse; the id is 0 while it is not registered.
void OzmReadoutType_RegisterType();
void OzmReadoutType_UnregisterType();
uint16_t OzmReadoutType_GetTypeID();
// The process-wide value list (built on first use).
const OzmEnumValueList_c &OzmReadoutType_GetValueList();
// "GetEnumList" of the type: the value list above. A null context does nothing.
void OzmReadoutType_OnGetEnumList(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
