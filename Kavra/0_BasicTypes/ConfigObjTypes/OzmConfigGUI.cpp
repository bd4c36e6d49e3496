#include "0_BasicTypes/ConfigObjTypes/OzmConfigGUI.h"

#include "0_BasicTypes/KavraHooks.h"
#include "4_ObjectModel/OzmEnum.h"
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

const char *const c_szSource = "0_BasicTypes\\ConfigObjTypes\\OzmConfigGUI";
OzmConfigGUI_c *g_pInstance = nullptr;
int64_t g_nLastInputMs = -1;
OzmConfigGUIHooks_s g_oHooks;

OzmEnumValueListOzmObjTypeContext_c g_oCameraModeContext;
OzmEnumValueListOzmObjTypeContext_c g_oManipulationModeContext;
OzmEnumValueListOzmObjTypeContext_c g_oToolTipModeContext;

const uint32_t c_auLODColors[OZMCONFIGGUI_LOD_COLOR_COUNT] = {
    0xFFFFFF, 0xE0FFE0, 0xFFFFC0, 0xFFE0E0, 0xFF8080, 0xFF0000, 0xC00000, 0x800000, 0x400000};

OzmConfigGUISettings_s MakeDefaults()
{
  OzmConfigGUISettings_s o;
  memset(&o, 0, sizeof(o));
  o.eToolTip = eOzmToolTipModeTracking;
  o.eGUIManipulationMode = eOzmManipulationModeMove;
  o.eCameraMode = eOzmCameraModeOrbit;
  o.nMaxFreehandProbeLineSegments = 30;
  for (int32_t i = 0; i < OZMCONFIGGUI_LOD_COLOR_COUNT; ++i)
    OzmRGBColor_SetFromRGB24(&o.acLODColor[i], c_auLODColors[i]);
  o.rPick2DTolerance = 4.0f;
  o.rAnimSpeed = 1.0f;
  o.cMoveGadgetRGBColor = {255, 128, 128};
  o.cRotateGadgetRGBColor = {128, 255, 128};
  o.cScaleGadgetRGBColor = {128, 128, 255};
  o.cGadgetWireframeRGBColor = {255, 255, 255};
  o.rGlassAlpha = 0.0f;
  o.rEdit3DHandleSize = 1.0f;
  o.cShapeOutOfDateRGBAColor = {255, 255, 255, 255};
  o.nFreezeLODTime = 500;
  o.oActivePaintProbe = -1;
  return o;
}

const OzmConfigGUISettings_s c_oDefaults = MakeDefaults();

int64_t NowMs()
{
  return KAVRA_HOOK(g_oHooks, pfnGetMilliseconds, c_szSource)();
}

void RefreshOutOfDateColor(OzmConfigGUI_c *p)
{
  const OzmRGBAColor_s &c = p->cSettings.cShapeOutOfDateRGBAColor;
  p->arShapeOutOfDateColor[0] = (float)c.nR / 255.0f;
  p->arShapeOutOfDateColor[1] = (float)c.nG / 255.0f;
  p->arShapeOutOfDateColor[2] = (float)c.nB / 255.0f;
  p->arShapeOutOfDateColor[3] = (float)c.nA / 255.0f;
}

void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = static_cast<OzmConfigGUI_c *>(pObj);
  g_pInstance = p;
  p->cSettings = c_oDefaults;
}

void OnBeginDelete(OzmObj_c *pObj, OzmEC_c *)
{
  if (g_pInstance == pObj) g_pInstance = nullptr;
}

void OnUpdateInternalData(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = static_cast<OzmConfigGUI_c *>(pObj);
  if (OzmConfigGUI_IsChanged(p->cSettings, p->cLastSettings)) {
    const bool isCameraModeChanged = p->cSettings.eCameraMode != p->cLastSettings.eCameraMode;
    if (isCameraModeChanged) KAVRA_HOOK(g_oHooks, pfnRequestObjectScreenRefresh, c_szSource)(p);
    p->cLastSettings = p->cSettings;
    KAVRA_HOOK(g_oHooks, pfnRequestScreenRefresh, c_szSource)();
  }
  RefreshOutOfDateColor(p);
}

