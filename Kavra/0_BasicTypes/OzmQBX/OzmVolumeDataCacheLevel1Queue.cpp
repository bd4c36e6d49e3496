// The level-1 cache's request queue, its dependency queue and the processing step that runs the queue on
// the cache thread.
#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "0_BasicTypes/OzmQBX/OzmPendingVolumeDataRequest.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheLevel1.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheLevel2.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheRequests.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheStandIn.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayer.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "0_BasicTypes/OzmRequestSequenceNumber.h"
#include "2_Misc/OzmLog.h"
#include "2_OzmVFS/OzmMutex.h"
#include "2_OzmVFS/OzmVFSCacheThread.h"
#include "4_ObjectModel/OzmJobIDList.h"
#include "4_ObjectModel/OzmObjList.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

constexpr uint32_t c_uFlagLODDependencies = 0x1;
constexpr uint32_t c_uFlagLocal = 0x8;
constexpr uint32_t c_uFlagLODGeneration = 0x10;
constexpr uint32_t c_uFlagPartial = 0x20;
constexpr uint32_t c_uFlagWrite = 0x40;
constexpr uint32_t c_uFlagDependencyWriter = 0x80;
constexpr uint32_t c_uFlagQuick = 0x100;
constexpr uint32_t c_uFlagLevel2Transfer = 0x200;
constexpr uint32_t c_uFlagProduceHere = 0x400;
constexpr uint32_t c_uFlagFactory = 0x800;

bool IsCancelled(OzmPendingVolumeDataRequest *p)
{
  // The job list sets the byte from the thread that cancels the job.
  return std::atomic_ref<uint8_t>(p->isCancelled).load(std::memory_order_relaxed) != 0;
}

bool IsSameLayout(const OzmVolumeDataChunk_c &a, const OzmVolumeDataChunk_c &b)
{
  return a.gLayoutKey.nThreadID == b.gLayoutKey.nThreadID && a.gLayoutKey.nObjID == b.gLayoutKey.nObjID;
}

bool IsOfLayout(const OzmVolumeDataChunk_c &c, const OzmFullObjID_g &g)
{
  return c.gLayoutKey.nThreadID == g.nThreadID && c.gLayoutKey.nObjID == g.nObjID;
}

const OzmVolumeDataChunk_c &ChunkAt(const OzmPendingChunkList_t &l, int32_t i)
{
  return *static_cast<const OzmVolumeDataChunk_c *>(const_cast<OzmPendingChunkList_t &>(l).GetItemAddress(i));
}

// Inputs of a record: its read chunks, then its dependencies.
int32_t InputCount(const OzmPendingVolumeDataRequest *p)
{
  return p->lcRead.GetCount() + p->lcDependencies.GetCount();
}

const OzmVolumeDataChunk_c &InputChunk(const OzmPendingVolumeDataRequest *p, int32_t i)
{
  const int32_t nRead = p->lcRead.GetCount();
  return i < nRead ? ChunkAt(p->lcRead, i) : ChunkAt(p->lcDependencies, i - nRead);
}

// Items of a layout without a request factory are produced only by the thread that owns the layout.
bool IsProducibleHere(const OzmVolumeDataChunk_c &c)
{
  const OzmVolumeDataLayout_c *pLayout = c.GetLayoutObject();
  return (pLayout && pLayout->GetRequestFactory()) || c.gLayoutKey.nThreadID == OzmObj_GetCurrentThreadID();
}

// Dependencies are available when they have data, take LOD writes without it, or are being delivered.
bool IsDependencyAvailable(const OzmLevel1CacheItem_c *p)
{
  return OzmLevel1CacheItem_ServesReader(p->eState, -1) || p->eState == eOzmLevel1NoData ||
         p->isWriteDeliveryPending;
}

} // namespace

int32_t OzmVolumeDataLevel1Cache_c::InputFormat(const OzmPendingVolumeDataRequest *p, int32_t i)
{
  if (i >= p->lcRead.GetCount() || i >= p->lnFormats.GetCount()) return -1;
  return *static_cast<const int32_t *>(const_cast<OzmPendingFormatList_t &>(p->lnFormats).GetItemAddress(i));
}

void OzmVolumeDataLevel1Cache_c::WakeCacheThread()
{
  if (OzmVFSCacheThread_c *pThread = OzmVFSCacheThread_c::GetThread(m_nProcessingUnit)) {
    OzmScopedLock oLock(*pThread->GetContextMutex(), __FILE__, __LINE__);
    pThread->GetContextCondition()->Signal();
  }
}

void OzmVolumeDataLevel1Cache_c::QueueDependency(OzmLevel1CacheItem_c *p)
{
  if (p->isQueued) return;
  p->isQueued = true;
  p->pQueueNext = nullptr;
  p->pQueuePrevious = m_pDependencyTail;
  (m_pDependencyTail ? m_pDependencyTail->pQueueNext : m_pDependencyHead) = p;
  m_pDependencyTail = p;
  ++m_nDependencyCount;
}

