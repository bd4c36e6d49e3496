#include "0_BasicTypes/ProxyConnectionInterfaceImpl.h"

#include <atomic>
#include <cstring>
#include <memory>

#include "0_BasicTypes/KavraHooks.h"
#include "0_BasicTypes/KavraLib.h"
#include "0_BasicTypes/OzmCommand.h"
#include "0_BasicTypes/OzmComponentInterfaces.h"
#include "0_BasicTypes/OzmObjectModelInterface.h"
#include "0_BasicTypes/OzmProxyThread.h"
#include "0_BasicTypes/OzmRootObj.h"
#include "0_BasicTypes/OzmWorkspace.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "2_OzmVFS/OzmVFSMainThread.h"
#include "2_OzmVFS/OzmVFSMessageThread.h"
#include "2_OzmVFS/OzmVFSThread.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjThreadInbox.h"
#include "4_ObjectModel/OzmProxyEventObj.h"
#include "5_ProxyInterface/OzmFatalException.h"

#define OZM_SOURCE "0_BasicTypes\\ProxyConnectionInterfaceImpl"

using namespace Ozm::KavraLib;

namespace {

ProxyConnectionInterfaceHooks_s g_oHooks;
std::atomic<int32_t> g_nProcessCheckNesting{0};

// The thread's object, deleted with the thread.
thread_local std::unique_ptr<ProxyConnectionInterfaceImpl_c> t_pInstance;

// The engine's main message thread; before one exists every thread counts as the main thread.
bool IsMainThread()
{
  const OzmVFSMainThread_c *pMain = OzmVFSMainThread_c::Get();
  return !pMain || pMain->IsCurrentThread();
}

const char *TextOf(ProxyConnectionString *pText)
{
  return pText ? pText->GetContents() : "";
}

// The 8-bit form of a 16-bit name: the low byte of every unit; null gives "".
void Narrow(const char16_t *wsz, OzmString_c *pOut)
{
  pOut->Clear();
  if (!wsz) return;
  size_t n = 0;
  while (wsz[n])
    ++n;
  if (!n) return;
  char *sz = pOut->Reserve((int)n);
  for (size_t i = 0; i < n; ++i)
    sz[i] = (char)(wsz[i] & 0xFF);
  pOut->SetSize((int64_t)n);
  pOut->UnlockBuffer();
}

// The delegate of the proxy event objects an interface made. Events reach them on the subscribing thread,
// whose instance is the one that subscribed; once that instance is gone nothing is delivered.
class ConnectionDelegate_c final : public OzmProxyEventDelegate_c
{
public:
  explicit ConnectionDelegate_c(ProxyConnectionInterfaceImpl_c *pTarget) : m_pTarget(pTarget) {}
  void Call(OzmProxyEventObj_c *pSender, OzmEC_c *pContext, void *) override
  {
    if (m_pTarget && t_pInstance.get() == m_pTarget)
      m_pTarget->DeliverEvent(pContext, OzmObj_GetOzmObjID(pSender));
  }

private:
  ProxyConnectionInterfaceImpl_c *m_pTarget;
};

// The observed object by id, or with -1 every object of the named type; the object given, when there is
// one, owns the subscription.
int64_t CreateProxyEventObj(const char *szEventName, const char *szTypeName, int64_t nObservedID,
                            OzmObj_c *pOwner, int32_t, ProxyConnectionInterfaceImpl_c *pTarget)
{
  OzmProxyEventObj_c *p = OzmProxyEventObj_c::CreateByName(
      pOwner, szEventName, 0, nObservedID, szTypeName, nullptr, new ConnectionDelegate_c(pTarget), nullptr);
  return p ? OzmObj_GetOzmObjID(p) : -1;
}

} // namespace

void ProxyConnectionInterface_SetHooks(const ProxyConnectionInterfaceHooks_s &rHooks)
{
  g_oHooks = rHooks;
}

