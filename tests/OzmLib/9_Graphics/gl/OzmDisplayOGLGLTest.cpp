// The OpenGL display on a real X server (Mesa under Xvfb): the engine GL context scope, P-buffers of
// worker threads sharing objects with engine context 0 and the application's context, the start-up
// probes, the built-in programs and shader files, the common uniform block as shaders see it, render
// targets and the textures of OzmTexture_c.
//
// Without DISPLAY the tests are skipped with a message, unless CI or KAVRA3_REQUIRE_GL is set.
#include "9_Graphics/OzmDisplayOGL.h"

#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmLogStream.h"
#include "2_Misc/OzmMem.h"
#include "5_ProxyInterface/OzmFatalException.h"
#include "9_Graphics/OzmGLSL.h"
#include "9_Graphics/OzmTexture.h"
#include "common/OzmTestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
// clang-format off
#include <GL/glx.h> // after gtest: X macros such as None collide with it
// clang-format on

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

typedef OzmDisplayOGL_c D;

// A worker standing for a cache thread: takes its P-buffer on a run, makes a 4 x 4 RGBA8 texture there
// and releases the P-buffer when it stops.
struct Worker_s
{
  OzmWinGL_ThreadContext_c oContext;
  std::atomic<bool> isStop{false};
  std::atomic<uint32_t> uTexture{0};
  std::atomic<bool> isHadContextOnThread{false};
  std::thread oThread;

  void Run(uint8_t uSeed)
  {
    while (!isStop) {
      if (oContext.TakeOnThread()) {
        isHadContextOnThread = glXGetCurrentContext() != nullptr;
        uint8_t au[4 * 4 * 4];
        for (int i = 0; i < 64; ++i)
          au[i] = (uint8_t)(uSeed + 3 * i);
        GLuint u = 0;
        glGenTextures(1, &u);
        glBindTexture(GL_TEXTURE_2D, u);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, au);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFinish();
        uTexture = u;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    oContext.ReleaseOnThread();
  }
};

Worker_s g_aWorkers[2];

void HandOverToWorkers()
{
  for (Worker_s &r : g_aWorkers)
    r.oContext.HandOver();
}

class OzmDisplayOGLGLTest : public testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    if (!getenv("DISPLAY") || !*getenv("DISPLAY")) {
      s_sProblem = "DISPLAY is unset: run the GL tests under xvfb-run (scripts/test does)";
      s_isSkip = !getenv("CI") && !getenv("KAVRA3_REQUIRE_GL");
      return;
    }
    OzmLog_Enable();
    OzmLogStream_Init(OzmLogStream_GetLogFileName());
    for (int i = 0; i < 2; ++i)
      g_aWorkers[i].oThread = std::thread([i] { g_aWorkers[i].Run((uint8_t)(17 + 100 * i)); });
    OzmWinGL_SetSharedContextCallback(&HandOverToWorkers);
    std::string sError;
    if (!D::CreateOnPBuffer(sError)) s_sProblem = "no OpenGL display: " + sError;
    OzmWinGL_SetSharedContextCallback(nullptr);
  }
  static void TearDownTestSuite()
  {
    for (Worker_s &r : g_aWorkers) {
      r.isStop = true;
      if (r.oThread.joinable()) r.oThread.join();
    }
    D::Destroy();
  }

  void SetUp() override
  {
    if (s_sProblem.empty()) return;
    if (s_isSkip) GTEST_SKIP() << s_sProblem;
    FAIL() << s_sProblem;
  }

  static std::vector<uint8_t> ReadTexture(uint32_t u)
  {
    std::vector<uint8_t> l(64, 0xCD);
    glBindTexture(GL_TEXTURE_2D, u);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, l.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return l;
  }
  static void MakeEngineContextCurrent()
  {
    const OzmGLDC_s o = OzmWinGL_GetEngineDC(0);
    glXMakeContextCurrent(o.pDisplay, o.hDrawable, o.hDrawable, OzmWinGL_GetEngineContext(0));
  }

  static std::string s_sProblem;
  static bool s_isSkip;
};
std::string OzmDisplayOGLGLTest::s_sProblem;
bool OzmDisplayOGLGLTest::s_isSkip = false;

