#pragma once
// Delegates and subscription lists. A list subscribes to the engine when it gets its first handler and
// drops the engine subscription after its last; the list owns its delegates. Handlers run on the thread
// that subscribed, first to last.

#include "ProxyString.h"

#include <cstdint>
#include <vector>

namespace Ozm::KavraLib {
class IOzmObj;
class IPropertyDescriptor;
} // namespace Ozm::KavraLib

namespace Ozm::ProxyLib {

class ProxyObject;

class OZM_PROXY_EXPORT EventDelegate
{
public:
  virtual void Delete(); // destroys and frees this delegate
  virtual ~EventDelegate();
  // An engine event of the subscription reached the thread: the event context's temporary proxy.
  virtual void Invoke(ProxyObject *pEventContext, int64_t nSubscriptionID);
};

// Target pointer plus static callback: the library's own member delegates.
template <typename TARGET> class ProxyDelegateMember final : public EventDelegate
{
public:
  typedef void (*Callback_t)(TARGET *pTarget, ProxyObject *pEventContext, int64_t nSubscriptionID);
  ProxyDelegateMember(TARGET *pTarget, Callback_t pfnCallback)
      : m_pTarget(pTarget), m_pfnCallback(pfnCallback)
  {}
  void Invoke(ProxyObject *pEventContext, int64_t nSubscriptionID) override
  {
    m_pfnCallback(m_pTarget, pEventContext, nSubscriptionID);
  }

private:
  TARGET *m_pTarget;
  Callback_t m_pfnCallback;
};

// Handlers of the object events (changed, entering and exiting edit mode): called with the proxy.
class OZM_PROXY_EXPORT ProxyEventSingleProxyObjectDelegate : public EventDelegate
{
public:
  ~ProxyEventSingleProxyObjectDelegate() override;
  virtual void InvokeObject(ProxyObject *pProxy) = 0;
};

// Delegates of the manager-object lists: a child-list filter (0 = any) and the event's argument.
class OZM_PROXY_EXPORT ProxyManagerDelegate : public EventDelegate
{
public:
  explicit ProxyManagerDelegate(const Ozm::KavraLib::IPropertyDescriptor *pFilter) : pFilter(pFilter) {}
  ~ProxyManagerDelegate() override;
  // The object the event concerns, the changed-objects list, or null (entering edit mode).
  virtual void InvokeManager(ProxyObject *pArgument) = 0;
  const Ozm::KavraLib::IPropertyDescriptor *pFilter;
};

// Handlers of a property's changes; a generated class's callback calls them with typed values.
class OZM_PROXY_EXPORT AbstractPropertyChangedDelegate : public EventDelegate
{
public:
  ~AbstractPropertyChangedDelegate() override;
};

template <typename VALUE> class PropertyChangedDelegate : public AbstractPropertyChangedDelegate
{
public:
  virtual void InvokeChanged(ProxyObject *pSender, const VALUE &rOld, const VALUE &rNew) = 0;
};

class OZM_PROXY_EXPORT AbstractCollectionChangedDelegate
{
public:
  virtual ~AbstractCollectionChangedDelegate();
  virtual void Delete();
  virtual void InvokeChanged(ProxyObject *pSender) = 0;
};

// The list behind an Event: handler vector, first- and last-handler hooks.
template <typename DELEGATE> class EventSubscriptionListImpl
{
public:
  virtual ~EventSubscriptionListImpl()
  {
    for (DELEGATE *p : m_lHandlers)
      if (p) p->Delete();
  }
  virtual void Subscribe(DELEGATE *pDelegate)
  {
    if (m_lHandlers.empty()) OnFirstHandler();
    m_lHandlers.push_back(pDelegate);
  }
  virtual void Unsubscribe(DELEGATE *pDelegate)
  {
    for (size_t i = 0; i < m_lHandlers.size(); ++i)
      if (m_lHandlers[i] == pDelegate) {
        m_lHandlers.erase(m_lHandlers.begin() + (long)i);
        pDelegate->Delete();
        if (m_lHandlers.empty()) OnLastHandler();
        return;
      }
  }
  // Drops the engine subscription when handlers remain, then destroys the list.
  virtual void Dispose()
  {
    if (!m_lHandlers.empty()) OnLastHandler();
    delete this;
  }
  size_t HandlerCount() const { return m_lHandlers.size(); }

protected:
  virtual void OnFirstHandler() {}
  virtual void OnLastHandler() {}
  std::vector<DELEGATE *> m_lHandlers;
};

// An object event of a proxy, subscribed to one engine event type on the owner.
class OZM_PROXY_EXPORT ProxyObjectEventList final
    : public EventSubscriptionListImpl<ProxyEventSingleProxyObjectDelegate>
{
public:
  enum Kind_e
  {
    eChanged,          // "OzmECNotifyChange": every handler, with the owner
    eEnteringEditMode, // "OzmECEnteringEditMode" without descriptor: with the non-propagated target
    eExitingEditMode,
  };
  ProxyObjectEventList(ProxyObject *pOwner, Kind_e eKind) : m_pOwner(pOwner), m_eKind(eKind) {}
  ~ProxyObjectEventList() override;
  int64_t EngineSubscriptionID() const { return m_nSubscriptionID; }
  // Calls every handler with the owner (the changed event raised by the proxy side).
  void InvokeAll(ProxyObject *pProxy);

protected:
  void OnFirstHandler() override;
  void OnLastHandler() override;

private:
  static void OnEngineEvent(ProxyObjectEventList *pList, ProxyObject *pEventContext, int64_t nSubscriptionID);
  ProxyObject *m_pOwner;
  Kind_e m_eKind;
  int64_t m_nSubscriptionID = -1;
};

// One of the seven lists through which the managers of an owner's child lists hear of its events.
class OZM_PROXY_EXPORT ManagerObjectEventList final : public EventSubscriptionListImpl<ProxyManagerDelegate>
{
public:
  enum Kind_e
  {
    eAdding,
    eAdded,
    eRemoving,
    eRemoved,
    eChanged,
    eEnteringEditMode,
    eExitingEditMode,
  };
  ManagerObjectEventList(ProxyObject *pOwner, Kind_e eKind) : m_pOwner(pOwner), m_eKind(eKind) {}
  ~ManagerObjectEventList() override;
  int64_t EngineSubscriptionID() const { return m_nSubscriptionID; }

protected:
  void OnFirstHandler() override;
  void OnLastHandler() override;

private:
  static void Dispatch(ManagerObjectEventList *pList, ProxyObject *pEventContext, int64_t nSubscriptionID);
  ProxyObject *m_pOwner;
  Kind_e m_eKind;
  int64_t m_nSubscriptionID = -1;
};

// The changed callback a class registers per property: (sender, descriptor, new raw value, old raw value,
// user data).
typedef void (*PropertyChangedCallback_t)(ProxyObject *pSender,
                                          const Ozm::KavraLib::IPropertyDescriptor *pDescriptor,
                                          const void *pNewValue, const void *pOldValue, void *pUserData);
typedef void (*CollectionChangedCallback_t)(ProxyObject *pSender,
                                            const Ozm::KavraLib::IPropertyDescriptor *pDescriptor,
                                            void *pUserData);

class OZM_PROXY_EXPORT PropertyChangedEventImpl
{
public:
  PropertyChangedEventImpl(Ozm::KavraLib::IOzmObj *pObj,
                           const Ozm::KavraLib::IPropertyDescriptor *pDescriptor,
                           PropertyChangedCallback_t pfnCallback, void *pUserData);
  virtual ~PropertyChangedEventImpl();
  virtual ProxyObject *Owner() const;
  virtual void RegisterHandler(AbstractPropertyChangedDelegate *pDelegate);
  virtual void RemoveHandler(AbstractPropertyChangedDelegate *pDelegate);
  const std::vector<AbstractPropertyChangedDelegate *> &Handlers() const { return m_lHandlers; }

