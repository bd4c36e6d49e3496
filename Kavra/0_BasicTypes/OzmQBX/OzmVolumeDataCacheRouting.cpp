// The volume data cache's request operations: every request goes to the level-1 cache of the unit that
// owns its first chunk.
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheLevel1.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheLevel2.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheRequests.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheStandIn.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "0_BasicTypes/OzmRequestSequenceNumber.h"
#include "2_Misc/OzmLog.h"
#include "4_ObjectModel/OzmJobIDList.h"

namespace {

constexpr uint32_t c_uFlagsWrite = 0x41;
constexpr uint32_t c_uFlagsPrefetch = 0x508;

const OzmVolumeDataChunk_c *FirstChunk(const OzmPendingChunkList_t &l)
{
  return l.GetCount() > 0 ? static_cast<const OzmVolumeDataChunk_c *>(
                                const_cast<OzmPendingChunkList_t &>(l).GetItemAddress(0))
                          : nullptr;
}

// Ends a request scope however the routing is left.
class SequenceScope_c
{
public:
  SequenceScope_c() { OzmRequestSequenceNumber_Enter(m_oScope); }
  ~SequenceScope_c() { OzmRequestSequenceNumber_Leave(m_oScope); }
  SequenceScope_c(const SequenceScope_c &) = delete;
  SequenceScope_c &operator=(const SequenceScope_c &) = delete;
  uint64_t GetNumber() const { return (uint64_t)OzmRequestSequenceNumber_GetCurrent(); }

private:
  OzmRequestSequenceNumberScope_s m_oScope;
};

} // namespace

void OzmVolumeDataCacheImpl_c::RequestChunks(const ChunkList_t &rOutputs, const ChunkList_t &rInputs,
                                             std::unique_ptr<OzmVolumeDataRequest_c> pRequest,
                                             uint32_t uFlags, bool isCollectStatistics, int64_t nJob)
{
  EnsureCaches();
  const OzmVolumeDataChunk_c *pFirst = FirstChunk(rOutputs) ? FirstChunk(rOutputs) : FirstChunk(rInputs);
  OzmVolumeDataLayout_c *pLayout = pFirst ? pFirst->GetLayoutObject() : nullptr;
  const int32_t nUnit = pLayout ? pLayout->GetProcessorAssignment().GetProcessingUnit(*pFirst) : -1;
  if (nUnit < 0 || nUnit > 7) {
    // Client calls end here with nothing to do: the job tells them.
    OzmLog_c::Message(1, "OzmVolumeDataCacheImpl_c",
                      "A volume data request without a chunk of a layout was dropped");
    if (nJob != 0) OzmJobIDList_c::GetGlobal()->SetState(nJob, 3);
    return;
  }
  SequenceScope_c oScope;
  OzmVolumeDataLevel1Cache_c *pTarget = m_apLevel1[nUnit].get();
  if (!(uFlags & 0x40)) {
    pTarget->RequestInternal(rOutputs, rInputs, std::move(pRequest), uFlags, nullptr, nJob,
                             oScope.GetNumber());
    return;
  }
  OzmVolumeDataPostProcessor_c *pPostProcessor =
      isCollectStatistics && FirstChunk(rOutputs)
          ? FirstChunk(rOutputs)->GetLayoutObject()->GetHistogramPostProcessor()
          : nullptr;
  pTarget->RequestInternal(rOutputs, rInputs, std::move(pRequest), uFlags, pPostProcessor, nJob,
                           oScope.GetNumber());
  // The other units fetch the written chunks again.
  for (int32_t i = 0; i < 8; ++i)
    if (i != nUnit) m_apLevel1[i]->RequestInvalidation(rOutputs);
}

void OzmVolumeDataCacheImpl_c::Request(const ChunkList_t &rOutputs, const ChunkList_t &rInputs,
                                       std::unique_ptr<OzmVolumeDataRequest_c> pRequest,
                                       bool isCollectStatistics, int64_t nJob)
{
  RequestChunks(rOutputs, rInputs, std::move(pRequest), c_uFlagsWrite, isCollectStatistics, nJob);
}

