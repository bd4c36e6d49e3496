// The 1-bit min/max cube against a brute-force box of the cleared and set voxels, over bit patterns that
// put the first and last bit of a row in every position of a byte; and the answers built on the boxes.
#include "0_BasicTypes/OzmQBX/OzmMinMaxCube.h"

#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

namespace {

using Format = Ozm::KavraLib::DataBlock::Format;

struct Bits_s
{
  std::unique_ptr<OzmDataBlock_c> pBlock;
  uint8_t *pBits = nullptr;
  int32_t nRowBytes = 0, nY = 0, nZ = 0, nPitchY = 0, nPitchZ = 0;

  Bits_s(int32_t nX, int32_t nHeight, int32_t nDepth, uint8_t uFill)
  {
    pBlock = OzmDataBlock_c::Create3D(Format::FORMAT_1BIT, 1, nX, nHeight, nDepth,
                                      Ozm::KavraLib::DataBlock::MEMORY_CPU);
    pBits = pBlock->GetWriteBuffer1Bit();
    int32_t nPitchX;
    pBlock->GetAllocatedSize(nRowBytes, nY, nZ);
    pBlock->GetPitch(nPitchX, nPitchY, nPitchZ);
    for (int32_t z = 0; z < nZ; ++z)
      for (int32_t y = 0; y < nY; ++y)
        memset(Row(y, z), uFill, nRowBytes);
  }
  uint8_t *Row(int32_t y, int32_t z) { return pBits + (size_t)y * nPitchY + (size_t)z * nPitchZ; }
  int Bit(int32_t x, int32_t y, int32_t z) { return (Row(y, z)[x >> 3] >> (x & 7)) & 1; }

  // The half-open box of the voxels whose bit is k; all zeros when there is none.
  void BruteBox(int k, int32_t anBox[6])
  {
    int32_t an[6] = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN};
    bool isAny = false;
    for (int32_t z = 0; z < nZ; ++z)
      for (int32_t y = 0; y < nY; ++y)
        for (int32_t x = 0; x < 8 * nRowBytes; ++x)
          if (Bit(x, y, z) == k) {
            isAny = true;
            const int32_t anAt[3] = {x, y, z};
            for (int i = 0; i < 3; ++i) {
              an[i] = std::min(an[i], anAt[i]);
              an[i + 3] = std::max(an[i + 3], anAt[i] + 1);
            }
          }
    for (int i = 0; i < 6; ++i)
      anBox[i] = isAny ? an[i] : 0;
  }
};

void ExpectBox(const int32_t anActual[6], const int32_t anExpected[6], const char *szWhat, int nCase)
{
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(anActual[i], anExpected[i]) << szWhat << " element " << i << ", case " << nCase;
}

