// The network configuration: alias and address texts, what an update applies against the copy taken at
// creation, and the computer policy kept in step with the computer objects.
#include "0_BasicTypes/ConfigObjTypes/OzmConfigNetwork.h"

#include "0_BasicTypes/KavraModule.h"
#include "2_Misc/OzmAlias.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmWorkgroupTopologyObj.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<OzmConfigNetworkAddress_s> &Added()
{
  static std::vector<OzmConfigNetworkAddress_s> s_v;
  return s_v;
}

class OzmConfigNetworkTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Added().clear();
    OzmConfigNetwork_SetAccessPointSink([](const OzmConfigNetworkAddress_s &r) { Added().push_back(r); });
    KavraModule_c::Start(0x80, "user", "group");
    m_p = OzmConfigNetwork_c::GetInstance();
    ASSERT_NE(m_p, nullptr);
  }
  void TearDown() override
  {
    KavraModule_c::Stop();
    OzmConfigNetwork_SetAccessPointSink(nullptr);
  }
  void Update() { OzmObj_UpdateInternalData(m_p, nullptr); }
  static std::string Alias(const char *szName)
  {
    OzmString_c c;
    return OzmAlias_Get(OzmString_c(szName), c) ? c.GetNonNullBuffer() : "<none>";
  }
  OzmConfigNetwork_c *m_p = nullptr;
};

TEST_F(OzmConfigNetworkTest, TextsSplitAsTheNetworkLayerTakesThem)
{
  const auto vAliases = OzmConfigNetwork_ParseAliases("A=1|B=2|junk|C=x=y");
  ASSERT_EQ(vAliases.size(), 3u);
  EXPECT_EQ(vAliases[2].second, "x=y");
  ASSERT_EQ(OzmConfigNetwork_ParseAliases("A=1;B=2").size(), 1u);
  EXPECT_EQ(OzmConfigNetwork_ParseAliases("A=1;B=2")[0].second, "1;B=2");
  const auto vAddresses = OzmConfigNetwork_ParseAddresses("  10.0.0.7:7000 , render-node ,,:5");
  ASSERT_EQ(vAddresses.size(), 2u);
  EXPECT_EQ(vAddresses[0].sHost, "10.0.0.7");
  EXPECT_EQ(vAddresses[0].nPort, 7000);
  EXPECT_TRUE(vAddresses[0].isNumeric);
  EXPECT_EQ(vAddresses[1].sHost, "render-node");
  EXPECT_EQ(vAddresses[1].nPort, 0);
  EXPECT_FALSE(vAddresses[1].isNumeric);
}

TEST_F(OzmConfigNetworkTest, UpdatesApplyOnlyWhatDiffersFromTheCopy)
{
  EXPECT_EQ(OzmConfigNetwork_c::GetObjTypeID(), 431);
  EXPECT_STREQ(OzmObjType_GetObjType(430)->GetName(), "OzmObjComputerPolicyWithNameGrowingList");
  EXPECT_EQ(Alias("@COMPUTERNAME@"), "<none>") << "nothing differs from the copy taken at creation";
  m_p->cSettings.cAliases = "@NETTEST_A@=1|@NETTEST_B@=2";
  Update();
  EXPECT_EQ(Alias("@NETTEST_A@"), "1");
  EXPECT_EQ(Alias("@NETTEST_B@"), "2");
  EXPECT_NE(Alias("@COMPUTERNAME@"), "<none>");
  EXPECT_TRUE(Added().empty());
  m_p->cSettings.cAdditionalIPAddresses = "10.0.0.7:7000";
  Update();
  Update();
  EXPECT_EQ(Added().size(), 1u) << "addresses are added once per change";
}

TEST_F(OzmConfigNetworkTest, ComputerPoliciesFollowTheLastChange)
{
  OzmObjComputer_c oComputer;
  oComputer.cHostName = "node1";
  oComputer.isPersistantDataStorage = 1; // changed locally
  OzmConfigNetwork_SyncComputerPolicy(&oComputer, nullptr);
  ASSERT_EQ(m_p->cSettings.lcObjComputerPolicyWithName.GetCount(), 1);
  EXPECT_EQ(m_p->cSettings.lcObjComputerPolicyWithName[0].isPersistantDataStorage, 1);
  m_p->cSettings.lcObjComputerPolicyWithName[0].isPersistantDataStorage = 0; // changed in the list
  OzmConfigNetwork_SyncComputerPolicy(&oComputer, nullptr);
  EXPECT_EQ(oComputer.isPersistantDataStorage, 0);
  oComputer.cHostName = "";
  OzmConfigNetwork_SyncComputerPolicy(&oComputer, nullptr);
  EXPECT_EQ(m_p->cSettings.lcObjComputerPolicyWithName.GetCount(), 1);
}

} // namespace
