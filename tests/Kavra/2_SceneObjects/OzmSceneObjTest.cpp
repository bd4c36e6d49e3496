// The scene-object base and the named object: set-with-notify, default names, visibility, run-list memo,
// hierarchy bounding boxes, references and the record.

#include "OzmSceneObjTestSupport.h"

#include <cstddef>
#include <set>

#include "0_BasicTypes/OzmRootObj.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

using OzmSceneObjTest::Log;
using OzmSceneObjTest::TakeLog;

namespace {

// A named object with members of the three setter forms, an optional box, a second container for the
// hierarchy box and a naming-scope switch.
class TestSceneItem_c : public OzmObj_tc<TestSceneItem_c, OzmNamedObj_c>
{
public:
  TestSceneItem_c()
  {
    isSystemOnly = 7; // creation resets it
    lpcOther.SetOwner(this);
  }
  int32_t GetLocalBoundingBox(OzmBoundingBox_s *pBox) override
  {
    if (!isHasBox) return OzmSceneObj_c::GetLocalBoundingBox(pBox);
    *pBox = oBox;
    return 1;
  }
  int32_t GetBoundingBoxChildLists(OzmStrongObjRefContainer_c **ppLists, int32_t nCapacity) override
  {
    if (nCapacity < 2) return 0;
    if (isCycle && GetParentObj()) {
      ppLists[0] = &GetParentObj()->GetChildren(); // holds this object itself
      return 1;
    }
    ppLists[0] = &GetChildren();
    ppLists[1] = &lpcOther;
    return 2;
  }
  bool IsNamingScope() const override { return isScope != 0; }
  int32_t ForEachChildHook(void *pA, void *pB, void *pC) override
  {
    return nHookAnswer ? nHookAnswer : OzmSceneObj_c::ForEachChildHook(pA, pB, pC);
  }

  int32_t nValue = 0;
  int32_t nQuiet = 0; // flag 0x200
  int64_t nLong = 0;
  OzmString_c cText;
  OzmStrongObjRefList_c lpcOther;
  int32_t isHasBox = 0;
  OzmBoundingBox_s oBox = {};
  int32_t isScope = 0;
  int32_t isCycle = 0;
  int32_t nHookAnswer = 0;
};

class TestSceneLeaf_c : public OzmObj_tc<TestSceneLeaf_c, TestSceneItem_c>
{
};

// Resolves through the object its member names.
class TestAlias_c : public OzmObj_tc<TestAlias_c, OzmSceneObj_c>
{
public:
  void ResolveReference(int64_t *pObjID) override
  {
    *pObjID = nTarget;
    OzmSceneObj_c::ResolveReference(pObjID);
  }
  int64_t nTarget = -1;
};

constexpr int32_t c_nRefused = 13;

std::string Text(const OzmString_c &r)
{
  return r.GetNonNullBuffer();
}

void OnUpdate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = dynamic_cast<TestSceneItem_c *>(pObj);
  Log().push_back("update");
  if (p && (p->nValue == c_nRefused || p->nLong == c_nRefused || Text(p->cText) == "refused"))
    OzmObj_AddErrorMessage(1, "value refused");
  if (p && p->nValue == -1) OzmObj_DeleteOzmObj(p, 0);
}

void RecordChange(OzmObj_c *, const OzmSubObjType_c *pDescriptor)
{
  Log().push_back(std::string("changed:") + pDescriptor->GetInternalName()); // without prefix
}

