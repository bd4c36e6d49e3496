#include "9_Graphics/OzmReadoutType.h"

#include "4_ObjectModel/OzmEnum.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjType.h"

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

uint16_t g_uTypeID = 0;

OzmEnumValueList_c &ValueList()
{
  static OzmEnumValueList_c s_oList;
  static const bool s_isBuilt = [] {
    for (const OzmReadoutTypeValue_s &r : kValues)
      OzmEnumValueListOzmObjTypeContext_c::AddEnumValue(&s_oList, nullptr, r.nValue, r.szVisible,
                                                        r.szInternal, r.szDescription, 0, nullptr);
    return true;
  }();
  (void)s_isBuilt;
  return s_oList;
}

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

const OzmEnumValueList_c &OzmReadoutType_GetValueList()
{
  return ValueList();
}

void OzmReadoutType_OnGetEnumList(void *, uint16_t, OzmEC_c *pContext)
{
  auto *pAsk = dynamic_cast<OzmECGetEnumList_c *>(pContext);
  if (pAsk) pAsk->pEnumValueList = &ValueList();
}

void OzmReadoutType_RegisterType()
{
  ValueList();
  const OzmBmpTypeInfo_s &r = kType;
  g_uTypeID = OzmObjType_Register(r.szName, r.szBaseName, (uint32_t)r.nSize, r.szDisplayName,
                                  r.szPluralDisplayName, r.szDescription, r.szCategory, nullptr);
  OzmObjType_SetTypeEventHandlerByID(g_uTypeID, OzmECGetEnumList_c::GetEventType(),
                                     &OzmReadoutType_OnGetEnumList);
}

void OzmReadoutType_UnregisterType()
{
  if (OzmObj_FindRegisteredTypeID(kType.szName)) OzmObjType_UnregisterByName(kType.szName, 0);
  g_uTypeID = 0;
}

uint16_t OzmReadoutType_GetTypeID()
{
  return g_uTypeID && OzmObjType_GetObjType(g_uTypeID) ? g_uTypeID : 0;
}
