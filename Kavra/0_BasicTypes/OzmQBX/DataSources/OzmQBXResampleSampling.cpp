#include "0_BasicTypes/OzmQBX/DataSources/OzmQBXResampleSampling.h"

#include "0_BasicTypes/OzmQBX/OzmChunkSamplerImpl.h"

template <int eFormat, int eInterpolation, bool isUseNoValue>
typename OzmChunkFormat_tc<eFormat>::Result_t
OzmReadout2D(const OzmChunkSamplerParameters_t<eFormat> &rDescriptor,
             const typename OzmChunkFormat_tc<eFormat>::Element_t *pSamples, const float *pPosition)
{
  return OzmChunkSamplerImpl::Sample<eFormat, eInterpolation, isUseNoValue, 2>(rDescriptor, pSamples,
                                                                               pPosition);
}

template <int eFormat> OzmChunkSampler_t<eFormat> OzmReadout2D_Get(int32_t eInterpolation, bool isUseNoValue)
{
  static constexpr OzmChunkSampler_t<eFormat> c_apMember[3][2] = {
      {&OzmReadout2D<eFormat, 1, false>, &OzmReadout2D<eFormat, 1, true>},
      {&OzmReadout2D<eFormat, 2, false>, &OzmReadout2D<eFormat, 2, true>},
      {&OzmReadout2D<eFormat, 3, false>, &OzmReadout2D<eFormat, 3, true>}};
  if (eInterpolation < 1 || eInterpolation > 3) return nullptr;
  return c_apMember[eInterpolation - 1][isUseNoValue ? 1 : 0];
}

#define OZM_READOUT2D_MEMBER(format, interpolation, novalue)                                                 \
  template OzmChunkFormat_tc<format>::Result_t OzmReadout2D<format, interpolation, novalue>(                 \
      const OzmChunkSamplerParameters_t<format> &, const OzmChunkFormat_tc<format>::Element_t *,             \
      const float *);
#define OZM_READOUT2D_FORMAT(format)                                                                         \
  OZM_READOUT2D_MEMBER(format, 1, false)                                                                     \
  OZM_READOUT2D_MEMBER(format, 1, true)                                                                      \
  OZM_READOUT2D_MEMBER(format, 2, false)                                                                     \
  OZM_READOUT2D_MEMBER(format, 2, true)                                                                      \
  OZM_READOUT2D_MEMBER(format, 3, false)                                                                     \
  OZM_READOUT2D_MEMBER(format, 3, true)                                                                      \
  template OzmChunkSampler_t<format> OzmReadout2D_Get<format>(int32_t, bool);
OZM_READOUT2D_FORMAT(eOzmChunkFormatU8)
OZM_READOUT2D_FORMAT(eOzmChunkFormatU16)
OZM_READOUT2D_FORMAT(eOzmChunkFormatR32)
OZM_READOUT2D_FORMAT(eOzmChunkFormatU32)
OZM_READOUT2D_FORMAT(eOzmChunkFormatR64)
OZM_READOUT2D_FORMAT(eOzmChunkFormatU64)
