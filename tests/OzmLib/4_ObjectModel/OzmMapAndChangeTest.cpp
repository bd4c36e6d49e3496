// Map members with their pair types, and the sub-object change context that carries a member's old and
// new value.

#include "OzmListKindsTestSupport.h"

#include "4_ObjectModel/OzmEventRelay.h"
#include "4_ObjectModel/OzmProxyEventObj.h"

namespace {

// What "SubObjChanged" handlers saw: the old and the new text of a string member.
std::vector<std::string> &Seen()
{
  static std::vector<std::string> s_v;
  return s_v;
}

void OnSubObjChanged(OzmObj_c *, OzmEC_c *pContext)
{
  auto *pChanged = static_cast<OzmECSubObjChanged_c *>(pContext);
  const auto *pOld = static_cast<const OzmString_c *>(pChanged->GetOldValue());
  const auto *pNew = static_cast<const OzmString_c *>(pChanged->GetNewValue());
  Seen().push_back(std::string(pOld ? pOld->GetNonNullBuffer() : "-") + ">" +
                   (pNew ? pNew->GetNonNullBuffer() : "-"));
}

} // namespace

class OzmMapAndChangeTest : public OzmListKindsTest_c
{
protected:
  void SetUp() override
  {
    OzmListKindsTest_c::SetUp();
    uHolder = RegisterListHolder();
    pHolder = CreateHolder(uHolder);
    Seen().clear();
  }
  void TearDown() override
  {
    OzmObj_DeleteOzmObj(pHolder, 0);
    OzmListKindsTest_c::TearDown();
  }
  OzmECSubObjChanged_c *NewContext()
  {
    return static_cast<OzmECSubObjChanged_c *>(
        OzmObj_Create(nullptr, OzmECSubObjChanged_c::GetStaticOzmObjType(), {.isNotify = false}));
  }

  uint16_t uHolder = 0;
  ListHolder_c *pHolder = nullptr;
};

TEST_F(OzmMapAndChangeTest, PairTypesAreMadeOncePerKindPair)
{
  const int32_t nBefore = OzmMapSubObj_GetPairTypeCount();
  const uint16_t uString = Kind("OzmString");
  EXPECT_EQ(OzmStringOzmStringMap_RegisterPairType(), Kind("OzmStringOzmStringPair"));
  EXPECT_EQ(OzmMapSubObj_GetPairType(uString, uString, 0, 0, 1), Kind("OzmStringOzmStringPair"))
      << "later offsets and sizes are not looked at";
  EXPECT_EQ(OzmMapSubObj_GetPairTypeCount(), nBefore);

  const uint16_t uKey = Value("Ozm_Vendor_Key", 8);
  const uint16_t uPair = OzmMapSubObj_GetPairType(uKey, Kind("N32"), 8, 16, 24);
  EXPECT_STREQ(OzmObjType_GetObjType(uPair)->GetName(), "KeyN32Pair")
      << "each name after its last underscore";
  EXPECT_EQ(OzmMapSubObj_GetPairType(uKey, Kind("N32"), 0, 0, 0), uPair);
  EXPECT_EQ(OzmMapSubObj_GetPairTypeCount(), nBefore + 1);
  const OzmObjType_c *pPair = OzmObjType_GetObjType(uPair);
  EXPECT_EQ(pPair->GetObjectSize(), 24u);
  EXPECT_EQ(pPair->GetSubObj(1)->GetOffset(), 8);
  EXPECT_EQ(pPair->GetSubObj(2)->GetTypeID(), Kind("N32"));
  EXPECT_STREQ(pPair->GetSubObj(2)->GetDisplayName(), "Value");
}

