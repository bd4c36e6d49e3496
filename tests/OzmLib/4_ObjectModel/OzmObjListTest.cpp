// The per-thread object table: id look-ups, the growth of the id hash, the all-objects list and the typed
// lists, thread ids, teardown, and the owner of a member address.

#include "OzmObjSpaceTestSupport.h"

#include <gmock/gmock.h>

#include <memory>
#include <thread>

#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::UnorderedElementsAre;

namespace {

std::vector<OzmObj_c *> KindList(uint16_t uType)
{
  std::vector<OzmObj_c *> v;
  for (int32_t i = 0; i < OzmObj_GetObjCountOfKind(uType); ++i)
    v.push_back(OzmObj_GetObjOfKind(uType, i));
  return v;
}

std::vector<OzmObj_c *> ExactList(uint16_t uType)
{
  std::vector<OzmObj_c *> v;
  for (int32_t i = 0; i < OzmObj_GetObjCountOfExactType(uType); ++i)
    v.push_back(OzmObj_GetObjOfExactType(uType, i));
  return v;
}

} // namespace

TEST(OzmObjList, ThreadsWithoutATableFindNothing)
{
  OzmObjTypeTable_Init();
  {
    TestBase_c oObj; // made on a thread without an object space
    EXPECT_FALSE(OzmObj_HasObjTable());
    EXPECT_EQ(OzmObj_GetOzmObjByID(oObj.GetOzmObjID()), nullptr);
    EXPECT_EQ(OzmObj_GetCurrentThreadID(), 0);
    EXPECT_TRUE(OzmObj_IsLocalThreadID(-1));
    EXPECT_TRUE(OzmObj_IsLocalThreadID(0));
    EXPECT_EQ(OzmObj_GetThreadObjCount(), 0);
  }
  OzmObjTypeTable_DeInit();
}

TEST_F(OzmObjSpaceTest, LookUpByID)
{
  TestBase_c oObj;
  EXPECT_EQ(OzmObj_GetOzmObjByID(oObj.GetOzmObjID()), &oObj);
  EXPECT_EQ(OzmObj_GetOzmObjByID(0), nullptr);
  EXPECT_EQ(OzmObj_GetOzmObjByID(-1), nullptr);
  EXPECT_EQ(OzmObj_GetOzmObjByID(oObj.GetOzmObjID() + 1000), nullptr);
  // Ids that share a bucket chain, found in any order of removal.
  const uint32_t uBuckets = OzmObjList_GetIDHashBucketCount();
  std::vector<std::unique_ptr<TestBase_c>> vChain;
  for (int i = 0; i < 4; ++i) {
    vChain.push_back(std::make_unique<TestBase_c>());
    vChain.back()->SetOzmObjID(7000000 + (int64_t)i * uBuckets, false, 0, nullptr);
  }
  vChain[1].reset();
  for (int i : {0, 2, 3})
    EXPECT_EQ(OzmObj_GetOzmObjByID(7000000 + (int64_t)i * uBuckets), vChain[i].get());
  EXPECT_EQ(OzmObj_GetOzmObjByID(7000000 + (int64_t)uBuckets), nullptr);
  // A second object under a taken id is an internal fault, never a silent overwrite.
  TestBase_c oOther;
  EXPECT_THAT(FatalText([&] { oOther.SetOzmObjID(7000000, false, 0, nullptr); }),
              HasSubstr("object id 7000000 is in the table already"));
}

TEST_F(OzmObjSpaceTest, IDHashDoublesWithoutLosingEntries)
{
  const uint32_t uEntriesBefore = OzmObjList_GetIDHashEntryCount(); // the thread's reusable contexts
  ASSERT_EQ(OzmObjList_GetIDHashBucketCount(), 262144u);
  const size_t nToFill = 262144 - uEntriesBefore;
  std::vector<TestBase_c> vObjs(nToFill);
  EXPECT_EQ(OzmObjList_GetIDHashEntryCount(), 262144u);
  EXPECT_EQ(OzmObjList_GetIDHashBucketCount(), 262144u) << "full, not yet grown";
  TestBase_c oOneMore;
  EXPECT_EQ(OzmObjList_GetIDHashBucketCount(), 524288u);
  EXPECT_EQ(OzmObjList_GetIDHashEntryCount(), 262145u);
  size_t nFound = 0;
  for (TestBase_c &r : vObjs)
    nFound += OzmObj_GetOzmObjByID(r.GetOzmObjID()) == &r;
  EXPECT_EQ(nFound, nToFill);
  EXPECT_EQ(OzmObj_GetOzmObjByID(oOneMore.GetOzmObjID()), &oOneMore);
}

