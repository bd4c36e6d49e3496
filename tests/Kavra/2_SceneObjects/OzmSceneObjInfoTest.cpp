// Tree information and verbose text: the stock icons, the node text and icons of objects and values, and the
// verbose text of values.

#include "OzmSceneObjTestSupport.h"

#include <cstddef>

#include "4_ObjectModel/OzmEnumValue.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

constexpr int32_t c_nAtlasWidth = 1024, c_nAtlasHeight = 176;

// Every atlas pixel tells where it lies; none is the key colour.
uint32_t AtlasColor(int32_t nX, int32_t nYFromTop)
{
  return 0x01000000u | ((uint32_t)nX << 8) | (uint32_t)nYFromTop;
}

OzmBmp_c *MakeAtlas()
{
  std::vector<uint32_t> v((size_t)c_nAtlasWidth * c_nAtlasHeight);
  for (int32_t nRow = 0; nRow < c_nAtlasHeight; ++nRow) // storage rows run bottom-up
    for (int32_t x = 0; x < c_nAtlasWidth; ++x)
      v[(size_t)nRow * c_nAtlasWidth + x] = AtlasColor(x, c_nAtlasHeight - 1 - nRow);
  return new OzmBmp_c(v.data(), c_nAtlasWidth, c_nAtlasHeight, nullptr);
}

uint32_t TopLeft(const OzmBmp_c *pBmp)
{
  const OzmBmp_c *p = pBmp->Resolve();
  return p->GetPixels()[(size_t)(p->GetHeight() - 1) * p->GetPitch()];
}

struct TestPoint_s
{
  double rX, rY;
};
struct TestShape_s
{
  int32_t isVisible;
  int32_t nPad;
  TestPoint_s cCorner;
};

class TestItem_c : public OzmObj_tc<TestItem_c, OzmNamedObj_c>
{
};

OzmBmp_c *g_pOverlay = nullptr;

class OzmSceneObjInfoTest : public OzmSceneObjFixture
{
protected:
  void SetUp() override
  {
    OzmSceneObjFixture::SetUp();
    m_pAtlas = MakeAtlas();
    OzmSceneObjTest::RegisterEngineTypes(m_pAtlas);
    uItem = OzmObj_RegisterClass<TestItem_c, OzmNamedObj_c>("TestItem", "OzmNamedObject", "Item", "Items", "",
                                                            nullptr);
    OzmObjType_Register("TestPoint", "OzmSubObject", sizeof(TestPoint_s), "Point", "Points", "", "", nullptr);
    OzmObjType_AddSubObj("TestPoint", "R64", (int32_t)offsetof(TestPoint_s, rX), "rX", "X", "", 0, "",
                         nullptr, nullptr);
    OzmObjType_AddSubObj("TestPoint", "R64", (int32_t)offsetof(TestPoint_s, rY), "rY", "Y", "", 0, "",
                         nullptr, nullptr);
    OzmObjType_Register("TestShape", "OzmSubObject", sizeof(TestShape_s), "Shape", "Shapes", "", "", nullptr);
    OzmObjType_AddSubObj("TestShape", "BOOL", (int32_t)offsetof(TestShape_s, isVisible), "isVisible",
                         "Visible", "", 0, "", nullptr, nullptr);
    OzmObjType_AddSubObj("TestShape", "TestPoint", (int32_t)offsetof(TestShape_s, cCorner), "cCorner",
                         "Corner", "", 0, "", nullptr, nullptr);
    static OzmEnumValueListOzmObjTypeContext_c s_oEnum;
    s_oEnum.cValueList.Clear();
    s_oEnum.AddEnumValue(nullptr, 1, "One", "One", "", 0, nullptr);
    s_oEnum.AddEnumValue(nullptr, 2, "Two", "Two", "", 0, nullptr);
    OzmObjType_Register("TestEnum", "OzmEnum32", 4, "Test enumerator", "Test enumerators", "", nullptr,
                        &s_oEnum);
    const uint16_t uList =
        OzmObjType_Register("TestItemList", "OzmGrowingList", 0, "", "", "", nullptr, nullptr);
    OzmObjType_SetTypeEventHandlerByID(
        uList, OzmECGetListItemObjType_c::GetEventType(), +[](void *, uint16_t, OzmEC_c *pContext) {
          static_cast<OzmECGetListItemObjType_c *>(pContext)->uResult =
              OzmObjType_FindIDByName("TestItem", 0);
        });
  }
  void TearDown() override
  {
    OzmSceneObjFixture::TearDown();
    delete m_pAtlas;
    delete g_pOverlay;
    g_pOverlay = nullptr;
  }

