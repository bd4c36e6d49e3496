#pragma once
// Two-dimensional sampling routines of the resampling workers: one value of a 2D block at (x, y) in block
// voxel units (sample i covering [i, i + 1)), one routine per input format (U8 to U64), interpolation
// (Linear 1, Cubic 2, Angular 3; Nearest is read inline by the workers) and NoValue use. They are the chunk
// samplers' template on two axes, so they clamp, weigh, skip NoValue samples and fall back exactly as the
// chunk samplers do. Pure functions; any number of threads.

#include "0_BasicTypes/OzmQBX/OzmChunkSampler.h"

#include <cstdint>

// The block description a resample kernel fills once per call: sizes and pitches (element (x, y, z) at
// x + y pitch1 + z pitch2), the value range, the NoValue code in the sample type, the NoValue, and the U8 and
// U16 decode offset and scale. Field for field the chunk samplers' record.
template <typename T> using OzmReadoutDescriptor_tc = OzmChunkSamplerParameters_tc<T>;

template <int eFormat, int eInterpolation, bool isUseNoValue>
typename OzmChunkFormat_tc<eFormat>::Result_t
OzmReadout2D(const OzmChunkSamplerParameters_t<eFormat> &rDescriptor,
             const typename OzmChunkFormat_tc<eFormat>::Element_t *pSamples, const float *pPosition);

// The routine of a format (1 to 6) for an interpolation index and NoValue use; null for Nearest (0), an
// index above 3, or 1-bit.
template <int eFormat> OzmChunkSampler_t<eFormat> OzmReadout2D_Get(int32_t eInterpolation, bool isUseNoValue);

#define OZM_READOUT2D_NAMES(Name, format)                                                                    \
  inline constexpr OzmChunkSampler_t<format> OzmReadout2DLinear_##Name = &OzmReadout2D<format, 1, false>;    \
  inline constexpr OzmChunkSampler_t<format> OzmReadout2DLinearNoValue_##Name =                              \
      &OzmReadout2D<format, 1, true>;                                                                        \
  inline constexpr OzmChunkSampler_t<format> OzmReadout2DCubic_##Name = &OzmReadout2D<format, 2, false>;     \
  inline constexpr OzmChunkSampler_t<format> OzmReadout2DCubicNoValue_##Name =                               \
      &OzmReadout2D<format, 2, true>;                                                                        \
  inline constexpr OzmChunkSampler_t<format> OzmReadout2DAngular_##Name = &OzmReadout2D<format, 3, false>;   \
  inline constexpr OzmChunkSampler_t<format> OzmReadout2DAngularNoValue_##Name =                             \
      &OzmReadout2D<format, 3, true>;
OZM_READOUT2D_NAMES(U8, eOzmChunkFormatU8)
OZM_READOUT2D_NAMES(U16, eOzmChunkFormatU16)
OZM_READOUT2D_NAMES(U32, eOzmChunkFormatU32)
OZM_READOUT2D_NAMES(R32, eOzmChunkFormatR32)
OZM_READOUT2D_NAMES(R64, eOzmChunkFormatR64)
OZM_READOUT2D_NAMES(U64, eOzmChunkFormatU64)
#undef OZM_READOUT2D_NAMES
