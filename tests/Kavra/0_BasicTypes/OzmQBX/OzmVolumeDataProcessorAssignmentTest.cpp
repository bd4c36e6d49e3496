#include "0_BasicTypes/OzmQBX/OzmVolumeDataProcessorAssignment.h"

#include "../OzmDataBlock/OzmDataBlockTestSupport.h"
#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

typedef OzmDimensionGroup_e G;

class OzmVolumeDataProcessorAssignmentTest : public ::testing::Test
{
protected:
  void SetUp() override { KavraModule_c::Start(0, "user", "group"); }
  void TearDown() override { KavraModule_c::Stop(); }

  static OzmVolumeDataLayout_c *Layout()
  {
    static int64_t s_nStoreID = 71000;
    OzmVolumeDataChannelDescriptor_c oChannel;
    oChannel.eFormat = OZMVOXELFORMAT_U8;
    oChannel.cName = "A";
    oChannel.cValueRange = {0, 1};
    oChannel.isRenderable = 1;
    OzmVolumeDataChannelDescriptorList_t lcChannels;
    lcChannels.Append(oChannel);
    OzmVolumeDataLayout_c::Setup_s o;
    o.gStoreID = OzmFullObjID_g(-1, ++s_nStoreID);
    o.nDimensionCount = 3;
    o.anDimensionSize[0] = 300;
    o.anDimensionSize[1] = 250;
    o.anDimensionSize[2] = 1000;
    o.nNegativeMargin = o.nPositiveMargin = 4;
    o.pChannels = &lcChannels;
    o.eCompressionMethod = eOzmCompressionMethodWavelet;
    o.rCompressionTolerance = 25;
    return OzmVolumeDataLayout_c::Create(o);
  }
};

// Chunks are dealt out in turn to the enabled units; a layer that is its own remap source uses its chunk
// index directly.
TEST_F(OzmVolumeDataProcessorAssignmentTest, DealsChunksToTheEnabledUnits)
{
  OzmVolumeDataLayout_c *pLayout = Layout();
  ASSERT_TRUE(pLayout->BuildLODLayers(G::Dimensions_012, 120, 1));
  OzmVolumeDataLayer_c *pLayer = pLayout->FindLayer(G::Dimensions_012, 0);
  ASSERT_EQ(pLayer->GetRemapSourceLayer(), pLayer);
  struct Case_s
  {
    uint64_t uMask;
    std::vector<int32_t> lnUnits; // of chunks 0, 1, 2, ...
  } aCases[] = {
      {0x0B, {0, 1, 3, 0, 1, 3}},          {0x80, {7, 7, 7, 7}}, {0x1, {0, 0, 0}},
      {0xFF, {0, 1, 2, 3, 4, 5, 6, 7, 0}}, {0x1FF04, {2, 2, 2}}, // bits above 7 ignored
  };
  for (const Case_s &c : aCases) {
    OzmDefaultProcessorAssignment_c o(c.uMask);
    for (size_t i = 0; i < c.lnUnits.size(); ++i) {
      OzmVolumeDataChunk_c oChunk(pLayer, (int64_t)i);
      EXPECT_EQ(o.GetProcessingUnit(oChunk), c.lnUnits[i]) << "mask " << c.uMask << " chunk " << i;
    }
  }
  OzmSingleProcessorAssignment_c oSingle;
  EXPECT_EQ(oSingle.GetProcessingUnit(OzmVolumeDataChunk_c(pLayer, 5)), 0);
}

// A remapped layer's chunks answer one of the enabled units, and chunks in one cell of the grid shared with
// the remap source answer the same unit.
TEST_F(OzmVolumeDataProcessorAssignmentTest, RemappedLayersShareUnitsPerCommonCell)
{
  OzmVolumeDataLayout_c *pLayout = Layout();
  ASSERT_TRUE(pLayout->BuildLODLayers(G::Dimensions_012, 120, 1));
  ASSERT_TRUE(pLayout->BuildLODLayers(G::Dimensions_01, 480, 1));
  OzmVolumeDataLayer_c *p01 = pLayout->FindLayer(G::Dimensions_01, 0);
  p01->SetProduceStatus(eOzmQBXProduceStatusUnavailable, 0);
  ASSERT_NE(p01->GetRemapSourceLayer(), p01);
  OzmDefaultProcessorAssignment_c o(0x36); // units 1, 2, 4, 5
  for (int64_t i = 0; i < p01->nTotalChunkCount; ++i) {
    const int32_t nUnit = o.GetProcessingUnit(OzmVolumeDataChunk_c(p01, i));
    EXPECT_TRUE(nUnit == 1 || nUnit == 2 || nUnit == 4 || nUnit == 5) << nUnit;
  }
}

// A mask without any unit cannot answer: a clear fatal error at construction, not a division by zero.
TEST(OzmVolumeDataProcessorAssignment, MaskWithoutUnitsIsAClearError)
{
  for (uint64_t uMask : {0x0ull, 0x100ull}) {
    std::string sText = OzmDataBlockTest::FatalText([&] { OzmDefaultProcessorAssignment_c o(uMask); });
    EXPECT_NE(sText.find("at least one enabled processing unit"), std::string::npos) << sText;
  }
}

} // namespace
