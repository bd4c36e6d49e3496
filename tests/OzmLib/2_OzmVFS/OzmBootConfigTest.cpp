#include "2_OzmVFS/OzmBootConfig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmLogStream.h"
#include "common/OzmTestSupport.h"

namespace {

std::string BootPath()
{
  return OzmTest::WorkFolder() + "/Kavra3Boot.cfg";
}

std::string Value(const char *szName)
{
  const char *szValue = OzmBootConfig_Find(szName);
  return szValue ? szValue : "<none>";
}

// Environment variables set for a test's scope; what was there before comes back, since the tests share
// one process (and a networking key left set would turn networking on for every test after it).
class ScopedEnvironment_c
{
public:
  ScopedEnvironment_c() = default;
  ScopedEnvironment_c(const ScopedEnvironment_c &) = delete;
  ScopedEnvironment_c &operator=(const ScopedEnvironment_c &) = delete;
  ~ScopedEnvironment_c()
  {
    for (auto it = m_lSaved.rbegin(); it != m_lSaved.rend(); ++it)
      if (it->isSet)
        setenv(it->sName.c_str(), it->sValue.c_str(), 1);
      else
        unsetenv(it->sName.c_str());
  }
  void Set(const char *szName, const char *szValue)
  {
    const char *szOld = getenv(szName);
    m_lSaved.push_back({szName, szOld != nullptr, szOld ? szOld : ""});
    setenv(szName, szValue, 1);
  }

private:
  struct Saved_s
  {
    std::string sName;
    bool isSet;
    std::string sValue;
  };
  std::vector<Saved_s> m_lSaved;
};

} // namespace

TEST(OzmBootConfig, ReadsGlobalAndInstanceKeysSkipsWhatItCanNotReadAndTakesOverrides)
{
  ScopedEnvironment_c oEnvironment;
  oEnvironment.Set("Kavra_EnableNetworking", "1");
  oEnvironment.Set("Kavra_CacheThreadID", "not a number"); // unusable: the file's value stays
  oEnvironment.Set("Kavra_NetworkID", "");                 // empty: the file's value stays
  OzmLog_Enable();
  OzmLogStream_Init("Kavra3.log");

  OzmTest::WriteFile(BootPath(), "# Kavra boot file of the test\n"
                                 "Kavra_EnableNetworking = 0\n"
                                 "  Kavra.2.NetworkID   =   7   # network of instance 2\n"
                                 "Kavra_NetworkID=3\n"
                                 "Kavra_AppID = 0\n"
                                 "Kavra_1_AppID=4242\n"
                                 "Kavra_BindDevices =  hostA, hostB  \n"
                                 "this line has no equals sign\n"
                                 "   = value without a key\n"
                                 "Kavra_3_AppID = -3\n"
                                 "Kavra_4_AppID = 99999999999999999999\n"
                                 "Kavra_MainThreadID = 12abc\n"
                                 "Kavra_5_AppID = 5\x01"
                                 "5\n" +
                                     std::string(600, 'x') + "=1\n" +
                                     "Kavra_CacheThreadID = 500\n"
                                     "Kavra_SocketTimeout=30\r\n"
                                     "\n"
                                     "#\n"
                                     "Kavra_NetworkID = 4\n"
                                     "Kavra_Last=final line without a break");
  OzmBootConfig_Load();

  EXPECT_EQ(OzmBootConfig_GetInstance(), -1);
  EXPECT_EQ(Value("EnableNetworking"), "1") << "the environment overrides the file";
  EXPECT_EQ(OzmBootConfig_FindInt("EnableNetworking"), 1);
  EXPECT_EQ(Value("NetworkID"), "4") << "a later line replaces an earlier one";
  EXPECT_EQ(Value("BindDevices"), "hostA, hostB");
  EXPECT_EQ(OzmBootConfig_FindInt("MainThreadID"), 12) << "leading digits";
  EXPECT_EQ(OzmBootConfig_FindInt("CacheThreadID"), 500);
  EXPECT_EQ(Value("SocketTimeout"), "30");
  EXPECT_EQ(Value("Last"), "final line without a break");
  EXPECT_EQ(Value("Missing"), "<none>");
  EXPECT_EQ(OzmBootConfig_FindInt("Missing"), 0);

  struct Case_s
  {
    int32_t nInstance;
    const char *szName;
    const char *szValue;
  };
  const Case_s lCases[] = {
      {2, "NetworkID", "7"}, // dots read as '_', blanks and comment cut
      {1, "NetworkID", "4"}, // no key of instance 1: the global one
      {1, "AppID", "4242"},  //
      {2, "AppID", "0"},     // the global key
      {3, "AppID", "0"},     // "-3" is no number: skipped, the global key answers
      {4, "AppID", "0"},     // does not fit 63 bits: skipped
      {5, "AppID", "0"},     // a control character: skipped
      {9, "BindDevices", "hostA, hostB"},
  };
  for (const Case_s &c : lCases) {
    SCOPED_TRACE(std::to_string(c.nInstance) + " " + c.szName);
    OzmBootConfig_SetInstance(c.nInstance);
    EXPECT_EQ(Value(c.szName), c.szValue);
  }
  // Neither a global nor an instance-0 application id in the file: instance 0 gets a fresh one.
  OzmBootConfig_SetInstance(0);
  EXPECT_GT(OzmBootConfig_FindInt("AppID"), 0);

  OzmLogStream_DeInit();
  const std::string sLog = OzmTest::ReadFile(OzmTest::WorkFolder() + "/Kavra3.log");
  for (const char *szLine :
       {"Kavra3Boot.cfg: line 8 has no '=', skipped", "Kavra3Boot.cfg: line 9 has no key, skipped",
        "Kavra3Boot.cfg: line 10: value of Kavra_3_AppID is not a number that fits 63 bits",
        "Kavra3Boot.cfg: line 11: value of Kavra_4_AppID is not a number that fits 63 bits",
        "Kavra3Boot.cfg: line 13: value of Kavra_5_AppID holds a control character",
        "Kavra3Boot.cfg: line 14 is longer than 511 characters, skipped",
        "environment value of Kavra_CacheThreadID is not a number"})
    EXPECT_NE(sLog.find(szLine), std::string::npos) << szLine;
}

