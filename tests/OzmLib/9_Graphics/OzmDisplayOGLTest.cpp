// The display's CPU side: the render-target pool's choice (best fit, exact size, reuse, the 2048 cap),
// the maximum texture size asked before start-up, the uniform block layout and the frustum planes.
#include "9_Graphics/OzmDisplayOGL.h"

#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmLogStream.h"
#include "common/OzmTestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

typedef OzmDisplayOGL_c D;

class OzmRenderTargetPoolTest : public testing::Test
{
protected:
  std::unique_ptr<D::ContextState_c> pState = std::make_unique<D::ContextState_c>();
  ~OzmRenderTargetPoolTest() override { D::DeleteRenderTargets(*pState); }

  OzmRenderTarget_s *Acquire(int32_t nW, int32_t nH, const int32_t *pnExact = nullptr, uint32_t e = GL_RGBA8,
                             int32_t nLevels = 1)
  {
    const int32_t an[2] = {nW, nH};
    return D::AcquireRenderTarget(*pState, an, e, pnExact, nLevels);
  }
};

TEST_F(OzmRenderTargetPoolTest, BestFitPrefersTheSmallestExcessProductSoATallRecordBeatsAWiderOne)
{
  OzmRenderTarget_s *pTall = Acquire(100, 400); // excess (0, 300): product 0
  OzmRenderTarget_s *pWide = Acquire(110, 110); // excess (10, 10): product 100
  D::ReleaseRenderTarget(*pState, pTall);
  D::ReleaseRenderTarget(*pState, pWide);
  EXPECT_EQ(Acquire(100, 100), pTall);
  EXPECT_EQ(Acquire(100, 100), pWide);
  // Both in use: a new record of the size asked.
  OzmRenderTarget_s *pNew = Acquire(100, 100);
  EXPECT_NE(pNew, pTall);
  EXPECT_EQ(pNew->nWidth, 100);
  EXPECT_EQ(pState->nRenderTargets, 3);
}

TEST_F(OzmRenderTargetPoolTest, FormatLevelsAndExactSizeMustMatch)
{
  const int32_t anExact[2] = {128, 64};
  OzmRenderTarget_s *pExact = Acquire(10, 10, anExact);
  EXPECT_EQ(pExact->nWidth, 128);
  EXPECT_EQ(pExact->nHeight, 64);
  D::ReleaseRenderTarget(*pState, pExact);
  const int32_t anOther[2] = {256, 64};
  EXPECT_NE(Acquire(10, 10, anOther), pExact);              // exact size differs
  EXPECT_NE(Acquire(10, 10, nullptr, GL_R32F), pExact);     // format differs
  EXPECT_NE(Acquire(10, 10, nullptr, GL_RGBA8, 2), pExact); // levels differ
  EXPECT_EQ(Acquire(100, 60, anExact), pExact);             // reused
  EXPECT_TRUE(pExact->isInUse);
}

TEST_F(OzmRenderTargetPoolTest, AHugeExcessIsNeverReused)
{
  OzmRenderTarget_s *p = Acquire(20001, 20001);
  D::ReleaseRenderTarget(*pState, p);
  EXPECT_NE(Acquire(1, 1), p); // 20000 x 20000 = 4e8 >= 1e8
}

TEST_F(OzmRenderTargetPoolTest, AFullPoolPurgesUnusedRecordsElseRefusesWithoutWritingPastIt)
{
  for (int32_t i = 0; i < D::c_nMaxRenderTargets; ++i)
    ASSERT_NE(Acquire(8, 8 + i), nullptr);
  EXPECT_EQ(pState->nRenderTargets, D::c_nMaxRenderTargets);
  EXPECT_EQ(Acquire(4096, 4096), nullptr); // all in use: refused
  EXPECT_EQ(pState->nRenderTargets, D::c_nMaxRenderTargets);
  D::ReleaseRenderTarget(*pState, pState->apRenderTargets[5]);
  OzmRenderTarget_s *p = Acquire(4096, 4096); // the unused record is purged to make room
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->nWidth, 4096);
  EXPECT_EQ(pState->nRenderTargets, D::c_nMaxRenderTargets);
}

TEST_F(OzmRenderTargetPoolTest, PurgeKeepsTheRecordsInUse)
{
  OzmRenderTarget_s *pA = Acquire(8, 8);
  OzmRenderTarget_s *pB = Acquire(16, 16);
  OzmRenderTarget_s *pC = Acquire(32, 32);
  D::ReleaseRenderTarget(*pState, pA);
  D::ReleaseRenderTarget(*pState, pC);
  D::PurgeRenderTargets(*pState);
  ASSERT_EQ(pState->nRenderTargets, 1);
  EXPECT_EQ(pState->apRenderTargets[0], pB);
}

TEST(OzmDisplayOGLStartUp, MaxTextureSizeBeforeStartUpLogsOnceAndAnswers4096)
{
  OzmLog_Enable();
  OzmLogStream_Init(OzmLogStream_GetLogFileName());
  EXPECT_EQ(D::GetMaxTextureSize(), 4096);
  EXPECT_EQ(D::GetMaxTextureSize(), 4096);
  const std::string sLog = OzmTest::ReadFile(OzmTest::WorkFolder() + "/Kavra3.log");
  const std::string sLine =
      "Max texture size is being queried before OpenGL has been initialized - defaulting to 4096";
  const size_t nFirst = sLog.find(sLine);
  ASSERT_NE(nFirst, std::string::npos);
  EXPECT_EQ(sLog.find(sLine, nFirst + 1), std::string::npos);
  EXPECT_EQ(D::IsOpenGLInitialized(), 0);
  EXPECT_EQ(D::GetInstance(), nullptr);
}

TEST(OzmDisplayOGLStartUp, FrustumPlanesOfAnOrthographicBox)
{
  // Orthographic projection of [-2, 2] x [-1, 1] x [-1, 1] (row-vector storage: scale on the diagonal).
  const float ar[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double aad[6][4];
  OzmGL_ExtractNormalizedFrustumPlanes(aad, ar);
  const double aadExpected[6][4] = {{1, 0, 0, 2},  {-1, 0, 0, 2}, {0, 1, 0, 1},
                                    {0, -1, 0, 1}, {0, 0, 1, 1},  {0, 0, -1, 1}};
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 4; ++k)
      EXPECT_DOUBLE_EQ(aad[i][k], aadExpected[i][k]) << "plane " << i << " component " << k;
}

} // namespace
