// Normals and centres: vertex normals of a triangle and an unused vertex, the only-if-missing rules of the
// normal records, polygon, GIS polygon, polyline and polyhedron centres (weighted and degenerate), vertex
// doubling and swept rings (tubes, caps, ribbons).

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

// A GIS polygon's centre comes from the triangles its tessellation listed: the square 0-1-2-3 as
// triangles 0 and 1; GIS polygon 1 lists a triangle that does not exist, GIS polygon 2 none.
TEST_F(OzmShapeDataNormalsTest, GisPolygonCentres)
{
  OzmShapeDataBinary_c d;
  SetRecord(d, "Vertex", eOzmPropertyTypeDouble, 3, {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0});
  SetRecord(d, "Triangle", eOzmPropertyTypeInt32, 3, {0, 1, 2, 0, 2, 3});
  d.lcGisPolygonToTriangleIC = {0, 2, 2, 1, 3, 0};
  d.lnGisPolygonToTriangleData = {0, 1, 9};
  d.LockPrimitiveData(nullptr);
  double ar[3] = {7, 7, 7};
  ASSERT_TRUE(OzmShapeData_GetGisPolygonCenter(&d, ar, 0));
  EXPECT_EQ(std::vector<double>(ar, ar + 3), (std::vector<double>{1, 1, 0}));
  ar[0] = 7;
  for (int32_t i : {1, 2, 3, -1})
    EXPECT_FALSE(OzmShapeData_GetGisPolygonCenter(&d, ar, i)) << i;
  EXPECT_EQ(ar[0], 7.0);
  d.UnlockPrimitiveData();
}

namespace {
// Frames along +z at z = 0, 1, ...: radial axes x and y, the ring plane normal to z.
std::vector<OzmPathFrame_s> StraightFrames(int32_t n, float rRadius)
{
  std::vector<OzmPathFrame_s> l((size_t)n);
  for (int32_t f = 0; f < n; ++f) {
    OzmPathFrame_s &r = l[(size_t)f];
    r = OzmPathFrame_s{{0, 0, (double)f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0},
                       {0, 1, 0},         1,         0.0f,      rRadius};
  }
  return l;
}
} // namespace

TEST_F(OzmShapeDataNormalsTest, SweptRings)
{
  struct Case_s
  {
    float rSides;
    bool isCaps, isTriangles, isLines;
    int32_t nVertices, nTriangles, nLines;
  };
  // Three sides over two frames: 6 ring vertices, 2 triangles per side; caps add a ring of vertices and
  // one triangle per end; lines run along each ring side. Two sides: a ribbon of 4 vertices doubled for
  // its second side, lines across.
  const Case_s acCases[] = {
      {3.0f, false, true, false, 6, 6, 0},
      {3.0f, true, true, false, 12, 8, 0},
      {3.0f, false, false, true, 6, 0, 3},
      {2.0f, false, true, true, 8, 4, 2},
  };
  const std::vector<OzmPathFrame_s> lFrames = StraightFrames(2, 0.5f);
  const double arScale[3] = {2, 1, 1};
  for (const Case_s &c : acCases) {
    OzmShapeDataBinary_c d;
    SetRecord(d, "Vertex", eOzmPropertyTypeDouble, 3, std::vector<double>(3 * 40, 9.0));
    OzmShapeData_SweepRing(&d, lFrames.data(), 2, c.rSides, 0.0f, c.isCaps, 0.0f, c.isTriangles, c.isLines,
                           arScale);
    EXPECT_EQ(d.GetVertexCount(), c.nVertices) << c.rSides << c.isCaps << c.isTriangles << c.isLines;
    EXPECT_EQ(d.GetTriangleCount(), c.nTriangles) << c.rSides << c.isCaps << c.isTriangles << c.isLines;
    EXPECT_EQ(d.GetLineCount(), c.nLines) << c.rSides << c.isCaps << c.isTriangles << c.isLines;
    // Every ring vertex lies on the scaled circle of its frame.
    const std::vector<double> lV = Doubles(d, "Vertex");
    for (size_t i = 0; i + 2 < lV.size(); i += 3) {
      const double x = lV[i] / 2.0, y = lV[i + 1];
      EXPECT_NEAR(x * x + y * y, 0.25, 1e-6) << i / 3;
      EXPECT_TRUE(lV[i + 2] == 0.0 || lV[i + 2] == 1.0);
    }
  }
  // The first ring vertex of a three-sided ring at start angle 0 is P + r U.
  OzmShapeDataBinary_c d;
  OzmShapeData_SweepRing(&d, lFrames.data(), 2, 3.0f, 0.0f, false, 0.0f, true, false, nullptr);
  const std::vector<double> lV = Doubles(d, "Vertex");
  ASSERT_GE(lV.size(), 3u);
  EXPECT_NEAR(lV[0], 0.5, 1e-12);
  EXPECT_NEAR(lV[1], 0.0, 1e-12);
  // Triangles join ring entries (k - 1, k) of both frames, the last side closing on entry 0.
  OzmPropertyData_c *p = d.GetPropertyData("Triangle");
  std::vector<int32_t> ln;
  for (int64_t i = 0; p && i < p->GetValueCount(); ++i)
    ln.push_back((int32_t)p->GetValueAsDouble(nullptr, nullptr, i));
  EXPECT_EQ(ln, (std::vector<int32_t>{0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4, 2, 0, 3, 2, 3, 5}));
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
