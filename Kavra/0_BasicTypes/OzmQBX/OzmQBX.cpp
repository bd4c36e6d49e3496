#include "0_BasicTypes/OzmQBX/OzmQBX.h"

#include "0_BasicTypes/ConfigObjTypes/OzmConfigMemoryManagement.h"
#include "0_BasicTypes/OzmDataFlowInputEvents.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyDataEvents.h"
#include "0_BasicTypes/OzmQBXMetadata.h"
#include "0_BasicTypes/OzmRootObj.h"
#include "2_Misc/OzmDebug.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmEnum.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmEventRelay.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmStringSubObj.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

typedef OzmQBX_c Q;

// --- Enumerators -----------------------------------------------------------------------------------------

struct Value_s
{
  int32_t nValue;
  const char *szName;
  const char *szVisible;
  const char *szDescription;
};

const Value_s c_aStatisticsModes[] = {
    {0, "None", "None", "No statistics are collected when producing data"},
    {1, "MinMaxValues", "Min/max values", "The actual min/max value range is recorded when producing data"},
    {2, "MinMaxValuesExcludingValueRangeMinAndLess", "Min/max values excluding value range min and less",
     "The actual min/max value excluding valuerange min and less is recorded when producing data"},
    {3, "Histogram", "Histogram",
     "A full histogram (in addition to actual min/max value range) is recorded when producing data"},
};
const Value_s c_aPrefetchModes[] = {
    {0, "Off", "Off", "No prefetching is performed"},
    {1, "Once", "Once", "All data are prefetched once, after which prefetching is again turned off"},
    {2, "Always", "Always",
     "All data are prefetched, and if some data parameters are changed all cubes are prefetched again "
     "automatically"},
};
const Value_s c_aCompressionPreviewModes[] = {
    {0, "None", "None", "No compression preview"},
    {1, "Compressed", "Compressed", "Show compressed result"},
    {2, "Delta", "Delta", "Show delta between original and compressed"},
};
const Value_s c_aProduceStatuses[] = {
    {2, "Normal", "Normal",
     "Bricks in this dimension group can be produced directly by the QBX or read from the cache file."},
    {1, "Remapped", "Remapped",
     "Bricks in this dimension group can be produced by copying from bricks in another dimension group."},
    {0, "Unavailable", "Unavailable",
     "Bricks in this dimension group cannot be produced. Another dimension group which shares two dimension "
     "indices with this one has to be prefetched first, or some input QBX earlier in the chain needs to be "
     "prefetched."},
};
const Value_s c_aMultithreadingModes[] = {
    {0, "ThreadPerProcessor", "Thread per processor",
     "The default ThreadPerProcessor mode assigns each request to a physical processor, so CPU based plugins "
     "need "
     "to implement their own multithreading using OpenMP."},
    {1, "ForceMultithreadingWhenRemapping", "Force multithreading when remapping",
     "This acts like ThreadPerProcessor when actually producing data and like ForceMultithreadingAlways when "
     "remapping from an already cached dimensiongroup."},
    {2, "ForceMultithreadingAlways", "Force multithreading always",
     "The ForceMultithreadingAlways will pretend there are many CPUs when prefetching and schedule requests "
     "for all "
     "of them. This should _only_ be used by purely CPU based plugins, as the virtual CPU threads don't have "
     "a "
     "CUDA device context."},
};
const Value_s c_aCachePolicies[] = {
    {0, "Normal", "Normal", "This is the default cache policy."},
    {1, "TimeoutImmediately", "Timeout immediately",
     "This cache policy makes the produced data timeout immediately so it is immediately evicted when there "
     "are "
     "no more requests for it."},
};

struct Enum_s
{
  const char *szType;
  const char *szDisplay;
  const char *szDescription;
  const Value_s *pValues;
  int32_t nValues;
};

template <size_t N> constexpr int32_t Count(const Value_s (&)[N])
{
  return (int32_t)N;
}

const Enum_s c_aEnums[] = {
    {"OzmQBXStatisticsMode", "QBX statistics mode enumerator",
     "This enumerator lists the settings for QBX statistics.", c_aStatisticsModes, Count(c_aStatisticsModes)},
    {"OzmQBXPrefetchMode", "QBX prefetch mode enumerator",
     "This enumerator lists the settings for QBX prefetching.", c_aPrefetchModes, Count(c_aPrefetchModes)},
    {"OzmCompressionPreviewMode", "QBX compression preview mode enumerator",
     "This enumerator lists the ways in which QBX compression previews can be applied",
     c_aCompressionPreviewModes, Count(c_aCompressionPreviewModes)},
    {"OzmQBXProduceStatus", "QBX produce status enumerator",
     "This enumerator lists the status of how a dimension group is produced by a QBX.", c_aProduceStatuses,
     Count(c_aProduceStatuses)},
    {"OzmQBXMultithreadingMode", "QBX multithreading mode enumerator",
     "This enumerator lists the multithreading modes of a QBX.", c_aMultithreadingModes,
     Count(c_aMultithreadingModes)},
    {"OzmQBXCachePolicy", "QBX cache policy enumerator", "This enumerator lists the cache policies of a QBX.",
     c_aCachePolicies, Count(c_aCachePolicies)},
};
constexpr int32_t c_nEnums = (int32_t)(sizeof c_aEnums / sizeof c_aEnums[0]);
OzmEnumValueListOzmObjTypeContext_c g_aEnumContexts[c_nEnums];

