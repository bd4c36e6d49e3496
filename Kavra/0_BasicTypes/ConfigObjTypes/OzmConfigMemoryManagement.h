#pragma once
// The memory-management configuration: the budgets of the volume data caches, BLOB storage, the file
// cache and the data stores, a few debugging switches, and the read-only reports that those services write
// into it. It applies its settings in its "UpdateInternalData" handler against a copy of the values last
// applied, tracks data-production activities for the rendering equilibrium, and passes external log
// messages to the engine log.
//
// Main thread, no locks, except the activity map (mutex "OzmConfigMemoryManagement_cOzmMutexActivity").

#include "0_BasicTypes/ConfigObjTypes/OzmConfigObj.h"
#include "3_Collections/OzmString.h"

#include <cstdint>

constexpr int32_t OZMCONFIGMM_UNIT_COUNT = 8; // processing units or CUDA devices

// The settings, in their fixed order (the BLOB totals, nFileCacheUsed and cLogFile are reports kept here).
struct OzmConfigMemoryManagementSettings_s
{
  int32_t nProcessingGPUCacheMax = 0;
  int32_t nProcessingCPUCacheMax = 0;
  int32_t nProcessingGPUCacheTimeout = 0;
  int32_t nVirtualTextureRenderingGPUCacheMax = 0;
  int32_t nVirtualTextureRenderingGPUTransferMax = 0;
  int32_t nRSTRenderingGPUCacheMax = 0;
  int32_t nGPUDecompressMax = 100;
  float rCacheLoadCutoff = 0;
  int32_t isLeaveUnmanagedDataAround = 0;
  int32_t nCompressedVolumeDataCPUCacheMax = 0;
  int32_t isDisableVirtualTextureCaching = 0;
  int32_t isEnableViewDependentCaching = 1;
  int32_t isDisableCUDASupport = 0;
  int32_t isRegisterCUDACallback = 0;
  int32_t aisEnableProcessingThread[OZMCONFIGMM_UNIT_COUNT] = {1};
  int32_t aisEnableGPUWaveletCompression[OZMCONFIGMM_UNIT_COUNT] = {};
  int32_t nIndexPageSize = 0;
  int32_t nIndexPageMax = 0;
  int32_t nFileCacheMax = 0;
  int32_t nFileCacheUsed = 0;
  int32_t nTotalBLOBSizeInMemory = 0;
  int32_t nTotalBLOBSizeSwappedOut = 0;
  int32_t nTotalBLOBSizeDeferred = 0;
  int32_t nTotalBLOBSize = 0;
  int32_t nTotalAllowedBLOBSizeSingleShot = 0;
  int32_t nTotalAllowedBLOBSizeMaintained = 0;
  int32_t nActiveCUDAStreamPerDevice = 16;
  int32_t isSwapAllBLOBsToDisk = 0;
  int32_t isRestoreAllBLOBsFromDisk = 0;
  int32_t isAllowBLOBFileMapping = 1;
  int32_t isSaveDefaultSubObjects = 0;
  int32_t isMarkDataInOarFilesNotValidOnDiskDuringLoad = 0;
  int32_t isCompressBLOBDataOnSave = 0;
  int32_t isFlushDataStoreFileTableImmediately = 0;
  OzmString_c cLogFile;
  OzmString_c cCacheDirectory;
  int32_t nFileReadBlockSize = 0;
  int32_t nFileWriteBlockSize = 0;
  int32_t ePrefetchStatusTimeFormat = 1;
  int32_t eCompressionBypassMode = 0;
  OzmString_c cWatermarkMemoryDumpFileName;
  int32_t iWatermark = 0;
  int32_t iDumpFromWatermark = 0;
  int32_t isPerformMemoryDump = 0;
  int32_t isOutputMemoryStatistics = 0;
  int32_t isEnableBacktrace = 0;
  int32_t isPerformProfileDump = 0;
  int32_t isPerformProfileClear = 0;
  int32_t isLogDataProductionActivityTimeouts = 0;
  int32_t nDataProductionActivityTimeout = 10000;
  int32_t nMaxRenderingTileWidth = 0;
  int32_t nMaxRenderingTileHeight = 0;
  OzmString_c cLogMessageSource;
  OzmString_c cLogMessage;
};

