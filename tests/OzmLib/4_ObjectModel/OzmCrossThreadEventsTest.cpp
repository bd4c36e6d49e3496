// Events and objects between two generic threads: contexts posted as text and by reference, ids that are
// taken on arrival, objects posted to a target that is gone, records that do not come from this process,
// relay subscribers in another thread, subscriptions that move with posted objects, and asynchronous
// handlers on the worker pool.

#include "4_ObjectModel/OzmECPost.h"

#include "2_OzmVFS/OzmVFSMessageThread.h"
#include "2_OzmVFS/OzmVFSPacket.h"
#include "3_Collections/OzmBLOBData.h"
#include "OzmCrossThreadTestSupport.h"

using namespace OzmCrossThreadTest;

namespace {

constexpr int64_t c_nA = 8101;
constexpr int64_t c_nB = 8102;
constexpr int64_t c_nNodeB = 5000123; // a node of thread B

class OzmCrossThreadEventsTest : public OzmCrossThreadFixture
{
protected:
  void SetUp() override
  {
    OzmCrossThreadFixture::SetUp();
    StartThread(c_nA);
    StartThread(c_nB);
    ASSERT_TRUE(RunOn(c_nB, [] { CreateNode(2, nullptr, c_nNodeB); }));
  }
  // Seen entries of the kind, once n of them are in.
  static std::vector<Seen_s> WaitForSeen(size_t n)
  {
    EXPECT_TRUE(WaitUntil([&] { return Journal().Count() >= n; }));
    return Journal().Take();
  }
};

TEST_F(OzmCrossThreadEventsTest, ContextPostedAsTextOrByReferenceIsDeliveredOnTheTargetThread)
{
  struct Case_s
  {
    const char *szName;
    int32_t isFast;
    int32_t isCompact;
    int32_t nKeep;
  } const lCases[] = {{"text", 0, 0, 0},
                      {"text with header lines", 0, 1, 0},
                      {"text, kept", 0, 1, 1},
                      {"by reference", 1, 0, 0}};
  for (const Case_s &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmEvent_SetAllowFastEventPassing(c.isFast);
    OzmEvent_SetCompactPostFormat(c.isCompact);
    int64_t nID = -1;
    const void *pSent = nullptr;
    bool isStillThere = false;
    ASSERT_TRUE(RunOn(c_nA, [&] {
      TestPingEC_c *p = CreatePing(11);
      p->cText = "over";
      p->nKeepCount = c.nKeep;
      nID = p->oSelf;
      pSent = p;
      EXPECT_EQ(OzmEvent_PostTo(c_nB, c_nNodeB, TestPingEC_c::GetEventType(), p, 1, nullptr), 1);
      isStillThere = OzmObj_GetOzmObjByID(nID) != nullptr;
      if (isStillThere) OzmObj_DeleteOzmObj(p, 0);
    }));
    const std::vector<Seen_s> v = WaitForSeen(1);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].sWhat, "ping:2");
    EXPECT_EQ(v[0].nValue, 11);
    EXPECT_EQ(v[0].nThreadID, c_nB);
    EXPECT_EQ(isStillThere, c.nKeep > 0) << "the poster keeps only a kept context";
    // By reference the very object arrives, with its id; as text a new object is made from it.
    EXPECT_EQ(v[0].pContext == pSent, c.isFast != 0);
    if (c.isFast) {
      EXPECT_EQ(v[0].nContextID, nID);
    }
  }
}

TEST_F(OzmCrossThreadEventsTest, ContextsWhoseIdsAreTakenOnArrivalGetFreshIds)
{
  // The same kept context goes three times before B flushes: as text twice (the second finds the id of
  // the first taken), then by reference (the object itself now finds its id taken).
  std::atomic<bool> isHold{true}, isHeld{false};
  std::function<void()> fnHold = [&] {
    isHeld = true;
    WaitUntil([&] { return !isHold.load(); });
  };
  ASSERT_TRUE(PostCall(c_nB, &fnHold)); // keeps B busy while A posts
  ASSERT_TRUE(WaitUntil([&] { return isHeld.load(); }));
  int64_t nID = -1;
  ASSERT_TRUE(RunOn(c_nA, [&] {
    TestPingEC_c *p = CreatePing(5);
    nID = p->oSelf;
    p->nKeepCount = 2;
    OzmEvent_PostTo(c_nB, c_nNodeB, TestPingEC_c::GetEventType(), p, 1, nullptr);
    OzmEvent_PostTo(c_nB, c_nNodeB, TestPingEC_c::GetEventType(), p, 1, nullptr);
    p->nKeepCount = 0;
    OzmEvent_SetAllowFastEventPassing(1);
    OzmEvent_PostTo(c_nB, c_nNodeB, TestPingEC_c::GetEventType(), p, 1, nullptr);
    OzmEvent_SetAllowFastEventPassing(0);
  }));
  isHold = false;
  const std::vector<Seen_s> v = WaitForSeen(3);
  ASSERT_EQ(v.size(), 3u);
  int32_t nWithOwnID = 0;
  for (const Seen_s &r : v) {
    EXPECT_EQ(r.nValue, 5);
    nWithOwnID += r.nContextID == nID;
  }
  EXPECT_EQ(nWithOwnID, 1);
  EXPECT_NE(v[1].nContextID, v[2].nContextID);
}

