#include "2_Misc/OzmBulkDataManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "2_Misc/OzmDebug.h"
#include "common/OzmTestSupport.h"

using Ozm::KavraLib::FatalException;

namespace {

class TestItem_c final : public OzmBulkDataItem_c
{
public:
  bool CanDowngrade() override { return isDowngradable; }

  int nId = 0;
  bool isDowngradable = false;
};

// Records its releases and, when asked, gives the item up as a real owner would.
class TestUser_c final : public OzmBulkDataUser_c
{
public:
  explicit TestUser_c(OzmBulkDataManager_c &rManagerArg) : rManager(rManagerArg) {}
  void ReleaseItem(OzmBulkDataItem_c *pItem) override
  {
    lReleased.push_back(static_cast<TestItem_c *>(pItem)->nId);
    if (isEvicting) rManager.Evict(pItem);
  }

  OzmBulkDataManager_c &rManager;
  bool isEvicting = true;
  std::vector<int> lReleased;
};

class OzmBulkDataManagerTest : public testing::Test
{
protected:
  void SetUp() override { OzmDebug_SetErrorFileFolder(OzmTest::MakeTempFolder("bulk").c_str()); }

  // Item nId (1-based) of size nSize, added at the manager's current stamp, with one user node.
  TestItem_c &Add(int64_t nSize)
  {
    auto pItem = std::make_unique<TestItem_c>();
    pItem->nId = (int)lItems.size() + 1;
    pItem->nSize = nSize;
    lNodes.push_back(std::make_unique<OzmBulkDataUserNode_s>(OzmBulkDataUserNode_s{nullptr, &oUser}));
    pItem->pUsers = lNodes.back().get();
    oManager.AddToList(pItem.get());
    lItems.push_back(std::move(pItem));
    return *lItems.back();
  }

  TestItem_c &Item(int nId) { return *lItems[nId - 1]; }

  // The ids of a state's list, front to back; also checks the links, states and totals.
  std::vector<int> Order(int eState)
  {
    std::vector<int> lIds;
    int64_t nBytes = 0;
    OzmBulkDataItem_c *pPrev = nullptr;
    for (OzmBulkDataItem_c *p = oManager.GetFirst(eState); p; pPrev = p, p = p->pNext) {
      EXPECT_EQ(p->pPrev, pPrev);
      EXPECT_EQ(p->eState, eState);
      EXPECT_TRUE(p->isListed);
      lIds.push_back(static_cast<TestItem_c *>(p)->nId);
      nBytes += p->nSize;
    }
    EXPECT_EQ(oManager.GetLast(eState), pPrev);
    EXPECT_EQ(oManager.GetByteTotal(eState), nBytes) << "state " << eState;
    EXPECT_EQ(oManager.GetItemCount(eState), (int64_t)lIds.size()) << "state " << eState;
    return lIds;
  }

  OzmBulkDataManager_c oManager;
  TestUser_c oUser{oManager};
  std::vector<std::unique_ptr<TestItem_c>> lItems;
  std::vector<std::unique_ptr<OzmBulkDataUserNode_s>> lNodes;
};

using Ids = std::vector<int>;

} // namespace

TEST_F(OzmBulkDataManagerTest, EachStateKeepsItsOrder)
{
  struct Case
  {
    const char *szName;
    int eState;
    std::vector<uint32_t> lStamps; // stamp at which each item is added, moved in this order
    Ids lExpected;
  };
  const Case lCases[] = {
      {"state 0 appends", 0, {1, 2, 3}, {1, 2, 3}},
      {"pinned state appends", 5, {1, 2, 3}, {1, 2, 3}},
      {"state 3 inserts at the front", 3, {1, 2, 3}, {3, 2, 1}},
      {"state 4 inserts at the front", 4, {1, 2, 3}, {3, 2, 1}},
      {"state 2 sorts by stamp", 2, {5, 3, 4}, {2, 3, 1}},
      {"state 1 sorts by stamp", 1, {5, 3, 4}, {2, 3, 1}},
      {"equal stamps keep arrival order", 2, {4, 7, 4, 4, 1}, {5, 1, 3, 4, 2}},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmBulkDataManager_c oLocal;
    std::vector<std::unique_ptr<TestItem_c>> lLocal;
    for (uint32_t uStamp : c.lStamps) {
      lLocal.push_back(std::make_unique<TestItem_c>());
      lLocal.back()->nId = (int)lLocal.size();
      lLocal.back()->nSize = 10 * lLocal.back()->nId;
      oLocal.SetStamp(uStamp);
      oLocal.AddToList(lLocal.back().get());
      EXPECT_EQ(lLocal.back()->uStamp, uStamp);
    }
    for (auto &pItem : lLocal)
      oLocal.Move(pItem.get(), c.eState);
    Ids lIds;
    int64_t nBytes = 0;
    for (OzmBulkDataItem_c *p = oLocal.GetFirst(c.eState); p; p = p->pNext) {
      lIds.push_back(static_cast<TestItem_c *>(p)->nId);
      nBytes += p->nSize;
    }
    EXPECT_EQ(lIds, c.lExpected);
    EXPECT_EQ(oLocal.GetByteTotal(c.eState), nBytes);
    EXPECT_EQ(oLocal.GetItemCount(c.eState), (int64_t)lLocal.size());
    EXPECT_EQ(oLocal.GetItemCount(0), c.eState == 0 ? (int64_t)lLocal.size() : 0);
    EXPECT_EQ(oLocal.GetByteTotal(0), c.eState == 0 ? nBytes : 0);
  }
}

