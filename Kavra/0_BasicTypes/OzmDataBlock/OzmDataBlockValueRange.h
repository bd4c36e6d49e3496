#pragma once
// Value range scans of sample arrays: the smallest and largest value the samples hold, in real values
// (U8 and U16 codes through the value range, other formats as stored, reported as floats). Three kinds:
// every sample, samples other than NoValue, samples above the range's minimum. Comparisons are exact and
// NaN compares false: a NaN counted first stays as both outputs, a NaN counted later changes nothing (the
// sign of a zero output is not fixed when zeros of both signs are counted).
//
// The scans read only the buffer given and run on the calling thread. A format outside 0 to 6 is fatal.

#include <cstdint>

// Every sample counts. No sample (nCount <= 0) reports the value of a zero sample.
void OzmDataBlock_ScanValueRange(float *pOutput, const float *pValueRange, float rNoValue,
                                 const void *pSamples, int32_t eFormat, int64_t nCount);

// Leaves out U8 code 255, U16 code 65535, and other samples equal to the NoValue (U32 and U64: rounded to
// an integer first); U8 and U16 codes are reported over 254 and 65534 steps. True when a sample was left
// out. With nothing counted both outputs are the value of the NoValue.
bool OzmDataBlock_ScanValueRangeExcluding(float *pOutput, const float *pValueRange, float rNoValue,
                                          const void *pSamples, int32_t eFormat, int64_t nCount);

// Leaves out samples at or below the range's minimum (U8, U16: code 0). True when a sample was left out.
// With nothing counted both outputs are the value of the threshold.
bool OzmDataBlock_ScanValueRangeAboveMinimum(float *pOutput, const float *pValueRange, float rNoValue,
                                             const void *pSamples, int32_t eFormat, int64_t nCount);

// 1-bit data, the same for all three kinds: every bit of the (nCount + 7) / 8 bytes is looked at, also
// those beyond nCount in the last byte; [b, b] when all equal bit 0 of the first byte, else [0, 1].
// Returns false.
bool OzmDataBlock_ScanBitRange(float *pOutput, const uint8_t *pBits, int64_t nCount);
