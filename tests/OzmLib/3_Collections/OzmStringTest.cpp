#include "3_Collections/OzmString.h"

#include <gtest/gtest.h>

#include "common/OzmShareOnCopyFixture.h"

#include <cstring>
#include <functional>
#include <string>

#include "2_Misc/OzmBasicString.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"
#include "2_OzmVFS/OzmInlineString128.h"
#include "5_ProxyInterface/OzmFatalException.h"
#include "common/OzmTestSupport.h"

namespace {

std::string Text(const OzmString_c &rString)
{
  return std::string(rString.GetNonNullBuffer(), (size_t)rString.GetSize());
}

std::u16string Wide(const OzmString_c &rString)
{
  return std::u16string(rString.GetNonNullBufferW());
}

std::string FatalText(const std::function<void()> &fnCall)
{
  try {
    fnCall();
  } catch (const Ozm::KavraLib::FatalException &e) {
    return e.GetText();
  }
  return "";
}

// Every string keeps its text terminated inside its own block.
void ExpectTerminated(const OzmString_c &rString)
{
  if (rString.IsEmpty()) return;
  ASSERT_GT(rString.GetAllocatedSize(), rString.GetSize());
  EXPECT_EQ(rString.GetNonNullBuffer()[rString.GetSize()], 0);
}

class ShareOnCopy : public OzmTest::ShareOnCopyFixture
{
};

} // namespace

TEST(OzmString, BlocksFollowTheCapacityRule)
{
  struct Case
  {
    const char *szName;
    bool isExactSize;
    std::function<void(OzmString_c &)> fnFill;
    int64_t nAllocated;
  };
  const Case lCases[] = {
      {"10 characters assigned", false, [](OzmString_c &s) { s.Assign("0123456789"); }, 128},
      {"10 characters assigned, exact", true, [](OzmString_c &s) { s.Assign("0123456789"); }, 11},
      {"abc added to an empty string", false, [](OzmString_c &s) { s.Add("abc", 3); }, 128},
      {"abc added, exact", true, [](OzmString_c &s) { s.Add("abc", 3); }, 5},
      {"10 characters added, exact", true, [](OzmString_c &s) { s.Add("0123456789"); }, 12},
      {"200 characters assigned", false, [](OzmString_c &s) { s.Assign(std::string(200, 'x').c_str()); },
       402},
      {"grown by Add, exact", true,
       [](OzmString_c &s) {
         s.Assign("abc");
         s.Add("de", 2);
       },
       7},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmString_c oString;
    oString.SetExactSize(c.isExactSize);
    c.fnFill(oString);
    EXPECT_EQ(oString.GetAllocatedSize(), c.nAllocated);
    ExpectTerminated(oString);
  }
}

TEST(OzmString, ReservedBlockHoldsNoTextAndIsReplacedByTheFirstWrite)
{
  OzmString_c oString(100);
  EXPECT_TRUE(oString.IsEmpty());
  EXPECT_EQ(oString.GetAllocatedSize(), 202);
  EXPECT_STREQ(oString.GetNonNullBuffer(), "");
  OzmBLOBData_c *pReserved = oString.GetData();
  oString.Add("abc", 3);
  EXPECT_NE(oString.GetData(), pReserved);
  EXPECT_EQ(oString.GetAllocatedSize(), 128);
  EXPECT_EQ(Text(oString), "abc");

  // The reserved block serves writers that go through Reserve.
  OzmString_c oWritten(50);
  char *pWrite = oWritten.Reserve(5);
  memcpy(pWrite, "hello", 5);
  oWritten.SetSize(5);
  oWritten.UnlockBuffer();
  EXPECT_EQ(Text(oWritten), "hello");
  ExpectTerminated(oWritten);
}

TEST(OzmString, ReserveLeavesRoomForTheTerminator)
{
  OzmString_c oString("ab");
  char *pWrite = oString.Reserve(3);
  memcpy(pWrite, "cde", 3);
  oString.SetSize(5);
  oString.UnlockBuffer();
  EXPECT_EQ(Text(oString), "abcde");
  ExpectTerminated(oString);
}

