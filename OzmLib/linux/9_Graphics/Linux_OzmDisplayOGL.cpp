#include "linux/9_Graphics/Linux_OzmDisplayOGL.h"

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <GL/glxext.h>

#include <cstring>

#define OZMWINGL_SRC "win\\9_Graphics\\Win_OzmDisplayOGL"

namespace {

struct EngineContext_s
{
  OzmGLDC_s oDC;
  GLXContext hContext = nullptr;
};

constexpr int32_t c_nMaxContexts = 8;

OzmWinGL_DisplayHooks_s g_oHooks;
int32_t g_nContextCount = 0;
EngineContext_s g_aoContexts[c_nMaxContexts];
GLXContext g_hSharedContext = nullptr;
Display *g_pSharedDisplay = nullptr;
std::unique_ptr<OzmPBufferOGL_c> g_pDisplayPBuffer;
int32_t g_nScopeLevel = 0;
OzmGLDC_s g_oSavedDC;
GLXContext g_hSavedContext = nullptr;
void (*g_pfnSharedContextCallback)() = nullptr;

// The connection to release a context on when the caller had none.
Display *AnyDisplay()
{
  if (Display *p = glXGetCurrentDisplay()) return p;
  if (g_aoContexts[0].oDC.pDisplay) return g_aoContexts[0].oDC.pDisplay;
  return g_pSharedDisplay;
}

bool HasExtension(const char *szList, const char *szName)
{
  if (!szList) return false;
  const size_t n = strlen(szName);
  for (const char *p = strstr(szList, szName); p; p = strstr(p + 1, szName))
    if ((p == szList || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0)) return true;
  return false;
}

} // namespace

void OzmWinGL_SetDisplayHooks(const OzmWinGL_DisplayHooks_s &rHooks)
{
  g_oHooks = rHooks;
  OzmPBufferOGL_SetOpenGLInitializedQuery(rHooks.pfnIsOpenGLInitialized);
}

const char *OzmWinGL_CreateContexts()
{
  const char *szError = nullptr;
  if (g_nContextCount == 0) {
    if (!glXGetCurrentDisplay()) {
      szError = "Failed to initialize OpenGL, no Windows wglew support";
    } else {
      OzmWinGL_PushCurrentContext();
      g_hSharedContext = glXGetCurrentContext();
      g_pSharedDisplay = glXGetCurrentDisplay();
      OzmPBufferOGL_LoadEntryPoints();
      g_pDisplayPBuffer = std::make_unique<OzmPBufferOGL_c>(true);
      if (g_oHooks.pfnSelectGLEWContext) g_oHooks.pfnSelectGLEWContext(0);
      g_pDisplayPBuffer->MakeCurrent();
      szError = g_oHooks.pfnInitializeOpenGL ? g_oHooks.pfnInitializeOpenGL() : nullptr;
      g_aoContexts[0].oDC = g_pDisplayPBuffer->GetDC();
      g_aoContexts[0].hContext = g_pDisplayPBuffer->GetContext();
      g_nContextCount = 1;
      if (g_oHooks.pfnInitializeContext) g_oHooks.pfnInitializeContext(0);
      if (g_pfnSharedContextCallback) g_pfnSharedContextCallback();
      OzmWinGL_PopCurrentContext();
    }
  }
  if (g_oHooks.pfnSetOpenGLInitialized) g_oHooks.pfnSetOpenGLInitialized(szError == nullptr);
  return szError;
}

void OzmWinGL_DestroyContexts()
{
  if (g_oHooks.pfnReleaseAllContexts) g_oHooks.pfnReleaseAllContexts();
  if (g_pDisplayPBuffer) {
    g_pDisplayPBuffer->Release();
    g_pDisplayPBuffer.reset();
  }
  if (g_oHooks.pfnSelectGLEWContext) g_oHooks.pfnSelectGLEWContext(-1);
  for (EngineContext_s &r : g_aoContexts)
    r = EngineContext_s();
  g_nContextCount = 0;
}

void OzmWinGL_PushCurrentContext()
{
  if (g_nScopeLevel == 0) {
    g_oSavedDC.pDisplay = glXGetCurrentDisplay();
    g_oSavedDC.hDrawable = glXGetCurrentDrawable();
    g_hSavedContext = glXGetCurrentContext();
  }
  ++g_nScopeLevel;
}

bool OzmWinGL_MakeCurrent(int32_t iContext)
{
  if (g_nScopeLevel != 1) return true;
  if (iContext < 0 || iContext >= g_nContextCount) return false;
  const EngineContext_s &r = g_aoContexts[iContext];
  if (!glXMakeContextCurrent(r.oDC.pDisplay, r.oDC.hDrawable, r.oDC.hDrawable, r.hContext)) return false;
  if (iContext == 0 && g_oHooks.pfnSetDefaultGLState) g_oHooks.pfnSetDefaultGLState();
  return true;
}

