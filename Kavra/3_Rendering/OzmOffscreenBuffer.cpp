#include "3_Rendering/OzmOffscreenBuffer.h"

#include "2_Misc/OzmDebug.h"
#include "9_Graphics/OzmDisplayOGL.h"

#include <GL/glew.h>

namespace {

const char *const c_szSource = "3_Rendering/OzmOffscreenBuffer";

} // namespace

void OzmOffscreenBuffer_c::Release(OzmOffscreenBuffer_c *p)
{
  if (!p) return;
  // A buffer nobody retained (count 0) is destroyed too, rather than left with a count of -1.
  if (p->m_nReferences <= 1)
    delete p;
  else
    --p->m_nReferences;
}

OzmRenderTarget_s *OzmOffscreenBuffer_c::AcquireTexture(uint32_t eInternalFormat, const int32_t *pnExactSize)
{
  if ((int64_t)m_nWidth * m_nHeight == 0) return nullptr;
  OzmDisplayOGL_c::ContextState_c *pState = OzmDisplayOGL_c::GetContextState(m_iGPU);
  if (!pState) return nullptr;
  const int32_t anSize[2] = {m_nWidth, m_nHeight};
  return OzmDisplayOGL_c::AcquireRenderTarget(*pState, anSize, eInternalFormat, pnExactSize, 1);
}

void OzmOffscreenBuffer_c::GiveBackTexture(OzmRenderTarget_s *&rp)
{
  if (!rp) return;
  if (OzmDisplayOGL_c::ContextState_c *pState = OzmDisplayOGL_c::GetContextState(m_iGPU))
    OzmDisplayOGL_c::ReleaseRenderTarget(*pState, rp);
  rp = nullptr;
}

uint32_t OzmColorBuffer_c::GetInternalFormat(int32_t nBits)
{
  switch (nBits) {
  case 8:
    return GL_SRGB8_ALPHA8;
  case 16:
    return GL_RGBA16F;
  case 32:
    return GL_RGBA32F;
  default:
    OZM_ERROR(c_szSource, "Unsupported color buffer depth");
  }
}

OzmColorBuffer_c::OzmColorBuffer_c(const int32_t anSize[2], int32_t nBits, int32_t iGPU, int32_t isExactSize)
{
  m_iGPU = iGPU;
  m_nBits = nBits;
  m_isExactSize = isExactSize;
  m_nWidth = anSize[0];
  m_nHeight = anSize[1];
  if ((int64_t)m_nWidth * m_nHeight == 0) return;
  const uint32_t eFormat = GetInternalFormat(nBits);
  m_pTarget = AcquireTexture(eFormat, isExactSize ? anSize : nullptr);
}

OzmColorBuffer_c::~OzmColorBuffer_c()
{
  GiveBackTexture(m_pTarget);
}

uint32_t OzmDepthBuffer_c::GetInternalFormat(int32_t nDepthBits, bool hasStencil)
{
  if (hasStencil) {
    if (nDepthBits == 24) return GL_DEPTH24_STENCIL8;
    if (nDepthBits == 32) return GL_DEPTH32F_STENCIL8;
    OZM_ERROR(c_szSource, "Unsupported depth-stencil buffer depth");
  }
  switch (nDepthBits) {
  case 16:
    return GL_DEPTH_COMPONENT16;
  case 24:
    return GL_DEPTH_COMPONENT24;
  case 32:
    return GL_DEPTH_COMPONENT32F;
  default:
    OZM_ERROR(c_szSource, "Unsupported depth buffer depth");
  }
}

OzmDepthBuffer_c::OzmDepthBuffer_c(const int32_t anSize[2], int32_t nDepthBits, bool hasStencil, int32_t iGPU,
                                   const int32_t anAllocationSize[2])
{
  m_iGPU = iGPU;
  m_nDepthBits = nDepthBits;
  m_hasStencil = hasStencil ? 1 : 0;
  m_anAllocationSize[0] = anAllocationSize[0];
  m_anAllocationSize[1] = anAllocationSize[1];
  m_nWidth = anSize[0];
  m_nHeight = anSize[1];
  if ((int64_t)m_nWidth * m_nHeight == 0) return;
  const uint32_t eFormat = GetInternalFormat(nDepthBits, hasStencil);
  m_pTarget = AcquireTexture(eFormat, m_anAllocationSize);
}

OzmDepthBuffer_c::~OzmDepthBuffer_c()
{
  GiveBackTexture(m_pTarget);
}
