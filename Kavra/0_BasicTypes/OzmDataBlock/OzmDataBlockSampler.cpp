#include "0_BasicTypes/OzmDataBlock/OzmDataBlockSampler.h"

#include "2_Misc/OzmDebug.h"

#include <algorithm>
#include <cstdint>

#define OZMDATABLOCK_SRC "0_BasicTypes\\OzmDataBlock"

using Ozm::KavraLib::DataBlock;

OzmDataBlockSampler_c::OzmDataBlockSampler_c(DataBlock *pBlock, int32_t eFilter, int32_t eWrap,
                                             bool isUseNoValueArg)
{
  Reset();
  SetDataBlock(pBlock, eFilter, eWrap, isUseNoValueArg);
}

void OzmDataBlockSampler_c::Reset()
{
  pData = nullptr;
  eFormat = -1;
  isUseNoValue = 0;
  for (int i = 0; i < 3; ++i)
    anSizes[i] = anPitches[i] = 0;
  SetSlots(OzmSamplerKernels_Guards(), 0);
}

// Each step validates only its own argument, in this order: components, wrap mode, format, filter mode.
void OzmDataBlockSampler_c::InstallKernels(int32_t nComponents, int32_t nDimensionality, int32_t eFilter,
                                           int32_t eWrap)
{
  if (nComponents != 1 && nComponents != 2 && nComponents != 4)
    OZM_ERROR(OZMDATABLOCK_SRC, "Unknown components");
  if (eWrap != WRAP_CLAMP && eWrap != WRAP_REPEAT) OZM_ERROR(OZMDATABLOCK_SRC, "Unknown texture wrap mode");
  if (eFormat < DataBlock::FORMAT_1BIT || eFormat > DataBlock::FORMAT_U32)
    OZM_ERROR(OZMDATABLOCK_SRC, "Unknown format");
  const bool isFiltered = eFormat >= DataBlock::FORMAT_U8 && eFormat <= DataBlock::FORMAT_R32;
  if (isFiltered && (eFilter < FILTER_NEAREST || eFilter > FILTER_ANGULAR))
    OZM_ERROR(OZMDATABLOCK_SRC, "Unknown texture filter mode");
  if (!isFiltered) eFilter = FILTER_NEAREST;

  SetSlots(OzmSamplerKernels_GetSet(
               OzmSamplerKernels_SetIndex(eFormat, nComponents, eFilter, eWrap, isUseNoValue != 0)),
           nDimensionality);
}

// The set's kernel in the slot of the dimensionality, guards in the others (all six for another one).
void OzmDataBlockSampler_c::SetSlots(const OzmSamplerKernelSet_s &rSet, int32_t nDimensionality)
{
  const OzmSamplerKernelSet_s &rGuards = OzmSamplerKernels_Guards();
  Texture1D = nDimensionality == 1 ? rSet.Texture1D : rGuards.Texture1D;
  Texture2D = nDimensionality == 2 ? rSet.Texture2D : rGuards.Texture2D;
  Texture3D = nDimensionality == 3 ? rSet.Texture3D : rGuards.Texture3D;
  Texture1DInt = nDimensionality == 1 ? rSet.Texture1DInt : rGuards.Texture1DInt;
  Texture2DInt = nDimensionality == 2 ? rSet.Texture2DInt : rGuards.Texture2DInt;
  Texture3DInt = nDimensionality == 3 ? rSet.Texture3DInt : rGuards.Texture3DInt;
}

void OzmDataBlockSampler_c::SetDataBlock(DataBlock *pBlock, int32_t eFilter, int32_t eWrap,
                                         bool isUseNoValueArg)
{
  const int32_t nDimensionality = pBlock->GetDimensionality();
  const int32_t nComponents = pBlock->GetComponentCount();
  isUseNoValue = isUseNoValueArg ? 1 : 0;
  eFormat = pBlock->GetFormat();
  InstallKernels(nComponents, nDimensionality, eFilter, eWrap);
  pBlock->GetAllocatedSize(anSizes[0], anSizes[1], anSizes[2]);
  pBlock->GetPitch(anPitches[0], anPitches[1], anPitches[2]);
  if (eFormat == DataBlock::FORMAT_1BIT) {
    // Bytes to elements. Beyond 2^31 - 1 elements the count saturates: the kernels then see less of the
    // block, never more.
    const int64_t nPerByte = 8 / nComponents;
    for (int32_t *p : {&anSizes[0], &anPitches[1], &anPitches[2]})
      *p = (int32_t)std::min<int64_t>(*p * nPerByte, INT32_MAX);
  }
  pData = pBlock->GetReadBuffer(pBlock->GetFormat());
}

