#pragma once
// What a request object sees of the cache while the cache calls into it (InputHashesChanged, Process): it
// may replace its inputs and be called again once they are there, cancel itself, learn its processing unit,
// take CUDA streams of that unit and serialize a cache item. A context lives on the cache thread's stack
// for one call.

#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "2_Misc/OzmProcessing.h"
#include "3_Collections/OzmGrowingList.h"

#include <cstdint>

class OzmBLOB_c;
class OzmVolumeDataCacheItem_c;
class OzmVolumeDataRequest_c;

typedef OzmGrowingList_tc<OzmVolumeDataChunk_c, int32_t, 8> OzmPendingChunkList_t;
typedef OzmGrowingList_tc<OzmCUDAStream_t> OzmCUDAStreamList_t;

class OzmVolumeDataProcessingContext_c
{
public:
  virtual ~OzmVolumeDataProcessingContext_c() = default;
  virtual void ReRequest(OzmVolumeDataRequest_c *pRequest) = 0;
  virtual void ReRequest(OzmVolumeDataRequest_c *pRequest, const OzmVolumeDataChunk_c &rChunk) = 0;
  virtual void ReRequest(OzmVolumeDataRequest_c *pRequest, const OzmPendingChunkList_t &rChunks) = 0;
  virtual void CancelRequest() = 0;
  virtual int32_t GetProcessingUnit() = 0;
  // The item's data serialized with its layer's compression settings (empty for a constant item) and its
  // 8-byte data hash; true when the hash was written.
  virtual bool SerializeItem(OzmVolumeDataCacheItem_c *pItem, OzmBLOB_c &rData, OzmBLOB_c &rHash) = 0;
  virtual OzmCUDAStream_t GetCudaStream() = 0;
  virtual const OzmCUDAStreamList_t &GetCudaStreams() = 0;
};
