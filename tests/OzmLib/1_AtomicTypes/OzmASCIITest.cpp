#include "1_AtomicTypes/OzmASCII.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

TEST(OzmASCII, ComparisonsFoldOnlyAsciiLetters)
{
  typedef int32_t (*Compare_t)(const char *, const char *);
  struct Case
  {
    const char *szName;
    Compare_t pfn;
    const char *szA, *szB;
    int32_t nExpected;
  };
  const Case lCases[] = {
      {"equal", OzmASCII_IsEqual, "abc", "abc", 1},
      {"equal is case-sensitive", OzmASCII_IsEqual, "abc", "aBc", 0},
      {"equal needs same length", OzmASCII_IsEqual, "abc", "ab", 0},
      {"no-case folds letters", OzmASCII_IsEqualNoCase, "Slider_AZ", "sLIDER_az", 1},
      {"no-case keeps [ and {", OzmASCII_IsEqualNoCase, "[", "{", 0},
      {"no-case keeps high bytes", OzmASCII_IsEqualNoCase, "\xC5", "\xE5", 0},
      {"no-case needs same length", OzmASCII_IsEqualNoCase, "abc", "ABCD", 0},
      {"starts: empty prefix", OzmASCII_StartsWith, "abc", "", 1},
      {"starts: prefix", OzmASCII_StartsWith, "abc", "ab", 1},
      {"starts: longer prefix", OzmASCII_StartsWith, "ab", "abc", 0},
      {"starts: case matters", OzmASCII_StartsWith, "abc", "AB", 0},
      {"starts no-case", OzmASCII_StartsWithNoCase, "cNDBox", "CND", 1},
      {"starts no-case: text shorter", OzmASCII_StartsWithNoCase, "ab", "ABC", 0},
      {"starts no-case: empty prefix", OzmASCII_StartsWithNoCase, "", "", 1},
      {"ends: suffix", OzmASCII_EndsWith, "project.ovp", ".ovp", 1},
      {"ends: text shorter", OzmASCII_EndsWith, "ab", "abc", 0},
      {"ends: case matters", OzmASCII_EndsWith, "a.OVP", ".ovp", 0},
      {"ends: empty suffix", OzmASCII_EndsWith, "ab", "", 1},
      {"ends no-case", OzmASCII_EndsWithNoCase, "Project.OVP", "project.ovp", 1},
      {"ends no-case: text shorter", OzmASCII_EndsWithNoCase, "vp", "OVP", 0},
      {"ends no-case: differs", OzmASCII_EndsWithNoCase, "a.ovq", ".OVP", 0},
  };
  for (const Case &c : lCases)
    EXPECT_EQ(c.pfn(c.szA, c.szB), c.nExpected) << c.szName;
}

TEST(OzmASCII, CaseConversionTouchesOnlyAsciiLetters)
{
  for (int i = 0; i < 256; ++i) {
    char c = (char)i;
    char cUpper = (i >= 'a' && i <= 'z') ? (char)(i - 32) : c;
    char cLower = (i >= 'A' && i <= 'Z') ? (char)(i + 32) : c;
    EXPECT_EQ(OzmASCII_ToUpperChar(c), cUpper) << i;
    EXPECT_EQ(OzmASCII_ToLowerChar(c), cLower) << i;
  }
  char szText[] = "Blå Mann_9[\xC5]z";
  OzmASCII_ToUpper(szText);
  EXPECT_STREQ(szText, "BLå MANN_9[\xC5]Z");
  OzmASCII_ToLower(szText);
  EXPECT_STREQ(szText, "blå mann_9[\xC5]z");
  OzmASCII_ToUpper(nullptr);
  OzmASCII_ToLower(nullptr);
}

TEST(OzmASCII, ParsesDecimalNumbers)
{
  struct Case
  {
    const char *szText;
    int64_t nExpected;
  };
  const Case lCases[] = {{"0", 0},
                         {"123abc", 123},
                         {"-45", -45},
                         {"", 0},
                         {"x12", 0},
                         {"-", 0},
                         {"--5", 0},
                         {"+5", 0},
                         {"9223372036854775807", INT64_MAX},
                         {"-9223372036854775808", INT64_MIN},
                         {"007", 7}};
  for (const Case &c : lCases)
    EXPECT_EQ(OzmASCII_ParseInt64(c.szText), c.nExpected) << c.szText;
}

