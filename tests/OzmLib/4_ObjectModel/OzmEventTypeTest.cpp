// Event types with their relay twins, context types registered with an event, and handler slots with
// their inheritance from base types.

#include "OzmObjModelTestSupport.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "2_Misc/OzmMem.h"

using testing::HasSubstr;

namespace {

int g_nCalls = 0;
void HandlerA(OzmObj_c *, OzmEC_c *)
{
  ++g_nCalls;
}
void HandlerB(OzmObj_c *, OzmEC_c *) {}
void ValueHandler(void *, uint16_t, OzmEC_c *) {}

} // namespace

TEST_F(OzmObjModelTest, EventsTakeTheirTwinsAtTheNextId)
{
  const uint16_t uEC = OzmObjType_FindIDByName("OzmEC", 0);
  const uint16_t uNext = (uint16_t)OzmEventType_GetCount();
  const uint16_t uEvent = OzmEventType_Register("Tick", uEC, 0);
  EXPECT_EQ(uEvent, uNext);
  const OzmEventType_c *pEvent = OzmEventType_GetRecord(uEvent);
  const OzmEventType_c *pTwin = OzmEventType_GetRecord(uEvent + 1);
  ASSERT_NE(pTwin, nullptr);
  EXPECT_STREQ(pTwin->sName.GetNonNullBuffer(), "RelayTick");
  EXPECT_EQ(pEvent->uRelayTwinID, uEvent + 1);
  EXPECT_EQ(pEvent->isRelay, 0);
  EXPECT_EQ(pTwin->isRelay, 1);
  EXPECT_EQ(pTwin->uRelayTwinID, 0);
  EXPECT_EQ(pTwin->uContextTypeID, uEC);
  EXPECT_EQ(OzmEventType_GetRelayEventType(uEvent), uEvent + 1);
  EXPECT_EQ(OzmEventType_GetRelayEventType(0), 0);
  EXPECT_EQ(OzmEventType_FindRecordByName("RelayTick", 0), pTwin);
  EXPECT_EQ(OzmEventType_RegisterWithBaseContext("Tock"), uEvent + 2);
  EXPECT_EQ(OzmEventType_GetCount(), uEvent + 4);

  const std::string sText = FatalText([] { OzmEventType_FindIDByName("Nope", 0); });
  EXPECT_THAT(sText, HasSubstr("Error occured at 4_ObjectModel\\OzmEventType:286:"));
  EXPECT_THAT(sText, HasSubstr("OzmEventType 'Nope' not found"));
  EXPECT_EQ(OzmEventType_FindIDByName("Nope", 1), 0);
}

TEST_F(OzmObjModelTest, AnEventCanOwnItsContextType)
{
  const uint16_t uEC = OzmObjType_FindIDByName("OzmEC", 0);
  uint16_t uEvent = OzmEventType_RegisterWithContext("Ping", 96, &HandlerA);
  const uint16_t uType = OzmObjType_FindIDByName("OzmECPing", 0);
  const OzmObjType_c *pType = OzmObjType_GetObjType(uType);
  EXPECT_EQ(pType->GetBaseTypeID(), uEC);
  EXPECT_STREQ(pType->GetDisplayName(), "Ping event context");
  EXPECT_STREQ(pType->GetPluralDisplayName(), "Ping event contexts");
  EXPECT_STREQ(pType->GetDescription(),
               "This is an object which contains the entire context when triggering a 'Ping' event.");
  EXPECT_STREQ(pType->GetCategoryName(), "OzmEC");
  EXPECT_EQ(pType->GetObjectSize(), 96u);
  EXPECT_EQ(OzmEventType_GetRecord(uEvent)->uContextTypeID, uType);
  EXPECT_EQ(OzmEventType_GetRecord(uEvent + 1)->uContextTypeID, uType);
  EXPECT_EQ(OzmEventType_GetRecord(uEvent)->isOwnsContextType, 1);
  EXPECT_EQ(OzmEventType_GetRecord(uEvent + 1)->isOwnsContextType, 0);
  EXPECT_EQ(OzmObjType_GetEventHandler(uType, OzmEventType_FindIDByName("Alloc", 0)), &HandlerA);

  const uint16_t uPlain = OzmEventType_Register("Pong", uType, 0);
  const uint16_t uFirst = uEvent;
  OzmEventType_Unregister(&uEvent);
  EXPECT_EQ(uEvent, 0);
  EXPECT_EQ(OzmEventType_GetRecord(uFirst), nullptr);
  EXPECT_EQ(OzmEventType_GetRecord(uFirst + 1), nullptr) << "the twin goes along";
  EXPECT_EQ(OzmObjType_GetObjType(uType), nullptr) << "and the owned context type";
  EXPECT_EQ(OzmEventType_FindIDByName("Ping", 1), 0);

  const uint16_t uOtherContext = Type("OzmECKeep", "OzmEC");
  uint16_t uKeep = OzmEventType_Register("Keep", uOtherContext, 0);
  OzmEventType_UnregisterByName("Keep");
  EXPECT_EQ(OzmEventType_FindIDByName("RelayKeep", 1), 0);
  EXPECT_NE(OzmObjType_GetObjType(uOtherContext), nullptr) << "a context type the event does not own stays";
  EXPECT_THAT(FatalText([&] { OzmEventType_Unregister(&uKeep); }), HasSubstr("is not registered"));
  EXPECT_EQ(OzmEventType_GetRecord(uPlain)->uContextTypeID, uType) << "records keep their contents";
}

