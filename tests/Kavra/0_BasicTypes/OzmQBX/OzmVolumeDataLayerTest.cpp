// Volume data layers and chunks: chunk ranges, index arithmetic across dimensions and levels of detail,
// parent and child chunks, channel mappings, produce status and remap sources, compression per layer.
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayer.h"

#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "5_ProxyInterface/OzmFatalException.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <vector>

namespace {

typedef OzmDimensionGroup_e G;

OzmVolumeDataChannelDescriptor_c Channel(int32_t eFormat, const char *szName, int32_t isRenderable = 1,
                                         int64_t oMapping = -1, int32_t nMappedValues = 1)
{
  OzmVolumeDataChannelDescriptor_c o;
  o.eFormat = eFormat;
  o.cName = szName;
  o.cValueRange = {0, 1};
  o.isRenderable = isRenderable;
  o.oChannelMapping = oMapping;
  o.nMappedValues = nMappedValues;
  return o;
}

// A store of a cache file that holds every chunk of the layers it is told about.
class FullStore_c : public OzmVolumeDataStore_c
{
public:
  int64_t GetStoredChunkCount(const OzmVolumeDataLayer_c *pLayer) const override
  {
    for (const OzmVolumeDataLayer_c *p : vHeld)
      if (p == pLayer) return p->nTotalChunkCount;
    return 0;
  }
  std::vector<const OzmVolumeDataLayer_c *> vHeld;
};

class OzmVolumeDataLayerTest : public ::testing::Test
{
protected:
  void SetUp() override { KavraModule_c::Start(0, "user", "group"); }
  void TearDown() override { KavraModule_c::Stop(); }

  static OzmVolumeDataLayout_c *Layout(std::initializer_list<int32_t> lSizes,
                                       std::initializer_list<OzmVolumeDataChannelDescriptor_c> lChannels,
                                       int32_t nMargin = 4, int32_t iFullResolution = -1)
  {
    static int64_t s_nStoreID = 70000;
    OzmVolumeDataChannelDescriptorList_t lcChannels;
    for (const OzmVolumeDataChannelDescriptor_c &r : lChannels)
      lcChannels.Append(r);
    OzmVolumeDataLayout_c::Setup_s o;
    o.gStoreID = OzmFullObjID_g(-1, ++s_nStoreID);
    o.nDimensionCount = (int32_t)lSizes.size();
    int32_t d = 0;
    for (int32_t n : lSizes)
      o.anDimensionSize[d++] = n;
    o.nNegativeMargin = o.nPositiveMargin = nMargin;
    o.pChannels = &lcChannels;
    o.eCompressionMethod = eOzmCompressionMethodWavelet;
    o.rCompressionTolerance = 25;
    o.iFullResolutionDimension = iFullResolution;
    return OzmVolumeDataLayout_c::Create(o);
  }
  static void ExpectRange(const OzmVolumeDataLayer_c *p, int64_t nIndex, bool isWithMargins, int32_t nMin,
                          int32_t nMax)
  {
    int32_t anMin[6], anMax[6];
    p->GetChunkMinMax(nIndex, isWithMargins, anMin, anMax);
    EXPECT_EQ(anMin[0], nMin) << "chunk " << nIndex << (isWithMargins ? " with margins" : "");
    EXPECT_EQ(anMax[0], nMax) << "chunk " << nIndex << (isWithMargins ? " with margins" : "");
  }
};

// Size 100, brick 56 and margins 4: two chunks that tile the dimension without margins and overlap by the
// margins with them.
TEST_F(OzmVolumeDataLayerTest, ChunkRangesWithAndWithoutMargins)
{
  OzmVolumeDataLayout_c *pLayout = Layout({100}, {Channel(OZMVOXELFORMAT_R32, "A")});
  OzmVolumeDataLayout_c::CustomLayer_s oCustom;
  oCustom.eGroup = G::Dimensions_0;
  oCustom.anSize[0] = 100;
  oCustom.anBrick[0] = 56;
  oCustom.isUseLayoutMargins = true;
  const OzmVolumeDataLayer_c *p = pLayout->FindOrCreateLayer(oCustom);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetKind(), eOzmVolumeDataLayerKindNoLOD);
  ASSERT_EQ(p->nTotalChunkCount, 2);
  ExpectRange(p, 0, false, 0, 60);
  ExpectRange(p, 1, false, 60, 100);
  ExpectRange(p, 0, true, 0, 64);
  ExpectRange(p, 1, true, 56, 100);
  EXPECT_EQ(pLayout->FindOrCreateLayer(oCustom), p) << "found, not built again";

