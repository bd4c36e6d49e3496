// The object lifecycle: the order of the events of create, clone and delete (handlers logging at every
// level), deletes from inside handlers, shared children, moving, edit-mode batching, change reports through
// message boxes, and the detach and adopt sides of posting.

#include "OzmLifecycleTestSupport.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// Subscribes to every object through the event relay and records what the relay hands it.
class TestRelayRecorder_c : public OzmObj_tc<TestRelayRecorder_c>
{
};

// A member kind whose handlers log, for "EndCreate" on the members and the copies of values.
void OnMemberEndCreate(void *, uint16_t, OzmEC_c *)
{
  Log().push_back("EndCreate:member");
}

void OnMemberCopy(void *pValue, uint16_t, OzmEC_c *pContext)
{
  *static_cast<int32_t *>(pValue) =
      *static_cast<const int32_t *>(static_cast<OzmECCopySubObj_c *>(pContext)->pSource);
  Log().push_back("CopySubObject:member");
}

const int32_t c_nDefault = 42;

void LogEndCreateClone(OzmObj_c *, OzmEC_c *pContext)
{
  const int64_t nSource = static_cast<OzmECEndCreate_c *>(pContext)->nCloneSourceID;
  Log().push_back(nSource == -1 ? "EndCreate:Leaf" : "EndCreate:Leaf clone");
}

void OnCounterEndCreate(void *pValue, uint16_t, OzmEC_c *)
{
  *static_cast<int32_t *>(pValue) = 7;
  Log().push_back("EndCreate:counter");
}

} // namespace

class OzmObjLifecycleTest : public OzmLifecycleTest
{
protected:
  void SetUp() override
  {
    OzmLifecycleTest::SetUp();
    const uint16_t uValue = Value("TestValue", 4);
    OzmObjType_SetTypeEventHandler("TestValue", "EndCreate", &OnMemberEndCreate);
    OzmObjType_SetTypeEventHandler("TestValue", "CopySubObject", &OnMemberCopy);
    OzmObjType_AddSubObjByIDs(uBase, uValue, (int32_t)offsetof(TestBase_c, nBase), "nBase", "Base", "", 0,
                              "Parameters", nullptr, &c_nDefault);
  }

  // Handlers on every level of Base <- Middle <- Leaf for the lifecycle events, and on the holder for
  // the parent's events.
  void LogEverything()
  {
    const char *aszEvents[] = {"EndCreate", "UpdateInternalData", "NotifyChange", "BeginDelete", "EndDelete"};
    for (const char *szEvent : aszEvents) {
      const std::string s(szEvent);
      if (s == "EndCreate") {
        OzmObjType_SetEventHandler(uBase, szEvent, OZM_TEST_LOGGER("EndCreate", "Base"));
        OzmObjType_SetEventHandler(uMiddle, szEvent, OZM_TEST_LOGGER("EndCreate", "Middle"));
        OzmObjType_SetEventHandler(uLeaf, szEvent, &LogEndCreateClone);
      } else if (s == "UpdateInternalData") {
        OzmObjType_SetEventHandler(uBase, szEvent, OZM_TEST_LOGGER("UpdateInternalData", "Base"));
        OzmObjType_SetEventHandler(uMiddle, szEvent, OZM_TEST_LOGGER("UpdateInternalData", "Middle"));
        OzmObjType_SetEventHandler(uLeaf, szEvent, OZM_TEST_LOGGER("UpdateInternalData", "Leaf"));
      } else if (s == "NotifyChange") {
        OzmObjType_SetEventHandler(uBase, szEvent, OZM_TEST_LOGGER("NotifyChange", "Base"));
        OzmObjType_SetEventHandler(uMiddle, szEvent, OZM_TEST_LOGGER("NotifyChange", "Middle"));
        OzmObjType_SetEventHandler(uLeaf, szEvent, OZM_TEST_LOGGER("NotifyChange", "Leaf"));
      } else if (s == "BeginDelete") {
        OzmObjType_SetEventHandler(uBase, szEvent, OZM_TEST_LOGGER("BeginDelete", "Base"));
        OzmObjType_SetEventHandler(uMiddle, szEvent, OZM_TEST_LOGGER("BeginDelete", "Middle"));
        OzmObjType_SetEventHandler(uLeaf, szEvent, OZM_TEST_LOGGER("BeginDelete", "Leaf"));
      } else {
        OzmObjType_SetEventHandler(uBase, szEvent, OZM_TEST_LOGGER("EndDelete", "Base"));
        OzmObjType_SetEventHandler(uMiddle, szEvent, OZM_TEST_LOGGER("EndDelete", "Middle"));
        OzmObjType_SetEventHandler(uLeaf, szEvent, OZM_TEST_LOGGER("EndDelete", "Leaf"));
      }
    }
    OzmObjType_SetEventHandler(uLeaf, "Alloc", [](OzmObj_c *p, OzmEC_c *pContext) {
      Log().push_back("Alloc");
      OzmObj_tc<TestLeaf_c, TestMiddle_c>::Alloc(p, pContext);
    });
    OzmObjType_SetEventHandler(uLeaf, "NotifyChangeParent", OZM_TEST_LOGGER("NotifyChangeParent", "Leaf"));
    OzmObjType_SetEventHandler(uLeaf, "PrepareDelete", OZM_TEST_LOGGER("PrepareDelete", "Leaf"));
    OzmObjType_SetEventHandler(uHolder, "NewChild", OZM_TEST_LOGGER("NewChild", "Parent"));
    OzmObjType_SetEventHandler(uHolder, "DeleteChild", OZM_TEST_LOGGER("DeleteChild", "Parent"));
    OzmObjType_SetEventHandler(uHolder, "OzmObjAdded", OZM_TEST_LOGGER("OzmObjAdded", "Parent"));
    OzmObjType_SetEventHandler(uHolder, "OzmObjRemoved", OZM_TEST_LOGGER("OzmObjRemoved", "Parent"));
  }

