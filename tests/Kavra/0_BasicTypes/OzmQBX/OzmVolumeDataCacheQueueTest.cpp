// The volume data cache's request machinery end to end: routing to the unit that owns a chunk (writes
// invalidate the other units), the queue order by sequence number, producers made through the layout's
// request factory, level-2 transfers from the store, prefetches, dropped and cancelled producers, and the
// cache threads running it all (commands, LockAll parking them, the wake on a new request).
#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheLevel1.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheLevel2.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheStandIn.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunkSet.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "0_BasicTypes/OzmRequestSequenceNumber.h"
#include "2_OzmVFS/OzmVFSCacheThread.h"
#include "3_Collections/OzmBLOB.h"
#include "4_ObjectModel/OzmJobIDList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

namespace {

using Format = Ozm::KavraLib::DataBlock::Format;

class MemoryStore_c : public OzmVolumeDataStore_c
{
public:
  int64_t GetStoredChunkCount(const OzmVolumeDataLayer_c *) const override
  {
    const std::lock_guard<std::mutex> o(m_oMutex);
    return (int64_t)mChunks.size();
  }
  bool ReadChunk(const OzmVolumeDataChunk_c &r, OzmBLOB_c &rData) override
  {
    const std::lock_guard<std::mutex> o(m_oMutex);
    const auto it = mChunks.find(r.nChunkIndex * 1024 + r.nLayerIndex);
    if (it == mChunks.end()) return false;
    if (it->second.first.empty())
      rData.Clear();
    else
      rData.Assign(OzmBLOB_c("MemoryStore_c", it->second.first.data(), (int64_t)it->second.first.size()));
    return true;
  }
  bool WriteChunk(const OzmVolumeDataChunk_c &r, const OzmBLOB_c &rData, uint64_t uHash) override
  {
    const std::lock_guard<std::mutex> o(m_oMutex);
    const auto *p = rData.GetSize() > 0 ? static_cast<const uint8_t *>(rData.GetBuffer()) : nullptr;
    mChunks[r.nChunkIndex * 1024 + r.nLayerIndex] = {
        p ? std::vector<uint8_t>(p, p + rData.GetSize()) : std::vector<uint8_t>(), uHash};
    return true;
  }
  uint64_t GetChunkDataHash(const OzmVolumeDataChunk_c &r) override
  {
    const std::lock_guard<std::mutex> o(m_oMutex);
    const auto it = mChunks.find(r.nChunkIndex * 1024 + r.nLayerIndex);
    return it == mChunks.end() ? 0 : it->second.second;
  }
  mutable std::mutex m_oMutex;
  std::map<int64_t, std::pair<std::vector<uint8_t>, uint64_t>> mChunks;
};

class FixedUnit_c : public OzmVolumeDataProcessorAssignment_c
{
public:
  explicit FixedUnit_c(int32_t n) : nUnit(n) {}
  int32_t GetProcessingUnit(const OzmVolumeDataChunk_c &) const override { return nUnit; }
  int32_t nUnit;
};

// What the requests saw, shared by the test and the cache thread.
struct Log_s
{
  std::mutex oMutex;
  std::condition_variable oChanged;
  std::vector<int64_t> lnProduced; // chunk indices written by producers
  std::vector<float> lrRead;       // first sample of every read item
  std::vector<int32_t> lnRunOrder; // tags of ordinary requests in run order
  int32_t nCancelled = 0;
  int32_t nBegin = 0;

