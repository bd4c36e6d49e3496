#include "3_Collections/OzmString.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/OzmTestSupport.h"

namespace {

std::string Text(const OzmString_c &rString)
{
  return std::string(rString.GetNonNullBuffer(), (size_t)rString.GetSize());
}

void ExpectTerminated(const OzmString_c &rString)
{
  if (rString.IsEmpty()) return;
  ASSERT_GT(rString.GetAllocatedSize(), rString.GetSize());
  EXPECT_EQ(rString.GetNonNullBuffer()[rString.GetSize()], 0);
}

struct EditCase
{
  const char *szName;
  const char *szText;
  std::function<int(OzmString_c &)> fnEdit; // returns the operation's result where it has one
  const char *szExpected;
  int nResult;
};

void RunEdits(const EditCase *pCases, size_t nCount)
{
  for (size_t i = 0; i < nCount; ++i) {
    const EditCase &c = pCases[i];
    SCOPED_TRACE(c.szName);
    OzmString_c oString(c.szText);
    OzmString_c oShared(oString);
    EXPECT_EQ(c.fnEdit(oString), c.nResult);
    EXPECT_EQ(Text(oString), c.szExpected);
    EXPECT_EQ(Text(oShared), c.szText) << "a copy sharing the block is never changed";
    ExpectTerminated(oString);
  }
}

std::vector<std::string> Parts(const OzmString_c *pParts, int nCount)
{
  std::vector<std::string> v;
  for (int i = 0; i < nCount; ++i)
    v.push_back(Text(pParts[i]));
  return v;
}

} // namespace

TEST(OzmStringEdit, Searching)
{
  OzmString_c oText("hello world");
  int nPosition = -1;
  EXPECT_TRUE(oText.Find(&nPosition, "world"));
  EXPECT_EQ(nPosition, 6);
  EXPECT_TRUE(oText.Find(&nPosition, "WORLD", true));
  EXPECT_FALSE(oText.Find(&nPosition, "WORLD"));
  EXPECT_FALSE(oText.Find(&nPosition, nullptr));
  EXPECT_TRUE(oText.Find(&nPosition, ""));
  EXPECT_EQ(nPosition, 0);
  EXPECT_FALSE(OzmString_c().Find(nullptr, "")) << "no block";
  EXPECT_TRUE(OzmString_c(16).Find(nullptr, "")) << "a block without text holds the empty text";
  EXPECT_TRUE(oText.Contains(OzmString_c("lo w")));
  EXPECT_TRUE(oText.Contains("LO W", true));
  EXPECT_FALSE(oText.Contains("xyz"));

  EXPECT_EQ(oText.FindCharacter(0, 'o'), 4);
  EXPECT_EQ(oText.FindCharacter(5, 'o'), 7);
  EXPECT_EQ(oText.FindCharacter(0, 'z'), 11);
  EXPECT_EQ(oText.FindCharacter(50, 'o'), 11);
  EXPECT_EQ(oText.FindCharacter(-3, 'h'), 0);
  EXPECT_EQ(oText.FindSubstring(0, "lo"), 3);
  EXPECT_EQ(oText.FindSubstring(4, "lo"), 11);
  EXPECT_EQ(oText.FindSubstring(0, nullptr), 11);
  EXPECT_EQ(OzmString_c().FindSubstring(0, "x"), 0);

  OzmString_c oPath("dir.d/name.tar.gz");
  EXPECT_EQ(oPath.FindLastCharacter('.', 0), oPath.GetNonNullBuffer() + 14);
  EXPECT_EQ(OzmString_c("x@y/z").FindLastCharacter('@', '/'), nullptr);
  OzmString_c oMarked("x/y@z");
  EXPECT_EQ(oMarked.FindLastCharacter('@', '/'), oMarked.GetNonNullBuffer() + 3);
  EXPECT_EQ(OzmString_c().FindLastCharacter('x', 0), nullptr);
}

