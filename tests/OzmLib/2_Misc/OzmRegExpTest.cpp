#include "2_Misc/OzmRegExp.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace OzmRegExp;

namespace {

struct MatchCase
{
  const char *szPattern;
  const char *szText;
  bool isIgnoreCase;
  int nLength; // -1: no match
};

void ExpectMatches(bool (*pMatch)(int32_t *, const char *, const char *, bool), const MatchCase *pCases,
                   size_t n)
{
  for (size_t i = 0; i < n; ++i) {
    const MatchCase &c = pCases[i];
    SCOPED_TRACE(std::string("pattern '") + c.szPattern + "' on '" + c.szText + "'" +
                 (c.isIgnoreCase ? " ignoring case" : ""));
    int32_t nLength = 12345;
    EXPECT_EQ(pMatch(&nLength, c.szPattern, c.szText, c.isIgnoreCase), c.nLength >= 0);
    EXPECT_EQ(nLength, c.nLength >= 0 ? c.nLength : 0) << "the length matched from the text's start";
  }
}

bool MatchRegExp(int32_t *pLength, const char *szPattern, const char *szText, bool isIgnoreCase)
{
  return MatchPrefix(pLength, szPattern, szText, isIgnoreCase);
}

// The matching rule written out plainly: every count of every repetition, the rest matched again
// with the groups after each count that works. Exponential, so only for small cases.
int ReferenceMatch(const REBase *e, const char *p, const char *pText, size_t nTextLength,
                   RECaptureList *pCaptures)
{
  const char *pStart = p;
  for (; e; e = e->pNext) {
    switch (e->eKind) {
    case kREChar:
      if (!*p || *p != static_cast<const REChar *>(e)->c) return -1;
      ++p;
      break;
    case kREAnyChar:
      if (!*p) return -1;
      ++p;
      break;
    case kRECharClass: {
      const auto *pClass = static_cast<const RECharClass *>(e);
      if (!*p || pClass->Contains((unsigned char)*p) != pClass->isPositive) return -1;
      ++p;
      break;
    }
    case kRESubBegin:
      if (pCaptures) pCaptures->At(static_cast<const RESubBegin *>(e)->nGroup).nStart = (int32_t)(p - pText);
      break;
    case kRESubEnd:
      if (pCaptures) pCaptures->At(static_cast<const RESubEnd *>(e)->nGroup).nEnd = (int32_t)(p - pText);
      break;
    case kRESubExpression: {
      const auto *pRepeat = static_cast<const RESubExpression *>(e);
      int nBest = -1, nConsumed = 0, k = 0;
      for (size_t nRound = 0;; ++nRound) { // empty matches repeat the same round: a few are enough
        if (k >= pRepeat->nMin) {
          const int nRest =
              e->pNext ? ReferenceMatch(e->pNext, p + nConsumed, pText, nTextLength, nullptr) : 0;
          if (nRest >= 0 && pCaptures && e->pNext)
            ReferenceMatch(e->pNext, p + nConsumed, pText, nTextLength, pCaptures);
          if (nRest >= 0 && nConsumed + nRest > nBest) nBest = nConsumed + nRest;
        }
        if (k == pRepeat->nMax || nRound > nTextLength + 2) break;
        const int nElement = ReferenceMatch(pRepeat->pElement, p + nConsumed, pText, nTextLength, pCaptures);
        if (nElement < 0) break;
        nConsumed += nElement;
        ++k;
      }
      return nBest < 0 ? -1 : (int)(p - pStart) + nBest;
    }
    }
  }
  return (int)(p - pStart);
}

} // namespace

