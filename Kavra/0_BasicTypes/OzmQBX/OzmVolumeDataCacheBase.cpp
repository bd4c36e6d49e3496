#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheBase.h"

#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheItem.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayer.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "3_Collections/OzmBLOB.h"

#include <cstring>
#include <mutex>

namespace {

std::mutex g_oLimitsMutex;            // "OzmVolumeDataCache_SetLimits"
OzmVolumeDataCacheLimits_s g_oLimits; // guarded by g_oLimitsMutex

} // namespace

void OzmVolumeDataCache_SetLimits(const OzmVolumeDataCacheLimits_s &rLimits)
{
  std::lock_guard<std::mutex> oLock(g_oLimitsMutex);
  g_oLimits = rLimits;
}

OzmVolumeDataCacheLimits_s OzmVolumeDataCache_GetLimits()
{
  std::lock_guard<std::mutex> oLock(g_oLimitsMutex);
  return g_oLimits;
}

OzmVolumeDataCacheTrim_s OzmVolumeDataCache_GetTrim(const OzmVolumeDataCacheLimits_s &r, int32_t nCache)
{
  OzmVolumeDataCacheTrim_s o;
  if (nCache >= 0 && nCache < 8) {
    o.nLimitA = r.nProcessingGPUCacheMax;
    o.nLimitB = r.nProcessingCPUCacheMax;
    o.nLinger = r.isLeaveUnmanagedDataAround ? 10000 : 0;
  } else if (nCache == 8) {
    o.nLimitA = r.nRSTRenderingGPUCacheMax;
  } else {
    o.nLimitA = r.nCompressedVolumeDataCPUCacheMax;
    o.nLinger = 10000;
  }
  return o;
}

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

bool OzmCacheData_MoveToCPUMemory(OzmDataBlock_c *pBlock)
{
  if (!pBlock) return false;
  // A block without storage has no contents to bring over.
  if (pBlock->GetResidence() != Ozm::KavraLib::DataBlock::MEMORY_NONE)
    pBlock->MoveTo(Ozm::KavraLib::DataBlock::MEMORY_CPU);
  return true;
}

void OzmVolumeDataCache_FixupBorder(OzmDataBlock_c *pBlock, const OzmVolumeDataLayer_c *pLayer,
                                    const int32_t anMin[6], const int32_t anMax[6], int32_t nLOD)
{
  const int32_t eBorder = pLayer->isBorder;
  if (eBorder == 0) return;
  const int32_t *o = pLayer->anVoxelOffset, *s = pLayer->anDimensionSize;
  bool isInside = true;
  for (int32_t i = 0; i < 6; ++i)
    isInside = isInside && anMin[i] - o[i] >= 0 && anMax[i] - o[i] <= s[i];
  if (isInside) return;
  // Region start and volume size at the chunk's LOD; the never-decimated dimension keeps full resolution.
  int32_t anRegionStart[6], anVolumeSize[6];
  for (int32_t j = 0; j < 6; ++j) {
    const int32_t bb = pLayer->anBorderBefore[j];
    if (j == pLayer->iFullResolutionDimension) {
      anRegionStart[j] = anMin[j] - o[j];
      anVolumeSize[j] = s[j];
      continue;
    }
    const int32_t e = OzmDimensionGroup_ContainsDimension(pLayer->eDimensionGroup, j) ? 1 << nLOD : 1;
    anRegionStart[j] = ((anMin[j] - o[j] + bb) >> nLOD) - bb / e;
    anVolumeSize[j] = (int32_t)(((int64_t)s[j] + (1ll << nLOD) - 1) >> nLOD);
  }
  int32_t anMap[4];
  for (int32_t i = 0; i < 4; ++i)
    anMap[i] = OzmDimensionGroup_GetDimension(pLayer->eChunkDimensionGroup, i);
  const int32_t eMode = eBorder == 2 ? 2 : eBorder == 3 ? 0 : 1;
  OzmDataBlock_c::cudaFixupBorder(pBlock, eMode, anRegionStart, anVolumeSize, anMap);
}

uint64_t OzmVolumeDataCache_DrawUniqueKey()
{
  for (;;) {
    const uint64_t u = OzmVolumeDataLayout_GetUniqueHash();
    if (u != 0 && !OzmVolumeDataHash_IsConstant(u)) return u;
  }
}

int64_t OzmCacheData_ByteSize(OzmBLOB_c *pBLOB)
{
  return pBLOB->GetSize();
}
