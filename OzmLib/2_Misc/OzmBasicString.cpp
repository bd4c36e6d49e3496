#include "2_Misc/OzmBasicString.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "2_Misc/OzmMem.h"

static_assert(offsetof(OzmBasicStringBlock_s, nShareCount) == 8);
static_assert(offsetof(OzmBasicStringBlock_s, lText) == 12);
static_assert(std::atomic_ref<int32_t>::required_alignment <= alignof(int32_t));

namespace {

constexpr int64_t c_nBlockOverhead = 16;
constexpr int64_t c_nPoolBlockSize = 64;
constexpr int64_t c_nChunkSize = 131072;
constexpr int64_t c_nBlocksPerChunk = c_nChunkSize / c_nPoolBlockSize;

// The process-wide block pool: a last-freed-first-reused list of 64-byte blocks cut from 128 KB chunks.
// Constant-initialised, so strings made during static initialisation of other files find it ready.
// Every field is guarded by oLock.
class OzmBasicStringPool_c
{
public:
  constexpr OzmBasicStringPool_c() = default;

  // Chunks go back only when no block is handed out: a string that outlives this object (a static
  // of another file destroyed later) must never touch freed memory.
  ~OzmBasicStringPool_c()
  {
    std::lock_guard<std::mutex> oGuard(oLock);
    if (nBlocksInUse != 0) return;
    for (int64_t i = 0; i < nChunks; ++i)
      OzmMem_FreeFn(lpChunks[i]);
    if (lpChunks) OzmMem_FreeFn(lpChunks);
    lpChunks = nullptr;
    nChunks = nChunkCapacity = nFreeBlocks = 0;
    pFree = nullptr;
  }

  OzmBasicStringBlock_s *Take()
  {
    std::lock_guard<std::mutex> oGuard(oLock);
    while (!pFree)
      AddChunk();
    OzmBasicStringBlock_s *pBlock = pFree;
    pFree = (OzmBasicStringBlock_s *)pBlock->pPoolMark;
    --nFreeBlocks;
    ++nBlocksInUse;
    return pBlock;
  }

  void Give(OzmBasicStringBlock_s *pBlock)
  {
    std::lock_guard<std::mutex> oGuard(oLock);
    pBlock->pPoolMark = pFree;
    pFree = pBlock;
    ++nFreeBlocks;
    --nBlocksInUse;
  }

  OzmBasicStringPoolStats_s GetStats()
  {
    std::lock_guard<std::mutex> oGuard(oLock);
    return {nChunks, nFreeBlocks, nBlocksInUse};
  }

private:
  void AddChunk()
  {
    if (nChunks == nChunkCapacity) {
      nChunkCapacity = OzmMem_GrowCapacity(nChunkCapacity, nChunks, 16);
      lpChunks = (char **)OzmMem_ReAllocFn(lpChunks, nChunkCapacity * sizeof(char *));
    }
    char *pChunk = (char *)OzmMem_MallocFn(c_nChunkSize);
    lpChunks[nChunks++] = pChunk;
    // Threaded in address order; the last block ends the list.
    for (int64_t i = 0; i < c_nBlocksPerChunk; ++i) {
      OzmBasicStringBlock_s *pBlock = (OzmBasicStringBlock_s *)(pChunk + i * c_nPoolBlockSize);
      pBlock->pPoolMark = i + 1 < c_nBlocksPerChunk ? pChunk + (i + 1) * c_nPoolBlockSize : (void *)pFree;
    }
    pFree = (OzmBasicStringBlock_s *)pChunk;
    nFreeBlocks += c_nBlocksPerChunk;
  }

