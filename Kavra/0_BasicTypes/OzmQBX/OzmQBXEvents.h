#pragma once
// The events of a volume data store: the request and delivery pairs through which clients get subsets,
// projected subsets, histograms, samples and serialized chunks; the cache-file copy progress; the
// layout-changed and layer-cached notices; the metadata a brick production merges, the statistics and
// compression figures of the post-processors, and the region a chunk writer invalidated.
//
// Requests carry a reply target ("ReplyTo"); a context made through the object model gets its defaults
// from its type's "EndCreate" handler, one made by engine code from its constructor. The registration
// step also binds the store's handlers of these events and of "PluginParametersChanged".

#include "1_CubeData/OzmNDBox.h"
#include "1_CubeData/OzmVC.h"
#include "3_Collections/OzmBLOB.h"
#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "3_Collections/OzmTypedBLOB.h"
#include "4_ObjectModel/OzmCompoundSubObj.h"
#include "4_ObjectModel/OzmEC.h"

#include <cstdint>

constexpr uint64_t OZMQBX_NO_REQUEST_ID = ~0ull;
constexpr uint64_t OZMQBX_NEW_SEQUENCE_NUMBER = ~0ull; // the handler draws a new request sequence number

// The voxels of a subset delivery: reports its element type from the delivery's voxel format member, so a
// change of the format changes what readers of the BLOB interface see.
class OzmVoxelBLOB_c : public OzmBLOB_c
{
public:
  OzmVoxelBLOB_c(const char *szAllocationName, const int32_t *peVoxelFormat);
  OzmVoxelBLOB_c(const OzmVoxelBLOB_c &) = delete; // the owner rebinds the format on copy
  OzmVoxelBLOB_c &operator=(const OzmVoxelBLOB_c &rOther)
  {
    Assign(rOther);
    return *this;
  }
  bool GetFormat(int32_t &eElementType, int32_t &nComponentCount) const override;
  void BindFormat(const int32_t *peVoxelFormat) { m_peVoxelFormat = peVoxelFormat; }

private:
  const int32_t *m_peVoxelFormat;
};

// "RequestVolumeSubset": the voxels of a box at a level of detail, in a voxel format.
class OzmECRequestVolumeSubset_c : public OzmEC_tc<OzmECRequestVolumeSubset_c, OzmECTwoWay_c>
{
public:
  OzmECRequestVolumeSubset_c() = default;
  OzmECRequestVolumeSubset_c(const OzmNDBox &rBox, int32_t nLOD, int32_t eFormat, int32_t eDimensionsND,
                             const char *szChannel, uint64_t uID, bool isReplace, float rReplace);
  static void RegisterProperties();
  static void EndCreateCB(OzmObj_c *pObj, OzmEC_c *pContext);
  OzmNDBox cNDBox = {};
  int32_t iLOD = 0;
  int32_t eVoxelFormat = OZMVOXELFORMAT_U8;
  int32_t eDimensions = 0;
  OzmString_c cChannelName; // empty: the primary channel
  uint64_t uRequestVolumeSubsetID = OZMQBX_NO_REQUEST_ID;
  int32_t isUseReplaceNoValue = 0;
  float rReplaceNoValue = 0;
  uint64_t uSequenceNumber = OZMQBX_NEW_SEQUENCE_NUMBER;
};

// "RequestProjectedVolumeSubset": a plane of a dimension group projected into a 2D group.
class OzmECRequestProjectedVolumeSubset_c
    : public OzmEC_tc<OzmECRequestProjectedVolumeSubset_c, OzmECTwoWay_c>
{
public:
  OzmECRequestProjectedVolumeSubset_c() = default;
  OzmECRequestProjectedVolumeSubset_c(const OzmNDBox &rBox, int32_t nLOD, int32_t eFormat,
                                      int32_t eDimensionsND, const char *szChannel, const float arPlane[4],
                                      int32_t eProjectedND, uint64_t uID, bool isReplace, float rReplace);
  static void RegisterProperties();
  static void EndCreateCB(OzmObj_c *pObj, OzmEC_c *pContext);
  OzmNDBox cNDBox = {};
  int32_t iLOD = 0;
  int32_t eVoxelFormat = OZMVOXELFORMAT_U8;
  int32_t eReadoutMethod = 0;
  int32_t eDimensions = 0;
  OzmString_c cChannelName;
  float cVoxelPlane[4] = {};
  int32_t eProjectedDimensions = 0;
  uint64_t uRequestProjectedVolumeSubsetID = OZMQBX_NO_REQUEST_ID;
  int32_t isUseReplaceNoValue = 0;
  float rReplaceNoValue = 0;
  uint64_t uSequenceNumber = OZMQBX_NEW_SEQUENCE_NUMBER;
};

