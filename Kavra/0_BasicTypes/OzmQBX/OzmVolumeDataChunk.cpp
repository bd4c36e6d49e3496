#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"

#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"

#include <climits>

// --- Trace mapping ---------------------------------------------------------------------------------------

const OzmTraceVolumeDataChannelMapping_c *OzmTraceVolumeDataChannelMapping_c::GetInstance()
{
  static const OzmTraceVolumeDataChannelMapping_c s_oInstance;
  return &s_oInstance;
}

OzmDimensionGroup_e
OzmTraceVolumeDataChannelMapping_c::MapDimensionGroup(const OzmVolumeDataLayerDescriptor &rTemplate,
                                                      int32_t nMappedValueCount) const
{
  uint32_t uMask = OzmDimensionGroup_GetMask(rTemplate.eDimensionGroup) & ~1u;
  if (nMappedValueCount >= 2) uMask |= 1u;
  return OzmDimensionGroup_FromMask(uMask);
}

int32_t OzmTraceVolumeDataChannelMapping_c::MapExtraMarginAfter(const OzmVolumeDataLayerDescriptor &rTemplate,
                                                                int32_t d) const
{
  return d == 0 ? 0 : rTemplate.anExtraMarginAfter[d];
}

int32_t
OzmTraceVolumeDataChannelMapping_c::MapExtraMarginBefore(const OzmVolumeDataLayerDescriptor &rTemplate,
                                                         int32_t d) const
{
  return d == 0 ? 0 : rTemplate.anExtraMarginBefore[d];
}

int32_t OzmTraceVolumeDataChannelMapping_c::MapBorderAfter(const OzmVolumeDataLayerDescriptor &rTemplate,
                                                           int32_t d) const
{
  return d == 0 ? 0 : rTemplate.anBorderAfter[d];
}

int32_t OzmTraceVolumeDataChannelMapping_c::MapBorderBefore(const OzmVolumeDataLayerDescriptor &rTemplate,
                                                            int32_t d) const
{
  return d == 0 ? 0 : rTemplate.anBorderBefore[d];
}

int32_t OzmTraceVolumeDataChannelMapping_c::MapVoxelOffset(int32_t d, int32_t nOffset, int32_t) const
{
  return d == 0 ? 0 : nOffset;
}

int32_t OzmTraceVolumeDataChannelMapping_c::MapDimensionSize(int32_t d, int32_t nSize,
                                                             int32_t nMappedValueCount) const
{
  return d == 0 ? nMappedValueCount : nSize;
}

int32_t OzmTraceVolumeDataChannelMapping_c::MapBrickSize(const OzmVolumeDataLayerDescriptor &rTemplate,
                                                         int32_t d, int32_t nMappedValueCount) const
{
  return d == 0 ? nMappedValueCount : rTemplate.anBrickSize[d];
}

int64_t OzmTraceVolumeDataChannelMapping_c::MapChunkIndex(const OzmVolumeDataLayer_c *pPrimary,
                                                          int64_t nPrimaryChunkIndex,
                                                          const OzmVolumeDataLayer_c *) const
{
  return nPrimaryChunkIndex / pPrimary->anChunkCount[0];
}

int32_t OzmTraceVolumeDataChannelMapping_c::VoxelToChunkCoordinate(const OzmVolumeDataLayer_c *pLayer,
                                                                   int32_t nVoxel, int32_t d) const
{
  return d == 0 ? 0 : pLayer->VoxelToChunkCoordinate(nVoxel, d);
}

void OzmTraceVolumeDataChannelMapping_c::GetPrimaryRegion(const OzmVolumeDataLayer_c *pPrimary,
                                                          int64_t nMappedChunkIndex, int32_t anMin[6],
                                                          int32_t anMax[6]) const
{
  const int64_t nFirst = GetFirstPrimaryChunkIndex(pPrimary, nMappedChunkIndex);
  int32_t anUnused[6];
  pPrimary->GetChunkMinMax(nFirst, false, anMin, anUnused);
  pPrimary->GetChunkMinMax(nFirst + pPrimary->anChunkCount[0] - 1, false, anUnused, anMax);
}

int64_t OzmTraceVolumeDataChannelMapping_c::GetFirstPrimaryChunkIndex(const OzmVolumeDataLayer_c *pPrimary,
                                                                      int64_t nMappedChunkIndex) const
{
  return nMappedChunkIndex * pPrimary->anChunkCount[0];
}