struct EnumRow_s
{
  int32_t eValue;
  const char *szInternal;
  const char *szVisible;
  const char *szDescription;
};

const EnumRow_s c_aCameraModes[] = {
    {eOzmCameraModeOrbit, "Orbit", "Orbit",
     "Orbit camera mode, where the camera is moved and rotated by clicking on objects and orbiting around "
     "the "
     "selected 3D pivot point"},
    {eOzmCameraModeFly, "Fly", "Fly",
     "Fly camera mode, where the camera behaves somewhat like in a computer game"},
};
const EnumRow_s c_aManipulationModes[] = {
    {eOzmManipulationModeMove, "Move", "Move", "Objects can be moved"},
    {eOzmManipulationModeRotate, "Rotate", "Rotate", "Objects can be rotated"},
    {eOzmManipulationModeScale, "Scalar", "Scale", "Objects can be scaled"},
};
const EnumRow_s c_aToolTipModes[] = {
    {eOzmToolTipModeNone, "None", "None", "No tooltips are displayed"},
    {eOzmToolTipModeMinimal, "Minimal", "Minimal", "Tooltips are displayed only on static items"},
    {eOzmToolTipModeTracking, "Tracking", "Tracking", "Tooltips are updated continuously"},
    {eOzmToolTipModeVerbose, "Verbose", "Verbose",
     "Detailed tooltip information is presented about most objects"},
};

template <size_t N>
void RegisterEnum(const char *szName, const char *szDisplayName, const char *szPluralDisplayName,
                  const char *szDescription, OzmEnumValueListOzmObjTypeContext_c *pContext,
                  const EnumRow_s (&aRows)[N])
{
  pContext->cValueList.Clear();
  for (const EnumRow_s &r : aRows)
    pContext->AddEnumValue(nullptr, r.eValue, r.szVisible, r.szInternal, r.szDescription, 0, nullptr);
  const uint16_t uID = OzmObjType_Register(szName, "OzmSystemEnum32", 4, szDisplayName, szPluralDisplayName,
                                           szDescription, nullptr, pContext);
  if (const uint16_t uEvent = OzmECGetEnumList_c::GetEventType())
    OzmObjType_SetTypeEventHandlerByID(uID, uEvent, &OzmEnum_OnGetEnumList);
}

void AddMember(const char *szValueType, size_t nSettingOffset, const char *szName, const char *szDisplayName,
               const char *szDescription, int32_t nFlags, const char *szCategory)
{
  const int32_t nOffset = (int32_t)(offsetof(OzmConfigGUI_c, cSettings) + nSettingOffset);
  OzmObjType_AddSubObj("OzmConfigGUI", szValueType, nOffset, szName, szDisplayName, szDescription, nFlags,
                       szCategory, nullptr, (const char *)&c_oDefaults + nSettingOffset);
}

} // namespace

const OzmConfigGUISettings_s &OzmConfigGUI_GetDefaultSettings()
{
  return c_oDefaults;
}

