// The user-interface configuration: its type and enumerators at the fixed ids, the published members with
// their defaults, the instance, the LOD colours and their hash, the LOD freeze after user input, the
// animation phase, and the screen refreshes its change detection raises.

#include "Kavra/0_BasicTypes/OzmRLTestSupport.h"

#include <string>

#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmEvent.h"

namespace {

struct Refreshes
{
  static int32_t &Object()
  {
    static int32_t s_n = 0;
    return s_n;
  }
  static int32_t &Screen()
  {
    static int32_t s_n = 0;
    return s_n;
  }
  static int64_t &Now()
  {
    static int64_t s_n = 0;
    return s_n;
  }
};

class OzmConfigGUITest : public OzmRLFixture
{
protected:
  void SetUp() override
  {
    OzmRLFixture::SetUp();
    Refreshes::Object() = Refreshes::Screen() = 0;
    Refreshes::Now() = 1000;
    OzmConfigGUIHooks_s o;
    o.pfnRequestObjectScreenRefresh = [](OzmConfigGUI_c *) { ++Refreshes::Object(); };
    o.pfnRequestScreenRefresh = [] { ++Refreshes::Screen(); };
    o.pfnGetMilliseconds = [] { return Refreshes::Now(); };
    OzmConfigGUI_SetHooks(o);
  }
};

TEST_F(OzmConfigGUITest, TypeAndEnumeratorsSitAtTheirFixedIds)
{
  EXPECT_EQ(OzmConfigGUI_c::GetObjTypeID(), 437);
  const OzmObjType_c *pType = Type("OzmConfigGUI");
  EXPECT_STREQ(OzmObjType_GetObjType(pType->GetBaseTypeID())->GetName(), "OzmConfigObject");
  EXPECT_STREQ(pType->GetDisplayName(), "User interface");
  EXPECT_STREQ(pType->GetPluralDisplayName(), "User interface");
  EXPECT_TRUE(pType->IsSingleton());

  struct Value
  {
    const char *szType;
    uint16_t uID;
    int64_t iValue;
    const char *szInternal, *szVisible;
  };
  const Value lValues[] = {
      {"OzmCameraMode", 438, 0, "Orbit", "Orbit"},        {"OzmCameraMode", 438, 1, "Fly", "Fly"},
      {"OzmManipulationMode", 439, 0, "Move", "Move"},    {"OzmManipulationMode", 439, 1, "Rotate", "Rotate"},
      {"OzmManipulationMode", 439, 2, "Scalar", "Scale"}, {"OzmToolTipMode", 440, 0, "None", "None"},
      {"OzmToolTipMode", 440, 1, "Minimal", "Minimal"},   {"OzmToolTipMode", 440, 2, "Tracking", "Tracking"},
      {"OzmToolTipMode", 440, 3, "Verbose", "Verbose"},
  };
  std::string sLast;
  int32_t nIndex = 0;
  for (const Value &v : lValues) {
    SCOPED_TRACE(std::string(v.szType) + " " + v.szInternal);
    nIndex = sLast == v.szType ? nIndex + 1 : 0;
    sLast = v.szType;
    EXPECT_EQ(TypeID(v.szType), v.uID);
    EXPECT_EQ(std::string(Type(v.szType)->GetPluralDisplayName()),
              std::string(Type(v.szType)->GetDisplayName()) + "s");
    const OzmEnumValueList_c *pList = Type(v.szType)->GetEnumValueList();
    ASSERT_NE(pList, nullptr);
    ASSERT_LT(nIndex, pList->GetCount());
    EXPECT_EQ(pList->GetValue(nIndex)->iInternalValue, v.iValue);
    EXPECT_EQ(Str(pList->GetValue(nIndex)->cInternalValueString), v.szInternal);
    EXPECT_EQ(Str(pList->GetValue(nIndex)->cVisibleValue), v.szVisible);
  }

  OzmConfigGUI_Unregister();
  for (const char *sz : {"OzmConfigGUI", "OzmCameraMode", "OzmManipulationMode", "OzmToolTipMode"})
    EXPECT_EQ(OzmObj_FindRegisteredTypeID(sz), 0) << sz;
}

TEST_F(OzmConfigGUITest, MembersInOrderWithTheirDefaults)
{
  struct Member
  {
    const char *szName, *szValueType, *szDisplay;
    uint32_t uFlags;
    const char *szCategory;
  };
  std::vector<Member> vMembers = {
      {"ToolTip", "OzmToolTipMode", "Tooltips", 0, "GUIBehavior"},
      {"GUIManipulationMode", "OzmManipulationMode", "Manipulation mode", 8, "GUIBehavior"},
      {"CameraMode", "OzmCameraMode", "Camera mode", 8, "GUIBehavior"},
      {"Show3DViewResolution", "BOOL", "Show 3D view resolution", 0, "Appearance"},
      {"MaxFreehandProbeLineSegments", "N32Slider3_50", "Max freehand line segments", 0, "GUIBehavior"},
      {"ShowVoxelLODColoring", "BOOL", "Show voxel LOD coloring", 0, "LODColors"},
      {"ShowShapeLODColoring", "BOOL", "Show shape LOD coloring", 0, "LODColors"},
  };
  static const char *const c_aszLOD[] = {"LODColor0", "LODColor1", "LODColor2", "LODColor3", "LODColor4",
                                         "LODColor5", "LODColor6", "LODColor7", "LODColor8"};
  static const char *const c_aszLODDisplay[] = {"LOD color 0", "LOD color 1", "LOD color 2",
                                                "LOD color 3", "LOD color 4", "LOD color 5",
                                                "LOD color 6", "LOD color 7", "LOD color 8"};
  for (int32_t i = 0; i < 9; ++i)
    vMembers.push_back({c_aszLOD[i], "OzmRGBColor", c_aszLODDisplay[i], 0x80, "LODColors"});
  const Member lRest[] = {
      {"Pick2DTolerance", "R32Slider0_10", "Pick 2D tolerance", 0, "Behavior"},
      {"AnimSpeed", "R32Slider0_10", "Animation speed", 0, "Behavior"},
      {"MoveGadgetRGBColor", "OzmRGBColor", "Gadget color (move)", 0, "Behavior"},
      {"RotateGadgetRGBColor", "OzmRGBColor", "Gadget color (rotate)", 0, "Behavior"},
      {"ScaleGadgetRGBColor", "OzmRGBColor", "Gadget color (scale)", 0, "Behavior"},
      {"GadgetWireframeRGBColor", "OzmRGBColor", "Gadget color (wireframe)", 0, "Behavior"},
      {"GlassAlpha", "R32Slider0_1", "Glass alpha", 0, "Behavior"},
      {"Edit3DHandleSize", "R32Slider0_1", "Edit 3D handle size", 0, "Behavior"},
      {"ShapeOutOfDateRGBAColor", "OzmRGBAColor", "Shape out-of-date color", 0, "Behavior"},
      {"FreezeLODTime", "N32Slider0_1000", "Freeze LOD time (in ms)", 0, "Behavior"},
      {"ActivePaintProbe", "OzmObjRef", "Active paint probe", 0, "Appearance"},
  };
  vMembers.insert(vMembers.end(), std::begin(lRest), std::end(lRest));

  const OzmObjType_c *pType = Type("OzmConfigGUI");
  const int32_t nFirst = pType->FindSubObjIndex("ToolTip");
  ASSERT_GE(nFirst, 0);
  ASSERT_EQ(pType->GetSubObjCount() - nFirst, (int32_t)vMembers.size());
  for (size_t i = 0; i < vMembers.size(); ++i) {
    const Member &m = vMembers[i];
    SCOPED_TRACE(m.szName);
    const OzmSubObjType_c *p = pType->GetSubObj(nFirst + (int32_t)i);
    EXPECT_STREQ(p->GetInternalName(), m.szName);
    EXPECT_STREQ(OzmObjType_GetObjType(p->GetTypeID())->GetName(), m.szValueType);
    EXPECT_STREQ(p->GetDisplayName(), m.szDisplay);
    EXPECT_EQ(p->GetFlags() & 0xFFFF, m.uFlags);
    EXPECT_STREQ(OzmObjModel_GetOzmSubObjCategory(p->GetCategory())->szInternalName, m.szCategory);
  }

  OzmConfigGUI_c *pGUI = CreateConfigGUI();
  ASSERT_NE(pGUI, nullptr);
  EXPECT_EQ(OzmConfigGUI_c::GetInstance(), pGUI);
  const OzmConfigGUISettings_s &s = pGUI->cSettings;
  EXPECT_EQ(s.eToolTip, eOzmToolTipModeTracking);
  EXPECT_EQ(s.eGUIManipulationMode, eOzmManipulationModeMove);
  EXPECT_EQ(s.eCameraMode, eOzmCameraModeOrbit);
  EXPECT_EQ(s.nMaxFreehandProbeLineSegments, 30);
  EXPECT_EQ(s.rPick2DTolerance, 4.0f);
  EXPECT_EQ(s.rAnimSpeed, 1.0f);
  EXPECT_EQ(OzmRGBColor_GetRGB24(&s.cMoveGadgetRGBColor), 0xFF8080u);
  EXPECT_EQ(OzmRGBColor_GetRGB24(&s.cRotateGadgetRGBColor), 0x80FF80u);
  EXPECT_EQ(OzmRGBColor_GetRGB24(&s.cScaleGadgetRGBColor), 0x8080FFu);
  EXPECT_EQ(OzmRGBColor_GetRGB24(&s.cGadgetWireframeRGBColor), 0xFFFFFFu);
  EXPECT_EQ(s.rGlassAlpha, 0.0f);
  EXPECT_EQ(s.rEdit3DHandleSize, 1.0f);
  EXPECT_EQ(s.cShapeOutOfDateRGBAColor.nA, 255);
  EXPECT_EQ(s.nFreezeLODTime, 500);
  EXPECT_EQ(s.oActivePaintProbe, -1);
  for (size_t i = 0; i < vMembers.size(); ++i)
    EXPECT_TRUE(OzmObj_IsSubObjDefault(pGUI, pType->GetSubObj(nFirst + (int32_t)i))) << vMembers[i].szName;
  EXPECT_EQ(pGUI->arShapeOutOfDateColor[3], 1.0f);

  OzmObj_DeleteOzmObj(pGUI, 1);
  EXPECT_EQ(OzmConfigGUI_c::GetInstance(), nullptr);
}

TEST_F(OzmConfigGUITest, LODColorsFollowTheSwitchAndClampTheLevel)
{
  OzmConfigGUI_c *pGUI = CreateConfigGUI();
  for (int32_t nLevel : {-3, 0, 4, 8, 12})
    EXPECT_EQ(pGUI->GetLODColor(nLevel), 0xFFFFFFu) << nLevel;
  EXPECT_EQ(pGUI->GetLODColorHash(), 0u);

  pGUI->cSettings.isShowVoxelLODColoring = 1;
  struct Case
  {
    int32_t nLevel;
    uint32_t uColor;
  };
  const Case lCases[] = {{-3, 0xFFFFFF}, {0, 0xFFFFFF}, {1, 0xE0FFE0},
                         {4, 0xFF8080},  {8, 0x400000}, {12, 0x400000}};
  for (const Case &c : lCases)
    EXPECT_EQ(pGUI->GetLODColor(c.nLevel), c.uColor) << c.nLevel;

  uint64_t uProduct = 1;
  for (const OzmRGBColor_s &c : pGUI->cSettings.acLODColor)
    uProduct *= (uint64_t)c.nR * 879543543654ull + (uint64_t)c.nG * 432842343254ull +
                (uint64_t)c.nB * 758435436543ull + 0x2935349685687093ull;
  const uint64_t uHash = pGUI->GetLODColorHash();
  EXPECT_EQ(uHash, 0x9837327420935147ull * uProduct);
  pGUI->cSettings.acLODColor[8].nB = 1;
  EXPECT_NE(pGUI->GetLODColorHash(), uHash);
}

TEST_F(OzmConfigGUITest, LODStaysFrozenForTheFreezeTimeAfterInput)
{
  EXPECT_FALSE(OzmConfigGUI_IsLODFrozen()) << "no object, no input";
  OzmConfigGUI_c *pGUI = CreateConfigGUI();
  EXPECT_FALSE(OzmConfigGUI_IsLODFrozen()) << "no input yet";

  OzmConfigGUI_NoteUserInput();
  struct Case
  {
    int64_t nNow;
    bool isFrozen;
  };
  const Case lCases[] = {{999, false}, {1000, true}, {1500, true}, {1501, false}};
  for (const Case &c : lCases) {
    Refreshes::Now() = c.nNow;
    EXPECT_EQ(OzmConfigGUI_IsLODFrozen(), c.isFrozen) << c.nNow;
  }
  Refreshes::Now() = 1200;
  pGUI->cSettings.nFreezeLODTime = 100;
  EXPECT_FALSE(OzmConfigGUI_IsLODFrozen()) << "the object's freeze time counts";
  pGUI->cSettings.nFreezeLODTime = 500;
  OzmObj_DeleteOzmObj(pGUI, 1);
  EXPECT_FALSE(OzmConfigGUI_IsLODFrozen()) << "no object";
}

TEST_F(OzmConfigGUITest, ChangesRaiseScreenRefreshesOnce)
{
  OzmConfigGUI_c *pGUI = CreateConfigGUI();
  ASSERT_EQ(Refreshes::Screen(), 0);
  struct Case
  {
    const char *szName;
    void (*pfnChange)(OzmConfigGUISettings_s *);
    int32_t nObject, nScreen;
  };
  const Case lCases[] = {
      {"glass alpha", [](OzmConfigGUISettings_s *p) { p->rGlassAlpha = 0.5f; }, 0, 1},
      {"nothing", [](OzmConfigGUISettings_s *) {}, 0, 0},
      {"camera mode", [](OzmConfigGUISettings_s *p) { p->eCameraMode = eOzmCameraModeFly; }, 1, 1},
      {"wireframe colour only", [](OzmConfigGUISettings_s *p) { p->cGadgetWireframeRGBColor.nR = 0; }, 0, 0},
      {"LOD colour", [](OzmConfigGUISettings_s *p) { p->acLODColor[3].nG = 1; }, 0, 1},
      {"paint probe", [](OzmConfigGUISettings_s *p) { p->oActivePaintProbe = 77; }, 0, 1},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    Refreshes::Object() = Refreshes::Screen() = 0;
    c.pfnChange(&pGUI->cSettings);
    OzmObj_UpdateInternalData(pGUI, nullptr);
    EXPECT_EQ(Refreshes::Object(), c.nObject);
    EXPECT_EQ(Refreshes::Screen(), c.nScreen);
  }

  pGUI->cSettings.cShapeOutOfDateRGBAColor = {255, 0, 51, 102};
  OzmObj_UpdateInternalData(pGUI, nullptr);
  EXPECT_FLOAT_EQ(pGUI->arShapeOutOfDateColor[0], 1.0f);
  EXPECT_FLOAT_EQ(pGUI->arShapeOutOfDateColor[1], 0.0f);
  EXPECT_FLOAT_EQ(pGUI->arShapeOutOfDateColor[2], 0.2f);
  EXPECT_FLOAT_EQ(pGUI->arShapeOutOfDateColor[3], 0.4f);
}

TEST_F(OzmConfigGUITest, AnimationPhaseAdvancesBySpeedPerFrame)
{
  OzmConfigGUI_AdvanceAnimation(); // no object: nothing
  OzmConfigGUI_c *pGUI = CreateConfigGUI();
  EXPECT_EQ(pGUI->rAnimationPhase, 0.0f);
  pGUI->cSettings.rAnimSpeed = 2.0f;
  for (int32_t i = 0; i < 120; ++i)
    OzmConfigGUI_AdvanceAnimation();
  EXPECT_NEAR(pGUI->rAnimationPhase, 12.0f, 1e-3f) << "speed x 6 per second at 120 frames";
}

} // namespace