  std::mutex oLock;
  OzmBasicStringBlock_s *pFree = nullptr;
  char **lpChunks = nullptr;
  int64_t nChunks = 0;
  int64_t nChunkCapacity = 0;
  int64_t nFreeBlocks = 0;
  int64_t nBlocksInUse = 0;
};

constinit OzmBasicStringPool_c g_oPool;

inline char *BlockText(OzmBasicStringBlock_s *pBlock)
{
  return (char *)pBlock + offsetof(OzmBasicStringBlock_s, lText);
}

inline std::atomic_ref<int32_t> ShareCount(OzmBasicStringBlock_s *pBlock)
{
  return std::atomic_ref<int32_t>(pBlock->nShareCount);
}

OzmBasicStringBlock_s *MakeBlock(const char *szText, int64_t nLength)
{
  OzmBasicStringBlock_s *pBlock;
  if (nLength + c_nBlockOverhead <= c_nPoolBlockSize) {
    pBlock = g_oPool.Take();
    pBlock->pPoolMark = pBlock;
  } else {
    pBlock = (OzmBasicStringBlock_s *)OzmMem_MallocFn(nLength + c_nBlockOverhead);
    pBlock->pPoolMark = nullptr;
  }
  pBlock->nShareCount = 1;
  memcpy(BlockText(pBlock), szText, nLength + 1);
  return pBlock;
}

void ReleaseBlock(OzmBasicStringBlock_s *pBlock)
{
  if (ShareCount(pBlock).fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  if (pBlock->pPoolMark)
    g_oPool.Give(pBlock);
  else
    OzmMem_FreeFn(pBlock);
}

} // namespace

OzmBasicStringKey::OzmBasicStringKey(const char *szTextArg)
    : szText(szTextArg), nLength(szTextArg ? (int64_t)strlen(szTextArg) : 0)
{}

bool OzmBasicStringKey::operator==(const OzmBasicString_c &oString) const
{
  if (szText == oString.GetBuffer()) return true;
  return oString == *this;
}

OzmBasicString_c::OzmBasicString_c(const char *szText)
{
  Assign(szText);
}

OzmBasicString_c::OzmBasicString_c(const OzmBasicString_c &oOther)
    : m_szText(oOther.m_szText), m_nLength(oOther.m_nLength), m_pBlock(oOther.m_pBlock)
{
  if (m_pBlock) ShareCount(m_pBlock).fetch_add(1, std::memory_order_relaxed);
}

OzmBasicString_c &OzmBasicString_c::operator=(const OzmBasicString_c &oOther)
{
  // Share before releasing, so that assigning a string to itself keeps its block alive.
  const char *szText = oOther.m_szText;
  int64_t nLength = oOther.m_nLength;
  OzmBasicStringBlock_s *pBlock = oOther.m_pBlock;
  if (pBlock) ShareCount(pBlock).fetch_add(1, std::memory_order_relaxed);
  Release();
  m_szText = szText;
  m_nLength = nLength;
  m_pBlock = pBlock;
  return *this;
}

OzmBasicString_c::~OzmBasicString_c()
{
  Release();
}

void OzmBasicString_c::Release()
{
  if (m_pBlock) ReleaseBlock(m_pBlock);
  m_szText = nullptr;
  m_nLength = 0;
  m_pBlock = nullptr;
}

void OzmBasicString_c::Assign(const char *szText)
{
  // The new block is made first: the text may lie in the block being released.
  OzmBasicStringBlock_s *pBlock = nullptr;
  int64_t nLength = 0;
  if (szText) {
    nLength = (int64_t)strlen(szText);
    pBlock = MakeBlock(szText, nLength);
  }
  Release();
  m_pBlock = pBlock;
  m_nLength = nLength;
  m_szText = pBlock ? BlockText(pBlock) : nullptr;
}

bool OzmBasicString_c::operator==(const char *szText) const
{
  if (!szText) szText = "";
  const char *szOwn = GetNonNullBuffer();
  return szOwn == szText || strcmp(szOwn, szText) == 0;
}

bool OzmBasicString_c::operator==(const OzmBasicStringKey &oKey) const
{
  if (m_nLength != oKey.nLength) return false;
  return m_nLength == 0 || memcmp(m_szText, oKey.szText, m_nLength) == 0;
}

bool OzmBasicString_c::operator==(const OzmBasicString_c &oOther) const
{
  if (m_nLength != oOther.m_nLength) return false;
  return m_szText == oOther.m_szText || m_nLength == 0 || memcmp(m_szText, oOther.m_szText, m_nLength) == 0;
}

bool OzmBasicString_c::Contains(const OzmBasicStringKey &oKey) const
{
  if (m_nLength < oKey.nLength) return false;
  if (oKey.nLength == 0) return true;
  return memmem(m_szText, m_nLength, oKey.szText, oKey.nLength) != nullptr;
}

uint32_t OzmBasicString_c::GetHash() const
{
  return m_nLength == 0 ? 0 : OzmMem_Hash32(m_szText, m_nLength);
}

int32_t OzmBasicString_c::GetShareCount() const
{
  return m_pBlock ? ShareCount(m_pBlock).load(std::memory_order_relaxed) : 0;
}

bool OzmBasicString_c::IsPoolBlock() const
{
  return m_pBlock && m_pBlock->pPoolMark == m_pBlock;
}

OzmBasicStringPoolStats_s OzmBasicString_GetPoolStats()
{
  return g_oPool.GetStats();
}
