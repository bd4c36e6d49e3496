#include "9_Graphics/OzmTexture.h"

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"
#include "2_OzmVFS/OzmMutex.h"

#include <GL/glew.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

const char *const kSource = "9_Graphics\\OzmTexture";

constexpr int32_t kInitialCapacity = 64;
constexpr int32_t kReadBackLimit = 5;

struct TableEntry_s
{
  OzmTexture_c *pTexture;
  int32_t nReferences;
};

struct ReadBackEntry_s
{
  void *pTexels; // owned by the cache
  uint32_t uName;
};

// Shared table and read-back cache; both guarded by Mutex().
TableEntry_s *g_pTable = nullptr;
int32_t g_nTableCount = 0;
int32_t g_nTableCapacity = 0;
ReadBackEntry_s g_aReadBack[kReadBackLimit + 1]; // most recent first
int32_t g_nReadBack = 0;

std::atomic<OzmTextureUploadHook_t> g_pfnUpload{nullptr};
std::atomic<OzmTextureDeleteHook_t> g_pfnDelete{nullptr};
std::atomic<OzmTextureReadBackHook_t> g_pfnReadBack{nullptr};
bool g_isGPUHooksRequired = false; // written by the foundation's start-up and shut-down only

void CheckGPUHooks(OzmTextureUploadHook_t pfnUpload, OzmTextureDeleteHook_t pfnDelete,
                   OzmTextureReadBackHook_t pfnReadBack)
{
  if (!pfnUpload || !pfnDelete || !pfnReadBack) OZM_ERROR(kSource, "%s", "The texture GPU hooks are missing");
}

void NoGPUUpload(OzmTexture_c *, const void *) {}
void NoGPUDelete(OzmTexture_c *) {}
void *NoGPUReadBack(OzmTexture_c *)
{
  return nullptr;
}

OzmMutex &Mutex()
{
  static OzmMutex s_oMutex("OzmTexture");
  return s_oMutex;
}

void EnsureTable()
{
  if (g_pTable) return;
  g_pTable = (TableEntry_s *)OzmMem_MallocFn(sizeof(TableEntry_s) * kInitialCapacity);
  g_nTableCapacity = kInitialCapacity;
  g_nTableCount = 0;
}

// Removes the cache entry of a GPU texture name and hands back its buffer (null when none).
void *TakeReadBackEntry(uint32_t uName)
{
  for (int32_t i = 0; i < g_nReadBack; ++i)
    if (g_aReadBack[i].uName != 0 && g_aReadBack[i].uName == uName) {
      void *pTexels = g_aReadBack[i].pTexels;
      memmove(&g_aReadBack[i], &g_aReadBack[i + 1], sizeof(ReadBackEntry_s) * (size_t)(g_nReadBack - i - 1));
      --g_nReadBack;
      return pTexels;
    }
  return nullptr;
}

int32_t ElementSize(int32_t eElementType)
{
  return eElementType == eOzmTextureElementU8 ? 1 : eElementType == eOzmTextureElementU16 ? 2 : 4;
}

// Whether a four-channel texel's alpha, or a one-channel texel's element, is not 0 (a NaN is not 0).
inline bool IsElementVisible(const void *pTexels, int32_t eElementType, int64_t nElement)
{
  switch (eElementType) {
  case eOzmTextureElementU8:
    return ((const uint8_t *)pTexels)[nElement] != 0;
  case eOzmTextureElementU16:
    return ((const uint16_t *)pTexels)[nElement] != 0;
  case eOzmTextureElementR32:
    return !(((const float *)pTexels)[nElement] == 0.0f);
  default:
    return true;
  }
}

// Texel index along an axis of n texels (n >= 1), wrapped or clamped. Huge and non-finite coordinates
// are pinned first, so that no float-to-integer conversion overflows.
template <int REPEAT> inline int32_t AddressTexel(int64_t i, int32_t n)
{
  if constexpr (REPEAT) {
    int64_t r = i % n;
    return (int32_t)(r < 0 ? r + n : r);
  } else {
    return (int32_t)(i < 0 ? 0 : i >= n ? n - 1 : i);
  }
}

