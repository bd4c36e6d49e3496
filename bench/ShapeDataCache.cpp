// The shape data cache and the property data it moves: entry look-up (against a hash map of the same keys),
// a request answered from a resident entry (against triggering the deliver event alone), the content hash
// of record values (against copying them), and per-value access through the typed accessor (against a
// bare loop over the same floats).

#include "0_BasicTypes/OzmDataFlowInputEvents.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyDataAccessor.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyDataEvents.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyDataSerialization.h"
#include "0_BasicTypes/OzmPropertyBase.h"
#include "0_BasicTypes/OzmShape/OzmShapeDataCache.h"
#include "3_Collections/OzmBLOBData.h"
#include "4_ObjectModel/OzmBaseLibraryTypes.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmObjTypeTable.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

class BenchProperty_c : public OzmObj_tc<BenchProperty_c, OzmPropertyBase_c>
{
public:
  bool IsReadyToProduce() override { return true; }
};

class BenchConsumer_c : public OzmObj_tc<BenchConsumer_c>
{
};

int64_t g_nDelivered = 0;

struct World_s
{
  uint16_t uProperty = 0, uConsumer = 0;
  std::vector<OzmObj_c *> lpObjects;
  OzmObj_c *pConsumer = nullptr;

  World_s()
  {
    OzmObjTypeTable_Init();
    OzmObjList_CreateThreadTable(1);
    OzmObjModel_RegisterBaseLibraryTypes();
    OzmPropertyDataEvents_RegisterTypes();
    OzmDataFlowInputEvents_RegisterTypes();
    uProperty = OzmObj_RegisterClass<BenchProperty_c, OzmPropertyBase_c>("OzmProperty", "OzmObj", "P", "Ps",
                                                                         "", nullptr);
    uConsumer =
        OzmObj_RegisterClass<BenchConsumer_c, OzmObj_c>("BenchConsumer", "OzmObj", "C", "Cs", "", nullptr);
    OzmShapeDataCache_RegisterTypes();
    OzmObjType_SetEventHandlerByID(
        uProperty, OzmECRequestProduceAsAllInputsAvailable_c::GetEventType(), +[](OzmObj_c *p, OzmEC_c *e) {
          auto *q = static_cast<OzmECRequestProduceAsAllInputsAvailable_c *>(e);
          OzmPropertyData_c cData("bench");
          cData.Initialize(eOzmPropertyTypeFloat, 0, 16, 1, 0, 0, true);
          OzmShapeDataCache_c::GetInstance()->DeliverPropertyData(
              OzmFullObjID_g(OzmObj_GetCurrentThreadID(), p->oSelf), q->iPart, q->uContentsHash, cData);
        });
    OzmObjType_SetEventHandlerByID(
        uConsumer, OzmECDeliverPropertyData_c::GetEventType(),
        +[](OzmObj_c *, OzmEC_c *) { ++g_nDelivered; });
    for (int32_t i = 0; i < 100000; ++i) {
      auto *p = static_cast<BenchProperty_c *>(OzmObj_Create(nullptr, uProperty, {.isNotify = false}));
      p->eMemoryCachePolicy = eOzmCachePolicyKeepLastInMemory;
      p->uCurrentContentsHash = 1000 + (uint64_t)i;
      OzmShapeDataCache_c::GetInstance()->RegisterPart(p, 0);
      lpObjects.push_back(p);
    }
    pConsumer = OzmObj_Create(nullptr, uConsumer, {.isNotify = false});
    OzmShapeDataCache_c::GetInstance()->TouchPart(lpObjects[0], 0); // resident and current
  }
};

World_s &World()
{
  static World_s *s_p = new World_s;
  return *s_p;
}

void BM_CacheLookup(benchmark::State &state)
{
  World_s &w = World();
  OzmShapeDataCache_c *pCache = OzmShapeDataCache_c::GetInstance();
  const uint32_t nSet = (uint32_t)state.range(0); // the objects looked up, of the 100 000 registered
  uint32_t s = 1;
  for (auto _ : state) {
    s = s * 214013 + 2531011;
    benchmark::DoNotOptimize(pCache->GetCachedHash(w.lpObjects[(s >> 8) % nSet], 0));
  }
}

void BM_HashMapLookupReference(benchmark::State &state)
{
  World_s &w = World();
  std::unordered_map<uint64_t, uint64_t> m;
  for (OzmObj_c *p : w.lpObjects)
    m[(uint64_t)p->oSelf] = 1;
  const uint32_t nSet = (uint32_t)state.range(0);
  uint32_t s = 1;
  for (auto _ : state) {
    s = s * 214013 + 2531011;
    benchmark::DoNotOptimize(m.find((uint64_t)w.lpObjects[(s >> 8) % nSet]->oSelf));
  }
}

