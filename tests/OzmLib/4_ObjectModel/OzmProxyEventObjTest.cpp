// Proxy event objects on one thread: delivery to the delegate for one object and for a type, the filter,
// the subscription reports to the observed object, the interest map behind IsSubscribedToEvent, and the
// ways a proxy event object ends (its owner, the observed object's deletion or posting, the shut-down).

#include "4_ObjectModel/OzmProxyEventObj.h"

#include <thread>

#include "4_ObjectModel/OzmECProxySubscriptionChange.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "OzmCrossThreadTestSupport.h"

using namespace OzmCrossThreadTest;

namespace {

struct Delivery_s
{
  int64_t nProxyID;
  int32_t nValue;
  int32_t nRelayLevel;
  bool operator==(const Delivery_s &r) const
  {
    return nProxyID == r.nProxyID && nValue == r.nValue && nRelayLevel == r.nRelayLevel;
  }
};

std::vector<Delivery_s> &Deliveries()
{
  static std::vector<Delivery_s> s_v;
  return s_v;
}

// Records every call; counts live delegates, so that a test sees which are deleted.
class TestDelegate_c final : public OzmProxyEventDelegate_c
{
public:
  TestDelegate_c() { ++LiveCount(); }
  ~TestDelegate_c() override { --LiveCount(); }
  void Call(OzmProxyEventObj_c *pSender, OzmEC_c *pContext, void *) override
  {
    Deliveries().push_back({pSender->oSelf, ValueOf(pContext), pContext ? pContext->nRelayLevel : -1});
  }
  static int32_t &LiveCount()
  {
    static int32_t s_n = 0;
    return s_n;
  }
};

// "ProxySubscriptionChange" as the observed node saw it: change and event, per node value.
struct Report_s
{
  int32_t nNode;
  int32_t nChange;
  uint16_t uEvent;
  bool operator==(const Report_s &r) const
  {
    return nNode == r.nNode && nChange == r.nChange && uEvent == r.uEvent;
  }
};
std::vector<Report_s> &Reports()
{
  static std::vector<Report_s> s_v;
  return s_v;
}
void OnSubscriptionChange(OzmObj_c *pObj, OzmEC_c *pContext)
{
  auto *p = static_cast<OzmECProxySubscriptionChange_c *>(pContext);
  Reports().push_back({static_cast<TestNode_c *>(pObj)->nValue, p->nChange, p->eEventType});
}

class OzmProxyEventObjTest : public OzmCrossThreadFixture
{
protected:
  void SetUp() override
  {
    OzmCrossThreadFixture::SetUp();
    OzmProxyEventObj_HookRelayEvents();
    OzmObjType_SetEventHandlerByID(uNode, OzmECProxySubscriptionChange_c::GetEventType(),
                                   &OnSubscriptionChange);
    Deliveries().clear();
    Reports().clear();
  }
  void TearDown() override
  {
    OzmCrossThreadFixture::TearDown();
    EXPECT_EQ(TestDelegate_c::LiveCount(), 0);
  }