constexpr float kCoordinateLimit = 1073741824.0f; // 2^30

inline int64_t PinnedIndex(float r)
{
  if (!(r > -kCoordinateLimit)) return r != r ? 0 : -(int64_t)kCoordinateLimit; // NaN reads texel 0
  if (!(r < kCoordinateLimit)) return (int64_t)kCoordinateLimit;
  return (int64_t)r;
}

// Linear addressing along an axis: the two texels and the fraction.
template <int REPEAT> inline float LinearAxis(float rCoordinate, int32_t n, int32_t *pi0, int32_t *pi1)
{
  const float s = rCoordinate * (float)n - 0.5f;
  const float rFloor = std::floor(s);
  float f = s - rFloor;
  const int64_t i = PinnedIndex(rFloor);
  if (!std::isfinite(f)) f = 0.0f;
  *pi0 = AddressTexel<REPEAT>(i, n);
  *pi1 = AddressTexel<REPEAT>(i + 1, n);
  return f;
}

template <int REPEAT> inline int32_t NearestAxis(float rCoordinate, int32_t n)
{
  return AddressTexel<REPEAT>(PinnedIndex(rCoordinate * (float)n), n);
}

template <typename ELEMENT> inline float Normalize(ELEMENT e)
{
  if constexpr (std::is_same_v<ELEMENT, unsigned char>)
    return (float)e * (1.0f / 255.0f);
  else if constexpr (std::is_same_v<ELEMENT, unsigned short>)
    return (float)e * (1.0f / 65535.0f);
  else
    return e;
}

// One texel, four outputs: red, green, blue, alpha from blue, green, red, alpha; a one-channel texel
// fills all four.
template <typename ELEMENT>
inline void LoadTexel(const ELEMENT *pTexels, int64_t nTexel, int32_t nChannels, float *prOut)
{
  if (nChannels == 4) {
    const ELEMENT *p = pTexels + nTexel * 4;
    prOut[0] = Normalize(p[2]);
    prOut[1] = Normalize(p[1]);
    prOut[2] = Normalize(p[0]);
    prOut[3] = Normalize(p[3]);
  } else {
    prOut[0] = prOut[1] = prOut[2] = prOut[3] = Normalize(pTexels[nTexel]);
  }
}

inline void Lerp4(float *prOut, const float *prA, const float *prB, float f)
{
  for (int c = 0; c < 4; ++c)
    prOut[c] = prA[c] + (prB[c] - prA[c]) * f;
}

} // namespace

// Table bookkeeping that needs the texture's protected slot index.
struct OzmTextureAccess_s
{
  static void SetTableIndex(OzmTexture_c *pTexture, int32_t nIndex) { pTexture->m_nTableIndex = nIndex; }
};

// ---------------------------------------------------------------------------------------------------
// Construction and the shared table

OzmTexture_c::OzmTexture_c(int32_t nWidth, int32_t nHeight, int32_t nDepth, int32_t nMipmaps, int32_t eFormat,
                           int32_t eElementType, int32_t nFilter, int32_t nWrap,
                           const int32_t *pnAllocatedSize)
    : m_nFilter(nFilter), m_nWrap(nWrap), m_nWidth(nWidth), m_nHeight(nHeight), m_nDepth(nDepth),
      m_nAllocatedWidth(pnAllocatedSize ? pnAllocatedSize[0] : nWidth),
      m_nAllocatedHeight(pnAllocatedSize ? pnAllocatedSize[1] : nHeight),
      m_nAllocatedDepth(pnAllocatedSize ? pnAllocatedSize[2] : nDepth), m_nMipmaps(nMipmaps),
      m_eFormat(eFormat), m_eElementType(eElementType)
{}

