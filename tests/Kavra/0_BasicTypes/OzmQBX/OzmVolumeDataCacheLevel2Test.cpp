// The level-2 cache on a real layout with an in-memory store: write-back with shared BLOBs, constants,
// round trips through the store, caching strategies, write failures, the fully-cached notice, invalidation
// and a write-back that waits for a running store read.
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheLevel2.h"

#include "../OzmDataBlock/OzmDataBlockTestSupport.h"
#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "0_BasicTypes/OzmQBX/OzmChunkSerializer.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheLevel1.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheStandIn.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "3_Collections/OzmBLOB.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// Chunks by layer and index, each with its bytes and hash.
class MemoryStore_c : public OzmVolumeDataStore_c
{
public:
  int64_t GetStoredChunkCount(const OzmVolumeDataLayer_c *pLayer) const override
  {
    const std::lock_guard<std::mutex> o(m_oMutex);
    int64_t n = 0;
    for (const auto &r : mChunks)
      n += std::get<0>(r.first) == pLayer->GetIndex();
    return n;
  }
  bool ReadChunk(const OzmVolumeDataChunk_c &rChunk, OzmBLOB_c &rData) override
  {
    if (isBlockReads) {
      isReadWaiting = true;
      while (isBlockReads)
        std::this_thread::yield();
    }
    const std::lock_guard<std::mutex> o(m_oMutex);
    const auto it = mChunks.find(KeyOf(rChunk));
    if (it == mChunks.end() || isFailReads) return false;
    if (it->second.first.empty())
      rData.Clear();
    else
      rData.Assign(OzmBLOB_c("MemoryStore_c", it->second.first.data(), (int64_t)it->second.first.size()));
    return true;
  }
  bool WriteChunk(const OzmVolumeDataChunk_c &rChunk, const OzmBLOB_c &rData, uint64_t uHash) override
  {
    const std::lock_guard<std::mutex> o(m_oMutex);
    ++nWrites;
    if (isFailWrites) return false;
    if (uHash == 0) {
      mChunks.erase(KeyOf(rChunk));
      return true;
    }
    const auto *p = rData.GetSize() > 0 ? static_cast<const uint8_t *>(rData.GetBuffer()) : nullptr;
    mChunks[KeyOf(rChunk)] = {p ? std::vector<uint8_t>(p, p + rData.GetSize()) : std::vector<uint8_t>(),
                              uHash};
    return true;
  }
  int64_t GetChunkByteSize(const OzmVolumeDataChunk_c &rChunk) override
  {
    const std::lock_guard<std::mutex> o(m_oMutex);
    const auto it = mChunks.find(KeyOf(rChunk));
    return it == mChunks.end() ? 0 : (int64_t)it->second.first.size();
  }
  uint64_t GetChunkDataHash(const OzmVolumeDataChunk_c &rChunk) override
  {
    const std::lock_guard<std::mutex> o(m_oMutex);
    const auto it = mChunks.find(KeyOf(rChunk));
    return it == mChunks.end() ? 0 : it->second.second;
  }
  bool CommitPendingChanges() override
  {
    ++nCommits;
    return true;
  }

  static std::tuple<int32_t, int64_t> KeyOf(const OzmVolumeDataChunk_c &r)
  {
    return {r.nLayerIndex, r.nChunkIndex};
  }

  mutable std::mutex m_oMutex;
  std::map<std::tuple<int32_t, int64_t>, std::pair<std::vector<uint8_t>, uint64_t>> mChunks;
  int32_t nWrites = 0, nCommits = 0;
  bool isFailWrites = false, isFailReads = false;
  std::atomic<bool> isBlockReads{false}, isReadWaiting{false};
};

class TestLevel2Cache_c : public OzmVolumeDataLevel2Cache_c
{
public:
  int32_t GetCachingStrategy(const OzmVolumeDataLayer_c *pLayer) const override
  {
    return eStrategy >= 0 ? eStrategy : OzmVolumeDataLevel2Cache_c::GetCachingStrategy(pLayer);
  }
  void Notify(const OzmVolumeDataLayout_c *, Notice_e e) override { ++anNotices[e]; }

  int32_t eStrategy = -1;
  std::atomic<int32_t> anNotices[3] = {};
};

