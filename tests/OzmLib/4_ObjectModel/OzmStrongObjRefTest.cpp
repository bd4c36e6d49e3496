// Strong references: reference counting of the containers, positions, the four notifications and their
// hooks, edit mode of containers, vetoes, singletons, sorting and swapping, and the registration.

#include "4_ObjectModel/OzmSubObjTypeContext.h"
#include "OzmLifecycleTestSupport.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

using testing::ElementsAre;

namespace {

// The owner's notifications with the object they name: "+<id>" adding, "=<id>" added, "-<id>" removing,
// "_<id>" removed; edit-mode transitions of the owner with the ids they list.
std::vector<std::string> g_vEvents;

template <char MARK> void OnListEvent(OzmObj_c *, OzmEC_c *pContext)
{
  g_vEvents.push_back(std::string(1, MARK) +
                      std::to_string(static_cast<OzmECStrongObjRefList_c *>(pContext)->Obj));
}

void OnEntering(OzmObj_c *, OzmEC_c *)
{
  g_vEvents.push_back("entering");
}

void OnExiting(OzmObj_c *, OzmEC_c *pContext)
{
  std::string s = "exiting";
  const auto &rChanged = static_cast<OzmECExitingEditMode_c *>(pContext)->ChangedObjects;
  for (int32_t i = 0; i < rChanged.GetCount(); ++i)
    s += " " + std::to_string(rChanged[i]);
  g_vEvents.push_back(s);
}

class Hooked_c : public OzmObj_tc<Hooked_c>
{
public:
  void OnAddingToContainer(OzmStrongObjRefContainer_c *, OzmObj_c *) override
  {
    g_vEvents.push_back("hook adding");
  }
  void OnAddedToContainer(OzmStrongObjRefContainer_c *, OzmObj_c *) override
  {
    g_vEvents.push_back("hook added");
  }
  void OnRemovingFromContainer(OzmStrongObjRefContainer_c *, OzmObj_c *) override
  {
    g_vEvents.push_back("hook removing");
  }
  void OnRemovedFromContainer(OzmStrongObjRefContainer_c *, OzmObj_c *) override
  {
    g_vEvents.push_back("hook removed");
  }
};

// A holder whose list takes only one kind of object.
class TypedHolder_c : public OzmObj_tc<TypedHolder_c>
{
public:
  TypedHolder_c() { lpcItems.SetOwner(this); }
  OzmStrongObjRefList_c lpcItems;
};

std::vector<std::string> TakeEvents()
{
  std::vector<std::string> v;
  v.swap(g_vEvents);
  return v;
}

std::string Id(const OzmObj_c *p)
{
  return std::to_string(p->GetOzmObjID());
}

} // namespace

class OzmStrongObjRefTest : public OzmLifecycleTest
{
protected:
  void SetUp() override
  {
    OzmLifecycleTest::SetUp();
    g_vEvents.clear();
    OzmObjType_SetEventHandler(uHolder, "OzmObjAdding", &OnListEvent<'+'>);
    OzmObjType_SetEventHandler(uHolder, "OzmObjAdded", &OnListEvent<'='>);
    OzmObjType_SetEventHandler(uHolder, "OzmObjRemoving", &OnListEvent<'-'>);
    OzmObjType_SetEventHandler(uHolder, "OzmObjRemoved", &OnListEvent<'_'>);
    OzmObjType_SetEventHandler(uHolder, "EnteringEditMode", &OnEntering);
    OzmObjType_SetEventHandler(uHolder, "ExitingEditMode", &OnExiting);
    uHooked = OzmObj_RegisterClass<Hooked_c, OzmObj_c>("Hooked", "OzmObj", "", "", "", nullptr);
  }
  uint16_t uHooked = 0;
};

TEST_F(OzmStrongObjRefTest, ReferenceRule)
{
  OzmObj_c *pObj = Create(uBase);
  const int64_t nID = pObj->GetOzmObjID();
  {
    OzmStrongObjRef_tc<OzmObj_c> oFirst(pObj);
    EXPECT_EQ(pObj->GetRefCount(), 1);
    OzmStrongObjRef_tc<OzmObj_c> oSecond(oFirst);
    EXPECT_EQ(pObj->GetRefCount(), 2);
    oSecond = oFirst;
    EXPECT_EQ(pObj->GetRefCount(), 2) << "storing the same pointer does nothing";
    oSecond.Clear();
    EXPECT_EQ(pObj->GetRefCount(), 1);
  }
  EXPECT_EQ(OzmObj_GetOzmObjByID(nID), nullptr) << "the last reference deletes the object";
}

