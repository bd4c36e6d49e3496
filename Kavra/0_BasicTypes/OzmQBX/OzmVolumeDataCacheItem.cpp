#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheItem.h"

#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayer.h"

#include <cstring>

uint64_t OzmVolumeDataHash_OfConstant(float rValue)
{
  uint32_t uBits;
  memcpy(&uBits, &rValue, sizeof(uBits));
  return c_uOzmConstantHashTag | uBits;
}

float OzmVolumeDataHash_ConstantValue(uint64_t uHash)
{
  const uint32_t uBits = (uint32_t)uHash;
  float rValue;
  memcpy(&rValue, &uBits, sizeof(rValue));
  return rValue;
}

uint64_t OzmVolumeDataChunk_GetShapeHash(const OzmVolumeDataChunk_c &rChunk)
{
  static const uint64_t c_auMultiplier[6] = {0x3ff56aef3ec6a171ull, 0xae209a93369fd368ull,
                                             0xea1c76bbb3ce3bc5ull, 0x570e3b9e70cb4b15ull,
                                             0xaf0f5afc8c4b872aull, 0x0d81f2e1a01247a1ull};
  const OzmVolumeDataLayer_c *pLayer = rChunk.GetLayer();
  int32_t anMin[6], anMax[6];
  rChunk.GetMinMax(anMin, anMax);
  const int32_t nLOD = rChunk.GetLOD();
  uint64_t h = 0x49c0168b8a3ea4eaull;
  for (int32_t i = 0, nCount = rChunk.GetDimensionality(); i < nCount && i < 6; ++i) {
    const int32_t d = rChunk.GetDimension(i);
    if (d < 0) continue;
    const int32_t nExtent = anMax[d] - anMin[d];
    const int32_t n = d == pLayer->iFullResolutionDimension
                          ? nExtent
                          : (int32_t)(((int64_t)nExtent + (1ll << nLOD) - 1) >> nLOD);
    h ^= (uint64_t)(int64_t)n * c_auMultiplier[i];
  }
  return h;
}

uint64_t OzmVolumeDataChunk_GetSaltedShapeHash(const OzmVolumeDataChunk_c &rChunk)
{
  const bool isStandard = rChunk.GetLayer()->GetKind() == eOzmVolumeDataLayerKindStandard;
  return OzmVolumeDataChunk_GetShapeHash(rChunk) ^
         (isStandard ? 0x1781352365957285ull : 0x3237509274509471ull);
}

uint64_t OzmVolumeDataChunk_GetConstantDataHash(const OzmVolumeDataChunk_c &rChunk, float rValue,
                                                int32_t eFormat)
{
  uint32_t uBits;
  memcpy(&uBits, &rValue, sizeof(uBits));
  return OzmVolumeDataChunk_GetSaltedShapeHash(rChunk) ^ ((uint64_t)uBits + c_uOzmConstantHashTag) ^
         rChunk.GetLayer()->GetFormatHashSeed(eFormat);
}
