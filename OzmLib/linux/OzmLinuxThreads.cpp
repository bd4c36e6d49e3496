#include "linux/OzmLinuxThreads.h"

#include <errno.h>
#include <time.h>
#include <unistd.h>

#include "2_Misc/OzmDebug.h"

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace {

const char *const g_szSource = "linux\\OzmLinuxThreads";

class PthreadLock_c
{
public:
  explicit PthreadLock_c(pthread_mutex_t &oMutex) : m_oMutex(oMutex) { pthread_mutex_lock(&m_oMutex); }
  ~PthreadLock_c() { pthread_mutex_unlock(&m_oMutex); }
  PthreadLock_c(const PthreadLock_c &) = delete;
  PthreadLock_c &operator=(const PthreadLock_c &) = delete;

private:
  pthread_mutex_t &m_oMutex;
};

// The calling thread's waiter, made at its first wait, and the LinuxThread that runs (or adopted)
// it. Plain thread-local data: there is no slot to create, and none to free at unload while other
// threads may still use it.
thread_local ozm::LinuxWaiter *t_pWaiter = nullptr;
thread_local ozm::LinuxThread *t_pCurrentThread = nullptr;

// Marks the thread's waiter as no longer in use when the thread ends.
struct ThreadEnd_s
{
  ~ThreadEnd_s()
  {
    if (t_pWaiter) t_pWaiter->isThreadEnded.store(true, std::memory_order_release);
  }
};
thread_local ThreadEnd_s t_oThreadEnd;

// Every waiter record ever made, one per thread that waited on a condition. Constant-initialised,
// so that the initialisers and destructors of other files may wait in any order.
class WaiterRegistry_c
{
public:
  constexpr WaiterRegistry_c() = default;

  // Frees the records of the threads that have ended. A thread still running at unload (at process
  // exit they are not stopped first) may be blocked on its semaphore: its record stays, and so
  // does the record of the thread that unloads, which may still wait in a later destructor.
  ~WaiterRegistry_c()
  {
    PthreadLock_c oLock(m_oLock);
    ozm::LinuxWaiter **ppLink = &m_pFirst;
    while (ozm::LinuxWaiter *pWaiter = *ppLink) {
      if (pWaiter->isThreadEnded.load(std::memory_order_acquire) && pWaiter != t_pWaiter) {
        *ppLink = pWaiter->pNextInRegistry;
        delete pWaiter;
      } else {
        ppLink = &pWaiter->pNextInRegistry;
      }
    }
  }

  ozm::LinuxWaiter *Add(ozm::LinuxWaiter *pWaiter)
  {
    PthreadLock_c oLock(m_oLock);
    pWaiter->pNextInRegistry = m_pFirst;
    m_pFirst = pWaiter;
    return pWaiter;
  }

private:
  pthread_mutex_t m_oLock = PTHREAD_MUTEX_INITIALIZER;
  ozm::LinuxWaiter *m_pFirst = nullptr; // guarded by m_oLock
};

constinit WaiterRegistry_c g_oWaiters;

// gettid() is a system call; every lock asks for it, so each thread keeps its own.
thread_local uint32_t t_uThreadID = 0;

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

void ForgetThreadIDInChild()
{
  t_uThreadID = 0;
}

[[maybe_unused]] const int g_nAtForkRegistered = pthread_atfork(nullptr, nullptr, &ForgetThreadIDInChild);

} // namespace

