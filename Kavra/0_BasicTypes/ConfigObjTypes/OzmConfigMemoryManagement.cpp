#include "0_BasicTypes/ConfigObjTypes/OzmConfigMemoryManagement.h"

#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheBase.h"
#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmFileSystemCache.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmLogStream.h"
#include "2_Misc/OzmSystem.h"
#include "2_OzmVFS/OzmMutex.h"
#include "3_Collections/OzmBLOBData.h"
#include "4_ObjectModel/OzmEnum.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjStore.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

typedef OzmConfigMemoryManagement_c Obj_t;
typedef OzmConfigMemoryManagementSettings_s S;
typedef OzmConfigMemoryManagementReports_s R;

const char *const c_szTypeName = "OzmConfigMemoryManagement";

Obj_t *g_pInstance = nullptr;
OzmFullObjID_g g_gInstanceID;
bool g_isBLOBCallbackRegistered = false;

OzmEnumValueListOzmObjTypeContext_c g_oPrefetchFormatContext;
OzmEnumValueListOzmObjTypeContext_c g_oBypassContext;

struct Activity_s
{
  int32_t nStartMs = 0;
  int32_t nCount = 0;
  OzmString_c cDescription;
  bool isTimeoutReported = false;
};
typedef std::map<uint64_t, Activity_s> ActivityMap_t;

OzmMutex &ActivityMutex()
{
  static OzmMutex s_oMutex("OzmConfigMemoryManagement_cOzmMutexActivity");
  return s_oMutex;
}
std::unique_ptr<ActivityMap_t> g_pActivities; // made on first use

ActivityMap_t &Activities()
{
  if (!g_pActivities) g_pActivities = std::make_unique<ActivityMap_t>();
  return *g_pActivities;
}

int32_t NowMs()
{
  return (int32_t)OzmTime_GetMilliseconds();
}

// The registered defaults.
struct Defaults_s
{
  S cSettings;
  R cReports;
};
const Defaults_s &GetDefaults()
{
  static const Defaults_s s_o = [] {
    Defaults_s o;
    S &s = o.cSettings;
    s.nProcessingGPUCacheMax = 256;
    s.nProcessingCPUCacheMax = 0;
    s.nProcessingGPUCacheTimeout = 3;
    s.nVirtualTextureRenderingGPUCacheMax = 128;
    s.nVirtualTextureRenderingGPUTransferMax = 32;
    s.nRSTRenderingGPUCacheMax = 128;
    s.nGPUDecompressMax = 100;
    s.rCacheLoadCutoff = 0.15f;
    s.nCompressedVolumeDataCPUCacheMax = 128;
    s.isEnableViewDependentCaching = 1;
    s.nTotalAllowedBLOBSizeSingleShot = 524288;
    s.isAllowBLOBFileMapping = 1;
    s.nIndexPageMax = 50;
    s.nIndexPageSize = 256;
    s.nFileReadBlockSize = 262144;
    s.nFileWriteBlockSize = 262144;
    s.nMaxRenderingTileWidth = INT32_MAX;
    s.nMaxRenderingTileHeight = INT32_MAX;
    s.ePrefetchStatusTimeFormat = 1;
    s.nActiveCUDAStreamPerDevice = 16;
    s.nDataProductionActivityTimeout = 10000;
    o.cReports.nTotalGPUCacheMax = 544;
    o.cReports.nTotalGPUCacheAllocated = 160;
    o.cReports.cCacheStatus = "Initializing cache...";
    return o;
  }();
  return s_o;
}

// Whether the compared settings differ: all but the log file, the cache directory, the block sizes, the
// tile extents and the log message source.
bool IsChanged(const S &a, const S &b)
{
#define OZMCMP(x)                                                                                            \
  if (!(a.x == b.x)) return true;
  OZMCMP(nProcessingGPUCacheMax)
  OZMCMP(nProcessingCPUCacheMax)
  OZMCMP(nProcessingGPUCacheTimeout)
  OZMCMP(nVirtualTextureRenderingGPUCacheMax)
  OZMCMP(nVirtualTextureRenderingGPUTransferMax)
  OZMCMP(nRSTRenderingGPUCacheMax)
  OZMCMP(nGPUDecompressMax)
  OZMCMP(rCacheLoadCutoff)
  OZMCMP(isLeaveUnmanagedDataAround)
  OZMCMP(nCompressedVolumeDataCPUCacheMax)
  OZMCMP(isDisableVirtualTextureCaching)
  OZMCMP(isEnableViewDependentCaching)
  OZMCMP(isDisableCUDASupport)
  OZMCMP(isRegisterCUDACallback)
  for (int32_t i = 0; i < OZMCONFIGMM_UNIT_COUNT; ++i) {
    OZMCMP(aisEnableProcessingThread[i])
    OZMCMP(aisEnableGPUWaveletCompression[i])
  }
  OZMCMP(nIndexPageSize)
  OZMCMP(nIndexPageMax)
  OZMCMP(nFileCacheMax)
  OZMCMP(nFileCacheUsed)
  OZMCMP(nTotalBLOBSizeInMemory)
  OZMCMP(nTotalBLOBSizeSwappedOut)
  OZMCMP(nTotalBLOBSizeDeferred)
  OZMCMP(nTotalBLOBSize)
  OZMCMP(nTotalAllowedBLOBSizeSingleShot)
  OZMCMP(nTotalAllowedBLOBSizeMaintained)
  OZMCMP(nActiveCUDAStreamPerDevice)
  OZMCMP(isSwapAllBLOBsToDisk)
  OZMCMP(isRestoreAllBLOBsFromDisk)
  OZMCMP(isAllowBLOBFileMapping)
  OZMCMP(isSaveDefaultSubObjects)
  OZMCMP(isMarkDataInOarFilesNotValidOnDiskDuringLoad)
  OZMCMP(isCompressBLOBDataOnSave)
  OZMCMP(isFlushDataStoreFileTableImmediately)
  OZMCMP(ePrefetchStatusTimeFormat)
  OZMCMP(eCompressionBypassMode)
  OZMCMP(cWatermarkMemoryDumpFileName)
  OZMCMP(iWatermark)
  OZMCMP(iDumpFromWatermark)
  OZMCMP(isPerformMemoryDump)
  OZMCMP(isOutputMemoryStatistics)
  OZMCMP(isEnableBacktrace)
  OZMCMP(isPerformProfileDump)
  OZMCMP(isPerformProfileClear)
  OZMCMP(isLogDataProductionActivityTimeouts)
  OZMCMP(nDataProductionActivityTimeout)
  OZMCMP(cLogMessage)
#undef OZMCMP
  return false;
}

