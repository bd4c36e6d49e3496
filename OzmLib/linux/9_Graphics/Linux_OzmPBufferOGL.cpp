#include "linux/9_Graphics/Linux_OzmPBufferOGL.h"

#include "2_Misc/OzmDebug.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

#define OZMPBUFFER_SRC "win\\9_Graphics\\Win_OzmPBufferOGL"

namespace {

int g_isPBufferSupported = 0;
int32_t g_nLargestSide = 1024;
int (*g_pfnIsOpenGLInitialized)() = nullptr;

typedef GLXContext (*CreateContextAttribs_t)(Display *, GLXFBConfig, GLXContext, Bool, const int *);

// RGBA8, depth 16, no stencil, single-buffered P-buffer configurations; the first whose X visual has 32
// bits or that has none (a 24-bit visual makes Mesa's flush raise an X BadMatch).
GLXFBConfig ChooseConfig(Display *pX)
{
  const int anAttributes[] = {GLX_DRAWABLE_TYPE,
                              GLX_PBUFFER_BIT,
                              GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_STENCIL_SIZE,
                              0,
                              GLX_ACCUM_RED_SIZE,
                              0,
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

bool HasGLXExtension(Display *pX, const char *szName)
{
  const char *sz = glXQueryExtensionsString(pX, DefaultScreen(pX));
  if (!sz) return false;
  const size_t n = strlen(szName);
  for (const char *p = strstr(sz, szName); p; p = strstr(p + 1, szName))
    if ((p == sz || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0)) return true;
  return false;
}

} // namespace

bool OzmPBufferOGL_CreateHostContext(Display *pX, int32_t nSide, GLXPbuffer &rPBuffer, GLXContext &rContext)
{
  rPBuffer = 0;
  rContext = nullptr;
  GLXFBConfig hConfig = ChooseConfig(pX);
  if (!hConfig) return false;
  const int anBuffer[] = {GLX_PBUFFER_WIDTH, nSide, GLX_PBUFFER_HEIGHT, nSide, None};
  rPBuffer = glXCreatePbuffer(pX, hConfig, anBuffer);
  if (!rPBuffer) return false;
  rContext = glXCreateNewContext(pX, hConfig, GLX_RGBA_TYPE, nullptr, True);
  if (rContext) return true;
  glXDestroyPbuffer(pX, rPBuffer);
  rPBuffer = 0;
  return false;
}

void OzmPBufferOGL_LoadEntryPoints()
{
  g_isPBufferSupported = 0;
  Display *pX = glXGetCurrentDisplay();
  int nMajor = 0, nMinor = 0;
  if (!pX || !glXQueryVersion(pX, &nMajor, &nMinor)) return;
  if (nMajor > 1 || (nMajor == 1 && nMinor >= 3)) g_isPBufferSupported = 1;
}

bool OzmPBufferOGL_IsSupported()
{
  return g_isPBufferSupported != 0;
}

void OzmPBufferOGL_SetOpenGLInitializedQuery(int (*pfnQuery)())
{
  g_pfnIsOpenGLInitialized = pfnQuery;
}

void OzmPBufferOGL_c::SetLargestSide(int32_t nSide)
{
  g_nLargestSide = nSide;
}

OzmPBufferOGL_c::OzmPBufferOGL_c(bool isLarge)
{
  Display *pX = glXGetCurrentDisplay();
  GLXContext hShare = glXGetCurrentContext();
  if (!g_isPBufferSupported || !pX || !hShare) return;
  GLXFBConfig hConfig = ChooseConfig(pX);
  if (!hConfig)
    OzmDebug_CheckFailed(OZM_KIND_ERROR, OZMPBUFFER_SRC, 130, "",
                         "P-buffer Error: Unable to find an acceptable pixel format");
  GLXPbuffer hPBuffer = 0;
  int nSide = isLarge ? g_nLargestSide : 64;
  for (; nSide >= 64; nSide /= 2) {
    const int anBuffer[] = {GLX_PBUFFER_WIDTH, nSide, GLX_PBUFFER_HEIGHT, nSide, None};
    hPBuffer = glXCreatePbuffer(pX, hConfig, anBuffer);
    if (!hPBuffer) continue;
    unsigned int uWidth = 0, uHeight = 0;
    glXQueryDrawable(pX, hPBuffer, GLX_WIDTH, &uWidth);
    glXQueryDrawable(pX, hPBuffer, GLX_HEIGHT, &uHeight);
    if ((int)uWidth == nSide && (int)uHeight == nSide) break;
    glXDestroyPbuffer(pX, hPBuffer);
    hPBuffer = 0;
  }
  if (!hPBuffer)
    OzmDebug_CheckFailed(OZM_KIND_ERROR, OZMPBUFFER_SRC, 194, "",
                         "P-buffer Error: Unable to create P-buffer");
  GLXContext hContext = nullptr;
  const auto pfnCreate =
      (CreateContextAttribs_t)glXGetProcAddressARB((const GLubyte *)"glXCreateContextAttribsARB");
  if (pfnCreate && HasGLXExtension(pX, "GLX_ARB_create_context")) {
    const int anContext[] = {None};
    hContext = pfnCreate(pX, hConfig, hShare, True, anContext);
  } else {
    hContext = glXCreateNewContext(pX, hConfig, GLX_RGBA_TYPE, hShare, True);
    if (!hContext)
      OzmDebug_CheckFailed(OZM_KIND_ERROR, OZMPBUFFER_SRC, 228, "",
                           "Couldn't share lists between opengl context");
  }
  if (!hContext) {
    glXDestroyPbuffer(pX, hPBuffer);
    OzmDebug_CheckFailed(OZM_KIND_ERROR, OZMPBUFFER_SRC, 194, "",
                         "P-buffer Error: Unable to create P-buffer");
  }
  m_nWidth = m_nHeight = nSide;
  m_hPBuffer = hPBuffer;
  m_oDC = {pX, hPBuffer};
  m_hContext = hContext;
  m_isValid = true;
}

bool OzmPBufferOGL_c::MakeCurrent()
{
  if (!m_isValid) {
    Display *pX = glXGetCurrentDisplay();
    if (pX) glXMakeContextCurrent(pX, None, None, nullptr);
    return false;
  }
  return glXMakeContextCurrent(m_oDC.pDisplay, m_oDC.hDrawable, m_oDC.hDrawable, m_hContext);
}

void OzmPBufferOGL_c::Release()
{
  if (!m_isValid || !g_pfnIsOpenGLInitialized || !g_pfnIsOpenGLInitialized()) return;
  if (glXGetCurrentContext() == m_hContext) glXMakeContextCurrent(m_oDC.pDisplay, None, None, nullptr);
  glXDestroyContext(m_oDC.pDisplay, m_hContext);
  glXDestroyPbuffer(m_oDC.pDisplay, m_hPBuffer);
  m_hContext = nullptr;
  m_hPBuffer = 0;
  m_oDC = OzmGLDC_s();
  m_isValid = false;
}
