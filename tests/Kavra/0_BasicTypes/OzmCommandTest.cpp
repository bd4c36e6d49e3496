// Commands: the keywords of the dispatch, registered actions, script translation, scripts read into
// temporary commands and executed, the refused assignment form, the alias table with its help texts, and
// the abstract Execute.

#include "0_BasicTypes/OzmCommand.h"
#include "0_BasicTypes/OzmCommandObj.h"

#include "OzmAppObjTestSupport.h"
#include "common/OzmTestSupport.h"

#include <string>
#include <vector>

#include "0_BasicTypes/OzmProxyThread.h"
#include "3_DataStore/OzmAction.h"

namespace {

// A concrete command: answers its own id with trailing line breaks and an error text.
class TestCommand_c : public OzmObj_tc<TestCommand_c, OzmCommand_c>
{
public:
  void Execute(int32_t isNotifyMenuNow, OzmCommandOutput_s *pOutput, int32_t isNotifyByID) override
  {
    Log().push_back("execute " + std::to_string(isNotifyMenuNow) + std::to_string(isNotifyByID) +
                    (OzmCommand_IsScriptExecuting() ? " in script" : ""));
    pOutput->pcResult->Assign("done ");
    pOutput->pcResult->Add(OzmObj_GetOzmObjID(this));
    pOutput->pcResult->Add("\r\n\n");
    pOutput->pcError->Assign("none");
  }
};

class OzmCommandTest : public OzmAppObjTest
{
protected:
  void SetUp() override
  {
    OzmAppObjTest::SetUp();
    uTestCommand =
        OzmObj_RegisterClass<TestCommand_c, OzmCommand_c>("TestCommand", "OzmCommand", "", "", "", nullptr);
  }
  void TearDown() override
  {
    while (OzmCommand_GetAliasCount() > 0)
      OzmCommand_DeleteAlias(AliasNames().front().c_str()), AliasNames().erase(AliasNames().begin());
    OzmAppObjTest::TearDown();
  }
  static std::vector<std::string> &AliasNames()
  {
    static std::vector<std::string> s_v;
    return s_v;
  }
  static void AddAlias(const char *szName, const char *szTemplate)
  {
    OzmCommand_AddAlias(szName, szTemplate, "Nothing", (std::string("Does ") + szName).c_str());
    AliasNames().push_back(szName);
  }
  static std::string Run(const char *szCommand, std::string *pError = nullptr)
  {
    OzmString_c cResult("stale"), cError("stale");
    OzmCommand_Dispatch(szCommand, &cResult, &cError);
    if (pError) *pError = cError.GetNonNullBuffer();
    return cResult.GetNonNullBuffer();
  }
  static std::string Translate(const char *szScript)
  {
    OzmString_c c;
    OzmCommand_TranslateScript(szScript, &c);
    return c.GetNonNullBuffer();
  }

  uint16_t uTestCommand = 0;
};

int g_nActionRuns = 0;
int32_t g_isActionEnabled = 1;

} // namespace

TEST_F(OzmCommandTest, KeywordsAnswerAtOnce)
{
  EXPECT_EQ(Run("GetCurrentThreadID"), std::to_string(c_nThreadID));
  TestHolder_c *pParent = CreateHolder();
  TestHolder_c *pObj = CreateHolder(pParent);
  const std::string sID = std::to_string(OzmObj_GetOzmObjID(pObj));
  EXPECT_EQ(Run(("GetObjInfo(" + sID + ")").c_str()), "TestHolder");
  EXPECT_EQ(Run("GetObjInfo(99999999)"), "") << "no such object";
  const std::string sClone = Run(("CloneOzmObj (" + sID + ")").c_str());
  ASSERT_FALSE(sClone.empty());
  OzmObj_c *pClone = OzmObj_GetOzmObjByID(std::stoll(sClone));
  ASSERT_NE(pClone, nullptr);
  EXPECT_NE(pClone, pObj);
  EXPECT_EQ(pClone->GetParentObj(), pParent);
  EXPECT_EQ(Run("CloneOzmObj(99999999)"), "");
  EXPECT_EQ(Run("CloneOzmObj(99999999999999999999)"), "stale") << "an id beyond 64 bits is no clone request";
  EXPECT_EQ(TestObjStoreText::Texts().size(), 1u) << "...and was read as a script";
  EXPECT_EQ(Run("CloneOzmObj[3]"), "stale");
  EXPECT_EQ(TestObjStoreText::Texts().size(), 2u);

  // The notification keywords suspend and resume the deferred updates: the resume updates what waits.
  OzmObjType_SetEventHandler(uHolder, "UpdateInternalData", OZM_TEST_LOGGER("update", "deferred"));
  OzmDeferredUpdates_Add(OzmObj_GetOzmObjID(pObj));
  TakeLog();
  Run("SuspendNotifications");
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_EQ(OzmDeferredUpdates_GetCount(), 1);
  Run("ResumeNotifications");
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"update:deferred"}));
  EXPECT_EQ(OzmDeferredUpdates_GetCount(), 0);
}

