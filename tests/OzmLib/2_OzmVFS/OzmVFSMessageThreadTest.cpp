#include "2_OzmVFS/OzmVFSMessageThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmLogStream.h"
#include "2_OzmVFS/OzmVFSPacket.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"
#include "3_Collections/OzmBLOBData.h"
#include "OzmVFSTestThreads.h"
#include "common/OzmTestSupport.h"

using namespace OzmVFSTest;

namespace {

OzmVFSThreadManager_c &Registry()
{
  return OzmVFSThreadManager_c::Get();
}

// A text block of nAllocated bytes (at least the text and its NUL unless asked otherwise).
OzmBLOBData_c *NewText(const char *szText, uint64_t nAllocated = 0)
{
  const uint64_t nLength = strlen(szText);
  OzmBLOBData_c *pBlock =
      new OzmBLOBData_c("OzmVFSMessageThreadTest::NewText", 1, nAllocated ? nAllocated : nLength + 1);
  char *pBuffer = static_cast<char *>(pBlock->LockBuffer());
  memcpy(pBuffer, szText, nLength);
  if (pBlock->GetAllocatedSize() > nLength) pBuffer[nLength] = 0;
  pBlock->SetSize((int64_t)nLength);
  pBlock->UnlockBuffer();
  return pBlock;
}

std::string LogText()
{
  return OzmTest::ReadFile(OzmTest::WorkFolder() + "/Kavra3.log");
}

void StartLog()
{
  OzmLog_Enable();
  OzmLogStream_Init("Kavra3.log");
}

std::atomic<int32_t> g_nSignalsA{0}, g_nSignalsB{0};
void HookA(void *)
{
  ++g_nSignalsA;
}
void HookB(void *)
{
  ++g_nSignalsB;
}

// Registered without running, so the test decides when the inbox is drained; a hook on the context
// condition counts the wake-ups.
struct Registered_s
{
  Registered_s(const char *szName, ozm::ConditionHook_t pfnHook) : oContext(szName)
  {
    if (pfnHook) oContext.oCondition.SetHook(pfnHook);
    pThread = new TestThread_c(&oContext, &oProbe);
    Registry().AddThread(pThread);
  }
  ~Registered_s()
  {
    Registry().RemoveThread(pThread);
    delete pThread; // releases what is still queued
  }
  uint64_t ID() const { return pThread->GetThreadID(); }

  OzmVFSThreadContext oContext;
  Probe_s oProbe;
  TestThread_c *pThread;
};

} // namespace

