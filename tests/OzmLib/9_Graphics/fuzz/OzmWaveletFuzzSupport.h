#pragma once
// What the wavelet stream fuzz drivers share: one guarded decode and the run of one input.
#include "9_Graphics/OzmWavelet.h"
#include "common/OzmFuzz.h"

#include <cstring>
#include <vector>

namespace OzmWaveletFuzz {

// Whether the stream decoded; the brick sits between guards that must stay untouched.
inline bool DecodeOnce(const uint8_t *pData, size_t nSize)
{
  OzmWaveletHeader_s h;
  if (!OzmWavelet_ReadHeader(pData, (int64_t)nSize, h)) return false;
  if ((uint64_t)h.uSizeX * h.uSizeY * h.uSizeZ > 40000) return false; // keep runs quick
  OzmWaveletBrick_s b;
  const uint32_t au[3] = {h.uSizeX, h.uSizeY, h.uSizeZ};
  int64_t nAllocated = 1;
  for (int a = 0; a < 3; ++a) {
    b.anSize[a] = (int32_t)au[a];
    // Version 666 addresses a padded space: power-of-two allocations as the decompressor's blocks have.
    int32_t n = (int32_t)au[a];
    if (h.uVersion == 666 && a < (int)h.uDimensionality) {
      n = 4;
      while (n < (int32_t)au[a])
        n <<= 1;
    }
    b.anAllocated[a] = n;
    nAllocated *= n;
  }
  b.nDimensionality = (int32_t)h.uDimensionality;
  std::vector<float> v((size_t)nAllocated + 64, 7.0f);
  b.pSamples = v.data() + 32;
  bool isNoValue;
  float rNoValue;
  const bool isDecoded = OzmWavelet_DecodeFloats(pData, (int64_t)nSize, b, isNoValue, rNoValue);
  for (int i = 0; i < 32; ++i)
    OZM_FUZZ_CHECK(v[i] == 7.0f && v[v.size() - 1 - i] == 7.0f);
  return isDecoded;
}

// One input: every seed decodes (checked once per process), then the input as it is and again with the
// size field matching it, so that damage behind the header is reached.
template <std::vector<std::vector<uint8_t>> (*SeedsFn)()> void Run(const uint8_t *pData, size_t nSize)
{
  static const bool s_isSeedsChecked = [] {
    for (const std::vector<uint8_t> &vSeed : SeedsFn())
      OZM_FUZZ_CHECK(DecodeOnce(vSeed.data(), vSeed.size()));
    return true;
  }();
  (void)s_isSeedsChecked;
  DecodeOnce(pData, nSize);
  if (nSize >= 24) {
    std::vector<uint8_t> v(pData, pData + nSize);
    const uint32_t u = (uint32_t)nSize;
    memcpy(v.data() + 4, &u, 4);
    DecodeOnce(v.data(), v.size());
  }
}

} // namespace OzmWaveletFuzz
