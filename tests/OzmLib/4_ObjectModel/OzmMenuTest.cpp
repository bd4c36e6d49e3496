// Menu objects: their registration, the defaults of an action, the creation functions and the search for
// an existing sub-menu.

#include "OzmRunnerTestSupport.h"

#include <cstddef>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

// Another class that holds the six menu-item members in the action's layout.
class TestMenuItem_c : public OzmObj_tc<TestMenuItem_c>
{
public:
  int64_t nBefore = 0;
  OzmString_c cName;
  OzmString_c cSubObj;
  OzmString_c cVisibleValue;
  OzmString_c cInternalValue;
  uint16_t eSubObjType = 0;
  int32_t isEnabled = 0;
};

} // namespace

class OzmMenuTest : public OzmRunnerTest
{
protected:
  void SetUp() override
  {
    OzmRunnerTest::SetUp();
    RegisterAll();
    pRoot = OzmObj_Create(nullptr, OzmObjType_GetRootTypeID(), {.isNotify = false});
  }
  OzmObj_c *pRoot = nullptr;
};

TEST_F(OzmMenuTest, TypesAndMembersAreRegisteredInOrder)
{
  EXPECT_EQ(OzmMenuAction_GetTypeID(), 328);
  EXPECT_EQ(OzmMenuSeparator_GetTypeID(), 329);
  EXPECT_EQ(OzmMenuContainer_GetTypeID(), 330);
  for (const char *szType : {"OzmMenuAction", "OzmMenuSeparator", "OzmMenuContainer"}) {
    const OzmObjType_c *pType = TypeNamed(szType);
    EXPECT_STREQ(pType->GetDisplayName(), szType);
    EXPECT_EQ(std::string(pType->GetPluralDisplayName()), std::string(szType) + "s");
    EXPECT_EQ(std::string(pType->GetDescription()), std::string("This object type is a ") + szType);
    EXPECT_STREQ(pType->GetCategoryName(), "");
  }
  const std::vector<std::string> vAction = {"LinkParent OzmFullObjID 0 Parameters \"gLinkParent\"",
                                            "ObjTarget OzmFullObjID 0 Parameters \"gObjTarget\"",
                                            "MenuDataType I32 0 Parameters \"eMenuDataType\"",
                                            "BOOLStatus I32 0 Parameters \"eBOOLStatus\"",
                                            "EnumStatus I32 0 Parameters \"eEnumStatus\"",
                                            "SortPriority N32 0 Parameters \"nSortPriority\"",
                                            "Name OzmString 0 Parameters \"Name\"",
                                            "SubObj OzmString 0 Parameters \"Subobj name\"",
                                            "VisibleValue OzmString 0 Parameters \"Visible value\"",
                                            "InternalValue OzmString 0 Parameters \"Internal value\"",
                                            "SubObjType OzmObjType 0 Parameters \"Subobj type\"",
                                            "Enabled BOOL 0 Parameters \"Enabled\""};
  EXPECT_EQ(OwnMembers("OzmMenuAction"), vAction);
  EXPECT_TRUE(OwnMembers("OzmMenuSeparator").empty());
  const std::vector<std::string> vContainer = {"InternalName OzmString 8 Parameters \"Internal name\"",
                                               "VisibleName OzmString 0 Parameters \"Visible name\"",
                                               "EmptyText OzmString 0 Parameters \"Empty text\""};
  EXPECT_EQ(OwnMembers("OzmMenuContainer"), vContainer);

  // The six item members on another type land on its own fields.
  OzmObj_RegisterClass<TestMenuItem_c, OzmObj_c>("TestMenuItem", "OzmObj", "", "", "", nullptr);
  OzmMenuAction_AddMenuItemMembers("TestMenuItem", (int32_t)offsetof(TestMenuItem_c, cName));
  TestMenuItem_c oItem;
  const OzmObjType_c *pItem = TypeNamed("TestMenuItem");
  const void *aFields[] = {&oItem.cName,          &oItem.cSubObj,     &oItem.cVisibleValue,
                           &oItem.cInternalValue, &oItem.eSubObjType, &oItem.isEnabled};
  const char *aszNames[] = {"cName",          "cSubObj",     "cVisibleValue",
                            "cInternalValue", "eSubObjType", "isEnabled"};
  for (int32_t i = 0; i < 6; ++i)
    EXPECT_EQ(pItem->FindSubObjByName(aszNames[i])->GetOffset(),
              (const char *)aFields[i] - (const char *)&oItem)
        << aszNames[i];
}

