#include "3_Collections/OzmString.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "2_Misc/OzmRandom.h"
#include "common/OzmTestSupport.h"

namespace {

std::string Text(const OzmString_c &rString)
{
  return std::string(rString.GetNonNullBuffer(), (size_t)rString.GetSize());
}

std::string Formatted(const std::function<void(OzmString_c &)> &fnFormat)
{
  OzmString_c oString;
  fnFormat(oString);
  return Text(oString);
}

struct RealCase
{
  double dValue;
  int nDecimals;
  const char *szExpected;
};

// Text of stored files and shader literals: 17 significant digits, then zeros; halves rounded away from
// zero on those digits; exponents with three digits.
const RealCase g_lRealCases[] = {
    {2.5, 1, "2.5"},
    {2.5, 12, "2.5"},
    {0.1, 100, "0.10000000000000001"},
    {1.0 / 3.0, 100, "0.33333333333333331"},
    {1e-9, 100, "1.0000000000000001e-009"},
    {1.5e-7, -1, "1.4999999999999999e-007"},
    {1e-5, 100, "1.0000000000000001e-005"},
    {0.0001, 100, "0.0001"},
    {1e20, 100, "100000000000000000000"},
    {1e100, 100, "1e+100"},
    {1e300, 100, "1.0000000000000001e+300"},
    {1.7976931348623157e308, 100, "1.7976931348623157e+308"},
    {-0.0, 100, "-0"},
    {0.0, 100, "0"},
    {-2.25, 100, "-2.25"},
    {1023.9990234375, 100, "1023.9990234375"},
    {0.5, 0, "1"},
    {2.5, 0, "3"},
    {-2.5, 0, "-3"},
    {0.125, 2, "0.13"},
    {9.995, 2, "9.99"},
    {9.995, 0, "10"},
    {0.1, 20 /* "%.100g" */, "0.10000000000000001"},
    {0.1, 9, "0.100000000"},
    {1e-9, 9, "0.000000001"},
    {1.0, 3, "1.000"},
    {-0.004, 2, "-0.00"},
    {99.96, 1, "100.0"},
    {123456.0, 0, "123456"},
};

std::string Real(double dValue, int nDecimals)
{
  return Formatted([&](OzmString_c &s) { s.Add(dValue, nDecimals); });
}

// Activates a locale whose decimal point is a comma: an installed one, or a minimal one generated into the
// test's folder. Returns false when neither is possible.
bool SetDecimalCommaLocale()
{
  for (const char *szName : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
    if (setlocale(LC_ALL, szName)) return true;
  std::string sFolder = OzmTest::MakeTempFolder("locale");
  {
    std::ofstream oDefinition(sFolder + "/comma.def");
    oDefinition << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n";
  }
  std::string sCommand =
      "localedef -c -i '" + sFolder + "/comma.def' -f ANSI_X3.4-1968 '" + sFolder + "/comma' >/dev/null 2>&1";
  if (system(sCommand.c_str()) == -1) return false; // localedef warns about the missing categories
  if (!std::filesystem::exists(sFolder + "/comma/LC_NUMERIC")) return false;
  setenv("LOCPATH", sFolder.c_str(), 1);
  return setlocale(LC_ALL, "comma") != nullptr;
}

} // namespace

TEST(OzmStringNumber, RealNumbersMatchTheStoredTextForm)
{
  for (const RealCase &c : g_lRealCases) {
    SCOPED_TRACE(std::to_string(c.dValue) + " with " + std::to_string(c.nDecimals));
    EXPECT_EQ(Real(c.dValue, c.nDecimals), c.szExpected);
  }
  EXPECT_EQ(Formatted([](OzmString_c &s) { s.Add(0.1f, 100); }), "0.10000000149011612") << "float widened";
  EXPECT_EQ(Formatted([](OzmString_c &s) { s.Add(2.5f, 1); }), "2.5");
  EXPECT_EQ(Real(std::numeric_limits<double>::infinity(), 100), "inf");
  EXPECT_EQ(Real(-std::numeric_limits<double>::infinity(), 2), "-inf");
  EXPECT_EQ(Real(std::numeric_limits<double>::quiet_NaN(), 100), "nan");

  std::string sHuge = Real(1e300, 9);
  EXPECT_EQ(sHuge.size(), 311u) << "all of it";
  EXPECT_EQ(sHuge.substr(0, 18), "100000000000000010");
  EXPECT_EQ(sHuge.find_first_not_of('0', 17), 301u);
  EXPECT_EQ(sHuge.substr(301), ".000000000");

  std::string sTiny = Real(5e-324, 100);
  EXPECT_EQ(sTiny, "4.9406564584124654e-324");
}

TEST(OzmStringNumber, IntegersHexAndLetters)
{
  struct Case
  {
    const char *szName;
    std::function<void(OzmString_c &)> fnFormat;
    const char *szExpected;
  };
  const Case lCases[] = {
      {"int", [](OzmString_c &s) { s.Add(-42); }, "-42"},
      {"int min", [](OzmString_c &s) { s.Add(std::numeric_limits<int>::min()); }, "-2147483648"},
      {"unsigned", [](OzmString_c &s) { s.Add(4000000000u); }, "4000000000"},
      {"byte", [](OzmString_c &s) { s.Add((unsigned char)255); }, "255"},
      {"16 bits", [](OzmString_c &s) { s.Add((unsigned short)65535); }, "65535"},
      {"int64 min", [](OzmString_c &s) { s.Add(std::numeric_limits<int64_t>::min()); },
       "-9223372036854775808"},
      {"uint64 zero", [](OzmString_c &s) { s.Add((uint64_t)0); }, "0"},
      {"uint64 max", [](OzmString_c &s) { s.Add(std::numeric_limits<uint64_t>::max()); },
       "18446744073709551615"},
      {"zero padded", [](OzmString_c &s) { s.AddZeroPadded(42, 5); }, "00042"},
      {"zero padded, long enough", [](OzmString_c &s) { s.AddZeroPadded(12345, 3); }, "12345"},
      {"zero padded, negative", [](OzmString_c &s) { s.AddZeroPadded(-5, 4); }, "00-5"},
      {"zero padded, wide", [](OzmString_c &s) { s.AddZeroPadded(7, 20); }, "00000000000000000007"},
      {"hex", [](OzmString_c &s) { s.AddHex(0xABC, 4); }, "0abc"},
      {"hex, low digits only", [](OzmString_c &s) { s.AddHex(0x1234, 2); }, "34"},
      {"hex, beyond 64 bits", [](OzmString_c &s) { s.AddHex(1, 18); }, "000000000000000001"},
      {"hex, far beyond", [](OzmString_c &s) { s.AddHex(0xF, 40); },
       "000000000000000000000000000000000000000f"},
      {"hex, none", [](OzmString_c &s) { s.AddHex(1, 0); }, ""},
      {"hex32", [](OzmString_c &s) { s.AddHex32(-1); }, "ffffffff"},
      {"hex8", [](OzmString_c &s) { s.AddHex8(0x0F); }, "0f"},
      {"pointer", [](OzmString_c &s) { s.AddPointer((const void *)0x12FF7C); }, "000000000012ff7c"},
      {"letters 0", [](OzmString_c &s) { s.AddLetters(0); }, "A"},
      {"letters 25", [](OzmString_c &s) { s.AddLetters(25); }, "Z"},
      {"letters 26", [](OzmString_c &s) { s.AddLetters(26); }, "BA"},
      {"letters 27", [](OzmString_c &s) { s.AddLetters(27); }, "BB"},
      {"letters 676", [](OzmString_c &s) { s.AddLetters(676); }, "BAA"},
      {"letters 702", [](OzmString_c &s) { s.AddLetters(702); }, "BBA"},
      {"letters negative", [](OzmString_c &s) { s.AddLetters(-1); }, ""},
      {"int list",
       [](OzmString_c &s) {
         const int anValues[] = {1, -2, 3};
         s.SetIntList(anValues, 3);
       },
       "1,-2,3"},
      {"int64 list",
       [](OzmString_c &s) {
         const int64_t anValues[] = {-5000000000, 7};
         s.SetInt64List(anValues, 2);
       },
       "-5000000000,7"},
      {"SetInt replaces",
       [](OzmString_c &s) {
         s.Assign("old");
         s.SetInt(12);
       },
       "12"},
      {"SetInt64", [](OzmString_c &s) { s.SetInt64(-9000000000); }, "-9000000000"},
      {"SetFloat", [](OzmString_c &s) { s.SetFloat(0.1f); }, "0.10000000149011612"},
      {"appended to text",
       [](OzmString_c &s) {
         s.Assign("n=");
         s.Add(5);
       },
       "n=5"},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(Formatted(c.fnFormat), c.szExpected);
  }
}

TEST(OzmStringNumber, FloatingLiteralsAndDigitLimits)
{
  struct LiteralCase
  {
    double dValue;
    int nDigits;
    const char *szDouble;
    const char *szFloat;
  };
  const LiteralCase lLiterals[] = {
      {2.0, 6, "2.0", "2.0f"},
      {1e-9, 6, "0.0", "0.0f"}, // "0" alone would be no floating literal in shader source
      {3.14159, 3, "3.14", "3.14f"},
      {1234.5, 3, "1234.0", "1234.0f"},
      {-0.5, 6, "-0.5", "-0.5f"},
      {1e25, 6, "10000000000000001000000000.0", "9999999562023526200000000.0f"},
  };
  for (const LiteralCase &c : lLiterals) {
    SCOPED_TRACE(c.szDouble);
    EXPECT_EQ(Formatted([&](OzmString_c &s) { s.AddFloatingLiteral(c.dValue, c.nDigits); }), c.szDouble);
    EXPECT_EQ(Formatted([&](OzmString_c &s) { s.AddFloatingLiteral((float)c.dValue, c.nDigits); }),
              c.szFloat);
  }

  struct EditCase
  {
    const char *szText;
    std::function<void(OzmString_c &)> fnEdit;
    const char *szExpected;
  };
  const EditCase lEdits[] = {
      {"3.14159", [](OzmString_c &s) { s.LimitSignificantDigits(3); }, "3.14"},
      {"1234.56", [](OzmString_c &s) { s.LimitSignificantDigits(3); }, "1234"},
      {"0.001234", [](OzmString_c &s) { s.LimitSignificantDigits(3); }, "0.00"},
      {"1.5e-7", [](OzmString_c &s) { s.LimitSignificantDigits(3); }, "0"},
      {"1.5E-7", [](OzmString_c &s) { s.LimitSignificantDigits(3); }, "0"},
      {"1.23456e+10", [](OzmString_c &s) { s.LimitSignificantDigits(3); }, "1.23456e+10"},
      {"123456", [](OzmString_c &s) { s.LimitSignificantDigits(3); }, "123456"},
      {"-12.345", [](OzmString_c &s) { s.LimitSignificantDigits(3); }, "-12.3"},
      {"", [](OzmString_c &s) { s.LimitSignificantDigits(3); }, ""},
      {"1.500", [](OzmString_c &s) { s.RemoveUnnecessaryZeroes(); }, "1.5"},
      {"1.000", [](OzmString_c &s) { s.RemoveUnnecessaryZeroes(); }, "1.0"},
      {"2.50e10", [](OzmString_c &s) { s.RemoveUnnecessaryZeroes(); }, "2.5e10"},
      {"100", [](OzmString_c &s) { s.RemoveUnnecessaryZeroes(); }, "100"},
      {"1.", [](OzmString_c &s) { s.RemoveUnnecessaryZeroes(); }, "1."},
      {"0.1020 m", [](OzmString_c &s) { s.RemoveUnnecessaryZeroes(); }, "0.102m"}, // the blank is in the run
      {"2.675", [](OzmString_c &s) { s.RoundToTwoDecimals(); }, "2.67"},
      {"0.125", [](OzmString_c &s) { s.RoundToTwoDecimals(); }, "0.13"},
      {"-1.005", [](OzmString_c &s) { s.RoundToTwoDecimals(); }, "-1.00"},
      {"", [](OzmString_c &s) { s.RoundToTwoDecimals(); }, ""},
  };
  for (const EditCase &c : lEdits) {
    SCOPED_TRACE(c.szText);
    OzmString_c oString(c.szText);
    c.fnEdit(oString);
    EXPECT_EQ(Text(oString), c.szExpected);
  }
}

TEST(OzmStringNumber, SizesCountsDurationsDatesAndAddresses)
{
  struct Case
  {
    std::function<void(OzmString_c &)> fnFormat;
    const char *szExpected;
  };
  const Case lCases[] = {
      {[](OzmString_c &s) { s.SetByteSize(0); }, "0 bytes"},
      {[](OzmString_c &s) { s.SetByteSize(1); }, "1 byte"},
      {[](OzmString_c &s) { s.SetByteSize(1023); }, "1023 bytes"},
      {[](OzmString_c &s) { s.SetByteSize(1024); }, "1 KB"},
      {[](OzmString_c &s) { s.SetByteSize(1536); }, "1.5 KB"},
      {[](OzmString_c &s) { s.SetByteSize(1048575); }, "1023 KB"},
      {[](OzmString_c &s) { s.SetByteSize(1048576); }, "1 MB"},
      {[](OzmString_c &s) { s.SetByteSize((int64_t)1 << 30); }, "1 GB"},
      {[](OzmString_c &s) { s.SetByteSize(5000000000); }, "4.65 GB"},
      {[](OzmString_c &s) { s.SetVoxelCount(1); }, "1 voxel"},
      {[](OzmString_c &s) { s.SetVoxelCount(999); }, "999 voxels"},
      {[](OzmString_c &s) { s.SetVoxelCount(1000); }, "1 KV"},
      {[](OzmString_c &s) { s.SetVoxelCount(1234567); }, "1.234 MV"},
      {[](OzmString_c &s) { s.SetVoxelCount(999999999999); }, "999.9 GV"},
      {[](OzmString_c &s) { s.SetVoxelCount(1000000000000); }, "1 TV"},
      {[](OzmString_c &s) { s.SetDuration(86400000 + 3600000 + 60000 + 1000 + 1, 0, false, false, false); },
       "1d, 1:01:01"},
      {[](OzmString_c &s) { s.SetDuration(5000, 0, false, false, true); }, "5 seconds"},
      {[](OzmString_c &s) { s.SetDuration(1000, 0, false, false, true); }, "1 second"},
      {[](OzmString_c &s) { s.SetDuration(1000, 0, false, false, false); }, "1"},
      {[](OzmString_c &s) { s.SetDuration(61234, 2, false, false, true); }, "1:01.23"},
      {[](OzmString_c &s) { s.SetDuration(5678, 5, false, false, true); }, "5.67800"},
      {[](OzmString_c &s) { s.SetDuration(5000, 0, true, false, true); }, "0:00:05"},
      {[](OzmString_c &s) { s.SetDuration(5000, 0, false, true, true); }, "0:05"},
      {[](OzmString_c &s) { s.SetDuration(3600000 * 25, 0, false, false, false); }, "1d, 1:00:00"},
      {[](OzmString_c &s) { s.SetDate(0, 4, 2015, false); }, "01/05/15"},
      {[](OzmString_c &s) { s.SetDate(11, 30, 2015, true); }, "12/31/2015"},
      {[](OzmString_c &s) { s.SetDate(0, 0, 2005, false); }, "01/01/05"},
      {[](OzmString_c &s) { s.SetDate(8, 9, 999, true); }, "09/10/1999"},
      {[](OzmString_c &s) { s.SetIPv4(0x0A000001); }, "10.0.0.1"},
      {[](OzmString_c &s) { s.SetIPv4(0xC0A801FF); }, "192.168.1.255"},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szExpected);
    EXPECT_EQ(Formatted(c.fnFormat), c.szExpected);
  }