// The members shared by the two subset deliveries (the id's published name differs).
struct OzmQBXSubsetDelivery_s
{
  explicit OzmQBXSubsetDelivery_s(const char *szAllocationName) : cBLOB(szAllocationName, &eVoxelFormat) {}
  OzmQBXSubsetDelivery_s(const OzmQBXSubsetDelivery_s &rOther);
  OzmQBXSubsetDelivery_s &operator=(const OzmQBXSubsetDelivery_s &rOther);
  OzmVoxelBLOB_c cBLOB; // dimension 0 fastest; 1-bit voxels eight to a byte, lowest index in bit 0
  OzmNDBox cNDBox = {};
  int32_t iLOD = 0;
  int32_t eVoxelFormat = OZMVOXELFORMAT_U8;
  uint64_t uRequestID = OZMQBX_NO_REQUEST_ID;
  int32_t anSizeThisLOD[6] = {};
  int32_t isNonEmptySubset = 0;
  int32_t isUseNoValue = 0;
  float rEffectiveNoValue = 0;
};

// "DeliverVolumeSubset".
class OzmECDeliverVolumeSubset_c : public OzmEC_tc<OzmECDeliverVolumeSubset_c>
{
public:
  OzmECDeliverVolumeSubset_c() : d("OzmECDeliverVolumeSubset_c::_cOzmBLOB") {}
  static void RegisterProperties();
  static void EndCreateCB(OzmObj_c *pObj, OzmEC_c *pContext);
  OzmQBXSubsetDelivery_s d;
};

// "DeliverProjectedVolumeSubset".
class OzmECDeliverProjectedVolumeSubset_c : public OzmEC_tc<OzmECDeliverProjectedVolumeSubset_c>
{
public:
  OzmECDeliverProjectedVolumeSubset_c() : d("OzmECDeliverProjectedVolumeSubset_c::_cOzmBLOB") {}
  static void RegisterProperties();
  static void EndCreateCB(OzmObj_c *pObj, OzmEC_c *pContext);
  OzmQBXSubsetDelivery_s d;
};

// "RequestVolumeSubsetHistogram": bucket counts of the values in a box.
class OzmECRequestVolumeSubsetHistogram_c
    : public OzmEC_tc<OzmECRequestVolumeSubsetHistogram_c, OzmECTwoWay_c>
{
public:
  OzmECRequestVolumeSubsetHistogram_c() = default;
  OzmECRequestVolumeSubsetHistogram_c(const OzmNDBox &rBox, int64_t oFilter, int32_t nBuckets,
                                      const OzmR32Range_s &rOverride, bool isTruncateBelow,
                                      bool isTruncateAbove, bool isLogarithmic, int32_t nLOD,
                                      int32_t eDimensionsND, const char *szChannel, uint64_t uID);
  static void RegisterProperties();
  static void EndCreateCB(OzmObj_c *pObj, OzmEC_c *pContext);
  // "oFilterQBX" refers to a store: the store's registration adds it.
  static void RegisterFilterProperty(OzmSubObjTypeContext_c *pStoreContext);
  OzmNDBox cNDBox = {};
  int64_t oFilterQBX = -1;
  int32_t nBucketCount = 0;
  OzmR32Range_s cOverrideValueRange = {0, 0};
  int32_t isTruncateValuesBelowRange = 0;
  int32_t isTruncateValuesAboveRange = 0;
  int32_t isLogarithmicScaleHistogram = 0;
  int32_t iLOD = 0;
  int32_t eDimensions = 0;
  OzmString_c cChannelName;
  uint64_t uRequestVolumeSubsetHistogramID = OZMQBX_NO_REQUEST_ID;
  uint64_t uSequenceNumber = OZMQBX_NEW_SEQUENCE_NUMBER;
};

