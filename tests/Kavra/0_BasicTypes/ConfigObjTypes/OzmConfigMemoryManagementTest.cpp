// The memory-management configuration: its type at the fixed ids, its computed reports, the application of
// its settings against the applied copy (cache budgets into the volume data cache's limits, BLOB actions, log
// messages, the cache folder), the processing-unit mask and the data-production activities.
#include "0_BasicTypes/ConfigObjTypes/OzmConfigMemoryManagement.h"

#include "0_BasicTypes/ConfigObjTypes/OzmConfig.h"
#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheBase.h"
#include "2_Misc/OzmFile.h"
#include "3_Collections/OzmBLOBData.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Limits no update would apply: an update that leaves them so applied nothing.
OzmVolumeDataCacheLimits_s MarkerLimits()
{
  OzmVolumeDataCacheLimits_s o;
  o.nProcessingGPUCacheMax = 12345;
  return o;
}

class OzmConfigMemoryManagementTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    OzmVolumeDataCache_SetLimits(MarkerLimits());
    KavraModule_c::Start(0x80, "user", "group");
    m_p = OzmConfigMemoryManagement_c::GetInstance();
    ASSERT_NE(m_p, nullptr);
  }
  void TearDown() override
  {
    KavraModule_c::Stop();
    OzmVolumeDataCache_SetLimits(OzmVolumeDataCacheLimits_s());
  }
  void Update() { OzmObj_UpdateInternalData(m_p, nullptr); }

  OzmConfigMemoryManagement_c *m_p = nullptr;
};

TEST_F(OzmConfigMemoryManagementTest, TypeEnumeratorsAndMembersKeepTheirOrder)
{
  EXPECT_EQ(OzmConfigMemoryManagement_c::GetObjTypeID(), 433);
  EXPECT_STREQ(OzmObjType_GetObjType(434)->GetName(), "OzmPrefetchStatusTimeFormat");
  EXPECT_STREQ(OzmObjType_GetObjType(435)->GetName(), "OzmBypassCompressionMode");
  const OzmObjType_c *pType = OzmObjType_GetObjType(433);
  EXPECT_STREQ(OzmObjType_GetObjType(pType->GetBaseTypeID())->GetName(), "OzmConfigObject");
  EXPECT_TRUE(pType->IsSingleton());
  // The table order is part of the interface: the first own members, the arrays, the last one.
  int32_t nFirst = -1;
  for (int32_t i = 0; i < pType->GetSubObjCount() && nFirst < 0; ++i)
    if (std::string(pType->GetSubObj(i)->GetInternalName()) == "PhysicalGPUMemory") nFirst = i;
  ASSERT_GE(nFirst, 0);
  EXPECT_STREQ(pType->GetSubObj(nFirst + 4)->GetInternalName(), "ProcessingGPUCacheMax");
  EXPECT_STREQ(pType->GetSubObj(nFirst + 28)->GetInternalName(), "PhysicalCUDAMemory0");
  EXPECT_EQ(pType->GetSubObj(nFirst + 28)->GetFlags(), 0x81u);
  EXPECT_STREQ(pType->GetSubObj(nFirst + 44)->GetInternalName(), "EnableProcessingThread0");
  EXPECT_EQ(pType->GetSubObjCount() - nFirst, 105);
  EXPECT_STREQ(pType->GetSubObj(pType->GetSubObjCount() - 1)->GetInternalName(), "RegisterCUDACallback");
  EXPECT_EQ(static_cast<const OzmSubObjType_c *>(pType->FindProperty("RenderingEquilibrium"))->GetFlags(),
            131073u);
}

TEST_F(OzmConfigMemoryManagementTest, ANewObjectReportsItsTotalsAndDefaults)
{
  EXPECT_EQ(m_p->cReports.nTotalGPUCacheMax, 544);
  EXPECT_EQ(m_p->cReports.nTotalGPUCacheAllocated, 160);
  EXPECT_STREQ(m_p->cReports.cCacheStatus.GetNonNullBuffer(), "Initializing cache...");
  EXPECT_GT(m_p->cReports.nPhysicalCPUMemory, 0);
  EXPECT_EQ(m_p->cSettings.nMaxRenderingTileWidth, INT_MAX);
  EXPECT_EQ(m_p->cSettings.nTotalAllowedBLOBSizeSingleShot, 524288);
  EXPECT_EQ(OzmObj_GetOzmObjID(m_p), OzmConfig_GetFixedObjID("OzmConfigMemoryManagement"));
  EXPECT_EQ(OzmConfigMemoryManagement_c::GetInstanceFullID().nObjID, OzmObj_GetOzmObjID(m_p));
  // The container's first update applied the budgets once.
  EXPECT_EQ(OzmVolumeDataCache_GetLimits().nProcessingGPUCacheMax, 256LL << 20);
  EXPECT_EQ(OzmVolumeDataCache_GetLimits().nProcessingGPUCacheTimeout, 3000);
}