TEST_F(OzmBulkDataManagerTest, NewStampAgesOnlyItemsNotNewerThanIt)
{
  // Added at stamps 5, 3 and 4, then moved to state 2: ordered 3, 4, 5.
  for (uint32_t uStamp : {5u, 3u, 4u}) {
    oManager.SetStamp(uStamp);
    Add(100);
  }
  oManager.SetStamp(0);
  for (int nId : {1, 2, 3})
    oManager.Move(&Item(nId), 2);
  EXPECT_EQ(Order(2), (Ids{2, 3, 1}));

  oManager.SetStamp(4);
  EXPECT_EQ(Order(2), (Ids{1}));
  EXPECT_EQ(Order(0), (Ids{2, 3}));

  // Kept items go to 3 from state 1 and to 4 from state 2; the same stamp again changes nothing.
  oManager.SetStamp(9);
  EXPECT_EQ(Order(0), (Ids{2, 3, 1}));
  TestItem_c &rFrom1 = Add(1), &rFrom2 = Add(2), &rPinned = Add(3);
  rFrom1.nKeep = rFrom2.nKeep = 1;
  oManager.Move(&rFrom1, 1);
  oManager.Move(&rFrom2, 2);
  oManager.Pin(&rPinned);
  oManager.Move(&rPinned, 2); // a pinned item in state 2 must not stop the ageing behind it
  oManager.SetStamp(4);
  oManager.SetStamp(4);
  EXPECT_EQ(Order(1), (Ids{4}));
  EXPECT_EQ(Order(2), (Ids{5, 6}));
  oManager.SetStamp(10);
  EXPECT_EQ(Order(2), (Ids{6}));
  EXPECT_EQ(Order(3), (Ids{4}));
  EXPECT_EQ(Order(4), (Ids{5}));
  EXPECT_EQ(Order(0), (Ids{2, 3, 1}));
}

TEST_F(OzmBulkDataManagerTest, PlacementFollowsKeepFlagStampAndFormerState)
{
  struct Case
  {
    const char *szName;
    int nKeep;
    int eFrom;
    bool isNewerThanStamp;
    int eExpected;
  };
  const Case lCases[] = {
      {"kept, from 1", 1, 1, false, 3},         {"kept, from 2", 1, 2, true, 4},
      {"kept, from 0", 1, 0, false, 4},         {"unkept, stamp reached", 0, 3, false, 0},
      {"unkept, newer, from 3", 0, 3, true, 1}, {"unkept, newer, from 4", 0, 4, true, 2},
      {"unkept, newer, from 0", 0, 0, true, 2},
  };
  oManager.SetStamp(50);
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    TestItem_c &rItem = Add(8);
    rItem.nKeep = c.nKeep;
    rItem.uStamp = c.isNewerThanStamp ? 51 : 50;
    oManager.Move(&rItem, c.eFrom);
    oManager.UpdateList(&rItem);
    EXPECT_EQ(rItem.eState, c.eExpected);
    Order(c.eExpected);
  }
}

TEST_F(OzmBulkDataManagerTest, PinsNestAndTheLastUnpinPlacesTheItem)
{
  oManager.SetStamp(20);
  TestItem_c &rItem = Add(64);
  rItem.uStamp = 30; // not reached yet: unpinned it goes to 2
  oManager.Pin(&rItem);
  oManager.Pin(&rItem);
  EXPECT_EQ(Order(5), (Ids{1}));
  EXPECT_EQ(Order(0), (Ids{}));
  oManager.Unpin(&rItem);
  oManager.UpdateList(&rItem); // ignored while pinned
  EXPECT_EQ(rItem.eState, 5);
  EXPECT_EQ(rItem.nPinCount, 1);
  oManager.Unpin(&rItem);
  EXPECT_EQ(Order(2), (Ids{1}));
  EXPECT_EQ(Order(5), (Ids{}));

  EXPECT_THROW(oManager.Unpin(&rItem), FatalException) << "more unpins than pins";
}

