#pragma once
// The events of property data traffic. Properties and shapes produce their data asynchronously and keep
// it in the shape data cache; these contexts carry a request for the data of a contents hash, the delivery
// of produced data, progress, invalidation and metadata notices, and the two events with which a property
// base computes and announces the hash that identifies its current data.
//
// Who sends and who handles each event belongs to the property base, the input connections, the producers
// and the cache; here are the classes, their registration and the per-thread slots that the contents-hash
// computation reuses its events from.

#include <cstdint>
#include <memory>

#include "0_BasicTypes/OzmInputDescriptors.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyData.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmFullObjID.h"

class OzmTLS;

// A property base's contents hash changed; carries the new hash.
class OzmECContentsHashChanged_c : public OzmEC_tc<OzmECContentsHashChanged_c>
{
public:
  ~OzmECContentsHashChanged_c() override = default;
  void ResetForReuse() { uContentsHash = 0; }
  uint64_t uContentsHash = 0;
};

// Asks a property base's handler for its contents hash. The sender points the field at the place the
// handler writes the hash to; the handler stores through SetContentsHash.
class OzmECCalculateContentsHash_c : public OzmEC_tc<OzmECCalculateContentsHash_c>
{
public:
  ~OzmECCalculateContentsHash_c() override = default;
  void ResetForReuse() { puContentsHash = nullptr; }
  void SetContentsHash(uint64_t uHash)
  {
    if (puContentsHash) *puContentsHash = uHash;
  }
  uint64_t *puContentsHash = nullptr;
};

// The cached data of a property base was dropped. System-only.
class OzmECNotifyPropertyBaseDataInvalidated_c : public OzmEC_tc<OzmECNotifyPropertyBaseDataInvalidated_c>
{
public:
  OzmECNotifyPropertyBaseDataInvalidated_c() { SetSystemOnly(1); }
  ~OzmECNotifyPropertyBaseDataInvalidated_c() override = default;
  uint64_t uContentsHash = 0;
  OzmFullObjID_g gObject;
};

// Produced data with its metadata has reached the property base's own cache entry.
class OzmECPropertyMetaDataDeliveredToSelf_c : public OzmEC_tc<OzmECPropertyMetaDataDeliveredToSelf_c>
{
public:
  ~OzmECPropertyMetaDataDeliveredToSelf_c() override = default;
};

// Asks for the data of a property for a contents hash; the answer goes to the reply target.
class OzmECRequestPropertyData_c : public OzmEC_tc<OzmECRequestPropertyData_c, OzmECTwoWay_c>
{
public:
  OzmECRequestPropertyData_c();
  ~OzmECRequestPropertyData_c() override = default;
  static void RegisterProperties();
  uint64_t uContentsHash = 0;
  OzmInputPropertyDescriptor_c oRequestedData;
  OzmString_c cText;
};

// Brings produced property data to a consumer. The event owns its record; whoever keeps the data copies
// it out (OzmPropertyData_c::Assign).
class OzmECDeliverPropertyData_c : public OzmEC_tc<OzmECDeliverPropertyData_c>
{
public:
  OzmECDeliverPropertyData_c();
  OzmECDeliverPropertyData_c(const OzmECDeliverPropertyData_c &rOther);
  ~OzmECDeliverPropertyData_c() override = default;
  static void RegisterProperties();
  uint64_t uContentsHash = 0;
  OzmFullObjID_g gFrom;
  OzmPropertyData_c cPropertyData;
  int32_t iPart = 0;
};

// The metadata of a property changed.
class OzmECNotifyPropertyMetaDataChanged_c : public OzmEC_tc<OzmECNotifyPropertyMetaDataChanged_c>
{
public:
  ~OzmECNotifyPropertyMetaDataChanged_c() override = default;
};

// Progress of the production of the data of a contents hash.
class OzmECUpdatePropertyBasePercentageComplete_c
    : public OzmEC_tc<OzmECUpdatePropertyBasePercentageComplete_c>
{
public:
  ~OzmECUpdatePropertyBasePercentageComplete_c() override = default;
  static void RegisterProperties();
  uint64_t uContentsHash = 0;
  float rCompleteFactor = 0.0f;
};

