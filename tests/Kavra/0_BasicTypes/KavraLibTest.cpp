// The library boundary inside the process: start-up flags, the per-thread object-model and proxy
// connection interfaces, the checking step after a worker failure, the queued-event and deferred-update
// lists and the forwarded-property table.
#include "0_BasicTypes/KavraLib.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "0_BasicTypes/KavraLibStartupFlags.h"
#include "0_BasicTypes/OzmComponentInterfaces.h"
#include "0_BasicTypes/OzmForwardedPropertyTable.h"
#include "0_BasicTypes/OzmObjectModelInterface.h"
#include "0_BasicTypes/OzmProxyThread.h"
#include "0_BasicTypes/OzmRootObj.h"
#include "0_BasicTypes/OzmWeakReferenceListObj.h"
#include "0_BasicTypes/OzmWorkspace.h"
#include "0_BasicTypes/ProxyConnectionInterfaceImpl.h"
#include "2_OzmVFS/OzmVFSThread.h"
#include "2_SceneObjects/OzmNamedObj.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmMessageBox.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmProxyEventObj.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"
#include "common/OzmTestSupport.h"

using namespace Ozm::KavraLib;

namespace {

class KavraLibTest : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_EQ(KavraLib_Init(1), eAPIResultOK); }
  void TearDown() override { KavraLib_DeInit(); }

  static ObjectModelInterfaceImpl *Model() { return ObjectModelInterfaceImpl::GetThreadInstance(); }
  static OzmObj_c *NewNamed() { return OzmObj_Create(nullptr, OzmNamedObj_GetTypeID()); }
  // The cause of an exception object, or "" for anything else; the object is released.
  static std::string Cause(IOzmObj *pResult)
  {
    if (!pResult) return "";
    OzmObj_c *pObj = static_cast<OzmObj_c *>(pResult);
    std::string s = OzmObj_IsKindOf(pObj, OzmECException_c::GetStaticOzmObjType())
                        ? static_cast<OzmECException_c *>(pObj)->cCause.GetNonNullBuffer()
                        : "";
    OzmObj_DeleteOzmObj(pObj, 0);
    return s;
  }
};

TEST_F(KavraLibTest, StartUpStoresTheDefaultFlagsAndCountsNestedStarts)
{
  EXPECT_EQ(*KavraLib_GetStartupFlags(), 0x883) << "1 stands for the default";
  EXPECT_TRUE(KavraLib_IsStartupFlagSet());
  EXPECT_EQ(KavraLib_GetStartupCounter(), 1);
  EXPECT_EQ(KavraLib_Init(0x100), eAPIResultOK);
  EXPECT_EQ(*KavraLib_GetStartupFlags(), 0x883) << "a nested Init only counts";
  EXPECT_EQ(KavraLib_GetStartupCounter(), 2);
  EXPECT_EQ(KavraLib_DeInit(), eAPIResultOK);
  EXPECT_NE(OzmWorkspace_c::GetInstance(), nullptr);
  EXPECT_EQ(KavraLib_GetRootObjectID(), OzmObj_GetOzmObjID(OzmWorkspace_c::GetInstance()));
  // The start turns the list of throttled controller events on (the frame step flushes it).
  EXPECT_FALSE(OzmQueuedEvents_Throttle(NewNamed(), 5, OzmECException_c::Create("e", -1), 0));
  EXPECT_EQ(OzmQueuedEvents_GetCount(), 1) << "the event was noted";
}

