// The command-line parser of a stand-alone host: option selection, values, errors, actions, aliases and the
// usage text; malformed options give their message and stop parsing.
#include "0_BasicTypes/KavraCommandLine.h"

#include "0_BasicTypes/ConfigObjTypes/OzmConfigNetwork.h"
#include "0_BasicTypes/KavraModule.h"
#include "2_Misc/OzmAlias.h"
#include "common/OzmTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

class KavraCommandLineTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    KavraModule_c::Start(0x80, "user", "group");
    KavraLib_ResetParsedOptions();
  }
  void TearDown() override
  {
    KavraLib_ResetParsedOptions();
    KavraModule_c::Stop();
  }
  // Parses, returning the result and what was printed.
  static bool Parse(std::vector<const char *> v, std::string *pPrinted = nullptr)
  {
    testing::internal::CaptureStdout();
    const bool isOk = KavraLib_ParseCommandLine((int)v.size(), v.data());
    const std::string s = testing::internal::GetCapturedStdout();
    if (pPrinted) *pPrinted = s;
    return isOk;
  }
  static KavraParsedOptions_s &Options() { return *KavraLib_GetParsedOptions(); }
};

TEST_F(KavraCommandLineTest, OptionsTakeTheFirstLetterThatNamesOne)
{
  EXPECT_TRUE(Parse({"prog", "-cd"}));
  EXPECT_EQ(Options().nConsoleMode, 0) << "only 'c'";
  KavraLib_ResetParsedOptions();
  EXPECT_TRUE(Parse({"prog", "-xc"}));
  EXPECT_EQ(Options().nConsoleMode, 0);
  KavraLib_ResetParsedOptions();
  EXPECT_TRUE(Parse({"prog", "-d", "-c"}));
  EXPECT_EQ(Options().nConsoleMode, 1) << "-d consumes the next argument";
  KavraLib_ResetParsedOptions();
  EXPECT_TRUE(Parse({"prog", "-zz", "-o"}));
  EXPECT_EQ(KavraLib_GetRunMode(), 2);
}

TEST_F(KavraCommandLineTest, HostsActionsAliasesTestsAndCommandText)
{
  EXPECT_TRUE(Parse({"prog", "-a", "alpha:4000", "-a", "beta", "OzmActionSave", "@KCLT_X@=42", "plain", "-r",
                     "t1", "-t", "report.xml", "-p", "run @KCLT_X@"}));
  ASSERT_EQ(Options().vHosts.size(), 2u);
  EXPECT_STREQ(Options().vHosts[0].cHostName.GetNonNullBuffer(), "alpha");
  EXPECT_EQ(Options().vHosts[0].nPort, 4000);
  EXPECT_STREQ(Options().vHosts[1].cHostName.GetNonNullBuffer(), "beta");
  EXPECT_EQ(Options().vHosts[1].nPort, 0);
  ASSERT_EQ(Options().vActions.size(), 1u);
  EXPECT_STREQ(Options().vActions[0].GetNonNullBuffer(), "OzmActionSave");
  ASSERT_EQ(Options().vTests.size(), 1u);
  EXPECT_STREQ(Options().szTestReportFile, "report.xml");
  EXPECT_EQ(KavraLib_GetRunMode(), 1);
  EXPECT_STREQ(Options().cCommandText.GetNonNullBuffer(), "run 42");

  const std::string sFile = OzmTest::WorkFolder() + "/KavraCommandLineTest.ovp";
  std::ofstream(sFile) << " more";
  EXPECT_TRUE(Parse({"prog", "-i", sFile.c_str(), "-e", "KCLT_ENV=a=b"}));
  EXPECT_STREQ(Options().cCommandText.GetNonNullBuffer(), "run 42 more");
  ASSERT_NE(getenv("KCLT_ENV"), nullptr);
  EXPECT_STREQ(getenv("KCLT_ENV"), "a=b");
  std::remove(sFile.c_str());
}

// Missing, empty and malformed values give their message; "-e" without '=' and "-a" with a port that is not
// a number used to be read past their argument or taken as something else.
TEST_F(KavraCommandLineTest, MalformedOptionsGiveTheirMessageAndStop)
{
  struct Case
  {
    std::vector<const char *> vArguments;
    const char *szMessage;
  };
  const Case aCases[] = {
      {{"prog", "-a"}, "-a requires hostname[:port] argument\n"},
      {{"prog", "-a", ""}, "-a requires hostname[:port] argument\n"},
      {{"prog", "-a", "host:12x"}, "-a requires hostname[:port] argument\n"},
      {{"prog", "-a", ":80"}, "-a requires hostname[:port] argument\n"},
      {{"prog", "-e"}, "-e requires environment=value argument\n"},
      {{"prog", "-e", "NOEQUALS"}, "-e requires environment=value argument\n"},
      {{"prog", "-e", "=value"}, "-e requires environment=value argument\n"},
      {{"prog", "-i"}, "-i requires inputfilename\n"},
      {{"prog", "-i", "/no/such/file.ovp"}, "Unable to read from inputfile: /no/such/file.ovp\n"},
      {{"prog", "-l"}, "-l requires a device\n"},
      {{"prog", "-p", ""}, "-p requires addition text-string argument\n"},
      {{"prog", "-r"}, "-r requires test name\n"},
      {{"prog", "-t"}, "-t requires outputfilename\n"},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szMessage);
    std::string sPrinted;
    EXPECT_FALSE(Parse(c.vArguments, &sPrinted));
    EXPECT_EQ(sPrinted, c.szMessage);
  }
  EXPECT_TRUE(Parse({"prog", nullptr, "-c"})) << "a null argument is passed over";
  EXPECT_TRUE(KavraLib_ParseCommandLine(3, nullptr));
}

TEST_F(KavraCommandLineTest, HelpPrintsTheUsageAndStops)
{
  std::string sPrinted;
  EXPECT_FALSE(Parse({"prog", "-h", "-c"}, &sPrinted));
  EXPECT_EQ(Options().nConsoleMode, -1);
  EXPECT_EQ(sPrinted.rfind("Usage: prog -aiph \nOPTIONS: \nOzmActionX           Execute OzmActionX\n", 0),
            0u);
  EXPECT_NE(
      sPrinted.find("key=value            Perform key=value substitution on text-string from -p option\n"),
      std::string::npos);
}

} // namespace

// The engine start hands the "-a" hosts to the network as access points, once.
TEST(KavraCommandLineHosts, TheEngineStartRegistersTheHostsAndEmptiesTheList)
{
  static std::vector<std::string> s_vAdded;
  s_vAdded.clear();
  OzmConfigNetwork_SetAccessPointSink([](const OzmConfigNetworkAddress_s &r) {
    s_vAdded.push_back(r.sHost + ":" + std::to_string(r.nPort) + (r.isNumeric ? " numeric" : ""));
  });
  KavraLib_ResetParsedOptions();
  testing::internal::CaptureStdout();
  const char *aszArguments[] = {"prog", "-a", "alpha:4000", "-a", "10.0.0.7"};
  EXPECT_TRUE(KavraLib_ParseCommandLine(5, aszArguments));
  testing::internal::GetCapturedStdout();
  KavraModule_c::Start(0x80, "user", "group");
  EXPECT_EQ(s_vAdded, (std::vector<std::string>{"alpha:4000", "10.0.0.7:0 numeric"}));
  EXPECT_TRUE(KavraLib_GetParsedOptions()->vHosts.empty());
  KavraModule_c::Stop();
  OzmConfigNetwork_SetAccessPointSink(nullptr);
  KavraLib_ResetParsedOptions();
}
