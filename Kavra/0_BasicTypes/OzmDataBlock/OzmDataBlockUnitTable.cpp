#include "0_BasicTypes/OzmDataBlock/OzmDataBlockUnitTable.h"

#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmProcessing.h"

#include <algorithm>

#define OZMDATABLOCK_SRC "0_BasicTypes\\OzmDataBlock"

namespace {

// Static records: the block lists stay untouched zero pages until blocks are entered.
OzmDataBlockUnitTable g_aTables[OzmDataBlockUnitTable::c_nUnitCount];

int64_t RoundUp(int64_t nValue, int64_t nGranularity)
{
  return nGranularity > 0 ? (nValue + nGranularity - 1) / nGranularity * nGranularity : nValue;
}

} // namespace

OzmDataBlockUnitTable::OzmDataBlockUnitTable() {}

OzmDataBlockUnitTable &OzmDataBlockUnitTable::Get(int32_t nUnit)
{
  OZM_ASSERT(nUnit >= 0 && nUnit < c_nUnitCount, OZMDATABLOCK_SRC);
  return g_aTables[nUnit];
}

OzmDataBlockUnitTable &OzmDataBlockUnitTable::Current()
{
  return Get(OzmProcessing_c::GetCurrentProcessingUnit());
}

void OzmDataBlockUnitTable::Enter(OzmDataBlock_c *pBlock)
{
  if (m_nBlockCount >= c_nCapacity)
    OZM_ERROR(OZMDATABLOCK_SRC, "Too many data blocks in processing unit %d (%d)", GetUnit(), c_nCapacity);
  m_apBlocks[m_nBlockCount] = pBlock;
  pBlock->m_iTableIndex = m_nBlockCount++;
  pBlock->m_pTable = this;
}