void OzmVolumeDataLevel1Cache_c::UnqueueDependency(OzmLevel1CacheItem_c *p)
{
  if (!p->pQueuePrevious && m_pDependencyHead != p) return; // queued for an immediate request only
  (p->pQueuePrevious ? p->pQueuePrevious->pQueueNext : m_pDependencyHead) = p->pQueueNext;
  (p->pQueueNext ? p->pQueueNext->pQueuePrevious : m_pDependencyTail) = p->pQueuePrevious;
  p->pQueueNext = p->pQueuePrevious = nullptr;
  --m_nDependencyCount;
}

bool OzmVolumeDataLevel1Cache_c::NeedsRequest(OzmLevel1CacheItem_c *p)
{
  if (p->nPendingWrites != 0 || p->lpcRequesters.empty() || p->isQueued) return false;
  OzmPendingVolumeDataRequest *r = p->GetFirstPendingRequest();
  int32_t f = -1;
  for (int32_t i = 0; i < r->lcRead.GetCount(); ++i)
    if (OzmVolumeDataChunk_IsSame(ChunkAt(r->lcRead, i), p->cChunk)) f = InputFormat(r, i);
  if (p->eState != eOzmLevel1NeedsData && OzmLevel1CacheItem_ServesReader(p->eState, f)) return false;
  if (p->eState == eOzmLevel1NoData) return false;
  return !IsTransferPending(p->cChunk, r->uSequenceNumber);
}

void OzmVolumeDataLevel1Cache_c::RequestInternal(const OzmPendingChunkList_t &rWrite,
                                                 const OzmPendingChunkList_t &rRead,
                                                 std::unique_ptr<OzmVolumeDataRequest_c> pRequest,
                                                 uint32_t uFlags,
                                                 OzmVolumeDataPostProcessor_c *pPostProcessor, int64_t nJob,
                                                 uint64_t uSequenceNumber)
{
  uFlags &= ~c_uFlagPartial;
  if (!(uFlags & c_uFlagLocal) && pRequest && pRequest->CanExecutePartially()) uFlags |= c_uFlagPartial;

  // The coarser LODs of every written chunk, up to the first layer of kind 3.
  OzmPendingChunkList_t lcDependencies("OzmVolumeDataLevel1Cache_c::RequestInternal");
  if (uFlags & c_uFlagLODDependencies)
    for (int32_t i = 0; i < rWrite.GetCount(); ++i) {
      const OzmVolumeDataLayer_c *pLayer = ChunkAt(rWrite, i).pLayer;
      int64_t nIndex = ChunkAt(rWrite, i).nChunkIndex;
      for (const OzmVolumeDataLayer_c *pCoarser = pLayer ? pLayer->GetCoarser() : nullptr;
           pCoarser && pCoarser->GetKind() != eOzmVolumeDataLayerKindExtraLOD;
           pLayer = pCoarser, pCoarser = pCoarser->GetCoarser()) {
        int32_t nPosition = 0;
        nIndex = pLayer->GetParentChunkIndex(nIndex, pCoarser, &nPosition);
        lcDependencies.Append(OzmVolumeDataChunk_c(pCoarser, nIndex));
      }
    }
  OzmPendingFormatList_t lnFormats("OzmVolumeDataLevel1Cache_c::RequestInternal");
  for (int32_t i = 0; i < rRead.GetCount(); ++i)
    lnFormats.Append(pRequest ? pRequest->GetRequiredVoxelFormat(i) : -1);

  auto *pRecord =
      new OzmPendingVolumeDataRequest(rWrite, rRead, lcDependencies, lnFormats, std::move(pRequest), uFlags,
                                      pPostProcessor, nJob, uSequenceNumber);
  struct Immediate_s
  {
    OzmVolumeDataChunk_c cChunk;
    int32_t eFormat;
  };
  std::vector<Immediate_s> lImmediate;
  const bool isFirstWrite = rWrite.GetCount() > 0;
  const OzmVolumeDataChunk_c cFirstWrite = isFirstWrite ? ChunkAt(rWrite, 0) : OzmVolumeDataChunk_c();
  {
    OzmScopedLock oInsertion(_cRequestQueueInsertionMutex, __FILE__, __LINE__);
    OzmPendingVolumeDataRequest *p = m_pQueueTail;
    while (p && p->uSequenceNumber > uSequenceNumber)
      p = p->pPrevious;
    pRecord->pPrevious = p;
    pRecord->pNext = p ? p->pNext : m_pQueueHead;
    (pRecord->pNext ? pRecord->pNext->pPrevious : m_pQueueTail) = pRecord;
    (p ? p->pNext : m_pQueueHead) = pRecord;
    if (pRecord->pRequest) ++m_nPendingRequestCount;

    OzmScopedLock oDependencies(oDependencyMutex, __FILE__, __LINE__);
    OzmScopedLock oItems(_cCacheItemMutex, __FILE__, __LINE__);
    if (uFlags & c_uFlagDependencyWriter)
      for (int32_t i = 0; i < rWrite.GetCount(); ++i) {
        OzmLevel1CacheItem_c *d = FindItem(ChunkAt(rWrite, i), true);
        ++d->nPendingWrites;
        if (!d->pFirstPendingWrite) d->pFirstPendingWrite = pRecord;
        if (uFlags & c_uFlagLODGeneration) d->isWriteDeliveryPending = true;
      }
    for (int32_t i = 0; i < InputCount(pRecord); ++i) {
      const OzmVolumeDataChunk_c &c = InputChunk(pRecord, i);
      OzmLevel1CacheItem_c *s = FindItem(c, true);
      s->lpcRequesters.push_back(pRecord);
      AddRequesterReference(s);
      const int32_t f = InputFormat(pRecord, i);
      if (s->isQueued || s->eState == eOzmLevel1NoData || OzmLevel1CacheItem_ServesReader(s->eState, f) ||
          s->nPendingWrites != 0 || IsTransferPending(c, uSequenceNumber))
        continue;
      if (IsProducibleHere(c)) {
        s->isQueued = true;
        lImmediate.push_back({c, f});
      } else {
        QueueDependency(s);
      }
    }
    pRecord->isInputsRegistered = 1;
  }
  for (const Immediate_s &r : lImmediate) {
    const bool isLocal = (uFlags & c_uFlagLocal) || ((uFlags & c_uFlagProduceHere) && isFirstWrite &&
                                                     IsSameLayout(r.cChunk, cFirstWrite));
    RequestFromQBX(r.cChunk, r.eFormat, (isLocal ? c_uFlagProduceHere : 0) | c_uFlagDependencyWriter,
                   uSequenceNumber);
    OzmScopedLock oDependencies(oDependencyMutex, __FILE__, __LINE__);
    OzmScopedLock oItems(_cCacheItemMutex, __FILE__, __LINE__);
    if (OzmLevel1CacheItem_c *s = FindItem(r.cChunk, false)) {
      s->isQueued = false;
      if (NeedsRequest(s)) QueueDependency(s); // nothing could produce it yet
    }
  }
  if (!(uFlags & c_uFlagDependencyWriter)) WakeCacheThread();
}

