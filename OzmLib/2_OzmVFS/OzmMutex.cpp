#include "2_OzmVFS/OzmMutex.h"

#include "linux/OzmLinuxThreads.h"

namespace {

const char *const g_szSource = "2_OzmVFS\\OzmMutex";

// Every OzmMutex is built on a LinuxMutex; the final class lets the hot path skip the virtual call.
inline ozm::LinuxMutex *Platform(OzmMutex *pMutex)
{
  return static_cast<ozm::LinuxMutex *>(pMutex->pPlatform);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// OzmMutex

OzmMutex::OzmMutex(const char *) : pPlatform(new ozm::LinuxMutex) {}

OzmMutex::~OzmMutex()
{
  delete pPlatform;
}

void OzmMutex::Lock(const char *szFileArg, int nLineArg)
{
  Platform(this)->Lock();
  ++nRecursion;
  szFile = szFileArg;
  nLine = nLineArg;
  __atomic_store_n(&uOwnerThread, ozm::GetCurrentThreadID(), __ATOMIC_RELAXED);
}

void OzmMutex::Unlock()
{
  if (--nRecursion == 0) __atomic_store_n(&uOwnerThread, 0u, __ATOMIC_RELAXED);
  Platform(this)->Unlock();
}

bool OzmMutex::IsLockedByCurrentThread() const
{
  return __atomic_load_n(&uOwnerThread, __ATOMIC_RELAXED) == ozm::GetCurrentThreadID();
}

OzmScopedLock::OzmScopedLock(OzmMutex &oMutex, const char *szFile, int nLine)
    : m_pMutex(&oMutex), m_isHeld(true)
{
  oMutex.Lock(szFile, nLine);
}

OzmScopedLock::~OzmScopedLock()
{
  if (m_isHeld) m_pMutex->Unlock();
}

void OzmScopedLock::Unlock()
{
  if (m_isHeld) {
    m_isHeld = false;
    m_pMutex->Unlock();
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Conditions

namespace ozm {

void MutexCondition::Signal()
{
  if (pfnHook)
    pfnHook(nullptr);
  else
    pImpl->Signal();
}

void MutexCondition::Broadcast()
{
  if (pfnHook) pfnHook(nullptr);
  pImpl->Broadcast();
}

void MutexCondition::Wait()
{
  pImpl->Wait();
}

bool MutexCondition::TimedWait(uint32_t uMilliseconds)
{
  return pImpl->TimedWait(uMilliseconds);
}

} // namespace ozm

OzmCondition_c::OzmCondition_c(OzmMutex &oMutex)
{
  pImpl = new ozm::LinuxConditionEmulator(oMutex);
}

OzmCondition_c::~OzmCondition_c()
{
  delete pImpl;
}

// ---------------------------------------------------------------------------------------------------------------
// OzmMutexRW

OzmMutexRW::OzmMutexRW(const char *)
    : oState("OzmMutexRW::oState"), oGate("OzmMutexRW::oGate"), oStateCondition(oState), oGateCondition(oGate)
{}

OzmMutexRW::~OzmMutexRW() {}

void OzmMutexRW::LockRead(const char *, int)
{
  oGate.Lock(g_szSource, __LINE__);
  oState.Lock(g_szSource, __LINE__);
  ++nReaders;
  oState.Unlock();
  oGate.Unlock();
}

void OzmMutexRW::UnlockRead()
{
  oState.Lock(g_szSource, __LINE__);
  --nReaders;
  oState.Unlock();
}

// Readers are not counted out with a wake-up: the writer looks again every 10 ms.
void OzmMutexRW::LockWrite(const char *, int)
{
  oGate.Lock(g_szSource, __LINE__); // held until UnlockWrite
  oState.Lock(g_szSource, __LINE__);
  while (nReaders > 0)
    oStateCondition.TimedWait(10);
  while (nWriters > 0)
    oGateCondition.TimedWait(10);
  ++nWriters;
  oState.Unlock();
}

void OzmMutexRW::UnlockWrite()
{
  oState.Lock(g_szSource, __LINE__);
  --nWriters;
  oGate.Unlock();
  oState.Unlock();
}

// ---------------------------------------------------------------------------------------------------------------
// OzmTLS

OzmTLS::OzmTLS(const char *) : m_pPlatform(new ozm::LinuxTLS) {}

OzmTLS::~OzmTLS()
{
  delete m_pPlatform;
}

void OzmTLS::Set(void *pValue)
{
  m_pPlatform->Set(pValue);
}

void *OzmTLS::Get() const
{
  return m_pPlatform->Get();
}
