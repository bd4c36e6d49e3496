#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"

#include "0_BasicTypes/OzmDataBlock/OzmDataBlockGL.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlockUnitTable.h"
#include "9_Graphics/OzmDisplayOGL.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"
#include "2_Misc/OzmProcessing.h"

#include <cstddef>
#include <cstring>

#define OZMDATABLOCK_SRC "0_BasicTypes\\OzmDataBlock"

static_assert(alignof(std::max_align_t) >= 16, "CPU buffers of data blocks are 16-byte aligned");

namespace {

// Texture work needs the display and its context current on the calling thread (the GL thread).
bool IsOpenGLActive()
{
  return OzmDisplayOGL_c::GetInstance() && OzmDisplayOGL_c::IsOpenGLInitialized() &&
         OzmDisplayOGL_c::IsGLThread();
}

OzmCUDAInterface &CUDA()
{
  OzmCUDAInterface *pCUDA = OzmProcessing_c::GetCUDAInterface();
  OZM_ASSERT(pCUDA, OZMDATABLOCK_SRC); // device storage exists only while the plug-in is loaded
  return *pCUDA;
}

int64_t RoundTextureSize(int64_t n)
{
  int64_t p = 4;
  while (p < n)
    p <<= 1;
  return p;
}

} // namespace

void OzmDataBlockHeapDeleter_s::operator()(void *p) const
{
  OzmMem_FreeFn(p);
}

void OzmDataBlock_c::RequireOpenGL()
{
  if (!IsOpenGLActive())
    OZM_ERROR(OZMDATABLOCK_SRC,
              "Trying to get a GL texture handle from a datablock while OpenGL is not active");
}

// ---------------------------------------------------------------------------------------------------------------
// Construction

OzmDataBlock_c::OzmDataBlock_c(int32_t nDimensionality, int32_t eHome, Format eFormat, int32_t nComponents,
                               int32_t nX, int32_t nY, int32_t nZ, int32_t nW)
{
  Init(nDimensionality, eHome, eFormat, nComponents, nX, nY, nZ, nW);
}

std::unique_ptr<OzmDataBlock_c> OzmDataBlock_c::Create4D(Format eFormat, int32_t nComponents, int32_t nX,
                                                         int32_t nY, int32_t nZ, int32_t nW)
{
  return std::unique_ptr<OzmDataBlock_c>(
      new OzmDataBlock_c(4, MEMORY_CPU, eFormat, nComponents, nX, nY, nZ, nW));
}

std::unique_ptr<OzmDataBlock_c> OzmDataBlock_c::Create3D(Format eFormat, int32_t nComponents, int32_t nX,
                                                         int32_t nY, int32_t nZ, int32_t eHome)
{
  return std::unique_ptr<OzmDataBlock_c>(new OzmDataBlock_c(3, eHome, eFormat, nComponents, nX, nY, nZ, 1));
}

std::unique_ptr<OzmDataBlock_c> OzmDataBlock_c::Create2D(Format eFormat, int32_t nComponents, int32_t nX,
                                                         int32_t nY, int32_t eHome)
{
  return std::unique_ptr<OzmDataBlock_c>(new OzmDataBlock_c(2, eHome, eFormat, nComponents, nX, nY, 1, 1));
}

std::unique_ptr<OzmDataBlock_c> OzmDataBlock_c::Create1D(Format eFormat, int32_t nComponents, int32_t nX,
                                                         int32_t eHome)
{
  return std::unique_ptr<OzmDataBlock_c>(new OzmDataBlock_c(1, eHome, eFormat, nComponents, nX, 1, 1, 1));
}