class OzmVolumeDataCacheLevel2Test : public ::testing::Test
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
    static int64_t s_nStoreID = 76000;
    o.gStoreID = OzmFullObjID_g(-1, ++s_nStoreID);
    o.anDimensionSize[0] = o.anDimensionSize[1] = o.anDimensionSize[2] = 56;
    o.nNegativeMargin = o.nPositiveMargin = 2;
    o.pChannels = &lcChannels;
    pLayout = OzmVolumeDataLayout_c::Create(o);
    ASSERT_TRUE(pLayout->BuildLODLayers(OzmDimensionGroup_e::Dimensions_012, 8, 2));
    pLOD0 = pLayout->FindLayer(OzmDimensionGroup_e::Dimensions_012, 0);
    ASSERT_NE(pLOD0, nullptr);
    pLayout->SetStoreInfo(eOzmCompressionMethodZip, 0, &oStore, false);
    pLevel1 = std::make_unique<OzmVolumeDataLevel1Cache_c>(0, &oManager);
    pLevel2 = std::make_unique<TestLevel2Cache_c>();
  }
  void TearDown() override
  {
    pLevel1.reset();
    pLevel2.reset();
    pLayout->SetStoreInfo(eOzmCompressionMethodNone, 0, nullptr, false);
    KavraModule_c::Stop();
  }

  OzmVolumeDataChunk_c Chunk(int32_t x, int32_t y, int32_t z, const OzmVolumeDataLayer_c *pLayer = nullptr)
  {
    if (!pLayer) pLayer = pLOD0;
    const int32_t an[6] = {x, y, z, 0, 0, 0};
    return OzmVolumeDataChunk_c(pLayer, pLayer->ChunkPositionToIndex(an));
  }
  // A level-1 item with a ramp scaled by rScale (0: constant rConstant).
  OzmLevel1CacheItem_c *Filled(const OzmVolumeDataChunk_c &rChunk, float rScale, float rConstant = 0)
  {
    OzmLevel1CacheItem_c *p = pLevel1->FindItem(rChunk, true);
    if (rScale == 0) {
      p->SetConstant(rConstant);
      return p;
    }
    auto *pBlock = static_cast<OzmDataBlock_c *>(p->GetDataBlockForWrite());
    float *s = pBlock->GetWriteBufferR32();
    const int64_t n = pBlock->GetAllocatedByteSize() / 4;
    for (int64_t i = 0; i < n; ++i)
      s[i] = rScale * (float)(i % 97) / 97.0f;
    return p;
  }
  void WriteBack(OzmLevel1CacheItem_c *p, bool isForce)
  {
    OzmScopedLock o(pLevel2->_cCacheLockingMutex, __FILE__, __LINE__);
    pLevel2->WriteBack(p, isForce);
  }

  MemoryStore_c oStore;
  OzmBulkDataManager_c oManager;
  std::unique_ptr<OzmVolumeDataLevel1Cache_c> pLevel1;
  std::unique_ptr<TestLevel2Cache_c> pLevel2;
  OzmVolumeDataLayout_c *pLayout = nullptr;
  OzmVolumeDataLayer_c *pLOD0 = nullptr;
};

// Equal contents share one BLOB; the level-1 items become clean; the level-2 hash is the level-1 hash.
TEST_F(OzmVolumeDataCacheLevel2Test, EqualContentsShareOneBLOB)
{
  OzmLevel1CacheItem_c *a = Filled(Chunk(1, 1, 1), 1), *b = pLevel1->FindItem(Chunk(2, 2, 2), true);
  b->CopyFrom(a);
  ASSERT_EQ(a->GetDataHash(), b->GetDataHash());
  WriteBack(a, false);
  WriteBack(b, false);
  EXPECT_EQ(a->eState, eOzmLevel1Clean);
  EXPECT_EQ(pLevel2->GetRecordCount(), 1);
  OzmLevel2CacheItem_c *i = pLevel2->FindItem(Chunk(1, 1, 1), false);
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->eState, eOzmLevel2Unsaved);
  EXPECT_EQ(i->GetDataHash(), a->GetDataHash());
  EXPECT_EQ(oStore.nWrites, 0) << "no force";
  uint64_t h = 0;
  EXPECT_TRUE(pLevel2->LookupChunkHash(Chunk(2, 2, 2), &h));
  EXPECT_EQ(h, b->GetDataHash());
  OzmLevel1CacheItem_c *c = Filled(Chunk(3, 2, 2), 0.5f);
  WriteBack(c, false);
  EXPECT_EQ(pLevel2->GetRecordCount(), 2);
}

