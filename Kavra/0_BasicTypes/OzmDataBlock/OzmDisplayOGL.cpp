#include "0_BasicTypes/OzmDataBlock/OzmDisplayOGL.h"

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "2_OzmVFS/OzmMutex.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <mutex>
#include <vector>

#define OZMDISPLAYOGL_SRC "0_BasicTypes\\OzmDataBlock"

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

// The display's GLX objects. Made and released on the GL thread.
struct DisplayGLX_s
{
  Display *pX = nullptr;
  GLXPbuffer hPBuffer = 0;
  GLXContext hContext = nullptr;
};

DisplayGLX_s g_oGLX;
OzmDisplayOGL_c *g_pInstance = nullptr;
bool g_isInitialized = false;

// Guards the factory list, the deletion queue and the context states.
OzmMutex &TheMutex()
{
  static OzmMutex s_oMutex("OzmDisplayOGL_c::_cOzmMutex");
  return s_oMutex;
}
std::vector<std::unique_ptr<OzmDisplayOGL_c::OzmGPUContextFactoryBase_c>> &TheFactories()
{
  static std::vector<std::unique_ptr<OzmDisplayOGL_c::OzmGPUContextFactoryBase_c>> s_lFactories;
  return s_lFactories;
}
std::vector<PendingDeletion_s> &TheQueue()
{
  static std::vector<PendingDeletion_s> s_lQueue;
  return s_lQueue;
}
std::unique_ptr<OzmDisplayOGL_c::ContextState_s> g_apStates[OzmDisplayOGL_c::c_nMaxContexts];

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

// A P-buffer configuration: RGBA8, depth 16, no stencil, single-buffered, whose visual (if any) has 32
// bits. A 24-bit visual makes Mesa's flush raise an X BadMatch.
GLXFBConfig ChooseConfig(Display *pX)
{
  const int anAttributes[] = {GLX_DRAWABLE_TYPE,
                              GLX_PBUFFER_BIT,
                              GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_RED_SIZE,
                              8,
                              GLX_GREEN_SIZE,
                              8,
                              GLX_BLUE_SIZE,
                              8,
                              GLX_ALPHA_SIZE,
                              8,
                              GLX_DEPTH_SIZE,
                              16,
                              GLX_STENCIL_SIZE,
                              0,
                              GLX_DOUBLEBUFFER,
                              False,
                              None};
  int nCount = 0;
  GLXFBConfig *pConfigs = glXChooseFBConfig(pX, DefaultScreen(pX), anAttributes, &nCount);
  GLXFBConfig hChosen = nullptr;
  for (int i = 0; i < nCount && !hChosen; ++i) {
    XVisualInfo *pVisual = glXGetVisualFromFBConfig(pX, pConfigs[i]);
    if (!pVisual || pVisual->depth == 32) hChosen = pConfigs[i];
    if (pVisual) XFree(pVisual);
  }
  if (pConfigs) XFree(pConfigs);
  return hChosen;
}

void ReleaseGLX()
{
  if (g_oGLX.pX) {
    glXMakeContextCurrent(g_oGLX.pX, None, None, nullptr);
    if (g_oGLX.hContext) glXDestroyContext(g_oGLX.pX, g_oGLX.hContext);
    if (g_oGLX.hPBuffer) glXDestroyPbuffer(g_oGLX.pX, g_oGLX.hPBuffer);
    XCloseDisplay(g_oGLX.pX);
  }
  g_oGLX = DisplayGLX_s();
}

} // namespace

OzmDisplayOGL_c *OzmDisplayOGL_c::GetInstance()
{
  return g_pInstance;
}

bool OzmDisplayOGL_c::IsOpenGLInitialized()
{
  return g_pInstance && g_isInitialized;
}

