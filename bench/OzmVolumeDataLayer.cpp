// Chunk arithmetic of volume data layers against bare loops of the same arithmetic, measured in the same run.
// Goals: one chunk index arithmetic operation in 10 to 30 ns; the chunks of a region of 1000 chunks listed in
// under 20 us.
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayer.h"

#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A 3-D volume of 2000 x 1500 x 1200 voxels, bricks of 120 with margins of 4: 17 x 13 x 10 chunks at LOD 0.
struct Volume_s
{
  Volume_s()
  {
    KavraModule_c::Start(0, "bench", "bench");
    OzmVolumeDataChannelDescriptorList_t lcChannels;
    lcChannels.AddNew()->eFormat = OZMVOXELFORMAT_R32;
    OzmVolumeDataLayout_c::Setup_s o;
    o.gStoreID = OzmFullObjID_g(-1, 777);
    o.anDimensionSize[0] = 2000;
    o.anDimensionSize[1] = 1500;
    o.anDimensionSize[2] = 1200;
    o.nNegativeMargin = o.nPositiveMargin = 4;
    o.pChannels = &lcChannels;
    pLayout = OzmVolumeDataLayout_c::Create(o);
    pLayout->BuildLODLayers(OzmDimensionGroup_e::Dimensions_012, 120, 3);
    pLayer = pLayout->FindLayer(OzmDimensionGroup_e::Dimensions_012, 0);
  }
  OzmVolumeDataLayout_c *pLayout;
  const OzmVolumeDataLayer_c *pLayer;
};

const Volume_s &Volume()
{
  static const Volume_s s_oVolume;
  return s_oVolume;
}

// The reference: index to coordinates and back over three dimensions with the strides in registers.
void BM_BareIndexToPositionAndBack(benchmark::State &oState)
{
  const OzmVolumeDataLayer_c *p = Volume().pLayer;
  const int64_t nTotal = p->nTotalChunkCount, nStride1 = p->anChunkStride[1], nStride2 = p->anChunkStride[2];
  int64_t i = 0;
  for (auto _ : oState) {
    int64_t n = i;
    const int64_t c2 = n / nStride2;
    n -= c2 * nStride2;
    const int64_t c1 = n / nStride1;
    const int64_t c0 = n - c1 * nStride1;
    benchmark::DoNotOptimize(c0 + c1 * nStride1 + c2 * nStride2);
    i = i + 7 < nTotal ? i + 7 : 0;
  }
}

void BM_ChunkIndexToPositionAndBack(benchmark::State &oState)
{
  const OzmVolumeDataLayer_c *p = Volume().pLayer;
  const int64_t nTotal = p->nTotalChunkCount;
  int64_t i = 0;
  int32_t c[6];
  for (auto _ : oState) {
    benchmark::DoNotOptimize(i);
    p->ChunkIndexToPosition(i, c);
    benchmark::DoNotOptimize(p->ChunkPositionToIndex(c));
    i = i + 7 < nTotal ? i + 7 : 0;
  }
}

void BM_ChunkMinMax(benchmark::State &oState)
{
  const OzmVolumeDataLayer_c *p = Volume().pLayer;
  const int64_t nTotal = p->nTotalChunkCount;
  int64_t i = 0;
  int32_t anMin[6], anMax[6];
  for (auto _ : oState) {
    p->GetChunkMinMax(i, true, anMin, anMax);
    benchmark::DoNotOptimize(anMin);
    benchmark::DoNotOptimize(anMax);
    i = i + 7 < nTotal ? i + 7 : 0;
  }
}

void BM_ChunkIndexAtPosition(benchmark::State &oState)
{
  const OzmVolumeDataLayer_c *p = Volume().pLayer;
  float arPosition[6] = {13.5f, 700.25f, 1100.0f, 0, 0, 0};
  for (auto _ : oState) {
    benchmark::DoNotOptimize(arPosition);
    benchmark::DoNotOptimize(p->GetChunkIndexAtPosition(arPosition));
    arPosition[0] = arPosition[0] < 1990 ? arPosition[0] + 17 : 0;
  }
}

void BM_ParentChunkIndex(benchmark::State &oState)
{
  const OzmVolumeDataLayer_c *p = Volume().pLayer;
  const OzmVolumeDataLayer_c *pCoarser = p->GetCoarser();
  const int64_t nTotal = p->nTotalChunkCount;
  int64_t i = 0;
  int32_t nBits;
  for (auto _ : oState) {
    benchmark::DoNotOptimize(p->GetParentChunkIndex(i, pCoarser, &nBits));
    i = i + 7 < nTotal ? i + 7 : 0;
  }
}

// The region of 10 x 10 x 10 chunks starting at chunk (3, 2, 0).
constexpr int32_t c_anMin[6] = {3 * 120 + 4, 2 * 120 + 4, 0, 0, 0, 0};
constexpr int32_t c_anMax[6] = {13 * 120 + 4, 12 * 120 + 4, 1200, 1, 1, 1};

// The reference: the same 1000 chunk indices written by a bare triple loop.
void BM_BareRegion1000(benchmark::State &oState)
{
  const OzmVolumeDataLayer_c *p = Volume().pLayer;
  std::vector<int64_t> v(1000);
  for (auto _ : oState) {
    int64_t *pOut = v.data();
    for (int64_t c2 = 0; c2 < 10; ++c2)
      for (int64_t c1 = 2; c1 < 12; ++c1)
        for (int64_t c0 = 3; c0 < 13; ++c0)
          *pOut++ = c0 + c1 * p->anChunkStride[1] + c2 * p->anChunkStride[2];
    benchmark::ClobberMemory();
  }
  oState.SetItemsProcessed(oState.iterations() * 1000);
}

void BM_ChunksInRegion1000(benchmark::State &oState)
{
  const OzmVolumeDataLayer_c *p = Volume().pLayer;
  OzmVolumeDataChunkList_t lcChunks;
  for (auto _ : oState) {
    p->GetChunksInRegion(c_anMin, c_anMax, &lcChunks, false);
    benchmark::ClobberMemory();
  }
  if (lcChunks.GetCount() != 1000) oState.SkipWithError("the region is not 1000 chunks");
  oState.SetItemsProcessed(oState.iterations() * 1000);
}

} // namespace

BENCHMARK(BM_BareIndexToPositionAndBack);
BENCHMARK(BM_ChunkIndexToPositionAndBack);
BENCHMARK(BM_ChunkMinMax);
BENCHMARK(BM_ChunkIndexAtPosition);
BENCHMARK(BM_ParentChunkIndex);
BENCHMARK(BM_BareRegion1000);
BENCHMARK(BM_ChunksInRegion1000);
