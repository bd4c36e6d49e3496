#include "0_BasicTypes/OzmDataBlock/OzmVoxelConvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "0_BasicTypes/OzmDataBlock/OzmSampleCast.h"

using Ozm::KavraLib::DataBlock;

namespace {

constexpr float c_rNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float c_rInf = std::numeric_limits<float>::infinity();

// ---------------------------------------------------------------------------------------------------------------
// A scalar reference written from the rules, in long double where the engine relies on the processor's
// conversions: truncation keeps the low bits of the integer part; NaN, infinities and values whose integer
// part does not fit 64 bits give the "integer indefinite" (low 32 bits 0), NaN always 0.

uint64_t RefLowBits(long double v, int nBits)
{
  if (v != v) return 0;
  const long double t = std::trunc(v);
  if (!(t > -9223372036854775808.0L && t < 9223372036854775808.0L)) return 0; // indefinite: low 32 bits are 0
  const long double m = std::ldexp(1.0L, nBits);
  long double r = std::fmod(t, m);
  if (r < 0) r += m;
  return (uint64_t)r;
}

uint64_t RefU64(long double v)
{
  if (v != v) return 0;
  const long double t = std::trunc(v);
  if (t >= 0 && t < 18446744073709551616.0L) return (uint64_t)t;
  if (t < 0 && t > -9223372036854775808.0L) return (uint64_t)(18446744073709551616.0L + t);
  return 0x8000000000000000ull;
}

template <typename D> D RefStoreInteger(long double v)
{
  if constexpr (sizeof(D) == 8)
    return (D)RefU64(v);
  else
    return (D)RefLowBits(v, 8 * (int)sizeof(D));
}

struct Converter_s
{
  const char *szName;
  OzmVoxelConverter_e eConverter;
  DataBlock::Format eDestination;
  int nArithmetic; // 0 float, 1 double, 2 integer
  bool isClamping;
};

const Converter_s c_aConverters[] = {
    {"ToU8", eVoxelConvertToU8, DataBlock::FORMAT_U8, 0, true},
    {"ToU8FromU16", eVoxelConvertToU8FromU16, DataBlock::FORMAT_U8, 0, false},
    {"ToU16", eVoxelConvertToU16, DataBlock::FORMAT_U16, 0, true},
    {"ToU16FromU8", eVoxelConvertToU16FromU8, DataBlock::FORMAT_U16, 0, false},
    {"ToR32", eVoxelConvertToR32, DataBlock::FORMAT_R32, 0, false},
    {"ToU32", eVoxelConvertToU32, DataBlock::FORMAT_U32, 1, false},
    {"ToU32FromInteger", eVoxelConvertToU32FromInteger, DataBlock::FORMAT_U32, 2, false},
    {"ToDouble", eVoxelConvertToDouble, DataBlock::FORMAT_R64, 1, false},
    {"ToU64", eVoxelConvertToU64, DataBlock::FORMAT_U64, 1, false},
    {"ToU64FromInteger", eVoxelConvertToU64FromInteger, DataBlock::FORMAT_U64, 2, false},
};

// Samples of every source type, as long double, with the awkward cases: NoValue, NaN, infinities, halves,
// values beyond every integer range.
std::vector<long double> Samples(DataBlock::Format eSource)
{
  switch (eSource) {
  case DataBlock::FORMAT_U8:
    return {0, 1, 2, 127, 128, 200, 254, 255};
  case DataBlock::FORMAT_U16:
    return {0, 1, 300, 32767, 32768, 65534, 65535, 7};
  case DataBlock::FORMAT_U32:
    return {0, 1, 7, 123456, 2147483648.0L, 4294967295.0L, 4000000000.0L};
  case DataBlock::FORMAT_U64:
    return {0, 7, 4294967301.0L, 9223372036854775808.0L, 18446744073709551615.0L, 1234567890123.0L};
  default: // R32, R64
    return {0.0L,    -0.0L,    1.5L,     -2.5L,        2.7L,   100.5L,  -100.0L, 7.0L,
            254.49L, 1e10L,    -1e10L,   3e38L,        c_rInf, -c_rInf, c_rNaN,  9223372036854775808.0L,
            2e19L,   -9.3e18L, 65535.5L, 4294967296.5L};
  }
}

template <typename T> std::vector<T> Typed(const std::vector<long double> &l, size_t nCount)
{
  std::vector<T> v(nCount);
  for (size_t i = 0; i < nCount; ++i) {
    const long double x = l[i % l.size()];
    if constexpr (std::is_floating_point_v<T>)
      v[i] = (T)x;
    else
      v[i] = (T)(uint64_t)x;
  }
  return v;
}

template <typename S> float AsFloat(S s)
{
  return (float)s;
}

// One converter on one sample by the rules.
template <typename D, typename S>
D Reference(const Converter_s &c, S s, float rOffset, float rScale, bool isNoValue, float rDestinationNoValue,
            float rSourceNoValue, float rTop)
{
  // The integer converters test the sample after its truncation to the destination width.
  float rTested = AsFloat(s);
  if (c.nArithmetic == 2) {
    if constexpr (std::is_floating_point_v<S>)
      rTested = (float)RefStoreInteger<D>((long double)s);
    else
      rTested = (float)(D)s;
  }
  if (isNoValue && rTested == rSourceNoValue) {
    if constexpr (std::is_floating_point_v<D>)
      return (D)rDestinationNoValue;
    else
      return RefStoreInteger<D>(rDestinationNoValue);
  }
  if (c.nArithmetic == 2) {
    D dScale = RefStoreInteger<D>(rScale), dOffset = RefStoreInteger<D>(rOffset), dSample;
    if constexpr (std::is_floating_point_v<S>)
      dSample = RefStoreInteger<D>((long double)s);
    else
      dSample = (D)s;
    return (D)(dSample * dScale + dOffset);
  }
  long double v;
  if (c.nArithmetic == 0) {
    const float f = AsFloat(s) * rScale;
    v = f + rOffset;
    v = (float)v;
  } else {
    v = (double)s * (double)rScale + (double)rOffset;
    v = (double)v;
  }
  if (c.isClamping) {
    if (v < 0)
      v = 0;
    else if (v > rTop)
      v = rTop;
  }
  if constexpr (std::is_floating_point_v<D>)
    return (D)v;
  else
    return RefStoreInteger<D>(v);
}

template <typename D> bool SameValue(D a, D b)
{
  if constexpr (std::is_floating_point_v<D>)
    if (a != a && b != b) return true;
  return memcmp(&a, &b, sizeof(D)) == 0;
}

void RunConverter(const Converter_s &c, DataBlock::Format eSource, const void *pSource, void *pDestination,
                  float rOffset, float rScale, bool isNoValue, float rDestinationNoValue,
                  float rSourceNoValue, float rTop, int64_t n)
{
  switch (c.eConverter) {
#define OZM_CASE(e, f, T)                                                                                    \
  case e:                                                                                                    \
    f((T *)pDestination, pSource, eSource, rOffset, rScale, isNoValue, rDestinationNoValue, rSourceNoValue,  \
      rTop, n);                                                                                              \
    break;
    OZM_CASE(eVoxelConvertToU8, OzmVoxelConvert_ToU8, uint8_t)
    OZM_CASE(eVoxelConvertToU8FromU16, OzmVoxelConvert_ToU8FromU16, uint8_t)
    OZM_CASE(eVoxelConvertToU16, OzmVoxelConvert_ToU16, uint16_t)
    OZM_CASE(eVoxelConvertToU16FromU8, OzmVoxelConvert_ToU16FromU8, uint16_t)
    OZM_CASE(eVoxelConvertToR32, OzmVoxelConvert_ToR32, float)
    OZM_CASE(eVoxelConvertToU32, OzmVoxelConvert_ToU32, uint32_t)
    OZM_CASE(eVoxelConvertToU32FromInteger, OzmVoxelConvert_ToU32FromInteger, uint32_t)
    OZM_CASE(eVoxelConvertToDouble, OzmVoxelConvert_ToDouble, double)
    OZM_CASE(eVoxelConvertToU64, OzmVoxelConvert_ToU64, uint64_t)
    OZM_CASE(eVoxelConvertToU64FromInteger, OzmVoxelConvert_ToU64FromInteger, uint64_t)
#undef OZM_CASE
  default:
    break;
  }
}

template <typename D, typename S>
void CheckOne(const Converter_s &c, DataBlock::Format eSource, bool isNoValue)
{
  // Parameters with fractions, so that the integer arithmetic's truncation and wrap show.
  const float rScale = c.nArithmetic == 2 ? 3.9f : c.isClamping ? 0.75f : 1.25f;
  const float rOffset = c.nArithmetic == 2 ? -2.5f : 3.25f;
  const float rTop = c.eDestination == DataBlock::FORMAT_U8 ? 254.0f : 65534.0f;
  const float rDestinationNoValue = std::is_floating_point_v<D> ? -9999.5f : -7.9f;
  const float rSourceNoValue = 7.0f;
  const float rEffectiveSourceNoValue = eSource == DataBlock::FORMAT_U8    ? 255.0f
                                        : eSource == DataBlock::FORMAT_U16 ? 65535.0f
                                                                           : rSourceNoValue;
  const size_t nCount = 61; // vector body and remainder
  const std::vector<S> vSource = Typed<S>(Samples(eSource), nCount);
  std::vector<D> vOut(nCount + 1, (D)42);
  RunConverter(c, eSource, vSource.data(), vOut.data(), rOffset, rScale, isNoValue, rDestinationNoValue,
               rSourceNoValue, rTop, (int64_t)nCount);
  for (size_t i = 0; i < nCount; ++i) {
    const D dExpected = Reference<D, S>(c, vSource[i], rOffset, rScale, isNoValue, rDestinationNoValue,
                                        rEffectiveSourceNoValue, rTop);
    EXPECT_TRUE(SameValue(vOut[i], dExpected))
        << "sample " << i << " = " << (long double)vSource[i] << ": got " << (long double)vOut[i]
        << ", expected " << (long double)dExpected;
  }
  EXPECT_EQ(vOut[nCount], (D)42) << "nothing past the count";
}

template <typename D> void CheckConverter(const Converter_s &c, DataBlock::Format eSource, bool isNoValue)
{
  switch (eSource) {
  case DataBlock::FORMAT_U8:
    return CheckOne<D, uint8_t>(c, eSource, isNoValue);
  case DataBlock::FORMAT_U16:
    return CheckOne<D, uint16_t>(c, eSource, isNoValue);
  case DataBlock::FORMAT_R32:
    return CheckOne<D, float>(c, eSource, isNoValue);
  case DataBlock::FORMAT_U32:
    return CheckOne<D, uint32_t>(c, eSource, isNoValue);
  case DataBlock::FORMAT_R64:
    return CheckOne<D, double>(c, eSource, isNoValue);
  default:
    return CheckOne<D, uint64_t>(c, eSource, isNoValue);
  }
}

} // namespace

