#pragma once
// The engine-side end of a subscription made for someone outside the observed object's class: the
// proxy connection makes one per client subscription, shapes and controllers make them to follow other
// objects. A proxy event object is a small system-only object, usually a child of the subscriber's
// object, that subscribes through the event relay to one event of one object (or of every object of a
// type) and hands every relayed context to its delegate.
//
// Per thread it keeps the bookkeeping that lets producers of costly notifications ask whether anybody
// listens (OzmObj_c::IsSubscribedToEvent), the proxy event objects that observe each object id (deleted
// with the object, or when it is detached to be posted away) and the type-wide ones. The bookkeeping is
// made on first use and freed with the thread; nothing here is locked, as everything belongs to the
// thread of the proxy event objects.

#include <cstdint>

#include "4_ObjectModel/OzmEventDelegate.h"
#include "4_ObjectModel/OzmObj.h"

class OzmEC_c;
class OzmSubObjType_c;
class OzmProxyEventObj_c;

typedef OzmEventDelegateBase_c<OzmProxyEventObj_c, OzmEC_c> OzmProxyEventDelegate_c;

class OzmProxyEventObj_c : public OzmObj_tc<OzmProxyEventObj_c>
{
public:
  ~OzmProxyEventObj_c() override;

  // Makes a proxy event object as a child of the parent (null: a top-level object of the thread) for the
  // event on the observed object, or with nObservedID -1 on every object of the observed type. The
  // delegate is owned from the call on: it is deleted when no object is made (event type 0). A filter
  // passes on only contexts that name that very member.
  static OzmProxyEventObj_c *Create(OzmObj_c *pParent, uint16_t uEventType, uint8_t uPhase,
                                    int64_t nObservedID, uint16_t uObservedType,
                                    const OzmSubObjType_c *pFilter, OzmProxyEventDelegate_c *pDelegate,
                                    void *pUserData);
  // The same by names: an empty or unknown event name makes nothing; an unknown or missing type name
  // observes type 0.
  static OzmProxyEventObj_c *CreateByName(OzmObj_c *pParent, const char *szEventName, uint8_t uPhase,
                                          int64_t nObservedID, const char *szObservedTypeName,
                                          const OzmSubObjType_c *pFilter, OzmProxyEventDelegate_c *pDelegate,
                                          void *pUserData);

  bool IsTypeWide() const { return nObservedObjID == -1; }

  OzmProxyEventDelegate_c *pDelegate = nullptr; // owned; null once the object is being deleted
  uint16_t eEventType = 0;
  int64_t nObservedObjID = -1; // -1: every object of uObservedType
  uint16_t uObservedType = 0;
  const OzmSubObjType_c *pFilter = nullptr;
  uint8_t uPhase = 0;
  void *pUserData = nullptr; // for the delegate; not owned

private:
  friend struct OzmProxyEventObjAccess_s;
  uint64_t m_uRegistration = 0; // the thread bookkeeping it is registered in (0: none)
};

// Deletes (without notification) every proxy event object that observes the id in the calling thread,
// the last made first. The object factory calls it for objects that are deleted or detached for posting.
void OzmProxyEventObj_DeleteObservers(int64_t nObjID);

// Whether a proxy event object of the calling thread takes an interest in the event on the object: the
// answer of OzmObj_c::IsSubscribedToEvent (false on a thread that never made one).
bool OzmProxyEventObj_IsInterested(int64_t nObjID, uint16_t uEventType);

// The calling thread's bookkeeping, for tests and diagnostics.
int32_t OzmProxyEventObj_GetObserverCount(int64_t nObjID);
int32_t OzmProxyEventObj_GetTypeWideCount();

// Registers "OzmProxyEventObj" with its handlers for "EndCreate", "BeginDelete" and "RelayBeginDelete".
void OzmProxyEventObj_RegisterType();
// After every event is registered: the delivery handler on the relay twin of every event that is not a
// relay event itself, except "BeginDelete".
void OzmProxyEventObj_HookRelayEvents();
// Deletes the calling thread's type-wide proxy event objects and unregisters the type.
void OzmProxyEventObj_UnregisterType();
