#include "9_Graphics/OzmDisplayOGL.h"

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "2_OzmVFS/OzmMutex.h"
#include "4_ObjectModel/OzmObjList.h"
#include "9_Graphics/OzmGLSL.h"
#include "9_Graphics/OzmTexture.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <pthread.h>

#include <cstring>
#include <mutex>

#define OZMDISPLAYOGL_SRC "9_Graphics\\OzmDisplayOGL"

namespace {

struct PendingDeletion_s
{
  enum Kind_e
  {
    eTexture,
    eProgram,
    eFramebuffer
  } eKind;
  uint32_t uName;
};

// The host context of CreateOnPBuffer (stands for the application's).
struct HostGLX_s
{
  Display *pX = nullptr;
  GLXPbuffer hPBuffer = 0;
  GLXContext hContext = nullptr;
};

OzmDisplayOGL_c *g_pInstance = nullptr;
bool g_isOwnInstance = false;
HostGLX_s g_oHost;
pthread_t g_oDisplayThread;
int32_t g_isOpenGLInitialized = 0;
int32_t g_isYDerivativeFlipped = 0;
int32_t g_nMaxTextureSize = 0;
int32_t g_nGPUMemoryMB = 0;
char g_acGLEWTables[OzmDisplayOGL_c::c_nMaxContexts]; // shims: GLEW has one table per process here
thread_local void *t_pGLEWTable = nullptr;
std::unique_ptr<OzmDisplayOGL_c::ContextState_c> g_apStates[OzmDisplayOGL_c::c_nMaxContexts];

std::vector<std::unique_ptr<OzmDisplayOGL_c::OzmGPUContextFactoryBase_c>> &TheFactories()
{
  static std::vector<std::unique_ptr<OzmDisplayOGL_c::OzmGPUContextFactoryBase_c>> s_lFactories;
  return s_lFactories;
}

// Guards the queue of deletions asked for by other threads.
OzmMutex &TheMutex()
{
  static OzmMutex s_oMutex("OzmDisplayOGL_c::_cOzmMutex");
  return s_oMutex;
}
std::vector<PendingDeletion_s> &TheQueue()
{
  static std::vector<PendingDeletion_s> s_lQueue;
  return s_lQueue;
}

void DeleteNow(const PendingDeletion_s &r)
{
  switch (r.eKind) {
  case PendingDeletion_s::eTexture:
    glDeleteTextures(1, &r.uName);
    break;
  case PendingDeletion_s::eProgram:
    glDeleteProgram(r.uName);
    break;
  case PendingDeletion_s::eFramebuffer:
    glDeleteFramebuffers(1, &r.uName);
    break;
  }
}

void Delete(PendingDeletion_s::Kind_e eKind, uint32_t uName)
{
  if (uName == 0) return;
  if (OzmDisplayOGL_c::IsGLThread()) {
    DeleteNow({eKind, uName});
    return;
  }
  OzmScopedLock oLock(TheMutex(), __FILE__, __LINE__);
  if (g_pInstance) TheQueue().push_back({eKind, uName});
}

void SelectGLEWContext(int32_t iContext)
{
  OzmDisplayOGL_c::SetThreadGLEWContext(iContext < 0 ? nullptr : OzmDisplayOGL_c::GetGLEWContext(iContext));
}

void InstallHooks()
{
  OzmWinGL_DisplayHooks_s oHooks;
  oHooks.pfnInitializeOpenGL = &OzmDisplayOGL_c::InitializeOpenGL;
  oHooks.pfnInitializeContext = &OzmDisplayOGL_c::InitializeContext;
  oHooks.pfnSetOpenGLInitialized = &OzmDisplayOGL_c::SetOpenGLInitialized;
  oHooks.pfnIsOpenGLInitialized = &OzmDisplayOGL_c::IsOpenGLInitialized;
  oHooks.pfnSetDefaultGLState = &OzmDisplayOGL_c::SetDefaultGLState;
  oHooks.pfnReleaseAllContexts = &OzmDisplayOGL_c::ReleaseAllContexts;
  oHooks.pfnSelectGLEWContext = &SelectGLEWContext;
  OzmWinGL_SetDisplayHooks(oHooks);
}

const double c_adIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The host's X connection stays open for the process and is reused: closing it unloads Mesa's driver,
// whose own allocations then show as leaks.
Display *g_pHostConnection = nullptr;

void ReleaseHost()
{
  if (g_oHost.pX) {
    glXMakeContextCurrent(g_oHost.pX, None, None, nullptr);
    if (g_oHost.hContext) glXDestroyContext(g_oHost.pX, g_oHost.hContext);
    if (g_oHost.hPBuffer) glXDestroyPbuffer(g_oHost.pX, g_oHost.hPBuffer);
  }
  g_oHost = HostGLX_s();
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Construction and start-up.

OzmDisplayOGL_c::OzmDisplayOGL_c()
{
  InstallHooks();
  g_oDisplayThread = pthread_self();
  m_szError = OzmWinGL_CreateContexts();
  InstallTextureHooks();
}

OzmDisplayOGL_c::~OzmDisplayOGL_c()
{
  OzmWinGL_MakeCurrentOnWindow(OzmGLDC_s());
  OzmWinGL_PushCurrentContext();
  OzmWinGL_MakeCurrent(0);
  OzmWinGL_PopCurrentContext();
  {
    // Deletions asked for by other threads go with the contexts.
    OzmScopedLock oLock(TheMutex(), __FILE__, __LINE__);
    TheQueue().clear();
  }
  OzmWinGL_DestroyContexts();
  g_isOpenGLInitialized = 0;
  OzmTexture_InstallNoGPUHooks();
  if (g_pInstance == this) g_pInstance = nullptr;
}

OzmDisplayOGL_c *OzmDisplayOGL_c::GetInstance()
{
  return g_pInstance;
}

void OzmDisplayOGL_c::SetInstance(OzmDisplayOGL_c *pDisplay)
{
  g_pInstance = pDisplay;
}

bool OzmDisplayOGL_c::CreateOnPBuffer(std::string &rError)
{
  if (g_pInstance) return true;
  static std::once_flag s_oThreads;
  std::call_once(s_oThreads, [] { XInitThreads(); });
  if (!g_pHostConnection) g_pHostConnection = XOpenDisplay(nullptr);
  g_oHost.pX = g_pHostConnection;
  if (!g_oHost.pX) {
    rError = "no X display (DISPLAY is unset or the server does not answer)";
    return false;
  }
  if (!OzmPBufferOGL_CreateHostContext(g_oHost.pX, 64, g_oHost.hPBuffer, g_oHost.hContext) ||
      !glXMakeContextCurrent(g_oHost.pX, g_oHost.hPBuffer, g_oHost.hPBuffer, g_oHost.hContext)) {
    rError = "no GLX P-buffer context with RGBA8 and depth 16";
    ReleaseHost();
    return false;
  }
  auto pDisplay = std::make_unique<OzmDisplayOGL_c>();
  if (pDisplay->GetErrorText()) {
    rError = pDisplay->GetErrorText();
    pDisplay.reset();
    ReleaseHost();
    return false;
  }
  g_pInstance = pDisplay.release();
  g_isOwnInstance = true;
  // Without a window the host's GL work runs in engine context 0.
  const OzmGLDC_s oDC = OzmWinGL_GetEngineDC(0);
  glXMakeContextCurrent(oDC.pDisplay, oDC.hDrawable, oDC.hDrawable, OzmWinGL_GetEngineContext(0));
  return true;
}

void OzmDisplayOGL_c::Destroy()
{
  if (!g_pInstance || !g_isOwnInstance) return;
  OZM_ASSERT_MSG(IsGLThread(), OZMDISPLAYOGL_SRC, "The OpenGL display is destroyed on its own thread");
  delete g_pInstance;
  g_pInstance = nullptr;
  g_isOwnInstance = false;
  ReleaseHost();
}

GLXContext OzmDisplayOGL_c::GetHostContext()
{
  return g_oHost.hContext;
}

OzmGLDC_s OzmDisplayOGL_c::GetHostDC()
{
  return {g_oHost.pX, g_oHost.hPBuffer};
}

const char *OzmDisplayOGL_c::InitializeOpenGL()
{
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK)
    OzmDebug_CheckFailed(OZM_KIND_ERROR, OZMDISPLAYOGL_SRC, 1539, "",
                         "OpenGL Error: Failed to initialize OpenGL. Couldn't initialize glew\n");
  glGetError(); // GLEW's probes may leave an error behind
  OzmLog_c::Message(0, "OzmDisplayOGL", "GL_RENDERER: %s\n", (const char *)glGetString(GL_RENDERER));
  OzmLog_c::Message(0, "OzmDisplayOGL", "GL_VERSION: %s\n", (const char *)glGetString(GL_VERSION));
  if (!GLEW_VERSION_3_1)
    return "OpenGL Error: OpenGL 3.1 environment or greater not detected. This may be caused by disabling "
           "hardware acceleration for your video adapter, or by out-of-date hardware or drivers. Please "
           "confirm that hardware acceleration is enabled and up-to-date.\n";
  if (!glewIsSupported("GL_ARB_compatibility"))
    return "OpenGL Error: OpenGL extension 'GL_ARB_compatibility' required!\n";
  g_isYDerivativeFlipped = DetectYDerivativeFlipped();
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &g_nMaxTextureSize);
  if (glewIsSupported("GL_NVX_gpu_memory_info")) {
    GLint nKB = 0;
    glGetIntegerv(0x9048 /* GL_GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX */, &nKB);
    g_nGPUMemoryMB = nKB / 1024;
  } else {
    g_nGPUMemoryMB = OzmWinGL_ProbeGPUMemoryMB();
  }
  for (auto &p : g_apStates)
    p.reset();
  return nullptr;
}

