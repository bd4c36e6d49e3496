#include "0_BasicTypes/OzmGeometry/OzmBuildInfo.h"

#include <cstring>

template <size_t N> static void CopyField(char (&szField)[N], const char *szText)
{
  std::strncpy(szField, szText ? szText : "", N);
}

template <size_t N> static std::string FieldText(const char (&szField)[N])
{
  return std::string(szField, strnlen(szField, N));
}

OzmBuildInfo_c &OzmBuildInfo_c::Set(const char *szCompiler, int32_t nVersion, const char *szUnit,
                                    const char *szTime, const char *szTimestamp, int32_t is64, int32_t isAvx,
                                    int32_t isAvx2, int32_t isDebugBuild)
{
  CopyField(szCompilerName, szCompiler);
  CopyField(szCompilationUnit, szUnit);
  CopyField(szBuildTime, szTime);
  CopyField(szBuildTimestamp, szTimestamp);
  nCompilerVersion = nVersion;
  is64Bit = is64;
  isAVX = isAvx;
  isAVX2 = isAvx2;
  isDebug = isDebugBuild;
  return *this;
}

void OzmBuildInfo_c::GetReportEntries(std::pair<std::string, std::string> (&aEntries)[4]) const
{
  aEntries[0] = {"Compiler", FieldText(szCompilerName) + " " + std::to_string(nCompilerVersion)};
  aEntries[1] = {"Compilation unit", FieldText(szCompilationUnit)};
  aEntries[2] = {"Build type", isDebug ? "Debug" : "Release"};
  std::string sArchitecture = is64Bit ? "X86-64" : "X86-32";
  if (isAVX) sArchitecture += ", AVX";
  if (isAVX2) sArchitecture += ", AVX2";
  aEntries[3] = {"Architecture", sArchitecture};
}
