#include "2_Misc/OzmCUDABufferRecycler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "2_Misc/OzmCUDASlabAllocator.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmLogStream.h"
#include "2_Misc/OzmProcessing.h"
#include "OzmCUDATestDouble.h"
#include "common/OzmTestSupport.h"

using Ozm::KavraLib::FatalException;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

constexpr int64_t c_nMiB = 1024 * 1024;

std::string FatalText(void (*pCall)())
{
  try {
    pCall();
  } catch (const FatalException &e) {
    return e.GetText();
  }
  return "no fatal error";
}

// Two devices with texture alignments 512 and 256; the test thread works for unit 0.
class OzmCUDABufferTest : public testing::Test
{
protected:
  void SetUp() override
  {
    OzmDebug_SetErrorFileFolder(OzmTest::MakeTempFolder("cudabuffer").c_str());
    OzmProcessing_c::Init();
    pCUDA->lDevices = {{0, 4LL << 30, 512, 2000}, {1, 2LL << 30, 256, 600}};
    OzmProcessing_c::InitCUDA(pCUDA);
    OzmProcessing_c::BindThreadToUnit(0);
    pCUDA->TakeCalls();
  }
  void TearDown() override { OzmProcessing_c::DeInit(); }

  static OzmCUDABufferRecycler_c &Recycler(int32_t nUnit = 0)
  {
    return *OzmProcessing_c::GetCUDABufferRecycler(nUnit);
  }
  static OzmCUDASlabAllocator_c &Slabs(int32_t nUnit = 0) { return Recycler(nUnit).GetSlabAllocator(); }
  static OzmCUDASlabAllocator_c::ClassInfo_s Class(int64_t nRoundedSize, int32_t nUnit = 0)
  {
    OzmCUDASlabAllocator_c::ClassInfo_s oInfo = {};
    EXPECT_TRUE(Slabs(nUnit).GetClassInfo(nRoundedSize, oInfo)) << "class " << nRoundedSize;
    return oInfo;
  }

  std::unique_ptr<OzmCUDATestDouble> m_pDouble = std::make_unique<OzmCUDATestDouble>();
  OzmCUDATestDouble *pCUDA = m_pDouble.get();
};

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Slab allocator

TEST_F(OzmCUDABufferTest, RequestsAreRoundedToTheFirstDevicesTextureAlignment)
{
  struct Case
  {
    int64_t nSize, nClass;
  };
  const Case lCases[] = {{1, 512}, {512, 512}, {513, 1024}, {0, 512}, {8 * c_nMiB - 1, 8 * c_nMiB}};
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.nSize);
    EXPECT_EQ(OzmCUDASlabAllocator_c::RoundSize(c.nSize), c.nClass);
    const int32_t nMallocs = pCUDA->GetMallocCount();
    const OzmCUDABuffer oBuffer = OzmProcessing_c::AllocateCUDABuffer(c.nSize);
    EXPECT_NE(oBuffer.pDevice, nullptr);
    EXPECT_EQ(oBuffer.nSize, c.nSize) << "the size as requested";
    EXPECT_EQ(oBuffer.pEvent, nullptr);
    if (pCUDA->GetMallocCount() > nMallocs) {
      EXPECT_EQ(pCUDA->lMallocSizes.back(), c.nClass * 8);
    }
    EXPECT_EQ(Class(c.nClass).nItemSize, c.nClass);
  }
  EXPECT_EQ(Slabs().GetSizeClassCount(), 3);
  EXPECT_EQ(Class(512).nSlabsCreated, 1) << "1, 512 and 0 bytes share one slab";
  EXPECT_EQ(Class(512).nUnit, 0);
  EXPECT_EQ(Class(512).nDevice, 0);
}

