#pragma once
// Priority sources and their registry. Objects that show volume data list the chunks they want, most
// important first, through a priority source; the registry merges all registered sources into one stream
// of chunks in falling priority (a max-heap of the sources' current candidates), so that the cache can
// request the most urgent chunks of all views first and stop at a threshold.
//
// While nothing changes, a new walk first replays the chunks handed out since the last rebuild, without
// asking the sources, then continues the merge where the previous walk stopped. Registration, removal
// and walks exclude each other through the registry's mutex; a chunk returned by First or Next stays
// valid until the next First, Register or Unregister, so a thread that walks while others may register
// walks inside Walk (which holds the mutex throughout).

#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "2_OzmVFS/OzmMutex.h"

#include <cstdint>
#include <memory>
#include <vector>

// One chunk of the stream: the chunk, an identifier the cache hashes with it, its priority, the source's
// state for it and the source's two flags.
class OzmPrioritizedVolumeDataChunk_c : public OzmVolumeDataChunk_c
{
public:
  OzmPrioritizedVolumeDataChunk_c() { nChunkIndex = -1; }

  int64_t nIdentifier = 0;
  float rPriority = 0;
  int32_t nState = -1;
  uint8_t isRequired = 0;
  uint8_t isSecondary = 0;
};

class OzmVolumeDataPriority_c
{
public:
  virtual ~OzmVolumeDataPriority_c() = default;
  // Restart the list: the first candidate into the chunk and state; its priority (0: none).
  virtual float GetFirst(OzmPrioritizedVolumeDataChunk_c &rChunk, int32_t &nState) = 0;
  // The next candidate; the same filling and result.
  virtual float GetNext(OzmPrioritizedVolumeDataChunk_c &rChunk, int32_t &nState) = 0;
  // Changes whenever the candidate list changes.
  virtual int32_t GetChangeCount() = 0;
  // The owners' own operation; the registry does not use it.
  virtual void Update() {}
  // Copied into each of the source's chunks: requested even beyond the request budget.
  virtual bool IsRequired() { return false; }
  // Copied into each of the source's chunks: merged into a chunk the cache already lists.
  virtual bool GetSecondaryFlag() { return false; }
};

class OzmVolumeDataPriorityRegistry_c
{
public:
  OzmVolumeDataPriorityRegistry_c() = default;
  ~OzmVolumeDataPriorityRegistry_c();
  OzmVolumeDataPriorityRegistry_c(const OzmVolumeDataPriorityRegistry_c &) = delete;
  OzmVolumeDataPriorityRegistry_c &operator=(const OzmVolumeDataPriorityRegistry_c &) = delete;

  void Register(OzmVolumeDataPriority_c *pSource);
  // Fatal for a source that is not registered.
  void Unregister(OzmVolumeDataPriority_c *pSource);

  const OzmPrioritizedVolumeDataChunk_c *First();
  const OzmPrioritizedVolumeDataChunk_c *Next(); // null once the stream is exhausted

  // A whole walk under the registry's mutex: fnVisit(chunk) until the stream ends or it returns false.
  template <typename Visit_t> void Walk(Visit_t fnVisit)
  {
    OzmScopedLock oLock(m_oMutex, __FILE__, __LINE__);
    for (const OzmPrioritizedVolumeDataChunk_c *p = First(); p && fnVisit(*p); p = Next()) {
    }
  }

  int32_t GetChangeCount() const { return m_nChangeCount; }

private:
  struct Entry_s
  {
    Entry_s *pNext = nullptr;
    Entry_s *pLeft = nullptr;
    Entry_s *pRight = nullptr;
    OzmVolumeDataPriority_c *pSource = nullptr;
    int32_t nSeenChangeCount = -1;
    OzmPrioritizedVolumeDataChunk_c oChunk;
  };
  static void Balance(Entry_s *p);
  static Entry_s *Sink(Entry_s *p);
  static Entry_s *Restore(Entry_s *p) // the subtree's new root
  {
    Balance(p);
    return Sink(p);
  }

  mutable OzmMutex m_oMutex{"OzmVolumeDataPriorityRegistry_c::_cMutex"};
  Entry_s *m_pEntries = nullptr; // owned, newest first
  Entry_s *m_pRoot = nullptr;
  std::vector<OzmPrioritizedVolumeDataChunk_c> m_lHandedOut;
  bool m_isHeapValid = false;
  int32_t m_nCursor = 0;
  int32_t m_nChangeCount = 0;
};