// Ten converters x six sources x NoValue off and on against the scalar reference, including NaN, infinities
// and values beyond every integer range (defined results, no undefined conversions).
TEST(OzmVoxelConvert, EveryConverterAndSourceMatchesTheScalarRules)
{
  for (const Converter_s &c : c_aConverters)
    for (int eSource = DataBlock::FORMAT_U8; eSource <= DataBlock::FORMAT_U64; ++eSource)
      for (bool isNoValue : {false, true}) {
        SCOPED_TRACE(std::string(c.szName) + " from format " + std::to_string(eSource) +
                     (isNoValue ? " with NoValue" : ""));
        switch (c.eDestination) {
        case DataBlock::FORMAT_U8:
          CheckConverter<uint8_t>(c, (DataBlock::Format)eSource, isNoValue);
          break;
        case DataBlock::FORMAT_U16:
          CheckConverter<uint16_t>(c, (DataBlock::Format)eSource, isNoValue);
          break;
        case DataBlock::FORMAT_R32:
          CheckConverter<float>(c, (DataBlock::Format)eSource, isNoValue);
          break;
        case DataBlock::FORMAT_U32:
          CheckConverter<uint32_t>(c, (DataBlock::Format)eSource, isNoValue);
          break;
        case DataBlock::FORMAT_R64:
          CheckConverter<double>(c, (DataBlock::Format)eSource, isNoValue);
          break;
        default:
          CheckConverter<uint64_t>(c, (DataBlock::Format)eSource, isNoValue);
          break;
        }
      }
}

