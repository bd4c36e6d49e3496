#include "ProxyInterface.h"

#include "5_ProxyInterface/OzmKavraLibInterfaces.h"
#include "BindAll.h"
#include "EngineLoader.h"
#include "EventContextReaders.h"
#include "ProxyObject.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>

using namespace Ozm::KavraLib;

namespace Ozm::ProxyLib {

class ProxyEventSinkImpl;

namespace {

// The thread state: zero when the thread starts.
struct ThreadState_s
{
  RuntimeException *pPendingError;
  int32_t nReferenceCount;
  int32_t nEngineCallDepth;
  ProxyInterfaceImpl *pInterface;
  ProxyEventSinkImpl *pSink;
};
thread_local ThreadState_s t_oState;

// Process state. The main interface and the instance count change only under InterfaceMutex.
ProxyMutexHolder g_pInterfaceMutex = nullptr;
ProxyInterfaceImpl *g_pMainInterface = nullptr;
std::atomic<int32_t> g_nInstanceCount{0};
// The engine refuses to start again after its full shut-down in one process.
std::atomic<bool> g_isEngineShutDown{false};
ProxyBLOBFactory *g_pBLOBFactory = nullptr;
VolumeDataAccessInterface *g_pVolumeDataAccess = nullptr;
DataStoreFormatter *g_pDataStoreFormatter = nullptr;
VolumeDataStorePrefetchInfo *g_pPrefetchInfo = nullptr;
int32_t g_nAutoVariableSlots = 0;
int32_t g_nPointerSlots = 0;

// The ProxyMutexes the interface creates for the object layer.
ProxyMutexHolder g_pPostedIdMutex = nullptr;
ProxyMutexHolder g_pPostedSupplementalsMutex = nullptr;

// The slot of the thread anchor object.
int32_t g_nAnchorSlot = 0;

ProxyMutexHolder *InterfaceMutex()
{
  if (!g_pInterfaceMutex) CreateProxyMutex(&g_pInterfaceMutex);
  return &g_pInterfaceMutex;
}

// The text of whatever a handler threw.
std::string TextOfCurrentException()
{
  try {
    throw;
  } catch (const ProxyException &e) {
    return e.Message();
  } catch (const std::exception &e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

int32_t AssignSlotID(int32_t &rSlotID, int32_t &rCounter)
{
  if (rSlotID == 0) {
    ProxyMutexHolder *pHolder = SlotIdMutexHolder();
    if (!*pHolder) CreateProxyMutex(pHolder);
    ProxyMutexLock oLock(pHolder);
    if (rSlotID == 0) rSlotID = ++rCounter;
  }
  return rSlotID;
}

template <typename T> void AddHandler(std::vector<T *> &rList, T *p)
{
  if (!p) ArgumentNullException("pDelegate").Raise();
  rList.push_back(p);
}

template <typename T> void RemoveHandler(std::vector<T *> &rList, T *p)
{
  if (!p) ArgumentNullException("pDelegate").Raise();
  auto it = std::find(rList.begin(), rList.end(), p);
  if (it != rList.end()) rList.erase(it);
}

void DisposeProcessState(ProxyInterface *)
{
  UnbindEventContextReaders();
  UnbindAllValueTypes();
  UnbindAllProxyTypes();
  DestroyProxyMutex(&g_pPostedIdMutex);
  DestroyProxyMutex(&g_pPostedSupplementalsMutex);
  ProxyObject::StaticClearFactories();
}

void InitializeProcessState(ProxyInterfaceImpl *pInterface)
{
  pInterface->AddProcessDisposingHandler(&DisposeProcessState);
  CreateProxyMutex(&g_pPostedIdMutex);
  CreateProxyMutex(&g_pPostedSupplementalsMutex);
  BindAllProxyTypes(pInterface);
  BindAllValueTypes(pInterface);
  BindEventContextReaders();
}

} // namespace

// --- The thread's event sink -----------------------------------------------------------------------------

// The engine calls these on the thread that owns the sink, inside an engine call of that thread. Nothing
// unwinds into the engine.
class ProxyEventSinkImpl final : public ProxyEventSink
{
public:
  ProxyEventSinkImpl()
  {
    t_oState.pSink = this;
    ProxyInterface::Connection()->AddEventSink(this);
  }
  ~ProxyEventSinkImpl() override
  {
    t_oState.pSink = nullptr;
    if (ProxyConnectionInterface *p = ProxyInterface::Connection()) p->RemoveEventSink(this);
  }
  void OnEvent(int64_t nContext, int64_t nSubscription) override
  {
    try {
      ProxyInterfaceGuard oGuard;
      t_oState.pInterface->DispatchEngineEvent(nContext, nSubscription);
    } catch (...) {
      RecordPendingError(TextOfCurrentException().c_str());
    }
  }
  void OnLastError(const char *) override {}
  void RunHandlerList1() override
  {
    try {
      ProxyInterfaceGuard oGuard;
      t_oState.pInterface->RunProcessedHandlers();
    } catch (...) {
      RecordPendingError(TextOfCurrentException().c_str());
    }
  }
  bool QueryHandlerList4() override
  {
    try {
      ProxyInterfaceGuard oGuard;
      return t_oState.pInterface->QueryWaitCancelHandlers();
    } catch (...) {
      RecordPendingError(TextOfCurrentException().c_str());
      return false;
    }
  }
  bool IsBusy() override { return false; }
  void RunHandlerList2() override
  {
    try {
      ProxyInterfaceGuard oGuard;
      t_oState.pInterface->RunWaitStartedHandlers();
    } catch (...) {
      RecordPendingError(TextOfCurrentException().c_str());
    }
  }
  void RunHandlerList3(int32_t) override
  {
    try {
      ProxyInterfaceGuard oGuard;
      t_oState.pInterface->RunWaitFinishedHandlers();
    } catch (...) {
      RecordPendingError(TextOfCurrentException().c_str());
    }
  }
};

// --- Small classes ---------------------------------------------------------------------------------------

ProxyInterfaceHandler::~ProxyInterfaceHandler() = default;
WaitCancelHandler::~WaitCancelHandler() = default;
ProxyObjectHandler::~ProxyObjectHandler() = default;
IProxyInterface::Condition::~Condition() = default;
IProxyInterface::~IProxyInterface() = default;
ProxyInterface::~ProxyInterface() = default;
ProxyInterfaceImpl::AutoVariable::~AutoVariable() = default;

void RecordPendingError(const char *szText)
{
  delete t_oState.pPendingError;
  t_oState.pPendingError = new RuntimeException(szText);
}

bool HasPendingError()
{
  return t_oState.pPendingError != nullptr;
}

int32_t EngineCallDepth()
{
  return t_oState.nEngineCallDepth;
}

EngineCallScope::EngineCallScope()
{
  ++t_oState.nEngineCallDepth;
}

EngineCallScope::~EngineCallScope()
{
  if (!m_isOpen) return;
  if (--t_oState.nEngineCallDepth == 0 && t_oState.pPendingError) {
    delete t_oState.pPendingError;
    t_oState.pPendingError = nullptr;
  }
}

void EngineCallScope::Close()
{
  if (!m_isOpen) return;
  m_isOpen = false;
  ProxyInterface::Instance();
  if (--t_oState.nEngineCallDepth != 0 || !t_oState.pPendingError) return;
  const std::unique_ptr<RuntimeException> pRecorded(t_oState.pPendingError);
  t_oState.pPendingError = nullptr;
  RuntimeException(pRecorded->Message().c_str()).Raise();
}

ProxyInterfaceGuard::ProxyInterfaceGuard()
{
  ProxyInterfaceFactory::CreateProxyInterface();
}

ProxyInterfaceGuard::~ProxyInterfaceGuard()
{
  if (ProxyInterfaceImpl *p = t_oState.pInterface) {
    try {
      p->Release();
    } catch (...) {
      // The last reference of a main interface that others outlive stays: nothing to do here.
    }
  }
}

IProxyInterface *ProxyInterfaceGuard::InterfaceInstance()
{
  return t_oState.pInterface;
}

// --- Statics ---------------------------------------------------------------------------------------------

ProxyInterface *ProxyInterface::Instance()
{
  if (ProxyInterfaceImpl *p = t_oState.pInterface) return p;
  InvalidStateException("IProxyInterface has not yet been created.").Raise();
}

ProxyInterface *ProxyInterface::ThreadInstance()
{
  return t_oState.pInterface;
}

ProxyBLOBFactory *ProxyInterface::GetProxyBLOBFactory()
{
  return g_pBLOBFactory;
}

VolumeDataAccessInterface *ProxyInterface::GetVolumeDataAccessInterface()
{
  return g_pVolumeDataAccess;
}

DataStoreFormatter *ProxyInterface::GetDataStoreFormatter()
{
  return g_pDataStoreFormatter;
}

VolumeDataStorePrefetchInfo *ProxyInterface::GetVolumeDataStorePrefetchInfo()
{
  return g_pPrefetchInfo;
}

ProxyConnectionInterface *ProxyInterface::Connection()
{
  return static_cast<ProxyConnectionInterface *>(GetEngineInterface(kInterfaceProxyConnection));
}

IProxyInterface *ProxyInterfaceFactory::InterfaceInstance()
{
  return t_oState.pInterface;
}

IProxyInterface *ProxyInterfaceFactory::CreateProxyInterface()
{
  if (!t_oState.pInterface) {
    ProxyMutexLock oLock(InterfaceMutex());
    if (g_isEngineShutDown) InvalidOperationException(kRestartRefused).Raise();
    const bool isFirst = g_pMainInterface == nullptr;
    std::unique_ptr<ProxyInterfaceImpl> pNew(new ProxyInterfaceImpl);
    t_oState.pInterface = pNew.get();
    t_oState.nReferenceCount = 0;
    try {
      if (isFirst) {
        SetUseDebugEngine(false);
        Kavra2 *pLib = static_cast<Kavra2 *>(GetEngineInterface(kInterfaceKavraLib));
        pLib->Init(); // an initialisation error surfaces through GetLastError at the next guarded call
        g_pBLOBFactory = static_cast<ProxyBLOBFactory *>(GetEngineInterface(kInterfaceBLOBFactory));
        g_pVolumeDataAccess =
            static_cast<VolumeDataAccessInterface *>(GetEngineInterface(kInterfaceVolumeDataAccess));
        g_pDataStoreFormatter =
            static_cast<DataStoreFormatter *>(GetEngineInterface(kInterfaceDataStoreFormatter));
        g_pPrefetchInfo = static_cast<VolumeDataStorePrefetchInfo *>(
            GetEngineInterface(kInterfaceVolumeDataStorePrefetchInfo));
      }
      ProxyInterfaceImpl *p = pNew.get();
      p->m_pStringService = ProxyInterface::Connection()->GetStringAccessor();
      p->m_pObjectModel = static_cast<IObjectModel *>(GetEngineInterface(kInterfaceObjectModel));
      p->m_pKavraLib = static_cast<Kavra2 *>(GetEngineInterface(kInterfaceKavraLib));
      p->m_pObjectModel->AddObjectDestroyedCallback(&ProxyInterfaceImpl::OnEngineObjectDestroyed, nullptr);
      ProxyInterface::Connection()->AttachThread();
      if (!t_oState.pSink) new ProxyEventSinkImpl; // owned through the thread state until the release
      if (isFirst) {
        g_pMainInterface = p;
        InitializeProcessState(p);
      }
      // The thread state: identity maps and the anchor object.
      p->InitializeThreadState();
      ++g_nInstanceCount;
    } catch (...) {
      t_oState.pInterface = nullptr;
      if (isFirst) g_pMainInterface = nullptr;
      throw;
    }
    pNew.release();
  }
  t_oState.pInterface->AddReference();
  return t_oState.pInterface;
}

// --- The interface ---------------------------------------------------------------------------------------

ProxyInterfaceImpl::ProxyInterfaceImpl() = default;

ProxyInterfaceImpl::~ProxyInterfaceImpl() = default;

void ProxyInterfaceImpl::InitializeThreadState()
{
  AddThreadDisposingHandler(&ProxyInterfaceImpl::DisposeThreadState);
  ProxyObject::CreateIdentityMaps(this);
  IOzmObj *pAnchor = CreateEngineObjectWithParent("OzmObj", nullptr, 0);
  SetThreadPointer(g_nAnchorSlot, ProxyObject::StaticCreate(pAnchor));
}

void ProxyInterfaceImpl::DisposeThreadState(ProxyInterface *pInterface)
{
  ProxyInterfaceImpl *p = static_cast<ProxyInterfaceImpl *>(pInterface);
  if (ProxyObject *pAnchor = static_cast<ProxyObject *>(p->GetThreadPointer(g_nAnchorSlot))) {
    if (IOzmObj *pObj = pAnchor->GetOzmObj()) pObj->Delete();
    pAnchor->DetachEngineObject();
  }
  ProxyObject::DestroyAllThreadProxies();
  p->SetThreadPointer(g_nAnchorSlot, nullptr);
}

ProxyObject *ProxyInterfaceImpl::AnchorObject()
{
  return static_cast<ProxyObject *>(GetThreadPointer(g_nAnchorSlot));
}

void ProxyInterfaceImpl::AddReference()
{
  ++t_oState.nReferenceCount;
}

int ProxyInterfaceImpl::ReferenceCount()
{
  return t_oState.nReferenceCount;
}

int ProxyInterfaceImpl::InstanceCount()
{
  return g_nInstanceCount.load();
}

bool ProxyInterfaceImpl::IsMainThreadInterface()
{
  return this == g_pMainInterface;
}

int ProxyInterfaceImpl::Release()
{
  if (this != t_oState.pInterface)
    InvalidOperationException("Attempting to release ProxyInterface belonging to another thread.").Raise();
  // A refused last release left the count at 0: the next release shuts down without going below 0.
  if (t_oState.nReferenceCount > 0) --t_oState.nReferenceCount;
  if (t_oState.nReferenceCount > 0) return t_oState.nReferenceCount;
  const bool isMain = IsMainThreadInterface();
  {
    ProxyMutexLock oLock(InterfaceMutex());
    if (isMain && g_nInstanceCount.load() != 1)
      InvalidOperationException("Main thread ProxyInterface must be destroyed last.").Raise();
    m_pObjectModel->RemoveObjectDestroyedCallback(&ProxyInterfaceImpl::OnEngineObjectDestroyed, nullptr);
    delete t_oState.pSink;
    for (ProxyInterfaceDisposingHandler pfn : std::vector<ProxyInterfaceDisposingHandler>(m_lThreadDisposing))
      pfn(this);
    Connection()->DetachThread();
    if (isMain) {
      for (ProxyInterfaceDisposingHandler pfn :
           std::vector<ProxyInterfaceDisposingHandler>(m_lProcessDisposing))
        pfn(this);
    } else if (!m_lProcessDisposing.empty()) {
      InvalidStateException("No ProxyInterfaceDisposing handlers should be registered for auxiliary threads.")
          .Raise();
    }
    for (AutoVariable *pVariable : m_lAutoVariables)
      delete pVariable;
    m_lAutoVariables.clear();
    if (isMain) {
      g_pBLOBFactory = nullptr;
      g_pVolumeDataAccess = nullptr;
      g_pDataStoreFormatter = nullptr;
      g_pPrefetchInfo = nullptr;
      m_pKavraLib->DeInit();
      UnloadEngine();
      g_pMainInterface = nullptr;
      g_isEngineShutDown = true;
    }
    delete this;
    t_oState.pInterface = nullptr;
    --g_nInstanceCount;
  }
  if (isMain) {
    DestroyProxyMutex(&g_pInterfaceMutex);
    DestroyAllProxyMutexes();
    FreeAllThreadStaticSlots();
  }
  return 0;
}

// --- Slots -----------------------------------------------------------------------------------------------

ProxyInterfaceImpl::AutoVariable *ProxyInterfaceImpl::GetAutoVariable(int32_t &rSlotID)
{
  const int32_t nIndex = AssignSlotID(rSlotID, g_nAutoVariableSlots) - 1;
  if ((int32_t)m_lAutoVariables.size() <= nIndex)
    m_lAutoVariables.resize((size_t)g_nAutoVariableSlots, nullptr);
  return m_lAutoVariables[(size_t)nIndex];
}

void ProxyInterfaceImpl::SetAutoVariable(int32_t &rSlotID, AutoVariable *pVariable)
{
  AutoVariable *pOld = GetAutoVariable(rSlotID);
  if (!pVariable) return; // setting null is a read
  delete pOld;
  m_lAutoVariables[(size_t)rSlotID - 1] = pVariable;
}

void *ProxyInterfaceImpl::GetThreadPointer(int32_t &rSlotID)
{
  const int32_t nIndex = AssignSlotID(rSlotID, g_nPointerSlots) - 1;
  if ((int32_t)m_lThreadPointers.size() <= nIndex) m_lThreadPointers.resize((size_t)g_nPointerSlots, nullptr);
  return m_lThreadPointers[(size_t)nIndex];
}

void ProxyInterfaceImpl::SetThreadPointer(int32_t &rSlotID, void *pPointer)
{
  GetThreadPointer(rSlotID);
  m_lThreadPointers[(size_t)rSlotID - 1] = pPointer;
}

void ProxyInterfaceImpl::OnEngineObjectDestroyed(IOzmObj *pObj, void *)
{
  // The engine calls this inside an engine call of the owning thread: nothing may unwind into it.
  try {
    if (t_oState.nReferenceCount <= 0 || !t_oState.pInterface || !pObj) return;
    const int64_t nScopedID = pObj->GetScopedID();
    t_oState.pInterface->AddReference();
    ProxyObject::StaticOnEngineObjectDestroyed(nScopedID);
    --t_oState.nReferenceCount;
  } catch (...) {
    RecordPendingError(TextOfCurrentException().c_str());
  }
}

// --- Processing ------------------------------------------------------------------------------------------

void ProxyInterfaceImpl::Step(int32_t nFlag)
{
  if (m_isBusy) return;
  EngineCallScope oScope;
  m_isBusy = 1;
  try {
    EngineCallGuard([&] { Connection()->Process(nFlag); });
  } catch (...) {
    m_isBusy = 0;
    throw;
  }
  m_isBusy = 0;
  oScope.Close();
}

void ProxyInterfaceImpl::Process()
{
  Step(0);
}

void ProxyInterfaceImpl::ProcessFlagged()
{
  Step(1);
}

bool ProxyInterfaceImpl::WaitForCondition(Condition &rCondition)
{
  bool isCancelled = false;
  if (rCondition.Test()) return false;
  {
    EngineCallScope oScope;
    NotifyWaitStarted();
    oScope.Close();
  }
  while (!isCancelled && !rCondition.Test()) {
    EngineCallScope oScope;
    isCancelled = ProcessWaitStep();
    sched_yield();
    oScope.Close();
  }
  {
    EngineCallScope oScope;
    NotifyWaitFinished(isCancelled);
    oScope.Close();
  }
  return isCancelled;
}

void ProxyInterfaceImpl::NotifyWaitStarted()
{
  Connection()->RunSinkHandlerList2();
}

bool ProxyInterfaceImpl::ProcessWaitStep()
{
  return EngineCallGuard([] { return Connection()->ProcessCheckFatal(); });
}

void ProxyInterfaceImpl::NotifyWaitFinished(bool isCancelled)
{
  Connection()->RunSinkHandlerList3(isCancelled ? 1 : 0);
}

// A handler that throws ends its pass; the error is raised when the thread's outermost engine call ends.
template <typename T, typename F> static void RunCopy(const std::vector<T *> &rList, F &&fInvoke)
{
  const std::vector<T *> lCopy(rList);
  try {
    for (T *p : lCopy)
      fInvoke(p);
  } catch (...) {
    RecordPendingError(TextOfCurrentException().c_str());
  }
}

void ProxyInterfaceImpl::RunProcessedHandlers()
{
  RunCopy(m_lProcessed, [](ProxyInterfaceHandler *p) { p->Invoke(); });
}

void ProxyInterfaceImpl::RunWaitStartedHandlers()
{
  RunCopy(m_lWaitStarted, [](ProxyInterfaceHandler *p) { p->Invoke(); });
}

void ProxyInterfaceImpl::RunWaitFinishedHandlers()
{
  RunCopy(m_lWaitFinished, [](ProxyInterfaceHandler *p) { p->Invoke(); });
}

bool ProxyInterfaceImpl::QueryWaitCancelHandlers()
{
  bool isCancel = false;
  RunCopy(m_lWaitCancel, [&](WaitCancelHandler *p) { p->Invoke(isCancel); });
  return isCancel;
}

void ProxyInterfaceImpl::AddProcessedHandler(ProxyInterfaceHandler *p)
{
  AddHandler(m_lProcessed, p);
}
void ProxyInterfaceImpl::RemoveProcessedHandler(ProxyInterfaceHandler *p)
{
  RemoveHandler(m_lProcessed, p);
}
void ProxyInterfaceImpl::AddWaitStartedHandler(ProxyInterfaceHandler *p)
{
  AddHandler(m_lWaitStarted, p);
}
void ProxyInterfaceImpl::RemoveWaitStartedHandler(ProxyInterfaceHandler *p)
{
  RemoveHandler(m_lWaitStarted, p);
}
void ProxyInterfaceImpl::AddWaitFinishedHandler(ProxyInterfaceHandler *p)
{
  AddHandler(m_lWaitFinished, p);
}
void ProxyInterfaceImpl::RemoveWaitFinishedHandler(ProxyInterfaceHandler *p)
{
  RemoveHandler(m_lWaitFinished, p);
}
void ProxyInterfaceImpl::AddWaitCancelHandler(WaitCancelHandler *p)
{
  AddHandler(m_lWaitCancel, p);
}
void ProxyInterfaceImpl::RemoveWaitCancelHandler(WaitCancelHandler *p)
{
  RemoveHandler(m_lWaitCancel, p);
}
void ProxyInterfaceImpl::AddProxyCreatedHandler(ProxyObjectHandler *p)
{
  AddHandler(m_lProxyCreated, p);
}
void ProxyInterfaceImpl::RemoveProxyCreatedHandler(ProxyObjectHandler *p)
{
  RemoveHandler(m_lProxyCreated, p);
}
void ProxyInterfaceImpl::AddProxyDisposingHandler(ProxyObjectHandler *p)
{
  AddHandler(m_lProxyDisposing, p);
}
void ProxyInterfaceImpl::RemoveProxyDisposingHandler(ProxyObjectHandler *p)
{
  RemoveHandler(m_lProxyDisposing, p);
}

void ProxyInterfaceImpl::NotifyProxyCreated(ProxyObject *pProxy)
{
  const std::vector<ProxyObjectHandler *> lCopy(m_lProxyCreated);
  for (ProxyObjectHandler *p : lCopy)
    p->Invoke(pProxy);
}

void ProxyInterfaceImpl::NotifyProxyDisposing(ProxyObject *pProxy)
{
  const std::vector<ProxyObjectHandler *> lCopy(m_lProxyDisposing);
  for (ProxyObjectHandler *p : lCopy)
    p->Invoke(pProxy);
}

// --- Events ----------------------------------------------------------------------------------------------

void ProxyInterfaceImpl::TriggerEvent(const FullObjectHandle &rTarget, ProxyObject *pEventContext)
{
  if (!pEventContext) ArgumentNullException("eventContext").Raise();
  EventContext::SetOriginalTarget(pEventContext, rTarget);
  EventContext::SetCurrentTarget(pEventContext, rTarget);
  PostEvent(pEventContext->ScopedID());
}

void ProxyInterfaceImpl::PostEvent(int64_t nEventContextHandle)
{
  EngineCallScope oScope;
  EngineCallGuard([&] { Connection()->PostEvent(nEventContextHandle); });
  oScope.Close();
}

int64_t ProxyInterfaceImpl::Subscribe(const char *szEventType, int64_t nHandle, EventDelegate *pDelegate,
                                      bool isOwnsDelegate)
{
  const int64_t nID = nHandle == -1 ? -1 : SubscribeEngineEvent(szEventType, nHandle, pDelegate);
  if (nID == -1) {
    if (pDelegate) pDelegate->Delete();
    return -1;
  }
  m_oSubscriptions[nID] = EngineSubscription{nID, nHandle, pDelegate, isOwnsDelegate};
  return nID;
}

void ProxyInterfaceImpl::Unsubscribe(int64_t nSubscriptionID)
{
  if (nSubscriptionID == -1) return;
  auto it = m_oSubscriptions.find(nSubscriptionID);
  if (it == m_oSubscriptions.end()) ArgumentException("Unknown subscription ID", "subscriptionID").Raise();
  const EngineSubscription oRecord = it->second;
  m_oSubscriptions.erase(it);
  DeleteEngineSubscription(nSubscriptionID);
  if (oRecord.isOwnsDelegate && oRecord.pDelegate) oRecord.pDelegate->Delete();
}

int64_t ProxyInterfaceImpl::SubscribeEngineEvent(const char *szEventType, int64_t nHandle, EventDelegate *)
{
  int64_t nID = -1;
  EngineCallGuard([&] { Connection()->SubscribeEvent(szEventType, nullptr, nHandle, nullptr, &nID, 0); });
  return nID;
}

int64_t ProxyInterfaceImpl::SubscribeEngineEventByName(const char *szEventType, const char *szObjectName)
{
  int64_t nID = -1;
  EngineCallGuard([&] { Connection()->SubscribeEvent(szEventType, szObjectName, -1, nullptr, &nID, 0); });
  return nID;
}

void ProxyInterfaceImpl::DeleteEngineSubscription(int64_t nSubscriptionID)
{
  EngineCallGuard([&] { Connection()->DeleteObject(nSubscriptionID); });
}

void ProxyInterfaceImpl::DispatchEngineEvent(int64_t nContextHandle, int64_t nSubscriptionID)
{
  auto it = m_oSubscriptions.find(nSubscriptionID);
  if (it == m_oSubscriptions.end()) return;
  EventDelegate *pDelegate = it->second.pDelegate;
  // A context proxy made for the delivery lives only for it; the engine keeps its object. A proxy the
  // client holds already (a context it triggered) stays the client's.
  const bool isHeld = ProxyObject::StaticFindRegistered(nContextHandle) != nullptr;
  ProxyObject *pContext = ProxyObject::StaticFind(nContextHandle);
  if (!pContext) return;
  struct Drop_s
  {
    ProxyObject *p;
    bool isHeld;
    ~Drop_s()
    {
      if (!isHeld && ProxyObject::StaticIsRegistered(p)) {
        p->DetachEngineObject();
        delete p;
      }
    }
  } oDrop{pContext, isHeld};
  try {
    if (pDelegate) pDelegate->Invoke(pContext, nSubscriptionID);
  } catch (...) {
    const std::string sText = TextOfCurrentException();
    if (pContext->IsValid()) EventContext::SetCausedProxyLibError(pContext, true);
    RecordPendingError(sText.c_str());
  }
}

// --- Engine operations -----------------------------------------------------------------------------------

void ProxyInterfaceImpl::BeginUpdate()
{
  EngineCallGuard([&] { m_pObjectModel->BeginUpdate(); });
}

void ProxyInterfaceImpl::EndUpdate()
{
  EngineCallScope oScope;
  EngineCallGuard([&] { m_pObjectModel->EndUpdate(); });
  oScope.Close();
}

const IObjectTypeDescriptor *ProxyInterfaceImpl::FindEngineType(const char *szTypeName)
{
  if (!szTypeName) ArgumentNullException("ozm_object_type").Raise();
  return EngineCallGuard([&] { return m_pObjectModel->FindObjectTypeDescriptor(szTypeName); });
}

IOzmObj *ProxyInterfaceImpl::CreateEngineObject(const char *szTypeName, IOzmObjList *pChildList,
                                                int32_t nFlags)
{
  const IObjectTypeDescriptor *pType = FindEngineType(szTypeName);
  if (!pType)
    ArgumentException((std::string("Unknown OzmObjType: ") + szTypeName).c_str(), "ozm_object_type").Raise();
  EngineCallScope oScope;
  IOzmObj *pObj =
      EngineCallGuard([&] { return m_pObjectModel->CreateObject(pType, pChildList, -1, nFlags); });
  oScope.Close();
  return pObj;
}

IOzmObj *ProxyInterfaceImpl::CreateEngineObjectWithParent(const char *szTypeName, IOzmObj *pParent,
                                                          int32_t nFlags)
{
  const IObjectTypeDescriptor *pType = FindEngineType(szTypeName);
  if (!pType)
    ArgumentException((std::string("Unknown OzmObjType: ") + szTypeName).c_str(), "ozm_object_type").Raise();
  EngineCallScope oScope;
  IOzmObj *pObj =
      EngineCallGuard([&] { return m_pObjectModel->CreateChildObject(pType, pParent, -1, nFlags); });
  oScope.Close();
  return pObj;
}

IOzmObj *ProxyInterfaceImpl::GetEngineObject(int64_t nHandle)
{
  return EngineCallGuard([&] { return m_pObjectModel->GetObjectByID(nHandle); });
}

void ProxyInterfaceImpl::CheckSubObjWrite(IOzmObj *pObj, const IPropertyDescriptor *pSubObj, int32_t)
{
  if (!pObj || !pSubObj) return;
  IOzmObj *pResult = EngineCallGuard([&] { return m_pObjectModel->CheckSubObjWrite(pObj, pSubObj); });
  ProxyException::RaiseExceptionFromEngineResult(pResult);
}

void ProxyInterfaceImpl::NotifySubObjChanged(IOzmObj *pObj, const IPropertyDescriptor *pSubObj)
{
  if (!pObj || !pSubObj) return;
  EngineCallScope oScope;
  IOzmObj *pResult =
      EngineCallGuard([&] { return m_pObjectModel->NotifySubObjChanged(pObj, pSubObj, false); });
  ProxyException::RaiseExceptionFromEngineResult(pResult);
  oScope.Close();
}

void ProxyInterfaceImpl::FinishSubObjWrite(IOzmObj *pObj, const IPropertyDescriptor *pSubObj)
{
  if (!pObj || !pSubObj) return;
  IOzmObj *pResult =
      EngineCallGuard([&] { return m_pObjectModel->NotifySubObjChanged(pObj, pSubObj, true); });
  if (!pResult) return;
  ProxyObject *pContext = ProxyObject::StaticFindOrCreate(pResult);
  const std::string sCause = ExceptionEventContext::Cause(pContext);
  pContext->DetachEngineObject();
  delete pContext;
  pResult->Release();
  ArgumentException(sCause.c_str()).Raise();
}

int64_t ProxyInterfaceImpl::PostObjects(const int64_t &rHandle, const PostTarget &rTarget)
{
  ProxyObject *pProxy = ProxyObject::StaticFindRegistered(rHandle);
  if (!pProxy || !pProxy->GetOzmObj()) ArgumentException("Invalid object", "handle").Raise();
  ProxyException::RaiseExceptionFromEngineResult(pProxy->GetOzmObj()->ValidatePost(true));
  ProxyObject::PreparePost(pProxy, true);
  EngineCallScope oScope;
  IOzmObj *pResult = EngineCallGuard([&] {
    return m_pObjectModel->PostObjects(rHandle, rTarget.nWord0, rTarget.nWord1, rTarget.nWord2, false);
  });
  oScope.Close();
  return ProxyObject::TakePostObjectsID(pResult);
}

int64_t ProxyInterfaceImpl::PostObjectsToManager(const int64_t &rHandle, const PostTarget &rTarget)
{
  ProxyObject *pProxy = ProxyObject::StaticFindRegistered(rHandle);
  if (!pProxy || !pProxy->GetOzmObj()) ArgumentException("Invalid object", "handle").Raise();
  ProxyException::RaiseExceptionFromEngineResult(pProxy->GetOzmObj()->ValidatePost(false));
  ProxyObject::PreparePost(pProxy, false);
  EngineCallScope oScope;
  IOzmObj *pResult = EngineCallGuard(
      [&] { return m_pObjectModel->PostObjects(rHandle, rTarget.nWord0, rTarget.nWord1, 0, true); });
  oScope.Close();
  return ProxyObject::TakePostObjectsID(pResult);
}

ProxyMutexHolder *PostedIdMutex()
{
  return &g_pPostedIdMutex;
}

ProxyMutexHolder *PostedSupplementalsMutex()
{
  return &g_pPostedSupplementalsMutex;
}

} // namespace Ozm::ProxyLib
