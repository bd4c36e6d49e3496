#include "0_BasicTypes/OzmCommandStack.h"

#include "0_BasicTypes/OzmCommandObj.h"
#include "0_BasicTypes/OzmWorkspace.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "2_SceneObjects/OzmSceneObjInfo.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"

#include <cstdio>

namespace {

const char *const c_szSource = "0_BasicTypes\\OzmCommandStack";

struct Listener_s
{
  OzmCommandStackMenuListener_t pfnListener;
  void *pContext;
  int32_t nCount;
};

OzmCommandStack_c *g_pCurrent = nullptr;
uint16_t g_uRequestMenuRefreshEvent = 0;
Listener_s g_aListeners[OZMCOMMANDSTACK_MAX_LISTENERS];
int32_t g_nListeners = 0;
bool g_isMenuRefreshPending = false;

// The context of the two refresh events (neither has a context type of its own).
class RefreshContext_c : public OzmEC_c
{
};

void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  g_pCurrent = static_cast<OzmCommandStack_c *>(pObj);
}

void OnBeginDelete(OzmObj_c *, OzmEC_c *)
{
  g_pCurrent = nullptr;
}

int32_t CountCommands(OzmObj_c *pObj)
{
  const uint16_t uCommand = OzmCommand_c::GetObjTypeID();
  int32_t n = 0;
  for (OzmObj_c *p = pObj->GetFirstChild(); p && uCommand; p = p->GetNextSibling())
    if (OzmObj_IsKindOf(p, uCommand)) ++n;
  return n;
}

void OnGetSceneObjInfo(OzmObj_c *pObj, OzmEC_c *pContext)
{
  auto *pInfo = dynamic_cast<OzmECGetSceneObjInfo_c *>(pContext);
  if (!pInfo) return;
  OzmString_c cName;
  pObj->GetTypeDisplayName(&cName);
  const int32_t n = CountCommands(pObj);
  char aCount[48];
  if (n == 0)
    snprintf(aCount, sizeof(aCount), "empty");
  else if (n == 1)
    snprintf(aCount, sizeof(aCount), "1 command");
  else
    snprintf(aCount, sizeof(aCount), "%d commands", n);
  pInfo->cText = cName;
  pInfo->cText.Add(" (");
  pInfo->cText.Add(aCount);
  pInfo->cText.Add(")");
}

template <typename F> void ForEachCommand(F f)
{
  const uint16_t uCommand = OzmCommand_c::GetObjTypeID();
  if (!g_pCurrent || !uCommand) return;
  for (OzmObj_c *p = g_pCurrent->GetFirstChild(); p; p = p->GetNextSibling())
    if (OzmObj_IsKindOf(p, uCommand)) f(static_cast<OzmCommand_c *>(p));
}

} // namespace

OzmCommandStack_c *OzmCommandStack_c::GetCurrent()
{
  return g_pCurrent;
}

bool OzmCommandStack_AddNotifyMenuChange(OzmCommandStackMenuListener_t pfnListener, void *pContext)
{
  for (int32_t i = 0; i < g_nListeners; ++i)
    if (g_aListeners[i].pfnListener == pfnListener && g_aListeners[i].pContext == pContext) {
      ++g_aListeners[i].nCount;
      return true;
    }
  if (g_nListeners >= OZMCOMMANDSTACK_MAX_LISTENERS) {
    const char *szText =
        "OzmCommandStack_AddNotifyMenuChange: the table of menu-change listeners is full (64 "
        "entries); the listener is not registered";
    OzmLog_c::Message(1, "Kavra", "%s\n", szText);
    OzmObj_AddErrorMessage(1, szText);
    return false;
  }
  g_aListeners[g_nListeners++] = {pfnListener, pContext, 1};
  return true;
}

void OzmCommandStack_RemoveNotifyMenuChange(OzmCommandStackMenuListener_t pfnListener, void *pContext)
{
  for (int32_t i = 0; i < g_nListeners; ++i)
    if (g_aListeners[i].pfnListener == pfnListener && g_aListeners[i].pContext == pContext) {
      if (--g_aListeners[i].nCount == 0) g_aListeners[i] = g_aListeners[--g_nListeners];
      return;
    }
  OZM_ERROR(c_szSource, "%s", "OzmCommandStack_RemoveNotifyMenuChange: Illegal input");
}

