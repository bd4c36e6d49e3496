// Object text over the started engine's own types (command scripts, workspace and configuration files, and
// the event text an inbox reads): whatever the bytes, the parse makes only types text may create, never
// crashes or reaches a fatal check, leaves the thread's root and workspace as they were, and whatever it
// made can be deleted again.
//
// The workspace's own type is left out of the seeds until its registered base matches its class (reading
// its inherited members writes over other fields).
#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmObjStoreTextSeam.h"
#include "0_BasicTypes/OzmRootObj.h"
#include "0_BasicTypes/OzmWorkspace.h"
#include "2_Misc/OzmLog.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjStore.h"
#include "4_ObjectModel/OzmObjStoreParser.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "common/OzmFuzz.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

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
  int32_t GetBaselineCount() const { return (int32_t)m_oBaseline.size(); }
  OzmRootObj_c *GetRoot() const { return m_pRoot; }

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
    m_pRoot = OzmRootObj_c::GetInstance();
    for (int32_t i = 0; i < OzmObj_GetThreadObjCount(); ++i)
      m_oBaseline.insert(OzmObj_GetThreadObj(i)->GetOzmObjID());
  }
  static std::unique_ptr<Engine_c> &Instance()
  {
    static std::unique_ptr<Engine_c> s_p;
    return s_p;
  }

  std::unordered_set<int64_t> m_oBaseline;
  OzmRootObj_c *m_pRoot = nullptr;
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

std::vector<uint8_t> Bytes(const std::string &s)
{
  return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<std::vector<uint8_t>> MakeEngineObjectTextSeeds()
{
  const Engine_c &rEngine = Engine_c::Get();
  std::vector<std::vector<uint8_t>> vSeeds;
  // Every type text may create, as the engine writes a fresh object of it.
  const uint16_t uWorkspace = OzmObjType_FindIDByName("OzmWorkspace", 1);
  for (int32_t i = 0; i < OzmObjType_GetCount(); ++i) {
    const uint16_t uType = (uint16_t)i;
    if (!OzmObjType_GetObjType(uType) || !OzmObjType_IsTextCreatable(uType) || uType == uWorkspace) continue;
    OzmObj_c *pObj = OzmObj_Create(nullptr, uType);
    if (!pObj) continue;
    OzmString_c cText;
    OzmObjStore_WriteObjText(&cText, "", pObj, "Children", true);
    vSeeds.push_back(Bytes(std::string(cText.GetNonNullBuffer(), (size_t)cText.GetSize())));
    DeleteWhatTheInputMade(rEngine);
  }
  // The hostile statements that were found by hand, and a few types text may not make. The last byte
  // chooses event text when odd.
  const char *const aszStatements[] = {
      "CreateObj(\"OzmLongScalarProperty\", \"\", 0) { VectorCount = 5; }",
      "CreateObj(\"OzmScalarProperty\", \"\", 0) { PartCount = 2000000000; PropertyType = 99; }",
      "NewObj(\"OzmRootObject\") { } NewObj(\"OzmObjThread\") { } NewObj(\"OzmTestRunner\") { }",
      "NewObj(\"OzmECException\") { Cause = \"x\"; } NewObj(\"OzmNamedObject\") { Name = \"n\"; }",
      "NewObj(\"OzmContainer\") { NewObj(\"OzmComment\") { Name = \"c\"; } }\n ",
  };
  for (const char *sz : aszStatements)
    vSeeds.push_back(Bytes(sz));
  return vSeeds;
}

} // namespace

OZM_FUZZ_TARGET(EngineObjectText, MakeEngineObjectTextSeeds)
{
  const Engine_c &rEngine = Engine_c::Get();
  const std::string sText((const char *)pData, nSize);
  {
    std::optional<OzmObjStore_EventTextScope_c> oEventText;
    if (nSize && (pData[nSize - 1] & 1)) oEventText.emplace();
    OzmGrowingList_tc<int64_t> lNew("fuzz");
    OzmObjStoreTextSeam_ParseText(nullptr, sText.c_str(), true, &lNew);
  }
  OZM_FUZZ_CHECK(!OzmObjStore_IsParseStringInProgress());
  OZM_FUZZ_CHECK(OzmRootObj_c::GetInstance() == rEngine.GetRoot());
  // Nothing of the object model's own was made (event contexts only in event text).
  const uint16_t uContext = OzmEC_c::GetStaticOzmObjType();
  const bool isEventText = nSize && (pData[nSize - 1] & 1);
  for (int32_t i = 0; i < OzmObj_GetThreadObjCount(); ++i) {
    OzmObj_c *pObj = OzmObj_GetThreadObj(i);
    if (rEngine.IsBaseline(pObj->GetOzmObjID())) continue;
    const uint16_t uType = pObj->GetOzmObjType();
    OZM_FUZZ_CHECK(OzmObjType_IsTextCreatable(uType) ||
                   (isEventText && OzmObjType_IsKindOf(uType, uContext)));
  }
  OzmObj_ClearErrorMessage();
  OZM_FUZZ_CHECK(DeleteWhatTheInputMade(rEngine));
  OZM_FUZZ_CHECK(OzmWorkspace_c::GetInstance() == nullptr);
}
