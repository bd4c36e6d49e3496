#pragma once
// The CPU sampler kernels: one function per format (1-bit, U8, U16, R32; U32 in the Int slots), component
// count (1, 2, 4), filter mode (nearest, linear, cubic, angular), wrap mode (clamp, repeat), NoValue use and
// dimensionality (1 to 3), 450 in all, with the six slot guards and the selection table, all from one
// template. A kernel reads a block the way a texture unit does, at coordinates normalised to the sizes
// (texel i covers [i / size, (i + 1) / size)), in single precision in a fixed order of operations, and
// writes four channels (red, green, blue, alpha) and the NoValue flag.
//
// Sample colours: U8 codes / 255, U16 codes / 65535, R32 values as stored, 1-bit as 0 or 1; one component
// gives (v, v, v, 1), two (c0, c0, c0, c1), four stored blue, green, red, alpha give (red, green, blue,
// alpha), four-component U8 colours converted from sRGB to linear (alpha not), four-component 1-bit
// elements their bits in order. The tested component (first, or red) marks NoValue: U8 code 255, U16 code
// 65535, R32 and U32 values equal to the NoValue argument (NaN never). With NoValue in use a NoValue nearest
// texel comes back unfiltered with the flag set, otherwise NoValue texels are left out of the filter and
// the weights renormalised. Sizes and pitches count elements (1-bit: elements of components bits, packed
// least significant bit first). Kernels keep no state and may run on any number of threads at once.
//
// Coordinates that are NaN, infinite or scale beyond the 32-bit index range are held to the index range
// before any conversion (NaN as 0), so every read stays inside the block; what such a call returns is
// otherwise unspecified.

#include <cstdint>

typedef void (*OzmTexture1D_t)(const void *pData, const int32_t *pSizes, const int32_t *pPitches,
                               float *pResult, float u, const float *pValueRange, float rNoValue,
                               uint8_t *pIsNoValue);
typedef void (*OzmTexture2D_t)(const void *pData, const int32_t *pSizes, const int32_t *pPitches,
                               float *pResult, float u, float v, const float *pValueRange, float rNoValue,
                               uint8_t *pIsNoValue);
typedef void (*OzmTexture3D_t)(const void *pData, const int32_t *pSizes, const int32_t *pPitches,
                               float *pResult, float u, float v, float w, const float *pValueRange,
                               float rNoValue, uint8_t *pIsNoValue);
typedef void (*OzmTexture1DInt_t)(const void *pData, const int32_t *pSizes, const int32_t *pPitches,
                                  uint32_t *pResult, float u, uint32_t uNoValue, uint8_t *pIsNoValue);
typedef void (*OzmTexture2DInt_t)(const void *pData, const int32_t *pSizes, const int32_t *pPitches,
                                  uint32_t *pResult, float u, float v, uint32_t uNoValue,
                                  uint8_t *pIsNoValue);
typedef void (*OzmTexture3DInt_t)(const void *pData, const int32_t *pSizes, const int32_t *pPitches,
                                  uint32_t *pResult, float u, float v, float w, uint32_t uNoValue,
                                  uint8_t *pIsNoValue);

enum OzmSamplerFilterMode : int32_t
{
  FILTER_NEAREST = 0,
  FILTER_LINEAR = 1,
  FILTER_CUBIC = 2,  // Catmull-Rom
  FILTER_ANGULAR = 3 // linear over periodic values; in 1D the cubic kernel
};

enum OzmSamplerWrapMode : int32_t
{
  WRAP_CLAMP = 0,
  WRAP_REPEAT = 1,
};

// The six slots of one selection: the kernel of each dimensionality, and the guard in the slots that the
// format has no kernel for (the Int slots of 1-bit, U8, U16 and R32; the float slots of U32).
struct OzmSamplerKernelSet_s
{
  OzmTexture1D_t Texture1D;
  OzmTexture2D_t Texture2D;
  OzmTexture3D_t Texture3D;
  OzmTexture1DInt_t Texture1DInt;
  OzmTexture2DInt_t Texture2DInt;
  OzmTexture3DInt_t Texture3DInt;
};

// The selection table: 1-bit by components and wrap (6 sets), U8, U16 and R32 by components, filter, wrap
// and NoValue (144), U32 by components, wrap and NoValue (12).
constexpr int32_t c_nOzmSamplerKernelSets = 162;

// The set of a valid combination: eFormat 0 to 4, nComponents 1, 2 or 4, eFilter 0 to 3 (not read for 1-bit
// and U32), eWrap 0 or 1, isUseNoValue (not read for 1-bit).
int32_t OzmSamplerKernels_SetIndex(int32_t eFormat, int32_t nComponents, int32_t eFilter, int32_t eWrap,
                                   bool isUseNoValue);
const OzmSamplerKernelSet_s &OzmSamplerKernels_GetSet(int32_t iSet); // 0 to c_nOzmSamplerKernelSets - 1
// A guard in every slot: each ends the process with "Calling <slot> on a datablock with dimensionality != n".
const OzmSamplerKernelSet_s &OzmSamplerKernels_Guards();
