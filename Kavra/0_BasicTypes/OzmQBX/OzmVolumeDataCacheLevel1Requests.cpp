#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheLevel1.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayer.h"
#include "2_OzmVFS/OzmMutex.h"

#include <algorithm>

int32_t OzmVolumeDataLevel1Cache_c::GetChunkDataSize(const OzmVolumeDataChunk_c &rChunk,
                                                     int32_t eFormat) const
{
  const OzmVolumeDataLayer_c *pLayer = rChunk.GetLayer();
  if (!pLayer || pLayer->GetKind() == eOzmVolumeDataLayerKindExtraLOD) return 0;
  if (eFormat < 0) eFormat = (int32_t)pLayer->GetFormat();
  int64_t nBytes = OzmDataBlock_c::GetElementSizeOf((Ozm::KavraLib::DataBlock::Format)eFormat,
                                                    pLayer->GetComponentCount());
  int32_t anMin[6], anMax[6];
  rChunk.GetMinMax(anMin, anMax);
  const int32_t nLOD = rChunk.GetLOD();
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t d = OzmDimensionGroup_GetDimension(pLayer->eChunkDimensionGroup, k);
    if (d < 0 || d > 5) continue;
    int64_t e = anMax[d] - anMin[d];
    if (d != pLayer->iFullResolutionDimension) e = (e - 1 + (1ll << nLOD)) >> nLOD;
    if (k == 0 && eFormat == 0) e = (e + 7) / 8;
    if (pLayer->GetKind() == eOzmVolumeDataLayerKindStandard) {
      int64_t p = 4;
      while (p < e)
        p *= 2;
      e = p;
    }
    nBytes *= e;
  }
  return (int32_t)nBytes;
}

bool OzmVolumeDataLevel1Cache_c::GetChunkDataHash(const OzmVolumeDataChunk_c &rChunk, uint64_t *pHash)
{
  OzmScopedLock oLock(_cCacheItemMutex, __FILE__, __LINE__);
  OzmLevel1CacheItem_c *p = FindItem(rChunk, false);
  if (!p || (p->eState != eOzmLevel1Changed && p->eState != eOzmLevel1Clean)) return false;
  *pHash = p->GetDataHash();
  return true;
}

void OzmVolumeDataLevel1Cache_c::AddPendingTransfer(const OzmVolumeDataChunk_c &rChunk, int64_t nJob,
                                                    uint64_t uSequenceNumber)
{
  lPendingTransfers.push_back(PendingTransfer_s{rChunk, nJob, uSequenceNumber});
}

bool OzmVolumeDataLevel1Cache_c::IsTransferPending(const OzmVolumeDataChunk_c &rChunk,
                                                   uint64_t uSequenceNumber)
{
  return std::any_of(lPendingTransfers.begin(), lPendingTransfers.end(), [&](const PendingTransfer_s &r) {
    return r.nJob != 0 && OzmVolumeDataChunk_IsSame(r.cChunk, rChunk) && uSequenceNumber >= r.uSequenceNumber;
  });
}
