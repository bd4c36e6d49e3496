// The worked values of the sample format conversion, as the cache's conversion, the readout kernels' and
// the resampling kernels' descriptions give them (one converter family serves all three), and the constant
// fills.

#include "0_BasicTypes/OzmDataBlock/OzmVoxelConvert.h"

#include "0_BasicTypes/OzmQBX/OzmVoxelConvertFill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using Ozm::KavraLib::DataBlock;

namespace {

constexpr float c_rNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double c_r2p63 = 9223372036854775808.0;

template <typename T> std::vector<uint8_t> Store(const std::vector<double> &v)
{
  std::vector<uint8_t> b(v.size() * sizeof(T));
  for (size_t i = 0; i < v.size(); ++i) {
    T t;
    if constexpr (std::is_same_v<T, uint64_t>)
      t = v[i] >= c_r2p63 ? (uint64_t)(v[i] - c_r2p63) | 0x8000000000000000ull : (uint64_t)v[i];
    else
      t = (T)v[i];
    memcpy(b.data() + i * sizeof(T), &t, sizeof(T));
  }
  return b;
}

std::vector<uint8_t> StoreAs(int e, const std::vector<double> &v)
{
  switch (e) {
  case DataBlock::FORMAT_U8:
    return Store<uint8_t>(v);
  case DataBlock::FORMAT_U16:
    return Store<uint16_t>(v);
  case DataBlock::FORMAT_R32:
    return Store<float>(v);
  case DataBlock::FORMAT_U32:
    return Store<uint32_t>(v);
  case DataBlock::FORMAT_R64:
    return Store<double>(v);
  default:
    return Store<uint64_t>(v);
  }
}

double LoadAs(int e, const uint8_t *p, size_t i)
{
  switch (e) {
  case DataBlock::FORMAT_U8:
    return p[i];
  case DataBlock::FORMAT_U16: {
    uint16_t u;
    memcpy(&u, p + 2 * i, 2);
    return u;
  }
  case DataBlock::FORMAT_R32: {
    float r;
    memcpy(&r, p + 4 * i, 4);
    return r;
  }
  case DataBlock::FORMAT_U32: {
    uint32_t u;
    memcpy(&u, p + 4 * i, 4);
    return u;
  }
  case DataBlock::FORMAT_R64: {
    double r;
    memcpy(&r, p + 8 * i, 8);
    return r;
  }
  default: {
    uint64_t u;
    memcpy(&u, p + 8 * i, 8);
    return (double)u;
  }
  }
}

} // namespace

TEST(OzmVoxelConvertWorkedValues, ConversionsGiveTheWorkedValues)
{
  struct Case
  {
    const char *szName;
    int eDestination, eSource;
    float rMinimum, rMaximum;
    bool isNoValue;
    float rDestinationNoValue, rSourceNoValue;
    std::vector<double> vIn, vOut;
  };
  const int U8 = DataBlock::FORMAT_U8, U16 = DataBlock::FORMAT_U16, R32 = DataBlock::FORMAT_R32,
            U32 = DataBlock::FORMAT_U32, R64 = DataBlock::FORMAT_R64, U64 = DataBlock::FORMAT_U64;
  const Case lCases[] = {
      {"U16 to U8", U8, U16, 0, 1, false, 0, 0, {65535, 65534, 32768, 257, 128}, {255, 255, 128, 1, 0}},
      {"U16 to U8 with NoValue", U8, U16, 0, 1, true, 0, 0, {65535, 65534, 32768}, {255, 254, 127}},
      {"U8 to U16", U16, U8, 0, 1, false, 0, 0, {200, 1, 254, 255}, {51400, 257, 65278, 65535}},
      {"U8 to U16 with NoValue", U16, U8, 0, 1, true, 0, 0, {1, 254, 255}, {258, 65534, 65535}},
      {"R32 to U8 over 0..1",
       U8,
       R32,
       0,
       1,
       false,
       0,
       0,
       {0.5, 1.0, 1.5, -0.1, -1, c_rNaN},
       {128, 255, 255, 0, 0, 0}},
      {"R32 to U8 over 0..1 with NoValue",
       U8,
       R32,
       0,
       1,
       true,
       0,
       -5,
       {0.5, 1.0, 1.5, -0.1, -5, c_rNaN},
       {127, 254, 254, 0, 255, 0}},
      {"R32 to U16 over -1..1", U16, R32, -1, 1, false, 0, 0, {-1, 0, 1}, {0, 32768, 65535}},
      {"U8 to R32 over 10..20 with NoValue", R32, U8, 10, 20, true, -999, 0, {254, 255, 0}, {20, -999, 10}},
      {"U8 to R32 over 0..10 with NoValue", R32, U8, 0, 10, true, -1, 0, {127, 254, 255}, {5, 10, -1}},
      {"U8 to R32 over 0..10", R32, U8, 0, 10, false, -1, 0, {255, 127}, {10, 4.9803925f}},
      {"U8 to R32 over -1..1 with NoValue", R32, U8, -1, 1, true, 7, 0, {0, 254, 255}, {-1, 1, 7}},
      {"R32 to R32 between NoValues", R32, R32, 0, 1, true, 0, -999.25f, {-999.25f, 3.5, -1}, {0, 3.5, -1}},
      {"R32 NoValue to NaN", R32, R32, 0, 1, true, c_rNaN, -999.25f, {2, -999.25f}, {2, c_rNaN}},
      {"U8 copies whatever the NoValues", U8, U8, 0, 1, true, 1, 2, {255, 3}, {255, 3}},
      {"U64 to U32 keeps the low bits", U32, U64, 0, 1, false, 0, 0, {4294967301.0}, {5}},
      {"U64 with the top bit set", R64, U64, 0, 1, false, 0, 0, {c_r2p63 + 4096}, {c_r2p63 + 4096}},
      {"U64 with the top bit set to R32", R32, U64, 0, 1, false, 0, 0, {c_r2p63}, {c_r2p63}},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    const std::vector<uint8_t> vSource = StoreAs(c.eSource, c.vIn);
    std::vector<uint8_t> vOut(c.vIn.size() * 8 + 8, 0xCD);
    const float arRange[2] = {c.rMinimum, c.rMaximum};
    OzmVoxelConvert_Convert(vOut.data(), vSource.data(), (DataBlock::Format)c.eDestination,
                            (DataBlock::Format)c.eSource, arRange, c.isNoValue, c.rDestinationNoValue,
                            c.rSourceNoValue, (int64_t)c.vIn.size());
    for (size_t i = 0; i < c.vOut.size(); ++i) {
      const double r = LoadAs(c.eDestination, vOut.data(), i);
      if (std::isnan(c.vOut[i]))
        EXPECT_TRUE(std::isnan(r)) << i;
      else
        EXPECT_EQ(r, c.vOut[i]) << i;
    }
  }
  // The integer kernels test the NoValue after truncation: 5.7 with NoValue 5 is a NoValue.
  const float arFive[] = {5.7f, 6.2f};
  uint32_t auOut[2] = {};
  OzmVoxelConvert_ToU32FromInteger(auOut, arFive, DataBlock::FORMAT_R32, 0.0f, 1.0f, true, 77.0f, 5.0f, 0.0f,
                                   2);
  EXPECT_EQ(auOut[0], 77u);
  EXPECT_EQ(auOut[1], 6u);
  // R32 to R32 with equal NoValues copies the bits, NaN payloads included.
  const uint32_t auBits[] = {0x7FC00001u, 0x3F800000u};
  uint32_t auCopy[2] = {};
  const float arRange[2] = {0, 1};
  OzmVoxelConvert_Convert(auCopy, auBits, DataBlock::FORMAT_R32, DataBlock::FORMAT_R32, arRange, true, 3.0f,
                          3.0f, 2);
  EXPECT_EQ(auCopy[1], auBits[1]);
  EXPECT_EQ(auCopy[0], auBits[0]);
  // A count of 0 writes nothing.
  uint8_t uUntouched = 42;
  OzmVoxelConvert_Convert(&uUntouched, arFive, DataBlock::FORMAT_U8, DataBlock::FORMAT_R32, arRange, false, 0,
                          0, 0);
  EXPECT_EQ(uUntouched, 42);
}