void OzmDataBlock_c::Init(int32_t nDimensionality, int32_t eHome, Format eFormat, int32_t nComponents,
                          int32_t nX, int32_t nY, int32_t nZ, int32_t nW)
{
  OZM_ASSERT(nDimensionality >= 1 && nDimensionality <= 4, OZMDATABLOCK_SRC);
  OZM_ASSERT(nComponents >= 1 && nX >= 0 && nY >= 0 && nZ >= 0 && nW >= 0, OZMDATABLOCK_SRC);
  m_nDimensionality = nDimensionality;
  m_eHome = eHome;
  m_eFormat = eFormat;
  m_nComponents = nComponents;
  m_eResidence = MEMORY_NONE;
  m_pTable = nullptr;
  m_pCPU.reset();
  m_oCUDA = OzmCUDABuffer();
  m_uTexture = 0;
  m_pStream = nullptr;
  m_isPinned = false;
  m_pNextPinned = m_pPreviousPinned = nullptr;
  const int64_t anSize[4] = {nX, nY, nZ, nW};
  const int32_t nElementSize = GetElementSizeOf(eFormat, nComponents);
  for (int i = 0; i < 4; ++i)
    m_anSize[i] = m_anAllocatedSize[i] = anSize[i];
  if (eFormat == FORMAT_1BIT) m_anAllocatedSize[0] = ((int64_t)nComponents * nX + 7) / 8;
  if (eHome == MEMORY_GL_TEXTURE)
    for (int i = 0; i < 3 && i < nDimensionality; ++i)
      m_anAllocatedSize[i] = RoundTextureSize(m_anAllocatedSize[i]);
  // Zero sizes count as one here, so that every pitch fits 32 bits as well as the area.
  int64_t nBytes = nElementSize;
  for (int i = 0; i < 4 && nBytes <= c_nMaxAllocatedByteSize; ++i)
    nBytes *= m_anAllocatedSize[i] > 0 ? m_anAllocatedSize[i] : 1;
  if (nBytes > c_nMaxAllocatedByteSize)
    OZM_ERROR(OZMDATABLOCK_SRC, "Datablock is too big (%lld x %lld x %lld x %lld x %d bytes)",
              (long long)m_anAllocatedSize[0], (long long)m_anAllocatedSize[1],
              (long long)m_anAllocatedSize[2], (long long)m_anAllocatedSize[3], nElementSize);
  m_anPitch[0] = 1;
  for (int i = 1; i < 4; ++i)
    m_anPitch[i] = m_anPitch[i - 1] * m_anAllocatedSize[i - 1];
  m_isEdgesValid = m_anAllocatedSize[0] == m_anSize[0] && m_anAllocatedSize[1] == m_anSize[1] &&
                   m_anAllocatedSize[2] == m_anSize[2];
  OzmDataBlockUnitTable::Current().Enter(this);
}

OzmDataBlock_c::~OzmDataBlock_c()
{
  if (m_isPinned) Unpin();
  Release();
  if (m_pTable) m_pTable->Remove(this);
}

// ---------------------------------------------------------------------------------------------------------------
// Sizes

int32_t OzmDataBlock_c::GetElementSizeOf(Format eFormat, int32_t nComponents)
{
  switch (eFormat) {
  case FORMAT_1BIT:
    return 1;
  case FORMAT_U8:
    return nComponents;
  case FORMAT_U16:
    return 2 * nComponents;
  case FORMAT_R32:
  case FORMAT_U32:
    return 4 * nComponents;
  case FORMAT_R64:
  case FORMAT_U64:
    return 8 * nComponents;
  default:
    OZM_ERROR(OZMDATABLOCK_SRC, "Illegal format");
  }
}

int32_t OzmDataBlock_c::GetElementSize() const
{
  return GetElementSizeOf(m_eFormat, m_nComponents);
}

int64_t OzmDataBlock_c::GetByteSize() const
{
  const int64_t nX = m_eFormat == FORMAT_1BIT ? (m_nComponents * m_anSize[0] + 7) / 8 : m_anSize[0];
  return nX * m_anSize[1] * m_anSize[2] * m_anSize[3] * GetElementSize();
}

int64_t OzmDataBlock_c::GetAllocatedByteSize() const
{
  return GetAllocatedElementCount() * GetElementSize();
}

int64_t OzmDataBlock_c::GetAllocatedElementCount() const
{
  return m_anAllocatedSize[0] * m_anAllocatedSize[1] * m_anAllocatedSize[2] * m_anAllocatedSize[3];
}

void OzmDataBlock_c::GetSize(int32_t &nX, int32_t &nY, int32_t &nZ, int32_t &nW)
{
  nX = (int32_t)m_anSize[0], nY = (int32_t)m_anSize[1], nZ = (int32_t)m_anSize[2], nW = (int32_t)m_anSize[3];
}

