#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheBus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

using Bus_t = OzmVolumeDataCacheBus_t;

OzmVolumeDataChunk_c Chunk(int64_t nIndex)
{
  OzmVolumeDataChunk_c c;
  c.nLayerIndex = 1;
  c.nChunkIndex = nIndex;
  return c;
}

// The pool holds exactly 500 slots: all distinct, then -1 (after the bounded wait); a drained slot is the
// next one handed out, and so is a canceled one.
TEST(OzmVolumeDataCacheBus, FiveHundredSlotsThenMinusOneAndLastInFirstOut)
{
  auto pBus = std::make_unique<Bus_t>();
  std::set<int32_t> sSeen;
  for (int32_t i = 0; i < 500; ++i) {
    int32_t iSlot = pBus->AcquireTransferSlot();
    ASSERT_GE(iSlot, 0);
    ASSERT_LT(iSlot, 500);
    EXPECT_TRUE(sSeen.insert(iSlot).second) << "slot handed out twice";
  }
  EXPECT_EQ(pBus->AcquireTransferSlot(), -1);
  EXPECT_EQ(pBus->AcquireTransferSlot(), -1);

  uint64_t uHash = 0x0101010100000000ull | 0x3f800000u;
  pBus->CompleteTransfer(17, Chunk(5), nullptr, &uHash, 3, nullptr, 9);
  Bus_t::Completed_s oDone;
  ASSERT_TRUE(pBus->TakeCompleted(oDone));
  EXPECT_EQ(oDone.cChunk.nChunkIndex, 5);
  EXPECT_EQ(oDone.pData, nullptr) << "a constant chunk travels without a block";
  EXPECT_EQ(oDone.uDataHash, uHash);
  EXPECT_EQ(oDone.eVoxelFormat, 3);
  EXPECT_EQ(oDone.uSequenceNumber, 9u);
  EXPECT_EQ(pBus->AcquireTransferSlot(), 17) << "the drained slot comes back first";

  pBus->CancelTransfer(Chunk(6), 42, 7);
  EXPECT_EQ(pBus->AcquireTransferSlot(), 42) << "the canceled slot comes back first";
  pBus->CancelTransfer(Chunk(8), -1, 11);
  EXPECT_EQ(pBus->AcquireTransferSlot(), -1) << "a cancel without a slot frees nothing";
}

TEST(OzmVolumeDataCacheBus, DrainsCompletedOldestFirstAndCanceledFromTheEnd)
{
  auto pBus = std::make_unique<Bus_t>();
  int32_t aiSlot[3];
  for (int32_t &i : aiSlot)
    i = pBus->AcquireTransferSlot();
  uint64_t uHash = 1;
  pBus->CompleteTransfer(aiSlot[2], Chunk(2), nullptr, &uHash, 1, nullptr, 2);
  pBus->CompleteTransfer(aiSlot[0], Chunk(0), nullptr, &uHash, 1, nullptr, 0);
  pBus->CompleteTransfer(aiSlot[1], Chunk(1), nullptr, &uHash, 1, nullptr, 1);
  std::vector<int64_t> lnOrder;
  Bus_t::Completed_s oDone;
  while (pBus->TakeCompleted(oDone))
    lnOrder.push_back(oDone.cChunk.nChunkIndex);
  EXPECT_EQ(lnOrder, (std::vector<int64_t>{2, 0, 1}));

  for (int64_t n = 0; n < 20; ++n) // beyond the inline capacity
    pBus->CancelTransfer(Chunk(n), -1, (uint64_t)n);
  std::vector<int64_t> lnCanceled;
  Bus_t::CanceledTransfer_c oCanceled;
  while (pBus->TakeCanceled(oCanceled)) {
    EXPECT_EQ(oCanceled.uValue, (uint64_t)oCanceled.cChunk.nChunkIndex);
    lnCanceled.push_back(oCanceled.cChunk.nChunkIndex);
  }
  ASSERT_EQ(lnCanceled.size(), 20u);
  for (int64_t n = 0; n < 20; ++n)
    EXPECT_EQ(lnCanceled[(size_t)n], 19 - n);
}

// Eight producers against one consumer: every posted transfer arrives exactly once and no slot is lost.
TEST(OzmVolumeDataCacheBus, ProducersAndConsumerLoseNothing)
{
  auto pBus = std::make_unique<Bus_t>();
  constexpr int32_t nProducers = 8, nEach = 2000;
  std::atomic<int32_t> nRunning{nProducers};
  std::vector<std::thread> lThreads;
  for (int32_t p = 0; p < nProducers; ++p)
    lThreads.emplace_back([&, p] {
      for (int32_t i = 0; i < nEach; ++i) {
        int32_t iSlot;
        while ((iSlot = pBus->AcquireTransferSlot()) < 0) {
        }
        uint64_t uHash = (uint64_t)(p * nEach + i);
        if (i % 7 == 0)
          pBus->CancelTransfer(Chunk(uHash), iSlot, uHash);
        else
          pBus->CompleteTransfer(iSlot, Chunk((int64_t)uHash), nullptr, &uHash, 1, nullptr, uHash);
      }
      --nRunning;
    });
  std::vector<int32_t> lnSeen(nProducers * nEach, 0);
  Bus_t::Completed_s oDone;
  Bus_t::CanceledTransfer_c oCanceled;
  for (;;) {
    bool isDone = nRunning == 0;
    while (pBus->TakeCompleted(oDone))
      ++lnSeen[(size_t)oDone.uDataHash];
    while (pBus->TakeCanceled(oCanceled))
      ++lnSeen[(size_t)oCanceled.uValue];
    if (isDone) break;
  }
  for (std::thread &t : lThreads)
    t.join();
  for (size_t i = 0; i < lnSeen.size(); ++i)
    ASSERT_EQ(lnSeen[i], 1) << i;
  for (int32_t i = 0; i < 500; ++i)
    EXPECT_GE(pBus->AcquireTransferSlot(), 0);
  EXPECT_EQ(pBus->AcquireTransferSlot(), -1);
}

} // namespace
