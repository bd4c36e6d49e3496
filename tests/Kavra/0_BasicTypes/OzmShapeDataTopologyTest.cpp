// Associated element lists: chain operations and the freed-slot stack, every vertex/element kind against a
// brute-force scan of the records, neighbour lists, the stored form, the kind table; tetrahedra to
// polyhedra with shared faces.

#include "0_BasicTypes/OzmShapeDataTopology.h"

#include "0_BasicTypes/OzmProperty/OzmKnownShapePropertyDataRoles.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapeFixedSizeElement.h"
#include "0_BasicTypes/OzmShapeData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {

class OzmShapeDataTopologyTest : public testing::Test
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

std::set<int32_t> Set(const OzmAssociatedElementList_c &l, int32_t e)
{
  const std::vector<int32_t> v = l.GetValues(e);
  return std::set<int32_t>(v.begin(), v.end());
}

} // namespace

TEST_F(OzmShapeDataTopologyTest, ChainOperations)
{
  OzmAssociatedElementList_c l(3, "test");
  l.Add(0, 1);
  l.Add(0, 2);
  l.Add(0, 3);
  EXPECT_EQ(l.GetValues(0), (std::vector<int32_t>{3, 2, 1}));
  std::vector<int32_t> lnPairs, lnValues;
  l.ExportCompact(&lnPairs, &lnValues);
  EXPECT_EQ(lnPairs, (std::vector<int32_t>{0, 3, 3, 0, 3, 0}));
  EXPECT_EQ(lnValues, (std::vector<int32_t>{3, 2, 1}));
  l.Add(1, 9);
  EXPECT_EQ(l.Remove(1, 9), 0) << "the only value";
  EXPECT_EQ(l.GetHead(1), -1);
  EXPECT_EQ(l.Remove(0, 2), 1);
  EXPECT_EQ(l.Remove(0, 7), 0);
  l.Replace(0, 3, 30);
  EXPECT_EQ(l.GetValues(0), (std::vector<int32_t>{30, 1}));
  EXPECT_EQ(l.Contains(0, 30), 1);
  std::unique_ptr<OzmAssociatedElementList_c> c = l.Copy();
  EXPECT_EQ(c->GetValues(0), l.GetValues(0));
  EXPECT_STREQ(c->GetName(), "OzmAssociatedElementList_c::Copy");

  // 1001 removals: 1000 freed slots are reused last first, the next add appends.
  OzmAssociatedElementList_c m(1, "test");
  for (int i = 0; i < 1001; ++i)
    m.Add(0, i);
  for (int i = 0; i < 1001; ++i)
    m.Remove(0, i);
  for (int i = 0; i < 1000; ++i)
    m.Add(0, i);
  EXPECT_EQ(m.GetHead(0), 0) << "slot of the first removal, reused last";
  m.Add(0, 5000);
  EXPECT_EQ(m.GetHead(0), 1001);
}

TEST_F(OzmShapeDataTopologyTest, KindTable)
{
  EXPECT_EQ(OzmShapeData_FindAssociatedElementListKind(7, 7), 19);
  EXPECT_EQ(OzmShapeData_FindAssociatedElementListKind(0, 0), 14);
  EXPECT_EQ(OzmShapeData_FindAssociatedElementListKind(1, 1), 27);
  EXPECT_EQ(OzmShapeData_FindAssociatedElementListKind(6, 0), 27);
  EXPECT_EQ(OzmShapeData_GetAssociatedElementListRole(3, true), 116);
  EXPECT_EQ(OzmShapeData_GetAssociatedElementListRole(3, false), 117);
  EXPECT_EQ(OzmShapeData_GetAssociatedElementListRole(27, false), -1);
  int32_t s, t;
  OzmShapeData_GetAssociatedElementListKinds(40, &s, &t);
  EXPECT_EQ(s, 12);
  EXPECT_EQ(t, 12);
  EXPECT_EQ(OzmShapeData_CreateAssociatedElementList(nullptr, 27), nullptr);
  for (int32_t k = 0; k < 27; ++k)
    EXPECT_STREQ(
        OzmKnownShapePropertyDataRoles_c::GetRoleName(OzmShapeData_GetAssociatedElementListRole(k, false)),
        OzmShapeData_GetAssociatedElementListName(k))
        << k;
}