TEST_F(OzmMapAndChangeTest, MapsCopyCompareAndHaveNoText)
{
  const uint16_t uMap = Kind("OzmMapSubObject");
  const OzmSubObjType_c *pMember = Member(pHolder, "mapAliases");
  OzmStringOzmStringMap_c &rMap = pHolder->mapNames;
  rMap.Set("alpha", "1");
  rMap.Set("beta", "2");
  rMap.Set("alpha", "3");
  ASSERT_EQ(rMap.GetCount(), 2);
  EXPECT_STREQ(rMap.Find("alpha")->GetNonNullBuffer(), "3");
  EXPECT_EQ(rMap.Find("gamma"), nullptr);
  EXPECT_EQ(rMap.GetEntry(1).nKeyHash, OzmStringOzmStringMap_c::HashKey("beta"));

  ListHolder_c *pOther = CreateHolder(uHolder);
  pOther->mapNames.Set("old", "entry");
  CopyMember(pOther, pHolder, pMember);
  ASSERT_EQ(pOther->mapNames.GetCount(), 2);
  EXPECT_STREQ(pOther->mapNames.Find("beta")->GetNonNullBuffer(), "2");
  EXPECT_EQ(pOther->mapNames.Find("old"), nullptr);
  EXPECT_EQ(CompareMember(pOther, pHolder, pMember), 0);
  EXPECT_EQ(HashMember(pOther, pMember), HashMember(pHolder, pMember));
  pOther->mapNames.Set("beta", "changed");
  EXPECT_NE(CompareMember(pOther, pHolder, pMember), 0);
  EXPECT_NE(HashMember(pOther, pMember), HashMember(pHolder, pMember));
  CopyMember(pOther, pOther, pMember);
  EXPECT_EQ(pOther->mapNames.GetCount(), 2) << "a copy onto itself changes nothing";

  // No text: nothing is written, nothing is read, the entries stay.
  for (TextMode eMode : {TextMode::Nested, TextMode::Compact, TextMode::Binary}) {
    EXPECT_EQ(WriteText(&rMap, uMap, eMode, nullptr, pMember, pHolder), "");
    int64_t nConsumed = -1;
    EXPECT_TRUE(ReadText(&rMap, uMap, "7,x", eMode, &nConsumed, nullptr, true, pMember, pHolder));
    EXPECT_EQ(nConsumed, 0);
    EXPECT_EQ(rMap.GetCount(), 2);
  }

  pHolder->mapNames.Remove("alpha");
  pHolder->mapNames.Remove("beta");
  CopyMember(pOther, pHolder, pMember);
  EXPECT_EQ(pOther->mapNames.GetCount(), 0) << "copying an empty map empties";
  OzmObj_DeleteOzmObj(pOther, 0);
}

