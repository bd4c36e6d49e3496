// Member descriptors: published names, aliases, sub-object ids, one descriptor per member across a
// hierarchy, members added to bases later, expansion of compounds, arrays and stable addresses.

#include "OzmObjModelTestSupport.h"

#include <gmock/gmock.h>

#include <vector>

using testing::HasSubstr;

TEST_F(OzmObjModelTest, MembersArePublishedWithoutTheirPrefix)
{
  const uint16_t uValue = Value("V");
  const uint16_t uType = Type("Box");
  Member(uType, uValue, 0, "isSealed");
  Member(uType, uValue, 4, "cNDBox");
  Member(uType, uValue, 8, "lpcChildren");
  const OzmObjType_c *pType = OzmObjType_GetObjType(uType);
  EXPECT_STREQ(pType->GetSubObj(0)->GetName(), "Sealed");
  EXPECT_STREQ(pType->GetSubObj(1)->GetName(), "NDBox");
  EXPECT_STREQ(pType->GetSubObj(2)->GetName(), "Children");

  struct Case
  {
    const char *szQuery;
    int32_t nExpected; // member index, -1 for none
  };
  const Case aCases[] = {
      {"Sealed", 0}, {"isSealed", 0}, {"SEALED", 0}, {"nSeALED", 0},  {"xyzSealed", 0},   {"sealed", -1},
      {"Seal", -1},  {"NDBox", 1},    {"cNdbox", 1}, {"Children", 2}, {"lpcChildren", 2}, {"", -1},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szQuery);
    const OzmSubObjType_c *pExpected = c.nExpected >= 0 ? pType->GetSubObj(c.nExpected) : nullptr;
    EXPECT_EQ(pType->FindSubObjByName(c.szQuery), pExpected);
    EXPECT_EQ(pType->FindProperty(c.szQuery), pExpected) << "the descriptor interface agrees";
    EXPECT_EQ(OzmObjType_FindSubObj(uType, c.szQuery), pExpected);
  }
  EXPECT_EQ(pType->FindProperty(nullptr), nullptr);

  const OzmSubObjType_c *pSealed = pType->GetSubObj(0);
  EXPECT_TRUE(pSealed->IsNamed("isSEALED"));
  EXPECT_FALSE(pSealed->IsNamed("sealed"));
  EXPECT_TRUE(OzmSubObjType_IsSameName("isSealed", "nSEALED"));
  EXPECT_EQ(pSealed->GetConstructorPriority(), -1);
  EXPECT_EQ(pSealed->GetObjectType(), OzmObjType_GetObjType(uValue));
}

TEST_F(OzmObjModelTest, AliasesLeadToTheCurrentMember)
{
  const uint16_t uValue = Value("V");
  const uint16_t uBase = Type("Light");
  const uint16_t uEarly = Type("EarlyLight", "Light");
  Member(uBase, uValue, 0, "nIntensity");
  OzmObjType_AddSubObjAlias("Light", "nIntensity", "rBrightness");
  OzmObjType_AddSubObjAlias("Light", "nRemoved", "nOldName");
  Member(uBase, uValue, 4, "cBackgroundRGBAColor");
  Member(uBase, uValue, 8, "cAmbientRGBColor");
  const uint16_t uLate = Type("LateLight", "Light");

  for (uint16_t uType : {uBase, uEarly, uLate}) {
    const OzmObjType_c *pType = OzmObjType_GetObjType(uType);
    SCOPED_TRACE(pType->GetName());
    EXPECT_EQ(pType->FindProperty("Brightness"), pType->GetSubObj(0));
    EXPECT_EQ(pType->FindProperty("nBRIGHTNESS"), pType->GetSubObj(0));
    EXPECT_STREQ(pType->ResolveSubObjName("Brightness"), "Intensity");
    EXPECT_EQ(OzmObjType_FindSubObj(uType, "Brightness"), pType->GetSubObj(0));
    EXPECT_EQ(pType->FindProperty("BackgroundColorWithAlpha"), pType->GetSubObj(1));
    EXPECT_EQ(pType->FindProperty("AmbientColor"), pType->GetSubObj(2));
    EXPECT_STREQ(pType->ResolveSubObjName("AmbientColor"), "AmbientRGBColor");
    // An alias of a member the type does not have: kept for names, not for descriptors.
    EXPECT_STREQ(OzmObjType_ResolveSubObjName(uType, "OldName"), "Removed");
    EXPECT_EQ(pType->FindProperty("OldName"), nullptr);
    EXPECT_STREQ(pType->ResolveSubObjName("Unknown"), "Unknown");
    EXPECT_EQ(pType->GetSubObjAliasCount(), 4);
  }
  // The alias comparison takes the name as given, prefix included.
  EXPECT_STREQ(OzmObjType_ResolveSubObjName(uBase, "rBrightness"), "rBrightness");
}

