#pragma once
// Categories of the type registry: object categories group types ("Abstract", "ProxyLib", "OzmEC"
// ...), sub-object categories group members ("System", "Parameters" ...) for the explorer, the
// documentation and the proxy library. A category is known by its index in its list, which never
// changes while the registry lives; both lists are filled during start-up on the initialising thread
// and only read afterwards. Registering a name twice adds a second entry; lookups find the first.

#include <cstdint>

#include "2_Misc/OzmBasicString.h"

class OzmObjCategory_c
{
public:
  OzmBasicString_c sName;
  OzmBasicString_c sDisplayName;
  OzmBasicString_c sDescription;
};

// The texts are not copied: they stay valid for the life of the registry (string literals).
class OzmSubObjCategory_c
{
public:
  const char *szInternalName;
  const char *szDisplayName;
  const char *szDescription;
  int32_t nFlags; // the explorer copies it onto the category's node
};

// Object categories. Registering the name "Abstract" remembers that entry as the abstract category.
int32_t OzmObjModel_RegisterOzmObjCategory(const char *szName, const char *szDisplayName,
                                           const char *szDescription);
const OzmObjCategory_c *OzmObjModel_GetOzmObjCategory(int32_t nIndex); // fatal outside the list
int32_t OzmObjModel_GetOzmObjCategoryCount();
// Exact match, a null name equal to the empty one; fatal "OzmObjModel_FindOzmObjCategory" when absent.
int32_t OzmObjModel_FindOzmObjCategory(const char *szName);
bool OzmObjModel_IsAbstractCategory(int32_t nIndex);
// Index of "SystemOnly" ("Objects that are not exposed in the API"), -1 before it is registered.
int32_t OzmObjModel_GetSystemOnlyCategory();
void OzmObjModel_SetSystemOnlyCategory(int32_t nIndex);

// The scene-unchanged stamp: one process-wide value, a millisecond time taken when the scene was known to
// be unchanged, or -1 at start and after a change. Every change of a child container of the main thread
// marks the scene changed.
void OzmObjModel_StampSceneUnchanged();
int64_t OzmObjModel_GetSceneUnchangedStamp();
void OzmObjModel_MarkSceneChanged(); // on the main thread only; elsewhere the stamp stays

// Sub-object categories.
const OzmSubObjCategory_c *OzmObjModel_RegisterOzmSubObjCategory(const char *szInternalName,
                                                                 const char *szDisplayName,
                                                                 const char *szDescription, int32_t nFlags);
const OzmSubObjCategory_c *OzmObjModel_GetOzmSubObjCategory(int32_t nIndex); // fatal outside the list
int32_t OzmObjModel_GetOzmSubObjCategoryCount();
// Exact match; fatal "OzmSubObjType_FindOzmSubObjCategory" when absent.
int32_t OzmSubObjType_FindOzmSubObjCategory(const char *szInternalName);
// The sixteen built-in categories, "System" (0) to "Statistics" (15), registered by the start-up.
void OzmObjModel_RegisterStandardSubObjCategories();
