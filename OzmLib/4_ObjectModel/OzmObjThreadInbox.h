#pragma once
// The thread inbox: every generic thread owns one object of the type "OzmObjThreadInbox" (id 1000004 in
// the thread's table), the object to which all incoming events are attached. Its children are the
// queued event contexts in the order they came: contexts the thread posted to itself, contexts parsed
// from event text that other threads sent, and contexts handed over by reference. Flushing triggers
// them in order; events that may wait are held back while the worker pool is saturated or the per-flush
// budget is spent.
//
// The inbox belongs to its thread: only that thread flushes, parses into and posts to it. Process-wide
// state: the flush budget and the shut-down request (atomics).

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmObj.h"

class OzmEC_c;
class OzmVFSGenericThread_c;

class OzmObjThreadInbox_c : public OzmObj_tc<OzmObjThreadInbox_c>
{
public:
  // Parses event text (uLength bytes, a NUL may end it) into new contexts below the inbox; their ids are
  // collected in loNewlyCreated. Anything the text creates that is not an event context is deleted.
  void QueueText(const char *szText, uint32_t uLength);
  // "Thread inbox (Empty)", "Thread inbox (1 pending event)", "Thread inbox (<n> pending events)".
  void GetDisplayText(OzmString_c *pText) const;

  OzmVFSGenericThread_c *pThread = nullptr; // the owner, set by the thread's start
  OzmString_c cText;
  OzmGrowingList_tc<int64_t> loNewlyCreated{"_loNewlyCreated"};
  int32_t nEventsTriggered = 0;
  int32_t isRequestShutdown = 0; // a handler sets it to ask the application to shut down
  int32_t nFlushDepth = 0;       // non-zero while a flush of this inbox runs
};

// Registers "OzmObjThreadInbox" (base "OzmObj") with its members "nEventsTriggered" and
// "isRequestShutdown" (value kinds "N32" and "BOOL" must exist); returns its id.
uint16_t OzmObjThreadInbox_RegisterType();
void OzmObjThreadInbox_UnregisterType();

// The calling thread's inbox (object 1000004 of its table), or null.
OzmObjThreadInbox_c *OzmObjThreadInbox_Get();
// Makes the calling thread's inbox below the thread object, linked to the thread; null when the type is
// not registered.
OzmObjThreadInbox_c *OzmObjThreadInbox_Create(OzmVFSGenericThread_c *pThread, OzmObj_c *pThreadObj);

// One flush of the calling thread's inbox; never nests. With isDrainMessagesFirst the owning thread's
// messages are handled first. Handler exceptions pass through.
void OzmObjThreadInbox_Flush(int32_t isDrainMessagesFirst);
// Queues a context for the calling thread: a factory-made context that is not marked isPostCopy goes
// itself; otherwise a clone (with the context's children moved under it) goes and the context stays
// with its caller. A non-zero event type becomes the queued context's event. False without an inbox.
bool OzmObjThreadInbox_PostLocal(OzmEC_c *pContext, uint16_t uEventType);
// The same with the copy's isPostCopy set to isPostCopyFlag.
bool OzmObjThreadInbox_PostToSelf(OzmEC_c *pContext, int32_t isPostCopyFlag);
void OzmObjThreadInbox_ProcessMessages();
// Drops every queued event of the calling thread's inbox without running it.
void OzmObjThreadInbox_DiscardEvents();
// Non-zero while the calling thread's inbox is being flushed.
int32_t OzmObjThreadInbox_GetFlushDepth();

// Waiting events triggered per flush at most (30 at load).
void OzmObjThreadInbox_SetFlushBudget(int32_t nBudget);
int32_t OzmObjThreadInbox_GetFlushBudget();

// The process-wide shut-down request; the workspace's run step reads it.
void OzmVFS_RequestShutdown();
bool OzmVFS_IsShutdownRequested();
void OzmVFS_ClearShutdownRequest();
