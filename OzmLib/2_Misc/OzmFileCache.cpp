#include "2_Misc/OzmFileCache.h"

#include <cstring>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmFileSystemCache.h"
#include "2_Misc/OzmMem.h"

#define OZMFILECACHE_SRC "2_Misc\\OzmFileCache"

namespace {

constexpr uint32_t kWriteFlags = eOzmFile_Write | eOzmFile_ReadWrite;

// Position arithmetic on caller offsets saturates instead of overflowing.
int64_t AddClamped(int64_t a, int64_t b)
{
  int64_t nSum;
  if (!__builtin_add_overflow(a, b, &nSum)) return nSum;
  return b < 0 ? INT64_MIN : INT64_MAX;
}

} // namespace

// OzmFileCache_c -----------------------------------------------------------------------------------------

OzmFileCache_c::OzmFileCache_c(const char *szPath, uint64_t uKey)
    : oMutex("OzmFileCache"), oDirect(szPath), uKey(uKey)
{
  OzmFileSystemCache_c::AddUsedBytes(kRecordBytes);
}

OzmFileCache_c::~OzmFileCache_c()
{
  FreeWindow();
  OzmFileSystemCache_c::AddUsedBytes(-kRecordBytes);
}

void OzmFileCache_c::Reserved()
{
  OzmDebug_CheckFailed(OZM_KIND_ERROR, OZMFILECACHE_SRC, __LINE__, "", "");
}

bool OzmFileCache_c::Reserve(int64_t nNeeded)
{
  if (nNeeded <= nWindowCapacity) return false;
  // Room for what is needed and as much again, in whole KiB, never more than a window.
  int64_t nCapacity = ((nNeeded + nWindowCapacity) / 1024 + 1) * 1024;
  if (nCapacity > kWindowSize) nCapacity = kWindowSize > nNeeded ? kWindowSize : nNeeded;
  puWindow = (uint8_t *)OzmMem_ReAllocFn(puWindow, (uint64_t)nCapacity);
  OzmFileSystemCache_c::AddUsedBytes(nCapacity - nWindowCapacity);
  nWindowCapacity = nCapacity;
  return true;
}

bool OzmFileCache_c::Load(int64_t nEnd)
{
  const int64_t nFrom = nWindowStart + nWindowLength, nCount = nEnd - nWindowLength;
  if (nCount <= 0) return true;
  if (!EnsureDirect(false) || oDirect.Seek(nFrom, eOzmFileSeek_Begin) != nFrom) return false;
  if (oDirect.Read(puWindow + nWindowLength, nCount) != nCount) return false;
  nWindowLength = nEnd;
  return true;
}

bool OzmFileCache_c::EnsureDirect(bool isWrite)
{
  if (oDirect.IsOpen() && (!isWrite || (oDirect.uOpenFlags & kWriteFlags))) return true;
  if (!isListed.load()) return false;
  const bool isWriteMode = isWrite || (uFlags & eWriting);
  return oDirect.Open(isWriteMode ? 0x54 : 0x41, oTemplate.uState ? oTemplate.uBits : 3);
}

bool OzmFileCache_c::WriteBack()
{
  if (!(uFlags & eChanged)) return !oDirect.IsOpen() || oDirect.Flush();
  if (!EnsureDirect(true) || oDirect.Seek(nWindowStart, eOzmFileSeek_Begin) != nWindowStart) return false;
  if (oDirect.Write(puWindow, nWindowLength) != nWindowLength || !oDirect.Flush())
    OZM_ERROR(OZMFILECACHE_SRC, "Unable to flush file to disk!");
  uFlags &= ~eChanged;
  if (nOpenCount <= 0) oDirect.Close(); // a closed cached file holds no descriptor
  return true;
}

void OzmFileCache_c::WriteBackOrDie()
{
  if ((uFlags & eChanged) && !WriteBack()) OZM_ERROR(OZMFILECACHE_SRC, "Unable to flush file to disk!");
}

void OzmFileCache_c::DropWindow()
{
  if (puWindow) {
    WriteBackOrDie();
    FreeWindow();
  }
  nMode = 0;
}

void OzmFileCache_c::FreeWindow()
{
  if (puWindow) OzmMem_FreeFn(puWindow);
  OzmFileSystemCache_c::AddUsedBytes(-nWindowCapacity);
  puWindow = nullptr;
  nWindowCapacity = nWindowLength = 0;
  uFlags &= ~eChanged;
}

void OzmFileCache_c::Reset()
{
  FreeWindow();
  oDirect.Close();
  nMode = 1;
  nWindowStart = 0;
  nSize = nBasePosition = -1;
  oTemplate = {0, 0, 0};
  if (nOpenCount <= 0) uFlags = 0;
}

