// The per-thread object table: id look-ups (the engine's most frequent question) over a thread with a
// realistic number of objects, in creation order and scattered, misses, and the cost of entering and
// leaving the table (object construction with an id, and the id hash growing past its first size).
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjTypeTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

struct Space_s
{
  std::vector<std::unique_ptr<OzmObj_c>> vObjs;
  std::vector<int64_t> vInOrder, vScattered, vMissing;

  Space_s()
  {
    OzmObjTypeTable_Init();
    OzmObjList_CreateThreadTable(1);
    for (int i = 0; i < 200000; ++i) {
      vObjs.push_back(std::make_unique<OzmObj_c>());
      vInOrder.push_back(vObjs.back()->GetOzmObjID());
    }
    vScattered = vInOrder;
    std::shuffle(vScattered.begin(), vScattered.end(), std::mt19937_64(7));
    for (int64_t n : vInOrder)
      vMissing.push_back(n + 100000000);
  }
};

Space_s &Space()
{
  static Space_s s_oSpace;
  return s_oSpace;
}

void LookUp(benchmark::State &oState, const std::vector<int64_t> &vIDs, bool isExpectFound)
{
  int64_t nFound = 0;
  for (auto _ : oState)
    for (int64_t nID : vIDs)
      nFound += OzmObj_GetOzmObjByID(nID) != nullptr;
  if (nFound != (isExpectFound ? (int64_t)oState.iterations() * (int64_t)vIDs.size() : 0))
    oState.SkipWithError("wrong look-up result");
  oState.SetItemsProcessed(oState.iterations() * (int64_t)vIDs.size());
}

void BM_GetOzmObjByID_InOrder(benchmark::State &oState)
{
  LookUp(oState, Space().vInOrder, true);
}
BENCHMARK(BM_GetOzmObjByID_InOrder);

void BM_GetOzmObjByID_Scattered(benchmark::State &oState)
{
  LookUp(oState, Space().vScattered, true);
}
BENCHMARK(BM_GetOzmObjByID_Scattered);

void BM_GetOzmObjByID_Missing(benchmark::State &oState)
{
  LookUp(oState, Space().vMissing, false);
}
BENCHMARK(BM_GetOzmObjByID_Missing);

// A hot working set: the same thousand objects asked again and again (the dispatch's re-look-ups).
void BM_GetOzmObjByID_Hot(benchmark::State &oState)
{
  const std::vector<int64_t> vHot(Space().vScattered.begin(), Space().vScattered.begin() + 1000);
  LookUp(oState, vHot, true);
}
BENCHMARK(BM_GetOzmObjByID_Hot);

// Constructing and destroying an object: an id from the process counter, in and out of the id hash.
void BM_ObjectEntersAndLeavesTable(benchmark::State &oState)
{
  Space();
  for (auto _ : oState) {
    OzmObj_c oObj;
    benchmark::DoNotOptimize(oObj.oSelf);
  }
  oState.SetItemsProcessed(oState.iterations());
}
BENCHMARK(BM_ObjectEntersAndLeavesTable);

// Filling a fresh thread table with 300,000 objects, which doubles the id hash once.
void BM_FillThroughGrowth(benchmark::State &oState)
{
  Space();
  std::vector<std::unique_ptr<OzmObj_c>> vObjs;
  vObjs.reserve(300000);
  int64_t nBuckets = 0;
  for (auto _ : oState) {
    int64_t nThread = 0;
    std::thread([&] {
      OzmObjList_CreateThreadTable(2);
      for (int i = 0; i < 300000; ++i)
        vObjs.push_back(std::make_unique<OzmObj_c>());
      nBuckets = OzmObjList_GetIDHashBucketCount();
      vObjs.clear();
      OzmObjList_DestroyThreadTable();
      nThread = 1;
    }).join();
    benchmark::DoNotOptimize(nThread);
  }
  if (nBuckets != 524288) oState.SkipWithError("the id hash did not grow");
  oState.SetItemsProcessed(oState.iterations() * 300000);
}
BENCHMARK(BM_FillThroughGrowth)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
