// Throughput of the buffer hashes (strings, BLOBs and keys hash through them).
#include "2_Misc/OzmMem.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<uint8_t> MakeInput(int64_t nLength)
{
  std::vector<uint8_t> v(nLength);
  uint32_t s = 12345;
  for (uint8_t &c : v)
    c = (uint8_t)((s = s * 214013 + 2531011) >> 16);
  return v;
}

void BM_Hash32(benchmark::State &oState)
{
  std::vector<uint8_t> v = MakeInput(oState.range(0));
  for (auto _ : oState)
    benchmark::DoNotOptimize(OzmMem_Hash32(v.data(), v.size()));
  oState.SetBytesProcessed(oState.iterations() * (int64_t)v.size());
}

void BM_Hash128(benchmark::State &oState)
{
  std::vector<uint8_t> v = MakeInput(oState.range(0));
  uint64_t lOut[2];
  for (auto _ : oState)
    benchmark::DoNotOptimize(OzmMem_Hash128(v.data(), v.size(), 0, lOut));
  oState.SetBytesProcessed(oState.iterations() * (int64_t)v.size());
}

void BM_HashBytes(benchmark::State &oState)
{
  std::vector<uint8_t> v = MakeInput(oState.range(0));
  for (auto _ : oState)
    benchmark::DoNotOptimize(OzmMem_HashBytes(v.data(), v.size()));
  oState.SetBytesProcessed(oState.iterations() * (int64_t)v.size());
}

} // namespace

BENCHMARK(BM_Hash32)->Arg(7)->Arg(16)->Arg(256)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_Hash128)->Arg(7)->Arg(16)->Arg(256)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_HashBytes)->Arg(16)->Arg(4096);
