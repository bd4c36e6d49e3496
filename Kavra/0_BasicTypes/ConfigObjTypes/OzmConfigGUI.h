#pragma once
// The user-interface configuration: tool tips, manipulation and camera modes, gadget and level-of-detail
// colours, pick tolerance, animation speed, freehand line limit, how long the level-of-detail choice stays
// frozen after user input, and the active paint probe. Controllers, render layers and the volume renderer
// read it through its instance getter. It is also the parent of the explorer's bookmarks.
//
// Main thread only, no locks: the instance pointer, the last-input time and the hooks are plain module
// variables.

#include "0_BasicTypes/ConfigObjTypes/OzmConfigObj.h"
#include "4_ObjectModel/OzmColorSubObj.h"

#include <cstdint>

typedef OzmConfigObj_c OzmConfigGUIBase_t;

constexpr int32_t OZMCONFIGGUI_LOD_COLOR_COUNT = 9;

// The values of the three enumerators.
enum : int32_t
{
  eOzmCameraModeOrbit = 0,
  eOzmCameraModeFly = 1,
  eOzmManipulationModeMove = 0,
  eOzmManipulationModeRotate = 1,
  eOzmManipulationModeScale = 2,
  eOzmToolTipModeNone = 0,
  eOzmToolTipModeMinimal = 1,
  eOzmToolTipModeTracking = 2,
  eOzmToolTipModeVerbose = 3,
};

// The published settings, in registration order.
struct OzmConfigGUISettings_s
{
  int32_t eToolTip;
  int32_t eGUIManipulationMode;
  int32_t eCameraMode;
  int32_t isShow3DViewResolution;
  int32_t nMaxFreehandProbeLineSegments;
  int32_t isShowVoxelLODColoring;
  int32_t isShowShapeLODColoring;
  OzmRGBColor_s acLODColor[OZMCONFIGGUI_LOD_COLOR_COUNT];
  float rPick2DTolerance;
  float rAnimSpeed;
  OzmRGBColor_s cMoveGadgetRGBColor;
  OzmRGBColor_s cRotateGadgetRGBColor;
  OzmRGBColor_s cScaleGadgetRGBColor;
  OzmRGBColor_s cGadgetWireframeRGBColor;
  float rGlassAlpha;
  float rEdit3DHandleSize;
  OzmRGBAColor_s cShapeOutOfDateRGBAColor;
  int32_t nFreezeLODTime;
  int64_t oActivePaintProbe;
};

// The registered defaults.
const OzmConfigGUISettings_s &OzmConfigGUI_GetDefaultSettings();
// Whether two settings differ as the change detection sees it: every setting but the wireframe gadget
// colour; reals by value, LOD colours and the object reference by their bytes.
bool OzmConfigGUI_IsChanged(const OzmConfigGUISettings_s &rA, const OzmConfigGUISettings_s &rB);

class OzmConfigGUI_c : public OzmObj_tc<OzmConfigGUI_c, OzmConfigGUIBase_t>
{
public:
  OzmConfigGUI_c();
  OzmConfigGUI_c(const OzmConfigGUI_c &rOther);
  ~OzmConfigGUI_c() override;

  static OzmConfigGUI_c *GetInstance(); // the live object, or null
  static uint16_t GetObjTypeID() { return GetStaticOzmObjType(); }

  // 0xRRGGBB: white while voxel LOD colouring is off, else the colour of the level clamped to 0 to 8.
  uint32_t GetLODColor(int32_t nLevel) const;
  // 0 while voxel LOD colouring is off, else a hash of the nine LOD colours.
  uint64_t GetLODColorHash() const;

  OzmConfigGUISettings_s cSettings;
  // Not published.
  OzmConfigGUISettings_s cLastSettings;          // at the last noticed change
  float arShapeOutOfDateColor[4] = {1, 1, 1, 1}; // the out-of-date colour / 255, for the shape renderer
  float rAnimationPhase = 0;                     // advanced by the frame loop, read by the bloom glow
};

// The last user input: now, by the engine's millisecond clock (or the test clock).
void OzmConfigGUI_NoteUserInput();
// Whether render layers keep their level-of-detail choice: an input was noted, the object exists and the
// time since the input lies within 0 to FreezeLODTime milliseconds.
bool OzmConfigGUI_IsLODFrozen();
// One frame of the workspace's frame loop: the animation phase grows by AnimSpeed x 6 / 120.
void OzmConfigGUI_AdvanceAnimation();

// What the configuration needs of subsystems built elsewhere. Installed by the engine start
// (KavraModule_InstallHooks); a missing entry is fatal. Until the rendering configuration and the command
// history exist their fallbacks do nothing; the clock is the engine's (tests install their own).
struct OzmConfigGUIHooks_s
{
  // "RequestScreenRefresh" triggered on the object (the rendering configuration's event).
  void (*pfnRequestObjectScreenRefresh)(OzmConfigGUI_c *pConfig) = nullptr;
  // The command history's type-level "RequestScreenRefresh": the application redraws.
  void (*pfnRequestScreenRefresh)() = nullptr;
  int64_t (*pfnGetMilliseconds)() = nullptr;
};
void OzmConfigGUI_SetHooks(const OzmConfigGUIHooks_s &rHooks);

// The engine module's registration step of the fixed ids 437 to 440: "OzmConfigGUI", then the enumerators
// "OzmCameraMode", "OzmManipulationMode" and "OzmToolTipMode", the seven sub-object categories and the
// members. The start-up flag word is not used. "OzmConfigObject" must be registered. The reverse removes
// the type and its enumerators and forgets the last user input.
void OzmConfigGUI_Register(uint32_t uStartupFlags = 0);
void OzmConfigGUI_Unregister();
