// Explorer rows: the two types at their fixed ids with the members in registration order, a row made by
// the object model, headings and links from an object, key matching, copies, and the shortening of
// path-like visible names.
#include "0_BasicTypes/OzmNameValuePair.h"

#include "0_BasicTypes/KavraModule.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "9_Graphics/OzmBmpStock.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

OzmNameValuePair_c Row(const char *szName, int32_t isAnyValue = 1)
{
  OzmNameValuePair_c o;
  o.cVisibleName.Assign(szName);
  o.isAnyValue = isAnyValue;
  return o;
}

std::vector<std::string> Names(const OzmNameValuePairGrowingList_c &rList)
{
  std::vector<std::string> v;
  for (int32_t i = 0; i < rList.GetCount(); ++i)
    v.push_back(rList[i].cVisibleName.GetNonNullBuffer());
  return v;
}

TEST(OzmNameValuePair, ShorteningDropsTheLastPartOnlyWhereTheFirstPartIsUnique)
{
  struct Case_s
  {
    std::vector<std::string> vIn;
    std::vector<int32_t> vAnyValue;
    char cSplit, cJoin;
    std::vector<std::string> vOut;
  };
  const Case_s aCases[] = {
      {{"Grid|Line|Top", "Grid|Color"}, {1, 1}, '|', '/', {"Grid/Line/Top", "Grid/Color"}},
      {{"Grid|Line|Top"}, {1}, '|', '/', {"Grid/Line"}},
      {{"Single"}, {1}, '|', '/', {"Single"}},
      // A heading takes no part and gets an empty name; it does not count for the others.
      {{"Grid|Line", "Grid"}, {1, 0}, '|', '/', {"Grid", ""}},
      // At most six parts: the sixth keeps the rest with its separators.
      {{"a|b|c|d|e|f|g", "a|x"}, {1, 1}, '|', '/', {"a/b/c/d/e/f|g", "a/x"}},
      {{"Top/Left", "Bottom/Right"}, {1, 1}, '/', '|', {"Top", "Bottom"}},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.vIn[0]);
    OzmNameValuePairGrowingList_c lRows;
    for (size_t i = 0; i < c.vIn.size(); ++i)
      lRows.Append(Row(c.vIn[i].c_str(), c.vAnyValue[i]));
    lRows.ShortenVisibleNames(c.cSplit, c.cJoin);
    EXPECT_EQ(Names(lRows), c.vOut);
  }
}

TEST(OzmNameValuePair, OnlyTheFirst1024RowsAreShortened)
{
  OzmNameValuePairGrowingList_c lRows;
  for (int32_t i = 0; i < 1025; ++i)
    lRows.Append(Row(("r" + std::to_string(i) + "|tail").c_str()));
  lRows.ShortenVisibleNames('|', '/');
  EXPECT_STREQ(lRows[1023].cVisibleName.GetNonNullBuffer(), "r1023");
  EXPECT_STREQ(lRows[1024].cVisibleName.GetNonNullBuffer(), "r1024|tail");
}

TEST(OzmNameValuePair, AFreshRowAndItsCopies)
{
  const OzmNameValuePair_c o;
  EXPECT_EQ(o.iEnumValueActive, -1);
  EXPECT_EQ(o.nIndent, -1);
  EXPECT_EQ(o.iNameValuePairParentThisRL, -1);
  EXPECT_EQ(o.isEnabled, 1);
  EXPECT_EQ(o.isAnyValue, 1);
  EXPECT_EQ(o.GetLink().nObjID, -1);
  EXPECT_TRUE(o.gTarget.IsNull());

  OzmNameValuePair_c oA;
  oA.SetContext("Light2");
  oA.lcOzmEnumValue.AddNew()->cVisibleValue.Assign("On");
  OzmNameValuePair_c oB(oA);
  oA.lcOzmEnumValue.Clear();
  oA.SetContext("Other");
  ASSERT_EQ(oB.GetCount(), 1) << "a copy owns its values";
  EXPECT_STREQ(oB.lcOzmEnumValue[0].cVisibleValue.GetNonNullBuffer(), "On");
  OzmString_c cContext;
  oB.GetContext(&cContext);
  EXPECT_STREQ(cContext.GetNonNullBuffer(), "Light2");
}

class OzmNameValuePairEngine : public ::testing::Test
{
protected:
  void SetUp() override { KavraModule_c::Start(0, "user", "group"); }
  void TearDown() override { KavraModule_c::Stop(); }
};

