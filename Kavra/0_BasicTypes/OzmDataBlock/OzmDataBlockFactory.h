#pragma once
// The data block factory handed to plug-ins and engine code: one instance per processing unit (inside its
// unit table), each acting for the processing unit of the calling thread. Arguments from plug-ins are
// checked: what describes no valid block, or device memory on a thread without a device, answers null or
// false instead of ending the process.

#include <cstdint>

#include "5_ProxyInterface/OzmDataBlockInterfaces.h"

class OzmDataBlockFactory_c final : public Ozm::KavraLib::DataBlockFactory
{
public:
  static OzmDataBlockFactory_c *GetInstance(int32_t nUnit); // unit 0 to 8

  bool IsCUDAAvailable() override;
  int64_t GetCUDADeviceMemory() override;
  int32_t GetCUDADeviceInfo() override;
  Ozm::KavraLib::DataBlock *CreateDataBlock4D(Ozm::KavraLib::DataBlock::Format eFormat, int32_t nComponents,
                                              int32_t nX, int32_t nY, int32_t nZ, int32_t nW) override;
  Ozm::KavraLib::DataBlock *CreateDataBlock3D(Ozm::KavraLib::DataBlock::Format eFormat, int32_t nComponents,
                                              int32_t nX, int32_t nY, int32_t nZ, int32_t eMemory) override;
  Ozm::KavraLib::DataBlock *CreateDataBlock2D(Ozm::KavraLib::DataBlock::Format eFormat, int32_t nComponents,
                                              int32_t nX, int32_t nY, int32_t eMemory) override;
  Ozm::KavraLib::DataBlock *CreateDataBlock1D(Ozm::KavraLib::DataBlock::Format eFormat, int32_t nComponents,
                                              int32_t nX, int32_t eMemory) override;
  void DestroyDataBlock(Ozm::KavraLib::DataBlock *pBlock) override;
  void *AllocateCUDAMemory(int64_t nSize) override;
  bool FreeCUDAMemory(void *pDevice) override;

  // Whether the arguments describe a block the engine can make (the factory's check).
  static bool IsValidBlock(int32_t nDimensionality, int32_t eFormat, int32_t nComponents, int32_t nX,
                           int32_t nY, int32_t nZ, int32_t nW, int32_t eMemory);
};