// Objects posted by reference into a scope with a colliding id, resolved by the target's handler.
TEST_F(OzmCrossThreadEventsTest, PostedObjectsWithTakenIdsAreResolvedByTheTarget)
{
  static std::atomic<int32_t> s_eMethod{0};
  OzmObjType_SetEventHandlerByID(
      uScope, OzmECResolveIDConflict_c::GetEventType(), [](OzmObj_c *, OzmEC_c *p) {
        static_cast<OzmECResolveIDConflict_c *>(p)->eResolveMethod = s_eMethod.load();
      });
  constexpr int64_t c_nScopeB = 5000200, c_nTaken = 5000300;
  ASSERT_TRUE(RunOn(c_nB, [&] { OzmObj_Create(nullptr, uScope, {.nObjectID = c_nScopeB}); }));
  struct Case_s
  {
    const char *szName;
    int32_t eMethod;
    bool isPostedInTarget;
    bool isPostedKeepsID;
    bool isExistingLeft;
  } const lCases[] = {
      {"use a new id", eOzmResolveIDConflictUseNewID, true, false, true},
      {"discard the existing object", eOzmResolveIDConflictDiscardExistingObject, true, true, false},
      {"discard the new object", eOzmResolveIDConflictDiscardNewObject, false, false, true},
  };
  for (const Case_s &c : lCases) {
    SCOPED_TRACE(c.szName);
    s_eMethod = c.eMethod;
    ASSERT_TRUE(RunOn(c_nB, [&] {
      OzmObj_DeleteOzmObjByID(c_nTaken, 0);
      OzmObj_c *pScope = OzmObj_GetOzmObjByID(c_nScopeB);
      while (pScope->GetChildCount())
        pScope->GetChildren().DeleteObjAt(0);
      CreateNode(-1, pScope, c_nTaken); // the existing object
    }));
    const int32_t nLive = TestNode_c::LiveCount();
    ASSERT_TRUE(RunOn(c_nA, [&] {
      OzmObj_c *pScope = OzmObj_Create(nullptr, uScope);
      TestNode_c *p = CreateNode(77, pScope, -1);
      p->SetOzmObjID(c_nTaken, false, 0, nullptr); // the id B has already
      EXPECT_NE(OzmObj_PostObject(p, c_nB, c_nScopeB, nullptr, false), -1);
      EXPECT_EQ(OzmObj_GetOzmObjByID(c_nTaken), nullptr) << "out of A's tables";
      OzmObj_DeleteOzmObj(pScope, 0);
    }));
    ASSERT_TRUE(WaitUntil([] { return OzmObjPost_GetInFlightCount() == 0; }));
    bool isPostedIn = false, isPostedKeepsID = false, isExisting = false;
    ASSERT_TRUE(RunOn(c_nB, [&] {
      OzmObj_c *pScope = OzmObj_GetOzmObjByID(c_nScopeB);
      for (int32_t i = 0; i < pScope->GetChildCount(); ++i) {
        auto *pNode = static_cast<TestNode_c *>(pScope->GetChildObj(i));
        if (pNode->nValue == 77) {
          isPostedIn = true;
          isPostedKeepsID = pNode->oSelf == c_nTaken;
        }
        if (pNode->nValue == -1) isExisting = true;
      }
    }));
    EXPECT_EQ(isPostedIn, c.isPostedInTarget);
    EXPECT_EQ(isPostedKeepsID, c.isPostedKeepsID);
    EXPECT_EQ(isExisting, c.isExistingLeft);
    EXPECT_EQ(TestNode_c::LiveCount(), nLive + (c.isPostedInTarget ? 1 : 0) - (c.isExistingLeft ? 0 : 1));
  }
}

