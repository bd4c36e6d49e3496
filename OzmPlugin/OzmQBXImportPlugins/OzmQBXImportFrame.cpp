#include "OzmQBXImportFrame.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace Ozm::KavraLib;

namespace OzmQBXImport {

// --- Common operations ------------------------------------------------------------------------------------

InputQBXDescriptor *ImportPluginBase::GetInputQBXDescriptor(InputQBXDescriptor *pOut, int32_t nIndex)
{
  if (pOut) *pOut = InputQBXDescriptor{};
  return pOut;
}

InputShapeDescriptor *ImportPluginBase::GetInputShapeDescriptor(InputShapeDescriptor *pOut, int32_t nIndex)
{
  if (pOut) *pOut = InputShapeDescriptor{};
  return pOut;
}

InputPropertyDescriptor *ImportPluginBase::GetInputPropertyDescriptor(InputPropertyDescriptor *pOut,
                                                                      int32_t nIndex)
{
  if (pOut) {
    *pOut = InputPropertyDescriptor{};
    pOut->uFlags = 3;
  }
  return pOut;
}

bool MergeElementBlock(ProxyBLOB *pTarget, const ProxyBLOB *pSource)
{
  if (!pTarget || !pSource) return false;
  const int64_t nSourceSize = pSource->GetAllocatedSize();
  const uint8_t *pBytes = static_cast<const uint8_t *>(pSource->GetBuffer());
  if (!pBytes || nSourceSize < 8) return false;
  int32_t nFirst, nCount;
  memcpy(&nFirst, pBytes, 4);
  memcpy(&nCount, pBytes + 4, 4);
  if (nFirst < 0 || nCount < 0 || (nSourceSize - 8) / 8 < nCount) return false;
  const int64_t nNeeded = ((int64_t)nFirst + nCount) * 8;
  if (pTarget->GetAllocatedSize() < nNeeded) pTarget->Resize(nNeeded);
  if (pTarget->GetAllocatedSize() < nNeeded) return false;
  uint8_t *pTargetBytes = static_cast<uint8_t *>(pTarget->LockBuffer());
  if (!pTargetBytes) {
    pTarget->UnlockBufferAndSetSize();
    return false;
  }
  if (nCount) memcpy(pTargetBytes + (int64_t)nFirst * 8, pBytes + 8, (size_t)nCount * 8);
  pTarget->UnlockBufferAndSetSize();
  return true;
}

// --- Bricks -----------------------------------------------------------------------------------------------

bool PlaceBrick(VolumeDataChunk *pChunk, DataBlock *pBlock, int32_t eFormat, const int64_t anVolumeSize[6],
                BrickPlacement &rPlacement)
{
  if (!pChunk || !pBlock || pChunk->GetLOD() != 0) return false;
  int32_t *pnMin = rPlacement.anMin, *pnEnd = rPlacement.anEnd;
  pChunk->GetMinMax(pnMin, pnEnd);
  for (int32_t v = 0; v < 6; ++v) {
    if (pnMin[v] < 0 || pnEnd[v] <= pnMin[v] || pnEnd[v] > anVolumeSize[v]) return false;
    rPlacement.anPitch[v] = 0;
  }
  if (pBlock->GetFormat() != eFormat || pBlock->GetComponentCount() != 1) return false;
  const int32_t nDimensions = pChunk->GetDimensionality();
  if (nDimensions < 1 || nDimensions > 4 || pBlock->GetDimensionality() < nDimensions) return false;
  int32_t anSize[4], anAllocated[4], anPitch[4];
  pBlock->GetSize(anSize[0], anSize[1], anSize[2], anSize[3]);
  pBlock->GetAllocatedSize(anAllocated[0], anAllocated[1], anAllocated[2], anAllocated[3]);
  pBlock->GetPitch(anPitch[0], anPitch[1], anPitch[2], anPitch[3]);
  int64_t nAllocated = 1, nLastElement = 0;
  for (int32_t k = 0; k < 4; ++k) {
    if (anAllocated[k] < 1) return false;
    nAllocated *= anAllocated[k];
  }
  bool abHeld[6] = {};
  int32_t nPrevious = -1;
  for (int32_t k = 0; k < nDimensions; ++k) {
    const int32_t v = pChunk->GetDimension(k);
    if (v <= nPrevious || v > 5) return false;
    nPrevious = v;
    const int64_t nSpan = (int64_t)pnEnd[v] - pnMin[v];
    if (nSpan > anSize[k] || anSize[k] > anAllocated[k] || anPitch[k] < 1) return false;
    rPlacement.anPitch[v] = anPitch[k];
    nLastElement += (nSpan - 1) * anPitch[k];
    abHeld[v] = true;
  }
  for (int32_t v = 0; v < 6; ++v)
    if (!abHeld[v] && pnEnd[v] - pnMin[v] != 1) return false;
  if (pnEnd[0] - pnMin[0] > 1 && rPlacement.anPitch[0] != 1) return false;
  if (nLastElement >= nAllocated) return false;
  rPlacement.pData = pBlock->GetWriteBuffer((DataBlock::Format)eFormat);
  return rPlacement.pData != nullptr;
}

// --- BLOB factory -----------------------------------------------------------------------------------------

namespace {
ProxyBLOBFactory *g_pBLOBFactory = nullptr; // set once by the init entry point, before any instance exists
}

ProxyBLOBFactory *GetBLOBFactory()
{
  return g_pBLOBFactory;
}

void SetBLOBFactory(ProxyBLOBFactory *pFactory)
{
  g_pBLOBFactory = pFactory;
}

// --- Files ------------------------------------------------------------------------------------------------

namespace {

// Length of the well-formed UTF-8 sequence at p (shortest form, no surrogates, at most U+10FFFF), or 0.
size_t Utf8SequenceLength(const unsigned char *p, size_t nLeft)
{
  const unsigned char c = p[0];
  if (c < 0x80) return 1;
  size_t n;
  uint32_t uMin, u;
  if ((c & 0xE0) == 0xC0) {
    n = 2, uMin = 0x80, u = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3, uMin = 0x800, u = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4, uMin = 0x10000, u = c & 0x07;
  } else {
    return 0;
  }
  if (nLeft < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    u = (u << 6) | (p[i] & 0x3F);
  }
  if (u < uMin || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return 0;
  return n;
}

// Windows-1252 code points of 0x80 to 0x9F; its five unassigned bytes keep their own values.
constexpr uint16_t c_auCP1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                         0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(std::string &s, uint32_t u)
{
  if (u < 0x80) {
    s += (char)u;
  } else if (u < 0x800) {
    s += (char)(0xC0 | (u >> 6));
    s += (char)(0x80 | (u & 0x3F));
  } else {
    s += (char)(0xE0 | (u >> 12));
    s += (char)(0x80 | ((u >> 6) & 0x3F));
    s += (char)(0x80 | (u & 0x3F));
  }
}

} // namespace

bool FileSystemName(const std::string &sName, std::string &rsOut)
{
  const unsigned char *p = reinterpret_cast<const unsigned char *>(sName.data());
  const size_t nSize = sName.size();
  bool isUtf8 = true;
  for (size_t i = 0; i < nSize && isUtf8;) {
    const size_t n = Utf8SequenceLength(p + i, nSize - i);
    isUtf8 = n > 0;
    i += n;
  }
  if (isUtf8) {
    rsOut = sName;
  } else {
    rsOut.clear();
    for (size_t i = 0; i < nSize; ++i)
      AppendUtf8(rsOut, p[i] >= 0x80 && p[i] < 0xA0 ? c_auCP1252High[p[i] - 0x80] : p[i]);
  }
  return !rsOut.empty() && rsOut.size() < PATH_MAX;
}

bool InputFile::Open(const std::string &sName)
{
  Close();
  std::string sPath;
  if (!FileSystemName(sName, sPath)) return false;
  do {
    nDescriptor = open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
  } while (nDescriptor < 0 && errno == EINTR);
  if (nDescriptor < 0) return false;
  struct stat oStat;
  if (fstat(nDescriptor, &oStat) != 0 || S_ISDIR(oStat.st_mode)) {
    Close();
    return false;
  }
  return true;
}

void InputFile::Close()
{
  if (nDescriptor >= 0) close(nDescriptor);
  nDescriptor = -1;
}

int64_t InputFile::Size() const
{
  struct stat oStat;
  if (nDescriptor < 0 || fstat(nDescriptor, &oStat) != 0) return -1;
  return (int64_t)oStat.st_size;
}

bool InputFile::ReadAt(int64_t nOffset, void *pBuffer, int64_t nSize) const
{
  if (nDescriptor < 0 || nOffset < 0 || nSize < 0) return false;
  uint8_t *p = static_cast<uint8_t *>(pBuffer);
  while (nSize > 0) {
    const ssize_t n = pread(nDescriptor, p, (size_t)nSize, (off_t)nOffset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n, nOffset += n, nSize -= n;
  }
  return true;
}

std::string Format(const char *szFormat, ...)
{
  char szText[512];
  va_list oArguments;
  va_start(oArguments, szFormat);
  const int n = vsnprintf(szText, sizeof szText, szFormat, oArguments);
  va_end(oArguments);
  if (n < 0) return std::string();
  if ((size_t)n < sizeof szText) return std::string(szText, (size_t)n);
  std::string s((size_t)n, '\0');
  va_start(oArguments, szFormat);
  vsnprintf(s.data(), s.size() + 1, szFormat, oArguments);
  va_end(oArguments);
  return s;
}

} // namespace OzmQBXImport
