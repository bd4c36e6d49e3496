// The base object record: identity, type ids of class chains, reference counts, the tree, searches,
// change stamps, full ids and id-list sorting.

#include "OzmObjSpaceTestSupport.h"

#include <gmock/gmock.h>

#include <thread>

#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

using testing::ElementsAre;

namespace {

std::vector<int64_t> g_vDeleted;
void OnDeleted(int64_t nID)
{
  g_vDeleted.push_back(nID);
}

} // namespace

TEST_F(OzmObjSpaceTest, IdentityAndTypeOfClassChains)
{
  // Constructed objects take consecutive ids above 1,000,000 and the most derived class's type.
  TestLeaf_c oFirst;
  TestLeaf_c oSecond;
  EXPECT_GT(oFirst.GetOzmObjID(), 1000000);
  EXPECT_EQ(oSecond.GetOzmObjID(), oFirst.GetOzmObjID() + 1);
  EXPECT_EQ(oFirst.GetOzmObjType(), uLeaf);
  EXPECT_EQ(oFirst.uFlags, OZMOBJ_INITIAL_FLAGS) << "unmanaged until the factory makes it";
  EXPECT_EQ(OzmObj_GetOzmObjByID(oFirst.GetOzmObjID()), &oFirst) << "every object with an id is in the table";
  // IOzmObj sits at offset 0, so the registry's member offsets count from the interface pointer.
  Ozm::KavraLib::IOzmObj *pInterface = &oFirst;
  EXPECT_EQ((void *)pInterface, (void *)&oFirst);
  EXPECT_EQ(pInterface->GetObjTypeDescriptor(), OzmObjType_GetObjType(uLeaf));
  EXPECT_TRUE(pInterface->IsKindOf(OzmObjType_GetObjType(uBase)));
  EXPECT_FALSE(pInterface->IsKindOf(nullptr));
  EXPECT_EQ(pInterface->GetThreadID(), c_nThreadID);

  // Factory-made objects get their class from the type's "Alloc" handler.
  OzmObj_c *pMiddle = Create(uMiddle);
  EXPECT_NE(dynamic_cast<TestMiddle_c *>(pMiddle), nullptr);
  EXPECT_EQ(dynamic_cast<TestLeaf_c *>(pMiddle), nullptr);
  EXPECT_EQ(pMiddle->uFlags & (OZMOBJ_UNMANAGED | OZMOBJ_CREATING), 0u);
  OzmObj_c *pPlain = Create(OzmObjType_FindIDByName("OzmEC", 0));
  EXPECT_EQ(pPlain->GetOzmObjType(), OzmObjType_FindIDByName("OzmEC", 0)) << "inherits the root's allocator";

  // The copy gets the type and a fresh id, nothing else.
  oFirst.nLeaf = 7;
  oFirst.isModified = 0;
  const TestLeaf_c oCopy(oFirst);
  EXPECT_EQ(oCopy.GetOzmObjType(), uLeaf);
  EXPECT_NE(oCopy.GetOzmObjID(), oFirst.GetOzmObjID());
  EXPECT_EQ(OzmObj_GetOzmObjByID(oCopy.GetOzmObjID()), &oCopy);
  EXPECT_EQ(oCopy.isModified, 1);

  EXPECT_EQ(OzmObj_GetOzmObjID(nullptr), -1);
  EXPECT_FALSE(OzmObj_IsKindOf(nullptr, uBase));
  const int64_t nID = oSecond.GetOzmObjID();
  EXPECT_EQ(OzmObj_GenerateObjID(nID, 3, false), OzmObj_GenerateObjID(nID, 3, false));
  EXPECT_NE(OzmObj_GenerateObjID(nID, 3, false), OzmObj_GenerateObjID(nID, 4, false));
  EXPECT_GT(OzmObj_GenerateObjID(0, 0, true), 1000000);
  pMiddle->Release();
  pPlain->Release();
}

