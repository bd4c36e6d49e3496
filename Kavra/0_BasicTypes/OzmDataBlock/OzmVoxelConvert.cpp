#include "0_BasicTypes/OzmDataBlock/OzmVoxelConvert.h"

#include "0_BasicTypes/OzmDataBlock/OzmSampleCast.h"

#include <emmintrin.h>

#include <cstring>
#include <type_traits>

using Ozm::KavraLib::DataBlock;

namespace {

// The destination NoValue in the destination type: integers take it truncated toward zero.
template <typename Destination_t> inline Destination_t DestinationNoValue(float rNoValue)
{
  if constexpr (std::is_floating_point_v<Destination_t>)
    return (Destination_t)rNoValue;
  else
    return OzmSampleCast_TruncWrap<Destination_t>(rNoValue);
}

// The sample as an integer of the destination's width: floats truncated toward zero, wider integers cut to
// their low bits.
template <typename Destination_t, typename Source_t> inline Destination_t SampleAsInteger(Source_t s)
{
  if constexpr (std::is_floating_point_v<Source_t>)
    return OzmSampleCast_TruncWrap<Destination_t>(s);
  else
    return (Destination_t)s;
}

// One loop for every converter: the conversion is computed for each sample and the NoValue chosen over it
// without a branch, so that the compiler can vectorise the clamping float loops.
template <bool isNoValue, typename Destination_t, typename Source_t, typename Convert_t>
inline void RunLoop(Destination_t *__restrict pDestination, const Source_t *__restrict pSource,
                    int64_t nCount, float rSourceNoValue, Destination_t dNoValue, Convert_t fnConvert)
{
#pragma omp simd
  for (int64_t i = 0; i < nCount; ++i) {
    const Source_t s = pSource[i];
    Destination_t d = fnConvert(s);
    if constexpr (isNoValue) d = (float)s == rSourceNoValue ? dNoValue : d;
    pDestination[i] = d;
  }
}

// Floats to 8-bit codes, 16 at a time, for top codes of 0 to 255. The processor's conversion and the
// saturating packs do the lower clamp: negative values, -inf and NaN (0x80000000) all end as 0, exactly what
// the clamp and the NaN rule give. The upper clamp keeps NaN (top < NaN is false). Returns the count done.
template <bool isNoValue>
int64_t FloatsToBytes(uint8_t *pDestination, const float *pSource, int64_t nCount, float rOffset,
                      float rScale, float rTopCode, float rSourceNoValue, uint8_t uNoValue)
{
  const __m128 vScale = _mm_set1_ps(rScale), vOffset = _mm_set1_ps(rOffset), vTop = _mm_set1_ps(rTopCode);
  const __m128 vSourceNoValue = _mm_set1_ps(rSourceNoValue);
  const __m128i vNoValue = _mm_set1_epi8((char)uNoValue);
  int64_t i = 0;
  for (; i + 16 <= nCount; i += 16) {
    __m128 s[4];
    __m128i q[4];
    for (int k = 0; k < 4; ++k) {
      s[k] = _mm_loadu_ps(pSource + i + 4 * k);
      q[k] = _mm_cvttps_epi32(_mm_min_ps(vTop, _mm_add_ps(_mm_mul_ps(s[k], vScale), vOffset)));
    }
    __m128i vBytes = _mm_packus_epi16(_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3]));
    if constexpr (isNoValue) {
      __m128i m[4];
      for (int k = 0; k < 4; ++k)
        m[k] = _mm_castps_si128(_mm_cmpeq_ps(s[k], vSourceNoValue));
      const __m128i vMask = _mm_packs_epi16(_mm_packs_epi32(m[0], m[1]), _mm_packs_epi32(m[2], m[3]));
      vBytes = _mm_or_si128(_mm_andnot_si128(vMask, vBytes), _mm_and_si128(vMask, vNoValue));
    }
    _mm_storeu_si128((__m128i *)(pDestination + i), vBytes);
  }
  return i;
}

} // namespace

