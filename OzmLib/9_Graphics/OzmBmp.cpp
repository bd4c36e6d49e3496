#include "9_Graphics/OzmBmp.h"

#include <atomic>
#include <cstring>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"
#include "3_Collections/OzmGrowingList.h"

namespace {

const char *const kAllocationName = "OzmBmp_c::_cOzmBLOB";
const char *const kLockName = "OzmBmp_c::Lock";
constexpr int kMaxReferenceChain = 16; // a published reference can point back at itself
constexpr int32_t kScaledCacheLimit = 32;

std::atomic<bool (*)(int64_t, OzmBmp_c *)> g_pfnCreate{nullptr};
std::atomic<void (*)(int64_t, OzmBmp_c *)> g_pfnDelete{nullptr};
std::atomic<OzmBmp_c *(*)(int64_t)> g_pfnFind{nullptr};
bool g_isHooksRequired = false; // written by the foundation's start-up and shut-down only

void CheckHooks(const OzmBmpObjHooks_s *pHooks)
{
  if (!pHooks || !pHooks->pfnCreate || !pHooks->pfnDelete || !pHooks->pfnFind)
    OZM_ERROR("9_Graphics\\OzmBmp", "%s", "The object layer's bitmap hooks are missing");
}

bool IsValidSize(int32_t nWidth, int32_t nHeight)
{
  return nWidth >= 0 && nHeight >= 0 && (int64_t)nWidth * nHeight <= OzmBmp_c::kMaxPixels;
}

// Whether a pixel block of nBytes bytes holds nHeight rows of nWidth pixels, nPitch pixels apart. Size,
// pitch and block are published members that clients may set independently.
bool IsCovered(int64_t nBytes, int32_t nWidth, int32_t nHeight, int32_t nPitch)
{
  if (nWidth <= 0 || nHeight <= 0 || nPitch < nWidth) return false;
  return nBytes >= ((int64_t)(nHeight - 1) * nPitch + nWidth) * 4;
}

uint32_t NextStamp(int32_t &nCounter)
{
  const int32_t nStamp = nCounter;
  nCounter = (int32_t)((uint32_t)nCounter + 1);
  return (uint32_t)nStamp;
}

inline uint32_t Grey(uint32_t uColor)
{
  const uint32_t r = (uColor >> 16) & 0xFF, g = (uColor >> 8) & 0xFF, b = uColor & 0xFF;
  const uint32_t v = ((2 * r + 4 * g + b) / 7) * 192 / 256 + 64;
  return v << 16 | v << 8 | v;
}

inline int32_t Clamp255(int32_t n)
{
  return n < 0 ? 0 : n > 255 ? 255 : n;
}

} // namespace

// The pixels of a resolved bitmap, read through a handle that shares its block: they stay readable
// even when the bitmap itself goes (say, a derived bitmap dropped with the caches).
struct OzmBmpPixelSource_s
{
  explicit OzmBmpPixelSource_s(const OzmBmp_c *pBmp) : cBLOB(kAllocationName, eOzmBLOBUnmanaged)
  {
    if (!pBmp) return;
    const OzmBmp_c *pResolved = pBmp->Resolve();
    if (!IsCovered(pResolved->cBLOB.GetSize(), pResolved->cSize.nX, pResolved->cSize.nY, pResolved->nPitch))
      return;
    cBLOB.Assign(pResolved->cBLOB);
    puPixels = (const uint32_t *)cBLOB.GetBuffer();
    nWidth = pResolved->cSize.nX;
    nHeight = pResolved->cSize.nY;
    nPitch = pResolved->nPitch;
  }
  bool Has(int64_t x, int64_t y) const { return puPixels && x >= 0 && y >= 0 && x < nWidth && y < nHeight; }
  uint32_t At(int64_t x, int64_t y) const { return puPixels[y * nPitch + x]; } // storage row y

  OzmTypedBLOB_tc<eOzmBLOBFormatU32, 1> cBLOB;
  const uint32_t *puPixels = nullptr;
  int32_t nWidth = 0, nHeight = 0, nPitch = 0;
};

// ---------------------------------------------------------------------------------------------------
// Derived caches: each entry owns its bitmap; entries are plain values, so moving them within a list
// moves the ownership and deletes nothing.

struct OzmDisabledBmp_c
{
  OzmBmp_c *pcBmp;
  const OzmBmp_c *pcOverlay; // key only, never read through
  int32_t nStamp;
};

