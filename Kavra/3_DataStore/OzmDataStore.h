#pragma once
// Data-store containers: one operating-system file (".ocs") holding many named stored files, each a
// fixed number of chunks with chunk metadata and one block of file metadata, kept in numbered
// revisions. Writing is copy-on-write: nothing the last committed header reaches is overwritten, the
// 32-byte header at offset 0 is the only in-place write and the commit point, and space a commit stops
// referencing becomes free only after that commit's header is written.
//
// A container file is outside input. Opening checks every count, offset and size of the header and
// the file table against the file before anything is allocated from it, and every structure read later
// (page directories, index pages, chunk ranges, revision links) is checked the same way before use:
// damage makes the operation fail with an error, never a fatal check. An index page (entries per page x
// (16 + chunk metadata size)) larger than the file can only be one never written, and is accepted up to
// 1 MB: what a reader or the next write allocates for one index page or one chunk's metadata stays within
// the file's size or that bound. Revision numbers of the file table and of the revision chains are 0 or more
// and fall along a chain, so every number the container reports is one a caller may ask for.
//
// Locks: the container mutex guards the file map, the page cache and the extent map; a descriptor's
// page-directory lock guards its directory bytes and each cached index page has its own lock. Order:
// page directory, container mutex, index page. Chunk bytes are read and written outside every lock.
// Commit takes the directory locks of the writable descriptors open when it starts, holding each
// descriptor (a hold count) so that a CloseFile before its lock is taken never frees it under the commit;
// it commits those still open then, and changes through descriptors opened meanwhile wait for the next.

#include <cstring>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "2_Misc/OzmMem.h"
#include "2_OzmVFS/OzmMutex.h"
#include "3_Collections/OzmBLOB.h"
#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "3_DataStore/OzmRawFileAccess.h"
#include "5_ProxyInterface/OzmDataStoreInterfaces.h"

class OzmDataStoreFileDescriptor_c;
class OzmDataStoreFileIterator_c;

// The standard containers of this component take their memory from the engine heap.
template <typename T> struct OzmDataStoreAllocator_tc
{
  typedef T value_type;
  OzmDataStoreAllocator_tc() = default;
  template <typename U> OzmDataStoreAllocator_tc(const OzmDataStoreAllocator_tc<U> &) {}
  T *allocate(size_t nCount) { return (T *)OzmMem_MallocFn((uint64_t)nCount * sizeof(T)); }
  void deallocate(T *p, size_t) { OzmMem_FreeFn(p); }
  template <typename U> bool operator==(const OzmDataStoreAllocator_tc<U> &) const { return true; }
};

// Frees a block of the engine heap: the deleter of the buffers this component owns.
struct OzmDataStoreHeapFree_s
{
  void operator()(void *p) const { OzmMem_FreeFn(p); }
};

// One hold on a descriptor: the record of its file holds an open descriptor, a commit may hold it a while
// longer. The last hold to go frees it.
struct OzmDataStoreDescriptorRelease_s
{
  void operator()(OzmDataStoreFileDescriptor_c *pcDescriptor) const;
};
typedef std::unique_ptr<OzmDataStoreFileDescriptor_c, OzmDataStoreDescriptorRelease_s>
    OzmDataStoreDescriptorHold_t;

typedef OzmGrowingList_tc<int32_t, int32_t, 4> OzmDataStoreN32List_t;

class OzmDataStore_c
{
public:
  static constexpr int32_t kNewestRevision = 2147483647;

  enum DeleteAction_e : int32_t
  {
    eDeleteFile = 0,
    eDeleteNewestRevision = 1,
    eDeleteOlderRevisions = 2,
  };

  // One page directory or one index page in memory.
  class Buffer_c
  {
  public:
    Buffer_c(OzmDataStoreFileDescriptor_c *pOwner, int32_t nPageIndex, int64_t nOffset, int32_t nSize);
    Buffer_c(const Buffer_c &) = delete;
    Buffer_c &operator=(const Buffer_c &) = delete;

