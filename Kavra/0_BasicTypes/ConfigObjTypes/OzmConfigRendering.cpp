#include "0_BasicTypes/ConfigObjTypes/OzmConfigRendering.h"

#include "0_BasicTypes/OzmScreenAnchor.h"
#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmLog.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

OzmConfigRendering_c *g_pInstance = nullptr;
uint16_t g_uRequestScreenRefreshEvent = 0;
const OzmConfigRenderingSettings_s c_oDefaults;

struct EnumRow_s
{
  int32_t eValue;
  const char *szInternal, *szVisible, *szDescription;
};
struct Enum_s
{
  const char *szName, *szBase, *szDisplay, *szPlural, *szDescription;
  const EnumRow_s *pRows;
  int32_t nRows;
  OzmEnumValueListOzmObjTypeContext_c *pContext;
};

OzmEnumValueListOzmObjTypeContext_c g_aContexts[7];

const EnumRow_s c_aPerformance[] = {
    {0, "Fastest", "Best performance", "Favor rendering performance over image quality"},
    {1, "Mixed", "Mixed", "Make a tradeoff between rendering performance and image quality"},
    {2, "BestQuality", "Best quality", "Favor image quality over rendering performance"}};
const EnumRow_s c_aResolution[] = {
    {0, "Resolution8Bit", "8-bit", "8-bit shader resolution (256 shader table entries)"},
    {1, "Resolution9Bit", "9-bit", "9-bit shader resolution (512 shader table entries)"},
    {2, "Resolution10Bit", "10-bit", "10-bit shader resolution (1024 shader table entries)"},
    {3, "Resolution11Bit", "11-bit", "11-bit shader resolution (2048 shader table entries)"},
    {4, "Resolution12Bit", "12-bit", "12-bit shader resolution (4096 shader table entries)"},
    {5, "ResolutionDefault", "(From Performance/quality setting)",
     "Set default shader resolution according to the overall performance/quality setting"}};
const EnumRow_s c_aSlice[] = {{1, "ViewDependent", "View dependent", "Draw view dependent volume slices"},
                              {0, "AxisAligned", "Axis aligned", "Draw axis aligned volume slices"},
                              {3, "Default", "(From Performance/quality setting)",
                               "Draw volume slices according to the overall Performance/quality setting"}};
const EnumRow_s c_aDithering[] = {
    {0, "Off", "Off", "Dithering is disabled"},
    {1, "On", "On", "Dithering is enabled"},
    {2, "Default", "Default", "Dithering is controlled by the overall Performance/quality setting"}};
const EnumRow_s c_aPreIntegration[] = {
    {0, "Off", "Off", "Pre-integration is disabled"},
    {1, "On", "On", "Pre-integration is enabled"},
    {2, "Default", "Default", "Pre-integration is controlled by the overall Performance/quality setting"}};
const EnumRow_s c_aSupersampling[] = {
    {0, "Off", "Off", "VM supersampling is disabled"},
    {1, "On", "On", "VM supersampling is enabled"},
    {2, "Default", "Default", "VM supersampling is controlled by the overall Performance/quality setting"}};
const EnumRow_s c_aSpaceLeaping[] = {{0, "Disabled", "No", "Space leaping is disabled"},
                                     {1, "Enabled", "Yes", "Space leaping is enabled"}};

