#pragma once
// Floor of a sample coordinate as an int32 index, defined for every float. A C++ conversion of NaN or of a
// float outside the int32 range is undefined; the SSE2 conversion answers INT32_MIN for those (and for -2^31
// itself), and only then are they held: NaN to 0, the rest to the bounds. The upper bound is the largest
// float below 2^31; the lower one is -2^31, or one float step above it for base indices (isBase), whose
// neighbours b - 1 .. b + 2 must not overflow. Every other float gets its exact floor, without a libm call
// (truncate, then step down).

#include <emmintrin.h>

#include <cstdint>

template <bool isBase> inline int32_t OzmFloorToIndex(float c)
{
  const int32_t i = _mm_cvttss_si32(_mm_set_ss(c));
  if (i != INT32_MIN) [[likely]]
    return (float)i > c ? i - 1 : i;
  if (c != c) return 0;
  if (c > 0.0f) return 2147483520;
  return isBase ? -2147483520 : INT32_MIN;
}