TEST_F(OzmStrongObjRefTest, ListOperationsKeepPositionsAndRaiseTheFourEvents)
{
  TestHolder_c *pOwner = CreateHolder();
  OzmStrongObjRefList_c &rList = pOwner->lpcOther;
  OzmObj_c *pA = Create(uHooked), *pB = Create(uHooked), *pC = Create(uHooked), *pD = Create(uHooked);
  TakeEvents();
  for (OzmObj_c *p : {pA, pB, pC})
    rList.Append(p);
  EXPECT_THAT(TakeEvents(), ElementsAre("+" + Id(pA), "hook adding", "=" + Id(pA), "hook added", "+" + Id(pB),
                                        "hook adding", "=" + Id(pB), "hook added", "+" + Id(pC),
                                        "hook adding", "=" + Id(pC), "hook added"));
  rList.InsertFirst(pD);
  TakeEvents();
  const OzmObj_c *aExpected[] = {pD, pA, pB, pC};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(rList.GetObjAt(i), aExpected[i]);
    EXPECT_EQ(rList.IndexOf(aExpected[i]), i);
    EXPECT_EQ(aExpected[i]->GetRefCount(), 1) << "one reference per element";
  }
  OzmObj_Hold(pB);
  rList.RemoveObj(pB);
  EXPECT_THAT(TakeEvents(), ElementsAre("-" + Id(pB), "hook removing", "_" + Id(pB), "hook removed"));
  EXPECT_EQ(pB->GetRefCount(), 1) << "the list's reference went, the remover's stays";
  EXPECT_EQ(rList.IndexOf(pC), 2) << "the rest renumbered";
  rList.RemoveObj(pB);
  EXPECT_TRUE(g_vEvents.empty()) << "an object the list does not hold";
  OzmObj_Unhold(pB);

  EXPECT_EQ(rList.IndexOf(nullptr), -1);
  EXPECT_EQ(pOwner->lpcChildren.IndexOf(pA), -1) << "held by another container";
  rList.InsertAt(rList.GetNumObjs() + 1, pB);
  EXPECT_EQ(rList.GetNumObjs(), 3) << "beyond the count: nothing";
  rList.InsertAt(-1, pB);
  EXPECT_EQ(rList.GetNumObjs(), 3);
  rList.InsertAt(rList.GetNumObjs(), pB);
  EXPECT_EQ(rList.GetLast(), pB) << "at the count: appended";
  EXPECT_EQ(rList.GetFirst(), pD);
  OzmStrongObjRefList_c oEmpty(pOwner);
  EXPECT_EQ(oEmpty.GetFirst(), nullptr);
  EXPECT_EQ(oEmpty.GetLast(), nullptr);
  OzmObj_DeleteOzmObj(pOwner, 1);
  EXPECT_EQ(OzmObj_GetThreadObjCount(), 0) << "the owner took the objects of its containers along";
}

// Clients ask a list for the type of its objects through the list interface: the member's required type,
// else the object base; never a fatal error.
TEST_F(OzmStrongObjRefTest, ObjectTypeAnswersTheTypeTheListTakes)
{
  static OzmSubObjTypeContextObjRef_c s_oHookedOnly(0, 1);
  s_oHookedOnly.uRequiredObjType = uHooked;
  const uint16_t uTyped =
      OzmObj_RegisterClass<TypedHolder_c, OzmObj_c>("TypedHolder", "OzmObj", "", "", "", nullptr);
  OzmObjType_AddSubObj("TypedHolder", "OzmStrongObjRefGrowingList",
                       (int32_t)offsetof(TypedHolder_c, lpcItems), "lpcItems", "Items", "", 0, "Data",
                       &s_oHookedOnly, nullptr);
  auto *pTyped = static_cast<TypedHolder_c *>(Create(uTyped));
  TestHolder_c *pPlain = CreateHolder();
  const struct
  {
    Ozm::KavraLib::IOzmObjList *pList;
    uint16_t uExpected;
  } aCases[] = {
      {&pTyped->lpcItems, uHooked},
      {&pPlain->lpcOther, OzmObj_FindRegisteredTypeID("OzmObj")},
      {&pPlain->lpcChildren, OzmObj_FindRegisteredTypeID("OzmObj")},
  };
  for (const auto &r : aCases)
    EXPECT_EQ(r.pList->ObjectType(), OzmObjType_GetObjType(r.uExpected)) << r.uExpected;
  OzmStrongObjRefList_c oUnowned(nullptr);
  EXPECT_EQ(static_cast<Ozm::KavraLib::IOzmObjList &>(oUnowned).ObjectType(),
            OzmObjType_GetObjType(OzmObj_FindRegisteredTypeID("OzmObj")));
  OzmObj_DeleteOzmObj(pTyped, 1);
  OzmObj_DeleteOzmObj(pPlain, 1);
}

