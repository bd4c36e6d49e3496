// Level-1 cache items on a real layout: parent chains, shared records, copy on write, stamps, LOD writes,
// statistics, the temporary and combined views, the table walks and eviction.
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheLevel1.h"

#include "../OzmDataBlock/OzmDataBlockTestSupport.h"
#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "0_BasicTypes/OzmQBX/OzmChunkSerializer.h"
#include "0_BasicTypes/OzmQBX/OzmPendingVolumeDataRequest.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "3_Collections/OzmBLOB.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Format = Ozm::KavraLib::DataBlock::Format;
using OzmDataBlockTest::FatalText;

class OzmVolumeDataCacheLevel1Test : public ::testing::Test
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
    p->isUseNoValue = 1;
    p->rNoValue = -999;
    OzmVolumeDataLayout_c::Setup_s o;
    static int64_t s_nStoreID = 75000;
    o.gStoreID = OzmFullObjID_g(-1, ++s_nStoreID);
    o.anDimensionSize[0] = o.anDimensionSize[1] = o.anDimensionSize[2] = 56;
    o.nNegativeMargin = o.nPositiveMargin = 2;
    o.pChannels = &lcChannels;
    pLayout = OzmVolumeDataLayout_c::Create(o);
    ASSERT_TRUE(pLayout->BuildLODLayers(OzmDimensionGroup_e::Dimensions_012, 8, 2));
    pLOD0 = pLayout->FindLayer(OzmDimensionGroup_e::Dimensions_012, 0);
    ASSERT_NE(pLOD0, nullptr);
    ASSERT_NE(pLOD0->GetCoarser(), nullptr);
    pCache = std::make_unique<OzmVolumeDataLevel1Cache_c>(0, &oManager);
  }
  void TearDown() override
  {
    pCache.reset();
    KavraModule_c::Stop();
  }

  OzmLevel1CacheItem_c *Item(const OzmVolumeDataLayer_c *pLayer, int32_t x, int32_t y, int32_t z)
  {
    const int32_t an[6] = {x, y, z, 0, 0, 0};
    return pCache->FindItem(OzmVolumeDataChunk_c(pLayer, pLayer->ChunkPositionToIndex(an)), true);
  }
  static float *Samples(OzmLevel1CacheItem_c *p)
  {
    return static_cast<OzmDataBlock_c *>(p->GetDataBlock())->GetWriteBufferR32();
  }

  OzmBulkDataManager_c oManager;
  std::unique_ptr<OzmVolumeDataLevel1Cache_c> pCache;
  OzmVolumeDataLayout_c *pLayout = nullptr;
  OzmVolumeDataLayer_c *pLOD0 = nullptr;
};

// An item finds or makes its parent chain; the parent's child slot points back; the top layer's item has
// no parent, and items of layers of kind 3 start without data in state 0.
TEST_F(OzmVolumeDataCacheLevel1Test, ParentChainsAndChildSlots)
{
  OzmLevel1CacheItem_c *p = Item(pLOD0, 1, 0, 1);
  ASSERT_NE(p->pParent, nullptr);
  EXPECT_EQ(p->eState, eOzmLevel1NeedsData);
  OzmLevel1CacheItem_c *apChildren[8];
  EXPECT_EQ(p->pParent->GetChildItems(apChildren), 1);
  int32_t nSlot = 0;
  for (; nSlot < 8 && apChildren[nSlot] != p; ++nSlot) {
  }
  EXPECT_LT(nSlot, 8) << "the parent lists the child";
  EXPECT_EQ(pCache->FindItem(p->cChunk, false), p);
  OzmLevel1CacheItem_c *pTop = p;
  while (pTop->pParent)
    pTop = pTop->pParent;
  EXPECT_EQ(pTop->GetLayer()->GetCoarser(), nullptr);
  if (pTop->GetLayer()->GetKind() == eOzmVolumeDataLayerKindExtraLOD) {
    EXPECT_EQ(pTop->eState, eOzmLevel1NoData);
  }
  // A chunk without a neighbour in some direction has fewer than eight child chunks.
  OzmLevel1CacheItem_c *pEdgeParent = p->pParent;
  int32_t nChildChunks = 0;
  for (int32_t i = 0; i < 8; ++i)
    nChildChunks += pEdgeParent->GetChildChunk(i) != nullptr;
  EXPECT_GE(nChildChunks, 1);
  EXPECT_EQ(pEdgeParent->GetChildChunk(8), nullptr);
  EXPECT_EQ(pEdgeParent->GetChildChunk(-1), nullptr);
}

