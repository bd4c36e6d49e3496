#pragma once
// A value filter of up to two bounds, and how a value interval [min, max] fares under it: 0 when no value
// of the interval passes, 1 when every value passes, 2 when some do. Mode bits: 1 low bound exclusive,
// 2 low bound inclusive, 4 high bound exclusive, 8 high bound inclusive; 0 lets everything pass. Modes 3,
// 7 and 11 to 15 are not used and answer 2.

#include <cstdint>

struct OzmValueRangeClassifier
{
  enum : int32_t
  {
    eLowExclusive = 1,
    eLowInclusive = 2,
    eHighExclusive = 4,
    eHighInclusive = 8,
  };

  float rLow = 0;
  float rHigh = 0;
  int32_t eMode = 0;

  int32_t Classify(float rMin, float rMax) const;
};
static_assert(sizeof(OzmValueRangeClassifier) == 12);
