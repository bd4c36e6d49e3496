// Chunk kernels against their bare references measured in the same run.
// Goals: chunk samplers at half of a hand-written loop or better (trilinear R32), cubic at 15 M samples/s
// or more; box-copy rows at half of memcpy's bandwidth or more; 3D noise fills at 10 M voxels/s or more.
#include "0_BasicTypes/OzmQBX/DataSources/OzmQBXGenNoiseKernels.h"
#include "0_BasicTypes/OzmQBX/OzmBoxCopy.h"
#include "0_BasicTypes/OzmQBX/OzmChunkReadoutInfo.h"
#include "0_BasicTypes/OzmQBX/OzmChunkSampler.h"
#include "0_BasicTypes/OzmQBX/OzmProjectedSubset.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int32_t c_nEdge = 128; // an 8 MiB R32 chunk: random reads leave the caches
constexpr int32_t c_nPositions = 1 << 16;

struct SamplerData
{
  std::vector<float> aVoxels;
  std::vector<uint8_t> aCodes;
  std::vector<float> aRandom, aCoherent;
  OzmChunkSamplerParameters_tc<float> oR32{};
  OzmChunkSamplerParameters_tc<uint8_t> oU8{};

  SamplerData()
  {
    std::mt19937 r(5);
    const size_t n = (size_t)c_nEdge * c_nEdge * c_nEdge;
    aVoxels.resize(n);
    aCodes.resize(n);
    for (size_t i = 0; i < n; ++i)
      aVoxels[i] = std::uniform_real_distribution<float>(-100.0f, 100.0f)(r),
      aCodes[i] = (uint8_t)(r() % 255);
    std::uniform_real_distribution<float> oPosition(0.0f, (float)c_nEdge);
    for (int i = 0; i < c_nPositions; ++i) {
      for (int a = 0; a < 3; ++a)
        aRandom.push_back(oPosition(r));
      // Coherent: consecutive samples 0.37 voxel apart along rows, as a slice through the chunk.
      aCoherent.push_back(std::fmod(i * 0.37f, (float)c_nEdge));
      aCoherent.push_back((float)((i / 346) % c_nEdge) + 0.25f);
      aCoherent.push_back(40.6f);
    }
    for (auto *p : {(OzmChunkSamplerParameters_tc<float> *)&oR32}) {
      p->anSize[0] = p->anSize[1] = p->anSize[2] = c_nEdge;
      p->anPitch[0] = 1, p->anPitch[1] = c_nEdge, p->anPitch[2] = c_nEdge * c_nEdge;
      p->rValueRangeMin = -100.0f, p->rValueRangeMax = 100.0f, p->tNoValueCode = -999.0f,
      p->rNoValue = -999.0f;
    }
    oU8.anSize[0] = oU8.anSize[1] = oU8.anSize[2] = c_nEdge;
    oU8.anPitch[0] = 1, oU8.anPitch[1] = c_nEdge, oU8.anPitch[2] = c_nEdge * c_nEdge;
    oU8.rValueRangeMin = -100.0f, oU8.rValueRangeMax = 100.0f, oU8.tNoValueCode = 255, oU8.rNoValue = -999.0f;
    oU8.rOffset = -100.0f, oU8.rScale = 200.0f / 254.0f;
  }
  const std::vector<float> &Positions(bool isCoherent) const { return isCoherent ? aCoherent : aRandom; }
};

const SamplerData &Data()
{
  static const SamplerData s_oData;
  return s_oData;
}

inline int32_t Clamp(int32_t i, int32_t n)
{
  return i < 0 ? 0 : i >= n ? n - 1 : i;
}