TEST(OzmRegExp, MatchesAPrefixAndReturnsItsLength)
{
  const MatchCase lCases[] = {
      {"ab", "abc", false, 2},
      {"abc", "ab", false, -1},
      {"AB", "ab", true, 2},
      {"AB", "ab", false, -1},
      {"[A-Z]", "a", true, -1}, // classes never ignore case
      {"[A-Z]", "a", false, -1},
      {"a*b", "aaab", false, 4},
      {"a?", "aa", false, 1},
      {"a+a", "a", false, -1},
      {"a+a", "aa", false, 2},
      {"a*ab", "aaab", false, 4},
      {"a*", "", false, 0},
      {"a*", "bbb", false, 0},
      {".", "", false, -1},
      {".x", "yx", false, 2},
      {"\\i", "_x9+", false, 3},
      {"\\i", "9x", false, -1},
      {"[^0-9]", "x", false, 1},
      {"[^0-9]", "5", false, -1},
      {"[abc]+", "cabd", false, 3},
      {"[a\\-z]+", "-za", false, 3},
      {"[\\]x]+", "]x]", false, 3},
      {"[\\n\\t]+", "\n\t ", false, 2},
      {"[\x80-\xff]+", "\xc3\xa9x", false, 2}, // bytes above 127 in a range
      {"\\s+", " \t\r\nx", false, 4},
      {"\\S+", "ab c", false, 2},
      {"\\n\\r\\t", "\n\r\t", false, 3},
      {"\\.\\*", ".*", false, 2},
      {"\\.", "x", false, -1},
      {"a|b", "a|b", false, 3}, // no alternation: a plain character
  };
  ExpectMatches(MatchRegExp, lCases, std::size(lCases));
}

TEST(OzmRegExp, InvalidPatternsNeverMatch)
{
  const char *lPatterns[] = {"",     "[z-a]", "[-a]", "a)",   "(a",   "*a",   "+",    "?",
                             "[abc", "[a-",   "[a-]", "ab\\", "[a\\", "((a)", "a(b))"};
  for (const char *szPattern : lPatterns) {
    SCOPED_TRACE(szPattern);
    EXPECT_EQ(Compile(szPattern), nullptr);
    int32_t nLength = 12345, nPosition = 12345;
    EXPECT_FALSE(MatchPrefix(&nLength, szPattern, "abc-)(*+?", false));
    EXPECT_EQ(nLength, 0);
    EXPECT_FALSE(Search(&nLength, &nPosition, szPattern, "abc-)(*+?", false));
    EXPECT_EQ(nPosition, -1);
  }
  EXPECT_FALSE(MatchPrefix(nullptr, nullptr, "a", false));
  EXPECT_FALSE(MatchPrefix(nullptr, "a", nullptr, false));
}

// A repetition whose element matches nothing would never advance; it has to end all the same.
TEST(OzmRegExp, EmptyRepetitionsEnd)
{
  const MatchCase lCases[] = {
      {"()*a", "a", false, 1},     // repeats the group's end marker
      {"(*)", "x", false, 0},      // repeats the group's start marker
      {"(a*)*b", "aab", false, 3}, //
      {"a**", "aaa", false, 3},    // a repetition of a repetition
      {"a**b", "b", false, 1},     //
      {"a?*", "aaa", false, 3},    //
      {"a*?", "aa", false, 2},     //
      {"\\i*", "ab1 ", false, 3},  // repeats the identifier's tail
      {"x()+y", "xy", false, 2},   // at least once, but empty every time
  };
  ExpectMatches(MatchRegExp, lCases, std::size(lCases));
}

TEST(OzmRegExp, RecordsGroups)
{
  RECaptureList lCaptures;
  int32_t nLength = 0;
  ASSERT_TRUE(MatchPrefix(&nLength, "(a)(b)", "ab", false, &lCaptures));
  ASSERT_EQ(lCaptures.GetCount(), 2);
  EXPECT_EQ(lCaptures[0].nStart, 0);
  EXPECT_EQ(lCaptures[0].nEnd, 1);
  EXPECT_EQ(lCaptures[1].nStart, 1);
  EXPECT_EQ(lCaptures[1].nEnd, 2);

  lCaptures.Clear();
  ASSERT_TRUE(MatchPrefix(&nLength, "x(a*)(b+)c", "xaabbbcd", false, &lCaptures));
  EXPECT_EQ(nLength, 7);
  ASSERT_EQ(lCaptures.GetCount(), 2);
  EXPECT_EQ(lCaptures[0].nStart, 1);
  EXPECT_EQ(lCaptures[0].nEnd, 3);
  EXPECT_EQ(lCaptures[1].nStart, 3);
  EXPECT_EQ(lCaptures[1].nEnd, 6);

  lCaptures.Clear();
  int32_t nPosition = -1;
  ASSERT_TRUE(Search(&nLength, &nPosition, "(b+)", "aabbc", false, &lCaptures));
  EXPECT_EQ(lCaptures[0].nStart, 2) << "positions count from the text's start";
  EXPECT_EQ(lCaptures[0].nEnd, 4);
}

