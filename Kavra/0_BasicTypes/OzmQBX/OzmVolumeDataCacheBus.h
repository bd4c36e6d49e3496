#pragma once
// The cache bus of a level-1 cache: a fixed pool of transfer slots through which other processing units'
// cache threads hand the cache chunk data. A producer reserves a slot (AcquireTransferSlot), fills and
// posts it (CompleteTransfer) or gives it up (CancelTransfer); the owning cache's thread drains completed
// slots oldest first and canceled transfers from the end of their list. Free slots are reused last in,
// first out.
//
// Everything is guarded by the bus mutex, and no other lock is ever taken while it is held: the bus is a
// leaf in the cache's lock order. Nobody signals the bus condition; a producer that finds the pool
// exhausted waits at most 1 ms for the consumer and then gets -1 (its request stays queued). Payloads
// (data block, min/max cube) pass from producer to consumer; the bus never creates or deletes them.

#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "2_OzmVFS/OzmMutex.h"
#include "3_Collections/OzmGrowingList.h"

#include <cstdint>

class OzmMinMaxCubeBase_c;

template <typename Payload_t, int32_t nSlots> class OzmVolumeDataCacheBus_tc
{
public:
  static constexpr int32_t c_nSlotCount = nSlots;

  class TransferSlot_c
  {
  public:
    TransferSlot_c *pNext = nullptr;
    TransferSlot_c *pPrevious = nullptr;
    OzmVolumeDataChunk_c cChunk;
    Payload_t pData = nullptr;
    uint64_t uDataHash = 0;
    int32_t eVoxelFormat = 0;
    OzmMinMaxCubeBase_c *pMinMaxCube = nullptr;
    uint64_t uSequenceNumber = 0;
  };

  class CanceledTransfer_c
  {
  public:
    OzmVolumeDataChunk_c cChunk;
    uint64_t uValue = 0;
  };

  // What the consumer takes out of a completed slot.
  struct Completed_s
  {
    OzmVolumeDataChunk_c cChunk;
    Payload_t pData = nullptr;
    uint64_t uDataHash = 0;
    int32_t eVoxelFormat = 0;
    OzmMinMaxCubeBase_c *pMinMaxCube = nullptr;
    uint64_t uSequenceNumber = 0;
  };

  OzmVolumeDataCacheBus_tc()
  {
    for (TransferSlot_c &rSlot : m_aSlots)
      Append(m_pFreeHead, m_pFreeTail, &rSlot);
  }
  OzmVolumeDataCacheBus_tc(const OzmVolumeDataCacheBus_tc &) = delete;
  OzmVolumeDataCacheBus_tc &operator=(const OzmVolumeDataCacheBus_tc &) = delete;

  // A free slot's index, or -1 when none became free within 1 ms.
  int32_t AcquireTransferSlot()
  {
    OzmScopedLock oLock(m_cBusLockingMutex, __FILE__, __LINE__);
    if (!m_pFreeHead) m_cBusCondition.TimedWait(1);
    TransferSlot_c *pSlot = m_pFreeHead;
    if (!pSlot) return -1;
    Unlink(m_pFreeHead, m_pFreeTail, pSlot);
    return (int32_t)(pSlot - m_aSlots);
  }

  // Fills a reserved slot and posts it at the end of the completed list.
  void CompleteTransfer(int32_t iSlot, const OzmVolumeDataChunk_c &rChunk, Payload_t pData,
                        const uint64_t *pDataHash, int32_t eVoxelFormat, OzmMinMaxCubeBase_c *pMinMaxCube,
                        uint64_t uSequenceNumber)
  {
    OZM_ASSERT(iSlot >= 0 && iSlot < nSlots, "0_BasicTypes/OzmQBX/OzmVolumeDataCache");
    OzmScopedLock oLock(m_cBusLockingMutex, __FILE__, __LINE__);
    TransferSlot_c &rSlot = m_aSlots[iSlot];
    rSlot.cChunk.pLayer = rChunk.pLayer;
    rSlot.cChunk.gLayoutKey = rChunk.gLayoutKey;
    rSlot.cChunk.nLayerIndex = rChunk.nLayerIndex;
    rSlot.cChunk.nChunkIndex = rChunk.nChunkIndex;
    rSlot.pData = pData;
    rSlot.uDataHash = *pDataHash;
    rSlot.eVoxelFormat = eVoxelFormat;
    rSlot.pMinMaxCube = pMinMaxCube;
    rSlot.uSequenceNumber = uSequenceNumber;
    Append(m_pCompletedHead, m_pCompletedTail, &rSlot);
  }

  // Records a transfer that will not be answered and frees its slot, if it holds one (iSlot -1: none).
  void CancelTransfer(const OzmVolumeDataChunk_c &rChunk, int32_t iSlot, uint64_t uValue)
  {
    OzmScopedLock oLock(m_cBusLockingMutex, __FILE__, __LINE__);
    CanceledTransfer_c *pCanceled = m_lcCanceledTransfers.AddNew();
    pCanceled->cChunk = rChunk;
    pCanceled->uValue = uValue;
    if (iSlot != -1) {
      OZM_ASSERT(iSlot >= 0 && iSlot < nSlots, "0_BasicTypes/OzmQBX/OzmVolumeDataCache");
      Prepend(m_pFreeHead, m_pFreeTail, &m_aSlots[iSlot]);
    }
  }

  // Consumer side: the oldest completed transfer (its slot goes back to the free list), false when none.
  bool TakeCompleted(Completed_s &rOut)
  {
    OzmScopedLock oLock(m_cBusLockingMutex, __FILE__, __LINE__);
    TransferSlot_c *pSlot = m_pCompletedHead;
    if (!pSlot) return false;
    rOut.cChunk = pSlot->cChunk;
    rOut.pData = pSlot->pData;
    rOut.uDataHash = pSlot->uDataHash;
    rOut.eVoxelFormat = pSlot->eVoxelFormat;
    rOut.pMinMaxCube = pSlot->pMinMaxCube;
    rOut.uSequenceNumber = pSlot->uSequenceNumber;
    pSlot->pData = nullptr;
    pSlot->pMinMaxCube = nullptr;
    Unlink(m_pCompletedHead, m_pCompletedTail, pSlot);
    Prepend(m_pFreeHead, m_pFreeTail, pSlot);
    return true;
  }

  // Consumer side: the last canceled transfer, removed from the list; false when none.
  bool TakeCanceled(CanceledTransfer_c &rOut)
  {
    OzmScopedLock oLock(m_cBusLockingMutex, __FILE__, __LINE__);
    CanceledTransfer_c *pLast = m_lcCanceledTransfers.GetLast();
    if (!pLast) return false;
    rOut = *pLast;
    m_lcCanceledTransfers.RemoveAt(m_lcCanceledTransfers.GetCount() - 1);
    return true;
  }

private:
  static void Append(TransferSlot_c *&pHead, TransferSlot_c *&pTail, TransferSlot_c *pSlot)
  {
    pSlot->pNext = nullptr;
    pSlot->pPrevious = pTail;
    if (pTail)
      pTail->pNext = pSlot;
    else
      pHead = pSlot;
    pTail = pSlot;
  }
  static void Prepend(TransferSlot_c *&pHead, TransferSlot_c *&pTail, TransferSlot_c *pSlot)
  {
    pSlot->pPrevious = nullptr;
    pSlot->pNext = pHead;
    if (pHead)
      pHead->pPrevious = pSlot;
    else
      pTail = pSlot;
    pHead = pSlot;
  }
  static void Unlink(TransferSlot_c *&pHead, TransferSlot_c *&pTail, TransferSlot_c *pSlot)
  {
    if (pSlot->pPrevious)
      pSlot->pPrevious->pNext = pSlot->pNext;
    else
      pHead = pSlot->pNext;
    if (pSlot->pNext)
      pSlot->pNext->pPrevious = pSlot->pPrevious;
    else
      pTail = pSlot->pPrevious;
    pSlot->pNext = pSlot->pPrevious = nullptr;
  }

  OzmMutex m_cBusLockingMutex{"OzmVolumeDataCacheBus_tc::_cBusLockingMutex"};
  OzmCondition_c m_cBusCondition{m_cBusLockingMutex};
  TransferSlot_c m_aSlots[nSlots];
  OzmGrowingList_tc<CanceledTransfer_c, int32_t, 8> m_lcCanceledTransfers{
      "OzmVolumeDataCacheBus_tc::_lcCanceledTransfers"};
  TransferSlot_c *m_pFreeHead = nullptr;
  TransferSlot_c *m_pFreeTail = nullptr;
  TransferSlot_c *m_pCompletedHead = nullptr;
  TransferSlot_c *m_pCompletedTail = nullptr;
};

class OzmDataBlock_c;
// The one instance the level-1 caches use.
using OzmVolumeDataCacheBus_t = OzmVolumeDataCacheBus_tc<OzmDataBlock_c *, 500>;
