#include "2_Misc/OzmFileSystem.h"

#include <cstring>

#include "2_Misc/OzmFileSystemDirect.h"

namespace {

OzmFileSystemInterface_c *Direct()
{
  return OzmFileSystemDirect_c::GetGlobal();
}

} // namespace

int32_t OzmFileSystem_GetArchivePathLength(const char *szPath)
{
  if (!szPath) return 0;
  for (const char *p = strstr(szPath, ".oar"); p; p = strstr(p + 1, ".oar"))
    if (p[4] == 0 || p[4] == '/') return (int32_t)(p + 4 - szPath);
  return 0;
}

OzmFileSystem_c *OzmFileSystem_c::GetGlobal()
{
  // Never destroyed: files may still be given back while the process ends.
  static OzmFileSystem_c *s_pGlobal = new OzmFileSystem_c();
  return s_pGlobal;
}

void OzmFileSystem_c::SetArchiveFileSystem(OzmFileSystemInterface_c *pArchive)
{
  m_pArchive = pArchive;
}

void OzmFileSystem_c::SetCacheFileSystem(OzmFileSystemInterface_c *pCache, void (*pfnCacheShutDown)())
{
  m_pCache = pCache;
  m_pfnCacheShutDown = pCache ? pfnCacheShutDown : nullptr;
}

bool OzmFileSystem_c::IsArchive(const char *szPath) const
{
  return m_pArchive ? m_pArchive->Claims(szPath, 0, 0) : OzmFileSystem_GetArchivePathLength(szPath) > 0;
}

// Without an archive file system, archive paths get the failure result of each operation.

OzmFileInterface_c *OzmFileSystem_c::Open(const char *szPath, uint32_t uFlags, uint32_t uBits)
{
  if (IsArchive(szPath)) return m_pArchive ? m_pArchive->Open(szPath, uFlags, uBits) : nullptr;
  if (uFlags & eOzmFile_Cached) {
    if (m_pCache) return m_pCache->Open(szPath, uFlags, uBits);
    uFlags &= ~(uint32_t)eOzmFile_Cached; // served directly, as a cache of no capacity does
  }
  return Direct()->Open(szPath, uFlags, uBits);
}

OzmFileInterface_c *OzmFileSystem_c::GetFile(const char *szPath)
{
  if (IsArchive(szPath)) return m_pArchive ? m_pArchive->GetFile(szPath) : nullptr;
  if (m_pCache)
    if (OzmFileInterface_c *pFile = m_pCache->GetFile(szPath)) return pFile;
  return Direct()->GetFile(szPath);
}

bool OzmFileSystem_c::SetPermissions(const char *szPath, uint32_t uBits)
{
  if (IsArchive(szPath)) return m_pArchive && m_pArchive->SetPermissions(szPath, uBits);
  if (m_pCache && m_pCache->SetPermissions(szPath, uBits)) return true;
  return Direct()->SetPermissions(szPath, uBits);
}

bool OzmFileSystem_c::Exists(const char *szPath)
{
  if (IsArchive(szPath)) return m_pArchive && m_pArchive->Exists(szPath);
  if (m_pCache && m_pCache->Exists(szPath)) return true;
  return Direct()->Exists(szPath);
}

bool OzmFileSystem_c::Delete(const char *szPath)
{
  if (IsArchive(szPath)) return m_pArchive && m_pArchive->Delete(szPath);
  if (m_pCache && m_pCache->Delete(szPath)) return true;
  return Direct()->Delete(szPath);
}

int32_t OzmFileSystem_c::Rename(const char *szOldPath, const char *szNewPath)
{
  if (IsArchive(szOldPath)) return m_pArchive ? m_pArchive->Rename(szOldPath, szNewPath) : -1;
  if (m_pCache) return m_pCache->Rename(szOldPath, szNewPath); // writes a cached copy back first
  return Direct()->Rename(szOldPath, szNewPath);
}

bool OzmFileSystem_c::CreateFolder(const char *szPath)
{
  if (IsArchive(szPath)) return m_pArchive && m_pArchive->CreateFolder(szPath);
  return Direct()->CreateFolder(szPath);
}

bool OzmFileSystem_c::RemoveFolder(const char *szPath)
{
  if (IsArchive(szPath)) return m_pArchive && m_pArchive->RemoveFolder(szPath);
  return Direct()->RemoveFolder(szPath);
}

bool OzmFileSystem_c::IsFolder(const char *szPath)
{
  if (IsArchive(szPath)) return m_pArchive && m_pArchive->IsFolder(szPath);
  return Direct()->IsFolder(szPath);
}

bool OzmFileSystem_c::Flush()
{
  if (m_pArchive) m_pArchive->Flush();
  if (m_pCache) m_pCache->Flush();
  Direct()->Flush();
  return true;
}

void OzmFileSystem_c::ForEachFile(const char *szFolder, const char *szSuffix, OzmFileSystem_FileCB_t pfnFile,
                                  OzmFileSystem_FolderCB_t pfnFolder, void *pUserData, bool isRecursive)
{
  if (IsArchive(szFolder)) {
    if (m_pArchive) m_pArchive->ForEachFile(szFolder, szSuffix, pfnFile, pfnFolder, pUserData, isRecursive);
    return;
  }
  if (m_pCache) m_pCache->Flush(); // the walk sees what cached files hold
  Direct()->ForEachFile(szFolder, szSuffix, pfnFile, pfnFolder, pUserData, isRecursive);
}

void OzmFileSystem_c::ShutDown()
{
  if (m_pfnCacheShutDown) m_pfnCacheShutDown();
  if (m_pArchive) m_pArchive->CloseAll();
}
