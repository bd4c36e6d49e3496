// Which engine types object text may create, over the whole registry of the started engine: scripts,
// workspace and configuration files make scene objects (properties, shapes, volumes, commands ...) and
// nothing of the object model's own (threads, inboxes, computers, applications, workgroups, shared folders,
// event contexts, the root, the test runner); event text adds event contexts. Text never takes over the
// thread's root or workspace.

#include "4_ObjectModel/OzmObj.h"

#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmObjStoreTextSeam.h"
#include "0_BasicTypes/OzmRootObj.h"
#include "0_BasicTypes/OzmWorkspace.h"
#include "2_Misc/OzmLog.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjStoreParser.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int64_t kID = 9000;

class OzmObjTextCreatableTypesTest : public testing::Test
{
protected:
  void SetUp() override
  {
    KavraModule_c::Start(0, "user", "group");
    OzmLog_c::SetPaused(true);
    OzmObj_ClearErrorMessage();
  }
  void TearDown() override
  {
    OzmObj_ClearErrorMessage();
    OzmLog_c::SetPaused(false);
    KavraModule_c::Stop();
  }

  // The object of the type that "CreateObj(type, "", kID) { }" made at top level, or null; the error text
  // is left in *psError.
  static OzmObj_c *Create(const char *szType, std::string *psError, int64_t nID = kID)
  {
    const std::string sText =
        std::string("CreateObj(\"") + szType + "\", \"\", " + std::to_string(nID) + ") { }";
    OzmObj_ClearErrorMessage();
    OzmGrowingList_tc<int64_t> lNew("test");
    OzmObjStoreTextSeam_ParseText(nullptr, sText.c_str(), true, &lNew);
    const char *szError = OzmObj_GetErrorMessage();
    *psError = szError ? szError : "";
    return OzmObj_GetOzmObjByID(nID);
  }
};

} // namespace

TEST_F(OzmObjTextCreatableTypesTest, EveryRegisteredTypeIsCreatedOnlyWhereTheRuleAllowsIt)
{
  const uint16_t uScene = OzmObjType_FindIDByName("OzmSceneObject", 0);
  const uint16_t uContext = OzmEC_c::GetStaticOzmObjType();
  // Objects of these the engine makes for itself.
  const char *const aszEngineOnly[] = {"OzmObjThread",
                                       "OzmWorkerThreadObj",
                                       "OzmObjThreadInbox",
                                       "OzmObjComputer",
                                       "OzmObjApp",
                                       "OzmObjWorkgroup",
                                       "OzmObjSharedFolders",
                                       "OzmObjSharedFolder",
                                       "OzmRootObject",
                                       "OzmTestRunner",
                                       "OzmTest",
                                       "OzmWorkgroupTopologyObj",
                                       "OzmProxyEventObj",
                                       "OzmECException",
                                       "OzmECUpdateInternalData",
                                       "OzmECGenericMessage"};
  // What scripts and workspace files need, some of each family.
  const char *const aszNeeded[] = {
      "OzmNamedObject",  "OzmComment",        "OzmContainer",          "OzmWorkspace",
      "OzmCommandStack", "OzmScalarProperty", "OzmLongScalarProperty", "OzmDoubleVector4Property",
      "OzmConfigGUI"};
  int32_t nMade = 0;
  for (int32_t isEventText = 0; isEventText < 2; ++isEventText) {
    std::vector<std::string> vMade;
    for (int32_t i = 0; i < OzmObjType_GetCount(); ++i) {
      const OzmObjType_c *pType = OzmObjType_GetObjType((uint16_t)i);
      if (!pType) continue;
      SCOPED_TRACE(std::string(pType->GetName()) + (isEventText ? " in event text" : ""));
      std::string sError;
      OzmObj_c *pMade = nullptr;
      {
        std::optional<OzmObjStore_EventTextScope_c> oEventText;
        if (isEventText) oEventText.emplace();
        pMade = Create(pType->GetName(), &sError);
      }
      const bool isAllowed = OzmObjType_IsKindOf((uint16_t)i, uScene) ||
                             (isEventText && OzmObjType_IsKindOf((uint16_t)i, uContext));
      const bool isObject = OzmObjType_IsKindOf((uint16_t)i, OzmObjType_GetRootTypeID());
      if (pMade) {
        EXPECT_TRUE(isAllowed) << "made from text";
        EXPECT_EQ(pMade->GetOzmObjType(), (uint16_t)i);
        vMade.push_back(pType->GetName());
        OzmObj_DeleteOzmObj(pMade, 1);
      } else if (isObject && !isAllowed) {
        EXPECT_NE(sError.find("may not be created from object text"), std::string::npos) << sError;
      }
      ASSERT_EQ(OzmObj_GetOzmObjByID(kID), nullptr);
    }
    for (const char *szType : aszEngineOnly) {
      if (isEventText && OzmObjType_IsKindOf(OzmObjType_FindIDByName(szType, 0), uContext)) continue;
      EXPECT_EQ(std::find(vMade.begin(), vMade.end(), szType), vMade.end()) << szType;
    }
    for (const char *szType : aszNeeded)
      EXPECT_NE(std::find(vMade.begin(), vMade.end(), szType), vMade.end()) << szType;
    nMade += (int32_t)vMade.size();
  }
  EXPECT_GT(nMade, 0);
}

TEST_F(OzmObjTextCreatableTypesTest, TextNeverTakesOverTheRootOrTheWorkspace)
{
  OzmRootObj_c *pRoot = OzmRootObj_c::GetInstance();
  ASSERT_NE(pRoot, nullptr);
  std::string sError;
  EXPECT_EQ(Create("OzmRootObject", &sError), nullptr);
  EXPECT_EQ(OzmRootObj_c::GetInstance(), pRoot);
  // Made from outside all the same (a client's create call), a second root stays a plain object.
  OzmObj_c *pSecond = OzmObj_Create(nullptr, OzmObjType_FindIDByName("OzmRootObject", 0));
  ASSERT_NE(pSecond, nullptr);
  EXPECT_EQ(OzmRootObj_c::GetInstance(), pRoot);
  OzmObj_DeleteOzmObj(pSecond, 1);
  EXPECT_EQ(OzmRootObj_c::GetInstance(), pRoot);
  OzmObj_c *pRun = OzmObj_Create(nullptr, OzmObjType_FindIDByName("OzmNamedObject", 0));
  OzmRootObj_c::AddRunObj(pRun);
  EXPECT_TRUE(OzmRootObj_c::IsRunObj(pRun));
  OzmObj_DeleteOzmObj(pRun, 1);

  // The workspace a file makes while none is open becomes the workspace; one beside it stays plain.
  ASSERT_EQ(OzmWorkspace_c::GetInstance(), nullptr);
  OzmObj_c *pWorkspace = Create("OzmWorkspace", &sError);
  ASSERT_NE(pWorkspace, nullptr);
  EXPECT_EQ(OzmWorkspace_c::GetInstance(), pWorkspace);
  OzmObj_c *pOther = Create("OzmWorkspace", &sError, kID + 1);
  ASSERT_NE(pOther, nullptr);
  EXPECT_EQ(OzmWorkspace_c::GetInstance(), pWorkspace);
  OzmObj_DeleteOzmObj(pOther, 1);
  EXPECT_EQ(OzmWorkspace_c::GetInstance(), pWorkspace);
  OzmObj_DeleteOzmObj(pWorkspace, 1);
  EXPECT_EQ(OzmWorkspace_c::GetInstance(), nullptr);
}