// The reports that the services write.
struct OzmConfigMemoryManagementReports_s
{
  OzmString_c cCacheStatus;
  int32_t isGPUEquilibrium = 1;
  int32_t isCPUEquilibrium = 1;
  int32_t isRenderingEquilibrium = 1;
  int32_t nPhysicalGPUMemory = 0;
  int32_t nPhysicalCPUMemory = 0;
  int32_t nTotalGPUCacheMax = 0;
  int32_t nTotalGPUCacheAllocated = 0;
  int32_t nProcessingGPUCacheAllocated = 0;
  int32_t nProcessingCPUCacheAllocated = 0;
  int32_t nVirtualTextureRenderingGPUCacheUsed = 0;
  int32_t nRSTRenderingGPUCacheAllocated = 0;
  int32_t nCompressedVolumeDataCPUCacheAllocated = 0;
  int32_t nMaxVirtualTextures = 0;
  int32_t nVirtualTextures = 0;
  int32_t nMaxPrioritizedVirtualTextureTiles = 0;
  int32_t nPrioritizedVirtualTextureTiles = 0;
  int32_t nVirtualTextureCacheProgress = 0;
  int32_t nMaxVirtualTexturePageTableBlocks = 0;
  int32_t nVirtualTexturePageTableBlocks = 0;
  int32_t anPhysicalCUDAMemory[OZMCONFIGMM_UNIT_COUNT] = {};
  int32_t anCUDACores[OZMCONFIGMM_UNIT_COUNT] = {};
  int32_t nMemoryScanOperations = 0;
};

class OzmConfigMemoryManagement_c : public OzmObj_tc<OzmConfigMemoryManagement_c, OzmConfigObj_c>
{
public:
  OzmConfigMemoryManagement_c() = default;
  OzmConfigMemoryManagement_c(const OzmConfigMemoryManagement_c &rOther);
  ~OzmConfigMemoryManagement_c() override;

  static OzmConfigMemoryManagement_c *GetInstance(); // the live object, or null
  static uint16_t GetObjTypeID() { return GetStaticOzmObjType(); }
  static uint16_t GetTypeID() { return GetStaticOzmObjType(); }
  static OzmFullObjID_g GetInstanceFullID();

  // Bit i set when isEnableProcessingThread[i] is; 1 (unit 0) when none is.
  static uint8_t GetProcessingUnitMask(const OzmConfigMemoryManagementSettings_s &rSettings);
  int32_t GetProcessingGPUCacheMax() const { return cSettings.nProcessingGPUCacheMax; }
  int32_t GetProcessingCPUCacheMax() const { return cSettings.nProcessingCPUCacheMax; }

  // Report setters: a notified property write, as for any property.
  void SetRSTRenderingGPUCacheAllocated(int32_t n);
  void SetVirtualTextureRenderingGPUCacheUsed(int32_t n);
  void SetMaxVirtualTextures(int32_t n);
  void SetVirtualTextures(int32_t n);
  void SetMaxPrioritizedVirtualTextureTiles(int32_t n);
  void SetPrioritizedVirtualTextureTiles(int32_t n);
  void SetVirtualTextureCacheProgress(int32_t n);
  void SetMaxVirtualTexturePageTableBlocks(int32_t n);
  void SetVirtualTexturePageTableBlocks(int32_t n);

  void SetGPUEquilibrium(bool isEquilibrium);
  bool IsRenderingEquilibrium();

  // Data-production activities, by 64-bit id.
  void BeginActivity(uint64_t uID, const char *szDescription);
  void EndActivity(uint64_t uID);
  bool HasActivities();
  void CheckActivityTimeouts();

  // The BLOB statistics callback: reaches the live instance only.
  static void UpdateBLOBStatistics(int64_t nInMemory, int64_t nSwappedOut, int64_t nDeferred);
  static void CountMemoryScan();

  void UpdateTotalGPUCacheMax();
  void UpdateTotalGPUCacheAllocated();

  OzmConfigMemoryManagementSettings_s cSettings;
  OzmConfigMemoryManagementSettings_s cApplied; // the values last applied
  OzmConfigMemoryManagementReports_s cReports;

private:
  void SetReport(const char *szName, int32_t *pMember, int32_t nValue);
};

// The engine module's registration step of the fixed ids 433 to 435: the type, the sub-object categories,
// the enumerators "OzmPrefetchStatusTimeFormat" and "OzmBypassCompressionMode", the members in their fixed
// order and the handlers. The reverse removes the three types.
void OzmConfigMemoryManagement_RegisterTypes();
void OzmConfigMemoryManagement_UnregisterTypes();
