#include "0_BasicTypes/OzmQBX/OzmProjectedSubset.h"

#include "0_BasicTypes/OzmQBX/OzmChunkSamplerImpl.h"

#include <climits>

uint32_t OzmProjectedSubset_NoValueCodeU32(float rNoValue)
{
  if (!(rNoValue >= 0.0f)) return 0;
  const float h = rNoValue + 0.5f;
  return h >= 4294967296.0f ? 0xFFFFFFFFu : (uint32_t)h;
}

namespace {

template <int eFormat>
void FillRecords(const OzmChunkReadoutInfo &rInfo, float rNoValue, bool isUseNoValue,
                 OzmChunkSamplerParameters_t<eFormat> &rS,
                 OzmSampleEncoderParameters_tc<typename OzmChunkFormat_tc<eFormat>::Element_t> &rE)
{
  using T = typename OzmChunkFormat_tc<eFormat>::Element_t;
  for (int a = 0; a < 3; ++a)
    rS.anSize[a] = rInfo.anBufferSize[a], rS.anPitch[a] = rInfo.anBufferPitch[a];
  rS.rValueRangeMin = rInfo.rValueRangeMin;
  rS.rValueRangeMax = rInfo.rValueRangeMax;
  rS.rNoValue = rNoValue;
  rS.rOffset = 0.0f, rS.rScale = 1.0f;
  rE = {};
  rE.rNoValue = rNoValue;
  rE.rNoValue64 = (double)rNoValue;
  const float rRange = rInfo.rValueRangeMax - rInfo.rValueRangeMin;
  if constexpr (eFormat == eOzmChunkFormatU8 || eFormat == eOzmChunkFormatU16) {
    constexpr float c_rAll = eFormat == eOzmChunkFormatU8 ? 255.0f : 65535.0f;
    const float rSteps = isUseNoValue ? c_rAll - 1.0f : c_rAll;
    rS.tNoValueCode = (T)c_rAll;
    rS.rOffset = rInfo.rValueRangeMin;
    rS.rScale = rRange / rSteps;
    rE.rRangeMin = rInfo.rValueRangeMin;
    rE.rFactor = rSteps / rRange;
  } else if constexpr (eFormat == eOzmChunkFormatU32) {
    rS.tNoValueCode = OzmProjectedSubset_NoValueCodeU32(rNoValue);
  } else if constexpr (eFormat == eOzmChunkFormatU64) {
    rS.tNoValueCode = OzmRoundClampFloatToU64(rNoValue);
  } else {
    rS.tNoValueCode = (T)rNoValue;
  }
  rE.tNoValueCode = rS.tNoValueCode;
}

template <int eFormat, bool isUseNoValue>
inline typename OzmChunkFormat_tc<eFormat>::Element_t
Encode(typename OzmChunkFormat_tc<eFormat>::Result_t v,
       const OzmSampleEncoderParameters_tc<typename OzmChunkFormat_tc<eFormat>::Element_t> &rE)
{
  using T = typename OzmChunkFormat_tc<eFormat>::Element_t;
  if constexpr (eFormat == eOzmChunkFormatU8 || eFormat == eOzmChunkFormatU16) {
    constexpr float c_rAll = eFormat == eOzmChunkFormatU8 ? 255.0f : 65535.0f;
    constexpr float c_rTop = isUseNoValue ? c_rAll - 1.0f : c_rAll;
    if constexpr (isUseNoValue)
      if (v == rE.rNoValue) return rE.tNoValueCode;
    const float q = (v - rE.rRangeMin) * rE.rFactor;
    if (!(q > 0.0f)) return 0;
    if (q >= c_rTop) return (T)c_rTop;
    return (T)(q + 0.5f);
  } else if constexpr (eFormat == eOzmChunkFormatU32) {
    if constexpr (isUseNoValue)
      if (v == rE.rNoValue64) return rE.tNoValueCode;
    if (!(v >= 0.0)) return 0;
    if (v > 4294967295.0) return 0xFFFFFFFFu;
    return (T)(v + 0.5);
  } else if constexpr (eFormat == eOzmChunkFormatU64) {
    if constexpr (isUseNoValue)
      if (v == rE.rNoValue64) return rE.tNoValueCode;
    return OzmRoundClampDoubleToU64(v);
  } else {
    return (T)v;
  }
}

} // namespace

