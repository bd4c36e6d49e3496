// The data-flow object base: its registered type and descriptor lists, the copy of the class's descriptors
// when creation ends, the lookup of inputs by kind and name, setting inputs by name, and clones that stay
// connected to their inputs.

#include "OzmDataFlowTestSupport.h"

#include <string>
#include <vector>

#include "0_BasicTypes/OzmDataFlowObject.h"

using OzmSceneObjTest::TakeLog;

using OzmDataFlowObjectTest = OzmDataFlowFixture;

TEST_F(OzmDataFlowObjectTest, RegistersTheAbstractTypeWithItsDescriptorLists)
{
  const OzmObjType_c *pType = Type("OzmDataFlowObject");
  ASSERT_EQ(pType->GetTypeID(), OzmDataFlowObject_GetTypeID());
  EXPECT_EQ(pType->GetBaseTypeID(), OzmNamedObj_GetTypeID());
  EXPECT_STREQ(pType->GetCategoryName(), "Abstract");
  EXPECT_STREQ(pType->GetPluralDisplayName(), "Data flow objects");
  EXPECT_EQ(pType->GetObjectSize(), (uint32_t)sizeof(OzmDataFlowObject_c));
  const int32_t nFirst = Type("OzmNamedObject")->GetSubObjCount();
  const char *const aszLists[][2] = {
      {"InputPropertyDescriptors", "OzmInputPropertyDescriptorGrowingList"},
      {"InputShapeDescriptors", "OzmInputShapeDescriptorGrowingList"},
      {"InputQBXDescriptors", "OzmInputQBXDescriptorGrowingList"},
  };
  ASSERT_EQ(pType->GetSubObjCount(), nFirst + 3);
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(aszLists[i][0]);
    const OzmSubObjType_c *pMember = pType->GetSubObj(nFirst + i);
    EXPECT_STREQ(pMember->GetNameWithoutPrefix(), aszLists[i][0]);
    EXPECT_EQ(pMember->GetTypeID(), TypeID(aszLists[i][1]));
    EXPECT_EQ(pMember->GetFlags(), 0x201u);
    EXPECT_EQ(pMember->GetCategory(), OzmSubObjType_FindOzmSubObjCategory("DataInput"));
  }
  // The members sit on the object's own lists.
  TestFlow_c *p = Flow();
  EXPECT_EQ(p->GetOzmSubObjTypeFromPtr(&p->cInputDescriptors.lcInputQBXDescriptors),
            pType->GetSubObj(nFirst + 2));
}