  // The callback of a plain value: reads VALUE at both pointers and calls each handler with them; the
  // user data is the event.
  template <typename VALUE>
  static void TypedCallback(ProxyObject *pSender, const Ozm::KavraLib::IPropertyDescriptor *,
                            const void *pNew, const void *pOld, void *pUserData)
  {
    const VALUE oOld = pOld ? *static_cast<const VALUE *>(pOld) : VALUE();
    const VALUE oNew = pNew ? *static_cast<const VALUE *>(pNew) : VALUE();
    const std::vector<AbstractPropertyChangedDelegate *> lHandlers =
        static_cast<PropertyChangedEventImpl *>(pUserData)->Handlers();
    for (AbstractPropertyChangedDelegate *p : lHandlers)
      static_cast<PropertyChangedDelegate<VALUE> *>(p)->InvokeChanged(pSender, oOld, oNew);
  }

private:
  std::vector<AbstractPropertyChangedDelegate *> m_lHandlers;
  Ozm::KavraLib::IOzmObj *m_pObj;
  const Ozm::KavraLib::IPropertyDescriptor *m_pDescriptor;
  PropertyChangedCallback_t m_pfnCallback;
  void *m_pUserData;
};

class OZM_PROXY_EXPORT CollectionChangedEventImpl
{
public:
  CollectionChangedEventImpl(Ozm::KavraLib::IOzmObj *pObj,
                             const Ozm::KavraLib::IPropertyDescriptor *pDescriptor,
                             CollectionChangedCallback_t pfnCallback, void *pUserData);
  virtual ~CollectionChangedEventImpl();
  virtual ProxyObject *Owner() const;
  virtual void RegisterHandler(AbstractCollectionChangedDelegate *pDelegate);
  virtual void RemoveHandler(AbstractCollectionChangedDelegate *pDelegate);
  const std::vector<AbstractCollectionChangedDelegate *> &Handlers() const { return m_lHandlers; }

  // Calls each handler with the sender; the user data is the event.
  static void DefaultCallback(ProxyObject *pSender, const Ozm::KavraLib::IPropertyDescriptor *,
                              void *pUserData);

private:
  std::vector<AbstractCollectionChangedDelegate *> m_lHandlers;
  Ozm::KavraLib::IOzmObj *m_pObj;
  const Ozm::KavraLib::IPropertyDescriptor *m_pDescriptor;
  CollectionChangedCallback_t m_pfnCallback;
  void *m_pUserData;
};

} // namespace Ozm::ProxyLib
