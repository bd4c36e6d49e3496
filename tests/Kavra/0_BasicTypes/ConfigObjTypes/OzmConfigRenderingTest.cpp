// The rendering configuration: its types at the fixed ids, the effective values of the "Default" settings,
// and the "Invalidate" its change detection sends.
#include "0_BasicTypes/ConfigObjTypes/OzmConfigRendering.h"

#include "0_BasicTypes/ConfigObjTypes/OzmConfigGUI.h"
#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmScreenAnchor.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

int32_t &Invalidates()
{
  static int32_t s_n = 0;
  return s_n;
}
void CountInvalidate(OzmObj_c *, OzmEC_c *)
{
  ++Invalidates();
}

class OzmConfigRenderingTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    KavraModule_c::Start(0x80, "user", "group");
    m_p = OzmConfigRendering_c::GetInstance();
    ASSERT_NE(m_p, nullptr);
  }
  void TearDown() override { KavraModule_c::Stop(); }
  OzmConfigRendering_c *m_p = nullptr;
};

TEST_F(OzmConfigRenderingTest, TypesSitAtTheirIdsAndTheOthersTakeTheConfigCategory)
{
  const char *aszNames[] = {"OzmOverallPerformanceVsQuality",
                            "OzmTransferFunctionResolution",
                            "OzmSliceMethod",
                            "OzmDitheringMethod",
                            "OzmPreIntegrationMethod",
                            "OzmVMSupersamplingMethod",
                            "OzmSpaceLeapingMethod",
                            "OzmConfigRendering"};
  for (uint16_t u = 421; u <= 428; ++u)
    EXPECT_STREQ(OzmObjType_GetObjType(u)->GetName(), aszNames[u - 421]);
  EXPECT_NE(OzmConfigRendering_c::GetRequestScreenRefreshEventType(), 0);
  EXPECT_NE(OzmConfigGUI_c::GetInstance(), nullptr);
  EXPECT_STREQ(OzmObjType_GetObjType(OzmConfigGUI_c::GetObjTypeID())->GetCategoryName(), "Config");
}

TEST_F(OzmConfigRenderingTest, DefaultSettingsFollowThePerformanceQualityBalance)
{
  struct Case
  {
    int32_t ePerformance;
    int32_t nDithering, nPreIntegration, nSupersampling, nSlice, nResolution;
  };
  const Case aCases[] = {{1, 0, 0, 1, 1, 2}, {2, 0, 1, 1, 1, 4}, {0, 0, 0, 0, 1, 0}};
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.ePerformance);
    m_p->cSettings.eEnumOverallPerformanceQuality = c.ePerformance;
    EXPECT_EQ(OzmConfigRendering_c::GetEffectiveDitheringMethod(m_p), c.nDithering);
    EXPECT_EQ(OzmConfigRendering_c::IsPreIntegrationEnabled(m_p), c.nPreIntegration);
    EXPECT_EQ(OzmConfigRendering_c::IsVMSupersamplingEnabled(m_p), c.nSupersampling);
    EXPECT_EQ(OzmConfigRendering_c::GetEffectiveSliceMethod(m_p), c.nSlice);
    EXPECT_EQ(OzmConfigRendering_c::GetEffectiveTransferFunctionResolution(m_p), c.nResolution);
  }
  m_p->cSettings.eSliceMethod = 2;
  EXPECT_EQ(OzmConfigRendering_c::GetEffectiveSliceMethod(m_p), 2);
  m_p->cSettings.eSliceMethod = 7;
  EXPECT_EQ(OzmConfigRendering_c::GetEffectiveSliceMethod(m_p), 1);
  EXPECT_NEAR(m_p->cSettings.rPixelsPerMillimeter, 3.7795, 1e-4);
}

TEST_F(OzmConfigRenderingTest, OnlyVisibleChangesInvalidate)
{
  Invalidates() = 0;
  OzmObjType_SetEventHandlerByID(OzmConfigRendering_c::GetObjTypeID(), OzmECInvalidate_c::GetEventType(),
                                 &CountInvalidate);
  m_p->cSettings.rVoxelStep = 2.0f;
  OzmObj_UpdateInternalData(m_p, nullptr);
  EXPECT_EQ(Invalidates(), 1);
  OzmObj_UpdateInternalData(m_p, nullptr);
  EXPECT_EQ(Invalidates(), 1) << "nothing changed";
  m_p->cSettings.nDotsPerInch = 144;
  OzmObj_UpdateInternalData(m_p, nullptr);
  EXPECT_EQ(Invalidates(), 1);
  EXPECT_EQ(m_p->cLastSettings.nDotsPerInch, 144) << "remembered";
  EXPECT_EQ(OzmScreenAnchor_GetDisplay().nDotsPerInch, 144) << "the placement takes it";
  OzmObjType_SetEventHandlerByID(OzmConfigRendering_c::GetObjTypeID(), OzmECInvalidate_c::GetEventType(),
                                 nullptr);
}

} // namespace
