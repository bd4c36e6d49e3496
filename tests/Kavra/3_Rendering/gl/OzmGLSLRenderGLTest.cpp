// The render context on a real OpenGL display (Mesa under Xvfb): depth layers, the built-in program sets
// (every program links with an empty log), program selection by key, the per-unit texture record, the
// depth and blend state and the end of a pass. Skipped without DISPLAY unless CI or KAVRA3_REQUIRE_GL is
// set.
#include "3_Rendering/OzmGLSLRender.h"

#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "9_Graphics/OzmDisplayOGL.h"
#include "9_Graphics/OzmTexture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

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

typedef OzmGLSLRenderContext_Shaders_c S;
typedef OzmRenderLayerContext_GLSLRenderContext_c C;

OzmLightInfo_c Light(double dW, float rCutoff, float rLinearAttenuation)
{
  OzmLightInfo_c o = {};
  for (int k = 0; k < 3; ++k) {
    o.arAmbient[k] = 0.1f;
    o.arDiffuse[k] = 0.7f;
    o.arSpecular[k] = 0.4f;
  }
  o.adPosition[2] = 1;
  o.adPosition[3] = dW;
  o.arSpotDirection[2] = -1;
  o.rSpotExponent = 2;
  o.rSpotCutoff = rCutoff;
  o.rConstantAttenuation = 1;
  o.rLinearAttenuation = rLinearAttenuation;
  return o;
}

// A render context with the built-in set of a directional and a spot light.
struct LitContext_s
{
  S oSet;
  C oContext;
  LitContext_s()
  {
    const OzmLightInfo_c aLights[2] = {Light(0, 180, 0), Light(1, 30, 0.25f)};
    oContext.pShaders = &oSet;
    oContext.SetLights(aLights, 2);
    oContext.arViewportReciprocal[0] = 1.0f / 640;
    oContext.arViewportReciprocal[1] = 1.0f / 480;
    oContext.BuildBuiltinPrograms();
  }
  ~LitContext_s() { oSet.ReleaseGL(); }
};

std::vector<uint8_t> ReadAlphaTexture(uint32_t u, int32_t nTexels)
{
  std::vector<uint8_t> l(nTexels, 0xCD);
  glBindTexture(GL_TEXTURE_2D, u);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, l.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
  return l;
}

GLint CurrentProgram()
{
  GLint n = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &n);
  return n;
}