  struct Region_s
  {
    int32_t nMin, nMax;
    std::vector<int64_t> vChunks;
  };
  const Region_s aRegions[] = {{0, 100, {0, 1}}, {59, 61, {0, 1}}, {60, 61, {1}},
                               {200, 300, {1}},  {-50, -10, {0}},  {30, 30, {}}};
  OzmVolumeDataChunkList_t lcChunks;
  for (const Region_s &r : aRegions) {
    const int32_t anMin[6] = {r.nMin, 0, 0, 0, 0, 0}, anMax[6] = {r.nMax, 1, 1, 1, 1, 1};
    lcChunks.AddNew()->nChunkIndex = 99;
    ASSERT_TRUE(p->GetChunksInRegion(anMin, anMax, &lcChunks, false));
    std::vector<int64_t> v;
    for (const OzmVolumeDataChunk_c &c : lcChunks)
      v.push_back(c.nChunkIndex);
    EXPECT_EQ(v, r.vChunks) << "[" << r.nMin << ", " << r.nMax << ")";
  }
}

// Every index of every layer of two pyramids (3-D and 2-D groups) and of a 4-D custom layer survives the
// trip to chunk coordinates and back, and the chunks tile each dimension exactly without margins.
TEST_F(OzmVolumeDataLayerTest, IndexAndPositionRoundTripIn3DAnd4D)
{
  OzmVolumeDataLayout_c *pLayout = Layout({300, 250, 1000, 7}, {Channel(OZMVOXELFORMAT_U8, "A")});
  ASSERT_TRUE(pLayout->BuildLODLayers(G::Dimensions_012, 120, 3));
  ASSERT_TRUE(pLayout->BuildLODLayers(G::Dimensions_01, 480, 1));
  OzmVolumeDataLayout_c::CustomLayer_s o4D;
  o4D.eGroup = G::Dimensions_0123;
  const int32_t anSize[6] = {300, 250, 1000, 7, 1, 1}, anBrick[6] = {64, 32, 128, 2, 1, 1};
  memcpy(o4D.anSize, anSize, sizeof anSize);
  memcpy(o4D.anBrick, anBrick, sizeof anBrick);
  ASSERT_NE(pLayout->FindOrCreateLayer(o4D), nullptr);

  const OzmVolumeDataLayer_c *pLOD0 = pLayout->FindLayer(G::Dimensions_012, 0);
  ASSERT_NE(pLOD0, nullptr);
  EXPECT_EQ(pLOD0->anChunkCount[0], 3);
  EXPECT_EQ(pLOD0->anChunkCount[1], 3);
  EXPECT_EQ(pLOD0->anChunkCount[2], 9);
  EXPECT_EQ(pLOD0->anChunkCount[3], 7) << "outside the group every voxel is its own chunk coordinate";
  EXPECT_EQ(pLOD0->anChunkStride[2], 9);

  for (int32_t i = 0; i < pLayout->GetLayerCount(); ++i) {
    const OzmVolumeDataLayer_c *p = pLayout->GetLayer(i);
    SCOPED_TRACE(i);
    for (int64_t n = 0; n < p->nTotalChunkCount; ++n) {
      int32_t c[6];
      p->ChunkIndexToPosition(n, c);
      ASSERT_EQ(p->ChunkPositionToIndex(c), n);
      for (int32_t d = 0; d < 6; ++d)
        ASSERT_LT(c[d], p->anChunkCount[d]);
    }
    // Along each dimension the chunks of the first row tile [0, size) without gaps or overlaps.
    for (int32_t d = 0; d < 6; ++d) {
      int32_t nExpectedMin = 0;
      for (int32_t k = 0; k < p->anChunkCount[d]; ++k) {
        int32_t anMin[6], anMax[6];
        p->GetChunkMinMax(k * p->anChunkStride[d], false, anMin, anMax);
        ASSERT_EQ(anMin[d], nExpectedMin) << "dimension " << d << " chunk " << k;
        nExpectedMin = anMax[d];
      }
      ASSERT_EQ(nExpectedMin, p->anDimensionSize[d]) << "dimension " << d;
    }
  }
}

