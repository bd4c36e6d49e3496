#include "0_BasicTypes/OzmQBX/OzmQBXPostProcessor.h"

#include "../OzmDataBlock/OzmDataBlockTestSupport.h"
#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "0_BasicTypes/OzmQBX/OzmQBX.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheItem.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "4_ObjectModel/OzmObjFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Format = Ozm::KavraLib::DataBlock::Format;
using OzmDataBlockTest::At;

// Figures worked by hand: two U8 chunks, then the same figures for an R32 store over (-10, 30).
TEST(OzmQBXCompressionTotals, DerivedFiguresWorkedByHand)
{
  OzmQBXCompressionTotals_c o;
  const float arRange[2] = {-10, 30};
  EXPECT_EQ(o.GetRatio(), 0.0f);
  EXPECT_EQ(o.GetPSNR(arRange, false), 0.0);
  OzmQBXCompressionStatistics_s a, b;
  a.rMaxError = 0.02, a.rError = 0.001, a.rDiff = 0.5, a.rDeviation = 0.0004, a.nVoxels = 100;
  a.nBytesCompressed = 20, a.nBytesUncompressed = 100;
  b.rMaxError = 0.01, b.rError = 0.003, b.rDiff = 1.5, b.rDeviation = 0.0012, b.nVoxels = 300;
  b.nBytesCompressed = 60, b.nBytesUncompressed = 300;
  o.Add(a);
  o.Add(b);
  EXPECT_FLOAT_EQ(o.GetRatio(), 5.0f); // 400 / 80
  // Mean square 0.004 / 400 = 1e-5; quantized data peaks at 1: 10 log10(1e5).
  EXPECT_NEAR(o.GetPSNR(arRange, false), 50.0, 1e-9);
  // U8 and U16 errors are fractions of the code range: not divided by the value range width again.
  EXPECT_NEAR(o.GetMaxErrorPercentage(arRange, false), 2.0, 1e-9);
  EXPECT_NEAR(o.GetAverageErrorPercentage(arRange, false), 0.5, 1e-9);      // 2 / 400
  EXPECT_NEAR(o.GetStandardDeviationPercentage(arRange, false), 0.2, 1e-9); // sqrt(0.0016 / 400)
  // R32 errors are values: peak 40^2, percentages of the width 40.
  EXPECT_NEAR(o.GetPSNR(arRange, true), 10.0 * std::log10(1600.0 / 1e-5), 1e-9);
  EXPECT_NEAR(o.GetMaxErrorPercentage(arRange, true), 0.05, 1e-12);
  EXPECT_NEAR(o.GetAverageErrorPercentage(arRange, true), 0.0125, 1e-12);
  EXPECT_NEAR(o.GetStandardDeviationPercentage(arRange, true), 0.005, 1e-12);
  o.Clear();
  EXPECT_EQ(o.GetBytesCompressed(), 0);
}

// The store publishes the same figures as the totals: U8 and U16 errors are fractions of the code range
// already and are not divided by the value range width a second time.
TEST(OzmQBXCompressionTotals, StoreFiguresAgreeWithTheTotals)
{
  OzmQBXCompressionStatistics_s a;
  a.rMaxError = 0.02, a.rError = 0.001, a.rDiff = 0.5, a.rDeviation = 0.0004, a.nVoxels = 100;
  a.nBytesCompressed = 20, a.nBytesUncompressed = 100;
  OzmQBXCompressionTotals_c o;
  o.Add(a);
  OzmQBXCompressionSums_s oSums;
  oSums.nBytesUncompressed = 100, oSums.nBytesCompressed = 20, oSums.rAbsolute = 0.5,
  oSums.rDeviation = 0.0004;
  oSums.rSquared = 0.001, oSums.rLargest = 0.02, oSums.rVoxels = 100;
  const float arRange[2] = {-10, 30};
  for (int32_t eFormat :
       {(int32_t)OZMVOXELFORMAT_U8, (int32_t)OZMVOXELFORMAT_U16, (int32_t)OZMVOXELFORMAT_R32}) {
    SCOPED_TRACE(eFormat);
    const bool isR32 = eFormat == OZMVOXELFORMAT_R32;
    const OzmQBXCompressionFigures_s f = OzmQBX_ComputeCompressionFigures(oSums, eFormat, {-10, 30});
    EXPECT_NEAR(f.rMaxErrorPercentage, o.GetMaxErrorPercentage(arRange, isR32), 1e-12);
    EXPECT_NEAR(f.rAverageErrorPercentage, o.GetAverageErrorPercentage(arRange, isR32), 1e-12);
    EXPECT_NEAR(f.rStandardDeviationPercentage, o.GetStandardDeviationPercentage(arRange, isR32), 1e-9);
    EXPECT_NEAR(f.rPSNR, o.GetPSNR(arRange, isR32), 1e-6);
  }
  EXPECT_NEAR(OzmQBX_ComputeCompressionFigures(oSums, OZMVOXELFORMAT_U8, {-10, 30}).rMaxErrorPercentage, 2.0,
              1e-12);
}

