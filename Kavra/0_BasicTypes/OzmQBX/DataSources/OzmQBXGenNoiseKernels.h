#pragma once
// CPU kernels of the noise source: fractal simplex noise in 2, 3 and 4 dimensions (five octaves, float32,
// a pure function of the LOD 0 voxel position, the frequencies and the seed, so a voxel gets the same value
// in every chunking, dimension group and LOD) and the fill families that evaluate it at every voxel of a
// chunk's block: one member per dimensionality, voxel format (U8 to U64) and NoValue use, from one template.
// A voxel whose noise lies below the threshold takes the replacement value R. U8 and U16 NoValue members
// keep the top code for R; the others store R like any value.
//
// Fills are OpenMP fork-join loops (rows for 2D and single-slice blocks, else slices) writing disjoint
// elements; they allocate nothing and take no lock.

#include "0_BasicTypes/OzmQBX/OzmChunkReadoutInfo.h"
#include "0_BasicTypes/OzmQBX/OzmChunkSampler.h"

#include <cstdint>

float OzmQBXGenNoise_Noise2D(const float *pPoint, uint32_t uSeed);
float OzmQBXGenNoise_Noise3D(const float *pPoint, uint32_t uSeed);
float OzmQBXGenNoise_Noise4D(const float *pPoint, uint32_t uSeed);

// The members: nDimensions 2 to 4, eFormat 1 to 6 (R32 has no NoValue twin).
template <int nDimensions, int eFormat, bool isUseNoValue>
void OzmQBXGenNoise_Fill(typename OzmChunkFormat_tc<eFormat>::Element_t *pBuffer,
                         const OzmChunkReadoutInfo &rInfo, const float *pFrequency, float rThreshold,
                         float rReplacement, uint32_t uSeed);

// The dispatchers: the member for the format and NoValue use; a format of 0 or above 6 writes nothing.
void OzmQBXGenNoise_Fill2D(void *pBuffer, int32_t eFormat, const OzmChunkReadoutInfo &rInfo,
                           const float *pFrequency, float rThreshold, float rReplacement, bool isUseNoValue,
                           uint32_t uSeed);
void OzmQBXGenNoise_Fill3D(void *pBuffer, int32_t eFormat, const OzmChunkReadoutInfo &rInfo,
                           const float *pFrequency, float rThreshold, float rReplacement, bool isUseNoValue,
                           uint32_t uSeed);
void OzmQBXGenNoise_Fill4D(void *pBuffer, int32_t eFormat, const OzmChunkReadoutInfo &rInfo,
                           const float *pFrequency, float rThreshold, float rReplacement, bool isUseNoValue,
                           uint32_t uSeed);
