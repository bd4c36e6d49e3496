// Normals and centres: vertex normals of a triangle and an unused vertex, the only-if-missing rules of the
// normal records, polygon, polyline and polyhedron centres (weighted and degenerate) and vertex doubling.

#include "0_BasicTypes/OzmShapeDataNormals.h"

#include "0_BasicTypes/OzmProperty/OzmKnownShapePropertyDataRoles.h"
#include "0_BasicTypes/OzmShapeData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class OzmShapeDataNormalsTest : public testing::Test
{
protected:
  void SetUp() override { OzmKnownShapePropertyDataRoles_c::CreateInstance(); }
  void TearDown() override { OzmKnownShapePropertyDataRoles_c::DestroyInstance(); }
};

void SetRecord(OzmShapeDataBase_c &d, const char *szName, int32_t eType, int32_t nComponents,
               const std::vector<double> &v)
{
  OzmPropertyData_c *p = d.GetOrCreatePropertyData(szName, 1);
  p->Initialize(eType, eOzmGeometricInterpretationNone, 0, nComponents, 1, 1, true);
  p->SetCount((int32_t)v.size() / nComponents);
  for (size_t i = 0; i < v.size(); ++i)
    p->SetValueR64(nullptr, (int64_t)i, v[i]);
}

std::vector<double> Doubles(OzmShapeDataBase_c &d, const char *szName)
{
  std::vector<double> v;
  OzmPropertyData_c *p = d.GetPropertyData(szName);
  for (int64_t i = 0; p && i < p->GetValueCount(); ++i)
    v.push_back(p->GetValueAsDouble(nullptr, nullptr, i));
  return v;
}

} // namespace

