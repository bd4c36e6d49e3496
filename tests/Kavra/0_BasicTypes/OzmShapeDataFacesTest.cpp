// Polyhedron face data: cube-grid faults (row ends, inactive and unglued neighbours) and windings, the
// polyhedra of shared polygons, substitute outward flags, zero-area polygons, the supplementary-data
// round trip; cell connections from shared polygons, boundary vertices, primitive indices.

#include "0_BasicTypes/OzmShapeDataFaces.h"

#include "0_BasicTypes/OzmProperty/OzmKnownShapePropertyDataRoles.h"
#include "0_BasicTypes/OzmShapeData.h"
#include "0_BasicTypes/OzmShapeDataBVH.h"
#include "0_BasicTypes/OzmShapeDataTopology.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class OzmShapeDataFacesTest : public testing::Test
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

std::vector<int32_t> Ints(OzmShapeDataBase_c &d, const char *szName)
{
  std::vector<int32_t> v;
  OzmPropertyData_c *p = d.GetPropertyData(szName);
  for (int64_t i = 0; p && i < p->GetValueCount(); ++i)
    v.push_back((int32_t)p->GetValueAsDouble(nullptr, nullptr, i));
  return v;
}

// A cube grid of ni x nj x 1 cells over a shared lattice of (ni + 1) x (nj + 1) x 2 vertices; the cells
// whose flag is 0 are inactive.
void MakeCubeGrid(OzmShapeDataBase_c &d, int32_t ni, int32_t nj, const std::vector<int> &lnActive)
{
  d.eImplicitTopology = eOzmImplicitTopologyCubeGrid;
  d.cCubeGridSize[0] = ni;
  d.cCubeGridSize[1] = nj;
  d.cCubeGridSize[2] = 1;
  std::vector<double> lV, lCorners, lIndex;
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j <= nj; ++j)
      for (int i = 0; i <= ni; ++i)
        lV.insert(lV.end(), {(double)i, (double)j, (double)k});
  for (int j = 0; j < nj; ++j)
    for (int i = 0; i < ni; ++i) {
      if (!lnActive[(size_t)(i + j * ni)]) {
        lIndex.push_back(-1);
        continue;
      }
      lIndex.push_back((double)lCorners.size());
      for (int q = 0; q < 8; ++q)
        lCorners.push_back((i + (q & 1)) + (ni + 1) * (j + ((q >> 1) & 1)) + (ni + 1) * (nj + 1) * (q >> 2));
    }
  SetRecord(d, "Vertex", eOzmPropertyTypeDouble, 3, lV);
  SetRecord(d, "CubeGridVertex", eOzmPropertyTypeInt32, 1, lCorners);
  SetRecord(d, "CubeGridIndex", eOzmPropertyTypeInt32, 1, lIndex);
}

} // namespace

TEST_F(OzmShapeDataFacesTest, CubeGridFaultsFollowGluedFaces)
{
  struct Case_s
  {
    int32_t ni, nj;
    std::vector<int> lnActive;
    std::vector<int32_t> lnFaults;
  };
  // Faces -i +i -j +j -k +k are bits 0-5. In the 2 x 2 grid cell 3 is inactive; cell 2 starts a row, so
  // its -i face is exposed although cell 1 (one index lower) is active.
  const Case_s acCases[] = {
      {1, 1, {1}, {63}},
      {2, 2, {1, 1, 1, 0}, {1 + 4 + 16 + 32, 2 + 4 + 8 + 16 + 32, 1 + 2 + 8 + 16 + 32, 0}},
  };
  for (const Case_s &c : acCases) {
    OzmShapeDataBinary_c d;
    MakeCubeGrid(d, c.ni, c.nj, c.lnActive);
    EXPECT_FALSE(d.HasPolyhedronFaceData());
    OzmShapeData_EnsurePolyhedronFaceData(&d);
    EXPECT_TRUE(d.HasPolyhedronFaceData());
    EXPECT_EQ(Ints(d, "CubeGridFaceFaults"), c.lnFaults) << c.ni << " x " << c.nj;
    EXPECT_EQ(Ints(d, "CubeGridFaceWindings"), std::vector<int32_t>(c.lnFaults.size(), 0));
  }

  // Two cells with their own vertices on the shared face are not glued: both faces stay exposed.
  OzmShapeDataBinary_c d;
  MakeCubeGrid(d, 2, 1, {1, 1});
  SetRecord(d, "Vertex", eOzmPropertyTypeDouble, 3, std::vector<double>(3 * 20, 0.0));
  OzmPropertyData_c *p = d.GetPropertyData("CubeGridVertex");
  p->SetValueR64(nullptr, 8 + 0, 12); // cell 1's corner 0 is a copy of the shared vertex 1
  OzmShapeData_EnsurePolyhedronFaceData(&d);
  EXPECT_EQ(Ints(d, "CubeGridFaceFaults"), (std::vector<int32_t>{63, 63}));
}

