#pragma once
// Shared by the lifecycle tests: the object space of OzmObjSpaceTest with stand-ins for the value kinds
// that the base library registers, the object-model contexts registered, a class with a member, a
// collection and a second container, and handlers that write what they see into one log.

#include "OzmObjSpaceTestSupport.h"

#include <cstddef>
#include <string>
#include <vector>

#include "4_ObjectModel/OzmECEditMode.h"
#include "4_ObjectModel/OzmECObjModel.h"
#include "4_ObjectModel/OzmECStrongObjRefList.h"
#include "4_ObjectModel/OzmMessageBox.h"
#include "4_ObjectModel/OzmObjCloneMap.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmStrongObjRef.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "4_ObjectModel/OzmWorkerThreadObj.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// An object with a second object-reference list, a single-slot container, a collection and a reference.
class TestHolder_c : public OzmObj_tc<TestHolder_c>
{
public:
  TestHolder_c()
  {
    lpcOther.SetOwner(this);
    cSlot.SetOwner(this);
  }
  OzmStrongObjRefList_c lpcOther;
  OzmStrongObjRefSingleton_c cSlot;
  OzmGrowingList_tc<int64_t> loItems{"loItems"};
  int64_t oRef = -1;
};

// Everything a handler saw, in call order.
inline std::vector<std::string> &Log()
{
  static std::vector<std::string> s_vLog;
  return s_vLog;
}

// An object handler that logs "<event>:<tag>".
#define OZM_TEST_LOGGER(EVENT, TAG)                                                                          \
  +[](OzmObj_c *, OzmEC_c *) { Log().push_back(std::string(EVENT ":" TAG)); }

class OzmLifecycleTest : public OzmObjSpaceTest
{
protected:
  void SetUp() override
  {
    OzmObjSpaceTest::SetUp();
    Log().clear();
    RegisterValueStandIns();
    Value("OzmObjRef", 8);
    Value("OzmStrongObjRef", 8);
    const uint16_t uListBase = Value("OzmGrowingListBase", 0);
    OzmObjType_RegisterWithBaseID("OzmGrowingList", uListBase, 0, "", "", "", nullptr, nullptr);
    OzmObjType_Register("OzmObjRefGrowingList", "OzmGrowingList", 0, "", "", "", nullptr, nullptr);
    OzmEC_RegisterBaseClasses();
    OzmWorkerThreadObj_Register();
    OzmECStrongObjRefList_RegisterClasses();
    OzmECResolveIDConflict_RegisterClasses();
    OzmECObjectsPosted_RegisterClass();
    OzmECGenericMessage_RegisterClass();
    OzmECNotifyChangeInChild_RegisterClass();
    OzmECCollectionChanged_RegisterClass();
    OzmECCloneSerializationContextList_RegisterClass();
    OzmECException_RegisterClasses();
    OzmECGetListItemObjType_RegisterClass();
    OzmStrongObjRef_RegisterTypes(nullptr);
    OzmECEditMode_RegisterClasses();

    uHolder = OzmObj_RegisterClass<TestHolder_c, OzmObj_c>("TestHolder", "OzmObj", "Test holder",
                                                           "Test holders", "", nullptr);
    OzmObjType_AddSubObj("TestHolder", "OzmStrongObjRefGrowingList",
                         (int32_t)offsetof(TestHolder_c, lpcOther), "lpcOther", "Other", "", 0, "Data",
                         nullptr, nullptr);
    OzmObjType_AddSubObj("TestHolder", "OzmStrongObjRef", (int32_t)offsetof(TestHolder_c, cSlot), "cSlot",
                         "Slot", "", 0, "Data", nullptr, nullptr);
    OzmObjType_AddSubObj("TestHolder", "OzmObjRefGrowingList", (int32_t)offsetof(TestHolder_c, loItems),
                         "loItems", "Items", "", 0, "Data", nullptr, nullptr);
    OzmObjType_AddSubObj("TestHolder", "OzmObjRef", (int32_t)offsetof(TestHolder_c, oRef), "oRef", "Ref", "",
                         0, "Data", nullptr, nullptr);
  }

  // A holder that a client follows: its containers' and children's events are raised.
  static TestHolder_c *CreateHolder(OzmObj_c *pParent = nullptr)
  {
    auto *p = static_cast<TestHolder_c *>(
        Create(OzmObj_tc<TestHolder_c, OzmObj_c>::GetStaticOzmObjType(), pParent));
    ListenToHolderEvents(p);
    return p;
  }
  static void ListenToHolderEvents(OzmObj_c *p)
  {
    ListenTo(p, {OzmECOzmObjWillBeAdded_c::GetEventType(), OzmECOzmObjAdded_c::GetEventType(),
                 OzmECOzmObjWillBeRemoved_c::GetEventType(), OzmECOzmObjRemoved_c::GetEventType(),
                 OzmECNotifyChangeInChild_c::GetEventType()});
  }
  static std::vector<std::string> TakeLog()
  {
    std::vector<std::string> v;
    v.swap(Log());
    return v;
  }

  uint16_t uHolder = 0;
};