    OzmMutex cMutex;
    int64_t nOffset; // 0: not yet placed
    int32_t nSize;
    int32_t nPageIndex; // -1: page directory
    OzmDataStoreFileDescriptor_c *pOwner;
    std::unique_ptr<uint8_t[], OzmDataStoreHeapFree_s> puData; // 16-byte aligned, zero-filled at creation
    bool isDirty = false;
    bool isValid = true; // cleared when reading it from the file failed
    // Page cache only (container mutex): least-recently-used order and the holders of the page. The
    // cache owns its pages and frees one only while nobody holds it.
    Buffer_c *pLruPrevious = nullptr;
    Buffer_c *pLruNext = nullptr;
    std::atomic<int32_t> nUsers{0};
  };

  struct Range_s
  {
    int64_t nOffset;
    int64_t nLength;
  };

  // Used and free runs of the file. Each key starts a run lasting to the next key; the last key is the
  // end of the allocated space and the unbounded free run after it.
  class ExtentMap_c
  {
  public:
    void Reset(int64_t nEnd, int64_t nUsedPrefix); // [0, nUsedPrefix) used, the rest up to nEnd free
    int64_t Allocate(int64_t nBytes);              // best fit; never 0 bytes
    // Marks a range that lies within one maximal run; anything else is an internal fault.
    void SetRange(int64_t nOffset, int64_t nLength, bool isUsed);
    // Marks a range whatever runs it crosses (clipped to the allocated space): rebuilding the used set
    // from a file and freeing ranges that came from one.
    void Paint(int64_t nOffset, int64_t nLength, bool isUsed);
    bool IsUsed(int64_t nOffset, int64_t nLength) const; // the whole range
    int64_t GetEnd() const { return m_mRuns.empty() ? 0 : m_mRuns.rbegin()->first; }
    int32_t GetRunCount() const { return (int32_t)m_mRuns.size(); }

    void AddPendingFree(int64_t nOffset, int64_t nLength);
    void ApplyPendingFrees(); // after a successful commit
    void DropPendingFrees();
    int32_t GetPendingCount() const { return m_lPending.GetCount(); }

  private:
    typedef std::map<int64_t, bool, std::less<int64_t>,
                     OzmDataStoreAllocator_tc<std::pair<const int64_t, bool>>>
        RunMap_t;
    RunMap_t m_mRuns;
    OzmGrowingList_tc<Range_s, int32_t, 0> m_lPending{"OzmDataStore_c::ExtentMap_c"};
    int64_t m_nLargestFree = 0; // largest free run of the last scan; 0 = unknown
  };

  struct FileRecord_s
  {
    OzmDataStoreFileEntry_s sEntry;
    // The descriptors open on the file, with one hold each.
    std::vector<OzmDataStoreDescriptorHold_t, OzmDataStoreAllocator_tc<OzmDataStoreDescriptorHold_t>>
        lpDescriptors;
  };

  struct NameLess_s
  {
    bool operator()(const OzmString_c &rA, const OzmString_c &rB) const { return rA.Compare(rB) < 0; }
  };
  typedef std::map<OzmString_c, std::unique_ptr<FileRecord_s>, NameLess_s,
                   OzmDataStoreAllocator_tc<std::pair<const OzmString_c, std::unique_ptr<FileRecord_s>>>>
      FileMap_t;

  explicit OzmDataStore_c(int32_t nPageCacheLimit);
  virtual ~OzmDataStore_c();
  OzmDataStore_c(const OzmDataStore_c &) = delete;
  OzmDataStore_c &operator=(const OzmDataStore_c &) = delete;

