// Event dispatch: which handlers run in which order for the own-handler, all-levels and reverse forms,
// handler inheritance, propagation stops, relay notification, deleting from inside a handler, sub-object
// events and the tree forms.

#include "OzmObjSpaceTestSupport.h"

#include <gmock/gmock.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <utility>

#include "4_ObjectModel/OzmEventRelay.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

struct RelayCall_s
{
  int64_t nObjID;
  uint16_t uType;
  int32_t nPhase;
  bool operator==(const RelayCall_s &r) const
  {
    return nObjID == r.nObjID && uType == r.uType && nPhase == r.nPhase;
  }
};
std::vector<RelayCall_s> g_vRelay;

// A subscriber of the event relay for one phase of the test event: on every object (observed type 0), it
// writes "<" (before the handlers) or ">" (after them) into the call log; on a type, it records the object
// id the relay was told (the context's original target; -1 without one) with that type.
class TestRecorder_c : public OzmObj_tc<TestRecorder_c>
{
public:
  uint16_t uObservedType = 0;
  int32_t nPhase = 0;
};
void OnRelayed(OzmObj_c *pObj, OzmEC_c *pContext)
{
  const auto *p = static_cast<TestRecorder_c *>(pObj);
  if (!p->uObservedType)
    CallLog().push_back(p->nPhase ? "<" : ">");
  else
    g_vRelay.push_back({pContext ? pContext->gOriginalTarget.nObjID : -1, p->uObservedType, p->nPhase});
}

class OzmEventDispatchTest : public OzmObjSpaceTest
{
protected:
  void SetUp() override
  {
    OzmObjSpaceTest::SetUp();
    uEvent = OzmEventType_RegisterWithBaseContext("TestEvent");
    g_vRelay.clear();
    OzmEventRelay_CreateThreadTable();
  }
  void TearDown() override
  {
    OzmEventRelay_DestroyThreadTable();
    OzmObjSpaceTest::TearDown();
  }
  std::string Run(void (*pTrigger)(OzmObj_c *, uint16_t, OzmEC_c *, int32_t), OzmObj_c *pObj,
                  OzmEC_c *pContext = nullptr, int32_t isNotify = 0)
  {
    CallLog().clear();
    pTrigger(pObj, uEvent, pContext, isNotify);
    std::string s;
    for (const std::string &r : CallLog())
      s += r;
    return s;
  }
  void Handle(uint16_t uType, OzmObjEventHandler_t pHandler)
  {
    OzmObjType_SetEventHandlerByID(uType, uEvent, pHandler);
  }
  // The real relay's subscribers of the test event: recorders of both phases on every object and on the
  // leaf type.
  void Listen()
  {
    const uint16_t uRecorder =
        OzmObj_RegisterClass<TestRecorder_c, OzmObj_c>("TestRecorder", "OzmObj", "", "", "", nullptr);
    OzmObjType_SetEventHandlerByID(uRecorder, OzmEventType_GetRelayEventType(uEvent), &OnRelayed);
    for (uint16_t uObserved : {(uint16_t)0, uLeaf})
      for (int32_t nPhase : {1, 0}) {
        auto *p = static_cast<TestRecorder_c *>(Create(uRecorder));
        p->uObservedType = uObserved;
        p->nPhase = nPhase;
        if (uObserved)
          OzmEventRelay_SubscribeToObjType(uObserved, uEvent, nPhase, p, "test", 0);
        else
          OzmEventRelay_SubscribeToAll(uEvent, nPhase, p, "test", 0);
      }
  }

  uint16_t uEvent = 0;
};

} // namespace

