#pragma once
// A stored link to an object: a scene object whose one property is a resource locator.

#include <cstdint>

#include "0_BasicTypes/OzmQBX/OzmRL.h"
#include "2_SceneObjects/OzmSceneObj.h"

class OzmObjRL_c : public OzmObj_tc<OzmObjRL_c, OzmSceneObj_c>
{
public:
  OzmObjRL_c() = default; // the locator names nothing
  OzmObjRL_c(const OzmObjRL_c &rOther) : OzmObj_tc<OzmObjRL_c, OzmSceneObj_c>(rOther), cOzmRL(rOther.cOzmRL)
  {}
  ~OzmObjRL_c() override;

  static uint16_t GetObjTypeID() { return GetStaticOzmObjType(); }

  OzmRL_c cOzmRL; // registered "cOzmRL"
};

// The engine module's registration step of the fixed id 374, "OzmObjRL" ("OzmRL" and "OzmSceneObject" must
// be registered), and its reverse.
void OzmObjRL_RegisterType();
void OzmObjRL_UnregisterType();
