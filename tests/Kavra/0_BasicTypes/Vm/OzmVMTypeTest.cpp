// The VM types: the table of the twelve type objects, their fixed ids, look-ups, storage sizes, range merges
// and the enumerator that names them.

#include "Kavra/2_SceneObjects/OzmSceneObjTestSupport.h"

#include "1_AtomicTypes/OzmASCII.h"
#include "4_ObjectModel/OzmEnumValue.h"

namespace {

class OzmVMTypeTest : public OzmSceneObjFixture
{
protected:
  void SetUp() override
  {
    OzmSceneObjFixture::SetUp();
    OzmSceneObjTest::RegisterEngineTypes();
  }
};

} // namespace

TEST_F(OzmVMTypeTest, TableHoldsTheTwelveTypes)
{
  struct Case
  {
    int32_t eValue;
    const char *szInternal, *szVisible;
    uint32_t uSize;
    int32_t eCategory, isSystemOnly;
  };
  const Case lCases[] = {
      {1, "Float", "R32", 4, 0, 0},
      {2, "Int", "Int32", 4, 0, 0},
      {3, "Bool", "Bool", 4, 0, 0},
      {4, "VoxelRef", "VolumeBoxRef", 8, 1, 0},
      {5, "TransferFunction1DRef", "TransferFunctionRef", 16, 1, 0},
      {6, "TexelRef", "MaterialRef", 8, 1, 0},
      {7, "Context2D", "Context2D", 32, 1, 1},
      {8, "Context3D", "Context3D", 2096, 1, 1},
      {9, "UVWIterator", "UVWIterator", 272, 0, 1},
      {10, "HorizonRef", "HorizonRef", 8, 1, 0},
      {11, "PropertyRef", "PropertyRef", 16, 1, 0},
      {12, "PropertyIterator", "PropertyIterator", 8, 0, 1},
  };
  EXPECT_EQ(OzmVMType_c::GetByIndex(0), nullptr);
  EXPECT_EQ(OzmVMType_c::GetByIndex(13), nullptr);
  EXPECT_EQ(OzmVMType_c::GetByIndex(-1), nullptr);
  EXPECT_EQ(OzmVMType_GetObjID(0), -1);
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szInternal);
    OzmVMType_c *pType = OzmVMType_c::GetByIndex(c.eValue);
    ASSERT_NE(pType, nullptr);
    EXPECT_EQ(pType->GetOzmObjType(), OzmVMType_GetTypeID());
    EXPECT_EQ(Str(pType->cInternalName), c.szInternal);
    EXPECT_EQ(Str(pType->cVisibleName), c.szVisible);
    EXPECT_EQ(NameOf(pType), c.szVisible);
    EXPECT_EQ(pType->nSize, c.uSize);
    EXPECT_EQ(pType->eCategory, c.eCategory);
    EXPECT_EQ(pType->isSystemOnly, c.isSystemOnly);
    EXPECT_EQ(pType->IsUserVisible(), 1) << "the default start-up flags show system objects";
    *KavraLib_GetStartupFlags() &= ~KAVRALIB_STARTUP_SYSTEM_OBJECTS_VISIBLE;
    EXPECT_EQ(pType->IsUserVisible(), c.isSystemOnly ? 0 : 1);
    *KavraLib_GetStartupFlags() = KAVRALIB_DEFAULT_STARTUP_FLAGS;
    EXPECT_EQ(pType->eEnumValue, c.eValue);
    EXPECT_EQ(pType->GetParentObj(), nullptr);
    // The same id in every run: the hash of a fixed prefix and the internal name.
    const int64_t nID =
        (int64_t)OzmASCII_Hash64((std::string("__________OzmVMType__________") + c.szInternal).c_str());
    EXPECT_EQ(pType->GetOzmObjID(), nID);
    EXPECT_EQ(OzmVMType_GetObjID(c.eValue), nID);
    EXPECT_EQ(OzmObj_GetOzmObjByID(nID), pType);
    EXPECT_EQ(OzmVMType_GetFromName(c.szInternal), pType);
    OzmSceneObjInfo_c oInfo;
    pType->GetSceneObjInfo(&oInfo);
    EXPECT_EQ(Str(oInfo.cText), c.szVisible);
  }
}

TEST_F(OzmVMTypeTest, LookUpsSizesAndRangeMerges)
{
  EXPECT_EQ(Str(OzmVMType_GetFromName("Float")->cVisibleName), "R32");
  EXPECT_EQ(OzmVMType_FindFromName("R32"), nullptr) << "visible names are not looked up";
  EXPECT_EQ(OzmVMType_FindFromName("float"), nullptr) << "case-sensitive";
  EXPECT_EQ(OzmVMType_FindFromName(nullptr), nullptr);
  const std::string sFatal = FatalText([] { OzmVMType_GetFromName("R32"); });
  EXPECT_NE(sFatal.find("OzmVMType_GetFromName(): Illegal input"), std::string::npos) << sFatal;
  EXPECT_NE(sFatal.find("0_BasicTypes\\Vm\\OzmVMType"), std::string::npos) << sFatal;

  EXPECT_EQ(OzmVMType_GetFromName("Context3D")->GetBytesPerElement(1, 1), 2096);
  EXPECT_EQ(OzmVMType_GetFromName("Float")->GetBytesPerElement(4, 1), 16);
  EXPECT_EQ(OzmVMType_GetFromName("PropertyRef")->GetBytesPerElement(2, 3), 96);

  float rMin = 0.5f, rMax = 1.0f, rOtherMin = -2.0f, rOtherMax = 0.75f;
  OzmVMType_GetFromName("Float")->MergeRange(&rMin, &rMax, &rOtherMin, &rOtherMax);
  EXPECT_EQ(rMin, -2.0f);
  EXPECT_EQ(rMax, 1.0f);
  int32_t nMin = -1, nMax = 3, nOtherMin = 0, nOtherMax = 10;
  OzmVMType_GetFromName("Bool")->MergeRange(&nMin, &nMax, &nOtherMin, &nOtherMax);
  EXPECT_EQ(nMin, -1);
  EXPECT_EQ(nMax, 10);
  nOtherMin = -5;
  OzmVMType_GetFromName("Int")->MergeRange(&nMin, &nMax, &nOtherMin, &nOtherMax);
  EXPECT_EQ(nMin, -5) << "signed comparison";
  int64_t aRef[4] = {1, 2, 0, 9};
  OzmVMType_GetFromName("VoxelRef")->MergeRange(&aRef[0], &aRef[1], &aRef[2], &aRef[3]);
  EXPECT_EQ(aRef[0], 1) << "references merge nothing";
  EXPECT_EQ(aRef[1], 2);
}