template <OzmVoxelConverter_e eConverter, typename Source_t, bool isNoValue>
void OzmVoxelConvert_Samples(typename OzmVoxelConverterTraits<eConverter>::Destination_t *pDestination,
                             const Source_t *pSource, float rOffset, float rScale, float rDestinationNoValue,
                             float rSourceNoValue, float rTopCode, int64_t nCount)
{
  using Traits = OzmVoxelConverterTraits<eConverter>;
  using Destination_t = typename Traits::Destination_t;
  const Destination_t dNoValue = DestinationNoValue<Destination_t>(rDestinationNoValue);

  if constexpr (Traits::eArithmetic == OzmVoxelArithmetic_e::eFloat) {
    if constexpr (Traits::isClamping) {
      if (rTopCode >= 0.0f && rTopCode < 2147483648.0f) {
        // Every clamped value fits a 32-bit integer. Negative values and NaN leave the lower limit as 0
        // (NaN stores 0 either way); the NoValue code is chosen in floats, exact for 8 and 16 bits.
        const float rNoValueCode = (float)dNoValue;
        int64_t nDone = 0;
        if constexpr (std::is_same_v<Destination_t, uint8_t> && std::is_same_v<Source_t, float>)
          if (rTopCode <= 255.0f)
            nDone = FloatsToBytes<isNoValue>(pDestination, pSource, nCount, rOffset, rScale, rTopCode,
                                             rSourceNoValue, (uint8_t)dNoValue);
        Destination_t *__restrict pOut = pDestination;
        const Source_t *__restrict pIn = pSource;
#pragma omp simd
        for (int64_t i = nDone; i < nCount; ++i) {
          const Source_t s = pIn[i];
          float v = (float)s * rScale + rOffset;
          v = v > 0.0f ? v : 0.0f;
          v = v < rTopCode ? v : rTopCode;
          if constexpr (isNoValue) v = (float)s == rSourceNoValue ? rNoValueCode : v;
          pOut[i] = (Destination_t)(int32_t)v;
        }
      } else {
        RunLoop<isNoValue>(pDestination, pSource, nCount, rSourceNoValue, dNoValue, [=](Source_t s) {
          float v = (float)s * rScale + rOffset;
          if (v < 0.0f)
            v = 0.0f;
          else if (v > rTopCode)
            v = rTopCode;
          return OzmSampleCast_TruncWrap<Destination_t>(v);
        });
      }
    } else if constexpr (std::is_floating_point_v<Destination_t>) {
      RunLoop<isNoValue>(pDestination, pSource, nCount, rSourceNoValue, dNoValue,
                         [=](Source_t s) { return (Destination_t)((float)s * rScale + rOffset); });
    } else {
      RunLoop<isNoValue>(pDestination, pSource, nCount, rSourceNoValue, dNoValue, [=](Source_t s) {
        return OzmSampleCast_TruncWrap<Destination_t>((float)s * rScale + rOffset);
      });
    }
  } else if constexpr (Traits::eArithmetic == OzmVoxelArithmetic_e::eDouble) {
    const double dScale = rScale, dOffset = rOffset;
    if constexpr (std::is_floating_point_v<Destination_t>)
      RunLoop<isNoValue>(pDestination, pSource, nCount, rSourceNoValue, dNoValue,
                         [=](Source_t s) { return (Destination_t)((double)s * dScale + dOffset); });
    else
      RunLoop<isNoValue>(pDestination, pSource, nCount, rSourceNoValue, dNoValue, [=](Source_t s) {
        return OzmSampleCast_TruncWrap<Destination_t>((double)s * dScale + dOffset);
      });
  } else {
    // Wraps modulo 2^32 or 2^64 by the unsigned destination type. The NoValue test looks at the sample
    // as the arithmetic sees it: truncated, cut to the destination's width.
    const Destination_t uScale = OzmSampleCast_TruncWrap<Destination_t>(rScale);
    const Destination_t uOffset = OzmSampleCast_TruncWrap<Destination_t>(rOffset);
    Destination_t *__restrict pOut = pDestination;
    const Source_t *__restrict pIn = pSource;
#pragma omp simd
    for (int64_t i = 0; i < nCount; ++i) {
      const Destination_t s = SampleAsInteger<Destination_t>(pIn[i]);
      Destination_t d = (Destination_t)(s * uScale + uOffset);
      if constexpr (isNoValue) d = (float)s == rSourceNoValue ? dNoValue : d;
      pOut[i] = d;
    }
  }
}