bool OzmVolumeDataLevel1Cache_c::RequestFromQBX(const OzmVolumeDataChunk_c &rChunk, int32_t eFormat,
                                                uint32_t uFlags, uint64_t uSequenceNumber)
{
  const OzmVolumeDataLayer_c *pLayer = rChunk.pLayer;
  OzmVolumeDataLayout_c *pLayout = rChunk.GetLayoutObject();
  if (!pLayer || !pLayout) return false;
  const int32_t eChannelFormat = (int32_t)pLayer->GetFormat();
  const int32_t d = eFormat < 0 || eFormat > eChannelFormat ? eChannelFormat : eFormat;
  OzmPendingChunkList_t lcWrite("OzmVolumeDataLevel1Cache_c::RequestFromQBX"),
      lcRead("OzmVolumeDataLevel1Cache_c::RequestFromQBX");

  if (pLevel2 && pLevel2->HasChunk(rChunk)) {
    lcWrite.Append(rChunk);
    RequestInternal(lcWrite, lcRead, std::make_unique<OzmLevel2TransferRequest_c>(this, rChunk, d),
                    uFlags | c_uFlagLevel2Transfer, nullptr, 0, uSequenceNumber);
    return true;
  }
  OzmVolumeDataLayer_c *pPrimary =
      pLayer->GetPrimary() ? pLayer->GetPrimary() : const_cast<OzmVolumeDataLayer_c *>(pLayer);
  if (pPrimary->GetProduceStatus() == eOzmQBXProduceStatusUnavailable) return false;

  // Every channel of the group is produced at once.
  const int64_t nPrimaryIndex = rChunk.nChunkIndex; // chunk indices are the primary layer's numbering
  for (const OzmVolumeDataLayer_c *p = pPrimary; p; p = p->GetNext())
    lcWrite.Append(OzmVolumeDataChunk_c(p, p->MapChunkIndex(nPrimaryIndex)));
  OzmVolumeDataRequestFactory_c *pFactory = pLayout->GetRequestFactory();
  std::unique_ptr<OzmVolumeDataRequest_c> pRequest =
      pFactory ? pFactory->CreateRequest(lcWrite, lcRead, m_nProcessingUnit) : nullptr;
  if (!pRequest) return false;
  RequestInternal(lcWrite, lcRead, std::move(pRequest), uFlags | c_uFlagFactory,
                  pLayout->GetHistogramPostProcessor(), 0, uSequenceNumber);
  return true;
}