TEST_F(OzmObjSpaceTest, AllObjectsAndTypedLists)
{
  OzmObj_c *pLeaf1 = Create(uLeaf);
  OzmObj_c *pMiddle = Create(uMiddle);
  OzmObj_c *pBase = Create(uBase);
  TestBase_c oUnmanaged; // in the id hash only
  EXPECT_EQ(OzmObj_GetThreadObjCount(), 3);
  EXPECT_THAT(KindList(uMiddle), UnorderedElementsAre(pLeaf1, pMiddle))
      << "derived objects made before the list";
  EXPECT_THAT(ExactList(uMiddle), ElementsAre(pMiddle));
  OzmObj_c *pLeaf2 = Create(uLeaf);
  EXPECT_THAT(KindList(uMiddle), ElementsAre(pLeaf1, pMiddle, pLeaf2)) << "later objects are appended";
  EXPECT_THAT(KindList(uBase), UnorderedElementsAre(pLeaf1, pMiddle, pBase, pLeaf2));
  EXPECT_EQ(OzmObj_GetFirstObjOfKind(uLeaf), pLeaf1);
  EXPECT_EQ(OzmObj_GetFirstObjOfKind(OzmObjType_FindIDByName("OzmEC", 0)), nullptr);

  // Swap-removal: the last object takes the removed one's index.
  const int32_t nMiddleIndex = pMiddle->nThreadListIndex;
  OzmObj_c *pLast = OzmObj_GetThreadObj(OzmObj_GetThreadObjCount() - 1);
  OzmObjList_RemoveObj(pMiddle);
  EXPECT_EQ(pMiddle->nThreadListIndex, OZMOBJ_REMOVED_FROM_THREAD_LIST);
  EXPECT_EQ(pLast->nThreadListIndex, nMiddleIndex);
  EXPECT_EQ(OzmObj_GetThreadObj(nMiddleIndex), pLast);
  EXPECT_THAT(KindList(uMiddle), UnorderedElementsAre(pLeaf1, pLeaf2));
  EXPECT_THAT(ExactList(uMiddle), ElementsAre());
  OzmObjList_AddObj(pMiddle);
  OzmObj_DeleteOzmObj(pLeaf1, 1);
  EXPECT_THAT(KindList(uBase), UnorderedElementsAre(pMiddle, pBase, pLeaf2));
  for (int32_t i = 0; i < OzmObj_GetThreadObjCount(); ++i)
    EXPECT_EQ(OzmObj_GetThreadObj(i)->nThreadListIndex, i);
}

TEST(OzmObjListSpecificType, GrowsByAQuarter)
{
  OzmObjListSpecificType_c oList;
  std::vector<uint32_t> vCapacities;
  for (uint32_t i = 0; i < 70; ++i) {
    oList.AddOzmObj(reinterpret_cast<OzmObj_c *>((uintptr_t)(i + 1) * 16));
    if (vCapacities.empty() || vCapacities.back() != oList.GetCapacity())
      vCapacities.push_back(oList.GetCapacity());
  }
  EXPECT_THAT(vCapacities, ElementsAre(32u, 41u, 52u, 66u, 83u));
  oList.RemoveOzmObj(reinterpret_cast<OzmObj_c *>(16));
  EXPECT_EQ(oList.GetAt(0), reinterpret_cast<OzmObj_c *>(70 * 16));
  EXPECT_THAT(FatalText([&] { oList.RemoveOzmObj(reinterpret_cast<OzmObj_c *>(16)); }),
              HasSubstr("OzmObjListSpecificType_c::RemoveOzmObj(): Internal error"));
}

TEST_F(OzmObjSpaceTest, ThreadIDs)
{
  struct Case
  {
    int64_t nA, nB;
    int32_t nSame;
  };
  const Case lCases[] = {
      {-1, c_nThreadID, 1}, {c_nThreadID, -1, 1}, {-1, 99, 0}, {-1, -1, 1}, {5, 5, 1}, {5, 6, 0}};
  for (const Case &c : lCases) {
    SCOPED_TRACE(testing::Message() << c.nA << " " << c.nB);
    EXPECT_EQ(OzmObj_IsSameThread(c.nA, c.nB), c.nSame);
  }
  EXPECT_EQ(OzmObj_GetCurrentThreadID(), c_nThreadID);
  EXPECT_TRUE(OzmObj_IsLocalThreadID(c_nThreadID));
  EXPECT_FALSE(OzmObj_IsLocalThreadID(0));
  EXPECT_EQ(OzmObj_GetMainThreadID(), -1);
  EXPECT_EQ(OzmObj_IsInMainThread(), 1) << "no main object space yet";
  OzmObj_SetMainThreadID(c_nThreadID + 1);
  EXPECT_EQ(OzmObj_IsInMainThread(), 0);
  OzmObj_SetMainThreadID(c_nThreadID);
  EXPECT_EQ(OzmObj_IsInMainThread(), 1);
  OzmObj_SetMainThreadID(-1);
  EXPECT_THAT(FatalText([] { OzmObjList_CreateThreadTable(1); }), HasSubstr("has an object table already"));

  // Another thread has its own table: nothing of this one is found there.
  TestBase_c oHere;
  const int64_t nHere = oHere.GetOzmObjID();
  std::thread([nHere] {
    OzmObjList_CreateThreadTable(77);
    TestBase_c oThere;
    EXPECT_EQ(OzmObj_GetOzmObjByID(nHere), nullptr);
    EXPECT_EQ(OzmObj_GetOzmObjByID(oThere.GetOzmObjID()), &oThere);
    EXPECT_EQ(OzmObj_GetCurrentThreadID(), 77);
    OzmObjList_DestroyThreadTable();
  }).join();
  EXPECT_EQ(OzmObj_GetOzmObjByID(nHere), &oHere);
}

