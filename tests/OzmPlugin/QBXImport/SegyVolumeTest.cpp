// The main road: a SEG-Y sample file imported through the real plug-in library into a volume data store
// whose update cycle runs; its chunks are produced by a processing unit's instance, written into the store
// and read back.
#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlockFactory.h"
#include "0_BasicTypes/OzmPluginParameter.h"
#include "0_BasicTypes/OzmQBX/OzmQBX.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "Kavra/0_BasicTypes/OzmQBX/OzmQBXPluginKindTestSupport.h"
#include "OzmPlugin/QBXImport/OzmQBXImportTestHost.h"
#include "common/OzmTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace OzmQBXTest;

namespace {

// The cache item of an engine chunk: a float block over the chunk's voxels with margins.
class EngineCacheItem_c final : public VolumeDataCacheItem
{
public:
  explicit EngineCacheItem_c(const OzmVolumeDataChunk_c &rChunk) : oChunk(rChunk) {}
  ~EngineCacheItem_c() override
  {
    if (pBlock) OzmDataBlockFactory_c::GetInstance(0)->DestroyDataBlock(pBlock);
  }
  DataBlock *GetDataBlock() override { return pBlock; }
  VolumeDataChunk *GetChunk() override { return &oChunk; }
  DataBlock *GetDataBlockForWrite() override { return CreateDataBlock(); }
  void SetConstant(double) override {}
  void CopyFrom(VolumeDataCacheItem *) override {}
  bool IsConstant() override { return false; }
  double GetConstantValue() override { return 0; }
  DataBlock *CreateDataBlock() override
  {
    if (pBlock) return pBlock;
    int32_t anMin[6], anMax[6], an[3] = {1, 1, 1};
    oChunk.GetMinMax(anMin, anMax);
    for (int32_t i = 0; i < 3 && i < oChunk.GetDimensionality(); ++i)
      an[i] = anMax[oChunk.GetDimension(i)] - anMin[oChunk.GetDimension(i)];
    pBlock = OzmDataBlockFactory_c::GetInstance(0)->CreateDataBlock3D(DataBlock::FORMAT_R32, 1, an[0], an[1],
                                                                      an[2], DataBlock::MEMORY_CPU);
    return pBlock;
  }
  void SetPriorityFactors(const float *) override {}
  float GetPriorityFactor(int32_t) override { return 1.0f; }
  VolumeDataChunk *GetChildChunk(int32_t) override { return nullptr; }

  // The block's voxels densely, the first chunk dimension fastest.
  std::vector<float> Dense()
  {
    int32_t nX, nY, nZ, nW, pX, pY, pZ, pW;
    pBlock->GetAllocatedSize(nX, nY, nZ, nW);
    pBlock->GetPitch(pX, pY, pZ, pW);
    const float *p = pBlock->GetReadBufferR32();
    std::vector<float> v;
    for (int32_t z = 0; z < nZ; ++z)
      for (int32_t y = 0; y < nY; ++y)
        for (int32_t x = 0; x < nX; ++x)
          v.push_back(p[(int64_t)z * pZ + (int64_t)y * pY + (int64_t)x * pX]);
    return v;
  }

  OzmVolumeDataChunk_c oChunk;
  DataBlock *pBlock = nullptr;
};

class SegyVolumeTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    pFactory = &SEGYFactory();
    KavraModule_c::Start(0, "user", "group");
    TestPluginQBX_c::Register(pFactory);
    pQBX = TestPluginQBX_c::Create();
    ASSERT_NE(pQBX, nullptr);
    pQBX->CreatePluginParameters(pFactory);
    pQBX->Update();
  }
  void TearDown() override
  {
    OzmObj_DeleteOzmObj(pQBX, 1);
    TestPluginQBX_c::Unregister();
    KavraModule_c::Stop();
  }
  OzmPluginParameter_c *Parameter(const char *szName)
  {
    return OzmPluginParameter_FindByName(&pQBX->lpcPluginParameters, szName);
  }

  PluginFactory *pFactory = nullptr;
  TestPluginQBX_c *pQBX = nullptr;
};

