// Messages between engine threads: how many a second one message thread drains from its producers,
// and how long a sleeping message thread takes to start handling a message posted with wake-now.
#include "2_OzmVFS/OzmVFSMessageThread.h"

#include <benchmark/benchmark.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "2_OzmVFS/OzmVFSPacket.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"
#include "3_Collections/OzmBLOBData.h"

namespace {

int64_t NowNs()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class Receiver_c : public OzmVFSMessageThread_c
{
public:
  Receiver_c(OzmVFSThreadContext *pContext, uint32_t uWaitArg)
      : OzmVFSMessageThread_c(pContext, 0), uWait(uWaitArg)
  {}
  void Run() override
  {
    ProcessMessages();
    WaitForWork(uWait);
  }
  void HandleMessage(OzmVFSPacketWrapper_c *pMessage) override
  {
    nLastHandledNs.store(NowNs(), std::memory_order_relaxed);
    pMessage->Release();
    nHandled.fetch_add(1, std::memory_order_release);
  }

  uint32_t uWait;
  static inline std::atomic<int64_t> nHandled{0};
  static inline std::atomic<int64_t> nLastHandledNs{0};
};

struct Running_s
{
  explicit Running_s(uint32_t uWait) : oContext("BenchReceiver")
  {
    Receiver_c *pReceiver = new Receiver_c(&oContext, uWait);
    uID = pReceiver->GetThreadID();
    pReceiver->Start();
    OzmVFSThread_c::WaitUntilRunning(&oContext);
  }
  ~Running_s()
  {
    OzmVFSThreadManager_c::Get().StopThreadsAtLevel(0);
    oContext.Join();
  }
  OzmVFSThreadContext oContext;
  uint64_t uID;
};

OzmVFSPacketWrapper_c *NewSystemMessage(uint64_t uTarget)
{
  OzmVFSPacket oHeader;
  oHeader._uProtocol = kOzmVFSPacket_Protocol;
  oHeader._uPacketSize = kOzmVFSPacket_HeaderSize;
  oHeader._nTargetOzmThreadID = (int64_t)uTarget;
  OzmVFSPacketWrapper_c *pMessage = new OzmVFSPacketWrapper_c(oHeader, nullptr);
  pMessage->AddRef();
  return pMessage;
}

void WaitHandled(int64_t nCount)
{
  while (Receiver_c::nHandled.load(std::memory_order_acquire) < nCount)
    std::this_thread::yield();
}

// range(0): producers; range(1): 0 = OzmVFS_SendMessage (a data packet over a shared text block, wake
// at once), 1 = system packets posted with wake-now, 2 = system packets posted with deferred wake-ups.
void BM_Throughput(benchmark::State &oState)
{
  const int nProducers = (int)oState.range(0);
  const int64_t nMode = oState.range(1);
  constexpr int64_t kPerProducer = 50000;
  Running_s oReceiver(1000);
  OzmBLOBData_c *pText = new OzmBLOBData_c("bench_OzmVFSMessages::Text", 1, 64);
  strcpy(static_cast<char *>(pText->LockBuffer()), "a message of a few words");
  pText->SetSize(24);
  pText->UnlockBuffer();

  int64_t nExpected = Receiver_c::nHandled.load();
  double dPostSeconds = 0;
  int64_t nHandledWhilePosting = 0;
  for (auto _ : oState) {
    const int64_t nStartNs = NowNs();
    std::vector<std::thread> lProducers;
    for (int p = 0; p < nProducers; ++p)
      lProducers.emplace_back([&] {
        pthread_setname_np(pthread_self(), "producer"); // for profiles
        OzmVFSThreadManager_c &rManager = OzmVFSThreadManager_c::Get();
        for (int64_t i = 0; i < kPerProducer; ++i) {
          if (nMode == 0)
            OzmVFS_SendMessage((int64_t)oReceiver.uID, i, pText, nullptr);
          else
            rManager.PostMessage(NewSystemMessage(oReceiver.uID), nMode == 1, nullptr);
        }
      });
    for (std::thread &t : lProducers)
      t.join();
    dPostSeconds += (double)(NowNs() - nStartNs) / 1e9;
    nHandledWhilePosting += Receiver_c::nHandled.load() - nExpected;
    OzmVFSThreadManager_c::Get().FlushDeferredWake();
    nExpected += nProducers * kPerProducer;
    WaitHandled(nExpected);
  }
  oState.SetItemsProcessed(oState.iterations() * nProducers * kPerProducer);
  // Share of the messages handled before every producer was done: 0 when the receiver slept through.
  oState.counters["handled_while_posting"] =
      (double)nHandledWhilePosting / (double)(oState.iterations() * nProducers * kPerProducer);
  // The posting alone: until every producer is done (the receiver may still be draining).
  oState.counters["posted_per_second"] =
      benchmark::Counter((double)(oState.iterations() * nProducers * kPerProducer) / dPostSeconds);
  pText->Release();
}
BENCHMARK(BM_Throughput)
    ->ArgsProduct({{1, 4, 8}, {0, 1, 2}})
    ->ArgNames({"producers", "mode"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The cost of a message without any other thread: posts to a registered thread that does not run, then
// drains its inbox on the posting thread. range(0): 0 = OzmVFS_SendMessage, 1 = system packets.
void BM_PostAndDrainOnOneThread(benchmark::State &oState)
{
  constexpr int64_t kBatch = 1000;
  OzmVFSThreadContext oContext("BenchIdle");
  Receiver_c *pReceiver = new Receiver_c(&oContext, 1000);
  OzmVFSThreadManager_c &rManager = OzmVFSThreadManager_c::Get();
  rManager.AddThread(pReceiver);
  const uint64_t uID = pReceiver->GetThreadID();
  OzmBLOBData_c *pText = new OzmBLOBData_c("bench_OzmVFSMessages::Text", 1, 64);
  strcpy(static_cast<char *>(pText->LockBuffer()), "a message of a few words");
  pText->SetSize(24);
  pText->UnlockBuffer();
  for (auto _ : oState) {
    for (int64_t i = 0; i < kBatch; ++i) {
      if (oState.range(0) == 0)
        OzmVFS_SendMessage((int64_t)uID, i, pText, nullptr);
      else
        rManager.PostMessage(NewSystemMessage(uID), true, nullptr);
    }
    pReceiver->ProcessMessages();
  }
  oState.SetItemsProcessed(oState.iterations() * kBatch);
  rManager.RemoveThread(pReceiver);
  delete pReceiver;
  pText->Release();
}
BENCHMARK(BM_PostAndDrainOnOneThread)->Arg(0)->Arg(1)->Iterations(500)->Unit(benchmark::kMicrosecond);

// Post with wake-now to a receiver that sleeps (waits of a minute), until its handler starts.
void BM_WakeLatency(benchmark::State &oState)
{
  Running_s oReceiver(60000);
  std::vector<double> lMicroseconds;
  int64_t nExpected = Receiver_c::nHandled.load();
  for (auto _ : oState) {
    std::this_thread::sleep_for(std::chrono::microseconds(300)); // the receiver goes back to sleep
    const int64_t nPostedNs = NowNs();
    OzmVFSThreadManager_c::Get().PostMessage(NewSystemMessage(oReceiver.uID), true, nullptr);
    WaitHandled(++nExpected);
    const double dMicroseconds = (double)(Receiver_c::nLastHandledNs.load() - nPostedNs) / 1000.0;
    oState.SetIterationTime(dMicroseconds / 1e6);
    lMicroseconds.push_back(dMicroseconds);
  }
  std::sort(lMicroseconds.begin(), lMicroseconds.end());
  if (!lMicroseconds.empty()) {
    oState.counters["median_us"] = lMicroseconds[lMicroseconds.size() / 2];
    oState.counters["p90_us"] = lMicroseconds[lMicroseconds.size() * 9 / 10];
  }
}
BENCHMARK(BM_WakeLatency)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace
