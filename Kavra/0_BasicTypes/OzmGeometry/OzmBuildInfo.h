#pragma once
// The build information that benchmark and test reports carry: compiler, compilation unit, build time
// and target flags. A plain record; texts are cut at their field's length (a cut text is not
// terminated, a shorter one is padded with zero bytes).

#include <cstdint>
#include <string>
#include <utility>

class OzmBuildInfo_c
{
public:
  char szCompilerName[128];
  char szCompilationUnit[4096];
  char szBuildTime[128];
  char szBuildTimestamp[128];
  int32_t nCompilerVersion;
  int32_t is64Bit;
  int32_t isAVX;
  int32_t isAVX2;
  int32_t isDebug;

  OzmBuildInfo_c &Set(const char *szCompiler, int32_t nVersion, const char *szUnit, const char *szTime,
                      const char *szTimestamp, int32_t is64, int32_t isAvx, int32_t isAvx2,
                      int32_t isDebugBuild);
  // The four report entries: "Compiler", "Compilation unit", "Build type", "Architecture".
  void GetReportEntries(std::pair<std::string, std::string> (&aEntries)[4]) const;
};

// The record of the calling compilation unit.
#define OZM_BUILD_INFO(rInfo)                                                                                \
  (rInfo).Set("g++", __GNUC__ * 10000 + __GNUC_MINOR__ * 100 + __GNUC_PATCHLEVEL__, __FILE__, __TIME__,      \
              __DATE__ " " __TIME__, sizeof(void *) == 8, OZM_BUILD_INFO_AVX, OZM_BUILD_INFO_AVX2,           \
              OZM_BUILD_INFO_DEBUG)
#ifdef __AVX__
#define OZM_BUILD_INFO_AVX 1
#else
#define OZM_BUILD_INFO_AVX 0
#endif
#ifdef __AVX2__
#define OZM_BUILD_INFO_AVX2 1
#else
#define OZM_BUILD_INFO_AVX2 0
#endif
#ifdef NDEBUG
#define OZM_BUILD_INFO_DEBUG 0
#else
#define OZM_BUILD_INFO_DEBUG 1
#endif
