#include "0_BasicTypes/OzmQBX/OzmQBXEvents.h"

#include "0_BasicTypes/OzmPluginParameter.h"
#include "0_BasicTypes/OzmQBX/OzmQBX.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <cstddef>
#include <cstring>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

template <typename EC>
void Add(const char *szValueType, size_t nOffset, const char *szName, const char *szDisplay,
         const char *szDescription, int32_t nFlags = 0, const char *szCategory = "Behavior")
{
  OzmEC_AddPropertyIfKnown(EC::GetTypeName(), szValueType, (int32_t)nOffset, szName, szDisplay, szDescription,
                           nFlags, szCategory, nullptr);
}

constexpr int32_t c_nReadOnly = 0x1, c_nSystem = 0x8, c_nCached = 0x80000;

const char *const c_szBox =
    "This property contains the extent which is requested, in coordinates relative to "
    "Level-of-detail 0.";
const char *const c_szLOD = "This property describes which Level-of-detail is requested";
const char *const c_szDimensions =
    "This property controls which dimensions are chunked when filling the requested subset.";
const char *const c_szChannel = "This property defines which of the available volume data source channels to "
                                "request data from. If blank we use the primary channel.";
const char *const c_szID = "This a client defined identifier that can be used to associate the deliver event "
                           "with the request event.";
const char *const c_szReplace =
    "This property defines whether or not to replace no values with the specified "
    "value.";
const char *const c_szReplaceValue = "This property defines the no value to use on the input channel.";
const char *const c_szEffective = "This property defines the no value on the subset.";
const char *const c_szBuckets = "This property defines how many buckets to count";
const char *const c_szBelow = "This property defines whether to truncate values below the value range";
const char *const c_szAbove = "This property defines whether to truncate values above the value range";
const char *const c_szOverride = "When this property has a positive size, the range is used to override the "
                                 "original value range of the input property";
const char *const c_szReadout = "This property determines how readouts from the QBX are performed";

// Box, LOD, format, dimensions and channel: the first five rows of both subset requests.
template <typename E> void AddSubsetRequestHead()
{
  Add<E>("OzmNDBox", offsetof(E, cNDBox), "cNDBox", "Box", c_szBox, c_nCached);
  Add<E>("I32", offsetof(E, iLOD), "iLOD", "Level-of-detail", c_szLOD, c_nCached);
  Add<E>("OzmVCVoxelFormat", offsetof(E, eVoxelFormat), "eVoxelFormat", "Voxel format",
         "This property describes which voxel format the final buffer should be in", c_nCached);
  Add<E>("OzmDimensionsND", offsetof(E, eDimensions), "eDimensions", "Dimension source", c_szDimensions);
  Add<E>("OzmString", offsetof(E, cChannelName), "cChannelName", "Channel name", c_szChannel);
}

template <typename E> void AddSubsetDelivery(const char *szID)
{
  const size_t d = offsetof(E, d);
  typedef OzmQBXSubsetDelivery_s S;
  Add<E>("OzmBLOB", d + offsetof(S, cBLOB), "cBLOB", "Contents",
         "This property contains the binary contents of the request", c_nReadOnly);
  Add<E>(
      "OzmNDBox", d + offsetof(S, cNDBox), "cNDBox", "Box",
      "This property contains the extent which is delivered, in coordinates relative to Level-of-detail 0.",
      c_nReadOnly | c_nCached);
  Add<E>("I32", d + offsetof(S, iLOD), "iLOD", "Level-of-detail",
         "This property describes which Level-of-detail is delivered", c_nReadOnly | c_nCached);
  Add<E>("OzmVCVoxelFormat", d + offsetof(S, eVoxelFormat), "eVoxelFormat", "Voxel format",
         "This property describes which voxel format the final buffer is in", c_nReadOnly | c_nCached);
  Add<E>("U64", d + offsetof(S, uRequestID), szID, szID, c_szID, c_nReadOnly);
  Add<E>("BOOL", d + offsetof(S, isNonEmptySubset), "isNonEmptySubset", "NonEmptySubset",
         "This property is used to determine if the delivery should decrease the count of outstanding "
         "non-empty subset requests",
         c_nSystem);
  Add<E>("BOOL", d + offsetof(S, isUseNoValue), "isUseNoValue", "Use No Value",
         "This property defines whether or not the subset uses novalues.", c_nReadOnly);
  Add<E>("R32", d + offsetof(S, rEffectiveNoValue), "rEffectiveNoValue", "Effective No Value", c_szEffective,
         c_nReadOnly);
  if (OzmObjType_FindIDByName("N32", 1))
    OzmObjType_AddSubObjArray(E::GetTypeName(), "N32", (int32_t)(d + offsetof(S, anSizeThisLOD)), 4, 6,
                              "nSizeThisLOD", "Size this LOD", "Size this LOD", c_nSystem, "Behavior",
                              nullptr, nullptr);
}