TEST_F(OzmCUDABufferTest, SlabsHoldEightItemsAndKeepOneEmptySlab)
{
  OzmCUDASlabAllocator_c &rSlabs = Slabs();
  std::vector<char *> lItems;
  for (int i = 0; i < 9; ++i)
    lItems.push_back((char *)rSlabs.Allocate(1000, false));
  EXPECT_THAT(pCUDA->lMallocSizes, ElementsAre(8192, 8192));
  for (int k = 0; k < 8; ++k)
    EXPECT_EQ(lItems[k], lItems[0] + k * 1024) << "items in block order";
  OzmCUDASlabAllocator_c::ClassInfo_s oInfo = Class(1024);
  EXPECT_EQ(oInfo.nSlabsCreated, 2);
  EXPECT_EQ(oInfo.nFullSlabs, 1);
  EXPECT_EQ(oInfo.nPartialSlabs, 1);

  // A returned item is the next one handed out; the full slab becomes the first partial one.
  rSlabs.Free(lItems[3]);
  EXPECT_EQ(Class(1024).nPartialSlabs, 2);
  EXPECT_EQ(rSlabs.Allocate(1000, false), lItems[3]);
  EXPECT_EQ(Class(1024).nFullSlabs, 1);

  for (char *p : lItems)
    rSlabs.Free(p);
  oInfo = Class(1024);
  EXPECT_EQ(oInfo.nEmptySlabs, 1);
  EXPECT_EQ(oInfo.nPartialSlabs + oInfo.nFullSlabs, 0);
  EXPECT_EQ(oInfo.nSlabsGivenBack, 1);
  EXPECT_EQ(pCUDA->GetLiveBlockCount(), 1u) << "one block kept in reserve";
  EXPECT_EQ(rSlabs.GetPointerCount(), 0);

  // The reserve serves the next request without a device call.
  const int32_t nMallocs = pCUDA->GetMallocCount();
  void *p = rSlabs.Allocate(700, false);
  EXPECT_EQ(pCUDA->GetMallocCount(), nMallocs);
  EXPECT_EQ(Class(1024).nPartialSlabs, 1);
  rSlabs.Free(p);
}

TEST_F(OzmCUDABufferTest, EightMiBIsTheLargestSlabItem)
{
  void *pSlab = Slabs().Allocate(8 * c_nMiB, false);
  void *pDirect = Slabs().Allocate(8 * c_nMiB + 1, false);
  void *pForced = Slabs().Allocate(1000, true);
  EXPECT_THAT(pCUDA->lMallocSizes, ElementsAre(64 * c_nMiB, 8 * c_nMiB + 512, 1024));
  EXPECT_EQ(Slabs().GetSizeClassCount(), 1);
  EXPECT_EQ(Slabs().GetPointerCount(), 3);

  const int32_t nFrees = pCUDA->GetFreeCount();
  Slabs().Free(pDirect);
  Slabs().Free(pForced);
  EXPECT_EQ(pCUDA->GetFreeCount(), nFrees + 2) << "direct memory goes straight back";
  Slabs().Free(pSlab);
  EXPECT_EQ(pCUDA->GetFreeCount(), nFrees + 2) << "the empty slab stays in reserve";
  EXPECT_EQ(Slabs().GetPointerCount(), 0);
}

TEST_F(OzmCUDABufferTest, FreeingMemoryTheAllocatorNeverHandedOutPassesItToTheDevice)
{
  int nForeign = 0;
  Slabs().Free(&nForeign);
  EXPECT_THAT(pCUDA->lForeignFrees, ElementsAre(&nForeign));
  Slabs().Free(nullptr);
  EXPECT_EQ(pCUDA->GetFreeCount(), 1);
}

