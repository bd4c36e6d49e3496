#include "2_SceneObjects/OzmNamedObj.h"

#include <cstddef>

#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

// A new object is named after its own (most derived) type.
void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *pNamed = dynamic_cast<OzmNamedObj_c *>(pObj);
  if (!pNamed) return;
  const OzmObjType_c *pType = OzmObjType_GetObjType(pNamed->GetOzmObjType());
  pNamed->cName.Assign(pType ? pType->GetDisplayName() : "");
}

} // namespace

OzmNamedObj_c::~OzmNamedObj_c() = default;

void OzmNamedObj_c::GetTypeDisplayName(OzmString_c *pText) const
{
  *pText = cName;
}

void OzmNamedObj_c::SetName(const char *szName)
{
  cName.Assign(szName);
}

uint16_t OzmNamedObj_GetTypeID()
{
  return OzmNamedObj_c::GetStaticOzmObjType();
}

void OzmNamedObj_RegisterType()
{
  OzmObjModel_RegisterOzmObjCategory("MiscObjects", "Misc. objects", "");
  const uint16_t uType = OzmObj_RegisterClass<OzmNamedObj_c, OzmSceneObj_c>(
      "OzmNamedObject", "OzmSceneObject", "Named object", "Named objects",
      "This is the base class for all named objects that can be placed in the scene tree. When instantiated "
      "directly, this object type can be used to attach textual comments to any object",
      "MiscObjects");
  OzmObjType_AddOrderedSubObj(
      1, "OzmNamedObject", "OzmString", (int32_t)offsetof(OzmNamedObj_c, cName), "cName", "Name",
      "This property contains the name of the object. This is provided only for the "
      "benefit of the user, as all object relationships are internally resolved using "
      "the unique IDs of each object.",
      0, "Appearance", nullptr, nullptr);
  OzmObjType_AddSubObjAlias("OzmNamedObject", "cName", "cComment");
  OzmObjType_AddSubObjAlias("OzmNamedObject", "cName", "cCommentText");
  OzmPublishedEvent_c oEvent;
  oEvent.uEventType = OzmECNotifyChange_c::GetEventType();
  oEvent.sDescription.Assign("Raised when object has changed.");
  OzmObjType_GetObjType(uType)->AddPublishedEvent(oEvent);
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
}

void OzmNamedObj_UnregisterType()
{
  uint16_t *pSlot = OzmNamedObj_c::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
}