  static std::vector<std::string> CreateOrder(const char *szEndCreateLeaf = "EndCreate:Leaf")
  {
    return {"Alloc",
            "EndCreate:member",
            "CopySubObject:member",
            "EndCreate:Base",
            "EndCreate:Middle",
            szEndCreateLeaf,
            "OzmObjAdded:Parent",
            "NewChild:Parent",
            "NotifyChangeParent:Leaf",
            "UpdateInternalData:Base",
            "UpdateInternalData:Middle",
            "UpdateInternalData:Leaf",
            "NotifyChange:Base",
            "NotifyChange:Middle",
            "NotifyChange:Leaf"};
  }
  static std::vector<std::string> DeleteOrder()
  {
    return {"NotifyChange:Base",  "NotifyChange:Middle", "NotifyChange:Leaf", "PrepareDelete:Leaf",
            "BeginDelete:Leaf",   "BeginDelete:Middle",  "BeginDelete:Base",  "OzmObjRemoved:Parent",
            "DeleteChild:Parent", "EndDelete:Leaf",      "EndDelete:Middle",  "EndDelete:Base"};
  }
};

TEST_F(OzmObjLifecycleTest, CreateAndDeleteRaiseTheLifecycleInOrder)
{
  TestHolder_c *pParent = CreateHolder();
  LogEverything();
  TakeLog();
  OzmObj_c *pLeaf = Create(uLeaf, pParent);
  // The container's "added" follows the creation's "EndCreate"s: the object joins before they run, and the
  // owner hears of it as soon as it is in.
  std::vector<std::string> vExpected = CreateOrder();
  vExpected.erase(vExpected.begin() + 6);
  vExpected.insert(vExpected.begin() + 1, "OzmObjAdded:Parent");
  EXPECT_THAT(TakeLog(), ElementsAreArray(vExpected));
  EXPECT_EQ(static_cast<TestLeaf_c *>(pLeaf)->nBase, 42) << "the registered default";
  EXPECT_EQ(pLeaf->uFlags & (OZMOBJ_CREATING | OZMOBJ_UNMANAGED), 0u);

  OzmObj_DeleteOzmObj(pLeaf, 1);
  EXPECT_THAT(TakeLog(), ElementsAreArray(DeleteOrder()));
  EXPECT_EQ(pParent->GetChildCount(), 0);

  // Without notify: no "NewChild", no "NotifyChange", and the relay hears nothing of the new object (the
  // container's notifications are contexts of their own, delivered with relay).
  static std::vector<std::pair<int64_t, uint16_t>> s_vRelayed;
  const uint16_t uRecorder =
      OzmObj_RegisterClass<TestRelayRecorder_c, OzmObj_c>("TestRelayRecorder", "OzmObj", "", "", "", nullptr);
  OzmObj_c *pRecorder = Create(uRecorder);
  OzmObjType_SetEventHandlerByID(
      uRecorder, OzmEventType_GetRelayEventType(OzmECEndCreate_c::GetEventType()),
      +[](OzmObj_c *, OzmEC_c *c) {
        s_vRelayed.push_back({c ? c->gOriginalTarget.nObjID : -1, OzmECEndCreate_c::GetEventType()});
      });
  OzmObjType_SetEventHandlerByID(
      uRecorder, OzmEventType_GetRelayEventType(OzmECNewChild_c::GetEventType()),
      +[](OzmObj_c *, OzmEC_c *c) {
        s_vRelayed.push_back({c ? c->gOriginalTarget.nObjID : -1, OzmECNewChild_c::GetEventType()});
      });
  for (uint16_t uEvent : {OzmECEndCreate_c::GetEventType(), OzmECNewChild_c::GetEventType()})
    OzmEventRelay_SubscribeToAll(uEvent, OZMEVENTRELAY_PHASE_AFTER, pRecorder, "test", 0);
  s_vRelayed.clear();
  TakeLog();
  const int64_t nQuiet = Create(uLeaf, pParent, 0)->GetOzmObjID();
  const std::vector<std::string> vQuiet = TakeLog();
  EXPECT_EQ(std::count(vQuiet.begin(), vQuiet.end(), "NewChild:Parent"), 0);
  EXPECT_EQ(std::count(vQuiet.begin(), vQuiet.end(), "NotifyChange:Leaf"), 0);
  for (const auto &r : s_vRelayed) {
    EXPECT_NE(r.first, nQuiet);
    EXPECT_NE(r.second, OzmECNewChild_c::GetEventType());
  }
  s_vRelayed.clear();
  const int64_t nLoud = Create(uLeaf, pParent, 1)->GetOzmObjID();
  EXPECT_NE(std::find(s_vRelayed.begin(), s_vRelayed.end(),
                      std::make_pair(nLoud, OzmECEndCreate_c::GetEventType())),
            s_vRelayed.end());
}

