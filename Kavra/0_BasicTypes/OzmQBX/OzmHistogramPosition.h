#pragma once
// Position of a sample in a histogram's value range: 0 at the minimum, 1 at the maximum. Linear, or
// logarithmic over [max(minimum, 0) + 0.001, max(maximum, 0) + 0.001] in float64 rounded to float32. The
// R32 form is float32 throughout; the U32, R64 and U64 forms take x - minimum in float64 and round it to
// float32 before dividing. No failure: an empty range gives an infinite or NaN position, a logarithm of a
// value at or below -0.001 minus infinity or NaN.

#include <cmath>
#include <cstdint>

namespace OzmHistogramPositionImpl {
inline float Logarithmic(double x, const float *pRange)
{
  const double lo = std::fmax((double)pRange[0], 0.0) + 0.001, hi = std::fmax((double)pRange[1], 0.0) + 0.001;
  return (float)(std::log((x + 0.001) / lo) / std::log(hi / lo));
}
inline float Linear64(double x, const float *pRange)
{
  return (float)(x - (double)pRange[0]) / (pRange[1] - pRange[0]);
}
} // namespace OzmHistogramPositionImpl

inline float OzmHistogramPosition_FromR32(float x, const float *pRange, bool isLogarithmic)
{
  if (isLogarithmic) return OzmHistogramPositionImpl::Logarithmic((double)x, pRange);
  return (x - pRange[0]) / (pRange[1] - pRange[0]);
}
inline float OzmHistogramPosition_FromU32(uint32_t x, const float *pRange, bool isLogarithmic)
{
  return isLogarithmic ? OzmHistogramPositionImpl::Logarithmic((double)x, pRange)
                       : OzmHistogramPositionImpl::Linear64((double)x, pRange);
}
inline float OzmHistogramPosition_FromR64(double x, const float *pRange, bool isLogarithmic)
{
  return isLogarithmic ? OzmHistogramPositionImpl::Logarithmic(x, pRange)
                       : OzmHistogramPositionImpl::Linear64(x, pRange);
}
inline float OzmHistogramPosition_FromU64(uint64_t x, const float *pRange, bool isLogarithmic)
{
  return isLogarithmic ? OzmHistogramPositionImpl::Logarithmic((double)x, pRange)
                       : OzmHistogramPositionImpl::Linear64((double)x, pRange);
}
