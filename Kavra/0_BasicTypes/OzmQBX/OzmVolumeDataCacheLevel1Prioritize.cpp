#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheLevel1.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunkSet.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayer.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataPriority.h"
#include "2_Misc/OzmSystem.h"

namespace {

constexpr uint32_t c_uPassHold = 0x40000000u; // in-use count a record carries while a pass wants it

} // namespace

void OzmVolumeDataLevel1Cache_c::PrioritizeChunks(OzmVolumeDataPriorityRegistry_c &rRegistry, int64_t nBudget,
                                                  int32_t n, float rCutoff,
                                                  std::vector<OzmPrioritizedVolumeDataChunk_c> &rOutput)
{
  const uint32_t uNow = OzmTime_GetMilliseconds();
  OzmVolumeDataChunkSet_c oSet(n);
  rOutput.reserve(rOutput.size() + (size_t)(n > 0 ? n : 0) + 16);
  OzmScopedLock oItems(_cCacheItemMutex, __FILE__, __LINE__);
  OzmScopedLock oManager(pBulkDataManager->oMutex, __FILE__, __LINE__);
  AdvancePassNumber();
  const int32_t nPass = nCurrentPassNumber;
  rRegistry.Walk([&](const OzmPrioritizedVolumeDataChunk_c &p) {
    if (!(rCutoff < p.rPriority) || !p.pLayer) return false;
    OzmLevel1CacheItem_c *s = m_oItems.LookupItem(p);
    auto *d = s ? static_cast<Record_t *>(s->pRecord) : nullptr;
    const int32_t eFormat = p.nState >= 0 ? p.nState : (int32_t)p.pLayer->GetFormat();
    const int32_t eHeld = d && d->pPayload ? (int32_t)d->pPayload->GetFormat() : -1;
    const bool isSatisfied = s && s->eState != eOzmLevel1NeedsData && d && eHeld >= eFormat;
    int64_t nCost;
    if (isSatisfied)
      nCost = d->nPassNumber == nPass ? 0 : d->nSize;
    else
      nCost = GetChunkDataSize(p, eFormat) - (d && d->nPassNumber == nPass && eHeld < eFormat ? d->nSize : 0);
    if (nCost > nBudget) return false;
    nBudget -= nCost;
    if (!s) s = FindItem(p, true);
    if (!isSatisfied) {
      const int32_t nIndex = oSet.Find(p);
      if (nIndex >= 0) {
        rOutput[(size_t)nIndex].isSecondary |= p.isSecondary;
      } else if ((n > 0 || p.isRequired) && CanCacheChunk(p)) {
        oSet.Insert(p, (int32_t)rOutput.size());
        rOutput.push_back(p);
        --n;
      }
    }
    if (s->nPassNumber != nPass) {
      s->nPassNumber = nPass;
      s->rPassPriority = p.rPriority;
    }
    if (d && d->nPassNumber != nPass) {
      d->nPassNumber = nPass;
      d->rPassPriority = p.rPriority;
      if ((uint32_t)d->nKeep < c_uPassHold) d->nKeep = (int32_t)((uint32_t)d->nKeep + c_uPassHold);
      if (d->nPinCount == 0 && d->isListed) pBulkDataManager->UpdateList(d);
    }
    return true;
  });
  // Records the pass no longer wants lose its hold and keep their data for the keep time.
  std::vector<Record_t *> lpRelease;
  for (OzmBulkDataItem_c *p = pBulkDataManager->GetFirst(4); p; p = p->pNext) {
    auto *d = static_cast<Record_t *>(p);
    if (d->nPassNumber != nPass && (uint32_t)d->nKeep >= c_uPassHold) lpRelease.push_back(d);
  }
  for (Record_t *d : lpRelease) {
    const uint32_t uUntil = uNow + nKeepTimeMs;
    if (uUntil > d->uStamp) d->uStamp = uUntil;
    d->nKeep = (int32_t)((uint32_t)d->nKeep - c_uPassHold);
    if (d->nPinCount == 0) pBulkDataManager->UpdateList(d);
  }
}