void OzmVolumeDataCacheImpl_c::Request(const OzmVolumeDataChunk_c &rOutput,
                                       const OzmVolumeDataChunk_c &rInput,
                                       std::unique_ptr<OzmVolumeDataRequest_c> pRequest,
                                       bool isCollectStatistics, int64_t nJob)
{
  ChunkList_t lcOutputs("OzmVolumeDataCacheImpl_c::Request"), lcInputs("OzmVolumeDataCacheImpl_c::Request");
  lcOutputs.Append(rOutput);
  lcInputs.Append(rInput);
  Request(lcOutputs, lcInputs, std::move(pRequest), isCollectStatistics, nJob);
}

void OzmVolumeDataCacheImpl_c::RequestRead(const ChunkList_t &rInputs,
                                           std::unique_ptr<OzmVolumeDataRequest_c> pRequest, int64_t nJob)
{
  const ChunkList_t lcNone("OzmVolumeDataCacheImpl_c::RequestRead");
  RequestChunks(lcNone, rInputs, std::move(pRequest), 0, false, nJob);
}

void OzmVolumeDataCacheImpl_c::RequestRead(const OzmVolumeDataChunk_c &rInput,
                                           std::unique_ptr<OzmVolumeDataRequest_c> pRequest, int64_t nJob)
{
  ChunkList_t lcInputs("OzmVolumeDataCacheImpl_c::RequestRead");
  lcInputs.Append(rInput);
  RequestRead(lcInputs, std::move(pRequest), nJob);
}

void OzmVolumeDataCacheImpl_c::RequestWrite(const ChunkList_t &rOutputs,
                                            std::unique_ptr<OzmVolumeDataRequest_c> pRequest,
                                            bool isCollectStatistics, int64_t nJob)
{
  const ChunkList_t lcNone("OzmVolumeDataCacheImpl_c::RequestWrite");
  RequestChunks(rOutputs, lcNone, std::move(pRequest), c_uFlagsWrite, isCollectStatistics, nJob);
}

void OzmVolumeDataCacheImpl_c::RequestWrite(const OzmVolumeDataChunk_c &rOutput,
                                            std::unique_ptr<OzmVolumeDataRequest_c> pRequest,
                                            bool isCollectStatistics, int64_t nJob)
{
  ChunkList_t lcOutputs("OzmVolumeDataCacheImpl_c::RequestWrite");
  lcOutputs.Append(rOutput);
  RequestWrite(lcOutputs, std::move(pRequest), isCollectStatistics, nJob);
}

bool OzmVolumeDataCacheImpl_c::Prefetch(const OzmVolumeDataChunk_c &rChunk, int32_t nUnit)
{
  EnsureCaches();
  OzmVolumeDataLayout_c *pLayout = rChunk.GetLayoutObject();
  if (!pLayout || nUnit < 0 || nUnit > 7 || m_pLevel2->HasChunk(rChunk)) return true;
  const ChunkList_t lcNone("OzmVolumeDataLevel1Cache_c::Prefetch");
  ChunkList_t lcInputs("OzmVolumeDataLevel1Cache_c::Prefetch");
  lcInputs.Append(rChunk);
  SequenceScope_c oScope;
  OzmVolumeDataLevel1Cache_c *pCache = m_apLevel1[nUnit].get();
  pCache->RequestInternal(lcNone, lcInputs,
                          std::make_unique<OzmPrefetchRequest_c>(pLayout, pCache->GetProcessingUnit()),
                          c_uFlagsPrefetch, nullptr, 0, oScope.GetNumber());
  return false;
}

void OzmVolumeDataCacheImpl_c::ProcessDependencyRequestQueues()
{
  if (!m_isCachesMade.load(std::memory_order_acquire)) return;
  for (int32_t i = 0; i < 8; ++i)
    m_apLevel1[i]->IssueDependencyRequests();
}