  static void Ping(OzmObj_c *pObj, int32_t nValue, const OzmSubObjType_c *pMember = nullptr)
  {
    TestPingEC_c oPing;
    oPing.nValue = nValue;
    oPing.PropertyDescriptor = pMember;
    OzmEC_c::TriggerOnTarget(&oPing, pObj, 1);
  }
  static OzmProxyEventObj_c *Observe(OzmObj_c *pObserved, OzmObj_c *pOwner = nullptr, uint16_t uEvent = 0,
                                     const OzmSubObjType_c *pFilter = nullptr)
  {
    return OzmProxyEventObj_c::Create(pOwner, uEvent ? uEvent : TestPingEC_c::GetEventType(), 0,
                                      pObserved->oSelf, 0, pFilter, new TestDelegate_c, nullptr);
  }
  static uint16_t Ping() { return TestPingEC_c::GetEventType(); }
  static uint16_t Wait() { return TestWaitEC_c::GetEventType(); }
};

TEST_F(OzmProxyEventObjTest, OneObjectsEventReachesTheDelegateWhileSubscribed)
{
  TestNode_c *pObserved = CreateNode(1);
  TestNode_c *pOther = CreateNode(2);
  TestNode_c *pOwner = CreateNode(3);
  OzmProxyEventObj_c *p = Observe(pObserved, pOwner);
  ASSERT_NE(p, nullptr);
  const int64_t nID = p->oSelf;
  EXPECT_EQ(p->GetParentObj(), pOwner);
  EXPECT_TRUE(p->IsSystemOnly());
  EXPECT_EQ(Reports(), (std::vector<Report_s>{{1, 1, Ping()}}));
  EXPECT_TRUE(pObserved->IsSubscribedToEvent(Ping()));
  EXPECT_FALSE(pObserved->IsSubscribedToEvent(Wait()));
  EXPECT_FALSE(pOther->IsSubscribedToEvent(Ping()));
  EXPECT_EQ(OzmProxyEventObj_GetObserverCount(pObserved->oSelf), 1);

  Ping(pObserved, 5);
  Ping(pOther, 6);
  EXPECT_EQ(Deliveries(), (std::vector<Delivery_s>{{nID, 5, 1}})) << "the relay twin, one level up";

  OzmObj_DeleteOzmObj(p, 1);
  EXPECT_EQ(Reports(), (std::vector<Report_s>{{1, 1, Ping()}, {1, -1, Ping()}}));
  EXPECT_EQ(TestDelegate_c::LiveCount(), 0);
  EXPECT_EQ(OzmEventRelay_CountSubscriptionsOf(nID), 0);
  EXPECT_FALSE(pObserved->IsSubscribedToEvent(Ping()));
  EXPECT_EQ(OzmProxyEventObj_GetObserverCount(pObserved->oSelf), 0);
  Ping(pObserved, 7);
  EXPECT_EQ(Deliveries().size(), 1u);
}

TEST_F(OzmProxyEventObjTest, TypeWideSubscriptionsSeeEveryObjectOfTheTypeAndReportNothing)
{
  TestNode_c *pA = CreateNode(1);
  TestNode_c *pB = CreateNode(2);
  OzmObj_c *pPlain = OzmObj_Create(nullptr, OZMOBJTYPE_OBJ);
  OzmProxyEventObj_c *p = OzmProxyEventObj_c::CreateByName(nullptr, "TestPing", 0, -1, "TestNode", nullptr,
                                                           new TestDelegate_c, nullptr);
  ASSERT_NE(p, nullptr);
  const int64_t nID = p->oSelf;
  EXPECT_EQ(p->uObservedType, uNode);
  EXPECT_EQ(OzmProxyEventObj_GetTypeWideCount(), 1);
  EXPECT_FALSE(pA->IsSubscribedToEvent(Ping())) << "producers ask about single objects only";

  Ping(pA, 10);
  Ping(pPlain, 11);
  Ping(pB, 12);
  OzmObj_DeleteOzmObj(pB, 1);
  EXPECT_EQ(Deliveries(), (std::vector<Delivery_s>{{nID, 10, 1}, {nID, 12, 1}}));
  EXPECT_TRUE(Reports().empty());
  EXPECT_EQ(OzmObj_GetOzmObjByID(nID), p) << "an observed object's deletion leaves a type-wide one";

  // An unknown type name observes type 0: every object.
  OzmProxyEventObj_c *pAll = OzmProxyEventObj_c::CreateByName(nullptr, "TestPing", 0, -1, "NoSuchType",
                                                              nullptr, new TestDelegate_c, nullptr);
  ASSERT_NE(pAll, nullptr);
  Deliveries().clear();
  Ping(pPlain, 13);
  EXPECT_EQ(Deliveries(), (std::vector<Delivery_s>{{pAll->oSelf, 13, 1}}));

  OzmProxyEventObj_UnregisterType();
  EXPECT_EQ(OzmObj_GetOzmObjByID(nID), nullptr);
  EXPECT_EQ(OzmProxyEventObj_GetTypeWideCount(), 0);
  EXPECT_EQ(TestDelegate_c::LiveCount(), 0);
  EXPECT_EQ(OzmObj_FindRegisteredTypeID("OzmProxyEventObj"), 0);
}

TEST_F(OzmProxyEventObjTest, UnknownEventsMakeNothingAndLeaveNoTrace)
{
  TestNode_c *pObserved = CreateNode(1);
  const int32_t nObjects = OzmObj_GetThreadObjCount();
  const int32_t nActive = OzmEventRelay_GetActiveCount();
  struct Case_s
  {
    const char *szName;
    std::function<OzmProxyEventObj_c *()> fnCreate;
  } const lCases[] = {
      {"empty name",
       [&] {
         return OzmProxyEventObj_c::CreateByName(nullptr, "", 0, pObserved->oSelf, nullptr, nullptr,
                                                 new TestDelegate_c, nullptr);
       }},
      {"null name",
       [&] {
         return OzmProxyEventObj_c::CreateByName(nullptr, nullptr, 0, pObserved->oSelf, nullptr, nullptr,
                                                 new TestDelegate_c, nullptr);
       }},
      {"unknown name",
       [&] {
         return OzmProxyEventObj_c::CreateByName(pObserved, "NoSuchEvent", 0, pObserved->oSelf, "TestNode",
                                                 nullptr, new TestDelegate_c, nullptr);
       }},
      {"event id 0",
       [&] {
         return OzmProxyEventObj_c::Create(nullptr, 0, 0, -1, uNode, nullptr, new TestDelegate_c, nullptr);
       }},
      {"unregistered event id",
       [&] {
         return OzmProxyEventObj_c::Create(nullptr, 500, 0, -1, uNode, nullptr, new TestDelegate_c, nullptr);
       }},
  };
  for (const Case_s &c : lCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(c.fnCreate(), nullptr);
    EXPECT_EQ(OzmObj_GetThreadObjCount(), nObjects);
    EXPECT_EQ(OzmEventRelay_GetActiveCount(), nActive);
    EXPECT_EQ(TestDelegate_c::LiveCount(), 0) << "the delegate is not leaked";
    EXPECT_EQ(OzmProxyEventObj_GetObserverCount(pObserved->oSelf), 0);
    EXPECT_EQ(OzmProxyEventObj_GetTypeWideCount(), 0);
    EXPECT_TRUE(Reports().empty());
  }
}

TEST_F(OzmProxyEventObjTest, FilterPassesOnlyContextsThatNameItsMember)
{
  const OzmObjType_c *pPingType = OzmObjType_GetObjType(TestPingEC_c::GetStaticOzmObjType());
  const OzmSubObjType_c *pValue = pPingType->FindSubObjByName("Value");
  const OzmSubObjType_c *pText = pPingType->FindSubObjByName("Text");
  ASSERT_TRUE(pValue && pText);
  TestNode_c *pObserved = CreateNode(1);
  const int64_t nID = Observe(pObserved, nullptr, 0, pValue)->oSelf;
  Ping(pObserved, 1, pValue);
  Ping(pObserved, 2, pText);
  Ping(pObserved, 3, nullptr);
  EXPECT_EQ(Deliveries(), (std::vector<Delivery_s>{{nID, 1, 1}}));
}

// Producers skip notifications nobody listens to: the interest map must follow the live subscriptions.
TEST_F(OzmProxyEventObjTest, InterestFollowsTheLiveSubscriptionsAndTheAncestors)
{
  TestNode_c *pRoot = CreateNode(1);
  TestNode_c *pChild = CreateNode(2, pRoot);
  TestNode_c *pGrandChild = CreateNode(3, pChild);
  OzmProxyEventObj_c *pFirst = Observe(pRoot);
  OzmProxyEventObj_c *pSecond = Observe(pRoot);
  struct Case_s
  {
    const char *szName;
    const OzmObj_c *pObj;
    bool isSubscribed;
    bool isAncestorSubscribed;
  } const lCases[] = {
      {"the root: subscribed, but no ancestor", pRoot, true, false},
      {"its child", pChild, false, true},
      {"its grandchild", pGrandChild, false, true},
  };
  for (const Case_s &c : lCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(c.pObj->IsSubscribedToEvent(Ping()), c.isSubscribed);
    EXPECT_EQ(c.pObj->IsAncestorSubscribedToEvent(Ping()), c.isAncestorSubscribed);
    EXPECT_FALSE(c.pObj->IsAncestorSubscribedToEvent(Wait()));
  }
  OzmObj_DeleteOzmObj(pFirst, 0);
  EXPECT_TRUE(pRoot->IsSubscribedToEvent(Ping())) << "the second subscription still listens";
  Ping(pRoot, 4);
  EXPECT_EQ(Deliveries(), (std::vector<Delivery_s>{{pSecond->oSelf, 4, 1}}));
  OzmObj_DeleteOzmObj(pSecond, 0);
  EXPECT_FALSE(pRoot->IsSubscribedToEvent(Ping()));
  EXPECT_FALSE(pGrandChild->IsAncestorSubscribedToEvent(Ping()));
}

TEST_F(OzmProxyEventObjTest, ProxyEventObjectsGoWithTheObservedObject)
{
  struct Case_s
  {
    const char *szName;
    std::function<void(OzmObj_c *)> fnEnd; // ends the observed object's life in this place
    bool isObservedLeft;                   // it lives on elsewhere
  } const lCases[] = {
      {"deleted with notification", [](OzmObj_c *p) { OzmObj_DeleteOzmObj(p, 1); }, false},
      {"deleted without notification", [](OzmObj_c *p) { OzmObj_DeleteOzmObj(p, 0); }, false},
      {"posted to another parent",
       [](OzmObj_c *p) {
         TestNode_c *pTarget = CreateNode(9);
         EXPECT_NE(OzmObj_PostObject(p, -1, pTarget->oSelf, nullptr, false), -1);
       },
       true},
      {"parent deleted", [](OzmObj_c *p) { OzmObj_DeleteOzmObj(p->GetParentObj(), 0); }, false},
  };
  // The relay hears of "BeginDelete" only on types that handle it.
  OzmObjType_SetEventHandlerByID(
      uNode, OzmECBeginDelete_c::GetEventType(), +[](OzmObj_c *, OzmEC_c *) {});
  for (const Case_s &c : lCases) {
    SCOPED_TRACE(c.szName);
    TestNode_c *pObserved = CreateNode(1, CreateNode(0));
    const int64_t nObserved = pObserved->oSelf;
    TestNode_c *pOwner = CreateNode(2);
    const int64_t aIDs[] = {Observe(pObserved, pOwner)->oSelf, Observe(pObserved, pOwner, Wait())->oSelf,
                            Observe(pObserved)->oSelf};
    EXPECT_EQ(OzmProxyEventObj_GetObserverCount(nObserved), 3);

    c.fnEnd(pObserved);
    for (int64_t nID : aIDs)
      EXPECT_EQ(OzmObj_GetOzmObjByID(nID), nullptr);
    EXPECT_EQ(pOwner->GetChildCount(), 0);
    EXPECT_EQ(OzmProxyEventObj_GetObserverCount(nObserved), 0);
    EXPECT_EQ(TestDelegate_c::LiveCount(), 0);
    EXPECT_FALSE(OzmProxyEventObj_IsInterested(nObserved, Ping()));
    EXPECT_FALSE(OzmProxyEventObj_IsInterested(nObserved, Wait()));
    if (!c.isObservedLeft) {
      TestNode_c *pSameID = CreateNode(3, nullptr, nObserved);
      ASSERT_EQ(pSameID->oSelf, nObserved);
      EXPECT_FALSE(pSameID->IsSubscribedToEvent(Ping()));
      EXPECT_FALSE(pSameID->IsSubscribedToEvent(Wait()));
      OzmObj_DeleteOzmObj(pSameID, 0);
    }
    OzmObj_DeleteOzmObj(pOwner, 0);
  }
}

// The bookkeeping is freed when the thread's clean-ups run; objects deleted afterwards (as the object
// table's own end deletes them) find nothing to take out and are no internal inconsistency.
TEST_F(OzmProxyEventObjTest, ThreadBookkeepingEndsWithTheThread)
{
  bool isDone = false;
  std::thread([&] {
    OzmObjList_CreateThreadTable(c_nOwnThreadID + 1);
    OzmEventRelay_CreateThreadTable();
    TestNode_c *pObserved = CreateNode(1);
    const int64_t nObserved = pObserved->oSelf;
    Observe(pObserved);
    Observe(pObserved, nullptr, Wait());
    OzmProxyEventObj_c::Create(nullptr, Ping(), 0, -1, uNode, nullptr, new TestDelegate_c, nullptr);
    EXPECT_EQ(OzmProxyEventObj_GetObserverCount(pObserved->oSelf), 2);
    OzmVFSThread_RunCleanups();
    EXPECT_EQ(OzmProxyEventObj_GetObserverCount(pObserved->oSelf), 0);
    EXPECT_EQ(OzmProxyEventObj_GetTypeWideCount(), 0);
    EXPECT_FALSE(pObserved->IsSubscribedToEvent(Ping()));
    // A subscription made afterwards starts new bookkeeping.
    Observe(pObserved);
    EXPECT_EQ(OzmProxyEventObj_GetObserverCount(pObserved->oSelf), 1);
    OzmObjList_DestroyThreadTable();
    EXPECT_EQ(OzmProxyEventObj_GetObserverCount(nObserved), 0);
    OzmEventRelay_DestroyThreadTable();
    OzmVFSThread_RunCleanups(); // as an engine thread's end runs them
    isDone = true;
  }).join();
  EXPECT_TRUE(isDone);
  EXPECT_EQ(TestDelegate_c::LiveCount(), 0);
}

} // namespace