// A named per-thread slot of the contents-hash computation. The slot objects live from the registration of
// their event (or their first use) to process exit; the values they hold belong to each thread.
class OzmECNamedThreadSlot_c
{
public:
  OzmECNamedThreadSlot_c(const char *szPrefix, const char *szTypeName);
  ~OzmECNamedThreadSlot_c();
  OzmECNamedThreadSlot_c(const OzmECNamedThreadSlot_c &) = delete;
  OzmECNamedThreadSlot_c &operator=(const OzmECNamedThreadSlot_c &) = delete;
  const char *GetName() const { return m_aName; }
  void *Get() const; // null on a thread that never set it
  void Set(void *pValue);

private:
  char m_aName[160];
  std::unique_ptr<OzmTLS> m_pSlot;
};

// The three slots: the calling thread's current hash-calculation event, and its stack of hash-changed
// events with the top of that stack. Created on first use.
OzmECNamedThreadSlot_c *OzmECCalculateContentsHash_GetOzmTLSOzmEC();
OzmECNamedThreadSlot_c *OzmECContentsHashChanged_GetOzmTLSOzmECStack();
OzmECNamedThreadSlot_c *OzmECContentsHashChanged_GetOzmTLSStackTop();

// Takes the calling thread's hash-calculation event for one calculation and gives it back at the end (also
// when a handler throws). The thread keeps one event, created on first use and freed with the thread's
// other reusable contexts. A calculation started while another one on the same thread still runs gets a
// context of its own, so the outer calculation's result is never overwritten.
class OzmECCalculateContentsHashScope
{
public:
  OzmECCalculateContentsHashScope();
  ~OzmECCalculateContentsHashScope();
  OzmECCalculateContentsHashScope(const OzmECCalculateContentsHashScope &) = delete;
  OzmECCalculateContentsHashScope &operator=(const OzmECCalculateContentsHashScope &) = delete;
  OzmECCalculateContentsHash_c *Get() const { return m_pContext; }
  bool IsNested() const { return m_pNested != nullptr; }

private:
  OzmECCalculateContentsHash_c *m_pContext = nullptr;
  std::unique_ptr<OzmECCalculateContentsHash_c> m_pNested; // the own context of a nested calculation
};

// Takes the hash-changed event for the calling thread's current nesting depth (creating and appending one
// when the stack is exactly that deep), raises the depth for the time of the send and afterwards resets
// the event, clears its hash and lowers the depth again. Nested sends use distinct events.
class OzmECContentsHashChangedScope
{
public:
  OzmECContentsHashChangedScope();
  ~OzmECContentsHashChangedScope();
  OzmECContentsHashChangedScope(const OzmECContentsHashChangedScope &) = delete;
  OzmECContentsHashChangedScope &operator=(const OzmECContentsHashChangedScope &) = delete;
  OzmECContentsHashChanged_c *Get() const { return m_pContext; }

private:
  OzmECContentsHashChanged_c *m_pContext;
};
// The calling thread's stack of hash-changed events: its length and its depth in use.
int32_t OzmECContentsHashChanged_GetStackLength();
int32_t OzmECContentsHashChanged_GetStackTop();

// Registration when the engine module starts ("ContentsHashChanged" with its two stack slots,
// "CalculateContentsHash" with its guard slot, "NotifyPropertyBaseDataInvalidated",
// "PropertyMetaDataDeliveredToSelf", "RequestPropertyData", "DeliverPropertyData",
// "NotifyPropertyMetaDataChanged", "UpdatePropertyBasePercentageComplete"), and the removal when it stops
// (the same order reversed, except that "NotifyPropertyBaseDataInvalidated" goes before
// "PropertyMetaDataDeliveredToSelf"). Each removal takes the event type, its relay twin and the context type.
void OzmPropertyDataEvents_RegisterTypes();
void OzmPropertyDataEvents_UnregisterTypes();
