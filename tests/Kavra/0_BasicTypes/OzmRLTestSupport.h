#pragma once
// Shared by the tests of resource locators, selections, bookmarks and the user-interface configuration:
// the engine's type ids taken in the start-up's order with the real steps of these types at their places
// (stand-ins for the rest), the bookmark step after the VM types, and a few helpers.

#include "Kavra/2_SceneObjects/OzmSceneObjTestSupport.h"

#include "0_BasicTypes/ConfigObjTypes/OzmConfigGUI.h"
#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmObjRL.h"
#include "0_BasicTypes/OzmQBX/OzmRL.h"
#include "0_BasicTypes/OzmRLBookmark.h"
#include "0_BasicTypes/OzmRLSelectionState.h"
#include "9_Graphics/OzmBmp.h"

namespace OzmRLTest {

// Every id up to 457 and the VM types; the bookmark step comes after them, as in the engine module.
inline void RegisterEngineTypes(const OzmBmp_c *pIconBitmaps)
{
  OzmSceneObjTest::RegisterBaseLibraryTypes();
  OzmWeakReferenceListObj_RegisterType(); // 349
  OzmSceneObj_ModuleStart();
  OzmSceneObj_RegisterType(pIconBitmaps); // 350, 351
  OzmNamedObj_RegisterType();             // 352
  OzmObjTypeStandIn_RegisterRange(353, 359);
  OzmRL_c::RegisterTypes(); // 360 to 362
  OzmObjTypeStandIn_RegisterRange(363, 371);
  OzmRLSelectionState_RegisterTypes(); // 372, 373
  OzmObjRL_RegisterType();             // 374
  OzmObjTypeStandIn_RegisterRange(375, 436);
  OzmConfigGUI_Register(); // 437 to 440
  OzmObjTypeStandIn_RegisterRange(441, OZMSTANDIN_LAST_ID);
  OzmVMType_RegisterTypes();
  OzmRLBookmark_c::RegisterType(pIconBitmaps);
}

// The objects of these types go before their types.
inline void UnregisterEngineTypes()
{
  for (uint16_t uType : {OzmObjRL_c::GetObjTypeID(), OzmConfigGUI_c::GetObjTypeID()})
    if (uType) OzmObj_DeleteAllOfType(uType, true);
  OzmRLBookmark_c::UnregisterType();
  OzmConfigGUI_Unregister();
  OzmObjRL_UnregisterType();
  OzmRLSelectionState_UnregisterTypes();
  OzmRL_c::UnregisterTypes();
}

inline OzmRL_c MakeRL(int64_t nThread, int64_t nObj, const char *szContext = "", int32_t eType = 0)
{
  OzmRL_c c;
  c.Set(nThread, nObj, eType);
  c.cOzmRLContext.Assign(szContext);
  return c;
}

// A context name followed by the kind marker and a kind word.
inline std::string Marked(const char *szName, const char *szWord)
{
  return std::string(szName) + OZMRL_KIND_MARKER + szWord;
}

} // namespace OzmRLTest

class OzmRLFixture : public OzmSceneObjFixture
{
protected:
  void SetUp() override
  {
    OzmSceneObjFixture::SetUp();
    OzmRLTest::RegisterEngineTypes(IconBitmaps());
  }
  void TearDown() override
  {
    KavraModule_InstallHooks();
    OzmRLTest::UnregisterEngineTypes();
    OzmSceneObjFixture::TearDown();
  }
  // The icon bitmap set the types cut their icons from; none (empty icons) unless a test gives one.
  virtual const OzmBmp_c *IconBitmaps() { return nullptr; }

  static OzmConfigGUI_c *CreateConfigGUI()
  {
    return CreateAs<OzmConfigGUI_c>(OzmConfigGUI_c::GetObjTypeID());
  }
};