// Vertex-to-element and element-to-vertex lists of every kind against a scan of the records; indices
// outside the vertices (as a file could bring them) are left out.
TEST_F(OzmShapeDataTopologyTest, VertexElementListsAgainstRecords)
{
  std::mt19937 g(4);
  const int32_t nVertex = 50;
  std::uniform_int_distribution<int32_t> v(-2, nVertex + 1);
  OzmShapeDataBinary_c d;
  SetRecord(d, "Vertex", eOzmPropertyTypeDouble, 3, std::vector<double>(3 * nVertex, 0.0));
  struct Kind_s
  {
    int32_t eKind;
    const char *szName;
    int32_t nPer;
  } aKinds[] = {{1, "Point", 1}, {2, "Line", 2}, {4, "Triangle", 3}, {7, "Tetrahedron", 4}};
  std::vector<std::vector<int32_t>> lRecords;
  for (const Kind_s &k : aKinds) {
    std::vector<double> lv;
    for (int i = 0; i < 40 * k.nPer; ++i)
      lv.push_back(v(g));
    SetRecord(d, k.szName, eOzmPropertyTypeInt32, k.nPer, lv);
    lRecords.emplace_back(lv.begin(), lv.end());
  }
  // Polylines and polygons of 4 vertices (polygons by their ring; explicit triangles from the fan).
  std::vector<double> lIC, lPV;
  for (int i = 0; i < 30; ++i) {
    lIC.insert(lIC.end(), {(double)(4 * i), 4.0});
    for (int k = 0; k < 4; ++k)
      lPV.push_back(std::uniform_int_distribution<int32_t>(0, nVertex - 1)(g));
  }
  SetRecord(d, "PolylineIndexAndCount", eOzmPropertyTypeInt32, 2, lIC);
  SetRecord(d, "PolylineVertex", eOzmPropertyTypeInt32, 1, lPV);
  SetRecord(d, "PolygonIndexAndCount", eOzmPropertyTypeInt32, 2, lIC);
  SetRecord(d, "PolygonVertex", eOzmPropertyTypeInt32, 1, lPV);

  for (size_t n = 0; n < 4; ++n) {
    const int32_t k = OzmShapeData_FindAssociatedElementListKind(0, aKinds[n].eKind);
    auto pV = OzmShapeData_CreateAssociatedElementList(&d, k);
    auto pE = OzmShapeData_CreateAssociatedElementList(&d, k + 7);
    ASSERT_EQ(pV->GetElementCount(), nVertex);
    ASSERT_EQ(pE->GetElementCount(), 40);
    std::vector<std::multiset<int32_t>> lByVertex(nVertex), lByElement(40);
    for (int32_t e = 0; e < 40; ++e)
      for (int32_t j = 0; j < aKinds[n].nPer; ++j) {
        const int32_t x = lRecords[n][(size_t)(e * aKinds[n].nPer + j)];
        if (x < 0 || x >= nVertex) continue;
        lByVertex[(size_t)x].insert(e);
        lByElement[(size_t)e].insert(x);
      }
    for (int32_t x = 0; x < nVertex; ++x) {
      const std::vector<int32_t> l = pV->GetValues(x);
      EXPECT_EQ(std::multiset<int32_t>(l.begin(), l.end()), lByVertex[(size_t)x]) << aKinds[n].szName;
    }
    for (int32_t e = 0; e < 40; ++e) {
      const std::vector<int32_t> l = pE->GetValues(e);
      EXPECT_EQ(std::multiset<int32_t>(l.begin(), l.end()), lByElement[(size_t)e]) << aKinds[n].szName;
    }
  }
  // Checked kinds record a vertex once per element.
  for (int32_t k : {2, 4}) {
    auto pV = OzmShapeData_CreateAssociatedElementList(&d, k);
    for (int32_t x = 0; x < nVertex; ++x) {
      std::set<int32_t> lExpected;
      for (int32_t e = 0; e < 30; ++e)
        for (int j = 0; j < 4; ++j)
          if (lPV[(size_t)(4 * e + j)] == x) lExpected.insert(e);
      const std::vector<int32_t> l = pV->GetValues(x);
      EXPECT_EQ(l.size(), lExpected.size());
      EXPECT_EQ(std::set<int32_t>(l.begin(), l.end()), lExpected);
    }
  }
  // Vertex to vertex: lines both ways.
  auto pVV = OzmShapeData_CreateAssociatedElementList(&d, 14);
  const std::vector<int32_t> &lLines = lRecords[1];
  for (size_t i = 0; i + 1 < lLines.size(); i += 2) {
    const int32_t a = lLines[i], b = lLines[i + 1];
    if (a < 0 || b < 0 || a >= nVertex || b >= nVertex) continue;
    EXPECT_TRUE(pVV->Contains(a, b) && pVV->Contains(b, a));
  }
}

