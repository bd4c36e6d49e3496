#include "OzmValueKindTestSupport.h"

#include <string>

#include "4_ObjectModel/OzmEnum.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"
#include "4_ObjectModel/OzmReusableEC.h"

namespace {

std::string Values(const OzmEnumValueList_c *pList)
{
  if (!pList) return "(none)";
  std::string s;
  for (int32_t i = 0; i < pList->GetCount(); ++i) {
    const OzmEnumValue_c &r = pList->lcOzmEnumValue[i];
    s += (i ? "|" : "") + std::to_string(r.iInternalValue) + ":" + r.cVisibleValue.GetNonNullBuffer() + ":" +
         r.cInternalValueString.GetNonNullBuffer();
  }
  return s;
}

// Leaves value 2 out of every list offered for a test object.
void RejectTwo(OzmObj_c *, OzmEC_c *pContext)
{
  auto *p = static_cast<OzmECEvaluateOzmEnumItem_c *>(pContext);
  if (p->iInternalValue == 2) p->isValid = 0;
}

} // namespace

class OzmEnumTest_c : public OzmValueKindTest_c
{
protected:
  void SetUp() override
  {
    OzmValueKindTest_c::SetUp();
    OzmValueKindTest::RegisterStringKindIfMissing();
    RegisterValueKinds();
    uFirstEnumType = (uint16_t)OzmObjType_GetCount();
    OzmEnum_RegisterTypes();
  }

  // A 32-bit enumerator of the test with its own static list, registered the way every subsystem does.
  static uint16_t RegisterColourEnum(int32_t nValues)
  {
    static OzmEnumValueListOzmObjTypeContext_c s_oContext;
    s_oContext.cValueList.Clear();
    const char *aszNames[] = {"Red", "Green", "Blue"};
    const char *aszDescriptions[] = {"", "grass", ""};
    for (int32_t i = 0; i < nValues; ++i)
      s_oContext.AddEnumValue(nullptr, i + 1, aszNames[i], aszNames[i], aszDescriptions[i], 0, nullptr);
    return OzmObjType_Register("TestColour", "OzmEnum32", 4, "Colour", "Colours", "", "", &s_oContext);
  }

  // The description that "GetOzmSubObjTypeDescription" gives a member of kind uKind.
  static std::string Describe(uint16_t uKind, const char *szDescription, int32_t isHTML,
                              bool isWithMember = true)
  {
    OzmSubObjType_c oMember;
    oMember.SetTypeID(uKind);
    oMember.SetDescription(szDescription);
    int32_t nValue = 0;
    auto *pDescribe = new OzmECGetOzmSubObjTypeDescription_c();
    pDescribe->isHTML = isHTML;
    OzmObj_TriggerSubObjEvent(&nValue, uKind, nullptr, isWithMember ? &oMember : nullptr,
                              OzmECGetOzmSubObjTypeDescription_c::GetEventType(), pDescribe);
    std::string s = pDescribe->aText;
    delete pDescribe;
    return s;
  }

  static const OzmEnumValueList_c *Ask(OzmECGetEnumList_c *pAsk, uint16_t uKind,
                                       const OzmSubObjType_c *pMember, OzmObj_c *pOwner = nullptr)
  {
    int64_t nValue = 0;
    return OzmEnum_RequestEnumList(pAsk, &nValue, uKind, pOwner, pMember);
  }

  uint16_t uFirstEnumType = 0;
};