int32_t FileCacheMB(int64_t nBytes)
{
  return (int32_t)(nBytes / (1 << 20));
}

void ApplyCacheDirectory(Obj_t *p)
{
  S &s = p->cSettings;
  if (!(s.cCacheDirectory == p->cApplied.cCacheDirectory)) {
    if (s.cCacheDirectory.GetNonNullBuffer()[0] == 0)
      OzmBLOBData_c::SetDefaultSwapFolder();
    else if (!OzmFile_SetCacheFolder(s.cCacheDirectory.GetNonNullBuffer()))
      OzmObj_AddErrorMessage(1, "Cache folder does not exist. Using old folder.");
  }
  char aFolder[261];
  OzmFile_GetCacheFolder(aFolder, sizeof(aFolder));
  s.cCacheDirectory = aFolder;
  p->cApplied.cCacheDirectory = s.cCacheDirectory;
}

void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = static_cast<Obj_t *>(pObj);
  g_pInstance = p;
  g_gInstanceID = OzmFullObjID_g(pObj->GetThreadID(), OzmObj_GetOzmObjID(pObj));
  const Defaults_s &d = GetDefaults();
  const int32_t nPhysicalCPU = (int32_t)OzmSystem_GetPhysicalMemoryMB();
  p->cReports = d.cReports;
  p->cReports.nTotalGPUCacheMax = p->cReports.nTotalGPUCacheAllocated = 0;
  p->cSettings = d.cSettings;
  p->cSettings.cLogFile = OzmLogStream_GetLogFileName() ? OzmLogStream_GetLogFileName() : "";
  p->cSettings.nFileCacheMax = p->cApplied.nFileCacheMax = FileCacheMB(OzmFileSystemCache_c::GetCapacity());
  p->cSettings.nFileCacheUsed = p->cApplied.nFileCacheUsed =
      FileCacheMB(OzmFileSystemCache_c::GetUsedBytes());
  p->cReports.cCacheStatus = "Initializing cache...";
  p->cReports.nPhysicalGPUMemory = 0;
  p->cReports.nPhysicalCPUMemory = nPhysicalCPU;
  p->UpdateTotalGPUCacheMax();
  p->UpdateTotalGPUCacheAllocated();
}

void OnBeginDelete(OzmObj_c *pObj, OzmEC_c *)
{
  {
    OzmScopedLock oLock(ActivityMutex(), __FILE__, __LINE__);
    if (g_pActivities)
      for (const auto &r : *g_pActivities)
        OzmLog_c::Message(4, "Kavra",
                          "OzmConfigMemoryManagement_c activity incomplete on shutdown: %llu: %s\n",
                          (unsigned long long)r.first, r.second.cDescription.GetNonNullBuffer());
    g_pActivities.reset();
  }
  if (g_pInstance == pObj) {
    g_pInstance = nullptr;
    g_gInstanceID = OzmFullObjID_g();
  }
}

void OnUpdateInternalData(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = static_cast<Obj_t *>(pObj);
  S &s = p->cSettings;
  S &a = p->cApplied;
  const OzmFullObjID_g gThis(pObj->GetThreadID(), OzmObj_GetOzmObjID(pObj));
  if (g_gInstanceID.nThreadID != gThis.nThreadID || g_gInstanceID.nObjID != gThis.nObjID)
    g_gInstanceID = gThis;
  OzmObjStore_SetSaveDefaultSubObjects(s.isSaveDefaultSubObjects != 0);
  ApplyCacheDirectory(p);
  OzmFile_SetBlockSizes(s.nFileReadBlockSize, s.nFileWriteBlockSize);
  p->cReports.nPhysicalGPUMemory = 0; // no GPU memory probe without a display
  s.nFileCacheUsed = FileCacheMB(OzmFileSystemCache_c::GetUsedBytes());
  // No processing units with CUDA exist: the CUDA switches and stream count are kept, not pushed.

  if (!IsChanged(s, a)) return;

  // The volume data caches' budgets, in bytes and milliseconds.
  OzmVolumeDataCacheLimits_s oLimits;
  oLimits.nProcessingGPUCacheMax = (int64_t)s.nProcessingGPUCacheMax << 20;
  oLimits.nProcessingCPUCacheMax = (int64_t)s.nProcessingCPUCacheMax << 20;
  oLimits.nRSTRenderingGPUCacheMax = (int64_t)s.nRSTRenderingGPUCacheMax << 20;
  oLimits.nCompressedVolumeDataCPUCacheMax = (int64_t)s.nCompressedVolumeDataCPUCacheMax << 20;
  oLimits.nProcessingGPUCacheTimeout =
      (int32_t)std::clamp<int64_t>((int64_t)s.nProcessingGPUCacheTimeout * 1000, 0, INT32_MAX);
  oLimits.isLeaveUnmanagedDataAround = s.isLeaveUnmanagedDataAround != 0;
  OzmVolumeDataCache_SetLimits(oLimits);

  p->UpdateTotalGPUCacheMax();
  if (s.isSwapAllBLOBsToDisk) {
    s.isSwapAllBLOBsToDisk = 0;
    const int64_t nTarget = (int64_t)s.nTotalAllowedBLOBSizeSingleShot * 1024;
    OzmBLOBData_c::SwapOutUntil(nTarget > 0 ? (uint64_t)nTarget : 0);
  }
  if (s.nTotalAllowedBLOBSizeMaintained != a.nTotalAllowedBLOBSizeMaintained) {
    const int64_t nLimit = (int64_t)s.nTotalAllowedBLOBSizeMaintained * 1024;
    OzmBLOBData_c::SetMemoryLimit(nLimit > 0 ? (uint64_t)nLimit : 0);
    a.nTotalAllowedBLOBSizeMaintained = s.nTotalAllowedBLOBSizeMaintained;
  }
  if (s.isRestoreAllBLOBsFromDisk) {
    s.isRestoreAllBLOBsFromDisk = 0;
    OzmBLOBData_c::SwapInAll();
  }
  if (s.nGPUDecompressMax < 1) s.nGPUDecompressMax = 1;
  if (s.nGPUDecompressMax > 100) s.nGPUDecompressMax = 100;
  a.nIndexPageMax = s.nIndexPageMax;
  a.nIndexPageSize = s.nIndexPageSize;
  // The wavelet codec has no GPU path: the per-unit switches are kept for it.
  if (s.nFileCacheMax != a.nFileCacheMax) {
    a.nFileCacheMax = s.nFileCacheMax;
    OzmFileSystemCache_c::SetCapacity((int64_t)s.nFileCacheMax << 20);
  }
  a.nFileCacheUsed = s.nFileCacheUsed;
  a.nTotalBLOBSizeInMemory = s.nTotalBLOBSizeInMemory;
  a.nTotalBLOBSizeSwappedOut = s.nTotalBLOBSizeSwappedOut;
  a.nTotalBLOBSizeDeferred = s.nTotalBLOBSizeDeferred;
  a.nTotalBLOBSize = s.nTotalBLOBSize;
  // The memory wrappers keep no watermark and no backtraces: the values are only remembered.
  if (s.iWatermark != a.iWatermark && s.iWatermark < 0) s.iWatermark = 0;
  if (s.isPerformMemoryDump != a.isPerformMemoryDump) s.isPerformMemoryDump = 0;
  s.isOutputMemoryStatistics = 0;
  if (s.cLogMessage.GetNonNullBuffer()[0]) {
    OzmString_c cSource = s.cLogMessageSource;
    OzmString_c cText = s.cLogMessage;
    s.cLogMessage = "";
    if (!cSource.GetNonNullBuffer()[0]) cSource = "External";
    const char *szText = cText.GetNonNullBuffer();
    const size_t nLength = strlen(szText);
    if (nLength == 0 || szText[nLength - 1] != '\n') cText.Add("\n");
    OzmLog_c::MessageText(2, cSource.GetNonNullBuffer(), cText.GetNonNullBuffer());
  }
  // No profiler is built in: the two actions only clear themselves.
  s.isPerformProfileDump = 0;
  s.isPerformProfileClear = 0;
  p->cApplied = s;
}