void OzmFileCache_c::SetPath(const char *szPath)
{
  const size_t nLength = strlen(szPath);
  if (nLength >= sizeof oDirect.szPath) return; // the callers check the length first
  memcpy(oDirect.szPath, szPath, nLength + 1);
}

// OzmFileCacheWrapper_c ----------------------------------------------------------------------------------

OzmFileCacheWrapper_c::OzmFileCacheWrapper_c(OzmFileCache_c *pRecord)
    : OzmFileInterface_c(OzmFileSystemCache_c::GetGlobal()), pRecord(pRecord)
{
  ++pRecord->nWrappers;
}

OzmFileCacheWrapper_c::~OzmFileCacheWrapper_c()
{
  {
    OzmScopedLock oLock(pRecord->oMutex, OZMFILECACHE_SRC, __LINE__);
    CloseLocked();
  }
  if (--pRecord->nWrappers == 0 && !pRecord->isListed.load()) delete pRecord;
}

bool OzmFileCacheWrapper_c::Open(uint32_t uFlags, uint32_t uBits)
{
  OzmFileCache_c &r = *pRecord;
  OzmScopedLock oLock(r.oMutex, OZMFILECACHE_SRC, __LINE__);
  CloseLocked();
  if (!r.isListed.load()) return false; // deleted or replaced while open elsewhere
  const bool isWrite = (uFlags & kWriteFlags) != 0;
  if (r.nOpenCount > 0 && (isWrite || (r.uFlags & OzmFileCache_c::eWriting))) return false;
  if (OzmFileSystemCache_c::GetCapacity() <= 0) uFlags &= ~(uint32_t)eOzmFile_Cached;

  if (r.nMode != 0 && (uFlags & eOzmFile_Cached)) {
    if (isWrite && (uFlags & eOzmFile_Truncate)) {
      // Truncated on disk now: the open fails as the direct one would, and no old bytes outlive it.
      if (!r.oDirect.Open(uFlags, uBits)) return false;
      if (!r.oTemplate.uState) r.oTemplate = {1, uFlags, uBits};
      r.FreeWindow();
      r.nSize = r.nBasePosition = r.nWindowStart = 0;
    } else if (r.nSize < 0) {
      if (!r.oDirect.Open(uFlags, uBits)) return false;
      r.oTemplate = {1, uFlags, uBits};
      r.nSize = r.oDirect.GetSize();
      r.nBasePosition = r.oDirect.nPosition;
    }
    nSize = r.nSize;
    nPosition = (uFlags & eOzmFile_Append) ? nSize : 0;
  } else {
    r.DropWindow();
    if (!r.oDirect.Open(uFlags, uBits)) return false;
    r.oTemplate = {1, uFlags, uBits};
    r.nSize = r.oDirect.GetSize();
    r.nBasePosition = r.oDirect.nPosition;
    nSize = r.nSize;
    nPosition = r.nBasePosition;
  }
  if (isWrite) r.uFlags |= OzmFileCache_c::eWriting;
  uOpenFlags = uFlags;
  uPermissions = uBits;
  uState |= 0x1;
  ++r.nOpenCount;
  return true;
}

void OzmFileCacheWrapper_c::Close()
{
  OzmScopedLock oLock(pRecord->oMutex, OZMFILECACHE_SRC, __LINE__);
  CloseLocked();
}

void OzmFileCacheWrapper_c::CloseLocked()
{
  if (!(uState & 0x1)) return;
  uState &= ~0x1;
  OzmFileCache_c &r = *pRecord;
  if (--r.nOpenCount > 0) return;
  if (r.isListed.load() && OzmFileSystemCache_c::GetCapacity() <= 0) r.DropWindow();
  r.oDirect.Close();
  r.uFlags &= ~OzmFileCache_c::eWriting;
}

int64_t OzmFileCacheWrapper_c::Seek(int64_t nOffset, int32_t nAnchor)
{
  OzmFileCache_c &r = *pRecord;
  OzmScopedLock oLock(r.oMutex, OZMFILECACHE_SRC, __LINE__);
  if (!(uState & 0x1)) return -1;
  int64_t nTarget;
  switch (nAnchor) {
  case eOzmFileSeek_Begin:
    nTarget = nOffset;
    break;
  case eOzmFileSeek_Current:
    nTarget = AddClamped(nPosition, nOffset);
    break;
  case eOzmFileSeek_End:
    nTarget = AddClamped(nSize, nOffset);
    break;
  default:
    return nPosition;
  }
  if (nTarget < 0) nTarget = 0;
  if (nTarget > nSize) nTarget = nSize;
  if (r.nMode != 0 && (nTarget < r.nWindowStart || nTarget >= r.nWindowStart + OzmFileCache_c::kWindowSize)) {
    r.WriteBackOrDie();
    r.nWindowStart = nTarget;
    r.nWindowLength = 0;
  }
  nPosition = nTarget;
  return nPosition;
}