TEST(OzmPtrList, LinksUnlinksAndKeepsOrder)
{
  OzmPtrList lList;
  int a = 1, b = 2, c = 3, d = 4;
  OzmPtrListNode_s *pA = lList.AddTail(&a);
  lList.AddTail(&c);
  lList.InsertAfter(pA, &b);
  lList.InsertAfter(lList.GetTail(), &d);
  std::vector<int> lSeen;
  for (OzmPtrListNode_s *p = lList.GetHead(); p; p = p->pNext)
    lSeen.push_back(*static_cast<int *>(p->pData));
  EXPECT_EQ(lSeen, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(lList.GetCount(), 4);

  EXPECT_EQ(lList.Unlink(lList.Find(&b))->pData, &c);
  EXPECT_TRUE(lList.Remove(&d));
  EXPECT_FALSE(lList.Remove(&d));
  EXPECT_EQ(lList.GetTail()->pData, &c);
  EXPECT_EQ(lList.RemoveHead(), &a);
  EXPECT_EQ(lList.RemoveHead(), &c);
  EXPECT_EQ(lList.RemoveHead(), nullptr);
  EXPECT_EQ(lList.GetHead(), nullptr);
  EXPECT_EQ(lList.GetTail(), nullptr);

  for (int i = 0; i < 200; ++i) // past the spare nodes
    lList.AddTail(&a);
  OzmPtrList lOther;
  lOther.AddTail(&b);
  lList.Swap(lOther);
  EXPECT_EQ(lList.GetCount(), 1);
  EXPECT_EQ(lList.GetHead()->pData, &b);
  EXPECT_EQ(lOther.GetCount(), 200);
  lOther.Clear();
  EXPECT_TRUE(lOther.IsEmpty());
}

// The main proof of delivery: every message arrives once, in order per producer, and nothing is left.
// Even producers send through OzmVFS_SendMessage (data packets sharing the producer's text block, wake
// at once), odd ones post system packets with deferred wake-ups, round robin over four threads.
TEST(OzmVFSMessageThread, EightProducersFourThreadsDeliverEveryMessageOnceInOrder)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  constexpr int64_t kPerProducer = 20000;
#else
  constexpr int64_t kPerProducer = 100000;
#endif
  constexpr int kProducers = 8, kThreads = 4;
  std::vector<std::atomic<uint8_t>> lSeen(kProducers * kPerProducer);
  std::atomic<int64_t> nDuplicates{0}, nOutOfOrder{0}, nHandled{0};

  struct Receiver_s
  {
    OzmVFSThreadContext oContext{"OzmVFSMessageThreadTest"};
    Probe_s oProbe;
    std::vector<int64_t> lLast = std::vector<int64_t>(kProducers, -1); // touched by its thread only
    uint64_t uID = 0;
  };
  std::unique_ptr<Receiver_s[]> aReceivers(new Receiver_s[kThreads]);
  for (int t = 0; t < kThreads; ++t) {
    Receiver_s &r = aReceivers[t];
    r.oProbe.fnHandle = [&r, &lSeen, &nDuplicates, &nOutOfOrder, &nHandled](OzmVFSPacketWrapper_c *pMessage) {
      const int64_t nObj = pMessage->_oHeader._nTargetOzmObjID;
      const int nProducer = (int)(nObj >> 32);
      const int64_t nSequence = nObj & 0xFFFFFFFF;
      if (nSequence <= r.lLast[nProducer]) ++nOutOfOrder;
      r.lLast[nProducer] = nSequence;
      if (lSeen[nProducer * kPerProducer + nSequence].exchange(1)) ++nDuplicates;
      pMessage->Release();
      ++nHandled;
    };
    r.uID = StartThread(r.oContext, r.oProbe)->GetThreadID();
  }

  OzmBLOBData_c *apText[kProducers];
  std::vector<std::thread> lProducers;
  for (int p = 0; p < kProducers; ++p) {
    apText[p] = NewText(("producer " + std::to_string(p)).c_str());
    lProducers.emplace_back([&, p] {
      for (int64_t i = 0; i < kPerProducer; ++i) {
        const uint64_t uTarget = aReceivers[(p + i) % kThreads].uID;
        const int64_t nObj = ((int64_t)p << 32) | i;
        if (p % 2 == 0)
          OzmVFS_SendMessage((int64_t)uTarget, nObj, apText[p], nullptr);
        else
          Registry().PostMessage(NewMessage(uTarget, nObj), false, nullptr);
      }
    });
  }
  for (std::thread &rProducer : lProducers)
    rProducer.join();
  Registry().FlushDeferredWake();

  EXPECT_TRUE(WaitFor([&] { return nHandled.load() == kProducers * kPerProducer; }));
  Registry().StopThreadsAtLevel(2);
  for (int t = 0; t < kThreads; ++t)
    EXPECT_TRUE(aReceivers[t].oContext.Join());

  EXPECT_EQ(nHandled.load(), kProducers * kPerProducer);
  EXPECT_EQ(nDuplicates.load(), 0);
  EXPECT_EQ(nOutOfOrder.load(), 0);
  int64_t nMissing = 0;
  for (std::atomic<uint8_t> &rSeen : lSeen)
    nMissing += rSeen.load() == 0;
  EXPECT_EQ(nMissing, 0);
  for (int t = 0; t < kThreads; ++t)
    for (int p = 0; p < kProducers; ++p) // the last message of each producer to each thread arrived last
      EXPECT_EQ(aReceivers[t].lLast[p], kPerProducer - kThreads + ((t - p) % kThreads + kThreads) % kThreads);
  EXPECT_EQ(g_nWrappersAlive.load(), 0);
  for (OzmBLOBData_c *pText : apText) {
    EXPECT_EQ(pText->GetRefCount(), 1) << "every message released its payload";
    pText->Release();
  }
  EXPECT_EQ(Registry().GetDroppedMessageCount(), 0);
}

TEST(OzmVFSThreadManager, BurstOfPostsWakesItsTargetOnce)
{
  Registered_s oA("A", HookA), oB("B", HookB);
  OzmVFSThreadManager_c &r = Registry();

  for (int i = 0; i < 10; ++i)
    r.PostMessage(NewMessage(oA.ID()), false, nullptr);
  EXPECT_EQ(g_nSignalsA.load(), 0);
  EXPECT_TRUE(r.HasDeferredWake());
  EXPECT_EQ(oA.pThread->GetInboxCount(), 10);

  r.PostMessage(NewMessage(oB.ID()), false, nullptr); // posting moves on: A is woken, once
  EXPECT_EQ(g_nSignalsA.load(), 1);
  EXPECT_EQ(g_nSignalsB.load(), 0);
  r.FlushDeferredWake();
  EXPECT_EQ(g_nSignalsB.load(), 1);
  EXPECT_FALSE(r.HasDeferredWake());
  r.FlushDeferredWake();
  EXPECT_EQ(g_nSignalsB.load(), 1);

  // A deferred thread without work is not woken.
  r.PostMessage(NewMessage(oA.ID()), false, nullptr);
  oA.pThread->ProcessMessages();
  r.FlushDeferredWake();
  EXPECT_EQ(g_nSignalsA.load(), 1);

  // Wake-now after a deferred post to another thread wakes both, each once.
  r.PostMessage(NewMessage(oA.ID()), false, nullptr);
  r.PostMessage(NewMessage(oB.ID()), true, nullptr);
  EXPECT_EQ(g_nSignalsA.load(), 2);
  EXPECT_EQ(g_nSignalsB.load(), 2);
  EXPECT_FALSE(r.HasDeferredWake());

  r.SetForceWake(1);
  for (int i = 0; i < 10; ++i)
    r.PostMessage(NewMessage(oA.ID()), false, nullptr);
  EXPECT_EQ(g_nSignalsA.load(), 12);
  EXPECT_FALSE(r.HasDeferredWake());
  r.SetForceWake(0);

  EXPECT_EQ(oA.pThread->GetInboxCount(), 11);
  oA.pThread->ProcessMessages();
  EXPECT_EQ(oA.oProbe.nHandled.load(), 22);
  EXPECT_EQ(g_nWrappersAlive.load(), 2) << "B's two messages, not drained";
}

TEST(OzmVFSThreadManager, MessageForNoThreadIsReleasedCountedAndLogged)
{
  StartLog();
  OzmVFSThreadManager_c &r = Registry();
  r.PostMessage(NewMessage(12345), true, nullptr);
  EXPECT_EQ(g_nWrappersAlive.load(), 0);
  r.PostMessage(NewMessage(12346), false, nullptr);
  EXPECT_EQ(g_nWrappersAlive.load(), 0);
  EXPECT_EQ(r.GetDroppedMessageCount(), 2);
  EXPECT_FALSE(r.HasDeferredWake());
  OzmLogStream_DeInit();
  EXPECT_NE(LogText().find("Message for thread 12345 released: no thread of this id in this process"),
            std::string::npos);
}

