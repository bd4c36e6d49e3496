#pragma once
// The event-context base. An event context is an engine object that carries one event to the handlers
// of its target, to the subscribers of the event relay and to objects of other threads. Every context
// class derives from OzmEC_c; every concrete class goes through OzmEC_tc, which gives it its own
// registered type ("OzmEC" followed by the event name) and its own event type.
//
// Contexts built by their caller (on the stack, or the per-thread reusable ones) keep the flag
// OZMOBJ_UNMANAGED and stay with their creator; contexts made by the object factory are deleted after
// delivery unless their keep count is positive.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>

#include "4_ObjectModel/OzmFullObjID.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjType.h"

class OzmSubObjType_c;
class OzmSubObjTypeContext_c;

class OzmEC_c : public OzmObj_c
{
public:
  OzmEC_c();
  OzmEC_c(const OzmEC_c &rOther); // the OzmObj_c part as its copy does it, then every member below
  ~OzmEC_c() override = default;

  virtual void ContextHook() {}
  // True for an event that may wait: the thread inbox delivers only a few of them per run.
  virtual bool CanWait() const { return false; }

  static uint16_t GetStaticOzmObjType() { return s_uTypeID; } // "OzmEC"

  // Sets the current target (and the non-propagated one while unset) to (-1, the object's id) and
  // triggers the context's event on the object. Nothing for a null object.
  static void TriggerOnTarget(OzmEC_c *pContext, OzmObj_c *pObj, int32_t isNotify);
  static void TriggerOnObjID(OzmEC_c *pContext, int64_t nObjID, int32_t isNotify);
  // Triggers on the current target again; a relayed context carries the relay twin of its event.
  static void Retrigger(OzmEC_c *pContext, int32_t isNotify);
  // 0 when the context may wait and the thread's time budget is used up; else Retrigger and 1.
  static int32_t RetriggerUnlessWaiting(OzmEC_c *pContext, int32_t isNotify);

  // For the registration of the base type.
  static uint16_t *GetStaticOzmObjTypeSlot() { return &s_uTypeID; }

  // Contexts live in blocks of a few fixed sizes kept by per-thread caches that trade full batches with
  // a shared pool: a context made on one thread and deleted on another takes no heap lock.
  static void *operator new(std::size_t uSize);
  static void *operator new(std::size_t uSize, const std::nothrow_t &) noexcept;
  static void *operator new(std::size_t uSize, std::align_val_t eAlign);
  static void *operator new(std::size_t, void *pPlace) noexcept { return pPlace; }
  static void operator delete(void *p, std::size_t uSize) noexcept;
  static void operator delete(void *p, std::size_t uSize, std::align_val_t eAlign) noexcept;
  static void operator delete(void *p, const std::nothrow_t &) noexcept; // a constructor threw
  static void operator delete(void *, void *) noexcept {}

  int32_t isEventHandled = 0; // stops further propagation
  int32_t isPostCopy = 0;     // queueing for its own thread queues a clone
  int32_t isInWorkerHandoff = 0;
  int32_t isCausedProxyLibError = 0;
  uint16_t eOriginalEventType = 0;
  OzmFullObjID_g gOriginalTarget;
  OzmFullObjID_g gCurrentTarget;
  OzmFullObjID_g gNonPropagatedTarget; // the first target
  int32_t nRelayLevel = 0;
  const OzmSubObjType_c *PropertyDescriptor = nullptr;
  OzmObj_c *pcSubObjOwner = nullptr;
  int32_t nKeepCount = 0;

private:
  static inline uint16_t s_uTypeID = 0;
};

// Blocks of the context pool: made from the heap and not yet given back, in the shared pool, and in the
// calling thread's caches.
struct OzmECPoolStats_s
{
  int64_t nHeld = 0;
  int64_t nShared = 0;
  int64_t nThisThread = 0;
};
OzmECPoolStats_s OzmEC_GetPoolStats();

