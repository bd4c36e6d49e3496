// The seeded fuzz runner itself: what a driver finds (a failed OZM_FUZZ_CHECK, a fatal check of the engine)
// becomes a test failure naming the mutation, the run goes on to its end, and KAVRA3_FUZZ_ONLY replays
// exactly the reported input.
#include "common/OzmFuzz.h"

#include "2_Misc/OzmDebug.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::vector<uint8_t>> MakeSeeds()
{
  return {{1, 2, 3, 4}, {0x10}};
}

// The seeds pass; inputs that grew past them are the planted findings.
void PlantedCheck(const uint8_t *pData, size_t nSize)
{
  OZM_FUZZ_CHECK(nSize <= 4);
}

void PlantedFatalCheck(const uint8_t *pData, size_t nSize)
{
  OZM_ASSERT(nSize <= 4, "fuzz\\OzmFuzzHarnessTest");
}

void Clean(const uint8_t *pData, size_t nSize)
{
  OZM_FUZZ_CHECK(nSize < 100000);
}

struct Outcome_s
{
  int64_t nRuns = 0;
  std::vector<std::string> vFailures;
};

Outcome_s RunCapturingFailures(OzmFuzzBody_t pfnBody, int64_t nIterations)
{
  Outcome_s o;
  testing::TestPartResultArray aResults;
  {
    testing::ScopedFakeTestPartResultReporter oReporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &aResults);
    o.nRuns = OzmFuzz::RunSeeded("Planted", pfnBody, &MakeSeeds, nIterations);
  }
  for (int i = 0; i < aResults.size(); i++)
    o.vFailures.push_back(aResults.GetTestPartResult(i).message());
  return o;
}

// Sets an environment variable for a scope, restoring the previous state.
class ScopedEnvironment_c
{
public:
  ScopedEnvironment_c(const char *szName, const std::string &sValue) : m_szName(szName)
  {
    if (const char *sz = getenv(szName)) m_sOld = sz, m_hadOld = true;
    setenv(szName, sValue.c_str(), 1);
  }
  ~ScopedEnvironment_c()
  {
    if (m_hadOld)
      setenv(m_szName, m_sOld.c_str(), 1);
    else
      unsetenv(m_szName);
  }

private:
  const char *m_szName;
  std::string m_sOld;
  bool m_hadOld = false;
};

} // namespace

TEST(OzmFuzzHarness, FindingsFailTheTestNameTheMutationAndReplayAlone)
{
  struct Case
  {
    const char *szName;
    OzmFuzzBody_t pfnBody;
    const char *szFinding;
  };
  const Case lCases[] = {
      {"failed fuzz check", &PlantedCheck, "check failed: "},
      {"fatal check", &PlantedFatalCheck, "fatal check reached: "},
  };
  ScopedEnvironment_c oNoReplay("KAVRA3_FUZZ_ONLY", "");
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    const Outcome_s o = RunCapturingFailures(c.pfnBody, 200);
    EXPECT_EQ(o.nRuns, 200) << "a finding does not end the run";
    ASSERT_EQ(o.vFailures.size(), 5u) << "findings beyond the fifth are counted, not reported";
    const std::string &sFirst = o.vFailures[0];
    EXPECT_NE(sFirst.find(c.szFinding), std::string::npos) << sFirst;
    EXPECT_NE(sFirst.find("nSize <= 4"), std::string::npos) << sFirst;

    const size_t nAt = sFirst.find("KAVRA3_FUZZ_ONLY=");
    ASSERT_NE(nAt, std::string::npos) << sFirst;
    const std::string sIndex = sFirst.substr(nAt + 17, sFirst.find(')', nAt) - nAt - 17);
    EXPECT_GE(std::stoll(sIndex), 2) << "the seeds themselves pass";
    ScopedEnvironment_c oReplay("KAVRA3_FUZZ_ONLY", sIndex);
    const Outcome_s oAgain = RunCapturingFailures(c.pfnBody, 200);
    EXPECT_EQ(oAgain.nRuns, 1);
    ASSERT_EQ(oAgain.vFailures.size(), 1u);
    // The first line names the mutation and its bytes (the fatal report after it has a stack only once).
    EXPECT_EQ(oAgain.vFailures[0].substr(0, oAgain.vFailures[0].find('\n')),
              sFirst.substr(0, sFirst.find('\n')))
        << "the replay runs the same input";
  }
  const Outcome_s oClean = RunCapturingFailures(&Clean, 200);
  EXPECT_EQ(oClean.nRuns, 200);
  EXPECT_TRUE(oClean.vFailures.empty());
}

// The libFuzzer side: one run that reaches a fatal check ends the process, so that libFuzzer keeps the input.
TEST(OzmFuzzHarnessDeathTest, OneRunAbortsOnAFatalCheck)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const uint8_t aInput[8] = {};
  EXPECT_DEATH(OzmFuzz::RunOne(&PlantedFatalCheck, aInput, sizeof aInput), "fatal check reached");
  OzmFuzz::RunOne(&PlantedFatalCheck, aInput, 4);
}
