#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayer.h"

#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "2_Misc/OzmDebug.h"
#include "2_OzmVFS/OzmMutex.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr const char *c_szSource = "0_BasicTypes\\OzmQBX\\OzmVolumeDataLayer";

int32_t ClampToInt32(int64_t n)
{
  return n < INT32_MIN ? INT32_MIN : n > INT32_MAX ? INT32_MAX : (int32_t)n;
}

// A voxel position's floor as an int32 (NaN and positions beyond the range at the nearest end).
int32_t FloorToVoxel(float r)
{
  if (!(r >= -2147483648.0f)) return INT32_MIN;
  if (r >= 2147483647.0f) return INT32_MAX;
  return (int32_t)std::floor(r);
}

bool IsInGroup(OzmDimensionGroup_e eGroup, int32_t d)
{
  return (OzmDimensionGroup_GetMask(eGroup) >> d) & 1;
}

// The remap candidate record of the remap-source search.
struct Candidate_s
{
  OzmVolumeDataLayer_c *pLayer;
  bool isSameLOD;
  bool isSameGroup;
  bool isStored;
  int32_t eStatus;
  float rValue;
};

} // namespace

// --- Descriptors -----------------------------------------------------------------------------------------

OzmVolumeDataLayerDescriptor::OzmVolumeDataLayerDescriptor(const OzmVolumeDataLayerDescriptor &rTemplate,
                                                           const OzmVolumeDataChannelMapping_c *pMapping,
                                                           int32_t nMappedValueCount)
    : OzmVolumeDataLayerDescriptor(rTemplate)
{
  if (pMapping) {
    eDimensionGroup = pMapping->MapDimensionGroup(rTemplate, nMappedValueCount);
    for (int32_t d = 0; d < 6; ++d) {
      anVoxelOffset[d] = pMapping->MapVoxelOffset(d, rTemplate.anVoxelOffset[d], nMappedValueCount);
      anDimensionSize[d] = pMapping->MapDimensionSize(d, rTemplate.anDimensionSize[d], nMappedValueCount);
      anBrickSize[d] = pMapping->MapBrickSize(rTemplate, d, nMappedValueCount);
      anExtraMarginAfter[d] = pMapping->MapExtraMarginAfter(rTemplate, d);
      anExtraMarginBefore[d] = pMapping->MapExtraMarginBefore(rTemplate, d);
      anBorderAfter[d] = pMapping->MapBorderAfter(rTemplate, d);
      anBorderBefore[d] = pMapping->MapBorderBefore(rTemplate, d);
    }
  }
  ComputeDerived();
}

bool OzmVolumeDataLayerDescriptor::ComputeDerived()
{
  uint32_t uChunkMask = 0;
  int64_t nProduct = 1;
  bool isValid = true;
  for (int32_t d = 0; d < 6; ++d) {
    int64_t n;
    if (anBrickSize[d] < 1) {
      isValid = false;
      n = 1;
    } else if (IsInGroup(eDimensionGroup, d)) {
      n = ((int64_t)anDimensionSize[d] - nNegativeMargin - nPositiveMargin - 1) / anBrickSize[d] + 1;
      uChunkMask |= 1u << d;
    } else {
      if (anExtraMarginAfter[d] || anExtraMarginBefore[d]) uChunkMask |= 1u << d;
      n = anDimensionSize[d]; // every voxel along d is its own chunk coordinate
    }
    if (n < 1) n = 1;
    if (n > INT32_MAX) {
      isValid = false;
      n = 1;
    }
    anChunkCount[d] = (int32_t)n;
    anChunkStride[d] = nProduct;
    if (__builtin_mul_overflow(nProduct, n, &nProduct)) {
      isValid = false;
      nProduct = 1;
    }
  }
  eChunkDimensionGroup = OzmDimensionGroup_FromMask(uChunkMask);
  if (!isValid) {
    for (int32_t d = 0; d < 6; ++d) {
      anChunkCount[d] = 1;
      anChunkStride[d] = 1;
    }
    nTotalChunkCount = 0;
    return false;
  }
  nTotalChunkCount = nProduct;
  return true;
}