  void Add(std::vector<float> &l, float r)
  {
    {
      const std::lock_guard<std::mutex> o(oMutex);
      l.push_back(r);
    }
    oChanged.notify_all();
  }
  // Waits until n reads were seen; false after a generous guard time (a hang, not a speed check).
  bool WaitForReads(size_t n)
  {
    std::unique_lock<std::mutex> o(oMutex);
    return oChanged.wait_for(o, std::chrono::seconds(60), [&] { return lrRead.size() >= n; });
  }
};

// Fills every written chunk with its chunk index (or, with isLazy, leaves it alone; with isCancelling,
// cancels itself).
class ProduceRequest_c : public OzmVolumeDataRequest_c
{
public:
  ProduceRequest_c(Log_s *p, bool isLazyArg, bool isCancellingArg)
      : pLog(p), isLazy(isLazyArg), isCancelling(isCancellingArg)
  {}
  void Process(OzmVolumeDataCacheItem_c **ppWrite, int32_t nWrite, OzmVolumeDataCacheItem_c **, int32_t,
               OzmVolumeDataProcessingContext_c *pContext) override
  {
    if (isCancelling) {
      pContext->CancelRequest();
      return;
    }
    for (int32_t i = 0; i < nWrite && !isLazy; ++i) {
      auto *pItem = static_cast<OzmLevel1CacheItem_c *>(ppWrite[i]);
      auto *pBlock = static_cast<OzmDataBlock_c *>(pItem->GetDataBlockForWrite());
      float *p = pBlock->GetWriteBufferR32();
      const int64_t n = pBlock->GetAllocatedByteSize() / 4;
      for (int64_t j = 0; j < n; ++j)
        p[j] = (float)pItem->cChunk.nChunkIndex + 0.25f;
      const std::lock_guard<std::mutex> o(pLog->oMutex);
      pLog->lnProduced.push_back(pItem->cChunk.nChunkIndex);
    }
  }
  void Cancel() override
  {
    const std::lock_guard<std::mutex> o(pLog->oMutex);
    ++pLog->nCancelled;
  }
  Log_s *pLog;
  bool isLazy, isCancelling;
};

class Factory_c : public OzmVolumeDataRequestFactory_c
{
public:
  explicit Factory_c(Log_s *p) : pLog(p) {}
  std::unique_ptr<OzmVolumeDataRequest_c> CreateRequest(const OzmPendingChunkList_t &,
                                                        OzmPendingChunkList_t &, int32_t) override
  {
    return std::make_unique<ProduceRequest_c>(pLog, isLazy, isCancelling);
  }
  void BeginProcessingUnit(int32_t) override
  {
    const std::lock_guard<std::mutex> o(pLog->oMutex);
    ++pLog->nBegin;
  }
  Log_s *pLog;
  bool isLazy = false, isCancelling = false;
};

// Reads its inputs' first samples (constant items give their value); with nTag, records its run.
class ReadRequest_c : public OzmVolumeDataRequest_c
{
public:
  explicit ReadRequest_c(Log_s *p, int32_t nTagArg = -1) : pLog(p), nTag(nTagArg) {}
  void Process(OzmVolumeDataCacheItem_c **ppWrite, int32_t nWrite, OzmVolumeDataCacheItem_c **ppRead,
               int32_t nRead, OzmVolumeDataProcessingContext_c *) override
  {
    for (int32_t i = 0; i < nWrite; ++i)
      ppWrite[i]->SetConstant(1.0);
    if (nTag >= 0) {
      const std::lock_guard<std::mutex> o(pLog->oMutex);
      pLog->lnRunOrder.push_back(nTag);
    }
    for (int32_t i = 0; i < nRead; ++i) {
      float r = (float)ppRead[i]->GetConstantValue();
      if (!ppRead[i]->IsConstant())
        r = static_cast<OzmDataBlock_c *>(ppRead[i]->GetDataBlock())->GetReadBufferR32()[0];
      pLog->Add(pLog->lrRead, r);
    }
  }
  void Cancel() override
  {
    const std::lock_guard<std::mutex> o(pLog->oMutex);
    ++pLog->nCancelled;
  }
  Log_s *pLog;
  int32_t nTag;
};

class OzmVolumeDataCacheQueueTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    KavraModule_c::Start(0, "user", "group");
    OzmVolumeDataChannelDescriptorList_t lcChannels;
    OzmVolumeDataChannelDescriptor_c *p = lcChannels.AddNew();
    p->eFormat = OZMVOXELFORMAT_R32;
    p->cName = "A";
    p->cValueRange = {0, 100};
    OzmVolumeDataLayout_c::Setup_s o;
    static int64_t s_nStoreID = 78000;
    o.gStoreID = OzmFullObjID_g(-1, ++s_nStoreID);
    o.anDimensionSize[0] = o.anDimensionSize[1] = o.anDimensionSize[2] = 40;
    o.nNegativeMargin = o.nPositiveMargin = 2;
    o.pChannels = &lcChannels;
    pLayout = OzmVolumeDataLayout_c::Create(o);
    ASSERT_TRUE(pLayout->BuildLODLayers(OzmDimensionGroup_e::Dimensions_012, 8, 2));
    pLOD0 = pLayout->FindLayer(OzmDimensionGroup_e::Dimensions_012, 0);
    pLOD0->SetProduceStatus(eOzmQBXProduceStatusNormal, 1.0f);
    pLOD0->GetCoarser()->SetProduceStatus(eOzmQBXProduceStatusNormal, 1.0f);
    pCache = OzmVolumeDataCacheImpl_c::GetInstance();
  }
  void TearDown() override
  {
    pCache->RemoveLayout(pLayout, true);
    for (int32_t i = 0; i < 8; ++i) {
      EXPECT_EQ(pCache->GetLevel1Cache(i)->GetPendingRequestCount(), 0) << "unit " << i;
      EXPECT_TRUE(pCache->GetLevel1Cache(i)->GetQueueSnapshot().empty()) << "unit " << i;
    }
    pLayout->SetStoreInfo(eOzmCompressionMethodNone, 0, nullptr, false);
    KavraModule_c::Stop();
  }
  OzmVolumeDataChunk_c Chunk(int64_t n) const { return OzmVolumeDataChunk_c(pLOD0, n); }
  void UseFactory()
  {
    auto p = std::make_unique<Factory_c>(&oLog);
    pFactory = p.get();
    pLayout->SetRequestFactories(std::move(p), nullptr, nullptr);
  }
  // Runs unit steps as a cache thread would, until one does nothing.
  int32_t RunSteps(int32_t nUnit)
  {
    int32_t n = 0;
    while (n < 100 && pCache->RunUnitStep(nUnit))
      ++n;
    return n;
  }

  OzmVolumeDataCacheImpl_c *pCache = nullptr;
  OzmVolumeDataLayout_c *pLayout = nullptr;
  OzmVolumeDataLayer_c *pLOD0 = nullptr;
  Factory_c *pFactory = nullptr;
  Log_s oLog;
};