ProxyConnectionInterface *OzmComponentInterfaces_GetProxyConnectionInterface()
{
  return ProxyConnectionInterfaceImpl_c::GetThreadInstance();
}

namespace Ozm::KavraLib {

ProxyConnectionInterfaceImpl_c *ProxyConnectionInterfaceImpl_c::GetThreadInstance()
{
  if (!t_pInstance) t_pInstance = std::make_unique<ProxyConnectionInterfaceImpl_c>();
  return t_pInstance.get();
}

void ProxyConnectionInterfaceImpl_c::ExecuteCommand(ProxyConnectionString *pCommand,
                                                    ProxyConnectionString *pResult,
                                                    ProxyConnectionString *pError)
{
  OzmString_c cResult, cError;
  OzmCommand_Dispatch(TextOf(pCommand), &cResult, &cError);
  if (pResult) pResult->SetContents(cResult.GetNonNullBuffer());
  if (pError) pError->SetContents(cError.GetNonNullBuffer());
}

void ProxyConnectionInterfaceImpl_c::SubscribeEventW(const char16_t *wszEventName,
                                                     const char16_t *wszTypeName, int64_t nSubscriber,
                                                     IOzmObj *pObj, int64_t *pnID, int32_t nFlags)
{
  OzmString_c cEvent, cType;
  Narrow(wszEventName, &cEvent);
  Narrow(wszTypeName, &cType);
  SubscribeEvent(cEvent.GetNonNullBuffer(), cType.GetNonNullBuffer(), nSubscriber, pObj, pnID, nFlags);
}

void ProxyConnectionInterfaceImpl_c::SubscribeEvent(const char *szEventName, const char *szTypeName,
                                                    int64_t nSubscriber, IOzmObj *pObj, int64_t *pnID,
                                                    int32_t nFlags)
{
  // "OzmECRun" and "Run" name the same event: the first "OzmEC" goes.
  OzmString_c cEvent(szEventName ? szEventName : "");
  if (const char *pAt = strstr(cEvent.GetNonNullBuffer(), "OzmEC")) {
    OzmString_c cCut;
    cCut.AssignRange(cEvent.GetNonNullBuffer(), pAt);
    cCut.Add(pAt + 5);
    cEvent = cCut;
  }
  const int64_t nID = CreateProxyEventObj(cEvent.GetNonNullBuffer(), szTypeName ? szTypeName : "",
                                          nSubscriber, static_cast<OzmObj_c *>(pObj), nFlags, this);
  if (pnID) *pnID = nID;
}

void ProxyConnectionInterfaceImpl_c::SubscribeEventS(ProxyConnectionString *pEventName,
                                                     ProxyConnectionString *pTypeName, int64_t nSubscriber,
                                                     IOzmObj *pObj, int64_t *pnID, int32_t nFlags)
{
  SubscribeEvent(TextOf(pEventName), TextOf(pTypeName), nSubscriber, pObj, pnID, nFlags);
}

void ProxyConnectionInterfaceImpl_c::DeleteObject(int64_t nObjectID)
{
  if (OzmObj_c *pObj = nObjectID >= 0 ? OzmObj_GetOzmObjByID(nObjectID) : nullptr)
    OzmObj_DeleteOzmObj(pObj, 1);
}

int32_t ProxyConnectionInterfaceImpl_c::PostEvent(int64_t nEventContextID)
{
  OzmObj_c *pObj = nEventContextID >= 0 ? OzmObj_GetOzmObjByID(nEventContextID) : nullptr;
  if (!pObj || !OzmObj_IsKindOf(pObj, OzmEC_c::GetStaticOzmObjType())) return 0;
  OzmEC_c *pContext = static_cast<OzmEC_c *>(pObj);
  IObjectModel *pModel = ObjectModelInterfaceImpl::GetThreadInstance();
  pModel->BeginUpdate();
  pModel->BeginChangeBatch();
  const int64_t nThread = pContext->gCurrentTarget.nThreadID;
  if (nThread == -1 || OzmObj_IsLocalThreadID(nThread)) {
    const int64_t nTargetID = pContext->gCurrentTarget.nObjID;
    pContext->gCurrentTarget.Set(nThread, nTargetID);
    if (pContext->gOriginalTarget.nObjID == -1) pContext->gOriginalTarget.Set(nThread, nTargetID);
    OzmEC_c::TriggerOnObjID(pContext, nTargetID, 1);
  } else {
    KAVRA_HOOK(g_oHooks, pfnPostEventToThread, OZM_SOURCE)(pContext);
  }
  pModel->EndChangeBatch();
  pModel->EndUpdate();
  return 1;
}

void ProxyConnectionInterfaceImpl_c::AddEventSink(ProxyEventSink *pSink)
{
  for (int32_t i = 0; i < m_lpSinks.GetCount(); ++i)
    if (!m_lpSinks[i]) {
      m_lpSinks[i] = pSink;
      return;
    }
  m_lpSinks.Append(pSink);
}

int32_t ProxyConnectionInterfaceImpl_c::RemoveEventSink(ProxyEventSink *pSink)
{
  for (int32_t i = 0; i < m_lpSinks.GetCount(); ++i)
    if (m_lpSinks[i] == pSink) m_lpSinks[i] = nullptr;
  return m_lpSinks.GetCount();
}

void ProxyConnectionInterfaceImpl_c::Step(int32_t, bool isRunSinks)
{
  IObjectModel *pModel = ObjectModelInterfaceImpl::GetThreadInstance();
  pModel->BeginUpdate();
  pModel->BeginChangeBatch();
  if (IsMainThread()) {
    // The main thread's messages, then the events queued for it (posted by other threads).
    OzmObjThreadInbox_Flush(1);
    if (OzmWorkspace_c *pWorkspace = OzmWorkspace_c::GetInstance()) pWorkspace->RunFrameStep();
  } else {
    if (OzmRootObj_c *pRoot = OzmRootObj_c::GetInstance()) pRoot->RunObjects(1);
    if (OzmVFSProxyThread_c *pThread = OzmVFSProxyThread_Get()) OzmVFSProxyThread_Pump(pThread);
  }
  if (isRunSinks)
    for (int32_t i = 0; i < m_lpSinks.GetCount(); ++i)
      if (ProxyEventSink *pSink = m_lpSinks[i]) pSink->RunHandlerList1();
  pModel->EndChangeBatch();
  pModel->EndUpdate();
}

int32_t ProxyConnectionInterfaceImpl_c::Process(int32_t nFlag)
{
  Step(nFlag, true);
  return 0;
}

void ProxyConnectionInterfaceImpl_c::RunSinkHandlerList2()
{
  for (int32_t i = 0; i < m_lpSinks.GetCount(); ++i)
    if (ProxyEventSink *pSink = m_lpSinks[i]) pSink->RunHandlerList2();
}

bool ProxyConnectionInterfaceImpl_c::ProcessCheckFatal()
{
  if (OzmVFSThread_HasWorkerFailure()) {
    OzmLog_c::MessageText(2, "ProxyConnectionInterface",
                          "Exception in worker thread; throwing OzmFatalException\r\n");
    const char *szFailure = OzmVFSThread_GetWorkerFailure();
    const std::unique_ptr<char[]> szText(new char[FatalException::kTextSize]);
    const size_t n = szFailure ? strnlen(szFailure, FatalException::kTextSize - 1) : 0;
    memcpy(szText.get(), szFailure ? szFailure : "", n);
    szText[n] = 0;
    if (OzmDebug_FatalErrorCallback_t pfnCallback = OzmDebug_GetFatalErrorCallback())
      pfnCallback(szText.get());
    throw FatalException(szText.get());
  }
  Step(0, false);
  for (int32_t i = 0; i < m_lpSinks.GetCount(); ++i)
    if (ProxyEventSink *pSink = m_lpSinks[i])
      if (pSink->QueryHandlerList4()) return true;
  return false;
}

void ProxyConnectionInterfaceImpl_c::RunSinkHandlerList3(int32_t nFlag)
{
  for (int32_t i = 0; i < m_lpSinks.GetCount(); ++i)
    if (ProxyEventSink *pSink = m_lpSinks[i]) pSink->RunHandlerList3(nFlag);
}

IOzmString *ProxyConnectionInterfaceImpl_c::GetStringAccessor()
{
  return KAVRA_HOOK(g_oHooks, pfnGetStringAccessor, OZM_SOURCE)();
}

bool ProxyConnectionInterfaceImpl_c::IsShuttingDown()
{
  return OzmVFS_IsShuttingDown();
}

void ProxyConnectionInterfaceImpl_c::AttachThread()
{
  if (IsMainThread() || OzmVFSProxyThread_Get()) return;
  OzmVFSProxyThread_Attach();
  if (!OzmRootObj_c::GetInstance() && OzmRootObj_c::GetObjTypeID())
    OzmObj_Create(nullptr, OzmRootObj_c::GetObjTypeID());
}

void ProxyConnectionInterfaceImpl_c::DetachThread()
{
  if (IsMainThread() || !OzmVFSProxyThread_Get()) return;
  if (OzmRootObj_c *pRoot = OzmRootObj_c::GetInstance()) OzmObj_DeleteOzmObj(pRoot, 1);
  OzmVFSProxyThread_Detach();
}

bool ProxyConnectionInterfaceImpl_c::IsAnySinkBusy()
{
  if (OzmVFS_IsShuttingDown()) return false;
  for (int32_t i = 0; i < m_lpSinks.GetCount(); ++i)
    if (ProxyEventSink *pSink = m_lpSinks[i])
      if (pSink->IsBusy()) return true;
  return false;
}

void ProxyConnectionInterfaceImpl_c::DeliverEvent(OzmEC_c *pContext, int64_t nProxyEventObjID)
{
  if (!pContext || OzmVFS_IsShuttingDown()) return;
  const int64_t nContextID = OzmObj_GetOzmObjID(pContext);
  for (int32_t i = 0; i < m_lpSinks.GetCount(); ++i) {
    ProxyEventSink *pSink = m_lpSinks[i];
    if (!pSink || !OzmObj_GetOzmObjByID(nProxyEventObjID)) continue;
    pSink->OnEvent(nContextID, nProxyEventObjID);
    if (pContext->isEventHandled) break;
  }
}

bool ProxyConnectionInterfaceImpl_c::ProcessCheckFatalNested()
{
  struct Nesting_s
  {
    Nesting_s() { ++g_nProcessCheckNesting; }
    ~Nesting_s() { --g_nProcessCheckNesting; }
  } oNesting;
  return GetThreadInstance()->ProcessCheckFatal();
}

bool ProxyConnectionInterfaceImpl_c::IsProcessCheckNested()
{
  return g_nProcessCheckNesting.load() != 0;
}

void ProxyConnectionInterfaceImpl_c::RunThreadSinkHandlerList2()
{
  GetThreadInstance()->RunSinkHandlerList2();
}

void ProxyConnectionInterfaceImpl_c::RunThreadSinkHandlerList3(int32_t nFlag)
{
  GetThreadInstance()->RunSinkHandlerList3(nFlag);
}

void ProxyConnectionInterfaceImpl_c::NotifyLastError()
{
  ProxyConnectionInterfaceImpl_c *p = GetThreadInstance();
  const char *szText = KavraLib_GetLastError();
  for (int32_t i = 0; i < p->m_lpSinks.GetCount(); ++i)
    if (ProxyEventSink *pSink = p->m_lpSinks[i]) pSink->OnLastError(szText);
}

} // namespace Ozm::KavraLib
