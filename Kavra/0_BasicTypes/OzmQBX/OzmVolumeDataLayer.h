#pragma once
// Volume data layers: one channel of a volume data layout at one level of detail in one chunk arrangement.
// A layer owns the arithmetic that caches, stores, requests and renderers use to go between chunk indices,
// chunk coordinates and voxel ranges, and carries the layer's produce status, remap source, storage state
// and compression settings.
//
// Chunk indices are 64-bit and mixed-radix, the lowest dimension fastest: index = sum of c[d] x stride[d].
// Voxel numbers count in the layout's full-resolution grid; a chunk of level L covers brick << L voxels
// along each decimated dimension (the full-resolution dimension is never decimated).
//
// A descriptor that makes no chunks is refused where it is built (IsValid false): a brick below one voxel
// would divide by zero, and more chunks than 64 bits count cannot be numbered. Outside input reaches a
// descriptor only through custom layers, which are refused then.
//
// Concurrency: the arithmetic reads immutable descriptor data and takes no lock. The remap cache is read,
// computed and cleared under the static mutex OzmVolumeDataLayout_c::StaticGetRemapInfoMutex(); storage-state
// changes of a registered layout run under its change lock (the volume data cache's lock).

#include "1_CubeData/OzmVC.h"
#include "3_Collections/OzmGrowingList.h"
#include "4_ObjectModel/OzmCompoundSubObj.h"

#include <cstdint>

class OzmVolumeDataChannelMapping_c;
class OzmVolumeDataChunk_c;
class OzmVolumeDataLayout_c;

typedef OzmGrowingList_tc<OzmVolumeDataChunk_c> OzmVolumeDataChunkList_t;

// Kinds of layers.
enum OzmVolumeDataLayerKind_e : int32_t
{
  eOzmVolumeDataLayerKindStandard = 0, // a standard layer at a requested LOD
  eOzmVolumeDataLayerKindNoLOD = 1,    // a channel without LODs, or a custom layer with the layout's margins
  eOzmVolumeDataLayerKindCustom = 2,
  eOzmVolumeDataLayerKindExtraLOD = 3, // beyond the requested LOD count
};

// "OzmQBXProduceStatus".
enum OzmQBXProduceStatus_e : int32_t
{
  eOzmQBXProduceStatusUnavailable = 0,
  eOzmQBXProduceStatusRemapped = 1,
  eOzmQBXProduceStatusNormal = 2,
};

// Where a layer's chunks are kept beyond the memory cache.
enum OzmVolumeDataLayerStorage_e : int32_t
{
  eOzmVolumeDataLayerStorageNone = 0,
  eOzmVolumeDataLayerStorageLevel2 = 1,
  eOzmVolumeDataLayerStorageCacheFile = 2,
};

// A chunk arrangement. Per-dimension arrays have one entry for each dimension 0 to 5.
struct OzmVolumeDataLayerDescriptor
{
  OzmDimensionGroup_e eDimensionGroup = OzmDimensionGroup_e::None; // the dimensions cut into bricks
  int32_t nLOD = 0;
  int32_t iFullResolutionDimension = -1;
  int32_t anBrickSize[6] = {1, 1, 1, 1, 1, 1};
  int32_t anVoxelOffset[6] = {};
  int32_t anDimensionSize[6] = {1, 1, 1, 1, 1, 1};
  int32_t anExtraMarginBefore[6] = {};
  int32_t anExtraMarginAfter[6] = {};
  int32_t isBorder = 0;
  int32_t anBorderBefore[6] = {};
  int32_t anBorderAfter[6] = {};
  int32_t nNegativeMargin = 0;
  int32_t nPositiveMargin = 0;
  // Derived by ComputeDerived.
  OzmDimensionGroup_e eChunkDimensionGroup = OzmDimensionGroup_e::None; // where chunk coordinates vary
  int32_t anChunkCount[6] = {1, 1, 1, 1, 1, 1};
  int64_t anChunkStride[6] = {1, 1, 1, 1, 1, 1};
  int64_t nTotalChunkCount = 0;

  OzmVolumeDataLayerDescriptor() = default;
  // The template through a channel mapping (the template itself without one), derived fields computed.
  OzmVolumeDataLayerDescriptor(const OzmVolumeDataLayerDescriptor &rTemplate,
                               const OzmVolumeDataChannelMapping_c *pMapping, int32_t nMappedValueCount);

