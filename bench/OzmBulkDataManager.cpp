// State moves of the bulk data manager: the cache threads pin, unpin and age items on every
// access, so these must stay constant-time whatever the list lengths.
#include "2_Misc/OzmBulkDataManager.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// nCount items of 4 KB in state 0, stamps 0 .. nCount - 1.
void Fill(OzmBulkDataManager_c &rManager, std::vector<OzmBulkDataItem_c> &lItems)
{
  for (size_t i = 0; i < lItems.size(); ++i) {
    rManager.SetStamp((uint32_t)i);
    lItems[i].nSize = 4096;
    rManager.AddToList(&lItems[i]);
  }
}

// An access: pin, use, unpin back to state 0.
void BM_PinUnpin(benchmark::State &oState)
{
  OzmBulkDataManager_c oManager;
  std::vector<OzmBulkDataItem_c> lItems(oState.range(0));
  Fill(oManager, lItems);
  size_t i = 0;
  for (auto _ : oState) {
    OzmBulkDataItem_c *pItem = &lItems[i];
    oManager.Pin(pItem);
    oManager.Unpin(pItem);
    if (++i == lItems.size()) i = 0;
  }
  benchmark::DoNotOptimize(oManager.GetByteTotal(0));
  oState.SetItemsProcessed(oState.iterations());
}

// Items released with a newer keep stamp enter stamp-ordered state 2 (the common case: at the
// back), then age out to state 0 in one SetStamp.
void BM_KeepAndAge(benchmark::State &oState)
{
  OzmBulkDataManager_c oManager;
  std::vector<OzmBulkDataItem_c> lItems(oState.range(0));
  Fill(oManager, lItems);
  uint32_t uStamp = (uint32_t)lItems.size();
  for (auto _ : oState) {
    for (OzmBulkDataItem_c &rItem : lItems) {
      rItem.uStamp = uStamp + 1;
      oManager.UpdateList(&rItem);
    }
    oManager.SetStamp(++uStamp);
  }
  benchmark::DoNotOptimize(oManager.GetItemCount(0));
  oState.SetItemsProcessed(oState.iterations() * (int64_t)lItems.size() * 2);
}

// Trimming state 0 to a byte limit, refilled between rounds.
class Evictor_c final : public OzmBulkDataUser_c
{
public:
  explicit Evictor_c(OzmBulkDataManager_c &rManagerArg) : rManager(rManagerArg) {}
  void ReleaseItem(OzmBulkDataItem_c *pItem) override { rManager.Evict(pItem); }
  OzmBulkDataManager_c &rManager;
};

void BM_LimitSize(benchmark::State &oState)
{
  OzmBulkDataManager_c oManager;
  Evictor_c oEvictor(oManager);
  std::vector<OzmBulkDataItem_c> lItems(oState.range(0));
  std::vector<OzmBulkDataUserNode_s> lNodes(lItems.size(), OzmBulkDataUserNode_s{nullptr, &oEvictor});
  for (size_t i = 0; i < lItems.size(); ++i)
    lItems[i].pUsers = &lNodes[i];
  Fill(oManager, lItems);
  for (auto _ : oState) {
    oManager.LimitSize(0, 4096 * (int64_t)lItems.size() / 4, -1);
    for (size_t i = 0; i < lItems.size(); ++i)
      if (!lItems[i].isListed) oManager.AddToList(&lItems[i]);
  }
  oState.SetItemsProcessed(oState.iterations() * (int64_t)lItems.size() * 3 / 4);
}

} // namespace

BENCHMARK(BM_PinUnpin)->Arg(1 << 10)->Arg(1 << 16);
BENCHMARK(BM_KeepAndAge)->Arg(1 << 10)->Arg(1 << 16);
BENCHMARK(BM_LimitSize)->Arg(1 << 10)->Arg(1 << 16);