// Levels of detail: a chunk of level L covers brick << L voxels; LODs continue (kind 3) until the decimated
// dimensions fit one chunk; the full-resolution dimension keeps its brick and is not decimated.
TEST_F(OzmVolumeDataLayerTest, LevelsOfDetailAndTheFullResolutionDimension)
{
  OzmVolumeDataLayout_c *pLayout = Layout({300, 250, 1000}, {Channel(OZMVOXELFORMAT_U8, "A")});
  ASSERT_TRUE(pLayout->BuildLODLayers(G::Dimensions_012, 120, 3));
  std::vector<const OzmVolumeDataLayer_c *> vLODs;
  for (const OzmVolumeDataLayer_c *p = pLayout->FindLayer(G::Dimensions_012, 0); p; p = p->GetCoarser())
    vLODs.push_back(p);
  ASSERT_EQ(vLODs.size(), 5u) << "3 requested, 2 more until dimension 2 fits one chunk";
  const int32_t anBrick2[5] = {120, 240, 480, 960, 1920};
  const int32_t anCount2[5] = {9, 5, 3, 2, 1};
  for (int32_t L = 0; L < 5; ++L) {
    EXPECT_EQ(vLODs[L]->nLOD, L);
    EXPECT_EQ(vLODs[L]->anBrickSize[2], anBrick2[L]);
    EXPECT_EQ(vLODs[L]->anChunkCount[2], anCount2[L]);
    EXPECT_EQ(vLODs[L]->GetKind(), L < 3 ? eOzmVolumeDataLayerKindStandard : eOzmVolumeDataLayerKindExtraLOD);
    EXPECT_EQ(vLODs[L]->GetStoredProduceStatus(),
              L < 3 ? eOzmQBXProduceStatusNormal : eOzmQBXProduceStatusUnavailable);
  }
  EXPECT_EQ(pLayout->FindLastLODLayer(G::Dimensions_012, 0), vLODs[4]);
  ExpectRange(vLODs[1], 0, false, 0, 244);
  ExpectRange(vLODs[1], 1, false, 244, 300);
  EXPECT_EQ(vLODs[1]->GetVoxelCount(false), 150ll * 125 * 500);
  EXPECT_EQ(vLODs[0]->GetVoxelCount(true), (300ll + 2 * 8) * (250 + 2 * 8) * (1000 + 8 * 8));

  OzmVolumeDataLayout_c *pFull = Layout({300, 250, 1000}, {Channel(OZMVOXELFORMAT_U8, "A")}, 4, 2);
  ASSERT_TRUE(pFull->BuildLODLayers(G::Dimensions_012, 120, 2));
  std::vector<const OzmVolumeDataLayer_c *> vFull;
  for (const OzmVolumeDataLayer_c *p = pFull->FindLayer(G::Dimensions_012, 0); p; p = p->GetCoarser())
    vFull.push_back(p);
  ASSERT_EQ(vFull.size(), 3u) << "LODs stop once dimensions 0 and 1 have one chunk each";
  for (const OzmVolumeDataLayer_c *p : vFull) {
    EXPECT_EQ(p->anBrickSize[2], 120);
    EXPECT_EQ(p->anChunkCount[2], 9);
  }
  EXPECT_EQ(vFull[2]->anBrickSize[0], 480);
  EXPECT_EQ(vFull[2]->GetVoxelCount(false), 75ll * 63 * 1000);
  int32_t nBits = 0;
  int32_t c[6] = {1, 2, 7, 0, 0, 0};
  const int64_t nParent = vFull[0]->GetParentChunkIndex(vFull[0]->ChunkPositionToIndex(c), vFull[1], &nBits);
  vFull[1]->ChunkIndexToPosition(nParent, c);
  EXPECT_EQ(c[0], 0);
  EXPECT_EQ(c[1], 1);
  EXPECT_EQ(c[2], 7) << "the full-resolution dimension keeps its coordinate";
  EXPECT_EQ(nBits, 1 | 0 | 4);
}