void RegisterEnums()
{
  for (int32_t i = 0; i < c_nEnums; ++i) {
    const Enum_s &r = c_aEnums[i];
    OzmEnumValueListOzmObjTypeContext_c &rContext = g_aEnumContexts[i];
    if (rContext.cValueList.GetCount() == 0)
      for (int32_t v = 0; v < r.nValues; ++v)
        rContext.AddEnumValue(nullptr, r.pValues[v].nValue, r.pValues[v].szVisible, r.pValues[v].szName,
                              r.pValues[v].szDescription, 0, nullptr);
    char szPlural[96];
    snprintf(szPlural, sizeof szPlural, "%ss", r.szDisplay);
    const uint16_t uType =
        OzmObjType_Register(r.szType, "OzmEnum32", 4, r.szDisplay, szPlural, r.szDescription, "", &rContext);
    if (const uint16_t uEvent = OzmECGetEnumList_c::GetEventType())
      OzmObjType_SetTypeEventHandlerByID(uType, uEvent, &OzmEnum_OnGetEnumList);
  }
}

// --- Categories ------------------------------------------------------------------------------------------

bool HasSubObjCategory(const char *szName)
{
  for (int32_t i = 0; i < OzmObjModel_GetOzmSubObjCategoryCount(); ++i)
    if (strcmp(OzmObjModel_GetOzmSubObjCategory(i)->szInternalName, szName) == 0) return true;
  return false;
}

void EnsureSubObjCategory(const char *szName, const char *szDisplay, const char *szDescription,
                          int32_t nFlags)
{
  if (!HasSubObjCategory(szName))
    OzmObjModel_RegisterOzmSubObjCategory(szName, szDisplay, szDescription, nFlags);
}

// --- Members ---------------------------------------------------------------------------------------------

OzmSubObjTypeContextObjRef_c g_oMetadataContext(0, 1);
OzmSubObjTypeContextObjRef_c g_oInputContext(0, 1);

void Add(const char *szValueType, size_t nOffset, const char *szName, const char *szDisplay, int32_t nFlags,
         const char *szCategory, const char *szDescription, const void *pDefault = nullptr,
         OzmSubObjTypeContext_c *pContext = nullptr)
{
  OzmObjType_AddSubObj("OzmQBX", szValueType, (int32_t)nOffset, szName, szDisplay, szDescription, nFlags,
                       szCategory, pContext, pDefault);
}

const OzmString_c *EmptyText()
{
  return &OzmString_GetEmptyString();
}

