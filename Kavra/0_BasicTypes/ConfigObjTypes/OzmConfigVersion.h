#pragma once
// Two small configuration objects: the version object reports the engine's version text and build number
// ("OzmConfigVersion"), and the geometry-engine object carries the tolerance below which geometric
// differences count as zero ("OzmConfigGeometryEngine"). Both are singletons reached through their
// instance getters; main thread only.

#include "0_BasicTypes/ConfigObjTypes/OzmConfigObj.h"
#include "3_Collections/OzmString.h"

#include <cstdint>

// The version text; the build number is KAVRA_BUILD_NUMBER (KavraModule.h), which the library reports too.
constexpr const char *OZMCONFIGVERSION_TEXT = "3.0";

class OzmConfigVersion_c : public OzmObj_tc<OzmConfigVersion_c, OzmConfigObj_c>
{
public:
  OzmConfigVersion_c() = default;
  OzmConfigVersion_c(const OzmConfigVersion_c &rOther);
  ~OzmConfigVersion_c() override;

  static OzmConfigVersion_c *GetInstance();
  static uint16_t GetObjTypeID() { return GetStaticOzmObjType(); }
  // Version "3.0" and the running build: what a file stored never survives the start.
  void ResetToBuild();

  OzmString_c cVersion;
  int32_t iBuildNumber = 0;
};

class OzmConfigGeometryEngine_c : public OzmObj_tc<OzmConfigGeometryEngine_c, OzmConfigObj_c>
{
public:
  OzmConfigGeometryEngine_c() = default;
  OzmConfigGeometryEngine_c(const OzmConfigGeometryEngine_c &rOther);
  ~OzmConfigGeometryEngine_c() override;

  static OzmConfigGeometryEngine_c *GetInstance();
  static uint16_t GetObjTypeID() { return GetStaticOzmObjType(); }

  double rEpsilon = 5e-6;
};

// The engine module's registration steps of the fixed ids 429 and 436, and their reverses.
void OzmConfigVersion_RegisterType();
void OzmConfigVersion_UnregisterType();
void OzmConfigGeometryEngine_RegisterType();
void OzmConfigGeometryEngine_UnregisterType();