// Each chunk's parent holds it, and the parent lists it among its children at the place of its child bits;
// children beyond an odd chunk count are -1.
TEST_F(OzmVolumeDataLayerTest, ParentAndChildChunks)
{
  OzmVolumeDataLayout_c *pLayout = Layout({300, 250, 1000}, {Channel(OZMVOXELFORMAT_U8, "A")});
  ASSERT_TRUE(pLayout->BuildLODLayers(G::Dimensions_012, 120, 2));
  const OzmVolumeDataLayer_c *pFine = pLayout->FindLayer(G::Dimensions_012, 0);
  const OzmVolumeDataLayer_c *pCoarse = pFine->GetCoarser();
  for (int64_t n = 0; n < pFine->nTotalChunkCount; ++n) {
    int32_t nBits = -1;
    const int64_t nParent = pFine->GetParentChunkIndex(n, pCoarse, &nBits);
    ASSERT_GE(nBits, 0);
    ASSERT_LT(nBits, 8);
    int64_t anChild[8];
    pCoarse->GetChildChunkIndices(nParent, pFine, anChild);
    ASSERT_EQ(anChild[nBits], n);
    int32_t anMin[6], anMax[6], anParentMin[6], anParentMax[6];
    pFine->GetChunkMinMax(n, false, anMin, anMax);
    pCoarse->GetChunkMinMax(nParent, false, anParentMin, anParentMax);
    for (int32_t d = 0; d < 3; ++d) {
      ASSERT_GE(anMin[d], anParentMin[d]);
      ASSERT_LE(anMax[d], anParentMax[d]);
    }
  }
  // The last coarse chunk of dimensions with odd counts (3, 3, 9 below 2, 2, 5) has one child.
  const int32_t cLast[6] = {1, 1, 4, 0, 0, 0};
  int64_t anChild[8];
  pCoarse->GetChildChunkIndices(pCoarse->ChunkPositionToIndex(cLast), pFine, anChild);
  const int32_t cOnly[6] = {2, 2, 8, 0, 0, 0};
  EXPECT_EQ(anChild[0], pFine->ChunkPositionToIndex(cOnly));
  for (int32_t j = 1; j < 8; ++j)
    EXPECT_EQ(anChild[j], -1) << j;
}

// Trace-mapped channels: a column of values per trace, one chunk along dimension 0 (or none with a single
// value); a channel without LODs has LOD 0 only; the channels of one arrangement are chained in order.
TEST_F(OzmVolumeDataLayerTest, ChannelMappingsAndChannelsWithoutLODs)
{
  const int64_t nTrace = OzmTraceVolumeDataChannelMapping_c::c_nIdentifier;
  OzmVolumeDataLayout_c *pLayout =
      Layout({300, 250, 1000},
             {Channel(OZMVOXELFORMAT_U8, "Amplitude"), Channel(OZMVOXELFORMAT_R32, "Four", 1, nTrace, 4),
              Channel(OZMVOXELFORMAT_R32, "One", 1, nTrace, 1), Channel(OZMVOXELFORMAT_U32, "Class", 0)});
  ASSERT_TRUE(pLayout->BuildLODLayers(G::Dimensions_012, 120, 1));
  const OzmVolumeDataLayer_c *pPrimary = pLayout->FindLayer(G::Dimensions_012, 0);
  const OzmVolumeDataLayer_c *pFour = pLayout->FindLayer(G::Dimensions_012, 1);
  const OzmVolumeDataLayer_c *pOne = pLayout->FindLayer(G::Dimensions_012, 2);
  const OzmVolumeDataLayer_c *pClass = pLayout->FindLayer(G::Dimensions_012, 3);
  ASSERT_TRUE(pPrimary && pFour && pOne && pClass);
  EXPECT_EQ(pLayout->FindLayer(G::Dimensions_012, 4), nullptr) << "a channel beyond the last";
  EXPECT_EQ(pLayout->FindLayer(G::Dimensions_01, 0), nullptr) << "a group without layers";
  EXPECT_EQ(pFour->GetPrimary(), pPrimary);
  EXPECT_EQ(pFour->GetChannelMapping(), OzmTraceVolumeDataChannelMapping_c::GetInstance());
  EXPECT_EQ(pFour->eDimensionGroup, G::Dimensions_012);
  EXPECT_EQ(pFour->anDimensionSize[0], 4);
  EXPECT_EQ(pFour->anBrickSize[0], 4);
  EXPECT_EQ(pFour->anChunkCount[0], 1);
  EXPECT_EQ(pOne->eDimensionGroup, G::Dimensions_12) << "a single value per trace drops dimension 0";
  EXPECT_EQ(pLayout->GetChannelMappingKind(1), 1);
  EXPECT_EQ(pLayout->GetChannelMappingKind(0), 0);
  for (int64_t n = 0; n < pPrimary->nTotalChunkCount; ++n) {
    const int64_t nMapped = pFour->MapChunkIndex(n);
    const int64_t nFirst =
        OzmTraceVolumeDataChannelMapping_c::GetInstance()->GetFirstPrimaryChunkIndex(pPrimary, nMapped);
    int32_t c[6], cFirst[6];
    pPrimary->ChunkIndexToPosition(n, c);
    pPrimary->ChunkIndexToPosition(nFirst, cFirst);
    ASSERT_EQ(cFirst[0], 0);
    ASSERT_EQ(cFirst[1], c[1]);
    ASSERT_EQ(cFirst[2], c[2]);
  }
  const float arPosition[6] = {299.5f, 130, 999, 0, 0, 0};
  const int32_t cExpected[6] = {0, 1, 8, 0, 0, 0};
  EXPECT_EQ(pFour->GetChunkIndexAtPosition(arPosition), pFour->ChunkPositionToIndex(cExpected));

  EXPECT_EQ(pClass->GetKind(), eOzmVolumeDataLayerKindNoLOD);
  EXPECT_EQ(pClass->GetCoarser(), nullptr) << "not renderable: LOD 0 only";
  EXPECT_NE(pPrimary->GetCoarser(), nullptr) << "a LOD count of 1 still gets the extra levels";
  EXPECT_EQ(pPrimary->GetCoarser()->GetKind(), eOzmVolumeDataLayerKindExtraLOD);

  // A chunk of the mapped layer stands for the primary region of its whole trace column; a range made from
  // it covers the primary chunks its own region overlaps.
  int32_t anMin[6], anMax[6];
  OzmTraceVolumeDataChannelMapping_c::GetInstance()->GetPrimaryRegion(pPrimary, 4, anMin, anMax);
  EXPECT_EQ(anMin[0], 0);
  EXPECT_EQ(anMax[0], 300);
  EXPECT_EQ(anMin[1], 124);
  EXPECT_EQ(anMax[1], 244);
  OzmVolumeDataChunk_c oChunk(pFour, 0);
  OzmVolumeDataChunkRange_c oRange(pPrimary, oChunk);
  EXPECT_EQ(oRange.GetCount(), 1);
  EXPECT_TRUE(oRange.Contains(OzmVolumeDataChunk_c(pPrimary, 0)));
  EXPECT_FALSE(oRange.Contains(OzmVolumeDataChunk_c(pClass, 0))) << "another layer";
  EXPECT_FALSE(oRange.Contains(OzmVolumeDataChunk_c(pPrimary, 1)));
  EXPECT_THROW(pLayout->FindLayer(G::Dimensions_012, 1)->GetFormatHashSeed(7), Ozm::KavraLib::FatalException);
}