TEST(OzmString, AssignHandlesLengthsNullsAndTheStringsOwnText)
{
  OzmString_c oString;
  oString.Assign("abcdef", 0);
  EXPECT_EQ(Text(oString), "abcdef") << "length 0 copies up to the terminator";
  oString.Assign("abcdef", 3);
  EXPECT_EQ(Text(oString), "abc");
  ExpectTerminated(oString);

  oString.Assign((const char *)nullptr, 5);
  EXPECT_TRUE(oString.IsEmpty());
  EXPECT_EQ(oString.GetData(), nullptr);
  oString.Assign("abc");
  oString.Assign("", 0);
  EXPECT_EQ(oString.GetData(), nullptr);
  oString.Assign("abc", -1);
  EXPECT_EQ(oString.GetData(), nullptr) << "a negative length copies nothing";

  oString.Assign("hello world");
  OzmBLOBData_c *pBlock = oString.GetData();
  oString.Assign(oString.GetNonNullBuffer(), (int)oString.GetSize());
  EXPECT_EQ(oString.GetData(), pBlock) << "assigning the own text changes nothing";
  EXPECT_EQ(Text(oString), "hello world");

  oString.Assign(oString.GetNonNullBuffer() + 2);
  EXPECT_EQ(Text(oString), "llo world");
  oString.Assign(oString.GetNonNullBuffer() + 4, 3);
  EXPECT_EQ(Text(oString), "wor");
  ExpectTerminated(oString);
}

TEST(OzmString, AssignFormsFromOtherStringsRangesAndSubstrings)
{
  OzmString_c oSource("hello world"), oString;
  oString.Assign(oSource, 5);
  EXPECT_EQ(Text(oString), "hello");
  EXPECT_EQ(oString.GetAllocatedSize(), 6) << "at most n characters in an exact block";
  oString.Assign(oSource, 100);
  EXPECT_EQ(Text(oString), "hello world");
  oString.Assign(oSource, 0);
  EXPECT_TRUE(oString.IsEmpty());

  const char *pText = oSource.GetNonNullBuffer();
  oString.AssignRange(pText + 6, pText + 11);
  EXPECT_EQ(Text(oString), "world");
  oString.AssignRange(pText + 6, pText + 6);
  EXPECT_TRUE(oString.IsEmpty()) << "an empty range is not the whole text";
  oString.AssignRange(pText + 6, pText + 2);
  EXPECT_TRUE(oString.IsEmpty());
  oString.AssignRange(nullptr, pText);
  EXPECT_TRUE(oString.IsEmpty());

  oString.AssignSubstring(oSource, 6, 100);
  EXPECT_EQ(Text(oString), "world") << "end clipped to the length";
  oString.AssignSubstring(oSource, 4, 4);
  EXPECT_TRUE(oString.IsEmpty());
  oString = oSource;
  oString.AssignSubstring(oString, 2, 5);
  EXPECT_EQ(Text(oString), "llo") << "substring of itself";
  EXPECT_EQ(Text(oSource), "hello world");
  ExpectTerminated(oString);
}

TEST_P(ShareOnCopy, CopiesShareTheBlockUntilAWrite)
{
  OzmString_c oFirst("shared text");
  OzmString_c oCopy(oFirst), oAssigned;
  oAssigned = oFirst;
  if (GetParam()) {
    EXPECT_EQ(oCopy.GetData(), oFirst.GetData());
    EXPECT_EQ(oAssigned.GetData(), oFirst.GetData());
    EXPECT_EQ(oFirst.GetData()->GetRefCount(), 3);
  } else {
    EXPECT_NE(oCopy.GetData(), oFirst.GetData());
    EXPECT_NE(oAssigned.GetData(), oFirst.GetData());
  }
  ExpectTerminated(oCopy);

  oCopy.Add("!", 1);
  oAssigned.SetCharacter(0, 'S');
  EXPECT_EQ(Text(oFirst), "shared text");
  EXPECT_EQ(Text(oCopy), "shared text!");
  EXPECT_EQ(Text(oAssigned), "Shared text");
  EXPECT_NE(oAssigned.GetData(), oFirst.GetData());

  OzmString_c oLowered(oFirst);
  oLowered.ToUpper();
  EXPECT_EQ(Text(oFirst), "shared text");
  EXPECT_EQ(Text(oLowered), "SHARED TEXT");
}

