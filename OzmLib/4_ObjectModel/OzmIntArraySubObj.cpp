#include "4_ObjectModel/OzmIntArraySubObj.h"

#include <new>

#include "3_Collections/OzmIntArray.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

namespace {

OzmIntArray *AsArray(void *pValue)
{
  return static_cast<OzmIntArray *>(pValue);
}

void OnCopySubObject(void *pValue, uint16_t, OzmEC_c *pContext)
{
  auto *pCopy = static_cast<OzmECCopySubObj_c *>(pContext);
  if (!pCopy) return;
  if (pCopy->isConstruct) new (pValue) OzmIntArray();
  if (pCopy->pSource && pCopy->pSource != pValue)
    *AsArray(pValue) = *static_cast<const OzmIntArray *>(pCopy->pSource);
}

void OnBeginDelete(void *pValue, uint16_t, OzmEC_c *pContext)
{
  if (pContext) AsArray(pValue)->SetData(0, nullptr);
}

} // namespace

void OzmIntArraySubObj_RegisterType()
{
  OzmObjType_Register("OzmIntArray", "OzmSubObject", (uint32_t)sizeof(OzmIntArray), "OzmIntArray",
                      "OzmIntArrays", "An array of 32-bit integers", "", nullptr);
  // The BLOB is a private member: its place is measured on a value.
  const OzmIntArray oProbe;
  const int32_t nOffset = (int32_t)((const char *)&oProbe.GetBLOB() - (const char *)&oProbe);
  OzmObjType_AddSubObj("OzmIntArray", "OzmBLOB", nOffset, "Data", "Data", "Data", 0, "Data", nullptr,
                       nullptr);
  OzmObjType_SetTypeEventHandlerByTypeNameAndID("OzmIntArray", OzmECCopySubObj_c::GetEventType(),
                                                &OnCopySubObject);
  OzmObjType_SetTypeEventHandlerByTypeNameAndID("OzmIntArray", OzmECBeginDelete_c::GetEventType(),
                                                &OnBeginDelete);
}

void OzmIntArraySubObj_UnregisterType()
{
  if (OzmIntArray_GetTypeID()) OzmObjType_UnregisterByName("OzmIntArray", 0);
}

uint16_t OzmIntArray_GetTypeID()
{
  return OzmObj_FindRegisteredTypeID("OzmIntArray");
}