TEST_F(OzmVolumeDataLayerTest, ChunksOfDefaultAndOtherLayers)
{
  const OzmVolumeDataChunk_c oDefault;
  EXPECT_EQ(oDefault.nChunkIndex, -1);
  EXPECT_EQ(oDefault.nLayerIndex, -1);
  EXPECT_EQ(oDefault.GetLayout(), nullptr);
  EXPECT_EQ(OzmVolumeDataChunkWithLayout_c().nValue, -1);

  OzmVolumeDataLayout_c *pLayout = Layout({300, 250, 1000}, {Channel(OZMVOXELFORMAT_U8, "A")});
  ASSERT_TRUE(pLayout->BuildLODLayers(G::Dimensions_012, 120, 1));
  const OzmVolumeDataLayer_c *p = pLayout->FindLayer(G::Dimensions_012, 0);
  const OzmVolumeDataChunk_c oChunk(p, 13);
  EXPECT_EQ(oChunk.GetLayoutObject(), pLayout);
  EXPECT_EQ(oChunk.GetDimensionality(), 3);
  EXPECT_EQ(oChunk.GetDimension(2), 2);
  EXPECT_EQ(oChunk.nLayerIndex, p->GetIndex());
  int32_t anMin[6], anMax[6];
  oChunk.GetMinMaxExcludingMargin(anMin, anMax);
  EXPECT_EQ(anMin[0], 124); // chunk (1, 1, 1)
  EXPECT_EQ(anMax[0], 244);

  OzmVolumeDataChunkList_t lcList;
  const int32_t anAll[6] = {0, 0, 0, 0, 0, 0}, anEnd[6] = {300, 250, 1000, 1, 1, 1};
  ASSERT_TRUE(p->GetChunksInRegion(anAll, anEnd, &lcList, false));
  ASSERT_EQ(lcList.GetCount(), 81);
  for (int32_t i = 0; i < 81; ++i)
    ASSERT_EQ(lcList[i].nChunkIndex, i) << "range order is index order for the whole layer";
  ASSERT_TRUE(p->GetChunksInRegion(anAll, anEnd, &lcList, true));
  EXPECT_EQ(lcList.GetCount(), 162);
}

