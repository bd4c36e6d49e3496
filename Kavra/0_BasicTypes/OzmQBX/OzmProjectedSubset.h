#pragma once
// Projected subset kernels: a plane a x + b y + c z + d = 0 (x, y along the two projected dimensions, z
// along the depth dimension, LOD 0 voxel coordinates) fixes a depth for every output cell of a box; the
// chunk holding that point samples it with the request's interpolation and stores it in the request's
// voxel format. One member per format (U8 to U64), interpolation index and NoValue use, from one template;
// each calls the chunk sampler of the same choices.
//
// A chunk writes only the cells whose sample point lies inside its range without margins, so the chunks of
// one request write disjoint cells and may run at once; its buffer, margins included, still feeds the
// interpolation. Depths beyond the layout are clamped to its first or last voxel; a NaN depth writes
// nothing. The kernels check nothing (c is not 0, buffers match the records, indexes fit in int32) and
// allocate nothing.

#include "0_BasicTypes/OzmQBX/OzmChunkReadoutInfo.h"
#include "0_BasicTypes/OzmQBX/OzmChunkSampler.h"

#include <cstdint>

struct OzmProjectedSubsetBox
{
  float arPlane[4];    // a, b, c, d
  int32_t anOrigin[6]; // first voxel of the output box; 0 in the depth dimension
  int32_t anEnd[6];    // one past the last voxel; 1 in the depth dimension
  int32_t anPitch[6];  // elements between neighbouring output cells
  int32_t anSize[6];   // output cells (the pitches' source; not read by the kernels)
  int32_t nLOD;
  int32_t nDepthDimension;
  int32_t nProjectedDimension0;
  int32_t nProjectedDimension1;
};

// How a sampled value becomes a stored element: U8 and U16 codes over the range (factor = steps / range),
// U32 and U64 rounded and clamped, R32 and R64 as sampled; the NoValue keeps its code.
template <typename T> struct OzmSampleEncoderParameters_tc
{
  float rRangeMin;
  float rFactor;
  float rNoValue;
  double rNoValue64;
  T tNoValueCode;
};

// The 32-bit NoValue code: 0 below 0 or NaN, all ones from 2^32 on, else rounded half up in float32.
uint32_t OzmProjectedSubset_NoValueCodeU32(float rNoValue);

template <int eFormat, int eInterpolation, bool isUseNoValue>
void OzmProjectedSubsetFillFromChunk(typename OzmChunkFormat_tc<eFormat>::Element_t *pOutput,
                                     const typename OzmChunkFormat_tc<eFormat>::Element_t *pChunk,
                                     const OzmProjectedSubsetBox &rBox, const OzmChunkReadoutInfo &rInfo,
                                     float rNoValue);

template <int eFormat, int eInterpolation, bool isUseNoValue>
void OzmProjectedSubsetWriteSample(
    typename OzmChunkFormat_tc<eFormat>::Element_t *pOutput,
    const typename OzmChunkFormat_tc<eFormat>::Element_t *pChunk, const OzmProjectedSubsetBox &rBox,
    const OzmChunkReadoutInfo &rInfo, const int32_t *anVoxel,
    const OzmChunkSamplerParameters_t<eFormat> &rSampler,
    const OzmSampleEncoderParameters_tc<typename OzmChunkFormat_tc<eFormat>::Element_t> &rEncoder,
    float rHalf);

// The loop member for a request, over untyped buffers; null for 1-bit, a format above 6 or an
// interpolation outside 0 to 3 (nothing is written for such a chunk).
typedef void (*OzmProjectedSubsetFill_t)(void *pOutput, const void *pChunk, const OzmProjectedSubsetBox &rBox,
                                         const OzmChunkReadoutInfo &rInfo, float rNoValue);
OzmProjectedSubsetFill_t OzmProjectedSubset_Get(int32_t eFormat, int32_t eInterpolation, bool isUseNoValue);