TEST_F(OzmCommandTest, ActionsRunByTheirFullNameWhenEnabled)
{
  g_nActionRuns = 0;
  OzmAction *pAction = OzmAction_Create(
      "OzmAction.Test", "", "", "", "", nullptr, nullptr,
      [](OzmAction *p, int64_t) { p->isEnabled = g_isActionEnabled; },
      [](OzmAction *, int64_t) { ++g_nActionRuns; }, nullptr, nullptr, nullptr, 0, nullptr);
  std::string sError;
  g_isActionEnabled = 1;
  Run("OzmAction.Test", &sError);
  EXPECT_EQ(g_nActionRuns, 1);
  EXPECT_EQ(sError, "");
  g_isActionEnabled = 0;
  Run("OzmAction.Test", &sError);
  EXPECT_EQ(g_nActionRuns, 1) << "disabled";
  EXPECT_EQ(Run("OzmAction.Missing", &sError), "stale");
  EXPECT_EQ(sError, "Error: unrecognized OzmAction: OzmAction.Missing");
  OzmAction_Delete(pAction);
}

TEST_F(OzmCommandTest, ScriptsTranslateIntoCommandBlocks)
{
  AddAlias("Select", "?select <obj> <name> <count>");
  OzmCommand_AddAliasParameter("Select", "obj", nullptr, eOzmCommandParameterObjID, "The object");
  OzmCommand_AddAliasParameter("Select", "name", "all", eOzmCommandParameterString, "The name");
  OzmCommand_AddAliasParameter("Select", "count", "1", eOzmCommandParameterInteger32, "How many");
  struct Case
  {
    const char *szScript;
    const char *szExpected;
  };
  const Case lCases[] = {
      {"", ""},
      {"NewObj(\"TestCommand\") { x = 1; }", "NewObj(\"TestCommand\") { x = 1; }"},
      {"1234.isEnabled = 0;", "NewObj(\"OzmCommandSetValue\")\n{\n  oObjTarget=1234;\n  "
                              "cSubObjName=\"isEnabled\";\n  cRealValue=0;\n}\n"},
      {"1234->cTexture.Modify(1, \"a b\")",
       "NewObj(\"OzmCommandSubObjFunction\")\n{\n  oObjTarget=1234;\n  cSubObjName=\"cTexture\";\n"
       "  cFunctionName=\"Modify\";\n  cFunctionParameters=\"1, \\\"a b\\\"\";\n  cObjTypeTarget=\"\";\n}\n"},
      {"OzmConfig::Apply()",
       "NewObj(\"OzmCommandSubObjFunction\")\n{\n  oObjTarget=-1;\n  cSubObjName=\"\";\n"
       "  cFunctionName=\"Apply\";\n  cFunctionParameters=\"\";\n  cObjTypeTarget=\"OzmConfig\";\n}\n"},
      {"Select(42)", "?select 42 \"all\" 1"},
      {"Select(42, \"my \\\"x\\\"\", 7)", "?select 42 \"my \\\"x\\\"\" 7"},
      {"foo bar { 1.x = 2 } }", "foo bar { 1 . x = 2 } "},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szScript);
    EXPECT_EQ(Translate(c.szScript), c.szExpected);
  }
  OzmString_c cOut;
  EXPECT_EQ(OzmCommand_TranslateScript("1.a = 1; 2.b = \"x\"", &cOut), 2);
  EXPECT_EQ(OzmCommand_TranslateScript("1.a(2)", &cOut), 0);
  EXPECT_EQ(Run("Select(7)"), "select 7 \"all\" 1") << "a translation starting with ? is the answer";
}

TEST_F(OzmCommandTest, AssignmentScriptsAreRefused)
{
  TestHolder_c *pObj = CreateHolder();
  const std::string sScript = std::to_string(OzmObj_GetOzmObjID(pObj)) + ".oRef = 5";
  std::string sError;
  EXPECT_EQ(Run(sScript.c_str(), &sError), "");
  EXPECT_EQ(sError, "Error: assignment statements are not supported by the command script: " + sScript);
  EXPECT_TRUE(TestObjStoreText::Texts().empty()) << "nothing was read";
  EXPECT_EQ(pObj->oRef, -1);
  EXPECT_TRUE(OzmCommand_IsIdle());
  EXPECT_EQ(OzmCommand_IsScriptExecuting(), 0);
}