TEST(OzmQBXCompressionPreview, PreviewableChannels)
{
  struct Case_s
  {
    bool isLossy, isRenderable, isDiscrete;
    int32_t eFormat;
    bool isExpected;
  } aCases[] = {
      {true, true, false, Format::FORMAT_R32, true},   {true, true, false, Format::FORMAT_U8, true},
      {true, true, false, Format::FORMAT_U16, true},   {false, true, false, Format::FORMAT_R32, false},
      {true, false, false, Format::FORMAT_R32, false}, {true, true, true, Format::FORMAT_R32, false},
      {true, true, false, Format::FORMAT_U32, false},  {true, true, false, Format::FORMAT_1BIT, false},
      {true, true, false, Format::FORMAT_R64, false},
  };
  for (const Case_s &c : aCases)
    EXPECT_EQ(OzmQBXCompressionPreview_IsPreviewable(c.isLossy, c.isRenderable, c.isDiscrete, c.eFormat),
              c.isExpected)
        << c.isLossy << c.isRenderable << c.isDiscrete << " format " << c.eFormat;
}

std::unique_ptr<OzmDataBlock_c> Brick(Format eFormat, int32_t n, bool isPadded)
{
  auto p = OzmDataBlock_c::Create3D(eFormat, 1, n, n, n,
                                    isPadded ? Ozm::KavraLib::DataBlock::MEMORY_GL_TEXTURE
                                             : Ozm::KavraLib::DataBlock::MEMORY_CPU);
  p->GetWriteBuffer(eFormat);
  for (int32_t z = 0; z < n; ++z)
    for (int32_t y = 0; y < n; ++y)
      for (int32_t x = 0; x < n; ++x) {
        const double v =
            10 * std::sin(x * 0.3) * std::cos(y * 0.2) + 0.5 * z + ((x * 7 + y * 13 + z * 5) % 11) * 0.8;
        if (eFormat == Format::FORMAT_R32)
          At<float>(*p, x, y, z) = (float)v;
        else
          At<uint8_t>(*p, x, y, z) = (uint8_t)std::lround((v + 10) / 40 * 254);
      }
  return p;
}