  // The derived fields from the others: per dimension of the group n = (size - negative - positive - 1) /
  // brick + 1, elsewhere n = size when an extra margin is set (else 1), at least 1; strides in dimension
  // order. False, and no chunks (total 0), when a brick is below 1 or the counts do not fit.
  bool ComputeDerived();
  bool IsValid() const { return nTotalChunkCount > 0; }
  // Equal arrangements (the border arrays only when the flag is set).
  bool IsEqual(const OzmVolumeDataLayerDescriptor &rOther) const;
  // rGiven with its group united with the layer's and element-wise largest bricks, derived recomputed.
  static OzmVolumeDataLayerDescriptor Merge(const OzmVolumeDataLayerDescriptor &rGiven,
                                            const OzmVolumeDataLayerDescriptor &rLayer);
};

class OzmVolumeDataLayer_c : public OzmVolumeDataLayerDescriptor
{
public:
  // Made by the layout only (OzmVolumeDataLayout_c::AddLayer), which owns it under the number nIndex. A
  // finer layer gets this one as its coarser link; a primary gets it at the end of its next chain.
  OzmVolumeDataLayer_c(const OzmVolumeDataLayerDescriptor &rDescriptor, OzmVolumeDataLayout_c *pLayout,
                       int32_t nIndex, int32_t nChannel, OzmVolumeDataLayer_c *pPrimary,
                       OzmVolumeDataLayer_c *pFiner, OzmVolumeDataLayerKind_e eKind,
                       const OzmVolumeDataChannelMapping_c *pMapping);
  OzmVolumeDataLayer_c(const OzmVolumeDataLayer_c &) = delete;
  OzmVolumeDataLayer_c &operator=(const OzmVolumeDataLayer_c &) = delete;

  // --- Chunk arithmetic ----------------------------------------------------------------------------------
  // For an index below the total count; a dimension of one chunk needs no division.
  void ChunkIndexToPosition(int64_t nIndex, int32_t anPosition[6]) const
  {
    for (int32_t d = 5; d >= 0; --d) {
      if (anChunkCount[d] == 1) {
        anPosition[d] = 0;
        continue;
      }
      const int64_t c = nIndex / anChunkStride[d];
      nIndex -= c * anChunkStride[d];
      anPosition[d] = (int32_t)c;
    }
  }
  int64_t ChunkPositionToIndex(const int32_t anPosition[6]) const
  {
    int64_t n = 0;
    for (int32_t d = 0; d < 6; ++d)
      n += anPosition[d] * anChunkStride[d];
    return n;
  }
  // (voxel - offset, minus the negative margin along the group) / brick, clamped to the chunks.
  int32_t VoxelToChunkCoordinate(int32_t nVoxel, int32_t nDimension) const
  {
    int64_t n = (int64_t)nVoxel - anVoxelOffset[nDimension];
    if (OzmDimensionGroup_ContainsDimension(eDimensionGroup, nDimension)) n -= nNegativeMargin;
    n /= anBrickSize[nDimension];
    return n < 0 ? 0 : n >= anChunkCount[nDimension] ? anChunkCount[nDimension] - 1 : (int32_t)n;
  }
  // The chunk holding a voxel position (floats, floored); mapped layers ask their mapping.
  int64_t GetChunkIndexAtPosition(const float arPosition[6]) const;
  // The chunk's voxel range (max exclusive), without margins tiling the dimension exactly, with margins the
  // stored extent plus the extra margins.
  void GetChunkMinMax(int64_t nIndex, bool isWithMargins, int32_t anMin[6], int32_t anMax[6]) const;
  // The chunk of the coarser layer that holds this one; *pChildBits gets the child's place in it.
  int64_t GetParentChunkIndex(int64_t nIndex, const OzmVolumeDataLayer_c *pCoarser,
                              int32_t *pChildBits) const;
  // The finer layer's chunks inside this one: up to eight, -1 where there is none.
  void GetChildChunkIndices(int64_t nIndex, const OzmVolumeDataLayer_c *pFiner, int64_t anChild[8]) const;
  // Voxels of the layer at its LOD (with margins: each chunk's margins counted), 64-bit.
  int64_t GetVoxelCount(bool isWithMargins) const;
  // A chunk of the primary layer to this layer's numbering (the same index without a mapping).
  int64_t MapChunkIndex(int64_t nPrimaryChunkIndex) const;
  // The chunks overlapping a voxel region (max exclusive), or the region another layer's chunk covers;
  // the list is emptied first unless isAppend. False, and the list untouched, when they do not fit a list.
  bool GetChunksInRegion(const int32_t anMin[6], const int32_t anMax[6], OzmVolumeDataChunkList_t *pList,
                         bool isAppend) const;
  bool GetChunksInChunkRegion(const OzmVolumeDataChunk_c &rChunk, OzmVolumeDataChunkList_t *pList,
                              bool isAppend) const;