void OnBLOBStatistics(const OzmBLOBDataMemoryStats_s *pStats)
{
  Obj_t::UpdateBLOBStatistics(pStats->nBytesInMemory, pStats->nBytesSwappedOut, pStats->nBytesDeferred);
}

struct EnumRow_s
{
  int32_t eValue;
  const char *szInternal;
  const char *szVisible;
  const char *szDescription;
};

template <size_t N>
void RegisterEnum(const char *szName, const char *szDisplayName, const char *szPluralDisplayName,
                  const char *szDescription, OzmEnumValueListOzmObjTypeContext_c *pContext,
                  const EnumRow_s (&aRows)[N])
{
  pContext->cValueList.Clear();
  for (const EnumRow_s &r : aRows)
    pContext->AddEnumValue(nullptr, r.eValue, r.szVisible, r.szInternal, r.szDescription, 0, nullptr);
  OzmObjType_Register(szName, "OzmEnum32", 4, szDisplayName, szPluralDisplayName, szDescription, nullptr,
                      pContext);
}

const EnumRow_s c_aPrefetchFormats[] = {
    {1, "DDHHMMSS", "DD:HH:MM:SS", "DD:HH:MM:SS"},
    {0, "hhmmssmm", "hh:mm:ss:mm", "hh:mm:ss:mm"},
};
const EnumRow_s c_aBypassModes[] = {
    {0, "None", "None", "Compression/Decompression is enabled"},
    {1, "Compression", "Compression", "Bypass compression"},
    {2, "Decompression", "Decompression", "Bypass decompression"},
    {3, "Both", "Both", "Bypass compression and decompression"},
};

// One row of the member table: in the settings block or the reports, an array of eight or one value.
struct Row_s
{
  const char *szValueType;
  bool isReport;
  size_t nOffset;
  int32_t nCount;
  const char *szName;
  int32_t nFlags;
  const char *szCategory;
  const char *szDisplayName;
  const char *szDescription;
  const char *szCategoryBefore; // a sub-object category registered just before the row
};

#define OZMS(x) false, offsetof(S, x), 1
#define OZMR(x) true, offsetof(R, x), 1
#define OZMSA(x) false, offsetof(S, x), OZMCONFIGMM_UNIT_COUNT
#define OZMRA(x) true, offsetof(R, x), OZMCONFIGMM_UNIT_COUNT

const char *const c_szGPUAllocated = "This GPU memory is allocated and used as needed.";
const char *const c_szCPUAllocated = "This CPU memory is allocated and used as needed.";

