// The data blocks' eight conversion benchmarks, measured twice in the same run: through the engine's own
// test runner (its figure is whole microseconds per run, reported as the counter "runner_us") and directly
// with Google Benchmark on the same typed loops over 16 384 samples of realistic data (10 % NoValue).
// References: a bare loop of the same arithmetic written here, and memcpy of the bytes the loop reads.
// Goal: every conversion within 1.25 times its bare loop, and the runner's figure within 1 us of the
// direct one.
#include "0_BasicTypes/OzmDataBlock/OzmVoxelConvert.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmBaseLibraryTypes.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmObjTypeStandIn.h"
#include "4_ObjectModel/OzmObjTypeTable.h"
#include "4_ObjectModel/OzmStrongObjRef.h"
#include "4_ObjectModel/OzmTest.h"
#include "4_ObjectModel/OzmTestRunner.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

void OzmDataBlock_RegisterBenchmarks();

namespace {

constexpr int64_t c_nCount = 16384;
constexpr float c_rNoValue = 1.1754944e-38f;

// --- The engine's runner ---------------------------------------------------------------------------------

// The object model with the runner and its thread object, as the engine's start makes them; once.
OzmBenchmarkTest_c *RunnerBenchmark(const char *szName)
{
  static bool s_isStarted = false;
  if (!s_isStarted) {
    s_isStarted = true;
    OzmObjTypeTable_Init();
    OzmObjList_CreateThreadTable(4545);
    OzmObjModel_RegisterBaseLibraryTypeRange(28, 318);
    OzmObj_Create(nullptr, OzmObjType_FindIDByName("OzmObjThread", 0),
                  {.nObjectID = OZMTESTRUNNER_THREAD_OBJ_ID, .isNotify = false});
    OzmObjModel_RegisterBaseLibraryTypeRange(319, 330);
    OzmObjTypeStandIn_RegisterRange(331, OZMSTANDIN_LAST_ID);
    OzmDataBlock_RegisterBenchmarks();
  }
  OzmStrongObjRefList_c &rTests = OzmTestRunner_GetInstance()->lpcTests;
  for (int32_t i = 0; i < rTests.GetNumObjs(); ++i) {
    auto *p = dynamic_cast<OzmBenchmarkTest_c *>(rTests.GetObjAt(i));
    if (p && strcmp(p->cName.GetNonNullBuffer(), szName) == 0) return p;
  }
  return nullptr;
}

// One iteration is one run of the runner's test: its 10 conversions of 16 384 samples, with the runner's
// bookkeeping. The runner's own figure (per conversion) is the counter "runner_us".
void BM_Runner(benchmark::State &oState, const char *szName)
{
  OzmBenchmarkTest_c *pTest = RunnerBenchmark(szName);
  if (!pTest) {
    oState.SkipWithError("benchmark not registered");
    return;
  }
  uint64_t uSum = 0;
  for (auto _ : oState) {
    pTest->Run();
    uSum += pTest->nBechmarkAverageMicroSeconds;
  }
  oState.counters["runner_us"] = benchmark::Counter((double)uSum / (double)oState.iterations());
  oState.SetItemsProcessed(oState.iterations() * pTest->nBechmarkRuns * (int64_t)pTest->nBechmarkDomainSize);
}

// --- Direct measurements -----------------------------------------------------------------------------------

template <typename T> std::vector<T> Samples(bool isCodes, T noValue)
{
  std::mt19937 oRandom(7);
  std::uniform_real_distribution<double> oValue(-100.0, 100.0);
  std::vector<T> v((size_t)c_nCount);
  for (T &r : v)
    r = oRandom() % 10 == 0 ? noValue : isCodes ? (T)(oRandom() % 255) : (T)oValue(oRandom);
  return v;
}

// The typed loop of the engine, timed directly.
template <OzmVoxelConverter_e eConverter, typename Source_t, bool isNoValue>
void BM_Engine(benchmark::State &oState, float rOffset, float rScale, float rDestinationNoValue,
               float rSourceNoValue, float rTopCode)
{
  typedef typename OzmVoxelConverterTraits<eConverter>::Destination_t Destination_t;
  const std::vector<Source_t> vIn = Samples<Source_t>(sizeof(Source_t) == 1, (Source_t)rSourceNoValue);
  std::vector<Destination_t> vOut(vIn.size());
  for (auto _ : oState) {
    OzmVoxelConvert_Samples<eConverter, Source_t, isNoValue>(
        vOut.data(), vIn.data(), rOffset, rScale, rDestinationNoValue, rSourceNoValue, rTopCode, c_nCount);
    benchmark::ClobberMemory();
  }
  oState.SetItemsProcessed(oState.iterations() * c_nCount);
}

// Bare loops of the same arithmetic.
template <typename Destination_t, typename Source_t, bool isNoValue, bool isClamping>
void BM_BareLoop(benchmark::State &oState, float rOffset, float rScale, float rDestinationNoValue,
                 float rSourceNoValue, float rTopCode)
{
  const std::vector<Source_t> vIn = Samples<Source_t>(sizeof(Source_t) == 1, (Source_t)rSourceNoValue);
  std::vector<Destination_t> vOut(vIn.size());
  for (auto _ : oState) {
    const Source_t *__restrict pIn = vIn.data();
    Destination_t *__restrict pOut = vOut.data();
    for (int64_t i = 0; i < c_nCount; ++i) {
      if constexpr (isClamping) {
        float v = (float)pIn[i] * rScale + rOffset;
        v = v < 0.0f ? 0.0f : v > rTopCode ? rTopCode : v;
        if constexpr (isNoValue) v = (float)pIn[i] == rSourceNoValue ? rDestinationNoValue : v;
        pOut[i] = (Destination_t)(int32_t)v;
      } else if constexpr (sizeof(Destination_t) == 8) {
        const double v = (double)pIn[i] * rScale + rOffset;
        pOut[i] = isNoValue && (float)pIn[i] == rSourceNoValue ? (double)rDestinationNoValue : v;
      } else {
        const float v = (float)pIn[i] * rScale + rOffset;
        pOut[i] = isNoValue && (float)pIn[i] == rSourceNoValue ? rDestinationNoValue : v;
      }
    }
    benchmark::ClobberMemory();
  }
  oState.SetItemsProcessed(oState.iterations() * c_nCount);
}

template <typename Source_t> void BM_MemcpyInput(benchmark::State &oState)
{
  std::vector<Source_t> vIn((size_t)c_nCount, (Source_t)1), vOut(vIn.size());
  for (auto _ : oState) {
    memcpy(vOut.data(), vIn.data(), vIn.size() * sizeof(Source_t));
    benchmark::ClobberMemory();
  }
  oState.SetBytesProcessed(oState.iterations() * c_nCount * (int64_t)sizeof(Source_t));
}

// Per benchmark: the runner's test, the engine's loop and the bare loop, with (offset, scale, destination
// NoValue, source NoValue, top code) as the runner's table has them.
template <OzmVoxelConverter_e eConverter, typename Destination_t, typename Source_t, bool isNoValue,
          bool isClamping>
void Register(const char *szName, float rOffset, float rScale, float rDestinationNoValue,
              float rSourceNoValue, float rTopCode)
{
  const std::string sName = szName;
  benchmark::RegisterBenchmark(("Runner/" + sName).c_str(),
                               [szName](benchmark::State &o) { BM_Runner(o, szName); })
      ->Unit(benchmark::kMicrosecond)
      ->Iterations(2000);
  benchmark::RegisterBenchmark(("Engine/" + sName).c_str(), [=](benchmark::State &o) {
    BM_Engine<eConverter, Source_t, isNoValue>(o, rOffset, rScale, rDestinationNoValue, rSourceNoValue,
                                               rTopCode);
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("BareLoop/" + sName).c_str(), [=](benchmark::State &o) {
    BM_BareLoop<Destination_t, Source_t, isNoValue, isClamping>(o, rOffset, rScale, rDestinationNoValue,
                                                                rSourceNoValue, rTopCode);
  })->Unit(benchmark::kMicrosecond);
}

const int g_nRegistered = [] {
  Register<eVoxelConvertToR32, float, uint8_t, true, false>("Convert_R32_U8_useNoValue", -100.0f, 0.78740156f,
                                                            c_rNoValue, 255.0f, 0.0f);
  Register<eVoxelConvertToU8, uint8_t, float, true, true>("Convert_U8_R32_useNoValue", 127.5f, 1.27f, 255.0f,
                                                          c_rNoValue, 254.0f);
  Register<eVoxelConvertToR32, float, double, true, false>("Convert_R32_R64_useNoValue", 0.0f, 1.0f,
                                                           c_rNoValue, c_rNoValue, 0.0f);
  Register<eVoxelConvertToDouble, double, float, true, false>("Convert_R64_R32_useNoValue", 0.0f, 1.0f,
                                                              c_rNoValue, c_rNoValue, 0.0f);
  Register<eVoxelConvertToR32, float, uint8_t, false, false>("Convert_R32_U8_ignoreNoValue", -100.0f,
                                                             0.78431374f, 0.0f, 0.0f, 0.0f);
  Register<eVoxelConvertToR32, float, double, false, false>("Convert_R32_R64_ignoreNoValue", 0.0f, 1.0f, 0.0f,
                                                            0.0f, 0.0f);
  Register<eVoxelConvertToDouble, double, float, false, false>("Convert_R64_R32_ignoreNoValue", 0.0f, 1.0f,
                                                               0.0f, 0.0f, 0.0f);
  Register<eVoxelConvertToU8, uint8_t, float, false, true>("Convert_U8_R32_ignoreNoValue", 128.0f, 1.275f,
                                                           0.0f, 0.0f, 255.0f);
  benchmark::RegisterBenchmark("Memcpy/U8", &BM_MemcpyInput<uint8_t>)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Memcpy/R32", &BM_MemcpyInput<float>)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Memcpy/R64", &BM_MemcpyInput<double>)->Unit(benchmark::kMicrosecond);
  return 0;
}();

} // namespace
