// The event relay on one thread: delivery order over keys, priorities and phases, repeated and removed
// subscriptions during a delivery, a handled event, relays to a type's handlers, ids that change, and the
// object-id subscription lists of an owner.

#include "4_ObjectModel/OzmEventRelay.h"

#include "4_ObjectModel/OzmObjIDSubscriptionList.h"
#include "OzmCrossThreadTestSupport.h"

using namespace OzmCrossThreadTest;

namespace {

class OzmEventRelayTest : public OzmCrossThreadFixture
{
protected:
  // Triggers a ping of the value on the object, with relay notification.
  static void Ping(OzmObj_c *pObj, int32_t nValue)
  {
    TestPingEC_c oPing;
    oPing.nValue = nValue;
    OzmEC_c::TriggerOnTarget(&oPing, pObj, 1);
  }
  static uint16_t PingEvent() { return TestPingEC_c::GetEventType(); }
};

// A node type below "TestNode", for subscriptions to a type and its derived types.
class TestLeafNode_c : public OzmObj_tc<TestLeafNode_c, TestNode_c>
{
};

TEST_F(OzmEventRelayTest, DeliversEveryObjectThenTypesRootFirstThenTheObjectByPriorityAndOrder)
{
  const uint16_t uLeaf =
      OzmObj_RegisterClass<TestLeafNode_c, TestNode_c>("TestLeafNode", "TestNode", "", "", "", nullptr);
  OzmObj_c *pObserved = OzmObj_Create(nullptr, uLeaf);
  static_cast<TestNode_c *>(pObserved)->nValue = 99;
  TestNode_c *aSub[7];
  for (int i = 0; i < 7; ++i)
    aSub[i] = CreateNode(i);
  // Subscribed in an order that differs from the delivery order.
  OzmEventRelay_SubscribeToObj(pObserved, PingEvent(), 0, aSub[0], "", 0);
  OzmEventRelay_SubscribeToObj(pObserved, PingEvent(), 0, aSub[1], "", 5); // higher priority first
  OzmEventRelay_SubscribeToObjType(uLeaf, PingEvent(), 0, aSub[2], "", 0);
  OzmEventRelay_SubscribeToObjType(uNode, PingEvent(), 0, aSub[3], "", 0);
  OzmEventRelay_SubscribeToAll(PingEvent(), 0, aSub[4], "", 0);
  OzmEventRelay_SubscribeToObjID(pObserved->oSelf, PingEvent(), 0, aSub[5], "", 0);
  OzmEventRelay_SubscribeToObj(pObserved, PingEvent(), 1, aSub[6], "", 0); // before the handlers
  OzmEventRelay_SubscribeToObjType(OzmEC_c::GetStaticOzmObjType(), PingEvent(), 0, aSub[0], "",
                                   0); // no match

  Ping(pObserved, 7);
  const std::vector<Seen_s> v = Journal().Take();
  std::vector<std::string> vWhat;
  for (const Seen_s &r : v)
    vWhat.push_back(r.sWhat);
  EXPECT_EQ(vWhat, (std::vector<std::string>{"relay:6", "ping:99", "relay:4", "relay:3", "relay:2", "relay:1",
                                             "relay:0", "relay:5"}));
  for (const Seen_s &r : v) {
    EXPECT_EQ(r.nValue, 7);
    EXPECT_EQ(r.nRelayLevel, r.sWhat == "ping:99" ? 0 : 1) << r.sWhat;
  }
}

TEST_F(OzmEventRelayTest, RepeatedSubscriptionsCountAndChangesDuringADeliveryTakeEffectAtOnce)
{
  TestNode_c *pObserved = CreateNode(0);
  TestNode_c *pA = CreateNode(1);
  TestNode_c *pB = CreateNode(2);
  TestNode_c *pC = CreateNode(3);
  struct Case_s
  {
    const char *szName;
    std::function<void()> fnSetUp;
    std::vector<std::string> vExpected;
  } const lCases[] = {
      {"subscribed twice, unsubscribed once: delivered once",
       [&] {
         OzmEventRelay_SubscribeToObj(pObserved, PingEvent(), 0, pA, "", 0);
         OzmEventRelay_SubscribeToObj(pObserved, PingEvent(), 0, pA, "", 0);
         OzmEventRelay_UnsubscribeFromObj(pObserved, PingEvent(), 0, pA, 0);
       },
       {"ping:0", "relay:1"}},
      {"the second unsubscription removes it",
       [&] { OzmEventRelay_UnsubscribeFromObj(pObserved, PingEvent(), 0, pA, 0); },
       {"ping:0"}},
      {"a subscriber unsubscribes the next one during the delivery",
       [&] {
         OzmEventRelay_SubscribeToObj(pObserved, PingEvent(), 0, pA, "", 0);
         OzmEventRelay_SubscribeToObj(pObserved, PingEvent(), 0, pB, "", 0);
         PingHook() = [&](OzmObj_c *pObj, OzmEC_c *p) {
           if (pObj == pA && p->nRelayLevel == 1)
             OzmEventRelay_UnsubscribeFromObj(pObserved, PingEvent(), 0, pB, 0);
         };
       },
       {"ping:0", "relay:1"}},
      {"a subscriber handles the event: the others are not told",
       [&] {
         OzmEventRelay_SubscribeToObj(pObserved, PingEvent(), 0, pB, "", 0);
         OzmEventRelay_SubscribeToAll(PingEvent(), 0, pC, "", 0);
         PingHook() = [&](OzmObj_c *pObj, OzmEC_c *p) {
           if (pObj == pC) p->isEventHandled = 1;
         };
       },
       {"ping:0", "relay:3"}},
  };
  for (const Case_s &c : lCases) {
    SCOPED_TRACE(c.szName);
    PingHook() = nullptr;
    c.fnSetUp();
    Ping(pObserved, 1);
    EXPECT_EQ(Journal().Whats(), c.vExpected);
    Journal().Take();
  }
}

TEST_F(OzmEventRelayTest, RelaysToATypesHandlersAndFollowsIdsThatChange)
{
  std::atomic<int32_t> nTypeCalls{0};
  static std::atomic<int32_t> *s_pCalls = &nTypeCalls;
  const uint16_t uTarget = OzmObjType_Register("TestRelayTarget", "OzmObj", 64, "", "", "", nullptr, nullptr);
  OzmObjType_SetEventHandlerByID(uTarget, OzmEventType_GetRelayEventType(PingEvent()),
                                 [](OzmObj_c *pObj, OzmEC_c *) { s_pCalls->fetch_add(pObj ? 100 : 1); });
  TestNode_c *pObserved = CreateNode(5);
  TestNode_c *pSubscriber = CreateNode(6);
  OzmEventRelay_RelayObjTypeEventToType(uNode, PingEvent(), 0, uTarget, "", 0);
  OzmEventRelay_SubscribeToObj(pObserved, PingEvent(), 0, pSubscriber, "", 0);
  Ping(pObserved, 1);
  EXPECT_EQ(nTypeCalls.load(), 1) << "type-level, without an object";

  // Both the observed object and the subscriber take new ids: the subscription follows both.
  const int64_t nObservedOld = pObserved->oSelf;
  EXPECT_EQ(pObserved->SetOzmObjID(OzmObj_GetUniqueOzmObjID(1), true, 0, nullptr), 1);
  EXPECT_EQ(pSubscriber->SetOzmObjID(OzmObj_GetUniqueOzmObjID(1), true, 0, nullptr), 1);
  Journal().Take();
  Ping(pObserved, 2);
  EXPECT_EQ(Journal().Whats(), (std::vector<std::string>{"ping:5", "relay:6"}));
  EXPECT_EQ(OzmEventRelay_GetRecords(PingEvent(), 0, nObservedOld, nullptr), 0);
  EXPECT_EQ(OzmEventRelay_GetRecords(PingEvent(), 0, pObserved->oSelf, nullptr), 1);

  // Without carrying subscriptions the old records stay with the old id.
  pObserved->SetOzmObjID(OzmObj_GetUniqueOzmObjID(1), false, 0, nullptr);
  Journal().Take();
  Ping(pObserved, 3);
  EXPECT_EQ(Journal().Whats(), (std::vector<std::string>{"ping:5"}));
}

TEST_F(OzmEventRelayTest, SubscribeAndUnsubscribeContextsEnterAndRemoveASubscription)
{
  TestNode_c *pObserved = CreateNode(1);
  TestNode_c *pSubscriber = CreateNode(2);
  const OzmFullObjID_g gObserved(-1, pObserved->oSelf);
  EXPECT_EQ(OzmFullObjID_SendSubscribe(OzmFullObjID_g(-1, -1), PingEvent(), 0, pSubscriber), 0);
  EXPECT_EQ(OzmFullObjID_SendSubscribe(gObserved, PingEvent(), 1, pSubscriber), 1);
  Ping(pObserved, 1);
  EXPECT_EQ(Journal().Whats(), (std::vector<std::string>{"relay:2", "ping:1"}));
  Journal().Take();
  EXPECT_EQ(OzmFullObjID_SendUnSubscribe(gObserved, PingEvent(), 1, pSubscriber), 1);
  Ping(pObserved, 2);
  EXPECT_EQ(Journal().Whats(), (std::vector<std::string>{"ping:1"}));
}

TEST_F(OzmEventRelayTest, SetDifferenceKeepsTheOrderOfItsFirstList)
{
  OzmGrowingList_tc<int64_t> a, b, r;
  for (int64_t n : {5, 1, 4, 2})
    a.Append(n);
  for (int64_t n : {4, 9})
    b.Append(n);
  r.Append(77);
  OzmObjIDList_SetDifference(r, a, b);
  ASSERT_EQ(r.GetCount(), 3);
  EXPECT_EQ(r[0], 5);
  EXPECT_EQ(r[1], 1);
  EXPECT_EQ(r[2], 2);
}

// --- Object-id subscription lists
// ---------------------------------------------------------------------------

class TestOwner_c : public OzmObj_tc<TestOwner_c, TestNode_c>
{
public:
  OzmObjIDSubscriptionList_c cList;
};

TEST_F(OzmEventRelayTest, SubscriptionListKeepsOneSubscriptionPerWantedIdInStepWithItsContents)
{
  const uint16_t uOwner =
      OzmObj_RegisterClass<TestOwner_c, TestNode_c>("TestOwner", "TestNode", "", "", "", nullptr);
  auto *pOwner = static_cast<TestOwner_c *>(OzmObj_Create(nullptr, uOwner));
  pOwner->nValue = 100;
  TestNode_c *pA = CreateNode(1);
  TestNode_c *pB = CreateNode(2);
  OzmObjIDSubscriptionList_c &rList = pOwner->cList;
  const int64_t nOwner = pOwner->oSelf;
  const uint16_t uWait = TestWaitEC_c::GetEventType();
  auto Relayed = [&](OzmObj_c *pObj) {
    Journal().Take();
    Ping(pObj, 0);
    TestWaitEC_c oWait;
    OzmEC_c::TriggerOnTarget(&oWait, pObj, 1);
    int32_t n = 0;
    for (const std::string &s : Journal().Whats())
      n += s == "relay:100" ? 1 : (s == "relaywait:100" ? 10 : 0);
    return n;
  };

  rList.Add(pA->oSelf);
  rList.Add(pA->oSelf);                   // already wanted
  rList.Add(OzmObj_GetUniqueOzmObjID(1)); // no such object
  EXPECT_EQ(rList.GetWanted().GetCount(), 1);
  rList.Attach(pOwner, PingEvent());
  rList.Attach(pOwner, PingEvent()); // the same owner and event: nothing
  EXPECT_EQ(OzmEventRelay_CountSubscriptionsOf(nOwner), 1);
  EXPECT_EQ(OzmObjIDSubscriptionList_GetListCount(pOwner), 1);
  EXPECT_EQ(Relayed(pA), 1);

  rList.Add(pB->oSelf);
  EXPECT_EQ(Relayed(pB), 0) << "subscribed at the next synchronisation";
  rList.Sync(true);
  EXPECT_EQ(Relayed(pB), 1);

  rList.Attach(pOwner, uWait); // another event: every subscription moves to it
  EXPECT_EQ(Relayed(pA), 10);
  EXPECT_EQ(Relayed(pB), 10);
  EXPECT_EQ(OzmEventRelay_CountSubscriptionsOf(nOwner), 2);

  rList.Clear(false);
  EXPECT_EQ(OzmEventRelay_CountSubscriptionsOf(nOwner), 2) << "until the next synchronisation";
  rList.Sync(true);
  EXPECT_EQ(OzmEventRelay_CountSubscriptionsOf(nOwner), 0);

  rList.AddFrom([&] {
    OzmGrowingList_tc<int64_t> l;
    l.Append(pA->oSelf);
    l.Append(pB->oSelf);
    return l;
  }());
  rList.Sync(true);
  pOwner->DropSubscriptions();
  EXPECT_EQ(OzmEventRelay_CountSubscriptionsOf(nOwner), 0);
  EXPECT_EQ(rList.GetOwnerID(), -1);
  pOwner->RefreshSubscriptions();
  EXPECT_EQ(OzmEventRelay_CountSubscriptionsOf(nOwner), 0) << "nothing wanted after the drop";
  EXPECT_EQ(rList.GetOwnerID(), nOwner);
  rList.Add(pA->oSelf);
  rList.Sync(true);
  EXPECT_EQ(Relayed(pA), 10);

  // The owner's new id takes its subscriptions along; deleting the owner removes them.
  pOwner->SetOzmObjID(OzmObj_GetUniqueOzmObjID(1), true, 0, nullptr);
  EXPECT_EQ(Relayed(pA), 10);
  const int64_t nNewOwner = pOwner->oSelf;
  OzmObj_DeleteOzmObj(pOwner, 0);
  EXPECT_EQ(OzmEventRelay_CountSubscriptionsOf(nNewOwner), 0);
  EXPECT_EQ(OzmEventRelay_CountSubscriptionsOf(nOwner), 0);
}

} // namespace

// Every notifying trigger counts twice (before and after the handlers), on whichever thread it runs; a
// thread that has ended keeps its share.
TEST_F(OzmEventRelayTest, NotificationCountAddsUpTheThreads)
{
  TestNode_c *pNode = CreateNode(1);
  const int64_t nBefore = OzmEventRelay_GetNotificationCount();
  OzmEventRelay_Deliver(-1, uNode, PingEvent(), nullptr, 0);
  std::thread oOther([] {
    for (int i = 0; i < 5; ++i)
      OzmEventRelay_Deliver(-1, 0, TestPingEC_c::GetEventType(), nullptr, 1);
  });
  oOther.join();
  EXPECT_EQ(OzmEventRelay_GetNotificationCount(), nBefore + 6);
  Ping(pNode, 1);
  EXPECT_EQ(OzmEventRelay_GetNotificationCount(), nBefore + 8);
}
