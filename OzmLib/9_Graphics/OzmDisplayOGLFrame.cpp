// The display's GL work on textures and frames: the render-target pool of each context state, the GL
// textures of OzmTexture_c and the frame and pixel operations of the display interface.

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmMem.h"
#include "9_Graphics/OzmDisplayOGL.h"
#include "9_Graphics/OzmTexture.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <GL/glx.h>

#include <cmath>
#include <cstring>

#define OZMDISPLAYOGL_SRC "9_Graphics\\OzmDisplayOGL"

namespace {

uint32_t g_auDeferred[OzmDisplayOGL_c::c_nMaxDeferredDeletions];
int32_t g_nDeferred = 0;

void UploadHook(OzmTexture_c *pTexture, const void *pTexels)
{
  if (OzmDisplayOGL_c *p = OzmDisplayOGL_c::GetInstance()) p->CreateTexture(pTexture, pTexels);
}

void ReleaseHook(OzmTexture_c *pTexture)
{
  if (OzmDisplayOGL_c *p = OzmDisplayOGL_c::GetInstance()) {
    p->ReleaseTexture(pTexture);
    return;
  }
  // No display: the name (if any) is deferred to the next turn-on.
  if (uint32_t *puName = pTexture->GetGPUTexture()) {
    if (*puName && g_nDeferred < OzmDisplayOGL_c::c_nMaxDeferredDeletions)
      g_auDeferred[g_nDeferred++] = *puName;
    delete puName;
    pTexture->SetGPUTexture(nullptr);
  }
}

struct TargetFormat_s
{
  GLenum eInternal, eFormat, eType;
};

const TargetFormat_s c_aTargetFormats[] = {
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
    {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE},
    {GL_RGBA16, GL_BGRA, GL_UNSIGNED_SHORT},
    {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_INT},
    {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_INT},
    {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_INT},
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE},
    {GL_R16, GL_RED, GL_UNSIGNED_SHORT},
    {GL_RG16, GL_RG, GL_UNSIGNED_SHORT},
    {GL_R16F, GL_RED, GL_HALF_FLOAT},
    {GL_R32F, GL_RED, GL_FLOAT},
    {GL_RGBA32F, GL_RGBA, GL_FLOAT},
    {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
    {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
    {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT},
    {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV},
};

void DeleteTarget(OzmRenderTarget_s *p)
{
  if (p->uTexture && OzmDisplayOGL_c::IsOpenGLInitialized()) glDeleteTextures(1, &p->uTexture);
  delete p;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Render-target pool.

OzmRenderTarget_s *OzmDisplayOGL_c::AcquireRenderTarget(ContextState_c &r, const int32_t anSize[2],
                                                        uint32_t eInternalFormat, const int32_t *pnExactSize,
                                                        int32_t nLevels)
{
  OzmRenderTarget_s *pBest = nullptr;
  int64_t nBestScore = 100000000;
  for (int32_t i = 0; i < r.nRenderTargets; ++i) {
    OzmRenderTarget_s *p = r.apRenderTargets[i];
    if (p->isInUse || p->nWidth < anSize[0] || p->nHeight < anSize[1] ||
        p->eInternalFormat != eInternalFormat || p->nLevels != nLevels)
      continue;
    if (pnExactSize && (p->nWidth != pnExactSize[0] || p->nHeight != pnExactSize[1])) continue;
    const int64_t nScore = (int64_t)(p->nWidth - anSize[0]) * (p->nHeight - anSize[1]);
    if (nScore < nBestScore) {
      nBestScore = nScore;
      pBest = p;
    }
  }
  if (pBest) {
    pBest->isInUse = true;
    return pBest;
  }
  // The pool holds at most 2048 records: make room from the unused ones, else refuse.
  if (r.nRenderTargets >= c_nMaxRenderTargets) PurgeRenderTargets(r);
  if (r.nRenderTargets >= c_nMaxRenderTargets) {
    OzmLog_c::Message(5, "OzmOpenGL", "Render-target pool is full (%d targets in use)\n", r.nRenderTargets);
    return nullptr;
  }
  OzmRenderTarget_s *p = new OzmRenderTarget_s;
  p->uContext = (uint32_t)r.iContext;
  p->nWidth = pnExactSize ? pnExactSize[0] : anSize[0];
  p->nHeight = pnExactSize ? pnExactSize[1] : anSize[1];
  p->eInternalFormat = eInternalFormat;
  p->nLevels = nLevels;
  p->isInUse = true;
  r.apRenderTargets[r.nRenderTargets++] = p;
  return p;
}

void OzmDisplayOGL_c::ReleaseRenderTarget(ContextState_c &, OzmRenderTarget_s *p)
{
  if (p) p->isInUse = false;
}

void OzmDisplayOGL_c::PurgeRenderTargets(ContextState_c &r)
{
  for (int32_t i = 0; i < r.nRenderTargets;) {
    if (r.apRenderTargets[i]->isInUse) {
      ++i;
      continue;
    }
    DeleteTarget(r.apRenderTargets[i]);
    r.apRenderTargets[i] = r.apRenderTargets[--r.nRenderTargets];
    r.apRenderTargets[r.nRenderTargets] = nullptr;
  }
}

void OzmDisplayOGL_c::DeleteRenderTargets(ContextState_c &r)
{
  for (int32_t i = 0; i < r.nRenderTargets; ++i) {
    DeleteTarget(r.apRenderTargets[i]);
    r.apRenderTargets[i] = nullptr;
  }
  r.nRenderTargets = 0;
}

uint32_t OzmDisplayOGL_c::GetRenderTargetTexture(OzmRenderTarget_s *p)
{
  if (p->uTexture) return p->uTexture;
  const TargetFormat_s *pFormat = nullptr;
  for (const TargetFormat_s &rFormat : c_aTargetFormats)
    if (rFormat.eInternal == p->eInternalFormat) pFormat = &rFormat;
  if (!pFormat)
    OzmDebug_CheckFailed(OZM_KIND_ERROR, OZMDISPLAYOGL_SRC, 1824, "", "Unsupported texture format");
  glGenTextures(1, &p->uTexture);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, p->uTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, p->nLevels - 1);
  for (int32_t i = 0; i < p->nLevels; ++i)
    glTexImage2D(GL_TEXTURE_2D, i, pFormat->eInternal, p->nWidth >> i, p->nHeight >> i, 0, pFormat->eFormat,
                 pFormat->eType, nullptr);
  return p->uTexture;
}

// ---------------------------------------------------------------------------------------------------
// Textures of OzmTexture_c.

void OzmDisplayOGL_c::InstallTextureHooks()
{
  OzmTexture_SetGPUHooks(&UploadHook, &ReleaseHook, &OzmDisplayOGL_c::ReadBackTexture);
}

int32_t OzmDisplayOGL_c::GetDeferredDeletionCount()
{
  return g_nDeferred;
}

void OzmDisplayOGL_c::FlushDeferredDeletions()
{
  if (g_nDeferred > 0) glDeleteTextures(g_nDeferred, g_auDeferred);
  g_nDeferred = 0;
}

void OzmDisplayOGL_c::CreateTexture(OzmTexture_c *pTexture, const void *pPixels)
{
  if (!IsOpenGLInitialized()) return;
  uint32_t *puName = new uint32_t(0);
  pTexture->SetGPUTexture(puName);
  glGenTextures(1, puName);
  OzmWinGL_AssertCurrentContext();
  GLint nActive = 0, nBound1D = -1, nBound2D = -1;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &nActive);
  glActiveTexture(GL_TEXTURE0);
  const int32_t eKind = pTexture->GetFormat();
  const int32_t eSize = pTexture->GetElementType();
  const bool isLinear = pTexture->GetFilter() != 0, isRepeat = pTexture->GetWrap() != 0;
  const bool isMipmap = pTexture->GetMipmaps() > 1;
  static const GLenum c_aeRGBA[3] = {GL_SRGB8_ALPHA8, GL_RGBA16, GL_RGBA32F};
  static const GLenum c_aeAlpha[3] = {GL_ALPHA8, GL_ALPHA16, GL_ALPHA32F_ARB};
  static const GLenum c_aeTypes[3] = {GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT, GL_FLOAT};
  const GLsizei nWidth = pTexture->GetAllocatedWidth(), nHeight = pTexture->GetAllocatedHeight();
  if (eKind == eOzmTextureFormat1D) {
    if (eSize < 0 || eSize > 2)
      OzmDebug_CheckFailed(OZM_KIND_ERROR, OZMDISPLAYOGL_SRC, 309, "", "Texture size not implemented");
    pTexture->SetGPUTarget(GL_TEXTURE_1D);
    glGetIntegerv(GL_TEXTURE_BINDING_1D, &nBound1D);
    glBindTexture(GL_TEXTURE_1D, *puName);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, isRepeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    ApplyPixelTransferDefaults();
    glTexImage1D(GL_TEXTURE_1D, 0, c_aeRGBA[eSize], nWidth, 0, GL_BGRA, c_aeTypes[eSize], pPixels);
  } else if (eKind == eOzmTextureFormat2D || eKind == eOzmTextureFormat2DAlpha) {
    const bool isAlpha = eKind == eOzmTextureFormat2DAlpha;
    if (eSize < 0 || eSize > 2)
      OzmDebug_CheckFailed(OZM_KIND_ERROR, OZMDISPLAYOGL_SRC, isAlpha ? 333 : 309, "",
                           "Texture size not implemented");
    pTexture->SetGPUTarget(GL_TEXTURE_2D);
    if (!isAlpha) {
      glDisable(GL_TEXTURE_3D);
      glEnable(GL_TEXTURE_2D);
    }
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &nBound2D);
    glBindTexture(GL_TEXTURE_2D, *puName);
    ApplyPixelTransferDefaults();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum eInternal = isAlpha ? c_aeAlpha[eSize] : c_aeRGBA[eSize];
    const GLenum eFormat = isAlpha ? GL_ALPHA : GL_BGRA;
    if (isMipmap) {
      gluBuild2DMipmaps(GL_TEXTURE_2D, eInternal, nWidth, nHeight, eFormat, c_aeTypes[eSize], pPixels);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                      isLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, eInternal, nWidth, nHeight, 0, eFormat, c_aeTypes[eSize], pPixels);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, isLinear ? GL_LINEAR : GL_NEAREST);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, isLinear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, isRepeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, isRepeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  }
  if (nBound1D >= 0)
    glBindTexture(GL_TEXTURE_1D, nBound1D);
  else if (nBound2D >= 0)
    glBindTexture(GL_TEXTURE_2D, nBound2D);
  glActiveTexture(nActive);
}

