// The wavelet codec on data blocks: formats, value ranges, clamping, bypass modes and refusals.

#include "0_BasicTypes/OzmQBX/OzmWaveletBlock.h"

#include "../OzmDataBlock/OzmDataBlockTestSupport.h"
#include "9_Graphics/OzmWavelet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using Ozm::KavraLib::DataBlock;
using OzmDataBlockTest::At;
using OzmDataBlockTest::Fill;

namespace {

std::vector<uint8_t> Compress(OzmDataBlock_c *pBlock, float rTolerance, const float *pRange,
                              bool isNoValue = false, float rNoValue = 0.0f, int32_t eBypass = 0)
{
  std::vector<uint8_t> v(8 << 20);
  const int64_t n = OzmWavelet_CompressBlock(v.data(), (int64_t)v.size(), pBlock, rTolerance, pRange,
                                             isNoValue, rNoValue, eBypass);
  v.resize(n > 0 ? (size_t)n : 0);
  return v;
}

double ValueAt(OzmDataBlock_c &r, int64_t x, int64_t y, int64_t z)
{
  switch (r.GetFormat()) {
  case DataBlock::FORMAT_U8:
    return At<uint8_t>(r, x, y, z);
  case DataBlock::FORMAT_U16:
    return At<uint16_t>(r, x, y, z);
  case DataBlock::FORMAT_R32:
    return At<float>(r, x, y, z);
  case DataBlock::FORMAT_U32:
    return At<uint32_t>(r, x, y, z);
  case DataBlock::FORMAT_R64:
    return At<double>(r, x, y, z);
  default:
    return (double)At<uint64_t>(r, x, y, z);
  }
}

} // namespace

TEST(OzmWaveletBlock, EveryFormatRoundTripsWithinTheTolerance)
{
  // Values 0..200 over the range 0..255 (codes for U8, U16 scaled alike); the decoded values stay within
  // 1.5 q of the input plus the output format's own rounding (half a code, or truncation to integers).
  const float arRange[2] = {0.0f, 255.0f};
  for (DataBlock::Format e : {DataBlock::FORMAT_U8, DataBlock::FORMAT_U16, DataBlock::FORMAT_R32,
                              DataBlock::FORMAT_U32, DataBlock::FORMAT_R64, DataBlock::FORMAT_U64})
    for (float rTolerance : {1.0f, 4.0f}) {
      SCOPED_TRACE(std::to_string(e) + " tolerance " + std::to_string(rTolerance));
      auto pBlock = OzmDataBlock_c::Create3D(e, 1, 24, 17, 9, DataBlock::MEMORY_CPU);
      auto value = [](int64_t x, int64_t y, int64_t z, int64_t, int) {
        return std::floor(100.0 + 90.0 * std::sin(x * 0.2) * std::cos(y * 0.3) + z);
      };
      if (e == DataBlock::FORMAT_U8) Fill<uint8_t>(*pBlock, value);
      if (e == DataBlock::FORMAT_U16) Fill<uint16_t>(*pBlock, value);
      if (e == DataBlock::FORMAT_R32) Fill<float>(*pBlock, value);
      if (e == DataBlock::FORMAT_U32) Fill<uint32_t>(*pBlock, value);
      if (e == DataBlock::FORMAT_R64) Fill<double>(*pBlock, value);
      if (e == DataBlock::FORMAT_U64) Fill<uint64_t>(*pBlock, value);
      const std::vector<uint8_t> v = Compress(pBlock.get(), rTolerance, arRange);
      ASSERT_GT(v.size(), 24u);
      bool isNoValue = true;
      float rNoValue = 1;
      auto pBack =
          OzmWavelet_DecompressBlock(v.data(), (int64_t)v.size(), e, arRange, &isNoValue, &rNoValue, 0);
      ASSERT_TRUE(pBack);
      EXPECT_FALSE(isNoValue);
      EXPECT_EQ(pBack->GetFormat(), e);
      EXPECT_EQ(pBack->GetHomeKind(), DataBlock::MEMORY_GL_TEXTURE);
      EXPECT_EQ(pBack->GetAllocatedSize64(0), 32);
      const double q = rTolerance * 255.0 / 255.0;
      const double rCode = e == DataBlock::FORMAT_U16 ? 255.0 / 65535 : 1.0; // one code step in values
      for (int64_t z = 0; z < 9; ++z)
        for (int64_t y = 0; y < 17; ++y)
          for (int64_t x = 0; x < 24; ++x) {
            const double rIn = ValueAt(*pBlock, x, y, z), rOut = ValueAt(*pBack, x, y, z);
            const double rScaledIn = e == DataBlock::FORMAT_U16 ? rIn * 255.0 / 65535 : rIn;
            const double rScaledOut = e == DataBlock::FORMAT_U16 ? rOut * 255.0 / 65535 : rOut;
            ASSERT_LE(std::fabs(rScaledOut - rScaledIn), 1.5 * q + rCode) << x << " " << y << " " << z;
          }
    }
}

