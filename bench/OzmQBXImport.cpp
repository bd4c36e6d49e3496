// The SEG-Y importer on a 100 x 200 x 500 IBM-float file (100 inlines of 200 traces of 500 samples, 45 MB)
// in the page cache, against memcpy and a plain read of the same bytes measured in the same run.
// Goals: the update's file work (headers, inline scan, geometry, value range) in 5 ms or less; brick
// production at 500 MB/s of samples or more on one core.
#include "0_BasicTypes/OzmDataBlock/OzmDataBlockFactory.h"
#include "QBXImportSEGY/SegyPluginState.h"
#include "QBXImportSEGY/SegySampleFormat.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t c_nInlines = 100, c_nCrosslines = 200, c_nSamples = 500;
constexpr int64_t c_nTraceSize = 240 + 4 * c_nSamples;
constexpr int64_t c_nFileSize = 3600 + (int64_t)c_nInlines * c_nCrosslines * c_nTraceSize;
constexpr int64_t c_nSampleBytes = (int64_t)c_nInlines * c_nCrosslines * c_nSamples * 4;

void Put(std::vector<uint8_t> &v, int64_t n, uint32_t u, int nBytes)
{
  for (int i = 0; i < nBytes; ++i)
    v[n + i] = (uint8_t)(u >> 8 * (nBytes - 1 - i));
}