TEST_F(OzmEnumTest_c, RegistersTypesEventsAndLists)
{
  struct Row_s
  {
    const char *szName, *szBase;
  };
  const Row_s aRows[] = {
      {"OzmECEvaluateOzmEnumItem", "OzmEC"}, {"OzmEnumValue", "OzmSubObject"}, {"OzmLogGroup", "OzmEnum32"}};
  ASSERT_EQ(OzmObjType_GetCount(), uFirstEnumType + 3);
  for (int32_t i = 0; i < 3; ++i) {
    const OzmObjType_c *pType = OzmObjType_GetObjType((uint16_t)(uFirstEnumType + i));
    EXPECT_STREQ(pType->GetName(), aRows[i].szName);
    EXPECT_STREQ(OzmObjType_GetObjType(pType->GetBaseTypeID())->GetName(), aRows[i].szBase);
  }
  EXPECT_EQ(OzmEnumValue_GetTypeID(), uFirstEnumType + 1);
  EXPECT_EQ(OzmLogGroup_GetTypeID(), uFirstEnumType + 2);
  const OzmObjType_c *pLogGroup = OzmObjType_GetObjTypeByName("OzmLogGroup");
  EXPECT_EQ(pLogGroup->GetObjectSize(), 4u);
  EXPECT_STREQ(pLogGroup->GetDisplayName(), "Log group enumerator");
  EXPECT_EQ(pLogGroup->GetObjTypeContext(), OzmLogGroup_GetContext());
  EXPECT_EQ(Values(&OzmLogGroup_GetContext()->cValueList),
            "0:Debug1:|1:Debug2:|2:App1:|3:App2:|5:Warning:|4:Error:");

  const OzmObjType_c *pEvaluate = OzmObjType_GetObjTypeByName("OzmECEvaluateOzmEnumItem");
  const OzmSubObjType_c *pValid = pEvaluate->FindSubObjByName("isValid");
  ASSERT_NE(pValid, nullptr);
  EXPECT_EQ(pValid->GetTypeID(), OzmBOOL_GetTypeID());
  EXPECT_STREQ(pValid->GetDisplayName(), "Valid");
  EXPECT_EQ(pEvaluate->FindSubObjByName("iInternalValue")->GetTypeID(), OzmN64_GetTypeID());

  const OzmObjType_c *pValue = OzmObjType_GetObjTypeByName("OzmEnumValue");
  const char *aszMembers[] = {"iInternalValue", "iInternalValueHigh", "cVisibleValue", "cInternalValueString",
                              "cDescription"};
  ASSERT_EQ(pValue->GetSubObjCount(), 5);
  for (int32_t i = 0; i < 5; ++i)
    EXPECT_TRUE(pValue->GetSubObj(i)->IsNamed(aszMembers[i])) << aszMembers[i];
  EXPECT_STREQ(pValue->GetSubObj(3)->GetDisplayName(), "cInternalValue");
  EXPECT_EQ(pValue->GetSubObj(2)->GetOffset(), (int64_t)offsetof(OzmEnumValue_c, cVisibleValue));

  EXPECT_EQ(OzmEventType_FindRecordByName("GetEnumList", 0)->uContextTypeID, OzmEC_c::GetStaticOzmObjType());
  EXPECT_NE(OzmEventType_FindIDByName("GetOzmStringEnumList", 1), 0);
  EXPECT_EQ(OzmEventType_FindRecordByName("EvaluateOzmEnumItem", 0)->uContextTypeID, pEvaluate->GetTypeID());
  EXPECT_EQ(OzmObjType_GetObjTypeByName("BOOL")->GetObjTypeContext(), OzmEnum_GetBOOLContext());
  EXPECT_EQ(OzmObjType_GetObjTypeByName("ActionBOOL")->GetObjTypeContext(), OzmEnum_GetActionBOOLContext());

  OzmEnum_UnregisterTypes();
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_EQ(OzmObjType_GetObjType((uint16_t)(uFirstEnumType + i)), nullptr);
  EXPECT_EQ(OzmECGetEnumList_c::GetEventType(), 0);
  EXPECT_EQ(OzmECEvaluateOzmEnumItem_c::GetStaticOzmObjType(), 0);
}

