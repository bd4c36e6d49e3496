// The subscription contexts: "Subscribe", "UnSubscribe" and "ProxySubscriptionChange", their types,
// members and events, their removal, and delivery of a filled context to a handler.

#include "OzmObjSpaceTestSupport.h"

#include <gmock/gmock.h>

#include <cstddef>

#include "4_ObjectModel/OzmECProxySubscriptionChange.h"
#include "4_ObjectModel/OzmECSubscribe.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

using testing::ElementsAre;

namespace {

std::vector<std::string> MemberNames(const char *szType, int32_t nCount)
{
  std::vector<std::string> v;
  const OzmObjType_c *pType = OzmObjType_GetObjTypeByName(szType);
  for (int32_t i = 0; i < nCount && i < pType->GetSubObjCount(); ++i)
    v.push_back(pType->GetSubObj(i)->GetName());
  return v;
}

// What the recording handlers saw: the event, and the fields of the context.
struct Seen_s
{
  uint16_t uEvent = 0;
  int64_t nTarget = -1;
  int32_t nChange = 0;
  uint16_t uSubscribedEvent = 0;
  int32_t isBefore = -1;
  OzmFullObjID_g gSubscriber;
};
std::vector<Seen_s> g_vSeen;

void OnChange(OzmObj_c *, OzmEC_c *pContext)
{
  auto *p = dynamic_cast<OzmECProxySubscriptionChange_c *>(pContext);
  ASSERT_NE(p, nullptr);
  Seen_s s;
  s.uEvent = p->eOriginalEventType;
  s.nTarget = p->gCurrentTarget.nObjID;
  s.nChange = p->nChange;
  s.uSubscribedEvent = p->eEventType;
  g_vSeen.push_back(s);
}

void OnSubscribe(OzmObj_c *, OzmEC_c *pContext)
{
  auto *p = dynamic_cast<OzmECSubscribe_c *>(pContext);
  ASSERT_NE(p, nullptr);
  Seen_s s;
  s.uEvent = p->eOriginalEventType;
  s.uSubscribedEvent = p->eEventTypeSubscribe;
  s.isBefore = p->isBefore;
  s.gSubscriber = p->cSubscriber;
  g_vSeen.push_back(s);
}

void OnUnSubscribe(OzmObj_c *, OzmEC_c *pContext)
{
  auto *p = dynamic_cast<OzmECUnSubscribe_c *>(pContext);
  ASSERT_NE(p, nullptr);
  Seen_s s;
  s.uEvent = p->eOriginalEventType;
  s.uSubscribedEvent = p->eEventTypeUnSubscribe;
  s.isBefore = p->isBefore;
  s.gSubscriber = p->cUnSubscriber;
  g_vSeen.push_back(s);
}

} // namespace

class OzmECProxySubscriptionTest : public OzmObjSpaceTest
{
protected:
  void SetUp() override
  {
    OzmObjSpaceTest::SetUp();
    g_vSeen.clear();
  }
};

TEST_F(OzmECProxySubscriptionTest, SubscribeContextsRegisterTypesMembersAndEvents)
{
  EXPECT_EQ(OzmECSubscribe_c::GetEventType(), 0) << "unregistered at start-up";
  EXPECT_EQ(OzmECUnSubscribe_c::GetEventType(), 0);
  EXPECT_EQ(OzmObjType_FindIDByName("OzmECSubscribe", 1), 0);
  RegisterValueStandIns();
  OzmECSubscribe_RegisterClasses();

  struct Case
  {
    const char *szEvent, *szType;
    uint16_t uType, uEvent;
    uint32_t uSize;
    std::vector<std::string> vMembers;
    std::vector<int32_t> vOffsets;
  };
  const Case lCases[] = {
      {"Subscribe",
       "OzmECSubscribe",
       OzmECSubscribe_c::GetStaticOzmObjType(),
       OzmECSubscribe_c::GetEventType(),
       sizeof(OzmECSubscribe_c),
       {"EventTypeSubscribe", "Before", "Subscriber"},
       {(int32_t)offsetof(OzmECSubscribe_c, eEventTypeSubscribe),
        (int32_t)offsetof(OzmECSubscribe_c, isBefore), (int32_t)offsetof(OzmECSubscribe_c, cSubscriber)}},
      {"UnSubscribe",
       "OzmECUnSubscribe",
       OzmECUnSubscribe_c::GetStaticOzmObjType(),
       OzmECUnSubscribe_c::GetEventType(),
       sizeof(OzmECUnSubscribe_c),
       {"EventTypeUnSubscribe", "Before", "UnSubscriber"},
       {(int32_t)offsetof(OzmECUnSubscribe_c, eEventTypeUnSubscribe),
        (int32_t)offsetof(OzmECUnSubscribe_c, isBefore),
        (int32_t)offsetof(OzmECUnSubscribe_c, cUnSubscriber)}},
  };
  const char *aValueTypes[] = {"OzmEventType", "BOOL", "OzmFullObjID"};
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szEvent);
    ASSERT_NE(c.uType, 0);
    EXPECT_EQ(OzmObjType_FindIDByName(c.szType, 0), c.uType);
    const OzmObjType_c *pType = OzmObjType_GetObjType(c.uType);
    EXPECT_STREQ(pType->GetBaseType()->GetName(), "OzmEC");
    EXPECT_STREQ(pType->GetCategoryName(), "ProxyLib");
    EXPECT_EQ(pType->GetObjectSize(), c.uSize);
    EXPECT_EQ(MemberNames(c.szType, 3), c.vMembers);
    for (int32_t i = 0; i < 3; ++i) {
      const OzmSubObjType_c *pMember = pType->GetSubObj(i);
      EXPECT_EQ(pMember->GetOffset(), (int64_t)c.vOffsets[i]) << i;
      EXPECT_STREQ(OzmObjType_GetObjType(pMember->GetTypeID())->GetName(), aValueTypes[i]) << i;
    }
    EXPECT_EQ(OzmEventType_FindIDByName(c.szEvent, 0), c.uEvent);
    const OzmEventType_c *pEvent = OzmEventType_GetRecord(c.uEvent);
    ASSERT_NE(pEvent, nullptr);
    EXPECT_EQ(pEvent->uContextTypeID, c.uType);
    EXPECT_EQ(pEvent->isRelay, 0);
  }

  const uint16_t uSubscribeType = lCases[0].uType;
  OzmECSubscribe_UnregisterClasses();
  EXPECT_EQ(OzmECSubscribe_c::GetEventType(), 0);
  EXPECT_EQ(OzmECUnSubscribe_c::GetStaticOzmObjType(), 0);
  EXPECT_EQ(OzmObjType_GetObjType(uSubscribeType), nullptr);
  EXPECT_EQ(OzmEventType_FindIDByName("RelayUnSubscribe", 1), 0);
}