const Row_s c_aRows[] = {
    {"N32Slider0_2047", OZMR(nPhysicalGPUMemory), "nPhysicalGPUMemory", 1, "GPUCaching",
     "Physical GPU memory (MB)", "This read-only property reports the physical GPU memory (in MB)", nullptr},
    {"N32Slider0_2047", OZMR(nPhysicalCPUMemory), "nPhysicalCPUMemory", 1, "CPUCaching",
     "Physical CPU memory (MB)", "This read-only property reports the physical CPU memory (in MB)", nullptr},
    {"N32Slider0_2047", OZMR(nTotalGPUCacheMax), "nTotalGPUCacheMax", 1, "GPUCaching",
     "Total GPU cache max (MB)", "This read-only property reports the total GPU cache budget (in MB)",
     nullptr},
    {"N32Slider0_2047", OZMR(nTotalGPUCacheAllocated), "nTotalGPUCacheAllocated", 1, "GPUCaching",
     "Total GPU cache allocated (MB)",
     "This read-only property reports the total GPU cache allocated (in MB)", nullptr},
    {"N32Slider0_2047", OZMS(nProcessingGPUCacheMax), "nProcessingGPUCacheMax", 0, "GPUCaching",
     "Processing GPU cache max (MB)",
     "This property defines the maximum size of the GPU processing cache (in MB). This GPU memory is "
     "allocated and used as needed.",
     nullptr},
    {"N32Slider0_2047", OZMS(nProcessingCPUCacheMax), "nProcessingCPUCacheMax", 0, "CPUCaching",
     "Processing CPU cache max (MB)",
     "This property defines the maximum size of the CPU processing cache (in MB). This CPU memory is "
     "allocated and used as needed.",
     nullptr},
    {"N32Slider0_2047", OZMR(nProcessingGPUCacheAllocated), "nProcessingGPUCacheAllocated", 1, "GPUCaching",
     "Processing GPU cache allocated (MB)", "This read-only property reports the GPU processing cache in use",
     nullptr},
    {"N32Slider0_2047", OZMR(nProcessingCPUCacheAllocated), "nProcessingCPUCacheAllocated", 1, "CPUCaching",
     "Processing CPU cache allocated (MB)", "This read-only property reports the CPU processing cache in use",
     nullptr},
    {"N32Slider0_1000", OZMS(nProcessingGPUCacheTimeout), "nProcessingGPUCacheTimeout", 0, "GPUCaching",
     "Processing GPU cache timeout (seconds)",
     "This property defines the maximum amount of time (in seconds) an item is allowed to linger in the GPU "
     "processing cache after the last access",
     nullptr},
    {"N32Slider0_2047", OZMS(nVirtualTextureRenderingGPUCacheMax), "nVirtualTextureRenderingGPUCacheMax", 0,
     "GPUCaching", "Virtual texture rendering GPU cache max (MB)",
     "This property defines the size of the virtual texture rendering GPU cache (in MB). This GPU memory is "
     "pre-allocated and then used as needed.",
     nullptr},
    {"N32Slider0_2047", OZMR(nVirtualTextureRenderingGPUCacheUsed), "nVirtualTextureRenderingGPUCacheUsed", 1,
     "GPUCaching", "Virtual texture rendering GPU cache used (MB)",
     "This read-only property reports the virtual texture rendering GPU cache in use", nullptr},
    {"N32Slider0_2047", OZMS(nVirtualTextureRenderingGPUTransferMax),
     "nVirtualTextureRenderingGPUTransferMax", 0, "GPUCaching",
     "Virtual texture rendering GPU transfer queue max (MB)",
     "This property defines the size of the virtual texture transfer queue (in MB). This GPU memory is "
     "pre-allocated and then used as needed.",
     nullptr},
    {"N32Slider0_2047", OZMS(nRSTRenderingGPUCacheMax), "nRSTRenderingGPUCacheMax", 0, "GPUCaching",
     "RST rendering GPU cache max (MB)",
     "This property defines the maximum size of the RST rendering GPU cache (in MB). This GPU memory is "
     "allocated and used as needed.",
     nullptr},
    {"N32Slider0_2047", OZMR(nRSTRenderingGPUCacheAllocated), "nRSTRenderingGPUCacheAllocated", 1,
     "GPUCaching", "RST rendering GPU cache allocated (MB)",
     "This read-only property reports the RST rendering GPU cache in use", nullptr},
    {"N32Slider1_100", OZMS(nGPUDecompressMax), "nGPUDecompressMax", 0, "GPUCaching",
     "GPU decompression (max/frame)",
     "This property determines the maximum number of volume chunks that the GPU is allowed to decompress per "
     "internal application tick",
     nullptr},
    {"R32Slider0_10", OZMS(rCacheLoadCutoff), "rCacheLoadCutoff", 0, "CPUCaching", "Cache load cutoff",
     "This property defines a threshold for loading volume cubes independently of the cache size. Setting "
     "this to higher values (1.0 and above) will block cubes from being loaded even if the cache size would "
     "normally allow so. This can for instance be used to force cubes to be loaded only inside probes and "
     "other objects which has a strong cache bias.",
     nullptr},
    {"BOOL", OZMS(isLeaveUnmanagedDataAround), "isLeaveUnmanagedDataAround", 0, "GPUCaching",
     "Leave unmanaged data around",
     "This property determines if cache items that have no score and aren't in the MRU cache are allowed to "
     "linger until the space is needed for something else.",
     nullptr},
    {"N32Slider0_2047", OZMS(nCompressedVolumeDataCPUCacheMax), "nCompressedVolumeDataCPUCacheMax", 0,
     "CPUCaching", "Compressed volume data CPU cache max (MB)",
     "This property defines the maximum size of the compressed volume data CPU cache (in MB). This CPU "
     "memory is allocated and used as needed.",
     nullptr},
    {"N32Slider0_2047", OZMR(nCompressedVolumeDataCPUCacheAllocated),
     "nCompressedVolumeDataCPUCacheAllocated", 1, "CPUCaching",
     "Compressed volume data CPU cache allocated (MB)",
     "This read-only property reports the compressed volume data CPU cache in use", nullptr},
    {"BOOL", OZMS(isDisableVirtualTextureCaching), "isDisableVirtualTextureCaching", 16, "GPUCaching",
     "Disable virtual texture caching", "This property disables virtual texture caching", nullptr},
    {"BOOL", OZMS(isEnableViewDependentCaching), "isEnableViewDependentCaching", 16, "GPUCaching",
     "Enable view dependent virtual texture caching",
     "This property enables view dependent virtual texture caching", nullptr},
    {"N32", OZMR(nMaxVirtualTextures), "nMaxVirtualTextures", 2049, "GPUCaching",
     "Max number of unique virtual textures",
     "This property reports the maximum number of unique virtual textures", nullptr},
    {"N32", OZMR(nVirtualTextures), "nVirtualTextures", 1, "GPUCaching", "Number of unique virtual textures",
     "This property reports the current number of unique virtual textures. Each unique combination of a QBX, "
     "dimension source/factors and load format used by enabled probe view contexts counts as a virtual "
     "texture.",
     nullptr},
    {"N32", OZMR(nMaxPrioritizedVirtualTextureTiles), "nMaxPrioritizedVirtualTextureTiles", 2049,
     "GPUCaching", "Max number of prioritized virtual texture tiles",
     "This property reports the maximum number of prioritized virtual texture tiles", nullptr},
    {"N32", OZMR(nPrioritizedVirtualTextureTiles), "nPrioritizedVirtualTextureTiles", 1, "GPUCaching",
     "Number of prioritized virtual texture tiles",
     "This property reports the number of prioritized virtual texture tiles", nullptr},
    {"N32", OZMR(nVirtualTextureCacheProgress), "nVirtualTextureCacheProgress", 1, "GPUCaching",
     "Virtual texture cache progress in tiles", "This property reports the virtual texture cache progress",
     nullptr},
    {"N32", OZMR(nMaxVirtualTexturePageTableBlocks), "nMaxVirtualTexturePageTableBlocks", 1, "GPUCaching",
     "Max number of virtual texture page table blocks",
     "This property reports the maximum number of virtual texture page table blocks. The page table will be "
     "reallocated when this limit is reached. Each block contains up to eight page table entries.",
     nullptr},
    {"N32", OZMR(nVirtualTexturePageTableBlocks), "nVirtualTexturePageTableBlocks", 1, "GPUCaching",
     "Number of virtual texture page table blocks",
     "This property reports the number of virtual texture page table blocks", nullptr},
    {"N32Slider0_2047", OZMRA(anPhysicalCUDAMemory), "nPhysicalCUDAMemory", 1, "GPUCaching",
     "Physical CUDA memory (MB)", "This read-only property reports the physical memory of a CUDA device",
     nullptr},
    {"N32Slider0_4095", OZMRA(anCUDACores), "nCUDACores", 1, "GPUCaching", "CUDA Cores",
     "This read-only property reports the number of cores of a CUDA device", nullptr},
    {"BOOL", OZMSA(aisEnableProcessingThread), "isEnableProcessingThread", 0, "GPUCaching",
     "Enable multithreaded volume data processing for processing thread",
     "This property enables multithreaded volume data processing for a processing thread", nullptr},
    {"BOOL", OZMSA(aisEnableGPUWaveletCompression), "isEnableGPUWaveletCompression", 16, "GPUCaching",
     "Enable gpu wavelet compression and decompression processing thread",
     "This property enables gpu wavelet compression and decompression for a processing thread", nullptr},
    {"BOOL", OZMS(isDisableCUDASupport), "isDisableCUDASupport", 0, "GPUCaching", "Disable CUDA support",
     "This property disables CUDA support", nullptr},
    {"OzmString", OZMR(cCacheStatus), "cCacheStatus", 17, "Behavior", "Cache status",
     "This read-only property reports the status of the cache", nullptr},
    {"BOOL", OZMR(isCPUEquilibrium), "isCPUEquilibrium", 1, "Behavior", "CPU cache equilibrium",
     "This property is a read-only flag describing whether the CPU cache is in equilibrium", nullptr},
    {"BOOL", OZMR(isGPUEquilibrium), "isGPUEquilibrium", 1, "Behavior", "GPU cache equilibrium",
     "This property is a read-only flag describing whether the GPU cache is in equilibrium", nullptr},
    {"BOOL", OZMR(isRenderingEquilibrium), "isRenderingEquilibrium", 131073, "Behavior",
     "Rendering equilibrium",
     "This property is a read-only flag describing whether rendering is in equilibrium or not. For rendering "
     "to be in equilibrium, the CPU cache and GPU cache must be in equilibrium (i.e. there must be no volume "
     "data being loaded or produced) and there must not be any procedural shape/property data being "
     "produced.",
     nullptr},
    {"OzmString", OZMS(cWatermarkMemoryDumpFileName), "cWatermarkMemoryDumpFileName", 16, "MemDebugging",
     "Memory dump file", "This property defines the file of the memory dump", "MemDebugging"},
    {"I32", OZMS(iWatermark), "iWatermark", 16, "MemDebugging", "Watermark threshold",
     "This property defines the allocation watermark", nullptr},
    {"I32", OZMS(iDumpFromWatermark), "iDumpFromWatermark", 16, "MemDebugging", "Dump watermark threshold",
     "This property defines the watermark the dump starts from", nullptr},
    {"BOOL", OZMS(isEnableBacktrace), "isEnableBacktrace", 16, "MemDebugging", "Enable backtrace",
     "This property enables a backtrace per allocation", nullptr},
    {"ActionBOOL", OZMS(isPerformMemoryDump), "isPerformMemoryDump", 16, "MemDebugging",
     "Output watermark data", "This action outputs the watermark data", nullptr},
    {"ActionBOOL", OZMS(isOutputMemoryStatistics), "isOutputMemoryStatistics", 0, "Behavior",
     "Output memory statistics",
     "This action can be invoked (when running the debug version of Kavra) to output the file "
     "'OzmMemStatistics.txt' which describes the current memory usage",
     nullptr},
    {"ActionBOOL", OZMS(isPerformProfileDump), "isPerformProfileDump", 16, "MemDebugging",
     "Dump profiling-data", "This action dumps the profiling data", nullptr},
    {"ActionBOOL", OZMS(isPerformProfileClear), "isPerformProfileClear", 16, "MemDebugging",
     "Clear profiling timers", "This action clears the profiling timers", nullptr},
    {"BOOL", OZMS(isLogDataProductionActivityTimeouts), "isLogDataProductionActivityTimeouts", 0,
     "MemDebugging", "Log data production activity timeouts?",
     "This property determines whether data production activities that time out are logged", nullptr},
    {"N32", OZMS(nDataProductionActivityTimeout), "nDataProductionActivityTimeout", 0, "MemDebugging",
     "Data production activity timeout (in ms)",
     "This property defines the time after which a data production activity is logged (in ms)", nullptr},
    {"N32Slider0_2047", OZMS(nTotalAllowedBLOBSizeMaintained), "nTotalAllowedBLOBSizeMaintained", 0,
     "Behavior", "Continuous attempt max Mem (kB) 0 to disable.",
     "This property defines the BLOB memory that is kept continuously (in kB); 0 disables it", nullptr},
    {"N32Slider0_2047", OZMS(nTotalBLOBSizeInMemory), "nTotalBLOBSizeInMemory", 2049, "Behavior",
     "Total BLOB size Memory (KB)", "This property reports the BLOB memory in use (in KB)", nullptr},
    {"N32Slider0_2047", OZMS(nTotalBLOBSizeSwappedOut), "nTotalBLOBSizeSwappedOut", 2049, "Behavior",
     "Total BLOB size Disk (KB)", "This property reports the BLOB data swapped to disk (in KB)", nullptr},
    {"N32Slider0_2047", OZMS(nTotalBLOBSizeDeferred), "nTotalBLOBSizeDeferred", 2049, "Behavior",
     "Total BLOB size Deferred (KB)", "This property reports the deferred BLOB data (in KB)", nullptr},
    {"N32Slider0_2047", OZMS(nTotalBLOBSize), "nTotalBLOBSize", 2049, "Behavior",
     "Total BLOB size Mem+Disk (KB)", "This property reports the BLOB data in memory and on disk (in KB)",
     nullptr},
    {"N32Slider0_2047", OZMS(nTotalAllowedBLOBSizeSingleShot), "nTotalAllowedBLOBSizeSingleShot", 0,
     "Behavior", "Single shot attempt max Mem (kB)",
     "This property defines the BLOB memory that remains after swapping all BLOBs to disk (in kB)", nullptr},
    {"ActionBOOL", OZMS(isSwapAllBLOBsToDisk), "isSwapAllBLOBsToDisk", 0, "Behavior",
     "Swap all BLOBs to disk", "This action swaps BLOBs to disk", nullptr},
    {"ActionBOOL", OZMS(isRestoreAllBLOBsFromDisk), "isRestoreAllBLOBsFromDisk", 0, "Behavior",
     "Restore all BLOBs from disk", "This action restores every BLOB swapped to disk", nullptr},
    {"BOOL", OZMS(isAllowBLOBFileMapping), "isAllowBLOBFileMapping", 0, "Behavior", "Allow BLOB file mapping",
     "This property allows BLOB data to be mapped from files", nullptr},
    {"BOOL", OZMS(isSaveDefaultSubObjects), "isSaveDefaultSubObjects", 0, "Behavior",
     "Save default sub-objects",
     "This property determines whether sub-objects holding their default are saved", nullptr},
    {"BOOL", OZMS(isMarkDataInOarFilesNotValidOnDiskDuringLoad),
     "isMarkDataInOarFilesNotValidOnDiskDuringLoad", 0, "Behavior",
     "Mark data in OAR files not valid on disk during load",
     "This property marks data read from archive files as not valid on disk. When set to true, this means "
     "that a subsequent save would serialize all of that data to an OCS file instead.",
     nullptr},
    {"BOOL", OZMS(isCompressBLOBDataOnSave), "isCompressBLOBDataOnSave", 0, "Behavior",
     "Compress BLOB data on save", "This property determines whether BLOB data is compressed on save",
     nullptr},
    {"BOOL", OZMS(isFlushDataStoreFileTableImmediately), "isFlushDataStoreFileTableImmediately", 0,
     "Behavior", "Flush data store file table immediately",
     "This parameter determines whether or not to flush the file table of a data store container (.ocs) file "
     "to disk when it is written. Setting it to true guarantees that the file will not be corrupted due to a "
     "failure with the operating system file cache. However, it can also make serialization operations "
     "significantly slower, so it is disabled by default.",
     nullptr},
    {"OzmString", OZMS(cLogFile), "cLogFile", 1, "MemDebugging", "Log file",
     "This read-only property reports the path of the log file", nullptr},
    {"OzmString", OZMS(cLogMessageSource), "cLogMessageSource", 1538, "MemDebugging", "Log message source",
     "This property defines the source of the next external log message", nullptr},
    {"OzmString", OZMS(cLogMessage), "cLogMessage", 1538, "MemDebugging", "Log message",
     "This property passes an external message to the log", nullptr},
    {"N32Slider0_2047", OZMS(nFileCacheMax), "nFileCacheMax", 0, "FileCaching", "File cache size (MB)",
     "This property defines the size of the file cache (in MB)", "FileCaching"},
    {"N32Slider0_2047", OZMS(nFileCacheUsed), "nFileCacheUsed", 1, "FileCaching", "File cache used (MB)",
     "This property reports the file cache in use (in MB)", nullptr},
    {"N32Slider0_2047", OZMS(nIndexPageMax), "nIndexPageMax", 0, "DataStore",
     "Max number of index pages in memory", "This property defines the number of index pages kept in memory",
     "DataStore"},
    {"N32Slider0_2047", OZMS(nIndexPageSize), "nIndexPageSize", 0, "DataStore", "Number of indexes per page",
     "This property defines the number of indexes per index page", nullptr},
    {"OzmString", OZMS(cCacheDirectory), "cCacheDirectory", 0, "DataStore", "Cache directory (Override)",
     "This parameter specifies the location of the cache directory. If set to an empty string a default "
     "temporary folder suggested by the operating system will be used. If a non-existing directory is "
     "specified an exception will be thrown.",
     nullptr},
    {"N32", OZMS(nFileReadBlockSize), "nFileReadBlockSize", 0, "Behavior", "File read block size",
     "This property defines the piece size of file reads (in bytes)", nullptr},
    {"N32", OZMS(nFileWriteBlockSize), "nFileWriteBlockSize", 0, "Behavior", "File write block size",
     "This property defines the piece size of file writes (in bytes)", nullptr},
    {"N32", OZMR(nMemoryScanOperations), "nMemoryScanOperations", 2053, "Behavior", "Memory scan operations",
     "This read-only property reports the number of processing intensive memory scan operations (e.g. to "
     "find the min/max value in an array). It is provided for debugging/profiling purposes only",
     nullptr},
    {"N32", OZMS(nMaxRenderingTileWidth), "nMaxRenderingTileWidth", 0, "Behavior",
     "Maximum rendering-tile width", "This property defines the maximum width of a rendering tile", nullptr},
    {"N32", OZMS(nMaxRenderingTileHeight), "nMaxRenderingTileHeight", 0, "Behavior",
     "Maximum rendering-tile height", "This property defines the maximum height of a rendering tile",
     nullptr},
    {"OzmPrefetchStatusTimeFormat", OZMS(ePrefetchStatusTimeFormat), "ePrefetchStatusTimeFormat", 0,
     "Behavior", "Prefetch status time-format",
     "This property defines the display format of prefetch timings", nullptr},
    {"N32Slider1_4", OZMS(nActiveCUDAStreamPerDevice), "nActiveCUDAStreamPerDevice", 0, "Behavior",
     "Number of active CUDA streams per device",
     "This property defines the number of active CUDA streams per device. Increasing this will also increase "
     "the memory usage of all plugins using CUDA.",
     nullptr},
    {"OzmBypassCompressionMode", OZMS(eCompressionBypassMode), "eCompressionBypassMode", 16, "Behavior",
     "Bypass Compression Mode",
     "This property allows for controlling if wavelet compression or decompression should be bypassed and "
     "junk returned instead",
     nullptr},
    {"BOOL", OZMS(isRegisterCUDACallback), "isRegisterCUDACallback", 0, "Behavior",
     "Register CUDA callback to check for plugin errors",
     "This property registers a CUDA callback that checks for plugin errors", nullptr},
};

