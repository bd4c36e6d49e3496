#include "4_ObjectModel/OzmColorSubObj.h"

#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSliderObjTypeContext.h"
#include "4_ObjectModel/OzmSubObjType.h"

namespace {

OzmSliderObjTypeContext_c g_oRedSlider(0, 255, 0, OZMSLIDER_STYLE_RED, 0, 0);
OzmSliderObjTypeContext_c g_oGreenSlider(0, 255, 0, OZMSLIDER_STYLE_GREEN, 0, 0);
OzmSliderObjTypeContext_c g_oBlueSlider(0, 255, 0, OZMSLIDER_STYLE_BLUE, 0, 0);
OzmSliderObjTypeContext_c g_oAlphaSlider(0, 255, 0, OZMSLIDER_STYLE_PLAIN, 0, 0);

const OzmRGBAColor_s c_oWhite = {255, 255, 255, 255};
const OzmRGBAColor_s c_oBlack = {0, 0, 0, 255};
const OzmRGBAColor_s c_oGrey = {128, 128, 128, 255};
const OzmRGBAColor_s c_oTransparent = {0, 0, 0, 0};
const OzmRGBAColor_s c_oWhiteTransparent = {255, 255, 255, 0};

struct Channel_s
{
  const char *szSlider;
  const char *szDisplayName;
  const char *szPlural;
  const char *szDescription;
  OzmSliderObjTypeContext_c *pContext;
  const char *szComponent;
  const char *szComponentDisplayName;
};

const Channel_s c_aChannels[4] = {
    {"N32SliderRed", "Red color component", "Red color components", "Red component of color", &g_oRedSlider,
     "nR", "Red"},
    {"N32SliderGreen", "Green color component", "Green color components", "Green component of color",
     &g_oGreenSlider, "nG", "Green"},
    {"N32SliderBlue", "Blue color component", "Blue color components", "Blue component of color",
     &g_oBlueSlider, "nB", "Blue"},
    {"N32SliderAlpha", "Alpha color component", "Alpha color components", "Alpha component of color",
     &g_oAlphaSlider, "nA", "Alpha"},
};

void RegisterSlider(const Channel_s &r)
{
  OzmObjType_Register(r.szSlider, "N32Slider0_255", 4, r.szDisplayName, r.szPlural, r.szDescription, "",
                      r.pContext);
}

void AddComponent(const char *szColor, int32_t nChannel)
{
  const Channel_s &r = c_aChannels[nChannel];
  OzmObjType_AddSubObj(szColor, r.szSlider, nChannel * 4, r.szComponent, r.szComponentDisplayName,
                       r.szDescription, 0, "SubObjData", nullptr, nullptr);
}

void UnregisterIfPresent(const char *szName)
{
  if (OzmObj_FindRegisteredTypeID(szName)) OzmObjType_UnregisterByName(szName, 0);
}

int32_t Clamp255(int32_t n)
{
  return n < 0 ? 0 : n > 255 ? 255 : n;
}

int32_t Channel(uint32_t uWord, int32_t nShift)
{
  return (int32_t)((uWord >> nShift) & 0xFF);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Registration

void OzmColorSubObj_RegisterRGBTypes()
{
  OzmObjType_Register("OzmRGBColor", "OzmSubObject", (uint32_t)sizeof(OzmRGBColor_s), "RGB color",
                      "RGB colors", "RGB color", "", nullptr);
  for (int32_t i = 0; i < 3; ++i)
    RegisterSlider(c_aChannels[i]);
  for (int32_t i = 0; i < 3; ++i)
    AddComponent("OzmRGBColor", i);
  OzmGrowingList_RegisterValueListKind("OzmRGBColorGrowingList", "OzmGrowingList", "RGB color list",
                                       "RGB color lists", "List of RGB colors", "OzmRGBColor");
}

void OzmColorSubObj_UnregisterRGBTypes()
{
  UnregisterIfPresent("OzmRGBColorGrowingList");
  for (int32_t i = 2; i >= 0; --i)
    UnregisterIfPresent(c_aChannels[i].szSlider);
  UnregisterIfPresent("OzmRGBColor");
}

void OzmColorSubObj_RegisterRGBATypes()
{
  OzmObjType_Register("OzmRGBAColor", "OzmSubObject", (uint32_t)sizeof(OzmRGBAColor_s), "RGBA color",
                      "RGBA colors", "RGBA color", "", nullptr);
  RegisterSlider(c_aChannels[3]);
  for (int32_t i = 0; i < 4; ++i)
    AddComponent("OzmRGBAColor", i);
  OzmGrowingList_RegisterValueListKind("OzmRGBAColorGrowingList", "OzmGrowingList", "RGBA color list",
                                       "RGBA color lists", "List of RGBA colors", "OzmRGBAColor");
}

void OzmColorSubObj_UnregisterRGBATypes()
{
  UnregisterIfPresent("OzmRGBAColorGrowingList");
  UnregisterIfPresent("N32SliderAlpha");
  UnregisterIfPresent("OzmRGBAColor");
}

const OzmRGBAColor_s *OzmObjModel_GetDefaultRGBAColor()
{
  return &c_oWhite;
}
const OzmRGBAColor_s *OzmObjModel_GetDefaultRGBAColorBlack()
{
  return &c_oBlack;
}
const OzmRGBAColor_s *OzmObjModel_GetDefaultRGBAColorGrey()
{
  return &c_oGrey;
}
const OzmRGBAColor_s *OzmObjModel_GetDefaultRGBAColorTransparent()
{
  return &c_oTransparent;
}
const OzmRGBAColor_s *OzmObjModel_GetDefaultRGBAColorWhiteTransparent()
{
  return &c_oWhiteTransparent;
}

// ---------------------------------------------------------------------------------------------------
// Arithmetic

void OzmRGBColor_SetFromRGB24(OzmRGBColor_s *pColor, uint32_t uWord)
{
  pColor->nR = Channel(uWord, 16);
  pColor->nG = Channel(uWord, 8);
  pColor->nB = Channel(uWord, 0);
}

uint32_t OzmRGBColor_GetRGB24(const OzmRGBColor_s *pColor)
{
  return ((uint32_t)pColor->nR << 16) | ((uint32_t)pColor->nG << 8) | (uint32_t)pColor->nB;
}

void OzmRGBAColor_SetFromARGB32(OzmRGBAColor_s *pColor, uint32_t uWord)
{
  pColor->nA = Channel(uWord, 24);
  pColor->nR = Channel(uWord, 16);
  pColor->nG = Channel(uWord, 8);
  pColor->nB = Channel(uWord, 0);
}

uint32_t OzmRGBAColor_GetARGB32(const OzmRGBAColor_s *pColor)
{
  return ((uint32_t)pColor->nA << 24) | ((uint32_t)pColor->nR << 16) | ((uint32_t)pColor->nG << 8) |
         (uint32_t)pColor->nB;
}

void OzmRGBColor_Clamp(OzmRGBColor_s *pColor)
{
  pColor->nR = Clamp255(pColor->nR);
  pColor->nG = Clamp255(pColor->nG);
  pColor->nB = Clamp255(pColor->nB);
}

void OzmRGBAColor_Clamp(OzmRGBAColor_s *pColor)
{
  pColor->nR = Clamp255(pColor->nR);
  pColor->nG = Clamp255(pColor->nG);
  pColor->nB = Clamp255(pColor->nB);
  pColor->nA = Clamp255(pColor->nA);
}

void OzmRGBColor_BlendTowards(OzmRGBColor_s *pColor, const OzmRGBColor_s *pOther, int32_t nWeight)
{
  const int32_t nKeep = 255 - nWeight;
  pColor->nR = (nWeight * pOther->nR + nKeep * pColor->nR) / 256;
  pColor->nG = (nWeight * pOther->nG + nKeep * pColor->nG) / 256;
  pColor->nB = (nWeight * pOther->nB + nKeep * pColor->nB) / 256;
}

void OzmRGBAColor_Lerp255(OzmRGBAColor_s *pOut, const OzmRGBAColor_s *pA, const OzmRGBAColor_s *pB,
                          int32_t nWeight)
{
  pOut->nR = (nWeight * (pA->nR - pB->nR) + 127) / 255 + pB->nR;
  pOut->nG = (nWeight * (pA->nG - pB->nG) + 127) / 255 + pB->nG;
  pOut->nB = (nWeight * (pA->nB - pB->nB) + 127) / 255 + pB->nB;
  pOut->nA = (nWeight * (pA->nA - pB->nA) + 127) / 255 + pB->nA;
}

void OzmRGBAColor_Add(OzmRGBAColor_s *pColor, const OzmRGBAColor_s *pOther)
{
  pColor->nR += pOther->nR;
  pColor->nG += pOther->nG;
  pColor->nB += pOther->nB;
  pColor->nA += pOther->nA;
}

void OzmRGBAColor_DivideBy(OzmRGBAColor_s *pColor, int32_t nDivisor)
{
  if (nDivisor < 2) return;
  pColor->nR /= nDivisor;
  pColor->nG /= nDivisor;
  pColor->nB /= nDivisor;
  pColor->nA /= nDivisor;
}

void OzmRGBAColor_BlendOver(OzmRGBAColor_s *pColor, const OzmRGBAColor_s *pSource)
{
  const int32_t nAlpha = pSource->nA;
  if (nAlpha == 0) return;
  if (pColor->nA == 0) {
    *pColor = *pSource;
    return;
  }
  pColor->nR = (nAlpha * (pSource->nR - pColor->nR) + 127) / 255 + pColor->nR;
  pColor->nG = (nAlpha * (pSource->nG - pColor->nG) + 127) / 255 + pColor->nG;
  pColor->nB = (nAlpha * (pSource->nB - pColor->nB) + 127) / 255 + pColor->nB;
  pColor->nA = nAlpha + ((255 - nAlpha) * pColor->nA + 127) / 255;
}

uint32_t OzmColor_SwapRedBlue(uint32_t uWord)
{
  return (uWord & 0xFF00FF00u) | ((uWord >> 16) & 0xFFu) | ((uWord & 0xFFu) << 16);
}

uint32_t OzmColor_LerpARGB32(uint32_t uA, uint32_t uB, float rT)
{
  uint32_t uOut = 0;
  for (int32_t nShift = 0; nShift <= 24; nShift += 8) {
    const int32_t a = Channel(uA, nShift), b = Channel(uB, nShift);
    const int32_t n = (int32_t)((float)(b - a) * rT + (float)a);
    uOut |= ((uint32_t)n & 0xFFu) << nShift;
  }
  return uOut;
}

uint32_t OzmColor_BilinearARGB32(uint32_t uA, uint32_t uB, uint32_t uC, uint32_t uD, double rS, double rT)
{
  if (rS == 0.0 && rT == 0.0) return uA;
  uint32_t uOut = 0;
  for (int32_t nShift = 0; nShift <= 24; nShift += 8) {
    const int32_t a = Channel(uA, nShift), b = Channel(uB, nShift);
    const int32_t c = Channel(uC, nShift), d = Channel(uD, nShift);
    const int32_t nTop = (int32_t)((double)(b - a) * rS + (double)a);
    const int32_t nBottom = (int32_t)((double)(d - c) * rS + (double)c);
    const int32_t n = (int32_t)((double)(nBottom - nTop) * rT + (double)nTop);
    uOut |= ((uint32_t)n & 0xFFu) << nShift;
  }
  return uOut;
}

void OzmColor_RGBToHSV(int32_t nR, int32_t nG, int32_t nB, int32_t *pHue, int32_t *pSaturation,
                       int32_t *pValue)
{
  if (nR == 0 && nG == 0 && nB == 0) {
    *pHue = *pSaturation = *pValue = 0;
    return;
  }
  const int32_t nMin = nR < nG ? (nR < nB ? nR : nB) : (nG < nB ? nG : nB);
  const float rMin = (float)nMin;
  int32_t nMax, nBase, nDelta;
  if (nR >= nG && nR >= nB) {
    nMax = nR;
    nBase = 0;
    nDelta = nG - nB;
  } else if (nG >= nB) {
    nMax = nG;
    nBase = 120;
    nDelta = nB - nR;
  } else {
    nMax = nB;
    nBase = 240;
    nDelta = nR - nG;
  }
  if (rMin < (float)nMax) {
    *pHue = (int32_t)((float)(nDelta * 60) / ((float)nMax - rMin) + (float)nBase + 360.0f) % 360;
    *pSaturation = (int32_t)((1.0f - rMin / (float)nMax) * 255.0f);
  } else {
    *pHue = 0;
    *pSaturation = 0;
  }
  *pValue = nMax;
}

void OzmColor_HSVToRGB(int32_t nHue, int32_t nSaturation, int32_t nValue, int32_t *pR, int32_t *pG,
                       int32_t *pB)
{
  // Every negative angle is black: the sector rule alone would take -59 to -1 for sector 0 and give
  // components below 0.
  const int32_t nSector = nHue / 60 - 6 * (nHue / 360);
  if (nHue < 0 || nSector < 0 || nSector > 5) {
    *pR = *pG = *pB = 0;
    return;
  }
  const float rF = (float)nHue / 60.0f - (float)(nHue / 60);
  const int32_t p = (255 - nSaturation) * nValue / 255;
  const int32_t q = (int32_t)((255.0f - (float)nSaturation * rF) * (float)nValue / 255.0f);
  const int32_t t = (int32_t)((255.0f - (1.0f - rF) * (float)nSaturation) * (float)nValue / 255.0f);
  const int32_t v = nValue;
  const int32_t aTable[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
  *pR = aTable[nSector][0];
  *pG = aTable[nSector][1];
  *pB = aTable[nSector][2];
}

void OzmRGBColor_GetHSV(const OzmRGBColor_s *pColor, int32_t *pHue, int32_t *pSaturation, int32_t *pValue)
{
  OzmColor_RGBToHSV(pColor->nR, pColor->nG, pColor->nB, pHue, pSaturation, pValue);
}

void OzmRGBColor_SetFromHSV(OzmRGBColor_s *pColor, int32_t nHue, int32_t nSaturation, int32_t nValue)
{
  OzmColor_HSVToRGB(nHue, nSaturation, nValue, &pColor->nR, &pColor->nG, &pColor->nB);
}