TEST_F(OzmObjSpaceTest, ReferencesDecideWhenAnObjectGoes)
{
  g_vDeleted.clear();
  OzmObj_SetObjDeletedCallback(&OnDeleted);
  OzmObj_c *pObj = Create(uBase);
  const int64_t nID = pObj->GetOzmObjID();
  EXPECT_EQ(pObj->AddRef(), 1);
  EXPECT_EQ(pObj->AddRef(), 2);
  EXPECT_EQ(pObj->Release(), 1);
  EXPECT_EQ(pObj->Release(), 0) << "below 2: deleted";
  EXPECT_EQ(OzmObj_GetOzmObjByID(nID), nullptr);
  EXPECT_THAT(g_vDeleted, ElementsAre(nID)) << "the deleted-callback hears of factory objects";

  {
    TestBase_c oUnmanaged;
    EXPECT_EQ(oUnmanaged.Release(), 0);
    EXPECT_EQ(OzmObj_GetOzmObjByID(oUnmanaged.GetOzmObjID()), &oUnmanaged)
        << "unmanaged objects are never deleted";
  }
  EXPECT_EQ(g_vDeleted.size(), 1u) << "nor reported";

  OzmObj_c *pSystem = Create(uBase);
  pSystem->SetSystemOnly(1);
  EXPECT_EQ(pSystem->IsSystemOnly(), 1);
  OzmObj_DeleteOzmObj(pSystem, 1);
  EXPECT_EQ(g_vDeleted.size(), 1u) << "system-only objects are not reported";
}

TEST_F(OzmObjSpaceTest, TreeNavigation)
{
  OzmObj_c *pRoot = Create(uBase);
  OzmObj_c *pA = Create(uMiddle, pRoot);
  OzmObj_c *pB = Create(uLeaf, pRoot);
  OzmObj_c *pC = Create(uBase, pRoot);
  OzmObj_c *pB1 = Create(uLeaf, pB);
  struct Case
  {
    const char *szName;
    OzmObj_c *pObj;
    OzmObj_c *pParent, *pNext, *pPrev;
    int32_t nIndex, nDepth;
  };
  const Case lCases[] = {
      {"root", pRoot, nullptr, nullptr, nullptr, -1, 0}, {"first child", pA, pRoot, pB, nullptr, 0, 1},
      {"middle child", pB, pRoot, pC, pA, 1, 1},         {"last child", pC, pRoot, nullptr, pB, 2, 1},
      {"grandchild", pB1, pB, nullptr, nullptr, 0, 2},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(c.pObj->GetParentObj(), c.pParent);
    EXPECT_EQ(c.pObj->GetNextSibling(), c.pNext);
    EXPECT_EQ(c.pObj->GetPrevSibling(), c.pPrev);
    EXPECT_EQ(c.pObj->GetContainerIndex(), c.nIndex);
    EXPECT_EQ(c.pObj->GetDepth(), c.nDepth);
    EXPECT_EQ(c.pObj->GetContainer(), c.pParent ? &c.pParent->GetChildren() : nullptr);
    EXPECT_EQ(c.pObj->GetRefCount(), c.pParent ? 1 : 0) << "the child list holds one reference";
  }
  EXPECT_EQ(pRoot->GetChildCount(), 3);
  EXPECT_EQ(pRoot->GetFirstChild(), pA);
  EXPECT_EQ(pRoot->GetChildObj(2), pC);
  EXPECT_EQ(pRoot->GetChildObj(3), nullptr);
  EXPECT_TRUE(pB1->IsDescendantOf(pRoot));
  EXPECT_FALSE(pB1->IsDescendantOf(pB1)) << "proper ancestors only";
  EXPECT_FALSE(pRoot->IsDescendantOf(pB1));
  EXPECT_TRUE(pRoot->HasChildWithID(pB->GetOzmObjID()));
  EXPECT_FALSE(pRoot->HasChildWithID(pB1->GetOzmObjID()));
  EXPECT_EQ(pRoot->GetChildren().IndexOf(pC), 2);
  EXPECT_EQ(pRoot->GetChildren().IndexOf(pB1), -1) << "held by another list";
  const uint16_t aLeaf[] = {uLeaf};
  EXPECT_TRUE(pRoot->ContainsKindOfAny(aLeaf, 1));
  EXPECT_FALSE(pA->ContainsKindOfAny(aLeaf, 1));
  EXPECT_FALSE(pRoot->ContainsKindOfAny(nullptr, 1));
  OzmFullObjID_g gRoot;
  pB1->GetRootFullObjID(&gRoot);
  EXPECT_EQ(gRoot, OzmFullObjID_g(c_nThreadID, pB1->GetOzmObjID())) << "no ancestor is a full-id root";

  // An object being deleted is detached for sibling walks.
  pA->uFlags |= OZMOBJ_DELETING;
  EXPECT_EQ(pA->GetNextSibling(), nullptr);
  pA->uFlags &= ~OZMOBJ_DELETING;

  // Deleting the middle child closes the gap.
  OzmObj_DeleteOzmObj(pB, 1);
  EXPECT_EQ(pRoot->GetChildCount(), 2);
  EXPECT_EQ(pC->GetContainerIndex(), 1);
  EXPECT_EQ(pA->GetNextSibling(), pC);
  OzmObj_DeleteOzmObj(pRoot, 1);
  EXPECT_EQ(OzmObj_GetThreadObjCount(), 0);
}

