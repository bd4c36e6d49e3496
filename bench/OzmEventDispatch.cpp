// Event dispatch: the own handler of an object, all handler levels through the cached handler lists of a
// twelve-level class chain, the same with relay notification when no one subscribes, type-level events
// and sub-object events.
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventRelay.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjTypeTable.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

int64_t g_nCalls = 0;
template <int N> void Handler(OzmObj_c *, OzmEC_c *)
{
  ++g_nCalls;
}
void SubObjHandler(void *, uint16_t, OzmEC_c *)
{
  ++g_nCalls;
}

// The relay's notification when nothing subscribes to anything: the relay is asked and answers at once.
struct Space_s
{
  std::vector<uint16_t> vChain; // twelve levels below "OzmObj"
  std::vector<std::unique_ptr<OzmObj_c>> vObjs;
  uint16_t uEvent = 0, uValue = 0;

  Space_s()
  {
    OzmObjTypeTable_Init();
    OzmObjList_CreateThreadTable(1);
    char aName[32];
    for (int i = 0; i < 12; ++i) {
      snprintf(aName, sizeof(aName), "BenchLevel%d", i);
      vChain.push_back(OzmObjType_RegisterWithBaseID(aName, i ? vChain.back() : OzmObjType_GetRootTypeID(),
                                                     sizeof(OzmObj_c), aName, aName, "", nullptr, nullptr));
    }
    uEvent = OzmEventType_RegisterWithBaseContext("BenchEvent");
    // Handlers on four of the twelve levels, as engine classes have them.
    OzmObjType_SetEventHandlerByID(vChain[0], uEvent, &Handler<0>);
    OzmObjType_SetEventHandlerByID(vChain[3], uEvent, &Handler<3>);
    OzmObjType_SetEventHandlerByID(vChain[7], uEvent, &Handler<7>);
    OzmObjType_SetEventHandlerByID(vChain[11], uEvent, &Handler<11>);
    uValue = OzmObjType_Register("BenchValue", "OzmSubObject", 4, "", "", "", nullptr, nullptr);
    OzmObjType_SetTypeEventHandlerByID(uValue, uEvent, &SubObjHandler);
    OzmObjType_PropagateAllEventHandlers();
    for (int i = 0; i < 1000; ++i) {
      vObjs.push_back(std::make_unique<OzmObj_c>());
      vObjs.back()->SetOzmObjType(vChain[11]);
    }
  }
};

Space_s &Space()
{
  static Space_s s_oSpace;
  return s_oSpace;
}

template <typename FN> void Dispatch(benchmark::State &oState, FN fnTrigger, int64_t nCallsPerTrigger)
{
  Space_s &r = Space();
  OzmEC_c oContext;
  g_nCalls = 0;
  for (auto _ : oState)
    for (const std::unique_ptr<OzmObj_c> &p : r.vObjs)
      fnTrigger(p.get(), r.uEvent, &oContext);
  if (g_nCalls != (int64_t)oState.iterations() * (int64_t)r.vObjs.size() * nCallsPerTrigger)
    oState.SkipWithError("wrong number of handler calls");
  oState.SetItemsProcessed(oState.iterations() * (int64_t)r.vObjs.size());
}

void BM_TriggerEvent(benchmark::State &oState)
{
  Dispatch(
      oState, [](OzmObj_c *p, uint16_t e, OzmEC_c *c) { OzmObj_TriggerEvent(p, e, c, 0); }, 1);
}
BENCHMARK(BM_TriggerEvent);

void BM_TriggerEventAllLevels(benchmark::State &oState)
{
  Dispatch(
      oState, [](OzmObj_c *p, uint16_t e, OzmEC_c *c) { OzmObj_TriggerEventAllLevels(p, e, c, 0); }, 4);
}
BENCHMARK(BM_TriggerEventAllLevels);

void BM_TriggerEventAllLevelsReverse(benchmark::State &oState)
{
  Dispatch(
      oState, [](OzmObj_c *p, uint16_t e, OzmEC_c *c) { OzmObj_TriggerEventAllLevelsReverse(p, e, c, 0); },
      4);
}
BENCHMARK(BM_TriggerEventAllLevelsReverse);

// Relay notification before and after, nobody subscribed.
void BM_TriggerEventRelayNoSubscribers(benchmark::State &oState)
{
  OzmEventRelay_CreateThreadTable(); // an empty table: the relay is asked and finds nobody
  Dispatch(
      oState, [](OzmObj_c *p, uint16_t e, OzmEC_c *c) { OzmObj_TriggerEvent(p, e, c, 1); }, 1);
  OzmEventRelay_DestroyThreadTable();
}
BENCHMARK(BM_TriggerEventRelayNoSubscribers);

void BM_TriggerEventAllLevelsRelayNoSubscribers(benchmark::State &oState)
{
  OzmEventRelay_CreateThreadTable(); // an empty table: the relay is asked and finds nobody
  Dispatch(
      oState, [](OzmObj_c *p, uint16_t e, OzmEC_c *c) { OzmObj_TriggerEventAllLevels(p, e, c, 1); }, 4);
  OzmEventRelay_DestroyThreadTable();
}
BENCHMARK(BM_TriggerEventAllLevelsRelayNoSubscribers);

void BM_TriggerOnTarget(benchmark::State &oState)
{
  Space_s &r = Space();
  OzmEC_c oContext;
  oContext.eOriginalEventType = r.uEvent;
  for (auto _ : oState)
    for (const std::unique_ptr<OzmObj_c> &p : r.vObjs)
      OzmEC_c::TriggerOnTarget(&oContext, p.get(), 0);
  oState.SetItemsProcessed(oState.iterations() * (int64_t)r.vObjs.size());
}
BENCHMARK(BM_TriggerOnTarget);

void BM_TriggerSubObjEvent(benchmark::State &oState)
{
  Space_s &r = Space();
  OzmEC_c oContext;
  int32_t aValues[1000] = {};
  g_nCalls = 0;
  for (auto _ : oState)
    for (int32_t &rValue : aValues)
      OzmObj_TriggerSubObjEvent(&rValue, r.uValue, r.vObjs[0].get(), nullptr, r.uEvent, &oContext);
  oState.SetItemsProcessed(oState.iterations() * 1000);
}
BENCHMARK(BM_TriggerSubObjEvent);

} // namespace
