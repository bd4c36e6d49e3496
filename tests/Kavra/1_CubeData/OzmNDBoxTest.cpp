// N-D boxes: voxel counts across levels of detail (in 64 bits), emptiness, intersection, growth, moves.
#include "1_CubeData/OzmNDBox.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

OzmNDBox Box(std::initializer_list<int32_t> lMin, std::initializer_list<int32_t> lMax)
{
  OzmNDBox o = {{0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}};
  int32_t i = 0;
  for (int32_t n : lMin)
    o.aiMin[i++] = n;
  i = 0;
  for (int32_t n : lMax)
    o.aiMax[i++] = n;
  return o;
}

TEST(OzmNDBox, VoxelCountAtLevelsOfDetail)
{
  const OzmNDBox oTen = Box({0, 0, 0, 0, 0, 0}, {10, 1, 1, 1, 1, 1});
  struct Case_s
  {
    int32_t nShift;
    int64_t nExpected;
  };
  for (const Case_s &r : {Case_s{0, 10}, {1, 5}, {2, 2}, {4, 1}})
    EXPECT_EQ(OzmNDBox_GetVoxelCountAtLOD(oTen, r.nShift, 6), r.nExpected) << "shift " << r.nShift;
  EXPECT_EQ(OzmNDBox_GetVoxelCountAtLOD(oTen, 0, 0), 1) << "no dimension counts";

  const OzmNDBox oFlat = Box({0, 0, 5}, {4, 4, 5});
  EXPECT_EQ(OzmNDBox_GetVoxelCountAtLOD(oFlat, 0, 3), 0);
  EXPECT_TRUE(OzmNDBox_IsEmpty(oFlat, 3));
  EXPECT_FALSE(OzmNDBox_IsEmpty(oFlat, 2));
  EXPECT_TRUE(OzmNDBox_IsEmpty(oTen, 0));

  // An empty extent stays empty at every level.
  EXPECT_EQ(OzmNDBox_GetVoxelCountAtLOD(Box({3}, {0}), 1, 1), 0);
  EXPECT_EQ(OzmNDBox_GetVolume(Box({0, 0, 0, 0, 0, 0}, {4, 0, 3, -2, 1, 1})), 12);
  EXPECT_EQ(OzmNDBox_GetVolume(Box({0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0})), 0);
  EXPECT_EQ(OzmNDBox_GetVolume(Box({0, 0, 0, 0, 0, 0}, {0, 7, 0, 0, 0, 0})), 7);
}

// Counts of large volumes do not wrap at 32 bits (they did: the product was 32-bit), and a count that does
// not fit 64 bits is the largest one rather than a wrapped number.
TEST(OzmNDBox, VoxelCountsAreSixtyFourBitAndSaturate)
{
  const OzmNDBox oLarge = Box({0, 0, 0, 0, 0, 0}, {100000, 100000, 1000, 1, 1, 1});
  EXPECT_EQ(OzmNDBox_GetVoxelCountAtLOD(oLarge, 0, 6), 10000000000000ll);
  EXPECT_EQ(OzmNDBox_GetVolume(oLarge), 10000000000000ll);
  EXPECT_EQ(OzmNDBox_GetVoxelCountAtLOD(oLarge, 1, 3), 50000ll * 50000 * 500);

  const OzmNDBox oHuge = Box({INT_MIN, INT_MIN, INT_MIN, 0, 0, 0}, {INT_MAX, INT_MAX, INT_MAX, 1, 1, 1});
  EXPECT_EQ(OzmNDBox_GetVoxelCountAtLOD(oHuge, 0, 6), INT64_MAX);
  EXPECT_EQ(OzmNDBox_GetVolume(oHuge), INT64_MAX);
  EXPECT_EQ(OzmNDBox_GetVoxelCountAtLOD(Box({INT_MIN}, {INT_MAX}), 0, 1), 4294967295ll) << "64-bit extent";
}

TEST(OzmNDBox, IntersectExpandTranslate)
{
  OzmNDBox oOut;
  OzmNDBox_Intersect(&oOut, Box({0, 0, 0, 7, 7, 7}, {10, 10, 10, 9, 9, 9}), Box({20, 5, 2}, {30, 20, 4}), 3);
  EXPECT_EQ(oOut.aiMin[0], 20);
  EXPECT_EQ(oOut.aiMax[0], 10);
  EXPECT_TRUE(OzmNDBox_IsEmpty(oOut, 3)) << "disjoint along dimension 0";
  EXPECT_EQ(oOut.aiMin[1], 5);
  EXPECT_EQ(oOut.aiMax[1], 10);
  for (int32_t d = 3; d < 6; ++d) {
    EXPECT_EQ(oOut.aiMin[d], 0);
    EXPECT_EQ(oOut.aiMax[d], 1);
  }

  OzmNDBox oBox = Box({5, 5}, {6, 6});
  OzmNDBox_Intersect(&oBox, oBox, Box({0, 5}, {10, 10}), 2);
  EXPECT_EQ(oBox.aiMin[0], 5) << "the output may be an input";

  oBox = Box({5, 5, 5}, {6, 6, 6});
  OzmNDBox_Expand(&oBox, Box({0, 8, 5}, {3, 9, 20}), 2);
  EXPECT_EQ(oBox.aiMin[0], 0);
  EXPECT_EQ(oBox.aiMax[1], 9);
  EXPECT_EQ(oBox.aiMax[2], 6) << "only the first n dimensions";

  const int32_t aiOffset[6] = {1, -2, 3, 0, 0, 10};
  OzmNDBox_Translate(&oBox, aiOffset);
  EXPECT_EQ(oBox.aiMin[1], 3);
  EXPECT_EQ(oBox.aiMax[5], 11);
}

} // namespace