class OzmSceneObjBase : public OzmSceneObjFixture
{
protected:
  void SetUp() override
  {
    OzmSceneObjFixture::SetUp();
    OzmSceneObjTest::RegisterEngineTypes();
    uItem = OzmObj_RegisterClass<TestSceneItem_c, OzmNamedObj_c>("TestSceneItem", "OzmNamedObject", "Box",
                                                                 "Boxes", "", nullptr);
    uLeaf = OzmObj_RegisterClass<TestSceneLeaf_c, TestSceneItem_c>("TestSceneLeaf", "TestSceneItem", "Box",
                                                                   "Boxes", "", nullptr);
    uAlias = OzmObj_RegisterClass<TestAlias_c, OzmSceneObj_c>("TestAlias", "OzmSceneObject", "Alias",
                                                              "Aliases", "", nullptr);
    struct Member_s
    {
      const char *szKind;
      int32_t nOffset;
      const char *szName;
      int32_t nFlags;
    };
    const Member_s aMembers[] = {
        {"N32", (int32_t)offsetof(TestSceneItem_c, nValue), "nValue", 0},
        {"N32", (int32_t)offsetof(TestSceneItem_c, nQuiet), "nQuiet", OZMSUBOBJ_NOT_MODIFYING},
        {"I64", (int32_t)offsetof(TestSceneItem_c, nLong), "nLong", 0},
        {"OzmString", (int32_t)offsetof(TestSceneItem_c, cText), "cText", 0},
        {"OzmStrongObjRefGrowingList", (int32_t)offsetof(TestSceneItem_c, lpcOther), "lpcOther", 0},
    };
    for (const Member_s &m : aMembers)
      OzmObjType_AddSubObj("TestSceneItem", m.szKind, m.nOffset, m.szName, m.szName, "", m.nFlags,
                           "Parameters", nullptr, nullptr);
    OzmObjType_SetEventHandlerByID(uItem, OzmECUpdateInternalData_c::GetEventType(), &OnUpdate);
    OzmObjType_SetEventHandlerByID(
        uItem, OzmECNotifyChange_c::GetEventType(),
        +[](OzmObj_c *, OzmEC_c *) { Log().push_back("notify"); });
    OzmObjType_SetEventHandlerByID(
        uItem, OzmECUpdateInternalDataWhileEditMode_c::GetEventType(),
        +[](OzmObj_c *, OzmEC_c *) { Log().push_back("update-edit"); });
    HandleChanges(uItem, &RecordChange);
  }

  TestSceneItem_c *Item(OzmObj_c *pParent = nullptr, const char *szName = nullptr)
  {
    auto *p = CreateAs<TestSceneItem_c>(uItem, pParent);
    if (szName) p->SetName(szName);
    ListenToChanges(p); // a client follows it: its changes are reported
    return p;
  }
  const OzmSubObjType_c *Member(const char *szName)
  {
    return Type("TestSceneItem")->FindSubObjByName(szName);
  }

  uint16_t uItem = 0, uLeaf = 0, uAlias = 0;
};

} // namespace

// --- Set with notify --------------------------------------------------------------------------------------

// The three forms run the same steps; only the comparison and the copy differ.
struct SetForm_s
{
  const char *szName;
  const char *szMember;
  bool (*pSet)(TestSceneItem_c *, const OzmSubObjType_c *, int32_t nValue, bool isNotify, bool isCheck);
  int32_t (*pGet)(TestSceneItem_c *);
};

static const SetForm_s c_aForms[] = {
    {"32-bit", "nValue",
     [](TestSceneItem_c *p, const OzmSubObjType_c *d, int32_t n, bool isNotify, bool isCheck) {
       return p->SetInt32SubObjWithNotify(d, &p->nValue, n, isNotify, isCheck);
     },
     [](TestSceneItem_c *p) { return p->nValue; }},
    {"64-bit", "nLong",
     [](TestSceneItem_c *p, const OzmSubObjType_c *d, int32_t n, bool isNotify, bool isCheck) {
       return p->SetInt64SubObjWithNotify(d, &p->nLong, n, isNotify, isCheck);
     },
     [](TestSceneItem_c *p) { return (int32_t)p->nLong; }},
    {"string", "cText",
     [](TestSceneItem_c *p, const OzmSubObjType_c *d, int32_t n, bool isNotify, bool isCheck) {
       OzmString_c c;
       if (n == c_nRefused)
         c.Assign("refused");
       else
         c.Add(n);
       return p->SetStringSubObjWithNotify(d, &p->cText, c, isNotify, isCheck);
     },
     [](TestSceneItem_c *p) { return Text(p->cText) == "refused" ? c_nRefused : p->cText.ToInt(); }},
};

