#include "0_BasicTypes/OzmDataBlock/OzmDataBlockGL.h"

#include "9_Graphics/OzmDisplayOGL.h"
#include "9_Graphics/OzmGLSL.h"
#include "2_Misc/OzmDebug.h"

#include <GL/glew.h>

#include <string>

#define OZMDATABLOCK_SRC "0_BasicTypes\\OzmDataBlock"

void OzmDataBlock_RegisterBenchmarks(); // OzmDataBlockBenchmarks.cpp

using Ozm::KavraLib::DataBlock;

namespace {

typedef OzmDisplayOGL_c::GPUContextFactory_tc<OzmDataBlockGPUContext_c> Factory_t;
Factory_t *g_pFactory = nullptr;

// Vertex and fragment shader files of the programs, in program order.
const char *const c_aszProgramFiles[OzmDataBlockGPUContext_c::eProgramCount][2] = {
    {"lodgeneration_vertex_shader.glsl", "lodgeneration_fragment_shader.glsl"},
    {"copy_vertex_shader.glsl", "Copy3Dto2D_fragment_shader.glsl"},
    {"copy_vertex_shader.glsl", "Copy2Dto2D_fragment_shader.glsl"},
    {"lodgeneration_vertex_shader.glsl", "extendtoedgesx0_fragment_shader.glsl"},
    {"lodgeneration_vertex_shader.glsl", "extendtoedgesx1_fragment_shader.glsl"},
    {"lodgeneration_vertex_shader.glsl", "extendtoedgesx2_fragment_shader.glsl"},
    {"lodgeneration_vertex_shader.glsl", "extendtoedgesx3_fragment_shader.glsl"},
    {"lodgeneration_vertex_shader.glsl", "extendtoedgesx0_2comp_fragment_shader.glsl"},
    {"lodgeneration_vertex_shader.glsl", "extendtoedgesx1_2comp_fragment_shader.glsl"},
    {"lodgeneration_vertex_shader.glsl", "extendtoedgesx0_4comp_fragment_shader.glsl"},
};

// Enables the target, binds the texture and sets clamping and nearest filtering.
void PrepareTexture(uint32_t eTarget, uint32_t uTexture)
{
  glEnable(eTarget);
  glBindTexture(eTarget, uTexture);
  glTexParameteri(eTarget, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(eTarget, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(eTarget, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  glTexParameteri(eTarget, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(eTarget, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// The reused texture of the key, or a new name; isNew tells which.
uint32_t TakeOrGenerate(uint32_t ePixelType, int32_t eInternalFormat, int32_t nWidth, int32_t nHeight,
                        int32_t nDepth, int32_t nDimensionality, bool &isNew)
{
  OzmDisplayOGL_c::ProcessPendingDeletions(); // on the GL thread: a good moment to drain the queue
  uint32_t uTexture = 0;
  if (OzmDataBlockGPUContext_c *pContext = OzmDataBlock_GetGPUContext(0))
    uTexture = pContext->oRecycler.Take((int32_t)ePixelType, eInternalFormat, nWidth, nHeight, nDepth,
                                        nDimensionality);
  isNew = uTexture == 0;
  if (isNew) glGenTextures(1, &uTexture);
  return uTexture;
}

// Rows of the data blocks are tightly packed; the caller's pack and unpack alignment come back after.
class PixelStoreScope_c
{
public:
  PixelStoreScope_c()
  {
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &m_nUnpack);
    glGetIntegerv(GL_PACK_ALIGNMENT, &m_nPack);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
  }
  ~PixelStoreScope_c()
  {
    glPixelStorei(GL_UNPACK_ALIGNMENT, m_nUnpack);
    glPixelStorei(GL_PACK_ALIGNMENT, m_nPack);
  }
  PixelStoreScope_c(const PixelStoreScope_c &) = delete;
  PixelStoreScope_c &operator=(const PixelStoreScope_c &) = delete;

private:
  GLint m_nUnpack = 4, m_nPack = 4;
};

// The formats of a block that can live in a texture; fatal for the others.
OzmGLFormats_s RequireTextureFormats(int32_t nDimensionality, DataBlock::Format eFormat, int32_t nComponents)
{
  if (OzmDataBlock_GetGLTarget(nDimensionality) == 0)
    OZM_ERROR(OZMDATABLOCK_SRC, "A %dD datablock has no GL texture", nDimensionality);
  const OzmGLFormats_s oFormats = OzmDataBlock_GetGLFormats(eFormat, nComponents);
  if (!oFormats.uPixelType || !oFormats.uInternalFormat || !oFormats.uPixelFormat)
    OZM_ERROR(OZMDATABLOCK_SRC, "No GL texture format for datablock format %d with %d components",
              (int)eFormat, nComponents);
  return oFormats;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Formats and textures

OzmGLFormats_s OzmDataBlock_GetGLFormats(DataBlock::Format eFormat, int32_t nComponents)
{
  OzmGLFormats_s o;
  const int iComponents = nComponents == 1 ? 0 : nComponents == 2 ? 1 : nComponents == 4 ? 2 : -1;
  const uint32_t aePixelFormats[3] = {GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_BGRA};
  switch (eFormat) {
  case DataBlock::FORMAT_1BIT:
    o.uPixelType = GL_UNSIGNED_BYTE;
    o.uInternalFormat = GL_LUMINANCE8;
    if (iComponents >= 0) o.uPixelFormat = GL_LUMINANCE; // packed bytes: one byte per texel
    return o;
  case DataBlock::FORMAT_U8: {
    const uint32_t aeInternal[3] = {GL_LUMINANCE8, GL_LUMINANCE8_ALPHA8, GL_SRGB8_ALPHA8};
    o.uPixelType = GL_UNSIGNED_BYTE;
    if (iComponents >= 0) o.uInternalFormat = aeInternal[iComponents];
    break;
  }
  case DataBlock::FORMAT_U16: {
    const uint32_t aeInternal[3] = {GL_LUMINANCE16, GL_LUMINANCE16_ALPHA16, GL_RGBA16};
    o.uPixelType = GL_UNSIGNED_SHORT;
    if (iComponents >= 0) o.uInternalFormat = aeInternal[iComponents];
    break;
  }
  case DataBlock::FORMAT_R32: {
    const uint32_t aeInternal[3] = {GL_LUMINANCE32F_ARB, GL_LUMINANCE_ALPHA32F_ARB, GL_RGBA32F};
    o.uPixelType = GL_FLOAT;
    if (iComponents >= 0) o.uInternalFormat = aeInternal[iComponents];
    break;
  }
  default: // U32, R64, U64: no texture formats, only the pixel format by components
    break;
  }
  if (iComponents >= 0) o.uPixelFormat = aePixelFormats[iComponents];
  return o;
}

uint32_t OzmDataBlock_GetGLTarget(int32_t nDimensionality)
{
  switch (nDimensionality) {
  case 1:
    return GL_TEXTURE_1D;
  case 2:
    return GL_TEXTURE_2D;
  case 3:
    return GL_TEXTURE_3D;
  default:
    return 0;
  }
}

uint32_t OzmDataBlock_CreateTexture1D(uint32_t eTarget, int32_t nLevel, int32_t eInternalFormat,
                                      int32_t nWidth, int32_t nBorder, uint32_t ePixelFormat,
                                      uint32_t ePixelType, const void *pPixels, bool isUpload)
{
  (void)nBorder; // always 0
  bool isNew = false;
  const uint32_t uTexture = TakeOrGenerate(ePixelType, eInternalFormat, nWidth, 1, 1, 1, isNew);
  PrepareTexture(eTarget, uTexture);
  if (isNew || isUpload)
    glTexImage1D(eTarget, nLevel, eInternalFormat, nWidth, 0, ePixelFormat, ePixelType, pPixels);
  return uTexture;
}

uint32_t OzmDataBlock_CreateTexture2D(uint32_t eTarget, int32_t nLevel, int32_t eInternalFormat,
                                      int32_t nWidth, int32_t nHeight, int32_t nBorder, uint32_t ePixelFormat,
                                      uint32_t ePixelType, const void *pPixels, bool isUpload)
{
  (void)nBorder;
  bool isNew = false;
  const uint32_t uTexture = TakeOrGenerate(ePixelType, eInternalFormat, nWidth, nHeight, 1, 2, isNew);
  PrepareTexture(eTarget, uTexture);
  if (isNew || isUpload)
    glTexImage2D(eTarget, nLevel, eInternalFormat, nWidth, nHeight, 0, ePixelFormat, ePixelType, pPixels);
  return uTexture;
}

uint32_t OzmDataBlock_CreateTexture3D(uint32_t eTarget, int32_t nLevel, int32_t eInternalFormat,
                                      int32_t nWidth, int32_t nHeight, int32_t nDepth, int32_t nBorder,
                                      uint32_t ePixelFormat, uint32_t ePixelType, const void *pPixels,
                                      bool isUpload)
{
  (void)nBorder;
  bool isNew = false;
  const uint32_t uTexture = TakeOrGenerate(ePixelType, eInternalFormat, nWidth, nHeight, nDepth, 3, isNew);
  PrepareTexture(eTarget, uTexture);
  if (isNew || isUpload)
    glTexImage3D(eTarget, nLevel, eInternalFormat, nWidth, nHeight, nDepth, 0, ePixelFormat, ePixelType,
                 pPixels);
  return uTexture;
}

uint32_t OzmDataBlock_GetBoundTexture(uint32_t eTarget)
{
  GLint nBound = 0;
  switch (eTarget) {
  case GL_TEXTURE_1D:
    glGetIntegerv(GL_TEXTURE_BINDING_1D, &nBound);
    break;
  case GL_TEXTURE_2D:
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &nBound);
    break;
  case GL_TEXTURE_3D:
    glGetIntegerv(GL_TEXTURE_BINDING_3D, &nBound);
    break;
  default:
    OZM_ERROR(OZMDATABLOCK_SRC, "Illegal GL texture dimension");
  }
  return (uint32_t)nBound;
}

// ---------------------------------------------------------------------------------------------------------------
// Recycler

uint32_t OzmGLTextureRecycler_c::Take(int32_t ePixelType, int32_t eInternalFormat, int32_t nWidth,
                                      int32_t nHeight, int32_t nDepth, int32_t nDimensionality)
{
  OzmScopedLock oLock(m_oMutex, __FILE__, __LINE__);
  for (OzmGLTextureDescription_s &r : m_aoRing)
    if (r.uName && r.ePixelType == ePixelType && r.eInternalFormat == eInternalFormat && r.nWidth == nWidth &&
        r.nHeight == nHeight && r.nDepth == nDepth && r.nDimensionality == nDimensionality) {
      const uint32_t uName = r.uName;
      r = OzmGLTextureDescription_s();
      return uName;
    }
  return 0;
}

void OzmGLTextureRecycler_c::Recycle(const OzmGLTextureDescription_s &rDescription, int64_t nByteSize)
{
  uint32_t uDelete;
  {
    OzmScopedLock oLock(m_oMutex, __FILE__, __LINE__);
    if (nByteSize > c_nMaxRecycledBytes || m_isDisabled) {
      uDelete = rDescription.uName;
    } else {
      uDelete = m_aoRing[m_iRing].uName;
      m_aoRing[m_iRing] = rDescription;
      m_iRing = (m_iRing + 1) % c_nSlots;
    }
  }
  if (uDelete) OzmDisplayOGL_c::DeleteTexture(uDelete);
}

void OzmGLTextureRecycler_c::Flush(bool isDisable)
{
  uint32_t auDelete[c_nSlots] = {};
  {
    OzmScopedLock oLock(m_oMutex, __FILE__, __LINE__);
    if (m_isDisabled) return;
    m_isDisabled = isDisable;
    for (int i = 0; i < c_nSlots; ++i) {
      auDelete[i] = m_aoRing[i].uName;
      m_aoRing[i] = OzmGLTextureDescription_s();
    }
  }
  for (uint32_t u : auDelete)
    if (u) OzmDisplayOGL_c::DeleteTexture(u);
}

OzmGLTextureDescription_s OzmGLTextureRecycler_c::GetSlot(int32_t i)
{
  OzmScopedLock oLock(m_oMutex, __FILE__, __LINE__);
  return m_aoRing[i];
}

int32_t OzmGLTextureRecycler_c::GetRingIndex()
{
  OzmScopedLock oLock(m_oMutex, __FILE__, __LINE__);
  return m_iRing;
}

bool OzmGLTextureRecycler_c::IsDisabled()
{
  OzmScopedLock oLock(m_oMutex, __FILE__, __LINE__);
  return m_isDisabled;
}

// ---------------------------------------------------------------------------------------------------------------
// GL context data

OzmDataBlockGPUContext_c::OzmDataBlockGPUContext_c()
{
  InitGL();
}

OzmDataBlockGPUContext_c::~OzmDataBlockGPUContext_c()
{
  OzmDisplayOGL_c::DeleteFramebuffer(uFramebuffer);
  for (uint32_t u : auProgram)
    OzmDisplayOGL_c::DeleteProgram(u);
  oRecycler.Flush(true);
}

void OzmDataBlockGPUContext_c::InitGL()
{
  if (isInitialized) return;
  isInitialized = true;
  glGenFramebuffers(1, &uFramebuffer);
  for (int i = 0; i < eProgramCount; ++i) {
    auProgram[i] = OzmGLSL_BuildProgramFromFiles(c_aszProgramFiles[i][0], c_aszProgramFiles[i][1]);
    glUseProgram(auProgram[i]);
    glUniform1i(glGetUniformLocation(auProgram[i], "SampleTex"), 0);
  }
  glUseProgram(0);
}

OzmDataBlockGPUContext_c *OzmDataBlock_GetGPUContext(int32_t iContext)
{
  if (!g_pFactory || iContext < 0 || iContext >= OzmDisplayOGL_c::c_nMaxContexts) return nullptr;
  return g_pFactory->Get(iContext);
}

void OzmDataBlock_RegisterGPUContextFactory()
{
  if (g_pFactory) return; // once per process: the engine start and tests both call it
  g_pFactory = (Factory_t *)OzmDisplayOGL_c::RegisterGPUContextFactory(std::make_unique<Factory_t>());
  OzmDataBlock_RegisterBenchmarks();
}

// ---------------------------------------------------------------------------------------------------------------
// Block storage

uint32_t OzmDataBlockGL_Store(int32_t nDimensionality, DataBlock::Format eFormat, int32_t nComponents,
                              const int64_t anAllocated[3], const void *pPixels)
{
  const OzmGLFormats_s o = RequireTextureFormats(nDimensionality, eFormat, nComponents);
  const uint32_t eTarget = OzmDataBlock_GetGLTarget(nDimensionality);
  const uint32_t uSaved = OzmDataBlock_GetBoundTexture(eTarget);
  PixelStoreScope_c oPixelStore;
  const bool isUpload = pPixels != nullptr;
  uint32_t uTexture;
  if (nDimensionality == 1)
    uTexture = OzmDataBlock_CreateTexture1D(eTarget, 0, (int32_t)o.uInternalFormat, (int32_t)anAllocated[0],
                                            0, o.uPixelFormat, o.uPixelType, pPixels, isUpload);
  else if (nDimensionality == 2)
    uTexture = OzmDataBlock_CreateTexture2D(eTarget, 0, (int32_t)o.uInternalFormat, (int32_t)anAllocated[0],
                                            (int32_t)anAllocated[1], 0, o.uPixelFormat, o.uPixelType, pPixels,
                                            isUpload);
  else
    uTexture = OzmDataBlock_CreateTexture3D(eTarget, 0, (int32_t)o.uInternalFormat, (int32_t)anAllocated[0],
                                            (int32_t)anAllocated[1], (int32_t)anAllocated[2], 0,
                                            o.uPixelFormat, o.uPixelType, pPixels, isUpload);
  glBindTexture(eTarget, uSaved);
  glDisable(eTarget);
  return uTexture;
}

void OzmDataBlockGL_Read(uint32_t uTexture, int32_t nDimensionality, DataBlock::Format eFormat,
                         int32_t nComponents, void *pDestination)
{
  const OzmGLFormats_s o = RequireTextureFormats(nDimensionality, eFormat, nComponents);
  const uint32_t eTarget = OzmDataBlock_GetGLTarget(nDimensionality);
  const uint32_t uSaved = OzmDataBlock_GetBoundTexture(eTarget);
  PixelStoreScope_c oPixelStore;
  glBindTexture(eTarget, uTexture);
  glGetTexImage(eTarget, 0, o.uPixelFormat, o.uPixelType, pDestination);
  glBindTexture(eTarget, uSaved);
}

void OzmDataBlockGL_Release(uint32_t uTexture, int32_t nDimensionality, DataBlock::Format eFormat,
                            int32_t nComponents, const int64_t anAllocated[3], int64_t nByteSize)
{
  if (!uTexture) return;
  OzmDataBlockGPUContext_c *pContext = OzmDataBlock_GetGPUContext(0);
  if (!pContext) {
    OzmDisplayOGL_c::DeleteTexture(uTexture);
    return;
  }
  const OzmGLFormats_s o = OzmDataBlock_GetGLFormats(eFormat, nComponents);
  OzmGLTextureDescription_s oDescription;
  oDescription.uName = uTexture;
  oDescription.ePixelType = (int32_t)o.uPixelType;
  oDescription.eInternalFormat = (int32_t)o.uInternalFormat;
  oDescription.nWidth = (int32_t)anAllocated[0];
  oDescription.nHeight = nDimensionality >= 2 ? (int32_t)anAllocated[1] : 1;
  oDescription.nDepth = nDimensionality >= 3 ? (int32_t)anAllocated[2] : 1;
  oDescription.nDimensionality = nDimensionality;
  pContext->oRecycler.Recycle(oDescription, nByteSize);
}