// --- Chunks ----------------------------------------------------------------------------------------------

OzmVolumeDataChunk_c::OzmVolumeDataChunk_c(const OzmVolumeDataLayer_c *pChunkLayer, int64_t nIndex)
    : pLayer(pChunkLayer), nChunkIndex(nIndex)
{
  if (pLayer) {
    gLayoutKey = pLayer->GetLayout()->GetKey();
    nLayerIndex = pLayer->GetIndex();
  }
}

Ozm::KavraLib::VolumeDataLayout *OzmVolumeDataChunk_c::GetLayout() const
{
  const OzmVolumeDataLayout_c *pLayout = GetLayoutObject();
  return pLayout ? pLayout->GetAccess() : nullptr;
}

int32_t OzmVolumeDataChunk_c::GetChannel() const
{
  return pLayer ? pLayer->GetChannel() : -1;
}

int32_t OzmVolumeDataChunk_c::GetDimensionality() const
{
  return pLayer ? OzmDimensionGroup_GetDimensionCount(pLayer->eChunkDimensionGroup) : 0;
}

int32_t OzmVolumeDataChunk_c::GetDimension(int32_t i) const
{
  return pLayer ? OzmDimensionGroup_GetDimension(pLayer->eChunkDimensionGroup, i) : -1;
}

void OzmVolumeDataChunk_c::GetMinMax(int32_t anMin[6], int32_t anMax[6]) const
{
  if (pLayer) pLayer->GetChunkMinMax(nChunkIndex, true, anMin, anMax);
}

void OzmVolumeDataChunk_c::GetMinMaxExcludingMargin(int32_t anMin[6], int32_t anMax[6]) const
{
  if (pLayer) pLayer->GetChunkMinMax(nChunkIndex, false, anMin, anMax);
}

int32_t OzmVolumeDataChunk_c::GetLOD() const
{
  return pLayer ? pLayer->nLOD : 0;
}

OzmVolumeDataLayout_c *OzmVolumeDataChunk_c::GetLayoutObject() const
{
  return pLayer ? pLayer->GetLayout() : nullptr;
}

// --- Chunk ranges ----------------------------------------------------------------------------------------

OzmVolumeDataChunkRange_c::OzmVolumeDataChunkRange_c(const OzmVolumeDataLayer_c *pRangeLayer,
                                                     const int32_t anMin[6], const int32_t anMax[6])
    : pLayer(pRangeLayer)
{
  Init(anMin, anMax);
}

OzmVolumeDataChunkRange_c::OzmVolumeDataChunkRange_c(const OzmVolumeDataLayer_c *pRangeLayer,
                                                     const OzmVolumeDataChunk_c &rChunk)
    : pLayer(pRangeLayer)
{
  const OzmVolumeDataLayer_c *pOther = rChunk.pLayer;
  int32_t anRegionMin[6], anRegionMax[6];
  pOther->GetChunkMinMax(rChunk.nChunkIndex, false, anRegionMin, anRegionMax);
  int32_t anMin[6], anMax[6];
  for (int32_t d = 0; d < 6; ++d) {
    const bool isOnlyThere = OzmDimensionGroup_ContainsDimension(pOther->eDimensionGroup, d) &&
                             !OzmDimensionGroup_ContainsDimension(pLayer->eDimensionGroup, d);
    const int64_t a = isOnlyThere ? pLayer->nNegativeMargin : 0;
    const int64_t b = isOnlyThere ? pLayer->nPositiveMargin : 0;
    int64_t nBefore = a + pOther->anExtraMarginBefore[d] - pLayer->anExtraMarginBefore[d];
    int64_t nAfter = b + pOther->anExtraMarginAfter[d] - pLayer->anExtraMarginAfter[d];
    if (nBefore < 0) nBefore = 0;
    if (nAfter < 0) nAfter = 0;
    const int64_t nFirst = pOther->anVoxelOffset[d];
    const int64_t nEnd = (int64_t)pOther->anVoxelOffset[d] + pOther->anDimensionSize[d];
    const int64_t nMin = anRegionMin[d] - nBefore, nMax = anRegionMax[d] + nAfter;
    anMin[d] = (int32_t)(nMin > nFirst ? nMin : nFirst);
    const int64_t nClampedMax = nMax < nEnd ? nMax : nEnd;
    anMax[d] = (int32_t)(nClampedMax > INT32_MAX ? INT32_MAX : nClampedMax);
  }
  Init(anMin, anMax);
}

