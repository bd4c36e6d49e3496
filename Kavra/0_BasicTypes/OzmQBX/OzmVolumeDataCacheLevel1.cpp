#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheLevel1.h"

#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "0_BasicTypes/OzmQBX/OzmChunkSerializer.h"
#include "0_BasicTypes/OzmQBX/OzmMinMaxCube.h"
#include "0_BasicTypes/OzmQBX/OzmPendingVolumeDataRequest.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheLevel2.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayer.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "0_BasicTypes/OzmQBX/OzmVoxelConvertFill.h"
#include "2_Misc/OzmDebug.h"
#include "3_Collections/OzmBLOB.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#define OZMVOLUMEDATACACHE_SRC "0_BasicTypes/OzmQBX/OzmVolumeDataCache"

namespace {

using Format = Ozm::KavraLib::DataBlock::Format;

// One change stamp for all items of all caches: each stamp a distinct value.
std::atomic<uint32_t> g_uTimestamp{0};

uint32_t NextTimestamp()
{
  return g_uTimestamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t FloatBits(float r)
{
  uint32_t u;
  memcpy(&u, &r, sizeof(u));
  return u;
}

uint64_t RotateLeft(uint64_t x, int n)
{
  return (x << n) | (x >> (64 - n));
}

// Block sizes of a voxel range (with margins) at a LOD, along the chunk dimensions of the layer.
int32_t BlockShape(const OzmVolumeDataLayer_c *pLayer, int32_t nLOD, const int32_t anMin[6],
                   const int32_t anMax[6], int32_t anSize[4])
{
  int32_t nDimensions = 0;
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t d = OzmDimensionGroup_GetDimension(pLayer->eChunkDimensionGroup, k);
    if (d < 0 || d > 5) {
      anSize[k] = 1;
      continue;
    }
    ++nDimensions;
    const int32_t nExtent = anMax[d] - anMin[d];
    anSize[k] = d == pLayer->iFullResolutionDimension
                    ? nExtent
                    : (int32_t)(((int64_t)nExtent + (1ll << nLOD) - 1) >> nLOD);
  }
  return nDimensions;
}

std::unique_ptr<OzmDataBlock_c> CreateBlock(int32_t nDimensions, int32_t eFormat, int32_t nComponents,
                                            const int32_t anSize[4], bool isPowerOfTwo)
{
  const Format f = (Format)eFormat;
  const int32_t eHome =
      isPowerOfTwo ? Ozm::KavraLib::DataBlock::MEMORY_GL_TEXTURE : Ozm::KavraLib::DataBlock::MEMORY_CPU;
  switch (nDimensions) {
  case 4:
    return OzmDataBlock_c::Create4D(f, nComponents, anSize[0], anSize[1], anSize[2], anSize[3]);
  case 3:
    return OzmDataBlock_c::Create3D(f, nComponents, anSize[0], anSize[1], anSize[2], eHome);
  case 2:
    return OzmDataBlock_c::Create2D(f, nComponents, anSize[0], anSize[1], eHome);
  default:
    return OzmDataBlock_c::Create1D(f, nComponents, anSize[0], eHome);
  }
}

const float *ValueRangeOf(const OzmVolumeDataLayer_c *pLayer, float arRange[2])
{
  const OzmR32Range_s *p = pLayer->GetValueRange();
  arRange[0] = p->rMin, arRange[1] = p->rMax;
  return arRange;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Chunk blocks

void OzmVolumeDataChunk_GetBlockShape(const OzmVolumeDataChunk_c &rChunk, int32_t anSize[4])
{
  int32_t anMin[6], anMax[6];
  rChunk.GetMinMax(anMin, anMax);
  BlockShape(rChunk.GetLayer(), rChunk.GetLOD(), anMin, anMax, anSize);
}

std::unique_ptr<OzmDataBlock_c> OzmVolumeDataChunk_CreateDataBlock(const OzmVolumeDataChunk_c &rChunk,
                                                                   int32_t eFormat, int32_t nComponents)
{
  const OzmVolumeDataLayer_c *pLayer = rChunk.GetLayer();
  int32_t anMin[6], anMax[6], anSize[4];
  rChunk.GetMinMax(anMin, anMax);
  const int32_t nDimensions = BlockShape(pLayer, rChunk.GetLOD(), anMin, anMax, anSize);
  return CreateBlock(nDimensions, eFormat, nComponents, anSize,
                     pLayer->GetKind() == eOzmVolumeDataLayerKindStandard);
}

std::unique_ptr<OzmDataBlock_c> OzmVolumeDataChunk_CreateConstantDataBlock(const OzmVolumeDataChunk_c &rChunk,
                                                                           int32_t eFormat,
                                                                           int32_t nComponents, float rValue)
{
  if (eFormat < Format::FORMAT_1BIT || eFormat > Format::FORMAT_U64)
    OZM_ERROR(OZMVOLUMEDATACACHE_SRC, "Unhandled datatype");
  const OzmVolumeDataLayer_c *pLayer = rChunk.GetLayer();
  std::unique_ptr<OzmDataBlock_c> p = OzmVolumeDataChunk_CreateDataBlock(rChunk, eFormat, nComponents);
  float arRange[2];
  ValueRangeOf(pLayer, arRange);
  const bool isUseNoValue = pLayer->IsUseNoValue();
  const float rNoValue = pLayer->GetNoValue();
  // The whole allocated area, so that padding holds the value too.
  const int64_t nBytes = p->GetAllocatedByteSize();
  void *pData = p->GetWriteBuffer((Format)eFormat);
  switch (eFormat) {
  case Format::FORMAT_1BIT:
    memset(pData, rValue != 0 ? 0xff : 0, (size_t)nBytes);
    break;
  case Format::FORMAT_U8:
    OzmVoxelConvert_FillU8((uint8_t *)pData, nBytes, rValue, arRange, isUseNoValue, rNoValue);
    break;
  case Format::FORMAT_U16:
    OzmVoxelConvert_FillU16((uint16_t *)pData, nBytes / 2, rValue, arRange, isUseNoValue, rNoValue);
    break;
  case Format::FORMAT_R32:
    OzmVoxelConvert_FillR32((float *)pData, nBytes / 4, rValue, arRange, isUseNoValue, rNoValue);
    break;
  case Format::FORMAT_U32:
    OzmVoxelConvert_FillU32((uint32_t *)pData, nBytes / 4, rValue, arRange, isUseNoValue, rNoValue);
    break;
  case Format::FORMAT_R64:
    OzmVoxelConvert_FillR64((double *)pData, nBytes / 8, rValue, arRange, isUseNoValue, rNoValue);
    break;
  case Format::FORMAT_U64:
    OzmVoxelConvert_FillU64((uint64_t *)pData, nBytes / 8, rValue, arRange, isUseNoValue, rNoValue);
    break;
  }
  return p;
}

// ---------------------------------------------------------------------------------------------------------------
// OzmLevel1CacheItem_c

OzmLevel1CacheItem_c::OzmLevel1CacheItem_c(OzmVolumeDataLevel1Cache_c *pCacheArg,
                                           const OzmVolumeDataChunk_c &rChunk)
    : cChunk(rChunk), pCache(pCacheArg), uTimestamp(NextTimestamp()),
      eState(rChunk.pLayer && rChunk.pLayer->GetKind() == eOzmVolumeDataLayerKindExtraLOD
                 ? eOzmLevel1NoData
                 : eOzmLevel1NeedsData)
{
  const OzmVolumeDataLayer_c *pLayer = cChunk.pLayer;
  if (!pLayer || !pLayer->GetCoarser()) return;
  int32_t nPosition = 0;
  const int64_t nParent = pLayer->GetParentChunkIndex(cChunk.nChunkIndex, pLayer->GetCoarser(), &nPosition);
  const OzmVolumeDataChunk_c cParent(pLayer->GetCoarser(), nParent);
  ++pCache->nParentCreationDepth;
  pParent = pCache->FindItem(cParent, true);
  --pCache->nParentCreationDepth;
  if (pParent && nPosition >= 0 && nPosition < 8) pParent->apChildren[nPosition] = this;
}

OzmLevel1CacheItem_c::~OzmLevel1CacheItem_c()
{
  if (pRecord) {
    uint64_t uKey = 0;
    pCache->SetItemData(this, nullptr, uKey, 0);
  }
  pCache->ForgetDependency(this);
  if (pParent) {
    if (isHoldsParent) pCache->UnpinItem(pParent, false, 0); // the LOD write will not come
    for (OzmLevel1CacheItem_c *&p : pParent->apChildren)
      if (p == this) p = nullptr;
  }
  for (OzmLevel1CacheItem_c *&p : apChildren)
    if (p) {
      p->pParent = nullptr;
      p = nullptr;
    }
}

float OzmLevel1CacheItem_c::GetCurrentPassPriority() const
{
  return nPassNumber == pCache->nCurrentPassNumber ? rPassPriority : 0.0f;
}

OzmDataBlock_c *OzmLevel1CacheItem_c::GetRecordBlock() const
{
  Record_t *p = GetRecord();
  return p ? p->pPayload.get() : nullptr;
}

void OzmLevel1CacheItem_c::Attach(OzmDataBlock_c *pBlock, std::unique_ptr<OzmMinMaxCubeBase_c> pHierarchy,
                                  uint64_t uKey)
{
  pCache->SetItemData(this, pBlock, uKey, GetCurrentPassPriority(), std::move(pHierarchy));
}

void OzmLevel1CacheItem_c::FinishWrite(int32_t eNewState)
{
  isStatisticsValid = isRangeStatisticsValid = false;
  isContainsNoValue = isContainsRangeMinOrLess = false;
  uTimestamp = NextTimestamp();
  isEmpty = false;
  if (pParent) pParent->Stamp(false);
  isConstant = false;
  rConstantValue = 0;
  eState = eNewState;
}

void OzmLevel1CacheItem_c::Stamp(bool isEmptyArg)
{
  bool isCarried = isEmptyArg;
  for (OzmLevel1CacheItem_c *p = this; p; p = p->pParent) {
    p->uTimestamp = NextTimestamp();
    if (isCarried) {
      if (p->pRecord || p->isConstant) isCarried = false;
      for (OzmLevel1CacheItem_c *c : p->apChildren)
        if (c && !c->isEmpty) isCarried = false;
    }
    p->isEmpty = isCarried;
  }
}

Ozm::KavraLib::DataBlock *OzmLevel1CacheItem_c::GetDataBlock()
{
  return GetCurrentDataBlock();
}

OzmDataBlock_c *OzmLevel1CacheItem_c::GetCurrentDataBlock()
{
  return GetRecordBlock();
}

void OzmLevel1CacheItem_c::SetSharedData(OzmDataBlock_c *pBlock,
                                         std::unique_ptr<OzmMinMaxCubeBase_c> pHierarchy,
                                         uint64_t uContentHash, int32_t eNewState)
{
  const uint64_t uOldKey = pRecord ? GetRecord()->uKey : 0;
  uint64_t uKey = 0;
  if (uContentHash != 0) uKey = OzmVolumeDataChunk_GetSaltedShapeHash(cChunk) ^ uContentHash;
  // A block without a hash is stored under a fresh key (drawn by the attach).
  Attach(pBlock, std::move(pHierarchy), uKey);
  const uint64_t uNewKey = pRecord ? GetRecord()->uKey : 0;
  if (eState == eOzmLevel1Clean && uNewKey == uOldKey) eNewState = eOzmLevel1Clean;
  FinishWrite(eNewState);
  Stamp(pBlock == nullptr);
}

void OzmLevel1CacheItem_c::SetConstantInternal(float rValue, int32_t eFormat, int32_t eNewState)
{
  const uint64_t uKey = OzmVolumeDataChunk_GetConstantDataHash(cChunk, rValue, eFormat);
  Record_t *pFound = uKey != 0 ? pCache->FindRecord(uKey) : nullptr;
  OzmDataBlock_c *pBlock = pFound && pFound->pPayload
                               ? pFound->pPayload.get()
                               : OzmVolumeDataChunk_CreateConstantDataBlock(
                                     cChunk, eFormat, cChunk.pLayer->GetComponentCount(), rValue)
                                     .release();
  Attach(pBlock, nullptr, uKey);
  FinishWrite(eNewState);
  isConstant = true;
  rConstantValue = rValue;
}

OzmDataBlock_c *OzmLevel1CacheItem_c::CreateDataBlockWithHash(uint64_t *pHash)
{
  const uint64_t h = pHash ? *pHash : 0;
  const uint64_t uSalt = OzmVolumeDataChunk_GetSaltedShapeHash(cChunk);
  const int32_t eFormat = cChunk.pLayer->GetFormat();
  uint64_t uKey = 0;
  OzmDataBlock_c *pBlock = nullptr;
  int32_t eNewState = eOzmLevel1Changed;
  if (h != 0) {
    uKey = uSalt ^ h;
    Record_t *pFound = uKey != 0 ? pCache->FindRecord(uKey) : nullptr;
    if (pFound && pFound->pPayload) {
      pBlock = pFound->pPayload.get();
      eNewState = eState == eOzmLevel1Clean ? eOzmLevel1Clean : eOzmLevel1Changed;
    }
  }
  if (!pBlock) {
    Record_t *pOld = GetRecord();
    const bool isSoleUser = pOld && pOld->pUsers && !pOld->pUsers->pNext;
    if (isSoleUser && pOld->pPayload && pOld->pPayload->GetFormat() == eFormat) {
      pBlock = pOld->pPayload.get();
      pBlock->Release();
    } else {
      pBlock =
          OzmVolumeDataChunk_CreateDataBlock(cChunk, eFormat, cChunk.pLayer->GetComponentCount()).release();
    }
  }
  Attach(pBlock, nullptr, uKey);
  FinishWrite(eNewState);
  if (pHash) *pHash = GetDataHash();
  return pBlock;
}

Ozm::KavraLib::DataBlock *OzmLevel1CacheItem_c::CreateDataBlock()
{
  return CreateDataBlockWithHash(nullptr);
}

Ozm::KavraLib::DataBlock *OzmLevel1CacheItem_c::GetDataBlockForWrite()
{
  OzmDataBlock_c *pBlock = GetRecordBlock();
  const int32_t eFormat = cChunk.pLayer->GetFormat();
  if (pBlock && pBlock->GetFormat() == eFormat) {
    Record_t *p = GetRecord();
    if (p->pUsers && p->pUsers->pNext) {
      // Shared: a private copy, the other users keep the old samples.
      const float arRange[2] = {0, 1};
      pBlock = OzmDataBlock_c::CreateForRequest(pBlock, (Format)eFormat, arRange, false, 0, 0).release();
    }
    Attach(pBlock, nullptr, 0);
  } else {
    pBlock = CreateDataBlockWithHash(nullptr);
    memset(pBlock->GetWriteBuffer((Format)eFormat), 0, (size_t)pBlock->GetAllocatedByteSize());
  }
  FinishWrite(eOzmLevel1Changed);
  return pBlock;
}

void OzmLevel1CacheItem_c::SetConstant(double rValue)
{
  SetConstantInternal((float)rValue, cChunk.pLayer->GetFormat(), eOzmLevel1Changed);
}

void OzmLevel1CacheItem_c::CopyFrom(Ozm::KavraLib::VolumeDataCacheItem *pSourceItem)
{
  if (pSourceItem->IsConstant()) {
    SetConstant(pSourceItem->GetConstantValue());
    return;
  }
  auto *s = static_cast<OzmDataBlock_c *>(pSourceItem->GetDataBlock());
  const OzmVolumeDataLayer_c *pLayer = cChunk.pLayer;
  if (!s || (int32_t)s->GetFormat() != (int32_t)pLayer->GetFormat())
    OZM_ERROR(OZMVOLUMEDATACACHE_SRC,
              "Can only copy datablocks with the same format as the target cache item's datablock");
  if (s->GetComponentCount() != pLayer->GetComponentCount())
    OZM_ERROR(
        OZMVOLUMEDATACACHE_SRC,
        "Can only copy datablocks with the same number of components as the target cache item's datablock");
  // The source's content hash in this layer's terms. A source without a hash shares with nothing: two
  // unrelated blocks must never meet under one key.
  uint64_t h = 0;
  auto *pSource = dynamic_cast<OzmVolumeDataCacheItem_c *>(pSourceItem);
  const uint64_t uSourceHash = pSource ? pSource->GetDataHash() : 0;
  const auto *pSourceChunk = static_cast<const OzmVolumeDataChunk_c *>(pSourceItem->GetChunk());
  if (uSourceHash != 0 && pSourceChunk && pSourceChunk->GetLayer())
    h = uSourceHash ^ pSourceChunk->GetLayer()->GetFormatHashSeed(s->GetFormat()) ^
        pLayer->GetFormatHashSeed(-1);
  if (h != 0) {
    Record_t *pFound = pCache->FindRecord(h ^ OzmVolumeDataChunk_GetSaltedShapeHash(cChunk));
    if (pFound && pFound->pPayload) {
      SetSharedData(pFound->pPayload.get(), nullptr, h, eOzmLevel1Changed);
      return;
    }
  }
  OzmDataBlock_c *d = CreateDataBlockWithHash(&h);
  for (int32_t i = 0; i < 4; ++i)
    if (s->GetSize64(i) != d->GetSize64(i))
      OZM_ERROR(OZMVOLUMEDATACACHE_SRC,
                "Can only copy datablocks with the same size as the target cache item's datablock");
  float arRange[2];
  d->CopyFrom(Ozm::KavraLib::DataBlock::MEMORY_CPU, s, ValueRangeOf(pLayer, arRange), false, 0, 0);
}

void OzmLevel1CacheItem_c::AdoptDataBlock(OzmDataBlock_c *pBlock)
{
  SetSharedData(pBlock, nullptr, 0, eOzmLevel1Clean);
}

void OzmLevel1CacheItem_c::SetPriorityFactors(const float arFactor[8])
{
  std::copy(arFactor, arFactor + 8, arPriorityFactor);
}

float OzmLevel1CacheItem_c::GetPriorityFactor(int32_t nUnit)
{
  // Plug-ins may ask for any unit: units other than 0 to 7 have the neutral factor.
  return nUnit >= 0 && nUnit < 8 ? arPriorityFactor[nUnit] : 1.0f;
}

Ozm::KavraLib::VolumeDataChunk *OzmLevel1CacheItem_c::GetChildChunk(int32_t nIndex)
{
  if (!isChildChunksBuilt) {
    const OzmVolumeDataLayer_c *pFiner = cChunk.pLayer ? cChunk.pLayer->GetFiner() : nullptr;
    if (pFiner) {
      int64_t anChild[8];
      cChunk.pLayer->GetChildChunkIndices(cChunk.nChunkIndex, pFiner, anChild);
      for (int32_t i = 0; i < 8; ++i)
        if (anChild[i] >= 0) apChildChunks[i] = std::make_unique<OzmVolumeDataChunk_c>(pFiner, anChild[i]);
    }
    isChildChunksBuilt = true;
  }
  return nIndex >= 0 && nIndex < 8 ? apChildChunks[nIndex].get() : nullptr;
}

uint64_t OzmLevel1CacheItem_c::GetDataHash()
{
  if (isConstant) return OzmVolumeDataHash_OfConstant(rConstantValue);
  if (!pRecord) return 0;
  return GetRecord()->uKey ^ OzmVolumeDataChunk_GetSaltedShapeHash(cChunk);
}

OzmMinMaxCubeBase_c *OzmLevel1CacheItem_c::GetMinMaxHierarchy()
{
  Record_t *p = GetRecord();
  if (!p || !p->pPayload) return nullptr;
  if (!p->pHierarchy) {
    const OzmVolumeDataLayer_c *pLayer = cChunk.pLayer;
    float arRange[2];
    p->pHierarchy = OzmMinMaxCube_CreateForDataBlock(p->pPayload.get(), ValueRangeOf(pLayer, arRange),
                                                     pLayer->GetNoValue(), pLayer->IsUseNoValue());
  }
  return p->pHierarchy.get();
}

void OzmLevel1CacheItem_c::ComputeStatistics()
{
  if (isStatisticsValid) return;
  const OzmVolumeDataLayer_c *pLayer = cChunk.pLayer;
  const bool isUseNoValue = pLayer->IsUseNoValue();
  const float rNoValue = pLayer->GetNoValue();
  if (isConstant) {
    rMinimum = rMaximum = rConstantValue;
    isContainsNoValue = isUseNoValue && rConstantValue == rNoValue;
  } else if (OzmDataBlock_c *pBlock = GetRecordBlock()) {
    float arRange[2];
    ValueRangeOf(pLayer, arRange);
    rMinimum = arRange[0], rMaximum = arRange[1];
    if (isUseNoValue) {
      isContainsNoValue = pBlock->GetValueRangeExcluding(rMinimum, rMaximum, rNoValue);
    } else {
      pBlock->GetValueRange(rMinimum, rMaximum);
      isContainsNoValue = false;
    }
  } else {
    return; // no data: nothing to compute (the cache asks only items that hold data)
  }
  isStatisticsValid = true;
}

void OzmLevel1CacheItem_c::ComputeRangeStatistics()
{
  if (isRangeStatisticsValid) return;
  const OzmVolumeDataLayer_c *pLayer = cChunk.pLayer;
  float arRange[2];
  ValueRangeOf(pLayer, arRange);
  const float m = arRange[0];
  if (isConstant) {
    rRangeMinimum = rRangeMaximum = rConstantValue;
    isContainsRangeMinOrLess = m >= rConstantValue;
  } else if (OzmDataBlock_c *pBlock = GetRecordBlock()) {
    float arOut[2] = {arRange[0], arRange[1]};
    isContainsRangeMinOrLess = pBlock->GetValueRangeAboveMinimum(arOut);
    rRangeMinimum = arOut[0], rRangeMaximum = arOut[1];
  } else {
    return;
  }
  isRangeStatisticsValid = true;
}

void OzmLevel1CacheItem_c::GetMinMax(float arMinMax[2])
{
  ComputeStatistics();
  arMinMax[0] = rMinimum, arMinMax[1] = rMaximum;
}

bool OzmLevel1CacheItem_c::ContainsNoValue()
{
  ComputeStatistics();
  return cChunk.pLayer->IsUseNoValue() && isContainsNoValue;
}

bool OzmLevel1CacheItem_c::IsAllNoValue()
{
  ComputeStatistics();
  return cChunk.pLayer->IsUseNoValue() && rMaximum == cChunk.pLayer->GetNoValue();
}

void OzmLevel1CacheItem_c::GetMinMaxAboveRangeMin(float arMinMax[2])
{
  if (cChunk.pLayer->IsUseNoValue()) return GetMinMax(arMinMax);
  ComputeRangeStatistics();
  arMinMax[0] = rRangeMinimum, arMinMax[1] = rRangeMaximum;
}

bool OzmLevel1CacheItem_c::ContainsRangeMinOrLess()
{
  if (cChunk.pLayer->IsUseNoValue()) return ContainsNoValue();
  ComputeRangeStatistics();
  return isContainsRangeMinOrLess;
}

bool OzmLevel1CacheItem_c::IsAllRangeMinOrLess()
{
  if (cChunk.pLayer->IsUseNoValue()) return IsAllNoValue();
  ComputeRangeStatistics();
  return cChunk.pLayer->GetValueRange()->rMin >= rRangeMaximum;
}

int32_t OzmLevel1CacheItem_c::GetChildItems(OzmLevel1CacheItem_c *apOut[8])
{
  int32_t n = 0;
  for (int32_t i = 0; i < 8; ++i)
    if ((apOut[i] = apChildren[i])) ++n;
  return n;
}

bool OzmLevel1CacheItem_c::HasChildItems() const
{
  for (OzmLevel1CacheItem_c *p : apChildren)
    if (p) return true;
  return false;
}

OzmPendingVolumeDataRequest *OzmLevel1CacheItem_c::GetFirstPendingRequest() const
{
  OZM_ASSERT(!lpcRequesters.empty(), OZMVOLUMEDATACACHE_SRC);
  OzmPendingVolumeDataRequest *pFirst = lpcRequesters.front();
  for (OzmPendingVolumeDataRequest *p : lpcRequesters)
    if (p->uSequenceNumber < pFirst->uSequenceNumber) pFirst = p;
  return pFirst;
}

void OzmLevel1CacheItem_c::WriteToLOD()
{
  if (!pParent || !OzmLevel1CacheItem_WritesToLOD(eState)) return;
  if (isConstant && pParent->isConstant && rConstantValue == pParent->rConstantValue) return;
  OzmDataBlock_c *pSource = GetRecordBlock();
  if (!pSource) return;
  const OzmVolumeDataChunk_c &rParent = pParent->cChunk;
  int32_t anP5[6], anQ5[6], anP6[6], anQ6[6], anC5[6], anD5[6], anC6[6], anD6[6];
  rParent.GetMinMax(anP5, anQ5);
  rParent.GetMinMaxExcludingMargin(anP6, anQ6);
  cChunk.GetMinMax(anC5, anD5);
  cChunk.GetMinMaxExcludingMargin(anC6, anD6);
  const int32_t p = rParent.GetLOD(), c = cChunk.GetLOD();
  const int32_t iFull = cChunk.pLayer->iFullResolutionDimension;
  int32_t anDestination[3], anSource[3], anCount[3], eFullBlockDimension = -1;
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t d = cChunk.GetDimension(k);
    if (d < 0) {
      anDestination[k] = anSource[k] = 0, anCount[k] = 1;
      continue;
    }
    const int32_t nStart = anC5[d] < anP6[d] ? anC5[d] : anC6[d];
    const int32_t nEnd = anD5[d] >= anQ6[d] ? anD5[d] : anD6[d];
    if (d == iFull) {
      anDestination[k] = nStart - anP5[d];
      anSource[k] = nStart - anC5[d];
      anCount[k] = nEnd - nStart;
      eFullBlockDimension = k;
    } else {
      anDestination[k] = (nStart - anP5[d]) >> p;
      anSource[k] = (nStart - anC5[d]) >> c;
      anCount[k] = anD5[d] >= anQ6[d] ? (anD5[d] - nStart + (1 << p) - 1) >> p : (anD6[d] - nStart) >> p;
    }
  }
  auto *pDestination = static_cast<OzmDataBlock_c *>(pParent->GetDataBlockForWrite());
  OzmDataBlock_c::DownsampleFrom(pDestination, pSource, anDestination[0], anDestination[1], anDestination[2],
                                 anCount[0], anCount[1], anCount[2], anSource[0], anSource[1], anSource[2],
                                 eFullBlockDimension);
}

void OzmLevel1CacheItem_c::FlushChildrenToLOD()
{
  for (OzmLevel1CacheItem_c *pChild : apChildren) {
    if (!pChild || !pChild->isHoldsParent) continue;
    pChild->FlushChildrenToLOD();
    pChild->WriteToLOD();
    pChild->isHoldsParent = false;
    pCache->UnpinItem(this, false, 0);
  }
}

void OzmLevel1CacheItem_c::ReleaseItem(OzmBulkDataItem_c *pReleased)
{
  OzmBulkDataItem_c *pWas = pCache->pRecordBeingReleased;
  pCache->pRecordBeingReleased = pReleased;
  pCache->ReleaseItemData(this);
  pCache->pRecordBeingReleased = pWas;
}

// ---------------------------------------------------------------------------------------------------------------
// OzmVolumeDataCacheItemTemp_c

OzmVolumeDataCacheItemTemp_c::OzmVolumeDataCacheItemTemp_c(OzmLevel1CacheItem_c *pItem, int32_t eFormat,
                                                           bool isReplaceNoValue, float rReplacement)
    : m_pItem(pItem), m_eFormat(eFormat), m_isReplaceNoValue(isReplaceNoValue), m_rReplacement(rReplacement)
{}

OzmVolumeDataCacheItemTemp_c::~OzmVolumeDataCacheItemTemp_c() = default;

Ozm::KavraLib::DataBlock *OzmVolumeDataCacheItemTemp_c::GetDataBlock()
{
  return GetCurrentDataBlock();
}

OzmDataBlock_c *OzmVolumeDataCacheItemTemp_c::GetCurrentDataBlock()
{
  if (m_pConverted) return m_pConverted.get();
  const OzmVolumeDataLayer_c *pLayer = m_pItem->GetLayer();
  if (m_pItem->IsConstant()) {
    m_pConverted = OzmVolumeDataChunk_CreateConstantDataBlock(
        m_pItem->cChunk, m_eFormat, pLayer->GetComponentCount(), (float)GetConstantValue());
  } else if (OzmDataBlock_c *pSource = m_pItem->GetCurrentDataBlock()) {
    float arRange[2];
    const float rNoValue = pLayer->GetNoValue();
    m_pConverted = OzmDataBlock_c::CreateForRequest(pSource, (Format)m_eFormat, ValueRangeOf(pLayer, arRange),
                                                    pLayer->IsUseNoValue(), rNoValue,
                                                    m_isReplaceNoValue ? m_rReplacement : rNoValue);
  }
  return m_pConverted.get();
}

double OzmVolumeDataCacheItemTemp_c::GetConstantValue()
{
  const float r = (float)m_pItem->GetConstantValue();
  const OzmVolumeDataLayer_c *pLayer = m_pItem->GetLayer();
  if (m_isReplaceNoValue && pLayer->IsUseNoValue() && r == pLayer->GetNoValue()) return m_rReplacement;
  return r;
}

uint64_t OzmVolumeDataCacheItemTemp_c::GetDataHash()
{
  if (m_pItem->IsConstant()) return OzmVolumeDataHash_OfConstant((float)GetConstantValue());
  const OzmVolumeDataLayer_c *pLayer = m_pItem->GetLayer();
  uint64_t r = 0;
  if (m_isReplaceNoValue) {
    uint64_t x = (uint64_t)FloatBits(pLayer->GetNoValue()) * 0x87c37b91114253d5ull;
    x = RotateLeft(x, 31) * 0x4cf5ad432745937full;
    x = RotateLeft(x ^ 0xff51afd7ed558ccdull, 27);
    r = (uint64_t)(int64_t)(int32_t)(uint32_t)(x * 5 + 0x52dce729);
  }
  return (pLayer->GetFormatHashSeed(m_eFormat) + r) ^ m_pItem->GetDataHash() ^ pLayer->GetFormatHashSeed(-1);
}

Ozm::KavraLib::DataBlock *OzmVolumeDataCacheItemTemp_c::GetDataBlockForWrite()
{
  OZM_ERROR(OZMVOLUMEDATACACHE_SRC, "Can't modify datablock in a temp item");
}
void OzmVolumeDataCacheItemTemp_c::SetConstant(double)
{
  OZM_ERROR(OZMVOLUMEDATACACHE_SRC, "Can't set constant in a temp item");
}
void OzmVolumeDataCacheItemTemp_c::CopyFrom(Ozm::KavraLib::VolumeDataCacheItem *)
{
  OZM_ERROR(OZMVOLUMEDATACACHE_SRC, "Can't copy datablock into a temp item");
}
Ozm::KavraLib::DataBlock *OzmVolumeDataCacheItemTemp_c::CreateDataBlock()
{
  return CreateDataBlockWithHash(nullptr);
}
void OzmVolumeDataCacheItemTemp_c::SetPriorityFactors(const float[8])
{
  OZM_ERROR(OZMVOLUMEDATACACHE_SRC, "Can't set priority factor on temp item");
}
Ozm::KavraLib::VolumeDataChunk *OzmVolumeDataCacheItemTemp_c::GetChildChunk(int32_t)
{
  OZM_ERROR(OZMVOLUMEDATACACHE_SRC, "Can't get child chunks on temp item");
}
OzmDataBlock_c *OzmVolumeDataCacheItemTemp_c::CreateDataBlockWithHash(uint64_t *)
{
  OZM_ERROR(OZMVOLUMEDATACACHE_SRC, "Can't create datablock in a temp item");
}
void OzmVolumeDataCacheItemTemp_c::AdoptDataBlock(OzmDataBlock_c *)
{
  OZM_ERROR(OZMVOLUMEDATACACHE_SRC, "Seriously?");
}
OzmMinMaxCubeBase_c *OzmVolumeDataCacheItemTemp_c::GetMinMaxHierarchy()
{
  OZM_ERROR(OZMVOLUMEDATACACHE_SRC, "Can't get min/max hierarchy for a temp item");
}
uint32_t OzmVolumeDataCacheItemTemp_c::GetTimestamp()
{
  OZM_ERROR(OZMVOLUMEDATACACHE_SRC, "Can't get timestamp of a temp item");
}
bool OzmVolumeDataCacheItemTemp_c::AreChildrenZero()
{
  OZM_ERROR(OZMVOLUMEDATACACHE_SRC, "Can't check if children are zero for a temp item");
}
OzmLevel1CacheItem_c *OzmVolumeDataCacheItemTemp_c::GetParent()
{
  OZM_ERROR(OZMVOLUMEDATACACHE_SRC, "Can't get parent for a temp item");
}
OzmLevel1CacheItem_c *OzmVolumeDataCacheItemTemp_c::GetParentItem()
{
  OZM_ERROR(OZMVOLUMEDATACACHE_SRC, "Can't get parent for a temp item");
}
int32_t OzmVolumeDataCacheItemTemp_c::GetChildItems(OzmLevel1CacheItem_c *[8])
{
  OZM_ERROR(OZMVOLUMEDATACACHE_SRC, "Can't check if children are available for a temp item");
}
void OzmVolumeDataCacheItemTemp_c::WriteToLOD()
{
  OZM_ERROR(OZMVOLUMEDATACACHE_SRC, "Can't write temp item to LOD");
}

// ---------------------------------------------------------------------------------------------------------------
// OzmCombinedVolumeDataCacheItem_c

void OzmCombinedVolumeDataCacheItem_c::OzmVolumeDataChunkCombined_c::GetMinMax(int32_t anMin[6],
                                                                               int32_t anMax[6]) const
{
  std::copy(anMin5, anMin5 + 6, anMin);
  std::copy(anMax5, anMax5 + 6, anMax);
}

void OzmCombinedVolumeDataCacheItem_c::OzmVolumeDataChunkCombined_c::GetMinMaxExcludingMargin(
    int32_t anMin[6], int32_t anMax[6]) const
{
  std::copy(anMin6, anMin6 + 6, anMin);
  std::copy(anMax6, anMax6 + 6, anMax);
}

OzmCombinedVolumeDataCacheItem_c::OzmCombinedVolumeDataCacheItem_c(OzmVolumeDataCacheItem_c **ppItems,
                                                                   int32_t nCount)
    : m_ppItems(ppItems), m_nCount(nCount), m_pChunk(std::make_unique<OzmVolumeDataChunkCombined_c>())
{
  OZM_ASSERT(nCount >= 1, OZMVOLUMEDATACACHE_SRC);
  OzmVolumeDataChunkCombined_c &u = *m_pChunk;
  u.ppItems = ppItems, u.nCount = nCount;
  for (int32_t i = 0; i < nCount; ++i) {
    int32_t a5[6], b5[6], a6[6], b6[6];
    const auto *pChunk = static_cast<const OzmVolumeDataChunk_c *>(ppItems[i]->GetChunk());
    pChunk->GetMinMax(a5, b5);
    pChunk->GetMinMaxExcludingMargin(a6, b6);
    for (int32_t d = 0; d < 6; ++d) {
      u.anMin5[d] = i == 0 ? a5[d] : std::min(u.anMin5[d], a5[d]);
      u.anMax5[d] = i == 0 ? b5[d] : std::max(u.anMax5[d], b5[d]);
      u.anMin6[d] = i == 0 ? a6[d] : std::min(u.anMin6[d], a6[d]);
      u.anMax6[d] = i == 0 ? b6[d] : std::max(u.anMax6[d], b6[d]);
    }
  }
  const auto *pFirst = static_cast<const OzmVolumeDataChunk_c *>(ppItems[0]->GetChunk());
  const OzmVolumeDataLayer_c *pLayer = pFirst->GetLayer();
  const int32_t nLOD = pFirst->GetLOD();
  auto *pFirstBlock = static_cast<OzmDataBlock_c *>(ppItems[0]->GetDataBlock());
  OZM_ASSERT(pFirstBlock, OZMVOLUMEDATACACHE_SRC);
  int32_t anSize[4];
  const int32_t nDimensions = BlockShape(pLayer, nLOD, u.anMin5, u.anMax5, anSize);
  m_pBlock = CreateBlock(nDimensions, pFirstBlock->GetFormat(), pLayer->GetComponentCount(), anSize, false);
  int32_t anMap[4];
  for (int32_t k = 0; k < 4; ++k)
    anMap[k] = OzmDimensionGroup_GetDimension(pLayer->eChunkDimensionGroup, k);
  for (int32_t i = 0; i < nCount; ++i) {
    int32_t s5[6], t5[6], s6[6], t6[6];
    const auto *pChunk = static_cast<const OzmVolumeDataChunk_c *>(ppItems[i]->GetChunk());
    pChunk->GetMinMax(s5, t5);
    pChunk->GetMinMaxExcludingMargin(s6, t6);
    int32_t anDestination[6], anSource[6], anCount[6];
    bool isEmptyRegion = false;
    for (int32_t d = 0; d < 6; ++d) {
      int32_t lo = s6[d] > u.anMin6[d] ? s6[d] : s5[d];
      int32_t hi = t6[d] < u.anMax6[d] ? t6[d] : t5[d];
      lo = std::max(lo, u.anMin5[d]);
      hi = std::min(hi, u.anMax5[d]);
      if (lo >= hi) isEmptyRegion = true;
      anDestination[d] = lo - u.anMin5[d];
      anSource[d] = lo - s5[d];
      anCount[d] = hi - lo;
      const bool isDecimated = OzmDimensionGroup_ContainsDimension(pLayer->eChunkDimensionGroup, d) &&
                               d != pLayer->iFullResolutionDimension;
      if (isDecimated && nLOD > 0) {
        anDestination[d] >>= nLOD;
        anSource[d] >>= nLOD;
        anCount[d] = (int32_t)(((int64_t)anCount[d] + (1ll << nLOD) - 1) >> nLOD);
      }
    }
    if (isEmptyRegion) continue;
    auto *pBlock = static_cast<OzmDataBlock_c *>(ppItems[i]->GetDataBlock());
    if (!pBlock) continue;
    OzmDataBlock_c::CopyBox(m_pBlock.get(), pBlock, anDestination, anSource, anCount, anMap, anMap);
  }
}

OzmCombinedVolumeDataCacheItem_c::~OzmCombinedVolumeDataCacheItem_c() = default;

Ozm::KavraLib::DataBlock *OzmCombinedVolumeDataCacheItem_c::GetDataBlock()
{
  return m_pBlock.get();
}

bool OzmCombinedVolumeDataCacheItem_c::IsConstant()
{
  const double r = m_ppItems[0]->GetConstantValue();
  for (int32_t i = 0; i < m_nCount; ++i)
    if (!m_ppItems[i]->IsConstant() || (float)m_ppItems[i]->GetConstantValue() != (float)r) return false;
  return true;
}

Ozm::KavraLib::DataBlock *OzmCombinedVolumeDataCacheItem_c::GetDataBlockForWrite()
{
  OZM_ERROR(OZMVOLUMEDATACACHE_SRC, "Can't modify datablock in a combined item");
}
void OzmCombinedVolumeDataCacheItem_c::SetConstant(double)
{
  OZM_ERROR(OZMVOLUMEDATACACHE_SRC, "Can't modify set constant in a combined item");
}
void OzmCombinedVolumeDataCacheItem_c::CopyFrom(Ozm::KavraLib::VolumeDataCacheItem *)
{
  OZM_ERROR(OZMVOLUMEDATACACHE_SRC, "Can't copy datablock into a combined item");
}
Ozm::KavraLib::DataBlock *OzmCombinedVolumeDataCacheItem_c::CreateDataBlock()
{
  OZM_ERROR(OZMVOLUMEDATACACHE_SRC, "Can't create datablock in a combined item");
}
void OzmCombinedVolumeDataCacheItem_c::SetPriorityFactors(const float[8])
{
  OZM_ERROR(OZMVOLUMEDATACACHE_SRC, "Can't set priority factors on a combined item");
}
Ozm::KavraLib::VolumeDataChunk *OzmCombinedVolumeDataCacheItem_c::GetChildChunk(int32_t)
{
  OZM_ERROR(OZMVOLUMEDATACACHE_SRC, "Can't get child chunks on combined item");
}

// ---------------------------------------------------------------------------------------------------------------
// OzmVolumeDataLevel1Cache_c

OzmVolumeDataLevel1Cache_c::OzmVolumeDataLevel1Cache_c(int32_t nProcessingUnit,
                                                       OzmBulkDataManager_c *pManager)
    : m_nProcessingUnit(nProcessingUnit)
{
  pBulkDataManager = pManager;
}

OzmVolumeDataLevel1Cache_c::~OzmVolumeDataLevel1Cache_c()
{
  OzmScopedLock oLock(_cCacheItemMutex, __FILE__, __LINE__);
  while (OzmPendingVolumeDataRequest *p = m_pQueueHead) {
    m_pQueueHead = p->pNext;
    delete p;
  }
  m_pQueueTail = nullptr;
  m_oItems.DeleteAllItems();
}

OzmLevel1CacheItem_c *OzmVolumeDataLevel1Cache_c::FindItem(const OzmVolumeDataChunk_c &rChunk, bool isCreate)
{
  OzmScopedLock oLock(_cCacheItemMutex, __FILE__, __LINE__);
  if (!isCreate) return m_oItems.LookupItem(rChunk);
  return m_oItems.LookupItem(rChunk, [&] { return new OzmLevel1CacheItem_c(this, rChunk); });
}

void OzmVolumeDataLevel1Cache_c::WriteBack(OzmLevel1CacheItem_c *pItem, bool isForce)
{
  OzmScopedLock oLock(_cCacheItemMutex, __FILE__, __LINE__);
  pItem->FlushChildrenToLOD();
  if (pItem->isHoldsParent) {
    pItem->WriteToLOD();
    UnpinItem(pItem->pParent, false, 0);
    pItem->isHoldsParent = false;
  }
  if (!pLevel2 || !(pItem->eState == eOzmLevel1Changed || (isForce && pItem->eState == eOzmLevel1Clean)))
    return;
  // Always taken (the mutex is recursive for LockAll's holder): any other thread must wait for it.
  OzmScopedLock oLevel2(pLevel2->_cCacheLockingMutex, __FILE__, __LINE__);
  pLevel2->WriteBack(pItem, isForce);
}

void OzmVolumeDataLevel1Cache_c::ReleaseItemData(OzmLevel1CacheItem_c *pItem)
{
  OzmScopedLock oLock(_cCacheItemMutex, __FILE__, __LINE__);
  WriteBack(pItem, false);
  pItem->FlushChildrenToLOD();
  pItem->WriteToLOD();
  uint64_t uKey = 0;
  SetItemData(pItem, nullptr, uKey, 0);
  pItem->isConstant = false;
  pItem->isStatisticsValid = pItem->isRangeStatisticsValid = false;
  if (pItem->eState != eOzmLevel1NoData) pItem->eState = eOzmLevel1NeedsData;
}

void OzmVolumeDataLevel1Cache_c::TrimToLimits()
{
  const OzmVolumeDataCacheLimits_s oLimits = OzmVolumeDataCache_GetLimits();
  const OzmVolumeDataCacheTrim_s o = OzmVolumeDataCache_GetTrim(oLimits, m_nProcessingUnit);
  nKeepTimeMs = (uint32_t)std::max(oLimits.nProcessingGPUCacheTimeout, 0);
  TrimMemory(o.nLimitA, o.nLimitB, o.nLinger);
}

void OzmVolumeDataLevel1Cache_c::PinParents(OzmLevel1CacheItem_c *pItem)
{
  OzmScopedLock oLock(_cCacheItemMutex, __FILE__, __LINE__);
  for (OzmLevel1CacheItem_c *p = pItem;
       p->pParent && p->pParent->eState != eOzmLevel1NoData && !p->isHoldsParent; p = p->pParent) {
    p->isHoldsParent = true;
    PinItem(p->pParent);
  }
}

namespace {

bool IsOfLayout(const OzmLevel1CacheItem_c *p, const OzmFullObjID_g &g)
{
  return p->cChunk.gLayoutKey.nObjID == g.nObjID && p->cChunk.gLayoutKey.nThreadID == g.nThreadID;
}

// The last layer of a layer's family: from its remap source (or itself) along the finer links.
const OzmVolumeDataLayer_c *FamilyEnd(const OzmVolumeDataLayer_c *pLayer)
{
  const OzmVolumeDataLayer_c *p = const_cast<OzmVolumeDataLayer_c *>(pLayer)->GetRemapSourceLayer();
  if (!p) p = pLayer;
  while (p->GetFiner())
    p = p->GetFiner();
  return p;
}

} // namespace

void OzmVolumeDataLevel1Cache_c::MarkLayerItemsUnsaved(const OzmFullObjID_g &gLayout, int32_t nLayerIndex)
{
  OzmScopedLock oLock(_cCacheItemMutex, __FILE__, __LINE__);
  m_oItems.Walk([&](OzmLevel1CacheItem_c *p) {
    if (IsOfLayout(p, gLayout) && p->cChunk.nLayerIndex == nLayerIndex && p->eState == eOzmLevel1Clean)
      p->eState = eOzmLevel1Changed;
  });
}

int32_t OzmVolumeDataLevel1Cache_c::InvalidateItemsInRegion(const OzmVolumeDataLayout_c *pLayout,
                                                            const int32_t anMin[6], const int32_t anMax[6],
                                                            const OzmVolumeDataLayer_c *pExcludedLayer)
{
  OzmScopedLock oLock(_cCacheItemMutex, __FILE__, __LINE__);
  const OzmFullObjID_g gLayout = pLayout->GetKey();
  int32_t nChanged = 0;
  m_oItems.Walk([&](OzmLevel1CacheItem_c *p) {
    const OzmVolumeDataLayer_c *pLayer = p->cChunk.pLayer;
    if (!IsOfLayout(p, gLayout) || !pLayer || pLayer->GetKind() == eOzmVolumeDataLayerKindExtraLOD) return;
    if (pExcludedLayer && FamilyEnd(pLayer) == pExcludedLayer) return;
    int32_t anRegionMin[6], anRegionMax[6];
    if (const OzmVolumeDataChannelMapping_c *pMapping = pLayer->GetChannelMapping())
      pMapping->GetPrimaryRegion(pLayer->GetPrimary() ? pLayer->GetPrimary() : pLayer, p->cChunk.nChunkIndex,
                                 anRegionMin, anRegionMax);
    else
      p->cChunk.GetMinMax(anRegionMin, anRegionMax);
    for (int32_t d = 0; d < 6; ++d)
      if (!(anRegionMin[d] < anMax[d] && anMin[d] < anRegionMax[d])) return;
    if (p->nPendingWrites > 0) return;
    p->eState = eOzmLevel1NeedsData;
    ++nChanged;
  });
  return nChanged;
}

void OzmVolumeDataLevel1Cache_c::InvalidateLayoutItems(const OzmFullObjID_g &gLayout)
{
  OzmScopedLock oLock(_cCacheItemMutex, __FILE__, __LINE__);
  m_oItems.Walk([&](OzmLevel1CacheItem_c *p) {
    if (IsOfLayout(p, gLayout) && p->eState != eOzmLevel1NoData) p->eState = eOzmLevel1NeedsData;
  });
}

void OzmVolumeDataLevel1Cache_c::DeleteLayoutItems(const OzmFullObjID_g &gLayout)
{
  OzmScopedLock oLock(_cCacheItemMutex, __FILE__, __LINE__);
  m_oItems.Walk([&](OzmLevel1CacheItem_c *p) {
    if (!IsOfLayout(p, gLayout)) return;
    // Out of the dependency queue first: its links would otherwise point at the deleted item.
    if (p->isQueued) UnqueueDependency(p);
    p->isQueued = false;
    p->pQueueNext = p->pQueuePrevious = nullptr;
    m_oItems.RemoveItem(p);
  });
}

void OzmVolumeDataLevel1Cache_c::ReRequest(OzmPendingVolumeDataRequest *pRequest,
                                           const OzmPendingChunkList_t &rChunks)
{
  OzmScopedLock oDependencies(oDependencyMutex, __FILE__, __LINE__);
  OzmScopedLock oLock(_cCacheItemMutex, __FILE__, __LINE__);
  // The new inputs list the record before the old ones let it go, so a chunk in both keeps it.
  for (int32_t i = 0; i < rChunks.GetCount(); ++i) {
    OzmLevel1CacheItem_c *s = FindItem(*static_cast<const OzmVolumeDataChunk_c *>(
                                           const_cast<OzmPendingChunkList_t &>(rChunks).GetItemAddress(i)),
                                       true);
    s->lpcRequesters.push_back(pRequest);
    if (pRequest->isInputsRegistered) AddRequesterReference(s);
  }
  if (pRequest->aeInputStatuses) ReleaseInputs(pRequest, true, false);
  pRequest->ReplaceInputs(rChunks);
  if (!pRequest->isInputsRegistered) return;
  for (int32_t i = 0; i < rChunks.GetCount(); ++i) {
    OzmLevel1CacheItem_c *s = FindItem(*static_cast<const OzmVolumeDataChunk_c *>(
                                           const_cast<OzmPendingChunkList_t &>(rChunks).GetItemAddress(i)),
                                       false);
    if (s && NeedsRequest(s)) QueueDependency(s);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// OzmVolumeDataLevel1Cache_c::ProcessingContext_c

void OzmVolumeDataLevel1Cache_c::ProcessingContext_c::ReRequest(OzmVolumeDataRequest_c *pRequest)
{
  ReRequest(pRequest, OzmPendingChunkList_t("OzmVolumeDataLevel1Cache_c::ReRequest"));
}

void OzmVolumeDataLevel1Cache_c::ProcessingContext_c::ReRequest(OzmVolumeDataRequest_c *pRequest,
                                                                const OzmVolumeDataChunk_c &rChunk)
{
  OzmPendingChunkList_t lcChunks("OzmVolumeDataLevel1Cache_c::ReRequest");
  lcChunks.Append(rChunk);
  ReRequest(pRequest, lcChunks);
}

void OzmVolumeDataLevel1Cache_c::ProcessingContext_c::ReRequest(OzmVolumeDataRequest_c *,
                                                                const OzmPendingChunkList_t &rChunks)
{
  pCache->ReRequest(pPendingRequest, rChunks);
  isReRequested = 1;
}

OzmCUDAStream_t OzmVolumeDataLevel1Cache_c::ProcessingContext_c::GetCudaStream()
{
  // A unit without a device gives null, which is listed all the same.
  const int32_t nUnit = pCache->GetProcessingUnit();
  OzmCUDAStream_t p =
      nUnit < 8 && OzmProcessing_c::IsCUDAAvailable() ? OzmProcessing_c::GetNextCUDAStream(nUnit) : nullptr;
  lcCudaStream.Append(p);
  return p;
}

bool OzmVolumeDataLevel1Cache_c::ProcessingContext_c::SerializeItem(OzmVolumeDataCacheItem_c *pItem,
                                                                    OzmBLOB_c &rData, OzmBLOB_c &rHash)
{
  const uint64_t uHash = pItem->GetDataHash();
  rData.Clear();
  if (!pItem->IsConstant()) {
    // A copy the level-2 cache already holds is reused; else serialized with the layer's settings.
    const auto *pChunk = static_cast<const OzmVolumeDataChunk_c *>(pItem->GetChunk());
    if (OzmVolumeDataLevel2Cache_c *pLevel2 = pCache->pLevel2) {
      OzmScopedLock oLock(pLevel2->_cCacheItemMutex, __FILE__, __LINE__);
      if (const OzmBLOB_c *p =
              pLevel2->FindDataByHash(OzmVolumeDataCache_GetCompressionHash(*pChunk) ^ uHash))
        rData.Assign(*p);
    }
  }
  if (!pItem->IsConstant() && rData.IsEmpty()) {
    const auto *pChunk = static_cast<const OzmVolumeDataChunk_c *>(pItem->GetChunk());
    const OzmVolumeDataLayer_c *pLayer = pChunk->GetLayer();
    OzmChunkCodingSettings_s oSettings;
    oSettings.rTolerance = pLayer->GetCompressionTolerance();
    ValueRangeOf(pLayer, oSettings.arValueRange);
    oSettings.isUseNoValue = pLayer->IsUseNoValue();
    oSettings.rNoValue = pLayer->GetNoValue();
    OzmDataBlock_c *pBlock = pItem->GetCurrentDataBlock();
    if (!pBlock || OzmChunkSerializer_c::Serialize(pBlock, rData, (int32_t)pLayer->GetCompressionMethod(),
                                                   oSettings) != 0) {
      rData.Clear();
      return false; // no data: an empty BLOB would read as a constant chunk
    }
  }
  rHash.Allocate(8);
  rHash.SetSize(8);
  void *p = rHash.LockBuffer("ProcessingContext_c::SerializeItem");
  if (!p) return false;
  memcpy(p, &uHash, 8);
  rHash.UnlockBuffer();
  return true;
}
