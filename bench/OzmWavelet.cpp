// The wavelet codec on 64^3 and 128^3 float bricks of real seismic amplitudes (the F3 crop tiled by
// mirroring) and of a synthetic band-limited volume, at tolerances 1, 4 and 16 (in 1/255 of the brick's
// range), with zfp in fixed-accuracy mode (the same absolute tolerance) and fixed-rate mode (the rate of our
// stream) measured in the same run as the reference. Goals: compression at least 100 MB/s of float input per
// core, decompression at least 150 MB/s per core, 4 threads at least 2.5 times one thread. Counters: ratio
// (float bytes per stream byte) and PSNR (dB over the brick's range). Run with OMP_WAIT_POLICY=passive (as
// the tests run): spinning team threads of one call take the cores the others need.
#include "9_Graphics/OzmWavelet.h"

#include <benchmark/benchmark.h>

#ifdef KAVRA3_HAVE_ZFP
#include <zfp.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

struct Brick
{
  int n = 0;
  std::vector<float> v;
  float rMin = 0, rMax = 0;
};

// The F3 amplitudes (23 x 18 x 75, sample fastest) repeated with mirroring to fill n^3.
Brick SeismicBrick(int n)
{
  Brick b;
  b.n = n;
  std::vector<float> vF3((size_t)23 * 18 * 75);
  const std::string sPath = std::string(KAVRA3_WAVELET_DATA) + "/f3-amplitudes.f32";
  FILE *pFile = fopen(sPath.c_str(), "rb");
  if (!pFile || fread(vF3.data(), 4, vF3.size(), pFile) != vF3.size()) {
    fprintf(stderr, "cannot read %s\n", sPath.c_str());
    exit(1);
  }
  fclose(pFile);
  auto mirror = [](int i, int m) {
    const int p = i % (2 * m);
    return p < m ? p : 2 * m - 1 - p;
  };
  b.v.resize((size_t)n * n * n);
  for (int z = 0; z < n; ++z)
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        b.v[x + (size_t)n * (y + (size_t)n * z)] =
            vF3[(size_t)mirror(x, 75) + 75 * ((size_t)mirror(y, 18) + 18 * (size_t)mirror(z, 23))];
  return b;
}

// A sum of plane waves with wavelengths of 6 samples and more, plus a little noise.
Brick SyntheticBrick(int n)
{
  Brick b;
  b.n = n;
  b.v.assign((size_t)n * n * n, 0.0f);
  std::mt19937 oRandom(5);
  std::uniform_real_distribution<float> oUnit(-1.0f, 1.0f);
  struct Wave
  {
    float k[3], a, p;
  };
  std::vector<Wave> vWaves(24);
  for (Wave &w : vWaves) {
    for (float &k : w.k)
      k = oUnit(oRandom) * 0.6f;
    w.a = 100.0f * (1.0f + oUnit(oRandom));
    w.p = 3.0f * oUnit(oRandom);
  }
  std::normal_distribution<float> oNoise(0.0f, 2.0f);
  for (int z = 0; z < n; ++z)
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        float s = oNoise(oRandom);
        for (const Wave &w : vWaves)
          s += w.a * sinf(w.k[0] * x + w.k[1] * y + w.k[2] * z + w.p);
        b.v[x + (size_t)n * (y + (size_t)n * z)] = s;
      }
  return b;
}

const Brick &GetBrick(int nSource, int n)
{
  static std::map<std::pair<int, int>, Brick> s_mBricks;
  Brick &b = s_mBricks[{nSource, n}];
  if (b.v.empty()) {
    b = nSource == 0 ? SeismicBrick(n) : SyntheticBrick(n);
    auto [pMin, pMax] = std::minmax_element(b.v.begin(), b.v.end());
    b.rMin = *pMin;
    b.rMax = *pMax;
  }
  return b;
}