TEST_F(OzmCUDABufferTest, FailedDeviceAllocationsWriteOneWarningLine)
{
  OzmLog_Enable();
  OzmLogStream_Init(OzmLogStream_GetLogFileName());
  pCUDA->isMallocFailing = true;
  const OzmCUDABuffer oBuffer = OzmProcessing_c::AllocateCUDABuffer(1000);
  EXPECT_EQ(oBuffer.pDevice, nullptr);
  EXPECT_EQ(oBuffer.nSize, 0);
  EXPECT_EQ(oBuffer.pEvent, nullptr);
  EXPECT_EQ(OzmProcessing_c::AllocateCUDABuffer(9 * c_nMiB + 1).pDevice, nullptr);
  EXPECT_EQ(Slabs().GetPointerCount(), 0);
  OzmProcessing_c::ReleaseCUDABuffer(oBuffer); // holds nothing: ignored

  // Paused logging does not hold back these lines: they go straight to the stream.
  OzmLog_c::SetPaused(true);
  EXPECT_EQ(Slabs().Allocate(100, true), nullptr);
  OzmLog_c::SetPaused(false);

  static const std::regex s_oStamp("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\[");
  const std::string sLog =
      std::regex_replace(OzmTest::ReadFile(OzmTest::WorkFolder() + "/Kavra3.log"), s_oStamp, "T[");
  EXPECT_THAT(sLog, HasSubstr("\nT[Warning] Could not allocate 8192 bytes of CUDA memory.\n"
                              "T[Warning] Could not allocate 9437696 bytes of CUDA memory.\n"
                              "T[Warning] Could not allocate 512 bytes of CUDA memory.\n"));
}

TEST_F(OzmCUDABufferTest, EmptyingTheAllocatorDropsIdleClasses)
{
  void *pIdle = Slabs().Allocate(512, false);
  void *pBusy = Slabs().Allocate(1024, false);
  void *pBusyToo = Slabs().Allocate(1024, false);
  Slabs().Free(pIdle);
  Slabs().Free(pBusyToo);
  Slabs().EmptySlabAllocator();
  EXPECT_EQ(Slabs().GetSizeClassCount(), 1);
  OzmCUDASlabAllocator_c::ClassInfo_s oInfo;
  EXPECT_FALSE(Slabs().GetClassInfo(512, oInfo));
  EXPECT_EQ(Class(1024).nPartialSlabs, 1);
  EXPECT_EQ(pCUDA->GetLiveBlockCount(), 1u);
  Slabs().Free(pBusy);
  Slabs().EmptySlabAllocator();
  EXPECT_EQ(Slabs().GetSizeClassCount(), 0);
  EXPECT_EQ(pCUDA->GetLiveBlockCount(), 0u);
}

// ---------------------------------------------------------------------------------------------------------------
// Buffer recycler

TEST_F(OzmCUDABufferTest, AReleasedBufferComesBackForTheSameSizeOnly)
{
  const OzmCUDAStream_t pStream = OzmCUDATestDouble::Stream(0, 1);
  OzmCUDABuffer oBuffer = OzmProcessing_c::AllocateCUDABuffer(1000);
  oBuffer.RecordUse(pStream);
  ASSERT_NE(oBuffer.pEvent, nullptr);
  EXPECT_EQ(OzmCUDATestDouble::EventOf(oBuffer.pEvent)->uFlags, 2u);
  EXPECT_EQ(OzmCUDATestDouble::EventOf(oBuffer.pEvent)->pLastStream, pStream);
  OzmCUDAEvent_t pEvent = oBuffer.pEvent;
  oBuffer.RecordUse(pStream);
  EXPECT_EQ(oBuffer.pEvent, pEvent) << "one event per buffer";
  OzmProcessing_c::ReleaseCUDABuffer(oBuffer);
  EXPECT_EQ(Recycler().GetRingEntry(0).pDevice, oBuffer.pDevice);

  const OzmCUDABuffer oOther = OzmProcessing_c::AllocateCUDABuffer(999);
  EXPECT_NE(oOther.pDevice, oBuffer.pDevice) << "same size class, but not the same size";
  EXPECT_EQ(Recycler().GetRingEntry(0).pDevice, oBuffer.pDevice);

  const int32_t nMallocs = pCUDA->GetMallocCount();
  const OzmCUDABuffer oAgain = OzmProcessing_c::AllocateCUDABuffer(1000);
  EXPECT_EQ(oAgain.pDevice, oBuffer.pDevice);
  EXPECT_EQ(oAgain.pEvent, pEvent) << "the event comes along; the next user waits for it";
  EXPECT_EQ(oAgain.nSize, 1000);
  EXPECT_EQ(pCUDA->GetMallocCount(), nMallocs);
  EXPECT_TRUE(Recycler().GetRingEntry(0).IsEmpty());
  EXPECT_EQ(pCUDA->GetLiveEventCount(), 1u);
}

