#pragma once
// The entries of the engine's hook tables: calls of a lower layer into a higher one, and calls into
// subsystems that are not built yet. The engine start installs every entry (KavraModule_InstallHooks:
// the owner's function, or a named fallback while the owner does not exist), so an entry that is missing
// afterwards is an internal fault, never a step to skip.

#include "2_Misc/OzmDebug.h"

inline void KavraHook_Check(bool isInstalled, const char *szSource, int nLine, const char *szEntry)
{
  if (!isInstalled) [[unlikely]]
    OzmDebug_CheckFailed(OZM_KIND_ASSERTION, szSource, nLine, szEntry,
                         "The hook is not installed: the engine start installs every hook");
}

// The installed entry of a hook table, checked: KAVRA_HOOK(g_oHooks, pfnStep, c_szSource)(...).
#define KAVRA_HOOK(rTable, entry, source)                                                                    \
  (KavraHook_Check((rTable).entry != nullptr, source, __LINE__, #entry), (rTable).entry)
