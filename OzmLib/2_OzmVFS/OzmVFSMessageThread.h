#pragma once
// The engine thread with an inbox: other threads post messages (packets in their counted wrappers)
// to it through the thread registry, and it drains them one at a time through HandleMessage. Also
// the framework's message sending to an engine thread id and the process-wide shutting-down switch.
//
// A message thread registers itself when it starts and logs "Starting %s\n" (level 2, "OzmLib");
// it logs "Stopping %s\n", unregisters and releases what is left in its inbox when it stops.
// Subclasses that call these base operations do not log again.

#include <atomic>
#include <cstdint>

#include "2_OzmVFS/OzmPtrList.h"
#include "2_OzmVFS/OzmVFSThread.h"

class OzmBLOBData_c;
class OzmVFSPacketWrapper_c;

class OzmVFSMessageThread_c : public OzmVFSThread_c
{
public:
  static constexpr uint32_t kTopologyRefresh = 1; // flags bit 0

  OzmVFSMessageThread_c(OzmVFSThreadContext *pContext, uint64_t uThreadID);
  ~OzmVFSMessageThread_c() override; // releases messages still queued

  void OnThreadStart() override; // registers with the registry
  void OnThreadStop() override;  // unregisters and releases the queued messages

  virtual int32_t GetStopLevel() { return 2; }
  virtual int32_t GetThreadKind() { return 0; }
  // Handles one message and releases it.
  virtual void HandleMessage(OzmVFSPacketWrapper_c *pMessage) = 0;
  virtual void OnThreadAdded(OzmVFSMessageThread_c *pThread) {}
  virtual void OnThreadRemoved(OzmVFSMessageThread_c *pThread) {}
  virtual void OnTopologyChanged() {}

  // Appends a message; the poster's reference passes to the inbox. Answers the new inbox count.
  int32_t Enqueue(OzmVFSPacketWrapper_c *pMessage);
  // Runs OnTopologyChanged when asked to, then handles messages, oldest first, until the inbox is
  // empty, those posted meanwhile included. No lock of this class is held while a message is handled.
  // Only the owning thread drains (a nested call from a handler goes on with the same order).
  void ProcessMessages();
  int32_t GetInboxCount(); // queued and not yet handled
  bool HasPendingWork();   // a flag set, or a message queued

  void SetFlags(uint32_t uFlags); // ORed in; the caller holds the context mutex
  uint32_t GetFlags() const { return m_uFlags.load(std::memory_order_relaxed); }

  // Whether a wake-up signal can matter: false only while a thread that sleeps through WaitForWork
  // is known to be awake (it tests for work before it sleeps again). Threads that wait in other ways
  // are always signalled.
  bool NeedsWakeSignal() const
  {
    const int32_t nState = m_nWaitState.load(std::memory_order_relaxed);
    return nState == eWait_Never || nState == eWait_Asleep || nState == eWait_AsleepSignalled;
  }
  // For a post that wants the thread to look at its inbox now: answers whether the post must signal
  // the context condition. A thread that is awake in WaitForWork or about to enter it is told without
  // a signal; of the posts that find it asleep there, only the first signals until it wakes.
  bool ClaimWakeSignal();

protected:
  // The sleep of a Run step: waits on the context condition for at most uMilliseconds unless work is
  // pending or a stop was requested. The test and the wait are made under the context mutex, under
  // which posters signal, so a post that comes after the test is never missed. Before it sleeps, the
  // thread stays awake for a few microseconds: a post that wants it now (ClaimWakeSignal) then ends the
  // watch without a signal, so a stream of messages costs no wake-up per message. Messages posted with
  // a deferred wake-up do not end the watch; they are taken after it, a batch at a time.
  void WaitForWork(uint32_t uMilliseconds);

private:
  enum WaitState_e : int32_t
  {
    eWait_Never = -1,          // has not used WaitForWork yet: always signalled
    eWait_Awake = 0,           // working
    eWait_Asleep = 1,          // waits on the context condition
    eWait_AsleepSignalled = 2, // waits, and a post signals it
    eWait_Watching = 3,        // awake in WaitForWork, before it sleeps
    eWait_Called = 4,          // awake, and a post wants it to look at its inbox
  };

  void ReleaseQueued();
  bool WatchForCall(); // true when called, or work or a stop turned up, within the short watch

  // What posters write, on a line of its own (the mutex's own state lies elsewhere): the owning thread's
  // drain writes elsewhere. The owner looks at the inbox's count without the lock.
  alignas(64) OzmMutex m_oInboxMutex; // "OzmMutexMessageList"
  OzmPtrList m_lInbox;                // OzmVFSPacketWrapper_c *, oldest first; under m_oInboxMutex

  // WaitState_e. The thread moves it between Awake, Watching and Asleep; posts move Asleep to
  // AsleepSignalled and Awake or Watching to Called. Its own line: the watching thread reads it in a
  // loop, and posts only read it until they change it.
  alignas(64) std::atomic<int32_t> m_nWaitState{eWait_Never};

  alignas(64) OzmPtrList m_lDraining;  // taken from the inbox in one go; the owning thread's only
  std::atomic<int32_t> m_nDraining{0}; // its count, for other threads
  std::atomic<uint32_t> m_uFlags;      // written under the context mutex, read without
};

// Sends a payload (a NUL-terminated text or a local object record in a BLOB, of which the message
// takes one reference of its own) to an engine thread as a data packet, waking the target at once.
// With a reply context the packet is a reply (subtype 5) that carries it. A thread of this process
// gets it in its inbox; any other goes to the communication thread, and while there is none it is
// released and counted (OzmVFSThreadManager_c::GetDroppedMessageCount). Always true.
bool OzmVFS_SendMessage(int64_t nTargetThreadID, int64_t nTargetObjID, OzmBLOBData_c *pPayload,
                        const void *pReplyContext);
// Messages the calling thread has sent through OzmVFS_SendMessage.
uint64_t OzmVFS_GetSendCount();
// Whether a thread of this id is registered in this process.
bool OzmVFS_IsLocalThread(int64_t nThreadID);

// Frees every route and forgets the sender values, so that the next send rebuilds the table from the
// network of that time. Called by the network layer's stop, after the communication thread ended.
void OzmVFS_FreeRouteTable();

// Set once at the start of de-initialisation; posting stops then.
bool OzmVFS_IsShuttingDown();
void OzmVFS_SetShuttingDown();

// The communication thread takes messages for threads outside this process: it installs itself here
// when it is created and removes itself (null) when it stops. Until then there is none.
void OzmVFS_SetCommThread(OzmVFSMessageThread_c *pThread);
OzmVFSMessageThread_c *OzmVFS_GetCommThread();