void RegisterProperties()
{
  Add("BOOL", offsetof(Q, isSealed), "isSealed", "Seal", 0, "Behavior",
      "Sealing the QBX implies that any change in the input QBXs is ignored. You can only seal a QBX which "
      "is fully "
      "prefetched. You can check if unsealing a QBX will invalidate it by checking if the "
      "InputQBXContentsHash for "
      "each input QBX matches the current ContentsHash of the input QBX. Changing the parameters (which "
      "would "
      "normally cause an invalidation) while the QBX is sealed will result in a runtime error.");
  Add("ActionBOOL", offsetof(Q, isSaveCacheData), "isSaveCacheData", "Save cache data", 0x200, "Actions",
      "Save any modified data in memory to the cache file on disk.");
  Add("ActionBOOL", offsetof(Q, isDeleteCacheData), "isDeleteCacheData", "Delete cache data", 0x200,
      "Actions",
      "Delete all cached data in the cache file on disk. To delete the actual file, set the cache file name "
      "to "
      "blank.");
  const size_t nBlock = offsetof(Q, cInputBlock);
  Add("N32", nBlock + offsetof(OzmDataFlowInputBlock_c, nInputQBXCount), "nInputQBXCount", "Input QBX count",
      0x1, "DataInput", "Number of input QBXs (with the current parameters)");
  // The connection kind comes with the volume data sources; until then the inputs are object references.
  const bool isConnectionKind = OzmObjType_FindIDByName("OzmQBXConnection", 1) != 0;
  OzmObjType_AddSubObjArray("OzmQBX", isConnectionKind ? "OzmQBXConnection" : "OzmObjRef",
                            (int32_t)(nBlock + offsetof(OzmDataFlowInputBlock_c, aoInputQBX)), 8,
                            OZMQBX_MAX_INPUTS, "acInputQBXConnection", "Input QBX",
                            "This property links to a QBX which is used as an input to this QBX",
                            isConnectionKind ? 0x1000 : 0, "DataInput",
                            isConnectionKind ? nullptr : &g_oInputContext, nullptr);
  OzmObjType_AddSubObjArray("OzmQBX", "OzmString",
                            (int32_t)(nBlock + offsetof(OzmDataFlowInputBlock_c, acInputQBXDefaultChannel)),
                            (int32_t)sizeof(OzmString_c), OZMQBX_MAX_INPUTS, "acInputQBXDefaultChannel",
                            "Input QBX Default Channel",
                            "This property specifies the name of the channel which will be used if an input "
                            "channel descriptor for the QBX "
                            "doesn't specify the channel name.",
                            0, "DataInput", nullptr, EmptyText());
  OzmObjType_AddSubObjArray("OzmQBX", "U64", (int32_t)offsetof(Q, auInputQBXContentsHash), 8,
                            OZMQBX_MAX_INPUTS, "auInputQBXContentsHash", "Input QBX ContentsHash",
                            "This property is the ContentsHash of the input QBXs, if an input is changed but "
                            "the contents hash is the same "
                            "as before we don't invalidate this QBX.",
                            0x1, "DataInput", nullptr, nullptr);
  Add("U64", offsetof(Q, uInputDataHash), "uInputDataHash", "Input data hash", 0x8, "Behavior",
      "Input data hash.");
  for (int32_t i = 0; i < OZMQBX_MAX_INPUTS; ++i) {
    char szName[40];
    snprintf(szName, sizeof szName, "alcInputChannelDescriptor%d", i);
    Add("OzmInputChannelDescriptorGrowingList",
        offsetof(Q, alcInputChannelDescriptor) + i * sizeof(OzmInputChannelDescriptorList_t), szName,
        "Input channel descriptors", 0x1, "DataInput",
        "This property contains information about the required channels for each input of this QBX.");
  }
  Add("OzmFileNameQBX", offsetof(Q, cCacheFileName), "cCacheFileName", "Cache file name", 0, "Behavior",
      "This property defines the name of a file which contains a cached version of the volume data held by "
      "this "
      "volume data source, as well as the data needed to regenerate the data. If left empty, no data will be "
      "cached "
      "onto disk",
      EmptyText());
  Add("BOOL", offsetof(Q, isCopyFileWhenCacheFileNameChanges), "isCopyFileWhenCacheFileNameChanges",
      "Copy file when cache file name changes", 0x20E02, "Behavior",
      "This property controls if the original cache file is renamed or copied when the cache file name is "
      "changed.");
  Add("OzmQBXPrefetchMode", offsetof(Q, ePrefetchMode), "ePrefetchMode", "Prefetch", 0x200, "Behavior",
      "This property defines whether this volume data source should prefetch and cache its data. When this "
      "is "
      "enabled (using the settings Once or Always), a cached version of the volume data will be stored in a "
      "file "
      "specified by the CacheFileName parameter");
  Add("BOOL", offsetof(Q, isUseHighMemoryPrefetching), "isUseHighMemoryPrefetching",
      "Use High Memory Prefetching", 0, "Behavior",
      "This Property defines whether to use a faster and more accurate prefetching order, which requires "
      "more "
      "memory per enabled processing unit.");
  Add("OzmQBXStatisticsMode", offsetof(Q, eStatisticsMode), "eStatisticsMode", "Statistics", 0, "Behavior",
      "This property defines what statistics are collected when the QBX produces data.");
  Add("OzmQBXMultithreadingMode", offsetof(Q, eMultiThreadingMode), "eMultiThreadingMode", "Multithreading",
      0x200, "Behavior",
      "This property defines how data requests are assigned to threads, should only be used in conjunction "
      "with "
      "prefetching and with extreme caution.");
  Add("OzmQBXCachePolicy", offsetof(Q, eCachePolicy), "eCachePolicy", "Cache policy", 0x200, "Behavior",
      "This property defines how data which is produced by this QBX should be cached.");
  Add("OzmString", offsetof(Q, cPrefetchStatus), "cPrefetchStatus", "Prefetch status", 0x201, "Behavior",
      "This property describes the current state of the prefetching", EmptyText());
  Add("OzmString", offsetof(Q, cLayerStatusPrefetchStatus), "cLayerStatusPrefetchStatus",
      "Layer Prefetch status", 0x201, "Behavior",
      "This property describes the current state of the prefetching for the actual layer being processed as "
      "a "
      "descriptive string",
      EmptyText());
  Add("R32", offsetof(Q, rLayerStatusPrefetchComplete), "rLayerStatusPrefetchComplete",
      "Layer Prefetch complete", 0x201, "Behavior",
      "This property describes the current state of the prefetching for the actual layer being processed "
      "between "
      "0..1");
  Add("R32Slider0_1", offsetof(Q, rCachedOnDiskFactor), "rCachedOnDiskFactor", "Cached on disk", 0x201,
      "CubeStatistics", "This property displays what fraction of the volume cubes have been cached on disk.");
  Add("OzmString", offsetof(Q, cLastFileError), "cLastFileError", "Last file error", 0, "Behavior",
      "This property contains the last file error (if any).", EmptyText());
  g_oMetadataContext.uRequiredObjType = OzmObjType_FindIDByName("QBXMetadata", 1);
  Add("OzmStrongObjRefGrowingList", offsetof(Q, lpcQBXMetadataList), "lpcQBXMetadataList", "QBX metadata",
      0x128, "Bookkeeping",
      "This parameter is a list containing the metadata (name/value pairs) that is related to the QBX",
      nullptr, g_oMetadataContext.uRequiredObjType ? &g_oMetadataContext : nullptr);
  Add("OzmFullObjID", offsetof(Q, gCopyLayoutFrom), "gCopyLayoutFrom", "Copy layout from", 0x4, "Behavior",
      "This property contains an optional reference to another QBX. Whenever this reference is defined, the "
      "layout "
      "of this QBX is copied from the source QBX before the parameter is again cleared");
  Add("OzmFullObjID", offsetof(Q, gCopyLayoutTo), "gCopyLayoutTo", "Copy layout to", 0x4, "Behavior",
      "This property contains an optional reference to another QBX. Whenever this reference is defined, the "
      "layout "
      "of this QBX is copied to the target QBX before the parameter is again cleared");
  OzmVCL_c::RegisterProperties("OzmQBX", (int32_t)offsetof(Q, cVCL), 0, true, "CubeStatistics", "CubeLayout",
                               "CubeDimensions", "DimensionGroups", "DataFormat", "CubeLODS");
  Add("BOOL", offsetof(Q, isOverrideLODGeneration), "isOverrideLODGeneration", "Override LOD generation", 0,
      "Behavior",
      "When a Volume data source is able to create Level-of-detail data itself, this parameter can be set to "
      "ignore "
      "this ability and instead create subsampled data using one of the built-in Kavra methods");
  Add("OzmCompressionMethod", offsetof(Q, eCompressionMethod), "eCompressionMethod", "Compression method", 0,
      "Behavior",
      "This property specifies which compression method (if any) should be applied when caching the volume "
      "data to "
      "disk");
  Add("R32Slider1_25", offsetof(Q, rCompressionTolerance), "rCompressionTolerance", "Compression tolerance",
      0, "Behavior",
      "This property specifies the compression tolerance [1..25] when using the wavelet compression method. "
      "This "
      "value is the maximum deviation from the original data value when the data is converted to 8-bit using "
      "the "
      "value range. A value of 1 means the maximum allowable loss is the same as quantizing to 8-bit (but "
      "the average "
      "loss will be much much lower than quantizing to 8-bit). Use the compression preview mode to let the "
      "user find "
      "a good value for the tolerance -- it is not a good idea to directly relate the tolerance to the "
      "quality of "
      "the compressed data, as the average loss will in general be an order of magnitude lower than the "
      "allowable "
      "loss.");
  Add("N64", offsetof(Q, nPreviewBytesCompressed), "nPreviewBytesCompressed",
      "Preview compression size when compressed", 0x201, "Behavior",
      "This property contains the number of bytes compressed when PreviewDecompressionOfProducedData is "
      "set.");
  Add("N64", offsetof(Q, nPreviewBytesUncompressed), "nPreviewBytesUncompressed", "Preview size uncompressed",
      0x201, "Behavior",
      "This property contains the number of uncompressed bytes when PreviewDecompressionOfProducedData is "
      "set.");
  Add("R32", offsetof(Q, rCompressionPreviewRatio), "rCompressionPreviewRatio",
      "Preview compression size ratio", 0x201, "Behavior",
      "This property contains ratio between compressed and uncompressed compressed when "
      "PreviewDecompressionOfProducedData is set.");
  Add("R64", offsetof(Q, rPSNR), "rPSNR", "PSNR", 0x201, "Behavior",
      "This property contains signal to noise ratio (quality) of the compressed data when "
      "PreviewDecompressionOfProducedData is set.");
  Add("R64", offsetof(Q, rAverageErrorPercentage), "rAverageErrorPercentage", "AverageErrorPercentage", 0x201,
      "Behavior",
      "This property contains Average Error Percentage of the compressed data when "
      "PreviewDecompressionOfProducedData "
      "is set.");
  Add("R64", offsetof(Q, rMaxErrorPercentage), "rMaxErrorPercentage", "MaxErrorPercentage", 0x201, "Behavior",
      "This property contains Max Error Percentage of the compressed data when "
      "PreviewDecompressionOfProducedData is "
      "set.");
  Add("R64", offsetof(Q, rStandardDeviationPercentage), "rStandardDeviationPercentage",
      "StandardDeviationPercentage", 0x201, "Behavior",
      "This property contains Standard Deviation Percentage of the compressed data when "
      "PreviewDecompressionOfProducedData is set.");
  Add("ActionBOOL", offsetof(Q, ClearPreviewCompressionStats), "ClearPreviewCompressionStats",
      "Clear preview statistics", 0x200, "Behavior",
      "Clears the statistics accumulated when PreviewDecompressionOfProducedData is set");
  Add("OzmCompressionPreviewMode", offsetof(Q, eCompressionPreviewMode), "eCompressionPreviewMode",
      "Compression preview mode", 0, "Behavior",
      "This parameter controls how (and if) to show a preview of the current compression settings. The QBX "
      "cannot be "
      "prefetched while in compression preview mode.");
  Add("R32Range", offsetof(Q, cActualValueRange), "cActualValueRange", "Actual value range", 0x80001,
      "Behavior",
      "This property contains the actual min/max value range recorded when using the MinMaxValues or "
      "Histogram "
      "statistics mode");
  Add("N32Slider1_500", offsetof(Q, nHistogramBucketCount), "nHistogramBucketCount", "Histogram bucket count",
      0, "Behavior",
      "This property defines how many buckets to count for the histogram when using the Histogram statistics "
      "mode");
  Add("OzmBLOB", offsetof(Q, cHistogramBLOB), "cHistogramBLOB", "Histogram contents", 0x1, "Behavior",
      "This property contains the histogram counts (N64) for each bucket of the histogram recorded when "
      "using the "
      "Histogram statistics mode");
  OzmObjType_AddSubObjAlias("OzmQBX", "cCacheFileName", "cOzmFilename");
  OzmObjType_AddSubObjAlias("OzmQBX", "cCacheFileName", "cCacheFilename");
  EnsureSubObjCategory(
      "VolumeChunkInfo", "Volume chunk info",
      "These parameter contains information about the non-empty volume chunks in the Volume data "
      "source",
      17);
  Add("ActionBOOL", offsetof(Q, isRequestAllNonEmptyVolumeSubsets), "isRequestAllNonEmptyVolumeSubsets",
      "Request non-empty volume chunks", 0x100002, "VolumeChunkInfo",
      "This action can be invoked to start a process which sends DeliverVolumeSubset events for all "
      "non-empty "
      "subsets (depending on the bricking of the dataset). Only chunks with LOD lower or equal to the "
      "RequestAllNonEmptyVolumeSubsetsLODLevelMax will be delivered. The progress (0..1) can be found in the "
      "RequestAllNonEmptyVolumeSubsetsProgress property.");
  Add("R32", offsetof(Q, rRequestAllNonEmptyVolumeSubsetsProgress),
      "rRequestAllNonEmptyVolumeSubsetsProgress", "Request non-empty volume chunks progress", 0x1,
      "VolumeChunkInfo",
      "When requesting non-empty volume subsets, this property goes from 0 to 1. When it reaches 1, all "
      "DeliverVolumeSubset events have been triggered.");
  Add("OzmLODLevels", offsetof(Q, eRequestAllNonEmptyVolumeSubsetsLODLevelMax),
      "eRequestAllNonEmptyVolumeSubsetsLODLevelMax", "Request non-empty volume chunks maximum LOD level", 0,
      "VolumeChunkInfo",
      "Request non-empty volume chunks will only deliver chunks with LOD lower or equal to this LOD level");

  // The per-group families: triples first, then pairs.
  const int32_t anOrder[2][2] = {{OZMDIMENSIONGROUP_FIRST_TRIPLE, OZMDIMENSIONGROUP_2D3D_COUNT},
                                 {OZMDIMENSIONGROUP_FIRST_PAIR, OZMDIMENSIONGROUP_FIRST_TRIPLE}};
  EnsureSubObjCategory("CachedDimensiongroups", "Cached Dimensiongroups",
                       "These parameters control which dimensiongroups are cached on disk.", 8);
  for (const int32_t *pRange : anOrder)
    for (int32_t g = pRange[0]; g < pRange[1]; ++g) {
      char szName[48];
      snprintf(szName, sizeof szName, "isCache%s", OzmDimensionGroup_GetName((OzmDimensionGroup_e)g));
      Add("BOOL", offsetof(Q, aisCache) + 4 * g, szName,
          OzmDimensionGroup_GetDisplayText((OzmDimensionGroup_e)g), 0, "CachedDimensiongroups",
          "This property determines whether the dimension group is cached on disk.");
    }
  EnsureSubObjCategory("ProduceStatus", "Produce Status",
                       "These parameters contain the produce status of the dimensiongroups.", 8);
  for (const int32_t *pRange : anOrder)
    for (int32_t g = pRange[0]; g < pRange[1]; ++g) {
      char szName[48];
      snprintf(szName, sizeof szName, "eProduceStatus%s", OzmDimensionGroup_GetName((OzmDimensionGroup_e)g));
      Add("OzmQBXProduceStatus", offsetof(Q, aeProduceStatus) + 4 * g, szName,
          OzmDimensionGroup_GetDisplayText((OzmDimensionGroup_e)g), 0x1, "ProduceStatus",
          "This property contains the produce status of a dimension group.",
          OzmVolumeDataLayout_GetDefaultProduceStatus());
    }
}

