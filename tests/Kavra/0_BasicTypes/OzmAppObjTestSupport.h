#pragma once
// Shared by the tests of the application objects (root object, workspace, commands): the lifecycle fixture
// with the value kinds these types need (registered by name where the object model has none yet), the
// three registration steps, a test clock, a reader and writer of object-store text that know just enough
// of it for the tests, and an object type whose Run handler does what the test asks.

#include "OzmLib/4_ObjectModel/OzmLifecycleTestSupport.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmCommand.h"
#include "0_BasicTypes/OzmObjStoreTextSeam.h"
#include "0_BasicTypes/OzmRootObj.h"
#include "0_BasicTypes/OzmWorkspace.h"
#include "4_ObjectModel/OzmObjModelEC.h"

// An object whose Run handler logs "<tag>" and then runs the action stored for its id.
class TestRunObj_c : public OzmObj_tc<TestRunObj_c>
{
public:
  std::string sTag;
};

inline std::map<int64_t, std::function<void()>> &RunActions()
{
  static std::map<int64_t, std::function<void()>> s_oActions;
  return s_oActions;
}

inline void TestRunObj_OnRun(OzmObj_c *pObj, OzmEC_c *)
{
  Log().push_back(static_cast<TestRunObj_c *>(pObj)->sTag);
  auto it = RunActions().find(OzmObj_GetOzmObjID(pObj));
  if (it != RunActions().end()) it->second();
}

// Stands in for the command history of the workspace.
class TestCommandStack_c : public OzmObj_tc<TestCommandStack_c>
{
};

// The test clock: both clocks read the same values.
struct TestClock
{
  static int64_t &Milliseconds()
  {
    static int64_t s_n = 0;
    return s_n;
  }
  static int64_t GetMilliseconds() { return Milliseconds(); }
  static int64_t GetTicks() { return Milliseconds() * 1000; } // microsecond ticks
  static int64_t GetFrequency() { return 1000000; }
  static void Install()
  {
    Milliseconds() = 0;
    OzmWorkspaceClock_s o;
    o.pfnGetMilliseconds = &GetMilliseconds;
    o.pfnGetPerformanceCounter = &GetTicks;
    o.pfnGetPerformanceFrequency = &GetFrequency;
    OzmWorkspace_SetClock(o);
  }
};

// What the test reader saw, and its answer for the next text.
struct TestObjStoreText
{
  static std::vector<std::string> &Texts()
  {
    static std::vector<std::string> s_v;
    return s_v;
  }
  // Creates an object for every NewObj("Type") or CreateObj("Type", ...) of a registered type under the
  // target (at top level without one); other lines are ignored.
  static bool Parse(OzmObj_c *pTarget, const char *szText, bool isStripComments,
                    OzmGrowingList_tc<int64_t> *pNewlyCreated)
  {
    Texts().push_back(std::string(isStripComments ? "[stripped]" : "") + szText);
    bool isAny = false;
    for (const char *p = szText; (p = strstr(p, "Obj(\"")) != nullptr;) {
      p += 5;
      const char *pEnd = strchr(p, '"');
      if (!pEnd) break;
      const std::string sType(p, pEnd);
      if (const uint16_t uType = OzmObjType_FindIDByName(sType.c_str(), 1)) {
        OzmObj_c *pObj = OzmObj_Create(pTarget, uType);
        if (pObj && pNewlyCreated) pNewlyCreated->Append(OzmObj_GetOzmObjID(pObj));
        isAny = true;
      }
      p = pEnd;
    }
    return isAny;
  }
  // One line per object: its type name.
  static bool Write(OzmObj_c *pObj, OzmString_c *pText)
  {
    pText->Add("  sType=\"");
    pText->Add(OzmObjType_GetObjType(pObj->GetOzmObjType())->GetName());
    pText->Add("\";\n");
    return true;
  }
  static void Install()
  {
    Texts().clear();
    OzmObjStoreTextSeam_s o;
    o.pfnParseText = &Parse;
    o.pfnWriteSubObjects = &Write;
    OzmObjStoreTextSeam_Set(o);
  }
};

class OzmAppObjTest : public OzmLifecycleTest
{
protected:
  void SetUp() override
  {
    OzmLifecycleTest::SetUp();
    RunActions().clear();
    OzmObj_SetMainThreadID(c_nThreadID);
    // The kinds the application objects use, as far as the lifecycle fixture has none.
    EnsureValue("ActionBOOL", "BOOL", 4);
    EnsureValue("OzmFileName", "OzmString", (uint32_t)sizeof(OzmString_c));
    EnsureValue("OzmOutputFileName", "OzmFileName", (uint32_t)sizeof(OzmString_c));
    EnsureValue("OzmGeologicDateTime", "OzmSubObject", 8);
    EnsureType("OzmSceneObject", "OzmObj");
    EnsureType("OzmNamedObject", "OzmSceneObject");

    OzmCommand_RegisterTypes();
    OzmWorkspace_RegisterTypes();
    uCommandStack = OzmObj_RegisterClass<TestCommandStack_c, OzmObj_c>("OzmCommandStack", "OzmSceneObject",
                                                                       "", "", "", "");
    OzmRootObj_RegisterTypes();

    uRunObj = OzmObj_RegisterClass<TestRunObj_c, OzmObj_c>("TestRunObj", "OzmObj", "", "", "", nullptr);
    OzmObjType_SetEventHandlerByID(uRunObj, OzmECRun_c::GetEventType(), &TestRunObj_OnRun);
    TestClock::Install();
    TestObjStoreText::Install();
  }
  void TearDown() override
  {
    OzmObjStoreTextSeam_Set(OzmObjStoreTextSeam_s());
    OzmWorkspace_SetClock(OzmWorkspaceClock_s());
    KavraModule_InstallHooks(); // undoes the hooks of the test
    RunActions().clear();
    OzmObj_SetMainThreadID(-1);
    OzmLifecycleTest::TearDown();
  }

  static void EnsureValue(const char *szName, const char *szBase, uint32_t uSize)
  {
    if (!OzmObjType_FindIDByName(szName, 1))
      OzmObjType_Register(szName, szBase, uSize, "", "", "", nullptr, nullptr);
  }
  static void EnsureType(const char *szName, const char *szBase)
  {
    if (!OzmObjType_FindIDByName(szName, 1))
      OzmObjType_Register(szName, szBase, (uint32_t)sizeof(OzmObj_c), "", "", "", nullptr, nullptr);
  }

  TestRunObj_c *CreateRunObj(const char *szTag, OzmObj_c *pParent = nullptr)
  {
    auto *p = static_cast<TestRunObj_c *>(Create(uRunObj, pParent));
    p->sTag = szTag;
    return p;
  }
  static OzmWorkspace_c *CreateWorkspace()
  {
    return static_cast<OzmWorkspace_c *>(Create(OzmWorkspace_c::GetObjTypeID()));
  }

  uint16_t uRunObj = 0;
  uint16_t uCommandStack = 0;
};