int32_t OzmDisplayOGL_c::IsOpenGLInitialized()
{
  return g_isOpenGLInitialized;
}

void OzmDisplayOGL_c::SetOpenGLInitialized(int32_t isInitialized)
{
  g_isOpenGLInitialized = isInitialized;
  if (isInitialized) FlushDeferredDeletions();
}

int32_t OzmDisplayOGL_c::GetMaxTextureSize()
{
  if (g_nMaxTextureSize == 0) {
    OzmLog_c::Message(
        4, "OpenGL",
        "Max texture size is being queried before OpenGL has been initialized - defaulting to 4096\n");
    g_nMaxTextureSize = 4096;
  }
  return g_nMaxTextureSize;
}

int32_t OzmDisplayOGL_c::IsYDerivativeFlipped()
{
  return g_isYDerivativeFlipped;
}

int32_t OzmDisplayOGL_c::GetGPUMemoryMB()
{
  return g_nGPUMemoryMB;
}

int32_t OzmDisplayOGL_c::DetectYDerivativeFlipped()
{
  GLint nFramebuffer = 0, nTexture = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &nFramebuffer);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &nTexture);
  const GLboolean isBlend = glIsEnabled(GL_BLEND), isLogicOp = glIsEnabled(GL_COLOR_LOGIC_OP);
  const char *szVertex = "void main() { gl_Position = ftransform(); gl_TexCoord[0] = gl_Vertex; }";
  const char *szFragment = "void main() { gl_FragColor = dFdy(gl_TexCoord[0].y) < 0.0 ? vec4(1.0, 0.0, 0.0, "
                           "1.0) : vec4(0.0, 1.0, 0.0, 1.0); }";
  const uint32_t uProgram = OzmGLSL_BuildProgram(1, &szVertex, 1, &szFragment, nullptr);
  GLuint uTexture = 0, uFramebuffer = 0;
  glGenTextures(1, &uTexture);
  glBindTexture(GL_TEXTURE_2D, uTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &uFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, uFramebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, uTexture, 0);
  glDisable(GL_BLEND);
  glDisable(GL_COLOR_LOGIC_OP);
  GLint anViewport[4];
  glGetIntegerv(GL_VIEWPORT, anViewport);
  glViewport(0, 0, 1, 1);
  glUseProgramObjectARB(uProgram);
  glBegin(GL_QUADS);
  glVertex2f(-1, -1);
  glVertex2f(1, -1);
  glVertex2f(1, 1);
  glVertex2f(-1, 1);
  glEnd();
  glUseProgramObjectARB(0);
  uint8_t auPixel[4];
  memset(auPixel, 0x49, sizeof auPixel);
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, auPixel);
  glViewport(anViewport[0], anViewport[1], anViewport[2], anViewport[3]);
  glBindFramebuffer(GL_FRAMEBUFFER, nFramebuffer);
  glBindTexture(GL_TEXTURE_2D, nTexture);
  if (isBlend) glEnable(GL_BLEND);
  if (isLogicOp) glEnable(GL_COLOR_LOGIC_OP);
  glDeleteFramebuffers(1, &uFramebuffer);
  glDeleteTextures(1, &uTexture);
  if (uProgram) glDeleteObjectARB(uProgram);
  if (auPixel[0] == 255 && auPixel[1] == 0 && auPixel[2] == 0 && auPixel[3] == 255) return 1;
  if (auPixel[0] == 0 && auPixel[1] == 255 && auPixel[2] == 0 && auPixel[3] == 255) return 0;
  OzmLog_c::Message(4, "OzmDisplayOGL", "DetectYDerivativeFlipped failed, got %02X%02X%02X%02X", auPixel[0],
                    auPixel[1], auPixel[2], auPixel[3]);
  return 0;
}

