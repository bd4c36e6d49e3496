// Events between two engine threads of one process: a context posted from the benchmark's thread to an
// object of a generic thread, delivered by that thread's inbox. As text (written, sent, parsed, triggered,
// deleted) and by reference (the context object itself handed over). Goals: 100k events a second as text,
// 1M by reference. Each iteration posts a batch and waits until the other thread has delivered all of it.
// The counters send_ns and recv_ns are the CPU time per event of the posting and the receiving thread:
// unlike the rate, they hardly depend on how busy the machine is.
#include "2_OzmVFS/OzmVFSGenericThread.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"
#include "4_ObjectModel/OzmBaseLibraryTypes.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmECPost.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventRelay.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjThreadHooks.h"
#include "4_ObjectModel/OzmObjThreadInbox.h"
#include "4_ObjectModel/OzmObjTypeStandIn.h"
#include "4_ObjectModel/OzmObjTypeTable.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <atomic>
#include <cstddef>
#include <thread>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

class BenchPingEC_c : public OzmEC_tc<BenchPingEC_c>
{
public:
  static void RegisterProperties()
  {
    OzmObjType_AddSubObj(GetTypeName(), "N32", (int32_t)offsetof(BenchPingEC_c, nValue), "nValue", "Value",
                         "", 0, "Parameters", nullptr, nullptr);
  }
  int32_t nValue = 0;
};

constexpr int64_t c_nTarget = 1;
constexpr int64_t c_nTargetThread = 9301;
constexpr int64_t c_nTargetObj = 5100001;
constexpr int64_t c_nThreadObj = 2000001;
constexpr int c_nBatch = 2000;

std::atomic<int64_t> g_nDelivered{0};
std::atomic<int64_t> g_nReceiverCpuNs{0}; // the receiving thread's CPU time at its last delivery

int64_t ThreadCpuNs()
{
  timespec oNow;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &oNow);
  return (int64_t)oNow.tv_sec * 1000000000 + oNow.tv_nsec;
}

void OnPing(OzmObj_c *, OzmEC_c *)
{
  // The last delivery of a batch notes the receiver's CPU time (a per-event cost that does not depend on
  // how busy the machine is).
  if ((g_nDelivered.fetch_add(1, std::memory_order_relaxed) + 1) % c_nBatch == 0)
    g_nReceiverCpuNs.store(ThreadCpuNs(), std::memory_order_relaxed);
}

// CPU time per event of both sides, next to the events per second.
struct CpuCounters_s
{
  int64_t nSenderNs = 0;
  int64_t nReceiverStartNs = 0;
  void Start() { nReceiverStartNs = g_nReceiverCpuNs.load(); }
  void Report(benchmark::State &state)
  {
    const double dEvents = (double)state.iterations() * c_nBatch;
    state.counters["send_ns"] = (double)nSenderNs / dEvents;
    state.counters["recv_ns"] = (double)(g_nReceiverCpuNs.load() - nReceiverStartNs) / dEvents;
  }
};

void RefreshWorkgroupObjects()
{
  if (OzmObj_GetOzmObjByID(kOzmVFSGenericThread_WorkgroupObjID)) return;
  const uint16_t uPlain = OzmObjType_FindIDByName("OzmObj", 0);
  OzmObj_c *pWorkgroup = OzmObj_Create(nullptr, uPlain, {.nObjectID = kOzmVFSGenericThread_WorkgroupObjID});
  OzmObj_c *pThreadObj = OzmObj_Create(pWorkgroup, uPlain, {.nObjectID = c_nThreadObj});
  // The target of the benchmark's events lives below the thread object of the receiving thread.
  if (OzmObj_GetCurrentThreadID() == c_nTargetThread)
    OzmObj_Create(pThreadObj, OzmObjType_FindIDByName("BenchTarget", 0), {.nObjectID = c_nTargetObj});
}

OzmObj_c *FindThreadObject(uint64_t)
{
  return OzmObj_GetOzmObjByID(c_nThreadObj);
}

struct Setup_s
{
  OzmVFSThreadContext oContext{"BenchCrossThreadEvents"};

