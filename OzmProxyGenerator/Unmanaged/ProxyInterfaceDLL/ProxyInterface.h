#pragma once
// The per-thread connection between a client thread and the engine. Each thread that uses the proxy API
// owns one reference-counted interface; the first one in the process loads and initialises the engine and
// is the main interface, released last: its release shuts the engine down and unloads it. Every proxy
// operation reaches the engine through the calling thread's interface (ProxyInterface::Instance).

#include "ProxyException.h"
#include "ProxyThreading.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Ozm::KavraLib {
class IOzmObj;
class IOzmObjList;
class IOzmString;
class IObjectModel;
class IObjectTypeDescriptor;
class IPropertyDescriptor;
class Kavra2;
class ProxyBLOBFactory;
class ProxyConnectionInterface;
class VolumeDataAccessInterface;
class DataStoreFormatter;
class VolumeDataStorePrefetchInfo;
} // namespace Ozm::KavraLib

namespace Ozm::ProxyLib {

class ProxyObject;
class EventDelegate;
struct FullObjectHandle;
class ProxyInterface;
class ProxyInterfaceImpl;

// Client handlers of the interface's six lists; the lists do not own them.
class OZM_PROXY_EXPORT ProxyInterfaceHandler
{
public:
  virtual ~ProxyInterfaceHandler();
  virtual void Invoke() = 0;
};

class OZM_PROXY_EXPORT WaitCancelHandler
{
public:
  virtual ~WaitCancelHandler();
  virtual void Invoke(bool &isCancel) = 0;
};

class OZM_PROXY_EXPORT ProxyObjectHandler
{
public:
  virtual ~ProxyObjectHandler();
  virtual void Invoke(ProxyObject *pProxy) = 0;
};

typedef void (*ProxyInterfaceDisposingHandler)(ProxyInterface *pInterface);

class OZM_PROXY_EXPORT IProxyInterface
{
public:
  // A caller-defined test that WaitForCondition polls while it pumps the engine.
  class OZM_PROXY_EXPORT Condition
  {
  public:
    virtual ~Condition();
    virtual bool Test() = 0;
  };