TEST_F(KavraLibTest, ObjectCreationFailuresComeBackAsExceptionsAndLeaveNothing)
{
  EXPECT_EQ(Model()->GetObjectByID(-1), nullptr);
  const IObjectTypeDescriptor *pNamed = Model()->FindObjectTypeDescriptor("OzmNamedObject");
  ASSERT_NE(pNamed, nullptr);
  EXPECT_EQ(Model()->CreateObject(nullptr, nullptr, -1, 0), nullptr);

  const int64_t nTaken = KavraLib_GetRootObjectID();
  const int32_t nBefore = Model()->GetThreadObjectCount();
  const std::string sCause = Cause(Model()->CreateObject(pNamed, nullptr, nTaken, 0));
  EXPECT_EQ(sCause.rfind("INVALIDARGUMENT:", 0), 0u) << sCause;
  EXPECT_EQ(Model()->GetThreadObjectCount(), nBefore);

  // A child goes into the parent's list; flag 8 marks it as the proxy's own.
  OzmObj_c *pParent = NewNamed();
  IOzmObj *pChild = Model()->CreateChildObject(pNamed, pParent, -1, eObjectModelCreateByProxy);
  ASSERT_NE(pChild, nullptr);
  EXPECT_EQ(pChild->GetParent(), pParent);
  EXPECT_TRUE(static_cast<OzmObj_c *>(pChild)->uFlags & OZMOBJ_CREATED_BY_PROXY);
  // Both are left behind on purpose: the shut-down deletes them while their types still exist.
}

TEST_F(KavraLibTest, WriteBracketRefusesReadOnlyObjectsAndTracksTheChange)
{
  OzmObj_c *pObj = NewNamed();
  const IPropertyDescriptor *pName = pObj->GetObjTypeDescriptor()->FindProperty("Name");
  ASSERT_NE(pName, nullptr);

  EXPECT_EQ(Model()->CheckSubObjWrite(pObj, pName), nullptr);
  EXPECT_EQ(Model()->GetChangeContextDepth(), 1);
  static_cast<OzmNamedObj_c *>(pObj)->cName.Assign("renamed");
  pObj->SetModified(false);
  EXPECT_EQ(Model()->NotifySubObjChanged(pObj, pName, false), nullptr);
  EXPECT_EQ(Model()->GetChangeContextDepth(), 0);
  EXPECT_TRUE(pObj->isModified);

  pObj->MakeReadOnly();
  EXPECT_EQ(Cause(Model()->CheckSubObjWrite(pObj, pName)), "READONLY:Attempting to modify read-only object.");
  EXPECT_EQ(Model()->GetChangeContextDepth(), 0);
}

TEST_F(KavraLibTest, NestedUpdatesShareOneBoxUntilTheOutermostEnd)
{
  OzmMessageBoxManager_c *pManager = OzmMessageBox_GetManager();
  const int32_t nBoxes = pManager->GetBoxCount();
  IMessageBox *pBox = Model()->BeginUpdate();
  EXPECT_EQ(Model()->BeginUpdate(), pBox);
  Model()->EndUpdate();
  EXPECT_EQ(pManager->GetBoxCount(), nBoxes + 1);
  Model()->EndUpdate();
  EXPECT_EQ(pManager->GetBoxCount(), nBoxes);
  Model()->EndUpdate(); // one end too many changes nothing
  EXPECT_EQ(pManager->GetBoxCount(), nBoxes);
}

TEST_F(KavraLibTest, FindObjectsListsTheThreadOrAnObjectsTree)
{
  auto Count = [](IOzmObj *pList) {
    const int32_t n =
        static_cast<OzmWeakReferenceListObj_c *>(static_cast<OzmObj_c *>(pList))->Objects.GetCount();
    OzmObj_DeleteOzmObj(static_cast<OzmObj_c *>(pList), 0);
    return n;
  };
  const int32_t nObjects = Model()->GetThreadObjectCount();
  EXPECT_EQ(Count(Model()->FindObjects(nullptr, nullptr, nullptr, false, nullptr)), nObjects);
  EXPECT_EQ(Count(Model()->FindObjects(Model()->FindObjectTypeDescriptor("OzmScene"), nullptr, nullptr, false,
                                       nullptr)),
            1);
  // Below the workspace: command stack, project library, scene, project, camera.
  OzmObj_c *pWorkspace = OzmWorkspace_c::GetInstance();
  EXPECT_EQ(Count(Model()->FindObjects(nullptr, pWorkspace, nullptr, true, nullptr)), 5);
  EXPECT_EQ(Count(Model()->FindObjects(nullptr, pWorkspace, nullptr, false, nullptr)), 3);
  EXPECT_EQ(Count(Model()->FindObjects(Model()->FindObjectTypeDescriptor("OzmProjectLibrary"), pWorkspace, nullptr,
                                       false, nullptr)),
            1);
}