INSTANTIATE_TEST_SUITE_P(SharingOnAndOff, ShareOnCopy, ::testing::Bool());

TEST(OzmString, AssignmentTakesTheExactSizeFlagAndAppendingKeepsIt)
{
  OzmString_c oExact, oLoose("x");
  oExact.SetExactSize(true);
  oExact.Assign("abc");
  oLoose = oExact;
  EXPECT_TRUE(oLoose.IsExactSize());

  OzmString_c oTarget;
  oTarget.Add(oExact);
  EXPECT_FALSE(oTarget.IsExactSize()) << "an empty target shares the block but keeps its flag";
  EXPECT_EQ(oTarget.GetData(), oExact.GetData());
  oTarget.Prepend("<");
  EXPECT_FALSE(oTarget.IsExactSize());
  EXPECT_EQ(Text(oTarget), "<abc");

  OzmString_c *pNull = nullptr;
  oTarget = pNull;
  EXPECT_TRUE(oTarget.IsEmpty());
  oTarget = &oExact;
  EXPECT_EQ(Text(oTarget), "abc");
}

TEST(OzmString, AppendingForms)
{
  OzmString_c oString;
  oString.Add("ab");
  oString.Add(nullptr);
  oString.Add("", 0);
  oString.Add("cdef", 2);
  EXPECT_EQ(Text(oString), "abcd");
  oString.Add(oString);
  EXPECT_EQ(Text(oString), "abcdabcd") << "appending itself";
  oString.Add(oString.GetNonNullBuffer() + 1, 2);
  EXPECT_EQ(Text(oString), "abcdabcdbc") << "appending a part of its own text in place";
  ExpectTerminated(oString);

  OzmInlineString128 oInline("-inline");
  oString.Add(oInline);
  EXPECT_EQ(Text(oString), "abcdabcdbc-inline");

  OzmString_c oLower;
  oLower.AddLowerCase(OzmString_c("MiXeD \xC3\x89"));
  EXPECT_EQ(Text(oLower), "mixed \xC3\x89");

  OzmString_c oPrepended("tail");
  oPrepended.Prepend(OzmString_c("head-"));
  oPrepended.Prepend("0");
  EXPECT_EQ(Text(oPrepended), "0head-tail");
  OzmString_c oEmpty;
  oEmpty.Prepend("only");
  EXPECT_EQ(Text(oEmpty), "only");

  // Many small appends grow the block geometrically and stay terminated.
  OzmString_c oLong;
  std::string sExpected;
  for (int i = 0; i < 1000; ++i) {
    oLong.Add("xyz", 1 + i % 3);
    sExpected.append("xyz", 1 + i % 3);
  }
  EXPECT_EQ(Text(oLong), sExpected);
  EXPECT_LT(oLong.GetAllocatedSize(), 2 * (int64_t)sExpected.size() + 130);
  ExpectTerminated(oLong);
}