// Produce status: the standard levels are Normal, extra levels Unavailable and their own remap source; a
// layer that cannot produce is Remapped from a Normal layer of an adjacent group at its LOD, but not from a
// finer LOD; a layer whose cache file holds all its chunks is Normal whatever its status.
TEST_F(OzmVolumeDataLayerTest, ProduceStatusAndRemapSources)
{
  OzmVolumeDataLayout_c *pLayout = Layout({300, 250, 1000}, {Channel(OZMVOXELFORMAT_U8, "A")});
  ASSERT_TRUE(pLayout->BuildLODLayers(G::Dimensions_012, 120, 2));
  ASSERT_TRUE(pLayout->BuildLODLayers(G::Dimensions_01, 480, 1));
  OzmVolumeDataLayer_c *p012 = pLayout->FindLayer(G::Dimensions_012, 0);
  OzmVolumeDataLayer_c *p01 = pLayout->FindLayer(G::Dimensions_01, 0);
  OzmVolumeDataLayer_c *pExtra = p012->GetCoarser()->GetCoarser();
  EXPECT_EQ(p012->GetProduceStatus(), eOzmQBXProduceStatusNormal);
  EXPECT_EQ(pExtra->GetRemapSourceLayer(), pExtra);
  EXPECT_EQ(pExtra->GetProduceStatus(), eOzmQBXProduceStatusUnavailable);

  p01->SetProduceStatus(eOzmQBXProduceStatusUnavailable, 0);
  EXPECT_EQ(p01->GetRemapSourceLayer(), p012);
  EXPECT_EQ(p01->GetProduceStatus(), eOzmQBXProduceStatusRemapped);

  OzmVolumeDataLayer_c *p012LOD1 = p012->GetCoarser();
  p012LOD1->SetProduceStatus(eOzmQBXProduceStatusUnavailable, 0);
  EXPECT_EQ(p012LOD1->GetRemapSourceLayer(), p012) << "the finer level is the best source";
  EXPECT_EQ(p012LOD1->GetProduceStatus(), eOzmQBXProduceStatusUnavailable) << "but not a Remapped one";

  FullStore_c oStore;
  oStore.vHeld.push_back(p012LOD1);
  OzmVolumeDataCacheImpl_c::GetInstance()->SetLayoutStoreInfo(pLayout, eOzmCompressionMethodWavelet, 25,
                                                              &oStore, false);
  const int32_t nNotices = OzmVolumeDataCacheImpl_c::GetInstance()->GetCounts().nStorageStateChanged;
  p012LOD1->SetStorageState(eOzmVolumeDataLayerStorageCacheFile);
  EXPECT_TRUE(p012LOD1->IsFullyStored());
  EXPECT_EQ(p012LOD1->GetProduceStatus(), eOzmQBXProduceStatusNormal);
  EXPECT_EQ(OzmVolumeDataCacheImpl_c::GetInstance()->GetCounts().nStorageStateChanged, nNotices + 1);

  // The stored count follows the layers in state 2, also when a layer leaves it for state 1.
  p012->SetStorageState(eOzmVolumeDataLayerStorageCacheFile);
  EXPECT_EQ(pLayout->GetStoredLayerCount(), 2);
  p012->SetStorageState(eOzmVolumeDataLayerStorageLevel2);
  EXPECT_EQ(pLayout->GetStoredLayerCount(), 1);
  p012->SetStorageState(eOzmVolumeDataLayerStorageLevel2);
  EXPECT_EQ(OzmVolumeDataCacheImpl_c::GetInstance()->GetCounts().nStorageStateChanged, nNotices + 3)
      << "an unchanged state tells nobody";
  pLayout->SetStoreInfo(eOzmCompressionMethodWavelet, 25, nullptr, false);
}

