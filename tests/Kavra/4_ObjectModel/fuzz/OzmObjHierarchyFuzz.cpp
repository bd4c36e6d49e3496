// The owner's file of a saved hierarchy from outside: its items lie in files of their own below it (written
// by the engine), the owner's file is any bytes. The load with purge and orphan check either brings some
// objects or fails with a result, never a fatal check; a failed load leaves nothing behind, nothing is
// deleted but a planned temporary, and a loaded tree goes again with its parent.
#include "0_BasicTypes/KavraModule.h"
#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmLog.h"
#include "2_SceneObjects/OzmNamedObj.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmStrongObjRef.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "common/OzmFuzz.h"
#include "common/OzmTestSupport.h"

#ifndef KAVRA3_LIBFUZZER
#include <gtest/gtest.h>
#endif

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

class FuzzFolder_c : public OzmObj_tc<FuzzFolder_c, OzmNamedObj_c>
{
public:
  FuzzFolder_c() { lpcItems.SetOwner(this); }
  OzmStrongObjRefList_c lpcItems;
};

const std::string &TreeFolder()
{
  static const std::string s_sFolder = OzmTest::MakeTempFolder("objhierarchy_fuzz") + "/tree";
  return s_sFolder;
}

// The engine with the folder type, started on first use and stopped when the test that used it ends.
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
  static uint16_t FolderType()
  {
    return Instance() ? Instance()->m_uFolder : 0;
  }
  ~Engine_c()
  {
    OzmObjType_UnregisterByName("FuzzHierarchyFolder", 0);
    std::error_code oError;
    std::filesystem::remove_all(TreeFolder(), oError); // the item files the runs shared
    OzmLog_c::SetPaused(false);
    KavraModule_c::Stop();
  }

private:
  Engine_c()
  {
    KavraModule_c::Start(0, "fuzz", "fuzz");
    OzmLog_c::SetPaused(true);
    m_uFolder = OzmObj_RegisterClass<FuzzFolder_c, OzmNamedObj_c>("FuzzHierarchyFolder", "OzmNamedObject", "",
                                                                  "", "", nullptr);
    OzmObjType_AddSubObj("FuzzHierarchyFolder", "OzmStrongObjRefGrowingList",
                         (int32_t)offsetof(FuzzFolder_c, lpcItems), "lpcItems", "Items", "", 0, "Data",
                         nullptr, nullptr);
    OzmObjType_GetObjType(m_uFolder)->SetTextCreatableBase(true);
  }
  static std::unique_ptr<Engine_c> &Instance()
  {
    static std::unique_ptr<Engine_c> s_p;
    return s_p;
  }
  uint16_t m_uFolder = 0;
};

FuzzFolder_c *Folder(OzmObj_c *pOwner, OzmStrongObjRefContainer_c *pContainer, int64_t nID,
                     const char *szName)
{
  auto *p = static_cast<FuzzFolder_c *>(OzmObj_Create(
      pOwner, Engine_c::FolderType(), {.pContainer = pContainer, .nObjectID = nID, .isNotify = false}));
  p->cName.Assign(szName);
  return p;
}

// Saves the tree top [a, inner [deep]] under the fuzz folder; the item files stay for the runs, the top
// file is the seed.
std::vector<uint8_t> SaveTree()
{
  const std::string sTop = TreeFolder() + "/top.osf";
  std::remove(sTop.c_str());
  const uint16_t uNamed = OzmObjType_FindIDByName("OzmNamedObject", 1);
  FuzzFolder_c *pTop = Folder(nullptr, nullptr, 32010, "top");
  pTop->GetSerializationInfo().cSerializationName.Assign("top");
  OzmObj_Create(pTop, uNamed, {.pContainer = &pTop->lpcItems, .nObjectID = 32011, .isNotify = false});
  FuzzFolder_c *pInner = Folder(pTop, &pTop->lpcItems, 32012, "inner");
  OzmObj_Create(pInner, uNamed, {.pContainer = &pInner->lpcItems, .nObjectID = 32013, .isNotify = false});
  if (OzmEC_c *pResult = pTop->SaveToDirectory(TreeFolder().c_str(), true, true, true)) pResult->Release();
  OzmObj_DeleteOzmObj(pTop, 0);
  const std::string s = OzmTest::ReadFile(sTop);
  return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<std::vector<uint8_t>> MakeHierarchySeeds()
{
  Engine_c::Start();
  return {SaveTree()};
}

} // namespace

OZM_FUZZ_TARGET(ObjHierarchy, MakeHierarchySeeds)
{
  Engine_c::Start();
  if (!OzmFile_IsFolder((TreeFolder() + "/Items").c_str())) SaveTree();
  const std::string sTop = TreeFolder() + "/top.osf";
  if (FILE *pFile = fopen(sTop.c_str(), "wb")) {
    if (nSize) fwrite(pData, 1, nSize, pFile);
    fclose(pFile);
  }
  FuzzFolder_c *pHolder = Folder(nullptr, nullptr, 32000, "holder");
  OzmObj_c *pResult = pHolder->LoadIntoContainer(&pHolder->lpcItems, sTop.c_str(), false, false, true);
  if (pResult && OzmObj_IsKindOf(pResult, OzmEC_c::GetStaticOzmObjType())) {
    OZM_FUZZ_CHECK(pHolder->lpcItems.GetNumObjs() == 0);
    static_cast<OzmEC_c *>(pResult)->Release();
  }
  OzmObj_DeleteOzmObj(pHolder, 0);
  OZM_FUZZ_CHECK(OzmObj_GetOzmObjByID(32000) == nullptr);
  OZM_FUZZ_CHECK(OzmObj_GetOzmObjByID(32013) == nullptr);
  unlink(sTop.c_str());
}