TEST_F(OzmObjLifecycleTest, DeletingATreeDeletesChildrenBeforeTheParentEnds)
{
  TestHolder_c *pRoot = CreateHolder();
  TestHolder_c *pMid = CreateHolder(pRoot);
  OzmObj_c *pLeaf = Create(uLeaf, pMid);
  LogEverything();
  OzmObjType_SetEventHandler(uHolder, "BeginDelete", OZM_TEST_LOGGER("BeginDelete", "Holder"));
  OzmObjType_SetEventHandler(uHolder, "EndDelete", OZM_TEST_LOGGER("EndDelete", "Holder"));
  OzmObjType_SetEventHandler(uHolder, "PrepareDelete", OZM_TEST_LOGGER("PrepareDelete", "Holder"));
  TakeLog();
  (void)pLeaf;
  OzmObj_DeleteOzmObj(pMid, 1);
  EXPECT_THAT(TakeLog(), ElementsAre("PrepareDelete:Holder",
                                     // the leaf, which only the container held
                                     "NotifyChange:Base", "NotifyChange:Middle", "NotifyChange:Leaf",
                                     "PrepareDelete:Leaf", "BeginDelete:Leaf", "BeginDelete:Middle",
                                     "BeginDelete:Base", "OzmObjRemoved:Parent", "DeleteChild:Parent",
                                     "EndDelete:Leaf", "EndDelete:Middle", "EndDelete:Base",
                                     // the middle holder itself
                                     "BeginDelete:Holder", "OzmObjRemoved:Parent", "DeleteChild:Parent",
                                     "EndDelete:Holder"));
  EXPECT_EQ(ObjCountWithoutListeners(), 1);
}

TEST_F(OzmObjLifecycleTest, CloneRunsTheCreationWithTheSourceAndCopiesTheTree)
{
  TestHolder_c *pParent = CreateHolder();
  auto *pSource = static_cast<TestLeaf_c *>(Create(uLeaf, pParent));
  pSource->nBase = 7;
  OzmObj_c *pGrandchild = Create(uBase, pSource);
  pSource->SetCloneNotifyFlag(true);
  static int64_t s_nCloneTarget = 0;
  OzmObjType_SetEventHandler(uLeaf, "CloneSerializationContextList", [](OzmObj_c *, OzmEC_c *p) {
    s_nCloneTarget = static_cast<OzmECCloneSerializationContextList_c *>(p)->oCloneTarget;
    Log().push_back("CloneSerializationContextList:Leaf");
  });
  LogEverything();
  TakeLog();
  Ozm::KavraLib::IOzmObj *pResult = pSource->Clone(pParent, nullptr, true);
  auto *pClone = dynamic_cast<TestLeaf_c *>(pResult);
  ASSERT_NE(pClone, nullptr);
  std::vector<std::string> vExpected = CreateOrder("EndCreate:Leaf clone");
  vExpected.erase(vExpected.begin() + 6);
  vExpected.insert(vExpected.begin() + 1, "OzmObjAdded:Parent");
  // Created without its own update: the values are copied first, then the update runs.
  vExpected.erase(vExpected.begin() + 9, vExpected.begin() + 12);
  const std::vector<std::string> vCopy = {"CopySubObject:member", "UpdateInternalData:Base",
                                          "UpdateInternalData:Middle", "UpdateInternalData:Leaf"};
  vExpected.insert(vExpected.end(), vCopy.begin(), vCopy.end());
  std::vector<std::string> vLog = TakeLog();
  ASSERT_GE(vLog.size(), vExpected.size());
  EXPECT_EQ(std::vector<std::string>(vLog.begin(), vLog.begin() + (long)vExpected.size()), vExpected);
  EXPECT_EQ(vLog.back(), "NotifyChange:Leaf") << "the interface's closing change report";
  EXPECT_NE(std::find(vLog.begin(), vLog.end(), "CloneSerializationContextList:Leaf"), vLog.end());
  EXPECT_EQ(s_nCloneTarget, pClone->GetOzmObjID());

  EXPECT_EQ(pClone->nBase, 7);
  EXPECT_NE(pClone->GetOzmObjID(), pSource->GetOzmObjID()) << "same scope: never the source's id";
  EXPECT_EQ(pClone->GetParentObj(), pParent);
  ASSERT_EQ(pClone->GetChildCount(), 1);
  EXPECT_NE(pClone->GetChildObj(0), pGrandchild);
  EXPECT_EQ(pClone->GetChildObj(0)->GetOzmObjType(), uBase);

  // Into its own subtree: refused by the check and by the operation itself.
  Ozm::KavraLib::IOzmObj *pRefused = pSource->Clone(pGrandchild, nullptr, true);
  ASSERT_NE(dynamic_cast<OzmECException_c *>(pRefused), nullptr);
  EXPECT_STREQ(static_cast<OzmECException_c *>(pRefused)->cCause.GetNonNullBuffer(),
               "INVALIDARGUMENT:Object cannot be cloned into a container that it ultimately owns");
  pRefused->Release();
  EXPECT_EQ(OzmObj_CloneOzmObj(pGrandchild, nullptr, pSource, true, 1, 1), nullptr);
}

