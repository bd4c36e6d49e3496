#include "2_Misc/OzmFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "2_Misc/OzmAlias.h"
#include "2_Misc/OzmFileInterface.h"
#include "2_Misc/OzmFileSystem.h"
#include "3_Collections/OzmString.h"
#include "common/OzmTestSupport.h"

namespace {

const std::string s_sBS2 = "\\\\";

} // namespace

TEST(OzmFilePath, NormalisesAndKeepsTheLimit)
{
  struct Case
  {
    const char *szWhat;
    std::string sSource;
    size_t nSize;
    bool isFit;
    std::string sResult;
  };
  const Case lCases[] = {
      {"blanks dropped, backslashes turned", "   a\\b\\c.txt", 260, true, "a/b/c.txt"},
      {"leading double backslash kept", s_sBS2 + "server\\share\\f", 260, true, s_sBS2 + "server/share/f"},
      {"only the double backslash", s_sBS2, 260, true, s_sBS2},
      {"triple backslash: the third is a separator", s_sBS2 + "\\x", 260, true, s_sBS2 + "/x"},
      {"inner blanks kept", "/a b/ c", 260, true, "/a b/ c"},
      {"empty", "", 260, true, ""},
      {"259 characters fit", std::string(259, 'a'), 260, true, std::string(259, 'a')},
      {"260 characters do not", std::string(260, 'a'), 260, false, ""},
      {"blanks do not count", "   " + std::string(259, 'a'), 260, true, std::string(259, 'a')},
      {"marker counts: 259 fit", s_sBS2 + std::string(257, 'a'), 260, true, s_sBS2 + std::string(257, 'a')},
      {"marker counts: 260 do not", s_sBS2 + std::string(258, 'a'), 260, false, ""},
      {"room of one holds only the empty path", "a", 1, false, ""},
      {"far too long", std::string(5000, 'a'), 8000, false, ""},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szWhat);
    char szResult[8000] = "untouched";
    EXPECT_EQ(OzmFile_NormalizePath(szResult, c.sSource.c_str(), c.nSize), c.isFit);
    EXPECT_EQ(std::string(szResult), c.isFit ? c.sResult : "untouched") << "written only on success";
  }
  char szResult[16];
  EXPECT_FALSE(OzmFile_NormalizePath(szResult, nullptr, sizeof szResult));
}

namespace {

void SetAlias(const std::string &sName, const std::string &sValue)
{
  OzmAlias_Set(OzmString_c(sName.c_str()), OzmString_c(sValue.c_str()));
}

// The alias table for one test, empty again at its end.
class OzmFilePathAliases : public ::testing::Test
{
protected:
  void SetUp() override { OzmAlias_DeInit(); }
  void TearDown() override { OzmAlias_DeInit(); }
};

} // namespace

TEST_F(OzmFilePathAliases, AliasesExpandAndAnExpansionPastTheLimitIsRefused)
{
  SetAlias("@H@", std::string(200, 'h'));
  char szResult[300] = "untouched";
  EXPECT_TRUE(OzmFile_NormalizePath(szResult, "\\@H@\\x", 260));
  EXPECT_EQ(std::string(szResult), "/" + std::string(200, 'h') + "/x");

  strcpy(szResult, "untouched");
  EXPECT_FALSE(OzmFile_NormalizePath(szResult, "@H@/@H@", 260)) << "401 characters are not cut";
  EXPECT_STREQ(szResult, "untouched");
  SetAlias("@EMPTY@", "e");
  SetAlias("@EMPTY@", "");
  EXPECT_FALSE(OzmFile_NormalizePath(szResult, "@EMPTY@", 260)) << "a path that expands to nothing";
  EXPECT_STREQ(szResult, "untouched");
  EXPECT_TRUE(OzmFile_NormalizePath(szResult, "", 260)) << "the empty path itself stays allowed";

  // The entry functions expand too: the expanded path is the one created.
  const std::string sRoot = OzmTest::MakeTempFolder("alias");
  SetAlias("@ROOT@", sRoot);
  EXPECT_TRUE(OzmFileSystem_CreateFolder("@ROOT@/made"));
  EXPECT_TRUE(std::filesystem::is_directory(sRoot + "/made"));
  OzmAlias_DeInit();
  EXPECT_FALSE(OzmFileSystem_IsFolder("@ROOT@/made")) << "an empty table expands nothing";
  ASSERT_TRUE(OzmFile_NormalizePath(szResult, "@ROOT@/made", 260));
  EXPECT_STREQ(szResult, "@ROOT@/made");
}