void OzmDisplayOGL_c::ReleaseTexture(OzmTexture_c *pTexture)
{
  OzmGLContextScope_c oScope;
  uint32_t *puName = pTexture->GetGPUTexture();
  if (!puName) return;
  if (*puName) {
    if (IsOpenGLInitialized())
      glDeleteTextures(1, puName);
    else if (g_nDeferred < c_nMaxDeferredDeletions)
      g_auDeferred[g_nDeferred++] = *puName;
  }
  delete puName;
  pTexture->SetGPUTexture(nullptr);
}

void *OzmDisplayOGL_c::ReadBackTexture(OzmTexture_c *pTexture)
{
  uint32_t *puName = pTexture->GetGPUTexture();
  if (!puName || !*puName) return nullptr;
  OzmWinGL_AssertCurrentContext();
  glActiveTexture(GL_TEXTURE0);
  ApplyPixelTransferDefaults();
  const int32_t eKind = pTexture->GetFormat(), eSize = pTexture->GetElementType();
  const GLenum eTarget =
      eKind == eOzmTextureFormat1D || eKind == eOzmTextureFormat1DAlpha ? GL_TEXTURE_1D : GL_TEXTURE_2D;
  glEnable(eTarget);
  glBindTexture(eTarget, *puName);
  GLenum eFormat = GL_BGRA;
  int32_t nComponents = 4;
  if (eKind == eOzmTextureFormat1DAlpha || eKind == eOzmTextureFormat2DAlpha) {
    // One-channel textures are made as alpha images: read as luminance they would answer zeros.
    eFormat = GL_ALPHA;
    nComponents = 1;
  } else if (eKind != eOzmTextureFormat1D && eKind != eOzmTextureFormat2D) {
    OzmDebug_CheckFailed(OZM_KIND_ERROR, OZMDISPLAYOGL_SRC, 1241, "", "Texture format not implemented");
  }
  static const GLenum c_aeTypes[3] = {GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT, GL_FLOAT};
  static const int32_t c_anBytes[3] = {1, 2, 4};
  if (eSize < 0 || eSize > 2)
    OzmDebug_CheckFailed(OZM_KIND_ERROR, OZMDISPLAYOGL_SRC, 1261, "", "Texture size not implemented");
  OzmWinGL_AssertCurrentContext();
  // The GL size of the bound level 0; implausible answers fall back to the size the texture stores.
  GLint anGL[3] = {0, 0, 1};
  glGetTexLevelParameteriv(eTarget, 0, GL_TEXTURE_WIDTH, &anGL[0]);
  glGetTexLevelParameteriv(eTarget, 0, GL_TEXTURE_HEIGHT, &anGL[1]);
  if (eTarget == GL_TEXTURE_1D) anGL[1] = 1;
  for (int i = 0; i < 3; ++i)
    if (anGL[i] <= 0 || anGL[i] > 512) {
      anGL[0] = pTexture->GetAllocatedWidth();
      anGL[1] = pTexture->GetAllocatedHeight();
      anGL[2] = pTexture->GetAllocatedDepth();
      break;
    }
  const int32_t nW = pTexture->GetWidth(), nH = pTexture->GetHeight(), nD = pTexture->GetDepth();
  // A GL image larger than the logical size would overrun the buffer: no answer.
  if (anGL[0] > nW || anGL[1] > nH || anGL[2] > nD) {
    glDisable(eTarget);
    return nullptr;
  }
  const size_t nTexel = (size_t)nComponents * c_anBytes[eSize];
  const size_t nBytes = nTexel * nW * nH * nD;
  void *pPixels = OzmMem_MallocFn(nBytes);
  glPixelStorei(GL_PACK_ALIGNMENT, 1); // tight rows: the buffer has no padding
  glGetTexImage(eTarget, 0, eFormat, c_aeTypes[eSize], pPixels);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glDisable(eTarget);
  if (anGL[0] == nW && anGL[1] == nH && anGL[2] == nD) return pPixels;
  void *pLogical = OzmMem_MallocFn(nBytes);
  memset(pLogical, 0, nBytes);
  for (int32_t z = 0; z < anGL[2]; ++z)
    for (int32_t y = 0; y < anGL[1]; ++y)
      memcpy((uint8_t *)pLogical + ((size_t)z * nW * nH + (size_t)y * nW) * nTexel,
             (const uint8_t *)pPixels + ((size_t)z * anGL[0] * anGL[1] + (size_t)y * anGL[0]) * nTexel,
             nTexel * anGL[0]);
  OzmMem_FreeFn(pPixels);
  return pLogical;
}

