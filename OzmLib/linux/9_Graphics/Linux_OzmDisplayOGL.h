#pragma once
// The engine's OpenGL contexts on GLX: the display P-buffer carrying engine context 0, the engine GL
// context scope, the per-thread P-buffers of the cache threads and the GPU memory probe. The display
// object sits in a higher layer and reaches this one through the hooks it installs.
//
// Scope pattern of every engine OpenGL user (main thread only; the scope state is process-wide and not
// locked): push, make current 0 (false: skip the GL work), work, pop on every exit.

#include "linux/9_Graphics/Linux_OzmPBufferOGL.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

// What the display object does for this layer, in the order display creation calls it.
struct OzmWinGL_DisplayHooks_s
{
  const char *(*pfnInitializeOpenGL)() = nullptr; // error text or null
  void (*pfnInitializeContext)(int32_t iContext) = nullptr;
  void (*pfnSetOpenGLInitialized)(int32_t isInitialized) = nullptr;
  int32_t (*pfnIsOpenGLInitialized)() = nullptr;
  void (*pfnSetDefaultGLState)() = nullptr;
  void (*pfnReleaseAllContexts)() = nullptr;
  void (*pfnSelectGLEWContext)(int32_t iContext) = nullptr; // -1 clears the thread's table
};
void OzmWinGL_SetDisplayHooks(const OzmWinGL_DisplayHooks_s &rHooks);

// Display creation, run by the display's constructor while the application's context is current: makes
// the display P-buffer (engine context 0), runs the start-up, the factories of context 0 and the
// shared-context callback, and restores the caller's context. Answers the start-up's error text or null.
const char *OzmWinGL_CreateContexts();
// Display destruction: releases every context's data, the display P-buffer, the thread's GLEW table.
void OzmWinGL_DestroyContexts();

void OzmWinGL_PushCurrentContext();
// Acts only at scope level 1: makes engine context iContext current (false when that fails) and, for
// context 0, applies the engine default GL state. At other levels true without a change.
bool OzmWinGL_MakeCurrent(int32_t iContext);
void OzmWinGL_PopCurrentContext();
int32_t OzmWinGL_GetScopeLevel();
// A null DC makes no context current and answers false; else makes the shared (application) context
// current on the DC.
bool OzmWinGL_MakeCurrentOnWindow(OzmGLDC_s oDC);
// Fatal "No opengl Context!" when the calling thread has no current context.
void OzmWinGL_AssertCurrentContext();
int32_t OzmWinGL_GetContextCount();
// The engine context iContext (null context when it does not exist).
GLXContext OzmWinGL_GetEngineContext(int32_t iContext);
OzmGLDC_s OzmWinGL_GetEngineDC(int32_t iContext);
// The application's context recorded at display creation.
GLXContext OzmWinGL_GetSharedContext();
// Called once during display creation with engine context 0 current: the cache threads make their
// per-thread P-buffers there.
void OzmWinGL_SetSharedContextCallback(void (*pfnCallback)());
// GPU memory in megabytes from GLX_AMD_gpu_association, else from GLX_MESA_query_renderer on an
// accelerated renderer, else 0 with the warning that the adapter is unsure.
int32_t OzmWinGL_ProbeGPUMemoryMB();

// The GL side of one worker (cache) thread: a 64 x 64 P-buffer sharing objects with engine context 0.
// The display thread hands it over inside the shared-context callback; the worker takes it on its next
// run and releases it when it stops. A worker must call TakeOnThread at the start of each run and
// ReleaseOnThread when it stops, or HandOver waits for ever.
class OzmWinGL_ThreadContext_c
{
public:
  OzmWinGL_ThreadContext_c() = default;
  ~OzmWinGL_ThreadContext_c();
  OzmWinGL_ThreadContext_c(const OzmWinGL_ThreadContext_c &) = delete;
  OzmWinGL_ThreadContext_c &operator=(const OzmWinGL_ThreadContext_c &) = delete;

  // Display thread (inside the callback): makes the P-buffer and waits until the worker took it.
  void HandOver();
  // Worker thread: when a P-buffer waits, takes it, makes it current, selects GLEW table 0 and applies
  // the default GL state. True when it took one.
  bool TakeOnThread();
  // Worker thread, at stop: releases and deletes its P-buffer and clears its GLEW table.
  void ReleaseOnThread();
  bool HasContext() const { return m_pActive != nullptr; }

private:
  std::mutex m_oMutex;
  std::condition_variable m_oTaken;
  std::unique_ptr<OzmPBufferOGL_c> m_pOffered;
  std::unique_ptr<OzmPBufferOGL_c> m_pActive;
};
