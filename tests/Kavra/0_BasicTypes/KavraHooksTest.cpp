// The hook tables of the engine: the tests of this program run engine code without the engine start, so
// they get the start's hooks installed first; an entry missing after the start is fatal, not skipped.
#include "0_BasicTypes/KavraHooks.h"

#include <gtest/gtest.h>

#include <string>

#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/ProxyConnectionInterfaceImpl.h"
#include "4_ObjectModel/OzmStringAccessor.h"
#include "OzmLib/4_ObjectModel/OzmObjModelTestSupport.h"

namespace {

class KavraHooksEnvironment : public testing::Environment
{
public:
  void SetUp() override { KavraModule_InstallHooks(); }
};

testing::Environment *const g_pHooksEnvironment =
    testing::AddGlobalTestEnvironment(new KavraHooksEnvironment);

} // namespace

TEST(KavraHooks, AnEntryMissingAfterTheStartIsFatalNotSkipped)
{
  KavraModule_InstallHooks();
  Ozm::KavraLib::ProxyConnectionInterfaceImpl_c *p =
      Ozm::KavraLib::ProxyConnectionInterfaceImpl_c::GetThreadInstance();
  EXPECT_EQ(p->GetStringAccessor(), OzmString_GetAccessor()) << "the string kind's accessor is served";

  ProxyConnectionInterface_SetHooks(ProxyConnectionInterfaceHooks_s());
  const std::string sText = FatalText([&] { p->GetStringAccessor(); });
  EXPECT_NE(sText.find("The hook is not installed"), std::string::npos) << sText;
  EXPECT_NE(sText.find("pfnGetStringAccessor"), std::string::npos) << sText;

  KavraModule_InstallHooks();
  EXPECT_EQ(p->GetStringAccessor(), OzmString_GetAccessor());
}