TEST_F(OzmEventDispatchTest, DerivedTypesInheritHandlersUntilTheySetTheirOwn)
{
  OzmObj_c *pBase = Create(uBase), *pMiddle = Create(uMiddle), *pLeaf = Create(uLeaf);
  Handle(uBase, &LogHandler<'B'>);
  EXPECT_EQ(Run(OzmObj_TriggerEvent, pLeaf), "B") << "from the base";
  Handle(uMiddle, &LogHandler<'M'>);
  EXPECT_EQ(Run(OzmObj_TriggerEvent, pLeaf), "M") << "the nearest base's";
  Handle(uBase, &LogHandler<'C'>);
  EXPECT_EQ(Run(OzmObj_TriggerEvent, pBase), "C") << "a replaced handler";
  EXPECT_EQ(Run(OzmObj_TriggerEvent, pLeaf), "M") << "an own handler stays when the base's changes";
  EXPECT_EQ(Run(OzmObj_TriggerEventAllLevels, pLeaf), "CM") << "handler lists follow the change";
  Handle(uMiddle, nullptr);
  EXPECT_EQ(Run(OzmObj_TriggerEvent, pMiddle), "") << "a null handler cuts the base's off";
  EXPECT_EQ(Run(OzmObj_TriggerEvent, pLeaf), "");
  EXPECT_EQ(Run(OzmObj_TriggerEventAllLevels, pLeaf), "C") << "but all levels still reach the base";
  // The same function on three levels runs once.
  Handle(uBase, &LogHandler<'X'>);
  Handle(uMiddle, &LogHandler<'X'>);
  Handle(uLeaf, &LogHandler<'X'>);
  EXPECT_EQ(Run(OzmObj_TriggerEventAllLevels, pLeaf), "X");
  EXPECT_EQ(OzmEvent_GetHandlerList(uLeaf, uEvent)->nCount, 1);
  // Types registered after the handlers inherit them too.
  const uint16_t uLater =
      OzmObj_RegisterClass<TestLeaf_c, TestMiddle_c>("Later", "TestLeaf", "", "", "", nullptr);
  EXPECT_EQ(Run(OzmObj_TriggerEventAllLevels, Create(uLater)), "X");
}

TEST_F(OzmEventDispatchTest, LevelsRunBaseFirstOrMostDerivedFirst)
{
  Handle(uBase, &LogHandler<'B'>);
  Handle(uMiddle, &LogHandler<'M'>);
  Handle(uLeaf, &LogHandler<'L'>);
  OzmObj_c *pLeaf = Create(uLeaf);
  Listen();
  struct Case
  {
    const char *szName;
    void (*pTrigger)(OzmObj_c *, uint16_t, OzmEC_c *, int32_t);
    const char *szExpected;
  };
  const Case lCases[] = {
      {"own handler", OzmObj_TriggerEvent, "L"},
      {"all levels", OzmObj_TriggerEventAllLevels, "BML"},
      {"all levels reverse", OzmObj_TriggerEventAllLevelsReverse, "LMB"},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(Run(c.pTrigger, pLeaf), c.szExpected);
    EXPECT_EQ(Run(c.pTrigger, pLeaf, nullptr, 1), std::string("<") + c.szExpected + ">");
  }
  EXPECT_EQ(Run(OzmObj_TriggerEvent, nullptr), "");
  CallLog().clear();
  OzmObj_TriggerEvent(pLeaf, 0, nullptr, 1);
  EXPECT_TRUE(CallLog().empty()) << "event 0 is nothing";

  // From inside a handler: the next different handler up the chain.
  Handle(uLeaf, [](OzmObj_c *p, OzmEC_c *pContext) {
    CallLog().push_back("L");
    OzmObj_CallBaseEventHandler(p, p->GetOzmObjType(), OzmEventType_FindIDByName("TestEvent", 0), pContext);
  });
  Handle(uMiddle, &LogHandler<'B'>); // the same as the base's: skipped
  EXPECT_EQ(Run(OzmObj_TriggerEvent, pLeaf), "LB");
  Handle(uBase, &LogHandler<'Z'>);
  EXPECT_EQ(Run(OzmObj_TriggerEvent, pLeaf), "LB") << "the middle's differs from the leaf's";
  // Lifecycle events that reach every level anyway go to the base only when relayed.
  CallLog().clear();
  OzmEC_c oContext;
  OzmObj_CallBaseEventHandler(pLeaf, uLeaf, OzmECEndCreate_c::GetEventType(), &oContext);
  OzmObjType_SetEventHandler(uBase, "EndCreate", &LogHandler<'E'>);
  OzmObjType_SetEventHandler(uLeaf, "EndCreate", &LogHandler<'F'>);
  OzmObj_CallBaseEventHandler(pLeaf, uLeaf, OzmECEndCreate_c::GetEventType(), &oContext);
  EXPECT_TRUE(CallLog().empty());
  oContext.nRelayLevel = 1;
  OzmObj_CallBaseEventHandler(pLeaf, uLeaf, OzmECEndCreate_c::GetEventType(), &oContext);
  EXPECT_THAT(CallLog(), ElementsAre("E"));
}