TEST(OzmVoxelConvertWorkedValues, ConstantFillsQuantiseLikeTheConverters)
{
  const float arRange[2] = {0.0f, 1.0f};
  uint8_t au8[3];
  uint16_t au16[3];
  struct Case
  {
    const char *szName;
    float rValue;
    bool isNoValue;
    int nU8, nU16;
  };
  // Mend: with NoValue the fills clamped to 255 / 65535, so values above the range became NoValue; they
  // stop one code below, as the converters do.
  for (const Case &c :
       {Case{"mid", 0.5f, false, 128, 32768}, Case{"mid with NoValue", 0.5f, true, 127, 32767},
        Case{"the NoValue", -3.0f, true, 255, 65535}, Case{"top", 1.0f, false, 255, 65535},
        Case{"top with NoValue", 1.0f, true, 254, 65534},
        Case{"half a step above with NoValue", 1.0f + 0.5f / 254, true, 254, 65534},
        Case{"far above with NoValue", 7.0f, true, 254, 65534}, Case{"below", -2.0f, false, 0, 0},
        Case{"NaN", c_rNaN, true, 0, 0}}) {
    SCOPED_TRACE(c.szName);
    OzmVoxelConvert_FillU8(au8, 3, c.rValue, arRange, c.isNoValue, -3.0f);
    OzmVoxelConvert_FillU16(au16, 3, c.rValue, arRange, c.isNoValue, -3.0f);
    EXPECT_EQ(au8[2], c.nU8);
    EXPECT_EQ(au16[2], c.nU16);
    // The conversion kernel gives the same code for a sample of that value.
    uint8_t uKernel = 0;
    OzmVoxelConvert_Convert(&uKernel, &c.rValue, DataBlock::FORMAT_U8, DataBlock::FORMAT_R32, arRange,
                            c.isNoValue, 0.0f, -3.0f, 1);
    EXPECT_EQ(uKernel, c.nU8);
  }
  float ar[2];
  double ad[2];
  uint32_t au32[2];
  uint64_t au64[2];
  OzmVoxelConvert_FillR32(ar, 2, -2.5f, arRange, true, -2.5f);
  OzmVoxelConvert_FillR64(ad, 2, -2.5f, arRange, false, 0);
  OzmVoxelConvert_FillU32(au32, 2, 7.9f, arRange, false, 0);
  OzmVoxelConvert_FillU64(au64, 2, 1.5e19f, arRange, false, 0);
  EXPECT_EQ(ar[1], -2.5f);
  EXPECT_EQ(ad[1], -2.5);
  EXPECT_EQ(au32[1], 7u);
  EXPECT_EQ(au64[1], (uint64_t)1.5e19f) << "top-bit rule";
}
