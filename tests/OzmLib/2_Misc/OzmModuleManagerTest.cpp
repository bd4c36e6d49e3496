#include "2_Misc/OzmModuleManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmLogStream.h"
#include "2_OzmVFS/OzmVFSMessageThread.h"
#include "common/OzmTestSupport.h"
#include "common/OzmVTableSlot.h"

using Ozm::KavraLib::FatalException;
using testing::HasSubstr;

namespace {

std::vector<std::string> g_lCalls; // "+name" for Init, "-name" for DeInit

class TestModule_c final : public OzmStaticModuleInfo_c
{
public:
  TestModule_c(const char *szNameArg, OzmModuleManager_c &rManager,
               std::vector<const char *> lDependenciesArg = {})
      : OzmStaticModuleInfo_c(szNameArg, rManager), lDependencies(std::move(lDependenciesArg))
  {}
  int32_t GetDependencyCount() override { return (int32_t)lDependencies.size(); }
  const char *GetDependencyName(int32_t nIndex) override { return lDependencies[nIndex]; }
  void Init(uint32_t uFlags, const char *szArg1, const char *szArg2) override
  {
    g_lCalls.push_back(std::string("+") + szName);
    uSeenFlags = uFlags;
    OzmStaticModuleInfo_c::Init(uFlags, szArg1, szArg2);
  }
  void DeInit() override
  {
    g_lCalls.push_back(std::string("-") + szName);
    OzmStaticModuleInfo_c::DeInit();
  }

  std::vector<const char *> lDependencies;
  uint32_t uSeenFlags = 0;
};

std::string FatalText(const std::function<void()> &fnCall)
{
  try {
    fnCall();
  } catch (const FatalException &e) {
    return e.GetText();
  }
  return "no fatal error";
}

std::string LogText()
{
  return OzmTest::ReadFile(OzmTest::WorkFolder() + "/Kavra3.log");
}

void StartLog()
{
  OzmLog_Enable();
  OzmLogStream_Init(OzmLogStream_GetLogFileName());
}

} // namespace

TEST(OzmModuleManager, RecordLayoutAndTable)
{
  using OzmTest::SlotOf;
  EXPECT_EQ(SlotOf(&OzmStaticModuleInfo_c::GetDependencyCount), 2); // the destructor takes two slots
  EXPECT_EQ(SlotOf(&OzmStaticModuleInfo_c::GetDependencyName), 3);
  EXPECT_EQ(SlotOf(&OzmStaticModuleInfo_c::Init), 4);
  EXPECT_EQ(SlotOf(&OzmStaticModuleInfo_c::DeInit), 5);
  EXPECT_EQ(SlotOf(&OzmStaticModuleInfo_c::IsInitialized), 6);
}

// Modules come after their dependencies; among the ready ones the newest registration goes first. An
// optional dependency that is not registered is ignored, one that is registered is waited for.
TEST(OzmModuleManager, InitialisesInDependencyOrderAndDeInitialisesInReverse)
{
  struct Case
  {
    const char *szName;
    std::vector<std::string> lRegistration; // M1: none, M2: M1, M3: "*M4", M5: "*M1"
    std::vector<std::string> lExpected;
  };
  const Case lCases[] = {
      {"M1 M2 M3", {"M1", "M2", "M3"}, {"M3", "M1", "M2"}},
      {"M3 M2 M1", {"M3", "M2", "M1"}, {"M1", "M2", "M3"}},
      {"optional registered, registered first", {"M1", "M5"}, {"M1", "M5"}},
      {"optional registered, registered last", {"M5", "M1"}, {"M1", "M5"}},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmModuleManager_c oManager;
    std::vector<std::unique_ptr<TestModule_c>> lModules;
    for (const std::string &s : c.lRegistration) {
      std::vector<const char *> lDependencies;
      if (s == "M2") lDependencies = {"M1"};
      if (s == "M3") lDependencies = {"*M4"};
      if (s == "M5") lDependencies = {"*M1"};
      lModules.push_back(std::make_unique<TestModule_c>(s.c_str(), oManager, lDependencies));
    }
    g_lCalls.clear();
    oManager.InitModules(0x883, "", "");
    std::vector<std::string> lExpected;
    for (const std::string &s : c.lExpected)
      lExpected.push_back("+" + s);
    for (auto it = c.lExpected.rbegin(); it != c.lExpected.rend(); ++it)
      lExpected.push_back("-" + *it);
    for (auto &p : lModules) {
      EXPECT_TRUE(p->IsInitialized());
      EXPECT_EQ(p->uSeenFlags, 0x883u);
    }
    oManager.DeInitModules();
    EXPECT_EQ(g_lCalls, lExpected);
    for (auto &p : lModules)
      EXPECT_FALSE(p->IsInitialized());
  }
}

