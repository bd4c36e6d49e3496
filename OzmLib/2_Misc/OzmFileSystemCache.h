#pragma once
// The cached file system: files opened with eOzmFile_Cached are served from memory windows
// (OzmFileCache_c) under one process-wide byte budget, so that their reads and writes reach the disk
// only when a window is written back. Path operations pass through it first, so that a cached copy is
// written back, moved or forgotten before the file is renamed, deleted or listed on disk.
//
// Locking: the record table and the list are used under "OzmFileSystem" (the entry functions hold it;
// SetCapacity takes it). The list links are also guarded by the file system's own mutex, so that
// file operations that grew a window can trim the others without the global mutex: order
// "OzmFileSystem", then that mutex, then one record's "OzmFileCache".

#include <atomic>
#include <cstdint>

#include "2_Misc/OzmFileInterface.h"
#include "2_OzmVFS/OzmMutex.h"

class OzmFileCache_c;

class OzmFileSystemCache_c : public OzmFileSystemInterface_c
{
public:
  static constexpr int32_t kBucketCount = 1024;
  static constexpr int64_t kDefaultCapacity = 0x3200000;

  static OzmFileSystemCache_c *GetGlobal(); // created on the first call, kept for the process

  // Sets the budget in bytes and trims; 0 or less writes back and drops every window and forgets
  // every record that no file object holds, and later opens are served directly.
  static void SetCapacity(int64_t nBytes);
  static int64_t GetCapacity();
  static int64_t GetUsedBytes(); // 152 per record plus the windows' allocations

  // With capacity 0 or less a direct file object; otherwise a cached one, open or not.
  OzmFileInterface_c *Open(const char *szPath, uint32_t uFlags, uint32_t uBits) override;
  OzmFileInterface_c *GetFile(const char *szPath) override; // a cached file whose contents are known
  bool SetPermissions(const char *szPath, uint32_t uBits) override;
  bool Exists(const char *szPath) override; // a cached file whose contents are known
  // A cached file is deleted at once. One that is open keeps its contents for its file objects
  // while the path is gone, as an open file on disk does.
  bool Delete(const char *szPath) override;
  // Writes a cached copy back, moves the file, and moves the cached copy with it. Fails when the
  // target's cached copy is open.
  int32_t Rename(const char *szOldPath, const char *szNewPath) override;
  bool CreateFolder(const char *szPath) override;
  bool RemoveFolder(const char *szPath) override;
  bool IsFolder(const char *szPath) override;
  bool Claims(const char *, uint32_t uFlags, uint32_t) override { return (uFlags & eOzmFile_Cached) != 0; }
  bool Flush() override; // writes every changed window back
  void ForEachFile(const char *szFolder, const char *szSuffix, OzmFileSystem_FileCB_t pfnFile,
                   OzmFileSystem_FolderCB_t pfnFolder, void *pUserData, bool isRecursive) override;
  void CloseAll() override; // Flush, then every record leaves the list

  // For the records.
  static void AddUsedBytes(int64_t nDelta) { GetGlobal()->m_nUsed.fetch_add(nDelta); }
  // Drops windows, least recently opened first, until the used bytes are below the capacity. The
  // caller holds no record's mutex.
  static void TrimWindows();

private:
  OzmFileCache_c *Find(const char *szPath) const;
  OzmFileCache_c *Find(const char *szPath, uint64_t uKey) const;
  void Enter(OzmFileCache_c *pRecord);                    // table and list front; takes the list lock
  void Unlink(OzmFileCache_c *pRecord);                   // table and list; the caller holds the list lock
  void Forget(OzmFileCache_c *pRecord, bool isWriteBack); // unlinks; destroyed now or by its last wrapper
  void Trim();                                            // under "OzmFileSystem"

  OzmMutex m_oMutex; // "OzmFileDirectSystem": the list links
  OzmFileCache_c *m_lpBuckets[kBucketCount] = {};
  OzmFileCache_c *m_pHead = nullptr; // most recently opened
  OzmFileCache_c *m_pTail = nullptr;
  std::atomic<int64_t> m_nCapacity{kDefaultCapacity};
  std::atomic<int64_t> m_nUsed{0};

  OzmFileSystemCache_c();
};

// Registers the cached file system with the dispatcher, with its shut-down step (capacity 0).
void OzmFileSystemCache_Init();
