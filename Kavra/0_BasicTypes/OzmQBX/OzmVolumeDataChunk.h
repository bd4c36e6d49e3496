#pragma once
// Channel mappings, chunks and chunk ranges: the small values that complete volume data layouts and layers.
//
// A channel mapping lets a channel have fewer dimensions than its layout. The trace mapping, the only one,
// keeps a fixed number of values per trace (one column along dimension 0): its layers are built from the
// layout's arrangement through the mapping, and one chunk of a mapped layer stands for the whole column of
// primary chunks along dimension 0 (the index translations assume that dimension 0 has the smallest chunk
// stride of the primary layer, as it has whenever it is in the primary's group).
//
// A chunk names one chunk of one layer; the layout key and layer number let it be matched against a layout
// without touching the layer. A chunk range is the box of chunks of one layer that overlaps a voxel region;
// it enumerates in mixed radix, lowest dimension fastest, and never leaves the layer (coordinates are
// clamped, so a region beyond the volume covers the border chunks). A region whose maximum is not above its
// minimum along some dimension gives an empty range.
//
// All of these are values: no locks, no allocation except the chunk lists the caller hands in.

#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayer.h"
#include "4_ObjectModel/OzmFullObjID.h"
#include "5_ProxyInterface/OzmVolumeDataInterfaces.h"

#include <cstdint>

class OzmVolumeDataChannelMapping_c
{
public:
  virtual ~OzmVolumeDataChannelMapping_c() = default;
  virtual OzmDimensionGroup_e MapDimensionGroup(const OzmVolumeDataLayerDescriptor &rTemplate,
                                                int32_t nMappedValueCount) const = 0;
  virtual int32_t MapExtraMarginAfter(const OzmVolumeDataLayerDescriptor &rTemplate, int32_t d) const = 0;
  virtual int32_t MapExtraMarginBefore(const OzmVolumeDataLayerDescriptor &rTemplate, int32_t d) const = 0;
  virtual int32_t MapBorderAfter(const OzmVolumeDataLayerDescriptor &rTemplate, int32_t d) const = 0;
  virtual int32_t MapBorderBefore(const OzmVolumeDataLayerDescriptor &rTemplate, int32_t d) const = 0;
  virtual int32_t MapVoxelOffset(int32_t d, int32_t nOffset, int32_t nMappedValueCount) const = 0;
  virtual int32_t MapDimensionSize(int32_t d, int32_t nSize, int32_t nMappedValueCount) const = 0;
  virtual int32_t MapBrickSize(const OzmVolumeDataLayerDescriptor &rTemplate, int32_t d,
                               int32_t nMappedValueCount) const = 0;
  virtual int64_t MapChunkIndex(const OzmVolumeDataLayer_c *pPrimary, int64_t nPrimaryChunkIndex,
                                const OzmVolumeDataLayer_c *pMapped) const = 0;
  virtual int32_t VoxelToChunkCoordinate(const OzmVolumeDataLayer_c *pLayer, int32_t nVoxel,
                                         int32_t d) const = 0;
  virtual void GetPrimaryRegion(const OzmVolumeDataLayer_c *pPrimary, int64_t nMappedChunkIndex,
                                int32_t anMin[6], int32_t anMax[6]) const = 0;
  virtual int64_t GetFirstPrimaryChunkIndex(const OzmVolumeDataLayer_c *pPrimary,
                                            int64_t nMappedChunkIndex) const = 0;
  virtual int64_t GetIdentifier() const = 0;
};

class OzmTraceVolumeDataChannelMapping_c : public OzmVolumeDataChannelMapping_c
{
public:
  // The value a channel descriptor's "oChannelMapping" holds for a trace-mapped channel.
  static constexpr int64_t c_nIdentifier = 0x1b6f015eb8864888;

  static const OzmTraceVolumeDataChannelMapping_c *GetInstance();