TEST_F(OzmEnumTest_c, AddEnumValueSplitsAliases)
{
  std::string s130;
  for (int32_t i = 0; i < 130; ++i)
    s130 += (i ? "," : "") + std::string("n") + std::to_string(i);
  struct Case_s
  {
    const char *szName;
    const char *szAliases;
    int32_t nCount;
    int32_t nCheck;
    const char *szCheck;
  };
  const Case_s aCases[] = {
      {"null", nullptr, 0, -1, ""},
      {"empty", "", 0, -1, ""},
      {"third part empty", "a,b,,d", 4, 2, ""},
      {"fourth part", "a,b,,d", 4, 3, "d"},
      {"130 names", s130.c_str(), 128, 127, "n127,n128,n129"},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szName);
    OzmEnumValueList_c oList;
    OzmEnumValueListOzmObjTypeContext_c::AddEnumValue(&oList, nullptr, 7, nullptr, "I", nullptr, 3,
                                                      c.szAliases);
    ASSERT_EQ(oList.GetCount(), 1);
    const OzmEnumValue_c &r = oList.lcOzmEnumValue[0];
    EXPECT_EQ(r.iInternalValue, 7);
    EXPECT_EQ(r.iInternalValueHigh, 0);
    EXPECT_EQ(r.nFlags, 3);
    EXPECT_STREQ(r.cVisibleValue.GetNonNullBuffer(), "");
    EXPECT_TRUE(r.cBmp.IsEmpty());
    ASSERT_EQ(r.lcInternalValueAlias.GetCount(), c.nCount);
    if (c.nCheck >= 0) {
      EXPECT_STREQ(r.lcInternalValueAlias[c.nCheck].GetNonNullBuffer(), c.szCheck);
    }
  }
  OzmEnumValueListOzmObjTypeContext_c::AddEnumValue(nullptr, nullptr, 1, "x", "x", "x", 0,
                                                    nullptr); // nothing
}

TEST_F(OzmEnumTest_c, FindEnumValueIndexMatchesExactly)
{
  OzmEnumValueList_c oList;
  OzmEnumValueListOzmObjTypeContext_c::AddEnumValue(&oList, nullptr, 0, "Linear", "LINEAR", "", 0,
                                                    "Lin,Straight");
  OzmEnumValueListOzmObjTypeContext_c::AddEnumValue(&oList, nullptr, 1, "Cubic", "CUBIC", "", 0, nullptr);
  OzmEnumValueListOzmObjTypeContext_c::AddEnumValue(&oList, nullptr, 2, "", "", "", 0, nullptr);
  struct Case_s
  {
    const char *szName;
    bool isVisible, isInternal;
    int32_t nExpected;
  };
  const Case_s aCases[] = {
      {"Cubic", true, false, 1},    {"CUBIC", true, false, -1},   {"Straight", true, false, -1},
      {"CUBIC", false, true, 1},    {"Straight", false, true, 0}, {"Cubic", false, true, -1},
      {"cubic", true, true, -1},    {nullptr, true, false, 2},    {"Lin", true, true, 0},
      {"Linear", false, false, -1},
  };
  for (const Case_s &c : aCases)
    EXPECT_EQ(OzmEnumValueListOzmObjTypeContext_c::FindEnumValueIndex(&oList, c.szName, -1, c.isVisible,
                                                                      c.isInternal),
              c.nExpected)
        << (c.szName ? c.szName : "(null)") << " " << c.isVisible << c.isInternal;
  EXPECT_EQ(OzmEnumValueListOzmObjTypeContext_c::FindEnumValueIndex(nullptr, "x", 5, true, true), 5);
  const OzmEnumValueList_c &rBool = OzmEnum_GetBOOLContext()->cValueList;
  EXPECT_EQ(OzmEnumValueListOzmObjTypeContext_c::FindEnumValueIndex(&rBool, "yes", -1, true, true), -1);
  EXPECT_EQ(oList.GetValue(3), nullptr) << "an index outside the list";
  EXPECT_EQ(oList.GetValue(-1), nullptr);
  EXPECT_EQ(oList.GetValue(1)->iInternalValue, 1);
}

TEST_F(OzmEnumTest_c, ValuesAndListsCopyAndCompareWhole)
{
  OzmEnumValueList_c oList;
  OzmEnumValueListOzmObjTypeContext_c::AddEnumValue(&oList, nullptr, 4, "Four", "FOUR", "d", 1, "IV,4");
  oList.isBitmapsAvailable = 1;
  const OzmEnumValueList_c oCopy(oList);
  ASSERT_EQ(oCopy.GetCount(), 1);
  EXPECT_EQ(oCopy.isBitmapsAvailable, 1);
  EXPECT_TRUE(oCopy.lcOzmEnumValue[0] == oList.lcOzmEnumValue[0]);
  OzmEnumValue_c oOther = oList.lcOzmEnumValue[0];
  oOther.lcInternalValueAlias[1].Assign("5");
  EXPECT_TRUE(oOther != oList.lcOzmEnumValue[0]) << "aliases differ";
  oOther = oList.lcOzmEnumValue[0];
  oOther.cBmp = OzmBmp_c(2, 2, 0x00FF00, nullptr);
  EXPECT_TRUE(oOther != oList.lcOzmEnumValue[0]) << "icons differ";
  oOther.iInternalValue = 5;
  oOther.cBmp.Clear();
  EXPECT_TRUE(oOther != oList.lcOzmEnumValue[0]);
}

