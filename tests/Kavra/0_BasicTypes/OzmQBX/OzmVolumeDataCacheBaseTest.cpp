#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheBase.h"

#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheItem.h"
#include "2_Misc/OzmSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Format = Ozm::KavraLib::DataBlock::Format;
class TestCache_c;

class TestItem_c : public OzmCacheItemLink_c
{
public:
  explicit TestItem_c(TestCache_c *p) : pCache(p) {}
  void ReleaseItem(OzmBulkDataItem_c *) override;
  TestCache_c *pCache;
  int32_t nReleased = 0;
};

class TestCache_c : public OzmVolumeDataCacheCommon_tc<TestItem_c, OzmDataBlock_c>
{
public:
  TestCache_c() { pBulkDataManager = &oManager; }
  void ReleaseItemData(TestItem_c *pItem) override
  {
    ++pItem->nReleased;
    uint64_t uKey = 0;
    SetItemData(pItem, nullptr, uKey, 0);
  }
  OzmBulkDataManager_c oManager;
};

void TestItem_c::ReleaseItem(OzmBulkDataItem_c *)
{
  pCache->ReleaseItemData(this);
}

// 4096 bytes each.
OzmDataBlock_c *Payload()
{
  return OzmDataBlock_c::Create3D(Format::FORMAT_U8, 1, 16, 16, 16, Ozm::KavraLib::DataBlock::MEMORY_CPU)
      .release();
}

// Equal keys share one record; detaching leaves it with the other user; the last detach deletes it.
TEST(OzmVolumeDataCacheBase, EqualKeysShareOneRecord)
{
  auto pCache = std::make_unique<TestCache_c>();
  TestItem_c a(pCache.get()), b(pCache.get());
  // Two chunks of one shape set to one constant: the same content hash, so the same key.
  const uint64_t uShape = 0x1781352365957285ull;
  uint64_t uKeyA = OzmVolumeDataHash_OfConstant(2.5f) ^ uShape, uKeyB = uKeyA;
  OzmDataBlock_c *pFirst = Payload();
  pCache->SetItemData(&a, pFirst, uKeyA, 0);
  pCache->SetItemData(&b, Payload(), uKeyB, 0); // found: this payload is dropped
  EXPECT_EQ(a.pRecord, b.pRecord);
  EXPECT_EQ(pCache->GetRecordCount(), 1);
  EXPECT_EQ(pCache->FindDataByHash(uKeyA), pFirst);
  uint64_t uNone = 0;
  pCache->SetItemData(&a, nullptr, uNone, 0);
  EXPECT_EQ(a.pRecord, nullptr);
  EXPECT_EQ(pCache->FindDataByHash(uKeyA), pFirst) << "the other user keeps it";
  pCache->SetItemData(&b, nullptr, uNone, 0);
  EXPECT_EQ(pCache->GetRecordCount(), 0);
  EXPECT_EQ(pCache->FindDataByHash(uKeyA), nullptr);
  EXPECT_EQ(pCache->oManager.GetItemCount(0) + pCache->oManager.GetItemCount(2), 0);
}

// Key 0 draws a unique key; a record whose payload moves to a new key survives as that payload.
TEST(OzmVolumeDataCacheBase, UniqueKeysAndPayloadHandOver)
{
  auto pCache = std::make_unique<TestCache_c>();
  TestItem_c a(pCache.get());
  uint64_t uKey = 0;
  OzmDataBlock_c *p = Payload();
  pCache->SetItemData(&a, p, uKey, 0);
  EXPECT_NE(uKey, 0u);
  EXPECT_FALSE(OzmVolumeDataHash_IsConstant(uKey));
  EXPECT_EQ(pCache->FindDataByHash(0), nullptr);
  EXPECT_EQ(pCache->FindDataByHash(uKey), p);
  // Hand the same payload over to a new record under another key: the old record goes, the block stays.
  const uint64_t uOld = uKey;
  uint64_t uNew = 0x1234;
  pCache->SetItemData(&a, static_cast<OzmCacheData_tc<OzmDataBlock_c> *>(a.pRecord)->pPayload.get(), uNew, 0);
  // The payload given is the item's own record's: found no record with the new key, so a new one owns it.
  EXPECT_EQ(pCache->FindDataByHash(uOld), nullptr);
  EXPECT_EQ(pCache->FindDataByHash(0x1234), p);
  EXPECT_EQ(pCache->GetRecordCount(), 1);
  uint64_t uNone = 0;
  pCache->SetItemData(&a, nullptr, uNone, 0);
}

TEST(OzmVolumeDataCacheBase, PassNumberSkipsMinusOne)
{
  auto pCache = std::make_unique<TestCache_c>();
  pCache->nCurrentPassNumber = -3;
  std::vector<int32_t> ln;
  for (int i = 0; i < 4; ++i) {
    ln.push_back(pCache->nCurrentPassNumber);
    pCache->AdvancePassNumber();
  }
  EXPECT_EQ(ln, (std::vector<int32_t>{-3, -2, 0, 1}));
}

TEST(OzmVolumeDataCacheBase, CompressionHash)
{
  EXPECT_EQ(OzmVolumeDataCache_GetCompressionHash(3, 1.0f), OzmVolumeDataCache_GetCompressionHash(3, 7.0f));
  EXPECT_NE(OzmVolumeDataCache_GetCompressionHash(1, 1.0f), OzmVolumeDataCache_GetCompressionHash(1, 7.0f));
  EXPECT_NE(OzmVolumeDataCache_GetCompressionHash(2, 0.0f), OzmVolumeDataCache_GetCompressionHash(3, 0.0f));
  EXPECT_EQ(OzmVolumeDataCache_GetCompressionHash(0, 0.0f), 0x2983847230512409ull * 0x4358235316587203ull);
}