TEST_F(OzmStrongObjRefTest, AddingHandlerThatDeletesTheObjectVetoesTheInsertion)
{
  TestHolder_c *pOwner = CreateHolder();
  OzmObjType_SetEventHandler(uHolder, "OzmObjAdding", [](OzmObj_c *, OzmEC_c *pContext) {
    OzmObj_DeleteOzmObjByID(static_cast<OzmECStrongObjRefList_c *>(pContext)->Obj, 1);
  });
  OzmObj_c *pObj = Create(uHooked);
  const int64_t nID = pObj->GetOzmObjID();
  TakeEvents();
  pOwner->lpcOther.Append(pObj);
  EXPECT_EQ(pOwner->lpcOther.GetNumObjs(), 0);
  EXPECT_EQ(OzmObj_GetOzmObjByID(nID), nullptr);
  EXPECT_TRUE(TakeEvents().empty()) << "no hook of a deleted object";

  // The owner deleted by a handler of its own adding event: nothing is added, nothing dangles.
  OzmObjType_SetEventHandler(uHolder, "OzmObjAdding",
                             [](OzmObj_c *pOwnerObj, OzmEC_c *) { OzmObj_DeleteOzmObj(pOwnerObj, 1); });
  OzmObj_c *pOther = Create(uHooked);
  OzmObj_ChangeParent(pOther, pOwner, false, 1, &pOwner->lpcOther, -1);
  EXPECT_EQ(pOther->GetParentObj(), nullptr);
  EXPECT_EQ(OzmObj_GetThreadObjCount(), 1) << "only the object itself is left";
  OzmObj_DeleteOzmObj(pOther, 1);
}

TEST_F(OzmStrongObjRefTest, EditModeHoldsTheEventsButNotTheHooks)
{
  TestHolder_c *pOwner = CreateHolder();
  OzmStrongObjRefList_c &rList = pOwner->lpcOther;
  OzmObj_c *pA = Create(uHooked), *pB = Create(uHooked);
  rList.Append(pA);
  TakeEvents();
  rList.EnterEditMode();
  rList.EnterEditMode();
  EXPECT_EQ(pA->GetEditModeCounter(), 2) << "the held objects follow the container";
  rList.Append(pB);
  pA->SetChangedDuringEditMode(true);
  EXPECT_THAT(TakeEvents(), ElementsAre("entering", "hook adding", "hook added"));
  EXPECT_EQ(rList.ExitEditMode(), nullptr);
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_EQ(rList.ExitEditMode(), nullptr);
  EXPECT_THAT(TakeEvents(), ElementsAre("exiting " + Id(pA))) << "once, with the objects that changed";
  EXPECT_EQ(rList.ExitEditMode(), nullptr) << "an extra exit does nothing";
  EXPECT_EQ(rList.GetEditModeCounter(), 0);
  OzmStrongObjRefList_c oEmpty(pOwner);
  oEmpty.EnterEditMode();
  TakeEvents();
  oEmpty.ExitEditMode();
  EXPECT_TRUE(TakeEvents().empty()) << "an empty container raises nothing when it exits";
}

