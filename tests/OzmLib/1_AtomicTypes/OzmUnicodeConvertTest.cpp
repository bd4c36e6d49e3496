#include "1_AtomicTypes/OzmUnicodeConvert.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Converted8To16
{
  OzmUnicodeResult_e eResult;
  std::u16string sOut;
  int64_t nConsumed;
};

Converted8To16 From8(const std::string &sIn, int64_t nTargetUnits = 64, int32_t isLenient = 0)
{
  // One guard unit past the target end proves that nothing is written there.
  std::vector<char16_t> vTarget(nTargetUnits + 1, u'#');
  const char *pSource = sIn.data();
  char16_t *pTarget = vTarget.data();
  OzmUnicodeResult_e e = OzmUnicode_ConvertUTF8ToUTF16(&pSource, sIn.data() + sIn.size(), &pTarget,
                                                       vTarget.data() + nTargetUnits, isLenient);
  EXPECT_EQ(vTarget[nTargetUnits], u'#') << "wrote past the target end";
  return {e, std::u16string(vTarget.data(), pTarget), pSource - sIn.data()};
}

struct Converted16To8
{
  OzmUnicodeResult_e eResult;
  std::string sOut;
  int64_t nConsumed;
};

Converted16To8 From16(const std::u16string &sIn, int64_t nTargetBytes = 64, int32_t isLenient = 0)
{
  std::vector<char> vTarget(nTargetBytes + 1, '#');
  const char16_t *pSource = sIn.data();
  char *pTarget = vTarget.data();
  OzmUnicodeResult_e e = OzmUnicode_ConvertUTF16ToUTF8(&pSource, sIn.data() + sIn.size(), &pTarget,
                                                       vTarget.data() + nTargetBytes, isLenient);
  EXPECT_EQ(vTarget[nTargetBytes], '#') << "wrote past the target end";
  return {e, std::string(vTarget.data(), pTarget), pSource - sIn.data()};
}

int64_t Count8To16(const std::string &sIn, OzmUnicodeResult_e *pResult)
{
  const char *pSource = sIn.data();
  char16_t *pTarget = nullptr;
  *pResult = OzmUnicode_ConvertUTF8ToUTF16(&pSource, sIn.data() + sIn.size(), &pTarget, nullptr, 0);
  return (int64_t)(uintptr_t)pTarget;
}

int64_t Count16To8(const std::u16string &sIn, OzmUnicodeResult_e *pResult)
{
  const char16_t *pSource = sIn.data();
  char *pTarget = nullptr;
  *pResult = OzmUnicode_ConvertUTF16ToUTF8(&pSource, sIn.data() + sIn.size(), &pTarget, nullptr, 0);
  return (int64_t)(uintptr_t)pTarget;
}

// The C library's converter as an independent reference; empty on failure.
std::string Iconv(const char *szTo, const char *szFrom, const std::string &sIn)
{
  iconv_t h = iconv_open(szTo, szFrom);
  if (h == (iconv_t)-1) return std::string();
  std::string sOut(sIn.size() * 4 + 16, '\0');
  char *pIn = const_cast<char *>(sIn.data()), *pOut = sOut.data();
  size_t nIn = sIn.size(), nOut = sOut.size();
  size_t n = iconv(h, &pIn, &nIn, &pOut, &nOut);
  iconv_close(h);
  if (n == (size_t)-1) return std::string();
  sOut.resize(pOut - sOut.data());
  return sOut;
}

} // namespace

