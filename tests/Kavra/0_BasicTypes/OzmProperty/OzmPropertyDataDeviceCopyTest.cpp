// Device copies of property data against host memory standing in for the device: one copy per key and
// unit, pinning, the keep-alive deadline, eviction by the unit's bulk data manager and a new upload after it.

#include "0_BasicTypes/OzmProperty/OzmPropertyDataDeviceCopy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyData.h"
#include "2_Misc/OzmProcessing.h"
#include "5_ProxyInterface/OzmFatalException.h"

namespace {

int32_t g_nAllocations = 0;
int32_t g_nFrees = 0;
bool g_isOutOfMemory = false;

OzmPropertyDataDeviceMemory_s HostMemory()
{
  OzmPropertyDataDeviceMemory_s o;
  o.pfnAllocate = [](int32_t, int64_t nSize, OzmPropertyDataDeviceAllocation_s *p) {
    if (g_isOutOfMemory) return false;
    ++g_nAllocations;
    p->pDevice = malloc((size_t)(nSize > 0 ? nSize : 1));
    p->nSize = nSize;
    return true;
  };
  o.pfnCopyToDevice = [](int32_t, const OzmPropertyDataDeviceAllocation_s &r, const void *pSource,
                         int64_t n) { memcpy(r.pDevice, pSource, (size_t)n); };
  o.pfnFree = [](int32_t, const OzmPropertyDataDeviceAllocation_s &r) {
    ++g_nFrees;
    free(r.pDevice);
  };
  return o;
}

class OzmPropertyDataDeviceCopyTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    OzmProcessing_c::Init();
    OzmCUDAPropertyDataManager_c::SetDeviceMemory(HostMemory());
    g_nAllocations = g_nFrees = 0;
    g_isOutOfMemory = false;
    cData.Initialize(eOzmPropertyTypeFloat, eOzmGeometricInterpretationVertex, 4, 1, 0, 0, true);
    for (int32_t i = 0; i < 4; ++i)
      cData.SetValueR64(nullptr, i, 1.5 * i);
  }
  void TearDown() override { KavraModule_InstallHooks(); }

  static OzmCUDAPropertyDataManager_c &Manager() { return *OzmCUDAPropertyDataManager_c::GetInstance(); }
  static OzmBulkDataManager_c &Bulk(int32_t nUnit) { return *OzmProcessing_c::GetBulkDataManager(nUnit); }
  // Lets every copy whose deadline has passed become evictable and evicts all of them.
  static void EvictAll(int32_t nUnit, uint32_t uNow)
  {
    OzmBulkDataManager_c &r = Bulk(nUnit);
    OzmScopedLock oLock(r.oMutex, __FILE__, __LINE__);
    r.SetStamp(uNow);
    r.LimitSize(0, 0, 0);
  }

  OzmPropertyData_c cData{"test"};
};

TEST_F(OzmPropertyDataDeviceCopyTest, SharesOneCopyPerKeyAndUnit)
{
  const int32_t nUnit = OzmProcessing_c::GetCurrentProcessingUnit();
  OzmCUDAPropertyData_c *pA = Manager().GetDeviceCopy(cData, 77);
  OzmCUDAPropertyData_c *pB = Manager().GetDeviceCopy(cData, 77);
  ASSERT_EQ(pA, pB);
  EXPECT_EQ(pA->GetPinCount(), 2);
  EXPECT_EQ(g_nAllocations, 1);
  EXPECT_EQ(memcmp(pA->GetDevicePointer(), cData.GetData(), (size_t)cData.GetByteSize()), 0);
  EXPECT_EQ(Bulk(nUnit).GetItemCount(OzmBulkDataManager_c::kStatePinned), 1);

  Manager().ReleaseDeviceCopy(pA);
  const uint32_t uBefore = (uint32_t)ozm::GetTimeMs();
  Manager().ReleaseDeviceCopy(pB);
  const uint32_t uAfter = (uint32_t)ozm::GetTimeMs();
  EXPECT_EQ(pA->GetPinCount(), 0);
  EXPECT_GE(pA->GetKeepAliveDeadline(), uBefore + 10000);
  EXPECT_LE(pA->GetKeepAliveDeadline(), uAfter + 10000);
  EXPECT_EQ(Bulk(nUnit).GetItemCount(OzmBulkDataManager_c::kStatePinned), 0);

  // Another key is another copy.
  OzmCUDAPropertyData_c *pOther = Manager().GetDeviceCopy(cData, 78);
  EXPECT_NE(pOther, pA);
  Manager().ReleaseDeviceCopy(pOther);
  EvictAll(nUnit, pOther->GetKeepAliveDeadline());
  EXPECT_EQ(Manager().GetItemCount(), 0);
}

