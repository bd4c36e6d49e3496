#include "9_Graphics/OzmBmpStock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "9_Graphics/OzmBmp.h"
#include "9_Graphics/OzmBmpTypes.h"
#include "9_Graphics/OzmReadoutType.h"

namespace {

std::map<int64_t, OzmBmp_c *> g_mObjects;

bool CreateObj(int64_t nID, OzmBmp_c *pBmp)
{
  g_mObjects[nID] = pBmp;
  return true;
}
void DeleteObj(int64_t nID, OzmBmp_c *)
{
  g_mObjects.erase(nID);
}
OzmBmp_c *FindObj(int64_t nID)
{
  auto it = g_mObjects.find(nID);
  return it == g_mObjects.end() ? nullptr : it->second;
}

class OzmBmpStock : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const OzmBmpObjHooks_s oHooks = {CreateObj, DeleteObj, FindObj};
    OzmBmp_SetObjHooks(&oHooks);
  }
  void TearDown() override
  {
    OzmBmp_DeleteStockBitmaps();
    OzmBmp_SetObjHooks(nullptr);
    g_mObjects.clear();
  }
};

bool SamePixels(const OzmBmp_c &a, const OzmBmp_c &b)
{
  const OzmBmp_c *pa = a.Resolve(), *pb = b.Resolve();
  return pa->cSize.nX == pb->cSize.nX && pa->cSize.nY == pb->cSize.nY &&
         memcmp(pa->GetPixels(), pb->GetPixels(), (size_t)pa->cSize.nX * pa->cSize.nY * 4) == 0;
}

} // namespace

TEST(OzmBmpStockTable, NamesOrderAndRectangles)
{
  EXPECT_EQ(OzmBmp_GetStockInfo(-1), nullptr);
  EXPECT_EQ(OzmBmp_GetStockInfo(36), nullptr);
  struct Case
  {
    int32_t nIndex;
    const char *szName;
    int32_t nX, nY, nSize;
  };
  const Case lCases[] = {
      {0, "OZMLIBBMP_OZMOBJWORKGROUP", 144, 96, 48},
      {4, "OZMLIBBMP_OZMOBJCOMPUTER_NOGUI_UNAVAILABLE", 432, 96, 48},
      {10, "OZMLIBBMP_FOLDER_NORMAL", 144, 0, 48},
      {11, "OZMLIBBMP_FOLDER_OPEN", 192, 0, 48},
      {13, "OZMLIBBMP_CHECK_YES", 16, 64, 16},
      {22, "OZMLIBBMP_OZMENUM", 80, 80, 16},
      {28, "OZMLIBBMP_BUTTONDOWN_DISABLED", 32, 16, 16},
      {35, "OZMLIBBMP_OZMSCENE", 0, 144, 48},
  };
  for (const Case &c : lCases) {
    const OzmBmpStockInfo_s *p = OzmBmp_GetStockInfo(c.nIndex);
    EXPECT_STREQ(p->szName, c.szName);
    EXPECT_EQ(p->nX * 1000 + p->nY, c.nX * 1000 + c.nY) << c.szName;
    EXPECT_TRUE(p->nWidth == c.nSize && p->nHeight == c.nSize) << c.szName;
  }

  // Every rectangle lies in the atlas, none overlaps another, every name is unique.
  std::set<std::string> sNames;
  for (int32_t i = 0; i < OZMBMP_STOCK_COUNT; ++i) {
    const OzmBmpStockInfo_s &a = *OzmBmp_GetStockInfo(i);
    EXPECT_TRUE(sNames.insert(a.szName).second) << a.szName;
    EXPECT_TRUE(a.nX >= 0 && a.nY >= 0 && a.nX + a.nWidth <= OZMBMP_ATLAS_WIDTH &&
                a.nY + a.nHeight <= OZMBMP_ATLAS_HEIGHT)
        << a.szName;
    for (int32_t j = 0; j < i; ++j) {
      const OzmBmpStockInfo_s &b = *OzmBmp_GetStockInfo(j);
      const bool isApart = a.nX + a.nWidth <= b.nX || b.nX + b.nWidth <= a.nX || a.nY + a.nHeight <= b.nY ||
                           b.nY + b.nHeight <= a.nY;
      EXPECT_TRUE(isApart) << a.szName << " / " << b.szName;
    }
  }
}

