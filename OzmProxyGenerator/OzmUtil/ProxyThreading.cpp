#include "ProxyThreading.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <vector>

namespace proxy {

static_assert(sizeof(pthread_mutex_t) <= 64);

ThreadException::ThreadException(int32_t nCode) : nErrorCode(nCode) {}
ThreadException::~ThreadException() = default;
MutexInterface::~MutexInterface() = default;
Mutex::~Mutex() = default;
TLSInterface::~TLSInterface() = default;

LinuxMutex::LinuxMutex()
{
  pthread_mutexattr_t oAttr;
  pthread_mutexattr_init(&oAttr);
  pthread_mutexattr_settype(&oAttr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(new (m_aMutex) pthread_mutex_t, &oAttr);
  pthread_mutexattr_destroy(&oAttr);
}

LinuxMutex::~LinuxMutex()
{
  pthread_mutex_destroy(reinterpret_cast<pthread_mutex_t *>(m_aMutex));
}

void LinuxMutex::Lock()
{
  pthread_mutex_lock(reinterpret_cast<pthread_mutex_t *>(m_aMutex));
}

void LinuxMutex::Unlock()
{
  pthread_mutex_unlock(reinterpret_cast<pthread_mutex_t *>(m_aMutex));
}

int64_t GetCurrentThreadID()
{
  return (int64_t)gettid();
}

MutexRecord::MutexRecord(const char *) : pImplementation(new LinuxMutex) {}

MutexRecord::~MutexRecord()
{
  delete pImplementation;
}

void MutexRecord::Lock(const char *szFile, int32_t nLine)
{
  pImplementation->Lock();
  ++nLockCount;
  szLastLockFile = szFile;
  nLastLockLine = nLine;
  nOwnerThreadID = GetCurrentThreadID();
}

void MutexRecord::Unlock()
{
  if (--nLockCount == 0) nOwnerThreadID = 0;
  pImplementation->Unlock();
}

bool MutexRecord::IsLockedByCurrentThread() const
{
  return nOwnerThreadID == GetCurrentThreadID();
}

LinuxTLS::LinuxTLS()
{
  pthread_key_t uKey;
  if (int nError = pthread_key_create(&uKey, nullptr)) throw ThreadException(nError);
  m_uKey = uKey;
}

LinuxTLS::~LinuxTLS()
{
  // A destructor cannot raise: a refused free is reported and the slot is left.
  if (int nError = pthread_key_delete(m_uKey)) fprintf(stderr, "proxy::TLS: free failed (%d)\n", nError);
}

void LinuxTLS::Set(void *pValue)
{
  if (int nError = pthread_setspecific(m_uKey, pValue)) throw ThreadException(nError);
}

void *LinuxTLS::Get()
{
  return pthread_getspecific(m_uKey);
}

TLS::TLS(const char *) : m_pImplementation(new LinuxTLS) {}

TLS::~TLS()
{
  delete m_pImplementation;
}

} // namespace proxy

namespace Ozm::ProxyLib {

namespace {

// Both registries are changed only under InterfaceMutex or during the final release.
std::vector<ProxyMutexHolder *> &MutexRegistry()
{
  static std::vector<ProxyMutexHolder *> s_l;
  return s_l;
}

std::vector<ThreadStaticVariableBase *> &ThreadStaticRegistry()
{
  static std::vector<ThreadStaticVariableBase *> s_l;
  return s_l;
}

ProxyMutexHolder g_pSlotIdMutex = nullptr;

} // namespace

ProxyMutexImpl::~ProxyMutexImpl() = default;

void ProxyMutexImpl::Lock()
{
  oRecord.Lock("", 0);
}

void CreateProxyMutex(ProxyMutexHolder *pHolder)
{
  *pHolder = new ProxyMutexImpl;
  MutexRegistry().push_back(pHolder);
}

void DestroyProxyMutex(ProxyMutexHolder *pHolder)
{
  std::vector<ProxyMutexHolder *> &l = MutexRegistry();
  auto it = std::find(l.begin(), l.end(), pHolder);
  if (it != l.end()) l.erase(it);
  delete *pHolder;
  *pHolder = nullptr;
}

void DestroyAllProxyMutexes()
{
  std::vector<ProxyMutexHolder *> &l = MutexRegistry();
  while (!l.empty()) {
    ProxyMutexHolder *pHolder = l.front();
    l.erase(l.begin());
    delete *pHolder;
    *pHolder = nullptr;
  }
  g_pSlotIdMutex = nullptr;
}

int32_t ProxyMutexCount()
{
  return (int32_t)MutexRegistry().size();
}

ProxyMutexLock::ProxyMutexLock(ProxyMutexHolder *pHolder) : m_pMutex(*pHolder)
{
  m_pMutex->Lock();
}

ProxyMutexLock::~ProxyMutexLock()
{
  m_pMutex->oRecord.Unlock();
}

ThreadStaticVariableBase::~ThreadStaticVariableBase()
{
  std::vector<ThreadStaticVariableBase *> &l = ThreadStaticRegistry();
  auto it = std::find(l.begin(), l.end(), this);
  if (it != l.end()) l.erase(it);
  delete m_pSlot;
}

proxy::TLS *ThreadStaticVariableBase::GetSlot(bool isCreate)
{
  if (!m_pSlot && isCreate) {
    m_pSlot = new proxy::TLS("ProxyTLS");
    ThreadStaticRegistry().push_back(this);
  }
  return m_pSlot;
}

void FreeAllThreadStaticSlots()
{
  std::vector<ThreadStaticVariableBase *> &l = ThreadStaticRegistry();
  while (!l.empty()) {
    ThreadStaticVariableBase *p = l.front();
    l.erase(l.begin());
    delete p->m_pSlot;
    p->m_pSlot = nullptr;
  }
}

int32_t ThreadStaticSlotCount()
{
  return (int32_t)ThreadStaticRegistry().size();
}

ProxyMutexHolder *SlotIdMutexHolder()
{
  return &g_pSlotIdMutex;
}

} // namespace Ozm::ProxyLib
