// The thread's profile object on a started engine: one per root object, created on first request, kept in
// the root's profile list; its display text follows the item count; the actions clear themselves while no
// profiler supplies data; it is stored inside its parent's file.

#include "2_SceneObjects/OzmSerializableProfileObj.h"

#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmRootObj.h"
#include "4_ObjectModel/OzmECSerialization.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjSerialization.h"
#include "4_ObjectModel/OzmObjType.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class OzmSerializableProfileObjTest : public testing::Test
{
protected:
  void SetUp() override { KavraModule_c::Start(0, "user", "group"); }
  void TearDown() override { KavraModule_c::Stop(); }
};

TEST_F(OzmSerializableProfileObjTest, OneObjectPerThreadInTheRootsProfileList)
{
  OzmRootObj_c *pRoot = OzmRootObj_c::GetInstance();
  ASSERT_NE(pRoot, nullptr);
  ASSERT_EQ(pRoot->lpcProfileObjects.GetNumObjs(), 0);
  OzmSerializableProfileObj_c *pFirst = OzmSerializableProfileObj_c::GetInstance();
  ASSERT_NE(pFirst, nullptr);
  EXPECT_EQ(OzmSerializableProfileObj_c::GetInstance(), pFirst);
  EXPECT_EQ(pRoot->lpcProfileObjects.GetNumObjs(), 1);
  EXPECT_EQ(pFirst->GetParentObj(), pRoot);
  EXPECT_EQ(pFirst->GetContainerList(), &pRoot->lpcProfileObjects);
  EXPECT_EQ(pFirst->isShowRemaining, 1);
  EXPECT_EQ(pFirst->isProfileEnabled, 0);

  // One made elsewhere moves to the end of the list; the first one stays the thread's object.
  OzmObj_c *pOther = OzmObj_Create(nullptr, OzmSerializableProfileObj_c::GetStaticOzmObjType());
  ASSERT_NE(pOther, nullptr);
  EXPECT_EQ(pOther->GetParentObj(), pRoot);
  ASSERT_EQ(pRoot->lpcProfileObjects.GetNumObjs(), 2);
  EXPECT_EQ(pRoot->lpcProfileObjects.GetObjAt(1), pOther);
  EXPECT_EQ(OzmSerializableProfileObj_c::GetInstance(), pFirst);
}

TEST_F(OzmSerializableProfileObjTest, DisplayTextFollowsTheItemCount)
{
  OzmSerializableProfileObj_c *p = OzmSerializableProfileObj_c::GetInstance();
  ASSERT_NE(p, nullptr);
  const struct
  {
    int32_t nItems;
    const char *szText;
  } aCases[] = {{0, "Profile (Empty)"}, {1, "Profile (1 entry)"}, {3, "Profile (3 entries)"}};
  for (const auto &c : aCases) {
    p->nProfileItem = c.nItems;
    OzmString_c cText;
    p->GetTypeDisplayName(&cText);
    EXPECT_STREQ(cText.GetNonNullBuffer(), c.szText) << c.nItems;
  }
}

TEST_F(OzmSerializableProfileObjTest, ActionsClearThemselvesWithoutProfilerData)
{
  OzmSerializableProfileObj_c *p = OzmSerializableProfileObj_c::GetInstance();
  ASSERT_NE(p, nullptr);
  p->isBeginProfiling = 1;
  p->isEndProfiling = 1;
  p->isPauseProfiling = 1;
  p->isResumeProfiling = 1;
  OzmObj_UpdateInternalData(p, nullptr);
  EXPECT_EQ(p->isBeginProfiling, 0);
  EXPECT_EQ(p->isEndProfiling, 0);
  EXPECT_EQ(p->isPauseProfiling, 0);
  EXPECT_EQ(p->isResumeProfiling, 0);
  EXPECT_EQ(p->isProfileEnabled, 0);
  EXPECT_EQ(p->lpcProfileItems.GetNumObjs(), 0);
}

TEST_F(OzmSerializableProfileObjTest, StoredInlineUnderItsNameAsASession)
{
  OzmSerializableProfileObj_c *p = OzmSerializableProfileObj_c::GetInstance();
  ASSERT_NE(p, nullptr);
  p->SetName("Timings");
  OzmString_c cName;
  p->GetDefaultSerializationName(&cName);
  EXPECT_STREQ(cName.GetNonNullBuffer(), "Timings");

  OzmECRequestSerializationInfo_c oAsk;
  oAsk.ResetForReuse();
  oAsk.pcSubObjOwner = p;
  OzmObjSerialization_AskSerializationInfo(p, &oAsk);
  EXPECT_EQ(oAsk.isInline, 1);

  const OzmObjType_c *pType = OzmObjType_GetObjType(p->GetOzmObjType());
  ASSERT_NE(pType, nullptr);
  EXPECT_TRUE(pType->ImplementsInterface("ISerializableSession"));
  EXPECT_FALSE(pType->ImplementsInterface("IStandAloneSerializableObject"));
}

} // namespace
