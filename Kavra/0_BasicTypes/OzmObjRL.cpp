#include "0_BasicTypes/OzmObjRL.h"

#include <cstddef>

#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

void DoNothing(OzmObj_c *, OzmEC_c *) {}

} // namespace

OzmObjRL_c::~OzmObjRL_c() = default;

void OzmObjRL_RegisterType()
{
  const uint16_t uType = OzmObj_RegisterClass<OzmObjRL_c, OzmSceneObj_c>(
      "OzmObjRL", "OzmSceneObject", "Resource locator", "Resource locators",
      "This is a resource locator, i.e. a link to an object", "");
  OzmObjType_AddSubObj(
      "OzmObjRL", "OzmRL", (int32_t)offsetof(OzmObjRL_c, cOzmRL), "cOzmRL", "Resource location",
      "This property defines the address of the resource being pointed to", 0, "Behavior", nullptr, nullptr);
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &DoNothing);
  OzmObjType_SetEventHandlerByID(uType, OzmECBeginDelete_c::GetEventType(), &DoNothing);
  OzmObjType_SetEventHandlerByID(uType, OzmECUpdateInternalData_c::GetEventType(), &DoNothing);
}

void OzmObjRL_UnregisterType()
{
  uint16_t *pSlot = OzmObjRL_c::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
}