TEST_F(OzmObjSpaceTest, DeletingAParentKeepsChildrenOthersHold)
{
  OzmObj_c *pRoot = Create(uBase);
  OzmObj_c *pOwned = Create(uBase, pRoot);
  OzmObj_c *pShared = Create(uBase, pRoot);
  TestBase_c oUnmanaged;
  OzmObj_ChangeParent(&oUnmanaged, pRoot, false, 0, nullptr, -1);
  const int64_t nOwned = pOwned->GetOzmObjID();
  pShared->AddRef();
  OzmObj_DeleteOzmObj(pRoot, 1);
  EXPECT_EQ(OzmObj_GetOzmObjByID(nOwned), nullptr);
  EXPECT_EQ(pShared->GetParentObj(), nullptr);
  EXPECT_EQ(pShared->GetContainer(), nullptr);
  EXPECT_EQ(pShared->GetContainerIndex(), -1);
  EXPECT_EQ(pShared->GetRefCount(), 1) << "only the container's reference was given up";
  EXPECT_EQ(oUnmanaged.GetParentObj(), nullptr) << "an object its maker owns is detached, not deleted";
  const int64_t nShared = pShared->GetOzmObjID();
  EXPECT_EQ(pShared->Release(), 0) << "the last reference deletes it";
  EXPECT_EQ(OzmObj_GetOzmObjByID(nShared), nullptr);
  EXPECT_EQ(OzmObj_DeleteOzmObj(nullptr, 1), 0);
}