void OzmVolumeDataChunkRange_c::Init(const int32_t anMin[6], const int32_t anMax[6])
{
  gLayoutKey = pLayer->GetLayout()->GetKey();
  nLayerIndex = pLayer->GetIndex();
  const OzmVolumeDataChannelMapping_c *pMapping = pLayer->GetChannelMapping();
  const OzmVolumeDataLayer_c *pPrimary = pLayer->GetPrimary() ? pLayer->GetPrimary() : pLayer;
  bool isEmpty = false;
  int64_t nProduct = 1;
  for (int32_t d = 0; d < 6; ++d) {
    if (anMax[d] <= anMin[d]) isEmpty = true;
    const int32_t nLast = anMax[d] > anMin[d] ? anMax[d] - 1 : anMin[d];
    anBegin[d] = pMapping ? pMapping->VoxelToChunkCoordinate(pPrimary, anMin[d], d)
                          : pLayer->VoxelToChunkCoordinate(anMin[d], d);
    anEnd[d] = pMapping ? pMapping->VoxelToChunkCoordinate(pPrimary, nLast, d)
                        : pLayer->VoxelToChunkCoordinate(nLast, d);
    if (anEnd[d] < anBegin[d]) isEmpty = true;
    anRangeStride[d] = nProduct;
    anLayerStride[d] = pLayer->anChunkStride[d];
    const int64_t nExtent = (int64_t)anEnd[d] - anBegin[d] + 1;
    if (nExtent > 0) nProduct *= nExtent; // at most the layer's total count: no overflow
  }
  nCount = isEmpty ? 0 : nProduct;
}

void OzmVolumeDataChunkRange_c::GetChunk(int64_t i, OzmVolumeDataChunk_c *pChunk) const
{
  int64_t nIndex = 0;
  for (int32_t d = 5; d >= 0; --d) {
    const int64_t nDigit = i / anRangeStride[d];
    i -= nDigit * anRangeStride[d];
    nIndex += (nDigit + anBegin[d]) * anLayerStride[d];
  }
  pChunk->pLayer = pLayer;
  pChunk->gLayoutKey = gLayoutKey;
  pChunk->nLayerIndex = nLayerIndex;
  pChunk->nChunkIndex = nIndex;
}

bool OzmVolumeDataChunkRange_c::AppendChunks(OzmVolumeDataChunkList_t *pList, bool isAppend) const
{
  const int64_t nKept = isAppend ? pList->GetCount() : 0;
  if (nCount > INT32_MAX - nKept) return false;
  if (!isAppend) pList->Clear();
  if (nCount == 0) return true;
  const int32_t nFirst = pList->GetCount();
  pList->AddRange((int32_t)nCount);
  OzmVolumeDataChunk_c *pOut = &(*pList)[nFirst];
  // Odometer over the box, lowest dimension fastest.
  int32_t c[6];
  int64_t nIndex = 0;
  for (int32_t d = 0; d < 6; ++d) {
    c[d] = anBegin[d];
    nIndex += c[d] * anLayerStride[d];
  }
  for (int64_t i = 0; i < nCount; ++i) {
    pOut[i].pLayer = pLayer;
    pOut[i].gLayoutKey = gLayoutKey;
    pOut[i].nLayerIndex = nLayerIndex;
    pOut[i].nChunkIndex = nIndex;
    for (int32_t d = 0; d < 6; ++d) {
      if (c[d] < anEnd[d]) {
        ++c[d];
        nIndex += anLayerStride[d];
        break;
      }
      nIndex -= (int64_t)(c[d] - anBegin[d]) * anLayerStride[d];
      c[d] = anBegin[d];
    }
  }
  return true;
}

bool OzmVolumeDataChunkRange_c::Contains(const OzmVolumeDataChunk_c &rChunk) const
{
  if (!rChunk.pLayer || rChunk.nLayerIndex != nLayerIndex || rChunk.gLayoutKey.nObjID != gLayoutKey.nObjID ||
      rChunk.gLayoutKey.nThreadID != gLayoutKey.nThreadID)
    return false;
  int32_t c[6];
  rChunk.pLayer->ChunkIndexToPosition(rChunk.nChunkIndex, c);
  for (int32_t d = 0; d < 6; ++d)
    if (c[d] < anBegin[d] || c[d] > anEnd[d]) return false;
  return true;
}
