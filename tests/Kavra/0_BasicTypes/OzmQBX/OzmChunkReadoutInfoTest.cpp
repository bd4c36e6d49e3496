// The chunk readout record from a chunk, its layout and a real CPU data block: axes of partial dimension
// groups, LOD cell counts and reduced flags, coordinate ranges, the transform's inverse, and the two
// position mappings.

#include "0_BasicTypes/OzmQBX/OzmChunkReadoutInfo.h"

#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "OzmVolumeDataTestDoubles.h"

#include <gtest/gtest.h>

using namespace OzmVolumeDataTest;
using Ozm::KavraLib::DataBlock;

namespace {

struct ChunkFixture
{
  LayoutDouble_c oLayout;
  ChunkDouble_c oChunk;
  CacheItemDouble_c oItem;
  std::unique_ptr<OzmDataBlock_c> pBlock;

  ChunkFixture(int32_t nX, int32_t nY, int32_t nZ)
  {
    oLayout.nDimensionality = 3;
    const int32_t anSamples[6] = {100, 80, 60, 7, 1, 1};
    for (int d = 0; d < 6; ++d)
      oLayout.anSamples[d] = anSamples[d], oLayout.arMin[d] = 1.0f + d, oLayout.arMax[d] = 10.0f * (d + 1);
    oLayout.oChannel.rValueRangeMin = -3.0f, oLayout.oChannel.rValueRangeMax = 9.0f;
    oChunk.pLayout = &oLayout;
    oItem.pChunk = &oChunk;
    pBlock = OzmDataBlock_c::Create3D(DataBlock::FORMAT_R32, 1, nX, nY, nZ, DataBlock::MEMORY_CPU);
    oItem.pBlock = pBlock.get();
  }
  OzmChunkReadoutInfo Init()
  {
    OzmChunkReadoutInfo o;
    OzmChunkReadoutInfo::Init(o, &oItem, pBlock.get(), OzmChunkReadoutTransform::Identity());
    return o;
  }
};

TEST(OzmChunkReadoutInfo, PartialGroupLeavesOtherDimensionsUnmapped)
{
  ChunkFixture f(10, 6, 1);
  f.oChunk.nGroupDimensions = 2;
  f.oChunk.anGroup[0] = 0, f.oChunk.anGroup[1] = 2;
  const int32_t anMin[6] = {20, 0, 30, 0, 0, 0}, anMax[6] = {30, 1, 36, 1, 1, 1};
  for (int d = 0; d < 6; ++d)
    f.oChunk.anMin[d] = anMin[d], f.oChunk.anMax[d] = anMax[d];
  const OzmChunkReadoutInfo o = f.Init();
  EXPECT_EQ(o.anAxisDimension[0], 0);
  EXPECT_EQ(o.anAxisDimension[1], 2);
  EXPECT_LT(o.anAxisDimension[2], 0);
  EXPECT_LT(o.anAxisDimension[3], 0);
  EXPECT_EQ(o.anDimensionPitch[2], o.anBufferPitch[1]);
  EXPECT_EQ(o.anDimensionBitPitch[2], 8 * o.anBufferPitch[1]);
  EXPECT_EQ(o.anDimensionAllocatedSize[0], o.anBufferAllocatedSize[0]);
  for (int d : {1, 3, 4, 5}) {
    EXPECT_EQ(o.anDimensionPitch[d], 0) << d;
    EXPECT_EQ(o.anDimensionBitPitch[d], 0) << d;
    EXPECT_EQ(o.anDimensionAllocatedSize[d], 1) << d;
    EXPECT_EQ(o.aisLODReduced[d], 1) << d;
  }
  EXPECT_EQ(o.aisLODReduced[0], 0);
  EXPECT_EQ(o.anLODCellCount[0], 10);
  EXPECT_EQ(o.rValueRangeMin, -3.0f);
  EXPECT_EQ(o.rValueRangeMax, 9.0f);
  // Dimensionality 3: no coordinate range beyond it, but the sizes still come from the layout.
  EXPECT_EQ(o.arCoordinateMin[2], 3.0f);
  EXPECT_EQ(o.arCoordinateMax[3], 0.0f);
  EXPECT_EQ(o.anDimensionSize[3], 7);
}

TEST(OzmChunkReadoutInfo, LODCellCountsAndReducedFlags)
{
  ChunkFixture f(3, 10, 3);
  f.oChunk.nLOD = 2;
  const int32_t anMin[6] = {0, 0, 0, 0, 0, 0}, anMax[6] = {10, 10, 9, 1, 1, 1};
  for (int d = 0; d < 6; ++d)
    f.oChunk.anMin[d] = anMin[d], f.oChunk.anMax[d] = anMax[d];
  const OzmChunkReadoutInfo o = f.Init();
  EXPECT_EQ(o.anLODCellCount[0], 3); // ceil(10 / 4)
  EXPECT_EQ(o.aisLODReduced[0], 1);
  EXPECT_EQ(o.anLODCellCount[1], 10); // the block holds the full range
  EXPECT_EQ(o.aisLODReduced[1], 0);
  EXPECT_EQ(o.anLODCellCount[2], 3);

  // Buffer coordinates: region minimum + 8 along a reduced dimension is 2.
  const float arPosition[6] = {8.0f, 5.5f, 4.0f, 0, 0, 0};
  float arOut[6];
  OzmChunkReadoutInfo::ToBufferPosition(o, arOut, arPosition);
  EXPECT_EQ(arOut[0], 2.0f);
  EXPECT_EQ(arOut[1], 5.5f);
  EXPECT_EQ(arOut[2], 1.0f);
  float arLocal[3];
  OzmQBXSampleBlockInfo_ToLocal(o, arPosition, arLocal);
  EXPECT_EQ(arLocal[0], 2.0f);
  EXPECT_EQ(arLocal[1], 5.5f);
}

TEST(OzmChunkReadoutInfo, TransformInverse)
{
  OzmChunkReadoutInfo o{};
  OzmChunkReadoutInfo::SetTransform(o, OzmChunkReadoutTransform::Identity());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(o.arInverseTranslation[i], 0.0f);
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(o.aarInverseLinear[i][j], i == j ? 1.0f : 0.0f);
  }
  OzmChunkReadoutTransform t = {{1, 2, 3}, {2, 0, 0}, {0, 0, 4}, {0, 1, 0}, {0, 2, 1}};
  OzmChunkReadoutInfo::SetTransform(o, t);
  EXPECT_EQ(o.anTransformDimension[1], 2);
  // A point through the transform and back.
  const double p[3] = {0.5, -2.0, 3.0};
  double q[3];
  for (int j = 0; j < 3; ++j)
    q[j] = p[0] * t.arAxis0[j] + p[1] * t.arAxis1[j] + p[2] * t.arAxis2[j] + t.arOrigin[j];
  for (int j = 0; j < 3; ++j) {
    const double r = q[0] * o.aarInverseLinear[0][j] + q[1] * o.aarInverseLinear[1][j] +
                     q[2] * o.aarInverseLinear[2][j] + o.arInverseTranslation[j];
    EXPECT_NEAR(r, p[j], 1e-6) << j;
  }
  // Dependent axes: all zero.
  t = {{1, 2, 3}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}, {0, 1, 2}};
  OzmChunkReadoutInfo::SetTransform(o, t);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(o.arInverseTranslation[i], 0.0f);
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(o.aarInverseLinear[i][j], 0.0f);
  }
}

} // namespace
