// The catalogue of known shape property data roles: the fixed table (compared with a committed list),
// look-ups by id, name, tag and slot, the roles of shape types, the client queries and the enumerator.
//
// The golden list tests/data/properties/ShapePropertyRoles.txt holds one role per line: id, name, slot,
// tag, component count and element type, separated by tabs ("-" for no slot or tag). After an intended
// change of the table, regenerate it with
//   KAVRA3_UPDATE_GOLDEN=1 build/tests/test_Kavra_0_BasicTypes --gtest_filter='*Golden*'
// and review the difference before committing it.

#include "0_BasicTypes/OzmProperty/OzmKnownShapePropertyDataRoles.h"

#include "0_BasicTypes/OzmProperty/OzmPropertyData.h"
#include "4_ObjectModel/OzmEnum.h"
#include "OzmLib/4_ObjectModel/OzmValueKindTestSupport.h"
#include "common/OzmTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

using Roles = OzmKnownShapePropertyDataRoles_c;

const char *const kTypeNames[] = {"UInt8", "UInt16", "UInt32", "UInt64", "Int8", "Int16",
                                  "Int32", "Int64",  "Float",  "Double", "Bool"};

class OzmKnownShapePropertyDataRolesTest : public testing::Test
{
protected:
  void SetUp() override { Roles::CreateInstance(); }
  void TearDown() override { Roles::DestroyInstance(); }
};

std::string DumpRoles()
{
  std::ostringstream o;
  const Roles *pCatalogue = Roles::GetInstance();
  for (int32_t i = 0; i < Roles::c_nRoleCount; ++i) {
    const OzmKnownShapePropertyDataRole_s &r = pCatalogue->GetRole(i);
    o << r.nRoleID << "\t" << r.cName.GetNonNullBuffer() << "\t";
    if (r.nSlot >= 0)
      o << r.nSlot;
    else
      o << "-";
    o << "\t" << (r.szTag ? r.szTag : "-") << "\t" << r.nComponentCount << "\t" << kTypeNames[r.eElementType]
      << "\n";
  }
  return o.str();
}

} // namespace

TEST_F(OzmKnownShapePropertyDataRolesTest, TableMatchesGoldenList)
{
  const std::string sPath = OzmTest::DataPath("properties/ShapePropertyRoles.txt");
  const std::string sDump = DumpRoles();
  const char *szUpdate = getenv("KAVRA3_UPDATE_GOLDEN");
  if (szUpdate && *szUpdate == '1') {
    std::filesystem::create_directories(std::filesystem::path(sPath).parent_path());
    OzmTest::WriteFile(sPath, sDump);
    GTEST_SKIP() << "golden list written to " << sPath;
  }
  ASSERT_TRUE(std::filesystem::exists(sPath)) << "no golden list; see the comment at the top of this file";
  std::istringstream oActual(sDump), oExpected(OzmTest::ReadFile(sPath));
  std::string sActual, sExpected;
  for (int nLine = 1;; ++nLine) {
    const bool isActual = (bool)std::getline(oActual, sActual),
               isExpected = (bool)std::getline(oExpected, sExpected);
    if (!isActual && !isExpected) break;
    ASSERT_TRUE(isActual && isExpected && sActual == sExpected)
        << "roles differ from the golden list at line " << nLine << "\n  golden: " << sExpected
        << "\n  actual: " << sActual;
  }
  // Every record is found again through its name, its tag and its slot.
  for (int32_t i = 0; i < Roles::c_nRoleCount; ++i) {
    const OzmKnownShapePropertyDataRole_s &r = Roles::GetInstance()->GetRole(i);
    SCOPED_TRACE(r.cName.GetNonNullBuffer());
    EXPECT_EQ(Roles::FindRoleByName(r.cName.GetNonNullBuffer()), i);
    if (!r.szTag) continue;
    EXPECT_EQ(strlen(r.szTag), 16u);
    EXPECT_EQ(Roles::FindRoleByTag(r.szTag), i);
    EXPECT_STREQ(Roles::GetRoleNameBySlot(r.nSlot), r.cName.GetNonNullBuffer());
  }
}