// Equal constants in equal shapes share one record; a write into a shared record copies, and the other
// item keeps the old samples. A write into an item without data gives zeros and state 2.
TEST_F(OzmVolumeDataCacheLevel1Test, ConstantsShareAndWritesCopyOnWrite)
{
  OzmLevel1CacheItem_c *a = Item(pLOD0, 1, 1, 1), *b = Item(pLOD0, 1, 1, 2);
  a->SetConstant(0.5);
  b->SetConstant(0.5);
  ASSERT_NE(a->pRecord, nullptr);
  EXPECT_EQ(a->pRecord, b->pRecord);
  EXPECT_TRUE(a->IsConstant());
  EXPECT_EQ(a->GetDataHash(), OzmVolumeDataHash_OfConstant(0.5f));
  const int32_t nRecords = pCache->GetRecordCount();

  float *pA =
      static_cast<float *>(static_cast<OzmDataBlock_c *>(a->GetDataBlockForWrite())->GetWriteBufferR32());
  EXPECT_NE(a->pRecord, b->pRecord);
  EXPECT_FALSE(a->IsConstant());
  EXPECT_EQ(a->eState, eOzmLevel1Changed);
  pA[0] = 0.25f;
  EXPECT_EQ(Samples(b)[0], 0.5f) << "the other item keeps the old samples";
  EXPECT_EQ(pCache->GetRecordCount(), nRecords + 1);

  OzmLevel1CacheItem_c *c = Item(pLOD0, 2, 2, 2);
  auto *pC = static_cast<OzmDataBlock_c *>(c->GetDataBlockForWrite());
  EXPECT_EQ(c->eState, eOzmLevel1Changed);
  const float *p = pC->GetReadBufferR32();
  for (int64_t i = 0; i < pC->GetSize64(0); ++i)
    ASSERT_EQ(p[i], 0.0f);
}

// Copying a constant makes a constant, with no block copied; copying data shares the source's record by
// its content hash; the adopted block counts as clean.
TEST_F(OzmVolumeDataCacheLevel1Test, CopyFromSharesByContentHash)
{
  OzmLevel1CacheItem_c *s = Item(pLOD0, 0, 0, 0), *t = Item(pLOD0, 1, 1, 1), *u = Item(pLOD0, 2, 1, 1);
  s->SetConstant(0.75);
  t->CopyFrom(s);
  EXPECT_TRUE(t->IsConstant());
  EXPECT_EQ(t->GetConstantValue(), 0.75);

  // Two interior chunks have one shape: the copy finds the source's record under its content hash.
  auto *pBlock = static_cast<OzmDataBlock_c *>(u->GetDataBlockForWrite());
  pBlock->GetWriteBufferR32()[0] = 0.125f;
  OzmLevel1CacheItem_c *v = Item(pLOD0, 1, 2, 1);
  ASSERT_EQ(OzmVolumeDataChunk_GetSaltedShapeHash(u->cChunk),
            OzmVolumeDataChunk_GetSaltedShapeHash(v->cChunk));
  v->CopyFrom(u);
  EXPECT_EQ(v->pRecord, u->pRecord);
  EXPECT_EQ(v->GetDataHash(), u->GetDataHash());
  EXPECT_EQ(v->eState, eOzmLevel1Changed);
  EXPECT_EQ(static_cast<OzmDataBlock_c *>(v->GetDataBlock())->GetReadBufferR32()[0], 0.125f);

  // Adopted data is identical to the level-2 copy.
  OzmLevel1CacheItem_c *w = Item(pLOD0, 2, 2, 1);
  w->AdoptDataBlock(OzmVolumeDataChunk_CreateDataBlock(w->cChunk, Format::FORMAT_R32, 1).release());
  EXPECT_EQ(w->eState, eOzmLevel1Clean);
  EXPECT_NE(w->pRecord, nullptr);
}

