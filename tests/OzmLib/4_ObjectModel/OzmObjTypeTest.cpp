// Type registration, look-ups, kinds, unregistration, categories, interfaces and the type descriptor.

#include "OzmObjModelTestSupport.h"
#include "OzmObjSpaceTestSupport.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "9_Graphics/OzmBmp.h"

using testing::HasSubstr;

TEST_F(OzmObjModelTest, ANewTypeStartsFromItsBaseAtRegistration)
{
  struct Context_c : OzmObjTypeContext_c
  {
  } oContext, oOwnContext;
  const uint16_t uBase = OzmObjType_Register("Base", "OzmObj", 64, "B", "Bs", "", "ProxyLib", &oContext);
  const uint16_t uValue = Value("V");
  Member(uBase, uValue, 8, "nFirst");
  Member(uBase, uValue, 12, "nSecond");
  OzmObjType_c *pBase = OzmObjType_GetObjType(uBase);
  pBase->AddPublishedEvent({OzmEventType_FindIDByName("Run", 0), OzmBasicString_c("Runs.")});
  pBase->SetSingleton(1);
  pBase->SetChangeParent(0);
  pBase->AddAlias("BaseAlias");

  const uint16_t uCount = (uint16_t)OzmObjType_GetCount();
  const uint16_t uDerived = Type("Derived", "Base");
  EXPECT_EQ(uDerived, uCount) << "the type count before the call";
  const OzmObjType_c *pDerived = OzmObjType_GetObjType(uDerived);
  ASSERT_EQ(pDerived->GetSubObjCount(), 2);
  EXPECT_STREQ(pDerived->GetSubObj(0)->GetName(), "First");
  EXPECT_STREQ(pDerived->GetSubObj(1)->GetName(), "Second");
  EXPECT_EQ(pDerived->GetPublishedEventCount(), 1);
  EXPECT_TRUE(pDerived->ImplementsInterface("IStandAloneSerializableObject"));
  EXPECT_EQ(pDerived->GetObjTypeContext(), &oContext);
  EXPECT_STREQ(pDerived->GetCategoryName(), "ProxyLib") << "a null category takes the base's";
  EXPECT_FALSE(pDerived->IsSingleton()) << "flags start afresh";
  EXPECT_TRUE(pDerived->CanChangeParent());
  EXPECT_FALSE(pDerived->HasAlias("BaseAlias")) << "type aliases stay with their type";

  const uint16_t uOwn = OzmObjType_Register("OwnContext", "Base", 64, "", "", "", "Abstract", &oOwnContext);
  EXPECT_EQ(OzmObjType_GetObjType(uOwn)->GetObjTypeContext(), &oOwnContext);
  EXPECT_TRUE(OzmObjType_GetObjType(uOwn)->IsAbstract());
  EXPECT_TRUE(OzmObjType_GetObjType(Type("UnderAbstract", "OwnContext"))->IsAbstract());

  const uint16_t uRoot = OzmObjType_RegisterWithBaseID("Root", 0, 4, "", "", "", nullptr, nullptr);
  EXPECT_EQ(OzmObjType_GetObjType(uRoot)->GetSubObjCount(), 0);
  EXPECT_EQ(OzmObjType_GetObjType(uRoot)->GetCategory(), 0) << "no base, no category: the empty one";
}