TEST_F(OzmSceneObjBase, SetWithNotifyStoresUpdatesMarksAndNotifies)
{
  for (const SetForm_s &f : c_aForms) {
    SCOPED_TRACE(f.szName);
    TestSceneItem_c *p = Item();
    f.pSet(p, Member(f.szMember), 5, false, false);
    p->SetModified(false);
    TakeLog();

    EXPECT_TRUE(f.pSet(p, Member(f.szMember), 5, true, true)) << "an equal value";
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_FALSE(p->IsPersistentAndModified());

    EXPECT_TRUE(f.pSet(p, Member(f.szMember), 6, true, true));
    EXPECT_EQ(f.pGet(p), 6);
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"update", "notify", std::string("changed:") + (f.szMember + 1)}));
    EXPECT_TRUE(p->IsPersistentAndModified());

    // Without notification: stored, marked, announced, but no update.
    p->SetModified(false);
    EXPECT_TRUE(f.pSet(p, Member(f.szMember), 8, false, true));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"notify", std::string("changed:") + (f.szMember + 1)}));
    EXPECT_TRUE(p->IsPersistentAndModified());

    // Without descriptor nothing is marked and no member change is reported.
    p->SetModified(false);
    EXPECT_TRUE(f.pSet(p, nullptr, 9, true, true));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"update", "notify"}));
    EXPECT_FALSE(p->IsPersistentAndModified());
  }
}

TEST_F(OzmSceneObjBase, RefusedUpdateRollsBackWhenChecked)
{
  for (const SetForm_s &f : c_aForms) {
    SCOPED_TRACE(f.szName);
    TestSceneItem_c *p = Item();
    f.pSet(p, Member(f.szMember), 5, false, false);
    p->SetModified(false);
    OzmObj_AddErrorMessage(1, "an older error");
    TakeLog();

    EXPECT_FALSE(f.pSet(p, Member(f.szMember), c_nRefused, true, true));
    EXPECT_EQ(f.pGet(p), 5) << "the old value is back";
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"update"})) << "no notification after a refusal";
    EXPECT_FALSE(p->IsPersistentAndModified());
    ASSERT_NE(OzmObj_GetErrorMessage(), nullptr);
    EXPECT_STREQ(OzmObj_GetErrorMessage(), "value refused") << "cleared before the update, kept after it";

    // Unchecked, the refusal does not count.
    OzmObj_ClearErrorMessage();
    EXPECT_TRUE(f.pSet(p, Member(f.szMember), c_nRefused, true, false));
    EXPECT_EQ(f.pGet(p), c_nRefused);
    OzmObj_ClearErrorMessage();
  }
}

TEST_F(OzmSceneObjBase, NotModifyingMembersAndEditModeOnlyFlagTheChange)
{
  TestSceneItem_c *p = Item();
  p->SetModified(false);
  TakeLog();
  EXPECT_TRUE(p->SetInt32SubObjWithNotify(Member("nQuiet"), &p->nQuiet, 3, true, true));
  EXPECT_EQ(p->nQuiet, 3);
  EXPECT_FALSE(p->IsPersistentAndModified()) << "flag 0x200";
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"update", "notify", "changed:Quiet"}));

  p->EnterEditMode();
  TakeLog();
  EXPECT_TRUE(p->SetInt32SubObjWithNotify(Member("nValue"), &p->nValue, 4, true, true));
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"update-edit"})) << "no notification in edit mode";
  EXPECT_TRUE(p->ChangedDuringEditMode());
  EXPECT_TRUE(p->IsPersistentAndModified());
  p->ExitEditMode();
}

