#pragma once
// The base of every proxy class: one instance per engine object per client thread, found again through
// the thread's identity maps, made by the factory registered for the engine type's exact name (a plain
// ProxyObject when none is), and valid only on its own thread while the engine still maps its scoped ID
// to the same engine object. The engine owns the object; only Delete deletes it.

#include "ProxyEvents.h"
#include "ProxyException.h"

#include <cstdint>
#include <map>

namespace Ozm::KavraLib {
class IOzmObj;
class IObjectTypeDescriptor;
class IPropertyDescriptor;
class ICollectionBaseOzmSubObj;
} // namespace Ozm::KavraLib

namespace Ozm::ProxyLib {

class ProxyObject;
class ProxyObjectListBase;
class AbstractProxyObjectManager;
class ProxyInterfaceImpl;

struct OZM_PROXY_EXPORT ObjectHandle
{
  ObjectHandle(int64_t nID = -1) : nScopedID(nID) {}
  ObjectHandle(const ProxyObject *pProxy);
  operator ProxyObject *() const; // find or create on the calling thread
  int64_t nScopedID;
};

struct OZM_PROXY_EXPORT FullObjectHandle
{
  FullObjectHandle() = default;
  explicit FullObjectHandle(int64_t nID) : nScopedID(nID) {}
  FullObjectHandle(int64_t nID, int64_t nThread) : nThreadID(nThread), nScopedID(nID) {}
  FullObjectHandle(const ProxyObject *pProxy);
  bool operator==(const FullObjectHandle &r) const
  {
    return nThreadID == r.nThreadID && nScopedID == r.nScopedID;
  }
  bool operator!=(const FullObjectHandle &r) const { return !(*this == r); }
  int64_t nThreadID = -1;
  int64_t nScopedID = -1;
};

struct GlobalManagerID
{
  int64_t nOwnerThreadID = -1;
  int64_t nOwnerScopedID = -1;
  int64_t nChildListID = -1;
};

typedef ProxyObject *(*ProxyFactory_t)(Ozm::KavraLib::IOzmObj *pObj);

// The string key hash of the proxy library's dictionaries (all 64 bits kept).
OZM_PROXY_EXPORT uint64_t ProxyStringKeyHash(const char *szText);

class OZM_PROXY_EXPORT IProxyObject
{
public:
  virtual ~IProxyObject();
  virtual ObjectHandle Handle() const = 0;
  virtual ProxyObject *Parent() const = 0;
  virtual void UnsubscribeEvent(int64_t nSubscriptionID) = 0;
  virtual void TriggerEvent(ProxyObject *pEventContext) = 0;
};

class OZM_PROXY_EXPORT ProxyObject : public IProxyObject
{
public:
  ~ProxyObject() override;
  ObjectHandle Handle() const override;
  ProxyObject *Parent() const override;
  void UnsubscribeEvent(int64_t nSubscriptionID) override;
  void TriggerEvent(ProxyObject *pEventContext) override;
  virtual AbstractProxyObjectManager *Manager() const;
  virtual void AddManagerForChildList(Ozm::KavraLib::ICollectionBaseOzmSubObj *pChildList,
                                      AbstractProxyObjectManager *pManager);
  virtual void OnCreated();
  virtual void InvalidateCachedValues(ProxyObject *pEventContext);
  virtual int32_t ReleaseSupplementals();

  // Identity and lookup on the calling thread.
  static ProxyObject *StaticCreate(Ozm::KavraLib::IOzmObj *pObj);
  static ProxyObject *StaticFind(Ozm::KavraLib::IOzmObj *pObj);
  static ProxyObject *StaticFindOrCreate(Ozm::KavraLib::IOzmObj *pObj);
  static ProxyObject *StaticFind(int64_t nScopedID);
  static ProxyObject *StaticFind(const ObjectHandle &rHandle) { return StaticFind(rHandle.nScopedID); }
  static ProxyObject *StaticFind(const FullObjectHandle &rHandle) { return StaticFind(rHandle.nScopedID); }
  static ProxyObject *StaticFindByPersistentID(ProxyObject *pScope, int64_t nPersistentID);
  // The caller releases the list.
  static ProxyObjectListBase *StaticFindAll(const char *szTypeName, ProxyObject *pParent,
                                            AbstractProxyObjectManager *pManager, bool isRecursive,
                                            ProxyObject *pMask);
  static ProxyObject *StaticFind(const char *szTypeName, ProxyObject *pParent,
                                 AbstractProxyObjectManager *pManager, bool isRecursive, ProxyObject *pMask);
  static bool StaticContainsAny(const char *szTypeName, ProxyObject *pParent,
                                AbstractProxyObjectManager *pManager, bool isRecursive, ProxyObject *pMask);
  static ProxyObject *StaticGetEventReplyTarget();
  static ProxyObject *StaticFindRegistered(int64_t nScopedID);
  static void StaticOnEngineObjectDestroyed(int64_t nScopedID);
  static bool StaticIsRegistered(const ProxyObject *pProxy);
  static bool StaticIsValid(const ProxyObject *pProxy);
  // Raises when the name has a factory already.
  static void StaticRegisterFactory(const char *szEngineTypeName, ProxyFactory_t pfnFactory);
  static void StaticClearFactories();
  static void CreateIdentityMaps(ProxyInterfaceImpl *pInterface);
  // Clears the engine pointer of every proxy of the thread and destroys it (the thread's release).
  static void DestroyAllThreadProxies();
  // Gives the object (when isSelf) and its descendants posted IDs and parks their supplementals.
  static void PreparePost(ProxyObject *pProxy, bool isSelf);
  // The post identifier of an objects-posted result, which is deleted; an exception result is raised.
  static int64_t TakePostObjectsID(Ozm::KavraLib::IOzmObj *pResult);
  static int32_t StaticFactoryCount();
  static int32_t StaticThreadProxyCount();