  // Container ----------------------------------------------------------------------------------------
  bool CreateContainer(const char *szPath, bool isOverwrite);
  bool OpenContainer(const char *szPath); // read-only
  bool EnableWriting();                   // reopens writable and rebuilds the used space
  bool Commit(int32_t nFlush);            // non-zero: flushed to disk around the header write
  bool CloseContainer();
  void SetDeleteIfEmpty(bool isDeleteIfEmpty) { m_isDeleteIfEmpty = isDeleteIfEmpty; }
  OzmString_c GetContainerFilePath() const;
  OzmString_c GetErrorText() const; // the container's records, then the raw file's
  bool IsReadOnly() const { return m_isReadOnly; }

  // Stored files -------------------------------------------------------------------------------------
  OzmDataStoreFileDescriptor_c *OpenFile(const char *szName, int32_t nRevision);
  OzmDataStoreFileDescriptor_c *NewFile(const char *szName, int32_t nFileMetadataSize, int32_t nChunkCount,
                                        int32_t nEntriesPerPage, uint32_t uTypeTag,
                                        int32_t nChunkMetadataSize);
  // Changes no commit took are lost, and so are the frees they asked for: the committed state keeps its
  // bytes.
  void CloseFile(OzmDataStoreFileDescriptor_c *pcDescriptor);
  bool DeleteFile(const char *szName, int32_t eAction);
  bool RenameFile(const char *szOldName, const char *szNewName);
  bool FileExists(const char *szName);
  int32_t GetFileCount();
  bool GetFileEntry(int32_t nIndex, OzmDataStoreFileEntry_s *pEntry, OzmString_c *pName);
  // Appends every kept revision's number and chunk count, newest first.
  bool GetFileInfo(int32_t nIndex, OzmDataStoreFileEntry_s *pEntry, OzmString_c *pName,
                   OzmDataStoreN32List_t *plRevisions, OzmDataStoreN32List_t *plChunkCounts);
  // The index entries (16 + chunk metadata bytes each) of one revision, or of all for kNewestRevision,
  // newest first; the chunk count of each revision read goes to the list.
  bool BulkReadMetadata(const char *szName, int32_t nRevision, OzmDataStoreN32List_t *plChunkCounts,
                        OzmBLOB_c *pBLOB);
  OzmDataStoreFileIterator_c BeginFileIteration(const char *szPrefix);

  // The used and free space, for tests and tools.
  const ExtentMap_c &GetExtentMap() const { return m_cExtents; }

private:
  friend class OzmDataStoreFileDescriptor_c;
  typedef std::map<int64_t, std::unique_ptr<Buffer_c>, std::less<int64_t>,
                   OzmDataStoreAllocator_tc<std::pair<const int64_t, std::unique_ptr<Buffer_c>>>>
      PageMap_t;

  bool ReadFileTable(int64_t nFileLength);
  bool CollectGarbage();
  bool FreeDescriptorsAndPages(); // true when a descriptor was open
  void ClearFileMap();
  OzmDataStoreFileDescriptor_c *AddDescriptor(FileRecord_s *pRecord, std::unique_ptr<Buffer_c> pcDirectory,
                                              int32_t nChunkCount, int32_t nRevision, bool isWritable);
  bool ReadBytes(void *pBuffer, int64_t nOffset, int64_t nBytes);
  bool WriteBytes(const void *pBuffer, int64_t nOffset, int64_t nBytes);
  // The size of a page directory for a chunk count, or -1 when its page count is outside the limits.
  static int64_t GetDirectorySize(const OzmDataStoreFileEntry_s &rEntry, int64_t nChunkCount);
  // Whether a structure of nBytes at nOffset lies inside the allocated space (and after the header).
  bool IsInside(int64_t nOffset, int64_t nBytes) const;
  bool IsInsideLocked(int64_t nOffset, int64_t nBytes); // takes the container mutex
  void AddError(const char *szText) { m_sErrorText.Add(szText); }