TEST_F(OzmShapeDataNormalsTest, NormalRecords)
{
  OzmShapeDataBinary_c d;
  SetRecord(d, "Vertex", eOzmPropertyTypeDouble, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5});
  SetRecord(d, "Triangle", eOzmPropertyTypeInt32, 3, {0, 1, 2, 0, 0, 3});
  OzmShapeData_ComputeVertexNormals(&d, false);
  EXPECT_EQ(Doubles(d, "VertexNormal"), (std::vector<double>{0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0}))
      << "the degenerate triangle adds nothing; vertex 3 is used by none";
  OzmShapeData_ComputeTriangleNormals(&d, false);
  EXPECT_EQ(Doubles(d, "TriangleNormal"), (std::vector<double>{0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(d.GetPropertyData("TriangleNormal")->GetType(), eOzmPropertyTypeFloat);

  // Only-if-missing: any vertex normals stay; polygon normals stay only at the polygon count.
  SetRecord(d, "VertexNormal", eOzmPropertyTypeFloat, 3, {9, 9, 9});
  OzmShapeData_ComputeVertexNormals(&d, true);
  EXPECT_EQ(Doubles(d, "VertexNormal"), (std::vector<double>{9, 9, 9}));
  SetRecord(d, "PolygonVertex", eOzmPropertyTypeInt32, 1, {0, 2, 1, 0, 1, 2});
  SetRecord(d, "PolygonIndexAndCount", eOzmPropertyTypeInt32, 2, {0, 3, 3, 3});
  SetRecord(d, "PolygonNormal", eOzmPropertyTypeFloat, 3, {9, 9, 9, 9, 9, 9});
  OzmShapeData_ComputePolygonNormals(&d, true);
  EXPECT_EQ(Doubles(d, "PolygonNormal")[0], 9.0);
  SetRecord(d, "PolygonNormal", eOzmPropertyTypeFloat, 3, {9, 9, 9});
  OzmShapeData_ComputePolygonNormals(&d, true);
  EXPECT_EQ(Doubles(d, "PolygonNormal"), (std::vector<double>{0, 0, -1, 0, 0, 1}));
  OzmShapeData_RemoveNormals(&d);
  EXPECT_EQ(d.GetPropertyData("VertexNormal"), nullptr);
  EXPECT_EQ(d.GetPropertyData("PolygonNormal"), nullptr);
}

TEST_F(OzmShapeDataNormalsTest, Centres)
{
  OzmShapeDataBinary_c d;
  SetRecord(d, "Vertex", eOzmPropertyTypeDouble, 3, {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0, 1, 0, 0, 4, 0, 0});
  SetRecord(d, "PolygonVertex", eOzmPropertyTypeInt32, 1, {0, 1, 2, 3, 0, 4, 5, 1});
  SetRecord(d, "PolygonIndexAndCount", eOzmPropertyTypeInt32, 2, {0, 4, 4, 4});
  SetRecord(d, "PolylineVertex", eOzmPropertyTypeInt32, 1, {0, 1, 2});
  SetRecord(d, "PolylineIndexAndCount", eOzmPropertyTypeInt32, 2, {0, 3});
  d.LockPrimitiveData(nullptr);
  double ar[3] = {7, 7, 7};
  ASSERT_TRUE(OzmShapeData_GetPolygonCenter(&d, ar, 0));
  EXPECT_NEAR(ar[0], 1.0, 1e-15);
  EXPECT_NEAR(ar[1], 1.0, 1e-15);
  ASSERT_TRUE(OzmShapeData_GetPolygonCenter(&d, ar, 1));
  EXPECT_NEAR(ar[0], (0 + 1 + 4 + 2) / 4.0, 1e-15) << "collinear: the mean of the distinct corners";
  ASSERT_TRUE(OzmShapeData_GetPolygonNormal(&d, ar, 0));
  EXPECT_EQ(std::vector<double>(ar, ar + 3), (std::vector<double>{0, 0, 1}));
  OzmShapeData_GetPolylineCenter(&d, ar, 0);
  EXPECT_NEAR(ar[0], 1.5, 1e-15);
  EXPECT_NEAR(ar[1], 0.5, 1e-15);
  ar[0] = 7;
  EXPECT_FALSE(OzmShapeData_GetPolygonCenter(&d, ar, 5));
  EXPECT_EQ(ar[0], 7.0) << "untouched";
  d.UnlockPrimitiveData();

  SetRecord(d, "PolyhedronPolygon", eOzmPropertyTypeInt32, 1, {0, 1});
  SetRecord(d, "PolyhedronIndexAndCount", eOzmPropertyTypeInt32, 2, {0, 2, 2, 0});
  d.LockPrimitiveData(nullptr);
  ASSERT_TRUE(OzmShapeData_GetPolyhedronVertexCenter(&d, ar, 0));
  EXPECT_NEAR(ar[0], (0 + 2 + 2 + 0 + 1 + 4) / 6.0, 1e-15);
  EXPECT_FALSE(OzmShapeData_GetPolyhedronVertexCenter(&d, ar, 1));
  EXPECT_EQ(std::vector<double>(ar, ar + 3), (std::vector<double>{0, 0, 0}));
  d.UnlockPrimitiveData();
}

TEST_F(OzmShapeDataNormalsTest, DuplicateVertices)
{
  OzmShapeDataBinary_c d;
  EXPECT_EQ(OzmShapeData_DuplicateVertices(&d), 0);
  const std::vector<double> lV = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 3};
  SetRecord(d, "Vertex", eOzmPropertyTypeDouble, 3, lV);
  SetRecord(d, "VertexUVW", eOzmPropertyTypeFloat, 3, {0.5, 0, 0, 1, 0, 0});
  EXPECT_EQ(OzmShapeData_DuplicateVertices(&d), 4);
  std::vector<double> lExpected = lV;
  lExpected.insert(lExpected.end(), lV.begin(), lV.end());
  EXPECT_EQ(Doubles(d, "Vertex"), lExpected);
  EXPECT_EQ(Doubles(d, "VertexUVW"), (std::vector<double>{0.5, 0, 0, 1, 0, 0, 0.5, 0, 0, 1, 0, 0}));
}

TEST_F(OzmShapeDataNormalsTest, ValueOccurrencesAndNearestVertices)
{
  std::vector<std::pair<double, int32_t>> l;
  const double ar[4] = {2.5, 1, 2.5, 2.5};
  for (int32_t i = 0; i < 4; ++i)
    OzmShapeData_AddValueOccurrence(&l, ar, i);
  OzmShapeData_AddValueOccurrence(&l, nullptr, 0);
  EXPECT_EQ(l, (std::vector<std::pair<double, int32_t>>{{2.5, 3}, {1, 1}}));

  // Identity projection over a 100 x 100 viewport picked at its centre: x, y in [-1, 1] map to pixels.
  OzmTraceContext_c t;
  t.isHasViewport = true;
  for (int i = 0; i < 4; ++i)
    t.aarProjection[i][i] = 1.0;
  t.arViewportSize[0] = t.arViewportSize[1] = 100;
  t.arPickPosition[0] = t.arPickPosition[1] = 50;
  t.rPickDistance = 10;
  const double arV[12] = {0.1, 0, 0.5, 0.02, 0, 0.5, 0.9, 0, 0.5, 0.02, 0, 0.7};
  OzmIntersection_c o;
  OzmShapeData_UpdateNearestVertex(t, arV, 4, &o, 0, arV);
  EXPECT_EQ(o.nNearestVertex, 0);
  OzmShapeData_UpdateNearestVertex(t, arV, 4, &o, 2, arV + 6);
  EXPECT_EQ(o.nNearestVertex, 0) << "beyond the pick distance";
  OzmShapeData_UpdateNearestVertex(t, arV, 4, &o, 1, arV + 3);
  EXPECT_EQ(o.nNearestVertex, 1) << "nearer on screen";
  OzmShapeData_UpdateNearestVertex(t, arV, 4, &o, 3, arV + 9);
  EXPECT_EQ(o.nNearestVertex, 3) << "a tie goes to the later vertex";
  OzmShapeData_UpdateNearestVertex(t, nullptr, 0, &o, 0, arV);
  EXPECT_EQ(o.nNearestVertex, 3);
}
