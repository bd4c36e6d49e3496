// Message boxes: which box takes a dispatched context, holding and flushing in arrival order, discarding,
// filtering, boxes for unregistered types, scopes, and the suspension of sub-object change delivery.

#include "OzmLifecycleTestSupport.h"

#include <gmock/gmock.h>

#include <thread>

#include "2_OzmVFS/OzmVFSThread.h"

using testing::ElementsAre;

namespace {

// A context made by the factory and aimed at an object, as the producers make them.
OzmEC_c *MakeContext(uint16_t uType, OzmObj_c *pTarget)
{
  auto *pContext = static_cast<OzmEC_c *>(OzmObj_Create(nullptr, uType));
  pContext->gCurrentTarget.Set(-1, pTarget->GetOzmObjID());
  return pContext;
}

std::string g_sTag;

} // namespace

class OzmMessageBoxTest : public OzmLifecycleTest
{
protected:
  void SetUp() override
  {
    OzmLifecycleTest::SetUp();
    pTarget = Create(uBase);
    uAdded = OzmECOzmObjAdded_c::GetStaticOzmObjType();
    uRemoved = OzmECOzmObjRemoved_c::GetStaticOzmObjType();
    // Every delivery logs the context's object id.
    OzmObjType_SetEventHandler(uBase, "OzmObjAdded", [](OzmObj_c *, OzmEC_c *p) {
      Log().push_back("added " + std::to_string(static_cast<OzmECStrongObjRefList_c *>(p)->Obj));
    });
    OzmObjType_SetEventHandler(uBase, "OzmObjRemoved", [](OzmObj_c *, OzmEC_c *p) {
      Log().push_back("removed " + std::to_string(static_cast<OzmECStrongObjRefList_c *>(p)->Obj));
    });
  }
  // The producer's steps: create, add a reference, dispatch, release.
  void Produce(uint16_t uType, int64_t nTag)
  {
    OzmEC_c *pContext = MakeContext(uType, pTarget);
    static_cast<OzmECStrongObjRefList_c *>(pContext)->Obj = nTag;
    pContext->AddRef();
    OzmMessageBox_GetManager()->Dispatch(pContext);
    pContext->Release();
  }

  OzmObj_c *pTarget = nullptr;
  uint16_t uAdded = 0, uRemoved = 0;
};

TEST_F(OzmMessageBoxTest, NewestAcceptingBoxTakesTheContext)
{
  OzmMessageBoxManager_c *pManager = OzmMessageBox_GetManager();
  const int32_t nBaseline = OzmObj_GetThreadObjCount();
  Produce(uAdded, 1);
  EXPECT_THAT(TakeLog(), ElementsAre("added 1")) << "no box: delivered at once";
  EXPECT_EQ(OzmObj_GetThreadObjCount(), nBaseline) << "and deleted after delivery";

  auto *pAll = static_cast<OzmMessageBox_c *>(pManager->CreateMessageBox(nullptr));
  auto *pOlder = static_cast<OzmMessageBox_c *>(pManager->CreateMessageBoxForType("OzmECOzmObjAdded"));
  auto *pNewer = static_cast<OzmMessageBox_c *>(pManager->CreateMessageBoxForType("OzmECOzmObjAdded"));
  Produce(uAdded, 2);
  Produce(uRemoved, 3);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(pNewer->GetCount(), 1);
  EXPECT_EQ(pOlder->GetCount(), 0) << "invisible to older boxes";
  EXPECT_EQ(pAll->GetCount(), 1) << "a box without types takes what the newer ones refuse";
  EXPECT_EQ(static_cast<OzmObj_c *>(pNewer->GetItem(0))->GetRefCount(), 1)
      << "the box holds the one reference left";

  pManager->DestroyMessageBox(pNewer);
  EXPECT_TRUE(Log().empty()) << "destroyed undelivered";
  Produce(uAdded, 4);
  EXPECT_EQ(pOlder->GetCount(), 1) << "the older box is the newest now";
  pManager->DestroyMessageBox(pOlder);
  pManager->DestroyMessageBox(pAll);
  EXPECT_EQ(pManager->GetBoxCount(), 0);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(OzmObj_GetThreadObjCount(), nBaseline) << "discarded contexts are released and deleted";
  pManager->DestroyMessageBox(pAll); // not in the manager any more: nothing
}

