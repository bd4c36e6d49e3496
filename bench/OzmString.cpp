// String costs on the paths the engine leans on: building texts by many small appends (messages,
// shader sources), copying names, and writing real numbers as stored text.
#include "3_Collections/OzmString.h"

#include <benchmark/benchmark.h>

namespace {

// Appends grow the block geometrically, so most of them write in place.
void BM_AppendPieces(benchmark::State &state)
{
  for (auto _ : state) {
    OzmString_c oText;
    for (int i = 0; i < state.range(0); ++i)
      oText.Add("uniform float x;\n", 17);
    benchmark::DoNotOptimize(oText.GetNonNullBuffer());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendPieces)->Arg(16)->Arg(1024);

// A copy shares the text block: a reference count, not a copy of the text.
void BM_CopyName(benchmark::State &state)
{
  OzmString_c oName("OzmObjComputerPolicyWithName");
  for (auto _ : state) {
    OzmString_c oCopy(oName);
    benchmark::DoNotOptimize(oCopy.GetData());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyName);

void BM_AddRealNumber(benchmark::State &state)
{
  double dValue = 0.1;
  for (auto _ : state) {
    OzmString_c oText;
    oText.Add(dValue, (int)state.range(0));
    dValue += 1.25e-3;
    benchmark::DoNotOptimize(oText.GetNonNullBuffer());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddRealNumber)->Arg(3)->Arg(100);

void BM_ReplaceText(benchmark::State &state)
{
  OzmString_c oSource;
  for (int i = 0; i < 256; ++i)
    oSource.Add("@ALIAS@/folder/file.bin;");
  for (auto _ : state) {
    OzmString_c oText(oSource);
    benchmark::DoNotOptimize(oText.Replace("@ALIAS@", 7, "/data/projects", 14));
  }
  state.SetBytesProcessed(state.iterations() * oSource.GetSize());
}
BENCHMARK(BM_ReplaceText);

} // namespace