TEST_F(OzmObjSpaceTest, SearchesByType)
{
  // root(Base) -> a(Middle) -> a1(Leaf) -> a11(Middle); root -> b(Leaf); root -> c(Base)
  OzmObj_c *pRoot = Create(uBase);
  OzmObj_c *pA = Create(uMiddle, pRoot);
  OzmObj_c *pA1 = Create(uLeaf, pA);
  OzmObj_c *pA11 = Create(uMiddle, pA1);
  OzmObj_c *pB = Create(uLeaf, pRoot);
  OzmObj_c *pC = Create(uBase, pRoot);
  OzmObj_c *aOut[8] = {};
  auto Found = [&](int32_t n) { return std::vector<OzmObj_c *>(aOut, aOut + n); };

  EXPECT_EQ(OzmObj_FindDescendantsOfType(pRoot, uMiddle, aOut, 0, true, true, false), 0) << "max 0";
  EXPECT_EQ(aOut[0], nullptr);
  int32_t n = OzmObj_FindDescendantsOfType(pRoot, uMiddle, aOut, 8, true, true, false);
  EXPECT_THAT(Found(n), ElementsAre(pA, pA1, pA11, pB)) << "each match before its own matches";
  n = OzmObj_FindDescendantsOfType(pRoot, uMiddle, aOut, 8, true, true, true);
  EXPECT_THAT(Found(n), ElementsAre(pA, pB)) << "stop at first: siblings still found";
  n = OzmObj_FindDescendantsOfType(pRoot, uMiddle, aOut, 8, false, true, false);
  EXPECT_THAT(Found(n), ElementsAre(pA, pA11)) << "exact type";
  n = OzmObj_FindDescendantsOfType(pRoot, uMiddle, aOut, 2, true, true, false);
  EXPECT_THAT(Found(n), ElementsAre(pA, pA1)) << "never more than max";
  EXPECT_EQ(OzmObj_FindDescendantsOfType(pRoot, uBase, nullptr, 8, true, true, false), 6) << "counting only";

  EXPECT_EQ(OzmObj_FindAncestorOfType(pA11, uLeaf, true, false), pA1);
  EXPECT_EQ(OzmObj_FindAncestorOfType(pA11, uMiddle, true, false), pA11);
  EXPECT_EQ(OzmObj_FindAncestorOfType(pA11, uMiddle, false, false), pA);
  EXPECT_EQ(OzmObj_FindAncestorOfType(pA11, uMiddle, false, true), pA1);
  EXPECT_EQ(OzmObj_FindAncestorOfType(nullptr, uBase, true, true), nullptr);
  EXPECT_EQ(OzmObj_FindChildOfType(pRoot, uLeaf, false), pB);
  EXPECT_EQ(OzmObj_FindChildOfType(pRoot, uMiddle, true), pA);
  EXPECT_EQ(OzmObj_GetChildOfTypeAt(pRoot, 1, uMiddle, true), pB);
  EXPECT_EQ(OzmObj_GetChildOfTypeAt(pRoot, 2, 0, false), pC) << "type 0 matches every child";
  EXPECT_EQ(OzmObj_CountChildrenOfType(pRoot, uBase, true), 3);
  EXPECT_EQ(OzmObj_CountChildrenOfType(pRoot, uBase, false), 1);
  EXPECT_EQ(OzmObj_GetObjRefSubObjectCount(pRoot), 3);
  EXPECT_EQ(OzmObj_FindDescendantOfType(pRoot, uLeaf, false), pA1) << "depth first";
  EXPECT_EQ(OzmObj_GetDescendantOfTypeAt(pRoot, 2, uMiddle, true, false), pA11);
  EXPECT_EQ(OzmObj_GetDescendantOfTypeAt(pRoot, 9, uMiddle, true, false), nullptr);
  EXPECT_EQ(OzmObj_CountDescendantsOfType(pRoot, uMiddle, true, true), 4);
  EXPECT_EQ(OzmObj_CountDescendantsOfType(pRoot, 0, false, true), 6);
  EXPECT_EQ(OzmObj_CountDescendants(pRoot), 5);
  n = OzmObj_CollectDescendants(pRoot, aOut, 8, false);
  EXPECT_THAT(Found(n), ElementsAre(pA, pA1, pA11, pB, pC));
}