// The file, written once per run into the temporary folder and removed at exit.
struct BenchFile_s
{
  std::string sPath;
  BenchFile_s()
  {
    const char *szTmp = getenv("TMPDIR");
    sPath = std::string(szTmp && *szTmp ? szTmp : "/tmp") + "/ozm-segy-bench-" + std::to_string(getpid()) +
            ".sgy";
    std::vector<uint8_t> v((size_t)c_nFileSize, 0);
    memset(v.data(), 0x40, 3200);
    Put(v, 3216, 4000, 2);
    Put(v, 3220, c_nSamples, 2);
    Put(v, 3224, 1, 2);
    uint32_t uRandom = 1;
    for (int32_t i = 0; i < c_nInlines; ++i)
      for (int32_t j = 0; j < c_nCrosslines; ++j) {
        const int64_t n = 3600 + ((int64_t)i * c_nCrosslines + j) * c_nTraceSize;
        Put(v, n + 188, 1000 + i, 4);
        Put(v, n + 192, 2000 + j, 4);
        Put(v, n + 72, 400000 + 25 * j, 4);
        Put(v, n + 76, 7000000 + 25 * i, 4);
        for (int32_t k = 0; k < c_nSamples; ++k) {
          uRandom = uRandom * 1664525u + 1013904223u;
          // IBM words of every exponent a seismic amplitude has, fractions normalised or not.
          Put(v, n + 240 + 4 * k, (uRandom & 0x80FFFFFFu) | (0x3C000000u + (uRandom >> 5 & 0x07000000u)), 4);
        }
      }
    const int nFile = open(sPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (nFile < 0 || write(nFile, v.data(), v.size()) != (ssize_t)v.size()) abort();
    close(nFile);
  }
  ~BenchFile_s() { unlink(sPath.c_str()); }
};

const std::string &FilePath()
{
  static BenchFile_s s_oFile;
  return s_oFile.sPath;
}

// The update's file work for a new import: headers, scan, grid, geometry, value range.
void BM_UpdateHeadersAndScan(benchmark::State &oState)
{
  const std::string &sPath = FilePath();
  int64_t nReads = 0;
  for (auto _ : oState) {
    OzmSegy::SegyPluginState o;
    o.sFileName = sPath;
    if (!o.OpenFile() || !o.ReadTextualHeader() || !o.ReadBinaryFileHeader(0) || !o.ComputeTraceCount() ||
        !o.BuildInlineSegments())
      oState.SkipWithError(o.sError.c_str());
    o.ComputeGridExtent();
    o.ComputeSurveyGeometry();
    o.ComputeValueRange(0);
    nReads = o.nTraceHeaderReads;
    benchmark::DoNotOptimize(o.rValueRangeMax);
  }
  oState.counters["header_reads"] = (double)nReads;
}

// The scan alone.
void BM_InlineScan(benchmark::State &oState)
{
  OzmSegy::SegyPluginState o;
  o.sFileName = FilePath();
  o.OpenFile();
  o.ReadTextualHeader();
  o.ReadBinaryFileHeader(0);
  o.ComputeTraceCount();
  for (auto _ : oState) {
    o.BuildInlineSegments();
    benchmark::DoNotOptimize(o.lSegments.data());
  }
}

// Bricks of 500 samples x 64 crosslines x 16 inlines into an engine data block, over the whole cube, on
// one thread; bytes are the samples produced.
void BM_ProduceBricks(benchmark::State &oState)
{
  OzmSegy::SegyPluginState o;
  o.sFileName = FilePath();
  o.OpenFile();
  o.ReadTextualHeader();
  o.ReadBinaryFileHeader(0);
  o.ComputeTraceCount();
  o.BuildInlineSegments();
  o.ComputeGridExtent();
  Ozm::KavraLib::DataBlockFactory *pFactory = OzmDataBlockFactory_c::GetInstance(8);
  Ozm::KavraLib::DataBlock *pBlock =
      pFactory->CreateDataBlock3D(Ozm::KavraLib::DataBlock::FORMAT_R32, 1, c_nSamples, 64, 16, 0);
  int32_t nPitchX, nPitchY, nPitchZ;
  pBlock->GetPitch(nPitchX, nPitchY, nPitchZ);
  float *pData = pBlock->GetWriteBufferR32();
  for (auto _ : oState) {
    for (int32_t i = 0; i < c_nInlines; i += 16)
      for (int32_t j = 0; j < c_nCrosslines; j += 64) {
        const int32_t anMin[3] = {0, j, i};
        const int32_t anEnd[3] = {c_nSamples, std::min(j + 64, c_nCrosslines), std::min(i + 16, c_nInlines)};
        if (o.ReadRegion(anMin, anEnd, pData, nPitchY, nPitchZ, nullptr, nullptr) !=
            OzmSegy::RegionStatus::OK)
          oState.SkipWithError("read error");
      }
    benchmark::ClobberMemory();
  }
  pFactory->DestroyDataBlock(pBlock);
  oState.SetBytesProcessed(oState.iterations() * c_nSampleBytes);
}

// IBM conversion alone, in cache: 16 384 samples.
void BM_ConvertIbm(benchmark::State &oState)
{
  std::vector<uint32_t> vIn(16384);
  uint32_t u = 7;
  for (uint32_t &r : vIn)
    r = u = u * 1664525u + 1013904223u;
  std::vector<float> vOut(vIn.size());
  for (auto _ : oState) {
    OzmSegy::ConvertIbmFloat<false>(vOut.data(), reinterpret_cast<const uint8_t *>(vIn.data()), 0,
                                    (int32_t)vIn.size());
    benchmark::ClobberMemory();
  }
  oState.SetBytesProcessed(oState.iterations() * (int64_t)vIn.size() * 4);
}

// Reference: the same conversion with the textbook normalisation, one shift per leading zero bit.
float IbmToIeeeByShifts(uint32_t w)
{
  uint32_t m = w & 0x00FFFFFFu;
  if (m == 0) return 0.0f;
  int e = 4 * (int)((w >> 24) & 0x7F) - 130;
  while (!(m & 0x00800000u)) {
    m <<= 1;
    --e;
  }
  uint32_t u = e >= 255 ? (w & 0x80000000u) | 0x7F7FFFFFu
               : e >= 1 ? (w & 0x80000000u) | (uint32_t)e << 23 | (m & 0x7FFFFFu)
                        : 0u;
  float r;
  memcpy(&r, &u, 4);
  return r;
}

void BM_ConvertIbmShiftLoop(benchmark::State &oState)
{
  std::vector<uint32_t> vIn(16384);
  uint32_t u = 7;
  for (uint32_t &r : vIn)
    r = u = u * 1664525u + 1013904223u;
  std::vector<float> vOut(vIn.size());
  for (auto _ : oState) {
    for (size_t i = 0; i < vIn.size(); ++i)
      vOut[i] = IbmToIeeeByShifts(__builtin_bswap32(vIn[i]));
    benchmark::ClobberMemory();
  }
  oState.SetBytesProcessed(oState.iterations() * (int64_t)vIn.size() * 4);
}

// References: memcpy of the cube's sample bytes (as big as the cube, so from memory), and reading the whole
// file from the page cache.
void BM_MemcpySampleBytes(benchmark::State &oState)
{
  std::vector<uint8_t> vIn((size_t)c_nSampleBytes, 1), vOut((size_t)c_nSampleBytes);
  for (auto _ : oState) {
    memcpy(vOut.data(), vIn.data(), vIn.size());
    benchmark::ClobberMemory();
  }
  oState.SetBytesProcessed(oState.iterations() * c_nSampleBytes);
}

void BM_MemcpyInCache(benchmark::State &oState)
{
  std::vector<uint8_t> vIn(65536, 1), vOut(65536);
  for (auto _ : oState) {
    memcpy(vOut.data(), vIn.data(), vIn.size());
    benchmark::ClobberMemory();
  }
  oState.SetBytesProcessed(oState.iterations() * 65536);
}

void BM_ReadWholeFile(benchmark::State &oState)
{
  const int nFile = open(FilePath().c_str(), O_RDONLY);
  std::vector<uint8_t> v(1 << 20);
  for (auto _ : oState) {
    for (int64_t n = 0; n < c_nFileSize; n += (int64_t)v.size())
      if (pread(nFile, v.data(), v.size(), n) < 0) oState.SkipWithError("read error");
    benchmark::ClobberMemory();
  }
  close(nFile);
  oState.SetBytesProcessed(oState.iterations() * c_nFileSize);
}

} // namespace

BENCHMARK(BM_UpdateHeadersAndScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InlineScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProduceBricks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertIbm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertIbmShiftLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpySampleBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyInCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadWholeFile)->Unit(benchmark::kMillisecond);
