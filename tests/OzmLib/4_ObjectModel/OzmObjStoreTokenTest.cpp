#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmObjStoreToken.h"

namespace {

std::vector<std::string> Tokens(const char *szText, const char **ppEnd = nullptr)
{
  std::vector<std::string> v;
  const char *pCursor = szText;
  OzmObjStoreToken oToken;
  while (OzmObjStore_NextToken(&oToken, &pCursor))
    v.emplace_back(oToken.pStart, (size_t)oToken.GetLength());
  if (ppEnd) *ppEnd = pCursor;
  return v;
}

} // namespace

TEST(OzmObjStoreToken, SplitsTextsByTheTokenRules)
{
  struct Case_s
  {
    const char *szText;
    std::vector<std::string> vTokens;
  };
  const Case_s aCases[] = {
      {" \t\r\n\v\f ", {}},
      {"a=1;", {"a", "=", "1", ";"}},
      {"1.e5", {"1", ".", "e5"}},
      {"2e+", {"2", "e", "+"}},
      {"-x", {"-", "x"}},
      {"-12.5e-3x", {"-12.5e-3", "x"}},
      {"+7", {"+7"}},
      {"->::a:b", {"->", "::", "a", ":", "b"}},
      {"Member.Sub[3]_x.y=", {"Member.Sub[3]_x.y", "="}},
      {"\"a \\\"quoted\\\\ text\" next", {"\"a \\\"quoted\\\\ text\"", "next"}},
      {"\"\"", {"\"\""}},
      {"!#%&(),./;={|}", {"!", "#", "%", "&", "(", ")", ",", ".", "/", ";", "=", "{", "|", "}"}},
      {"$x @y *z", {"$x", "@y", "*z"}},
      {"-inf", {"-", "inf"}},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szText);
    EXPECT_EQ(Tokens(c.szText), c.vTokens);
  }
}

TEST(OzmObjStoreToken, UnfinishedQuotesLeaveTheCursorAlone)
{
  for (const char *szText : {"  \"open", "\"ends in a backslash\\", "   "}) {
    SCOPED_TRACE(szText);
    const char *pCursor = szText;
    OzmObjStoreToken oToken;
    EXPECT_FALSE(OzmObjStore_NextToken(&oToken, &pCursor));
    EXPECT_EQ(pCursor, szText);
    EXPECT_EQ(oToken.pStart, nullptr);
  }
}

TEST(OzmObjStoreToken, CopiesAreBoundedAndTerminated)
{
  const char *szText = "  abcdefgh next";
  const char *pCursor = szText;
  char acBuffer[5];
  EXPECT_EQ(OzmObjStore_CopyNextToken(acBuffer, &pCursor, sizeof(acBuffer)), 8);
  EXPECT_STREQ(acBuffer, "abcd");
  EXPECT_STREQ(pCursor, " next");
  EXPECT_EQ(OzmObjStore_CopyNextToken(acBuffer, &pCursor, sizeof(acBuffer)), 4);
  EXPECT_STREQ(acBuffer, "next");
  EXPECT_EQ(OzmObjStore_CopyNextToken(acBuffer, &pCursor, sizeof(acBuffer)), -1);
  EXPECT_STREQ(acBuffer, "");

  OzmObjStoreToken oToken;
  const char *szQuoted = "\"a\\\"b\"";
  pCursor = szQuoted;
  ASSERT_TRUE(OzmObjStore_NextToken(&oToken, &pCursor));
  char acText[8];
  EXPECT_TRUE(oToken.CopyText(acText, sizeof(acText), true));
  EXPECT_STREQ(acText, "a\"b");
  char acSmall[3];
  EXPECT_FALSE(oToken.CopyText(acSmall, sizeof(acSmall), false));
  EXPECT_STREQ(acSmall, "\"a");
}

TEST(OzmObjStoreToken, StripQuotesTakesOneEnclosingPair)
{
  struct Case_s
  {
    const char *szIn;
    const char *szOut;
  };
  const Case_s aCases[] = {
      {"\"TRUE\"", "TRUE"}, {"\"\"", ""}, {"\"", "\""}, {"\"a", "\"a"}, {"\"\"x\"\"", "\"x\""}};
  for (const Case_s &c : aCases) {
    char acText[16];
    snprintf(acText, sizeof(acText), "%s", c.szIn);
    OzmObjStore_StripQuotes(acText);
    EXPECT_STREQ(acText, c.szOut) << c.szIn;
  }
}

// Quoting escapes exactly the quote and the backslash; the token reader and unquoting give the text back.
TEST(OzmObjStoreToken, QuotedTextsRoundTrip)
{
  const std::string aTexts[] = {
      "", "a\"b\\c", "\\", "\"", "line\nbreak; {x} = y", std::string("nul\0inside", 10)};
  for (const std::string &s : aTexts) {
    OzmString_c cQuoted;
    OzmString_AppendQuoted(&cQuoted, s.data(), (int64_t)s.size());
    const std::string sQuoted(cQuoted.GetNonNullBuffer(), (size_t)cQuoted.GetSize());
    OzmString_c cBack;
    OzmString_AppendUnquoted(&cBack, sQuoted.data(), (int64_t)sQuoted.size());
    EXPECT_EQ(std::string(cBack.GetNonNullBuffer(), (size_t)cBack.GetSize()), s);
  }
  OzmString_c cQuoted;
  OzmString_AppendQuoted(&cQuoted, "a\"b\\c", 5);
  EXPECT_STREQ(cQuoted.GetNonNullBuffer(), "\"a\\\"b\\\\c\"");

  // A backslash at the very end ends the copy; the text may end without its closing quote.
  OzmString_c cCut;
  OzmString_AppendUnquoted(&cCut, "\"ab\\", 4);
  EXPECT_STREQ(cCut.GetNonNullBuffer(), "ab");
  OzmString_c cOpen;
  OzmString_AppendUnquoted(&cOpen, "\"open", 5);
  EXPECT_STREQ(cOpen.GetNonNullBuffer(), "open");

  // Words are appended as they stand, quoted tokens only unquoted when asked.
  const char *pCursor = "word \"q\\\"\"";
  OzmObjStoreToken oWord, oQuoted;
  ASSERT_TRUE(OzmObjStore_NextToken(&oWord, &pCursor));
  ASSERT_TRUE(OzmObjStore_NextToken(&oQuoted, &pCursor));
  OzmString_c cOut;
  OzmString_AppendToken(&cOut, oWord, true);
  OzmString_AppendToken(&cOut, oQuoted, true);
  OzmString_AppendToken(&cOut, oQuoted, false);
  EXPECT_STREQ(cOut.GetNonNullBuffer(), "wordq\"\"q\\\"\"");
}