#undef OZMS
#undef OZMR
#undef OZMSA
#undef OZMRA

struct Category_s
{
  const char *szName;
  const char *szDisplayName;
  const char *szDescription;
};
const Category_s c_aLateCategories[] = {
    {"MemDebugging", "Memory debugging", "Memory allocation debug info"},
    {"FileCaching", "File caching", "File caching"},
    {"DataStore", "Data store", "Data store"},
};

} // namespace

OzmConfigMemoryManagement_c::OzmConfigMemoryManagement_c(const OzmConfigMemoryManagement_c &rOther)
    : OzmObj_tc<OzmConfigMemoryManagement_c, OzmConfigObj_c>(rOther), cSettings(rOther.cSettings),
      cApplied(rOther.cApplied), cReports(rOther.cReports)
{}

OzmConfigMemoryManagement_c::~OzmConfigMemoryManagement_c()
{
  if (g_pInstance == this) g_pInstance = nullptr;
}

OzmConfigMemoryManagement_c *OzmConfigMemoryManagement_c::GetInstance()
{
  return g_pInstance;
}

OzmFullObjID_g OzmConfigMemoryManagement_c::GetInstanceFullID()
{
  return g_gInstanceID;
}

uint8_t
OzmConfigMemoryManagement_c::GetProcessingUnitMask(const OzmConfigMemoryManagementSettings_s &rSettings)
{
  uint8_t uMask = 0;
  for (int32_t i = 0; i < OZMCONFIGMM_UNIT_COUNT; ++i)
    if (rSettings.aisEnableProcessingThread[i]) uMask |= (uint8_t)(1u << i);
  return uMask ? uMask : 1;
}

