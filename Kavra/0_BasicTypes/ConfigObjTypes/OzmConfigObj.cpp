#include "0_BasicTypes/ConfigObjTypes/OzmConfigObj.h"

#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjType.h"

#include <cstring>

void OzmConfigObj_RegisterType()
{
  OzmObj_RegisterClass<OzmConfigObj_c, OzmSceneObj_c>(
      "OzmConfigObject", "OzmSceneObject", "Configuration object", "Configuration objects",
      "This object serves as a base class for OzmViewer configuration objects", "Abstract");
}

void OzmConfigObj_UnregisterType()
{
  uint16_t *pSlot = OzmConfigObj_c::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
}

bool OzmConfigObj_IsObjCategoryRegistered(const char *szName)
{
  for (int32_t i = 0; i < OzmObjModel_GetOzmObjCategoryCount(); ++i)
    if (strcmp(OzmObjModel_GetOzmObjCategory(i)->sName.GetNonNullBuffer(), szName) == 0) return true;
  return false;
}
