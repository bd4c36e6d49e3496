#pragma once
// Processing units: the engine's background data work runs on eight units, 0 to 7, each served by one
// cache thread that binds itself to its unit; every other thread reads as unit 8, the main unit. Units
// 0 .. n-1 also own the n CUDA devices that the optional CUDA plug-in ("CUDA_PLUGIN") reported and that
// initialised (at most eight). Without the plug-in, or with CUDA disabled, every unit is a CPU unit and
// every per-unit device query answers its neutral value (-1, 0 or null).
//
// The unit-to-device table is written by InitCUDA at start-up, before the cache threads run, and read
// without locks afterwards. The stream counters are guarded by the stream mutex; the configuration
// switches may change at any time. Device buffers come from the calling thread's unit
// (OzmCUDABufferRecycler.h).

#include <cstdint>

#include "2_Misc/OzmCUDABufferRecycler.h"
#include "5_ProxyInterface/OzmCUDAPluginInterface.h"

class OzmBulkDataManager_c;
class OzmMutex;

// Installed by the plug-in registry: destroys a plug-in instance through the factory registered under the
// internal name. False when no such factory is registered.
typedef bool (*OzmProcessingPluginDestroyer_t)(const char *szInternalName, OzmCUDAInterface *pInstance);

class OzmProcessing_c
{
public:
  static constexpr int32_t c_nUnitCount = 8; // units with a cache thread
  static constexpr int32_t c_nMainUnit = 8;  // every other thread
  static constexpr int32_t c_nMaxStreamsPerDevice = 4;

  // Base initialisation: stream mutex, four streams per device, the nine bulk-data managers.
  static void Init();
  static void DeInit(); // deletes the bulk-data managers

  // Keeps the plug-in's interface object, logs its devices and gives unit i the i-th device that
  // initialised.
  static void InitCUDA(OzmCUDAInterface *pInterface);
  // Hands the interface back to the "CUDA_PLUGIN" factory; fatal when the registry no longer knows it.
  static void ReleaseCUDAPlugin();
  static void SetPluginDestroyer(OzmProcessingPluginDestroyer_t pDestroyer);
  static OzmCUDAInterface *GetCUDAInterface();

  static bool IsCUDAAvailable(); // a device was reported and CUDA is not disabled
  // Settings of the memory-management configuration.
  static void SetCUDADisabled(bool isDisabled);
  static void SetRegisterErrorChecks(bool isRegister);
  static void SetStreamsPerDevice(int32_t nStreams); // kept within 1 to 4
  static bool IsCUDADisabled();
  static int32_t GetStreamsPerDevice();

  static int32_t GetCUDAUnitCount();
  static int32_t GetCUDADeviceIndex(int32_t nUnit); // -1 when disabled or the unit owns no device
  static int32_t GetCUDADeviceIndexUnchecked(int32_t nUnit);
  static int64_t GetCUDAMemory(int32_t nUnit); // bytes; 0 as above
  static int32_t GetCUDACores(int32_t nUnit);  // 0 as above
  static int32_t GetCUDATextureAlignment();    // of the first reported device, 0 without one

  static OzmBulkDataManager_c *GetBulkDataManager(int32_t nUnit); // 0 to 8, between Init and DeInit

  // Binds the calling thread to a unit (0 to 8) and makes the unit's device current when it owns one.
  static void BindThreadToUnit(int32_t nUnit);
  static int32_t GetCurrentProcessingUnit(); // 8 for an unbound thread
  static int32_t GetCurrentCUDADevice();
  // A cache thread stopping: trims the unit's bulk data, lets the plug-in drop the unit, flushes the
  // unit's buffers (ending recycling when isStopRecycling) and resets its device unless the context is
  // external.
  static void ReleaseUnit(int32_t nUnit, bool isStopRecycling);

  // Streams rotate per device: with four streams, successive calls answer 1, 2, 3, 0, 1, ...
  static int32_t NextCUDAStreamIndex(int32_t nUnit); // -1 when the unit has no device
  static OzmCUDAStream_t GetNextCUDAStream(int32_t nUnit);
  static int32_t GetCUDAStreamIndex(OzmCUDAStream_t pStream, int32_t nUnit); // -1 for a null stream

  // The first device, in unit order, that drives the current OpenGL context; -1 when none.
  static int32_t FindGLDevice();
  // Lets every other unit's device read the given device's memory where the hardware allows it.
  static void EnablePeerAccessTo(int32_t nDevice);
  // Logs an error of device work queued so far on each stream (or the default stream for an empty list)
  // once it has run, naming the volume and the plug-in.
  static void RegisterStreamErrorChecks(const OzmCUDAStream_t *pStreams, int32_t nStreamCount,
                                        const char *szVolumeName, const char *szPluginName,
                                        const char *szFile, int32_t nLine);
  static OzmMutex &GetStreamMutex(); // "GetCUDAStreamMutex"

  // Device buffers of the calling thread's unit. Allocating on a thread whose unit owns no device (or with
  // CUDA disabled) is fatal; a failed device allocation answers {none, null, 0}.
  static OzmCUDABuffer AllocateCUDABuffer(int64_t nSize);
  static void ReleaseCUDABuffer(const OzmCUDABuffer &rBuffer);
  // Frees at once, bypassing the ring.
  static void FreeCUDAMemory(void *pDevice);
  static void FlushCurrentUnit(bool isStop);
  static OzmCUDABufferRecycler_c *GetCUDABufferRecycler(int32_t nUnit); // 0 to 7, else null
};