  // --- Channel data through the layout -------------------------------------------------------------------
  OzmVCVoxelFormat_e GetFormat() const;
  int32_t GetComponentCount() const;
  bool IsDiscrete() const;
  bool IsUseNoValue() const;
  float GetNoValue() const;
  const OzmVolumeDataChannelMapping_c *GetChannelMapping() const { return m_pMapping; }
  int32_t GetMappedValueCount() const;
  const OzmR32Range_s *GetValueRange() const;
  const OzmR32Range_s *GetEffectiveValueRange() const;
  // The layout's method, wavelet becoming run-length for a channel that allows no lossy compression; the
  // tolerance for a lossy channel, else 0.
  OzmCompressionMethod_e GetCompressionMethod() const;
  float GetCompressionTolerance() const;
  // The seed cache items mix into their content hashes (format -1: the channel's); fatal "Illegal format"
  // outside 0 to 6.
  uint64_t GetFormatHashSeed(int32_t eFormat) const;

  // --- Status and storage --------------------------------------------------------------------------------
  // Normal when the store holds every chunk of a layer in storage state 2; else from the remap source.
  OzmQBXProduceStatus_e GetProduceStatus();
  // The raw status and value (of the primary for channels above 0).
  OzmQBXProduceStatus_e GetStoredProduceStatus() const;
  float GetProduceStatusValue() const;
  // Sets the status of this layer and its next chain; a change clears every remap cache of the layout.
  void SetProduceStatus(OzmQBXProduceStatus_e eStatus, float rValue);
  // Computed on first use and kept until the layout's remap information is cleared.
  OzmVolumeDataLayer_c *GetRemapSourceLayer();
  void SetRemapCandidate(bool isCandidate) { m_isRemapCandidate = isCandidate; }
  bool IsRemapCandidate() const { return m_isRemapCandidate; }
  OzmVolumeDataLayerStorage_e GetStorageState() const { return m_eStorageState; }
  void SetStorageState(OzmVolumeDataLayerStorage_e eState);
  bool IsFullyStored() const;
  int32_t GetCacheKeepTime() const;

  // --- Links -----------------------------------------------------------------------------------------------
  OzmVolumeDataLayout_c *GetLayout() const { return m_pLayout; }
  int32_t GetIndex() const { return m_nIndex; }
  int32_t GetChannel() const { return m_nChannel; }
  OzmVolumeDataLayerKind_e GetKind() const { return m_eKind; }
  OzmVolumeDataLayer_c *GetPrimary() const { return m_pPrimary; }
  OzmVolumeDataLayer_c *GetNext() const { return m_pNext; }
  OzmVolumeDataLayer_c *GetFiner() const { return m_pFiner; }
  OzmVolumeDataLayer_c *GetCoarser() const { return m_pCoarser; }
  // The layer that holds the produce status: the primary, or this one when it has none.
  const OzmVolumeDataLayer_c *GetStatusHolder() const { return m_pPrimary ? m_pPrimary : this; }

private:
  friend class OzmVolumeDataLayout_c;
  OzmVolumeDataLayer_c *ComputeRemapSource();
  OzmQBXProduceStatus_e GetProduceStatusOnce(OzmVolumeDataLayer_c **ppNext);

  OzmVolumeDataLayout_c *m_pLayout;
  int32_t m_nIndex;
  int32_t m_nChannel;
  const OzmVolumeDataChannelMapping_c *m_pMapping;
  OzmVolumeDataLayerKind_e m_eKind;
  OzmVolumeDataLayer_c *m_pPrimary;
  OzmVolumeDataLayer_c *m_pNext = nullptr;
  OzmVolumeDataLayer_c *m_pFiner;
  OzmVolumeDataLayer_c *m_pCoarser = nullptr;
  OzmVolumeDataLayer_c *m_pRemapCache = nullptr; // guarded by the remap-info mutex
  bool m_isRemapCandidate = false;
  OzmQBXProduceStatus_e m_eProduceStatus = eOzmQBXProduceStatusUnavailable;
  float m_rProduceStatusValue = 0;
  OzmVolumeDataLayerStorage_e m_eStorageState = eOzmVolumeDataLayerStorageNone;
};

// The address of a static 0 (Unavailable): the default of the store's produce-status properties.
const int32_t *OzmVolumeDataLayout_GetDefaultProduceStatus();