void *OzmDisplayOGL_c::GetGLEWContext(int32_t iContext)
{
  return iContext >= 0 && iContext < c_nMaxContexts ? &g_acGLEWTables[iContext] : nullptr;
}

void OzmDisplayOGL_c::SetThreadGLEWContext(void *pTable)
{
  t_pGLEWTable = pTable;
}

void *OzmDisplayOGL_c::GetThreadGLEWContext()
{
  return t_pGLEWTable;
}

// ---------------------------------------------------------------------------------------------------
// Contexts and factories.

OzmDisplayOGL_c::OzmGPUContextFactoryBase_c *
OzmDisplayOGL_c::RegisterGPUContextFactory(std::unique_ptr<OzmGPUContextFactoryBase_c> pFactory)
{
  OzmGPUContextFactoryBase_c *p = pFactory.get();
  TheFactories().push_back(std::move(pFactory));
  for (int32_t i = 0; i < OzmWinGL_GetContextCount(); ++i) {
    OzmWinGL_PushCurrentContext();
    if (OzmWinGL_MakeCurrent(i)) p->CreateContextData(i);
    OzmWinGL_PopCurrentContext();
  }
  return p;
}

void OzmDisplayOGL_c::InitializeContext(int32_t iContext)
{
  OzmWinGL_PushCurrentContext();
  OzmWinGL_MakeCurrent(iContext);
  for (auto &p : TheFactories())
    p->CreateContextData(iContext);
  OzmWinGL_PopCurrentContext();
}

