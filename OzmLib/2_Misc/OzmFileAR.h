#pragma once
// Archives (.oar): many named files and folders inside one operating-system file, optionally continued in
// segment files named "%s.%03d" after the archive path. Other tools read and write these files, so the
// records below are the file format itself: little-endian, packed as declared.
//
// Layout: a chain of 424-byte index blocks from position 0 (a header and 10 entries), a chain of 664-byte
// name blocks from position 424 (a header and 10 name records). Entries in chain order describe
// consecutive regions; every index and name block is itself a region described by an entry. Files are
// found by the case-folding 63-bit hash of their path inside the archive (OzmASCII_Hash64NoCase).
//
// OzmAR_c owns one open archive and keeps every block in memory; OzmFileAR_c is one file inside it.
// An archive file is outside input. Open checks the whole index chain and name chain against the real
// sizes of the segment files before it keeps anything: every block location, every region (position,
// allocation, length) and every link. A damaged archive is refused (Open returns false, GetRefusal says
// why, nothing is written), so the file system reports it as a missing archive or file. What Open accepts
// keeps every region inside its segment file, and the algorithms afterwards rely only on that; their
// fatal checks guard the engine's own invariants and write failures of the disk. Memory taken while
// reading grows with the blocks really present in the files.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmFileInterface.h"
#include "2_Misc/OzmHashTable.h"
#include "2_Misc/OzmMem.h"
#include "2_OzmVFS/OzmMutex.h"

class OzmFileDirect_c;
class OzmFileAR_c;

static_assert(std::endian::native == std::endian::little, "archive records are stored as they lie in memory");

// Header of index and name blocks: their own location and the next block's; the last block names itself.
struct OzmARBlockHeader_s
{
  int16_t nSegment;
  int16_t nNextSegment;
  uint32_t uReserved; // 0
  int64_t nPosition;
  int64_t nNextPosition;
};
static_assert(sizeof(OzmARBlockHeader_s) == 24);
static_assert(offsetof(OzmARBlockHeader_s, nNextSegment) == 2 &&
              offsetof(OzmARBlockHeader_s, nPosition) == 8 &&
              offsetof(OzmARBlockHeader_s, nNextPosition) == 16);

enum OzmAREntryFlags_e : uint32_t
{
  eOzmAREntry_File = 0x1,
  eOzmAREntry_Folder = 0x2,
  eOzmAREntry_Followed = 0x4, // another region follows: the region cannot grow in place
  eOzmAREntry_IndexBlock = 0x8,
  eOzmAREntry_NameBlock = 0x10,
};

// One region. Flags 0: free (reusable space when allocated; never used when allocation and position are
// 0). The data lies in the segment of the index block that holds the entry.
struct OzmAREntry_s
{
  uint32_t uFlags;
  int16_t nSegment;
  uint16_t uReserved; // 0
  int64_t nPosition;
  int64_t nAllocated;
  int64_t nUsed; // a file's length
  uint64_t uHash;
};
static_assert(sizeof(OzmAREntry_s) == 40);
static_assert(offsetof(OzmAREntry_s, nSegment) == 4 && offsetof(OzmAREntry_s, nPosition) == 8 &&
              offsetof(OzmAREntry_s, nAllocated) == 16 && offsetof(OzmAREntry_s, nUsed) == 24 &&
              offsetof(OzmAREntry_s, uHash) == 32);

constexpr int32_t c_nOzmARPerBlock = 10; // entries per index block, records per name block

struct OzmARIndexBlock_s
{
  OzmARBlockHeader_s oHeader;
  OzmAREntry_s lEntries[c_nOzmARPerBlock];
};
static_assert(sizeof(OzmARIndexBlock_s) == 424 && offsetof(OzmARIndexBlock_s, lEntries) == 24);

enum OzmARNameKind_e : int32_t
{
  eOzmARName_Free = 0,
  eOzmARName_File = 1,
  eOzmARName_Folder = 2,
};

constexpr int32_t c_nOzmARNameRoom = 40; // a name of at most 39 characters and its terminator

// The path inside the archive ('/'-separated) of one file or folder. Used records are kept packed.
struct OzmARNameRecord_s
{
  uint64_t uHash;
  uint64_t uParentHash; // 0 when the parent folder is not in the archive
  int32_t nKind;
  int32_t nPermissions; // 1 readable, 2 writable
  char szName[c_nOzmARNameRoom];
};
static_assert(sizeof(OzmARNameRecord_s) == 64);
static_assert(offsetof(OzmARNameRecord_s, uParentHash) == 8 && offsetof(OzmARNameRecord_s, nKind) == 16 &&
              offsetof(OzmARNameRecord_s, nPermissions) == 20 && offsetof(OzmARNameRecord_s, szName) == 24);

struct OzmARNameBlock_s
{
  OzmARBlockHeader_s oHeader;
  OzmARNameRecord_s lRecords[c_nOzmARPerBlock];
};
static_assert(sizeof(OzmARNameBlock_s) == 664 && offsetof(OzmARNameBlock_s, lRecords) == 24);

