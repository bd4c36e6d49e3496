#pragma once
// Aliases of object references: alias objects (parentless scene objects whose id is the hash of their name,
// offered first in reference choice lists) and named aliases (an object id written and read under a name
// in reference texts). Both tables are module-wide, bounded, and used on the engine's threads under the
// caller's care: nothing in the engine creates entries yet.

#include "2_SceneObjects/OzmSceneObj.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"

#include <cstdint>

class OzmObjRefAlias_c : public OzmObj_tc<OzmObjRefAlias_c, OzmSceneObj_c>
{
public:
  OzmObjRefAlias_c() = default;
  OzmObjRefAlias_c(const OzmObjRefAlias_c &rOther);
  ~OzmObjRefAlias_c() override;

  // The display text.
  void GetTypeDisplayName(OzmString_c *pText) const override;

  OzmString_c cDisplayText;
  OzmString_c cName;
  OzmString_c cSecondText;
};

// The context of "ListOzmObjRefAliases" (category "ProxyLib"): no members; the engine neither raises nor
// handles the event.
class OzmECListOzmObjRefAliases_c : public OzmEC_tc<OzmECListOzmObjRefAliases_c>
{
};

// The default value record that registrations of reference properties pass: no object.
struct OzmObjRefDefault_s
{
  int64_t nObjID;
  int64_t nSecond;
  int32_t nThird;
  int32_t nFourth;
};
static_assert(sizeof(OzmObjRefDefault_s) == 24);
inline constexpr OzmObjRefDefault_s c_oOzmObjRefDefault = {-1, -1, 1000, -1};

constexpr int32_t OZMOBJREFALIAS_MAX_OBJECTS = 64;
constexpr int32_t OZMOBJREFALIAS_MAX_NAMED = 512;

// A parentless alias object with the id OzmASCII_Hash64(name); its id, or -1 when the table is full, the
// name is empty or an object with that id exists.
int64_t OzmObjRef_CreateOzmObjRefAlias(const char *szName, const char *szDisplayText,
                                       const char *szSecondText);
// Deletes the alias object with that id; an id not in the table is an engine fault (fatal).
void OzmObjRef_DeleteOzmObjRefAlias(int64_t nObjID);
int32_t OzmObjRef_GetOzmObjRefAliasCount();
OzmObjRefAlias_c *OzmObjRef_GetOzmObjRefAlias(int32_t nIndex); // null out of range

struct OzmObjRefNamedAlias_s
{
  int64_t nObjID;
  OzmString_c cName;
  OzmString_c cSecondText;
};
// Appends {object id, name, text}; false (nothing added) for a null object or a full table.
bool OzmObjRef_AddNamedAlias(const OzmObj_c *pObj, const char *szName, const char *szSecondText);
int32_t OzmObjRef_GetNamedAliasCount();
const OzmObjRefNamedAlias_s *OzmObjRef_GetNamedAlias(int32_t nIndex); // null out of range
// The first entry with that id / that name (exact); null when none.
const OzmObjRefNamedAlias_s *OzmObjRef_FindNamedAliasByID(int64_t nObjID);
const OzmObjRefNamedAlias_s *OzmObjRef_FindNamedAliasByName(const char *szName);

// Engine module start and stop: "OzmObjReferenceAlias" with its handlers; the stop deletes the remaining
// alias objects and empties both tables.
void OzmObjRefAlias_RegisterType();
void OzmObjRefAlias_UnregisterType();
// A later step of the engine start and stop: the alias-list context type and its event.
void OzmObjRefAlias_RegisterListEvent();
void OzmObjRefAlias_UnregisterListEvent();