void OzmDataBlockSampler_c::SetMemory(const void *pDataArg, int32_t eFormatArg, int32_t nComponents,
                                      int32_t nDimensionality, const int32_t *pSizes, const int32_t *pPitches,
                                      int32_t eFilter, int32_t eWrap, bool isUseNoValueArg)
{
  isUseNoValue = isUseNoValueArg ? 1 : 0;
  eFormat = eFormatArg;
  InstallKernels(nComponents, nDimensionality, eFilter, eWrap);
  SetBuffer(pDataArg, pSizes, pPitches);
}

void OzmDataBlockSampler_c::SelectKernels(int32_t eFormatArg, int32_t nComponents, int32_t nDimensionality,
                                          int32_t eFilter, int32_t eWrap, bool isUseNoValueArg)
{
  isUseNoValue = isUseNoValueArg ? 1 : 0;
  eFormat = eFormatArg;
  InstallKernels(nComponents, nDimensionality, eFilter, eWrap);
}

void OzmDataBlockSampler_c::SetBuffer(const void *pDataArg, const int32_t *pSizes, const int32_t *pPitches)
{
  for (int i = 0; i < 3; ++i) {
    anSizes[i] = pSizes[i];
    anPitches[i] = pPitches[i];
  }
  pData = pDataArg;
}

void OzmDataBlockSampler_c::CopyBuffer(const OzmDataBlockSampler_c &rOther)
{
  SetBuffer(rOther.pData, rOther.anSizes, rOther.anPitches);
}

void OzmDataBlockSampler_c::GetSizes(int32_t *pX, int32_t *pY, int32_t *pZ) const
{
  if (pX) *pX = anSizes[0];
  if (pY) *pY = anSizes[1];
  if (pZ) *pZ = anSizes[2];
}

float OzmDataBlockSampler_c::ToValue(float a, const float *pValueRange, float rNoValue, uint8_t isFlag,
                                     uint8_t *pIsNoValue) const
{
  if (pIsNoValue) *pIsNoValue = isFlag;
  if (isUseNoValue) {
    if (isFlag) return rNoValue;
    if (eFormat == DataBlock::FORMAT_U8)
      a = a * (255.0f / 254.0f);
    else if (eFormat == DataBlock::FORMAT_U16)
      a = a * (65535.0f / 65534.0f);
  }
  if (eFormat == DataBlock::FORMAT_R32 || eFormat == DataBlock::FORMAT_1BIT) return a;
  return (pValueRange[1] - pValueRange[0]) * a + pValueRange[0];
}

float OzmDataBlockSampler_c::Sample2D(const float *pValueRange, float rNoValue, uint8_t *pIsNoValue, float u,
                                      float v) const
{
  float aResult[4];
  uint8_t isFlag = 0;
  Texture2D(pData, anSizes, anPitches, aResult, u, v, pValueRange, rNoValue, &isFlag);
  return ToValue(aResult[0], pValueRange, rNoValue, isFlag, pIsNoValue);
}

float OzmDataBlockSampler_c::Sample3D(const float *pValueRange, float rNoValue, uint8_t *pIsNoValue, float u,
                                      float v, float w) const
{
  float aResult[4];
  uint8_t isFlag = 0;
  Texture3D(pData, anSizes, anPitches, aResult, u, v, w, pValueRange, rNoValue, &isFlag);
  return ToValue(aResult[0], pValueRange, rNoValue, isFlag, pIsNoValue);
}

uint32_t OzmDataBlockSampler_c::Sample2DInt(uint32_t uNoValue, uint8_t *pIsNoValue, float u, float v) const
{
  uint32_t aResult[4];
  Texture2DInt(pData, anSizes, anPitches, aResult, u, v, uNoValue, pIsNoValue);
  return aResult[0];
}

uint32_t OzmDataBlockSampler_c::Sample3DInt(uint32_t uNoValue, uint8_t *pIsNoValue, float u, float v,
                                            float w) const
{
  uint32_t aResult[4];
  Texture3DInt(pData, anSizes, anPitches, aResult, u, v, w, uNoValue, pIsNoValue);
  return aResult[0];
}