// The context of "Alloc": the factory asks the requested type's handler for a new object. Registered
// with its event (the context type "OzmECAlloc" is made by the event registration); it derives from
// OzmEC_c directly.
class OzmECAlloc_c : public OzmEC_c
{
public:
  OzmECAlloc_c();
  static void Alloc(OzmObj_c *, OzmEC_c *pContext);
  static uint16_t GetStaticOzmObjType() { return s_uTypeID; }
  static uint16_t GetEventType() { return s_uEventType; }
  static void RegisterClass();
  static void UnregisterClass();
  void ResetForReuse();

  OzmObj_c *pCreatedObj = nullptr;
  uint16_t uRequestedType = 0;

private:
  static inline uint16_t s_uTypeID = 0;
  static inline uint16_t s_uEventType = 0;
};

// Registration helpers shared by the context classes.
struct OzmECRegistration_s
{
  char aEventName[128];
  char aTypeName[136];
};
// Registers "OzmEC" + event (base "OzmEC") with the allocator, or looks "OzmEC" up for an empty event
// name; copies the base's change-parent setting. Returns the type id.
uint16_t OzmEC_RegisterContextType(const char *szTypeName, const char *szBaseName, uint32_t uObjectSize,
                                   const char *szDisplayName, const char *szPluralDisplayName,
                                   const char *szDescription, const char *szCategory,
                                   OzmObjEventHandler_t pAlloc);
void OzmEC_FillNames(OzmECRegistration_s &rNames, const char *szEvent);
// Unregisters the type (unless it is "OzmEC" or gone) and the event with its twin (unless gone).
void OzmEC_UnregisterContextClass(uint16_t *pTypeID, uint16_t *pEventType);
// Adds a member to a context type when its value type is registered; false (and nothing added) when the
// value type is not registered yet.
bool OzmEC_AddPropertyIfKnown(const char *szOwnerType, const char *szValueType, int32_t nOffset,
                              const char *szInternalName, const char *szDisplayName,
                              const char *szDescription, int32_t nFlags, const char *szCategory,
                              OzmSubObjTypeContext_c *pContext);

template <typename DERIVED, typename BASE = OzmEC_c> class OzmEC_tc : public OzmObj_tc<DERIVED, BASE>
{
public:
  OzmEC_tc() { this->eOriginalEventType = s_uEventType; }
  OzmEC_tc(const OzmEC_tc &rOther) : OzmObj_tc<DERIVED, BASE>(rOther) {}

  static uint16_t GetEventType() { return s_uEventType; }
  static const char *GetEventName() { return s_oNames.aEventName; }
  static const char *GetTypeName() { return s_oNames.aTypeName; }

  // Registers the class's type (with its allocator) and its event, then the class's own members
  // (DERIVED::RegisterProperties).
  static void RegisterClass(const char *szEvent, const char *szDescription,
                            const char *szCategory = "ProxyLib")
  {
    RegisterClassWithBase(szEvent, szDescription, szCategory, "OzmEC");
  }
  // The same under another registered context type ("OzmECTwoWay" for contexts that carry a reply).
  static void RegisterClassWithBase(const char *szEvent, const char *szDescription, const char *szCategory,
                                    const char *szBaseName)
  {
    OzmEC_FillNames(s_oNames, szEvent);
    const uint16_t uType = OzmEC_RegisterContextType(
        s_oNames.aTypeName, szBaseName, (uint32_t)sizeof(DERIVED), s_oNames.aTypeName, s_oNames.aTypeName,
        szDescription, szCategory, &OzmObj_tc<DERIVED, BASE>::Alloc);
    OzmObj_tc<DERIVED, BASE>::SetStaticOzmObjType(uType);
    s_uEventType = OzmEventType_Register(szEvent, uType, 0);
    DERIVED::RegisterProperties();
  }
  // A class whose contexts are plain "OzmEC" objects: no type of its own, no allocator.
  static void RegisterWithBaseContext(const char *szEvent)
  {
    OzmEC_FillNames(s_oNames, "");
    snprintf(s_oNames.aEventName, sizeof(s_oNames.aEventName), "%s", szEvent);
    const uint16_t uEC = OzmEC_c::GetStaticOzmObjType();
    OzmObjType_c *pEC = OzmObjType_GetObjType(uEC);
    pEC->SetChangeParent(OzmObjType_GetObjType(OzmObjType_GetRootTypeID())->GetChangeParent() ? 1 : 0);
    OzmObj_tc<DERIVED, BASE>::SetStaticOzmObjType(uEC);
    s_uEventType = OzmEventType_Register(szEvent, uEC, 0);
  }
  static void UnregisterClass()
  {
    OzmEC_UnregisterContextClass(OzmObj_tc<DERIVED, BASE>::GetStaticOzmObjTypeSlot(), &s_uEventType);
  }
  static void RegisterProperties() {}
  void ResetForReuse() {}

private:
  static inline uint16_t s_uEventType = 0;
  static inline OzmECRegistration_s s_oNames = {};
};

