// Sequential reads of a cached file whose window is in memory, in bytes read (goal: at least 2 GB/s).
#include "2_Misc/OzmFileSystemCache.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "2_Misc/OzmFileCache.h"
#include "2_Misc/OzmFileInterface.h"

namespace {

// A file of nSize bytes in the temporary folder; empty when it cannot be made.
std::string MakeFile(int64_t nSize)
{
  const char *szTmp = getenv("TMPDIR");
  std::string sPath = std::string(szTmp && *szTmp ? szTmp : "/tmp") + "/ozmfilecache.XXXXXX";
  const int fd = mkstemp(sPath.data());
  if (fd < 0) return "";
  std::vector<char> v((size_t)nSize);
  for (size_t i = 0; i < v.size(); ++i)
    v[i] = (char)(i * 7);
  const bool isWritten = write(fd, v.data(), v.size()) == (ssize_t)v.size();
  close(fd);
  return isWritten ? sPath : "";
}

void BM_CachedSequentialRead(benchmark::State &oState)
{
  const int64_t nChunk = oState.range(0), nSize = OzmFileCache_c::kWindowSize;
  OzmFileSystemCache_Init();
  const std::string sPath = MakeFile(nSize);
  OzmFileInterface_c *pFile = sPath.empty() ? nullptr : OzmFileSystem_Open(sPath.c_str(), 0x141, 1);
  if (!pFile || !pFile->IsOpen()) {
    oState.SkipWithError("cannot make the file");
    return;
  }
  std::vector<char> vBuffer((size_t)nChunk);
  auto ReadAll = [&]() {
    pFile->Seek(0, eOzmFileSeek_Begin);
    int64_t nTotal = 0;
    for (int64_t n = 0; n < nSize; n += nChunk)
      nTotal += pFile->Read(vBuffer.data(), nChunk);
    return nTotal;
  };
  if (ReadAll() != nSize) oState.SkipWithError("short read"); // loads the window
  for (auto _ : oState) {
    benchmark::DoNotOptimize(ReadAll());
    benchmark::ClobberMemory();
  }
  oState.SetBytesProcessed(oState.iterations() * nSize);
  pFile->Release();
  unlink(sPath.c_str());
}
BENCHMARK(BM_CachedSequentialRead)->Arg(4096)->Arg(64 * 1024)->Arg(1024 * 1024);

} // namespace
