#pragma once
// Colour kinds and colour arithmetic. A colour value is red, green, blue (and alpha) as 32-bit signed
// integers, nominally 0 to 255; the kinds do not clamp them. Their components are slider kinds whose
// contexts tell a user interface which gradient to draw. Renderers and clients also exchange colours as
// packed words: RGB24 is 0xRRGGBB, ARGB32 is 0xAARRGGBB.
//
// The kinds set no handlers of their own: they are created, copied, compared, hashed and written through
// their components. The operations below are plain functions on values; they take no locks.

#include <cstdint>

struct OzmRGBColor_s
{
  int32_t nR, nG, nB;
};
static_assert(sizeof(OzmRGBColor_s) == 12);

struct OzmRGBAColor_s
{
  int32_t nR, nG, nB, nA;
};
static_assert(sizeof(OzmRGBAColor_s) == 16);

// The RGB step (ids 278 to 282): "OzmRGBColor", the sliders "N32SliderRed", "N32SliderGreen",
// "N32SliderBlue", the three components, then "OzmRGBColorGrowingList". The RGBA step (ids 283 to 285):
// "OzmRGBAColor", "N32SliderAlpha", the four components, then "OzmRGBAColorGrowingList". Each reverse
// unregisters the list kind, the sliders (blue, green, red; alpha) and the colour kind.
void OzmColorSubObj_RegisterRGBTypes();
void OzmColorSubObj_UnregisterRGBTypes();
void OzmColorSubObj_RegisterRGBATypes();
void OzmColorSubObj_UnregisterRGBATypes();

// Constant default-value cells for member registrations.
const OzmRGBAColor_s *OzmObjModel_GetDefaultRGBAColor();                 // (255, 255, 255, 255)
const OzmRGBAColor_s *OzmObjModel_GetDefaultRGBAColorBlack();            // (0, 0, 0, 255)
const OzmRGBAColor_s *OzmObjModel_GetDefaultRGBAColorGrey();             // (128, 128, 128, 255)
const OzmRGBAColor_s *OzmObjModel_GetDefaultRGBAColorTransparent();      // (0, 0, 0, 0)
const OzmRGBAColor_s *OzmObjModel_GetDefaultRGBAColorWhiteTransparent(); // (255, 255, 255, 0)

// Packing: components are shifted into place without masking.
void OzmRGBColor_SetFromRGB24(OzmRGBColor_s *pColor, uint32_t uWord);
uint32_t OzmRGBColor_GetRGB24(const OzmRGBColor_s *pColor);
void OzmRGBAColor_SetFromARGB32(OzmRGBAColor_s *pColor, uint32_t uWord);
uint32_t OzmRGBAColor_GetARGB32(const OzmRGBAColor_s *pColor);

// Each component to 0..255.
void OzmRGBColor_Clamp(OzmRGBColor_s *pColor);
void OzmRGBAColor_Clamp(OzmRGBAColor_s *pColor);
// c = (weight x other + (255 - weight) x c) / 256 per component: weight 255 does not quite reach the other.
void OzmRGBColor_BlendTowards(OzmRGBColor_s *pColor, const OzmRGBColor_s *pOther, int32_t nWeight);
// out = (weight x (a - b) + 127) / 255 + b per component, division truncating towards zero.
void OzmRGBAColor_Lerp255(OzmRGBAColor_s *pOut, const OzmRGBAColor_s *pA, const OzmRGBAColor_s *pB,
                          int32_t nWeight);
void OzmRGBAColor_Add(OzmRGBAColor_s *pColor, const OzmRGBAColor_s *pOther);
void OzmRGBAColor_DivideBy(OzmRGBAColor_s *pColor, int32_t nDivisor); // nothing for 0 and 1
// The source composited over the colour.
void OzmRGBAColor_BlendOver(OzmRGBAColor_s *pColor, const OzmRGBAColor_s *pSource);

// Packed colours.
uint32_t OzmColor_SwapRedBlue(uint32_t uWord);
uint32_t OzmColor_LerpARGB32(uint32_t uA, uint32_t uB, float rT);
// a, b the first row, c, d the second; s along a row, t between the rows.
uint32_t OzmColor_BilinearARGB32(uint32_t uA, uint32_t uB, uint32_t uC, uint32_t uD, double rS, double rT);

// Hue in whole degrees 0 to 359, saturation and value 0 to 255.
void OzmRGBColor_GetHSV(const OzmRGBColor_s *pColor, int32_t *pHue, int32_t *pSaturation, int32_t *pValue);
// A negative hue gives black.
void OzmRGBColor_SetFromHSV(OzmRGBColor_s *pColor, int32_t nHue, int32_t nSaturation, int32_t nValue);
void OzmColor_RGBToHSV(int32_t nR, int32_t nG, int32_t nB, int32_t *pHue, int32_t *pSaturation,
                       int32_t *pValue);
void OzmColor_HSVToRGB(int32_t nHue, int32_t nSaturation, int32_t nValue, int32_t *pR, int32_t *pG,
                       int32_t *pB);
