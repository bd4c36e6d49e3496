#include "2_Misc/OzmUnicode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(OzmUnicode, MeasuresBothWays)
{
  EXPECT_EQ(OzmUnicode_UTF8ToUTF16Size("abc", 3), 6);
  EXPECT_EQ(OzmUnicode_UTF16ToUTF8Size(u"abc", 3), 3);
  EXPECT_EQ(OzmUnicode_UTF8ToUTF16Size("\xF0\x9F\x98\x80", 4), 4);
  EXPECT_EQ(OzmUnicode_UTF16ToUTF8Size(u"\xD83D\xDE00", 2), 4);
  EXPECT_EQ(OzmUnicode_UTF8ToUTF16Size("abc", 4), 8) << "terminator included";
  EXPECT_EQ(OzmUnicode_UTF8ToUTF16Size("a\xE5", 2), 0) << "not UTF-8";
  EXPECT_EQ(OzmUnicode_UTF8ToUTF16Size("a\xE5z", 3), 0) << "not UTF-8";
  EXPECT_EQ(OzmUnicode_UTF16ToUTF8Size(u"a\xDE00", 2), 0) << "lone low surrogate";
  EXPECT_EQ(OzmUnicode_UTF16ToUTF8Size(u"a\xD83D", 2), 0) << "high surrogate at the end";
  EXPECT_EQ(OzmUnicode_UTF8ToUTF16Size("", 0), 0);
  EXPECT_EQ(OzmUnicode_UTF8ToUTF16Size(nullptr, 5), 0);
  EXPECT_EQ(OzmUnicode_UTF16ToUTF8Size(nullptr, 5), 0);
}

TEST(OzmUnicode, ConvertsIntoCallerBuffersWithinTheirSize)
{
  const char *szText = "Bl\xC3\xA5";
  // Target sizes in bytes: too small, odd (rounded down to whole units), exact.
  struct Case
  {
    int64_t nTargetSize;
    bool isOk;
  };
  const Case lCases[] = {{0, false}, {4, false}, {5, false}, {6, true}, {7, true}};
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.nTargetSize);
    std::vector<char16_t> vTarget(8, u'#');
    EXPECT_EQ(OzmUnicode_UTF8ToUTF16(vTarget.data(), c.nTargetSize, szText, 4), c.isOk);
    for (int64_t i = c.nTargetSize / 2; i < 8; ++i)
      EXPECT_EQ(vTarget[i], u'#') << "past the target at " << i;
    if (c.isOk) {
      EXPECT_EQ(std::u16string(vTarget.data(), 3), u"Blå");
    }
  }
  for (int64_t nSize = 0; nSize <= 6; ++nSize) {
    SCOPED_TRACE(nSize);
    std::string sTarget(8, '#');
    EXPECT_EQ(OzmUnicode_UTF16ToUTF8(sTarget.data(), nSize, u"Blå", 3), nSize >= 4);
    EXPECT_EQ(sTarget.substr(nSize), std::string(8 - nSize, '#'));
    if (nSize >= 4) {
      EXPECT_EQ(sTarget.substr(0, 4), "Bl\xC3\xA5");
    }
  }
  char16_t lWide[8];
  EXPECT_FALSE(OzmUnicode_UTF8ToUTF16(lWide, sizeof(lWide), "\xC3", 1)) << "truncated";
  EXPECT_FALSE(OzmUnicode_UTF8ToUTF16(nullptr, 0, "abc", 3)) << "no target is not a measuring call";
  EXPECT_TRUE(OzmUnicode_UTF8ToUTF16(lWide, sizeof(lWide), "", 0));
}

TEST(OzmUnicode, WideStringTakesInvalidUTF8AsWindows1252)
{
  struct Case
  {
    const char *szName;
    const char *szIn;
    const char16_t *szOut;
  };
  const Case lCases[] = {
      {"plain", "abc", u"abc"},
      {"UTF-8", "/data/Bl\xC3\xA5mann/\xE2\x82\xAC.txt", u"/data/Blåmann/€.txt"},
      {"supplementary", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"single E5 byte", "\xE5", u"å"},
      {"E5 inside a path", "/data/bl\xE5mann.txt", u"/data/blåmann.txt"},
      {"mixed: the whole text is taken as 1252", "\xC3\xA9\xE5", u"Ã©å"},
      {"1252 specials", "\x80\x81\x9F", u"\u20AC\u0081\u0178"},
      {"encoded surrogate", "\xED\xA0\x80", u"í\u00A0\u20AC"},
      {"overlong slash", "\xC0\xAF", u"À¯"},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmUnicodeWideString oWide(c.szIn);
    std::u16string sExpected(c.szOut);
    EXPECT_EQ(std::u16string(oWide.GetBuffer()), sExpected);
    EXPECT_EQ(oWide.GetSize(), (int64_t)(sExpected.size() + 1) * 2);
  }
  OzmUnicodeWideString oEmpty(""), oNull(nullptr);
  EXPECT_EQ(oEmpty.GetSize(), 0);
  EXPECT_EQ(oEmpty.GetBuffer()[0], u'\0') << "an empty wide text, not a failure";
  EXPECT_EQ(oNull.GetSize(), 0);
  EXPECT_EQ(oNull.GetBuffer()[0], u'\0');
}

TEST(OzmUnicode, WideToUTF8FillsTheHolder)
{
  struct Case
  {
    const char *szName;
    const char16_t *szIn;
    const char *szOut;
  };
  const Case lCases[] = {
      {"plain", u"abc", "abc"},
      {"letters outside ASCII", u"Blåmann ØL", "Bl\xC3\xA5mann \xC3\x98L"},
      {"pair", u"x\xD83D\xDE00", "x\xF0\x9F\x98\x80"},
      {"lone surrogate gives an empty text", u"a\xDE00", ""},
      {"empty", u"", ""},
      {"null", nullptr, ""},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmUnicodeUTF8String oHolder;
    EXPECT_EQ(oHolder.GetBuffer(), nullptr);
    OzmUnicode_WideToUTF8(oHolder, c.szIn);
    ASSERT_NE(oHolder.GetBuffer(), nullptr);
    EXPECT_STREQ(oHolder.GetBuffer(), c.szOut);
    OzmUnicode_WideToUTF8(oHolder, u"again"); // refilling frees the first text
    EXPECT_STREQ(oHolder.GetBuffer(), "again");
  }
}

TEST(OzmUnicode, SelfTestPasses)
{
  char szResult[256] = "";
  EXPECT_EQ(OzmUnicode_RunUnitTest(szResult, sizeof(szResult)), 3);
  EXPECT_STREQ(szResult, "");
}