TEST_F(OzmObjModelTest, NamesAreFoundExactly)
{
  const uint16_t uContainer = Type("OzmContainer");
  OzmObjType_AddAlias("OzmContainer", "OzmPrjMeshContainer");
  OzmObjType_AddAliasByTypeID(uContainer, "OzmPrjShaderContainer");
  EXPECT_EQ(OzmObjType_FindIDByName("OzmPrjMeshContainer", 0), uContainer);
  EXPECT_EQ(OzmObjType_GetIDByName("OzmPrjShaderContainer", 0), uContainer);
  EXPECT_TRUE(OzmObjType_GetObjType(uContainer)->HasAlias("OzmPrjMeshContainer"));
  EXPECT_EQ(OzmObjType_FindIDByName("ozmcontainer", 1), 0) << "case matters";
  EXPECT_EQ(OzmObjType_FindIDByName("NeverRegistered", 1), 0);
  EXPECT_EQ(OzmObjType_FindIDByName(nullptr, 1), 0);
  const std::string sText = FatalText([] { OzmObjType_FindIDByName("NeverRegistered", 0); });
  EXPECT_THAT(sText, HasSubstr("Error occured at 4_ObjectModel\\OzmObjType:"));
  EXPECT_THAT(sText, HasSubstr("OzmObjType NeverRegistered not found"));
  EXPECT_THAT(FatalText([] { OzmObjType_GetObjTypeByName("Nope"); }), HasSubstr("OzmObjType Nope not found"));

  // A second type under a taken name gets its own id, but the name keeps finding the first.
  const uint16_t uSecond = Type("OzmContainer");
  EXPECT_NE(uSecond, uContainer);
  EXPECT_EQ(OzmObjType_FindIDByName("OzmContainer", 0), uContainer);

  struct Case
  {
    const char *szName, *szPlain;
  };
  for (const Case &c : {Case{"N32Slider1_500", "N32"}, Case{"R32Wheel10", "R32"},
                        Case{"R64SliderWheel", "R64"}, Case{"Slidering", ""}, Case{"Plain", "Plain"}}) {
    SCOPED_TRACE(c.szName);
    EXPECT_STREQ(OzmObjType_GetObjType(Value(c.szName))->GetPlainName(), c.szPlain);
  }
}

TEST_F(OzmObjModelTest, KindTestsWalkTheBaseChain)
{
  const uint16_t uA = Type("A"), uB = Type("B", "A"), uC = Type("C", "B"), uOther = Type("Other");
  EXPECT_TRUE(OzmObjType_IsKindOf(uC, uA));
  EXPECT_TRUE(OzmObjType_IsKindOf(uC, uC));
  EXPECT_FALSE(OzmObjType_IsKindOf(uA, uC));
  EXPECT_FALSE(OzmObjType_IsKindOf(uC, 0)) << "no type derives from 0";
  EXPECT_TRUE(OzmObjType_IsKindOf(0, 0));
  EXPECT_FALSE(OzmObjType_IsKindOf(60000, 2)) << "an id outside the table";
  EXPECT_EQ(OzmObjType_GetCommonBaseTypeID(uC, uB), uB);
  EXPECT_EQ(OzmObjType_GetCommonBaseTypeID(uC, uOther), OzmObjType_GetRootTypeID());
  EXPECT_EQ(OzmObjType_GetCommonBaseTypeID(uC, OZMOBJTYPE_VOID), OZMOBJTYPE_SUBOBJECT);

  // Kinds survive the unregistration of a type in the middle of the chain.
  uint16_t uGone = uB;
  OzmObjType_Unregister(&uGone, 0);
  EXPECT_TRUE(OzmObjType_IsKindOf(uC, uA));
}

TEST_F(OzmObjModelTest, UnregisteringFreesSlotsButNotIds)
{
  const uint16_t uBase = Type("Base");
  const uint16_t uMid = Type("Mid", "Base");
  const uint16_t uLeaf = Type("Leaf", "Mid");
  const uint16_t uSide = Type("Side", "Base");
  const uint16_t uUnrelated = Type("Unrelated");
  const int32_t nCount = OzmObjType_GetCount();

  uint16_t uVar = uUnrelated;
  OzmObjType_Unregister(&uVar, 0);
  EXPECT_EQ(uVar, 0);
  EXPECT_EQ(OzmObjType_GetObjType(uUnrelated), nullptr);
  EXPECT_EQ(OzmObjType_GetCount(), nCount);
  EXPECT_EQ(OzmObjType_FindIDByName("Unrelated", 0), uUnrelated) << "the name stays behind";
  EXPECT_EQ(Type("Next"), nCount) << "a new id, never the freed one";

  const int32_t nGeneration = OzmObjModel_GetGeneration();
  uVar = uBase;
  OzmObjType_Unregister(&uVar, 1);
  for (uint16_t u : {uBase, uMid, uLeaf, uSide})
    EXPECT_EQ(OzmObjType_GetObjType(u), nullptr) << u;
  EXPECT_EQ(OzmObjModel_GetGeneration(), nGeneration + 4);
  EXPECT_NE(OzmObjType_GetObjType(2), nullptr);

  OzmObjType_UnregisterByName("Next", 0);
  EXPECT_EQ(OzmObjType_GetObjType((uint16_t)nCount), nullptr);
  EXPECT_THAT(FatalText([] { OzmObjType_UnregisterByName("NotThere", 0); }),
              HasSubstr("OzmObjType NotThere not found"));
}