  OzmString_c oTime("old");
  oTime.AssignFormattedTime(1000000000, "%Y-%m"); // 2001-09-09 in every time zone
  EXPECT_EQ(Text(oTime), "2001-09");
  oTime.AssignFormattedTime(1000000000, std::string(70, 'x').c_str());
  EXPECT_TRUE(oTime.IsEmpty()) << "more than 63 characters";
  oTime.AssignFormattedTime(1000000000, nullptr);
  EXPECT_TRUE(oTime.IsEmpty());
}

TEST(OzmStringNumber, GeneratedIdentifiersAndWords)
{
  OzmString_c oA, oB, oC;
  oA.AssignGUID(12345);
  oB.AssignGUID(12345);
  oC.AssignGUID(12346);
  EXPECT_EQ(Text(oA), Text(oB));
  EXPECT_NE(Text(oA), Text(oC));
  const std::string sGUID = Text(oA);
  ASSERT_EQ(sGUID.size(), 38u);
  for (size_t i = 0; i < sGUID.size(); ++i) {
    if (i == 0)
      EXPECT_EQ(sGUID[i], '{');
    else if (i == 37)
      EXPECT_EQ(sGUID[i], '}');
    else if (i == 9 || i == 14 || i == 19 || i == 24)
      EXPECT_EQ(sGUID[i], '-');
    else
      EXPECT_TRUE(strchr("0123456789ABCDEF", sGUID[i]) != nullptr) << sGUID;
  }
  // The first digit comes from the seed's lowest four bits.
  oA.AssignGUID(0xB);
  EXPECT_EQ(Text(oA)[1], 'B');

  const std::string sVowels = "aeiouy";
  OzmRandom_Seed(7);
  for (int i = 0; i < 50; ++i) {
    OzmString_c oWord;
    oWord.AssignRandomWord(4, 9);
    const std::string sWord = Text(oWord);
    ASSERT_GE(sWord.size(), 4u);
    ASSERT_LE(sWord.size(), 8u);
    EXPECT_TRUE(isupper((unsigned char)sWord[0])) << sWord;
    for (size_t j = 1; j < sWord.size(); ++j) {
      bool isVowel = sVowels.find((char)tolower((unsigned char)sWord[j])) != std::string::npos;
      bool isPreviousVowel = sVowels.find((char)tolower((unsigned char)sWord[j - 1])) != std::string::npos;
      EXPECT_NE(isVowel, isPreviousVowel) << sWord;
    }
  }
  OzmString_c oFixed;
  oFixed.AssignRandomWord(3, 3);
  EXPECT_EQ(oFixed.GetSize(), 3);
}

