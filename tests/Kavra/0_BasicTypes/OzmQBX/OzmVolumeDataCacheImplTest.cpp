// The volume data cache's cache set: LockAll over every cache, the refusal of LockAll on a cache thread,
// chunk hashes across the levels, and a layout flushed from a unit cache through level 2 into its store.
#include "../OzmDataBlock/OzmDataBlockTestSupport.h"
#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheLevel1.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheLevel2.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheStandIn.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "3_Collections/OzmBLOB.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace {

class HashStore_c : public OzmVolumeDataStore_c
{
public:
  int64_t GetStoredChunkCount(const OzmVolumeDataLayer_c *) const override { return (int64_t)mHashes.size(); }
  bool WriteChunk(const OzmVolumeDataChunk_c &r, const OzmBLOB_c &, uint64_t uHash) override
  {
    mHashes[r.nChunkIndex * 1024 + r.nLayerIndex] = uHash;
    return true;
  }
  uint64_t GetChunkDataHash(const OzmVolumeDataChunk_c &r) override
  {
    const auto it = mHashes.find(r.nChunkIndex * 1024 + r.nLayerIndex);
    return it == mHashes.end() ? 0 : it->second;
  }
  bool CommitPendingChanges() override
  {
    ++nCommits;
    return true;
  }
  std::map<int64_t, uint64_t> mHashes;
  int32_t nCommits = 0;
};

class OzmVolumeDataCacheImplTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    KavraModule_c::Start(0, "user", "group");
    OzmVolumeDataChannelDescriptorList_t lcChannels;
    OzmVolumeDataChannelDescriptor_c *p = lcChannels.AddNew();
    p->eFormat = OZMVOXELFORMAT_R32;
    p->cName = "A";
    p->cValueRange = {0, 1};
    OzmVolumeDataLayout_c::Setup_s o;
    static int64_t s_nStoreID = 77000;
    o.gStoreID = OzmFullObjID_g(-1, ++s_nStoreID);
    o.anDimensionSize[0] = o.anDimensionSize[1] = o.anDimensionSize[2] = 40;
    o.nNegativeMargin = o.nPositiveMargin = 2;
    o.pChannels = &lcChannels;
    pLayout = OzmVolumeDataLayout_c::Create(o);
    ASSERT_TRUE(pLayout->BuildLODLayers(OzmDimensionGroup_e::Dimensions_012, 8, 2));
    pLOD0 = pLayout->FindLayer(OzmDimensionGroup_e::Dimensions_012, 0);
    pCache = OzmVolumeDataCacheImpl_c::GetInstance();
  }
  void TearDown() override
  {
    pCache->RemoveLayout(pLayout, true);
    pLayout->SetStoreInfo(eOzmCompressionMethodNone, 0, nullptr, false);
    KavraModule_c::Stop();
  }
  OzmVolumeDataChunk_c Chunk(int32_t x, int32_t y, int32_t z)
  {
    const int32_t an[6] = {x, y, z, 0, 0, 0};
    return OzmVolumeDataChunk_c(pLOD0, pLOD0->ChunkPositionToIndex(an));
  }

  OzmVolumeDataCacheImpl_c *pCache = nullptr;
  OzmVolumeDataLayout_c *pLayout = nullptr;
  OzmVolumeDataLayer_c *pLOD0 = nullptr;
};

// LockAll holds all ten caches and marks the level-1 caches; it nests; another thread cannot take a
// cache meanwhile.
TEST_F(OzmVolumeDataCacheImplTest, LockAllHoldsEveryCache)
{
  pCache->LockAll(__FILE__, __LINE__);
  pCache->LockAll(__FILE__, __LINE__);
  for (int32_t i = 0; i < 9; ++i) {
    EXPECT_TRUE(pCache->GetLevel1Cache(i)->_cCacheLockingMutex.IsLockedByCurrentThread()) << i;
    EXPECT_EQ(pCache->GetLevel1Cache(i)->isLevel2Held, 1) << i;
    EXPECT_EQ(pCache->GetLevel1Cache(i)->pLevel2, pCache->GetLevel2Cache());
  }
  EXPECT_TRUE(pCache->GetLevel2Cache()->_cCacheLockingMutex.IsLockedByCurrentThread());
  EXPECT_TRUE(pCache->GetLevel1Cache(8)->_cCacheItemMutex.IsLockedByCurrentThread());
  pCache->UnlockAll();
  EXPECT_TRUE(pCache->GetLevel2Cache()->_cCacheLockingMutex.IsLockedByCurrentThread()) << "nested";
  pCache->UnlockAll();
  EXPECT_FALSE(pCache->GetLevel2Cache()->_cCacheLockingMutex.IsLockedByCurrentThread());
  EXPECT_FALSE(pCache->GetLevel1Cache(3)->_cCacheItemMutex.IsLockedByCurrentThread());
  EXPECT_EQ(pCache->GetLevel1Cache(3)->isLevel2Held, 0);
  EXPECT_EQ(pCache->GetLevel1Cache(9), nullptr);
}

