#pragma once
// The command history ("OzmCommandStack"): a scene object below the workspace whose children are the
// commands that have been performed. It is the reference point of the workspace's unsaved-changes question
// and of "mark saved", and the engine's one notification point for rebuilding menus ("RequestMenuRefresh")
// and redrawing screens ("RequestScreenRefresh"), with a table of menu-change listeners.
//
// Module state (the current history, the listener table, the pending flag) is process-wide and unlocked:
// it is used on the engine's main thread.

#include "2_SceneObjects/OzmSceneObj.h"

#include <cstdint>

constexpr int32_t OZMCOMMANDSTACK_MAX_LISTENERS = 64;

class OzmCommandStack_c : public OzmObj_tc<OzmCommandStack_c, OzmSceneObj_c>
{
public:
  OzmCommandStack_c() = default;
  static uint16_t GetObjTypeID() { return GetStaticOzmObjType(); }
  static OzmCommandStack_c *GetCurrent(); // the last one created, or null
};

typedef void (*OzmCommandStackMenuListener_t)(void *pContext);

// A pair already in the table counts once more; a new one is appended. The table holds at most 64
// different pairs: a further one is refused (false) with a message in the log and the thread's error text.
bool OzmCommandStack_AddNotifyMenuChange(OzmCommandStackMenuListener_t pfnListener, void *pContext);
// Counts the pair down; at 0 the last entry moves into its place. A pair not in the table is a fatal error.
void OzmCommandStack_RemoveNotifyMenuChange(OzmCommandStackMenuListener_t pfnListener, void *pContext);
int32_t OzmCommandStack_GetListenerCount();

// "RequestMenuRefresh" on the type without an object, then every listener in table order.
void OzmCommandStack_NotifyMenuChange();
void OzmCommandStack_RequestDeferredMenuRefresh();
void OzmCommandStack_FlushDeferredMenuRefresh();
void OzmCommandStack_FlushDeferredMenuRefreshUnless(int32_t isSkip); // flushes only when isSkip is 0
// The type-level "RequestScreenRefresh" (the rendering configuration's event; nothing while it is not
// registered).
void OzmCommandStack_RequestScreenRefresh();

// 0 without a workspace or for the empty workspace; 1 when the workspace's flag is set or a command of the
// current history differs from its saved state.
int32_t OzmCommandStack_HasUnsavedChanges();
// Clears the workspace's flag, records every command's state as saved and notifies menu change.
void OzmCommandStack_MarkSaved();

uint16_t OzmCommandStack_GetRequestMenuRefreshEvent();

// The engine module's registration step of the fixed id 448 and the event "RequestMenuRefresh"; the
// reverse removes them (the listener table stays).
void OzmCommandStack_RegisterTypes();
void OzmCommandStack_UnregisterTypes();