// The reference: trilinear R32 written out by hand in the loop, with the samplers' clamping.
void BM_BareTrilinearR32(benchmark::State &oState)
{
  const SamplerData &d = Data();
  const std::vector<float> &aPosition = d.Positions(oState.range(0) != 0);
  const float *pVoxels = d.aVoxels.data();
  for (auto _ : oState) {
    float rSum = 0.0f;
    for (int i = 0; i < c_nPositions; ++i) {
      const float *p = &aPosition[3 * i];
      int32_t o[3][2];
      float w[3][2];
      const int32_t anPitch[3] = {1, c_nEdge, c_nEdge * c_nEdge};
      for (int a = 0; a < 3; ++a) {
        const int32_t b = (int32_t)std::floor(p[a] - 0.5f);
        const float t = (p[a] - (float)b) - 0.5f;
        w[a][0] = 1.0f - t, w[a][1] = t;
        o[a][0] = Clamp(b, c_nEdge) * anPitch[a], o[a][1] = Clamp(b + 1, c_nEdge) * anPitch[a];
      }
      float s = 0.0f;
      for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < 2; ++x)
            s += pVoxels[o[0][x] + o[1][y] + o[2][z]] * ((w[0][x] * w[1][y]) * w[2][z]);
      rSum += s;
    }
    benchmark::DoNotOptimize(rSum);
  }
  oState.SetItemsProcessed(oState.iterations() * c_nPositions);
}

template <int eFormat> void RunSampler(benchmark::State &oState, int eInterpolation, bool isUseNoValue)
{
  const SamplerData &d = Data();
  const std::vector<float> &aPosition = d.Positions(oState.range(0) != 0);
  const auto pSampler = OzmChunkSampler_Get<eFormat>(eInterpolation, isUseNoValue);
  const auto &rParameters = [&]() -> const OzmChunkSamplerParameters_t<eFormat> & {
    if constexpr (eFormat == eOzmChunkFormatR32)
      return d.oR32;
    else
      return d.oU8;
  }();
  const auto *pBuffer = [&] {
    if constexpr (eFormat == eOzmChunkFormatR32)
      return d.aVoxels.data();
    else
      return d.aCodes.data();
  }();
  for (auto _ : oState) {
    float rSum = 0.0f;
    for (int i = 0; i < c_nPositions; ++i)
      rSum += pSampler(rParameters, pBuffer, &aPosition[3 * i]);
    benchmark::DoNotOptimize(rSum);
  }
  oState.SetItemsProcessed(oState.iterations() * c_nPositions);
}

void BM_SamplerLinearR32(benchmark::State &s)
{
  RunSampler<eOzmChunkFormatR32>(s, eOzmInterpolationLinear, false);
}
void BM_SamplerLinearR32NoValue(benchmark::State &s)
{
  RunSampler<eOzmChunkFormatR32>(s, eOzmInterpolationLinear, true);
}
void BM_SamplerCubicR32(benchmark::State &s)
{
  RunSampler<eOzmChunkFormatR32>(s, eOzmInterpolationCubic, false);
}
void BM_SamplerCubicR32NoValue(benchmark::State &s)
{
  RunSampler<eOzmChunkFormatR32>(s, eOzmInterpolationCubic, true);
}
void BM_SamplerAngularR32(benchmark::State &s)
{
  RunSampler<eOzmChunkFormatR32>(s, eOzmInterpolationAngular, false);
}
void BM_SamplerLinearU8(benchmark::State &s)
{
  RunSampler<eOzmChunkFormatU8>(s, eOzmInterpolationLinear, false);
}

BENCHMARK(BM_BareTrilinearR32)->ArgName("coherent")->Arg(0)->Arg(1);
BENCHMARK(BM_SamplerLinearR32)->ArgName("coherent")->Arg(0)->Arg(1);
BENCHMARK(BM_SamplerLinearR32NoValue)->ArgName("coherent")->Arg(0)->Arg(1);
BENCHMARK(BM_SamplerCubicR32)->ArgName("coherent")->Arg(0)->Arg(1);
BENCHMARK(BM_SamplerCubicR32NoValue)->ArgName("coherent")->Arg(0)->Arg(1);
BENCHMARK(BM_SamplerAngularR32)->ArgName("coherent")->Arg(0)->Arg(1);
BENCHMARK(BM_SamplerLinearU8)->ArgName("coherent")->Arg(0)->Arg(1);