namespace {

class TestOther_c : public OzmObj_tc<TestOther_c>
{
};

std::vector<int64_t> &Deleted()
{
  static std::vector<int64_t> s_v;
  return s_v;
}

} // namespace

// No object outlives its type on the unregistering thread: the objects of the type and of its derived
// types are deleted first. Objects their maker owns and objects of other threads stay.
TEST_F(OzmObjSpaceTest, UnregisteringATypeDeletesTheThreadsObjectsOfIt)
{
  OzmObj_c *pKeptParent = Create(uBase);
  const int64_t nKeptParent = pKeptParent->GetOzmObjID();
  const int64_t nMiddle = Create(uMiddle)->GetOzmObjID();
  const int64_t nLeafChild = Create(uLeaf, pKeptParent)->GetOzmObjID();
  const uint16_t uOther =
      OzmObj_RegisterClass<TestOther_c, OzmObj_c>("TestOther", "OzmObj", "", "", "", nullptr);
  const int64_t nOther = Create(uOther)->GetOzmObjID();
  auto pMadeByItsMaker = std::make_unique<TestLeaf_c>();

  std::atomic<int32_t> nStep{0};
  bool isStillThere = false;
  std::thread oWorker([&] {
    OzmObjList_CreateThreadTable(c_nThreadID + 1);
    const int64_t nOnOtherThread = Create(uLeaf)->GetOzmObjID();
    nStep = 1;
    nStep.notify_all();
    nStep.wait(1);
    isStillThere = OzmObj_GetOzmObjByID(nOnOtherThread) != nullptr;
    OzmObjList_DestroyThreadTable();
  });
  nStep.wait(0);
  Deleted().clear();
  OzmObj_SetObjDeletedCallback([](int64_t nID) { Deleted().push_back(nID); });

  uint16_t uGone = uMiddle;
  OzmObjType_Unregister(&uGone, 0);
  std::vector<int64_t> vDeleted = Deleted();
  nStep = 2;
  nStep.notify_all();
  oWorker.join();

  std::sort(vDeleted.begin(), vDeleted.end());
  EXPECT_EQ(vDeleted, std::vector<int64_t>({nMiddle, nLeafChild})) << "a derived type's object too";
  EXPECT_EQ(pKeptParent->GetChildCount(), 0);
  EXPECT_NE(OzmObj_GetOzmObjByID(nKeptParent), nullptr) << "the base type's object";
  EXPECT_NE(OzmObj_GetOzmObjByID(nOther), nullptr);
  EXPECT_EQ(OzmObj_GetOzmObjByID(pMadeByItsMaker->GetOzmObjID()), pMadeByItsMaker.get()) << "its maker's";
  EXPECT_NE(OzmObjType_GetObjType(uLeaf), nullptr) << "not recursive: the derived type stays";
  EXPECT_TRUE(isStillThere) << "another thread's objects are its own";

  // Recursive: the derived types go with their objects.
  pMadeByItsMaker.reset();
  Create(uLeaf, pKeptParent);
  uGone = uBase;
  OzmObjType_Unregister(&uGone, 1);
  EXPECT_EQ(OzmObj_GetOzmObjByID(nKeptParent), nullptr);
  EXPECT_EQ(OzmObj_GetThreadObjCount(), 1) << "the other type's object";
}

// Objects still in the thread's table when the object model stops are deleted while the events of their
// deletion exist, not left to a table that outlives the registry.
TEST_F(OzmObjSpaceTest, StoppingTheObjectModelDeletesTheObjectsLeft)
{
  static int32_t s_nEndDeletes;
  s_nEndDeletes = 0;
  OzmObjType_SetEventHandlerByID(
      uBase, Event("EndDelete"), +[](OzmObj_c *, OzmEC_c *) { ++s_nEndDeletes; });
  OzmObj_c *pParent = Create(uBase);
  Create(uLeaf, pParent);
  Create(uMiddle);
  OzmObjTypeTable_DeInit();
  EXPECT_EQ(s_nEndDeletes, 3);
  EXPECT_EQ(OzmObj_GetThreadObjCount(), 0);
}