  static OzmECGetSceneObjInfo_c ValueInfo(const char *szKind, void *pValue, int32_t isEnabled)
  {
    OzmECGetSceneObjInfo_c oInfo(isEnabled);
    OzmObj_TriggerSubObjEvent(pValue, TypeID(szKind), nullptr, nullptr, OzmSceneObj_GetSceneObjInfoEventID(),
                              &oInfo);
    return oInfo;
  }
  static std::string Verbose(const char *szKind, void *pValue, int32_t nLevel = 0, int32_t isInline = 0)
  {
    OzmString_c c;
    OzmSceneObj_WriteVerboseText(&c, pValue, TypeID(szKind), nullptr, nullptr, nLevel, isInline);
    return c.GetNonNullBuffer();
  }

  OzmBmp_c *m_pAtlas = nullptr;
  uint16_t uItem = 0;
};

} // namespace

TEST_F(OzmSceneObjInfoTest, StockIconsAreCellsOfTheAtlasUnderTheirNames)
{
  struct Case
  {
    int32_t nIndex;
    const char *szName;
    int32_t nX, nY;
  };
  const Case lCases[] = {
      {0, "OZMSCENEOBJ_BMP_EMPTY", 96, 0},
      {2, "OZMSCENEOBJ_BMP_NONEMPTY_CLOSED", 96, 0},
      {68, "OZMSCENEOBJ_BMP_STATISTICS", 1008, 0},
      {86, "OZMSCENEOBJ_BMP_MODE_PAINTPROBEADD_DISABLED", 512, 144},
      {105, "OZMSCENEOBJ_BMP_NETWORK_CLOSED", 864, 112},
      {110, "OZMSCENEOBJ_BMP_APP_NOGUI_OPEN", 896, 128},
      {114, "OZMSCENEOBJ_BMP_THREAD_INBOX_OPEN", 928, 128},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_STREQ(OzmSceneObj_GetStockIconName(c.nIndex), c.szName);
    const OzmBmp_c *pIcon = OzmSceneObj_GetStockIcon(c.nIndex);
    ASSERT_NE(pIcon, nullptr);
    EXPECT_EQ(pIcon->GetWidth(), 16);
    EXPECT_EQ(pIcon->GetHeight(), 16);
    EXPECT_EQ(TopLeft(pIcon), AtlasColor(c.nX, c.nY));
  }
  EXPECT_NE(OzmSceneObj_GetStockIcon(OZMSCENEOBJ_BMP_EMPTY),
            OzmSceneObj_GetStockIcon(OZMSCENEOBJ_BMP_NONEMPTY_CLOSED))
      << "icons that share a cell are objects of their own";
  EXPECT_EQ(OzmSceneObj_GetStockIcon(-1), nullptr);
  EXPECT_EQ(OzmSceneObj_GetStockIcon(OZMSCENEOBJ_STOCK_ICON_COUNT), nullptr);
  EXPECT_EQ(OzmSceneObj_GetStockIconName(OZMSCENEOBJ_STOCK_ICON_COUNT), nullptr);

  // Without an atlas every icon is there, in the key colour.
  OzmSceneObjInfo_CreateStockIcons(nullptr);
  EXPECT_EQ(TopLeft(OzmSceneObj_GetStockIcon(68)) & 0xFFFFFF, OZMBMP_KEY);
}