TEST_F(OzmCrossThreadEventsTest, ObjectsPostedToATargetThatIsGoneAreFreed)
{
  const int32_t nLive = TestNode_c::LiveCount();
  struct Case_s
  {
    const char *szName;
    int64_t nThread;
  } const lCases[] = {{"to another thread", c_nB}, {"to the own thread", -1}};
  for (const Case_s &c : lCases) {
    SCOPED_TRACE(c.szName);
    ASSERT_TRUE(RunOn(c_nA, [&] {
      TestNode_c *pParent = CreateNode(1);
      TestNode_c *p = CreateNode(2, pParent);
      CreateNode(3, p);
      EXPECT_NE(OzmObj_PostObject(p, c.nThread, OzmObj_GetUniqueOzmObjID(1), nullptr, false), -1);
      OzmObj_DeleteOzmObj(pParent, 0);
    }));
    ASSERT_TRUE(WaitUntil([] { return OzmObjPost_GetInFlightCount() == 0; }));
    ASSERT_TRUE(RunOn(c_nB, [] {}));
    EXPECT_EQ(TestNode_c::LiveCount(), nLive);
  }
}

TEST_F(OzmCrossThreadEventsTest, LocalObjectRecordsThatDoNotNameAPostOfThisThreadAreRefused)
{
  // A real post, parked in flight while B is held busy.
  const int32_t nBefore = OzmObjPost_GetInFlightCount();
  std::atomic<bool> isHold{true}, isHeld{false};
  std::function<void()> fnHold = [&] {
    isHeld = true;
    WaitUntil([&] { return !isHold.load(); });
  };
  ASSERT_TRUE(PostCall(c_nB, &fnHold));
  // B must be inside the hold before A posts, or it takes the post with the call in one drain.
  ASSERT_TRUE(WaitUntil([&] { return isHeld.load(); }));
  OzmObjPostMessage_s oMessage{};
  ASSERT_TRUE(RunOn(c_nA, [&] {
    TestNode_c *pParent = CreateNode(1);
    TestNode_c *p = CreateNode(2, pParent);
    oMessage.nPostID = OzmObj_PostObject(p, c_nB, c_nNodeB, nullptr, false);
    OzmObj_DeleteOzmObj(pParent, 0);
  }));
  ASSERT_NE(oMessage.nPostID, -1);
  oMessage.uMarker = kOzmVFSGenericThread_LocalObjectMarker;
  oMessage.uProcessToken = OzmObjPost_GetProcessToken();
  oMessage.nSourceThreadID = c_nA;

  OzmObjPostMessage_s oForeign = oMessage;
  oForeign.uProcessToken ^= 1;
  OzmObjPostMessage_s oUnknown = oMessage;
  oUnknown.nPostID += 1000;
  OzmObjPostMessage_s oNoMarker = oMessage;
  oNoMarker.uMarker = 0;
  struct Case_s
  {
    const char *szName;
    const OzmObjPostMessage_s *pMessage;
    uint32_t uLength;
  } const lCases[] = {
      {"another process's token", &oForeign, sizeof(oMessage)},
      {"a post that is not in flight", &oUnknown, sizeof(oMessage)},
      {"cut short", &oMessage, sizeof(oMessage) - 1},
      {"no marker", &oNoMarker, sizeof(oMessage)},
      {"a post for another thread", &oMessage, sizeof(oMessage)},
  };
  for (const Case_s &c : lCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_FALSE(OzmObjPost_TakeMessage(reinterpret_cast<const uint8_t *>(c.pMessage), c.uLength));
    EXPECT_EQ(OzmObjPost_GetInFlightCount(), nBefore + 1);
  }
  isHold = false;
  ASSERT_TRUE(WaitUntil([&] { return OzmObjPost_GetInFlightCount() == nBefore; }));
  int32_t nAdopted = 0;
  ASSERT_TRUE(RunOn(c_nB, [&] { nAdopted = OzmObj_GetOzmObjByID(c_nNodeB)->GetChildCount(); }));
  EXPECT_EQ(nAdopted, 1);
}

