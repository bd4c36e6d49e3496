#include "4_ObjectModel/OzmSubObjTypeContext.h"

#include "4_ObjectModel/OzmObjType.h"

bool OzmSubObjTypeContextObjRef_c::Admits(uint16_t uTypeID) const
{
  if (!uTypeID || !OzmObjType_GetObjType(uTypeID)) return false;
  if (uTypeID == uRequiredObjType) return true;
  return isAllowDerived && OzmObjType_IsKindOf(uTypeID, uRequiredObjType);
}

OzmSubObjTypeContextObjRef_c *OzmObjModel_GetAnyObjRefContext()
{
  static OzmSubObjTypeContextObjRef_c s_oAny(OzmObjType_GetRootTypeID(), 1);
  return &s_oAny;
}