// A request that expects a reply.
class OzmECTwoWay_c : public OzmEC_tc<OzmECTwoWay_c>
{
public:
  static void RegisterProperties();
  OzmFullObjID_g gReplyTo;
};

// Raised on an object before and after its id changes (OzmObj_c::SetOzmObjID).
class OzmECNotifyOzmObjIDWillChange_c : public OzmEC_tc<OzmECNotifyOzmObjIDWillChange_c>
{
public:
  static void RegisterProperties();
  OzmFullObjID_g gOldID;
  OzmFullObjID_g gNewID;
};

class OzmECNotifyOzmObjIDHasChanged_c : public OzmEC_tc<OzmECNotifyOzmObjIDHasChanged_c>
{
public:
  static void RegisterProperties();
  OzmFullObjID_g gOldID;
  OzmFullObjID_g gNewID;
};

// Saves the sub-object fields of a context and puts them back when it goes out of scope (also when a
// handler throws). A null context is left alone.
class OzmECSubObjScope
{
public:
  OzmECSubObjScope(OzmEC_c *pContext, const OzmSubObjType_c *pDescriptor, OzmObj_c *pOwner)
      : m_pContext(pContext)
  {
    if (!pContext) return;
    m_pSavedDescriptor = pContext->PropertyDescriptor;
    m_pSavedOwner = pContext->pcSubObjOwner;
    pContext->PropertyDescriptor = pDescriptor;
    pContext->pcSubObjOwner = pOwner;
  }
  ~OzmECSubObjScope() { Restore(); }
  OzmECSubObjScope(const OzmECSubObjScope &) = delete;
  OzmECSubObjScope &operator=(const OzmECSubObjScope &) = delete;
  void Restore()
  {
    if (!m_pContext) return;
    m_pContext->PropertyDescriptor = m_pSavedDescriptor;
    m_pContext->pcSubObjOwner = m_pSavedOwner;
    m_pContext = nullptr;
  }

private:
  OzmEC_c *m_pContext;
  const OzmSubObjType_c *m_pSavedDescriptor = nullptr;
  OzmObj_c *m_pSavedOwner = nullptr;
};

// The base type "OzmEC" with its category (start-up), its members (registered by the base library once
// the value types exist; they reach every context type, and "isFullUpdate" of "OzmECUpdateInternalData"
// comes first), and its removal.
void OzmEC_RegisterType();
void OzmEC_RegisterProperties();
void OzmEC_UnregisterType();
// The base library's context classes of this layer: "TwoWay", "NotifyOzmObjIDWillChange",
// "NotifyOzmObjIDHasChanged", in this order, and their removal in reverse.
// The start-up registers "OzmECTwoWay" and the two id-change contexts apart (their ids are not adjacent);
// OzmEC_RegisterBaseClasses runs both steps back to back.
void OzmECTwoWay_RegisterClass();
void OzmECNotifyOzmObjIDChange_RegisterClasses();
void OzmEC_RegisterBaseClasses();
void OzmEC_UnregisterBaseClasses();