TEST(OzmStringNumber, ParsingScalars)
{
  EXPECT_EQ(OzmString_c("-42x").ToInt64(), -42);
  EXPECT_EQ(OzmString_c(" 5").ToInt64(), 0) << "no blanks";
  EXPECT_EQ(OzmString_c("+5").ToInt64(), 0) << "no plus";
  EXPECT_EQ(OzmString_c().ToInt64(), 0);
  EXPECT_EQ(OzmString_c("  -12abc").ToInt(), -12);
  EXPECT_EQ(OzmString_c("+7").ToInt(), 7);
  EXPECT_EQ(OzmString_c("99999999999999999999").ToInt(), std::numeric_limits<int>::max());
  EXPECT_EQ(OzmString_c("-99999999999").ToInt(), std::numeric_limits<int>::min());
  EXPECT_EQ(OzmString_c("x1").ToInt(), 0);

  EXPECT_DOUBLE_EQ(OzmString_c(" 1.5e3xyz").ToDouble(), 1500.0);
  EXPECT_DOUBLE_EQ(OzmString_c("-0.25").ToDouble(), -0.25);
  EXPECT_DOUBLE_EQ(OzmString_c("1,5").ToDouble(), 1.0);
  EXPECT_EQ(OzmString_c().ToDouble(), 0.0);
  EXPECT_EQ(OzmString_c("0.1").ToFloat(), 0.1f);
  EXPECT_FLOAT_EQ(OzmString_c("a-1b2.5").ToFloatLoose(), -12.5f);
  EXPECT_FLOAT_EQ(OzmString_c("--3.25").ToFloatLoose(), 3.25f);

  OzmString_c oDate("20150105");
  EXPECT_EQ(oDate.ParseDecimalAt(0, 4), 2015u);
  EXPECT_EQ(oDate.ParseDecimalAt(4, 2), 1u);
  EXPECT_EQ(oDate.ParseDecimalAt(6, 0), 5u);
  EXPECT_EQ(oDate.ParseDecimalAt(8, 2), 0u);
  EXPECT_EQ(oDate.ParseDecimalAt(-1, 2), 0u);

  struct IPCase
  {
    const char *szText;
    uint32_t uExpected;
  };
  const IPCase lAddresses[] = {
      {"10.0.0.1", 0x0A000001},
      {"192.168.1.300", 0},
      {" 1. 2. 3. 4", 0x01020304},
      {"10.0.0", 0},
      {"255.255.255.255x", 0xFFFFFFFF},
      {"1.2.3.-4", 0},
      {"", 0},
      {"1..2.3", 0},
      {"99999999999999.1.1.1", 0},
  };
  for (const IPCase &c : lAddresses)
    EXPECT_EQ(OzmString_c(c.szText).ToIPv4(), c.uExpected) << c.szText;

  OzmString_c oHex("Ff9g");
  EXPECT_EQ(oHex.HexDigitAt(0), 15);
  EXPECT_EQ(oHex.HexDigitAt(1), 15);
  EXPECT_EQ(oHex.HexDigitAt(2), 9);
  EXPECT_EQ(oHex.HexDigitAt(3), 0);
  EXPECT_EQ(oHex.HexDigitAt(4), 0);
  EXPECT_EQ(oHex.HexDigitAt(-1), 0);

  EXPECT_TRUE(OzmString_c("12.5").IsNumeric());
  EXPECT_FALSE(OzmString_c("-1").IsNumeric());
  EXPECT_FALSE(OzmString_c().IsNumeric());
  EXPECT_EQ(OzmString_c("a,b,,c").CountCharacter(','), 3);
  EXPECT_EQ(OzmString_c().CountCharacter(','), 0);
}

