#include "4_ObjectModel/OzmECEditMode.h"

#include <cstddef>

#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjModelEC.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

void OnEnteringEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  static_cast<OzmECEnteringEditMode_c *>(pObj)->PropertyDescriptor = nullptr;
}

void OnExitingEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  static_cast<OzmECExitingEditMode_c *>(pObj)->PropertyDescriptor = nullptr;
}

} // namespace

void OzmECExitingEditMode_c::RegisterProperties()
{
  OzmEC_AddPropertyIfKnown(GetTypeName(), "OzmObjRefGrowingList",
                           (int32_t)offsetof(OzmECExitingEditMode_c, ChangedObjects), "ChangedObjects",
                           "ChangedObjects", "List of objects that changed during edit mode", 1, "Parameters",
                           nullptr);
}

void OzmECEditMode_RegisterClasses()
{
  OzmECEnteringEditMode_c::RegisterClass("EnteringEditMode",
                                         "This event is raised when an object is entering edit mode.");
  OzmObjType_SetEventHandlerByID(OzmECEnteringEditMode_c::GetStaticOzmObjType(),
                                 OzmECEndCreate_c::GetEventType(), &OnEnteringEndCreate);
  OzmECExitingEditMode_c::RegisterClass("ExitingEditMode",
                                        "This event is raised when an object is exiting edit mode.");
  OzmObjType_SetEventHandlerByID(OzmECExitingEditMode_c::GetStaticOzmObjType(),
                                 OzmECEndCreate_c::GetEventType(), &OnExitingEndCreate);
}

void OzmECEditMode_UnregisterClasses()
{
  OzmECExitingEditMode_c::UnregisterClass();
  OzmECEnteringEditMode_c::UnregisterClass();
}
