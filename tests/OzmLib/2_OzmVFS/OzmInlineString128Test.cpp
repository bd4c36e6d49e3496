#include "2_OzmVFS/OzmInlineString128.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(OzmInlineString128, KeepsShortTextsInlineAndReusesTheHeap)
{
  OzmInlineString128 sEmpty, sNull(nullptr);
  EXPECT_STREQ(sEmpty.GetText(), "");
  EXPECT_STREQ(sNull.GetText(), "");
  EXPECT_EQ(sNull.GetLength(), 0u);

  const std::string s127(127, 'a'), s128(128, 'b'), s200(200, 'c');
  OzmInlineString128 s(s127.c_str());
  EXPECT_FALSE(s.IsOnHeap());
  EXPECT_EQ(s.GetText(), s127);
  OzmInlineString128 sLong(s128.c_str());
  EXPECT_TRUE(sLong.IsOnHeap());
  EXPECT_EQ(sLong.GetText(), s128);

  s = s200.c_str();
  EXPECT_EQ(s.GetHeapCapacity(), 200u);
  s = "0123456789";
  EXPECT_TRUE(s.IsOnHeap()) << "a large enough heap buffer is kept";
  EXPECT_EQ(s.GetHeapCapacity(), 200u);
  EXPECT_STREQ(s.GetText(), "0123456789");
  EXPECT_EQ(s.GetLength(), 10u);

  s.Assign("abcdef", 3);
  EXPECT_STREQ(s.GetText(), "abc");
  s.Assign("xyz", 0);
  EXPECT_STREQ(s.GetText(), "xyz") << "length 0 takes the whole text, heap buffer or not";
  s.Assign(s.GetText() + 1, 0);
  EXPECT_STREQ(s.GetText(), "yz") << "own text";

  OzmInlineString128 sCopy(sLong), sAssigned;
  sAssigned = sLong;
  sAssigned = sAssigned;
  EXPECT_EQ(sCopy.GetText(), s128);
  EXPECT_EQ(sAssigned.GetText(), s128);
  EXPECT_NE(sCopy.GetText(), sLong.GetText()) << "copies own their buffers";

  sAssigned = (const char *)nullptr;
  EXPECT_FALSE(sAssigned.IsOnHeap());
  EXPECT_STREQ(sAssigned.GetText(), "");
}

TEST(OzmText, StripComments)
{
  struct Case
  {
    const char *szName, *szIn, *szOut;
  };
  const Case lCases[] = {
      {"line comment", "a // b\nc", "a \nc"},
      {"block comment", "x /* y */ z", "x  z"},
      {"carriage return ends a line comment", "a//b\r\nc", "a\r\nc"},
      {"// inside quotes", "s = \"http://x\"; // note", "s = \"http://x\"; "},
      {"/* inside quotes", "\"/*\" k", "\"/*\" k"},
      {"escaped quote does not end a string", "\"a\\\"//b\" c", "\"a\\\"//b\" c"},
      {"line comment turns into a block comment", "// a /* b\nc */ d", " d"},
      {"quotes in comments are dropped", "a /* \" */ b // \"\nc", "a  b \nc"},
      {"line breaks inside block comments go", "a/*1\n2*/b", "ab"},
      {"unterminated block comment", "keep /* lost", "keep "},
      {"unterminated string", "\"// x", "\"// x"},
      {"lone slash and star stay", "a / b * c", "a / b * c"},
      {"empty", "", ""},
  };
  for (const Case &c : lCases) {
    std::vector<char> vText(c.szIn, c.szIn + strlen(c.szIn) + 1);
    vText.push_back('#'); // past the terminator: never touched
    OzmText_StripComments(vText.data());
    EXPECT_STREQ(vText.data(), c.szOut) << c.szName;
    EXPECT_EQ(vText.back(), '#') << c.szName;
  }
  OzmText_StripComments(nullptr);
}
