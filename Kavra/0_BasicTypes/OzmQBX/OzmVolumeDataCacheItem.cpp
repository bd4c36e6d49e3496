#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheItem.h"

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