struct OzmScaledBmp_c
{
  OzmBmp_c *pcBmp;
  int32_t nWidth;
  int32_t nHeight;
  int32_t nStamp;
  uint32_t uBackground;
};

class OzmBmpCaches_c
{
public:
  ~OzmBmpCaches_c()
  {
    for (int32_t i = 0; i < lcDisabled.GetCount(); ++i)
      delete lcDisabled[i].pcBmp;
    for (int32_t i = 0; i < lcScaled.GetCount(); ++i)
      delete lcScaled[i].pcBmp;
  }

  OzmGrowingList_tc<OzmDisabledBmp_c, int32_t, 0> lcDisabled{"_lcOzmDisabledBmp"};
  OzmGrowingList_tc<OzmScaledBmp_c, int32_t, 4> lcScaled{"_lcOzmScaledBmp"};
};

// ---------------------------------------------------------------------------------------------------
// Hooks and names

void OzmBmp_SetObjHooks(const OzmBmpObjHooks_s *pHooks)
{
  if (g_isHooksRequired) CheckHooks(pHooks);
  g_pfnCreate.store(pHooks ? pHooks->pfnCreate : nullptr, std::memory_order_release);
  g_pfnDelete.store(pHooks ? pHooks->pfnDelete : nullptr, std::memory_order_release);
  g_pfnFind.store(pHooks ? pHooks->pfnFind : nullptr, std::memory_order_release);
}

void OzmBmp_RequireObjHooks(bool isRequired)
{
  if (isRequired) {
    const OzmBmpObjHooks_s oHooks = {g_pfnCreate.load(std::memory_order_acquire),
                                     g_pfnDelete.load(std::memory_order_acquire),
                                     g_pfnFind.load(std::memory_order_acquire)};
    CheckHooks(&oHooks);
  }
  g_isHooksRequired = isRequired;
}

int64_t OzmBmp_HashName(const char *szName)
{
  const size_t nLength = szName ? strlen(szName) : 0;
  uint8_t aBuffer[128] = {};
  if (nLength)
    for (size_t k = 0; k < sizeof aBuffer; ++k)
      aBuffer[k] = (uint8_t)szName[k % nLength];
  const size_t nWords = nLength <= 128 ? (nLength + 3) / 4 : 32;
  uint32_t h = 0, a = 8543543, b = 8964567;
  for (size_t i = 0; i < nWords; ++i) {
    uint32_t w;
    memcpy(&w, aBuffer + 4 * i, 4); // little-endian
    h += a * w;
    a += b;
    b ^= h * 954354u + 654654u;
  }
  uint32_t uID = (h << 17) | (h >> 15);
  if (uID <= 1000000) uID += 1000000;
  return (int64_t)uID;
}

// ---------------------------------------------------------------------------------------------------
// Construction and state

OzmBmp_c::OzmBmp_c() : cBLOB(kAllocationName, eOzmBLOBUnmanaged) {}

OzmBmp_c::OzmBmp_c(const OzmBmp_c &rSource) : OzmBmp_c()
{
  *this = rSource;
}

OzmBmp_c::OzmBmp_c(int32_t nWidth, int32_t nHeight, int32_t nFillColor, const char *szName) : OzmBmp_c()
{
  if (IsValidSize(nWidth, nHeight)) {
    if ((int64_t)nWidth * nHeight > 0) {
      OzmMem_Fill32(AllocatePixels(nWidth, nHeight), (uint32_t)nFillColor, (int64_t)nWidth * nHeight);
      cBLOB.UnlockBuffer();
    }
    cSize = {nWidth, nHeight};
    nPitch = nWidth;
  }
  if (szName) Publish(szName);
}

OzmBmp_c::OzmBmp_c(const void *pPixels, int32_t nWidth, int32_t nHeight, const char *szName) : OzmBmp_c()
{
  if (pPixels && IsValidSize(nWidth, nHeight) && (int64_t)nWidth * nHeight > 0) {
    memcpy(AllocatePixels(nWidth, nHeight), pPixels, (size_t)nWidth * (size_t)nHeight * 4);
    cBLOB.UnlockBuffer();
  }
  if (szName) Publish(szName);
}