TEST_F(OzmShapeDataTopologyTest, NeighbourLists)
{
  OzmShapeDataBinary_c d;
  SetRecord(d, "Vertex", eOzmPropertyTypeDouble, 3, std::vector<double>(3 * 6, 0.0));
  // Triangles 0 and 1 share edge 1-2; triangle 2 shares only vertex 2 with them.
  SetRecord(d, "Triangle", eOzmPropertyTypeInt32, 3, {0, 1, 2, 2, 1, 3, 2, 4, 5});
  auto pT = OzmShapeData_CreateAssociatedElementList(&d, 17);
  EXPECT_EQ(pT->GetValues(0), (std::vector<int32_t>{1}));
  EXPECT_EQ(pT->GetValues(1), (std::vector<int32_t>{0}));
  EXPECT_TRUE(pT->GetValues(2).empty());
  // Lines sharing a vertex.
  SetRecord(d, "Line", eOzmPropertyTypeInt32, 2, {0, 1, 1, 2, 4, 5});
  auto pL = OzmShapeData_CreateAssociatedElementList(&d, 15);
  EXPECT_EQ(Set(*pL, 0), (std::set<int32_t>{1}));
  EXPECT_TRUE(pL->GetValues(2).empty());
  // Tetrahedra sharing a face, and one sharing an edge only.
  SetRecord(d, "Tetrahedron", eOzmPropertyTypeInt32, 4, {0, 1, 2, 3, 1, 2, 3, 4, 0, 1, 4, 5});
  auto pH = OzmShapeData_CreateAssociatedElementList(&d, 19);
  EXPECT_EQ(Set(*pH, 0), (std::set<int32_t>{1}));
  EXPECT_TRUE(pH->GetValues(2).empty());
  // Polygons sharing an edge in either direction.
  SetRecord(d, "PolygonIndexAndCount", eOzmPropertyTypeInt32, 2, {0, 4, 4, 3, 7, 3});
  SetRecord(d, "PolygonVertex", eOzmPropertyTypeInt32, 1, {0, 1, 2, 3, 3, 2, 4, 0, 5, 4});
  auto pP = OzmShapeData_CreateAssociatedElementList(&d, 18);
  EXPECT_EQ(Set(*pP, 0), (std::set<int32_t>{1}));
  EXPECT_EQ(Set(*pP, 1), (std::set<int32_t>{0}));
  EXPECT_TRUE(pP->GetValues(2).empty());
}