TEST(OzmVoxelConvert, UndefinedCastsGetTheProcessorsAnswer)
{
  struct Case
  {
    double v;
    uint8_t u8;
    uint32_t u32;
    uint64_t u64;
  };
  const Case lCases[] = {
      {std::nan(""), 0, 0, 0},
      {INFINITY, 0, 0, 0x8000000000000000ull},
      {-INFINITY, 0, 0, 0x8000000000000000ull},
      {1e300, 0, 0, 0x8000000000000000ull},
      {-2.9, 0xFE, 0xFFFFFFFE, 0xFFFFFFFFFFFFFFFEull},
      {9223372036854775808.0, 0, 0, 0x8000000000000000ull},
      {18446744073709549568.0, 0, 0, 0xFFFFFFFFFFFFF800ull},
      {18446744073709551616.0, 0, 0, 0x8000000000000000ull},
      {4294967297.75, 1, 1, 4294967297ull},
      {-9223372036854775808.0, 0, 0, 0x8000000000000000ull},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(OzmSampleCast_TruncWrap<uint8_t>(c.v), c.u8);
    EXPECT_EQ(OzmSampleCast_TruncWrap<uint32_t>(c.v), c.u32);
    EXPECT_EQ(OzmSampleCast_TruncToU64(c.v), c.u64);
    if ((double)(float)c.v == c.v || c.v != c.v) {
      EXPECT_EQ(OzmSampleCast_TruncWrap<uint8_t>((float)c.v), c.u8) << "float";
    }
  }
}