bool OzmVolumeDataLayerDescriptor::IsEqual(const OzmVolumeDataLayerDescriptor &r) const
{
  const size_t n6 = sizeof anBrickSize;
  return eDimensionGroup == r.eDimensionGroup && nLOD == r.nLOD && !memcmp(anBrickSize, r.anBrickSize, n6) &&
         !memcmp(anVoxelOffset, r.anVoxelOffset, n6) && !memcmp(anDimensionSize, r.anDimensionSize, n6) &&
         !memcmp(anExtraMarginBefore, r.anExtraMarginBefore, n6) &&
         !memcmp(anExtraMarginAfter, r.anExtraMarginAfter, n6) && isBorder == r.isBorder &&
         (!isBorder ||
          (!memcmp(anBorderBefore, r.anBorderBefore, n6) && !memcmp(anBorderAfter, r.anBorderAfter, n6))) &&
         nNegativeMargin == r.nNegativeMargin && nPositiveMargin == r.nPositiveMargin &&
         iFullResolutionDimension == r.iFullResolutionDimension;
}

OzmVolumeDataLayerDescriptor OzmVolumeDataLayerDescriptor::Merge(const OzmVolumeDataLayerDescriptor &rGiven,
                                                                 const OzmVolumeDataLayerDescriptor &rLayer)
{
  OzmVolumeDataLayerDescriptor o = rGiven;
  o.eDimensionGroup = OzmDimensionGroup_Union(rGiven.eDimensionGroup, rLayer.eDimensionGroup);
  for (int32_t d = 0; d < 6; ++d)
    o.anBrickSize[d] =
        rGiven.anBrickSize[d] > rLayer.anBrickSize[d] ? rGiven.anBrickSize[d] : rLayer.anBrickSize[d];
  o.ComputeDerived();
  return o;
}

// --- Layers ----------------------------------------------------------------------------------------------

OzmVolumeDataLayer_c::OzmVolumeDataLayer_c(const OzmVolumeDataLayerDescriptor &rDescriptor,
                                           OzmVolumeDataLayout_c *pLayout, int32_t nIndex, int32_t nChannel,
                                           OzmVolumeDataLayer_c *pPrimary, OzmVolumeDataLayer_c *pFiner,
                                           OzmVolumeDataLayerKind_e eKind,
                                           const OzmVolumeDataChannelMapping_c *pMapping)
    : OzmVolumeDataLayerDescriptor(rDescriptor), m_pLayout(pLayout), m_nIndex(nIndex), m_nChannel(nChannel),
      m_pMapping(pMapping), m_eKind(eKind), m_pPrimary(pPrimary), m_pFiner(pFiner)
{
  OZM_ASSERT_MSG(IsValid(), c_szSource, "A layer needs an arrangement with chunks");
  if (pFiner) pFiner->m_pCoarser = this;
  if (pPrimary) {
    OzmVolumeDataLayer_c *pLast = pPrimary;
    while (pLast->m_pNext)
      pLast = pLast->m_pNext;
    pLast->m_pNext = this;
  }
}

int64_t OzmVolumeDataLayer_c::GetChunkIndexAtPosition(const float arPosition[6]) const
{
  const OzmVolumeDataLayer_c *pPrimary = m_pPrimary ? m_pPrimary : this;
  int64_t nIndex = 0;
  for (int32_t d = 0; d < 6; ++d) {
    const int32_t x = FloorToVoxel(arPosition[d]);
    const int32_t c =
        m_pMapping ? m_pMapping->VoxelToChunkCoordinate(pPrimary, x, d) : VoxelToChunkCoordinate(x, d);
    nIndex += c * anChunkStride[d];
  }
  return nIndex;
}