TEST_F(OzmBulkDataManagerTest, EvictUnlinksOnceAndRefusesPinnedItems)
{
  TestItem_c &rA = Add(10), &rB = Add(20), &rC = Add(30);
  oManager.Move(&rB, 3);
  oManager.Evict(&rB);
  EXPECT_EQ(rB.eState, 3) << "the state value stays";
  EXPECT_FALSE(rB.isListed);
  oManager.Evict(&rB); // a second user's eviction
  EXPECT_EQ(Order(3), (Ids{}));
  oManager.Evict(&rA);
  EXPECT_EQ(Order(0), (Ids{3}));

  oManager.Pin(&rC);
  try {
    oManager.Evict(&rC);
    FAIL() << "no exception";
  } catch (const FatalException &e) {
    EXPECT_THAT(e.GetText(), testing::HasSubstr("Error occured at 2_Misc\\OzmBulkDataManager:"));
    EXPECT_THAT(e.GetText(), testing::HasSubstr("OzmBulkDataManager_c::Evict: cannot evict a pinned item"));
  }
  EXPECT_EQ(Order(5), (Ids{3}));
}

TEST_F(OzmBulkDataManagerTest, LimitSizeReleasesOldestFirstDownToTheLimits)
{
  struct Case
  {
    const char *szName;
    int64_t nByteLimit, nCountLimit;
    Ids lReleased;
  };
  const Case lCases[] = {
      {"byte limit 0 empties", 0, 10, {1, 2, 3, 4}},
      {"count limit 0 empties", 1000, 0, {1, 2, 3, 4}},
      {"bytes only", 50, -1, {1, 2, 3}},
      {"count only", -1, 2, {1, 2}},
      {"bytes then count", 70, 1, {1, 2, 3}},
      {"count below the byte trim", 1000, 3, {1}},
      {"nothing to do", -1, -1, {}},
      {"limits already met", 100, 4, {}},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmBulkDataManager_c oLocal;
    TestUser_c oLocalUser(oLocal);
    TestItem_c aItems[4];
    OzmBulkDataUserNode_s aNodes[4];
    for (int i = 0; i < 4; ++i) {
      aItems[i].nId = i + 1;
      aItems[i].nSize = 10 * (i + 1); // 100 bytes in all
      aNodes[i] = {nullptr, &oLocalUser};
      aItems[i].pUsers = &aNodes[i];
      oLocal.AddToList(&aItems[i]);
    }
    oLocal.LimitSize(0, c.nByteLimit, c.nCountLimit);
    EXPECT_EQ(oLocalUser.lReleased, c.lReleased);
    int64_t nLeft = 0;
    for (int i = (int)c.lReleased.size(); i < 4; ++i)
      nLeft += aItems[i].nSize;
    EXPECT_EQ(oLocal.GetByteTotal(0), nLeft);
    EXPECT_EQ(oLocal.GetItemCount(0), 4 - (int64_t)c.lReleased.size());
  }

  for (int nCategory : {5, 6, -1}) {
    try {
      oManager.LimitSize(nCategory, 0, 0);
      FAIL() << "no exception for category " << nCategory;
    } catch (const FatalException &e) {
      EXPECT_THAT(e.GetText(), testing::HasSubstr("OzmBulkDataManager_c::LimitSize: invalid category"));
    }
  }
  EXPECT_THROW(oManager.LimitSizeWithDowngrade(5, 0), FatalException);
}

TEST_F(OzmBulkDataManagerTest, TrimmingCallsEveryUserAndStopsAtAnItemNobodyGivesUp)
{
  // Two users on one item: both are asked, both evict, the totals stay right.
  TestUser_c oSecond(oManager);
  TestItem_c &rShared = Add(10);
  OzmBulkDataUserNode_s oSecondNode{nullptr, &oSecond};
  rShared.pUsers->pNext = &oSecondNode;
  Add(20);
  oManager.LimitSize(0, 25, -1);
  EXPECT_EQ(oUser.lReleased, (Ids{1}));
  EXPECT_EQ(oSecond.lReleased, (Ids{1}));
  EXPECT_EQ(Order(0), (Ids{2}));

  // An item without users, then one whose user keeps it: the trim ends instead of spinning.
  TestItem_c &rOrphan = Add(30);
  oManager.Move(&Item(2), 1);
  oManager.Move(&rOrphan, 1);
  rOrphan.pUsers = nullptr;
  oManager.Move(&Item(2), 0);
  oManager.Move(&Item(2), 1); // order in state 1: 3, 2
  oManager.LimitSize(1, 0, 0);
  EXPECT_EQ(Order(1), (Ids{3, 2}));
  oUser.isEvicting = false;
  oManager.Move(&rOrphan, 0);
  oManager.LimitSize(1, 0, 0);
  EXPECT_EQ(Order(1), (Ids{2}));
}

