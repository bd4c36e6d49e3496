#include "0_BasicTypes/OzmQBX/OzmVoxelConvertFill.h"

#include "0_BasicTypes/OzmDataBlock/OzmSampleCast.h"
#include "2_Misc/OzmMem.h"

#include <cstring>

namespace {

// The code of a value. With NoValue the top code is reserved: values above the range stop one below it
// (as the converters clamp), so that no value turns into a NoValue.
uint32_t CodeOf(float rValue, const float *pValueRange, bool isUseNoValue, float rNoValue, float rSteps)
{
  if (isUseNoValue && rValue == rNoValue) return (uint32_t)rSteps + 1;
  const float g = isUseNoValue ? rSteps : rSteps + 1.0f;
  const float rScale = g / (pValueRange[1] - pValueRange[0]);
  const float v = rValue * rScale + (0.5f - pValueRange[0] * rScale);
  if (!(v > 0.0f)) return 0; // below the range, and NaN
  if (v > g) return (uint32_t)g;
  return (uint32_t)v;
}

} // namespace

void OzmVoxelConvert_FillU8(uint8_t *pDestination, int64_t nCount, float rValue, const float *pValueRange,
                            bool isUseNoValue, float rNoValue)
{
  OzmMem_Set(pDestination, (int)CodeOf(rValue, pValueRange, isUseNoValue, rNoValue, 254.0f), nCount);
}

void OzmVoxelConvert_FillU16(uint16_t *pDestination, int64_t nCount, float rValue, const float *pValueRange,
                             bool isUseNoValue, float rNoValue)
{
  OzmMem_Fill16(pDestination, (uint16_t)CodeOf(rValue, pValueRange, isUseNoValue, rNoValue, 65534.0f),
                nCount);
}

// The value formats store the value whether or not it is the NoValue: the two are the same number.
void OzmVoxelConvert_FillU32(uint32_t *pDestination, int64_t nCount, float rValue, const float *, bool, float)
{
  OzmMem_Fill32(pDestination, OzmSampleCast_TruncWrap<uint32_t>(rValue), nCount);
}

void OzmVoxelConvert_FillR32(float *pDestination, int64_t nCount, float rValue, const float *, bool, float)
{
  uint32_t u;
  memcpy(&u, &rValue, 4);
  OzmMem_Fill32(pDestination, u, nCount);
}

void OzmVoxelConvert_FillR64(double *pDestination, int64_t nCount, float rValue, const float *, bool, float)
{
  for (int64_t i = 0; i < nCount; ++i)
    pDestination[i] = rValue;
}

void OzmVoxelConvert_FillU64(uint64_t *pDestination, int64_t nCount, float rValue, const float *, bool, float)
{
  const uint64_t u = OzmSampleCast_TruncToU64(rValue);
  for (int64_t i = 0; i < nCount; ++i)
    pDestination[i] = u;
}