// Engine-heap memory owned by an archive object.
struct OzmARHeapFree_s
{
  void operator()(void *pBlock) const { OzmMem_FreeFn(pBlock); }
};
template <typename T> using OzmARHeapPtr_t = std::unique_ptr<T, OzmARHeapFree_s>;

// What walks inside archives pass to their callbacks in place of the entry pointer.
struct OzmARWalkEntry_s
{
  OzmAREntry_s *pEntry;
  OzmARNameRecord_s *pRecord;
};

// One open archive. Every operation but the constructor and destructor runs with oMutex held ("OzmAR",
// locked after "OzmFileSystem" and "OzmFileARSystem"). Paths given to the file operations are paths
// inside the archive; hashes are OzmASCII_Hash64NoCase of them.
class OzmAR_c
{
public:
  explicit OzmAR_c(const char *szArchivePath); // a path of at most 259 characters
  virtual ~OzmAR_c();                          // destroys the open file objects, then flushes
  OzmAR_c(const OzmAR_c &) = delete;
  OzmAR_c &operator=(const OzmAR_c &) = delete;

  // Reports every name below the folder path (which starts with the archive path) at every depth:
  // folders to pfnFolder, files whose name ends with szSuffix (ASCII case ignored; empty: all) to pfnFile.
  // Callbacks may change the archive; names they remove are not reported afterwards.
  virtual void ForEach(const char *szFolderPath, const char *szSuffix, OzmFileSystem_FileCB_t pfnFile,
                       OzmFileSystem_FolderCB_t pfnFolder, void *pUserData);
  virtual bool HasName(const char *szPath); // the archive path, ASCII case ignored

  // Reads the archive, or makes a new one (written at once) when segment 0 is missing or empty. False,
  // with nothing written, when segment 0 cannot be opened, is not empty but shorter than an index block,
  // is new and its file name does not fit a name record (or it cannot be written), or when the archive is
  // damaged: a segment the index names is missing, or a block or region does not fit the files.
  bool Open();
  const char *GetRefusal() const { return m_szRefusal; } // why Open returned false; "" otherwise
  void Flush();                                          // changed blocks, then the segment files
  void Discard();                                        // forgets unwritten changes

  // Files and folders. OpenFile and FindFile hand out a reference to the one file object of the name:
  // every holder gives it back with OzmFileSystemAR_c::Release. An archive whose segment files open for
  // reading only is only read: opening for a change and every operation below that changes fail.
  OzmFileAR_c *FindFile(const char *szPath, uint64_t uHash);
  OzmFileAR_c *OpenFile(const char *szPath, uint32_t uFlags, uint32_t uBits, uint64_t uHash,
                        int64_t nSizeHint);
  bool DeleteFile(uint64_t uHash); // files and folders; not while held
  int32_t Rename(uint64_t uOldHash, const char *szNewPath, uint64_t uNewHash); // 0, or -1
  bool CreateFolder(const char *szPath, uint64_t uHash);                       // true when the name exists
  bool RemoveFolder(uint64_t uHash);                                           // the folder's contents stay
  bool SetPermissions(uint64_t uHash, uint32_t uBits);
  bool IsKnown(uint64_t uHash);  // a file or folder of that hash
  bool IsFolder(uint64_t uHash); // a folder of that hash
  bool IsEmpty();                // no file and at most one folder
  bool IsHeld(uint64_t uHash);   // a file object is handed out for it

  const char *GetPath() const { return m_szPath; }
  int32_t GetOpenFileCount() const { return (int32_t)m_lpOpenFiles.size(); }
  int32_t GetSegmentCount() const { return (int32_t)m_lpSegments.size(); }
  int32_t GetIndexBlockCount() const { return (int32_t)m_lpIndex.size(); }
  int32_t GetNameBlockCount() const { return (int32_t)m_lpNames.size(); }

  OzmMutex oMutex;
  bool isAutoRelease = true; // release the archive when its last open file is released
  bool isKeepCached = true;  // keep it, released, in the file system's cache of closed archives
  int32_t nHolds = 0;        // walks and look-ups in progress (owned by the file system)
  int32_t nSessions = 0;     // archive sessions holding it (owned by the file system)
  bool isReleasePending = false;

private:
  friend class OzmFileAR_c;

  struct NameLoc_s // value of the name map
  {
    int32_t iEntry; // entry number in chain order (block * 10 + entry)
    int32_t iName;  // record number (name block * 10 + record), -1 when unknown
  };
  typedef OzmHashTable_tc<uint64_t, NameLoc_s> NameMap_t;

  OzmAREntry_s &Entry(int32_t i) { return m_lpIndex[i / c_nOzmARPerBlock]->lEntries[i % c_nOzmARPerBlock]; }
  OzmARNameRecord_s &Record(int32_t i)
  {
    return m_lpNames[i / c_nOzmARPerBlock]->lRecords[i % c_nOzmARPerBlock];
  }
  int16_t SegmentOf(int32_t iEntry) { return m_lpIndex[iEntry / c_nOzmARPerBlock]->oHeader.nSegment; }
  void MarkIndexBlock(int32_t k);
  void MarkNameBlock(int32_t k);
  void MarkEntry(int32_t iEntry);
  void MarkRecord(int32_t iName);
  int32_t EntryCount() const { return GetIndexBlockCount() * c_nOzmARPerBlock; }

