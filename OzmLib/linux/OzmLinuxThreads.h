#pragma once
// Linux implementations of the thread and lock layer: recursive mutexes, POSIX semaphores,
// pthread keys, pthreads, and the condition emulation. Conditions are emulated on one semaphore per
// waiting thread so that the wake order is first in, first out and a signal without waiter is lost.

#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cstdint>

#include "2_OzmVFS/OzmMutex.h"
#include "2_OzmVFS/OzmThread.h"
#include "2_OzmVFS/OzmThreadInterfaces.h"

namespace ozm {

// Recursive mutex. glibc's recursive mutexes never spin, so a lock that is held for a few instructions
// at a time would put its contenders to sleep and wake them again at every hand-over. This one counts
// the owner's recursion itself over a plain pthread mutex, and a contender watches the owner field for
// a few microseconds before it sleeps in the pthread mutex. It takes a cache line of its own, so that
// contenders watching it do not slow down their neighbours.
class alignas(64) LinuxMutex final : public MutexInterface
{
public:
  LinuxMutex();
  ~LinuxMutex() override;
  LinuxMutex(const LinuxMutex &) = delete;
  LinuxMutex &operator=(const LinuxMutex &) = delete;

  void Lock() override;
  void Unlock() override; // by the owner only

private:
  static constexpr int32_t kSpinLimit = 200;

  void LockContended();

  pthread_mutex_t m_oMutex;          // PTHREAD_MUTEX_NORMAL
  std::atomic<uint32_t> m_uOwner{0}; // thread that holds m_oMutex, 0 when free
  int32_t m_nDepth = 0;              // how often the owner holds it; the owner's only
};

class LinuxSemaphore : public SemaphoreInterface
{
public:
  explicit LinuxSemaphore(uint32_t uInitialCount); // the count may reach 0x7FFFFFFF
  ~LinuxSemaphore() override;
  LinuxSemaphore(const LinuxSemaphore &) = delete;
  LinuxSemaphore &operator=(const LinuxSemaphore &) = delete;

  void Wait() override;
  void Post() override;
  // Waits at most uMilliseconds on the monotonic clock; false on time-out.
  bool TimedWait(uint32_t uMilliseconds);

  uint32_t uInitialCount;

private:
  sem_t m_oSemaphore;
};

class LinuxTLS final : public TLSInterface
{
public:
  LinuxTLS();
  ~LinuxTLS() override;
  LinuxTLS(const LinuxTLS &) = delete;
  LinuxTLS &operator=(const LinuxTLS &) = delete;

  void Set(void *pValue) override;
  void *Get() const override;

private:
  pthread_key_t m_oKey;
};

// A thread's waiter in the condition emulation: made at its first wait and kept, with the same
// semaphore, for the life of the thread; the process-wide registry frees it at unload. The queue
// links and the waiting flag belong to the internal lock of the condition the waiter is queued on.
class LinuxWaiter : public LinuxSemaphore
{
public:
  LinuxWaiter() : LinuxSemaphore(0) {}

  static LinuxWaiter *OfCurrentThread(); // made and registered on first use

  LinuxWaiter *pNextInRegistry = nullptr; // guarded by the registry lock
  LinuxWaiter *pNext = nullptr;
  LinuxWaiter *pPrev = nullptr;
  uint8_t isWaiting = 0;
  std::atomic<bool> isThreadEnded{false}; // its thread is gone: the record may be freed at unload
};

class LinuxConditionEmulator final : public MutexConditionInterface
{
public:
  explicit LinuxConditionEmulator(OzmMutex &oUserMutex);
  ~LinuxConditionEmulator() override;
  LinuxConditionEmulator(const LinuxConditionEmulator &) = delete;
  LinuxConditionEmulator &operator=(const LinuxConditionEmulator &) = delete;

  void Signal() override;
  void Broadcast() override;
  void Wait() override;
  bool TimedWait(uint32_t uMilliseconds) override;

  uint32_t CountWaiters(); // for diagnostics and tests

  OzmMutex *pUserMutex;
  MutexInterface *pUserPlatform;
  OzmMutex oInternal;           // guards the wait queue; never held while blocking
  LinuxWaiter *pHead = nullptr; // longest waiter first
  LinuxWaiter *pTail = nullptr;

private:
  struct UserState_s
  {
    const char *szFile;
    int32_t nLine;
    uint32_t uOwnerThread;
    int32_t nRecursion;
  };

  LinuxWaiter *Enqueue();
  void Unlink(LinuxWaiter *pWaiter); // with the internal lock held
  UserState_s ReleaseUserMutex();
  void RelockUserMutex(const UserState_s &oState);
  void AbandonWait(LinuxWaiter *pWaiter, const UserState_s &oState);
};

class LinuxThread final : public ThreadInterface
{
public:
  LinuxThread(Thread *pOwnerThread, ThreadContext *pThreadContext);
  LinuxThread(const LinuxThread &) = delete;
  LinuxThread &operator=(const LinuxThread &) = delete;

  bool Start() override;
  void RequestStop() override;
  bool IsRunning() const override;
  bool IsCurrentThread() const override;
  bool Join() override;

  void AttachCurrentThread(uint32_t uThreadID);
  void DetachCurrentThread();

  static LinuxThread *GetCurrent(); // the calling thread's, or null

  Thread *pOwner;
  ThreadContext *pContext;
  std::atomic<uint32_t> uThreadID{0}; // operating-system id once running or adopted
  pthread_t hThread{};                // written by the thread itself; for the debugger

private:
  static void *ThreadMain(void *pArgument);
};

// Milliseconds since 1970 modulo 2^32 for a UTC calendar time (month and day from 1), as
// GetTimeMs computes them.
uint32_t TimeMsFromUTC(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond,
                       int nMillisecond);

} // namespace ozm