TEST_F(OzmShapeDataFacesTest, CubeGridWindingFollowsTheDiagonalTest)
{
  // Face 0 (-i) has corners 0, 2, 6, 4. Corner 6 pulled back towards corner 0 puts corners 0 and 6 on
  // the same side of the middle of the diagonal 2-4: bit 0; faces 3 and 5 (which also hold corner 6) and
  // the flat ones stay 0.
  OzmShapeDataBinary_c d;
  MakeCubeGrid(d, 1, 1, {1});
  OzmPropertyData_c *p = d.GetPropertyData("Vertex");
  const int32_t nCorner6 = 6; // lattice index of corner 6 of the single cell
  p->SetValueR64(nullptr, 3 * nCorner6 + 1, 0.2);
  p->SetValueR64(nullptr, 3 * nCorner6 + 2, 0.2);
  OzmShapeData_EnsurePolyhedronFaceData(&d);
  EXPECT_EQ(Ints(d, "CubeGridFaceWindings"), (std::vector<int32_t>{1}));
}

TEST_F(OzmShapeDataFacesTest, SharedPolygonsGetBothPolyhedraAndOutwardFlags)
{
  // Two tetrahedra sharing face (1, 2, 3): seven polygons, the shared one used by both.
  OzmShapeDataBinary_c d;
  SetRecord(d, "Vertex", eOzmPropertyTypeDouble, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1});
  SetRecord(d, "Tetrahedron", eOzmPropertyTypeInt32, 4, {0, 1, 2, 3, 4, 3, 2, 1});
  OzmShapeData_ConvertTetrahedraToPolyhedra(&d);
  ASSERT_EQ(d.GetPolygonCount(), 7);
  OzmShapeData_EnsurePolyhedronFaceData(&d);
  const std::vector<int32_t> lnSlots = Ints(d, "PolyhedronPolygon");
  const std::vector<int32_t> lnPer = Ints(d, "PolyhedronPerPolygon");
  const std::vector<int32_t> lnFake = Ints(d, "PolyhedronPolygonIsOutwardsFake");
  // One entry per face slot: the eight slots outnumber the seven polygons.
  ASSERT_EQ(lnPer.size(), 16u);
  EXPECT_EQ(lnPer[14], -1);
  ASSERT_EQ(lnFake.size(), 8u);
  int32_t nShared = 0;
  for (int32_t p = 0; p < 7; ++p)
    if (lnPer[2 * p + 1] >= 0) {
      ++nShared;
      EXPECT_EQ(lnPer[2 * p], 0);
      EXPECT_EQ(lnPer[2 * p + 1], 1);
    }
  EXPECT_EQ(nShared, 1);
  // Only the second tetrahedron's slot of the shared polygon is a fake outward face.
  for (int32_t s = 0; s < 8; ++s)
    EXPECT_EQ(lnFake[(size_t)s] != 0, s >= 4 && lnPer[2 * (size_t)lnSlots[(size_t)s] + 1] == 1) << s;
  EXPECT_EQ(Ints(d, "PolygonIsZeroVolume"), std::vector<int32_t>(7, 0));
}

TEST_F(OzmShapeDataFacesTest, ZeroAreaPolygonsAndTheShapesOwnOutwardFlags)
{
  // Polygons: collinear triangle, two vertices, unit square, a triangle naming a vertex that is missing.
  OzmShapeDataBinary_c d;
  SetRecord(d, "Vertex", eOzmPropertyTypeDouble, 3, {0, 0, 0, 1, 0, 0, 2, 0, 0, 1, 1, 0, 0, 1, 0});
  SetRecord(d, "PolygonVertex", eOzmPropertyTypeInt32, 1, {0, 1, 2, 0, 1, 0, 1, 3, 4, 0, 1, 99});
  SetRecord(d, "PolygonIndexAndCount", eOzmPropertyTypeInt32, 2, {0, 3, 3, 2, 5, 4, 9, 3});
  SetRecord(d, "PolyhedronPolygon", eOzmPropertyTypeInt32, 1, {0, 1, 2, 3});
  SetRecord(d, "PolyhedronIndexAndCount", eOzmPropertyTypeInt32, 2, {0, 4});
  SetRecord(d, "PolyhedronPolygonIsOutwards", eOzmPropertyTypeBool, 1, {1, 0, 1, 1});
  OzmShapeData_EnsurePolyhedronFaceData(&d);
  EXPECT_EQ(Ints(d, "PolygonIsZeroVolume"), (std::vector<int32_t>{1, 1, 0, 1}));
  EXPECT_EQ(d.GetPropertyData("PolyhedronPolygonIsOutwardsFake"), nullptr);

  // Through the supplementary set: present after producing; removing drops the built records only.
  OzmShapeSupplementaryDataSet s;
  s.Set(eOzmShapeSupplementaryDataCellPolygonStructure);
  EXPECT_TRUE(OzmShapeData_HasSupplementaryData(&d, s));
  EXPECT_TRUE(
      OzmShapeData_GetPresentSupplementaryData(&d).Test(eOzmShapeSupplementaryDataCellPolygonStructure));
  OzmShapeData_RemoveSupplementaryData(&d, s);
  EXPECT_EQ(d.GetPropertyData("PolyhedronPerPolygon"), nullptr);
  EXPECT_EQ(d.GetPropertyData("PolygonIsZeroVolume"), nullptr);
  EXPECT_EQ(Ints(d, "PolyhedronPolygonIsOutwards"), (std::vector<int32_t>{1, 0, 1, 1}));
  EXPECT_FALSE(OzmShapeData_HasSupplementaryData(&d, s));
  OzmShapeData_ProduceSupplementaryData(&d, s);
  EXPECT_EQ(Ints(d, "PolyhedronPerPolygon"), (std::vector<int32_t>{0, -1, 0, -1, 0, -1, 0, -1}));
}

