#include "2_Misc/OzmMem.h"

#include "2_Misc/OzmDebug.h"

#include <cstdlib>
#include <cstring>

namespace {

inline uint64_t Load64(const uint8_t *p)
{
  uint64_t u;
  memcpy(&u, p, sizeof u);
  return u; // little-endian platform
}

inline uint64_t RotateLeft64(uint64_t u, int n)
{
  return (u << n) | (u >> (64 - n));
}

inline uint64_t Mix64(uint64_t k)
{
  k ^= k >> 33;
  k *= 0xFF51AFD7ED558CCDull;
  k ^= k >> 33;
  k *= 0xC4CEB9FE1A85EC53ull;
  k ^= k >> 33;
  return k;
}

} // namespace

void *OzmMem_MallocFn(uint64_t uSize)
{
  void *p = malloc(uSize ? uSize : 1);
  if (!p) OZM_ERROR("2_Misc\\OzmMem", "OzmMem_MallocFn(%d): unable to allocate memory", (int)uSize);
  return p;
}

void *OzmMem_ReAllocFn(void *pBlock, uint64_t uSize)
{
  void *p = realloc(pBlock, uSize ? uSize : 1);
  if (!p) OZM_ERROR("2_Misc\\OzmMem", "OzmMem_ReAllocFn(): unable to allocate memory");
  return p;
}

void OzmMem_FreeFn(void *pBlock)
{
  free(pBlock);
}

void OzmMem_Set(void *pBuffer, int nByte, int64_t nLength)
{
  if (nLength > 0) memset(pBuffer, nByte, (size_t)nLength);
}

void OzmMem_Zero(void *pBuffer, int64_t nLength)
{
  if (nLength > 0) memset(pBuffer, 0, (size_t)nLength);
}

void OzmMem_Copy(void *pDestination, const void *pSource, int64_t nLength)
{
  if (pDestination != pSource && nLength > 0) memcpy(pDestination, pSource, (size_t)nLength);
}

void OzmMem_Fill16(void *pBuffer, uint16_t uValue, int64_t nCount)
{
  uint16_t *p = (uint16_t *)pBuffer;
  for (int64_t i = 0; i < nCount; ++i)
    p[i] = uValue;
}

void OzmMem_Fill32(void *pBuffer, uint32_t uValue, int64_t nCount)
{
  uint32_t *p = (uint32_t *)pBuffer;
  for (int64_t i = 0; i < nCount; ++i)
    p[i] = uValue;
}

int64_t OzmMem_GrowCapacity(int64_t nCapacity, int64_t nUsed, int64_t nExtra)
{
  int64_t nNeeded = nUsed + nExtra;
  if (nNeeded <= nCapacity) return nCapacity;
  return nUsed == 0 ? nNeeded : nNeeded * 5 / 4;
}

uint32_t OzmMem_HashBytes(const void *pBuffer, int64_t nLength)
{
  const uint8_t *p = (const uint8_t *)pBuffer;
  uint32_t h = 0x12345689, a = 0x00529F14, b = 0x05B02B29;
  for (int64_t i = 0; i < nLength; ++i) {
    h += p[i] * a;
    a ^= b * 17 + h * 16;
    b += a - h;
  }
  return h;
}

uint32_t OzmMem_Hash32(const void *pBuffer, int64_t nLength)
{
  const uint8_t *p = (const uint8_t *)pBuffer;
  uint32_t h = 0xF2BA5698, m = 0x148A5698, t = 0x37196698;
  if (nLength < 0) nLength = 0;

  int64_t nWords = nLength / 8;
  if (nWords > 0) {
    uint32_t k = 0xA8E731D8;
    t += (uint32_t)nWords * 0x11517001u;
    for (int64_t i = 0; i < nWords; ++i, p += 8) {
      uint64_t uProduct = (uint64_t)m * Load64(p);
      h += (uint32_t)(uProduct >> 32) ^ (uint32_t)uProduct;
      m ^= h - k;
      k += 0xC7B24FF9;
    }
  }

  uint32_t u = t * 0x554EC53Au;
  for (int64_t i = 0, nTail = nLength % 8; i < nTail; ++i) {
    h += p[i] * m;
    m ^= h - u;
    u += 0x2ABAEC0A;
  }
  return h;
}

uint64_t OzmMem_Hash128(const void *pBuffer, int64_t nLength, uint32_t uSeed, uint64_t pOut[2])
{
  constexpr uint64_t c1 = 0x87C37B91114253D5ull;
  constexpr uint64_t c2 = 0x4CF5AD432745937Full;
  const uint8_t *p = (const uint8_t *)pBuffer;
  if (nLength < 0) nLength = 0;
  uint64_t h1 = uSeed, h2 = uSeed;

  const int64_t nBlocks = nLength / 16;
  for (int64_t i = 0; i < nBlocks; ++i, p += 16) {
    uint64_t k1 = Load64(p), k2 = Load64(p + 8);
    k1 *= c1;
    k1 = RotateLeft64(k1, 31);
    k1 *= c2;
    h1 ^= k1;
    h1 = RotateLeft64(h1, 27);
    h1 += h2;
    h1 = h1 * 5 + 0x52DCE729;
    k2 *= c2;
    k2 = RotateLeft64(k2, 33);
    k2 *= c1;
    h2 ^= k2;
    h2 = RotateLeft64(h2, 31);
    h2 += h1;
    h2 = h2 * 5 + 0x38495AB5;
  }

  // Tail: bytes 0..7 into k1, 8..14 into k2, little-endian.
  const int nTail = (int)(nLength & 15);
  uint64_t k1 = 0, k2 = 0;
  for (int i = nTail - 1; i >= 8; --i)
    k2 = (k2 << 8) | p[i];
  for (int i = (nTail < 8 ? nTail : 8) - 1; i >= 0; --i)
    k1 = (k1 << 8) | p[i];
  if (nTail > 8) {
    k2 *= c2;
    k2 = RotateLeft64(k2, 33);
    k2 *= c1;
    h2 ^= k2;
  }
  if (nTail > 0) {
    k1 *= c1;
    k1 = RotateLeft64(k1, 31);
    k1 *= c2;
    h1 ^= k1;
  }

  h1 ^= (uint64_t)nLength;
  h2 ^= (uint64_t)nLength;
  h1 += h2;
  h2 += h1;
  h1 = Mix64(h1);
  h2 = Mix64(h2);
  h1 += h2;
  h2 += h1;

  pOut[0] = h1;
  pOut[1] = h2;
  return h1 ^ h2;
}
