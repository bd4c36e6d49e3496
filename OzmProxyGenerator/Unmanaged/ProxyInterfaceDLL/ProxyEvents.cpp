#include "ProxyEvents.h"

#include "5_ProxyInterface/OzmKavraLibInterfaces.h"
#include "EventContextReaders.h"
#include "ProxyInterface.h"
#include "ProxyObject.h"

#include <algorithm>

using namespace Ozm::KavraLib;

namespace Ozm::ProxyLib {

void EventDelegate::Delete()
{
  delete this;
}

EventDelegate::~EventDelegate() = default;
void EventDelegate::Invoke(ProxyObject *, int64_t) {}
ProxyEventSingleProxyObjectDelegate::~ProxyEventSingleProxyObjectDelegate() = default;
ProxyManagerDelegate::~ProxyManagerDelegate() = default;
AbstractPropertyChangedDelegate::~AbstractPropertyChangedDelegate() = default;
AbstractCollectionChangedDelegate::~AbstractCollectionChangedDelegate() = default;

void AbstractCollectionChangedDelegate::Delete()
{
  delete this;
}

namespace {

const char *const c_aszObjectEvents[] = {"OzmECNotifyChange", "OzmECEnteringEditMode",
                                         "OzmECExitingEditMode"};
const char *const c_aszManagerEvents[] = {
    "OzmECOzmObjAdding",        "OzmECOzmObjAdded",      "OzmECOzmObjRemoving", "OzmECOzmObjRemoved",
    "OzmECNotifyChangeInChild", "OzmECEnteringEditMode", "OzmECExitingEditMode"};

void DropEngineSubscription(int64_t &rID)
{
  const int64_t nID = rID;
  rID = -1;
  ProxyInterface *p = ProxyInterface::ThreadInstance();
  if (nID == -1 || !p) return;
  try {
    p->Unsubscribe(nID);
  } catch (...) {
    // The engine subscription went with its object.
  }
}

} // namespace

// --- Object events ---------------------------------------------------------------------------------------

ProxyObjectEventList::~ProxyObjectEventList() = default;

void ProxyObjectEventList::OnFirstHandler()
{
  m_pOwner->EnsureValid();
  // The list itself owns the delegate's lifetime through its handlers; the interface keeps the member.
  m_nSubscriptionID = ProxyInterface::Instance()->Subscribe(
      c_aszObjectEvents[m_eKind], m_pOwner->Handle().nScopedID,
      new ProxyDelegateMember<ProxyObjectEventList>(this, &OnEngineEvent), true);
}

void ProxyObjectEventList::OnLastHandler()
{
  DropEngineSubscription(m_nSubscriptionID);
}

void ProxyObjectEventList::InvokeAll(ProxyObject *pProxy)
{
  for (size_t i = 0; i < m_lHandlers.size(); ++i)
    m_lHandlers[i]->InvokeObject(pProxy);
}

void ProxyObjectEventList::OnEngineEvent(ProxyObjectEventList *pList, ProxyObject *pEventContext, int64_t)
{
  if (pList->m_eKind == eChanged) {
    pList->InvokeAll(pList->m_pOwner);
    return;
  }
  if (EventContext::PropertyDescriptor(pEventContext)) return;
  pList->InvokeAll(ProxyObject::StaticFind(EventContext::NonPropagatedTarget(pEventContext)));
}

// --- Manager-object events -------------------------------------------------------------------------------

ManagerObjectEventList::~ManagerObjectEventList() = default;

void ManagerObjectEventList::OnFirstHandler()
{
  m_pOwner->EnsureValid();
  m_nSubscriptionID = ProxyInterface::Instance()->Subscribe(
      c_aszManagerEvents[m_eKind], m_pOwner->Handle().nScopedID,
      new ProxyDelegateMember<ManagerObjectEventList>(this, &Dispatch), true);
}

void ManagerObjectEventList::OnLastHandler()
{
  DropEngineSubscription(m_nSubscriptionID);
}

void ManagerObjectEventList::Dispatch(ManagerObjectEventList *pList, ProxyObject *pEventContext, int64_t)
{
  IOzmObj *pContextObj = pEventContext->GetOzmObj();
  pContextObj->AddRef();
  struct Release_s
  {
    IOzmObj *p;
    ~Release_s() { p->Release(); }
  } oRelease{pContextObj};
  const IPropertyDescriptor *pChildList = EventContext::PropertyDescriptor(pEventContext);
  ProxyObject *pArgument = nullptr;
  switch (pList->m_eKind) {
  case eAdding:
  case eAdded:
  case eRemoving:
  case eRemoved:
    pArgument = ProxyObject::StaticFind(ObjectEventContext::Obj(pEventContext));
    break;
  case eChanged:
    pArgument = ProxyObject::StaticFind(ObjectEventContext::ObjectChanged(pEventContext));
    break;
  case eEnteringEditMode:
  case eExitingEditMode: // the changed-objects list comes with the generated context classes
    break;
  }
  for (size_t i = 0; i < pList->m_lHandlers.size(); ++i) {
    ProxyManagerDelegate *p = pList->m_lHandlers[i];
    if (!p->pFilter || p->pFilter == pChildList) p->InvokeManager(pArgument);
  }
}

// --- Property and collection changes ---------------------------------------------------------------------

PropertyChangedEventImpl::PropertyChangedEventImpl(IOzmObj *pObj, const IPropertyDescriptor *pDescriptor,
                                                   PropertyChangedCallback_t pfnCallback, void *pUserData)
    : m_pObj(pObj), m_pDescriptor(pDescriptor), m_pfnCallback(pfnCallback), m_pUserData(pUserData)
{}

PropertyChangedEventImpl::~PropertyChangedEventImpl()
{
  for (AbstractPropertyChangedDelegate *p : m_lHandlers)
    p->Delete();
}

ProxyObject *PropertyChangedEventImpl::Owner() const
{
  return ProxyObject::StaticFindRegistered(m_pObj->GetScopedID());
}

void PropertyChangedEventImpl::RegisterHandler(AbstractPropertyChangedDelegate *pDelegate)
{
  ProxyObject *pOwner = Owner();
  if (!pOwner)
    InvalidOperationException("Accessing invalid ProxyObject. Backing object has been deleted.").Raise();
  pOwner->RegisterPropertyChangedHandler(m_pfnCallback, m_pDescriptor, m_pUserData);
  m_lHandlers.push_back(pDelegate);
}

void PropertyChangedEventImpl::RemoveHandler(AbstractPropertyChangedDelegate *pDelegate)
{
  auto it = std::find(m_lHandlers.begin(), m_lHandlers.end(), pDelegate);
  if (it == m_lHandlers.end()) return;
  m_lHandlers.erase(it);
  pDelegate->Delete();
  if (m_lHandlers.empty())
    if (ProxyObject *pOwner = Owner()) pOwner->UnregisterPropertyChangedHandler(m_pDescriptor);
}

CollectionChangedEventImpl::CollectionChangedEventImpl(IOzmObj *pObj, const IPropertyDescriptor *pDescriptor,
                                                       CollectionChangedCallback_t pfnCallback,
                                                       void *pUserData)
    : m_pObj(pObj), m_pDescriptor(pDescriptor), m_pfnCallback(pfnCallback), m_pUserData(pUserData)
{}

CollectionChangedEventImpl::~CollectionChangedEventImpl()
{
  for (AbstractCollectionChangedDelegate *p : m_lHandlers)
    p->Delete();
}

ProxyObject *CollectionChangedEventImpl::Owner() const
{
  return ProxyObject::StaticFindRegistered(m_pObj->GetScopedID());
}

void CollectionChangedEventImpl::RegisterHandler(AbstractCollectionChangedDelegate *pDelegate)
{
  ProxyObject *pOwner = Owner();
  if (!pOwner)
    InvalidOperationException("Accessing invalid ProxyObject. Backing object has been deleted.").Raise();
  pOwner->RegisterCollectionChangedHandler(m_pfnCallback, m_pDescriptor, m_pUserData);
  m_lHandlers.push_back(pDelegate);
}

void CollectionChangedEventImpl::RemoveHandler(AbstractCollectionChangedDelegate *pDelegate)
{
  auto it = std::find(m_lHandlers.begin(), m_lHandlers.end(), pDelegate);
  if (it == m_lHandlers.end()) return;
  m_lHandlers.erase(it);
  pDelegate->Delete();
  if (m_lHandlers.empty())
    if (ProxyObject *pOwner = Owner()) pOwner->UnregisterCollectionChangedHandler(m_pDescriptor);
}

void CollectionChangedEventImpl::DefaultCallback(ProxyObject *pSender, const IPropertyDescriptor *,
                                                 void *pUserData)
{
  const std::vector<AbstractCollectionChangedDelegate *> lHandlers =
      static_cast<CollectionChangedEventImpl *>(pUserData)->Handlers();
  for (AbstractCollectionChangedDelegate *p : lHandlers)
    p->InvokeChanged(pSender);
}

} // namespace Ozm::ProxyLib
