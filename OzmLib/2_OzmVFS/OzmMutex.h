#pragma once
// The engine's lock types: a recursive mutex that remembers where it was last taken, a scoped
// guard, a condition bound to one mutex (first in, first out wake order), a reader/writer lock and
// a thread-local pointer slot. All sit on the platform layer of namespace ozm.

#include <cstdint>

namespace ozm {
class MutexInterface;
class MutexConditionInterface;
class TLSInterface;

uint32_t GetCurrentThreadID(); // operating-system id of the calling thread
uint32_t GetTimeMs();          // milliseconds since 1970 modulo 2^32; only differences matter
} // namespace ozm

class OzmMutex
{
public:
  explicit OzmMutex(const char *szName); // the name documents the lock; it is not stored
  ~OzmMutex();
  OzmMutex(const OzmMutex &) = delete;
  OzmMutex &operator=(const OzmMutex &) = delete;

  void Lock(const char *szFile, int nLine);
  void Unlock();
  bool IsLockedByCurrentThread() const;

  // Written only by the holder; kept for the debugger. The owner id is read by other threads too
  // (IsLockedByCurrentThread), so it is accessed atomically.
  const char *szFile = nullptr;
  int32_t nLine = 0;
  int32_t nRecursion = 0;
  uint32_t uOwnerThread = 0;
  ozm::MutexInterface *pPlatform = nullptr;
};

class OzmScopedLock
{
public:
  OzmScopedLock(OzmMutex &oMutex, const char *szFile, int nLine);
  ~OzmScopedLock();
  OzmScopedLock(const OzmScopedLock &) = delete;
  OzmScopedLock &operator=(const OzmScopedLock &) = delete;

  void Unlock(); // early release; the destructor then does nothing

private:
  OzmMutex *m_pMutex;
  bool m_isHeld;
};

namespace ozm {

// Called before signalling; the argument is not defined (null).
typedef void (*ConditionHook_t)(void *);

// The platform condition with its optional hook. Set the hook before the condition is shared.
class MutexCondition
{
public:
  void SetHook(ConditionHook_t pHook) { pfnHook = pHook; }

  void Signal();    // with a hook: only the hook runs; otherwise the longest waiter wakes
  void Broadcast(); // the hook (if any) runs, then every waiter wakes
  void Wait();      // the caller holds the bound mutex; every level of it is released while waiting
  bool TimedWait(uint32_t uMilliseconds); // false on time-out

  MutexConditionInterface *pImpl = nullptr;
  ConditionHook_t pfnHook = nullptr;
};

} // namespace ozm

// Condition bound to one OzmMutex; waiters wake first in, first out, and a signal that finds no
// waiter is lost. Signal, Broadcast, Wait, TimedWait and SetHook come from ozm::MutexCondition.
class OzmCondition_c : public ozm::MutexCondition
{
public:
  explicit OzmCondition_c(OzmMutex &oMutex);
  virtual ~OzmCondition_c();
  OzmCondition_c(const OzmCondition_c &) = delete;
  OzmCondition_c &operator=(const OzmCondition_c &) = delete;
};

// Reader/writer lock. A writer holds the gate from LockWrite to UnlockWrite, so new readers wait
// for it; it then polls every 10 ms until the readers inside have left.
class OzmMutexRW
{
public:
  explicit OzmMutexRW(const char *szName);
  ~OzmMutexRW();
  OzmMutexRW(const OzmMutexRW &) = delete;
  OzmMutexRW &operator=(const OzmMutexRW &) = delete;

  void LockRead(const char *szFile, int nLine);
  void UnlockRead();
  void LockWrite(const char *szFile, int nLine);
  void UnlockWrite();

  OzmMutex oState;
  OzmMutex oGate;
  OzmCondition_c oStateCondition;
  OzmCondition_c oGateCondition;
  int32_t nReaders = 0;
  int32_t nWriters = 0;
};

// Thread-local pointer slot; the name is not kept.
class OzmTLS
{
public:
  explicit OzmTLS(const char *szName);
  ~OzmTLS();
  OzmTLS(const OzmTLS &) = delete;
  OzmTLS &operator=(const OzmTLS &) = delete;

  void Set(void *pValue);
  void *Get() const; // null for a thread that never set it

private:
  ozm::TLSInterface *m_pPlatform;
};
