#pragma once
// How the proxy library obtains the value interface of a member: the event "GetOzmSubObjInterface" on
// the member's kind stores a static interface object (Ozm::KavraLib::IAtomicValueTypeOzmSubObjT of the
// stored type for the atomic kinds) in the context. Derived kinds (sliders, wheels, enumerators) reach
// their base kind's handler; kinds registered later add their own handlers by kind name.

#include <cstdint>

#include "4_ObjectModel/OzmEC.h"
#include "5_ProxyInterface/OzmCollectionInterfaces.h"

class OzmECGetOzmSubObjInterface_c : public OzmEC_tc<OzmECGetOzmSubObjInterface_c>
{
public:
  void ResetForReuse() { pInterface = nullptr; }
  Ozm::KavraLib::IOzmSubObj *pInterface = nullptr; // the answer; null: the kind has none
};

// The value-interface step: the context type "OzmECGetOzmSubObjInterface", its event and the handlers of
// the atomic kinds (which must be registered). Its reverse removes the type and the event.
void OzmSubObjInterface_RegisterTypes();
void OzmSubObjInterface_UnregisterTypes();

// The interface of a value of the kind, or null.
Ozm::KavraLib::IOzmSubObj *OzmSubObjInterface_Get(void *pValue, uint16_t uValueType);