TEST(OzmStringNumber, ParsingLists)
{
  unsigned int auValues[8] = {};
  EXPECT_EQ(OzmString_c("1,2,,3").ParseUIntList(auValues, 8), 4);
  EXPECT_EQ(std::vector<unsigned int>(auValues, auValues + 4), (std::vector<unsigned int>{1, 2, 0, 3}));
  EXPECT_EQ(OzmString_c("4,-5 x,6").ParseUIntList(auValues, 2), 2) << "at most max values";
  EXPECT_EQ(auValues[0], 4u);
  EXPECT_EQ(auValues[1], 5u) << "a '-' has no effect";
  EXPECT_EQ(OzmString_c().ParseUIntList(auValues, 8), 0);

  uint64_t auBig[2] = {};
  EXPECT_EQ(OzmString_c("18446744073709551615,1").ParseUInt64List(auBig, 2), 2);
  EXPECT_EQ(auBig[0], std::numeric_limits<uint64_t>::max());

  int64_t anValues[8];
  for (int64_t &n : anValues)
    n = 99;
  EXPECT_EQ(OzmString_c("-1 2  3 ").ParseInt64List(anValues, 8), 4) << "a last empty part does not count";
  EXPECT_EQ(std::vector<int64_t>(anValues, anValues + 5), (std::vector<int64_t>{-1, 2, 0, 3, 99}));
  EXPECT_EQ(OzmString_c("1 2 3").ParseInt64List(anValues, 2), 2);
  EXPECT_EQ(anValues[1], 2) << "the last part keeps the rest";

  double adValues[4];
  EXPECT_EQ(OzmString_c("1.5 -2e3 x").ParseDoubleList(adValues, 4), 3);
  EXPECT_DOUBLE_EQ(adValues[0], 1.5);
  EXPECT_DOUBLE_EQ(adValues[1], -2000.0);
  EXPECT_DOUBLE_EQ(adValues[2], 0.0);
  float afValues[4];
  EXPECT_EQ(OzmString_c(("0.25 " + std::string(300, '0') + "1.5").c_str()).ParseFloatList(afValues, 4), 2);
  EXPECT_FLOAT_EQ(afValues[0], 0.25f);
  EXPECT_FLOAT_EQ(afValues[1], 1.5f) << "a long part is read whole";
  EXPECT_EQ(OzmString_c().ParseFloatList(afValues, 4), 0);
}

