#pragma once
// Shared by the object tests: the object model started with an object table on the test's thread, a
// chain of object classes (Base <- Middle <- Leaf), stand-ins for the value types that the base library
// registers, and handlers that record their calls.

#include "OzmObjModelTestSupport.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventRelay.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmProxyEventObj.h"
#include "4_ObjectModel/OzmReusableEC.h"

class TestBase_c : public OzmObj_tc<TestBase_c>
{
public:
  int32_t nBase = 0;
};

class TestMiddle_c : public OzmObj_tc<TestMiddle_c, TestBase_c>
{
public:
  int32_t nMiddle = 0;
};

class TestLeaf_c : public OzmObj_tc<TestLeaf_c, TestMiddle_c>
{
public:
  int32_t nLeaf = 0;
};

// What the handlers saw, in call order.
inline std::vector<std::string> &CallLog()
{
  static std::vector<std::string> s_vLog;
  return s_vLog;
}

// A handler that logs its tag; each tag is a distinct function.
template <char TAG> void LogHandler(OzmObj_c *, OzmEC_c *)
{
  CallLog().push_back(std::string(1, TAG));
}

class OzmObjSpaceTest : public OzmObjModelTest
{
protected:
  static constexpr int64_t c_nThreadID = 4242;

  void SetUp() override
  {
    OzmObjModelTest::SetUp();
    CallLog().clear();
    uBase = OzmObj_RegisterClass<TestBase_c, OzmObj_c>("TestBase", "OzmObj", "Test base", "Test bases", "",
                                                       nullptr);
    uMiddle = OzmObj_RegisterClass<TestMiddle_c, TestBase_c>("TestMiddle", "TestBase", "Test middle",
                                                             "Test middles", "", nullptr);
    uLeaf = OzmObj_RegisterClass<TestLeaf_c, TestMiddle_c>("TestLeaf", "TestMiddle", "Test leaf",
                                                           "Test leaves", "", nullptr);
    OzmObjList_CreateThreadTable(c_nThreadID);
    isProxyEventObjRegistered = isOwnRelayTable = false;
    vListenerIDs.clear();
  }
  void TearDown() override
  {
    OzmObjList_DestroyThreadTable();
    if (isOwnRelayTable) OzmEventRelay_DestroyThreadTable(); // after the subscribers are gone
    isOwnRelayTable = false;
    OzmObj_SetObjDeletedCallback(nullptr);
    OzmObjModelTest::TearDown();
  }

  // Subscribes this thread to the events on the object as a client does, through proxy event objects
  // (without a delegate): OzmObj_c::IsSubscribedToEvent then answers yes for them. The first call of a test
  // registers the proxy event object type and gives the thread a relay table if it has none.
  static void ListenTo(OzmObj_c *pObj, std::initializer_list<uint16_t> lEvents)
  {
    if (!isProxyEventObjRegistered) {
      OzmProxyEventObj_RegisterType();
      isProxyEventObjRegistered = true;
    }
    if (!OzmEventRelay_HasOwnTable()) {
      OzmEventRelay_CreateThreadTable();
      isOwnRelayTable = true;
    }
    for (uint16_t uEvent : lEvents)
      if (OzmObj_c *p = OzmProxyEventObj_c::Create(nullptr, uEvent, 0, pObj->GetOzmObjID(), 0, nullptr,
                                                   nullptr, nullptr))
        vListenerIDs.push_back(p->GetOzmObjID());
  }
  // The thread's objects, without the proxy event objects of ListenTo that still live.
  static int32_t ObjCountWithoutListeners()
  {
    int32_t n = OzmObj_GetThreadObjCount();
    for (int64_t nID : vListenerIDs)
      n -= OzmObj_GetOzmObjByID(nID) != nullptr;
    return n;
  }

  // The value types that the base library registers before its context classes, by name and width.
  static void RegisterValueStandIns()
  {
    Value("BOOL", 4);
    Value("N32", 4);
    Value("N64", 8);
    Value("OzmFullObjID", 16);
    Value("OzmString", (uint32_t)sizeof(OzmString_c));
    Value("OzmEnum32", 4);
  }

  static OzmObj_c *Create(uint16_t uType, OzmObj_c *pParent = nullptr, bool isNotify = true)
  {
    return OzmObj_Create(pParent, uType, {.isNotify = isNotify});
  }
  static uint16_t Event(const char *szName) { return OzmEventType_FindIDByName(szName, 0); }

  static inline bool isProxyEventObjRegistered = false; // for the running test
  static inline bool isOwnRelayTable = false;
  static inline std::vector<int64_t> vListenerIDs;
  uint16_t uBase = 0, uMiddle = 0, uLeaf = 0;
};