TEST(OzmWaveletBlock, RangesAndSamplesBeyondTheLegalRangeAreClamped)
{
  // +Inf in a float brick over 0..1 is clamped in the caller's block to L = 10001.
  const float arRange[2] = {0.0f, 1.0f};
  auto pBlock = OzmDataBlock_c::Create3D(DataBlock::FORMAT_R32, 1, 16, 16, 16, DataBlock::MEMORY_CPU);
  Fill<float>(*pBlock, [](int64_t x, int64_t, int64_t, int64_t, int) { return x * 0.05; });
  At<float>(*pBlock, 3, 4, 5) = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(Compress(pBlock.get(), 1.0f, arRange).empty());
  EXPECT_EQ(At<float>(*pBlock, 3, 4, 5), 10001.0f);
  // A NaN range bound becomes -1e30: the step is huge and every coefficient codes as zero.
  const float arNaN[2] = {std::numeric_limits<float>::quiet_NaN(), 5.0f};
  EXPECT_EQ(Compress(pBlock.get(), 1.0f, arNaN).size(), 24u);
  // Mend: double samples beyond float range made infinite coefficients; they are clamped in the working copy.
  auto pDouble = OzmDataBlock_c::Create3D(DataBlock::FORMAT_R64, 1, 16, 16, 16, DataBlock::MEMORY_CPU);
  Fill<double>(*pDouble, [](int64_t x, int64_t, int64_t, int64_t, int) { return x == 2 ? 1e300 : 0.5; });
  const std::vector<uint8_t> v = Compress(pDouble.get(), 1.0f, arRange);
  ASSERT_GT(v.size(), 24u);
  float T;
  memcpy(&T, v.data() + 32, 4);
  EXPECT_TRUE(std::isfinite(T));
  EXPECT_EQ(At<double>(*pDouble, 2, 0, 0), 1e300) << "the caller's double block is left alone";
  // Mend: an empty range (maximum = minimum) and a tolerance of 0 end, near-lossless.
  const float arEmpty[2] = {0.5f, 0.5f};
  for (float rTolerance : {1.0f, 0.0f}) {
    const std::vector<uint8_t> w = Compress(pBlock.get(), rTolerance, rTolerance ? arEmpty : arRange);
    auto pBack = OzmWavelet_DecompressBlock(w.data(), (int64_t)w.size(), DataBlock::FORMAT_R32, arRange,
                                            nullptr, nullptr, 0);
    ASSERT_TRUE(pBack);
    EXPECT_NEAR(At<float>(*pBack, 7, 1, 1), 0.35f, 1e-3f);
  }
}

