#include "0_BasicTypes/ConfigObjTypes/OzmConfigVersion.h"

#include "0_BasicTypes/KavraModule.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <cstddef>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

OzmConfigVersion_c *g_pVersion = nullptr;
OzmConfigGeometryEngine_c *g_pGeometryEngine = nullptr;
const int32_t c_nBuildNumber = KAVRA_BUILD_NUMBER;
const double c_rEpsilon = 5e-6;

const char *ConfigCategory()
{
  return OzmConfigObj_IsObjCategoryRegistered("Config") ? "Config" : "";
}

void OnVersionEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  g_pVersion = static_cast<OzmConfigVersion_c *>(pObj);
  g_pVersion->ResetToBuild();
}

void OnVersionBeginDelete(OzmObj_c *pObj, OzmEC_c *)
{
  if (g_pVersion == pObj) g_pVersion = nullptr;
}

void OnGeometryEngineEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  g_pGeometryEngine = static_cast<OzmConfigGeometryEngine_c *>(pObj);
  g_pGeometryEngine->rEpsilon = c_rEpsilon;
}

void OnGeometryEngineBeginDelete(OzmObj_c *pObj, OzmEC_c *)
{
  if (g_pGeometryEngine == pObj) g_pGeometryEngine = nullptr;
}

void NoUpdate(OzmObj_c *, OzmEC_c *) {}

void SetHandlers(uint16_t uType, OzmObjEventHandler_t pEndCreate, OzmObjEventHandler_t pBeginDelete)
{
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), pEndCreate);
  OzmObjType_SetEventHandlerByID(uType, OzmECBeginDelete_c::GetEventType(), pBeginDelete);
  OzmObjType_SetEventHandlerByID(uType, OzmECUpdateInternalData_c::GetEventType(), &NoUpdate);
}

void Unregister(uint16_t *pSlot)
{
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
}

} // namespace

OzmConfigVersion_c::OzmConfigVersion_c(const OzmConfigVersion_c &rOther)
    : OzmObj_tc<OzmConfigVersion_c, OzmConfigObj_c>(rOther), cVersion(rOther.cVersion),
      iBuildNumber(rOther.iBuildNumber)
{}

OzmConfigVersion_c::~OzmConfigVersion_c()
{
  if (g_pVersion == this) g_pVersion = nullptr;
}

OzmConfigVersion_c *OzmConfigVersion_c::GetInstance()
{
  return g_pVersion;
}

void OzmConfigVersion_c::ResetToBuild()
{
  cVersion = OZMCONFIGVERSION_TEXT;
  iBuildNumber = c_nBuildNumber;
}

OzmConfigGeometryEngine_c::OzmConfigGeometryEngine_c(const OzmConfigGeometryEngine_c &rOther)
    : OzmObj_tc<OzmConfigGeometryEngine_c, OzmConfigObj_c>(rOther), rEpsilon(rOther.rEpsilon)
{}

OzmConfigGeometryEngine_c::~OzmConfigGeometryEngine_c()
{
  if (g_pGeometryEngine == this) g_pGeometryEngine = nullptr;
}

OzmConfigGeometryEngine_c *OzmConfigGeometryEngine_c::GetInstance()
{
  return g_pGeometryEngine;
}

void OzmConfigVersion_RegisterType()
{
  const uint16_t uType = OzmObj_RegisterClass<OzmConfigVersion_c, OzmConfigObj_c>(
      "OzmConfigVersion", "OzmConfigObject", "Version", "Version",
      "This object contains information about the current Kavra build.", ConfigCategory());
  OzmObjType_GetObjType(uType)->SetSingleton(1);
  typedef OzmConfigVersion_c V;
  OzmObjType_AddSubObj(
      "OzmConfigVersion", "OzmString", (int32_t)offsetof(V, cVersion), "cVersion", "Version",
      "This read-only parameter contains a version string describing this version of the Kavra "
      "library",
      OZMSUBOBJ_READONLY, "Behavior", nullptr, nullptr);
  OzmObjType_AddSubObj(
      "OzmConfigVersion", "I32", (int32_t)offsetof(V, iBuildNumber), "iBuildNumber", "Build number",
      "This read-only parameter contains the build number for this version of the Kavra library",
      OZMSUBOBJ_READONLY, "Behavior", nullptr, &c_nBuildNumber);
  SetHandlers(uType, &OnVersionEndCreate, &OnVersionBeginDelete);
}

void OzmConfigVersion_UnregisterType()
{
  Unregister(OzmConfigVersion_c::GetStaticOzmObjTypeSlot());
}

void OzmConfigGeometryEngine_RegisterType()
{
  const uint16_t uType = OzmObj_RegisterClass<OzmConfigGeometryEngine_c, OzmConfigObj_c>(
      "OzmConfigGeometryEngine", "OzmConfigObject", "Geometry engine settings", "Geometry engine settings",
      "Geometry engine settings", ConfigCategory());
  OzmObjType_GetObjType(uType)->SetSingleton(1);
  OzmObjType_AddSubObj("OzmConfigGeometryEngine", "R64",
                       (int32_t)offsetof(OzmConfigGeometryEngine_c, rEpsilon), "rEpsilon", "Epsilon",
                       "The value used to determine a non-zero difference", 0x901, "Parameters", nullptr,
                       &c_rEpsilon);
  SetHandlers(uType, &OnGeometryEngineEndCreate, &OnGeometryEngineBeginDelete);
}

void OzmConfigGeometryEngine_UnregisterType()
{
  Unregister(OzmConfigGeometryEngine_c::GetStaticOzmObjTypeSlot());
}