template <int eFormat, int eInterpolation, bool isUseNoValue>
void OzmProjectedSubsetWriteSample(
    typename OzmChunkFormat_tc<eFormat>::Element_t *pOutput,
    const typename OzmChunkFormat_tc<eFormat>::Element_t *pChunk, const OzmProjectedSubsetBox &rBox,
    const OzmChunkReadoutInfo &rInfo, const int32_t *anVoxel,
    const OzmChunkSamplerParameters_t<eFormat> &rSampler,
    const OzmSampleEncoderParameters_tc<typename OzmChunkFormat_tc<eFormat>::Element_t> &rEncoder,
    float rHalf)
{
  const int32_t nDepth = rBox.nDepthDimension;
  const float x = (float)anVoxel[rBox.nProjectedDimension0] + rHalf;
  const float y = (float)anVoxel[rBox.nProjectedDimension1] + rHalf;
  float z = ((y * rBox.arPlane[1] + x * rBox.arPlane[0]) + rBox.arPlane[3]) / (-rBox.arPlane[2]);
  const int32_t nDepthSize = rInfo.anDimensionSize[nDepth];
  if (z < 0.0f)
    z = 0.0f;
  else if (z >= (float)nDepthSize)
    z = (float)(nDepthSize - 1);
  const int32_t nDepthVoxel = z == z ? (int32_t)z : INT_MIN;

  float arPosition[6];
  for (int k = 0; k < 6; ++k) {
    const int32_t p = k == nDepth ? nDepthVoxel : anVoxel[k];
    if (p < rInfo.anVoxelMinNoMargin[k] || p >= rInfo.anVoxelMaxNoMargin[k]) return;
    arPosition[k] = k == nDepth ? z : (float)anVoxel[k] + rHalf;
  }
  float arBuffer[6];
  OzmChunkReadoutInfo::ToBufferPosition(rInfo, arBuffer, arPosition);
  const auto v =
      OzmChunkSamplerImpl::Sample<eFormat, eInterpolation, isUseNoValue, 3>(rSampler, pChunk, arBuffer);

  int32_t nIndex = 0;
  for (int k = 0; k < 6; ++k)
    nIndex += ((anVoxel[k] - rBox.anOrigin[k]) >> rBox.nLOD) * rBox.anPitch[k];
  pOutput[nIndex] = Encode<eFormat, isUseNoValue>(v, rEncoder);
}

template <int eFormat, int eInterpolation, bool isUseNoValue>
void OzmProjectedSubsetFillFromChunk(typename OzmChunkFormat_tc<eFormat>::Element_t *pOutput,
                                     const typename OzmChunkFormat_tc<eFormat>::Element_t *pChunk,
                                     const OzmProjectedSubsetBox &rBox, const OzmChunkReadoutInfo &rInfo,
                                     float rNoValue)
{
  OzmChunkSamplerParameters_t<eFormat> oSampler;
  OzmSampleEncoderParameters_tc<typename OzmChunkFormat_tc<eFormat>::Element_t> oEncoder;
  FillRecords<eFormat>(rInfo, rNoValue, isUseNoValue, oSampler, oEncoder);

  const int32_t nLOD = rBox.nLOD, n = 1 << nLOD;
  const int32_t anProjected[2] = {rBox.nProjectedDimension0, rBox.nProjectedDimension1};
  int32_t anStart[2], anCount[2];
  for (int i = 0; i < 2; ++i) {
    const int32_t d = anProjected[i];
    const int32_t lo =
        rBox.anOrigin[d] > rInfo.anVoxelMinNoMargin[d] ? rBox.anOrigin[d] : rInfo.anVoxelMinNoMargin[d];
    const int32_t hi =
        rBox.anEnd[d] < rInfo.anVoxelMaxNoMargin[d] ? rBox.anEnd[d] : rInfo.anVoxelMaxNoMargin[d];
    anStart[i] = (lo - rBox.anOrigin[d] + n - 1) >> nLOD;
    anCount[i] = ((hi - rBox.anOrigin[d] + n - 1) >> nLOD) - anStart[i];
    if (anCount[i] <= 0) return;
  }
  const float rHalf = (float)n * 0.5f;

  int32_t anCell[6], anVoxel[6];
  for (int k = 0; k < 6; ++k)
    anCell[k] = (rInfo.anVoxelMinNoMargin[k] - rBox.anOrigin[k]) >> nLOD;
  anCell[rBox.nDepthDimension] = 0;
  for (int k = 0; k < 6; ++k)
    anVoxel[k] = (anCell[k] << nLOD) + rBox.anOrigin[k];
  for (int32_t j = 0; j < anCount[1]; ++j) {
    anVoxel[anProjected[1]] = ((anStart[1] + j) << nLOD) + rBox.anOrigin[anProjected[1]];
    for (int32_t i = 0; i < anCount[0]; ++i) {
      anVoxel[anProjected[0]] = ((anStart[0] + i) << nLOD) + rBox.anOrigin[anProjected[0]];
      OzmProjectedSubsetWriteSample<eFormat, eInterpolation, isUseNoValue>(
          pOutput, pChunk, rBox, rInfo, anVoxel, oSampler, oEncoder, rHalf);
    }
  }
}

