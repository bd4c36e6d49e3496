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

  // Written only by the holder; kept for the debugger.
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

typedef void (*ConditionHook_t)(void *);

class MutexCondition
{
public:
  void SetHook(ConditionHook_t pHook) { pfnHook = pHook; }

  MutexConditionInterface *pImpl = nullptr;
  ConditionHook_t pfnHook = nullptr;
};

} // namespace ozm

class OzmCondition_c : public ozm::MutexCondition
{
public:
  explicit OzmCondition_c(OzmMutex &oMutex);
  virtual ~OzmCondition_c();
  OzmCondition_c(const OzmCondition_c &) = delete;
  OzmCondition_c &operator=(const OzmCondition_c &) = delete;

  void Signal();    // a hook replaces the wake-up
  void Broadcast(); // a hook runs before every waiter is woken
  void Wait();      // the caller holds the bound mutex exactly once
  bool TimedWait(uint32_t uMilliseconds); // false on time-out
};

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
