#include "2_Misc/OzmHashTable.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

namespace {

typedef OzmHashTable_tc<int64_t, uint64_t> Table64;
typedef OzmHashTable_tc<int32_t, uint64_t> Table32;

bool IsPrime(uint64_t n)
{
  if (n < 2) return false;
  for (uint64_t d = 2; d * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

} // namespace

TEST(OzmHashTable, PrimeTable)
{
  struct Case
  {
    uint64_t uWanted;
    uint32_t uExpected;
  };
  const Case lCases[] = {
      {0, 2},          {2, 2},       {3, 3},       {32, 37},       {74, 89},
      {128, 137},      {2554, 3083}, {3300, 3853}, {14700, 18379}, {3927274777u, 3927274777u},
      {3927274778u, 0}};
  for (const Case &c : lCases)
    EXPECT_EQ(Table64::PrimeAtLeast(c.uWanted), c.uExpected) << c.uWanted;
  for (int i = 0; i < 94; ++i) {
    const uint32_t p = OzmHashTable::c_uPrimes[i];
    EXPECT_TRUE(IsPrime(p)) << p;
    if (i >= 37 && i + 1 < 94) {
      EXPECT_NEAR((double)OzmHashTable::c_uPrimes[i + 1] / p, 1.25, 0.001);
    }
  }
}

TEST(OzmHashTable, HomeSlotIsTheHashModuloTheSlotCount)
{
  std::mt19937_64 oRandom(3);
  for (uint32_t uSlots : {2u, 37u, 1019819u, 14838937u}) {
    Table64 t64;
    Table32 t32;
    t64.Reset(uSlots);
    t32.Reset(uSlots);
    for (int i = 0; i < 2000; ++i) {
      const int64_t nKey = i < 5 ? (int64_t[]){0, -1, 1, INT64_MIN, INT64_MAX}[i] : (int64_t)oRandom();
      const uint64_t uHash64 = (uint64_t)nKey * 0x52648fe799d1a6e1ull + 0x74ce786e39c341d7ull;
      ASSERT_EQ(t64.FindSlot(nKey), (int64_t)(uHash64 % uSlots)) << nKey;
      const int32_t nKey32 = (int32_t)nKey; // negative keys are sign-extended
      const uint64_t uHash32 =
          ((uint64_t)(int64_t)nKey32 * 0x52648fe799d1a6e1ull + 0x74ce786e39c341d7ull) >> 31;
      ASSERT_EQ(t32.FindSlot(nKey32), (int64_t)(uHash32 % uSlots)) << nKey32;
    }
  }
}

TEST(OzmHashTable, InsertFindEraseBasics)
{
  Table64 t;
  EXPECT_EQ(t.Find(5), nullptr);
  EXPECT_EQ(t.NextUsedSlot(0), -1);
  EXPECT_FALSE(t.Erase(5));
  t.Reset(37);
  EXPECT_EQ(t.NextUsedSlot(0), -1);

  Table64::Entry_s *pEntry = nullptr;
  EXPECT_TRUE(t.Insert({5, 50}, &pEntry));
  EXPECT_EQ(pEntry->value, 50u);
  EXPECT_FALSE(t.Insert({5, 51}, &pEntry)) << "present key";
  EXPECT_EQ(pEntry->value, 50u) << "the second value is not stored";
  EXPECT_EQ(t.Find(5), pEntry);

  // Insert, erase and insert again: the tombstone is reused and the empty count stays.
  const int64_t iSlot = t.FindSlot(5);
  const uint32_t uEmpty = t.GetEmptyCount();
  EXPECT_TRUE(t.Erase(5));
  EXPECT_FALSE(t.Erase(5));
  EXPECT_EQ(t.Find(5), nullptr);
  EXPECT_EQ(t.GetSlotState(iSlot), Table64::c_uErased);
  EXPECT_EQ(t.FindSlot(5), iSlot + 1 == 37 ? 0 : iSlot + 1) << "probe passes the tombstone";
  EXPECT_EQ(t.GetFirstErasedSlot(), iSlot);
  EXPECT_TRUE(t.Insert({5, 52}));
  EXPECT_EQ(t.FindSlot(5), iSlot);
  EXPECT_EQ(t.GetEmptyCount(), uEmpty);
  EXPECT_EQ(t.GetUsedCount(), 1u);
}

TEST(OzmHashTable, GrowsAtTheFillLimit)
{
  Table32 t;
  t.Reset(37);
  EXPECT_EQ(t.GetFillLimit(), 29u);
  for (int32_t k = 0; k < 28; ++k)
    ASSERT_TRUE(t.Insert({k * 1000, (uint64_t)k}));
  EXPECT_EQ(t.GetSlotCount(), 37u);
  Table32::Entry_s *pEntry = nullptr;
  ASSERT_TRUE(t.Insert({-7, 77}, &pEntry));
  EXPECT_EQ(t.GetSlotCount(), 89u);
  EXPECT_EQ(t.GetEmptyCount(), 89u - 29u);
  EXPECT_EQ(pEntry, t.Find(-7)) << "the returned entry lives in the new table";
  EXPECT_EQ(pEntry->value, 77u);
  for (int32_t k = 0; k < 28; ++k)
    ASSERT_NE(t.Find(k * 1000), nullptr);

  Table32 tFresh; // used before any Reset
  ASSERT_TRUE(tFresh.Insert({1, 1}));
  EXPECT_EQ(tFresh.GetSlotCount(), Table32::c_uFirstSlotCount);
}

TEST(OzmHashTable, IteratesUsedSlotsInOrderAndSwaps)
{
  Table64 a, b;
  for (int64_t k = 0; k < 500; ++k)
    a.Insert({k * 7919, (uint64_t)k});
  for (int64_t k = 0; k < 500; k += 2)
    a.Erase(k * 7919);
  std::vector<int64_t> vSeen;
  int64_t iLast = -1;
  for (int64_t i = a.NextUsedSlot(0); i >= 0; i = a.NextUsedSlot(i + 1)) {
    EXPECT_GT(i, iLast);
    iLast = i;
    vSeen.push_back(a.GetEntry(i).key);
  }
  std::sort(vSeen.begin(), vSeen.end());
  ASSERT_EQ(vSeen.size(), 250u);
  for (size_t i = 0; i < vSeen.size(); ++i)
    EXPECT_EQ(vSeen[i], (int64_t)(2 * i + 1) * 7919);

  b.Insert({1, 1});
  const uint32_t uSlotsA = a.GetSlotCount();
  a.Swap(b);
  EXPECT_EQ(b.GetSlotCount(), uSlotsA);
  EXPECT_EQ(b.GetUsedCount(), 250u);
  EXPECT_NE(a.Find(1), nullptr);
  EXPECT_EQ(a.Find(7919), nullptr);
}

// A long random sequence checked against a reference map, with both key widths.
template <typename Table> void CheckAgainstReference(uint64_t uSeed)
{
  typedef decltype(Table::Entry_s::key) Key;
  typedef decltype(Table::Entry_s::value) Value;
  Table t;
  t.Reset(2);
  std::unordered_map<Key, uint64_t> mReference;
  std::mt19937_64 oRandom(uSeed);
  for (int nStep = 0; nStep < 200000; ++nStep) {
    const Key key = (Key)(oRandom() % 3000) * (Key)0x10001 - (Key)1500 * 0x10001; // negatives too
    const uint64_t uOp = oRandom() % 4;
    if (uOp < 2) {
      const bool isNew = mReference.emplace(key, (Value)nStep).second;
      typename Table::Entry_s *pEntry;
      ASSERT_EQ(t.Insert({key, (Value)nStep}, &pEntry), isNew);
      ASSERT_EQ(pEntry->key, key);
      ASSERT_EQ(pEntry->value, mReference[key]);
    } else if (uOp == 2) {
      ASSERT_EQ(t.Erase(key), mReference.erase(key) == 1);
    } else {
      const auto *pEntry = t.Find(key);
      const auto it = mReference.find(key);
      ASSERT_EQ(pEntry != nullptr, it != mReference.end());
      if (pEntry) {
        ASSERT_EQ(pEntry->value, it->second);
      }
    }
    ASSERT_EQ(t.GetUsedCount(), mReference.size());
  }
}

TEST(OzmHashTable, MatchesAReferenceMap)
{
  CheckAgainstReference<Table64>(1);
  CheckAgainstReference<Table32>(2);
  CheckAgainstReference<OzmHashTable_tc<uint32_t, uint32_t>>(3);
}

// Erasures leave tombstones; churn over a bounded key set must not grow the table.
TEST(OzmHashTable, InsertEraseChurnKeepsMemoryFlat)
{
  Table64 t;
  t.Reset(37);
  std::mt19937_64 oRandom(5);
  const int nKeys = 1000;
  std::vector<bool> vPresent(nKeys);
  uint32_t uSlotsAfterWarmUp = 0;
  for (int nCycle = 0; nCycle < 1000000; ++nCycle) {
    const int64_t k = (int64_t)(oRandom() % nKeys);
    if (vPresent[k]) {
      ASSERT_TRUE(t.Erase(k * 1000003));
    } else {
      ASSERT_TRUE(t.Insert({k * 1000003, 0}));
    }
    vPresent[k] = !vPresent[k];
    if (nCycle == 100000) uSlotsAfterWarmUp = t.GetSlotCount();
    if (nCycle > 100000) {
      ASSERT_EQ(t.GetSlotCount(), uSlotsAfterWarmUp) << "cycle " << nCycle;
    }
  }
  EXPECT_LE(uSlotsAfterWarmUp, Table64::PrimeAtLeast(4 * nKeys));
  EXPECT_EQ(t.GetUsedCount(), (uint32_t)std::count(vPresent.begin(), vPresent.end(), true));
}