// A BLOB and a constant go to the store and come back into a fresh cache with the same hashes and data.
TEST_F(OzmVolumeDataCacheLevel2Test, StoreRoundTrip)
{
  OzmLevel1CacheItem_c *a = Filled(Chunk(0, 0, 0), 1), *k = Filled(Chunk(1, 1, 1), 0, 0.25f);
  WriteBack(a, true);
  WriteBack(k, true);
  EXPECT_EQ(oStore.mChunks.size(), 2u);
  EXPECT_EQ(oStore.GetChunkDataHash(Chunk(1, 1, 1)), OzmVolumeDataHash_OfConstant(0.25f));
  EXPECT_EQ(oStore.GetChunkByteSize(Chunk(1, 1, 1)), 0) << "a constant is an empty BLOB";
  EXPECT_EQ(pLevel2->FindItem(Chunk(0, 0, 0), false)->eState, eOzmLevel2Saved);

  TestLevel2Cache_c oFresh;
  OzmScopedLock o(oFresh._cCacheLockingMutex, __FILE__, __LINE__);
  oFresh.ReadFromStore(Chunk(0, 0, 0));
  oFresh.ReadFromStore(Chunk(1, 1, 1));
  OzmLevel2CacheItem_c *i = oFresh.FindItem(Chunk(0, 0, 0), false),
                       *c = oFresh.FindItem(Chunk(1, 1, 1), false);
  ASSERT_TRUE(i && c);
  EXPECT_EQ(i->eState, eOzmLevel2Saved);
  EXPECT_EQ(i->GetDataHash(), a->GetDataHash());
  EXPECT_TRUE(c->isConstant);
  EXPECT_EQ(c->rConstantValue, 0.25f);
  OzmChunkCodingSettings_s oSettings;
  std::unique_ptr<OzmDataBlock_c> pBack =
      OzmChunkSerializer_c::DeSerialize(*i->GetBLOB(), 3, eOzmCompressionZip, true, oSettings);
  ASSERT_NE(pBack, nullptr);
  auto *pOriginal = static_cast<OzmDataBlock_c *>(a->GetDataBlock());
  EXPECT_EQ(pBack->GetReadBufferR32()[77], pOriginal->GetReadBufferR32()[77]);
  EXPECT_EQ(oFresh.anNotices[OzmVolumeDataLevel2Cache_c::eNoticeReadFailed], 0);
  EXPECT_EQ(oFresh.GetChunkDataSize(Chunk(3, 3, 3), 3), 0x200000);
  EXPECT_TRUE(oFresh.CanCacheChunk(Chunk(0, 0, 0)));
  EXPECT_FALSE(oFresh.CanCacheChunk(Chunk(3, 3, 3)));
}

// Strategy 1 keeps BLOBs in memory only: no store writes, and a flush leaves the items unsaved.
TEST_F(OzmVolumeDataCacheLevel2Test, MemoryOnlyStrategyNeverWrites)
{
  pLevel2->eStrategy = 1;
  WriteBack(Filled(Chunk(0, 0, 0), 1), true);
  {
    OzmScopedLock o(pLevel2->_cCacheLockingMutex, __FILE__, __LINE__);
    pLevel2->FlushLayout(pLayout, false);
  }
  EXPECT_EQ(oStore.nWrites, 0);
  EXPECT_EQ(pLevel2->FindItem(Chunk(0, 0, 0), false)->eState, eOzmLevel2Unsaved);
  EXPECT_EQ(oStore.nCommits, 1);
  pLevel2->eStrategy = 0;
  pLevel2->ApplyCachingStrategy(pLOD0);
  EXPECT_EQ(pLevel2->FindItem(Chunk(0, 0, 0), false), nullptr);
}