TEST_F(OzmSceneObjBase, SetWithNotifyMendsNullsAndDeletion)
{
  TestSceneItem_c *p = Item();
  p->cText.Assign("x");
  EXPECT_TRUE(p->SetStringSubObjWithNotify(Member("cText"), &p->cText, (const char *)nullptr, true, true));
  EXPECT_EQ(Text(p->cText), "") << "a null text is the empty string";
  EXPECT_FALSE(p->SetInt32SubObjWithNotify(Member("nValue"), nullptr, 1, true, true));
  EXPECT_FALSE(p->SetStringSubObjWithNotify(Member("cText"), nullptr, "y", true, true));

  // The update handler deletes the object: nothing is touched afterwards.
  const int64_t nID = p->GetOzmObjID();
  TakeLog();
  EXPECT_FALSE(p->SetInt32SubObjWithNotify(Member("nValue"), &p->nValue, -1, true, true));
  EXPECT_EQ(OzmObj_GetOzmObjByID(nID), nullptr);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"update"}));
}

// --- Names
// --------------------------------------------------------------------------------------------------

TEST_F(OzmSceneObjBase, NamedObjectsTakeTheirTypesDisplayName)
{
  OzmObj_c *pNamed = Create(OzmNamedObj_GetTypeID());
  EXPECT_EQ(NameOf(pNamed), "Named object");
  TestSceneItem_c *p = Item();
  EXPECT_EQ(NameOf(p), "Box");
  EXPECT_EQ(NameOf(CreateAs<TestSceneLeaf_c>(uLeaf)), "Box");
  p->SetName("Camera");
  EXPECT_EQ(NameOf(p), "Camera");
  EXPECT_EQ(Text(p->GetName()), "Camera");
  p->SetName(nullptr);
  EXPECT_EQ(NameOf(p), "");
  // Objects without a name answer their type's display name and ignore SetName.
  OzmObj_c *pAlias = Create(uAlias);
  OzmSceneObj_Cast(pAlias)->SetName("ignored");
  EXPECT_EQ(NameOf(pAlias), "Alias");
}

TEST_F(OzmSceneObjBase, UniqueDefaultNamesWithinTheNamingScope)
{
  *KavraLib_GetStartupFlags() &= ~KAVRALIB_STARTUP_NO_UNIQUE_NAMES;
  OzmSceneObj_c::SetFindUniqueNameFlag(1);
  struct Case
  {
    const char *szName;
    const char *szOwn;                 // the new object's name before, null: none
    std::vector<const char *> vOthers; // names of other objects of the same type, same scope
    std::vector<const char *> vLeaves; // names of objects of a derived type
    const char *szExpected;
  };
  const Case lCases[] = {
      {"unnamed among Box and Box #2", "", {"Box", "Box #2"}, {}, "Box #3"},
      {"named among Box and Box (2)", "Box", {"Box", "Box (2)"}, {}, "Box (3)"},
      {"a longer name blocks by prefix", "", {"Boxes"}, {}, "Box #2"},
      {"the first candidate is free", "Box", {"Crate"}, {}, "Box"},
      {"derived types do not block", "", {}, {"Box", "Box #2"}, "Box"},
      {"own name of another kind", "Lid", {"Lid", "Lid (2)", "Lid (4)"}, {}, "Lid (3)"},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    TestSceneItem_c *pScope = Item(nullptr, "Scope");
    pScope->isScope = 1;
    for (const char *sz : c.vOthers)
      Item(pScope, sz);
    for (const char *sz : c.vLeaves)
      CreateAs<TestSceneLeaf_c>(uLeaf, pScope)->SetName(sz);
    TestSceneItem_c *p = Item(pScope, c.szOwn);
    p->AssignDefaultName();
    EXPECT_EQ(NameOf(p), c.szExpected);
    OzmObj_DeleteOzmObj(pScope, 0);
  }

  // Other scopes do not count; without any scope all objects of the thread share one.
  TestSceneItem_c *pA = Item(nullptr, "A"), *pB = Item(nullptr, "B");
  pA->isScope = pB->isScope = 1;
  Item(pA, "Box");
  TestSceneItem_c *pInB = Item(pB, "Box");
  pInB->AssignDefaultName();
  EXPECT_EQ(NameOf(pInB), "Box");
  EXPECT_EQ(OzmSceneObj_c::FindNamingScope(pInB), pB);
  EXPECT_EQ(OzmSceneObj_c::FindNamingScope(pB), pB);
  TestSceneItem_c *pLoose = Item(nullptr, "Box");
  EXPECT_EQ(OzmSceneObj_c::FindNamingScope(pLoose), nullptr);
  pLoose->AssignDefaultName();
  EXPECT_EQ(NameOf(pLoose), "Box") << "the other Box objects lie in scopes";
  TestSceneItem_c *pLoose2 = Item(nullptr, "Box");
  pLoose2->AssignDefaultName();
  EXPECT_EQ(NameOf(pLoose2), "Box (2)");
}