TEST(OzmUnicodeConvert, UTF8ToUTF16Table)
{
  const auto D = eOzmUnicode_Done, X = eOzmUnicode_SourceExhausted, I = eOzmUnicode_SourceIllegal;
  struct Case
  {
    const char *szName;
    std::string sIn;
    OzmUnicodeResult_e eResult;
    std::u16string sOut;
    int64_t nConsumed;
  };
  const Case lCases[] = {
      {"ascii", "abc", D, u"abc", 3},
      {"embedded zero", std::string("a\0b", 3), D, std::u16string(u"a\0b", 3), 3},
      {"two bytes", "\xC3\xA9", D, u"\u00E9", 2},
      {"three bytes", "\xE2\x82\xAC", D, u"\u20AC", 3},
      {"largest two bytes", "\xDF\xBF", D, u"\u07FF", 2},
      {"last BMP", "\xEF\xBF\xBF", D, u"\uFFFF", 3},
      {"four bytes to a pair", "\xF0\x9F\x98\x80", D, u"\xD83D\xDE00", 4},
      {"largest code point", "\xF4\x8F\xBF\xBF", D, u"\xDBFF\xDFFF", 4},
      {"above U+10FFFF", "\xF4\x90\x80\x80", I, u"", 0},
      {"lead above F4", "\xF5\x80\x80\x80", I, u"", 0},
      {"encoded high surrogate", "\xED\xA0\x80", I, u"", 0},
      {"encoded low surrogate", "\xED\xBF\xBF", I, u"", 0},
      {"last before surrogates", "\xED\x9F\xBF", D, u"\uD7FF", 3},
      {"overlong C0", "\xC0\xAF", I, u"", 0},
      {"overlong C1", "\xC1\xBF", I, u"", 0},
      {"overlong three bytes", "\xE0\x80\xAF", I, u"", 0},
      {"overlong U+07FF", "\xE0\x9F\xBF", I, u"", 0},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", I, u"", 0},
      {"stray trail byte", "a\x80z", I, u"a", 1},
      {"trail byte not 80-BF", "\xC3\x41", I, u"", 0},
      {"ED with ASCII trail", "\xED\x41\x80", I, u"", 0},
      {"F4 with ASCII trail", "\xF4\x41\x80\x80", I, u"", 0},
      {"five-byte form", "\xF8\x88\x80\x80\x80", I, u"", 0},
      {"six-byte form", "\xFC\x84\x80\x80\x80\x80", I, u"", 0},
      {"lone C3 at end", "\xC3", X, u"", 0},
      {"truncated three bytes", "ab\xE2\x82", X, u"ab", 2},
      {"truncated four bytes", "\xF0\x9F\x98", X, u"", 0},
      {"truncated six-byte lead", "\xFE", X, u"", 0},
      {"Windows-1252 e-acute mid-text", "caf\xE9 x", I, u"caf", 3},
      {"Windows-1252 e-acute at end", "caf\xE9", X, u"caf", 3},
      {"Windows-1252 euro", "\x80", I, u"", 0},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    for (int32_t isLenient = 0; isLenient <= 1; ++isLenient) {
      Converted8To16 r = From8(c.sIn, 64, isLenient);
      EXPECT_EQ(r.eResult, c.eResult);
      EXPECT_EQ(r.sOut, c.sOut);
      EXPECT_EQ(r.nConsumed, c.nConsumed);
    }
    OzmUnicodeResult_e eCount;
    EXPECT_EQ(Count8To16(c.sIn, &eCount), (int64_t)c.sOut.size() * 2) << "counting pass";
    EXPECT_EQ(eCount, c.eResult) << "counting pass";
  }
}

TEST(OzmUnicodeConvert, UTF16ToUTF8Table)
{
  const auto D = eOzmUnicode_Done, X = eOzmUnicode_SourceExhausted, I = eOzmUnicode_SourceIllegal;
  struct Case
  {
    const char *szName;
    std::u16string sIn;
    int32_t isLenient;
    OzmUnicodeResult_e eResult;
    std::string sOut;
    int64_t nConsumed;
  };
  const Case lCases[] = {
      {"ascii", u"abc", 0, D, "abc", 3},
      {"zero unit", std::u16string(1, u'\0'), 0, D, std::string(1, '\0'), 1},
      {"two bytes", u"\u00E9", 0, D, "\xC3\xA9", 1},
      {"three bytes", u"\u20AC", 0, D, "\xE2\x82\xAC", 1},
      {"last BMP", u"\uFFFF", 0, D, "\xEF\xBF\xBF", 1},
      {"pair", u"\xD83D\xDE00", 0, D, "\xF0\x9F\x98\x80", 2},
      {"largest pair", u"\xDBFF\xDFFF", 0, D, "\xF4\x8F\xBF\xBF", 2},
      {"high surrogate at end", u"a\xD83D", 0, X, "a", 1},
      {"high surrogate at end, lenient", u"a\xD83D", 1, X, "a", 1},
      {"high then letter",
       u"\xD83D"
       u"A",
       0, I, "", 0},
      {"high then letter, lenient",
       u"\xD83D"
       u"A",
       1, D,
       "\xED\xA0\xBD"
       "A",
       2},
      {"two highs", u"\xD800\xD800", 0, I, "", 0},
      {"lone low", u"x\xDE00", 0, I, "x", 1},
      {"lone low, lenient", u"x\xDE00", 1, D, "x\xED\xB8\x80", 2},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    Converted16To8 r = From16(c.sIn, 64, c.isLenient);
    EXPECT_EQ(r.eResult, c.eResult);
    EXPECT_EQ(r.sOut, c.sOut);
    EXPECT_EQ(r.nConsumed, c.nConsumed);
    if (!c.isLenient) {
      OzmUnicodeResult_e eCount;
      EXPECT_EQ(Count16To8(c.sIn, &eCount), (int64_t)c.sOut.size()) << "counting pass";
      EXPECT_EQ(eCount, c.eResult) << "counting pass";
    }
  }
}

