#pragma once
// The engine's virtual file layer: the file object and file-system interfaces that every file system
// implements, their shared open flags, seek anchors and permission bits, and the global entry functions
// through which all engine code reaches files. Each entry function normalises its path (at most 259
// characters), takes the one file-system mutex "OzmFileSystem" and hands the call to the dispatcher,
// which routes it to the archive, cached or direct file system. Failures come back as results (none,
// false, -1), never as fatal errors.

#include <cstdint>

class OzmMutex;
class OzmFileSystemInterface_c;

// Open flags, the same bits for every file system.
enum OzmFileOpenFlags_e : uint32_t
{
  eOzmFile_Read = 0x1,
  eOzmFile_Write = 0x2,
  eOzmFile_ReadWrite = 0x4,
  eOzmFile_Append = 0x8,  // the position starts at the end of the file
  eOzmFile_Create = 0x10, // create the file when it does not exist
  eOzmFile_Truncate = 0x20,
  eOzmFile_Binary = 0x40,  // no text translation
  eOzmFile_Cached = 0x100, // serve the file through the cached file system
};

// Seek anchors of OzmFileInterface_c::Seek. From the end the position becomes size + offset.
enum OzmFileSeekAnchor_e : int32_t
{
  eOzmFileSeek_Begin = 1,
  eOzmFileSeek_Current = 2,
  eOzmFileSeek_End = 3,
};

// Permission bits. At Open they are only stored with the file object.
enum OzmFilePermission_e : uint32_t
{
  eOzmFilePermission_Read = 1,
  eOzmFilePermission_Write = 2,
};

// Walk callbacks. pEntry is null for ordinary files; walks inside archives pass their entry record.
typedef void (*OzmFileSystem_FileCB_t)(const char *szPath, void *pEntry, void *pUserData);
typedef void (*OzmFileSystem_FolderCB_t)(const char *szPath, const char *szSuffix, void *pEntry,
                                         void *pUserData);

// One file, open or closed. Made by a file system; given back with Release, never deleted directly.
// Reads, writes and seeks take no global lock.
class OzmFileInterface_c
{
public:
  explicit OzmFileInterface_c(OzmFileSystemInterface_c *pFileSystem) : pFileSystem(pFileSystem) {}
  virtual ~OzmFileInterface_c() = default;
  OzmFileInterface_c(const OzmFileInterface_c &) = delete;
  OzmFileInterface_c &operator=(const OzmFileInterface_c &) = delete;

  virtual bool Open(uint32_t uFlags, uint32_t uBits) = 0;     // true when open afterwards
  virtual void Close() = 0;                                   // the object may be opened again
  virtual int64_t Seek(int64_t nOffset, int32_t nAnchor) = 0; // the new position, or -1
  virtual int64_t Read(void *pBuffer, int64_t nCount) = 0;    // bytes read, or -1
  virtual int64_t Write(const void *pData, int64_t nCount) = 0;
  virtual bool Delete() = 0; // closes and deletes the underlying file
  virtual void Reserved() {}
  virtual bool SetPermissions(uint32_t uBits) = 0;
  virtual bool Flush() = 0;
  virtual int64_t GetSize() = 0;
  virtual bool IsOpen() = 0;
  virtual bool HasName(const char *szPath) = 0; // ASCII case is ignored
  virtual const char *GetName() = 0;

  // Hands the object back to its file system under the global mutex; it is gone afterwards.
  void Release();

  uint32_t uOpenFlags = 0;   // of the last successful Open
  uint32_t uPermissions = 0; // stored at Open
  OzmFileSystemInterface_c *const pFileSystem;
};

// A file system: hands out file objects and answers questions about paths. Paths reaching it are
// normalised already, and the caller holds the global mutex for every operation.
class OzmFileSystemInterface_c
{
public:
  OzmFileSystemInterface_c() = default;
  virtual ~OzmFileSystemInterface_c() = default;
  OzmFileSystemInterface_c(const OzmFileSystemInterface_c &) = delete;
  OzmFileSystemInterface_c &operator=(const OzmFileSystemInterface_c &) = delete;

  // A new file object owned by the caller until Release, or none. May return a closed object.
  virtual OzmFileInterface_c *Open(const char *szPath, uint32_t uFlags, uint32_t uBits) = 0;
  virtual void Release(OzmFileInterface_c *pFile) { delete pFile; } // none is ignored
  virtual OzmFileInterface_c *GetFile(const char *szPath) = 0;      // an existing file, unopened
  virtual bool SetPermissions(const char *szPath, uint32_t uBits) = 0;
  virtual bool Exists(const char *szPath) = 0; // a file, not a folder
  virtual bool Delete(const char *szPath) = 0;
  virtual int32_t Rename(const char *szOldPath, const char *szNewPath) = 0; // 0, or -1
  virtual bool CreateFolder(const char *szPath) = 0;                        // one level
  virtual bool RemoveFolder(const char *szPath) = 0;
  virtual bool IsFolder(const char *szPath) = 0;
  virtual bool Claims(const char *szPath, uint32_t uFlags, uint32_t uBits) = 0;
  virtual bool Flush() = 0;
  virtual void ForEachFile(const char *szFolder, const char *szSuffix, OzmFileSystem_FileCB_t pfnFile,
                           OzmFileSystem_FolderCB_t pfnFolder, void *pUserData, bool isRecursive) = 0;
  virtual void CloseAll() = 0;
};

// The global file-system mutex "OzmFileSystem" (recursive). Lock order: it before the archive
// file system's and the cached files' locks.
OzmMutex &OzmFileSystem_GetMutex();

// Global entry functions. A path that does not fit in 259 characters after normalising gives the
// failure result and touches nothing.
OzmFileInterface_c *OzmFileSystem_Open(const char *szPath, uint32_t uFlags, uint32_t uBits);
OzmFileInterface_c *OzmFileSystem_GetFile(const char *szPath);
bool OzmFileSystem_SetPermissions(const char *szPath, uint32_t uBits);
bool OzmFileSystem_Exists(const char *szPath);
bool OzmFileSystem_Delete(const char *szPath);
int32_t OzmFileSystem_Rename(const char *szOldPath, const char *szNewPath);
bool OzmFileSystem_CreateFolder(const char *szPath);
bool OzmFileSystem_RemoveFolder(const char *szPath);
bool OzmFileSystem_IsFolder(const char *szPath);
bool OzmFileSystem_Flush();
void OzmFileSystem_ForEachFile(const char *szFolder, const char *szSuffix, OzmFileSystem_FileCB_t pfnFile,
                               OzmFileSystem_FolderCB_t pfnFolder, void *pUserData, bool isRecursive);

void OzmFileSystem_Init();
void OzmFileSystem_DeInit(); // writes back and drops cached files, then closes every archive

// The file layer's self test: runs the generic file check on szPath through the entry functions with
// the extra open flags. Returns 3 on success; 2 on the first failure, with its text, " (", the source
// position and ")" appended to the zero-terminated text in pResult (kept within nResultCapacity bytes).
int32_t OzmFileSystem_RunFileCheck(const char *szPath, uint32_t uExtraFlags, char *pResult,
                                   int64_t nResultCapacity);
// The three self tests on "file1.data" in the cache folder: directly, cached (then the cached file
// system is flushed), and inside the archive "test.oar" there (which is deleted afterwards).
int32_t OzmFileSystem_RunDirectUnitTest(char *pResult, int64_t nResultCapacity);
int32_t OzmFileSystem_RunCacheUnitTest(char *pResult, int64_t nResultCapacity);
int32_t OzmFileSystem_RunARUnitTest(char *pResult, int64_t nResultCapacity);
