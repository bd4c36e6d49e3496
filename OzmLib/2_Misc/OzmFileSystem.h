#pragma once
// The dispatching file system: owns no files and routes every call to the archive, cached or direct
// file system. The archive and cached file systems register themselves; until one is registered its
// share of the routing falls back: archive paths fail, and the cached flag is served directly.

#include <cstdint>

#include "2_Misc/OzmFileInterface.h"

class OzmFileSystem_c : public OzmFileSystemInterface_c
{
public:
  static OzmFileSystem_c *GetGlobal(); // created on the first call, kept for the process

  OzmFileInterface_c *Open(const char *szPath, uint32_t uFlags, uint32_t uBits) override;
  OzmFileInterface_c *GetFile(const char *szPath) override;
  bool SetPermissions(const char *szPath, uint32_t uBits) override;
  bool Exists(const char *szPath) override;
  bool Delete(const char *szPath) override;
  int32_t Rename(const char *szOldPath, const char *szNewPath) override;
  bool CreateFolder(const char *szPath) override;
  bool RemoveFolder(const char *szPath) override;
  bool IsFolder(const char *szPath) override;
  bool Claims(const char *, uint32_t, uint32_t) override { return true; }
  bool Flush() override;
  void ForEachFile(const char *szFolder, const char *szSuffix, OzmFileSystem_FileCB_t pfnFile,
                   OzmFileSystem_FolderCB_t pfnFolder, void *pUserData, bool isRecursive) override;
  void CloseAll() override {}

  // Registration seams, set under the global mutex; none unregisters. The cached file system's
  // shut-down step (capacity 0: write back and drop everything) runs at OzmFileSystem_DeInit.
  void SetArchiveFileSystem(OzmFileSystemInterface_c *pArchive);
  void SetCacheFileSystem(OzmFileSystemInterface_c *pCache, void (*pfnCacheShutDown)());
  OzmFileSystemInterface_c *GetArchiveFileSystem() const { return m_pArchive; }
  OzmFileSystemInterface_c *GetCacheFileSystem() const { return m_pCache; }
  void ShutDown(); // the cached file system's shut-down step, then the archives' CloseAll

private:
  bool IsArchive(const char *szPath) const; // a path that the archive file system serves

  OzmFileSystemInterface_c *m_pArchive = nullptr;
  OzmFileSystemInterface_c *m_pCache = nullptr;
  void (*m_pfnCacheShutDown)() = nullptr;
};

// Length of the archive path at the start of szPath: up to and including the first ".oar" (this exact
// case) that ends the path or is followed by '/'; 0 when the path names no archive.
int32_t OzmFileSystem_GetArchivePathLength(const char *szPath);