// A thread writing a level-1 item back holds that cache's item mutex and then takes level 2's lock.
// LockAll must not hold level 2 while such a thread is inside (a holder touching level-1 items next would
// wait on it while it waits on level 2), and the thread must never go into level 2 while LockAll's holder
// has it. The writer here holds the item mutex first; LockAll starts on another thread.
TEST_F(OzmVolumeDataCacheImplTest, WriteBackAndLockAllKeepOneLockOrder)
{
  HashStore_c oStore;
  pLayout->SetStoreInfo(eOzmCompressionMethodZip, 0, &oStore, false);
  OzmVolumeDataLevel1Cache_c *pUnit = pCache->GetLevel1Cache(2);
  OzmVolumeDataLevel2Cache_c *pLevel2 = pCache->GetLevel2Cache();
  std::atomic<bool> isWriterHolds{false}, isWriterDone{false}, isLockAllDone{false};
  std::atomic<bool> isLevel2HeldByOtherDuringWrite{false};
  std::atomic<uint32_t> uLockerThread{0};
  const auto fnEventually = [](const auto &fnIsTrue, int nMs) {
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMs);
    while (!fnIsTrue() && std::chrono::steady_clock::now() < tEnd)
      std::this_thread::yield();
    return fnIsTrue();
  };
  std::thread oWriter([&] {
    OzmScopedLock oItems(pUnit->_cCacheItemMutex, __FILE__, __LINE__);
    OzmLevel1CacheItem_c *k = pUnit->FindItem(Chunk(2, 1, 1), true);
    k->SetConstant(0.75);
    isWriterHolds = true;
    // Give LockAll its chance to take level 2 (it must not, while this mutex is held).
    fnEventually([&] { return pUnit->isLevel2Held.load() != 0; }, 1000);
    pUnit->WriteBack(k, false);
    const uint32_t uOwner = __atomic_load_n(&pLevel2->_cCacheLockingMutex.uOwnerThread, __ATOMIC_ACQUIRE);
    isLevel2HeldByOtherDuringWrite = uOwner != 0 && uOwner == uLockerThread.load();
    isWriterDone = true;
  });
  ASSERT_TRUE(fnEventually([&] { return isWriterHolds.load(); }, 30000));
  std::thread oLocker([&] {
    uLockerThread = ozm::GetCurrentThreadID();
    pCache->LockAll(__FILE__, __LINE__);
    // A holder touching level-1 items: waits for the writer if it still held them.
    pUnit->FindItem(Chunk(2, 1, 1), false);
    fnEventually([&] { return isWriterDone.load(); }, 30000);
    pCache->UnlockAll();
    isLockAllDone = true;
  });
  if (!fnEventually([&] { return isWriterDone.load() && isLockAllDone.load(); }, 60000)) {
    ADD_FAILURE() << "the writer and LockAll wait on each other";
    std::abort(); // the threads cannot be joined
  }
  oWriter.join();
  oLocker.join();
  EXPECT_FALSE(isLevel2HeldByOtherDuringWrite) << "the write-back went into level 2 while LockAll held it";
  OzmLevel2CacheItem_c *i = pLevel2->FindItem(Chunk(2, 1, 1), false);
  ASSERT_NE(i, nullptr);
  EXPECT_TRUE(i->isConstant);
  EXPECT_EQ(i->eState, eOzmLevel2Unsaved);
}

