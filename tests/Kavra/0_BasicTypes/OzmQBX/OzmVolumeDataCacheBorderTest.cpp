// The border fix-up of chunk blocks: samples outside the layer's volume are filled by the layer's border
// mode, and blocks inside the volume, or of layers without a border, are left alone.
#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheBase.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class OzmVolumeDataCacheBorderTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    KavraModule_c::Start(0, "user", "group");
    OzmVolumeDataChannelDescriptorList_t lcChannels;
    OzmVolumeDataChannelDescriptor_c *p = lcChannels.AddNew();
    p->eFormat = OZMVOXELFORMAT_R32;
    p->cName = "A";
    p->cValueRange = {0, 100};
    OzmVolumeDataLayout_c::Setup_s o;
    static int64_t s_nStoreID = 74000;
    o.gStoreID = OzmFullObjID_g(-1, ++s_nStoreID);
    o.nDimensionCount = 1;
    o.anDimensionSize[0] = 16;
    o.pChannels = &lcChannels;
    pLayout = OzmVolumeDataLayout_c::Create(o);
  }
  void TearDown() override { KavraModule_c::Stop(); }

  // A layer of bricks of 8 along dimension 0 with a border of 3 before and after the volume of 16.
  OzmVolumeDataLayer_c *BorderLayer()
  {
    OzmVolumeDataLayout_c::CustomLayer_s o;
    o.eGroup = OzmDimensionGroup_e::Dimensions_0;
    o.anSize[0] = 16;
    o.anBrick[0] = 8;
    o.isBorder = 1;
    o.anBorderBefore[0] = o.anBorderAfter[0] = 3;
    return pLayout->FindOrCreateLayer(o);
  }

  // The chunk's block, each sample holding 10 + its volume position inside the volume and -1 outside.
  static std::vector<float> FixedUp(OzmVolumeDataLayer_c *pLayer, int64_t nChunk)
  {
    const OzmVolumeDataChunk_c c(pLayer, nChunk);
    int32_t anMin[6], anMax[6];
    c.GetMinMax(anMin, anMax);
    const int32_t n = anMax[0] - anMin[0];
    auto pBlock = OzmDataBlock_c::Create1D(Ozm::KavraLib::DataBlock::FORMAT_R32, 1, n,
                                           Ozm::KavraLib::DataBlock::MEMORY_CPU);
    float *p = pBlock->GetWriteBufferR32();
    for (int32_t x = 0; x < n; ++x) {
      const int32_t v = anMin[0] + x;
      p[x] = v >= 0 && v < 16 ? 10.0f + (float)v : -1.0f;
    }
    OzmVolumeDataCache_FixupBorder(pBlock.get(), pLayer, anMin, anMax, 0);
    const float *q = pBlock->GetReadBufferR32();
    return std::vector<float>(q, q + n);
  }

  OzmVolumeDataLayout_c *pLayout = nullptr;
};

TEST_F(OzmVolumeDataCacheBorderTest, OutsideSamplesFollowTheBorderMode)
{
  OzmVolumeDataLayer_c *pLayer = BorderLayer();
  ASSERT_NE(pLayer, nullptr);
  ASSERT_NE(pLayer->isBorder, 0);
  int32_t anMin[6], anMax[6];
  OzmVolumeDataChunk_c(pLayer, 0).GetMinMax(anMin, anMax);
  ASSERT_LT(anMin[0], 0) << "the first chunk reaches into the border";

  // Mode 1 clamps: every sample before the volume takes the first sample's value.
  std::vector<float> v = FixedUp(pLayer, 0);
  for (int32_t x = 0; x < (int32_t)v.size(); ++x)
    EXPECT_EQ(v[(size_t)x], anMin[0] + x < 0 ? 10.0f : 10.0f + (float)(anMin[0] + x)) << "x " << x;
  // Mode 3 zeroes; mode 0 leaves the block as it was written.
  pLayer->isBorder = 3;
  v = FixedUp(pLayer, 0);
  for (int32_t x = 0; x < -anMin[0]; ++x)
    EXPECT_EQ(v[(size_t)x], 0.0f) << "x " << x;
  EXPECT_EQ(v[(size_t)-anMin[0]], 10.0f);
  pLayer->isBorder = 0;
  v = FixedUp(pLayer, 0);
  for (int32_t x = 0; x < -anMin[0]; ++x)
    EXPECT_EQ(v[(size_t)x], -1.0f) << "x " << x;
}

TEST_F(OzmVolumeDataCacheBorderTest, BlocksInsideTheVolumeAreLeftAlone)
{
  OzmVolumeDataLayer_c *pLayer = BorderLayer();
  ASSERT_NE(pLayer, nullptr);
  auto pBlock = OzmDataBlock_c::Create1D(Ozm::KavraLib::DataBlock::FORMAT_R32, 1, 4,
                                         Ozm::KavraLib::DataBlock::MEMORY_CPU);
  float *p = pBlock->GetWriteBufferR32();
  for (int32_t x = 0; x < 4; ++x)
    p[x] = -7.0f;
  const int32_t anMin[6] = {6, 0, 0, 0, 0, 0}, anMax[6] = {10, 1, 1, 1, 1, 1};
  OzmVolumeDataCache_FixupBorder(pBlock.get(), pLayer, anMin, anMax, 0);
  const float *q = pBlock->GetReadBufferR32();
  for (int32_t x = 0; x < 4; ++x)
    EXPECT_EQ(q[x], -7.0f);
}

} // namespace
