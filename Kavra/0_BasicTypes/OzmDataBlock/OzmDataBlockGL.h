#pragma once
// Data blocks in OpenGL textures: the GL formats of a block, texture creation, load and read-back, and the
// per-GL-context data of the data blocks: a recycler that keeps up to ten released textures of at most
// 8 MiB and hands them out again on an exact match of shape, the framebuffer and the ten GL programs built
// from the shader files. Textures of all data blocks go through the recycler of context 0.
//
// GL calls run on the GL thread (the thread where the engine's context is current). Recycle, Take and
// Flush may be called from any thread; the textures they evict are deleted on the GL thread
// (OzmDisplayOGL_c::DeleteTexture queues them when called elsewhere).

#include "2_OzmVFS/OzmMutex.h"
#include "5_ProxyInterface/OzmDataBlockInterfaces.h"

#include <cstdint>

// Pixel type, internal format and pixel format of a block's texture; 0 where the format has none.
struct OzmGLFormats_s
{
  uint32_t uPixelType = 0;
  uint32_t uInternalFormat = 0;
  uint32_t uPixelFormat = 0;
};
// A 1-bit texture stores the packed bytes of a row, components included, as one-byte luminance texels:
// its width is the allocated x in bytes, whatever the component count.
OzmGLFormats_s OzmDataBlock_GetGLFormats(Ozm::KavraLib::DataBlock::Format eFormat, int32_t nComponents);
// GL_TEXTURE_1D, 2D, 3D by dimensionality; 0 for any other.
uint32_t OzmDataBlock_GetGLTarget(int32_t nDimensionality);

// Texture creation: a recycled texture of the same shape, else a new one; bound, the target enabled,
// wrap GL_CLAMP_TO_EDGE and filters GL_NEAREST. A new texture is specified from pPixels (which may be
// null); a reused one only when isUpload is set, else it keeps its storage and content.
uint32_t OzmDataBlock_CreateTexture1D(uint32_t eTarget, int32_t nLevel, int32_t eInternalFormat,
                                      int32_t nWidth, int32_t nBorder, uint32_t ePixelFormat,
                                      uint32_t ePixelType, const void *pPixels, bool isUpload);
uint32_t OzmDataBlock_CreateTexture2D(uint32_t eTarget, int32_t nLevel, int32_t eInternalFormat,
                                      int32_t nWidth, int32_t nHeight, int32_t nBorder, uint32_t ePixelFormat,
                                      uint32_t ePixelType, const void *pPixels, bool isUpload);
uint32_t OzmDataBlock_CreateTexture3D(uint32_t eTarget, int32_t nLevel, int32_t eInternalFormat,
                                      int32_t nWidth, int32_t nHeight, int32_t nDepth, int32_t nBorder,
                                      uint32_t ePixelFormat, uint32_t ePixelType, const void *pPixels,
                                      bool isUpload);
// The texture bound to GL_TEXTURE_1D, 2D or 3D; any other target is fatal "Illegal GL texture dimension".
uint32_t OzmDataBlock_GetBoundTexture(uint32_t eTarget);

// One recycler entry; name 0 marks an empty slot. Height and depth are 1 below 2D and 3D.
struct OzmGLTextureDescription_s
{
  uint32_t uName = 0;
  int32_t ePixelType = 0;
  int32_t eInternalFormat = 0;
  int32_t nWidth = 0;
  int32_t nHeight = 0;
  int32_t nDepth = 0;
  int32_t nDimensionality = 0;
};

class OzmGLTextureRecycler_c
{
public:
  static constexpr int32_t c_nSlots = 10;
  static constexpr int64_t c_nMaxRecycledBytes = 0x800000;

  OzmGLTextureRecycler_c() : m_oMutex("OzmGLTextureRecycler_c::_cOzmMutex") {}
  ~OzmGLTextureRecycler_c() { Flush(true); }
  OzmGLTextureRecycler_c(const OzmGLTextureRecycler_c &) = delete;
  OzmGLTextureRecycler_c &operator=(const OzmGLTextureRecycler_c &) = delete;

  // The first slot (0 to 9) with this exact shape, cleared; 0 when none.
  uint32_t Take(int32_t ePixelType, int32_t eInternalFormat, int32_t nWidth, int32_t nHeight, int32_t nDepth,
                int32_t nDimensionality);
  // Keeps a released texture of at most 8 MiB in the next slot (round robin) and deletes the one it
  // displaces; a larger one, or any while disabled, is deleted at once.
  void Recycle(const OzmGLTextureDescription_s &rDescription, int64_t nByteSize);
  // Deletes every kept texture; once disabled, released textures are deleted at once.
  void Flush(bool isDisable);

  OzmGLTextureDescription_s GetSlot(int32_t i);
  int32_t GetRingIndex();
  bool IsDisabled();

private:
  OzmMutex m_oMutex;
  OzmGLTextureDescription_s m_aoRing[c_nSlots]; // guarded by m_oMutex, like the two below
  int32_t m_iRing = 0;
  bool m_isDisabled = false;
};

// The data blocks' part of one engine GL context: the recycler, and the GL objects built with it (the one
// home of the framebuffer and the programs, which no data block operation draws with).
class OzmDataBlockGPUContext_c
{
public:
  enum Program_e : int32_t
  {
    eProgramLODGeneration,
    eProgramCopy3Dto2D,
    eProgramCopy2Dto2D,
    eProgramExtendX0,
    eProgramExtendX1,
    eProgramExtendX2,
    eProgramExtendX3,
    eProgramExtendX0TwoComponents,
    eProgramExtendX1TwoComponents,
    eProgramExtendX0FourComponents,
    eProgramCount
  };

  // Builds the GL objects at once: needs the context current (the GL thread).
  OzmDataBlockGPUContext_c();
  ~OzmDataBlockGPUContext_c();
  OzmDataBlockGPUContext_c(const OzmDataBlockGPUContext_c &) = delete;
  OzmDataBlockGPUContext_c &operator=(const OzmDataBlockGPUContext_c &) = delete;

  // The framebuffer, then the ten programs with their sampler "SampleTex" on unit 0; once.
  void InitGL();

  OzmGLTextureRecycler_c oRecycler;
  bool isInitialized = false;
  uint32_t uFramebuffer = 0;
  uint32_t auProgram[eProgramCount] = {};
};

// The data of a context index, null when that context has none (no display, or not registered).
OzmDataBlockGPUContext_c *OzmDataBlock_GetGPUContext(int32_t iContext);
// Registers the data blocks' GL-context factory with the display (once; later calls do nothing) and
// then the conversion benchmarks with the test runner.
void OzmDataBlock_RegisterGPUContextFactory();

// The texture side of a block's storage (OzmDataBlock_c). Store creates or reuses a texture of the
// allocated sizes loaded from pPixels (null: no data), leaves the previous binding of the target in place
// and the target disabled. Read copies level 0 into pDestination. Release hands the texture to the
// recycler of context 0 (deleted on the GL thread when there is none).
uint32_t OzmDataBlockGL_Store(int32_t nDimensionality, Ozm::KavraLib::DataBlock::Format eFormat,
                              int32_t nComponents, const int64_t anAllocated[3], const void *pPixels);
void OzmDataBlockGL_Read(uint32_t uTexture, int32_t nDimensionality, Ozm::KavraLib::DataBlock::Format eFormat,
                         int32_t nComponents, void *pDestination);
void OzmDataBlockGL_Release(uint32_t uTexture, int32_t nDimensionality,
                            Ozm::KavraLib::DataBlock::Format eFormat, int32_t nComponents,
                            const int64_t anAllocated[3], int64_t nByteSize);
