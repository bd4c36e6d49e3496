#pragma once
// Float-to-integer stores of the sample kernels with a defined answer for every input. The language leaves
// NaN, infinities and values beyond the integer's range undefined; the kernels give what the processor's
// truncating conversion gives (the "integer indefinite" 0x8000000000000000 for anything it cannot
// represent), except that NaN always stores 0.

#include <cstdint>

// Truncated toward zero; NaN and values outside (-2^63, 2^63) give INT64_MIN, whose low 32 bits are 0.
inline int64_t OzmSampleCast_TruncToInt64(double v)
{
  return v > -9223372036854775808.0 && v < 9223372036854775808.0 ? (int64_t)v : INT64_MIN;
}

inline int64_t OzmSampleCast_TruncToInt64(float v)
{
  return v > -9223372036854775808.0f && v < 9223372036854775808.0f ? (int64_t)v : INT64_MIN;
}

// The unsigned truncating conversion: values from 2^63 up to 2^64 convert with the top bit set, negative
// values wrap modulo 2^64, NaN gives 0 and whatever else lies outside gives 0x8000000000000000.
inline uint64_t OzmSampleCast_TruncToU64(double v)
{
  if (v != v) return 0;
  if (v >= 9223372036854775808.0 && v < 18446744073709551616.0)
    return (uint64_t)(int64_t)(v - 9223372036854775808.0) | 0x8000000000000000ull;
  return (uint64_t)OzmSampleCast_TruncToInt64(v);
}

inline uint64_t OzmSampleCast_TruncToU64(float v)
{
  if (v != v) return 0;
  if (v >= 9223372036854775808.0f && v < 18446744073709551616.0f)
    return (uint64_t)(int64_t)(v - 9223372036854775808.0f) | 0x8000000000000000ull;
  return (uint64_t)OzmSampleCast_TruncToInt64(v);
}

// A value already known to lie in [0, 2^31) or to be NaN: NaN gives 0. Cheap enough to vectorise.
inline int32_t OzmSampleCast_TruncSmall(float v)
{
  return v >= 0.0f ? (int32_t)v : 0;
}

// The low bits of the truncated value, as the U8, U16 and U32 stores keep them.
template <typename Integer_t, typename Real_t> inline Integer_t OzmSampleCast_TruncWrap(Real_t v)
{
  if constexpr (sizeof(Integer_t) == 8)
    return (Integer_t)OzmSampleCast_TruncToU64(v);
  else
    return (Integer_t)(uint64_t)OzmSampleCast_TruncToInt64(v);
}
