// Volume data cache pieces against references measured in the same run.
// Goals: a min/max cube of a 64^3 R32 chunk builds at the speed of one plain min/max pass over its
// samples or better (one pass of the pyramid kernel, one allocation); a value range query of a box is
// answered from the pyramid at least 100 times faster than scanning the box; the compression preview of a
// chunk costs one wavelet compression and one decompression (the codec's own round trip is the reference);
// a bus transfer (acquire, complete, drain) costs well under a microsecond; the histogram of a chunk is
// counted in one pass at the speed of a bare counting loop; a resident chunk goes from RequestRead to the
// request's Process on a cache thread in 50 us or less (median; a bare condition-variable hand-over between
// two threads is the reference); one frame's prioritisation of 10 000 chunks takes under 1 ms (a bare walk
// of the same priority stream is the reference).
#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "0_BasicTypes/OzmQBX/OzmChunkSerializer.h"
#include "0_BasicTypes/OzmQBX/OzmMinMaxCube.h"
#include "0_BasicTypes/OzmQBX/OzmQBXPostProcessor.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheBus.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheLevel1.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheStandIn.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataPriority.h"
#include "3_Collections/OzmBLOB.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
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

// --- Requests -------------------------------------------------------------------------------------------

// The engine with a 176^3 R32 layout (bricks of 8: 22^3 = 10 648 chunks at LOD 0), made once.
struct CacheVolume_s
{
  CacheVolume_s()
  {
    KavraModule_c::Start(0, "bench", "bench");
    OzmVolumeDataChannelDescriptorList_t lcChannels;
    OzmVolumeDataChannelDescriptor_c *p = lcChannels.AddNew();
    p->eFormat = OZMVOXELFORMAT_R32;
    p->cValueRange = {0, 1};
    OzmVolumeDataLayout_c::Setup_s o;
    o.gStoreID = OzmFullObjID_g(-1, 778);
    o.anDimensionSize[0] = o.anDimensionSize[1] = o.anDimensionSize[2] = 176;
    o.nNegativeMargin = o.nPositiveMargin = 2;
    o.pChannels = &lcChannels;
    pLayout = OzmVolumeDataLayout_c::Create(o);
    pLayout->BuildLODLayers(OzmDimensionGroup_e::Dimensions_012, 8, 2);
    pLayer = pLayout->FindLayer(OzmDimensionGroup_e::Dimensions_012, 0);
  }
  OzmVolumeDataLayout_c *pLayout;
  const OzmVolumeDataLayer_c *pLayer;
};

CacheVolume_s &CacheVolume()
{
  static CacheVolume_s s_o;
  return s_o;
}

// Records when Process ran.
class MarkRequest_c : public OzmVolumeDataRequest_c
{
public:
  explicit MarkRequest_c(std::atomic<int64_t> *p) : pDone(p) {}
  void Process(OzmVolumeDataCacheItem_c **, int32_t, OzmVolumeDataCacheItem_c **, int32_t nRead,
               OzmVolumeDataProcessingContext_c *) override
  {
    pDone->store(nRead == 1 ? std::chrono::steady_clock::now().time_since_epoch().count() : -1,
                 std::memory_order_release);
  }
  std::atomic<int64_t> *pDone;
};

double Median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_ResidentReadToProcess(benchmark::State &oState)
{
  CacheVolume_s &r = CacheVolume();
  OzmVolumeDataCacheImpl_c *pCache = OzmVolumeDataCacheImpl_c::GetInstance();
  const OzmVolumeDataChunk_c cChunk(r.pLayer, 100);
  {
    OzmVolumeDataLevel1Cache_c *p = pCache->GetLevel1Cache(0);
    OzmScopedLock oItems(p->_cCacheItemMutex, __FILE__, __LINE__);
    p->FindItem(cChunk, true)->GetDataBlockForWrite();
  }
  Kavra_StartRuntime();
  std::atomic<int64_t> nDone{0};
  std::vector<double> lrMicroseconds;
  for (auto _ : oState) {
    nDone.store(0);
    const auto tStart = std::chrono::steady_clock::now();
    pCache->RequestRead(cChunk, std::make_unique<MarkRequest_c>(&nDone), 0);
    int64_t n;
    while ((n = nDone.load(std::memory_order_acquire)) == 0)
      std::this_thread::yield();
    if (n < 0) oState.SkipWithError("the request did not see its input");
    const double rSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::duration(n) - tStart.time_since_epoch())
            .count();
    oState.SetIterationTime(rSeconds);
    lrMicroseconds.push_back(rSeconds * 1e6);
  }
  Kavra_StopRuntime();
  oState.counters["median_us"] = Median(lrMicroseconds);
}
BENCHMARK(BM_ResidentReadToProcess)->UseManualTime()->Iterations(2000);

