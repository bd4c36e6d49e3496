#pragma once
// STAND-IN for the rendering services the volume data cache and its configuration call, until the viewer,
// the OpenGL display and the virtual texture cache are built: the OpenGL display is the data blocks' stand-in
// (no GPU memory measured), there is no render-state-tree view context to refresh and no virtual texture
// transfer queue to process. The real classes replace these bodies with the same names.

#include "9_Graphics/OzmDisplayOGL.h" // the display stand-in

#include <cstdint>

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