TEST_F(OzmEventDispatchTest, AHandlerThatDeletesItsObjectEndsTheDispatch)
{
  static int64_t s_nDeletedID;
  Handle(uBase, &LogHandler<'B'>);
  Handle(uMiddle, [](OzmObj_c *p, OzmEC_c *) {
    CallLog().push_back("M");
    s_nDeletedID = p->GetOzmObjID();
    OzmObj_DeleteOzmObj(p, 0);
  });
  Handle(uLeaf, &LogHandler<'L'>);
  Listen();
  for (auto pTrigger : {OzmObj_TriggerEventAllLevels, OzmObj_TriggerEventAllLevelsReverse}) {
    OzmObj_c *pParent = Create(uBase);
    OzmObj_c *pLeaf = Create(uLeaf, pParent);
    const int64_t nID = pLeaf->GetOzmObjID();
    g_vRelay.clear();
    OzmEC_c oContext;
    const std::string sLog = Run(pTrigger, pLeaf, &oContext, 1);
    EXPECT_TRUE(sLog == "<BM>" || sLog == "<LM>") << sLog;
    EXPECT_EQ(s_nDeletedID, nID);
    EXPECT_EQ(OzmObj_GetOzmObjByID(nID), nullptr);
    EXPECT_EQ(pParent->GetChildCount(), 0);
    ASSERT_FALSE(g_vRelay.empty());
    EXPECT_EQ(g_vRelay.back(), (RelayCall_s{nID, uLeaf, 0})) << "the relay still hears the end, by id";
    OzmObj_DeleteOzmObj(pParent, 0);
  }
  // The own-handler form on a child; the trees find the remaining children again by id.
  OzmObj_c *pRoot = Create(uBase);
  Create(uMiddle, pRoot);
  Create(uBase, pRoot);
  Create(uMiddle, pRoot);
  EXPECT_EQ(Run(OzmObj_TriggerEventOnDescendants, pRoot), "MBM");
  EXPECT_EQ(pRoot->GetChildCount(), 1);
}

TEST_F(OzmEventDispatchTest, AHandledContextStopsEveryFurtherLevel)
{
  Handle(uBase, &LogHandler<'B'>);
  Handle(uMiddle, [](OzmObj_c *, OzmEC_c *pContext) {
    CallLog().push_back("M");
    pContext->isEventHandled = 1;
  });
  Handle(uLeaf, &LogHandler<'L'>);
  Listen();
  OzmObj_c *pLeaf = Create(uLeaf);
  OzmEC_c oContext;
  EXPECT_EQ(Run(OzmObj_TriggerEventAllLevels, pLeaf, &oContext, 1), "<BM")
      << "the relay is told after the handlers too, but hands a handled context to no subscriber";
  const int64_t nNotified = OzmEventRelay_GetNotificationCount();
  EXPECT_EQ(Run(OzmObj_TriggerEventAllLevels, pLeaf, &oContext, 1), "") << "later triggers do nothing";
  EXPECT_EQ(Run(OzmObj_TriggerEvent, pLeaf, &oContext, 1), "");
  EXPECT_EQ(OzmEventRelay_GetNotificationCount(), nNotified) << "nor tell the relay";
  OzmEC_c oFresh;
  EXPECT_EQ(Run(OzmObj_TriggerEventAllLevelsReverse, pLeaf, &oFresh), "LM");
}