TEST_F(OzmObjModelTest, DerivedTypesShareTheDescriptorsOfTheirBase)
{
  const uint16_t uValue = Value("V");
  const uint16_t uBase = Type("Shape");
  Member(uBase, uValue, 0, "nA");
  Member(uBase, uValue, 4, "nB");
  const uint16_t uDerived = Type("Circle", "Shape");
  Member(uDerived, uValue, 8, "rRadius");
  // Added to the base after the derived type exists: appended behind the derived type's own members.
  Member(uBase, uValue, 12, "nLate");
  const uint16_t uLater = Type("Disc", "Circle");

  const OzmObjType_c *pBase = OzmObjType_GetObjType(uBase);
  const OzmObjType_c *pDerived = OzmObjType_GetObjType(uDerived);
  const OzmObjType_c *pLater = OzmObjType_GetObjType(uLater);
  ASSERT_EQ(pBase->GetSubObjCount(), 3);
  ASSERT_EQ(pDerived->GetSubObjCount(), 4);
  EXPECT_EQ(pBase->FindSubObjIndex("Late"), 2);
  EXPECT_EQ(pDerived->FindSubObjIndex("Late"), 3);
  EXPECT_EQ(pLater->FindSubObjIndex("Late"), 3);

  const OzmSubObjType_c *pLate = pBase->GetSubObj(2);
  EXPECT_EQ(pDerived->GetSubObj(3), pLate) << "one descriptor, two indexes";
  EXPECT_EQ(pDerived->FindProperty("Late"), pLate);
  EXPECT_EQ(pLater->FindProperty("nA"), pBase->GetSubObj(0));
  EXPECT_EQ(pLate->GetOwnerTypeID(), uBase);

  const uint32_t uBaseID = OzmSubObjID_Make(uBase, 2), uDerivedID = OzmSubObjID_Make(uDerived, 3);
  EXPECT_EQ(uDerivedID, (uint32_t)(3 | (uDerived << 16)));
  EXPECT_EQ(OzmSubObjID_GetTypeID(uDerivedID), uDerived);
  EXPECT_EQ(OzmSubObjID_GetIndex(uDerivedID), 3);
  EXPECT_EQ(OzmObjType_GetSubObjBySubObjID(uBaseID), pLate);
  EXPECT_EQ(OzmObjType_GetSubObjBySubObjID(uDerivedID), pLate);
  EXPECT_EQ(OzmObjType_GetSubObjBySubObjID(OzmSubObjID_Make(uBase, 3)), nullptr) << "no such index";
  EXPECT_EQ(OzmObjType_GetSubObjBySubObjID(OzmSubObjID_Make(3000, 0)), nullptr) << "no such type";
}

TEST_F(OzmObjModelTest, EditingAnInheritedMemberGivesTheTypeItsOwnDescriptor)
{
  const uint16_t uValue = Value("V");
  const uint16_t uBase = Type("Obj");
  Member(uBase, uValue, 0, "nValue", OZMSUBOBJ_READONLY);
  const uint16_t uDerived = Type("Editable", "Obj");
  const uint16_t uBelow = Type("Below", "Editable");
  const uint16_t uSibling = Type("Sibling", "Obj");
  const OzmSubObjType_c *pShared = OzmObjType_GetObjType(uBase)->GetSubObj(0);

  OzmSubObjType_c *pOwn = OzmObjType_GetObjType(uDerived)->EditSubObjByName("Value");
  pOwn->SetFlags(0);
  EXPECT_NE(pOwn, pShared);
  EXPECT_EQ(pShared->GetFlags(), (uint32_t)OZMSUBOBJ_READONLY) << "the base keeps its member";
  EXPECT_EQ(OzmObjType_GetObjType(uSibling)->FindProperty("Value"), pShared);
  EXPECT_EQ(OzmObjType_GetObjType(uDerived)->FindProperty("Value"), pOwn);
  EXPECT_EQ(OzmObjType_GetObjType(uBelow)->FindProperty("Value"), pOwn) << "derived types follow the edit";
  EXPECT_EQ(OzmObjType_GetObjType(Type("Later", "Editable"))->GetSubObj(0), pOwn);
  EXPECT_STREQ(pOwn->GetName(), "Value");
  EXPECT_TRUE(pOwn->IsSameMember(*pShared));
  EXPECT_EQ(OzmObjType_GetObjType(uDerived)->EditSubObj(0), pOwn) << "already its own";
  EXPECT_EQ(OzmObjType_GetObjType(uBase)->EditSubObj(0), pShared) << "the owner edits in place";
  EXPECT_THAT(FatalText([&] { OzmObjType_GetObjType(uBase)->EditSubObjByName("Missing"); }),
              HasSubstr("OzmObjType Obj has no member Missing"));
}

