// The explorer's contexts: the types and events at their fixed places, a fresh request and the request
// count, and the delivery operations (children, name and tooltip, headings, indentation, check marks).
#include "0_BasicTypes/OzmExplorerEC.h"

#include "0_BasicTypes/KavraModule.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"
#include "9_Graphics/OzmBmpStock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class OzmExplorerECTest : public ::testing::Test
{
protected:
  void SetUp() override { KavraModule_c::Start(0, "user", "group"); }
  void TearDown() override { KavraModule_c::Stop(); }

  static OzmObj_c *Named(OzmObj_c *pParent)
  {
    return OzmObj_Create(pParent, OzmObjType_FindIDByName("OzmNamedObject", 0));
  }
};

TEST_F(OzmExplorerECTest, TypesAndEventsHoldTheirFixedPlaces)
{
  const char *const aszTypes[] = {"OzmSubObjCategory",
                                  "OzmECRequestExplorerNodeData",
                                  "OzmECDeliverExplorerNodeData",
                                  "OzmECPrepareForFindOzmObjData",
                                  "OzmECGetSubObjIcon",
                                  "OzmECSerializeExplorerTableCell",
                                  "OzmECBeginFindOzmSubObjNameValueStatus",
                                  "OzmECEndFindOzmSubObjNameValueStatus",
                                  "OzmECFindExplorerNodeData"};
  for (uint16_t u = 363; u <= 371; ++u)
    EXPECT_STREQ(OzmObjType_GetObjType(u)->GetName(), aszTypes[u - 363]);
  EXPECT_EQ(OzmSubObjCategory_GetTypeID(), 363);
  EXPECT_STREQ(OzmObjType_GetObjType(OzmObjType_GetObjType(364)->GetBaseTypeID())->GetName(), "OzmECTwoWay");
  EXPECT_STREQ(OzmObjType_GetObjType(OzmObjType_GetObjType(371)->GetBaseTypeID())->GetName(), "OzmECTwoWay");

  const struct
  {
    const char *szEvent;
    uint16_t uEvent;
  } aEvents[] = {{"RequestExplorerNodeData", OzmECRequestExplorerNodeData_c::GetEventType()},
                 {"DeliverExplorerNodeData", OzmECDeliverExplorerNodeData_c::GetEventType()},
                 {"SerializeExplorerTableCell", OzmECSerializeExplorerTableCell_c::GetEventType()},
                 {"FindOzmObjData", OzmExplorerEC_GetFindOzmObjDataEvent()},
                 {"FindOzmSubObjData", OzmExplorerEC_GetFindOzmSubObjDataEvent()},
                 {"FindOzmSubObjCategoryData", OzmExplorerEC_GetFindOzmSubObjCategoryDataEvent()},
                 {"FindFileData", OzmExplorerEC_GetFindFileDataEvent()},
                 {"FindFolderData", OzmExplorerEC_GetFindFolderDataEvent()}};
  for (const auto &r : aEvents) {
    SCOPED_TRACE(r.szEvent);
    EXPECT_NE(r.uEvent, 0);
    EXPECT_EQ(OzmEventType_FindIDByName(r.szEvent, 1), r.uEvent);
    EXPECT_NE(OzmEventType_FindIDByName(("Relay" + std::string(r.szEvent)).c_str(), 1), 0);
  }

  // Members in registration order, published without their prefixes.
  const OzmObjType_c *pRequest = OzmObjType_GetObjType(364);
  const char *const aszRequest[] = {
      "OzmRL",        "RequestNodeData", "WantedBmpSize",   "WantedTransparentColor",
      "OzmRLContext", "RootNode",        "AddFullObjState", "WantedObjType",
      "RequestID"};
  const int32_t nFirst = pRequest->GetSubObjCount() - 9;
  for (int32_t i = 0; i < 9; ++i)
    EXPECT_STREQ(pRequest->GetSubObj(nFirst + i)->GetInternalName(), aszRequest[i]);
  const OzmObjType_c *pDeliver = OzmObjType_GetObjType(365);
  EXPECT_STREQ(pDeliver->GetSubObj(pDeliver->GetSubObjCount() - 1)->GetInternalName(), "NameValuePair");
  EXPECT_NE(pDeliver->FindProperty("OzmRLChild"), nullptr);
}

