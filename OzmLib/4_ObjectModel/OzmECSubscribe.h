#pragma once
// The contexts of "Subscribe" and "UnSubscribe": a subscriber asks an object to relay one of its events
// to it, or to stop doing so. The sender fills one and triggers it on the target with GetEventType().

#include <cstdint>

#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmFullObjID.h"

class OzmECSubscribe_c : public OzmEC_tc<OzmECSubscribe_c>
{
public:
  static void RegisterProperties();
  uint16_t eEventTypeSubscribe = 0; // the event to relay
  int32_t isBefore = 0;
  OzmFullObjID_g cSubscriber;
};

class OzmECUnSubscribe_c : public OzmEC_tc<OzmECUnSubscribe_c>
{
public:
  static void RegisterProperties();
  uint16_t eEventTypeUnSubscribe = 0;
  int32_t isBefore = 0;
  OzmFullObjID_g cUnSubscriber;
};

// Registers both classes with their events and members ("OzmEventType", "BOOL" and "OzmFullObjID" must
// exist), and removes them in reverse.
void OzmECSubscribe_RegisterClasses();
void OzmECSubscribe_UnregisterClasses();
