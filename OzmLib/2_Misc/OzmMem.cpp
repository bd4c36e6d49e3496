// Provisional memory wrappers; the hashes follow with the full version.
#include "2_Misc/OzmMem.h"

#include <cstdlib>
#include <cstring>

#include "2_Misc/OzmDebug.h"

void *OzmMem_MallocFn(uint64_t uSize)
{
  void *p = malloc(uSize ? uSize : 1);
  if (!p)
    OZM_ERROR("2_Misc\\OzmMem", "OzmMem_MallocFn(%d): unable to allocate memory", (int)uSize);
  return p;
}

void *OzmMem_ReAllocFn(void *pBlock, uint64_t uSize)
{
  void *p = realloc(pBlock, uSize ? uSize : 1);
  if (!p)
    OZM_ERROR("2_Misc\\OzmMem", "OzmMem_ReAllocFn(): unable to allocate memory");
  return p;
}

void OzmMem_FreeFn(void *pBlock) { free(pBlock); }
void OzmMem_Set(void *pBuffer, int nByte, int64_t nLength) { if (nLength > 0) memset(pBuffer, nByte, nLength); }
void OzmMem_Zero(void *pBuffer, int64_t nLength) { if (nLength > 0) memset(pBuffer, 0, nLength); }
void OzmMem_Copy(void *pDestination, const void *pSource, int64_t nLength)
{
  if (pDestination != pSource && nLength > 0)
    memcpy(pDestination, pSource, nLength);
}
void OzmMem_Fill16(void *pBuffer, uint16_t uValue, int64_t nCount)
{
  for (int64_t i = 0; i < nCount; ++i) ((uint16_t *)pBuffer)[i] = uValue;
}
void OzmMem_Fill32(void *pBuffer, uint32_t uValue, int64_t nCount)
{
  for (int64_t i = 0; i < nCount; ++i) ((uint32_t *)pBuffer)[i] = uValue;
}
int64_t OzmMem_GrowCapacity(int64_t nCapacity, int64_t nUsed, int64_t nExtra)
{
  int64_t nNeeded = nUsed + nExtra;
  if (nNeeded <= nCapacity) return nCapacity;
  return nUsed == 0 ? nNeeded : nNeeded * 5 / 4;
}
uint32_t OzmMem_HashBytes(const void *, int64_t) { return 0; }
uint32_t OzmMem_Hash32(const void *, int64_t) { return 0; }
uint64_t OzmMem_Hash128(const void *, int64_t, uint32_t, uint64_t pOut[2]) { pOut[0] = pOut[1] = 0; return 0; }