bool OzmDisplayOGL_c::CreateOnPBuffer(std::string &rError)
{
  if (g_pInstance) return true;
  static std::once_flag s_oThreads;
  std::call_once(s_oThreads, [] { XInitThreads(); });
  g_oGLX.pX = XOpenDisplay(nullptr);
  if (!g_oGLX.pX) {
    rError = "no X display (DISPLAY is unset or the server does not answer)";
    return false;
  }
  GLXFBConfig hConfig = ChooseConfig(g_oGLX.pX);
  if (!hConfig) {
    rError = "no P-buffer configuration with RGBA8 and depth 16";
    ReleaseGLX();
    return false;
  }
  // The largest P-buffer granted, halving from 1024 down to 64.
  for (int nSize = 1024; nSize >= 64 && !g_oGLX.hPBuffer; nSize /= 2) {
    const int anBuffer[] = {GLX_PBUFFER_WIDTH, nSize, GLX_PBUFFER_HEIGHT, nSize, None};
    g_oGLX.hPBuffer = glXCreatePbuffer(g_oGLX.pX, hConfig, anBuffer);
  }
  typedef GLXContext (*CreateContextAttribs_t)(Display *, GLXFBConfig, GLXContext, Bool, const int *);
  const auto pfnCreate =
      (CreateContextAttribs_t)glXGetProcAddressARB((const GLubyte *)"glXCreateContextAttribsARB");
  if (g_oGLX.hPBuffer) {
    const int anContext[] = {None};
    g_oGLX.hContext =
        pfnCreate ? pfnCreate(g_oGLX.pX, hConfig, glXGetCurrentContext(), True, anContext)
                  : glXCreateNewContext(g_oGLX.pX, hConfig, GLX_RGBA_TYPE, glXGetCurrentContext(), True);
  }
  if (!g_oGLX.hContext ||
      !glXMakeContextCurrent(g_oGLX.pX, g_oGLX.hPBuffer, g_oGLX.hPBuffer, g_oGLX.hContext)) {
    rError = "no GLX P-buffer context";
    ReleaseGLX();
    return false;
  }
  glewExperimental = GL_TRUE;
  const GLenum eGlew = glewInit();
  if (eGlew != GLEW_OK) {
    rError = std::string("GLEW failed: ") + (const char *)glewGetErrorString(eGlew);
    ReleaseGLX();
    return false;
  }
  glGetError(); // GLEW's probes may leave an error behind
  OzmLog_c::Message(2, "OzmLib", "OpenGL display: %s, %s\n", (const char *)glGetString(GL_RENDERER),
                    (const char *)glGetString(GL_VERSION));
  static OzmDisplayOGL_c s_oDisplay;
  g_pInstance = &s_oDisplay;
  g_isInitialized = true;
  std::vector<OzmGPUContextFactoryBase_c *> lFactories;
  {
    OzmScopedLock oLock(TheMutex(), __FILE__, __LINE__);
    for (auto &p : TheFactories())
      lFactories.push_back(p.get());
  }
  for (OzmGPUContextFactoryBase_c *p : lFactories)
    p->CreateContextData(0);
  return true;
}

void OzmDisplayOGL_c::Destroy()
{
  if (!g_pInstance) return;
  OZM_ASSERT_MSG(IsGLThread(), OZMDISPLAYOGL_SRC, "The OpenGL display is destroyed on its own thread");
  std::vector<OzmGPUContextFactoryBase_c *> lFactories;
  {
    OzmScopedLock oLock(TheMutex(), __FILE__, __LINE__);
    for (auto &p : TheFactories())
      lFactories.push_back(p.get());
  }
  for (auto it = lFactories.rbegin(); it != lFactories.rend(); ++it)
    (*it)->DestroyContextData(0);
  ProcessPendingDeletions();
  {
    OzmScopedLock oLock(TheMutex(), __FILE__, __LINE__);
    g_isInitialized = false;
    g_pInstance = nullptr;
    TheQueue().clear();
  }
  ReleaseGLX();
}

OzmDisplayOGL_c::OzmGPUContextFactoryBase_c *
OzmDisplayOGL_c::RegisterGPUContextFactory(std::unique_ptr<OzmGPUContextFactoryBase_c> pFactory)
{
  OzmGPUContextFactoryBase_c *p = pFactory.get();
  {
    OzmScopedLock oLock(TheMutex(), __FILE__, __LINE__);
    TheFactories().push_back(std::move(pFactory));
  }
  if (IsOpenGLInitialized() && IsGLThread()) p->CreateContextData(0);
  return p;
}

bool OzmDisplayOGL_c::IsGLThread()
{
  return g_oGLX.hContext && glXGetCurrentContext() == g_oGLX.hContext;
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

OzmDisplayOGL_c::ContextState_s *OzmDisplayOGL_c::GetContextState(int32_t iContext)
{
  if (iContext < 0 || iContext >= c_nMaxContexts) return nullptr;
  OzmScopedLock oLock(TheMutex(), __FILE__, __LINE__);
  if (!g_apStates[iContext]) g_apStates[iContext] = std::make_unique<ContextState_s>();
  return g_apStates[iContext].get();
}
