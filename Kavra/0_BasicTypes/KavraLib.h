#pragma once
// The library's counted start-up and shut-down. The shared library's five exports call these; the first
// Init brings the engine up (modules, forwarded properties, plug-ins, the run time and the initial object
// tree), later ones only count, and the matching last DeInit takes it down again. The last-error text is
// the first fatal report of the process and is never cleared: once it is set, every Init and DeInit
// answers eAPIResultFatalError.
//
// Init and DeInit run on the client's main thread (the thread that initialises becomes the engine's main
// thread); the counter and flags are plain values. The engine does not start again in a process after
// its final de-initialisation: such an Init is refused with a last-error text.

#include <cstdint>

#include "5_ProxyInterface/OzmComponentInterfaces.h"

constexpr int32_t KAVRALIB_LAST_ERROR_SIZE = 16384; // bytes, terminator included

Ozm::KavraLib::APIResult KavraLib_Init(uint32_t uFlags);
Ozm::KavraLib::APIResult KavraLib_DeInit();
const char *KavraLib_GetLastError(); // never null; "" while no fatal error happened
int32_t KavraLib_GetBuildNumber();   // 704
Ozm::KavraLib::OzmInterfaceEnumerator *KavraLib_GetInterfaceEnumerator();
Ozm::KavraLib::Kavra2 *KavraLib_GetKavra2(); // the static object behind "KavraLib"

int32_t KavraLib_GetStartupCounter();
bool KavraLib_IsStartupFlagSet();
// The workspace the first start-up made, or -1.
int64_t KavraLib_GetRootObjectID();

// What the start-up and the shut-down need of subsystems that come later; installed by the engine start
// (KavraModule_InstallHooks), a missing entry is fatal.
struct KavraLibHooks_s
{
  // The proxy event object type subscribes to every event type not marked internal, except
  // "BeginDelete" (the event relay's part of the per-type start-up).
  void (*pfnSubscribeProxyEventTypes)() = nullptr;
  // Shut-down steps of the volume layouts, the processing units' CUDA plug-in and the OpenGL display.
  void (*pfnReleaseVolumeLayouts)() = nullptr;
  void (*pfnReleaseCUDAPlugin)() = nullptr;
  void (*pfnReleaseOpenGL)() = nullptr;
};
void KavraLib_SetHooks(const KavraLibHooks_s &rHooks);

// The initial object tree: a workspace with a command stack (when there is no root object yet), then a
// scene in the workspace, a project in the scene and a camera in the project. Each goes into its named
// list when the parent's type publishes it, else into the parent's child list. Answers the scene's and
// the project's ids through the optional outputs.
void KavraLib_CreateInitialObjects(int64_t *pnSceneID, int64_t *pnProjectID);

// "OzmProject" and "OzmCamera" belong to subsystems that register them later. Until then the
// start-up registers plain stand-ins for those that are missing (after every other type), so the initial
// tree can be built; a type that is registered already is left alone.
void KavraLib_RegisterTreeStandIns();