// The figures of a known brick, recomputed sample by sample from the decoded block; the delta mode gives
// decoded minus produced.
TEST(OzmQBXCompressionPreview, KnownBrickFiguresAndDelta)
{
  const float arRange[2] = {-10, 30};
  for (Format eFormat : {Format::FORMAT_R32, Format::FORMAT_U8}) {
    SCOPED_TRACE(eFormat);
    auto pProduced = Brick(eFormat, 16, false);
    OzmQBXCompressionStatistics_s o;
    auto pDecoded = OzmQBXCompressionPreview_Run(pProduced.get(), 1, 2.0f, arRange, false, 0, false, o);
    ASSERT_TRUE(pDecoded);
    EXPECT_EQ(o.nVoxels, 4096);
    EXPECT_EQ(o.nBytesUncompressed, eFormat == Format::FORMAT_R32 ? 16384 : 4096);
    EXPECT_GT(o.nBytesCompressed, 0);
    if (eFormat == Format::FORMAT_R32) {
      EXPECT_LT(o.nBytesCompressed, o.nBytesUncompressed) << "it compresses";
    }
    double rDiff = 0, rMax = 0, rError = 0;
    for (int32_t z = 0; z < 16; ++z)
      for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
          double d =
              eFormat == Format::FORMAT_R32
                  ? (double)(At<float>(*pDecoded, x, y, z) - At<float>(*pProduced, x, y, z))
                  : ((double)At<uint8_t>(*pDecoded, x, y, z) - At<uint8_t>(*pProduced, x, y, z)) / 255.0;
          rDiff += std::fabs(d);
          rMax = std::max(rMax, std::fabs(d));
          rError += d * d;
        }
    EXPECT_NEAR(o.rDiff, rDiff, 1e-9 * (1 + rDiff));
    EXPECT_NEAR(o.rMaxError, rMax, 1e-12);
    EXPECT_NEAR(o.rError, rError, 1e-9 * (1 + rError));
    EXPECT_GT(o.rError, 0) << "the tolerance is lossy";

    OzmQBXCompressionStatistics_s oDelta;
    auto pDelta = OzmQBXCompressionPreview_Run(pProduced.get(), 2, 2.0f, arRange, false, 0, false, oDelta);
    ASSERT_TRUE(pDelta);
    EXPECT_EQ(oDelta.rError, o.rError);
    for (int32_t z = 0; z < 16; ++z)
      for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
          if (eFormat == Format::FORMAT_R32) {
            ASSERT_EQ(At<float>(*pDelta, x, y, z),
                      At<float>(*pDecoded, x, y, z) - At<float>(*pProduced, x, y, z));
          } else {
            const int32_t d = (int32_t)At<uint8_t>(*pDecoded, x, y, z) - At<uint8_t>(*pProduced, x, y, z);
            ASSERT_EQ(At<uint8_t>(*pDelta, x, y, z), std::clamp(d + 128, 0, 255));
          }
        }
  }
}

// The figures count the chunk's samples, whatever padding its block has.
TEST(OzmQBXCompressionPreview, SizesIgnorePadding)
{
  const float arRange[2] = {-10, 30};
  auto pProduced = Brick(Format::FORMAT_R32, 64, true);
  OzmQBXCompressionStatistics_s o;
  auto pDecoded = OzmQBXCompressionPreview_Run(pProduced.get(), 1, 1.0f, arRange, false, 0, true, o);
  ASSERT_TRUE(pDecoded);
  EXPECT_EQ(o.nVoxels, 262144);
  EXPECT_EQ(o.nBytesUncompressed, 1048576);
}

// The post-processor replaces an item's block and reports; items it does not handle are left alone.
class FakeItem_c : public OzmVolumeDataCacheItem_c
{
public:
  explicit FakeItem_c(std::unique_ptr<OzmDataBlock_c> p) : pBlock(std::move(p)) {}
  Ozm::KavraLib::DataBlock *GetDataBlock() override { return pBlock.get(); }
  Ozm::KavraLib::VolumeDataChunk *GetChunk() override { return &cChunk; }
  Ozm::KavraLib::DataBlock *GetDataBlockForWrite() override { return pBlock.get(); }
  void SetConstant(double) override {}
  void CopyFrom(Ozm::KavraLib::VolumeDataCacheItem *) override {}
  bool IsConstant() override { return false; }
  double GetConstantValue() override { return 0; }
  Ozm::KavraLib::DataBlock *CreateDataBlock() override { return nullptr; }
  void SetPriorityFactors(const float[8]) override {}
  float GetPriorityFactor(int32_t) override { return 1; }
  Ozm::KavraLib::VolumeDataChunk *GetChildChunk(int32_t) override { return nullptr; }
  uint64_t GetDataHash() override { return 0; }
  OzmDataBlock_c *CreateDataBlockWithHash(uint64_t *) override { return nullptr; }
  void AdoptDataBlock(OzmDataBlock_c *p) override { pBlock.reset(p), ++nAdopted; }
  OzmMinMaxCubeBase_c *GetMinMaxHierarchy() override { return nullptr; }
  void GetMinMax(float ar[2]) override { ar[0] = arMinMax[0], ar[1] = arMinMax[1]; }
  bool ContainsNoValue() override { return false; }
  bool IsAllNoValue() override { return false; }
  OzmDataBlock_c *GetCurrentDataBlock() override { return pBlock.get(); }
  void GetMinMaxAboveRangeMin(float ar[2]) override { ar[0] = arAboveMin[0], ar[1] = arAboveMin[1]; }
  bool ContainsRangeMinOrLess() override { return false; }
  bool IsAllRangeMinOrLess() override { return false; }
  uint32_t GetTimestamp() override { return 0; }
  bool AreChildrenZero() override { return true; }
  OzmLevel1CacheItem_c *GetParent() override { return nullptr; }
  OzmLevel1CacheItem_c *GetParentItem() override { return nullptr; }
  int32_t GetChildItems(OzmLevel1CacheItem_c *[8]) override { return 0; }
  void WriteToLOD() override {}