// A write goes to the owning unit with the write flags and is invalidated on every other unit; a read
// queues on the owner only; a request without any chunk queues nothing and its job ends.
TEST_F(OzmVolumeDataCacheQueueTest, RoutingByOwningUnit)
{
  pLayout->SetProcessorAssignment(std::make_unique<FixedUnit_c>(3));
  pCache->RequestWrite(Chunk(7), std::make_unique<ReadRequest_c>(&oLog), false, 0);
  pCache->RequestRead(Chunk(7), std::make_unique<ReadRequest_c>(&oLog), 0);
  for (int32_t i = 0; i < 8; ++i) {
    OzmVolumeDataLevel1Cache_c *p = pCache->GetLevel1Cache(i);
    const auto l = p->GetQueueSnapshot();
    if (i == 3) {
      ASSERT_EQ(l.size(), 2u);
      EXPECT_EQ(l[0].second, 0x41u);
      EXPECT_EQ(l[1].second, 0u);
      EXPECT_LT(l[0].first, l[1].first);
      EXPECT_EQ(p->GetPendingRequestCount(), 2);
      // Nothing produces them (no factory, another thread's layout): the read chunk and the written
      // chunk's coarser LOD wait in the dependency queue.
      EXPECT_EQ(p->GetDependencyQueueCount(), 2);
      EXPECT_TRUE(p->CheckConsistency());
    } else {
      ASSERT_EQ(l.size(), 1u) << "unit " << i;
      EXPECT_EQ(l[0].second, 0x140u);
      EXPECT_EQ(p->GetPendingRequestCount(), 0) << "invalidations carry no request object";
    }
  }
  const int64_t nJob = OzmJobIDList_c::GetGlobal()->CreateJob(true, 1);
  pCache->RequestRead(OzmPendingChunkList_t("none"), std::make_unique<ReadRequest_c>(&oLog), nJob);
  EXPECT_EQ(pCache->GetLevel1Cache(3)->GetQueueSnapshot().size(), 2u);
  EXPECT_EQ(OzmJobIDList_c::GetGlobal()->GetState(nJob), 3);
}

