#include "0_BasicTypes/OzmQBX/OzmChunkReadoutInfo.h"

#include <cmath>

using namespace Ozm::KavraLib;

void OzmChunkReadoutInfo::Init(OzmChunkReadoutInfo &rInfo, VolumeDataCacheItem *pItem, DataBlock *pBlock,
                               const OzmChunkReadoutTransform &rTransform)
{
  VolumeDataChunk *pChunk = pItem->GetChunk();
  VolumeDataLayout *pLayout = pChunk->GetLayout();
  const ChannelDescriptor oChannel = pLayout->GetChannelDescriptor(pChunk->GetChannel());
  rInfo.rValueRangeMin = oChannel.rValueRangeMin;
  rInfo.rValueRangeMax = oChannel.rValueRangeMax;

  rInfo.nLOD = pChunk->GetLOD();
  pChunk->GetMinMax(rInfo.anVoxelMin, rInfo.anVoxelMax);
  pChunk->GetMinMaxExcludingMargin(rInfo.anVoxelMinNoMargin, rInfo.anVoxelMaxNoMargin);
  const int32_t nDimensionality = pLayout->GetDimensionality();
  for (int d = 0; d < 6; ++d) {
    rInfo.anDimensionPitch[d] = rInfo.anDimensionBitPitch[d] = 0;
    rInfo.anDimensionSize[d] = pLayout->GetDimensionNumSamples(d);
    rInfo.arCoordinateMin[d] = d < nDimensionality ? pLayout->GetDimensionMin(d) : 0.0f;
    rInfo.arCoordinateMax[d] = d < nDimensionality ? pLayout->GetDimensionMax(d) : 0.0f;
    rInfo.anLODCellCount[d] =
        ((1 << rInfo.nLOD) - 1 + rInfo.anVoxelMax[d] - rInfo.anVoxelMin[d]) >> rInfo.nLOD;
    rInfo.aisLODReduced[d] = 1;
    rInfo.anDimensionAllocatedSize[d] = 1;
  }

  int32_t *p = rInfo.anBufferPitch;
  pBlock->GetPitch(p[0], p[1], p[2], p[3]);
  p = rInfo.anBufferAllocatedSize;
  pBlock->GetAllocatedSize(p[0], p[1], p[2], p[3]);
  p = rInfo.anBufferSize;
  pBlock->GetSize(p[0], p[1], p[2], p[3]);

  const int32_t nGroupDimensions = pChunk->GetDimensionality();
  for (int a = 0; a < 4; ++a) {
    rInfo.anBufferBitPitch[a] = a == 0 ? rInfo.anBufferPitch[a] : 8 * rInfo.anBufferPitch[a];
    const int32_t d = a < nGroupDimensions ? pChunk->GetDimension(a) : -1;
    rInfo.anAxisDimension[a] = d;
    if (d < 0 || d > 5) continue;
    rInfo.anDimensionPitch[d] = rInfo.anBufferPitch[a];
    rInfo.anDimensionBitPitch[d] = rInfo.anBufferBitPitch[a];
    rInfo.anDimensionAllocatedSize[d] = rInfo.anBufferAllocatedSize[a];
    if (rInfo.anBufferSize[a] == rInfo.anVoxelMax[d] - rInfo.anVoxelMin[d]) {
      rInfo.aisLODReduced[d] = 0;
      rInfo.anLODCellCount[d] = rInfo.anBufferSize[a];
    }
  }
  SetTransform(rInfo, rTransform);
}

void OzmChunkReadoutInfo::SetTransform(OzmChunkReadoutInfo &rInfo, const OzmChunkReadoutTransform &rTransform)
{
  const double *aAxis[3] = {rTransform.arAxis0, rTransform.arAxis1, rTransform.arAxis2};
  for (int i = 0; i < 3; ++i) {
    rInfo.anTransformDimension[i] = rTransform.anDimension[i];
    rInfo.arTransformOrigin[i] = (float)rTransform.arOrigin[i];
    for (int j = 0; j < 3; ++j)
      rInfo.aarTransformAxis[i][j] = (float)aAxis[i][j];
  }
  // Rows (axis0, 0), (axis1, 0), (axis2, 0), (origin, 1): the inverse's linear part is the inverse of the
  // 3 x 3 block, its translation minus the origin times that inverse.
  double a[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      a[i][j] = aAxis[i][j];
  const double c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1], c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2],
               c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  const double rDeterminant = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
  double inv[3][3] = {}, t[3] = {};
  if (std::fabs(rDeterminant) > 1e-60) {
    const double f = 1.0 / rDeterminant;
    inv[0][0] = c00 * f;
    inv[1][0] = c01 * f;
    inv[2][0] = c02 * f;
    inv[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * f;
    inv[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * f;
    inv[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * f;
    inv[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * f;
    inv[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * f;
    inv[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * f;
    for (int j = 0; j < 3; ++j)
      t[j] = -(rTransform.arOrigin[0] * inv[0][j] + rTransform.arOrigin[1] * inv[1][j] +
               rTransform.arOrigin[2] * inv[2][j]);
  }
  for (int i = 0; i < 3; ++i) {
    rInfo.arInverseTranslation[i] = (float)t[i];
    for (int j = 0; j < 3; ++j)
      rInfo.aarInverseLinear[i][j] = (float)inv[i][j];
  }
}

float *OzmChunkReadoutInfo::ToBufferPosition(const OzmChunkReadoutInfo &rInfo, float *pOut,
                                             const float *pPosition)
{
  for (int k = 0; k < 6; ++k)
    pOut[k] = 0.0f;
  for (int k = 0; k < 4; ++k) {
    const int32_t d = rInfo.anAxisDimension[k];
    if (d < 0 || d > 5) continue;
    const float rDivisor = rInfo.aisLODReduced[d] ? (float)(1 << rInfo.nLOD) : 1.0f;
    pOut[k] = (pPosition[d] - (float)rInfo.anVoxelMin[d]) / rDivisor;
  }
  return pOut;
}

void OzmQBXSampleBlockInfo_ToLocal(const OzmQBXSampleBlockInfo &rInfo, const float *pPosition, float *pLocal)
{
  for (int k = 0; k < 3; ++k) {
    const int32_t d = rInfo.anAxisDimension[k];
    if (d < 0 || d > 2) {
      pLocal[k] = 0.0f;
      continue;
    }
    const float rDivisor = rInfo.aisLODReduced[d] ? (float)(1 << rInfo.nLOD) : 1.0f;
    pLocal[k] = (pPosition[d] - (float)rInfo.anVoxelMin[d]) / rDivisor;
  }
}