void OzmVolumeDataLevel1Cache_c::RequestInvalidation(const OzmPendingChunkList_t &rChunks)
{
  OzmRequestSequenceNumberScope_s oScope;
  OzmRequestSequenceNumber_Enter(oScope);
  const uint64_t uSequenceNumber = (uint64_t)OzmRequestSequenceNumber_GetCurrent();
  const OzmPendingChunkList_t lcNone("OzmVolumeDataLevel1Cache_c::RequestInvalidation");
  OzmPendingFormatList_t lnNone("OzmVolumeDataLevel1Cache_c::RequestInvalidation");
  auto *pRecord = new OzmPendingVolumeDataRequest(rChunks, lcNone, lcNone, lnNone, nullptr,
                                                  c_uFlagQuick | c_uFlagWrite, nullptr, 0, uSequenceNumber);
  {
    OzmScopedLock oInsertion(_cRequestQueueInsertionMutex, __FILE__, __LINE__);
    pRecord->pPrevious = m_pQueueTail;
    (m_pQueueTail ? m_pQueueTail->pNext : m_pQueueHead) = pRecord;
    m_pQueueTail = pRecord;
  }
  OzmRequestSequenceNumber_Leave(oScope);
  WakeCacheThread();
}

void OzmVolumeDataLevel1Cache_c::IssueDependencyRequests()
{
  // Items that nothing could produce are put back behind the walk and looked at again next time.
  std::vector<OzmLevel1CacheItem_c *> lpRetry;
  for (;;) {
    OzmVolumeDataChunk_c c;
    int32_t f = -1;
    uint32_t uExtra = 0;
    uint64_t uSequenceNumber = 0;
    OzmLevel1CacheItem_c *pItem = nullptr;
    {
      OzmScopedLock oDependencies(oDependencyMutex, __FILE__, __LINE__);
      OzmScopedLock oItems(_cCacheItemMutex, __FILE__, __LINE__);
      for (OzmLevel1CacheItem_c *p = m_pDependencyHead; p && !pItem;) {
        OzmLevel1CacheItem_c *pNext = p->pQueueNext;
        if (!IsProducibleHere(p->cChunk)) {
          p = pNext;
          continue;
        }
        UnqueueDependency(p);
        if (p->lpcRequesters.empty()) {
          p->isQueued = false;
        } else {
          pItem = p; // stays marked queued while the mutexes are let go
        }
        p = pNext;
      }
      if (!pItem) {
        for (OzmLevel1CacheItem_c *p : lpRetry)
          if (p->isQueued) {
            p->isQueued = false;
            QueueDependency(p);
          }
        return;
      }
      OzmPendingVolumeDataRequest *r = pItem->GetFirstPendingRequest();
      for (int32_t i = 0; i < r->lcRead.GetCount(); ++i)
        if (OzmVolumeDataChunk_IsSame(ChunkAt(r->lcRead, i), pItem->cChunk)) f = InputFormat(r, i);
      const bool isLocal =
          (r->uFlags & c_uFlagLocal) || ((r->uFlags & c_uFlagProduceHere) && r->lcWrite.GetCount() > 0 &&
                                         IsSameLayout(pItem->cChunk, ChunkAt(r->lcWrite, 0)));
      uExtra = isLocal ? c_uFlagProduceHere : 0;
      c = pItem->cChunk;
      uSequenceNumber = r->uSequenceNumber;
    }
    RequestFromQBX(c, f, uExtra | c_uFlagDependencyWriter, uSequenceNumber);
    OzmScopedLock oDependencies(oDependencyMutex, __FILE__, __LINE__);
    OzmScopedLock oItems(_cCacheItemMutex, __FILE__, __LINE__);
    pItem->isQueued = false;
    if (NeedsRequest(pItem)) {
      pItem->isQueued = true; // kept out of the queue until the walk ends
      lpRetry.push_back(pItem);
    }
  }
}

void OzmVolumeDataLevel1Cache_c::ReleaseInputs(OzmPendingVolumeDataRequest *pRecord, bool isRemove,
                                               bool isDependencies)
{
  const bool isKeepAlive = !(pRecord->uFlags & c_uFlagLocal);
  const int32_t nRead = pRecord->lcRead.GetCount();
  const int32_t n = isDependencies ? InputCount(pRecord) : nRead;
  const OzmVolumeDataLayout_c *pLayout = nullptr;
  for (int32_t i = 0; i < n; ++i) {
    int32_t &eStatus = pRecord->aeInputStatuses[i];
    if (eStatus == OzmPendingVolumeDataRequest::eInputReleased) continue;
    OzmLevel1CacheItem_c *s = FindItem(InputChunk(pRecord, i), false);
    if (!s) {
      eStatus = OzmPendingVolumeDataRequest::eInputReleased;
      continue;
    }
    if (!pLayout) pLayout = s->cChunk.GetLayoutObject();
    if (eStatus == OzmPendingVolumeDataRequest::eInputHeld)
      UnpinItem(s, isKeepAlive && i < nRead, pLayout ? (uint32_t)pLayout->GetCacheKeepTime() : 0);
    if (eStatus == OzmPendingVolumeDataRequest::eInputHeld || isRemove) {
      auto it = std::find(s->lpcRequesters.begin(), s->lpcRequesters.end(), pRecord);
      if (it != s->lpcRequesters.end()) {
        s->lpcRequesters.erase(it);
        if (pRecord->isInputsRegistered) RemoveRequesterReference(s);
      }
      eStatus = OzmPendingVolumeDataRequest::eInputReleased;
    }
    if (NeedsRequest(s)) QueueDependency(s);
  }
}

