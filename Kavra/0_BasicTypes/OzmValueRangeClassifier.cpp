#include "0_BasicTypes/OzmValueRangeClassifier.h"

namespace {

using Classify_t = int32_t (*)(float rLow, float rHigh, float rMin, float rMax);

int32_t Mixed(float, float, float, float)
{
  return 2;
}
int32_t All(float, float, float, float)
{
  return 1;
}

// One answer per pair of bound tests: every value passes when the interval's ends pass; none passes when
// the interval lies wholly beyond one bound.
template <int32_t eMode> int32_t Bounded(float rLow, float rHigh, float rMin, float rMax)
{
  bool isAll = true, isNone = false;
  if constexpr ((eMode & 1) != 0) {
    isAll = isAll && rMin > rLow;
    isNone = isNone || rMax <= rLow;
  }
  if constexpr ((eMode & 2) != 0) {
    isAll = isAll && rMin >= rLow;
    isNone = isNone || rMax < rLow;
  }
  if constexpr ((eMode & 4) != 0) {
    isAll = isAll && rMax < rHigh;
    isNone = isNone || rMin >= rHigh;
  }
  if constexpr ((eMode & 8) != 0) {
    isAll = isAll && rMax <= rHigh;
    isNone = isNone || rMin > rHigh;
  }
  return isAll ? 1 : isNone ? 0 : 2;
}

const Classify_t c_apfnClassify[16] = {
    All,        Bounded<1>, Bounded<2>,  Mixed, Bounded<4>, Bounded<5>, Bounded<6>, Mixed,
    Bounded<8>, Bounded<9>, Bounded<10>, Mixed, Mixed,      Mixed,      Mixed,      Mixed,
};

} // namespace

int32_t OzmValueRangeClassifier::Classify(float rMin, float rMax) const
{
  return c_apfnClassify[eMode & 15](rLow, rHigh, rMin, rMax);
}