template <typename E> E *Context(OzmObj_c *pObj)
{
  return dynamic_cast<E *>(pObj);
}

void CopyChannel(OzmString_c *pTo, const char *szChannel)
{
  pTo->Assign(szChannel ? szChannel : "");
}

} // namespace

// --- Voxel BLOB
// ----------------------------------------------------------------------------------------------

OzmVoxelBLOB_c::OzmVoxelBLOB_c(const char *szAllocationName, const int32_t *peVoxelFormat)
    : OzmBLOB_c(szAllocationName, eOzmBLOBManaged), m_peVoxelFormat(peVoxelFormat)
{}

bool OzmVoxelBLOB_c::GetFormat(int32_t &eElementType, int32_t &nComponentCount) const
{
  static const int32_t c_aeElement[OZMVOXELFORMAT_COUNT] = {
      eOzmBLOBFormatBit, eOzmBLOBFormatU8,  eOzmBLOBFormatU16, eOzmBLOBFormatR32,
      eOzmBLOBFormatU32, eOzmBLOBFormatR64, eOzmBLOBFormatU64};
  const int32_t e = m_peVoxelFormat ? *m_peVoxelFormat : OZMVOXELFORMAT_U8;
  if (e < 0 || e >= OZMVOXELFORMAT_COUNT) return false; // a client wrote an unknown format
  eElementType = c_aeElement[e];
  nComponentCount = 1;
  return true;
}

OzmQBXSubsetDelivery_s::OzmQBXSubsetDelivery_s(const OzmQBXSubsetDelivery_s &rOther)
    : cBLOB("OzmQBXSubsetDelivery_s::cBLOB", &eVoxelFormat)
{
  *this = rOther;
}

OzmQBXSubsetDelivery_s &OzmQBXSubsetDelivery_s::operator=(const OzmQBXSubsetDelivery_s &rOther)
{
  cBLOB = rOther.cBLOB; // shares the block; the format stays bound to this object's member
  cNDBox = rOther.cNDBox;
  iLOD = rOther.iLOD;
  eVoxelFormat = rOther.eVoxelFormat;
  uRequestID = rOther.uRequestID;
  memcpy(anSizeThisLOD, rOther.anSizeThisLOD, sizeof anSizeThisLOD);
  isNonEmptySubset = rOther.isNonEmptySubset;
  isUseNoValue = rOther.isUseNoValue;
  rEffectiveNoValue = rOther.rEffectiveNoValue;
  return *this;
}

// --- Requests and deliveries -----------------------------------------------------------------------------

OzmECRequestVolumeSubset_c::OzmECRequestVolumeSubset_c(const OzmNDBox &rBox, int32_t nLOD, int32_t eFormat,
                                                       int32_t eDimensionsND, const char *szChannel,
                                                       uint64_t uID, bool isReplace, float rReplace)
    : cNDBox(rBox), iLOD(nLOD), eVoxelFormat(eFormat), eDimensions(eDimensionsND),
      uRequestVolumeSubsetID(uID), isUseReplaceNoValue(isReplace ? 1 : 0), rReplaceNoValue(rReplace)
{
  CopyChannel(&cChannelName, szChannel);
}

