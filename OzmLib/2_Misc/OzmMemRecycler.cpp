#include "2_Misc/OzmMemRecycler.h"

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"
#include "2_OzmVFS/OzmMutex.h"

namespace {

#define OZMMEMRECYCLER_SRC "2_Misc\\OzmMemRecycler"

struct Block_s
{
  void *pBlock;
  int32_t nSize;
};

// All guarded by the recycler's mutex. Entries 0 .. nCount-1 are in use, roughly oldest first.
struct Recycler_s
{
  Block_s lBlocks[OzmMemRecycler_c::c_nMaxBlocks];
  int32_t nCount = 0;
  int64_t nBytes = 0; // sum of the kept sizes; 64-bit so that a huge block handed back cannot wrap it
  bool isEnabled = false;
};

Recycler_s g_oRecycler;

// Never destroyed: blocks may be handed back while static objects are torn down.
OzmMutex &RecyclerMutex()
{
  static OzmMutex *s_pMutex = new OzmMutex("OzmMemRecycler_cOzmMutex");
  return *s_pMutex;
}

void TrimLocked(int64_t nLimit)
{
  Recycler_s &r = g_oRecycler;
  if (r.nBytes < nLimit || r.nCount == 0) return;
  // The newest entries that stay add up to less than the limit; entry n and all older ones go.
  int32_t n = r.nCount - 1;
  int64_t nSum = 0;
  for (; n > 0; --n) {
    nSum += r.lBlocks[n].nSize;
    if (nSum >= nLimit) break;
  }
  for (int32_t i = 0; i <= n; ++i) {
    OzmMem_FreeFn(r.lBlocks[i].pBlock);
    r.nBytes -= r.lBlocks[i].nSize;
  }
  // The freed slots at the front are refilled from the end of the table; other survivors stay put.
  const int32_t nSurvivors = r.nCount - n - 1;
  const int32_t nMoved = n + 1 < nSurvivors ? n + 1 : nSurvivors;
  for (int32_t i = 0; i < nMoved; ++i)
    r.lBlocks[i] = r.lBlocks[r.nCount - nMoved + i];
  r.nCount = nSurvivors;
}

} // namespace

void *OzmMemRecycler_c::Alloc(int32_t nSize)
{
  if (nSize == 0) return nullptr;
  OZM_ASSERT(nSize > 0, OZMMEMRECYCLER_SRC);
  {
    OzmScopedLock oLock(RecyclerMutex(), OZMMEMRECYCLER_SRC, __LINE__);
    Recycler_s &r = g_oRecycler;
    if (r.isEnabled) {
      for (int32_t i = 0; i < r.nCount; ++i) {
        if (r.lBlocks[i].nSize == nSize) {
          void *pBlock = r.lBlocks[i].pBlock;
          r.lBlocks[i] = r.lBlocks[--r.nCount];
          r.nBytes -= nSize;
          return pBlock;
        }
      }
    }
  }
  return OzmMem_MallocFn((uint64_t)nSize);
}

void OzmMemRecycler_c::Free(void *pBlock, int32_t nSize)
{
  if (!pBlock) return;
  OZM_ASSERT(nSize >= 0, OZMMEMRECYCLER_SRC);
  OzmScopedLock oLock(RecyclerMutex(), OZMMEMRECYCLER_SRC, __LINE__);
  Recycler_s &r = g_oRecycler;
  if (!r.isEnabled || r.nCount >= c_nMaxBlocks) {
    OzmMem_FreeFn(pBlock);
    return;
  }
  r.lBlocks[r.nCount++] = {pBlock, nSize};
  r.nBytes += nSize;
  TrimLocked(c_nKeepLimit);
}

void OzmMemRecycler_c::Enable()
{
  OzmScopedLock oLock(RecyclerMutex(), OZMMEMRECYCLER_SRC, __LINE__);
  g_oRecycler.isEnabled = true;
}

void OzmMemRecycler_c::Disable()
{
  OzmScopedLock oLock(RecyclerMutex(), OZMMEMRECYCLER_SRC, __LINE__);
  TrimLocked(0);
  g_oRecycler.isEnabled = false;
}

void OzmMemRecycler_c::Trim(int64_t nLimit)
{
  OzmScopedLock oLock(RecyclerMutex(), OZMMEMRECYCLER_SRC, __LINE__);
  TrimLocked(nLimit);
}

int32_t OzmMemRecycler_c::GetKeptCount()
{
  OzmScopedLock oLock(RecyclerMutex(), OZMMEMRECYCLER_SRC, __LINE__);
  return g_oRecycler.nCount;
}

int64_t OzmMemRecycler_c::GetKeptBytes()
{
  OzmScopedLock oLock(RecyclerMutex(), OZMMEMRECYCLER_SRC, __LINE__);
  return g_oRecycler.nBytes;
}