  // Page cache (locked pages are handed out; ReleaseIndexPage gives them back).
  Buffer_c *GetIndexPage(OzmDataStoreFileDescriptor_c *pcDescriptor, int32_t nPageIndex, int64_t nOffset,
                         int32_t nSize, bool isForWriting);
  void ReleaseIndexPage(Buffer_c *pcPage);
  Buffer_c *EnterPage(std::unique_ptr<Buffer_c> pcPage);  // at its offset, most recently used
  std::unique_ptr<Buffer_c> RemovePage(Buffer_c *pcPage); // to the caller: dropping it frees the page
  void LinkPage(Buffer_c *pcPage);                        // least-recently-used order and clean count only
  void UnlinkPage(Buffer_c *pcPage);
  void EvictCleanPages();
  bool FlushPages(); // commit step, container mutex held: the pages of descriptors in the commit

  OzmMutex _cMutex{"OzmDataStore_c::_cMutex"};
  RawFileAccess_c m_cRawFile;
  int32_t m_nPageCacheLimit;
  bool m_isReadOnly = false;
  bool m_isDeleteIfEmpty = false;
  OzmString_c m_sErrorText;
  OzmDataStoreHeader_s m_sHeader{};
  FileMap_t m_mFiles;
  PageMap_t m_mPages;
  Buffer_c *m_pcLruFirst = nullptr; // least recently used
  Buffer_c *m_pcLruLast = nullptr;
  int32_t m_nCleanPages = 0;
  int32_t m_nWritableOpen = 0; // writable descriptors open: what a commit holds at most
  ExtentMap_c m_cExtents;
};

// One open revision of one stored file.
class OzmDataStoreFileDescriptor_c
{
public:
  // The chunk's index entry; metadata gets M bytes, or the whole 16 + M byte entry with isWithHeader.
  bool PrepareRead(int32_t nChunk, int64_t &rnOffset, int32_t &rnLength, void *pMetadata, bool isWithHeader);
  // Reads the chunk at rpBuffer and advances it; rnRemaining is the room left there.
  bool Read(int32_t nChunk, uint8_t *&rpBuffer, int64_t &rnRemaining, void *pMetadata);
  // Reads the chunk into the BLOB at *pPosition (advanced); a null or negative position makes the BLOB
  // hold exactly the chunk, followed by a zero byte.
  bool ReadInternal(int32_t nChunk, OzmBLOB_c &rBLOB, int64_t *pPosition = nullptr,
                    void *pMetadata = nullptr);
  // Writes nLength bytes at rpBuffer (advanced) to new space and points the chunk at them.
  bool Write(int32_t nChunk, const uint8_t *&rpBuffer, int64_t nLength, const void *pNewMetadata,
             void *pOldMetadata);
  // A null BLOB changes only the metadata; a null or negative position writes the whole BLOB.
  bool WriteInternal(int32_t nChunk, const OzmBLOB_c *pBLOB, int64_t *pPosition = nullptr,
                     int64_t nLength = -1, const void *pNewMetadata = nullptr, void *pOldMetadata = nullptr);
  // Sets a chunk's index entry; (-1, -1) keeps its range. With isWithHeader the metadata arguments are
  // whole index entries and a new entry must name space already in use.
  bool FinalizeWrite(int32_t nChunk, int64_t nOffset, int32_t nLength, const void *pNewMetadata,
                     void *pOldMetadata, bool isWithHeader);
  void GetMetadata(void *pMetadata);       // F bytes
  void SetMetadata(const void *pMetadata); // F bytes

  int32_t GetChunkCount() const { return m_nChunkCount; }
  int32_t GetRevision() const { return m_nRevision; }
  bool IsWritable() const { return m_isWritable; }
  int32_t GetChunkMetadataSize() const { return m_nEntrySize - 16; }
  int32_t GetFileMetadataSize() const;
  uint32_t GetTypeTag() const;

private:
  friend class OzmDataStore_c;
  friend struct OzmDataStoreDescriptorRelease_s;
  friend struct OzmDataStoreFileCloser_s;
  OzmDataStoreFileDescriptor_c(OzmDataStore_c *pcContainer,
                               std::unique_ptr<OzmDataStore_c::Buffer_c> pcDirectory,
                               OzmDataStore_c::FileRecord_s *pRecord, int32_t nChunkCount, int32_t nRevision,
                               bool isWritable);
  ~OzmDataStoreFileDescriptor_c() = default;
  OzmDataStoreFileDescriptor_c(const OzmDataStoreFileDescriptor_c &) = delete;
  OzmDataStoreFileDescriptor_c &operator=(const OzmDataStoreFileDescriptor_c &) = delete;

