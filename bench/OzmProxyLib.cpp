// The client library's per-call costs over the real engine (KAVRA3_HOME), each beside a raw read at the
// member's registered offset measured in the same run: the validity test and a plain getter, and the
// setter bracket (check, write, change notice) with 0, 1 and 10 property-changed delegates, whose
// delivery on the same thread is part of the setter's call. And an event that a worker thread posts to a
// delegate of the main thread, which runs its processing step in a tight loop until the batch is heard.
#include "5_ProxyInterface/OzmKavraLibInterfaces.h"
#include "ProxyInterface.h"
#include "ProxyObject.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Ozm::ProxyLib;
using Ozm::KavraLib::IPropertyDescriptor;

namespace {

struct Probe_s
{
  ProxyInterfaceImpl *pInterface = nullptr;
  ProxyObject *pProxy = nullptr;
  const IPropertyDescriptor *pMember = nullptr;
  int32_t *pValue = nullptr;
};

// One engine for the whole program; released by the process's end.
const Probe_s &Probe()
{
  static const Probe_s s_o = [] {
    Probe_s o;
    o.pInterface = static_cast<ProxyInterfaceImpl *>(ProxyInterfaceFactory::CreateProxyInterface());
    o.pProxy = ProxyObject::StaticFindOrCreate(
        o.pInterface->CreateEngineObjectWithParent("OzmProfileObj", nullptr, 0));
    o.pMember = o.pProxy->GetOzmObj()->GetObjTypeDescriptor()->FindProperty("UpdateChildListInterval");
    o.pValue =
        reinterpret_cast<int32_t *>(reinterpret_cast<char *>(o.pProxy->GetOzmObj()) + o.pMember->GetOffset());
    return o;
  }();
  return s_o;
}

struct Counting final : PropertyChangedDelegate<int32_t>
{
  int64_t *pCount;
  void InvokeChanged(ProxyObject *, const int32_t &, const int32_t &) override { ++*pCount; }
};

void BM_RawRead(benchmark::State &oState)
{
  const Probe_s &r = Probe();
  for (auto _ : oState)
    benchmark::DoNotOptimize(*static_cast<volatile int32_t *>(r.pValue));
}
BENCHMARK(BM_RawRead);

void BM_EnsureValid(benchmark::State &oState)
{
  const Probe_s &r = Probe();
  for (auto _ : oState)
    r.pProxy->EnsureValid();
}
BENCHMARK(BM_EnsureValid);

// The pattern of a generated plain getter: the validity test, then the read at the bound offset.
void BM_IntGetter(benchmark::State &oState)
{
  const Probe_s &r = Probe();
  for (auto _ : oState) {
    r.pProxy->EnsureValid();
    benchmark::DoNotOptimize(*reinterpret_cast<const int32_t *>(
        reinterpret_cast<const char *>(r.pProxy->GetOzmObj()) + r.pMember->GetOffset()));
  }
}
BENCHMARK(BM_IntGetter);

// A setter that finds the value unchanged stops after the validity test and the comparison.
void BM_SetterUnchanged(benchmark::State &oState)
{
  const Probe_s &r = Probe();
  const int32_t nValue = *r.pValue;
  for (auto _ : oState) {
    r.pProxy->EnsureValid();
    benchmark::DoNotOptimize(*r.pValue == nValue);
  }
}
BENCHMARK(BM_SetterUnchanged);

// A changed value: check, write, change notice, and the delivery to every delegate.
void BM_SetterChanged(benchmark::State &oState)
{
  const Probe_s &r = Probe();
  int64_t nDelivered = 0;
  std::vector<Counting *> lHandlers;
  PropertyChangedEventImpl oDelivering(r.pProxy->GetOzmObj(), r.pMember,
                                       &PropertyChangedEventImpl::TypedCallback<int32_t>, &oDelivering);
  for (int64_t i = 0; i < oState.range(0); ++i) {
    auto *p = new Counting;
    p->pCount = &nDelivered;
    oDelivering.RegisterHandler(p);
    lHandlers.push_back(p);
  }
  int32_t n = 0;
  for (auto _ : oState) {
    r.pProxy->EnsureValid();
    r.pInterface->CheckSubObjWrite(r.pProxy->GetOzmObj(), r.pMember, 0);
    *r.pValue = ++n;
    r.pInterface->NotifySubObjChanged(r.pProxy->GetOzmObj(), r.pMember);
  }
  for (Counting *p : lHandlers)
    oDelivering.RemoveHandler(p);
  oState.counters["delivered/call"] = benchmark::Counter((double)nDelivered / (double)oState.iterations());
}
BENCHMARK(BM_SetterChanged)->Arg(0)->Arg(1)->Arg(10);

struct Heard final : EventDelegate
{
  std::atomic<int64_t> nCalls{0};
  void Invoke(ProxyObject *, int64_t) override { nCalls.fetch_add(1, std::memory_order_relaxed); }
};

// Per event: the worker's post (its context written and sent to the main thread) and the main thread's
// delivery to the delegate, with the main thread processing in a tight loop.
void BM_WorkerPostToDelegate(benchmark::State &oState)
{
  constexpr int64_t c_nBatch = 1000;
  const Probe_s &r = Probe();
  Heard oHeard;
  const int64_t nSubscription =
      r.pInterface->Subscribe("OzmECNotifyChange", r.pProxy->ScopedID(), &oHeard, false);
  const FullObjectHandle oTarget(r.pProxy->ScopedID(), r.pProxy->ThreadID());
  std::atomic<int64_t> nRequested{0};
  std::atomic<bool> isDone{false};
  std::thread oWorker([&] {
    auto *pWorker = static_cast<ProxyInterfaceImpl *>(ProxyInterfaceFactory::CreateProxyInterface());
    ProxyObject *pContext = ProxyObject::StaticFindOrCreate(
        pWorker->CreateEngineObjectWithParent("OzmECNotifyChange", nullptr, 0));
    int64_t nPosted = 0;
    while (!isDone.load()) {
      if (nPosted < nRequested.load()) {
        pWorker->TriggerEvent(oTarget, pContext);
        ++nPosted;
      } else {
        std::this_thread::yield();
      }
    }
    pContext->Delete();
    pWorker->Release();
  });
  int64_t nTotal = 0;
  for (auto _ : oState) {
    nRequested += c_nBatch;
    nTotal += c_nBatch;
    while (oHeard.nCalls.load(std::memory_order_relaxed) < nTotal)
      r.pInterface->Process();
  }
  isDone = true;
  oWorker.join();
  r.pInterface->Unsubscribe(nSubscription);
  oState.SetItemsProcessed(oState.iterations() * c_nBatch);
}
BENCHMARK(BM_WorkerPostToDelegate)->UseRealTime();

} // namespace
