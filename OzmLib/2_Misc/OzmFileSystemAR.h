#pragma once
// The archive file system: files inside .oar archives look like ordinary files. A path such as
// /projects/p1.oar/data/part1.bin names data/part1.bin inside the archive /projects/p1.oar (the first
// ".oar", this exact case, that ends the path or is followed by '/'). It keeps an archive open while files
// of it are open and up to 128 released archives for reuse.
//
// Lock order: "OzmFileSystem", then "OzmFileARSystem", then one archive's "OzmAR". Path operations run
// under the first two; reads and writes of an open file take only the archive's lock.

#include <cstdint>
#include <memory>
#include <vector>

#include "2_Misc/OzmFileAR.h"
#include "2_Misc/OzmFileInterface.h"
#include "2_OzmVFS/OzmMutex.h"

class OzmFileSystemAR_c : public OzmFileSystemInterface_c
{
  friend class OzmARSession;

public:
  static OzmFileSystemAR_c *GetGlobal(); // created on the first call, kept for the process
  static constexpr int32_t c_nMaxKept = 128;

  // Only Open with eOzmFile_Create and CreateFolder make archives. The one file object of a name is
  // shared: every Open or GetFile that returns it is matched by one Release.
  OzmFileInterface_c *Open(const char *szPath, uint32_t uFlags, uint32_t uBits) override;
  void Release(OzmFileInterface_c *pFile) override;
  OzmFileInterface_c *GetFile(const char *szPath) override;
  bool SetPermissions(const char *szPath, uint32_t uBits) override;
  bool Exists(const char *szPath) override; // files and folders inside archives, and the archive itself
  // An open file, or an archive with open files or sessions, is not deleted or renamed.
  bool Delete(const char *szPath) override;
  int32_t Rename(const char *szOldPath, const char *szNewPath) override; // within one archive
  bool CreateFolder(const char *szPath) override;
  bool RemoveFolder(const char *szPath) override;
  bool IsFolder(const char *szPath) override; // folders only
  bool Claims(const char *szPath, uint32_t uFlags, uint32_t uBits) override;
  bool Flush() override;
  // Reports every depth below the folder whatever isRecursive says.
  void ForEachFile(const char *szFolder, const char *szSuffix, OzmFileSystem_FileCB_t pfnFile,
                   OzmFileSystem_FolderCB_t pfnFolder, void *pUserData, bool isRecursive) override;
  // Flushes and closes every archive; one whose files are still held is flushed and stays open.
  void CloseAll() override;

  // Destroys the kept closed archive of that path, if any, so that it is read afresh next time.
  void DropClosedArchive(const char *szArchivePath);
  int32_t GetKeptCount();
  int32_t GetOpenCount();

  // Archive look-up for sessions, under oMutex: open (creating when asked) and release.
  OzmAR_c *OpenArchive(const char *szArchivePath, bool isCreate, bool *pisFromKept);
  void ReleaseArchive(OzmAR_c *pArchive);

  OzmMutex oMutex{"OzmFileARSystem"};

private:
  OzmAR_c *Find(const char *szArchivePath, bool *pisFromKept);
  OzmAR_c *Make(const char *szArchivePath); // none when the archive cannot be opened or is refused
  OzmAR_c *Reference(const char *szArchivePath, bool &isWasOpen);
  void Unreference(OzmAR_c *pArchive, bool isWasOpen);
  // Holds the archive and runs fn(archive) under its lock; nFail when it cannot be held.
  template <typename R, typename F> R WithHeldArchive(const char *szArchivePath, R nFail, F fn);
  void ReleaseIfUnused(OzmAR_c *pArchive);
  bool IsInList(const char *szArchivePath); // open or kept
  bool Drop(const char *szArchivePath);

  // The archive objects (guarded by oMutex): each is in one of the lists until it is destroyed.
  std::vector<std::unique_ptr<OzmAR_c>> m_lpOpen;
  std::vector<std::unique_ptr<OzmAR_c>> m_lpKept; // oldest first, at most c_nMaxKept
};

// Registers the archive file system with the dispatcher (called by OzmFileSystem_Init).
void OzmFileSystemAR_Init();

// Keeps an archive open while the object reader or writer works on a project stored in it. Every session
// that is opened is closed (the destructor closes it too).
class OzmARSession
{
public:
  OzmARSession() = default;
  ~OzmARSession() { Close(); }
  OzmARSession(const OzmARSession &) = delete;
  OzmARSession &operator=(const OzmARSession &) = delete;

  // The archive of szPath (a path ending in ".oar"); false when it is missing and isCreate is not set, or
  // cannot be opened. A session already open is closed first.
  bool Open(const char *szPath, bool isCreate);
  // With delete-when-empty an archive without files and with at most one folder is deleted.
  void Close();
  bool IsOpen() const { return pArchive != nullptr; }
  int32_t GetDeleteWhenEmpty() const { return isDeleteWhenEmpty; }
  void SetDeleteWhenEmpty(int32_t isDelete) { isDeleteWhenEmpty = isDelete; }

  OzmAR_c *pArchive = nullptr;
  int32_t isDeleteWhenEmpty = 0;
};