  OzmDataStoreDescriptorHold_t Hold()
  {
    m_nHolds.fetch_add(1, std::memory_order_relaxed);
    return OzmDataStoreDescriptorHold_t(this);
  }
  OzmDataStore_c::Buffer_c *GetPageForWriting(int32_t nChunk, int32_t *pSlot);
  uint8_t *PageSlot(int32_t nPageIndex) const; // in the directory: 16 + F + 8 * page

  OzmDataStore_c *m_pcContainer;
  std::unique_ptr<OzmDataStore_c::Buffer_c> m_pcDirectory;
  OzmDataStore_c::FileRecord_s *m_pRecord;
  int32_t m_nChunkCount;
  int32_t m_nRevision;
  int32_t m_nEntrySize; // 16 + M
  int32_t m_nPageSize;  // entries per page x (16 + M)
  int32_t m_nPageCount; // P
  int32_t m_nEntriesPerPage;
  int32_t m_nFileMetadataSize;
  bool m_isWritable;
  std::atomic<int32_t> m_nHolds{1};
  bool m_isOpen = true;      // container mutex: cleared by CloseFile and CloseContainer
  bool m_isInCommit = false; // container mutex: set while a commit writes its pages and directory
  // Container mutex: chunk ranges that changes of this descriptor replaced. A commit of the descriptor
  // hands them to the extent map; closing it drops them with the changes, as the committed state still
  // names them.
  OzmGrowingList_tc<OzmDataStore_c::Range_s, int32_t, 0> m_lPendingFrees{"OzmDataStoreFileDescriptor_c"};
};

// The scope guard of callers: closes the descriptor it holds (CloseFile on its container) when it goes.
struct OzmDataStoreFileCloser_s
{
  void operator()(OzmDataStoreFileDescriptor_c *pcDescriptor) const;
};
typedef std::unique_ptr<OzmDataStoreFileDescriptor_c, OzmDataStoreFileCloser_s> OzmDataStoreFileHandle_t;

// Closes the descriptor the pointer holds, if any, and clears the pointer.
void OzmDataStore_CloseFileRef(OzmDataStoreFileDescriptor_c *&rpcDescriptor);

// File names in order from the first one not below the prefix, while they start with it. Only
// BeginFileIteration takes the container mutex; the map must not change during the walk.
class OzmDataStoreFileIterator_c
{
public:
  bool IsAtEnd() const;
  const OzmString_c &GetName() const { return m_it->first; }
  const OzmDataStoreFileEntry_s &GetEntry() const { return m_it->second->sEntry; }
  void Next() { ++m_it; }

private:
  friend class OzmDataStore_c;
  OzmDataStore_c::FileMap_t::const_iterator m_it;
  OzmDataStore_c::FileMap_t::const_iterator m_itEnd;
  OzmString_c m_sPrefix;
};

// Unaligned little-endian 64-bit fields of the on-disk records (the platform is little-endian).
inline int64_t OzmDataStore_Load64(const uint8_t *p)
{
  int64_t n;
  memcpy(&n, p, sizeof n);
  return n;
}

inline void OzmDataStore_Store64(uint8_t *p, int64_t n)
{
  memcpy(p, &n, sizeof n);
}

// An (offset, length) pair of an on-disk record: both absent or both present, never negative.
inline bool OzmDataStore_IsValidPair(int64_t nOffset, int64_t nLength)
{
  return nOffset >= 0 && nLength >= 0 && (nOffset > 0) == (nLength > 0);
}