// A type without a handler of its own takes its nearest base type's, also when the base's handler is
// set or replaced after the type was registered; a null handler of its own cuts the base's off.
TEST_F(OzmObjModelTest, HandlersReachDerivedTypesRegisteredEarlierOrLater)
{
  const uint16_t uEvent = OzmEventType_FindIDByName("UpdateInternalData", 0);
  const uint16_t uBase = Type("Base");
  const uint16_t uEarly = Type("Early", "Base");
  OzmObjType_SetEventHandler(uBase, "UpdateInternalData", &HandlerA);
  const uint16_t uLate = Type("Late", "Early");
  const uint16_t uCut = Type("Cut", "Base");
  OzmObjType_SetEventHandlerByID(uCut, uEvent, nullptr);
  const uint16_t uBelowCut = Type("BelowCut", "Cut");
  const uint16_t uOwn = Type("Own", "Base");
  OzmObjType_SetEventHandlerByTypeName("Own", "UpdateInternalData", &HandlerB);

  const uint16_t uDirect = Type("Direct", "Base");
  EXPECT_NE(OzmObjModel_Registry().aHandlerSlots[uDirect][uEvent], 0) << "copied at registration";
  OzmObjType_PropagateAllEventHandlers();
  EXPECT_EQ(OzmObjModel_Registry().aEventPropagated[uEvent], 1);
  struct Case
  {
    uint16_t uType;
    OzmObjEventHandler_t pExpected;
  };
  for (const Case &c : {Case{uBase, &HandlerA}, Case{uEarly, &HandlerA}, Case{uLate, &HandlerA},
                        Case{uCut, nullptr}, Case{uBelowCut, nullptr}, Case{uOwn, &HandlerB}}) {
    SCOPED_TRACE(OzmObjType_GetObjType(c.uType)->GetName());
    EXPECT_EQ(OzmObjType_GetEventHandler(c.uType, uEvent), c.pExpected);
  }

  OzmObjType_SetEventHandlerByTypeNameAndID("Base", uEvent, &HandlerB);
  EXPECT_EQ(OzmObjModel_Registry().aEventPropagated[uEvent], 0) << "the row is stale";
  EXPECT_EQ(OzmObjType_GetEventHandler(uLate, uEvent), &HandlerB);
  EXPECT_EQ(OzmObjType_GetEventHandler(uBelowCut, uEvent), nullptr);
  EXPECT_EQ(OzmObjType_GetEventHandler(uOwn, uEvent), &HandlerB);
  EXPECT_EQ(OzmObjType_GetEventHandler(uLate, 0), nullptr) << "event 0 has no handlers";
  EXPECT_EQ(OzmObjType_GetEventHandler(uLate, OzmEventType_FindIDByName("Run", 0)), nullptr);
  EXPECT_EQ(g_nCalls, 0);
}

// A stale row is brought up to date by whichever thread dispatches first: threads that ask at once all see
// the inherited handler.
TEST_F(OzmObjModelTest, StaleHandlerRowsAreBroughtUpToDateOnceWhenThreadsAskAtOnce)
{
  const uint16_t uEvent = OzmEventType_FindIDByName("UpdateInternalData", 0);
  const uint16_t uBase = Type("Base");
  std::vector<uint16_t> vDerived;
  for (int i = 0; i < 8; ++i)
    vDerived.push_back(Type(("Derived" + std::to_string(i)).c_str(), "Base"));
  for (OzmObjEventHandler_t pHandler : {&HandlerA, &HandlerB}) {
    OzmObjType_SetEventHandlerByID(uBase, uEvent, pHandler);
    ASSERT_EQ(OzmObjModel_Registry().aEventPropagated[uEvent], 0);
    std::atomic<int32_t> nWrong{0};
    std::vector<std::thread> vThreads;
    for (int t = 0; t < 4; ++t)
      vThreads.emplace_back([&] {
        for (uint16_t uType : vDerived)
          if (OzmObjType_GetEventHandler(uType, uEvent) != pHandler) nWrong.fetch_add(1);
      });
    for (std::thread &rThread : vThreads)
      rThread.join();
    EXPECT_EQ(nWrong.load(), 0);
    EXPECT_EQ(OzmObjModel_Registry().aEventPropagated[uEvent], 1);
  }
  EXPECT_EQ(g_nCalls, 0);
}

