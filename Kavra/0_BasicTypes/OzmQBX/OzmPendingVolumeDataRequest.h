#pragma once
// A request a level-1 cache has accepted, from queuing until it has run or been cancelled: its chunks
// (written, read, needed first), the formats it wants its inputs in, and the per-chunk state the cache
// keeps while it waits for the inputs. The record owns its request object. It is made by the thread that
// queues the request and changed only by its cache's thread.

#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheStandIn.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "3_Collections/OzmGrowingList.h"

#include <cstdint>
#include <memory>

typedef OzmGrowingList_tc<OzmVolumeDataChunk_c, int32_t, 8> OzmPendingChunkList_t;
typedef OzmGrowingList_tc<int32_t, int32_t, 8> OzmPendingFormatList_t;

class OzmPendingVolumeDataRequest
{
public:
  // Input statuses.
  enum : int32_t
  {
    eInputWaiting = 0,
    eInputHeld = 1,
    eInputReleased = 2,
  };

  OzmPendingVolumeDataRequest(const OzmPendingChunkList_t &rWrite, const OzmPendingChunkList_t &rRead,
                              const OzmPendingChunkList_t &rDependencies,
                              const OzmPendingFormatList_t &rFormats,
                              std::unique_ptr<OzmVolumeDataRequest_c> pRequest, uint32_t uFlags,
                              OzmVolumeDataPostProcessor_c *pPostProcessor, int64_t nJob,
                              uint64_t uSequenceNumber);
  // Withdraws the cancel flag from the job: the job may outlive the record.
  ~OzmPendingVolumeDataRequest();
  OzmPendingVolumeDataRequest(const OzmPendingVolumeDataRequest &) = delete;
  OzmPendingVolumeDataRequest &operator=(const OzmPendingVolumeDataRequest &) = delete;

  // New inputs: the dependency statuses stay (behind the new read entries), the read statuses and hashes
  // start again, and the formats are asked of the request anew.
  void ReplaceInputs(const OzmPendingChunkList_t &rChunks);

  OzmPendingVolumeDataRequest *pNext = nullptr;
  OzmPendingVolumeDataRequest *pPrevious = nullptr;
  uint32_t uFlags;
  int64_t nJob;
  uint8_t isCancelled = 0; // the job's cancel flag
  uint64_t uSequenceNumber;
  std::unique_ptr<OzmVolumeDataRequest_c> pRequest; // null for an invalidation
  OzmVolumeDataPostProcessor_c *pPostProcessor;     // not owned
  OzmPendingChunkList_t lcWrite{"OzmPendingVolumeDataRequest::_lcWrite"};
  OzmPendingChunkList_t lcRead{"OzmPendingVolumeDataRequest::_lcRead"};
  OzmPendingChunkList_t lcDependencies{"OzmPendingVolumeDataRequest::_lcDependencies"};
  OzmPendingFormatList_t lnFormats{"OzmPendingVolumeDataRequest::_lnFormats"};
  uint8_t isWrittenItemsPinned = 0;
  std::unique_ptr<uint64_t[]> auInputHashes;   // one per read chunk; null without
  std::unique_ptr<int32_t[]> aeProducedStates; // one per written chunk, each 1; null without
  uint8_t isInputsRegistered = 0;
  std::unique_ptr<int32_t[]> aeInputStatuses; // read chunks, then dependency chunks; null without

private:
  void AllocateChunkArrays();
};
