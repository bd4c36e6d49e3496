#pragma once
// Volume subset requests: a dense box of one layer's samples, assembled by the cache threads from the
// chunks that overlap it. Several requests (one per processing unit) share one record of the subset; the
// last chunk released reports the job or sends the delivery event.
//
// Naming sheet of the store's requests and readouts (one name per thing, used everywhere):
//   request run            OzmVolumeDataRequest_c::Process   (never "Execute")
//   readiness              OzmVolumeDataRequest_c::IsReadyToRun   (never "IsFinished" / "IsReady")
//   graphics context       OzmVolumeDataRequest_c::NeedsOpenGL   (never "RequiresOpenGL")
//   input-data registry    Register / Unregister, ids int64_t   (never "Remove")
//   box copies             OzmBoxCopy_Get, OzmBoxCopy_<width>_<layout>   (never "OzmQBX_CopyRegion")
//   subset copy of a chunk OzmQBXSubset_CopyChunk; subset entry OzmQBXSubset_Request
//   projected subsets      OzmProjectedSubset_Get, OzmProjectedSubsetFillFromChunk
//   histograms             OzmHistogramCount_Get, OzmHistogramCountMasked_Get (kernels)
//   sample readout         OzmChunkSampler_Get, OzmChunkSample (kernels)

#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheStandIn.h"
#include "2_OzmVFS/OzmMutex.h"
#include "3_Collections/OzmBLOB.h"
#include "4_ObjectModel/OzmFullObjID.h"
#include "5_ProxyInterface/OzmVolumeDataInterfaces.h"

#include <atomic>
#include <cstdint>

// Box size at a LOD: max - min in the full-resolution dimension, else (max - min + 2^LOD - 1) >> LOD.
void OzmQBXSubset_GetSizeThisLOD(const int32_t anMin[6], const int32_t anMax[6], int32_t nLOD,
                                 int32_t iFullResolutionDimension, int32_t anSize[6]);
// Bytes of a dense subset of these sizes in the format (1-bit: bits rounded up to bytes); -1 for a format
// outside 0 to 6 or a size beyond int32.
int64_t OzmQBXSubset_GetByteLength(const int32_t anSize[6], int32_t eFormat);

// What one chunk's copy into a subset needs of the subset.
struct OzmQBXSubsetTarget_s
{
  uint8_t *pBuffer = nullptr;
  int32_t eFormat = 0;
  int32_t anRegionMin[6] = {};
  int32_t anRegionMax[6] = {};
  int32_t anSize[6] = {1, 1, 1, 1, 1, 1};
  int32_t iFullResolutionDimension = -1;
};

// Copies the overlap of the item's chunk (without margins) with the region into the subset buffer; the
// item's block must hold the subset's format. Chunks copied at once write disjoint cells (1-bit bytes they
// share are updated atomically). False, and nothing written, for a block that is missing, has more than
// one component, is in another format, or for a format outside 0 to 6.
bool OzmQBXSubset_CopyChunk(const OzmQBXSubsetTarget_s &rTarget, Ozm::KavraLib::VolumeDataCacheItem *pItem);

class OzmVolumeDataLayer_c;
class OzmVolumeDataLayout_c;
class OzmECRequestVolumeSubset_c;

// What a subset asks of a layer; pBuffer null (event path) makes the record allocate one.
struct OzmQBXSubsetRequest_s
{
  int32_t anMin[6] = {0, 0, 0, 0, 0, 0}; // LOD 0 voxels; dimensions beyond the layout's are 0 to 1
  int32_t anMax[6] = {1, 1, 1, 1, 1, 1};
  int32_t eFormat = 1;
  int64_t nJob = 0;
  OzmFullObjID_g gReplyTo;
  uint64_t uRequestID = 0;
  void *pBuffer = nullptr;
  bool isReplaceNoValue = false;
  float rReplaceNoValue = 0.0f;
};
// Splits the subset into one request per processing unit (units 0 to 7 in order) and hands them to the
// cache as reads. False, with nothing queued, when the box is empty, lies outside the layer, does not fit
// int32 bytes, or the format is outside 0 to 6 (the caller answers the requester; the job is left to it).
bool OzmQBXSubset_Request(const OzmVolumeDataLayer_c *pLayer, const OzmQBXSubsetRequest_s &rRequest);