  std::unique_ptr<OzmDataBlock_c> pBlock;
  OzmVolumeDataChunk_c cChunk;
  int32_t nAdopted = 0;
  float arMinMax[2] = {0, 0}, arAboveMin[2] = {0, 0};
};

TEST(OzmQBXCompressionPreview, PostProcessorRaisesToleranceAndSkipsChunksWithoutLayer)
{
  OzmQBXCompressionPreviewPostProcessor_c o(OzmFullObjID_g(1, 2), 1, 0.001f);
  EXPECT_EQ(o.GetTolerance(), 0.01f);
  EXPECT_EQ(o.gStore.nObjID, 2);
  FakeItem_c oItem(Brick(Format::FORMAT_R32, 4, false));
  OzmVolumeDataCacheItem_c *apItems[1] = {&oItem};
  o.PostProcess(apItems, 1);
  o.PostProcess(apItems, 0);
  EXPECT_EQ(oItem.nAdopted, 0);
}

// Histogram counting: positions in the value range, its ends, values outside it, NaN and NoValue.
TEST(OzmQBXHistogram, CountsPositionsInTheValueRange)
{
  const float rNaN = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> vSamples = {0.0f, 1.0f, 1.0001f, -0.1f, rNaN, 0.5f, 0.75f, 0.25f};
  struct Case_s
  {
    const char *szName;
    int32_t nBuckets;
    bool isUseNoValue;
    std::vector<uint64_t> vExpected;
  } aCases[] = {
      {"NoValue 0.75 skipped", 4, true, {1, 1, 1, 1}},
      {"NoValue counted by its position", 4, false, {1, 1, 1, 2}},
      {"one bucket takes every counted sample", 1, false, {5}},
  };
  auto pBlock =
      OzmDataBlock_c::Create3D(Format::FORMAT_R32, 1, 8, 1, 1, Ozm::KavraLib::DataBlock::MEMORY_CPU);
  pBlock->GetWriteBuffer(Format::FORMAT_R32);
  for (int32_t x = 0; x < 8; ++x)
    At<float>(*pBlock, x) = vSamples[(size_t)x];
  const int32_t anStart[3] = {0, 0, 0}, anSize[3] = {8, 1, 1};
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szName);
    std::vector<uint64_t> v((size_t)c.nBuckets);
    OzmQBXHistogram_CountRegion(pBlock.get(), anStart, anSize, c.nBuckets, 0, 1, c.isUseNoValue, 0.75f,
                                v.data());
    EXPECT_EQ(v, c.vExpected);
  }

  // U8 codes: 255 is the NoValue code when NoValue is used; 1-bit samples fill the end buckets only.
  auto pU8 = OzmDataBlock_c::Create3D(Format::FORMAT_U8, 1, 4, 1, 1, Ozm::KavraLib::DataBlock::MEMORY_CPU);
  pU8->GetWriteBuffer(Format::FORMAT_U8);
  const uint8_t auCodes[4] = {0, 127, 254, 255};
  for (int32_t x = 0; x < 4; ++x)
    At<uint8_t>(*pU8, x) = auCodes[x];
  const int32_t anSize4[3] = {4, 1, 1};
  std::vector<uint64_t> v(2);
  OzmQBXHistogram_CountRegion(pU8.get(), anStart, anSize4, 2, -5, 5, true, 0, v.data());
  EXPECT_EQ(v, (std::vector<uint64_t>{2, 1}));
  v.assign(2, 0);
  OzmQBXHistogram_CountRegion(pU8.get(), anStart, anSize4, 2, -5, 5, false, 0, v.data());
  EXPECT_EQ(v, (std::vector<uint64_t>{2, 2}));

  auto pBits =
      OzmDataBlock_c::Create3D(Format::FORMAT_1BIT, 1, 10, 2, 1, Ozm::KavraLib::DataBlock::MEMORY_CPU);
  uint8_t *pBytes = pBits->GetWriteBuffer1Bit();
  memset(pBytes, 0, (size_t)pBits->GetAllocatedByteSize());
  pBytes[0] = 0x05;                    // row 0: samples 0 and 2 set
  pBytes[pBits->GetPitch64(1)] = 0x80; // row 1: sample 7 set
  const int32_t anBitStart[3] = {1, 0, 0}, anBitSize[3] = {8, 2, 1};
  v.assign(5, 0);
  OzmQBXHistogram_CountRegion(pBits.get(), anBitStart, anBitSize, 5, 0, 1, true, 0, v.data());
  EXPECT_EQ(v, (std::vector<uint64_t>{14, 0, 0, 0, 2})) << "x 1 to 8 of two rows";
}

class OzmQBXStatisticsPostProcessorTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    KavraModule_c::Start(0, "user", "group");
    pStore = dynamic_cast<OzmQBX_c *>(OzmObj_Create(nullptr, OzmQBX_GetTypeID()));
    ASSERT_NE(pStore, nullptr);
    OzmVolumeDataChannelDescriptorList_t lcChannels;
    for (const char *szName : {"A", "B"}) {
      OzmVolumeDataChannelDescriptor_c oChannel;
      oChannel.eFormat = OZMVOXELFORMAT_R32;
      oChannel.cName = szName;
      oChannel.cValueRange = {0, 1};
      lcChannels.Append(oChannel);
    }
    OzmVolumeDataLayout_c::Setup_s o;
    static int64_t s_nStoreID = 73000;
    o.gStoreID = OzmFullObjID_g(-1, ++s_nStoreID);
    o.anDimensionSize[0] = 40;
    o.anDimensionSize[1] = 36;
    o.anDimensionSize[2] = 20;
    o.nNegativeMargin = o.nPositiveMargin = 2;
    o.pChannels = &lcChannels;
    pLayout = OzmVolumeDataLayout_c::Create(o);
    ASSERT_TRUE(pLayout->BuildLODLayers(OzmDimensionGroup_e::Dimensions_012, 8, 1));
  }
  void TearDown() override
  {
    OzmObj_DeleteOzmObj(pStore, 1);
    KavraModule_c::Stop();
  }

  // An item of chunk i of the channel's first layer, its block filled with v (margins with 1).
  std::unique_ptr<FakeItem_c> Item(int32_t nChannel, int64_t i, float v)
  {
    OzmVolumeDataLayer_c *pLayer = pLayout->FindLayer(OzmDimensionGroup_e::Dimensions_012, nChannel);
    OzmVolumeDataChunk_c cChunk(pLayer, i);
    int32_t anMin[6], anMax[6], anStart[3], anSize[3];
    cChunk.GetMinMax(anMin, anMax);
    OzmQBXChunk_GetInteriorRegion(cChunk, anStart, anSize);
    auto pBlock = OzmDataBlock_c::Create3D(Format::FORMAT_R32, 1, anMax[0] - anMin[0], anMax[1] - anMin[1],
                                           anMax[2] - anMin[2], Ozm::KavraLib::DataBlock::MEMORY_CPU);
    pBlock->GetWriteBuffer(Format::FORMAT_R32);
    for (int32_t z = 0; z < anMax[2] - anMin[2]; ++z)
      for (int32_t y = 0; y < anMax[1] - anMin[1]; ++y)
        for (int32_t x = 0; x < anMax[0] - anMin[0]; ++x) {
          const bool isInterior = x >= anStart[0] && x < anStart[0] + anSize[0] && y >= anStart[1] &&
                                  y < anStart[1] + anSize[1] && z >= anStart[2] && z < anStart[2] + anSize[2];
          At<float>(*pBlock, x, y, z) = isInterior ? v : 1.0f;
        }
    auto p = std::make_unique<FakeItem_c>(std::move(pBlock));
    p->cChunk = cChunk;
    return p;
  }
  int64_t ChunkCount(int32_t nChannel)
  {
    return pLayout->FindLayer(OzmDimensionGroup_e::Dimensions_012, nChannel)->nTotalChunkCount;
  }

  OzmQBX_c *pStore = nullptr;
  OzmVolumeDataLayout_c *pLayout = nullptr;
};

