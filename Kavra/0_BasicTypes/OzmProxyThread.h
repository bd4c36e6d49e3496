#pragma once
// Three small mechanisms of the engine's client side.
//
// Proxy threads: a client thread other than the engine's main thread that works with objects is adopted
// as a generic engine thread of kind "Proxy thread" (its own object space, posted events, a pump). All
// proxy threads share one context, guarded by "OzmVFSProxyThreadMutex"; each thread keeps its own in a
// thread-local slot. Attach and detach run on the thread concerned.
//
// The queued-event list throttles repeated events of the interactive controllers: an event that repeats
// for the same target within its delay is held back, and only its latest copy is delivered once the delay
// has run out. The deferred-update list names objects that get "UpdateInternalData" when notifications
// resume. Both are used on the main thread only and take no lock.

#include <cstdint>

#include "2_OzmVFS/OzmVFSGenericThread.h"

class OzmEC_c;
class OzmObj_c;

class OzmVFSProxyThread_c final : public OzmVFSGenericThread_c
{
public:
  OzmVFSProxyThread_c(OzmVFSThreadContext *pContext, uint64_t uThreadID);
  ~OzmVFSProxyThread_c() override; // releases the calling platform thread when it is this one's

  const char *GetName() override { return "Proxy thread"; }
};

void OzmVFSProxyThread_Attach(); // nothing when the calling thread is attached already
void OzmVFSProxyThread_Detach(); // nothing on a thread that is not attached
OzmVFSProxyThread_c *OzmVFSProxyThread_Get();
// Runs the calling thread's pending events; the argument is not used.
void OzmVFSProxyThread_Pump(OzmVFSProxyThread_c *pThread);

// --- Queued events ---------------------------------------------------------------------------------------

constexpr int64_t OZMQUEUEDEVENTS_DEFAULT_DELAY_MS = 40;

class OzmQueuedEvent_c
{
public:
  int64_t nTargetID = -1;
  int64_t nPendingCopyID = -1; // the held-back copy, -1 when none
  uint16_t uEventID = 0;
  int32_t nKey = 0; // entries match only with an equal key; a set key posts the copy
  int64_t nTimeStampMs = 0;
  int64_t nDelayMs = OZMQUEUEDEVENTS_DEFAULT_DELAY_MS;
};

void OzmQueuedEvents_Enable();
void OzmQueuedEvents_DisableAndClear(); // deletes the held-back copies
// True when the event was held back, false when the caller delivers it now. A delay below 1 counts as 40.
bool OzmQueuedEvents_Throttle(OzmObj_c *pTarget, uint16_t uEventID, OzmEC_c *pContext, int64_t nDelayMs);
// Delivers the held-back copies whose delay has run out, dropping those whose target has gone.
void OzmQueuedEvents_Flush();
int32_t OzmQueuedEvents_GetCount();
const OzmQueuedEvent_c *OzmQueuedEvents_Get(int32_t nIndex);

// The clock of the list (milliseconds); tests install their own. Null takes the engine's clock.
void OzmQueuedEvents_SetClock(int64_t (*pfnGetMilliseconds)());

// What delivering a held-back copy needs: posting it to its target (a set key). Installed by the engine
// start (KavraModule_InstallHooks); missing, it is fatal. Until cross-thread posting exists the fallback
// triggers the copy on the target like one without key.
void OzmQueuedEvents_SetPostHook(void (*pfnPost)(OzmEC_c *pContext, OzmObj_c *pTarget));

// --- Deferred updates ------------------------------------------------------------------------------------

void OzmDeferredUpdates_Add(int64_t nObjectID); // once per id
// "UpdateInternalData", then "NotifyChange" with posting, for every listed object that still exists; then
// the list is emptied.
void OzmDeferredUpdates_Resume();
void OzmDeferredUpdates_Suspend();
int32_t OzmDeferredUpdates_GetCount();