void OzmVolumeDataLayer_c::GetChunkMinMax(int64_t nIndex, bool isWithMargins, int32_t anMin[6],
                                          int32_t anMax[6]) const
{
  int32_t anPosition[6];
  ChunkIndexToPosition(nIndex, anPosition);
  const uint32_t uGroup = OzmDimensionGroup_GetMask(eDimensionGroup);
  for (int32_t d = 0; d < 6; ++d) {
    const int64_t c = anPosition[d];
    const bool isLast = c + 1 >= anChunkCount[d];
    const int64_t S = anDimensionSize[d];
    int64_t nMin, nMax;
    if ((uGroup >> d) & 1) {
      const int64_t b = anBrickSize[d], N = nNegativeMargin, P = nPositiveMargin;
      if (isWithMargins) {
        nMin = c * b;
        nMax = N + (c + 1) * b + P;
      } else {
        nMin = c * b + (c > 0 ? N : 0);
        nMax = N + (c + 1) * b + (isLast ? P : 0);
      }
      if (nMax > S) nMax = S;
    } else {
      nMin = c;
      nMax = c + 1;
    }
    if (isWithMargins) {
      if (c > 0) {
        nMin -= anExtraMarginBefore[d];
        if (nMin < -(int64_t)anBorderBefore[d]) nMin = -(int64_t)anBorderBefore[d];
      } else
        nMin -= anBorderBefore[d];
      if (isLast)
        nMax += anBorderAfter[d];
      else {
        nMax += anExtraMarginAfter[d];
        if (nMax > S + anBorderAfter[d]) nMax = S + anBorderAfter[d];
      }
    }
    anMin[d] = ClampToInt32(nMin + anVoxelOffset[d]);
    anMax[d] = ClampToInt32(nMax + anVoxelOffset[d]);
  }
}

int64_t OzmVolumeDataLayer_c::GetParentChunkIndex(int64_t nIndex, const OzmVolumeDataLayer_c *pCoarser,
                                                  int32_t *pChildBits) const
{
  int32_t c[6];
  ChunkIndexToPosition(nIndex, c);
  const uint32_t uListed = OzmDimensionGroup_GetMask(eChunkDimensionGroup);
  int32_t nBits = 0, k = 0;
  int64_t nParent = 0;
  for (int32_t d = 0; d < 6; ++d) {
    if ((uListed >> d) & 1) {
      nBits |= (c[d] & 1) << k++;
      if (d != iFullResolutionDimension) c[d] /= 2;
    }
    nParent += c[d] * pCoarser->anChunkStride[d];
  }
  if (pChildBits) *pChildBits = nBits;
  return nParent;
}

void OzmVolumeDataLayer_c::GetChildChunkIndices(int64_t nIndex, const OzmVolumeDataLayer_c *pFiner,
                                                int64_t anChild[8]) const
{
  for (int32_t j = 0; j < 8; ++j)
    anChild[j] = -1;
  int32_t c[6];
  ChunkIndexToPosition(nIndex, c);
  int32_t anListed[6], k = 0;
  for (int32_t d = 0; d < 6; ++d)
    if (OzmDimensionGroup_ContainsDimension(eChunkDimensionGroup, d)) anListed[k++] = d;
  // Eight children at most: three listed dimensions (more would not fit the output).
  const int32_t nCombinations = k >= 3 ? 8 : 1 << k;
  for (int32_t j = 0; j < nCombinations; ++j) {
    int64_t aChild[6];
    for (int32_t d = 0; d < 6; ++d)
      aChild[d] = c[d];
    bool isSkipped = false;
    for (int32_t m = 0; m < k && m < 3 && !isSkipped; ++m) {
      const int32_t d = anListed[m];
      const int32_t nBit = (j >> m) & 1;
      if (d == iFullResolutionDimension) {
        if (nBit) isSkipped = true;
        continue;
      }
      aChild[d] = 2 * (int64_t)c[d] + nBit;
      if (aChild[d] >= pFiner->anChunkCount[d]) isSkipped = true;
    }
    if (isSkipped) continue;
    int64_t nChild = 0;
    for (int32_t d = 0; d < 6; ++d)
      nChild += aChild[d] * pFiner->anChunkStride[d];
    anChild[j] = nChild;
  }
}

