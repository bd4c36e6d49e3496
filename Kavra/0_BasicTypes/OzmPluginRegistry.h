#pragma once
// The plug-in registry behind the interface "PluginRegistry": the factories of the loaded plug-in
// libraries in registration order. A factory whose header is not "OZM!" with the version 0x00010144 is
// refused and reported; an accepted one is logged and gets its "OzmPlugin" object. Registering the
// factory "CUDA_PLUGIN" also chooses the GPU devices the engine uses.
//
// The factory list and the loading file name are guarded by the registry's mutex, so lookups from any
// thread are safe while libraries register. Everything that reaches beyond the list (log, plug-in
// objects, load-error events, the CUDA set-up) runs after the mutex is released, so that handlers may
// look up factories from other threads.

#include <cstddef>
#include <cstdint>

#include "2_OzmVFS/OzmMutex.h"
#include "5_ProxyInterface/OzmPluginInterfaces.h"

// What registration decides for the eight processing units when the "CUDA_PLUGIN" factory registers:
// the memory-management configuration takes it over.
struct OzmPluginCUDASelection_s
{
  static constexpr int32_t c_nUnits = 8;
  bool isDeviceInfoSet = false;                // false: CUDA is not available, only the first three units run
  int32_t anPhysicalCUDAMemory[c_nUnits] = {}; // megabytes
  int32_t anCUDACores[c_nUnits] = {};
  bool aisEnableProcessingThread[c_nUnits] = {};
  bool aisEnableGPUWaveletCompression[c_nUnits] = {};
};

// Links to the object layer (the root object's plug-in list, the load-error event, the configuration
// and the data-block factories). The engine start installs them in the process's registry
// (KavraModule_InstallHooks); a missing entry is fatal. Until their owners exist the fallbacks make and
// delete no plug-in object, report no load-error event, find no plug-in object, give no data-block
// factory and take no CUDA selection.
struct OzmPluginRegistryHooks_s
{
  // Makes the "OzmPlugin" object of an accepted factory in the calling thread's root: id nObjectID, name
  // the display name, "PluginType", "InternalName", "Description" and "Filename" from the arguments.
  void (*pfnCreatePluginObject)(Ozm::KavraLib::PluginFactory *pFactory, int64_t nObjectID,
                                const char *szFileName);
  void (*pfnDeletePluginObject)(int64_t nObjectID); // no object with the id: nothing happens
  // Triggers the "OzmECPluginLoadError" event on the root object. The factory's texts may be null.
  void (*pfnReportLoadError)(Ozm::KavraLib::PluginFactory *pFactory, const char *szErrorMessage);
  // The first "OzmPlugin" object of the calling thread: its id and its name (cut to nSize - 1 bytes).
  bool (*pfnGetFirstPluginObject)(int64_t *pnObjectID, char *szName, size_t nSize);
  void *(*pfnGetDataBlockFactory)(int32_t nUnit); // of processing unit 0 to 8
  void (*pfnApplyCUDASelection)(const OzmPluginCUDASelection_s &rSelection);
};

class OzmPluginRegistry_c final : public Ozm::KavraLib::PluginRegistry
{
public:
  static constexpr int32_t c_nMaxFileName = 4096; // bytes of the loading file name, terminator included

  static OzmPluginRegistry_c &GetInstance(); // the process's registry, made on first use

  OzmPluginRegistry_c();
  ~OzmPluginRegistry_c() override;

  void RegisterPluginFactory(Ozm::KavraLib::PluginFactory *pFactory) override;
  void UnregisterPluginFactory(Ozm::KavraLib::PluginFactory *pFactory) override;
  Ozm::KavraLib::PluginFactory *FindPluginFactory(const char *szInternalName) override;
  int32_t GetPluginFactoryCount() override;
  Ozm::KavraLib::PluginFactory *GetPluginFactory(int32_t nIndex) override;
  uint32_t GetVersion() override;

  // The library whose init entry point is running; its path goes into the "Filename" of the plug-in
  // objects of the factories it registers. A longer path than c_nMaxFileName - 1 bytes is cut.
  void SetLoadingFileName(const char *szFileName); // null clears it
  void GetLoadingFileName(char *szFileName, size_t nSize);

  void SetHooks(const OzmPluginRegistryHooks_s *pHooks); // null removes them (every entry missing)
  void GetHooks(OzmPluginRegistryHooks_s &rHooks);
  bool IsRegistered(Ozm::KavraLib::PluginFactory *pFactory);

private:
  // Factory and loading file name; the hooks are set at start-up, before plug-ins load.
  OzmMutex m_oMutex{"OzmPluginRegistry"};
  Ozm::KavraLib::PluginFactory **m_ppFactories = nullptr;
  int32_t m_nCount = 0;
  int32_t m_nCapacity = 0;
  char m_szLoadingFileName[c_nMaxFileName] = {};
  OzmPluginRegistryHooks_s m_oHooks = {};
};

// The error message for a refused header, or null when the header is accepted: "Plugin factory header
// invalid" for another tag (or a missing text), else the version-mismatch text. nSize >= 128.
const char *OzmPluginRegistry_CheckHeader(const Ozm::KavraLib::PluginFactory *pFactory, char *szMessage,
                                          size_t nSize);

// Chooses the devices from the processing units' memory (bytes) and core counts, eight entries each, and
// logs the choice. A device is enabled when it reaches both 60 % of the largest memory (at most
// 0x76C00000 bytes) and 60 % of the largest core count; with 400 cores or more it also compresses.
void OzmPluginRegistry_SelectCUDADevices(bool isCUDAAvailable, const int64_t *pnMemory,
                                         const int32_t *pnCores, OzmPluginCUDASelection_s &rSelection);

// Object id of a factory's plug-in object: the name hash of its internal name.
int64_t OzmPluginRegistry_GetObjectID(const Ozm::KavraLib::PluginFactory *pFactory);