  virtual ~IProxyInterface();
  virtual void Process() = 0;
  virtual void ProcessFlagged() = 0;
  virtual bool WaitForCondition(Condition &rCondition) = 0; // true when cancelled
  virtual void AddReference() = 0;
  virtual int ReferenceCount() = 0;
  virtual int InstanceCount() = 0;
  virtual int Release() = 0;
  virtual void TriggerEvent(const FullObjectHandle &rTarget, ProxyObject *pEventContext) = 0;
  virtual void NotifyWaitStarted() = 0;
  virtual bool ProcessWaitStep() = 0;
  virtual void NotifyWaitFinished(bool isCancelled) = 0;
  virtual void AddProcessedHandler(ProxyInterfaceHandler *pDelegate) = 0;
  virtual void RemoveProcessedHandler(ProxyInterfaceHandler *pDelegate) = 0;
  virtual void AddWaitStartedHandler(ProxyInterfaceHandler *pDelegate) = 0;
  virtual void RemoveWaitStartedHandler(ProxyInterfaceHandler *pDelegate) = 0;
  virtual void AddWaitFinishedHandler(ProxyInterfaceHandler *pDelegate) = 0;
  virtual void RemoveWaitFinishedHandler(ProxyInterfaceHandler *pDelegate) = 0;
  virtual void AddWaitCancelHandler(WaitCancelHandler *pDelegate) = 0;
  virtual void RemoveWaitCancelHandler(WaitCancelHandler *pDelegate) = 0;
  virtual void AddProxyCreatedHandler(ProxyObjectHandler *pDelegate) = 0;
  virtual void RemoveProxyCreatedHandler(ProxyObjectHandler *pDelegate) = 0;
  virtual void AddProxyDisposingHandler(ProxyObjectHandler *pDelegate) = 0;
  virtual void RemoveProxyDisposingHandler(ProxyObjectHandler *pDelegate) = 0;
  // The delegate goes to the interface when isOwnsDelegate; a refused subscription deletes it always.
  virtual int64_t Subscribe(const char *szEventType, int64_t nHandle, EventDelegate *pDelegate,
                            bool isOwnsDelegate) = 0;
  virtual void Unsubscribe(int64_t nSubscriptionID) = 0;
};

// The target record of a post: (thread, object, member) for an object, (thread, object) for a manager.
struct PostTarget
{
  int64_t nWord0 = -1;
  int64_t nWord1 = -1;
  int64_t nWord2 = -1;
};

class OZM_PROXY_EXPORT ProxyInterface : public IProxyInterface
{
public:
  ~ProxyInterface() override;
  virtual void PostEvent(int64_t nEventContextHandle) = 0;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual bool IsMainThreadInterface() = 0;
  virtual void NotifyProxyCreated(ProxyObject *pProxy) = 0;
  virtual void NotifyProxyDisposing(ProxyObject *pProxy) = 0;
  virtual int64_t PostObjects(const int64_t &rHandle, const PostTarget &rTarget) = 0;
  virtual int64_t PostObjectsToManager(const int64_t &rHandle, const PostTarget &rTarget) = 0;
  virtual void CheckSubObjWrite(Ozm::KavraLib::IOzmObj *pObj,
                                const Ozm::KavraLib::IPropertyDescriptor *pSubObj, int32_t nArgument) = 0;
  virtual void NotifySubObjChanged(Ozm::KavraLib::IOzmObj *pObj,
                                   const Ozm::KavraLib::IPropertyDescriptor *pSubObj) = 0;
  virtual void FinishSubObjWrite(Ozm::KavraLib::IOzmObj *pObj,
                                 const Ozm::KavraLib::IPropertyDescriptor *pSubObj) = 0;
  virtual Ozm::KavraLib::Kavra2 *GetKavraLibInterface() = 0;
  virtual Ozm::KavraLib::IOzmObj *
  CreateEngineObject(const char *szTypeName, Ozm::KavraLib::IOzmObjList *pChildList, int32_t nFlags) = 0;
  virtual Ozm::KavraLib::IOzmObj *
  CreateEngineObjectWithParent(const char *szTypeName, Ozm::KavraLib::IOzmObj *pParent, int32_t nFlags) = 0;
  virtual Ozm::KavraLib::IOzmObj *GetEngineObject(int64_t nHandle) = 0;
  virtual const Ozm::KavraLib::IObjectTypeDescriptor *FindEngineType(const char *szTypeName) = 0;
  virtual Ozm::KavraLib::IObjectModel *GetObjectModel() = 0;
  virtual Ozm::KavraLib::IOzmString *GetStringService() = 0;

  // The calling thread's interface; raises InvalidStateException when it has none.
  static ProxyInterface *Instance();
  static ProxyInterface *ThreadInstance(); // or null
  static Ozm::KavraLib::ProxyBLOBFactory *GetProxyBLOBFactory();
  static Ozm::KavraLib::VolumeDataAccessInterface *GetVolumeDataAccessInterface();
  static Ozm::KavraLib::DataStoreFormatter *GetDataStoreFormatter();
  static Ozm::KavraLib::VolumeDataStorePrefetchInfo *GetVolumeDataStorePrefetchInfo();
  // The calling thread's engine connection, asked anew: the engine answers the thread's own object.
  static Ozm::KavraLib::ProxyConnectionInterface *Connection();

  void AddProcessDisposingHandler(ProxyInterfaceDisposingHandler pfn) { m_lProcessDisposing.push_back(pfn); }
  void AddThreadDisposingHandler(ProxyInterfaceDisposingHandler pfn) { m_lThreadDisposing.push_back(pfn); }

protected:
  std::vector<ProxyInterfaceDisposingHandler> m_lProcessDisposing;
  std::vector<ProxyInterfaceDisposingHandler> m_lThreadDisposing;
};

// A subscription made through the interface.
struct EngineSubscription
{
  int64_t nSubscriptionID = -1;
  int64_t nHandle = -1;
  EventDelegate *pDelegate = nullptr;
  bool isOwnsDelegate = false;
};

class OZM_PROXY_EXPORT ProxyInterfaceImpl final : public ProxyInterface
{
public:
  // A value owned by an interface slot, deleted with the interface.
  class OZM_PROXY_EXPORT AutoVariable
  {
  public:
    virtual ~AutoVariable();
  };
  template <typename T> class AutoVariableWrapper final : public AutoVariable
  {
  public:
    T oValue;
  };

  ProxyInterfaceImpl();
  ~ProxyInterfaceImpl() override;