// After any write the item and each ancestor carry new, larger stamps and are no longer empty; items in
// states other than 2 and 3, and equal constants, leave the parent untouched.
TEST_F(OzmVolumeDataCacheLevel1Test, StampsAndLODWrites)
{
  OzmLevel1CacheItem_c *p = Item(pLOD0, 0, 0, 0);
  OzmLevel1CacheItem_c *pParent = p->pParent;
  EXPECT_TRUE(pParent->AreChildrenZero());
  const uint32_t uItem = p->GetTimestamp(), uParent = pParent->GetTimestamp();
  p->SetConstant(0.5);
  EXPECT_GT(p->GetTimestamp(), uItem);
  EXPECT_GT(pParent->GetTimestamp(), uParent);
  EXPECT_FALSE(pParent->AreChildrenZero());

  pParent->SetConstant(0.5);
  const uint32_t uBefore = pParent->GetTimestamp();
  p->WriteToLOD();
  EXPECT_EQ(pParent->GetTimestamp(), uBefore) << "equal constants";
  for (int32_t eState : {0, 1, 4, 5, 6}) {
    p->SetConstant(0.25);
    p->eState = eState;
    const uint32_t u = pParent->GetTimestamp();
    p->WriteToLOD();
    EXPECT_EQ(pParent->GetTimestamp(), u) << "state " << eState;
    EXPECT_TRUE(pParent->IsConstant());
  }
  p->SetConstant(0.25);
  const uint32_t uLast = pParent->GetTimestamp();
  p->WriteToLOD();
  EXPECT_FALSE(pParent->IsConstant()) << "the parent took the child's samples";
  EXPECT_EQ(pParent->eState, eOzmLevel1Changed);
  EXPECT_GT(pParent->GetTimestamp(), uLast);
  auto *pBlock = static_cast<OzmDataBlock_c *>(pParent->GetDataBlock());
  const int64_t n0 = pBlock->GetSize64(0) - 1, n1 = pBlock->GetSize64(1) - 1, n2 = pBlock->GetSize64(2) - 1;
  EXPECT_EQ(OzmDataBlockTest::At<float>(*pBlock, 0, 0, 0), 0.25f) << "under the child";
  EXPECT_EQ(OzmDataBlockTest::At<float>(*pBlock, n0, n1, n2), 0.5f) << "beyond the child";
}

// A written item pins its parent chain; flushing the parent runs the child's LOD write and releases the
// pins, so the parent's record can be evicted again.
TEST_F(OzmVolumeDataCacheLevel1Test, PinnedParentChainsFlushIntoTheParent)
{
  OzmLevel1CacheItem_c *p = Item(pLOD0, 0, 0, 0);
  OzmLevel1CacheItem_c *pParent = p->pParent;
  pParent->SetConstant(0.5);
  p->SetConstant(0.25);
  pCache->PinParents(p);
  EXPECT_TRUE(p->isHoldsParent);
  EXPECT_EQ(pParent->nPinCount, 1);
  pCache->PinParents(p);
  EXPECT_EQ(pParent->nPinCount, 1) << "held once";
  ASSERT_NE(pParent->pRecord, nullptr);
  EXPECT_EQ(pParent->pRecord->eState, OzmBulkDataManager_c::kStatePinned)
      << "the child's LOD write is pending";
  pParent->FlushChildrenToLOD();
  ASSERT_NE(pParent->pRecord, nullptr);
  EXPECT_NE(pParent->pRecord->eState, OzmBulkDataManager_c::kStatePinned);
  EXPECT_FALSE(p->isHoldsParent);
  EXPECT_EQ(pParent->nPinCount, 0);
  EXPECT_FALSE(pParent->IsConstant()) << "the child's samples arrived";
  EXPECT_EQ(OzmDataBlockTest::At<float>(*static_cast<OzmDataBlock_c *>(pParent->GetDataBlock()), 0, 0, 0),
            0.25f);
}