TEST(OzmVoxelConvert, CodesAndValuesAsTheFormatsDefineThem)
{
  const float aRange[2] = {-100.0f, 100.0f};
  const float aR32[] = {-100.0f, 100.0f, 150.0f, -150.0f, -5.0f, c_rNaN, 0.0f};
  uint8_t aU8[7];
  OzmVoxelConvert_Convert(aU8, aR32, DataBlock::FORMAT_U8, DataBlock::FORMAT_R32, aRange, true, 0.0f, -5.0f,
                          7);
  EXPECT_EQ(std::vector<uint8_t>(aU8, aU8 + 7), (std::vector<uint8_t>{0, 254, 254, 0, 255, 0, 127}))
      << "with NoValue: 254 steps, 255 is NoValue, NaN stores 0";
  OzmVoxelConvert_Convert(aU8, aR32, DataBlock::FORMAT_U8, DataBlock::FORMAT_R32, aRange, false, 0.0f, -5.0f,
                          7);
  EXPECT_EQ(std::vector<uint8_t>(aU8, aU8 + 7), (std::vector<uint8_t>{0, 255, 255, 0, 121, 0, 128}));

  const uint8_t aCodes[] = {255, 254, 0};
  float aOut[3];
  OzmVoxelConvert_Convert(aOut, aCodes, DataBlock::FORMAT_R32, DataBlock::FORMAT_U8, aRange, true, -999.0f,
                          0.0f, 3);
  EXPECT_EQ(std::vector<float>(aOut, aOut + 3), (std::vector<float>{-999.0f, 100.0f, -100.0f}));
  OzmVoxelConvert_Convert(aOut, aCodes, DataBlock::FORMAT_R32, DataBlock::FORMAT_U8, aRange, false, -999.0f,
                          0.0f, 3);
  EXPECT_FLOAT_EQ(aOut[0], 100.0f);

  const uint16_t aU16[] = {65535, 65534, 0};
  OzmVoxelConvert_Convert(aU8, aU16, DataBlock::FORMAT_U8, DataBlock::FORMAT_U16, aRange, false, 0.0f, 0.0f,
                          3);
  EXPECT_EQ(aU8[0], 255);
  OzmVoxelConvert_Convert(aU8, aU16, DataBlock::FORMAT_U8, DataBlock::FORMAT_U16, aRange, true, 0.0f, 0.0f,
                          3);
  EXPECT_EQ(std::vector<uint8_t>(aU8, aU8 + 3), (std::vector<uint8_t>{255, 254, 0}));

  // Equal code formats copy whatever the NoValues; equal value formats with two NoValues convert them.
  const uint8_t aCopy[] = {255, 3};
  uint8_t aCopied[2] = {};
  OzmVoxelConvert_Convert(aCopied, aCopy, DataBlock::FORMAT_U8, DataBlock::FORMAT_U8, aRange, true, 1.0f,
                          2.0f, 2);
  EXPECT_EQ(aCopied[0], 255);
  const float aNoValues[] = {-1.0f, 2.5f, -0.0f};
  OzmVoxelConvert_Convert(aOut, aNoValues, DataBlock::FORMAT_R32, DataBlock::FORMAT_R32, aRange, true, 9.0f,
                          -1.0f, 3);
  EXPECT_EQ(std::vector<float>(aOut, aOut + 3), (std::vector<float>{9.0f, 2.5f, 0.0f}));

  // Integer arithmetic truncates the sample before scaling; a count of 0 writes nothing.
  const float aFraction[] = {2.7f};
  uint32_t uOut = 5;
  OzmVoxelConvert_ToU32FromInteger(&uOut, aFraction, DataBlock::FORMAT_R32, 0.0f, 1.0f, false, 0.0f, 0.0f,
                                   0.0f, 1);
  EXPECT_EQ(uOut, 2u);
  OzmVoxelConvert_Convert(&uOut, aFraction, DataBlock::FORMAT_U32, DataBlock::FORMAT_R32, aRange, false, 0, 0,
                          0);
  EXPECT_EQ(uOut, 2u);
}
