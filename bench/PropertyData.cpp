// Per-element data records at 10 M elements: fills, value conversions and value ranges. Bytes per second
// are the values written or read, to compare with the machine's memory bandwidth.

#include "0_BasicTypes/OzmProperty/OzmPropertyData.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kCount = 10 * 1000 * 1000;

void Make(OzmPropertyData_c &r, int32_t eType, int32_t nComponents)
{
  r.Initialize(eType, eOzmGeometricInterpretationVertex, kCount, nComponents, 0, 0, true);
  r.FillWithIndices(nullptr);
}

// FillValueR64 on the record's own values: converted once, one pass.
void BM_FillValue(benchmark::State &state)
{
  OzmPropertyData_c oRecord;
  Make(oRecord, (int32_t)state.range(0), 1);
  for (auto _ : state)
    oRecord.FillValueR64(nullptr, 0, kCount, 3.0);
  state.SetBytesProcessed(state.iterations() * oRecord.GetByteSize());
}
BENCHMARK(BM_FillValue)
    ->Arg(eOzmPropertyTypeUInt8)
    ->Arg(eOzmPropertyTypeFloat)
    ->Arg(eOzmPropertyTypeDouble)
    ->Unit(benchmark::kMillisecond);

// "No value" runs, parallel above 512 values.
void BM_SetNoValue(benchmark::State &state)
{
  OzmPropertyData_c oRecord;
  Make(oRecord, (int32_t)state.range(0), 1);
  for (auto _ : state)
    oRecord.SetNoValue(0, kCount, false, nullptr);
  state.SetBytesProcessed(state.iterations() * oRecord.GetByteSize());
}
BENCHMARK(BM_SetNoValue)
    ->Arg(eOzmPropertyTypeInt16)
    ->Arg(eOzmPropertyTypeFloat)
    ->Unit(benchmark::kMillisecond);

void BM_RemapNoValue(benchmark::State &state)
{
  OzmPropertyData_c oRecord;
  Make(oRecord, eOzmPropertyTypeFloat, 1);
  const OzmPropertyDataUndefinedValues_s oOld = oRecord.GetUndefinedValues();
  for (auto _ : state)
    oRecord.SetNoValue(0, kCount, true, &oOld);
  state.SetBytesProcessed(state.iterations() * oRecord.GetByteSize() * 2);
}
BENCHMARK(BM_RemapNoValue)->Unit(benchmark::kMillisecond);

void BM_FillUndefinedValues(benchmark::State &state)
{
  OzmPropertyData_c oRecord;
  oRecord.Initialize(eOzmPropertyTypeDouble, eOzmGeometricInterpretationVertex, kCount, 1, 0, 0, false);
  std::vector<double> vData(kCount);
  for (auto _ : state) {
    oRecord.FillUndefinedValues(vData.data(), kCount);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kCount * (int64_t)sizeof(double));
}
BENCHMARK(BM_FillUndefinedValues)->Unit(benchmark::kMillisecond);

// One value at a time through the record's conversions, on given data.
void BM_GetValueR64(benchmark::State &state)
{
  OzmPropertyData_c oRecord;
  Make(oRecord, (int32_t)state.range(0), 1);
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const void *pData = OzmPropertyData_c::LockData(&oRecord, lcPins);
  for (auto _ : state) {
    double rSum = 0;
    bool isUndefined = false;
    for (int64_t i = 0; i < kCount; ++i)
      rSum += oRecord.GetValueR64(&isUndefined, pData, i);
    benchmark::DoNotOptimize(rSum);
  }
  state.SetBytesProcessed(state.iterations() * oRecord.GetByteSize());
}
BENCHMARK(BM_GetValueR64)
    ->Arg(eOzmPropertyTypeUInt8)
    ->Arg(eOzmPropertyTypeFloat)
    ->Arg(eOzmPropertyTypeInt64)
    ->Unit(benchmark::kMillisecond);

void BM_SetValueR64(benchmark::State &state)
{
  OzmPropertyData_c oRecord;
  Make(oRecord, (int32_t)state.range(0), 1);
  std::vector<uint64_t> vData((size_t)(oRecord.GetByteSize() + 7) / 8);
  for (auto _ : state) {
    for (int64_t i = 0; i < kCount; ++i)
      oRecord.SetValueR64(vData.data(), i, (double)i * 0.5);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * oRecord.GetByteSize());
}
BENCHMARK(BM_SetValueR64)
    ->Arg(eOzmPropertyTypeUInt8)
    ->Arg(eOzmPropertyTypeFloat)
    ->Arg(eOzmPropertyTypeInt64)
    ->Unit(benchmark::kMillisecond);

// Value ranges recomputed from scratch: type, components.
void BM_UpdateValueRanges(benchmark::State &state)
{
  OzmPropertyData_c oRecord;
  Make(oRecord, (int32_t)state.range(0), (int32_t)state.range(1));
  for (auto _ : state) {
    oRecord.SetValueRangesValid(false);
    benchmark::DoNotOptimize(oRecord.UpdateValueRanges());
  }
  state.SetBytesProcessed(state.iterations() * oRecord.GetByteSize());
}
BENCHMARK(BM_UpdateValueRanges)
    ->Args({eOzmPropertyTypeUInt8, 1})
    ->Args({eOzmPropertyTypeFloat, 1})
    ->Args({eOzmPropertyTypeDouble, 1})
    ->Args({eOzmPropertyTypeFloat, 3})
    ->Args({eOzmPropertyTypeDouble, 3})
    ->Args({eOzmPropertyTypeInt32, 4})
    ->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The same bytes read by a plain loop, for comparison with the record's operations.
void BM_PlainSum(benchmark::State &state)
{
  std::vector<float> v(kCount, 1.0f);
  for (auto _ : state) {
    float r = 0;
    for (float x : v)
      r += x;
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(state.iterations() * kCount * (int64_t)sizeof(float));
}
BENCHMARK(BM_PlainSum)->Unit(benchmark::kMillisecond);

} // namespace