// ---------------------------------------------------------------------------------------------------
// Frame and pixel operations.

void OzmDisplayOGL_c::AddImageRegion(const int32_t anRect[4], const void *pPixels)
{
  if (m_nRegions >= c_nMaxImageRegions) return;
  m_aoRegions[m_nRegions++] = {pPixels != nullptr, anRect[0], anRect[1], anRect[2], anRect[3], pPixels};
}

void OzmDisplayOGL_c::SetDefault3DState()
{
  glDisable(GL_LIGHTING);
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
}

bool OzmDisplayOGL_c::BeginFrame(const int32_t anRect[4], OzmGLDC_s oDC)
{
  if (!OzmWinGL_MakeCurrentOnWindow(oDC)) return false;
  memcpy(m_anFrame, anRect, sizeof m_anFrame);
  for (int nPass = 0; nPass < 2; ++nPass) {
    ApplyPixelTransferDefaults();
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_FRONT);
    SetDefault3DState();
    m_isPixelMode = 0;
    if (nPass == 0 && m_isPreserveRegions) {
      CopyImageRegions(true);
      m_isPreserveRegions = 0;
    }
  }
  glDisable(GL_ALPHA_TEST);
  return true;
}

bool OzmDisplayOGL_c::ReleaseContext()
{
  return OzmWinGL_MakeCurrentOnWindow(OzmGLDC_s());
}