// Heightmap cells are neighbours through a shared triangle edge; nodes 5 and 8 of the 3 x 3 grid have no
// height, which leaves cell 1 one triangle and cell 3 none. Vertices link to their grid neighbours with
// heights.
TEST_F(OzmShapeDataTopologyTest, HeightmapNeighbours)
{
  OzmShapeDataBinary_c d;
  d.eImplicitTopology = eOzmImplicitTopologyHeightmap;
  d.cHeightmapSize[0] = d.cHeightmapSize[1] = 3;
  SetRecord(d, "Height", eOzmPropertyTypeDouble, 1, {0, 1, 2, 1, 2, -1e10, 2, 3, -1e10});
  auto pCells = OzmShapeData_CreateAssociatedElementList(&d, 18);
  ASSERT_EQ(pCells->GetElementCount(), 4);
  const std::set<int32_t> aExpectedCells[4] = {{1, 2}, {0}, {0}, {}};
  for (int32_t c = 0; c < 4; ++c)
    EXPECT_EQ(Set(*pCells, c), aExpectedCells[c]) << c;
  auto pVertices = OzmShapeData_CreateAssociatedElementList(&d, 14);
  ASSERT_EQ(pVertices->GetElementCount(), 9);
  const std::set<int32_t> aExpectedVertices[9] = {{1, 3}, {0, 2, 4}, {1},    {0, 4, 6}, {1, 3, 7},
                                                  {},     {3, 7},    {4, 6}, {}};
  for (int32_t v = 0; v < 9; ++v)
    EXPECT_EQ(Set(*pVertices, v), aExpectedVertices[v]) << v;
}

// Cube-grid cells are neighbours with the first active cell along +i, +j, +k when the four corners of the
// shared face agree. 3 x 2 x 1 cells: cell 1 is inactive, so cell 0 meets cell 2, whose -i face was made
// to match; cell 4 has a corner of its own on the face it turns to cell 3 (a fault).
TEST_F(OzmShapeDataTopologyTest, CubeGridNeighbours)
{
  OzmShapeDataBinary_c d;
  d.eImplicitTopology = eOzmImplicitTopologyCubeGrid;
  d.cCubeGridSize[0] = 3;
  d.cCubeGridSize[1] = 2;
  d.cCubeGridSize[2] = 1;
  SetRecord(d, "Vertex", eOzmPropertyTypeDouble, 3, std::vector<double>(3 * 25, 0.0));
  auto L = [](int x, int y, int z) { return (double)(x + 4 * y + 12 * z); };
  std::vector<double> lCorners, lIndex;
  for (int cell = 0; cell < 6; ++cell) {
    const int i = cell % 3, j = cell / 3;
    if (cell == 1) {
      lIndex.push_back(-1);
      continue;
    }
    lIndex.push_back((double)lCorners.size());
    for (int q = 0; q < 8; ++q) {
      const int x = cell == 2 ? (q & 1 ? 3 : 1) : i + (q & 1);
      lCorners.push_back(cell == 4 && q == 0 ? 24.0 : L(x, j + ((q >> 1) & 1), q >> 2));
    }
  }
  SetRecord(d, "CubeGridVertex", eOzmPropertyTypeInt32, 1, lCorners);
  SetRecord(d, "CubeGridIndex", eOzmPropertyTypeInt32, 1, lIndex);
  auto p = OzmShapeData_CreateAssociatedElementList(&d, 20);
  ASSERT_EQ(p->GetElementCount(), 6);
  const std::set<int32_t> aExpected[6] = {{2, 3}, {}, {0}, {0}, {5}, {4}};
  for (int32_t c = 0; c < 6; ++c)
    EXPECT_EQ(Set(*p, c), aExpected[c]) << c;
}

// The shape data keeps one list per kind until its derived data is cleared or the list is released;
// storing a kind stores the cached list.
TEST_F(OzmShapeDataTopologyTest, ListsAreCachedPerShape)
{
  OzmShapeDataBinary_c d;
  SetRecord(d, "Vertex", eOzmPropertyTypeDouble, 3, std::vector<double>(3 * 4, 0.0));
  SetRecord(d, "Triangle", eOzmPropertyTypeInt32, 3, {0, 1, 2, 2, 1, 3});
  EXPECT_EQ(d.GetAssociatedElementList(27), nullptr);
  OzmAssociatedElementList_c *p = d.GetAssociatedElementList(17);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(d.GetAssociatedElementList(17), p);
  EXPECT_NE(d.FindAssociatedElementList(3), nullptr) << "built over the cached vertex -> triangle list";
  d.GetAssociatedElementList(3)->Add(0, 7); // an edit in place shows in the stored form
  OzmShapeData_StoreAssociatedElementList(&d, 3);
  EXPECT_EQ(Ints(d, "VertexToTriangle")[0], 7);
  d.ReleaseAssociatedElementList(3, true);
  EXPECT_EQ(d.FindAssociatedElementList(3), nullptr);
  EXPECT_FALSE(OzmShapeData_HasStoredAssociatedElementList(&d, 3));
  d.ClearDerivedData(false);
  EXPECT_EQ(d.FindAssociatedElementList(17), nullptr);
}