// The min/max hierarchy lives with the data record: items sharing a record share it, and a write that
// moves the item to a new record leaves it behind.
TEST_F(OzmVolumeDataCacheLevel1Test, HierarchyFollowsTheRecord)
{
  OzmLevel1CacheItem_c *a = Item(pLOD0, 1, 1, 1), *b = Item(pLOD0, 1, 1, 2);
  a->SetConstant(0.5);
  b->SetConstant(0.5);
  OzmMinMaxCubeBase_c *pCube = a->GetMinMaxHierarchy();
  ASSERT_NE(pCube, nullptr);
  EXPECT_EQ(b->GetMinMaxHierarchy(), pCube);
  a->GetDataBlockForWrite();
  EXPECT_NE(a->pRecord, b->pRecord);
  EXPECT_EQ(b->GetMinMaxHierarchy(), pCube) << "b keeps the record and its hierarchy";
  EXPECT_NE(a->GetMinMaxHierarchy(), nullptr);
}

// Statistics over a channel that uses NoValue: all-NoValue data reports (NoValue, NoValue).
TEST_F(OzmVolumeDataCacheLevel1Test, StatisticsWithNoValue)
{
  OzmLevel1CacheItem_c *p = Item(pLOD0, 1, 1, 1);
  p->SetConstant(-999);
  float ar[2];
  p->GetMinMax(ar);
  EXPECT_EQ(ar[0], -999.0f);
  EXPECT_EQ(ar[1], -999.0f);
  EXPECT_TRUE(p->IsAllNoValue());
  EXPECT_TRUE(p->ContainsNoValue());

  auto *pBlock = static_cast<OzmDataBlock_c *>(p->GetDataBlockForWrite());
  float *q = pBlock->GetWriteBufferR32();
  const int64_t n = pBlock->GetAllocatedByteSize() / 4;
  for (int64_t i = 0; i < n; ++i)
    q[i] = -999;
  p->GetMinMax(ar);
  EXPECT_EQ(ar[0], -999.0f);
  EXPECT_EQ(ar[1], -999.0f);
  EXPECT_TRUE(p->IsAllNoValue());
  q[5] = 0.25f, q[6] = 0.5f;
  p->GetDataBlockForWrite(); // a write starts the statistics again
  p->GetMinMax(ar);
  EXPECT_EQ(ar[0], 0.25f);
  EXPECT_EQ(ar[1], 0.5f);
  EXPECT_FALSE(p->IsAllNoValue());
  EXPECT_TRUE(p->ContainsNoValue());
}

// A temporary view over a constant NoValue item with replacement reports and hashes the replacement; its
// writing operations are fatal.
TEST_F(OzmVolumeDataCacheLevel1Test, TempItemReplacesNoValue)
{
  OzmLevel1CacheItem_c *p = Item(pLOD0, 1, 1, 1);
  p->SetConstant(-999);
  OzmVolumeDataCacheItemTemp_c oTemp(p, Format::FORMAT_U8, true, 0.5f);
  EXPECT_TRUE(oTemp.IsConstant());
  EXPECT_EQ(oTemp.GetConstantValue(), 0.5);
  EXPECT_EQ(oTemp.GetDataHash(), OzmVolumeDataHash_OfConstant(0.5f));
  auto *pBlock = static_cast<OzmDataBlock_c *>(oTemp.GetDataBlock());
  ASSERT_NE(pBlock, nullptr);
  EXPECT_EQ(pBlock->GetFormat(), Format::FORMAT_U8);
  EXPECT_EQ(pBlock->GetReadBufferU8()[0], 127) << "0.5 over (0, 1) with NoValue: trunc(0.5 x 254 + 0.5)";

  OzmVolumeDataCacheItemTemp_c oPlain(p, Format::FORMAT_U8, false, 0.5f);
  EXPECT_EQ(oPlain.GetConstantValue(), -999.0);
  EXPECT_NE(FatalText([&] { oTemp.GetDataBlockForWrite(); }).find("Can't modify datablock in a temp item"),
            std::string::npos);
  EXPECT_NE(FatalText([&] { oTemp.AdoptDataBlock(nullptr); }).find("Seriously?"), std::string::npos);
}

