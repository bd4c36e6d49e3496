#pragma once
// The data block interfaces shared by the engine and the plug-ins: the typed buffer of one to four
// dimensions in which bricks, chunks and slices travel, and the per-processing-unit factory that makes
// them. Plug-ins call these operations only by their position in the table of virtual operations, so the
// declaration order below (overloads included) is a binary contract: append, never insert or reorder.

#include <cstdint>

#include "5_ProxyInterface/OzmCUDAPluginInterface.h"

namespace Ozm::KavraLib {

class DataBlock
{
public:
  // Element formats, numbered like the voxel formats of the volume layouts.
  enum Format : int32_t
  {
    FORMAT_1BIT = 0, // eight per byte, least significant bit first; rows start on a byte
    FORMAT_U8 = 1,
    FORMAT_U16 = 2,
    FORMAT_R32 = 3,
    FORMAT_U32 = 4,
    FORMAT_R64 = 5,
    FORMAT_U64 = 6,
  };

  // Where the samples live.
  static constexpr int32_t MEMORY_NONE = -1; // no storage yet
  static constexpr int32_t MEMORY_CPU = 0;
  static constexpr int32_t MEMORY_GL_TEXTURE = 1;
  static constexpr int32_t MEMORY_CUDA = 2;

  virtual ~DataBlock() {}
  virtual Format GetFormat() = 0;
  virtual int32_t GetComponentCount() = 0;
  virtual int32_t GetDimensionality() = 0; // 1 to 4
  // Sizes in elements; dimensions beyond the dimensionality are 1.
  virtual void GetSize(int32_t &nX, int32_t &nY, int32_t &nZ, int32_t &nW) = 0;
  virtual void GetSize(int32_t &nX, int32_t &nY, int32_t &nZ) = 0;
  virtual void GetSize(int32_t &nX, int32_t &nY) = 0;
  virtual void GetSize(int32_t &nX) = 0;
  // Padded sizes; x of a 1-bit block counts the bytes of one packed row.
  virtual void GetAllocatedSize(int32_t &nX, int32_t &nY, int32_t &nZ, int32_t &nW) = 0;
  virtual void GetAllocatedSize(int32_t &nX, int32_t &nY, int32_t &nZ) = 0;
  virtual void GetAllocatedSize(int32_t &nX, int32_t &nY) = 0;
  virtual void GetAllocatedSize(int32_t &nX) = 0;
  // Distances between neighbours in elements (bytes along y, z, w of a 1-bit block).
  virtual void GetPitch(int32_t &nX, int32_t &nY, int32_t &nZ, int32_t &nW) = 0;
  virtual void GetPitch(int32_t &nX, int32_t &nY, int32_t &nZ) = 0;
  virtual void GetPitch(int32_t &nX, int32_t &nY) = 0;
  virtual void GetPitch(int32_t &nX) = 0;