TEST_F(OzmDisplayOGLGLTest, NestedScopesSwitchOnceAndRestoreTheCallersContext)
{
  const OzmGLDC_s oHost = D::GetHostDC();
  ASSERT_TRUE(glXMakeContextCurrent(oHost.pDisplay, oHost.hDrawable, oHost.hDrawable, D::GetHostContext()));
  OzmWinGL_PushCurrentContext();
  ASSERT_TRUE(OzmWinGL_MakeCurrent(0));
  EXPECT_EQ(glXGetCurrentContext(), OzmWinGL_GetEngineContext(0));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)); // the default state was applied
  glDisable(GL_DEPTH_TEST);
  OzmWinGL_PushCurrentContext();
  EXPECT_TRUE(OzmWinGL_MakeCurrent(0));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST)); // not applied again at level 2
  OzmWinGL_PopCurrentContext();
  EXPECT_EQ(glXGetCurrentContext(), OzmWinGL_GetEngineContext(0));
  OzmWinGL_PopCurrentContext();
  EXPECT_EQ(OzmWinGL_GetScopeLevel(), 0);
  EXPECT_EQ(glXGetCurrentContext(), D::GetHostContext());

  // Entered with no context current: ends with none.
  glXMakeContextCurrent(oHost.pDisplay, None, None, nullptr);
  OzmWinGL_PushCurrentContext();
  EXPECT_TRUE(OzmWinGL_MakeCurrent(0));
  EXPECT_EQ(glXGetCurrentContext(), OzmWinGL_GetEngineContext(0));
  OzmWinGL_PopCurrentContext();
  EXPECT_EQ(glXGetCurrentContext(), nullptr);
  MakeEngineContextCurrent();
}

TEST_F(OzmDisplayOGLGLTest, WorkerPBufferTexturesReadBackInEngineAndApplicationContexts)
{
  for (int i = 0; i < 2; ++i) {
    Worker_s &r = g_aWorkers[i];
    for (int n = 0; n < 5000 && !r.uTexture; ++n)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_NE(r.uTexture.load(), 0u) << "worker " << i << " never took its P-buffer";
    EXPECT_TRUE(r.isHadContextOnThread);
    std::vector<uint8_t> lExpected(64);
    for (int k = 0; k < 64; ++k)
      lExpected[k] = (uint8_t)(17 + 100 * i + 3 * k);
    EXPECT_EQ(ReadTexture(r.uTexture), lExpected) << "engine context 0, worker " << i;
    const OzmGLDC_s oHost = D::GetHostDC();
    ASSERT_TRUE(glXMakeContextCurrent(oHost.pDisplay, oHost.hDrawable, oHost.hDrawable, D::GetHostContext()));
    EXPECT_EQ(ReadTexture(r.uTexture), lExpected) << "application context, worker " << i;
    MakeEngineContextCurrent();
  }
}

TEST_F(OzmDisplayOGLGLTest, StartUpFindsNoFlipAMaxTextureSizeAndNoErrorText)
{
  EXPECT_EQ(D::IsYDerivativeFlipped(), 0);
  EXPECT_EQ(D::GetInstance()->GetErrorText(), nullptr);
  EXPECT_EQ(D::IsOpenGLInitialized(), 1);
  EXPECT_GE(D::GetMaxTextureSize(), 4096);
  EXPECT_EQ(OzmWinGL_GetContextCount(), 1);
  const std::string sLog = OzmTest::ReadFile(OzmTest::WorkFolder() + "/Kavra3.log");
  EXPECT_EQ(sLog.find("DetectYDerivativeFlipped failed"), std::string::npos);
  EXPECT_NE(sLog.find("GL_RENDERER: "), std::string::npos);
}