OzmWaveletBrick_s BrickOf(int n, float *p)
{
  OzmWaveletBrick_s o;
  for (int a = 0; a < 3; ++a)
    o.anSize[a] = o.anAllocated[a] = n;
  o.nDimensionality = 3;
  o.pSamples = p;
  return o;
}

double Psnr(const Brick &b, const std::vector<float> &vOut)
{
  double rSum = 0;
  for (size_t i = 0; i < b.v.size(); ++i) {
    const double d = (double)vOut[i] - b.v[i];
    rSum += d * d;
  }
  const double rRms = std::sqrt(rSum / b.v.size());
  return rRms > 0 ? 20.0 * std::log10((b.rMax - b.rMin) / rRms) : 999.0;
}

float StepOf(const Brick &b, float rTolerance)
{
  return OzmWavelet_StepOf(rTolerance, b.rMin, b.rMax);
}

std::vector<uint8_t> Compress(const Brick &b, float rTolerance, std::vector<float> &vWork)
{
  vWork = b.v;
  std::vector<uint8_t> vStream(b.v.size() * 8 + 4096);
  OzmWaveletEncodeOptions_s o;
  o.rStep = StepOf(b, rTolerance);
  const int64_t n =
      OzmWavelet_EncodeFloats(vStream.data(), (int64_t)vStream.size(), BrickOf(b.n, vWork.data()), o);
  vStream.resize(n > 0 ? (size_t)n : 0);
  return vStream;
}

void SetCounters(benchmark::State &oState, const Brick &b, size_t nStreamBytes, double rPsnr)
{
  oState.SetBytesProcessed(oState.iterations() * (int64_t)(b.v.size() * sizeof(float)));
  oState.counters["ratio"] = (double)(b.v.size() * sizeof(float)) / (double)nStreamBytes;
  oState.counters["PSNR"] = rPsnr;
}

// Arguments: source (0 F3, 1 synthetic), brick size, tolerance, threads.
void BM_WaveletCompress(benchmark::State &oState)
{
  const Brick &b = GetBrick((int)oState.range(0), (int)oState.range(1));
  const float rTolerance = (float)oState.range(2);
  OzmWavelet_SetThreadCount((int32_t)oState.range(3));
  std::vector<float> vWork;
  std::vector<uint8_t> vStream = Compress(b, rTolerance, vWork);
  std::vector<float> vOut(b.v.size());
  bool isNoValue;
  float rNoValue;
  OzmWavelet_DecodeFloats(vStream.data(), (int64_t)vStream.size(), BrickOf(b.n, vOut.data()), isNoValue,
                          rNoValue);
  const double rPsnr = Psnr(b, vOut);
  OzmWaveletEncodeOptions_s o;
  o.rStep = StepOf(b, rTolerance);
  for (auto _ : oState) {
    memcpy(vWork.data(), b.v.data(), b.v.size() * sizeof(float)); // the codec's working copy
    benchmark::DoNotOptimize(
        OzmWavelet_EncodeFloats(vStream.data(), (int64_t)vStream.capacity(), BrickOf(b.n, vWork.data()), o));
    benchmark::ClobberMemory();
  }
  SetCounters(oState, b, vStream.size(), rPsnr);
  OzmWavelet_SetThreadCount(4);
}

void BM_WaveletDecompress(benchmark::State &oState)
{
  const Brick &b = GetBrick((int)oState.range(0), (int)oState.range(1));
  const float rTolerance = (float)oState.range(2);
  OzmWavelet_SetThreadCount((int32_t)oState.range(3));
  std::vector<float> vWork;
  const std::vector<uint8_t> vStream = Compress(b, rTolerance, vWork);
  std::vector<float> vOut(b.v.size());
  bool isNoValue;
  float rNoValue;
  for (auto _ : oState) {
    benchmark::DoNotOptimize(OzmWavelet_DecodeFloats(vStream.data(), (int64_t)vStream.size(),
                                                     BrickOf(b.n, vOut.data()), isNoValue, rNoValue));
    benchmark::ClobberMemory();
  }
  SetCounters(oState, b, vStream.size(), Psnr(b, vOut));
  OzmWavelet_SetThreadCount(4);
}

