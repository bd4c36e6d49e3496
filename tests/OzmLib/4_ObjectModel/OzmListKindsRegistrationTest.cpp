// Registration of the list, map, compound and colour kinds: each step takes its fixed ids in the start-up's
// order (checked against the engine's type-id table), with the names, bases and descriptions others rely on.

#include "OzmListKindsTestSupport.h"

#include <sstream>

#include "common/OzmTestSupport.h"

namespace {

std::string NameOf(uint16_t uID)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(uID);
  return pType ? pType->GetName() : "<none>";
}

} // namespace

// Every step of this work, each at its place between the other steps: the ids 0 to 294 come out exactly as
// the table gives them, with the bases the table records.
TEST_F(OzmObjModelTest, StepsTakeTheirFixedIdsInStartUpOrder)
{
  const std::vector<std::string> vGolden = OzmTest::EngineTypeNames();
  ASSERT_GT(vGolden.size(), 294u);
  struct Step_s
  {
    const char *szStep;
    void (*pRegister)();
    int32_t nFirst, nLast;
  };
  // The steps of this work with the ids each must hand out; the others run in between as in the start-up.
  const Step_s aSteps[] = {
      {"full ids", &OzmFullObjID_RegisterTypes, 135, 136},
      {"strong reference", [] { OzmStrongObjRef_RegisterKind(); }, 146, 146},
      {"sub-object change", &OzmECSubObjChanged_RegisterClass, 149, 149},
      {"lists", &OzmGrowingListSubObj_RegisterTypes, 155, 166},
      {"BLOB list", &OzmValueList_RegisterBLOBList, 168, 168},
      {"int array", &OzmIntArraySubObj_RegisterType, 169, 169},
      {"string list", &OzmValueList_RegisterStringList, 176, 176},
      {"integer lists", &OzmValueList_RegisterIntegerLists, 177, 180},
      {"R32 list", &OzmValueList_RegisterR32List, 181, 181},
      {"R64 list", &OzmValueList_RegisterR64List, 182, 182},
      {"strong reference list", [] { OzmStrongObjRef_RegisterTypes(nullptr); }, 183, 183},
      {"BLOB-backed lists", &OzmGrowingListBLOBSubObj_RegisterTypes, 184, 228},
      {"vectors", &OzmCompoundSubObj_RegisterVectorTypes, 231, 272},
      {"ranges", &OzmCompoundSubObj_RegisterRangeTypes, 273, 275},
      {"RGB", &OzmColorSubObj_RegisterRGBTypes, 278, 282},
      {"RGBA", &OzmColorSubObj_RegisterRGBATypes, 283, 285},
      {"R32x3, N32x3 lists", &OzmValueList_RegisterR32x3N32x3Lists, 286, 287},
      {"R64x4 list", &OzmValueList_RegisterR64x4List, 288, 288},
      {"R64x3 list", &OzmValueList_RegisterR64x3List, 289, 289},
      {"R64x2 list", &OzmValueList_RegisterR64x2List, 290, 290},
      {"R32x2 list", &OzmValueList_RegisterR32x2List, 291, 291},
      {"map", &OzmMapSubObject_RegisterType, 292, 292},
      {"string pair", [] { OzmStringOzmStringMap_RegisterPairType(); }, 294, 294},
  };
  // What runs before each step of this work.
  const std::vector<void (*)()> vBefore = {
      [] {
        OzmObjTypeStandIn_RegisterRange(28, 33);
        OzmStringSubObj_RegisterTypes();
        OzmAtomicSubObj_RegisterTypes();
        OzmAtomicSubObj_RegisterR32Types();
        OzmAtomicSubObj_RegisterR64Types();
        OzmObjTypeStandIn_RegisterRange(127, 133);
        OzmTimeSubObj_RegisterTypes();
      },
      [] {
        OzmObjTypeStandIn_RegisterRange(137, 138);
        OzmEnum_RegisterTypes();
        OzmObjTypeStandIn_RegisterRange(142, 145);
      },
      [] {
        OzmSubObjInterface_RegisterTypes();
        OzmObjTypeStandIn_RegisterRange(148, 148);
      },
      [] {
        OzmObjTypeStandIn_RegisterRange(150, 151);
        OzmECException_RegisterClasses();
      },
      [] { OzmBLOBSubObj_RegisterTypes(); },
      [] {},
      [] {
        OzmLabeledPolyline_RegisterTypes();
        OzmSplineCurve_RegisterTypes();
        OzmSplineSurface_RegisterTypes();
        OzmFileNameSubObj_RegisterTypes();
      },
      [] {},
      [] {},
      [] {},
      [] {},
      [] {},
      [] { OzmObjTypeStandIn_RegisterRange(229, 230); },
      [] {},
      [] { OzmGeologicTime_RegisterTypes(); },
      [] {},
      [] {},
      [] {},
      [] {},
      [] {},
      [] {},
      [] {},
      [] { OzmObjTypeStandIn_RegisterRange(293, 293); },
  };
  ASSERT_EQ(vBefore.size(), sizeof(aSteps) / sizeof(aSteps[0]));
  for (size_t i = 0; i < vBefore.size(); ++i) {
    const Step_s &r = aSteps[i];
    SCOPED_TRACE(r.szStep);
    vBefore[i]();
    ASSERT_EQ(OzmObjType_GetCount(), r.nFirst) << "the steps before hand out the ids up to this one";
    r.pRegister();
    ASSERT_EQ(OzmObjType_GetCount(), r.nLast + 1);
    for (int32_t nID = r.nFirst; nID <= r.nLast; ++nID) {
      EXPECT_EQ(NameOf((uint16_t)nID), vGolden[nID]) << "id " << nID;
      const OzmObjTypeStandIn_s *pRow = OzmObjTypeStandIn_Find(nID);
      EXPECT_EQ(NameOf(OzmObjType_GetObjType((uint16_t)nID)->GetBaseTypeID()), pRow->szBaseName)
          << "id " << nID;
    }
  }
  OzmObjTypeStandIn_RegisterRange(295, OZMSTANDIN_LAST_ID);
  EXPECT_EQ(OzmObjType_GetCount(), OZMSTANDIN_LAST_ID + 1);
}

