#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"

#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheBase.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheItem.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

typedef OzmDimensionGroup_e G;

class OzmVolumeDataChunkHashTest : public ::testing::Test
{
protected:
  void SetUp() override { KavraModule_c::Start(0, "user", "group"); }
  void TearDown() override { KavraModule_c::Stop(); }

  static OzmVolumeDataLayout_c *Layout()
  {
    static int64_t s_nStoreID = 72000;
    OzmVolumeDataChannelDescriptorList_t lcChannels;
    for (const char *szName : {"A", "B"}) {
      OzmVolumeDataChannelDescriptor_c oChannel;
      oChannel.eFormat = OZMVOXELFORMAT_R32;
      oChannel.cName = szName;
      oChannel.cValueRange = {0, 1};
      oChannel.isRenderable = 1;
      lcChannels.Append(oChannel);
    }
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

class Item_c : public OzmCacheItemLink_c
{
public:
  void ReleaseItem(OzmBulkDataItem_c *) override {}
};

class Cache_c : public OzmVolumeDataCacheCommon_tc<Item_c, OzmDataBlock_c>
{
public:
  Cache_c() { pBulkDataManager = &oManager; }
  void ReleaseItemData(Item_c *) override {}
  OzmBulkDataManager_c oManager;
};

// Interior chunks of one layer have one shape: set to one constant they key one record, and the two
// constant blocks share it; another value, an edge chunk of another shape or another format keys another.
TEST_F(OzmVolumeDataChunkHashTest, EqualConstantsOfEqualShapesShareOneRecord)
{
  OzmVolumeDataLayout_c *pLayout = Layout();
  ASSERT_TRUE(pLayout->BuildLODLayers(G::Dimensions_012, 120, 1));
  OzmVolumeDataLayer_c *pLayer = pLayout->FindLayer(G::Dimensions_012, 0);
  const int32_t anInner1[6] = {1, 1, 1, 0, 0, 0}, anInner2[6] = {1, 1, 2, 0, 0, 0},
                anEdge[6] = {2, 1, 1, 0, 0, 0};
  auto fnIndex = [&](const int32_t an[6]) {
    int64_t n = 0;
    for (int d = 0; d < 6; ++d)
      n += an[d] * pLayer->anChunkStride[d];
    return n;
  };
  const OzmVolumeDataChunk_c a(pLayer, fnIndex(anInner1)), b(pLayer, fnIndex(anInner2)),
      e(pLayer, fnIndex(anEdge));
  EXPECT_EQ(OzmVolumeDataChunk_GetShapeHash(a), OzmVolumeDataChunk_GetShapeHash(b));
  EXPECT_NE(OzmVolumeDataChunk_GetShapeHash(a), OzmVolumeDataChunk_GetShapeHash(e))
      << "the edge chunk is smaller";
  EXPECT_EQ(OzmVolumeDataChunk_GetSaltedShapeHash(a),
            OzmVolumeDataChunk_GetShapeHash(a) ^ 0x1781352365957285ull);
  const uint64_t uA = OzmVolumeDataChunk_GetConstantDataHash(a, 0.5f, 3);
  EXPECT_EQ(uA, OzmVolumeDataChunk_GetConstantDataHash(b, 0.5f, 3));
  EXPECT_NE(uA, OzmVolumeDataChunk_GetConstantDataHash(a, 0.25f, 3));
  EXPECT_NE(uA, OzmVolumeDataChunk_GetConstantDataHash(e, 0.5f, 3));
  EXPECT_NE(uA, OzmVolumeDataChunk_GetConstantDataHash(a, 0.5f, 1));

  auto pCache = std::make_unique<Cache_c>();
  Item_c oA, oB;
  uint64_t uKeyA = uA, uKeyB = OzmVolumeDataChunk_GetConstantDataHash(b, 0.5f, 3);
  pCache->SetItemData(
      &oA, OzmDataBlock_c::Create3D(Ozm::KavraLib::DataBlock::FORMAT_R32, 1, 4, 4, 4, 0).release(), uKeyA, 0);
  pCache->SetItemData(
      &oB, OzmDataBlock_c::Create3D(Ozm::KavraLib::DataBlock::FORMAT_R32, 1, 4, 4, 4, 0).release(), uKeyB, 0);
  EXPECT_EQ(oA.pRecord, oB.pRecord);
  EXPECT_EQ(pCache->GetRecordCount(), 1);
  uint64_t uNone = 0;
  pCache->SetItemData(&oA, nullptr, uNone, 0);
  pCache->SetItemData(&oB, nullptr, uNone, 0);
}

} // namespace
