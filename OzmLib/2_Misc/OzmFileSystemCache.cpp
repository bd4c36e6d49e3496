#include "2_Misc/OzmFileSystemCache.h"

#include <cstring>

#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmFileCache.h"
#include "2_Misc/OzmFileSystem.h"
#include "2_Misc/OzmFileSystemDirect.h"

#define OZMFILESYSTEMCACHE_SRC "2_Misc\\OzmFileSystemCache"

namespace {

OzmFileSystemInterface_c *Direct()
{
  return OzmFileSystemDirect_c::GetGlobal();
}

// A record keeps its path in its direct file; a longer one is served directly.
bool FitsRecord(const char *szPath)
{
  return strlen(szPath) < sizeof OzmFileDirect_c::szPath;
}

// The contents are known once the file has been opened through the record.
bool IsKnown(OzmFileCache_c *pRecord)
{
  OzmScopedLock oLock(pRecord->oMutex, OZMFILESYSTEMCACHE_SRC, __LINE__);
  return pRecord->nSize >= 0;
}

void ShutDown()
{
  OzmFileSystemCache_c::SetCapacity(0);
}

} // namespace

OzmFileSystemCache_c::OzmFileSystemCache_c() : m_oMutex("OzmFileDirectSystem") {}

OzmFileSystemCache_c *OzmFileSystemCache_c::GetGlobal()
{
  // Never destroyed: files may still be given back while the process ends.
  static OzmFileSystemCache_c *s_pGlobal = new OzmFileSystemCache_c();
  return s_pGlobal;
}

void OzmFileSystemCache_Init()
{
  OzmScopedLock oLock(OzmFileSystem_GetMutex(), OZMFILESYSTEMCACHE_SRC, __LINE__);
  OzmFileSystem_c::GetGlobal()->SetCacheFileSystem(OzmFileSystemCache_c::GetGlobal(), ShutDown);
}

// Budget --------------------------------------------------------------------------------------------------

void OzmFileSystemCache_c::SetCapacity(int64_t nBytes)
{
  OzmScopedLock oLock(OzmFileSystem_GetMutex(), OZMFILESYSTEMCACHE_SRC, __LINE__);
  OzmFileSystemCache_c *pThis = GetGlobal();
  pThis->m_nCapacity.store(nBytes);
  pThis->Trim();
}

int64_t OzmFileSystemCache_c::GetCapacity()
{
  return GetGlobal()->m_nCapacity.load();
}

int64_t OzmFileSystemCache_c::GetUsedBytes()
{
  return GetGlobal()->m_nUsed.load();
}

void OzmFileSystemCache_c::TrimWindows()
{
  OzmFileSystemCache_c *pThis = GetGlobal();
  auto IsOver = [pThis]() { return pThis->m_nUsed.load() >= pThis->m_nCapacity.load(); };
  if (!IsOver()) return;
  OzmScopedLock oList(pThis->m_oMutex, OZMFILESYSTEMCACHE_SRC, __LINE__);
  for (OzmFileCache_c *p = pThis->m_pTail; p && IsOver(); p = p->pListPrevious) {
    OzmScopedLock oLock(p->oMutex, OZMFILESYSTEMCACHE_SRC, __LINE__);
    if (p->puWindow) p->DropWindow();
  }
}

void OzmFileSystemCache_c::Trim()
{
  auto IsOver = [this]() { return m_nUsed.load() >= m_nCapacity.load(); };
  if (!IsOver()) return;
  TrimWindows();
  // Then forget the least recently opened records that no file object holds. Only holders of
  // "OzmFileSystem" change the list, so it is walked here without its lock.
  while (IsOver()) {
    OzmFileCache_c *pVictim = m_pTail;
    while (pVictim && pVictim->nWrappers > 0)
      pVictim = pVictim->pListPrevious;
    if (!pVictim) break;
    Forget(pVictim, true);
  }
}

// Table and list -----------------------------------------------------------------------------------------

OzmFileCache_c *OzmFileSystemCache_c::Find(const char *szPath) const
{
  return Find(szPath, OzmASCII_Hash64(szPath));
}

