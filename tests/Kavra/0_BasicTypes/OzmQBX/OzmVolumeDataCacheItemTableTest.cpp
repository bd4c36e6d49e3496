#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheItemTable.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Item_s
{
  explicit Item_s(const OzmVolumeDataChunk_c &r) : cChunk(r) { ++s_nLive; }
  ~Item_s() { --s_nLive; }
  OzmVolumeDataChunk_c cChunk;
  Item_s *pBucketNext = nullptr;
  static inline int32_t s_nLive = 0;
};

OzmVolumeDataChunk_c Chunk(int64_t nLayout, int32_t nLayer, int64_t nIndex)
{
  OzmVolumeDataChunk_c c;
  c.gLayoutKey = OzmFullObjID_g(7, nLayout);
  c.nLayerIndex = nLayer;
  c.nChunkIndex = nIndex;
  return c;
}

TEST(OzmVolumeDataCacheItemTable, LookupCreateAndIdentity)
{
  auto pTable = std::make_unique<OzmVolumeDataCacheItemTable_tc<Item_s>>();
  const OzmVolumeDataChunk_c c = Chunk(5, 1, 42);
  EXPECT_EQ(pTable->LookupItem(c), nullptr);
  EXPECT_TRUE(pTable->IsEmpty()) << "a lookup without create changes nothing";
  Item_s *p = pTable->LookupItem(c, [&] { return new Item_s(c); });
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(pTable->LookupItem(c), p);
  OzmVolumeDataChunk_c d = c;
  d.pLayer = reinterpret_cast<const OzmVolumeDataLayer_c *>(&d); // another layer pointer: the same chunk
  EXPECT_EQ(pTable->LookupItem(d), p);
  for (const OzmVolumeDataChunk_c &e : {Chunk(6, 1, 42), Chunk(5, 2, 42), Chunk(5, 1, 43)})
    EXPECT_EQ(pTable->LookupItem(e), nullptr);
  OzmVolumeDataChunk_c f = c;
  f.gLayoutKey.nThreadID = 8;
  EXPECT_EQ(pTable->LookupItem(f), nullptr) << "both halves of the layout id count";
  // The hash: (id hash + layer x 3476899332661 + chunk x 0x9837549237509) mod 10000, wrapping.
  const uint64_t uHash = c.gLayoutKey.Hash() + 3476899332661ull + 42ull * 0x9837549237509ull;
  EXPECT_EQ(pTable->BucketOf(c), (int32_t)(uHash % 10000));
  OzmVolumeDataChunk_c g = Chunk(5, -1, -1);
  EXPECT_EQ(pTable->BucketOf(g),
            (int32_t)((g.gLayoutKey.Hash() - 3476899332661ull - 0x9837549237509ull) % 10000));
}

// A walk that removes every item it visits (several per bucket included) empties the table.
TEST(OzmVolumeDataCacheItemTable, WalkMayRemoveWhatItVisits)
{
  auto pTable = std::make_unique<OzmVolumeDataCacheItemTable_tc<Item_s>>();
  const int32_t nLive = Item_s::s_nLive;
  for (int64_t i = 0; i < 25000; ++i) {
    const OzmVolumeDataChunk_c c = Chunk(1 + i % 3, (int32_t)(i % 5), i);
    pTable->LookupItem(c, [&] { return new Item_s(c); });
  }
  EXPECT_EQ(Item_s::s_nLive - nLive, 25000);
  int32_t nVisited = 0;
  pTable->Walk([&](Item_s *p) {
    ++nVisited;
    if (p->cChunk.gLayoutKey.nObjID == 2) pTable->RemoveItem(p);
  });
  EXPECT_EQ(nVisited, 25000);
  EXPECT_EQ(Item_s::s_nLive - nLive, 25000 - 8333);
  pTable->Walk([&](Item_s *p) { pTable->RemoveItem(p); });
  EXPECT_TRUE(pTable->IsEmpty());
  EXPECT_EQ(Item_s::s_nLive, nLive);
}

} // namespace