TEST_F(OzmEventDispatchTest, RelayIsToldEvenWithoutHandlersExceptInTheReverseForm)
{
  OzmObj_c *pLeaf = Create(uLeaf);
  Listen();
  const int64_t nID = pLeaf->GetOzmObjID();
  OzmEC_c aContexts[4];
  EXPECT_EQ(Run(OzmObj_TriggerEvent, pLeaf, &aContexts[0], 1), "<>");
  EXPECT_EQ(Run(OzmObj_TriggerEventAllLevels, pLeaf, &aContexts[1], 1), "<>");
  EXPECT_EQ(Run(OzmObj_TriggerEventAllLevelsReverse, pLeaf, &aContexts[2], 1), "");
  EXPECT_EQ(g_vRelay,
            (std::vector<RelayCall_s>{{nID, uLeaf, 1}, {nID, uLeaf, 0}, {nID, uLeaf, 1}, {nID, uLeaf, 0}}));
  g_vRelay.clear();
  CallLog().clear();
  Handle(uBase, &LogHandler<'B'>);
  OzmObj_TriggerTypeEvent(uLeaf, uEvent, &aContexts[3], 1);
  OzmObj_TriggerTypeEventAllLevels(uMiddle, uEvent, nullptr, 0);
  EXPECT_THAT(CallLog(), ElementsAre("<", "B", ">", "B"));
  EXPECT_EQ(g_vRelay, (std::vector<RelayCall_s>{{-1, uLeaf, 1}, {-1, uLeaf, 0}}))
      << "type events: object id -1";
  // Own handlers of children: the relay is told per child, with or without a handler.
  OzmObj_c *pRoot = Create(uBase);
  Create(uLeaf, pRoot);
  Create(uBase, pRoot);
  Handle(uLeaf, nullptr);
  EXPECT_EQ(Run(OzmObj_TriggerOwnHandlerOnChildren, pRoot, nullptr, 1), "<><B>");
}

TEST_F(OzmEventDispatchTest, SubObjectHandlersSeeTheirMember)
{
  static std::vector<std::string> s_vSeen;
  s_vSeen.clear();
  const uint16_t uN32 = Value("N32", 4);
  const uint16_t uPair = Value("Pair", 8);
  Member(uPair, uN32, 0, "nFirst");
  Member(uPair, uN32, 4, "nSecond");
  Member(uBase, uN32, 0, "nAlone");
  Member(uBase, uPair, 4, "cPair");
  const uint16_t uFirst = OzmEventType_RegisterWithBaseContext("First");
  const uint16_t uSecond = OzmEventType_RegisterWithBaseContext("Second");
  auto Record = [](void *, uint16_t, OzmEC_c *pContext) {
    const OzmEventType_c *pEvent = OzmEventType_GetRecord(pContext->eOriginalEventType);
    s_vSeen.push_back(std::string(pEvent ? pEvent->sName.GetNonNullBuffer() : "?") + ":" +
                      static_cast<const OzmSubObjType_c *>(pContext->PropertyDescriptor)->GetName());
  };
  for (uint16_t uValue : {uN32, uPair})
    for (const char *szEvent : {"First", "Second"})
      OzmObjType_SetTypeEventHandlerByEventName(uValue, szEvent, Record);

  OzmObj_c *pObj = Create(uBase);
  OzmEC_c oFirst, oSecond;
  oFirst.eOriginalEventType = uFirst;
  oSecond.eOriginalEventType = uSecond;
  OzmObj_TriggerSubObjEventTree(pObj, uFirst, &oFirst, uSecond, &oSecond);
  EXPECT_THAT(s_vSeen, ElementsAre("First:Alone", "Second:Alone", "First:Pair", "First:First", "Second:First",
                                   "First:Second", "Second:Second", "Second:Pair"))
      << "a compound's members before the compound for the second event";
  EXPECT_EQ(oFirst.PropertyDescriptor, nullptr) << "restored";
  EXPECT_EQ(oFirst.pcSubObjOwner, nullptr);

  s_vSeen.clear();
  EXPECT_TRUE(OzmObj_TriggerSubObjEventByName(pObj, "cPair.nSecond", uFirst, &oFirst, 0));
  EXPECT_FALSE(OzmObj_TriggerSubObjEventByName(pObj, "cPair.nThird", uFirst, &oFirst, 0));
  EXPECT_THAT(s_vSeen, ElementsAre("First:Second"));

  // The fields come back also when the handler throws.
  OzmObjType_SetTypeEventHandlerByEventName(uN32, "First", [](void *, uint16_t, OzmEC_c *pContext) {
    EXPECT_NE(pContext->pcSubObjOwner, nullptr);
    throw std::runtime_error("handler failed");
  });
  const OzmSubObjType_c *pAlone = OzmObjType_GetObjType(uBase)->GetSubObj(0);
  OzmObj_c *pMarker = pObj;
  oFirst.pcSubObjOwner = pMarker;
  EXPECT_THROW(OzmObj_TriggerSubObjEvent(pObj, uN32, pObj, pAlone, uFirst, &oFirst), std::runtime_error);
  EXPECT_EQ(oFirst.pcSubObjOwner, pMarker);
  EXPECT_EQ(oFirst.PropertyDescriptor, nullptr);
}

