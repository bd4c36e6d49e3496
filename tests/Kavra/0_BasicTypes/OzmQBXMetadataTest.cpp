// Volume metadata items: the system-value rule, lists found and changed by kind, category and name,
// copies, and the change notice a client's edit sends to the item's parent.
#include "0_BasicTypes/OzmQBXMetadata.h"

#include "0_BasicTypes/KavraModule.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjType.h"
#include "5_ProxyInterface/OzmFatalException.h"
#include "common/OzmVTableSlot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

int g_nChanged = 0;

class OzmQBXMetadataTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    KavraModule_c::Start(0, "user", "group");
    pOwner = OzmObj_Create(nullptr, OzmObjType_FindIDByName("OzmNamedObject", 0));
    lcList.SetOwner(pOwner);
    lcOther.SetOwner(pOwner);
    g_nChanged = 0;
    OzmObjType_SetEventHandlerByID(OzmObjType_FindIDByName("OzmNamedObject", 0),
                                   OzmECQBXMetadataChanged_c::GetEventType(),
                                   [](OzmObj_c *, OzmEC_c *) { ++g_nChanged; });
  }
  void TearDown() override
  {
    lcList.ReleaseAll();
    lcOther.ReleaseAll();
    OzmObj_DeleteOzmObj(pOwner, 1);
    KavraModule_c::Stop();
  }

  OzmObj_c *pOwner = nullptr;
  OzmStrongObjRefList_c lcList, lcOther;
};

TEST_F(OzmQBXMetadataTest, SystemValuesKeepAClientsOverrideUntilTheyChange)
{
  EXPECT_FALSE(OzmQBXMetadata_c::SetMetadataInt(&lcList, "Survey", "Count", 0))
      << "a new item starts at zero";
  EXPECT_EQ(lcList.GetNumObjs(), 1);
  EXPECT_TRUE(OzmQBXMetadata_c::SetMetadataInt(&lcList, "Survey", "Count", 3));
  EXPECT_FALSE(OzmQBXMetadata_c::SetMetadataInt(&lcList, "Survey", "Count", 3));
  OzmQBXMetadata_c *p = OzmQBXMetadata_c::FindMetadata(&lcList, eOzmQBXMetadataType_Int, "Survey", "Count");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Type, eOzmQBXMetadataType_Int);
  p->cValue.nInt = 5; // a client's override
  EXPECT_FALSE(OzmQBXMetadata_c::SetMetadataInt(&lcList, "Survey", "Count", 3));
  EXPECT_EQ(OzmQBXMetadata_c::GetMetadataInt(&lcList, "Survey", "Count"), 5);
  EXPECT_TRUE(OzmQBXMetadata_c::SetMetadataInt(&lcList, "Survey", "Count", 4));
  EXPECT_EQ(OzmQBXMetadata_c::GetMetadataInt(&lcList, "Survey", "Count"), 4);

  EXPECT_TRUE(OzmQBXMetadata_c::SetMetadataDouble(&lcList, "Survey", "Nan", NAN));
  EXPECT_TRUE(OzmQBXMetadata_c::SetMetadataDouble(&lcList, "Survey", "Nan", NAN)) << "a NaN always changes";
  EXPECT_TRUE(std::isnan(OzmQBXMetadata_c::GetMetadataDouble(&lcList, "Survey", "Nan")));
  EXPECT_TRUE(OzmQBXMetadata_c::SetMetadataBLOB(&lcList, "Survey", "Blob", nullptr))
      << "a BLOB always changes";
  EXPECT_TRUE(OzmQBXMetadata_c::SetMetadataBLOB(&lcList, "Survey", "Blob", nullptr));
  EXPECT_STREQ(OzmQBXMetadata_c::GetMetadataString(&lcList, "Survey", "Missing"), "");
  EXPECT_EQ(OzmQBXMetadata_c::GetMetadataBLOB(&lcList, "Survey", "Missing"), nullptr);
  EXPECT_NE(OzmQBXMetadata_c::GetMetadataBLOB(&lcList, "Survey", "Blob"), nullptr);
}