TEST(OzmModuleManager, BrokenDependenciesAreFatal)
{
  {
    OzmModuleManager_c oManager;
    TestModule_c oA("A", oManager, {"M5"});
    EXPECT_THAT(FatalText([&] { oManager.InitModules(0, "", ""); }),
                HasSubstr("Error occured at 2_Misc\\OzmModuleManager:"));
    EXPECT_THAT(FatalText([&] { oManager.InitModules(0, "", ""); }),
                HasSubstr("Module 'A' is dependent upon nonexistent module 'M5'."));
  }
  {
    OzmModuleManager_c oManager;
    TestModule_c oA("A", oManager, {"B"}), oB("B", oManager, {"A"});
    EXPECT_THAT(FatalText([&] { oManager.InitModules(0, "", ""); }),
                HasSubstr("Unresolved dependencies in module list."));
  }
  {
    OzmModuleManager_c oManager;
    TestModule_c oA("A", oManager);
    EXPECT_THAT(FatalText([&] { oManager.RegisterModule(&oA); }),
                HasSubstr("You cannot register the same module twice!"));
  }
}

// A second start-up orders the modules afresh instead of appending them again, and a record that goes
// away leaves the manager's lists.
TEST(OzmModuleManager, RestartAndDestroyedRecordsKeepTheListsSound)
{
  OzmModuleManager_c oManager;
  TestModule_c oM1("M1", oManager);
  auto pM2 = std::make_unique<TestModule_c>("M2", oManager, std::vector<const char *>{"M1"});
  oManager.InitModules(0, "", "");
  oManager.DeInitModules();
  oManager.InitModules(0, "", "");
  EXPECT_EQ(oManager.GetOrderedCount(), 2);
  oManager.DeInitModules();

  pM2.reset();
  EXPECT_EQ(oManager.GetOrderedCount(), 1);
  EXPECT_EQ(oManager.GetFirstRegistered(), &oM1);
  EXPECT_EQ(oM1.pNext, nullptr);
  g_lCalls.clear();
  oManager.InitModules(0, "", "");
  oManager.DeInitModules();
  EXPECT_EQ(g_lCalls, (std::vector<std::string>{"+M1", "-M1"}));
}

// The process's manager behind the entry functions; a record still initialised when it goes away is
// reported and marks the engine as shutting down.
TEST(OzmModuleManager, ProcessManagerAndUnloadReport)
{
  StartLog();
  {
    OzmStaticModuleInfo_c oModule("ModuleUnderTest");
    EXPECT_EQ(OzmModuleManager_c::GetGlobal().GetFirstRegistered(), &oModule);
    OzmModuleManager_InitModules(2179, "", "");
    EXPECT_TRUE(oModule.IsInitialized());
    OzmModuleManager_DeInitModules();
    EXPECT_FALSE(oModule.IsInitialized());
    OzmModuleManager_InitModules(2179, "", "");
    ASSERT_FALSE(OzmVFS_IsShuttingDown());
  }
  EXPECT_EQ(OzmModuleManager_c::GetGlobal().GetFirstRegistered(), nullptr);
  EXPECT_EQ(OzmModuleManager_c::GetGlobal().GetOrderedCount(), 0);
  EXPECT_TRUE(OzmVFS_IsShuttingDown());
  const std::string sLog = LogText();
  EXPECT_THAT(sLog, HasSubstr("[Info]   ModuleUnderTest: Module ModuleUnderTest registered\n"));
  EXPECT_THAT(sLog,
              HasSubstr("[Error]   ModuleUnderTest: Module ModuleUnderTest was not deinitialized before it "
                        "was unloaded.\n"));
  EXPECT_THAT(sLog, HasSubstr("[Error]   ModuleUnderTest: OzmLib not shut down.\n"));
}
