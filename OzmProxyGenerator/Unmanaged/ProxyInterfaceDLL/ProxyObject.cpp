#include "ProxyObject.h"

#include "5_ProxyInterface/OzmKavraLibInterfaces.h"
#include "EventContextReaders.h"
#include "ProxyInterface.h"
#include "ProxyObjectList.h"

#include <memory>
#include <string>

using namespace Ozm::KavraLib;

namespace Ozm::ProxyLib {

namespace {

typedef std::map<int64_t, ProxyObject *> KeepAliveMap_t;
typedef std::map<const ProxyObject *, int64_t> AliveMap_t;
typedef ProxyInterfaceImpl::AutoVariableWrapper<KeepAliveMap_t> KeepAliveList_t;
typedef ProxyInterfaceImpl::AutoVariableWrapper<AliveMap_t> AliveList_t;

int32_t g_nKeepAliveSlot = 0;
int32_t g_nAliveSlot = 0;

// Written while the first interface binds, read without a lock afterwards.
std::map<std::string, ProxyFactory_t> &Factories()
{
  static std::map<std::string, ProxyFactory_t> s_o;
  return s_o;
}

// Guarded by PostedIdMutex.
int64_t g_nNextPostedID = 0;

ProxyInterfaceImpl *ThreadInterface()
{
  return static_cast<ProxyInterfaceImpl *>(ProxyInterface::ThreadInstance());
}

// The calling thread's maps, null when the thread has no interface (or no maps yet).
KeepAliveMap_t *KeepAlive()
{
  ProxyInterfaceImpl *p = ThreadInterface();
  auto *pList = p ? static_cast<KeepAliveList_t *>(p->GetAutoVariable(g_nKeepAliveSlot)) : nullptr;
  return pList ? &pList->oValue : nullptr;
}

AliveMap_t *Alive()
{
  ProxyInterfaceImpl *p = ThreadInterface();
  auto *pList = p ? static_cast<AliveList_t *>(p->GetAutoVariable(g_nAliveSlot)) : nullptr;
  return pList ? &pList->oValue : nullptr;
}

ProxyInterfaceImpl *Interface()
{
  return static_cast<ProxyInterfaceImpl *>(ProxyInterface::Instance());
}

// The engine call with the exception translation, inside a scope that raises a recorded callback error.
template <typename F> auto ScopedEngineCall(F &&f) -> decltype(f())
{
  EngineCallScope oScope;
  if constexpr (std::is_void_v<decltype(f())>) {
    EngineCallGuard(f);
    oScope.Close();
  } else {
    auto oResult = EngineCallGuard(f);
    oScope.Close();
    return oResult;
  }
}

void GivePostedID(IOzmObj *pObj)
{
  if (!pObj || pObj->GetPostedID() != -1) return;
  int64_t nID;
  {
    ProxyMutexLock oLock(PostedIdMutex());
    nID = g_nNextPostedID++;
  }
  pObj->SetPostedID(nID);
}

} // namespace

// --- Handles and hash ------------------------------------------------------------------------------------

ObjectHandle::ObjectHandle(const ProxyObject *pProxy) : nScopedID(pProxy ? pProxy->ScopedID() : -1) {}

ObjectHandle::operator ProxyObject *() const
{
  return ProxyObject::StaticFind(nScopedID);
}

FullObjectHandle::FullObjectHandle(const ProxyObject *pProxy)
    : nThreadID(pProxy ? pProxy->ThreadID() : -1), nScopedID(pProxy ? pProxy->ScopedID() : -1)
{}

uint64_t ProxyStringKeyHash(const char *szText)
{
  if (!szText) return 0;
  uint64_t uP = 0x78F1239A0BCDE456ull, uQ = 0xB256D09F3C78AE41ull, uR = 0x9ABD23015EF6784Cull, uS = 0;
  for (const char *p = szText; *p; ++p) {
    const uint64_t uByte = (uint64_t)(int64_t)(signed char)*p;
    uS += uByte * uP;
    const uint64_t uP2 = (uP + uR) ^ 0xA37D4EF12589BC60ull;
    uR = (uR + uQ * uP2) ^ (uint64_t)((int64_t)uP2 >> 23);
    uQ = (uQ + 0x09C761BDE345A28Full) ^ 0x5DEF340178ABC629ull;
    uP = uP2;
  }
  return uS;
}

// --- Construction and destruction ------------------------------------------------------------------------

IProxyObject::~IProxyObject() = default;

ProxyObject::ProxyObject(IOzmObj *pObj)
    : m_pChanged(new ProxyObjectEventList(this, ProxyObjectEventList::eChanged)),
      m_pEnteringEditMode(new ProxyObjectEventList(this, ProxyObjectEventList::eEnteringEditMode)),
      m_pExitingEditMode(new ProxyObjectEventList(this, ProxyObjectEventList::eExitingEditMode)),
      m_pObj(pObj), m_pType(pObj->GetObjTypeDescriptor()), m_isReadOnly(pObj->IsReadOnly()),
      m_nScopedID(pObj->GetScopedID()), m_nThreadID(pObj->GetThreadID())
{
  for (int i = 0; i < 7; ++i)
    m_apManagerLists[i] = new ManagerObjectEventList(this, (ManagerObjectEventList::Kind_e)i);
  if (KeepAliveMap_t *p = KeepAlive()) p->emplace(m_nScopedID, this);
  if (AliveMap_t *p = Alive()) p->emplace(this, m_nScopedID);
}

ProxyObject::~ProxyObject()
{
  if (ProxyInterfaceImpl *p = ThreadInterface()) {
    try {
      p->NotifyProxyDisposing(this);
    } catch (...) {
      // A disposing handler cannot stop the destruction.
    }
  }
  if (KeepAliveMap_t *p = KeepAlive()) {
    auto it = p->find(m_nScopedID);
    if (it != p->end() && it->second == this) p->erase(it);
  }
  if (AliveMap_t *p = Alive()) p->erase(this);
  // The subscriptions that refer to this proxy must not be delivered after it is gone.
  DropSubscription(m_nPropertyChangedSubscriptionID);
  DropSubscription(m_nCollectionChangedSubscriptionID);
  if (m_nCacheInvalidationSubscriptionID != 0) DropSubscription(m_nCacheInvalidationSubscriptionID);
  m_nCacheInvalidationSubscriptionID = 0;
  for (ManagerObjectEventList *pList : m_apManagerLists)
    pList->Dispose();
  m_pChanged->Dispose();
  m_pEnteringEditMode->Dispose();
  m_pExitingEditMode->Dispose();
  delete m_pPropertyHandlers;
  delete m_pCollectionHandlers;
}

void ProxyObject::DropSubscription(int64_t &rID)
{
  const int64_t nID = rID;
  rID = -1;
  if (nID == -1) return;
  ProxyInterfaceImpl *p = ThreadInterface();
  if (!p) return;
  try {
    p->Unsubscribe(nID);
  } catch (...) {
    // Already gone with the engine object: nothing is left to drop.
  }
}

void ProxyObject::CreateIdentityMaps(ProxyInterfaceImpl *pInterface)
{
  pInterface->SetAutoVariable(g_nKeepAliveSlot, new KeepAliveList_t);
  pInterface->SetAutoVariable(g_nAliveSlot, new AliveList_t);
}

void ProxyObject::DestroyAllThreadProxies()
{
  KeepAliveMap_t *pKeepAlive = KeepAlive();
  while (pKeepAlive && !pKeepAlive->empty()) {
    ProxyObject *p = pKeepAlive->begin()->second;
    p->DetachEngineObject();
    const size_t nBefore = pKeepAlive->size();
    delete p;
    if (pKeepAlive->size() == nBefore) pKeepAlive->erase(pKeepAlive->begin());
  }
  if (pKeepAlive) pKeepAlive->clear();
  if (AliveMap_t *p = Alive()) p->clear();
}

// --- Lookup ----------------------------------------------------------------------------------------------

ProxyObject *ProxyObject::StaticCreate(IOzmObj *pObj)
{
  if (!pObj) ArgumentNullException("pOzmObj").Raise();
  const std::map<std::string, ProxyFactory_t> &rFactories = Factories();
  auto it = rFactories.find(pObj->GetObjTypeDescriptor()->GetName());
  if (it != rFactories.end()) return it->second(pObj);
  return new ProxyObject(pObj);
}

ProxyObject *ProxyObject::StaticFind(IOzmObj *pObj)
{
  if (!pObj) ArgumentNullException("pOzmObj").Raise();
  KeepAliveMap_t *p = KeepAlive();
  if (!p) return nullptr;
  auto it = p->find(pObj->GetScopedID());
  return it == p->end() ? nullptr : it->second;
}

ProxyObject *ProxyObject::StaticFindOrCreate(IOzmObj *pObj)
{
  if (ProxyObject *p = StaticFind(pObj)) return p;
  ProxyObject *pNew = StaticCreate(pObj);
  Interface()->NotifyProxyCreated(pNew);
  return pNew;
}

ProxyObject *ProxyObject::StaticFind(int64_t nScopedID)
{
  IOzmObj *pObj = Interface()->GetEngineObject(nScopedID);
  return pObj ? StaticFindOrCreate(pObj) : nullptr;
}

ProxyObject *ProxyObject::StaticFindByPersistentID(ProxyObject *pScope, int64_t nPersistentID)
{
  if (!pScope) ArgumentNullException("scope").Raise();
  IObjectModel *pModel = Interface()->GetObjectModel();
  IOzmObj *pObj =
      EngineCallGuard([&] { return pModel->GetObjectByPersistentID(pScope->m_pObj, nPersistentID); });
  return pObj ? StaticFindOrCreate(pObj) : nullptr;
}

ProxyObjectListBase *ProxyObject::StaticFindAll(const char *szTypeName, ProxyObject *pParent,
                                                AbstractProxyObjectManager *pManager, bool isRecursive,
                                                ProxyObject *pMask)
{
  if (!szTypeName) ArgumentNullException("ozm_object_type").Raise();
  ProxyInterfaceImpl *pInterface = Interface();
  const IObjectTypeDescriptor *pType = pInterface->FindEngineType(szTypeName);
  if (!pType)
    ArgumentException((std::string("Unknown OzmObjType: ") + szTypeName).c_str(), "ozm_object_type").Raise();
  // Managers come with the manager classes; their child lists are not reachable here yet.
  if (pManager) NotImplementedException("Finding objects through a manager").Raise();
  if (pParent && !pParent->IsValid())
    ArgumentException("Parent specified is not valid; it may have already been disposed or it may be owned "
                      "by another thread")
        .Raise();
  if (pMask && !pMask->IsValid())
    ArgumentException("Object mask specified is not valid; it may have already been disposed or it may be "
                      "owned by another thread")
        .Raise();
  std::unique_ptr<ProxyObjectListBase, void (*)(ProxyObjectListBase *)> pResult(
      ProxyObjectListBase::CreateProxyObjectList(), [](ProxyObjectListBase *p) { p->Release(); });
  IObjectModel *pModel = pInterface->GetObjectModel();
  IOzmObj *pList = EngineCallGuard([&] {
    return pModel->FindObjects(pType, pParent ? pParent->m_pObj : nullptr, nullptr, isRecursive,
                               pMask ? pMask->m_pObj : nullptr);
  });
  if (!pList) return pResult.release();
  ProxyObject *pListProxy = StaticFindOrCreate(pList);
  const IPropertyDescriptor *pObjects = pList->GetObjTypeDescriptor()->FindProperty("Objects");
  auto *pCollection = pObjects ? reinterpret_cast<ICollectionBaseOzmSubObj *>(
                                     reinterpret_cast<char *>(pList) + pObjects->GetOffset())
                               : nullptr;
  // The list's ids, as a packed list or as a list of values addressed in place.
  std::vector<int64_t> lIDs;
  if (IPODCollectionOzmSubObj *pPOD = pCollection ? pCollection->PODCollection() : nullptr) {
    if (pPOD->GetItemSize() == (int32_t)sizeof(int64_t)) {
      lIDs.resize((size_t)pPOD->GetCount());
      if (!lIDs.empty()) pPOD->GetItems(lIDs.data(), 0, (int64_t)lIDs.size());
    }
  } else if (ICollectionOzmSubObj *pValues = pCollection ? pCollection->Collection() : nullptr) {
    if (pValues->GetElementSize() == (int32_t)sizeof(int64_t))
      for (int32_t i = 0; i < pValues->GetCount(); ++i)
        lIDs.push_back(*static_cast<const int64_t *>(pValues->GetItemAddress(i)));
  }
  for (int64_t nID : lIDs)
    if (IOzmObj *pObj = pInterface->GetEngineObject(nID)) pResult->Add(StaticFindOrCreate(pObj));
  pListProxy->Delete();
  return pResult.release();
}

ProxyObject *ProxyObject::StaticFind(const char *szTypeName, ProxyObject *pParent,
                                     AbstractProxyObjectManager *pManager, bool isRecursive,
                                     ProxyObject *pMask)
{
  ProxyObjectListBase *pList = StaticFindAll(szTypeName, pParent, pManager, isRecursive, pMask);
  ProxyObject *p = pList->Count() ? pList->Get(0) : nullptr;
  pList->Release();
  return p;
}

bool ProxyObject::StaticContainsAny(const char *szTypeName, ProxyObject *pParent,
                                    AbstractProxyObjectManager *pManager, bool isRecursive,
                                    ProxyObject *pMask)
{
  return StaticFind(szTypeName, pParent, pManager, isRecursive, pMask) != nullptr;
}

ProxyObject *ProxyObject::StaticGetEventReplyTarget()
{
  return Interface()->AnchorObject();
}

ProxyObject *ProxyObject::StaticFindRegistered(int64_t nScopedID)
{
  KeepAliveMap_t *p = KeepAlive();
  if (!p) return nullptr;
  auto it = p->find(nScopedID);
  return it == p->end() ? nullptr : it->second;
}

void ProxyObject::StaticOnEngineObjectDestroyed(int64_t nScopedID)
{
  ProxyObject *p = StaticFindRegistered(nScopedID);
  if (!p || p->m_isDeleted) return;
  p->m_pObj = nullptr;
  delete p;
}

bool ProxyObject::StaticIsRegistered(const ProxyObject *pProxy)
{
  AliveMap_t *p = Alive();
  return p && p->count(pProxy) != 0;
}

bool ProxyObject::StaticIsValid(const ProxyObject *pProxy)
{
  return StaticIsRegistered(pProxy) && pProxy->IsValid();
}

void ProxyObject::StaticRegisterFactory(const char *szEngineTypeName, ProxyFactory_t pfnFactory)
{
  if (!Factories().emplace(szEngineTypeName, pfnFactory).second)
    ArgumentException(
        (std::string("Factory method already registered for Kavra type: ") + szEngineTypeName).c_str())
        .Raise();
}

void ProxyObject::StaticClearFactories()
{
  Factories().clear();
}

int32_t ProxyObject::StaticFactoryCount()
{
  return (int32_t)Factories().size();
}

int32_t ProxyObject::StaticThreadProxyCount()
{
  KeepAliveMap_t *p = KeepAlive();
  return p ? (int32_t)p->size() : 0;
}

// --- Validity and identifiers ----------------------------------------------------------------------------

bool ProxyObject::IsValid() const
{
  if (m_isDeleted || !m_pObj || !StaticIsRegistered(this)) return false;
  return ThreadInterface()->GetObjectModel()->GetObjectByID(m_nScopedID) == m_pObj;
}

void ProxyObject::EnsureValid() const
{
  if (m_nScopedID == -1)
    InvalidOperationException("Accessing invalid ProxyObject. Backing object has been deleted.").Raise();
  if (!IsValid())
    InvalidOperationException(
        "Accessing invalid ProxyObject. It may have already been disposed or it may be owned "
        "by another thread.")
        .Raise();
}

ObjectHandle ProxyObject::Handle() const
{
  if (m_nScopedID == -1)
    InvalidOperationException("Accessing invalid ProxyObject. Backing object has been deleted.").Raise();
  return ObjectHandle(m_nScopedID);
}

int64_t ProxyObject::ScopedID() const
{
  return IsValid() ? m_pObj->GetScopedID() : -1;
}

int64_t ProxyObject::ThreadID() const
{
  return IsValid() ? m_pObj->GetThreadID() : -1;
}

int64_t ProxyObject::PersistentID() const
{
  return IsValid() ? m_pObj->GetPersistentID() : -1;
}

int64_t ProxyObject::GetOriginatingThreadID() const
{
  return EngineCallGuard([&] { return m_pObj->GetOriginatingThreadID(); });
}

int64_t ProxyObject::GetPostedID() const
{
  return EngineCallGuard([&] { return m_pObj->GetPostedID(); });
}

ProxyObject *ProxyObject::Parent() const
{
  IOzmObj *pParent = m_pObj ? m_pObj->GetParent() : nullptr;
  return pParent ? StaticFindOrCreate(pParent) : nullptr;
}

const char *ProxyObject::GetOzmObjType() const
{
  return m_pType->GetName();
}

bool ProxyObject::IsReadOnly() const
{
  EnsureValid();
  return m_isReadOnly;
}

void ProxyObject::MakeReadOnly()
{
  EnsureValid();
  EngineCallGuard([&] { m_pObj->MakeReadOnly(); });
  m_isReadOnly = true;
}

void ProxyObject::Delete()
{
  if (StaticIsRegistered(this) && !m_isDeleted && m_pObj &&
      ThreadInterface()->GetObjectModel()->GetObjectByID(m_nScopedID) == m_pObj) {
    EngineCallScope oScope;
    m_pObj->PrepareDelete(true);
    m_isDeleted = true;
    ProxyException::RaiseExceptionFromEngineResult(m_pObj->ValidateDelete());
    if (ThreadInterface()->GetObjectModel()->GetObjectByID(m_nScopedID)) m_pObj->Delete();
    m_pObj = nullptr;
    oScope.Close();
  }
  if (StaticIsRegistered(this)) delete this;
}

void ProxyObject::CompleteCreation()
{
  EnsureValid();
  IOzmObj *pResult = ScopedEngineCall([&] { return m_pObj->UpdateInternalDataIfNeeded(); });
  ProxyException::RaiseExceptionFromEngineResult(pResult);
}

void ProxyObject::EnsureSubObject(const IPropertyDescriptor *pDescriptor)
{
  EngineCallGuard([&] { m_pObj->EnsureSubObject(pDescriptor); });
}

// --- Managers --------------------------------------------------------------------------------------------

AbstractProxyObjectManager *ProxyObject::GetOwnedManager(int32_t i) const
{
  if (i < 0 || i >= GetOwnedManagerCount()) ArgumentOutOfRangeException("i").Raise();
  auto it = m_oOwnedManagers.begin();
  std::advance(it, i);
  return it->second;
}

void ProxyObject::AddManagerForChildList(ICollectionBaseOzmSubObj *pChildList,
                                         AbstractProxyObjectManager *pManager)
{
  if (!pChildList) ArgumentNullException("pOzmObjList").Raise();
  if (!pManager) ArgumentNullException("abstractManager").Raise();
  m_oOwnedManagers.emplace(pChildList, pManager);
}

AbstractProxyObjectManager *ProxyObject::Manager() const
{
  ICollectionBaseOzmSubObj *pContainer = m_pObj ? m_pObj->GetContainer() : nullptr;
  ProxyObject *pParent = Parent();
  if (!pContainer || !pParent) return nullptr;
  auto it = pParent->m_oOwnedManagers.find(pContainer);
  return it == pParent->m_oOwnedManagers.end() ? nullptr : it->second;
}

void ProxyObject::OnCreated() {}
void ProxyObject::InvalidateCachedValues(ProxyObject *) {}

int32_t ProxyObject::ReleaseSupplementals()
{
  // Supplementals come with their dictionaries; until then there is nothing to park.
  return 0;
}

// --- Events ----------------------------------------------------------------------------------------------

void ProxyObject::UnsubscribeEvent(int64_t nSubscriptionID)
{
  EnsureValid();
  Interface()->Unsubscribe(nSubscriptionID);
}

void ProxyObject::TriggerEvent(ProxyObject *pEventContext)
{
  EventContext::SetOriginalTarget(pEventContext, FullObjectHandle(this));
  EventContext::SetCurrentTarget(pEventContext, FullObjectHandle(this));
  Interface()->PostEvent(pEventContext->IsValid() ? pEventContext->m_pObj->GetScopedID() : -1);
}

int64_t ProxyObject::SubscribeEngineEvent(const char *szEventType, EventDelegate *pDelegate)
{
  EnsureValid();
  return Interface()->Subscribe(szEventType, m_nScopedID, pDelegate, true);
}

void ProxyObject::RegisterPropertyChangedHandler(PropertyChangedCallback_t pfnCallback,
                                                 const IPropertyDescriptor *pDescriptor, void *pUserData)
{
  EnsureValid();
  if (!m_pPropertyHandlers) {
    m_pPropertyHandlers = new HandlerMap_t;
    m_nPropertyChangedSubscriptionID = SubscribeEngineEvent(
        "OzmECSubObjChanged", new ProxyDelegateMember<ProxyObject>(this, &OnSubObjChanged));
  }
  m_pPropertyHandlers->emplace(pDescriptor, Handler_s{(void *)pfnCallback, pUserData});
}

void ProxyObject::UnregisterPropertyChangedHandler(const IPropertyDescriptor *pDescriptor)
{
  EnsureValid();
  if (!m_pPropertyHandlers) return;
  m_pPropertyHandlers->erase(pDescriptor);
  if (!m_pPropertyHandlers->empty()) return;
  delete m_pPropertyHandlers;
  m_pPropertyHandlers = nullptr;
  const int64_t nID = m_nPropertyChangedSubscriptionID;
  m_nPropertyChangedSubscriptionID = -1;
  UnsubscribeEvent(nID);
}

void ProxyObject::RegisterCollectionChangedHandler(CollectionChangedCallback_t pfnCallback,
                                                   const IPropertyDescriptor *pDescriptor, void *pUserData)
{
  EnsureValid();
  if (!m_pCollectionHandlers) {
    m_pCollectionHandlers = new HandlerMap_t;
    m_nCollectionChangedSubscriptionID = SubscribeEngineEvent(
        "OzmECCollectionChanged", new ProxyDelegateMember<ProxyObject>(this, &OnCollectionChanged));
  }
  m_pCollectionHandlers->emplace(pDescriptor, Handler_s{(void *)pfnCallback, pUserData});
}

void ProxyObject::UnregisterCollectionChangedHandler(const IPropertyDescriptor *pDescriptor)
{
  EnsureValid();
  if (!m_pCollectionHandlers) return;
  m_pCollectionHandlers->erase(pDescriptor);
  if (!m_pCollectionHandlers->empty()) return;
  delete m_pCollectionHandlers;
  m_pCollectionHandlers = nullptr;
  const int64_t nID = m_nCollectionChangedSubscriptionID;
  m_nCollectionChangedSubscriptionID = -1;
  UnsubscribeEvent(nID);
}

void ProxyObject::OnSubObjChanged(ProxyObject *pTarget, ProxyObject *pEventContext, int64_t)
{
  if (!pTarget->m_pPropertyHandlers) return;
  IOzmObj *pContextObj = pEventContext->GetOzmObj();
  pContextObj->AddRef();
  struct Release_s
  {
    IOzmObj *p;
    ~Release_s() { p->Release(); }
  } oRelease{pContextObj};
  const IPropertyDescriptor *pDescriptor = EventContext::PropertyDescriptor(pEventContext);
  auto it = pTarget->m_pPropertyHandlers->find(pDescriptor);
  if (it == pTarget->m_pPropertyHandlers->end()) return;
  const Handler_s oHandler = it->second;
  ((PropertyChangedCallback_t)oHandler.pfnCallback)(
      pTarget, pDescriptor, SubObjectChangedEventContext::NewValuePtr(pEventContext),
      SubObjectChangedEventContext::OldValuePtr(pEventContext), oHandler.pUserData);
}

void ProxyObject::OnCollectionChanged(ProxyObject *pTarget, ProxyObject *pEventContext, int64_t)
{
  if (!pTarget->m_pCollectionHandlers) return;
  IOzmObj *pContextObj = pEventContext->GetOzmObj();
  pContextObj->AddRef();
  struct Release_s
  {
    IOzmObj *p;
    ~Release_s() { p->Release(); }
  } oRelease{pContextObj};
  const IPropertyDescriptor *pDescriptor = EventContext::PropertyDescriptor(pEventContext);
  auto it = pTarget->m_pCollectionHandlers->find(pDescriptor);
  if (it == pTarget->m_pCollectionHandlers->end()) return;
  ((CollectionChangedCallback_t)it->second.pfnCallback)(pTarget, pDescriptor, it->second.pUserData);
}

// --- Edit mode, access mode and cached values ------------------------------------------------------------

void ProxyObject::EnterEditMode()
{
  EnsureValid();
  ScopedEngineCall([&] { m_pObj->EnterEditMode(); });
}

void ProxyObject::ExitEditMode()
{
  EnsureValid();
  if (m_pObj->GetEditModeCounter() <= 0) InvalidOperationException("Object is not in edit mode.").Raise();
  IOzmObj *pResult = ScopedEngineCall([&] { return m_pObj->ExitEditMode(); });
  ProxyException::RaiseExceptionFromEngineResult(pResult);
}

int32_t ProxyObject::GetEditModeCounter() const
{
  return m_pObj ? m_pObj->GetEditModeCounter() : 0;
}

bool ProxyObject::IsInEditMode() const
{
  return IsValid() && m_pObj->GetEditModeCounter() > 0;
}

bool ProxyObject::ChangedDuringEditMode() const
{
  EnsureValid();
  return EngineCallGuard([&] { return m_pObj->ChangedDuringEditMode(); });
}

void ProxyObject::RaiseChanged()
{
  EnsureValid();
  if (IsInEditMode()) {
    m_pObj->SetChangedDuringEditMode(true);
    return;
  }
  m_pChanged->InvokeAll(this);
}

bool ProxyObject::EnterAccessMode(bool isFlag)
{
  IOzmObj *pResult = ScopedEngineCall([&] { return m_pObj->EnterAccessMode(isFlag); });
  try {
    ProxyException::RaiseExceptionFromEngineResult(pResult);
  } catch (OperationCanceledException &) {
    return true;
  }
  return false;
}

void ProxyObject::ExitAccessMode()
{
  EngineCallGuard([&] { m_pObj->ExitAccessMode(); });
}

void ProxyObject::EnsureCacheInvalidation()
{
  if (m_nCacheInvalidationSubscriptionID > 0) return;
  EnsureValid();
  const int64_t nID =
      Interface()->Subscribe("OzmECInvalidateProxyLibCachedSubObjects", m_nScopedID,
                             new ProxyDelegateMember<ProxyObject>(this, &OnInvalidateCachedSubObjects), true);
  m_nCacheInvalidationSubscriptionID = nID == -1 ? 0 : nID;
}

void ProxyObject::OnInvalidateCachedSubObjects(ProxyObject *pTarget, ProxyObject *pEventContext,
                                               int64_t nSubscriptionID)
{
  if (nSubscriptionID != pTarget->m_nCacheInvalidationSubscriptionID) return;
  pTarget->InvalidateCachedValues(pEventContext);
  pTarget->m_nCacheInvalidationSubscriptionID = 0;
  pTarget->UnsubscribeEvent(nSubscriptionID);
}

// --- Posting ---------------------------------------------------------------------------------------------

int64_t ProxyObject::Post(const GlobalManagerID &rTarget)
{
  const int64_t nHandle = Handle().nScopedID;
  return Interface()->PostObjects(
      nHandle, PostTarget{rTarget.nOwnerThreadID, rTarget.nOwnerScopedID, rTarget.nChildListID});
}

void ProxyObject::PreparePost(ProxyObject *pProxy, bool isSelf)
{
  if (isSelf) {
    GivePostedID(pProxy->m_pObj);
    pProxy->ReleaseSupplementals();
  }
  ProxyObjectListBase *pList = StaticFindAll("OzmObj", pProxy, nullptr, true, nullptr);
  for (int32_t i = 0; i < pList->Count(); ++i) {
    ProxyObject *p = pList->Get(i);
    GivePostedID(p->m_pObj);
    p->ReleaseSupplementals();
  }
  pList->Release();
}

int64_t ProxyObject::TakePostObjectsID(IOzmObj *pResult)
{
  ProxyException::RaiseExceptionFromEngineResult(pResult);
  if (!pResult) return -1;
  ProxyObject *pContext = StaticFindOrCreate(pResult);
  const int64_t nID = ObjectsPostedEventContext::PostObjectsID(pContext);
  pContext->Delete();
  return nID;
}

// --- EditModeGuard ---------------------------------------------------------------------------------------

EditModeGuard::EditModeGuard(ProxyObject *pTarget)
{
  if (!pTarget) ArgumentNullException("targetObject").Raise();
  Enter(&pTarget, 1);
}

EditModeGuard::EditModeGuard(ProxyObject *p0, ProxyObject *p1)
{
  ProxyObject *const a[] = {p0, p1};
  Enter(a, 2);
}

EditModeGuard::EditModeGuard(ProxyObject *p0, ProxyObject *p1, ProxyObject *p2)
{
  ProxyObject *const a[] = {p0, p1, p2};
  Enter(a, 3);
}

EditModeGuard::EditModeGuard(ProxyObject *p0, ProxyObject *p1, ProxyObject *p2, ProxyObject *p3)
{
  ProxyObject *const a[] = {p0, p1, p2, p3};
  Enter(a, 4);
}

void EditModeGuard::Enter(ProxyObject *const *ppTargets, int nCount)
{
  static const char *const c_aszNames[] = {"targetObject0", "targetObject1", "targetObject2",
                                           "targetObject3"};
  for (int i = 0; i < nCount; ++i)
    if (!ppTargets[i]) ArgumentNullException(nCount == 1 ? "targetObject" : c_aszNames[i]).Raise();
  // Objects entered before a later one fails are left again: the destructor will not run.
  try {
    for (int i = 0; i < nCount; ++i) {
      ppTargets[i]->EnterEditMode();
      m_lTargets.push_back(ppTargets[i]);
    }
  } catch (...) {
    for (size_t i = m_lTargets.size(); i-- > 0;) {
      try {
        m_lTargets[i]->ExitEditMode();
      } catch (...) {
      }
    }
    throw;
  }
}

EditModeGuard::~EditModeGuard()
{
  // Every object this guard entered is left, also after a failed exit; the first failure becomes the
  // thread's pending error, raised by its next outermost engine call.
  for (size_t i = m_lTargets.size(); i-- > 0;) {
    try {
      m_lTargets[i]->ExitEditMode();
    } catch (const ProxyException &e) {
      if (!HasPendingError()) RecordPendingError(e.Message().c_str());
    } catch (const std::exception &e) {
      if (!HasPendingError()) RecordPendingError(e.what());
    } catch (...) {
      if (!HasPendingError()) RecordPendingError("unknown exception");
    }
  }
}

} // namespace Ozm::ProxyLib
