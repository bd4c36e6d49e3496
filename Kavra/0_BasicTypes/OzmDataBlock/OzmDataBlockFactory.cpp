#include "0_BasicTypes/OzmDataBlock/OzmDataBlockFactory.h"

#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlockUnitTable.h"
#include "2_Misc/OzmProcessing.h"

using Ozm::KavraLib::DataBlock;

OzmDataBlockFactory_c *OzmDataBlockFactory_c::GetInstance(int32_t nUnit)
{
  return &OzmDataBlockUnitTable::Get(nUnit).GetFactory();
}

bool OzmDataBlockFactory_c::IsCUDAAvailable()
{
  return OzmProcessing_c::IsCUDAAvailable() &&
         OzmProcessing_c::GetCUDADeviceIndex(OzmProcessing_c::GetCurrentProcessingUnit()) >= 0;
}

int64_t OzmDataBlockFactory_c::GetCUDADeviceMemory()
{
  return IsCUDAAvailable() ? OzmProcessing_c::GetCUDAMemory(OzmProcessing_c::GetCurrentProcessingUnit()) : 0;
}

int32_t OzmDataBlockFactory_c::GetCUDADeviceInfo()
{
  return IsCUDAAvailable() ? OzmProcessing_c::GetCUDACores(OzmProcessing_c::GetCurrentProcessingUnit()) : 0;
}

bool OzmDataBlockFactory_c::IsValidBlock(int32_t nDimensionality, int32_t eFormat, int32_t nComponents,
                                         int32_t nX, int32_t nY, int32_t nZ, int32_t nW, int32_t eMemory)
{
  if (eFormat < DataBlock::FORMAT_1BIT || eFormat > DataBlock::FORMAT_U64) return false;
  if (nComponents != 1 && nComponents != 2 && nComponents != 4) return false;
  if (nX < 0 || nY < 0 || nZ < 0 || nW < 0) return false;
  if (eMemory != DataBlock::MEMORY_CPU && eMemory != DataBlock::MEMORY_GL_TEXTURE &&
      eMemory != DataBlock::MEMORY_CUDA)
    return false;
  // The allocated area as the block will compute it.
  const int64_t anSize[4] = {nX, nY, nZ, nW};
  int64_t nBytes = OzmDataBlock_c::GetElementSizeOf((DataBlock::Format)eFormat, nComponents);
  for (int i = 0; i < 4; ++i) {
    int64_t n = i == 0 && eFormat == DataBlock::FORMAT_1BIT ? ((int64_t)nComponents * nX + 7) / 8 : anSize[i];
    if (eMemory == DataBlock::MEMORY_GL_TEXTURE && i < 3 && i < nDimensionality) {
      int64_t p = 4;
      while (p < n)
        p <<= 1;
      n = p;
    }
    nBytes *= n > 0 ? n : 1;
    if (nBytes > OzmDataBlock_c::c_nMaxAllocatedByteSize) return false;
  }
  return true;
}

DataBlock *OzmDataBlockFactory_c::CreateDataBlock4D(DataBlock::Format eFormat, int32_t nComponents,
                                                    int32_t nX, int32_t nY, int32_t nZ, int32_t nW)
{
  if (!IsValidBlock(4, eFormat, nComponents, nX, nY, nZ, nW, DataBlock::MEMORY_CPU)) return nullptr;
  return OzmDataBlock_c::Create4D(eFormat, nComponents, nX, nY, nZ, nW).release();
}

DataBlock *OzmDataBlockFactory_c::CreateDataBlock3D(DataBlock::Format eFormat, int32_t nComponents,
                                                    int32_t nX, int32_t nY, int32_t nZ, int32_t eMemory)
{
  if (!IsValidBlock(3, eFormat, nComponents, nX, nY, nZ, 1, eMemory)) return nullptr;
  return OzmDataBlock_c::Create3D(eFormat, nComponents, nX, nY, nZ, eMemory).release();
}

DataBlock *OzmDataBlockFactory_c::CreateDataBlock2D(DataBlock::Format eFormat, int32_t nComponents,
                                                    int32_t nX, int32_t nY, int32_t eMemory)
{
  if (!IsValidBlock(2, eFormat, nComponents, nX, nY, 1, 1, eMemory)) return nullptr;
  return OzmDataBlock_c::Create2D(eFormat, nComponents, nX, nY, eMemory).release();
}

DataBlock *OzmDataBlockFactory_c::CreateDataBlock1D(DataBlock::Format eFormat, int32_t nComponents,
                                                    int32_t nX, int32_t eMemory)
{
  if (!IsValidBlock(1, eFormat, nComponents, nX, 1, 1, 1, eMemory)) return nullptr;
  return OzmDataBlock_c::Create1D(eFormat, nComponents, nX, eMemory).release();
}

void OzmDataBlockFactory_c::DestroyDataBlock(DataBlock *pBlock)
{
  delete pBlock; // null: nothing
}

void *OzmDataBlockFactory_c::AllocateCUDAMemory(int64_t nSize)
{
  if (nSize <= 0 || !IsCUDAAvailable()) return nullptr;
  OzmCUDABuffer oBuffer = OzmDataBlockUnitTable::Current().AllocateCUDAMemory(nSize);
  oBuffer.WaitForUse(nullptr); // the caller gets the address only: later work waits for the last use
  return oBuffer.pDevice;
}

bool OzmDataBlockFactory_c::FreeCUDAMemory(void *pDevice)
{
  const int32_t nUnit = OzmProcessing_c::GetCurrentProcessingUnit();
  if (!pDevice || nUnit >= OzmProcessing_c::c_nUnitCount || nUnit >= OzmProcessing_c::GetCUDAUnitCount())
    return false;
  OzmProcessing_c::FreeCUDAMemory(pDevice);
  return true;
}