// A file of 80 000 distinct keys (2 MB) loads in one sort, and keeps its first kOzmBootConfig_MaxEntries
// keys: later new keys are skipped with a warning; later lines of kept keys still replace their values, and
// instance 0 still gets its generated application id.
TEST(OzmBootConfig, ManyKeysAreSortedOnceAndNewKeysBeyondTheCapAreSkipped)
{
  OzmLog_Enable();
  OzmLogStream_Init("Kavra3.log");
  const int32_t nKeys = 80000;
  std::string sFile = "Kavra_Repeated = first\n";
  for (int32_t i = nKeys - 1; i >= 0; --i) // descending: every key would go to the front
    sFile += "Kavra_K" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  sFile += "Kavra_Repeated = last\nKavra_K79999 = changed\n";
  OzmTest::WriteFile(BootPath(), sFile);
  OzmBootConfig_Load();
  OzmLogStream_DeInit();

  struct Case_s
  {
    const char *szName;
    const char *szValue;
  };
  const std::string sFirstSkipped = "K" + std::to_string(nKeys - kOzmBootConfig_MaxEntries);
  const std::string sLastKept = "K" + std::to_string(nKeys - kOzmBootConfig_MaxEntries + 1);
  const std::string sLastKeptValue = std::to_string(nKeys - kOzmBootConfig_MaxEntries + 1);
  const Case_s lCases[] = {
      {"Repeated", "last"},                        // the first line's key, replaced by a later line
      {"K79999", "changed"},                       // kept, replaced after the table was full
      {"K79998", "79998"},                         //
      {sLastKept.c_str(), sLastKeptValue.c_str()}, // the last key that found room
      {sFirstSkipped.c_str(), "<none>"},           // the first new key beyond the cap
      {"K0", "<none>"},                            //
  };
  for (const Case_s &c : lCases)
    EXPECT_EQ(Value(c.szName), c.szValue) << c.szName;
  OzmBootConfig_SetInstance(0);
  EXPECT_GT(OzmBootConfig_FindInt("AppID"), 0) << "the generated id finds room";
  OzmBootConfig_SetInstance(-1);
  const std::string sLog = OzmTest::ReadFile(OzmTest::WorkFolder() + "/Kavra3.log");
  EXPECT_NE(sLog.find("Kavra3Boot.cfg: line " + std::to_string(kOzmBootConfig_MaxEntries + 1) +
                      ": more than " + std::to_string(kOzmBootConfig_MaxEntries) + " keys"),
            std::string::npos);
  EXPECT_EQ(sLog.find("more than", sLog.find("more than") + 1), std::string::npos) << "said once";
  OzmBootConfig_LoadStream(nullptr);
}