TEST_F(OzmECProxySubscriptionTest, SubscribeContextsReachTheTargetsHandler)
{
  RegisterValueStandIns();
  OzmECSubscribe_RegisterClasses();
  OzmObjType_SetEventHandlerByID(uBase, OzmECSubscribe_c::GetEventType(), &OnSubscribe);
  OzmObjType_SetEventHandlerByID(uBase, OzmECUnSubscribe_c::GetEventType(), &OnUnSubscribe);
  OzmObj_c *pTarget = Create(uLeaf);
  const uint16_t uRun = Event("Run");

  OzmECSubscribe_c oSubscribe;
  EXPECT_EQ(oSubscribe.GetOzmObjType(), OzmECSubscribe_c::GetStaticOzmObjType());
  EXPECT_EQ(oSubscribe.eOriginalEventType, OzmECSubscribe_c::GetEventType());
  oSubscribe.eEventTypeSubscribe = uRun;
  oSubscribe.isBefore = 1;
  oSubscribe.cSubscriber.Set(7, 99);
  OzmEC_c::TriggerOnTarget(&oSubscribe, pTarget, 0);
  OzmECUnSubscribe_c oUnSubscribe;
  oUnSubscribe.eEventTypeUnSubscribe = uRun;
  oUnSubscribe.cUnSubscriber.Set(7, 99);
  OzmEC_c::TriggerOnTarget(&oUnSubscribe, pTarget, 0);

  ASSERT_EQ(g_vSeen.size(), 2u);
  EXPECT_EQ(g_vSeen[0].uEvent, OzmECSubscribe_c::GetEventType());
  EXPECT_EQ(g_vSeen[0].uSubscribedEvent, uRun);
  EXPECT_EQ(g_vSeen[0].isBefore, 1);
  EXPECT_EQ(g_vSeen[0].gSubscriber, OzmFullObjID_g(7, 99));
  EXPECT_EQ(g_vSeen[1].uEvent, OzmECUnSubscribe_c::GetEventType());
  EXPECT_EQ(g_vSeen[1].isBefore, 0);
  EXPECT_EQ(g_vSeen[1].gSubscriber, OzmFullObjID_g(7, 99));
  OzmObj_DeleteOzmObj(pTarget, 0);
  OzmECSubscribe_UnregisterClasses();
}