// Box copies: a 512 x 64 x 8 box of rows between buffers with wider pitches, against one memcpy of the
// same bytes.
constexpr int32_t c_anBox[4] = {512, 64, 8, 1};

template <int nWidth> void RunBoxRows(benchmark::State &oState, OzmBoxCopy_t pCopy)
{
  const int32_t anSrc[4] = {1, 600, 600 * 70, 600 * 70 * 9}, anDst[4] = {1, 512, 512 * 64, 512 * 64 * 8};
  std::vector<uint8_t> aSrc((size_t)anSrc[3] * nWidth), aDst((size_t)anDst[3] * nWidth);
  for (auto _ : oState) {
    pCopy(aDst.data(), aSrc.data(), 0, 3, anDst, anSrc, c_anBox);
    benchmark::ClobberMemory();
  }
  oState.SetBytesProcessed(oState.iterations() * (int64_t)512 * 64 * 8 * nWidth);
}

template <int nWidth> void RunMemcpy(benchmark::State &oState)
{
  const size_t n = (size_t)512 * 64 * 8 * nWidth;
  std::vector<uint8_t> aSrc(n + 64), aDst(n);
  for (auto _ : oState) {
    memcpy(aDst.data(), aSrc.data() + 3, n);
    benchmark::ClobberMemory();
  }
  oState.SetBytesProcessed(oState.iterations() * (int64_t)n);
}

void BM_Memcpy1Byte(benchmark::State &s)
{
  RunMemcpy<1>(s);
}
void BM_BoxCopy1ByteRows(benchmark::State &s)
{
  RunBoxRows<1>(s, OzmBoxCopy_1Byte_Rows);
}
void BM_Memcpy4Byte(benchmark::State &s)
{
  RunMemcpy<4>(s);
}
void BM_BoxCopy4ByteRows(benchmark::State &s)
{
  RunBoxRows<4>(s, OzmBoxCopy_4Byte_Rows);
}

// 1-bit rows between unaligned bit offsets (bytes processed count the bits / 8).
void BM_BoxCopy1BitRowsUnaligned(benchmark::State &oState)
{
  const int32_t anSrc[4] = {1, 8 * 80, 8 * 80 * 70, 8 * 80 * 70 * 9},
                anDst[4] = {1, 8 * 72, 8 * 72 * 64, 8 * 72 * 64 * 8};
  const int32_t anBox[4] = {512, 64, 8, 1};
  std::vector<uint8_t> aSrc((size_t)anSrc[3] / 8 + 8), aDst((size_t)anDst[3] / 8 + 8);
  for (auto _ : oState) {
    OzmBoxCopy_1Bit_Rows(aDst.data(), aSrc.data(), 5, 3, anDst, anSrc, anBox);
    benchmark::ClobberMemory();
  }
  oState.SetBytesProcessed(oState.iterations() * (int64_t)512 * 64 * 8 / 8);
}

BENCHMARK(BM_Memcpy1Byte);
BENCHMARK(BM_BoxCopy1ByteRows);
BENCHMARK(BM_Memcpy4Byte);
BENCHMARK(BM_BoxCopy4ByteRows);
BENCHMARK(BM_BoxCopy1BitRowsUnaligned);

// Noise: a 64^3 R32 chunk filled by the OpenMP kernel, against the noise function alone on one thread.
OzmChunkReadoutInfo NoiseChunk(int32_t n)
{
  OzmChunkReadoutInfo o{};
  for (int a = 0; a < 4; ++a) {
    o.anAxisDimension[a] = a < 3 ? a : -1;
    o.anBufferSize[a] = a < 3 ? n : 1;
    o.anBufferPitch[a] = a == 0 ? 1 : a == 1 ? n : a == 2 ? n * n : n * n * n;
  }
  o.anVoxelMin[0] = 100, o.anVoxelMin[1] = 200, o.anVoxelMin[2] = 300;
  o.rValueRangeMin = 0.0f, o.rValueRangeMax = 1.0f;
  return o;
}