int64_t OzmVolumeDataLayer_c::GetVoxelCount(bool isWithMargins) const
{
  int64_t nTotal = 1;
  for (int32_t d = 0; d < 6; ++d) {
    int64_t s = anDimensionSize[d];
    if (IsInGroup(eDimensionGroup, d)) {
      if (isWithMargins) s += (int64_t)(anChunkCount[d] - 1) * ((int64_t)nNegativeMargin + nPositiveMargin);
      if (d != iFullResolutionDimension && nLOD > 0 && nLOD < 62) s = (s + (1ll << nLOD) - 1) >> nLOD;
    }
    if (__builtin_mul_overflow(nTotal, s, &nTotal)) return INT64_MAX;
  }
  return nTotal;
}

int64_t OzmVolumeDataLayer_c::MapChunkIndex(int64_t nPrimaryChunkIndex) const
{
  return m_pMapping ? m_pMapping->MapChunkIndex(m_pPrimary ? m_pPrimary : this, nPrimaryChunkIndex, this)
                    : nPrimaryChunkIndex;
}

bool OzmVolumeDataLayer_c::GetChunksInRegion(const int32_t anMin[6], const int32_t anMax[6],
                                             OzmVolumeDataChunkList_t *pList, bool isAppend) const
{
  return OzmVolumeDataChunkRange_c(this, anMin, anMax).AppendChunks(pList, isAppend);
}

bool OzmVolumeDataLayer_c::GetChunksInChunkRegion(const OzmVolumeDataChunk_c &rChunk,
                                                  OzmVolumeDataChunkList_t *pList, bool isAppend) const
{
  return OzmVolumeDataChunkRange_c(this, rChunk).AppendChunks(pList, isAppend);
}

// --- Channel data ----------------------------------------------------------------------------------------

OzmVCVoxelFormat_e OzmVolumeDataLayer_c::GetFormat() const
{
  return m_pLayout->GetChannelFormat(m_nChannel);
}

int32_t OzmVolumeDataLayer_c::GetComponentCount() const
{
  return m_pLayout->GetChannelComponentCount(m_nChannel);
}

bool OzmVolumeDataLayer_c::IsDiscrete() const
{
  return m_pLayout->IsChannelDiscrete(m_nChannel);
}

bool OzmVolumeDataLayer_c::IsUseNoValue() const
{
  return m_pLayout->IsChannelUseNoValue(m_nChannel);
}

float OzmVolumeDataLayer_c::GetNoValue() const
{
  return m_pLayout->GetChannelNoValue(m_nChannel);
}

int32_t OzmVolumeDataLayer_c::GetMappedValueCount() const
{
  return m_pLayout->GetChannelMappedValueCount(m_nChannel);
}

const OzmR32Range_s *OzmVolumeDataLayer_c::GetValueRange() const
{
  return &m_pLayout->GetChannel(m_nChannel).cValueRange;
}

const OzmR32Range_s *OzmVolumeDataLayer_c::GetEffectiveValueRange() const
{
  return m_pLayout->GetChannelValueRangeAddress(m_nChannel);
}

OzmCompressionMethod_e OzmVolumeDataLayer_c::GetCompressionMethod() const
{
  const OzmCompressionMethod_e e = m_pLayout->GetCompressionMethod();
  return e == eOzmCompressionMethodWavelet && !m_pLayout->IsChannelAllowingLossyCompression(m_nChannel)
             ? eOzmCompressionMethodRLE
             : e;
}

float OzmVolumeDataLayer_c::GetCompressionTolerance() const
{
  return m_pLayout->IsChannelAllowingLossyCompression(m_nChannel) ? m_pLayout->GetCompressionTolerance()
                                                                  : 0.0f;
}

