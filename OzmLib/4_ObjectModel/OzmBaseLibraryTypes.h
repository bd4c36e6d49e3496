#pragma once
// The base library's type registrations after the object-model start-up: ids 28 to 330 of the engine's
// fixed type-id order. Each step registers a known id range; a step whose subsystem is not built yet
// registers stand-ins for its range. Every step is checked to end exactly where its range ends.

#include <cstdint>

struct OzmBaseLibraryStep_s
{
  int32_t nFirstID;
  int32_t nLastID;
  const char *szName;      // for the check's message
  void (*pfnRegister)();   // null: stand-ins
  void (*pfnUnregister)(); // null: the object-model shut-down removes the types
};

// Runs after OzmObjModel_Init (ids 0-27). Fatal when a step registers more or fewer types than its range.
void OzmObjModel_RegisterBaseLibraryTypes();
// The steps' own unregistrations in reverse order; the object-model shut-down removes the rest.
void OzmObjModel_UnregisterBaseLibraryTypes();
// The same for the steps whose ranges lie within first..last (the foundation start-up interleaves them
// with its other steps). Fatal when the range splits a step.
void OzmObjModel_RegisterBaseLibraryTypeRange(int32_t nFirstID, int32_t nLastID);
void OzmObjModel_UnregisterBaseLibraryTypeRange(int32_t nFirstID, int32_t nLastID);

// The step table, in order.
const OzmBaseLibraryStep_s *OzmObjModel_GetBaseLibrarySteps(int32_t *pnCount);

// The value types of the collections (3_Collections), registered by their steps 170 to 172 with base
// "OzmSubObject"; a type's id is 0 outside its registration.
void OzmLabeledPolyline_RegisterTypes(); // "OzmLabeledPolyline", an OzmPolyline_c
void OzmLabeledPolyline_UnregisterTypes();
uint16_t OzmLabeledPolyline_GetTypeID();
void OzmSplineCurve_RegisterTypes(); // "OzmSplineCurve", an OzmSplineCurve_c
void OzmSplineCurve_UnregisterTypes();
uint16_t OzmSplineCurve_GetTypeID();
void OzmSplineSurface_RegisterTypes(); // "OzmSplineSurface", an OzmSplineSurface_c
void OzmSplineSurface_UnregisterTypes();
uint16_t OzmSplineSurface_GetTypeID();
