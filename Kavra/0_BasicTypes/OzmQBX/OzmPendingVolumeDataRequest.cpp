#include "0_BasicTypes/OzmQBX/OzmPendingVolumeDataRequest.h"

#include "4_ObjectModel/OzmJobIDList.h"

#include <vector>

namespace {

void CopyList(OzmPendingChunkList_t &rTo, const OzmPendingChunkList_t &rFrom)
{
  rTo.RemoveAll();
  for (int32_t i = 0; i < rFrom.GetCount(); ++i)
    rTo.Append(*static_cast<const OzmVolumeDataChunk_c *>(
        const_cast<OzmPendingChunkList_t &>(rFrom).GetItemAddress(i)));
}

} // namespace

OzmPendingVolumeDataRequest::OzmPendingVolumeDataRequest(
    const OzmPendingChunkList_t &rWrite, const OzmPendingChunkList_t &rRead,
    const OzmPendingChunkList_t &rDependencies, const OzmPendingFormatList_t &rFormats,
    std::unique_ptr<OzmVolumeDataRequest_c> pRequestArg, uint32_t uFlagsArg,
    OzmVolumeDataPostProcessor_c *pPostProcessorArg, int64_t nJobArg, uint64_t uSequenceNumberArg)
    : uFlags(uFlagsArg), nJob(nJobArg), uSequenceNumber(uSequenceNumberArg), pRequest(std::move(pRequestArg)),
      pPostProcessor(pPostProcessorArg)
{
  CopyList(lcWrite, rWrite);
  CopyList(lcRead, rRead);
  CopyList(lcDependencies, rDependencies);
  lnFormats = rFormats;
  if (nJob != 0) OzmJobIDList_c::GetGlobal()->AddCancelFlag(nJob, &isCancelled);
  if (lcWrite.GetCount() > 0) {
    aeProducedStates = std::make_unique<int32_t[]>((size_t)lcWrite.GetCount());
    for (int32_t i = 0; i < lcWrite.GetCount(); ++i)
      aeProducedStates[i] = 1;
  }
  AllocateChunkArrays();
}

OzmPendingVolumeDataRequest::~OzmPendingVolumeDataRequest()
{
  if (nJob != 0) OzmJobIDList_c::GetGlobal()->RemoveCancelFlag(nJob, &isCancelled);
}

void OzmPendingVolumeDataRequest::AllocateChunkArrays()
{
  const int32_t nRead = lcRead.GetCount(), nAll = nRead + lcDependencies.GetCount();
  auInputHashes = nRead > 0 ? std::make_unique<uint64_t[]>((size_t)nRead) : nullptr;
  aeInputStatuses = nAll > 0 ? std::make_unique<int32_t[]>((size_t)nAll) : nullptr;
}

void OzmPendingVolumeDataRequest::ReplaceInputs(const OzmPendingChunkList_t &rChunks)
{
  const int32_t nOldRead = lcRead.GetCount(), nDependencies = lcDependencies.GetCount();
  std::vector<int32_t> lnSaved(aeInputStatuses ? aeInputStatuses.get() + nOldRead : nullptr,
                               aeInputStatuses ? aeInputStatuses.get() + nOldRead + nDependencies : nullptr);
  auInputHashes.reset();
  aeInputStatuses.reset();
  CopyList(lcRead, rChunks);
  const int32_t n = lcRead.GetCount();
  if (lnFormats.GetCount() != n) {
    lnFormats.RemoveAll();
    lnFormats.AddRange(n);
  }
  for (int32_t i = 0; i < n; ++i)
    *static_cast<int32_t *>(lnFormats.GetItemAddress(i)) =
        pRequest ? pRequest->GetRequiredVoxelFormat(i) : -1;
  AllocateChunkArrays();
  for (int32_t i = 0; i < nDependencies; ++i)
    aeInputStatuses[n + i] = lnSaved[(size_t)i];
}