TEST_F(OzmGLSLRenderGLTest, EveryBuiltinProgramOfALitAndAnUnlitSetLinksWithAnEmptyLog)
{
  LitContext_s o;
  ASSERT_NE(*o.oContext.oLightingSource.GetNonNullBuffer(), 0);
  EXPECT_EQ(o.oSet.uKey, o.oContext.uLightingKey);
  for (int32_t nSlot = 1; nSlot < S::eDitherTexture; ++nSlot) {
    ASSERT_NE(o.oSet.Name(nSlot), 0u) << "slot " << nSlot;
    char szLog[2048] = {};
    glGetInfoLogARB(o.oSet.Name(nSlot), sizeof szLog, nullptr, szLog);
    EXPECT_STREQ(szLog, "") << "slot " << nSlot;
  }
  uint8_t auDither[64], auBits[256 * 8];
  OzmGLSL_MakeDitherTexels(auDither);
  OzmGLSL_MakeBitLookupTexels(auBits);
  EXPECT_EQ(ReadAlphaTexture(o.oSet.Name(S::eDitherTexture), 64),
            std::vector<uint8_t>(auDither, auDither + 64));
  EXPECT_EQ(ReadAlphaTexture(o.oSet.Name(S::eBitLookupTexture), 256 * 8),
            std::vector<uint8_t>(auBits, auBits + 256 * 8));

  // A set that is built already is left alone.
  const uint32_t uFirst = o.oSet.Name(S::eLit2D);
  o.oContext.BuildBuiltinPrograms();
  EXPECT_EQ(o.oSet.Name(S::eLit2D), uFirst);

  // Without lights only the unlit programs (and the plain-colour program and textures) are built.
  S oUnlitSet;
  C oUnlit;
  oUnlit.pShaders = &oUnlitSet;
  oUnlit.SetLights(nullptr, 0);
  EXPECT_STREQ(oUnlit.oLightingSource.GetNonNullBuffer(), "");
  oUnlit.BuildBuiltinPrograms();
  const int32_t anUnlit[] = {S::eUnlitUntextured, S::eUnlit1D,         S::eUnlit2D,
                             S::eUnlit2DAlpha,    S::ePlainColor,      S::eUnlitUntexturedPeeling,
                             S::eUnlit1DPeeling,  S::eUnlit2DPeeling,  S::eUnlit2DAlphaPeeling,
                             S::eDitherTexture,   S::eBitLookupTexture};
  int32_t nBuilt = 0;
  for (int32_t nSlot = 1; nSlot < S::eSlotCount; ++nSlot)
    nBuilt += oUnlitSet.Name(nSlot) != 0;
  EXPECT_EQ(nBuilt, (int32_t)(sizeof anUnlit / sizeof anUnlit[0]));
  for (int32_t nSlot : anUnlit)
    EXPECT_NE(oUnlitSet.Name(nSlot), 0u) << "slot " << nSlot;
  oUnlitSet.ReleaseGL();
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

struct SelectCase_s
{
  int32_t eTexture; // -1 none, else the texture format
  bool isDepthFromAlpha, isLit, isPeeling;
  int32_t nKey, nSlot;
};

TEST_F(OzmGLSLRenderGLTest, ProgramSelectionFollowsTheKeyTable)
{
  LitContext_s o;
  C &c = o.oContext;
  c.ResetGLState();
  const uint8_t auTexels[8 * 4] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  OzmTexture_c *apTextures[4] = {
      OzmTexture_c::Create(8, 1, 1, 8, 8, auTexels, 1, eOzmTextureFormat1D, eOzmTextureElementU8, 0, 0,
                           nullptr),
      nullptr,
      OzmTexture_c::Create(2, 2, 1, 2, 4, auTexels, 1, eOzmTextureFormat2D, eOzmTextureElementU8, 1, 1,
                           nullptr),
      OzmTexture_c::Create(4, 2, 1, 4, 8, auTexels, 1, eOzmTextureFormat2DAlpha, eOzmTextureElementU8, 0, 0,
                           nullptr),
  };
  const SelectCase_s aCases[] = {
      {-1, false, true, false, C::eKeyUntexturedLit, S::eLitUntextured},
      {-1, false, false, false, C::eKeyUntexturedUnlit, S::eUnlitUntextured},
      {-1, true, true, false, C::eKeyUntexturedDepthFromAlpha, S::eLitUntexturedDepthFromAlpha},
      {-1, false, true, true, C::eKeyUntexturedLitPeeling, S::eLitUntexturedPeeling},
      {-1, false, false, true, C::eKeyUntexturedUnlitPeeling, S::eUnlitUntexturedPeeling},
      {0, false, true, false, C::eKey1DLit, S::eLit1D},
      {0, false, false, false, C::eKey1DUnlit, S::eUnlit1D},
      {0, true, true, false, C::eKey1DDepthFromAlpha, S::eLit2DDepthFromAlpha},
      {0, false, true, true, C::eKey1DLitPeeling, S::eLit1DPeeling},
      {0, false, false, true, C::eKey1DUnlitPeeling, S::eUnlit1DPeeling},
      {2, false, true, false, C::eKey2DLit, S::eLit2D},
      {2, false, false, false, C::eKey2DUnlit, S::eUnlit2D},
      {2, true, true, false, C::eKey2DDepthFromAlpha, S::eLit2DDepthFromAlpha},
      {2, false, true, true, C::eKey2DLitPeeling, S::eLit2DPeeling},
      {2, false, false, true, C::eKey2DUnlitPeeling, S::eUnlit2DPeeling},
      {3, false, true, false, C::eKey2DAlphaLit, S::eLit2DAlpha},
      {3, false, false, false, C::eKey2DAlphaUnlit, S::eUnlit2DAlpha},
      {3, false, true, true, C::eKey2DAlphaLitPeeling, S::eLit2DAlphaPeeling},
      {3, false, false, true, C::eKey2DAlphaUnlitPeeling, S::eUnlit2DAlphaPeeling},
  };
  for (const SelectCase_s &r : aCases) {
    if (r.eTexture < 0)
      c.SelectUntexturedProgram(r.isDepthFromAlpha, r.isLit, r.isPeeling);
    else
      c.SelectTexturedProgram(apTextures[r.eTexture], r.isDepthFromAlpha, r.isLit, r.isPeeling);
    EXPECT_EQ(c.nProgramKey, r.nKey) << "slot " << r.nSlot;
    EXPECT_EQ(CurrentProgram(), (GLint)o.oSet.Name(r.nSlot)) << "key " << r.nKey;
    if (r.isPeeling) {
      float ar[2] = {};
      glGetUniformfvARB(o.oSet.Name(r.nSlot), glGetUniformLocationARB(o.oSet.Name(r.nSlot), "cViewportSize"),
                        ar);
      EXPECT_EQ(ar[0], 1.0f / 640) << "key " << r.nKey;
      EXPECT_EQ(ar[1], 1.0f / 480) << "key " << r.nKey;
    }
    if (r.eTexture >= 0) {
      GLint nBound = 0;
      glActiveTexture(GL_TEXTURE0);
      glGetIntegerv(r.eTexture == 0 ? GL_TEXTURE_BINDING_1D : GL_TEXTURE_BINDING_2D, &nBound);
      EXPECT_EQ((uint32_t)nBound, *apTextures[r.eTexture]->GetData()) << "key " << r.nKey;
    }
  }

  // The same key again changes nothing, even when GL was changed behind the context's back; after
  // InvalidateState the program is used again.
  c.SelectUntexturedProgram(false, true, false);
  glUseProgramObjectARB(0);
  c.SelectUntexturedProgram(false, true, false);
  EXPECT_EQ(CurrentProgram(), 0);
  c.InvalidateState();
  c.SelectUntexturedProgram(false, true, false);
  EXPECT_EQ(CurrentProgram(), (GLint)o.oSet.Name(S::eLitUntextured));

  // Plain triangles use the plain-colour program and leave a triangle block open.
  c.BeginPlainTriangles();
  EXPECT_EQ(c.nProgramKey, C::eKeyPlainColor);
  EXPECT_EQ(c.isInsideBegin, 1u);
  c.EndPrimitives();
  EXPECT_EQ(CurrentProgram(), (GLint)o.oSet.Name(S::ePlainColor));
  c.FinishPass();
  for (OzmTexture_c *p : apTextures)
    if (p) OzmTexture_c::Release(p);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(OzmGLSLRenderGLTest, TexturesAreBoundOncePerUnitUntilTheStateIsInvalidated)
{
  C c;
  c.ResetGLState();
  const uint8_t auTexels[16] = {};
  OzmTexture_c *p2D = OzmTexture_c::Create(2, 2, 1, 2, 4, auTexels, 1, eOzmTextureFormat2D,
                                           eOzmTextureElementU8, 1, 0, nullptr);
  OzmTexture_c *p1D = OzmTexture_c::Create(4, 1, 1, 4, 4, auTexels, 1, eOzmTextureFormat1D,
                                           eOzmTextureElementU8, 0, 0, nullptr);
  const uint32_t u2D = *p2D->GetData(), u1D = *p1D->GetData();
  GLuint uForeign = 0;
  glGenTextures(1, &uForeign);
  auto fnBound = [](int32_t nUnit, GLenum eBinding) {
    GLint n = 0;
    glActiveTexture(GL_TEXTURE0 + nUnit);
    glGetIntegerv(eBinding, &n);
    return (uint32_t)n;
  };

  c.SetTexture2D(3, p2D);
  EXPECT_EQ(fnBound(3, GL_TEXTURE_BINDING_2D), u2D);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  GLint nMin = 0, nWrap = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &nMin);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &nWrap);
  EXPECT_EQ(nMin, GL_LINEAR);
  EXPECT_EQ(nWrap, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D, uForeign); // behind the context's back
  c.SetTexture2D(3, p2D);
  EXPECT_EQ(fnBound(3, GL_TEXTURE_BINDING_2D), uForeign) << "bound twice";
  c.InvalidateState();
  c.SetTexture2D(3, p2D);
  EXPECT_EQ(fnBound(3, GL_TEXTURE_BINDING_2D), u2D);

  c.SetTexture1D(4, p1D);
  EXPECT_EQ(fnBound(4, GL_TEXTURE_BINDING_1D), u1D);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_1D));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(c.auBoundTextures[4], u1D);

  // Units past the last are refused; null textures do nothing.
  c.SetTexture2D(C::c_nMaxTextureUnits, p2D);
  c.SetTexture2D(5, nullptr);
  EXPECT_EQ(c.auBoundTextures[5], 0u);

  // The end of the pass turns texturing off on the recorded units and keeps the record.
  c.FinishPass();
  glActiveTexture(GL_TEXTURE3);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  glActiveTexture(GL_TEXTURE4);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D));
  glActiveTexture(GL_TEXTURE0);
  EXPECT_EQ(c.auBoundTextures[3], u2D);
  EXPECT_EQ(CurrentProgram(), 0);
  GLint nSrc = 0, nDst = 0;
  glGetIntegerv(GL_BLEND_SRC_RGB, &nSrc);
  glGetIntegerv(GL_BLEND_DST_RGB, &nDst);
  EXPECT_EQ(nSrc, GL_ONE);
  EXPECT_EQ(nDst, GL_ZERO);

  glDeleteTextures(1, &uForeign);
  OzmTexture_c::Release(p2D);
  OzmTexture_c::Release(p1D);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

