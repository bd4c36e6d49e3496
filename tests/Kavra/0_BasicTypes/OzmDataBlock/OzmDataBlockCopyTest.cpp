// Converting copies, box copies, half-resolution copies and the border fix-up of data blocks in CPU memory.

#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "OzmDataBlockTestSupport.h"

using Ozm::KavraLib::DataBlock;
using OzmDataBlockTest::At;
using OzmDataBlockTest::BitAt;
using OzmDataBlockTest::FatalText;
using OzmDataBlockTest::Fill;
using testing::HasSubstr;

namespace {

constexpr float c_rNaN = std::numeric_limits<float>::quiet_NaN();

int64_t Hash(int64_t x, int64_t y, int64_t z, int64_t w, int c)
{
  return (x * 7 + y * 31 + z * 131 + w * 523 + c * 1031) % 251;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Converting copies

TEST(OzmDataBlockCopy, ConvertedCopiesMapValuesToCodes)
{
  auto pSource = OzmDataBlock_c::Create1D(DataBlock::FORMAT_R32, 1, 4, DataBlock::MEMORY_CPU);
  float *p = pSource->GetWriteBufferR32();
  p[0] = 1.0f, p[1] = -9.0f, p[2] = 0.0f, p[3] = c_rNaN;
  const float aRange[2] = {0.0f, 1.0f};
  auto pCodes =
      OzmDataBlock_c::CreateForRequest(pSource.get(), DataBlock::FORMAT_U8, aRange, true, -9.0f, 0.0f);
  EXPECT_EQ(pCodes->GetResidence(), DataBlock::MEMORY_CPU);
  EXPECT_TRUE(pCodes->AreEdgesValid());
  const uint8_t *q = pCodes->GetReadBufferU8();
  EXPECT_EQ(std::vector<uint8_t>(q, q + 4), (std::vector<uint8_t>{254, 255, 0, 0}));
  auto pPlain =
      OzmDataBlock_c::CreateForRequest(pSource.get(), DataBlock::FORMAT_U8, aRange, false, -9.0f, 0.0f);
  EXPECT_EQ(pPlain->GetReadBufferU8()[0], 255);

  auto pOther = OzmDataBlock_c::Create1D(DataBlock::FORMAT_U8, 1, 5, DataBlock::MEMORY_CPU);
  EXPECT_THAT(FatalText([&] { pOther->CopyFrom(0, pSource.get(), aRange, false, 0, 0); }),
              HasSubstr("Source DataBlock must be the same size"));
  auto p3D = OzmDataBlock_c::Create3D(DataBlock::FORMAT_U8, 1, 64, 64, 64, 0);
  auto p3DOther = OzmDataBlock_c::Create3D(DataBlock::FORMAT_U8, 1, 64, 64, 32, 0);
  EXPECT_THAT(FatalText([&] { p3D->CopyFrom(0, p3DOther.get(), aRange, false, 0, 0); }),
              HasSubstr("Source DataBlock must be the same size"));
}

// Blocks of equal sizes but different homes lay their margins out differently: only the valid rows
// convert, each at its own pitches (no read past the smaller source), and the next read replicates the
// margin.
TEST(OzmDataBlockCopy, CopiesBetweenBlocksOfDifferentLayoutsConvertTheValidRows)
{
  auto pSource = OzmDataBlock_c::Create3D(DataBlock::FORMAT_U16, 1, 3, 3, 3, DataBlock::MEMORY_CPU);
  Fill<uint16_t>(*pSource, Hash);
  auto pTexture = OzmDataBlock_c::Create3D(DataBlock::FORMAT_R32, 1, 3, 3, 3, DataBlock::MEMORY_GL_TEXTURE);
  const float aRange[2] = {0.0f, 65535.0f};
  pTexture->CopyFrom(DataBlock::MEMORY_CPU, pSource.get(), aRange, false, 0.0f, 0.0f);
  pTexture->GetReadBufferR32();
  for (int z = 0; z < 4; ++z)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_FLOAT_EQ(At<float>(*pTexture, x, y, z),
                        (float)Hash(std::min(x, 2), std::min(y, 2), std::min(z, 2), 0, 0));

  // And back into a CPU home, 1-bit both ways.
  auto pBack = OzmDataBlock_c::Create3D(DataBlock::FORMAT_R32, 1, 3, 3, 3, DataBlock::MEMORY_CPU);
  pBack->CopyFrom(DataBlock::MEMORY_CPU, pTexture.get(), aRange, false, 0.0f, 0.0f);
  auto pBits = OzmDataBlock_c::Create3D(DataBlock::FORMAT_1BIT, 1, 3, 3, 3, DataBlock::MEMORY_GL_TEXTURE);
  pBits->CopyFrom(DataBlock::MEMORY_CPU, pSource.get(), aRange, false, 0.0f, 0.0f);
  for (int z = 0; z < 3; ++z)
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) {
        EXPECT_FLOAT_EQ(At<float>(*pBack, x, y, z), (float)Hash(x, y, z, 0, 0));
        EXPECT_EQ(BitAt(*pBits, x, y, z), Hash(x, y, z, 0, 0) != 0);
      }
}

// All w slices of a 4D block convert, not only the first.
TEST(OzmDataBlockCopy, FourDimensionalBlocksConvertEverySlice)
{
  auto pSource = OzmDataBlock_c::Create4D(DataBlock::FORMAT_U8, 2, 3, 2, 2, 3);
  Fill<uint8_t>(*pSource, Hash);
  const float aRange[2] = {0.0f, 255.0f};
  auto pFloats = OzmDataBlock_c::CreateForRequest(pSource.get(), DataBlock::FORMAT_R64, aRange, false, 0, 0);
  auto pBits = OzmDataBlock_c::CreateForRequest(pSource.get(), DataBlock::FORMAT_1BIT, aRange, false, 0, 0);
  for (int w = 0; w < 3; ++w)
    for (int z = 0; z < 2; ++z)
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
          for (int c = 0; c < 2; ++c) {
            EXPECT_DOUBLE_EQ(At<double>(*pFloats, x, y, z, w, c), (double)Hash(x, y, z, w, c)) << w;
            EXPECT_EQ(BitAt(*pBits, 2 * x + c, y + 2 * z + 4 * w), Hash(x, y, z, w, c) != 0) << w;
          }
}

TEST(OzmDataBlockCopy, OneBitRowsConvertBothWays)
{
  // 13 x 3 U8 codes over [-1, 1] with NoValue: code 127 is the value 0, 255 is NoValue; both give 0 bits.
  auto pCodes = OzmDataBlock_c::Create2D(DataBlock::FORMAT_U8, 1, 13, 3, DataBlock::MEMORY_CPU);
  Fill<uint8_t>(*pCodes, [](int64_t x, int64_t y, int64_t, int64_t, int) {
    return (x + y) % 3 == 0 ? 127 : x == 5 ? 255 : 200;
  });
  const float aRange[2] = {-1.0f, 1.0f};
  auto pBits =
      OzmDataBlock_c::CreateForRequest(pCodes.get(), DataBlock::FORMAT_1BIT, aRange, true, 0.0f, 0.0f);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 13; ++x)
      EXPECT_EQ(BitAt(*pBits, x, y), (x + y) % 3 != 0 && x != 5) << x << ", " << y;
  auto pUnpacked =
      OzmDataBlock_c::CreateForRequest(pBits.get(), DataBlock::FORMAT_U8, aRange, false, 0.0f, 0.0f);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 13; ++x)
      EXPECT_EQ(At<uint8_t>(*pUnpacked, x, y), (x + y) % 3 != 0 && x != 5 ? 255 : 128);
  auto pCopy =
      OzmDataBlock_c::CreateForRequest(pBits.get(), DataBlock::FORMAT_1BIT, aRange, false, 0.0f, 0.0f);
  EXPECT_EQ(memcmp(pCopy->GetReadBuffer1Bit(), pBits->GetReadBuffer1Bit(), 6), 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Box copies between blocks whose dimensions map differently, against a copy by coordinates

namespace {

struct BoxCase
{
  const char *szName;
  int nDestinationDims, nSourceDims;
  int32_t anDestinationSize[4], anSourceSize[4];
  int32_t anDestinationMap[4], anSourceMap[4];
  int32_t anDestinationStart[6], anSourceStart[6], anCount[6];
};

std::unique_ptr<OzmDataBlock_c> MakeBlock(int nDims, DataBlock::Format e, int32_t nComponents,
                                          const int32_t *n)
{
  switch (nDims) {
  case 1:
    return OzmDataBlock_c::Create1D(e, nComponents, n[0], 0);
  case 2:
    return OzmDataBlock_c::Create2D(e, nComponents, n[0], n[1], 0);
  case 3:
    return OzmDataBlock_c::Create3D(e, nComponents, n[0], n[1], n[2], 0);
  default:
    return OzmDataBlock_c::Create4D(e, nComponents, n[0], n[1], n[2], n[3]);
  }
}

// Block coordinates of the iteration offsets (per volume dimension) in a block.
void BlockCoordinates(const int32_t *pMap, const int32_t *pStart, const int64_t *pOffset, int64_t *pCoord)
{
  for (int i = 0; i < 4; ++i)
    pCoord[i] = pMap[i] >= 0 ? pStart[pMap[i]] + pOffset[pMap[i]] : 0;
}

template <typename T> void CheckBox(const BoxCase &c, DataBlock::Format e, int32_t nComponents)
{
  auto pDestination = MakeBlock(c.nDestinationDims, e, nComponents, c.anDestinationSize);
  auto pSource = MakeBlock(c.nSourceDims, e, nComponents, c.anSourceSize);
  Fill<T>(*pSource, Hash);
  Fill<T>(*pDestination, [](int64_t, int64_t, int64_t, int64_t, int) { return 3; });
  OzmDataBlock_c::CopyBox(pDestination.get(), pSource.get(), c.anDestinationStart, c.anSourceStart, c.anCount,
                          c.anDestinationMap, c.anSourceMap);
  EXPECT_FALSE(pDestination->AreEdgesValid());
  // Expected: the destination filled with 3, the box elements from the source.
  const int32_t *pIteration = c.nSourceDims < c.nDestinationDims ? c.anSourceMap : c.anDestinationMap;
  const int64_t nElements = pDestination->GetAllocatedSize64(0) * pDestination->GetAllocatedSize64(1) *
                            pDestination->GetAllocatedSize64(2) * pDestination->GetAllocatedSize64(3);
  std::vector<T> vExpected(nElements * nComponents, (T)3);
  int64_t n[4];
  for (int t = 0; t < 4; ++t)
    n[t] = pIteration[t] >= 0 ? c.anCount[pIteration[t]] : 1;
  for (int64_t d = 0; d < n[3]; ++d)
    for (int64_t cc = 0; cc < n[2]; ++cc)
      for (int64_t b = 0; b < n[1]; ++b)
        for (int64_t a = 0; a < n[0]; ++a) {
          int64_t anOffset[6] = {0, 0, 0, 0, 0, 0};
          const int64_t anIndex[4] = {a, b, cc, d};
          for (int t = 0; t < 4; ++t)
            if (pIteration[t] >= 0) anOffset[pIteration[t]] = anIndex[t];
          int64_t anTo[4], anFrom[4];
          BlockCoordinates(c.anDestinationMap, c.anDestinationStart, anOffset, anTo);
          BlockCoordinates(c.anSourceMap, c.anSourceStart, anOffset, anFrom);
          for (int k = 0; k < nComponents; ++k)
            vExpected[(anTo[0] + anTo[1] * pDestination->GetPitch64(1) +
                       anTo[2] * pDestination->GetPitch64(2) + anTo[3] * pDestination->GetPitch64(3)) *
                          nComponents +
                      k] = (T)Hash(anFrom[0], anFrom[1], anFrom[2], anFrom[3], k);
        }
  const T *pOut = (const T *)pDestination->AccessCPU(false, false);
  EXPECT_EQ(std::vector<T>(pOut, pOut + vExpected.size()), vExpected);
}

} // namespace

TEST(OzmDataBlockCopy, BoxCopiesMatchACopyByCoordinates)
{
  const BoxCase lCases[] = {
      {"2D {0, 2} from 3D {0, 1, 2}: counts[1] plays no part",
       2,
       3,
       {6, 5, 1, 1},
       {5, 4, 6, 1},
       {0, 2, -1, -1},
       {0, 1, 2, -1},
       {1, 0, 2, 0, 0, 0},
       {2, 3, 1, 0, 0, 0},
       {3, 99, 2, 1, 1, 1}},
      {"3D {0, 1, 2} from 2D {0, 2}",
       3,
       2,
       {5, 4, 6, 1},
       {6, 5, 1, 1},
       {0, 1, 2, -1},
       {0, 2, -1, -1},
       {1, 2, 0, 0, 0, 0},
       {0, 0, 1, 0, 0, 0},
       {4, 1, 3, 1, 1, 1}},
      {"3D transposed",
       3,
       3,
       {4, 4, 3, 1},
       {5, 4, 5, 1},
       {2, 0, 1, -1},
       {0, 1, 2, -1},
       {0, 1, 0, 0, 0, 0},
       {1, 0, 0, 0, 0, 0},
       {3, 2, 4, 1, 1, 1}},
      {"4D to 1D along volume dimension 5",
       1,
       4,
       {7, 1, 1, 1},
       {2, 3, 2, 6},
       {5, -1, -1, -1},
       {0, 1, 4, 5},
       {0, 0, 0, 0, 0, 1},
       {1, 2, 0, 0, 1, 0},
       {1, 1, 1, 1, 1, 5}},
  };
  for (const BoxCase &c : lCases) {
    SCOPED_TRACE(c.szName);
    CheckBox<uint8_t>(c, DataBlock::FORMAT_U8, 1);
    CheckBox<uint16_t>(c, DataBlock::FORMAT_U16, 1);
    CheckBox<uint8_t>(c, DataBlock::FORMAT_U8, 2);
    CheckBox<float>(c, DataBlock::FORMAT_R32, 1);
    CheckBox<uint64_t>(c, DataBlock::FORMAT_U64, 1);
  }
}

TEST(OzmDataBlockCopy, BoxCopiesOfBitsAndTheirLimits)
{
  auto pSource = OzmDataBlock_c::Create2D(DataBlock::FORMAT_1BIT, 1, 21, 4, 0);
  auto pDestination = OzmDataBlock_c::Create2D(DataBlock::FORMAT_1BIT, 1, 13, 5, 0);
  uint8_t *pIn = pSource->GetWriteBuffer1Bit();
  for (int i = 0; i < 12; ++i)
    pIn[i] = (uint8_t)(0x5A ^ (i * 37));
  memset(pDestination->GetWriteBuffer1Bit(), 0xFF, 10);
  const int32_t anMap[4] = {0, 1, -1, -1}, anTo[6] = {3, 1}, anFrom[6] = {7, 0},
                anCount[6] = {9, 3, 1, 1, 1, 1};
  OzmDataBlock_c::CopyBox(pDestination.get(), pSource.get(), anTo, anFrom, anCount, anMap, anMap);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 13; ++x) {
      const bool isBox = x >= 3 && x < 12 && y >= 1 && y < 4;
      EXPECT_EQ(BitAt(*pDestination, x, y), isBox ? BitAt(*pSource, x + 4, y - 1) : true) << x << ", " << y;
    }

  auto pWide = OzmDataBlock_c::Create1D(DataBlock::FORMAT_R32, 4, 4, 0);
  const int32_t anOne[6] = {1, 1, 1, 1, 1, 1}, anZero[6] = {}, anLine[4] = {0, -1, -1, -1};
  EXPECT_THAT(FatalText([&] {
                OzmDataBlock_c::CopyBox(pWide.get(), pWide.get(), anZero, anZero, anOne, anLine, anLine);
              }),
              HasSubstr("Illegal nByteSize"));
  const int32_t anFar[6] = {20, 0, 0, 0, 0, 0}; // 20 + 9 bits pass the row of 24
  EXPECT_THAT(FatalText([&] {
                OzmDataBlock_c::CopyBox(pSource.get(), pSource.get(), anFar, anZero, anCount, anMap, anMap);
              }),
              HasSubstr("Assertion failed"))
      << "a box beyond the block is an internal error, not a write past it";
}

