#include "0_BasicTypes/OzmQBX/OzmQBXEvents.h"

#include "0_BasicTypes/OzmPluginParameter.h"
#include "0_BasicTypes/OzmQBX/OzmQBX.h"
#include "4_ObjectModel/OzmEventType.h"

#include <cstddef>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

template <typename EC>
void Add(const char *szValueType, size_t nOffset, const char *szName, const char *szDisplay,
         const char *szDescription, int32_t nFlags = 0, const char *szCategory = "Parameters")
{
  OzmEC_AddPropertyIfKnown(EC::GetTypeName(), szValueType, (int32_t)nOffset, szName, szDisplay, szDescription,
                           nFlags, szCategory, nullptr);
}

} // namespace

void OzmECMergeQBXMetadata_c::RegisterProperties()
{
  typedef OzmECMergeQBXMetadata_c E;
  Add<E>("OzmObjID", offsetof(E, oVolumeDataLayout), "oVolumeDataLayout", "VolumeDataLayout",
         "This property is the object ID of the layout the QBX metadata item applies to.");
  Add<E>("QBXMetadataType", offsetof(E, Type), "Type", "Type",
         "This property indicates what type the QBX metadata item has.");
  Add<E>("OzmString", offsetof(E, cName), "cName", "Name",
         "This property determines the name of the QBX metadata item.");
  Add<E>("OzmString", offsetof(E, cCategory), "cCategory", "Category",
         "This property determines the category (namespace) for the QBX metadata item.");
  Add<E>("OzmBLOB", offsetof(E, cValueBLOB), "cValueBLOB", "ValueBLOB",
         "This property contains the value of the QBX metadata item.");
}

void OzmECQBXStatistics_c::RegisterProperties()
{
  typedef OzmECQBXStatistics_c E;
  Add<E>("I32", offsetof(E, iChannel), "iChannel", "Channel",
         "This property describes which channel the statistics have been collected from");
  Add<E>("R32Range", offsetof(E, cActualValueRange), "cActualValueRange", "Actual value range",
         "This property contains the actual min/max value range recorded when using the MinMaxValues or "
         "Histogram "
         "statistics mode");
  Add<E>("OzmBLOB", offsetof(E, cHistogramBLOB), "cHistogramBLOB", "Histogram contents",
         "This property contains the histogram counts (N64) for each bucket of the histogram recorded when "
         "using "
         "the Histogram statistics mode");
}

void OzmECQBXCompressionStatistics_c::RegisterOwnProperties()
{
  typedef OzmECQBXCompressionStatistics_c E;
  Add<E>("I32", offsetof(E, iChannel), "iChannel", "Channel",
         "This property describes which channel the compression statistics have been collected from");
  Add<E>("R64", offsetof(E, rMaxError), "rMaxError", "MaxError",
         "This property contains the max difference of the original and compressed voxels");
  Add<E>("R64", offsetof(E, rError), "rError", "Error",
         "This property contains the sum of the squared difference of the original and compressed voxels");
  Add<E>("R64", offsetof(E, rDiff), "rDiff", "Diff",
         "This property contains the sum of absolute difference of the original and compressed voxels");
  Add<E>("R64", offsetof(E, rDeviation), "rDeviation", "Deviation",
         "This property contains the sum of standard deviations of the original and compressed voxels");
  Add<E>("N32", offsetof(E, nVoxels), "nVoxels", "Voxel count",
         "This property contains the number of voxels counted");
  Add<E>("N32", offsetof(E, nBytesCompressed), "nBytesCompressed", "Compressed size (bytes)",
         "This property contains the compressed size in bytes");
  Add<E>("N32", offsetof(E, nBytesUncompressed), "nBytesUncompressed", "Uncompressed size (bytes)",
         "This property contains the uncompressed size in bytes");
}

void OzmECNotifyVolumeDataLayoutRegionInvalidated_c::RegisterProperties()
{
  typedef OzmECNotifyVolumeDataLayoutRegionInvalidated_c E;
  Add<E>("OzmNDBox", offsetof(E, cNDBox), "cNDBox", "Box",
         "This property contains the extent which is invalidated, in coordinates relative to Level-of-detail "
         "0.");
}

void OzmQBXEvents_RegisterTypes()
{
  OzmECNotifyQBXLayoutChanged_c::RegisterClass("NotifyQBXLayoutChanged", "");
  OzmECMergeQBXMetadata_c::RegisterClass("MergeQBXMetadata", "");
  OzmECQBXStatistics_c::RegisterClass("QBXStatistics", "");
  OzmECQBXCompressionStatistics_c::RegisterClass("QBXCompressionStatistics", "");
  OzmECNotifyVolumeDataLayoutRegionInvalidated_c::RegisterClass("NotifyVolumeDataLayoutRegionInvalidated",
                                                                "");
  OzmECQBXCompressionStatistics_c::RegisterOwnProperties();
  OzmQBX_c::RegisterPluginAndStatisticsHandlers();
}

void OzmQBXEvents_UnregisterTypes()
{
  OzmECNotifyVolumeDataLayoutRegionInvalidated_c::UnregisterClass();
  OzmECQBXCompressionStatistics_c::UnregisterClass();
  OzmECQBXStatistics_c::UnregisterClass();
  OzmECNotifyQBXLayoutChanged_c::UnregisterClass();
  OzmECMergeQBXMetadata_c::UnregisterClass();
}
