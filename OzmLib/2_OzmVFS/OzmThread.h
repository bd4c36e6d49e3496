#pragma once
// The platform thread object from which the engine's threads derive. A started thread runs
// ThreadEntry, then ThreadStep until a stop is requested, then ThreadExit, and finally deletes its
// own object: after Start nobody else deletes it, and nobody uses it once the running flag of its
// context went back to false. The context belongs to its creator and outlives the thread.

#include <atomic>
#include <cstdint>

#include "2_OzmVFS/OzmThreadInterfaces.h"

class OzmMutex;

namespace ozm {

class MutexCondition;
class LinuxThread;

// What a thread and the threads that wait for it share. A derived context owns the mutex and the
// condition; the base only points at them.
class ThreadContext
{
public:
  virtual ~ThreadContext() = default;

  // Waits until the thread started with this context has ended. True at once for a thread that
  // ended already (its object is gone by then, so late joiners come here); false when no thread was
  // started with the context. The caller must not hold the context mutex.
  bool Join();

  OzmMutex *pMutex = nullptr;
  MutexCondition *pCondition = nullptr;
  std::atomic<bool> isRunning{false};       // set after ThreadEntry, cleared after ThreadExit
  std::atomic<bool> isStopRequested{false}; // written without the mutex, read under it

  enum eRunState_e : uint8_t
  {
    eRunStateIdle,
    eRunStateStarted,
    eRunStateEnded
  };
  eRunState_e eRunState = eRunStateIdle; // guarded by pMutex
};

class Thread
{
public:
  explicit Thread(ThreadContext *pContext); // not started yet
  virtual ~Thread();
  Thread(const Thread &) = delete;
  Thread &operator=(const Thread &) = delete;

  virtual void ThreadEntry() {} // once, on the new thread, before the running flag is set
  virtual void ThreadStep() {}  // repeatedly, until a stop is requested
  virtual void ThreadExit() {}  // once, after the last step

  // Returns at once. False when the platform refused the thread: it never runs and the object
  // stays with the caller.
  bool Start();
  // Takes effect after the running step; the context condition's hook runs and its waiters wake.
  void RequestStop();
  bool IsRunning() const;
  bool IsCurrentThread() const;
  // Only while the object is alive; late joiners use ThreadContext::Join.
  bool Join();

  // Adopts a thread the engine did not start (main and client threads).
  void AttachCurrentThread(uint32_t uThreadID);
  void DetachCurrentThread();

  ThreadContext *GetContext() const;

  // The thread object that runs (or adopted) the calling thread; null for any other thread.
  static Thread *GetCurrent();

private:
  LinuxThread *m_pImpl;
};

} // namespace ozm