TEST_F(OzmCUDABufferTest, TheRingKeepsTenBuffersAndOrdersReuseAfterTheirEvents)
{
  std::vector<OzmCUDABuffer> lBuffers;
  for (int i = 0; i < 12; ++i) {
    lBuffers.push_back(OzmProcessing_c::AllocateCUDABuffer(1000));
    lBuffers.back().RecordUse(OzmCUDATestDouble::Stream(0, 1));
  }
  OzmCUDATestDouble::EventOf(lBuffers[1].pEvent)->isFinished = true;
  for (int i = 0; i < 10; ++i)
    OzmProcessing_c::ReleaseCUDABuffer(lBuffers[i]);
  EXPECT_TRUE(pCUDA->TakeCalls().empty()) << "nothing leaves the ring yet";
  EXPECT_EQ(Slabs().GetPointerCount(), 12);
  EXPECT_EQ(Recycler().GetRingIndex(), 0);

  // The eleventh release pushes out the first buffer: its unfinished work is waited for on the
  // default stream, without blocking, and its memory goes back to its slab.
  OzmProcessing_c::ReleaseCUDABuffer(lBuffers[10]);
  EXPECT_THAT(pCUDA->TakeCalls(), ElementsAre("StreamWaitEvent 0", "DestroyEvent"));
  ASSERT_EQ(pCUDA->lStreamWaits.size(), 1u);
  EXPECT_EQ(pCUDA->lStreamWaits[0].first, nullptr);
  EXPECT_EQ(pCUDA->lStreamWaits[0].second, lBuffers[0].pEvent);
  EXPECT_EQ(Slabs().GetPointerCount(), 11);
  EXPECT_EQ(Recycler().GetRingEntry(0).pDevice, lBuffers[10].pDevice);

  OzmProcessing_c::ReleaseCUDABuffer(lBuffers[11]);
  EXPECT_THAT(pCUDA->TakeCalls(), ElementsAre("DestroyEvent")) << "finished work needs no wait";
  EXPECT_EQ(Slabs().GetPointerCount(), 10);
  EXPECT_EQ(pCUDA->nBadEventCalls, 0);
}

TEST_F(OzmCUDABufferTest, WaitForUseMakesTheStreamWaitOnlyForUnfinishedWork)
{
  const OzmCUDAStream_t pStream = OzmCUDATestDouble::Stream(0, 3);
  OzmCUDABuffer oBuffer = OzmProcessing_c::AllocateCUDABuffer(4096);
  oBuffer.WaitForUse(pStream);
  EXPECT_TRUE(pCUDA->TakeCalls().empty()) << "no event, nothing to wait for";

  oBuffer.RecordUse(pStream);
  const OzmCUDAEvent_t pEvent = oBuffer.pEvent;
  oBuffer.WaitForUse(pStream);
  EXPECT_THAT(pCUDA->TakeCalls(), ElementsAre("StreamWaitEvent 0", "DestroyEvent"));
  EXPECT_EQ(pCUDA->lStreamWaits.back().first, pStream);
  EXPECT_EQ(pCUDA->lStreamWaits.back().second, pEvent);
  EXPECT_EQ(oBuffer.pEvent, nullptr);

  oBuffer.RecordUse(pStream);
  pCUDA->FinishAllEvents();
  oBuffer.WaitForUse(pStream);
  EXPECT_THAT(pCUDA->TakeCalls(), ElementsAre("DestroyEvent"));
  EXPECT_EQ(pCUDA->GetLiveEventCount(), 0u);
}

