#include "4_ObjectModel/OzmECGetOzmSubObjInterface.h"

#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjType.h"
#include "5_ProxyInterface/OzmValueInterfaces.h"

namespace {

template <typename T> void OnGetInterface(void *, uint16_t, OzmEC_c *pContext)
{
  static Ozm::KavraLib::IAtomicValueTypeOzmSubObjT<T> s_oInterface;
  if (pContext) static_cast<OzmECGetOzmSubObjInterface_c *>(pContext)->pInterface = &s_oInterface;
}

struct InterfaceRow_s
{
  const char *szKind;
  OzmSubObjEventHandler_t pHandler;
};

const InterfaceRow_s c_aRows[] = {
    {"U8", &OnGetInterface<unsigned char>},
    {"B8", &OnGetInterface<char>},
    {"N8", &OnGetInterface<char>},
    {"I8", &OnGetInterface<char>},
    {"U16", &OnGetInterface<unsigned short>},
    {"B16", &OnGetInterface<short>},
    {"N16", &OnGetInterface<short>},
    {"I16", &OnGetInterface<short>},
    {"U32", &OnGetInterface<unsigned int>},
    {"B32", &OnGetInterface<int>},
    {"N32", &OnGetInterface<int>},
    {"I32", &OnGetInterface<int>},
    {"U64", &OnGetInterface<uint64_t>},
    {"B64", &OnGetInterface<int64_t>},
    {"N64", &OnGetInterface<int64_t>},
    {"I64", &OnGetInterface<int64_t>},
    {"R32", &OnGetInterface<float>},
    {"R64", &OnGetInterface<double>},
    {"BOOL", &OnGetInterface<bool>},
};

} // namespace

void OzmSubObjInterface_RegisterTypes()
{
  OzmECGetOzmSubObjInterface_c::RegisterClass(
      "GetOzmSubObjInterface", "Get the KavraLib interface (IOzmSubObj) for a subobj type.", "ProxyLib");
  const uint16_t uEvent = OzmECGetOzmSubObjInterface_c::GetEventType();
  for (const InterfaceRow_s &r : c_aRows)
    OzmObjType_SetTypeEventHandlerByTypeNameAndID(r.szKind, uEvent, r.pHandler);
}

void OzmSubObjInterface_UnregisterTypes()
{
  OzmECGetOzmSubObjInterface_c::UnregisterClass();
}

Ozm::KavraLib::IOzmSubObj *OzmSubObjInterface_Get(void *pValue, uint16_t uValueType)
{
  const uint16_t uEvent = OzmECGetOzmSubObjInterface_c::GetEventType();
  if (!uEvent) return nullptr;
  OzmECGetOzmSubObjInterface_c oContext;
  OzmObj_TriggerSubObjEvent(pValue, uValueType, nullptr, nullptr, uEvent, &oContext);
  return oContext.pInterface;
}
