#include "2_Misc/OzmFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "common/OzmTestSupport.h"

namespace {

std::string Text(const OzmString_c &rText)
{
  return std::string(rText.GetNonNullBuffer(), (size_t)rText.GetSize());
}

} // namespace

TEST(OzmFileList, SplitPath)
{
  struct Case
  {
    const char *szPath;
    bool isName;
    const char *szFolder;
    const char *szName;
  };
  const Case lCases[] = {
      {"a/b/", true, "a", "b"},
      {"a\\b\\c.txt", true, "a/b", "c.txt"},
      {"file.txt", true, "", "file.txt"},
      {"dir//", true, "", "dir"},
      {"/a", true, "", "a"},
      {"//server\\share\\x", true, "//server/share", "x"},
      {"a//b", true, "a/", "b"},
      {"/", false, "", ""},
      {"", false, "", ""},
      {nullptr, false, "", ""},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szPath ? c.szPath : "null");
    OzmString_c oFolder("old folder"), oName("old name");
    EXPECT_EQ(OzmFile_SplitPath(oFolder, oName, c.szPath), c.isName);
    EXPECT_EQ(Text(oFolder), c.szFolder);
    EXPECT_EQ(Text(oName), c.szName);
  }

  // The path may be the text of a result.
  OzmString_c oPath("x/y/z.txt"), oName;
  EXPECT_TRUE(OzmFile_SplitPath(oPath, oName, oPath.GetNonNullBuffer()));
  EXPECT_EQ(Text(oPath), "x/y");
  EXPECT_EQ(Text(oName), "z.txt");
}

TEST(OzmFileList, ListsFilesAndFoldersMatchingTheWholePath)
{
  const std::string sRoot = OzmTest::MakeTempFolder("list");
  for (const char *szFolder : {"sub/deep", "Sub2"})
    std::filesystem::create_directories(sRoot + "/" + szFolder);
  for (const char *szFile : {"a.txt", "B.TXT", "noext", "sub/c.txt", "sub/d.dat", "sub/deep/e.txt"})
    OzmTest::WriteFile(sRoot + "/" + szFile, "x");

  struct Case
  {
    const char *szWhat;
    bool isFolders;
    const char *szPattern;
    bool isRecursive;
    bool isCaseSensitive;
    std::set<std::string> lExpected; // below the root
  };
  const Case lCases[] = {
      {"every file with a '.'", false, "", false, false, {"a.txt", "B.TXT"}},
      {"null pattern", false, nullptr, false, false, {"a.txt", "B.TXT"}},
      {"suffix, case ignored", false, "*.txt", false, false, {"a.txt", "B.TXT"}},
      {"suffix, case kept", false, "*.txt", false, true, {"a.txt"}},
      {"recursive", false, "*.txt", true, false, {"a.txt", "B.TXT", "sub/c.txt", "sub/deep/e.txt"}},
      {"pattern over the folders",
       false,
       "*/sub/*",
       true,
       false,
       {"sub/c.txt", "sub/d.dat", "sub/deep/e.txt"}},
      {"a prefix match is not enough", false, "*.tx", true, false, {}},
      {"single characters", false, "*/?.txt", true, true, {"a.txt", "sub/c.txt", "sub/deep/e.txt"}},
      {"folders", true, "", false, false, {"sub", "Sub2"}},
      {"folders, case ignored", true, "*/sub*", false, false, {"sub", "Sub2"}},
      {"folders, case kept", true, "*/sub*", false, true, {"sub"}},
      {"folders, recursive", true, "", true, false, {"sub", "sub/deep", "Sub2"}},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szWhat);
    OzmGrowingList_tc<OzmString_c> lPaths;
    lPaths.Append(OzmString_c("stale"));
    if (c.isFolders)
      OzmFile_ListFolders(lPaths, sRoot.c_str(), c.szPattern, c.isRecursive, c.isCaseSensitive);
    else
      OzmFile_ListFiles(lPaths, sRoot.c_str(), c.szPattern, c.isRecursive, c.isCaseSensitive);
    std::set<std::string> lFound;
    for (int32_t i = 0; i < lPaths.GetCount(); ++i) {
      std::string sPath = Text(lPaths[i]);
      ASSERT_EQ(sPath.rfind(sRoot + "/", 0), 0u) << "full paths: " << sPath;
      lFound.insert(sPath.substr(sRoot.size() + 1));
    }
    EXPECT_EQ(lFound, c.lExpected);
    EXPECT_EQ((size_t)lPaths.GetCount(), c.lExpected.size()) << "each path once";
  }

  OzmGrowingList_tc<OzmString_c> lPaths;
  OzmFile_ListFiles(lPaths, (sRoot + "/missing").c_str(), "", true, false);
  EXPECT_EQ(lPaths.GetCount(), 0);
}