TEST(OzmStringEdit, Tokens)
{
  OzmString_c oText("xxBARxx");
  EXPECT_TRUE(oText.ContainsAnyToken(OzmString_c("foo,BAR"), false, ','));
  EXPECT_TRUE(oText.ContainsAnyToken(OzmString_c("foo,bar"), true, ','));
  EXPECT_FALSE(oText.ContainsAnyToken(OzmString_c("foo,bar"), false, ','));
  EXPECT_FALSE(oText.ContainsAnyToken(OzmString_c(",,"), false, ',')) << "empty parts never match";
  EXPECT_FALSE(oText.ContainsAnyToken(OzmString_c(), false, ','));

  struct Case
  {
    const char *szA;
    const char *szB;
    bool isIgnoreCase;
    char cSeparator;
    bool isCommon;
  };
  const Case lCases[] = {
      {"a,b", "c,B", true, ',', true},
      {"a,b", "c,B", false, ',', false},
      {"a\t,x", "y,a", false, ',', true}, // control bytes are removed from the tokens
      {" a", "a", false, ',', false},     // blanks are not
      {",x", ",y", false, ',', true},     // two empty tokens are equal
      {"x,", "y,", false, ',', false},    // a last empty part is no token
      {"", "", false, ',', false},
      {"a;b", "b", false, ';', true},
      {"ab", "a", false, ',', false},
      {"a,b",
       "\xC3\xA9"
       "b",
       false, ',', true}, // so are bytes from 128 up
  };
  for (const Case &c : lCases)
    EXPECT_EQ(
        OzmString_c::HasCommonToken(OzmString_c(c.szA), OzmString_c(c.szB), c.isIgnoreCase, c.cSeparator),
        c.isCommon)
        << c.szA << " / " << c.szB;

  // A separator that would open token 1025 joins the last token with the rest.
  std::string sMany;
  for (int i = 0; i < 1030; ++i)
    sMany += "t" + std::to_string(i) + ",";
  EXPECT_TRUE(OzmString_c::HasCommonToken(OzmString_c(sMany.c_str()), OzmString_c("t1022"), false, ','));
  EXPECT_FALSE(OzmString_c::HasCommonToken(OzmString_c(sMany.c_str()), OzmString_c("t1025"), false, ','));
}

TEST(OzmStringEdit, Replacing)
{
  const EditCase lCases[] = {
      {"characters", "banana", [](OzmString_c &s) { return s.Replace('a', 'o'); }, "bonono", 3},
      {"no character", "banana", [](OzmString_c &s) { return s.Replace('x', 'o'); }, "banana", 0},
      {"without overlap", "aaaa", [](OzmString_c &s) { return s.Replace("aa", 2, "b", 1); }, "bb", 2},
      {"not found", "a", [](OzmString_c &s) { return s.Replace("aa", 2, "b", 1); }, "a", 0},
      {"longer", "abcabc", [](OzmString_c &s) { return s.Replace("bc", 2, "XYZ", 3); }, "aXYZaXYZ", 2},
      {"everything", "abab", [](OzmString_c &s) { return s.Replace("ab", 2, "", 0); }, "", 2},
      {"empty search text", "abc", [](OzmString_c &s) { return s.Replace("", 0, "x", 1); }, "abc", 0},
      {"markers", "x<a>old</a>y<a>old</a>",
       [](OzmString_c &s) { return s.ReplaceBetweenMarkers("<a>", "</a>", "new"); }, "x<a>new</a>y<a>new</a>",
       2},
      {"marker missing", "x<a>old",
       [](OzmString_c &s) { return s.ReplaceBetweenMarkers("<a>", "</a>", "new"); }, "x<a>old", 0},
      {"end marker first", "]x[y]",
       [](OzmString_c &s) {
         return s.ReplaceBetweenMarkers(OzmString_c("["), OzmString_c("]"), OzmString_c("-"));
       },
       "[-]x[y[-]", 2},
      {"shader call", "x = SampleBicubic2D(tex, uv.xy) + SampleBicubic2D(t2, p);",
       [](OzmString_c &s) {
         return (int)s.ReplaceRegExp("SampleBicubic2D\\(([a-zA-Z0-9_]+), ([a-zA-Z0-9_\\.]+)\\)",
                                     "texture2D(/0, /1).r", 0);
       },
       "x = texture2D(tex, uv.xy).r + texture2D(t2, p).r;", 1},
      {"match at the start", "abca", [](OzmString_c &s) { return (int)s.ReplaceRegExp("a", "X", 0); }, "XbcX",
       1},
      {"ignoring case", "aBc", [](OzmString_c &s) { return (int)s.ReplaceRegExp("b", "-", 1); }, "a-c", 1},
      {"escapes and missing groups", "k=v",
       [](OzmString_c &s) { return (int)s.ReplaceRegExp("(k)=(v)", "/1\\/0/x/9", 0); }, "v/0/x", 1},
      {"replacement contains the pattern", "aa",
       [](OzmString_c &s) { return (int)s.ReplaceRegExp("a", "aa", 0); }, "aaaa", 1},
      {"empty matches advance", "ab", [](OzmString_c &s) { return (int)s.ReplaceRegExp("x*", "-", 0); },
       "-a-b", 1},
      {"no match", "abc", [](OzmString_c &s) { return (int)s.ReplaceRegExp("z+", "-", 0); }, "abc", 0},
      {"invalid pattern", "abc", [](OzmString_c &s) { return (int)s.ReplaceRegExp("(a", "-", 0); }, "abc", 0},
  };
  RunEdits(lCases, std::size(lCases));

  OzmString_c oSelf("abcabc");
  EXPECT_EQ(oSelf.Replace(oSelf.GetNonNullBuffer() + 1, 2, oSelf.GetNonNullBuffer(), 1), 2)
      << "search and replacement texts inside the string itself";
  EXPECT_EQ(Text(oSelf), "aaaa");
}