TEST_F(OzmDataFlowObjectTest, CreationCopiesTheClassDescriptors)
{
  OzmDataFlowObject_c oUnmanaged;
  EXPECT_EQ(oUnmanaged.cInputDescriptors.lcInputShapeDescriptors.GetCount(), 0)
      << "empty until creation ends";

  TestFlow_c *pA = Flow();
  TestFlow_c *pB = Flow();
  ASSERT_EQ(pA->cInputDescriptors.lcInputShapeDescriptors.GetCount(), 2);
  EXPECT_STREQ(pA->cInputDescriptors.lcInputShapeDescriptors[1].cName.GetNonNullBuffer(), "InputShape1");
  EXPECT_EQ(pA->cInputDescriptors.lcInputPropertyDescriptors[1].isAllowConversion, 0);
  // The object's lists are its own.
  pA->cInputDescriptors.lcInputShapeDescriptors.RemoveAt(0);
  EXPECT_EQ(TestFlow_c::Descriptors().lcInputShapeDescriptors.GetCount(), 2);
  EXPECT_EQ(pB->cInputDescriptors.lcInputShapeDescriptors.GetCount(), 2);
  EXPECT_EQ(pA->FindShapeInputIndex("InputShape1"), 0) << "look-ups follow the object's lists";

  // A descriptor added to the class later reaches the objects created afterwards, with all its fields.
  OzmInputPropertyDescriptor_c oLate = PropertyInput("Late", eOzmInputPropertyTypeFloatVector3Property, 0);
  oLate.isUnrollActiveElementSet = 0;
  TestFlow_c::Descriptors().AddInputPropertyDescriptor(oLate);
  TestFlow_c *pC = Flow();
  ASSERT_EQ(pC->cInputDescriptors.lcInputPropertyDescriptors.GetCount(), 4);
  const OzmInputPropertyDescriptor_c &rLate = pC->cInputDescriptors.lcInputPropertyDescriptors[3];
  EXPECT_STREQ(rLate.cName.GetNonNullBuffer(), "Late");
  EXPECT_EQ(rLate.ePropertyType, eOzmInputPropertyTypeFloatVector3Property);
  EXPECT_EQ(rLate.isUnrollActiveElementSet, 0);
  EXPECT_EQ(pB->cInputDescriptors.lcInputPropertyDescriptors.GetCount(), 3);

  // Base-class objects have no inputs at all.
  auto *pBase = CreateAs<OzmDataFlowObject_c>(TypeID("OzmDataFlowObject"));
  ASSERT_NE(pBase, nullptr);
  EXPECT_EQ(pBase->GetInputs(), nullptr);
  EXPECT_EQ(pBase->GetInputConnections(), nullptr);
  EXPECT_EQ(pBase->GetInputQBXCount(), 0);
  EXPECT_EQ(pBase->cInputDescriptors.lcInputPropertyDescriptors.GetCount(), 0);
}

TEST_F(OzmDataFlowObjectTest, FindsInputReferencesByKindAndExactName)
{
  TestFlow_c *p = Flow();
  TestDerivedFlow_c *pDerived = DerivedFlow();
  pDerived->cBlock.SetInputQBXCount(3);
  auto *pBase = CreateAs<OzmDataFlowObject_c>(TypeID("OzmDataFlowObject"));
  OzmDataFlowInputs_c &rInputs = p->cBlock.cInputs;
  struct Case
  {
    const char *szName;
    OzmDataFlowObject_c *pObj;
    const char *szKind;
    const char *szInput;
    const int64_t *pExpected; // null: not found
  };
  const Case aCases[] = {
      {"volume input by name", p, "OzmQBX", "Horizon", &p->cBlock.aoInputQBX[1]},
      {"shape input", p, "OzmShape", "InputShape1", &rInputs.aoInputShape[1]},
      {"property input", p, "OzmProperty", "InputC", &rInputs.aoInputProperty[2]},
      {"a kind derived from the shape kind", p, "TestDerivedShape", "InputShape0", &rInputs.aoInputShape[0]},
      {"a property class", p, "OzmFloatScalarProperty", "InputA", &rInputs.aoInputProperty[0]},
      {"names compare with case", p, "OzmShape", "inputshape0", nullptr},
      {"unknown name", p, "OzmProperty", "InputD", nullptr},
      {"the name of another kind", p, "OzmShape", "InputA", nullptr},
      {"a kind that is no input kind", p, "OzmNamedObject", "InputA", nullptr},
      {"derived mode: generated name", pDerived, "OzmQBX", "InputQBX2", &pDerived->cBlock.aoInputQBX[2]},
      {"derived mode: past the inputs", pDerived, "OzmQBX", "InputQBX3", nullptr},
      {"derived mode: the descriptor's own name", pDerived, "OzmQBX", "DerivedFromInputChannels",
       &pDerived->cBlock.aoInputQBX[0]},
      {"generated names only in derived mode", p, "OzmQBX", "InputQBX0", nullptr},
      {"no input block", pBase, "OzmShape", "InputShape0", nullptr},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(c.pObj->FindInputReference(TypeID(c.szKind), c.szInput), c.pExpected);
  }
  EXPECT_EQ(p->FindInputReference(0, "Seismic"), nullptr);
  EXPECT_EQ(p->FindInputReference(TypeID("OzmQBX"), nullptr), nullptr);
  EXPECT_EQ(pDerived->FindQBXInputIndex("InputQBX1"), 1);

  // A kind whose type is not registered matches nothing.
  OzmObjType_UnregisterByName("OzmQBX", 0);
  EXPECT_EQ(OzmDataFlowObject_GetQBXKind(), 0);
  EXPECT_EQ(p->FindQBXInputIndex("Horizon"), 1);
  p->SetInputQBX("Horizon", 5);
  EXPECT_EQ(p->cBlock.aoInputQBX[1], -1);
}

