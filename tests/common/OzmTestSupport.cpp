#include "common/OzmTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string &WorkFolderStorage()
{
  static std::string s_sWork;
  return s_sWork;
}

// Made before any test runs, so that cached folder lookups of the engine see it.
struct WorkFolderSetUp
{
  WorkFolderSetUp()
  {
    const char *szTmp = getenv("TMPDIR");
    std::string sTemplate = std::string(szTmp && *szTmp ? szTmp : "/tmp") + "/kw.XXXXXX";
    if (!mkdtemp(sTemplate.data())) abort();
    WorkFolderStorage() = sTemplate;
    setenv("KAVRA3_WORK", sTemplate.c_str(), 1);
  }
  ~WorkFolderSetUp()
  {
    if (!getenv("KAVRA3_KEEP_WORK")) {
      std::error_code ec;
      std::filesystem::remove_all(WorkFolderStorage(), ec);
    }
  }
};

WorkFolderSetUp &TheSetUp()
{
  static WorkFolderSetUp s_oSetUp;
  return s_oSetUp;
}

} // namespace

namespace OzmTest {

const std::string &WorkFolder()
{
  TheSetUp();
  return WorkFolderStorage();
}

std::string MakeTempFolder(const char *szName)
{
  std::string sPath = WorkFolder() + "/" + szName;
  std::filesystem::remove_all(sPath);
  std::filesystem::create_directories(sPath);
  return sPath;
}

std::string ReadFile(const std::string &sPath)
{
  std::ifstream in(sPath, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string &sPath, const std::string &sContents)
{
  std::ofstream out(sPath, std::ios::binary | std::ios::trunc);
  out << sContents;
}

std::string DataPath(const char *szRelative)
{
  return std::string(KAVRA3_TEST_DATA_DIR) + "/" + szRelative;
}

std::vector<std::string> EngineTypeNames()
{
  std::istringstream oFile(ReadFile(DataPath("registry/EngineTypeIds.txt")));
  std::vector<std::string> vNames;
  for (std::string sLine; std::getline(oFile, sLine);)
    vNames.push_back(sLine.substr(sLine.find(' ') + 1));
  return vNames;
}

std::string Printable(const std::string &s)
{
  std::string sOut;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127) {
      sOut += (char)c;
    } else {
      char ac[8];
      snprintf(ac, sizeof(ac), "\\x%02x", c);
      sOut += ac;
    }
  }
  return sOut;
}

} // namespace OzmTest

int main(int argc, char **argv)
{
  OzmTest::WorkFolder();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
