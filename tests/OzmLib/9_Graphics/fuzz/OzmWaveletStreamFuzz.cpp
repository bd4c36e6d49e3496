// Wavelet streams from outside (a damaged cache or store file): decoding never reads past the stream or
// writes outside the brick, whatever the tables, runs and codes say.
#include "9_Graphics/OzmWavelet.h"

#include "OzmWaveletFuzzSupport.h"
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

} // namespace

OZM_FUZZ_TARGET(WaveletStream, MakeWaveletSeeds)
{
  OzmWaveletFuzz::Run<&MakeWaveletSeeds>(pData, nSize);
}
