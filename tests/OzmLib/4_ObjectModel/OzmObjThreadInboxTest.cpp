// The thread inbox on the test's own thread: flush order and passes, waiting events held back by the budget
// and by a saturated worker pool, the shut-down request, posting to the own thread (the context itself, a
// clone, a kept context), event text parsed into the inbox, and the registered type.

#include "4_ObjectModel/OzmObjThreadInbox.h"

#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "OzmCrossThreadTestSupport.h"

using namespace OzmCrossThreadTest;

namespace {

class OzmObjThreadInboxTest : public OzmCrossThreadFixture
{
protected:
  // A factory-made context of the type, targeted at the node and queued.
  template <typename EC> EC *Queue(TestNode_c *pTarget, int32_t nValue)
  {
    auto *p = static_cast<EC *>(OzmObj_Create(nullptr, EC::GetStaticOzmObjType()));
    p->nValue = nValue;
    EXPECT_EQ(OzmEvent_PostTo(-1, pTarget->oSelf, EC::GetEventType(), p, 1, nullptr), 1);
    return p;
  }
};

TEST_F(OzmObjThreadInboxTest, FlushTriggersInOrderInPassesAndNeverNests)
{
  TestNode_c *pNode = CreateNode(1);
  for (int32_t i = 1; i <= 3; ++i)
    Queue<TestPingEC_c>(pNode, i);
  // The second event queues one more and flushes again: the new one runs in the next pass, the flush once.
  PingHook() = [&](OzmObj_c *, OzmEC_c *p) {
    if (static_cast<TestPingEC_c *>(p)->nValue != 2) return;
    EXPECT_EQ(OzmObjThreadInbox_GetFlushDepth(), 1);
    Queue<TestPingEC_c>(pNode, 4);
    OzmObjThreadInbox_Flush(0);
  };
  OzmString_c cText;
  pInbox->GetDisplayText(&cText);
  EXPECT_STREQ(cText.GetNonNullBuffer(), "Thread inbox (3 pending events)");
  OzmObjThreadInbox_Flush(0);
  std::vector<int32_t> vValues;
  for (const Seen_s &r : Journal().Take())
    vValues.push_back(r.nValue);
  EXPECT_EQ(vValues, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(pInbox->nEventsTriggered, 4);
  EXPECT_EQ(pInbox->GetChildCount(), 0);
  EXPECT_EQ(OzmObjThreadInbox_GetFlushDepth(), 0);
  pInbox->GetDisplayText(&cText);
  EXPECT_STREQ(cText.GetNonNullBuffer(), "Thread inbox (Empty)");
}

TEST_F(OzmObjThreadInboxTest, WaitingEventsBeyondTheBudgetStayQueuedAndMarkTheSceneChanged)
{
  OzmObj_SetMainThreadID(c_nOwnThreadID);
  TestNode_c *pNode = CreateNode(1);
  struct Case_s
  {
    int32_t nBudget;
    int32_t nTriggered;
    bool isSceneMarked;
  } const lCases[] = {{2, 2, true}, {5, 5, false}, {0, 0, true}};
  for (const Case_s &c : lCases) {
    SCOPED_TRACE(c.nBudget);
    OzmObjThreadInbox_DiscardEvents();
    for (int32_t i = 0; i < 5; ++i)
      Queue<TestWaitEC_c>(pNode, i);
    Queue<TestPingEC_c>(pNode, 9); // cannot wait: always triggered
    OzmObjThreadInbox_SetFlushBudget(c.nBudget);
    OzmObjModel_StampSceneUnchanged();
    Journal().Take();
    OzmObjThreadInbox_Flush(0);
    int32_t nWaits = 0, nPings = 0;
    for (const Seen_s &r : Journal().Take())
      (r.sWhat == "wait:1" ? nWaits : nPings) += 1;
    EXPECT_EQ(nWaits, c.nTriggered);
    EXPECT_EQ(nPings, 1);
    EXPECT_EQ(pInbox->GetChildCount(), 5 - c.nTriggered);
    EXPECT_EQ(OzmObjModel_GetSceneUnchangedStamp() == -1, c.isSceneMarked);
  }
}

TEST_F(OzmObjThreadInboxTest, WaitingEventsStayQueuedWhileEveryWorkerIsBusy)
{
  OzmVFSEventThreadManager_c::SetWorkerCount(1);
  OzmVFSEventThreadManager_c::Enable();
  OzmVFSEventThreadManager_c &rPool = OzmVFSEventThreadManager_c::Get();
  ASSERT_EQ(rPool.GetAllocatedCount(), 1);
  // A handler that releases its caller and then keeps the only worker busy until the test lets it go.
  static std::atomic<bool> s_isGo{false};
  OzmEvent_SetAllowAsyncEventHandlers(1);
  const uint16_t uBusy = OzmObjType_Register("TestBusy", "OzmObj", 64, "", "", "", nullptr, nullptr);
  OzmObjType_SetEventHandlerByID(
      uBusy, TestPingEC_c::GetEventType(),
      [](OzmObj_c *, OzmEC_c *) {
        OzmVFSEventThread_c::ResumeCallingThreadIfWorker();
        WaitUntil([] { return s_isGo.load(); });
      },
      1);
  OzmObj_c *pBusy = OzmObj_Create(nullptr, uBusy);
  TestPingEC_c oPing;
  OzmEC_c::TriggerOnTarget(&oPing, pBusy, 0);
  ASSERT_TRUE(rPool.AllWorkersBusy());

  TestNode_c *pNode = CreateNode(1);
  Queue<TestWaitEC_c>(pNode, 1);
  Queue<TestPingEC_c>(pNode, 2);
  OzmObjThreadInbox_Flush(0);
  EXPECT_EQ(Journal().Whats(), std::vector<std::string>{"ping:1"});
  EXPECT_EQ(pInbox->GetChildCount(), 1);
  s_isGo = true;
  ASSERT_TRUE(WaitUntil([&] { return !rPool.AllWorkersBusy(); }));
  OzmObjThreadInbox_Flush(0);
  EXPECT_EQ(pInbox->GetChildCount(), 0);
  EXPECT_EQ(Journal().Count(), 2u);
}

TEST_F(OzmObjThreadInboxTest, HandlerThatSetsRequestShutdownRaisesTheProcessWideRequest)
{
  TestNode_c *pNode = CreateNode(1);
  PingHook() = [&](OzmObj_c *, OzmEC_c *) { OzmObjThreadInbox_Get()->isRequestShutdown = 1; };
  Queue<TestPingEC_c>(pNode, 1);
  EXPECT_FALSE(OzmVFS_IsShutdownRequested());
  OzmObjThreadInbox_Flush(0);
  EXPECT_TRUE(OzmVFS_IsShutdownRequested());
  EXPECT_EQ(pInbox->isRequestShutdown, 0);
}

TEST_F(OzmObjThreadInboxTest, PostingToTheOwnThreadQueuesTheContextOrAClone)
{
  TestNode_c *pNode = CreateNode(1);
  // Factory-made: the context itself goes under the inbox and is deleted after delivery.
  TestPingEC_c *pMade = CreatePing(1);
  const int64_t nMadeID = pMade->oSelf;
  EXPECT_EQ(OzmEvent_PostTo(-1, pNode->oSelf, TestPingEC_c::GetEventType(), pMade, 1, nullptr), 1);
  EXPECT_EQ(pMade->GetParentObj(), pInbox);
  // Built on the stack: a clone goes, with the stack context's child moved under it.
  TestPingEC_c oStack;
  oStack.nValue = 2;
  TestNode_c *pChild = CreateNode(7, &oStack);
  EXPECT_EQ(OzmEvent_PostTo(-1, pNode->oSelf, TestPingEC_c::GetEventType(), &oStack, 1, nullptr), 1);
  EXPECT_EQ(oStack.GetParentObj(), nullptr);
  EXPECT_EQ(oStack.GetChildCount(), 0);
  ASSERT_EQ(pInbox->GetChildCount(), 2);
  EXPECT_EQ(pChild->GetParentObj(), pInbox->GetChildObj(1));
  // Kept: delivered once, then back with its keeper.
  TestPingEC_c *pKept = CreatePing(3);
  pKept->nKeepCount = 1;
  EXPECT_EQ(OzmEvent_PostTo(-1, pNode->oSelf, TestPingEC_c::GetEventType(), pKept, 1, nullptr), 1);

  OzmObjThreadInbox_Flush(0);
  OzmObjThreadInbox_Flush(0);
  std::vector<int32_t> vValues;
  for (const Seen_s &r : Journal().Take())
    vValues.push_back(r.nValue);
  EXPECT_EQ(vValues, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(OzmObj_GetOzmObjByID(nMadeID), nullptr);
  EXPECT_EQ(oStack.nValue, 2);
  ASSERT_EQ(OzmObj_GetOzmObjByID(pKept->oSelf), pKept);
  EXPECT_EQ(pKept->GetParentObj(), nullptr);
  EXPECT_EQ(pKept->nKeepCount, 0);
  EXPECT_EQ(pInbox->GetChildCount(), 0);
  OzmObj_DeleteOzmObj(pKept, 0);

  // Sending to an object of the own thread triggers at once; a missing one only disposes of the context.
  TestPingEC_c *pSent = CreatePing(4);
  const int64_t nSentID = pSent->oSelf;
  EXPECT_EQ(OzmEvent_Send(-1, pNode->oSelf, TestPingEC_c::GetEventType(), pSent), 1);
  EXPECT_EQ(OzmEvent_Send(-1, OzmObj_GetUniqueOzmObjID(1), TestPingEC_c::GetEventType(), CreatePing(5)), 1);
  EXPECT_EQ(Journal().Whats(), std::vector<std::string>{"ping:1"});
  EXPECT_EQ(OzmObj_GetOzmObjByID(nSentID), nullptr);
  EXPECT_EQ(pInbox->GetChildCount(), 0);
}

TEST_F(OzmObjThreadInboxTest, EventTextIsParsedIntoTheInboxAndOnlyEventsAreQueued)
{
  TestNode_c *pNode = CreateNode(1);
  TestPingEC_c oPing;
  oPing.nValue = 42;
  oPing.cText = "hello";
  oPing.gCurrentTarget.Set(-1, pNode->oSelf);
  struct Case_s
  {
    const char *szName;
    int32_t isCompact;
  } const lCases[] = {{"plain text", 0}, {"with header lines", 1}};
  for (const Case_s &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmEvent_SetCompactPostFormat(c.isCompact);
    OzmECWriteASCII_c oWriter(1, 0, 0, 1, 0);
    OzmEvent_WritePostText(&oPing, &oWriter, -1);
    const std::string sText(oWriter.pcOutput->GetNonNullBuffer(), (size_t)oWriter.pcOutput->GetSize());
    EXPECT_EQ(sText.rfind("NONCOMPATIBLE\nBINARY\n", 0) == 0, c.isCompact != 0);
    EXPECT_EQ(oWriter.isCompact, c.isCompact);
    EXPECT_EQ(oWriter.isBinary, c.isCompact);
    pInbox->QueueText(sText.c_str(), (uint32_t)sText.size() + 1);
    ASSERT_EQ(pInbox->loNewlyCreated.GetCount(), 1);
    ASSERT_EQ(pInbox->GetChildCount(), 1);
    auto *pQueued = dynamic_cast<TestPingEC_c *>(pInbox->GetChildObj(0));
    ASSERT_TRUE(pQueued);
    EXPECT_STREQ(pQueued->cText.GetNonNullBuffer(), "hello");
    OzmObjThreadInbox_Flush(0);
    const std::vector<Seen_s> v = Journal().Take();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].nValue, 42);
  }
  // A text that makes something other than an event queues nothing.
  const std::string sNode = "CreateObj(\"TestNode\", \"\", -1)\n{\nValue=3;\n}\n";
  const int32_t nLive = TestNode_c::LiveCount();
  pInbox->QueueText(sNode.c_str(), (uint32_t)sNode.size());
  EXPECT_EQ(pInbox->GetChildCount(), 0);
  EXPECT_EQ(TestNode_c::LiveCount(), nLive);
}

TEST_F(OzmObjThreadInboxTest, RegistersItsTypeWithItsMembers)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(OzmObjThreadInbox_c::GetStaticOzmObjType());
  ASSERT_TRUE(pType);
  EXPECT_EQ(OzmObjThreadInbox_c::GetStaticOzmObjType(), 311);
  EXPECT_STREQ(pType->GetName(), "OzmObjThreadInbox");
  EXPECT_STREQ(pType->GetDisplayName(), "Thread inbox");
  EXPECT_STREQ(pType->GetPluralDisplayName(), "Thread inboxes");
  const OzmSubObjType_c *pTriggered = pType->FindSubObjByName("nEventsTriggered");
  const OzmSubObjType_c *pShutdown = pType->FindSubObjByName("isRequestShutdown");
  ASSERT_TRUE(pTriggered && pShutdown);
  EXPECT_EQ(pTriggered->GetOffset(), (int64_t)offsetof(OzmObjThreadInbox_c, nEventsTriggered));
  EXPECT_EQ(pShutdown->GetOffset(), (int64_t)offsetof(OzmObjThreadInbox_c, isRequestShutdown));
  EXPECT_EQ(OzmObjThreadInbox_Get(), pInbox);
  EXPECT_EQ(pInbox->oSelf, kOzmVFSGenericThread_InboxObjID);
}

} // namespace
