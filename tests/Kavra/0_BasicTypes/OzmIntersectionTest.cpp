// Trace results: the fresh record, the ray parameter, the ordering of hits along a ray, the log lines, the
// registration at the fixed ids and the members registered on an embedding type.
#include "0_BasicTypes/OzmIntersection.h"

#include "0_BasicTypes/KavraModule.h"
#include "4_ObjectModel/OzmEnum.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

TEST(OzmIntersection, AFreshResultIsNotPerformedAndEmpty)
{
  const OzmIntersection_c r;
  EXPECT_EQ(r.eIntersectionType, eOzmIntersectionNotPerformed);
  EXPECT_EQ(r.isFrontfaceHit, 1);
  EXPECT_EQ(r.oObjectHit, -1);
  EXPECT_EQ(r.oViewInstanceHit, -1);
  for (const int32_t n :
       {r.iPoint, r.iLine, r.iPolyline, r.iTriangle, r.iPolygon, r.iShapeSpline, r.iGisPolygon,
        r.iTetrahedron, r.iPolyhedron, r.iShapeCellConnection, r.iVertex, r.iAtomicElement, r.iLOD})
    EXPECT_EQ(n, -1);
  EXPECT_EQ(r.lcVolumeIntersection.GetCount() + r.lcProbeTestResult.GetCount() +
                r.lcRenderStateResult.GetCount(),
            0);
  EXPECT_FALSE(r.IsElementHit());

  // A copy owns its own lists.
  OzmIntersection_c oA;
  oA.Reset(eOzmIntersectionTriangle);
  oA.lcProbeTestResult.AddNew()->isInside = 1;
  OzmIntersection_c oB(oA);
  oA.Reset(eOzmIntersectionNone);
  ASSERT_EQ(oB.lcProbeTestResult.GetCount(), 1);
  EXPECT_EQ(oB.lcProbeTestResult[0].isInside, 1);
  EXPECT_TRUE(oB.IsElementHit());
}

TEST(OzmIntersection, RayParameterRunsFromStartToEnd)
{
  OzmIntersection_c r;
  const double aStart[3] = {1, 2, 3}, aEnd[3] = {3, 2, 3}, aMiddle[3] = {2, 7, -4};
  for (int k = 0; k < 3; ++k) {
    r.cRayGlobalStartPosition[k] = aStart[k];
    r.cRayGlobalEndPosition[k] = aEnd[k];
  }
  EXPECT_DOUBLE_EQ(r.GetRayParameter(aStart), 0.0);
  EXPECT_DOUBLE_EQ(r.GetRayParameter(aEnd), 1.0);
  EXPECT_DOUBLE_EQ(r.GetRayParameter(aMiddle), 0.5) << "the projection onto the ray";
  for (int k = 0; k < 3; ++k)
    r.cRayGlobalEndPosition[k] = aStart[k];
  EXPECT_FALSE(std::isfinite(r.GetRayParameter(aMiddle)));
}

// A hit at a distance along the x axis, with a 2D parameter.
OzmIntersection_c Hit(int32_t eType, double rDistance, float r2D = 0, int64_t nView = 1, int32_t nElement = 0)
{
  OzmIntersection_c r;
  r.Reset(eType);
  r.cGlobalPosition[0] = rDistance;
  r.r2DParameter = r2D;
  r.oViewInstanceHit = nView;
  r.iTriangle = nElement;
  return r;
}

std::vector<int> Order(const std::vector<OzmIntersection_c> &v, int32_t nMode)
{
  OzmGrowingList_tc<const OzmIntersection_c *> lpSorted("sorted");
  OzmIntersection_c::SortHits(v.data(), (int32_t)v.size(), &lpSorted, nMode);
  std::vector<int> vOrder;
  for (int32_t i = 0; i < lpSorted.GetCount(); ++i)
    vOrder.push_back((int)(lpSorted[i] - v.data()));
  return vOrder;
}

