#pragma once
// The engine thread that owns engine objects: a message thread with its own object table, event relay
// table, workgroup information and workgroup objects and a thread inbox object, which triggers the events
// that reach it. Base of the main thread, the event-thread workers, the cache threads and the proxy threads.
//
// Object ids a generic thread uses in its own table: 1000001 its workgroup object, 1000004 its thread inbox
// object, 1000013 the spare object.
//
// The seam to the object layer. The thread framework (this folder) hosts objects but does not know them:
// every call it makes into the object model goes through the one table below, OzmVFSGenericThreadHooks_s,
// which names objects and event contexts only by forward declaration. The object layer fills it
// (4_ObjectModel/OzmObjThreadHooks.h) and the foundation start-up installs it before the first generic
// thread starts and requires it once the start-up is done: from then on a missing entry is a fatal internal
// check (at the requirement, and at any later install). Outside the foundation's life (the framework's own
// unit tests) a table may be partial or absent: a missing entry's step is skipped, so a thread then has no
// object table, no relay table and no objects, events are not queued and the thread's message drain stands
// in for the inbox flush.

#include <atomic>
#include <cstdint>

#include "2_OzmVFS/OzmVFSMessageThread.h"

class OzmEC_c;
class OzmObj_c;
class OzmString_c;
class OzmVFSGenericThread_c;

// Object ids in every generic thread's table.
constexpr int64_t kOzmVFSGenericThread_WorkgroupObjID = 1000001;
constexpr int64_t kOzmVFSGenericThread_InboxObjID = 1000004;
constexpr int64_t kOzmVFSGenericThread_SpareObjID = 1000013;

// First 8 bytes of a message payload that carries a local object record (stored little-endian).
constexpr uint64_t kOzmVFSGenericThread_LocalObjectMarker = 0x4C4F43414C4F424Aull;

// The object layer's table for engine threads. Entries run on the calling thread unless they say otherwise.
struct OzmVFSGenericThreadHooks_s
{
  // The calling thread's event relay table: made after the workgroup information starts, released before
  // it stops.
  void (*pfnCreateRelayTable)();
  void (*pfnReleaseRelayTable)();
  // Brings the calling thread's workgroup objects up to date; makes its workgroup object (id 1000001) on
  // first use.
  void (*pfnRefreshWorkgroupObjects)();
  // The object that stands for an engine thread in the calling thread's workgroup objects, or null.
  OzmObj_c *(*pfnFindThreadObject)(uint64_t uThreadID);
  // Sets the thread object's "cName" to the thread's name and makes the thread inbox object (type
  // "OzmObjThreadInbox", id 1000004) as its child, linked back to the thread. Answers the inbox object.
  OzmObj_c *(*pfnCreateInbox)(OzmVFSGenericThread_c *pThread, OzmObj_c *pThreadObj);
  // One flush of the calling thread's inbox object; with isDrainMessagesFirst the thread's messages are
  // handled before.
  void (*pfnFlushInbox)(int32_t isDrainMessagesFirst);
  // Event-context text (uLength bytes, NUL-terminated) that reached the thread: parsed into events under
  // the inbox object, triggered at its next flush.
  void (*pfnQueueText)(OzmObj_c *pInbox, const char *szText, uint32_t uLength);
  // A local object record: the relay takes the event it carries and triggers it at once.
  void (*pfnTakeLocalObject)(const uint8_t *pRecord, uint32_t uLength);