namespace {

template <OzmVoxelConverter_e eConverter, typename Source_t>
inline void RunTyped(typename OzmVoxelConverterTraits<eConverter>::Destination_t *pDestination,
                     const void *pSource, float rOffset, float rScale, bool isUseNoValue,
                     float rDestinationNoValue, float rSourceNoValue, float rTopCode, int64_t nCount)
{
  const Source_t *p = (const Source_t *)pSource;
  if (isUseNoValue)
    OzmVoxelConvert_Samples<eConverter, Source_t, true>(pDestination, p, rOffset, rScale, rDestinationNoValue,
                                                        rSourceNoValue, rTopCode, nCount);
  else
    OzmVoxelConvert_Samples<eConverter, Source_t, false>(
        pDestination, p, rOffset, rScale, rDestinationNoValue, rSourceNoValue, rTopCode, nCount);
}

template <OzmVoxelConverter_e eConverter>
void ConvertBySource(typename OzmVoxelConverterTraits<eConverter>::Destination_t *pDestination,
                     const void *pSource, int32_t eSourceFormat, float rOffset, float rScale,
                     bool isUseNoValue, float rDestinationNoValue, float rSourceNoValue, float rTopCode,
                     int64_t nCount)
{
  switch (eSourceFormat) {
  case DataBlock::FORMAT_U8:
    RunTyped<eConverter, uint8_t>(pDestination, pSource, rOffset, rScale, isUseNoValue, rDestinationNoValue,
                                  255.0f, rTopCode, nCount);
    break;
  case DataBlock::FORMAT_U16:
    RunTyped<eConverter, uint16_t>(pDestination, pSource, rOffset, rScale, isUseNoValue, rDestinationNoValue,
                                   65535.0f, rTopCode, nCount);
    break;
  case DataBlock::FORMAT_R32:
    RunTyped<eConverter, float>(pDestination, pSource, rOffset, rScale, isUseNoValue, rDestinationNoValue,
                                rSourceNoValue, rTopCode, nCount);
    break;
  case DataBlock::FORMAT_U32:
    RunTyped<eConverter, uint32_t>(pDestination, pSource, rOffset, rScale, isUseNoValue, rDestinationNoValue,
                                   rSourceNoValue, rTopCode, nCount);
    break;
  case DataBlock::FORMAT_R64:
    RunTyped<eConverter, double>(pDestination, pSource, rOffset, rScale, isUseNoValue, rDestinationNoValue,
                                 rSourceNoValue, rTopCode, nCount);
    break;
  case DataBlock::FORMAT_U64:
    RunTyped<eConverter, uint64_t>(pDestination, pSource, rOffset, rScale, isUseNoValue, rDestinationNoValue,
                                   rSourceNoValue, rTopCode, nCount);
    break;
  default:
    break;
  }
}

} // namespace

#define OZM_VOXELCONVERTER_DEFINE(name, converter)                                                           \
  void name(OzmVoxelConverterTraits<converter>::Destination_t *pDestination, const void *pSource,            \
            int32_t eSourceFormat, float rOffset, float rScale, bool isUseNoValue,                           \
            float rDestinationNoValue, float rSourceNoValue, float rTopCode, int64_t nCount)                 \
  {                                                                                                          \
    ConvertBySource<converter>(pDestination, pSource, eSourceFormat, rOffset, rScale, isUseNoValue,          \
                               rDestinationNoValue, rSourceNoValue, rTopCode, nCount);                       \
  }
