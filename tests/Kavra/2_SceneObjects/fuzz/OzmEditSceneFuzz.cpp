// Edit-scene commands from a client: whatever records a command carries (member paths, value texts, menu
// records with their id lists, types, parents and object texts), applying it on a small scene never crashes
// or reaches a fatal check, leaves the edit depth at 0 and keeps the scene, and whatever it made can be
// deleted again.
//
// The input is the command as lines of tab-separated fields; the first field names the record kind
// ("V" set value, "C" create, "D" delete, "P" set parent, "T" object text), the rest are its fields. Ids
// 1 to 4 stand for the fixture's objects.
#include "2_SceneObjects/OzmEditScene.h"

#include "0_BasicTypes/KavraModule.h"
#include "2_Misc/OzmLog.h"
#include "2_SceneObjects/OzmContainer.h"
#include "2_SceneObjects/OzmScene.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjText.h"
#include "common/OzmFuzz.h"

#include <memory>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#ifndef KAVRA3_LIBFUZZER
#include <gtest/gtest.h>
#endif

namespace {

class Engine_c
{
public:
  static Engine_c &Get()
  {
    std::unique_ptr<Engine_c> &rp = Instance();
    if (!rp) rp.reset(new Engine_c);
    return *rp;
  }
  static void Stop() { Instance().reset(); }
  ~Engine_c()
  {
    OzmLog_c::SetPaused(false);
    KavraModule_c::Stop();
  }
  bool IsBaseline(int64_t nID) const { return m_oBaseline.count(nID) != 0; }

private:
  Engine_c()
  {
#ifndef KAVRA3_LIBFUZZER
    static bool s_isListening = false;
    if (!s_isListening) {
      s_isListening = true;
      struct StopAtTestEnd_c : testing::EmptyTestEventListener
      {
        void OnTestEnd(const testing::TestInfo &) override { Engine_c::Stop(); }
      };
      testing::UnitTest::GetInstance()->listeners().Append(new StopAtTestEnd_c);
    }
#endif
    KavraModule_c::Start(0, "fuzz", "fuzz");
    OzmLog_c::SetPaused(true);
    for (int32_t i = 0; i < OzmObj_GetThreadObjCount(); ++i)
      m_oBaseline.insert(OzmObj_GetThreadObj(i)->GetOzmObjID());
  }
  static std::unique_ptr<Engine_c> &Instance()
  {
    static std::unique_ptr<Engine_c> s_p;
    return s_p;
  }
  std::unordered_set<int64_t> m_oBaseline;
};

// The fixture: a scene (id 1) with a container (2) holding a named object (3), and a loose named object (4).
constexpr int64_t c_nFirstID = 7100000;
void MakeFixture()
{
  OzmObj_c *pScene = OzmObj_Create(nullptr, OzmScene_c::GetObjTypeID(), {.nObjectID = c_nFirstID + 1});
  OzmObj_c *pInner = OzmObj_Create(pScene, OzmContainer_c::GetObjTypeID(), {.nObjectID = c_nFirstID + 2});
  OzmObj_Create(pInner, OzmObjType_FindIDByName("OzmNamedObject", 1), {.nObjectID = c_nFirstID + 3});
  OzmObj_Create(nullptr, OzmObjType_FindIDByName("OzmNamedObject", 1), {.nObjectID = c_nFirstID + 4});
}

bool DeleteWhatTheInputMade(const Engine_c &rEngine)
{
  for (int32_t nPass = 0; nPass < 4; ++nPass) {
    std::vector<int64_t> vNew;
    for (int32_t i = 0; i < OzmObj_GetThreadObjCount(); ++i) {
      const int64_t nID = OzmObj_GetThreadObj(i)->GetOzmObjID();
      if (!rEngine.IsBaseline(nID)) vNew.push_back(nID);
    }
    if (vNew.empty()) return true;
    for (int64_t nID : vNew)
      OzmObj_DeleteOzmObjByID(nID, 1);
  }
  return false;
}

// Small numbers stand for the fixture's objects.
int64_t ID(const std::string &s)
{
  int64_t n = -1;
  if (!OzmSubObjText_ParseInt64(s.c_str(), &n)) return -1;
  return n >= 1 && n <= 4 ? c_nFirstID + n : n;
}

void ReadCommand(const std::string &sText, OzmECEditScene_c *pCommand)
{
  std::istringstream oLines(sText);
  std::string sLine;
  const int64_t nThread = OzmObj_GetCurrentThreadID();
  while (std::getline(oLines, sLine)) {
    std::vector<std::string> v;
    std::istringstream oFields(sLine);
    for (std::string s; std::getline(oFields, s, '\t');)
      v.push_back(s);
    v.resize(5);
    switch (v[0].empty() ? 0 : v[0][0]) {
    case 'V': {
      OzmSetSubObjValueInfo_c *p = pCommand->lcSetSubObjValueInfo.AddNew();
      p->gObjTarget.Set(nThread, ID(v[1]));
      p->cSubObj.Assign(v[2].c_str());
      p->cInternalValue.Assign(v[3].c_str());
      p->cVisibleValue.Assign(v[4].c_str());
      break;
    }
    case 'C': {
      OzmCreateObjInfo_c *p = pCommand->lcCreateObjInfo.AddNew();
      p->oParent = ID(v[1]);
      p->eObjType = OzmObjType_FindIDByName(v[2].c_str(), 1);
      p->cStrongObjRefContainer.Assign(v[3].c_str());
      break;
    }
    case 'D':
      pCommand->lcDeleteObjInfo.AddNew()->gObjTarget.Set(nThread, ID(v[1]));
      break;
    case 'P': {
      OzmSetParentInfo_c *p = pCommand->lcSetParentInfo.AddNew();
      p->oObjTarget = ID(v[1]);
      p->oNewParent = ID(v[2]);
      break;
    }
    case 'T': {
      OzmDeserializeObjInfo_c *p = pCommand->lcDeserializeObjInfo.AddNew();
      p->oParent = ID(v[1]);
      p->cString.Assign(v[2].c_str());
      break;
    }
    case 'F':
      pCommand->isForceTriggerOnLinkParent = 1;
      break;
    default:
      break;
    }
  }
}

std::vector<std::vector<uint8_t>> MakeEditSceneSeeds()
{
  Engine_c::Get();
  const char *const aszSeeds[] = {
      "V\t3\tName\tWells\t\nV\t4\tcName\tx\t\n",
      "V\t3\t<DeleteObj>\t\t\nV\t2\t<CreateObj>\tOzmContainer:lpcShapes\t7100099\n",
      "V\t1\t<SetParent>\t7100003, 7100004\t\nP\t4\t2\n",
      "C\t2\tOzmNamedObject\t\nC\t1\tOzmContainer\tlpcProjects\nD\t4\n",
      "T\t2\tNewObj(\"OzmNamedObject\") { Name = \"t\"; }\nF\nV\t3\tName\tf\t\n",
      "V\t1\tGlobalBoundingBox.cMin\t1 2 3\t\nV\t1\tOpenPrjFileName\t\t\n",
  };
  std::vector<std::vector<uint8_t>> vSeeds;
  for (const char *sz : aszSeeds)
    vSeeds.emplace_back(sz, sz + strlen(sz));
  return vSeeds;
}

} // namespace

OZM_FUZZ_TARGET(EditScene, MakeEditSceneSeeds)
{
  const Engine_c &rEngine = Engine_c::Get();
  MakeFixture();
  {
    OzmECEditScene_c oCommand;
    ReadCommand(std::string((const char *)pData, nSize), &oCommand);
    oCommand.ResolveMenuActionRecords();
    OzmString_c cText;
    oCommand.GetTypeDisplayName(&cText);
    OzmObj_c *pTarget = OzmObj_GetOzmObjByID(c_nFirstID + 3);
    if (!pTarget) pTarget = OzmObj_GetOzmObjByID(c_nFirstID + 1);
    if (pTarget) OzmObj_TriggerEvent(pTarget, OzmECEditScene_GetEventType(), &oCommand, 1);
  }
  OZM_FUZZ_CHECK(OzmECEditScene_GetEditDepth() == 0);
  OzmObj_ClearErrorMessage();
  OZM_FUZZ_CHECK(DeleteWhatTheInputMade(rEngine));
}
