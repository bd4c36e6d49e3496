#include "9_Graphics/OzmReadoutType.h"

namespace {

const OzmReadoutTypeValue_s kValues[OZMREADOUTTYPE_COUNT] = {
    {0, "DirectValue", "Value", "Direct value readout"},
    {1, "DeltaX", "Delta X", "Delta X"},
    {2, "DeltaY", "Delta Y", "Delta Y"},
    {3, "DeltaZ", "Delta Z", "Delta Z"},
    {4, "DifferenceX", "Difference X", "Difference X"},
    {5, "DifferenceY", "Difference Y", "Difference Y"},
    {6, "DifferenceZ", "Difference Z", "Difference Z"},
    {7, "DifferenceXY", "Difference XY", "Difference XY"},
    {8, "DifferenceXZ", "Difference XZ", "Difference XZ"},
    {9, "DifferenceYZ", "Difference YZ", "Difference YZ"},
    {10, "DifferenceXYZ", "Difference XYZ", "Difference XYZ"},
};

const OzmBmpTypeInfo_s kType = {
    "OzmReadoutType",
    "OzmEnum32",
    4,
    "Readout type enumerator",
    "Readout type enumerators",
    "This enumerator lists the different readout types available when accessing a volume box.",
    ""};

} // namespace

const OzmReadoutTypeValue_s *OzmReadoutType_GetValues(int32_t *pnCount)
{
  *pnCount = OZMREADOUTTYPE_COUNT;
  return kValues;
}

const char *OzmReadoutType_GetDisplayName(int32_t nValue)
{
  return nValue >= 0 && nValue < OZMREADOUTTYPE_COUNT ? kValues[nValue].szVisible : nullptr;
}

const OzmBmpTypeInfo_s &OzmReadoutType_GetTypeInfo()
{
  return kType;
}