void OzmConfigMemoryManagement_c::SetReport(const char *szName, int32_t *pMember, int32_t nValue)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(GetOzmObjType());
  const auto *pDescriptor =
      pType ? static_cast<const OzmSubObjType_c *>(pType->FindProperty(szName)) : nullptr;
  SetInt32SubObjWithNotify(pDescriptor, pMember, nValue, false, false);
}

void OzmConfigMemoryManagement_c::SetRSTRenderingGPUCacheAllocated(int32_t n)
{
  SetReport("RSTRenderingGPUCacheAllocated", &cReports.nRSTRenderingGPUCacheAllocated, n);
  UpdateTotalGPUCacheAllocated();
}
void OzmConfigMemoryManagement_c::SetVirtualTextureRenderingGPUCacheUsed(int32_t n)
{
  SetReport("VirtualTextureRenderingGPUCacheUsed", &cReports.nVirtualTextureRenderingGPUCacheUsed, n);
}
void OzmConfigMemoryManagement_c::SetMaxVirtualTextures(int32_t n)
{
  SetReport("MaxVirtualTextures", &cReports.nMaxVirtualTextures, n);
}
void OzmConfigMemoryManagement_c::SetVirtualTextures(int32_t n)
{
  SetReport("VirtualTextures", &cReports.nVirtualTextures, n);
}
void OzmConfigMemoryManagement_c::SetMaxPrioritizedVirtualTextureTiles(int32_t n)
{
  SetReport("MaxPrioritizedVirtualTextureTiles", &cReports.nMaxPrioritizedVirtualTextureTiles, n);
}
void OzmConfigMemoryManagement_c::SetPrioritizedVirtualTextureTiles(int32_t n)
{
  SetReport("PrioritizedVirtualTextureTiles", &cReports.nPrioritizedVirtualTextureTiles, n);
}
void OzmConfigMemoryManagement_c::SetVirtualTextureCacheProgress(int32_t n)
{
  SetReport("VirtualTextureCacheProgress", &cReports.nVirtualTextureCacheProgress, n);
}
void OzmConfigMemoryManagement_c::SetMaxVirtualTexturePageTableBlocks(int32_t n)
{
  SetReport("MaxVirtualTexturePageTableBlocks", &cReports.nMaxVirtualTexturePageTableBlocks, n);
}
void OzmConfigMemoryManagement_c::SetVirtualTexturePageTableBlocks(int32_t n)
{
  SetReport("VirtualTexturePageTableBlocks", &cReports.nVirtualTexturePageTableBlocks, n);
}