// A cache thread calling LockAll would wait for itself: fatal, and nothing is left locked.
TEST_F(OzmVolumeDataCacheImplTest, LockAllFromACacheThreadIsFatal)
{
  std::string cText;
  std::thread oThread([&] {
    OzmVolumeDataCacheImpl_c::SetCurrentThreadIsCacheThread(true);
    cText = OzmDataBlockTest::FatalText([&] { pCache->LockAll(__FILE__, __LINE__); });
  });
  oThread.join();
  EXPECT_NE(cText, "no fatal error");
  pCache->LockAll(__FILE__, __LINE__); // still free for others
  pCache->UnlockAll();
}

// A changed chunk in unit 2's cache: its hash comes from there; a flush takes it through level 2 into
// the store, after which level 2 and the store answer; a constant answers with its constant hash.
TEST_F(OzmVolumeDataCacheImplTest, FlushGoesThroughBothLevelsIntoTheStore)
{
  HashStore_c oStore;
  pLayout->SetStoreInfo(eOzmCompressionMethodZip, 0, &oStore, false);
  OzmVolumeDataLevel1Cache_c *pUnit = pCache->GetLevel1Cache(2);
  OzmLevel1CacheItem_c *a, *k;
  {
    OzmScopedLock o(pUnit->_cCacheItemMutex, __FILE__, __LINE__);
    a = pUnit->FindItem(Chunk(1, 1, 1), true);
    static_cast<OzmDataBlock_c *>(a->GetDataBlockForWrite())->GetWriteBufferR32()[5] = 0.5f;
    k = pUnit->FindItem(Chunk(2, 1, 1), true);
    k->SetConstant(0.75);
  }
  uint64_t h = 0;
  ASSERT_TRUE(pCache->GetChunkHash(Chunk(1, 1, 1), &h));
  EXPECT_EQ(h, a->GetDataHash());
  EXPECT_FALSE(pCache->GetChunkHash(Chunk(3, 3, 3), &h));
  EXPECT_EQ(h, 0u);

  pCache->FlushLayout(pLayout, false);
  EXPECT_EQ(a->eState, eOzmLevel1Clean);
  EXPECT_EQ(oStore.GetChunkDataHash(Chunk(1, 1, 1)), a->GetDataHash());
  EXPECT_EQ(oStore.GetChunkDataHash(Chunk(2, 1, 1)), OzmVolumeDataHash_OfConstant(0.75f));
  EXPECT_EQ(oStore.nCommits, 1);

  pCache->RemoveLayout(pLayout, true);
  EXPECT_EQ(pUnit->FindItem(Chunk(1, 1, 1), false), nullptr);
  EXPECT_EQ(pCache->GetLevel2Cache()->FindItem(Chunk(1, 1, 1), false), nullptr);
  ASSERT_TRUE(pCache->GetChunkHash(Chunk(2, 1, 1), &h)) << "the store still knows it";
  EXPECT_EQ(h, OzmVolumeDataHash_OfConstant(0.75f));
}

// The cache's priority operations reach its primary registry; the secondary one is kept apart.
class OnePriority_c : public OzmVolumeDataPriority_c
{
public:
  float GetFirst(OzmPrioritizedVolumeDataChunk_c &, int32_t &) override { return 2; }
  float GetNext(OzmPrioritizedVolumeDataChunk_c &, int32_t &) override { return 0; }
  int32_t GetChangeCount() override { return 0; }
};

TEST_F(OzmVolumeDataCacheImplTest, PriorityOperations)
{
  OnePriority_c a, b;
  pCache->AddPriority(&a);
  pCache->AddSecondaryPriority(&b);
  int32_t n = 0;
  pCache->GetPriorityRegistry().Walk([&](const OzmPrioritizedVolumeDataChunk_c &) { return ++n, true; });
  EXPECT_EQ(n, 1);
  EXPECT_NE(OzmDataBlockTest::FatalText([&] { pCache->RemovePriority(&b); }), "no fatal error");
  pCache->RemovePriority(&a);
  pCache->RemoveSecondaryPriority(&b);
  EXPECT_EQ(pCache->GetPriorityRegistry().First(), nullptr);
}

} // namespace