void OzmDisplayOGL_c::EndFrame(void (*pfnCallback)(), bool isSwap, OzmGLDC_s oDC)
{
  if (!isSwap) DrawImageRegions(false);
  DrawImageRegions(true);
  if (isSwap) {
    SwapBuffers(oDC);
    m_isPreserveRegions = 1;
  } else {
    m_isPreserveRegions = 0;
    m_nRegions = 0;
    if (pfnCallback) pfnCallback();
    CopyImageRegions(false);
  }
}

void OzmDisplayOGL_c::SwapBuffers(OzmGLDC_s oDC)
{
  m_isPixelMode = 0;
  if (oDC.pDisplay) glXSwapBuffers(oDC.pDisplay, oDC.hDrawable);
}

void OzmDisplayOGL_c::BeginPixelMode(const int32_t anRect[4])
{
  if (m_isPixelMode) return;
  m_isPixelMode = 1;
  SetDefault3DState();
  glDrawBuffer(GL_BACK);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_1D);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_3D);
  glDisable(GL_TEXTURE_CUBE_MAP);
  const int32_t nW = anRect[2] - anRect[0] > 0 ? anRect[2] - anRect[0] : 0;
  const int32_t nH = anRect[3] - anRect[1] > 0 ? anRect[3] - anRect[1] : 0;
  ApplyPixelTransferDefaults();
  glPixelStorei(GL_UNPACK_ROW_LENGTH, nW);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glViewport(anRect[0] - 1, -1, nW + 2, nH + 2);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(anRect[0] - 1, anRect[2] + 1, nH + 1, -1);
  glMatrixMode(GL_MODELVIEW);
  glScissor(anRect[0] - 1, -1, nW + 2, nH + 2);
  glEnable(GL_SCISSOR_TEST);
}