TEST_F(OzmKnownShapePropertyDataRolesTest, LooksRolesUpByIdNameTagAndSlot)
{
  EXPECT_EQ(Roles::FindRoleByName("Vertex"), 0);
  EXPECT_EQ(Roles::FindRoleByName("SurfaceRGBATexture"), 229);
  EXPECT_EQ(Roles::FindRoleByName("NoSuchRole"), 230);
  EXPECT_EQ(Roles::FindRoleByName(nullptr), 230);
  EXPECT_EQ(Roles::FindRoleByTag("Tri-------------"), 9);
  EXPECT_EQ(Roles::FindRoleByTag("Tri"), 230);
  EXPECT_STREQ(Roles::GetRoleNameByTag("PolyHingeVertex-"), "PolygonHingeVertex");
  EXPECT_EQ(Roles::GetRoleNameByTag("----------------"), nullptr);
  EXPECT_STREQ(Roles::GetRoleNameBySlot(6), "Triangle");
  EXPECT_STREQ(Roles::GetRoleNameBySlot(373), "SplineWeight");
  for (int32_t nSlot : {1, -1, 374, 100000})
    EXPECT_EQ(Roles::GetRoleNameBySlot(nSlot), nullptr) << nSlot;
  EXPECT_STREQ(Roles::GetRoleName(13), "PolygonHingeVertex");
  for (int32_t nRoleID : {-1, 230, 1 << 30})
    EXPECT_EQ(Roles::GetRoleName(nRoleID), nullptr) << nRoleID;

  struct Case
  {
    int32_t nRoleID;
    int32_t eType, nComponents;
  };
  const Case lCases[] = {{0, eOzmPropertyTypeDouble, 3},  {7, eOzmPropertyTypeUInt16, 1},
                         {50, eOzmPropertyTypeUInt64, 1}, {173, eOzmPropertyTypeFloat, 4},
                         {175, eOzmPropertyTypeBool, 1},  {228, eOzmPropertyTypeUInt8, 3},
                         {230, eOzmPropertyTypeFloat, 1}, {-5, eOzmPropertyTypeFloat, 1}};
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.nRoleID);
    int32_t eType = -1, nComponents = -1;
    Roles::GetRoleTypeAndCount(c.nRoleID, &eType, &nComponents);
    EXPECT_EQ(eType, c.eType);
    EXPECT_EQ(nComponents, c.nComponents);
  }
  int32_t eType = -1, nComponents = -1;
  Roles::GetRoleTypeAndCountByName("PolylineLabelIndexAndCount", &eType, &nComponents);
  EXPECT_EQ(eType, eOzmPropertyTypeInt32);
  EXPECT_EQ(nComponents, 2);
  Roles::GetRoleTypeAndCountByName("Unknown", &eType, &nComponents);
  EXPECT_EQ(eType, eOzmPropertyTypeFloat);
  EXPECT_EQ(nComponents, 1);
}

// Without a catalogue every look-up answers "none" rather than failing.
TEST(OzmKnownShapePropertyDataRoles, AnswersNothingWithoutACatalogue)
{
  ASSERT_EQ(Roles::GetInstance(), nullptr);
  EXPECT_EQ(Roles::GetRoleName(0), nullptr);
  EXPECT_EQ(Roles::FindRoleByName("Vertex"), 230);
  EXPECT_EQ(Roles::GetRoleNameBySlot(0), nullptr);
  EXPECT_EQ(Roles::GetRoleNameForTypeAndTag(5, "Vertex----------"), nullptr);
}

