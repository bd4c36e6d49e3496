#include "4_ObjectModel/OzmECStrongObjRefList.h"

#include <cstddef>

#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjModelEC.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  static_cast<OzmECStrongObjRefList_c *>(pObj)->Obj = -1;
}

template <typename EC> void RegisterListProperties()
{
  OzmEC_AddPropertyIfKnown(EC::GetTypeName(), "OzmObjRef", (int32_t)offsetof(EC, Obj), "Obj", "Obj", "Obj",
                           0x100, "Data", nullptr);
  OzmObjType_SetEventHandlerByID(EC::GetStaticOzmObjType(), OzmECEndCreate_c::GetEventType(), &OnEndCreate);
}

} // namespace

void OzmECOzmObjWillBeAdded_c::RegisterProperties()
{
  RegisterListProperties<OzmECOzmObjWillBeAdded_c>();
}

void OzmECOzmObjAdded_c::RegisterProperties()
{
  RegisterListProperties<OzmECOzmObjAdded_c>();
}

void OzmECOzmObjWillBeRemoved_c::RegisterProperties()
{
  RegisterListProperties<OzmECOzmObjWillBeRemoved_c>();
}

void OzmECOzmObjRemoved_c::RegisterProperties()
{
  RegisterListProperties<OzmECOzmObjRemoved_c>();
}

void OzmECStrongObjRefList_RegisterClasses()
{
  OzmECOzmObjWillBeAdded_c::RegisterClass(
      "OzmObjAdding", "This event is triggered on an object before a collection has changed.");
  OzmECOzmObjAdded_c::RegisterClass("OzmObjAdded",
                                    "This event is triggered on an object after a collection has changed.");
  OzmECOzmObjWillBeRemoved_c::RegisterClass(
      "OzmObjRemoving", "This event is triggered on an object after a collection has changed.");
  OzmECOzmObjRemoved_c::RegisterClass("OzmObjRemoved",
                                      "This event is triggered on an object after a collection has changed.");
}

void OzmECStrongObjRefList_UnregisterClasses()
{
  OzmECOzmObjRemoved_c::UnregisterClass();
  OzmECOzmObjWillBeRemoved_c::UnregisterClass();
  OzmECOzmObjAdded_c::UnregisterClass();
  OzmECOzmObjWillBeAdded_c::UnregisterClass();
}