// Every chunk of a layer counts its interior only: neighbours never count a voxel twice, so the histogram
// the store merges holds each voxel of the volume once. Channel 1 contributes nothing.
TEST_F(OzmQBXStatisticsPostProcessorTest, HistogramCountsEachVoxelOnceAndReachesTheStore)
{
  OzmQBXHistogramPostProcessor_c oProcessor(pStore);
  EXPECT_EQ(oProcessor.GetBucketCount(), 256);
  const int64_t nChunks = ChunkCount(0);
  ASSERT_GT(nChunks, 8);
  for (int64_t i = 0; i < nChunks; ++i) {
    auto pItem = Item(0, i, 0.5f);
    pItem->arMinMax[0] = 0.5f - (float)i, pItem->arMinMax[1] = 0.5f;
    OzmVolumeDataCacheItem_c *ap[1] = {pItem.get()};
    oProcessor.PostProcess(ap, 1);
  }
  auto pOther = Item(1, 0, 0.25f);
  pOther->arMinMax[0] = -100, pOther->arMinMax[1] = 100;
  OzmVolumeDataCacheItem_c *ap[1] = {pOther.get()};
  oProcessor.PostProcess(ap, 1);

  ASSERT_EQ(pStore->cHistogramBLOB.GetSize(), 256 * 8);
  const uint64_t *pCounts = static_cast<const uint64_t *>(pStore->cHistogramBLOB.GetBuffer());
  EXPECT_EQ(pCounts[128], 40u * 36u * 20u);
  uint64_t nAll = 0;
  for (int32_t k = 0; k < 256; ++k)
    nAll += pCounts[k];
  EXPECT_EQ(nAll, 40u * 36u * 20u) << "margins are not counted";
  EXPECT_EQ(pStore->cActualValueRange.rMin, 0.5f - (float)(nChunks - 1));
  EXPECT_EQ(pStore->cActualValueRange.rMax, 0.5f);
}

// Mode 1 reports the item's range, mode 2 its range above the value range minimum; channel 1 is skipped.
TEST_F(OzmQBXStatisticsPostProcessorTest, MinMaxValuesReportTheModesRange)
{
  for (int32_t eMode : {1, 2}) {
    SCOPED_TRACE(eMode);
    pStore->eStatisticsMode = eMode;
    pStore->cActualValueRange = {0, 0};
    OzmQBXMinMaxValuesPostProcessor_c oProcessor(pStore, eMode);
    auto pItem = Item(0, 0, 0.5f), pOther = Item(1, 0, 0.5f);
    pItem->arMinMax[0] = -2, pItem->arMinMax[1] = 3;
    pItem->arAboveMin[0] = 0.25f, pItem->arAboveMin[1] = 3;
    pOther->arMinMax[0] = pOther->arAboveMin[0] = -50;
    pOther->arMinMax[1] = pOther->arAboveMin[1] = 50;
    OzmVolumeDataCacheItem_c *ap[2] = {pOther.get(), pItem.get()};
    oProcessor.PostProcess(ap, 2);
    EXPECT_EQ(pStore->cActualValueRange.rMin, eMode == 1 ? -2.0f : 0.25f);
    EXPECT_EQ(pStore->cActualValueRange.rMax, 3.0f);
    EXPECT_TRUE(pStore->cHistogramBLOB.IsEmpty()) << "no histogram from the min/max post-processor";
  }
}