TEST_F(OzmObjSpaceTest, TraversalsMayDeleteWhatTheyVisit)
{
  OzmObj_c *pRoot = Create(uBase);
  OzmObj_c *pA = Create(uBase, pRoot);
  OzmObj_c *pA1 = Create(uBase, pA);
  OzmObj_c *pB = Create(uBase, pRoot);
  static std::vector<int64_t> s_vSeen;
  s_vSeen.clear();
  OzmObjMapDelegateStaticFn_c oRecord([](OzmObj_c *p) { s_vSeen.push_back(p->GetOzmObjID()); });
  OzmObj_ForEachDescendantPostOrder(pRoot, oRecord);
  EXPECT_THAT(s_vSeen, ElementsAre(pA1->oSelf, pA->oSelf, pB->oSelf, pRoot->oSelf))
      << "children before parents";
  s_vSeen.clear();
  OzmObj_ForEachObjByID(pRoot, oRecord, true);
  EXPECT_THAT(s_vSeen, ElementsAre(pRoot->oSelf, pB->oSelf, pA->oSelf, pA1->oSelf)) << "reverse item order";

  // Deleting the visited object takes its subtree along; the ids of the subtree are not visited.
  s_vSeen.clear();
  OzmObjMapDelegateStaticFn_c oDelete([](OzmObj_c *p) {
    s_vSeen.push_back(p->GetOzmObjID());
    OzmObj_DeleteOzmObj(p, 1);
  });
  const std::vector<int64_t> vIDs = {pRoot->oSelf, pA->oSelf, pA1->oSelf, pB->oSelf};
  OzmObj_ForEachObjByID(pRoot, oDelete, false);
  EXPECT_THAT(s_vSeen, ElementsAre(vIDs[0]));
  EXPECT_EQ(OzmObj_GetThreadObjCount(), 0);
}

TEST_F(OzmObjSpaceTest, AncestorSubtreeStampsExceedEveryStampBelow)
{
  OzmObj_c *pRoot = Create(uBase);
  OzmObj_c *pChild = Create(uBase, pRoot);
  OzmObj_c *pGrandchild = Create(uBase, pChild);
  OzmObj_TouchStamps(pGrandchild);
  EXPECT_EQ(pGrandchild->uSubtreeChangeStamp, pGrandchild->uChangeStamp + 1);
  EXPECT_GT(pChild->uSubtreeChangeStamp, pGrandchild->uSubtreeChangeStamp);
  EXPECT_GT(pRoot->uSubtreeChangeStamp, pChild->uSubtreeChangeStamp);
  EXPECT_LT(pRoot->uChangeStamp, pGrandchild->uChangeStamp) << "ancestors' own stamps stay";
  const uint32_t uBefore = pRoot->uSubtreeChangeStamp;
  OzmObj_NotifyChange(pChild, 0);
  EXPECT_GT(pRoot->uSubtreeChangeStamp, uBefore);
  EXPECT_GT(pRoot->uSubtreeChangeStamp, pChild->uChangeStamp);
}

TEST_F(OzmObjSpaceTest, FullObjectIDs)
{
  const OzmFullObjID_g gLocal(-1, 77), gHere(c_nThreadID, 77), gThere(99, 77), gOther(c_nThreadID, 78);
  EXPECT_TRUE(gLocal.IsEqual(gHere, true)) << "-1 is the calling thread";
  EXPECT_FALSE(gLocal.IsEqual(gThere, true));
  EXPECT_TRUE(gLocal.IsEqual(gThere, false));
  EXPECT_FALSE(gHere.IsEqual(gOther, false));
  EXPECT_TRUE(gLocal == gHere);
  EXPECT_FALSE(gLocal == gThere);
  EXPECT_TRUE(OzmFullObjID_g() == OzmFullObjID_g());
  EXPECT_TRUE(OzmFullObjID_g().IsNull());
  OzmFullObjID_g gResolved = gLocal;
  gResolved.ResolveLocalThread();
  EXPECT_EQ(gResolved.nThreadID, c_nThreadID);
  EXPECT_NE(gHere.Hash(), gThere.Hash());
  EXPECT_NE(gHere.Hash(), gOther.Hash());
  // The documented mix, spelled out for one value.
  uint64_t h = (77ull ^ 0xff51afd7ed558ccdull) * 0xc6a4a7935bd1e995ull;
  h = (h ^ (h >> 47) ^ 99ull) * 0xc6a4a7935bd1e995ull;
  EXPECT_EQ(gThere.Hash(), h ^ (h >> 47));

  TestBase_c oObj;
  OzmFullObjID_g gObj;
  gObj.SetFromObj(&oObj);
  EXPECT_EQ(gObj, OzmFullObjID_g(c_nThreadID, oObj.GetOzmObjID()));
  EXPECT_EQ(gObj.GetLocalObj(), &oObj);
  EXPECT_EQ(OzmFullObjID_g(99, oObj.GetOzmObjID()).GetLocalObj(), nullptr) << "another thread's object";
  EXPECT_TRUE(OzmFullObjID_g(-1, oObj.GetOzmObjID()).IsObj(&oObj));
  EXPECT_FALSE(gObj.IsObj(&oObj)) << "an object compares with a local id only";
  gObj.SetFromObj(nullptr);
  EXPECT_TRUE(gObj.IsNull());
}