void OzmConfigMemoryManagement_c::UpdateTotalGPUCacheMax()
{
  const int32_t n = cSettings.nRSTRenderingGPUCacheMax + cSettings.nVirtualTextureRenderingGPUTransferMax +
                    cSettings.nVirtualTextureRenderingGPUCacheMax + cSettings.nProcessingGPUCacheMax;
  SetReport("TotalGPUCacheMax", &cReports.nTotalGPUCacheMax, n);
}

void OzmConfigMemoryManagement_c::UpdateTotalGPUCacheAllocated()
{
  // The virtual texture memory is pre-allocated: it counts at its maximum.
  const int32_t n = cReports.nRSTRenderingGPUCacheAllocated + cReports.nProcessingGPUCacheAllocated +
                    cSettings.nVirtualTextureRenderingGPUTransferMax +
                    cSettings.nVirtualTextureRenderingGPUCacheMax;
  SetReport("TotalGPUCacheAllocated", &cReports.nTotalGPUCacheAllocated, n);
}

void OzmConfigMemoryManagement_c::SetGPUEquilibrium(bool isEquilibrium)
{
  const int32_t n = isEquilibrium ? 1 : 0;
  if (cReports.isGPUEquilibrium == n) return;
  cReports.isGPUEquilibrium = n;
  cReports.isRenderingEquilibrium = (!HasActivities() && cReports.isCPUEquilibrium && n) ? 1 : 0;
  OzmObj_NotifyChange(this, 1);
}

bool OzmConfigMemoryManagement_c::IsRenderingEquilibrium()
{
  CheckActivityTimeouts();
  return cReports.isRenderingEquilibrium != 0;
}

void OzmConfigMemoryManagement_c::BeginActivity(uint64_t uID, const char *szDescription)
{
  CheckActivityTimeouts();
  OzmScopedLock oLock(ActivityMutex(), __FILE__, __LINE__);
  ActivityMap_t &rMap = Activities();
  auto it = rMap.find(uID);
  if (it == rMap.end()) {
    Activity_s &r = rMap[uID];
    r.nStartMs = NowMs();
    r.nCount = 1;
    r.cDescription = szDescription ? szDescription : "";
    if (rMap.size() == 1) cReports.isRenderingEquilibrium = 0;
  } else {
    it->second.nStartMs = NowMs();
    it->second.isTimeoutReported = false;
    ++it->second.nCount;
    it->second.cDescription.Add("\n");
    it->second.cDescription.Add(szDescription ? szDescription : "");
  }
}

