#pragma once
// The events through which volume data flows back into a volume data store: the layout-changed notice, the
// metadata a brick production merges, the statistics and compression figures of the post-processors, and
// the region a chunk writer invalidated. The request and delivery events of clients (subsets, histograms,
// samples, serialized chunks) come with their handlers.
//
// The registration step also binds the store's handlers of these events and of "PluginParametersChanged".

#include "1_CubeData/OzmNDBox.h"
#include "3_Collections/OzmBLOB.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmCompoundSubObj.h"
#include "4_ObjectModel/OzmEC.h"

#include <cstdint>

// "NotifyQBXLayoutChanged": a store's layout was rebuilt; carries nothing.
class OzmECNotifyQBXLayoutChanged_c : public OzmEC_tc<OzmECNotifyQBXLayoutChanged_c>
{
public:
  static void RegisterProperties() {}
};

// "MergeQBXMetadata": a metadata value produced with a brick, to merge into the store's entry.
class OzmECMergeQBXMetadata_c : public OzmEC_tc<OzmECMergeQBXMetadata_c>
{
public:
  static void RegisterProperties();
  int64_t oVolumeDataLayout = -1; // the object id of the layout the value belongs to
  int32_t Type = 0;
  OzmString_c cName;
  OzmString_c cCategory;
  OzmBLOB_c cValueBLOB; // "OzmECMergeQBXMetadata_c::_cValueBLOB"
};

// "QBXStatistics": the value range (and histogram) of produced chunks.
class OzmECQBXStatistics_c : public OzmEC_tc<OzmECQBXStatistics_c>
{
public:
  static void RegisterProperties();
  int32_t iChannel = 0;
  OzmBLOB_c cHistogramBLOB; // "OzmECQBXStatistics_c::_cHistogramBLOB": one uint64 count per bucket
  OzmR32Range_s cActualValueRange = {0, 0};
};

// "QBXCompressionStatistics": the error sums of compressed chunks against their originals.
class OzmECQBXCompressionStatistics_c : public OzmEC_tc<OzmECQBXCompressionStatistics_c>
{
public:
  static void RegisterProperties() {} // registered last, after the region event
  static void RegisterOwnProperties();
  int32_t iChannel = 0;
  double rMaxError = 0;
  double rError = 0;     // sum of squared differences
  double rDiff = 0;      // sum of absolute differences
  double rDeviation = 0; // sum of deviations
  int32_t nVoxels = 0;
  int32_t nBytesCompressed = 0; // one chunk's bytes: read as unsigned
  int32_t nBytesUncompressed = 0;
};

// "NotifyVolumeDataLayoutRegionInvalidated": a writer changed a region (voxels at level of detail 0).
class OzmECNotifyVolumeDataLayoutRegionInvalidated_c
    : public OzmEC_tc<OzmECNotifyVolumeDataLayoutRegionInvalidated_c>
{
public:
  static void RegisterProperties();
  OzmNDBox cNDBox = {};
};

void OzmQBXEvents_RegisterTypes();
void OzmQBXEvents_UnregisterTypes();