void OzmVolumeDataLevel1Cache_c::DeleteItemIfUnused(OzmLevel1CacheItem_c *p)
{
  while (p && !p->pRecord && p->lpcRequesters.empty() && p->nPendingWrites == 0 && !p->isQueued &&
         !p->HasChildItems() && !p->isHoldsParent && p->eState != eOzmLevel1Changed &&
         p->eState != eOzmLevel1Clean && !p->isConstant) {
    OzmLevel1CacheItem_c *pParent = p->pParent;
    RemoveItem(p);
    p = pParent;
  }
}

void OzmVolumeDataLevel1Cache_c::RemovePendingRequest(OzmPendingVolumeDataRequest *pRecord)
{
  OzmScopedLock oDependencies(oDependencyMutex, __FILE__, __LINE__);
  OzmScopedLock oItems(_cCacheItemMutex, __FILE__, __LINE__);
  (pRecord->pPrevious ? pRecord->pPrevious->pNext : m_pQueueHead) = pRecord->pNext;
  (pRecord->pNext ? pRecord->pNext->pPrevious : m_pQueueTail) = pRecord->pPrevious;
  if (pRecord->pRequest) --m_nPendingRequestCount;
  if (m_isInStep) m_lpRemovedInStep.push_back(pRecord);
  if (pRecord->aeInputStatuses) ReleaseInputs(pRecord, true, true);
  std::vector<OzmLevel1CacheItem_c *> lpWritten;
  for (int32_t i = 0; i < pRecord->lcWrite.GetCount(); ++i) {
    OzmLevel1CacheItem_c *d = FindItem(ChunkAt(pRecord->lcWrite, i), false);
    if (!d) continue;
    if (pRecord->isWrittenItemsPinned) UnpinItem(d, false, 0);
    if (pRecord->uFlags & c_uFlagLODGeneration) d->isWriteDeliveryPending = false;
    if (pRecord->uFlags & c_uFlagDependencyWriter) {
      if (--d->nPendingWrites == 0) {
        d->pFirstPendingWrite = nullptr;
      } else if (d->pFirstPendingWrite == pRecord) {
        d->pFirstPendingWrite = nullptr;
        for (OzmPendingVolumeDataRequest *q = m_pQueueHead; q && !d->pFirstPendingWrite; q = q->pNext)
          if (q->uFlags & c_uFlagDependencyWriter)
            for (int32_t j = 0; j < q->lcWrite.GetCount(); ++j)
              if (OzmVolumeDataChunk_IsSame(ChunkAt(q->lcWrite, j), d->cChunk)) d->pFirstPendingWrite = q;
      }
    }
    if (NeedsRequest(d)) QueueDependency(d);
    lpWritten.push_back(d);
  }
  delete pRecord;
  for (OzmLevel1CacheItem_c *d : lpWritten)
    DeleteItemIfUnused(d);
}

void OzmVolumeDataLevel1Cache_c::CancelPendingRequest(OzmPendingVolumeDataRequest *pRecord)
{
  if (pRecord->pRequest) pRecord->pRequest->Cancel();
  if (pRecord->nJob != 0 && !(pRecord->pRequest && pRecord->pRequest->ManagesJobState()))
    OzmJobIDList_c::GetGlobal()->SetState(pRecord->nJob, 3);
  // The written chunks go back to needing data, and whoever waited for them (and only for this writer)
  // is cancelled in turn.
  OzmPendingChunkList_t lcWritten("OzmVolumeDataLevel1Cache_c::CancelReadersOfChunks");
  for (int32_t i = 0; i < pRecord->lcWrite.GetCount(); ++i)
    lcWritten.Append(ChunkAt(pRecord->lcWrite, i));
  {
    OzmScopedLock oDeletion(_cRequestQueueDeletionMutex, __FILE__, __LINE__);
    OzmScopedLock oInsertion(_cRequestQueueInsertionMutex, __FILE__, __LINE__);
    RemovePendingRequest(pRecord);
  }
  for (int32_t i = 0; i < lcWritten.GetCount(); ++i) {
    OzmPendingVolumeDataRequest *q = nullptr;
    do {
      q = nullptr;
      {
        OzmScopedLock oItems(_cCacheItemMutex, __FILE__, __LINE__);
        OzmLevel1CacheItem_c *s = FindItem(ChunkAt(lcWritten, i), false);
        if (s && !s->pFirstPendingWrite && !s->lpcRequesters.empty() && s->eState == eOzmLevel1NeedsData)
          q = s->lpcRequesters.front();
      }
      if (q) CancelPendingRequest(q);
    } while (q);
  }
}