TEST_F(OzmDataFlowObjectTest, SettingAnInputByNameRunsTheChangeHandling)
{
  TestFlow_c *p = Flow();
  OzmObj_c *pShape = Of("OzmShape");
  OzmObj_c *pProperty = Of("OzmIntScalarProperty");
  TakeLog();
  p->SetInputShape("InputShape1", OzmObj_GetOzmObjID(pShape));
  EXPECT_EQ(p->cBlock.cInputs.aoInputShape[1], OzmObj_GetOzmObjID(pShape));
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"update"}));
  p->SetInputShape("InputShape1", OzmObj_GetOzmObjID(pShape));
  EXPECT_TRUE(TakeLog().empty()) << "the same id again changes nothing";

  p->SetInputProperty("InputB", OzmObj_GetOzmObjID(pProperty));
  p->SetInputQBX("Seismic", 77);
  EXPECT_EQ(p->cBlock.cInputs.aoInputProperty[1], OzmObj_GetOzmObjID(pProperty));
  EXPECT_EQ(p->cBlock.aoInputQBX[0], 77);
  EXPECT_EQ(TakeLog().size(), 2u);

  // Unknown names and inputs of another kind do nothing.
  p->SetInputShape("InputA", 5);
  p->SetInputProperty("Missing", 5);
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_EQ(p->cBlock.cInputs.aoInputProperty[0], -1);
}

TEST_F(OzmDataFlowObjectTest, ClonesStayConnectedToTheInputsOfTheOriginal)
{
  OzmObj_c *pParent = Of("OzmNamedObject");
  TestFlow_c *p = Flow(pParent);
  OzmObj_c *pShape = Of("OzmShape");
  OzmObj_c *pProperty = Of("OzmFloatScalarProperty");
  p->SetInputShape("InputShape0", OzmObj_GetOzmObjID(pShape));
  p->SetInputProperty("InputC", OzmObj_GetOzmObjID(pProperty));
  auto *pBase = CreateAs<OzmDataFlowObject_c>(TypeID("OzmDataFlowObject"), pParent);

  Ozm::KavraLib::IOzmObj *pCopy = pParent->Clone(nullptr, nullptr, true);
  ASSERT_NE(pCopy, nullptr);
  auto *pCopyParent = static_cast<OzmObj_c *>(pCopy);
  ASSERT_EQ(pCopyParent->GetChildCount(), 2);
  auto *pFlowCopy = dynamic_cast<TestFlow_c *>(pCopyParent->GetChildObj(0));
  ASSERT_NE(pFlowCopy, nullptr);
  EXPECT_NE(pFlowCopy, p);
  const OzmDataFlowInputs_c &rInputs = pFlowCopy->cBlock.cInputs;
  EXPECT_EQ(rInputs.GetConnectedShape(0), OzmObj_GetOzmObjID(pShape));
  EXPECT_EQ(rInputs.GetConnectedProperty(2), OzmObj_GetOzmObjID(pProperty));
  EXPECT_EQ(rInputs.GetConnectedShape(1), -1);
  EXPECT_EQ(pFlowCopy->cInputDescriptors.lcInputPropertyDescriptors.GetCount(), 3);
  EXPECT_NE(dynamic_cast<OzmDataFlowObject_c *>(pCopyParent->GetChildObj(1)), nullptr)
      << "an object without inputs clones as well";
  EXPECT_NE(pCopyParent->GetChildObj(1), pBase);
}
