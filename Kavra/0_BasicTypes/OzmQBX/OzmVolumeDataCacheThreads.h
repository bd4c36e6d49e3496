#pragma once
// What the eight cache threads run for the volume data cache: the processing step of their unit's level-1
// cache and the cache commands, each under the unit cache's lock. A thread takes the P-buffer the display
// hands it (when there is a display) at the start of a run and releases it when it stops; without a
// display it runs without GL.

#include <cstdint>

class OzmVolumeDataLayout_c;
class OzmVolumeDataLevel1Cache_c;

// Installs the hooks (the engine module's start) and puts the no-cache hooks back (its stop).
void OzmVolumeDataCache_InstallThreadHooks();
void OzmVolumeDataCache_RemoveThreadHooks();

// The layout operations of one level-1 cache (the caller holds its _cCacheLockingMutex):
// changed items written back through level 2 ...
void OzmVolumeDataCache_FlushUnitLayout(OzmVolumeDataLevel1Cache_c *pCache, OzmVolumeDataLayout_c *pLayout);
// ... queued requests of the layout cancelled, then its items deleted ...
void OzmVolumeDataCache_RemoveUnitLayout(OzmVolumeDataLevel1Cache_c *pCache, OzmVolumeDataLayout_c *pLayout);
// ... or made to need data again.
void OzmVolumeDataCache_InvalidateUnitLayout(OzmVolumeDataLevel1Cache_c *pCache,
                                             OzmVolumeDataLayout_c *pLayout);
void OzmVolumeDataCache_InvalidateUnitRegion(OzmVolumeDataLevel1Cache_c *pCache,
                                             OzmVolumeDataLayout_c *pLayout, const int32_t anMin[6],
                                             const int32_t anMax[6]);