OzmTexture_c::~OzmTexture_c()
{
  if (m_pTexels) {
    OzmMem_FreeFn(m_pTexels);
  } else if (m_puGPUTexture) {
    void *pTexels;
    {
      OzmScopedLock oLock(Mutex(), __FILE__, __LINE__);
      pTexels = TakeReadBackEntry(*m_puGPUTexture);
    }
    OzmMem_FreeFn(pTexels);
  }
  OzmTextureDeleteHook_t pfnDelete = g_pfnDelete.load(std::memory_order_acquire);
  if (pfnDelete && m_puGPUTexture) pfnDelete(this);
  OzmMem_FreeFn(m_puHorizontalRuns);
  OzmMem_FreeFn(m_puVerticalRuns);
}

int32_t OzmTexture_c::GetBytesPerTexel() const
{
  return GetChannelCount() * ElementSize(m_eElementType);
}

OzmTexture_c *OzmTexture_c::Create(int32_t nWidth, int32_t nHeight, int32_t nDepth, int32_t nRowPitch,
                                   int32_t nLayerPitch, const void *pTexels, int32_t nMipmaps,
                                   int32_t eFormat, int32_t eElementType, int32_t nFilter, int32_t nWrap,
                                   const int32_t *pnAllocatedSize)
{
  if (eElementType < 0 || eElementType > 2) OZM_ERROR(kSource, "Texture size not implemented");
  if (eFormat < 0 || eFormat > 3) OZM_ERROR(kSource, "Texture format not implemented");
  const int32_t nChannels = eFormat == 1 || eFormat == 3 ? 1 : 4;
  const int64_t nBytesPerTexel = (int64_t)nChannels * ElementSize(eElementType);
  const int64_t nRowBytes = nWidth * nBytesPerTexel;
  int64_t nBytes;
  if (nWidth < 0 || nHeight < 0 || nDepth < 0 ||
      __builtin_mul_overflow(nRowBytes, (int64_t)nHeight, &nBytes) ||
      __builtin_mul_overflow(nBytes, (int64_t)nDepth, &nBytes))
    return nullptr;

  const bool isLinear = nFilter != 0, isRepeat = nWrap != 0;
  OzmTexture_c *pTexture;
#define OZM_TEXTURE_NEW(ELEMENT)                                                                             \
  if (isLinear)                                                                                              \
    pTexture = isRepeat ? (OzmTexture_c *)new OzmTexture_tc<ELEMENT, 1, 1>(                                  \
                              nWidth, nHeight, nDepth, nMipmaps, eFormat, eElementType, pnAllocatedSize)     \
                        : (OzmTexture_c *)new OzmTexture_tc<ELEMENT, 1, 0>(                                  \
                              nWidth, nHeight, nDepth, nMipmaps, eFormat, eElementType, pnAllocatedSize);    \
  else                                                                                                       \
    pTexture = isRepeat ? (OzmTexture_c *)new OzmTexture_tc<ELEMENT, 0, 1>(                                  \
                              nWidth, nHeight, nDepth, nMipmaps, eFormat, eElementType, pnAllocatedSize)     \
                        : (OzmTexture_c *)new OzmTexture_tc<ELEMENT, 0, 0>(                                  \
                              nWidth, nHeight, nDepth, nMipmaps, eFormat, eElementType, pnAllocatedSize);
  if (eElementType == eOzmTextureElementU8) {
    OZM_TEXTURE_NEW(unsigned char)
  } else if (eElementType == eOzmTextureElementU16) {
    OZM_TEXTURE_NEW(unsigned short)
  } else {
    OZM_TEXTURE_NEW(float)
  }
#undef OZM_TEXTURE_NEW

  // Packed copy: the source advances by its own row and layer pitches. Without a source the texture
  // has no texels of its own: the GPU side makes and holds them.
  if (pTexels) {
    uint8_t *pOut = (uint8_t *)OzmMem_MallocFn((uint64_t)nBytes);
    pTexture->m_pTexels = pOut;
    const int64_t nRowPitchBytes = (int64_t)nRowPitch * nBytesPerTexel;
    const int64_t nLayerPitchBytes = (int64_t)nLayerPitch * nBytesPerTexel;
    const uint8_t *pLayer = (const uint8_t *)pTexels;
    for (int32_t z = 0; z < nDepth; ++z, pLayer += nLayerPitchBytes) {
      const uint8_t *pRow = pLayer;
      for (int32_t y = 0; y < nHeight; ++y, pRow += nRowPitchBytes, pOut += nRowBytes)
        memcpy(pOut, pRow, (size_t)nRowBytes);
    }
  }
  AddRef(pTexture);
  return pTexture;
}