TEST_F(OzmStrongObjRefTest, SingletonHoldsOneObject)
{
  TestHolder_c *pOwner = CreateHolder();
  OzmStrongObjRefSingleton_c &rSlot = pOwner->cSlot;
  OzmObj_c *pA = Create(uBase), *pB = Create(uBase);
  EXPECT_EQ(rSlot.GetNumObjs(), 0);
  rSlot.InsertAt(1, pA);
  EXPECT_EQ(rSlot.GetNumObjs(), 0) << "index other than 0";
  rSlot.InsertAt(0, pA);
  EXPECT_EQ(rSlot.GetObjAt(5), pA) << "any index answers the held object";
  EXPECT_EQ(rSlot.IndexOf(pA), 0);
  rSlot.InsertAt(0, pB);
  EXPECT_EQ(rSlot.GetObjAt(0), pA) << "occupied";
  const int64_t nA = pA->GetOzmObjID();
  TakeEvents();
  rSlot.Append(pB);
  EXPECT_EQ(rSlot.GetObjAt(0), pB);
  EXPECT_EQ(OzmObj_GetOzmObjByID(nA), nullptr) << "the object it held was dropped and deleted";
  EXPECT_THAT(TakeEvents(), ElementsAre("+" + Id(pB), "=" + Id(pB)));
  // Moving another object into the slot deletes the held one first.
  OzmObj_c *pC = Create(uBase);
  const int64_t nB = pB->GetOzmObjID();
  OzmObj_ChangeParent(pC, pOwner, false, 1, &rSlot, -1);
  EXPECT_EQ(rSlot.GetObjAt(0), pC);
  EXPECT_EQ(pC->GetParentObj(), pOwner);
  EXPECT_EQ(OzmObj_GetOzmObjByID(nB), nullptr);
  rSlot.ReleaseAll();
  EXPECT_EQ(rSlot.GetNumObjs(), 0);
}

TEST_F(OzmStrongObjRefTest, SwapSortAndModifiedMark)
{
  TestHolder_c *pOwner = CreateHolder();
  OzmStrongObjRefList_c &rList = pOwner->lpcOther;
  std::vector<TestBase_c *> vItems;
  for (int32_t nRank : {3, 1, 2}) {
    vItems.push_back(static_cast<TestBase_c *>(Create(uBase)));
    vItems.back()->nBase = nRank;
    rList.Append(vItems.back());
  }
  pOwner->SetModified(false);
  rList.SwapObjs(0, 2);
  EXPECT_EQ(rList.GetObjAt(0), vItems[2]);
  EXPECT_EQ(vItems[2]->GetContainerIndex(), 0);
  EXPECT_EQ(vItems[0]->GetRefCount(), 1);
  EXPECT_TRUE(pOwner->isModified);
  auto ByRank = [](const OzmStrongObjRef_tc<OzmObj_c> *pA, const OzmStrongObjRef_tc<OzmObj_c> *pB, void *) {
    return static_cast<TestBase_c *>(pA->Get())->nBase - static_cast<TestBase_c *>(pB->Get())->nBase;
  };
  EXPECT_FALSE(rList.SortItems(nullptr, nullptr, 0)) << "no compare function";
  EXPECT_TRUE(rList.Sort(ByRank, nullptr));
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(static_cast<TestBase_c *>(rList.GetObjAt(i))->nBase, i + 1);
    EXPECT_EQ(rList.GetObjAt(i)->GetContainerIndex(), i);
    EXPECT_EQ(rList.GetObjAt(i)->GetRefCount(), 1);
  }
  // A member registered with flag 0x200 does not mark its owner.
  OzmObjType_GetObjType(uHolder)->EditSubObjByName("lpcOther")->SetFlags(OZMSUBOBJ_NOT_MODIFYING);
  pOwner->SetModified(false);
  rList.SwapObjs(0, 1);
  EXPECT_FALSE(pOwner->isModified);
}

TEST_F(OzmStrongObjRefTest, DestroyingAListReleasesLastFirstWithoutEvents)
{
  static std::vector<int64_t> s_vGone;
  s_vGone.clear();
  OzmObjType_SetEventHandler(uBase, "EndDelete", [](OzmObj_c *p, OzmEC_c *) { s_vGone.push_back(p->oSelf); });
  TestBase_c oOwner; // made by its constructor: its list dies with it
  std::vector<int64_t> vIDs;
  for (int i = 0; i < 3; ++i) {
    OzmObj_c *p = Create(uBase);
    vIDs.push_back(p->GetOzmObjID());
    oOwner.lpcChildren.Append(p);
  }
  OzmObj_c *pShared = oOwner.lpcChildren.GetObjAt(1);
  pShared->AddRef();
  TakeEvents();
  oOwner.lpcChildren.ReleaseAll();
  EXPECT_EQ(s_vGone, (std::vector<int64_t>{vIDs[2], vIDs[0]}));
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_EQ(pShared->GetContainer(), nullptr) << "a survivor does not keep naming the emptied list";
  EXPECT_EQ(pShared->GetRefCount(), 1);
  pShared->Release();
}

