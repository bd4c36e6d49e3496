#include "2_Misc/OzmAlias.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmFileInterface.h"
#include "3_Collections/OzmString.h"
#include "common/OzmTestSupport.h"

namespace {

std::string Text(const OzmString_c &rText)
{
  return std::string(rText.GetNonNullBuffer(), (size_t)rText.GetSize());
}

void Set(const std::string &sName, const std::string &sValue)
{
  OzmAlias_Set(OzmString_c(sName.c_str()), OzmString_c(sValue.c_str()));
}

// Every test starts and ends with an empty table.
class OzmAlias : public ::testing::Test
{
protected:
  void SetUp() override { OzmAlias_DeInit(); }
  void TearDown() override { OzmAlias_DeInit(); }
};

} // namespace

TEST_F(OzmAlias, ExpandsPassAfterPassAndEndsCyclesWithAnError)
{
  Set("@KAVRA3_HOME@", "D:/Engine");
  Set("@A@", "x@B@y");
  Set("@B@", "z");
  Set("@LATE@", "1@EARLY@"); // names an alias that a pass has already gone by
  Set("@EARLY@", "2");
  Set("@EMPTY@", "e");
  Set("@EMPTY@", ""); // a known alias may become empty
  Set("@C1@", "@C2@");
  Set("@C2@", "(@C1@)");
  Set("@SELF@", "a@SELF@");
  // 2^24 copies of a 64-byte text: far past the growth limit after a few passes.
  for (int i = 0; i < 24; ++i)
    Set("@G" + std::to_string(i) + "@",
        i == 23 ? std::string(64, 'g') : "@G" + std::to_string(i + 1) + "@@G" + std::to_string(i + 1) + "@");

  struct Case
  {
    const char *szWhat;
    std::string sText;
    bool isExpanded;
    std::string sResult; // the text itself when the expansion fails
  };
  const Case lCases[] = {
      {"home alias in a path", "@KAVRA3_HOME@/shaders", true, "D:/Engine/shaders"},
      {"no '@' at all", "plain/path.txt", true, "plain/path.txt"},
      {"a value naming another alias", "@A@", true, "xzy"},
      {"every occurrence", "@B@-@B@@B@", true, "z-zz"},
      {"a second pass for an alias ordered earlier", "<@LATE@>", true, "<12>"},
      {"names are case-sensitive", "@kavra3_home@/x", true, "@kavra3_home@/x"},
      {"unknown alias left as it is", "@NOPE@/@B@", true, "@NOPE@/z"},
      {"lone '@' characters", "a@b@@", true, "a@b@@"},
      {"an alias that became empty", "[@EMPTY@]", true, "[]"},
      {"expands to nothing", "@EMPTY@", true, ""},
      {"two aliases naming each other", "@C1@/x", false, "@C1@/x"},
      {"an alias naming itself", "@SELF@", false, "@SELF@"},
      {"growth past the limit", "@G0@", false, "@G0@"},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szWhat);
    OzmString_c oText(c.sText.c_str());
    EXPECT_EQ(OzmAlias_Expand(oText), c.isExpanded);
    EXPECT_EQ(Text(oText), c.sResult);
  }
}

TEST_F(OzmAlias, ANestingAsDeepAsTheTableIsNotTakenForACycle)
{
  // @N9@ -> @N8@ -> ... -> @N0@ -> end: each alias is ordered before the one naming it, so every pass
  // resolves one level and ten passes are needed with ten aliases in the table.
  for (int i = 0; i < 10; ++i)
    Set("@N" + std::to_string(i) + "@", i == 0 ? "end" : "@N" + std::to_string(i - 1) + "@");
  OzmString_c oText("@N9@");
  EXPECT_TRUE(OzmAlias_Expand(oText));
  EXPECT_EQ(Text(oText), "end");

  Set("@N0@", "@N9@"); // now a cycle through all ten
  oText = "@N9@";
  EXPECT_FALSE(OzmAlias_Expand(oText));
  EXPECT_EQ(Text(oText), "@N9@");
}

TEST_F(OzmAlias, SetAndGet)
{
  OzmString_c oValue("untouched");
  EXPECT_FALSE(OzmAlias_Get(OzmString_c("@X@"), oValue));
  EXPECT_EQ(Text(oValue), "untouched");

  Set("@X@", ""); // unknown and empty: nothing is added
  EXPECT_FALSE(OzmAlias_Get(OzmString_c("@X@"), oValue));
  Set("", "value"); // an empty name could never be replaced
  EXPECT_FALSE(OzmAlias_Get(OzmString_c(""), oValue));

  Set("@X@", "one");
  Set("@X@", "one");
  ASSERT_TRUE(OzmAlias_Get(OzmString_c("@X@"), oValue));
  EXPECT_EQ(Text(oValue), "one");
  Set("@X@", "two");
  ASSERT_TRUE(OzmAlias_Get(OzmString_c("@X@"), oValue));
  EXPECT_EQ(Text(oValue), "two");
  EXPECT_FALSE(OzmAlias_Get(OzmString_c("@x@"), oValue)) << "case-sensitive";

  Set("@X@", "");
  ASSERT_TRUE(OzmAlias_Get(OzmString_c("@X@"), oValue));
  EXPECT_EQ(Text(oValue), "");

  OzmAlias_DeInit();
  EXPECT_FALSE(OzmAlias_Get(OzmString_c("@X@"), oValue));
}