TEST_F(OzmCommandTest, ScriptsRunTheirFirstCommandAndCleanUp)
{
  const int32_t nObjects = OzmObj_GetThreadObjCount();
  TakeLog();
  std::string sError;
  const std::string sResult = Run("NewObj(\"TestCommand\")\n{\n}\nNewObj(\"TestCommand\")\n{\n}\n", &sError);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"execute 11 in script"})) << "only the first command runs";
  EXPECT_EQ(sResult.rfind("done ", 0), 0u);
  EXPECT_EQ(sResult.find_first_of("\r\n"), std::string::npos) << "trailing line breaks are removed";
  EXPECT_EQ(sError, "none");
  EXPECT_EQ(OzmObj_GetThreadObjCount(), nObjects) << "the temporary container and its commands are gone";
  EXPECT_TRUE(OzmCommand_IsIdle());
  EXPECT_EQ(OzmCommand_IsScriptExecuting(), 0);

  // A script the reader cannot use runs nothing; without a reader the dispatch says so.
  EXPECT_EQ(Run("NewObj(\"NoSuchType\")\n{\n}\n"), "stale");
  OzmObjStoreTextSeam_Set(OzmObjStoreTextSeam_s());
  Run("NewObj(\"TestCommand\")\n{\n}\n", &sError);
  EXPECT_EQ(sError, "Error: command scripts cannot be run: no object-store text reader is installed");
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(OzmCommandTest, RegistrationAndTheAbstractExecute)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(OzmCommand_c::GetObjTypeID());
  ASSERT_NE(pType, nullptr);
  EXPECT_STREQ(pType->GetName(), "OzmCommand");
  EXPECT_STREQ(OzmObjType_GetObjType(pType->GetBaseTypeID())->GetName(), "OzmSceneObject");
  const int32_t nEnabled = pType->FindSubObjIndex("isEnabled");
  ASSERT_GE(nEnabled, 0);
  EXPECT_TRUE(pType->GetSubObj(nEnabled + 1)->IsNamed("isExecuted"));
  EXPECT_EQ(OzmEventType_FindIDByName("ExecuteCommand", 0), OzmCommand_GetExecuteCommandEvent());

  auto *p = static_cast<OzmCommand_c *>(Create(OzmCommand_c::GetObjTypeID()));
  EXPECT_EQ(p->isEnabled, 1);
  EXPECT_EQ(p->isExecuted, 0);
  EXPECT_EQ(p->isDeleteAfterExecution, 0);
  EXPECT_NE(FatalText([&] { p->Execute(1, nullptr, 1); }).find("Method is undefined in abstract base class"),
            std::string::npos);
  OzmECEvaluateProxy_c oEvaluate;
  oEvaluate.nAnswer = 1;
  OzmObj_TriggerTypeEvent(OzmCommand_c::GetObjTypeID(), OzmECEvaluateProxy_c::GetEventType(), &oEvaluate, 0);
  EXPECT_EQ(oEvaluate.nAnswer, 0) << "commands are not evaluated on the proxy side";
}

TEST_F(OzmCommandTest, AliasHelpTexts)
{
  AddAlias("Open", "?open <file>");
  OzmCommand_AddAliasParameter("Open", "file", nullptr, eOzmCommandParameterString, "The file");
  OzmCommand_AddAliasParameter("Open", "mode", "read", eOzmCommandParameterString, "The mode");
  AddAlias("Beep", "?beep");
  OzmString_c c;
  OzmCommand_ListCommands(&c);
  EXPECT_STREQ(c.GetNonNullBuffer(),
               "The following commands are available in OzmViewer version 3.0, build 704:\n\n"
               "Open - Does Open\nBeep - Does Beep\n\n"
               "Use Help(<CommandName>) to get more detailed information about a specific "
               "command.");
  c.Clear();
  OzmCommand_DescribeCommand(&c, "Open");
  EXPECT_STREQ(c.GetNonNullBuffer(),
               "Open\n\nDoes Open. Input parameters:\n\nfile (String)\nThe file\n\n"
               "mode (String, default value \"read\")\nThe mode\n\nReturn value:\nNothing");
  c.Clear();
  OzmCommand_DescribeCommand(&c, "Nope");
  EXPECT_STREQ(c.GetNonNullBuffer(), "Unknown command \"Nope\"\n");
  c.Clear();
  OzmCommand_GetHtmlHelp(&c);
  const std::string sHtml = c.GetNonNullBuffer();
  EXPECT_NE(
      sHtml.find("<h5>Open(String file, [String mode=\"read\"])</h5><i>Input parameters:</i><br><h6>file "
                 "(String)</h6>The file<br>"),
      std::string::npos);
  EXPECT_NE(
      sHtml.find("<h5>Beep()</h5><i>Input parameters:</i><br>None.<br><br><i>Return value:</i><br>Nothing"),
      std::string::npos);
  const std::string sPath = OzmTest::MakeTempFolder("command_help") + "/help.html";
  ASSERT_TRUE(OzmCommand_WriteHtmlHelp(sPath.c_str()));
  EXPECT_EQ(OzmTest::ReadFile(sPath), sHtml + std::string(1, '\0'));

  // Deleting moves the last entry into the freed place.
  OzmCommand_DeleteAlias("Open");
  AliasNames().erase(AliasNames().begin());
  EXPECT_EQ(OzmCommand_GetAliasCount(), 1);
  EXPECT_NE(FatalText([] { OzmCommand_DeleteAlias("Open"); }).find("OzmCommand_DeleteAlias(): Illegal input"),
            std::string::npos);
}