int32_t OzmVolumeDataLevel1Cache_c::HoldAvailableInputs(OzmPendingVolumeDataRequest *pRecord)
{
  OzmScopedLock oDependencies(oDependencyMutex, __FILE__, __LINE__);
  OzmScopedLock oItems(_cCacheItemMutex, __FILE__, __LINE__);
  int32_t nHeld = 0;
  const int32_t nRead = pRecord->lcRead.GetCount();
  for (int32_t i = 0; i < InputCount(pRecord); ++i) {
    int32_t &eStatus = pRecord->aeInputStatuses[i];
    if (eStatus == OzmPendingVolumeDataRequest::eInputWaiting) {
      OzmLevel1CacheItem_c *s = FindItem(InputChunk(pRecord, i), true);
      const bool isAvailable = i < nRead ? OzmLevel1CacheItem_ServesReader(s->eState, InputFormat(pRecord, i))
                                         : IsDependencyAvailable(s);
      if (isAvailable) {
        PinItem(s);
        eStatus = OzmPendingVolumeDataRequest::eInputHeld;
      } else if (NeedsRequest(s)) {
        QueueDependency(s);
      }
    }
    if (eStatus == OzmPendingVolumeDataRequest::eInputHeld) ++nHeld;
  }
  return nHeld;
}

void OzmVolumeDataLevel1Cache_c::RunInvalidation(OzmPendingVolumeDataRequest *pRecord)
{
  for (int32_t i = 0; i < pRecord->lcWrite.GetCount(); ++i) {
    const OzmVolumeDataChunk_c &c = ChunkAt(pRecord->lcWrite, i);
    if (c.GetChannel() != 0) continue;
    int32_t anMin[6], anMax[6];
    c.GetMinMaxExcludingMargin(anMin, anMax);
    OzmScopedLock oDependencies(oDependencyMutex, __FILE__, __LINE__);
    OzmScopedLock oItems(_cCacheItemMutex, __FILE__, __LINE__);
    InvalidateItemsInRegion(c.GetLayoutObject(), anMin, anMax, nullptr);
  }
  OzmScopedLock oDeletion(_cRequestQueueDeletionMutex, __FILE__, __LINE__);
  OzmScopedLock oInsertion(_cRequestQueueInsertionMutex, __FILE__, __LINE__);
  RemovePendingRequest(pRecord);
}