void OzmDisplayOGL_c::ReleaseAllContexts()
{
  for (int32_t i = 0; i < OzmWinGL_GetContextCount(); ++i) {
    OzmWinGL_PushCurrentContext();
    OzmWinGL_MakeCurrent(i);
    for (auto &p : TheFactories())
      p->DestroyContextData(i);
    if (g_apStates[i]) {
      DestroyContextState(*g_apStates[i]);
      g_apStates[i].reset();
    }
    OzmWinGL_PopCurrentContext();
  }
}

OzmDisplayOGL_c::ContextState_c *OzmDisplayOGL_c::GetContextState(int32_t iContext)
{
  if (iContext < 0 || iContext >= c_nMaxContexts) return nullptr;
  if (!g_apStates[iContext]) return CreateContextState(iContext);
  return g_apStates[iContext].get();
}

OzmDisplayOGL_c::ContextState_c *OzmDisplayOGL_c::CreateContextState(int32_t iContext)
{
  g_apStates[iContext] = std::make_unique<ContextState_c>();
  ContextState_c &r = *g_apStates[iContext];
  memcpy(r.adM1, c_adIdentity, sizeof r.adM1);
  memcpy(r.adM2, c_adIdentity, sizeof r.adM2);
  memcpy(r.adM3, c_adIdentity, sizeof r.adM3);
  memcpy(r.adComposed, c_adIdentity, sizeof r.adComposed);
  UpdateDerivedTransforms(r);
  r.nDerivedUpdates = 0;
  r.iContext = iContext;
  // GL objects only while OpenGL runs and a context is current (CPU users keep the shadow only).
  if (!g_pInstance && !OzmWinGL_GetContextCount()) return &r;
  if (!glXGetCurrentContext()) return &r;
  glGenBuffersARB(1, &r.uUniformBuffer);
  glBindBufferARB(GL_UNIFORM_BUFFER, r.uUniformBuffer);
  glBufferDataARB(GL_UNIFORM_BUFFER, sizeof r.oUniforms, &r.oUniforms, GL_STATIC_DRAW);
  glBindBufferARB(GL_UNIFORM_BUFFER, 0);
  CreateBuiltinPrograms(r);
  return &r;
}