TEST_F(OzmNameValuePairEngine, TypesHoldTheirFixedIdsWithTheMembersInRegistrationOrder)
{
  EXPECT_EQ(OzmNameValuePair_GetTypeID(), 358);
  EXPECT_EQ(OzmNameValuePairGrowingList_GetTypeID(), 359);
  EXPECT_EQ(OzmGrowingList_AskItemType(359, nullptr, nullptr), 358);
  const OzmObjType_c *pPair = OzmObjType_GetObjType(358);
  EXPECT_STREQ(pPair->GetDisplayName(), "Name/value pair");
  EXPECT_EQ(pPair->GetObjectSize(), sizeof(OzmNameValuePair_c));
  const char *const aszNames[] = {"EnumValueActive",
                                  "SetUsingCustomEvent",
                                  "VisibleName",
                                  "InternalValue",
                                  "VisibleValue",
                                  "ToolTip",
                                  "NameHeadingIconNormal",
                                  "NameHeadingIconOpen",
                                  "ObjTypeValue",
                                  "Enabled",
                                  "AnyChildren",
                                  "AnyValue",
                                  "OzmRLContext",
                                  "LinkObjThread",
                                  "LinkObj",
                                  "Target",
                                  "ObjTypeTarget",
                                  "NameValuePairParentThisRL",
                                  "SortPriority",
                                  "Indent",
                                  "AutoReloadTime",
                                  "EnumValue",
                                  "RenderAsWideButtons",
                                  "BitmapsAvailable"};
  ASSERT_EQ(pPair->GetSubObjCount(), 24);
  for (int32_t i = 0; i < 24; ++i)
    EXPECT_STREQ(pPair->GetSubObj(i)->GetInternalName(), aszNames[i]) << i;
  const struct
  {
    const char *szName;
    size_t nOffset;
  } aOffsets[] = {{"Target", offsetof(OzmNameValuePair_c, gTarget)},
                  {"SortPriority", offsetof(OzmNameValuePair_c, iSortPriority)},
                  {"EnumValue", offsetof(OzmNameValuePair_c, lcOzmEnumValue)},
                  {"BitmapsAvailable", offsetof(OzmNameValuePair_c, isBitmapsAvailable)}};
  for (const auto &r : aOffsets) {
    const auto *p = dynamic_cast<const OzmSubObjType_c *>(pPair->FindProperty(r.szName));
    ASSERT_NE(p, nullptr) << r.szName;
    EXPECT_EQ(p->GetOffset(), (int64_t)r.nOffset) << r.szName;
  }
}

TEST_F(OzmNameValuePairEngine, HeadingsAndKeysTakeTheirLinkFromTheObject)
{
  OzmObj_c *pObj = OzmObj_Create(nullptr, OzmObjType_FindIDByName("OzmNamedObject", 1));
  ASSERT_NE(pObj, nullptr);
  OzmFullObjID_g gRoot;
  pObj->GetRootFullObjID(&gRoot);

  OzmNameValuePair_c oHeading;
  oHeading.iNameValuePairParentThisRL = 4;
  oHeading.InitAsHeading("Display", "Display settings", pObj);
  EXPECT_EQ(oHeading.eObjTypeValue, OzmSubObjCategory_GetTypeID());
  EXPECT_NE(oHeading.eObjTypeValue, 0);
  EXPECT_EQ(oHeading.isAnyValue, 0);
  EXPECT_EQ(oHeading.isAnyChildren, 1);
  EXPECT_EQ(oHeading.iNameValuePairParentThisRL, -1);
  EXPECT_STREQ(oHeading.cVisibleName.GetNonNullBuffer(), "Display settings");
  EXPECT_EQ(oHeading.GetLink(), gRoot);
  EXPECT_EQ(oHeading.gTarget.nObjID, OzmObj_GetOzmObjID(pObj));
  EXPECT_EQ(oHeading.gTarget.nThreadID, OzmObj_GetCurrentThreadID());
  EXPECT_EQ(oHeading.eObjTypeTarget, pObj->GetOzmObjType());
  EXPECT_EQ(oHeading.cNameHeadingIconNormal.GetWidth(), OzmBmp_GetStockBitmap(10)->GetWidth());
  EXPECT_GT(oHeading.cNameHeadingIconOpen.GetWidth(), 0);

  // A key matches on the context alone, or with link, target and type.
  OzmNameValuePairKey_s oKey = OzmNameValuePair_KeyOfObject(pObj);
  EXPECT_FALSE(oHeading.Matches(oKey, false)) << "the object's key has an empty context";
  oKey.cContext.Assign("Display");
  EXPECT_TRUE(oHeading.Matches(oKey, true));
  OzmNameValuePairKey_s oOtherThread = oKey;
  oOtherThread.gLink.nThreadID += 1;
  EXPECT_TRUE(oHeading.Matches(oOtherThread, false));
  EXPECT_FALSE(oHeading.Matches(oOtherThread, true));
  OzmNameValuePairKey_s oOtherType = oKey;
  oOtherType.eObjTypeTarget += 1;
  EXPECT_FALSE(oHeading.Matches(oOtherType, true));
  oKey.cContext.Assign("display");
  EXPECT_FALSE(oHeading.Matches(oKey, false)) << "contexts compare case-sensitively";

  // Without an object the link and target are cleared.
  oHeading.SetLinkFromObject(nullptr);
  EXPECT_EQ(oHeading.GetLink(), OzmFullObjID_g());
  EXPECT_TRUE(oHeading.gTarget.IsNull());
  EXPECT_EQ(oHeading.eObjTypeTarget, 0);
  OzmObj_DeleteOzmObj(pObj, 0);
}