// Reference: a hand-over from this thread to a waiting thread through a mutex and a condition variable.
void BM_ConditionHandOver(benchmark::State &oState)
{
  std::mutex oMutex;
  std::condition_variable oWake;
  bool isPosted = false, isStop = false;
  std::atomic<int64_t> nDone{0};
  std::thread oWorker([&] {
    std::unique_lock<std::mutex> o(oMutex);
    for (;;) {
      oWake.wait(o, [&] { return isPosted || isStop; });
      if (isStop) return;
      isPosted = false;
      nDone.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_release);
    }
  });
  std::vector<double> lrMicroseconds;
  for (auto _ : oState) {
    nDone.store(0);
    const auto tStart = std::chrono::steady_clock::now();
    {
      const std::lock_guard<std::mutex> o(oMutex);
      isPosted = true;
    }
    oWake.notify_one();
    int64_t n;
    while ((n = nDone.load(std::memory_order_acquire)) == 0)
      std::this_thread::yield();
    const double rSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::duration(n) - tStart.time_since_epoch())
            .count();
    oState.SetIterationTime(rSeconds);
    lrMicroseconds.push_back(rSeconds * 1e6);
  }
  {
    const std::lock_guard<std::mutex> o(oMutex);
    isStop = true;
  }
  oWake.notify_one();
  oWorker.join();
  oState.counters["median_us"] = Median(lrMicroseconds);
}
BENCHMARK(BM_ConditionHandOver)->UseManualTime()->Iterations(2000);

// Every LOD-0 chunk of the volume at a falling priority.
class AllChunks_c : public OzmVolumeDataPriority_c
{
public:
  explicit AllChunks_c(const OzmVolumeDataLayer_c *p) : pLayer(p), nCount(p->nTotalChunkCount) {}
  float GetFirst(OzmPrioritizedVolumeDataChunk_c &rChunk, int32_t &nState) override
  {
    nAt = 0;
    return Fill(rChunk, nState);
  }
  float GetNext(OzmPrioritizedVolumeDataChunk_c &rChunk, int32_t &nState) override
  {
    ++nAt;
    return Fill(rChunk, nState);
  }
  float Fill(OzmPrioritizedVolumeDataChunk_c &rChunk, int32_t &nState)
  {
    nState = -1;
    if (nAt >= nCount) return 0;
    static_cast<OzmVolumeDataChunk_c &>(rChunk) = OzmVolumeDataChunk_c(pLayer, nAt);
    return 1.0f + (float)(nCount - nAt);
  }
  int32_t GetChangeCount() override { return 1; }
  const OzmVolumeDataLayer_c *pLayer;
  int64_t nCount, nAt = 0;
};

void BM_PrioritizeChunks10000(benchmark::State &oState)
{
  CacheVolume_s &r = CacheVolume();
  OzmVolumeDataLevel1Cache_c *pMain = OzmVolumeDataCacheImpl_c::GetInstance()->GetLevel1Cache(8);
  AllChunks_c oSource(r.pLayer);
  OzmVolumeDataPriorityRegistry_c oRegistry;
  oRegistry.Register(&oSource);
  std::vector<OzmPrioritizedVolumeDataChunk_c> l;
  for (auto _ : oState) {
    l.clear();
    pMain->PrioritizeChunks(oRegistry, int64_t(1) << 40, 100, 0, l);
    benchmark::DoNotOptimize(l.data());
  }
  oState.counters["chunks"] = (double)oSource.nCount;
  oState.counters["listed"] = (double)l.size();
  oRegistry.Unregister(&oSource);
}
BENCHMARK(BM_PrioritizeChunks10000)->Unit(benchmark::kMicrosecond);

// Reference: the same priority stream walked with nothing done per chunk.
void BM_PriorityWalk10000(benchmark::State &oState)
{
  CacheVolume_s &r = CacheVolume();
  AllChunks_c oSource(r.pLayer);
  OzmVolumeDataPriorityRegistry_c oRegistry;
  oRegistry.Register(&oSource);
  for (auto _ : oState) {
    int64_t n = 0;
    oRegistry.Walk([&](const OzmPrioritizedVolumeDataChunk_c &p) {
      n += p.nChunkIndex;
      return true;
    });
    benchmark::DoNotOptimize(n);
  }
  oRegistry.Unregister(&oSource);
}
BENCHMARK(BM_PriorityWalk10000)->Unit(benchmark::kMicrosecond);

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