void OzmDataBlock_c::GetSize(int32_t &nX, int32_t &nY, int32_t &nZ)
{
  nX = (int32_t)m_anSize[0], nY = (int32_t)m_anSize[1], nZ = (int32_t)m_anSize[2];
}

void OzmDataBlock_c::GetSize(int32_t &nX, int32_t &nY)
{
  nX = (int32_t)m_anSize[0], nY = (int32_t)m_anSize[1];
}

void OzmDataBlock_c::GetSize(int32_t &nX)
{
  nX = (int32_t)m_anSize[0];
}

void OzmDataBlock_c::GetAllocatedSize(int32_t &nX, int32_t &nY, int32_t &nZ, int32_t &nW)
{
  nX = (int32_t)m_anAllocatedSize[0], nY = (int32_t)m_anAllocatedSize[1], nZ = (int32_t)m_anAllocatedSize[2],
  nW = (int32_t)m_anAllocatedSize[3];
}

void OzmDataBlock_c::GetAllocatedSize(int32_t &nX, int32_t &nY, int32_t &nZ)
{
  nX = (int32_t)m_anAllocatedSize[0], nY = (int32_t)m_anAllocatedSize[1], nZ = (int32_t)m_anAllocatedSize[2];
}

void OzmDataBlock_c::GetAllocatedSize(int32_t &nX, int32_t &nY)
{
  nX = (int32_t)m_anAllocatedSize[0], nY = (int32_t)m_anAllocatedSize[1];
}

void OzmDataBlock_c::GetAllocatedSize(int32_t &nX)
{
  nX = (int32_t)m_anAllocatedSize[0];
}

void OzmDataBlock_c::GetPitch(int32_t &nX, int32_t &nY, int32_t &nZ, int32_t &nW)
{
  nX = (int32_t)m_anPitch[0], nY = (int32_t)m_anPitch[1], nZ = (int32_t)m_anPitch[2],
  nW = (int32_t)m_anPitch[3];
}

void OzmDataBlock_c::GetPitch(int32_t &nX, int32_t &nY, int32_t &nZ)
{
  nX = (int32_t)m_anPitch[0], nY = (int32_t)m_anPitch[1], nZ = (int32_t)m_anPitch[2];
}

void OzmDataBlock_c::GetPitch(int32_t &nX, int32_t &nY)
{
  nX = (int32_t)m_anPitch[0], nY = (int32_t)m_anPitch[1];
}

void OzmDataBlock_c::GetPitch(int32_t &nX)
{
  nX = (int32_t)m_anPitch[0];
}

// ---------------------------------------------------------------------------------------------------------------
// Buffer slots

void *OzmDataBlock_c::GetWriteBuffer(Format)
{
  return AccessCPU(true, true);
}

uint8_t *OzmDataBlock_c::GetWriteBuffer1Bit()
{
  return (uint8_t *)GetWriteBuffer(FORMAT_1BIT);
}

uint8_t *OzmDataBlock_c::GetWriteBufferU8()
{
  return (uint8_t *)GetWriteBuffer(FORMAT_U8);
}

uint16_t *OzmDataBlock_c::GetWriteBufferU16()
{
  return (uint16_t *)GetWriteBuffer(FORMAT_U16);
}

float *OzmDataBlock_c::GetWriteBufferR32()
{
  return (float *)GetWriteBuffer(FORMAT_R32);
}

uint32_t *OzmDataBlock_c::GetWriteBufferU32()
{
  return (uint32_t *)GetWriteBuffer(FORMAT_U32);
}

double *OzmDataBlock_c::GetWriteBufferR64()
{
  return (double *)GetWriteBuffer(FORMAT_R64);
}

uint64_t *OzmDataBlock_c::GetWriteBufferU64()
{
  return (uint64_t *)GetWriteBuffer(FORMAT_U64);
}

void *OzmDataBlock_c::GetWriteCUDABuffer(Format, OzmCUDAStream_t pStream)
{
  return AccessCUDA(true, true, pStream);
}

uint8_t *OzmDataBlock_c::GetWriteCUDABuffer1Bit(OzmCUDAStream_t pStream)
{
  return (uint8_t *)GetWriteCUDABuffer(FORMAT_1BIT, pStream);
}