void OzmTexture_c::AddRef(OzmTexture_c *pTexture)
{
  OzmScopedLock oLock(Mutex(), __FILE__, __LINE__);
  if (pTexture->m_nTableIndex == -1) {
    EnsureTable();
    if (g_nTableCount == g_nTableCapacity) {
      TableEntry_s *pNew =
          (TableEntry_s *)OzmMem_MallocFn(sizeof(TableEntry_s) * (uint64_t)g_nTableCapacity * 2);
      memcpy(pNew, g_pTable, sizeof(TableEntry_s) * (size_t)g_nTableCount);
      OzmMem_FreeFn(g_pTable);
      g_pTable = pNew;
      g_nTableCapacity *= 2;
    }
    g_pTable[g_nTableCount] = {pTexture, 0};
    pTexture->m_nTableIndex = g_nTableCount++;
  }
  ++g_pTable[pTexture->m_nTableIndex].nReferences;
}

int32_t OzmTexture_c::Release(OzmTexture_c *pTexture)
{
  if (!pTexture) return 0;
  {
    OzmScopedLock oLock(Mutex(), __FILE__, __LINE__);
    const int32_t nIndex = pTexture->m_nTableIndex;
    if (nIndex < 0) return 0; // outlived the table
    OZM_ASSERT(nIndex < g_nTableCount && g_pTable[nIndex].pTexture == pTexture, kSource);
    if (--g_pTable[nIndex].nReferences > 0) return 1;
    g_pTable[nIndex] = g_pTable[--g_nTableCount];
    if (nIndex < g_nTableCount) g_pTable[nIndex].pTexture->m_nTableIndex = nIndex;
    pTexture->m_nTableIndex = -1;
  }
  // Destroyed outside the lock: the destructor takes it again for the read-back cache and calls the
  // delete hook.
  delete pTexture;
  return 0;
}

void OzmTexture_c::SetShareKey(const void *pKey)
{
  OzmScopedLock oLock(Mutex(), __FILE__, __LINE__);
  m_pShareKey = pKey;
}

OzmTexture_c *OzmTexture_FindShared(const void *pKey)
{
  if (!pKey) return nullptr;
  OzmScopedLock oLock(Mutex(), __FILE__, __LINE__);
  for (int32_t i = 0; i < g_nTableCount; ++i)
    if (g_pTable[i].pTexture->GetShareKey() == pKey) {
      ++g_pTable[i].nReferences;
      return g_pTable[i].pTexture;
    }
  return nullptr;
}

int32_t OzmTexture_GetTableCount()
{
  OzmScopedLock oLock(Mutex(), __FILE__, __LINE__);
  return g_nTableCount;
}

OzmTexture_c *OzmTexture_GetTableEntry(int32_t nIndex)
{
  OzmScopedLock oLock(Mutex(), __FILE__, __LINE__);
  return nIndex >= 0 && nIndex < g_nTableCount ? g_pTable[nIndex].pTexture : nullptr;
}

int32_t OzmTexture_GetTableReferences(int32_t nIndex)
{
  OzmScopedLock oLock(Mutex(), __FILE__, __LINE__);
  return nIndex >= 0 && nIndex < g_nTableCount ? g_pTable[nIndex].nReferences : 0;
}

void OzmTexture_InitTable()
{
  OzmScopedLock oLock(Mutex(), __FILE__, __LINE__);
  EnsureTable();
}

void OzmTexture_ShutDown()
{
  OzmScopedLock oLock(Mutex(), __FILE__, __LINE__);
  for (int32_t i = 0; i < g_nReadBack; ++i)
    OzmMem_FreeFn(g_aReadBack[i].pTexels);
  g_nReadBack = 0;
  for (int32_t i = 0; i < g_nTableCount; ++i)
    OzmTextureAccess_s::SetTableIndex(g_pTable[i].pTexture, -1);
  OzmMem_FreeFn(g_pTable);
  g_pTable = nullptr;
  g_nTableCount = g_nTableCapacity = 0;
}

