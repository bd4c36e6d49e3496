#include "3_Collections/OzmBucketList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/OzmTestSupport.h"

namespace {

struct Record_s
{
  int64_t nKey;
  int32_t nNext;
};

// Counts its live instances; every constructed one carries its mark.
class Tracked_c
{
public:
  Tracked_c() { ++s_nLive; }
  ~Tracked_c() { --s_nLive; }
  int32_t nMark = 42;
  static int s_nLive;
};
int Tracked_c::s_nLive = 0;

// Fills, clears and reports the bucket count after each clear, checking the capacity invariant.
template <int POLICY> std::vector<int> BucketsAfterClears(const std::vector<int> &vFills)
{
  OzmBucketList_tc<Record_s, 2048, POLICY> l("_cTestList");
  std::vector<int> vBuckets;
  for (int nFill : vFills) {
    for (int i = 0; i < nFill; ++i)
      l.AddNew()->nKey = i;
    l.Clear();
    EXPECT_EQ(l.GetCount(), 0);
    EXPECT_EQ(l.GetCapacity(), l.GetBucketCount() * 2048);
    vBuckets.push_back(l.GetBucketCount());
  }
  return vBuckets;
}

} // namespace

TEST(OzmBucketList, ElementsKeepTheirAddressesWhileTheListGrows)
{
  OzmBucketList_tc<Record_s, 8192, 0> l("_cOzmHashedVertexList");
  EXPECT_STREQ(l.GetDebugName(), "_cOzmHashedVertexList");
  std::vector<Record_s *> vAddresses;
  for (int i = 0; i < 8192; ++i) {
    Record_s *p = l.AddNew();
    p->nKey = i;
    vAddresses.push_back(p);
  }
  EXPECT_EQ(l.GetBucketCount(), 1);
  EXPECT_EQ(l.GetCapacity(), 8192);
  vAddresses.push_back(l.AddNew()); // the 8193rd opens a second bucket
  vAddresses.back()->nKey = 8192;
  EXPECT_EQ(l.GetBucketCount(), 2);
  EXPECT_EQ(l.GetItemAddress(0), vAddresses[0]);
  for (int i = 8193; i < 8192 * 3; ++i) {
    vAddresses.push_back(l.AddNew());
    vAddresses.back()->nKey = i;
  }
  EXPECT_EQ(l.GetBucketCount(), 3);
  EXPECT_EQ(l.GetCapacity(), 3 * 8192);
  ASSERT_EQ(l.GetCount(), (int32_t)vAddresses.size());
  for (int32_t i = 0; i < l.GetCount(); ++i) {
    ASSERT_EQ(l.GetItemAddress(i), vAddresses[i]) << i;
    ASSERT_EQ(vAddresses[i]->nKey, i);
  }
}

TEST(OzmBucketList, ClearKeepsBucketsByPolicy)
{
  // Policy 0 frees everything; 1 keeps the buckets the cleared elements used; 2 keeps them all.
  EXPECT_EQ(BucketsAfterClears<0>({3000, 1, 0}), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(BucketsAfterClears<1>({3000, 0, 1}), (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(BucketsAfterClears<1>({3000, 2048, 1, 0}), (std::vector<int>{2, 1, 1, 0}));
  EXPECT_EQ(BucketsAfterClears<1>({5000, 2049}), (std::vector<int>{3, 2}));
  EXPECT_EQ(BucketsAfterClears<2>({3000, 1, 0}), (std::vector<int>{2, 2, 2}));

  // A kept bucket is reused in place; a freed one is allocated afresh.
  OzmBucketList_tc<Record_s, 256, 2> l("OzmPolyTreeMesh_pcOzmPolyTreeStateBSPNodeList");
  Record_s *pFirst = l.AddNew();
  l.Clear();
  EXPECT_EQ(l.AddNew(), pFirst);
  EXPECT_EQ(l.GetCount(), 1);
}

TEST(OzmBucketList, ClassElementsAreConstructedAndDestroyed)
{
  {
    OzmBucketList_tc<Tracked_c, 4, 1> l("_cTracked");
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(l.AddNew()->nMark, 42);
    EXPECT_EQ(Tracked_c::s_nLive, 6);
    l.Clear();
    EXPECT_EQ(Tracked_c::s_nLive, 0);
    EXPECT_EQ(l.GetBucketCount(), 2);
    l.AddNew()->nMark = 7;
    l.AddNew();
    EXPECT_EQ(Tracked_c::s_nLive, 2);
    EXPECT_EQ(l.GetItemAddress(1)->nMark, 42) << "a reused slot is constructed again";
  }
  EXPECT_EQ(Tracked_c::s_nLive, 0) << "the destructor clears";
}
