// Data block sampler kernels per call, through the sampler's slot, beside bare loops that sample the same
// block at the same coordinates with the same filter written inline (clamp, no NoValue, one component):
// the cost of a plain read of that neighbourhood. Goals per call: nearest 5 ns or less, bilinear 15 ns,
// trilinear 30 ns, tricubic 300 ns. The "ns" counter is the time per call. Blocks of 64 x 64 and 16 x 16 x 16
// samples stay in the first-level cache (the kernel's own cost); the "Large" rows read 512 x 512 and 64 x 64
// x 64 blocks at random (1 MiB of R32: cache misses included).
#include "0_BasicTypes/OzmDataBlock/OzmDataBlockSampler.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using Ozm::KavraLib::DataBlock;

namespace {

constexpr int c_nCalls = 4096;
constexpr int32_t c_nLarge2D = 512, c_nLarge3D = 64, c_nSmall2D = 64, c_nSmall3D = 16;

struct Data_s
{
  std::vector<float> vR32;
  std::vector<uint8_t> vU8;
  std::vector<float> vCoord; // x, y, z per call
};

const Data_s &Data()
{
  static const Data_s s_o = [] {
    Data_s o;
    std::mt19937 oRandom(5);
    const size_t n = (size_t)c_nLarge2D * c_nLarge2D; // also covers 64^3
    o.vR32.resize(n);
    o.vU8.resize(n);
    for (size_t i = 0; i < n; ++i) {
      o.vR32[i] = std::uniform_real_distribution<float>(-100.0f, 100.0f)(oRandom);
      o.vU8[i] = (uint8_t)(oRandom() % 255);
    }
    o.vCoord.resize(3 * c_nCalls);
    for (float &r : o.vCoord)
      r = std::uniform_real_distribution<float>(0.0f, 1.0f)(oRandom);
    return o;
  }();
  return s_o;
}

void SetPerCall(benchmark::State &oState)
{
  oState.counters["ns"] = benchmark::Counter((double)oState.iterations() * c_nCalls * 1e-9,
                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One kernel through its slot, on a square or cubic block of n samples a side.
void BM_Slot(benchmark::State &oState, int nDim, int32_t n, int32_t eFormat, int32_t eFilter, int32_t eWrap,
             bool isNoValue)
{
  const Data_s &d = Data();
  const int32_t anSize[3] = {n, n, nDim == 3 ? n : 1}, anPitch[3] = {1, n, n * n};
  OzmDataBlockSampler_c o;
  o.SetMemory(eFormat == DataBlock::FORMAT_U8 ? (const void *)d.vU8.data() : (const void *)d.vR32.data(),
              eFormat, 1, nDim, anSize, anPitch, eFilter, eWrap, isNoValue);
  const float aRange[2] = {-100.0f, 100.0f};
  const float *c = d.vCoord.data();
  float aOut[4];
  uint8_t uFlag;
  for (auto _ : oState) {
    float rSum = 0.0f;
    for (int i = 0; i < c_nCalls; ++i) {
      if (nDim == 2)
        o.Texture2D(o.pData, o.anSizes, o.anPitches, aOut, c[3 * i], c[3 * i + 1], aRange, -999.0f, &uFlag);
      else
        o.Texture3D(o.pData, o.anSizes, o.anPitches, aOut, c[3 * i], c[3 * i + 1], c[3 * i + 2], aRange,
                    -999.0f, &uFlag);
      rSum += aOut[0];
    }
    benchmark::DoNotOptimize(rSum);
  }
  SetPerCall(oState);
}

// Bare references: R32, clamp, the neighbourhood read inline.
inline int32_t Clamp(int32_t i, int32_t n)
{
  return i < 0 ? 0 : i >= n ? n - 1 : i;
}

inline int32_t Floor(float c)
{
  const int32_t i = (int32_t)c;
  return (float)i > c ? i - 1 : i;
}

template <int32_t n> void BM_BareNearest3D(benchmark::State &oState)
{
  const Data_s &d = Data();
  const float *p = d.vR32.data(), *c = d.vCoord.data();
  for (auto _ : oState) {
    float rSum = 0.0f;
    for (int i = 0; i < c_nCalls; ++i) {
      const int32_t x = Clamp(Floor(c[3 * i] * n), n), y = Clamp(Floor(c[3 * i + 1] * n), n);
      const int32_t z = Clamp(Floor(c[3 * i + 2] * n), n);
      rSum += p[x + (y + z * n) * n];
    }
    benchmark::DoNotOptimize(rSum);
  }
  SetPerCall(oState);
}

template <int nTaps> void Weights(float t, float *w)
{
  if constexpr (nTaps == 2) {
    w[0] = 1.0f - t, w[1] = t;
  } else {
    const float t2 = t * t, t3 = t2 * t;
    w[0] = (t2 - t3 * 0.5f) - t * 0.5f;
    w[1] = (t3 * 1.5f - t2 * 2.5f) + 1.0f;
    w[2] = (t2 * 2.0f - t3 * 1.5f) + t * 0.5f;
    w[3] = (t3 - t2) * 0.5f;
  }
}

template <int nDim, int nTaps, int32_t n> void BM_BareFiltered(benchmark::State &oState)
{
  const Data_s &d = Data();
  const float *p = d.vR32.data(), *c = d.vCoord.data();
  constexpr int nFirst = nTaps == 4 ? -1 : 0;
  for (auto _ : oState) {
    float rSum = 0.0f;
    for (int i = 0; i < c_nCalls; ++i) {
      float w[3][nTaps];
      int32_t o[3][nTaps];
      for (int a = 0; a < nDim; ++a) {
        const float s = c[3 * i + a] * n;
        const int32_t b = Floor(s - 0.5f);
        Weights<nTaps>((s - (float)b) - 0.5f, w[a]);
        for (int k = 0; k < nTaps; ++k)
          o[a][k] = Clamp(b + nFirst + k, n) * (a == 0 ? 1 : a == 1 ? n : n * n);
      }
      float r = 0.0f;
      for (int l = 0; l < (nDim == 3 ? nTaps : 1); ++l)
        for (int j = 0; j < nTaps; ++j)
          for (int k = 0; k < nTaps; ++k)
            r += p[o[0][k] + o[1][j] + (nDim == 3 ? o[2][l] : 0)] * (w[1][j] * w[0][k]) *
                 (nDim == 3 ? w[2][l] : 1.0f);
      rSum += r;
    }
    benchmark::DoNotOptimize(rSum);
  }
  SetPerCall(oState);
}

} // namespace

BENCHMARK(BM_BareNearest3D<c_nSmall3D>);
BENCHMARK_CAPTURE(BM_Slot, Nearest3D_R32_Clamp, 3, c_nSmall3D, DataBlock::FORMAT_R32, FILTER_NEAREST,
                  WRAP_CLAMP, false);
BENCHMARK_CAPTURE(BM_Slot, Nearest3D_R32_Repeat_NoValue, 3, c_nSmall3D, DataBlock::FORMAT_R32, FILTER_NEAREST,
                  WRAP_REPEAT, true);
BENCHMARK_CAPTURE(BM_Slot, Nearest3D_U8_Clamp, 3, c_nSmall3D, DataBlock::FORMAT_U8, FILTER_NEAREST,
                  WRAP_CLAMP, false);
BENCHMARK_CAPTURE(BM_Slot, Nearest2D_R32_Clamp, 2, c_nSmall2D, DataBlock::FORMAT_R32, FILTER_NEAREST,
                  WRAP_CLAMP, false);
BENCHMARK(BM_BareNearest3D<c_nLarge3D>)->Name("BM_BareNearest3D_Large");
BENCHMARK_CAPTURE(BM_Slot, Nearest3D_R32_Clamp_Large, 3, c_nLarge3D, DataBlock::FORMAT_R32, FILTER_NEAREST,
                  WRAP_CLAMP, false);

BENCHMARK(BM_BareFiltered<2, 2, c_nSmall2D>)->Name("BM_BareBilinear2D");
BENCHMARK_CAPTURE(BM_Slot, Bilinear2D_R32_Clamp, 2, c_nSmall2D, DataBlock::FORMAT_R32, FILTER_LINEAR,
                  WRAP_CLAMP, false);
BENCHMARK_CAPTURE(BM_Slot, Bilinear2D_R32_Repeat_NoValue, 2, c_nSmall2D, DataBlock::FORMAT_R32, FILTER_LINEAR,
                  WRAP_REPEAT, true);
BENCHMARK_CAPTURE(BM_Slot, Bilinear2D_U8_Clamp, 2, c_nSmall2D, DataBlock::FORMAT_U8, FILTER_LINEAR,
                  WRAP_CLAMP, false);
BENCHMARK(BM_BareFiltered<2, 2, c_nLarge2D>)->Name("BM_BareBilinear2D_Large");
BENCHMARK_CAPTURE(BM_Slot, Bilinear2D_R32_Clamp_Large, 2, c_nLarge2D, DataBlock::FORMAT_R32, FILTER_LINEAR,
                  WRAP_CLAMP, false);

BENCHMARK(BM_BareFiltered<3, 2, c_nSmall3D>)->Name("BM_BareTrilinear3D");
BENCHMARK_CAPTURE(BM_Slot, Trilinear3D_R32_Clamp, 3, c_nSmall3D, DataBlock::FORMAT_R32, FILTER_LINEAR,
                  WRAP_CLAMP, false);
BENCHMARK_CAPTURE(BM_Slot, Trilinear3D_R32_Repeat_NoValue, 3, c_nSmall3D, DataBlock::FORMAT_R32,
                  FILTER_LINEAR, WRAP_REPEAT, true);
BENCHMARK_CAPTURE(BM_Slot, Trilinear3D_U8_Clamp, 3, c_nSmall3D, DataBlock::FORMAT_U8, FILTER_LINEAR,
                  WRAP_CLAMP, false);
BENCHMARK_CAPTURE(BM_Slot, Angular3D_R32_Clamp, 3, c_nSmall3D, DataBlock::FORMAT_R32, FILTER_ANGULAR,
                  WRAP_CLAMP, false);
BENCHMARK(BM_BareFiltered<3, 2, c_nLarge3D>)->Name("BM_BareTrilinear3D_Large");
BENCHMARK_CAPTURE(BM_Slot, Trilinear3D_R32_Clamp_Large, 3, c_nLarge3D, DataBlock::FORMAT_R32, FILTER_LINEAR,
                  WRAP_CLAMP, false);

BENCHMARK(BM_BareFiltered<2, 4, c_nSmall2D>)->Name("BM_BareBicubic2D");
BENCHMARK_CAPTURE(BM_Slot, Bicubic2D_R32_Clamp, 2, c_nSmall2D, DataBlock::FORMAT_R32, FILTER_CUBIC,
                  WRAP_CLAMP, false);

BENCHMARK(BM_BareFiltered<3, 4, c_nSmall3D>)->Name("BM_BareTricubic3D");
BENCHMARK_CAPTURE(BM_Slot, Tricubic3D_R32_Clamp, 3, c_nSmall3D, DataBlock::FORMAT_R32, FILTER_CUBIC,
                  WRAP_CLAMP, false);
BENCHMARK_CAPTURE(BM_Slot, Tricubic3D_R32_Repeat_NoValue, 3, c_nSmall3D, DataBlock::FORMAT_R32, FILTER_CUBIC,
                  WRAP_REPEAT, true);
BENCHMARK_CAPTURE(BM_Slot, Tricubic3D_U8_Clamp, 3, c_nSmall3D, DataBlock::FORMAT_U8, FILTER_CUBIC, WRAP_CLAMP,
                  false);
BENCHMARK(BM_BareFiltered<3, 4, c_nLarge3D>)->Name("BM_BareTricubic3D_Large");
BENCHMARK_CAPTURE(BM_Slot, Tricubic3D_R32_Clamp_Large, 3, c_nLarge3D, DataBlock::FORMAT_R32, FILTER_CUBIC,
                  WRAP_CLAMP, false);
