// Lookups in a table of 1 M keys (goal: at least 20 M lookups per second), hits and misses, both key widths.
#include "2_Misc/OzmHashTable.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int c_nKeys = 1 << 20;

template <typename Key> std::vector<Key> MakeKeys(uint64_t uSeed)
{
  std::mt19937_64 oRandom(uSeed);
  std::vector<Key> v(c_nKeys);
  for (Key &k : v)
    k = (Key)oRandom();
  return v;
}

template <typename Key> void BM_Lookup(benchmark::State &oState)
{
  const bool isHit = oState.range(0) != 0;
  const std::vector<Key> vKeys = MakeKeys<Key>(1);
  OzmHashTable_tc<Key, uint64_t> t;
  for (int i = 0; i < c_nKeys; ++i)
    t.Insert({vKeys[i], (uint64_t)i});
  // Looked up in an order unrelated to the insertion order; misses use keys that are (almost surely) absent.
  std::vector<Key> vProbe = isHit ? vKeys : MakeKeys<Key>(2);
  std::shuffle(vProbe.begin(), vProbe.end(), std::mt19937_64(3));
  uint64_t uSum = 0;
  for (auto _ : oState) {
    for (Key k : vProbe) {
      const auto *p = t.Find(k);
      uSum += p ? p->value : 1;
    }
    benchmark::DoNotOptimize(uSum);
  }
  oState.SetItemsProcessed(oState.iterations() * (int64_t)vProbe.size());
  oState.counters["slots"] = t.GetSlotCount();
}

template <typename Key> void BM_Insert(benchmark::State &oState)
{
  const std::vector<Key> vKeys = MakeKeys<Key>(1);
  for (auto _ : oState) {
    OzmHashTable_tc<Key, uint64_t> t;
    for (int i = 0; i < c_nKeys; ++i)
      t.Insert({vKeys[i], (uint64_t)i});
    benchmark::DoNotOptimize(t.GetUsedCount());
  }
  oState.SetItemsProcessed(oState.iterations() * c_nKeys);
}

void BM_InsertEraseChurn(benchmark::State &oState)
{
  OzmHashTable_tc<int64_t, uint64_t> t;
  std::mt19937_64 oRandom(4);
  std::vector<int64_t> vKeys(4096);
  for (auto &k : vKeys)
    k = (int64_t)oRandom();
  size_t i = 0;
  for (auto _ : oState) {
    const int64_t k = vKeys[i++ & 4095];
    if (!t.Insert({k, 0})) t.Erase(k);
  }
  oState.SetItemsProcessed(oState.iterations());
  oState.counters["slots"] = t.GetSlotCount();
}

} // namespace

BENCHMARK(BM_Lookup<int64_t>)->Arg(1)->Arg(0)->ArgName("hit")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lookup<int32_t>)->Arg(1)->Arg(0)->ArgName("hit")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert<int64_t>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertEraseChurn);