TEST_F(OzmObjModelTest, CompoundsExpandAndArraysNumberTheirElements)
{
  const uint16_t uInt = Value("N32");
  const uint16_t uVector = Value("OzmN32x2", 8);
  Member(uVector, uInt, 0, "nX", OZMSUBOBJ_HIDDEN);
  Member(uVector, uInt, 4, "nY");
  const uint16_t uType = Type("Holder");
  OzmObjType_AddSubObjByTypeID(-1, uType, uVector, 16, "cPos", "Position", "",
                               OZMSUBOBJ_EXPAND | OZMSUBOBJ_VOLATILE, nullptr, nullptr, nullptr);
  OzmObjType_AddSubObjArrayByTypeID(uType, uInt, 32, 4, 3, "nInt", "Integer #", "", 0, "Data", nullptr,
                                    nullptr);
  OzmObjType_AddSubObjArray("Holder", "OzmN32x2", 64, 8, 2, "cIntVector2", "Vector", "", 0, nullptr, nullptr,
                            nullptr);
  OzmObjType_AddOrderedSubObj(2, "Holder", "N32", 80, "nCtor", "Ctor", "", OZMSUBOBJ_SYSTEM, nullptr, nullptr,
                              nullptr);

  const OzmObjType_c *pType = OzmObjType_GetObjType(uType);
  struct Case
  {
    const char *szName;
    int32_t nOffset;
    uint32_t uFlags;
    const char *szDisplay;
  };
  const Case aCases[] = {
      {"PosX", 16, OZMSUBOBJ_VOLATILE | OZMSUBOBJ_HIDDEN, "nX"},
      {"PosY", 20, OZMSUBOBJ_VOLATILE, "nY"},
      {"Int0", 32, OZMSUBOBJ_ARRAY_ELEMENT, "Integer # 0"},
      {"Int1", 36, OZMSUBOBJ_ARRAY_ELEMENT, "Integer # 1"},
      {"Int2", 40, OZMSUBOBJ_ARRAY_ELEMENT, "Integer # 2"},
      {"IntVector2_0", 64, OZMSUBOBJ_ARRAY_ELEMENT, "Vector 0"},
      {"IntVector2_1", 72, OZMSUBOBJ_ARRAY_ELEMENT, "Vector 1"},
      {"Ctor", 80, OZMSUBOBJ_SYSTEM, "Ctor"},
  };
  ASSERT_EQ(pType->GetSubObjCount(), (int32_t)std::size(aCases)) << "no member for the compound itself";
  for (int32_t i = 0; i < pType->GetSubObjCount(); ++i) {
    const Case &c = aCases[i];
    SCOPED_TRACE(c.szName);
    const OzmSubObjType_c *p = pType->GetSubObj(i);
    EXPECT_STREQ(p->GetName(), c.szName);
    EXPECT_EQ(p->GetOffset(), c.nOffset);
    EXPECT_EQ(p->GetFlags(), c.uFlags);
    EXPECT_STREQ(p->GetDisplayName(), c.szDisplay);
  }
  EXPECT_EQ(pType->GetSubObj(2)->GetCategory(), OzmSubObjType_FindOzmSubObjCategory("Data"));
  EXPECT_EQ(pType->GetSubObj(7)->GetCategory(), OzmSubObjType_FindOzmSubObjCategory("System"));
  EXPECT_EQ(pType->GetSubObj(7)->GetConstructorPriority(), 2);
  EXPECT_EQ(pType->GetSubObj(3)->GetArrayIndex("nInt"), 1);
  EXPECT_EQ(pType->GetSubObj(3)->GetArrayIndex("Other"), -1);

  // Members of a compound are found inside a value of it.
  int32_t aValue[2] = {7, 9};
  const OzmSubObjType_c *pMember = nullptr;
  EXPECT_EQ(OzmObjType_FindSubObjOfValue(aValue, uVector, "nY", &pMember), &aValue[1]);
  EXPECT_STREQ(pMember->GetName(), "Y");
  EXPECT_THAT(FatalText([&] {
                OzmObjType_AddSubObj("Holder", "N32", 0, "nBad", "", "", 0, "Nope", nullptr, nullptr);
              }),
              HasSubstr("OzmSubObjType_FindOzmSubObjCategory"));
  EXPECT_THAT(FatalText([&] {
                OzmObjType_AddSubObj("Holder", "N33", 0, "nBad", "", "", 0, nullptr, nullptr, nullptr);
              }),
              HasSubstr("OzmObjType N33 not found"));
}

TEST_F(OzmObjModelTest, DescriptorAddressesNeverMove)
{
  const uint16_t uValue = Value("V");
  const uint16_t uBase = Type("Many");
  std::vector<const OzmSubObjType_c *> vFirst;
  char aName[32];
  for (int32_t i = 0; i < 300; ++i) {
    snprintf(aName, sizeof(aName), "nM%d", i);
    Member(uBase, uValue, i * 4, aName);
    vFirst.push_back(OzmObjType_GetObjType(uBase)->GetSubObj(i));
  }
  const uint16_t uDerived = Type("ManyMore", "Many");
  for (int32_t i = 0; i < 5000; ++i) {
    snprintf(aName, sizeof(aName), "nN%d", i);
    Member(uDerived, uValue, i * 4, aName);
  }
  for (int32_t i = 0; i < 300; ++i) {
    snprintf(aName, sizeof(aName), "M%d", i);
    ASSERT_EQ(OzmObjType_GetObjType(uBase)->FindProperty(aName), vFirst[i]);
    ASSERT_EQ(OzmObjType_GetObjType(uDerived)->GetProperty(i), vFirst[i]);
  }
}