// Names, texts and item kinds that the proxy library and stored files rely on.
TEST_F(OzmListKindsTest_c, KindsCarryTheirNamesAndItemKinds)
{
  struct Case
  {
    const char *szKind;
    const char *szDisplayName;
    const char *szPlural;
    const char *szDescription;
    uint32_t uSize;
  };
  const Case lCases[] = {
      {"OzmGrowingListBase", "Growing list base", "Growing list bases",
       "Implements Ozm::KavraLib::ICollectionOzmSubObj", 0},
      {"OzmEnumValueGrowingList", "OzmEnumValueGrowingList", "Ozm enumerator value growing list",
       "Ozm enumerator value growing lists", 0},
      {"OzmFullObjID", "OzmFullObjID", "OzmFullObjIDs",
       "This is a unique id based on thread id and object id", 16},
      {"OzmStrongObjRef", "Strong object reference", "Strong object references", "Strong object reference",
       8},
      {"R64x16", "64-bit floating-point 4x4 matrix", "64-bit floating-point 4x4 matrices",
       "64-bit floating-point 4x4 matrix", 128},
      {"N8x3", "8-bit integer 3D coordinate", "8-bit integer 3D coordinates", "8-bit integer 3D coordinate",
       3},
      {"BOOLx4", "Boolean 4D vector", "Boolean 4D vectors", "Boolean 4D vector", 16},
      {"N32Range", "32-bit integer range", "32-bit integer ranges",
       "32-bit integer range; min is inclusive and max is exclusive", 8},
      {"N32SliderAlpha", "Alpha color component", "Alpha color components", "Alpha component of color", 4},
      {"OzmRGBAColor", "RGBA color", "RGBA colors", "RGBA color", 16},
      {"OzmR64x2GrowingList", "List of 64-bit 2D double vectors", "Lists of 64-bit 2D double vectors",
       "List of 2D double vectors", 0},
      {"I64GrowingList", "64-bit integer list", "64-bit integer lists", "List of 64-bit integers", 0},
      {"OzmGrowingListBLOBU16x3", "GrowingListBLOB", "GrowingListBLOBs", "BLOB with GrowingList API",
       (uint32_t)sizeof(OzmGrowingListBLOB_c)},
      {"OzmMapSubObject", "Map", "Maps", "Associative container", (uint32_t)sizeof(OzmStringOzmStringMap_c)},
      {"OzmStringOzmStringPair", "OzmStringOzmStringPair", "OzmStringOzmStringPair", "OzmStringOzmStringPair",
       (uint32_t)sizeof(OzmStringOzmStringPair_s)},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szKind);
    const OzmObjType_c *pType = OzmObjType_GetObjType(Kind(c.szKind));
    EXPECT_STREQ(pType->GetDisplayName(), c.szDisplayName);
    EXPECT_STREQ(pType->GetPluralDisplayName(), c.szPlural);
    EXPECT_STREQ(pType->GetDescription(), c.szDescription);
    EXPECT_EQ(pType->GetObjectSize(), c.uSize);
  }

  // Components: names without prefix, places, display names and descriptions.
  const OzmObjType_c *pRectangle = OzmObjType_GetObjType(Kind("N32Rectangle"));
  ASSERT_EQ(pRectangle->GetSubObjCount(), 2);
  EXPECT_STREQ(pRectangle->GetSubObj(1)->GetInternalName(), "Max");
  EXPECT_EQ(pRectangle->GetSubObj(1)->GetOffset(), 8);
  EXPECT_STREQ(pRectangle->GetSubObj(1)->GetDisplayName(), "Position (max)");
  EXPECT_STREQ(pRectangle->GetSubObj(1)->GetDescription(), "Lower right corner of rectangle");
  const OzmSubObjType_c *pZ = OzmObjType_GetObjType(Kind("N32x4"))->GetSubObj(2);
  EXPECT_STREQ(pZ->GetDescription(), "Z component of a 32-bit integer 4D coordinate");
  EXPECT_EQ(pZ->GetTypeID(), Kind("N32"));
  const OzmObjType_c *pBOOLx3 = OzmObjType_GetObjType(Kind("BOOLx3"));
  EXPECT_STREQ(pBOOLx3->GetSubObj(2)->GetInternalName(), "Z") << "stored without its prefix u";
  EXPECT_STREQ(pBOOLx3->GetSubObj(2)->GetDescription(), "Z vector");
  EXPECT_EQ(pBOOLx3->GetSubObj(2)->GetOffset(), 8);
  const OzmObjType_c *pThread = OzmObjType_GetObjType(Kind("OzmFullObjID"));
  EXPECT_EQ(pThread->GetSubObj(0)->GetFlags(), (uint32_t)OZMSUBOBJ_NOT_LISTED);
  EXPECT_EQ(pThread->GetSubObj(1)->GetTypeID(), OzmObjRef_GetTypeID());
  const OzmObjType_c *pPair = OzmObjType_GetObjType(Kind("OzmStringOzmStringPair"));
  ASSERT_EQ(pPair->GetSubObjCount(), 3);
  EXPECT_STREQ(pPair->GetSubObj(0)->GetDescription(), "Hash value for key");
  EXPECT_EQ(pPair->GetSubObj(2)->GetOffset(), (int64_t)offsetof(OzmStringOzmStringPair_s, cValue));
  // One name serves all three range kinds.
  EXPECT_EQ(OzmObjType_FindSubObj(Kind("N32Range"), "rMin"), OzmObjType_FindSubObj(Kind("N32Range"), "nMin"));
  EXPECT_EQ(OzmObjType_FindSubObj(Kind("N32Range"), "rMax")->GetOffset(), 4);
  const auto *pRed = dynamic_cast<const OzmSliderObjTypeContext_c *>(
      OzmObjType_GetObjType(Kind("N32SliderGreen"))->GetObjTypeContext());
  ASSERT_NE(pRed, nullptr);
  EXPECT_EQ(pRed->nStyle, OZMSLIDER_STYLE_GREEN);
  EXPECT_EQ(pRed->rMaximum, 255.0);
  EXPECT_EQ(OzmObjType_FindSubObj(Kind("OzmEnumValue"), "InternalValueStringAliases")->GetTypeID(),
            Kind("OzmStringGrowingList"));
  EXPECT_EQ(OzmObjType_FindSubObj(Kind("OzmECNotifyChangeParent"), "OldParent")->GetFlags(), 1u);

  // Item kinds, as a list member's descriptor asks for them.
  struct Item
  {
    const char *szList;
    const char *szItem;
  };
  const Item lItems[] = {
      {"OzmR64x3GrowingList", "R64x3"},
      {"I32GrowingList", "N32"},
      {"I64GrowingList", "N64"},
      {"OzmObjRefGrowingList", "OzmObjRef"},
      {"OzmFullObjIDGrowingList", "OzmFullObjID"},
      {"OzmEnumValueGrowingList", "OzmEnumValue"},
      {"OzmBLOBGrowingList", "OzmBLOB"},
      {"OzmRGBColorGrowingList", "OzmRGBColor"},
      {"OzmStringGrowingList", "OzmString"},
      {"OzmGrowingListIntArray", "OzmIntArray"},
      {"OzmGrowingListLabeledPolyline", "OzmLabeledPolyline"},
      {"OzmGrowingListBLOBBOOLx2", "BOOLx2"},
      {"OzmGrowingListBLOBR64x4", "R64x4"},
      {"OzmStrongObjRefGrowingList", "OzmStrongObjRef"},
      {"OzmGrowingListSplineCurve", nullptr},
      {"OzmGrowingList", nullptr},
  };
  for (const Item &c : lItems) {
    SCOPED_TRACE(c.szList);
    OzmSubObjType_c oMember;
    oMember.SetTypeID(Kind(c.szList));
    EXPECT_EQ(OzmGrowingList_GetListItemObjType(&oMember), c.szItem ? Kind(c.szItem) : 0);
  }
  // A list of object references with a context names the object type it requires.
  OzmSubObjTypeContextObjRef_c oContext(OzmObjType_GetRootTypeID(), 1);
  OzmSubObjType_c oRefs;
  oRefs.SetTypeID(Kind("OzmGrowingList"));
  oRefs.SetTypeContext(&oContext);
  EXPECT_EQ(OzmGrowingList_GetListItemObjType(&oRefs), OzmObjType_GetRootTypeID());

  // Collections, by their kind.
  for (const char *szKind : {"OzmGrowingList", "OzmR32x2GrowingList", "OzmMapSubObject",
                             "OzmGrowingListBLOBBOOL", "OzmGrowingListPolygon", "OzmStrongObjRefGrowingList"})
    EXPECT_TRUE(OzmObjType_IsCollectionType(Kind(szKind))) << szKind;
  for (const char *szKind : {"OzmString", "R64x3", "OzmRGBColor", "OzmStrongObjRef", "OzmIntArray"})
    EXPECT_FALSE(OzmObjType_IsCollectionType(Kind(szKind))) << szKind;
}