void OzmDisplayOGL_c::DrawImage(int32_t nX0, int32_t nY0, int32_t nX1, int32_t nY1, const void *pPixels,
                                const float arColor[3], int32_t eBlendMode)
{
  BeginPixelMode(m_anFrame);
  glRasterPos3d(nX0, nY1, 0);
  glColor4f(1, 1, 1, 1);
  switch (eBlendMode) {
  case 0:
    glEnable(GL_BLEND);
    glBlendColorEXT(arColor[0], arColor[1], arColor[2], 0);
    glBlendFunc(GL_CONSTANT_COLOR, GL_ONE_MINUS_SRC_COLOR);
    break;
  case 1:
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    break;
  case 2:
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    break;
  default:
    OzmDebug_CheckFailed(OZM_KIND_ERROR, OZMDISPLAYOGL_SRC, 1173, "", "Blendmode not implemented");
  }
  const int32_t nFrameWidth = m_anFrame[2] - m_anFrame[0];
  const size_t nRow = (size_t)(m_anFrame[3] - nY1);
  glDrawPixels(nX1 - nX0, nY1 - nY0, GL_BGRA, GL_UNSIGNED_BYTE,
               (const uint32_t *)pPixels + nRow * nFrameWidth + nX0);
}

namespace {

void SetFrameViewport(const int32_t anFrame[4])
{
  const int32_t nW = anFrame[2] - anFrame[0], nH = anFrame[3] - anFrame[1];
  glViewport(anFrame[0], anFrame[1], nW, nH);
  glScissor(anFrame[0], anFrame[1], nW, nH);
  glEnable(GL_SCISSOR_TEST);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

} // namespace

void OzmDisplayOGL_c::DrawImageRegions(bool isIntoBack)
{
  glActiveTexture(GL_TEXTURE0);
  m_isPixelMode = 0;
  SetDefault3DState();
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_1D);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_3D);
  glDisable(GL_TEXTURE_CUBE_MAP);
  glDrawBuffer(isIntoBack ? GL_BACK : GL_FRONT);
  const int32_t nW = m_anFrame[2] - m_anFrame[0], nH = m_anFrame[3] - m_anFrame[1];
  ApplyPixelTransferDefaults();
  glPixelStorei(GL_UNPACK_ROW_LENGTH, nW);
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
  glDepthMask(GL_FALSE);
  SetFrameViewport(m_anFrame);
  for (int32_t i = 0; i < m_nRegions; ++i) {
    const ImageRegion_s &r = m_aoRegions[i];
    if (!r.isEnabled || nW <= 0 || nH <= 0) continue;
    glRasterPos3f(((float)r.nX0 / nW - 0.5f) * 2, ((float)(m_anFrame[3] - r.nY1) / nH - 0.5f) * 2, 1);
    const size_t nRow = (size_t)(m_anFrame[3] - r.nY1);
    glDrawPixels(r.nX1 - r.nX0, r.nY1 - r.nY0, GL_BGRA, GL_UNSIGNED_BYTE,
                 (const uint32_t *)r.pPixels + nRow * nW + r.nX0);
  }
  if (!isIntoBack) glDrawBuffer(GL_BACK);
  glRasterPos4d(0, 0, 0, 1);
}