OzmQBX_c *InputQBX(OzmDataFlowInputBlock_c &rBlock, int32_t i)
{
  const int64_t *pID = rBlock.GetInputQBXReference(i);
  return pID && *pID != -1 ? dynamic_cast<OzmQBX_c *>(OzmObj_GetOzmObjByID(*pID)) : nullptr;
}

} // namespace

// --- Object ----------------------------------------------------------------------------------------------

OzmQBX_c::OzmQBX_c()
{
  for (int32_t &n : m_anLODSource)
    n = -1;
}

OzmQBX_c::~OzmQBX_c()
{
  // A layout still held here belongs to the registry (withdrawn at "BeginDelete"); nothing is owned directly.
}

void OzmQBX_c::OnExitingEditMode()
{
  OzmObj_tc<OzmQBX_c, OzmDataFlowObject_c>::OnExitingEditMode();
  if (!m_isParametersChangedInEditMode) return;
  m_isParametersChangedInEditMode = 0;
  RefreshFromInputs(ApplyPluginParameters());
}

Ozm::KavraLib::IOzmObj *OzmQBX_c::OnEnterAccessMode(bool isRecursive, OzmObjEnteredList_t *pEntered)
{
  for (int32_t i = 0; i < GetInputQBXCount(); ++i)
    if (OzmQBX_c *pInput = InputQBX(cInputBlock, i)) {
      if (Ozm::KavraLib::IOzmObj *pException = pInput->EnterAccessMode(isRecursive)) return pException;
      if (pEntered) pEntered->Append(pInput);
    }
  if (m_isReady) return nullptr;
  OzmString_c cReason;
  if (!cInputBlock.cInputs.CheckInputsDefined(true, &cReason)) {
    OzmString_c cText("Error entering access mode: ");
    cText.Add(cReason);
    return OzmECException_c::CreateInvalidArgument(cText.GetNonNullBuffer());
  }
  // Waiting until the inputs deliver comes with the readout services.
  return nullptr;
}