bool OzmConfigGUI_IsChanged(const OzmConfigGUISettings_s &rA, const OzmConfigGUISettings_s &rB)
{
  auto isSame = [](const auto &a, const auto &b) { return memcmp(&a, &b, sizeof(a)) == 0; };
  return rA.eToolTip != rB.eToolTip || rA.eGUIManipulationMode != rB.eGUIManipulationMode ||
         rA.eCameraMode != rB.eCameraMode || rA.isShow3DViewResolution != rB.isShow3DViewResolution ||
         rA.nMaxFreehandProbeLineSegments != rB.nMaxFreehandProbeLineSegments ||
         rA.isShowVoxelLODColoring != rB.isShowVoxelLODColoring ||
         rA.isShowShapeLODColoring != rB.isShowShapeLODColoring || !isSame(rA.acLODColor, rB.acLODColor) ||
         rA.rPick2DTolerance != rB.rPick2DTolerance || rA.rAnimSpeed != rB.rAnimSpeed ||
         !isSame(rA.cMoveGadgetRGBColor, rB.cMoveGadgetRGBColor) ||
         !isSame(rA.cRotateGadgetRGBColor, rB.cRotateGadgetRGBColor) ||
         !isSame(rA.cScaleGadgetRGBColor, rB.cScaleGadgetRGBColor) || rA.rGlassAlpha != rB.rGlassAlpha ||
         rA.rEdit3DHandleSize != rB.rEdit3DHandleSize ||
         !isSame(rA.cShapeOutOfDateRGBAColor, rB.cShapeOutOfDateRGBAColor) ||
         rA.nFreezeLODTime != rB.nFreezeLODTime || !isSame(rA.oActivePaintProbe, rB.oActivePaintProbe);
}

OzmConfigGUI_c::OzmConfigGUI_c() : cSettings(c_oDefaults), cLastSettings(c_oDefaults) {}

OzmConfigGUI_c::OzmConfigGUI_c(const OzmConfigGUI_c &rOther)
    : OzmObj_tc<OzmConfigGUI_c, OzmConfigGUIBase_t>(rOther), cSettings(rOther.cSettings),
      cLastSettings(rOther.cLastSettings)
{}

OzmConfigGUI_c::~OzmConfigGUI_c()
{
  if (g_pInstance == this) g_pInstance = nullptr;
}

OzmConfigGUI_c *OzmConfigGUI_c::GetInstance()
{
  return g_pInstance;
}

uint32_t OzmConfigGUI_c::GetLODColor(int32_t nLevel) const
{
  if (!cSettings.isShowVoxelLODColoring) return 0xFFFFFF;
  if (nLevel < 0) nLevel = 0;
  if (nLevel > OZMCONFIGGUI_LOD_COLOR_COUNT - 1) nLevel = OZMCONFIGGUI_LOD_COLOR_COUNT - 1;
  return OzmRGBColor_GetRGB24(&cSettings.acLODColor[nLevel]);
}

uint64_t OzmConfigGUI_c::GetLODColorHash() const
{
  if (!cSettings.isShowVoxelLODColoring) return 0;
  uint64_t uProduct = 1;
  for (const OzmRGBColor_s &c : cSettings.acLODColor)
    uProduct *= (uint64_t)(int64_t)c.nR * 879543543654ull + (uint64_t)(int64_t)c.nG * 432842343254ull +
                (uint64_t)(int64_t)c.nB * 758435436543ull + 0x2935349685687093ull;
  return 0x9837327420935147ull * uProduct;
}

void OzmConfigGUI_NoteUserInput()
{
  g_nLastInputMs = NowMs();
}

bool OzmConfigGUI_IsLODFrozen()
{
  if (g_nLastInputMs < 0 || !g_pInstance) return false;
  const int64_t nSince = NowMs() - g_nLastInputMs;
  return nSince >= 0 && nSince <= g_pInstance->cSettings.nFreezeLODTime;
}

void OzmConfigGUI_AdvanceAnimation()
{
  if (g_pInstance) g_pInstance->rAnimationPhase += g_pInstance->cSettings.rAnimSpeed * 6.0f / 120.0f;
}

void OzmConfigGUI_SetHooks(const OzmConfigGUIHooks_s &rHooks)
{
  g_oHooks = rHooks;
}