TEST_F(OzmSceneObjInfoTest, ObjectsAppendTheirTextAndIcon)
{
  auto *pItem = CreateAs<TestItem_c>(uItem);
  pItem->SetName("Crate");
  OzmSceneObjInfo_c oInfo;
  oInfo.cText.Assign("Node: ");
  pItem->GetSceneObjInfo(&oInfo);
  EXPECT_EQ(Str(oInfo.cText), "Node: Crate");
  EXPECT_EQ(TopLeft(&oInfo.cIcon), AtlasColor(96, 0)) << "the closed icon";

  // The raw answer, enabled and disabled.
  for (int32_t isEnabled : {1, 0}) {
    OzmECGetSceneObjInfo_c oContext(isEnabled);
    OzmObj_TriggerEvent(pItem, OzmSceneObj_GetSceneObjInfoEventID(), &oContext, 0);
    EXPECT_EQ(oContext.pIconEmpty, OzmSceneObj_GetStockIcon(isEnabled ? 0 : 3));
    EXPECT_EQ(oContext.pIconOpen, OzmSceneObj_GetStockIcon(isEnabled ? 1 : 4));
    EXPECT_EQ(oContext.pIconClosed, OzmSceneObj_GetStockIcon(isEnabled ? 2 : 5));
    EXPECT_EQ(oContext.isValue, 0);
  }

  // A handler that adds an overlay: drawn over the icon, key pixels left out.
  g_pOverlay = new OzmBmp_c(16, 16, (int32_t)OZMBMP_KEY, nullptr);
  g_pOverlay->SetPixel(0, 0, 0xFF123456);
  OzmObjType_SetEventHandlerByID(
      uItem, OzmSceneObj_GetSceneObjInfoEventID(), +[](OzmObj_c *pObj, OzmEC_c *pContext) {
        OzmObj_CallBaseEventHandler(pObj, OzmObjType_FindIDByName("TestItem", 0),
                                    OzmSceneObj_GetSceneObjInfoEventID(), pContext);
        static_cast<OzmECGetSceneObjInfo_c *>(pContext)->pIconOverlay = g_pOverlay;
      });
  OzmSceneObjInfo_c oOverlaid;
  pItem->GetSceneObjInfo(&oOverlaid);
  EXPECT_EQ(Str(oOverlaid.cText), "Crate");
  EXPECT_EQ(TopLeft(&oOverlaid.cIcon), 0xFF123456u);
  const OzmBmp_c *pResolved = oOverlaid.cIcon.Resolve();
  EXPECT_EQ(pResolved->GetPixels()[(size_t)14 * pResolved->GetPitch()], AtlasColor(96, 1));
  EXPECT_EQ(TopLeft(OzmSceneObj_GetStockIcon(2)), AtlasColor(96, 0)) << "the stock icon stays as it was";
}

TEST_F(OzmSceneObjInfoTest, ValuesAnswerTheirIcons)
{
  int32_t nOne = 1, nZero = 0;
  float rValue = 0;
  OzmString_c cText;
  struct Case
  {
    const char *szKind;
    void *pValue;
    int32_t isEnabled;
    int32_t nIcon; // -1: none
    int32_t isValue;
  };
  const Case lCases[] = {
      {"N32", &nOne, 1, OZMSCENEOBJ_BMP_INT_ENABLED, 1},
      {"U8", &nOne, 0, OZMSCENEOBJ_BMP_INT_DISABLED, 1},
      {"B64", &nOne, 1, OZMSCENEOBJ_BMP_INT_ENABLED, 1},
      {"N32Slider0_100", &nOne, 1, OZMSCENEOBJ_BMP_INT_ENABLED, 1},
      {"BOOL", &nOne, 1, OZMSCENEOBJ_BMP_BOOL_TRUE_ENABLED, 1},
      {"BOOL", &nZero, 1, OZMSCENEOBJ_BMP_BOOL_FALSE_ENABLED, 1},
      {"BOOL", &nZero, 0, OZMSCENEOBJ_BMP_BOOL_FALSE_DISABLED, 1},
      {"BOOL", nullptr, 0, OZMSCENEOBJ_BMP_BOOL_TRUE_DISABLED, 1},
      {"R32", &rValue, 1, OZMSCENEOBJ_BMP_REAL_ENABLED, 1},
      {"OzmString", &cText, 0, OZMSCENEOBJ_BMP_OZMSTRING_DISABLED, 1},
      {"OzmEnum32", &nOne, 1, OZMSCENEOBJ_BMP_ENUM_ENABLED, 1},
      {"TestEnum", &nOne, 0, OZMSCENEOBJ_BMP_ENUM_DISABLED, 1},
      {"OzmRGBColor", &nOne, 1, OZMSCENEOBJ_BMP_COLOR_ENABLED, 1},
      {"OzmRGBAColor", &nOne, 0, OZMSCENEOBJ_BMP_COLORWITHALPHA_DISABLED, 1},
      {"OzmObjType", &nOne, 1, -1, 1},
      {"R64", &nOne, 1, -1, 0},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(std::string(c.szKind) + " enabled " + std::to_string(c.isEnabled));
    const OzmECGetSceneObjInfo_c oInfo = ValueInfo(c.szKind, c.pValue, c.isEnabled);
    OzmBmp_c *pIcon = c.nIcon >= 0 ? OzmSceneObj_GetStockIcon(c.nIcon) : nullptr;
    EXPECT_EQ(oInfo.pIconEmpty, pIcon);
    EXPECT_EQ(oInfo.pIconClosed, pIcon);
    EXPECT_EQ(oInfo.pIconOpen, pIcon);
    EXPECT_EQ(oInfo.isValue, c.isValue);
    EXPECT_EQ(oInfo.isList, 0);
  }

  // Lists add their item count to the text.
  OzmGrowingList_tc<int64_t> lIDs("test");
  for (const char *szExpected : {"Objects (Empty)", "Objects (1 item)", "Objects (2 items)"}) {
    OzmECGetSceneObjInfo_c oInfo(1);
    oInfo.cText.Assign("Objects");
    OzmObj_TriggerSubObjEvent(&lIDs, TypeID("OzmObjRefGrowingList"), nullptr, nullptr,
                              OzmSceneObj_GetSceneObjInfoEventID(), &oInfo);
    EXPECT_EQ(Str(oInfo.cText), szExpected);
    EXPECT_EQ(oInfo.pIconClosed, OzmSceneObj_GetStockIcon(OZMSCENEOBJ_BMP_GROWINGLIST_ENABLED));
    EXPECT_EQ(oInfo.isList, 1);
    lIDs.Append(7);
  }
  auto *pHolder = CreateAs<TestItem_c>(uItem);
  CreateAs<TestItem_c>(uItem, pHolder);
  CreateAs<TestItem_c>(uItem, pHolder);
  OzmECGetSceneObjInfo_c oChildren(0);
  OzmObj_TriggerSubObjEvent(&pHolder->GetChildren(), TypeID("OzmStrongObjRefGrowingList"), pHolder, nullptr,
                            OzmSceneObj_GetSceneObjInfoEventID(), &oChildren);
  EXPECT_EQ(Str(oChildren.cText), " (2 items)");
  EXPECT_EQ(oChildren.pIconOpen, OzmSceneObj_GetStockIcon(OZMSCENEOBJ_BMP_GROWINGLIST_DISABLED));
  OzmECGetSceneObjInfo_c oNoList(1);
  OzmObj_TriggerSubObjEvent(nullptr, TypeID("OzmObjRefGrowingList"), nullptr, nullptr,
                            OzmSceneObj_GetSceneObjInfoEventID(), &oNoList);
  EXPECT_EQ(Str(oNoList.cText), "");
  EXPECT_EQ(oNoList.isList, 1);
}