void OzmQBX_c::OnExitAccessMode()
{
  for (int32_t i = 0; i < GetInputQBXCount(); ++i)
    if (OzmQBX_c *pInput = InputQBX(cInputBlock, i)) pInput->ExitAccessMode();
}

void OzmQBX_c::DropSubscriptions()
{
  OzmObj_tc<OzmQBX_c, OzmDataFlowObject_c>::DropSubscriptions();
  ReleaseLayout();
}

void OzmQBX_c::RefreshSubscriptions()
{
  RefreshFromInputs(false);
  OzmObj_tc<OzmQBX_c, OzmDataFlowObject_c>::RefreshSubscriptions();
}

void OzmQBX_c::GetTypeDisplayName(OzmString_c *pText) const
{
  OzmObj_tc<OzmQBX_c, OzmDataFlowObject_c>::GetTypeDisplayName(pText);
  if (uFlags & OZMOBJ_CREATING) return;
  pText->Add(" (");
  if (cCacheFileName.IsEmpty())
    pText->Add("caching not enabled");
  else if ((int32_t)(rCachedOnDiskFactor * 100) == 100)
    pText->Add("fully cached on disk");
  else if (rCachedOnDiskFactor == 0)
    pText->Add("not cached on disk");
  else {
    pText->Add((double)rCachedOnDiskFactor * 100, 1);
    pText->Add("% cached on disk");
  }
  if (isSealed) pText->Add(", sealed");
  pText->Add(")");
}

void OzmQBX_c::SetName(const char *szName)
{
  OzmObj_tc<OzmQBX_c, OzmDataFlowObject_c>::SetName(szName);
}

const OzmInputDescriptors_c *OzmQBX_c::GetInputDescriptors() const
{
  static const OzmInputDescriptors_c s_oDescriptors = [] {
    OzmInputDescriptors_c o;
    OzmInputQBXDescriptor_c oInput;
    oInput.Set(OZMINPUTDESCRIPTOR_DERIVED_NAME, "", "", 0);
    o.AddInputQBXDescriptor(oInput);
    return o;
  }();
  return &s_oDescriptors;
}