void OzmConfigGUI_Register(uint32_t)
{
  // The object category comes with the rendering configuration; until it exists the type has none.
  const uint16_t uType = OzmObj_RegisterClass<OzmConfigGUI_c, OzmConfigGUIBase_t>(
      "OzmConfigGUI", "OzmConfigObject", "User interface", "User interface",
      "This object contains all OzmViewer user interface settings",
      OzmConfigObj_IsObjCategoryRegistered("Config") ? "Config" : "");
  OzmObjType_GetObjType(uType)->SetSingleton(1);

  RegisterEnum("OzmCameraMode", "Camera mode enumerator", "Camera mode enumerators",
               "This enumerator lists the different camera control modes available to the user.",
               &g_oCameraModeContext, c_aCameraModes);
  RegisterEnum(
      "OzmManipulationMode", "Manipulation mode enumerator", "Manipulation mode enumerators",
      "This enumerator lists the available object manipulation modes that the OzmViewer GUI can be in.",
      &g_oManipulationModeContext, c_aManipulationModes);
  RegisterEnum(
      "OzmToolTipMode", "Tooltip level enumerator", "Tooltip level enumerators",
      "This enumerator lists the different options that are available with regard to how tool tips are "
      "displayed within OzmViewer.",
      &g_oToolTipModeContext, c_aToolTipModes);

  OzmObjModel_RegisterOzmSubObjCategory("GUIOptions", "User interface options",
                                        "These subobjects control the user interface", 14);
  OzmObjModel_RegisterOzmSubObjCategory("GUIBehavior", "Behavior",
                                        "These subobjects determine how the user interface behaves", 15);
  OzmObjModel_RegisterOzmSubObjCategory("ObjAlignment", "Object alignment",
                                        "These subobjects control object alignment", 15);
  OzmObjModel_RegisterOzmSubObjCategory("GUIPaint", "Painting",
                                        "These subobjects control how painting is performed", 15);
  OzmObjModel_RegisterOzmSubObjCategory("GUIColors", "Colors",
                                        "These subobjects control color usage in the user interface", 15);
  OzmObjModel_RegisterOzmSubObjCategory("GUIVolumeManipulation", "Volume manipulation",
                                        "These subobjects control volume manipulation in the user interface",
                                        15);
  OzmObjModel_RegisterOzmSubObjCategory("LODColors", "Colors",
                                        "These subobjects control color usage for showing LODs when volume "
                                        "rendering",
                                        15);

  typedef OzmConfigGUISettings_s S;
  AddMember("OzmToolTipMode", offsetof(S, eToolTip), "eToolTip", "Tooltips",
            "This property determines to what extent tooltips are used in the OzmViewer application.", 0,
            "GUIBehavior");
  AddMember("OzmManipulationMode", offsetof(S, eGUIManipulationMode), "eGUIManipulationMode",
            "Manipulation mode", "This property determines the current object manipulation mode",
            OZMSUBOBJ_SYSTEM, "GUIBehavior");
  AddMember("OzmCameraMode", offsetof(S, eCameraMode), "eCameraMode", "Camera mode",
            "This property determines the current camera mode", OZMSUBOBJ_SYSTEM, "GUIBehavior");
  AddMember(
      "BOOL", offsetof(S, isShow3DViewResolution), "isShow3DViewResolution", "Show 3D view resolution",
      "This property determines whether or not the size of each 3D view should be shown in its title bar. "
      "Though usually not relevant, this can be useful if you for instance want to take screenshots at a "
      "certain resolution.",
      0, "Appearance");
  AddMember(
      "N32Slider3_50", offsetof(S, nMaxFreehandProbeLineSegments), "nMaxFreehandProbeLineSegments",
      "Max freehand line segments",
      "This property defines the maximum number of line segments to use when drawing freehand probes. More "
      "complex meshes will automatically be simplified to meet this requirement.",
      0, "GUIBehavior");
  AddMember(
      "BOOL", offsetof(S, isShowVoxelLODColoring), "isShowVoxelLODColoring", "Show voxel LOD coloring",
      "This property determines whether voxels are colored by their level-of-detail during volume rendering",
      0, "LODColors");
  AddMember("BOOL", offsetof(S, isShowShapeLODColoring), "isShowShapeLODColoring", "Show shape LOD coloring",
            "This property determines whether shapes are colored by their level-of-detail during rendering",
            0, "LODColors");
  for (int32_t i = 0; i < OZMCONFIGGUI_LOD_COLOR_COUNT; ++i) {
    char aName[32], aDisplayName[32];
    snprintf(aName, sizeof(aName), "acLODColor%d", i);
    snprintf(aDisplayName, sizeof(aDisplayName), "LOD color %d", i);
    AddMember(
        "OzmRGBColor", offsetof(S, acLODColor) + (size_t)i * sizeof(OzmRGBColor_s), aName, aDisplayName,
        "This property defines the color to use when highlighting LODs during 3D rendering. The same color "
        "is also used in the Statusbar to indicate the ratio of loaded cubes with the given level-of-detail",
        OZMSUBOBJ_ARRAY_ELEMENT, "LODColors");
  }
  AddMember("R32Slider0_10", offsetof(S, rPick2DTolerance), "rPick2DTolerance", "Pick 2D tolerance",
            "This property defines the tolerance (in pixels) used when picking 2D objects", 0, "Behavior");
  AddMember("R32Slider0_10", offsetof(S, rAnimSpeed), "rAnimSpeed", "Animation speed",
            "This property defines the speed of animated effects", 0, "Behavior");
  AddMember("OzmRGBColor", offsetof(S, cMoveGadgetRGBColor), "cMoveGadgetRGBColor", "Gadget color (move)",
            "This property defines the color of the move gadget", 0, "Behavior");
  AddMember("OzmRGBColor", offsetof(S, cRotateGadgetRGBColor), "cRotateGadgetRGBColor",
            "Gadget color (rotate)", "This property defines the color of the rotate gadget", 0, "Behavior");
  AddMember("OzmRGBColor", offsetof(S, cScaleGadgetRGBColor), "cScaleGadgetRGBColor", "Gadget color (scale)",
            "This property defines the color of the scale gadget", 0, "Behavior");
  AddMember("OzmRGBColor", offsetof(S, cGadgetWireframeRGBColor), "cGadgetWireframeRGBColor",
            "Gadget color (wireframe)", "This property defines the wireframe color of the gadgets", 0,
            "Behavior");
  AddMember("R32Slider0_1", offsetof(S, rGlassAlpha), "rGlassAlpha", "Glass alpha",
            "This property defines the opacity of glass-like gadget surfaces", 0, "Behavior");
  AddMember("R32Slider0_1", offsetof(S, rEdit3DHandleSize), "rEdit3DHandleSize", "Edit 3D handle size",
            "This property defines the size of the handles used when editing in 3D", 0, "Behavior");
  AddMember(
      "OzmRGBAColor", offsetof(S, cShapeOutOfDateRGBAColor), "cShapeOutOfDateRGBAColor",
      "Shape out-of-date color",
      "This property contains a color with alpha multiplier which is automatically applied when rendering a "
      "Shape object which is temporarily out of date (typically because the new version of the shape is in "
      "the process of being calculated)",
      0, "Behavior");
  AddMember(
      "N32Slider0_1000", offsetof(S, nFreezeLODTime), "nFreezeLODTime", "Freeze LOD time (in ms)",
      "This property determines how long to freeze the LOD selection after user input (e.g. while moving "
      "the camera)",
      0, "Behavior");
  AddMember("OzmObjRef", offsetof(S, oActivePaintProbe), "oActivePaintProbe", "Active paint probe",
            "This property defines which probe is the target of painting", 0, "Appearance");

  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  OzmObjType_SetEventHandlerByID(uType, OzmECBeginDelete_c::GetEventType(), &OnBeginDelete);
  OzmObjType_SetEventHandlerByID(uType, OzmECUpdateInternalData_c::GetEventType(), &OnUpdateInternalData);
}

void OzmConfigGUI_Unregister()
{
  const char *aszEnums[] = {"OzmToolTipMode", "OzmManipulationMode", "OzmCameraMode"};
  for (const char *szType : aszEnums)
    if (OzmObj_FindRegisteredTypeID(szType)) OzmObjType_UnregisterByName(szType, 0);
  uint16_t *pSlot = OzmConfigGUI_c::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
  g_nLastInputMs = -1;
}