  bool OpenSegment(int32_t nSegment);
  int64_t ReadAt(int32_t nSegment, int64_t nPosition, void *pBuffer, int64_t nCount);
  int64_t WriteAt(int32_t nSegment, int64_t nPosition, const void *pData, int64_t nCount);
  bool CopyRegion(int32_t nFromSegment, int64_t nFrom, int32_t nToSegment, int64_t nTo, int64_t nCount);

  // Both return false, with the reason recorded, for a damaged archive.
  bool ReadIndexChain(bool &isNew);
  bool ReadNameChain();
  bool Refuse(const char *szFormat, ...) __attribute__((format(printf, 2, 3)));
  OzmARIndexBlock_s *AddIndexImage();
  OzmARNameBlock_s *AddNameImage();

  int32_t FindEntry(int64_t nSize);
  int32_t PreviousUsed(int32_t iEntry);
  int64_t EndBefore(int32_t iEntry);
  void Trim(int32_t iEntry);
  void MoveEntry(int32_t iFrom, int32_t iTo);
  void FreeEntry(int32_t iEntry);
  void AppendIndexBlock();
  void AppendNameBlock();
  void AddNameRecord(const char *szName, int32_t nKind, uint64_t uHash, uint64_t uParentHash);
  void RemoveNameRecord(int32_t iName);
  uint64_t ParentHash(const char *szPath);
  OzmFileAR_c *MakeFile(int32_t iEntry, const char *szPath);
  void ForgetFile(OzmFileAR_c *pFile);
  int64_t WriteFile(OzmFileAR_c *pFile, const void *pData, int64_t nCount);
  bool Relocate(OzmFileAR_c *pFile, int64_t nNeed);

  // Entry numbers that a nested placement may move (MoveEntry updates them).
  struct Tracked_s;
  int32_t *m_lpTracked[4] = {};
  int32_t m_nTracked = 0;

  std::vector<std::unique_ptr<OzmFileDirect_c>> m_lpSegments;

  std::vector<OzmARHeapPtr_t<OzmARIndexBlock_s>> m_lpIndex;
  std::vector<uint8_t> m_lIndexChanged;
  std::vector<int32_t> m_lIndexDirty; // the changed blocks

  std::vector<OzmARHeapPtr_t<OzmARNameBlock_s>> m_lpNames;
  std::vector<uint8_t> m_lNamesChanged;
  std::vector<int32_t> m_lNamesDirty;

  int32_t m_iFreeHint = 0; // no free entry with an allocation lies before it

  // The file objects handed out; each is destroyed by its last Release, or with the archive.
  std::vector<OzmFileAR_c *> m_lpOpenFiles;

  uint32_t m_uChanged = 0;   // 1 index, 2 names
  bool m_isOpen = false;     // Open succeeded: the destructor flushes
  bool m_isReadOnly = false; // a segment opened for reading only: nothing is changed
  char m_szPath[kOzmFile_PathRoom];
  char m_szRefusal[160] = "";
  NameMap_t m_oNames; // files, folders and name blocks (not the index blocks)
};

// One file inside an archive, owned by the archive file system. The one object of a name is shared by
// all holders; reads and writes lock the archive.
class OzmFileAR_c : public OzmFileInterface_c
{
public:
  OzmFileAR_c(OzmAR_c *pArchive, int32_t iEntry, const char *szPath);
  ~OzmFileAR_c() override; // leaves the archive; spare room of 100 bytes or more goes to a free entry

  bool Open(uint32_t uFlags, uint32_t uBits) override; // false for changing flags in a read-only archive
  void Close() override {}                             // the file stays usable
  int64_t Seek(int64_t nOffset,
               int32_t nAnchor) override; // clamped to 0 .. size; from the end: size + offset
  int64_t Read(void *pBuffer, int64_t nCount) override;
  // Grows in place when nothing follows, else moves the file; a write reserves room up to 100 bytes past
  // its start.
  int64_t Write(const void *pData, int64_t nCount) override;
  bool Delete() override { return false; }
  bool SetPermissions(uint32_t) override { return false; }
  bool Flush() override;
  int64_t GetSize() override;
  bool IsOpen() override { return true; }
  bool HasName(const char *szPath) override; // the path inside the archive, ASCII case ignored
  const char *GetName() override { return szFullPath; }

  OzmAR_c *const pArchive;
  int32_t iEntry; // entry number in chain order
  int64_t nPosition = 0;
  char szInnerPath[c_nOzmARNameRoom];                    // the path inside the archive
  char szFullPath[kOzmFile_PathRoom + c_nOzmARNameRoom]; // archive path, '/', inner path
  int32_t nHolders = 0; // references handed out (guarded by the archive's mutex)
};