namespace {

template <int eFormat, int eInterpolation, bool isUseNoValue>
void FillUntyped(void *pOutput, const void *pChunk, const OzmProjectedSubsetBox &rBox,
                 const OzmChunkReadoutInfo &rInfo, float rNoValue)
{
  using T = typename OzmChunkFormat_tc<eFormat>::Element_t;
  OzmProjectedSubsetFillFromChunk<eFormat, eInterpolation, isUseNoValue>((T *)pOutput, (const T *)pChunk,
                                                                         rBox, rInfo, rNoValue);
}

template <int eFormat>
constexpr OzmProjectedSubsetFill_t c_apFormat[8] = {
    &FillUntyped<eFormat, 0, false>, &FillUntyped<eFormat, 0, true>,  &FillUntyped<eFormat, 1, false>,
    &FillUntyped<eFormat, 1, true>,  &FillUntyped<eFormat, 2, false>, &FillUntyped<eFormat, 2, true>,
    &FillUntyped<eFormat, 3, false>, &FillUntyped<eFormat, 3, true>};

constexpr const OzmProjectedSubsetFill_t *c_apByFormat[7] = {
    nullptr, c_apFormat<1>, c_apFormat<2>, c_apFormat<3>, c_apFormat<4>, c_apFormat<5>, c_apFormat<6>};

} // namespace

OzmProjectedSubsetFill_t OzmProjectedSubset_Get(int32_t eFormat, int32_t eInterpolation, bool isUseNoValue)
{
  if (eFormat < 1 || eFormat > 6 || eInterpolation < 0 || eInterpolation > 3) return nullptr;
  return c_apByFormat[eFormat][eInterpolation * 2 + (isUseNoValue ? 1 : 0)];
}

#define OZM_PROJECTED_MEMBER(format, interpolation, novalue)                                                 \
  template void OzmProjectedSubsetFillFromChunk<format, interpolation, novalue>(                             \
      OzmChunkFormat_tc<format>::Element_t *, const OzmChunkFormat_tc<format>::Element_t *,                  \
      const OzmProjectedSubsetBox &, const OzmChunkReadoutInfo &, float);                                    \
  template void OzmProjectedSubsetWriteSample<format, interpolation, novalue>(                               \
      OzmChunkFormat_tc<format>::Element_t *, const OzmChunkFormat_tc<format>::Element_t *,                  \
      const OzmProjectedSubsetBox &, const OzmChunkReadoutInfo &, const int32_t *,                           \
      const OzmChunkSamplerParameters_t<format> &,                                                           \
      const OzmSampleEncoderParameters_tc<OzmChunkFormat_tc<format>::Element_t> &, float);
#define OZM_PROJECTED_FORMAT(format)                                                                         \
  OZM_PROJECTED_MEMBER(format, 0, false)                                                                     \
  OZM_PROJECTED_MEMBER(format, 0, true)                                                                      \
  OZM_PROJECTED_MEMBER(format, 1, false)                                                                     \
  OZM_PROJECTED_MEMBER(format, 1, true)                                                                      \
  OZM_PROJECTED_MEMBER(format, 2, false)                                                                     \
  OZM_PROJECTED_MEMBER(format, 2, true)                                                                      \
  OZM_PROJECTED_MEMBER(format, 3, false)                                                                     \
  OZM_PROJECTED_MEMBER(format, 3, true)
OZM_PROJECTED_FORMAT(eOzmChunkFormatU8)
OZM_PROJECTED_FORMAT(eOzmChunkFormatU16)
OZM_PROJECTED_FORMAT(eOzmChunkFormatR32)
OZM_PROJECTED_FORMAT(eOzmChunkFormatU32)
OZM_PROJECTED_FORMAT(eOzmChunkFormatR64)
OZM_PROJECTED_FORMAT(eOzmChunkFormatU64)
