#include "4_ObjectModel/OzmSliderObjTypeContext.h"

namespace {

OzmSliderObjTypeContext_c g_oR32Range0_10(0.0, 10.0, 0, OZMSLIDER_STYLE_PLAIN, 0, 0);
OzmSliderObjTypeContext_c g_oR32Range2_90(2.0, 90.0, 0, OZMSLIDER_STYLE_PLAIN, 0, 0);

} // namespace

OzmSliderObjTypeContext_c *OzmSliderObjTypeContext_GetR32Range0_10()
{
  return &g_oR32Range0_10;
}

OzmSliderObjTypeContext_c *OzmSliderObjTypeContext_GetR32Range2_90()
{
  return &g_oR32Range2_90;
}
