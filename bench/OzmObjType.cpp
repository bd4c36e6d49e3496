// Registry look-ups on a registry the size of the engine's (about 1,000 types, 7,000 members, 12-deep
// chains): kind tests (event dispatch and object masks make them constantly), member look-ups through
// the descriptor interface (every proxy bind), type look-ups by name and handler look-ups.
#include "4_ObjectModel/OzmObjTypeTable.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void OnEvent(OzmObj_c *, OzmEC_c *) {}

struct Registry_s
{
  std::vector<uint16_t> vTypes;
  std::vector<std::string> vTypeNames, vMemberNames;
  uint16_t uEvent = 0;

  Registry_s()
  {
    OzmObjTypeTable_Init();
    const uint16_t uValue = OzmObjType_Register("N32", "OzmSubObject", 4, "", "", "", nullptr, nullptr);
    char aName[64];
    // Chains of 12 types hanging off "OzmObj", seven members per type.
    for (int i = 0; i < 1000; ++i) {
      snprintf(aName, sizeof(aName), "OzmBenchType%d", i);
      const uint16_t uBase = (i % 12) ? vTypes.back() : OzmObjType_GetRootTypeID();
      vTypes.push_back(OzmObjType_RegisterWithBaseID(aName, uBase, 256, aName, aName, "", nullptr, nullptr));
      vTypeNames.push_back(aName);
      for (int m = 0; m < 7; ++m) {
        snprintf(aName, sizeof(aName), "nMember%d_%d", i, m);
        OzmObjType_AddSubObjByIDs(vTypes.back(), uValue, 8 + 4 * m, aName, aName, "", 0, "Parameters",
                                  nullptr, nullptr);
        vMemberNames.push_back(aName + 1); // published name, as the proxy library asks
      }
    }
    uEvent = OzmEventType_FindIDByName("UpdateInternalData", 0);
    OzmObjType_SetEventHandlerByID(OzmObjType_GetRootTypeID(), uEvent, &OnEvent);
    OzmObjType_PropagateAllEventHandlers();
  }
};

Registry_s &Registry()
{
  static Registry_s s_oRegistry;
  return s_oRegistry;
}

void BM_IsKindOfDeepChain(benchmark::State &oState)
{
  const Registry_s &r = Registry();
  int64_t nHits = 0;
  for (auto _ : oState)
    for (uint16_t uType : r.vTypes)
      nHits += OzmObjType_IsKindOf(uType, r.vTypes[0]);
  benchmark::DoNotOptimize(nHits);
  oState.SetItemsProcessed(oState.iterations() * (int64_t)r.vTypes.size());
}
BENCHMARK(BM_IsKindOfDeepChain);

// The last type of each chain is asked for members of every level of its chain.
void BM_FindProperty(benchmark::State &oState)
{
  const Registry_s &r = Registry();
  const OzmObjType_c *pLeaf = OzmObjType_GetObjType(r.vTypes[11]);
  std::vector<const char *> vNames;
  for (int i = 0; i < 12 * 7; ++i)
    vNames.push_back(r.vMemberNames[i].c_str());
  int64_t nFound = 0;
  for (auto _ : oState)
    for (const char *szName : vNames)
      nFound += pLeaf->FindProperty(szName) != nullptr;
  if (nFound != (int64_t)oState.iterations() * (int64_t)vNames.size())
    oState.SkipWithError("member not found");
  oState.SetItemsProcessed(oState.iterations() * (int64_t)vNames.size());
}
BENCHMARK(BM_FindProperty);

void BM_FindIDByName(benchmark::State &oState)
{
  const Registry_s &r = Registry();
  int64_t nSum = 0;
  for (auto _ : oState)
    for (const std::string &s : r.vTypeNames)
      nSum += OzmObjType_FindIDByName(s.c_str(), 0);
  benchmark::DoNotOptimize(nSum);
  oState.SetItemsProcessed(oState.iterations() * (int64_t)r.vTypeNames.size());
}
BENCHMARK(BM_FindIDByName);

void BM_GetEventHandler(benchmark::State &oState)
{
  const Registry_s &r = Registry();
  int64_t nFound = 0;
  for (auto _ : oState)
    for (uint16_t uType : r.vTypes)
      nFound += OzmObjType_GetEventHandler(uType, r.uEvent) != nullptr;
  benchmark::DoNotOptimize(nFound);
  oState.SetItemsProcessed(oState.iterations() * (int64_t)r.vTypes.size());
}
BENCHMARK(BM_GetEventHandler);

} // namespace
