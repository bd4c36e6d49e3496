#include "3_Collections/OzmString.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "2_Misc/OzmFile.h"
#include "common/OzmTestSupport.h"

namespace {

std::string Text(const OzmString_c &rText)
{
  return std::string(rText.GetNonNullBuffer(), (size_t)rText.GetSize());
}

OzmString_c Make(const std::string &sText)
{
  OzmString_c oText;
  if (!sText.empty()) oText.Add(sText.data(), (int)sText.size());
  return oText;
}

std::string WithCRLF(const std::string &sText)
{
  std::string sOut;
  for (char c : sText) {
    if (c == '\n') sOut += '\r';
    sOut += c;
  }
  return sOut;
}

std::string ManyLines()
{
  std::string sText;
  for (int i = 0; i < 20000; ++i)
    sText += "line " + std::to_string(i) + "\n";
  return sText;
}

} // namespace

TEST(OzmStringFile, WritesCRLFAndReadsBackTheSameText)
{
  const std::string sRoot = OzmTest::MakeTempFolder("text");
  struct Case
  {
    const char *szWhat;
    std::string sText;
  };
  const Case lCases[] = {
      {"empty text, empty file", ""},
      {"one line without a line feed", "one line"},
      {"line feeds", "a\nb\n\n"},
      {"a text ending without a line feed", "a\nlast"},
      {"carriage returns in memory survive", "a\r\nb\rc"},
      {"a line longer than a write piece", std::string(100000, 'x') + "\nend\n"},
      {"many lines past a write piece", ManyLines()},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szWhat);
    const std::string sPath = sRoot + "/t.txt";
    EXPECT_TRUE(Make(c.sText).WriteTextFile(sPath.c_str(), false));
    EXPECT_EQ(OzmTest::ReadFile(sPath), WithCRLF(c.sText));

    OzmString_c oBack("stale");
    EXPECT_TRUE(oBack.ReadTextFile(sPath.c_str(), false));
    EXPECT_EQ(Text(oBack), c.sText);
    EXPECT_TRUE(oBack.WriteTextFile(OzmString_c(sPath.c_str()), false));
    EXPECT_EQ(OzmTest::ReadFile(sPath), WithCRLF(c.sText)) << "written again: the same bytes";
  }
}

TEST(OzmStringFile, ReadsFromOpenFiles)
{
  const std::string sPath = OzmTest::MakeTempFolder("open") + "/f.txt";
  OzmTest::WriteFile(sPath, "01\r\n23\r\r\n4");
  OzmFile_c oFile(sPath.c_str(), OzmFile_c::eModeRead);
  ASSERT_TRUE(oFile.IsOpen());

  OzmString_c oText;
  ASSERT_TRUE(oText.ReadFile(oFile));
  EXPECT_EQ(Text(oText), "01\r\n23\r\r\n4") << "line ends as they are";
  ASSERT_TRUE(oText.ReadTextFile(oFile));
  EXPECT_EQ(Text(oText), "01\n23\r\n4") << "from the start whatever the position";

  ASSERT_EQ(oFile.Seek(2, OzmFile_c::eSeekBegin), 2);
  ASSERT_TRUE(oText.ReadTextFile(oFile, 5));
  EXPECT_EQ(Text(oText), "\n23\r");
  EXPECT_EQ(oFile.Tell(), 7);

  struct Case
  {
    const char *szWhat;
    int64_t nLength;
  };
  const Case lRefused[] = {{"past the end", 5}, {"negative", -1}, {"larger than any string", INT64_MAX}};
  for (const Case &c : lRefused) {
    SCOPED_TRACE(c.szWhat);
    oText = "stale";
    EXPECT_FALSE(oText.ReadTextFile(oFile, c.nLength));
    EXPECT_TRUE(oText.IsEmpty());
  }
  oText = "stale";
  EXPECT_TRUE(oText.ReadTextFile(oFile, 0));
  EXPECT_TRUE(oText.IsEmpty());

  OzmFile_c oClosed;
  oText = "stale";
  EXPECT_FALSE(oText.ReadTextFile(oClosed));
  EXPECT_TRUE(oText.IsEmpty());
  oText = "stale";
  EXPECT_FALSE(oText.ReadFile(oClosed));
  EXPECT_TRUE(oText.IsEmpty());
}