TEST_F(OzmExplorerECTest, AFreshRequestAsksForNothingAndIsCounted)
{
  const int32_t nBefore = OzmECRequestExplorerNodeData_c::GetLiveCount();
  {
    OzmECRequestExplorerNodeData_c oRequest;
    EXPECT_EQ(oRequest.nWantedBmpSize, 16u);
    EXPECT_EQ(oRequest.eOzmRLContext, 7u);
    EXPECT_EQ(oRequest.uRequestNodeData, 0u);
    EXPECT_TRUE(oRequest.cOzmRL.IsNull());
    OzmECRequestExplorerNodeData_c oCopy(oRequest);
    EXPECT_EQ(OzmECRequestExplorerNodeData_c::GetLiveCount(), nBefore + 2);
    EXPECT_GE(OzmECRequestExplorerNodeData_c::GetHighestCount(), nBefore + 2);
  }
  EXPECT_EQ(OzmECRequestExplorerNodeData_c::GetLiveCount(), nBefore);
  EXPECT_GE(OzmECRequestExplorerNodeData_c::GetHighestCount(), nBefore + 2) << "the highest count stays";
}

TEST_F(OzmExplorerECTest, IndentationFollowsTheParentRowsInListOrder)
{
  struct Case_s
  {
    uint32_t eView;
    std::vector<int32_t> vParent, vIndentIn, vIndentOut;
  };
  const Case_s aCases[] = {
      // Properties: a chain passes its depth on; a row already indented keeps it.
      {3, {-1, 0, 1, 0}, {-1, -1, -1, 5}, {-1, 1, 2, 5}},
      {4, {-1, 0, 0}, {2, -1, -1}, {2, 3, 3}},
      // A parent later in the list, not indented yet, gives 1.
      {3, {1, -1}, {-1, -1}, {1, -1}},
      // Other view modes treat the first row only.
      {5, {1, 0, 0}, {-1, 4, -1}, {5, 4, -1}},
      // A parent index outside the list leaves the row alone.
      {3, {7, -5}, {-1, -1}, {-1, -1}},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.eView);
    OzmECRequestExplorerNodeData_c oRequest;
    oRequest.eOzmRLContext = c.eView;
    OzmECDeliverExplorerNodeData_c oDelivery;
    oDelivery.pRequest = &oRequest;
    for (size_t i = 0; i < c.vParent.size(); ++i) {
      OzmNameValuePair_c *p = oDelivery.lcNameValuePair.AddNew();
      p->iNameValuePairParentThisRL = c.vParent[i];
      p->nIndent = c.vIndentIn[i];
    }
    OzmExplorerEC_IndentRows(&oDelivery);
    std::vector<int32_t> vOut;
    for (int32_t i = 0; i < oDelivery.lcNameValuePair.GetCount(); ++i)
      vOut.push_back(oDelivery.lcNameValuePair[i].nIndent);
    EXPECT_EQ(vOut, c.vIndentOut);
  }
}

