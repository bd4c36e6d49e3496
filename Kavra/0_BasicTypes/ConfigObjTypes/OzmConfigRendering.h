#pragma once
// The rendering configuration ("OzmConfigRendering"): the engine-wide rendering defaults (performance
// versus quality, dithering, pre-integration, VM supersampling, slice method, shader resolution, space
// leaping), screen-refresh and load timing, 2D point and line scales, display resolution, and the support
// folders of shader sources, textures and the project library. Its registration also brings the object
// category "Config", the sub-object categories of the configuration objects and the event
// "RequestScreenRefresh".
//
// Main thread, no locks.

#include "0_BasicTypes/ConfigObjTypes/OzmConfigObj.h"
#include "3_Collections/OzmString.h"

#include <cstdint>

struct OzmConfigRenderingSettings_s
{
  int32_t eEnumOverallPerformanceQuality = 1;
  float rVoxelStep = 1.0f;
  int32_t isDisableSpecularReflections = 0;
  int32_t isApplyDepthBias = 0;
  int32_t eDitheringMethod = 2;
  int32_t ePreIntegrationMethod = 2;
  int32_t eVMSupersamplingMethod = 2;
  int32_t eSliceMethod = 3;
  int32_t eTransferFunctionResolution = 5;
  int32_t eSpaceLeaping = 1;
  float rOverallPoint2DScale = 1.0f;
  float rOverallLine2DScale = 1.0f;
  int32_t nCacheScreenRefreshTimeMax = 500;
  int32_t nVolumeSliceLoadTimeMax = 40;
  int32_t isIncludeLightsFromOpenGLContext = 0;
  int32_t nMaxGPUTextureExtent = 0;
  int32_t isSceneChangesContinuous = 1;
  float rAverageTrianglesPerSecond = 5e8f;
  int32_t isAllowMixedVolumeDataLOD = 1;
  OzmString_c cShadersSupportDirectory;
  OzmString_c cTexturesSupportDirectory;
  OzmString_c cProjectLibrarySupportDirectory;
  int32_t nMaxVolumeProbesPerRenderLayer3D = 16;
  int32_t nDotsPerInch = 96;
  float rPixelsPerMillimeter = 96.0f / 25.4f;
  int32_t isMipmap = 0; // not published
};

class OzmConfigRendering_c : public OzmObj_tc<OzmConfigRendering_c, OzmConfigObj_c>
{
public:
  OzmConfigRendering_c() = default;
  OzmConfigRendering_c(const OzmConfigRendering_c &rOther);
  ~OzmConfigRendering_c() override;

  static OzmConfigRendering_c *GetInstance();
  static uint16_t GetObjTypeID() { return GetStaticOzmObjType(); }
  static uint16_t GetRequestScreenRefreshEventType();

  // The effective values that render states, VM programs and shaders read.
  static int32_t GetEffectiveDitheringMethod(const OzmConfigRendering_c *p);
  static int32_t IsPreIntegrationEnabled(const OzmConfigRendering_c *p);
  static int32_t IsVMSupersamplingEnabled(const OzmConfigRendering_c *p);
  static int32_t GetEffectiveSliceMethod(const OzmConfigRendering_c *p);
  static int32_t GetEffectiveTransferFunctionResolution(const OzmConfigRendering_c *p);

  OzmConfigRenderingSettings_s cSettings;
  OzmConfigRenderingSettings_s cLastSettings; // at the last "UpdateInternalData"
  double rMinimumFrameTime = 0.005;
  double rTriangleRate = -1.0; // none yet
};

// The engine module's registration step of the fixed ids 421 to 428, and its reverse.
void OzmConfigRendering_Register();
void OzmConfigRendering_Unregister();
