#pragma once
// STAND-IN for the rendering services the volume data cache and its configuration call, until the viewer,
// the OpenGL display and the virtual texture cache are built: there is no OpenGL display (never
// initialised, no GPU memory measured), no render-state-tree view context to refresh and no virtual
// texture transfer queue to process. The real classes replace these bodies with the same names.

#include <cstdint>

class OzmDisplayOGL_c
{
public:
  static bool IsOpenGLInitialized() { return false; }
  // The display's physical GPU memory in megabytes, as measured (0: not measured).
  static int32_t GetPhysicalGPUMemory() { return 0; }
};

// Every render-state-tree view context rebuilds its view when its tree changed or, without the
// render-view flag, when the change count differs from the one it saw last. None exists yet.
inline void OzmRSTViewContext_RefreshAll(int32_t, bool) {}

class OzmVirtualTextureTileCache_c
{
public:
  // The sub-tile transfer queue of a processing unit (unit 0 also the main queue); none exists yet.
  static void ProcessUnitQueue(int32_t) {}
  static void UnmapUnitQueue(int32_t) {}
};
