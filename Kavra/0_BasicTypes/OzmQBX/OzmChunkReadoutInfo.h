#pragma once
// How one chunk's data block lies in its volume, for the kernels that walk a chunk (noise fills, projected
// subsets, resampling): the chunk's voxel range (LOD 0 voxels, maximum exclusive, margins included), the
// block's sizes and pitches and the dimension each block axis runs along, the LOD and the dimensions it
// thins out, the layout's sizes and coordinate ranges, the channel's value range, and an affine transform
// with its inverse. A request fills one per chunk on its stack right before its kernels run; kernels only
// read it. The range without margins closes the record: kernels that must write each output once take it.

#include "5_ProxyInterface/OzmVolumeDataInterfaces.h"

#include <cstdint>

// The transform a caller hands in: x axis0 + y axis1 + z axis2 + origin; x, y, z stand for anDimension.
struct OzmChunkReadoutTransform
{
  double arOrigin[3];
  double arAxis0[3];
  double arAxis1[3];
  double arAxis2[3];
  int32_t anDimension[3];

  static OzmChunkReadoutTransform Identity()
  {
    return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 2}};
  }
};

struct OzmChunkReadoutInfo
{
  int32_t anVoxelMin[6];
  int32_t anVoxelMax[6];
  int32_t anLODCellCount[6];
  int32_t anDimensionAllocatedSize[6];
  int32_t anDimensionPitch[6];
  int32_t anDimensionBitPitch[6];
  int32_t anBufferSize[4];
  int32_t anBufferAllocatedSize[4];
  int32_t anBufferPitch[4];
  int32_t anBufferBitPitch[4];
  int32_t anAxisDimension[4];
  int32_t nLOD;
  uint8_t aisLODReduced[6];
  float arCoordinateMin[6];
  float arCoordinateMax[6];
  int32_t anDimensionSize[6];
  float aarTransformAxis[3][3];
  float aarInverseLinear[3][3];
  float arTransformOrigin[3];
  float arInverseTranslation[3];
  int32_t anTransformDimension[3];
  float rValueRangeMin;
  float rValueRangeMax;
  int32_t anVoxelMinNoMargin[6];
  int32_t anVoxelMaxNoMargin[6];

  // Fills every field from the item's chunk, its layout and the block; ends with SetTransform.
  static void Init(OzmChunkReadoutInfo &rInfo, Ozm::KavraLib::VolumeDataCacheItem *pItem,
                   Ozm::KavraLib::DataBlock *pBlock, const OzmChunkReadoutTransform &rTransform);
  // The transform fields and the inverse (all zero when the axes are linearly dependent).
  static void SetTransform(OzmChunkReadoutInfo &rInfo, const OzmChunkReadoutTransform &rTransform);
  // LOD 0 voxel position (six coordinates) into buffer coordinates: output k for buffer axis k with a
  // dimension d is (position d - voxel minimum d) / 2^lod, undivided where d is not LOD-reduced; others 0.
  static float *ToBufferPosition(const OzmChunkReadoutInfo &rInfo, float *pOut, const float *pPosition);
};

// The resampling workers' name for the same record; block-local sampling coordinates of a full-resolution
// position (indexed by dimension 0 to 2) for sampling axes 0 to 2.
using OzmQBXSampleBlockInfo = OzmChunkReadoutInfo;
void OzmQBXSampleBlockInfo_ToLocal(const OzmQBXSampleBlockInfo &rInfo, const float *pPosition, float *pLocal);