void OzmECRequestVolumeSubset_c::RegisterProperties()
{
  typedef OzmECRequestVolumeSubset_c E;
  AddSubsetRequestHead<E>();
  Add<E>("U64", offsetof(E, uRequestVolumeSubsetID), "uRequestVolumeSubsetID", "uRequestVolumeSubsetID",
         c_szID);
  Add<E>("BOOL", offsetof(E, isUseReplaceNoValue), "isUseReplaceNoValue", "Is use replace No Value",
         c_szReplace);
  Add<E>("R32", offsetof(E, rReplaceNoValue), "rReplaceNoValue", "Replace No Value", c_szReplaceValue);
  Add<E>("U64", offsetof(E, uSequenceNumber), "uSequenceNumber", "uSequenceNumber", "Sequence number.",
         c_nSystem);
}

void OzmECRequestVolumeSubset_c::EndCreateCB(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = Context<OzmECRequestVolumeSubset_c>(pObj);
  if (!p) return;
  p->cNDBox = {};
  p->iLOD = 0;
  p->eVoxelFormat = OZMVOXELFORMAT_U8;
  p->eDimensions = 0;
  p->cChannelName.Clear();
  p->uRequestVolumeSubsetID = OZMQBX_NO_REQUEST_ID;
  p->isUseReplaceNoValue = 0;
  p->rReplaceNoValue = 0;
  p->uSequenceNumber = OZMQBX_NEW_SEQUENCE_NUMBER;
}

OzmECRequestProjectedVolumeSubset_c::OzmECRequestProjectedVolumeSubset_c(
    const OzmNDBox &rBox, int32_t nLOD, int32_t eFormat, int32_t eDimensionsND, const char *szChannel,
    const float arPlane[4], int32_t eProjectedND, uint64_t uID, bool isReplace, float rReplace)
    : cNDBox(rBox), iLOD(nLOD), eVoxelFormat(eFormat), eDimensions(eDimensionsND),
      eProjectedDimensions(eProjectedND), uRequestProjectedVolumeSubsetID(uID),
      isUseReplaceNoValue(isReplace ? 1 : 0), rReplaceNoValue(rReplace)
{
  CopyChannel(&cChannelName, szChannel);
  if (arPlane) memcpy(cVoxelPlane, arPlane, sizeof cVoxelPlane);
}

void OzmECRequestProjectedVolumeSubset_c::RegisterProperties()
{
  typedef OzmECRequestProjectedVolumeSubset_c E;
  AddSubsetRequestHead<E>();
  Add<E>("R32x4", offsetof(E, cVoxelPlane), "cVoxelPlane", "Voxel plane",
         "This property defines the plane equation for the projection from the dimension source to the "
         "projected dimensions (which must be a 2D subset of the source dimensions).");
  Add<E>("OzmDimensionsND", offsetof(E, eProjectedDimensions), "eProjectedDimensions", "Projected dimensions",
         "This property defines the 2D dimension group that the plane in the source dimensiongroup is "
         "projected into. It must be a 2D subset of the source dimensions.");
  Add<E>("U64", offsetof(E, uRequestProjectedVolumeSubsetID), "uRequestProjectedVolumeSubsetID",
         "uRequestProjectedVolumeSubsetID", c_szID);
  Add<E>("BOOL", offsetof(E, isUseReplaceNoValue), "isUseReplaceNoValue", "Is use replace No Value",
         c_szReplace);
  Add<E>("R32", offsetof(E, rReplaceNoValue), "rReplaceNoValue", "Replace No Value", c_szReplaceValue);
  Add<E>("U64", offsetof(E, uSequenceNumber), "uSequenceNumber", "uSequenceNumber", "Sequence number.",
         c_nSystem);
  Add<E>("OzmReadoutMethod", offsetof(E, eReadoutMethod), "eReadoutMethod", "Readout method", c_szReadout,
         c_nCached);
}

void OzmECRequestProjectedVolumeSubset_c::EndCreateCB(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = Context<OzmECRequestProjectedVolumeSubset_c>(pObj);
  if (!p) return;
  p->cNDBox = {};
  p->iLOD = 0;
  p->eVoxelFormat = OZMVOXELFORMAT_U8;
  p->eReadoutMethod = 0;
  p->eDimensions = 0;
  p->cChannelName.Clear();
  memset(p->cVoxelPlane, 0, sizeof p->cVoxelPlane);
  p->eProjectedDimensions = 0;
  p->uRequestProjectedVolumeSubsetID = OZMQBX_NO_REQUEST_ID;
  p->isUseReplaceNoValue = 0;
  p->rReplaceNoValue = 0;
  p->uSequenceNumber = OZMQBX_NEW_SEQUENCE_NUMBER;
}