int32_t OzmVolumeDataLevel1Cache_c::RunRequest(OzmPendingVolumeDataRequest *pRecord)
{
  OzmVolumeDataRequest_c *pRequest = pRecord->pRequest.get();
  if (!pRequest->IsReadyToRun()) return 0;
  const int32_t nAll = InputCount(pRecord), nRead = pRecord->lcRead.GetCount();
  const int32_t nHeld = HoldAvailableInputs(pRecord);
  bool isAllSeen = true;
  for (int32_t i = 0; i < nAll; ++i)
    if (pRecord->aeInputStatuses[i] == OzmPendingVolumeDataRequest::eInputWaiting) isAllSeen = false;
  if (!isAllSeen && !((pRecord->uFlags & c_uFlagPartial) && nHeld > 0)) return 0;

  // Written items, then the read items this run sees (in the format each asks for).
  const int32_t nWrite = pRecord->lcWrite.GetCount();
  std::vector<OzmVolumeDataCacheItem_c *> lpWrite, lpRead;
  std::vector<uint32_t> luStamp;
  std::vector<std::unique_ptr<OzmVolumeDataCacheItemTemp_c>> lpTemporary;
  {
    OzmScopedLock oItems(_cCacheItemMutex, __FILE__, __LINE__);
    for (int32_t i = 0; i < nWrite; ++i) {
      OzmLevel1CacheItem_c *d = FindItem(ChunkAt(pRecord->lcWrite, i), true);
      lpWrite.push_back(d);
      luStamp.push_back(d->uTimestamp);
    }
    for (int32_t i = 0; i < nRead; ++i) {
      if (pRecord->aeInputStatuses[i] != OzmPendingVolumeDataRequest::eInputHeld) continue;
      OzmLevel1CacheItem_c *s = FindItem(ChunkAt(pRecord->lcRead, i), false);
      const int32_t f = InputFormat(pRecord, i);
      if (f >= 0 && f != (int32_t)s->GetLayer()->GetFormat() && !s->IsConstant()) {
        uint8_t auNoValue[16];
        pRequest->GetReplaceNoValue(i, auNoValue);
        float rReplacement;
        memcpy(&rReplacement, auNoValue, sizeof rReplacement);
        lpTemporary.push_back(std::make_unique<OzmVolumeDataCacheItemTemp_c>(
            s, f, pRequest->IsReplaceNoValue(i), rReplacement));
        lpRead.push_back(lpTemporary.back().get());
      } else {
        lpRead.push_back(s);
      }
    }
  }
  if (pRecord->uFlags & c_uFlagFactory)
    if (OzmVolumeDataLayout_c *pLayout = ChunkAt(pRecord->lcWrite, 0).GetLayoutObject())
      if (OzmVolumeDataRequestFactory_c *pFactory = pLayout->GetRequestFactory())
        pFactory->BeginProcessingUnit(m_nProcessingUnit);

  ProcessingContext_c oContext(this, pRecord);
  pRequest->Process(lpWrite.data(), nWrite, lpRead.data(), (int32_t)lpRead.size(), &oContext);
  lpTemporary.clear();

  if (oContext.isCancelRequested) {
    CancelPendingRequest(pRecord);
    return -1;
  }
  if (oContext.isReRequested) return 2;
  if (!isAllSeen) {
    // A partial run: the inputs it saw are released, the written items wait pinned for the next run.
    OzmScopedLock oDependencies(oDependencyMutex, __FILE__, __LINE__);
    OzmScopedLock oItems(_cCacheItemMutex, __FILE__, __LINE__);
    ReleaseInputs(pRecord, false, false);
    if (!pRecord->isWrittenItemsPinned) {
      for (OzmVolumeDataCacheItem_c *d : lpWrite)
        PinItem(static_cast<OzmLevel1CacheItem_c *>(d));
      pRecord->isWrittenItemsPinned = 1;
    }
    return 2;
  }

  // Every written item must have been written; a request that left one out (it may come from a plug-in)
  // is dropped like a cancelled one, with a log line.
  for (int32_t i = 0; i < nWrite; ++i) {
    auto *d = static_cast<OzmLevel1CacheItem_c *>(lpWrite[(size_t)i]);
    if (d->uTimestamp == luStamp[(size_t)i] || d->eState < eOzmLevel1Changed ||
        d->eState > eOzmLevel1HeldAsR32) {
      OzmLog_c::Message(0, "OzmVolumeDataLevel1Cache_c",
                        "Process() methods must write to all cache items in the write list");
      CancelPendingRequest(pRecord);
      return -1;
    }
  }
  for (int32_t i = 0; i < nWrite; ++i) {
    auto *d = static_cast<OzmLevel1CacheItem_c *>(lpWrite[(size_t)i]);
    if (pRecord->uFlags & c_uFlagLODDependencies) PinParents(d);
    if ((pRecord->uFlags & c_uFlagWrite) && d->cChunk.GetChannel() == 0) {
      int32_t anMin[6], anMax[6];
      d->cChunk.GetMinMaxExcludingMargin(anMin, anMax);
      {
        OzmScopedLock oDependencies(oDependencyMutex, __FILE__, __LINE__);
        OzmScopedLock oItems(_cCacheItemMutex, __FILE__, __LINE__);
        InvalidateItemsInRegion(d->cChunk.GetLayoutObject(), anMin, anMax, d->GetLayer());
      }
      if (pLevel2) {
        OzmScopedLock oLevel2(pLevel2->_cCacheLockingMutex, __FILE__, __LINE__);
        pLevel2->InvalidateRegion(d->cChunk.GetLayoutObject(), anMin, anMax, 0, d->GetLayer());
      }
    }
  }
  if (pRecord->pPostProcessor && nWrite > 0) pRecord->pPostProcessor->PostProcess(lpWrite.data(), nWrite);
  if (pRecord->nJob != 0 && !pRequest->ManagesJobState())
    OzmJobIDList_c::GetGlobal()->SetState(pRecord->nJob, 2);
  OzmScopedLock oDeletion(_cRequestQueueDeletionMutex, __FILE__, __LINE__);
  OzmScopedLock oInsertion(_cRequestQueueInsertionMutex, __FILE__, __LINE__);
  RemovePendingRequest(pRecord);
  return 1;
}

bool OzmVolumeDataLevel1Cache_c::ProcessStep()
{
  IssueDependencyRequests();
  // Only this thread (or LockAll's holder, which excludes it) removes records: the snapshot stays valid
  // while records are removed one by one below, as long as each is looked at before its removal.
  std::vector<OzmPendingVolumeDataRequest *> lpQueue;
  {
    OzmScopedLock oInsertion(_cRequestQueueInsertionMutex, __FILE__, __LINE__);
    for (OzmPendingVolumeDataRequest *p = m_pQueueHead; p; p = p->pNext)
      lpQueue.push_back(p);
  }
  m_lpRemovedInStep.clear();
  m_isInStep = true;
  struct ClearRemoved_s
  {
    OzmVolumeDataLevel1Cache_c *p;
    ~ClearRemoved_s()
    {
      p->m_lpRemovedInStep.clear();
      p->m_isInStep = false;
    }
  } oClear{this};
  bool isWorkDone = false, isOrdinaryRun = false;
  uint64_t uFirstSequence = 0;
  bool isFirstSequenceSet = false;
  for (OzmPendingVolumeDataRequest *p : lpQueue) {
    // A cancellation removes other records too (the readers of the cancelled one's chunks).
    if (std::find(m_lpRemovedInStep.begin(), m_lpRemovedInStep.end(), p) != m_lpRemovedInStep.end()) continue;
    if (IsCancelled(p)) {
      CancelPendingRequest(p);
      isWorkDone = true;
      continue;
    }
    if (!p->pRequest) {
      RunInvalidation(p);
      isWorkDone = true;
      continue;
    }
    if (p->uFlags & c_uFlagDependencyWriter) {
      // A producer nobody waits for any more is dropped.
      bool isWanted = false;
      {
        OzmScopedLock oItems(_cCacheItemMutex, __FILE__, __LINE__);
        for (int32_t i = 0; i < p->lcWrite.GetCount() && !isWanted; ++i) {
          OzmLevel1CacheItem_c *d = FindItem(ChunkAt(p->lcWrite, i), false);
          isWanted = d && !d->lpcRequesters.empty();
        }
      }
      if (!isWanted) {
        CancelPendingRequest(p);
        isWorkDone = true;
        continue;
      }
    } else if (!(p->uFlags & c_uFlagQuick)) {
      // Ordinary requests: only those of the oldest sequence number are considered in a step.
      if (!isFirstSequenceSet) {
        uFirstSequence = p->uSequenceNumber;
        isFirstSequenceSet = true;
      }
      if (p->uSequenceNumber != uFirstSequence) continue;
    }
    const bool isQuick = (p->uFlags & c_uFlagQuick) != 0;
    if (isOrdinaryRun && !isQuick) continue;
    // A run may remove the record: nothing of it is read afterwards.
    if (RunRequest(p) != 0) {
      isWorkDone = true;
      if (!isQuick) isOrdinaryRun = true;
    }
  }
  return isWorkDone;
}

