#pragma once
// The contexts that a strong-reference container raises on its owner about one object: "OzmObjAdding"
// before it is added, "OzmObjAdded" after, "OzmObjRemoving" before it is removed and "OzmObjRemoved"
// after. Each carries the container's descriptor (PropertyDescriptor) and the object's id (Obj); they are
// made by the object factory and handed to the calling thread's message-box manager.

#include <cstdint>

#include "4_ObjectModel/OzmEC.h"

// The common base of the four; not a registered type of its own.
class OzmECStrongObjRefList_c : public OzmEC_c
{
public:
  void Set(const OzmSubObjType_c *pContainerDescriptor, int64_t nObjID)
  {
    PropertyDescriptor = pContainerDescriptor;
    Obj = nObjID;
  }
  int64_t Obj = -1;
};

class OzmECOzmObjWillBeAdded_c : public OzmEC_tc<OzmECOzmObjWillBeAdded_c, OzmECStrongObjRefList_c>
{
public:
  static void RegisterProperties();
};

class OzmECOzmObjAdded_c : public OzmEC_tc<OzmECOzmObjAdded_c, OzmECStrongObjRefList_c>
{
public:
  static void RegisterProperties();
};

class OzmECOzmObjWillBeRemoved_c : public OzmEC_tc<OzmECOzmObjWillBeRemoved_c, OzmECStrongObjRefList_c>
{
public:
  static void RegisterProperties();
};

class OzmECOzmObjRemoved_c : public OzmEC_tc<OzmECOzmObjRemoved_c, OzmECStrongObjRefList_c>
{
public:
  static void RegisterProperties();
};

// "OzmObjAdding", "OzmObjAdded", "OzmObjRemoving", "OzmObjRemoved" in this order (the member "Obj" needs
// the value kind "OzmObjRef" and is left out while it is not registered); and their removal.
void OzmECStrongObjRefList_RegisterClasses();
void OzmECStrongObjRefList_UnregisterClasses();
