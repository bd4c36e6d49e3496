// Version 666 wavelet streams from outside (stored volumes of the older encoder): decoding never reads past
// the stream or writes outside the brick, whatever the tables and codes say.
#include "9_Graphics/OzmWavelet.h"

#include "OzmWaveletFuzzSupport.h"
#include "common/OzmFuzz.h"

#include <cstring>

namespace {

struct Bits
{
  std::vector<uint32_t> vWords;
  uint64_t uAcc = 0;
  int nBits = 0;
  void Put(uint32_t u, int n)
  {
    for (int i = n - 1; i >= 0; --i) {
      uAcc = uAcc << 1 | (u >> i & 1);
      if (++nBits == 32) {
        vWords.push_back((uint32_t)uAcc);
        uAcc = 0;
        nBits = 0;
      }
    }
  }
  void Flush()
  {
    if (nBits) vWords.push_back((uint32_t)(uAcc << (32 - nBits)));
    uAcc = 0;
    nBits = 0;
  }
};

void PutWord(std::vector<uint8_t> &v, uint32_t u)
{
  uint8_t a[4];
  memcpy(a, &u, 4);
  v.insert(v.end(), a, a + 4);
}

// A coefficient of three planes: magnitude, then the sign when it is not 0.
void PutLegacy(Bits &b, uint32_t m, bool isNegative)
{
  b.Put(m, 3);
  if (m) b.Put(isNegative ? 1 : 0, 1);
}

// A 16^3 stream (two levels: 448 roots at level 1, 64 coarse) or, with nSize 4, a 4^3 one of coarse
// coefficients only; q = 1, T = 4.
std::vector<uint8_t> LegacySeed(int nSize)
{
  std::vector<Bits> vCodes;
  if (nSize == 16)
    for (int band = 1; band < 8; ++band)
      for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 4; ++y)
          for (int x = 0; x < 4; ++x) {
            const int j = (int)vCodes.size();
            Bits b;
            PutLegacy(b, (uint32_t)(j % 8), j % 3 == 0);
            if (j % 5 == 0) {
              b.Put(1, 1);
              for (int k = 0; k < 8; ++k)
                PutLegacy(b, (uint32_t)((j + k) % 8), k & 1);
            } else {
              b.Put(0, 3);
            }
            b.Flush();
            vCodes.push_back(b);
          }
  const int64_t R = (int64_t)vCodes.size();
  for (int i = 0; i < 64; ++i) {
    Bits b;
    PutLegacy(b, (uint32_t)(i % 8), i % 2 == 0);
    b.Flush();
    vCodes.push_back(b);
  }
  std::vector<uint8_t> v;
  for (uint32_t u : {666u, 0u, (uint32_t)nSize, (uint32_t)nSize, (uint32_t)nSize, 3u})
    PutWord(v, u);
  const float arStep[2] = {1.0f, 4.0f};
  for (float r : arStep) {
    uint32_t u;
    memcpy(&u, &r, 4);
    PutWord(v, u);
  }
  uint32_t uOffset = (uint32_t)vCodes.size();
  for (size_t i = 0; i < vCodes.size(); ++i) {
    PutWord(v, (int64_t)i < R ? uOffset : uOffset - (uint32_t)R);
    uOffset += (uint32_t)vCodes[i].vWords.size();
  }
  for (const Bits &b : vCodes)
    for (uint32_t u : b.vWords)
      PutWord(v, u);
  const uint32_t uTotal = (uint32_t)v.size();
  memcpy(v.data() + 4, &uTotal, 4);
  return v;
}

std::vector<std::vector<uint8_t>> MakeLegacySeeds()
{
  return {LegacySeed(16), LegacySeed(4)};
}

} // namespace

OZM_FUZZ_TARGET(WaveletLegacyStream, MakeLegacySeeds)
{
  OzmWaveletFuzz::Run<&MakeLegacySeeds>(pData, nSize);
}
