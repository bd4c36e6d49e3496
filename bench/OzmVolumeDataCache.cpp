// Volume data cache pieces against references measured in the same run.
// Goals: a min/max cube of a 64^3 R32 chunk builds at the speed of one plain min/max pass over its
// samples or better (one pass of the pyramid kernel, one allocation); a value range query of a box is
// answered from the pyramid at least 100 times faster than scanning the box; the compression preview of a
// chunk costs one wavelet compression and one decompression (the codec's own round trip is the reference);
// a bus transfer (acquire, complete, drain) costs well under a microsecond; the histogram of a chunk is
// counted in one pass at the speed of a bare counting loop.
#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "0_BasicTypes/OzmQBX/OzmChunkSerializer.h"
#include "0_BasicTypes/OzmQBX/OzmMinMaxCube.h"
#include "0_BasicTypes/OzmQBX/OzmQBXPostProcessor.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheBus.h"
#include "3_Collections/OzmBLOB.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using Ozm::KavraLib::DataBlock;

namespace {

constexpr int32_t c_n = 64;

std::unique_ptr<OzmDataBlock_c> Chunk()
{
  auto p = OzmDataBlock_c::Create3D(DataBlock::FORMAT_R32, 1, c_n, c_n, c_n, DataBlock::MEMORY_CPU);
  float *pData = p->GetWriteBufferR32();
  for (int32_t z = 0; z < c_n; ++z)
    for (int32_t y = 0; y < c_n; ++y)
      for (int32_t x = 0; x < c_n; ++x)
        pData[x + c_n * (y + c_n * z)] = (float)(20 * std::sin(x * 0.21) * std::cos(y * 0.13) + 0.3 * z +
                                                 ((x * 7 + y * 3 + z) % 13) * 0.1);
  return p;
}

// Reference: one plain pass finding minimum and maximum of the samples.
void BM_MinMaxPlainPass(benchmark::State &oState)
{
  auto p = Chunk();
  const float *pData = p->GetReadBufferR32();
  const int64_t n = (int64_t)c_n * c_n * c_n;
  for (auto _ : oState) {
    float rMin = pData[0], rMax = pData[0];
    for (int64_t i = 1; i < n; ++i) {
      rMin = std::min(rMin, pData[i]);
      rMax = std::max(rMax, pData[i]);
    }
    benchmark::DoNotOptimize(rMin);
    benchmark::DoNotOptimize(rMax);
  }
  oState.SetBytesProcessed(oState.iterations() * n * 4);
}

void BM_MinMaxCubeBuild(benchmark::State &oState)
{
  auto p = Chunk();
  const float arRange[2] = {-30, 40};
  for (auto _ : oState) {
    std::unique_ptr<OzmMinMaxCubeBase_c> pCube = OzmMinMaxCube_CreateForDataBlock(p.get(), arRange, -999, true);
    benchmark::DoNotOptimize(pCube.get());
  }
  oState.SetBytesProcessed(oState.iterations() * (int64_t)c_n * c_n * c_n * 4);
}

// Reference: scanning a 37 x 29 x 41 box for its value range.
void BM_ValueRangeScanBox(benchmark::State &oState)
{
  auto p = Chunk();
  const float *pData = p->GetReadBufferR32();
  for (auto _ : oState) {
    float rMin = 1e30f, rMax = -1e30f;
    for (int32_t z = 11; z < 52; ++z)
      for (int32_t y = 5; y < 34; ++y)
        for (int32_t x = 13; x < 50; ++x) {
          rMin = std::min(rMin, pData[x + c_n * (y + c_n * z)]);
          rMax = std::max(rMax, pData[x + c_n * (y + c_n * z)]);
        }
    benchmark::DoNotOptimize(rMin);
    benchmark::DoNotOptimize(rMax);
  }
}

void BM_ValueRangeCubeQuery(benchmark::State &oState)
{
  auto p = Chunk();
  const float arRange[2] = {-30, 40};
  std::unique_ptr<OzmMinMaxCubeBase_c> pCube = OzmMinMaxCube_CreateForDataBlock(p.get(), arRange, -999, true);
  const float arBox[6] = {13, 5, 11, 50, 34, 52};
  for (auto _ : oState) {
    float arResult[2];
    pCube->GetValueRange(arResult, arBox, 1);
    benchmark::DoNotOptimize(arResult[0]);
  }
}

// Reference: the codec's own round trip through the chunk serializer.
void BM_WaveletRoundTrip(benchmark::State &oState)
{
  auto p = Chunk();
  OzmChunkCodingSettings_s oSettings;
  oSettings.rTolerance = 2;
  oSettings.arValueRange[0] = -30;
  oSettings.arValueRange[1] = 40;
  for (auto _ : oState) {
    OzmBLOB_c oStream;
    OzmChunkSerializer_c::Serialize(p.get(), oStream, eOzmCompressionWavelet, oSettings);
    auto pBack = OzmChunkSerializer_c::DeSerialize(oStream, DataBlock::FORMAT_R32, eOzmCompressionWavelet,
                                                   false, oSettings);
    benchmark::DoNotOptimize(pBack.get());
  }
  oState.SetBytesProcessed(oState.iterations() * (int64_t)c_n * c_n * c_n * 4);
}

void BM_CompressionPreview(benchmark::State &oState)
{
  auto p = Chunk();
  const float arRange[2] = {-30, 40};
  OzmQBXCompressionStatistics_s oStatistics;
  for (auto _ : oState) {
    auto pNew = OzmQBXCompressionPreview_Run(p.get(), (int32_t)oState.range(0), 2, arRange, false, 0, false,
                                             oStatistics);
    benchmark::DoNotOptimize(pNew.get());
  }
  oState.counters["ratio"] = (double)oStatistics.nBytesUncompressed / oStatistics.nBytesCompressed;
  oState.counters["PSNR"] = 10 * std::log10(70.0 * 70.0 / (oStatistics.rError / oStatistics.nVoxels));
  oState.SetBytesProcessed(oState.iterations() * (int64_t)c_n * c_n * c_n * 4);
}

void BM_BusTransfer(benchmark::State &oState)
{
  auto pBus = std::make_unique<OzmVolumeDataCacheBus_t>();
  OzmVolumeDataChunk_c oChunk;
  const uint64_t uHash = 1;
  OzmVolumeDataCacheBus_t::Completed_s oDone;
  for (auto _ : oState) {
    const int32_t i = pBus->AcquireTransferSlot();
    pBus->CompleteTransfer(i, oChunk, nullptr, &uHash, 3, nullptr, 0);
    pBus->TakeCompleted(oDone);
  }
}

} // namespace

