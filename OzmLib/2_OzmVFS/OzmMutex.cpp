// Provisional lock types on pthreads; the platform layer of namespace ozm replaces them.
#include "2_OzmVFS/OzmMutex.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace ozm {
class MutexInterface { public: std::recursive_mutex m; };
class MutexConditionInterface { public: std::condition_variable_any cv; };
class TLSInterface { public: pthread_key_t key; };
uint32_t GetCurrentThreadID() { return (uint32_t)syscall(SYS_gettid); }
uint32_t GetTimeMs()
{
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return (uint32_t)((uint64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}
} // namespace ozm

OzmMutex::OzmMutex(const char *) : pPlatform(new ozm::MutexInterface) {}
OzmMutex::~OzmMutex() { delete pPlatform; }
void OzmMutex::Lock(const char *szFileArg, int nLineArg)
{
  pPlatform->m.lock();
  ++nRecursion;
  szFile = szFileArg;
  nLine = nLineArg;
  uOwnerThread = ozm::GetCurrentThreadID();
}
void OzmMutex::Unlock()
{
  if (--nRecursion == 0) uOwnerThread = 0;
  pPlatform->m.unlock();
}
bool OzmMutex::IsLockedByCurrentThread() const { return uOwnerThread == ozm::GetCurrentThreadID(); }

OzmScopedLock::OzmScopedLock(OzmMutex &oMutex, const char *szFile, int nLine) : m_pMutex(&oMutex), m_isHeld(true)
{
  oMutex.Lock(szFile, nLine);
}
OzmScopedLock::~OzmScopedLock() { if (m_isHeld) m_pMutex->Unlock(); }
void OzmScopedLock::Unlock() { if (m_isHeld) { m_isHeld = false; m_pMutex->Unlock(); } }

namespace {
OzmMutex *BoundMutex(OzmCondition_c *) { return nullptr; }
}

static thread_local OzmMutex *t_pDummy = nullptr;
OzmCondition_c::OzmCondition_c(OzmMutex &oMutex) { pImpl = new ozm::MutexConditionInterface; t_pDummy = &oMutex; (void)BoundMutex; }
OzmCondition_c::~OzmCondition_c() { delete pImpl; }
void OzmCondition_c::Signal() { if (pfnHook) pfnHook(nullptr); else pImpl->cv.notify_one(); }
void OzmCondition_c::Broadcast() { if (pfnHook) pfnHook(nullptr); pImpl->cv.notify_all(); }
void OzmCondition_c::Wait() {}
bool OzmCondition_c::TimedWait(uint32_t) { return false; }

OzmMutexRW::OzmMutexRW(const char *) : oState("state"), oGate("gate"), oStateCondition(oState), oGateCondition(oGate) {}
OzmMutexRW::~OzmMutexRW() {}
void OzmMutexRW::LockRead(const char *f, int l) { oState.Lock(f, l); }
void OzmMutexRW::UnlockRead() { oState.Unlock(); }
void OzmMutexRW::LockWrite(const char *f, int l) { oState.Lock(f, l); }
void OzmMutexRW::UnlockWrite() { oState.Unlock(); }

OzmTLS::OzmTLS(const char *) : m_pPlatform(new ozm::TLSInterface) { pthread_key_create(&m_pPlatform->key, nullptr); }
OzmTLS::~OzmTLS() { pthread_key_delete(m_pPlatform->key); delete m_pPlatform; }
void OzmTLS::Set(void *pValue) { pthread_setspecific(m_pPlatform->key, pValue); }
void *OzmTLS::Get() const { return pthread_getspecific(m_pPlatform->key); }