TEST_F(OzmCrossThreadEventsTest, RelaySubscriberInAnotherThreadReceivesAPostedCopy)
{
  constexpr int64_t c_nSubscriberA = 5000400;
  ASSERT_TRUE(RunOn(c_nA, [] { CreateNode(4, nullptr, c_nSubscriberA); }));
  // B enters the subscription of A's node in its own table.
  ASSERT_TRUE(RunOn(c_nB, [] {
    OzmEventRelay_SubscribeToObjFullID(OzmObj_GetOzmObjByID(c_nNodeB), TestPingEC_c::GetEventType(), 0,
                                       OzmFullObjID_g(c_nA, c_nSubscriberA), "", 0);
  }));
  int64_t nOwnID = -1, nAfter = -1;
  ASSERT_TRUE(RunOn(c_nB, [&] {
    TestPingEC_c oPing;
    oPing.nValue = 8;
    nOwnID = oPing.oSelf;
    OzmEC_c::TriggerOnTarget(&oPing, OzmObj_GetOzmObjByID(c_nNodeB), 1);
    nAfter = oPing.oSelf;
  }));
  EXPECT_EQ(nAfter, nOwnID) << "the context keeps its id";
  const std::vector<Seen_s> v = WaitForSeen(2);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].sWhat, "ping:2");
  EXPECT_EQ(v[1].sWhat, "relay:4");
  EXPECT_EQ(v[1].nThreadID, c_nA);
  EXPECT_EQ(v[1].nValue, 8);
  EXPECT_EQ(v[1].nRelayLevel, 1);
  EXPECT_NE(v[1].nContextID, nOwnID);
}

TEST_F(OzmCrossThreadEventsTest, PostedObjectsTakeTheSubscriptionsTheyHoldAlong)
{
  constexpr int64_t c_nObservedA = 5000500;
  int64_t nPostedID = -1;
  ASSERT_TRUE(RunOn(c_nA, [&] {
    TestNode_c *pObserved = CreateNode(9, nullptr, c_nObservedA);
    TestNode_c *pParent = CreateNode(1);
    TestNode_c *p = CreateNode(3, pParent);
    nPostedID = p->oSelf;
    // p subscribes (stays with it); p is observed by another (stays behind).
    OzmEventRelay_SubscribeIDToObjID(c_nNodeB, TestPingEC_c::GetEventType(), 0, p->oSelf, "", 0);
    OzmEventRelay_SubscribeToObj(p, TestPingEC_c::GetEventType(), 0, pObserved, "", 0);
    EXPECT_NE(OzmObj_PostObject(p, c_nB, c_nNodeB, nullptr, false), -1);
    EXPECT_EQ(OzmEventRelay_CountSubscriptionsOf(nPostedID), 0);
    EXPECT_EQ(OzmEventRelay_CountSubscriptionsOf(c_nObservedA), 1);
  }));
  ASSERT_TRUE(WaitUntil([] { return OzmObjPost_GetInFlightCount() == 0; }));
  int32_t nInB = 0;
  ASSERT_TRUE(RunOn(c_nB, [&] {
    OzmObj_c *pTarget = OzmObj_GetOzmObjByID(c_nNodeB);
    ASSERT_EQ(pTarget->GetChildCount(), 1);
    nInB = OzmEventRelay_CountSubscriptionsOf(pTarget->GetChildObj(0)->oSelf);
    TestPingEC_c oPing;
    OzmEC_c::TriggerOnTarget(&oPing, pTarget, 1);
  }));
  EXPECT_EQ(nInB, 1);
  EXPECT_EQ(Journal().Whats(), (std::vector<std::string>{"ping:2", "relay:3"}));
  EXPECT_EQ(OzmEventRelay_GetPostedCount(), 0);
}

