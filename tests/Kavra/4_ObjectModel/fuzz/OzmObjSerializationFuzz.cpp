// Object files from outside, loaded into a container of a started engine: any bytes load some objects or
// fail with a result, never a fatal check; a failed load leaves nothing behind, and a loaded tree goes
// again with its parent.
#include "4_ObjectModel/OzmObjSerialization.h"

#include "0_BasicTypes/KavraModule.h"
#include "2_Misc/OzmLog.h"
#include "2_SceneObjects/OzmNamedObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmXMLSerializer.h"
#include "common/OzmFuzz.h"
#include "common/OzmTestSupport.h"

#ifndef KAVRA3_LIBFUZZER
#include <gtest/gtest.h>
#endif

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The engine, started on first use and stopped when the test that used it ends (starting it per input would
// dominate the time).
class Engine_c
{
public:
  static void Start()
  {
    if (Instance()) return;
#ifndef KAVRA3_LIBFUZZER
    static bool s_isListening = false;
    if (!s_isListening) {
      s_isListening = true;
      struct StopAtTestEnd_c : testing::EmptyTestEventListener
      {
        void OnTestEnd(const testing::TestInfo &) override { Instance().reset(); }
      };
      testing::UnitTest::GetInstance()->listeners().Append(new StopAtTestEnd_c);
    }
#endif
    Instance().reset(new Engine_c);
  }
  ~Engine_c()
  {
    OzmLog_c::SetPaused(false);
    KavraModule_c::Stop();
  }

private:
  Engine_c()
  {
    KavraModule_c::Start(0, "fuzz", "fuzz");
    OzmLog_c::SetPaused(true);
  }
  static std::unique_ptr<Engine_c> &Instance()
  {
    static std::unique_ptr<Engine_c> s_p;
    return s_p;
  }
};

void StartEngineOnce()
{
  Engine_c::Start();
}

const std::string &FuzzFolder()
{
  static const std::string s_sFolder = OzmTest::MakeTempFolder("objserialization_fuzz");
  return s_sFolder;
}

std::vector<uint8_t> ReadBack(const std::string &sPath)
{
  const std::string s = OzmTest::ReadFile(sPath);
  std::remove(sPath.c_str());
  return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<std::vector<uint8_t>> MakeObjectFileSeeds()
{
  StartEngineOnce();
  std::vector<std::vector<uint8_t>> vSeeds;
  const uint16_t uNamed = OzmObjType_FindIDByName("OzmNamedObject", 1);
  OzmObj_c *pObj = OzmObj_Create(nullptr, uNamed, {.nObjectID = 31001, .isNotify = false});
  static_cast<OzmNamedObj_c *>(pObj)->cName.Assign("Wells & <faults>");
  const std::string sPath = FuzzFolder() + "/seed.osf";
  if (OzmEC_c *pResult = OzmObjSerialization_SaveObjectFile(pObj, sPath.c_str())) pResult->Release();
  vSeeds.push_back(ReadBack(sPath));
  OzmObj_DeleteOzmObj(pObj, 0);
  // Children created through an inline manager of the child list, two levels deep, with a context.
  {
    OzmXMLSerializer_c cWriter(sPath.c_str());
    cWriter.BeginObject("OzmNamedObject", 31002);
    cWriter.BeginProperty("OzmString", "Name", true);
    cWriter.WritePropertyValue("outer", true);
    cWriter.EndProperty(true);
    cWriter.BeginManager("OzmNamedObject", "Children", nullptr, true);
    cWriter.BeginObject("OzmNamedObject", 31003);
    cWriter.BeginManager("OzmNamedObject", "Children", nullptr, true);
    cWriter.BeginObject("OzmNamedObject", 31004);
    cWriter.EndObject();
    cWriter.EndManager();
    cWriter.WriteContext("key", 7, "value");
    cWriter.EndObject();
    cWriter.EndManager();
    cWriter.EndObject();
    cWriter.WriteDocumentFrame(3);
  }
  vSeeds.push_back(ReadBack(sPath));
  return vSeeds;
}

} // namespace

OZM_FUZZ_TARGET(ObjSerialization, MakeObjectFileSeeds)
{
  StartEngineOnce();
  const std::string sPath = FuzzFolder() + "/input.osf";
  if (FILE *pFile = fopen(sPath.c_str(), "wb")) {
    if (nSize) fwrite(pData, 1, nSize, pFile);
    fclose(pFile);
  }
  const uint16_t uNamed = OzmObjType_FindIDByName("OzmNamedObject", 1);
  OzmObj_c *pParent = OzmObj_Create(nullptr, uNamed, {.nObjectID = 31000, .isNotify = false});
  OzmObj_c *pFirst = nullptr;
  OzmEC_c *pResult = OzmObjSerialization_LoadObjectFile(&pParent->GetChildren(), sPath.c_str(), &pFirst);
  if (pResult) {
    OZM_FUZZ_CHECK(pParent->GetChildCount() == 0);
    pResult->Release();
  }
  OzmObj_DeleteOzmObj(pParent, 0);
  OZM_FUZZ_CHECK(OzmObj_GetOzmObjByID(31000) == nullptr);
  unlink(sPath.c_str());
}