// Rows made and copied by the object model, as a client's list does.
TEST_F(OzmNameValuePairEngine, TheObjectModelMakesAndCopiesRows)
{
  alignas(OzmNameValuePair_c) unsigned char aRaw[sizeof(OzmNameValuePair_c)];
  OzmNameValuePair_c oSource;
  oSource.cVisibleName.Assign("Name");
  oSource.nIndent = 3;
  oSource.lcOzmEnumValue.AddNew()->iInternalValue = 7;
  OzmECCopySubObj_c oCopy;
  oCopy.isConstruct = 1;
  oCopy.pSource = &oSource;
  OzmObj_TriggerSubObjEvent(aRaw, 358, nullptr, nullptr, OzmECCopySubObj_c::GetEventType(), &oCopy);
  auto *pCopy = reinterpret_cast<OzmNameValuePair_c *>(aRaw);
  EXPECT_STREQ(pCopy->cVisibleName.GetNonNullBuffer(), "Name");
  EXPECT_EQ(pCopy->nIndent, 3);
  ASSERT_EQ(pCopy->GetCount(), 1);
  EXPECT_EQ(pCopy->lcOzmEnumValue[0].iInternalValue, 7);

  OzmECEndCreate_c oEnd;
  pCopy->nIndent = 0;
  OzmObj_TriggerSubObjEvent(aRaw, 358, nullptr, nullptr, OzmECEndCreate_c::GetEventType(), &oEnd);
  EXPECT_EQ(pCopy->nIndent, -1) << "a new row has no indentation";
  pCopy->~OzmNameValuePair_c();
}

TEST_F(OzmNameValuePairEngine, RowsForMembersNumberTheirContextAndCarryTheValueText)
{
  OzmObj_c *pObj = OzmObj_Create(nullptr, OzmObjType_FindIDByName("OzmNamedObject", 1));
  ASSERT_NE(pObj, nullptr);
  OzmNameValuePairGrowingList_c lRows;
  int32_t nValue = 1234;
  const uint16_t uI32 = OzmObjType_FindIDByName("I32", 0);
  OzmNameValuePair_c *pRow = lRows.AddForSubObject(pObj, "Light^", "Lamp ^", 2, &nValue, uI32, 5);
  ASSERT_EQ(lRows.GetCount(), 1);
  EXPECT_STREQ(pRow->cOzmRLContext.GetNonNullBuffer(), "Light2");
  EXPECT_STREQ(pRow->cVisibleName.GetNonNullBuffer(), "Light2") << "the visible name takes the context";
  EXPECT_STREQ(pRow->cInternalValue.GetNonNullBuffer(), "1234");
  EXPECT_EQ(pRow->eObjTypeValue, uI32);
  EXPECT_EQ(pRow->iNameValuePairParentThisRL, 5);
  EXPECT_EQ(pRow->gTarget.nObjID, OzmObj_GetOzmObjID(pObj));
  EXPECT_EQ(pRow->eObjTypeTarget, pObj->GetOzmObjType());
  OzmFullObjID_g gRoot;
  pObj->GetRootFullObjID(&gRoot);
  EXPECT_EQ(pRow->GetLink(), gRoot);

  // Several carets, a negative number, no value.
  pRow = lRows.AddForSubObject(nullptr, "a^b^", nullptr, -7, nullptr, uI32, -1);
  EXPECT_STREQ(pRow->cOzmRLContext.GetNonNullBuffer(), "a-7b-7");
  EXPECT_STREQ(pRow->cInternalValue.GetNonNullBuffer(), "");
  EXPECT_TRUE(pRow->gTarget.IsNull());
  OzmObj_DeleteOzmObj(pObj, 0);
}

} // namespace
