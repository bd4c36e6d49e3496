// Alias objects and named aliases on a started engine: an alias object's id is its name's hash and its
// text is its display text; deleting one keeps the table without gaps; an unknown id is an engine fault;
// named aliases are found by id and by exact name, first entry first; both tables refuse to overflow.

#include "2_SceneObjects/OzmObjRefAlias.h"

#include "0_BasicTypes/KavraModule.h"
#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmDebug.h"
#include "2_SceneObjects/OzmNamedObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class OzmObjRefAliasTest : public testing::Test
{
protected:
  void SetUp() override { KavraModule_c::Start(0, "user", "group"); }
  void TearDown() override { KavraModule_c::Stop(); }
};

TEST_F(OzmObjRefAliasTest, AliasObjectsAreKeyedByNameAndDeletedWithoutGaps)
{
  const int64_t nA = OzmObjRef_CreateOzmObjRefAlias("Main", "Main view", "x");
  const int64_t nB = OzmObjRef_CreateOzmObjRefAlias("Second", "Second view", "");
  const int64_t nC = OzmObjRef_CreateOzmObjRefAlias("Third", "Third view", "");
  EXPECT_EQ(nA, (int64_t)OzmASCII_Hash64("Main"));
  EXPECT_EQ(OzmObjRef_CreateOzmObjRefAlias("Main", "again", ""), -1); // the id is taken
  EXPECT_EQ(OzmObjRef_CreateOzmObjRefAlias("", "none", ""), -1);
  ASSERT_EQ(OzmObjRef_GetOzmObjRefAliasCount(), 3);
  OzmObj_c *pA = OzmObj_GetOzmObjByID(nA);
  ASSERT_NE(pA, nullptr);
  EXPECT_EQ(pA->GetParentObj(), nullptr);
  OzmString_c cText;
  pA->GetTypeDisplayName(&cText);
  EXPECT_STREQ(cText.GetNonNullBuffer(), "Main view");

  OzmObjRef_DeleteOzmObjRefAlias(nA); // the last entry moves into its place
  EXPECT_EQ(OzmObj_GetOzmObjByID(nA), nullptr);
  ASSERT_EQ(OzmObjRef_GetOzmObjRefAliasCount(), 2);
  EXPECT_EQ(OzmObjRef_GetOzmObjRefAlias(0)->GetOzmObjID(), nC);
  EXPECT_EQ(OzmObjRef_GetOzmObjRefAlias(1)->GetOzmObjID(), nB);
  EXPECT_EQ(OzmObjRef_GetOzmObjRefAlias(2), nullptr);
  EXPECT_THROW(OzmObjRef_DeleteOzmObjRefAlias(nA), Ozm::KavraLib::FatalException);
}

TEST_F(OzmObjRefAliasTest, NamedAliasesMatchFirstEntryExactly)
{
  OzmObj_c *pObj = OzmObj_Create(nullptr, OzmNamedObj_GetTypeID(), {.nObjectID = 17, .isNotify = false});
  OzmObj_c *pOther = OzmObj_Create(nullptr, OzmNamedObj_GetTypeID(), {.nObjectID = 18, .isNotify = false});
  ASSERT_TRUE(pObj && pOther);
  EXPECT_FALSE(OzmObjRef_AddNamedAlias(nullptr, "None", ""));
  ASSERT_TRUE(OzmObjRef_AddNamedAlias(pObj, "Main", "a"));
  ASSERT_TRUE(OzmObjRef_AddNamedAlias(pObj, "Also", "b"));
  ASSERT_TRUE(OzmObjRef_AddNamedAlias(pOther, "Main", "c"));
  EXPECT_STREQ(OzmObjRef_FindNamedAliasByID(17)->cName.GetNonNullBuffer(), "Main");
  EXPECT_EQ(OzmObjRef_FindNamedAliasByName("Main")->nObjID, 17);
  EXPECT_EQ(OzmObjRef_FindNamedAliasByName("Also")->nObjID, 17);
  EXPECT_EQ(OzmObjRef_FindNamedAliasByName("main"), nullptr);
  EXPECT_EQ(OzmObjRef_FindNamedAliasByID(19), nullptr);
  for (int32_t i = OzmObjRef_GetNamedAliasCount(); i < OZMOBJREFALIAS_MAX_NAMED; ++i)
    ASSERT_TRUE(OzmObjRef_AddNamedAlias(pOther, "Fill", ""));
  EXPECT_FALSE(OzmObjRef_AddNamedAlias(pOther, "Over", ""));
  EXPECT_EQ(OzmObjRef_GetNamedAliasCount(), OZMOBJREFALIAS_MAX_NAMED);
  OzmObj_DeleteOzmObj(pObj, 0);
  OzmObj_DeleteOzmObj(pOther, 0);
}

TEST_F(OzmObjRefAliasTest, TheAliasObjectTableRefusesToOverflow)
{
  for (int32_t i = 0; i < OZMOBJREFALIAS_MAX_OBJECTS; ++i)
    ASSERT_NE(OzmObjRef_CreateOzmObjRefAlias(("Alias" + std::to_string(i)).c_str(), "", ""), -1) << i;
  EXPECT_EQ(OzmObjRef_CreateOzmObjRefAlias("OneTooMany", "", ""), -1);
  EXPECT_EQ(OzmObjRef_GetOzmObjRefAliasCount(), OZMOBJREFALIAS_MAX_OBJECTS);
}

} // namespace