const Enum_s c_aEnums[] = {
    {"OzmOverallPerformanceVsQuality", "OzmSystemEnum32", "Overall performance versus quality enum",
     "Overall performance versus quality enums",
     "This enumerator list the available settings for overall rendering performance vs. image quality",
     c_aPerformance, 3, &g_aContexts[0]},
    {"OzmTransferFunctionResolution", "OzmEnum32", "Shader resolution", "Shader resolutions",
     "This enumerator list the available shader resolutions", c_aResolution, 6, &g_aContexts[1]},
    {"OzmSliceMethod", "OzmEnum32", "Slice method", "Slice methods",
     "This enumerator list the available volume slicing methods", c_aSlice, 3, &g_aContexts[2]},
    {"OzmDitheringMethod", "OzmEnum32", "Dithering method enumerator", "Dithering method enumerators",
     "This enumerator list the available dithering settings", c_aDithering, 3, &g_aContexts[3]},
    {"OzmPreIntegrationMethod", "OzmEnum32", "Pre-integration method enumerator",
     "Pre-integration method enumerators",
     "This enumerator list the available transfer function pre-integration settings", c_aPreIntegration, 3,
     &g_aContexts[4]},
    {"OzmVMSupersamplingMethod", "OzmEnum32", "VM Supersampling method enumerator",
     "VM Supersampling method enumerators", "This enumerator list the available VM supersampling settings",
     c_aSupersampling, 3, &g_aContexts[5]},
    {"OzmSpaceLeapingMethod", "OzmEnum32", "Space leaping method enumerator",
     "Space leaping method enumerators",
     "This enumerator lists the possible space leaping settings available", c_aSpaceLeaping, 2,
     &g_aContexts[6]},
};

void FindSupportFolder(const char *szName, OzmString_c *pMember)
{
  char aPath[4096];
  if (OzmFile_FindSupportFolder(szName, aPath, sizeof(aPath), true)) {
    OzmLog_c::Message(5, "Kavra", "Support folder found: %s\n", aPath);
    *pMember = aPath;
  } else {
    OzmLog_c::Message(5, "Kavra", "No support folder found for %s\n", szName);
    *pMember = "";
  }
}

void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = static_cast<OzmConfigRendering_c *>(pObj);
  g_pInstance = p;
  p->cSettings = c_oDefaults;
  // No display to ask: the resolution of a 96 dpi screen.
  p->cSettings.nDotsPerInch = 96;
  p->cSettings.rPixelsPerMillimeter = 96.0f / 25.4f;
  p->cLastSettings = OzmConfigRenderingSettings_s();
  FindSupportFolder("shaders", &p->cSettings.cShadersSupportDirectory);
  FindSupportFolder("Textures", &p->cSettings.cTexturesSupportDirectory);
  FindSupportFolder("PrjLib", &p->cSettings.cProjectLibrarySupportDirectory);
}

void OnBeginDelete(OzmObj_c *pObj, OzmEC_c *)
{
  if (g_pInstance == pObj) g_pInstance = nullptr;
}

void OnUpdateInternalData(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = static_cast<OzmConfigRendering_c *>(pObj);
  const OzmConfigRenderingSettings_s &s = p->cSettings, &l = p->cLastSettings;
  const bool isVisibleChange =
      s.isMipmap != l.isMipmap || s.isDisableSpecularReflections != l.isDisableSpecularReflections ||
      s.isApplyDepthBias != l.isApplyDepthBias ||
      s.isIncludeLightsFromOpenGLContext != l.isIncludeLightsFromOpenGLContext ||
      s.rOverallPoint2DScale != l.rOverallPoint2DScale || s.rOverallLine2DScale != l.rOverallLine2DScale ||
      s.rVoxelStep != l.rVoxelStep || s.isAllowMixedVolumeDataLOD != l.isAllowMixedVolumeDataLOD;
  if (isVisibleChange) {
    OzmECInvalidate_c oInvalidate;
    OzmObj_TriggerEvent(p, OzmECInvalidate_c::GetEventType(), &oInvalidate, 1);
  }
  p->cLastSettings = s;
  OzmScreenDisplay_s oDisplay;
  oDisplay.nDotsPerInch = s.nDotsPerInch;
  oDisplay.rPixelsPerMillimeter = s.rPixelsPerMillimeter;
  OzmScreenAnchor_SetDisplay(oDisplay);
}

struct Row_s
{
  const char *szValueType;
  size_t nOffset;
  const char *szName, *szDisplayName;
  int32_t nFlags;
  const char *szCategory;
  const char *szDescription;
};

} // namespace

