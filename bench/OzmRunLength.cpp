// Run-length decode and encode throughput in bytes of decoded data (goal for decoding: at least 1 GB/s).
#include "2_Misc/OzmRLE.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr size_t c_nSize = 16 << 20;

// 0: sparse mask (long zero runs, short marks); 1: constant regions of random length; 2: random bytes
// (all literals); 3: short runs and literals mixed (runs of 1 to 8 elements).
std::vector<uint8_t> MakeData(int nKind, int nElementSize)
{
  std::mt19937_64 oRandom(nKind);
  std::vector<uint8_t> v(c_nSize);
  size_t i = 0;
  while (i < v.size()) {
    size_t nRun = 0;
    uint64_t uValue = oRandom();
    switch (nKind) {
    case 0:
      nRun = oRandom() % 4 ? 500 + oRandom() % 5000 : 1 + oRandom() % 16, uValue = nRun > 16 ? 0 : uValue;
      break;
    case 1:
      nRun = 16 + oRandom() % 2000;
      break;
    case 2:
      nRun = 1;
      break;
    default:
      nRun = 1 + oRandom() % 8;
      break;
    }
    for (size_t k = 0; k < nRun && i < v.size(); ++k, i += nElementSize)
      for (int b = 0; b < nElementSize && i + b < v.size(); ++b)
        v[i + b] = (uint8_t)(uValue >> (8 * b));
  }
  return v;
}

const char *KindName(int nKind)
{
  static const char *c_lNames[] = {"sparse mask", "constant regions", "random", "short runs"};
  return c_lNames[nKind];
}

void BM_Decode(benchmark::State &oState)
{
  const int nKind = (int)oState.range(0), nElementSize = (int)oState.range(1);
  const std::vector<uint8_t> vData = MakeData(nKind, nElementSize);
  std::vector<uint8_t> vEncoded(vData.size() * 2 + 12), vOut(vData.size());
  const int64_t nEncoded = OzmRLE_Encode(vEncoded.data(), (int64_t)vEncoded.size(), vData.data(),
                                         (int64_t)vData.size(), nElementSize);
  for (auto _ : oState) {
    const int64_t n = OzmRLE_Decode(vOut.data(), (int64_t)vOut.size(), vEncoded.data(), nEncoded);
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  if (vOut != vData) oState.SkipWithError("round trip differs");
  oState.SetBytesProcessed(oState.iterations() * (int64_t)vData.size());
  oState.SetLabel(KindName(nKind));
  oState.counters["ratio"] = (double)nEncoded / (double)vData.size();
}

void BM_Encode(benchmark::State &oState)
{
  const int nKind = (int)oState.range(0), nElementSize = (int)oState.range(1);
  const std::vector<uint8_t> vData = MakeData(nKind, nElementSize);
  std::vector<uint8_t> vEncoded(vData.size() * 2 + 12);
  for (auto _ : oState) {
    const int64_t n = OzmRLE_Encode(vEncoded.data(), (int64_t)vEncoded.size(), vData.data(),
                                    (int64_t)vData.size(), nElementSize);
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  oState.SetBytesProcessed(oState.iterations() * (int64_t)vData.size());
  oState.SetLabel(KindName(nKind));
}

void Args(benchmark::internal::Benchmark *p)
{
  for (int nKind = 0; nKind < 4; ++nKind)
    for (int nElementSize : {1, 2, 4})
      p->Args({nKind, nElementSize});
  p->ArgNames({"kind", "element"})->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_Decode)->Apply(Args);
BENCHMARK(BM_Encode)->Apply(Args);