TEST(OzmMinMaxCube1Bit, BoxesMatchABruteForceScan)
{
  struct Case_s
  {
    uint8_t uFill;
    std::function<void(Bits_s &)> fnSet;
  };
  const Case_s aCases[] = {
      {0x00, [](Bits_s &) {}},                          // all zero
      {0xFF, [](Bits_s &) {}},                          // all one
      {0x00, [](Bits_s &r) { r.Row(1, 0)[2] = 0x80; }}, // bit 7 of byte 2: x 23 to 24
      {0xFF, [](Bits_s &r) { r.Row(3, 1)[0] = 0xFE; }}, // one cleared voxel at x 0
      {0x00,
       [](Bits_s &r) {
         r.Row(0, 2)[r.nRowBytes - 1] = 0x01;
         r.Row(2, 0)[1] = 0x10;
       }},
      {0x00,
       [](Bits_s &r) {
         std::mt19937 oRandom(7);
         for (int n = 0; n < 6; ++n)
           r.Row((int32_t)(oRandom() % r.nY), (int32_t)(oRandom() % r.nZ))[oRandom() % r.nRowBytes] =
               (uint8_t)(1u << (oRandom() % 8));
       }},
      {0xFF,
       [](Bits_s &r) {
         std::mt19937 oRandom(11);
         for (int n = 0; n < 6; ++n)
           r.Row((int32_t)(oRandom() % r.nY), (int32_t)(oRandom() % r.nZ))[oRandom() % r.nRowBytes] =
               (uint8_t) ~(1u << (oRandom() % 8));
       }},
  };
  int nCase = 0;
  for (const Case_s &c : aCases) {
    Bits_s o(32, 4, 3, c.uFill);
    c.fnSet(o);
    OzmMinMaxCube1Bit_c oCube;
    oCube.Build(o.pBlock.get());
    int32_t anZeros[6], anOnes[6], anSize[3];
    o.BruteBox(0, anZeros);
    o.BruteBox(1, anOnes);
    ExpectBox(oCube.anZeros, anZeros, "zero box", nCase);
    ExpectBox(oCube.anOnes, anOnes, "one box", nCase);
    oCube.GetSize(anSize);
    EXPECT_EQ(anSize[0], 8 * o.nRowBytes);
    EXPECT_EQ(anSize[1], o.nY);
    EXPECT_EQ(anSize[2], o.nZ);
    ++nCase;
  }

  Bits_s oSingle(32, 4, 3, 0x00);
  oSingle.Row(1, 0)[2] = 0x80;
  OzmMinMaxCube1Bit_c oCube;
  oCube.Build(oSingle.pBlock.get());
  const int32_t anExpected[6] = {23, 1, 0, 24, 2, 1};
  ExpectBox(oCube.anOnes, anExpected, "bit 7 of byte 2", -1);
}

TEST(OzmMinMaxCube1Bit, RangesAndClassifiedBoxesComeFromTheTwoBoxes)
{
  Bits_s o(32, 4, 2, 0x00);
  o.Row(1, 0)[2] = 0x80; // the only set voxel: (23, 1, 0)
  OzmMinMaxCube1Bit_c oCube;
  oCube.Build(o.pBlock.get());
  const float arWhole[6] = {0, 0, 0, 32, 4, 2};
  const float arAway[6] = {0, 2, 0, 32, 4, 2}; // rows without the set voxel
  float arRange[2];
  oCube.GetValueRange(arRange, arWhole, 1);
  EXPECT_EQ(arRange[0], 0.0f);
  EXPECT_EQ(arRange[1], 1.0f);
  oCube.GetValueRange(arRange, arAway, 1);
  EXPECT_EQ(arRange[0], 0.0f);
  EXPECT_EQ(arRange[1], 0.0f);

  typedef OzmValueRangeClassifier V;
  struct Case_s
  {
    V oRange;
    float arExpected[6];
  };
  const Case_s aCases[] = {
      {V{0.5f, 0, V::eLowInclusive}, {23, 1, 0, 24, 2, 1}},                        // 1 only: the one box
      {V{0, 0.5f, V::eHighInclusive}, {0, 0, 0, 32, 4, 2}},                        // 0 only: the zero box
      {V{-1, 2, V::eLowInclusive | V::eHighInclusive}, {0, 0, 0, 32, 4, 2}},       // both: the extent
      {V{0.25f, 0.75f, V::eLowInclusive | V::eHighInclusive}, {0, 0, 0, 0, 0, 0}}, // neither: empty
  };
  for (const Case_s &c : aCases) {
    float arBox[6];
    oCube.GetClassifiedBounds(arBox, c.oRange, arWhole, 1);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(arBox[i], c.arExpected[i]) << "range " << c.oRange.rLow << " element " << i;
  }
  // Clipped to the region.
  const float arRegion[6] = {20, 0, 0, 30, 4, 1};
  float arBox[6];
  oCube.GetValueBounds(arBox, V{0, 1, 0}, arRegion, 1);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(arBox[i], arRegion[i]) << i;
  EXPECT_FALSE(oCube.HasNoValue(arWhole));
}

} // namespace