OzmConfigRendering_c::OzmConfigRendering_c(const OzmConfigRendering_c &rOther)
    : OzmObj_tc<OzmConfigRendering_c, OzmConfigObj_c>(rOther), cSettings(rOther.cSettings),
      cLastSettings(rOther.cLastSettings)
{}

OzmConfigRendering_c::~OzmConfigRendering_c()
{
  if (g_pInstance == this) g_pInstance = nullptr;
}

OzmConfigRendering_c *OzmConfigRendering_c::GetInstance()
{
  return g_pInstance;
}

uint16_t OzmConfigRendering_c::GetRequestScreenRefreshEventType()
{
  return g_uRequestScreenRefreshEvent;
}

int32_t OzmConfigRendering_c::GetEffectiveDitheringMethod(const OzmConfigRendering_c *p)
{
  const int32_t e = p->cSettings.eDitheringMethod;
  return e == 0 || e == 1 ? e : 0;
}

int32_t OzmConfigRendering_c::IsPreIntegrationEnabled(const OzmConfigRendering_c *p)
{
  const int32_t e = p->cSettings.ePreIntegrationMethod;
  if (e == 0 || e == 1) return e;
  return p->cSettings.eEnumOverallPerformanceQuality == 2 ? 1 : 0;
}

int32_t OzmConfigRendering_c::IsVMSupersamplingEnabled(const OzmConfigRendering_c *p)
{
  const int32_t e = p->cSettings.eVMSupersamplingMethod;
  if (e == 0 || e == 1) return e;
  return p->cSettings.eEnumOverallPerformanceQuality == 0 ? 0 : 1;
}

int32_t OzmConfigRendering_c::GetEffectiveSliceMethod(const OzmConfigRendering_c *p)
{
  const int32_t e = p->cSettings.eSliceMethod;
  return e == 0 || e == 1 || e == 2 ? e : 1;
}

int32_t OzmConfigRendering_c::GetEffectiveTransferFunctionResolution(const OzmConfigRendering_c *p)
{
  const int32_t e = p->cSettings.eTransferFunctionResolution;
  if (e != 5) return e;
  switch (p->cSettings.eEnumOverallPerformanceQuality) {
  case 1:
    return 2;
  case 2:
    return 4;
  default:
    return 0;
  }
}