void BM_NoiseFunction3DOneThread(benchmark::State &oState)
{
  constexpr int32_t n = 64;
  for (auto _ : oState) {
    float rSum = 0.0f;
    for (int32_t i = 0; i < n * n * n; ++i) {
      const float p[3] = {(float)(i % n) * 0.006f, (float)((i / n) % n) * 0.006f,
                          (float)(i / (n * n)) * 0.006f};
      rSum += OzmQBXGenNoise_Noise3D(p, 7);
    }
    benchmark::DoNotOptimize(rSum);
  }
  oState.SetItemsProcessed(oState.iterations() * n * n * n);
}

void BM_NoiseFill3DR32(benchmark::State &oState)
{
  constexpr int32_t n = 64;
  const OzmChunkReadoutInfo o = NoiseChunk(n);
  std::vector<float> aBlock((size_t)n * n * n);
  const float arFrequency[3] = {1.0f, 1.0f, 1.0f};
  for (auto _ : oState) {
    OzmQBXGenNoise_Fill3D(aBlock.data(), eOzmChunkFormatR32, o, arFrequency, 0.0f, 0.0f, false, 7);
    benchmark::ClobberMemory();
  }
  oState.SetItemsProcessed(oState.iterations() * n * n * n);
}

void BM_NoiseFill3DU8NoValue(benchmark::State &oState)
{
  constexpr int32_t n = 64;
  const OzmChunkReadoutInfo o = NoiseChunk(n);
  std::vector<uint8_t> aBlock((size_t)n * n * n);
  const float arFrequency[3] = {1.0f, 1.0f, 1.0f};
  for (auto _ : oState) {
    OzmQBXGenNoise_Fill3D(aBlock.data(), eOzmChunkFormatU8, o, arFrequency, 0.3f, -1.0f, true, 7);
    benchmark::ClobberMemory();
  }
  oState.SetItemsProcessed(oState.iterations() * n * n * n);
}

BENCHMARK(BM_NoiseFunction3DOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoiseFill3DR32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NoiseFill3DU8NoValue)->Unit(benchmark::kMillisecond)->UseRealTime();

// Projected subsets: a 128 x 128 slice of cells through one 128^3 chunk, linear R32.
void BM_ProjectedSubsetLinearR32(benchmark::State &oState)
{
  const SamplerData &d = Data();
  OzmChunkReadoutInfo o{};
  for (int k = 0; k < 6; ++k) {
    o.anVoxelMax[k] = o.anVoxelMaxNoMargin[k] = k < 3 ? c_nEdge : 1;
    o.anDimensionSize[k] = k < 3 ? c_nEdge : 1;
  }
  for (int a = 0; a < 4; ++a) {
    o.anAxisDimension[a] = a < 3 ? a : -1;
    o.anBufferSize[a] = a < 3 ? c_nEdge : 1;
    o.anBufferPitch[a] = a == 0 ? 1 : a == 1 ? c_nEdge : c_nEdge * c_nEdge;
  }
  o.rValueRangeMin = -100.0f, o.rValueRangeMax = 100.0f;
  OzmProjectedSubsetBox b{};
  const float arPlane[4] = {0.2f, 0.1f, -1.0f, 30.0f};
  for (int k = 0; k < 4; ++k)
    b.arPlane[k] = arPlane[k];
  for (int k = 0; k < 6; ++k)
    b.anEnd[k] = k < 2 ? c_nEdge : 1;
  b.anPitch[0] = 1, b.anPitch[1] = c_nEdge;
  b.nDepthDimension = 2, b.nProjectedDimension0 = 0, b.nProjectedDimension1 = 1;
  std::vector<float> aOut((size_t)c_nEdge * c_nEdge);
  const auto pFill = OzmProjectedSubset_Get(eOzmChunkFormatR32, eOzmInterpolationLinear, false);
  for (auto _ : oState) {
    pFill(aOut.data(), d.aVoxels.data(), b, o, -999.0f);
    benchmark::ClobberMemory();
  }
  oState.SetItemsProcessed(oState.iterations() * c_nEdge * c_nEdge);
}
BENCHMARK(BM_ProjectedSubsetLinearR32);

} // namespace