TEST(OzmVFSMessageThread, SendMessageQueuesLocallyOrGoesToTheCommunicationThread)
{
  Registered_s oA("A", nullptr), oComm("Comm", nullptr);
  struct Seen_s
  {
    OzmVFSPacket oHeader;
    std::string sPayload;
  };
  std::vector<Seen_s> lSeen;
  auto fnRecord = [&lSeen](OzmVFSPacketWrapper_c *pMessage) {
    const OzmVFSDataPacket *pData = static_cast<const OzmVFSDataPacket *>(pMessage->_pBody);
    lSeen.push_back({pMessage->_oHeader, std::string(reinterpret_cast<const char *>(pData->_pPayload),
                                                     pData->GetPayloadLength())});
    pMessage->Release();
  };
  oA.oProbe.fnHandle = fnRecord;
  oComm.oProbe.fnHandle = fnRecord;

  OzmBLOBData_c *pText = NewText("hello");
  int iReplyContext = 0;
  EXPECT_TRUE(OzmVFS_SendMessage((int64_t)oA.ID(), 77, pText, nullptr));
  EXPECT_TRUE(OzmVFS_SendMessage((int64_t)oA.ID(), 78, pText, &iReplyContext));
  EXPECT_EQ(pText->GetRefCount(), 3) << "each queued message holds the block";
  oA.pThread->ProcessMessages();
  EXPECT_EQ(pText->GetRefCount(), 1);
  ASSERT_EQ(lSeen.size(), 2u);
  EXPECT_EQ(lSeen[0].oHeader._uPacketType, eOzmVFSPacket_Data);
  EXPECT_EQ(lSeen[0].oHeader._uPacketSize, 88u + 6u);
  EXPECT_EQ(lSeen[0].oHeader._nTargetOzmThreadID, (int64_t)oA.ID());
  EXPECT_EQ(lSeen[0].oHeader._nTargetOzmObjID, 77);
  EXPECT_EQ(lSeen[0].oHeader._uSubType, 0);
  EXPECT_EQ(lSeen[0].oHeader._nArg0, 0);
  EXPECT_EQ(lSeen[0].sPayload, std::string("hello", 6));
  EXPECT_EQ(lSeen[1].oHeader._uSubType, eOzmVFSSubType_Reply);
  EXPECT_EQ(lSeen[1].oHeader._nArg0, (int64_t)(intptr_t)&iReplyContext);

  // A block without room for the NUL is copied, never read past its end.
  OzmBLOBData_c *pTight = NewText("abcde", 5);
  OzmVFS_SendMessage((int64_t)oA.ID(), 79, pTight, nullptr);
  EXPECT_EQ(pTight->GetRefCount(), 1);
  oA.pThread->ProcessMessages();
  ASSERT_EQ(lSeen.size(), 3u);
  EXPECT_EQ(lSeen[2].sPayload, std::string("abcde", 6));

  // Not in this process: to the communication thread, target application 0; without one (or once it
  // is gone) the message is released and counted.
  OzmVFS_SetCommThread(oComm.pThread);
  OzmVFS_SendMessage(999, 5, pText, nullptr);
  oComm.pThread->ProcessMessages();
  ASSERT_EQ(lSeen.size(), 4u);
  EXPECT_EQ(lSeen[3].oHeader._nTargetOzmThreadID, 999);
  EXPECT_EQ(lSeen[3].oHeader._nTargetOzmAppID, 0);
  Registry().RemoveThread(oComm.pThread);
  OzmVFS_SendMessage(999, 6, pText, nullptr);
  OzmVFS_SetCommThread(nullptr);
  OzmVFS_SendMessage(999, 7, pText, nullptr);
  EXPECT_EQ(Registry().GetDroppedMessageCount(), 2);
  EXPECT_EQ(pText->GetRefCount(), 1);
  EXPECT_EQ(lSeen.size(), 4u);

  EXPECT_TRUE(OzmVFS_IsLocalThread((int64_t)oA.ID()));
  EXPECT_FALSE(OzmVFS_IsLocalThread(999));
  EXPECT_FALSE(OzmVFS_IsLocalThread(-1));
  pText->Release();
  pTight->Release();
}

TEST(OzmVFSMessageThread, PostingStopsWhileShuttingDown)
{
  Registered_s oA("A", nullptr);
  OzmBLOBData_c *pText = NewText("late");
  EXPECT_FALSE(OzmVFS_IsShuttingDown());
  OzmVFS_SetShuttingDown();
  EXPECT_TRUE(OzmVFS_IsShuttingDown());
  Registry().PostMessage(NewMessage(oA.ID()), true, nullptr);
  OzmVFS_SendMessage((int64_t)oA.ID(), 1, pText, nullptr);
  EXPECT_EQ(oA.pThread->GetInboxCount(), 0);
  EXPECT_EQ(g_nWrappersAlive.load(), 0) << "a refused message is released, not leaked";
  EXPECT_EQ(pText->GetRefCount(), 1);
  pText->Release();
}

TEST(OzmVFSMessageThread, StoppedThreadReleasesWhatItDidNotDrain)
{
  OzmVFSThreadContext oContext("Undrained");
  Probe_s oProbe;
  oProbe.isDraining = false;
  const uint64_t uID = StartThread(oContext, oProbe)->GetThreadID();
  for (int i = 0; i < 5; ++i)
    Registry().PostMessage(NewMessage(uID), true, nullptr);
  EXPECT_EQ(g_nWrappersAlive.load(), 5);
  Registry().StopThreadsAtLevel(2);
  EXPECT_TRUE(oContext.Join());
  EXPECT_EQ(oProbe.nHandled.load(), 0);
  EXPECT_EQ(g_nWrappersAlive.load(), 0);
  Registry().PostMessage(NewMessage(uID), true, nullptr); // no longer registered
  EXPECT_EQ(g_nWrappersAlive.load(), 0);
}