void BM_RequestToDelivery(benchmark::State &state)
{
  World_s &w = World();
  OzmShapeDataCache_c *pCache = OzmShapeDataCache_c::GetInstance();
  OzmPropertyRequest_c oRequest;
  oRequest.gRequester = OzmFullObjID_g(OzmObj_GetCurrentThreadID(), w.pConsumer->oSelf);
  oRequest.uHash = 1000;
  oRequest.cName.Assign("bench");
  const OzmFullObjID_g gTarget(OzmObj_GetCurrentThreadID(), w.lpObjects[0]->oSelf);
  const int64_t nBefore = g_nDelivered;
  for (auto _ : state)
    pCache->RequestPropertyData(gTarget, 0, oRequest, true);
  if (g_nDelivered - nBefore != (int64_t)state.iterations())
    state.SkipWithError("not every request delivered");
}

void BM_DeliverEventReference(benchmark::State &state)
{
  World_s &w = World();
  for (auto _ : state) {
    OzmECDeliverPropertyData_c oEvent;
    oEvent.cPropertyData.Initialize(eOzmPropertyTypeFloat, 0, 16, 1, 0, 0, true);
    OzmEC_c::TriggerOnObjID(&oEvent, w.pConsumer->oSelf, 0);
  }
}

void BM_ContentHash(benchmark::State &state)
{
  OzmPropertyData_c r("bench");
  r.Initialize(eOzmPropertyTypeFloat, 0, (int32_t)state.range(0) / 4, 1, 0, 0, true);
  r.FillWithIndices(nullptr);
  for (auto _ : state)
    benchmark::DoNotOptimize(OzmPropertyData_GetContentHash(r));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_MemcpyReference(benchmark::State &state)
{
  std::vector<uint8_t> a((size_t)state.range(0), 1), b((size_t)state.range(0));
  for (auto _ : state) {
    memcpy(b.data(), a.data(), a.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

constexpr int32_t c_nValues = 1 << 20;

void BM_AccessorRead(benchmark::State &state)
{
  OzmPropertyData_c r("bench");
  r.Initialize((int32_t)state.range(0), 0, c_nValues, 1, 0, 0, true);
  r.FillWithIndices(nullptr);
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  OzmPropertyDataAccessor_c o(&r, lcPins);
  for (auto _ : state) {
    double rSum = 0.0;
    int32_t isUndefined = 0;
    for (int32_t i = 0; i < c_nValues; ++i)
      rSum += o.GetValue(i, &isUndefined);
    benchmark::DoNotOptimize(rSum);
  }
  state.SetItemsProcessed(state.iterations() * c_nValues);
}

void BM_AccessorWrite(benchmark::State &state)
{
  OzmPropertyData_c r("bench");
  r.Initialize((int32_t)state.range(0), 0, c_nValues, 1, 0, 0, true);
  OzmPropertyDataAccessor_c o(&r);
  for (auto _ : state) {
    for (int32_t i = 0; i < c_nValues; ++i)
      o.SetValue(i, (double)i);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c_nValues);
}

void BM_BareLoopReference(benchmark::State &state)
{
  std::vector<float> v(c_nValues, 1.0f);
  for (auto _ : state) {
    double rSum = 0.0;
    for (int32_t i = 0; i < c_nValues; ++i)
      rSum += (double)v[i];
    benchmark::DoNotOptimize(rSum);
  }
  state.SetItemsProcessed(state.iterations() * c_nValues);
}

} // namespace

BENCHMARK(BM_CacheLookup)->Arg(1000)->Arg(100000);
BENCHMARK(BM_HashMapLookupReference)->Arg(1000)->Arg(100000);
BENCHMARK(BM_RequestToDelivery);
BENCHMARK(BM_DeliverEventReference);
BENCHMARK(BM_ContentHash)->Arg(4096)->Arg(16 << 20);
BENCHMARK(BM_MemcpyReference)->Arg(4096)->Arg(16 << 20);
BENCHMARK(BM_AccessorRead)
    ->Arg(eOzmPropertyTypeFloat)
    ->Arg(eOzmPropertyTypeInt16)
    ->Arg(eOzmPropertyTypeDouble);
BENCHMARK(BM_AccessorWrite)->Arg(eOzmPropertyTypeFloat)->Arg(eOzmPropertyTypeInt16);
BENCHMARK(BM_BareLoopReference);
