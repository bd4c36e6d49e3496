#include "3_DataStore/OzmRawFileAccess.h"

#include "OzmDataStoreTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

using namespace OzmDataStoreTest;

TEST(OzmRawFileAccess, OpenCreateReadWriteAndRecordErrors)
{
  const std::string sPath = Path("raw.bin");
  RawFileAccess_c cFile;
  EXPECT_EQ(cFile.Open(Path("missing.bin").c_str(), false, false, false), -1);
  EXPECT_STREQ(cFile.GetErrorText().GetNonNullBuffer(), "[CreateFile:2]");

  ASSERT_EQ(cFile.Open(sPath.c_str(), true, false, true), 0);
  EXPECT_NE(FatalText([&] {
              cFile.Open(sPath.c_str(), false, false, false);
            }).find("RawFileAccess_c::Open: file already open"),
            std::string::npos);
  EXPECT_TRUE(cFile.WriteSync("0123456789", 100, 10));
  char szBuffer[11] = {};
  EXPECT_TRUE(cFile.ReadSync(szBuffer, 102, 5));
  EXPECT_STREQ(szBuffer, "23456");
  EXPECT_FALSE(cFile.ReadSync(szBuffer, 105, 6)) << "past the end: short";
  EXPECT_TRUE(cFile.Flush());
  EXPECT_STREQ(cFile.GetPath().GetNonNullBuffer(), sPath.c_str());
  EXPECT_TRUE(cFile.Close());
  EXPECT_TRUE(cFile.GetPath().IsEmpty());

  EXPECT_EQ(cFile.Open(sPath.c_str(), true, false, true), -1) << "exists: no overwrite";
  EXPECT_EQ(cFile.Open(sPath.c_str(), false, false, false), 110);
  EXPECT_NE(
      FatalText([&] { cFile.WriteSync("x", 0, 1); }).find("RawFileAccess_c::WriteSync: file not writeable"),
      std::string::npos);
  EXPECT_NE(FatalText([&] { cFile.Flush(); }).find("RawFileAccess_c::Flush: file not writeable"),
            std::string::npos);
  cFile.Close();
  EXPECT_EQ(cFile.Open(sPath.c_str(), true, true, true), 0) << "overwrite empties";
  cFile.Close();
  EXPECT_EQ(OzmTest::ReadFile(sPath).size(), 0u);

  // A folder is not a file, and a file without write permission does not open for writing, even for root.
  EXPECT_EQ(cFile.Open(OzmTest::WorkFolder().c_str(), false, false, false), -1);
  ASSERT_EQ(chmod(sPath.c_str(), 0444), 0);
  EXPECT_EQ(cFile.Open(sPath.c_str(), false, false, true), -1);
  EXPECT_EQ(cFile.Open(sPath.c_str(), false, false, false), 0);
  cFile.Close();
  const std::string sErrors = cFile.GetErrorText().GetNonNullBuffer();
  EXPECT_NE(sErrors.find("[ReadFile:5]"), std::string::npos) << sErrors;
  EXPECT_NE(sErrors.find("[CreateFile:17]"), std::string::npos) << sErrors;
  EXPECT_NE(sErrors.find("[CreateFile:21]"), std::string::npos) << sErrors;
  EXPECT_NE(sErrors.find("[CreateFile:13]"), std::string::npos) << sErrors;
}