uint8_t *OzmDataBlock_c::GetWriteCUDABufferU8(OzmCUDAStream_t pStream)
{
  return (uint8_t *)GetWriteCUDABuffer(FORMAT_U8, pStream);
}

uint16_t *OzmDataBlock_c::GetWriteCUDABufferU16(OzmCUDAStream_t pStream)
{
  return (uint16_t *)GetWriteCUDABuffer(FORMAT_U16, pStream);
}

float *OzmDataBlock_c::GetWriteCUDABufferR32(OzmCUDAStream_t pStream)
{
  return (float *)GetWriteCUDABuffer(FORMAT_R32, pStream);
}

uint32_t *OzmDataBlock_c::GetWriteCUDABufferU32(OzmCUDAStream_t pStream)
{
  return (uint32_t *)GetWriteCUDABuffer(FORMAT_U32, pStream);
}

double *OzmDataBlock_c::GetWriteCUDABufferR64(OzmCUDAStream_t pStream)
{
  return (double *)GetWriteCUDABuffer(FORMAT_R64, pStream);
}

uint64_t *OzmDataBlock_c::GetWriteCUDABufferU64(OzmCUDAStream_t pStream)
{
  return (uint64_t *)GetWriteCUDABuffer(FORMAT_U64, pStream);
}

const void *OzmDataBlock_c::GetReadBuffer(Format)
{
  return AccessCPU(true, false);
}

const uint8_t *OzmDataBlock_c::GetReadBuffer1Bit()
{
  return (const uint8_t *)GetReadBuffer(FORMAT_1BIT);
}

const uint8_t *OzmDataBlock_c::GetReadBufferU8()
{
  return (const uint8_t *)GetReadBuffer(FORMAT_U8);
}

const uint16_t *OzmDataBlock_c::GetReadBufferU16()
{
  return (const uint16_t *)GetReadBuffer(FORMAT_U16);
}

const float *OzmDataBlock_c::GetReadBufferR32()
{
  return (const float *)GetReadBuffer(FORMAT_R32);
}

const uint32_t *OzmDataBlock_c::GetReadBufferU32()
{
  return (const uint32_t *)GetReadBuffer(FORMAT_U32);
}

const double *OzmDataBlock_c::GetReadBufferR64()
{
  return (const double *)GetReadBuffer(FORMAT_R64);
}

const uint64_t *OzmDataBlock_c::GetReadBufferU64()
{
  return (const uint64_t *)GetReadBuffer(FORMAT_U64);
}

const void *OzmDataBlock_c::GetReadCUDABuffer(Format, OzmCUDAStream_t pStream)
{
  return AccessCUDA(true, false, pStream);
}

const uint8_t *OzmDataBlock_c::GetReadCUDABuffer1Bit(OzmCUDAStream_t pStream)
{
  return (const uint8_t *)GetReadCUDABuffer(FORMAT_1BIT, pStream);
}

const uint8_t *OzmDataBlock_c::GetReadCUDABufferU8(OzmCUDAStream_t pStream)
{
  return (const uint8_t *)GetReadCUDABuffer(FORMAT_U8, pStream);
}

const uint16_t *OzmDataBlock_c::GetReadCUDABufferU16(OzmCUDAStream_t pStream)
{
  return (const uint16_t *)GetReadCUDABuffer(FORMAT_U16, pStream);
}

const float *OzmDataBlock_c::GetReadCUDABufferR32(OzmCUDAStream_t pStream)
{
  return (const float *)GetReadCUDABuffer(FORMAT_R32, pStream);
}

const uint32_t *OzmDataBlock_c::GetReadCUDABufferU32(OzmCUDAStream_t pStream)
{
  return (const uint32_t *)GetReadCUDABuffer(FORMAT_U32, pStream);
}

const double *OzmDataBlock_c::GetReadCUDABufferR64(OzmCUDAStream_t pStream)
{
  return (const double *)GetReadCUDABuffer(FORMAT_R64, pStream);
}

const uint64_t *OzmDataBlock_c::GetReadCUDABufferU64(OzmCUDAStream_t pStream)
{
  return (const uint64_t *)GetReadCUDABuffer(FORMAT_U64, pStream);
}

uint32_t OzmDataBlock_c::GetWriteGLTexture()
{
  return AccessGLTexture(true, true);
}

