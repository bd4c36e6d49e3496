// Data-store container throughput: chunk writes and reads, and the cost of a commit as the number of
// stored files grows (the file table is rewritten whole at every commit).
#include "3_DataStore/OzmDataStore.h"

#include "2_Misc/OzmFile.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string BenchPath(const char *szName)
{
  char szFolder[261];
  OzmFile_GetTempPath(szFolder, sizeof szFolder);
  return std::string(szFolder) + "kavra3_bench_" + std::to_string(getpid()) + "_" + szName;
}

constexpr int32_t kChunks = 256;

void BM_WriteChunks(benchmark::State &state)
{
  const int64_t nChunkSize = state.range(0);
  const std::string sPath = BenchPath("write.ocs");
  std::vector<uint8_t> vData(nChunkSize, 0x5A);
  OzmDataStore_c cStore(64);
  cStore.CreateContainer(sPath.c_str(), true);
  // Every round rewrites every chunk of one revision: the bytes a commit replaces are reused next round.
  OzmDataStoreFileDescriptor_c *pcFile = cStore.NewFile("volume", 0, kChunks, 1024, 0, 8);
  for (auto _ : state) {
    for (int32_t c = 0; c < kChunks; ++c) {
      const uint8_t *p = vData.data();
      uint64_t uMetadata = c;
      pcFile->Write(c, p, nChunkSize, &uMetadata, nullptr);
    }
    cStore.Commit(0);
  }
  state.SetBytesProcessed(state.iterations() * kChunks * nChunkSize);
  cStore.CloseFile(pcFile);
  cStore.CloseContainer();
  unlink(sPath.c_str());
}
BENCHMARK(BM_WriteChunks)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_ReadChunks(benchmark::State &state)
{
  const int64_t nChunkSize = state.range(0);
  const std::string sPath = BenchPath("read.ocs");
  {
    std::vector<uint8_t> vData(nChunkSize, 0xA5);
    OzmDataStore_c cStore(64);
    cStore.CreateContainer(sPath.c_str(), true);
    OzmDataStoreFileDescriptor_c *pcFile = cStore.NewFile("volume", 0, kChunks, 1024, 0, 8);
    for (int32_t c = 0; c < kChunks; ++c) {
      const uint8_t *p = vData.data();
      pcFile->Write(c, p, nChunkSize, nullptr, nullptr);
    }
    cStore.Commit(0);
    cStore.CloseFile(pcFile);
    cStore.CloseContainer();
  }
  OzmDataStore_c cStore(64);
  cStore.OpenContainer(sPath.c_str());
  OzmDataStoreFileDescriptor_c *pcFile = cStore.OpenFile("volume", OzmDataStore_c::kNewestRevision);
  OzmBLOB_c cBLOB;
  cBLOB.Allocate(nChunkSize);
  for (auto _ : state) {
    for (int32_t c = 0; c < kChunks; ++c) {
      int64_t nPosition = 0;
      pcFile->ReadInternal(c, cBLOB, &nPosition, nullptr);
    }
    benchmark::DoNotOptimize(cBLOB.GetBuffer());
  }
  state.SetBytesProcessed(state.iterations() * kChunks * nChunkSize);
  cStore.CloseFile(pcFile);
  cStore.CloseContainer();
  unlink(sPath.c_str());
}
BENCHMARK(BM_ReadChunks)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// One small change per file in every file, then one commit.
void BM_CommitManyFiles(benchmark::State &state)
{
  const int32_t nFiles = (int32_t)state.range(0);
  const std::string sPath = BenchPath("commit.ocs");
  OzmDataStore_c cStore(4);
  cStore.CreateContainer(sPath.c_str(), true);
  std::vector<OzmDataStoreFileDescriptor_c *> vFiles;
  for (int32_t i = 0; i < nFiles; ++i) {
    std::string sName = "objects/item" + std::to_string(i);
    vFiles.push_back(cStore.NewFile(sName.c_str(), 16, 4, 4, 0, 8));
  }
  uint64_t auMetadata[2] = {0, 0};
  for (auto _ : state) {
    state.PauseTiming();
    ++auMetadata[0];
    for (OzmDataStoreFileDescriptor_c *pcFile : vFiles)
      pcFile->SetMetadata(auMetadata);
    state.ResumeTiming();
    cStore.Commit(0);
  }
  state.counters["files"] = nFiles;
  for (OzmDataStoreFileDescriptor_c *pcFile : vFiles)
    cStore.CloseFile(pcFile);
  cStore.CloseContainer();
  unlink(sPath.c_str());
}
BENCHMARK(BM_CommitManyFiles)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
