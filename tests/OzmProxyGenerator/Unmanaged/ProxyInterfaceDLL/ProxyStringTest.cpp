// The proxy string: inline and heap storage with buffer reuse, byte-wise comparison, and the refusals of
// negative lengths, offsets, counts and indexes.
#include "ProxyString.h"

#include "ProxyException.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace Ozm::ProxyLib;

TEST(ProxyString, StoresShortTextsInlineAndReusesItsHeapBuffer)
{
  ProxyString s(std::string(127, 'a'));
  EXPECT_FALSE(s.IsOnHeap());
  s = std::string(128, 'b').c_str();
  EXPECT_TRUE(s.IsOnHeap());
  EXPECT_EQ(s.HeapCapacity(), 128);

  ProxyString t(std::string(200, 'c'));
  t = "short";
  EXPECT_EQ(t.HeapCapacity(), 200) << "a text that fits keeps the heap buffer";
  EXPECT_EQ(std::string(t), "short");
  t = std::string(300, 'd').c_str();
  EXPECT_EQ(t.HeapCapacity(), 300);
  t = t; // self-assignment keeps the text
  EXPECT_EQ(std::string(t), std::string(300, 'd'));

  t = (const char *)nullptr;
  EXPECT_FALSE(t.IsOnHeap());
  EXPECT_EQ(t.Length(), 0);
  EXPECT_STREQ(ProxyString((const char *)nullptr).c_str(), "");
  EXPECT_EQ(std::string(ProxyString("abcdef", 0)), "abcdef") << "length 0 takes the whole text";
}

TEST(ProxyString, ComparesBytesAndFindsAndCutsWithinBounds)
{
  const ProxyString s("hello");
  EXPECT_TRUE(s == s);
  EXPECT_FALSE(s < s);
  EXPECT_TRUE(ProxyString("") < ProxyString("a"));
  EXPECT_TRUE(ProxyString("\x7F") < ProxyString("\x80")) << "bytes compare unsigned";
  EXPECT_TRUE(s == "hello");

  struct Case
  {
    const char *szName;
    int nOffset, nCount;
    const char *szExpected;
  };
  const Case lCases[] = {{"count 0", 2, 0, ""}, {"past the end", 3, 10, "lo"}, {"at the length", 5, 1, ""}};
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(std::string(s.Substring(c.nOffset, c.nCount)), c.szExpected);
  }
  EXPECT_EQ(s.Find("l", 0), 2);
  EXPECT_EQ(s.Find("", 1), 1);
  EXPECT_EQ(s.Find("h", 5), -1) << "offset at the length";
  EXPECT_EQ(ProxyString("").Find("", 0), -1);

  try {
    s.Find("x", -1);
    ADD_FAILURE() << "negative offset accepted";
  } catch (const ArgumentException &e) {
    EXPECT_EQ(std::string(e.Message()), "An illegal argument was passed.\nArgument: offset");
  }
  EXPECT_THROW(s.Substring(0, -1), ArgumentException);
  EXPECT_THROW(s[5], ArgumentOutOfRangeException);
  EXPECT_THROW(s[-1], ArgumentOutOfRangeException);
  EXPECT_EQ(s[4], 'o');

  std::ostringstream o;
  o.width(8);
  o << s;
  EXPECT_EQ(o.str(), "   hello");
}
