// The engine loader: which files it tries for each environment, and, with stand-in engine libraries in a
// child process, the texts it shows when the engine cannot be used and the build-number question.
#include "EngineLoader.h"

#include "ProxyException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Ozm::ProxyLib;
using testing::HasSubstr;

TEST(EngineLoader, PlansTheCandidatesFromTheEnvironment)
{
  struct Case
  {
    const char *szName;
    const char *szDebug, *szIgnore, *szHome, *szPath;
    bool isDebugDefault;
    const char *szLibrary;
    bool isIgnoreVersion;
    const char *szNewPath; // null: PATH is left
    std::vector<std::string> lCandidates;
  };
  const std::vector<std::string> lNoHome = {"/exe/x64/libKavra3.so", "/cwd/x64/libKavra3.so", "libKavra3.so"};
  const Case lCases[] = {
      {"nothing set", nullptr, nullptr, nullptr, "/usr/bin", false, "libKavra3.so", false, nullptr, lNoHome},
      {"OZM_DEBUG 0 overrides a debug default", "0", nullptr, nullptr, "", true, "libKavra3.so", false,
       nullptr, lNoHome},
      {"OZM_DEBUG 1", "1", nullptr, nullptr, "", false, "libKavra3D.so", false, nullptr, {}},
      {"OZM_DEBUG yes", "yes", nullptr, nullptr, "", false, "libKavra3D.so", false, nullptr, {}},
      {"OZM_DEBUG 00", "00", nullptr, nullptr, "", false, "libKavra3D.so", false, nullptr, {}},
      {"OZM_DEBUG empty keeps the default",
       "",
       nullptr,
       nullptr,
       "",
       true,
       "libKavra3D.so",
       false,
       nullptr,
       {}},
      {"OZM_IGNOREVERSION 0 still checks",
       nullptr,
       "0",
       nullptr,
       "",
       false,
       "libKavra3.so",
       false,
       nullptr,
       {}},
      {"OZM_IGNOREVERSION empty checks", nullptr, "", nullptr, "", false, "libKavra3.so", false, nullptr, {}},
      {"OZM_IGNOREVERSION 1 skips", nullptr, "1", nullptr, "", false, "libKavra3.so", true, nullptr, {}},
      {"home without separator",
       nullptr,
       nullptr,
       "/k3",
       "/usr/bin",
       false,
       "libKavra3.so",
       false,
       "/usr/bin:/k3",
       {"/exe/x64/libKavra3.so", "/cwd/x64/libKavra3.so", "libKavra3.so", "/k3/libKavra3.so",
        "/k3/bin/x64/libKavra3.so", "/k3/linux/bin/x64/libKavra3.so"}},
      {"home with backslashes and a separator, PATH ending in ':'",
       nullptr,
       nullptr,
       "\\k3\\",
       "/usr/bin:",
       false,
       "libKavra3.so",
       false,
       "/usr/bin:/k3/",
       {"/exe/x64/libKavra3.so", "/cwd/x64/libKavra3.so", "libKavra3.so", "/k3/libKavra3.so",
        "/k3/bin/x64/libKavra3.so", "/k3/linux/bin/x64/libKavra3.so"}},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    EngineLoaderInput oInput;
    oInput.szOzmDebug = c.szDebug;
    oInput.szOzmIgnoreVersion = c.szIgnore;
    oInput.szKavra3Home = c.szHome;
    oInput.szPath = c.szPath;
    oInput.sExecutableFolder = "/exe";
    oInput.sCurrentFolder = "/cwd";
    oInput.isUseDebugDefault = c.isDebugDefault;
    const EngineLoaderPlan o = OzmProxyLib_PlanEngineLoad(oInput);
    EXPECT_EQ(o.sName, c.szLibrary);
    EXPECT_EQ(o.isIgnoreVersion, c.isIgnoreVersion);
    EXPECT_EQ(o.isSetPath, c.szNewPath != nullptr);
    if (c.szNewPath) {
      EXPECT_EQ(o.sPath, c.szNewPath);
    }
    if (!c.lCandidates.empty()) {
      EXPECT_EQ(o.lCandidates, c.lCandidates);
    }
  }
}

