// Reusable event contexts (per-thread stacks whose top is the nesting depth) and the per-thread error
// text.

#include "OzmObjSpaceTestSupport.h"

#include <gmock/gmock.h>

#include <thread>

#include "4_ObjectModel/OzmObjType.h"

using testing::ElementsAre;

namespace {

typedef OzmECStackThreadGuard_tc<OzmECBeginDelete_c> BeginDeleteStack_t;

std::vector<OzmECBeginDelete_c *> g_vContexts;
std::vector<int32_t> g_vDepths;
int64_t g_nSecondVictim = -1;

void OnBeginDelete(OzmObj_c *, OzmEC_c *pContext)
{
  g_vContexts.push_back(static_cast<OzmECBeginDelete_c *>(pContext));
  g_vDepths.push_back(BeginDeleteStack_t::GetStackTop());
  // The first deletion deletes another object from inside its handler.
  const int64_t nVictim = g_nSecondVictim;
  g_nSecondVictim = -1;
  OzmObj_DeleteOzmObjByID(nVictim, 1);
}

} // namespace

TEST_F(OzmObjSpaceTest, NestedDeletionsTakeTheNextContextOfTheStack)
{
  g_vContexts.clear();
  g_vDepths.clear();
  OzmObjType_SetEventHandler(uBase, "BeginDelete", &OnBeginDelete);
  OzmObj_c *pFirst = Create(uBase), *pSecond = Create(uBase);
  g_nSecondVictim = pSecond->GetOzmObjID();
  OzmObj_DeleteOzmObj(pFirst, 1);
  ASSERT_EQ(g_vContexts.size(), 2u);
  EXPECT_NE(g_vContexts[0], g_vContexts[1]);
  EXPECT_THAT(g_vDepths, ElementsAre(1, 2));
  EXPECT_EQ(BeginDeleteStack_t::GetStackTop(), 0);
  EXPECT_EQ(BeginDeleteStack_t::GetStackLength(), 2) << "both stay for reuse";
  EXPECT_EQ(OzmObj_GetThreadObjCount(), 0);

  // The same context serves the next deletion at the same depth, reset.
  OzmObj_c *pThird = Create(uBase);
  g_vContexts.clear();
  OzmObj_DeleteOzmObj(pThird, 0);
  ASSERT_EQ(g_vContexts.size(), 1u);
  EXPECT_EQ(g_vContexts[0], BeginDeleteStack_t::GetStackEntry(0));
  EXPECT_EQ(g_vContexts[0]->gNonPropagatedTarget.nObjID, -1) << "reset on release";
  EXPECT_EQ(g_vContexts[0]->uFlags & OZMOBJ_UNMANAGED, (uint32_t)OZMOBJ_UNMANAGED);
}