TEST(OzmStringEdit, RemovingAndCutting)
{
  const EditCase lCases[] = {
      {"remove", "banana",
       [](OzmString_c &s) {
         s.Remove('a');
         return 0;
       },
       "bnn", 0},
      {"remove all", "aaa",
       [](OzmString_c &s) {
         s.Remove('a');
         return 0;
       },
       "", 0},
      {"whitespace", "a\tb\xC3\xA9 c\n",
       [](OzmString_c &s) {
         s.RemoveWhitespace();
         return 0;
       },
       "ab c", 0},
      {"trim", "xxaxyy",
       [](OzmString_c &s) {
         s.Trim('x', 'y');
         return 0;
       },
       "ax", 0},
      {"trim all blanks", "   ",
       [](OzmString_c &s) {
         s.Trim(' ', ' ');
         return 0;
       },
       "", 0},
      {"trim right only", "  a  ",
       [](OzmString_c &s) {
         s.TrimRight(' ');
         return 0;
       },
       "  a", 0},
      {"trim left only", "  a  ",
       [](OzmString_c &s) {
         s.TrimLeft(' ');
         return 0;
       },
       "a  ", 0},
      {"lower-case prefix", "isSealed",
       [](OzmString_c &s) {
         s.RemoveLowerCasePrefix();
         return 0;
       },
       "Sealed", 0},
      {"longer prefix", "lpcChildren",
       [](OzmString_c &s) {
         s.RemoveLowerCasePrefix();
         return 0;
       },
       "Children", 0},
      {"all lower case", "abc",
       [](OzmString_c &s) {
         s.RemoveLowerCasePrefix();
         return 0;
       },
       "", 0},
      {"from last", "a/b/c",
       [](OzmString_c &s) {
         s.TruncateEverythingFromLast("/");
         return 0;
       },
       "a/b", 0},
      {"after last", "a/b/c",
       [](OzmString_c &s) {
         s.TruncateEverythingUpToAndIncludingLast("/");
         return 0;
       },
       "c", 0},
      {"from last, absent", "a/b/c",
       [](OzmString_c &s) {
         s.TruncateEverythingFromLast("#");
         return 0;
       },
       "a/b/c", 0},
      {"after last, absent", "a/b/c",
       [](OzmString_c &s) {
         s.TruncateEverythingUpToAndIncludingLast('#');
         return 0;
       },
       "a/b/c", 0},
      {"from first, ignoring case", "abxcd",
       [](OzmString_c &s) {
         s.TruncateEverythingFromFirst('X', true);
         return 0;
       },
       "ab", 0},
      {"from first, case", "abxcd",
       [](OzmString_c &s) {
         s.TruncateEverythingFromFirst('X');
         return 0;
       },
       "abxcd", 0},
      {"from first text", "one::two::three",
       [](OzmString_c &s) {
         s.TruncateEverythingFromFirst("::");
         return 0;
       },
       "one", 0},
      {"from first at the start", "abc",
       [](OzmString_c &s) {
         s.TruncateEverythingFromFirst('a');
         return 0;
       },
       "", 0},
      {"overlapping last", "aaa",
       [](OzmString_c &s) {
         s.TruncateEverythingFromLast("aa");
         return 0;
       },
       "a", 0},
      {"after first text", "abcabc",
       [](OzmString_c &s) {
         s.TruncateEverythingUpToAndIncludingFirst("B", true);
         return 0;
       },
       "cabc", 0},
      {"after first character", "k=v=w",
       [](OzmString_c &s) {
         s.TruncateEverythingUpToAndIncludingFirst('=');
         return 0;
       },
       "v=w", 0},
      {"after last character", "abcabc",
       [](OzmString_c &s) {
         s.TruncateEverythingUpToAndIncludingLast('b');
         return 0;
       },
       "c", 0},
      {"limit for display", "Hello world again",
       [](OzmString_c &s) {
         s.LimitLength(12);
         return 0;
       },
       "Hello...", 0},
      {"limit without a break", "Testxxxx",
       [](OzmString_c &s) {
         s.LimitLength(7);
         return 0;
       },
       "...", 0},
      {"limit at the length", "abc defg",
       [](OzmString_c &s) {
         s.LimitLength(8);
         return 0;
       },
       "abc...", 0},
      {"below the limit", "abc def",
       [](OzmString_c &s) {
         s.LimitLength(8);
         return 0;
       },
       "abc def", 0},
      {"trailing character", "a  ",
       [](OzmString_c &s) {
         s.EnsureTrailingCharacter('/');
         return 0;
       },
       "a/", 0},
      {"trailing character present", "a/",
       [](OzmString_c &s) {
         s.EnsureTrailingCharacter('/');
         return 0;
       },
       "a/", 0},
      {"trailing character, blanks", "   ",
       [](OzmString_c &s) {
         s.EnsureTrailingCharacter('/');
         return 0;
       },
       "", 0},
      {"comments", "a // b\nc",
       [](OzmString_c &s) {
         s.RemoveComments();
         return 0;
       },
       "a \nc", 0},
      {"block comment", "x /* y */ z",
       [](OzmString_c &s) {
         s.RemoveComments();
         return 0;
       },
       "x  z", 0},
      {"only a comment", "// all",
       [](OzmString_c &s) {
         s.RemoveComments();
         return 0;
       },
       "", 0},
  };
  RunEdits(lCases, std::size(lCases));
  OzmString_c oComment("// all");
  oComment.RemoveComments();
  EXPECT_EQ(oComment.GetData(), nullptr) << "an edit that leaves nothing empties the string";
}