TEST_F(OzmPropertyDataDeviceCopyTest, UnitsHaveIndependentCopies)
{
  OzmCUDAPropertyData_c *pHere = Manager().GetDeviceCopy(cData, 5);
  OzmCUDAPropertyData_c *pThere = nullptr;
  std::thread oWorker([&] {
    OzmProcessing_c::BindThreadToUnit(3);
    pThere = Manager().GetDeviceCopy(cData, 5);
    Manager().ReleaseDeviceCopy(pThere);
  });
  oWorker.join();
  EXPECT_NE(pThere, pHere);
  EXPECT_EQ(g_nAllocations, 2);
  EXPECT_EQ(Manager().GetItemCount(), 1) << "one item per key";
  EXPECT_EQ(Bulk(3).GetItemCount(OzmBulkDataManager_c::kStatePinned), 0);
  Manager().ReleaseDeviceCopy(pHere);
  EvictAll(3, pThere->GetKeepAliveDeadline());
  EXPECT_EQ(g_nFrees, 1);
  EXPECT_EQ(Manager().GetItemCount(), 1) << "the other unit still holds a copy";
  EvictAll(OzmProcessing_c::GetCurrentProcessingUnit(), pHere->GetKeepAliveDeadline());
  EXPECT_EQ(Manager().GetItemCount(), 0);
}

TEST_F(OzmPropertyDataDeviceCopyTest, AnEvictedCopyIsUploadedAgain)
{
  const int32_t nUnit = OzmProcessing_c::GetCurrentProcessingUnit();
  OzmCUDAPropertyData_c *p = Manager().GetDeviceCopy(cData, 9);
  Manager().ReleaseDeviceCopy(p);
  const uint32_t uDeadline = p->GetKeepAliveDeadline();
  EvictAll(nUnit, uDeadline - 1);
  EXPECT_EQ(g_nFrees, 0) << "kept alive until the deadline";
  EvictAll(nUnit, uDeadline);
  EXPECT_EQ(g_nFrees, 1);
  EXPECT_EQ(Manager().GetItemCount(), 0);

  p = Manager().GetDeviceCopy(cData, 9);
  EXPECT_EQ(g_nAllocations, 2);
  Manager().ReleaseDeviceCopy(p);
  EvictAll(nUnit, p->GetKeepAliveDeadline());

  g_isOutOfMemory = true;
  EXPECT_THROW(Manager().GetDeviceCopy(cData, 10), Ozm::KavraLib::FatalException);
}

} // namespace

// Copies made and given back on one thread while another thread's trimming evicts them: the two lock the
// unit and the manager in one order, so neither waits for the other forever.
TEST_F(OzmPropertyDataDeviceCopyTest, EvictionWhileCopiesAreMadeDoesNotDeadlock)
{
  const int32_t nUnit = OzmProcessing_c::GetCurrentProcessingUnit();
  std::atomic<bool> isDone{false};
  std::thread oTrimmer([&] {
    while (!isDone.load())
      EvictAll(nUnit, 0xFFFFFFF0u);
  });
  for (int32_t i = 0; i < 2000; ++i) {
    OzmCUDAPropertyData_c *p = Manager().GetDeviceCopy(cData, 100 + (uint64_t)(i % 3));
    Manager().ReleaseDeviceCopy(p);
  }
  isDone = true;
  oTrimmer.join();
  EvictAll(nUnit, 0xFFFFFFF0u);
  EXPECT_EQ(Manager().GetItemCount(), 0);
  EXPECT_EQ(g_nAllocations, g_nFrees);
}
