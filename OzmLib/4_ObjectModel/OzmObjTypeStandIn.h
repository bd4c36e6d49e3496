#pragma once
// Stand-ins for the engine's object types 28 to 457. Type ids are handed out in registration order and
// other libraries keep values derived from them, so the start-up must register every one of these types
// in its fixed place even while the subsystem that owns it does not exist yet. A stand-in is the type
// with its name, base type, object size and category and nothing else: no members, no handlers of its
// own, no type context. Object stand-ins create plain OzmObj_c objects through the "Alloc" handler they
// inherit; context stand-ins create plain OzmEC_c objects.
//
// How a real registration step takes over: the start-up registers ids 28 to 457 as a sequence of real
// steps and stand-in ranges, for example
//
//   OzmObjTypeStandIn_RegisterRange(28, 28);
//   OzmECProxySubscriptionChange_RegisterType();     // 29
//   OzmObjTypeStandIn_RegisterRange(30, 32);
//   OzmObjFunctions_RegisterCallType();              // 33
//   ...
//
// and when a subsystem arrives, the start-up calls its real step in place of the stand-in range for its
// ids. Nothing is registered twice and nothing is filled in afterwards: the real step registers its types
// in full at the same ids. The table keeps the rows of the real types too: it is the list of names the
// ids belong to, and every stand-in range checks against it that the registrations before it handed out
// exactly the ids they should.
//
// Id 444 is a reserved id with no type behind it in any subsystem; its stand-in is the placeholder
// "OzmReservedType444", a value type (so no object of it is ever created and the proxy classes leave it
// out) of the category "SystemOnly", until the workspace step takes the id.
//
// Registration runs during start-up on the initialising thread, like every registration step.

#include <cstdint>

constexpr int32_t OZMSTANDIN_FIRST_ID = 28;
constexpr int32_t OZMSTANDIN_LAST_ID = 457;
constexpr int32_t OZMSTANDIN_COUNT = OZMSTANDIN_LAST_ID - OZMSTANDIN_FIRST_ID + 1;

enum : uint32_t
{
  // "OzmEC" followed by an event name: the type is registered with its event (and the event's relay twin).
  OZMSTANDIN_EVENT_CONTEXT = 0x01,
  // A context type without an event of its own (an abstract context base, the function-call context).
  OZMSTANDIN_CONTEXT = 0x02,
  OZMSTANDIN_ENUM = 0x04, // an enumerator: derives from "OzmEnum32" or "OzmEnum64"
  OZMSTANDIN_LIST = 0x08, // a list or map kind (a collection type)
  OZMSTANDIN_RESERVED = 0x10,
};

struct OzmObjTypeStandIn_s
{
  int32_t nID;
  const char *szName;
  const char *szBaseName;
  uint32_t uObjectSize;
  // Null: the base type's. A category that is not registered yet (it comes with a later step) counts as
  // the empty one.
  const char *szCategory;
  uint32_t uFlags;
};

// The rows of ids 28 to 457 in id order (row i has id 28 + i).
const OzmObjTypeStandIn_s *OzmObjTypeStandIn_GetTable();
// The row of an id, or null outside 28 to 457.
const OzmObjTypeStandIn_s *OzmObjTypeStandIn_Find(int32_t nID);
// The event of an OZMSTANDIN_EVENT_CONTEXT row: its name without "OzmEC". Null for every other row.
const char *OzmObjTypeStandIn_GetEventName(const OzmObjTypeStandIn_s &rRow);

// Registers the stand-ins of ids nFirstID to nLastID in order. Fatal when the range lies outside 28 to
// 457, when the registry would hand out another id than a row's (a registration before it is missing or
// extra), when the type at nFirstID - 1 is not the one the table names there, or when a base type is not
// registered.
void OzmObjTypeStandIn_RegisterRange(int32_t nFirstID, int32_t nLastID);
