#pragma once
// Shared by the tests of posting, the event relay, the thread inbox and the subscription lists: the object
// model with the base library's types (the thread inbox at its place), test contexts and a test object
// type whose handlers write what they see into one journal, the object layer's thread hooks with a
// stand-in for the workgroup objects, an object table, relay table and inbox on the test's own thread,
// and generic threads on which a test runs code through a posted call.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "2_OzmVFS/OzmVFSEventThread.h"
#include "2_OzmVFS/OzmVFSGenericThread.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"
#include "4_ObjectModel/OzmBaseLibraryTypes.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmECObjModel.h"
#include "4_ObjectModel/OzmECPost.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventRelay.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjPost.h"
#include "4_ObjectModel/OzmObjThreadHooks.h"
#include "4_ObjectModel/OzmObjThreadInbox.h"
#include "4_ObjectModel/OzmObjTypeStandIn.h"
#include "4_ObjectModel/OzmObjTypeTable.h"
#include "4_ObjectModel/OzmSubObjType.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace OzmCrossThreadTest {

// A context with a number and a text.
class TestPingEC_c : public OzmEC_tc<TestPingEC_c>
{
public:
  static void RegisterProperties()
  {
    OzmObjType_AddSubObj(GetTypeName(), "N32", (int32_t)offsetof(TestPingEC_c, nValue), "nValue", "Value", "",
                         0, "Parameters", nullptr, nullptr);
    OzmObjType_AddSubObj(GetTypeName(), "OzmString", (int32_t)offsetof(TestPingEC_c, cText), "cText", "Text",
                         "", 0, "Parameters", nullptr, nullptr);
  }
  int32_t nValue = 0;
  OzmString_c cText;
};

// An event that may wait.
class TestWaitEC_c : public OzmEC_tc<TestWaitEC_c>
{
public:
  bool CanWait() const override { return true; }
  static void RegisterProperties()
  {
    OzmObjType_AddSubObj(GetTypeName(), "N32", (int32_t)offsetof(TestWaitEC_c, nValue), "nValue", "Value", "",
                         0, "Parameters", nullptr, nullptr);
  }
  int32_t nValue = 0;
};

// Carries a function of the test to the thread that receives it (in this process only).
class TestCallEC_c : public OzmEC_tc<TestCallEC_c>
{
public:
  static void RegisterProperties()
  {
    OzmObjType_AddSubObj(GetTypeName(), "N64", (int32_t)offsetof(TestCallEC_c, nFunction), "nFunction",
                         "Function", "", 0, "Parameters", nullptr, nullptr);
  }
  int64_t nFunction = 0;
};

// An object that counts its live instances.
class TestNode_c : public OzmObj_tc<TestNode_c>
{
public:
  TestNode_c() { ++LiveCount(); }
  ~TestNode_c() override { --LiveCount(); }
  static std::atomic<int32_t> &LiveCount()
  {
    static std::atomic<int32_t> s_n{0};
    return s_n;
  }
  int32_t nValue = 0;
};

// An object with a persistent-id scope of its own: posted objects keep their ids between two of them.
class TestScope_c : public OzmObj_tc<TestScope_c>
{
public:
  OzmObj_c *GetPersistentIDScope() const override { return const_cast<TestScope_c *>(this); }
};

struct Seen_s
{
  std::string sWhat;      // "<event>:<node value>"
  int64_t nThreadID;      // the object space it ran in
  uint32_t uSystemThread; // the platform thread
  int32_t nValue;         // the context's value
  int64_t nContextID;
  int32_t nRelayLevel;
  const void *pContext;
};

struct Journal_s
{
  std::mutex oMutex;
  std::vector<Seen_s> vSeen;
  void Add(const Seen_s &r)
  {
    std::lock_guard<std::mutex> oLock(oMutex);
    vSeen.push_back(r);
  }
  std::vector<Seen_s> Take()
  {
    std::lock_guard<std::mutex> oLock(oMutex);
    std::vector<Seen_s> v;
    v.swap(vSeen);
    return v;
  }
  size_t Count()
  {
    std::lock_guard<std::mutex> oLock(oMutex);
    return vSeen.size();
  }
  std::vector<std::string> Whats()
  {
    std::lock_guard<std::mutex> oLock(oMutex);
    std::vector<std::string> v;
    for (const Seen_s &r : vSeen)
      v.push_back(r.sWhat);
    return v;
  }
};

inline Journal_s &Journal()
{
  static Journal_s s_oJournal;
  return s_oJournal;
}

