// Wavelet streams from outside (a damaged cache or store file): decoding never reads past the stream or
// writes outside the brick, whatever the tables, runs and codes say.
#include "9_Graphics/OzmWavelet.h"

#include "common/OzmFuzz.h"

#include <cmath>
#include <cstring>

namespace {

std::vector<uint8_t> EncodeSeed(int nX, int nY, int nZ, int nDimensionality, float q, bool isNoValue)
{
  OzmWaveletBrick_s b;
  const int an[3] = {nX, nY, nZ};
  for (int a = 0; a < 3; ++a)
    b.anSize[a] = b.anAllocated[a] = an[a];
  b.nDimensionality = nDimensionality;
  std::vector<float> v((size_t)nX * nY * nZ);
  for (size_t i = 0; i < v.size(); ++i)
    v[i] = isNoValue && i % 11 == 3 ? -1.0f : 5.0f * sinf(0.3f * (float)i) + (float)(i % 7);
  b.pSamples = v.data();
  OzmWaveletEncodeOptions_s o;
  o.rStep = q;
  o.isUseNoValue = isNoValue;
  o.rNoValue = -1.0f;
  std::vector<uint8_t> vStream(v.size() * 8 + 1024);
  const int64_t n = OzmWavelet_EncodeFloats(vStream.data(), (int64_t)vStream.size(), b, o);
  vStream.resize(n > 0 ? (size_t)n : 0);
  return vStream;
}

std::vector<std::vector<uint8_t>> MakeWaveletSeeds()
{
  return {EncodeSeed(16, 16, 16, 3, 0.05f, false), EncodeSeed(20, 9, 5, 3, 0.02f, true),
          EncodeSeed(100, 1, 1, 1, 0.01f, false),  EncodeSeed(33, 17, 1, 2, 0.1f, true),
          EncodeSeed(8, 8, 8, 3, 0.5f, false),     EncodeSeed(6, 5, 4, 3, 0.01f, false)};
}

// Whether the stream decoded; the brick sits between guards that must stay untouched.
bool DecodeOnce(const uint8_t *pData, size_t nSize)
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

} // namespace

OZM_FUZZ_TARGET(WaveletStream, MakeWaveletSeeds)
{
  // Every seed decodes (checked once per process).
  static const bool s_isSeedsChecked = [] {
    for (const std::vector<uint8_t> &vSeed : MakeWaveletSeeds())
      OZM_FUZZ_CHECK(DecodeOnce(vSeed.data(), vSeed.size()));
    return true;
  }();
  (void)s_isSeedsChecked;
  DecodeOnce(pData, nSize);
  // Again with the size field matching the input, so that damage behind the header is reached.
  if (nSize >= 24) {
    std::vector<uint8_t> v(pData, pData + nSize);
    const uint32_t u = (uint32_t)nSize;
    memcpy(v.data() + 4, &u, 4);
    DecodeOnce(v.data(), v.size());
  }
}
