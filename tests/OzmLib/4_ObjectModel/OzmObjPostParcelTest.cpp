// Posts by reference between threads travel in parcels: a burst to one thread costs one message, posts
// keep their order also around messages of other kinds, and the posts of a parcel whose thread is gone are
// all freed.

#include "4_ObjectModel/OzmObjPost.h"

#include "2_OzmVFS/OzmVFSMessageThread.h"
#include "2_OzmVFS/OzmVFSPacket.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "OzmCrossThreadTestSupport.h"

#include <stdexcept>

using namespace OzmCrossThreadTest;

namespace {

constexpr int64_t c_nA = 8201;
constexpr int64_t c_nB = 8202;
constexpr int64_t c_nNodeB = 5000123;

int32_t InboxCountOf(int64_t nThreadID)
{
  OzmVFSThreadManager_c &rManager = OzmVFSThreadManager_c::Get();
  OzmScopedLock oLock(rManager.GetMutex(), "test", __LINE__);
  OzmVFSMessageThread_c *pThread = rManager.FindThread((uint64_t)nThreadID);
  return pThread ? pThread->GetInboxCount() : -1;
}

class OzmObjPostParcelTest : public OzmCrossThreadFixture
{
protected:
  void SetUp() override
  {
    OzmCrossThreadFixture::SetUp();
    // Registered before the threads start: they read the registry without a lock.
    uThrowing =
        OzmObjType_Register("TestThrowingNode", "TestNode", sizeof(TestNode_c), "", "", "", nullptr, nullptr);
    OzmObjType_SetEventHandlerByID(uThrowing, OzmECUpdateInternalData_c::GetEventType(),
                                   [](OzmObj_c *pObj, OzmEC_c *) {
                                     if (static_cast<TestNode_c *>(pObj)->nValue == 2)
                                       throw std::runtime_error("refused");
                                   });
    StartThread(c_nA);
    StartThread(c_nB);
    ASSERT_TRUE(RunOn(c_nB, [] { CreateNode(2, nullptr, c_nNodeB); }));
  }
  // Keeps B inside its flush until released, so that what A sends waits in B's message queue.
  void HoldB()
  {
    isHold = true;
    isHeld = false;
    fnHold = [this] {
      isHeld = true;
      WaitUntil([this] { return !isHold.load(); });
    };
    ASSERT_TRUE(PostCall(c_nB, &fnHold));
    ASSERT_TRUE(WaitUntil([this] { return isHeld.load(); }));
  }

  std::atomic<bool> isHold{false};
  std::atomic<bool> isHeld{false};
  std::function<void()> fnHold;
  uint16_t uThrowing = 0; // a node whose update throws for the value 2
};

TEST_F(OzmObjPostParcelTest, PostsShareAMessageUntilAnotherMessageGoesAndArriveInOrder)
{
  struct Step_s
  {
    int32_t nByReference; // contexts posted by reference
    bool isTextAfter;     // then one posted as text
  };
  struct Case_s
  {
    const char *szName;
    std::vector<Step_s> lSteps;
    int32_t nMessages;
  } const lCases[] = {
      {"a burst", {{100, false}}, 1},
      {"more than a parcel holds", {{2 * (int32_t)OZMOBJPOST_PARCEL_CAPACITY + 10, false}}, 3},
      {"text in between", {{10, true}, {10, true}, {10, false}}, 5},
  };
  for (const Case_s &c : lCases) {
    SCOPED_TRACE(c.szName);
    HoldB();
    int32_t nPosted = 0;
    ASSERT_TRUE(RunOn(c_nA, [&] {
      for (const Step_s &rStep : c.lSteps) {
        OzmEvent_SetAllowFastEventPassing(1);
        for (int32_t i = 0; i < rStep.nByReference; ++i)
          EXPECT_EQ(OzmEvent_PostTo(c_nB, c_nNodeB, TestPingEC_c::GetEventType(), CreatePing(nPosted++), 1,
                                    nullptr),
                    1);
        OzmEvent_SetAllowFastEventPassing(0);
        if (rStep.isTextAfter)
          OzmEvent_PostTo(c_nB, c_nNodeB, TestPingEC_c::GetEventType(), CreatePing(nPosted++), 1, nullptr);
      }
    }));
    EXPECT_EQ(InboxCountOf(c_nB), c.nMessages);
    isHold = false;
    ASSERT_TRUE(WaitUntil([&] { return Journal().Count() >= (size_t)nPosted; }));
    const std::vector<Seen_s> v = Journal().Take();
    ASSERT_EQ(v.size(), (size_t)nPosted);
    for (int32_t i = 0; i < nPosted; ++i)
      ASSERT_EQ(v[i].nValue, i) << "in the order they were posted";
    ASSERT_TRUE(WaitUntil([] { return OzmObjPost_GetInFlightCount() == 0; }));
  }
}

// A message thread that never drains: what is posted to it waits until it leaves the registry.
class SilentThread_c : public OzmVFSMessageThread_c
{
public:
  using OzmVFSMessageThread_c::OzmVFSMessageThread_c;
  void HandleMessage(OzmVFSPacketWrapper_c *pMessage) override { pMessage->Release(); }
  void Run() override {}
};

TEST_F(OzmObjPostParcelTest, PostsOfAParcelWhoseThreadIsGoneAreAllFreed)
{
  constexpr int64_t c_nSilent = 8203;
  OzmVFSThreadContext oContext("OzmObjPostParcelTest");
  SilentThread_c *pSilent = new SilentThread_c(&oContext, c_nSilent);
  OzmVFSThreadManager_c::Get().AddThread(pSilent);
  const int32_t nLive = TestNode_c::LiveCount();
  ASSERT_TRUE(RunOn(c_nA, [&] {
    TestNode_c *pParent = CreateNode(1);
    for (int32_t i = 0; i < 20; ++i) {
      TestNode_c *p = CreateNode(i, pParent);
      CreateNode(100 + i, p);
      EXPECT_NE(OzmObj_PostObject(p, c_nSilent, c_nNodeB, nullptr, false), -1);
    }
    OzmEvent_SetAllowFastEventPassing(1);
    EXPECT_EQ(OzmEvent_PostTo(c_nSilent, c_nNodeB, TestPingEC_c::GetEventType(), CreatePing(7), 1, nullptr),
              1);
    OzmEvent_SetAllowFastEventPassing(0);
    OzmObj_DeleteOzmObj(pParent, 0);
  }));
  EXPECT_EQ(pSilent->GetInboxCount(), 1);
  EXPECT_EQ(OzmObjPost_GetInFlightCount(), 21);
  EXPECT_EQ(TestNode_c::LiveCount(), nLive + 40);
  OzmVFSThreadManager_c::Get().RemoveThread(pSilent);
  delete pSilent; // drops its queued message
  // A later flush finds the parcel's thread gone and frees what it carries.
  ASSERT_TRUE(WaitUntil([this] { return RunOn(c_nA, [] {}) && OzmObjPost_GetInFlightCount() == 0; }));
  EXPECT_EQ(TestNode_c::LiveCount(), nLive);
  EXPECT_TRUE(Journal().Take().empty());
}

TEST_F(OzmObjPostParcelTest, PostsAfterTheTargetThreadLeftAndCameBackGoInANewParcel)
{
  constexpr int64_t c_nSilent = 8204;
  OzmVFSThreadContext oContext("OzmObjPostParcelTest");
  SilentThread_c *pSilent = new SilentThread_c(&oContext, c_nSilent);
  OzmVFSThreadManager_c::Get().AddThread(pSilent);
  OzmEvent_SetAllowFastEventPassing(1);
  ASSERT_TRUE(RunOn(c_nA, [] {
    EXPECT_EQ(OzmEvent_PostTo(c_nSilent, c_nNodeB, TestPingEC_c::GetEventType(), CreatePing(1), 1, nullptr),
              1);
  }));
  // The thread leaves with the parcel's message; a thread of the same id comes.
  OzmVFSThreadManager_c::Get().RemoveThread(pSilent);
  delete pSilent;
  StartThread(c_nSilent);
  ASSERT_TRUE(RunOn(c_nSilent, [] { CreateNode(3, nullptr, c_nNodeB); }));
  ASSERT_TRUE(RunOn(c_nA, [] {
    EXPECT_EQ(OzmEvent_PostTo(c_nSilent, c_nNodeB, TestPingEC_c::GetEventType(), CreatePing(2), 1, nullptr),
              1);
  }));
  OzmEvent_SetAllowFastEventPassing(0);
  ASSERT_TRUE(WaitUntil([] { return Journal().Count() >= 1; }));
  const std::vector<Seen_s> v = Journal().Take();
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].nValue, 2);
  EXPECT_EQ(v[0].nThreadID, c_nSilent);
}