// The preview's figures reach the store's published properties: byte sums and the ratio of one chunk.
TEST_F(OzmQBXStatisticsPostProcessorTest, CompressionPreviewFiguresReachTheStore)
{
  pStore->eCompressionPreviewMode = 1;
  pStore->rCompressionTolerance = 0.001f;
  OzmQBXCompressionPreviewPostProcessor_c oProcessor(pStore);
  EXPECT_EQ(oProcessor.GetMode(), 1);
  EXPECT_EQ(oProcessor.GetTolerance(), 0.01f);
  auto pItem = Item(0, 0, 0.5f);
  const int64_t nBytes = pItem->pBlock->GetByteSize();
  OzmVolumeDataCacheItem_c *ap[1] = {pItem.get()};
  oProcessor.PostProcess(ap, 1);
  EXPECT_EQ(pItem->nAdopted, 1);
  EXPECT_EQ(pStore->nPreviewBytesUncompressed, nBytes);
  ASSERT_GT(pStore->nPreviewBytesCompressed, 0);
  EXPECT_FLOAT_EQ(pStore->rCompressionPreviewRatio, (float)nBytes / (float)pStore->nPreviewBytesCompressed);
  oProcessor.PostProcess(ap, 1);
  EXPECT_EQ(pStore->nPreviewBytesUncompressed, 2 * nBytes) << "the store adds chunk after chunk";
}

// Item states as readers see them: which formats each state serves.
TEST(OzmLevel1CacheItemState, ReaderRules)
{
  // Rows: states 0 to 6; columns: reader format -1 (the channel's), 0 (1-bit) to 6.
  const char *aszTable[7] = {
      "........", // 0 no data
      "........", // 1 needs data
      "XXXXXXXX", // 2 changed
      "XXXXXXXX", // 3 clean
      ".XX.....", // 4 held as U8: 1-bit and U8 readers
      ".XXX....", // 5 held as U16
      ".XXXX...", // 6 held as R32
  };
  for (int32_t eState = 0; eState < 7; ++eState)
    for (int32_t eFormat = -1; eFormat < 7; ++eFormat)
      EXPECT_EQ(OzmLevel1CacheItem_ServesReader(eState, eFormat), aszTable[eState][eFormat + 1] == 'X')
          << "state " << eState << " format " << eFormat;
  for (int32_t eState = 0; eState < 7; ++eState) {
    EXPECT_EQ(OzmLevel1CacheItem_WritesToLOD(eState), eState == 2 || eState == 3);
    EXPECT_EQ(OzmLevel1CacheItem_NeedsWriteBack(eState), eState == 2);
  }
}

TEST(OzmVolumeDataHash, ConstantHashes)
{
  EXPECT_TRUE(OzmVolumeDataHash_IsConstant(0x0101010100000000ull + 0x3f800000u));
  EXPECT_EQ(OzmVolumeDataHash_OfConstant(1.0f), 0x0101010100000000ull + 0x3f800000u);
  EXPECT_EQ(OzmVolumeDataHash_ConstantValue(OzmVolumeDataHash_OfConstant(-2.5f)), -2.5f);
  EXPECT_FALSE(OzmVolumeDataHash_IsConstant(0x0101010100000000ull - 1));
  EXPECT_FALSE(OzmVolumeDataHash_IsConstant(0x0101010100000000ull + 0x100000000ull));
  EXPECT_TRUE(OzmVolumeDataHash_IsConstant(0x0101010100000000ull + 0xffffffffull));
  EXPECT_FALSE(OzmVolumeDataHash_IsConstant(0));
}

} // namespace
