// The base library's registrations land on the engine's fixed type ids 28 to 330, whichever steps are real
// and whichever are still stand-ins, and survive a shut-down and a second start.
#include "4_ObjectModel/OzmBaseLibraryTypes.h"

#include "OzmObjModelTestSupport.h"
#include "common/OzmTestSupport.h"

#include <gmock/gmock.h>

#include <sstream>
#include <string>
#include <vector>

#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"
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
  OzmObj_c *pParent = OzmObj_CreateOzmObj(nullptr, nullptr, OZMOBJTYPE_OBJ, nullptr, 1, -1, 0, nullptr, -1);
  ASSERT_NE(pParent, nullptr);
  OzmObj_c *pChild =
      OzmObj_CreateOzmObj(pParent, &pParent->lpcChildren, OZMOBJTYPE_OBJ, nullptr, 1, -1, 0, nullptr, -1);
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
