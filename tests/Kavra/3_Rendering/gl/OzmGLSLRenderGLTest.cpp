// Depth layers on a real OpenGL display (Mesa under Xvfb). Skipped without DISPLAY unless CI or
// KAVRA3_REQUIRE_GL is set.
#include "3_Rendering/OzmGLSLRender.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <string>

namespace {

class OzmGLSLRenderGLTest : public testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    if (!getenv("DISPLAY") || !*getenv("DISPLAY")) {
      s_sProblem = "DISPLAY is unset: run the GL tests under xvfb-run (scripts/test does)";
      s_isSkip = !getenv("CI") && !getenv("KAVRA3_REQUIRE_GL");
      return;
    }
    std::string sError;
    if (!OzmDisplayOGL_c::CreateOnPBuffer(sError)) s_sProblem = "no OpenGL display: " + sError;
  }
  static void TearDownTestSuite() { OzmDisplayOGL_c::Destroy(); }
  void SetUp() override
  {
    if (s_sProblem.empty()) return;
    if (s_isSkip) GTEST_SKIP() << s_sProblem;
    FAIL() << s_sProblem;
  }
  static std::string s_sProblem;
  static bool s_isSkip;
};
std::string OzmGLSLRenderGLTest::s_sProblem;
bool OzmGLSLRenderGLTest::s_isSkip = false;

struct DepthRow_s
{
  int32_t nLayer;
  double dNear, dFar;
  float rFactor;
};

TEST_F(OzmGLSLRenderGLTest, DepthLayerRows)
{
  const DepthRow_s aRows[] = {
      {1, FLT_EPSILON, 1, 0.5f},
      {-1, 0, 1.0f - FLT_EPSILON, 0},
      {0, 0, 1, 0},
  };
  for (const DepthRow_s &r : aRows) {
    glDepthRange(0.25, 0.75);
    glPolygonOffset(3, 0);
    OzmGL_SetDepthLayer(r.nLayer);
    double ad[2];
    float rFactor = -1;
    glGetDoublev(GL_DEPTH_RANGE, ad);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &rFactor);
    EXPECT_FLOAT_EQ((float)ad[0], (float)r.dNear) << "layer " << r.nLayer;
    EXPECT_FLOAT_EQ((float)ad[1], (float)r.dFar) << "layer " << r.nLayer;
    EXPECT_EQ(rFactor, r.rFactor) << "layer " << r.nLayer;
  }
  // Layer 2 leaves the state as it is.
  glDepthRange(0.25, 0.75);
  glPolygonOffset(3, 0);
  OzmGL_SetDepthLayer(2);
  double ad[2];
  float rFactor = 0;
  glGetDoublev(GL_DEPTH_RANGE, ad);
  glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &rFactor);
  EXPECT_EQ(ad[0], 0.25);
  EXPECT_EQ(ad[1], 0.75);
  EXPECT_EQ(rFactor, 3);
}

} // namespace
