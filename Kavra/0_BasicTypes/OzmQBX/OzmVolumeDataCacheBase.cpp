#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheBase.h"

#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheItem.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"

#include <cstring>

uint64_t OzmVolumeDataCache_GetCompressionHash(int32_t eMethod, float rTolerance)
{
  uint64_t h = ((uint64_t)(int64_t)eMethod ^ 0x2983847230512409ull) * 0x4358235316587203ull;
  if (eMethod == 1) {
    uint32_t uBits;
    memcpy(&uBits, &rTolerance, sizeof(uBits));
    h ^= ((uint64_t)uBits ^ 0x1938450183512485ull) * 0x6081385334150977ull;
  }
  return h;
}

uint64_t OzmVolumeDataCache_GetCompressionHash(const OzmVolumeDataChunk_c &rChunk)
{
  const OzmVolumeDataLayer_c *pLayer = rChunk.GetLayer();
  if (!pLayer) return OzmVolumeDataCache_GetCompressionHash(0, 0.0f);
  return OzmVolumeDataCache_GetCompressionHash((int32_t)pLayer->GetCompressionMethod(),
                                               pLayer->GetCompressionTolerance());
}

uint64_t OzmVolumeDataCache_DrawUniqueKey()
{
  for (;;) {
    const uint64_t u = OzmVolumeDataLayout_GetUniqueHash();
    if (u != 0 && !OzmVolumeDataHash_IsConstant(u)) return u;
  }
}
