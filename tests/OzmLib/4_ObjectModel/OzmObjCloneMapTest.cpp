// Clone maps (id pairs, full ids of threads, planning with scopes and collisions), the object categories'
// abstract mark, and the scene-unchanged stamp on the main thread and elsewhere.

#include "OzmLifecycleTestSupport.h"

#include <thread>

#include "4_ObjectModel/OzmObjCategory.h"

namespace {

class FixedAnswer_c : public OzmObjIDCollisionHandler_c
{
public:
  explicit FixedAnswer_c(int64_t nAnswer) : m_nAnswer(nAnswer) {}
  int64_t Resolve(OzmObj_c *, int64_t nCollidingID) override
  {
    if (m_nAsked == -1) m_nAsked = nCollidingID;
    return m_nAnswer;
  }
  int64_t m_nAnswer;
  int64_t m_nAsked = -1;
};

// Moves an id into or out of a scope by a mark in its high bits.
int64_t ShiftByScope(int64_t nID, int64_t nScopeID)
{
  return nID ^ ((nScopeID & 0xFF) << 40);
}

} // namespace

TEST_F(OzmLifecycleTest, CloneMapTranslatesIds)
{
  OzmObjCloneMap_c oMap;
  EXPECT_EQ(oMap.GetSourceThreadID(), c_nThreadID);
  EXPECT_EQ(oMap.GetTargetThreadID(), c_nThreadID);
  oMap.Add(10, 20);
  oMap.Add(10, 30);
  EXPECT_EQ(oMap.MapID(10), 20) << "the first pair stays";
  EXPECT_EQ(oMap.MapID(11), 11);

  OzmObjCloneMap_c oPosted(77, c_nThreadID);
  oPosted.Add(5, 6);
  EXPECT_EQ(oPosted.MapFullID(OzmFullObjID_g(77, 5)), OzmFullObjID_g(c_nThreadID, 6));
  EXPECT_EQ(oPosted.MapFullID(OzmFullObjID_g(78, 5)).nObjID, 5) << "another thread's object stays";
  EXPECT_EQ(oPosted.MapFullID(OzmFullObjID_g(77, 7)).nObjID, 7);
  EXPECT_EQ(oMap.MapFullID(OzmFullObjID_g(-1, 10)).nObjID, 20) << "-1 is the calling thread";

  // The delegate writes the id field only.
  OzmObj_c *pObj = Create(uBase);
  const int64_t nOld = pObj->GetOzmObjID();
  OzmObjCloneMap_c oRename;
  oRename.Add(nOld, nOld + 5);
  ChangeOzmObjID oChange(&oRename);
  oChange.Call(pObj);
  EXPECT_EQ(pObj->oSelf, nOld + 5);
  EXPECT_EQ(OzmObj_LookUpOzmObj(nOld + 5), nullptr) << "the table is the caller's to keep";
  pObj->oSelf = nOld;
}

TEST_F(OzmLifecycleTest, PlanningIdsBetweenScopes)
{
  TestHolder_c *pTree = CreateHolder();
  OzmObj_c *pChild = Create(uBase, pTree);
  struct Case
  {
    const char *szName;
    int64_t nSourceScope, nTargetScope;
    bool isShift;
    int64_t nHandlerAnswer; // -2: no handler
  };
  const Case lCases[] = {
      {"no scope: fresh ids", -1, 5, false, -2},
      {"same scope, id taken, no handler: fresh", 5, 5, false, -2},
      {"same scope, id taken, handler picks", 5, 5, false, 123456789},
      {"same scope, id taken, handler asks for fresh", 5, 5, false, -1},
      {"other scope, translated id free: taken", 5, 6, true, -2},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmObjCloneMap_SetScopeIDFunction(c.isShift ? &ShiftByScope : nullptr);
    FixedAnswer_c oHandler(c.nHandlerAnswer);
    OzmObjCloneMap_c oMap;
    oMap.PlanIDs(pTree, c.nSourceScope, c.nTargetScope, true, c.nHandlerAnswer == -2 ? nullptr : &oHandler);
    EXPECT_EQ(oMap.GetCount(), 2) << "the tree with its children";
    const int64_t nNew = oMap.MapID(pTree->GetOzmObjID());
    if (c.isShift)
      EXPECT_EQ(nNew, ShiftByScope(ShiftByScope(pTree->GetOzmObjID(), 5), 6));
    else if (c.nHandlerAnswer >= 0) {
      EXPECT_EQ(nNew, c.nHandlerAnswer);
      EXPECT_EQ(oHandler.m_nAsked, pTree->GetOzmObjID());
    } else
      EXPECT_GT(nNew, pChild->GetOzmObjID()) << "a fresh id";
    EXPECT_NE(oMap.MapID(pChild->GetOzmObjID()), pChild->GetOzmObjID());
  }
  OzmObjCloneMap_SetScopeIDFunction(nullptr);
}

TEST_F(OzmLifecycleTest, AbstractCategoryIsTheLastRegisteredUnderThatName)
{
  const int32_t nFirst = OzmObjModel_FindOzmObjCategory("Abstract");
  EXPECT_TRUE(OzmObjModel_IsAbstractCategory(nFirst));
  const int32_t nAgain = OzmObjModel_RegisterOzmObjCategory("Abstract", "Again", "");
  EXPECT_TRUE(OzmObjModel_IsAbstractCategory(nAgain));
  EXPECT_FALSE(OzmObjModel_IsAbstractCategory(nFirst));
  EXPECT_FALSE(OzmObjModel_IsAbstractCategory(-1));
  EXPECT_STREQ(OzmObjModel_GetOzmObjCategory(nAgain)->sDisplayName.GetNonNullBuffer(), "Again");
}

TEST_F(OzmLifecycleTest, SceneStampIsClearedOnTheMainThreadOnly)
{
  OzmObj_SetMainThreadID(c_nThreadID);
  OzmObjModel_StampSceneUnchanged();
  EXPECT_GE(OzmObjModel_GetSceneUnchangedStamp(), 0);
  std::thread oWorker([] {
    OzmObjList_CreateThreadTable(c_nThreadID + 1);
    OzmObjModel_MarkSceneChanged();
    OzmObjList_DestroyThreadTable();
  });
  oWorker.join();
  EXPECT_GE(OzmObjModel_GetSceneUnchangedStamp(), 0) << "a worker thread leaves it";
  // A change of a child container marks it.
  TestHolder_c *pOwner = CreateHolder();
  pOwner->lpcChildren.InsertObj(0, Create(uBase));
  EXPECT_EQ(OzmObjModel_GetSceneUnchangedStamp(), -1);
  OzmObjModel_StampSceneUnchanged();
  EXPECT_GE(OzmObjModel_GetSceneUnchangedStamp(), 0);
  pOwner->EnterEditMode();
  EXPECT_EQ(OzmObjModel_GetSceneUnchangedStamp(), -1);
  pOwner->ExitEditMode();
  OzmObj_SetMainThreadID(-1);
}