// Extra work a test adds to the node's handlers; runs after the journal entry.
inline std::function<void(OzmObj_c *, OzmEC_c *)> &PingHook()
{
  static std::function<void(OzmObj_c *, OzmEC_c *)> s_fn;
  return s_fn;
}

inline int32_t ValueOf(OzmEC_c *pContext)
{
  if (!pContext) return -1;
  if (OzmObj_IsKindOf(pContext, TestPingEC_c::GetStaticOzmObjType()))
    return static_cast<TestPingEC_c *>(pContext)->nValue;
  if (OzmObj_IsKindOf(pContext, TestWaitEC_c::GetStaticOzmObjType()))
    return static_cast<TestWaitEC_c *>(pContext)->nValue;
  return -1;
}

template <int KIND> void RecordHandler(OzmObj_c *pObj, OzmEC_c *pContext)
{
  static const char *const c_aNames[] = {"ping", "relay", "wait", "relaywait"};
  const int32_t nNode = pObj && OzmObj_IsKindOf(pObj, TestNode_c::GetStaticOzmObjType())
                            ? static_cast<TestNode_c *>(pObj)->nValue
                            : -1;
  Journal().Add({std::string(c_aNames[KIND]) + ":" + std::to_string(nNode), OzmObj_GetCurrentThreadID(),
                 ozm::GetCurrentThreadID(), ValueOf(pContext), pContext ? pContext->oSelf : -1,
                 pContext ? pContext->nRelayLevel : 0, pContext});
  if (PingHook()) PingHook()(pObj, pContext);
}

inline void OnCall(OzmObj_c *, OzmEC_c *pContext)
{
  auto *pCall = static_cast<TestCallEC_c *>(pContext);
  (*reinterpret_cast<std::function<void()> *>(pCall->nFunction))();
}

// A stand-in for the workgroup objects: a workgroup object with one thread object below it.
constexpr int64_t c_nThreadObjID = 2000001;
inline void RefreshWorkgroupObjects()
{
  if (OzmObj_GetOzmObjByID(kOzmVFSGenericThread_WorkgroupObjID)) return;
  const uint16_t uPlain = OzmObjType_FindIDByName("OzmObj", 0);
  OzmObj_c *pWorkgroup = OzmObj_Create(nullptr, uPlain, {.nObjectID = kOzmVFSGenericThread_WorkgroupObjID});
  OzmObj_Create(pWorkgroup, uPlain, {.nObjectID = c_nThreadObjID});
}
inline OzmObj_c *FindThreadObject(uint64_t)
{
  return OzmObj_GetOzmObjByID(c_nThreadObjID);
}

