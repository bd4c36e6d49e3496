#pragma once
// Chunk samplers: one value of one chunk buffer at a fractional position (three float32 voxel coordinates,
// voxel i covering [i, i + 1)), one member per voxel format, interpolation and NoValue use, all from one
// template (OzmChunkSamplerImpl.h) instantiated in OzmChunkSampler.cpp. Taps beyond the buffer repeat the
// edge voxel. WithNoValue members return rNoValue when the nearest voxel holds tNoValueCode and leave other
// NoValue taps out, renormalising by the weights of the rest.
//
// Where the plain arithmetic has no answer the members fall back: a cubic WithNoValue sample whose remaining
// weights sum to 0 or less takes the linear WithNoValue value, and an angular sample over a value range of
// zero width (no period) takes the nearest voxel's value.
//
// Members are pure functions (no state, no allocation, no lock): any number of threads may call them at once.

#include <cstdint>

// The index on which readout kernels choose their sampler. It is not the public readout method order.
enum OzmInterpolationMethod_e : int32_t
{
  eOzmInterpolationDiscrete = 0,
  eOzmInterpolationLinear = 1,
  eOzmInterpolationCubic = 2,
  eOzmInterpolationAngular = 3,
};

// The one mapping from the public readout method ("Cubic" 0, "Linear" 1, "Discrete" 2, "Angular" 3) to the
// interpolation index; a discrete channel always reads the nearest voxel. -1 for a value outside 0 to 3.
constexpr int32_t OzmInterpolationMethod_FromReadoutMethod(int32_t eReadoutMethod, bool isDiscreteChannel)
{
  constexpr int32_t c_aeFromReadout[4] = {eOzmInterpolationCubic, eOzmInterpolationLinear,
                                          eOzmInterpolationDiscrete, eOzmInterpolationAngular};
  if (eReadoutMethod < 0 || eReadoutMethod > 3) return -1;
  return isDiscreteChannel ? eOzmInterpolationDiscrete : c_aeFromReadout[eReadoutMethod];
}

// Voxel formats as the layouts number them.
enum OzmChunkVoxelFormat_e : int32_t
{
  eOzmChunkFormat1Bit = 0,
  eOzmChunkFormatU8 = 1,
  eOzmChunkFormatU16 = 2,
  eOzmChunkFormatR32 = 3,
  eOzmChunkFormatU32 = 4,
  eOzmChunkFormatR64 = 5,
  eOzmChunkFormatU64 = 6,
};

// Element (storage) and result types of a format; 1-bit buffers are bytes of eight voxels.
template <int eFormat> struct OzmChunkFormat_tc;
template <> struct OzmChunkFormat_tc<eOzmChunkFormat1Bit>
{
  using Element_t = uint8_t;
  using Result_t = float;
};
template <> struct OzmChunkFormat_tc<eOzmChunkFormatU8>
{
  using Element_t = uint8_t;
  using Result_t = float;
};
template <> struct OzmChunkFormat_tc<eOzmChunkFormatU16>
{
  using Element_t = uint16_t;
  using Result_t = float;
};
template <> struct OzmChunkFormat_tc<eOzmChunkFormatR32>
{
  using Element_t = float;
  using Result_t = float;
};
template <> struct OzmChunkFormat_tc<eOzmChunkFormatU32>
{
  using Element_t = uint32_t;
  using Result_t = double;
};
template <> struct OzmChunkFormat_tc<eOzmChunkFormatR64>
{
  using Element_t = double;
  using Result_t = double;
};
template <> struct OzmChunkFormat_tc<eOzmChunkFormatU64>
{
  using Element_t = uint64_t;
  using Result_t = double;
};

// What a kernel fills once per chunk. Pitches count elements (bits for 1-bit buffers); axis 0 is contiguous
// and its pitch is not read. rOffset and rScale decode U8 and U16 codes (code x scale + offset).
template <typename T> struct OzmChunkSamplerParameters_tc
{
  int32_t anSize[3];
  int32_t anPitch[3];
  float rValueRangeMin;
  float rValueRangeMax;
  T tNoValueCode;
  float rNoValue;
  float rOffset;
  float rScale;
};