TEST_F(OzmObjSpaceTest, ChangingAnIdMovesTheObjectAndRaisesBothEvents)
{
  RegisterValueStandIns();
  OzmEC_RegisterBaseClasses();
  static std::vector<std::pair<int64_t, int64_t>> s_vSeen;
  s_vSeen.clear();
  auto OnWill = [](OzmObj_c *p, OzmEC_c *pContext) {
    auto *pWill = static_cast<OzmECNotifyOzmObjIDWillChange_c *>(pContext);
    EXPECT_EQ(p->GetOzmObjID(), pWill->gOldID.nObjID) << "before the change";
    s_vSeen.push_back({pWill->gOldID.nObjID, pWill->gNewID.nObjID});
  };
  auto OnHas = [](OzmObj_c *p, OzmEC_c *pContext) {
    auto *pHas = static_cast<OzmECNotifyOzmObjIDHasChanged_c *>(pContext);
    EXPECT_EQ(p->GetOzmObjID(), pHas->gNewID.nObjID) << "after the change";
    s_vSeen.push_back({pHas->gOldID.nObjID, pHas->gNewID.nObjID});
  };
  OzmObjType_SetEventHandler(uBase, "NotifyOzmObjIDWillChange", OnWill);
  OzmObjType_SetEventHandler(uBase, "NotifyOzmObjIDHasChanged", OnHas);

  OzmObj_c *pObj = Create(uBase);
  const int64_t nOld = pObj->GetOzmObjID(), nNew = nOld + 1000000;
  OzmGrowingList_tc<int64_t> lcIDs;
  lcIDs.Append(nOld);
  lcIDs.Append(5);
  pObj->SetOzmObjID(nNew, false, 1, &lcIDs);
  EXPECT_EQ(OzmObj_GetOzmObjByID(nOld), nullptr);
  EXPECT_EQ(OzmObj_GetOzmObjByID(nNew), pObj);
  EXPECT_EQ(lcIDs[0], nNew);
  EXPECT_EQ(lcIDs[1], 5);
  EXPECT_EQ(s_vSeen, (std::vector<std::pair<int64_t, int64_t>>{{nOld, nNew}, {nOld, nNew}}));
  pObj->SetOzmObjID(nOld, false, 0, nullptr);
  EXPECT_EQ(s_vSeen.size(), 2u) << "no events when not asked";
  EXPECT_EQ(OzmObj_GetOzmObjByID(nOld), pObj);
}