namespace {
void ResetSubsetDelivery(OzmQBXSubsetDelivery_s *p)
{
  p->cBLOB.Clear();
  p->cNDBox = {};
  p->iLOD = 0;
  p->eVoxelFormat = OZMVOXELFORMAT_U8;
  p->uRequestID = OZMQBX_NO_REQUEST_ID;
  memset(p->anSizeThisLOD, 0, sizeof p->anSizeThisLOD);
  p->isNonEmptySubset = p->isUseNoValue = 0;
  p->rEffectiveNoValue = 0;
}
} // namespace

void OzmECDeliverVolumeSubset_c::RegisterProperties()
{
  AddSubsetDelivery<OzmECDeliverVolumeSubset_c>("uRequestVolumeSubsetID");
}

void OzmECDeliverVolumeSubset_c::EndCreateCB(OzmObj_c *pObj, OzmEC_c *)
{
  if (auto *p = Context<OzmECDeliverVolumeSubset_c>(pObj)) ResetSubsetDelivery(&p->d);
}

void OzmECDeliverProjectedVolumeSubset_c::RegisterProperties()
{
  AddSubsetDelivery<OzmECDeliverProjectedVolumeSubset_c>("uRequestProjectedVolumeSubsetID");
}

void OzmECDeliverProjectedVolumeSubset_c::EndCreateCB(OzmObj_c *pObj, OzmEC_c *)
{
  if (auto *p = Context<OzmECDeliverProjectedVolumeSubset_c>(pObj)) ResetSubsetDelivery(&p->d);
}

OzmECRequestVolumeSubsetHistogram_c::OzmECRequestVolumeSubsetHistogram_c(
    const OzmNDBox &rBox, int64_t oFilter, int32_t nBuckets, const OzmR32Range_s &rOverride,
    bool isTruncateBelow, bool isTruncateAbove, bool isLogarithmic, int32_t nLOD, int32_t eDimensionsND,
    const char *szChannel, uint64_t uID)
    : cNDBox(rBox), oFilterQBX(oFilter), nBucketCount(nBuckets), cOverrideValueRange(rOverride),
      isTruncateValuesBelowRange(isTruncateBelow ? 1 : 0),
      isTruncateValuesAboveRange(isTruncateAbove ? 1 : 0), isLogarithmicScaleHistogram(isLogarithmic ? 1 : 0),
      iLOD(nLOD), eDimensions(eDimensionsND), uRequestVolumeSubsetHistogramID(uID)
{
  CopyChannel(&cChannelName, szChannel);
}

void OzmECRequestVolumeSubsetHistogram_c::RegisterProperties()
{
  typedef OzmECRequestVolumeSubsetHistogram_c E;
  Add<E>("OzmNDBox", offsetof(E, cNDBox), "cNDBox", "Box", c_szBox);
  Add<E>("I32", offsetof(E, iLOD), "iLOD", "Level-of-detail", c_szLOD, c_nCached);
  Add<E>("N32Slider1_500", offsetof(E, nBucketCount), "nBucketCount", "Bucket count", c_szBuckets, c_nCached);
  Add<E>("BOOL", offsetof(E, isTruncateValuesBelowRange), "isTruncateValuesBelowRange",
         "Truncate values below value range", c_szBelow, c_nCached);
  Add<E>("BOOL", offsetof(E, isTruncateValuesAboveRange), "isTruncateValuesAboveRange",
         "Truncate values above value range", c_szAbove, c_nCached);
  Add<E>("BOOL", offsetof(E, isLogarithmicScaleHistogram), "isLogarithmicScaleHistogram",
         "Logarithmic scale histogram",
         "This property defines whether to use a logarithmic or linear scale for the value range of buckets",
         c_nCached);
  Add<E>("R32Range", offsetof(E, cOverrideValueRange), "cOverrideValueRange", "Override value range",
         c_szOverride, c_nCached);
  Add<E>("U64", offsetof(E, uRequestVolumeSubsetHistogramID), "uRequestVolumeSubsetHistogramID",
         "uRequestVolumeSubsetHistogramID", c_szID);
  Add<E>("OzmDimensionsND", offsetof(E, eDimensions), "eDimensions", "Dimension source", c_szDimensions);
  Add<E>("OzmString", offsetof(E, cChannelName), "cChannelName", "Channel name", c_szChannel);
  Add<E>("U64", offsetof(E, uSequenceNumber), "uSequenceNumber", "uSequenceNumber", "Sequence number.",
         c_nSystem);
}