// Records queue by sequence number (equal numbers in arrival order); a step runs at most one ordinary
// request and only of the oldest number.
TEST_F(OzmVolumeDataCacheQueueTest, QueueOrderAndOneOrdinaryRequestPerStep)
{
  OzmVolumeDataLevel1Cache_c *p = pCache->GetLevel1Cache(1);
  const OzmPendingChunkList_t lcNone("none");
  const std::pair<int32_t, uint64_t> aRequests[] = {{0, 4}, {1, 6}, {2, 4}};
  for (const auto &r : aRequests) {
    OzmPendingChunkList_t lcWrite("write");
    lcWrite.Append(Chunk(r.first));
    p->RequestInternal(lcWrite, lcNone, std::make_unique<ReadRequest_c>(&oLog, r.first), 0, nullptr, 0,
                       r.second);
  }
  const auto l = p->GetQueueSnapshot();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].first, 4u);
  EXPECT_EQ(l[1].first, 4u);
  EXPECT_EQ(l[2].first, 6u);
  EXPECT_EQ(RunSteps(1), 3);
  EXPECT_EQ(oLog.lnRunOrder, (std::vector<int32_t>{0, 2, 1}));
  EXPECT_EQ(p->FindItem(Chunk(1), false)->eState, eOzmLevel1Changed);
}

// A read of a chunk nobody has: the layout's factory makes its producer (a dependency writer), which
// runs first; the reader then sees the produced samples. Both records are gone afterwards.
TEST_F(OzmVolumeDataCacheQueueTest, ProducedThroughTheRequestFactory)
{
  UseFactory();
  pCache->RequestRead(Chunk(12), std::make_unique<ReadRequest_c>(&oLog), 0);
  OzmVolumeDataLevel1Cache_c *p = pCache->GetLevel1Cache(0);
  const auto l = p->GetQueueSnapshot();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[1].second, 0x880u) << "a dependency writer made by the factory";
  EXPECT_EQ(p->FindItem(Chunk(12), false)->nPendingWrites, 1);
  EXPECT_EQ(RunSteps(0), 2);
  EXPECT_EQ(oLog.lnProduced, (std::vector<int64_t>{12}));
  ASSERT_EQ(oLog.lrRead.size(), 1u);
  EXPECT_EQ(oLog.lrRead[0], 12.25f);
  EXPECT_EQ(oLog.nBegin, 1);
  EXPECT_TRUE(p->GetQueueSnapshot().empty());
  EXPECT_EQ(p->FindItem(Chunk(12), false)->nPendingWrites, 0);
  EXPECT_TRUE(p->CheckConsistency());
}

// Producers that fail: one that leaves its output unwritten (a plug-in's mistake) is dropped with its
// reader, and no fatal error; one that cancels itself cancels its reader, and the job ends cancelled.
TEST_F(OzmVolumeDataCacheQueueTest, FailedProducersDropTheirReaders)
{
  UseFactory();
  for (const bool isLazy : {true, false}) {
    SCOPED_TRACE(isLazy ? "lazy" : "cancelling");
    oLog.nCancelled = 0;
    pFactory->isLazy = isLazy;
    pFactory->isCancelling = !isLazy;
    const int64_t nJob = OzmJobIDList_c::GetGlobal()->CreateJob(true, 1);
    pCache->RequestRead(Chunk(isLazy ? 20 : 21), std::make_unique<ReadRequest_c>(&oLog), nJob);
    RunSteps(0);
    EXPECT_TRUE(pCache->GetLevel1Cache(0)->GetQueueSnapshot().empty());
    EXPECT_TRUE(oLog.lrRead.empty());
    EXPECT_EQ(oLog.nCancelled, 2) << "the producer and its reader see Cancel";
    EXPECT_EQ(OzmJobIDList_c::GetGlobal()->GetState(nJob), 3);
  }
}