TEST(OzmIntersection, HitsAreOrderedAlongTheRay)
{
  struct Case_s
  {
    const char *szWhat;
    std::vector<OzmIntersection_c> vHits;
    int32_t nMode;
    std::vector<int> vExpected;
  };
  const Case_s aCases[] = {
      {"nearer first", {Hit(5, 3), Hit(5, 1), Hit(5, 2)}, 2, {1, 2, 0}},
      {"same distance: a point before a triangle", {Hit(5, 1), Hit(2, 1)}, 2, {1, 0}},
      {"keys within 1e-7 are equal", {Hit(2, 1.00000005), Hit(12, 1)}, 2, {1, 0}},
      {"by 2D parameter", {Hit(5, 1, 0.5f), Hit(5, 9, 0.25f)}, 0, {1, 0}},
      {"2D parameter, then distance", {Hit(5, 2, 0.5f), Hit(5, 1, 0.5f), Hit(5, 0, 0.75f)}, 1, {1, 0, 2}},
      {"other view instance: the later first", {Hit(5, 1, 0, 1, 9), Hit(5, 1, 0, 2, 1)}, 2, {1, 0}},
      {"same view: the higher element first", {Hit(5, 1, 0, 1, 9), Hit(5, 1, 0, 1, 1)}, 2, {0, 1}},
      {"all equal: the later first", {Hit(5, 1), Hit(5, 1), Hit(5, 1)}, 2, {2, 1, 0}},
  };
  for (const Case_s &r : aCases)
    EXPECT_EQ(Order(r.vHits, r.nMode), r.vExpected) << r.szWhat;
}

TEST(OzmIntersection, LogLinesDescribeTheElementHit)
{
  struct Case_s
  {
    int32_t eType;
    float r2D;
    int32_t nIndent;
    const char *szExpected;
  };
  const Case_s aCases[] = {
      {eOzmIntersectionPoint, 0, 0, "Point 3, vertex 4, atomic element 5 object=77\r\n"},
      {eOzmIntersectionLine, 0, 4, "    Line 3 Atomic 5 Pos (1.000000, 2.000000, 3.000000)\r\n"},
      {eOzmIntersectionLine, 0.5f, 0, "Line 3 Atomic 5 Pos (1.000000, 2.000000, 3.000000) 2D 0.500000\r\n"},
      {eOzmIntersectionPolyline, 0, 0,
       "Polyline 3. Hit segment=5. Hit vertex = 4 [(1.000000, 2.000000, 3.000000)]\r\n"},
      {eOzmIntersectionPolyline, 0.5f, 0,
       "Polyline 3. Hit segment=5. Hit vertex = 4 2D 0.500000 [(1.000000, 2.000000, 3.000000)]\r\n"},
      {eOzmIntersectionTriangle, 0, 0, "Triangle 3. object=77\r\n"},
      {eOzmIntersectionPolygon, 0.5f, 0,
       "Polygon 3 Atomic 5 Pos (1.000000, 2.000000, 3.000000) 2D 0.500000\r\n"},
      {eOzmIntersectionVolume, 0, 0, "Unhandled intersection type\r\n"},
  };
  for (const Case_s &r : aCases) {
    OzmIntersection_c o;
    o.Reset(r.eType);
    o.iPoint = o.iLine = o.iPolyline = o.iTriangle = o.iPolygon = 3;
    o.iVertex = 4;
    o.iAtomicElement = 5;
    o.oObjectHit = 77;
    o.r2DParameter = r.r2D;
    const double aPos[3] = {1, 2, 3};
    o.SetGlobalPosition(aPos);
    char aLine[1024];
    o.FormatElementHit(aLine, sizeof(aLine), r.nIndent);
    EXPECT_STREQ(aLine, r.szExpected);
  }
  OzmIntersection_c o;
  char aLine[1024];
  o.FormatElementHit(aLine, sizeof(aLine), 5000);
  EXPECT_EQ(std::string(aLine).find_first_not_of(' '), 511u) << "the indent is capped";
}

TEST(OzmIntersection, ColourPackingAndNearEquality)
{
  const float aWhite[4] = {1, 1, 1, 1}, aHalfBlack[4] = {0, 0, 0, 0.5f};
  EXPECT_EQ(OzmColor_PackARGB(aWhite), 0xFFFFFFFFu);
  EXPECT_EQ(OzmColor_PackARGB(aHalfBlack), 0x80000000u);
  const float aA[3] = {1, 2, 3}, aB[3] = {1.05f, 2, 2.95f};
  EXPECT_TRUE(OzmVec3f_IsNearlyEqual(aA, aB, 0.06f));
  EXPECT_FALSE(OzmVec3f_IsNearlyEqual(aA, aB, 0.04f));
}