TEST(OzmVFSMessageThread, WakesAtOnceOrAfterAFlushAndTimedWaitsTimeOut)
{
  // Waits of a minute: only a wake-up makes them handle their messages in time.
  OzmVFSThreadContext oContextA("A"), oContextB("B"), oContextC("C");
  Probe_s oProbeA, oProbeB, oProbeC;
  const uint64_t uA = StartThread(oContextA, oProbeA, 0, 2, 0, 60000)->GetThreadID();
  const uint64_t uB = StartThread(oContextB, oProbeB, 0, 2, 0, 60000)->GetThreadID();
  StartThread(oContextC, oProbeC, 0, 2, 0, 5); // 5 ms waits that time out
  Registry().PostMessage(NewMessage(uA), true, nullptr);
  EXPECT_TRUE(WaitFor([&] { return oProbeA.nHandled == 1; }));
  for (int i = 0; i < 10; ++i)
    Registry().PostMessage(NewMessage(uB), false, nullptr);
  Registry().FlushDeferredWake();
  EXPECT_TRUE(WaitFor([&] { return oProbeB.nHandled == 10; }));
  EXPECT_TRUE(WaitFor([&] { return oProbeC.nSteps >= 5; }));
  Registry().StopThreadsAtLevel(0);
  EXPECT_TRUE(oContextA.Join());
  EXPECT_TRUE(oContextB.Join());
  EXPECT_TRUE(oContextC.Join());
}

// A thread that waits a minute at a time must still take every message at once that asks for it: the
// posts come at varied gaps, so they find it working, watching its inbox before it sleeps, falling
// asleep and asleep. A lost wake-up leaves a message for a minute, far past the bound of WaitFor.
TEST(OzmVFSMessageThread, NoWakeUpIsLostWhateverStateThePostFinds)
{
  OzmVFSThreadContext oContext("Sleeper");
  Probe_s oProbe;
  const uint64_t uID = StartThread(oContext, oProbe, 0, 2, 0, 60000)->GetThreadID();
  const int anGapUs[] = {0, 2, 10, 15, 25, 40, 100, 400};
  int64_t nPosted = 0;
  for (int i = 0; i < 400; ++i) {
    const int nGap = anGapUs[(i * 7) % 8];
    if (nGap) std::this_thread::sleep_for(std::chrono::microseconds(nGap));
    if (i % 5 == 4) { // a burst with a deferred wake-up, then the flush
      for (int k = 0; k < 3; ++k)
        Registry().PostMessage(NewMessage(uID), false, nullptr);
      Registry().FlushDeferredWake();
      nPosted += 3;
    } else {
      Registry().PostMessage(NewMessage(uID), true, nullptr);
      ++nPosted;
    }
    if (i % 2 == 0) {
      ASSERT_TRUE(WaitFor([&] { return oProbe.nHandled.load() == nPosted; })) << "post " << i;
    }
  }
  EXPECT_TRUE(WaitFor([&] { return oProbe.nHandled.load() == nPosted; }));
  Registry().StopThreadsAtLevel(2);
  EXPECT_TRUE(oContext.Join());
  EXPECT_EQ(g_nWrappersAlive.load(), 0);
}

