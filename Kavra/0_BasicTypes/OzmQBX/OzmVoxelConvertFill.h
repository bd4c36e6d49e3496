#pragma once
// Constant fills of sample arrays, one per destination format, with the quantisation of the converters
// (OzmVoxelConvert.h): a value x over the range (minimum, maximum) becomes the U8 code
// trunc(clamp((x - minimum) g / (maximum - minimum) + 0.5, 0, g)), g = 255 (254 with NoValue), U16 alike with
// 65535 (65534); with NoValue, x equal to the NoValue fills the top code. Value formats store x itself
// (integers truncated toward zero, U64 by the top-bit rule). A NaN value fills code 0.
//
// Plain functions without state; any thread.

#include <cstdint>

void OzmVoxelConvert_FillU8(uint8_t *pDestination, int64_t nCount, float rValue, const float *pValueRange,
                            bool isUseNoValue, float rNoValue);
void OzmVoxelConvert_FillU16(uint16_t *pDestination, int64_t nCount, float rValue, const float *pValueRange,
                             bool isUseNoValue, float rNoValue);
void OzmVoxelConvert_FillU32(uint32_t *pDestination, int64_t nCount, float rValue, const float *pValueRange,
                             bool isUseNoValue, float rNoValue);
void OzmVoxelConvert_FillR32(float *pDestination, int64_t nCount, float rValue, const float *pValueRange,
                             bool isUseNoValue, float rNoValue);
void OzmVoxelConvert_FillR64(double *pDestination, int64_t nCount, float rValue, const float *pValueRange,
                             bool isUseNoValue, float rNoValue);
void OzmVoxelConvert_FillU64(uint64_t *pDestination, int64_t nCount, float rValue, const float *pValueRange,
                             bool isUseNoValue, float rNoValue);
