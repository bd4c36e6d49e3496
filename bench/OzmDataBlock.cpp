// Data block kernels against memcpy measured in the same run.
// Goals: R32 -> U8 conversion with NoValue of 16 384 samples in 4 us or less; box copies of rows at half of
// memcpy's bandwidth or more; the value range scan at memory bandwidth with 8 threads.
#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlockValueRange.h"
#include "0_BasicTypes/OzmDataBlock/OzmVoxelConvert.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

using Ozm::KavraLib::DataBlock;

namespace {

constexpr int64_t c_nConvertCount = 16384;

std::vector<float> RandomFloats(int64_t n, uint32_t uSeed)
{
  std::mt19937 oRandom(uSeed);
  std::uniform_real_distribution<float> oValue(-120.0f, 120.0f);
  std::vector<float> v((size_t)n);
  for (float &r : v)
    r = oRandom() % 10 == 0 ? -999.0f : oValue(oRandom);
  return v;
}

// memcpy of the bytes the conversion reads (64 KiB): the cache-resident reference of the conversion.
void BM_MemcpyConvertInput(benchmark::State &oState)
{
  const std::vector<float> vIn = RandomFloats(c_nConvertCount, 1);
  std::vector<float> vOut(vIn.size());
  for (auto _ : oState) {
    memcpy(vOut.data(), vIn.data(), vIn.size() * sizeof(float));
    benchmark::ClobberMemory();
  }
  oState.SetBytesProcessed(oState.iterations() * (int64_t)(vIn.size() * sizeof(float)));
}

void BM_ConvertR32ToU8NoValue(benchmark::State &oState)
{
  const std::vector<float> vIn = RandomFloats(c_nConvertCount, 2);
  std::vector<uint8_t> vOut(vIn.size());
  const float aRange[2] = {-100.0f, 100.0f};
  for (auto _ : oState) {
    OzmVoxelConvert_Convert(vOut.data(), vIn.data(), DataBlock::FORMAT_U8, DataBlock::FORMAT_R32, aRange,
                            true, 255.0f, -999.0f, c_nConvertCount);
    benchmark::ClobberMemory();
  }
  oState.SetItemsProcessed(oState.iterations() * c_nConvertCount);
  oState.SetBytesProcessed(oState.iterations() * c_nConvertCount * 5);
}

// The typed loop alone, as the conversion benchmarks of other subsystems call it.
void BM_ConvertSamplesU8FromR32(benchmark::State &oState)
{
  const std::vector<float> vIn = RandomFloats(c_nConvertCount, 3);
  std::vector<uint8_t> vOut(vIn.size());
  for (auto _ : oState) {
    OzmVoxelConvert_Samples<eVoxelConvertToU8, float, false>(vOut.data(), vIn.data(), 127.5f, 1.275f, 255.0f,
                                                             0.0f, 255.0f, c_nConvertCount);
    benchmark::ClobberMemory();
  }
  oState.SetItemsProcessed(oState.iterations() * c_nConvertCount);
}

// Box copies: rows of a 3D block into a 4D block whose dimensions map differently, 16 MiB per copy.
constexpr int32_t c_nBoxX = 512, c_nBoxY = 128, c_nBoxZ = 64;

void BM_MemcpyBox(benchmark::State &oState)
{
  const size_t nBytes = (size_t)c_nBoxX * c_nBoxY * c_nBoxZ * sizeof(float);
  std::vector<uint8_t> vIn(nBytes, 1), vOut(nBytes);
  for (auto _ : oState) {
    memcpy(vOut.data(), vIn.data(), nBytes);
    benchmark::ClobberMemory();
  }
  oState.SetBytesProcessed(oState.iterations() * (int64_t)nBytes);
}

void BM_CopyBoxRows(benchmark::State &oState)
{
  auto pSource = OzmDataBlock_c::Create3D(DataBlock::FORMAT_R32, 1, c_nBoxX + 8, c_nBoxY, c_nBoxZ, 0);
  auto pDestination = OzmDataBlock_c::Create4D(DataBlock::FORMAT_R32, 1, c_nBoxX, c_nBoxZ, 1, c_nBoxY);
  memset(pSource->GetWriteBufferR32(), 1, (size_t)pSource->GetAllocatedByteSize());
  memset(pDestination->GetWriteBufferR32(), 0, (size_t)pDestination->GetAllocatedByteSize());
  const int32_t anSourceMap[4] = {0, 1, 2, -1}, anDestinationMap[4] = {0, 2, 3, 1};
  const int32_t anSourceStart[6] = {8, 0, 0}, anDestinationStart[6] = {},
                anCount[6] = {c_nBoxX, c_nBoxY, c_nBoxZ, 1, 1, 1};
  for (auto _ : oState) {
    OzmDataBlock_c::CopyBox(pDestination.get(), pSource.get(), anDestinationStart, anSourceStart, anCount,
                            anDestinationMap, anSourceMap);
    benchmark::ClobberMemory();
  }
  oState.SetBytesProcessed(oState.iterations() * (int64_t)c_nBoxX * c_nBoxY * c_nBoxZ *
                           (int64_t)sizeof(float));
}

// Value range scans with 8 threads, each over its own 256 MiB of floats (far beyond the caches); memcpy of
// 128 MiB per thread (the same traffic of reads and writes) is the bandwidth reference. With threads, the
// bytes per second are those of all threads per second of wall time.
constexpr int64_t c_nScanFloats = 64 << 20;

void BM_MemcpyPerThread(benchmark::State &oState)
{
  std::vector<float> vIn((size_t)c_nScanFloats / 2, 1.0f), vOut((size_t)c_nScanFloats / 2);
  for (auto _ : oState) {
    memcpy(vOut.data(), vIn.data(), vIn.size() * sizeof(float));
    benchmark::ClobberMemory();
  }
  oState.SetBytesProcessed(oState.iterations() * c_nScanFloats / 2 * (int64_t)sizeof(float));
}

void BM_ValueRangeScanPerThread(benchmark::State &oState)
{
  const std::vector<float> vIn = RandomFloats(c_nScanFloats, 4 + (uint32_t)oState.thread_index());
  const float aRange[2] = {0.0f, 1.0f};
  float aOut[2];
  const bool isExcluding = oState.range(0) != 0;
  for (auto _ : oState) {
    if (isExcluding)
      benchmark::DoNotOptimize(OzmDataBlock_ScanValueRangeExcluding(aOut, aRange, -999.0f, vIn.data(),
                                                                    DataBlock::FORMAT_R32, c_nScanFloats));
    else
      OzmDataBlock_ScanValueRange(aOut, aRange, 0.0f, vIn.data(), DataBlock::FORMAT_R32, c_nScanFloats);
    benchmark::DoNotOptimize(aOut);
  }
  oState.SetBytesProcessed(oState.iterations() * c_nScanFloats * (int64_t)sizeof(float));
  oState.SetLabel(isExcluding ? "excluding NoValue" : "every sample");
}

} // namespace

BENCHMARK(BM_MemcpyConvertInput)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertR32ToU8NoValue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertSamplesU8FromR32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyBox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBoxRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyPerThread)->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueRangeScanPerThread)
    ->Arg(0)
    ->Arg(1)
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