TEST(OzmVFSThreadManager, StopThreadsAtLevelStopsExactlyTheLevelsItNames)
{
  struct Spec_s
  {
    int32_t nLevel, nKind;
  };
  const Spec_s lSpecs[] = {{0, 0}, {2, 0}, {3, 1}, {3, 1}, {4, 0}};
  constexpr int kCount = sizeof(lSpecs) / sizeof(lSpecs[0]);
  std::unique_ptr<OzmVFSThreadContext> apContext[kCount];
  Probe_s aProbe[kCount];
  uint64_t auID[kCount];
  for (int i = 0; i < kCount; ++i) {
    apContext[i] = std::make_unique<OzmVFSThreadContext>("Level");
    auID[i] = StartThread(*apContext[i], aProbe[i], 0, lSpecs[i].nLevel, lSpecs[i].nKind)->GetThreadID();
  }
  OzmVFSThreadManager_c &r = Registry();
  EXPECT_EQ(r.CountThreadsOfKind(1), 2);
  EXPECT_EQ(r.CountThreadsOfKind(0), 3);

  auto fnRegistered = [&](int i) { return OzmVFS_IsLocalThread((int64_t)auID[i]); };
  r.StopThreadsAtLevel(3);
  for (int i = 0; i < kCount; ++i)
    EXPECT_EQ(fnRegistered(i), lSpecs[i].nLevel < 3) << "thread " << i;
  EXPECT_EQ(r.CountThreadsOfKind(1), 0);
  EXPECT_TRUE(apContext[0]->isRunning);
  EXPECT_TRUE(apContext[1]->isRunning);

  r.StopThreadsAtLevel(5); // nothing at or above: returns at once
  r.StopThreadsAtLevel(2);
  EXPECT_TRUE(fnRegistered(0));
  EXPECT_FALSE(fnRegistered(1));
  r.StopThreadsAtLevel(0);
  EXPECT_EQ(r.CountThreadsAtLevel(0), 0);
  for (int i = 0; i < kCount; ++i)
    EXPECT_TRUE(apContext[i]->Join());
}

TEST(OzmVFSThreadManager, TellsThreadsAboutEachOtherAndFindsThem)
{
  StartLog();
  OzmVFSThreadContext oContext1("One"), oContext2("Two");
  Probe_s oProbe1, oProbe2;
  OzmVFSThreadManager_c &r = Registry();
  const uint64_t u1 = StartThread(oContext1, oProbe1, 42)->GetThreadID();
  EXPECT_EQ(u1, 42u);
  TestThread_c *p2 = StartThread(oContext2, oProbe2);
  const uint64_t u2 = p2->GetThreadID();
  EXPECT_EQ(oProbe1.nAdded.load(), 1);
  EXPECT_EQ(oProbe2.nAdded.load(), 0);
  {
    OzmScopedLock oLock(r.GetMutex(), __FILE__, __LINE__);
    r.AnnounceThread(p2);
    EXPECT_EQ(r.FindThread(u2), p2);
  }
  EXPECT_EQ(oProbe1.nAdded.load(), 2);
  EXPECT_EQ(oProbe2.nAdded.load(), 1);
  EXPECT_EQ(r.FindCurrentThread(), nullptr);

  std::atomic<OzmVFSMessageThread_c *> pFoundOnThread{nullptr};
  oProbe2.fnHandle = [&](OzmVFSPacketWrapper_c *pMessage) {
    pFoundOnThread = r.FindCurrentThread();
    pMessage->Release();
  };
  {
    OzmScopedLock oLock(r.GetMutex(), __FILE__, __LINE__);
    r.RequestTopologyRefresh(r.FindThread(u1));
  }
  r.PostMessage(NewMessage(u2), true, nullptr);
  EXPECT_TRUE(WaitFor([&] { return oProbe2.nHandled == 1; }));
  EXPECT_EQ(pFoundOnThread.load(), p2);
  EXPECT_EQ(oProbe2.nTopologyChanges.load(), 1);
  EXPECT_EQ(oProbe1.nTopologyChanges.load(), 0);

  {
    OzmScopedLock oLock(r.GetMutex(), __FILE__, __LINE__);
    r.RequestThreadStop(r.FindThread(u2));
  }
  EXPECT_TRUE(oContext2.Join());
  EXPECT_TRUE(WaitFor([&] { return oProbe1.nRemoved == 1; }));
  EXPECT_FALSE(OzmVFS_IsLocalThread((int64_t)u2));
  r.StopThreadsAtLevel(0);
  EXPECT_TRUE(oContext1.Join());
  EXPECT_EQ(oProbe2.nRemoved.load(), 0);

  OzmLogStream_DeInit();
  const std::string sLog = LogText();
  size_t nStarting = 0, nStopping = 0;
  for (size_t n = 0; (n = sLog.find("OzmLib: Starting VFS thread\n", n)) != std::string::npos; ++n)
    ++nStarting;
  for (size_t n = 0; (n = sLog.find("OzmLib: Stopping VFS thread\n", n)) != std::string::npos; ++n)
    ++nStopping;
  EXPECT_EQ(nStarting, 2u);
  EXPECT_EQ(nStopping, 2u);
}