std::vector<std::pair<IOzmObj *, intptr_t>> g_lCalls;
void OnDestroyed(IOzmObj *pObj, void *pUser)
{
  g_lCalls.push_back({pObj, (intptr_t)pUser});
}

TEST_F(KavraLibTest, DestroyedCallbacksRunInRegistrationOrder)
{
  Model()->AddObjectDestroyedCallback(&OnDestroyed, (void *)1);
  Model()->AddObjectDestroyedCallback(&OnDestroyed, (void *)2);
  Model()->RemoveObjectDestroyedCallback(&OnDestroyed, (void *)3); // never added: nothing
  OzmObj_c *pObj = NewNamed();
  g_lCalls.clear();
  OzmObj_DeleteOzmObj(pObj, 1);
  ASSERT_EQ(g_lCalls.size(), 2u);
  EXPECT_EQ(g_lCalls[0].second, 1);
  EXPECT_EQ(g_lCalls[1].second, 2);
  Model()->RemoveObjectDestroyedCallback(&OnDestroyed, (void *)1);
  g_lCalls.clear();
  OzmObj_DeleteOzmObj(NewNamed(), 1);
  ASSERT_EQ(g_lCalls.size(), 1u);
  EXPECT_EQ(g_lCalls[0].second, 2);
}

// A sink that writes what it is asked into one log.
struct TestSink_c final : public ProxyEventSink
{
  TestSink_c(std::string sNameArg, std::vector<std::string> *pLogArg)
      : sName(std::move(sNameArg)), pLog(pLogArg)
  {}
  void OnEvent(int64_t, int64_t) override
  {
    pLog->push_back(sName + ".OnEvent");
    if (pHandle) pHandle->isEventHandled = 1;
  }
  void OnLastError(const char *) override { pLog->push_back(sName + ".OnLastError"); }
  void RunHandlerList1() override { pLog->push_back(sName + ".1"); }
  bool QueryHandlerList4() override
  {
    pLog->push_back(sName + ".4");
    return isAnswer;
  }
  bool IsBusy() override { return isAnswer; }
  void RunHandlerList2() override { pLog->push_back(sName + ".2"); }
  void RunHandlerList3(int32_t nFlag) override { pLog->push_back(sName + ".3:" + std::to_string(nFlag)); }
  std::string sName;
  std::vector<std::string> *pLog;
  bool isAnswer = false;
  OzmEC_c *pHandle = nullptr; // set: OnEvent marks this context handled
};

TEST_F(KavraLibTest, SinkTableReusesFreedEntriesAndIsWalkedInOrder)
{
  ProxyConnectionInterfaceImpl_c *p = ProxyConnectionInterfaceImpl_c::GetThreadInstance();
  std::vector<std::string> lLog;
  TestSink_c oA("A", &lLog), oB("B", &lLog), oC("C", &lLog);
  p->AddEventSink(&oA);
  p->AddEventSink(&oB);
  EXPECT_EQ(p->RemoveEventSink(&oA), 2);
  p->AddEventSink(&oC);
  EXPECT_EQ(p->GetSink(0), &oC);
  p->Process(0);
  p->RunSinkHandlerList2();
  p->RunSinkHandlerList3(5);
  EXPECT_EQ(lLog, (std::vector<std::string>{"C.1", "B.1", "C.2", "B.2", "C.3:5", "B.3:5"}));
  lLog.clear();
  EXPECT_FALSE(p->ProcessCheckFatal());
  EXPECT_FALSE(p->IsAnySinkBusy());
  oB.isAnswer = true;
  EXPECT_TRUE(p->ProcessCheckFatal());
  EXPECT_TRUE(p->IsAnySinkBusy());
  EXPECT_EQ(lLog, (std::vector<std::string>{"C.4", "B.4", "C.4", "B.4"}))
      << "no RunHandlerList1 in the check";

  // Events: every sink in order until one marks the context handled; nothing once the object has gone.
  OzmECException_c *pContext = OzmECException_c::Create("x", -1);
  OzmObj_c *pProxyEventObj = NewNamed();
  lLog.clear();
  oC.pHandle = pContext;
  p->DeliverEvent(pContext, OzmObj_GetOzmObjID(pProxyEventObj));
  EXPECT_EQ(lLog, (std::vector<std::string>{"C.OnEvent"}));
  lLog.clear();
  oC.pHandle = nullptr;
  pContext->isEventHandled = 0;
  p->DeliverEvent(pContext, OzmObj_GetOzmObjID(pProxyEventObj));
  EXPECT_EQ(lLog, (std::vector<std::string>{"C.OnEvent", "B.OnEvent"}));
  lLog.clear();
  const int64_t nGone = OzmObj_GetOzmObjID(pProxyEventObj);
  OzmObj_DeleteOzmObj(pProxyEventObj, 1);
  p->DeliverEvent(pContext, nGone);
  EXPECT_TRUE(lLog.empty());
  p->RemoveEventSink(&oB);
  p->RemoveEventSink(&oC);
}