// A combined item over two neighbours covers both with their outer margins; each contributes its core on
// the shared border.
TEST_F(OzmVolumeDataCacheLevel1Test, CombinedItemJoinsNeighbours)
{
  OzmLevel1CacheItem_c *a = Item(pLOD0, 0, 0, 0), *b = Item(pLOD0, 1, 0, 0);
  a->SetConstant(0.25);
  b->SetConstant(0.75);
  OzmVolumeDataCacheItem_c *ap[2] = {a, b};
  OzmCombinedVolumeDataCacheItem_c o(ap, 2);
  int32_t anA5[6], anB5[6], anA6[6], anB6[6], anU5[6], anU6[6];
  a->cChunk.GetMinMax(anA5, anB5);
  b->cChunk.GetMinMax(anA6, anB6);
  o.GetChunk()->GetMinMax(anU5, anU6);
  EXPECT_EQ(anU5[0], anA5[0]);
  EXPECT_EQ(anU6[0], anB6[0]);
  EXPECT_FALSE(o.IsConstant());
  auto *pBlock = static_cast<OzmDataBlock_c *>(o.GetDataBlock());
  ASSERT_EQ(pBlock->GetSize64(0), anU6[0] - anU5[0]);
  int32_t anCoreMin[6], anCoreMax[6];
  a->cChunk.GetMinMaxExcludingMargin(anCoreMin, anCoreMax);
  const float *q = pBlock->GetReadBufferR32();
  const int64_t nBorder = anCoreMax[0] - anU5[0]; // first voxel of b's core
  EXPECT_EQ(q[0], 0.25f) << "a's outer margin";
  EXPECT_EQ(q[nBorder - 1], 0.25f) << "a's core up to the border";
  EXPECT_EQ(q[nBorder], 0.75f) << "b's core from the border";
  EXPECT_EQ(q[pBlock->GetSize64(0) - 1], 0.75f) << "b's outer margin";
  EXPECT_NE(FatalText([&] { o.SetConstant(1); }).find("Can't modify set constant in a combined item"),
            std::string::npos);
}

// Walks: clean items of a layer become changed; region invalidation spares items with a pending writer
// and items outside the box; deleting a layout's items leaves the table empty of them.
TEST_F(OzmVolumeDataCacheLevel1Test, TableWalks)
{
  OzmLevel1CacheItem_c *a = Item(pLOD0, 0, 0, 0), *b = Item(pLOD0, 1, 0, 0), *c = Item(pLOD0, 2, 2, 2);
  for (OzmLevel1CacheItem_c *p : {a, b, c})
    p->eState = eOzmLevel1Clean;
  pCache->MarkLayerItemsUnsaved(pLayout->GetKey(), pLOD0->GetIndex());
  EXPECT_EQ(a->eState, eOzmLevel1Changed);
  EXPECT_EQ(c->eState, eOzmLevel1Changed);

  b->nPendingWrites = 1;
  int32_t anMin[6] = {0, 0, 0, 0, 0, 0}, anMax[6] = {1, 1, 1, 1, 1, 1};
  anMax[0] = 56; // the first row of chunks along x
  anMax[1] = anMax[2] = 4;
  pCache->InvalidateItemsInRegion(pLayout, anMin, anMax, nullptr);
  EXPECT_EQ(a->eState, eOzmLevel1NeedsData);
  EXPECT_EQ(b->eState, eOzmLevel1Changed) << "a writer is pending";
  EXPECT_EQ(c->eState, eOzmLevel1Changed) << "outside the box";

  pCache->DeleteLayoutItems(pLayout->GetKey());
  int32_t nLeft = 0;
  pCache->WalkItems([&](OzmLevel1CacheItem_c *) { ++nLeft; });
  EXPECT_EQ(nLeft, 0);
}

// Eviction: a trim to no memory drops every unpinned item's data and sets it back to state 1.
TEST_F(OzmVolumeDataCacheLevel1Test, EvictionDropsDataAndNeedsItAgain)
{
  OzmLevel1CacheItem_c *a = Item(pLOD0, 0, 0, 0), *b = Item(pLOD0, 1, 1, 1);
  a->GetDataBlockForWrite();
  b->GetDataBlockForWrite();
  pCache->PinItem(b);
  pCache->TrimMemory(0, 0, 0);
  EXPECT_EQ(a->pRecord, nullptr);
  EXPECT_EQ(a->eState, eOzmLevel1NeedsData);
  EXPECT_NE(b->pRecord, nullptr) << "pinned";
  EXPECT_EQ(b->eState, eOzmLevel1Changed);
  pCache->UnpinItem(b, false, 0);
}