TEST(OzmFilePath, EntryFunctionsRefuseOverlongPathsAndTouchNothing)
{
  // A real file whose path is longer than the file layer takes: reachable on disk, not through the layer.
  std::string sFolder = OzmTest::MakeTempFolder("long");
  while (sFolder.size() < 240)
    sFolder += "/" + std::string(20, 'd');
  std::filesystem::create_directories(sFolder);
  const std::string sFile = sFolder + "/" + std::string(260 - sFolder.size() - 1, 'f'); // 260 characters
  ASSERT_EQ(sFile.size(), 260u);
  OzmTest::WriteFile(sFile, "keep");
  const std::string sOther = sFile.substr(0, 259 - 4) + ".new"; // 259: fits

  EXPECT_EQ(OzmFileSystem_Open(sFile.c_str(), 0x41, 1), nullptr);
  EXPECT_EQ(OzmFileSystem_Open((sFile + "x").c_str(), 0x74, 3), nullptr);
  EXPECT_EQ(OzmFileSystem_GetFile(sFile.c_str()), nullptr);
  EXPECT_FALSE(OzmFileSystem_Exists(sFile.c_str()));
  EXPECT_FALSE(OzmFileSystem_SetPermissions(sFile.c_str(), 1));
  EXPECT_FALSE(OzmFileSystem_Delete(sFile.c_str()));
  EXPECT_EQ(OzmFileSystem_Rename(sFile.c_str(), sOther.c_str()), -1);
  EXPECT_FALSE(OzmFileSystem_CreateFolder((sFile + "d").c_str()));
  EXPECT_FALSE(OzmFileSystem_IsFolder((sFolder + "/" + std::string(300, 'x')).c_str()));
  EXPECT_FALSE(OzmFileSystem_RemoveFolder((sFile + "d").c_str()));
  int nCalls = 0;
  OzmFileSystem_ForEachFile((sFolder + "/" + std::string(300, 'x')).c_str(), "",
                            [](const char *, void *, void *p) { ++*(int *)p; }, nullptr, &nCalls, true);
  EXPECT_EQ(nCalls, 0);

  EXPECT_EQ(OzmTest::ReadFile(sFile), "keep");
  EXPECT_FALSE(std::filesystem::exists(sFile + "x"));
  EXPECT_FALSE(std::filesystem::exists(sFile + "d"));
  EXPECT_FALSE(std::filesystem::exists(sOther));
  EXPECT_FALSE(OzmFile_IsReadOnly(sFile.c_str()));

  // One character less works.
  OzmFileInterface_c *pFile = OzmFileSystem_Open(sOther.c_str(), 0x74, 3);
  ASSERT_TRUE(pFile && pFile->IsOpen());
  pFile->Release();
  EXPECT_TRUE(std::filesystem::exists(sOther));
}

TEST(OzmFilePath, FindsArchivePaths)
{
  struct Case
  {
    const char *szPath;
    int32_t nLength;
  };
  const Case lCases[] = {
      {"/p/p1.oar", 9},  {"/p/p1.oar/data/x.bin", 9}, {"/p/a.oarx/b", 0},   {"/p/a.oarx/b.oar/c", 15},
      {"/p/A.OAR/c", 0}, {"/p/a.oar.bak", 0},         {"x.oar/y.oar/z", 5}, {"", 0},
      {"/p/.oar", 7},
  };
  for (const Case &c : lCases)
    EXPECT_EQ(OzmFileSystem_GetArchivePathLength(c.szPath), c.nLength) << c.szPath;
  EXPECT_EQ(OzmFileSystem_GetArchivePathLength(nullptr), 0);
}

TEST(OzmFilePath, ArchivePathsFailCleanlyWithoutTheArchiveFileSystem)
{
  const std::string sRoot = OzmTest::MakeTempFolder("ar");
  const std::string sInner = sRoot + "/a.oar/x.dat";
  EXPECT_EQ(OzmFileSystem_Open(sInner.c_str(), 0x74 | 0x100, 3), nullptr);
  EXPECT_EQ(OzmFileSystem_GetFile(sInner.c_str()), nullptr);
  EXPECT_FALSE(OzmFileSystem_Exists(sInner.c_str()));
  EXPECT_FALSE(OzmFileSystem_CreateFolder((sRoot + "/b.oar").c_str()));
  EXPECT_FALSE(OzmFileSystem_IsFolder((sRoot + "/b.oar").c_str()));
  EXPECT_EQ(OzmFileSystem_Rename(sInner.c_str(), (sRoot + "/a.oar/y.dat").c_str()), -1);
  EXPECT_FALSE(OzmFileSystem_Delete(sInner.c_str()));
  EXPECT_TRUE(std::filesystem::is_empty(sRoot)) << "nothing was created";

  // ".oar" inside a longer name is an ordinary folder.
  EXPECT_TRUE(OzmFileSystem_CreateFolder((sRoot + "/a.oarx").c_str()));
  OzmFileInterface_c *pFile = OzmFileSystem_Open((sRoot + "/a.oarx/b").c_str(), 0x74, 3);
  ASSERT_TRUE(pFile && pFile->IsOpen());
  pFile->Release();
}