TEST_F(OzmObjSpaceTest, SortingIdListsAndResorting)
{
  class Ranked_c : public OzmObj_tc<Ranked_c, TestBase_c>
  {
  public:
    int32_t Compare(const OzmObj_c *pOther) const override
    {
      const int32_t nOther = static_cast<const Ranked_c *>(pOther)->nBase;
      return nBase < nOther ? -1 : nBase > nOther;
    }
  };
  const uint16_t uRanked =
      OzmObj_RegisterClass<Ranked_c, TestBase_c>("Ranked", "TestBase", "", "", "", nullptr);
  static int s_nCompares = 0;
  s_nCompares = 0;
  auto CountingCompare = [](int64_t a, int64_t b, void *) -> int32_t {
    ++s_nCompares;
    return a < b ? -1 : a > b;
  };
  OzmGrowingList_tc<int64_t> lcOne;
  lcOne.Append(3);
  EXPECT_TRUE(OzmObjIDList_Sort(lcOne, CountingCompare, nullptr, 0));
  EXPECT_EQ(s_nCompares, 0) << "a list of one is sorted without comparing";
  OzmGrowingList_tc<int64_t> lcMany;
  for (int64_t n : {5, 1, 4, 2, 3})
    lcMany.Append(n);
  EXPECT_FALSE(OzmObjIDList_Sort(lcMany, CountingCompare, nullptr, 1)) << "one pass is not enough";
  EXPECT_TRUE(OzmObjIDList_Sort(lcMany, CountingCompare, nullptr, 0));
  EXPECT_EQ(std::vector<int64_t>(&lcMany[0], &lcMany[0] + 5), (std::vector<int64_t>{1, 2, 3, 4, 5}));

  OzmObj_c *pRoot = Create(uBase);
  std::vector<Ranked_c *> vItems;
  for (int32_t nRank : {30, 10, 20}) {
    vItems.push_back(static_cast<Ranked_c *>(Create(uRanked, pRoot)));
    vItems.back()->nBase = nRank;
  }
  OzmGrowingList_tc<int64_t> lcIDs;
  for (Ranked_c *p : vItems)
    lcIDs.Append(p->GetOzmObjID());
  lcIDs.Append(12345); // no object: compares equal
  EXPECT_TRUE(OzmObj_SortObjIDList(lcIDs));
  EXPECT_EQ(lcIDs[0], vItems[1]->GetOzmObjID());
  EXPECT_EQ(lcIDs[1], vItems[2]->GetOzmObjID());
  EXPECT_EQ(lcIDs[2], vItems[0]->GetOzmObjID());

  // Children [30, 10, 20]: the first moves to the end, then nothing moves.
  EXPECT_TRUE(vItems[0]->ResortInParent());
  EXPECT_EQ(vItems[0]->GetContainerIndex(), 2);
  EXPECT_EQ(vItems[1]->GetContainerIndex(), 0);
  EXPECT_FALSE(vItems[1]->ResortInParent());
  vItems[1]->nBase = 25;
  EXPECT_TRUE(vItems[1]->ResortInParent());
  EXPECT_EQ(vItems[1]->GetContainerIndex(), 1);
}

TEST_F(OzmObjSpaceTest, MemberOfAnAddressComesFromTheTypeThatDeclaresIt)
{
  const uint16_t uN32 = Value("N32", 4);
  Member(uBase, uN32, 300, "nBaseValue");
  Member(uMiddle, uN32, 304, "nMiddleValue");
  // The middle type edits its inherited member: its own descriptor, same offset.
  OzmObjType_GetObjType(uMiddle)->EditSubObj(0)->SetDisplayName("Edited");
  TestLeaf_c oLeaf;
  const OzmSubObjType_c *pBaseMember = OzmObjType_GetObjType(uBase)->GetSubObj(0);
  const OzmSubObjType_c *pMiddleMember = OzmObjType_GetObjType(uMiddle)->GetSubObj(1);
  for (int nPass = 0; nPass < 2; ++nPass) { // the second answer comes from the cache
    SCOPED_TRACE(nPass);
    EXPECT_EQ(oLeaf.GetOzmSubObjTypeFromPtr((char *)&oLeaf + 300), pBaseMember) << "the most basic type wins";
    EXPECT_EQ(oLeaf.GetOzmSubObjTypeFromPtr((char *)&oLeaf + 304), pMiddleMember);
    EXPECT_EQ(oLeaf.GetOzmSubObjTypeFromPtr((char *)&oLeaf + 302), nullptr);
  }
  EXPECT_TRUE(OzmObj_IsSubObjAddressOf(&oLeaf, (char *)&oLeaf + 63));
  EXPECT_FALSE(OzmObj_IsSubObjAddressOf(&oLeaf, (char *)&oLeaf + sizeof(TestLeaf_c)));
}