OZM_VOXELCONVERTER_DEFINE(OzmVoxelConvert_ToU8, eVoxelConvertToU8)
OZM_VOXELCONVERTER_DEFINE(OzmVoxelConvert_ToU8FromU16, eVoxelConvertToU8FromU16)
OZM_VOXELCONVERTER_DEFINE(OzmVoxelConvert_ToU16, eVoxelConvertToU16)
OZM_VOXELCONVERTER_DEFINE(OzmVoxelConvert_ToU16FromU8, eVoxelConvertToU16FromU8)
OZM_VOXELCONVERTER_DEFINE(OzmVoxelConvert_ToR32, eVoxelConvertToR32)
OZM_VOXELCONVERTER_DEFINE(OzmVoxelConvert_ToU32, eVoxelConvertToU32)
OZM_VOXELCONVERTER_DEFINE(OzmVoxelConvert_ToU32FromInteger, eVoxelConvertToU32FromInteger)
OZM_VOXELCONVERTER_DEFINE(OzmVoxelConvert_ToDouble, eVoxelConvertToDouble)
OZM_VOXELCONVERTER_DEFINE(OzmVoxelConvert_ToU64, eVoxelConvertToU64)
OZM_VOXELCONVERTER_DEFINE(OzmVoxelConvert_ToU64FromInteger, eVoxelConvertToU64FromInteger)
#undef OZM_VOXELCONVERTER_DEFINE

int32_t OzmVoxelConvert_SampleSize(int32_t eFormat)
{
  switch (eFormat) {
  case DataBlock::FORMAT_U8:
    return 1;
  case DataBlock::FORMAT_U16:
    return 2;
  case DataBlock::FORMAT_R32:
  case DataBlock::FORMAT_U32:
    return 4;
  case DataBlock::FORMAT_R64:
  case DataBlock::FORMAT_U64:
    return 8;
  default:
    return 0;
  }
}

void OzmVoxelConvert_Convert(void *pDestination, const void *pSource, DataBlock::Format eDestination,
                             DataBlock::Format eSource, const float *pValueRange, bool isUseNoValue,
                             float rDestinationNoValue, float rSourceNoValue, int64_t nCount)
{
  const int32_t nSampleSize = OzmVoxelConvert_SampleSize(eDestination);
  if (nSampleSize == 0 || OzmVoxelConvert_SampleSize(eSource) == 0 || nCount <= 0) return;
  const bool isCodeFormat = eDestination == DataBlock::FORMAT_U8 || eDestination == DataBlock::FORMAT_U16;
  if (eDestination == eSource && (!isUseNoValue || rDestinationNoValue == rSourceNoValue || isCodeFormat)) {
    memcpy(pDestination, pSource, (size_t)nCount * (size_t)nSampleSize);
    return;
  }

  const float rMinimum = pValueRange[0];
  const float rRange = pValueRange[1] - pValueRange[0];
  switch (eDestination) {
  case DataBlock::FORMAT_U8:
    if (eSource == DataBlock::FORMAT_U16) {
      OzmVoxelConvert_ToU8FromU16((uint8_t *)pDestination, pSource, eSource, 0.5f,
                                  isUseNoValue ? 254.0f / 65534.0f : 1.0f / 257.0f, isUseNoValue, 255.0f,
                                  rSourceNoValue, 255.0f, nCount);
    } else {
      const float g = isUseNoValue ? 254.0f : 255.0f, rScale = g / rRange;
      OzmVoxelConvert_ToU8((uint8_t *)pDestination, pSource, eSource, 0.5f - rMinimum * rScale, rScale,
                           isUseNoValue, 255.0f, rSourceNoValue, g, nCount);
    }
    break;
  case DataBlock::FORMAT_U16:
    if (eSource == DataBlock::FORMAT_U8) {
      OzmVoxelConvert_ToU16FromU8((uint16_t *)pDestination, pSource, eSource, 0.5f,
                                  isUseNoValue ? 65534.0f / 254.0f : 257.0f, isUseNoValue, 65535.0f,
                                  rSourceNoValue, 65535.0f, nCount);
    } else {
      const float g = isUseNoValue ? 65534.0f : 65535.0f, rScale = g / rRange;
      OzmVoxelConvert_ToU16((uint16_t *)pDestination, pSource, eSource, 0.5f - rMinimum * rScale, rScale,
                            isUseNoValue, 65535.0f, rSourceNoValue, g, nCount);
    }
    break;
  default: {
    float rScale = 1.0f, rOffset = 0.0f;
    if (eSource == DataBlock::FORMAT_U8) {
      rScale = rRange / (isUseNoValue ? 254.0f : 255.0f);
      rOffset = rMinimum;
    } else if (eSource == DataBlock::FORMAT_U16) {
      rScale = rRange / (isUseNoValue ? 65534.0f : 65535.0f);
      rOffset = rMinimum;
    }
    const bool isIntegerSource = eSource == DataBlock::FORMAT_U32 || eSource == DataBlock::FORMAT_U64;
    switch (eDestination) {
    case DataBlock::FORMAT_R32:
      OzmVoxelConvert_ToR32((float *)pDestination, pSource, eSource, rOffset, rScale, isUseNoValue,
                            rDestinationNoValue, rSourceNoValue, 0.0f, nCount);
      break;
    case DataBlock::FORMAT_R64:
      OzmVoxelConvert_ToDouble((double *)pDestination, pSource, eSource, rOffset, rScale, isUseNoValue,
                               rDestinationNoValue, rSourceNoValue, 0.0f, nCount);
      break;
    case DataBlock::FORMAT_U32:
      (isIntegerSource ? OzmVoxelConvert_ToU32FromInteger : OzmVoxelConvert_ToU32)(
          (uint32_t *)pDestination, pSource, eSource, rOffset, rScale, isUseNoValue, rDestinationNoValue,
          rSourceNoValue, 0.0f, nCount);
      break;
    default: // FORMAT_U64
      (isIntegerSource ? OzmVoxelConvert_ToU64FromInteger : OzmVoxelConvert_ToU64)(
          (uint64_t *)pDestination, pSource, eSource, rOffset, rScale, isUseNoValue, rDestinationNoValue,
          rSourceNoValue, 0.0f, nCount);
      break;
    }
    break;
  }
  }
}