  // CPU storage for writing (the replicated margin becomes stale). The format states what the caller
  // expects; the block always answers with its own storage.
  virtual void *GetWriteBuffer(Format eFormat) = 0;
  virtual uint8_t *GetWriteBuffer1Bit() = 0;
  virtual uint8_t *GetWriteBufferU8() = 0;
  virtual uint16_t *GetWriteBufferU16() = 0;
  virtual float *GetWriteBufferR32() = 0;
  virtual uint32_t *GetWriteBufferU32() = 0;
  virtual double *GetWriteBufferR64() = 0;
  virtual uint64_t *GetWriteBufferU64() = 0;
  // Device storage for writing, ordered on the stream; valid until the unit's pin scope closes.
  virtual void *GetWriteCUDABuffer(Format eFormat, OzmCUDAStream_t pStream) = 0;
  virtual uint8_t *GetWriteCUDABuffer1Bit(OzmCUDAStream_t pStream) = 0;
  virtual uint8_t *GetWriteCUDABufferU8(OzmCUDAStream_t pStream) = 0;
  virtual uint16_t *GetWriteCUDABufferU16(OzmCUDAStream_t pStream) = 0;
  virtual float *GetWriteCUDABufferR32(OzmCUDAStream_t pStream) = 0;
  virtual uint32_t *GetWriteCUDABufferU32(OzmCUDAStream_t pStream) = 0;
  virtual double *GetWriteCUDABufferR64(OzmCUDAStream_t pStream) = 0;
  virtual uint64_t *GetWriteCUDABufferU64(OzmCUDAStream_t pStream) = 0;
  // CPU storage for reading, margin filled with copies of the edge samples.
  virtual const void *GetReadBuffer(Format eFormat) = 0;
  virtual const uint8_t *GetReadBuffer1Bit() = 0;
  virtual const uint8_t *GetReadBufferU8() = 0;
  virtual const uint16_t *GetReadBufferU16() = 0;
  virtual const float *GetReadBufferR32() = 0;
  virtual const uint32_t *GetReadBufferU32() = 0;
  virtual const double *GetReadBufferR64() = 0;
  virtual const uint64_t *GetReadBufferU64() = 0;
  virtual const void *GetReadCUDABuffer(Format eFormat, OzmCUDAStream_t pStream) = 0;
  virtual const uint8_t *GetReadCUDABuffer1Bit(OzmCUDAStream_t pStream) = 0;
  virtual const uint8_t *GetReadCUDABufferU8(OzmCUDAStream_t pStream) = 0;
  virtual const uint16_t *GetReadCUDABufferU16(OzmCUDAStream_t pStream) = 0;
  virtual const float *GetReadCUDABufferR32(OzmCUDAStream_t pStream) = 0;
  virtual const uint32_t *GetReadCUDABufferU32(OzmCUDAStream_t pStream) = 0;
  virtual const double *GetReadCUDABufferR64(OzmCUDAStream_t pStream) = 0;
  virtual const uint64_t *GetReadCUDABufferU64(OzmCUDAStream_t pStream) = 0;
  virtual void Unpin() = 0; // fatal when the block is not pinned
};

// One per processing unit; every instance acts for the processing unit of the calling thread.
class DataBlockFactory
{
public:
  virtual ~DataBlockFactory() {}
  virtual bool IsCUDAAvailable() = 0;        // CUDA is usable and the calling thread's unit owns a device
  virtual int64_t GetCUDADeviceMemory() = 0; // bytes; 0 without a device
  virtual int32_t GetCUDADeviceInfo() = 0;   // the device figure recorded at CUDA start-up; 0 without
  // New blocks of the calling thread's unit; null when the arguments describe no valid block (a format
  // outside 0 to 6, a component count other than 1, 2 or 4, a negative size, an unknown memory kind, or
  // more than 0x7fffffff bytes).
  virtual DataBlock *CreateDataBlock4D(DataBlock::Format eFormat, int32_t nComponents, int32_t nX, int32_t nY,
                                       int32_t nZ, int32_t nW) = 0;
  virtual DataBlock *CreateDataBlock3D(DataBlock::Format eFormat, int32_t nComponents, int32_t nX, int32_t nY,
                                       int32_t nZ, int32_t eMemory) = 0;
  virtual DataBlock *CreateDataBlock2D(DataBlock::Format eFormat, int32_t nComponents, int32_t nX, int32_t nY,
                                       int32_t eMemory) = 0;
  virtual DataBlock *CreateDataBlock1D(DataBlock::Format eFormat, int32_t nComponents, int32_t nX,
                                       int32_t eMemory) = 0;
  virtual void DestroyDataBlock(DataBlock *pBlock) = 0; // null: nothing
  // Device memory of the calling thread's unit; null when the unit owns no device or none is left.
  virtual void *AllocateCUDAMemory(int64_t nSize) = 0;
  virtual bool FreeCUDAMemory(void *pDevice) = 0; // false for null or without a device
};

} // namespace Ozm::KavraLib
