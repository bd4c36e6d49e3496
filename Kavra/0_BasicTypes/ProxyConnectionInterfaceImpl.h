#pragma once
// The engine's "ProxyConnectionInterface": one object per client thread, made on first use and deleted
// when the thread ends. Its only state is the table of the client's event sinks: a removed sink leaves a
// null entry, a new sink takes the first null entry, and every walk goes in index order.
//
// Subscriptions are proxy event objects whose delegate hands what reaches the thread to DeliverEvent.
// Nothing here is locked: each thread uses only its own object. The worker-failure flag read by the checking
// step is the thread layer's atomic one.

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"
#include "5_ProxyInterface/OzmProxyConnectionInterfaces.h"

class OzmEC_c;
class OzmObj_c;

namespace Ozm::KavraLib {

class ProxyConnectionInterfaceImpl_c final : public ProxyConnectionInterface
{
public:
  ProxyConnectionInterfaceImpl_c() = default;
  ProxyConnectionInterfaceImpl_c(const ProxyConnectionInterfaceImpl_c &) = delete;
  ProxyConnectionInterfaceImpl_c &operator=(const ProxyConnectionInterfaceImpl_c &) = delete;

  static ProxyConnectionInterfaceImpl_c *GetThreadInstance();

  void ExecuteCommand(ProxyConnectionString *pCommand, ProxyConnectionString *pResult,
                      ProxyConnectionString *pError) override;
  void SubscribeEventW(const char16_t *wszEventName, const char16_t *wszTypeName, int64_t nSubscriber,
                       IOzmObj *pObj, int64_t *pnID, int32_t nFlags) override;
  void SubscribeEvent(const char *szEventName, const char *szTypeName, int64_t nSubscriber, IOzmObj *pObj,
                      int64_t *pnID, int32_t nFlags) override;
  void SubscribeEventS(ProxyConnectionString *pEventName, ProxyConnectionString *pTypeName,
                       int64_t nSubscriber, IOzmObj *pObj, int64_t *pnID, int32_t nFlags) override;
  void DeleteObject(int64_t nObjectID) override;
  int32_t PostEvent(int64_t nEventContextID) override;
  void AddEventSink(ProxyEventSink *pSink) override;
  int32_t RemoveEventSink(ProxyEventSink *pSink) override;
  int32_t Process(int32_t nFlag) override;
  void RunSinkHandlerList2() override;
  bool ProcessCheckFatal() override;
  void RunSinkHandlerList3(int32_t nFlag) override;
  IOzmString *GetStringAccessor() override;
  bool IsShuttingDown() override;
  void AttachThread() override;
  void DetachThread() override;
  bool IsAnySinkBusy() override;

  // The delegate of the proxy event objects this interface subscribed: hands the event to the sinks in
  // table order, while the proxy event object exists, until one marks the context handled.
  void DeliverEvent(OzmEC_c *pContext, int64_t nProxyEventObjID);

  int32_t GetSinkCount() const { return m_lpSinks.GetCount(); }
  ProxyEventSink *GetSink(int32_t nIndex) const { return m_lpSinks[nIndex]; }

  // Engine-side operations on the calling thread's instance.
  static bool ProcessCheckFatalNested();
  static bool IsProcessCheckNested();
  static void RunThreadSinkHandlerList2();
  static void RunThreadSinkHandlerList3(int32_t nFlag);
  static void NotifyLastError();

private:
  void Step(int32_t nFlag, bool isRunSinks);

  OzmGrowingList_tc<ProxyEventSink *> m_lpSinks{"ProxyConnectionInterfaceImpl_c sinks"};
};

} // namespace Ozm::KavraLib

// What the interface needs of subsystems built elsewhere. Installed by the engine start
// (KavraModule_InstallHooks): the object model's posting as text and the string kind's accessor; a missing
// entry is fatal.
struct ProxyConnectionInterfaceHooks_s
{
  // Posts an event context to its target thread; the context stays with the caller.
  void (*pfnPostEventToThread)(OzmEC_c *pContext) = nullptr;
  // The process-wide string accessor of the string value kind.
  Ozm::KavraLib::IOzmString *(*pfnGetStringAccessor)() = nullptr;
};
void ProxyConnectionInterface_SetHooks(const ProxyConnectionInterfaceHooks_s &rHooks);