// A failed store write reports the failure and keeps the unsaved BLOB through eviction; once the store
// works again a flush writes it and eviction may drop it.
TEST_F(OzmVolumeDataCacheLevel2Test, FailedWriteKeepsTheOnlyCopy)
{
  oStore.isFailWrites = true;
  WriteBack(Filled(Chunk(0, 0, 0), 1), true);
  EXPECT_EQ(pLevel2->anNotices[OzmVolumeDataLevel2Cache_c::eNoticeWriteFailed], 1);
  pLevel2->TrimMemory(0, 0, 0);
  OzmLevel2CacheItem_c *i = pLevel2->FindItem(Chunk(0, 0, 0), false);
  ASSERT_NE(i, nullptr);
  EXPECT_NE(i->GetBLOB(), nullptr);
  EXPECT_EQ(i->eState, eOzmLevel2Unsaved);
  oStore.isFailWrites = false;
  {
    OzmScopedLock o(pLevel2->_cCacheLockingMutex, __FILE__, __LINE__);
    pLevel2->FlushLayout(pLayout, false);
  }
  EXPECT_EQ(i->eState, eOzmLevel2Saved);
  pLevel2->TrimMemory(0, 0, 0);
  EXPECT_EQ(pLevel2->FindItem(Chunk(0, 0, 0), false), nullptr) << "evicted once saved";
  EXPECT_EQ(pLevel2->GetRecordCount(), 0);
}

// Writing the last missing chunk of a layer sends the fully-cached notice once; a sealed layout writes
// nothing.
TEST_F(OzmVolumeDataCacheLevel2Test, LastChunkOfALayerNoticesOnce)
{
  const OzmVolumeDataLayer_c *pTop = pLOD0;
  while (pTop->GetCoarser())
    pTop = pTop->GetCoarser();
  const int64_t n = pTop->nTotalChunkCount;
  ASSERT_LE(n, 8);
  for (int64_t c = 0; c < n; ++c)
    WriteBack(Filled(OzmVolumeDataChunk_c(pTop, c), 0, (float)c), true);
  EXPECT_EQ(pLevel2->anNotices[OzmVolumeDataLevel2Cache_c::eNoticeLayerFullyCached], 1);
  WriteBack(Filled(OzmVolumeDataChunk_c(pTop, 0), 0, 7.0f), true);
  EXPECT_EQ(pLevel2->anNotices[OzmVolumeDataLevel2Cache_c::eNoticeLayerFullyCached], 1);

  pLayout->SetStoreInfo(eOzmCompressionMethodZip, 0, &oStore, true);
  const int32_t nWrites = oStore.nWrites;
  WriteBack(Filled(Chunk(0, 0, 0), 1), true);
  EXPECT_EQ(oStore.nWrites, nWrites);
  EXPECT_EQ(pLevel2->FindItem(Chunk(0, 0, 0), false)->eState, eOzmLevel2Unsaved);
}

// A region invalidation drops the overlapping items except those already holding the new contents, and
// marks the store's chunks with the hash; a store change re-derives the states from the store's hashes.
TEST_F(OzmVolumeDataCacheLevel2Test, InvalidationAndStoreChange)
{
  WriteBack(Filled(Chunk(0, 0, 0), 0, 1.0f), true);
  WriteBack(Filled(Chunk(2, 2, 2), 0, 2.0f), true);
  const int32_t anMin[6] = {0, 0, 0, 0, 0, 0}, anMax[6] = {4, 4, 4, 1, 1, 1};
  pLevel2->InvalidateRegion(pLayout, anMin, anMax, OzmVolumeDataHash_OfConstant(5.0f));
  EXPECT_EQ(pLevel2->FindItem(Chunk(0, 0, 0), false), nullptr);
  EXPECT_NE(pLevel2->FindItem(Chunk(2, 2, 2), false), nullptr);
  EXPECT_EQ(oStore.GetChunkDataHash(Chunk(0, 0, 0)), OzmVolumeDataHash_OfConstant(5.0f));

  OzmLevel2CacheItem_c *i = pLevel2->FindItem(Chunk(2, 2, 2), false);
  ASSERT_EQ(i->eState, eOzmLevel2Saved);
  oStore.mChunks.clear();
  pLevel2->StoreChanged(pLayout);
  EXPECT_EQ(i->eState, eOzmLevel2Unsaved);
  EXPECT_FALSE(pLevel2->HasChunk(Chunk(3, 3, 3)));
  EXPECT_TRUE(pLevel2->HasChunk(Chunk(2, 2, 2))) << "written on the way";
  EXPECT_EQ(i->eState, eOzmLevel2Saved);
}