TEST_F(OzmExplorerECTest, HeadingsAreFoundOrAddedOnce)
{
  OzmObj_c *pObj = Named(nullptr);
  OzmECDeliverExplorerNodeData_c oDelivery;
  oDelivery.lcNameValuePair.AddNew()->SetContext("cName");
  EXPECT_EQ(OzmExplorerEC_FindOrAddHeading(&oDelivery, "Display", "Display", pObj), 1);
  EXPECT_EQ(OzmExplorerEC_FindOrAddHeading(&oDelivery, "Display", "Other", pObj), 1);
  EXPECT_EQ(OzmExplorerEC_FindOrAddHeading(&oDelivery, "cName", "x", pObj), 0);
  EXPECT_EQ(OzmExplorerEC_FindOrAddHeading(&oDelivery, "display", "x", pObj), 2) << "case-sensitive";
  ASSERT_EQ(oDelivery.lcNameValuePair.GetCount(), 3);
  const OzmNameValuePair_c &rHeading = oDelivery.lcNameValuePair[1];
  EXPECT_EQ(rHeading.iSortPriority, 1000000);
  EXPECT_EQ(rHeading.isAnyValue, 0);
  EXPECT_STREQ(rHeading.cVisibleName.GetNonNullBuffer(), "Display");
  EXPECT_EQ(rHeading.gTarget.nObjID, OzmObj_GetOzmObjID(pObj));
  OzmObj_DeleteOzmObj(pObj, 0);
}

TEST_F(OzmExplorerECTest, DeliveriesCarryWhatTheRequestAsksFor)
{
  OzmObj_c *pObj = Named(nullptr);
  OzmObj_c *pChildA = Named(pObj);
  OzmObj_c *pChildB = Named(pObj);
  ASSERT_EQ(OzmObj_GetObjRefSubObjectCount(pObj), 2);
  std::string sDisplay;
  {
    OzmString_c c;
    pObj->GetTypeDisplayName(&c);
    sDisplay = c.GetNonNullBuffer();
  }
  struct Case_s
  {
    uint32_t uBits;
    bool isName, isToolTip;
    int32_t isAnyChildren, nChildren;
  };
  const Case_s aCases[] = {{0, false, false, 0, 0},    {0x08, true, false, 0, 0},
                           {0x10, false, true, 0, 0},  {0x02, false, false, 1, 0},
                           {0x80, false, false, 0, 2}, {0x02 | 0x80 | 0x08 | 0x10, true, true, 1, 2}};
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.uBits);
    OzmECRequestExplorerNodeData_c oRequest;
    oRequest.uRequestNodeData = c.uBits;
    OzmECDeliverExplorerNodeData_c oDelivery;
    oDelivery.pRequest = &oRequest;
    OzmExplorerEC_DeliverNameAndToolTip(&oDelivery, pObj);
    OzmExplorerEC_DeliverChildren(&oDelivery, pObj);
    EXPECT_EQ(std::string(oDelivery.cName.GetNonNullBuffer()), c.isName ? sDisplay : "");
    EXPECT_EQ(oDelivery.cToolTip.GetSize() > 0, c.isToolTip);
    EXPECT_EQ(oDelivery.isAnyChildren, c.isAnyChildren);
    ASSERT_EQ(oDelivery.lcOzmRLChild.GetCount(), c.nChildren);
    if (c.nChildren == 2) {
      EXPECT_EQ(oDelivery.lcOzmRLChild[0].GetObjectID(), OzmObj_GetOzmObjID(pChildA));
      EXPECT_EQ(oDelivery.lcOzmRLChild[1].GetObjectID(), OzmObj_GetOzmObjID(pChildB));
    }
  }
  // Without a request nothing is asked for.
  OzmECDeliverExplorerNodeData_c oAlone;
  OzmExplorerEC_DeliverChildren(&oAlone, pObj);
  OzmExplorerEC_DeliverNameAndToolTip(&oAlone, pObj);
  EXPECT_EQ(oAlone.isAnyChildren + oAlone.lcOzmRLChild.GetCount() + (int32_t)oAlone.cName.GetSize(), 0);
  OzmObj_DeleteOzmObj(pObj, 0);
}

TEST_F(OzmExplorerECTest, CheckMarksShowTheirStockIcons)
{
  for (int32_t e = -1; e <= 6; ++e) {
    SCOPED_TRACE(e);
    const OzmBmp_c *p = OzmExplorerEC_GetCheckmarkIcon(e);
    if (e >= 1 && e <= 4)
      EXPECT_EQ(p, OzmBmp_GetStockBitmap(12 + e));
    else
      EXPECT_EQ(p, nullptr);
  }
}

} // namespace