TEST_F(OzmDisplayOGLGLTest, EveryBuiltinProgramLinksWithAnEmptyLog)
{
  D::ContextState_c *p = D::GetContextState(0);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->isBuiltinPrograms);
  for (int i = 0; i < D::eBuiltinProgramCount; ++i) {
    ASSERT_NE(p->auPrograms[i], 0u) << "program " << i;
    char szLog[1024] = {};
    glGetInfoLogARB(p->auPrograms[i], sizeof szLog, nullptr, szLog);
    EXPECT_STREQ(szLog, "") << "program " << i;
  }
  EXPECT_NE(p->auQueries[0], 0u);
  EXPECT_NE(p->auQueries[D::c_nQueries - 1], 0u);
  EXPECT_NE(p->uTexture2D, 0u);
  EXPECT_NE(p->uUniformBuffer, 0u);
  GLint nSize = 0;
  D::BindUniformBlock(*p);
  glGetBufferParameteriv(GL_UNIFORM_BUFFER, GL_BUFFER_SIZE, &nSize);
  EXPECT_EQ(nSize, 1632); // std140 rounds the block up past N
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(OzmDisplayOGLGLTest, LightFragmentWrapperCompilesWithGeneratedTerms)
{
  OzmGLSLShaderSource_c oLight;
  ASSERT_TRUE(oLight.LoadShaderFile("LightFragment.glsl"));
  std::string sLight = oLight.GetNonNullBuffer();
  const size_t nMarker = sLight.find("// OzmLightingTerms");
  ASSERT_NE(nMarker, std::string::npos);
  sLight.replace(nMarker, strlen("// OzmLightingTerms"),
                 "vec4 ambient = vec4(0.0);\nvec4 diffuse = vec4(0.0);\nvec4 specular = vec4(0.0);\n"
                 "vec3 eye = normalize(-v);\n");
  const std::string sFragment = std::string("#version 420 compatibility\n") + sLight +
                                "in vec3 v;\nvoid main() { gl_FragColor = LightFragment(v, vec3(0, 0, 1), "
                                "gl_Color, vec3(0.1), vec3(0.2), vec3(0.3), vec3(0.4), 8.0); }\n";
  const char *szVertex = "#version 420 compatibility\nout vec3 v;\nvoid main() { v = gl_Vertex.xyz; "
                         "gl_Position = ftransform(); }\n";
  const char *szFragment = sFragment.c_str();
  const uint32_t u = OzmGLSL_BuildProgram(1, &szVertex, 1, &szFragment, nullptr);
  ASSERT_NE(u, 0u);
  char szLog[1024] = {};
  glGetInfoLogARB(u, sizeof szLog, nullptr, szLog);
  EXPECT_STREQ(szLog, "");
  glDeleteObjectARB(u);
}