TEST_F(OzmEnumTest_c, BoolListsComeFromTheTypeOrTheMembersContext)
{
  OzmReusableEC_tc<OzmECGetEnumList_c> oAsk;
  OzmSubObjType_c oPlain;
  oPlain.SetTypeID(OzmBOOL_GetTypeID());
  EXPECT_EQ(Values(Ask(oAsk.Get(), OzmBOOL_GetTypeID(), &oPlain)), "1:Yes:TRUE|0:No:FALSE");
  EXPECT_EQ(oAsk->pEnumValueList->isRenderAsWideButtons, 1);
  EXPECT_EQ(Values(Ask(oAsk.Get(), OzmBOOL_GetTypeID(), nullptr)), "1:Yes:TRUE|0:No:FALSE");

  OzmBmp_c oEmpty, oIcon(4, 4, 0xFF0000, nullptr);
  OzmSubObjTypeContextBOOL_c oTexts(&oEmpty, "On", "Off", "ON", "OFF", "lit", "dark");
  OzmSubObjType_c oMember;
  oMember.SetTypeID(OzmBOOL_GetTypeID());
  oMember.SetTypeContext(&oTexts);
  const OzmEnumValueList_c *pList = Ask(oAsk.Get(), OzmBOOL_GetTypeID(), &oMember);
  EXPECT_EQ(pList, &oAsk->cOwnEnumValueList);
  EXPECT_EQ(Values(pList), "1:On:ON|0:Off:OFF");
  EXPECT_STREQ(pList->lcOzmEnumValue[1].cDescription.GetNonNullBuffer(), "dark");
  EXPECT_EQ(pList->isBitmapsAvailable, 0) << "an empty icon";
  EXPECT_EQ(pList->isRenderAsWideButtons, 1);
  oTexts.pIcon = &oIcon;
  pList = Ask(oAsk.Get(), OzmBOOL_GetTypeID(), &oMember);
  EXPECT_EQ(pList->GetCount(), 2) << "asking again does not pile up values";
  EXPECT_EQ(pList->isBitmapsAvailable, 1);
  EXPECT_FALSE(pList->lcOzmEnumValue[0].cBmp.IsEmpty());
  EXPECT_TRUE(pList->lcOzmEnumValue[1].cBmp.IsEmpty());

  // A member context of another class is no BOOL context.
  OzmSubObjTypeContextObjRef_c oRefContext(OzmObjType_GetRootTypeID(), 1);
  oMember.SetTypeContext(&oRefContext);
  EXPECT_EQ(Values(Ask(oAsk.Get(), OzmBOOL_GetTypeID(), &oMember)), "1:Yes:TRUE|0:No:FALSE");

  OzmSubObjType_c oReset;
  oReset.SetTypeID(OzmActionBOOL_GetTypeID());
  oReset.SetDisplayName("Reset");
  pList = Ask(oAsk.Get(), OzmActionBOOL_GetTypeID(), &oReset);
  EXPECT_EQ(Values(pList), "1:Reset:EXECUTE");
  EXPECT_EQ(pList->isBitmapsAvailable, 0);
  OzmSubObjTypeContextBOOL_c oActionIcon(&oIcon, "", "", "", "", "", "");
  oReset.SetTypeContext(&oActionIcon);
  EXPECT_EQ(Ask(oAsk.Get(), OzmActionBOOL_GetTypeID(), &oReset)->isBitmapsAvailable, 1);
  EXPECT_EQ(Values(Ask(oAsk.Get(), OzmActionBOOL_GetTypeID(), nullptr)), "1:Execute!:TRUE") << "no member";
}