OzmBmp_c::OzmBmp_c(const OzmBmp_c &rSource, int32_t nX, int32_t nY, int32_t nWidth, int32_t nHeight,
                   const char *szName)
    : OzmBmp_c()
{
  if (IsValidSize(nWidth, nHeight) && (int64_t)nWidth * nHeight > 0) {
    const OzmBmpPixelSource_s oSource(&rSource);
    uint32_t *puOut = AllocatePixels(nWidth, nHeight);
    for (int32_t i = 0; i < nHeight; ++i) {
      uint32_t *puRow = puOut + (int64_t)(nHeight - 1 - i) * nWidth;
      const int64_t nSourceRow = (int64_t)oSource.nHeight - nY - i - 1;
      for (int32_t j = 0; j < nWidth; ++j) {
        const int64_t nSourceX = (int64_t)nX + j;
        puRow[j] = oSource.Has(nSourceX, nSourceRow) ? oSource.At(nSourceX, nSourceRow) : OZMBMP_KEY;
      }
    }
    cBLOB.UnlockBuffer();
  }
  if (szName) Publish(szName);
}

OzmBmp_c::~OzmBmp_c()
{
  Clear();
}

OzmBmp_c &OzmBmp_c::operator=(const OzmBmp_c &rSource)
{
  if (&rSource == this) return *this;
  // Taken before Clear: the source may be one of this bitmap's derived pictures.
  const int64_t nReference = rSource.m_nOwnObjID != -1 ? rSource.m_nOwnObjID : rSource.oBmpObj;
  OzmTypedBLOB_tc<eOzmBLOBFormatU32, 1> cPixels(kAllocationName, eOzmBLOBUnmanaged);
  const OzmBmpSize_s cSourceSize = rSource.cSize;
  const int32_t nSourcePitch = rSource.nPitch;
  if (nReference == -1) cPixels.Assign(rSource.cBLOB);
  Clear();
  if (nReference != -1) {
    oBmpObj = nReference;
  } else {
    cBLOB.Assign(cPixels);
    cSize = cSourceSize;
    nPitch = nSourcePitch;
  }
  return *this;
}

OzmBmp_c &OzmBmp_c::operator=(const OzmBmp_c *pSource)
{
  if (pSource) return *this = *pSource;
  Clear();
  return *this;
}

void OzmBmp_c::AssignAndOverlay(const OzmBmp_c *pSource, const OzmBmp_c *pOverlay)
{
  *this = pSource;
  if (pOverlay) Overlay(pOverlay);
}

void OzmBmp_c::Publish(const char *szName)
{
  if (!szName || !*szName) return;
  if (m_nOwnObjID != -1) {
    const int64_t nOld = m_nOwnObjID;
    m_nOwnObjID = -1;
    if (auto pfnDelete = g_pfnDelete.load(std::memory_order_acquire)) pfnDelete(nOld, this);
  }
  auto pfnCreate = g_pfnCreate.load(std::memory_order_acquire);
  if (!pfnCreate) return; // no object layer: nothing to publish into
  const int64_t nID = OzmBmp_HashName(szName);
  // Only an object that was made is ours to delete later.
  if (pfnCreate(nID, this)) m_nOwnObjID = nID;
}

void OzmBmp_c::Clear()
{
  oBmpObj = -1;
  cBLOB.Clear();
  cSize = {0, 0};
  nPitch = 0;
  m_nUseCounter = 0;
  DropCaches();
  if (m_nOwnObjID != -1) {
    const int64_t nOld = m_nOwnObjID;
    m_nOwnObjID = -1;
    if (auto pfnDelete = g_pfnDelete.load(std::memory_order_acquire)) pfnDelete(nOld, this);
  }
}

void OzmBmp_c::SetSize(int32_t nWidth, int32_t nHeight)
{
  Clear();
  if (!IsValidSize(nWidth, nHeight)) return;
  if ((int64_t)nWidth * nHeight > 0) {
    AllocatePixels(nWidth, nHeight);
    cBLOB.UnlockBuffer();
  }
  cSize = {nWidth, nHeight};
  nPitch = nWidth;
}

uint32_t *OzmBmp_c::AllocatePixels(int32_t nWidth, int32_t nHeight)
{
  const int64_t nBytes = (int64_t)nWidth * nHeight * 4;
  cBLOB.Allocate(nBytes);
  uint32_t *puPixels = (uint32_t *)cBLOB.LockBuffer(kLockName);
  cBLOB.SetSize(nBytes);
  cSize = {nWidth, nHeight};
  nPitch = nWidth;
  return puPixels;
}

