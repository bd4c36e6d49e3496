#pragma once
// The abstract base of the configuration objects ("OzmConfigObject"). It adds no members; each
// configuration type is a singleton reached through its own instance getter, set by its "EndCreate"
// handler and cleared by "BeginDelete".

#include "2_SceneObjects/OzmSceneObj.h"

#include <cstdint>

class OzmConfigObj_c : public OzmObj_tc<OzmConfigObj_c, OzmSceneObj_c>
{
public:
  OzmConfigObj_c() = default;
  static uint16_t GetObjTypeID() { return GetStaticOzmObjType(); }
};

// The engine module's registration step of the fixed id 420; the clean-up removes it.
void OzmConfigObj_RegisterType();
void OzmConfigObj_UnregisterType();

// Whether the object category exists (the rendering configuration registers "Config").
bool OzmConfigObj_IsObjCategoryRegistered(const char *szName);