TEST_F(OzmDisplayOGLGLTest, ShadersReadTheMatricesOfTheUniformBlockAsTheShadowHoldsThem)
{
  D::ContextState_c &r = *D::GetContextState(0);
  const double adP[16] = {1.5, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1.2, -1, 0, 0, -2.2, 0};
  const double adM2[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
  const double adM3[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1};
  const double adOrigin[3] = {10, -20, 30};
  D::SetTransforms(r, adP, adM2, adM3, adOrigin);

  // One R32F pixel per float of P, MV, MVP, MVI (16 each) and N (9).
  const int32_t nCount = 73;
  const int32_t anSize[2] = {nCount, 1};
  OzmRenderTarget_s *pTarget = D::AcquireRenderTarget(r, anSize, GL_R32F, nullptr, 1);
  ASSERT_NE(pTarget, nullptr);
  const uint32_t uTexture = D::GetRenderTargetTexture(pTarget);
  OzmGLSLShaderSource_c oBlock;
  ASSERT_TRUE(oBlock.LoadShaderFile("white_vertex_shader.glsl")); // declares the common block
  const std::string sText = oBlock.GetNonNullBuffer();
  const std::string sBlock = sText.substr(0, sText.find("// Positions"));
  const std::string sFragment = sBlock + R"(
float Element(int i)
{
  if (i < 16) return P[i / 4][i % 4];
  if (i < 32) return MV[(i - 16) / 4][(i - 16) % 4];
  if (i < 48) return MVP[(i - 32) / 4][(i - 32) % 4];
  if (i < 64) return MVI[(i - 48) / 4][(i - 48) % 4];
  if (i < 68) return N0[i - 64];
  if (i < 72) return N1[i - 68];
  return N2;
}
void main() { gl_FragColor = vec4(Element(int(gl_FragCoord.x)), 0.0, 0.0, 1.0); }
)";
  const char *szVertex = "#version 420 compatibility\nvoid main() { gl_Position = gl_Vertex; }\n";
  const char *szFragment = sFragment.c_str();
  const uint32_t uProgram = OzmGLSL_BuildProgram(1, &szVertex, 1, &szFragment, nullptr);
  ASSERT_NE(uProgram, 0u);
  GLint nBlockSize = 0;
  glGetActiveUniformBlockiv(uProgram, glGetUniformBlockIndex(uProgram, "OzmCommonBlock"),
                            GL_UNIFORM_BLOCK_DATA_SIZE, &nBlockSize);
  EXPECT_EQ(nBlockSize, (GLint)sizeof(OzmGLUniformBlock_s));

  D::BindContextFramebuffer(r);
  D::AttachColorTargets(uTexture, 0);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
  glViewport(0, 0, nCount, 1);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  D::BindUniformBlock(r);
  glUseProgramObjectARB(uProgram);
  glBegin(GL_QUADS);
  glVertex2f(-1, -1);
  glVertex2f(1, -1);
  glVertex2f(1, 1);
  glVertex2f(-1, 1);
  glEnd();
  glUseProgramObjectARB(0);
  std::vector<float> lRead(nCount, -99.0f);
  glReadPixels(0, 0, nCount, 1, GL_RED, GL_FLOAT, lRead.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteObjectARB(uProgram);
  D::ReleaseRenderTarget(r, pTarget);

  const float *pShadow = r.oUniforms.arP;
  for (int i = 0; i < nCount; ++i)
    EXPECT_EQ(lRead[i], pShadow[i]) << "float " << i;
  // The shadow holds what the matrices say: MVP = MV x P in row-vector storage, N from MVI.
  EXPECT_FLOAT_EQ(r.oUniforms.arMV[12], (float)r.adComposed[12]);
  EXPECT_FLOAT_EQ(r.oUniforms.arN[1], (float)r.adInverse[4]);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

struct TextureCase_s
{
  int32_t eFormat;
  int32_t eElement;
  int32_t nWidth, nHeight;
};

TEST_F(OzmDisplayOGLGLTest, TexturesRoundTripThroughTheHooksPerKindAndElementSize)
{
  const TextureCase_s aCases[] = {
      {eOzmTextureFormat2D, eOzmTextureElementU8, 5, 3},
      {eOzmTextureFormat2D, eOzmTextureElementU16, 4, 4},
      {eOzmTextureFormat2D, eOzmTextureElementR32, 7, 2},
      {eOzmTextureFormat1D, eOzmTextureElementU8, 9, 1},
      {eOzmTextureFormat1D, eOzmTextureElementR32, 6, 1},
      // One-channel (alpha) textures: read back as luminance they came back as zeros, and rows whose bytes
      // are not a multiple of 4 were padded past the end of the buffer.
      {eOzmTextureFormat2DAlpha, eOzmTextureElementU8, 5, 3},
      {eOzmTextureFormat2DAlpha, eOzmTextureElementU16, 3, 2},
      {eOzmTextureFormat2DAlpha, eOzmTextureElementR32, 3, 2},
  };
  for (const TextureCase_s &c : aCases) {
    const int32_t nBytesPerElement = c.eElement == eOzmTextureElementU8    ? 1
                                     : c.eElement == eOzmTextureElementU16 ? 2
                                                                           : 4;
    const int32_t nChannels = c.eFormat == eOzmTextureFormat2DAlpha ? 1 : 4;
    const size_t nBytes = (size_t)c.nWidth * c.nHeight * nChannels * nBytesPerElement;
    std::vector<uint8_t> lTexels(nBytes);
    for (size_t i = 0; i < nBytes; ++i)
      lTexels[i] = (uint8_t)(i * 7 + 1);
    if (c.eElement == eOzmTextureElementR32) // plain floats
      for (size_t i = 0; i < nBytes / 4; ++i) {
        const float r = 0.25f * (float)i - 3.0f;
        memcpy(&lTexels[4 * i], &r, 4);
      }
    OzmTexture_c *pTexture = OzmTexture_c::Create(c.nWidth, c.nHeight, 1, c.nWidth, c.nWidth * c.nHeight,
                                                  lTexels.data(), 1, c.eFormat, c.eElement, 0, 0, nullptr);
    ASSERT_NE(pTexture, nullptr);
    ASSERT_NE(pTexture->GetData(), nullptr);
    EXPECT_NE(*pTexture->GetData(), 0u);
    void *p = D::ReadBackTexture(pTexture);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(memcmp(p, lTexels.data(), nBytes), 0) << "format " << c.eFormat << " element " << c.eElement;
    OzmMem_FreeFn(p);
    OzmTexture_c::Release(pTexture);
  }
}

TEST_F(OzmDisplayOGLGLTest, ReadBackOfATextureWhoseGLImageExceedsItsLogicalSizeAnswersNull)
{
  std::vector<uint8_t> lTexels(8 * 8 * 4, 0x55);
  const int32_t anAllocated[3] = {8, 8, 1};
  OzmTexture_c *pTexture = OzmTexture_c::Create(4, 4, 1, 8, 64, lTexels.data(), 1, eOzmTextureFormat2D,
                                                eOzmTextureElementU8, 0, 0, anAllocated);
  ASSERT_NE(pTexture, nullptr);
  ASSERT_NE(pTexture->GetData(), nullptr);
  EXPECT_EQ(D::ReadBackTexture(pTexture), nullptr);
  OzmTexture_c::Release(pTexture);
}

// A stage that fails to compile is logged with every source string (numbered when there are several) and
// the info log between the marks; its name is still answered, and the program built from it is 0.
TEST_F(OzmDisplayOGLGLTest, CompileFailuresAreLoggedWithTheirSourcesAndBuildNoProgram)
{
  const char *const aszThree[3] = {"#version 420 compatibility\n", "float ValueOf7() { return 7.0; }\n",
                                   "void main() { gl_FragColor = vec4(ValueOf7() +* 1.0); }\n"};
  const char *const szOne = "void main() { gl_FragColor = undeclaredThing9; }\n";
  struct Case_s
  {
    int32_t nCount;
    const char *const *aszSources;
    std::string sExpected;
  };
  const Case_s aCases[] = {
      {3, aszThree,
       std::string("The following shader failed to compile:\n--->8---\nstr 0/3:\n") + aszThree[0] +
           "str 1/3:\n" + aszThree[1] + "str 2/3:\n" + aszThree[2] + "\n--->8---\ninfo-log:\n--->8---\n"},
      {1, &szOne,
       std::string("The following shader failed to compile:\n--->8---\n") + szOne +
           "\n--->8---\ninfo-log:\n--->8---\n"},
  };
  const std::string sLogFile = OzmTest::WorkFolder() + "/Kavra3.log";
  for (const Case_s &c : aCases) {
    const size_t nBefore = OzmTest::ReadFile(sLogFile).size();
    const uint32_t uShader = OzmGLSL_CompileShader(GL_FRAGMENT_SHADER, c.nCount, c.aszSources);
    EXPECT_NE(uShader, 0u);
    const std::string sLog = OzmTest::ReadFile(sLogFile).substr(nBefore);
    const size_t nAt = sLog.find(c.sExpected);
    ASSERT_NE(nAt, std::string::npos) << sLog;
    // The info log follows, closed by the mark.
    const std::string sInfo = OzmGLSL_GetInfoLog(uShader).GetNonNullBuffer();
    EXPECT_FALSE(sInfo.empty());
    EXPECT_EQ(sLog.find(sInfo + "\n--->8---\n", nAt + c.sExpected.size()), nAt + c.sExpected.size());
    glDeleteObjectARB(uShader);

    const char *szVertex = "void main() { gl_Position = gl_Vertex; }\n";
    EXPECT_EQ(OzmGLSL_BuildProgram(1, &szVertex, c.nCount, c.aszSources, nullptr), 0u);
  }
  // A link that fails is logged too, and answers 0.
  const char *szVertex = "varying vec4 vUsed; void main() { gl_Position = gl_Vertex; }\n";
  const char *szFragment =
      "varying vec4 vMissing; float F(); void main() { gl_FragColor = vMissing * F(); }\n";
  EXPECT_EQ(OzmGLSL_BuildProgram(1, &szVertex, 1, &szFragment, nullptr), 0u);
  while (glGetError() != GL_NO_ERROR) {
  }
}

// A double-buffered window of its own for the frame operations, with the application's context current
// on it through BeginFrame.
struct FrameWindow_s
{
  static constexpr int32_t c_nW = 64, c_nH = 48;
  Display *pX = nullptr;
  Window hWindow = 0;
  GLXWindow hGLX = 0;
  Colormap hColormap = 0;

  bool Create()
  {
    pX = D::GetHostDC().pDisplay;
    if (!pX) return false;
    const int anAttributes[] = {GLX_DRAWABLE_TYPE,
                                GLX_WINDOW_BIT,
                                GLX_RENDER_TYPE,
                                GLX_RGBA_BIT,
                                GLX_DOUBLEBUFFER,
                                True,
                                GLX_RED_SIZE,
                                8,
                                GLX_GREEN_SIZE,
                                8,
                                GLX_BLUE_SIZE,
                                8,
                                GLX_DEPTH_SIZE,
                                16,
                                None};
    int nConfigs = 0;
    GLXFBConfig *pConfigs = glXChooseFBConfig(pX, DefaultScreen(pX), anAttributes, &nConfigs);
    if (!pConfigs || nConfigs == 0) return false;
    XVisualInfo *pVisual = glXGetVisualFromFBConfig(pX, pConfigs[0]);
    if (!pVisual) {
      XFree(pConfigs);
      return false;
    }
    const Window hRoot = RootWindow(pX, pVisual->screen);
    hColormap = XCreateColormap(pX, hRoot, pVisual->visual, AllocNone);
    XSetWindowAttributes oAttributes = {};
    oAttributes.colormap = hColormap;
    hWindow = XCreateWindow(pX, hRoot, 0, 0, c_nW, c_nH, 0, pVisual->depth, InputOutput, pVisual->visual,
                            CWColormap, &oAttributes);
    XMapWindow(pX, hWindow);
    hGLX = glXCreateWindow(pX, pConfigs[0], hWindow, nullptr);
    XSync(pX, False);
    XFree(pVisual);
    XFree(pConfigs);
    return hGLX != 0;
  }
  ~FrameWindow_s()
  {
    if (hGLX) glXDestroyWindow(pX, hGLX);
    if (hWindow) XDestroyWindow(pX, hWindow);
    if (hColormap) XFreeColormap(pX, hColormap);
    if (pX) XSync(pX, False);
  }
  OzmGLDC_s DC() const
  {
    OzmGLDC_s o;
    o.pDisplay = pX;
    o.hDrawable = hGLX;
    return o;
  }
  // BGRA texels of the rectangle x0..x1 by window rows y0..y1 of a buffer.
  static std::vector<uint32_t> Read(GLenum eBuffer, int32_t nX0, int32_t nY0, int32_t nX1, int32_t nY1)
  {
    std::vector<uint32_t> l((size_t)(nX1 - nX0) * (nY1 - nY0), 0xCDCDCDCD);
    glReadBuffer(eBuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(nX0, nY0, nX1 - nX0, nY1 - nY0, GL_BGRA, GL_UNSIGNED_BYTE, l.data());
    return l;
  }
};

std::string FatalText(const std::function<void()> &fnCall)
{
  try {
    fnCall();
  } catch (const Ozm::KavraLib::FatalException &e) {
    return e.GetText();
  }
  return "";
}

// A full-frame image, rows bottom-up as GL counts them: texel (x, y) is opaque and unique.
std::vector<uint32_t> FrameImage()
{
  std::vector<uint32_t> l((size_t)FrameWindow_s::c_nW * FrameWindow_s::c_nH);
  for (size_t i = 0; i < l.size(); ++i)
    l[i] = 0xFF000000u | (uint32_t)(i * 2654435761u >> 8 & 0xFFFFFF);
  return l;
}

// The texels of the image in the rectangle x0..x1 by window rows y0..y1.
std::vector<uint32_t> Cut(const std::vector<uint32_t> &rImage, int32_t nX0, int32_t nY0, int32_t nX1,
                          int32_t nY1)
{
  std::vector<uint32_t> l;
  for (int32_t y = nY0; y < nY1; ++y)
    for (int32_t x = nX0; x < nX1; ++x)
      l.push_back(rImage[(size_t)y * FrameWindow_s::c_nW + x]);
  return l;
}

// DrawImage places the part (x0, y0)-(x1, y1) of a full-frame image, y counted from the top of the frame,
// at the same place of the back buffer (window rows from the bottom: H - y1 to H - y0), with the blend mode;
// image regions go to both buffers when the frame ends without a swap; after a swapped frame the front
// buffer is copied into the back buffer at the next BeginFrame.
TEST_F(OzmDisplayOGLGLTest, FrameAndPixelOperationsPlaceImagesWhereTheFrameSays)
{
  typedef FrameWindow_s W;
  FrameWindow_s oWindow;
  ASSERT_TRUE(oWindow.Create());
  D *pDisplay = D::GetInstance();
  const int32_t anFrame[4] = {0, 0, W::c_nW, W::c_nH};
  ASSERT_TRUE(pDisplay->BeginFrame(anFrame, oWindow.DC()));
  EXPECT_EQ(glXGetCurrentDrawable(), oWindow.hGLX);
  glClearColor(0, 0, 0, 0);
  glDisable(GL_SCISSOR_TEST);
  glClear(GL_COLOR_BUFFER_BIT);
  const std::vector<uint32_t> lImage = FrameImage();
  const float arColor[3] = {1, 0.5f, 0.25f};

  // Mode 2 copies; the window rows are the frame rows counted from the bottom.
  pDisplay->DrawImage(8, 4, 24, 20, lImage.data(), arColor, 2);
  EXPECT_EQ(W::Read(GL_BACK, 8, W::c_nH - 20, 24, W::c_nH - 4),
            Cut(lImage, 8, W::c_nH - 20, 24, W::c_nH - 4));
  EXPECT_EQ(W::Read(GL_BACK, 24, W::c_nH - 20, 30, W::c_nH - 4),
            std::vector<uint32_t>(6 * 16, 0xFF000000u)) // the window has no alpha
      << "nothing beside the rectangle";

  // Mode 0 scales by the constant colour over what is there: C x src + (1 - src) x dst, dst = 0 here.
  pDisplay->DrawImage(40, 30, 42, 31, lImage.data(), arColor, 0);
  const std::vector<uint32_t> lBlend = W::Read(GL_BACK, 40, W::c_nH - 31, 42, W::c_nH - 30);
  for (int i = 0; i < 2; ++i) {
    const uint32_t uSource = lImage[(size_t)(W::c_nH - 31) * W::c_nW + 40 + i];
    for (int c = 0; c < 3; ++c) { // blue, green, red
      const int nSource = (int)(uSource >> (8 * c) & 0xFF);
      const int nExpected = (int)std::lround(nSource * arColor[2 - c]);
      EXPECT_NEAR((int)(lBlend[i] >> (8 * c) & 0xFF), nExpected, 1) << "texel " << i << " channel " << c;
    }
  }
  EXPECT_NE(FatalText([&] {
              pDisplay->DrawImage(0, 0, 1, 1, lImage.data(), arColor, 3);
            }).find("Blendmode not implemented"),
            std::string::npos);

  // Image regions go to the front and the back when the frame ends without a swap.
  const int32_t anRegion[4] = {32, 10, 48, 26};
  pDisplay->AddImageRegion(anRegion, lImage.data());
  static int s_nCallbacks;
  s_nCallbacks = 0;
  pDisplay->EndFrame([] { ++s_nCallbacks; }, false, oWindow.DC());
  EXPECT_EQ(s_nCallbacks, 1);
  EXPECT_EQ(pDisplay->GetImageRegionCount(), 0);
  const std::vector<uint32_t> lRegion = Cut(lImage, 32, W::c_nH - 26, 48, W::c_nH - 10);
  EXPECT_EQ(W::Read(GL_BACK, 32, W::c_nH - 26, 48, W::c_nH - 10), lRegion);
  EXPECT_EQ(W::Read(GL_FRONT, 32, W::c_nH - 26, 48, W::c_nH - 10), lRegion);

  // After a swapped frame the next BeginFrame copies the front buffer into the back buffer. (Mesa's front
  // buffer of a window does not read back what a swap showed, so the two are compared with each other.)
  ASSERT_TRUE(pDisplay->BeginFrame(anFrame, oWindow.DC()));
  pDisplay->DrawImage(0, 0, W::c_nW, W::c_nH, lImage.data(), arColor, 2);
  EXPECT_EQ(W::Read(GL_BACK, 0, 0, W::c_nW, W::c_nH), lImage);
  pDisplay->EndFrame(nullptr, true, oWindow.DC());
  ASSERT_TRUE(pDisplay->BeginFrame(anFrame, oWindow.DC()));
  const std::vector<uint32_t> lFront = W::Read(GL_FRONT, 0, 0, W::c_nW, W::c_nH);
  EXPECT_NE(lFront, lImage);
  EXPECT_EQ(W::Read(GL_BACK, 0, 0, W::c_nW, W::c_nH), lFront);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

  EXPECT_TRUE(pDisplay->ReleaseContext() == false);
  EXPECT_EQ(glXGetCurrentContext(), nullptr);
  MakeEngineContextCurrent();
}

} // namespace