// ---------------------------------------------------------------------------------------------------------------
// Half-resolution copies

TEST(OzmDataBlockCopy, DownsamplingTakesFirstNonZeroOrPointsOrBits)
{
  // U8 3D, all halved: the first non-zero in the 2 x 2 x 2 order.
  auto pSource = OzmDataBlock_c::Create3D(DataBlock::FORMAT_U8, 1, 8, 6, 4, 0);
  Fill<uint8_t>(*pSource, [](int64_t x, int64_t y, int64_t z, int64_t, int) {
    return (x * 3 + y * 5 + z) % 4 == 0 ? 0 : Hash(x, y, z, 0, 0) % 7;
  });
  auto pTarget = OzmDataBlock_c::Create3D(DataBlock::FORMAT_U8, 1, 5, 5, 3, 0);
  OzmDataBlock_c::DownsampleFrom(pTarget.get(), pSource.get(), 1, 1, 0, 4, 3, 2, 0, 0, 0, -1);
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        uint8_t u = 0;
        for (int k = 0; k < 8 && !u; ++k)
          u = At<uint8_t>(*pSource, 2 * x + (k & 1), 2 * y + ((k >> 1) & 1), 2 * z + (k >> 2));
        EXPECT_EQ(At<uint8_t>(*pTarget, x + 1, y + 1, z), u) << x << y << z;
      }

  // Two-component R32 (8-byte elements), full resolution along z: whole elements at (2x, 2y, z).
  auto pPairs = OzmDataBlock_c::Create3D(DataBlock::FORMAT_R32, 2, 4, 4, 3, 0);
  Fill<float>(*pPairs, Hash);
  auto pHalf = OzmDataBlock_c::Create3D(DataBlock::FORMAT_R32, 2, 2, 2, 3, 0);
  OzmDataBlock_c::DownsampleFrom(pHalf.get(), pPairs.get(), 0, 0, 0, 2, 2, 3, 0, 0, 0, 2);
  for (int z = 0; z < 3; ++z)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        for (int c = 0; c < 2; ++c)
          EXPECT_EQ(At<float>(*pHalf, x, y, z, 0, c), (float)Hash(2 * x, 2 * y, z, 0, c));

  // 1-bit 2D: OR of each 2 x 2 block, at a bit offset in the target rows.
  auto pBits = OzmDataBlock_c::Create2D(DataBlock::FORMAT_1BIT, 1, 16, 4, 0);
  uint8_t *pIn = pBits->GetWriteBuffer1Bit();
  const uint8_t aBytes[8] = {0x01, 0x00, 0x00, 0x80, 0x00, 0x00, 0x30, 0x00};
  memcpy(pIn, aBytes, 8);
  auto pOr = OzmDataBlock_c::Create2D(DataBlock::FORMAT_1BIT, 1, 16, 2, 0);
  memset(pOr->GetWriteBuffer1Bit(), 0, 4);
  OzmDataBlock_c::DownsampleFrom(pOr.get(), pBits.get(), 3, 0, 0, 8, 2, 1, 0, 0, 0, -1);
  std::vector<int> vRow0, vRow1;
  for (int x = 0; x < 8; ++x) {
    vRow0.push_back(BitAt(*pOr, 3 + x, 0));
    vRow1.push_back(BitAt(*pOr, 3 + x, 1));
  }
  EXPECT_EQ(vRow0, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(vRow1, (std::vector<int>{0, 0, 1, 0, 0, 0, 0, 0}));

  auto pWide = OzmDataBlock_c::Create3D(DataBlock::FORMAT_R32, 4, 4, 4, 4, 0);
  EXPECT_THAT(FatalText([&] {
                OzmDataBlock_c::DownsampleFrom(pWide.get(), pWide.get(), 0, 0, 0, 1, 1, 1, 0, 0, 0, -1);
              }),
              HasSubstr("Datablock has illegal format"));
}