TEST_F(OzmSceneObjBase, DefaultNamesWithoutUniqueSearch)
{
  // The start-up flags' default holds bit 7: a thread that searches keeps the name.
  OzmSceneObj_c::SetFindUniqueNameFlag(1);
  TestSceneItem_c *p = Item(nullptr, "Kept");
  Item(nullptr, "Kept");
  p->AssignDefaultName();
  EXPECT_EQ(NameOf(p), "Kept");

  // A thread that does not search takes the process-wide counter, whatever the type.
  OzmSceneObj_c::SetFindUniqueNameFlag(0);
  p->AssignDefaultName();
  const std::string sFirst = NameOf(p);
  ASSERT_EQ(sFirst.rfind("Box #", 0), 0u) << sFirst;
  OzmObj_c *pNamed = Create(OzmNamedObj_GetTypeID());
  OzmSceneObj_Cast(pNamed)->AssignDefaultName();
  EXPECT_EQ(NameOf(pNamed), "Named object #" + std::to_string(std::stoi(sFirst.substr(5)) + 1));
  EXPECT_EQ(OzmSceneObj_c::GetFindUniqueNameFlag(), 0);
}

// --- Visibility, run list, record -----------------------------------------------------------------------

TEST_F(OzmSceneObjBase, UserVisibilityFollowsTypeFlagAndStartupFlags)
{
  struct Case
  {
    bool isBaseType;
    int32_t isSystemOnly;
    bool isShowSystem;
    int32_t nExpected;
  };
  const Case lCases[] = {
      {true, 0, false, 0},  {true, 0, true, 0},  {false, 0, false, 1},
      {false, 1, false, 0}, {false, 1, true, 1}, {false, 0, true, 1},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(std::to_string(c.isBaseType) + std::to_string(c.isSystemOnly) +
                 std::to_string(c.isShowSystem));
    OzmSceneObj_c *p = OzmSceneObj_Cast(Create(c.isBaseType ? OzmSceneObj_GetTypeID() : uItem));
    EXPECT_EQ(p->isSystemOnly, 0) << "creation clears it";
    p->isSystemOnly = c.isSystemOnly;
    *KavraLib_GetStartupFlags() =
        c.isShowSystem ? KAVRALIB_DEFAULT_STARTUP_FLAGS
                       : KAVRALIB_DEFAULT_STARTUP_FLAGS & ~KAVRALIB_STARTUP_SYSTEM_OBJECTS_VISIBLE;
    EXPECT_EQ(p->IsUserVisible(), c.nExpected);
  }
}

