// The profile object and its items: registered in two phases at their fixed ids, defaults of a new
// object, its display name, and the refreshes that find no profiler behind them.

#include "OzmRunnerTestSupport.h"

#include "4_ObjectModel/OzmEvent.h"

class OzmProfileObjTest : public OzmRunnerTest
{
protected:
  void SetUp() override
  {
    OzmRunnerTest::SetUp();
    RegisterAll();
  }
  static OzmObj_c *Create(uint16_t uType, OzmObj_c *pParent = nullptr)
  {
    return OzmObj_Create(pParent, uType);
  }
};

TEST_F(OzmProfileObjTest, TypesAndMembersAreRegisteredInTheirPhases)
{
  EXPECT_EQ(OzmProfileObj_c::GetStaticOzmObjType(), 30);
  EXPECT_EQ(OzmProfileItemObj_c::GetStaticOzmObjType(), 31);
  EXPECT_EQ(NameOf(142), "OzmProfileRegionString");
  EXPECT_EQ(NameOf(143), "OzmThreadProfileInfoString");
  for (uint16_t uKind : {(uint16_t)142, (uint16_t)143}) {
    EXPECT_EQ(NameOf(OzmObjType_GetObjType(uKind)->GetBaseTypeID()), "OzmString");
    EXPECT_EQ(OzmObjType_GetObjType(uKind)->GetObjectSize(), sizeof(OzmString_c));
  }
  EXPECT_STREQ(TypeNamed("OzmProfileObj")->GetCategoryName(), "ProxyLib");
  EXPECT_EQ(TypeNamed("OzmProfileObj")->GetObjectSize(), sizeof(OzmProfileObj_c));
  EXPECT_STREQ(TypeNamed("OzmProfileItemObj")->GetCategoryName(), "");

  const std::vector<std::string> vProfile = {
      "ThreadProfileInfo OzmThreadProfileInfoString 1 Behavior \"Profile info\"",
      "Reset ActionBOOL 0 Actions \"Reset\"",
      "ShowRemaining BOOL 0 Behavior \"Show remaining\"",
      "ProfileItem N32 1 Behavior \"Profile items\"",
      "UpdateThreadStateInterval N32 0 Behavior \"Refresh thread state interval\"",
      "UpdateChildListInterval N32 0 Behavior \"Profile tree update interval\"",
      "ShowMostUniqueState BOOL 0 Behavior \"Show most unique state\"",
      "ProfileEnabled BOOL 1 Behavior \"Profiling enabled\""};
  EXPECT_EQ(OwnMembers("OzmProfileObj"), vProfile);
  const std::vector<std::string> vItem = {
      "Name OzmProfileRegionString 0 Behavior \"Name\"",
      "RelativePercentage R32Slider0_100 0 Behavior \"Relative\"",
      "AbsolutePercentageLocal R32Slider0_100 0 Behavior \"Absolute (local)\"",
      "AbsolutePercentageGlobal R32Slider0_100 0 Behavior \"Absolute (global)\"",
      "TotalMillisecondsLocal N32 0 Behavior \"Ms (local)\"",
      "TotalMillisecondsGlobal N32 0 Behavior \"Ms (global)\"",
      "RunCountLocal N32 0 Behavior \"Run count (local)\"",
      "RunCountGlobal N32 0 Behavior \"Run count (global)\"",
      "MillisecondsPerCall R32 0 Behavior \"Ms/run\"",
      "Indent N32 8 Behavior \"nIndent\"",
      "AnyChildren BOOL 8 Behavior \"isAnyChildren\""};
  EXPECT_EQ(OwnMembers("OzmProfileItemObj"), vItem);
}

TEST_F(OzmProfileObjTest, ANewProfileHasNoProfilerBehindIt)
{
  auto *pProfile = static_cast<OzmProfileObj_c *>(Create(OzmProfileObj_c::GetStaticOzmObjType()));
  EXPECT_EQ(pProfile->isProfileEnabled, 0);
  EXPECT_EQ(pProfile->isShowRemaining, 1);
  EXPECT_EQ(pProfile->nProfileItem, 0);
  EXPECT_TRUE(pProfile->cThreadProfileInfo.IsEmpty());
  OzmString_c cName;
  pProfile->GetTypeDisplayName(&cName);
  EXPECT_EQ(Text(cName), "Profile (Empty)");
  struct Case
  {
    int32_t nItems;
    const char *szText;
  };
  for (const Case &c : {Case{1, "Profile (1 entry)"}, Case{7, "Profile (7 entries)"}}) {
    pProfile->nProfileItem = c.nItems;
    pProfile->GetTypeDisplayName(&cName);
    EXPECT_EQ(Text(cName), c.szText);
  }

  // A reset has no profiler to go to: only the property changes.
  pProfile->isReset = 1;
  OzmObj_UpdateInternalData(pProfile, nullptr);
  EXPECT_EQ(pProfile->isReset, 1);
  EXPECT_EQ(pProfile->nProfileItem, 7);

  auto *pItem =
      static_cast<OzmProfileItemObj_c *>(Create(OzmProfileItemObj_c::GetStaticOzmObjType(), pProfile));
  EXPECT_EQ(pItem->nIndent, 0);
  EXPECT_EQ(pItem->isAnyChildren, 0);
  pItem->isSeen = 1;
  pProfile->cThreadProfileInfo.Assign("stale");
  pProfile->RefreshTree();
  EXPECT_EQ(pProfile->nProfileItem, 0);
  EXPECT_EQ(pItem->isSeen, 0);
  pProfile->RefreshThreadState();
  EXPECT_TRUE(pProfile->cThreadProfileInfo.IsEmpty());
}