void OzmDisplayOGL_c::DestroyContextState(ContextState_c &r)
{
  if (r.uUniformBuffer) {
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
    glDeleteBuffersARB(1, &r.uUniformBuffer);
    r.uUniformBuffer = 0;
  }
  DeleteRenderTargets(r);
  if (g_isOpenGLInitialized) DeleteBuiltinPrograms(r);
  if (r.uFramebuffer) {
    glDeleteFramebuffersEXT(1, &r.uFramebuffer);
    r.uFramebuffer = 0;
  }
}

namespace {

struct BuiltinFiles_s
{
  const char *szVertex;
  const char *szFragment;
  const char *aszSamplers[2];
  int32_t anUnits[2];
};

const BuiltinFiles_s c_aBuiltinFiles[] = {
    {"volumedepthpeel_vertex_shader.glsl",
     "volumedepthpeel_fragment_shader.glsl",
     {"myDepthPeelingZTexture"},
     {7}},
    {"white_vertex_shader.glsl", "white_fragment_shader.glsl", {}, {}},
    {"generic_vertex_shader.glsl",
     "DepthOverlayFragmentShader.glsl",
     {"SampleTexColor", "SampleTexDepth"},
     {0, 1}},
    {"generic_vertex_shader.glsl", "DepthOnlyOverlayFragmentShader.glsl", {"SampleTexDepth"}, {0}},
    {"generic_vertex_shader.glsl",
     "DepthOnlyCompareZOverlayFragmentShader.glsl",
     {"SampleTexDepth", "SampleTexDepth2"},
     {0, 7}},
    {"generic_vertex_shader.glsl", "OverlayFragmentShader.glsl", {"SampleTexColor"}, {0}},
    {"copy_vertex_shader.glsl", "OverlayInsideCircleFragmentShader.glsl", {"SampleTexColor"}, {0}},
    {"generic_vertex_shader.glsl", "copytex_fragment_shader.glsl", {"myTexture"}, {0}},
    {nullptr, nullptr, {}, {}}, // plain colour: literal sources below
    {"volumeprobeflatsurfacedepthpeel_vertex_shader.glsl",
     "volumeprobeflatsurfacedepthpeel_fragment_shader.glsl",
     {"depthTexture"},
     {7}},
    {"volumeprobesmoothsurfacedepthpeel_vertex_shader.glsl",
     "volumeprobesmoothsurfacedepthpeel_fragment_shader.glsl",
     {"depthTexture"},
     {7}},
};
static_assert(sizeof c_aBuiltinFiles / sizeof c_aBuiltinFiles[0] == OzmDisplayOGL_c::eBuiltinProgramCount);

} // namespace

void OzmDisplayOGL_c::CreateBuiltinPrograms(ContextState_c &r)
{
  if (r.isBuiltinPrograms) return;
  r.isBuiltinPrograms = true;
  glGenQueriesARB(c_nQueries, r.auQueries);
  for (int32_t i = 0; i < eBuiltinProgramCount; ++i) {
    const BuiltinFiles_s &rFiles = c_aBuiltinFiles[i];
    if (!rFiles.szVertex) continue;
    r.auPrograms[i] = OzmGLSL_BuildProgramFromFiles(rFiles.szVertex, rFiles.szFragment);
    if (!rFiles.aszSamplers[0]) continue;
    glUseProgramObjectARB(r.auPrograms[i]);
    for (int32_t k = 0; k < 2 && rFiles.aszSamplers[k]; ++k)
      glUniform1iARB(glGetUniformLocationARB(r.auPrograms[i], rFiles.aszSamplers[k]), rFiles.anUnits[k]);
  }
  glUseProgramObjectARB(0);
  glGenTextures(1, &r.uTexture2D);
  glEnable(GL_TEXTURE_2D);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, r.uTexture2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
  const char *szVertex = "void main()                                      \n"
                         "{                                                \n"
                         "  gl_FrontColor = gl_Color;                      \n"
                         "  gl_Position = gl_ProjectionMatrix * gl_Vertex; \n"
                         "}                                                \n";
  const char *szFragment = "void main ()               \n"
                           "{                          \n"
                           "  gl_FragColor = gl_Color; \n"
                           "}                          \n";
  r.auPrograms[ePlainColor] = OzmGLSL_BuildProgram(1, &szVertex, 1, &szFragment, nullptr);
}