TEST_F(OzmMenuTest, AnActionMadeByTypeAloneHasTheDefaults)
{
  auto *pAction = static_cast<OzmMenuAction_c *>(OzmObj_Create(pRoot, OzmMenuAction_GetTypeID()));
  EXPECT_EQ(pAction->isEnabled, 1);
  EXPECT_EQ(pAction->eBOOLStatus, 1);
  EXPECT_EQ(pAction->eEnumStatus, 1);
  EXPECT_EQ(pAction->eMenuDataType, 0);
  EXPECT_EQ(pAction->nSortPriority, 0);
  EXPECT_EQ(pAction->gLinkParent, OzmFullObjID_g(-1, -1));
  EXPECT_EQ(pAction->gObjTarget, OzmFullObjID_g(-1, -1));
  for (const OzmString_c *p :
       {&pAction->cName, &pAction->cSubObj, &pAction->cVisibleValue, &pAction->cInternalValue})
    EXPECT_TRUE(p->IsEmpty());
  EXPECT_EQ(pAction->eSubObjType, 0);
}

TEST_F(OzmMenuTest, CreateFunctionsFillTheItems)
{
  OzmMenuAction_c *pAction =
      OzmMenuAction_c::Create(pRoot, 1, 2, 3, 4, "Caption", "isFlag", 57, "Yes", nullptr, 0);
  ASSERT_NE(pAction, nullptr);
  EXPECT_EQ(pAction->GetParentObj(), pRoot);
  EXPECT_EQ(pAction->gLinkParent, OzmFullObjID_g(1, 2));
  EXPECT_EQ(pAction->gObjTarget, OzmFullObjID_g(3, 4));
  EXPECT_EQ(Text(pAction->cName), "Caption");
  EXPECT_EQ(Text(pAction->cSubObj), "isFlag");
  EXPECT_EQ(Text(pAction->cVisibleValue), "Yes");
  EXPECT_EQ(Text(pAction->cInternalValue), "");
  EXPECT_EQ(pAction->eSubObjType, 57);
  EXPECT_EQ(pAction->isEnabled, 0);
  EXPECT_EQ(pAction->eBOOLStatus, 1) << "the others keep their defaults";

  OzmObj_c *pTarget = OzmObj_Create(pRoot, OzmObjType_GetRootTypeID(), {.isNotify = false});
  OzmMenuAction_c *pForObj = OzmMenuAction_c::CreateForObj(pRoot, pTarget, "For", "n", 41, "1", "1", 1);
  ASSERT_NE(pForObj, nullptr);
  OzmFullObjID_g gRoot;
  pTarget->GetRootFullObjID(&gRoot);
  EXPECT_EQ(pForObj->gLinkParent, gRoot);
  EXPECT_EQ(pForObj->gObjTarget.nThreadID, c_nThreadID);
  EXPECT_EQ(pForObj->gObjTarget.nObjID, pTarget->GetOzmObjID());
  EXPECT_EQ(OzmMenuAction_c::CreateForObj(pRoot, nullptr, "x", "x", 0, "", "", 1), nullptr);

  OzmMenuSeparator_c *pSeparator = OzmMenuSeparator_c::Create(pRoot);
  ASSERT_NE(pSeparator, nullptr);
  EXPECT_EQ(pSeparator->GetOzmObjType(), OzmMenuSeparator_GetTypeID());
  EXPECT_EQ(pRoot->GetChildCount(), 4);
}

TEST_F(OzmMenuTest, FindOrCreateMatchesAllThreeTextsExactly)
{
  OzmMenuSeparator_c::Create(pRoot); // not a container, and first
  OzmMenuContainer_c *pFirst = OzmMenuContainer_c::FindOrCreate(pRoot, "Sub", "Sub menu", nullptr);
  ASSERT_NE(pFirst, nullptr);
  EXPECT_EQ(Text(pFirst->cVisibleName), "Sub menu");
  EXPECT_EQ(OzmMenuContainer_c::FindOrCreate(pRoot, "Sub", "Sub menu", ""), pFirst);
  struct Case
  {
    const char *szName, *szInternal, *szVisible, *szEmpty;
  };
  const Case lCases[] = {
      {"visible name in another case", "Sub", "Sub Menu", nullptr},
      {"other internal name", "sub", "Sub menu", nullptr},
      {"other empty text", "Sub", "Sub menu", "(none)"},
  };
  int32_t nCount = pRoot->GetChildCount();
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmMenuContainer_c *p = OzmMenuContainer_c::FindOrCreate(pRoot, c.szInternal, c.szVisible, c.szEmpty);
    EXPECT_NE(p, pFirst);
    EXPECT_EQ(pRoot->GetChildCount(), ++nCount);
  }
}