// The context keeps its own copies: the object may change again, the context still has both texts.
TEST_F(OzmMapAndChangeTest, ChangeContextCarriesOldAndNewValues)
{
  const OzmSubObjType_c *pLabel = Member(pHolder, "cLabel");
  OzmString_c cOld("first"), cNew("second");
  OzmECSubObjChanged_c *pContext = NewContext();
  ASSERT_NE(pContext, nullptr);
  EXPECT_EQ(pContext->OldValuePtr, 0);
  OzmECSubObjChanged_c::SetValues(pContext, pLabel, &cNew, &cOld);
  cOld = "overwritten";
  cNew.Clear();
  EXPECT_EQ(pContext->PropertyDescriptor, pLabel);
  EXPECT_EQ(pContext->OldValuePtr, (int64_t)(intptr_t)pContext->aOldValue);
  EXPECT_STREQ(static_cast<const OzmString_c *>(pContext->GetOldValue())->GetNonNullBuffer(), "first");
  EXPECT_STREQ(static_cast<const OzmString_c *>(pContext->GetNewValue())->GetNonNullBuffer(), "second");

  // A copy of the context has copies of its own.
  {
    OzmECSubObjChanged_c oCopy(*pContext);
    EXPECT_NE(oCopy.GetOldValue(), pContext->GetOldValue());
    EXPECT_STREQ(static_cast<const OzmString_c *>(oCopy.GetOldValue())->GetNonNullBuffer(), "first");
  }
  OzmObj_DeleteOzmObj(pContext, 0);

  // Deleted right after creation: nothing to release.
  OzmObj_DeleteOzmObj(NewContext(), 0);

  // A list member: the old value captured, the list changed, the old value written back.
  const OzmSubObjType_c *pValues = Member(pHolder, "lnValues");
  for (int32_t n : {1, 2, 3})
    pHolder->lnValues.Append(n);
  OzmECSubObjChanged_c *pEdit = NewContext();
  OzmECSubObjChanged_c::CaptureOldValue(pEdit, pHolder, pValues);
  EXPECT_EQ(pEdit->pcSubObjOwner, pHolder);
  pHolder->lnValues.RemoveAt(0);
  pHolder->lnValues[0] = 20;
  OzmECSubObjChanged_c::CaptureNewValue(pEdit, pHolder, pValues);
  EXPECT_EQ(Compare(&pHolder->lnValues, pEdit->GetNewValue(), Kind("N32GrowingList")), 0);
  EXPECT_NE(Compare(&pHolder->lnValues, pEdit->GetOldValue(), Kind("N32GrowingList")), 0);
  OzmECSubObjChanged_c::RestoreOldValue(pEdit, pHolder, pValues);
  ASSERT_EQ(pHolder->lnValues.GetCount(), 3);
  EXPECT_EQ(pHolder->lnValues[0], 1);
  EXPECT_EQ(pHolder->lnValues[1], 2);
  OzmObj_DeleteOzmObj(pEdit, 0);
}

TEST_F(OzmMapAndChangeTest, ChangesAreRaisedOnlyForInterestedObjects)
{
  const OzmSubObjType_c *pLabel = Member(pHolder, "cLabel");
  OzmObjType_SetEventHandler(uHolder, "SubObjChanged", &OnSubObjChanged);
  const OzmString_c cOld("before");
  pHolder->cLabel = "after";
  EXPECT_EQ(pHolder->ReportSubObjChanged(pLabel, &pHolder->cLabel, &cOld), 0) << "nobody listens";
  EXPECT_TRUE(Seen().empty());

  // A client follows the holder's changes, as the proxy connection subscribes it.
  OzmProxyEventObj_RegisterType();
  OzmEventRelay_CreateThreadTable();
  OzmObj_c *pClient = OzmProxyEventObj_c::Create(nullptr, OzmECSubObjChanged_c::GetEventType(), 0,
                                                 pHolder->oSelf, 0, nullptr, nullptr, nullptr);
  ASSERT_NE(pClient, nullptr);
  EXPECT_EQ(pHolder->ReportSubObjChanged(pLabel, &pHolder->cLabel, &cOld), 1);
  EXPECT_EQ(Seen(), std::vector<std::string>{"before>after"});
  EXPECT_EQ(pHolder->ReportSubObjChanged(nullptr, &pHolder->cLabel, &cOld), 0) << "no member named";
  OzmObj_DeleteOzmObj(pClient, 0);
  Seen().clear();
  EXPECT_EQ(pHolder->ReportSubObjChanged(pLabel, &pHolder->cLabel, &cOld), 0) << "the client left";
  EXPECT_TRUE(Seen().empty());
  OzmEventRelay_DestroyThreadTable();

  // Values wider than the buffers are not copied.
  const uint16_t uWide = Value("WideValue", 2000);
  OzmSubObjType_c oWide;
  oWide.SetTypeID(uWide);
  std::vector<char> vWide(2000, 'w');
  OzmECSubObjChanged_c *pContext = NewContext();
  OzmECSubObjChanged_c::SetValues(pContext, &oWide, vWide.data(), vWide.data());
  EXPECT_EQ(pContext->OldValuePtr, 0);
  EXPECT_EQ(pContext->GetNewValue(), nullptr);
  OzmObj_DeleteOzmObj(pContext, 0);
}