// Reads chunk A, then asks for chunk B instead and reads that when it is there.
class SwitchingRequest_c : public ReadRequest_c
{
public:
  SwitchingRequest_c(Log_s *p, OzmVolumeDataChunk_c cNext) : ReadRequest_c(p), cSecond(cNext) {}
  void Process(OzmVolumeDataCacheItem_c **ppWrite, int32_t nWrite, OzmVolumeDataCacheItem_c **ppRead,
               int32_t nRead, OzmVolumeDataProcessingContext_c *pContext) override
  {
    ReadRequest_c::Process(ppWrite, nWrite, ppRead, nRead, pContext);
    if (!isSwitched) pContext->ReRequest(this, cSecond);
    isSwitched = true;
  }
  OzmVolumeDataChunk_c cSecond;
  bool isSwitched = false;
};

// A running request that re-requests other inputs: they are registered and produced, the old ones let
// go of it, and it runs again with the new ones; nothing is left behind.
TEST_F(OzmVolumeDataCacheQueueTest, ReRequestRegistersTheNewInputs)
{
  UseFactory();
  pCache->RequestRead(Chunk(40), std::make_unique<SwitchingRequest_c>(&oLog, Chunk(41)), 0);
  RunSteps(0);
  EXPECT_EQ(oLog.lrRead, (std::vector<float>{40.25f, 41.25f}));
  OzmVolumeDataLevel1Cache_c *p = pCache->GetLevel1Cache(0);
  EXPECT_TRUE(p->GetQueueSnapshot().empty());
  EXPECT_TRUE(p->CheckConsistency());
  OzmScopedLock oItems(p->_cCacheItemMutex, __FILE__, __LINE__);
  for (int64_t n : {40, 41})
    EXPECT_TRUE(p->FindItem(Chunk(n), false)->lpcRequesters.empty()) << "chunk " << n;
}

// Level 2 round trip: a unit's changed chunk is flushed through the level-2 cache into the store; after
// the caches forget the layout, a read is served by a level-2 transfer from the store, sample-exact.
TEST_F(OzmVolumeDataCacheQueueTest, ReadBackThroughLevel2FromTheStore)
{
  MemoryStore_c oStore;
  pLayout->SetStoreInfo(eOzmCompressionMethodNone, 0, &oStore, false);
  OzmVolumeDataLevel1Cache_c *p = pCache->GetLevel1Cache(0);
  {
    OzmScopedLock oItems(p->_cCacheItemMutex, __FILE__, __LINE__);
    auto *pBlock = static_cast<OzmDataBlock_c *>(p->FindItem(Chunk(5), true)->GetDataBlockForWrite());
    pBlock->GetWriteBufferR32()[0] = 42.5f;
  }
  pCache->FlushLayout(pLayout, true);
  ASSERT_NE(oStore.GetChunkDataHash(Chunk(5)), 0u);
  ASSERT_EQ(p->FindItem(Chunk(5), false), nullptr);

  pCache->RequestRead(Chunk(5), std::make_unique<ReadRequest_c>(&oLog), 0);
  const auto l = p->GetQueueSnapshot();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[1].second, 0x280u) << "a level-2 transfer";
  EXPECT_EQ(RunSteps(0), 2);
  ASSERT_EQ(oLog.lrRead.size(), 1u);
  EXPECT_EQ(oLog.lrRead[0], 42.5f);
  EXPECT_EQ(p->FindItem(Chunk(5), false)->eState, eOzmLevel1Clean);
}