TEST_F(OzmObjLifecycleTest, CloneRewritesReferencesInsideTheClonedTree)
{
  TestHolder_c *pRoot = CreateHolder();
  TestHolder_c *pA = CreateHolder(pRoot);
  TestHolder_c *pB = CreateHolder(pRoot);
  OzmObj_c *pOutside = Create(uBase);
  pA->oRef = pB->GetOzmObjID();
  pB->oRef = pOutside->GetOzmObjID();
  pA->loItems.Append(pB->GetOzmObjID());
  pA->loItems.Append(pOutside->GetOzmObjID());
  auto *pClone = static_cast<TestHolder_c *>(OzmObj_CloneOzmObj(nullptr, nullptr, pRoot, true, 1, 1));
  ASSERT_NE(pClone, nullptr);
  // Members are copied by their kinds' handlers, which these stand-ins lack: copy the references by hand
  // the way the kinds would, then rewrite them with the map of a second clone.
  auto *pCloneA = static_cast<TestHolder_c *>(pClone->GetChildObj(0));
  auto *pCloneB = static_cast<TestHolder_c *>(pClone->GetChildObj(1));
  OzmObjCloneMap_c oMap;
  oMap.Add(pB->GetOzmObjID(), pCloneB->GetOzmObjID());
  pCloneA->oRef = pA->oRef;
  pCloneA->loItems.AppendList(&pA->loItems);
  oMap.RewriteReferencesInTree(pClone, true);
  EXPECT_EQ(pCloneA->oRef, pCloneB->GetOzmObjID()) << "inside the tree: the clone's counterpart";
  EXPECT_EQ(pCloneA->loItems[0], pCloneB->GetOzmObjID());
  EXPECT_EQ(pCloneA->loItems[1], pOutside->GetOzmObjID()) << "outside: unchanged";
  // With scopes that differ, an unmapped id of an object below the source scope is cut.
  pCloneB->oRef = pA->GetOzmObjID();
  oMap.RewriteReferences(pCloneB, false, pRoot, pClone);
  EXPECT_EQ(pCloneB->oRef, -1);
}

TEST_F(OzmObjLifecycleTest, DeletesFromInsideHandlersAreSound)
{
  struct Case
  {
    const char *szName;
    const char *szEvent;
    OzmObjEventHandler_t pHandler;
  };
  // Each handler deletes something while a delete or a create runs.
  const Case lCases[] = {
      {"itself from BeginDelete", "BeginDelete", [](OzmObj_c *p, OzmEC_c *) { OzmObj_DeleteOzmObj(p, 1); }},
      {"itself from EndDelete", "EndDelete", [](OzmObj_c *p, OzmEC_c *) { p->Delete(); }},
      {"its parent from BeginDelete", "BeginDelete",
       [](OzmObj_c *p, OzmEC_c *) { OzmObj_DeleteOzmObj(p->GetParentObj(), 1); }},
      {"its parent from PrepareDelete", "PrepareDelete",
       [](OzmObj_c *p, OzmEC_c *) { OzmObj_DeleteOzmObj(p->GetParentObj(), 1); }},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    TestHolder_c *pRoot = CreateHolder();
    TestHolder_c *pParent = CreateHolder(pRoot);
    OzmObj_c *pChild = Create(uLeaf, pParent);
    Create(uBase, pChild);
    OzmObjType_SetEventHandler(uLeaf, c.szEvent, c.pHandler);
    OzmObj_DeleteOzmObj(pChild, 1);
    OzmObjType_SetEventHandler(uLeaf, c.szEvent, nullptr);
    EXPECT_EQ(OzmObj_CountDescendants(pRoot),
              (int)(std::string(c.szName).find("parent") == std::string::npos));
    OzmObj_DeleteOzmObj(pRoot, 1);
    EXPECT_EQ(OzmObj_GetThreadObjCount(), 0);
  }
  // The parent deleted by its own "DeleteChild" handler while a child goes.
  TestHolder_c *pParent = CreateHolder();
  Create(uLeaf, pParent);
  OzmObj_c *pOther = Create(uLeaf, pParent);
  OzmObjType_SetEventHandler(uHolder, "DeleteChild",
                             [](OzmObj_c *p, OzmEC_c *) { OzmObj_DeleteOzmObj(p, 1); });
  OzmObj_DeleteOzmObj(pOther, 1);
  EXPECT_EQ(OzmObj_GetThreadObjCount(), 0);
}

TEST_F(OzmObjLifecycleTest, DeletingTheObjectBeingCreatedWaitsForTheCreationToEnd)
{
  TestHolder_c *pParent = CreateHolder();
  LogEverything();
  OzmObjType_SetEventHandler(uMiddle, "EndCreate", [](OzmObj_c *p, OzmEC_c *) {
    Log().push_back("EndCreate:Middle deletes");
    OzmObj_DeleteOzmObj(p, 1);
  });
  TakeLog();
  EXPECT_EQ(Create(uLeaf, pParent), nullptr) << "the creation ends, then the object goes";
  const std::vector<std::string> vLog = TakeLog();
  const auto itCreated = std::find(vLog.begin(), vLog.end(), "NotifyChange:Leaf");
  const auto itBegin = std::find(vLog.begin(), vLog.end(), "BeginDelete:Leaf");
  ASSERT_NE(itCreated, vLog.end());
  ASSERT_NE(itBegin, vLog.end());
  EXPECT_LT(itCreated, itBegin);
  EXPECT_EQ(vLog.back(), "EndDelete:Base");
  EXPECT_EQ(pParent->GetChildCount(), 0);

  // A parent deleted by the "NewChild" handler while its child is being created: the child, which only
  // the parent held, goes with it once its creation ends.
  OzmObjType_SetEventHandler(uMiddle, "EndCreate", OZM_TEST_LOGGER("EndCreate", "Middle"));
  OzmObjType_SetEventHandler(uHolder, "NewChild", [](OzmObj_c *p, OzmEC_c *) { OzmObj_DeleteOzmObj(p, 1); });
  EXPECT_EQ(Create(uLeaf, pParent), nullptr);
  EXPECT_EQ(OzmObj_GetThreadObjCount(), 0);
}

