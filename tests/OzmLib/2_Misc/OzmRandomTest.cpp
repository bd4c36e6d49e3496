#include "2_Misc/OzmRandom.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {
std::vector<int> Draw(int n)
{
  std::vector<int> v;
  for (int i = 0; i < n; ++i)
    v.push_back(OzmRandom_Rand());
  return v;
}
} // namespace

TEST(OzmRandom, FollowsTheClassicRunTimeSequence)
{
  EXPECT_EQ(Draw(5), (std::vector<int>{41, 18467, 6334, 26500, 19169})) << "unseeded thread starts at seed 1";
  struct Case
  {
    uint32_t uSeed;
    std::vector<int> vFirst;
  };
  const Case lCases[] = {
      {1, {41, 18467, 6334, 26500, 19169}},
      {0, {38, 7719, 21238, 2437, 8855}},
      {12345, {7584, 19164, 25795, 22125, 5828}},
      {0xFFFFFFFFu, {35, 29739, 3374, 11141, 31308}},
  };
  for (const Case &c : lCases) {
    OzmRandom_Seed(c.uSeed);
    EXPECT_EQ(Draw(5), c.vFirst) << "seed " << c.uSeed;
  }
  uint32_t uState = 12345;
  for (int nExpected : lCases[2].vFirst)
    EXPECT_EQ(OzmRandom_Next(uState), nExpected) << "caller-held state";
}

TEST(OzmRandom, StaysWithinRangeAndIsPerThread)
{
  OzmRandom_Seed(777);
  for (int v : Draw(100000))
    ASSERT_TRUE(v >= 0 && v <= OZM_RAND_MAX);
  std::vector<int> vOther;
  std::thread oThread([&] { vOther = Draw(3); });
  oThread.join();
  EXPECT_EQ(vOther, (std::vector<int>{41, 18467, 6334}))
      << "another thread is not affected by this one's seed";
}
