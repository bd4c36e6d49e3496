#pragma once
// The readout kinds of volume boxes: the 11 values of the enumerator type "OzmReadoutType", in value
// order, as the type registry appends them to the enumerator's value list (no icon, no flags, no
// aliases), and the type's own description.

#include <cstdint>

#include "9_Graphics/OzmBmpTypes.h"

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