// Prefetch: nothing to do when the store has the chunk; otherwise counted on the unit until it ran (the
// chunk then reaches the store) or was cancelled.
TEST_F(OzmVolumeDataCacheQueueTest, PrefetchCountsUntilRunOrCancelled)
{
  MemoryStore_c oStore;
  pLayout->SetStoreInfo(eOzmCompressionMethodNone, 0, &oStore, false);
  EXPECT_FALSE(pCache->Prefetch(Chunk(3), 2));
  EXPECT_EQ(pLayout->AddPendingPrefetchCount(2, 0), 1);
  pCache->RemoveLayout(pLayout, true);
  EXPECT_EQ(pLayout->AddPendingPrefetchCount(2, 0), 0) << "cancelled with the layout";

  UseFactory();
  EXPECT_FALSE(pCache->Prefetch(Chunk(3), 2));
  RunSteps(2);
  EXPECT_EQ(pLayout->AddPendingPrefetchCount(2, 0), 0);
  EXPECT_NE(oStore.GetChunkDataHash(Chunk(3)), 0u);
  EXPECT_TRUE(pCache->Prefetch(Chunk(3), 2));
  EXPECT_TRUE(pCache->GetLevel1Cache(2)->GetQueueSnapshot().empty());
}

// With the cache threads running: a read is produced and delivered by unit 0's thread (woken by the
// request); while LockAll holds the caches nothing runs; an invalidation command reaches the unit's
// cache through its thread.
TEST_F(OzmVolumeDataCacheQueueTest, CacheThreadsRunRequestsAndCommands)
{
  UseFactory();
  Kavra_StartRuntime();
  pCache->RequestRead(Chunk(30), std::make_unique<ReadRequest_c>(&oLog), 0);
  ASSERT_TRUE(oLog.WaitForReads(1));
  EXPECT_EQ(oLog.lrRead[0], 30.25f);

  pCache->LockAll(__FILE__, __LINE__);
  pCache->RequestRead(Chunk(31), std::make_unique<ReadRequest_c>(&oLog), 0);
  {
    const std::lock_guard<std::mutex> o(oLog.oMutex);
    EXPECT_EQ(oLog.lrRead.size(), 1u) << "every unit cache is held: no step runs";
  }
  pCache->UnlockAll();
  ASSERT_TRUE(oLog.WaitForReads(2));
  EXPECT_EQ(oLog.lrRead[1], 31.25f);

  pCache->InvalidateLayout(pLayout);
  {
    OzmVolumeDataLevel1Cache_c *p = pCache->GetLevel1Cache(0);
    OzmScopedLock oItems(p->_cCacheItemMutex, __FILE__, __LINE__);
    ASSERT_NE(p->FindItem(Chunk(30), false), nullptr);
    EXPECT_EQ(p->FindItem(Chunk(30), false)->eState, eOzmLevel1NeedsData);
  }
  pCache->RemoveLayout(pLayout, true);
  Kavra_StopRuntime();
}

// Chunks of one layer with fixed priorities.
class ChunkSource_c : public OzmVolumeDataPriority_c
{
public:
  ChunkSource_c(const OzmVolumeDataLayer_c *p, std::vector<std::pair<int64_t, float>> l, bool isRequiredArg,
                bool isSecondaryArg)
      : pLayer(p), lEntries(std::move(l)), isMandatory(isRequiredArg), isMinMax(isSecondaryArg)
  {}
  float GetFirst(OzmPrioritizedVolumeDataChunk_c &rChunk, int32_t &nState) override
  {
    nAt = 0;
    return Fill(rChunk, nState);
  }
  float GetNext(OzmPrioritizedVolumeDataChunk_c &rChunk, int32_t &nState) override
  {
    ++nAt;
    return Fill(rChunk, nState);
  }
  float Fill(OzmPrioritizedVolumeDataChunk_c &rChunk, int32_t &nState)
  {
    nState = -1;
    if (nAt >= lEntries.size()) return 0;
    static_cast<OzmVolumeDataChunk_c &>(rChunk) = OzmVolumeDataChunk_c(pLayer, lEntries[nAt].first);
    return lEntries[nAt].second;
  }
  int32_t GetChangeCount() override { return 1; }
  bool IsRequired() override { return isMandatory; }
  bool GetSecondaryFlag() override { return isMinMax; }

  const OzmVolumeDataLayer_c *pLayer;
  std::vector<std::pair<int64_t, float>> lEntries;
  bool isMandatory, isMinMax;
  size_t nAt = 0;
};