// --- Operations of OzmQBX_c --------------------------------------------------------------------------------

bool OzmQBX_c::IsReadyToProduce()
{
  return true;
}

OzmStrongObjRefContainer_c *OzmQBX_c::GetPluginParameterList()
{
  return nullptr;
}

int32_t OzmQBX_c::CreateLayer(const OzmVolumeDataLayout_c::CustomLayer_s &rLayer)
{
  if (!m_pLayout) return -1;
  const OzmVolumeDataLayer_c *p = m_pLayout->FindOrCreateLayer(rLayer);
  return p ? p->GetIndex() : -1;
}

bool OzmQBX_c::CanForwardChannel(OzmVolumeDataLayout_c *, int32_t)
{
  return true;
}

void OzmQBX_c::UpdatePrefetchStatus() {}

bool OzmQBX_c::CanProduceLODs()
{
  return false;
}

void OzmQBX_c::RefreshInputs() {}

std::unique_ptr<OzmVolumeDataRequestFactory_c> OzmQBX_c::CreateRequestFactory()
{
  return nullptr;
}

std::unique_ptr<OzmVolumeDataRequest_c> OzmQBX_c::CreateRequest(int32_t)
{
  return std::make_unique<OzmQBXSetConstantRequest_c>(0.0f);
}

OzmDimensionGroup_e OzmQBX_c::GetFullSizeDimensionGroup()
{
  return OzmDimensionGroup_e::None;
}

void OzmQBX_c::CreateLayers() {}

void OzmQBX_c::ClassifyLayers(const OzmVolumeDataLayerDescriptor *, bool) {}

void OzmQBX_c::ClassifyLayer(OzmVolumeDataLayer_c *, bool *) {}

int32_t OzmQBX_c::Get2DBrickSizeFactor()
{
  return 4;
}

bool OzmQBX_c::UseGrowingCacheFile()
{
  return false;
}

Ozm::KavraLib::PluginFactory *OzmQBX_c::GetPluginFactory()
{
  return nullptr;
}

bool OzmQBX_c::OnInputRegionInvalidated(int32_t, const int32_t *, const int32_t *, const uint64_t *)
{
  return false;
}

bool OzmQBX_c::RebuildLayoutFromInputs()
{
  return false;
}

OzmDimensionGroup_e OzmQBX_c::GetDefaultDimensionGroup()
{
  return cVCL.eDimensions == OZMDIMENSION_2 ? OzmDimensionGroup_e::Dimensions_01
                                            : OzmDimensionGroup_e::Dimensions_012;
}

std::unique_ptr<OzmProcessorAssignment_c> OzmQBX_c::CreateProcessorAssignment()
{
  return std::make_unique<OzmDefaultProcessorAssignment_c>(m_uProcessingUnitMask);
}

bool OzmQBX_c::PrepareLayer(int32_t, const OzmVolumeDataLayerDescriptor &, bool)
{
  return true;
}

// --- Layout user -----------------------------------------------------------------------------------------

void OzmQBX_c::OnLayoutRegistered(OzmVolumeDataLayout_c *pLayout)
{
  FindInputIndex(pLayout);
  RefreshFromInputs(true);
}

void OzmQBX_c::OnLayoutRemoved(OzmVolumeDataLayout_c *)
{
  RefreshFromInputs(true);
}

void OzmQBX_c::OnLayoutDestroyed(OzmVolumeDataLayout_c *)
{
  m_auHashes[0] = 0; // the layout parameters count as changed: the own layout is built anew
  RefreshFromInputs(true);
}

void OzmQBX_c::OnProduceStatusChanged(OzmVolumeDataLayout_c *)
{
  ClassifyLayers(nullptr, false);
}

void OzmQBX_c::OnMetadataChanged(OzmVolumeDataLayout_c *)
{
  RefreshFromInputs(false);
}

void OzmQBX_c::OnRegionInvalidated(OzmVolumeDataLayout_c *pLayout, const int32_t anMin[6],
                                   const int32_t anMax[6], uint64_t uHash)
{
  const int32_t nInput = FindInputIndex(pLayout);
  const uint64_t uZero = 0;
  if (!OnInputRegionInvalidated(nInput, anMin, anMax, &uHash)) InvalidateData(&uZero, false);
}

void OzmQBX_c::OnDataInvalidated(OzmVolumeDataLayout_c *pLayout, uint64_t)
{
  FindInputIndex(pLayout);
  const uint64_t uZero = 0;
  InvalidateData(&uZero, false);
}

int32_t OzmQBX_c::FindInputIndex(OzmVolumeDataLayout_c *pLayout)
{
  for (int32_t i = 0; i < OZMQBX_MAX_INPUTS; ++i) {
    OzmQBX_c *pInput = InputQBX(cInputBlock, i);
    if (!pInput || !pLayout || pInput->GetLayout() != pLayout) continue;
    uint64_t *pHash = &auInputQBXContentsHash[i];
    SetInt64SubObjWithNotify(GetOzmSubObjTypeFromPtr(pHash), reinterpret_cast<int64_t *>(pHash),
                             (int64_t)pLayout->GetContentsHash(), false, false);
    return i;
  }
  return 0;
}

void OzmQBX_c::SetLayout(OzmVolumeDataLayout_c *pLayout)
{
  if (pLayout == m_pLayout) return;
  ReleaseLayout();
  m_pLayout = pLayout;
}