TEST_F(OzmObjModelTest, HandlerIndexesTellBlockingFromNonBlocking)
{
  const uint16_t uType = Type("Worker");
  const uint16_t uValue = Value("N32");
  const uint16_t uRun = OzmEventType_FindIDByName("Run", 0);
  const uint16_t uCopy = OzmEventType_FindIDByName("CopySubObject", 0);
  OzmObjType_SetEventHandlerByID(uType, uRun, &HandlerA, 1);
  OzmObjType_SetTypeEventHandler("N32", "CopySubObject", &ValueHandler);
  const uint16_t uNonBlocking = OzmObjType_GetHandlerIndex(uType, uRun);
  EXPECT_GE(uNonBlocking, OZMCALLBACK_FIRST_NONBLOCKING);
  EXPECT_TRUE(OzmObjType_IsAsyncEventHandler(uType, uRun));
  const uint16_t uBlocking = OzmObjType_GetHandlerIndex(uValue, uCopy);
  EXPECT_GE(uBlocking, 1);
  EXPECT_LT(uBlocking, OZMCALLBACK_FIRST_NONBLOCKING);
  EXPECT_EQ(OzmObjModel_RegisterCallback(&ValueHandler, 0), uBlocking) << "the same function, the same index";
  EXPECT_EQ(OzmObjModel_RegisterCallback(static_cast<OzmObjEventHandler_t>(nullptr), 0), 0);
  // Each form is answered only to the getter of its form.
  EXPECT_EQ(OzmObjType_GetTypeEventHandler(uValue, uCopy), &ValueHandler);
  EXPECT_EQ(OzmObjType_GetEventHandler(uValue, uCopy), nullptr);
  EXPECT_EQ(OzmObjType_GetEventHandler(uType, uRun), &HandlerA);
  EXPECT_EQ(OzmObjType_GetTypeEventHandler(uType, uRun), nullptr);
  EXPECT_THAT(FatalText([&] { OzmObjType_SetEventHandlerByID(uType, 600, &HandlerA); }),
              HasSubstr("not registered"));
  EXPECT_THAT(FatalText([&] { OzmObjType_SetEventHandler(uType, "NoEvent", &HandlerA); }),
              HasSubstr("OzmEventType 'NoEvent' not found"));
}

// Only a change of a slot empties the event's dispatch cache; value-type handlers leave it alone.
TEST_F(OzmObjModelTest, DispatchCacheIsFlushedOnlyByChanges)
{
  const uint16_t uType = Type("Cached");
  const uint16_t uEvent = OzmEventType_RegisterWithBaseContext("Cache");
  auto Cache = [&] {
    auto *pList = (OzmEventHandlerList_s *)OzmMem_MallocFn(sizeof(OzmEventHandlerList_s));
    pList->nCount = 0;
    OzmEventType_SetCachedHandlerList(uEvent, uType, pList);
    return pList;
  };
  OzmObjType_SetEventHandlerByID(uType, uEvent, &HandlerA);
  OzmEventHandlerList_s *pList = Cache();
  OzmObjType_SetEventHandlerByID(uType, uEvent, &HandlerA);
  EXPECT_EQ(OzmEventType_GetCachedHandlerList(uEvent, uType), pList) << "same handler: nothing changed";

  const int32_t nGeneration = OzmObjModel_GetGeneration();
  OzmObjType_SetTypeEventHandlerByID(uType, uEvent, &ValueHandler);
  EXPECT_EQ(OzmEventType_GetCachedHandlerList(uEvent, uType), pList);
  EXPECT_EQ(OzmObjModel_GetGeneration(), nGeneration + 1);

  OzmObjType_SetEventHandlerByID(uType, uEvent, &HandlerB);
  EXPECT_EQ(OzmEventType_GetCachedHandlerList(uEvent, uType), nullptr);
  Cache();
  uint16_t uGone = uEvent;
  OzmEventType_Unregister(&uGone);
  EXPECT_EQ(OzmEventType_GetCachedHandlerList(uEvent, uType), nullptr) << "unregistering flushes too";
}