TEST_F(OzmEnumTest_c, EnumeratorsAnswerWithTheirTypesList)
{
  OzmReusableEC_tc<OzmECGetEnumList_c> oAsk;
  EXPECT_EQ(Ask(oAsk.Get(), OzmLogGroup_GetTypeID(), nullptr), &OzmLogGroup_GetContext()->cValueList);
  EXPECT_EQ(Ask(oAsk.Get(), OzmEnum32_GetTypeID(), nullptr), nullptr) << "no context";
  EXPECT_EQ(Ask(oAsk.Get(), OzmObjType_FindIDByName("OzmSystemEnum32", 0), nullptr), nullptr);
  EXPECT_EQ(Ask(oAsk.Get(), OzmObjType_FindIDByName("N32Slider0_3", 0), nullptr), nullptr)
      << "not an enumerator";

  // A context of another class on an enumerator kind is no value list.
  const uint16_t uOdd = OzmObjType_Register("TestOddEnum", "OzmEnum64", 8, "Odd", "Odd", "", "", nullptr);
  OzmObjType_GetObjType(uOdd)->SetObjTypeContext(
      OzmObjType_GetObjTypeByName("N32Slider")->GetObjTypeContext());
  EXPECT_EQ(Ask(oAsk.Get(), uOdd, nullptr), nullptr);

  OzmString_c cName("stale");
  EXPECT_TRUE(OzmEnum_AssignInternalValueString(&cName, OzmLogGroup_GetTypeID(), 4));
  EXPECT_STREQ(cName.GetNonNullBuffer(), "");
  cName.Assign("stale");
  EXPECT_FALSE(OzmEnum_AssignInternalValueString(&cName, OzmLogGroup_GetTypeID(), 6));
  EXPECT_STREQ(cName.GetNonNullBuffer(), "");
  EXPECT_TRUE(OzmEnum_AssignInternalValueStringByTypeName(&cName, "BOOL", 1));
  EXPECT_STREQ(cName.GetNonNullBuffer(), "TRUE");
  EXPECT_FALSE(OzmEnum_AssignInternalValueStringByTypeName(&cName, "NoSuchType", 1));
  EXPECT_STREQ(cName.GetNonNullBuffer(), "");
  EXPECT_FALSE(OzmEnum_AssignInternalValueStringByTypeName(&cName, nullptr, 1));
  EXPECT_FALSE(OzmEnum_AssignInternalValueString(&cName, OzmN32_GetTypeID(), 0));
  EXPECT_FALSE(OzmEnum_AssignInternalValueString(&cName, 3000, 0)) << "an id without a type";
  EXPECT_FALSE(OzmEnum_AssignInternalValueString(nullptr, OzmBOOL_GetTypeID(), 1));

  // Sign extension: a 32-bit -1 finds the 64-bit value -1.
  static OzmEnumValueListOzmObjTypeContext_c s_oContext;
  s_oContext.AddEnumValue(nullptr, -1, "None", "NONE", "", 0, nullptr);
  const uint16_t uNone = OzmObjType_Register("TestNoneEnum", "OzmEnum32", 4, "N", "N", "", "", &s_oContext);
  EXPECT_TRUE(OzmEnum_AssignInternalValueString(&cName, uNone, -1));
  EXPECT_STREQ(cName.GetNonNullBuffer(), "NONE");
}

TEST_F(OzmEnumTest_c, DescriptionListsTheValues)
{
  struct Case_s
  {
    int32_t nValues;
    int32_t isHTML;
    const char *szExpected;
  };
  const Case_s aCases[] = {
      {3, 0, "Pick one. Choose between Red, Green (grass) and Blue"},
      {2, 0, "Pick one. Choose between Red and Green (grass)"},
      {1, 0, "Pick one. Choose between Red"},
      {0, 0, "Pick one."},
      {2, 1,
       "Pick one. Choose between the following values:<br><br>Red (API name: Red)<br>Green (API name: Green) "
       "- "
       "grass<br>"},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szExpected);
    const uint16_t uColour = RegisterColourEnum(c.nValues);
    EXPECT_EQ(Describe(uColour, "Pick one.", c.isHTML), c.szExpected);
  }
  // Kinds derived from a 32-bit enumerator inherit the description; BOOL has its own.
  EXPECT_EQ(
      Describe(OzmLogGroup_GetTypeID(), "Level", 0),
      "Level. Choose between Debug1 (Application logging), Debug2 (Verbose application logging), App1 "
      "(Normal "
      "application logging), App2 (Verbose application logging), Warning (Warning messages) and Error (Error "
      "messages)");
  EXPECT_EQ(Describe(OzmBOOL_GetTypeID(), "Switch", 0), "Switch");
  EXPECT_EQ(Describe(OzmLogGroup_GetTypeID(), "", 0, false).find("Choose between Debug1"), 2u) << "no member";

  // A description longer than the buffer is cut, not written past it.
  const std::string sLong(40000, 'x');
  EXPECT_EQ(Describe(OzmLogGroup_GetTypeID(), sLong.c_str(), 0).size(),
            (size_t)OzmECGetOzmSubObjTypeDescription_c::c_nBufferSize - 1);
}