void OzmWinGL_PopCurrentContext()
{
  if (g_nScopeLevel <= 0) return;
  if (--g_nScopeLevel > 0) return;
  if (g_hSavedContext) {
    glXMakeContextCurrent(g_oSavedDC.pDisplay, g_oSavedDC.hDrawable, g_oSavedDC.hDrawable, g_hSavedContext);
  } else if (Display *pX = AnyDisplay()) {
    glXMakeContextCurrent(pX, None, None, nullptr);
  }
  g_oSavedDC = OzmGLDC_s();
  g_hSavedContext = nullptr;
}

int32_t OzmWinGL_GetScopeLevel()
{
  return g_nScopeLevel;
}

bool OzmWinGL_MakeCurrentOnWindow(OzmGLDC_s oDC)
{
  if (!oDC.pDisplay) {
    if (Display *pX = AnyDisplay()) glXMakeContextCurrent(pX, None, None, nullptr);
    return false;
  }
  if (!glXMakeContextCurrent(oDC.pDisplay, oDC.hDrawable, oDC.hDrawable, g_hSharedContext)) {
    OzmLog_c::Message(5, "OzmOpenGL", "Unable to switch to opengl context");
    return false;
  }
  return true;
}

void OzmWinGL_AssertCurrentContext()
{
  if (!glXGetCurrentContext())
    OzmDebug_CheckFailed(OZM_KIND_ERROR, OZMWINGL_SRC, 373, "", "No opengl Context!");
}

int32_t OzmWinGL_GetContextCount()
{
  return g_nContextCount;
}

GLXContext OzmWinGL_GetEngineContext(int32_t iContext)
{
  return iContext >= 0 && iContext < g_nContextCount ? g_aoContexts[iContext].hContext : nullptr;
}

OzmGLDC_s OzmWinGL_GetEngineDC(int32_t iContext)
{
  return iContext >= 0 && iContext < g_nContextCount ? g_aoContexts[iContext].oDC : OzmGLDC_s();
}

GLXContext OzmWinGL_GetSharedContext()
{
  return g_hSharedContext;
}

void OzmWinGL_SetSharedContextCallback(void (*pfnCallback)())
{
  g_pfnSharedContextCallback = pfnCallback;
}

int32_t OzmWinGL_ProbeGPUMemoryMB()
{
  Display *pX = glXGetCurrentDisplay();
  const char *szExtensions = pX ? glXQueryExtensionsString(pX, DefaultScreen(pX)) : nullptr;
  if (HasExtension(szExtensions, "GLX_AMD_gpu_association")) {
    typedef unsigned int (*GetContextGPUID_t)(GLXContext);
    typedef int (*GetGPUInfo_t)(unsigned int, int, GLenum, unsigned int, void *);
    const auto pfnId = (GetContextGPUID_t)glXGetProcAddressARB((const GLubyte *)"glXGetContextGPUIDAMD");
    const auto pfnInfo = (GetGPUInfo_t)glXGetProcAddressARB((const GLubyte *)"glXGetGPUInfoAMD");
    if (pfnId && pfnInfo) {
      unsigned int uMB = 0;
      pfnInfo(pfnId(glXGetCurrentContext()), GLX_GPU_RAM_AMD, GL_UNSIGNED_INT, 4, &uMB);
      return (int32_t)uMB;
    }
  }
  if (HasExtension(szExtensions, "GLX_MESA_query_renderer")) {
    typedef Bool (*QueryRenderer_t)(int, unsigned int *);
    const auto pfnQuery =
        (QueryRenderer_t)glXGetProcAddressARB((const GLubyte *)"glXQueryCurrentRendererIntegerMESA");
    unsigned int uAccelerated = 0, uMB = 0;
    if (pfnQuery && pfnQuery(GLX_RENDERER_ACCELERATED_MESA, &uAccelerated) && uAccelerated &&
        pfnQuery(GLX_RENDERER_VIDEO_MEMORY_MESA, &uMB))
      return (int32_t)uMB;
  }
  OzmLog_c::Message(5, "OzmOpenGL", "Unsure about the DXGI adapter, bailing memory-probe");
  return 0;
}

OzmWinGL_ThreadContext_c::~OzmWinGL_ThreadContext_c() = default;

void OzmWinGL_ThreadContext_c::HandOver()
{
  auto pPBuffer = std::make_unique<OzmPBufferOGL_c>(false);
  std::unique_lock<std::mutex> oLock(m_oMutex);
  m_pOffered = std::move(pPBuffer);
  m_oTaken.wait(oLock, [this] { return !m_pOffered; });
}

bool OzmWinGL_ThreadContext_c::TakeOnThread()
{
  {
    std::lock_guard<std::mutex> oLock(m_oMutex);
    if (!m_pOffered) return false;
    m_pActive = std::move(m_pOffered);
  }
  m_oTaken.notify_all();
  m_pActive->MakeCurrent();
  if (g_oHooks.pfnSelectGLEWContext) g_oHooks.pfnSelectGLEWContext(0);
  if (g_oHooks.pfnSetDefaultGLState) g_oHooks.pfnSetDefaultGLState();
  return true;
}

void OzmWinGL_ThreadContext_c::ReleaseOnThread()
{
  if (m_pActive) {
    m_pActive->Release();
    m_pActive.reset();
  }
  if (g_oHooks.pfnSelectGLEWContext) g_oHooks.pfnSelectGLEWContext(-1);
}