// "DeliverVolumeSubsetHistogram": "nBucketCount" signed 64-bit counts, bucket 0 first.
class OzmECDeliverVolumeSubsetHistogram_c : public OzmEC_tc<OzmECDeliverVolumeSubsetHistogram_c>
{
public:
  OzmECDeliverVolumeSubsetHistogram_c()
      : cBLOB("OzmECDeliverVolumeSubsetHistogram_c::_cOzmBLOB", eOzmBLOBManaged)
  {}
  static void RegisterProperties();
  static void EndCreateCB(OzmObj_c *pObj, OzmEC_c *pContext);
  OzmTypedBLOB_tc<eOzmBLOBFormatN64, 1> cBLOB;
  int32_t nBucketCount = 0;
  OzmR32Range_s cOverrideValueRange = {0, 0};
  int32_t isTruncateValuesBelowRange = 0;
  int32_t isTruncateValuesAboveRange = 0;
  uint64_t uRequestVolumeSubsetHistogramID = OZMQBX_NO_REQUEST_ID;
};

// "RequestVolumeSamples": values at positions (voxel coordinates of level of detail 0).
class OzmECRequestVolumeSamples_c : public OzmEC_tc<OzmECRequestVolumeSamples_c, OzmECTwoWay_c>
{
public:
  OzmECRequestVolumeSamples_c() = default;
  OzmECRequestVolumeSamples_c(int32_t eReadout, float rNo, int32_t nLOD, bool isFromCache,
                              int32_t eDimensionsND, const char *szChannel, uint64_t uID, bool isReplace,
                              float rReplace);
  static void RegisterProperties();
  static void EndCreateCB(OzmObj_c *pObj, OzmEC_c *pContext);
  OzmGrowingList_tc<OzmNDPos, int32_t, 4> lcSamplePositions{"OzmECRequestVolumeSamples_c::_lcSamplePoints"};
  int32_t eReadoutMethod = 0;
  float rNoValue = 0;
  int32_t iLOD = 0;
  int32_t isReadFromCache = 0;
  int32_t eDimensions = 0;
  OzmString_c cChannelName;
  uint64_t uRequestVolumeSamplesID = OZMQBX_NO_REQUEST_ID;
  int32_t isUseReplaceNoValue = 0;
  float rReplaceNoValue = 0;
  uint64_t uSequenceNumber = OZMQBX_NEW_SEQUENCE_NUMBER;
};

// "DeliverVolumeSamples": one value per requested position, in their order.
class OzmECDeliverVolumeSamples_c : public OzmEC_tc<OzmECDeliverVolumeSamples_c>
{
public:
  static void RegisterProperties();
  static void EndCreateCB(OzmObj_c *pObj, OzmEC_c *pContext);
  OzmGrowingList_tc<float> lrSamples{"OzmECDeliverVolumeSamples_c::_lrSamples"};
  uint64_t uRequestVolumeSamplesID = OZMQBX_NO_REQUEST_ID;
  float rEffectiveNoValue = 0;
};

// "RequestSerializedVolumeDataChunk": one chunk as the cache serializes it.
class OzmECRequestSerializedVolumeDataChunk_c
    : public OzmEC_tc<OzmECRequestSerializedVolumeDataChunk_c, OzmECTwoWay_c>
{
public:
  static void RegisterProperties();
  static void EndCreateCB(OzmObj_c *pObj, OzmEC_c *pContext);
  int64_t iChunkIndex = -1;
  int32_t iLOD = 0;
  int32_t eDimensions = 0;
  OzmString_c cChannelName;
  uint64_t uRequestID = OZMQBX_NO_REQUEST_ID;
};

// "DeliverSerializedVolumeDataChunk": sent to the store itself, once per chunk.
class OzmECDeliverSerializedVolumeDataChunk_c
    : public OzmEC_tc<OzmECDeliverSerializedVolumeDataChunk_c, OzmECTwoWay_c>
{
public:
  static void RegisterProperties();
  static void EndCreateCB(OzmObj_c *pObj, OzmEC_c *pContext);
  int64_t iChunkIndex = -1;
  int32_t iLOD = 0;
  int32_t eDimensions = 0;
  OzmString_c cChannelName;
  uint64_t uRequestID = OZMQBX_NO_REQUEST_ID;
  OzmBLOB_c cSerializedData;
  OzmBLOB_c cMetadata;
};

// "CopyCacheFileProgress": 0 to 1; a handler that sets "IsCancel" stops the copy.
class OzmECCopyCacheFileProgress_c : public OzmEC_tc<OzmECCopyCacheFileProgress_c>
{
public:
  static void RegisterProperties();
  float Progress = 0;
  int32_t IsCancel = 0;
};

// "NotifyVolumeDataLayerFullyCached": a layer's chunks are all in the cache file; carries nothing.
class OzmECNotifyVolumeDataLayerFullyCached_c : public OzmEC_tc<OzmECNotifyVolumeDataLayerFullyCached_c>
{
public:
  static void RegisterProperties() {}
};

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