// The chunk set never has zero slots, grows past its load limit and finds what it holds.
TEST(OzmVolumeDataChunkSetTest, SizesGrowthAndLookup)
{
  EXPECT_EQ(OzmHash_NextPrime(0), 2u);
  EXPECT_EQ(OzmHash_NextPrime(20), 23u);
  EXPECT_EQ(OzmHash_NextPrime(23), 23u);
  OzmVolumeDataChunkSet_c o(0);
  EXPECT_GE(o.GetCapacity(), 2) << "a set for no chunks still has slots";
  std::vector<OzmVolumeDataChunk_c> l;
  for (int64_t i = 0; i < 50; ++i) {
    OzmVolumeDataChunk_c c;
    c.nLayerIndex = 1;
    c.nChunkIndex = i * 7;
    o.Insert(c, (int32_t)i);
    l.push_back(c);
  }
  EXPECT_EQ(o.GetCount(), 50);
  EXPECT_GT(o.GetCapacity(), 50);
  for (int64_t i = 0; i < 50; ++i)
    EXPECT_EQ(o.Find(l[(size_t)i]), (int32_t)i);
  OzmVolumeDataChunk_c cMissing;
  cMissing.nLayerIndex = 1;
  cMissing.nChunkIndex = 3;
  EXPECT_EQ(o.Find(cMissing), -1);
}

// The main cache's prioritisation: missing chunks listed once in priority order (min/max flags merged),
// at most n beyond the mandatory ones (n = 0 included); the pass ends at the cutoff and at the first chunk
// over the budget; a resident chunk costs nothing new and its record is held for the pass.
TEST_F(OzmVolumeDataCacheQueueTest, PrioritizeChunks)
{
  OzmVolumeDataLevel1Cache_c *pMain = pCache->GetLevel1Cache(8);
  {
    OzmScopedLock oItems(pMain->_cCacheItemMutex, __FILE__, __LINE__);
    pMain->FindItem(Chunk(3), true)->GetDataBlockForWrite();
  }
  ChunkSource_c oA(pLOD0, {{1, 9}, {2, 8}, {3, 6}}, false, false), oB(pLOD0, {{1, 7}}, false, true),
      oC(pLOD0, {{4, 5}}, true, false);
  OzmVolumeDataPriorityRegistry_c oRegistry;
  for (ChunkSource_c *p : {&oA, &oB, &oC})
    oRegistry.Register(p);
  const int64_t nChunk = pMain->GetChunkDataSize(Chunk(1), -1);
  struct Case_s
  {
    int32_t n;
    float rCutoff;
    int64_t nBudget;
    std::vector<int64_t> lnExpected;
  };
  const Case_s aCases[] = {
      {5, 8, 1 << 30, {1}}, {5, 0, nChunk, {1}},        {1, 0, 1 << 30, {1, 4}},
      {0, 0, 1 << 30, {4}}, {5, 0, 1 << 30, {1, 2, 4}},
  };
  for (const Case_s &r : aCases) {
    SCOPED_TRACE(testing::Message() << "n " << r.n << " cutoff " << r.rCutoff << " budget " << r.nBudget);
    std::vector<OzmPrioritizedVolumeDataChunk_c> l;
    pMain->PrioritizeChunks(oRegistry, r.nBudget, r.n, r.rCutoff, l);
    std::vector<int64_t> ln;
    for (const auto &c : l)
      ln.push_back(c.nChunkIndex);
    EXPECT_EQ(ln, r.lnExpected);
    if (r.nBudget > nChunk && r.rCutoff < 7 && !ln.empty() && ln[0] == 1) {
      EXPECT_EQ(l[0].isSecondary, 1) << "flags merged";
    }
  }
  OzmScopedLock oItems(pMain->_cCacheItemMutex, __FILE__, __LINE__);
  OzmBulkDataItem_c *pRecord = pMain->FindItem(Chunk(3), false)->pRecord;
  ASSERT_NE(pRecord, nullptr);
  EXPECT_GE((uint32_t)pRecord->nKeep, 0x40000000u) << "held by the last full pass";
  for (ChunkSource_c *p : {&oA, &oB, &oC})
    oRegistry.Unregister(p);
  pMain->DeleteLayoutItems(pLayout->GetKey());
}

} // namespace
