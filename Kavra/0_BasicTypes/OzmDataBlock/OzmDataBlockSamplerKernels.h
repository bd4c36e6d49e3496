#pragma once
// The CPU sampler kernels: one function per format (1-bit, U8, U16, R32; U32 in the Int slots), component
// count (1, 2, 4), filter mode (nearest, linear, cubic, angular), wrap mode (clamp, repeat), NoValue use and
// dimensionality (1 to 3), all from one template. A kernel reads a block the way a texture unit does, at
// coordinates normalised to the sizes (texel i covers [i / size, (i + 1) / size)), in single precision in a
// fixed order of operations, and writes four channels (red, green, blue, alpha) and the NoValue flag.
//
// Sample colours: U8 codes / 255, U16 codes / 65535, R32 values as stored, 1-bit as 0 or 1; one component
// gives (v, v, v, 1), two (c0, c0, c0, c1), four stored blue, green, red, alpha give (red, green, blue,
// alpha), four-component U8 colours converted from sRGB to linear (alpha not), four-component 1-bit
// elements their bits in order. The tested component (first, or red) marks NoValue: U8 code 255, U16 code
// 65535, R32 and U32 values equal to the NoValue argument (NaN never). With NoValue in use a NoValue nearest
// texel comes back unfiltered with the flag set, otherwise NoValue texels are left out of the filter and
// the weights renormalised. Sizes and pitches count elements (1-bit: elements of components bits, packed
// least significant bit first). Kernels keep no state and may run on any number of threads at once.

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

// The kernel of a valid combination: eFormat 0 to 3 (float slots) or 4 (Int slots), nComponents 1, 2 or 4,
// eFilter 0 to 3 (ignored for 1-bit and U32), eWrap 0 or 1, isUseNoValue (ignored for 1-bit).
OzmTexture1D_t OzmSamplerKernels_Get1D(int32_t eFormat, int32_t nComponents, int32_t eFilter, int32_t eWrap,
                                       bool isUseNoValue);
OzmTexture2D_t OzmSamplerKernels_Get2D(int32_t eFormat, int32_t nComponents, int32_t eFilter, int32_t eWrap,
                                       bool isUseNoValue);
OzmTexture3D_t OzmSamplerKernels_Get3D(int32_t eFormat, int32_t nComponents, int32_t eFilter, int32_t eWrap,
                                       bool isUseNoValue);
OzmTexture1DInt_t OzmSamplerKernels_Get1DInt(int32_t nComponents, int32_t eWrap, bool isUseNoValue);
OzmTexture2DInt_t OzmSamplerKernels_Get2DInt(int32_t nComponents, int32_t eWrap, bool isUseNoValue);
OzmTexture3DInt_t OzmSamplerKernels_Get3DInt(int32_t nComponents, int32_t eWrap, bool isUseNoValue);

// sRGB to linear of one channel in single precision: c / 12.92 up to 0.04045, else ((c + 0.055) / 1.055)^2.4.
float OzmSampler_SRGBToLinear(float c);