TEST(OzmBootConfig, WithoutFileTakesTheEnvironmentAndGeneratesIds)
{
  std::remove(BootPath().c_str());
  ScopedEnvironment_c oEnvironment;
  oEnvironment.Set("Kavra_NetworkID", "5");
  oEnvironment.Set("Kavra_3_AppID", "777");
  oEnvironment.Set("Kavra_0_AppID", "31");
  oEnvironment.Set("Kavra_BindDevices", "");
  OzmBootConfig_Load();

  EXPECT_EQ(Value("NetworkID"), "5");
  EXPECT_EQ(Value("EnableNetworking"), "<none>");
  EXPECT_EQ(Value("BindDevices"), "<none>");
  std::set<int64_t> lAppIDs;
  for (int32_t n = 0; n <= 9; ++n) {
    OzmBootConfig_SetInstance(n);
    const int64_t nAppID = OzmBootConfig_FindInt("AppID");
    EXPECT_GT(nAppID, 0);
    EXPECT_GT(OzmBootConfig_FindInt("MainThreadID"), 0);
    EXPECT_GT(OzmBootConfig_FindInt("FileThreadID"), 0);
    lAppIDs.insert(nAppID);
  }
  EXPECT_EQ(lAppIDs.size(), 10u) << "ten instances on one machine, ten application ids";
  OzmBootConfig_SetInstance(3);
  EXPECT_EQ(OzmBootConfig_FindInt("AppID"), 777);
  OzmBootConfig_SetInstance(0);
  EXPECT_EQ(OzmBootConfig_FindInt("AppID"), 31) << "an id the environment gives is kept";
}

TEST(OzmBootConfig, InstanceZeroKeepsAGivenApplicationId)
{
  struct Case_s
  {
    const char *szFile;
    int64_t nInstance0; // -1: any fresh id
    int64_t nInstance1;
  };
  const Case_s lCases[] = {
      {"Kavra_0_AppID = 55\n", 55, 0},
      {"Kavra_AppID = 66\nKavra_1_AppID = 11\n", 66, 11},
      {"Kavra_AppID = 0\nKavra_0_AppID = 0\n", -1, 0},
      {"# nothing\n", -1, 0},
  };
  for (const Case_s &c : lCases) {
    SCOPED_TRACE(c.szFile);
    OzmTest::WriteFile(BootPath(), c.szFile);
    OzmBootConfig_SetInstance(-1);
    OzmBootConfig_Load();
    OzmBootConfig_SetInstance(0);
    if (c.nInstance0 < 0)
      EXPECT_GT(OzmBootConfig_FindInt("AppID"), 0);
    else
      EXPECT_EQ(OzmBootConfig_FindInt("AppID"), c.nInstance0);
    OzmBootConfig_SetInstance(1);
    EXPECT_EQ(OzmBootConfig_FindInt("AppID"), c.nInstance1);
  }
}

TEST(OzmBootConfig, FormatsKeysAndWritesADefaultFileThatLoads)
{
  char szKey[32];
  EXPECT_TRUE(OzmBootConfig_FormatKey(szKey, sizeof(szKey), "AppID", 3));
  EXPECT_STREQ(szKey, "Kavra_3_AppID");
  EXPECT_TRUE(OzmBootConfig_FormatKey(szKey, sizeof(szKey), "EnableNetworking", -1));
  EXPECT_STREQ(szKey, "Kavra_EnableNetworking");
  EXPECT_FALSE(OzmBootConfig_FormatKey(szKey, 8, "AppID", 3));
  EXPECT_STREQ(szKey, "");
  char szPath[512];
  ASSERT_TRUE(OzmBootConfig_GetFilePath(szPath, sizeof(szPath)));
  EXPECT_EQ(std::string(szPath), BootPath());
  EXPECT_FALSE(OzmBootConfig_GetFilePath(szPath, 4));

  FILE *pFile = fopen(BootPath().c_str(), "w");
  ASSERT_NE(pFile, nullptr);
  OzmBootConfig_WriteDefault(pFile);
  fclose(pFile);
  const std::string sText = OzmTest::ReadFile(BootPath());
  EXPECT_EQ(sText.rfind("################################################################\n"
                        "#\n"
                        "# Kavra default boot config file\n"
                        "#\n"
                        "# Format: Kavra[.instance-number].[key] = [value]\n"
                        "#   [.instance-number] is optional\n"
                        "#\n"
                        "\n"
                        "# -------A complete list of the available options would be nice!\n"
                        "\n"
                        "#\n"
                        "# Fallback resources:\n"
                        "#\n"
                        "Kavra_EnableNetworking=0\n"
                        "Kavra_NetworkID=0\n"
                        "\n"
                        "#\n"
                        "# Instance 0 configuration: \n"
                        "#\n"
                        "Kavra_0_AppID=",
                        0),
            0u);
  EXPECT_NE(sText.find("\n# Instance 9 configuration: \n#\nKavra_9_AppID="), std::string::npos);
  EXPECT_EQ(sText.substr(sText.size() - 2), "\n\n");

  OzmBootConfig_Load();
  EXPECT_EQ(Value("EnableNetworking"), "0");
  std::set<int64_t> lIDs;
  for (int32_t n = 0; n <= 9; ++n) {
    OzmBootConfig_SetInstance(n);
    for (const char *szName : {"AppID", "MainThreadID", "FileThreadID", "ImageCompositeThreadID"}) {
      const int64_t nID = OzmBootConfig_FindInt(szName);
      EXPECT_GT(nID, 0) << szName;
      lIDs.insert(nID);
    }
  }
  EXPECT_EQ(lIDs.size(), 40u);
}
