#pragma once
// One cached file: the record that keeps a window of up to 4 MiB of a file's contents in memory over
// its direct file, and the file objects (one per open, each with its own position) that read, write
// and seek through it. The window holds the file's bytes [start, start + length); every other byte of
// the file is on disk, so a window is only ever filled from its end and written back whole.
//
// Locking: each record has its own mutex "OzmFileCache", taken by every file-object operation and by
// the cached file system for that record. A thread never holds two records' mutexes at once. The
// record's place in the cached file system (key, links, wrapper count, listed flag) belongs to the
// cached file system, under "OzmFileSystem".

#include <atomic>
#include <cstdint>

#include "2_Misc/OzmFileInterface.h"
#include "2_Misc/OzmFileSystemDirect.h"
#include "2_OzmVFS/OzmMutex.h"

class OzmFileCache_c
{
public:
  static constexpr int64_t kWindowSize = 0x400000; // bytes a window holds at most
  static constexpr int64_t kRecordBytes = 152;     // what a record counts in the used bytes

  enum : uint32_t
  {
    eChanged = 0x1, // the window holds bytes not yet written back
    eWriting = 0x4, // open for writing
  };

  struct OpenTemplate_s
  {
    uint8_t uState; // 0x1: set
    uint32_t uFlags;
    uint32_t uBits;
  };

  OzmFileCache_c(const char *szPath, uint64_t uKey);
  virtual ~OzmFileCache_c(); // frees the window unwritten: the owner writes back first
  OzmFileCache_c(const OzmFileCache_c &) = delete;
  OzmFileCache_c &operator=(const OzmFileCache_c &) = delete;
  virtual void Reserved(); // always fatal

  // The rest is called with oMutex held.

  // True when [nPosition, nPosition + nCount) may be served from the window.
  bool IsInWindow(int64_t nPosition, int64_t nCount) const
  {
    return nMode != 0 && nPosition >= nWindowStart && nPosition - nWindowStart + nCount <= kWindowSize;
  }
  // Room for nNeeded bytes from the window start; true when the used bytes grew.
  bool Reserve(int64_t nNeeded);
  // Fills the window from its length up to nEnd from disk; false when the bytes cannot be read.
  bool Load(int64_t nEnd);
  // Puts the window's changes on disk. False, with the changes kept, when the file cannot be opened
  // or positioned; a short write is fatal.
  bool WriteBack();
  void WriteBackOrDie(); // where the changes would otherwise be lost
  // Writes back and frees the window; the file is served from disk from now on.
  void DropWindow();
  void FreeWindow(); // unwritten
  // Back to the state of a new record (contents unknown, window discarded, direct file closed).
  void Reset();
  // The direct file open, for writing when asked or when the record is open for writing; an
  // unlisted record never reopens its path, which names another file or none by now.
  bool EnsureDirect(bool isWrite);
  void SetPath(const char *szPath); // the file was moved

  OzmMutex oMutex;
  OzmFileDirect_c oDirect;
  int32_t nMode = 1; // non-zero: served from the window; 0: passed through to the direct file for good
  int64_t nWindowStart = 0;
  uint8_t *puWindow = nullptr; // engine heap, nWindowCapacity bytes
  int64_t nWindowCapacity = 0;
  int64_t nWindowLength = 0; // bytes of the window that hold the file's contents
  int64_t nSize = -1;        // -1 until the file is first opened
  int64_t nBasePosition = -1;
  OpenTemplate_s oTemplate = {0, 0, 0};
  uint64_t uKey;
  uint32_t uFlags = 0;
  int32_t nOpenCount = 0;

  // Under "OzmFileSystem" (isListed is also written under oMutex, so file objects may read it).
  int32_t nWrappers = 0; // file objects of this record; an unlisted record goes with the last one
  std::atomic<bool> isListed{false};
  OzmFileCache_c *pBucketNext = nullptr;
  OzmFileCache_c *pListPrevious = nullptr; // towards the most recently opened
  OzmFileCache_c *pListNext = nullptr;
};

// One open of a cached file. Open, Close, Seek, Read, Write, Delete and Flush take the record's mutex;
// a read or write that grew the window afterwards lets the cached file system trim the others.
class OzmFileCacheWrapper_c : public OzmFileInterface_c
{
public:
  explicit OzmFileCacheWrapper_c(OzmFileCache_c *pRecord); // under "OzmFileSystem"
  ~OzmFileCacheWrapper_c() override;                       // under "OzmFileSystem" (Release)

  bool Open(uint32_t uFlags, uint32_t uBits) override;
  void Close() override;
  // From the end: size + offset. The position stays within [0, size].
  int64_t Seek(int64_t nOffset, int32_t nAnchor) override;
  // Fewer bytes than asked at the end of the file, 0 there.
  int64_t Read(void *pBuffer, int64_t nCount) override;
  int64_t Write(const void *pData, int64_t nCount) override;
  bool Delete() override; // closes; false while the file is open elsewhere
  void Reserved() override;
  bool SetPermissions(uint32_t uBits) override;
  bool Flush() override;
  int64_t GetSize() override { return nSize; }
  bool IsOpen() override { return (uState & 0x1) != 0; }
  bool HasName(const char *szPath) override;
  const char *GetName() override { return pRecord->oDirect.GetName(); }

  int64_t nSize = -1;
  int64_t nPosition = -1;
  uint8_t uState = 0; // 0x1: open
  OzmFileCache_c *const pRecord;

private:
  void CloseLocked();
  int64_t ReadLocked(void *pBuffer, int64_t nCount, bool &isGrown);
  int64_t WriteLocked(const void *pData, int64_t nCount, bool &isGrown);
};