TEST(OzmBmpStockTable, AtlasHasArtworkOnAKeyBackground)
{
  std::unique_ptr<OzmBmp_c> pAtlas(OzmBmp_CreateIconAtlas());
  EXPECT_EQ(pAtlas->GetWidth(), 512);
  EXPECT_EQ(pAtlas->GetHeight(), 256);
  const uint32_t *puPixels = pAtlas->GetPixels();
  EXPECT_EQ(puPixels[0], OZMBMP_KEY) << "bottom-left lies outside every icon";
  EXPECT_EQ(puPixels[255 * 512 + 511], OZMBMP_KEY);
  for (int32_t i = 0; i < OZMBMP_STOCK_COUNT; ++i) {
    const OzmBmpStockInfo_s &r = *OzmBmp_GetStockInfo(i);
    OzmBmp_c oIcon(*pAtlas, r.nX, r.nY, r.nWidth, r.nHeight, nullptr);
    int nDrawn = 0;
    for (int k = 0; k < r.nWidth * r.nHeight; ++k)
      nDrawn += oIcon.GetPixels()[k] != OZMBMP_KEY;
    EXPECT_GT(nDrawn, r.nWidth * r.nHeight / 8) << r.szName << " has a picture";
    for (int j = 0; j < i; ++j) {
      const OzmBmpStockInfo_s &q = *OzmBmp_GetStockInfo(j);
      if (q.nWidth != r.nWidth) continue;
      OzmBmp_c oOther(*pAtlas, q.nX, q.nY, q.nWidth, q.nHeight, nullptr);
      EXPECT_FALSE(SamePixels(oIcon, oOther)) << r.szName << " looks like " << q.szName;
    }
  }
}

TEST_F(OzmBmpStock, CreatedIconsArePublishedCutsOfTheAtlas)
{
  EXPECT_EQ(OzmBmp_GetStockBitmap(0), nullptr) << "before start-up";
  OzmBmp_CreateStockBitmaps();
  EXPECT_EQ(g_mObjects.size(), 36u);
  ASSERT_NE(OzmBmp_GetStockBitmap(0), nullptr);
  EXPECT_EQ(OzmBmp_GetStockBitmap(0)->GetWidth(), 48);
  EXPECT_EQ(OzmBmp_GetStockBitmap(13)->GetHeight(), 16);
  EXPECT_EQ(OzmBmp_GetStockBitmap(36), nullptr);

  std::unique_ptr<OzmBmp_c> pAtlas(OzmBmp_CreateIconAtlas());
  for (int32_t i = 0; i < OZMBMP_STOCK_COUNT; ++i) {
    const OzmBmpStockInfo_s &r = *OzmBmp_GetStockInfo(i);
    OzmBmp_c *pIcon = OzmBmp_GetStockBitmap(i);
    EXPECT_EQ(FindObj(OzmBmp_HashName(r.szName)), pIcon) << r.szName;
    OzmBmp_c oByID;
    oByID.oBmpObj = OzmBmp_HashName(r.szName);
    EXPECT_TRUE(SamePixels(oByID, *pIcon)) << r.szName;
    EXPECT_TRUE(SamePixels(*pIcon, OzmBmp_c(*pAtlas, r.nX, r.nY, r.nWidth, r.nHeight, nullptr))) << r.szName;
  }
  // Top-left of the check box is the atlas pixel at (16, 64) from the top.
  EXPECT_EQ(OzmBmp_GetStockBitmap(13)->GetPixels()[15 * 16], pAtlas->GetPixels()[(255 - 64) * 512 + 16]);

  OzmBmp_c *pIcon, *pSecond;
  EXPECT_TRUE(OzmBmp_GetStockIconPair(10, OZMBMP_STOCK_SAME, &pIcon, &pSecond));
  EXPECT_TRUE(pIcon == OzmBmp_GetStockBitmap(10) && pSecond == pIcon);
  EXPECT_TRUE(OzmBmp_GetStockIconPair(10, 11, &pIcon, &pSecond));
  EXPECT_EQ(pSecond, OzmBmp_GetStockBitmap(11));
  EXPECT_FALSE(OzmBmp_GetStockIconPair(36, 0, &pIcon, &pSecond));
  EXPECT_FALSE(OzmBmp_GetStockIconPair(0, 37, &pIcon, &pSecond));
  EXPECT_FALSE(OzmBmp_GetStockIconPair(-1, 0, &pIcon, &pSecond));
  EXPECT_EQ(pIcon, nullptr);

  OzmBmp_DeleteStockBitmaps();
  EXPECT_TRUE(g_mObjects.empty()) << "deleting the icons deletes their objects";
  EXPECT_EQ(OzmBmp_GetStockBitmap(0), nullptr);
}

