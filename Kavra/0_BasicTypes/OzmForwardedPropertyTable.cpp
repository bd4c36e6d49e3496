#include "0_BasicTypes/OzmForwardedPropertyTable.h"

#include "4_ObjectModel/OzmObjType.h"

namespace {

const OzmForwardedPropertyRow_s c_aRows[] = {
    {"OzmViewer", "IsPivotPointVisible", "OrbitCameraController", "", "EnablePivotPoint", {1, 1, 1}},
    {"OzmViewer",
     "NorthArrowRenderLayerEnabled",
     "RenderLayerOverlay2DNorthArrow",
     "",
     "EnableOver",
     {1, 1, 1}},
    {"OzmViewer", "AxisRenderLayerEnabled", "RenderLayerOverlay2DAxis", "", "EnableOver", {1, 1, 1}},
    {"OzmViewer", "NorthArrowRectangle", "RenderLayerOverlay2DNorthArrow", "", "OverArea", {1, 1, 1}},
    {"OzmViewer", "AxisRectangle", "RenderLayerOverlay2DAxis", "", "OverArea", {1, 1, 1}},
    {"OzmTestObject", "MovableName", "MovableObject", "", "Name", {1, 0, 0}},
    {"OzmTestObject", "MovableName1", "MovableObject", "", "Name", {1, 0, 0}},
    {"OzmTestObject", "MovableName2", "MovableObject", "", "Name", {1, 0, 0}},
};

} // namespace

const OzmForwardedPropertyRow_s *OzmForwardedPropertyTable_GetRows(int32_t *pnCount)
{
  if (pnCount) *pnCount = (int32_t)(sizeof(c_aRows) / sizeof(c_aRows[0]));
  return c_aRows;
}

void OzmForwardedPropertyTable_Register()
{
  for (const OzmForwardedPropertyRow_s &r : c_aRows)
    OzmObjType_AddForwardedProperty(r.szOwnerType, r.szForwardedName, r.szSubObject, r.szTargetType,
                                    r.szTargetProperty, r.anOptions[0], r.anOptions[1], r.anOptions[2]);
}
