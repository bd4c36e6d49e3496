// The weak-reference object list: ids in order, duplicates allowed, nothing kept alive.

#include "Kavra/2_SceneObjects/OzmSceneObjTestSupport.h"

TEST_F(OzmSceneObjFixture, WeakReferenceListHoldsIdsOnly)
{
  OzmSceneObjTest::RegisterEngineTypes();
  auto *pList = CreateAs<OzmWeakReferenceListObj_c>(OzmWeakReferenceListObj_GetTypeID());
  ASSERT_NE(pList, nullptr);
  EXPECT_EQ(pList->Objects.GetCount(), 0);
  OzmObj_c *pA = Create(OzmNamedObj_GetTypeID()), *pB = Create(OzmNamedObj_GetTypeID());

  EXPECT_EQ(pList->IndexOf(pA), -1) << "an empty list";
  EXPECT_EQ(pList->Add(pA), pA->GetOzmObjID());
  EXPECT_EQ(pList->Add(pB), pB->GetOzmObjID());
  EXPECT_EQ(pList->Add(pA), pA->GetOzmObjID()) << "duplicates are allowed";
  EXPECT_EQ(pList->Add(nullptr), -1);
  ASSERT_EQ(pList->Objects.GetCount(), 3);
  EXPECT_EQ(pList->IndexOf(pA), 0) << "the first match";
  EXPECT_EQ(pList->IndexOf(pB), 1);
  EXPECT_EQ(pList->IndexOf(nullptr), -1);
  EXPECT_TRUE(pList->Contains(pB));
  EXPECT_FALSE(pList->Contains(pList));

  EXPECT_FALSE(pList->Remove(pA)) << "answers false even when it removed";
  ASSERT_EQ(pList->Objects.GetCount(), 2);
  EXPECT_EQ(pList->Objects[0], pB->GetOzmObjID()) << "only the first is taken, the order kept";
  EXPECT_EQ(pList->Objects[1], pA->GetOzmObjID());
  EXPECT_FALSE(pList->Remove(pList));
  EXPECT_EQ(pList->Objects.GetCount(), 2);

  // Deleting an object leaves its id, which no longer resolves.
  const int64_t nB = pB->GetOzmObjID();
  OzmObj_DeleteOzmObj(pB, 0);
  EXPECT_EQ(pList->Objects[0], nB);
  EXPECT_EQ(OzmObj_GetOzmObjByID(nB), nullptr);
  EXPECT_TRUE(pList->Contains(pA));
}
