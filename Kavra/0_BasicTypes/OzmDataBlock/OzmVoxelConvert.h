#pragma once
// Sample format conversion between the data block formats U8 to U64 (1-bit rows: OzmDataBlockBitRows.h).
//
// U8 and U16 samples are codes over a value range (minimum, maximum): without NoValue the codes 0 to 255
// (65535) span the range, with NoValue the codes 0 to 254 (65534) do and the top code 255 (65535) is
// NoValue. The other formats hold values and compare against a caller's NoValue (a source sample is NoValue
// when it equals it after conversion to float; NaN never is).
//
// Three layers: OzmVoxelConvert_Convert works out scale, offset and top code and picks one of the ten
// converters; a converter picks the typed loop for the source format; the typed loops
// OzmVoxelConvert_Samples are one template instantiated once per converter, source type and NoValue use.
// U32 and U64 destinations truncate and wrap here; rounding belongs to the resampling kernels.
//
// Nothing is shared: threads may convert distinct buffers at once. Samples are contiguous, no pitches.

#include <cstdint>

#include "5_ProxyInterface/OzmDataBlockInterfaces.h"

enum OzmVoxelConverter_e : int32_t
{
  eVoxelConvertToU8,             // float arithmetic, clamps to [0, top code]
  eVoxelConvertToU8FromU16,      // float, no clamping
  eVoxelConvertToU16,            // float, clamps
  eVoxelConvertToU16FromU8,      // float, no clamping
  eVoxelConvertToR32,            // float
  eVoxelConvertToU32,            // double
  eVoxelConvertToU32FromInteger, // integer arithmetic modulo 2^32
  eVoxelConvertToDouble,         // double, destination R64
  eVoxelConvertToU64,            // double
  eVoxelConvertToU64FromInteger, // integer arithmetic modulo 2^64
  eVoxelConverterCount
};

enum class OzmVoxelArithmetic_e
{
  eFloat,
  eDouble,
  eInteger
};

template <OzmVoxelConverter_e eConverter> struct OzmVoxelConverterTraits;

#define OZM_VOXELCONVERTER_TRAITS(converter, destination, arithmetic, clamping)                              \
  template <> struct OzmVoxelConverterTraits<converter>                                                      \
  {                                                                                                          \
    using Destination_t = destination;                                                                       \
    static constexpr OzmVoxelArithmetic_e eArithmetic = OzmVoxelArithmetic_e::arithmetic;                    \
    static constexpr bool isClamping = clamping;                                                             \
  };
OZM_VOXELCONVERTER_TRAITS(eVoxelConvertToU8, uint8_t, eFloat, true)
OZM_VOXELCONVERTER_TRAITS(eVoxelConvertToU8FromU16, uint8_t, eFloat, false)
OZM_VOXELCONVERTER_TRAITS(eVoxelConvertToU16, uint16_t, eFloat, true)
OZM_VOXELCONVERTER_TRAITS(eVoxelConvertToU16FromU8, uint16_t, eFloat, false)
OZM_VOXELCONVERTER_TRAITS(eVoxelConvertToR32, float, eFloat, false)
OZM_VOXELCONVERTER_TRAITS(eVoxelConvertToU32, uint32_t, eDouble, false)
OZM_VOXELCONVERTER_TRAITS(eVoxelConvertToU32FromInteger, uint32_t, eInteger, false)
OZM_VOXELCONVERTER_TRAITS(eVoxelConvertToDouble, double, eDouble, false)
OZM_VOXELCONVERTER_TRAITS(eVoxelConvertToU64, uint64_t, eDouble, false)
OZM_VOXELCONVERTER_TRAITS(eVoxelConvertToU64FromInteger, uint64_t, eInteger, false)
#undef OZM_VOXELCONVERTER_TRAITS

// The typed loop: for each sample, NoValue (NoValue loops only) stores the destination NoValue, else
// v = sample x scale + offset in the converter's arithmetic, clamped by the clamping converters, stored.
// Instantiated for every converter and the source types uint8_t, uint16_t, float, uint32_t, double,
// uint64_t.
template <OzmVoxelConverter_e eConverter, typename Source_t, bool isNoValue>
void OzmVoxelConvert_Samples(typename OzmVoxelConverterTraits<eConverter>::Destination_t *pDestination,
                             const Source_t *pSource, float rOffset, float rScale, float rDestinationNoValue,
                             float rSourceNoValue, float rTopCode, int64_t nCount);