  OzmDimensionGroup_e MapDimensionGroup(const OzmVolumeDataLayerDescriptor &rTemplate,
                                        int32_t nMappedValueCount) const override;
  int32_t MapExtraMarginAfter(const OzmVolumeDataLayerDescriptor &rTemplate, int32_t d) const override;
  int32_t MapExtraMarginBefore(const OzmVolumeDataLayerDescriptor &rTemplate, int32_t d) const override;
  int32_t MapBorderAfter(const OzmVolumeDataLayerDescriptor &rTemplate, int32_t d) const override;
  int32_t MapBorderBefore(const OzmVolumeDataLayerDescriptor &rTemplate, int32_t d) const override;
  int32_t MapVoxelOffset(int32_t d, int32_t nOffset, int32_t nMappedValueCount) const override;
  int32_t MapDimensionSize(int32_t d, int32_t nSize, int32_t nMappedValueCount) const override;
  int32_t MapBrickSize(const OzmVolumeDataLayerDescriptor &rTemplate, int32_t d,
                       int32_t nMappedValueCount) const override;
  int64_t MapChunkIndex(const OzmVolumeDataLayer_c *pPrimary, int64_t nPrimaryChunkIndex,
                        const OzmVolumeDataLayer_c *pMapped) const override;
  int32_t VoxelToChunkCoordinate(const OzmVolumeDataLayer_c *pLayer, int32_t nVoxel,
                                 int32_t d) const override;
  void GetPrimaryRegion(const OzmVolumeDataLayer_c *pPrimary, int64_t nMappedChunkIndex, int32_t anMin[6],
                        int32_t anMax[6]) const override;
  int64_t GetFirstPrimaryChunkIndex(const OzmVolumeDataLayer_c *pPrimary,
                                    int64_t nMappedChunkIndex) const override;
  int64_t GetIdentifier() const override { return c_nIdentifier; }
};

// One chunk of one layer, handed to plug-ins as the chunk interface; two operations of the engine's own
// follow the interface's.
class OzmVolumeDataChunk_c : public Ozm::KavraLib::VolumeDataChunk
{
public:
  OzmVolumeDataChunk_c() = default;
  OzmVolumeDataChunk_c(const OzmVolumeDataLayer_c *pLayer, int64_t nChunkIndex);
  OzmVolumeDataChunk_c(const OzmVolumeDataChunk_c &) = default;
  OzmVolumeDataChunk_c &operator=(const OzmVolumeDataChunk_c &) = default;
  ~OzmVolumeDataChunk_c() override = default;

  Ozm::KavraLib::VolumeDataLayout *GetLayout() const override; // the layout's read access; null without
  int32_t GetChannel() const override;
  int32_t GetDimensionality() const override; // members of the layer's chunk dimension group
  int32_t GetDimension(int32_t i) const override;
  void GetMinMax(int32_t anMin[6], int32_t anMax[6]) const override; // with margins
  void GetMinMaxExcludingMargin(int32_t anMin[6], int32_t anMax[6]) const override;
  int32_t GetLOD() const override;
  virtual OzmVolumeDataLayout_c *GetLayoutObject() const; // null without a layer
  virtual const OzmVolumeDataLayer_c *GetLayer() const { return pLayer; }

  const OzmVolumeDataLayer_c *pLayer = nullptr;
  OzmFullObjID_g gLayoutKey; // (-1, -1) without a layer
  int32_t nLayerIndex = -1;
  int64_t nChunkIndex = -1;
};

// A chunk with one more 64-bit value (-1 at construction).
class OzmVolumeDataChunkWithLayout_c : public OzmVolumeDataChunk_c
{
public:
  using OzmVolumeDataChunk_c::OzmVolumeDataChunk_c;
  int64_t nValue = -1;
};

class OzmVolumeDataChunkRange_c
{
public:
  // The chunks of the layer overlapping the voxel region (max exclusive).
  OzmVolumeDataChunkRange_c(const OzmVolumeDataLayer_c *pLayer, const int32_t anMin[6],
                            const int32_t anMax[6]);
  // The chunks of the layer overlapping the region that a chunk of another layer covers.
  OzmVolumeDataChunkRange_c(const OzmVolumeDataLayer_c *pLayer, const OzmVolumeDataChunk_c &rChunk);

  // 64-bit: a region of a finely bricked layer can hold more chunks than a list can.
  int64_t GetCount() const { return nCount; }
  // Chunk i of the range (0 <= i < count), lowest dimension fastest.
  void GetChunk(int64_t i, OzmVolumeDataChunk_c *pChunk) const;
  // The range's chunks in range order; the list is emptied first unless isAppend. False, and the list
  // untouched, when the list cannot hold them all.
  bool AppendChunks(OzmVolumeDataChunkList_t *pList, bool isAppend) const;
  // The chunk belongs to the range's layer and lies inside the box.
  bool Contains(const OzmVolumeDataChunk_c &rChunk) const;

  const OzmVolumeDataLayer_c *pLayer;
  OzmFullObjID_g gLayoutKey;
  int32_t nLayerIndex;
  int64_t nCount;     // 0 for an empty range
  int32_t anBegin[6]; // chunk coordinates, inclusive
  int32_t anEnd[6];   // inclusive
  int64_t anRangeStride[6];
  int64_t anLayerStride[6];

private:
  void Init(const int32_t anMin[6], const int32_t anMax[6]);
};