  Setup_s()
  {
    OzmObjModel_Init();
    OzmObjModel_RegisterBaseLibraryTypeRange(28, 308);
    OzmObjTypeStandIn_RegisterRange(309, 310);
    OzmObjThreadInbox_RegisterType();
    OzmObjTypeStandIn_RegisterRange(312, 316);
    OzmObjModel_RegisterBaseLibraryTypeRange(317, 330);
    OzmEC_RegisterProperties();
    BenchPingEC_c::RegisterClass("BenchPing", "");
    const uint16_t uTarget =
        OzmObjType_Register("BenchTarget", "OzmObj", sizeof(OzmObj_c), "", "", "", nullptr, nullptr);
    OzmObjType_SetEventHandlerByID(uTarget, BenchPingEC_c::GetEventType(), &OnPing);
    OzmObjThreadHooks_Install();
    OzmVFSGenericThreadHooks_s oHooks = OzmVFSGenericThread_GetHooks();
    oHooks.pfnRefreshWorkgroupObjects = &RefreshWorkgroupObjects;
    oHooks.pfnFindThreadObject = &FindThreadObject;
    OzmVFSGenericThread_SetHooks(&oHooks);
    OzmObjList_CreateThreadTable(c_nTarget);
    OzmEventRelay_CreateThreadTable();
    OzmVFSGenericThread_c *pThread = new OzmVFSGenericThread_c(&oContext, c_nTargetThread);
    pThread->Start();
    OzmVFSThread_c::WaitUntilRunning(&oContext);
  }
};

Setup_s &Setup()
{
  static Setup_s *s_pSetup = new Setup_s; // the receiving thread runs until the process ends
  return *s_pSetup;
}

void WaitForDeliveries(int64_t nTotal)
{
  while (g_nDelivered.load(std::memory_order_relaxed) < nTotal)
    std::this_thread::yield();
}

void BM_PostAsText(benchmark::State &state)
{
  Setup();
  OzmEvent_SetAllowFastEventPassing(0);
  OzmEvent_SetCompactPostFormat((int32_t)state.range(0));
  BenchPingEC_c oPing; // built by the caller: each post writes it as text and leaves it here
  int64_t nPosted = g_nDelivered.load();
  CpuCounters_s oCpu;
  oCpu.Start();
  for (auto _ : state) {
    const int64_t nStart = ThreadCpuNs();
    for (int i = 0; i < c_nBatch; ++i) {
      oPing.nValue = i;
      OzmEvent_PostTo(c_nTargetThread, c_nTargetObj, BenchPingEC_c::GetEventType(), &oPing, 1, nullptr);
    }
    oCpu.nSenderNs += ThreadCpuNs() - nStart;
    nPosted += c_nBatch;
    WaitForDeliveries(nPosted);
  }
  oCpu.Report(state);
  state.SetItemsProcessed(state.iterations() * c_nBatch);
  state.SetLabel(state.range(0) ? "NONCOMPATIBLE BINARY" : "plain");
}
BENCHMARK(BM_PostAsText)->Arg(0)->Arg(1)->UseRealTime();

void BM_PostByReference(benchmark::State &state)
{
  Setup();
  OzmEvent_SetAllowFastEventPassing(1);
  const uint16_t uType = BenchPingEC_c::GetStaticOzmObjType();
  int64_t nPosted = g_nDelivered.load();
  CpuCounters_s oCpu;
  oCpu.Start();
  for (auto _ : state) {
    const int64_t nStart = ThreadCpuNs();
    for (int i = 0; i < c_nBatch; ++i) {
      OzmEC_c *p =
          static_cast<OzmEC_c *>(OzmObj_Create(nullptr, uType, {.isRunUpdate = false, .isNotify = false}));
      OzmEvent_PostTo(c_nTargetThread, c_nTargetObj, BenchPingEC_c::GetEventType(), p, 1, nullptr);
    }
    oCpu.nSenderNs += ThreadCpuNs() - nStart;
    nPosted += c_nBatch;
    WaitForDeliveries(nPosted);
  }
  oCpu.Report(state);
  OzmEvent_SetAllowFastEventPassing(0);
  state.SetItemsProcessed(state.iterations() * c_nBatch);
}
BENCHMARK(BM_PostByReference)->UseRealTime();

} // namespace