OzmFileCache_c *OzmFileSystemCache_c::Find(const char *szPath, uint64_t uKey) const
{
  // Keys are 63-bit hashes: the path decides between records that share one.
  for (OzmFileCache_c *p = m_lpBuckets[uKey % kBucketCount]; p; p = p->pBucketNext)
    if (p->uKey == uKey && strcmp(p->oDirect.szPath, szPath) == 0) return p;
  return nullptr;
}

void OzmFileSystemCache_c::Enter(OzmFileCache_c *pRecord)
{
  OzmScopedLock oList(m_oMutex, OZMFILESYSTEMCACHE_SRC, __LINE__);
  OzmFileCache_c *&rpBucket = m_lpBuckets[pRecord->uKey % kBucketCount];
  pRecord->pBucketNext = rpBucket;
  rpBucket = pRecord;
  pRecord->pListPrevious = nullptr;
  pRecord->pListNext = m_pHead;
  if (m_pHead)
    m_pHead->pListPrevious = pRecord;
  else
    m_pTail = pRecord;
  m_pHead = pRecord;
  pRecord->isListed.store(true);
}

void OzmFileSystemCache_c::Unlink(OzmFileCache_c *pRecord)
{
  for (OzmFileCache_c **pp = &m_lpBuckets[pRecord->uKey % kBucketCount]; *pp; pp = &(*pp)->pBucketNext)
    if (*pp == pRecord) {
      *pp = pRecord->pBucketNext;
      break;
    }
  pRecord->pBucketNext = nullptr;
  (pRecord->pListPrevious ? pRecord->pListPrevious->pListNext : m_pHead) = pRecord->pListNext;
  (pRecord->pListNext ? pRecord->pListNext->pListPrevious : m_pTail) = pRecord->pListPrevious;
  pRecord->pListPrevious = pRecord->pListNext = nullptr;
}

void OzmFileSystemCache_c::Forget(OzmFileCache_c *pRecord, bool isWriteBack)
{
  {
    OzmScopedLock oList(m_oMutex, OZMFILESYSTEMCACHE_SRC, __LINE__);
    Unlink(pRecord);
  }
  {
    OzmScopedLock oLock(pRecord->oMutex, OZMFILESYSTEMCACHE_SRC, __LINE__);
    if (isWriteBack) pRecord->DropWindow();
    pRecord->FreeWindow();
    pRecord->nMode = 0; // open file objects of it go on through its open descriptor
    pRecord->isListed.store(false);
    if (pRecord->nOpenCount <= 0) pRecord->oDirect.Close();
  }
  if (pRecord->nWrappers <= 0) delete pRecord;
}

// Operations ---------------------------------------------------------------------------------------------

OzmFileInterface_c *OzmFileSystemCache_c::Open(const char *szPath, uint32_t uFlags, uint32_t uBits)
{
  if (m_nCapacity.load() <= 0 || !FitsRecord(szPath)) return Direct()->Open(szPath, uFlags, uBits);
  const uint64_t uKey = OzmASCII_Hash64(szPath);
  OzmFileCache_c *pRecord = Find(szPath, uKey);
  if (pRecord) {
    OzmScopedLock oList(m_oMutex, OZMFILESYSTEMCACHE_SRC, __LINE__);
    Unlink(pRecord);
  } else {
    pRecord = new OzmFileCache_c(szPath, uKey);
  }
  Enter(pRecord);
  OzmFileCacheWrapper_c *pWrapper = new OzmFileCacheWrapper_c(pRecord); // holds the record through Trim
  Trim();
  pWrapper->Open(uFlags, uBits);
  return pWrapper;
}

OzmFileInterface_c *OzmFileSystemCache_c::GetFile(const char *szPath)
{
  OzmFileCache_c *pRecord = Find(szPath);
  return pRecord && IsKnown(pRecord) ? new OzmFileCacheWrapper_c(pRecord) : nullptr;
}