void OzmConfigRendering_Register()
{
  OzmObjModel_RegisterOzmObjCategory(
      "Config", "Configuration",
      "These objects contain information about the current Kavra setup. These "
      "settings are saved in the file OzmViewer.cfg, located in the application "
      "folder");
  OzmObjModel_RegisterOzmSubObjCategory("Options", "Options",
                                        "These subobjects contain general application options", 0);
  OzmObjModel_RegisterOzmSubObjCategory("RenderingOptions", "Rendering options",
                                        "These subobjects determines overall rendering behavior", 14);
  OzmObjModel_RegisterOzmSubObjCategory(
      "Performance", "Performance",
      "These settings determine the performance of the application when rendering", 14);
  OzmObjModel_RegisterOzmSubObjCategory(
      "RenderingAppearance", "Appearance",
      "These settings control the visual representation of graphical objects", 0);
  OzmObjModel_RegisterOzmSubObjCategory(
      "Caching", "Caching",
      "These properties determine how volume data caching is handled, including "
      "the total amount of system memory used",
      14);
  g_uRequestScreenRefreshEvent = OzmEventType_RegisterWithBaseContext("RequestScreenRefresh");
  for (const Enum_s &e : c_aEnums) {
    e.pContext->cValueList.Clear();
    for (int32_t i = 0; i < e.nRows; ++i)
      e.pContext->AddEnumValue(nullptr, e.pRows[i].eValue, e.pRows[i].szVisible, e.pRows[i].szInternal,
                               e.pRows[i].szDescription, 0, nullptr);
    OzmObjType_Register(e.szName, e.szBase, 4, e.szDisplay, e.szPlural, e.szDescription, nullptr, e.pContext);
  }
  const uint16_t uType = OzmObj_RegisterClass<OzmConfigRendering_c, OzmConfigObj_c>(
      "OzmConfigRendering", "OzmConfigObject", "Render settings", "Render settings",
      "This object contains parameters that determine how OzmViewer renders 3D graphics.", "Config");
  OzmObjType_GetObjType(uType)->SetSingleton(1);
  typedef OzmConfigRenderingSettings_s S;
  const Row_s aRows[] = {
      {"OzmOverallPerformanceVsQuality", offsetof(S, eEnumOverallPerformanceQuality),
       "eEnumOverallPerformanceQuality", "Performance/quality balance", 0, "Performance",
       "This property determines the overall balance between rendering performance and image quality"},
      {"R32Slider0_10", offsetof(S, rVoxelStep), "rVoxelStep", "Voxel step length", 0, "Performance",
       "This property the overall slice distance when performing volume rendering. The default value of 1.0 "
       "means "
       "that on average, each slice steps one voxel further into the data. Higher numbers will mean that "
       "slices "
       "are spaced farther apart (causing higher performance at the expense of lower rendering quality), "
       "while "
       "lower values means that slices are rendered closer together."},
      {"BOOL", offsetof(S, isDisableSpecularReflections), "isDisableSpecularReflections",
       "Disable specular reflections", 0, "Performance", "This property disables specular reflections"},
      {"BOOL", offsetof(S, isApplyDepthBias), "isApplyDepthBias", "Apply depth bias", 0, "Performance",
       "This property applies a depth bias"},
      {"OzmDitheringMethod", offsetof(S, eDitheringMethod), "eDitheringMethod", "Default dithering", 0,
       "Performance", "This property defines the default dithering"},
      {"OzmPreIntegrationMethod", offsetof(S, ePreIntegrationMethod), "ePreIntegrationMethod",
       "Default pre-integration", 0, "Performance", "This property defines the default pre-integration"},
      {"OzmVMSupersamplingMethod", offsetof(S, eVMSupersamplingMethod), "eVMSupersamplingMethod",
       "Default VM supersampling", 0, "Performance", "This property defines the default VM supersampling"},
      {"OzmSliceMethod", offsetof(S, eSliceMethod), "eSliceMethod", "Default slice method", 0, "Performance",
       "This property defines the default slice method"},
      {"OzmTransferFunctionResolution", offsetof(S, eTransferFunctionResolution),
       "eTransferFunctionResolution", "Default shader resolution", 0, "Performance",
       "This property defines the default shader resolution"},
      {"OzmSpaceLeapingMethod", offsetof(S, eSpaceLeaping), "eSpaceLeaping", "Default space leaping", 0,
       "Performance", "This property defines the default space leaping"},
      {"R32Slider0_5", offsetof(S, rOverallPoint2DScale), "rOverallPoint2DScale", "Overall 2D point scale", 0,
       "Appearance", "This property scales every 2D point"},
      {"R32Slider0_5", offsetof(S, rOverallLine2DScale), "rOverallLine2DScale", "Overall 2D line scale", 0,
       "Appearance", "This property scales every 2D line"},
      {"N32Slider0_10000", offsetof(S, nCacheScreenRefreshTimeMax), "nCacheScreenRefreshTimeMax",
       "Cache screen refresh time max", 0, "Behavior",
       "This property controls how often the screen must be refreshed when new data becomes available in the "
       "volume data cache (in milliseconds). Lower values might optionally be specified on a per-Volume box "
       "basis"},
      {"N32Slider0_10000", offsetof(S, nVolumeSliceLoadTimeMax), "nVolumeSliceLoadTimeMax",
       "Volume slice load time max", 0, "Behavior",
       "This property controls the maximum time the rendering will wait to load all chunks of a volume slice "
       "before rendering (in milliseconds)."},
      {"BOOL", offsetof(S, isIncludeLightsFromOpenGLContext), "isIncludeLightsFromOpenGLContext",
       "Include lights from OpenGL context", 0, "Behavior",
       "This property includes the lights of the OpenGL context"},
      {"N32", offsetof(S, nMaxGPUTextureExtent), "nMaxGPUTextureExtent", "Max GPU texture extent", 1,
       "Behavior", "This property reports the maximum GPU texture extent"},
      {"BOOL", offsetof(S, isSceneChangesContinuous), "isSceneChangesContinuous", "Scene changes continuous",
       0, "Performance", "This property determines whether scene changes are continuous"},
      {"R32", offsetof(S, rAverageTrianglesPerSecond), "rAverageTrianglesPerSecond",
       "Triangles per second (average)", 0x800, "Performance",
       "This property reports the average number of triangles rendered per second"},
      {"BOOL", offsetof(S, isAllowMixedVolumeDataLOD), "isAllowMixedVolumeDataLOD",
       "Allow mixed volume data LOD", 0, "Behavior",
       "This property allows mixed volume data levels of detail"},
      {"OzmString", offsetof(S, cShadersSupportDirectory), "cShadersSupportDirectory",
       "Shaders support directory", 0xA01, "Behavior",
       "This property reports the support folder of the shaders"},
      {"OzmString", offsetof(S, cTexturesSupportDirectory), "cTexturesSupportDirectory",
       "Textures support directory", 0xA01, "Behavior",
       "This property reports the support folder of the textures"},
      {"OzmString", offsetof(S, cProjectLibrarySupportDirectory), "cProjectLibrarySupportDirectory",
       "Project library support directory", 0xA01, "Behavior",
       "This property reports the support folder of the project library"},
      {"N32", offsetof(S, nMaxVolumeProbesPerRenderLayer3D), "nMaxVolumeProbesPerRenderLayer3D",
       "Max volume probes per render layer 3D", 0xA01, "Behavior",
       "This property reports the maximum number of volume probes per 3D render layer"},
      {"N32", offsetof(S, nDotsPerInch), "nDotsPerInch", "DPI of the display", 0x800, "Performance",
       "This property contains the dots per inch of the display, as reported by the system. Setting "
       "DotsPerInch "
       "does not affect PixelsPerMillimeter"},
      {"R32", offsetof(S, rPixelsPerMillimeter), "rPixelsPerMillimeter", "Pixels per millimeter", 0x800,
       "Performance",
       "This property contains the pixels per millimeter of the display, calculated from the dpi reported by "
       "the "
       "system. Setting PixelsPerMillimeter does not affect DotsPerInch"},
  };
  for (const Row_s &r : aRows)
    OzmObjType_AddSubObj(
        "OzmConfigRendering", r.szValueType, (int32_t)(offsetof(OzmConfigRendering_c, cSettings) + r.nOffset),
        r.szName, r.szDisplayName, r.szDescription, r.nFlags, r.szCategory, nullptr,
        strcmp(r.szValueType, "OzmString") == 0 ? nullptr : (const char *)&c_oDefaults + r.nOffset);
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  OzmObjType_SetEventHandlerByID(uType, OzmECBeginDelete_c::GetEventType(), &OnBeginDelete);
  OzmObjType_SetEventHandlerByID(uType, OzmECUpdateInternalData_c::GetEventType(), &OnUpdateInternalData);
}

void OzmConfigRendering_Unregister()
{
  for (int32_t i = (int32_t)(sizeof(c_aEnums) / sizeof(c_aEnums[0])) - 1; i >= 0; --i)
    if (OzmObj_FindRegisteredTypeID(c_aEnums[i].szName)) OzmObjType_UnregisterByName(c_aEnums[i].szName, 0);
  uint16_t *pSlot = OzmConfigRendering_c::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
  if (g_uRequestScreenRefreshEvent) OzmEventType_Unregister(&g_uRequestScreenRefreshEvent);
  OzmScreenAnchor_SetDisplay(OzmScreenDisplay_s());
}