  // The calling thread's object table under the thread's id: made first when a thread starts; destroyed
  // last when it stops, deleting what is left in it.
  void (*pfnCreateObjectTable)(int64_t nThreadID);
  void (*pfnDestroyObjectTable)();
  // The spare object (a plain "OzmObj", id 1000013) below the thread object. Answers it.
  OzmObj_c *(*pfnCreateSpareObject)(OzmObj_c *pThreadObj);
  // An event-thread worker's object (type "OzmWorkerThreadObj") below the thread object; null while that
  // type is not registered.
  OzmObj_c *(*pfnCreateWorkerObject)(OzmObj_c *pThreadObj);
  // Deletes the calling thread's workgroup object (id 1000001), with the thread, inbox, spare and worker
  // objects below it, when there is one.
  void (*pfnDeleteWorkgroupObject)();
  // Deletes every child of the inbox object: queued events are dropped without running.
  void (*pfnReleaseInboxEvents)(OzmObj_c *pInbox);
  // The object model's main thread is the engine thread of that id.
  void (*pfnSetMainThreadID)(int64_t nThreadID);
  // Whether handlers registered as asynchronous go to the event thread's workers (any thread).
  int32_t (*pfnIsAsyncHandlingOn)();
  // Marks the event context while its handler is handed to a worker (the dispatching thread).
  void (*pfnSetInWorkerHandoff)(OzmEC_c *pContext, int32_t isInHandoff);
  // Engine threads went away: every object of the calling thread's object table that still exists gets the
  // "NotifyThreadDeleted" event for each, on all handler levels. Nothing without an object table.
  void (*pfnNotifyThreadsDeleted)(const uint64_t *puThreadIDs, int32_t nCount);
  // The workgroup objects' part of a thread path: the display text of the application object of nAppID,
  // answered only when that object has a non-zero instance number.
  bool (*pfnGetAppText)(int64_t nAppID, OzmString_c &rDisplayText);
};

// Installs the table (copied); null removes it. Set before generic threads run: the threads read it
// without a lock. While the table is required, an incomplete table (or none) is fatal.
void OzmVFSGenericThread_SetHooks(const OzmVFSGenericThreadHooks_s *pHooks);
const OzmVFSGenericThreadHooks_s &OzmVFSGenericThread_GetHooks();
// The foundation requires the table once its start-up is done (fatal when an entry is missing then) and
// lets go of it at the start of its shut-down.
void OzmVFSGenericThread_RequireHooks(bool isRequired);
// Whether every entry of the table is set.
bool OzmVFSGenericThread_IsComplete(const OzmVFSGenericThreadHooks_s &rHooks);

class OzmVFSGenericThread_c : public OzmVFSMessageThread_c
{
public:
  // The live count goes up here and down in the destructor.
  OzmVFSGenericThread_c(OzmVFSThreadContext *pContext, uint64_t uThreadID);
  ~OzmVFSGenericThread_c() override;

  // On the thread itself: registration, object table, workgroup information, relay table, workgroup
  // objects, announcement, thread inbox and spare objects.
  void OnThreadStart() override;
  // Flushes the inbox twice; while messages are still queued it yields and returns (the next step flushes
  // again), else waits for work or at most the sleep time-out.
  void Run() override;
  // Drains the messages, deletes the workgroup object, releases the relay table, stops the workgroup
  // information, destroys the object table (deleting what is left in it) and unregisters.
  void OnThreadStop() override;
  // Answers a ping through the communication thread; any other payload goes to the event relay (a local
  // object record) or to the inbox object (event-context text). Releases the message.
  void HandleMessage(OzmVFSPacketWrapper_c *pMessage) override;
  // The network topology changed: the workgroup objects are brought up to date.
  void OnTopologyChanged() override;
  const char *GetName() override { return "VFS thread"; }
  int32_t GetStopLevel() override { return 4; }
  int32_t GetThreadKind() override { return 0; }
  // Drains the messages, then releases every child of the inbox object (pfnReleaseInboxEvents): queued
  // events are dropped without running.
  virtual void ReleasePendingEvents();

  OzmObj_c *GetInboxObject() const { return m_pInbox; }
  OzmObj_c *GetSpareObject() const { return m_pSpare; }

  // Milliseconds a step waits for work; 10000 at load.
  static void SetSleepTimeout(uint32_t uMilliseconds);
  static uint32_t GetSleepTimeout();
  // Generic threads constructed and not yet destroyed.
  static int32_t GetLiveCount();

protected:
  // The flush of a step: the installed inbox flush, or without it the thread's message drain.
  void FlushInbox(int32_t isDrainMessagesFirst);

private:
  OzmObj_c *m_pInbox = nullptr; // owned by the thread object's subtree
  OzmObj_c *m_pSpare = nullptr; // likewise
};