uint32_t OzmDataBlock_c::GetReadGLTexture()
{
  return AccessGLTexture(true, false);
}

// ---------------------------------------------------------------------------------------------------------------
// Accesses

void *OzmDataBlock_c::AccessCPU(bool isExtend, bool isMarkStale)
{
  const int32_t eBefore = m_eResidence;
  if (isExtend && eBefore == MEMORY_CUDA) ExtendEdges(); // on the device, before the data comes over
  MoveTo(MEMORY_CPU);
  if (isExtend && (eBefore == MEMORY_CPU || eBefore == MEMORY_GL_TEXTURE)) ExtendEdges();
  if (isMarkStale) m_isEdgesValid = false;
  return m_pCPU.get();
}

void *OzmDataBlock_c::AccessCUDA(bool isExtend, bool isMarkStale, OzmCUDAStream_t pStream)
{
  if (isExtend && m_eFormat == FORMAT_1BIT) ExtendEdges(); // the device edge kernel has no 1-bit form
  Pin();
  if (m_eResidence == MEMORY_CUDA && pStream != m_pStream) m_oCUDA.WaitForUse(pStream);
  m_pStream = pStream;
  const bool hadStorage = m_eResidence != MEMORY_NONE;
  MoveTo(MEMORY_CUDA);
  if (isExtend && hadStorage) ExtendEdges();
  if (isMarkStale) m_isEdgesValid = false;
  return m_oCUDA.pDevice;
}

uint32_t OzmDataBlock_c::AccessGLTexture(bool isExtend, bool isMarkStale)
{
  RequireOpenGL();
  Pin();
  if (isExtend) ExtendEdges();
  m_pStream = nullptr;
  MoveTo(MEMORY_GL_TEXTURE);
  if (isMarkStale) m_isEdgesValid = false;
  return m_uTexture;
}

void OzmDataBlock_c::Pin()
{
  if (m_pTable && m_pTable->GetPinDepth() > 0 && !m_isPinned) m_pTable->LinkPinned(this);
}

void OzmDataBlock_c::Unpin()
{
  if (!m_isPinned) OZM_ERROR(OZMDATABLOCK_SRC, "Trying to unpin a buffer that wasn't pinned");
  if (m_pTable) m_pTable->UnlinkPinned(this);
  m_pNextPinned = m_pPreviousPinned = nullptr;
  m_isPinned = false;
  if (m_eResidence == MEMORY_CUDA) m_oCUDA.RecordUse(m_pStream);
}

// ---------------------------------------------------------------------------------------------------------------
// Storage

void OzmDataBlock_c::MoveTo(int32_t eTarget)
{
  if (eTarget == m_eResidence) return;
  if (m_eResidence == MEMORY_NONE) {
    Allocate(eTarget);
    if (eTarget == MEMORY_CUDA) m_oCUDA.WaitForUse(m_pStream);
    return;
  }
  if ((m_eResidence == MEMORY_GL_TEXTURE && eTarget == MEMORY_CUDA) ||
      (m_eResidence == MEMORY_CUDA && eTarget == MEMORY_GL_TEXTURE))
    MoveTo(MEMORY_CPU);

  const int64_t nBytes = GetAllocatedByteSize();
  switch (eTarget) {
  case MEMORY_GL_TEXTURE: {
    if (m_eResidence != MEMORY_CPU) OZM_ERROR(OZMDATABLOCK_SRC, "Not implemented");
    RequireOpenGL();
    const uint32_t uTexture =
        OzmDataBlockGL_Store(m_nDimensionality, m_eFormat, m_nComponents, m_anAllocatedSize, m_pCPU.get());
    Release();
    m_uTexture = uTexture;
    m_eResidence = MEMORY_GL_TEXTURE;
    break;
  }
  case MEMORY_CUDA: {
    if (m_eResidence != MEMORY_CPU)
      OZM_ERROR(OZMDATABLOCK_SRC, "Cannot copy directly to CUDA memory from other than CPU");
    OzmCUDABuffer oBuffer = m_pTable->AllocateCUDAMemory(nBytes);
    if (!oBuffer.pDevice) OZM_ERROR(OZMDATABLOCK_SRC, "Could not allocate CUDA memory");
    oBuffer.WaitForUse(m_pStream);
    OzmCUDAInterface &rCUDA = CUDA();
    rCUDA.MemcpyHostToDeviceAsync(oBuffer.pDevice, m_pCPU.get(), (size_t)nBytes, m_pStream);
    rCUDA.StreamSynchronize(m_pStream);
    Release();
    m_oCUDA = oBuffer;
    m_eResidence = MEMORY_CUDA;
    break;
  }
  case MEMORY_CPU: {
    if (m_pCPU) OZM_ERROR(OZMDATABLOCK_SRC, "Should not be allocated");
    std::unique_ptr<uint8_t, OzmDataBlockHeapDeleter_s> pBuffer((uint8_t *)OzmMem_MallocFn((uint64_t)nBytes));
    if (m_eResidence == MEMORY_CUDA) {
      OzmCUDAInterface &rCUDA = CUDA();
      rCUDA.MemcpyDeviceToHostAsync(pBuffer.get(), m_oCUDA.pDevice, (size_t)nBytes, m_pStream);
      rCUDA.StreamSynchronize(m_pStream);
      m_pStream = nullptr;
    } else {
      RequireOpenGL(); // texture read-back
      OzmDataBlockGL_Read(m_uTexture, m_nDimensionality, m_eFormat, m_nComponents, pBuffer.get());
    }
    Release();
    m_pCPU = std::move(pBuffer);
    m_eResidence = MEMORY_CPU;
    break;
  }
  default:
    OZM_ERROR(OZMDATABLOCK_SRC, "Format not supported");
  }
}