TEST_F(OzmEnumTest_c, ObjectsFilterTheValuesOfferedToThem)
{
  const uint16_t uType = RegisterTestValues();
  OzmObjType_SetEventHandlerByID(uType, OzmECEvaluateOzmEnumItem_c::GetEventType(), &RejectTwo);
  TestValues_c *p = Create(uType);
  OzmEnumValueList_c oSource, oOut;
  for (int64_t i = 1; i <= 3; ++i)
    OzmEnumValueListOzmObjTypeContext_c::AddEnumValue(&oSource, nullptr, i, "v", "v", "", 0, nullptr);
  oSource.isRenderAsWideButtons = 1;
  OzmEnum_FilterValueList(oSource, p, &oOut);
  ASSERT_EQ(oOut.GetCount(), 2);
  EXPECT_EQ(oOut.lcOzmEnumValue[1].iInternalValue, 3);
  EXPECT_EQ(oOut.isRenderAsWideButtons, 1);
  OzmEnum_FilterValueList(oSource, nullptr, &oOut);
  EXPECT_EQ(oOut.GetCount(), 3) << "without an object every value is offered";

  // The "Alloc" handler makes evaluation contexts too.
  OzmObj_c *pMade = OzmObj_Create(nullptr, OzmECEvaluateOzmEnumItem_c::GetStaticOzmObjType(),
                                  {.isRunUpdate = false, .isNotify = false});
  EXPECT_NE(dynamic_cast<OzmECEvaluateOzmEnumItem_c *>(pMade), nullptr);
  OzmObj_DeleteOzmObj(pMade, 0);
  OzmObj_DeleteOzmObj(p, 0);
}

TEST_F(OzmEnumTest_c, ValueListMembersOverABlock)
{
  OzmObjType_Register("OzmEnumValueGrowingList", "OzmSubObject",
                      (uint32_t)sizeof(OzmGrowingList_tc<OzmEnumValue_c>), "List", "Lists", "", nullptr,
                      nullptr);
  struct Holder_s
  {
    int64_t nFirst;
    OzmEnumValueList_c cList;
  };
  const uint16_t uType = OzmObjType_Register("TestHolder", "OzmSubObject", (uint32_t)sizeof(Holder_s), "H",
                                             "H", "", nullptr, nullptr);
  OzmEnum_AddEnumListSubObjects("TestHolder", (int32_t)offsetof(Holder_s, cList));
  const OzmObjType_c *pType = OzmObjType_GetObjType(uType);
  ASSERT_EQ(pType->GetSubObjCount(), 3);
  const char *aszNames[] = {"lcEnumValue", "isRenderAsWideButtons", "isBitmapsAvailable"};
  const int64_t anOffsets[] = {(int64_t)offsetof(Holder_s, cList.lcOzmEnumValue),
                               (int64_t)offsetof(Holder_s, cList.isRenderAsWideButtons),
                               (int64_t)offsetof(Holder_s, cList.isBitmapsAvailable)};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(pType->GetSubObj(i)->IsNamed(aszNames[i])) << aszNames[i];
    EXPECT_EQ(pType->GetSubObj(i)->GetOffset(), anOffsets[i]);
    EXPECT_STREQ(pType->GetSubObj(i)->GetDisplayName(), aszNames[i]);
  }
  EXPECT_EQ(pType->GetSubObj(1)->GetTypeID(), OzmBOOL_GetTypeID());
}