// Hands the local object records that reach it to the object layer when the test drains it.
class DrainedThread_c : public SilentThread_c
{
public:
  using SilentThread_c::SilentThread_c;
  void HandleMessage(OzmVFSPacketWrapper_c *pMessage) override
  {
    struct Release_s
    {
      OzmVFSPacketWrapper_c *p;
      ~Release_s() { p->Release(); }
    } oRelease{pMessage};
    const auto *pData = static_cast<const OzmVFSDataPacket *>(pMessage->_pBody);
    OzmObjPost_TakeMessage(pData->_pPayload, pData->GetPayloadLength());
  }
};

TEST_F(OzmObjPostParcelTest, PostsAfterOneWhoseHandlerThrowsAreReceivedLater)
{
  // The test's own thread receives: it drains the messages of a stand-in registered under its id.
  OzmVFSThreadContext oContext("OzmObjPostParcelTest");
  DrainedThread_c *pOwn = new DrainedThread_c(&oContext, c_nOwnThreadID);
  OzmVFSThreadManager_c::Get().AddThread(pOwn);
  constexpr int64_t c_nTarget = 5000777;
  OzmObj_c *pTarget = CreateNode(0, nullptr, c_nTarget);
  ASSERT_TRUE(RunOn(c_nA, [&] {
    OzmObj_c *pParent = CreateNode(0);
    for (int32_t i = 1; i <= 3; ++i) {
      auto *p = static_cast<TestNode_c *>(OzmObj_Create(pParent, uThrowing));
      p->nValue = i;
      EXPECT_NE(OzmObj_PostObject(p, c_nOwnThreadID, c_nTarget, nullptr, false), -1);
    }
    OzmObj_DeleteOzmObj(pParent, 0);
  }));
  ASSERT_EQ(pOwn->GetInboxCount(), 1);
  EXPECT_THROW(pOwn->ProcessMessages(), std::runtime_error);
  EXPECT_EQ(pOwn->GetInboxCount(), 1) << "the post after the one that threw comes again";
  pOwn->ProcessMessages();
  std::vector<int32_t> lValues;
  for (int32_t i = 0; i < pTarget->GetChildCount(); ++i)
    lValues.push_back(static_cast<TestNode_c *>(pTarget->GetChildObj(i))->nValue);
  EXPECT_EQ(lValues, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(OzmObjPost_GetInFlightCount(), 0);
  OzmVFSThreadManager_c::Get().RemoveThread(pOwn);
  delete pOwn;
}

} // namespace