  void Process() override;
  void ProcessFlagged() override;
  bool WaitForCondition(Condition &rCondition) override;
  void AddReference() override;
  int ReferenceCount() override;
  int InstanceCount() override;
  int Release() override;
  void TriggerEvent(const FullObjectHandle &rTarget, ProxyObject *pEventContext) override;
  void NotifyWaitStarted() override;
  bool ProcessWaitStep() override;
  void NotifyWaitFinished(bool isCancelled) override;
  void AddProcessedHandler(ProxyInterfaceHandler *pDelegate) override;
  void RemoveProcessedHandler(ProxyInterfaceHandler *pDelegate) override;
  void AddWaitStartedHandler(ProxyInterfaceHandler *pDelegate) override;
  void RemoveWaitStartedHandler(ProxyInterfaceHandler *pDelegate) override;
  void AddWaitFinishedHandler(ProxyInterfaceHandler *pDelegate) override;
  void RemoveWaitFinishedHandler(ProxyInterfaceHandler *pDelegate) override;
  void AddWaitCancelHandler(WaitCancelHandler *pDelegate) override;
  void RemoveWaitCancelHandler(WaitCancelHandler *pDelegate) override;
  void AddProxyCreatedHandler(ProxyObjectHandler *pDelegate) override;
  void RemoveProxyCreatedHandler(ProxyObjectHandler *pDelegate) override;
  void AddProxyDisposingHandler(ProxyObjectHandler *pDelegate) override;
  void RemoveProxyDisposingHandler(ProxyObjectHandler *pDelegate) override;
  int64_t Subscribe(const char *szEventType, int64_t nHandle, EventDelegate *pDelegate,
                    bool isOwnsDelegate) override;
  void Unsubscribe(int64_t nSubscriptionID) override;

  void PostEvent(int64_t nEventContextHandle) override;
  void BeginUpdate() override;
  void EndUpdate() override;
  bool IsMainThreadInterface() override;
  void NotifyProxyCreated(ProxyObject *pProxy) override;
  void NotifyProxyDisposing(ProxyObject *pProxy) override;
  int64_t PostObjects(const int64_t &rHandle, const PostTarget &rTarget) override;
  int64_t PostObjectsToManager(const int64_t &rHandle, const PostTarget &rTarget) override;
  void CheckSubObjWrite(Ozm::KavraLib::IOzmObj *pObj, const Ozm::KavraLib::IPropertyDescriptor *pSubObj,
                        int32_t nArgument) override;
  void NotifySubObjChanged(Ozm::KavraLib::IOzmObj *pObj,
                           const Ozm::KavraLib::IPropertyDescriptor *pSubObj) override;
  void FinishSubObjWrite(Ozm::KavraLib::IOzmObj *pObj,
                         const Ozm::KavraLib::IPropertyDescriptor *pSubObj) override;
  Ozm::KavraLib::Kavra2 *GetKavraLibInterface() override { return m_pKavraLib; }
  Ozm::KavraLib::IOzmObj *CreateEngineObject(const char *szTypeName, Ozm::KavraLib::IOzmObjList *pChildList,
                                             int32_t nFlags) override;
  Ozm::KavraLib::IOzmObj *CreateEngineObjectWithParent(const char *szTypeName,
                                                       Ozm::KavraLib::IOzmObj *pParent,
                                                       int32_t nFlags) override;
  Ozm::KavraLib::IOzmObj *GetEngineObject(int64_t nHandle) override;
  const Ozm::KavraLib::IObjectTypeDescriptor *FindEngineType(const char *szTypeName) override;
  Ozm::KavraLib::IObjectModel *GetObjectModel() override { return m_pObjectModel; }
  Ozm::KavraLib::IOzmString *GetStringService() override { return m_pStringService; }

  virtual int64_t SubscribeEngineEventByName(const char *szEventType, const char *szObjectName);
  virtual int64_t SubscribeEngineEvent(const char *szEventType, int64_t nHandle, EventDelegate *pDelegate);
  virtual void DeleteEngineSubscription(int64_t nSubscriptionID);

  // Per-interface slots; a slot kind's static ID starts at 0 and is assigned on first use.
  AutoVariable *GetAutoVariable(int32_t &rSlotID);
  void SetAutoVariable(int32_t &rSlotID, AutoVariable *pVariable);
  void *GetThreadPointer(int32_t &rSlotID);
  void SetThreadPointer(int32_t &rSlotID, void *pPointer);

