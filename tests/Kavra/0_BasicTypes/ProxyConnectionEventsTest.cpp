// Client subscriptions through the library's proxy connection interface, in-process: a sink subscribed to
// an object's event sees every change made during the processing steps, with the context's and the
// subscription's ids, until it unsubscribes or the object goes.
#include "0_BasicTypes/ProxyConnectionInterfaceImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "0_BasicTypes/KavraLib.h"
#include "0_BasicTypes/OzmObjectModelInterface.h"
#include "2_SceneObjects/OzmNamedObj.h"
#include "4_ObjectModel/OzmECSubObjChanged.h"
#include "4_ObjectModel/OzmEventRelay.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmProxyEventObj.h"
#include "common/OzmTestSupport.h"

using namespace Ozm::KavraLib;

namespace {

struct Event_s
{
  int64_t nContextID;
  int64_t nSubscriptionID;
};

// A client sink: its first handler list renames the object (a client's work inside a processing step);
// every event it sees is checked against the live context.
class CountingSink_c final : public ProxyEventSink
{
public:
  void OnEvent(int64_t nContextID, int64_t nSubscriptionID) override
  {
    lEvents.push_back({nContextID, nSubscriptionID});
    OzmObj_c *pContext = OzmObj_GetOzmObjByID(nContextID);
    if (!pContext || !OzmObj_IsKindOf(pContext, OzmECSubObjChanged_c::GetStaticOzmObjType())) {
      ++nBadContexts;
      return;
    }
    auto *pChanged = static_cast<OzmECSubObjChanged_c *>(pContext);
    if (pChanged->PropertyDescriptor != pMember || pChanged->gOriginalTarget.nObjID != nTargetID)
      ++nBadContexts;
    if (isHandle) pChanged->isEventHandled = 1;
  }
  void OnLastError(const char *) override {}
  void RunHandlerList1() override
  {
    if (!pTarget) return;
    IObjectModel *pModel = ObjectModelInterfaceImpl::GetThreadInstance();
    ASSERT_EQ(pModel->CheckSubObjWrite(pTarget, pMember), nullptr);
    static_cast<OzmNamedObj_c *>(pTarget)->cName.Assign(("name " + std::to_string(++nRenames)).c_str());
    ASSERT_EQ(pModel->NotifySubObjChanged(pTarget, pMember, false), nullptr);
  }
  bool QueryHandlerList4() override { return false; }
  bool IsBusy() override { return false; }
  void RunHandlerList2() override {}
  void RunHandlerList3(int32_t) override {}

  OzmObj_c *pTarget = nullptr; // renamed in every step while set
  int64_t nTargetID = -1;
  const OzmSubObjType_c *pMember = nullptr;
  bool isHandle = false;
  int32_t nRenames = 0;
  int32_t nBadContexts = 0;
  std::vector<Event_s> lEvents;
};

class ProxyConnectionEventsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_EQ(KavraLib_Init(1), eAPIResultOK);
    ASSERT_TRUE(OzmEventRelay_HasOwnTable()) << "the start-up gives the client's main thread its relay table";
    p = ProxyConnectionInterfaceImpl_c::GetThreadInstance();
    pObj = OzmObj_Create(nullptr, OzmNamedObj_GetTypeID());
    ASSERT_NE(pObj, nullptr);
    pName = static_cast<const OzmSubObjType_c *>(pObj->GetObjTypeDescriptor()->FindProperty("Name"));
    ASSERT_NE(pName, nullptr);
    for (CountingSink_c *pSink : {&oFirst, &oSecond}) {
      pSink->pMember = pName;
      pSink->nTargetID = pObj->oSelf;
      p->AddEventSink(pSink);
    }
    oFirst.pTarget = pObj;
  }
  void TearDown() override
  {
    p->RemoveEventSink(&oFirst);
    p->RemoveEventSink(&oSecond);
    EXPECT_EQ(oFirst.nBadContexts + oSecond.nBadContexts, 0);
    KavraLib_DeInit();
  }
  int64_t Subscribe(const char *szEvent)
  {
    int64_t nID = -2;
    p->SubscribeEvent(szEvent, nullptr, pObj->oSelf, nullptr, &nID, 0);
    return nID;
  }
  uint16_t SubObjChanged() const { return OzmECSubObjChanged_c::GetEventType(); }

  ProxyConnectionInterfaceImpl_c *p = nullptr;
  OzmObj_c *pObj = nullptr;
  const OzmSubObjType_c *pName = nullptr;
  CountingSink_c oFirst, oSecond;
};