// Records in the categories: 0 expired, 2 within their keep time, 4 referenced, 5 pinned. Trimming takes
// category 0 first, then 2, then 4, and never the pinned one.
class OzmVolumeDataCacheBaseTrim : public ::testing::Test
{
protected:
  void SetUp() override
  {
    pCache = std::make_unique<TestCache_c>();
    for (int i = 0; i < 4; ++i) {
      apItems[i] = std::make_unique<TestItem_c>(pCache.get());
      uint64_t uKey = 0;
      pCache->SetItemData(apItems[i].get(), Payload(), uKey, 0);
    }
    pCache->PinItem(apItems[0].get());
    pCache->UnpinItem(apItems[0].get(), true, 0); // expires now
    pCache->PinItem(apItems[1].get());
    pCache->UnpinItem(apItems[1].get(), true, 10000000); // kept
    pCache->AddRequesterReference(apItems[2].get());     // referenced
    pCache->PinItem(apItems[3].get());                   // pinned
    uNow = OzmTime_GetMilliseconds() + 1;
  }
  void TearDown() override
  {
    pCache->UnpinItem(apItems[3].get(), false, 0);
    pCache->RemoveRequesterReference(apItems[2].get());
    for (auto &p : apItems) {
      uint64_t uNone = 0;
      pCache->SetItemData(p.get(), nullptr, uNone, 0);
    }
  }
  int32_t Category(int i) const { return apItems[i]->pRecord ? apItems[i]->pRecord->eState : -1; }

  std::unique_ptr<TestCache_c> pCache;
  std::unique_ptr<TestItem_c> apItems[4];
  uint32_t uNow = 0;
};

TEST_F(OzmVolumeDataCacheBaseTrim, CategoriesAndEvictionOrder)
{
  pCache->TrimMemory(1 << 30, 0, 10000, uNow);
  EXPECT_EQ(Category(0), 0);
  EXPECT_EQ(Category(1), 2);
  EXPECT_EQ(Category(2), 4);
  EXPECT_EQ(Category(3), 5);

  pCache->TrimMemory(3 * 4096, 0, 10000, uNow); // one record too many: the expired one goes
  EXPECT_EQ(apItems[0]->pRecord, nullptr);
  EXPECT_EQ(apItems[0]->nReleased, 1);
  EXPECT_EQ(Category(1), 2);
  pCache->TrimMemory(2 * 4096, 0, 10000, uNow); // then the one within its keep time
  EXPECT_EQ(apItems[1]->pRecord, nullptr);
  EXPECT_EQ(Category(2), 4);
  EXPECT_EQ(Category(3), 5);
}

TEST_F(OzmVolumeDataCacheBaseTrim, ZeroLimitsEmptyAllButPinned)
{
  pCache->TrimMemory(0, 0, 0, uNow);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(apItems[i]->pRecord, nullptr) << i;
  EXPECT_EQ(Category(3), 5);
  EXPECT_EQ(pCache->GetRecordCount(), 1);
}

// Items attach, pin and hold on several threads while another trims: one lock order throughout (run under
// ThreadSanitizer for the proof). The payloads are plain memory: data blocks belong to one unit's thread.
struct Bytes_s
{
  int64_t GetAllocatedByteSize() const { return 4096; }
  char ac[64];
};
class SharedItem_c;
class SharedCache_c : public OzmVolumeDataCacheCommon_tc<SharedItem_c, Bytes_s>
{
public:
  SharedCache_c() { pBulkDataManager = &oManager; }
  void ReleaseItemData(SharedItem_c *pItem) override;
  OzmBulkDataManager_c oManager;
};
class SharedItem_c : public OzmCacheItemLink_c
{
public:
  explicit SharedItem_c(SharedCache_c *p) : pCache(p) {}
  void ReleaseItem(OzmBulkDataItem_c *) override { pCache->ReleaseItemData(this); }
  SharedCache_c *pCache;
};
void SharedCache_c::ReleaseItemData(SharedItem_c *pItem)
{
  uint64_t uKey = 0;
  SetItemData(pItem, nullptr, uKey, 0);
}

TEST(OzmVolumeDataCacheBase, ConcurrentAttachPinAndTrim)
{
  auto pCache = std::make_unique<SharedCache_c>();
  constexpr int nThreads = 4, nRounds = 300;
  std::vector<std::unique_ptr<SharedItem_c>> lpItems;
  for (int i = 0; i < nThreads * 2; ++i)
    lpItems.push_back(std::make_unique<SharedItem_c>(pCache.get()));
  std::atomic<bool> isDone{false};
  std::thread oTrimmer([&] {
    while (!isDone)
      pCache->TrimMemory(8 * 4096, 0, 0);
  });
  std::vector<std::thread> lThreads;
  for (int t = 0; t < nThreads; ++t)
    lThreads.emplace_back([&, t] {
      for (int r = 0; r < nRounds; ++r) {
        SharedItem_c *p = lpItems[(size_t)(t * 2 + r % 2)].get();
        uint64_t uKey = OzmVolumeDataHash_OfConstant((float)(r % 5)); // shared between threads
        pCache->SetItemData(p, new Bytes_s, uKey, (float)r);
        pCache->PinItem(p);
        pCache->AddRequesterReference(p);
        pCache->RemoveRequesterReference(p);
        pCache->UnpinItem(p, r % 3 == 0, 1);
      }
    });
  for (std::thread &t : lThreads)
    t.join();
  isDone = true;
  oTrimmer.join();
  for (auto &p : lpItems) {
    uint64_t uNone = 0;
    pCache->SetItemData(p.get(), nullptr, uNone, 0);
  }
  EXPECT_EQ(pCache->GetRecordCount(), 0);
}

} // namespace