void OzmTexture_SetGPUHooks(OzmTextureUploadHook_t pfnUpload, OzmTextureDeleteHook_t pfnDelete,
                            OzmTextureReadBackHook_t pfnReadBack)
{
  if (g_isGPUHooksRequired) CheckGPUHooks(pfnUpload, pfnDelete, pfnReadBack);
  g_pfnUpload.store(pfnUpload, std::memory_order_release);
  g_pfnDelete.store(pfnDelete, std::memory_order_release);
  g_pfnReadBack.store(pfnReadBack, std::memory_order_release);
}

void OzmTexture_InstallNoGPUHooks()
{
  OzmTexture_SetGPUHooks(&NoGPUUpload, &NoGPUDelete, &NoGPUReadBack);
}

bool OzmTexture_HasNoGPUHooks()
{
  return g_pfnUpload.load(std::memory_order_acquire) == &NoGPUUpload;
}

void OzmTexture_RequireGPUHooks(bool isRequired)
{
  if (isRequired)
    CheckGPUHooks(g_pfnUpload.load(std::memory_order_acquire), g_pfnDelete.load(std::memory_order_acquire),
                  g_pfnReadBack.load(std::memory_order_acquire));
  g_isGPUHooksRequired = isRequired;
}

// ---------------------------------------------------------------------------------------------------
// GPU side

uint32_t *OzmTexture_c::GetData()
{
  if (!m_puGPUTexture) {
    OzmTextureUploadHook_t pfnUpload = g_pfnUpload.load(std::memory_order_acquire);
    if (pfnUpload) pfnUpload(this, m_pTexels);
  }
  return m_puGPUTexture;
}

void *OzmTexture_ReadBack(OzmTexture_c *pTexture)
{
  uint32_t *puName = pTexture->GetGPUTexture();
  if (!puName) return nullptr;
  {
    OzmScopedLock oLock(Mutex(), __FILE__, __LINE__);
    if (void *pTexels = TakeReadBackEntry(*puName)) {
      memmove(&g_aReadBack[1], &g_aReadBack[0], sizeof(ReadBackEntry_s) * (size_t)g_nReadBack);
      g_aReadBack[0] = {pTexels, *puName};
      ++g_nReadBack;
      return pTexels;
    }
  }
  // The hook reads from the GPU; it runs without the lock.
  OzmTextureReadBackHook_t pfnReadBack = g_pfnReadBack.load(std::memory_order_acquire);
  void *pTexels = pfnReadBack ? pfnReadBack(pTexture) : nullptr;
  if (!pTexels) return nullptr;
  void *pEvicted = nullptr;
  {
    OzmScopedLock oLock(Mutex(), __FILE__, __LINE__);
    // Another thread may have read the same texture back meanwhile: keep one entry per name, so that
    // a stale copy can never answer for a later texture that reuses the name.
    for (int32_t i = 0; i < g_nReadBack; ++i)
      if (g_aReadBack[i].uName != 0 && g_aReadBack[i].uName == *puName) {
        pEvicted = pTexels;
        pTexels = g_aReadBack[i].pTexels;
        break;
      }
    if (pEvicted) {
      OzmMem_FreeFn(pEvicted);
      return pTexels;
    }
    memmove(&g_aReadBack[1], &g_aReadBack[0], sizeof(ReadBackEntry_s) * (size_t)g_nReadBack);
    g_aReadBack[0] = {pTexels, *puName};
    if (++g_nReadBack > kReadBackLimit) pEvicted = g_aReadBack[--g_nReadBack].pTexels;
  }
  OzmMem_FreeFn(pEvicted);
  return pTexels;
}