void OzmECRequestVolumeSubsetHistogram_c::RegisterFilterProperty(OzmSubObjTypeContext_c *pStoreContext)
{
  typedef OzmECRequestVolumeSubsetHistogram_c E;
  if (!GetStaticOzmObjType()) return;
  OzmEC_AddPropertyIfKnown(GetTypeName(), "OzmObjRef", (int32_t)offsetof(E, oFilterQBX), "oFilterQBX",
                           "FilterQBX", "This optional parameter defines the voxel filter", 0, "Behavior",
                           pStoreContext);
}

void OzmECRequestVolumeSubsetHistogram_c::EndCreateCB(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = Context<OzmECRequestVolumeSubsetHistogram_c>(pObj);
  if (!p) return;
  p->cNDBox = {};
  p->oFilterQBX = -1;
  p->nBucketCount = 0;
  p->cOverrideValueRange = {0, 0};
  p->isTruncateValuesBelowRange = p->isTruncateValuesAboveRange = p->isLogarithmicScaleHistogram = 0;
  p->iLOD = 0;
  p->eDimensions = 0;
  p->cChannelName.Clear();
  p->uRequestVolumeSubsetHistogramID = OZMQBX_NO_REQUEST_ID;
  p->uSequenceNumber = OZMQBX_NEW_SEQUENCE_NUMBER;
}

void OzmECDeliverVolumeSubsetHistogram_c::RegisterProperties()
{
  typedef OzmECDeliverVolumeSubsetHistogram_c E;
  const int32_t f = c_nReadOnly | c_nCached;
  Add<E>("N32Slider1_500", offsetof(E, nBucketCount), "nBucketCount", "Bucket count", c_szBuckets, f);
  Add<E>("BOOL", offsetof(E, isTruncateValuesBelowRange), "isTruncateValuesBelowRange",
         "Truncate values below value range", c_szBelow, f);
  Add<E>("BOOL", offsetof(E, isTruncateValuesAboveRange), "isTruncateValuesAboveRange",
         "Truncate values above value range", c_szAbove, f);
  Add<E>("R32Range", offsetof(E, cOverrideValueRange), "cOverrideValueRange", "Override value range",
         c_szOverride, f);
  Add<E>("OzmBLOB", offsetof(E, cBLOB), "cBLOB", "Contents",
         "This property contains the binary contents of the request", c_nReadOnly);
  Add<E>("U64", offsetof(E, uRequestVolumeSubsetHistogramID), "uRequestVolumeSubsetHistogramID",
         "uRequestVolumeSubsetHistogramID", c_szID, c_nReadOnly);
}

void OzmECDeliverVolumeSubsetHistogram_c::EndCreateCB(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = Context<OzmECDeliverVolumeSubsetHistogram_c>(pObj);
  if (!p) return;
  p->cBLOB.Clear();
  p->nBucketCount = 0;
  p->cOverrideValueRange = {0, 0};
  p->isTruncateValuesBelowRange = p->isTruncateValuesAboveRange = 0;
  p->uRequestVolumeSubsetHistogramID = OZMQBX_NO_REQUEST_ID;
}

OzmECRequestVolumeSamples_c::OzmECRequestVolumeSamples_c(int32_t eReadout, float rNo, int32_t nLOD,
                                                         bool isFromCache, int32_t eDimensionsND,
                                                         const char *szChannel, uint64_t uID, bool isReplace,
                                                         float rReplace)
    : eReadoutMethod(eReadout), rNoValue(rNo), iLOD(nLOD), isReadFromCache(isFromCache ? 1 : 0),
      eDimensions(eDimensionsND), uRequestVolumeSamplesID(uID), isUseReplaceNoValue(isReplace ? 1 : 0),
      rReplaceNoValue(rReplace)
{
  CopyChannel(&cChannelName, szChannel);
}