TEST_F(OzmObjLifecycleTest, SharedChildOutlivesItsParent)
{
  std::vector<int64_t> vGone;
  static std::vector<int64_t> *s_pGone = nullptr;
  s_pGone = &vGone;
  OzmObjType_SetEventHandler(uBase, "EndDelete",
                             [](OzmObj_c *p, OzmEC_c *) { s_pGone->push_back(p->oSelf); });
  TestHolder_c *pFirst = CreateHolder();
  TestHolder_c *pSecond = CreateHolder();
  const int64_t nOwned = Create(uBase, pFirst)->GetOzmObjID();
  OzmObj_c *pShared = Create(uBase, pFirst);
  const int64_t nShared = pShared->GetOzmObjID();
  // The second parent holds it in a container of its own, without a back link.
  pSecond->lpcOther.Append(Create(uBase));
  pSecond->lpcOther.SetAt(0, pShared);
  EXPECT_EQ(pShared->GetRefCount(), 2);
  vGone.clear();

  OzmObj_DeleteOzmObj(pFirst, 1);
  EXPECT_EQ(vGone, (std::vector<int64_t>{nOwned}));
  EXPECT_EQ(OzmObj_GetOzmObjByID(nShared), pShared);
  EXPECT_EQ(pShared->GetParentObj(), nullptr);
  EXPECT_EQ(pShared->GetContainer(), nullptr);
  EXPECT_EQ(pShared->GetContainerIndex(), -1);
  EXPECT_EQ(pShared->GetRefCount(), 1) << "exactly the first container's reference went";
  vGone.clear();
  OzmObj_DeleteOzmObj(pSecond, 1);
  EXPECT_EQ(vGone, (std::vector<int64_t>{nShared})) << "the last reference takes it";

  // Deleted explicitly while a holder keeps a reference: it leaves the table at once and is destroyed
  // with the reference.
  OzmObj_c *pHeld = Create(uBase);
  const int64_t nHeld = pHeld->GetOzmObjID();
  {
    OzmStrongObjRef_tc<OzmObj_c> oHolder(pHeld);
    OzmObj_DeleteOzmObj(pHeld, 1);
    EXPECT_EQ(OzmObj_GetOzmObjByID(nHeld), nullptr);
    EXPECT_EQ(oHolder.Get()->uFlags & OZMOBJ_DESTROY_ON_RELEASE, (uint32_t)OZMOBJ_DESTROY_ON_RELEASE);
  }
  EXPECT_EQ(OzmObj_GetThreadObjCount(), 0);
}

TEST_F(OzmObjLifecycleTest, ReleaseAllChildrenKeepsSharedOnes)
{
  TestHolder_c *pParent = CreateHolder();
  OzmObj_c *pOwned = Create(uBase, pParent);
  OzmObj_c *pShared = Create(uBase, pParent);
  OzmObj_c *pInOther = Create(uBase);
  OzmObj_ChangeParent(pInOther, pParent, false, 1, &pParent->lpcOther, -1);
  const int64_t nOwned = pOwned->GetOzmObjID();
  pShared->AddRef();
  pParent->ReleaseAllChildren();
  EXPECT_EQ(OzmObj_GetOzmObjByID(nOwned), nullptr);
  EXPECT_EQ(pParent->GetChildCount(), 0);
  EXPECT_EQ(pParent->lpcOther.GetNumObjs(), 0);
  EXPECT_EQ(pShared->GetParentObj(), nullptr);
  EXPECT_EQ(pShared->GetRefCount(), 1);
  EXPECT_EQ(ObjCountWithoutListeners(), 2);
  pShared->Release();
}

TEST_F(OzmObjLifecycleTest, ChangingParentsMovesBetweenContainersWithTheirEvents)
{
  TestHolder_c *pFrom = CreateHolder();
  TestHolder_c *pTo = CreateHolder();
  OzmObj_c *pObj = Create(uLeaf, pFrom);
  OzmObj_c *pFirst = Create(uBase, pTo);
  static std::vector<std::pair<int64_t, int64_t>> s_vParents;
  s_vParents.clear();
  LogEverything();
  OzmObjType_SetEventHandler(uLeaf, "NotifyChangeParent", [](OzmObj_c *, OzmEC_c *p) {
    auto *pContext = static_cast<OzmECNotifyChangeParent_c *>(p);
    s_vParents.push_back({pContext->oNewParent, pContext->oOldParent});
  });
  TakeLog();
  pTo->EnterEditMode();
  EXPECT_EQ(pObj->ChangeParent(pTo, nullptr), pObj);
  EXPECT_THAT(TakeLog(), ElementsAre("OzmObjRemoved:Parent", "DeleteChild:Parent", "NewChild:Parent"))
      << "the new container is in edit mode: no \"added\"";
  EXPECT_EQ(s_vParents, (std::vector<std::pair<int64_t, int64_t>>{{pTo->oSelf, pFrom->oSelf}}));
  EXPECT_EQ(pObj->GetParentObj(), pTo);
  EXPECT_EQ(pObj->GetContainerIndex(), 1);
  EXPECT_EQ(pObj->GetEditModeCounter(), 1) << "it takes the depth of its new container";
  EXPECT_EQ(pObj->GetRefCount(), 1);
  pObj->MoveToFront();
  EXPECT_EQ(pTo->GetFirstChild(), pObj);
  EXPECT_EQ(pFirst->GetContainerIndex(), 1);
  pObj->MoveToBack();
  EXPECT_EQ(pTo->GetChildObj(1), pObj);

  Ozm::KavraLib::IOzmObj *pCycle = pTo->ChangeParent(pObj, nullptr);
  ASSERT_NE(dynamic_cast<OzmECException_c *>(pCycle), nullptr) << "below itself: refused";
  pCycle->Release();
  EXPECT_EQ(pTo->GetParentObj(), nullptr);

  // Out of the edit mode of the old container, detached, then deleted by its last release.
  const int64_t nID = pObj->GetOzmObjID();
  OzmObj_RemoveFromParent(pObj, 1);
  EXPECT_EQ(OzmObj_GetOzmObjByID(nID), nullptr);
  pTo->ExitEditMode();
}

