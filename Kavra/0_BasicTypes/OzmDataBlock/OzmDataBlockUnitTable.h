#pragma once
// One table per processing unit (0 to 7, and 8 for threads without a unit): the unit's live data blocks,
// its pin scope and pinned list (newest first), its data block factory and the state of GPU memory
// defragmentation. The tables are static records: entering, removing and pinning blocks allocates
// nothing. The table holds at most c_nCapacity blocks; one more is a fatal error.
//
// Nothing is locked: a table is used by the threads working for its unit, one at a time.

#include <cstdint>

#include "0_BasicTypes/OzmDataBlock/OzmDataBlockFactory.h"
#include "2_Misc/OzmCUDABufferRecycler.h"

class OzmDataBlock_c;

class OzmDataBlockUnitTable
{
public:
  static constexpr int32_t c_nUnitCount = 9;
  static constexpr int32_t c_nCapacity = 300000;
  static constexpr int32_t c_nScratchCapacity = 100000; // device blocks that take part in the quick pass

  static OzmDataBlockUnitTable &Get(int32_t nUnit); // 0 to 8
  static OzmDataBlockUnitTable &Current();          // the calling thread's unit

  OzmDataBlockUnitTable();
  OzmDataBlockUnitTable(const OzmDataBlockUnitTable &) = delete;
  OzmDataBlockUnitTable &operator=(const OzmDataBlockUnitTable &) = delete;

  void Enter(OzmDataBlock_c *pBlock);
  void Remove(OzmDataBlock_c *pBlock); // the last entry takes its place

  // Device memory for the calling thread's unit: a recycled buffer of that size or new memory; when none
  // is left, device blocks of this table move to CPU memory and the allocation is retried. The result's
  // address is null when even that fails.
  OzmCUDABuffer AllocateCUDAMemory(int64_t nSize);
  // Moves the first address-ordered run of unpinned device blocks that spans nNeeded bytes to CPU memory
  // and answers true; without such a run moves every unpinned device block and answers false.
  bool DefragmentGPUMemory(int64_t nNeeded);

  void PushPinScope() { ++m_nPinDepth; }
  void PopPinScope();
  void LinkPinned(OzmDataBlock_c *pBlock);
  void UnlinkPinned(OzmDataBlock_c *pBlock);

  int32_t GetUnit() const { return (int32_t)(this - &Get(0)); }
  int32_t GetPinDepth() const { return m_nPinDepth; }
  int32_t GetBlockCount() const { return m_nBlockCount; }
  OzmDataBlock_c *GetBlock(int32_t i) const { return m_apBlocks[i]; }
  OzmDataBlock_c *GetPinnedHead() const { return m_pPinnedHead; }
  int64_t GetGranularity() const { return m_nGranularity; }
  OzmDataBlockFactory_c &GetFactory() { return m_oFactory; }

private:
  struct Scratch_s
  {
    int32_t iBlock;
    uintptr_t uDevice;
  };

  int32_t m_nPinDepth = 0;
  OzmDataBlock_c *m_pPinnedHead = nullptr;
  OzmDataBlock_c *m_pPinnedTail = nullptr;
  OzmDataBlock_c *m_apBlocks[c_nCapacity];
  Scratch_s m_aScratch[c_nScratchCapacity];
  int32_t m_nBlockCount = 0;
  int64_t m_nGranularity = 0; // taken from the first device at the first defragmentation
  OzmDataBlockFactory_c m_oFactory;
};