TEST_F(OzmObjSpaceTest, TeardownDeletesEveryTreeFromItsTop)
{
  static std::vector<int64_t> s_vEndDeletes;
  s_vEndDeletes.clear();
  OzmObjType_SetEventHandler(uBase, "EndDelete",
                             [](OzmObj_c *p, OzmEC_c *) { s_vEndDeletes.push_back(p->oSelf); });
  OzmObj_c *pRoot = Create(uBase);
  OzmObj_c *pChild = Create(uLeaf, pRoot);
  OzmObj_c *pGrandchild = Create(uMiddle, pChild);
  OzmObj_c *pOther = Create(uBase);
  // The roots move behind their descendants, so the teardown has to climb from the first listed object.
  OzmObjList_RemoveObj(pRoot);
  OzmObjList_RemoveObj(pOther);
  OzmObjList_AddObj(pRoot);
  OzmObjList_AddObj(pOther);
  ASSERT_EQ(OzmObj_GetThreadObj(0), pGrandchild);
  const std::vector<int64_t> vIDs = {pGrandchild->oSelf, pChild->oSelf, pRoot->oSelf, pOther->oSelf};
  OzmObjList_DestroyThreadTable();
  EXPECT_FALSE(OzmObj_HasObjTable());
  EXPECT_THAT(s_vEndDeletes, ElementsAreArray(vIDs)) << "a whole tree, children first, then the next tree";
  EXPECT_EQ(OzmECStackThreadGuard_tc<OzmECEndDelete_c>::GetStackLength(), 0) << "reusable contexts freed";
  OzmObjList_CreateThreadTable(c_nThreadID); // for the fixture's teardown
}

TEST_F(OzmObjSpaceTest, OwnerOfAMemberAddress)
{
  // A compound value (two 4-byte members) inside the leaf class's storage.
  const uint16_t uN32 = Value("N32", 4);
  const uint16_t uPair = Value("Pair", 8);
  Member(uPair, uN32, 0, "nFirst");
  Member(uPair, uN32, 4, "nSecond");
  Member(uBase, uN32, (int32_t)offsetof(TestBase_c, nBase), "nBase");
  Member(uLeaf, uPair, (int32_t)offsetof(TestLeaf_c, nLeaf) - 4, "cPair");
  auto *pLeaf = static_cast<TestLeaf_c *>(Create(uLeaf));
  OzmObj_c *pOwner = nullptr;
  int64_t nOffset = 0;
  const OzmSubObjType_c *pMember = nullptr, *pCompoundMember = nullptr;
  void *pCompound = nullptr;
  uint16_t uCompoundType = 0;
  OzmObjList_FindOzmSubObjOwner(&pLeaf->nBase, uN32, &pOwner, &nOffset, &pMember, &pCompound, &uCompoundType,
                                &pCompoundMember);
  EXPECT_EQ(pOwner, pLeaf);
  EXPECT_EQ(nOffset, (int64_t)offsetof(TestBase_c, nBase));
  EXPECT_STREQ(pMember->GetName(), "Base");
  EXPECT_EQ(pCompound, nullptr);
  EXPECT_EQ(uCompoundType, 0);

  OzmObjList_FindOzmSubObjOwner(&pLeaf->nLeaf, uN32, &pOwner, &nOffset, &pMember, &pCompound, &uCompoundType,
                                &pCompoundMember);
  EXPECT_STREQ(pMember->GetName(), "Second");
  EXPECT_EQ(pCompound, (char *)&pLeaf->nLeaf - 4);
  EXPECT_EQ(uCompoundType, uPair);
  EXPECT_STREQ(pCompoundMember->GetName(), "Pair");

  EXPECT_THAT(FatalText([&] {
                OzmObjList_FindOzmSubObjOwner(&pLeaf->nLeaf, uPair, &pOwner, &nOffset, nullptr, nullptr,
                                              nullptr, nullptr);
              }),
              HasSubstr("Recursion not implemented"));
  EXPECT_THAT(FatalText([&] {
                OzmObjList_FindOzmSubObjOwner(&pLeaf->oSelf, uN32, &pOwner, &nOffset, nullptr, nullptr,
                                              nullptr, nullptr);
              }),
              HasSubstr("OzmObjList_FindOzmSubObjOwner(): Subobj not found"));
  int32_t nOutside = 0;
  EXPECT_THAT(FatalText([&] { OzmObjList_FindOwnerOfAddress(&nOutside, &nOffset); }),
              HasSubstr("SubObj owner not found!"));
}