TEST_F(OzmMessageBoxTest, FlushDeliversInArrivalOrderAndFilterDropsWithoutDelivery)
{
  OzmMessageBoxManager_c *pManager = OzmMessageBox_GetManager();
  // A context whose type derives from an accepted type is accepted.
  auto *pBox = static_cast<OzmMessageBox_c *>(pManager->CreateMessageBoxForType("OzmEC"));
  for (int64_t n : {1, 2, 3, 4})
    Produce(n % 2 ? uAdded : uRemoved, n);
  ASSERT_EQ(pBox->GetCount(), 4);
  pBox->Filter([](Ozm::KavraLib::IOzmObj *, void *) { return true; }, nullptr);
  EXPECT_EQ(pBox->GetCount(), 4) << "a predicate that keeps all changes nothing";
  pBox->Filter(
      [](Ozm::KavraLib::IOzmObj *p, void *) { return static_cast<OzmECStrongObjRefList_c *>(p)->Obj != 2; },
      nullptr);
  EXPECT_EQ(pBox->GetCount(), 3);
  pBox->Remove(pBox->GetItem(1));
  pBox->Remove(nullptr);
  EXPECT_TRUE(Log().empty());
  // A handler that produces another held context during the flush: it is delivered in the same flush.
  OzmObjType_SetEventHandler(uBase, "OzmObjRemoved", [](OzmObj_c *pObj, OzmEC_c *) {
    Log().push_back("removed, producing");
    OzmEC_c *p = MakeContext(OzmECOzmObjAdded_c::GetStaticOzmObjType(), pObj);
    static_cast<OzmECStrongObjRefList_c *>(p)->Obj = 9;
    OzmMessageBox_GetManager()->Dispatch(p);
  });
  pBox->Flush();
  EXPECT_THAT(TakeLog(), ElementsAre("added 1", "removed, producing", "added 9"));
  EXPECT_EQ(pBox->GetCount(), 0);
  EXPECT_EQ(pBox->Release(), 0) << "the last release destroys the box through the manager";
  EXPECT_EQ(pManager->GetBoxCount(), 0);
}

TEST_F(OzmMessageBoxTest, BoxesForUnregisteredTypesAcceptNothing)
{
  OzmMessageBoxManager_c *pManager = OzmMessageBox_GetManager();
  auto *pBox = static_cast<OzmMessageBox_c *>(pManager->CreateMessageBoxForType("NoSuchContext"));
  Produce(uAdded, 1);
  EXPECT_EQ(pBox->GetCount(), 0) << "a box meant for other types must not swallow everything";
  EXPECT_THAT(TakeLog(), ElementsAre("added 1"));
  const char *const aNames[] = {"NoSuchContext", "OzmECOzmObjAdded", nullptr};
  auto *pMixed = static_cast<OzmMessageBox_c *>(pManager->CreateMessageBox(aNames));
  Produce(uAdded, 2);
  EXPECT_EQ(pMixed->GetCount(), 1) << "unknown names are skipped";
  EXPECT_THAT(FatalText([&] { pMixed->AddAcceptedType("NoSuchContext"); }),
              testing::HasSubstr("OzmObjType NoSuchContext not found"));
  pManager->DestroyMessageBox(pMixed);
  pManager->DestroyMessageBox(pBox);
}

TEST_F(OzmMessageBoxTest, ScopesDeliverOrDiscardAtTheirEnd)
{
  {
    const OzmMessageBoxScope oScope(1, "OzmECOzmObjAdded", "OzmECOzmObjRemoved");
    Produce(uAdded, 1);
    Produce(uRemoved, 2);
    EXPECT_TRUE(Log().empty());
  }
  EXPECT_THAT(TakeLog(), ElementsAre("added 1", "removed 2"));
  {
    const OzmMessageBoxScope oScope(0, "OzmECOzmObjAdded");
    Produce(uAdded, 3);
    Produce(uRemoved, 4);
  }
  EXPECT_THAT(TakeLog(), ElementsAre("removed 4")) << "the held one is discarded";
  EXPECT_EQ(OzmMessageBox_GetManager()->GetBoxCount(), 0);
}

TEST_F(OzmMessageBoxTest, SuspendedSubObjChangesArriveWhenTheCountDropsBelowOne)
{
  // A stand-in for the sub-object change context: a type named as the real one.
  class SubObjChanged_c : public OzmEC_tc<SubObjChanged_c>
  {
  };
  SubObjChanged_c::RegisterClass("SubObjChanged", "");
  OzmObjType_SetEventHandler(uBase, "SubObjChanged", OZM_TEST_LOGGER("SubObjChanged", "Base"));
  auto Produce = [&] {
    OzmEC_c *p = MakeContext(SubObjChanged_c::GetStaticOzmObjType(), pTarget);
    OzmMessageBox_GetManager()->Dispatch(p);
  };
  OzmMessageBox_SuspendSubObjChanged(1);
  OzmMessageBox_SuspendSubObjChanged(1);
  Produce();
  OzmMessageBox_SuspendSubObjChanged(-1);
  Produce();
  EXPECT_TRUE(Log().empty());
  OzmMessageBox_SuspendSubObjChanged(-1);
  EXPECT_THAT(TakeLog(), ElementsAre("SubObjChanged:Base", "SubObjChanged:Base"));
  Produce();
  EXPECT_THAT(TakeLog(), ElementsAre("SubObjChanged:Base"));
  EXPECT_EQ(OzmMessageBox_GetManager()->GetBoxCount(), 0);
}

TEST_F(OzmMessageBoxTest, EachThreadHasItsOwnManager)
{
  OzmMessageBoxManager_c *pMine = OzmMessageBox_GetManager();
  OzmMessageBoxManager_c *pOther = nullptr;
  std::thread oThread([&] {
    pOther = OzmMessageBox_GetManager();
    pOther->CreateMessageBox(nullptr); // still open when the thread ends: freed with the manager
    OzmVFSThread_RunCleanups();        // what an engine thread does when it ends
  });
  oThread.join();
  EXPECT_NE(pOther, nullptr);
  EXPECT_NE(pOther, pMine);
  EXPECT_EQ(OzmMessageBox_GetManager(), pMine);
}
