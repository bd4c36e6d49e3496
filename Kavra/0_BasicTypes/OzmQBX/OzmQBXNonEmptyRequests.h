#pragma once
// The non-empty chunk run of a volume data store: every chunk of the default three-dimensional group up to
// a chosen level of detail that is not constant zero is requested, so that the store's subscribers receive
// each non-empty chunk as a subset delivery. The run advances a step per frame and keeps a bounded number
// of requests in flight; its requests go to the cache through a read-request seam.

#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheStandIn.h"

#include <cstdint>
#include <memory>

class OzmVolumeDataChunk_c;
class OzmVolumeDataLayout_c;

// Delivers one whole chunk of the layout as its own subset unless the chunk is constant zero. Made, it
// adds 1 to the layout's pending non-empty count; the store's handler of the delivery takes it off.
class OzmQBXDeliverNonEmptyVolumeSubsetRequest_c : public OzmVolumeDataRequest_c
{
public:
  explicit OzmQBXDeliverNonEmptyVolumeSubsetRequest_c(OzmVolumeDataLayout_c *pLayout);
  OzmVolumeDataLayout_c *pLayout;
};

// What the run needs of the cache: a chunk's contents-hash record (false when the cache knows none) and a
// read request for a chunk, which the cache owns from then on. The defaults ask the cache for the record
// and drop the request, since the cache cannot run read requests yet: the layout's pending count stays
// raised and the run never reports a completion it did not reach.
struct OzmQBXChunkRequestHooks_s
{
  bool (*pfnGetChunkHash)(const OzmVolumeDataChunk_c &rChunk, uint64_t *pHash) = nullptr;
  void (*pfnRequestRead)(const OzmVolumeDataChunk_c &rChunk,
                         std::unique_ptr<OzmVolumeDataRequest_c> pRequest) = nullptr;
};
// A null entry restores its default.
void OzmQBX_SetChunkRequestHooks(const OzmQBXChunkRequestHooks_s &rHooks);

// The queue depth rule: with p the pending count at the previous step and n the count now,
// d = 2 x (p - n): 16 when d < 15, 1000 from 999, else d.
int32_t OzmQBX_GetQueueDepthTarget(int32_t nPrevious, int32_t nNow);
// Whether a contents-hash record marks a constant chunk of value 0 (such a chunk is empty).
bool OzmQBX_IsEmptyChunkRecord(uint64_t uRecord);