uint64_t OzmVolumeDataLayer_c::GetFormatHashSeed(int32_t eFormat) const
{
  const int32_t f = eFormat == -1 ? (int32_t)GetFormat() : eFormat;
  const uint64_t e = (uint64_t)(int64_t)GetComponentCount() * 0x7832b8f0ec78635full;
  const OzmR32Range_s &r = m_pLayout->GetChannel(m_nChannel).cValueRange;
  uint32_t uMin, uMax;
  memcpy(&uMin, &r.rMin, 4);
  memcpy(&uMax, &r.rMax, 4);
  const uint64_t v = (uint64_t)uMin * 98953412543643ull + (uint64_t)uMax * 45985432099125ull;
  switch (f) {
  case OZMVOXELFORMAT_1BIT:
    return v ^ e ^ 0xbdb46fb2447ee55dull;
  case OZMVOXELFORMAT_U8:
    return v ^ e ^ 0x7ee55dbdb46fb244ull;
  case OZMVOXELFORMAT_U16:
    return v ^ e ^ 0x2856ec5782fdf110ull;
  case OZMVOXELFORMAT_R32:
    return e ^ 0x14d4459ee53e3b44ull;
  case OZMVOXELFORMAT_U32:
    return e ^ 0x7331397543231173ull;
  case OZMVOXELFORMAT_R64:
    return e ^ 0x1754678afc3dcff1ull;
  case OZMVOXELFORMAT_U64:
    return e ^ 0xbcd36773f3116733ull;
  }
  OZM_ERROR(c_szSource, "Illegal format");
}

// --- Status and storage ----------------------------------------------------------------------------------

OzmQBXProduceStatus_e OzmVolumeDataLayer_c::GetStoredProduceStatus() const
{
  return GetStatusHolder()->m_eProduceStatus;
}

float OzmVolumeDataLayer_c::GetProduceStatusValue() const
{
  return GetStatusHolder()->m_rProduceStatusValue;
}

OzmQBXProduceStatus_e OzmVolumeDataLayer_c::GetProduceStatusOnce(OzmVolumeDataLayer_c **ppNext)
{
  *ppNext = nullptr;
  if (IsFullyStored()) return eOzmQBXProduceStatusNormal;
  OzmVolumeDataLayer_c *pSource = GetRemapSourceLayer();
  if (pSource == this) return GetStoredProduceStatus();
  if (pSource->eDimensionGroup != eDimensionGroup || pSource->nLOD != nLOD)
    return pSource->GetProduceStatus() == eOzmQBXProduceStatusNormal && pSource->nLOD == nLOD
               ? eOzmQBXProduceStatusRemapped
               : eOzmQBXProduceStatusUnavailable;
  *ppNext = pSource;
  return eOzmQBXProduceStatusUnavailable;
}

OzmQBXProduceStatus_e OzmVolumeDataLayer_c::GetProduceStatus()
{
  // A source of the same arrangement hands the question on; a chain longer than the layer table is a
  // cycle and counts as unavailable.
  OzmVolumeDataLayer_c *pLayer = this;
  for (int32_t nStep = 0; nStep <= OzmVolumeDataLayout_c::c_nMaxLayers; ++nStep) {
    OzmVolumeDataLayer_c *pNext;
    const OzmQBXProduceStatus_e e = pLayer->GetProduceStatusOnce(&pNext);
    if (!pNext) return e;
    pLayer = pNext;
  }
  return eOzmQBXProduceStatusUnavailable;
}

void OzmVolumeDataLayer_c::SetProduceStatus(OzmQBXProduceStatus_e eStatus, float rValue)
{
  if (eStatus == m_eProduceStatus && rValue == m_rProduceStatusValue) return;
  OzmScopedLock oLock(OzmVolumeDataLayout_c::StaticGetRemapInfoMutex(), __FILE__, __LINE__);
  for (int32_t i = 0; i < m_pLayout->GetLayerCount(); ++i)
    if (OzmVolumeDataLayer_c *p = m_pLayout->GetLayer(i)) p->m_pRemapCache = nullptr;
  for (OzmVolumeDataLayer_c *p = this; p; p = p->m_pNext) {
    p->m_eProduceStatus = eStatus;
    p->m_rProduceStatusValue = rValue;
  }
}

OzmVolumeDataLayer_c *OzmVolumeDataLayer_c::GetRemapSourceLayer()
{
  OzmScopedLock oLock(OzmVolumeDataLayout_c::StaticGetRemapInfoMutex(), __FILE__, __LINE__);
  if (!m_pRemapCache) m_pRemapCache = ComputeRemapSource();
  return m_pRemapCache;
}