void OzmVolumeDataLevel1Cache_c::CancelLayoutRequests(const OzmFullObjID_g &gLayout, bool isLevel2Only)
{
  for (;;) {
    OzmPendingVolumeDataRequest *pFound = nullptr;
    {
      OzmScopedLock oInsertion(_cRequestQueueInsertionMutex, __FILE__, __LINE__);
      for (OzmPendingVolumeDataRequest *p = m_pQueueHead; p && !pFound; p = p->pNext) {
        if (isLevel2Only && !(p->uFlags & c_uFlagLevel2Transfer)) continue;
        for (int32_t i = 0; i < p->lcWrite.GetCount() && !pFound; ++i)
          if (IsOfLayout(ChunkAt(p->lcWrite, i), gLayout)) pFound = p;
        for (int32_t i = 0; i < p->lcRead.GetCount() && !pFound; ++i)
          if (IsOfLayout(ChunkAt(p->lcRead, i), gLayout)) pFound = p;
      }
    }
    if (!pFound) return;
    CancelPendingRequest(pFound);
  }
}

int32_t OzmVolumeDataLevel1Cache_c::GetPendingRequestCount()
{
  OzmScopedLock oInsertion(_cRequestQueueInsertionMutex, __FILE__, __LINE__);
  return m_nPendingRequestCount;
}

std::vector<std::pair<uint64_t, uint32_t>> OzmVolumeDataLevel1Cache_c::GetQueueSnapshot()
{
  OzmScopedLock oInsertion(_cRequestQueueInsertionMutex, __FILE__, __LINE__);
  std::vector<std::pair<uint64_t, uint32_t>> l;
  for (OzmPendingVolumeDataRequest *p = m_pQueueHead; p; p = p->pNext)
    l.emplace_back(p->uSequenceNumber, p->uFlags);
  return l;
}

int32_t OzmVolumeDataLevel1Cache_c::GetDependencyQueueCount()
{
  OzmScopedLock oDependencies(oDependencyMutex, __FILE__, __LINE__);
  return m_nDependencyCount;
}

bool OzmVolumeDataLevel1Cache_c::CheckConsistency()
{
  OzmScopedLock oDeletion(_cRequestQueueDeletionMutex, __FILE__, __LINE__);
  OzmScopedLock oInsertion(_cRequestQueueInsertionMutex, __FILE__, __LINE__);
  OzmScopedLock oDependencies(oDependencyMutex, __FILE__, __LINE__);
  OzmScopedLock oItems(_cCacheItemMutex, __FILE__, __LINE__);
  bool isGood = true;
  int32_t nCount = 0;
  for (OzmPendingVolumeDataRequest *p = m_pQueueHead; p; p = p->pNext) {
    if (p->pRequest) ++nCount;
    if (!p->isInputsRegistered) continue;
    for (int32_t i = 0; i < InputCount(p); ++i) {
      if (p->aeInputStatuses[i] == OzmPendingVolumeDataRequest::eInputReleased) continue;
      OzmLevel1CacheItem_c *s = FindItem(InputChunk(p, i), false);
      if (!s || std::find(s->lpcRequesters.begin(), s->lpcRequesters.end(), p) == s->lpcRequesters.end()) {
        OzmLog_c::Message(
            0, "OzmVolumeDataLevel1Cache_c",
            "OzmPendingVolumeDataRequest reads chunk %d, but the request is not in _lpcRequesters.\n",
            (int)InputChunk(p, i).nChunkIndex);
        isGood = false;
      }
    }
  }
  if (nCount != m_nPendingRequestCount) {
    OzmLog_c::Message(0, "OzmVolumeDataLevel1Cache_c",
                      "_nOzmPendingVolumeDataRequest = %d, but count says %d.\n", m_nPendingRequestCount,
                      nCount);
    isGood = false;
  }
  return isGood;
}
