#pragma once
// The proxy library's own threading layer: a recursive mutex with a lock record, the process-wide
// ProxyMutexes and their registry, thread-local slots and thread-static variables with their registry.
// Both registries are emptied when the main proxy interface is released for the last time.

#include <cstdint>

#ifndef OZM_PROXY_EXPORT
#define OZM_PROXY_EXPORT __attribute__((visibility("default")))
#endif

namespace proxy {

// Raised when the system refuses a thread-local slot; carries the system's error code.
class OZM_PROXY_EXPORT ThreadException
{
public:
  explicit ThreadException(int32_t nCode);
  virtual ~ThreadException();
  int32_t nErrorCode;
};

class OZM_PROXY_EXPORT MutexInterface
{
public:
  virtual ~MutexInterface();
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

// A recursive pthread mutex.
class OZM_PROXY_EXPORT LinuxMutex final : public MutexInterface
{
public:
  LinuxMutex();
  ~LinuxMutex() override;
  void Lock() override;
  void Unlock() override;

private:
  alignas(16) unsigned char m_aMutex[64];
};

OZM_PROXY_EXPORT int64_t GetCurrentThreadID();

// The lock record: who holds the mutex, how deep, and where it was taken last.
class OZM_PROXY_EXPORT MutexRecord
{
public:
  explicit MutexRecord(const char *szName);
  ~MutexRecord();
  MutexRecord(const MutexRecord &) = delete;
  MutexRecord &operator=(const MutexRecord &) = delete;

  void Lock(const char *szFile, int32_t nLine);
  void Unlock();
  bool IsLockedByCurrentThread() const;

  const char *szLastLockFile = nullptr;
  int32_t nLastLockLine = 0;
  int32_t nLockCount = 0;
  int64_t nOwnerThreadID = 0;
  MutexInterface *pImplementation;
};

class OZM_PROXY_EXPORT Mutex
{
public:
  virtual ~Mutex();
  virtual void Lock() = 0;
};

class OZM_PROXY_EXPORT TLSInterface
{
public:
  virtual ~TLSInterface();
  virtual void Set(void *pValue) = 0;
  virtual void *Get() = 0;
};

class OZM_PROXY_EXPORT LinuxTLS final : public TLSInterface
{
public:
  LinuxTLS();
  ~LinuxTLS() override;
  void Set(void *pValue) override;
  void *Get() override;

private:
  unsigned int m_uKey = 0;
};

// One thread-local slot; the name is not kept.
class OZM_PROXY_EXPORT TLS
{
public:
  explicit TLS(const char *szName);
  ~TLS();
  TLS(const TLS &) = delete;
  TLS &operator=(const TLS &) = delete;
  void Set(void *pValue) { m_pImplementation->Set(pValue); }
  void *Get() { return m_pImplementation->Get(); }

private:
  LinuxTLS *m_pImplementation;
};

} // namespace proxy

namespace Ozm::ProxyLib {

class OZM_PROXY_EXPORT ProxyMutexImpl final : public proxy::Mutex
{
public:
  ProxyMutexImpl() : oRecord("ProxyMutex") {}
  ~ProxyMutexImpl() override;
  void Lock() override;
  proxy::MutexRecord oRecord;
};

// A ProxyMutex is reached through a holder (one pointer) that the registry knows.
typedef ProxyMutexImpl *ProxyMutexHolder;

OZM_PROXY_EXPORT void CreateProxyMutex(ProxyMutexHolder *pHolder);
// Removes the holder from the registry and deletes its mutex; the caller keeps the holder.
OZM_PROXY_EXPORT void DestroyProxyMutex(ProxyMutexHolder *pHolder);
// Deletes every registered mutex, clears its holder, then clears the slot-ID mutex's holder.
OZM_PROXY_EXPORT void DestroyAllProxyMutexes();
OZM_PROXY_EXPORT int32_t ProxyMutexCount();

class OZM_PROXY_EXPORT ProxyMutexLock
{
public:
  explicit ProxyMutexLock(ProxyMutexHolder *pHolder);
  ~ProxyMutexLock();
  ProxyMutexLock(const ProxyMutexLock &) = delete;
  ProxyMutexLock &operator=(const ProxyMutexLock &) = delete;

private:
  ProxyMutexImpl *m_pMutex;
};

// Base of thread-static variables: one TLS slot made on first need and freed at the final release.
class OZM_PROXY_EXPORT ThreadStaticVariableBase
{
public:
  ThreadStaticVariableBase() = default;
  virtual ~ThreadStaticVariableBase();
  ThreadStaticVariableBase(const ThreadStaticVariableBase &) = delete;
  ThreadStaticVariableBase &operator=(const ThreadStaticVariableBase &) = delete;
  proxy::TLS *GetSlot(bool isCreate);

private:
  friend void FreeAllThreadStaticSlots();
  proxy::TLS *m_pSlot = nullptr;
};

OZM_PROXY_EXPORT void FreeAllThreadStaticSlots();
OZM_PROXY_EXPORT int32_t ThreadStaticSlotCount();

// The holder of SlotIdMutex; DestroyAllProxyMutexes clears it.
OZM_PROXY_EXPORT ProxyMutexHolder *SlotIdMutexHolder();

} // namespace Ozm::ProxyLib
