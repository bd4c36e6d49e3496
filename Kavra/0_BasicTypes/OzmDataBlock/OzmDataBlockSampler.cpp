#include "0_BasicTypes/OzmDataBlock/OzmDataBlockSampler.h"

#include "2_Misc/OzmDebug.h"

#define OZMDATABLOCK_SRC "0_BasicTypes\\OzmDataBlock"

using Ozm::KavraLib::DataBlock;

namespace {

void Fail1D(const void *, const int32_t *, const int32_t *, float *, float, const float *, float, uint8_t *)
{
  OZM_ERROR(OZMDATABLOCK_SRC, "Calling Texture1D on a datablock with dimensionality != 1");
}

void Fail2D(const void *, const int32_t *, const int32_t *, float *, float, float, const float *, float,
            uint8_t *)
{
  OZM_ERROR(OZMDATABLOCK_SRC, "Calling Texture2D on a datablock with dimensionality != 2");
}

void Fail3D(const void *, const int32_t *, const int32_t *, float *, float, float, float, const float *,
            float, uint8_t *)
{
  OZM_ERROR(OZMDATABLOCK_SRC, "Calling Texture3D on a datablock with dimensionality != 3");
}

void Fail1DInt(const void *, const int32_t *, const int32_t *, uint32_t *, float, uint32_t, uint8_t *)
{
  OZM_ERROR(OZMDATABLOCK_SRC, "Calling Texture1DInt on a datablock with dimensionality != 1");
}

void Fail2DInt(const void *, const int32_t *, const int32_t *, uint32_t *, float, float, uint32_t, uint8_t *)
{
  OZM_ERROR(OZMDATABLOCK_SRC, "Calling Texture2DInt on a datablock with dimensionality != 2");
}

void Fail3DInt(const void *, const int32_t *, const int32_t *, uint32_t *, float, float, float, uint32_t,
               uint8_t *)
{
  OZM_ERROR(OZMDATABLOCK_SRC, "Calling Texture3DInt on a datablock with dimensionality != 3");
}

} // namespace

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
  Texture1D = &Fail1D;
  Texture2D = &Fail2D;
  Texture3D = &Fail3D;
  Texture1DInt = &Fail1DInt;
  Texture2DInt = &Fail2DInt;
  Texture3DInt = &Fail3DInt;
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

  const bool isNoValue = isUseNoValue != 0;
  Texture1D = &Fail1D;
  Texture2D = &Fail2D;
  Texture3D = &Fail3D;
  Texture1DInt = &Fail1DInt;
  Texture2DInt = &Fail2DInt;
  Texture3DInt = &Fail3DInt;
  if (eFormat == DataBlock::FORMAT_U32) {
    if (nDimensionality == 1) Texture1DInt = OzmSamplerKernels_Get1DInt(nComponents, eWrap, isNoValue);
    if (nDimensionality == 2) Texture2DInt = OzmSamplerKernels_Get2DInt(nComponents, eWrap, isNoValue);
    if (nDimensionality == 3) Texture3DInt = OzmSamplerKernels_Get3DInt(nComponents, eWrap, isNoValue);
  } else {
    if (nDimensionality == 1)
      Texture1D = OzmSamplerKernels_Get1D(eFormat, nComponents, eFilter, eWrap, isNoValue);
    if (nDimensionality == 2)
      Texture2D = OzmSamplerKernels_Get2D(eFormat, nComponents, eFilter, eWrap, isNoValue);
    if (nDimensionality == 3)
      Texture3D = OzmSamplerKernels_Get3D(eFormat, nComponents, eFilter, eWrap, isNoValue);
  }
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
    const int32_t nPerByte = 8 / nComponents;
    anSizes[0] *= nPerByte;
    anPitches[1] *= nPerByte;
    anPitches[2] *= nPerByte;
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