TEST_F(OzmAlias, InitDefinesTheFolderAliasesThatEveryPathExpands)
{
  char szPath[kOzmFile_PathRoom];
  ASSERT_TRUE(OzmFile_NormalizePath(szPath, "@KAVRA3_WORK@/x", sizeof szPath));
  EXPECT_STREQ(szPath, "@KAVRA3_WORK@/x") << "before the start: nothing to expand";
  OzmAlias_Init();
  OzmString_c oValue;
  ASSERT_TRUE(OzmAlias_Get(OzmString_c("@KAVRA3_HOME@"), oValue));
  EXPECT_EQ(Text(oValue), OzmFile_GetOzmHome());
  ASSERT_TRUE(OzmAlias_Get(OzmString_c("@KAVRA3_WORK@"), oValue));
  EXPECT_EQ(Text(oValue), OzmTest::WorkFolder());

  // Every entry function sees the expanded path.
  const std::string sRoot = OzmTest::MakeTempFolder("alias");
  EXPECT_TRUE(OzmFileSystem_CreateFolder("  @KAVRA3_WORK@\\alias\\made"));
  EXPECT_TRUE(std::filesystem::is_directory(sRoot + "/made"));
  ASSERT_TRUE(OzmFile_NormalizePath(szPath, "@KAVRA3_WORK@/alias/made", sizeof szPath));
  EXPECT_EQ(std::string(szPath), sRoot + "/made");
}

TEST_F(OzmAlias, PathsThatDoNotExpandOrDoNotFitAreRefused)
{
  OzmAlias_Init();
  Set("@LOOP@", "x/@LOOP@");
  Set("@E@", "e");
  Set("@E@", "");
  char szPath[400];

  struct Case
  {
    const char *szWhat;
    std::string sSource;
    bool isFit;
    std::string sResult;
  };
  const Case lCases[] = {
      {"259 characters fit", "@P@", true, std::string(259, 'p')},
      {"260 characters do not", "@P@q", false, ""},
      {"300 characters are refused, not shortened", "@P@" + std::string(41, 'q'), false, ""},
      {"a cycle", "@LOOP@/f.txt", false, ""},
      {"a path that expands to nothing", "@E@", false, ""},
      {"unknown aliases stay", "@UNKNOWN@/f", true, "@UNKNOWN@/f"},
  };
  Set("@P@", std::string(259, 'p'));
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szWhat);
    strcpy(szPath, "untouched");
    EXPECT_EQ(OzmFile_NormalizePath(szPath, c.sSource.c_str(), kOzmFile_PathRoom), c.isFit);
    EXPECT_EQ(std::string(szPath), c.isFit ? c.sResult : "untouched");
  }
  EXPECT_FALSE(OzmFileSystem_CreateFolder("@LOOP@"));

  // The path expansion on its own: a result must stay below the capacity; a path without aliases is left
  // alone.
  strcpy(szPath, "@P@");
  OzmAlias_ExpandPath(szPath, 260);
  EXPECT_EQ(std::string(szPath), std::string(259, 'p'));
  strcpy(szPath, "@P@q");
  OzmAlias_ExpandPath(szPath, 260);
  EXPECT_STREQ(szPath, "") << "260 characters at capacity 260 are refused";
  strcpy(szPath, "@UNKNOWN@");
  OzmAlias_ExpandPath(szPath, 5);
  EXPECT_STREQ(szPath, "@UNKNOWN@") << "nothing expanded, nothing refused";
}

TEST_F(OzmAlias, ThreadsSetAndExpandTheTableTogether)
{
  OzmAlias_Init();
  Set("@SHARED@", "s");
  const std::string sWork = OzmTest::WorkFolder();
  std::vector<std::thread> lThreads;
  std::vector<int> lFailures(4, 0);
  for (int t = 0; t < 4; ++t)
    lThreads.emplace_back([t, &lFailures, &sWork]() {
      const std::string sName = "@T" + std::to_string(t) + "@";
      for (int i = 0; i < 300; ++i) {
        Set(sName, i % 2 ? "a" : "bb");
        OzmString_c oText((sName + "/@SHARED@").c_str());
        OzmAlias_Expand(oText);
        if (Text(oText) != "a/s" && Text(oText) != "bb/s") ++lFailures[t];
        char szPath[kOzmFile_PathRoom];
        if (!OzmFile_NormalizePath(szPath, "@KAVRA3_WORK@/x", sizeof szPath) || sWork + "/x" != szPath)
          ++lFailures[t];
      }
    });
  for (std::thread &rThread : lThreads)
    rThread.join();
  for (int t = 0; t < 4; ++t)
    EXPECT_EQ(lFailures[t], 0) << "thread " << t;
}
