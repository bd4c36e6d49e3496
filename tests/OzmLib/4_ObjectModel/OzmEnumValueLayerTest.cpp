// Enumerator values as the type descriptor reports them: from a value-list context, or asked of the type.
#include "OzmValueKindTestSupport.h"

#include <gtest/gtest.h>

#include "4_ObjectModel/OzmEnum.h"
#include "4_ObjectModel/OzmEnumValue.h"

namespace {

class OzmEnumValueLayerTest : public OzmValueKindTest_c
{
protected:
  void SetUp() override
  {
    OzmValueKindTest_c::SetUp();
    OzmValueKindTest::RegisterStringKindIfMissing();
    RegisterValueKinds();
    OzmEnum_RegisterTypes();
  }
};

OzmEnumValueListOzmObjTypeContext_c g_oAnswered;

// A type without a context of its own that answers "GetEnumList" with a list built for the question.
void AnswerOwnList(void *, uint16_t, OzmEC_c *pContext)
{
  auto *pAsk = static_cast<OzmECGetEnumList_c *>(pContext);
  pAsk->cOwnEnumValueList = g_oAnswered.cValueList;
  pAsk->pEnumValueList = &pAsk->cOwnEnumValueList;
}

TEST_F(OzmEnumValueLayerTest, ContextListsAndAnsweredListsReachTheDescriptor)
{
  static OzmEnumValueListOzmObjTypeContext_c s_oColours;
  s_oColours.AddEnumValue(nullptr, 1, "Red", "RED", "", 0, nullptr);
  s_oColours.AddEnumValue(nullptr, 2, "Green", "GREEN", "grass", 0, nullptr);
  const uint16_t uColour =
      OzmObjType_Register("TestColour", "OzmEnum32", 4, "Colour", "Colours", "", "", &s_oColours);
  const Ozm::KavraLib::IObjectTypeDescriptor *pColour = OzmObjType_GetObjType(uColour);
  ASSERT_TRUE(pColour->IsEnum());
  ASSERT_EQ(pColour->GetEnumValueCount(), 2);
  const Ozm::KavraLib::EnumValueInfo oGreen = pColour->GetEnumValue(1);
  EXPECT_STREQ(oGreen.szInternalValueString, "GREEN");
  EXPECT_STREQ(oGreen.szDescription, "grass");
  EXPECT_EQ(oGreen.nInternalValue, 2);
  EXPECT_EQ(pColour->GetEnumValue(2).szInternalValueString, nullptr);
  EXPECT_EQ(pColour->GetEnumValue(-1).szInternalValueString, nullptr);

  g_oAnswered.cValueList.Clear();
  g_oAnswered.AddEnumValue(nullptr, 7, "Seven", "SEVEN", "", 0, nullptr);
  const uint16_t uAsked = OzmObjType_Register("TestAsked", "OzmEnum32", 4, "Asked", "Asked", "", "", nullptr);
  OzmObjType_SetTypeEventHandlerByID(uAsked, OzmECGetEnumList_c::GetEventType(), &AnswerOwnList);
  const Ozm::KavraLib::IObjectTypeDescriptor *pAsked = OzmObjType_GetObjType(uAsked);
  ASSERT_EQ(pAsked->GetEnumValueCount(), 1);
  EXPECT_STREQ(pAsked->GetEnumValue(0).szInternalValueString, "SEVEN");

  // A value without an internal value string makes the answer unusable.
  g_oAnswered.AddEnumValue(nullptr, 8, "Eight", "", "", 0, nullptr);
  OzmObjType_ResetEnumValueCache();
  EXPECT_EQ(pAsked->GetEnumValueCount(), 0);
}

} // namespace
