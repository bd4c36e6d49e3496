#include "2_Misc/OzmMemRecycler.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

constexpr int32_t c_nMiB = 1024 * 1024;

// Every test starts from an enabled, empty recycler and leaves it disabled.
class OzmMemRecyclerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    OzmMemRecycler_c::Disable();
    OzmMemRecycler_c::Enable();
  }
  void TearDown() override { OzmMemRecycler_c::Disable(); }
};

} // namespace

TEST_F(OzmMemRecyclerTest, ServesExactSizesOnly)
{
  EXPECT_EQ(OzmMemRecycler_c::Alloc(0), nullptr);
  OzmMemRecycler_c::Free(nullptr, 100);
  EXPECT_EQ(OzmMemRecycler_c::GetKeptCount(), 0);

  void *p = OzmMemRecycler_c::Alloc(100);
  OzmMemRecycler_c::Free(p, 100);
  EXPECT_EQ(OzmMemRecycler_c::GetKeptBytes(), 100);
  void *pOther = OzmMemRecycler_c::Alloc(101);
  EXPECT_NE(pOther, p) << "101 bytes come from the heap";
  EXPECT_EQ(OzmMemRecycler_c::GetKeptCount(), 1);
  EXPECT_EQ(OzmMemRecycler_c::Alloc(100), p);
  EXPECT_EQ(OzmMemRecycler_c::GetKeptCount(), 0);
  EXPECT_EQ(OzmMemRecycler_c::GetKeptBytes(), 0);
  OzmMemRecycler_c::Free(p, 100);
  OzmMemRecycler_c::Free(pOther, 101);
}

TEST_F(OzmMemRecyclerTest, TakesTheLowestSlotAndMovesTheLastIntoIt)
{
  void *pA = OzmMemRecycler_c::Alloc(64), *pB = OzmMemRecycler_c::Alloc(64),
       *pC = OzmMemRecycler_c::Alloc(32);
  OzmMemRecycler_c::Free(pA, 64); // slot 0
  OzmMemRecycler_c::Free(pB, 64); // slot 1
  OzmMemRecycler_c::Free(pC, 32); // slot 2
  EXPECT_EQ(OzmMemRecycler_c::Alloc(64), pA);
  // pC now sits in slot 0 and pB in slot 1: a 32-byte request finds pC, then pB is the last entry.
  EXPECT_EQ(OzmMemRecycler_c::Alloc(32), pC);
  EXPECT_EQ(OzmMemRecycler_c::Alloc(64), pB);
  for (void *p : {pA, pB})
    OzmMemRecycler_c::Free(p, 64);
  OzmMemRecycler_c::Free(pC, 32);
}

TEST_F(OzmMemRecyclerTest, TrimsToTheKeepLimit)
{
  std::vector<void *> vSmall;
  for (int i = 0; i < 3; ++i)
    vSmall.push_back(OzmMemRecycler_c::Alloc(1000));
  void *pHuge = OzmMemRecycler_c::Alloc(5 * c_nMiB);
  for (void *p : vSmall)
    OzmMemRecycler_c::Free(p, 1000);
  OzmMemRecycler_c::Free(pHuge, 5 * c_nMiB);
  EXPECT_EQ(OzmMemRecycler_c::GetKeptCount(), 0) << "a block over the limit goes with every older one";
  EXPECT_EQ(OzmMemRecycler_c::GetKeptBytes(), 0);

  void *p3 = OzmMemRecycler_c::Alloc(3 * c_nMiB), *p2 = OzmMemRecycler_c::Alloc(2 * c_nMiB);
  OzmMemRecycler_c::Free(p3, 3 * c_nMiB);
  OzmMemRecycler_c::Free(p2, 2 * c_nMiB);
  EXPECT_EQ(OzmMemRecycler_c::GetKeptCount(), 1);
  EXPECT_EQ(OzmMemRecycler_c::GetKeptBytes(), 2 * c_nMiB);
  EXPECT_EQ(OzmMemRecycler_c::Alloc(2 * c_nMiB), p2) << "the newer block survives";
  OzmMemRecycler_c::Free(p2, 2 * c_nMiB);
}