// Qt switches LC_NUMERIC to the user's locale; number texts must not follow it.
TEST(OzmStringNumber, DecimalCommaLocaleChangesNothing)
{
  if (!SetDecimalCommaLocale()) GTEST_SKIP() << "no locale with a decimal comma could be installed";
  char acProbe[16];
  snprintf(acProbe, sizeof(acProbe), "%.1f", 1.5);
  if (strcmp(acProbe, "1,5") != 0) {
    setlocale(LC_ALL, "C");
    GTEST_SKIP() << "the locale did not change the decimal point";
  }
  for (const RealCase &c : g_lRealCases)
    EXPECT_EQ(Real(c.dValue, c.nDecimals), c.szExpected) << c.dValue;
  EXPECT_EQ(Formatted([](OzmString_c &s) { s.SetByteSize(1536); }), "1.5 KB");
  EXPECT_EQ(Formatted([](OzmString_c &s) { s.AddFloatingLiteral(3.14159f, 3); }), "3.14f");
  EXPECT_DOUBLE_EQ(OzmString_c("1.5").ToDouble(), 1.5);
  EXPECT_DOUBLE_EQ(OzmString_c("1,5").ToDouble(), 1.0);
  EXPECT_EQ(OzmString_c("2.5").ToFloat(), 2.5f);
  double adValues[2];
  EXPECT_EQ(OzmString_c("0.5 2.25").ParseDoubleList(adValues, 2), 2);
  EXPECT_DOUBLE_EQ(adValues[0], 0.5);
  EXPECT_DOUBLE_EQ(adValues[1], 2.25);
  OzmString_c oRounded("2.675");
  oRounded.RoundToTwoDecimals();
  EXPECT_EQ(Text(oRounded), "2.67");
  setlocale(LC_ALL, "C");
}