TEST_F(OzmSceneObjInfoTest, VerboseTextOfValues)
{
  int32_t nYes = 1, nNo = 0, nTwo = 2, nMissing = 5;
  float rValue = 1.5f;
  int64_t nBytes = 3 * 1024, nVoxel = 1, nVoxels = 999;
  struct Case
  {
    const char *szName, *szKind;
    void *pValue;
    int32_t nLevel, isInline;
    const char *szExpected;
  };
  const Case lCases[] = {
      {"yes", "BOOL", &nYes, 0, 0, "Yes"},
      {"no", "BOOL", &nNo, 3, 0, "No"},
      {"real", "R32", &rValue, 0, 0, "1.500000"},
      {"enumerator", "TestEnum", &nTwo, 0, 0, "Two"},
      {"enumerator indented", "TestEnum", &nTwo, 2, 0, "    Two"},
      {"enumerator inline", "TestEnum", &nTwo, 2, 1, "Two"},
      {"enumerator value not in the list", "TestEnum", &nMissing, 0, 0, "0"},
      {"enumerator without a list", "OzmEnum32", &nTwo, 0, 0, "0"},
      {"byte size", "N64AsByteString", &nBytes, 0, 0, "3 KB"},
      {"one voxel", "N64AsVoxelCount", &nVoxel, 0, 0, "1 voxel"},
      {"voxels", "N64AsVoxelCount", &nVoxels, 0, 0, "999 voxels"},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(Verbose(c.szKind, c.pValue, c.nLevel, c.isInline), c.szExpected);
  }

  OzmGrowingList_tc<int64_t> lItems("test");
  lItems.Append(1);
  EXPECT_EQ(Verbose("TestItemList", &lItems), "1 Item\n");
  lItems.Append(2);
  EXPECT_EQ(Verbose("TestItemList", &lItems), "2 Items\n");

  // Compound values: member by member, atomic members on one line, compound ones indented below.
  TestShape_s oShape = {1, 0, {1.5, -2}};
  EXPECT_EQ(Verbose("TestShape", &oShape), "Visible=Yes\nCorner:\n  X=1.5\n  Y=-2\n");
  EXPECT_EQ(Verbose("TestShape", &oShape, 1), "  Visible=Yes\n  Corner:\n    X=1.5\n    Y=-2\n");
  TestPoint_s oPoint = {0.25, 3};
  EXPECT_EQ(Verbose("TestPoint", &oPoint), "X=0.25\nY=3\n");
}