namespace ozm {

uint32_t GetCurrentThreadID()
{
  uint32_t uID = t_uThreadID;
  if (uID == 0) [[unlikely]]
    t_uThreadID = uID = (uint32_t)gettid();
  return uID;
}

uint32_t TimeMsFromUTC(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond, int nMillisecond)
{
  static const uint32_t s_lDaysBeforeMonth[2][12] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
                                                     {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335}};
  OZM_ASSERT(nMonth >= 1 && nMonth <= 12, g_szSource);
  // Unsigned 32-bit arithmetic: the result wraps, callers only use differences.
  uint32_t uYear = (uint32_t)nYear;
  uint32_t uDays = (uYear - 1970) * 365 + (uYear - 1969) / 4 +
                   s_lDaysBeforeMonth[uYear % 4 == 0][nMonth - 1] + ((uint32_t)nDay - 1);
  return ((((uDays * 24 + (uint32_t)nHour) * 60 + (uint32_t)nMinute) * 60 + (uint32_t)nSecond) * 1000) +
         (uint32_t)nMillisecond;
}

uint32_t GetTimeMs()
{
  timespec oNow;
  clock_gettime(CLOCK_REALTIME, &oNow);
  time_t nSeconds = oNow.tv_sec;
  tm oUTC;
  gmtime_r(&nSeconds, &oUTC);
  return TimeMsFromUTC(oUTC.tm_year + 1900, oUTC.tm_mon + 1, oUTC.tm_mday, oUTC.tm_hour, oUTC.tm_min,
                       oUTC.tm_sec, (int)(oNow.tv_nsec / 1000000));
}

// ---------------------------------------------------------------------------------------------------------------
// Mutex

LinuxMutex::LinuxMutex()
{
  pthread_mutexattr_t oAttributes;
  pthread_mutexattr_init(&oAttributes);
  pthread_mutexattr_settype(&oAttributes, PTHREAD_MUTEX_NORMAL);
  pthread_mutex_init(&m_oMutex, &oAttributes);
  pthread_mutexattr_destroy(&oAttributes);
}

LinuxMutex::~LinuxMutex()
{
  pthread_mutex_destroy(&m_oMutex);
}

// The owner test needs no order: only the owner ever finds its own id there, and it wrote it itself.
void LinuxMutex::Lock()
{
  const uint32_t uMe = GetCurrentThreadID();
  if (m_uOwner.load(std::memory_order_relaxed) == uMe) {
    ++m_nDepth;
    return;
  }
  if (pthread_mutex_trylock(&m_oMutex) != 0) LockContended();
  m_uOwner.store(uMe, std::memory_order_relaxed);
  m_nDepth = 1;
}

// Watches the owner field (a read, which leaves the line shared) and tries the lock only when it looks
// free; after a few microseconds the holder is taken to be busy for longer and the thread sleeps.
void LinuxMutex::LockContended()
{
  for (int32_t i = 0; i < kSpinLimit; ++i) {
    CpuRelax();
    if (m_uOwner.load(std::memory_order_relaxed) == 0 && pthread_mutex_trylock(&m_oMutex) == 0) return;
  }
  pthread_mutex_lock(&m_oMutex);
}

// Like a recursive pthread mutex, an unlock by a thread that does not hold it changes nothing.
void LinuxMutex::Unlock()
{
  const bool isOwner = m_uOwner.load(std::memory_order_relaxed) == GetCurrentThreadID();
  OZM_ASSERT_ONCE(isOwner, g_szSource);
  if (!isOwner || --m_nDepth > 0) return;
  m_uOwner.store(0, std::memory_order_relaxed);
  pthread_mutex_unlock(&m_oMutex);
}

// ---------------------------------------------------------------------------------------------------------------
// Semaphore

LinuxSemaphore::LinuxSemaphore(uint32_t uInitialCountArg) : uInitialCount(uInitialCountArg)
{
  if (sem_init(&m_oSemaphore, 0, uInitialCount) != 0) throw ThreadException(errno);
}

LinuxSemaphore::~LinuxSemaphore()
{
  int nResult = sem_destroy(&m_oSemaphore);
  OZM_ASSERT_ONCE(nResult == 0, g_szSource);
}

void LinuxSemaphore::Wait()
{
  while (sem_wait(&m_oSemaphore) != 0)
    if (errno != EINTR) throw ThreadException(errno);
}

