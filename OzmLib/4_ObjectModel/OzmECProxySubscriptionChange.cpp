#include "4_ObjectModel/OzmECProxySubscriptionChange.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "4_ObjectModel/OzmEventType.h"

static const char *const c_szEventName = "ProxySubscriptionChange";
static char g_aTypeName[136] = "";

OzmECProxySubscriptionChange_c::OzmECProxySubscriptionChange_c()
{
  eOriginalEventType = s_uEventType;
}

void OzmECProxySubscriptionChange_c::Alloc(OzmObj_c *, OzmEC_c *pContext)
{
  OzmObj_StoreAllocated(pContext, new (std::nothrow) OzmECProxySubscriptionChange_c());
}

OzmObjType_c *OzmECProxySubscriptionChange_c::RegisterType(const char *szTypeName, const char *szBaseName,
                                                           uint32_t, const char *szDisplayName,
                                                           const char *szPluralDisplayName,
                                                           const char *szDescription, const char *szCategory,
                                                           OzmObjTypeContext_c *pTypeContext)
{
  const uint16_t uBase = OzmObjType_GetIDByName(szBaseName, 0);
  uint16_t uType = 0;
  if (strcmp(szTypeName, "OzmEC") != 0) {
    uType = OzmObjType_Register(szTypeName, szBaseName, (uint32_t)sizeof(OzmECProxySubscriptionChange_c),
                                szDisplayName, szPluralDisplayName, szDescription, szCategory, pTypeContext);
    OzmObjType_SetEventHandlerByID(uType, OzmECAlloc_c::GetEventType(), &Alloc);
  } else
    uType = OzmObjType_GetIDByName("OzmEC", 0);
  SetStaticOzmObjType(uType);
  OzmObjType_c *pType = OzmObjType_GetObjType(uType);
  pType->SetChangeParent(OzmObjType_GetObjType(uBase)->GetChangeParent() ? 1 : 0);
  return pType;
}

void OzmECProxySubscriptionChange_RegisterType()
{
  snprintf(g_aTypeName, sizeof(g_aTypeName), "OzmEC%s", c_szEventName);
  OzmECProxySubscriptionChange_c::RegisterType(
      g_aTypeName, "OzmEC", (uint32_t)sizeof(OzmECProxySubscriptionChange_c), g_aTypeName, g_aTypeName,
      "This event context is used to report changes in proxylib subscriptions", "SystemOnly", nullptr);
  *OzmECProxySubscriptionChange_c::GetEventTypeSlot() =
      OzmEventType_Register(c_szEventName, OzmObjType_GetIDByName(g_aTypeName, 0), 0);
}

void OzmECProxySubscriptionChange_UnregisterType()
{
  uint16_t *pType = OzmECProxySubscriptionChange_c::GetStaticOzmObjTypeSlot();
  // What is gone already is passed over.
  if (strcmp(g_aTypeName, "OzmEC") != 0 && *pType && OzmObjType_GetObjType(*pType))
    OzmObjType_Unregister(pType, 0);
  *pType = 0;
  uint16_t *pEvent = OzmECProxySubscriptionChange_c::GetEventTypeSlot();
  if (*pEvent && OzmEventType_GetRecord(*pEvent)) OzmEventType_Unregister(pEvent);
  *pEvent = 0;
}