// While a store read of an item runs (lock released, item busy), a write-back of the same chunk waits
// for it and then replaces the contents.
TEST_F(OzmVolumeDataCacheLevel2Test, WriteBackWaitsForARunningRead)
{
  WriteBack(Filled(Chunk(0, 0, 0), 1), true);
  TestLevel2Cache_c oOther;
  oStore.isBlockReads = true;
  std::thread oReader([&] {
    OzmScopedLock o(oOther._cCacheLockingMutex, __FILE__, __LINE__);
    oOther.ReadFromStore(Chunk(0, 0, 0));
  });
  while (!oStore.isReadWaiting)
    std::this_thread::yield();
  OzmLevel1CacheItem_c *b = Filled(Chunk(0, 0, 0), 0.5f);
  b->eState = eOzmLevel1Changed;
  std::thread oWriter([&] {
    OzmScopedLock o(oOther._cCacheLockingMutex, __FILE__, __LINE__);
    oOther.WriteBack(b, false);
  });
  oStore.isBlockReads = false;
  oReader.join();
  oWriter.join();
  OzmLevel2CacheItem_c *i = oOther.FindItem(Chunk(0, 0, 0), false);
  ASSERT_NE(i, nullptr);
  EXPECT_FALSE(i->isBusy);
  EXPECT_EQ(i->nPinCount, 0);
  // Either order of arrival ends with the written contents, since the write-back waits out the read.
  EXPECT_EQ(i->GetDataHash(), b->GetDataHash());
}

// A level-1 eviction writes changed data back into level 2 before dropping it; the serializer of the
// processing context then reuses the level-2 copy; clean data is not written again.
TEST_F(OzmVolumeDataCacheLevel2Test, Level1EvictionWritesBack)
{
  pLevel1->pLevel2 = pLevel2.get();
  OzmLevel1CacheItem_c *a = Filled(Chunk(1, 1, 1), 1);
  const uint64_t uHash = a->GetDataHash();
  pLevel1->TrimMemory(0, 0, 0);
  EXPECT_EQ(a->eState, eOzmLevel1NeedsData);
  OzmLevel2CacheItem_c *i = pLevel2->FindItem(Chunk(1, 1, 1), false);
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->GetDataHash(), uHash);
  EXPECT_EQ(i->eState, eOzmLevel2Unsaved);

  OzmLevel1CacheItem_c *b = Filled(Chunk(2, 2, 2), 1);
  {
    OzmScopedLock o(pLevel2->_cCacheLockingMutex, __FILE__, __LINE__);
    pLevel2->WriteBack(b, false);
  }
  ASSERT_EQ(b->eState, eOzmLevel1Clean);
  OzmVolumeDataLevel1Cache_c::ProcessingContext_c oContext(pLevel1.get(), nullptr);
  OzmBLOB_c oData, oHash;
  ASSERT_TRUE(oContext.SerializeItem(b, oData, oHash));
  const OzmBLOB_c *pKept = pLevel2->FindItem(Chunk(2, 2, 2), false)->GetBLOB();
  EXPECT_EQ(oData.GetData(), pKept->GetData()) << "shares the level-2 bytes";
  OzmBulkDataItem_c *pRecord = pLevel2->FindItem(Chunk(2, 2, 2), false)->pRecord;
  pLevel1->TrimMemory(0, 0, 0);
  EXPECT_EQ(pLevel2->FindItem(Chunk(2, 2, 2), false)->pRecord, pRecord) << "clean data is not written again";
  EXPECT_EQ(pLevel2->FindItem(Chunk(2, 2, 2), false)->eState, eOzmLevel2Unsaved);
}

// Strategies outside 0 to 2 are fatal.
TEST_F(OzmVolumeDataCacheLevel2Test, UnknownStrategyIsFatal)
{
  pLevel2->eStrategy = 5;
  EXPECT_NE(OzmDataBlockTest::FatalText([&] {
              pLevel2->ApplyCachingStrategy(pLOD0);
            }).find("Unknown caching strategy"),
            std::string::npos);
}

} // namespace