TEST_F(KavraLibTest, SubscriptionsDropTheContextPrefixAndReportTheNewId)
{
  ProxyConnectionInterfaceImpl_c *p = ProxyConnectionInterfaceImpl_c::GetThreadInstance();
  int64_t nID = 0;
  p->SubscribeEvent("NoSuchEvent", "OzmObj", 0, nullptr, &nID, 0);
  EXPECT_EQ(nID, -1) << "an unknown event subscribes nothing";

  // What the reported id names: "<event id>/<observed type id>" of a proxy event object, "" for none.
  std::vector<std::string> lSubscribed;
  auto Record = [&] {
    auto *pObj = dynamic_cast<OzmProxyEventObj_c *>(nID >= 0 ? OzmObj_GetOzmObjByID(nID) : nullptr);
    lSubscribed.push_back(pObj ? std::to_string(pObj->eEventType) + "/" + std::to_string(pObj->uObservedType)
                               : "");
  };
  p->SubscribeEvent("OzmECRun", "OzmObj", 0, nullptr, &nID, 0);
  EXPECT_NE(nID, -1);
  Record();
  p->SubscribeEvent("Run", nullptr, 0, nullptr, &nID, 0);
  Record();
  p->SubscribeEventW(u"OzmECRun", nullptr, 0, nullptr, &nID, 0);
  Record();
  p->SubscribeEventW(nullptr, u"OzmScene", 0, nullptr, &nID, 0);
  Record();
  const std::string sRun = std::to_string(OzmEventType_FindIDByName("Run", 0));
  const std::string sObj = std::to_string(OzmObjType_FindIDByName("OzmObj", 0));
  EXPECT_EQ(lSubscribed, (std::vector<std::string>{sRun + "/" + sObj, sRun + "/0", sRun + "/0", ""}));
}

TEST_F(KavraLibTest, AttachAndDetachDoNothingOnTheMainThread)
{
  ProxyConnectionInterfaceImpl_c *p = ProxyConnectionInterfaceImpl_c::GetThreadInstance();
  p->AttachThread();
  EXPECT_EQ(OzmVFSProxyThread_Get(), nullptr);
  p->DetachThread();
  OzmVFSProxyThread_Detach(); // never attached: nothing
  EXPECT_EQ(OzmVFSProxyThread_Get(), nullptr);
}

TEST_F(KavraLibTest, AnAttachedThreadIsAProxyThreadWithItsOwnRootObject)
{
  std::string sName;
  bool isRoot = false, isGone = false;
  int64_t nSpace = 0;
  std::thread([&] {
    ProxyConnectionInterfaceImpl_c *p = ProxyConnectionInterfaceImpl_c::GetThreadInstance();
    p->AttachThread();
    p->AttachThread(); // attached already: nothing
    if (OzmVFSProxyThread_c *pThread = OzmVFSProxyThread_Get()) sName = pThread->GetName();
    isRoot = OzmRootObj_c::GetInstance() != nullptr;
    nSpace = OzmObj_GetCurrentThreadID();
    p->Process(0);
    p->DetachThread();
    isGone = !OzmVFSProxyThread_Get() && !OzmObj_HasObjTable();
  }).join();
  EXPECT_EQ(sName, "Proxy thread");
  EXPECT_EQ(isRoot, OzmRootObj_c::GetObjTypeID() != 0) << "made once the root object's type is registered";
  EXPECT_NE(nSpace, OzmObj_GetCurrentThreadID());
  EXPECT_TRUE(isGone);
}