TEST(OzmRegExp, SearchTriesEveryStart)
{
  struct Case
  {
    const char *szPattern, *szText;
    int nPosition, nLength; // -1: not found
  };
  const Case lCases[] = {
      {"b+", "aabbc", 2, 2},  {"c", "aabbc", 4, 1},
      {"z", "aabbc", -1, -1}, {"a*", "", -1, -1}, // no start before the terminating zero
      {"B", "abc", -1, -1},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(std::string(c.szPattern) + " in " + c.szText);
    int32_t nLength = 12345, nPosition = 12345;
    EXPECT_EQ(Search(&nLength, &nPosition, c.szPattern, c.szText, false), c.nPosition >= 0);
    EXPECT_EQ(nPosition, c.nPosition);
    EXPECT_EQ(nLength, c.nLength >= 0 ? c.nLength : 0);
  }
  REBase *pChain = Compile("B");
  int32_t nPosition = -1;
  EXPECT_TRUE(SearchCompiled(nullptr, &nPosition, pChain, "abc", true));
  EXPECT_EQ(nPosition, 1);
  EXPECT_TRUE(SearchCompiled(nullptr, nullptr, pChain, "xxb", true)) << "a chain serves many texts";
  EXPECT_FALSE(SearchCompiled(nullptr, nullptr, pChain, nullptr, true));
  delete pChain;
}

TEST(OzmRegExp, WildcardsMatchAPrefix)
{
  const MatchCase lCases[] = {
      {"*.dll", "plugin.dll", false, 10},
      {"*.dll", "plugin.dllx", false, 10}, // only a caller that compares lengths rejects it
      {"*.DLL", "x.dll", true, 5},
      {"*.DLL", "x.dll", false, -1},
      {"?", "", false, -1},
      {"?", "ab", false, 1},
      {"a?c", "abcd", false, 3},
      {"*", "", false, 0},
      {"**a*", "xxaxx", false, 5},
      {"[a]\\", "[a]\\", false, 4}, // no classes, no escapes
      {"", "a", false, -1},
  };
  ExpectMatches(MatchWildcard, lCases, std::size(lCases));
}

// Patterns and texts may come from outside: no deep recursion, no run-away matching.
TEST(OzmRegExp, HostilePatternsStayBounded)
{
  const std::string sLong(1000000, 'a');
  int32_t nLength = 0;
  EXPECT_TRUE(MatchPrefix(&nLength, sLong.c_str(), sLong.c_str(), false))
      << "a long chain is walked in a loop";
  EXPECT_EQ(nLength, 1000000);
  EXPECT_TRUE(MatchPrefix(&nLength, "a*", sLong.c_str(), false));
  EXPECT_EQ(nLength, 1000000);

  std::string sRepeats;
  for (int i = 0; i < kMaxRepetitions; ++i)
    sRepeats += "a*";
  REBase *pChain = Compile(sRepeats.c_str());
  EXPECT_NE(pChain, nullptr) << "the limit itself is allowed";
  delete pChain;
  sRepeats += "a*";
  EXPECT_EQ(Compile(sRepeats.c_str()), nullptr);
  pChain = CompileWildcard(std::string(100000, '*').c_str());
  EXPECT_NE(pChain, nullptr) << "consecutive stars are one";
  delete pChain;
  EXPECT_EQ(Compile(std::string(100000, '(').c_str()), nullptr);

  const std::string sA40(40, 'a');
  std::string sExplosive;
  for (int i = 0; i < 20; ++i)
    sExplosive += "a*";
  EXPECT_TRUE(MatchPrefix(&nLength, sExplosive.c_str(), sA40.c_str(), false));
  EXPECT_EQ(nLength, 40) << "a match that reaches the text's end ends the search for longer ones";
  EXPECT_FALSE(MatchPrefix(&nLength, (sExplosive + "b").c_str(), sA40.c_str(), false));
  EXPECT_TRUE(MatchPrefix(&nLength, (sExplosive + "b").c_str(), (sA40 + "b").c_str(), false));
  EXPECT_EQ(nLength, 41);
  EXPECT_FALSE(MatchWildcard(&nLength, "*a*a*a*a*a*a*a*a*a*a*a*a*b", sA40.c_str(), false));

  std::string sGroups;
  for (int i = 0; i < 20; ++i)
    sGroups += "(a*)";
  RECaptureList lCaptures;
  EXPECT_TRUE(MatchPrefix(&nLength, sGroups.c_str(), sA40.c_str(), false, &lCaptures))
      << "many groups recorded";
  EXPECT_EQ(nLength, 40);
  ASSERT_EQ(lCaptures.GetCount(), 20);
  EXPECT_EQ(lCaptures[0].nStart, 0);
  EXPECT_EQ(lCaptures[0].nEnd, 40);
  EXPECT_EQ(lCaptures[19].nStart, 40);

  // Too long a text to remember results for 20 repetitions: the step budget ends the match.
  EXPECT_FALSE(MatchPrefix(&nLength, (sExplosive + "b").c_str(), std::string(100000, 'a').c_str(), false));
}

