#include "2_OzmVFS/OzmThread.h"

#include "2_OzmVFS/OzmMutex.h"
#include "linux/OzmLinuxThreads.h"

namespace ozm {

bool ThreadContext::Join()
{
  LinuxThread *pCurrent = LinuxThread::GetCurrent();
  if (pCurrent && pCurrent->pContext == this) return false; // would wait for itself
  OzmScopedLock oLock(*pMutex, "2_OzmVFS\\OzmThread", __LINE__);
  while (eRunState == eRunStateStarted)
    pCondition->Wait();
  return eRunState == eRunStateEnded;
}

Thread::Thread(ThreadContext *pContext) : m_pImpl(new LinuxThread(this, pContext)) {}

Thread::~Thread()
{
  delete m_pImpl;
}

bool Thread::Start()
{
  return m_pImpl->Start();
}
void Thread::RequestStop()
{
  m_pImpl->RequestStop();
}
bool Thread::IsRunning() const
{
  return m_pImpl->IsRunning();
}
bool Thread::IsCurrentThread() const
{
  return m_pImpl->IsCurrentThread();
}
bool Thread::Join()
{
  return m_pImpl->Join();
}
void Thread::AttachCurrentThread(uint32_t uThreadID)
{
  m_pImpl->AttachCurrentThread(uThreadID);
}
void Thread::DetachCurrentThread()
{
  m_pImpl->DetachCurrentThread();
}
ThreadContext *Thread::GetContext() const
{
  return m_pImpl->pContext;
}

Thread *Thread::GetCurrent()
{
  LinuxThread *pCurrent = LinuxThread::GetCurrent();
  return pCurrent ? pCurrent->pOwner : nullptr;
}

} // namespace ozm
