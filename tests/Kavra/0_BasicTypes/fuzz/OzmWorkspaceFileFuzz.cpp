// Workspace files (.ovw) from outside, loaded by the running engine as a user opens them: any bytes give a
// workspace or none, without a crash or a fatal check, and whatever a file created can be deleted again.
#include "0_BasicTypes/OzmWorkspace.h"
#include "common/OzmFuzz.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_set>

#include "0_BasicTypes/KavraModule.h"
#include "2_Misc/OzmLog.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"
#include "common/OzmTestSupport.h"

#ifndef KAVRA3_LIBFUZZER
#include <gtest/gtest.h>
#endif

namespace {

// The engine, started on first use and stopped when the test that used it ends; the objects it holds
// between two inputs.
class Engine_c
{
public:
  static Engine_c &Get()
  {
    static std::unique_ptr<Engine_c> &rp = Instance();
    if (!rp) rp.reset(new Engine_c);
    return *rp;
  }
  static void Stop() { Instance().reset(); }

  ~Engine_c()
  {
    OzmLog_c::SetPaused(false);
    KavraModule_c::Stop();
  }

  const std::string &Path() const { return m_sPath; }
  bool IsBaseline(int64_t nID) const { return m_oBaseline.count(nID) != 0; }
  int32_t GetBaselineCount() const { return (int32_t)m_oBaseline.size(); }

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
    m_sPath = OzmTest::MakeTempFolder("workspace_fuzz") + "/input.ovw";
    for (int32_t i = 0; i < OzmObj_GetThreadObjCount(); ++i)
      m_oBaseline.insert(OzmObj_GetThreadObj(i)->GetOzmObjID());
  }
  static std::unique_ptr<Engine_c> &Instance()
  {
    static std::unique_ptr<Engine_c> s_p;
    return s_p;
  }

  std::string m_sPath;
  std::unordered_set<int64_t> m_oBaseline;
};

// Deletes every object of the thread that was not there before the input; true when none is left.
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
  return OzmObj_GetThreadObjCount() == rEngine.GetBaselineCount();
}

std::vector<std::vector<uint8_t>> MakeWorkspaceSeeds()
{
  const Engine_c &rEngine = Engine_c::Get();
  std::vector<std::vector<uint8_t>> vSeeds;
  auto *pWorkspace = static_cast<OzmWorkspace_c *>(OzmObj_Create(nullptr, OzmWorkspace_c::GetObjTypeID()));
  const uint16_t uNamed = OzmObjType_FindIDByName("OzmNamedObject", 0);
  OzmObj_c *pNamed = OzmObj_Create(pWorkspace, uNamed);
  OzmObj_Create(pNamed, uNamed);
  pWorkspace->cFileName = rEngine.Path().c_str();
  if (pWorkspace->SaveWorkspace(false)) {
    const std::string s = OzmTest::ReadFile(rEngine.Path());
    vSeeds.emplace_back(s.begin(), s.end());
  }
  std::remove(rEngine.Path().c_str());
  DeleteWhatTheInputMade(rEngine);
  return vSeeds;
}

} // namespace

OZM_FUZZ_TARGET(WorkspaceFile, MakeWorkspaceSeeds)
{
  const Engine_c &rEngine = Engine_c::Get();
  if (FILE *p = fopen(rEngine.Path().c_str(), "wb")) {
    fwrite(pData, 1, nSize, p);
    fclose(p);
  }
  OzmWorkspace_c::LoadWorkspaceFile(rEngine.Path().c_str());
  std::remove(rEngine.Path().c_str());
  OZM_FUZZ_CHECK(DeleteWhatTheInputMade(rEngine));
}