TEST_F(OzmShapeDataFacesTest, CellConnectionsFromSharedPolygons)
{
  // Polygon 1 is used by polyhedra 0, 1 and 2, polygon 2 by 1 and 2; slot 4 names a polygon that does
  // not exist and polyhedron 2's face count runs past the end of the record.
  OzmShapeDataBinary_c d;
  SetRecord(d, "Vertex", eOzmPropertyTypeDouble, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0});
  SetRecord(d, "PolygonVertex", eOzmPropertyTypeInt32, 1, {0, 1, 2});
  SetRecord(d, "PolygonIndexAndCount", eOzmPropertyTypeInt32, 2, {0, 3, 0, 3, 0, 3});
  SetRecord(d, "PolyhedronPolygon", eOzmPropertyTypeInt32, 1, {0, 1, 1, 2, 7, 1, 2});
  SetRecord(d, "PolyhedronIndexAndCount", eOzmPropertyTypeInt32, 2, {0, 2, 2, 3, 5, 9});
  SetRecord(d, "CellConnection", eOzmPropertyTypeInt32, 4, {5, 5, 5, 5});
  OzmShapeData_CreateCellConnectionsFromSharedPolygons(&d);
  EXPECT_EQ(Ints(d, "CellConnection"), (std::vector<int32_t>{0, 1, 1, 1, 0, 2, 1, 1, 1, 2, 2, 2}));

  OzmShapeDataBinary_c e;
  SetRecord(e, "CellConnection", eOzmPropertyTypeInt32, 4, {0, 1, 2, 2});
  OzmShapeData_CreateCellConnectionsFromSharedPolygons(&e);
  EXPECT_EQ(e.GetCellConnectionCount(), 0);
}

TEST_F(OzmShapeDataFacesTest, BoundaryVerticesOfOpenAndClosedSurfaces)
{
  // A closed tetrahedron surface (consistent windings), then the same without its last triangle.
  const std::vector<int32_t> lnTriangles = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
  for (int32_t nTriangles : {4, 3}) {
    OzmAssociatedElementList_c l(4, "VertexToTriangle");
    for (int32_t t = 0; t < nTriangles; ++t)
      for (int32_t q = 0; q < 3; ++q)
        l.Add(lnTriangles[(size_t)(3 * t + q)], t);
    for (int32_t v = 0; v < 4; ++v)
      EXPECT_EQ(OzmShapeData_IsBoundaryVertex(&l, lnTriangles.data(), nTriangles, v),
                nTriangles == 3 && v != 0 ? 1 : 0)
          << nTriangles << " triangles, vertex " << v;
    EXPECT_EQ(OzmShapeData_HasDirectedTriangleEdge(&l, lnTriangles.data(), nTriangles, 0, 2), 1);
    EXPECT_EQ(OzmShapeData_HasDirectedTriangleEdge(&l, lnTriangles.data(), nTriangles, 2, 0), 1);
    EXPECT_EQ(OzmShapeData_HasDirectedTriangleEdge(&l, lnTriangles.data(), nTriangles, 1, 0), 1);
    EXPECT_EQ(OzmShapeData_HasDirectedTriangleEdge(&l, lnTriangles.data(), nTriangles, 1, 2),
              nTriangles == 4);
  }
  OzmAssociatedElementList_c l(1, "VertexToTriangle");
  EXPECT_EQ(OzmShapeData_IsBoundaryVertex(&l, nullptr, 0, 0), 0);
  EXPECT_EQ(OzmShapeData_IsBoundaryVertex(nullptr, lnTriangles.data(), 4, 0), 0);
  EXPECT_EQ(OzmShapeData_IsBoundaryVertex(&l, lnTriangles.data(), 4, 5), 0);
}

TEST_F(OzmShapeDataFacesTest, PrimitiveIndices)
{
  const int32_t anExpected[13] = {-1, 1, 2, 3, 4, 5, -1, 6, 7, 8, -1, -1, -1};
  for (int32_t e = 0; e < 13; ++e)
    EXPECT_EQ(OzmGeometricInterpretation_ToPrimitiveIndex(e), anExpected[e]) << e;
  EXPECT_EQ(OzmGeometricInterpretation_ToPrimitiveIndex(-1), -1);
}