void OzmECRequestVolumeSamples_c::RegisterProperties()
{
  typedef OzmECRequestVolumeSamples_c E;
  Add<E>("OzmNDPosGrowingList", offsetof(E, lcSamplePositions), "lcSamplePositions", "Sample positions",
         "This property provides the ND positions at which the volume data will be sampled");
  Add<E>("OzmReadoutMethod", offsetof(E, eReadoutMethod), "eReadoutMethod", "Readout method", c_szReadout,
         c_nCached);
  Add<E>("R32", offsetof(E, rNoValue), "rNoValue", "NoValue",
         "This property determines which value will be written if no data is available at a position (when "
         "using ReadFromCached). When the position is outside the dataset, the nearest sample value is "
         "returned instead.",
         c_nCached);
  Add<E>("I32", offsetof(E, iLOD), "iLOD", "Level-of-detail", c_szLOD, c_nCached);
  Add<E>("U64", offsetof(E, uRequestVolumeSamplesID), "uRequestVolumeSamplesID", "uRequestVolumeSamplesID",
         c_szID);
  Add<E>("OzmDimensionsND", offsetof(E, eDimensions), "eDimensions", "Dimension source",
         "This property controls which dimensions are chunked when filling the requested samples.");
  Add<E>("OzmString", offsetof(E, cChannelName), "cChannelName", "Channel name", c_szChannel);
  Add<E>("BOOL", offsetof(E, isReadFromCache), "isReadFromCache", "Read from cache",
         "This property determines whether to sample from the cached or true values");
  Add<E>("BOOL", offsetof(E, isUseReplaceNoValue), "isUseReplaceNoValue", "Is use replace No Value",
         c_szReplace);
  Add<E>("R32", offsetof(E, rReplaceNoValue), "rReplaceNoValue", "Replace No Value", c_szReplaceValue);
  Add<E>("U64", offsetof(E, uSequenceNumber), "uSequenceNumber", "uSequenceNumber", "Sequence number.",
         c_nSystem);
}

void OzmECRequestVolumeSamples_c::EndCreateCB(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = Context<OzmECRequestVolumeSamples_c>(pObj);
  if (!p) return;
  p->lcSamplePositions.RemoveAll();
  p->eReadoutMethod = 0;
  p->rNoValue = 0;
  p->iLOD = 0;
  p->isReadFromCache = 0;
  p->eDimensions = 0;
  p->cChannelName.Clear();
  p->uRequestVolumeSamplesID = OZMQBX_NO_REQUEST_ID;
  p->isUseReplaceNoValue = 0;
  p->rReplaceNoValue = 0;
  p->uSequenceNumber = OZMQBX_NEW_SEQUENCE_NUMBER;
}

void OzmECDeliverVolumeSamples_c::RegisterProperties()
{
  typedef OzmECDeliverVolumeSamples_c E;
  Add<E>("OzmR32GrowingList", offsetof(E, lrSamples), "lrSamples", "Samples",
         "This property contains the samples that were requested.", c_nReadOnly);
  Add<E>("U64", offsetof(E, uRequestVolumeSamplesID), "uRequestVolumeSamplesID", "uRequestVolumeSamplesID",
         c_szID, c_nReadOnly);
  Add<E>("R32", offsetof(E, rEffectiveNoValue), "rEffectiveNoValue", "Effective No Value", c_szEffective,
         c_nReadOnly);
}

void OzmECDeliverVolumeSamples_c::EndCreateCB(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = Context<OzmECDeliverVolumeSamples_c>(pObj);
  if (!p) return;
  p->lrSamples.RemoveAll();
  p->uRequestVolumeSamplesID = OZMQBX_NO_REQUEST_ID;
  p->rEffectiveNoValue = 0;
}

