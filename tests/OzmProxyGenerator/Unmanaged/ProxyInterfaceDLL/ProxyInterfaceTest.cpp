// The per-thread interface over the real engine: references and threads, the processing step and waits
// with their client handlers, subscriptions, and (in a child process) the shutdown order and the refused
// restart.
#include "ProxyInterface.h"

#include "EngineLoader.h"
#include "EventContextReaders.h"
#include "ProxyObject.h"
#include "ProxyTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace Ozm::ProxyLib;
using ProxyTest::Main;
using ProxyTest::MessageOf;

namespace {

struct CountingHandler final : ProxyInterfaceHandler
{
  std::function<void()> fBody;
  int nCalls = 0;
  void Invoke() override
  {
    ++nCalls;
    if (fBody) fBody();
  }
};

struct CancelHandler final : WaitCancelHandler
{
  int nCancelAfter = 0; // sets the flag on that call
  int nCalls = 0;
  void Invoke(bool &isCancel) override
  {
    if (++nCalls == nCancelAfter) isCancel = true;
  }
};

struct CountingCondition final : IProxyInterface::Condition
{
  int nTrueAfter = 0; // Test answers true from that call on
  int nCalls = 0;
  bool Test() override { return ++nCalls >= nTrueAfter; }
};

struct CountingDelegate final : EventDelegate
{
  static inline int s_nAlive = 0;
  CountingDelegate() { ++s_nAlive; }
  ~CountingDelegate() override { --s_nAlive; }
};

} // namespace

TEST(ProxyInterface, CountsReferencesPerThreadAndInstancesPerProcess)
{
  ProxyInterfaceImpl *pMain = Main();
  const int nBase = pMain->ReferenceCount();
  EXPECT_EQ(ProxyInterfaceFactory::CreateProxyInterface(), pMain);
  EXPECT_EQ(pMain->ReferenceCount(), nBase + 1);
  EXPECT_EQ(pMain->Release(), nBase);
  EXPECT_TRUE(pMain->IsMainThreadInterface());
  EXPECT_EQ(pMain->InstanceCount(), 1);
  EXPECT_EQ(ProxyInterface::Instance(), pMain);
  EXPECT_NE(ProxyInterface::GetProxyBLOBFactory(), nullptr);

  ProxyTest::OnAuxThread([&](ProxyInterfaceImpl *pAux) {
    EXPECT_NE(pAux, pMain);
    EXPECT_FALSE(pAux->IsMainThreadInterface());
    EXPECT_EQ(pAux->InstanceCount(), 2);
    EXPECT_EQ(pAux->ReferenceCount(), 1);
    EXPECT_EQ(MessageOf([&] { pMain->Release(); }),
              "Attempting to release ProxyInterface belonging to another thread.");
    ProxyObject *pAnchor = ProxyObject::StaticGetEventReplyTarget();
    ASSERT_NE(pAnchor, nullptr);
    EXPECT_TRUE(pAnchor->IsValid()) << "each thread has its own anchor object";
  });
  EXPECT_EQ(pMain->InstanceCount(), 1);
  EXPECT_EQ(pMain->ReferenceCount(), nBase) << "the refused release changed nothing";

  std::string sBare;
  std::thread([&] { sBare = MessageOf([] { ProxyInterface::Instance(); }); }).join();
  EXPECT_EQ(sBare, "An illegal operation was performed on an object in an invalid state.\n"
                   "IProxyInterface has not yet been created.");
  EXPECT_EQ(MessageOf([&] { pMain->AddProcessedHandler(nullptr); }),
            "An illegal null-value argument was passed. \nArgument: pDelegate");
  EXPECT_EQ(MessageOf([&] { pMain->FindEngineType(nullptr); }),
            "An illegal null-value argument was passed. \nArgument: ozm_object_type");
  EXPECT_EQ(MessageOf([&] { pMain->CreateEngineObjectWithParent("OzmNoSuchType", nullptr, 0); }),
            "An illegal argument was passed.\nUnknown OzmObjType: OzmNoSuchType\nArgument: ozm_object_type");
}