bool OzmFileSystemCache_c::SetPermissions(const char *szPath, uint32_t uBits)
{
  // The bits go to the disk as well: answering for the cached copy alone would report a change that
  // never happened.
  OzmFileCache_c *pRecord = Find(szPath);
  if (!pRecord || !IsKnown(pRecord)) return false;
  {
    OzmScopedLock oLock(pRecord->oMutex, OZMFILESYSTEMCACHE_SRC, __LINE__);
    if (pRecord->oTemplate.uState) pRecord->oTemplate.uBits = uBits;
  }
  return OzmFile_SetPermissionsDirect(szPath, uBits) == 0;
}

bool OzmFileSystemCache_c::Exists(const char *szPath)
{
  OzmFileCache_c *pRecord = Find(szPath);
  return pRecord && IsKnown(pRecord);
}

bool OzmFileSystemCache_c::Delete(const char *szPath)
{
  OzmFileCache_c *pRecord = Find(szPath);
  if (!pRecord) return OzmFile_DeleteFileDirect(szPath) == 0;
  {
    OzmScopedLock oLock(pRecord->oMutex, OZMFILESYSTEMCACHE_SRC, __LINE__);
    if (pRecord->nOpenCount <= 0) {
      pRecord->Reset(); // unwritten changes die with the file
      return pRecord->oDirect.Delete();
    }
    // Open: the path goes now; the file objects keep the contents through the open descriptor,
    // which gets the window's changes first.
    pRecord->EnsureDirect(false);
    pRecord->DropWindow();
    if (OzmFile_DeleteFileDirect(szPath) != 0) return false;
  }
  Forget(pRecord, false);
  return true;
}

int32_t OzmFileSystemCache_c::Rename(const char *szOldPath, const char *szNewPath)
{
  if (!FitsRecord(szNewPath)) return -1;
  OzmFileCache_c *pSource = Find(szOldPath);
  OzmFileCache_c *pTarget = Find(szNewPath);
  if (pTarget == pSource) pTarget = nullptr;
  if (pTarget) {
    OzmScopedLock oLock(pTarget->oMutex, OZMFILESYSTEMCACHE_SRC, __LINE__);
    if (pTarget->nOpenCount > 0) return -1; // its writes would land in the moved file
  }
  if (pSource) {
    // Held across the move, so that no write-back of this record reopens the old path meanwhile.
    OzmScopedLock oLock(pSource->oMutex, OZMFILESYSTEMCACHE_SRC, __LINE__);
    if (!pSource->WriteBack() || OzmFile_MoveFile(szOldPath, szNewPath) != 0) return -1;
    pSource->SetPath(szNewPath);
  } else if (OzmFile_MoveFile(szOldPath, szNewPath) != 0) {
    return -1;
  }
  if (pTarget) Forget(pTarget, false); // replaced on disk
  if (pSource && strcmp(szOldPath, szNewPath) != 0) {
    OzmScopedLock oList(m_oMutex, OZMFILESYSTEMCACHE_SRC, __LINE__);
    Unlink(pSource);
    pSource->uKey = OzmASCII_Hash64(szNewPath);
    Enter(pSource);
  }
  return 0;
}

bool OzmFileSystemCache_c::CreateFolder(const char *szPath)
{
  return Direct()->CreateFolder(szPath);
}

bool OzmFileSystemCache_c::RemoveFolder(const char *szPath)
{
  return Direct()->RemoveFolder(szPath);
}

bool OzmFileSystemCache_c::IsFolder(const char *szPath)
{
  return Direct()->IsFolder(szPath);
}

bool OzmFileSystemCache_c::Flush()
{
  for (OzmFileCache_c *p = m_pHead; p; p = p->pListNext) {
    OzmScopedLock oLock(p->oMutex, OZMFILESYSTEMCACHE_SRC, __LINE__);
    p->WriteBack();
  }
  return true;
}

void OzmFileSystemCache_c::ForEachFile(const char *szFolder, const char *szSuffix,
                                       OzmFileSystem_FileCB_t pfnFile, OzmFileSystem_FolderCB_t pfnFolder,
                                       void *pUserData, bool isRecursive)
{
  Direct()->ForEachFile(szFolder, szSuffix, pfnFile, pfnFolder, pUserData, isRecursive);
}

void OzmFileSystemCache_c::CloseAll()
{
  Flush();
  while (m_pHead)
    Forget(m_pHead, true);
}