namespace {
// The five rows the serialized-chunk request and delivery share; the delivery's are read-only.
template <typename E> void AddChunkRows(bool isDelivery)
{
  const int32_t f = isDelivery ? c_nReadOnly : 0;
  Add<E>("I64", offsetof(E, iChunkIndex), "iChunkIndex", "Chunk index",
         isDelivery ? "This property describes which chunk ID is delivered"
                    : "This property describes which chunk ID is requested",
         f);
  Add<E>("I32", offsetof(E, iLOD), "iLOD", "Level-of-detail",
         isDelivery ? "This property describes which Level-of-detail is delivered" : c_szLOD, f);
  Add<E>("OzmDimensionsND", offsetof(E, eDimensions), "eDimensions", "Dimension source",
         isDelivery ? "This property controls which dimensions are chunked in the delivered data."
                    : c_szDimensions,
         f);
  Add<E>("OzmString", offsetof(E, cChannelName), "cChannelName", "Channel name",
         isDelivery ? "This property defines the volume data source channel the data is delivered from."
                    : c_szChannel,
         f);
  Add<E>("U64", offsetof(E, uRequestID), "uRequestID", "uRequestID", c_szID, f);
}
template <typename E> void ResetChunkRows(E *p)
{
  p->iChunkIndex = -1;
  p->iLOD = 0;
  p->eDimensions = 0;
  p->cChannelName.Clear();
  p->uRequestID = OZMQBX_NO_REQUEST_ID;
}
} // namespace

void OzmECRequestSerializedVolumeDataChunk_c::RegisterProperties()
{
  AddChunkRows<OzmECRequestSerializedVolumeDataChunk_c>(false);
}

void OzmECRequestSerializedVolumeDataChunk_c::EndCreateCB(OzmObj_c *pObj, OzmEC_c *)
{
  if (auto *p = Context<OzmECRequestSerializedVolumeDataChunk_c>(pObj)) ResetChunkRows(p);
}

void OzmECDeliverSerializedVolumeDataChunk_c::RegisterProperties()
{
  typedef OzmECDeliverSerializedVolumeDataChunk_c E;
  AddChunkRows<E>(true);
  Add<E>("OzmBLOB", offsetof(E, cSerializedData), "cSerializedData", "Contents",
         "This property contains the serialized data which was requested", c_nReadOnly);
  Add<E>("OzmBLOB", offsetof(E, cMetadata), "cMetadata", "Metadata",
         "This property contains the metadata for the serialized data which was requested", c_nReadOnly);
}

void OzmECDeliverSerializedVolumeDataChunk_c::EndCreateCB(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = Context<OzmECDeliverSerializedVolumeDataChunk_c>(pObj);
  if (!p) return;
  ResetChunkRows(p);
  p->cSerializedData.Clear();
  p->cMetadata.Clear();
}

void OzmECCopyCacheFileProgress_c::RegisterProperties()
{
  typedef OzmECCopyCacheFileProgress_c E;
  Add<E>(
      "R32", offsetof(E, Progress), "Progress", "Progress",
      "This property is an indication of the progress of the operation. It is in the range [0.0,1.0], where "
      "1.0 means the operation has completed successfully.",
      0x80801, "Parameters");
  Add<E>("BOOL", offsetof(E, IsCancel), "IsCancel", "Cancel operation",
         "If this property is set to true, the operation is immediately canceled.", 0x802, "Parameters");
}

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

namespace {
template <typename E> void SetDefaults()
{
  OzmObjType_SetEventHandlerByID(E::GetStaticOzmObjType(), OzmECEndCreate_c::GetEventType(), &E::EndCreateCB);
}
template <typename E> void RegisterTwoWay(const char *szEvent, const char *szDescription)
{
  E::RegisterClassWithBase(szEvent, szDescription, "ProxyLib", "OzmECTwoWay");
  SetDefaults<E>();
}
template <typename E> void RegisterOneWay(const char *szEvent, const char *szDescription)
{
  E::RegisterClass(szEvent, szDescription);
  SetDefaults<E>();
}
} // namespace

