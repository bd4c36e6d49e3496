// Ten thousand small files written into one .oar archive and read back through the file layer (goal: the
// whole round trip in less than one second).
#include "2_Misc/OzmFileInterface.h"
#include "2_Misc/OzmFileSystemAR.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int c_nFiles = 10000;
constexpr int c_nFileSize = 64;

std::string MakeFolder()
{
  const char *szTmp = getenv("TMPDIR");
  std::string sTemplate = std::string(szTmp && *szTmp ? szTmp : "/tmp") + "/kb.XXXXXX";
  if (!mkdtemp(sTemplate.data())) abort();
  return sTemplate;
}

void BM_WriteAndReadTenThousandFiles(benchmark::State &oState)
{
  OzmFileSystem_Init();
  const std::string sFolder = MakeFolder();
  const std::string sArchive = sFolder + "/bench.oar";
  char lData[c_nFileSize], lBack[c_nFileSize];
  char szPath[512];
  for (auto _ : oState) {
    for (int i = 0; i < c_nFiles; ++i) {
      snprintf(szPath, sizeof szPath, "%s/d%02d/f%05d.bin", sArchive.c_str(), i % 50, i);
      snprintf(lData, sizeof lData, "%063d", i);
      OzmFileInterface_c *pFile = OzmFileSystem_Open(szPath, 0x74, 3);
      if (!pFile || pFile->Write(lData, c_nFileSize) != c_nFileSize) oState.SkipWithError("write failed");
      if (pFile) pFile->Release();
    }
    for (int i = 0; i < c_nFiles; ++i) {
      snprintf(szPath, sizeof szPath, "%s/d%02d/f%05d.bin", sArchive.c_str(), i % 50, i);
      OzmFileInterface_c *pFile = OzmFileSystem_Open(szPath, 0x41, 1);
      if (!pFile || pFile->Read(lBack, c_nFileSize) != c_nFileSize) oState.SkipWithError("read failed");
      if (pFile) pFile->Release();
      benchmark::DoNotOptimize(lBack);
    }
    oState.PauseTiming();
    OzmFileSystem_Delete(sArchive.c_str());
    oState.ResumeTiming();
  }
  oState.SetItemsProcessed(oState.iterations() * c_nFiles);
  rmdir(sFolder.c_str());
}
BENCHMARK(BM_WriteAndReadTenThousandFiles)->Unit(benchmark::kMillisecond);

} // namespace