// Waits (bounded) until the condition holds.
inline bool WaitUntil(const std::function<bool()> &fnDone, int nSeconds = 20)
{
  const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
  while (!fnDone()) {
    if (std::chrono::steady_clock::now() > tEnd) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

class OzmCrossThreadFixture : public testing::Test
{
protected:
  static constexpr int64_t c_nOwnThreadID = 7001;

  void SetUp() override
  {
    Journal().Take();
    PingHook() = nullptr;
    OzmObjThreadInbox_SetFlushBudget(30);
    OzmEvent_SetCompactPostFormat(0);
    OzmEvent_SetAllowFastEventPassing(0);
    OzmEvent_SetAllowAsyncEventHandlers(0);
    OzmVFS_ClearShutdownRequest();
    OzmObjModel_Init();
    OzmObjModel_RegisterBaseLibraryTypeRange(28, 308);
    OzmObjTypeStandIn_RegisterRange(309, 310);
    OzmObjThreadInbox_RegisterType(); // 311
    OzmObjTypeStandIn_RegisterRange(312, 316);
    OzmObjModel_RegisterBaseLibraryTypeRange(317, 330);
    OzmEC_RegisterProperties(); // the targets and the relay level travel with posted text
    OzmEventRelay_RegisterSubscribeHandlers();

    TestPingEC_c::RegisterClass("TestPing", "");
    TestWaitEC_c::RegisterClass("TestWait", "");
    TestCallEC_c::RegisterClass("TestCall", "");
    uNode = OzmObj_RegisterClass<TestNode_c, OzmObj_c>("TestNode", "OzmObj", "Node", "Nodes", "", nullptr);
    OzmObjType_AddSubObj("TestNode", "N32", (int32_t)offsetof(TestNode_c, nValue), "nValue", "Value", "", 0,
                         "Parameters", nullptr, nullptr);
    uScope =
        OzmObj_RegisterClass<TestScope_c, OzmObj_c>("TestScope", "OzmObj", "Scope", "Scopes", "", nullptr);
    OzmObjType_SetEventHandlerByID(uNode, TestPingEC_c::GetEventType(), &RecordHandler<0>);
    OzmObjType_SetEventHandlerByID(uNode, OzmEventType_GetRelayEventType(TestPingEC_c::GetEventType()),
                                   &RecordHandler<1>);
    OzmObjType_SetEventHandlerByID(uNode, TestWaitEC_c::GetEventType(), &RecordHandler<2>);
    OzmObjType_SetEventHandlerByID(uNode, OzmEventType_GetRelayEventType(TestWaitEC_c::GetEventType()),
                                   &RecordHandler<3>);
    OzmObjType_SetEventHandlerByID(OzmObjThreadInbox_c::GetStaticOzmObjType(), TestCallEC_c::GetEventType(),
                                   &OnCall);

    OzmObjThreadHooks_Install();
    OzmVFSGenericThreadHooks_s oHooks = OzmVFSGenericThread_GetHooks();
    oHooks.pfnRefreshWorkgroupObjects = &RefreshWorkgroupObjects;
    oHooks.pfnFindThreadObject = &FindThreadObject;
    OzmVFSGenericThread_SetHooks(&oHooks);

    OzmObjList_CreateThreadTable(c_nOwnThreadID);
    OzmEventRelay_CreateThreadTable();
    pInbox = OzmObjThreadInbox_Create(nullptr, nullptr);
    ASSERT_TRUE(pInbox);
  }

  void TearDown() override
  {
    PingHook() = nullptr;
    OzmVFSThreadManager_c::Get().StopThreadsAtLevel(0);
    EXPECT_TRUE(WaitUntil([] { return OzmVFSGenericThread_c::GetLiveCount() == 0; }));
    OzmEventRelay_DestroyThreadTable();
    OzmObjList_DestroyThreadTable();
    OzmObjThreadHooks_Uninstall();
    OzmVFSGenericThread_SetHooks(nullptr);
    OzmObjTypeTable_DeInit();
  }

  // A started generic thread of the id.
  void StartThread(uint64_t uThreadID)
  {
    lContexts.push_back(std::make_unique<OzmVFSThreadContext>("OzmCrossThreadTest"));
    OzmVFSGenericThread_c *pThread = new OzmVFSGenericThread_c(lContexts.back().get(), uThreadID);
    ASSERT_TRUE(pThread->Start());
    ASSERT_TRUE(OzmVFSThread_c::WaitUntilRunning(lContexts.back().get()));
  }

  // Has the function run on the generic thread (inside its inbox flush); the function must outlive the run.
  static bool PostCall(int64_t nThreadID, std::function<void()> *pFunction)
  {
    TestCallEC_c oCall;
    oCall.nFunction = (int64_t)(intptr_t)pFunction;
    return OzmEvent_PostTo(nThreadID, kOzmVFSGenericThread_InboxObjID, TestCallEC_c::GetEventType(), &oCall,
                           0, nullptr) == 1;
  }
  // Runs the function on the generic thread and waits for it.
  static bool RunOn(int64_t nThreadID, const std::function<void()> &fn)
  {
    std::atomic<bool> isDone{false};
    std::function<void()> fnCall = [&] {
      fn();
      isDone = true;
    };
    return PostCall(nThreadID, &fnCall) && WaitUntil([&] { return isDone.load(); });
  }

  static TestNode_c *CreateNode(int32_t nValue, OzmObj_c *pParent = nullptr, int64_t nID = -1)
  {
    auto *p = static_cast<TestNode_c *>(
        OzmObj_Create(pParent, TestNode_c::GetStaticOzmObjType(), {.nObjectID = nID}));
    if (p) p->nValue = nValue;
    return p;
  }
  static TestPingEC_c *CreatePing(int32_t nValue)
  {
    auto *p = static_cast<TestPingEC_c *>(OzmObj_Create(nullptr, TestPingEC_c::GetStaticOzmObjType()));
    p->nValue = nValue;
    return p;
  }

  uint16_t uNode = 0;
  uint16_t uScope = 0;
  OzmObjThreadInbox_c *pInbox = nullptr;
  std::deque<std::unique_ptr<OzmVFSThreadContext>> lContexts;
};

} // namespace OzmCrossThreadTest