TEST_F(OzmCrossThreadEventsTest, AsynchronousHandlersRunOnTheWorkersAndNestedDispatchesDoNotDeadlock)
{
  OzmVFSEventThreadManager_c::SetWorkerCount(2);
  OzmVFSEventThreadManager_c::Enable();
  OzmEvent_SetAllowAsyncEventHandlers(1);
  const uint16_t uAsync =
      OzmObjType_Register("TestAsync", "TestNode", sizeof(TestNode_c), "", "", "", nullptr, nullptr);
  // The handler resumes its poster, then raises another asynchronous event (nested on the worker) and
  // posts one to its own thread's inbox, which an idle worker's flush may run.
  OzmObjType_SetEventHandlerByID(
      uAsync, TestPingEC_c::GetEventType(),
      [](OzmObj_c *pObj, OzmEC_c *p) {
        RecordHandler<0>(pObj, p);
        if (static_cast<TestPingEC_c *>(p)->nValue != 1) return;
        OzmVFSEventThread_c::ResumeCallingThreadIfWorker();
        TestPingEC_c oNested;
        oNested.nValue = 2;
        OzmEC_c::TriggerOnTarget(&oNested, pObj, 1);
      },
      1);
  constexpr int64_t c_nAsyncB = 5000600;
  ASSERT_TRUE(RunOn(c_nB, [&] {
    auto *p = static_cast<TestNode_c *>(OzmObj_Create(nullptr, uAsync, {.nObjectID = c_nAsyncB}));
    p->nValue = 6;
  }));
  ASSERT_TRUE(RunOn(c_nA, [] {
    EXPECT_EQ(OzmEvent_PostTo(c_nB, c_nAsyncB, TestPingEC_c::GetEventType(), CreatePing(1), 1, nullptr), 1);
  }));
  const std::vector<Seen_s> v = WaitForSeen(2);
  ASSERT_EQ(v.size(), 2u);
  const uint32_t uWorker = v[0].uSystemThread;
  EXPECT_EQ(v[0].nValue, 1);
  EXPECT_EQ(v[1].nValue, 2);
  EXPECT_EQ(v[1].uSystemThread, uWorker) << "the nested dispatch ran on the same worker";
  uint32_t uB = 0;
  ASSERT_TRUE(RunOn(c_nB, [&] { uB = ozm::GetCurrentThreadID(); }));
  EXPECT_NE(uWorker, uB) << "the handler ran on a worker, not on B";
}

} // namespace

namespace {

std::atomic<int32_t> g_nTaken{0};

TEST_F(OzmCrossThreadFixture, GenericThreadTakesLocalObjectRecordsOnlyFromMessagesOfThisProcess)
{
  OzmVFSGenericThreadHooks_s oHooks = OzmVFSGenericThread_GetHooks();
  oHooks.pfnTakeLocalObject = [](const uint8_t *, uint32_t) { ++g_nTaken; };
  OzmVFSGenericThread_SetHooks(&oHooks);
  StartThread(c_nB);
  const uint64_t aRecord[4] = {kOzmVFSGenericThread_LocalObjectMarker, 1, 2, 3};
  // As a packet read from a peer would be wrapped.
  OzmVFSDataPacket *pBody = new OzmVFSDataPacket;
  uint8_t *pBytes = static_cast<uint8_t *>(OzmMem_MallocFn(sizeof(aRecord) + 1));
  memcpy(pBytes, aRecord, sizeof(aRecord));
  pBytes[sizeof(aRecord)] = 0;
  pBody->Init(0, 0, 1, 0, 1, 0, c_nB, 0, 1, 0, pBytes, sizeof(aRecord) + 1, nullptr);
  OzmVFSPacketWrapper_c *pWrapper = new OzmVFSPacketWrapper_c(*pBody, pBody);
  pWrapper->AddRef();
  OzmVFSThreadManager_c::Get().PostMessage(pWrapper, true, nullptr);
  // The same bytes sent from this process.
  void *pBuffer = OzmBLOBData_c::AllocateBuffer(sizeof(aRecord));
  memcpy(pBuffer, aRecord, sizeof(aRecord));
  OzmBLOBData_c *pBlock = new OzmBLOBData_c("test", 1, pBuffer, sizeof(aRecord));
  OzmVFS_SendMessage(c_nB, 0, pBlock, nullptr);
  pBlock->Release();
  ASSERT_TRUE(RunOn(c_nB, [] {}));
  EXPECT_EQ(g_nTaken.load(), 1);
}

} // namespace

namespace {

TEST_F(OzmCrossThreadFixture, ObjectsPostedWhileShuttingDownAreFreedAtOnce)
{
  StartThread(c_nB);
  const int32_t nLive = TestNode_c::LiveCount();
  TestNode_c *pParent = CreateNode(1);
  TestNode_c *p = CreateNode(2, pParent);
  CreateNode(3, p);
  OzmVFS_SetShuttingDown();
  EXPECT_NE(OzmObj_PostObject(p, c_nB, kOzmVFSGenericThread_InboxObjID, nullptr, false), -1);
  EXPECT_EQ(OzmObjPost_GetInFlightCount(), 0);
  EXPECT_EQ(TestNode_c::LiveCount(), nLive + 1) << "only the parent is left";
  OzmObj_DeleteOzmObj(pParent, 0);
}

} // namespace