void OzmDataBlockUnitTable::Remove(OzmDataBlock_c *pBlock)
{
  const int32_t i = pBlock->m_iTableIndex;
  OZM_ASSERT(pBlock->m_pTable == this && i >= 0 && i < m_nBlockCount && m_apBlocks[i] == pBlock,
             OZMDATABLOCK_SRC);
  OzmDataBlock_c *pLast = m_apBlocks[--m_nBlockCount];
  m_apBlocks[i] = pLast;
  pLast->m_iTableIndex = i;
  pBlock->m_iTableIndex = -1;
  pBlock->m_pTable = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Pin scope

void OzmDataBlockUnitTable::PopPinScope()
{
  OZM_ASSERT(m_nPinDepth > 0, OZMDATABLOCK_SRC);
  if (--m_nPinDepth > 0) return;
  while (m_pPinnedHead)
    m_pPinnedHead->Unpin();
}

void OzmDataBlockUnitTable::LinkPinned(OzmDataBlock_c *pBlock)
{
  pBlock->m_pPreviousPinned = nullptr;
  pBlock->m_pNextPinned = m_pPinnedHead;
  if (m_pPinnedHead)
    m_pPinnedHead->m_pPreviousPinned = pBlock;
  else
    m_pPinnedTail = pBlock;
  m_pPinnedHead = pBlock;
  pBlock->m_isPinned = true;
}

void OzmDataBlockUnitTable::UnlinkPinned(OzmDataBlock_c *pBlock)
{
  if (pBlock->m_pPreviousPinned)
    pBlock->m_pPreviousPinned->m_pNextPinned = pBlock->m_pNextPinned;
  else
    m_pPinnedHead = pBlock->m_pNextPinned;
  if (pBlock->m_pNextPinned)
    pBlock->m_pNextPinned->m_pPreviousPinned = pBlock->m_pPreviousPinned;
  else
    m_pPinnedTail = pBlock->m_pPreviousPinned;
}

// ---------------------------------------------------------------------------------------------------------------
// Device memory

OzmCUDABuffer OzmDataBlockUnitTable::AllocateCUDAMemory(int64_t nSize)
{
  OzmCUDABuffer oBuffer = OzmProcessing_c::AllocateCUDABuffer(nSize);
  if (oBuffer.pDevice) return oBuffer;
  OzmLog_c::Message(2, "OzmLib", "Failed to allocate %lld bytes of CUDA memory, defragmenting.\n",
                    (long long)nSize);
  bool isQuick = false;
  do {
    OzmProcessing_c::FlushCurrentUnit(false);
    isQuick = DefragmentGPUMemory(nSize);
    // The moves put their buffers into the recycler's ring; give them back before asking again, also after
    // the last (full) round.
    OzmProcessing_c::FlushCurrentUnit(false);
    oBuffer = OzmProcessing_c::AllocateCUDABuffer(nSize);
  } while (!oBuffer.pDevice && isQuick);
  return oBuffer;
}

bool OzmDataBlockUnitTable::DefragmentGPUMemory(int64_t nNeeded)
{
  if (m_nGranularity == 0) m_nGranularity = OzmProcessing_c::GetCUDATextureAlignment();
  int32_t nPinned = 0, nGL = 0, nRecords = 0;
  int64_t nPinnedBytes = 0, nGLBytes = 0, nCUDABytes = 0;
  for (int32_t i = 0; i < m_nBlockCount; ++i) {
    OzmDataBlock_c *pBlock = m_apBlocks[i];
    const int32_t eResidence = pBlock->GetResidence();
    if (eResidence == OzmDataBlock_c::MEMORY_NONE || eResidence == OzmDataBlock_c::MEMORY_CPU) continue;
    if (pBlock->IsPinned()) {
      ++nPinned;
      nPinnedBytes += pBlock->GetAllocatedByteSize();
    } else if (eResidence == OzmDataBlock_c::MEMORY_GL_TEXTURE) {
      ++nGL;
      nGLBytes += pBlock->GetAllocatedByteSize();
    } else if (eResidence == OzmDataBlock_c::MEMORY_CUDA) {
      nCUDABytes += pBlock->GetAllocatedByteSize();
      if (nRecords < c_nScratchCapacity)
        m_aScratch[nRecords++] = {i, (uintptr_t)pBlock->GetCUDADeviceAddress()};
    }
  }
  OzmLog_c::Message(
      2, "OzmLib",
      "Defragmenting GPU memory started, found %d CUDA items (%lld bytes), %d OpenGL items (%lld "
      "bytes), %d pinned items (%lld bytes).\n",
      nRecords, (long long)nCUDABytes, nGL, (long long)nGLBytes, nPinned, (long long)nPinnedBytes);

  // Quick pass: the first run of blocks that lie back to back in address order and span the need.
  std::sort(m_aScratch, m_aScratch + nRecords,
            [](const Scratch_s &a, const Scratch_s &b) { return a.uDevice < b.uDevice; });
  int32_t iRun = 0;
  for (int32_t k = 0; k < nRecords; ++k) {
    if (k > 0) {
      const Scratch_s &rPrevious = m_aScratch[k - 1];
      const int64_t nPreviousEnd = RoundUp(
          (int64_t)rPrevious.uDevice + m_apBlocks[rPrevious.iBlock]->GetAllocatedByteSize(), m_nGranularity);
      if ((int64_t)m_aScratch[k].uDevice != nPreviousEnd) iRun = k;
    }
    const int64_t nEnd =
        RoundUp((int64_t)m_aScratch[k].uDevice + m_apBlocks[m_aScratch[k].iBlock]->GetAllocatedByteSize(),
                m_nGranularity);
    if (nEnd - (int64_t)m_aScratch[iRun].uDevice >= nNeeded) {
      int64_t nMovedBytes = 0;
      for (int32_t r = iRun; r <= k; ++r) {
        OzmDataBlock_c *pBlock = m_apBlocks[m_aScratch[r].iBlock];
        nMovedBytes += pBlock->GetAllocatedByteSize();
        pBlock->AccessCPU(false, false);
      }
      OzmLog_c::Message(
          2, "OzmLib",
          "Quick defragmentation of GPU memory finished, moved %d items (%lld bytes) to CPU memory.\n",
          k - iRun + 1, (long long)nMovedBytes);
      return true;
    }
  }

  // Full pass: every unpinned device block.
  int32_t nMoved = 0;
  int64_t nMovedBytes = 0;
  for (int32_t i = 0; i < m_nBlockCount; ++i) {
    OzmDataBlock_c *pBlock = m_apBlocks[i];
    const int32_t eResidence = pBlock->GetResidence();
    if ((eResidence == OzmDataBlock_c::MEMORY_GL_TEXTURE || eResidence == OzmDataBlock_c::MEMORY_CUDA) &&
        !pBlock->IsPinned()) {
      ++nMoved;
      nMovedBytes += pBlock->GetAllocatedByteSize();
      pBlock->AccessCPU(false, false);
    }
  }
  OzmLog_c::Message(2, "OzmLib",
                    "Full defragmentation of GPU memory finished, moved %d items (%lld bytes) to CPU memory.",
                    nMoved, (long long)nMovedBytes);
  return false;
}