TEST(OzmString, LengthAndCharacterAccess)
{
  OzmString_c oString("abc\xE9");
  EXPECT_EQ(oString.GetCharacter(3), 0xE9);
  EXPECT_EQ(oString.GetCharacter(-1), 0);
  EXPECT_EQ(oString.GetCharacter(4), 0);
  EXPECT_EQ(OzmString_c().GetCharacter(0), 0);

  oString.SetCharacter(1, 'B');
  oString.SetCharacter(4, 'X');
  oString.SetCharacter(-1, 'X');
  EXPECT_EQ(Text(oString), "aBc\xE9");

  oString.SetLength(4);
  EXPECT_EQ(Text(oString), "aBc\xE9") << "SetLength(length) keeps the text";
  OzmString_c oShared(oString);
  oString.SetLength(2);
  EXPECT_EQ(Text(oString), "aB");
  EXPECT_EQ(Text(oShared), "aBc\xE9");
  ExpectTerminated(oString);
  oString.SetLength(0);
  EXPECT_EQ(oString.GetData(), nullptr);

  OzmString_c oOffsets("0123");
  EXPECT_EQ(oOffsets.GetOffsetOf(oOffsets.GetNonNullBuffer() + 3), 3);
  EXPECT_EQ(OzmString_c().GetOffsetOf((const char *)42), 42);
  EXPECT_EQ(OzmString_c().GetTextOrNull(), nullptr);
  EXPECT_STREQ(OzmString_c().GetNonNullBuffer(), "");
}

TEST(OzmString, MisuseEndsInTheFatalPath)
{
  OzmDebug_SetErrorFileFolder(OzmTest::MakeTempFolder("fatal").c_str());
  std::string sText = FatalText([] { OzmString_c oString(0); });
  EXPECT_NE(sText.find("Assertion failed at 3_Collections\\OzmString:"), std::string::npos) << sText;
  EXPECT_NE(sText.find("nLength > 0"), std::string::npos);
  EXPECT_NE(sText.find("If you really don't know the size you need at this point, you should use the "
                       "constructor OzmString_c()."),
            std::string::npos);

  OzmString_c oString("abc");
  sText = FatalText([&] { oString.SetLength(-1); });
  EXPECT_NE(sText.find("nLength >= 0"), std::string::npos) << sText;
  sText = FatalText([&] { oString.SetLength(4); });
  EXPECT_NE(sText.find("nLength <= (N32)GetSize()"), std::string::npos) << sText;
  EXPECT_NE(
      sText.find("You can only use this to reduce the size of the buffer relative to actual content.  Use "
                 "SetSize() if you need to set a size larger than size but smaller than allocated size."),
      std::string::npos);
  EXPECT_EQ(Text(oString), "abc");
}

TEST(OzmString, ComparisonTable)
{
  OzmString_c oEmpty;
  struct Case
  {
    const char *szA;
    const char *szB;
    bool isIgnoreCase;
    bool isEqual;
    int nCompare; // case-sensitive Compare
  };
  const Case lCases[] = {
      {"", "", false, true, 0},        {"", "a", false, false, -1},       {"b", "a", false, false, 1},
      {"\xE9", "z", false, false, 1},  {"ABC", "abc", true, true, -1},    {"ABC", "abcd", true, false, -1},
      {"ab", "abc", false, false, -1}, {"abc", "abc", false, true, 0},    {"abc", "abd", false, false, -1},
      {"[", "{", true, false, -1},     {"a\xC9", "A\xC9", true, true, 1},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(std::string(c.szA) + " / " + c.szB);
    OzmString_c oA(c.szA), oB(c.szB);
    EXPECT_EQ(oA.IsEqual(oB, c.isIgnoreCase), c.isEqual);
    EXPECT_EQ(oA.IsEqual(c.szB, c.isIgnoreCase), c.isEqual);
    EXPECT_EQ(oA.Compare(oB), c.nCompare);
    EXPECT_EQ(oB.Compare(oA), -c.nCompare);
    EXPECT_EQ(oA == oB, oA.IsEqual(oB, false));
    EXPECT_EQ(oA != oB, !oA.IsEqual(oB, false));
  }
  EXPECT_TRUE(oEmpty.IsEqual((const char *)nullptr));
  EXPECT_FALSE(OzmString_c("a").IsEqual((const char *)nullptr));
  EXPECT_EQ(oEmpty.Compare(oEmpty), 0);
  EXPECT_TRUE(OzmString_c("x") == "x");
  EXPECT_TRUE(OzmString_c("x") != "y");
}