TEST_F(OzmObjLifecycleTest, EditModeHoldsUpdatesAndReportsUntilTheOutermostExit)
{
  TestHolder_c *pObj = CreateHolder();
  OzmObj_c *pChild = Create(uLeaf, pObj);
  static std::vector<std::string> s_vSeen;
  s_vSeen.clear();
  OzmObjType_SetEventHandler(uHolder, "UpdateInternalData",
                             [](OzmObj_c *, OzmEC_c *) { s_vSeen.push_back("update"); });
  OzmObjType_SetEventHandler(uHolder, "NotifyChange",
                             [](OzmObj_c *, OzmEC_c *) { s_vSeen.push_back("change"); });
  OzmObjType_SetEventHandler(uHolder, "CollectionChanged", [](OzmObj_c *, OzmEC_c *p) {
    s_vSeen.push_back(std::string("collection ") +
                      (p->PropertyDescriptor ? p->PropertyDescriptor->GetName() : "?"));
  });
  // Containers raise the transitions on their owner with their descriptor, the object without one.
  OzmObjType_SetEventHandler(uHolder, "EnteringEditMode", [](OzmObj_c *, OzmEC_c *p) {
    s_vSeen.push_back(std::string("entering") + (p->PropertyDescriptor ? " " : "") +
                      (p->PropertyDescriptor ? p->PropertyDescriptor->GetName() : ""));
  });
  OzmObjType_SetEventHandler(uHolder, "ExitingEditMode", [](OzmObj_c *, OzmEC_c *p) {
    s_vSeen.push_back(std::string("exiting") + (p->PropertyDescriptor ? " " : "") +
                      (p->PropertyDescriptor ? p->PropertyDescriptor->GetName() : "") + " " +
                      std::to_string(static_cast<OzmECExitingEditMode_c *>(p)->ChangedObjects.GetCount()));
  });
  OzmObjType_SetEventHandler(uLeaf, "UpdateInternalData",
                             [](OzmObj_c *, OzmEC_c *) { s_vSeen.push_back("child update"); });
  OzmObjType_SetEventHandler(uBase, "NotifyChange",
                             [](OzmObj_c *, OzmEC_c *) { s_vSeen.push_back("child change"); });

  pObj->EnterEditMode();
  pObj->EnterEditMode();
  EXPECT_EQ(s_vSeen,
            (std::vector<std::string>{"entering", "entering Children", "entering Other", "entering Slot"}))
      << "once for the outermost entry";
  s_vSeen.clear();
  EXPECT_EQ(pChild->GetEditModeCounter(), 2);
  OzmObj_c *pNew = Create(uLeaf, pObj);
  EXPECT_EQ(pNew->GetEditModeCounter(), 2) << "a new child takes its container's depth";
  EXPECT_EQ(s_vSeen, (std::vector<std::string>{"child update"})) << "no change report for the creation";
  s_vSeen.clear();
  pChild->SetChangedDuringEditMode(true);
  pObj->loItems.Append(5);
  pObj->OnCollectionChanged(&pObj->loItems, nullptr, 1);
  pObj->OnCollectionChanged(&pObj->loItems, nullptr, 1);
  EXPECT_TRUE(s_vSeen.empty()) << "held while in edit mode";

  EXPECT_EQ(pObj->ExitEditMode(), nullptr);
  EXPECT_TRUE(s_vSeen.empty()) << "not the outermost exit";
  EXPECT_EQ(pObj->ExitEditMode(), nullptr);
  EXPECT_EQ(s_vSeen,
            (std::vector<std::string>{"exiting Children 1", "child update", "child change", "child update",
                                      "child change", "exiting 0", "collection Items", "update", "change"}));
  EXPECT_EQ(pObj->ExitEditMode(), nullptr) << "an exit too many does nothing";
  EXPECT_EQ(pObj->GetEditModeCounter(), 0);

  // Outside edit mode the collection reports at once, through the message-box manager.
  s_vSeen.clear();
  {
    const OzmMessageBoxScope oScope(1, "OzmECCollectionChanged");
    pObj->OnCollectionChanged(&pObj->loItems, nullptr, 0);
    EXPECT_TRUE(s_vSeen.empty());
  }
  EXPECT_EQ(s_vSeen, (std::vector<std::string>{"collection Items"}));

  // An update that reports a problem makes the outermost exit answer it.
  OzmObjType_SetEventHandler(uHolder, "UpdateInternalData",
                             [](OzmObj_c *, OzmEC_c *) { OzmObj_AddErrorMessage(1, "bad value"); });
  pObj->EnterEditMode();
  Ozm::KavraLib::IOzmObj *pError = pObj->ExitEditMode();
  ASSERT_NE(dynamic_cast<OzmECException_c *>(pError), nullptr);
  EXPECT_STREQ(static_cast<OzmECException_c *>(pError)->cCause.GetNonNullBuffer(),
               "INVALIDARGUMENT:bad value");
  pError->Release();
}