void OzmConfigMemoryManagement_c::EndActivity(uint64_t uID)
{
  {
    OzmScopedLock oLock(ActivityMutex(), __FILE__, __LINE__);
    ActivityMap_t &rMap = Activities();
    auto it = rMap.find(uID);
    if (it != rMap.end() && --it->second.nCount <= 0) {
      rMap.erase(it);
      if (rMap.empty())
        cReports.isRenderingEquilibrium = (cReports.isCPUEquilibrium && cReports.isGPUEquilibrium) ? 1 : 0;
    }
  }
  CheckActivityTimeouts();
}

bool OzmConfigMemoryManagement_c::HasActivities()
{
  OzmScopedLock oLock(ActivityMutex(), __FILE__, __LINE__);
  return g_pActivities && !g_pActivities->empty();
}

void OzmConfigMemoryManagement_c::CheckActivityTimeouts()
{
  if (!cSettings.isLogDataProductionActivityTimeouts) return;
  OzmScopedLock oLock(ActivityMutex(), __FILE__, __LINE__);
  if (!g_pActivities) return;
  const int32_t nNow = NowMs();
  for (auto &r : *g_pActivities) {
    Activity_s &a = r.second;
    if (a.isTimeoutReported || a.nStartMs == 0) continue;
    if ((int64_t)nNow - a.nStartMs > cSettings.nDataProductionActivityTimeout) {
      OzmLog_c::Message(5, "Kavra", "OzmConfigMemoryManagement_c activity timeout: %s\n",
                        a.cDescription.GetNonNullBuffer());
      a.isTimeoutReported = true;
    }
  }
}

void OzmConfigMemoryManagement_c::UpdateBLOBStatistics(int64_t nInMemory, int64_t nSwappedOut,
                                                       int64_t nDeferred)
{
  OzmConfigMemoryManagement_c *p = g_pInstance;
  if (!p) return;
  const int32_t nMemory = (int32_t)(nInMemory >> 10), nSwapped = (int32_t)(nSwappedOut >> 10);
  const int32_t nDeferredKB = (int32_t)(nDeferred >> 10);
  const int32_t nTotal = (int32_t)((nInMemory + nSwappedOut + nDeferred) >> 10);
  S &s = p->cSettings;
  if (s.nTotalBLOBSizeInMemory == nMemory && s.nTotalBLOBSizeSwappedOut == nSwapped &&
      s.nTotalBLOBSizeDeferred == nDeferredKB && s.nTotalBLOBSize == nTotal)
    return;
  for (S *pBlock : {&p->cSettings, &p->cApplied}) {
    pBlock->nTotalBLOBSizeInMemory = nMemory;
    pBlock->nTotalBLOBSizeSwappedOut = nSwapped;
    pBlock->nTotalBLOBSizeDeferred = nDeferredKB;
    pBlock->nTotalBLOBSize = nTotal;
  }
}

void OzmConfigMemoryManagement_c::CountMemoryScan()
{
  if (g_pInstance) ++g_pInstance->cReports.nMemoryScanOperations;
}

void OzmConfigMemoryManagement_RegisterTypes()
{
  const uint16_t uType = OzmObj_RegisterClass<OzmConfigMemoryManagement_c, OzmConfigObj_c>(
      c_szTypeName, "OzmConfigObject", "Memory management", "Memory management",
      "This object contains settings managing the memory handling of the application",
      OzmConfigObj_IsObjCategoryRegistered("Config") ? "Config" : "");
  OzmObjType_GetObjType(uType)->SetSingleton(1);
  OzmObjModel_RegisterOzmSubObjCategory("GPUCaching", "GPU caching", "GPU memory volume data caching", 15);
  OzmObjModel_RegisterOzmSubObjCategory("CPUCaching", "CPU caching", "CPU memory volume data caching", 15);
  OzmObjModel_RegisterOzmSubObjCategory("CachingPolicy", "Caching policy", "Overall caching policy settings",
                                        15);
  RegisterEnum("OzmPrefetchStatusTimeFormat", "Prefetch time string display format",
               "Prefetch time string display formats", "Display format used for displaying prefetch timings",
               &g_oPrefetchFormatContext, c_aPrefetchFormats);
  RegisterEnum("OzmBypassCompressionMode", "Bypass compression mode", "Bypass compression modes",
               "Mode used for controlling bypassing of compression and decompression", &g_oBypassContext,
               c_aBypassModes);

  const Defaults_s &d = GetDefaults();
  for (const Row_s &r : c_aRows) {
    if (r.szCategoryBefore)
      for (const Category_s &c : c_aLateCategories)
        if (strcmp(c.szName, r.szCategoryBefore) == 0)
          OzmObjModel_RegisterOzmSubObjCategory(c.szName, c.szDisplayName, c.szDescription, 15);
    const size_t nBlock = r.isReport ? offsetof(Obj_t, cReports) : offsetof(Obj_t, cSettings);
    const char *pDefault = (r.isReport ? (const char *)&d.cReports : (const char *)&d.cSettings) + r.nOffset;
    const int32_t nOffset = (int32_t)(nBlock + r.nOffset);
    if (r.nCount > 1)
      OzmObjType_AddSubObjArray(c_szTypeName, r.szValueType, nOffset, (int32_t)sizeof(int32_t), r.nCount,
                                r.szName, r.szDisplayName, r.szDescription, r.nFlags, r.szCategory, nullptr,
                                pDefault);
    else
      OzmObjType_AddSubObj(c_szTypeName, r.szValueType, nOffset, r.szName, r.szDisplayName, r.szDescription,
                           r.nFlags, r.szCategory, nullptr, pDefault);
  }

  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  OzmObjType_SetEventHandlerByID(uType, OzmECBeginDelete_c::GetEventType(), &OnBeginDelete);
  OzmObjType_SetEventHandlerByID(uType, OzmECUpdateInternalData_c::GetEventType(), &OnUpdateInternalData);
  // The BLOB storage takes one callback for the process: it is registered once and reaches the live
  // instance only.
  if (!g_isBLOBCallbackRegistered) {
    OzmBLOBData_c::RegisterMemoryCallback(&OnBLOBStatistics);
    g_isBLOBCallbackRegistered = true;
  }
}

void OzmConfigMemoryManagement_UnregisterTypes()
{
  for (const char *szType : {"OzmPrefetchStatusTimeFormat", "OzmBypassCompressionMode"})
    if (OzmObj_FindRegisteredTypeID(szType)) OzmObjType_UnregisterByName(szType, 0);
  uint16_t *pSlot = OzmConfigMemoryManagement_c::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
}