class OzmIntersectionEngine : public ::testing::Test
{
protected:
  void SetUp() override { KavraModule_c::Start(0, "user", "group"); }
  void TearDown() override { KavraModule_c::Stop(); }
};

TEST_F(OzmIntersectionEngine, TypesHoldTheirFixedIdsAndTheEnumeratorsTheirOrder)
{
  const char *const aszNames[] = {"OzmRenderStateResult",
                                  "OzmRenderStateResultGrowingList",
                                  "OzmProbeTestResult",
                                  "OzmProbeTestResultGrowingList",
                                  "OzmMaterialLookupResult",
                                  "OzmMaterialLookupResultGrowingList",
                                  "OzmTransferFunctionLookupResult",
                                  "OzmTransferFunctionLookupResultGrowingList",
                                  "OzmPropertyLookupResult",
                                  "OzmPropertyLookupResultGrowingList",
                                  "OzmVolumeIntersection",
                                  "OzmVolumeIntersectionGrowingList",
                                  "OzmIntersectionType",
                                  "OzmIntersectionObjectListPolicy",
                                  "OzmIntersection",
                                  "OzmIntersectionGrowingList"};
  for (uint16_t u = 383; u <= 398; ++u)
    EXPECT_STREQ(OzmObjType_GetObjType(u)->GetName(), aszNames[u - 383]);
  EXPECT_EQ(OzmObjType_GetObjType(391)->GetObjectSize(), sizeof(OzmPropertyLookupResult_s));
  EXPECT_EQ(OzmObjType_GetObjType(397)->GetPropertyCount(), 40);
  EXPECT_NE(OzmObjType_GetObjType(393)->FindProperty("VoxelPosition5"), nullptr);

  OzmECGetEnumList_c oAsk;
  int32_t nValue = 0;
  const OzmEnumValueList_c *pList = OzmEnum_RequestEnumList(&oAsk, &nValue, 395, nullptr, nullptr);
  ASSERT_NE(pList, nullptr);
  std::vector<int64_t> vValues;
  for (int32_t i = 0; i < pList->GetCount(); ++i)
    vValues.push_back(pList->GetValue(i)->iInternalValue);
  EXPECT_EQ(vValues, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 9, 10, 11, 13}));
}

TEST_F(OzmIntersectionEngine, AnEmbeddingTypeCarriesTheMembersAtItsOffset)
{
  struct Holder_s
  {
    int64_t nBefore;
    OzmIntersection_c cResult;
  };
  uint16_t uHolder = OzmObjType_Register("TestIntersectionHolder", "OzmSubObject", sizeof(Holder_s), "", "",
                                         "", "", nullptr);
  OzmIntersection_c::RegisterMembers("TestIntersectionHolder", (int32_t)offsetof(Holder_s, cResult), 1);
  const auto *pPosition =
      dynamic_cast<const OzmSubObjType_c *>(OzmObjType_GetObjType(uHolder)->FindProperty("GlobalPosition"));
  ASSERT_NE(pPosition, nullptr);
  EXPECT_EQ(pPosition->GetOffset(),
            (int64_t)(offsetof(Holder_s, cResult) + offsetof(OzmIntersection_c, cGlobalPosition)));
  EXPECT_EQ(pPosition->GetFlags(), 1u);
  OzmObjType_Unregister(&uHolder, 0);

  // The object type of a hit follows the object while it lives.
  OzmIntersection_c r;
  OzmObj_c *pObj = OzmObj_Create(nullptr, OzmObjType_FindIDByName("OzmNamedObject", 1));
  r.SetObjectHit(OzmObj_GetOzmObjID(pObj));
  EXPECT_EQ(r.eObjectTypeHit, pObj->GetOzmObjType());
  const int64_t nID = OzmObj_GetOzmObjID(pObj);
  OzmObj_DeleteOzmObj(pObj, 0);
  r.SetObjectHit(nID);
  EXPECT_EQ(r.oObjectHit, nID);
  EXPECT_EQ(r.eObjectTypeHit, 0);
}

} // namespace