TEST(OzmStringEdit, LinesAndParentheses)
{
  OzmString_c oText("l1\r\n\nl2\nl3"), oLine;
  oText.ExtractFirstLine(oLine);
  EXPECT_EQ(Text(oLine), "l1");
  EXPECT_EQ(Text(oText), "l2\nl3");
  oText.ExtractFirstLine(oLine);
  oText.ExtractFirstLine(oLine);
  EXPECT_EQ(Text(oLine), "l3");
  EXPECT_TRUE(oText.IsEmpty()) << "no line break left";

  OzmString_c oArgs;
  EXPECT_EQ(oArgs.AssignUpToClosingParenthesis("a(b)c)d"), ')');
  EXPECT_EQ(Text(oArgs), "a(b)c");
  EXPECT_EQ(oArgs.AssignUpToClosingParenthesis("abc"), 0);
  EXPECT_EQ(Text(oArgs), "abc");
  EXPECT_EQ(oArgs.AssignUpToClosingParenthesis(")x"), ')');
  EXPECT_TRUE(oArgs.IsEmpty());
  EXPECT_EQ(oArgs.AssignUpToClosingParenthesis(nullptr), 0);
}

TEST(OzmStringEdit, CollapsingAndLayout)
{
  const EditCase lCases[] = {
      {"dots and spaces", "a . . b...  c  ",
       [](OzmString_c &s) {
         s.CollapseDotsAndSpaces();
         return 0;
       },
       "a . b... c", 0},
      {"dots", "x.. . y",
       [](OzmString_c &s) {
         s.CollapseDotsAndSpaces();
         return 0;
       },
       "x. y", 0},
      {"four dots stay", "x....y",
       [](OzmString_c &s) {
         s.CollapseDotsAndSpaces();
         return 0;
       },
       "x....y", 0},
      {"spaces", "a      b  ",
       [](OzmString_c &s) {
         s.CollapseSpaces();
         return 0;
       },
       "a b", 0},
      {"blanks before line breaks", "a  \t \nb            \n", // 12 blanks
       [](OzmString_c &s) {
         s.RemoveBlanksBeforeLineBreaks();
         return 0;
       },
       "a\nb\n", 0},
      {"word wrap", "the quick  brown fox jumps",
       [](OzmString_c &s) {
         s.WordWrap(10);
         return 0;
       },
       "the quick\nbrown fox\njumps", 0},
      {"long first word", " abcdefghijkl x",
       [](OzmString_c &s) {
         s.WordWrap(5);
         return 0;
       },
       "\nabcdefghijkl\nx", 0},
      {"reverse", "abc",
       [](OzmString_c &s) {
         s.Reverse();
         return 0;
       },
       "cba", 0},
      {"upper", "aBc1\xC3\xA9",
       [](OzmString_c &s) {
         s.ToUpper();
         return 0;
       },
       "ABC1\xC3\xA9", 0},
      {"lower", "aBC1\xC3\x89",
       [](OzmString_c &s) {
         s.ToLower();
         return 0;
       },
       "abc1\xC3\x89", 0},
  };
  RunEdits(lCases, std::size(lCases));
}