TEST_F(OzmEventDispatchTest, TreesRunPreOrderForTheFirstEventAndPostOrderForTheSecond)
{
  static std::vector<std::string> s_vSeen;
  s_vSeen.clear();
  const uint16_t uSecond = OzmEventType_RegisterWithBaseContext("SecondEvent");
  static const char *s_szNames[] = {"root", "a", "a1", "b"};
  static std::vector<int64_t> s_vIDs;
  auto Name = [](OzmObj_c *p) {
    for (size_t i = 0; i < s_vIDs.size(); ++i)
      if (s_vIDs[i] == p->GetOzmObjID()) return std::string(s_szNames[i]);
    return std::string("?");
  };
  static std::string (*s_pName)(OzmObj_c *) = nullptr;
  s_pName = Name;
  Handle(uBase, [](OzmObj_c *p, OzmEC_c *) { s_vSeen.push_back("+" + s_pName(p)); });
  OzmObjType_SetEventHandlerByID(uBase, uSecond,
                                 [](OzmObj_c *p, OzmEC_c *) { s_vSeen.push_back("-" + s_pName(p)); });
  OzmObj_c *pRoot = Create(uBase);
  OzmObj_c *pA = Create(uBase, pRoot);
  OzmObj_c *pA1 = Create(uBase, pA);
  OzmObj_c *pB = Create(uBase, pRoot);
  s_vIDs = {pRoot->oSelf, pA->oSelf, pA1->oSelf, pB->oSelf};
  pRoot->TriggerEventRecursive(uEvent, nullptr, uSecond, nullptr, false, 0);
  EXPECT_THAT(s_vSeen, ElementsAre("+root", "+a", "+a1", "-a1", "-a", "+b", "-b", "-root"));
  s_vSeen.clear();
  OzmObj_TriggerEventRecursive(pRoot, 0, nullptr, uSecond, nullptr, false, 0);
  EXPECT_THAT(s_vSeen, ElementsAre("-a1", "-a", "-b", "-root"));
  s_vSeen.clear();
  OzmObj_TriggerEventOnChildren(pRoot, uEvent, nullptr, 0);
  OzmObj_TriggerOwnHandlersOnChildren(pRoot, uEvent, nullptr, uSecond, nullptr, 0);
  EXPECT_THAT(s_vSeen, ElementsAre("+a", "+b", "+a", "-a", "+b", "-b"));
  s_vSeen.clear();
  OzmObj_TriggerEventOnDescendantsAllLevels(pRoot, uEvent, nullptr, 0);
  EXPECT_THAT(s_vSeen, ElementsAre("+a", "+a1", "+b"));
}