template <int eFormat>
using OzmChunkSamplerParameters_t =
    OzmChunkSamplerParameters_tc<typename OzmChunkFormat_tc<eFormat>::Element_t>;

template <int eFormat>
using OzmChunkSampler_t = typename OzmChunkFormat_tc<eFormat>::Result_t (*)(
    const OzmChunkSamplerParameters_t<eFormat> &rParameters,
    const typename OzmChunkFormat_tc<eFormat>::Element_t *pBuffer, const float *pPosition);

// The generated members (defined for 1-bit only with interpolations 1 to 3).
template <int eFormat, int eInterpolation, bool isUseNoValue>
typename OzmChunkFormat_tc<eFormat>::Result_t
OzmChunkSample(const OzmChunkSamplerParameters_t<eFormat> &rParameters,
               const typename OzmChunkFormat_tc<eFormat>::Element_t *pBuffer, const float *pPosition);

// The member of a format for an interpolation index and NoValue use; null for an index outside 0 to 3 and
// for 1-bit Discrete (its callers read the nearest bit themselves).
template <int eFormat>
OzmChunkSampler_t<eFormat> OzmChunkSampler_Get(int32_t eInterpolation, bool isUseNoValue);

// The members by their operation names.
template <int eFormat>
inline constexpr OzmChunkSampler_t<eFormat> OzmChunkSampleDiscrete3D =
    &OzmChunkSample<eFormat, eOzmInterpolationDiscrete, false>;
template <int eFormat>
inline constexpr OzmChunkSampler_t<eFormat> OzmChunkSampleDiscrete3DWithNoValue =
    &OzmChunkSample<eFormat, eOzmInterpolationDiscrete, true>;
template <int eFormat>
inline constexpr OzmChunkSampler_t<eFormat> OzmChunkSampleLinear3D =
    &OzmChunkSample<eFormat, eOzmInterpolationLinear, false>;
template <int eFormat>
inline constexpr OzmChunkSampler_t<eFormat> OzmChunkSampleLinear3DWithNoValue =
    &OzmChunkSample<eFormat, eOzmInterpolationLinear, true>;
template <int eFormat>
inline constexpr OzmChunkSampler_t<eFormat> OzmChunkSampleCubic3D =
    &OzmChunkSample<eFormat, eOzmInterpolationCubic, false>;
template <int eFormat>
inline constexpr OzmChunkSampler_t<eFormat> OzmChunkSampleCubic3DWithNoValue =
    &OzmChunkSample<eFormat, eOzmInterpolationCubic, true>;
template <int eFormat>
inline constexpr OzmChunkSampler_t<eFormat> OzmChunkSampleAngular3D =
    &OzmChunkSample<eFormat, eOzmInterpolationAngular, false>;
template <int eFormat>
inline constexpr OzmChunkSampler_t<eFormat> OzmChunkSampleAngular3DWithNoValue =
    &OzmChunkSample<eFormat, eOzmInterpolationAngular, true>;

// A value as an unsigned 64-bit code: below 0 gives 0, 2^64 or more all ones, else rounded half up in the
// argument's own precision. (NaN gives the top bit alone.)
inline uint64_t OzmRoundClampFloatToU64(float r)
{
  if (r < 0.0f) return 0;
  if (r >= 18446744073709551616.0f) return ~uint64_t(0);
  const float h = r + 0.5f;
  return h == h ? (uint64_t)h : uint64_t(1) << 63;
}
inline uint64_t OzmRoundClampDoubleToU64(double r)
{
  if (r < 0.0) return 0;
  if (r >= 18446744073709551616.0) return ~uint64_t(0);
  const double h = r + 0.5;
  return h == h ? (uint64_t)h : uint64_t(1) << 63;
}
