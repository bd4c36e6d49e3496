#pragma once
// CPU reads of a data block with texture-like filtering. A sampler is a small plain record: the samples
// (not owned), their format, extent and pitches, the NoValue switch, and six kernel slots chosen once at
// set-up from format, components, dimensionality, filter mode, wrap mode and NoValue use
// (OzmDataBlockSamplerKernels.h). A read is one indirect call. Slots that do not fit the block hold
// failure kernels that end the process with the slot's message, so a read of the wrong dimensionality or
// result kind, or of a reset sampler, is reported.
//
// Sizes are the block's allocated sizes (coordinates run over the margin too), in elements; a 1-bit
// block's x size and pitches are converted from bytes to elements of components bits (x 8 / components).
// The data pointer stays valid while the block stays resident in CPU memory and is not destroyed. Reads
// only read the record: a set-up sampler may be read from several threads at once.

#include <cstdint>

#include "0_BasicTypes/OzmDataBlock/OzmDataBlockSamplerKernels.h"
#include "5_ProxyInterface/OzmDataBlockInterfaces.h"

class OzmDataBlockSampler_c
{
public:
  OzmDataBlockSampler_c() { Reset(); }
  OzmDataBlockSampler_c(Ozm::KavraLib::DataBlock *pBlock, int32_t eFilter, int32_t eWrap, bool isUseNoValue);

  void Reset(); // no data, format -1, every slot its failure kernel
  // Selects the kernels for the block, takes its allocated sizes and pitches and its CPU read buffer
  // (which brings the block to CPU memory and replicates its edges).
  void SetDataBlock(Ozm::KavraLib::DataBlock *pBlock, int32_t eFilter, int32_t eWrap, bool isUseNoValue);
  // A buffer the caller describes (sizes and pitches in elements).
  void SetMemory(const void *pDataArg, int32_t eFormatArg, int32_t nComponents, int32_t nDimensionality,
                 const int32_t *pSizes, const int32_t *pPitches, int32_t eFilter, int32_t eWrap,
                 bool isUseNoValue);
  // Kernels only; then SetBuffer points the record at one buffer after another.
  void SelectKernels(int32_t eFormatArg, int32_t nComponents, int32_t nDimensionality, int32_t eFilter,
                     int32_t eWrap, bool isUseNoValue);
  void SetBuffer(const void *pDataArg, const int32_t *pSizes, const int32_t *pPitches);
  void CopyBuffer(const OzmDataBlockSampler_c &rOther); // data, sizes and pitches
  void GetSizes(int32_t *pX, int32_t *pY, int32_t *pZ) const;

  // One value of the channel: the first channel, stretched by 255/254 (65535/65534) with NoValue in use,
  // mapped onto the value range for U8 and U16 (minimum + (maximum - minimum) x value); R32 and 1-bit as
  // read. A NoValue texel gives rNoValue. pIsNoValue (may be null) receives the kernel's flag.
  float Sample2D(const float *pValueRange, float rNoValue, uint8_t *pIsNoValue, float u, float v) const;
  float Sample3D(const float *pValueRange, float rNoValue, uint8_t *pIsNoValue, float u, float v,
                 float w) const;
  // U32 channels: the first channel of the Int slots.
  uint32_t Sample2DInt(uint32_t uNoValue, uint8_t *pIsNoValue, float u, float v) const;
  uint32_t Sample3DInt(uint32_t uNoValue, uint8_t *pIsNoValue, float u, float v, float w) const;

  const void *pData;
  int32_t eFormat;      // Ozm::KavraLib::DataBlock::Format; -1 when reset
  uint8_t isUseNoValue; // any non-zero value counts as set
  int32_t anSizes[3];
  int32_t anPitches[3];
  OzmTexture1D_t Texture1D;
  OzmTexture2D_t Texture2D;
  OzmTexture3D_t Texture3D;
  OzmTexture1DInt_t Texture1DInt;
  OzmTexture2DInt_t Texture2DInt;
  OzmTexture3DInt_t Texture3DInt;

private:
  void SetSlots(const OzmSamplerKernelSet_s &rSet, int32_t nDimensionality);
  void InstallKernels(int32_t nComponents, int32_t nDimensionality, int32_t eFilter, int32_t eWrap);
  float ToValue(float a, const float *pValueRange, float rNoValue, uint8_t isFlag, uint8_t *pIsNoValue) const;
};