TEST_F(OzmObjLifecycleTest, LocksAndModesOfMemberContainersOnly)
{
  class Locked_c : public OzmObj_tc<Locked_c>
  {
  public:
    bool IsWriteLocked() const override { return true; }
    bool IsReadLocked() const override { return isReadOnly != 0; }
  };
  const uint16_t uLocked = OzmObj_RegisterClass<Locked_c, OzmObj_c>("Locked", "OzmObj", "", "", "", nullptr);
  TestHolder_c *pObj = CreateHolder();
  OzmObj_c *pChild = Create(uLocked, pObj);
  EXPECT_FALSE(pObj->IsWriteLockedRecursive(true, true)) << "plain children are not visited";
  OzmObj_ChangeParent(pChild, pObj, false, 0, &pObj->lpcOther, -1);
  EXPECT_TRUE(pObj->IsWriteLockedRecursive(true, true));
  EXPECT_FALSE(pObj->IsWriteLockedRecursive(true, false));
  pChild->MakeReadOnly();
  auto Cause = [](Ozm::KavraLib::IOzmObj *p) {
    std::string s = p ? static_cast<OzmECException_c *>(p)->cCause.GetNonNullBuffer() : "(null)";
    if (p) p->Release();
    return s;
  };
  EXPECT_EQ(Cause(pObj->ValidateDelete()),
            "INVALIDARGUMENT:Attempting to delete an object with an outstanding read lock");
  EXPECT_EQ(Cause(pObj->ValidatePost(false)),
            "INVALIDARGUMENT:Attempting to post an object with an outstanding read lock");
  pObj->isPersistent = 1;
  pObj->SetModified(false);
  pChild->SetModified(true);
  EXPECT_TRUE(pObj->IsModifiedRecursive(false));
  pObj->SetModifiedRecursive(false);
  EXPECT_FALSE(pChild->isModified);
  pChild->MarkAsInternalChild();
  EXPECT_FALSE(pChild->IsPersistentInTree());
  EXPECT_TRUE(OzmObj_EnterMainThreadWriteSection());
  EXPECT_TRUE(OzmObj_IsMainThreadCounterRaised());
  EXPECT_TRUE(OzmObj_LeaveMainThreadWriteSection());
  EXPECT_FALSE(OzmObj_IsMainThreadCounterRaised());
}

// Posting to the calling thread: the factory detaches, the posting layer's delivery receives at once and the
// target adopts.
TEST_F(OzmObjLifecycleTest, PostingDetachesAndTheReceiverAdopts)
{
  TestHolder_c *pFrom = CreateHolder();
  TestHolder_c *pTo = CreateHolder();
  OzmObj_c *pObj = Create(uLeaf, pFrom);
  OzmObj_c *pBelow = Create(uBase, pObj);
  pObj->AddRef();
  EXPECT_EQ(OzmObj_PostObject(pObj, -1, pTo->oSelf, nullptr, false), -1) << "held by something else";
  EXPECT_EQ(pObj->GetParentObj(), pFrom) << "nothing was detached";
  pObj->Release();

  LogEverything();
  TakeLog();
  const int64_t nOldID = pObj->GetOzmObjID();
  Ozm::KavraLib::IOzmObj *pPosted = pObj->Post(-1, pTo->oSelf, nullptr, false);
  auto *pContext = dynamic_cast<OzmECObjectsPosted_c *>(pPosted);
  ASSERT_NE(pContext, nullptr);
  EXPECT_GT(pContext->oPostObjectsID, 0);
  pPosted->Release();
  const std::vector<std::string> vLog = TakeLog();
  EXPECT_EQ(std::count(vLog.begin(), vLog.end(), "OzmObjRemoved:Parent"), 1)
      << "heard once, before the silent detach";
  EXPECT_EQ(std::count(vLog.begin(), vLog.end(), "OzmObjAdded:Parent"), 1)
      << "the adoption's own adding is discarded; the receiver reports the addition once";
  EXPECT_EQ(std::count(vLog.begin(), vLog.end(), "DeleteChild:Parent"), 1);
  EXPECT_EQ(pObj->GetParentObj(), pTo);
  EXPECT_EQ(pObj->GetRefCount(), 1) << "the post's reference was released";
  EXPECT_EQ(pFrom->GetChildCount(), 0);
  EXPECT_NE(pObj->GetOzmObjID(), nOldID) << "no scopes: a fresh id";
  EXPECT_EQ(OzmObj_GetOzmObjByID(pObj->GetOzmObjID()), pObj);
  EXPECT_EQ(OzmObj_GetOzmObjByID(pBelow->GetOzmObjID()), pBelow) << "the subtree came along";
  EXPECT_EQ(OzmObj_GetOzmObjByID(nOldID), nullptr);

  // Contents only: the objects of the containers go, the object stays.
  Create(uBase, pFrom);
  Create(uBase, pFrom);
  EXPECT_NE(OzmObj_PostObject(pFrom, -1, pTo->oSelf, nullptr, true), -1);
  EXPECT_EQ(pFrom->GetChildCount(), 0);
  EXPECT_EQ(pTo->GetChildCount(), 3);
}