TEST(OzmStringFile, FailuresAreReported)
{
  const std::string sRoot = OzmTest::MakeTempFolder("fail");
  OzmString_c oText("stale");
  EXPECT_FALSE(oText.ReadTextFile((sRoot + "/missing.txt").c_str(), false));
  EXPECT_TRUE(oText.IsEmpty());

  EXPECT_FALSE(OzmString_c("x").WriteTextFile((sRoot + "/no/such/folder.txt").c_str(), false));
  EXPECT_FALSE(std::filesystem::exists(sRoot + "/no"));
  // A device that takes no bytes: the file opens, the writes do not complete.
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_FALSE(Make(ManyLines()).WriteTextFile("/dev/full", false));
  }
}

TEST(OzmStringFile, WriteIfChangedLeavesEqualFilesAlone)
{
  const std::string sRoot = OzmTest::MakeTempFolder("changed");
  const std::string sPath = sRoot + "/f.txt";
  const auto tOld = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
  struct Case
  {
    const char *szWhat;
    std::string sOnDisk; // empty: no file
    std::string sText;
    bool isRewritten;
  };
  const Case lCases[] = {
      {"equal with CRLF line ends", "a\r\nb\r\n", "a\nb\n", false},
      {"equal with LF line ends", "a\nb", "a\nb", false},
      {"equal and empty", "", "", false},
      {"different text", "a\r\nb\r\n", "a\nc\n", true},
      {"a prefix of the file", "a\r\nbc", "a\nb", true},
      {"a much larger file", std::string(1000, 'a'), "a", true},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szWhat);
    OzmTest::WriteFile(sPath, c.sOnDisk);
    std::filesystem::last_write_time(sPath, tOld);
    EXPECT_TRUE(Make(c.sText).WriteTextFileIfChanged(sPath.c_str(), false));
    EXPECT_EQ(std::filesystem::last_write_time(sPath) != tOld, c.isRewritten);
    EXPECT_EQ(OzmTest::ReadFile(sPath), c.isRewritten ? WithCRLF(c.sText) : c.sOnDisk);
  }
  const std::string sNew = sRoot + "/new.txt";
  EXPECT_TRUE(OzmString_c("n\n").WriteTextFileIfChanged(OzmString_c(sNew.c_str()), false));
  EXPECT_EQ(OzmTest::ReadFile(sNew), "n\r\n");
}

TEST(OzmStringFile, HomePrefix)
{
  const std::string sHome = OzmTest::MakeTempFolder("home");
  setenv("KAVRA3_HOME", sHome.c_str(), 1); // read on the first home request of this process
  ASSERT_EQ(std::string(OzmFile_GetOzmHome()), sHome);
  EXPECT_TRUE(OzmString_c("h\n").WriteTextFile("h.txt", true));
  EXPECT_EQ(OzmTest::ReadFile(sHome + "/h.txt"), "h\r\n");
  OzmString_c oText;
  EXPECT_TRUE(oText.ReadTextFile("h.txt", true));
  EXPECT_EQ(Text(oText), "h\n");
}

TEST(OzmStringSelfTest, Cases)
{
  struct Case
  {
    const char *szWhat;
    std::function<std::string()> fnRun;
    std::string sExpected;
  };
  const Case lCases[] = {
      {"LimitLength(7) of a copy of Testxxxx",
       []() {
         OzmString_c oText("Testxxxx"), oCopy;
         oCopy = oText;
         oCopy.LimitLength(7);
         return Text(oCopy) + "|" + Text(oText);
       },
       "...|Testxxxx"},
      {"room for 12345 more bytes, unlocked and deleted",
       []() {
         OzmString_c *pText = new OzmString_c();
         const bool isRoom = pText->Reserve(12345) != nullptr && pText->GetAllocatedSize() > 12345;
         pText->UnlockBuffer();
         delete pText;
         return std::string(isRoom ? "room" : "no room");
       },
       "room"},
      {"h through UTF-16 and back",
       []() {
         OzmString_c oH("h"), oBack;
         oBack.Assign(oH.GetNonNullBufferW());
         return Text(oBack);
       },
       "h"},
      {"the whole self test",
       []() {
         char szResult[128] = "";
         return std::to_string(OzmString_RunUnitTest(szResult, sizeof szResult)) + szResult;
       },
       "3"},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szWhat);
    EXPECT_EQ(c.fnRun(), c.sExpected);
  }
}
