// The update cycle of a volume data store and its statistics, each beside a reference measured in the same
// run: a refresh that finds nothing changed beside the hashes it computes; a forced refresh (layout built
// with every pyramid, layers set up, dropped) beside building the same layout directly; the histogram merge
// of a statistics report beside a bare loop; a parameter read by name beside a string compare loop.
// The Parts give no speed targets for these paths; the references show the overhead of the cycle itself.
#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmAccessPluginParameterInterface.h"
#include "0_BasicTypes/OzmPluginParameter.h"
#include "0_BasicTypes/OzmQBX/OzmQBX.h"
#include "4_ObjectModel/OzmObjFactory.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Engine_s
{
  Engine_s()
  {
    KavraModule_c::Start(0, "bench", "bench");
    pQBX = dynamic_cast<OzmQBX_c *>(OzmObj_Create(nullptr, OzmQBX_GetTypeID()));
    pQBX->cVCL.acDimension[0].nSize = 1000;
    pQBX->cVCL.acDimension[1].nSize = 800;
    pQBX->cVCL.acDimension[2].nSize = 600;
    pQBX->RefreshFromInputs(true);
  }
  OzmQBX_c *pQBX;
};

Engine_s &Engine()
{
  static Engine_s s_oEngine;
  return s_oEngine;
}

void BM_RefreshUnchanged(benchmark::State &oState)
{
  OzmQBX_c *p = Engine().pQBX;
  for (auto _ : oState)
    p->RefreshFromInputs(false);
}
BENCHMARK(BM_RefreshUnchanged);

// Reference: the two layout hashes that an unchanged refresh must compute at least.
void BM_RefreshReferenceHashes(benchmark::State &oState)
{
  OzmQBX_c *p = Engine().pQBX;
  for (auto _ : oState) {
    benchmark::DoNotOptimize(p->cVCL.GetFullLayoutHash());
    benchmark::DoNotOptimize(p->cVCL.GetDimensionsHash());
  }
}
BENCHMARK(BM_RefreshReferenceHashes);

void BM_RefreshForced(benchmark::State &oState)
{
  OzmQBX_c *p = Engine().pQBX;
  for (auto _ : oState)
    p->RefreshFromInputs(true);
}
BENCHMARK(BM_RefreshForced)->Unit(benchmark::kMicrosecond);

// Reference: the same layout made directly (every group's pyramid) and deleted.
void BM_RefreshReferenceLayoutBuild(benchmark::State &oState)
{
  OzmQBX_c *p = Engine().pQBX;
  OzmVolumeDataChannelDescriptorList_t lcChannels;
  lcChannels.AddNew()->eFormat = OZMVOXELFORMAT_U8;
  OzmVolumeDataLayout_c::Setup_s o;
  o.gStoreID = OzmFullObjID_g(-1, 99999);
  o.anDimensionSize[0] = 1000, o.anDimensionSize[1] = 800, o.anDimensionSize[2] = 600;
  o.nNegativeMargin = o.nPositiveMargin = 4;
  o.pChannels = &lcChannels;
  for (auto _ : oState) {
    OzmVolumeDataLayout_c *pLayout = OzmVolumeDataLayout_c::Create(o);
    for (int32_t g : {6, 7, 11, 21})
      pLayout->BuildLODLayers(OzmDimensionGroup_FromValue(g), g == 21 ? 120 : 480, g == 21 ? 3 : 1);
    OzmObj_DeleteOzmObj(pLayout, 1);
  }
  (void)p;
}
BENCHMARK(BM_RefreshReferenceLayoutBuild)->Unit(benchmark::kMicrosecond);

void BM_HistogramMerge(benchmark::State &oState)
{
  const int64_t n = oState.range(0);
  std::vector<uint64_t> vTo(n, 1), vAdd(n, 2);
  for (auto _ : oState) {
    OzmQBX_MergeHistogram(vTo.data(), vAdd.data(), n);
    benchmark::ClobberMemory();
  }
  oState.SetBytesProcessed(oState.iterations() * n * 16);
}
BENCHMARK(BM_HistogramMerge)->Arg(256)->Arg(65536);

void BM_HistogramMergeReference(benchmark::State &oState)
{
  const int64_t n = oState.range(0);
  std::vector<uint64_t> vTo(n, 1), vAdd(n, 2);
  for (auto _ : oState) {
    uint64_t *pTo = vTo.data();
    const uint64_t *pAdd = vAdd.data();
    for (int64_t i = 0; i < n; ++i)
      pTo[i] += pAdd[i];
    benchmark::ClobberMemory();
  }
  oState.SetBytesProcessed(oState.iterations() * n * 16);
}
BENCHMARK(BM_HistogramMergeReference)->Arg(256)->Arg(65536);

// A plug-in reads the last of 30 parameters by name.
struct Parameters_s
{
  Parameters_s()
  {
    Engine();
    lpc.SetOwner(Engine().pQBX);
    for (int32_t i = 0; i < 30; ++i) {
      lNames.push_back("Parameter" + std::to_string(i));
      Ozm::KavraLib::PluginParameterDescriptor o{};
      o.eType = Ozm::KavraLib::PARAMETER_INT;
      o.szName = lNames.back().c_str();
      o.oDefault.anInt[0] = i;
      OzmPluginParameter_CreateFromDescriptor(&lpc, o);
    }
  }
  OzmStrongObjRefList_c lpc;
  std::vector<std::string> lNames;
};

Parameters_s &Parameters()
{
  static Parameters_s s_o;
  return s_o;
}

void BM_ParameterGetInt(benchmark::State &oState)
{
  OzmAccessPluginParameterInterface_tc<Ozm::KavraLib::AccessCommonPluginParameterInterface> oAccess(
      &Parameters().lpc, nullptr);
  for (auto _ : oState)
    benchmark::DoNotOptimize(oAccess.GetInt("Parameter29"));
}
BENCHMARK(BM_ParameterGetInt);

void BM_ParameterGetIntReference(benchmark::State &oState)
{
  const std::vector<std::string> &l = Parameters().lNames;
  for (auto _ : oState) {
    int32_t n = -1;
    for (size_t i = 0; i < l.size(); ++i)
      if (strcmp(l[i].c_str(), "Parameter29") == 0) {
        n = (int32_t)i;
        break;
      }
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_ParameterGetIntReference);

} // namespace