TEST(ProxyInterface, ProcessingAndWaitingRunTheClientHandlers)
{
  ProxyInterfaceImpl *p = Main();
  struct Case
  {
    const char *szName;
    std::function<void()> fRun;
  };
  const Case lCases[] = {
      {"a processing step started by a processed handler does nothing",
       [p] {
         CountingHandler oHandler;
         oHandler.fBody = [p] { p->Process(); };
         p->AddProcessedHandler(&oHandler);
         p->Process();
         p->RemoveProcessedHandler(&oHandler);
         EXPECT_EQ(oHandler.nCalls, 1);
       }},
      {"a condition that holds already runs no wait handler",
       [p] {
         CountingHandler oStarted, oFinished;
         p->AddWaitStartedHandler(&oStarted);
         p->AddWaitFinishedHandler(&oFinished);
         CountingCondition oCondition;
         EXPECT_FALSE(p->WaitForCondition(oCondition));
         p->RemoveWaitStartedHandler(&oStarted);
         p->RemoveWaitFinishedHandler(&oFinished);
         EXPECT_EQ(oStarted.nCalls + oFinished.nCalls, 0);
       }},
      {"a wait runs until its condition holds",
       [p] {
         CountingHandler oStarted, oFinished;
         p->AddWaitStartedHandler(&oStarted);
         p->AddWaitFinishedHandler(&oFinished);
         CountingCondition oCondition;
         oCondition.nTrueAfter = 4;
         EXPECT_FALSE(p->WaitForCondition(oCondition));
         p->RemoveWaitStartedHandler(&oStarted);
         p->RemoveWaitFinishedHandler(&oFinished);
         EXPECT_EQ(oCondition.nCalls, 4);
         EXPECT_EQ(oStarted.nCalls, 1);
         EXPECT_EQ(oFinished.nCalls, 1);
       }},
      {"a cancel handler ends the wait after its step",
       [p] {
         CountingHandler oFinished;
         CancelHandler oCancel;
         oCancel.nCancelAfter = 2;
         p->AddWaitFinishedHandler(&oFinished);
         p->AddWaitCancelHandler(&oCancel);
         CountingCondition oNever;
         oNever.nTrueAfter = 1 << 30;
         EXPECT_TRUE(p->WaitForCondition(oNever));
         p->RemoveWaitCancelHandler(&oCancel);
         p->RemoveWaitFinishedHandler(&oFinished);
         EXPECT_EQ(oCancel.nCalls, 2);
         EXPECT_EQ(oFinished.nCalls, 1);
       }},
      {"a throwing handler: later handlers skipped, Process raises its text, the next step is clean",
       [p] {
         CountingHandler oThrowing, oLater;
         oThrowing.fBody = [] { InvalidOperationException("handler failed").Raise(); };
         p->AddProcessedHandler(&oThrowing);
         p->AddProcessedHandler(&oLater);
         EXPECT_EQ(MessageOf([p] { p->Process(); }), "handler failed");
         EXPECT_EQ(oLater.nCalls, 0);
         p->RemoveProcessedHandler(&oThrowing);
         p->Process();
         EXPECT_EQ(oLater.nCalls, 1);
         p->RemoveProcessedHandler(&oLater);
         EXPECT_FALSE(HasPendingError());
         EXPECT_EQ(EngineCallDepth(), 0);
       }},
      {"a throwing wait handler ends the wait with its text",
       [p] {
         CountingHandler oThrowing;
         oThrowing.fBody = [] { throw std::runtime_error("wait handler failed"); };
         p->AddWaitStartedHandler(&oThrowing);
         CountingCondition oCondition;
         oCondition.nTrueAfter = 3;
         EXPECT_EQ(MessageOf([&] { p->WaitForCondition(oCondition); }), "wait handler failed");
         p->RemoveWaitStartedHandler(&oThrowing);
       }},
      {"a refused subscription deletes the delegate even when the caller keeps it",
       [p] {
         const int nBefore = CountingDelegate::s_nAlive;
         EXPECT_EQ(p->Subscribe("OzmECNotifyChange", -1, new CountingDelegate, false), -1);
         EXPECT_EQ(CountingDelegate::s_nAlive, nBefore);
       }},
      {"unsubscribing -1 does nothing, an unknown or second unsubscribe raises",
       [p] {
         ProxyObject *pObj = ProxyTest::NewObject();
         const int nBefore = CountingDelegate::s_nAlive;
         const int64_t nID = p->Subscribe("NotifyChange", pObj->ScopedID(), new CountingDelegate, true);
         ASSERT_NE(nID, -1) << "the type without its prefix names the same event";
         p->Unsubscribe(-1);
         p->Unsubscribe(nID);
         EXPECT_EQ(CountingDelegate::s_nAlive, nBefore) << "an owned delegate goes with its subscription";
         EXPECT_EQ(MessageOf([&] { p->Unsubscribe(nID); }),
                   "An illegal argument was passed.\nUnknown subscription ID\nArgument: subscriptionID");
         pObj->Delete();
       }},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    c.fRun();
  }
}