  // Engine callbacks through the thread's sink. None lets an exception out.
  void DispatchEngineEvent(int64_t nContextHandle, int64_t nSubscriptionID);
  void RunProcessedHandlers();
  void RunWaitStartedHandlers();
  void RunWaitFinishedHandlers();
  bool QueryWaitCancelHandlers();

  int32_t SubscriptionCount() const { return (int32_t)m_oSubscriptions.size(); }

  // The thread's identity maps and anchor object; disposed of by the thread disposing handler.
  void InitializeThreadState();
  static void DisposeThreadState(ProxyInterface *pInterface);
  ProxyObject *AnchorObject();

  static void OnEngineObjectDestroyed(Ozm::KavraLib::IOzmObj *pObj, void *pUserData);

private:
  friend class ProxyInterfaceFactory;
  friend class ProxyEventSinkImpl;
  void Step(int32_t nFlag);
  void Shutdown();

  std::vector<ProxyInterfaceHandler *> m_lProcessed, m_lWaitStarted, m_lWaitFinished;
  std::vector<WaitCancelHandler *> m_lWaitCancel;
  std::vector<ProxyObjectHandler *> m_lProxyCreated, m_lProxyDisposing;
  std::map<int64_t, EngineSubscription> m_oSubscriptions;
  int32_t m_isBusy = 0;
  Ozm::KavraLib::IOzmString *m_pStringService = nullptr;
  Ozm::KavraLib::IObjectModel *m_pObjectModel = nullptr;
  Ozm::KavraLib::Kavra2 *m_pKavraLib = nullptr;
  std::vector<AutoVariable *> m_lAutoVariables;
  std::vector<void *> m_lThreadPointers;
};

class OZM_PROXY_EXPORT ProxyInterfaceFactory
{
public:
  // The calling thread's interface, made when it has none, with one more reference.
  static IProxyInterface *CreateProxyInterface();
  static IProxyInterface *InterfaceInstance();
};

// Keeps the calling thread's interface alive (and makes it) for one scope.
class OZM_PROXY_EXPORT ProxyInterfaceGuard
{
public:
  ProxyInterfaceGuard();
  ~ProxyInterfaceGuard();
  ProxyInterfaceGuard(const ProxyInterfaceGuard &) = delete;
  ProxyInterfaceGuard &operator=(const ProxyInterfaceGuard &) = delete;
  static IProxyInterface *InterfaceInstance();
};

// Nesting of the thread's engine calls. Close() of the outermost scope raises the error a callback
// recorded meanwhile; a scope left by an exception drops that error (the exception in flight wins).
class OZM_PROXY_EXPORT EngineCallScope
{
public:
  EngineCallScope();
  ~EngineCallScope();
  EngineCallScope(const EngineCallScope &) = delete;
  EngineCallScope &operator=(const EngineCallScope &) = delete;
  void Close();

private:
  bool m_isOpen = true;
};

// Records the text of a failed callback as the thread's pending error (a new one replaces an older one).
OZM_PROXY_EXPORT void RecordPendingError(const char *szText);
OZM_PROXY_EXPORT bool HasPendingError();
OZM_PROXY_EXPORT int32_t EngineCallDepth();

// The guard around every engine call: proxy and standard exceptions go to their handlers; anything else
// raises the engine's last error when there is one, then is rethrown (mode Throw) or reported.
template <typename F> auto EngineCallGuard(F &&f) -> decltype(f())
{
  try {
    return f();
  } catch (ProxyException &e) {
    ProxyException::HandleUnknownException(e);
  } catch (std::exception &e) {
    ProxyException::HandleUnknownException(e);
  } catch (...) {
    ProxyException::TryRaiseExceptionFromLastKavraError();
    if (ProxyException::ExceptionMode() == ProxyException::Throw) throw;
    RuntimeException("unknown exception").Raise();
  }
}

// The process-wide mutexes of posted IDs and posted supplementals.
ProxyMutexHolder *PostedIdMutex();
ProxyMutexHolder *PostedSupplementalsMutex();

// The text the restart refusal carries.
constexpr const char *kRestartRefused =
    "The engine has been shut down in this process and cannot be started again.";

} // namespace Ozm::ProxyLib