TEST_F(OzmStrongObjRefTest, RegistrationOfTheListKindAndTheChildren)
{
  const uint16_t uList = OzmStrongObjRefGrowingList_GetTypeID();
  ASSERT_NE(uList, 0);
  const OzmObjType_c *pList = OzmObjType_GetObjType(uList);
  EXPECT_STREQ(pList->GetDisplayName(), "Strong object reference list");
  EXPECT_STREQ(OzmObjType_GetObjType(pList->GetBaseTypeID())->GetName(), "OzmGrowingList");
  const OzmSubObjType_c *pChildren = OzmObjType_FindSubObj(uBase, "Child");
  ASSERT_NE(pChildren, nullptr) << "through the alias, on a type derived from the root";
  EXPECT_STREQ(pChildren->GetInternalName(), "Children") << "stored without its prefix";
  EXPECT_EQ(pChildren->GetFlags(), 280u);
  TestHolder_c *pOwner = CreateHolder();
  EXPECT_EQ(pOwner->GetObjRefContainerCount(), 3);
  EXPECT_EQ(pOwner->GetObjRefContainer(0), &pOwner->lpcChildren);
  EXPECT_EQ(pOwner->GetObjRefContainer(2), &pOwner->cSlot);
  EXPECT_EQ(pOwner->lpcChildren.GetDescriptor(), pChildren);
  EXPECT_EQ(pOwner->lpcOther.GetDescriptor(), OzmObjType_FindSubObj(uHolder, "lpcOther"));
  bool isContainer = true;
  EXPECT_EQ(pOwner->GetObjRefContainerDescriptorAt(&pOwner->loItems, &isContainer), nullptr);
  EXPECT_FALSE(isContainer) << "a list of plain references holds nothing";
  EXPECT_EQ(pOwner->GetObjRefContainerDescriptorAt(&pOwner->cSlot, &isContainer),
            OzmObjType_FindSubObj(uHolder, "cSlot"));
  EXPECT_TRUE(isContainer);
  EXPECT_FALSE(pOwner->HasObjRefChildren());
  Create(uBase)->ChangeParent(pOwner, &pOwner->cSlot);
  EXPECT_TRUE(pOwner->HasObjRefChildren()) << "the last container counts too";
  OzmECGetListItemObjType_c oAsk;
  OzmObj_TriggerSubObjEvent(&pOwner->lpcChildren, uList, pOwner, pChildren,
                            OzmECGetListItemObjType_c::GetEventType(), &oAsk);
  EXPECT_EQ(oAsk.uResult, OzmStrongObjRef_GetTypeID());
  EXPECT_TRUE(pOwner->lpcChildren.AcceptsType(uBase, pChildren)) << "no reference context: any object";
  EXPECT_FALSE(pOwner->lpcChildren.AcceptsType(OzmEC_c::GetStaticOzmObjType(), pChildren)) << "abstract";
  OzmStrongObjRef_UnregisterTypes();
  EXPECT_EQ(OzmStrongObjRefGrowingList_GetTypeID(), 0);
}

// Threads walk an object's containers while the registry changes: every walk sees the same three lists.
TEST_F(OzmStrongObjRefTest, ContainerWalksOnOtherThreadsHoldWhileTheRegistryChanges)
{
  TestHolder_c *pOwner = CreateHolder();
  ASSERT_EQ(pOwner->GetObjRefContainerCount(), 3);
  std::atomic<bool> isDone{false};
  std::atomic<int32_t> nWrong{0};
  std::vector<std::thread> vThreads;
  for (int t = 0; t < 3; ++t)
    vThreads.emplace_back([&] {
      for (int i = 0; i < 20000 && !isDone.load(); ++i)
        if (pOwner->GetObjRefContainerCount() != 3 || pOwner->GetObjRefContainer(2) != &pOwner->cSlot)
          nWrong.fetch_add(1);
    });
  for (int i = 0; i < 2000; ++i) {
    OzmObjModel_IncrementGeneration();
    EXPECT_EQ(pOwner->GetObjRefContainer(1), &pOwner->lpcOther);
  }
  isDone = true;
  for (std::thread &rThread : vThreads)
    rThread.join();
  EXPECT_EQ(nWrong.load(), 0);
}
