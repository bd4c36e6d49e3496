#include "4_ObjectModel/OzmECSubscribe.h"

#include <cstddef>

#include "4_ObjectModel/OzmSubObjType.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

template <typename EC>
static void RegisterSubscriptionProperties(int32_t nEventOffset, const char *szEventName,
                                           int32_t nSubscriberOffset, const char *szSubscriberName)
{
  OzmObjType_AddSubObj(EC::GetTypeName(), "OzmEventType", nEventOffset, szEventName, szEventName, "", 0,
                       "Parameters", nullptr, nullptr);
  OzmObjType_AddSubObj(EC::GetTypeName(), "BOOL", (int32_t)offsetof(EC, isBefore), "isBefore", "isBefore", "",
                       0, "Parameters", nullptr, nullptr);
  OzmObjType_AddSubObj(EC::GetTypeName(), "OzmFullObjID", nSubscriberOffset, szSubscriberName,
                       szSubscriberName, "", 0, "Parameters", nullptr, nullptr);
}

void OzmECSubscribe_c::RegisterProperties()
{
  RegisterSubscriptionProperties<OzmECSubscribe_c>(
      (int32_t)offsetof(OzmECSubscribe_c, eEventTypeSubscribe), "eEventTypeSubscribe",
      (int32_t)offsetof(OzmECSubscribe_c, cSubscriber), "cSubscriber");
}

void OzmECUnSubscribe_c::RegisterProperties()
{
  RegisterSubscriptionProperties<OzmECUnSubscribe_c>(
      (int32_t)offsetof(OzmECUnSubscribe_c, eEventTypeUnSubscribe), "eEventTypeUnSubscribe",
      (int32_t)offsetof(OzmECUnSubscribe_c, cUnSubscriber), "cUnSubscriber");
}

void OzmECSubscribe_RegisterClasses()
{
  OzmECSubscribe_c::RegisterClass("Subscribe", "");
  OzmECUnSubscribe_c::RegisterClass("UnSubscribe", "");
}

void OzmECSubscribe_UnregisterClasses()
{
  OzmECUnSubscribe_c::UnregisterClass();
  OzmECSubscribe_c::UnregisterClass();
}