// Answers are kept per thread: a registration since makes them stale, and every thread gets the same.
TEST_F(OzmObjSpaceTest, MemberOfAnAddressFollowsRegistrations)
{
  const uint16_t uN32 = Value("N32", 4);
  TestLeaf_c oLeaf;
  const char *pAddress = (char *)&oLeaf + 308;
  EXPECT_EQ(oLeaf.GetOzmSubObjTypeFromPtr(pAddress), nullptr);
  Member(uLeaf, uN32, 308, "nLate");
  Type("LaterType");
  const OzmObjType_c *pLeafType = OzmObjType_GetObjType(uLeaf);
  const OzmSubObjType_c *pLate = pLeafType->GetSubObj(pLeafType->GetSubObjCount() - 1);
  EXPECT_EQ(oLeaf.GetOzmSubObjTypeFromPtr(pAddress), pLate);
  const OzmSubObjType_c *pOnOtherThread = nullptr;
  std::thread([&] { pOnOtherThread = oLeaf.GetOzmSubObjTypeFromPtr(pAddress); }).join();
  EXPECT_EQ(pOnOtherThread, pLate);
}

TEST_F(OzmObjSpaceTest, ValidationsAnswerExceptionContexts)
{
  RegisterValueStandIns();
  OzmECException_RegisterClasses();
  OzmObj_c *pRoot = Create(uBase);
  OzmObj_c *pChild = Create(uBase, pRoot);
  auto Cause = [](Ozm::KavraLib::IOzmObj *pResult) -> std::string {
    if (!pResult) return "(null)";
    auto *pException = dynamic_cast<OzmECException_c *>(pResult);
    std::string s = pException ? pException->cCause.GetNonNullBuffer() : "(not an exception)";
    pResult->Release();
    return s;
  };
  EXPECT_EQ(Cause(pRoot->ValidatePost(true)), "(null)");
  EXPECT_EQ(Cause(pRoot->ValidateDelete()), "(null)");
  pRoot->EnterEditMode();
  EXPECT_EQ(Cause(pRoot->ValidatePost(true)), "INVALIDARGUMENT:Attempting to post an object in edit mode");
  EXPECT_EQ(Cause(pRoot->ValidatePost(false)), "(null)");
  EXPECT_EQ(Cause(pRoot->ExitEditMode()), "(null)");
  EXPECT_EQ(Cause(pRoot->EnterAccessMode(true)), "(null)");
  EXPECT_EQ(Cause(pRoot->ValidatePost(true)), "INVALIDARGUMENT:Attempting to post an object in access mode");
  EXPECT_EQ(pRoot->ExitAccessMode(), 0);
  EXPECT_EQ(Cause(pRoot->ValidateClone(pChild, nullptr, true)),
            "INVALIDARGUMENT:Object cannot be cloned into a container that it ultimately owns");
  EXPECT_EQ(Cause(pChild->ValidateClone(pRoot, nullptr, true)), "(null)");
  OzmObjType_GetObjType(uBase)->SetChangeParent(0);
  EXPECT_EQ(Cause(pChild->ValidateChangeParent(nullptr, nullptr)),
            "INVALIDARGUMENT:Object type does not support changing parents");
  EXPECT_EQ(OzmObj_GetThreadObjCount(), 2) << "every exception context was released";
}