void *OzmTexture_c::GetPixels()
{
  if (m_pTexels) return m_pTexels;
  return m_puGPUTexture ? OzmTexture_ReadBack(this) : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Coverage

int32_t OzmTexture_c::IsTexelVisible(int32_t nX, int32_t nY)
{
  if (m_eElementType < 0 || m_eElementType > 2) return 1;
  if (nX < 0 || nY < 0 || nX >= m_nWidth || nY >= m_nHeight) return 0;
  const void *pTexels = GetPixels();
  if (!pTexels) return 0;
  const int64_t nTexel = (int64_t)nY * m_nWidth + nX;
  return IsElementVisible(pTexels, m_eElementType, GetChannelCount() == 4 ? nTexel * 4 + 3 : nTexel) ? 1 : 0;
}

const void *OzmTexture_c::EnsureRuns()
{
  if (GetChannelCount() != 4) return nullptr;
  const void *pTexels = GetPixels();
  if (!pTexels) return nullptr;
  if (!m_puHorizontalRuns) BuildCoverageRuns();
  return m_puHorizontalRuns && m_puVerticalRuns ? pTexels : nullptr;
}

int32_t OzmTexture_c::ClassifyRect(int32_t nX0, int32_t nX1, int32_t nY0, int32_t nY1)
{
  if (nX0 < 0 || nY0 < 0 || nX0 > nX1 || nY0 > nY1 || nX1 >= m_nWidth || nY1 >= m_nHeight)
    return eOzmTextureCoverageMixed;
  const void *pTexels = EnsureRuns();
  if (!pTexels) return eOzmTextureCoverageMixed;
  const int64_t nWidth = m_nWidth;
  const int32_t eElementType = m_eElementType;
  auto Class = [=](int64_t x, int64_t y) {
    return IsElementVisible(pTexels, eElementType, (y * nWidth + x) * 4 + 3);
  };
  const bool c = Class(nX0, nY0);
  if (nX1 - nX0 <= nY1 - nY0) {
    for (int32_t x = nX0; x <= nX1; ++x)
      if (m_puVerticalRuns[nY0 * nWidth + x] < nY1 - nY0 || Class(x, nY0) != c)
        return eOzmTextureCoverageMixed;
  } else {
    for (int32_t y = nY0; y <= nY1; ++y)
      if (m_puHorizontalRuns[y * nWidth + nX0] < nX1 - nX0 || Class(nX0, y) != c)
        return eOzmTextureCoverageMixed;
  }
  return c ? eOzmTextureCoverageVisible : eOzmTextureCoverageTransparent;
}

int32_t OzmTexture_c::ClassifySpan(int32_t nFirst, int32_t nLast)
{
  const int64_t nWidth = m_nWidth;
  const int64_t nTexels = m_eFormat == eOzmTextureFormat2D ? nWidth * m_nHeight : nWidth;
  if (nFirst < 0 || nFirst > nLast || nLast >= nTexels || m_nHeight < 1) return eOzmTextureCoverageMixed;
  const void *pTexels = EnsureRuns();
  if (!pTexels) return eOzmTextureCoverageMixed;
  const int32_t eElementType = m_eElementType;
  auto Class = [=](int64_t nTexel) { return IsElementVisible(pTexels, eElementType, nTexel * 4 + 3); };
  const bool c = Class(nFirst);
  if (m_eFormat == eOzmTextureFormat2D) {
    const int64_t r0 = nFirst / nWidth, c0 = nFirst % nWidth;
    const int64_t r1 = nLast / nWidth, c1 = nLast % nWidth;
    if (r0 != r1) {
      if (m_puHorizontalRuns[nFirst] < nWidth - 1 - c0) return eOzmTextureCoverageMixed;
      for (int64_t r = r0 + 1; r <= r1; ++r) {
        const int64_t nNeeded = r < r1 ? nWidth - 1 : c1;
        if (m_puHorizontalRuns[r * nWidth] < nNeeded || Class(r * nWidth) != c)
          return eOzmTextureCoverageMixed;
      }
      return c ? eOzmTextureCoverageVisible : eOzmTextureCoverageTransparent;
    }
  }
  // Within one row (row 0 for the other layouts).
  if (m_puHorizontalRuns[nFirst] < nLast - nFirst) return eOzmTextureCoverageMixed;
  return c ? eOzmTextureCoverageVisible : eOzmTextureCoverageTransparent;
}

int32_t OzmTexture_c::GetTransparencyClass()
{
  if (GetChannelCount() == 1) return eOzmTextureTranslucent;
  if (m_nTransparencyClass) return m_nTransparencyClass;
  const void *pTexels = GetPixels();
  if (!pTexels) return eOzmTextureTranslucent;
  const int64_t n = (int64_t)m_nWidth * m_nHeight;
  int32_t nClass = eOzmTextureOpaque;
  // Alpha at its full value is opaque, 0 cuts out, anything between is translucent.
  auto Scan = [&](auto *pAlpha, auto full) {
    for (int64_t i = 0; i < n; ++i) {
      const auto a = pAlpha[i * 4 + 3];
      if (a == 0)
        nClass = eOzmTextureCutOut;
      else if (!(a >= full)) {
        nClass = eOzmTextureTranslucent;
        return;
      }
    }
  };
  if (m_eElementType == eOzmTextureElementU8)
    Scan((const uint8_t *)pTexels, (uint8_t)255);
  else if (m_eElementType == eOzmTextureElementU16)
    Scan((const uint16_t *)pTexels, (uint16_t)65535);
  else if (m_eElementType == eOzmTextureElementR32)
    Scan((const float *)pTexels, 1.0f);
  m_nTransparencyClass = nClass;
  return nClass;
}

void OzmTexture_c::Sample1D(float *prOut, float)
{
  prOut[0] = prOut[1] = prOut[2] = prOut[3] = 0.0f;
}

void OzmTexture_c::Sample2D(float *prOut, float, float)
{
  prOut[0] = prOut[1] = prOut[2] = prOut[3] = 0.0f;
}

// ---------------------------------------------------------------------------------------------------
// OzmTexture_tc

template <typename ELEMENT, int LINEAR, int REPEAT>
void OzmTexture_tc<ELEMENT, LINEAR, REPEAT>::BuildCoverageRuns()
{
  if (GetChannelCount() != 4) return;
  const ELEMENT *pTexels = (const ELEMENT *)GetPixels();
  if (!pTexels) return;
  const int64_t nWidth = m_nWidth, nHeight = m_nHeight, n = nWidth * nHeight;
  OzmMem_FreeFn(m_puHorizontalRuns);
  OzmMem_FreeFn(m_puVerticalRuns);
  uint16_t *puH = (uint16_t *)OzmMem_MallocFn(sizeof(uint16_t) * (uint64_t)n);
  uint16_t *puV = (uint16_t *)OzmMem_MallocFn(sizeof(uint16_t) * (uint64_t)n);
  uint8_t *puClass = (uint8_t *)OzmMem_MallocFn((uint64_t)n);
  for (int64_t i = 0; i < n; ++i) {
    if constexpr (std::is_same_v<ELEMENT, float>)
      puClass[i] = !(pTexels[i * 4 + 3] == 0.0f);
    else
      puClass[i] = pTexels[i * 4 + 3] != 0;
  }
  // Backwards, so that each run extends the one after it; runs longer than 16 bits saturate.
  for (int64_t i = n - 1; i >= 0; --i) {
    const int64_t x = i % nWidth, y = i / nWidth;
    uint32_t h = x < nWidth - 1 && puClass[i] == puClass[i + 1] ? puH[i + 1] + 1u : 0u;
    uint32_t v = y < nHeight - 1 && puClass[i] == puClass[i + nWidth] ? puV[i + nWidth] + 1u : 0u;
    puH[i] = (uint16_t)(h > 0xFFFF ? 0xFFFF : h);
    puV[i] = (uint16_t)(v > 0xFFFF ? 0xFFFF : v);
  }
  OzmMem_FreeFn(puClass);
  m_puHorizontalRuns = puH;
  m_puVerticalRuns = puV;
}

template <typename ELEMENT, int LINEAR, int REPEAT>
void OzmTexture_tc<ELEMENT, LINEAR, REPEAT>::Sample1D(float *prOut, float rU)
{
  const ELEMENT *pTexels = (const ELEMENT *)GetPixels();
  if (!pTexels || m_nWidth < 1 || m_nHeight < 1) {
    prOut[0] = prOut[1] = prOut[2] = prOut[3] = 0.0f;
    return;
  }
  const int32_t nChannels = m_eFormat == eOzmTextureFormat1D ? 4 : 1;
  if constexpr (LINEAR) {
    int32_t i0, i1;
    const float f = LinearAxis<REPEAT>(rU, m_nWidth, &i0, &i1);
    float a[4], b[4];
    LoadTexel(pTexels, i0, nChannels, a);
    LoadTexel(pTexels, i1, nChannels, b);
    Lerp4(prOut, a, b, f);
  } else {
    LoadTexel(pTexels, NearestAxis<REPEAT>(rU, m_nWidth), nChannels, prOut);
  }
}

template <typename ELEMENT, int LINEAR, int REPEAT>
void OzmTexture_tc<ELEMENT, LINEAR, REPEAT>::Sample2D(float *prOut, float rU, float rV)
{
  const ELEMENT *pTexels = (const ELEMENT *)GetPixels();
  if (!pTexels || m_nWidth < 1 || m_nHeight < 1) {
    prOut[0] = prOut[1] = prOut[2] = prOut[3] = 0.0f;
    return;
  }
  const int32_t nChannels = m_eFormat == eOzmTextureFormat2D ? 4 : 1;
  const int64_t nWidth = m_nWidth;
  if constexpr (LINEAR) {
    int32_t x0, x1, y0, y1;
    const float f = LinearAxis<REPEAT>(rU, m_nWidth, &x0, &x1);
    const float g = LinearAxis<REPEAT>(rV, m_nHeight, &y0, &y1);
    float a[4], b[4], r0[4], r1[4];
    LoadTexel(pTexels, y0 * nWidth + x0, nChannels, a);
    LoadTexel(pTexels, y0 * nWidth + x1, nChannels, b);
    Lerp4(r0, a, b, f);
    LoadTexel(pTexels, y1 * nWidth + x0, nChannels, a);
    LoadTexel(pTexels, y1 * nWidth + x1, nChannels, b);
    Lerp4(r1, a, b, f);
    Lerp4(prOut, r0, r1, g);
  } else {
    const int64_t x = NearestAxis<REPEAT>(rU, m_nWidth), y = NearestAxis<REPEAT>(rV, m_nHeight);
    LoadTexel(pTexels, y * nWidth + x, nChannels, prOut);
  }
}

template class OzmTexture_tc<unsigned char, 0, 0>;
template class OzmTexture_tc<unsigned char, 0, 1>;
template class OzmTexture_tc<unsigned char, 1, 0>;
template class OzmTexture_tc<unsigned char, 1, 1>;
template class OzmTexture_tc<unsigned short, 0, 0>;
template class OzmTexture_tc<unsigned short, 0, 1>;
template class OzmTexture_tc<unsigned short, 1, 0>;
template class OzmTexture_tc<unsigned short, 1, 1>;
template class OzmTexture_tc<float, 0, 0>;
template class OzmTexture_tc<float, 0, 1>;
template class OzmTexture_tc<float, 1, 0>;
template class OzmTexture_tc<float, 1, 1>;

void OzmTexture_c::Bind(bool isForceNearest)
{
  const uint32_t *puName = GetData();
  if (!puName || m_nGPUTarget < 0) return;
  const GLenum eTarget = (GLenum)m_nGPUTarget;
  glEnable(eTarget);
  glBindTexture(eTarget, *puName);
  const GLint eFilter = m_nFilter == 0 || isForceNearest ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(eTarget, GL_TEXTURE_MIN_FILTER, eFilter);
  glTexParameteri(eTarget, GL_TEXTURE_MAG_FILTER, eFilter);
  const GLint eWrap = m_nWrap ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(eTarget, GL_TEXTURE_WRAP_S, eWrap);
  glTexParameteri(eTarget, GL_TEXTURE_WRAP_T, eWrap);
}