TEST_F(SegyVolumeTest, SmallFileGivesDimensionsAxesValueRangeAndWrittenChunks)
{
  EXPECT_GT(pQBX->lpcPluginParameters.GetNumObjs(), 10) << "one parameter per row of the plug-in";
  EXPECT_EQ(pQBX->GetLayout(), nullptr) << "no file: no dimensions, no layout";
  OzmPluginParameter_c *pFile = Parameter("Filename");
  ASSERT_NE(pFile, nullptr);
  static std::string s_sPath;
  s_sPath = OzmTest::DataPath("segyio/small.sgy");
  TestPluginQBX_c::SetAsUser(pFile,
                             [](OzmPluginParameter_c *p) { p->oValue.cString.Assign(s_sPath.c_str()); });

  EXPECT_STREQ(Parameter("ErrorString")->GetString(), "");
  EXPECT_EQ(Parameter("TracesInFile")->GetInt(), 25);
  const OzmVCL_c &r = pQBX->cVCL;
  ASSERT_EQ(r.eDimensions, 3);
  const struct
  {
    const char *szName;
    const char *szUnit;
    int32_t nSize;
    float rMin, rMax;
  } aAxes[3] = {{"Time", "ms", 50, 0, 196}, {"Crossline", "", 5, 20, 24}, {"Inline", "", 5, 1, 5}};
  OzmVolumeDataLayout_c *pLayout = pQBX->GetLayout();
  ASSERT_NE(pLayout, nullptr);
  EXPECT_TRUE(pLayout->IsRegistered());
  for (int32_t d = 0; d < 3; ++d) {
    SCOPED_TRACE(d);
    EXPECT_STREQ(r.acDimension[d].cName.GetNonNullBuffer(), aAxes[d].szName);
    EXPECT_EQ(r.acDimension[d].nSize, aAxes[d].nSize);
    EXPECT_EQ(r.acDimension[d].cCoordinate.rMin, aAxes[d].rMin);
    EXPECT_EQ(r.acDimension[d].cCoordinate.rMax, aAxes[d].rMax);
    EXPECT_EQ(pLayout->GetDimensionNumSamples(d), aAxes[d].nSize);
    EXPECT_STREQ(pLayout->GetDimensionName(d), aAxes[d].szName);
  }
  EXPECT_STREQ(r.acDimension[0].cUnit.GetNonNullBuffer(), "ms");

  // The value range of the middle inline, as python3-segyio wrote the samples.
  const std::string sBytes = OzmTest::ReadFile(OzmTest::DataPath("segyio/expected/small.f32"));
  std::vector<float> vExpected(sBytes.size() / 4);
  memcpy(vExpected.data(), sBytes.data(), vExpected.size() * 4);
  ASSERT_EQ(vExpected.size(), 50u * 5 * 5);
  const auto oMinMax = std::minmax_element(vExpected.begin() + 2 * 5 * 50, vExpected.begin() + 3 * 5 * 50);
  EXPECT_EQ(r.cValueRange.rMin, *oMinMax.first);
  EXPECT_EQ(r.cValueRange.rMax, *oMinMax.second);
  EXPECT_STREQ(r.cValueName.GetNonNullBuffer(), "Amplitude");
  EXPECT_EQ(r.eVoxelFormat, OZMVOXELFORMAT_R32);
  EXPECT_EQ(pQBX->aeProduceStatus[(int32_t)OzmDimensionGroup_e::Dimensions_012], eOzmQBXProduceStatusNormal);

  // Every chunk of the finest 012 layer: produced by unit 0's instance, written, read back.
  ASSERT_NE(pQBX->GetPluginInstance(0), nullptr);
  const OzmVolumeDataLayer_c *pLayer = pLayout->FindLayer(OzmDimensionGroup_e::Dimensions_012, 0);
  ASSERT_NE(pLayer, nullptr);
  const auto oBefore = OzmVolumeDataCacheImpl_c::GetInstance()->GetWriteCounts();
  const uint64_t uHashBefore = r.uContentsHash;
  for (int64_t c = 0; c < pLayer->nTotalChunkCount; ++c) {
    SCOPED_TRACE(c);
    EngineCacheItem_c oItem(OzmVolumeDataChunk_c(pLayer, c));
    VolumeDataCacheItem *apItems[1] = {&oItem};
    Context_c oContext;
    ASSERT_TRUE(pQBX->ProduceBrick(0, apItems, 1, &oContext));
    EXPECT_TRUE(oContext.lStatus.empty());
    ASSERT_NE(oItem.pBlock, nullptr);
    const std::vector<float> v = oItem.Dense();
    const OzmBLOB_c cData("SegyVolumeTest", v.data(), (int64_t)v.size() * 4);
    int32_t anMin[6], anMax[6];
    oItem.oChunk.GetMinMaxExcludingMargin(anMin, anMax);
    pQBX->WriteChunkData(oItem.oChunk, cData, anMin, anMax, nullptr, 0);

    OzmBLOB_c cBack;
    int32_t anPitch[6];
    ASSERT_TRUE(pQBX->ReadChunkData(oItem.oChunk, &cBack, anPitch));
    ASSERT_EQ(cBack.GetSize(), (int64_t)v.size() * 4);
    int32_t anWithMargins[6], anEnd[6];
    oItem.oChunk.GetMinMax(anWithMargins, anEnd);
    const float *pBack = static_cast<const float *>(cBack.GetBuffer());
    for (int32_t i = anMin[2]; i < anMax[2]; ++i)
      for (int32_t x = anMin[1]; x < anMax[1]; ++x)
        for (int32_t k = anMin[0]; k < anMax[0]; ++k) {
          const int64_t n = (int64_t)(k - anWithMargins[0]) * anPitch[0] +
                            (int64_t)(x - anWithMargins[1]) * anPitch[1] +
                            (int64_t)(i - anWithMargins[2]) * anPitch[2];
          ASSERT_EQ(pBack[n], vExpected[((size_t)i * 5 + x) * 50 + k]) << k << " " << x << " " << i;
        }
  }
  const auto oAfter = OzmVolumeDataCacheImpl_c::GetInstance()->GetWriteCounts();
  EXPECT_EQ(oAfter.nWrites - oBefore.nWrites, pLayer->nTotalChunkCount);
  EXPECT_NE(r.uContentsHash, uHashBefore) << "a written region gives the volume new contents";
}

} // namespace