TEST_F(ProxyConnectionEventsTest, SubscribedSinksCountTheEventsOfEveryStepUntilTheyUnsubscribe)
{
  p->Process(0);
  EXPECT_TRUE(oFirst.lEvents.empty()) << "nobody listens: no change event is even made";
  EXPECT_FALSE(pObj->IsSubscribedToEvent(SubObjChanged()));

  const int64_t nID = Subscribe("OzmECSubObjChanged");
  ASSERT_GT(nID, 0);
  EXPECT_TRUE(pObj->IsSubscribedToEvent(SubObjChanged()));
  EXPECT_TRUE(OzmObj_GetOzmObjByID(nID)->IsSystemOnly());
  for (int32_t nStep = 1; nStep <= 3; ++nStep) {
    p->Process(0);
    ASSERT_EQ(oFirst.lEvents.size(), (size_t)nStep);
    ASSERT_EQ(oSecond.lEvents.size(), (size_t)nStep);
    EXPECT_EQ(oFirst.lEvents.back().nSubscriptionID, nID);
    EXPECT_EQ(oSecond.lEvents.back().nContextID, oFirst.lEvents.back().nContextID);
    EXPECT_GT(oFirst.lEvents.back().nContextID, 0);
    EXPECT_EQ(OzmObj_GetOzmObjByID(oFirst.lEvents.back().nContextID), nullptr) << "deleted after delivery";
  }
  EXPECT_NE(oFirst.lEvents[0].nContextID, oFirst.lEvents[1].nContextID);

  // A sink that marks the context handled ends the walk.
  oFirst.isHandle = true;
  p->Process(0);
  EXPECT_EQ(oFirst.lEvents.size(), 4u);
  EXPECT_EQ(oSecond.lEvents.size(), 3u);
  oFirst.isHandle = false;

  // Unsubscribing (the client deletes the subscription by id) stops delivery and the change events.
  p->DeleteObject(nID);
  EXPECT_EQ(OzmObj_GetOzmObjByID(nID), nullptr);
  EXPECT_FALSE(pObj->IsSubscribedToEvent(SubObjChanged()));
  p->Process(0);
  p->Process(0);
  EXPECT_EQ(oFirst.lEvents.size(), 4u);
}

TEST_F(ProxyConnectionEventsTest, NamesWithAndWithoutThePrefixSubscribeTheSameEventAndUnknownOnesNothing)
{
  const int64_t nPrefixed = Subscribe("OzmECSubObjChanged");
  const int64_t nPlain = Subscribe("SubObjChanged");
  ASSERT_GT(nPrefixed, 0);
  ASSERT_GT(nPlain, 0);
  EXPECT_EQ(Subscribe("NoSuchEvent"), -1);
  EXPECT_EQ(Subscribe(""), -1);
  p->Process(0);
  ASSERT_EQ(oSecond.lEvents.size(), 2u);
  EXPECT_EQ(oSecond.lEvents[0].nSubscriptionID, nPrefixed);
  EXPECT_EQ(oSecond.lEvents[1].nSubscriptionID, nPlain);
  EXPECT_EQ(oSecond.lEvents[0].nContextID, oSecond.lEvents[1].nContextID) << "one event, two subscriptions";
}

TEST_F(ProxyConnectionEventsTest, SubscriptionsGoWithTheObservedObject)
{
  const int64_t nID = Subscribe("SubObjChanged");
  ASSERT_GT(nID, 0);
  oFirst.pTarget = nullptr;
  const int64_t nObj = pObj->oSelf;
  p->DeleteObject(nObj);
  EXPECT_EQ(OzmObj_GetOzmObjByID(nID), nullptr);
  EXPECT_EQ(OzmProxyEventObj_GetObserverCount(nObj), 0);
  p->Process(0);
  EXPECT_TRUE(oFirst.lEvents.empty());
}

} // namespace
