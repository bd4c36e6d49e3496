#pragma once
// Shared by the scene-object tests: the object model started on the test's thread, the type ids up to 348
// taken in the start-up's order (the real steps that exist, stand-ins for the rest), then the scene-object
// steps at their places, the stand-ins up to 457 and the VM types after them. Handlers of the test types
// write what they see into one log.

#include "OzmLib/4_ObjectModel/OzmObjModelTestSupport.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "0_BasicTypes/KavraLibStartupFlags.h"
#include "0_BasicTypes/OzmWeakReferenceListObj.h"
#include "0_BasicTypes/Vm/OzmVMType.h"
#include "2_SceneObjects/OzmNamedObj.h"
#include "2_SceneObjects/OzmSceneObj.h"
#include "2_SceneObjects/OzmSceneObjInfo.h"
#include "4_ObjectModel/OzmAtomicSubObj.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmECGetOzmSubObjInterface.h"
#include "4_ObjectModel/OzmECObjModel.h"
#include "4_ObjectModel/OzmECProxySubscriptionChange.h"
#include "4_ObjectModel/OzmEnum.h"
#include "4_ObjectModel/OzmECSubObjChanged.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventRelay.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjFunctions.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmBaseLibraryTypes.h"
#include "4_ObjectModel/OzmObjTypeStandIn.h"
#include "4_ObjectModel/OzmProxyEventObj.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmStringSubObj.h"
#include "4_ObjectModel/OzmStrongObjRef.h"

namespace OzmSceneObjTest {

inline std::vector<std::string> &Log()
{
  static std::vector<std::string> s_vLog;
  return s_vLog;
}

inline std::vector<std::string> TakeLog()
{
  std::vector<std::string> v;
  v.swap(Log());
  return v;
}

// The start-up's type ids 28 to 348.
inline void RegisterBaseLibraryTypes()
{
  OzmObjModel_RegisterBaseLibraryTypes();
  OzmObjTypeStandIn_RegisterRange(331, 348);
}

// The steps of this folder at their places, and everything up to the VM types.
inline void RegisterEngineTypes(const OzmBmp_c *pIconAtlas = nullptr)
{
  RegisterBaseLibraryTypes();
  OzmWeakReferenceListObj_RegisterType(); // 349
  OzmSceneObj_ModuleStart();
  OzmSceneObj_RegisterType(pIconAtlas); // 350, 351
  OzmNamedObj_RegisterType();           // 352
  OzmObjTypeStandIn_RegisterRange(353, OZMSTANDIN_LAST_ID);
  OzmVMType_RegisterTypes(); // 458, 459
}

} // namespace OzmSceneObjTest

class OzmSceneObjFixture : public OzmObjModelTest
{
protected:
  static constexpr int64_t c_nThreadID = 5151;

  void SetUp() override
  {
    OzmObjModelTest::SetUp();
    OzmObjList_CreateThreadTable(c_nThreadID);
    OzmSceneObjTest::Log().clear();
    *KavraLib_GetStartupFlags() = KAVRALIB_DEFAULT_STARTUP_FLAGS;
  }
  void TearDown() override
  {
    OzmVMType_UnregisterTypes();
    OzmSceneObjInfo_DeleteStockIcons();
    pOnChange = nullptr;
    OzmObjList_DestroyThreadTable();
    if (isOwnRelayTable) OzmEventRelay_DestroyThreadTable(); // after the subscribers are gone
    isOwnRelayTable = false;
    OzmObjModelTest::TearDown();
  }

  // Subscribes this thread to the events on the object as a client does, through proxy event objects
  // (without a delegate): OzmObj_c::IsSubscribedToEvent then answers yes for them. Gives the thread a relay
  // table if it has none.
  static void ListenTo(OzmObj_c *pObj, std::initializer_list<uint16_t> lEvents)
  {
    if (!OzmEventRelay_HasOwnTable()) {
      OzmEventRelay_CreateThreadTable();
      isOwnRelayTable = true;
    }
    for (uint16_t uEvent : lEvents)
      OzmProxyEventObj_c::Create(nullptr, uEvent, 0, pObj->GetOzmObjID(), 0, nullptr, nullptr, nullptr);
  }
  static void ListenToChanges(OzmObj_c *pObj) { ListenTo(pObj, {OzmECSubObjChanged_c::GetEventType()}); }
  static inline bool isOwnRelayTable = false;

  // Hands the "SubObjChanged" contexts raised on objects of the type (and of its subtypes) to the function:
  // the changed object and the member the context names. Contexts passing through on their way up are not.
  typedef void (*OnChange_t)(OzmObj_c *pObj, const OzmSubObjType_c *pDescriptor);
  static void HandleChanges(uint16_t uType, OnChange_t pFn)
  {
    pOnChange = pFn;
    OzmObjType_SetEventHandlerByID(
        uType, OzmECSubObjChanged_c::GetEventType(), +[](OzmObj_c *pObj, OzmEC_c *p) {
          if (pOnChange && p->gOriginalTarget.nObjID == pObj->GetOzmObjID())
            pOnChange(pObj, static_cast<OzmECSubObjChanged_c *>(p)->PropertyDescriptor);
        });
  }
  static inline OnChange_t pOnChange = nullptr;

  static OzmObj_c *Create(uint16_t uType, OzmObj_c *pParent = nullptr)
  {
    return OzmObj_Create(pParent, uType);
  }
  template <typename CLASS> static CLASS *CreateAs(uint16_t uType, OzmObj_c *pParent = nullptr)
  {
    return dynamic_cast<CLASS *>(Create(uType, pParent));
  }
  static uint16_t TypeID(const char *szName) { return OzmObjType_FindIDByName(szName, 0); }
  static const OzmObjType_c *Type(const char *szName) { return OzmObjType_GetObjType(TypeID(szName)); }
  static std::string Str(const OzmString_c &r) { return r.GetNonNullBuffer(); }
  static std::string NameOf(OzmObj_c *pObj)
  {
    OzmString_c c;
    pObj->GetTypeDisplayName(&c);
    return c.GetNonNullBuffer();
  }
};
