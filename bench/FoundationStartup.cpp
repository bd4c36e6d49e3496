// The foundation's start-up and shut-down: the time of one start and stop, and the resident memory of
// the process while every foundation thread runs (network thread, main thread, worker pool and the eight
// cache threads), as counters. Networking stays off; the work folder is a temporary one.

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "2_OzmVFS/OzmVFSCacheThread.h"
#include "2_OzmVFS/OzmVFSEventThread.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"
#include "OzmFoundation.h"

namespace {

// Set before anything of the engine reads the environment; removed at exit.
struct WorkFolder_s
{
  WorkFolder_s()
  {
    char szFolder[] = "/tmp/kavra3-bench-XXXXXX";
    if (mkdtemp(szFolder)) {
      sFolder = szFolder;
      setenv("KAVRA3_WORK", szFolder, 1);
    }
    unsetenv("Kavra_EnableNetworking");
  }
  ~WorkFolder_s()
  {
    std::error_code oError;
    if (!sFolder.empty()) std::filesystem::remove_all(sFolder, oError);
  }
  std::string sFolder;
};
WorkFolder_s g_oWorkFolder;

double ResidentMB()
{
  FILE *pFile = fopen("/proc/self/status", "re");
  if (!pFile) return 0;
  char szLine[256];
  long nKB = 0;
  while (fgets(szLine, sizeof szLine, pFile))
    if (strncmp(szLine, "VmRSS:", 6) == 0) nKB = atol(szLine + 6);
  fclose(pFile);
  return nKB / 1024.0;
}

double Ms(std::chrono::steady_clock::duration d)
{
  return std::chrono::duration<double, std::milli>(d).count();
}

void BM_FoundationStartStop(benchmark::State &state)
{
  double fInitMs = 0, fDeInitMs = 0;
  for (auto _ : state) {
    const auto tStart = std::chrono::steady_clock::now();
    OzmVFS_Init("bench", "bench");
    const auto tRunning = std::chrono::steady_clock::now();
    OzmVFS_DeInit();
    const auto tDown = std::chrono::steady_clock::now();
    fInitMs += Ms(tRunning - tStart);
    fDeInitMs += Ms(tDown - tRunning);
  }
  state.counters["init_ms"] = benchmark::Counter(fInitMs, benchmark::Counter::kAvgIterations);
  state.counters["deinit_ms"] = benchmark::Counter(fDeInitMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FoundationStartStop)->Unit(benchmark::kMillisecond)->UseRealTime();

// The engine's part of the start (worker pool, cache threads) is included, as in a running engine.
void BM_FoundationResidentMemory(benchmark::State &state)
{
  OzmVFSCacheThread_c::SetIdleTime(100);
  for (auto _ : state) {
    const double fBefore = ResidentMB();
    OzmVFS_Init("bench", "bench");
    const double fStarted = ResidentMB();
    OzmVFSEventThreadManager_c::SetWorkerCount(4); // the threads configuration's default
    OzmVFSEventThreadManager_c::Enable();
    OzmVFSCacheThread_c::StartAll();
    const double fRunning = ResidentMB();
    OzmVFSThreadManager_c &rManager = OzmVFSThreadManager_c::Get();
    state.counters["threads"] = rManager.CountThreadsAtLevel(0);
    state.counters["rss_mb"] = fRunning;
    state.counters["rss_growth_mb"] = fRunning - fBefore;
    state.counters["rss_start_growth_mb"] = fStarted - fBefore; // OzmVFS_Init alone
    OzmVFS_DeInit();
  }
  OzmVFSCacheThread_c::SetIdleTime(1);
}
BENCHMARK(BM_FoundationResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