void OzmQBX_c::ReleaseLayout()
{
  OzmVolumeDataLayout_c *p = m_pLayout;
  m_pLayout = nullptr;
  if (!p) return;
  if (p->IsRegistered())
    OzmVolumeDataLayout_c::Unregister(p);
  else
    OzmObj_DeleteOzmObj(p, 1);
}

// --- Handlers --------------------------------------------------------------------------------------------

namespace {

// The memory configuration when it lives on the calling thread (volumes of other threads do not subscribe).
OzmConfigMemoryManagement_c *LocalMemoryConfig()
{
  OzmConfigMemoryManagement_c *p = OzmConfigMemoryManagement_c::GetInstance();
  return p && OzmObj_GetOzmObjByID(p->GetOzmObjID()) == p ? p : nullptr;
}

} // namespace

void OzmQBX_c::EndCreateCB(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = dynamic_cast<OzmQBX_c *>(pObj);
  if (!p) return;
  OzmRootObj_c::AddRunObj(p);
  // The memory configuration's changes reach the volume as "RelayNotifyChange".
  if (OzmConfigMemoryManagement_c *pConfig = LocalMemoryConfig()) {
    OzmEventRelay_SubscribeToObj(pConfig, OzmECNotifyChange_c::GetEventType(), 0, p, "OzmQBX_c::EndCreateCB",
                                 0);
    p->m_isMemorySubscribed = 1;
  }
  p->m_isSaveGuard = p->m_isLayoutGuard = p->m_isPluginQueryGuard = 0;
  p->m_isCacheReopenPending = p->m_isCachedGroupsChanged = p->m_isMetadataChanged = 0;
  p->m_nNonEmptyRequestsInFlight = 0;
  p->m_isNonEmptyRunning = 0;
  p->m_nNonEmptyLOD = 0;
  p->m_nNonEmptyChunk = 0;
  p->m_isInputsValid = 0;
  p->m_uLastContentsHash = 0;
  p->m_isLastLODOverride = 0;
  p->m_isParametersChangedInEditMode = 0;
  p->cVCL.SetDefaults(p);
  p->cVCL.uContentsHash = OzmVolumeDataLayout_GetUniqueHash();
  p->lpcQBXMetadataList.SetOwner(p);
  p->cLastFileError.Clear();
  p->m_uProcessingUnitMask = GetConfiguredProcessingUnitMask();
  p->AssignDefaultName();

  p->isSealed = p->isSaveCacheData = p->isDeleteCacheData = 0;
  p->cInputBlock.SetInputQBXCount(0);
  for (int32_t i = 0; i < OZMQBX_MAX_INPUTS; ++i) {
    *p->cInputBlock.GetInputQBXReference(i) = -1;
    p->cInputBlock.acInputQBXDefaultChannel[i].Clear();
    p->auInputQBXContentsHash[i] = 0;
    p->alcInputChannelDescriptor[i].Clear();
  }
  p->uInputDataHash = 0;
  p->cCacheFileName.Clear();
  p->isCopyFileWhenCacheFileNameChanges = 0;
  p->ePrefetchMode = eOzmQBXPrefetchModeOff;
  p->isUseHighMemoryPrefetching = 0;
  p->eStatisticsMode = eOzmQBXStatisticsModeNone;
  p->eMultiThreadingMode = eOzmQBXMultithreadingModeThreadPerProcessor;
  p->eCachePolicy = eOzmQBXCachePolicyNormal;
  p->cPrefetchStatus.Clear();
  p->cLayerStatusPrefetchStatus.Clear();
  p->rLayerStatusPrefetchComplete = 0;
  p->rCachedOnDiskFactor = 0;
  p->gCopyLayoutFrom.Clear();
  p->gCopyLayoutTo.Clear();
  p->isOverrideLODGeneration = 0;
  p->eCompressionMethod = eOzmCompressionMethodWavelet;
  p->rCompressionTolerance = 25;
  p->nPreviewBytesCompressed = p->nPreviewBytesUncompressed = 0;
  p->rCompressionPreviewRatio = 0;
  p->rPSNR = p->rAverageErrorPercentage = p->rMaxErrorPercentage = p->rStandardDeviationPercentage = 0;
  p->ClearPreviewCompressionStats = 0;
  p->eCompressionPreviewMode = eOzmCompressionPreviewModeNone;
  p->cActualValueRange = {0, 0};
  p->nHistogramBucketCount = 256;
  p->cHistogramBLOB.Clear();
  p->isRequestAllNonEmptyVolumeSubsets = 0;
  p->rRequestAllNonEmptyVolumeSubsetsProgress = 0;
  p->eRequestAllNonEmptyVolumeSubsetsLODLevelMax = OZMLODLEVELS_MAX;
  for (int32_t g = 0; g < OZMDIMENSIONGROUP_2D3D_COUNT; ++g) {
    p->aisCache[g] = 0;
    p->aeProduceStatus[g] = eOzmQBXProduceStatusUnavailable;
  }
  p->m_oPrevious = Previous_s();
  p->oQBXLODPlugin = -1;
  for (double &d : p->m_adCompressionAccumulators)
    d = 0;
  p->m_isActualRangeValid = 0;
  p->m_sPendingInputDataRequests.clear();

  p->cInputBlock.Initialize(p, p->cInputDescriptors);
  p->m_isReady = 1;
  for (int32_t &n : p->m_anLODSource)
    n = -1;
}

void OzmQBX_c::PrepareDeleteCB(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = dynamic_cast<OzmQBX_c *>(pObj);
  if (p && p->m_pLayout) OzmVolumeDataCacheImpl_c::GetInstance()->WriteBack(p->m_pLayout, true);
}