TEST(OzmStringEdit, SplittingAndTokens)
{
  struct Case
  {
    const char *szText;
    int nMax;
    int nCount;
    std::vector<std::string> vParts; // all nMax parts
  };
  const Case lCases[] = {
      {"a,b,c", 2, 2, {"a", "b,c"}}, {"a,b,", 5, 2, {"a", "b", "", "", ""}}, {"", 3, 0, {"", "", ""}},
      {"a,b,c", 1, 1, {"a,b,c"}},    {",,", 5, 2, {"", "", "", "", ""}},     {"a,,b", 3, 3, {"a", "", "b"}},
      {"a,b,,", 2, 2, {"a", "b,,"}},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szText);
    std::vector<OzmString_c> vParts(c.nMax, OzmString_c("stale"));
    EXPECT_EQ(OzmString_c(c.szText).Split(vParts.data(), c.nMax, ','), c.nCount);
    EXPECT_EQ(Parts(vParts.data(), c.nMax), c.vParts);
  }
  OzmString_c aSelf[2] = {OzmString_c("x,y"), OzmString_c()};
  EXPECT_EQ(aSelf[0].Split(aSelf, 2, ','), 2) << "the text may be one of its parts";
  EXPECT_EQ(Parts(aSelf, 2), (std::vector<std::string>{"x", "y"}));

  // name:value pairs, read the way callers walk them
  OzmString_c oList("a:1,  b:2,c:3"), oToken;
  std::vector<std::string> vTokens;
  for (int nStart = 0; nStart < oList.GetSize();) {
    nStart = oList.ReadToken(nStart, oToken, ',', ' ') + 1;
    vTokens.push_back(Text(oToken));
  }
  EXPECT_EQ(vTokens, (std::vector<std::string>{"a:1", "b:2", "c:3"}));
  EXPECT_EQ(oList.ReadToken(0, oToken, ',', ' '), 3);
  EXPECT_EQ(oList.ReadToken(10, oToken, ',', ' '), 12) << "end reached after a token: length - 1";
  EXPECT_EQ(oList.ReadToken(13, oToken, ',', ' '), 13);
  EXPECT_TRUE(oToken.IsEmpty());
  OzmString_c oEnd("a,");
  EXPECT_EQ(oEnd.ReadToken(2, oToken, ',', 0), 2);
  oList.ReadToken(0, oList, ',', ' ');
  EXPECT_EQ(Text(oList), "a:1") << "the token may go into the string itself";
}

