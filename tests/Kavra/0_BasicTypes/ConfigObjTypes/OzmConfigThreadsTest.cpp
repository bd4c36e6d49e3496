// The threads configuration: the worker count against the engine-wide limit of 30 threads and the minimum of
// one, the refused count repeated at every update, the applied progress report time-out.
#include "0_BasicTypes/ConfigObjTypes/OzmConfigThreads.h"

#include "0_BasicTypes/KavraModule.h"
#include "2_OzmVFS/OzmVFSEventThread.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int32_t TenThreads()
{
  return 10;
}

class OzmConfigThreadsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    OzmConfigThreads_SetThreadCounter(&TenThreads);
    KavraModule_c::Start(0x80, "user", "group");
    m_p = OzmConfigThreads_c::GetInstance();
    ASSERT_NE(m_p, nullptr);
  }
  void TearDown() override
  {
    KavraModule_c::Stop();
    OzmConfigThreads_SetThreadCounter(nullptr);
  }
  std::string Update()
  {
    OzmObj_ClearErrorMessage();
    OzmObj_UpdateInternalData(m_p, nullptr);
    const char *sz = OzmObj_GetErrorMessage();
    return sz ? sz : "";
  }
  OzmConfigThreads_c *m_p = nullptr;
};

TEST_F(OzmConfigThreadsTest, TheFirstApplicationRecordsFourWorkers)
{
  EXPECT_EQ(OzmConfigThreads_c::GetObjTypeID(), 432);
  EXPECT_TRUE(OzmObjType_GetObjType(432)->FindProperty("nWorkerThreads") != nullptr) << "the alias";
  EXPECT_EQ(m_p->cApplied.nWorkerThreadCount, 4);
  EXPECT_EQ(OzmVFSEventThreadManager_c::GetWorkerCount(), 4);
  EXPECT_EQ(m_p->cSettings.nCurrentThreadCount, 10);
  EXPECT_EQ(OzmConfigThreads_c::GetProgressReportTimeout(), 1000);
  m_p->cSettings.nProgressReportTimeout = 250;
  EXPECT_EQ(Update(), "");
  EXPECT_EQ(OzmConfigThreads_c::GetProgressReportTimeout(), 250);
}

TEST_F(OzmConfigThreadsTest, WorkerCountsStayWithinTheLimits)
{
  m_p->cSettings.nWorkerThreadCount = 24; // increase 20, free slots 20
  EXPECT_EQ(Update(), "");
  EXPECT_EQ(m_p->cApplied.nWorkerThreadCount, 24);
  m_p->cSettings.nWorkerThreadCount = 4;
  EXPECT_EQ(Update(), "");
  m_p->cSettings.nWorkerThreadCount = 25; // increase 21
  EXPECT_NE(Update().find("Attempting to increase worker thread count"), std::string::npos);
  EXPECT_EQ(m_p->cApplied.nWorkerThreadCount, 4);
  EXPECT_NE(Update().find("Attempting to increase worker thread count"), std::string::npos) << "every update";
  m_p->cSettings.nWorkerThreadCount = 0;
  EXPECT_NE(Update().find("Attempting to decrease worker thread count to less than 1"), std::string::npos);
  m_p->cSettings.nWorkerThreadCount = 1;
  EXPECT_EQ(Update(), "");
  EXPECT_EQ(OzmVFSEventThreadManager_c::GetWorkerCount(), 1);
  m_p->cSettings.isAllowAsyncFileIO = 0; // applied, no pool change
  EXPECT_EQ(Update(), "");
  EXPECT_EQ(m_p->cApplied.isAllowAsyncFileIO, 0);
}

} // namespace