TEST(OzmASCII, ParseIntFlipsSignsAndFindsTheNextNumber)
{
  // nNext: offset of *pszNext in the text, or -1 for null.
  struct Case
  {
    const char *szText;
    int32_t isSkip;
    int32_t nExpected;
    int nNext;
  };
  const Case lCases[] = {
      {"--12x3", 1, 12, 5},
      {"--12x3", 0, 12, 4},
      {"12", 1, 12, 2},
      {"12", 0, 12, 2},
      {"-12", 1, -12, 3},
      {"7ab", 1, 7, -1},
      {"1-2", 0, -12, 3},
      {"abc", 1, 0, -1},
      {"x_9 y", 1, 0, 2},
      {"", 1, 0, 0},
      {"2147483648", 0, INT32_MIN, 10},
  };
  for (const Case &c : lCases) {
    const char *szNext = "unset";
    EXPECT_EQ(OzmASCII_ParseInt(c.szText, &szNext, c.isSkip), c.nExpected) << c.szText << " " << c.isSkip;
    EXPECT_EQ(szNext ? (int)(szNext - c.szText) : -1, c.nNext) << c.szText << " " << c.isSkip;
    EXPECT_EQ(OzmASCII_ParseInt(c.szText, nullptr, c.isSkip), c.nExpected) << "without next";
  }
  const char *szNext = "unset";
  EXPECT_EQ(OzmASCII_ParseInt(nullptr, &szNext, 1), 0);
  EXPECT_EQ(szNext, nullptr);
}

TEST(OzmASCII, ParsesHexadecimalDigits)
{
  struct Case
  {
    const char *szText;
    int32_t nCount;
    uint32_t uN;
    uint64_t u64;
  };
  const Case lCases[] = {
      {"1G", 2, 0x10, 0x10},
      {"1G2", 3, 0x10, 0x102},
      {"aBcD", 4, 0xABCD, 0xABCD},
      {"ffffffff", 8, 0xFFFFFFFF, 0xFFFFFFFF},
      {"123456789abcdef0", 16, 0x9ABCDEF0, 0x123456789ABCDEF0ull},
      {"12", 1, 0x1, 0x1},
      {"zz", 2, 0x0, 0x0},
  };
  for (const Case &c : lCases) {
    EXPECT_EQ(OzmASCII_ParseHexN(c.szText, c.nCount), c.uN) << c.szText;
    EXPECT_EQ(OzmASCII_ParseHex64(c.szText, c.nCount), c.u64) << c.szText;
  }
  // A count beyond the text never reads past its terminator: the missing positions are 0 digits.
  const char lShort[] = {'1', 0, 'f', 'f'};
  EXPECT_EQ(OzmASCII_ParseHex64(lShort, 4), 0x1000u);
  EXPECT_EQ(OzmASCII_ParseHexN(lShort, 4), 0x10u);
}

TEST(OzmASCII, FormatsNumbers)
{
  struct Case
  {
    int64_t nValue;
    const char *szExpected;
  };
  const Case lCases[] = {{0, "0"},
                         {7, "7"},
                         {-1, "-1"},
                         {1234567890, "1234567890"},
                         {INT64_MAX, "9223372036854775807"},
                         {INT64_MIN, "-9223372036854775808"}};
  for (const Case &c : lCases) {
    char szBuffer[32];
    memset(szBuffer, '#', sizeof(szBuffer));
    EXPECT_EQ(OzmASCII_Int64ToString(szBuffer, c.nValue), (int32_t)strlen(c.szExpected));
    EXPECT_STREQ(szBuffer, c.szExpected);
  }
  char szBuffer[32];
  OzmASCII_UInt64ToString(szBuffer, 0);
  EXPECT_STREQ(szBuffer, "0");
  EXPECT_EQ(OzmASCII_UInt64ToString(szBuffer, UINT64_MAX), 20);
  EXPECT_STREQ(szBuffer, "18446744073709551615");

  memset(szBuffer, '#', sizeof(szBuffer));
  OzmASCII_WriteHex(szBuffer, 0xAB, 4);
  EXPECT_EQ(std::string(szBuffer, 5), "00ab#") << "four digits, no terminator";
  OzmASCII_WriteHex(szBuffer, 0xFEDCBA9876543210ull, 18);
  EXPECT_EQ(std::string(szBuffer, 19), "00fedcba9876543210#");
  OzmASCII_WriteHex(szBuffer, 0x12345, 2);
  EXPECT_EQ(std::string(szBuffer, 2), "45");
}