TEST_F(OzmSceneObjBase, RunListMembershipSurvivesDropAndRefresh)
{
  // The run list is the thread's root object's: the root type's registration makes one.
  OzmRootObj_RegisterTypes();
  ASSERT_NE(OzmRootObj_c::GetInstance(), nullptr);
  auto RunList = [] {
    std::set<int64_t> oList;
    for (int32_t i = 0; i < OzmRootObj_c::GetInstance()->GetRunListCount(); ++i)
      oList.insert(OzmRootObj_c::GetInstance()->GetRunListID(i));
    return oList;
  };
  TestSceneItem_c *pIn = Item(), *pOut = Item();
  OzmRootObj_c::AddRunObj(pIn);

  pIn->DropSubscriptions();
  pOut->DropSubscriptions();
  EXPECT_TRUE(RunList().empty()) << "dropped objects leave the run list";
  EXPECT_TRUE(pIn->IsRunListMemo());
  EXPECT_FALSE(pOut->IsRunListMemo());
  pIn->RefreshSubscriptions();
  pOut->RefreshSubscriptions();
  EXPECT_EQ(RunList(), (std::set<int64_t>{pIn->GetOzmObjID()}));
  EXPECT_TRUE(pIn->IsRunListMemo()) << "the memo stays";

  // Without a root object nothing is in a run list.
  OzmRootObj_UnregisterTypes();
  ASSERT_EQ(OzmRootObj_c::GetInstance(), nullptr);
  pIn->DropSubscriptions();
  EXPECT_FALSE(pIn->IsRunListMemo());
  pIn->RefreshSubscriptions();
}

TEST_F(OzmSceneObjBase, RecordPathsAndPersistenceOperations)
{
  TestSceneItem_c *p = Item();
  EXPECT_TRUE(p->IsSavedInline());
  EXPECT_FALSE(p->IsInlineChildren());
  p->SetSavedInline(false);
  p->SetInlineChildren(true);
  EXPECT_FALSE(p->IsSavedInline());
  EXPECT_TRUE(p->IsInlineChildren());
  EXPECT_EQ(p->GetSerializationInfo().lcSearchDirectories.GetCount(), 0);

  const OzmString_c cPath("C:\\data\\projects/scene.v2.osf");
  p->SetSerializationPath(&cPath);
  EXPECT_EQ(Text(p->GetSerializationInfo().cSerializationDirectory), "C:/data/projects");
  EXPECT_EQ(Text(p->GetSerializationInfo().cSerializationName), "scene.v2");
  const OzmString_c cBare("name");
  p->SetSerializationPath(&cBare);
  EXPECT_EQ(Text(p->GetSerializationInfo().cSerializationDirectory), "");
  EXPECT_EQ(Text(p->GetSerializationInfo().cSerializationName), "name");
  p->SetSerializationPath(nullptr);
  EXPECT_EQ(Text(p->GetSerializationInfo().cSerializationName), "name");
  EXPECT_TRUE(Item(p)->IsSavedInlineByParent());

  // Saving and loading are not there yet: every operation says so instead of reporting success.
  OzmEC_c *aResults[] = {p->Save(), p->SaveToDirectoryDefault("/tmp", false), p->Reload(),
                         p->ReloadOrSearch()};
  const char *aKinds[] = {"SERIALIZATION", "SERIALIZATION", "DESERIALIZATION", "DESERIALIZATION"};
  for (int i = 0; i < 4; ++i) {
    auto *pException = dynamic_cast<OzmECException_c *>(aResults[i]);
    ASSERT_NE(pException, nullptr) << i;
    EXPECT_EQ(Text(pException->cCause).rfind(aKinds[i], 0), 0u) << Text(pException->cCause);
    OzmObj_DeleteOzmObj(pException, 0);
  }
  OzmObj_c *pLoaded = p->LoadFromPath("/tmp/none.osf");
  EXPECT_NE(dynamic_cast<OzmECException_c *>(pLoaded), nullptr);
  OzmObj_DeleteOzmObj(pLoaded, 0);
}

TEST_F(OzmSceneObjBase, ReferencesResolveThroughLiveObjects)
{
  TestSceneItem_c *pItem = Item();
  auto *pAlias = CreateAs<TestAlias_c>(uAlias);
  auto *pLoop = CreateAs<TestAlias_c>(uAlias);
  struct Case
  {
    const char *szName;
    OzmSceneObj_c *pResolver;
    int64_t nIn, nOut;
  };
  pAlias->nTarget = pItem->GetOzmObjID();
  auto *pLoop2 = CreateAs<TestAlias_c>(uAlias);
  pLoop->nTarget = pLoop2->GetOzmObjID();
  pLoop2->nTarget = pLoop->GetOzmObjID();
  const Case lCases[] = {
      {"no object", pItem, -1, -1},
      {"a missing object", pItem, 987654321987, -1},
      {"a live object resolves to itself", pItem, pItem->GetOzmObjID(), pItem->GetOzmObjID()},
      {"through another scene object", pAlias, pItem->GetOzmObjID(), pItem->GetOzmObjID()},
      {"a cycle of references resolves to nothing", pLoop, 0, -1},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    int64_t nID = c.nIn;
    c.pResolver->ResolveReference(&nID);
    EXPECT_EQ(nID, c.nOut);
  }
}

