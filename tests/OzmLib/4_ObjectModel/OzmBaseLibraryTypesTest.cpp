// The base library's registrations land on the engine's fixed type ids 28 to 330, whichever steps are real
// and whichever are still stand-ins, and survive a shut-down and a second start.
#include "4_ObjectModel/OzmBaseLibraryTypes.h"

#include "OzmObjModelTestSupport.h"
#include "common/OzmTestSupport.h"

#include <gmock/gmock.h>

#include <sstream>
#include <string>
#include <vector>

#include "3_Collections/OzmPolyline.h"
#include "3_Collections/OzmSplineCurve.h"
#include "3_Collections/OzmSplineSurface.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmObjTypeTable.h"
#include "4_ObjectModel/OzmStrongObjRef.h"

namespace {

void ExpectFixedIds()
{
  const std::vector<std::string> vNames = OzmTest::EngineTypeNames();
  ASSERT_GE(vNames.size(), 331u);
  ASSERT_EQ(OzmObjType_GetCount(), 331);
  for (uint16_t u = 0; u <= 330; ++u) {
    const OzmObjType_c *pType = OzmObjType_GetObjType(u);
    ASSERT_NE(pType, nullptr) << u;
    EXPECT_EQ(pType->GetName(), vNames[u]) << "id " << u;
  }
}

class OzmBaseLibraryTypesTest : public OzmObjModelTest
{
};

TEST_F(OzmBaseLibraryTypesTest, StepsCoverTheRangeWithoutGaps)
{
  int32_t nCount = 0;
  const OzmBaseLibraryStep_s *pSteps = OzmObjModel_GetBaseLibrarySteps(&nCount);
  ASSERT_GT(nCount, 0);
  EXPECT_EQ(pSteps[0].nFirstID, 28);
  EXPECT_EQ(pSteps[nCount - 1].nLastID, 330);
  for (int32_t i = 1; i < nCount; ++i)
    EXPECT_EQ(pSteps[i].nFirstID, pSteps[i - 1].nLastID + 1) << i;
}

TEST_F(OzmBaseLibraryTypesTest, RegistersTheFixedIdsTwiceInOneProcess)
{
  OzmObjModel_RegisterBaseLibraryTypes();
  ExpectFixedIds();
  OzmObjModel_UnregisterBaseLibraryTypes();
  OzmObjTypeTable_DeInit();

  OzmObjTypeTable_Init();
  OzmObjModel_RegisterBaseLibraryTypes();
  ExpectFixedIds();

  // Objects own their children through the child list that the strong-reference step adds.
  OzmObjList_CreateThreadTable(777);
  OzmObj_c *pParent = OzmObj_Create(nullptr, OZMOBJTYPE_OBJ, {.isNotify = false});
  ASSERT_NE(pParent, nullptr);
  OzmObj_c *pChild =
      OzmObj_Create(pParent, OZMOBJTYPE_OBJ, {.pContainer = &pParent->lpcChildren, .isNotify = false});
  ASSERT_NE(pChild, nullptr);
  EXPECT_EQ(pParent->lpcChildren.GetNumObjs(), 1);
  OzmObj_DeleteOzmObj(pParent, 0);
  OzmObjList_DestroyThreadTable();
  OzmObjModel_UnregisterBaseLibraryTypes();
}

} // namespace

namespace {

TEST_F(OzmBaseLibraryTypesTest, RangesRegisterWholeStepsInTurn)
{
  OzmObjModel_RegisterBaseLibraryTypeRange(28, 308);
  EXPECT_EQ(OzmObjType_GetCount(), 309);
  OzmObjModel_RegisterBaseLibraryTypeRange(309, 318);
  OzmObjModel_RegisterBaseLibraryTypeRange(319, 330);
  ExpectFixedIds();
  EXPECT_THAT(FatalText([] { OzmObjModel_RegisterBaseLibraryTypeRange(28, 323); }),
              testing::HasSubstr("split the registration step OzmBmp"));
  EXPECT_THAT(FatalText([] { OzmObjModel_RegisterBaseLibraryTypeRange(28, 29); }),
              testing::HasSubstr("starts at id 331 instead of 28"));
}

} // namespace

// The collections' value types get their ids from the object model's steps.
TEST(OzmValueTypes, RegistrationGivesTheValueTypes)
{
  OzmObjTypeTable_Init();
  const int32_t nBefore = OzmObjType_GetCount();
  OzmLabeledPolyline_RegisterTypes();
  OzmSplineCurve_RegisterTypes();
  OzmSplineSurface_RegisterTypes();
  struct Case
  {
    uint16_t uID;
    const char *szName, *szDisplay, *szPlural, *szDescription;
    uint32_t uSize;
  };
  const char *szSpline = "Arrays of 32-bit integers and double values and some fluff";
  const Case aCases[] = {
      {OzmLabeledPolyline_GetTypeID(), "OzmLabeledPolyline", "OzmPolyline", "OzmPolylines",
       "An array of 32-bit integers and some fluff", sizeof(OzmPolyline_c)},
      {OzmSplineCurve_GetTypeID(), "OzmSplineCurve", "OzmSplineCurve", "OzmSplineCurves", szSpline,
       sizeof(OzmSplineCurve_c)},
      {OzmSplineSurface_GetTypeID(), "OzmSplineSurface", "OzmSplineSurface", "OzmSplineSurfaces", szSpline,
       sizeof(OzmSplineSurface_c)},
  };
  for (int i = 0; i < 3; i++) {
    const Case &c = aCases[i];
    EXPECT_EQ(c.uID, nBefore + i) << c.szName;
    const OzmObjType_c *pType = OzmObjType_GetObjType(c.uID);
    ASSERT_NE(pType, nullptr) << c.szName;
    EXPECT_STREQ(pType->GetName(), c.szName);
    EXPECT_STREQ(pType->GetDisplayName(), c.szDisplay);
    EXPECT_STREQ(pType->GetPluralDisplayName(), c.szPlural);
    EXPECT_STREQ(pType->GetDescription(), c.szDescription);
    EXPECT_EQ(pType->GetObjectSize(), c.uSize);
    EXPECT_TRUE(OzmObjType_IsKindOf(c.uID, OzmObjType_GetSubObjectRootTypeID()));
  }
  OzmSplineSurface_UnregisterTypes();
  OzmSplineCurve_UnregisterTypes();
  OzmLabeledPolyline_UnregisterTypes();
  EXPECT_EQ(OzmLabeledPolyline_GetTypeID(), 0);
  EXPECT_EQ(OzmSplineCurve_GetTypeID(), 0);
  EXPECT_EQ(OzmSplineSurface_GetTypeID(), 0);
  for (const Case &c : aCases)
    EXPECT_EQ(OzmObjType_GetObjType(c.uID), nullptr) << c.szName;
  OzmObjTypeTable_DeInit();
}
