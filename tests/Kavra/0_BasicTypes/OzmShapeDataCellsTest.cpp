// Cell data: cube-grid and general polyhedra as temporary tetrahedra (orientation, skipped apex triangles,
// pivots), polyhedron centres (weighted and degenerate), cell centre records, and the used-vertex box of
// explicit shapes and heightmaps.

#include "0_BasicTypes/OzmShapeDataCells.h"

#include "0_BasicTypes/OzmBB.h"
#include "0_BasicTypes/OzmProperty/OzmKnownShapePropertyDataRoles.h"
#include "0_BasicTypes/OzmShapeData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class OzmShapeDataCellsTest : public testing::Test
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

// A unit tetrahedron (0, 1, 2, 3) as one polyhedron of four outward faces.
void MakeTetrahedronPolyhedron(OzmShapeDataBase_c &d)
{
  SetRecord(d, "Vertex", eOzmPropertyTypeDouble, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
  SetRecord(d, "PolygonVertex", eOzmPropertyTypeInt32, 1, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3});
  SetRecord(d, "PolygonIndexAndCount", eOzmPropertyTypeInt32, 2, {0, 3, 3, 3, 6, 3, 9, 3});
  SetRecord(d, "PolyhedronPolygon", eOzmPropertyTypeInt32, 1, {0, 1, 2, 3});
  SetRecord(d, "PolyhedronIndexAndCount", eOzmPropertyTypeInt32, 2, {0, 4});
}

} // namespace

TEST_F(OzmShapeDataCellsTest, CubeGridCellsGiveSixPositiveTetrahedra)
{
  OzmShapeDataBinary_c g;
  g.eImplicitTopology = eOzmImplicitTopologyCubeGrid;
  g.cCubeGridSize[0] = 2;
  g.cCubeGridSize[1] = g.cCubeGridSize[2] = 1;
  std::vector<double> lV;
  for (int32_t q = 0; q < 8; ++q)
    lV.insert(lV.end(), {2.0 * (q & 1), 3.0 * ((q >> 1) & 1), 4.0 * (q >> 2)});
  SetRecord(g, "Vertex", eOzmPropertyTypeDouble, 3, lV);
  SetRecord(g, "CubeGridVertex", eOzmPropertyTypeInt32, 1, {0, 1, 2, 3, 4, 5, 6, 7});
  SetRecord(g, "CubeGridIndex", eOzmPropertyTypeInt32, 1, {0, -1});
  g.LockPrimitiveData(nullptr);
  OzmTempTetrahedronList_c oList;
  const std::vector<OzmTempTetrahedron_s> &l = oList.Get(&g, 0);
  ASSERT_EQ(l.size(), 6u);
  double rVolume = 0;
  for (const OzmTempTetrahedron_s &t : l) {
    EXPECT_GE(OzmTempTetrahedron_GetSignedVolume(t), 0.0);
    rVolume += OzmTempTetrahedron_GetSignedVolume(t);
  }
  EXPECT_NEAR(rVolume, 24.0, 1e-12) << "the six fill the cell";
  double ar[3];
  ASSERT_TRUE(OzmShapeData_GetPolyhedronCenter(&g, 0, ar, &oList));
  EXPECT_NEAR(ar[0], 1.0, 1e-12);
  EXPECT_NEAR(ar[1], 1.5, 1e-12);
  EXPECT_NEAR(ar[2], 2.0, 1e-12);
  EXPECT_TRUE(oList.Get(&g, 1).empty()) << "inactive cell";
  EXPECT_FALSE(OzmShapeData_GetPolyhedronCenter(&g, 1, ar, &oList));
  g.UnlockPrimitiveData();

  EXPECT_FALSE(OzmShapeData_HasCellCenterData(&g));
  OzmShapeData_CreateCellCenterData(&g);
  EXPECT_TRUE(OzmShapeData_HasCellCenterData(&g));
  EXPECT_EQ(Doubles(g, "CellCenterVertex"), (std::vector<double>{1, 1.5, 2, 0, 0, 0}));
  EXPECT_EQ(Doubles(g, "CellCenterPoint"), (std::vector<double>{0}));
  SetRecord(g, "Vertex", eOzmPropertyTypeDouble, 3, std::vector<double>(24, 7.0));
  OzmShapeData_CreateCellCenterData(&g);
  EXPECT_EQ(Doubles(g, "CellCenterVertex")[0], 1.0) << "existing centres stay";
  OzmShapeData_RemoveCellCenterData(&g);
  EXPECT_EQ(g.GetPropertyData("CellCenterVertex"), nullptr);
  EXPECT_EQ(g.GetPropertyData("CellCenterPoint"), nullptr);
}

