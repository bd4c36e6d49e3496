#pragma once
// The engine's forwarded properties: names on an owner type that stand for a property of an object the
// owner holds. Registered once by the start-up, after every type and before the plug-ins load. An owner
// type that is not registered skips its rows; a target property that does not exist is fatal.

#include <cstdint>

struct OzmForwardedPropertyRow_s
{
  const char *szOwnerType;
  const char *szForwardedName;
  const char *szSubObject;  // the owner's member that refers to or holds the target object
  const char *szTargetType; // empty: the member's own type
  const char *szTargetProperty;
  int32_t anOptions[3];
};

// The rows in registration order.
const OzmForwardedPropertyRow_s *OzmForwardedPropertyTable_GetRows(int32_t *pnCount);
void OzmForwardedPropertyTable_Register();
