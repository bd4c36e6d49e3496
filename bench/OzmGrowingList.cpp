// Growing-list appends: typed appends (goal: at least 100 M elements/s) and one million single
// appends the way the proxy layer adds elements, through EnsureRange or AddRange (goal: well under
// 50 ms, that is no copy of the whole list per append).
#include "3_Collections/OzmGrowingList.h"

#include <benchmark/benchmark.h>

#include <cstdint>

static void BM_GrowingListAppend(benchmark::State &state)
{
  const int nCount = (int)state.range(0);
  for (auto _ : state) {
    OzmGrowingList_tc<int32_t, int32_t, 4> l("ln32Bench");
    for (int i = 0; i < nCount; ++i)
      l.Append(i);
    benchmark::DoNotOptimize(l.GetData());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * nCount);
}
BENCHMARK(BM_GrowingListAppend)->Arg(1 << 10)->Arg(1 << 20)->Arg(1 << 24)->Unit(benchmark::kMillisecond);

static void BM_GrowingListAddNew(benchmark::State &state)
{
  const int nCount = (int)state.range(0);
  for (auto _ : state) {
    OzmGrowingList_tc<double, int32_t, 0> l("lrBench");
    for (int i = 0; i < nCount; ++i)
      *l.AddNew() = i;
    benchmark::DoNotOptimize(l.GetData());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * nCount);
}
BENCHMARK(BM_GrowingListAddNew)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// One element per call through the interface, as the proxy layer's Add does.
static void BM_GrowingListSingleEnsureRange(benchmark::State &state)
{
  const int nCount = (int)state.range(0);
  for (auto _ : state) {
    OzmGrowingList_tc<int64_t, int32_t, 4> l("ln64Bench");
    Ozm::KavraLib::ICollectionOzmSubObj *p = &l;
    benchmark::DoNotOptimize(p);
    for (int i = 0; i < nCount; ++i) {
      *(int64_t *)p->EnsureRange(p->GetCount(), 1) = i;
      p->MarkChanged();
    }
    benchmark::DoNotOptimize(l.GetData());
  }
  state.SetItemsProcessed(state.iterations() * nCount);
}
BENCHMARK(BM_GrowingListSingleEnsureRange)->Arg(1000000)->Unit(benchmark::kMillisecond);

static void BM_GrowingListSingleAddRange(benchmark::State &state)
{
  const int nCount = (int)state.range(0);
  for (auto _ : state) {
    OzmGrowingList_tc<int32_t, int32_t, 0> l("ln32Bench");
    OzmGrowingListBase_c *p = &l;
    benchmark::DoNotOptimize(p);
    for (int i = 0; i < nCount; ++i) {
      p->AddRange(1);
      *(int32_t *)p->GetItemAddress(i) = i;
    }
    benchmark::DoNotOptimize(l.GetData());
  }
  state.SetItemsProcessed(state.iterations() * nCount);
}
BENCHMARK(BM_GrowingListSingleAddRange)->Arg(1000000)->Unit(benchmark::kMillisecond);