TEST(OzmString, PrefixSuffixAndPartialComparisons)
{
  OzmString_c oText("Hello World");
  EXPECT_TRUE(oText.IsEqualN("Help", 3));
  EXPECT_FALSE(oText.IsEqualN("Help", 4));
  EXPECT_TRUE(oText.IsEqualN("hELLO", 5, true));
  EXPECT_TRUE(OzmString_c("ab").IsEqualN("ab", 10)) << "a common terminator ends the comparison";
  EXPECT_FALSE(oText.IsEqualN("", 0)) << "a non-empty string never equals an empty one";
  EXPECT_TRUE(OzmString_c().IsEqualN(nullptr, 5));
  EXPECT_FALSE(OzmString_c().IsEqualN(oText, 5));

  EXPECT_TRUE(oText.MatchesAt(OzmString_c("World"), 6));
  EXPECT_FALSE(oText.MatchesAt(OzmString_c("World!"), 6)) << "runs past the end";
  EXPECT_FALSE(oText.MatchesAt(OzmString_c("W"), -1));
  EXPECT_TRUE(oText.StartsWith(OzmString_c("hello"), true));
  EXPECT_FALSE(oText.StartsWith(OzmString_c("hello")));
  EXPECT_TRUE(oText.EndsWith(OzmString_c("WORLD"), true));
  EXPECT_TRUE(oText.EndsWith("World"));
  EXPECT_FALSE(OzmString_c("abc").EndsWith("abcd"));
  EXPECT_FALSE(OzmString_c("abc").EndsWith(OzmString_c("abcd")));
  EXPECT_TRUE(oText.StartsWith((const char *)nullptr));
  EXPECT_TRUE(OzmString_c().StartsWith((const char *)nullptr));
  EXPECT_FALSE(OzmString_c().StartsWith(""));
  EXPECT_TRUE(oText.StartsWith("Hell"));
}

TEST(OzmString, HashIsTheBLOBContentHash)
{
  EXPECT_EQ(OzmString_c().GetHash(), 0u);
  OzmString_c oText("name");
  EXPECT_EQ(oText.GetHash(), OzmMem_Hash32("name", 4));
  EXPECT_EQ(oText.GetHash(), OzmBasicString_c("name").GetHash());
}

TEST(OzmString, WideFormFollowsEveryChange)
{
  OzmString_c oText("Bl\xC3\xA5mann");
  EXPECT_EQ(Wide(oText), u"Blåmann");
  const char16_t *pCached = oText.GetNonNullBufferW();
  EXPECT_EQ(oText.GetNonNullBufferW(), pCached) << "built once";

  struct Change
  {
    const char *szName;
    std::function<void(OzmString_c &)> fnChange;
    const char16_t *szExpected;
  };
  const Change lChanges[] = {
      {"Add", [](OzmString_c &s) { s.Add("!", 1); }, u"Blåmann!"},
      {"SetCharacter", [](OzmString_c &s) { s.SetCharacter(0, 'b'); }, u"blåmann"},
      {"assignment", [](OzmString_c &s) { s = OzmString_c("other"); }, u"other"},
      {"ProxyBLOB Assign",
       [](OzmString_c &s) {
         OzmString_c oOther("proxy");
         static_cast<Ozm::KavraLib::ProxyBLOB &>(s).Assign(oOther);
       },
       u"proxy"},
      {"Replace", [](OzmString_c &s) { s.Replace('a', 'e'); }, u"Blåmenn"},
      {"ToUpper", [](OzmString_c &s) { s.ToUpper(); }, u"BLåMANN"},
      {"SetLength", [](OzmString_c &s) { s.SetLength(2); }, u"Bl"},
      {"Clear", [](OzmString_c &s) { s.Clear(); }, u""},
      {"Reserve and unlock",
       [](OzmString_c &s) {
         int64_t nSize = s.GetSize();
         *s.Reserve(1) = 'X';
         s.SetSize(nSize + 1);
         s.UnlockBuffer();
       },
       u"BlåmannX"},
      {"write through LockBuffer",
       [](OzmString_c &s) {
         s.LockBuffer("OzmStringTest")[1] = 'L';
         s.UnlockBuffer();
       },
       u"BLåmann"},
  };
  for (const Change &c : lChanges) {
    SCOPED_TRACE(c.szName);
    OzmString_c oString(oText);
    EXPECT_EQ(Wide(oString), u"Blåmann");
    c.fnChange(oString);
    EXPECT_EQ(Wide(oString), c.szExpected);
  }
  EXPECT_EQ(Wide(oText), u"Blåmann") << "copies changed, the original did not";

  OzmString_c oOther("other text"), oTarget("x");
  EXPECT_EQ(Wide(oTarget), u"x");
  oTarget = oOther;
  EXPECT_EQ(Wide(oTarget), u"other text");
}

