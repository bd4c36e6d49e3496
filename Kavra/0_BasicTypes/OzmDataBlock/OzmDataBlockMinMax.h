#pragma once
// Min/max pyramids of data blocks: per brick the minimum and maximum of its samples and a flag (all ones)
// when it holds an excluded sample, then level after level the same over groups of 2 x 2 x 2 entries of
// the level below (1 along a dimension of size 1; the next size is (n + 1) / 2), down to one entry. All
// levels lie one after the other in the three output arrays; entries x fastest.
//
// Excluded samples take no part in minimum and maximum. Two rules: "excluding below" leaves out code 0 of
// U8 and U16 and floats at or below the value; "excluding NoValue" leaves out code 255, code 65535 and
// floats equal to the value (NaN never is). Entry types follow the bytes per value: U8 (1) codes and 8-bit
// flags, U16 (2) codes and 16-bit flags, R32 (4) floats and 32-bit flags; other byte counts do nothing.
//
// Level 0 reads the samples at pitches (in values) when the flag input is null; otherwise it reads
// minima, maxima and flags of a reduced volume (contiguous at the given pitches) and combines them. The
// cube size is the number of bricks per axis. The kernels run on the calling thread and allocate one row
// of accumulators.

#include <cstdint>

// Entries of all levels of a pyramid over anCube bricks (0 when a cube size is 0).
int64_t OzmDataBlock_MinMaxCubeEntryCount(const int32_t anCube[3]);

void OzmDataBlock_MinMaxCubeExcludingBelow(void *pMinimum, void *pMaximum, void *pFlags, const void *pData,
                                           const void *pSecondInput, const void *pFlagInput, float rValue,
                                           int32_t nBytesPerValue, const int32_t anPitch[3],
                                           const int32_t anCube[3], const int32_t anBrick[3]);

void OzmDataBlock_MinMaxCubeExcludingNoValue(void *pMinimum, void *pMaximum, void *pFlags, const void *pData,
                                             const void *pSecondInput, const void *pFlagInput, float rValue,
                                             int32_t nBytesPerValue, const int32_t anPitch[3],
                                             const int32_t anCube[3], const int32_t anBrick[3]);

// The kernel of one value type (uint8_t, uint16_t, float) and rule. With a null flag input pData holds the
// samples and pSecondInput is not read; otherwise pData holds minima and pSecondInput maxima.
template <typename Value_t, bool isExcludeAtOrBelow>
void OzmDataBlock_MinMaxCube(void *pMinimum, void *pMaximum, void *pFlags, const Value_t *pData,
                             const Value_t *pSecondInput, const void *pFlagInput, float rValue,
                             const int32_t anPitch[3], const int32_t anCube[3], const int32_t anBrick[3]);

// Whether a sample is excluded, as the pyramid and the device reduction see it.
template <typename Value_t, bool isExcludeAtOrBelow>
inline bool OzmDataBlock_IsExcluded(Value_t v, float rValue)
{
  if constexpr (sizeof(Value_t) == 4)
    return isExcludeAtOrBelow ? v <= rValue : v == rValue;
  else
    return isExcludeAtOrBelow ? v == 0 : v == (Value_t) ~(Value_t)0;
}
