// The conversion benchmarks of the data blocks in the engine's test runner: the typed conversion loops
// between U8, R32 and R64, with NoValue and without, over a domain of samples repeated for a number of runs.

#include "0_BasicTypes/OzmDataBlock/OzmVoxelConvert.h"
#include "2_Misc/OzmSystem.h"
#include "3_Collections/OzmGrowingList.h"
#include "4_ObjectModel/OzmTest.h"

#include <algorithm>

void OzmDataBlock_RegisterBenchmarks();

namespace {

constexpr float c_rFloatNoValue = 1.1754944e-38f; // 2^-126, the smallest normal float
constexpr int32_t c_nRuns = 10;
constexpr int32_t c_nDomainSize = 0x4000;

// One row of the benchmark table: the typed loop and its arguments.
template <OzmVoxelConverter_e eConverter, typename Source_t, bool isNoValue> struct Case_s
{
  typedef typename OzmVoxelConverterTraits<eConverter>::Destination_t Destination_t;
  float rOffset, rScale, rDestinationNoValue, rSourceNoValue, rTopCode;

  void Run(Destination_t *pDestination, const Source_t *pSource, int64_t nCount) const
  {
    OzmVoxelConvert_Samples<eConverter, Source_t, isNoValue>(
        pDestination, pSource, rOffset, rScale, rDestinationNoValue, rSourceNoValue, rTopCode, nCount);
  }
};

template <typename Case_t, typename Source_t>
int32_t ConvertBenchmark(OzmTest_c *pTest, OzmTestRunRecord *pRecord, const Case_t &rCase)
{
  OzmBuildInfo_c oInfo;
#ifdef NDEBUG
  const int32_t isDebug = 0;
#else
  const int32_t isDebug = 1;
#endif
  oInfo.Set("GNU C++", __GNUC__, "0_BasicTypes\\OzmDataBlock", __TIME__, __DATE__, 1, 0, 0, isDebug);
  pRecord->SetBuildInfo(oInfo);

  const OzmBenchmarkTest_c *pBenchmark = static_cast<const OzmBenchmarkTest_c *>(pTest);
  const int32_t nRuns = pBenchmark->nBechmarkRuns;
  const int32_t nDomain = std::max(pBenchmark->nBechmarkDomainSize, 0);
  OzmGrowingList_tc<Source_t> lSource("ConvertBenchmark::lSRC");
  OzmGrowingList_tc<typename Case_t::Destination_t> lDestination("ConvertBenchmark::lDST");
  lSource.InsertRange(nDomain, 0);
  lDestination.InsertRange(nDomain, 0);

  const uint64_t uStart = OzmTime_GetPerformanceCounter();
  for (int32_t i = 0; i < nRuns; ++i)
    rCase.Run(lDestination.GetFirst(), lSource.GetFirst(), nDomain);
  // A run count below 1 ran nothing: the average is 0 rather than a division by zero.
  const uint64_t uTicks = nRuns > 0 ? (OzmTime_GetPerformanceCounter() - uStart) / (uint64_t)nRuns : 0;
  pRecord->uAverageMicroseconds = OzmTime_CounterToMicroseconds(uTicks);
  return eOzmTestResultPassed;
}

#define OZM_CONVERT_BENCHMARK(name, converter, source, noValue, ...)                                         \
  int32_t name(OzmTest_c *pTest, OzmTestRunRecord *pRecord)                                                  \
  {                                                                                                          \
    static constexpr Case_s<converter, source, noValue> c_oCase{__VA_ARGS__};                                \
    return ConvertBenchmark<Case_s<converter, source, noValue>, source>(pTest, pRecord, c_oCase);            \
  }
// (offset, scale, destination NoValue, source NoValue, top code)
OZM_CONVERT_BENCHMARK(R32FromU8NoValue, eVoxelConvertToR32, uint8_t, true, -100.0f, 0.78740156f,
                      c_rFloatNoValue, 255.0f, 0.0f)
OZM_CONVERT_BENCHMARK(U8FromR32NoValue, eVoxelConvertToU8, float, true, 127.5f, 1.27f, 255.0f,
                      c_rFloatNoValue, 254.0f)
OZM_CONVERT_BENCHMARK(R32FromR64NoValue, eVoxelConvertToR32, double, true, 0.0f, 1.0f, c_rFloatNoValue,
                      c_rFloatNoValue, 0.0f)
OZM_CONVERT_BENCHMARK(R64FromR32NoValue, eVoxelConvertToDouble, float, true, 0.0f, 1.0f, c_rFloatNoValue,
                      c_rFloatNoValue, 0.0f)
OZM_CONVERT_BENCHMARK(R32FromU8, eVoxelConvertToR32, uint8_t, false, -100.0f, 0.78431374f, 0.0f, 0.0f, 0.0f)
OZM_CONVERT_BENCHMARK(R32FromR64, eVoxelConvertToR32, double, false, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f)
OZM_CONVERT_BENCHMARK(R64FromR32, eVoxelConvertToDouble, float, false, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f)
OZM_CONVERT_BENCHMARK(U8FromR32, eVoxelConvertToU8, float, false, 128.0f, 1.275f, 0.0f, 0.0f, 255.0f)
#undef OZM_CONVERT_BENCHMARK

} // namespace

void OzmDataBlock_RegisterBenchmarks()
{
  static const struct
  {
    const char *szName;
    OzmTestFunction pFunction;
  } c_aoBenchmarks[] = {
      {"Convert_R32_U8_useNoValue", &R32FromU8NoValue},   {"Convert_U8_R32_useNoValue", &U8FromR32NoValue},
      {"Convert_R32_R64_useNoValue", &R32FromR64NoValue}, {"Convert_R64_R32_useNoValue", &R64FromR32NoValue},
      {"Convert_R32_U8_ignoreNoValue", &R32FromU8},       {"Convert_R32_R64_ignoreNoValue", &R32FromR64},
      {"Convert_R64_R32_ignoreNoValue", &R64FromR32},     {"Convert_U8_R32_ignoreNoValue", &U8FromR32},
  };
  for (const auto &r : c_aoBenchmarks)
    OzmTest_RegisterBenchmark("OzmDataBlock_Benchmarks", r.szName, r.pFunction, c_nRuns, c_nDomainSize);
}