namespace {

template <int N> void Level(OzmObj_c *, OzmEC_c *) {}

template <int... N>
void SetLevels(const std::vector<uint16_t> &vTypes, uint16_t uEvent, std::integer_sequence<int, N...>)
{
  (OzmObjType_SetEventHandlerByID(vTypes[N], uEvent, &Level<N>), ...);
}

} // namespace

TEST_F(OzmEventDispatchTest, MoreHandlerLevelsThanAListHoldsAreFatal)
{
  std::vector<uint16_t> vTypes;
  char aName[32];
  for (int i = 0; i <= OZMEVENT_MAX_HANDLER_LEVELS; ++i) {
    snprintf(aName, sizeof(aName), "Deep%d", i);
    vTypes.push_back(Type(aName, i ? OzmObjType_GetObjType(vTypes.back())->GetName() : "OzmObj"));
  }
  SetLevels(vTypes, uEvent, std::make_integer_sequence<int, OZMEVENT_MAX_HANDLER_LEVELS + 1>());
  EXPECT_EQ(OzmEvent_GetHandlerList(vTypes[OZMEVENT_MAX_HANDLER_LEVELS - 1], uEvent)->nCount,
            OZMEVENT_MAX_HANDLER_LEVELS);
  EXPECT_THAT(FatalText([&] { OzmEvent_GetHandlerList(vTypes.back(), uEvent); }),
              HasSubstr("has more than 64 handler levels for event"));
}

TEST_F(OzmEventDispatchTest, ThreadsBuildAndShareHandlerListsConcurrently)
{
  static std::atomic<int> s_nCalls{0};
  s_nCalls = 0;
  Handle(uBase, [](OzmObj_c *, OzmEC_c *) { ++s_nCalls; });
  Handle(uLeaf, [](OzmObj_c *, OzmEC_c *) { ++s_nCalls; });
  OzmObjType_PropagateAllEventHandlers();
  const uint16_t uEventID = uEvent, uLeafID = uLeaf;
  std::vector<std::thread> vThreads;
  for (int t = 0; t < 4; ++t)
    vThreads.emplace_back([=] {
      OzmObjList_CreateThreadTable(100 + t);
      {
        TestLeaf_c oLeaf;
        EXPECT_EQ(oLeaf.GetOzmObjType(), uLeafID);
        for (int i = 0; i < 1000; ++i)
          OzmObj_TriggerEventAllLevels(&oLeaf, uEventID, nullptr, 0);
      }
      OzmObjList_DestroyThreadTable();
    });
  for (std::thread &r : vThreads)
    r.join();
  EXPECT_EQ(s_nCalls, 4 * 1000 * 2);
}

TEST_F(OzmEventDispatchTest, HandlersAreDescribedByTheirSlots)
{
  Handle(uMiddle, &LogHandler<'D'>);
  OzmString_c sText;
  EXPECT_TRUE(OzmObjModel_DescribeEventHandler(&sText, &LogHandler<'D'>));
  EXPECT_STREQ(sText.GetNonNullBuffer(), "TestMiddle.TestEvent : TestLeaf.TestEvent");
  EXPECT_FALSE(OzmObjModel_DescribeEventHandler(&sText, &LogHandler<'Q'>));
  for (auto pSet : {OzmEvent_SetAllowAsyncEventHandlers, OzmEvent_SetAllowPassByReference,
                    OzmEvent_SetAllowFastEventPassing, OzmEvent_SetCompactPostFormat})
    pSet(1);
  EXPECT_EQ(OzmEvent_GetAllowAsyncEventHandlers() + OzmEvent_GetAllowPassByReference() +
                OzmEvent_GetAllowFastEventPassing() + OzmEvent_GetCompactPostFormat(),
            4);
  for (auto pSet : {OzmEvent_SetAllowAsyncEventHandlers, OzmEvent_SetAllowPassByReference,
                    OzmEvent_SetAllowFastEventPassing, OzmEvent_SetCompactPostFormat})
    pSet(0);
  EXPECT_EQ(OzmObj_ResumeCallingThread(), -1);
}
