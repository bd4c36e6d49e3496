#pragma once
// The client thread that initialises the engine, adopted as the engine's main thread without starting a
// platform thread. Its inbox is served by the client's processing step, which flushes the thread inbox.
// One main thread at a time; adoption and release run on the adopting thread.

#include <cstdint>

#include "2_OzmVFS/OzmVFSGenericThread.h"

class OzmVFSMainThread_c : public OzmVFSGenericThread_c
{
public:
  OzmVFSMainThread_c(OzmVFSThreadContext *pContext, uint64_t uThreadID);
  // Detaches the calling platform thread first, then the generic destructor runs its clean-ups.
  ~OzmVFSMainThread_c() override;

  const char *GetName() override { return "Main thread"; }
  int32_t GetStopLevel() override { return 0; }
  int32_t GetThreadKind() override { return 0; }

  // Makes the calling platform thread the main thread: id from the boot value "MainThreadID" (0 or absent:
  // random), the object model told the id (pfnSetMainThreadID), and the generic start run here. Adopting
  // twice is fatal.
  static OzmVFSMainThread_c *Adopt();
  // The generic stop on the calling thread, then every thread still registered is stopped and awaited,
  // then the main thread is deleted. Nothing without a main thread.
  static void Release();
  static OzmVFSMainThread_c *Get();
};