int32_t OzmCommandStack_GetListenerCount()
{
  return g_nListeners;
}

void OzmCommandStack_NotifyMenuChange()
{
  if (g_uRequestMenuRefreshEvent && OzmCommandStack_c::GetObjTypeID()) {
    RefreshContext_c oContext;
    OzmObj_TriggerTypeEvent(OzmCommandStack_c::GetObjTypeID(), g_uRequestMenuRefreshEvent, &oContext, 1);
  }
  // A listener may add or remove listeners: the table is walked by index.
  for (int32_t i = 0; i < g_nListeners; ++i)
    g_aListeners[i].pfnListener(g_aListeners[i].pContext);
}

void OzmCommandStack_RequestDeferredMenuRefresh()
{
  g_isMenuRefreshPending = true;
}

void OzmCommandStack_FlushDeferredMenuRefresh()
{
  if (!g_isMenuRefreshPending) return;
  OzmCommandStack_NotifyMenuChange();
  g_isMenuRefreshPending = false;
}

void OzmCommandStack_FlushDeferredMenuRefreshUnless(int32_t isSkip)
{
  if (isSkip == 0) OzmCommandStack_FlushDeferredMenuRefresh();
}

void OzmCommandStack_RequestScreenRefresh()
{
  const uint16_t uEvent = OzmEventType_FindIDByName("RequestScreenRefresh", 1);
  if (!uEvent || !OzmCommandStack_c::GetObjTypeID()) return;
  RefreshContext_c oContext;
  OzmObj_TriggerTypeEvent(OzmCommandStack_c::GetObjTypeID(), uEvent, &oContext, 1);
}

int32_t OzmCommandStack_HasUnsavedChanges()
{
  const OzmWorkspace_c *pWorkspace = OzmWorkspace_c::GetInstance();
  if (!pWorkspace || pWorkspace->isEmpty) return 0;
  if (pWorkspace->isUnsavedChanges) return 1;
  int32_t isChanged = 0;
  ForEachCommand([&](OzmCommand_c *p) {
    if (p->isExecuted != p->isSavedExecuted || p->isEnabled != p->isSavedEnabled) isChanged = 1;
  });
  return isChanged;
}

void OzmCommandStack_MarkSaved()
{
  if (OzmWorkspace_c *pWorkspace = OzmWorkspace_c::GetInstance()) pWorkspace->SetUnsavedChanges(0);
  ForEachCommand([](OzmCommand_c *p) {
    p->isSavedExecuted = p->isExecuted;
    p->isSavedEnabled = p->isEnabled;
  });
  OzmCommandStack_NotifyMenuChange();
}

uint16_t OzmCommandStack_GetRequestMenuRefreshEvent()
{
  return g_uRequestMenuRefreshEvent;
}

void OzmCommandStack_RegisterTypes()
{
  const uint16_t uType = OzmObj_RegisterClass<OzmCommandStack_c, OzmSceneObj_c>(
      "OzmCommandStack", "OzmSceneObject", "Command history", "Command history objects",
      "The command history object contains a list of all commands that have been performed on the project.",
      nullptr);
  g_uRequestMenuRefreshEvent = OzmEventType_RegisterWithBaseContext("RequestMenuRefresh");
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  OzmObjType_SetEventHandlerByID(uType, OzmECBeginDelete_c::GetEventType(), &OnBeginDelete);
  if (const uint16_t uInfo = OzmSceneObj_GetSceneObjInfoEventID())
    OzmObjType_SetEventHandlerByID(uType, uInfo, &OnGetSceneObjInfo);
  // Not written into workspace files.
  if (const uint16_t uWrite = OzmWorkspace_GetWriteWorkspaceEvent())
    OzmObjType_SetEventHandlerByID(uType, uWrite, nullptr);
}

void OzmCommandStack_UnregisterTypes()
{
  uint16_t *pSlot = OzmCommandStack_c::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
  if (g_uRequestMenuRefreshEvent) OzmEventType_Unregister(&g_uRequestMenuRefreshEvent);
  g_pCurrent = nullptr;
  g_isMenuRefreshPending = false;
}
