#pragma once
// The base of every proxy collection: a client-side view of one collection member of an engine object,
// reached only through the engine's collection interface. It keeps the member's identity (engine object,
// descriptor, collection interface), the read-only decision, and the bookkeeping of the three guards every
// operation takes: access mode around reads and writes, and one change bracket that asks the engine before
// the first change and notifies once after the outermost change.
//
// Every change runs: refusals, write-mode guard, change guard, engine call, Cancel of the write guard,
// SetIsCancelled(false), end of the change guard (the one notification), end of the write guard.

#include "ProxyException.h"

#include <cstdint>

namespace Ozm::KavraLib {
class IOzmObj;
class IPropertyDescriptor;
class ICollectionBaseOzmSubObj;
class IPODCollectionOzmSubObj;
} // namespace Ozm::KavraLib

namespace Ozm::ProxyLib {

class ProxyObject;

// Descriptor flags that decide how a collection member is reached.
constexpr uint32_t kCollectionAccessModeFlag = 0x4000; // reads and writes enter the owner's access mode
constexpr uint32_t kCollectionEnsureFlag = 0x10000;    // the engine brings the member up to date before reads

class OZM_PROXY_EXPORT CollectionBase
{
public:
  virtual bool IsAllowResize() const;
  virtual int32_t Count() const;
  virtual void Create(int32_t nCount);
  virtual void Clear();
  virtual ~CollectionBase();

  ProxyObject *Owner() const;
  bool IsReadOnly() const { return m_isReadOnly; }
  Ozm::KavraLib::ICollectionBaseOzmSubObj *GetICollection() const { return m_pCollection; }
  Ozm::KavraLib::IOzmObj *GetOzmObj() const { return m_pObj; }
  const Ozm::KavraLib::IPropertyDescriptor *GetDescriptor() const { return m_pDescriptor; }
  int32_t ChangeDepth() const { return m_nChangeDepth; }

  // Count 0 passes; a negative index raises ArgumentOutOfRangeException(indexName); an index at or past
  // the end ArgumentException(indexName); index + count past the end ArgumentException(countName).
  static void VerifyIndexAndCount(uint64_t nSize, int32_t nIndex, uint64_t nCount, const char *szIndexName,
                                  const char *szCountName);

  class OZM_PROXY_EXPORT ReadModeGuard
  {
  public:
    ReadModeGuard(const CollectionBase *pCollection, bool isFlag);
    ~ReadModeGuard();

  private:
    const CollectionBase *m_pCollection;
    bool m_isEntered = false;
  };

  class OZM_PROXY_EXPORT WriteModeGuard
  {
  public:
    WriteModeGuard(CollectionBase *pCollection, bool isFlag);
    ~WriteModeGuard();
    void Cancel();

  private:
    CollectionBase *m_pCollection;
    bool m_isEntered = false;
    bool m_isCancelled = false;
  };

  class OZM_PROXY_EXPORT CollectionChangedGuard
  {
  public:
    explicit CollectionChangedGuard(const CollectionBase *pCollection);
    ~CollectionChangedGuard() noexcept(false);
    void SetIsCancelled(bool isCancelled) { m_isCancelled = isCancelled; }

  private:
    const CollectionBase *m_pCollection;
    bool m_isCancelled = true;
  };

protected:
  CollectionBase(Ozm::KavraLib::IOzmObj *pObj, const Ozm::KavraLib::IPropertyDescriptor *pDescriptor,
                 Ozm::KavraLib::ICollectionBaseOzmSubObj *pCollection, bool isReadOnly);
  CollectionBase(const CollectionBase &) = delete;
  CollectionBase &operator=(const CollectionBase &) = delete;

  virtual Ozm::KavraLib::IPODCollectionOzmSubObj *GetIPODCollection() const;
  void VerifyWritable() const;
  void VerifyResizable() const;
  // Calls the ensure step of reads when the member asks for it.
  void EnsureBeforeRead() const;

  friend class ReadLockBase;
  friend class WriteLockBase;

private:
  Ozm::KavraLib::IOzmObj *m_pObj;
  const Ozm::KavraLib::IPropertyDescriptor *m_pDescriptor;
  Ozm::KavraLib::ICollectionBaseOzmSubObj *m_pCollection;
  mutable int32_t m_nChangeDepth = 0;
  mutable ProxyObject *m_pOwner = nullptr;
  bool m_isReadOnly;
  bool m_isAccessMode = false;
  bool m_isEnsure = false;
  mutable int32_t m_nReadModeDepth = 0;
  int32_t m_nWriteModeDepth = 0;
};

// Raw access to the packed storage of a POD collection; null when the engine lends none.
class OZM_PROXY_EXPORT ReadLockBase
{
public:
  const unsigned char *BytePointer();

protected:
  explicit ReadLockBase(CollectionBase *pCollection) : m_pCollection(pCollection) {}
  ~ReadLockBase();
  ReadLockBase(const ReadLockBase &) = delete;
  ReadLockBase &operator=(const ReadLockBase &) = delete;

private:
  CollectionBase *m_pCollection;
  const unsigned char *m_pBytes = nullptr;
};

class OZM_PROXY_EXPORT WriteLockBase
{
public:
  unsigned char *BytePointer();

protected:
  explicit WriteLockBase(CollectionBase *pCollection) : m_pCollection(pCollection) {}
  ~WriteLockBase();
  WriteLockBase(const WriteLockBase &) = delete;
  WriteLockBase &operator=(const WriteLockBase &) = delete;

private:
  CollectionBase *m_pCollection;
  unsigned char *m_pBytes = nullptr;
};

template <typename T> class ReadLock final : public ReadLockBase
{
public:
  explicit ReadLock(CollectionBase *pCollection) : ReadLockBase(pCollection) {}
  const T *Pointer() { return reinterpret_cast<const T *>(BytePointer()); }
};

template <typename T> class WriteLock : public WriteLockBase
{
public:
  explicit WriteLock(CollectionBase *pCollection) : WriteLockBase(pCollection) {}
  virtual ~WriteLock() {}
  T *Pointer() { return reinterpret_cast<T *>(BytePointer()); }
};

// Runs an engine call of a collection inside the engine-call guard.
template <typename F> auto CollectionEngineCall(F &&f) -> decltype(f());

} // namespace Ozm::ProxyLib

#include "ProxyInterface.h"

template <typename F> auto Ozm::ProxyLib::CollectionEngineCall(F &&f) -> decltype(f())
{
  return EngineCallGuard(static_cast<F &&>(f));
}
