// The object lifecycle: creating and deleting plain objects through the factory with every lifecycle
// event, per thread (each thread with its own object space), and the same for children of a parent, which
// adds the container's insertion and removal.
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmObjTypeTable.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

void EnsureObjectModel()
{
  static const bool s_isStarted = [] {
    OzmObjTypeTable_Init();
    return true;
  }();
  (void)s_isStarted;
}

double ThreadCPUSeconds()
{
  timespec oTime;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &oTime);
  return (double)oTime.tv_sec + (double)oTime.tv_nsec * 1e-9;
}

// Objects created and deleted per second over all threads, and per thread by each thread's own CPU time
// (the figure that does not depend on how busy the machine is).
void SetRates(benchmark::State &oState, int64_t nPerIteration, double rStartCPU)
{
  const double rItems = (double)(oState.iterations() * nPerIteration);
  oState.SetItemsProcessed((int64_t)rItems);
  const double rCPU = ThreadCPUSeconds() - rStartCPU;
  oState.counters["per_thread"] =
      benchmark::Counter(rCPU > 0 ? rItems / rCPU : 0, benchmark::Counter::kAvgThreads);
}

// Each benchmark thread works in an object space of its own.
class ThreadSpace_c
{
public:
  explicit ThreadSpace_c(const benchmark::State &oState)
  {
    EnsureObjectModel();
    OzmObjList_CreateThreadTable(1000 + oState.thread_index());
  }
  ~ThreadSpace_c() { OzmObjList_DestroyThreadTable(); }
};

void BM_CreateDeletePlain(benchmark::State &oState)
{
  const ThreadSpace_c oSpace(oState);
  const uint16_t uObj = OzmObjType_GetRootTypeID();
  const double rStart = ThreadCPUSeconds();
  for (auto _ : oState) {
    OzmObj_c *pObj = OzmObj_Create(nullptr, uObj);
    benchmark::DoNotOptimize(pObj);
    OzmObj_DeleteOzmObj(pObj, 1);
  }
  SetRates(oState, 1, rStart);
}
BENCHMARK(BM_CreateDeletePlain)->ThreadRange(1, 4)->UseRealTime();

void BM_CreateDeleteChild(benchmark::State &oState)
{
  const ThreadSpace_c oSpace(oState);
  const uint16_t uObj = OzmObjType_GetRootTypeID();
  OzmObj_c *pParent = OzmObj_Create(nullptr, uObj);
  const double rStart = ThreadCPUSeconds();
  for (auto _ : oState) {
    OzmObj_c *pObj = OzmObj_Create(pParent, uObj);
    benchmark::DoNotOptimize(pObj);
    OzmObj_DeleteOzmObj(pObj, 1);
  }
  SetRates(oState, 1, rStart);
  OzmObj_DeleteOzmObj(pParent, 1);
}
BENCHMARK(BM_CreateDeleteChild)->ThreadRange(1, 4)->UseRealTime();

// A batch of a thousand objects created, then deleted newest first: the object lists at a realistic size.
void BM_CreateDeleteBatch(benchmark::State &oState)
{
  const ThreadSpace_c oSpace(oState);
  const uint16_t uObj = OzmObjType_GetRootTypeID();
  OzmObj_c *apObjs[1000];
  const double rStart = ThreadCPUSeconds();
  for (auto _ : oState) {
    for (OzmObj_c *&rpObj : apObjs)
      rpObj = OzmObj_Create(nullptr, uObj);
    for (int i = 999; i >= 0; --i)
      OzmObj_DeleteOzmObj(apObjs[i], 1);
  }
  SetRates(oState, 1000, rStart);
}
BENCHMARK(BM_CreateDeleteBatch)->ThreadRange(1, 4)->UseRealTime();

} // namespace