// Reference: a bare loop counting each sample's bucket over the value range.
void BM_HistogramBareLoop(benchmark::State &oState)
{
  auto p = Chunk();
  const float *pData = p->GetReadBufferR32();
  const int64_t n = (int64_t)c_n * c_n * c_n;
  std::vector<uint64_t> v(256);
  const float a = -30, w = 70;
  for (auto _ : oState) {
    std::fill(v.begin(), v.end(), 0);
    for (int64_t i = 0; i < n; ++i) {
      const float f = std::floor(256.0f * ((pData[i] - a) / w));
      if (f >= 0 && f < 256) ++v[(size_t)f];
    }
    benchmark::DoNotOptimize(v.data());
  }
  oState.SetBytesProcessed(oState.iterations() * n * 4);
}

void BM_HistogramCountRegion(benchmark::State &oState)
{
  auto p = Chunk();
  const int32_t anStart[3] = {0, 0, 0}, anSize[3] = {c_n, c_n, c_n};
  std::vector<uint64_t> v(256);
  for (auto _ : oState) {
    std::fill(v.begin(), v.end(), 0);
    OzmQBXHistogram_CountRegion(p.get(), anStart, anSize, 256, -30, 40, false, 0, v.data());
    benchmark::DoNotOptimize(v.data());
  }
  oState.SetBytesProcessed(oState.iterations() * (int64_t)c_n * c_n * c_n * 4);
}

BENCHMARK(BM_MinMaxPlainPass);
BENCHMARK(BM_MinMaxCubeBuild);
BENCHMARK(BM_ValueRangeScanBox);
BENCHMARK(BM_ValueRangeCubeQuery);
BENCHMARK(BM_WaveletRoundTrip)->UseRealTime();
BENCHMARK(BM_CompressionPreview)->Arg(1)->Arg(2)->UseRealTime();
BENCHMARK(BM_BusTransfer);
BENCHMARK(BM_HistogramBareLoop);
BENCHMARK(BM_HistogramCountRegion);