TEST_F(OzmShapeDataCellsTest, GeneralPolyhedraFanTowardsTheirApex)
{
  OzmShapeDataBinary_c d;
  MakeTetrahedronPolyhedron(d);
  d.LockPrimitiveData(nullptr);
  OzmTempTetrahedronList_c oList;
  // Apex: the first corner met, vertex 1 (a triangle's strip starts at its last corner); the three faces
  // at it are skipped.
  const std::vector<OzmTempTetrahedron_s> &l = oList.Get(&d, 0);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].anVertex[3], 1);
  EXPECT_NEAR(OzmTempTetrahedron_GetSignedVolume(l[0]), 1.0 / 6, 1e-15) << "turned to a positive volume";
  double ar[3];
  int32_t nVertex = 9;
  ASSERT_TRUE(OzmShapeData_GetPolyhedronFirstVertex(&d, 0, ar, &nVertex));
  EXPECT_EQ(nVertex, 1);
  ASSERT_TRUE(OzmShapeData_GetPolyhedronCenter(&d, 0, ar, &oList));
  EXPECT_NEAR(ar[0], 0.25, 1e-15);
  EXPECT_NEAR(ar[2], 0.25, 1e-15);
  d.UnlockPrimitiveData();

  // A pivot inside: every face gives a tetrahedron whose apex is no vertex.
  SetRecord(d, "PolyhedronPivotVertex", eOzmPropertyTypeDouble, 3, {0.2, 0.2, 0.2});
  d.LockPrimitiveData(nullptr);
  oList.Reset();
  const std::vector<OzmTempTetrahedron_s> &m = oList.Get(&d, 0);
  ASSERT_EQ(m.size(), 4u);
  double rVolume = 0;
  for (const OzmTempTetrahedron_s &t : m) {
    EXPECT_EQ(t.anVertex[3], -1);
    EXPECT_GE(OzmTempTetrahedron_GetSignedVolume(t), 0.0);
    rVolume += OzmTempTetrahedron_GetSignedVolume(t);
  }
  EXPECT_NEAR(rVolume, 1.0 / 6, 1e-15);
  d.UnlockPrimitiveData();

  // Pivots made from the first vertices: the pivot is vertex 1, whose triangles are skipped again.
  OzmShapeData_CreatePolyhedronPivotVertices(&d);
  EXPECT_EQ(Doubles(d, "PolyhedronPivotVertex"), (std::vector<double>{1, 0, 0}));
  d.LockPrimitiveData(nullptr);
  oList.Reset();
  EXPECT_EQ(oList.Get(&d, 0).size(), 1u);
  d.UnlockPrimitiveData();

  // Flat: every volume vanishes, the centre is the mean of the distinct corners.
  SetRecord(d, "Vertex", eOzmPropertyTypeDouble, 3, {0, 0, 0, 4, 0, 0, 0, 4, 0, 1, 1, 0});
  d.RemovePropertyData("PolyhedronPivotVertex");
  d.LockPrimitiveData(nullptr);
  oList.Reset();
  ASSERT_TRUE(OzmShapeData_GetPolyhedronCenter(&d, 0, ar, &oList));
  EXPECT_NEAR(ar[0], (0 + 4 + 0 + 1) / 4.0, 1e-15);
  EXPECT_NEAR(ar[1], (0 + 0 + 4 + 1) / 4.0, 1e-15);
  d.UnlockPrimitiveData();

  OzmShapeDataBinary_c e;
  OzmShapeData_CreatePolyhedronPivotVertices(&e);
  EXPECT_EQ(e.GetPropertyData("PolyhedronPivotVertex"), nullptr);
  EXPECT_TRUE(OzmShapeData_HasCellCenterData(&e));
}

TEST_F(OzmShapeDataCellsTest, UsedVertexBoxes)
{
  // Triangles and points: only the triangles' vertices count.
  OzmShapeDataBinary_c d;
  SetRecord(d, "Vertex", eOzmPropertyTypeDouble, 3, {0, 0, 0, 1, 2, 3, -1, 5, 0, 100, 100, 100});
  SetRecord(d, "Triangle", eOzmPropertyTypeInt32, 3, {0, 1, 2});
  SetRecord(d, "Point", eOzmPropertyTypeInt32, 1, {3});
  OzmBB_c o;
  OzmShapeData_GetUsedVertexBB(&d, &o, false);
  EXPECT_TRUE(o.IsEqual(OzmBB_c(std::vector<double>{-1, 0, 0}.data(), std::vector<double>{1, 5, 3}.data())));
  d.isAssumeAllVerticesUsed = 1;
  OzmShapeData_GetUsedVertexBB(&d, &o, false);
  EXPECT_EQ(o.arMax[0], 100.0);

  // Heightmaps: all undefined, and a tilted K axis whose z extent is the raw height range.
  OzmShapeDataBinary_c h;
  h.eImplicitTopology = eOzmImplicitTopologyHeightmap;
  h.cHeightmapSize[0] = h.cHeightmapSize[1] = 2;
  OzmShapeData_GetUsedVertexBB(&h, &o, false);
  EXPECT_EQ(o.arMax[0], 100.0) << "no heights: unchanged";
  SetRecord(h, "Height", eOzmPropertyTypeDouble, 1, {-1e10, -1e10, -1e10, -1e10});
  OzmShapeData_GetUsedVertexBB(&h, &o, false);
  EXPECT_TRUE(o.IsEqual(OzmBB_c(std::vector<double>{-1, -1, 0}.data(), std::vector<double>{1, 1, 0}.data())));
  SetRecord(h, "Height", eOzmPropertyTypeDouble, 1, {1, 2, 3, 4});
  h.cHeightmapUnitStepK[0] = 1;
  h.cHeightmapUnitStepK[2] = 2;
  OzmShapeData_GetUsedVertexBB(&h, &o, false);
  EXPECT_EQ(o.arMin[2], 1.0);
  EXPECT_EQ(o.arMax[2], 4.0);
  EXPECT_EQ(o.arMin[0], 1.0) << "the tilted axis moves x";
  EXPECT_EQ(o.arMax[0], 5.0);
}