  bool IsValid() const;
  void EnsureValid() const;

  int64_t ScopedID() const;
  int64_t ThreadID() const;
  int64_t PersistentID() const;
  int64_t GetOriginatingThreadID() const;
  int64_t GetPostedID() const;
  int64_t Post(const GlobalManagerID &rTarget);

  Ozm::KavraLib::IOzmObj *GetOzmObj() const { return m_pObj; }
  const char *GetOzmObjType() const;
  bool IsReadOnly() const;
  void MakeReadOnly();
  // Deletes the engine object and destroys this proxy; an engine refusal is raised and leaves the proxy
  // registered but invalid.
  void Delete();
  void CompleteCreation();
  void EnsureSubObject(const Ozm::KavraLib::IPropertyDescriptor *pDescriptor);

  int32_t GetOwnedManagerCount() const { return (int32_t)m_oOwnedManagers.size(); }
  AbstractProxyObjectManager *GetOwnedManager(int32_t i) const;

  // Edit mode and access mode.
  void EnterEditMode();
  void ExitEditMode();
  int32_t GetEditModeCounter() const;
  bool IsInEditMode() const;
  bool ChangedDuringEditMode() const;
  void RaiseChanged();
  bool EnterAccessMode(bool isFlag);
  void ExitAccessMode();
  bool BeginRead(bool isFlag) { return EnterAccessMode(isFlag); }
  bool BeginWrite(bool isFlag) { return EnterAccessMode(isFlag); }
  void EndRead() { ExitAccessMode(); }
  void EndWrite() { ExitAccessMode(); }
  void EnsureCacheInvalidation();
  int64_t CacheInvalidationSubscriptionID() const { return m_nCacheInvalidationSubscriptionID; }

  // Event subscriptions on this object; the interface owns the delegate.
  int64_t SubscribeEngineEvent(const char *szEventType, EventDelegate *pDelegate);
  void RegisterPropertyChangedHandler(PropertyChangedCallback_t pfnCallback,
                                      const Ozm::KavraLib::IPropertyDescriptor *pDescriptor, void *pUserData);
  void UnregisterPropertyChangedHandler(const Ozm::KavraLib::IPropertyDescriptor *pDescriptor);
  void RegisterCollectionChangedHandler(CollectionChangedCallback_t pfnCallback,
                                        const Ozm::KavraLib::IPropertyDescriptor *pDescriptor,
                                        void *pUserData);
  void UnregisterCollectionChangedHandler(const Ozm::KavraLib::IPropertyDescriptor *pDescriptor);
  int64_t PropertyChangedSubscriptionID() const { return m_nPropertyChangedSubscriptionID; }

  ProxyObjectEventList &Changed() { return *m_pChanged; }
  ProxyObjectEventList &EnteringEditMode() { return *m_pEnteringEditMode; }
  ProxyObjectEventList &ExitingEditMode() { return *m_pExitingEditMode; }
  ManagerObjectEventList &ManagerObjectList(ManagerObjectEventList::Kind_e eKind)
  {
    return *m_apManagerLists[eKind];
  }

  // Clears the engine pointer (the engine object is gone or is not this proxy's to delete).
  void DetachEngineObject() { m_pObj = nullptr; }

protected:
  explicit ProxyObject(Ozm::KavraLib::IOzmObj *pObj);
  friend class ProxyInterfaceImpl;

private:
  struct Handler_s
  {
    void *pfnCallback;
    void *pUserData;
  };
  typedef std::map<const Ozm::KavraLib::IPropertyDescriptor *, Handler_s> HandlerMap_t;

  static void OnSubObjChanged(ProxyObject *pTarget, ProxyObject *pEventContext, int64_t nSubscriptionID);
  static void OnCollectionChanged(ProxyObject *pTarget, ProxyObject *pEventContext, int64_t nSubscriptionID);
  static void OnInvalidateCachedSubObjects(ProxyObject *pTarget, ProxyObject *pEventContext,
                                           int64_t nSubscriptionID);
  void DropSubscription(int64_t &rID);