// A failure recorded by another thread is seen by the checking step, which then never pumps again.
TEST_F(KavraLibTest, WorkerFailureTurnsEveryCheckIntoTheFatalException)
{
  ProxyConnectionInterfaceImpl_c *p = ProxyConnectionInterfaceImpl_c::GetThreadInstance();
  std::vector<std::string> lLog;
  TestSink_c oSink("S", &lLog);
  p->AddEventSink(&oSink);
  std::atomic<bool> isStart{false};
  std::thread oWorker([&] {
    while (!isStart.load())
      std::this_thread::yield();
    OzmVFSThread_SetWorkerFailure("worker broke");
  });
  isStart = true;
  int nThrows = 0;
  std::string sText;
  for (int i = 0; i < 1000000 && nThrows < 3; ++i) {
    try {
      p->ProcessCheckFatal();
    } catch (const FatalException &e) {
      ++nThrows;
      sText = e.GetText();
    }
    if (!nThrows) std::this_thread::yield();
  }
  oWorker.join();
  EXPECT_EQ(nThrows, 3);
  EXPECT_EQ(sText, "worker broke");
  EXPECT_STREQ(KavraLib_GetLastError(), "worker broke") << "through the fatal-error callback";
  lLog.clear();
  EXPECT_THROW(ProxyConnectionInterfaceImpl_c::ProcessCheckFatalNested(), FatalException);
  EXPECT_FALSE(ProxyConnectionInterfaceImpl_c::IsProcessCheckNested());
  EXPECT_TRUE(lLog.empty()) << "a failed check does not pump";
  p->RemoveEventSink(&oSink);
  EXPECT_EQ(KavraLib_DeInit(), eAPIResultFatalError);
}

int64_t g_nNow = 0;
int64_t TestClock()
{
  return g_nNow;
}

TEST_F(KavraLibTest, QueuedEventsHoldRepeatsWithinTheDelay)
{
  OzmQueuedEvents_SetClock(&TestClock);
  OzmQueuedEvents_Enable();
  OzmObj_c *pTarget = NewNamed();
  OzmECException_c *pEvent = OzmECException_c::Create("e", -1);
  auto Copy = [](int32_t i) { return OzmQueuedEvents_Get(i)->nPendingCopyID; };

  g_nNow = 1000;
  EXPECT_FALSE(OzmQueuedEvents_Throttle(pTarget, 5, pEvent, 0)) << "the first is delivered at once";
  ASSERT_EQ(OzmQueuedEvents_GetCount(), 1);
  EXPECT_EQ(OzmQueuedEvents_Get(0)->nDelayMs, 40);
  g_nNow = 1010;
  EXPECT_TRUE(OzmQueuedEvents_Throttle(pTarget, 5, pEvent, 0));
  const int64_t nCopy = Copy(0);
  ASSERT_NE(OzmObj_GetOzmObjByID(nCopy), nullptr);
  EXPECT_TRUE(OzmQueuedEvents_Throttle(pTarget, 5, pEvent, 0));
  EXPECT_EQ(Copy(0), nCopy) << "the copy of the same type is reused";
  OzmQueuedEvents_Flush();
  EXPECT_EQ(OzmQueuedEvents_GetCount(), 1) << "not due yet";
  g_nNow = 1040;
  OzmQueuedEvents_Flush();
  EXPECT_EQ(OzmQueuedEvents_GetCount(), 0);
  EXPECT_EQ(OzmObj_GetOzmObjByID(nCopy), nullptr) << "delivered, then deleted";

  // An event after the delay goes at once and restarts it.
  EXPECT_FALSE(OzmQueuedEvents_Throttle(pTarget, 5, pEvent, 0));
  g_nNow = 1100;
  EXPECT_FALSE(OzmQueuedEvents_Throttle(pTarget, 5, pEvent, 0));
  EXPECT_EQ(OzmQueuedEvents_Get(0)->nTimeStampMs, 1100);

  // Three entries, only the first due: the others keep their copies; a gone target drops its entry.
  OzmObj_c *pSecond = NewNamed();
  OzmObj_c *pThird = NewNamed();
  g_nNow = 1120;
  OzmQueuedEvents_Throttle(pTarget, 5, pEvent, 0);
  OzmQueuedEvents_Throttle(pSecond, 5, pEvent, 100);
  OzmQueuedEvents_Throttle(pSecond, 5, pEvent, 100);
  OzmQueuedEvents_Throttle(pThird, 5, pEvent, 100);
  OzmQueuedEvents_Throttle(pThird, 5, pEvent, 100);
  ASSERT_EQ(OzmQueuedEvents_GetCount(), 3);
  g_nNow = 1141;
  OzmQueuedEvents_Flush();
  ASSERT_EQ(OzmQueuedEvents_GetCount(), 2);
  for (int32_t i = 0; i < 2; ++i)
    EXPECT_NE(OzmObj_GetOzmObjByID(Copy(i)), nullptr);
  OzmObj_DeleteOzmObj(pThird, 1);
  g_nNow = 1300;
  OzmQueuedEvents_Flush();
  EXPECT_EQ(OzmQueuedEvents_GetCount(), 0);

  OzmQueuedEvents_DisableAndClear();
  EXPECT_FALSE(OzmQueuedEvents_Throttle(pTarget, 5, pEvent, 0)) << "disabled";
  EXPECT_EQ(OzmQueuedEvents_GetCount(), 0);
  OzmQueuedEvents_SetClock(nullptr);
}