void OzmQBXEvents_RegisterTypes()
{
  const char *const szRequestSubset = "This event context is used to trigger a request volume subset event";
  const char *const szDeliverSubset = "This event context is used to trigger a deliver volume subset event";
  RegisterTwoWay<OzmECRequestVolumeSubset_c>("RequestVolumeSubset", szRequestSubset);
  RegisterOneWay<OzmECDeliverVolumeSubset_c>("DeliverVolumeSubset", szDeliverSubset);
  RegisterTwoWay<OzmECRequestProjectedVolumeSubset_c>("RequestProjectedVolumeSubset", szRequestSubset);
  RegisterOneWay<OzmECDeliverProjectedVolumeSubset_c>("DeliverProjectedVolumeSubset", szDeliverSubset);
  RegisterTwoWay<OzmECRequestVolumeSubsetHistogram_c>(
      "RequestVolumeSubsetHistogram",
      "This event context is used to trigger a request volume subset histogram event");
  RegisterOneWay<OzmECDeliverVolumeSubsetHistogram_c>(
      "DeliverVolumeSubsetHistogram",
      "This event context is used to trigger a deliver volume subset histogram event");
  RegisterTwoWay<OzmECRequestVolumeSamples_c>(
      "RequestVolumeSamples", "This event context is used to trigger a request volume samples event");
  RegisterOneWay<OzmECDeliverVolumeSamples_c>(
      "DeliverVolumeSamples", "This event context is used to trigger a deliver volume samples event");
  RegisterTwoWay<OzmECRequestSerializedVolumeDataChunk_c>(
      "RequestSerializedVolumeDataChunk",
      "This event context is used to trigger a request serialized volume data chunk event");
  RegisterTwoWay<OzmECDeliverSerializedVolumeDataChunk_c>(
      "DeliverSerializedVolumeDataChunk",
      "This event context is used to trigger a deliver serialized volume data chunk event");
  OzmECCopyCacheFileProgress_c::RegisterClass(
      "CopyCacheFileProgress", "This event is raised as a QBX copy cache file operation is progressing.");
  OzmECNotifyQBXLayoutChanged_c::RegisterClass("NotifyQBXLayoutChanged", "");
  OzmECNotifyVolumeDataLayerFullyCached_c::RegisterClass("NotifyVolumeDataLayerFullyCached", "SystemOnly");
  OzmECMergeQBXMetadata_c::RegisterClass(
      "MergeQBXMetadata", "This event is used to merge metadata changes from processing separate chunks");
  OzmECQBXStatistics_c::RegisterClass(
      "QBXStatistics", "This event is used to merge statistics changes from processing separate chunks");
  OzmECQBXCompressionStatistics_c::RegisterClass("QBXCompressionStatistics", "SystemOnly");
  OzmECNotifyVolumeDataLayoutRegionInvalidated_c::RegisterClass(
      "NotifyVolumeDataLayoutRegionInvalidated",
      "This event context is used to notify that a volume data layout region has been invalidated",
      "SystemOnly");
  OzmECQBXCompressionStatistics_c::RegisterOwnProperties();
  OzmQBX_c::RegisterPluginAndStatisticsHandlers();
}

void OzmQBXEvents_UnregisterTypes()
{
  OzmECMergeQBXMetadata_c::UnregisterClass();
  OzmECNotifyVolumeDataLayoutRegionInvalidated_c::UnregisterClass();
  OzmECQBXCompressionStatistics_c::UnregisterClass();
  OzmECQBXStatistics_c::UnregisterClass();
  OzmECNotifyQBXLayoutChanged_c::UnregisterClass();
  OzmECNotifyVolumeDataLayerFullyCached_c::UnregisterClass();
  OzmECCopyCacheFileProgress_c::UnregisterClass();
  OzmECDeliverSerializedVolumeDataChunk_c::UnregisterClass();
  OzmECRequestSerializedVolumeDataChunk_c::UnregisterClass();
  OzmECDeliverVolumeSamples_c::UnregisterClass();
  OzmECRequestVolumeSamples_c::UnregisterClass();
  OzmECDeliverVolumeSubsetHistogram_c::UnregisterClass();
  OzmECRequestVolumeSubsetHistogram_c::UnregisterClass();
  OzmECDeliverProjectedVolumeSubset_c::UnregisterClass();
  OzmECRequestProjectedVolumeSubset_c::UnregisterClass();
  OzmECDeliverVolumeSubset_c::UnregisterClass();
  OzmECRequestVolumeSubset_c::UnregisterClass();
}