TEST_F(OzmObjModelTest, CategoriesAreFoundByExactName)
{
  EXPECT_EQ(OzmObjModel_FindOzmObjCategory(nullptr), 0);
  EXPECT_EQ(OzmObjModel_FindOzmObjCategory(""), 0);
  EXPECT_EQ(OzmObjModel_FindOzmObjCategory("Abstract"), 1);
  const std::string sText = FatalText([] { OzmObjModel_FindOzmObjCategory("abstract"); });
  EXPECT_THAT(sText, HasSubstr("Error occured at 4_ObjectModel\\OzmObjType:"));
  EXPECT_THAT(sText, HasSubstr("OzmObjModel_FindOzmObjCategory"));
  EXPECT_THAT(FatalText([] { Type("Bad", "OzmObj", "Nonexistent"); }),
              HasSubstr("OzmObjModel_FindOzmObjCategory"));

  const int32_t nShapes = OzmObjModel_RegisterOzmObjCategory("Shapes", "Shapes", "Geometric shapes");
  EXPECT_EQ(OzmObjModel_RegisterOzmObjCategory("Shapes", "Again", ""), nShapes + 1) << "no duplicate check";
  EXPECT_EQ(OzmObjModel_FindOzmObjCategory("Shapes"), nShapes);
  EXPECT_EQ(OzmObjType_GetObjType(Type("Circle", "OzmObj", "Shapes"))->GetCategory(), nShapes);

  EXPECT_EQ(OzmSubObjType_FindOzmSubObjCategory("Statistics"), 15);
  const OzmSubObjCategory_c *pMine = OzmObjModel_RegisterOzmSubObjCategory("Mine", "My members", "", 8);
  EXPECT_EQ(OzmObjModel_GetOzmSubObjCategory(16), pMine);
  const std::string sMember = FatalText([] { OzmSubObjType_FindOzmSubObjCategory("system"); });
  EXPECT_THAT(sMember, HasSubstr("Error occured at 4_ObjectModel\\OzmSubObjType:"));
  EXPECT_THAT(sMember, HasSubstr("OzmSubObjType_FindOzmSubObjCategory"));
}

TEST_F(OzmObjModelTest, ImplementedInterfacesAreEditedPerType)
{
  const uint16_t uType = Type("Serial");
  OzmObjType_c *pType = OzmObjType_GetObjType(uType);
  EXPECT_TRUE(pType->IsSerializable());
  OzmObjTypeImplementedInterface_c oOld, oNew;
  oOld.sInterfaceName.Assign("IStandAloneSerializableObject");
  oNew.sInterfaceName.Assign("ISaveCopySerializableObject");
  oNew.sFamily.Assign("ISerializable");
  pType->UpdateImplementedInterface(oOld, oNew);
  EXPECT_FALSE(pType->ImplementsInterface("IStandAloneSerializableObject"));
  EXPECT_TRUE(pType->IsSerializable());
  pType->RemoveImplementedInterface("ISaveCopySerializableObject");
  EXPECT_FALSE(pType->IsSerializable());
  EXPECT_EQ(pType->GetImplementedInterfaceCount(), 0);
  EXPECT_STREQ(pType->GetImplementedInterface(0).szInterfaceName, "") << "outside the list";
  EXPECT_TRUE(OzmObjType_GetObjType(2)->IsSerializable()) << "the base keeps its list";
}

// Which types the proxy library sees.
TEST_F(OzmObjModelTest, ExposureFollowsTheTypeKind)
{
  auto Context = [](const char *szName, const char *szBase, const char *szCategory,
                    const char *szDescription) {
    return OzmObjType_GetObjType(
        OzmObjType_Register(szName, szBase, 8, "", "", szDescription, szCategory, nullptr));
  };
  struct Case
  {
    const char *szWhat;
    const OzmObjType_c *pType;
    bool isExposed;
  };
  const OzmObjType_c *pHidden = Context("OzmECHiddenBase", "OzmEC", "ProxyLib", "");
  const OzmObjType_c *pShownByChild = Context("OzmECShownBase", "OzmEC", "ProxyLib", "");
  Context("OzmECShownChild", "OzmECShownBase", "ProxyLib", "Described.");
  const Case aCases[] = {
      {"function contexts even when system-only", Context("OzmECMineFunctions", "OzmEC", "SystemOnly", ""),
       true},
      {"system-only contexts", Context("OzmECSecret", "OzmEC", "SystemOnly", "Described."), false},
      {"described contexts", Context("OzmECDescribed", "OzmEC", "ProxyLib", "Described."), true},
      {"undescribed contexts without exposed children", pHidden, false},
      {"undescribed contexts with an exposed child", pShownByChild, true},
      {"objects in ProxyLib", Context("ProxyObj", "OzmObj", "ProxyLib", ""), true},
      {"other objects", Context("PlainObj", "OzmObj", nullptr, "Described."), false},
      {"value types", OzmObjType_GetObjType(Value("N32")), true},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szWhat);
    EXPECT_EQ(c.pType->IsExposedInAPI(), c.isExposed);
  }
}

