#include "4_ObjectModel/OzmWorkerThreadObj.h"

#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"

namespace {

void OnEndCreate(OzmObj_c *, OzmEC_c *) {}

} // namespace

void OzmWorkerThreadObj_c::GetTypeDisplayName(OzmString_c *pText) const
{
  pText->Assign("Worker Thread");
}

uint16_t OzmWorkerThreadObj_Register()
{
  const uint16_t uType = OzmObj_RegisterClass<OzmWorkerThreadObj_c, OzmObj_c>(
      "OzmWorkerThreadObj", "OzmObj", "OzmWorkerThreadObj", "OzmWorkerThreadObjs",
      "This object is for async eventhandling", nullptr);
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  return uType;
}

void OzmWorkerThreadObj_Unregister()
{
  uint16_t *pSlot = OzmObj_tc<OzmWorkerThreadObj_c, OzmObj_c>::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
}