TEST(OzmASCII, FindsPatterns)
{
  struct Case
  {
    const char *szText, *szPattern;
    int32_t isIgnoreCase;
    int nExpected;
  };
  const Case lCases[] = {
      {"N32Slider1_500", "Slider", 0, 3},
      {"N32Slider1_500", "slider", 0, -1},
      {"N32Slider1_500", "sLIDER", 1, 3},
      {"abc", "", 0, 0},
      {"abc", "", 1, 0},
      {"aab", "ab", 1, 1},
      {"ab", "abc", 1, -1},
      {"", "a", 1, -1},
      {"x[y", "{", 1, -1},
      {"ABAB", "bab", 1, 1},
  };
  for (const Case &c : lCases) {
    const char *p = OzmASCII_Find(c.szText, c.szPattern, c.isIgnoreCase);
    EXPECT_EQ(p ? (int)(p - c.szText) : -1, c.nExpected) << c.szText << " / " << c.szPattern;
  }
}

TEST(OzmASCII, NormalizedComparisonOrdersNumbersByValue)
{
  struct Case
  {
    const char *szA, *szB;
    int nSign;
  };
  const Case lCases[] = {
      {"a2", "a10", -1},
      {"A10", "a10", 0},
      {"10a", "9a", -1},
      {"a9", "a10", -1},
      {"a000000002", "a2", 0},
      {"a1234567890", "a000000001234567890", 0},
      {"x", "x", 0},
      {"", "", 0},
      {"a", "", 1},
      {"Item_b", "item_A", 1},
      {"a_", "aA", -1},
      {"v1.2", "v1.10", -1},
      {"a-10", "a-9", 1},
  };
  for (const Case &c : lCases) {
    int nResult = OzmASCII_CompareNoCaseNormalized(c.szA, c.szB);
    EXPECT_EQ((nResult > 0) - (nResult < 0), c.nSign) << c.szA << " vs " << c.szB;
    int nReverse = OzmASCII_CompareNoCaseNormalized(c.szB, c.szA);
    EXPECT_EQ((nReverse > 0) - (nReverse < 0), -c.nSign) << "reversed";
  }
  std::vector<std::string> lNames = {"Slice10", "slice9", "Slice100", "slice1", "Slice2"};
  std::sort(lNames.begin(), lNames.end(), [](const std::string &a, const std::string &b) {
    return OzmASCII_CompareNoCaseNormalized(a.c_str(), b.c_str()) < 0;
  });
  EXPECT_EQ(lNames, (std::vector<std::string>{"slice1", "Slice2", "slice9", "Slice10", "Slice100"}));

  // Texts far beyond 2048 normalised bytes still compare by their whole content.
  std::string sA(5000, 'x'), sB(5000, 'x');
  sA += "1";
  sB += "2";
  EXPECT_LT(OzmASCII_CompareNoCaseNormalized(sA.c_str(), sB.c_str()), 0);
}

TEST(OzmASCII, Hash64MatchesTheNameHash)
{
  EXPECT_EQ(OzmASCII_Hash64(nullptr), 0u);
  EXPECT_EQ(OzmASCII_Hash64(""), 0u);
  // One byte: the sum is the byte times the first multiplier.
  EXPECT_EQ(OzmASCII_Hash64("a"), (0x61ull * 0x78F1239A0BCDE456ull) & ~(1ull << 63));
  // Bytes 0x80-0xFF count as negative.
  EXPECT_EQ(OzmASCII_Hash64("\xFF"), (0ull - 0x78F1239A0BCDE456ull) & ~(1ull << 63));
  struct Case
  {
    const char *szText;
    uint64_t uExpected;
  };
  const Case lCases[] = {
      {"abc", 0x1C9C979B76FA3AB0ull},
      {"OzmObjTypeEnumerator", 0x5AF258E6AEAEE017ull},
      {"\xE5\xFF", 0x0DBE365671FB0A2Cull},
      {"Bl\xC3\xA5mann", 0x0F403341D4D5F9B9ull},
  };
  for (const Case &c : lCases)
    EXPECT_EQ(OzmASCII_Hash64(c.szText), c.uExpected) << c.szText;
  EXPECT_NE(OzmASCII_Hash64("ab"), OzmASCII_Hash64("ba"));
  EXPECT_NE(OzmASCII_Hash64("Name"), OzmASCII_Hash64("name"));
  char szText[64];
  for (int i = 0; i < 1000; ++i) {
    snprintf(szText, sizeof(szText), "Key%d\xC3\xA5", i);
    EXPECT_EQ(OzmASCII_Hash64(szText) >> 63, 0u);
  }
}