// Each reverse step takes its kinds away again (by name, not recursively) and leaves the others.
TEST_F(OzmListKindsTest_c, ReverseStepsRemoveTheirKinds)
{
  struct Case
  {
    void (*pUnregister)();
    std::vector<const char *> vGone;
    const char *szKept;
  };
  const Case lCases[] = {
      {&OzmValueList_UnregisterR32x2List, {"OzmR32x2GrowingList"}, "OzmR64x2GrowingList"},
      {&OzmColorSubObj_UnregisterRGBATypes,
       {"OzmRGBAColorGrowingList", "N32SliderAlpha", "OzmRGBAColor"},
       "OzmRGBColor"},
      {&OzmColorSubObj_UnregisterRGBTypes,
       {"OzmRGBColor", "N32SliderRed", "OzmRGBColorGrowingList"},
       "N32Slider0_255"},
      {&OzmCompoundSubObj_UnregisterRangeTypes, {"R32Range", "N32Range"}, "R64x4"},
      {&OzmCompoundSubObj_UnregisterVectorTypes, {"N32x2", "R64x16", "BOOLx4", "R64Rectangle"}, "N32"},
      {&OzmGrowingListBLOBSubObj_UnregisterTypes,
       {"OzmGrowingListBLOB", "OzmGrowingListBLOBR64x4"},
       "OzmGrowingListPOD"},
      {&OzmValueList_UnregisterIntegerLists, {"I32GrowingList", "N64GrowingList"}, "OzmGrowingList"},
      {&OzmMapSubObject_UnregisterType, {"OzmMapSubObject", "OzmStringOzmStringPair"}, "OzmString"},
      {&OzmStrongObjRef_UnregisterKind, {"OzmStrongObjRef"}, "OzmStrongObjRefGrowingList"},
      {&OzmFullObjID_UnregisterTypes, {"OzmFullObjID", "OzmFullObjIDBase"}, "OzmFullObjIDGrowingList"},
      {&OzmGrowingListSubObj_UnregisterTypes, {"OzmGrowingListBase", "OzmEnumValueGrowingList"}, "OzmBLOB"},
  };
  for (const Case &c : lCases) {
    c.pUnregister();
    for (const char *szName : c.vGone)
      EXPECT_EQ(Registered(szName), nullptr) << szName;
    EXPECT_NE(Registered(c.szKept), nullptr) << c.szKept;
  }
  EXPECT_EQ(OzmMapSubObj_GetPairTypeCount(), 0);
  EXPECT_EQ(OzmGrowingList_GetTypeID(), 0);
}