void OzmDisplayOGL_c::DeleteBuiltinPrograms(ContextState_c &r)
{
  if (!r.isBuiltinPrograms) return;
  glDeleteQueriesARB(c_nQueries, r.auQueries);
  memset(r.auQueries, 0, sizeof r.auQueries);
  if (r.uTexture2D) glDeleteTextures(1, &r.uTexture2D);
  r.uTexture2D = 0;
  for (uint32_t &u : r.auPrograms) {
    if (u) glDeleteObjectARB(u);
    u = 0;
  }
  r.isBuiltinPrograms = false;
}

void OzmDisplayOGL_c::BindContextFramebuffer(ContextState_c &r)
{
  if (!r.uFramebuffer) glGenFramebuffersEXT(1, &r.uFramebuffer);
  glBindFramebufferEXT(GL_FRAMEBUFFER, r.uFramebuffer);
}

void OzmDisplayOGL_c::AttachDepthAndColor(ContextState_c &, uint32_t uDepth, uint32_t uColor0,
                                          uint32_t uColor1)
{
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, uDepth, 0);
  AttachColorTargets(uColor0, uColor1);
}

void OzmDisplayOGL_c::AttachDepthStencilAndColor(ContextState_c &, uint32_t uDepthStencil, uint32_t uColor0,
                                                 uint32_t uColor1)
{
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, uDepthStencil, 0);
  AttachColorTargets(uColor0, uColor1);
}

void OzmDisplayOGL_c::AttachColorTargets(uint32_t uColor0, uint32_t uColor1)
{
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, uColor0, 0);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, uColor1, 0);
  const GLenum aeBuffers[2] = {uColor0 ? (GLenum)GL_COLOR_ATTACHMENT0 : (GLenum)GL_NONE,
                               uColor1 ? (GLenum)GL_COLOR_ATTACHMENT1 : (GLenum)GL_NONE};
  glDrawBuffers(2, aeBuffers);
  glReadBuffer(aeBuffers[0]);
}

// ---------------------------------------------------------------------------------------------------
// Uniform block.

void OzmDisplayOGL_c::BindUniformBlock(ContextState_c &r)
{
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, r.uUniformBuffer);
}

namespace {

void Upload(OzmDisplayOGL_c::ContextState_c &r, size_t nOffset, size_t nSize)
{
  if (!r.uUniformBuffer) return;
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, r.uUniformBuffer);
  glBufferSubData(GL_UNIFORM_BUFFER, nOffset, nSize, (const uint8_t *)&r.oUniforms + nOffset);
}

} // namespace

void OzmDisplayOGL_c::UploadUniformBlock(ContextState_c &r)
{
  Upload(r, 0, sizeof r.oUniforms);
}

void OzmDisplayOGL_c::UploadUniformBlockHead(ContextState_c &r)
{
  Upload(r, 0, 1040);
}

void OzmDisplayOGL_c::UploadUniformBlockLights(ContextState_c &r)
{
  Upload(r, 1040, 192);
}

void OzmDisplayOGL_c::UploadClipPlanes(ContextState_c &r, int32_t nPlanes)
{
  if (nPlanes < 0 || nPlanes > 6) nPlanes = nPlanes < 0 ? 0 : 6;
  Upload(r, 1232, 16 * (size_t)nPlanes);
}

void OzmDisplayOGL_c::UpdateMatrixUniforms(ContextState_c &r)
{
  OzmGLUniformBlock_s &u = r.oUniforms;
  for (int i = 0; i < 16; ++i) {
    u.arP[i] = (float)r.adM1[i];
    u.arMV[i] = (float)r.adComposed[i];
    u.arMVP[i] = (float)r.adComposedM1[i];
    u.arMVI[i] = (float)r.adInverse[i];
  }
  for (int i = 0; i < 9; ++i)
    u.arN[i] = (float)r.adNormal[i];
  Upload(r, offsetof(OzmGLUniformBlock_s, arP), 292);
}

// ---------------------------------------------------------------------------------------------------
// Fixed-function utilities.

