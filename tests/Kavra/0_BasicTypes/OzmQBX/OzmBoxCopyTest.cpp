// All twenty box copies against a naive element-by-element copy (random boxes, offsets, pitches and bit
// offsets), the worked cases, and 1-bit boxes of two threads that share every destination byte.

#include "0_BasicTypes/OzmQBX/OzmBoxCopy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

struct BoxCopyCase
{
  const char *szName;
  OzmBoxCopy_t pCopy;
  int nWidth; // 0: 1 bit
  int eLayout;
};

const BoxCopyCase c_aCases[] = {
    {"1Bit_Rows", OzmBoxCopy_1Bit_Rows, 0, 0},
    {"1Byte_Rows", OzmBoxCopy_1Byte_Rows, 1, 0},
    {"2Byte_Rows", OzmBoxCopy_2Byte_Rows, 2, 0},
    {"4Byte_Rows", OzmBoxCopy_4Byte_Rows, 4, 0},
    {"8Byte_Rows", OzmBoxCopy_8Byte_Rows, 8, 0},
    {"1Bit_SrcStrided", OzmBoxCopy_1Bit_SrcStrided, 0, 1},
    {"1Byte_SrcStrided", OzmBoxCopy_1Byte_SrcStrided, 1, 1},
    {"2Byte_SrcStrided", OzmBoxCopy_2Byte_SrcStrided, 2, 1},
    {"4Byte_SrcStrided", OzmBoxCopy_4Byte_SrcStrided, 4, 1},
    {"8Byte_SrcStrided", OzmBoxCopy_8Byte_SrcStrided, 8, 1},
    {"1Bit_DstStrided", OzmBoxCopy_1Bit_DstStrided, 0, 2},
    {"1Byte_DstStrided", OzmBoxCopy_1Byte_DstStrided, 1, 2},
    {"2Byte_DstStrided", OzmBoxCopy_2Byte_DstStrided, 2, 2},
    {"4Byte_DstStrided", OzmBoxCopy_4Byte_DstStrided, 4, 2},
    {"8Byte_DstStrided", OzmBoxCopy_8Byte_DstStrided, 8, 2},
    {"1Bit_BothStrided", OzmBoxCopy_1Bit_BothStrided, 0, 3},
    {"1Byte_BothStrided", OzmBoxCopy_1Byte_BothStrided, 1, 3},
    {"2Byte_BothStrided", OzmBoxCopy_2Byte_BothStrided, 2, 3},
    {"4Byte_BothStrided", OzmBoxCopy_4Byte_BothStrided, 4, 3},
    {"8Byte_BothStrided", OzmBoxCopy_8Byte_BothStrided, 8, 3},
};

// Element access by index in elements (bits for width 0).
uint64_t Get(const std::vector<uint8_t> &b, int nWidth, int64_t i)
{
  if (nWidth == 0) return (b[i >> 3] >> (i & 7)) & 1;
  uint64_t u = 0;
  memcpy(&u, b.data() + i * nWidth, nWidth);
  return u;
}
void Set(std::vector<uint8_t> &b, int nWidth, int64_t i, uint64_t u)
{
  if (nWidth == 0)
    b[i >> 3] = (uint8_t)((b[i >> 3] & ~(1u << (i & 7))) | ((u & 1) << (i & 7)));
  else
    memcpy(b.data() + i * nWidth, &u, nWidth);
}

// A random side: pitches whose axis-0 step fits the layout, and the element count it needs.
int64_t MakeSide(std::mt19937 &r, bool isStrided, const int32_t *anSize, int32_t *anPitch, int32_t &nOffset)
{
  anPitch[0] = isStrided ? 2 + (int32_t)(r() % 3) : 1;
  for (int a = 1; a < 4; ++a)
    anPitch[a] = anPitch[a - 1] * anSize[a - 1] + (int32_t)(r() % 11);
  nOffset = (int32_t)(r() % 13);
  int64_t nLast = nOffset;
  for (int a = 0; a < 4; ++a)
    nLast += (int64_t)anPitch[a] * (anSize[a] - 1);
  return nLast + 1;
}

class OzmBoxCopyFamily : public testing::TestWithParam<BoxCopyCase>
{
};

TEST_P(OzmBoxCopyFamily, MatchesNaiveCopy)
{
  const BoxCopyCase c = GetParam();
  const bool isSrcStrided = c.eLayout == 1 || c.eLayout == 3, isDstStrided = c.eLayout == 2 || c.eLayout == 3;
  std::mt19937 r(77 + c.nWidth * 8 + c.eLayout);
  for (int nRound = 0; nRound < 60; ++nRound) {
    const int32_t anSize[4] = {1 + (int32_t)(r() % 40), 1 + (int32_t)(r() % 4), 1 + (int32_t)(r() % 3),
                               1 + (int32_t)(r() % 2)};
    int32_t anDst[4], anSrc[4], nDstOffset, nSrcOffset;
    const int64_t nDstCount = MakeSide(r, isDstStrided, anSize, anDst, nDstOffset);
    const int64_t nSrcCount = MakeSide(r, isSrcStrided, anSize, anSrc, nSrcOffset);
    const int nBytes = c.nWidth == 0 ? 1 : c.nWidth;
    std::vector<uint8_t> aSrc((c.nWidth == 0 ? (nSrcCount + 7) / 8 : nSrcCount) * nBytes + 1);
    std::vector<uint8_t> aDst((c.nWidth == 0 ? (nDstCount + 7) / 8 : nDstCount) * nBytes + 1);
    for (auto &u : aSrc)
      u = (uint8_t)r();
    for (auto &u : aDst)
      u = (uint8_t)r();
    std::vector<uint8_t> aExpected = aDst;
    for (int32_t i3 = 0; i3 < anSize[3]; ++i3)
      for (int32_t i2 = 0; i2 < anSize[2]; ++i2)
        for (int32_t i1 = 0; i1 < anSize[1]; ++i1)
          for (int32_t i0 = 0; i0 < anSize[0]; ++i0) {
            const int32_t ai[4] = {i0, i1, i2, i3};
            int64_t d = nDstOffset, s = nSrcOffset;
            for (int a = 0; a < 4; ++a)
              d += (int64_t)ai[a] * anDst[a], s += (int64_t)ai[a] * anSrc[a];
            Set(aExpected, c.nWidth, d, Get(aSrc, c.nWidth, s));
          }
    c.pCopy(aDst.data(), aSrc.data(), nDstOffset, nSrcOffset, anDst, anSrc, anSize);
    ASSERT_EQ(aDst, aExpected) << "round " << nRound;
    // The dispatcher picks this member for these pitches.
    static const int s_aFormat[9] = {0, 1, 2, -1, 3, -1, -1, -1, 5};
    EXPECT_EQ(OzmBoxCopy_Get(s_aFormat[c.nWidth], anDst[0], anSrc[0]), c.pCopy);
  }
}

