#pragma once
// Small immutable text in a shared, counted block: copies share the block, so the registry's many
// names cost one block each however often they are copied. Texts of up to 48 characters take 64-byte
// blocks from a process-wide pool instead of the heap.
// Threads: the share counts are atomic and the pool has its own lock, so strings that share a block may
// be copied and destroyed on different threads at once; one string object is not guarded against
// concurrent use of itself.

#include <cstdint>

class OzmBasicString_c;
class OzmString_c;

// A look-up key borrowed from a zero-terminated text that outlives it; no copy, no block.
struct OzmBasicStringKey
{
  explicit OzmBasicStringKey(const char *szTextArg);

  bool operator==(const OzmBasicString_c &oString) const;

  const char *szText; // may be null
  int64_t nLength;    // 0 for null
};

// Block layout: pool mark (the block's own address for a pool block, null for a heap block; the next
// free block while a pool block is free), the share count, then the text from byte 12. A text of n
// characters takes n + 16 bytes.
struct OzmBasicStringBlock_s
{
  void *pPoolMark;
  int32_t nShareCount; // changed only atomically
  char lText[4];       // start of the text and its terminator
};
static_assert(sizeof(OzmBasicStringBlock_s) == 16);

class OzmBasicString_c
{
public:
  constexpr OzmBasicString_c() = default;
  explicit OzmBasicString_c(const char *szText); // null gives an empty string
  // From an engine string, and Assign of one below: its text (defined with OzmString_c).
  explicit OzmBasicString_c(const OzmString_c &oText);
  OzmBasicString_c(const OzmBasicString_c &oOther);
  OzmBasicString_c &operator=(const OzmBasicString_c &oOther);
  ~OzmBasicString_c();

  void Assign(const char *szText); // a new block with a copy of the text; null gives an empty string
  void Assign(const OzmString_c &oText);

  // The same pointer, or equal characters; a null argument counts as an empty text.
  bool operator==(const char *szText) const;
  bool operator==(const OzmBasicStringKey &oKey) const; // lengths first
  bool operator==(const OzmBasicString_c &oOther) const;

  bool Contains(const OzmBasicStringKey &oKey) const; // an empty key is always contained
  uint32_t GetHash() const;                           // 0 for an empty string, else OzmMem_Hash32 of the text

  const char *GetBuffer() const { return m_szText; } // null for an empty string
  const char *GetNonNullBuffer() const { return m_szText ? m_szText : ""; }
  int64_t GetLength() const { return m_nLength; }
  bool IsEmpty() const { return m_nLength == 0; }

  // Diagnostics: strings sharing the block (0 without a block) and whether the block is a pool block.
  int32_t GetShareCount() const;
  bool IsPoolBlock() const;

private:
  void Release();

  const char *m_szText = nullptr;
  int64_t m_nLength = 0;
  OzmBasicStringBlock_s *m_pBlock = nullptr;
};

// Diagnostics of the block pool: chunks obtained so far, blocks on the free list, blocks handed out.
struct OzmBasicStringPoolStats_s
{
  int64_t nChunks;
  int64_t nFreeBlocks;
  int64_t nBlocksInUse;
};
OzmBasicStringPoolStats_s OzmBasicString_GetPoolStats();
