#pragma once
// The direct file system: ordinary operating-system files and folders, a thin object layer over the
// file primitives of OzmFile. It serves every path that no archive claims, holds archive segments and
// lies under each cached file.

#include <cstdint>
#include <cstdio>

#include "2_Misc/OzmFileInterface.h"

class OzmFileDirect_c : public OzmFileInterface_c
{
public:
  explicit OzmFileDirect_c(const char *szPath); // not opened; a path over 263 characters never opens
  ~OzmFileDirect_c() override;

  // Opens the stream for the flags (see OzmFile_OpenStream); the position is the end with
  // eOzmFile_Append, else 0. A failed open leaves the object closed.
  bool Open(uint32_t uFlags, uint32_t uBits) override;
  void Close() override;
  int64_t Seek(int64_t nOffset, int32_t nAnchor) override; // any other anchor counts as the beginning
  // A request that cannot be read in full gives -1 and leaves the position where it was.
  int64_t Read(void *pBuffer, int64_t nCount) override;
  int64_t Write(const void *pData, int64_t nCount) override;
  bool Delete() override;
  bool SetPermissions(uint32_t uBits) override;
  bool Flush() override;
  int64_t GetSize() override { return nSize; } // recorded, not asked of the system
  bool IsOpen() override { return pStream != nullptr; }
  bool HasName(const char *szPath) override;
  const char *GetName() override { return szPath; }

  char szPath[264];
  FILE *pStream = nullptr;
  int64_t nSize = -1;     // at opening, raised by writes past it
  int64_t nPosition = -1; // where the stream is believed to be

private:
  enum
  {
    eLastNone,
    eLastRead,
    eLastWrite
  };
  bool PrepareFor(int eDirection); // stdio needs a seek between reading and writing

  int m_eLast = eLastNone;
};

class OzmFileSystemDirect_c : public OzmFileSystemInterface_c
{
public:
  static OzmFileSystemDirect_c *GetGlobal(); // created on the first call, kept for the process

  OzmFileInterface_c *Open(const char *szPath, uint32_t uFlags, uint32_t uBits) override; // open or not
  OzmFileInterface_c *GetFile(const char *szPath) override;
  bool SetPermissions(const char *szPath, uint32_t uBits) override;
  bool Exists(const char *szPath) override;
  bool Delete(const char *szPath) override;
  int32_t Rename(const char *szOldPath, const char *szNewPath) override;
  bool CreateFolder(const char *szPath) override;
  bool RemoveFolder(const char *szPath) override; // an empty folder only
  bool IsFolder(const char *szPath) override;
  bool Claims(const char *, uint32_t, uint32_t) override { return true; }
  bool Flush() override { return true; }
  void ForEachFile(const char *szFolder, const char *szSuffix, OzmFileSystem_FileCB_t pfnFile,
                   OzmFileSystem_FolderCB_t pfnFolder, void *pUserData, bool isRecursive) override;
  void CloseAll() override {}
};