// A store's answer to a subset request event on its layout: the layer of the event's dimension group (012
// read as 01 on a two-dimensional layout), channel (empty: the primary one) and LOD, the box clamped to
// the layer, delivered to the event's reply target. A request the store cannot serve (unknown group,
// channel or LOD, a box outside the layer, a bad format) gets a delivery with empty contents and a logged
// message; false then.
bool OzmQBXSubset_HandleRequestEvent(OzmVolumeDataLayout_c *pLayout, OzmECRequestVolumeSubset_c *pEvent);

class OzmQBXDeliverVolumeSubsetRequest_c : public OzmVolumeDataRequest_c
{
public:
  class SharedData_c
  {
  public:
    // nJob 0: the subset is delivered by event to the reply target; pBuffer null: the record owns one.
    SharedData_c(int64_t nJob, const OzmFullObjID_g &rReplyTo, uint64_t uRequestID, int32_t nChunks,
                 void *pBuffer, const int32_t anMin[6], const int32_t anMax[6], int32_t nLOD, int32_t eFormat,
                 bool isUseNoValue, bool isReplaceNoValue, float rEffectiveNoValue,
                 int32_t iFullResolutionDimension);
    ~SharedData_c();
    SharedData_c(const SharedData_c &) = delete;
    SharedData_c &operator=(const SharedData_c &) = delete;

    // The subset buffer, allocated (zero-filled) on the first call when the requester gave none; null when
    // it cannot be allocated. No CUDA registration: every unit is a CPU unit.
    uint8_t *AllocBuffer(bool isAllBlocksInCUDA);
    // Counts n chunks done; true for the call that finished the subset (it reported the job or delivered).
    bool ReleaseChunks(int32_t n);
    void Deliver();

    int64_t nJob;
    OzmFullObjID_g gReplyTo;
    uint64_t uRequestID;
    int32_t anRegionMin[6];
    int32_t anRegionMax[6];
    int32_t nLOD;
    int32_t eFormat;
    int32_t anSize[6];
    bool isUseNoValue;
    bool isReplaceNoValue;
    float rEffectiveNoValue;
    int32_t iFullResolutionDimension;
    int64_t nLength;
    OzmBLOB_c cContents;
    int32_t nRemainingChunks;
    int32_t nTotalChunks;
    uint8_t *pBuffer;
    bool isDelivered = false;
    std::atomic<bool> isCancelled{false};
    // Set when a chunk could not be copied (a block the copy refuses, a buffer that cannot be allocated):
    // the subset then ends like a cancelled one.
    std::atomic<bool> isFailed{false};
    OzmMutex cAllocBlobMutex{"OzmQBXDeliverVolumeSubsetRequest_c::SharedData_c::_cAllocBlobMutex"};
    OzmMutex cExpectedChunksMutex{"OzmQBXDeliverVolumeSubsetRequest_c::SharedData_c::_cExpectedChunksMutex"};

  private:
    bool m_isOwnBuffer;
  };

  // The request of one group of chunks of the subset; the record is destroyed by the request whose release
  // finishes the subset.
  OzmQBXDeliverVolumeSubsetRequest_c(SharedData_c *pSharedData, int32_t nChunks)
      : pShared(pSharedData), nRemaining(nChunks)
  {}

  void Process(OzmVolumeDataCacheItem_c **ppWrite, int32_t nWrite, OzmVolumeDataCacheItem_c **ppRead,
               int32_t nRead, OzmVolumeDataProcessingContext_c *pContext) override;
  // The body of Process over the read items.
  void ProcessItems(Ozm::KavraLib::VolumeDataCacheItem **ppRead, int32_t nRead);
  void Cancel() override;
  bool CanExecutePartially() override { return true; }
  bool ManagesJobState() override { return true; }
  int32_t GetRequiredVoxelFormat(int32_t) override { return pShared ? pShared->eFormat : -1; }
  bool IsReplaceNoValue(int32_t) override { return pShared && pShared->isReplaceNoValue; }
  void GetReplaceNoValue(int32_t, uint8_t auValue[16]) override;

  // Copies the items into the subset, in parallel.
  static void CopyChunk(int32_t eFormat, Ozm::KavraLib::VolumeDataCacheItem **ppItems, int32_t nItems,
                        OzmQBXDeliverVolumeSubsetRequest_c *pRequest);

  SharedData_c *pShared;
  int32_t nRemaining;
  uint8_t *pDestination = nullptr;

private:
  void Release(int32_t n);
};