void OzmBmp_c::DropCaches()
{
  delete m_pCaches;
  m_pCaches = nullptr;
}

OzmBmpCaches_c *OzmBmp_c::Caches()
{
  if (!m_pCaches) m_pCaches = new OzmBmpCaches_c;
  return m_pCaches;
}

// A change to a reference first makes it a copy of what it refers to, so that the change has pixels
// to land in.
uint32_t *OzmBmp_c::LockOwnPixels()
{
  if (oBmpObj != -1) {
    const OzmBmp_c *pResolved = Resolve();
    if (pResolved != this) {
      const OzmBmpSize_s cResolvedSize = pResolved->cSize;
      const int32_t nResolvedPitch = pResolved->nPitch;
      cBLOB.Assign(pResolved->cBLOB);
      cSize = cResolvedSize;
      nPitch = nResolvedPitch;
      oBmpObj = -1;
    }
  }
  return LockPixels();
}

// ---------------------------------------------------------------------------------------------------
// Access

OzmBmp_c *OzmBmp_c::Resolve()
{
  return const_cast<OzmBmp_c *>(static_cast<const OzmBmp_c *>(this)->Resolve());
}

const OzmBmp_c *OzmBmp_c::Resolve() const
{
  const OzmBmp_c *pBmp = this;
  auto pfnFind = g_pfnFind.load(std::memory_order_acquire);
  for (int i = 0; pfnFind && pBmp->oBmpObj != -1 && i < kMaxReferenceChain; ++i) {
    const OzmBmp_c *pNext = pfnFind(pBmp->oBmpObj);
    if (!pNext || pNext == pBmp) break;
    pBmp = pNext;
  }
  return pBmp;
}

int32_t OzmBmp_c::GetWidth() const
{
  return Resolve()->cSize.nX;
}

int32_t OzmBmp_c::GetHeight() const
{
  return Resolve()->cSize.nY;
}

int32_t OzmBmp_c::GetPitch() const
{
  return Resolve()->nPitch;
}

void OzmBmp_c::GetSize(int32_t *pnWidth, int32_t *pnHeight) const
{
  const OzmBmp_c *pResolved = Resolve();
  if (pnWidth) *pnWidth = pResolved->cSize.nX;
  if (pnHeight) *pnHeight = pResolved->cSize.nY;
}

bool OzmBmp_c::IsEmpty() const
{
  const OzmBmp_c *pResolved = Resolve();
  return pResolved->cSize.nX == 0 || pResolved->cSize.nY == 0;
}

const uint32_t *OzmBmp_c::GetPixels() const
{
  if (!IsCovered(cBLOB.GetSize(), cSize.nX, cSize.nY, nPitch)) return nullptr;
  return (const uint32_t *)cBLOB.GetBuffer();
}

uint32_t *OzmBmp_c::LockPixels()
{
  DropCaches();
  if (!IsCovered(cBLOB.GetSize(), cSize.nX, cSize.nY, nPitch)) return nullptr;
  return (uint32_t *)cBLOB.LockBuffer(kLockName);
}

void OzmBmp_c::UnlockPixels()
{
  cBLOB.UnlockBuffer();
}

// ---------------------------------------------------------------------------------------------------
// Drawing

void OzmBmp_c::Overlay(const OzmBmp_c *pOther)
{
  // Read first: the other bitmap may be one of the derived pictures that go with the caches.
  const OzmBmpPixelSource_s oOther(pOther);
  DropCaches();
  if (!pOther) return;
  uint32_t *puPixels = LockOwnPixels();
  if (!puPixels) return;
  const int32_t nRows = cSize.nY < oOther.nHeight ? cSize.nY : oOther.nHeight;
  const int32_t nColumns = cSize.nX < oOther.nWidth ? cSize.nX : oOther.nWidth;
  for (int32_t i = 0; i < nRows; ++i) {
    uint32_t *puRow = puPixels + (int64_t)i * nPitch;
    const uint32_t *puOther = oOther.puPixels + (int64_t)i * oOther.nPitch;
    for (int32_t j = 0; j < nColumns; ++j)
      if (puOther[j] != OZMBMP_KEY) puRow[j] = puOther[j];
  }
  UnlockPixels();
}