TEST_F(OzmObjLifecycleTest, ReplacingDeletingByTypeAndDefaults)
{
  OzmObjType_SetTypeEventHandler(
      "TestValue", "CompareSubObject", [](void *pValue, uint16_t, OzmEC_c *pContext) {
        auto *pCompare = static_cast<OzmECCompareSubObj_c *>(pContext);
        pCompare->nResult =
            *static_cast<int32_t *>(pValue) == *static_cast<const int32_t *>(pCompare->pOther) ? 0 : 1;
      });
  const OzmSubObjType_c *pMember = OzmObjType_FindSubObj(uBase, "nBase");
  auto *pTarget = static_cast<TestBase_c *>(Create(uBase));
  EXPECT_EQ(OzmObj_IsSubObjDefault(pTarget, pMember), 1);
  pTarget->nBase = 5;
  EXPECT_EQ(OzmObj_IsSubObjDefault(pTarget, pMember), 0);

  TestHolder_c *pParent = CreateHolder();
  auto *pSource = static_cast<TestBase_c *>(Create(uBase, pParent));
  pSource->nBase = 9;
  const int64_t nSourceID = pSource->GetOzmObjID();
  OzmObj_ReplaceObj(pTarget, pSource, 1, 1, 1, 0);
  EXPECT_EQ(pTarget->nBase, 9);
  EXPECT_EQ(pTarget->GetOzmObjID(), nSourceID) << "the source's id, now free";
  EXPECT_EQ(OzmObj_GetOzmObjByID(nSourceID), pTarget);
  EXPECT_EQ(pParent->GetChildCount(), 0) << "the source is gone";

  int64_t nRef = Create(uLeaf)->GetOzmObjID();
  OzmObj_DeleteOzmObjByIDRef(&nRef, 1);
  EXPECT_EQ(nRef, -1);
  OzmObj_DeleteOzmObjByIDRef(&nRef, 1);
  Create(uLeaf, pParent);
  Create(uMiddle);
  EXPECT_EQ(OzmObj_DeleteAllOfType(uMiddle, false), 1);
  EXPECT_EQ(OzmObj_DeleteAllOfType(uBase, true), 2) << "the leaf and the target";
  EXPECT_EQ(ObjCountWithoutListeners(), 1);
}

// The member work of a creation is worked out once per type: members, handlers and value kinds registered
// after objects of the type exist apply to the objects made afterwards.
TEST_F(OzmObjLifecycleTest, CreationFollowsMembersAndHandlersRegisteredLater)
{
  OzmObj_DeleteOzmObj(Create(uLeaf), 0);
  EXPECT_THAT(TakeLog(), ElementsAre("EndCreate:member", "CopySubObject:member"));

  const uint16_t uCounter = Value("TestCounter", 4);
  OzmObjType_SetTypeEventHandler("TestCounter", "EndCreate", &OnCounterEndCreate);
  OzmObjType_AddSubObjByIDs(uMiddle, uCounter, (int32_t)offsetof(TestMiddle_c, nMiddle), "nMiddle", "Middle",
                            "", 0, "Parameters", nullptr, nullptr);
  auto *pLeaf = static_cast<TestLeaf_c *>(Create(uLeaf));
  EXPECT_EQ(pLeaf->nMiddle, 7) << "a member added to a base type reaches the derived type";
  EXPECT_THAT(TakeLog(), ElementsAre("EndCreate:member", "EndCreate:counter", "CopySubObject:member"));

  const uint16_t uLate = Value("TestLate", 4);
  OzmObjType_AddSubObjByIDs(uLeaf, uLate, (int32_t)offsetof(TestLeaf_c, nLeaf), "nLeaf", "Leaf", "", 0,
                            "Parameters", nullptr, nullptr);
  Create(uLeaf);
  EXPECT_THAT(TakeLog(), ElementsAre("EndCreate:member", "EndCreate:counter", "CopySubObject:member"));
  OzmObjType_SetTypeEventHandler("TestLate", "EndCreate", [](void *, uint16_t, OzmEC_c *) {
    Log().push_back("EndCreate:late");
  });
  Create(uLeaf);
  EXPECT_THAT(TakeLog(),
              ElementsAre("EndCreate:member", "EndCreate:counter", "EndCreate:late", "CopySubObject:member"));

  // A member given another value kind afterwards.
  OzmSubObjOverrideCache oCache;
  OzmObjType_OverrideSubObj(&oCache, uLeaf, "nLeaf", 0, 0, nullptr, uCounter);
  pLeaf = static_cast<TestLeaf_c *>(Create(uLeaf));
  EXPECT_EQ(pLeaf->nLeaf, 7);
  EXPECT_THAT(TakeLog(),
              ElementsAre("EndCreate:member", "EndCreate:counter", "EndCreate:counter", "CopySubObject:member"));
  EXPECT_EQ(static_cast<TestBase_c *>(Create(uBase))->nBase, c_nDefault) << "the base type's own plan";
}