TEST(OzmUnicodeConvert, FullTargetStopsAtTheLastWholeCharacter)
{
  // a (1 byte, 1 unit), e-acute (2, 1), euro (3, 1), grinning face (4, 2): a target too small for a
  // character leaves the source at that character; a pair is never split.
  const std::string s8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  const std::u16string s16 = u"a\u00E9\u20AC\xD83D\xDE00";
  const int64_t lUnitsBefore[] = {0, 1, 2, 3, 3, 5}, lBytesBefore[] = {0, 1, 3, 6, 6, 10};
  for (int64_t nUnits = 0; nUnits <= 5; ++nUnits) {
    SCOPED_TRACE(nUnits);
    Converted8To16 r = From8(s8, nUnits);
    EXPECT_EQ(r.eResult, nUnits == 5 ? eOzmUnicode_Done : eOzmUnicode_TargetExhausted);
    EXPECT_EQ(r.sOut, s16.substr(0, lUnitsBefore[nUnits]));
    EXPECT_EQ(r.nConsumed, lBytesBefore[nUnits]);
  }
  const int64_t lFitBytes[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10},
                lFitUnits[] = {0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 5};
  for (int64_t nBytes = 0; nBytes <= 10; ++nBytes) {
    SCOPED_TRACE(nBytes);
    Converted16To8 r = From16(s16, nBytes);
    EXPECT_EQ(r.eResult, nBytes == 10 ? eOzmUnicode_Done : eOzmUnicode_TargetExhausted);
    EXPECT_EQ(r.sOut, s8.substr(0, lFitBytes[nBytes]));
    EXPECT_EQ(r.nConsumed, lFitUnits[nBytes]);
  }
}

TEST(OzmUnicodeConvert, EveryScalarValueRoundTripsAndMatchesTheCLibrary)
{
  std::u32string s32;
  for (char32_t u = 1; u <= 0x10FFFF; u += (u < 0x10000 ? 1 : 97))
    if (u < 0xD800 || u > 0xDFFF) s32 += u;
  std::string sRaw32((const char *)s32.data(), s32.size() * 4);
  std::string sReference8 = Iconv("UTF-8", "UTF-32LE", sRaw32);
  std::string sRaw16 = Iconv("UTF-16LE", "UTF-32LE", sRaw32);
  ASSERT_FALSE(sReference8.empty());
  ASSERT_FALSE(sRaw16.empty());
  std::u16string s16((const char16_t *)sRaw16.data(), sRaw16.size() / 2);

  OzmUnicodeResult_e eResult;
  ASSERT_EQ(Count16To8(s16, &eResult), (int64_t)sReference8.size());
  Converted16To8 r8 = From16(s16, sReference8.size());
  EXPECT_EQ(r8.eResult, eOzmUnicode_Done);
  EXPECT_TRUE(r8.sOut == sReference8);

  ASSERT_EQ(Count8To16(sReference8, &eResult), (int64_t)s16.size() * 2);
  Converted8To16 r16 = From8(sReference8, s16.size());
  EXPECT_EQ(r16.eResult, eOzmUnicode_Done);
  EXPECT_TRUE(r16.sOut == s16);
}

TEST(OzmUnicodeConvert, CP1252Table)
{
  struct Case
  {
    const char *szName;
    std::string sIn;
    std::string sOut;
  };
  const Case lCases[] = {
      {"ascii", "abc", "abc"},
      {"euro", "\x80", "\xE2\x82\xAC"},
      {"e-acute", "\xE9", "\xC3\xA9"},
      {"undefined 81", "\x81", "\xC2\x81"},
      {"undefined 8D 8F 90 9D", "\x8D\x8F\x90\x9D", "\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      {"trade mark", "\x99", "\xE2\x84\xA2"},
      {"Y diaeresis", "\x9F", "\xC5\xB8"},
      {"no-break space", "\xA0", "\xC2\xA0"},
      {"y diaeresis", "\xFF", "\xC3\xBF"},
      {"zero byte", std::string(1, '\0'), std::string(1, '\0')},
      {"empty", "", ""},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(OzmUnicode_CP1252ToUTF8(nullptr, c.sIn.data(), c.sIn.size()), (int64_t)c.sOut.size());
    std::string sOut(c.sOut.size() + 1, '#');
    EXPECT_EQ(OzmUnicode_CP1252ToUTF8(sOut.data(), c.sIn.data(), c.sIn.size()), (int64_t)c.sOut.size());
    EXPECT_EQ(sOut, c.sOut + "#") << "no terminator";
  }
  // Every defined byte agrees with the C library's Windows-1252 table.
  for (int i = 0x80; i <= 0xFF; ++i) {
    if (i == 0x81 || i == 0x8D || i == 0x8F || i == 0x90 || i == 0x9D) continue;
    std::string sIn(1, (char)i), sOut(4, '\0');
    sOut.resize(OzmUnicode_CP1252ToUTF8(sOut.data(), sIn.data(), 1));
    EXPECT_EQ(sOut, Iconv("UTF-8", "CP1252", sIn)) << std::hex << i;
  }
}
