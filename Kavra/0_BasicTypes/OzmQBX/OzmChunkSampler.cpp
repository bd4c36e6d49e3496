#include "0_BasicTypes/OzmQBX/OzmChunkSampler.h"

#include "0_BasicTypes/OzmQBX/OzmChunkSamplerImpl.h"

template <int eFormat, int eInterpolation, bool isUseNoValue>
typename OzmChunkFormat_tc<eFormat>::Result_t
OzmChunkSample(const OzmChunkSamplerParameters_t<eFormat> &rParameters,
               const typename OzmChunkFormat_tc<eFormat>::Element_t *pBuffer, const float *pPosition)
{
  return OzmChunkSamplerImpl::Sample<eFormat, eInterpolation, isUseNoValue, 3>(rParameters, pBuffer,
                                                                               pPosition);
}

namespace {

// Dispatch table of one format, indexed by interpolation x 2 + NoValue use. 1-bit has no Discrete members.
template <int eFormat> struct Table_tc
{
  static constexpr int c_nFirst = eFormat == eOzmChunkFormat1Bit ? 1 : 0;

  template <int eInterpolation, bool isUseNoValue> static constexpr OzmChunkSampler_t<eFormat> Member()
  {
    if constexpr (eInterpolation < c_nFirst)
      return nullptr;
    else
      return &OzmChunkSample<eFormat, eInterpolation, isUseNoValue>;
  }

  static constexpr OzmChunkSampler_t<eFormat> c_apMember[8] = {
      Member<0, false>(), Member<0, true>(), Member<1, false>(), Member<1, true>(),
      Member<2, false>(), Member<2, true>(), Member<3, false>(), Member<3, true>()};
};

} // namespace

template <int eFormat>
OzmChunkSampler_t<eFormat> OzmChunkSampler_Get(int32_t eInterpolation, bool isUseNoValue)
{
  if (eInterpolation < 0 || eInterpolation > 3) return nullptr;
  return Table_tc<eFormat>::c_apMember[eInterpolation * 2 + (isUseNoValue ? 1 : 0)];
}

// Explicit instantiation of every member, so that other kernels link to these and never compile their own.
#define OZM_CHUNKSAMPLER_MEMBER(format, interpolation, novalue)                                              \
  template OzmChunkFormat_tc<format>::Result_t OzmChunkSample<format, interpolation, novalue>(               \
      const OzmChunkSamplerParameters_t<format> &, const OzmChunkFormat_tc<format>::Element_t *,             \
      const float *);
#define OZM_CHUNKSAMPLER_INTERPOLATED(format)                                                                \
  OZM_CHUNKSAMPLER_MEMBER(format, 1, false)                                                                  \
  OZM_CHUNKSAMPLER_MEMBER(format, 1, true)                                                                   \
  OZM_CHUNKSAMPLER_MEMBER(format, 2, false)                                                                  \
  OZM_CHUNKSAMPLER_MEMBER(format, 2, true)                                                                   \
  OZM_CHUNKSAMPLER_MEMBER(format, 3, false)                                                                  \
  OZM_CHUNKSAMPLER_MEMBER(format, 3, true)                                                                   \
  template OzmChunkSampler_t<format> OzmChunkSampler_Get<format>(int32_t, bool);
#define OZM_CHUNKSAMPLER_INSTANTIATE(format)                                                                 \
  OZM_CHUNKSAMPLER_MEMBER(format, 0, false)                                                                  \
  OZM_CHUNKSAMPLER_MEMBER(format, 0, true)                                                                   \
  OZM_CHUNKSAMPLER_INTERPOLATED(format)
OZM_CHUNKSAMPLER_INTERPOLATED(eOzmChunkFormat1Bit)
OZM_CHUNKSAMPLER_INSTANTIATE(eOzmChunkFormatU8)
OZM_CHUNKSAMPLER_INSTANTIATE(eOzmChunkFormatU16)
OZM_CHUNKSAMPLER_INSTANTIATE(eOzmChunkFormatR32)
OZM_CHUNKSAMPLER_INSTANTIATE(eOzmChunkFormatU32)
OZM_CHUNKSAMPLER_INSTANTIATE(eOzmChunkFormatR64)
OZM_CHUNKSAMPLER_INSTANTIATE(eOzmChunkFormatU64)