TEST_F(OzmBulkDataManagerTest, LimitSizeWithDowngradeMovesBeforeReleasing)
{
  struct Case
  {
    const char *szName;
    int nCategory;
    int eDowngraded;
  };
  const Case lCases[] = {
      {"state 2 downgrades to 1", 2, 1},
      {"state 0 downgrades to 3", 0, 3},
      {"state 4 downgrades to 3", 4, 3},
      {"state 3 cannot downgrade into itself", 3, -1},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmBulkDataManager_c oLocal;
    TestUser_c oLocalUser(oLocal);
    TestItem_c aItems[3];
    OzmBulkDataUserNode_s aNodes[3];
    for (int i = 0; i < 3; ++i) {
      aItems[i].nId = i + 1;
      aItems[i].nSize = 30;
      aItems[i].isDowngradable = i == 0;
      aNodes[i] = {nullptr, &oLocalUser};
      aItems[i].pUsers = &aNodes[i];
      oLocal.AddToList(&aItems[i]);
      oLocal.Move(&aItems[i], c.nCategory);
    }
    // States 3 and 4 insert at the front: re-enter them backwards so that item 1 leads.
    if (c.nCategory >= 3) {
      for (int i : {2, 1, 0}) {
        oLocal.Move(&aItems[i], 0);
        oLocal.Move(&aItems[i], c.nCategory);
      }
    }
    oLocal.LimitSizeWithDowngrade(c.nCategory, 40);
    EXPECT_EQ(oLocal.GetByteTotal(c.nCategory), 30);
    if (c.eDowngraded >= 0) {
      EXPECT_EQ(aItems[0].eState, c.eDowngraded);
      EXPECT_TRUE(aItems[0].isListed);
      EXPECT_EQ(oLocalUser.lReleased, (Ids{2}));
    } else {
      EXPECT_EQ(oLocalUser.lReleased, (Ids{1, 2}));
    }
  }
}

TEST(OzmBulkDataManager, OwnersOnSeveralThreadsShareItUnderItsMutex)
{
  constexpr int kThreads = 4, kItemsPerThread = 32, kRounds = 200;
  OzmBulkDataManager_c oManager;
  std::vector<std::thread> lThreads;
  std::vector<std::vector<TestItem_c>> lItems(kThreads, std::vector<TestItem_c>(kItemsPerThread));
  for (int t = 0; t < kThreads; ++t) {
    lThreads.emplace_back([&, t] {
      std::vector<TestItem_c> &rMine = lItems[t];
      for (int i = 0; i < kItemsPerThread; ++i) {
        rMine[i].nSize = i + 1;
        OzmScopedLock oLock(oManager.oMutex, "test", __LINE__);
        oManager.AddToList(&rMine[i]);
      }
      for (int r = 0; r < kRounds; ++r) {
        TestItem_c &rItem = rMine[(r * 7) % kItemsPerThread];
        OzmScopedLock oLock(oManager.oMutex, "test", __LINE__);
        oManager.Pin(&rItem);
        oManager.SetStamp((uint32_t)r);
        rItem.uStamp = (uint32_t)r + 5;
        oManager.Unpin(&rItem);
      }
    });
  }
  for (std::thread &rThread : lThreads)
    rThread.join();

  int64_t nBytes = 0, nCount = 0;
  for (int e = 0; e < OzmBulkDataManager_c::kStateCount; ++e) {
    int64_t nListBytes = 0, nListCount = 0;
    for (OzmBulkDataItem_c *p = oManager.GetFirst(e); p; p = p->pNext)
      nListBytes += p->nSize, ++nListCount;
    EXPECT_EQ(oManager.GetByteTotal(e), nListBytes);
    EXPECT_EQ(oManager.GetItemCount(e), nListCount);
    nBytes += nListBytes;
    nCount += nListCount;
  }
  EXPECT_EQ(nCount, kThreads * kItemsPerThread);
  EXPECT_EQ(nBytes, kThreads * kItemsPerThread * (kItemsPerThread + 1) / 2);
  EXPECT_EQ(oManager.GetItemCount(5), 0);
}