void OzmBmp_c::SetPixel(int32_t nX, int32_t nY, uint32_t uColor)
{
  DropCaches();
  const OzmBmp_c *pResolved = Resolve();
  if (nX < 0 || nY < 0 || nX >= pResolved->cSize.nX || nY >= pResolved->cSize.nY) return;
  uint32_t *puPixels = LockOwnPixels();
  if (!puPixels) return;
  puPixels[(int64_t)(cSize.nY - 1 - nY) * nPitch + nX] = uColor;
  UnlockPixels();
}

void OzmBmp_c::MakeSwatch(int32_t nRed, int32_t nGreen, int32_t nBlue, int32_t nAlpha, int32_t nWidth,
                          int32_t nHeight)
{
  SetSize(nWidth, nHeight);
  uint32_t *puPixels = LockPixels();
  if (!puPixels) return;
  const uint32_t r = (uint32_t)Clamp255(nRed), g = (uint32_t)Clamp255(nGreen), b = (uint32_t)Clamp255(nBlue);
  const uint32_t a = (uint32_t)Clamp255(nAlpha);
  const uint32_t uPlain = r << 16 | g << 8 | b;
  for (int32_t i = 0; i < nHeight; ++i) {
    uint32_t *puRow = puPixels + (int64_t)i * nWidth;
    for (int32_t j = 0; j < nWidth; ++j) {
      if (i == 0 || j == 0 || i == nHeight - 1 || j == nWidth - 1) {
        puRow[j] = 0;
      } else if (i < nHeight / 2) {
        const uint32_t uChecker = (((uint32_t)i ^ (uint32_t)j) & 4 ? 255u : 128u) * (255 - a);
        puRow[j] =
            ((uChecker + r * a) / 255) << 16 | ((uChecker + g * a) / 255) << 8 | (uChecker + b * a) / 255;
      } else {
        puRow[j] = uPlain;
      }
    }
  }
  UnlockPixels();
}

void OzmBmp_c::ResampleFrom(const uint32_t *puSource, int32_t nSourceWidth, int32_t nSourceHeight,
                            int32_t nSourcePitch, uint32_t uBackground)
{
  DropCaches();
  if (!puSource || nSourceWidth <= 0 || nSourceHeight <= 0 || nSourcePitch < nSourceWidth) return;
  uint32_t *puOut = LockPixels();
  if (!puOut) return;
  const int32_t nWidth = cSize.nX, nHeight = cSize.nY;
  const int S = nSourceWidth > nWidth || nSourceHeight > nHeight ? 3 : 1;
  // Each byte a + (b - a) x t, truncated.
  auto Lerp = [](uint32_t a, uint32_t b, float t) -> uint32_t {
    return (uint32_t)(int32_t)((float)a + (float)((int32_t)b - (int32_t)a) * t);
  };
  for (int32_t i = 0; i < nHeight; ++i) {
    uint32_t *puRow = puOut + (int64_t)i * nPitch;
    for (int32_t k = 0; k < nWidth; ++k) {
      uint32_t aSum[3] = {0, 0, 0}; // blue, green, red
      bool isSeen = false;
      for (int l = 0; l < S; ++l)
        for (int m = 0; m < S; ++m) {
          const float y = ((float)i + (float)l / (float)S) / (float)nHeight * (float)nSourceHeight;
          const float x = ((float)k + (float)m / (float)S) / (float)nWidth * (float)nSourceWidth;
          int32_t y0 = (int32_t)y, x0 = (int32_t)x;
          const float fy = y - (float)y0, fx = x - (float)x0;
          if (y0 > nSourceHeight - 1) y0 = nSourceHeight - 1;
          if (x0 > nSourceWidth - 1) x0 = nSourceWidth - 1;
          const int32_t y1 = y0 + 1 < nSourceHeight ? y0 + 1 : nSourceHeight - 1;
          const int32_t x1 = x0 + 1 < nSourceWidth ? x0 + 1 : nSourceWidth - 1;
          uint32_t p[4] = {
              puSource[(int64_t)y0 * nSourcePitch + x0], puSource[(int64_t)y0 * nSourcePitch + x1],
              puSource[(int64_t)y1 * nSourcePitch + x0], puSource[(int64_t)y1 * nSourcePitch + x1]};
          for (uint32_t &u : p) {
            if (u != OZMBMP_KEY)
              isSeen = true;
            else
              u = uBackground;
          }
          for (int c = 0; c < 3; ++c) {
            const int nShift = 8 * c;
            const uint32_t uTop = Lerp((p[0] >> nShift) & 0xFF, (p[1] >> nShift) & 0xFF, fx);
            const uint32_t uBottom = Lerp((p[2] >> nShift) & 0xFF, (p[3] >> nShift) & 0xFF, fx);
            aSum[c] += Lerp(uTop, uBottom, fy);
          }
        }
      if (!isSeen) {
        puRow[k] = OZMBMP_KEY;
        continue;
      }
      if (S * S > 1)
        for (uint32_t &u : aSum)
          u /= (uint32_t)(S * S);
      puRow[k] = aSum[2] << 16 | aSum[1] << 8 | aSum[0];
    }
  }
  UnlockPixels();
}