TEST_F(KavraLibTest, DeferredUpdatesListEachObjectOnce)
{
  OzmObj_c *pObj = NewNamed();
  OzmDeferredUpdates_Add(OzmObj_GetOzmObjID(pObj));
  OzmDeferredUpdates_Add(OzmObj_GetOzmObjID(pObj));
  OzmDeferredUpdates_Add(123456789); // gone by the resume: skipped
  EXPECT_EQ(OzmDeferredUpdates_GetCount(), 2);
  OzmDeferredUpdates_Resume();
  EXPECT_EQ(OzmDeferredUpdates_GetCount(), 0);
}

TEST_F(KavraLibTest, ForwardedPropertiesOfRegisteredOwnersOnly)
{
  int32_t nRows = 0;
  const OzmForwardedPropertyRow_s *pRows = OzmForwardedPropertyTable_GetRows(&nRows);
  ASSERT_EQ(nRows, 8);
  EXPECT_STREQ(pRows[0].szForwardedName, "IsPivotPointVisible");
  EXPECT_EQ(OzmObjType_FindIDByName("OzmViewer", 1), 0) << "its rows were skipped at start-up";

  // A test owner whose member refers to a named object forwards its name three times.
  static OzmSubObjTypeContextObjRef_c s_oToNamed(OzmNamedObj_GetTypeID(), 1);
  const uint16_t uOwner =
      OzmObjType_Register("OzmTestObject", "OzmNamedObject", 256, "T", "T", "", nullptr, nullptr);
  OzmObjType_AddSubObjByIDs(uOwner, OzmObjType_FindIDByName("OzmObjRef", 0), 200, "oMovableObject", "Movable",
                            "", 0, "Data", &s_oToNamed, nullptr);
  OzmForwardedPropertyTable_Register();
  const OzmObjType_c *pOwner = OzmObjType_GetObjType(uOwner);
  ASSERT_EQ(pOwner->GetForwardedPropertyCount(), 3);
  const char *aszNames[] = {"MovableName", "MovableName1", "MovableName2"};
  for (int32_t i = 0; i < 3; ++i) {
    const ForwardedPropertyInfo o = pOwner->GetForwardedProperty(i);
    EXPECT_STREQ(o.szForwardedName, aszNames[i]);
    EXPECT_STREQ(o.pTarget->GetName(), "Name");
    EXPECT_EQ(o.aOptions[0], 1);
    EXPECT_EQ(o.aOptions[1], 0);
  }
}

} // namespace