TEST_F(OzmSceneObjBase, ChildHookAnswersTheLastChild)
{
  TestSceneItem_c *pParent = Item();
  EXPECT_EQ(pParent->ForEachChildHook(nullptr, nullptr, nullptr), 0);
  Item(pParent)->nHookAnswer = 4;
  Create(OzmObjType_GetRootTypeID(), pParent); // not a scene object: skipped
  Item(pParent)->nHookAnswer = 9;
  EXPECT_EQ(pParent->ForEachChildHook(nullptr, nullptr, nullptr), 9);
}

// --- Bounding boxes ---------------------------------------------------------------------------------------

TEST_F(OzmSceneObjBase, HierarchyBoundingBoxUnitesDefinedLevels)
{
  auto Box = [](double x0, double y0, double z0, double x1, double y1, double z1) {
    return OzmBoundingBox_s{{x0, y0, z0}, {x1, y1, z1}};
  };
  auto Expect = [](const OzmBoundingBox_s &a, const OzmBoundingBox_s &b) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(a.aMin[i], b.aMin[i]) << i;
      EXPECT_EQ(a.aMax[i], b.aMax[i]) << i;
    }
  };
  OzmBoundingBox_s oBox = Box(5, 5, 5, 6, 6, 6);

  TestSceneItem_c *pRoot = Item();
  EXPECT_FALSE(pRoot->GetHierarchyBoundingBox(&oBox)) << "nothing defined anywhere";
  Expect(oBox, Box(1, 1, 1, 0, 0, 0));
  EXPECT_TRUE(OzmBoundingBox_IsEmpty(oBox));
  Item(pRoot);
  EXPECT_FALSE(pRoot->GetHierarchyBoundingBox(&oBox)) << "children without boxes";
  Expect(oBox, Box(1, 1, 1, 0, 0, 0));

  TestSceneItem_c *pChild = Item(pRoot);
  pChild->isHasBox = 1;
  pChild->oBox = Box(0, 0, 0, 1, 1, 1);
  EXPECT_TRUE(pRoot->GetHierarchyBoundingBox(&oBox)) << "one child";
  Expect(oBox, Box(0, 0, 0, 1, 1, 1));

  TestSceneItem_c *pGrandChild = Item(pChild);
  pGrandChild->isHasBox = 1;
  pGrandChild->oBox = Box(-2, 0.5, 0, 0.5, 3, 0.5);
  TestSceneItem_c *pHeld = Item();
  pHeld->isHasBox = 1;
  pHeld->oBox = Box(0, -4, 0, 0, 0, 7);
  pRoot->lpcOther.Append(pHeld);
  EXPECT_TRUE(pRoot->GetHierarchyBoundingBox(&oBox)) << "grandchild and second container";
  Expect(oBox, Box(-2, -4, 0, 1, 3, 7));

  pRoot->isHasBox = 1;
  pRoot->oBox = Box(10, 10, 10, 11, 11, 11);
  EXPECT_TRUE(pRoot->GetHierarchyBoundingBox(&oBox));
  Expect(oBox, Box(-2, -4, 0, 11, 11, 11));

  // A container that holds the object itself ends at the depth limit instead of overflowing the stack.
  pGrandChild->isCycle = 1;
  EXPECT_TRUE(pRoot->GetHierarchyBoundingBox(&oBox));
  Expect(oBox, Box(-2, -4, 0, 11, 11, 11));
}