TEST_F(OzmKnownShapePropertyDataRolesTest, FindsRolesOfAShapeTypeBeforeTheCatalogues)
{
  const uint16_t uBorder = 700, uOther = 701;
  Roles::RegisterRole(uBorder, 254, "SourceCell", "Poly1_3---------", 1, eOzmPropertyTypeInt32);
  Roles::RegisterRole(uBorder, 6, "SourceTriangle", "Tri-------------", 1, eOzmPropertyTypeInt32);
  EXPECT_STREQ(Roles::GetRoleNameForTypeAndTag(uBorder, "Tri-------------"), "SourceTriangle");
  EXPECT_STREQ(Roles::GetRoleNameForTypeAndTag(uOther, "Tri-------------"), "Triangle");
  EXPECT_STREQ(Roles::GetRoleNameForTypeAndTag(uBorder, "Vertex----------"), "Vertex");
  EXPECT_EQ(Roles::GetRoleNameForTypeAndTag(uOther, "Poly1_3---------"), nullptr);
  EXPECT_STREQ(Roles::GetRoleNameForTypeAndSlot(uBorder, 254), "SourceCell");
  EXPECT_EQ(Roles::GetRoleNameForTypeAndSlot(uOther, 254), nullptr);
  EXPECT_STREQ(Roles::GetRoleNameForTypeAndSlot(uBorder, 6), "SourceTriangle");
  EXPECT_STREQ(Roles::GetRoleNameForTypeAndSlot(uOther, 6), "Triangle");
  EXPECT_EQ(Roles::GetRoleNameForTypeAndSlot(uBorder, 999), nullptr);
  EXPECT_EQ(Roles::FindRoleByTag("Poly1_3---------"), 230) << "type roles stay out of the catalogue";
  // A second registration of a key makes the newer role the one found; earlier ones stay intact.
  for (int32_t i = 0; i < 20; ++i)
    Roles::RegisterRole(uBorder, 1000 + i, "Filler", nullptr, 1, eOzmPropertyTypeBool);
  Roles::RegisterRole(uBorder, 254, "SourceFace", "Poly1_3---------", 1, eOzmPropertyTypeInt32);
  EXPECT_STREQ(Roles::GetRoleNameForTypeAndTag(uBorder, "Poly1_3---------"), "SourceFace");
  EXPECT_STREQ(Roles::GetRoleNameForTypeAndSlot(uBorder, 254), "SourceFace");
  EXPECT_STREQ(Roles::GetRoleNameForTypeAndSlot(uBorder, 6), "SourceTriangle");
}

TEST_F(OzmKnownShapePropertyDataRolesTest, AnswersClientQueries)
{
  Roles *pCatalogue = Roles::GetInstance();
  EXPECT_EQ(pCatalogue->cKnownShapePropertyTypeQuery, -1);
  pCatalogue->cKnownShapePropertyTypeQuery = 173;
  pCatalogue->cKnownShapePropertyDataRoleQuery.Assign("PointShapeDirection");
  pCatalogue->UpdateInternalData();
  EXPECT_STREQ(pCatalogue->cKnownShapePropertyDataRoleResponse.GetNonNullBuffer(), "VertexRGBAColor");
  EXPECT_EQ(pCatalogue->cKnownShapePropertyTypeQuery, -1);
  EXPECT_EQ(pCatalogue->cKnownShapePropertyTypeResponse, 224);
  EXPECT_TRUE(pCatalogue->cKnownShapePropertyDataRoleQuery.IsEmpty());

  pCatalogue->cKnownShapePropertyTypeQuery = 230;
  pCatalogue->cKnownShapePropertyDataRoleQuery.Assign("Nothing");
  pCatalogue->UpdateInternalData();
  EXPECT_STREQ(pCatalogue->cKnownShapePropertyDataRoleResponse.GetNonNullBuffer(), "");
  EXPECT_EQ(pCatalogue->cKnownShapePropertyTypeResponse, 230);
  // Nothing pending: the answers stay.
  pCatalogue->cKnownShapePropertyTypeResponse = 5;
  pCatalogue->UpdateInternalData();
  EXPECT_EQ(pCatalogue->cKnownShapePropertyTypeResponse, 5);
}

