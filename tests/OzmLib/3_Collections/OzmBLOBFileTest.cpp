#include "3_Collections/OzmBLOB.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "2_Misc/OzmFile.h"
#include "common/OzmTestSupport.h"

namespace {

std::string Text(const OzmBLOB_c &rcBLOB)
{
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const char *p = (const char *)rcBLOB.GetPinnedBuffer(lcPins);
  return p ? std::string(p, (size_t)rcBLOB.GetSize()) : std::string();
}

OzmBLOB_c FromText(const std::string &s)
{
  OzmBLOB_c cBLOB;
  cBLOB.Add(s.data(), (int64_t)s.size());
  return cBLOB;
}

} // namespace

TEST(OzmBLOBFile, ReadsLeaveATerminatorAndNeverReachPastTheFile)
{
  const std::string sPath = OzmTest::MakeTempFolder("blobfile") + "/in.txt";
  OzmTest::WriteFile(sPath, "0123456789abcdef");
  OzmFile_c oFile(sPath.c_str(), OzmFile_c::eModeRead);
  ASSERT_TRUE(oFile.IsOpen());

  struct Case
  {
    const char *szName;
    int64_t nPosition, nSize;
    const char *szExpected; // null: refused
  };
  const Case lCases[] = {
      {"start", 0, 5, "01234"},
      {"middle", 10, 6, "abcdef"},
      {"nothing at the end", 16, 0, ""},
      {"one byte past the end", 10, 7, nullptr},
      {"a size from a damaged header", 0, INT64_MAX, nullptr},
      {"negative size", 0, -1, nullptr},
      {"negative position", -1, 1, nullptr},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmBLOB_c cBLOB = FromText("old");
    const int64_t nInMemory = OzmBLOBData_c::GetBytesInMemory();
    EXPECT_EQ(cBLOB.ReadFromFileAt(&oFile, c.nPosition, c.nSize), c.szExpected != nullptr);
    if (!c.szExpected) {
      EXPECT_EQ(cBLOB.GetAllocatedSize(), 0) << "left empty";
      EXPECT_LE(OzmBLOBData_c::GetBytesInMemory(), nInMemory) << "nothing allocated";
      continue;
    }
    EXPECT_EQ(Text(cBLOB), c.szExpected);
    EXPECT_EQ(cBLOB.GetAllocatedSize(), c.nSize + 1);
    EXPECT_EQ(((const char *)cBLOB.GetBuffer())[c.nSize], 0);
  }

  OzmBLOB_c cWhole;
  EXPECT_TRUE(cWhole.ReadWholeFile(&oFile));
  EXPECT_EQ(Text(cWhole), "0123456789abcdef");
  EXPECT_FALSE(cWhole.ReadFromFile(nullptr, 1));
  EXPECT_EQ(cWhole.GetAllocatedSize(), 0);
}

TEST(OzmBLOBFile, SavesAndLoadsWholeFiles)
{
  const std::string sFolder = OzmTest::MakeTempFolder("blobsave");
  const std::string sPath = sFolder + "/out.bin";
  std::string sBytes(9000, 0);
  for (size_t i = 0; i < sBytes.size(); ++i)
    sBytes[i] = (char)(i * 13);
  const OzmBLOB_c cBLOB = FromText(sBytes);

  EXPECT_TRUE(cBLOB.SaveToFile(sPath.c_str(), false));
  EXPECT_EQ(OzmTest::ReadFile(sPath), sBytes);
  OzmBLOB_c cBack;
  EXPECT_TRUE(cBack.LoadFromFile(sPath.c_str(), false));
  EXPECT_TRUE(cBack == cBLOB);

  // Unchanged contents are not written again; changed ones are.
  std::filesystem::last_write_time(sPath, std::filesystem::file_time_type{});
  EXPECT_FALSE(cBLOB.SaveToFileIfChanged(sPath.c_str(), false));
  EXPECT_EQ(std::filesystem::last_write_time(sPath), std::filesystem::file_time_type{});
  const OzmBLOB_c cOther = FromText("other");
  EXPECT_TRUE(cOther.SaveToFileIfChanged(sPath.c_str(), false));
  EXPECT_EQ(OzmTest::ReadFile(sPath), "other");
  EXPECT_TRUE(cOther.SaveToFileIfChanged((sFolder + "/new.bin").c_str(), false)) << "a missing file";

  const std::string sMissing = sFolder + "/none/x.bin";
  EXPECT_FALSE(cBack.LoadFromFile(sMissing.c_str(), false));
  EXPECT_EQ(cBack.GetAllocatedSize(), 0);
  EXPECT_FALSE(cBLOB.SaveToFile(sMissing.c_str(), false));

  // A disk that fills up half-way is reported, not taken for a saved file.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit oOld, oSmall;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oOld), 0);
  oSmall = oOld;
  oSmall.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &oSmall), 0);
  const bool isSaved = cBLOB.SaveToFile(sPath.c_str(), false);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &oOld), 0);
  EXPECT_FALSE(isSaved);
}
