// BLOB handle costs. Goal: copy-on-write copies (share, then drop) at 50 M/s or more per thread.
#include "3_Collections/OzmBLOB.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

OzmBLOB_c MakeBLOB(int64_t nSize)
{
  OzmBLOB_c oBLOB("bench", nSize);
  memset(oBLOB.LockBuffer(), 1, nSize);
  oBLOB.UnlockBufferAndSetSize();
  return oBLOB;
}

// A copy shares the block: only the reference count moves. One source per thread.
void BM_ShareCopy(benchmark::State &state)
{
  OzmBLOB_c oSource = MakeBLOB(1 << 16);
  for (auto _ : state) {
    OzmBLOB_c oCopy(oSource);
    benchmark::DoNotOptimize(oCopy.GetData());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShareCopy)->Threads(1)->Threads(8);

// A copy of a small BLOB that is then written: the write makes the private block.
void BM_CopyThenWrite(benchmark::State &state)
{
  OzmBLOB_c oSource = MakeBLOB(state.range(0));
  for (auto _ : state) {
    OzmBLOB_c oCopy(oSource);
    ((uint8_t *)oCopy.LockBuffer())[0] = 2;
    oCopy.UnlockBuffer();
    benchmark::DoNotOptimize(oCopy.GetData());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CopyThenWrite)->Arg(64)->Arg(4096)->Arg(1 << 20);

// Appending byte by byte grows geometrically.
void BM_AddBytes(benchmark::State &state)
{
  const uint8_t uByte = 7;
  for (auto _ : state) {
    OzmBLOB_c oBLOB;
    for (int i = 0; i < 4096; ++i)
      oBLOB.Add(&uByte, 1);
    benchmark::DoNotOptimize(oBLOB.GetData());
  }
  state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_AddBytes);

} // namespace