void LinuxSemaphore::Post()
{
  if (sem_post(&m_oSemaphore) != 0) throw ThreadException(errno);
}

bool LinuxSemaphore::TimedWait(uint32_t uMilliseconds)
{
  timespec oDeadline;
  clock_gettime(CLOCK_MONOTONIC, &oDeadline);
  oDeadline.tv_sec += uMilliseconds / 1000;
  oDeadline.tv_nsec += (long)(uMilliseconds % 1000) * 1000000L;
  if (oDeadline.tv_nsec >= 1000000000L) {
    oDeadline.tv_sec += 1;
    oDeadline.tv_nsec -= 1000000000L;
  }
  while (sem_clockwait(&m_oSemaphore, CLOCK_MONOTONIC, &oDeadline) != 0) {
    if (errno == ETIMEDOUT) return false;
    if (errno != EINTR) throw ThreadException(errno);
  }
#if defined(__SANITIZE_THREAD__)
  __tsan_acquire(&m_oSemaphore); // the sanitizer does not see sem_clockwait pair with sem_post
#endif
  return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Thread-local slot

LinuxTLS::LinuxTLS()
{
  int nResult = pthread_key_create(&m_oKey, nullptr);
  if (nResult != 0) throw ThreadException(nResult);
}

LinuxTLS::~LinuxTLS()
{
  int nResult = pthread_key_delete(m_oKey);
  OZM_ASSERT_ONCE(nResult == 0, g_szSource); // a destructor must not throw
}

void LinuxTLS::Set(void *pValue)
{
  int nResult = pthread_setspecific(m_oKey, pValue);
  if (nResult != 0) throw ThreadException(nResult);
}

void *LinuxTLS::Get() const
{
  return pthread_getspecific(m_oKey);
}

// ---------------------------------------------------------------------------------------------------------------
// Condition emulation

// No allocation and no registry lock after the calling thread's first wait.
LinuxWaiter *LinuxWaiter::OfCurrentThread()
{
  if (LinuxWaiter *pWaiter = t_pWaiter) [[likely]]
    return pWaiter;
  t_pWaiter = g_oWaiters.Add(new LinuxWaiter);
  (void)&t_oThreadEnd; // constructs it, so that the end of the thread is seen
  return t_pWaiter;
}

LinuxConditionEmulator::LinuxConditionEmulator(OzmMutex &oUserMutex)
    : pUserMutex(&oUserMutex), pUserPlatform(oUserMutex.pPlatform), oInternal("LinuxConditionEmulator")
{}

LinuxConditionEmulator::~LinuxConditionEmulator()
{
  OZM_ASSERT_ONCE(pHead == nullptr, g_szSource); // its waiters would sleep for ever
}

uint32_t LinuxConditionEmulator::CountWaiters()
{
  OzmScopedLock oLock(oInternal, g_szSource, __LINE__);
  uint32_t uCount = 0;
  for (LinuxWaiter *pWaiter = pHead; pWaiter; pWaiter = pWaiter->pNext)
    ++uCount;
  return uCount;
}

LinuxWaiter *LinuxConditionEmulator::Enqueue()
{
  LinuxWaiter *pWaiter = LinuxWaiter::OfCurrentThread();
  OzmScopedLock oLock(oInternal, g_szSource, __LINE__);
  pWaiter->pNext = nullptr;
  pWaiter->pPrev = pTail;
  if (pTail)
    pTail->pNext = pWaiter;
  else
    pHead = pWaiter;
  pTail = pWaiter;
  pWaiter->isWaiting = 1;
  return pWaiter;
}

void LinuxConditionEmulator::Unlink(LinuxWaiter *pWaiter)
{
  if (pWaiter->pPrev)
    pWaiter->pPrev->pNext = pWaiter->pNext;
  else
    pHead = pWaiter->pNext;
  if (pWaiter->pNext)
    pWaiter->pNext->pPrev = pWaiter->pPrev;
  else
    pTail = pWaiter->pPrev;
  pWaiter->pNext = pWaiter->pPrev = nullptr;
  pWaiter->isWaiting = 0;
}

// The caller may hold the user mutex recursively: every level is released, so that another thread
// can take it while this one sleeps, and the same depth and bookkeeping are put back after it is
// retaken, so the mutex looks as if it was never let go.
LinuxConditionEmulator::UserState_s LinuxConditionEmulator::ReleaseUserMutex()
{
  UserState_s oState{pUserMutex->szFile, pUserMutex->nLine,
                     __atomic_load_n(&pUserMutex->uOwnerThread, __ATOMIC_RELAXED), pUserMutex->nRecursion};
  pUserMutex->nRecursion = 0;
  __atomic_store_n(&pUserMutex->uOwnerThread, 0u, __ATOMIC_RELAXED);
  for (int32_t i = 0; i < oState.nRecursion; ++i)
    pUserPlatform->Unlock();
  return oState;
}

void LinuxConditionEmulator::RelockUserMutex(const UserState_s &oState)
{
  for (int32_t i = 0; i < oState.nRecursion; ++i)
    pUserPlatform->Lock();
  pUserMutex->nRecursion = oState.nRecursion;
  pUserMutex->szFile = oState.szFile;
  pUserMutex->nLine = oState.nLine;
  __atomic_store_n(&pUserMutex->uOwnerThread, oState.uOwnerThread, __ATOMIC_RELAXED);
}

// A failed semaphore wait: leave the queue and give the caller its mutex back before the error
// travels on.
void LinuxConditionEmulator::AbandonWait(LinuxWaiter *pWaiter, const UserState_s &oState)
{
  {
    OzmScopedLock oLock(oInternal, g_szSource, __LINE__);
    if (pWaiter->isWaiting) Unlink(pWaiter);
  }
  RelockUserMutex(oState);
}

void LinuxConditionEmulator::Signal()
{
  OzmScopedLock oLock(oInternal, g_szSource, __LINE__);
  if (LinuxWaiter *pWaiter = pHead) {
    Unlink(pWaiter);
    pWaiter->Post();
  }
}

void LinuxConditionEmulator::Broadcast()
{
  OzmScopedLock oLock(oInternal, g_szSource, __LINE__);
  while (LinuxWaiter *pWaiter = pHead) {
    Unlink(pWaiter);
    pWaiter->Post();
  }
}

void LinuxConditionEmulator::Wait()
{
  OZM_ASSERT(pUserMutex->IsLockedByCurrentThread(), g_szSource);
  LinuxWaiter *pWaiter = Enqueue();
  UserState_s oState = ReleaseUserMutex();
  try {
    pWaiter->Wait();
  } catch (...) {
    AbandonWait(pWaiter, oState);
    throw;
  }
  RelockUserMutex(oState);
}

bool LinuxConditionEmulator::TimedWait(uint32_t uMilliseconds)
{
  OZM_ASSERT(pUserMutex->IsLockedByCurrentThread(), g_szSource);
  LinuxWaiter *pWaiter = Enqueue();
  UserState_s oState = ReleaseUserMutex();
  bool isWoken;
  try {
    isWoken = pWaiter->TimedWait(uMilliseconds);
    if (!isWoken) {
      bool isSignalled;
      {
        OzmScopedLock oLock(oInternal, g_szSource, __LINE__);
        isSignalled = !pWaiter->isWaiting;
        if (!isSignalled) Unlink(pWaiter);
      }
      // A signal took us off the queue between the time-out and the lock: its post is on the
      // way, and must be consumed here or it would end the next wait of this thread at once.
      if (isSignalled) {
        pWaiter->Wait();
        isWoken = true;
      }
    }
  } catch (...) {
    AbandonWait(pWaiter, oState);
    throw;
  }
  RelockUserMutex(oState);
  return isWoken;
}

// ---------------------------------------------------------------------------------------------------------------
// Thread

LinuxThread::LinuxThread(Thread *pOwnerThread, ThreadContext *pThreadContext)
    : pOwner(pOwnerThread), pContext(pThreadContext)
{}

bool LinuxThread::Start()
{
  ThreadContext *pThreadContext = pContext;
  OZM_ASSERT(pThreadContext && pThreadContext->pMutex && pThreadContext->pCondition, g_szSource);
  bool isStartedTwice;
  {
    OzmScopedLock oLock(*pThreadContext->pMutex, g_szSource, __LINE__);
    isStartedTwice = pThreadContext->eRunState == ThreadContext::eRunStateStarted;
    if (!isStartedTwice) pThreadContext->eRunState = ThreadContext::eRunStateStarted;
  }
  OZM_ASSERT(!isStartedTwice, g_szSource);

  // Once the thread exists it may run to its end and delete this object: no member is touched
  // after a successful create.
  pthread_t hNew;
  if (pthread_create(&hNew, nullptr, &LinuxThread::ThreadMain, this) == 0) return true;

  {
    OzmScopedLock oLock(*pThreadContext->pMutex, g_szSource, __LINE__);
    pThreadContext->eRunState = ThreadContext::eRunStateIdle;
  }
  pThreadContext->pCondition->Broadcast();
  return false;
}

void *LinuxThread::ThreadMain(void *pArgument)
{
  LinuxThread *pThis = static_cast<LinuxThread *>(pArgument);
  ThreadContext *pThreadContext = pThis->pContext;
  Thread *pOwnerThread = pThis->pOwner;

  t_pCurrentThread = pThis;
  pThis->hThread = pthread_self();
  pThis->uThreadID.store(GetCurrentThreadID(), std::memory_order_relaxed);

  pOwnerThread->ThreadEntry();

  pThreadContext->pMutex->Lock(g_szSource, __LINE__);
  pThreadContext->isRunning.store(true);
  pThreadContext->pMutex->Unlock();
  pThreadContext->pCondition->Broadcast(); // starters waiting for the thread to run

  for (;;) {
    pThreadContext->pMutex->Lock(g_szSource, __LINE__);
    bool isStopRequested = pThreadContext->isStopRequested.load();
    pThreadContext->pMutex->Unlock();
    if (isStopRequested) break;
    pOwnerThread->ThreadStep();
  }

  pOwnerThread->ThreadExit();

  pthread_detach(pthread_self());
  t_pCurrentThread = nullptr;

  // The wake-up goes out before the mutex is let go: whoever waits for the end may free the
  // context as soon as it holds the mutex again.
  pThreadContext->pMutex->Lock(g_szSource, __LINE__);
  pThreadContext->isRunning.store(false);
  pThreadContext->eRunState = ThreadContext::eRunStateEnded;
  pThreadContext->pCondition->Broadcast();
  pThreadContext->pMutex->Unlock();

  delete pOwnerThread; // and with it this LinuxThread
  return nullptr;
}

void LinuxThread::RequestStop()
{
  pContext->isStopRequested.store(true);
  pContext->pCondition->Broadcast(); // the hook first, then every waiter
}

bool LinuxThread::IsRunning() const
{
  return pContext->isRunning.load();
}

bool LinuxThread::IsCurrentThread() const
{
  return uThreadID.load(std::memory_order_relaxed) == GetCurrentThreadID();
}

bool LinuxThread::Join()
{
  if (IsCurrentThread()) return false; // would wait for itself
  return pContext->Join();
}

void LinuxThread::AttachCurrentThread(uint32_t uID)
{
  t_pCurrentThread = this;
  uThreadID.store(uID, std::memory_order_relaxed);
}

void LinuxThread::DetachCurrentThread()
{
  t_pCurrentThread = nullptr;
  uThreadID.store(0, std::memory_order_relaxed);
}

LinuxThread *LinuxThread::GetCurrent()
{
  return t_pCurrentThread;
}

} // namespace ozm