namespace {

int g_nAnswer = 1;

int AnswerBox(const char *, const char *, bool)
{
  return g_nAnswer;
}

// In the child: the stand-in engine of that variant as the only one the loader can find.
void UseFakeEngine(const char *szVariant, int nAnswer)
{
  setenv("KAVRA3_HOME", (std::string(KAVRA3_FAKE_ENGINES_DIR) + "/" + szVariant).c_str(), 1);
  unsetenv("OZM_DEBUG");
  unsetenv("OZM_IGNOREVERSION");
  unsetenv("LD_LIBRARY_PATH");
  g_nAnswer = nAnswer;
  SetMessageBoxHook(&AnswerBox);
}

} // namespace

TEST(EngineLoaderDeathTest, ShowsWhyTheEngineCannotBeUsedAndEnds)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        UseFakeEngine("Nowhere", 1);
        OzmProxyLib_LoadEngine();
      },
      testing::ExitedWithCode(255),
      HasSubstr("Kavra3 : Failed to load libKavra3.so. Check your path.\nPATH="));
  EXPECT_EXIT(
      {
        UseFakeEngine("MissingExport", 1);
        OzmProxyLib_LoadEngine();
      },
      testing::ExitedWithCode(255),
      HasSubstr("libKavra3.so dll has wrong build number. Check your path.PATH="));
  EXPECT_EXIT(
      {
        UseFakeEngine("Build703", 2);
        OzmProxyLib_LoadEngine();
      },
      testing::ExitedWithCode(255),
      HasSubstr("libKavra3.so has build number 703. It should be 704. Check your path.PATH="));
}

TEST(EngineLoaderDeathTest, AcceptsAnOtherBuildWhenTheUserSaysOKOrTheCheckIsOff)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        UseFakeEngine("Build703", 1);
        if (OzmProxyLib_LoadEngine() &&
            LoadedEngineFile().find("Build703/bin/x64/libKavra3.so") != std::string::npos &&
            GetEngineInterface("KavraLib") == nullptr)
          _exit(0);
        _exit(3);
      },
      testing::ExitedWithCode(0), HasSubstr("has build number 703"));
  EXPECT_EXIT(
      {
        UseFakeEngine("Build703", 2);
        setenv("OZM_IGNOREVERSION", "yes", 1);
        if (OzmProxyLib_LoadEngine()) fprintf(stderr, "loaded without asking\n");
        _exit(0);
      },
      testing::ExitedWithCode(0), testing::Not(HasSubstr("build number")));
  EXPECT_EXIT(
      {
        UseFakeEngine("Build704", 2);
        OzmProxyLib_LoadEngine();
        fprintf(stderr, "PATH=%s\n", getenv("PATH"));
        _exit(0);
      },
      testing::ExitedWithCode(0), HasSubstr(std::string("fake-engines/Build704\n")))
      << "the home folder is appended to PATH";
}

TEST(EngineLoader, MemoryTrackingReportsItIsOff)
{
  EXPECT_FALSE(Ozm::MemProxy::IsMemTrackingEnabled());
  Ozm::MemProxy::SetMemTrackingEnabled(true);
  EXPECT_FALSE(Ozm::MemProxy::IsMemTrackingEnabled());
  EXPECT_EQ(Ozm::MemProxy::CurrentAllocationCount(), 0u);
  EXPECT_EQ(Ozm::MemProxy::MaxAllocationCount(), 0u);
  char aText[128] = {};
  FILE *pStream = fmemopen(aText, sizeof aText, "w");
  Ozm::MemProxy::DumpAllocationInfo(pStream);
  fclose(pStream);
  EXPECT_STREQ(aText, "Memory logging not enabled, nothing to report.\n");
}
