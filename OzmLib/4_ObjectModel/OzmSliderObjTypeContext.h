#pragma once
// Type contexts of the slider and wheel kinds: how a user interface should edit a value (its range, its
// colouring, whether it wraps like an angle). The engine itself never interprets them; the registry keeps
// them with the kinds and hands them out. All of them are process-lifetime statics, several kinds may
// share one, and they are read-only once built.

#include <cstdint>

#include "4_ObjectModel/OzmObjType.h"

// Colouring of a slider.
enum : int32_t
{
  OZMSLIDER_STYLE_RED = 0,
  OZMSLIDER_STYLE_GREEN = 1,
  OZMSLIDER_STYLE_BLUE = 2,
  OZMSLIDER_STYLE_SYMMETRIC = 3, // every range that is symmetric about zero
  OZMSLIDER_STYLE_PLAIN = 4,
};

class OzmSliderObjTypeContext_c : public OzmObjTypeContext_c
{
public:
  constexpr OzmSliderObjTypeContext_c(double rMin, double rMax, int32_t isWrapAround, int32_t nStyleValue,
                                      int64_t nFirst, int64_t nSecond)
      : nStyle(nStyleValue), rMinimum(rMin), rMaximum(rMax), isWrap(isWrapAround), nReserved1(nFirst),
        nReserved2(nSecond)
  {}

  int32_t nStyle;
  double rMinimum;
  double rMaximum;
  int32_t isWrap;     // 1 when the range wraps around like an angle
  int64_t nReserved1; // 0 in every context
  int64_t nReserved2;
};

class OzmWheelObjTypeContext_c : public OzmObjTypeContext_c
{
public:
  constexpr OzmWheelObjTypeContext_c(float rMagnitudeValue, int32_t isWrapAround, int32_t nFirst)
      : nReserved(nFirst), rMagnitude(rMagnitudeValue), isWrap(isWrapAround)
  {}

  int32_t nReserved; // 0 in every context
  float rMagnitude;  // the number that the kind's name states
  int32_t isWrap;    // 1 only for the 2 pi wheel
};

// The two real slider contexts of kinds registered by other value steps: [0..10] and [2..90], style plain.
OzmSliderObjTypeContext_c *OzmSliderObjTypeContext_GetR32Range0_10();
OzmSliderObjTypeContext_c *OzmSliderObjTypeContext_GetR32Range2_90();