TEST_F(OzmCUDABufferTest, FlushEmptiesTheRingAndOnlyAStopEndsRecycling)
{
  for (int64_t nSize : {1000, 2000, 3000}) {
    OzmCUDABuffer oBuffer = OzmProcessing_c::AllocateCUDABuffer(nSize);
    oBuffer.RecordUse(nullptr);
    OzmProcessing_c::ReleaseCUDABuffer(oBuffer);
  }
  OzmProcessing_c::FlushCurrentUnit(false);
  for (int i = 0; i < OzmCUDABufferRecycler_c::c_nRingSize; ++i)
    EXPECT_TRUE(Recycler().GetRingEntry(i).IsEmpty());
  EXPECT_EQ(pCUDA->GetLiveBlockCount(), 0u);
  EXPECT_EQ(pCUDA->GetLiveEventCount(), 0u);
  EXPECT_EQ(Slabs().GetSizeClassCount(), 0);
  EXPECT_FALSE(Recycler().IsRecyclingStopped());

  OzmCUDABuffer oBuffer = OzmProcessing_c::AllocateCUDABuffer(1000);
  OzmProcessing_c::ReleaseCUDABuffer(oBuffer);
  EXPECT_EQ(OzmProcessing_c::AllocateCUDABuffer(1000).pDevice, oBuffer.pDevice) << "still recycling";

  // A stopping cache thread: from now on every release frees at once and every request goes to the device.
  OzmProcessing_c::FlushCurrentUnit(true);
  EXPECT_TRUE(Recycler().IsRecyclingStopped());
  EXPECT_EQ(Slabs().GetPointerCount(), 1) << "the buffer taken from the ring is still in use";
  OzmProcessing_c::ReleaseCUDABuffer(oBuffer);
  EXPECT_EQ(Slabs().GetPointerCount(), 0) << "back in its slab at once";
  EXPECT_EQ(Class(1024).nEmptySlabs, 1);
  for (int i = 0; i < OzmCUDABufferRecycler_c::c_nRingSize; ++i)
    EXPECT_TRUE(Recycler().GetRingEntry(i).IsEmpty());

  const int32_t nFrees = pCUDA->GetFreeCount();
  const OzmCUDABuffer oDirect = OzmProcessing_c::AllocateCUDABuffer(1000);
  EXPECT_EQ(pCUDA->lMallocSizes.back(), 1024) << "not from the reserve slab";
  Recycler().Flush(false);
  EXPECT_TRUE(Recycler().IsRecyclingStopped()) << "a stop is for good";
  OzmProcessing_c::ReleaseCUDABuffer(oDirect);
  EXPECT_EQ(pCUDA->GetFreeCount(), nFrees + 1);
}

TEST_F(OzmCUDABufferTest, LargeBuffersAndDirectFreesBypassTheRing)
{
  const OzmCUDABuffer oLarge = OzmProcessing_c::AllocateCUDABuffer(8 * c_nMiB + 1);
  EXPECT_EQ(pCUDA->lMallocSizes.back(), 8 * c_nMiB + 512);
  OzmProcessing_c::ReleaseCUDABuffer(oLarge);
  EXPECT_EQ(pCUDA->GetLiveBlockCount(), 0u);
  EXPECT_TRUE(Recycler().GetRingEntry(0).IsEmpty());

  const OzmCUDABuffer oSmall = OzmProcessing_c::AllocateCUDABuffer(1000);
  pCUDA->TakeCalls();
  OzmProcessing_c::FreeCUDAMemory(oSmall.pDevice);
  EXPECT_THAT(pCUDA->TakeCalls(), ElementsAre("FlushBeforeFree"));
  EXPECT_EQ(Slabs().GetPointerCount(), 0);
  EXPECT_EQ(Class(1024).nEmptySlabs, 1);
  EXPECT_TRUE(Recycler().GetRingEntry(0).IsEmpty());
}