  ProxyObjectEventList *m_pChanged;
  ProxyObjectEventList *m_pEnteringEditMode;
  ProxyObjectEventList *m_pExitingEditMode;
  bool m_isDeleted = false;
  ManagerObjectEventList *m_apManagerLists[7];
  Ozm::KavraLib::IOzmObj *m_pObj;
  const Ozm::KavraLib::IObjectTypeDescriptor *m_pType;
  bool m_isReadOnly;
  int64_t m_nScopedID;
  int64_t m_nThreadID;
  std::map<Ozm::KavraLib::ICollectionBaseOzmSubObj *, AbstractProxyObjectManager *> m_oOwnedManagers;
  HandlerMap_t *m_pPropertyHandlers = nullptr;
  HandlerMap_t *m_pCollectionHandlers = nullptr;
  int64_t m_nCacheInvalidationSubscriptionID = 0;
  int64_t m_nPropertyChangedSubscriptionID = -1;
  int64_t m_nCollectionChangedSubscriptionID = -1;
};

// Enters edit mode on one to four objects in order and leaves it in reverse order at the end of the scope.
class OZM_PROXY_EXPORT EditModeGuard
{
public:
  explicit EditModeGuard(ProxyObject *pTarget);
  EditModeGuard(ProxyObject *p0, ProxyObject *p1);
  EditModeGuard(ProxyObject *p0, ProxyObject *p1, ProxyObject *p2);
  EditModeGuard(ProxyObject *p0, ProxyObject *p1, ProxyObject *p2, ProxyObject *p3);
  ~EditModeGuard();
  EditModeGuard(const EditModeGuard &) = delete;
  EditModeGuard &operator=(const EditModeGuard &) = delete;

private:
  void Enter(ProxyObject *const *ppTargets, int nCount);
  std::vector<ProxyObject *> m_lTargets; // the objects entered, in order
};

// An object republishes a property event of a sub-object as its own: the list subscribes one member
// delegate to the source's event while it has handlers, and passes every change on with the owner as
// sender. SOURCE is the class the source's proxy must have.
template <typename SOURCE, typename VALUE> class ForwardedPropertyChangedEventSubscriptionListImpl
{
public:
  ForwardedPropertyChangedEventSubscriptionListImpl(ProxyObject *pOwner,
                                                    PropertyChangedEventImpl *pSourceEvent)
      : m_pOwner(pOwner), m_pSourceEvent(pSourceEvent)
  {}
  ~ForwardedPropertyChangedEventSubscriptionListImpl()
  {
    if (!m_lHandlers.empty()) OnLastHandler();
    for (PropertyChangedDelegate<VALUE> *p : m_lHandlers)
      p->Delete();
  }
  void Subscribe(PropertyChangedDelegate<VALUE> *pDelegate)
  {
    if (m_lHandlers.empty()) OnFirstHandler(pDelegate);
    m_lHandlers.push_back(pDelegate);
  }
  void Unsubscribe(PropertyChangedDelegate<VALUE> *pDelegate)
  {
    for (size_t i = 0; i < m_lHandlers.size(); ++i)
      if (m_lHandlers[i] == pDelegate) {
        m_lHandlers.erase(m_lHandlers.begin() + (long)i);
        pDelegate->Delete();
        if (m_lHandlers.empty()) OnLastHandler();
        return;
      }
  }
  size_t HandlerCount() const { return m_lHandlers.size(); }

private:
  class Member final : public PropertyChangedDelegate<VALUE>
  {
  public:
    explicit Member(ForwardedPropertyChangedEventSubscriptionListImpl *pList) : m_pList(pList) {}
    void InvokeChanged(ProxyObject *, const VALUE &rOld, const VALUE &rNew) override
    {
      const std::vector<PropertyChangedDelegate<VALUE> *> lHandlers(m_pList->m_lHandlers);
      for (PropertyChangedDelegate<VALUE> *p : lHandlers)
        p->InvokeChanged(m_pList->m_pOwner, rOld, rNew);
    }

  private:
    ForwardedPropertyChangedEventSubscriptionListImpl *m_pList;
  };

  void OnFirstHandler(PropertyChangedDelegate<VALUE> *pRefused)
  {
    if (!dynamic_cast<SOURCE *>(m_pSourceEvent->Owner())) {
      pRefused->Delete();
      ArgumentException("Callback handler has incompatible type").Raise();
    }
    m_pMember = new Member(this);
    m_pSourceEvent->RegisterHandler(m_pMember);
  }
  void OnLastHandler()
  {
    // A source that has gone took the member with its event.
    if (m_pMember && ProxyObject::StaticIsValid(m_pSourceEvent->Owner()))
      m_pSourceEvent->RemoveHandler(m_pMember);
    m_pMember = nullptr;
  }

  std::vector<PropertyChangedDelegate<VALUE> *> m_lHandlers;
  ProxyObject *m_pOwner;
  PropertyChangedEventImpl *m_pSourceEvent;
  Member *m_pMember = nullptr;
};

} // namespace Ozm::ProxyLib