// ---------------------------------------------------------------------------------------------------
// Derived pictures

OzmBmp_c *OzmBmp_c::GetDisabledBmp(const OzmBmp_c *pOverlay)
{
  OzmBmp_c *pResolved = Resolve();
  OzmBmpCaches_c *pCaches = pResolved->Caches();
  for (int32_t i = 0; i < pCaches->lcDisabled.GetCount(); ++i) {
    OzmDisabledBmp_c &rEntry = pCaches->lcDisabled[i];
    if (rEntry.pcOverlay == pOverlay) {
      rEntry.nStamp = (int32_t)NextStamp(pResolved->m_nUseCounter);
      return rEntry.pcBmp;
    }
  }
  const OzmBmpPixelSource_s oSource(pResolved), oOverlay(pOverlay);
  OzmBmp_c *pDisabled = new OzmBmp_c(pResolved->cSize.nX, pResolved->cSize.nY, 0xFFFFFF, nullptr);
  pCaches->lcDisabled.Append({pDisabled, pOverlay, (int32_t)NextStamp(pResolved->m_nUseCounter)});
  if (uint32_t *puOut = pDisabled->LockPixels()) {
    for (int32_t i = 0; i < pDisabled->cSize.nY; ++i)
      for (int32_t j = 0; j < pDisabled->cSize.nX; ++j) {
        uint32_t u;
        if (oOverlay.Has(j, i) && oOverlay.At(j, i) != OZMBMP_KEY)
          u = oOverlay.At(j, i);
        else if (oSource.Has(j, i))
          u = oSource.At(j, i);
        else
          continue;
        puOut[(int64_t)i * pDisabled->nPitch + j] = u == OZMBMP_KEY ? OZMBMP_KEY : Grey(u);
      }
    pDisabled->UnlockPixels();
  }
  return pDisabled;
}

OzmBmp_c *OzmBmp_c::GetScaledBmp(int32_t nWidth, int32_t nHeight, uint32_t uBackground)
{
  OzmBmp_c *pResolved = Resolve();
  if (pResolved->cSize.nX == 0 || pResolved->cSize.nY == 0) return nullptr;
  if (nWidth == pResolved->cSize.nX && nHeight == pResolved->cSize.nY) return pResolved;
  if (!IsValidSize(nWidth, nHeight) || (int64_t)nWidth * nHeight == 0) return nullptr;
  OzmBmpCaches_c *pCaches = pResolved->Caches();
  auto &lcScaled = pCaches->lcScaled;
  for (int32_t i = 0; i < lcScaled.GetCount(); ++i) {
    OzmScaledBmp_c &rEntry = lcScaled[i];
    if (rEntry.nWidth == nWidth && rEntry.nHeight == nHeight && rEntry.uBackground == uBackground) {
      rEntry.nStamp = (int32_t)NextStamp(pResolved->m_nUseCounter);
      return rEntry.pcBmp;
    }
  }
  if (lcScaled.GetCount() >= kScaledCacheLimit) {
    int32_t nOldest = 0;
    for (int32_t i = 1; i < lcScaled.GetCount(); ++i)
      if (lcScaled[i].nStamp < lcScaled[nOldest].nStamp) nOldest = i;
    delete lcScaled[nOldest].pcBmp;
    lcScaled.RemoveAt(nOldest);
  }
  const OzmBmpPixelSource_s oSource(pResolved);
  OzmBmp_c *pScaled = new OzmBmp_c(nWidth, nHeight, 0, nullptr);
  pScaled->ResampleFrom(oSource.puPixels, oSource.nWidth, oSource.nHeight, oSource.nPitch, uBackground);
  lcScaled.Append({pScaled, nWidth, nHeight, (int32_t)NextStamp(pResolved->m_nUseCounter), uBackground});
  return pScaled;
}