TEST(OzmStringEdit, Paths)
{
  struct Case
  {
    const char *szPath;
    const char *szDirectory;
    const char *szFileName;
    const char *szBaseName;
    const char *szWithoutExtension;
  };
  const Case lCases[] = {
      {"a/b/c.txt", "a/b", "c.txt", "c", "a/b/c"},
      {"c.txt", "", "c.txt", "c", "c"},
      {"x\\y\\z", "x/y", "z", "z", "x\\y\\z"},
      {"dir.old/file", "dir.old", "file", "file", "dir.old/file"},
      {"dir/file.tar.gz", "dir", "file.tar.gz", "file.tar", "dir/file.tar"},
      {"a\\b/c\\d.e", "a/b/c", "d.e", "d", "a\\b/c\\d"},
      {"", "", "", "", ""},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szPath);
    OzmString_c oPath(c.szPath), oOut("stale");
    OzmString_c::GetDirectory(oOut, oPath);
    EXPECT_EQ(Text(oOut), c.szDirectory);
    OzmString_c::GetFileName(oOut, oPath);
    EXPECT_EQ(Text(oOut), c.szFileName);
    OzmString_c::GetFileNameWithoutExtension(oOut, oPath);
    EXPECT_EQ(Text(oOut), c.szBaseName);
    EXPECT_EQ(Text(oPath), c.szPath) << "the path stays as it was";
    oPath.RemoveExtension();
    EXPECT_EQ(Text(oPath), c.szWithoutExtension);
  }
  OzmString_c oSelf("p\\q\\r");
  OzmString_c::GetDirectory(oSelf, oSelf);
  EXPECT_EQ(Text(oSelf), "p/q");
  OzmString_c oSlashes("a\\b\\c");
  oSlashes.ConvertBackslashes();
  EXPECT_EQ(Text(oSlashes), "a/b/c");
}

// The temporary-file suffix: added once, removed only where present, case ignored when testing for it.
TEST(OzmStringEdit, TemporarySuffix)
{
  const struct
  {
    const char *szText;
    bool isAdded;
    const char *szAfterAdd;
    bool isRemoved;
    const char *szAfterRemove;
  } aCases[] = {
      {"a.osf", true, "a.osfhtmp", false, "a.osf"},
      {"a.osf.htmp", false, "a.osf.htmp", true, "a.osf."},
      {"a.HTMP", false, "a.HTMP", true, "a."},
      {"htm", true, "htmhtmp", false, "htm"},
      {"", true, "htmp", false, ""},
  };
  for (const auto &r : aCases) {
    OzmString_c cAdd(r.szText), cRemove(r.szText);
    EXPECT_EQ(cAdd.AddTempSuffix(), r.isAdded) << r.szText;
    EXPECT_STREQ(cAdd.GetNonNullBuffer(), r.szAfterAdd);
    EXPECT_EQ(cRemove.RemoveTempSuffix(), r.isRemoved) << r.szText;
    EXPECT_STREQ(cRemove.GetNonNullBuffer(), r.szAfterRemove);
  }
}
