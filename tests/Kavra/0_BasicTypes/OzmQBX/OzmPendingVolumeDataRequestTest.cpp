#include "0_BasicTypes/OzmQBX/OzmPendingVolumeDataRequest.h"

#include "4_ObjectModel/OzmJobIDList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace {

class FormatRequest_c : public OzmVolumeDataRequest_c
{
public:
  int32_t GetRequiredVoxelFormat(int32_t i) override { return 10 + i; }
};

OzmPendingChunkList_t Chunks(int32_t n, int64_t nFirst)
{
  OzmPendingChunkList_t l;
  for (int32_t i = 0; i < n; ++i) {
    OzmVolumeDataChunk_c c;
    c.nChunkIndex = nFirst + i;
    l.Append(c);
  }
  return l;
}

TEST(OzmPendingVolumeDataRequest, EmptyListsHaveNoArrays)
{
  OzmPendingFormatList_t lnFormats;
  OzmPendingVolumeDataRequest o(Chunks(0, 0), Chunks(0, 0), Chunks(0, 0), lnFormats, nullptr, 0, nullptr, 0,
                                1);
  EXPECT_EQ(o.auInputHashes, nullptr);
  EXPECT_EQ(o.aeInputStatuses, nullptr);
  EXPECT_EQ(o.aeProducedStates, nullptr);

  OzmPendingVolumeDataRequest w(Chunks(2, 0), Chunks(0, 0), Chunks(1, 9), lnFormats, nullptr, 0, nullptr, 0,
                                2);
  ASSERT_NE(w.aeProducedStates, nullptr);
  EXPECT_EQ(w.aeProducedStates[0], 1);
  EXPECT_EQ(w.aeProducedStates[1], 1);
  EXPECT_EQ(w.auInputHashes, nullptr);
  ASSERT_NE(w.aeInputStatuses, nullptr) << "one dependency status";
  EXPECT_EQ(w.aeInputStatuses[0], 0);
}

// Five inputs and two dependencies, then three new inputs: the dependency statuses move behind the new
// read entries and the formats come from the request.
TEST(OzmPendingVolumeDataRequest, ReplaceInputsKeepsDependencyStatuses)
{
  OzmPendingFormatList_t lnFormats;
  for (int32_t i = 0; i < 5; ++i)
    *lnFormats.AddNew() = -1;
  OzmPendingVolumeDataRequest o(Chunks(1, 0), Chunks(5, 10), Chunks(2, 20), lnFormats,
                                std::make_unique<FormatRequest_c>(), 0, nullptr, 0, 3);
  for (int32_t i = 0; i < 7; ++i)
    o.aeInputStatuses[i] = i < 5 ? 1 : 2 + i; // dependencies: 7 and 8
  o.auInputHashes[4] = 99;
  o.ReplaceInputs(Chunks(3, 30));
  ASSERT_EQ(o.lcRead.GetCount(), 3);
  EXPECT_EQ(static_cast<OzmVolumeDataChunk_c *>(o.lcRead.GetItemAddress(2))->nChunkIndex, 32);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(o.aeInputStatuses[i], 0) << i;
    EXPECT_EQ(o.auInputHashes[i], 0u) << i;
    EXPECT_EQ(*static_cast<int32_t *>(o.lnFormats.GetItemAddress(i)), 10 + i);
  }
  EXPECT_EQ(o.lnFormats.GetCount(), 3);
  EXPECT_EQ(o.aeInputStatuses[3], 7);
  EXPECT_EQ(o.aeInputStatuses[4], 8);
}

TEST(OzmPendingVolumeDataRequest, JobCancelSetsTheFlag)
{
  OzmJobIDList_c *pJobs = OzmJobIDList_c::GetGlobal();
  const int64_t nJob = pJobs->CreateJob(true, 4);
  OzmPendingFormatList_t lnFormats;
  OzmPendingVolumeDataRequest o(Chunks(1, 0), Chunks(0, 0), Chunks(0, 0), lnFormats, nullptr, 0, nullptr,
                                nJob, 4);
  EXPECT_EQ(o.isCancelled, 0);
  pJobs->Cancel(nJob);
  EXPECT_EQ(o.isCancelled, 1);
  pJobs->SetState(nJob, OzmJobIDList_c::eStateGone);
}

} // namespace

// The job outlives the record (a tracked job stays until its state is read): cancelling it afterwards
// must not write into the memory the record had.
TEST(OzmPendingVolumeDataRequest, JobCancelAfterTheRecordIsGoneWritesNothing)
{
  OzmJobIDList_c *pJobs = OzmJobIDList_c::GetGlobal();
  const int64_t nJob = pJobs->CreateJob(true, 4);
  OzmPendingFormatList_t lnFormats;
  alignas(OzmPendingVolumeDataRequest) unsigned char aStorage[sizeof(OzmPendingVolumeDataRequest)];
  auto *pGone = new (aStorage) OzmPendingVolumeDataRequest(Chunks(1, 0), Chunks(0, 0), Chunks(0, 0),
                                                           lnFormats, nullptr, 0, nullptr, nJob, 5);
  OzmPendingVolumeDataRequest oOther(Chunks(1, 1), Chunks(0, 0), Chunks(0, 0), lnFormats, nullptr, 0, nullptr,
                                     nJob, 6);
  pGone->~OzmPendingVolumeDataRequest();
  std::memset(aStorage, 0, sizeof aStorage);
  pJobs->Cancel(nJob);
  const unsigned char aZero[sizeof aStorage] = {};
  EXPECT_EQ(std::memcmp(aStorage, aZero, sizeof aStorage), 0) << "the cancel wrote into a destroyed record";
  EXPECT_EQ(oOther.isCancelled, 1) << "the live record's flag is still set";
  pJobs->SetState(nJob, OzmJobIDList_c::eStateGone);
}