namespace {

std::vector<std::string> g_lOrder;

void RecordThreadDisposing(ProxyInterface *)
{
  g_lOrder.push_back(IsEngineLoaded() ? "thread handler, engine loaded" : "thread handler, no engine");
}

void RecordProcessDisposing(ProxyInterface *)
{
  g_lOrder.push_back(ProxyObject::StaticThreadProxyCount() == 0 ? "process handler, no proxies"
                                                                : "process handler, proxies left");
}

struct DisposingRecorder final : ProxyObjectHandler
{
  void Invoke(ProxyObject *) override
  {
    if (g_lOrder.empty() || g_lOrder.back() != "proxy disposed") g_lOrder.push_back("proxy disposed");
  }
};

// The whole life of the engine in this process; returns the number of failed checks.
int RunShutdownSequence()
{
  int nFailures = 0;
  const auto Check = [&](bool isOK, const std::string &sWhat) {
    if (!isOK) {
      ++nFailures;
      fprintf(stderr, "FAILED: %s\n", sWhat.c_str());
    }
  };
  auto *pMain = static_cast<ProxyInterfaceImpl *>(ProxyInterfaceFactory::CreateProxyInterface());
  DisposingRecorder oRecorder;
  pMain->AddProxyDisposingHandler(&oRecorder);
  pMain->AddThreadDisposingHandler(&RecordThreadDisposing);
  pMain->AddProcessDisposingHandler(&RecordProcessDisposing);
  ProxyObject::StaticFindOrCreate(pMain->CreateEngineObjectWithParent("OzmObj", nullptr, 0));

  std::atomic<int> nStage{0};
  std::thread oAux([&] {
    IProxyInterface *pAux = ProxyInterfaceFactory::CreateProxyInterface();
    nStage = 1;
    while (nStage != 2)
      std::this_thread::yield();
    pAux->Release();
    nStage = 3;
  });
  while (nStage != 1)
    std::this_thread::yield();
  std::string sRefused;
  try {
    pMain->Release();
  } catch (const InvalidOperationException &e) {
    sRefused = e.Message();
  }
  Check(sRefused == "Main thread ProxyInterface must be destroyed last.", "main released first: " + sRefused);
  Check(pMain->ReferenceCount() == 0, "the refused release leaves the count at 0");
  try {
    pMain->Release(); // still refused: the count stays at 0, never below
  } catch (const InvalidOperationException &) {
  }
  Check(pMain->ReferenceCount() == 0, "a second refused release keeps 0");
  nStage = 2;
  oAux.join();
  Check(pMain->InstanceCount() == 1, "the auxiliary interface is gone");
  Check(pMain->Release() == 0, "the next release shuts down");
  Check(!IsEngineLoaded(), "the engine is unloaded");
  Check(ProxyInterfaceFactory::InterfaceInstance() == nullptr, "the thread has no interface");
  Check(ProxyMutexCount() == 0, "every ProxyMutex is destroyed");
  const std::vector<std::string> lExpected = {"proxy disposed", "thread handler, engine loaded",
                                              "process handler, no proxies"};
  Check(g_lOrder == lExpected, "shutdown order");
  for (const std::string &s : g_lOrder)
    fprintf(stderr, "order: %s\n", s.c_str());
  std::string sRestart;
  try {
    ProxyInterfaceFactory::CreateProxyInterface();
  } catch (const InvalidOperationException &e) {
    sRestart = e.Message();
  }
  Check(sRestart == kRestartRefused, "restart refused: " + sRestart);
  return nFailures;
}

} // namespace

TEST(ProxyInterfaceDeathTest, ShutsDownInOrderOnlyAfterTheLastAuxiliaryAndRefusesARestart)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(_exit(RunShutdownSequence()), testing::ExitedWithCode(0), "");
}

// An event context that a worker thread posts to an object of the main thread reaches the delegate the
// main thread subscribed, in the main thread's processing step; the worker keeps its own context.
TEST(ProxyInterface, AWorkerPostReachesADelegateOnTheMainThread)
{
  ProxyInterfaceImpl *p = Main();
  ProxyObject *pTarget = ProxyTest::NewObject();
  struct Heard final : EventDelegate
  {
    std::atomic<int> nCalls{0};
    std::thread::id oThread;
    int64_t nTargetSeen = -1;
    void Invoke(ProxyObject *pContext, int64_t) override
    {
      oThread = std::this_thread::get_id();
      nTargetSeen = EventContext::OriginalTarget(pContext).nScopedID;
      ++nCalls;
    }
  } oHeard;
  const int64_t nID = p->Subscribe("OzmECNotifyChange", pTarget->ScopedID(), &oHeard, false);
  ASSERT_NE(nID, -1);
  const FullObjectHandle oTarget(pTarget->ScopedID(), pTarget->ThreadID());
  constexpr int c_nPosts = 3;
  ProxyTest::OnAuxThread([&](ProxyInterfaceImpl *pWorker) {
    ProxyObject *pContext = ProxyObject::StaticFindOrCreate(
        pWorker->CreateEngineObjectWithParent("OzmECNotifyChange", nullptr, 0));
    for (int i = 0; i < c_nPosts; ++i)
      pWorker->TriggerEvent(oTarget, pContext);
    EXPECT_TRUE(pContext->IsValid()) << "the posted context stays with the worker";
    pContext->Delete();
  });
  EXPECT_EQ(oHeard.nCalls, 0) << "nothing is delivered before the main thread processes";
  struct Delivered final : IProxyInterface::Condition
  {
    const Heard *pHeard;
    int nRounds = 0;
    bool Test() override { return pHeard->nCalls >= c_nPosts || ++nRounds > 100000; }
  } oDelivered;
  oDelivered.pHeard = &oHeard;
  p->WaitForCondition(oDelivered);
  EXPECT_EQ(oHeard.nCalls, c_nPosts);
  EXPECT_EQ(oHeard.oThread, std::this_thread::get_id());
  EXPECT_EQ(oHeard.nTargetSeen, pTarget->ScopedID());
  p->Unsubscribe(nID);
  pTarget->Delete();
}