TEST_F(OzmVolumeDataLayerTest, CompressionAndFormatHashSeedPerChannel)
{
  OzmVolumeDataLayout_c *pLayout =
      Layout({100, 100, 100}, {Channel(OZMVOXELFORMAT_R32, "Amplitude"), Channel(OZMVOXELFORMAT_U32, "Class"),
                               Channel(OZMVOXELFORMAT_U8, "Byte")});
  ASSERT_TRUE(pLayout->BuildLODLayers(G::Dimensions_012, 120, 1));
  const OzmVolumeDataLayer_c *pAmplitude = pLayout->FindLayer(G::Dimensions_012, 0);
  const OzmVolumeDataLayer_c *pClass = pLayout->FindLayer(G::Dimensions_012, 1);
  const OzmVolumeDataLayer_c *pByte = pLayout->FindLayer(G::Dimensions_012, 2);
  EXPECT_EQ(pAmplitude->GetCompressionMethod(), eOzmCompressionMethodWavelet);
  EXPECT_EQ(pAmplitude->GetCompressionTolerance(), 25);
  EXPECT_EQ(pClass->GetCompressionMethod(), eOzmCompressionMethodRLE) << "a discrete channel is not lossy";
  EXPECT_EQ(pClass->GetCompressionTolerance(), 0);

  const uint64_t e = 0x7832b8f0ec78635full;
  EXPECT_EQ(pAmplitude->GetFormatHashSeed(-1), e ^ 0x14d4459ee53e3b44ull);
  EXPECT_EQ(pAmplitude->GetFormatHashSeed(OZMVOXELFORMAT_U64), e ^ 0xbcd36773f3116733ull);
  const uint64_t v = 0x3F800000ull * 45985432099125ull; // range (0, 1)
  EXPECT_EQ(pByte->GetFormatHashSeed(-1), v ^ e ^ 0x7ee55dbdb46fb244ull);
  EXPECT_EQ(pAmplitude->GetFormatHashSeed(OZMVOXELFORMAT_1BIT), v ^ e ^ 0xbdb46fb2447ee55dull);
  EXPECT_THROW(pAmplitude->GetFormatHashSeed(7), Ozm::KavraLib::FatalException);
}

// Custom arrangements come from clients: a brick below one voxel is refused where it would have divided
// by zero, and so is a mapped channel with no values per trace.
TEST_F(OzmVolumeDataLayerTest, ABrickBelowOneIsRefusedInsteadOfDividing)
{
  OzmVolumeDataLayout_c *pLayout = Layout({100, 100, 100}, {Channel(OZMVOXELFORMAT_U8, "A")});
  OzmVolumeDataLayout_c::CustomLayer_s o;
  o.eGroup = G::Dimensions_012;
  for (int32_t d = 0; d < 3; ++d)
    o.anSize[d] = 100;
  o.anBrick[0] = o.anBrick[1] = 32;
  o.anBrick[2] = 0;
  EXPECT_EQ(pLayout->FindOrCreateLayer(o), nullptr);
  o.anBrick[2] = -4;
  EXPECT_EQ(pLayout->FindOrCreateLayer(o), nullptr);
  EXPECT_FALSE(pLayout->BuildLODLayers(G::Dimensions_012, 0, 2));
  const int32_t anBricks[3] = {64, 0, 64};
  OzmVolumeDataLayer_c *apOut[2] = {};
  EXPECT_FALSE(pLayout->FindOrCreateLODChain(G::Dimensions_012, anBricks, 2, 2, 2, apOut, 0));
  EXPECT_EQ(pLayout->GetLayerCount(), 0);

  OzmVolumeDataLayout_c *pMapped =
      Layout({100, 100, 100},
             {Channel(OZMVOXELFORMAT_U8, "A"),
              Channel(OZMVOXELFORMAT_R32, "None", 1, OzmTraceVolumeDataChannelMapping_c::c_nIdentifier, 0)});
  EXPECT_FALSE(pMapped->BuildLODLayers(G::Dimensions_012, 120, 2));
  EXPECT_EQ(pMapped->GetLayerCount(), 0) << "nothing of the pyramid is left behind";

  OzmVolumeDataLayerDescriptor oDescriptor;
  oDescriptor.eDimensionGroup = G::Dimensions_0;
  oDescriptor.anBrickSize[0] = 0;
  EXPECT_FALSE(oDescriptor.ComputeDerived());
  EXPECT_EQ(oDescriptor.nTotalChunkCount, 0);
}