void OzmDisplayOGL_c::CopyImageRegions(bool isToBack)
{
  glActiveTexture(GL_TEXTURE0);
  m_isPixelMode = 0;
  glDrawBuffer(isToBack ? GL_BACK : GL_FRONT);
  glReadBuffer(isToBack ? GL_FRONT : GL_BACK);
  if (isToBack) {
    m_aoRegions[0] = {1, m_anFrame[0], m_anFrame[1], m_anFrame[2], m_anFrame[3], nullptr};
    m_nRegions = 1;
  }
  const int32_t nW = m_anFrame[2] - m_anFrame[0], nH = m_anFrame[3] - m_anFrame[1];
  if (m_nRegions > 0) {
    SetDefault3DState();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_3D);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    ApplyPixelTransferDefaults();
    SetFrameViewport(m_anFrame);
    glPixelZoom(1, 1);
    for (int32_t i = 0; i < m_nRegions && nW > 0 && nH > 0; ++i) {
      const ImageRegion_s &r = m_aoRegions[i];
      glRasterPos3f(((float)r.nX0 / nW - 0.5f) * 2, ((float)(m_anFrame[3] - r.nY1) / nH - 0.5f) * 2, 1);
      glCopyPixels(r.nX0, m_anFrame[3] - r.nY1, r.nX1 - r.nX0, r.nY1 - r.nY0, GL_COLOR);
    }
  }
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_FRONT);
  m_nRegions = 0;
  glRasterPos4d(0, 0, 0, 1);
}

// ---------------------------------------------------------------------------------------------------
// Fixed-function helpers.

bool OzmGL_Project(const OzmGLViewRecord_s &rView, double adWindow[3], const double adObject[3],
                   const double adModel[16])
{
  return gluProject(adObject[0], adObject[1], adObject[2], adModel, rView.adProjection, rView.anViewport,
                    &adWindow[0], &adWindow[1], &adWindow[2]) == GL_TRUE;
}

bool OzmGL_UnProject(const OzmGLViewRecord_s &rView, double adObject[3], const double adWindow[3],
                     const double adModel[16])
{
  return gluUnProject(adWindow[0], adWindow[1], adWindow[2], adModel, rView.adProjection, rView.anViewport,
                      &adObject[0], &adObject[1], &adObject[2]) == GL_TRUE;
}

void OzmGL_ComposeMatrix(double adOut[16], const float arTranslation[3], const float arMatrix3x3[9])
{
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      adOut[4 * i + j] = arMatrix3x3[3 * i + j];
    adOut[4 * i + 3] = 0;
  }
  for (int j = 0; j < 3; ++j)
    adOut[12 + j] = arTranslation[j];
  adOut[15] = 1;
}

namespace {

template <class T> void ExtractPlanes(double a[6][4], const T *m)
{
  for (int k = 0; k < 4; ++k) {
    const double dW = m[4 * k + 3];
    a[0][k] = m[4 * k + 0] + dW;
    a[1][k] = dW - m[4 * k + 0];
    a[2][k] = m[4 * k + 1] + dW;
    a[3][k] = dW - m[4 * k + 1];
    a[4][k] = m[4 * k + 2] + dW;
    a[5][k] = dW - m[4 * k + 2];
  }
}

} // namespace

void OzmGL_ExtractFrustumPlanes(double aadPlanes[6][4], const double adMatrix[16])
{
  ExtractPlanes(aadPlanes, adMatrix);
}

void OzmGL_ExtractFrustumPlanes(double aadPlanes[6][4], const float arMatrix[16])
{
  ExtractPlanes(aadPlanes, arMatrix);
}

void OzmGL_ExtractNormalizedFrustumPlanes(double aadPlanes[6][4], const float arMatrix[16])
{
  ExtractPlanes(aadPlanes, arMatrix);
  for (int i = 0; i < 6; ++i) {
    double *ad = aadPlanes[i];
    const double d = std::sqrt(ad[0] * ad[0] + ad[1] * ad[1] + ad[2] * ad[2]);
    if (d > 0)
      for (int k = 0; k < 4; ++k)
        ad[k] /= d;
  }
}
