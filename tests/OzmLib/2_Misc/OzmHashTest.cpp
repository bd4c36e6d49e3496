// The key mix against a step-by-step computation, and the widening of the two integer hashes.

#include "2_Misc/OzmHash.h"

#include <gtest/gtest.h>

TEST(OzmHashTest, KeyMixAndWidening)
{
  const uint64_t k = 0x123456789ABCDEFull;
  uint64_t x = k * 0x87C37B91114253D5ull;
  x = (x << 31) | (x >> 33);
  EXPECT_EQ(OzmHash_MixU64(k), x * 0x4CF5AD432745937Full);
  EXPECT_EQ(OzmHash_MixU64(0), 0u);
  EXPECT_EQ(OzmHashInt32(7), OzmHash_MixU32(7));
  EXPECT_EQ(OzmHashInt32(-1), OzmHash_MixU64(~0ull));
  EXPECT_EQ(OzmHash_MixU32(0xFFFFFFFFu), OzmHash_MixU64(0xFFFFFFFFull));
  EXPECT_NE(OzmHashInt32(-1), OzmHash_MixU32(0xFFFFFFFFu));
}