OzmVolumeDataLayer_c *OzmVolumeDataLayer_c::ComputeRemapSource()
{
  if (m_eKind == eOzmVolumeDataLayerKindExtraLOD) return this;
  const OzmDimensionGroup_e G = eDimensionGroup;
  const int32_t D = nLOD;
  // Nothing chosen yet: the layer itself, with the weakest claims.
  Candidate_s best = {this, false, false, false, eOzmQBXProduceStatusUnavailable, 0};
  if (GetStoredProduceStatus() != eOzmQBXProduceStatusNormal) {
    for (int32_t i = 0; i < m_pLayout->GetLayerCount(); ++i) {
      OzmVolumeDataLayer_c *X = m_pLayout->GetLayer(i);
      if (!X || X->m_nChannel != m_nChannel || (X->nLOD != D && X->nLOD != D - 1)) continue;
      const bool isStored = X->IsFullyStored();
      const int32_t eStatus = X->GetStoredProduceStatus();
      if (!isStored && eStatus == eOzmQBXProduceStatusUnavailable && !X->m_isRemapCandidate) continue;
      if (!(D == 0 || X->eDimensionGroup == G) ||
          !OzmDimensionGroup_IsSameOrExtendedByOne(X->eDimensionGroup, G))
        continue;
      const Candidate_s x = {X,        X->nLOD == D, X->eDimensionGroup == G,
                             isStored, eStatus,      X->GetProduceStatusValue()};
      bool isTaken = false;
      if (!best.isSameLOD && x.isSameLOD && (!m_isRemapCandidate || x.isStored))
        isTaken = true;
      else if (x.isSameLOD == best.isSameLOD || m_isRemapCandidate) {
        if (x.isStored != best.isStored)
          isTaken = x.isStored;
        else if (x.isSameGroup != best.isSameGroup)
          isTaken = x.isSameGroup;
        else
          isTaken = !best.isStored &&
                    (x.eStatus > best.eStatus || (x.eStatus == best.eStatus && x.rValue > best.rValue));
      }
      if (isTaken) best = x;
    }
  }
  // The standard pyramid's layer of the best arrangement, when it can deliver.
  OzmVolumeDataLayer_c *pBest = best.pLayer;
  OzmVolumeDataLayer_c *p = m_pLayout->FindLayer(pBest->eDimensionGroup, pBest->m_nChannel);
  while (p && p->nLOD < pBest->nLOD)
    p = p->m_pCoarser;
  if (!p || p == this) return pBest;
  if (p->m_eStorageState != eOzmVolumeDataLayerStorageNone &&
      (p->IsFullyStored() || p->GetStoredProduceStatus() != eOzmQBXProduceStatusUnavailable))
    return p;
  return pBest;
}

void OzmVolumeDataLayer_c::SetStorageState(OzmVolumeDataLayerStorage_e eState)
{
  if (eState == m_eStorageState) return;
  m_pLayout->LockForChange(__FILE__, __LINE__);
  // The count is of the layers in state 2: entering or leaving it moves the count (1 <-> 2 included).
  if (m_eStorageState == eOzmVolumeDataLayerStorageCacheFile) --m_pLayout->m_nStoredLayerCount;
  if (eState == eOzmVolumeDataLayerStorageCacheFile) ++m_pLayout->m_nStoredLayerCount;
  m_eStorageState = eState;
  m_pLayout->UnlockAfterChange();
  OzmVolumeDataCacheImpl_c::GetInstance()->OnLayerStorageStateChanged(this);
}

bool OzmVolumeDataLayer_c::IsFullyStored() const
{
  const OzmVolumeDataStore_c *pStore = m_pLayout->GetStore();
  return m_eStorageState == eOzmVolumeDataLayerStorageCacheFile && pStore &&
         pStore->GetStoredChunkCount(this) == nTotalChunkCount;
}

int32_t OzmVolumeDataLayer_c::GetCacheKeepTime() const
{
  return m_pLayout->GetCacheKeepTime();
}

const int32_t *OzmVolumeDataLayout_GetDefaultProduceStatus()
{
  static const int32_t s_nUnavailable = eOzmQBXProduceStatusUnavailable;
  return &s_nUnavailable;
}