INSTANTIATE_TEST_SUITE_P(AllMembers, OzmBoxCopyFamily, testing::ValuesIn(c_aCases),
                         [](const testing::TestParamInfo<BoxCopyCase> &i) { return i.param.szName; });

TEST(OzmBoxCopy, WorkedCases)
{
  // 3 x 2 box from source offset 5, pitches (1, 10, 100, 1000), into destination pitches (1, 3, 6, 6).
  std::vector<uint8_t> aSrc(64), aDst(8, 0xEE);
  for (int i = 0; i < 64; ++i)
    aSrc[i] = (uint8_t)i;
  const int32_t anSize[4] = {3, 2, 1, 1}, anSrc[4] = {1, 10, 100, 1000}, anDst[4] = {1, 3, 6, 6};
  OzmBoxCopy_1Byte_Rows(aDst.data(), aSrc.data(), 0, 5, anDst, anSrc, anSize);
  EXPECT_EQ(aDst, (std::vector<uint8_t>{5, 6, 7, 15, 16, 17, 0xEE, 0xEE}));

  // Five bits from source bit 6 to destination bit 3; destination bits 0-2 stay.
  const uint8_t aBits[2] = {0xC0, 0x05};
  uint8_t aOut[2] = {0x05, 0xFF};
  const int32_t an5[4] = {5, 1, 1, 1}, anOne[4] = {1, 1, 1, 1};
  OzmBoxCopy_1Bit_Rows(aOut, aBits, 3, 6, anOne, anOne, an5);
  EXPECT_EQ(aOut[0], 0xBD); // bits 1, 1, 1, 0, 1 over 0x05
  EXPECT_EQ(aOut[1], 0xFF);

  // Source pitch0 4: elements 0, 4, 8 into consecutive destination elements.
  const uint16_t aWide[12] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
  uint16_t aNarrow[3] = {};
  const int32_t an3[4] = {3, 1, 1, 1}, anSrc4[4] = {4, 12, 12, 12};
  OzmBoxCopy_2Byte_SrcStrided(aNarrow, aWide, 0, 0, anOne, anSrc4, an3);
  EXPECT_EQ(aNarrow[0], 1);
  EXPECT_EQ(aNarrow[1], 2);
  EXPECT_EQ(aNarrow[2], 3);

  // Any size of 0 leaves the destination alone.
  for (int a = 0; a < 4; ++a) {
    int32_t anEmpty[4] = {3, 1, 1, 1};
    anEmpty[a] = 0;
    std::vector<uint8_t> aBefore = aDst;
    OzmBoxCopy_1Byte_Rows(aDst.data(), aSrc.data(), 0, 0, anOne, anOne, anEmpty);
    EXPECT_EQ(aDst, aBefore);
  }
  EXPECT_EQ(OzmBoxCopy_Get(7, 1, 1), nullptr);
}

TEST(OzmBoxCopy, OneBitBoxesOfTwoThreadsShareBytes)
{
  // Thread A writes the even bits, thread B the odd bits of every destination byte, many times over:
  // a plain read-modify-write of the shared bytes would lose bits.
  constexpr int32_t nBits = 1 << 15;
  std::vector<uint8_t> aOnes(nBits / 8, 0xFF), aZeros(nBits / 8, 0x00), aDst(nBits / 4, 0);
  const int32_t anSize[4] = {nBits, 1, 1, 1}, anDst[4] = {2, nBits * 2, 1, 1}, anSrc[4] = {1, nBits, 1, 1};
  for (int nRound = 0; nRound < 20; ++nRound) {
    const uint8_t *pEven = nRound % 2 ? aZeros.data() : aOnes.data();
    const uint8_t *pOdd = nRound % 2 ? aOnes.data() : aZeros.data();
    std::thread oA([&] { OzmBoxCopy_1Bit_DstStrided(aDst.data(), pEven, 0, 0, anDst, anSrc, anSize); });
    std::thread oB([&] { OzmBoxCopy_1Bit_DstStrided(aDst.data(), pOdd, 1, 0, anDst, anSrc, anSize); });
    oA.join();
    oB.join();
    const uint8_t uExpected = nRound % 2 ? 0xAA : 0x55;
    for (size_t i = 0; i < aDst.size(); ++i)
      ASSERT_EQ(aDst[i], uExpected) << "round " << nRound << " byte " << i;
  }
}

} // namespace