void OzmDataBlock_c::Allocate(int32_t eKind)
{
  if (eKind == m_eResidence) return;
  Release();
  switch (eKind) {
  case MEMORY_GL_TEXTURE:
    RequireOpenGL();
    m_uTexture =
        OzmDataBlockGL_Store(m_nDimensionality, m_eFormat, m_nComponents, m_anAllocatedSize, nullptr);
    break;
  case MEMORY_CUDA: {
    const OzmCUDABuffer oBuffer = m_pTable->AllocateCUDAMemory(GetAllocatedByteSize());
    if (!oBuffer.pDevice) OZM_ERROR(OZMDATABLOCK_SRC, "Could not allocate CUDA memory");
    m_oCUDA = oBuffer;
    break;
  }
  case MEMORY_CPU:
    m_pCPU.reset((uint8_t *)OzmMem_MallocFn((uint64_t)GetAllocatedByteSize()));
    break;
  default:
    OZM_ERROR(OZMDATABLOCK_SRC, "Format not supported");
  }
  m_eResidence = eKind;
}

void OzmDataBlock_c::Release()
{
  switch (m_eResidence) {
  case MEMORY_NONE:
    break;
  case MEMORY_CPU:
    m_pCPU.reset();
    break;
  case MEMORY_GL_TEXTURE:
    // Any thread may release: the recycler defers the deletion to the GL thread.
    OzmDataBlockGL_Release(m_uTexture, m_nDimensionality, m_eFormat, m_nComponents, m_anAllocatedSize,
                           GetAllocatedByteSize());
    m_uTexture = 0;
    break;
  case MEMORY_CUDA:
    OzmProcessing_c::ReleaseCUDABuffer(m_oCUDA);
    m_oCUDA = OzmCUDABuffer();
    break;
  default:
    OZM_ERROR(OZMDATABLOCK_SRC, "Other formats should not be recycled!");
  }
  m_eResidence = MEMORY_NONE;
}

// ---------------------------------------------------------------------------------------------------------------
// Edge replication

