#pragma once
// The per-brick context of the wavelet brick codec: geometry and transform extents of one brick, the
// plan of transform levels, the work buffers of the calling thread's processing unit and the position in
// the compressed stream. The compressor and the decompressor keep one on their stack per call; it owns
// nothing (block and stream are the caller's, the work buffers the unit's) and needs no teardown.
//
// The work buffers of a unit persist from call to call and grow when a brick needs more; they are not
// locked, so at most one codec call runs per unit. Threads without a unit each have their own set.

#include "9_Graphics/OzmWavelet.h"

#include <cstdint>

class OzmDataBlock_c;

class OzmWaveletBrickContext_c
{
public:
  static constexpr int64_t c_nFirstListBytes = 0x8C0000;  // entries of 20 bytes
  static constexpr int64_t c_nSecondListBytes = 0x540000; // entries of three int32
  static constexpr int32_t c_nCodeBufferExtraWords = 8192;

  // Extents, level plan and work buffers of one brick. Version 666 streams transform min(allocated,
  // R(size + 1)) samples per axis (R: next power of two below 32, else 5 to 8 times a power of two), the
  // later versions the sizes. The samples, the device buffers and the maps' contents are left as they are.
  void Init(int32_t eHardwareFormat, void *pStream, OzmDataBlock_c *pBlock, int32_t nSizeX, int32_t nSizeY,
            int32_t nSizeZ, int32_t nAllocatedX, int32_t nAllocatedY, int32_t nAllocatedZ,
            int32_t nDimensionality, int32_t nUnit, int32_t iStream, int32_t nFormatVersion);
  // Writes the no-value into every sample of the extents whose mask bit is set: rows of (extent x + 31) / 32
  // words, y fastest, then z, least significant bit first. The value is stored bit for bit.
  void ApplyNoValueMask(const uint32_t *pMask, float rValue);
  // Sets both maximum maps to +0 over the level-1 grid, in a parallel region of up to four threads.
  void ClearMaximumMaps();

  int32_t eHardwareFormat = 0; // 0 CPU, 1 the unit's CUDA device
  void *pFirstList = nullptr;
  OzmDataBlock_c *pBlock = nullptr;
  const void *pNoValueSection = nullptr;
  int32_t aanLevelGrid[c_nOzmWaveletMaxLevels + 1][3] = {};
  int32_t anLevelSplit[c_nOzmWaveletMaxLevels] = {};
  int32_t nLevels = 0;
  int32_t nFormatVersion = 0;
  int32_t nUnit = 0;
  int32_t iStream = -1;
  int32_t nDimensionality = 1;
  int32_t anSize[3] = {};
  int32_t anExtent[3] = {};
  int32_t anAllocated[3] = {};
  int32_t nSlicePitch = 0;
  int32_t anLevel1Grid[3] = {};
  int32_t nFirstListCount = 0;
  float *prMaximumMapA = nullptr;
  float *prMaximumMapB = nullptr;
  uint32_t *puCodeBuffer = nullptr;
  void *pSecondList = nullptr;
  int32_t nSecondListCount = 0;
  float *prSamples = nullptr;
  void *apDeviceBuffers[3] = {};
  uint8_t *pStreamStart = nullptr;
  uint8_t *pStreamCursor = nullptr;
};

// The work buffers of a unit (0 to 8; 8: the calling thread's own), grown to the call's sizes when it needs
// more (new contents are not cleared).
void OzmWavelet_GetUnitWorkBuffers(int32_t nUnit, int32_t nAllocatedX, int32_t nAllocatedY,
                                   int32_t nAllocatedZ, int32_t nGridX, int32_t nGridY, int32_t nGridZ,
                                   void *&rpFirstList, void *&rpSecondList, uint32_t *&rpCodeBuffer,
                                   float *&rprMapA, float *&rprMapB);
// Frees the work buffers of units 0 to 7 and of the calling thread (engine module stop).
void OzmWavelet_ReleaseCaches();
