#include "0_BasicTypes/OzmQBX/OzmQBXPostProcessor.h"

#include "../OzmDataBlock/OzmDataBlockTestSupport.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheItem.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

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
  void GetMinMax(float[2]) override {}
  bool ContainsNoValue() override { return false; }
  bool IsAllNoValue() override { return false; }
  OzmDataBlock_c *GetCurrentDataBlock() override { return pBlock.get(); }
  void GetMinMaxAboveRangeMin(float[2]) override {}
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
