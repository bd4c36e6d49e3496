// Properties at 10 M elements: the undefined-value fill when the element count follows an active element set
// (parallel above the fill threshold), the recomputation and publication of the value ranges, and a range
// value query. Bytes per second are the values written or read, to compare with the memory bandwidth.

#include <benchmark/benchmark.h>

#include "0_BasicTypes/OzmDataFlowObject.h"
#include "0_BasicTypes/OzmInputDescriptors.h"
#include "0_BasicTypes/OzmProperty/OzmProperty.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyDataEvents.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyValueQuery.h"
#include "0_BasicTypes/OzmProperty/OzmTypedProperty.h"
#include "0_BasicTypes/OzmPropertyBase.h"
#include "0_BasicTypes/OzmWeakReferenceListObj.h"
#include "0_BasicTypes/Vm/OzmVMType.h"
#include "2_SceneObjects/OzmNamedObj.h"
#include "2_SceneObjects/OzmSceneObj.h"
#include "4_ObjectModel/OzmBaseLibraryTypes.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjTypeStandIn.h"
#include "4_ObjectModel/OzmObjTypeTable.h"
#include "4_ObjectModel/OzmQueryResponse.h"

namespace {

constexpr int32_t kCount = 10 * 1000 * 1000;

template <typename KIND, int32_t TYPE, int32_t COMPONENTS>
class BenchProperty_c : public OzmObj_tc<BenchProperty_c<KIND, TYPE, COMPONENTS>, KIND>
{
public:
  BenchProperty_c() { this->SetInputBlockAndFormat(nullptr, COMPONENTS, TYPE); }
};
typedef BenchProperty_c<OzmDoubleScalarProperty_c, eOzmPropertyTypeDouble, 1> Double_c;
typedef BenchProperty_c<OzmFloatVector3Property_c, eOzmPropertyTypeFloat, 3> Float3_c;
typedef BenchProperty_c<OzmIntScalarProperty_c, eOzmPropertyTypeInt32, 1> Set_c;

uint16_t g_uDouble = 0, g_uFloat3 = 0, g_uSet = 0;

void EnsureEngine()
{
  static const bool s_isStarted = [] {
    OzmObjTypeTable_Init();
    OzmObjList_CreateThreadTable(4242);
    OzmObjModel_RegisterBaseLibraryTypes();
    OzmObjTypeStandIn_RegisterRange(331, 348);
    OzmWeakReferenceListObj_RegisterType();
    OzmSceneObj_ModuleStart();
    OzmSceneObj_RegisterType(nullptr);
    OzmNamedObj_RegisterType();
    OzmObjTypeStandIn_RegisterRange(353, OZMSTANDIN_LAST_ID);
    OzmVMType_RegisterTypes();
    OzmECQueryResponse_RegisterClass();
    OzmInputDescriptors_RegisterTypes();
    OzmDataFlowObject_RegisterType();
    OzmPropertyData_RegisterTypes();
    OzmPropertyDataEvents_RegisterTypes();
    OzmPropertyBase_RegisterTypes();
    OzmProperty_RegisterTypes();
    OzmProperty_RegisterQueryHandler();
    g_uDouble = OzmObj_RegisterClass<Double_c, OzmDoubleScalarProperty_c>(
        "BenchDouble", "OzmDoubleScalarProperty", "B", "Bs", "", nullptr);
    g_uFloat3 = OzmObj_RegisterClass<Float3_c, OzmFloatVector3Property_c>(
        "BenchFloat3", "OzmFloatVector3Property", "B", "Bs", "", nullptr);
    g_uSet = OzmObj_RegisterClass<Set_c, OzmIntScalarProperty_c>("BenchSet", "OzmIntScalarProperty", "B",
                                                                 "Bs", "", nullptr);
    return true;
  }();
  (void)s_isStarted;
}

// Kinds by number: 0 double scalar, 1 float three-channel, 2 the active element set.
OzmProperty_c *Make(int32_t nKind)
{
  EnsureEngine();
  const uint16_t uType = nKind == 0 ? g_uDouble : nKind == 1 ? g_uFloat3 : g_uSet;
  return OzmProperty_Cast(OzmObj_Create(nullptr, uType));
}

// The record follows the active element set's count: resized and filled with the undefined value.
void BM_FillToActiveSetCount(benchmark::State &state)
{
  OzmProperty_c *p = Make((int32_t)state.range(0));
  OzmProperty_c *pSet = Make(2);
  pSet->GetPropertyData().SetCount(kCount);
  p->oActiveElementSet = pSet->oSelf;
  int32_t nCount = kCount;
  for (auto _ : state) {
    nCount = nCount == kCount ? kCount - 1 : kCount;
    pSet->GetPropertyData().SetCount(nCount);
    p->UpdateInternalElementCount();
  }
  state.SetBytesProcessed(state.iterations() * p->GetPropertyData().GetByteSize());
  OzmObj_DeleteOzmObj(p, 1);
  OzmObj_DeleteOzmObj(pSet, 1);
}
BENCHMARK(BM_FillToActiveSetCount)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A changed value makes the ranges stale; the update scans every value and publishes the new ranges.
void BM_UpdateActualValueRanges(benchmark::State &state)
{
  OzmProperty_c *p = Make((int32_t)state.range(0));
  OzmPropertyData_c &r = p->GetPropertyData();
  r.SetCount(kCount);
  r.FillWithIndices(nullptr);
  double rFirst = -1.0;
  for (auto _ : state) {
    rFirst = rFirst == -1.0 ? -2.0 : -1.0;
    r.SetValueR64(nullptr, 0, rFirst);
    if (!p->UpdateActualValueRanges()) state.SkipWithError("ranges unchanged");
  }
  state.SetBytesProcessed(state.iterations() * r.GetByteSize());
  OzmObj_DeleteOzmObj(p, 1);
}
BENCHMARK(BM_UpdateActualValueRanges)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// All elements read as doubles through the value query.
void BM_QueryAllValues(benchmark::State &state)
{
  OzmProperty_c *p = Make(0);
  OzmPropertyData_c &r = p->GetPropertyData();
  r.SetCount(kCount);
  r.FillWithIndices(nullptr);
  OzmObj_UpdateInternalData(p, nullptr);
  OzmPropertyQueryResponse_c q;
  for (auto _ : state) {
    q.RequestValuesAsDouble[0] = 0;
    q.RequestValuesAsDouble[1] = kCount;
    OzmEC_c::TriggerOnTarget(&q, p, 0);
    benchmark::DoNotOptimize(q.lcReplyValuesAsR64.GetData());
  }
  state.SetBytesProcessed(state.iterations() * r.GetByteSize());
  OzmObj_DeleteOzmObj(p, 1);
}
BENCHMARK(BM_QueryAllValues)->Unit(benchmark::kMillisecond);

} // namespace