TEST_F(OzmCUDABufferTest, CallsFromThreadsWithoutADeviceAreRefused)
{
  const OzmCUDABuffer oBuffer = OzmProcessing_c::AllocateCUDABuffer(1000);
  static OzmCUDABuffer s_oBuffer;
  s_oBuffer = oBuffer;
  for (int32_t nUnit : {2, 7, 8}) {
    SCOPED_TRACE(nUnit);
    std::thread([nUnit] {
      OzmProcessing_c::BindThreadToUnit(nUnit);
      EXPECT_THAT(FatalText([] { OzmProcessing_c::AllocateCUDABuffer(1000); }),
                  HasSubstr("Trying to allocate a CUDA buffer in a thread where no CUDA device is set"));
      EXPECT_THAT(FatalText([] { OzmProcessing_c::ReleaseCUDABuffer(s_oBuffer); }),
                  HasSubstr("Trying to release a CUDA buffer in a thread where no CUDA device is set"));
      EXPECT_THAT(FatalText([] { OzmProcessing_c::FreeCUDAMemory(s_oBuffer.pDevice); }),
                  HasSubstr("Trying to free CUDA memory in a thread where no CUDA device is set"));
      OzmProcessing_c::ReleaseCUDABuffer(OzmCUDABuffer()); // nothing to hand back
      OzmProcessing_c::FlushCurrentUnit(true);             // no device: nothing to flush
    }).join();
  }
  EXPECT_FALSE(Recycler(2).IsRecyclingStopped());
  OzmProcessing_c::ReleaseCUDABuffer(oBuffer);
  EXPECT_EQ(Recycler().GetRingEntry(0).pDevice, oBuffer.pDevice);
}

TEST_F(OzmCUDABufferTest, UnitsRecycleTheirOwnBuffersConcurrently)
{
  void *pUnit1 = nullptr;
  std::thread([&] {
    OzmProcessing_c::BindThreadToUnit(1);
    const OzmCUDABuffer oBuffer = OzmProcessing_c::AllocateCUDABuffer(1000);
    pUnit1 = oBuffer.pDevice;
    OzmProcessing_c::ReleaseCUDABuffer(oBuffer);
  }).join();
  EXPECT_EQ(Recycler(1).GetRingEntry(0).pDevice, pUnit1);
  EXPECT_EQ(Class(1024, 1).nDevice, 1) << "unit 1's alignment is still the first device's";
  const OzmCUDABuffer oUnit0 = OzmProcessing_c::AllocateCUDABuffer(1000);
  EXPECT_NE(oUnit0.pDevice, pUnit1);
  OzmProcessing_c::ReleaseCUDABuffer(oUnit0);

  // Both units churn through buffers at once, each thread on its own recycler.
  std::vector<std::thread> lThreads;
  for (int32_t nUnit = 0; nUnit < 2; ++nUnit)
    lThreads.emplace_back([nUnit] {
      OzmProcessing_c::BindThreadToUnit(nUnit);
      std::vector<OzmCUDABuffer> lHeld;
      for (int i = 0; i < 2000; ++i) {
        lHeld.push_back(OzmProcessing_c::AllocateCUDABuffer(512 * (1 + i % 7)));
        if (lHeld.size() > 12) {
          OzmProcessing_c::ReleaseCUDABuffer(lHeld[i % lHeld.size()]);
          lHeld.erase(lHeld.begin() + i % lHeld.size());
        }
      }
      for (const OzmCUDABuffer &b : lHeld)
        OzmProcessing_c::ReleaseCUDABuffer(b);
      OzmProcessing_c::FlushCurrentUnit(true);
    });
  for (std::thread &t : lThreads)
    t.join();
  EXPECT_EQ(pCUDA->GetLiveBlockCount(), 0u);
  EXPECT_TRUE(pCUDA->lForeignFrees.empty());
  EXPECT_EQ(Slabs(0).GetPointerCount() + Slabs(1).GetPointerCount(), 0);
}