class OzmKnownShapePropertyDataRolesRegistration : public OzmValueKindTest_c
{
protected:
  void SetUp() override
  {
    OzmValueKindTest_c::SetUp();
    RegisterValueKinds();
  }
};

TEST_F(OzmKnownShapePropertyDataRolesRegistration, RegistersTheEnumeratorWithoutRole13)
{
  OzmKnownShapePropertyDataRoles_RegisterTypes();
  ASSERT_NE(Roles::GetInstance(), nullptr);
  const uint16_t uType = OzmObjType_GetIDByName("OzmKnownShapePropertyType", 1);
  ASSERT_NE(uType, 0);
  const OzmObjType_c *pType = OzmObjType_GetObjType(uType);
  EXPECT_STREQ(pType->GetDisplayName(), "Known shape property type");
  const OzmEnumValueList_c *pList = OzmEnum_GetTypeValueList(uType);
  ASSERT_NE(pList, nullptr);
  ASSERT_EQ(pList->GetCount(), 230);
  EXPECT_EQ(pList->FindByInternalValue(13), nullptr);
  EXPECT_STREQ(pList->GetValue(13)->cInternalValueString.GetNonNullBuffer(), "GisPolygonIndexAndCount");
  EXPECT_EQ(pList->GetValue(13)->iInternalValue, 14);
  EXPECT_STREQ(pList->GetValue(229)->cVisibleValue.GetNonNullBuffer(), "None");
  EXPECT_EQ(pList->GetValue(229)->iInternalValue, 230);
  OzmKnownShapePropertyDataRoles_UnregisterTypes();
  EXPECT_EQ(Roles::GetInstance(), nullptr);
  EXPECT_EQ(OzmObjType_GetObjType(uType), nullptr);
}

// The old numbers are an enumerator of their own, registered with the known roles and listed in the order
// old files expect.
TEST_F(OzmKnownShapePropertyDataRolesRegistration, RegistersTheDeprecatedOldNumbers)
{
  OzmKnownShapePropertyDataRoles_RegisterTypes();
  const uint16_t uOld = OzmObjType_GetIDByName("OzmShapePropertyTypeInclNone", 1);
  ASSERT_NE(uOld, 0);
  EXPECT_NE(uOld, OzmObjType_GetIDByName("OzmKnownShapePropertyType", 1));
  EXPECT_STREQ(OzmObjType_GetObjType(uOld)->GetDisplayName(), "Shape property enum value (old, deprecated)");
  const OzmEnumValueList_c *pList = OzmEnum_GetTypeValueList(uOld);
  ASSERT_NE(pList, nullptr);
  ASSERT_EQ(pList->GetCount(), 375);
  const struct
  {
    int nPosition;
    int nValue;
    const char *szName;
  } aRows[] = {{0, 0, "Vertex"},
               {13, 15, "CellCenter"},
               {16, 13, "CubeVertex"},
               {21, 114, "Height"},
               {43, 136, "KDTREECellNodeRecursiveSize"},
               {79, 172, "VertexUVW"},
               {269, 21, "String"},
               {374, 374, "None"}};
  for (const auto &r : aRows) {
    SCOPED_TRACE(r.szName);
    EXPECT_EQ(pList->GetValue(r.nPosition)->iInternalValue, r.nValue);
    EXPECT_STREQ(pList->GetValue(r.nPosition)->cInternalValueString.GetNonNullBuffer(), r.szName);
    EXPECT_STREQ(pList->GetValue(r.nPosition)->cVisibleValue.GetNonNullBuffer(), r.szName);
  }
  EXPECT_STREQ(pList->FindByInternalValue(310)->cVisibleValue.GetNonNullBuffer(), "PolyhedronI");
  OzmKnownShapePropertyDataRoles_UnregisterTypes();
  EXPECT_EQ(OzmObjType_GetObjType(uOld), nullptr);
}