TEST_F(OzmObjModelTest, TypeDescriptorAnswersWithinItsLists)
{
  const uint16_t uBase = Type("DescBase");
  const uint16_t uType = Type("Desc", "DescBase");
  const uint16_t uValue = Value("V");
  Member(uType, uValue, 0, "nOnly");
  OzmObjType_GetObjType(uType)->AddPublishedEvent(
      {OzmEventType_FindIDByName("Invalidate", 0), OzmBasicString_c("Redraw.")});
  const Ozm::KavraLib::IObjectTypeDescriptor *pDesc = OzmObjType_GetObjType(uType);
  EXPECT_STREQ(pDesc->GetName(), "Desc");
  EXPECT_EQ(pDesc->GetBaseType(), OzmObjType_GetObjType(uBase));
  EXPECT_EQ(pDesc->GetTypeID(), uType);
  EXPECT_EQ(pDesc->GetObjectSize(), 64u);
  EXPECT_EQ(pDesc->GetProperty(1), nullptr);
  EXPECT_EQ(pDesc->GetProperty(-1), nullptr);
  EXPECT_EQ(pDesc->GetPublishedEvent(0).pContextType, OzmObjType_GetObjTypeByName("OzmECInvalidate"));
  EXPECT_STREQ(pDesc->GetPublishedEvent(0).szDescription, "Redraw.");
  EXPECT_EQ(pDesc->GetPublishedEvent(1).pContextType, nullptr);
  EXPECT_STREQ(pDesc->GetCategoryName(), "");
  EXPECT_FALSE(pDesc->IsEnum());
  EXPECT_EQ(pDesc->GetEnumValueCount(), 0);

  const uint16_t uEnum = Value("OzmEnum32");
  const uint16_t uBool = OzmObjType_Register("BOOL", "OzmEnum32", 4, "", "", "", nullptr, nullptr);
  EXPECT_TRUE(OzmObjType_GetObjType(Type("MyEnum", "OzmEnum32"))->IsEnum());
  EXPECT_TRUE(OzmObjType_GetObjType(uEnum)->IsEnum());
  EXPECT_FALSE(OzmObjType_GetObjType(uBool)->IsEnum()) << "BOOL is no enumerator";

  uint16_t uGone = uBase;
  OzmObjType_Unregister(&uGone, 0);
  EXPECT_EQ(pDesc->GetBaseType(), nullptr) << "the base slot is free";
}

TEST_F(OzmObjModelTest, IconsComeFromTheNearestTypeThatHasOne)
{
  OzmBmp_c oIcon(4, 4, 0x112233, nullptr), oGrey(2, 2, 0x808080, nullptr);
  const uint16_t uBase = Type("IconBase");
  Type("IconMid", "IconBase");
  const uint16_t uLeaf = Type("IconLeaf", "IconMid");
  const uint16_t uOnlyDisabled = Type("OnlyDisabled", "IconBase");
  OzmObjType_GetObjType(uBase)->SetIcons(&oIcon, nullptr);
  OzmObjType_GetObjType(uOnlyDisabled)->SetIcons(nullptr, &oGrey);
  EXPECT_EQ(OzmObjType_GetObjType(uBase)->GetOwnDisabledIcon(), &oIcon) << "no disabled icon: the icon";

  OzmBmp_c oOut;
  OzmObjType_GetIcon(OzmObjType_GetObjType(uLeaf), &oOut);
  EXPECT_EQ(oOut.GetWidth(), 4);
  OzmObjType_GetDisabledIcon(OzmObjType_GetObjType(uOnlyDisabled), &oOut);
  EXPECT_EQ(oOut.GetWidth(), 2);
  OzmObjType_GetIcon(OzmObjType_GetObjType(uOnlyDisabled), &oOut);
  EXPECT_TRUE(oOut.IsEmpty()) << "the nearest type has only a disabled icon";
  OzmBmp_c oUntouched(3, 3, 0, nullptr);
  OzmObjType_GetIcon(OzmObjType_GetObjType(Type("NoIcon")), &oUntouched);
  EXPECT_EQ(oUntouched.GetWidth(), 3) << "no icon on the chain: the output is left alone";
}