TEST(OzmWaveletBlock, NoValuesTravelWithTheStream)
{
  const float arRange[2] = {0.0f, 10.0f};
  auto pBlock = OzmDataBlock_c::Create2D(DataBlock::FORMAT_U8, 1, 50, 30, DataBlock::MEMORY_CPU);
  Fill<uint8_t>(*pBlock,
                [](int64_t x, int64_t y, int64_t, int64_t, int) { return (x + y) % 9 == 0 ? 255 : x * 5; });
  const std::vector<uint8_t> v = Compress(pBlock.get(), 1.0f, arRange, true, -7.0f);
  bool isNoValue = false;
  float rNoValue = 0;
  auto pBack = OzmWavelet_DecompressBlock(v.data(), (int64_t)v.size(), DataBlock::FORMAT_U8, arRange,
                                          &isNoValue, &rNoValue, 0);
  ASSERT_TRUE(pBack);
  EXPECT_TRUE(isNoValue);
  EXPECT_EQ(rNoValue, -7.0f);
  for (int64_t y = 0; y < 30; ++y)
    for (int64_t x = 0; x < 50; ++x) {
      if ((x + y) % 9 == 0)
        ASSERT_EQ(At<uint8_t>(*pBack, x, y), 255) << x << " " << y;
      else
        ASSERT_NEAR(At<uint8_t>(*pBack, x, y), At<uint8_t>(*pBlock, x, y), 2) << x << " " << y;
    }
}

TEST(OzmWaveletBlock, BypassModesAndRefusals)
{
  const float arRange[2] = {0.0f, 1.0f};
  auto pBlock = OzmDataBlock_c::Create3D(DataBlock::FORMAT_R32, 1, 8, 8, 8, DataBlock::MEMORY_CPU);
  Fill<float>(*pBlock, [](int64_t x, int64_t, int64_t, int64_t, int) { return x * 0.1; });
  for (int32_t eMode : {1, 3}) {
    const std::vector<uint8_t> v = Compress(pBlock.get(), 1.0f, arRange, false, 0.0f, eMode);
    ASSERT_EQ(v.size(), 32u);
    uint32_t u;
    memcpy(&u, v.data() + 4, 4);
    EXPECT_EQ(u, 32u);
  }
  const std::vector<uint8_t> v = Compress(pBlock.get(), 1.0f, arRange);
  for (int32_t eMode : {2, 3}) {
    bool isNoValue = true;
    auto pBack = OzmWavelet_DecompressBlock(v.data(), (int64_t)v.size(), DataBlock::FORMAT_U16, arRange,
                                            &isNoValue, nullptr, eMode);
    ASSERT_TRUE(pBack);
    EXPECT_EQ(pBack->GetFormat(), DataBlock::FORMAT_U16);
    EXPECT_EQ(pBack->GetSize64(2), 8);
    EXPECT_FALSE(isNoValue);
  }
  // Blocks the codec cannot take: several components, 1-bit, four dimensions, a size above 512.
  std::vector<std::unique_ptr<OzmDataBlock_c>> vRefused;
  vRefused.push_back(OzmDataBlock_c::Create2D(DataBlock::FORMAT_R32, 2, 8, 8, DataBlock::MEMORY_CPU));
  vRefused.push_back(OzmDataBlock_c::Create2D(DataBlock::FORMAT_1BIT, 1, 8, 8, DataBlock::MEMORY_CPU));
  vRefused.push_back(OzmDataBlock_c::Create4D(DataBlock::FORMAT_R32, 1, 8, 8, 8, 2));
  vRefused.push_back(OzmDataBlock_c::Create1D(DataBlock::FORMAT_R32, 1, 513, DataBlock::MEMORY_CPU));
  for (auto &p : vRefused) {
    std::vector<uint8_t> w(1 << 16);
    EXPECT_EQ(OzmWavelet_CompressBlock(w.data(), (int64_t)w.size(), p.get(), 1.0f, arRange, false, 0.0f, 0),
              -1);
  }
  // Output capacity is checked.
  std::vector<uint8_t> w(v.size() - 1);
  EXPECT_EQ(
      OzmWavelet_CompressBlock(w.data(), (int64_t)w.size(), pBlock.get(), 1.0f, arRange, false, 0.0f, 0), -1);
  // A refused header gives null.
  std::vector<uint8_t> vBad = v;
  vBad[0] = 0x9E; // 670
  EXPECT_FALSE(OzmWavelet_DecompressBlock(vBad.data(), (int64_t)vBad.size(), DataBlock::FORMAT_R32, arRange,
                                          nullptr, nullptr, 0));
  OzmWavelet_SetGPUWaveletDisabled(3, true);
  EXPECT_TRUE(OzmWavelet_IsGPUWaveletDisabled(3));
  OzmWavelet_SetGPUWaveletDisabled(3, false);
}