// memcpy of the float brick: the memory-traffic floor of both directions.
void BM_MemcpyBrick(benchmark::State &oState)
{
  const Brick &b = GetBrick(0, (int)oState.range(0));
  std::vector<float> vOut(b.v.size());
  for (auto _ : oState) {
    memcpy(vOut.data(), b.v.data(), b.v.size() * sizeof(float));
    benchmark::ClobberMemory();
  }
  oState.SetBytesProcessed(oState.iterations() * (int64_t)(b.v.size() * sizeof(float)));
}

#ifdef KAVRA3_HAVE_ZFP
// zfp on the same brick: mode 0 fixed accuracy with the tolerance q (our codec's worst sample error is about
// q), mode 1 fixed rate at the bits per value of our stream at that tolerance. Arguments: source, size,
// tolerance, mode, direction (0 compress, 1 decompress).
void BM_Zfp(benchmark::State &oState)
{
  const Brick &b = GetBrick((int)oState.range(0), (int)oState.range(1));
  const float rTolerance = (float)oState.range(2);
  const bool isRate = oState.range(3) == 1, isDecompress = oState.range(4) == 1;
  std::vector<float> vWork;
  const size_t nOurs = Compress(b, rTolerance, vWork).size();
  std::vector<float> vIn = b.v, vOut(b.v.size());
  zfp_field *pField = zfp_field_3d(vIn.data(), zfp_type_float, b.n, b.n, b.n);
  zfp_stream *pZfp = zfp_stream_open(nullptr);
  if (isRate)
    zfp_stream_set_rate(pZfp, 8.0 * nOurs / b.v.size(), zfp_type_float, 3, zfp_false);
  else
    zfp_stream_set_accuracy(pZfp, StepOf(b, rTolerance));
  std::vector<uint8_t> vBuffer(zfp_stream_maximum_size(pZfp, pField));
  bitstream *pBits = stream_open(vBuffer.data(), vBuffer.size());
  zfp_stream_set_bit_stream(pZfp, pBits);
  zfp_stream_rewind(pZfp);
  size_t nSize = zfp_compress(pZfp, pField);
  zfp_field *pOutField = zfp_field_3d(vOut.data(), zfp_type_float, b.n, b.n, b.n);
  zfp_stream_rewind(pZfp);
  zfp_decompress(pZfp, pOutField);
  const double rPsnr = Psnr(b, vOut);
  for (auto _ : oState) {
    zfp_stream_rewind(pZfp);
    if (isDecompress)
      benchmark::DoNotOptimize(zfp_decompress(pZfp, pOutField));
    else
      benchmark::DoNotOptimize(nSize = zfp_compress(pZfp, pField));
    benchmark::ClobberMemory();
  }
  SetCounters(oState, b, nSize, rPsnr);
  zfp_field_free(pOutField);
  zfp_field_free(pField);
  stream_close(pBits);
  zfp_stream_close(pZfp);
}
#endif

void CodecArguments(benchmark::internal::Benchmark *p)
{
  p->ArgNames({"source", "size", "tolerance", "threads"});
  for (int nSource : {0, 1})
    for (int n : {64, 128})
      for (int nTolerance : {1, 4, 16})
        for (int nThreads : {1, 4})
          p->Args({nSource, n, nTolerance, nThreads});
  p->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_WaveletCompress)->Apply(CodecArguments);
BENCHMARK(BM_WaveletDecompress)->Apply(CodecArguments);
BENCHMARK(BM_MemcpyBrick)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);
#ifdef KAVRA3_HAVE_ZFP
BENCHMARK(BM_Zfp)
    ->ArgNames({"source", "size", "tolerance", "rate", "decompress"})
    ->ArgsProduct({{0, 1}, {64, 128}, {1, 4, 16}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
#endif