struct BlendCase_s
{
  bool isNoDepth, isPeeling;
  int32_t nPeelLayer;
  bool isOpaque, isAlphaTest;
  bool isDepthTest, isBlend;
  GLint anBlend[4]; // source and destination RGB, source and destination alpha (blending on only)
};

TEST_F(OzmGLSLRenderGLTest, DepthAndBlendStateRows)
{
  const BlendCase_s aCases[] = {
      {true, true, 0, true, false, false, false, {}},
      {false, true, 0, true, true, true, true, {GL_SRC_ALPHA, GL_ZERO, GL_ONE, GL_ZERO}},
      {false, true, -1, true, false, true, false, {}},
      {false, false, 0, true, true, true, false, {}},
      {false,
       false,
       0,
       false,
       false,
       true,
       true,
       {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA}},
  };
  int nRow = 0;
  for (const BlendCase_s &r : aCases) {
    C c;
    c.isNoDepth = r.isNoDepth;
    c.isDepthPeeling = r.isPeeling;
    c.nPeelLayer = r.nPeelLayer;
    c.isOpaque = r.isOpaque;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
    c.ApplyDepthAndBlendState(r.isAlphaTest);
    EXPECT_EQ((bool)glIsEnabled(GL_DEPTH_TEST), r.isDepthTest) << "row " << nRow;
    EXPECT_EQ((bool)glIsEnabled(GL_BLEND), r.isBlend) << "row " << nRow;
    EXPECT_EQ((bool)glIsEnabled(GL_ALPHA_TEST), r.isAlphaTest) << "row " << nRow;
    if (r.isDepthTest) {
      GLint nFunc = 0;
      glGetIntegerv(GL_DEPTH_FUNC, &nFunc);
      EXPECT_EQ(nFunc, GL_LEQUAL) << "row " << nRow;
    }
    if (r.isBlend) {
      const GLenum ae[4] = {GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA};
      for (int i = 0; i < 4; ++i) {
        GLint n = 0;
        glGetIntegerv(ae[i], &n);
        EXPECT_EQ(n, r.anBlend[i]) << "row " << nRow << " factor " << i;
      }
    }
    if (r.isAlphaTest) {
      float rRef = 0;
      glGetFloatv(GL_ALPHA_TEST_REF, &rRef);
      EXPECT_FLOAT_EQ(rRef, 1.0f / 2560) << "row " << nRow;
    }
    ++nRow;
  }
  glDisable(GL_ALPHA_TEST);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Bind takes the texture's own filter and wrap, unless nearest is forced.
TEST_F(OzmGLSLRenderGLTest, TextureBindTakesFilterAndWrapFromTheTexture)
{
  struct Case_s
  {
    int32_t nFilter, nWrap;
    bool isForceNearest;
    GLint eFilter, eWrap;
  };
  const Case_s aCases[] = {
      {1, 1, false, GL_LINEAR, GL_REPEAT},
      {1, 0, true, GL_NEAREST, GL_CLAMP_TO_EDGE},
      {0, 1, false, GL_NEAREST, GL_REPEAT},
  };
  const uint8_t auTexels[16] = {};
  glActiveTexture(GL_TEXTURE0);
  for (const Case_s &c : aCases) {
    OzmTexture_c *p = OzmTexture_c::Create(2, 2, 1, 2, 4, auTexels, 1, eOzmTextureFormat2D,
                                           eOzmTextureElementU8, c.nFilter, c.nWrap, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    p->Bind(c.isForceNearest);
    GLint nBound = 0, nMin = 0, nMag = 0, nWrapS = 0, nWrapT = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &nBound);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &nMin);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &nMag);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &nWrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &nWrapT);
    EXPECT_EQ((uint32_t)nBound, *p->GetData());
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(nMin, c.eFilter);
    EXPECT_EQ(nMag, c.eFilter);
    EXPECT_EQ(nWrapS, c.eWrap);
    EXPECT_EQ(nWrapT, c.eWrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    OzmTexture_c::Release(p);
  }
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Data blocks bind by their dimensionality, nearest when forced or for 1-bit data, else with the pass's
// minification filter; clamped on every axis; bound once per unit.
TEST_F(OzmGLSLRenderGLTest, DataBlocksBindByDimensionalityAndFormat)
{
  using Format = Ozm::KavraLib::DataBlock::Format;
  constexpr int32_t c_eCPU = Ozm::KavraLib::DataBlock::MEMORY_CPU;
  struct Case_s
  {
    std::unique_ptr<OzmDataBlock_c> pBlock;
    bool isForceNearest;
    GLenum eTarget, eBinding;
    GLint eMin, eMag;
  };
  Case_s aCases[] = {
      {OzmDataBlock_c::Create1D(Format::FORMAT_U8, 1, 8, c_eCPU), false, GL_TEXTURE_1D, GL_TEXTURE_BINDING_1D,
       GL_LINEAR, GL_LINEAR},
      {OzmDataBlock_c::Create2D(Format::FORMAT_R32, 1, 4, 4, c_eCPU), true, GL_TEXTURE_2D,
       GL_TEXTURE_BINDING_2D, GL_NEAREST, GL_NEAREST},
      {OzmDataBlock_c::Create3D(Format::FORMAT_U8, 1, 4, 4, 4, c_eCPU), false, GL_TEXTURE_3D,
       GL_TEXTURE_BINDING_3D, GL_LINEAR, GL_LINEAR},
      {OzmDataBlock_c::Create3D(Format::FORMAT_1BIT, 1, 32, 4, 4, c_eCPU), false, GL_TEXTURE_3D,
       GL_TEXTURE_BINDING_3D, GL_NEAREST, GL_NEAREST},
  };
  C c;
  c.ResetGLState();
  EXPECT_EQ(c.eDataBlockMinFilter, (uint32_t)GL_LINEAR);
  int32_t nUnit = 1;
  for (Case_s &r : aCases) {
    r.pBlock->GetWriteBuffer(r.pBlock->GetFormat());
    c.SetDataBlock(nUnit, r.pBlock.get(), r.isForceNearest);
    const uint32_t uName = r.pBlock->GetReadGLTexture();
    ASSERT_NE(uName, 0u);
    EXPECT_EQ(c.auBoundTextures[nUnit], uName);
    glActiveTexture(GL_TEXTURE0 + nUnit);
    GLint nBound = 0, nMin = 0, nMag = 0, nWrapR = 0;
    glGetIntegerv(r.eBinding, &nBound);
    glGetTexParameteriv(r.eTarget, GL_TEXTURE_MIN_FILTER, &nMin);
    glGetTexParameteriv(r.eTarget, GL_TEXTURE_MAG_FILTER, &nMag);
    glGetTexParameteriv(r.eTarget, GL_TEXTURE_WRAP_R, &nWrapR);
    EXPECT_EQ((uint32_t)nBound, uName) << "unit " << nUnit;
    EXPECT_TRUE(glIsEnabled(r.eTarget)) << "unit " << nUnit;
    EXPECT_EQ(nMin, r.eMin) << "unit " << nUnit;
    EXPECT_EQ(nMag, r.eMag) << "unit " << nUnit;
    EXPECT_EQ(nWrapR, GL_CLAMP_TO_EDGE) << "unit " << nUnit;
    ++nUnit;
  }
  // Bound once: a second call leaves a foreign binding alone.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_1D, 0);
  c.SetDataBlock(1, aCases[0].pBlock.get(), false);
  GLint nBound = -1;
  glGetIntegerv(GL_TEXTURE_BINDING_1D, &nBound);
  EXPECT_EQ(nBound, 0);
  c.FinishPass();
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Lights go to GL (positions through the view matrix, lights past the list off) and to the uniform
// block's records; materials to GL and to the material block.
TEST_F(OzmGLSLRenderGLTest, LightsAndMaterialsReachGLAndTheUniformBlock)
{
  OzmDisplayOGL_c::ContextState_c &rState = *OzmDisplayOGL_c::GetContextState(0);
  const OzmLightInfo_c aLights[2] = {Light(0, 180, 0), Light(1, 60, 0.25f)};
  // Row-vector storage: a quarter turn about z (x to y), then a translation by (10, 20, 30).
  const double adView[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
  const float arAmbient[4] = {0.2f, 0.3f, 0.4f, 1};
  C c;
  c.ApplyFixedFunctionLights(0, aLights, 2, arAmbient, adView);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
  float arPosition[4] = {}, arCutoff = 0, arModelAmbient[4] = {};
  glGetLightfv(GL_LIGHT1, GL_POSITION, arPosition);
  glGetLightfv(GL_LIGHT1, GL_SPOT_CUTOFF, &arCutoff);
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, arModelAmbient);
  const float arExpected[4] = {10, 20, 31, 1}; // (0, 0, 1, 1) through the view matrix
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(arPosition[i], arExpected[i]) << i;
    EXPECT_FLOAT_EQ(arModelAmbient[i], arAmbient[i]) << i;
  }
  EXPECT_EQ(arCutoff, 60.0f);
  const float *pr = reinterpret_cast<const float *>(rState.oUniforms.aLights + 128);
  for (int i = 0; i < 4; ++i)
    EXPECT_FLOAT_EQ(pr[12 + i], arExpected[i]) << i;
  EXPECT_FLOAT_EQ(pr[20], 0); // the spot direction (0, 0, -1) turns with the 3 x 3 part only
  EXPECT_FLOAT_EQ(pr[22], -1);
  EXPECT_FLOAT_EQ(pr[25], (float)(M_PI / 3));
  EXPECT_FLOAT_EQ(pr[26], (float)std::cos(M_PI / 3));
  EXPECT_FLOAT_EQ(pr[28], 0.25f);
  // The half vector of the directional light (0, 0, 1, 0): normalised, z + 1, normalised again.
  const float *pr0 = reinterpret_cast<const float *>(rState.oUniforms.aLights);
  EXPECT_FLOAT_EQ(pr0[18], 1.0f);
  EXPECT_FLOAT_EQ(pr0[16], 0.0f);

  c.SetMaterial(0.25f, 0.5f, 0.75f, 16);
  float arMaterial[4] = {};
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, arMaterial);
  EXPECT_EQ(arMaterial[0], 0.5f);
  EXPECT_EQ(arMaterial[3], 0.0f);
  const float *pm = reinterpret_cast<const float *>(rState.oUniforms.aMaterial);
  for (int m = 0; m < 2; ++m) {
    EXPECT_EQ(pm[20 * m + 4], 0.25f) << "material " << m;
    EXPECT_EQ(pm[20 * m + 9], 0.5f) << "material " << m;
    EXPECT_EQ(pm[20 * m + 14], 0.75f) << "material " << m;
    EXPECT_EQ(pm[20 * m + 16], 16.0f) << "material " << m;
  }
  EXPECT_FLOAT_EQ(pm[40], 0.2f * 0.25f); // scene colour: global ambient x ambient grey
  EXPECT_FLOAT_EQ(pm[46], 0.4f * 0.25f);
  // The level-of-detail colour index skips repeats and writes specular and shininess 0.
  c.SetMaterialLODColor(0);
  EXPECT_EQ(c.nLODColorIndex, 0);
  EXPECT_EQ(pm[14], 0.0f);
  EXPECT_EQ(pm[16], 0.0f);
  for (int i = 0; i < 8; ++i)
    glDisable(GL_LIGHT0 + i);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

} // namespace