// ---------------------------------------------------------------------------------------------------------------
// Border fix-up

namespace {

int64_t MapReference(int32_t eMode, int64_t c, int64_t nLow, int64_t nHigh)
{
  const int64_t n = nHigh - nLow, r = c - nLow;
  if (eMode == 1) return nLow + (r < 0 ? 0 : r >= n ? n - 1 : r);
  int64_t m = std::llabs(r) % (2 * n);
  return nLow + (m >= n ? 2 * n - 1 - m : m);
}

} // namespace

TEST(OzmDataBlockCopy, BorderFixUpFillsWhatLiesOutsideTheVolume)
{
  struct Case
  {
    const char *szName;
    int32_t eMode;
    int32_t anStart[6], anVolume[6];
  };
  const Case lCases[] = {
      {"inside changes nothing", 1, {2, 1, 0, 0, 0, 0}, {20, 20, 1, 1, 1, 1}},
      {"zero below and above", 0, {-2, -1, 0, 0, 0, 0}, {5, 3, 1, 1, 1, 1}},
      {"clamp with corners", 1, {-2, -1, 0, 0, 0, 0}, {5, 3, 1, 1, 1, 1}},
      {"mirror with corners", 2, {-2, -1, 0, 0, 0, 0}, {5, 3, 1, 1, 1, 1}},
      {"mirror, block past the end", 2, {7, 0, 0, 0, 0, 0}, {10, 5, 1, 1, 1, 1}},
      {"clamp, block beyond the volume", 1, {12, 0, 0, 0, 0, 0}, {10, 5, 1, 1, 1, 1}},
  };
  const int32_t anMap[4] = {0, 1, -1, -1};
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    auto p = OzmDataBlock_c::Create2D(DataBlock::FORMAT_U16, 1, 8, 5, DataBlock::MEMORY_CPU);
    Fill<uint16_t>(*p, [](int64_t x, int64_t y, int64_t, int64_t, int) { return 1000 + x + 10 * y; });
    OzmDataBlock_c::cudaFixupBorder(p.get(), c.eMode, c.anStart, c.anVolume, anMap);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 8; ++x) {
        const int64_t anCoord[2] = {c.anStart[0] + x, c.anStart[1] + y};
        int64_t anSource[2];
        bool isInside = true, isEmpty = false;
        for (int i = 0; i < 2; ++i) {
          const int64_t nLow = std::clamp<int64_t>(0, c.anStart[i], c.anStart[i] + (i ? 5 : 8));
          const int64_t nHigh = std::clamp<int64_t>(c.anVolume[i], nLow, c.anStart[i] + (i ? 5 : 8));
          isInside &= anCoord[i] >= nLow && anCoord[i] < nHigh;
          isEmpty |= nHigh == nLow;
          anSource[i] = isEmpty ? 0 : MapReference(c.eMode, anCoord[i], nLow, nHigh) - c.anStart[i];
        }
        const uint16_t uExpected = isInside                  ? 1000 + x + 10 * y
                                   : c.eMode == 0 || isEmpty ? 0
                                                             : 1000 + anSource[0] + 10 * anSource[1];
        EXPECT_EQ(At<uint16_t>(*p, x, y), uExpected) << x << ", " << y;
      }
  }

  auto pBits = OzmDataBlock_c::Create1D(DataBlock::FORMAT_1BIT, 1, 12, 0);
  pBits->GetWriteBuffer1Bit()[0] = 0x44; // volume positions 0 and 4 (block bits 2 and 6) set
  pBits->GetWriteBuffer1Bit()[1] = 0x00;
  const int32_t anBitStart[6] = {-2}, anBitVolume[6] = {5, 1, 1, 1, 1, 1}, anLine[4] = {0, -1, -1, -1};
  OzmDataBlock_c::cudaFixupBorder(pBits.get(), 1, anBitStart, anBitVolume, anLine);
  EXPECT_EQ(pBits->GetReadBuffer1Bit()[0], 0xC7) << "bits 0, 1 copy bit 2; bit 7 copies bit 6";
  EXPECT_EQ(pBits->GetReadBuffer1Bit()[1], 0xFF) << "bits 8 to 11 copy bit 6, the margin bit 11";

  auto pDoubles = OzmDataBlock_c::Create1D(DataBlock::FORMAT_R64, 1, 4, 0);
  EXPECT_THAT(
      FatalText([&] { OzmDataBlock_c::cudaFixupBorder(pDoubles.get(), 1, anBitStart, anBitVolume, anLine); }),
      HasSubstr("Illegal datablock format"));
  auto pThree = OzmDataBlock_c::Create1D(DataBlock::FORMAT_U8, 3, 4, 0);
  EXPECT_THAT(
      FatalText([&] { OzmDataBlock_c::cudaFixupBorder(pThree.get(), 1, anBitStart, anBitVolume, anLine); }),
      HasSubstr("Illegal number of datablock components"));
}