TEST_F(OzmQBXMetadataTest, ItemsAreFoundByKindCategoryAndName)
{
  OzmQBXMetadata_c::SetMetadataFloat(&lcList, "A", "X", 1.5f);
  OzmQBXMetadata_c::SetMetadataFloat(&lcList, "B", "X", 2.5f);
  EXPECT_EQ(OzmQBXMetadata_c::GetMetadataFloat(&lcList, "A", "X"), 1.5f);
  EXPECT_EQ(OzmQBXMetadata_c::GetMetadataFloat(&lcList, "B", "X"), 2.5f);
  EXPECT_EQ(OzmQBXMetadata_c::GetMetadataInt(&lcList, "A", "X"), 0) << "another kind counts as none";
  EXPECT_TRUE(OzmQBXMetadata_c::SetMetadataInt(&lcList, "A", "X", 7));
  EXPECT_EQ(lcList.GetNumObjs(), 2) << "the float item gave way to an int item";
  EXPECT_EQ(OzmQBXMetadata_c::GetMetadataFloat(&lcList, "A", "X"), 0.0f);
  const int32_t anVector[3] = {1, 2, 3};
  OzmQBXMetadata_c::SetMetadataVector(&lcList, eOzmQBXMetadataType_IntVector3, "A", "V", anVector);
  int32_t anRead[3] = {9, 9, 9};
  OzmQBXMetadata_c::GetMetadataVector(&lcList, eOzmQBXMetadataType_IntVector3, "A", "Missing", anRead);
  EXPECT_EQ(anRead[2], 0);
  OzmQBXMetadata_c::GetMetadataVector(&lcList, eOzmQBXMetadataType_IntVector3, "A", "V", anRead);
  EXPECT_EQ(anRead[2], 3);

  EXPECT_FALSE(OzmQBXMetadata_c::RemoveMetadata(&lcOther, nullptr, nullptr)) << "an empty list";
  EXPECT_TRUE(OzmQBXMetadata_c::RemoveMetadata(&lcList, "A", nullptr));
  EXPECT_EQ(lcList.GetNumObjs(), 1) << "both adjacent items of category A went";
  EXPECT_TRUE(OzmQBXMetadata_c::RemoveMetadata(&lcList, nullptr, nullptr));
  EXPECT_EQ(lcList.GetNumObjs(), 0);
}

TEST_F(OzmQBXMetadataTest, CopiesTakeVisibleValuesAndKeepOtherItems)
{
  EXPECT_FALSE(OzmQBXMetadata_c::CopyMetadata(&lcOther, &lcList, nullptr)) << "an empty source";
  OzmQBXMetadata_c::SetMetadataString(&lcList, "SurveyCoordinateSystem", "Unit", "m");
  OzmQBXMetadata_c::SetMetadataInt(&lcList, "Other", "N", 4);
  OzmQBXMetadata_c::FindMetadata(&lcList, eOzmQBXMetadataType_String, "SurveyCoordinateSystem", "Unit")
      ->cValue.cString = "ft";
  OzmQBXMetadata_c::SetMetadataInt(&lcOther, "Kept", "K", 1);
  EXPECT_TRUE(OzmQBXMetadata_c::CopyMetadata(&lcOther, &lcList, "SurveyCoordinateSystem"));
  EXPECT_STREQ(OzmQBXMetadata_c::GetMetadataString(&lcOther, "SurveyCoordinateSystem", "Unit"), "ft");
  EXPECT_EQ(OzmQBXMetadata_c::GetMetadataInt(&lcOther, "Other", "N"), 0) << "another category";
  EXPECT_EQ(OzmQBXMetadata_c::GetMetadataInt(&lcOther, "Kept", "K"), 1);
  EXPECT_FALSE(OzmQBXMetadata_c::CopyMetadata(&lcOther, &lcList, "SurveyCoordinateSystem")) << "nothing new";

  OzmQBXMetadata_c::FindMetadata(&lcList, eOzmQBXMetadataType_Int, "Other", "N")->Type = 14;
  EXPECT_THROW(OzmQBXMetadata_c::CopyMetadata(&lcOther, &lcList, nullptr), Ozm::KavraLib::FatalException);
}

// A client's change reaches the parent at the item's next update; a system update or no change does not.
TEST_F(OzmQBXMetadataTest, ClientChangesNotifyTheParent)
{
  OzmQBXMetadata_c::SetMetadataInt(&lcList, "A", "N", 3);
  OzmQBXMetadata_c *p = OzmQBXMetadata_c::FindMetadata(&lcList, eOzmQBXMetadataType_Int, "A", "N");
  OzmObj_UpdateInternalData(p, nullptr);
  EXPECT_EQ(g_nChanged, 0);
  p->cValue.nInt = 8;
  OzmObj_UpdateInternalData(p, nullptr);
  EXPECT_EQ(g_nChanged, 1);
  OzmObj_UpdateInternalData(p, nullptr);
  EXPECT_EQ(g_nChanged, 1);
  EXPECT_EQ(OzmQBXMetadata_c::GetKindOfType(p->GetOzmObjType()), eOzmQBXMetadataType_Int);
  EXPECT_EQ(OzmQBXMetadata_c::GetKindOfType(OzmQBXMetadata_c::GetStaticOzmObjType()), 0);
  const OzmObjType_c *pType = OzmObjType_GetObjTypeByName("QBXMetadataDoubleVector2");
  EXPECT_STREQ(pType->FindSubObjByName("Value")->GetDisplayName(), "Value");
  EXPECT_NE(OzmObjType_FindSubObj(pType->GetTypeID(), "PluginValue"), nullptr);
  EXPECT_EQ(OzmObjType_FindSubObj(OzmObjType_FindIDByName("QBXMetadataBLOB", 0), "SystemValue"), nullptr);

  // The item's own operations follow the named object's in its primary table.
  EXPECT_EQ(OzmTest::SlotOf(&OzmQBXMetadata_c::GetName), OzmTest::SlotOf(&OzmQBXMetadata_c::GetCategory) + 1);
}

} // namespace