// The layer table has 1024 slots: the layer after the last is refused, not written past the table.
TEST_F(OzmVolumeDataLayerTest, TheLayerTableRefusesLayersBeyondItsEnd)
{
  OzmVolumeDataLayout_c *pLayout = Layout({100, 100, 100}, {Channel(OZMVOXELFORMAT_U8, "A")});
  OzmVolumeDataLayout_c::CustomLayer_s o;
  o.eGroup = G::Dimensions_012;
  for (int32_t d = 0; d < 3; ++d) {
    o.anSize[d] = 100;
    o.anBrick[d] = 64;
  }
  for (int32_t i = 0; i < OzmVolumeDataLayout_c::c_nMaxLayers; ++i) {
    o.anOffset[0] = i;
    ASSERT_NE(pLayout->FindOrCreateLayer(o), nullptr) << i;
  }
  o.anOffset[0] = -1;
  EXPECT_EQ(pLayout->FindOrCreateLayer(o), nullptr);
  EXPECT_EQ(pLayout->GetLayerCount(), OzmVolumeDataLayout_c::c_nMaxLayers);
  EXPECT_FALSE(pLayout->BuildLODLayers(G::Dimensions_01, 120, 1));
  const int32_t anBricks[3] = {64, 64, 64};
  OzmVolumeDataLayer_c *apOut[1] = {};
  EXPECT_FALSE(pLayout->FindOrCreateLODChain(G::Dimensions_012, anBricks, 0, 0, 1, apOut, 0));
  EXPECT_EQ(pLayout->GetLayer(OzmVolumeDataLayout_c::c_nMaxLayers), nullptr);
}

// A pyramid goes on while a decimated dimension has more than one chunk: margins that keep the chunk count
// above one at every level are refused when the table would overflow instead of building levels without end,
// and levels where no channel has layers end the pyramid.
TEST_F(OzmVolumeDataLayerTest, APyramidThatNeverReachesOneChunkIsRefused)
{
  OzmVolumeDataLayout_c *pLayout = Layout({5000, 100, 100}, {Channel(OZMVOXELFORMAT_U8, "A")}, INT32_MIN);
  EXPECT_FALSE(pLayout->BuildLODLayers(G::Dimensions_012, 3, 1));
  EXPECT_EQ(pLayout->GetLayerCount(), 0);

  OzmVolumeDataLayout_c *pHidden = Layout({5000, 100, 100}, {Channel(OZMVOXELFORMAT_U8, "A", 0)});
  EXPECT_TRUE(pHidden->BuildLODLayers(G::Dimensions_012, 120, INT32_MAX));
  EXPECT_EQ(pHidden->GetLayerCount(), 1);
}

// Client-sized arrangements at the ends of the 32-bit range: child coordinates, scaled margins of coarse
// levels and voxel ranges are worked out in 64 bits and kept within int32, never wrapped.
TEST_F(OzmVolumeDataLayerTest, ArrangementsAtTheEndsOfTheRangeDoNotWrap)
{
  OzmVolumeDataLayout_c *pLayout = Layout({100, 100, 100}, {Channel(OZMVOXELFORMAT_U8, "A")});
  OzmVolumeDataLayout_c::CustomLayer_s o;
  o.eGroup = G::Dimensions_0;
  o.anSize[0] = INT32_MAX;
  const OzmVolumeDataLayer_c *pLong = pLayout->FindOrCreateLayer(o);
  ASSERT_NE(pLong, nullptr);
  ASSERT_EQ(pLong->anChunkCount[0], INT32_MAX);
  int64_t anChild[8];
  pLong->GetChildChunkIndices(pLong->nTotalChunkCount - 1, pLong, anChild);
  for (int64_t n : anChild)
    EXPECT_EQ(n, -1) << "the children lie beyond the layer";

  o.anSize[0] = 100;
  o.anBrick[0] = 10;
  o.isBorder = 1;
  o.anBorderBefore[0] = INT32_MIN;
  o.anExtraBefore[0] = INT32_MAX;
  const OzmVolumeDataLayer_c *pBorder = pLayout->FindOrCreateLayer(o);
  ASSERT_NE(pBorder, nullptr);
  int32_t anMin[6], anMax[6];
  pBorder->GetChunkMinMax(1, true, anMin, anMax);
  EXPECT_EQ(anMin[0], INT32_MAX) << "min(10 - extra, -border) = 2^31, kept within int32";

  const int32_t anBricks[3] = {32, 32, 32};
  OzmVolumeDataLayer_c *apOut[3] = {};
  ASSERT_TRUE(pLayout->FindOrCreateLODChain(G::Dimensions_012, anBricks, 1 << 30, 1 << 30, 3, apOut, 0));
  EXPECT_EQ(apOut[1]->anExtraMarginBefore[1], INT32_MAX);
  EXPECT_EQ(apOut[2]->anExtraMarginAfter[2], INT32_MAX);
  EXPECT_EQ(apOut[2]->anBrickSize[0], 128);
}

} // namespace