// The library deletes leftover top-level objects before the module stops: a type deleted early leaves no
// dangling slot, and the module's unregistration runs over the rest.
TEST_F(OzmVMTypeTest, ATypeDeletedBeforeTheModuleStopsLeavesItsSlot)
{
  OzmVMType_c *pContext = OzmVMType_GetFromName("Context2D");
  const int64_t nID = pContext->GetOzmObjID();
  OzmObj_DeleteOzmObj(pContext, 0);
  EXPECT_EQ(OzmObj_GetOzmObjByID(nID), nullptr);
  EXPECT_EQ(OzmVMType_c::GetByIndex(eOzmVMTypeContext2D), nullptr);
  EXPECT_EQ(OzmVMType_FindFromName("Context2D"), nullptr);
  EXPECT_EQ(OzmVMType_GetObjID(eOzmVMTypeContext2D), -1);
  ASSERT_NE(OzmVMType_c::GetByIndex(eOzmVMTypeFloat), nullptr);
  const int64_t nFloatID = OzmVMType_GetObjID(eOzmVMTypeFloat);
  OzmVMType_UnregisterTypes();
  EXPECT_EQ(OzmObj_GetOzmObjByID(nFloatID), nullptr);
  EXPECT_EQ(OzmVMType_c::GetByIndex(eOzmVMTypeFloat), nullptr);
}

TEST_F(OzmVMTypeTest, EnumeratorListsTheTypesAndAsksTheObject)
{
  const OzmObjType_c *pEnum = OzmObjType_GetObjType(OzmVMTypeEnum_GetTypeID());
  EXPECT_STREQ(pEnum->GetDisplayName(), "VM type enumerator");
  EXPECT_STREQ(pEnum->GetPluralDisplayName(), "VM type enumerators");
  EXPECT_EQ(pEnum->GetObjectSize(), 4u);

  int32_t nValue = 1;
  OzmECGetEnumList_c oList;
  const OzmEnumValueList_c *pList =
      OzmEnum_RequestEnumList(&oList, &nValue, OzmVMTypeEnum_GetTypeID(), nullptr, nullptr);
  ASSERT_NE(pList, nullptr);
  const int64_t aOrder[] = {1, 2, 3, 4, 11, 5, 10, 6, 7, 8, 9, 12};
  const char *aVisible[] = {
      "Float",      "Integer",     "Bool",      "VolumeBox", "PropertyRef", "TransferFunctionRef",
      "HorizonRef", "MaterialRef", "Context2D", "Context3D", "UVWIterator", "PropertyIterator"};
  ASSERT_EQ(pList->GetCount(), 12);
  for (int32_t i = 0; i < 12; ++i) {
    EXPECT_EQ(pList->GetValue(i)->iInternalValue, aOrder[i]) << i;
    EXPECT_EQ(Str(pList->GetValue(i)->cVisibleValue), aVisible[i]) << i;
  }
  EXPECT_EQ(Str(pList->FindByInternalValue(6)->cInternalValueString), "VMTypeMaterialReference");
  EXPECT_EQ(Str(pList->FindByInternalValue(9)->cDescription), "UVW Iterator");

  // An asking object refuses the references; the rest keep their order.
  OzmObj_c *pAsker = Create(OzmNamedObj_GetTypeID());
  const uint16_t uEvaluate = OzmECEvaluateOzmEnumItem_c::GetEventType();
  OzmObjType_SetEventHandlerByID(
      OzmNamedObj_GetTypeID(), uEvaluate, +[](OzmObj_c *, OzmEC_c *pContext) {
        auto *p = static_cast<OzmECEvaluateOzmEnumItem_c *>(pContext);
        const int64_t v = p->iInternalValue;
        if (v == 4 || v == 5 || v == 6 || v == 10 || v == 11) p->isValid = 0;
      });
  OzmECGetEnumList_c oFiltered;
  const OzmEnumValueList_c *pFiltered =
      OzmEnum_RequestEnumList(&oFiltered, &nValue, OzmVMTypeEnum_GetTypeID(), pAsker, nullptr);
  ASSERT_NE(pFiltered, nullptr);
  const int64_t aKept[] = {1, 2, 3, 7, 8, 9, 12};
  ASSERT_EQ(pFiltered->GetCount(), 7);
  for (int32_t i = 0; i < 7; ++i)
    EXPECT_EQ(pFiltered->GetValue(i)->iInternalValue, aKept[i]) << i;
}
