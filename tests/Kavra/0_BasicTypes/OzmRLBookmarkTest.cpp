// Bookmarks of the explorer: the two types and the icons the registration makes, the display name, Find and
// Create under the user-interface configuration, the object text of a bookmark, and the clean-up.

#include "Kavra/0_BasicTypes/OzmRLTestSupport.h"

#include <memory>
#include <string>

#include "0_BasicTypes/KavraModule.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmObjStore.h"
#include "4_ObjectModel/OzmObjStoreParser.h"
#include "9_Graphics/OzmBmpStock.h"

using OzmRLTest::MakeRL;

namespace {

// The pixel at (x, y from the top).
uint32_t PixelAt(const OzmBmp_c &rBmp, int32_t nX, int32_t nY)
{
  const OzmBmp_c *p = rBmp.Resolve();
  return p->GetPixels()[(int64_t)(p->GetHeight() - 1 - nY) * p->GetPitch() + nX];
}

OzmRLGrowingList_t MakeList(std::initializer_list<OzmRL_c> l)
{
  OzmRLGrowingList_t lc("test list");
  for (const OzmRL_c &r : l)
    lc.Append(r);
  return lc;
}

class OzmRLBookmarkTest : public OzmRLFixture
{
};

// An icon bitmap set large enough for the bookmark row, every pixel telling its own position.
class OzmRLBookmarkIconTest : public OzmRLFixture
{
protected:
  static constexpr int32_t c_nWidth = 800, c_nHeight = 320;
  static uint32_t Expected(int32_t nX, int32_t nY)
  {
    return 0xFF000000u | ((uint32_t)nX << 12) | (uint32_t)nY;
  }
  const OzmBmp_c *IconBitmaps() override
  {
    oBitmaps.SetSize(c_nWidth, c_nHeight);
    for (int32_t y = 0; y < c_nHeight; ++y)
      for (int32_t x = 0; x < c_nWidth; ++x)
        oBitmaps.SetPixel(x, y, Expected(x, y));
    return &oBitmaps;
  }
  OzmBmp_c oBitmaps;
};

TEST_F(OzmRLBookmarkIconTest, IconsAreTheirCellsOfTheBitmapSet)
{
  const int32_t aColumns[OZMRLBOOKMARK_ICON_COUNT] = {336, 384, 432, 288, 240, 192, 480,
                                                      720, 0,   48,  96,  144, 624, 672};
  const char *const aszNames[OZMRLBOOKMARK_ICON_COUNT] = {
      "OZMRLBOOKMARK_BMP_SHOWTOOLBAR",    "OZMRLBOOKMARK_BMP_SHOWADDRESS",
      "OZMRLBOOKMARK_BMP_SHOWOBJTREE",    "OZMRLBOOKMARK_BMP_SHOWSTATUSBAR",
      "OZMRLBOOKMARK_BMP_LOCKRIGHTPANE",  "OZMRLBOOKMARK_BMP_SHOWSCROLLBARS",
      "OZMRLBOOKMARK_BMP_FLIPXY",         "OZMRLBOOKMARK_BMP_OVERLAYOBJECTS",
      "OZMRLBOOKMARK_BMP_CHILD_DETAILS",  "OZMRLBOOKMARK_BMP_CHILD_THUMBNAILS",
      "OZMRLBOOKMARK_BMP_OBJ_PROPERTIES", "OZMRLBOOKMARK_BMP_OBJ_CUSTOM",
      "OZMRLBOOKMARK_BMP_FAVORITE",       "OZMRLBOOKMARK_BMP_BUILTIN_FAVORITE"};
  EXPECT_EQ(OzmRLBookmark_c::GetIcon(-1), nullptr);
  EXPECT_EQ(OzmRLBookmark_c::GetIcon(OZMRLBOOKMARK_ICON_COUNT), nullptr);
  for (int32_t i = 0; i < OZMRLBOOKMARK_ICON_COUNT; ++i) {
    SCOPED_TRACE(aszNames[i]);
    EXPECT_STREQ(OzmRLBookmark_GetIconInfo(i)->szName, aszNames[i]);
    const OzmBmp_c *pIcon = OzmRLBookmark_c::GetIcon(i);
    ASSERT_NE(pIcon, nullptr);
    ASSERT_EQ(pIcon->Resolve()->GetWidth(), 48);
    ASSERT_EQ(pIcon->Resolve()->GetHeight(), 48);
    int32_t nWrong = 0;
    for (int32_t y = 0; y < 48; ++y)
      for (int32_t x = 0; x < 48; ++x)
        nWrong += PixelAt(*pIcon, x, y) != Expected(aColumns[i] + x, 256 + y);
    EXPECT_EQ(nWrong, 0);
  }
  EXPECT_EQ(Type("OzmRLBookmark")->GetOwnIcon(), OzmRLBookmark_c::GetIcon(eOzmRLBookmarkIconFavorite));
}

// The module's bitmap set ends above the bookmark row.
class OzmRLBookmarkModuleIconTest : public OzmRLFixture
{
protected:
  const OzmBmp_c *IconBitmaps() override
  {
    pModuleSet.reset(OzmBmp_CreateIconAtlas());
    return pModuleSet.get();
  }
  std::unique_ptr<OzmBmp_c> pModuleSet;
};

TEST_F(OzmRLBookmarkModuleIconTest, CellsOutsideTheModulesBitmapSetReadAsTheKey)
{
  ASSERT_LT(pModuleSet->GetHeight(), OZMRLBOOKMARK_ICON_ROW + OZMRLBOOKMARK_ICON_SIZE);
  for (int32_t i = 0; i < OZMRLBOOKMARK_ICON_COUNT; ++i) {
    const OzmBmp_c *pIcon = OzmRLBookmark_c::GetIcon(i);
    ASSERT_EQ(pIcon->Resolve()->GetWidth(), 48);
    EXPECT_EQ(PixelAt(*pIcon, 0, 0) & 0xFFFFFF, OZMBMP_KEY) << i;
    EXPECT_EQ(PixelAt(*pIcon, 47, 47) & 0xFFFFFF, OZMBMP_KEY) << i;
  }
}

TEST_F(OzmRLBookmarkTest, RegistersTheViewModesThenTheBookmark)
{
  const uint16_t uModes = OzmRLContextNoBars_GetTypeID();
  ASSERT_NE(uModes, 0);
  EXPECT_EQ(OzmRLBookmark_c::GetTypeID(), uModes + 1);
  const OzmObjType_c *pModes = Type("OzmRLContextNoBars");
  EXPECT_STREQ(OzmObjType_GetObjType(pModes->GetBaseTypeID())->GetName(), "OzmSystemEnum32");
  EXPECT_STREQ(pModes->GetDisplayName(), "OzmRL type enumerator");
  EXPECT_STREQ(pModes->GetPluralDisplayName(), "OzmRL type enumerators");

  struct Value
  {
    int64_t iValue;
    const char *szVisible, *szInternal;
    int32_t nIcon;
  };
  const Value lValues[] = {
      {3, "Properties", "OZMRL_PROPERTIES", eOzmRLBookmarkIconObjProperties},
      {4, "Custom", "OZMRL_CUSTOM", eOzmRLBookmarkIconObjCustom},
      {1, "Details", "OZMRLCHILD_DETAILS", eOzmRLBookmarkIconChildDetails},
      {2, "Thumbnails", "OZMRLCHILD_THUMBNAILS", eOzmRLBookmarkIconChildThumbnails},
      {5, "Toolbar", "TOOLBAR", eOzmRLBookmarkIconShowToolbar},
      {6, "Statusbar", "STATUSBAR", eOzmRLBookmarkIconShowStatusbar},
  };
  const OzmEnumValueList_c *pList = pModes->GetEnumValueList();
  ASSERT_NE(pList, nullptr);
  ASSERT_EQ(pList->GetCount(), 6);
  for (int32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(lValues[i].szInternal);
    const OzmEnumValue_c *p = pList->GetValue(i);
    EXPECT_EQ(p->iInternalValue, lValues[i].iValue);
    EXPECT_EQ(Str(p->cVisibleValue), lValues[i].szVisible);
    EXPECT_EQ(Str(p->cInternalValueString), lValues[i].szInternal);
    EXPECT_EQ(p->cBmp.Resolve()->GetWidth(), 48);
  }

  const OzmObjType_c *pBookmark = Type("OzmRLBookmark");
  EXPECT_STREQ(OzmObjType_GetObjType(pBookmark->GetBaseTypeID())->GetName(), "OzmSceneObject");
  EXPECT_STREQ(pBookmark->GetDisplayName(), "OzmRLBookmark");
  EXPECT_STREQ(pBookmark->GetPluralDisplayName(), "OzmRLBookmarks");
  EXPECT_STREQ(pBookmark->GetDescription(), "This object type is a OzmRLBookmark");
  const OzmSubObjType_c *pName = pBookmark->FindSubObjByName("cName");
  const OzmSubObjType_c *pList2 = pBookmark->FindSubObjByName("lcOzmRL");
  ASSERT_NE(pName, nullptr);
  ASSERT_NE(pList2, nullptr);
  EXPECT_EQ(pBookmark->FindSubObjIndex("lcOzmRL"), pBookmark->FindSubObjIndex("cName") + 1);
  EXPECT_STREQ(pName->GetDisplayName(), "Name");
  EXPECT_STREQ(OzmObjModel_GetOzmSubObjCategory(pName->GetCategory())->szInternalName, "GUIAppearance");
  EXPECT_STREQ(pList2->GetDisplayName(), "OzmRL list");
  EXPECT_EQ(pList2->GetTypeID(), OzmRLGrowingList_GetTypeID());
  EXPECT_STREQ(OzmObjModel_GetOzmSubObjCategory(pList2->GetCategory())->szInternalName, "Data");
}

TEST_F(OzmRLBookmarkTest, ShowsItsOwnNameAsTypeDisplayName)
{
  auto *pBookmark = CreateAs<OzmRLBookmark_c>(OzmRLBookmark_c::GetTypeID());
  ASSERT_NE(pBookmark, nullptr);
  EXPECT_EQ(NameOf(pBookmark), "");
  pBookmark->cName = "Wells";
  EXPECT_EQ(NameOf(pBookmark), "Wells");
}

TEST_F(OzmRLBookmarkTest, FindAndCreateNeedTheUserInterfaceConfiguration)
{
  const OzmRLGrowingList_t lcAB = MakeList({MakeRL(5, 1, "a"), MakeRL(5, 2)});
  EXPECT_EQ(OzmRLBookmark_c::Create(lcAB), nullptr);
  EXPECT_EQ(OzmRLBookmark_c::Find(lcAB), nullptr);

  OzmConfigGUI_c *pGUI = CreateConfigGUI();
  ASSERT_NE(pGUI, nullptr);
  OzmRLBookmark_c *pEmpty = OzmRLBookmark_c::Create(MakeList({}));
  OzmRLBookmark_c *pAB = OzmRLBookmark_c::Create(lcAB);
  ASSERT_NE(pAB, nullptr);
  EXPECT_EQ(pAB->GetParentObj(), pGUI);
  ASSERT_EQ(pAB->lcOzmRL.GetCount(), 2);
  EXPECT_EQ(pAB->lcOzmRL[0], lcAB[0]);
  // A bookmark further down the configuration's tree is found too.
  auto *pDeep = CreateAs<OzmRLBookmark_c>(OzmRLBookmark_c::GetTypeID(), pEmpty);
  pDeep->lcOzmRL = MakeList({MakeRL(5, 3)});

  struct Case
  {
    const char *szName;
    OzmRLGrowingList_t lcList;
    OzmRLBookmark_c *pExpected;
  };
  const Case lCases[] = {
      {"same list", MakeList({MakeRL(5, 1, "a"), MakeRL(5, 2)}), pAB},
      {"other order", MakeList({MakeRL(5, 2), MakeRL(5, 1, "a")}), nullptr},
      {"shorter", MakeList({MakeRL(5, 1, "a")}), nullptr},
      {"longer", MakeList({MakeRL(5, 1, "a"), MakeRL(5, 2), MakeRL(5, 3)}), nullptr},
      {"other thread", MakeList({MakeRL(6, 1, "a"), MakeRL(5, 2)}), nullptr},
      {"other context", MakeList({MakeRL(5, 1, "b"), MakeRL(5, 2)}), nullptr},
      {"empty", MakeList({}), pEmpty},
      {"below another bookmark", MakeList({MakeRL(5, 3)}), pDeep},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(OzmRLBookmark_c::Find(c.lcList), c.pExpected);
  }
}

TEST_F(OzmRLBookmarkTest, ObjectTextRoundTrips)
{
  OzmConfigGUI_c *pGUI = CreateConfigGUI();
  OzmRLBookmark_c *pBookmark = OzmRLBookmark_c::Create(MakeList(
      {MakeRL(-1, 11, OzmRLTest::Marked("Points", "OzmSubObject").c_str(), 9), MakeRL(1234, 12, "a/b")}));
  ASSERT_NE(pBookmark, nullptr);
  pBookmark->cName = "Wells";
  OzmString_c cText;
  OzmObjStore_WriteObjText(&cText, nullptr, pBookmark, "", true);
  const OzmRLGrowingList_t lcExpected = pBookmark->lcOzmRL;
  OzmObj_DeleteOzmObj(pBookmark, 1);
  ASSERT_EQ(OzmRLBookmark_c::Find(lcExpected), nullptr);

  OzmECException_c *pError = OzmObjStore_CreateObjFromText(pGUI, cText.GetNonNullBuffer(), nullptr, false);
  ASSERT_EQ(pError, nullptr) << Str(cText);
  OzmRLBookmark_c *pRead = OzmRLBookmark_c::Find(lcExpected);
  ASSERT_NE(pRead, nullptr) << Str(cText);
  EXPECT_EQ(NameOf(pRead), "Wells");
  EXPECT_EQ(pRead->lcOzmRL[1].oThread, 1234);
}

TEST_F(OzmRLBookmarkTest, UnregisterLeavesNoBookmarkAndNeitherType)
{
  OzmConfigGUI_c *pGUI = CreateConfigGUI();
  OzmRLBookmark_c::Create(MakeList({MakeRL(5, 1)}));
  const int64_t nOutside = OzmObj_GetOzmObjID(Create(OzmRLBookmark_c::GetTypeID())); // not under it
  ASSERT_EQ(OzmObj_CountChildrenOfType(pGUI, OzmRLBookmark_c::GetTypeID(), true), 1);

  OzmRLBookmark_c::UnregisterType();
  EXPECT_EQ(pGUI->GetChildren().GetNumObjs(), 0);
  EXPECT_EQ(OzmObj_GetOzmObjByID(nOutside), nullptr);
  EXPECT_EQ(OzmObj_FindRegisteredTypeID("OzmRLBookmark"), 0);
  EXPECT_EQ(OzmObj_FindRegisteredTypeID("OzmRLContextNoBars"), 0);
  EXPECT_EQ(OzmRLBookmark_c::GetTypeID(), 0);
  EXPECT_EQ(OzmRLBookmark_c::GetIcon(0), nullptr);
  EXPECT_EQ(OzmRLBookmark_c::Find(MakeList({})), nullptr);
}

} // namespace