void OzmDisplayOGL_c::ApplyPixelTransferDefaults()
{
  const GLenum aeUnpack[] = {GL_UNPACK_SWAP_BYTES, GL_UNPACK_LSB_FIRST, GL_UNPACK_ROW_LENGTH,
                             GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SKIP_ROWS};
  const GLenum aePack[] = {GL_PACK_SWAP_BYTES, GL_PACK_LSB_FIRST, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_PIXELS,
                           GL_PACK_SKIP_ROWS};
  for (GLenum e : aeUnpack)
    glPixelStorei(e, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  for (GLenum e : aePack)
    glPixelStorei(e, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

void OzmDisplayOGL_c::SetDefaultGLState()
{
  glDisable(GL_POLYGON_STIPPLE);
  glPolygonMode(GL_FRONT, GL_FILL);
  glPolygonMode(GL_BACK, GL_FILL);
  ApplyPixelTransferDefaults();
  glDisable(GL_TEXTURE_1D);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_3D);
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
  glFrontFace(GL_CW);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glPointSize(1);
  glLineWidth(1);
  glDisable(GL_POINT_SMOOTH);
  glDisable(GL_LINE_SMOOTH);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glAlphaFunc(GL_GREATER, 0);
  glDepthRange(0, 1);
}

void OzmDisplayOGL_c::CaptureFixedFunctionLights(std::vector<OzmLightInfo_c> &rLights, float arAmbient[4])
{
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, arAmbient);
  GLint nMax = 0;
  glGetIntegerv(GL_MAX_LIGHTS, &nMax);
  for (GLint i = 0; i < nMax; ++i) {
    const GLenum eLight = GL_LIGHT0 + i;
    if (!glIsEnabled(eLight)) continue;
    OzmLightInfo_c o = {};
    glGetLightfv(eLight, GL_CONSTANT_ATTENUATION, &o.rConstantAttenuation);
    glGetLightfv(eLight, GL_LINEAR_ATTENUATION, &o.rLinearAttenuation);
    glGetLightfv(eLight, GL_QUADRATIC_ATTENUATION, &o.rQuadraticAttenuation);
    glGetLightfv(eLight, GL_SPOT_CUTOFF, &o.rSpotCutoff);
    glGetLightfv(eLight, GL_SPOT_EXPONENT, &o.rSpotExponent);
    glGetLightfv(eLight, GL_AMBIENT, o.arAmbient);
    glGetLightfv(eLight, GL_DIFFUSE, o.arDiffuse);
    glGetLightfv(eLight, GL_SPECULAR, o.arSpecular);
    float arPosition[4];
    glGetLightfv(eLight, GL_POSITION, arPosition);
    for (int k = 0; k < 4; ++k)
      o.adPosition[k] = arPosition[k];
    glGetLightfv(eLight, GL_SPOT_DIRECTION, o.arSpotDirection);
    rLights.push_back(o);
  }
}

// ---------------------------------------------------------------------------------------------------
// Deletions from any thread.

bool OzmDisplayOGL_c::IsGLThread()
{
  return g_pInstance && pthread_equal(pthread_self(), g_oDisplayThread) && glXGetCurrentContext();
}

void OzmDisplayOGL_c::DeleteTexture(uint32_t uTexture)
{
  Delete(PendingDeletion_s::eTexture, uTexture);
}

void OzmDisplayOGL_c::DeleteProgram(uint32_t uProgram)
{
  Delete(PendingDeletion_s::eProgram, uProgram);
}

void OzmDisplayOGL_c::DeleteFramebuffer(uint32_t uFramebuffer)
{
  Delete(PendingDeletion_s::eFramebuffer, uFramebuffer);
}

int32_t OzmDisplayOGL_c::ProcessPendingDeletions()
{
  if (!IsGLThread()) return 0;
  std::vector<PendingDeletion_s> lQueue;
  {
    OzmScopedLock oLock(TheMutex(), __FILE__, __LINE__);
    lQueue.swap(TheQueue());
  }
  for (const PendingDeletion_s &r : lQueue)
    DeleteNow(r);
  return (int32_t)lQueue.size();
}

int32_t OzmDisplayOGL_c::GetPendingDeletionCount()
{
  OzmScopedLock oLock(TheMutex(), __FILE__, __LINE__);
  return (int32_t)TheQueue().size();
}

// ---------------------------------------------------------------------------------------------------

OzmGLContextScope_c::OzmGLContextScope_c()
{
  m_isUsable = OzmDisplayOGL_c::IsOpenGLInitialized() != 0;
  if (m_isUsable && OzmObj_IsInMainThread() && OzmDisplayOGL_c::GetInstance()) {
    OzmWinGL_PushCurrentContext();
    m_isEntered = true;
    if (!OzmWinGL_MakeCurrent(0)) m_isUsable = false;
  }
}

OzmGLContextScope_c::~OzmGLContextScope_c()
{
  if (m_isEntered) OzmWinGL_PopCurrentContext();
}