// The ten converters: the typed loop of the source format (1 to 6; others convert nothing), the NoValue
// loop when isUseNoValue. A U8 source's NoValue is 255, a U16 source's 65535, whatever rSourceNoValue says.
#define OZM_VOXELCONVERTER_DECLARE(name, destination)                                                        \
  void name(destination *pDestination, const void *pSource, int32_t eSourceFormat, float rOffset,            \
            float rScale, bool isUseNoValue, float rDestinationNoValue, float rSourceNoValue,                \
            float rTopCode, int64_t nCount);
OZM_VOXELCONVERTER_DECLARE(OzmVoxelConvert_ToU8, uint8_t)
OZM_VOXELCONVERTER_DECLARE(OzmVoxelConvert_ToU8FromU16, uint8_t)
OZM_VOXELCONVERTER_DECLARE(OzmVoxelConvert_ToU16, uint16_t)
OZM_VOXELCONVERTER_DECLARE(OzmVoxelConvert_ToU16FromU8, uint16_t)
OZM_VOXELCONVERTER_DECLARE(OzmVoxelConvert_ToR32, float)
OZM_VOXELCONVERTER_DECLARE(OzmVoxelConvert_ToU32, uint32_t)
OZM_VOXELCONVERTER_DECLARE(OzmVoxelConvert_ToU32FromInteger, uint32_t)
OZM_VOXELCONVERTER_DECLARE(OzmVoxelConvert_ToDouble, double)
OZM_VOXELCONVERTER_DECLARE(OzmVoxelConvert_ToU64, uint64_t)
OZM_VOXELCONVERTER_DECLARE(OzmVoxelConvert_ToU64FromInteger, uint64_t)
#undef OZM_VOXELCONVERTER_DECLARE

// Converts nCount samples between formats U8 to U64 over the value range pValueRange (minimum, maximum).
// Equal formats copy bytes when NoValue is off, the two NoValues are equal, or the format is a code
// format. Any other destination format writes nothing. A value x becomes the code
// trunc(clamp((x - minimum) x g / (maximum - minimum) + 0.5, 0, g)), g = 255, 65535 (254, 65534 with
// NoValue); a code c becomes minimum + c x (maximum - minimum) / g.
void OzmVoxelConvert_Convert(void *pDestination, const void *pSource,
                             Ozm::KavraLib::DataBlock::Format eDestination,
                             Ozm::KavraLib::DataBlock::Format eSource, const float *pValueRange,
                             bool isUseNoValue, float rDestinationNoValue, float rSourceNoValue,
                             int64_t nCount);

// Bytes of one sample of a format U8 to U64; 0 for any other value.
int32_t OzmVoxelConvert_SampleSize(int32_t eFormat);

#define OZM_VOXELCONVERT_EXTERN_SOURCE(converter, source)                                                    \
  extern template void OzmVoxelConvert_Samples<converter, source, false>(                                    \
      OzmVoxelConverterTraits<converter>::Destination_t *, const source *, float, float, float, float,       \
      float, int64_t);                                                                                       \
  extern template void OzmVoxelConvert_Samples<converter, source, true>(                                     \
      OzmVoxelConverterTraits<converter>::Destination_t *, const source *, float, float, float, float,       \
      float, int64_t);
#define OZM_VOXELCONVERT_EXTERN(converter)                                                                   \
  OZM_VOXELCONVERT_EXTERN_SOURCE(converter, uint8_t)                                                         \
  OZM_VOXELCONVERT_EXTERN_SOURCE(converter, uint16_t)                                                        \
  OZM_VOXELCONVERT_EXTERN_SOURCE(converter, float)                                                           \
  OZM_VOXELCONVERT_EXTERN_SOURCE(converter, uint32_t)                                                        \
  OZM_VOXELCONVERT_EXTERN_SOURCE(converter, double)                                                          \
  OZM_VOXELCONVERT_EXTERN_SOURCE(converter, uint64_t)
OZM_VOXELCONVERT_EXTERN(eVoxelConvertToU8)
OZM_VOXELCONVERT_EXTERN(eVoxelConvertToU8FromU16)
OZM_VOXELCONVERT_EXTERN(eVoxelConvertToU16)
OZM_VOXELCONVERT_EXTERN(eVoxelConvertToU16FromU8)
OZM_VOXELCONVERT_EXTERN(eVoxelConvertToR32)
OZM_VOXELCONVERT_EXTERN(eVoxelConvertToU32)
OZM_VOXELCONVERT_EXTERN(eVoxelConvertToU32FromInteger)
OZM_VOXELCONVERT_EXTERN(eVoxelConvertToDouble)
OZM_VOXELCONVERT_EXTERN(eVoxelConvertToU64)
OZM_VOXELCONVERT_EXTERN(eVoxelConvertToU64FromInteger)
#undef OZM_VOXELCONVERT_EXTERN
#undef OZM_VOXELCONVERT_EXTERN_SOURCE
