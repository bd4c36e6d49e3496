#pragma once
// The process-wide registry of the engine's message threads and the poster of messages between
// them. It finds a thread by id or by the calling platform thread, tells threads about each other,
// counts them by kind, stops them level by level and delivers messages to their inboxes.
//
// Locking: the manager mutex guards both lists (and the thread list's id index), the deferred-wake
// id, the force-wake switch and the dropped-message count. Lock order: manager mutex, then a thread's context
// or inbox mutex. Other code that walks the thread list takes the manager mutex (GetMutex) for the whole
// walk. Posting decides its wake-ups under the manager mutex and signals the threads' context conditions
// after releasing it, so the contexts of message threads must stay (as engine contexts do) for as
// long as anybody may post to them.

#include <atomic>
#include <cstdint>

#include "2_OzmVFS/OzmMutex.h"
#include "2_OzmVFS/OzmPtrList.h"

class OzmVFSMessageThread_c;
class OzmVFSPacketWrapper_c;
class OzmVFSThreadContext;

class OzmVFSThreadManager_c
{
public:
  // The one instance; it lives until the process ends (never destroyed, so threads that end late
  // still find it).
  static OzmVFSThreadManager_c &Get();

  OzmMutex &GetMutex() { return m_oMutex; }
  // Registered message threads (OzmVFSMessageThread_c *) in registration order; under GetMutex.
  const OzmPtrList &GetThreadList() const { return m_lThreads; }

  // Tells every registered thread (OnThreadAdded, under its context mutex), then appends the thread.
  void AddThread(OzmVFSMessageThread_c *pThread);
  // Tells every other registered thread (OnThreadRemoved), then unlinks the thread. Null does nothing.
  void RemoveThread(OzmVFSMessageThread_c *pThread);
  // OnThreadAdded(pThread) on every registered thread, pThread included.
  void AnnounceThread(OzmVFSMessageThread_c *pThread);
  // Changes whenever a thread joins or leaves the registry: an answer about membership found under the
  // mutex together with the stamp stands while the stamp stays.
  uint32_t GetMembershipStamp() const { return m_uMembership.load(std::memory_order_acquire); }
  // The first registered thread of the id, or null. The caller holds GetMutex while it uses it.
  OzmVFSMessageThread_c *FindThread(uint64_t uThreadID);
  // The registered thread that runs (or adopted) the calling platform thread, or null.
  OzmVFSMessageThread_c *FindCurrentThread();
  void RequestThreadStop(OzmVFSMessageThread_c *pThread); // under its context mutex
  // Sets the topology-refresh bit of every registered thread but pExcept.
  void RequestTopologyRefresh(OzmVFSMessageThread_c *pExcept);
  void AddContext(OzmVFSThreadContext *pContext); // contexts of threads the engine created
  int32_t CountThreadsOfKind(int32_t nKind);
  int32_t CountThreadsAtLevel(int32_t nLevel); // registered threads whose stop level is >= nLevel
  // Asks every thread of a stop level >= nLevel to stop and waits, without a time-out, until none is
  // registered any more.
  void StopThreadsAtLevel(int32_t nLevel);

  // Delivers a message that carries one reference, which always passes on: to the inbox of the
  // registered thread named by the header's target thread id, else to pDefault while it is
  // registered, else the message is released (and counted and logged). While shutting down it is
  // released unqueued. A post without wake-now defers the target's wake-up until posting moves on to
  // another thread or somebody flushes, so a burst of posts wakes its target once; the force-wake
  // switch makes every post wake at once.
  void PostMessage(OzmVFSPacketWrapper_c *pMessage, bool isWakeNow, OzmVFSMessageThread_c *pDefault);
  // Wakes the deferred thread when it is still registered and has work; clears the deferral.
  void FlushDeferredWake();
  bool HasDeferredWake();
  void SetForceWake(int32_t nForceWake);
  int32_t GetForceWake();
  // Messages released because no thread of this process took them.
  int64_t GetDroppedMessageCount();

private:
  OzmVFSThreadManager_c();

  struct Wakes_s; // wake-ups decided under the manager mutex, signalled after it

  OzmVFSMessageThread_c *FindLocked(uint64_t uThreadID) const;
  bool IsRegisteredLocked(const OzmVFSMessageThread_c *pThread) const;
  void WakeLocked(OzmVFSMessageThread_c *pThread, Wakes_s &rWakes);
  void FlushDeferredWakeLocked(Wakes_s &rWakes);
  void DropLocked(OzmVFSPacketWrapper_c *pMessage);

  // The ids of the registered threads next to them, in list order: a post finds its target in one
  // contiguous scan instead of a walk over list nodes and thread objects.
  struct IndexEntry_s
  {
    uint64_t uThreadID;
    OzmVFSMessageThread_c *pThread;
  };

  OzmMutex m_oMutex;
  OzmCondition_c m_oRemoved; // broadcast when a thread leaves the list
  OzmPtrList m_lThreads;
  OzmPtrList m_lContexts;
  IndexEntry_s *m_pIndex = nullptr; // m_lThreads as an array, m_lThreads.GetCount() entries
  int32_t m_nIndexCapacity = 0;
  uint64_t m_uDeferredWakeID = 0;
  int32_t m_nForceWake = 0;
  int64_t m_nDropped = 0;
  std::atomic<uint32_t> m_uMembership{0}; // written under m_oMutex
};