TEST_F(OzmMemRecyclerTest, TrimRefillsTheFrontFromTheEnd)
{
  // One old 3.5 MiB block, then six of 100 KiB: the sixth passes the limit and frees only the old block.
  // The newest block moves into slot 0, the other survivors keep their slots.
  const int32_t nSmall = 100 * 1024;
  void *pOld = OzmMemRecycler_c::Alloc(3 * c_nMiB + c_nMiB / 2);
  std::vector<void *> vSmall;
  for (int i = 0; i < 6; ++i)
    vSmall.push_back(OzmMemRecycler_c::Alloc(nSmall));
  OzmMemRecycler_c::Free(pOld, 3 * c_nMiB + c_nMiB / 2);
  for (int i = 0; i < 5; ++i)
    OzmMemRecycler_c::Free(vSmall[i], nSmall);
  EXPECT_EQ(OzmMemRecycler_c::GetKeptCount(), 6) << "still under the limit";
  OzmMemRecycler_c::Free(vSmall[5], nSmall);
  EXPECT_EQ(OzmMemRecycler_c::GetKeptCount(), 6);
  EXPECT_EQ(OzmMemRecycler_c::GetKeptBytes(), 6 * nSmall);
  EXPECT_EQ(OzmMemRecycler_c::Alloc(nSmall), vSmall[5]) << "slot 0 holds the newest";
  EXPECT_EQ(OzmMemRecycler_c::Alloc(nSmall), vSmall[4]) << "the last entry moved into slot 0";
  EXPECT_EQ(OzmMemRecycler_c::Alloc(nSmall), vSmall[3]);
  EXPECT_EQ(OzmMemRecycler_c::Alloc(nSmall), vSmall[2]);
  EXPECT_EQ(OzmMemRecycler_c::Alloc(nSmall), vSmall[1]);
  EXPECT_EQ(OzmMemRecycler_c::Alloc(nSmall), vSmall[0]);
  for (void *p : vSmall)
    OzmMemRecycler_c::Free(p, nSmall);
}

TEST_F(OzmMemRecyclerTest, FullTableAndDisableFreeAtOnce)
{
  std::vector<void *> v;
  for (int i = 0; i <= OzmMemRecycler_c::c_nMaxBlocks; ++i)
    v.push_back(OzmMemRecycler_c::Alloc(8));
  for (void *p : v)
    OzmMemRecycler_c::Free(p, 8);
  EXPECT_EQ(OzmMemRecycler_c::GetKeptCount(), OzmMemRecycler_c::c_nMaxBlocks) << "the 2049th is freed";
  EXPECT_EQ(OzmMemRecycler_c::GetKeptBytes(), 8 * OzmMemRecycler_c::c_nMaxBlocks);

  OzmMemRecycler_c::Disable();
  EXPECT_EQ(OzmMemRecycler_c::GetKeptCount(), 0);
  EXPECT_EQ(OzmMemRecycler_c::GetKeptBytes(), 0);
  void *p = OzmMemRecycler_c::Alloc(8);
  OzmMemRecycler_c::Free(p, 8);
  EXPECT_EQ(OzmMemRecycler_c::GetKeptCount(), 0) << "disabled: freed at once";
}

TEST_F(OzmMemRecyclerTest, ThreadsShareItSafely)
{
  std::vector<std::thread> vThreads;
  for (int t = 0; t < 4; ++t)
    vThreads.emplace_back([t] {
      std::vector<std::pair<void *, int32_t>> vHeld;
      for (int i = 0; i < 20000; ++i) {
        const int32_t nSize = 16 << ((i + t) % 5);
        if (i % 3 != 2) {
          char *p = (char *)OzmMemRecycler_c::Alloc(nSize);
          p[0] = p[nSize - 1] = (char)t; // the block is ours alone
          vHeld.push_back({p, nSize});
        } else {
          for (auto &h : vHeld)
            OzmMemRecycler_c::Free(h.first, h.second);
          vHeld.clear();
        }
      }
      for (auto &h : vHeld)
        OzmMemRecycler_c::Free(h.first, h.second);
    });
  for (auto &t : vThreads)
    t.join();
  EXPECT_LE(OzmMemRecycler_c::GetKeptCount(), OzmMemRecycler_c::c_nMaxBlocks);
  EXPECT_LT(OzmMemRecycler_c::GetKeptBytes(), OzmMemRecycler_c::c_nKeepLimit);
}