// With room in CPU memory (limit B), resident records move there instead of being evicted; without it
// they go.
TEST_F(OzmVolumeDataCacheLevel1Test, TrimMovesRecordsToCPUMemoryWithinLimitB)
{
  OzmLevel1CacheItem_c *a = Item(pLOD0, 0, 0, 0);
  a->GetDataBlockForWrite();
  pCache->TrimMemory(0, 1ll << 30, 0);
  ASSERT_NE(a->pRecord, nullptr) << "moved, not evicted";
  EXPECT_TRUE(a->pRecord->eState == 1 || a->pRecord->eState == 3) << a->pRecord->eState;
  EXPECT_EQ(a->eState, eOzmLevel1Changed);
  pCache->TrimMemory(0, 0, 0);
  EXPECT_EQ(a->pRecord, nullptr);
}

// The limits record gives each cache its trim: units their processing limits, the main cache the rendering
// limit, the level-2 cache the compressed limit; a unit cache trims to it.
TEST_F(OzmVolumeDataCacheLevel1Test, LimitsGiveEachCacheItsTrim)
{
  const OzmVolumeDataCacheLimits_s oSaved = OzmVolumeDataCache_GetLimits();
  OzmVolumeDataCacheLimits_s o;
  o.nProcessingGPUCacheMax = 1, o.nProcessingCPUCacheMax = 2, o.nRSTRenderingGPUCacheMax = 3;
  o.nCompressedVolumeDataCPUCacheMax = 4, o.isLeaveUnmanagedDataAround = true;
  struct Case_s
  {
    int32_t nCache;
    int64_t nA, nB;
    int32_t nLinger;
  } aCases[] = {{0, 1, 2, 10000}, {7, 1, 2, 10000}, {8, 3, 0, 0}, {9, 4, 0, 10000}};
  for (const Case_s &c : aCases) {
    const OzmVolumeDataCacheTrim_s t = OzmVolumeDataCache_GetTrim(o, c.nCache);
    EXPECT_EQ(t.nLimitA, c.nA) << "cache " << c.nCache;
    EXPECT_EQ(t.nLimitB, c.nB) << "cache " << c.nCache;
    EXPECT_EQ(t.nLinger, c.nLinger) << "cache " << c.nCache;
  }
  o.isLeaveUnmanagedDataAround = false;
  EXPECT_EQ(OzmVolumeDataCache_GetTrim(o, 3).nLinger, 0);

  OzmLevel1CacheItem_c *a = Item(pLOD0, 0, 0, 0);
  a->GetDataBlockForWrite();
  o.nProcessingGPUCacheMax = 0;
  o.nProcessingGPUCacheTimeout = 1234;
  OzmVolumeDataCache_SetLimits(o);
  pCache->TrimToLimits();
  OzmVolumeDataCache_SetLimits(oSaved);
  EXPECT_EQ(a->pRecord, nullptr);
  EXPECT_EQ(pCache->nKeepTimeMs, 1234u);
}

class FormatRequest_c : public OzmVolumeDataRequest_c
{
public:
  int32_t GetRequiredVoxelFormat(int32_t i) override { return 10 + i; }
};