void OzmQBX_c::BeginDeleteCB(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = dynamic_cast<OzmQBX_c *>(pObj);
  if (!p) return;
  p->ReleaseLayout();
  p->ReleasePluginInstances();
  OzmConfigMemoryManagement_c *pConfig = LocalMemoryConfig();
  if (p->m_isMemorySubscribed && pConfig)
    OzmEventRelay_UnsubscribeFromObj(pConfig, OzmECNotifyChange_c::GetEventType(), 0, p, 0);
  p->m_isMemorySubscribed = 0;
  OzmRootObj_c::RemoveRunObj(p);
}

// --- Registration ----------------------------------------------------------------------------------------

void OzmQBX_c::RegisterTypes()
{
  // The module's fixed order starts this step with the input channel descriptor types.
  OzmInputChannelDescriptor_RegisterType();
  OzmObjModel_RegisterOzmObjCategory("VolumeObjects", "Volume objects", "");
  OzmObjModel_RegisterOzmObjCategory("QBX", "Volume data sources", "");
  const uint16_t uType = OzmObj_RegisterClass<OzmQBX_c, OzmDataFlowObject_c>(
      "OzmQBX", "OzmDataFlowObject", "Ozm volume data source", "Ozm volume data sources",
      "This is the abstract base class for all Ozm volume data source types", "Abstract");
  OzmObjType_GetObjType(uType)->SetChangeParent(
      OzmObjType_GetObjType(OzmObjType_FindIDByName("OzmDataFlowObject", 0))->GetChangeParent());
  g_oInputContext.uRequiredObjType = uType;
  RegisterEnums();
  OzmObjType_Register("OzmFileNameQBX", "OzmFileName", (uint32_t)sizeof(OzmString_c),
                      "Output volume cache file name", "Output volume cache file names",
                      "Name of volume cache file to output to", nullptr, nullptr);
  OzmObjType_Register("OzmInputFileNameExistingQBX", "OzmInputFileName", (uint32_t)sizeof(OzmString_c),
                      "Input volume cache file name", "Input volume cache file names",
                      "Name of volume cache file to input", nullptr, nullptr);
  EnsureSubObjCategory("PendingVoxelBlocks", "Pending voxel blocks", "", 19);
  // The categories of the layout parameters belong to the info object's step; while it does not exist they
  // are made here.
  EnsureSubObjCategory("CubeStatistics", "Cube statistics",
                       "These parameters describe the contents of the Volume "
                       "data source",
                       10);
  EnsureSubObjCategory("CubeLayout", "Layout",
                       "These parameters describe the layout of the cubes making up the Volume data source",
                       10);
  EnsureSubObjCategory("CubeDimensions", "Dimensions",
                       "These parameters describe the dimensions spanning out the Volume data source", 10);
  EnsureSubObjCategory(
      "DimensionGroups", "Dimension groups",
      "These parameters describe which combinations of dimensions can be fetched from the Volume data "
      "source",
      10);
  EnsureSubObjCategory(
      "DataFormat", "Data format",
      "These parameters describe the data format and value range used in the Volume data source", 10);
  EnsureSubObjCategory("CubeLODS", "LODs",
                       "These parameters describe how the Volume data source handles level-of-detail data",
                       10);
  RegisterProperties();

  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &EndCreateCB);
  OzmObjType_SetEventHandlerByID(uType, OzmECPrepareDelete_c::GetEventType(), &PrepareDeleteCB);
  OzmObjType_SetEventHandlerByID(uType, OzmECBeginDelete_c::GetEventType(), &BeginDeleteCB);
  OzmObjType_SetEventHandlerByID(uType, OzmECUpdateInternalData_c::GetEventType(), &UpdateInternalDataCB);
  struct Handler_s
  {
    uint16_t uEvent;
    bool isRelayed;
    OzmObjEventHandler_t pfn;
  };
  const Handler_s aInputs[] = {
      {OzmECNotifyInputDataChanged_c::GetEventType(), false, &NotifyInputDataChangedCB},
      {OzmECDeliverPropertyData_c::GetEventType(), false, &DeliverPropertyDataCB},
      {OzmECContentsHashChanged_c::GetEventType(), true, &RelayContentsHashChangedCB},
      {OzmECInputsDefinedChanged_c::GetEventType(), true, &RelayInputsDefinedChangedCB},
      {OzmECBeginDelete_c::GetEventType(), true, &RelayBeginDeleteCB},
      {OzmECNotifyChange_c::GetEventType(), true, &RelayNotifyChangeCB},
      {OzmECRun_c::GetEventType(), false, &RunCB},
  };
  for (const Handler_s &r : aInputs) {
    const uint16_t uEvent = r.isRelayed ? OzmEventType_GetRelayEventType(r.uEvent) : r.uEvent;
    if (uEvent) OzmObjType_SetEventHandlerByID(uType, uEvent, r.pfn);
  }
}

OzmSubObjTypeContext_c *OzmQBX_c::GetStoreReferenceContext()
{
  return &g_oInputContext;
}

void OzmQBX_c::UnregisterTypes()
{
  const char *const aszTypes[] = {
      "OzmFileNameQBX",      "OzmInputFileNameExistingQBX", "OzmQBXCachePolicy",  "OzmQBXMultithreadingMode",
      "OzmQBXProduceStatus", "OzmCompressionPreviewMode",   "OzmQBXPrefetchMode", "OzmQBXStatisticsMode"};
  for (const char *szType : aszTypes)
    if (OzmObjType_FindIDByName(szType, 1)) OzmObjType_UnregisterByName(szType, 0);
  uint16_t *pSlot = GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 1);
  *pSlot = 0;
  g_oInputContext.uRequiredObjType = 0;
  g_oMetadataContext.uRequiredObjType = 0;
  OzmInputChannelDescriptor_UnregisterType();
}

uint16_t OzmQBX_GetTypeID()
{
  return OzmQBX_c::GetStaticOzmObjType();
}