int64_t OzmFileCacheWrapper_c::Read(void *pBuffer, int64_t nCount)
{
  bool isGrown = false;
  int64_t nResult;
  {
    OzmScopedLock oLock(pRecord->oMutex, OZMFILECACHE_SRC, __LINE__);
    nResult = ReadLocked(pBuffer, nCount, isGrown);
  }
  if (isGrown) OzmFileSystemCache_c::TrimWindows();
  return nResult;
}

int64_t OzmFileCacheWrapper_c::ReadLocked(void *pBuffer, int64_t nCount, bool &isGrown)
{
  OzmFileCache_c &r = *pRecord;
  if (!(uState & 0x1) || nCount < 0 || (!pBuffer && nCount > 0)) return -1;
  if (nPosition >= nSize || nCount == 0) return 0;
  const int64_t q = nPosition;
  const int64_t n = nCount < nSize - q ? nCount : nSize - q;
  if (r.IsInWindow(q, n)) {
    const int64_t nOffset = q - r.nWindowStart;
    if (nOffset + n > r.nWindowLength) {
      isGrown = r.Reserve(nOffset + n);
      if (!r.Load(nOffset + n)) return -1;
    }
    memcpy(pBuffer, r.puWindow + nOffset, (size_t)n);
    nPosition += n;
    return n;
  }
  r.DropWindow();
  if (!r.EnsureDirect(false) || r.oDirect.Seek(q, eOzmFileSeek_Begin) != q) return -1;
  const int64_t nRead = r.oDirect.Read(pBuffer, n);
  if (nRead > 0) nPosition += nRead;
  return nRead;
}

int64_t OzmFileCacheWrapper_c::Write(const void *pData, int64_t nCount)
{
  bool isGrown = false;
  int64_t nResult;
  {
    OzmScopedLock oLock(pRecord->oMutex, OZMFILECACHE_SRC, __LINE__);
    nResult = WriteLocked(pData, nCount, isGrown);
  }
  if (isGrown) OzmFileSystemCache_c::TrimWindows();
  return nResult;
}

int64_t OzmFileCacheWrapper_c::WriteLocked(const void *pData, int64_t nCount, bool &isGrown)
{
  OzmFileCache_c &r = *pRecord;
  if (!(uState & 0x1) || !(uOpenFlags & kWriteFlags) || nCount < 0 || (!pData && nCount > 0)) return -1;
  if (nCount == 0) return 0;
  const int64_t q = nPosition;
  int64_t nWritten = nCount;
  if (r.IsInWindow(q, nCount)) {
    const int64_t nOffset = q - r.nWindowStart;
    isGrown = r.Reserve(nOffset + nCount);
    // Bytes skipped between the window's end and the write come from disk first.
    if (nOffset > r.nWindowLength && !r.Load(nOffset)) return -1;
    memcpy(r.puWindow + nOffset, pData, (size_t)nCount);
    if (nOffset + nCount > r.nWindowLength) r.nWindowLength = nOffset + nCount;
    r.uFlags |= OzmFileCache_c::eChanged;
  } else {
    r.WriteBackOrDie();
    r.nWindowLength = 0;
    if (!r.EnsureDirect(true) || r.oDirect.Seek(q, eOzmFileSeek_Begin) != q) return -1;
    nWritten = r.oDirect.Write(pData, nCount);
    if (nWritten <= 0) return nWritten;
  }
  nPosition += nWritten;
  if (nPosition > nSize) nSize = nPosition;
  if (nSize > r.nSize) r.nSize = nSize;
  return nWritten;
}

bool OzmFileCacheWrapper_c::Delete()
{
  OzmFileCache_c &r = *pRecord;
  OzmScopedLock oLock(r.oMutex, OZMFILECACHE_SRC, __LINE__);
  CloseLocked();
  if (r.nOpenCount > 0 || !r.isListed.load()) return false;
  r.Reset();
  return r.oDirect.Delete();
}

void OzmFileCacheWrapper_c::Reserved()
{
  pRecord->Reserved();
}

bool OzmFileCacheWrapper_c::SetPermissions(uint32_t uBits)
{
  OzmScopedLock oLock(pRecord->oMutex, OZMFILECACHE_SRC, __LINE__);
  uPermissions = uBits;
  return pRecord->oDirect.SetPermissions(uBits);
}

bool OzmFileCacheWrapper_c::Flush()
{
  OzmScopedLock oLock(pRecord->oMutex, OZMFILECACHE_SRC, __LINE__);
  return pRecord->WriteBack();
}

bool OzmFileCacheWrapper_c::HasName(const char *szPath)
{
  OzmScopedLock oLock(pRecord->oMutex, OZMFILECACHE_SRC, __LINE__);
  return pRecord->oDirect.HasName(szPath);
}