TEST_F(OzmECProxySubscriptionTest, ChangeContextRegistersItsTypeAndEventAndGoesAway)
{
  EXPECT_EQ(OzmECProxySubscriptionChange_c::GetEventType(), 0);
  OzmECProxySubscriptionChange_RegisterType();
  const uint16_t uType = OzmECProxySubscriptionChange_c::GetStaticOzmObjType();
  const uint16_t uEvent = OzmECProxySubscriptionChange_c::GetEventType();
  ASSERT_NE(uType, 0);
  ASSERT_NE(uEvent, 0);
  EXPECT_EQ(OzmObjType_FindIDByName("OzmECProxySubscriptionChange", 0), uType);
  const OzmObjType_c *pType = OzmObjType_GetObjType(uType);
  EXPECT_STREQ(pType->GetBaseType()->GetName(), "OzmEC");
  EXPECT_STREQ(pType->GetCategoryName(), "SystemOnly");
  EXPECT_STREQ(pType->GetDisplayName(), "OzmECProxySubscriptionChange");
  EXPECT_STREQ(pType->GetDescription(),
               "This event context is used to report changes in proxylib subscriptions");
  EXPECT_EQ(pType->GetObjectSize(), (uint32_t)sizeof(OzmECProxySubscriptionChange_c));
  EXPECT_EQ(pType->GetChangeParent(), OzmObjType_GetObjTypeByName("OzmEC")->GetChangeParent());
  EXPECT_EQ(OzmEventType_FindIDByName("ProxySubscriptionChange", 0), uEvent);
  EXPECT_EQ(OzmEventType_GetRecord(uEvent)->uContextTypeID, uType);
  EXPECT_EQ(OzmEventType_GetRecord(uEvent)->isRelay, 0);
  EXPECT_NE(OzmEventType_FindIDByName("RelayProxySubscriptionChange", 1), 0);

  // Default-constructed: the class's type and event.
  const OzmECProxySubscriptionChange_c oChange;
  EXPECT_EQ(oChange.GetOzmObjType(), uType);
  EXPECT_EQ(oChange.eOriginalEventType, uEvent);
  EXPECT_EQ(oChange.nChange, 0);
  EXPECT_EQ(oChange.eEventType, 0);

  // The factory makes one through the type's "Alloc" handler.
  OzmObj_c *pMade = Create(uType);
  EXPECT_NE(dynamic_cast<OzmECProxySubscriptionChange_c *>(pMade), nullptr);
  pMade->Release();

  OzmECProxySubscriptionChange_UnregisterType();
  EXPECT_EQ(OzmECProxySubscriptionChange_c::GetStaticOzmObjType(), 0);
  EXPECT_EQ(OzmECProxySubscriptionChange_c::GetEventType(), 0);
  EXPECT_EQ(OzmObjType_GetObjType(uType), nullptr);
  EXPECT_EQ(OzmEventType_FindIDByName("ProxySubscriptionChange", 1), 0);
  EXPECT_EQ(OzmEventType_FindIDByName("RelayProxySubscriptionChange", 1), 0);
}

TEST_F(OzmECProxySubscriptionTest, RegisterTypeIgnoresTheSizeAndKeepsOzmECAsItIs)
{
  const uint16_t uEC = OzmObjType_FindIDByName("OzmEC", 0);
  const int32_t nCount = OzmObjType_GetCount();
  OzmObjType_c *pEC =
      OzmECProxySubscriptionChange_c::RegisterType("OzmEC", "OzmEC", 1, "x", "x", "", nullptr, nullptr);
  EXPECT_EQ(pEC, OzmObjType_GetObjType(uEC));
  EXPECT_EQ(OzmECProxySubscriptionChange_c::GetStaticOzmObjType(), uEC);
  EXPECT_EQ(OzmObjType_GetCount(), nCount) << "nothing registered";

  OzmObjType_c *pType = OzmECProxySubscriptionChange_c::RegisterType("OzmECChangeTest", "OzmEC", 3, "d", "p",
                                                                     "", "SystemOnly", nullptr);
  ASSERT_NE(pType, nullptr);
  EXPECT_EQ(pType->GetObjectSize(), (uint32_t)sizeof(OzmECProxySubscriptionChange_c));
  EXPECT_EQ(OzmECProxySubscriptionChange_c::GetStaticOzmObjType(),
            OzmObjType_FindIDByName("OzmECChangeTest", 0));

  // A missing base is fatal.
  EXPECT_THAT(FatalText([] {
                OzmECProxySubscriptionChange_c::RegisterType("OzmECChangeTest2", "NoSuchBase", 0, "d", "p",
                                                             "", nullptr, nullptr);
              }),
              testing::HasSubstr("NoSuchBase"));
}

TEST_F(OzmECProxySubscriptionTest, FilledChangeContextReachesTheHandler)
{
  OzmECProxySubscriptionChange_RegisterType();
  const uint16_t uEvent = OzmECProxySubscriptionChange_c::GetEventType();
  OzmObjType_SetEventHandlerByID(uMiddle, uEvent, &OnChange);
  OzmObj_c *pTarget = Create(uLeaf);
  const uint16_t uRun = Event("Run");

  for (const int32_t nChange : {1, -1}) {
    OzmECProxySubscriptionChange_c oChange;
    oChange.nChange = nChange;
    oChange.eEventType = uRun;
    OzmEC_c::TriggerOnTarget(&oChange, pTarget, 0);
  }
  ASSERT_EQ(g_vSeen.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(g_vSeen[i].uEvent, uEvent);
    EXPECT_EQ(g_vSeen[i].nTarget, pTarget->GetOzmObjID());
    EXPECT_EQ(g_vSeen[i].uSubscribedEvent, uRun);
  }
  EXPECT_EQ(g_vSeen[0].nChange, 1);
  EXPECT_EQ(g_vSeen[1].nChange, -1);
  OzmObj_DeleteOzmObj(pTarget, 0);
  OzmECProxySubscriptionChange_UnregisterType();
}