TEST(OzmString, WideTextConversions)
{
  OzmString_c oFromWide(u"Ærø ✓");
  EXPECT_EQ(Text(oFromWide), "\xC3\x86r\xC3\xB8 \xE2\x9C\x93");
  OzmString_c oPart;
  oPart.Assign(u"abcdef", 3);
  EXPECT_EQ(Text(oPart), "abc");
  ExpectTerminated(oPart);
  oPart.Assign((const char16_t *)nullptr);
  EXPECT_TRUE(oPart.IsEmpty());
  const char16_t szLoneSurrogate[] = {u'a', 0xD800, u'b', 0};
  oPart.Assign(szLoneSurrogate);
  EXPECT_TRUE(oPart.IsEmpty()) << "text that cannot be converted gives an empty string";

  EXPECT_EQ(Wide(OzmString_c("\xE5")), u"å") << "bytes that are not UTF-8 read as Windows-1252";
  EXPECT_EQ(Wide(OzmString_c()), u"");
}

TEST(OzmString, BasicStringConversions)
{
  OzmBasicString_c oBasic(OzmString_c("type name"));
  EXPECT_STREQ(oBasic.GetBuffer(), "type name");
  oBasic.Assign(OzmString_c());
  EXPECT_EQ(oBasic.GetBuffer(), nullptr);
  oBasic.Assign(OzmString_c("x"));
  EXPECT_STREQ(oBasic.GetBuffer(), "x");

  OzmString_c oString(OzmBasicString_c("from basic"));
  EXPECT_EQ(Text(oString), "from basic");
  oString = OzmBasicString_c();
  EXPECT_TRUE(oString.IsEmpty());
}

TEST(OzmString, ProxyBLOBOperationsKeepTheTextTerminated)
{
  OzmBLOB_c oBytes("OzmStringTest", (int64_t)3);
  memcpy(oBytes.LockBuffer(), "xyz", 3);
  oBytes.UnlockBufferAndSetSize();
  OzmString_c oString;
  static_cast<Ozm::KavraLib::ProxyBLOB &>(oString).Assign(oBytes);
  EXPECT_EQ(Text(oString), "xyz");
  ExpectTerminated(oString);
}

// The class's own self test, and its three checks spelled out.
TEST(OzmString, SelfTest)
{
  char acResult[256] = "";
  EXPECT_EQ(OzmString_RunUnitTest(acResult, sizeof(acResult)), 3) << acResult;
  EXPECT_STREQ(acResult, "");

  OzmString_c oText("Testxxxx"), oCopy;
  oCopy = oText;
  oCopy.LimitLength(7);
  EXPECT_EQ(Text(oCopy), "...");
  EXPECT_EQ(Text(oText), "Testxxxx");

  OzmString_c *pString = new OzmString_c();
  EXPECT_NE(pString->Reserve(12345), nullptr);
  pString->UnlockBuffer();
  delete pString;

  OzmString_c oH("h"), oBack;
  oBack.Assign(oH.GetNonNullBufferW());
  EXPECT_EQ(Text(oBack), "h");
}
