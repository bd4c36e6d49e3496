#include "2_Misc/OzmMem.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "2_Misc/OzmDebug.h"

TEST(OzmMem, GrowCapacityGivesExactFirstThenHeadRoom)
{
  struct Case { int64_t nCapacity, nUsed, nExtra, nExpected; };
  const Case lCases[] = {{10, 0, 12, 12}, {10, 8, 4, 15}, {16, 8, 4, 16}, {0, 0, 0, 0}};
  for (const Case &c : lCases)
    EXPECT_EQ(OzmMem_GrowCapacity(c.nCapacity, c.nUsed, c.nExtra), c.nExpected)
        << c.nCapacity << "," << c.nUsed << "," << c.nExtra;
}