// The shortcuts (remembered results, early end at the text's end, one recording run) change nothing.
TEST(OzmRegExp, AgreesWithThePlainRule)
{
  std::mt19937 oRandom(12345);
  const char *lFragments[] = {"a", "b", "a",    ".",    "*",  "+",    "?",
                              "(", ")", "[ab]", "[^a]", "a*", "(a*)", "b?"};
  int nCompared = 0;
  for (int nCase = 0; nCase < 3000; ++nCase) {
    std::string sPattern, sText;
    const int nFragments = 1 + (int)(oRandom() % 7);
    for (int i = 0; i < nFragments; ++i)
      sPattern += lFragments[oRandom() % std::size(lFragments)];
    const int nText = (int)(oRandom() % 16);
    const bool isOnlyA = oRandom() % 2; // lets matches reach the text's end
    for (int i = 0; i < nText; ++i)
      sText += isOnlyA ? 'a' : "aab"[oRandom() % 3];
    REBase *pChain = Compile(sPattern.c_str());
    if (!pChain) continue;
    SCOPED_TRACE("pattern '" + sPattern + "' on '" + sText + "'");
    RECaptureList lExpectedGroups, lGroups;
    const int nExpected =
        ReferenceMatch(pChain, sText.c_str(), sText.c_str(), sText.size(), &lExpectedGroups);
    REState oRemembering; // remembers repetition results from the first step on
    oRemembering.nMemoAfterSteps = 0;
    ASSERT_EQ(pChain->Match(oRemembering, sText.c_str()), nExpected >= 0);
    ASSERT_EQ(oRemembering.nLength, nExpected < 0 ? 0 : nExpected);
    delete pChain;
    int32_t nLength = -1;
    ASSERT_EQ(MatchPrefix(&nLength, sPattern.c_str(), sText.c_str(), false, &lGroups), nExpected >= 0);
    ASSERT_EQ(nLength, nExpected < 0 ? 0 : nExpected);
    ASSERT_EQ(MatchPrefix(&nLength, sPattern.c_str(), sText.c_str(), false), nExpected >= 0);
    ASSERT_EQ(nLength, nExpected < 0 ? 0 : nExpected);
    if (nExpected >= 0) {
      ASSERT_EQ(lGroups.GetCount(), lExpectedGroups.GetCount());
      for (int g = 0; g < lGroups.GetCount(); ++g) {
        ASSERT_EQ(lGroups[g].nStart, lExpectedGroups[g].nStart) << "group " << g;
        ASSERT_EQ(lGroups[g].nEnd, lExpectedGroups[g].nEnd) << "group " << g;
      }
    }
    ++nCompared;
  }
  EXPECT_GT(nCompared, 1000);
}
