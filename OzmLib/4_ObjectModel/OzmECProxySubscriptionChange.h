#pragma once
// "ProxySubscriptionChange": tells an object that a proxy subscription to one of its events was made
// (change 1) or dropped (change -1). The proxy event object fills it and triggers it on the subscribed
// object.

#include <cstdint>

#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmObjType.h"

class OzmECProxySubscriptionChange_c : public OzmEC_tc<OzmECProxySubscriptionChange_c>
{
public:
  OzmECProxySubscriptionChange_c();

  // Registers the type (base looked up without allowance for a missing name) with its "Alloc" handler,
  // or only looks up "OzmEC" for that name; the type copies its base's change-parent setting. The size
  // argument is not read: the class's own size is registered. Returns the type's record.
  static OzmObjType_c *RegisterType(const char *szTypeName, const char *szBaseName, uint32_t uObjectSize,
                                    const char *szDisplayName, const char *szPluralDisplayName,
                                    const char *szDescription, const char *szCategory,
                                    OzmObjTypeContext_c *pTypeContext);
  static void Alloc(OzmObj_c *, OzmEC_c *pContext);
  static uint16_t GetEventType() { return s_uEventType; } // "ProxySubscriptionChange"; 0 unregistered
  static uint16_t *GetEventTypeSlot() { return &s_uEventType; }

  int32_t nChange = 0; // 1: subscribed, -1: dropped
  uint16_t eEventType = 0;

private:
  static inline uint16_t s_uEventType = 0;
};

// Start-up (after "OzmProxyEventObj") and shut-down of the type and its event.
void OzmECProxySubscriptionChange_RegisterType();
void OzmECProxySubscriptionChange_UnregisterType();