#define OZM_VOXELCONVERT_INSTANTIATE_SOURCE(converter, source)                                               \
  template void OzmVoxelConvert_Samples<converter, source, false>(                                           \
      OzmVoxelConverterTraits<converter>::Destination_t *, const source *, float, float, float, float,       \
      float, int64_t);                                                                                       \
  template void OzmVoxelConvert_Samples<converter, source, true>(                                            \
      OzmVoxelConverterTraits<converter>::Destination_t *, const source *, float, float, float, float,       \
      float, int64_t);
#define OZM_VOXELCONVERT_INSTANTIATE(converter)                                                              \
  OZM_VOXELCONVERT_INSTANTIATE_SOURCE(converter, uint8_t)                                                    \
  OZM_VOXELCONVERT_INSTANTIATE_SOURCE(converter, uint16_t)                                                   \
  OZM_VOXELCONVERT_INSTANTIATE_SOURCE(converter, float)                                                      \
  OZM_VOXELCONVERT_INSTANTIATE_SOURCE(converter, uint32_t)                                                   \
  OZM_VOXELCONVERT_INSTANTIATE_SOURCE(converter, double)                                                     \
  OZM_VOXELCONVERT_INSTANTIATE_SOURCE(converter, uint64_t)
OZM_VOXELCONVERT_INSTANTIATE(eVoxelConvertToU8)
OZM_VOXELCONVERT_INSTANTIATE(eVoxelConvertToU8FromU16)
OZM_VOXELCONVERT_INSTANTIATE(eVoxelConvertToU16)
OZM_VOXELCONVERT_INSTANTIATE(eVoxelConvertToU16FromU8)
OZM_VOXELCONVERT_INSTANTIATE(eVoxelConvertToR32)
OZM_VOXELCONVERT_INSTANTIATE(eVoxelConvertToU32)
OZM_VOXELCONVERT_INSTANTIATE(eVoxelConvertToU32FromInteger)
OZM_VOXELCONVERT_INSTANTIATE(eVoxelConvertToDouble)
OZM_VOXELCONVERT_INSTANTIATE(eVoxelConvertToU64)
OZM_VOXELCONVERT_INSTANTIATE(eVoxelConvertToU64FromInteger)
