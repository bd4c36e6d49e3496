#include "0_BasicTypes/OzmWeakReferenceListObj.h"

#include <cstddef>

#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

OzmWeakReferenceListObj_c::~OzmWeakReferenceListObj_c() = default;

int32_t OzmWeakReferenceListObj_c::IndexOf(const OzmObj_c *pObj) const
{
  if (!pObj) return -1;
  const int64_t nID = pObj->GetOzmObjID();
  const int64_t *pIDs = Objects.GetData();
  for (int32_t i = 0, n = Objects.GetCount(); i < n; ++i)
    if (pIDs[i] == nID) return i;
  return -1;
}

int64_t OzmWeakReferenceListObj_c::Add(const OzmObj_c *pObj)
{
  if (!pObj) return -1;
  const int64_t nID = pObj->GetOzmObjID();
  Objects.Append(nID);
  return nID;
}

bool OzmWeakReferenceListObj_c::Remove(const OzmObj_c *pObj)
{
  const int32_t nIndex = IndexOf(pObj);
  if (nIndex != -1) Objects.RemoveAt(nIndex);
  return false;
}

uint16_t OzmWeakReferenceListObj_GetTypeID()
{
  return OzmWeakReferenceListObj_c::GetStaticOzmObjType();
}

void OzmWeakReferenceListObj_RegisterType()
{
  OzmObj_RegisterClass<OzmWeakReferenceListObj_c, OzmObj_c>(
      "OzmWeakReferenceListObj", "OzmObj", "Object list", "Object lists",
      "This object is used to pass object lists to and from the proxyinterface", "ProxyLib");
  OzmObjType_AddSubObj("OzmWeakReferenceListObj", "OzmObjRefGrowingList",
                       (int32_t)offsetof(OzmWeakReferenceListObj_c, Objects), "Objects", "Objects",
                       "Object list", OZMSUBOBJ_READONLY, "Parameters", OzmObjModel_GetAnyObjRefContext(),
                       nullptr);
}

void OzmWeakReferenceListObj_UnregisterType()
{
  uint16_t *pSlot = OzmWeakReferenceListObj_c::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
}