TEST_F(OzmObjSpaceTest, ReleasingResetsThePerUseFields)
{
  OzmECNewChild_c *pNewChild = nullptr;
  {
    OzmReusableEC_tc<OzmECNewChild_c> oGuard;
    pNewChild = oGuard.Get();
    pNewChild->nChildID = 99;
    pNewChild->gNonPropagatedTarget.Set(1, 2);
    pNewChild->isEventHandled = 1; // a handler stopped this use
  }
  EXPECT_EQ(pNewChild->nChildID, -1);
  EXPECT_TRUE(pNewChild->gNonPropagatedTarget.IsNull());
  EXPECT_EQ(pNewChild->isEventHandled, 0) << "the next use at this depth is delivered";
  {
    OzmReusableEC_tc<OzmECNotifyChangeParent_c> oGuard;
    oGuard->oNewParent = 5;
    oGuard->oOldParent = 6;
  }
  EXPECT_EQ(OzmECStackThreadGuard_tc<OzmECNotifyChangeParent_c>::GetStackEntry(0)->oNewParent, -1);
  EXPECT_EQ(OzmECStackThreadGuard_tc<OzmECNotifyChangeParent_c>::GetStackEntry(0)->oOldParent, -1);
  {
    OzmReusableEC_tc<OzmECCompareSubObj_c> oGuard;
    oGuard->nResult = OzmECCompareSubObj_c::c_nNoAnswer;
    oGuard->pOther = this;
  }
  EXPECT_EQ(OzmECStackThreadGuard_tc<OzmECCompareSubObj_c>::GetStackEntry(0)->nResult, 0);
  EXPECT_EQ(OzmECStackThreadGuard_tc<OzmECCompareSubObj_c>::GetStackEntry(0)->pOther, nullptr);

  // The guard gives its context back when a handler throws.
  try {
    OzmReusableEC_tc<OzmECNewChild_c> oGuard;
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(OzmECStackThreadGuard_tc<OzmECNewChild_c>::GetStackTop(), 0);
}

TEST_F(OzmObjSpaceTest, EveryThreadHasItsOwnStacks)
{
  OzmECNewChild_c *pHere = nullptr;
  {
    OzmReusableEC_tc<OzmECNewChild_c> oGuard;
    pHere = oGuard.Get();
  }
  OzmECNewChild_c *pThere = nullptr;
  int32_t nThereLength = -1;
  std::thread([&] {
    OzmObjList_CreateThreadTable(55);
    {
      OzmReusableEC_tc<OzmECNewChild_c> oGuard;
      pThere = oGuard.Get();
      EXPECT_EQ(OzmObj_GetOzmObjByID(pThere->GetOzmObjID()), pThere) << "in the thread's own table";
      EXPECT_EQ(OzmObj_GetOzmObjByID(pHere->GetOzmObjID()), nullptr);
    }
    OzmObjList_DestroyThreadTable();
    nThereLength = OzmECStackThreadGuard_tc<OzmECNewChild_c>::GetStackLength();
  }).join();
  EXPECT_NE(pThere, pHere);
  EXPECT_EQ(nThereLength, 0) << "freed with the thread's object space";
  EXPECT_EQ(OzmECStackThreadGuard_tc<OzmECNewChild_c>::GetStackLength(), 1);
  EXPECT_EQ(OzmECStackThreadGuard_tc<OzmECNewChild_c>::GetStackEntry(0), pHere);

  // A thread that never tears an object space down frees its contexts when it ends.
  std::thread([] {
    OzmReusableEC_tc<OzmECEndDelete_c> oGuard;
    EXPECT_EQ(OzmECStackThreadGuard_tc<OzmECEndDelete_c>::GetStackLength(), 1);
  }).join();
}

TEST(OzmObjErrorText, LinesAndLevels)
{
  OzmObj_ClearErrorMessage();
  EXPECT_EQ(OzmObj_GetErrorMessage(), nullptr);
  EXPECT_EQ(OzmObj_GetErrorLevel(), 0);
  struct Case
  {
    const char *szName;
    std::vector<std::pair<int32_t, const char *>> vAdds;
    const char *szText;
    int32_t nLevel;
  };
  const Case lCases[] = {
      {"one message keeps its level", {{3, "bad value"}}, "bad value", 3},
      {"the same text twice", {{3, "bad value"}, {3, "bad value"}}, "bad value", 3},
      {"a text contained already", {{4, "bad value here"}, {1, "value"}}, "bad value here", 4},
      {"two texts", {{3, "first"}, {3, "second"}}, "first\nsecond", 2},
      {"the string form is level 1", {{0, ""}, {1, "x"}}, "x", 1},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmObj_ClearErrorMessage();
    for (const auto &rAdd : c.vAdds)
      OzmObj_AddErrorMessage(rAdd.first, rAdd.second);
    ASSERT_NE(OzmObj_GetErrorMessage(), nullptr);
    EXPECT_STREQ(OzmObj_GetErrorMessage(), c.szText);
    EXPECT_EQ(OzmObj_GetErrorLevel(), c.nLevel);
  }
  OzmObj_ClearErrorMessage();
  OzmObj_AddErrorMessageString("here");
  std::thread([] { EXPECT_EQ(OzmObj_GetErrorMessage(), nullptr) << "per thread"; }).join();
  EXPECT_STREQ(OzmObj_GetErrorMessage(), "here");
  OzmObj_ClearErrorMessage();
  EXPECT_EQ(OzmObj_GetErrorMessage(), nullptr);

  OzmObj_SuspendSubObjChanged(1);
  OzmObj_SuspendSubObjChanged(1);
  OzmObj_SuspendSubObjChanged(-1);
  EXPECT_EQ(OzmObj_GetSubObjChangedSuspension(), 1);
  OzmObj_SuspendSubObjChanged(-1);
  EXPECT_EQ(OzmObj_GetSubObjChangedSuspension(), 0);
}