void OzmDataBlock_c::ExtendEdges()
{
  if (m_isEdgesValid) return;
  // A 1-bit row's valid bits are components x size x, which its bytes may exceed.
  const int64_t nValidX = m_eFormat == FORMAT_1BIT ? m_nComponents * m_anSize[0] : m_anSize[0];
  const int64_t nAllocatedX = m_eFormat == FORMAT_1BIT ? 8 * m_anAllocatedSize[0] : m_anAllocatedSize[0];
  const bool isMarginX = nAllocatedX != nValidX, isMarginY = m_anAllocatedSize[1] != m_anSize[1];
  const bool isMarginZ = m_anAllocatedSize[2] != m_anSize[2];
  if (!isMarginX && !isMarginY && !isMarginZ) {
    m_isEdgesValid = true;
    return;
  }
  if (m_eResidence == MEMORY_CUDA && m_eFormat != FORMAT_1BIT) {
    CUDA().DataBlockExtendEdges(m_oCUDA.pDevice, GetElementSize(), (int32_t)m_anSize[0], (int32_t)m_anSize[1],
                                (int32_t)m_anSize[2], (int32_t)m_anAllocatedSize[0],
                                (int32_t)m_anAllocatedSize[1], (int32_t)m_anAllocatedSize[2], m_pStream);
    if (m_pStream) m_oCUDA.RecordUse(m_pStream);
  } else if (m_eResidence != MEMORY_NONE) {
    MoveTo(MEMORY_CPU);
    ExtendEdgesOnCPU(isMarginX, isMarginY, isMarginZ);
  }
  m_isEdgesValid = true;
}

void OzmDataBlock_c::ExtendEdgesOnCPU(bool isMarginX, bool isMarginY, bool isMarginZ)
{
  uint8_t *pData = m_pCPU.get();
  const int64_t nElementSize = GetElementSize();
  const int64_t nRowBytes = m_anAllocatedSize[0] * nElementSize;
  const int64_t nSliceBytes = nRowBytes * m_anAllocatedSize[1];
  const int64_t nValidBits = m_nComponents * m_anSize[0];
  for (int64_t w = 0; w < m_anAllocatedSize[3]; ++w)
    for (int64_t z = 0; z < m_anAllocatedSize[2]; ++z) {
      uint8_t *pSlice = pData + (w * m_anAllocatedSize[2] + z) * nSliceBytes;
      if (z >= m_anSize[2]) {
        if (m_anSize[2] > 0)
          memcpy(pSlice, pSlice - (z - m_anSize[2] + 1) * nSliceBytes, (size_t)nSliceBytes);
        continue;
      }
      if (!isMarginX && !isMarginY) continue;
      for (int64_t y = 0; y < m_anAllocatedSize[1]; ++y) {
        uint8_t *pRow = pSlice + y * nRowBytes;
        if (y >= m_anSize[1]) {
          if (m_anSize[1] > 0) memcpy(pRow, pSlice + (m_anSize[1] - 1) * nRowBytes, (size_t)nRowBytes);
          continue;
        }
        if (!isMarginX) continue;
        if (m_eFormat == FORMAT_1BIT) {
          if (nValidBits == 0) continue;
          const int64_t nLast = nValidBits - 1, nLastByte = nLast >> 3;
          const bool isSet = (pRow[nLastByte] >> (nLast & 7)) & 1;
          const unsigned uHigh = 0xFFu << ((nLast & 7) + 1);
          pRow[nLastByte] = (uint8_t)(isSet ? (pRow[nLastByte] | uHigh) : (pRow[nLastByte] & ~uHigh));
          memset(pRow + nLastByte + 1, isSet ? 0xFF : 0x00, (size_t)(nRowBytes - nLastByte - 1));
        } else if (m_anSize[0] > 0) {
          const uint8_t *pEdge = pRow + (m_anSize[0] - 1) * nElementSize;
          for (int64_t x = m_anSize[0]; x < m_anAllocatedSize[0]; ++x)
            memcpy(pRow + x * nElementSize, pEdge, (size_t)nElementSize);
        }
      }
    }
  (void)isMarginZ;
}

// ---------------------------------------------------------------------------------------------------------------
// Pin scopes and unit membership

void OzmDataBlock_c::PushDeferredRelease()
{
  OzmDataBlockUnitTable::Current().PushPinScope();
}

void OzmDataBlock_c::PopDeferredRelease()
{
  OzmDataBlockUnitTable::Current().PopPinScope();
}

// A pinned block leaves its unit's pinned list first: the list must not keep a block of another unit.
void OzmDataBlock_c::Detach(OzmDataBlock_c *pBlock)
{
  if (pBlock->m_isPinned) pBlock->Unpin();
  if (pBlock->m_pTable) pBlock->m_pTable->Remove(pBlock);
}

void OzmDataBlock_c::Attach(OzmDataBlock_c *pBlock)
{
  OzmDataBlockUnitTable::Current().Enter(pBlock);
}