TEST(OzmBmpStockTable, BuiltInIconsAndBooleanMembers)
{
  int32_t n;
  const OzmBmpBuiltInIcon_s *p = OzmBmp_GetBuiltInIcons(&n);
  ASSERT_EQ(n, 33);
  EXPECT_EQ(p[0].szTypeName, nullptr) << "the registry's top type";
  EXPECT_EQ(p[0].nIcon * 100 + p[0].nSecondIcon, 1011);
  std::map<std::string, int32_t> mIcons;
  for (int32_t i = 1; i < n; ++i) {
    EXPECT_TRUE(mIcons.emplace(p[i].szTypeName, p[i].nIcon * 100 + p[i].nSecondIcon).second)
        << p[i].szTypeName;
  }
  const std::map<std::string, int32_t> mExpected = {{"OzmObj", 1011},
                                                    {"OzmObjWorkgroup", 0},
                                                    {"OzmObjComputer", 303},
                                                    {"OzmObjSharedFolders", 909},
                                                    {"OzmObjSharedFolder", 1111},
                                                    {"OzmRGBAColor", 1818},
                                                    {"B64", 2020},
                                                    {"R64", 2121},
                                                    {"OzmString", 1919},
                                                    {"OzmObjRef", 2222}};
  for (const auto &[sType, nPair] : mExpected)
    EXPECT_EQ(mIcons[sType], nPair) << sType;

  const OzmBmpBoolMemberIcon_s *pBool = OzmBmp_GetBoolMemberIcons(&n);
  ASSERT_EQ(n, 4);
  EXPECT_STREQ(pBool[0].szMemberName, "isLaunchApplication");
  EXPECT_EQ(pBool[0].nIcon, 33);
  EXPECT_STREQ(pBool[3].szTypeName, "OzmObjThread");
  EXPECT_STREQ(pBool[3].szMemberName, "isTerminateThread");
  EXPECT_EQ(pBool[3].nIcon, 31);
}

TEST(OzmBmpTypes, RegistrationTables)
{
  const OzmBmpTypeInfo_s &rBmp = OzmBmp_GetTypeInfo();
  EXPECT_STREQ(rBmp.szName, "OzmBmp");
  EXPECT_STREQ(rBmp.szBaseName, "OzmSubObject");
  EXPECT_EQ(rBmp.nSize, 96);
  EXPECT_GE(rBmp.nSize, (int32_t)sizeof(OzmBmp_c));
  EXPECT_STREQ(OzmBmpObj_GetTypeInfo().szDescription, "BmpObj is a container for the subobj Bmp");
  EXPECT_EQ(OzmBmpObj_GetTypeInfo().nSize, (int32_t)sizeof(OzmBmpObj_c));
  EXPECT_STREQ(OzmBmpGrowingList_GetTypeInfo().szDisplayName, "String list");

  int32_t n;
  const OzmBmpMemberInfo_s *p = OzmBmp_GetMembers(&n);
  ASSERT_EQ(n, 4);
  const OzmBmp_c oBmp;
  const char *pBase = (const char *)&oBmp;
  EXPECT_STREQ(p[0].szInternalName, "oBmpObj");
  EXPECT_EQ(pBase + p[0].nOffset, (const char *)&oBmp.oBmpObj);
  EXPECT_STREQ(p[1].szTypeName, "OzmBLOB");
  EXPECT_EQ(pBase + p[1].nOffset, (const char *)&oBmp.cBLOB);
  EXPECT_STREQ(p[2].szDescription, "Bitmap size, width and height");
  EXPECT_EQ(pBase + p[2].nOffset, (const char *)&oBmp.cSize);
  EXPECT_STREQ(p[3].szInternalName, "nPitch");
  EXPECT_EQ(pBase + p[3].nOffset, (const char *)&oBmp.nPitch);
  EXPECT_EQ(OzmBmp_GetEnumValueIconMember().nFlags, 8);

  const OzmReadoutTypeValue_s *pValues = OzmReadoutType_GetValues(&n);
  ASSERT_EQ(n, 11);
  for (int32_t i = 0; i < n; ++i)
    EXPECT_EQ(pValues[i].nValue, i);
  EXPECT_STREQ(pValues[0].szInternal, "DirectValue");
  EXPECT_STREQ(pValues[0].szVisible, "Value");
  EXPECT_STREQ(pValues[0].szDescription, "Direct value readout");
  EXPECT_STREQ(OzmReadoutType_GetDisplayName(10), "Difference XYZ");
  EXPECT_STREQ(OzmReadoutType_GetDisplayName(7), "Difference XY");
  EXPECT_EQ(OzmReadoutType_GetDisplayName(11), nullptr);
  EXPECT_EQ(OzmReadoutType_GetDisplayName(-1), nullptr);
  EXPECT_STREQ(OzmReadoutType_GetTypeInfo().szPluralDisplayName, "Readout type enumerators");
  EXPECT_STREQ(OzmReadoutType_GetTypeInfo().szBaseName, "OzmEnum32");
}