TEST_F(OzmShapeDataTopologyTest, StoredForm)
{
  OzmShapeDataBinary_c d;
  SetRecord(d, "Vertex", eOzmPropertyTypeDouble, 3, std::vector<double>(3 * 4, 0.0));
  OzmShapeData_StoreAssociatedElementList(&d, 3);
  EXPECT_EQ(Ints(d, "VertexToTriangleIndexAndCount"), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(d.GetPropertyDataElementCount("VertexToTriangle"), 0);
  SetRecord(d, "Triangle", eOzmPropertyTypeInt32, 3, {0, 1, 2, 2, 1, 3});
  OzmShapeData_StoreAssociatedElementList(&d, 3);
  EXPECT_EQ(Ints(d, "VertexToTriangleIndexAndCount"), (std::vector<int32_t>{0, 1, 1, 2, 3, 2, 5, 1}));
  EXPECT_EQ(Ints(d, "VertexToTriangle"), (std::vector<int32_t>{0, 1, 0, 1, 0, 1}));
  EXPECT_EQ(d.GetPropertyData("VertexToTriangle")->GetFlag(1), 1);
  EXPECT_TRUE(OzmShapeData_HasStoredAssociatedElementList(&d, 3));
  OzmShapeData_RemoveStoredAssociatedElementList(&d, 3);
  EXPECT_FALSE(OzmShapeData_HasStoredAssociatedElementList(&d, 3));
}

TEST_F(OzmShapeDataTopologyTest, TwoTetrahedraSharingAFaceGiveSevenPolygons)
{
  OzmShapeDataBinary_c d;
  SetRecord(d, "Vertex", eOzmPropertyTypeDouble, 3, std::vector<double>(3 * 5, 0.0));
  // Face (0, 1, 2) of the first is face (2, 1, 0) of the second, reversed.
  SetRecord(d, "Tetrahedron", eOzmPropertyTypeInt32, 4, {0, 1, 2, 3, 2, 1, 0, 4});
  d.GetOrCreatePropertyData("UsersEmpty", 1);
  OzmShapeData_ConvertTetrahedraToPolyhedra(&d);
  EXPECT_EQ(d.GetPropertyDataElementCount("PolygonIndexAndCount"), 7);
  EXPECT_EQ(Ints(d, "PolyhedronIndexAndCount"), (std::vector<int32_t>{0, 4, 4, 4}));
  const std::vector<int32_t> lFaces = Ints(d, "PolyhedronPolygon");
  EXPECT_EQ(lFaces[0], 0);
  EXPECT_EQ(std::count(lFaces.begin(), lFaces.end(), 0), 2) << "the shared face is one polygon";
  const std::vector<int32_t> lV = Ints(d, "PolygonVertex");
  EXPECT_EQ(std::vector<int32_t>(lV.begin(), lV.begin() + 3), (std::vector<int32_t>{0, 1, 2}))
      << "oriented as in the first tetrahedron";
  EXPECT_EQ(d.GetTetrahedronCount(), 0);
  EXPECT_NE(d.GetPropertyData("UsersEmpty"), nullptr);
  // Cells then share that polygon: each is the other's neighbour.
  auto p = OzmShapeData_CreateAssociatedElementList(&d, 20);
  EXPECT_EQ(Set(*p, 0), (std::set<int32_t>{1}));
  auto q = OzmShapeData_CreateAssociatedElementList(&d, 22);
  EXPECT_EQ(Set(*q, 0), (std::set<int32_t>{0, 1}));

  OzmShapeDataBinary_c e;
  SetRecord(e, "PolygonVertex", eOzmPropertyTypeInt32, 1, {0, 1, 2});
  OzmShapeData_ConvertTetrahedraToPolyhedra(&e);
  EXPECT_EQ(e.GetPropertyData("PolygonVertex"), nullptr) << "no tetrahedra: polygon records emptied";
}

TEST_F(OzmShapeDataTopologyTest, RemoveVerticesRemapsEveryKind)
{
  OzmShapeDataBinary_c d;
  std::vector<double> lV;
  for (int i = 0; i < 6; ++i)
    lV.insert(lV.end(), {(double)i, 0, 0});
  SetRecord(d, "Vertex", eOzmPropertyTypeDouble, 3, lV);
  SetRecord(d, "VertexValue", eOzmPropertyTypeDouble, 1, {10, 11, 12, 13, 14, 15});
  SetRecord(d, "Point", eOzmPropertyTypeInt32, 1, {1, 2, 5});
  SetRecord(d, "Line", eOzmPropertyTypeInt32, 2, {0, 2, 2, 5});
  SetRecord(d, "Triangle", eOzmPropertyTypeInt32, 3, {0, 2, 3, 0, 3, 4});
  // A closed polyline 0-3-2-3 and an open one 2-5 that keeps one vertex only.
  SetRecord(d, "PolylineIndexAndCount", eOzmPropertyTypeInt32, 2,
            {0, 4 | OZMSHAPE_POLYLINE_CLOSED_BIT, 4, 2});
  SetRecord(d, "PolylineVertex", eOzmPropertyTypeInt32, 1, {0, 3, 2, 3, 2, 5});
  SetRecord(d, "PolygonIndexAndCount", eOzmPropertyTypeInt32, 2, {0, 4, 4, 3});
  SetRecord(d, "PolygonVertex", eOzmPropertyTypeInt32, 1, {0, 3, 4, 5, 2, 3, 4});
  // Two spline curves of degree 1: the first loses vertex 2 (no knots), the second keeps its knots.
  SetRecord(d, "SplineCurveIndexAndCount", eOzmPropertyTypeInt32, 2, {0, 3, 3, 2});
  SetRecord(d, "SplineVertex", eOzmPropertyTypeInt32, 1, {0, 2, 3, 4, 5});
  SetRecord(d, "SplineConfiguration", eOzmPropertyTypeInt32, 1, {16, 16});
  SetRecord(d, "SplineWeight", eOzmPropertyTypeDouble, 1, {1, 2, 3, 4, 5});
  SetRecord(d, "SplineKnotIndex", eOzmPropertyTypeInt32, 1, {0, 5});
  SetRecord(d, "SplineKnotVector", eOzmPropertyTypeDouble, 1, {0, 0, 1, 2, 2, 7, 7, 8, 8});
  const uint8_t auMask[6] = {0, 0, 1, 0, 0, 0}; // vertex 2 goes: 3 -> 2, 4 -> 3, 5 -> 4
  OzmShapeData_RemoveVertices(&d, auMask);
  EXPECT_EQ(d.GetVertexCount(), 5);
  EXPECT_EQ(Ints(d, "VertexValue"), (std::vector<int32_t>{10, 11, 13, 14, 15}));
  EXPECT_EQ(Ints(d, "Point"), (std::vector<int32_t>{1, 4}));
  EXPECT_EQ(Ints(d, "Line"), (std::vector<int32_t>{}));
  EXPECT_EQ(Ints(d, "Triangle"), (std::vector<int32_t>{0, 2, 3}));
  EXPECT_EQ(Ints(d, "PolylineIndexAndCount"), (std::vector<int32_t>{0, 2 | OZMSHAPE_POLYLINE_CLOSED_BIT}));
  EXPECT_EQ(Ints(d, "PolylineVertex"), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(Ints(d, "PolygonIndexAndCount"), (std::vector<int32_t>{0, 4}));
  EXPECT_EQ(Ints(d, "PolygonVertex"), (std::vector<int32_t>{0, 2, 3, 4}));
  EXPECT_EQ(Ints(d, "SplineCurveIndexAndCount"), (std::vector<int32_t>{0, 2, 2, 2}));
  EXPECT_EQ(Ints(d, "SplineVertex"), (std::vector<int32_t>{0, 2, 3, 4}));
  EXPECT_EQ(Ints(d, "SplineWeight"), (std::vector<int32_t>{1, 3, 4, 5}));
  EXPECT_EQ(Ints(d, "SplineKnotIndex"), (std::vector<int32_t>{-1, 0}));
  EXPECT_EQ(Ints(d, "SplineKnotVector"), (std::vector<int32_t>{7, 7, 8, 8}));
}

// Vertices used only by splines stay, and the spline indices follow the renumbering.
TEST_F(OzmShapeDataTopologyTest, RemoveUnusedVerticesKeepsSplineVertices)
{
  OzmShapeDataBinary_c d;
  std::vector<double> lV;
  for (int i = 0; i < 5; ++i)
    lV.insert(lV.end(), {(double)i, 1, 2});
  SetRecord(d, "Vertex", eOzmPropertyTypeDouble, 3, lV);
  SetRecord(d, "Line", eOzmPropertyTypeInt32, 2, {1, 3});
  SetRecord(d, "SplineCurveIndexAndCount", eOzmPropertyTypeInt32, 2, {0, 2});
  SetRecord(d, "SplineVertex", eOzmPropertyTypeInt32, 1, {4, 3});
  double arPer[5] = {0.5, 1.5, 2.5, 3.5, 4.5};
  EXPECT_EQ(OzmShapeData_RemoveUnusedVerticesAndCreateRemapTable(&d, nullptr, arPer), 3);
  EXPECT_EQ(Ints(d, "VertexOriginalID"), (std::vector<int32_t>{1, 3, 4}));
  EXPECT_EQ(Ints(d, "Line"), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(Ints(d, "SplineVertex"), (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(arPer[0], 1.5);
  EXPECT_EQ(arPer[2], 4.5);
  EXPECT_EQ(Ints(d, "Vertex")[6], 4);
}

// A cube grid without polygons reaches its corners only through "CubeGridVertex": they stay and follow
// the renumbering; vertex 3 is used by nothing and goes.
TEST_F(OzmShapeDataTopologyTest, RemoveUnusedVerticesKeepsCubeGridCorners)
{
  OzmShapeDataBinary_c d;
  d.eImplicitTopology = eOzmImplicitTopologyCubeGrid;
  d.cCubeGridSize[0] = d.cCubeGridSize[1] = d.cCubeGridSize[2] = 1;
  std::vector<double> lV;
  for (int i = 0; i < 9; ++i)
    lV.insert(lV.end(), {(double)i, 0, 0});
  SetRecord(d, "Vertex", eOzmPropertyTypeDouble, 3, lV);
  SetRecord(d, "CubeGridVertex", eOzmPropertyTypeInt32, 1, {0, 1, 2, 4, 5, 6, 7, 8});
  SetRecord(d, "CubeGridIndex", eOzmPropertyTypeInt32, 1, {0});
  EXPECT_EQ(OzmShapeData_RemoveUnusedVerticesAndCreateRemapTable(&d, nullptr, nullptr), 8);
  EXPECT_EQ(Ints(d, "CubeGridVertex"), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(Ints(d, "VertexOriginalID"), (std::vector<int32_t>{0, 1, 2, 4, 5, 6, 7, 8}));
  EXPECT_EQ(Ints(d, "Vertex")[9], 4);
}

TEST_F(OzmShapeDataTopologyTest, PresortOrdersTrianglesByTheirPlaneSideCounts)
{
  // Triangle 0 lies above triangle 1 (z = 1 over z = 0, both facing +z); triangle 2 is degenerate and
  // counts for both sides of every pair. Counts 1, 2, 2: order 1, 2, 0 (equal counts keep index order).
  OzmShapeDataBinary_c d;
  SetRecord(d, "Vertex", eOzmPropertyTypeDouble, 3, {0, 0, 1, 1, 0, 1, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0});
  SetRecord(d, "Triangle", eOzmPropertyTypeInt32, 3, {0, 1, 2, 3, 4, 5, 2, 2, 2});
  SetRecord(d, "TriangleValue", eOzmPropertyTypeFloat, 1, {10, 11, 12});
  SetRecord(d, "TriangleFilter", eOzmPropertyTypeBool, 1, {1, 0, 0});
  SetRecord(d, "TriangleRGBAColor", eOzmPropertyTypeFloat, 4, {1, 1, 1, 1, 2, 2, 2, 2});
  d.LockPrimitiveData(nullptr);
  bool isA = false, isB = false;
  OzmShapeTriangle_lc::StaticComparePlaneSides(&isA, &isB, &d, 0, 1);
  EXPECT_FALSE(isA);
  EXPECT_TRUE(isB);
  OzmShapeTriangle_lc::StaticComparePlaneSides(&isA, &isB, &d, 1, 0);
  EXPECT_TRUE(isA);
  EXPECT_FALSE(isB);
  d.UnlockPrimitiveData();

  OzmShapeData_PresortTriangles(&d, 9, 186, 189);
  EXPECT_EQ(Ints(d, "Triangle"), (std::vector<int32_t>{3, 4, 5, 2, 2, 2, 0, 1, 2}));
  EXPECT_EQ(Ints(d, "TriangleValue"), (std::vector<int32_t>{11, 12, 10}));
  EXPECT_EQ(Ints(d, "TriangleFilter"), (std::vector<int32_t>{0, 0, 1})) << "bits move like values";
  EXPECT_EQ(Ints(d, "TriangleRGBAColor"), (std::vector<int32_t>{1, 1, 1, 1, 2, 2, 2, 2})) << "two elements";

  // Polygons have no relation: the order stays.
  SetRecord(d, "PolygonVertex", eOzmPropertyTypeInt32, 1, {0, 1, 2, 3, 4, 5});
  SetRecord(d, "PolygonIndexAndCount", eOzmPropertyTypeInt32, 2, {0, 3, 3, 3});
  SetRecord(d, "PolygonValue", eOzmPropertyTypeFloat, 1, {5, 6});
  OzmShapeData_PresortPolygons(&d, 12, 190, 193);
  EXPECT_EQ(Ints(d, "PolygonIndexAndCount"), (std::vector<int32_t>{0, 3, 3, 3}));
  EXPECT_EQ(Ints(d, "PolygonValue"), (std::vector<int32_t>{5, 6}));

  // The shape-level reorder does both kinds, and leaves kinds above its limit alone.
  SetRecord(d, "Triangle", eOzmPropertyTypeInt32, 3, {0, 1, 2, 3, 4, 5, 2, 2, 2});
  SetRecord(d, "TriangleValue", eOzmPropertyTypeFloat, 1, {10, 11, 12});
  OzmShapeData_ReorderTrianglesAndPolygons(&d, 2);
  EXPECT_EQ(Ints(d, "TriangleValue"), (std::vector<int32_t>{10, 11, 12}));
  OzmShapeData_ReorderTrianglesAndPolygons(&d);
  EXPECT_EQ(Ints(d, "TriangleValue"), (std::vector<int32_t>{11, 12, 10}));
  EXPECT_EQ(Ints(d, "PolygonValue"), (std::vector<int32_t>{5, 6}));

  OzmShapeDataBinary_c e;
  SetRecord(e, "Vertex", eOzmPropertyTypeDouble, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0});
  SetRecord(e, "Triangle", eOzmPropertyTypeInt32, 3, {0, 1, 2});
  OzmShapeData_PresortTriangles(&e, 9, 186, 189);
  EXPECT_EQ(Ints(e, "Triangle"), (std::vector<int32_t>{0, 1, 2})) << "one triangle";
  OzmShapeDataBinary_c f;
  OzmShapeData_PresortTriangles(&f, 9, 186, 189);
  EXPECT_EQ(f.GetPropertyData("Triangle"), nullptr);
}