TEST_F(OzmConfigMemoryManagementTest, UpdatesApplyOnlyWhatChanged)
{
  OzmVolumeDataCache_SetLimits(MarkerLimits());
  Update();
  EXPECT_EQ(OzmVolumeDataCache_GetLimits().nProcessingGPUCacheMax, 12345) << "nothing compared changed";
  m_p->cSettings.nGPUDecompressMax = 0;
  m_p->cSettings.isSwapAllBLOBsToDisk = 1;
  m_p->cSettings.isRestoreAllBLOBsFromDisk = 1;
  m_p->cSettings.isPerformProfileDump = 1;
  m_p->cSettings.isOutputMemoryStatistics = 1;
  m_p->cSettings.nCompressedVolumeDataCPUCacheMax = 64;
  Update();
  EXPECT_EQ(OzmVolumeDataCache_GetLimits().nProcessingGPUCacheMax, 256LL << 20);
  EXPECT_EQ(OzmVolumeDataCache_GetLimits().nCompressedVolumeDataCPUCacheMax, 64LL << 20);
  EXPECT_EQ(m_p->cSettings.nGPUDecompressMax, 1);
  for (int32_t n : {m_p->cSettings.isSwapAllBLOBsToDisk, m_p->cSettings.isRestoreAllBLOBsFromDisk,
                    m_p->cSettings.isPerformProfileDump, m_p->cSettings.isOutputMemoryStatistics})
    EXPECT_EQ(n, 0);
  m_p->cSettings.nGPUDecompressMax = 500;
  Update();
  EXPECT_EQ(m_p->cSettings.nGPUDecompressMax, 100);

  // The BLOB budget that is kept continuously.
  const uint64_t nOldLimit = OzmBLOBData_c::GetMemoryLimit();
  m_p->cSettings.nTotalAllowedBLOBSizeMaintained = 2048;
  Update();
  EXPECT_EQ(OzmBLOBData_c::GetMemoryLimit(), 2048u * 1024u);
  OzmBLOBData_c::SetMemoryLimit(nOldLimit);

  // A change of the log message alone runs the whole list; the text is written unchanged.
  OzmVolumeDataCache_SetLimits(MarkerLimits());
  m_p->cSettings.cLogMessage = "100% done";
  Update();
  EXPECT_EQ(OzmVolumeDataCache_GetLimits().nProcessingGPUCacheMax, 256LL << 20);
  EXPECT_STREQ(m_p->cSettings.cLogMessage.GetNonNullBuffer(), "");
}

TEST_F(OzmConfigMemoryManagementTest, AMissingCacheFolderKeepsTheOldOne)
{
  char aBefore[261];
  OzmFile_GetCacheFolder(aBefore, sizeof(aBefore));
  OzmObj_ClearErrorMessage();
  m_p->cSettings.cCacheDirectory = "/no/such/folder/for/the/cache";
  Update();
  char aAfter[261];
  OzmFile_GetCacheFolder(aAfter, sizeof(aAfter));
  EXPECT_STREQ(aAfter, aBefore);
  EXPECT_STREQ(m_p->cSettings.cCacheDirectory.GetNonNullBuffer(), aBefore);
  const char *szError = OzmObj_GetErrorMessage();
  ASSERT_NE(szError, nullptr);
  EXPECT_NE(std::string(szError).find("Cache folder does not exist. Using old folder."), std::string::npos);
}

TEST_F(OzmConfigMemoryManagementTest, ProcessingUnitMaskAndActivities)
{
  OzmConfigMemoryManagementSettings_s s;
  for (int32_t &r : s.aisEnableProcessingThread)
    r = 0;
  EXPECT_EQ(OzmConfigMemoryManagement_c::GetProcessingUnitMask(s), 1);
  s.aisEnableProcessingThread[7] = 1;
  EXPECT_EQ(OzmConfigMemoryManagement_c::GetProcessingUnitMask(s), 0x80);

  EXPECT_TRUE(m_p->IsRenderingEquilibrium());
  m_p->BeginActivity(42, "a");
  m_p->BeginActivity(42, "b");
  EXPECT_FALSE(m_p->IsRenderingEquilibrium());
  m_p->EndActivity(42);
  EXPECT_TRUE(m_p->HasActivities());
  m_p->EndActivity(42);
  EXPECT_FALSE(m_p->HasActivities());
  EXPECT_TRUE(m_p->IsRenderingEquilibrium());
  m_p->SetGPUEquilibrium(false);
  EXPECT_FALSE(m_p->IsRenderingEquilibrium());
  m_p->SetGPUEquilibrium(true);
  EXPECT_TRUE(m_p->IsRenderingEquilibrium());
  m_p->EndActivity(7); // no record: nothing

  m_p->SetRSTRenderingGPUCacheAllocated(10);
  EXPECT_EQ(m_p->cReports.nTotalGPUCacheAllocated, 170);
  OzmConfigMemoryManagement_c::UpdateBLOBStatistics(4096, 2048, 1024);
  EXPECT_EQ(m_p->cSettings.nTotalBLOBSizeInMemory, 4);
  EXPECT_EQ(m_p->cApplied.nTotalBLOBSize, 7);
}

} // namespace