// The processing context: re-requests replace the record's inputs and set the flag, cancelling sets its
// flag, CUDA streams of a unit without a device are null and still listed, and a serialized item carries
// its samples (none for a constant) and its data hash.
TEST_F(OzmVolumeDataCacheLevel1Test, ProcessingContext)
{
  OzmPendingChunkList_t lcNone, lcTwo;
  OzmPendingFormatList_t lnFormats;
  lcTwo.Append(OzmVolumeDataChunk_c(pLOD0, 0));
  lcTwo.Append(OzmVolumeDataChunk_c(pLOD0, 1));
  OzmPendingVolumeDataRequest oRecord(lcNone, lcTwo, lcNone, lnFormats, std::make_unique<FormatRequest_c>(),
                                      0, nullptr, 0, 1);
  OzmVolumeDataLevel1Cache_c::ProcessingContext_c o(pCache.get(), &oRecord);
  EXPECT_EQ(o.GetProcessingUnit(), 0);
  o.ReRequest(oRecord.pRequest.get(), OzmVolumeDataChunk_c(pLOD0, 5));
  EXPECT_EQ(o.isReRequested, 1);
  ASSERT_EQ(oRecord.lcRead.GetCount(), 1);
  EXPECT_EQ(static_cast<OzmVolumeDataChunk_c *>(oRecord.lcRead.GetItemAddress(0))->nChunkIndex, 5);
  EXPECT_EQ(*static_cast<int32_t *>(oRecord.lnFormats.GetItemAddress(0)), 10);
  EXPECT_EQ(o.isCancelRequested, 0);
  o.CancelRequest();
  EXPECT_EQ(o.isCancelRequested, 1);
  EXPECT_EQ(o.GetCudaStream(), nullptr);
  EXPECT_EQ(o.GetCudaStreams().GetCount(), 1);

  OzmLevel1CacheItem_c *c = Item(pLOD0, 1, 1, 1), *d = Item(pLOD0, 2, 1, 1);
  c->SetConstant(0.5);
  OzmBLOB_c cData, cHash;
  ASSERT_TRUE(o.SerializeItem(c, cData, cHash));
  EXPECT_TRUE(cData.IsEmpty());
  ASSERT_EQ(cHash.GetSize(), 8);
  EXPECT_EQ(*static_cast<const uint64_t *>(cHash.GetBuffer()), OzmVolumeDataHash_OfConstant(0.5f));

  auto *pBlock = static_cast<OzmDataBlock_c *>(d->GetDataBlockForWrite());
  pBlock->GetWriteBufferR32()[1] = 0.75f;
  ASSERT_TRUE(o.SerializeItem(d, cData, cHash));
  EXPECT_EQ(*static_cast<const uint64_t *>(cHash.GetBuffer()), d->GetDataHash());
  OzmChunkCodingSettings_s oSettings;
  auto pBack = OzmChunkSerializer_c::DeSerialize(cData, Format::FORMAT_R32, 0, false, oSettings);
  ASSERT_TRUE(pBack);
  EXPECT_EQ(pBack->GetReadBufferR32()[1], 0.75f);
  EXPECT_EQ(pBack->GetReadBufferR32()[0], 0.0f);
}

} // namespace

namespace {

// Chunk data sizes: element size times each extent at the LOD, rounded to powers of two for standard
// layers; hashes only for valid data in the channel's format; pending transfers by sequence number.
TEST_F(OzmVolumeDataCacheLevel1Test, ChunkSizesHashesAndPendingTransfers)
{
  const OzmVolumeDataChunk_c c(pLOD0, 0);
  EXPECT_EQ(pCache->GetChunkDataSize(c, -1), 4 * 16 * 16 * 16) << "12 voxels with margins round to 16";
  EXPECT_EQ(pCache->GetChunkDataSize(c, (int32_t)Format::FORMAT_U8), 16 * 16 * 16);
  EXPECT_EQ(pCache->GetChunkDataSize(OzmVolumeDataChunk_c(pLOD0->GetCoarser(), 0), -1), 4 * 16 * 16 * 16);

  uint64_t h = 0;
  EXPECT_FALSE(pCache->GetChunkDataHash(c, &h));
  OzmLevel1CacheItem_c *a = Item(pLOD0, 0, 0, 0);
  EXPECT_FALSE(pCache->GetChunkDataHash(c, &h)) << "no data yet";
  a->SetConstant(2.0);
  ASSERT_TRUE(pCache->GetChunkDataHash(c, &h));
  EXPECT_EQ(h, OzmVolumeDataHash_OfConstant(2.0f));

  pCache->AddPendingTransfer(c, 17, 9);
  pCache->AddPendingTransfer(OzmVolumeDataChunk_c(pLOD0, 1), 0, 1);
  EXPECT_TRUE(pCache->IsTransferPending(c, 9));
  EXPECT_TRUE(pCache->IsTransferPending(c, 12));
  EXPECT_FALSE(pCache->IsTransferPending(c, 8)) << "an older reader asks again";
  EXPECT_FALSE(pCache->IsTransferPending(OzmVolumeDataChunk_c(pLOD0, 1), 5)) << "job dropped";
}

} // namespace
